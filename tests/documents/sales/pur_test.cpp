// The purchase order as the buyer works it: checked and saved, approved onto the
// products' on-order quantity, and its lines still to receive made a goods receipt.

#include "sales_fixture.h"

#include <pur_unit.h>
#include <prnp_unit.h>
#include <print_support.h>
#include <report/preview.h>

namespace {

// Drives the purchase-order window Tpur over a seeded database. SetUp adds payment term T1 and
// supplier M1, whose buyer E2, term and contact the window copies into a new order, then opens the
// window. saveOrder makes a complete order with currency RMB, supplier M1, term T1 and one line
// per product due 2024-04-01, each line's remaining quantity equal to its quantity; it saves the
// order and returns the key the window gave it. onOrder reads a product's pur_qty. The tests cover
// the save checks, key uniqueness, taking a requirement, copying, approval moving pur_qty,
// conversion of open lines into a goods receipt (I_I_M and I_I_D) through b1, and the print.
class PurTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // Term T1 with a name, which the order copies into name1 and the print shows.
        exec(QStringLiteral("INSERT INTO SEN (sen_id, name1) VALUES ('T1', '月结30天')"));
        // Choosing M1 fills the order's buyer E2, its term and its contact from this row.
        exec(QStringLiteral("INSERT INTO MAK (mak_id, mak_name, emp_id, sen_id, contact_1) VALUES ('M1', '一厂', 'E2', 'T1', '赵六')"));
        w = open<Tpur>();
    }
    void TearDown() override
    {
        delete w;
        SalesTest::TearDown();
    }
    Field *h(const char *name) { return w->pur_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->pur_d->fieldByName(QLatin1String(name)); }
    // Product, quantity and price of one line, all as text set through setAsString.
    struct Line { const char *pds, *qty, *price; };
    QString saveOrder(std::initializer_list<Line> lines)
    {
        w->Add->click();
        h("cur_id")->setAsString(QStringLiteral("RMB"));
        h("mak_id")->setAsString(QStringLiteral("M1"));
        h("sen_id")->setAsString(QStringLiteral("T1"));
        for (const Line &ln : lines) {
            w->pur_d->append();
            l("pds_id")->setAsString(QLatin1String(ln.pds));
            l("pur_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
            l("qty")->setAsString(QLatin1String(ln.qty));
            l("price")->setAsString(QLatin1String(ln.price));
            // Nothing has been received yet, so remaining equals the ordered quantity.
            l("shengyu_qty")->setAsString(QLatin1String(ln.qty));
            w->pur_d->post();
        }
        w->Post->click();
        // The key the save assigned, e.g. 202403150001 for the first order saved in a test.
        return h("pur_m_id")->asString();
    }
    double onOrder(const char *pds) { return number(QStringLiteral("SELECT pur_qty FROM PDS WHERE pds_id = '%1'").arg(QLatin1String(pds))); }
    Tpur *w = nullptr;
};

TEST_F(PurTest, SaveChecksInOrderAndTheSupplierFillsTheOrder)
{
    w->Add->click();
    // Each step supplies what the previous save asked for; the first supplies nothing, so the
    // currency check comes first, and a quantity of 0 is refused with the same message as no
    // quantity.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "币别代号一定要输入!!"},
        {[this] { h("cur_id")->setAsString(QStringLiteral("RMB")); }, "厂商代号一定要输入!!"},
        {[this] { h("mak_id")->setAsString(QStringLiteral("M1")); }, "产品代号一定要输入!!"},  // the supplier brought the buyer
        {[this] { w->pur_d->append(); l("pds_id")->setAsString(QStringLiteral("P1")); }, "预交日一定要输入!!"},
        {[this] { l("pur_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0))); }, "数量一定要输入!!"},
        {[this] { l("qty")->setAsFloat(0); }, "数量一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(count(QStringLiteral("PUR_M")), 0);
    }
    // Choosing the supplier filled the buyer and contact; the product filled the line's supplier,
    // unit and name.
    EXPECT_EQ(h("emp_id")->asString(), QStringLiteral("E2"));
    EXPECT_EQ(h("contact_1")->asString(), QStringLiteral("赵六"));
    EXPECT_EQ(l("mak_id")->asString(), QStringLiteral("M1"));
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("PCS"));
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("产品P1"));
    // the amount follows the price, not the quantity
    l("qty")->setAsFloat(10);
    l("price")->setAsFloat(2.5);
    // 10 × 2.5 = 25; changing the quantity to 4 afterwards leaves 25, not 10.
    EXPECT_DOUBLE_EQ(l("amount")->asFloat(), 25);
    l("qty")->setAsFloat(4);
    EXPECT_DOUBLE_EQ(l("amount")->asFloat(), 25);
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    // The line is saved with the header's key, supplier and date, the quantity 4 and the amount
    // 25.
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral(
                  "pur_m_id = '202403150001' AND mak_id = 'M1' AND pur_m_time = '2024-03-15 00:00:00' AND qty = 4 AND amount = 25")), 1);
}

