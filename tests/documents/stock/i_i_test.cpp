// The goods-receiving window: saving, the approval's postings to stock, the products'
// running quantities and the purchase lines, their withdrawal, and the conversions of
// the rejected goods into a receiving return and waste records.

#include "stock_fixture.h"

#include <i_i_unit.h>

namespace {

class ReceivingTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        exec(QStringLiteral("UPDATE PDS SET pur_mak = '购', pur_qty = 40, glo_id = 'G1' WHERE pds_id = 'P1'"));
        exec(QStringLiteral("UPDATE PDS SET pur_mak = '制', mak_qty = 7 WHERE pds_id = 'P2'"));
        w = new Ti_i(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        StockDocTest::TearDown();
    }
    Field *h(const char *name) { return w->i_i_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->i_i_d->fieldByName(QLatin1String(name)); }
    QString date(int y, int m, int d) { return Connection::dateText(QDate(y, m, d)); }
    // Purchase order PO1 with its line of P1 due on 20 March: 100 ordered, 50 received.
    void purchaseLine()
    {
        exec(QStringLiteral("INSERT INTO PUR_M (pur_m_id, mak_id) VALUES ('PO1', 'M1')"));
        exec(QStringLiteral("INSERT INTO PUR_D (pur_m_id, pds_id, pur_d_time, qty, i_i_qty, shengyu_qty) VALUES ('PO1', 'P1', '%1', 100, 50, 50)")
                 .arg(date(2024, 3, 20)));
    }
    // Receipt R1 of 15 March 2024 in the style given: 30 and 1.5 of P1 into L1 against
    // PO1's line, 5 of P2 into L2 without a purchase order.
    void receipt(const QString &style)
    {
        exec(QStringLiteral("INSERT INTO I_I_M (i_i_m_id, i_i_m_time, mak_id, emp_id, cur_id, pur_m_id, ord_m_id, remark, style) "
                            "VALUES ('R1', '%1', 'M1', 'E1', 'RMB', 'PO1', 'O1', '破损', '%2')").arg(date(2024, 3, 15), style));
        const QString line = QStringLiteral(
            "INSERT INTO I_I_D (i_i_m_id, pds_id, pds_name, uni_id, stk_id, pur_m_id, pur_d_time, show_qty, qty, already_qty, "
            "shengyu_qty, was_qty, back_qty, price, remark) VALUES ('R1', '%1', '%2', 'PCS', '%3', %4, %5, %6, %7, %7, %8, %9, %10, 2.5, '%11')");
        exec(line.arg(QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("L1"), QStringLiteral("'PO1'"),
                      QStringLiteral("'") + date(2024, 3, 20) + QStringLiteral("'"), QStringLiteral("40"), QStringLiteral("30"),
                      QStringLiteral("10"), QStringLiteral("1.23456"))
                 .arg(QStringLiteral("8.76544"), QStringLiteral("缺角")));
        exec(line.arg(QStringLiteral("P2"), QStringLiteral("螺母"), QStringLiteral("L2"), QStringLiteral("NULL"), QStringLiteral("NULL"),
                      QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("0"))
                 .arg(QStringLiteral("0"), QString()));
        exec(line.arg(QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("L1"), QStringLiteral("'PO1'"),
                      QStringLiteral("'") + date(2024, 3, 20) + QStringLiteral("'"), QStringLiteral("2"), QStringLiteral("1.5"),
                      QStringLiteral("0.5"), QStringLiteral("0"))
                 .arg(QStringLiteral("0.5"), QStringLiteral("少")));
    }
    QString buttons() { return testing_support::enabledFlags({w->Modify, w->Delete, w->Print, w->post_b, w->post_o, w->b3, w->b4}); }

    Ti_i *w = nullptr;
};

