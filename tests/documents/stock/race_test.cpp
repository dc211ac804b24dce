// Two workstations on one document at once: both approve it, both withdraw it, or
// one withdraws while the other converts it. What the approval posts is posted once,
// and the later clerk is told another workstation changed the document.

#include "stock_fixture.h"

#include <i_i_unit.h>
#include <i_o_unit.h>
#include <p_i_unit.h>
#include <stk_open_unit.h>
#include <stock_doc.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace {

// Text appended to each refusal shown to the later clerk; the tests expect the document's own
// failure message followed by exactly this line.
const QString Changed = QStringLiteral("\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。");

// Formats a date the way the connection writes dates, so the seeded rows compare with what the
// windows store.
QString d(int y, int m, int day) { return Connection::dateText(QDate(y, m, day)); }

// One document kind: its window, the rows of one document and its key.
struct RaceCase {
    const char *name;
    TstockDoc *(*open)();
    QStringList (*rows)();
    const char *key;
};

// Builds a window of kind T with no parent and runs create() before returning it; the caller takes
// ownership (SetUp hands it to a unique_ptr).
template <class T>
TstockDoc *openWindow()
{
    auto *w = new T(nullptr);
    w->create();
    return w;
}

// Shipment S1 made from order O1: 5 of its 8 P1.
QStringList shipmentRows()
{
    // The order line has 8 with none shipped and 8 left; the shipment line carries 5 at price
    // 3.3333, amount 8.3333, so approving it changes ORD_D, STOCK and I_O_D.
    return QStringList{
        QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('O1', 'C1')"),
        QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, ord_d_time, qty, i_o_qty, shengyu_qty) VALUES ('O1', 'P1', '%1', 8, 0, 8)").arg(d(2024, 3, 20)),
        QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, i_o_m_time, cus_id, emp_id, cur_id, style) "
                       "VALUES ('S1', 'O1', '%1', 'C1', 'E1', 'RMB', '转发')").arg(d(2024, 3, 15)),
        QStringLiteral("INSERT INTO I_O_D (i_o_m_id, ord_m_id, ord_d_time, pds_id, pds_name, uni_id, cus_id, price, amount, "
                       "ord_d_qty, show_qty, qty, already_qty, shengyu_qty) VALUES ('S1', 'O1', '%1', 'P1', '螺丝', 'PCS', 'C1', "
                       "3.3333, 8.3333, 8, 8, 5, 0, 8)").arg(d(2024, 3, 20))};
}

// Lets googletest print a RaceCase by its name in failure output instead of its bytes.
void PrintTo(const RaceCase &c, std::ostream *os) { *os << c.name; }

class TwoWorkstationsTest : public StockDocTest, public ::testing::WithParamInterface<RaceCase> {
protected:
    // Order matters: the fixture's SetUp first, then rights and seed rows, then both windows, so
    // both load the same unapproved document before either clerk acts.
    void SetUp() override
    {
        StockDocTest::SetUp();
        // Calls the fixture's rights() once for each of these four codes, so both windows can run
        // the actions the tests click.
        for (const char *code : {"322", "324", "264", "353"}) rights(QLatin1String(code));
        exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '生产部')"));
        exec(QStringLiteral("UPDATE PDS SET pur_mak = '购', pur_qty = 40, glo_id = 'G1' WHERE pds_id = 'P1'"));
        for (const QString &row : GetParam().rows()) exec(row);
        key = QLatin1String(GetParam().key);
        mine.reset(GetParam().open());
        others.reset(GetParam().open());
        // Each window finds the document itself and holds its own copy of the header, which is
        // what lets the second one act on stale state.
        find(mine.get(), key);
        find(others.get(), key);
        // Drops any message boxes raised while opening and finding, so the tests see only what
        // their clicks produce.
        boxes.clear();
    }
    void TearDown() override
    {
        // Both windows are destroyed before the fixture's own teardown runs.
        mine.reset();
        others.reset();
        StockDocTest::TearDown();
    }
    // Every row of the tables an approval posts to, as text: what the books hold.
    QString books()
    {
        QStringList out;
        for (const char *table : {"STOCK", "PDS", "ORD_D", "PUR_D", "PAIGONG_D", "STK1_D", "I_O_D", "I_I_D", "P_I_D", "INV_M", "INV_D"}) {
            QSqlQuery q(conn()->database());
            q.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
            QStringList rows;
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
            rows.sort();
            out << QLatin1String(table) + QLatin1Char(':') + rows.join(QLatin1Char(';'));
        }
        return out.join(QLatin1Char('\n'));
    }
    QString post()
    {
        // Reads the post flag from the database, not from either window; the table is the
        // upper-cased header name and the key column comes from the document.
        const QString table = QString::fromLatin1(values().header).toUpper();
        return scalar(QStringLiteral("SELECT post FROM %1 WHERE %2 = '%3'").arg(table, mine->doc.keyField, key)).toString();
    }
    const StockWindowValues &values() { return mine->values; }

    QString key;
    std::unique_ptr<TstockDoc> mine, others;
};