TEST_F(PurTest, ANumberAlreadyTakenIsRefusedInAPlainBox)
{
    exec(QStringLiteral("INSERT INTO PUR_M (pur_m_id) VALUES ('U1')"));
    w->Add->click();
    boxes.clear();
    // Lowercase u1 is refused as taken by U1, so the check ignores case; the box is of custom
    // type, the field is left empty, and an unused key then goes in.
    EXPECT_THROW(h("pur_m_id")->setAsString(QStringLiteral("u1")), SilentAbort);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("采购单号已存在!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Custom);
    EXPECT_TRUE(h("pur_m_id")->isNull());
    h("pur_m_id")->setAsString(QStringLiteral("U2"));
    EXPECT_EQ(h("pur_m_id")->asString(), QStringLiteral("U2"));
}

TEST_F(PurTest, PickingARequirementKeepsTheSupplier)
{
    // a supplier whose code is the requirement's one-character column: taking that
    // column for the supplier would be accepted, and wrong
    exec(QStringLiteral("INSERT INTO MAK (mak_id, mak_name, emp_id) VALUES ('X', '别厂', 'E1')"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('O1')"));
    exec(QStringLiteral("INSERT INTO NED_M (ned_m_id, ord_m_id, emp_id, mak) VALUES ('N1', 'O1', 'E1', 'X')"));
    w->Add->click();
    h("mak_id")->setAsString(QStringLiteral("M1"));
    w->pur_d->append();
    l("pds_id")->setAsString(QStringLiteral("P1"));
    w->pur_d->post();
    boxes.clear();
    chooseInLookup(QStringLiteral("N1"));
    // Double-clicking DBEdit2 opens the requirement lookup, answered with N1.
    emit w->DBEdit2->doubleClicked();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // The requirement's key, order and buyer are taken; the supplier M1, its contact and the
    // line's supplier stay.
    EXPECT_EQ(h("pln_m_id")->asString(), QStringLiteral("N1"));
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("O1"));
    EXPECT_EQ(h("emp_id")->asString(), QStringLiteral("E1"));
    EXPECT_EQ(h("mak_id")->asString(), QStringLiteral("M1"));
    EXPECT_EQ(h("contact_1")->asString(), QStringLiteral("赵六"));
    EXPECT_EQ(l("mak_id")->asString(), QStringLiteral("M1"));
}

TEST_F(PurTest, ACopyStopsAtAnEmptyOrderNumberAndOtherwiseKeepsTheLinesQuantities)
{
    // Saved with no order number.
    saveOrder({{"P1", "10", "2.5"}});
    // an existence check runs on an empty value too
    boxes.clear();
    // Copying checks that the order exists even when the field is empty, and stops with one box,
    // thrown as SilentAbort.
    EXPECT_THROW(w->copyClick(), SilentAbort);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("订单单号不存在!")});
    w->Cancel->click();
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('O1')"));
    exec(QStringLiteral("UPDATE PUR_M SET ord_m_id = 'O1', remark = '加急', frt_add = '北门'"));
    exec(QStringLiteral("UPDATE PUR_D SET i_i_qty = 4, shengyu_qty = 6"));
    searchFor(w->Search, QStringLiteral("202403150001"));
    boxes.clear();
    // The copy clears the key, keeps the order, supplier, buyer and remark, and drops the term and
    // the delivery address.
    w->copyClick();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_TRUE(h("pur_m_id")->isNull());
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("O1"));
    EXPECT_EQ(h("mak_id")->asString(), QStringLiteral("M1"));
    EXPECT_EQ(h("emp_id")->asString(), QStringLiteral("E2"));
    EXPECT_EQ(h("remark")->asString(), QStringLiteral("加急"));
    EXPECT_TRUE(h("sen_id")->isNull());
    EXPECT_TRUE(h("frt_add")->isNull());
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // The day's second key, with the line's quantity, received and remaining carried over and
    // amount 25 = 10 × 2.5.
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral(
                  "pur_m_id = '202403150002' AND pds_id = 'P1' AND qty = 10 AND i_i_qty = 4 AND shengyu_qty = 6 AND amount = 25 AND mak_id = 'M1'")), 1);
}