TEST_F(ReceivingTest, AForwardedReceiptIsApprovedAndWithdrawnExactlyBack)
{
    purchaseLine();
    receipt(QStringLiteral("转发"));
    // a stock row of P1 at L1 that already had March and May movements
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, stk_name, qty_03, qty_05) VALUES ('P1', 'L1', '2024', '成品仓', 2, 9)"));
    find(w, QStringLiteral("R1"));
    EXPECT_EQ(buttons(), QStringLiteral("1101000"));
    w->post_b->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // into March at each line's location; a new row named after its location
    EXPECT_EQ(num(QStringLiteral("SELECT qty_03 FROM STOCK WHERE pds_id = 'P1' AND stk_id = 'L1' AND yy = '2024'")), 33.5);
    EXPECT_EQ(num(QStringLiteral("SELECT qty_05 FROM STOCK WHERE pds_id = 'P1' AND stk_id = 'L1'")), 9);
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id = 'P2' AND stk_id = 'L2' AND yy = '2024' AND qty_03 = 5 AND "
                                                            "stk_name = '原料仓' AND first_qty IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("STOCK")), 2);
    // bought: off the quantity on order; made: off the quantity in production
    EXPECT_EQ(num(QStringLiteral("SELECT pur_qty FROM PDS WHERE pds_id = 'P1'")), 8.5);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT mak_qty FROM PDS WHERE pds_id = 'P1'")).isNull());
    EXPECT_EQ(num(QStringLiteral("SELECT mak_qty FROM PDS WHERE pds_id = 'P2'")), 2);
    EXPECT_EQ(num(QStringLiteral("SELECT i_i_qty FROM PUR_D")), 81.5);
    EXPECT_EQ(num(QStringLiteral("SELECT shengyu_qty FROM PUR_D")), 18.5);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT remark FROM PUR_D")).isNull());
    EXPECT_EQ(count(QStringLiteral("I_I_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    EXPECT_EQ(buttons(), QStringLiteral("0010111"));

    w->post_o->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT qty_03 FROM STOCK WHERE pds_id = 'P1'")), 2);
    EXPECT_EQ(num(QStringLiteral("SELECT qty_03 FROM STOCK WHERE pds_id = 'P2'")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT pur_qty FROM PDS WHERE pds_id = 'P1'")), 40);
    EXPECT_EQ(num(QStringLiteral("SELECT mak_qty FROM PDS WHERE pds_id = 'P2'")), 7);
    EXPECT_EQ(num(QStringLiteral("SELECT i_i_qty FROM PUR_D")), 50);
    EXPECT_EQ(num(QStringLiteral("SELECT shengyu_qty FROM PUR_D")), 50);
    // a forwarded receipt's lines lose their scrap and return split
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral("was_qty = 0 AND back_qty = 0")), 3);
    EXPECT_EQ(count(QStringLiteral("I_I_M"), QStringLiteral("post = '0'")), 1);
    EXPECT_EQ(buttons(), QStringLiteral("1101000"));
}

TEST_F(ReceivingTest, AnAdditionalReceiptMarksThePurchaseLineAndAWithdrawalClearsItOnlyWhenBackToTheOrder)
{
    purchaseLine();
    receipt(QStringLiteral("附加"));
    find(w, QStringLiteral("R1"));
    w->post_b->click();
    EXPECT_EQ(num(QStringLiteral("SELECT i_i_qty FROM PUR_D")), 81.5);
    EXPECT_EQ(num(QStringLiteral("SELECT shengyu_qty FROM PUR_D")), 50);
    EXPECT_EQ(str(QStringLiteral("SELECT remark FROM PUR_D")), QStringLiteral("有附加数量!"));
    w->post_o->click();
    // 50 is not the 100 ordered: the mark stays; the split of the lines too
    EXPECT_EQ(str(QStringLiteral("SELECT remark FROM PUR_D")), QStringLiteral("有附加数量!"));
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral("back_qty = 8.76544")), 1);
    exec(QStringLiteral("UPDATE PUR_D SET i_i_qty = 100"));
    w->post_b->click();
    w->post_o->click();
    EXPECT_EQ(num(QStringLiteral("SELECT i_i_qty FROM PUR_D")), 100);
    // the mark is emptied: the remark stays an empty text
    const QVariant cleared = scalar(QStringLiteral("SELECT remark FROM PUR_D"));
    EXPECT_FALSE(cleared.isNull());
    EXPECT_EQ(cleared.toString(), QString());
}

