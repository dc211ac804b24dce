// The customer return window: lines from the shipment, its save checks, and the
// approval that counts the returned quantities on the shipment's lines.

#include "stock_fixture.h"

#include <ioi_unit.h>

namespace {

// Each test gets a fresh return window over shipment S1 of order O1; h and l look up header
// (ioi_m) and line (ioi_d) fields by name.
class ReturnTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('O1')"));
        exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, cus_id, emp_id, cur_id) VALUES ('S1', 'O1', 'C1', 'E1', 'RMB')"));
        // P1 on S1: 10 ordered, 6 shipped, 4 remaining, priced 1.5 for an amount of 9, with 1
        // already recorded as returned.
        exec(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, pds_id, pds_name, uni_id, ord_d_qty, already_qty, shengyu_qty, qty, price, amount, ioi_d_qty) "
                            "VALUES ('S1', 'P1', '螺丝', 'PCS', 10, 6, 4, 6, 1.5, 9, 1)"));
        // P2 on S1 is fully shipped, 5 of 5.
        exec(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, pds_id, pds_name, uni_id, ord_d_qty, already_qty, shengyu_qty, qty, price, amount) "
                            "VALUES ('S1', 'P2', '螺母', 'BOX', 5, 5, 0, 5, 2, 10)"));
        w = new Tioi(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        StockDocTest::TearDown();
    }
    Field *h(const char *name) { return w->ioi_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->ioi_d->fieldByName(QLatin1String(name)); }
    Tioi *w = nullptr;
};

TEST_F(ReturnTest, SaveRefusesInOrderThenFillsFromTheShipment)
{
    w->Add->click();
    // A new return defaults to today's date.
    EXPECT_EQ(h("ioi_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // The save checks currency, employee and date first; a return with no lines then fails the
    // quantity check, and after that come product and the re-shipping mark.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "币别代号一定要输入!!"},
        {[this] { h("cur_id")->setAsString(QStringLiteral("RMB")); }, "负责员工一定要输入!!"},
        {[this] { h("emp_id")->setAsString(QStringLiteral("E1")); h("ioi_m_time")->clear(); }, "退货时间一定要输入!!"},
        // a return without lines has no returned quantity
        {[this] { h("ioi_m_time")->setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0))); }, "退货数量一定要输入!!"},
        {[this] { w->ioi_d->append(); l("ioi_d_qty")->setAsFloat(5); }, "产品编号一定要输入!!"},
        // the product brings its unit, so the unit's own test is passed
        {[this] { l("pds_id")->setAsString(QStringLiteral("P1")); }, "是否出货一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(w->mode, QStringLiteral("a"));
        EXPECT_EQ(count(QStringLiteral("IOI_M")), 0);
    }
    // the product brought its name; a changed quantity restarts the re-shipping
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("螺丝"));
    // Amount follows price × quantity: 2 × 4 = 8.
    l("price")->setAsFloat(2);
    l("ioi_d_qty")->setAsFloat(4);
    // Changing the quantity sets remaining to the new quantity and already re-shipped back to 0.
    EXPECT_EQ(l("shengyu_qty")->asFloat(), 4);
    EXPECT_EQ(l("already_ioi_qty")->asFloat(), 0);
    EXPECT_EQ(l("amount")->asFloat(), 8);
    // The typed line is removed before the fill from S1.
    w->ioi_d->deleteRecord();
    // choosing the shipment by its number, then its lines by the button
    h("i_o_m_id")->setAsString(QStringLiteral("S1"));
    // Here the fill is started from the unit-name column's button, not the product column's.
    emit w->DBGridExt->editButtonClicked(l("uni_name"));
    w->ioi_d->post();
    EXPECT_EQ(w->ioi_d->recordCount(), 2);
    w->ioi_d->first();
    // P1 arrives with 4, the same as its remaining 4 on S1, and is marked 是.
    EXPECT_EQ(l("ioi_d_qty")->asFloat(), 4);
    EXPECT_EQ(l("appen")->asString(), QStringLiteral("是"));
    EXPECT_EQ(l("price")->asFloat(), 1.5);
    // Amount 9 is copied from the shipment line, not computed as 4 × 1.5 = 6.
    EXPECT_EQ(l("amount")->asFloat(), 9);
    EXPECT_EQ(l("already_qty")->asFloat(), 6);
    EXPECT_EQ(l("shengyu_qty")->asFloat(), 4);
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // Numbered from today, both lines saved under the key.
    EXPECT_EQ(count(QStringLiteral("IOI_D"), QStringLiteral("ioi_m_id = '202403150001'")), 2);
}

TEST_F(ReturnTest, ApprovalCountsTheReturnOnTheShipmentLineAndWithdrawalTakesItBack)
{
    exec(QStringLiteral("INSERT INTO IOI_M (ioi_m_id, i_o_m_id, cur_id, emp_id) VALUES ('R1', 'S1', 'RMB', 'E1')"));
    // R1 returns 3 of P1 for re-shipping.
    exec(QStringLiteral("INSERT INTO IOI_D (ioi_m_id, pds_id, uni_id, ioi_d_qty, appen) VALUES ('R1', 'P1', 'PCS', 3, '是')"));
    // P9 does not appear on S1.
    exec(QStringLiteral("INSERT INTO IOI_D (ioi_m_id, pds_id, uni_id, ioi_d_qty, appen) VALUES ('R1', 'P9', 'PCS', 1, '否')"));
    find(w, QStringLiteral("R1"));
    w->post_b->click();
    // the product the shipment does not hold is reported, never added
    ASSERT_EQ(boxes.shown().size(), 1);
    // The lost-link message appears once, for P9, and the approval still sets post.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请注意：与该单相关的出货单数据已经丢失，请求管理员查证！！\r丢失原因：某用户进行了非法删除操作！！"));
    // S1's P1 line goes from 1 returned to 1 + 3 = 4.
    EXPECT_EQ(num(QStringLiteral("SELECT ioi_d_qty FROM I_O_D WHERE pds_id = 'P1'")), 4);
    // No shipment line is added for P9.
    EXPECT_EQ(count(QStringLiteral("I_O_D")), 2);
    EXPECT_EQ(count(QStringLiteral("IOI_M"), QStringLiteral("post = '1'")), 1);
    // Approving a return posts nothing to stock.
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);
    w->post_o->click();
    // The withdrawal takes the 3 back, leaving 1.
    EXPECT_EQ(num(QStringLiteral("SELECT ioi_d_qty FROM I_O_D WHERE pds_id = 'P1'")), 1);
    EXPECT_EQ(count(QStringLiteral("IOI_M"), QStringLiteral("post = '0'")), 1);
    // delete: the short question, lines with the header
    boxes.answerNext(mrYes);
    w->Delete->click();
    // This window asks a shorter delete question than the shipment window, and removes the lines
    // with the header.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("确定要删除吗?"));
    EXPECT_EQ(count(QStringLiteral("IOI_D")), 0);
}

} // namespace
