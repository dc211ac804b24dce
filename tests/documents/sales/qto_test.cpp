// The quotation as a clerk works it: the company and the customer fill the
// address block, a product fills its line, the save checks and numbers it, and an
// approved quotation becomes an order (asked first when it already became one).

#include "sales_fixture.h"

#include <qto_unit.h>
#include <prnp_unit.h>
#include <report/preview.h>
#include <report/report.h>

#include <QAction>

namespace {

// Each test gets a new quotation window over the SalesTest data: clerk CLERK, clock fixed at
// 2024-03-15 10:00, customers C1 and C2, and products P1 to P4, each 12 to a box.
class QtoTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // The base SetUp runs first so the rights and master rows exist before the window is
        // created and reads them.
        w = open<Tqto>();
    }
    void TearDown() override
    {
        // The window is deleted before the base TearDown, which resets the clock and tears down
        // the rest of the test setup.
        delete w;
        SalesTest::TearDown();
    }
    // h reads a header field by name; l reads a field of the line the lines dataset currently
    // stands on.
    Field *h(const char *name) { return w->qto_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->qto_d->fieldByName(QLatin1String(name)); }
    // The text typed into one quotation line, used in order: product, quantity, price, sample fee,
    // mould fee.
    struct Line { const char *pds, *qty, *price, *swatch, *modulo; };
    // A quotation dated `date`, saved and approved; its number.
    QString approvedQuotation(const QDate &date, std::initializer_list<Line> lines)
    {
        w->Add->click();
        // The date is set outright because the save numbers the quotation from it: a quotation of
        // 2024-03-01 becomes 202403010001, not a number of the clock's date.
        h("qto_m_time")->setAsDateTime(QDateTime(date, QTime(0, 0)));
        h("cus_id")->setAsString(QStringLiteral("C1"));
        h("cur_id")->setAsString(QStringLiteral("RMB"));
        h("remark")->setAsString(QStringLiteral("含税"));
        // Each line is appended, filled and posted before the next append, so every Line becomes
        // its own row.
        for (const Line &ln : lines) {
            w->qto_d->append();
            l("pds_id")->setAsString(QLatin1String(ln.pds));
            l("uni_id")->setAsString(QStringLiteral("PCS"));
            // Quantity is typed after the product, because choosing a product replaces the
            // quantity with its units per box (12).
            l("qty")->setAsString(QLatin1String(ln.qty));
            l("price")->setAsString(QLatin1String(ln.price));
            l("swatch")->setAsString(QLatin1String(ln.swatch));
            l("modulo")->setAsString(QLatin1String(ln.modulo));
            // The remark r-<product> lets the order lines made from this quotation be matched back
            // to their source line.
            l("remark")->setAsString(QStringLiteral("r-") + QLatin1String(ln.pds));
            w->qto_d->post();
        }
        // Post saves and numbers the quotation, then post_b approves it; the boxes are cleared so
        // the caller sees only its own messages.
        w->Post->click();
        w->post_b->click();
        boxes.clear();
        return h("qto_m_id")->asString();
    }

    Tqto *w = nullptr;
};

