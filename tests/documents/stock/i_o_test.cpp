// The shipping window: saving, the approval's postings to stock, the product, the
// order line, its own lines and the re-shipment links, their withdrawal, and the
// conversion into an invoice.

#include "stock_fixture.h"

#include <i_o_unit.h>
#include <stock_windows.h>
#include <windows.h>

namespace {

// Each test gets a fresh shipment window over the fixture's database. h and l look up header
// (i_o_m) and line (i_o_d) fields by name, and the exec, num, count, str, boxes and modals helpers
// work on that same database and on the recorded message boxes.
class ShippingTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        // The window is built after the fixture's own SetUp, so it opens over the fixture's rows;
        // a test that changes rights has to rebuild it.
        w = new Ti_o(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        // The window is deleted before the fixture's TearDown, the reverse of the SetUp order.
        StockDocTest::TearDown();
    }
    Field *h(const char *name) { return w->i_o_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->i_o_d->fieldByName(QLatin1String(name)); }
    // A "转发" shipment as the order conversion writes it: order O1 with its line of P1.
    void shipmentFromOrder(double ordered, double shipped)
    {
        // The order line starts unshipped, with i_o_qty 0 and the remaining quantity equal to the
        // ordered one. The shipment line carries the ordered quantity as its ordered, shown and
        // remaining values, and the shipped quantity as qty. The header's post stays NULL. So
        // shipmentFromOrder(8, 5) means 8 ordered, 5 to ship and 3 left after approval.
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('O1', 'C1')"));
        exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, ord_d_time, qty, i_o_qty, shengyu_qty) VALUES ('O1', 'P1', '%1', %2, 0, %2)")
                 .arg(Connection::dateText(QDate(2024, 3, 20))).arg(ordered));
        exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, i_o_m_time, cus_id, emp_id, cur_id, style) "
                            "VALUES ('S1', 'O1', '%1', 'C1', 'E1', 'RMB', '转发')").arg(Connection::dateText(QDate(2024, 3, 15))));
        exec(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, ord_m_id, ord_d_time, pds_id, pds_name, uni_id, cus_id, price, amount, "
                            "ord_d_qty, show_qty, qty, already_qty, shengyu_qty) VALUES ('S1', 'O1', '%1', 'P1', '螺丝', 'PCS', 'C1', "
                            "3.3333, 8.3333, %2, %2, %3, 0, %2)")
                 .arg(Connection::dateText(QDate(2024, 3, 20))).arg(ordered).arg(shipped));
    }
    // One character per button, in the order Add, Modify, Delete, Print, post_b, post_o, b4, with
    // 1 meaning enabled.
    QString buttons() { return testing_support::enabledFlags({w->Add, w->Modify, w->Delete, w->Print, w->post_b, w->post_o, w->b4}); }

    Ti_o *w = nullptr;
};