TEST_F(PurTest, ApproveAndWithdrawMoveTheOnOrderQuantity)
{
    // P1 starts with 1 on order.
    exec(QStringLiteral("UPDATE PDS SET pur_qty = 1 WHERE pds_id = 'P1'"));
    const QString key = saveOrder({{"P1", "2", "1"}, {"P1", "3.5", "1"}, {"P2", "4", "1"}});
    w->post_b->click();
    // 1 + 2 + 3.5 = 6.5 for P1's two lines; P2 0 + 4 = 4.
    EXPECT_DOUBLE_EQ(onOrder("P1"), 6.5);
    EXPECT_DOUBLE_EQ(onOrder("P2"), 4);
    // All three lines are marked approved along with the header, and conversion through b1 becomes
    // available.
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("pur_m_id = '%1' AND post = '1'").arg(key)), 3);
    EXPECT_EQ(count(QStringLiteral("PUR_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    EXPECT_TRUE(w->b1->isEnabled());
    w->post_o->click();
    // Withdrawal subtracts the same amounts, back to 1 and 0, and sets every line's post to '0'.
    EXPECT_DOUBLE_EQ(onOrder("P1"), 1);
    EXPECT_DOUBLE_EQ(onOrder("P2"), 0);
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("post = '0'")), 3);
}

// The receipt takes every column from the purchase order as it stands when it is
// converted (header and lines changed since the approval, the products renamed and
// given other units since); only the location is the product's own, read then.
TEST_F(PurTest, TheReceiptTakesEveryColumnFromThePurchaseOrder)
{
    const QString key = saveOrder({{"P1", "5", "2.5"}, {"P2", "4", "1.25"}});
    w->post_b->click();
    // Header, lines and products are changed after approval; the receipt must show the order's
    // values as they now stand and ignore the products' new name and unit.
    exec(QStringLiteral("UPDATE PUR_M SET ord_m_id = 'O9', remark = '月底前', emp_id = 'E1', name1 = '另议'"));
    exec(QStringLiteral("UPDATE PUR_D SET remark = 'r-' || pds_id, memo_ch = '说明' || pds_id"));
    exec(QStringLiteral("UPDATE PDS SET pds_name = '改名', uni_id = 'KG', stk_id = 'S7'"));
    boxes.clear();
    // Accept the number the dialog proposes.
    acceptNumber();
    w->b1->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    // The receipt header: dated the conversion day, the converting clerk as key_man, a fixed kind,
    // and every other column from PUR_M as changed.
    EXPECT_EQ(rows(QStringLiteral("SELECT i_i_m_id, i_i_m_time, key_man, mak_id, emp_id, pur_m_id, ord_m_id, sen_id, name1, remark, cur_id, "
                                  "style, post, pai_m_id FROM I_I_M")),
              QStringList{QStringLiteral("%1|2024-03-15|CLERK|M1|E1|%1|O9|T1|另议|月底前|RMB|转发|-|-").arg(key)});
    // Name and unit come from PUR_D and location S7 from the product now; nothing was received, so
    // qty, show_qty and already_qty all equal the ordered 5 and 4, with amounts 5 × 2.5 = 12.5 and
    // 4 × 1.25 = 5.
    EXPECT_EQ(rows(QStringLiteral("SELECT i_i_m_id, pds_id, pds_name, pur_m_id, pur_d_time, uni_id, price, remark, memo_ch, pur_d_qty, qty, "
                                  "show_qty, already_qty, amount, shengyu_qty, was_qty, back_qty, stk_id FROM I_I_D ORDER BY row_key")),
              QStringList({QStringLiteral("%1|P1|产品P1|%1|2024-04-01|PCS|2.5|r-P1|说明P1|5|5|5|5|12.5|0|0|0|S7").arg(key),
                           QStringLiteral("%1|P2|产品P2|%1|2024-04-01|PCS|1.25|r-P2|说明P2|4|4|4|4|5|0|0|0|S7").arg(key)}));
}