// Purchase order PO1 wants P1 on two dates: 100 on 20 March (50 of it received) and
// 40 on 25 March. A receipt with a line for each date, the later one first, puts each
// received quantity on its own date's purchase line on approval and takes it off that
// line again on withdrawal; a forwarded receipt keeps the remaining quantities, any
// other marks the lines it named.
TEST_F(ReceivingTest, OneProductDueOnTwoDatesIsReceivedOnTheLineOfEachDate)
{
    struct Case {
        const char *style;
        QStringList approved;  // date, received, remaining, remark of each purchase line
    } cases[] = {
        {"转发", {"2024-03-20|80|20|-", "2024-03-25|12|28|-"}},
        {"附加", {"2024-03-20|80|50|有附加数量!", "2024-03-25|12|40|有附加数量!"}},
    };
    const QStringList before{QStringLiteral("2024-03-20|50|50|-"), QStringLiteral("2024-03-25|0|40|-")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        exec(QStringLiteral("DELETE FROM PUR_D"));
        exec(QStringLiteral("DELETE FROM PUR_M"));
        exec(QStringLiteral("DELETE FROM I_I_D"));
        exec(QStringLiteral("DELETE FROM I_I_M"));
        purchaseLine();
        exec(QStringLiteral("INSERT INTO PUR_D (pur_m_id, pds_id, pur_d_time, qty, i_i_qty, shengyu_qty) VALUES ('PO1', 'P1', '%1', 40, 0, 40)")
                 .arg(date(2024, 3, 25)));
        exec(QStringLiteral("INSERT INTO I_I_M (i_i_m_id, i_i_m_time, mak_id, emp_id, pur_m_id, style) VALUES ('R1', '%1', 'M1', 'E1', 'PO1', '%2')")
                 .arg(date(2024, 3, 15), QString::fromUtf8(c.style)));
        for (const auto &[due, qty] : {std::pair{date(2024, 3, 25), 12}, std::pair{date(2024, 3, 20), 30}})
            exec(QStringLiteral("INSERT INTO I_I_D (i_i_m_id, pds_id, uni_id, stk_id, pur_m_id, pur_d_time, show_qty, qty, already_qty, "
                                "shengyu_qty, was_qty, back_qty, price) VALUES ('R1', 'P1', 'PCS', 'L1', 'PO1', '%1', %2, %2, %2, 0, 0, 0, 1)")
                     .arg(due).arg(qty));
        find(w, QStringLiteral("R1"));
        const QString lines = QStringLiteral("SELECT pur_d_time, i_i_qty, shengyu_qty, remark FROM PUR_D ORDER BY pur_d_time");
        w->post_b->click();
        EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
        EXPECT_EQ(rows(lines), c.approved);
        w->post_o->click();
        EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
        QStringList withdrawn = before;
        // the mark stays where the line is not back to its ordered quantity
        if (QLatin1String(c.style) != QLatin1String("转发")) withdrawn = {QStringLiteral("2024-03-20|50|50|有附加数量!"), QStringLiteral("2024-03-25|0|40|有附加数量!")};
        EXPECT_EQ(rows(lines), withdrawn);
        EXPECT_EQ(num(QStringLiteral("SELECT pur_qty FROM PDS WHERE pds_id = 'P1'")), 40);
    }
}

TEST_F(ReceivingTest, ALostPurchaseLineIsReportedAndTheApprovalGoesOn)
{
    receipt(QStringLiteral("转发"));
    exec(QStringLiteral("UPDATE I_I_M SET i_i_m_time = '%1'").arg(date(2023, 11, 5)));
    find(w, QStringLiteral("R1"));
    w->post_b->click();
    // once per line that names it
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("请注意：采购单号为 PO1 的单据数据已经丢失，请求管理员查证！！\r丢失原因：某用户进行了非法删除操作！！"));
    EXPECT_EQ(boxes.shown()[0].type, MsgType::Error);
    EXPECT_EQ(count(QStringLiteral("PUR_D")), 0);
    // November of the receipt's year
    EXPECT_EQ(num(QStringLiteral("SELECT qty_11 FROM STOCK WHERE pds_id = 'P1' AND stk_id = 'L1' AND yy = '2023'")), 31.5);
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("yy = '2024'")), 0);
    EXPECT_EQ(count(QStringLiteral("I_I_M"), QStringLiteral("post = '1'")), 1);
}

