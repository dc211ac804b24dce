// Every conversion of every window run ten times on one source document: its counter
// counts each conversion and never outgrows its column (a one-character count goes
// from "9" to "1", the first character of "10"), so the tenth conversion is made like
// the first. A conversion made once only refuses the second and keeps its "1".

#include "fault_fixture.h"

#include <i_i_unit.h>
#include <i_o_unit.h>
#include <ned_unit.h>
#include <ord_unit.h>
#include <p_i_unit.h>
#include <paigong_fact_unit.h>
#include <paigong_unit.h>
#include <plus_unit.h>
#include <pur_unit.h>
#include <qto_unit.h>
#include <sta_unit.h>

#include <QCoreApplication>

namespace {

// Runs each statement of the text on its own, split at every semicolon, with empty pieces such as
// one after a trailing semicolon skipped; a statement therefore cannot hold a semicolon inside a
// quoted value.
void rows(FaultTest &f, const char *sql)
{
    for (const QString &r : QString::fromUtf8(sql).split(QLatin1Char(';'), Qt::SkipEmptyParts)) f.runInDb(r);
}

// An approved order O1 of 2 P1 for C1.
const char *const anOrder =
    "INSERT INTO ORD_M (ord_m_id, ord_m_time, cus_id, emp_id, cur_id, post) VALUES ('O1', '2024-03-10 00:00:00', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, price, cus_id, ord_d_time, shengyu_qty, i_o_qty, post) "
    "VALUES ('O1', 'P1', '螺丝', 'PCS', 2, 3, 'C1', '2024-04-01 00:00:00', 2, 0, '1')";

// An order, a shipment and a goods receipt, approved.
const char *const documents =
    "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, cur_id, post) VALUES ('O1', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO ORD_D (ord_m_id, pds_id, uni_id, qty, cus_id) VALUES ('O1', 'P1', 'PCS', 2, 'C1');"
    "INSERT INTO I_O_M (i_o_m_id, cus_id, emp_id, cur_id, post) VALUES ('S1', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO I_I_M (i_i_m_id, mak_id, emp_id, post) VALUES ('R1', 'M1', 'E1', '1')";

// P is made of A (bought from M1, steps in D1) and B (made, a step in D2); B of C (bought).
const char *const bills =
    "INSERT INTO DEP (dep_id, dep_name) VALUES ('D2', '装配车间');"
    "INSERT INTO PROCESS (process_id, process_name) VALUES ('PR2', '组装');"
    "INSERT INTO PROCESS (process_id, process_name) VALUES ('PR3', '成型');"
    "INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤');"
    "INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, mak_id) VALUES ('P', '水壶', 'PCS', '制', NULL);"
    "INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, mak_id) VALUES ('A', '壶身', 'PCS', '购', 'M1');"
    "INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, mak_id) VALUES ('B', '壶盖', 'PCS', '制', NULL);"
    "INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, mak_id) VALUES ('C', '钢板', 'KG', '购', 'M1');"
    "INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('P', 'A', 2, 'PCS');"
    "INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('P', 'B', 1, 'PCS');"
    "INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('B', 'C', 3, 'KG');"
    "INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES ('P', 'A', 1, 'PR1', '冲压', 'D1', '冲出壶身', 1.5);"
    "INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES ('P', 'B', 1, 'PR3', '成型', 'D2', '压盖', 0.5);"
    "INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES ('B', 'C', 1, 'PR1', '冲压', 'D2', '下料', 0.25)";

// An approved requirement N1 of order O1 (100 A, 30 C) with the order's dispatch lines.
const char *const requirement =
    "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, post) VALUES ('O1', 'C1', 'E1', '1');"
    "INSERT INTO NED_M (ned_m_id, ord_m_id, cur_id, emp_id, post, ned_m_time) VALUES ('N1', 'O1', 'RMB', 'E1', '1', '2024-03-15 00:00:00');"
    "INSERT INTO NED_D (ned_m_id, pds_id, mak_id, uni_id, ned_d_time, qty_st, qty, iou_qty, shengyu_qty) "
    "VALUES ('N1', 'A', 'M1', 'PCS', '2024-04-01 00:00:00', 100, 100, 0, 100);"
    "INSERT INTO NED_D (ned_m_id, pds_id, mak_id, uni_id, ned_d_time, qty_st, qty, iou_qty, shengyu_qty) "
    "VALUES ('N1', 'C', 'M1', 'KG', '2024-04-01 00:00:00', 30, 30, 0, 30);"
    "INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('A', 'L1', '2024', 40);"
    "INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('C', 'L1', '2024', 10);"
    "INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, sort, dep_id) VALUES ('W1', 'O1', 'A', 1, 'D1');"
    "INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, sort, dep_id) VALUES ('W2', 'O1', 'C', 1, 'D2')";

// A dispatch W1 of order O1 with two steps left to inspect, approved.
const char *const aDispatch =
    "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, cur_id, post) VALUES ('O1', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO PAIGONG_M (pur_m_id, ord_m_id, pur_m_time, dep_id, emp_id, cur_id, post) "
    "VALUES ('W1', 'O1', '2024-03-14 00:00:00', 'D1', 'E1', 'RMB', '1');"
    "INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, pds_name, uni_id, pur_d_time, qty, pro_id, sort, price, dep_id, i_i_p_qty, shengyu_qty) "
    "VALUES ('W1', 'O1', 'P1', '螺丝', 'PCS', '2024-04-01 00:00:00', 20, 'PR1', 1, 1.5, 'D1', 0, 20)";

using Rows = QVector<QPair<const char *, const char *>>;

// A document made in the window of class T after the rows: saved, then approved.
template <class T>
std::function<void(FaultTest &)> approved(const char *before, Rows header, Rows line)
{
    // The lambda keeps only the pointer `before`, so the text it points to must outlive the
    // returned function; the row lists are captured as copies.
    return [before, header, line](FaultTest &f) {
        // A null `before` leaves only the rows the fixture laid down before `arrange` was called.
        if (before) rows(f, before);
        f.open<T>();
        f.newDocument(header, line);
        f.saveUnbroken();
        f.w->post_b->click();
        // An ASSERT inside the lambda returns from the lambda only, not from the test; the test
        // checks HasFatalFailure after `arrange` for that reason.
        ASSERT_EQ(f.w->doc.header->fieldByName(QStringLiteral("post"))->asString(), QStringLiteral("1"))
            << "not approved: " << f.boxes.lastText().toStdString();
    };
}

// A document on file, found in the window of class T.
template <class T>
std::function<void(FaultTest &)> stored(const char *before, const char *key)
{
    // Unlike `approved`, the rows are always run, so `before` must not be null, and the document
    // is looked up by its key rather than typed in and saved.
    return [before, key](FaultTest &f) {
        rows(f, before);
        f.open<T>();
        f.find(QLatin1String(key));
    };
}

std::function<void(FaultTest &)> button(int n)
{
    // `n` counts from 1, so button(1) clicks b1 and button(4) clicks b4; any other `n` reads past
    // the four-element array.
    return [n](FaultTest &f) {
        QPushButton *buttons[] = {f.w->b1, f.w->b2, f.w->b3, f.w->b4};
        buttons[n - 1]->click();
    };
}

// The statements that let the next conversion find something to convert, as the clerks
// would by approving what the last one made.
std::function<void(FaultTest &)> then(const char *sql)
{
    // Used as a case's `again`, so it runs before each conversion but the first.
    return [sql](FaultTest &f) { rows(f, sql); };
}

// One conversion to run ten times on one source document, and where to read the count it leaves.
struct CounterCase {
    const char *name;
    std::function<void(FaultTest &)> arrange;
    std::function<void(FaultTest &)> convert;
    // These make the query SELECT column FROM table WHERE where, which must pick out the source
    // document's one row.
    const char *table, *column, *where;  // where the source keeps its count
    const char *made;                    // the table of the documents a conversion makes
    // The counter is compared after being cut to this many leading characters.
    int keeps;                           // the characters the count keeps; 0: a whole number
    bool once = false;                   // the second conversion is refused
    // Run before every conversion from the second on; null when the source can be converted again
    // as it stands.
    std::function<void(FaultTest &)> again = nullptr;
};
// Lets googletest print a case by its name rather than by its raw bytes.
void PrintTo(const CounterCase &c, std::ostream *os) { *os << c.name; }

const Rows orderHeader{{"cus_id", "C1"}, {"emp_id", "E1"}, {"cur_id", "RMB"}};
// A line for the made product P of `bills`, so an order of it has a bill to explode.
const Rows billOrderLine{{"pds_id", "P"}, {"uni_id", "PCS"}, {"qty", "10"}, {"price", "1"}, {"ord_d_time", "2024-04-01"}};

QVector<CounterCase> cases()
{
    // Like `anOrder`, but for ten of the made product P, all ten still open.
    const char *const billsAndOrder =
        "INSERT INTO ORD_M (ord_m_id, ord_m_time, cus_id, emp_id, cur_id, post) VALUES ('O1', '2024-03-10 00:00:00', 'C1', 'E1', 'RMB', '1');"
        "INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, price, cus_id, ord_d_time, shengyu_qty, i_o_qty, post) "
        "VALUES ('O1', 'P', '水壶', 'PCS', 10, 1, 'C1', '2024-04-01 00:00:00', 10, 0, '1')";
    // Static so that merged.c_str() stays valid after cases() returns, since `approved` keeps only
    // the pointer. The ";" is needed because `bills` ends without one.
    static const std::string merged = std::string(bills) + ";" + billsAndOrder;
    // One arrange shared by the two merge cases; each test runs it on its own fixture.
    const auto merge = approved<Tplus>(merged.c_str(), {{"emp_id", "E1"}},
                                       {{"ord_m_id", "O1"}, {"pds_id", "P"}, {"uni_id", "PCS"}, {"qty", "10"}, {"plus_d_time", "2024-04-01"}});
    const auto shipment = approved<Ti_o>(anOrder, {{"cus_id", "C1"}, {"emp_id", "E1"}, {"style", "转发"}},
                                         {{"ord_m_id", "O1"}, {"pds_id", "P1"}, {"ord_d_time", "2024-04-01"}, {"stk_id", "L1"}, {"show_qty", "5"}, {"qty", "2"}});
    const auto receipt = approved<Ti_i>(nullptr, {{"mak_id", "M1"}, {"emp_id", "E1"}},
                                        {{"pds_id", "P1"}, {"stk_id", "L1"}, {"show_qty", "5"}, {"qty", "2"}, {"was_qty", "1"}});
    const auto inspection = approved<Tp_i>(documents, {{"emp_id", "E1"}, {"dep_id", "D1"}}, {{"ord_m_id", "O1"}, {"pds_id", "P1"}, {"stk_id", "L1"}, {"qty", "3"}, {"p_i_qty", "1"}, {"was_qty", "1"}});
    // Fields in order: name, arrange, convert, counter table, column, row filter, made table,
    // characters kept, then `once` and `again` where they differ from their defaults.
    return {
        // receiving, stock, shipping
        {"ShipmentToInvoice", shipment, button(4), "I_O_M", "inv", "1=1", "INV_M", 1},
        {"ReceiptToWaste", receipt, button(3), "I_I_M", "was", "1=1", "WAS", 3, true},
        {"ReceiptToReturn", receipt, button(4), "I_I_M", "i_o", "1=1", "O_I_M", 2, true},
        {"InspectionToWaste", inspection, button(3), "P_I_M", "was", "1=1", "WAS", 3, true},
        {"InspectionToReturn", inspection, button(4), "P_I_M", "p_o", "1=1", "P_O_M", 3, true},
        {"DailyReportToInspection", approved<Tsta>(documents, {}, {{"pds_id", "P1"}, {"stk_id", "L1"}, {"sta_d_qty", "2"}}), button(4),
         "STA_M", "p_i", "1=1", "P_I_M", 3, false, then("UPDATE P_I_M SET post = '1'")},
        // sales and planning
        {"QuotationToOrder", approved<Tqto>(nullptr, {{"cus_id", "C1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty", "2"}}),
         button(2), "QTO_M", "ord", "1=1", "ORD_M", 3},
        {"OrderToRequirement", approved<Tord>(bills, orderHeader, billOrderLine), button(2), "ORD_M", "pln", "1=1", "NED_M", 1},
        {"OrderToDispatch", approved<Tord>(bills, orderHeader, billOrderLine), button(3), "ORD_M", "pai", "1=1", "PAIGONG_M", 1},
        {"OrderToShipment",
         approved<Tord>(nullptr, orderHeader, {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty", "2"}, {"price", "3"}, {"ord_d_time", "2024-03-20"}}),
         button(4), "ORD_M", "i_o", "1=1", "I_O_M", 1, false, then("UPDATE I_O_M SET post = '1'")},
        {"MergeToRequirement", merge, button(2), "PLUS_M", "pln", "1=1", "NED_M", 1},
        {"MergeToDispatch", merge, button(3), "PLUS_M", "pai", "1=1", "PAIGONG_M", 1},
        {"RequirementToPurchase", stored<Tned>(requirement, "N1"), button(2), "NED_M", "prn", "1=1", "PUR_M", 0, false,
         then("UPDATE PUR_M SET post = '1', prn = 1")},
        {"RequirementToIssue", stored<Tned>(requirement, "N1"), button(3), "NED_M", "pre", "1=1", "PRE_M", 1, false, then("UPDATE PRE_M SET post = '1'")},
        {"PurchaseToReceipt",
         approved<Tpur>(nullptr, {{"cur_id", "RMB"}, {"mak_id", "M1"}, {"emp_id", "E1"}},
                        {{"pds_id", "P1"}, {"pur_d_time", "2024-03-20"}, {"uni_id", "PCS"}, {"qty", "2"}}),
         button(1), "PUR_M", "prn", "1=1", "I_I_M", 0, false, then("UPDATE I_I_M SET post = '1'")},
        {"DispatchToReceipt",
         approved<Tpaigong>(anOrder, {{"ord_m_id", "O1"}, {"emp_id", "E1"}, {"dep_id", "D1"}},
                            {{"ord_m_id", "O1"}, {"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty", "2"}, {"pur_d_time", "2024-03-20"}, {"pro_id", "PR1"}}),
         button(2), "ORD_M", "i_i", "ord_m_id = 'O1'", "I_I_M", 1},
        // the dispatch's production records turned into a process inspection, counted on the dispatch
        {"ProductionToInspection",
         [](FaultTest &f) {
             rows(f, aDispatch);
             auto *p = f.open<Tpaigong>();
             // Loads dispatch W1 into the header data set. afterScroll is then called by hand, so
             // the window reacts as if it had scrolled to that row.
             OpenSQL(p->paigong_m, Format(sel_PAIGONG_M, {QStringLiteral("W1")}));
             p->paigong_m->afterScroll(p->paigong_m);
             // b1 opens the production window; the ASSERT that follows expects it to be left in
             // the global paigong_fact.
             p->b1->click();
             ASSERT_TRUE(paigong_fact);
             // f.other takes ownership of the window, which is destroyed along with the fixture.
             f.other.reset(paigong_fact.data());
             // The window is never shown, so its activation is sent by hand. Whatever it does when
             // activated runs before the conversions.
             QEvent e(QEvent::WindowActivate);
             QCoreApplication::sendEvent(f.other.get(), &e);
         },
         [](FaultTest &f) { static_cast<Tpaigong_fact *>(f.other.get())->Button5->click(); }, "PAIGONG_M", "p_i", "pur_m_id = 'W1'", "P_I_M", 3},
    };
}

class CounterTest : public FaultTest, public ::testing::WithParamInterface<CounterCase> {
protected:
    QString counter(const CounterCase &c)
    {
        const QVariant v = scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(QLatin1String(c.column), QLatin1String(c.table), QLatin1String(c.where)));
        // A null counter reads as an empty string; trimming drops the padding a fixed-width
        // character column adds.
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    // The width of the counter's column (0: a number).
    int width(const CounterCase &c)
    {
        // The query matches no rows (1=2) and is opened only to read the column's field
        // description.
        DataSet ds(nullptr, conn());
        ds.setSql(QStringLiteral("select %1 from %2 where 1=2").arg(QLatin1String(c.column), QLatin1String(c.table)));
        ds.open();
        const Field *f = ds.field(0);
        // Only character columns report a width; any other type gives 0, and the length check at
        // the end of each conversion is then skipped.
        return f->dataType() == FieldType::String || f->dataType() == FieldType::FixedString ? f->size() : 0;
    }
};

// Arranges the source once, then converts it ten times, checking the counter, the documents made
// and the error boxes after each.
TEST_P(CounterTest, TenConversionsOfOneDocumentAreAllMadeAndCounted)
{
    const CounterCase &c = GetParam();
    // The shared base rows go in before the case's own rows.
    baseRows();
    c.arrange(*this);
    // A failed ASSERT inside `arrange` only left its lambda, so the test stops here instead.
    if (HasFatalFailure()) return;
    const int columnWidth = width(c);
    if (c.keeps > 0) EXPECT_GE(columnWidth, c.keeps) << "the column is narrower than the count it keeps";
    // Stays empty until the first counted conversion, which must leave "1".
    QString expected;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("conversion " + std::to_string(n));
        if (n > 1 && c.again) c.again(*this);
        // Messages and pending dialogs of the previous conversion are cleared so they are not
        // counted against this one.
        boxes.clear();
        modals.clearPending();
        // every conversion generates its own target number
        modals.onNext([](QWidget *d) {
            // The handler answers the next modal dialog, which it assumes is a Tnumber.
            auto *dialog = static_cast<Tnumber *>(d);
            dialog->num->clear();
            dialog->okClick();
            return int(mrOk);
        });
        // Rows of the made table are counted before and after, so `made` is the number of
        // documents this conversion produced.
        const int before = count(QLatin1String(c.made));
        c.convert(*this);
        const int made = count(QLatin1String(c.made)) - before;
        QStringList errors;
        // Only error boxes fail a conversion; other message types are allowed.
        for (const ShownMessage &m : boxes.shown())
            if (m.type == MsgType::Error) errors << m.text;
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        const QString now = counter(c);
        // For a once-only conversion, every conversion after the first must show the refusal
        // message, leave the count at "1" and make nothing.
        if (c.once && n > 1) {
            EXPECT_TRUE(boxes.texts().contains(QStringLiteral("此单据已有过转单操作，不能再次转单！！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(now, QStringLiteral("1"));
            EXPECT_EQ(made, 0);
            continue;
        }
        // Worked example with keeps 1: conversions 1 to 9 give "1" to "9". The tenth raises "9" to
        // "10" and keeps "1". With keeps 3 the tenth gives "10"; with keeps 0 the count runs 1 to
        // 10 as whole numbers.
        const QString raised = expected.isEmpty() ? QStringLiteral("1") : QString::number(expected.toInt() + 1);
        expected = c.keeps > 0 ? raised.left(c.keeps) : raised;
        EXPECT_EQ(now, expected) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_GE(made, 1) << "nothing made: " << boxes.texts().join(QLatin1Char('|')).toStdString();
        // Whatever the count, it never outgrows its column.
        if (columnWidth > 0) EXPECT_LE(now.size(), columnWidth);
        // Stops at the first failing conversion.
        if (HasFailure()) return;  // the count went wrong here: the next ones tell no more
    }
}

// Each test is named after its case's name, so the names must be unique and usable as googletest
// test names.
INSTANTIATE_TEST_SUITE_P(EveryConversion, CounterTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<CounterCase> &i) { return std::string(i.param.name); });

} // namespace