TEST_P(TwoWorkstationsTest, BothApproveThenBothWithdrawAndEachPostsOnce)
{
    // Snapshots taken around each step prove the first approval posts something and the refused
    // one posts nothing more.
    const QString before = books();
    others->post_b->click();
    ASSERT_EQ(boxes.texts(), QStringList()) << boxes.lastText().toStdString();
    const QString approved = books();
    ASSERT_NE(approved, before);  // the approval posts something
    // This window still shows the document unapproved, so clicking approve races the other
    // workstation's approval.
    mine->post_b->click();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(values().approveFailure) + Changed});
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(books(), approved);
    // this clerk now sees the document approved
    EXPECT_EQ(mine->doc.header->fieldByName(QStringLiteral("post"))->asString(), QStringLiteral("1"));
    ASSERT_TRUE(mine->post_o->isEnabled());

    boxes.clear();
    others->post_o->click();
    ASSERT_EQ(boxes.texts(), QStringList()) << boxes.lastText().toStdString();
    const QString withdrawn = books();
    // Same race the other way round: the first withdrawal succeeds, the second is refused and
    // leaves the books as the first left them.
    mine->post_o->click();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(values().withdrawFailure) + Changed});
    EXPECT_EQ(books(), withdrawn);
    EXPECT_EQ(post(), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, TwoWorkstationsTest,
    ::testing::Values(
        RaceCase{"Shipment", &openWindow<Ti_o>, &shipmentRows, "S1"},
        RaceCase{"Receipt", &openWindow<Ti_i>, [] {
                     return QStringList{
                         QStringLiteral("INSERT INTO PUR_M (pur_m_id, mak_id) VALUES ('PO1', 'M1')"),
                         QStringLiteral("INSERT INTO PUR_D (pur_m_id, pds_id, pur_d_time, qty, i_i_qty, shengyu_qty) VALUES ('PO1', 'P1', '%1', 100, 50, 50)").arg(d(2024, 3, 20)),
                         QStringLiteral("INSERT INTO I_I_M (i_i_m_id, i_i_m_time, mak_id, emp_id, cur_id, pur_m_id, style) "
                                        "VALUES ('R1', '%1', 'M1', 'E1', 'RMB', 'PO1', '转发')").arg(d(2024, 3, 15)),
                         QStringLiteral("INSERT INTO I_I_D (i_i_m_id, pds_id, pds_name, uni_id, stk_id, pur_m_id, pur_d_time, show_qty, qty, "
                                        "already_qty, shengyu_qty, was_qty, back_qty, price) VALUES ('R1', 'P1', '螺丝', 'PCS', 'L1', 'PO1', '%1', "
                                        "40, 30, 30, 10, 0, 0, 2.5)").arg(d(2024, 3, 20))};
                 }, "R1"},
        RaceCase{"Inspection", &openWindow<Tp_i>, [] {
                     return QStringList{
                         QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id) VALUES ('W1')"),
                         QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, pds_id, pro_id, sort, qty, i_i_p_qty, shengyu_qty) VALUES ('W1', 'P1', 'S10', 1, 20, 5, 15)"),
                         QStringLiteral("INSERT INTO P_I_M (p_i_m_id, p_i_m_time, glo, pai_m_id, emp_id, dep_id) VALUES ('I2', '%1', '工序检验', 'W1', 'E1', 'D1')")
                             .arg(d(2024, 3, 15)),
                         QStringLiteral("INSERT INTO P_I_D (p_i_m_id, ord_m_id, pds_id, uni_id, stk_id, qty, p_i_qty, already_qty, shengyu_qty, was_qty, back_qty) "
                                        "VALUES ('I2', 'O1', 'P1', 'PCS', 'L1', 10, 7, 7, 3, 1, 2)")};
                 }, "I2"},
        RaceCase{"OpeningStock", &openWindow<Tstk_open>, [] {
                     return QStringList{
                         QStringLiteral("INSERT INTO STK1_M (stk1_m_id, stk1_m_time, stk1_id, emp_id) VALUES ('K1', '%1', 'E1', 'E1')").arg(d(2024, 1, 1)),
                         QStringLiteral("INSERT INTO STK1_D (stk1_m_id, pds_id, stk_id, uni_id, qty) VALUES ('K1', 'P1', 'L1', 'PCS', 25)"),
                         QStringLiteral("INSERT INTO STK1_D (stk1_m_id, pds_id, stk_id, uni_id, qty) VALUES ('K1', 'P2', 'L2', 'PCS', 4.5)")};
                 }, "K1"}),
    [](const ::testing::TestParamInfo<RaceCase> &i) { return std::string(i.param.name); });

