// The customer order as a clerk works it: entered, checked, numbered, saved,
// approved and withdrawn with the products' ordered quantity, turned into a
// shipment of its open lines, printed, and refused where the rights say so.

#include "sales_fixture.h"
#include "find_support.h"
#include "office_support.h"

#include <other_workstation.h>

#include <ord_unit.h>
#include <prnp_unit.h>
#include <sales_windows.h>
#include <windows.h>
#include <report/preview.h>
#include <report/report.h>
#include <report/wpdocument.h>

#include <QTemporaryDir>

namespace {

class OrdTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        w = open<Tord>();
    }
    void TearDown() override
    {
        delete w;
        SalesTest::TearDown();
    }
    Field *h(const char *name) { return w->ord_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->ord_d->fieldByName(QLatin1String(name)); }
    void line(const char *pds, const char *qty, const char *price, const char *other = nullptr)
    {
        w->ord_d->append();
        l("pds_id")->setAsString(QLatin1String(pds));
        l("qty")->setAsString(QLatin1String(qty));
        l("price")->setAsString(QLatin1String(price));
        if (other) l("other_outlay")->setAsString(QLatin1String(other));
        l("ord_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        w->ord_d->post();
    }
    struct Line { const char *pds, *qty, *price; };
    // An order saved through the buttons; its number.
    QString saveOrder(std::initializer_list<Line> lines)
    {
        w->Add->click();
        h("cus_id")->setAsString(QStringLiteral("C1"));
        h("emp_id")->setAsString(QStringLiteral("E1"));
        h("cur_id")->setAsString(QStringLiteral("RMB"));
        for (const Line &ln : lines) line(ln.pds, ln.qty, ln.price);
        w->Post->click();
        return h("ord_m_id")->asString();
    }
    double ordered(const char *pds) { return number(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id = '%1'").arg(QLatin1String(pds))); }
    // Add Modify Delete Print Post approve withdraw b4
    QString buttons()
    {
        return testing_support::enabledFlags({w->Add, w->Modify, w->Delete, w->Print, w->Post, w->post_b, w->post_o, w->b4});
    }

    Tord *w = nullptr;
};

TEST_F(OrdTest, SaveChecksRefuseInTheirOrderOneMessageEach)
{
    w->Add->click();
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(h("ord_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "客户代号一定要输入!!"},
        {[this] { h("cus_id")->setAsString(QStringLiteral("C1")); }, "负责业务一定要输入!!"},
        {[this] { h("emp_id")->setAsString(QStringLiteral("E1")); }, "产品代号一定要输入!!"},  // no line at all
        {[this] { w->ord_d->append(); l("pds_id")->setAsString(QStringLiteral("P1")); }, "数量一定要输入!!"},
        {[this] { l("qty")->setAsFloat(0); }, "单价一定要输入!!"},
        {[this] { l("price")->setAsFloat(0); }, "预交日一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
        EXPECT_EQ(w->mode, QStringLiteral("a"));
        EXPECT_EQ(count(QStringLiteral("ORD_M")), 0);
    }
    // a quantity and a price of 0 pass
    l("ord_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150001' AND qty = 0 AND price = 0")), 1);
}

TEST_F(OrdTest, TheLinesGridIsTitledWithTheLabels)
{
    const QStringList expected{QStringLiteral("产品编号"), QStringLiteral("产品名称"), QStringLiteral("数量"),
                               QStringLiteral("(已出數量)"), QStringLiteral("(剩余数量)"), QStringLiteral("单位"),
                               QStringLiteral("单价"), QStringLiteral("其他费用"), QStringLiteral("合计"),
                               QStringLiteral("交货日期"), QStringLiteral("备注")};
    // before any document is open, and with one
    EXPECT_EQ(titles(w->DBGridExt), expected);
    w->Add->click();
    EXPECT_EQ(titles(w->DBGridExt), expected);
    // the quantities the shipments keep are titled in magenta
    QStringList magenta;
    for (int c = 0; c < w->DBGridExt->gridModel()->columnCount(); ++c)
        if (w->DBGridExt->gridModel()->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>() == QColor(Qt::magenta))
            magenta << expected.value(c);
    EXPECT_EQ(magenta, QStringList({QStringLiteral("(已出數量)"), QStringLiteral("(剩余数量)")}));
}

TEST_F(OrdTest, LineValuesFollowProductQuantityAndHeader)
{
    w->Add->click();
    h("cus_id")->setAsString(QStringLiteral("C1"));
    w->ord_d->append();
    l("pds_id")->setAsString(QStringLiteral("P1"));
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("PCS"));
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("产品P1"));
    EXPECT_EQ(l("cus_id")->asString(), QStringLiteral("C1"));
    EXPECT_EQ(l("ord_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // amount: quantity x price + other charges, to four places, halves to the even digit
    l("qty")->setAsString(QStringLiteral("0.0001"));
    l("price")->setAsString(QStringLiteral("2.5"));
    l("other_outlay")->setAsString(QStringLiteral("0.5"));
    EXPECT_EQ(l("amount")->asDecimal().toString(), QStringLiteral("0.5002"));
    l("qty")->setAsString(QStringLiteral("3"));
    EXPECT_EQ(l("amount")->asDecimal().toString(), QStringLiteral("8"));
    EXPECT_EQ(l("shengyu_qty")->asDecimal().toString(), QStringLiteral("3"));
    // codes not on file are refused and keep the value; so is an emptied customer
    EXPECT_THROW(h("cus_id")->setAsString(QStringLiteral("NOPE")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("客户编号不存在!"));
    EXPECT_THROW(h("cus_id")->setAsString(QString()), SilentAbort);
    EXPECT_EQ(h("cus_id")->asString(), QStringLiteral("C1"));
    EXPECT_THROW(h("emp_id")->setAsString(QStringLiteral("E9")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("员工编号不存在!"));
    EXPECT_THROW(h("cur_id")->setAsString(QStringLiteral("USD")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("币别代号不存在!"));
    EXPECT_THROW(h("qto_m_id")->setAsString(QStringLiteral("Q1")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("报价单号不存在!"));
    EXPECT_THROW(l("pds_id")->setAsString(QStringLiteral("X1")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("产品序号不存在!"));
    EXPECT_THROW(l("uni_id")->setAsString(QStringLiteral("KG")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("单位编号不存在!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    // another customer reaches every line
    w->ord_d->post();
    line("P2", "1", "1");
    h("cus_id")->setAsString(QStringLiteral("C2"));
    for (w->ord_d->first(); !w->ord_d->eof(); w->ord_d->next()) EXPECT_EQ(l("cus_id")->asString(), QStringLiteral("C2"));
    // an existing number typed into a new order
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('K1')"));
    EXPECT_THROW(h("ord_m_id")->setAsString(QStringLiteral("K1")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("订单编号已经存在!"));
}

TEST_F(OrdTest, SaveNumbersAfterTheKeysOfTheSameDate)
{
    for (const char *k : {"202403150007", "2024031500099", "20240315AB01", "202403160001"})
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('%1')").arg(QLatin1String(k)));
    EXPECT_EQ(saveOrder({{"P1", "2", "3"}}), QStringLiteral("202403150008"));
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '202403150008' AND key_man = 'CLERK' AND key_date = '2024-03-15 10:00:00'")), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150008' AND cus_id = 'C1' AND ord_m_time = '2024-03-15 00:00:00' AND amount = 6 AND shengyu_qty = 2")), 1);
}

TEST_F(OrdTest, ApproveAndWithdrawMoveTheOrderedQuantityAndTheLineFlags)
{
    exec(QStringLiteral("UPDATE PDS SET ord_qty = 5 WHERE pds_id = 'P1'"));
    const QString key = saveOrder({{"P1", "2", "1"}, {"P2", "3", "1"}, {"P1", "1.5", "1"}});
    EXPECT_EQ(buttons(), QStringLiteral("11100100"));
    w->post_b->click();
    EXPECT_DOUBLE_EQ(ordered("P1"), 8.5);
    EXPECT_DOUBLE_EQ(ordered("P2"), 3);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '%1' AND post = '1'").arg(key)), 3);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '1' AND post_man = 'CLERK' AND post_date = '2024-03-15 10:00:00'")), 1);
    EXPECT_EQ(buttons(), QStringLiteral("10010011"));
    w->post_o->click();
    EXPECT_DOUBLE_EQ(ordered("P1"), 5);
    EXPECT_DOUBLE_EQ(ordered("P2"), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("post = '0'")), 3);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '0'")), 1);
    EXPECT_EQ(buttons(), QStringLiteral("11100100"));
}

// An order shipped in part, then withdrawn: the shipping approvals already took what
// they shipped off the ordered quantity; the withdrawal takes every line's whole
// quantity off all the same, and the next approval puts it back, so the products end
// where the still open quantities put them.
TEST_F(OrdTest, WithdrawingAPartlyShippedOrderTakesEveryLinesWholeQuantityOff)
{
    exec(QStringLiteral("UPDATE PDS SET ord_qty = 100 WHERE pds_id = 'P1'"));  // other orders' share
    const QString key = saveOrder({{"P1", "10", "1"}, {"P2", "4", "1"}, {"P1", "6", "1"}, {"P3", "2.5", "1"}});
    w->post_b->click();
    ASSERT_DOUBLE_EQ(ordered("P1"), 116);
    ASSERT_DOUBLE_EQ(ordered("P2"), 4);
    ASSERT_DOUBLE_EQ(ordered("P3"), 2.5);
    // as the shipping approvals post it: 4 of the first P1 line and all of P2 shipped
    struct Shipped { const char *pds; double qty; } shipped[] = {{"P1", 4}, {"P2", 4}};
    for (const Shipped &s : shipped) {
        exec(QStringLiteral("UPDATE ORD_D SET i_o_qty = %2, shengyu_qty = qty - %2 WHERE row_key = "
                            "(SELECT min(row_key) FROM ORD_D WHERE pds_id = '%1')").arg(QLatin1String(s.pds)).arg(s.qty));
        exec(QStringLiteral("UPDATE PDS SET ord_qty = ord_qty - %2 WHERE pds_id = '%1'").arg(QLatin1String(s.pds)).arg(s.qty));
    }
    OpenSQL(w->ord_m, Format(sel_ORD_M, {key}));
    w->post_o->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_DOUBLE_EQ(ordered("P1"), 96);   // 116 - 4 shipped - 16 ordered
    EXPECT_DOUBLE_EQ(ordered("P2"), -4);   // 4 - 4 shipped - 4 ordered
    EXPECT_DOUBLE_EQ(ordered("P3"), 0);
    // the lines keep what was shipped and what remains
    EXPECT_EQ(rows(QStringLiteral("SELECT pds_id, qty, i_o_qty, shengyu_qty, post FROM ORD_D ORDER BY row_key")),
              QStringList({QStringLiteral("P1|10|4|6|0"), QStringLiteral("P2|4|4|0|0"), QStringLiteral("P1|6|-|6|0"),
                           QStringLiteral("P3|2.5|-|2.5|0")}));
    w->post_b->click();
    EXPECT_DOUBLE_EQ(ordered("P1"), 112);  // 100 and the 12 still to ship
    EXPECT_DOUBLE_EQ(ordered("P2"), 0);
    EXPECT_DOUBLE_EQ(ordered("P3"), 2.5);
}

TEST_F(OrdTest, ItsLinesShowInTheOrderTheyWereEnteredAfterTheyWereChanged)
{
    const QString key = saveOrder({{"P3", "1", "1"}, {"P1", "2", "1"}, {"P2", "3", "1"}});
    // the approval rewrites every line, and the first two are moved to another order and back
    w->post_b->click();
    exec(QStringLiteral("UPDATE ORD_D SET ord_m_id = 'X' WHERE pds_id IN ('P3', 'P1')"));
    exec(QStringLiteral("UPDATE ORD_D SET ord_m_id = '%1' WHERE ord_m_id = 'X'").arg(key));
    searchFor(w->Search, key);
    QStringList shown;
    for (int row = 0; row < w->ord_d->displayRowCount(); ++row) shown << w->ord_d->displayText(row, l("pds_id"));
    EXPECT_EQ(shown, (QStringList{"P3", "P1", "P2"}));
}

TEST_F(OrdTest, ApprovalOfAProductGoneFromFileWarnsAndCreatesNoRow)
{
    saveOrder({{"P1", "2", "1"}, {"P2", "3", "1"}});
    exec(QStringLiteral("DELETE FROM PDS WHERE pds_id = 'P2'"));
    boxes.clear();
    w->post_b->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请注意：产品编号为 P2 的产品资料已经丢失，请求管理员查证！！"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    EXPECT_DOUBLE_EQ(ordered("P1"), 2);
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'P2'")), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '1'")), 1);
}

TEST_F(OrdTest, RightsDecideTheButtons)
{
    // add, modify, delete, print, search; no approval, no withdrawal
    rights(QStringLiteral("303"), QStringLiteral("YYYYYNNY"));
    delete w;
    w = open<Tord>();
    saveOrder({{"P1", "2", "1"}});
    EXPECT_EQ(buttons(), QStringLiteral("11100000"));
    exec(QStringLiteral("UPDATE ORD_M SET post = '1'"));
    rights(QStringLiteral("303"), QStringLiteral("NNNYYYNY"));
    delete w;
    w = open<Tord>();
    EXPECT_FALSE(w->Add->isEnabled());
    searchEverything(modals, w);
    ASSERT_EQ(w->ord_m->recordCount(), 1);
    // approved: print and the conversions, but no withdrawal without the right
    EXPECT_EQ(buttons(), QStringLiteral("00010001"));
}

TEST_F(OrdTest, ASaveThatFailsInsideItsTransactionKeepsTheDocumentAndItsNumber)
{
    w->Add->click();
    h("cus_id")->setAsString(QStringLiteral("C1"));
    h("emp_id")->setAsString(QStringLiteral("E1"));
    line("P1", "2", "3");
    // the lines' table is out of reach while the header is written
    auto other = secondConnection();
    other->execute(QStringLiteral("ALTER TABLE ORD_D RENAME TO ORD_D_AWAY"));
    w->Post->click();
    other->execute(QStringLiteral("ALTER TABLE ORD_D_AWAY RENAME TO ORD_D"));
    // the engine's own words on the second line: the table it could not find
    EXPECT_EQ(boxes.lastText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("主机存档失败 !!"));
    EXPECT_TRUE(boxes.lastText().section(QLatin1Char('\n'), 1).contains(QLatin1String("ord_d"), Qt::CaseInsensitive)) << boxes.lastText().toStdString();
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_D")), 0);
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("202403150001"));
    EXPECT_EQ(l("pds_id")->asString(), QStringLiteral("P1"));
    // saved again: the same number
    w->Post->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150001' AND qty = 2")), 1);
}