TEST_F(ReceivingTest, TheReturnAndWasteConversionsRunOnceEach)
{
    purchaseLine();
    receipt(QStringLiteral("转发"));
    find(w, QStringLiteral("R1"));
    w->post_b->click();
    EXPECT_EQ(w->b4->text(), QStringLiteral("退货"));
    EXPECT_EQ(w->b3->text(), QStringLiteral("废品"));
    EXPECT_TRUE(w->b1->isHidden());
    // the return: a line for each receipt line that sends something back, in order
    QString proposed;
    modals.onNext([&proposed](QWidget *d) {
        auto *n = static_cast<Tnumber *>(d);
        proposed = n->num->text();
        n->num->setText(QString());
        n->okClick();
        return int(mrOk);
    });
    w->b4->click();
    EXPECT_EQ(proposed, QStringLiteral("R1"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("O_I_M"), QStringLiteral("o_i_m_id = '202403150001' AND i_i_m_id = 'R1' AND pur_m_id = 'PO1' AND "
                                                           "ord_m_id = 'O1' AND mak_id = 'M1' AND emp_id = 'E1' AND cur_id = 'RMB' AND "
                                                           "remark = '破损' AND key_man = 'CLERK' AND o_i_m_time = '2024-03-15 00:00:00' AND "
                                                           "post IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("O_I_D")), 2);
    EXPECT_EQ(count(QStringLiteral("O_I_D"), QStringLiteral("o_i_m_id = '202403150001' AND pds_id = 'P1' AND stk_id = 'L1' AND uni_id = 'PCS' AND "
                                                           "i_i_d_qty = 40 AND alredy_qty = 30 AND qty = 8.76544 AND price = 2.5 AND "
                                                           "remark = '缺角'")), 1);
    // 2.5 x 8.76544, to four places; 2.5 x 0.5
    EXPECT_EQ(count(QStringLiteral("O_I_D"), QStringLiteral("amount = 21.9136")), 1);
    EXPECT_EQ(count(QStringLiteral("O_I_D"), QStringLiteral("amount = 1.25 AND qty = 0.5 AND remark = '少'")), 1);
    EXPECT_EQ(str(QStringLiteral("SELECT i_o FROM I_I_M")), QStringLiteral("1"));
    // the waste records: the scrapped quantity to four places, the product's class
    confirmNumber(QStringLiteral("R1"));
    w->b3->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("WAS")), 1);
    EXPECT_EQ(count(QStringLiteral("WAS"), QStringLiteral("p_i_m_id = '/' AND i_i_m_id = 'R1' AND pds_id = 'P1' AND glo_id = 'G1' AND "
                                                         "stk_id = 'L1' AND uni_id = 'PCS' AND remark = '缺角' AND qty = 1.2346 AND "
                                                         "was_time = '2024-03-15 00:00:00'")), 1);
    EXPECT_EQ(str(QStringLiteral("SELECT was FROM I_I_M")), QStringLiteral("1"));
    // never twice, also after the approval was withdrawn and given again
    w->post_o->click();
    w->post_b->click();
    for (QPushButton *b : {w->b4, w->b3}) {
        boxes.clear();
        b->click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("此单据已有过转单操作，不能再次转单！！"));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    }
    EXPECT_EQ(count(QStringLiteral("O_I_M")), 1);
    EXPECT_EQ(count(QStringLiteral("WAS")), 1);
    EXPECT_EQ(str(QStringLiteral("SELECT i_o FROM I_I_M")), QStringLiteral("1"));
}