TEST_F(ShippingTest, AShipmentFromAnOrderIsApprovedAndWithdrawnExactlyBack)
{
    shipmentFromOrder(8, 5);
    find(w, QStringLiteral("S1"));
    // Unapproved: Add, Modify, Delete and approval are on; Print, withdrawal and the invoice
    // button are off.
    EXPECT_EQ(buttons(), QStringLiteral("1110100"));
    w->post_b->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // out of stock in March 2024 at the product's location, in a row named after it
    EXPECT_EQ(count(QStringLiteral("STOCK")), 1);
    // The shipment date 2024-03-15 picks year 2024 and the column qty_03o. The row is keyed by
    // product, location and year.
    EXPECT_EQ(num(QStringLiteral("SELECT qty_03o FROM STOCK WHERE pds_id = 'P1' AND stk_id = 'L1' AND yy = '2024'")), 5);
    EXPECT_EQ(str(QStringLiteral("SELECT stk_name FROM STOCK")), QStringLiteral("成品仓"));
    // A row created by an approval has no opening quantity.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT first_qty FROM STOCK")).isNull());
    EXPECT_EQ(num(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id = 'P1'")), 5);
    EXPECT_EQ(num(QStringLiteral("SELECT i_o_qty FROM ORD_D")), 5);
    // 8 ordered - 5 shipped = 3 remaining.
    EXPECT_EQ(num(QStringLiteral("SELECT shengyu_qty FROM ORD_D")), 3);
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("already_qty = 5 AND shengyu_qty = 3 AND post = '1'")), 1);
    EXPECT_EQ(count(QStringLiteral("I_O_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    // Approved: Add, Print, withdrawal and the invoice button are on, while Modify and Delete are
    // off, so an approved shipment can no longer be edited or deleted.
    EXPECT_EQ(buttons(), QStringLiteral("1001011"));

    // A withdrawal has to return every count to its value before the approval, including the order
    // line's 8 remaining.
    w->post_o->click();
    EXPECT_EQ(boxes.shown().size(), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT qty_03o FROM STOCK")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id = 'P1'")), 10);
    EXPECT_EQ(num(QStringLiteral("SELECT i_o_qty FROM ORD_D")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT shengyu_qty FROM ORD_D")), 8);
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("already_qty = 0 AND shengyu_qty = 8 AND post = '0'")), 1);
    EXPECT_EQ(count(QStringLiteral("I_O_M"), QStringLiteral("post = '0'")), 1);
    EXPECT_EQ(buttons(), QStringLiteral("1110100"));
    // approved again: the existing row takes the quantity again
    w->post_b->click();
    // There is still one row, because the withdrawal left it at 0 instead of deleting it. The
    // second approval's 5 lands on that 0, giving 5, not 10.
    EXPECT_EQ(count(QStringLiteral("STOCK")), 1);
    EXPECT_EQ(num(QStringLiteral("SELECT qty_03o FROM STOCK")), 5);
}

TEST_F(ShippingTest, SaveRefusesInOrderThenNumbersByTheShipmentDate)
{
    w->Add->click();
    // A new shipment defaults to style 补发 and to today's date, which is 2024-03-15 in this
    // fixture.
    EXPECT_EQ(h("style")->asString(), QStringLiteral("补发"));
    EXPECT_EQ(h("i_o_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // The return number can be chosen while adding.
    EXPECT_TRUE(w->ioi_m_id->isEnabled());
    // Each step fills in one more required value and expects the next warning. This shows the save
    // checking customer, then employee, then date, then each line's product, and stopping at the
    // first value that is missing.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "客户代号一定要输入!!"},
        {[this] { h("cus_id")->setAsString(QStringLiteral("C1")); }, "负责业务一定要输入!!"},
        {[this] { h("emp_id")->setAsString(QStringLiteral("E1")); h("i_o_m_time")->clear(); }, "出货时间一定要输入!!"},
        {[this] {
             h("i_o_m_time")->setAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
             w->i_o_d->append();
             l("pds_id")->setAsString(QStringLiteral("P1"));
             l("qty")->setAsFloat(2);
             // A second line that has only a remark fails the product check, even though the first
             // line is complete.
             w->i_o_d->append();
             l("remark")->setAsString(QStringLiteral("无产品"));
         }, "产品代号一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        // Each refused save shows exactly one warning, leaves the window in add mode and writes no
        // header.
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
        EXPECT_EQ(w->mode, QStringLiteral("a"));
        EXPECT_EQ(count(QStringLiteral("I_O_M")), 0);
    }
    w->i_o_d->last();
    // Once the line without a product is removed, nothing stops the save.
    w->i_o_d->deleteRecord();
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0);
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // the product's unit, its name left as it was; the header's key, date and customer
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("i_o_m_id = '202402290001' AND uni_id = 'PCS' AND pds_name IS NULL AND "
                                                           "cus_id = 'C1' AND i_o_m_time = '2024-02-29 00:00:00'")), 1);
    // The key is the shipment date 20240229 followed by a four-digit sequence starting at 0001,
    // not today's date. The saving user is stored as key_man.
    EXPECT_EQ(count(QStringLiteral("I_O_M"), QStringLiteral("i_o_m_id = '202402290001' AND key_man = 'CLERK'")), 1);
}