// Two workstations save new orders at once and both draw today's next number: the
// other one's is stored while this clerk's save waits to write it. This clerk is
// told the number was just taken, keeps what he typed, and his next save takes the
// next number.
TEST_F(OrdTest, TwoSavesDrawingOneNumberTellTheLaterWhichSavesWithTheNext)
{
    w->Add->click();
    h("cus_id")->setAsString(QStringLiteral("C1"));
    h("emp_id")->setAsString(QStringLiteral("E1"));
    line("P1", "2", "3");
    std::unique_ptr<OtherWorkstation> other;
    // the other workstation's save is on its way as this one draws the number (the
    // statement that reads today's numbers)
    cache->conn->beforeStatement = [&](const QString &sql) {
        if (other || !sql.contains(QLatin1String("ORD_M")) || !sql.contains(QLatin1String("[0-9]"))) return;
        other = std::make_unique<OtherWorkstation>(
            cache->conn, QStringList{QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id, emp_id) VALUES ('202403150001', 'C2', 'E2')"),
                                     QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty) VALUES ('202403150001', 'P2', 7)")});
        other->write();
    };
    w->Post->click();
    cache->conn->beforeStatement = nullptr;
    ASSERT_TRUE(other);
    EXPECT_EQ(other->finish(), QString());
    EXPECT_TRUE(other->sawTheWait());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机存档失败 !!\n单号 202403150001 刚被其他工作站使用，请再按一次存档，将改用下一个单号。")});
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(h("cus_id")->asString(), QStringLiteral("C1"));
    EXPECT_EQ(l("pds_id")->asString(), QStringLiteral("P1"));
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150001' AND pds_id = 'P2'")), 1);
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("202403150002"));
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '202403150002' AND cus_id = 'C1'")), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150002' AND pds_id = 'P1' AND qty = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150001'")), 1);
}