TEST_F(QtoTest, CompanyCustomerAndProductFillTheQuotation)
{
    w->Add->click();
    // The company's full name comes from the COM row, and the date is the clock's date with the
    // time set to midnight.
    EXPECT_EQ(h("froms")->asString(), QStringLiteral("维达食品有限公司"));
    EXPECT_EQ(h("qto_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    h("cus_id")->setAsString(QStringLiteral("C1"));
    // Choosing C1 fills the salesman, the customer's full name, the contact and the short name
    // from the CUS row.
    EXPECT_EQ(h("emp_id")->asString(), QStringLiteral("E1"));
    EXPECT_EQ(h("tos")->asString(), QStringLiteral("甲公司"));
    EXPECT_EQ(w->contact->text(), QStringLiteral("王五"));
    EXPECT_EQ(w->cus_name_box->text(), QStringLiteral("甲"));
    w->qto_d->append();
    l("qty")->setAsString(QStringLiteral("5"));
    l("pds_id")->setAsString(QStringLiteral("P1"));
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("PCS"));
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("产品P1"));
    EXPECT_EQ(l("glo_id")->asString(), QStringLiteral("G1"));
    // the units per box replace what was typed
    EXPECT_EQ(l("qty")->asDecimal().toString(), QStringLiteral("12"));
    l("qty")->setAsString(QStringLiteral("100"));
    l("price")->setAsString(QStringLiteral("10"));
    l("swatch")->setAsString(QStringLiteral("50"));
    l("modulo")->setAsString(QStringLiteral("200"));
    // The amount is quantity times price plus both fees: 100 × 10 + 50 + 200 = 1250.
    EXPECT_EQ(l("amount")->asDecimal().toString(), QStringLiteral("1250"));
    l("qty")->setAsString(QStringLiteral("0.0001"));
    l("price")->setAsString(QStringLiteral("2.5"));
    // 0.0001 × 2.5 = 0.00025, and with the fees of 250 the amount is 250.0002, not 250.00025: the
    // amount keeps four decimal places.
    EXPECT_EQ(l("amount")->asDecimal().toString(), QStringLiteral("250.0002"));
    // a product not on file is accepted while typing
    l("pds_id")->setAsString(QStringLiteral("X1"));
    EXPECT_EQ(l("pds_id")->asString(), QStringLiteral("X1"));
    // code checks
    EXPECT_THROW(h("cus_id")->setAsString(QStringLiteral("NOPE")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("客户编号不存在!"));
    EXPECT_THROW(h("emp_id")->setAsString(QStringLiteral("E9")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("业务代号不存在!"));
    EXPECT_THROW(h("cur_id")->setAsString(QStringLiteral("USD")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("币别代号不存在!!"));
    EXPECT_THROW(l("uni_id")->setAsString(QStringLiteral("KG")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("单位编号不存在!"));
    EXPECT_THROW(l("glo_id")->setAsString(QStringLiteral("G9")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("货别不存在!"));
    // A header row numbered Q1 is written straight to the table so that typing Q1 collides with
    // it.
    exec(QStringLiteral("INSERT INTO QTO_M (qto_m_id) VALUES ('Q1')"));
    EXPECT_THROW(h("qto_m_id")->setAsString(QStringLiteral("Q1")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("订单编号已经存在!"));
}

TEST_F(QtoTest, TheLinesGridIsTitledWithTheLabels)
{
    const QStringList expected{QStringLiteral("产品编号"), QStringLiteral("产品名称"), QStringLiteral("单位"),
                               QStringLiteral("货别"), QStringLiteral("样品费用"), QStringLiteral("工模费用"),
                               QStringLiteral("最小订购量"), QStringLiteral("单价"), QStringLiteral("备注")};
    // The titles are the same before and after Add, so the grid headers do not depend on the
    // window's mode.
    EXPECT_EQ(titles(w->DBGridExt), expected);
    w->Add->click();
    EXPECT_EQ(titles(w->DBGridExt), expected);
}

TEST_F(QtoTest, SaveChecksInOrderThenTheNextNumberOfTheDate)
{
    // Besides 0003 of the date, one number has a letter and one is 13 characters long; the save
    // still hands out 0004, so neither of them raises the sequence.
    for (const char *k : {"202403150003", "20240315X001", "2024031500044"})
        exec(QStringLiteral("INSERT INTO QTO_M (qto_m_id) VALUES ('%1')").arg(QLatin1String(k)));
    w->Add->click();
    // Each step fills one more field and names the warning for the first check still failing, so
    // the loop proves the order of the checks. The last step shows that a quantity of 0 counts as
    // not entered.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "客户代号一定要输入!!"},
        {[this] { h("cus_id")->setAsString(QStringLiteral("C1")); }, "产品代号一定要输入!!"},
        {[this] { w->qto_d->append(); l("pds_id")->setAsString(QStringLiteral("X1")); }, "单位代号一定要输入!!"},
        {[this] { l("uni_id")->setAsString(QStringLiteral("PCS")); }, "最小订购量一定要输入!!"},
        {[this] { l("qty")->setAsFloat(0); }, "最小订购量一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        // Exactly one warning per failed save, and the mode stays a, so the window is still
        // adding.
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
        EXPECT_EQ(w->mode, QStringLiteral("a"));
    }
    // Only the three rows inserted above exist, so no failed save wrote a header.
    EXPECT_EQ(count(QStringLiteral("QTO_M")), 3);
    // With a quantity of 1 the save passes even though X1 is not on file.
    l("qty")->setAsFloat(1);
    w->Post->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(h("qto_m_id")->asString(), QStringLiteral("202403150004"));
    EXPECT_EQ(count(QStringLiteral("QTO_D"), QStringLiteral("qto_m_id = '202403150004' AND pds_id = 'X1' AND qty = 1")), 1);
}

TEST_F(QtoTest, ApprovalTouchesTheHeaderOnly)
{
    const QString key = approvedQuotation(QDate(2024, 3, 15), {{"P1", "1", "1", "0", "0"}});
    // Approval sets post to 1 and records the clerk, and it enables the button that makes an
    // order.
    EXPECT_EQ(count(QStringLiteral("QTO_M"), QStringLiteral("qto_m_id = '%1' AND post = '1' AND post_man = 'CLERK'").arg(key)), 1);
    EXPECT_TRUE(w->b2->isEnabled());
    EXPECT_EQ(w->b2->text(), QStringLiteral("订单"));
    // The product's order quantity stays NULL, so approval changes only the quotation header.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id = 'P1'")).isNull());
    // post_o takes the approval back and disables the order button again.
    w->post_o->click();
    EXPECT_EQ(count(QStringLiteral("QTO_M"), QStringLiteral("post = '0'")), 1);
    EXPECT_FALSE(w->b2->isEnabled());
    // a failed approval says so in the quotation's words
    auto other = secondConnection();
    // A second connection renames the table so that the approval's write fails. The table is
    // renamed back right after, so the counts below can run.
    other->execute(QStringLiteral("ALTER TABLE QTO_M RENAME TO QTO_M_AWAY"));
    w->post_b->click();
    other->execute(QStringLiteral("ALTER TABLE QTO_M_AWAY RENAME TO QTO_M"));
    ASSERT_FALSE(boxes.shown().isEmpty());
    // The first line of the error box is the quotation's own failure text; the lines after it
    // carry the database error, which names qto_m.
    EXPECT_EQ(boxes.shown().first().text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("主机复核失败 !!"));
    EXPECT_TRUE(boxes.shown().first().text.section(QLatin1Char('\n'), 1).contains(QLatin1String("qto_m"), Qt::CaseInsensitive))
        << boxes.shown().first().text.toStdString();
    EXPECT_EQ(boxes.shown().first().type, MsgType::Error);
    EXPECT_EQ(count(QStringLiteral("QTO_M"), QStringLiteral("post = '1'")), 0);
    // After the failure nothing is left pending in the header, so a later save cannot write the
    // approval by accident.
    EXPECT_FALSE(w->qto_m->updatesPending());
}

TEST_F(QtoTest, ConversionBuildsTheOrderAndAsksBeforeARepeat)
{
    const QString key = approvedQuotation(QDate(2024, 3, 1), {{"P1", "100", "10", "50", "200"}, {"P2", "12", "2.5", "0", "0"}});
    ASSERT_EQ(key, QStringLiteral("202403010001"));
    // The next number dialog is answered with OK on its proposal, and the proposal is kept; it
    // must equal the quotation's number.
    acceptNumber();
    w->b2->click();
    EXPECT_EQ(proposed, key);
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("转 单 成 功 !!")}));
    // The order is dated with the clock's date (03-15), not the quotation's (03-01), and its key
    // date is the clock's full time.
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral(
                  "ord_m_id = '202403010001' AND ord_m_time = '2024-03-15 00:00:00' AND cus_id = 'C1' AND emp_id = 'E1' "
                  "AND cur_id = 'RMB' AND qto_m_id = '202403010001' AND remark = '含税' AND key_man = 'CLERK' "
                  "AND key_date = '2024-03-15 10:00:00' AND post IS NULL AND i_o IS NULL AND pln IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403010001'")), 2);
    // other_outlay is the two fees, 50 + 200 = 250; amount = 100 × 10 + 250 = 1250; the remaining
    // quantity starts at the full 100; the delivery date 03-22 is seven days after the order date.
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral(
                  "ord_m_id = '202403010001' AND pds_id = 'P1' AND pds_name = '产品P1' AND uni_id = 'PCS' AND qty = 100 "
                  "AND price = 10 AND other_outlay = 250 AND amount = 1250 AND shengyu_qty = 100 AND i_o_qty = 0 "
                  "AND ord_d_time = '2024-03-22 00:00:00' AND remark = 'r-P1' AND cus_id = 'C1' AND ord_m_time = '2024-03-15 00:00:00'")), 1);
    // P2 has no fees, so its amount is 12 × 2.5 = 30.
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("pds_id = 'P2' AND qty = 12 AND other_outlay = 0 AND amount = 30")), 1);
    // The quotation's ord column counts its conversions: 1 after the first.
    EXPECT_EQ(text(QStringLiteral("SELECT ord FROM QTO_M")), QStringLiteral("1"));
    // no quantities move until the order is approved
    EXPECT_TRUE(scalar(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id = 'P1'")).isNull());
    // again: the question first; No stops before the number dialog
    boxes.answerNext(mrNo);
    w->b2->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("此单据已有过转单操作，不能再次转单！！您是否要强制转单?"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    // Only the first conversion's number dialog has been shown; answering No stops before any
    // dialog.
    EXPECT_EQ(modals.shownClasses().size(), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 1);
    // Yes, and the number cleared: today's first order
    boxes.answerNext(mrYes);
    // An empty number makes the conversion generate one from today's date, giving 202403150001;
    // ord then rises to 2.
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150001'")), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT ord FROM QTO_M")), QStringLiteral("2"));
    // a number already taken: the conversion fails whole and leaves nothing pending
    boxes.answerNext(mrYes);
    // Typing the number just used makes the order insert fail: no third order is written, ord
    // stays 2, and nothing is left pending.
    confirmNumber(QStringLiteral("202403150001"));
    w->b2->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机转订单失败 !!\n该代号已经存在，请换一个代号。"));
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT ord FROM QTO_M")), QStringLiteral("2"));
    EXPECT_FALSE(w->qto_m->updatesPending());
    EXPECT_FALSE(m1->ord_d->updatesPending());
}

// The order takes every column from the quotation as it stands: a product renamed
// and given another unit since counts for nothing.
TEST_F(QtoTest, TheOrderTakesEveryColumnFromTheQuotation)
{
    // The second line's mould fee of 0.5 gives other_outlay 0.5 and amount 12 × 2.5 + 0.5 = 30.5.
    const QString key = approvedQuotation(QDate(2024, 3, 1), {{"P1", "100", "10", "50", "200"}, {"P2", "12", "2.5", "0", "0.5"}});
    // Every product is renamed and given the unit KG after the quotation was saved; the order
    // lines must still show 产品P1/产品P2 and PCS.
    exec(QStringLiteral("UPDATE PDS SET pds_name = '改名', uni_id = 'KG'"));
    acceptNumber();
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("转 单 成 功 !!")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ord_m_id, ord_m_time, cus_id, emp_id, qto_m_id, remark, cur_id, key_man, post, pln, pai, i_o, "
                                  "glo_id, term FROM ORD_M")),
              QStringList{QStringLiteral("%1|2024-03-15|C1|E1|%1|含税|RMB|CLERK|-|-|-|-|-|-").arg(key)});
    EXPECT_EQ(rows(QStringLiteral("SELECT ord_m_id, pds_id, pds_name, uni_id, price, qty, remark, shengyu_qty, ord_d_time, i_o_qty, "
                                  "other_outlay, amount, post FROM ORD_D ORDER BY row_key")),
              QStringList({QStringLiteral("%1|P1|产品P1|PCS|10|100|r-P1|100|2024-03-22|0|250|1250|-").arg(key),
                           QStringLiteral("%1|P2|产品P2|PCS|2.5|12|r-P2|12|2024-03-22|0|0.5|30.5|-").arg(key)}));
}