// The return and the waste rows take every column from the receipt as it stands (the
// product renamed, given another unit and location since counts for nothing); only
// the waste rows' class is the product's own, read at the conversion.
TEST_F(ReceivingTest, TheReturnAndTheWasteRowsTakeEveryColumnFromTheReceipt)
{
    purchaseLine();
    receipt(QStringLiteral("转发"));
    exec(QStringLiteral("UPDATE I_I_D SET memo_ch = 'm-' || remark WHERE pds_id = 'P1'"));
    find(w, QStringLiteral("R1"));
    w->post_b->click();
    exec(QStringLiteral("UPDATE PDS SET pds_name = '改名', uni_id = 'BOX', stk_id = 'L2', glo_id = 'G2'"));
    confirmNumber(QString());
    w->b4->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT o_i_m_id, o_i_m_time, ord_m_id, pur_m_id, i_i_m_id, mak_id, emp_id, remark, cur_id, key_man, "
                                  "post, post_man FROM O_I_M")),
              QStringList{QStringLiteral("202403150001|2024-03-15|O1|PO1|R1|M1|E1|破损|RMB|CLERK|-|-")});
    EXPECT_EQ(rows(QStringLiteral("SELECT o_i_m_id, pds_id, pds_name, uni_id, stk_id, price, amount, remark, memo_ch, i_i_d_qty, qty, "
                                  "alredy_qty FROM O_I_D ORDER BY row_key")),
              QStringList({QStringLiteral("202403150001|P1|螺丝|PCS|L1|2.5|21.9136|缺角|m-缺角|40|8.76544|30"),
                           QStringLiteral("202403150001|P1|螺丝|PCS|L1|2.5|1.25|少|m-少|2|0.5|1.5")}));
    confirmNumber(QString());
    w->b3->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT p_i_m_id, i_i_m_id, was_time, pds_id, pds_name, stk_id, uni_id, glo_id, qty, remark FROM WAS")),
              QStringList{QStringLiteral("/|R1|2024-03-15|P1|螺丝|L1|PCS|G2|1.2346|缺角")});
}

TEST_F(ReceivingTest, NothingToConvertIsSaidBeforeTheDialog)
{
    receipt(QStringLiteral("附加"));
    exec(QStringLiteral("UPDATE I_I_D SET back_qty = 0, was_qty = 0"));
    find(w, QStringLiteral("R1"));
    w->post_b->click();
    boxes.clear();
    w->b4->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("此次验收单中没有退回的产品！！"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    w->b3->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("此次验收中没有废品可转！！"));
    EXPECT_EQ(count(QStringLiteral("O_I_M")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT i_o FROM I_I_M")).isNull());
    // quantities left empty count as nothing too: the once-only conversions are not used up
    exec(QStringLiteral("UPDATE I_I_D SET back_qty = NULL, was_qty = NULL"));
    w->i_i_d->requery();
    boxes.clear();
    w->b4->click();
    w->b3->click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("此次验收单中没有退回的产品！！"));
    EXPECT_EQ(boxes.shown().at(1).text, QStringLiteral("此次验收中没有废品可转！！"));
    EXPECT_EQ(count(QStringLiteral("O_I_M")), 0);
    EXPECT_EQ(count(QStringLiteral("WAS")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT i_o FROM I_I_M")).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT was FROM I_I_M")).isNull());
    // the dialog left with exit: nothing either
    exec(QStringLiteral("UPDATE I_I_D SET back_qty = 2"));
    w->i_i_d->requery();
    modals.onNext([](QWidget *d) { static_cast<Tnumber *>(d)->exitClick(); return int(mrCancel); });
    w->b4->click();
    EXPECT_EQ(count(QStringLiteral("O_I_M")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT i_o FROM I_I_M")).isNull());
}

TEST_F(ReceivingTest, SaveRefusesInOrderThenNumbersByTheReceivingDate)
{
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name) VALUES ('P3', '垫片')"));
    w->Add->click();
    EXPECT_EQ(h("style")->asString(), QStringLiteral("附加"));
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "厂商代号一定要输入!!"},
        {[this] { h("mak_id")->setAsString(QStringLiteral("M1")); }, "负责采购一定要输入!!"},
        {[this] { h("emp_id")->setAsString(QStringLiteral("E1")); h("i_i_m_time")->clear(); }, "验收日期一定要输入!!"},
        {[this] { h("i_i_m_time")->setAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0))); w->i_i_d->append(); }, "产品代号一定要输入!!"},
        // a product without a unit: its empty unit is refused by the unit's check
        {[this] { EXPECT_THROW(l("pds_id")->setAsString(QStringLiteral("P3")), SilentAbort); }, "单位代号一定要输入!!"},
        {[this] { l("uni_id")->setAsString(QStringLiteral("PCS")); }, "数量一定要输入!!"},
        // no location: its approval would post under no key
        {[this] { l("show_qty")->setAsFloat(3); l("qty")->setAsFloat(3); }, "库位代号一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
        EXPECT_EQ(w->mode, QStringLiteral("a"));
        EXPECT_EQ(count(QStringLiteral("I_I_M")), 0);
    }
    w->i_i_d->edit();
    l("stk_id")->setAsString(QStringLiteral("L2"));
    // only the current line must have a quantity
    w->i_i_d->first();
    w->i_i_d->insert();
    l("pds_id")->setAsString(QStringLiteral("P1"));
    w->i_i_d->post();
    w->i_i_d->last();
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("I_I_M"), QStringLiteral("i_i_m_id = '202402290001' AND key_man = 'CLERK' AND style = '附加'")), 1);
    // the product brought its unit, name and location; a line of quantity 0 is kept
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral("i_i_m_id = '202402290001' AND pds_id = 'P1' AND stk_id = 'L1' AND pds_name = '螺丝' AND "
                                                           "uni_id = 'PCS' AND qty IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral("i_i_m_id = '202402290001' AND pds_id = 'P3' AND stk_id = 'L2' AND qty = 3")), 1);
}