// Both workstations approve one order, then both withdraw it: the products' ordered
// quantity moves once each way, and the later clerk is told another workstation changed
// the order, and then sees it as stored.
TEST_F(OrdTest, TwoWorkstationsApprovingOrWithdrawingOneOrderPostOnce)
{
    const QString key = saveOrder({{"P1", "5", "1"}});
    const double before = ordered("P1");
    Tord *other = openOn<Tord>(key);
    other->post_b->click();
    w->post_b->click();
    const QString changed = QStringLiteral("\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机核准失败 !!") + changed});
    EXPECT_EQ(ordered("P1"), before + 5);
    EXPECT_EQ(h("post")->asString(), QStringLiteral("1"));
    boxes.clear();
    other->post_o->click();
    ASSERT_TRUE(w->post_o->isEnabled());
    w->post_o->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机取消失败 !!") + changed});
    EXPECT_EQ(ordered("P1"), before);
    EXPECT_EQ(text(QStringLiteral("SELECT post FROM ORD_M")), QStringLiteral("0"));
    delete other;
}

// The other workstation's approval is inside its transaction when this clerk
// approves: this one waits for it, then is told; the quantity is posted once.
TEST_F(OrdTest, AnApprovalWaitingForTheOthersTransactionIsToldAndPostsNothing)
{
    const QString key = saveOrder({{"P1", "5", "1"}});
    const double before = ordered("P1");
    OtherWorkstation other(cache->conn, {QStringLiteral("UPDATE PDS SET ord_qty = COALESCE(ord_qty, 0) + 5 WHERE pds_id = 'P1'"),
                                         QStringLiteral("UPDATE ORD_M SET post = '1', post_man = 'OTHER' WHERE ord_m_id = '%1'").arg(key)});
    other.write();
    w->post_b->click();
    EXPECT_EQ(other.finish(), QString());
    EXPECT_TRUE(other.sawTheWait());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机核准失败 !!\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。")});
    EXPECT_EQ(ordered("P1"), before + 5);
    EXPECT_EQ(text(QStringLiteral("SELECT post_man FROM ORD_M")), QStringLiteral("OTHER"));
}