// One workstation withdraws a shipment while the other turns it into an invoice, in
// either order: a shipment withdrawn is not converted, a shipment converted is not
// withdrawn, and the later clerk is told.
class WithdrawAgainstConvertTest : public TwoWorkstationsTest {};

TEST_P(WithdrawAgainstConvertTest, TheLaterOfTheTwoIsRefused)
{
    // Approve from the other window, then refind here so this clerk also sees it approved and the
    // convert button enabled.
    others->post_b->click();
    find(mine.get(), key);
    ASSERT_TRUE(mine->b4->isEnabled());
    boxes.clear();

    // the other withdraws; this clerk converts the shipment he still sees approved
    others->post_o->click();
    const QString withdrawn = books();
    // Set up before each convert click, here with an empty string.
    confirmNumber(QString());
    mine->b4->click();
    // Converting a withdrawn shipment is refused: no invoice header is written, no other table
    // moves, and the shipment's inv column stays null.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机转发票失败 !!") + Changed});
    EXPECT_EQ(count(QStringLiteral("INV_M")), 0);
    EXPECT_EQ(books(), withdrawn);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT inv FROM I_O_M")).isNull());

    // approved again; the other converts it; this clerk withdraws what he still sees unconverted
    others->post_b->click();
    find(mine.get(), key);
    boxes.clear();
    confirmNumber(QString());
    others->b4->click();
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    const QString converted = books();
    EXPECT_EQ(count(QStringLiteral("INV_M")), 1);
    boxes.clear();
    // Withdrawing the converted shipment is refused and the post flag stays 1, so the invoice
    // never points at an unapproved shipment.
    mine->post_o->click();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(values().withdrawFailure) + Changed});
    EXPECT_EQ(books(), converted);
    EXPECT_EQ(post(), QStringLiteral("1"));
}

// This suite is instantiated only for shipments; none of the other three cases is run through it.
INSTANTIATE_TEST_SUITE_P(Shipment, WithdrawAgainstConvertTest,
                         ::testing::Values(RaceCase{"Shipment", &openWindow<Ti_o>, &shipmentRows, "S1"}),
                         [](const ::testing::TestParamInfo<RaceCase> &i) { return std::string(i.param.name); });

} // namespace