TEST_F(QtoTest, ProductsNotOnFileStopTheConversion)
{
    // X8 and X9 are not on file, and P1 between them is.
    approvedQuotation(QDate(2024, 3, 15), {{"X8", "1", "1", "0", "0"}, {"P1", "1", "1", "0", "0"}, {"X9", "1", "1", "0", "0"}});
    w->b2->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    // One error lists only the missing products, in line order, and the conversion stops before
    // the number dialog: no order is written, and ord stays NULL.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("　　　　　　　严重错误！！\r编号为: \rX8\rX9\r 的产品还没有基本资料!!请建好基本资料后再转单!!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    EXPECT_TRUE(modals.shownClasses().isEmpty());
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT ord FROM QTO_M")).isNull());
}

TEST_F(QtoTest, PrintMenuPrintsBothLayouts)
{
    approvedQuotation(QDate(2024, 3, 15), {{"P1", "1", "1", "0", "0"}});
    // the print button itself only chooses print mode
    w->Print->click();
    EXPECT_EQ(w->mode, QStringLiteral("p"));
    EXPECT_TRUE(modals.shownClasses().isEmpty());
    // The customer's payment terms change after the quotation was saved. Both menu items must
    // reread the customer, so the printed data shows 3.
    exec(QStringLiteral("UPDATE CUS SET how_pay = '3'"));
    for (QAction *item : {w->search_d1, w->N1}) {
        bool dialog = false;
        // The print dialog is cancelled; the check records whether the modal shown was a Tprnp.
        modals.onNext([&dialog](QWidget *d) {
            dialog = qobject_cast<Tprnp *>(d) != nullptr;
            return int(mrCancel);
        });
        item->trigger();
        EXPECT_TRUE(dialog);
        EXPECT_EQ(m0->cus->fieldByName(QStringLiteral("how_pay"))->asString(), QStringLiteral("3"));
        // The report is limited to the current record and must then prepare at least one page.
        w->frQto_m->setRange(ReportDataLink::CurrentRecord);
        ASSERT_TRUE(w->frReport->prepare()) << w->frReport->errorText().toStdString();
        EXPECT_GE(w->frReport->preparedPages().count(), 1);
    }
    EXPECT_TRUE(w->frReport->layoutText().contains(QStringLiteral("经典标宋繁")));
}

} // namespace