// The boxes, each with the mode the window's status bar shows while it is up.
class BoxesReadingTheMode : public ScriptedMessages {
public:
    explicit BoxesReadingTheMode(Tone *window) : window_(window) {}
    int show(MsgType type, const QString &text, MsgButtons buttons, const QString &caption) override
    {
        modes << window_->status(5);
        return ScriptedMessages::show(type, text, buttons, caption);
    }
    QStringList modes;

private:
    Tone *window_;
};

// Another workstation changed the order's line while this clerk changed it too: the
// save is refused, and 放弃 then shows the order as the books hold it, not the copy
// the window read before; a change made on it saves.
TEST_F(OrdTest, CancelAfterASaveRefusedForAnotherWorkstationsChangeShowsWhatIsStored)
{
    const QString key = saveOrder({{"P1", "10", "1"}});
    w->Modify->click();
    l("qty")->setAsString(QStringLiteral("12"));
    secondConnection()->execute(
        QStringLiteral("UPDATE ORD_D SET qty = 20, shengyu_qty = 20, remark = 'OTHER' WHERE ord_m_id = '%1'").arg(key));
    secondConnection()->execute(QStringLiteral("UPDATE ORD_M SET remark = 'OTHER' WHERE ord_m_id = '%1'").arg(key));
    w->Post->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机存档失败 !!\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。")});
    EXPECT_EQ(w->mode, QStringLiteral("m"));
    w->Cancel->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(boxes.shown().size(), 1) << boxes.lastText().toStdString();
    EXPECT_EQ(l("qty")->displayText(), QStringLiteral("20.00"));
    EXPECT_EQ(l("remark")->asString(), QStringLiteral("OTHER"));
    EXPECT_EQ(h("remark")->asString(), QStringLiteral("OTHER"));
    EXPECT_EQ(w->ord_d->recordCount(), 1);
    EXPECT_FALSE(w->ord_m->updatesPending());
    EXPECT_FALSE(w->ord_d->updatesPending());
    EXPECT_EQ(buttons(), QStringLiteral("11100100"));
    // the copy now shown is the stored one: a change on it saves
    w->Modify->click();
    l("qty")->setAsString(QStringLiteral("25"));
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 1) << boxes.lastText().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT qty, remark FROM ORD_D")), QStringList{QStringLiteral("25|OTHER")});
}