TEST_F(ReceivingTest, LineRules)
{
    w->Add->click();
    w->i_i_d->append();
    l("show_qty")->setAsFloat(10);
    l("price")->setAsFloat(1.5);
    EXPECT_THROW(l("qty")->setAsFloat(12), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("您输入的数量不能大于应收数量!!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_TRUE(l("qty")->isNull());
    l("qty")->setAsFloat(8);
    EXPECT_EQ(l("already_qty")->asFloat(), 8);
    EXPECT_EQ(l("shengyu_qty")->asFloat(), 2);
    EXPECT_EQ(l("amount")->asFloat(), 12);
    l("was_qty")->setAsFloat(0.5);
    EXPECT_EQ(l("back_qty")->asFloat(), 1.5);
    l("price")->setAsFloat(2);
    EXPECT_EQ(l("amount")->asFloat(), 16);
    // never below 0
    l("shengyu_qty")->setAsFloat(-3);
    EXPECT_EQ(l("shengyu_qty")->asFloat(), 0);
    // a hand-entered line has nothing due: any quantity is refused
    w->i_i_d->append();
    EXPECT_THROW(l("qty")->setAsFloat(1), SilentAbort);
    EXPECT_THROW(l("stk_id")->setAsString(QStringLiteral("NOPE")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("库位代号不存在!"));
}


// A purchase order picked by double-clicking its number brings its order, supplier,
// currency and buyer into the header and no line; outside entering nothing opens.
TEST_F(ReceivingTest, APurchaseOrderPickedFillsTheHeaderAndNoLine)
{
    exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E2', '李四')"));
    exec(QStringLiteral("INSERT INTO CUR (cur_id, cur_name) VALUES ('USD', '美元')"));
    exec(QStringLiteral("INSERT INTO PUR_M (pur_m_id, ord_m_id, mak_id, cur_id, emp_id) VALUES ('PO7', 'O7', 'M1', 'USD', 'E2')"));
    exec(QStringLiteral("INSERT INTO PUR_D (pur_m_id, pds_id, qty) VALUES ('PO7', 'P1', 9)"));
    receipt(QStringLiteral("附加"));
    find(w, QStringLiteral("R1"));
    const int searched = modals.shownClasses().size();
    emit w->pur_m_id->doubleClicked();
    EXPECT_EQ(modals.shownClasses().size(), searched);
    w->Add->click();
    pick(QStringLiteral("pur_m_id"), QStringLiteral("PO7"));
    emit w->pur_m_id->doubleClicked();
    ASSERT_EQ(modals.shownClasses().size(), searched + 1);
    EXPECT_EQ(h("pur_m_id")->asString(), QStringLiteral("PO7"));
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("O7"));
    EXPECT_EQ(h("mak_id")->asString(), QStringLiteral("M1"));
    EXPECT_EQ(h("cur_id")->asString(), QStringLiteral("USD"));
    EXPECT_EQ(h("emp_id")->asString(), QStringLiteral("E2"));
    EXPECT_EQ(h("emp_name")->asString(), QStringLiteral("李四"));
    EXPECT_EQ(w->i_i_d->recordCount(), 0);
    EXPECT_EQ(h("style")->asString(), QStringLiteral("附加"));
}

// The grid's buttons: the product from the purchase lines, the unit, the location
// and the delivery date, each into its line field; only while entering.
TEST_F(ReceivingTest, TheGridButtonsFillTheLine)
{
    purchaseLine();
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id) VALUES ('P3', '垫片', 'BOX', 'L2')"));
    exec(QStringLiteral("INSERT INTO PUR_D (pur_m_id, pds_id, qty) VALUES ('PO1', 'P3', 4)"));
    w->Add->click();
    w->i_i_d->append();
    struct Case { const char *column; std::function<void()> answer; const char *field; QString value; } cases[] = {
        {"pds_id", [this] { pick(QStringLiteral("pds_id"), QStringLiteral("P3")); }, "pds_id", QStringLiteral("P3")},
        {"uni_name", [this] { pick(QStringLiteral("uni_id"), QStringLiteral("PCS")); }, "uni_id", QStringLiteral("PCS")},
        {"stk_name", [this] { pick(QStringLiteral("stk_id"), QStringLiteral("L1")); }, "stk_id", QStringLiteral("L1")},
        {"pur_d_time", [this] { chooseDate(QDate(2024, 4, 2)); }, "pur_d_time", QStringLiteral("2024-04-02")},
    };
    for (const Case &c : cases) {
        c.answer();
        const int before = modals.shownClasses().size();
        emit w->DBGridExt->editButtonClicked(l(c.column));
        EXPECT_EQ(modals.shownClasses().size(), before + 1) << c.column;
        EXPECT_TRUE(l(c.field)->asString().startsWith(c.value)) << c.column << ": " << l(c.field)->asString().toStdString();
    }
    // the product brought its name, and its own unit and location before they were chosen
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("垫片"));
    EXPECT_EQ(l("uni_name")->asString(), QStringLiteral("个"));
    EXPECT_EQ(l("stk_name")->asString(), QStringLiteral("成品仓"));
    // browsing: nothing opens
    w->Cancel->click();
    modals.clearPending();
    const int shown = modals.shownClasses().size();
    emit w->DBGridExt->editButtonClicked(w->i_i_d->findField(QStringLiteral("uni_name")));
    EXPECT_EQ(modals.shownClasses().size(), shown);
}

