// Every box, memo, pick list and editable grid column of every document window fed
// hostile values as a clerk pastes them, then the document saved: a value the column
// can hold is stored exactly and read back so by a bound query; one it cannot hold is
// refused with a message naming its field before anything is written; and nothing
// but the document's own new rows differs in the books afterwards.

#include "hostile_fixture.h"

#include <ned_unit.h>
#include <ord_unit.h>
#include <pre_unit.h>
#include <pur_unit.h>
#include <paigong_fact_unit.h>
#include <paigong_unit.h>
#include <plus_unit.h>
#include <qto_unit.h>

#include <i_i_unit.h>
#include <i_o_unit.h>
#include <inv_unit.h>
#include <ioi_unit.h>
#include <o_i_unit.h>
#include <p_i_unit.h>
#include <p_o_unit.h>
#include <settle_unit.h>
#include <sta_unit.h>
#include <sem_unit.h>
#include <stk_open_unit.h>
#include <wag_unit.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QSqlQuery>

#include <memory>

namespace {

using namespace hostile;

// A document window: how it is made, and the values that make a new document of it
// one the save takes (header fields, then one line's), set as the program sets them.
struct DocWindow {
    const char *cls;
    std::function<TdocForm *()> make;
    QVector<QPair<const char *, const char *>> header;
    QVector<QPair<const char *, const char *>> line;
    // Rows of the further line sets the save writes (a settlement's partial rows), and
    // the grids they are typed into.
    std::function<void(TdocForm *)> more = nullptr;
    std::function<QVector<DbGrid *>(TdocForm *)> moreGrids = nullptr;
    std::function<void(TdocForm *)> moreSave = nullptr;  // their own save, before the document's
};

void PrintTo(const DocWindow &d, std::ostream *os) { *os << d.cls; }

template <class T>
std::function<TdocForm *()> maker()
{
    return [] { return new T(nullptr); };
}

// A settlement's partial receipt or payment of the line, entered by its own button.
std::function<void(TdocForm *)> partialRow(const char *side)
{
    const QString prefix = QLatin1String(side);
    return [prefix](TdocForm *w) {
        auto *s = static_cast<Tsettle *>(w);
        s->appendClick();
        s->partial->fieldByName(prefix + QStringLiteral("_d1_time"))->setAsString(QStringLiteral("2024-03-15"));
        s->partial->fieldByName(prefix + QStringLiteral("_d1_pay"))->setAsString(QStringLiteral("1"));
    };
}
QVector<DbGrid *> partialGrid(TdocForm *w) { return {static_cast<Tsettle *>(w)->DBGrid1}; }
void partialSave(TdocForm *w) { static_cast<Tsettle *>(w)->save->click(); }

// A dispatch's include row beside its line: a product the step serves.
void includeRow(TdocForm *w)
{
    DataSet *include = static_cast<Tpaigong *>(w)->paigong_include;
    include->append();
    include->fieldByName(QStringLiteral("pds_id"))->setAsString(QStringLiteral("P1"));
    include->fieldByName(QStringLiteral("qty"))->setAsString(QStringLiteral("1"));
    include->post();
}
QVector<DbGrid *> includeGrid(TdocForm *w) { return {static_cast<Tpaigong *>(w)->DBGrid1}; }

const QVector<DocWindow> &documentWindows()
{
    static const QVector<DocWindow> windows = {
        {"Tqto", maker<Tqto>(), {{"cus_id", "C1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty", "2"}}},
        {"Tord", maker<Tord>(), {{"cus_id", "C1"}, {"emp_id", "E1"}},
         {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty", "2"}, {"price", "3"}, {"ord_d_time", "2024-03-20"}}},
        {"Tplus", maker<Tplus>(), {{"emp_id", "E1"}}, {{"ord_m_id", "O1"}}},
        {"Tpaigong", maker<Tpaigong>(), {{"emp_id", "E1"}, {"dep_id", "D1"}},
         {{"ord_m_id", "O1"}, {"pds_id", "P1"}, {"uni_id", "PCS"}, {"pur_d_time", "2024-03-20"}, {"pro_id", "PR1"}}, includeRow,
         includeGrid},
        {"Tned", maker<Tned>(), {{"emp_id", "E1"}}, {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty", "2"}}},
        {"Tpur", maker<Tpur>(), {{"cur_id", "RMB"}, {"mak_id", "M1"}, {"emp_id", "E1"}},
         {{"pds_id", "P1"}, {"pur_d_time", "2024-03-20"}, {"uni_id", "PCS"}, {"qty", "2"}}},
        {"Tpre", maker<Tpre>(), {{"emp_id", "E1"}}, {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty_st", "1"}, {"qty", "2"}}},
        {"Ti_i", maker<Ti_i>(), {{"mak_id", "M1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"show_qty", "5"}, {"qty", "2"}}},
        {"To_i", maker<To_i>(), {{"mak_id", "M1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"qty", "2"}}},
        {"Tstk_open", maker<Tstk_open>(), {{"stk1_id", "E1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"qty", "2"}}},
        {"Ti_o", maker<Ti_o>(), {{"cus_id", "C1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"qty", "2"}}},
        {"Tinv", maker<Tinv>(), {{"cus_id", "C1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"qty", "2"}, {"price", "3"}}},
        {"Tioi", maker<Tioi>(), {{"cur_id", "RMB"}, {"emp_id", "E1"}},
         {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"ioi_d_qty", "2"}, {"appen", "是"}}},
        {"Tsta", maker<Tsta>(), {}, {{"pds_id", "P1"}, {"sta_d_qty", "2"}}},
        {"Tp_i", maker<Tp_i>(), {{"emp_id", "E1"}, {"dep_id", "D1"}}, {{"ord_m_id", "O1"}, {"pds_id", "P1"}}},
        {"Tp_o", maker<Tp_o>(), {{"emp_id", "E1"}, {"dep_id", "D1"}}, {{"pds_id", "P1"}, {"p_o_qty", "2"}}},
        {"Tar", maker<Tar>(), {{"cus_id", "C1"}, {"cur_id", "RMB"}, {"emp_id", "E1"}},
         {{"i_o_m_id", "S1"}, {"ord_m_id", "O1"}, {"amount", "5"}}, partialRow("ar"), partialGrid, partialSave},
        {"Tap", maker<Tap>(), {{"mak_id", "M1"}, {"cur_id", "RMB"}, {"emp_id", "E1"}},
         {{"i_i_m_id", "R1"}, {"ord_m_id", "O1"}, {"amount", "5"}}, partialRow("ap"), partialGrid, partialSave},
        {"Twag", maker<Twag>(), {{"cur_id", "RMB"}}, {{"emp_id", "E1"}}},
        {"Tsem", maker<Tsem>(), {}, {{"sem_d_day", "7"}, {"emp_id", "E1"}, {"pds_id", "P1"}, {"kig", "1"}, {"qty", "1"}, {"price", "1"}}},
    };
    return windows;
}

class HostileDocumentsTest : public HostileTest, public ::testing::WithParamInterface<DocWindow> {
protected:
    void SetUp() override
    {
        HostileTest::SetUp();
        // stock enough for an issue
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, stk_name, first_qty) VALUES ('P1', 'L1', '2024', '成品仓', 1000)"));
    }
    // A new document that saves: Add, then the header's values and one line's, and
    // when asked the further rows.
    void newDocument(TdocForm *w, const DocWindow &d, bool more = false)
    {
        if (w->mode == QLatin1String("a") || w->mode == QLatin1String("m")) w->Cancel->click();
        w->Add->click();
        for (const auto &[field, value] : d.header) w->doc.header->fieldByName(QLatin1String(field))->setAsString(QString::fromUtf8(value));
        w->doc.lines->append();
        for (const auto &[field, value] : d.line) w->doc.lines->fieldByName(QLatin1String(field))->setAsString(QString::fromUtf8(value));
        if (more && d.more) d.more(w);
    }
};

// One value pasted into one input as a clerk pastes it, then the record saved by `save`
// (which must succeed): a value the field can hold is taken and read back exactly by
// `stored`; one it cannot hold is refused with a message naming the field, which keeps
// its value; the books differ by one new row in each of the `written` tables at most.
void feedOne(ScriptedMessages &boxes, const Input &in, const Value &v, const std::function<void()> &save,
             const std::function<QVariant()> &stored, const QStringList &written)
{
    Field *f = in.dataSet->fieldByName(in.field);
    const QString before = f->asString();
    const Dump booksBefore = dumpBooks(f->dataSet()->connection());
    boxes.clear();
    if (in.grid) pasteIntoCell(in.grid, in.column, v.text);
    else pasteInto(in.box, v.text);
    QStringList fed;
    // an error box that does not name the field: something went wrong, nothing was judged
    bool failed = false;
    for (const auto &m : boxes.shown()) {
        fed << m.text;
        failed = failed || (m.type == MsgType::Error && !m.text.contains(f->displayLabel()));
    }
    const bool taken = f->asString() == v.text;
    if (storable(f, v.text)) {
        // taken, or refused by a check of the window (a code not on file), which says so
        EXPECT_TRUE(taken || !fed.isEmpty()) << "silently changed into " << f->asString().toStdString();
        EXPECT_FALSE(failed) << fed.join(QLatin1Char('|')).toStdString();
    } else {
        EXPECT_FALSE(taken);
        ASSERT_FALSE(fed.isEmpty()) << "refused without a word; the field holds " << f->asString().toStdString();
        const QString caption = f->displayLabel();
        EXPECT_NE(caption.toLower(), f->fieldName().toLower()) << "the field is named by its column";
        EXPECT_TRUE(fed.join(QLatin1Char('\n')).contains(caption)) << fed.join(QLatin1Char('|')).toStdString() << " does not name "
                                                                   << caption.toStdString();
        EXPECT_EQ(f->asString(), before);
    }
    // the record saves, with the value when it was taken
    boxes.clear();
    save();
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    const QVariant back = stored();
    if (taken) EXPECT_EQ(back.toString(), v.text) << "stored otherwise";
    else EXPECT_NE(back.toString(), v.text);
    // the books differ by the new record's rows alone
    for (const TableChange &c : changes(booksBefore, dumpBooks(f->dataSet()->connection()))) {
        EXPECT_TRUE(written.contains(c.table)) << c.table.toStdString() << " changed";
        EXPECT_TRUE(c.removed.isEmpty()) << c.table.toStdString() << " lost " << c.removed.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(c.added.size(), 1) << c.table.toStdString();
    }
}

TEST_P(HostileDocumentsTest, EveryInputTakesWhatItCanHoldAndRefusesTheRestByName)
{
    const DocWindow &d = GetParam();
    std::unique_ptr<TdocForm> w(d.make());
    rights(w->doc.funCode);
    w->create();
    newDocument(w.get(), d);
    boxes.clear();
    w->Post->click();
    ASSERT_EQ(w->mode, QStringLiteral("n")) << "the plain document is not saved: " << boxes.lastText().toStdString();

    newDocument(w.get(), d, true);
    QVector<DbGrid *> grids{w->DBGridExt};
    if (d.moreGrids) grids += d.moreGrids(w.get());
    const QVector<Input> inputs = inputsOf(w.get(), grids);
    ASSERT_FALSE(inputs.isEmpty());
    // the tables the save writes
    QStringList written{w->doc.header->updateTable().toUpper(), w->doc.lines->updateTable().toUpper()};
    for (DataSet *more : w->doc.moreLines) written << more->updateTable().toUpper();
    int cases = 0;
    for (const Input &in : inputs)
        for (const Value &v : valuesFor(in.dataSet->fieldByName(in.field))) {
            SCOPED_TRACE(std::string(d.cls) + " " + in.what.toStdString() + ": " + v.what);
            ++cases;
            // the further rows are there when they are the ones fed, and saved by their own button
            const bool more = in.dataSet != w->doc.header && in.dataSet != w->doc.lines;
            newDocument(w.get(), d, more);
            const auto save = [&] {
                if (more && d.moreSave) d.moreSave(w.get());
                w->Post->click();
                ASSERT_EQ(w->mode, QStringLiteral("n")) << "not saved: " << boxes.lastText().toStdString();
            };
            const auto stored = [&] {
                return readBack(conn(), in.dataSet->updateTable(), in.field, w->doc.keyField,
                                w->doc.header->fieldByName(w->doc.keyField)->asString());
            };
            feedOne(boxes, in, v, save, stored, written);
            if (HasFatalFailure()) return;
        }
    std::cout << d.cls << ": " << inputs.size() << " inputs, " << cases << " values" << std::endl;
}

// The production records of a dispatch, entered in their own window: every editable
// column of a new record fed every value, the record then saved by its own button.
class HostileRecordsTest : public HostileTest {};

TEST_F(HostileRecordsTest, TheProductionRecordsTakeWhatTheyCanHoldAndRefuseTheRestByName)
{
    rights(QStringLiteral("318"));
    exec(QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, pds_name, uni_id, pur_d_time, qty, pro_id, sort, price, dep_id, "
                        "i_i_p_qty, shengyu_qty) VALUES ('W1', 'O1', 'P1', '螺丝', 'PCS', '2024-04-01 00:00:00', 1000, 'PR1', 1, 1.5, 'D1', 0, 1000)"));
    exec(QStringLiteral("UPDATE PAIGONG_M SET ord_m_id = 'O1', dep_id = 'D1', emp_id = 'E1', post = '1' WHERE pur_m_id = 'W1'"));
    std::unique_ptr<Tpaigong> p(new Tpaigong(nullptr));
    p->create();
    OpenSQL(p->paigong_m, Format(sel_PAIGONG_M, {QStringLiteral("W1")}));
    p->paigong_m->afterScroll(p->paigong_m);
    p->b1->click();
    QPointer<Tpaigong_fact> f = paigong_fact;
    ASSERT_TRUE(f);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(f, &activate);
    const auto newRecord = [&] {
        if (f->cancel->isEnabled()) f->cancel->click();
        f->append->click();
        f->fact->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E1"));
        f->fact->fieldByName(QStringLiteral("pds_id"))->setAsString(QStringLiteral("P1"));
        f->fact->fieldByName(QStringLiteral("qty"))->setAsString(QStringLiteral("1"));
    };
    newRecord();
    const QVector<Input> inputs = inputsOf(f, {f->DBGrid2});
    ASSERT_FALSE(inputs.isEmpty());
    int cases = 0;
    for (const Input &in : inputs)
        for (const Value &v : valuesFor(in.dataSet->fieldByName(in.field))) {
            SCOPED_TRACE(in.what.toStdString() + ": " + v.what);
            ++cases;
            newRecord();
            const auto save = [&] {
                f->save->click();
                ASSERT_FALSE(f->save->isEnabled()) << "not saved: " << boxes.lastText().toStdString();
            };
            // the record just saved: the last one of the dispatch
            const auto stored = [&] {
                QSqlQuery q(conn()->database());
                q.prepare(QStringLiteral("SELECT %1 FROM FACT WHERE pai_m_id = ? ORDER BY row_key DESC").arg(in.field));
                q.addBindValue(QStringLiteral("W1"));
                return q.exec() && q.next() ? q.value(0) : QVariant();
            };
            feedOne(boxes, in, v, save, stored, {QStringLiteral("FACT")});
            if (HasFatalFailure()) return;
        }
    std::cout << "Tpaigong_fact: " << inputs.size() << " inputs, " << cases << " values" << std::endl;
    delete f.data();
}

INSTANTIATE_TEST_SUITE_P(EveryDocumentWindow, HostileDocumentsTest, ::testing::ValuesIn(documentWindows()),
                         [](const ::testing::TestParamInfo<DocWindow> &i) { return std::string(i.param.cls); });

} // namespace