// A refused action leaves the window in the mode it was in, and the status bar says
// which, also while the refusal's box is up: a document being entered or changed is
// still being entered or changed; a refused approval or withdrawal leaves it browsed.
TEST_F(OrdTest, TheStatusBarShowsTheModeTheWindowIsInWhenAnActionIsRefused)
{
    enum Act { AddNew, Change, Approve, Withdraw };
    // the other workstation changes the header, or a line (the approval fails before
    // it reaches the header)
    struct Case { Act act; const char *changed; const char *mode; const char *shown; } cases[] = {
        {AddNew, "", "a", "新增模式"},
        {Change, "ORD_D", "m", "修改模式"},
        {Approve, "ORD_M", "n", "浏览模式"},
        {Approve, "ORD_D", "n", "浏览模式"},
        {Withdraw, "ORD_M", "n", "浏览模式"},
        {Withdraw, "ORD_D", "n", "浏览模式"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown + std::string(" after act ") + std::to_string(int(c.act)) + " on " + c.changed);
        exec(QStringLiteral("DELETE FROM ORD_D"));
        exec(QStringLiteral("DELETE FROM ORD_M"));
        QString key;
        if (c.act != AddNew) key = saveOrder({{"P1", "10", "1"}});
        if (c.act == Withdraw) w->post_b->click();
        boxes.clear();
        auto other = secondConnection();
        BoxesReadingTheMode seen(w);
        switch (c.act) {
        case AddNew:
            w->Add->click();
            h("cus_id")->setAsString(QStringLiteral("C1"));
            h("emp_id")->setAsString(QStringLiteral("E1"));
            line("P1", "2", "3");
            // the lines' table is out of reach while the header is written
            other->execute(QStringLiteral("ALTER TABLE ORD_D RENAME TO ORD_D_AWAY"));
            w->Post->click();
            other->execute(QStringLiteral("ALTER TABLE ORD_D_AWAY RENAME TO ORD_D"));
            break;
        case Change:
            w->Modify->click();
            l("qty")->setAsString(QStringLiteral("12"));
            other->execute(QStringLiteral("UPDATE ORD_D SET qty = 20 WHERE ord_m_id = '%1'").arg(key));
            w->Post->click();
            break;
        case Approve:
        case Withdraw:
            other->execute(QStringLiteral("UPDATE %1 SET remark = 'OTHER' WHERE ord_m_id = '%2'").arg(QLatin1String(c.changed), key));
            (c.act == Approve ? w->post_b : w->post_o)->click();
            break;
        }
        ASSERT_EQ(seen.shown().size(), 1) << seen.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(seen.shown()[0].type, MsgType::Error);
        EXPECT_EQ(w->mode, QLatin1String(c.mode));
        EXPECT_EQ(seen.modes, QStringList{QString::fromUtf8(c.shown)});
        EXPECT_EQ(w->status(5), QString::fromUtf8(c.shown));
        if (c.act == AddNew || c.act == Change) w->Cancel->click();
    }
}

class OrdShipmentTest : public OrdTest {
protected:
    void SetUp() override
    {
        OrdTest::SetUp();
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P1', 'S1', '2024', 60)"));
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P2', 'S1', '2024', 50)"));
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P3', 'S1', '2024', 100)"));
        // last year's stock does not count
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P4', 'S1', '2023', 100)"));
        key = saveOrder({{"P1", "100", "2.5"}, {"P2", "5", "10"}, {"P3", "4", "1"}, {"P4", "1", "1"}});
        w->post_b->click();
        // P2 shipped in part, P3 in full
        exec(QStringLiteral("UPDATE ORD_D SET i_o_qty = 3, shengyu_qty = 2 WHERE pds_id = 'P2'"));
        exec(QStringLiteral("UPDATE ORD_D SET i_o_qty = 4, shengyu_qty = 0 WHERE pds_id = 'P3'"));
        boxes.clear();
    }
    QString key;
};

// The shipment's number is drawn while another workstation stores a shipment under
// it: the conversion fails whole, the clerk is told the number was just taken, and
// the next conversion draws the next one.
TEST_F(OrdShipmentTest, AShipmentNumberTakenMeanwhileIsDrawnAgainByTheNextConversion)
{
    std::unique_ptr<OtherWorkstation> other;
    cache->conn->beforeStatement = [&](const QString &sql) {
        if (other || !sql.contains(QLatin1String("I_O_M")) || !sql.contains(QLatin1String("[0-9]"))) return;
        other = std::make_unique<OtherWorkstation>(
            cache->conn, QStringList{QStringLiteral("INSERT INTO I_O_M (i_o_m_id, cus_id) VALUES ('202403150001', 'C2')")});
        other->write();
    };
    confirmNumber(QString());
    w->b4->click();
    cache->conn->beforeStatement = nullptr;
    ASSERT_TRUE(other);
    EXPECT_EQ(other->finish(), QString());
    EXPECT_TRUE(other->sawTheWait());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机转出货失败 !!\n单号刚被其他工作站使用，请再转一次，将改用下一个单号。"));
    EXPECT_EQ(count(QStringLiteral("I_O_D")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT i_o FROM ORD_M")).isNull());
    boxes.clear();
    confirmNumber(QString());
    w->b4->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("I_O_M"), QStringLiteral("i_o_m_id = '202403150002' AND ord_m_id = '%1'").arg(key)), 1);
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("i_o_m_id = '202403150002'")), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT i_o FROM ORD_M")), QStringLiteral("1"));
}

TEST_F(OrdShipmentTest, OpenLinesWithStockBecomeAShipmentCappedAtStock)
{
    acceptNumber();
    w->b4->click();
    EXPECT_EQ(proposed, key);
    // one stock box per open line (in the order the lines are read), the shortage right after its figure
    QStringList texts = boxes.texts();
    const int shortage = int(texts.indexOf(QStringLiteral("提示: 编号为 P1 的产品库存量不够!!")));
    ASSERT_GT(shortage, 0);
    EXPECT_EQ(texts[shortage - 1], QStringLiteral("60"));
    EXPECT_EQ(boxes.shown()[shortage].type, MsgType::Information);
    EXPECT_EQ(texts.last(), QStringLiteral("转 单 成 功 !!"));
    texts.sort();
    EXPECT_EQ(texts, QStringList({QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("60"),
                                  QStringLiteral("提示: 编号为 P1 的产品库存量不够!!"), QStringLiteral("转 单 成 功 !!")}));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    EXPECT_EQ(count(QStringLiteral("I_O_M"), QStringLiteral(
                  "i_o_m_id = '%1' AND ord_m_id = '%1' AND style = '转发' AND cus_id = 'C1' AND emp_id = 'E1' AND cur_id = 'RMB' "
                  "AND i_o_m_time = '2024-03-15 00:00:00' AND key_man = 'CLERK' AND key_date = '2024-03-15 10:00:00' AND post IS NULL").arg(key)), 1);
    EXPECT_EQ(count(QStringLiteral("I_O_D")), 2);
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral(
                  "i_o_m_id = '%1' AND ord_m_id = '%1' AND pds_id = 'P1' AND pds_name = '产品P1' AND uni_id = 'PCS' AND cus_id = 'C1' "
                  "AND qty = 60 AND ord_d_qty = 100 AND show_qty = 100 AND shengyu_qty = 100 AND already_qty = 0 AND price = 2.5 "
                  "AND amount = 250 AND ord_d_time = '2024-04-01 00:00:00' AND i_o_m_time = '2024-03-15 00:00:00'").arg(key)), 1);
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral(
                  "pds_id = 'P2' AND qty = 5 AND ord_d_qty = 5 AND show_qty = 2 AND shengyu_qty = 2 AND amount = 50")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT i_o FROM ORD_M")), QStringLiteral("1"));
    // the shipment's approval does the rest: nothing else moved
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("pds_id = 'P1' AND i_o_qty IS NULL OR pds_id = 'P1' AND i_o_qty = 0")), 1);
    EXPECT_DOUBLE_EQ(ordered("P1"), 100);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT sum(first_qty) FROM STOCK")), 310);
}