TEST_F(ShippingTest, LineAmountsAndSystemQuantities)
{
    w->Add->click();
    w->i_o_d->append();
    l("qty")->setAsFloat(2.5);
    l("price")->setAsFloat(3.3333);
    // 8.33325 kept with four places, half to even
    EXPECT_EQ(l("amount")->asDecimal().raw(), 83332);
    // Quantities kept by the system refuse input: the setter shows a message and throws
    // SilentAbort, and the field stays null.
    EXPECT_THROW(l("already_qty")->setAsFloat(1), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("该数量由系统自动产生，此处不必输入！！"));
    EXPECT_THROW(l("shengyu_qty")->setAsFloat(1), SilentAbort);
    EXPECT_TRUE(l("shengyu_qty")->isNull());
    // An unknown product is refused as soon as it is entered, before any save.
    EXPECT_THROW(l("pds_id")->setAsString(QStringLiteral("NOPE")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("产品代号不存在!!"));
    // The return number is checked against the returns when it is set.
    EXPECT_THROW(h("ioi_m_id")->setAsString(QStringLiteral("R9")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("退货单号不存在!"));
}

TEST_F(ShippingTest, AReshipmentFilledFromAReturnMovesTheReturnLinks)
{
    shipmentFromOrder(8, 5);
    // S1's line gets an ioi_d_qty of 3; the approval below turns this into an already_ioi_qty of 3
    // on that line.
    exec(QStringLiteral("UPDATE I_O_D SET ioi_d_qty = 3"));
    exec(QStringLiteral("INSERT INTO IOI_M (ioi_m_id, i_o_m_id, cus_id, emp_id, cur_id) VALUES ('R1', 'S1', 'C1', 'E1', 'RMB')"));
    // Return R1 holds P1, marked 是 for re-shipping with unit BOX and price 2.
    exec(QStringLiteral("INSERT INTO IOI_D (ioi_m_id, pds_id, pds_name, uni_id, ioi_d_qty, appen, price, already_ioi_qty, shengyu_qty) "
                        "VALUES ('R1', 'P1', '螺丝', 'BOX', 3, '是', 2, 0, 3)"));
    // P2 is marked 否, so the fill leaves it out.
    exec(QStringLiteral("INSERT INTO IOI_D (ioi_m_id, pds_id, ioi_d_qty, appen) VALUES ('R1', 'P2', 1, '否')"));
    w->Add->click();
    h("ioi_m_id")->setAsString(QStringLiteral("R1"));
    h("cus_id")->setAsString(QStringLiteral("C1"));
    h("emp_id")->setAsString(QStringLiteral("E1"));
    // the product column's button takes the lines marked for re-shipping, on every click
    emit w->DBGridExt->editButtonClicked(l("pds_id"));
    // Only the P1 line arrives. It takes its unit BOX from the return, not from the product, and
    // its amount is 3 × 2 = 6.
    w->i_o_d->post();
    EXPECT_EQ(w->i_o_d->recordCount(), 1);
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("BOX"));
    EXPECT_EQ(l("amount")->asFloat(), 6);
    // A second click appends the marked lines again instead of replacing them, so the duplicate is
    // deleted before the save.
    emit w->DBGridExt->editButtonClicked(l("pds_id"));
    w->i_o_d->post();
    EXPECT_EQ(w->i_o_d->recordCount(), 2);
    w->i_o_d->deleteRecord();
    w->Post->click();
    ASSERT_EQ(w->mode, QStringLiteral("n"));
    const QString key = h("i_o_m_id")->asString();
    // The header kept its default date, so the key comes from today, 2024-03-15.
    EXPECT_EQ(key, QStringLiteral("202403150001"));

    w->post_b->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // Approval moves the 3 re-shipped onto the original shipment line's already_ioi_qty and uses
    // up the return line's 3 remaining.
    EXPECT_EQ(num(QStringLiteral("SELECT already_ioi_qty FROM I_O_D WHERE i_o_m_id = 'S1'")), 3);
    EXPECT_EQ(count(QStringLiteral("IOI_D"), QStringLiteral("pds_id = 'P1' AND already_ioi_qty = 3 AND shengyu_qty = 0")), 1);
    // A re-shipment still goes out of stock in the March column.
    EXPECT_EQ(num(QStringLiteral("SELECT qty_03o FROM STOCK")), 3);
    // a re-shipment leaves the products' order quantity alone
    EXPECT_EQ(num(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id = 'P1'")), 10);
    w->post_o->click();
    // The withdrawal reverses all three counts.
    EXPECT_EQ(num(QStringLiteral("SELECT already_ioi_qty FROM I_O_D WHERE i_o_m_id = 'S1'")), 0);
    EXPECT_EQ(count(QStringLiteral("IOI_D"), QStringLiteral("pds_id = 'P1' AND already_ioi_qty = 0 AND shengyu_qty = 3")), 1);
    EXPECT_EQ(num(QStringLiteral("SELECT qty_03o FROM STOCK")), 0);
}

TEST_F(ShippingTest, LostLinksWarnAndTheApprovalGoesOn)
{
    // a re-shipment without a return number, and an order line that was deleted
    exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, i_o_m_time, cus_id, emp_id, style) VALUES ('S2', '%1', 'C1', 'E1', '补发')")
             .arg(Connection::dateText(QDate(2023, 12, 3))));
    // The line names order O9, which has no row, and the header names no return.
    exec(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, pds_id, qty, ord_m_id, ord_d_time) VALUES ('S2', 'P2', 3, 'O9', '%1')")
             .arg(Connection::dateText(QDate(2024, 12, 1))));
    find(w, QStringLiteral("S2"));
    w->post_b->click();
    // Each lost link gets its own message and the approval carries on. First comes the missing
    // order O9, then the two messages about the re-shipment's links.
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("请注意：订单号为 O9 的单据数据已经丢失，请求管理员查证！！\r丢失原因：某用户进行了非法删除操作！！"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("请注意：与该单相关的出货单数据已经丢失，请求管理员查证！！\r丢失原因：某用户进行了非法删除操作！！"));
    EXPECT_EQ(boxes.shown()[2].text, QStringLiteral("请注意：与该单相关的退货单数据已经丢失，请求管理员查证！！\r丢失原因：某用户进行了非法删除操作！！"));
    // The last message is shown as an error rather than a warning.
    EXPECT_EQ(boxes.shown()[2].type, MsgType::Error);
    // nothing made up; December's column of the shipment's year, not today's
    EXPECT_EQ(count(QStringLiteral("ORD_D")), 0);
    EXPECT_EQ(count(QStringLiteral("IOI_D")), 0);
    EXPECT_EQ(count(QStringLiteral("STOCK")), 1);
    // The shipment date 2023-12-03 picks year 2023 and December. The line's order date 2024-12-01
    // plays no part.
    EXPECT_EQ(num(QStringLiteral("SELECT qty_12o FROM STOCK WHERE yy = '2023' AND pds_id = 'P2' AND stk_id = 'L1'")), 3);
    EXPECT_EQ(count(QStringLiteral("I_O_M"), QStringLiteral("post = '1'")), 1);
}