TEST_F(PurTest, LinesStillToReceiveBecomeAGoodsReceipt)
{
    // P2 kept at its own location S9, so the receipt line's location is checked per product.
    exec(QStringLiteral("UPDATE PDS SET stk_id = 'S9' WHERE pds_id = 'P2'"));
    const QString key = saveOrder({{"P1", "5", "2.5"}, {"P2", "4", "1.25"}, {"P3", "6", "1"}});
    w->post_b->click();
    // P1 received in part, P2 over-received, P3 in full
    exec(QStringLiteral("UPDATE PUR_D SET i_i_qty = 2, shengyu_qty = 3 WHERE pds_id = 'P1'"));
    exec(QStringLiteral("UPDATE PUR_D SET i_i_qty = 5, shengyu_qty = -1 WHERE pds_id = 'P2'"));
    exec(QStringLiteral("UPDATE PUR_D SET i_i_qty = 6, shengyu_qty = 0 WHERE pds_id = 'P3'"));
    boxes.clear();
    acceptNumber();
    w->b1->click();
    // The number dialog proposed the order's key.
    EXPECT_EQ(proposed, key);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    // The header takes supplier, buyer, currency, term and the term's name from the order, stays
    // unapproved, and records the clerk.
    EXPECT_EQ(count(QStringLiteral("I_I_M"), QStringLiteral(
                  "i_i_m_id = '%1' AND pur_m_id = '%1' AND mak_id = 'M1' AND emp_id = 'E2' AND cur_id = 'RMB' AND sen_id = 'T1' "
                  "AND name1 = '月结30天' AND style = '转发' AND i_i_m_time = '2024-03-15 00:00:00' AND key_man = 'CLERK' AND post IS NULL").arg(key)), 1);
    // Only lines with something remaining: P3, at 0, is left out.
    EXPECT_EQ(count(QStringLiteral("I_I_D")), 2);
    // P1's receipt quantity is its remaining 3, amount 3 × 2.5 = 7.5, remaining on the receipt 0,
    // location from the product.
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral(
                  "i_i_m_id = '%1' AND pur_m_id = '%1' AND pds_id = 'P1' AND pds_name = '产品P1' AND uni_id = 'PCS' AND qty = 3 "
                  "AND show_qty = 3 AND already_qty = 3 AND pur_d_qty = 5 AND price = 2.5 AND amount = 7.5 AND shengyu_qty = 0 "
                  "AND was_qty = 0 AND back_qty = 0 AND stk_id = 'S1' AND pur_d_time = '2024-04-01 00:00:00'").arg(key)), 1);
    // P2's -1 remaining is carried over as is: qty -1, amount -1 × 1.25 = -1.25.
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral("pds_id = 'P2' AND qty = -1 AND amount = -1.25 AND stk_id = 'S9'")), 1);
    // The order's conversion counter is now 1.
    EXPECT_EQ(text(QStringLiteral("SELECT prn FROM PUR_M")), QStringLiteral("1"));

    // the receipt is not approved yet; a receipt of another order does not count
    boxes.clear();
    // A second conversion is refused with a warning while a receipt from this order is unapproved.
    w->b1->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该采购单所转的验收单中有单据没有核准，请把单据核准后再转验收单!!")});
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    // Approving that receipt, and adding an unapproved receipt of another order, clears this
    // check; with no line remaining, the next refusal is informational.
    exec(QStringLiteral("UPDATE I_I_M SET post = '1'"));
    exec(QStringLiteral("INSERT INTO I_I_M (i_i_m_id, pur_m_id) VALUES ('R9', 'OTHER')"));
    exec(QStringLiteral("UPDATE PUR_D SET shengyu_qty = 0"));
    boxes.clear();
    w->b1->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该采购单中的物料已全部验收，您不能再次转验收单!如果是附加物料，请到验收单据中新增!!")});
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    // one line open again: exit in the number dialog writes nothing; a typed number is used as typed
    exec(QStringLiteral("UPDATE PUR_D SET shengyu_qty = 1 WHERE pds_id = 'P3'"));
    // Cancelling the number dialog writes no receipt: only the first one and R9 remain.
    modals.onNext([](QWidget *d) { static_cast<Tnumber *>(d)->exitClick(); return int(mrCancel); });
    w->b1->click();
    EXPECT_EQ(count(QStringLiteral("I_I_M")), 2);
    // A typed number is used for the receipt as typed, and the counter goes to 2.
    confirmNumber(QStringLiteral("R-TYPED"));
    w->b1->click();
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral("i_i_m_id = 'R-TYPED' AND pds_id = 'P3' AND qty = 1")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT prn FROM PUR_M")), QStringLiteral("2"));
}