// The shipment takes every column from the order as it stands: a product renamed and
// given another unit since counts for nothing, the order's other charges stay out of
// the amount, and the order's remark is not the shipment's.
TEST_F(OrdShipmentTest, TheShipmentTakesEveryColumnFromTheOrder)
{
    exec(QStringLiteral("UPDATE ORD_M SET glo_id = 'G1', term = 'FOB 上海', remark = '只在订单'"));
    exec(QStringLiteral("UPDATE ORD_D SET remark = 'r-' || pds_id, other_outlay = 7"));
    exec(QStringLiteral("UPDATE PDS SET pds_name = '改名', uni_id = 'KG'"));
    OpenSQL(w->ord_m, Format(sel_ORD_M, {key}));
    confirmNumber(QString());
    w->b4->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT i_o_m_id, i_o_m_time, ord_m_id, emp_id, cus_id, glo_id, term, cur_id, style, key_man, remark, post, "
                                  "inv FROM I_O_M")),
              QStringList{QStringLiteral("202403150001|2024-03-15|%1|E1|C1|G1|FOB 上海|RMB|转发|CLERK|-|-|-").arg(key)});
    EXPECT_EQ(rows(QStringLiteral("SELECT i_o_m_id, ord_m_id, ord_d_time, pds_id, pds_name, uni_id, remark, cus_id, price, amount, i_o_m_time, "
                                  "ord_d_qty, show_qty, qty, already_qty, shengyu_qty, post FROM I_O_D ORDER BY row_key")),
              QStringList({QStringLiteral("202403150001|%1|2024-04-01|P1|产品P1|PCS|r-P1|C1|2.5|250|2024-03-15|100|100|60|0|100|-").arg(key),
                           QStringLiteral("202403150001|%1|2024-04-01|P2|产品P2|PCS|r-P2|C1|10|50|2024-03-15|5|2|5|0|2|-").arg(key)}));
}

TEST_F(OrdShipmentTest, ASecondShipmentWaitsForTheFirstAndForOpenLines)
{
    acceptNumber();
    w->b4->click();
    ASSERT_EQ(count(QStringLiteral("I_O_M")), 1);
    // the first shipment is not approved yet
    boxes.clear();
    w->b4->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("该订单所转的出货单中还有产品没有出，请先出完核准后再转单！！"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    EXPECT_EQ(modals.shownClasses().size(), 1);
    // approved, and every line shipped
    exec(QStringLiteral("UPDATE I_O_M SET post = '1'"));
    exec(QStringLiteral("UPDATE ORD_D SET shengyu_qty = 0"));
    boxes.clear();
    w->b4->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("该单中的产品已全部发出，您不能再次转出货单！如果是补货，请到出货单中新增！！"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    // one line open again: a shipment under today's next number
    exec(QStringLiteral("UPDATE ORD_D SET shengyu_qty = 40 WHERE pds_id = 'P1'"));
    exec(QStringLiteral("UPDATE ORD_M SET i_o = '9'"));
    // the window reads the order again
    OpenSQL(w->ord_m, Format(sel_ORD_M, {key}));
    confirmNumber(QString());
    boxes.clear();
    w->b4->click();
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("60"), QStringLiteral("提示: 编号为 P1 的产品库存量不够!!"), QStringLiteral("转 单 成 功 !!")}));
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("i_o_m_id = '202403150002' AND pds_id = 'P1' AND qty = 60 AND show_qty = 40")), 1);
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("i_o_m_id = '202403150002'")), 1);
    // a one-character counter after "9"
    EXPECT_EQ(text(QStringLiteral("SELECT i_o FROM ORD_M")), QStringLiteral("1"));
}

TEST_F(OrdShipmentTest, ExitInTheNumberDialogWritesNothing)
{
    modals.onNext([](QWidget *d) { static_cast<Tnumber *>(d)->exitClick(); return int(mrCancel); });
    w->b4->click();
    EXPECT_EQ(count(QStringLiteral("I_O_M")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT i_o FROM ORD_M")).isNull());
    EXPECT_EQ(w->b2->text(), QStringLiteral("需求"));
    EXPECT_EQ(w->b3->text(), QStringLiteral("派工"));
    EXPECT_FALSE(w->b1->isVisibleTo(w));
    // the dispatches too: the number dialog, and nothing written after its exit
    boxes.clear();
    modals.onNext([](QWidget *d) { static_cast<Tnumber *>(d)->exitClick(); return int(mrCancel); });
    w->b3->click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(modals.shownClasses().size(), 2);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 0);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_TEMP")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT pai FROM ORD_M")).isNull());
}