TEST_F(ShippingTest, AReshipmentNamingAnOrderLineMarksItAndAWithdrawalClearsTheMarkOnlyWhenBackToTheOrder)
{
    // order line O1/P1 of 8, of which 5 shipped; a "补发" shipment sends 3 and 0 more of it
    shipmentFromOrder(8, 5);
    // The order line now reads 5 shipped and 3 remaining, as it would after approving S1.
    exec(QStringLiteral("UPDATE ORD_D SET i_o_qty = 5, shengyu_qty = 3"));
    exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, i_o_m_time, cus_id, emp_id, style) VALUES ('S3', '%1', 'C1', 'E1', '补发')")
             .arg(Connection::dateText(QDate(2024, 3, 15))));
    // Two lines of S3 name order line O1/P1, one for 3 and one for 0.
    for (const char *qty : {"3", "0"})
        exec(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, pds_id, qty, ord_m_id, ord_d_time) VALUES ('S3', 'P1', %1, 'O1', '%2')")
                 .arg(QLatin1String(qty), Connection::dateText(QDate(2024, 3, 20))));
    find(w, QStringLiteral("S3"));
    w->post_b->click();
    // two re-shipment links missing (no return): reported, the order line moved and marked
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("i_o_qty = 8 AND shengyu_qty = 3 AND remark = '有补发数量!'")), 1);
    // PDS ord_qty stays at 10 for a re-shipment.
    EXPECT_EQ(num(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id = 'P1'")), 10);
    // withdrawn: 5 is not the 8 ordered, the mark stays
    w->post_o->click();
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("i_o_qty = 5 AND remark = '有补发数量!'")), 1);
    // once the withdrawal brings it back to the ordered quantity, the mark goes
    exec(QStringLiteral("UPDATE ORD_D SET i_o_qty = 8"));
    w->post_b->click();
    // 8 + 3 + 0 = 11.
    EXPECT_EQ(num(QStringLiteral("SELECT i_o_qty FROM ORD_D")), 11);
    w->post_o->click();
    EXPECT_EQ(num(QStringLiteral("SELECT i_o_qty FROM ORD_D")), 8);
    // The withdrawal brings i_o_qty back to 8, equal to the 8 ordered, so the remark is set back
    // to NULL.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT remark FROM ORD_D")).isNull());
}

