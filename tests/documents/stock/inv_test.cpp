// The invoice window: entered invoices ("补票"), lines filled from a shipment, line
// amounts, its checks, and an approval that marks the header only.

#include "stock_fixture.h"

#include <inv_unit.h>

namespace {

// Each test gets a fresh invoice window; h and l look up header (inv_m) and line (inv_d) fields by
// name.
class InvoiceTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        w = new Tinv(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        StockDocTest::TearDown();
    }
    Field *h(const char *name) { return w->inv_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->inv_d->fieldByName(QLatin1String(name)); }
    Tinv *w = nullptr;
};

TEST_F(InvoiceTest, FilledFromAShipmentAndSavedWithItsNumber)
{
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('O1')"));
    exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, cus_id, emp_id, cur_id) VALUES ('S1', 'O1', 'C1', 'E1', 'RMB')"));
    // P1 appears twice, so a fill that copied distinct products only would come up short.
    for (const char *p : {"P1", "P2", "P1"})
        exec(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, pds_id, pds_name, uni_id, qty, price, amount, remark) "
                            "VALUES ('S1', '%1', '货', 'PCS', 7, 2.5, 17.5, '注')").arg(QLatin1String(p)));
    w->Add->click();
    EXPECT_EQ(h("style")->asString(), QStringLiteral("补票"));
    // a number typed before the lines: every line carries it
    h("inv_m_id")->setAsString(QStringLiteral("F-1"));
    // Setting the shipment number makes its lines available to the product column's button.
    h("i_o_m_id")->setAsString(QStringLiteral("S1"));
    // The button copies all three of S1's lines, including the repeated P1.
    emit w->DBGridExt->editButtonClicked(l("pds_id"));
    w->inv_d->post();
    EXPECT_EQ(w->inv_d->recordCount(), 3);
    // Quantity and amount start at 0, while price and remark come from the shipment line.
    EXPECT_EQ(l("qty")->asFloat(), 0);
    EXPECT_EQ(l("amount")->asFloat(), 0);
    EXPECT_EQ(l("price")->asFloat(), 2.5);
    EXPECT_EQ(l("remark")->asString(), QStringLiteral("注"));
    w->inv_d->edit();
    // Amount is kept as quantity × price on every change: 4 × 2.5 = 10, then 4 × 3 = 12.
    l("qty")->setAsFloat(4);
    EXPECT_EQ(l("amount")->asFloat(), 10);
    l("price")->setAsFloat(3);
    EXPECT_EQ(l("amount")->asFloat(), 12);
    // required in order
    boxes.clear();
    // The save checks customer first, then employee, and writes nothing while it refuses.
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("客户代号一定要输入!!"));
    h("cus_id")->setAsString(QStringLiteral("C1"));
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("负责业务一定要输入!!"));
    EXPECT_EQ(count(QStringLiteral("INV_M")), 0);
    h("emp_id")->setAsString(QStringLiteral("E1"));
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0);
    EXPECT_EQ(count(QStringLiteral("INV_D"), QStringLiteral("inv_m_id = 'F-1'")), 3);
    // Only the line that was edited has 12; the other two keep 0.
    EXPECT_EQ(count(QStringLiteral("INV_D"), QStringLiteral("inv_m_id = 'F-1' AND amount = 12")), 1);
    // approval marks the header and nothing else
    w->post_b->click();
    // Approval only sets post and post_man; the withdrawal sets post to 0 and keeps post_man.
    EXPECT_EQ(count(QStringLiteral("INV_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    w->post_o->click();
    EXPECT_EQ(count(QStringLiteral("INV_M"), QStringLiteral("post = '0' AND post_man = 'CLERK'")), 1);
    // No stock is posted and the shipment lines get no post mark.
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("post IS NOT NULL")), 0);
}

TEST_F(InvoiceTest, NumbersChecksAndAnInvoiceWithoutLines)
{
    w->Add->click();
    h("cus_id")->setAsString(QStringLiteral("C1"));
    h("emp_id")->setAsString(QStringLiteral("E1"));
    w->Post->click();
    // With no number typed, the invoice is numbered from today as 202403150001 and gets the
    // default style 补票.
    EXPECT_EQ(count(QStringLiteral("INV_M"), QStringLiteral("inv_m_id = '202403150001' AND style = '补票'")), 1);
    w->Add->click();
    // Each header value is checked as it is entered, and an existing invoice number counts as a
    // failure like an unknown code.
    struct Case { const char *field, *value, *text; } cases[] = {
        {"inv_m_id", "202403150001", "发票单号已经存在!!"}, {"cus_id", "X", "客户代号不存在!!"},
        {"emp_id", "X", "负责业务不存在!!"}, {"cur_id", "X", "币别代号不存在!!"}, {"ord_m_id", "X", "订单单号不存在!"},
        {"i_o_m_id", "X", "出货单号不存在!"}};
    for (const Case &c : cases) {
        // Each refusal shows a warning and throws SilentAbort.
        EXPECT_THROW(h(c.field)->setAsString(QLatin1String(c.value)), SilentAbort) << c.field;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    }
    w->inv_d->append();
    // Line product and unit are checked on entry in the same way.
    EXPECT_THROW(l("pds_id")->setAsString(QStringLiteral("X")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("产品编号不存在!"));
    EXPECT_THROW(l("uni_id")->setAsString(QStringLiteral("X")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("单位代号不存在!"));
}


// A line typed by hand without a product, after the clerk typed the invoice's number,
// has nothing that would carry the number into it: the save gives it the number, so
// it is saved with its invoice and read again with it.
TEST_F(InvoiceTest, AHandTypedLineWithoutAProductIsSavedWithTheTypedNumber)
{
    w->Add->click();
    h("inv_m_id")->setAsString(QStringLiteral("F-9"));
    h("cus_id")->setAsString(QStringLiteral("C1"));
    h("emp_id")->setAsString(QStringLiteral("E1"));
    // Two hand-typed lines, each with a single value and no product.
    struct Line { const char *field; double value; } typed[] = {{"qty", 3}, {"price", 1.5}};
    for (const Line &t : typed) {
        w->inv_d->append();
        l(t.field)->setAsFloat(t.value);
        w->inv_d->post();
    }
    boxes.clear();
    // The save gives each line the typed number F-9.
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("INV_D")), 2);
    EXPECT_EQ(count(QStringLiteral("INV_D"), QStringLiteral("inv_m_id = 'F-9' AND qty = 3 AND pds_id IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("INV_D"), QStringLiteral("inv_m_id = 'F-9' AND price = 1.5 AND pds_id IS NULL")), 1);
    // found again with the invoice
    find(w, QStringLiteral("F-9"));
    // Reading F-9 again finds both lines, so they were stored under that number.
    EXPECT_EQ(w->inv_d->recordCount(), 2);
}

} // namespace