TEST_F(OrdShipmentTest, PrintReadsTheCustomerAndPreparesTheOrder)
{
    bool dialog = false;
    modals.onNext([&dialog](QWidget *d) {
        dialog = qobject_cast<Tprnp *>(d) != nullptr;
        return int(mrCancel);
    });
    w->Print->click();
    EXPECT_TRUE(dialog);
    EXPECT_EQ(w->mode, QStringLiteral("p"));
    EXPECT_EQ(m0->cus->fieldByName(QStringLiteral("cus_id"))->asString(), QStringLiteral("C1"));
    w->frOrd_m->setRange(ReportDataLink::CurrentRecord);
    ASSERT_TRUE(w->frReport->prepare()) << w->frReport->errorText().toStdString();
    EXPECT_GE(w->frReport->preparedPages().count(), 1);
}

// The printed order as a word-processor document, with figures that fill their
// cells: the word processor shows every text of the page whole, as it draws the
// text alone, the figures of the right-aligned columns side by side too, and the
// sides of every cell beneath them.
TEST_F(OrdTest, ThePrintedOrderAsAWordProcessorDocumentShowsEveryTextAndCellSideWhole)
{
    QX_NEED_WORD_PROCESSOR();
    saveOrder({{"P1", "12345.5", "9876.25"}, {"P2", "5", "10"}, {"P3", "888888", "0.5"}});
    w->post_b->click();
    modals.onNext([](QWidget *) { return int(mrCancel); });
    w->Print->click();
    w->frOrd_m->setRange(ReportDataLink::CurrentRecord);
    ASSERT_TRUE(w->frReport->prepare()) << w->frReport->errorText().toStdString();
    const PreparedPages &pages = w->frReport->preparedPages();
    ASSERT_EQ(pages.count(), 1);
    // the figures the columns hold
    QStringList texts;
    for (const PageItem &it : pages.page(0).items) texts << it.text;
    for (const char *figure : {"12,345.50", "9,876.25", "121,927,244.38", "888,888.00"})
        EXPECT_TRUE(texts.contains(QLatin1String(figure))) << figure << " among " << texts.join(QLatin1Char('|')).toStdString();
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("order.odt"));
    QString why;
    ASSERT_TRUE(writeWordProcessorDocument(pages, document, QStringLiteral("客户订单"), &why)) << why.toStdString();
    const QString alone = dir.filePath(QStringLiteral("alone.odt"));
    ASSERT_TRUE(testing_support::writeItemsAlone(pages, alone, &why)) << why.toStdString();
    const QStringList pdfs = testing_support::convertAllToPdf({document, alone}, dir.path(), &why);
    ASSERT_EQ(pdfs.size(), 2) << why.toStdString();
    const auto cut = testing_support::itemsNotWhole(pages, pdfs[0], pdfs[1], &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    for (const testing_support::NotWhole &c : cut)
        ADD_FAILURE() << "page " << c.page << ": " << c.what.toStdString() << " shows " << c.lost << " of its " << c.ink
                      << " dark pixels light";
}

// Materials for the explosion: A and C bought (lead times 3 and 7 days), B a made
// part, D made inside B, E without a make-or-buy flag. P1 is made of A, B and E,
// B of C and D; P2 of A (written "a"), P3 of A.
class OrdRequirementTest : public OrdTest {
protected:
    void SetUp() override
    {
        OrdTest::SetUp();
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤')"));
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, ontime, mak_id) VALUES "
                            "('A', '物料A', 'PCS', '购', 3, 'M1'), ('B', '半成品B', 'PCS', '制', 2, NULL), "
                            "('C', '物料C', 'KG', '购', 7, 'M2'), ('D', '半成品D', 'PCS', '制', 0, NULL), "
                            "('E', '物料E', 'PCS', NULL, 0, NULL)"));
        exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, lost) VALUES "
                            "('P1', 'A', 2, 5), ('P1', 'B', 1, 10), ('P1', 'E', 4, 0), ('B', 'C', 3, 0), ('B', 'D', 1, 0), "
                            "('P2', 'a', 2, 0), ('P3', 'A', 1, 0)"));
    }
    struct Ordered { const char *pds, *qty, *due, *remark; };
    // An order saved and approved; its number.
    QString approvedOrder(std::initializer_list<Ordered> lines)
    {
        w->Add->click();
        h("cus_id")->setAsString(QStringLiteral("C1"));
        h("emp_id")->setAsString(QStringLiteral("E1"));
        h("cur_id")->setAsString(QStringLiteral("RMB"));
        for (const Ordered &o : lines) {
            w->ord_d->append();
            l("pds_id")->setAsString(QLatin1String(o.pds));
            l("qty")->setAsString(QLatin1String(o.qty));
            l("price")->setAsFloat(1);
            l("ord_d_time")->setAsDateTime(QDateTime::fromString(QLatin1String(o.due), QStringLiteral("yyyy-MM-dd HH:mm")));
            if (o.remark) l("remark")->setAsString(QString::fromUtf8(o.remark));
            w->ord_d->post();
        }
        w->Post->click();
        w->post_b->click();
        boxes.clear();
        return h("ord_m_id")->asString();
    }
    double needed(const char *column, const char *where)
    {
        return number(QStringLiteral("SELECT %1 FROM NED_D WHERE %2").arg(QLatin1String(column), QLatin1String(where)));
    }
};