TEST_F(ShippingTest, AProductRemovedSinceTheSaveStopsTheApprovalWithNothingWritten)
{
    shipmentFromOrder(8, 5);
    find(w, QStringLiteral("S1"));
    // The product is deleted after the shipment was loaded, so the check runs against the database
    // at approval time, not at load.
    exec(QStringLiteral("DELETE FROM PDS WHERE pds_id = 'P1'"));
    w->post_b->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    // A single message names the product; stock, the order line and the header's post are all left
    // untouched.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("产品代号 P1 已不存在，此出货单不能核准!!"));
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'P1'")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT i_o_qty FROM ORD_D")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT post FROM I_O_M")).isNull());
    // A refused approval leaves no pending header changes.
    EXPECT_FALSE(w->i_o_m->updatesPending());
}

TEST_F(ShippingTest, TheInvoiceConversionBuildsLinesAndCountsConversions)
{
    shipmentFromOrder(8, 2.5);
    // shipped in January: the invoice number still comes from today
    exec(QStringLiteral("UPDATE I_O_M SET remark = '急件', i_o_m_time = '%1'").arg(Connection::dateText(QDate(2024, 1, 2))));
    find(w, QStringLiteral("S1"));
    w->post_b->click();
    // After approval, b4 reads 发票 and is enabled.
    EXPECT_EQ(w->b4->text(), QStringLiteral("发票"));
    EXPECT_TRUE(w->b4->isEnabled());
    // the dialog proposes the shipment's own number
    QString proposed;
    // The handler reads the number the dialog proposes, confirms it and reports mrOk.
    modals.onNext([&proposed](QWidget *d) {
        auto *n = static_cast<Tnumber *>(d);
        proposed = n->num->text();
        n->okClick();
        return int(mrOk);
    });
    w->b4->click();
    EXPECT_EQ(proposed, QStringLiteral("S1"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    // The header copies the shipment's keys, people, remark and style. It takes today's date,
    // 2024-03-15, not the shipment's 2024-01-02, and leaves post NULL.
    EXPECT_EQ(count(QStringLiteral("INV_M"), QStringLiteral("inv_m_id = 'S1' AND i_o_m_id = 'S1' AND ord_m_id = 'O1' AND cus_id = 'C1' AND "
                                                           "emp_id = 'E1' AND cur_id = 'RMB' AND remark = '急件' AND style = '转发' AND "
                                                           "key_man = 'CLERK' AND inv_m_time = '2024-03-15 00:00:00' AND post IS NULL")), 1);
    // amount recomputed: 2.5 x 3.3333 = 8.33325, half to even
    EXPECT_EQ(count(QStringLiteral("INV_D"), QStringLiteral("inv_m_id = 'S1' AND pds_id = 'P1' AND uni_id = 'PCS' AND qty = 2.5 AND price = 3.3333")), 1);
    EXPECT_EQ(num(QStringLiteral("SELECT amount FROM INV_D")), 8.3332);
    // inv on the shipment header counts successful conversions.
    EXPECT_EQ(str(QStringLiteral("SELECT inv FROM I_O_M")), QStringLiteral("1"));
    // the same number again: refused by the key, nothing kept
    confirmNumber(QStringLiteral("S1"));
    // This time the dialog is confirmed with S1, which already exists as an invoice.
    w->b4->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机转发票失败 !!\n该代号已经存在，请换一个代号。"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    // A failed conversion keeps no lines and leaves the count at 1.
    EXPECT_EQ(count(QStringLiteral("INV_D")), 1);
    EXPECT_EQ(str(QStringLiteral("SELECT inv FROM I_O_M")), QStringLiteral("1"));
    // cleared: numbered from today, whatever the shipment's date
    confirmNumber(QString());
    // An empty number lets the invoice be numbered from today's date.
    w->b4->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("INV_D"), QStringLiteral("inv_m_id = '202403150001'")), 1);
    EXPECT_EQ(str(QStringLiteral("SELECT inv FROM I_O_M")), QStringLiteral("2"));
    // exit: nothing
    modals.onNext([](QWidget *d) { static_cast<Tnumber *>(d)->exitClick(); return int(mrCancel); });
    // Leaving the dialog creates no invoice and leaves the count at 2.
    w->b4->click();
    EXPECT_EQ(count(QStringLiteral("INV_M")), 2);
    EXPECT_EQ(str(QStringLiteral("SELECT inv FROM I_O_M")), QStringLiteral("2"));
}