TEST_F(PurTest, ThePrintShowsTheFirmTheSupplierAndTheDeliveryAddress)
{
    // Supplier phone, fax and address for the print.
    exec(QStringLiteral("UPDATE MAK SET tel_1 = '0755-1', fax_1 = '0755-2', add_ch1 = '宝安区一路1号' WHERE mak_id = 'M1'"));
    const QString key = saveOrder({{"P1", "3", "2.5"}, {"P2", "4", "1"}});
    w->post_b->click();
    // Prints once, answering the dialog with OK, and returns every page's text.
    auto print = [this] {
        QVector<QStringList> pages;
        testing_support::answerPrint(modals, [](Tprnp *d) { d->ok->click(); }, &pages);
        w->Print->click();
        return testing_support::allTexts(pages);
    };
    QStringList texts = print();
    // The layout comes from RPT_CUST for function 313, report 2.
    EXPECT_EQ(m0->rpt_cust->sql(), QStringLiteral("select * from RPT_CUST where func_id='313' and report_id=2"));
    for (const QString &t : {QStringLiteral("物料采购单"), QStringLiteral("采购编号：") + key, QStringLiteral("采购时间：2024/03/15"),
                             QStringLiteral("厂        商：一厂"), QStringLiteral("负责采购：李四"), QStringLiteral("付款条件：月结30天"),
                             QStringLiteral("联  络  人：赵六"), QStringLiteral("电        话：0755-1 "), QStringLiteral("传        真：0755-2 "),
                             QStringLiteral("交货地址：宝安区一路1号"), QStringLiteral("产品P1"), QStringLiteral("个"),
                             QStringLiteral("3.00000000"), QStringLiteral("2.50"), QStringLiteral("7.50"), QStringLiteral("4.00"),
                             QStringLiteral("2024/04/01"), QStringLiteral("单价(RMB)"), QStringLiteral("买方签章  维达食品有限公司"),
                             QStringLiteral("卖方同意请签章请回传")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.join(QLatin1Char('|')).toStdString();
    // The total is 3 × 2.5 + 4 × 1 = 11.5; the joined pieces are compared with spaces normalised.
    EXPECT_EQ(texts.filter(QStringLiteral("合计:")).join(QString()).simplified(), QStringLiteral("合计: 11.50"));
    // the order's own delivery address stands before the supplier's
    exec(QStringLiteral("UPDATE PUR_M SET frt_add = '南山区二路2号'"));
    // Reload so the print reads the order's new delivery address.
    OpenSQL(w->pur_m, Format(sel_PUR_M, {key}));
    texts = print();
    EXPECT_TRUE(texts.contains(QStringLiteral("交货地址：南山区二路2号"))) << texts.join(QLatin1Char('|')).toStdString();
}

} // namespace