TEST_F(OrdRequirementTest, TwoLevelsOfBillsGiveTheBoughtMaterialsDueBeforeDelivery)
{
    const QString key = approvedOrder({{"P1", "10", "2024-03-31 08:30", "急"}});
    acceptNumber();
    w->b2->click();
    EXPECT_EQ(proposed, key);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(count(QStringLiteral("NED_M"), QStringLiteral(
                  "ned_m_id = '%1' AND ord_m_id = '%1' AND emp_id = 'E1' AND cur_id = 'RMB' AND key_man = 'CLERK' "
                  "AND key_date = '2024-03-15 10:00:00' AND ned_m_time = '2024-03-15 00:00:00' AND post IS NULL "
                  "AND prn IS NULL AND pre IS NULL").arg(key)), 1);
    // A (bought) and C (bought inside the made B); B, D (made) and E (no flag) give no line
    EXPECT_EQ(count(QStringLiteral("NED_D")), 2);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral(
                  "ned_m_id = '%1' AND pds_id = 'A' AND ned_d_time = '2024-03-28 08:30:00' AND uni_id = 'PCS' AND mak_id = 'M1' "
                  "AND remark = '急' AND iou_qty = 0 AND can_qty IS NULL").arg(key)), 1);
    EXPECT_DOUBLE_EQ(needed("qty_st", "pds_id = 'A'"), 20);
    EXPECT_DOUBLE_EQ(needed("qty", "pds_id = 'A'"), 21);
    EXPECT_DOUBLE_EQ(needed("shengyu_qty", "pds_id = 'A'"), 21);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral(
                  "pds_id = 'C' AND ned_d_time = '2024-03-24 08:30:00' AND uni_id = 'KG' AND mak_id = 'M2'")), 1);
    EXPECT_DOUBLE_EQ(needed("qty_st", "pds_id = 'C'"), 30);
    EXPECT_DOUBLE_EQ(needed("qty", "pds_id = 'C'"), 33);
    EXPECT_DOUBLE_EQ(needed("shengyu_qty", "pds_id = 'C'"), 33);
    EXPECT_EQ(text(QStringLiteral("SELECT pln FROM ORD_M")), QStringLiteral("1"));

    // again: the question first; No does nothing, Yes makes a second requirement under today's next number
    boxes.clear();
    boxes.answerNext(mrNo);
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("此单据已有过转单操作，不能再次转单！！您是否要强制转单?")});
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    EXPECT_EQ(count(QStringLiteral("NED_M")), 1);
    boxes.answerNext(mrYes);
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("ned_m_id = '202403150002'")), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT pln FROM ORD_M")), QStringLiteral("2"));

    // the one-character counter after "9" keeps the first character of "10"
    exec(QStringLiteral("UPDATE ORD_M SET pln = '9'"));
    OpenSQL(w->ord_m, Format(sel_ORD_M, {key}));
    boxes.clear();
    boxes.answerNext(mrYes);
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("NED_M")), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT pln FROM ORD_M")), QStringLiteral("1"));
}

TEST_F(OrdRequirementTest, LinesOfOneMaterialAndDateAddUp)
{
    const QString key = approvedOrder({{"P2", "4", "2024-04-10 00:00", "R2"},
                                       {"P3", "5", "2024-04-10 00:00", "R3"},
                                       {"P3", "1", "2024-04-11 00:00", "R4"}});
    acceptNumber();
    w->b2->click();
    // P2's "a" and P3's first line share one line; P3's second line is due a day later
    EXPECT_EQ(count(QStringLiteral("NED_D")), 2);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral(
                  "pds_id = 'A' AND ned_d_time = '2024-04-07 00:00:00' AND remark = 'R2' AND uni_id = 'PCS' AND mak_id = 'M1'")), 1);
    EXPECT_DOUBLE_EQ(needed("qty_st", "ned_d_time = '2024-04-07 00:00:00'"), 13);
    EXPECT_DOUBLE_EQ(needed("shengyu_qty", "ned_d_time = '2024-04-07 00:00:00'"), 13);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("ned_d_time = '2024-04-08 00:00:00' AND remark = 'R4' AND qty = 1")), 1);
    EXPECT_EQ(key, text(QStringLiteral("SELECT ord_m_id FROM NED_M")));
}

TEST_F(OrdRequirementTest, AMissingBillOrProductStopsAndWritesNothing)
{
    struct Case { const char *product, *change, *text; } cases[] = {
        {"P4", "UPDATE BOM SET qty = qty", "错误：编号为 P4 的产品还没建物料结构，请查证！！！"},
        {"P1", "INSERT INTO BOM (bom_id, pds_id, qty, lost) VALUES ('P1', 'Z9', 1, 0)", "错误：编号为 Z9 的物料资料已丢失，请查证！！！"},
        {"P1", "DELETE FROM BOM WHERE bom_id = 'B'", "错误：编号为 B 的产品还没建物料结构，请查证！！！"},
        {"P1", "INSERT INTO BOM (bom_id, pds_id, qty, lost) VALUES ('B', 'Z8', 1, 0)", "错误：编号为 Z8 的物料资料已丢失，请查证！！！"},
    };
    for (const Case &c : cases) {
        exec(QLatin1String(c.change));
        approvedOrder({{c.product, "1", "2024-04-10 00:00", nullptr}});
        acceptNumber();
        w->b2->click();
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.text)});
        EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
        EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
        EXPECT_EQ(count(QStringLiteral("NED_M")) + count(QStringLiteral("NED_D")), 0);
        EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("pln IS NOT NULL")), 0);
    }
}

TEST(SalesMenu, TheMenuOpensBothWindows)
{
    RegisterSalesWindows();
    EXPECT_TRUE(bool(WindowFor(QStringLiteral("Tqto"))));
    EXPECT_TRUE(bool(WindowFor(QStringLiteral("Tord"))));
    for (const char *name : {"Tned", "Tpur", "Tpre"}) EXPECT_TRUE(bool(WindowFor(QLatin1String(name)))) << name;
}

} // namespace