// The invoice takes its lines' product, name, unit, quantity, price and remark from
// the shipment lines as they stand (the product renamed and given another unit since
// counts for nothing), computes the amount itself, and sets nothing else.
TEST_F(ShippingTest, TheInvoiceTakesEveryColumnOfItsLinesFromTheShipment)
{
    shipmentFromOrder(8, 2.5);
    // These extra header values are not among the columns the invoice is checked for below.
    exec(QStringLiteral("UPDATE I_O_M SET remark = '急件', glo_id = 'G1', term = 'FOB'"));
    // A stored line amount of 99 must not reach the invoice.
    exec(QStringLiteral("UPDATE I_O_D SET remark = '先发一半', amount = 99"));
    // A second line whose name and unit differ from anything set on the product.
    exec(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, pds_id, pds_name, uni_id, qty, price, amount, remark) VALUES "
                        "('S1', 'P2', '六角螺母', 'PCS', 4, 1.5, 6, '另包装')"));
    find(w, QStringLiteral("S1"));
    w->post_b->click();
    // The product is renamed and given another unit after approval and before conversion.
    exec(QStringLiteral("UPDATE PDS SET pds_name = '改名', uni_id = 'BOX'"));
    confirmNumber(QString());
    w->b4->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    // '-' stands for NULL, matching the post IS NULL check in the previous test.
    EXPECT_EQ(rows(QStringLiteral("SELECT inv_m_id, inv_m_time, i_o_m_id, ord_m_id, cus_id, emp_id, cur_id, remark, style, key_man, "
                                  "post, post_man, contact_1, sgn_id, sen_id FROM INV_M")),
              QStringList{QStringLiteral("202403150001|2024-03-15|S1|O1|C1|E1|RMB|急件|转发|CLERK|-|-|-|-|-")});
    // Lines are ordered by row_key. The amounts are recomputed: 2.5 × 3.3333 gives 8.3332 instead
    // of the stored 99, and 4 × 1.5 gives 6.
    EXPECT_EQ(rows(QStringLiteral("SELECT inv_m_id, pds_id, pds_name, uni_id, qty, price, amount, remark FROM INV_D ORDER BY row_key")),
              QStringList({QStringLiteral("202403150001|P1|螺丝|PCS|2.5|3.3333|8.3332|先发一半"),
                           QStringLiteral("202403150001|P2|六角螺母|PCS|4|1.5|6|另包装")}));
}

TEST_F(ShippingTest, RightsAndTheFrameOfTheSubsystem)
{
    // no approval right: the button stays off on an unapproved shipment
    rights(QStringLiteral("353"), QStringLiteral("YYYYYNYY"));
    // Rights are read when the window is built, so it is rebuilt after the sixth flag of function
    // 353 is set to N.
    delete w;
    w = new Ti_o(nullptr);
    w->create();
    shipmentFromOrder(8, 5);
    find(w, QStringLiteral("S1"));
    EXPECT_FALSE(w->post_b->isEnabled());
    EXPECT_TRUE(w->Modify->isEnabled());
    // The frame's copy and b1 buttons are hidden in this window.
    EXPECT_TRUE(w->copy->isHidden());
    EXPECT_TRUE(w->b1->isHidden());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("出货单据"));
    EXPECT_EQ(w->FunCode, QStringLiteral("353"));
    // delete: the frame's question, header and lines go together
    boxes.answerNext(mrYes);
    // The queued Yes answers the delete question, so header and lines are removed without a second
    // prompt.
    w->Delete->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("是否确定要删除这笔资料？"));
    EXPECT_EQ(count(QStringLiteral("I_O_M")), 0);
    EXPECT_EQ(count(QStringLiteral("I_O_D")), 0);
}

TEST_F(ShippingTest, TheMenuOpensTheThreeWindows)
{
    // Registration fills the table that WindowFor and StockWindow read from.
    RegisterStockWindows();
    for (const char *cls : {"Ti_o", "Tinv", "Tioi"}) {
        // Each class name must map to an opener, and opening must leave a form of that class open.
        WindowOpener open = WindowFor(QLatin1String(cls));
        ASSERT_TRUE(open) << cls;
        open(nullptr);
        Form *f = FindOpenForm(cls);
        ASSERT_TRUE(f) << cls;
        // Title and FunCode come from the registered entry for the class.
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(StockWindow(QLatin1String(cls)).caption));
        EXPECT_EQ(static_cast<TstockDoc *>(f)->FunCode, QString::fromLatin1(StockWindow(QLatin1String(cls)).funCode));
        // Closed before the next class is opened.
        f->close();
    }
}

} // namespace