// Lines of quantity 0 are saved and posted: a stock row holding 0 is made for them.
TEST_F(ReceivingTest, ALineOfNoQuantityIsPostedToo)
{
    receipt(QStringLiteral("附加"));
    exec(QStringLiteral("UPDATE I_I_D SET qty = 0 WHERE pds_id = 'P2'"));
    find(w, QStringLiteral("R1"));
    w->post_b->click();
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id = 'P2' AND stk_id = 'L2' AND yy = '2024' AND qty_03 = 0 AND stk_name = '原料仓'")), 1);
    EXPECT_EQ(num(QStringLiteral("SELECT mak_qty FROM PDS WHERE pds_id = 'P2'")), 7);
}

// Any line without a product is refused at the save, not only the current one.
TEST_F(ReceivingTest, ALineWithoutAProductAnywhereIsRefused)
{
    w->Add->click();
    h("mak_id")->setAsString(QStringLiteral("M1"));
    h("emp_id")->setAsString(QStringLiteral("E1"));
    w->i_i_d->append();
    l("remark")->setAsString(QStringLiteral("无产品"));
    w->i_i_d->append();
    l("pds_id")->setAsString(QStringLiteral("P1"));
    l("show_qty")->setAsFloat(2);
    l("qty")->setAsFloat(2);
    boxes.clear();
    w->Post->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("产品代号一定要输入!!"));
    EXPECT_EQ(count(QStringLiteral("I_I_M")), 0);
}

} // namespace
