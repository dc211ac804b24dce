// Production: the daily report's conversion into a finished-goods inspection, the
// inspection's approval into stock, onto the report lines or onto the dispatch lines
// and its withdrawal, its conversions into a production return and waste records, and
// the return window.

#include "stock_fixture.h"

#include <p_i_unit.h>
#include <p_o_unit.h>
#include <sta_unit.h>

#include <memory>

namespace {

// Drives the production documents through their windows against a test database: a daily report
// (Tsta) is converted into an inspection, and the inspection (Tp_i) is approved, withdrawn and
// converted into a return (Tp_o) and waste rows. Each window's save checks and lookup buttons are
// covered too. SetUp seeds a department, an order and a product class. The helpers report and
// processInspection insert a report S1, or a process inspection I2 with its dispatch W1, straight
// into the tables, so each test starts from known figures. Each test acts through buttons and
// fields, then checks the tables and the message boxes recorded in boxes.
class ProductionTest : public StockDocTest {
protected:
    void SetUp() override
    {
        // The base setup runs before the inserts below, which write through what it prepares.
        StockDocTest::SetUp();
        // Calls rights for each of the codes 324, 325 and 326 before any test creates a window.
        for (const char *code : {"324", "325", "326"}) rights(QLatin1String(code));
        // Department D1 is what every seeded report and inspection points to; its name is what the
        // inspection's department lookup is expected to show.
        exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '生产部')"));
        // Order O1 is the order that every seeded report and inspection line carries.
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('O1', 'C1')"));
        // Gives P1 the class G1, which the waste rows are expected to copy from the product at
        // conversion time.
        exec(QStringLiteral("UPDATE PDS SET glo_id = 'G1' WHERE pds_id = 'P1'"));
    }
    void TearDown() override
    {
        // The windows are destroyed before the base teardown, so none outlives it; resetting an
        // empty pointer does nothing.
        pi.reset();
        po.reset();
        st.reset();
        StockDocTest::TearDown();
    }
    // Turns a calendar day into the text the date columns take, through Connection::dateText, for
    // the rows inserted by hand.
    QString date(int y, int m, int d) { return Connection::dateText(QDate(y, m, d)); }
    // Report S1 of 2 February 2024, approved: 10 of P1 at L2 (4 passed already), 6 of
    // P2 at L1, and 3 more of P1 at L1 that have all passed.
    void report()
    {
        // The header is approved (post '1'), so its conversion button is enabled. Its remark,
        // employee and department are what the inspection header must copy.
        exec(QStringLiteral("INSERT INTO STA_M (sta_m_id, sta_m_time, emp_id, dep_id, remark, post, cur_id) "
                            "VALUES ('S1', '%1', 'E1', 'D1', '夜班', '1', 'RMB')").arg(date(2024, 2, 2)));
        // Arguments in order: product, name, unit, location, description, reported quantity,
        // passed quantity, open quantity. Open is reported minus passed: 10 - 4 = 6, 6 - 0 = 6, 3
        // - 3 = 0.
        const QString line = QStringLiteral("INSERT INTO STA_D (sta_m_id, ord_m_id, pds_id, pds_name, uni_id, stk_id, memo_ch, sta_d_qty, "
                                            "p_i_d_qty, shengyu_qty) VALUES ('S1', 'O1', '%1', '%2', '%3', '%4', '%5', %6, %7, %8)");
        // First P1 line, at L2. Its open 6 is what a conversion offers, and it is the line an
        // approval of P1 moves.
        exec(line.arg(QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("PCS"), QStringLiteral("L2"), QStringLiteral("十字"))
                 .arg(10).arg(4).arg(6));
        exec(line.arg(QStringLiteral("P2"), QStringLiteral("螺母"), QStringLiteral("BOX"), QStringLiteral("L1"), QStringLiteral("六角"))
                 .arg(6).arg(0).arg(6));
        // A second P1 line with nothing open. A conversion carries no line for it, and an approval
        // leaves it at 3 passed and 0 open.
        exec(line.arg(QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("PCS"), QStringLiteral("L1"), QString())
                 .arg(3).arg(3).arg(0));
    }
    Tsta *reportWindow()
    {
        // Any earlier report window is replaced. create runs before the pointer is handed out,
        // since the tests use the widgets at once.
        st.reset(new Tsta(nullptr));
        st->create();
        return st.get();
    }
    Tp_i *inspectionWindow()
    {
        // Same pattern as reportWindow, for the inspection window kept in pi.
        pi.reset(new Tp_i(nullptr));
        pi->create();
        return pi.get();
    }
    Tp_o *returnWindow()
    {
        // Same pattern, for the return window kept in po.
        po.reset(new Tp_o(nullptr));
        po->create();
        return po.get();
    }
    // The report converted as the clerk does it, with the number typed (empty: generated).
    void convertReport(const QString &number)
    {
        // Reuses an open report window, so a second conversion runs from the same window and
        // record as the first.
        Tsta *w = st ? st.get() : reportWindow();
        // Loads report S1 into the window, so the conversion button acts on it.
        find(w, QStringLiteral("S1"));
        // Queues the answer for the number dialog the conversion opens, before the click that
        // shows it.
        confirmNumber(number);
        // Clearing the recorded boxes first makes shown() and lastText() refer to this click
        // alone.
        boxes.clear();
        w->b4->click();
    }
    double stock(const char *column, const char *pds, const char *stk, const char *yy = "2024")
    {
        // Reads one column of the STOCK row for product, location and year. The year defaults to
        // 2024, the year every approval in this file books into.
        return num(QStringLiteral("SELECT %1 FROM STOCK WHERE pds_id = '%2' AND stk_id = '%3' AND yy = '%4'")
                       .arg(QLatin1String(column), QLatin1String(pds), QLatin1String(stk), QLatin1String(yy)));
    }
    // A process inspection I2 of dispatch W1 dated 5 April 2024: 7 of P1 passed.
    void processInspection()
    {
        // Dispatch W1 has two P1 lines. Sort 1 (process S10) has 5 inspected and 15 left; sort 2
        // (S20) has none inspected. An approval is expected to move only the first.
        exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id) VALUES ('W1')"));
        exec(QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, pds_id, pro_id, sort, qty, i_i_p_qty, shengyu_qty) VALUES ('W1', 'P1', 'S10', 1, 20, 5, 15)"));
        exec(QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, pds_id, pro_id, sort, qty, i_i_p_qty, shengyu_qty) VALUES ('W1', 'P1', 'S20', 2, 20, 0, 20)"));
        // The kind 工序检验 together with pai_m_id W1 is what routes this inspection's approval to the
        // dispatch lines instead of stock.
        exec(QStringLiteral("INSERT INTO P_I_M (p_i_m_id, p_i_m_time, glo, pai_m_id, emp_id, dep_id) VALUES ('I2', '%1', '工序检验', 'W1', 'E1', 'D1')")
                 .arg(date(2024, 4, 5)));
        // Of 10 inspected, 7 passed and 3 failed; the 3 failed split into 1 waste and 2 sent back.
        // Already-passed 7 is what an approval adds to the dispatch line.
        exec(QStringLiteral("INSERT INTO P_I_D (p_i_m_id, ord_m_id, pds_id, uni_id, stk_id, qty, p_i_qty, already_qty, shengyu_qty, was_qty, back_qty) "
                            "VALUES ('I2', 'O1', 'P1', 'PCS', 'L1', 10, 7, 7, 3, 1, 2)"));
    }

    // The report window made by reportWindow or convertReport. It stays null until one of them
    // runs.
    std::unique_ptr<Tsta> st;
    // The inspection window made by inspectionWindow.
    std::unique_ptr<Tp_i> pi;
    // The return window made by returnWindow.
    std::unique_ptr<Tp_o> po;
};

TEST_F(ProductionTest, ReportToInspectionToStockAndBackExactly)
{
    report();
    // A STOCK row already holds P1 at L2: qty_03 1.5 and qty_02 8. An approval must add to qty_03
    // only and leave qty_02 alone.
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, stk_name, qty_03, qty_02) VALUES ('P1', 'L2', '2024', '原料仓', 1.5, 8)"));
    Tsta *w = reportWindow();
    find(w, QStringLiteral("S1"));
    // On an approved report the b4 button carries the conversion label and is enabled, while b1 is
    // hidden.
    EXPECT_EQ(w->b4->text(), QStringLiteral("检验"));
    EXPECT_TRUE(w->b4->isEnabled());
    EXPECT_TRUE(w->b1->isHidden());
    // the open lines only, dated today, the whole open quantity passed
    convertReport(QString());
    // Exactly one box, the success message, is expected from the conversion.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    // The number is the conversion day's digits followed by 0001. The conversion copies employee,
    // department and remark, and records the clerk as key_man. Approval flag, currency and both
    // conversion flags stay null, although the report itself has RMB.
    EXPECT_EQ(count(QStringLiteral("P_I_M"), QStringLiteral("p_i_m_id = '202403150001' AND sta_m_id = 'S1' AND glo = '成品检验' AND emp_id = 'E1' AND "
                                                           "dep_id = 'D1' AND remark = '夜班' AND key_man = 'CLERK' AND p_i_m_time = '2024-03-15 00:00:00' "
                                                           "AND post IS NULL AND cur_id IS NULL AND p_o IS NULL AND was IS NULL")), 1);
    // Only two lines come over: the third report line has nothing open, so it is skipped.
    EXPECT_EQ(count(QStringLiteral("P_I_D")), 2);
    // Both qty and p_i_qty take the open 6, not the reported 10. already_qty equals the passed 6,
    // and the failed quantities are zero.
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("p_i_m_id = '202403150001' AND pds_id = 'P1' AND stk_id = 'L2' AND ord_m_id = 'O1' AND "
                                                           "uni_id = 'PCS' AND memo_ch = '十字' AND qty = 6 AND p_i_qty = 6 AND already_qty = 6 AND "
                                                           "shengyu_qty = 0 AND was_qty = 0 AND back_qty = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("pds_id = 'P2' AND stk_id = 'L1' AND qty = 6 AND p_i_qty = 6")), 1);
    // The report's p_i counter goes from null to "1" with this conversion; the second conversion
    // below makes it "2".
    EXPECT_EQ(str(QStringLiteral("SELECT p_i FROM STA_M")), QStringLiteral("1"));
    // while that inspection waits, the report converts no more
    boxes.clear();
    // An inspection of S1 that is not yet approved blocks a further conversion, with a warning box
    // and nothing written.
    w->b4->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("该日报单所转的检验单中有产品还没有检验，请检验过后再转检验单！！"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);

    // the inspector passes 5 of the 6 P1; approval into March of 2024 at each line's location
    Tp_i *i = inspectionWindow();
    // Modify is clicked before any line edit, so the edit can be saved.
    find(i, QStringLiteral("202403150001"));
    i->Modify->click();
    ASSERT_TRUE(i->p_i_d->locate(QStringLiteral("pds_id"), QStringLiteral("P1")));
    i->p_i_d->edit();
    // Passing 5 of the 6 gives already 5 and open 6 - 5 = 1.
    i->p_i_d->fieldByName(QStringLiteral("p_i_qty"))->setAsFloat(5);
    EXPECT_EQ(i->p_i_d->fieldByName(QStringLiteral("already_qty"))->asFloat(), 5);
    EXPECT_EQ(i->p_i_d->fieldByName(QStringLiteral("shengyu_qty"))->asFloat(), 1);
    boxes.clear();
    // The save is expected to pass its checks with no box at all.
    i->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // Approval: each line books its passed quantity into qty_03 at its own location for 2024, and
    // into the report's first line of that product.
    i->post_b->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // 1.5 + 5 = 6.5: the passed 5 is added to the existing qty_03.
    EXPECT_EQ(stock("qty_03", "P1", "L2"), 6.5);
    EXPECT_EQ(stock("qty_02", "P1", "L2"), 8);
    // P2 had no STOCK row, so approval creates one: qty_03 6 and the name 成品仓, with first_qty and
    // qty_02 left null.
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id = 'P2' AND stk_id = 'L1' AND yy = '2024' AND qty_03 = 6 AND stk_name = '成品仓' AND "
                                                           "first_qty IS NULL AND qty_02 IS NULL")), 1);
    // The two rows are the existing P1/L2 row and the new P2/L1 row; no row is added for P1 at L1.
    EXPECT_EQ(count(QStringLiteral("STOCK")), 2);
    // the report's first line of each product counts what passed
    EXPECT_EQ(count(QStringLiteral("STA_D"), QStringLiteral("pds_id = 'P1' AND stk_id = 'L2' AND p_i_d_qty = 9 AND shengyu_qty = 1")), 1);
    // 0 + 6 = 6 passed and 6 - 6 = 0 open.
    EXPECT_EQ(count(QStringLiteral("STA_D"), QStringLiteral("pds_id = 'P2' AND p_i_d_qty = 6 AND shengyu_qty = 0")), 1);
    // The second P1 line keeps its 3 and 0, because only the first line of each product is moved.
    EXPECT_EQ(count(QStringLiteral("STA_D"), QStringLiteral("pds_id = 'P1' AND stk_id = 'L1' AND p_i_d_qty = 3 AND shengyu_qty = 0")), 1);
    // The approver is recorded as the clerk.
    EXPECT_EQ(count(QStringLiteral("P_I_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);

    // the next conversion offers exactly the remainder, under the report's own number
    convertReport(QStringLiteral("S1"));
    // Passing a number makes the dialog take it as typed, here the report's own number S1.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("p_i_m_id = 'S1'")), 1);
    // Only P1 has anything open left: 6 - 5 = 1, offered as both qty and p_i_qty.
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("p_i_m_id = 'S1' AND pds_id = 'P1' AND qty = 1 AND p_i_qty = 1")), 1);
    EXPECT_EQ(str(QStringLiteral("SELECT p_i FROM STA_M")), QStringLiteral("2"));
    // The second inspection is removed by hand, so it plays no part in the withdrawal figures
    // checked below.
    exec(QStringLiteral("DELETE FROM P_I_D WHERE p_i_m_id = 'S1'"));
    exec(QStringLiteral("DELETE FROM P_I_M WHERE p_i_m_id = 'S1'"));

    // withdrawal restores every figure
    find(i, QStringLiteral("202403150001"));
    boxes.clear();
    // Withdrawal is expected to reverse each booking with no box.
    i->post_o->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // 6.5 - 5 = 1.5, back to the figure before approval.
    EXPECT_EQ(stock("qty_03", "P1", "L2"), 1.5);
    EXPECT_EQ(stock("qty_03", "P2", "L1"), 0);
    // 9 - 5 = 4 passed and 1 + 5 = 6 open, as seeded.
    EXPECT_EQ(count(QStringLiteral("STA_D"), QStringLiteral("pds_id = 'P1' AND stk_id = 'L2' AND p_i_d_qty = 4 AND shengyu_qty = 6")), 1);
    EXPECT_EQ(count(QStringLiteral("STA_D"), QStringLiteral("pds_id = 'P2' AND p_i_d_qty = 0 AND shengyu_qty = 6")), 1);
    // The approval flag becomes '0', not null.
    EXPECT_EQ(count(QStringLiteral("P_I_M"), QStringLiteral("post = '0'")), 1);
}

TEST_F(ProductionTest, ReportConversionPrechecksAndItsCounter)
{
    report();
    // an unapproved inspection of another report does not block; a withdrawn one of this report does
    exec(QStringLiteral("INSERT INTO P_I_M (p_i_m_id, sta_m_id) VALUES ('X1', 'S9')"));
    // convertReport creates the report window here, since st is still null.
    convertReport(QStringLiteral("X2"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    // An inspection of S1 with post '0' still counts as waiting and blocks the button.
    exec(QStringLiteral("UPDATE P_I_M SET post = '0' WHERE p_i_m_id = 'X2'"));
    boxes.clear();
    st->b4->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("该日报单所转的检验单中有产品还没有检验，请检验过后再转检验单！！"));
    // nothing open: refused, counter kept
    exec(QStringLiteral("UPDATE P_I_M SET post = '1' WHERE p_i_m_id = 'X2'"));
    exec(QStringLiteral("UPDATE STA_D SET shengyu_qty = 0"));
    boxes.clear();
    st->b4->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("该生产日报中的产品已全部检验完，您不能再次转检验单！！"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    // The refused click leaves the p_i counter at "1".
    EXPECT_EQ(str(QStringLiteral("SELECT p_i FROM STA_M")), QStringLiteral("1"));
    // a number already taken: the write fails and nothing of it is kept
    exec(QStringLiteral("UPDATE STA_D SET shengyu_qty = 2"));
    convertReport(QStringLiteral("X2"));
    // X2 is taken, so the write fails. One box carries the failure line and the reason line.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机转检验失败 !!\n该代号已经存在，请换一个代号。"));
    // Still two headers, X1 and X2: the failed conversion left no header of its own, and the
    // counter was not raised.
    EXPECT_EQ(count(QStringLiteral("P_I_M")), 2);
    EXPECT_EQ(str(QStringLiteral("SELECT p_i FROM STA_M")), QStringLiteral("1"));
    // an unapproved report offers no conversion
    exec(QStringLiteral("UPDATE STA_M SET post = '0'"));
    // Reloading the now unapproved report disables the conversion button.
    find(st.get(), QStringLiteral("S1"));
    EXPECT_FALSE(st->b4->isEnabled());
}

TEST_F(ProductionTest, ALostReportLineIsReportedAndTheApprovalGoesOn)
{
    report();
    // The conversion gives P1 at L2 with 6 and P2 at L1 with 6.
    convertReport(QString());
    // The report line behind the P2 inspection line is removed before approval.
    exec(QStringLiteral("DELETE FROM STA_D WHERE pds_id = 'P2'"));
    Tp_i *i = inspectionWindow();
    find(i, QStringLiteral("202403150001"));
    boxes.clear();
    // Approval shows one error box naming report S1, then carries on with the other lines.
    i->post_b->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请注意：日报单号为 S1 的单据数据已经丢失，请求管理员查证！！\r丢失原因：有的用户进行了非法删除操作！！"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    // the stock of that line is still booked and the approval committed
    EXPECT_EQ(stock("qty_03", "P2", "L1"), 6);
    // The surviving P1 line moves as usual: 4 + 6 = 10 passed and 6 - 6 = 0 open.
    EXPECT_EQ(count(QStringLiteral("STA_D"), QStringLiteral("pds_id = 'P1' AND stk_id = 'L2' AND p_i_d_qty = 10 AND shengyu_qty = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("P_I_M"), QStringLiteral("post = '1'")), 1);
    boxes.clear();
    // Withdrawal shows the same box and still takes the P2 stock back to 0.
    i->post_o->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请注意：日报单号为 S1 的单据数据已经丢失，请求管理员查证！！\r丢失原因：有的用户进行了非法删除操作！！"));
    EXPECT_EQ(stock("qty_03", "P2", "L1"), 0);
    EXPECT_EQ(count(QStringLiteral("P_I_M"), QStringLiteral("post = '0'")), 1);
}

TEST_F(ProductionTest, AProcessInspectionMovesTheFirstDispatchLineAndNoStock)
{
    processInspection();
    Tp_i *i = inspectionWindow();
    find(i, QStringLiteral("I2"));
    boxes.clear();
    // A process inspection books onto the dispatch instead of stock.
    i->post_b->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // Only the first line by sort moves: 5 + 7 = 12 inspected and 15 - 7 = 8 left.
    EXPECT_EQ(num(QStringLiteral("SELECT i_i_p_qty FROM PAIGONG_D WHERE pro_id = 'S10'")), 12);
    EXPECT_EQ(num(QStringLiteral("SELECT shengyu_qty FROM PAIGONG_D WHERE pro_id = 'S10'")), 8);
    // The second dispatch line of the same product stays at 0.
    EXPECT_EQ(num(QStringLiteral("SELECT i_i_p_qty FROM PAIGONG_D WHERE pro_id = 'S20'")), 0);
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);
    // Withdrawal reverses the same line: 12 - 7 = 5 and 8 + 7 = 15.
    i->post_o->click();
    EXPECT_EQ(num(QStringLiteral("SELECT i_i_p_qty FROM PAIGONG_D WHERE pro_id = 'S10'")), 5);
    EXPECT_EQ(num(QStringLiteral("SELECT shengyu_qty FROM PAIGONG_D WHERE pro_id = 'S10'")), 15);
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);
    // a lost dispatch: reported, withdrawal and approval go on
    exec(QStringLiteral("DELETE FROM PAIGONG_D"));
    boxes.clear();
    i->post_b->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请注意：派工单号为 W1 的单据数据已经丢失，请求管理员查证！！\r丢失原因：有的用户进行了非法删除操作！！"));
    boxes.clear();
    i->post_o->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请注意：派工单号为 W1 的单据数据已经丢失，请求管理员查证！！\r丢失原因：某用户进行了非法删除操作！！"));
    EXPECT_EQ(count(QStringLiteral("P_I_M"), QStringLiteral("post = '0'")), 1);
    // an inspection of no kind books nothing at all
    exec(QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, pds_id, qty, i_i_p_qty) VALUES ('W1', 'P1', 20, 5)"));
    exec(QStringLiteral("UPDATE P_I_M SET glo = NULL"));
    find(i, QStringLiteral("I2"));
    i->post_b->click();
    EXPECT_EQ(num(QStringLiteral("SELECT i_i_p_qty FROM PAIGONG_D")), 5);
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);
}

TEST_F(ProductionTest, TheReturnAndWasteConversionsRunOnceEach)
{
    processInspection();
    // Remark, name and process on the inspection line are what the return line must copy.
    exec(QStringLiteral("UPDATE P_I_D SET remark = '毛刺', pds_name = '螺丝', pro_id = 'S10'"));
    // A second line with nothing sent back, which the return must leave out.
    exec(QStringLiteral("INSERT INTO P_I_D (p_i_m_id, ord_m_id, pds_id, uni_id, stk_id, qty, p_i_qty, already_qty, shengyu_qty, was_qty, back_qty) "
                        "VALUES ('I2', 'O1', 'P2', 'BOX', 'L1', 4, 4, 4, 0, 0, 0)"));
    // The header is approved and given currency, remark and a report number, all of which the
    // return header must copy.
    exec(QStringLiteral("UPDATE P_I_M SET post = '1', cur_id = 'RMB', remark = '返工', sta_m_id = 'S7'"));
    Tp_i *i = inspectionWindow();
    find(i, QStringLiteral("I2"));
    // On an inspection the b4 button carries the return label, b3 the waste label, and the glo box
    // shows the kind.
    EXPECT_EQ(i->b4->text(), QStringLiteral("退回"));
    EXPECT_EQ(i->b3->text(), QStringLiteral("废品"));
    EXPECT_EQ(i->glo->text(), QStringLiteral("工序检验"));
    QString proposed;
    // The number dialog handler records the proposed number, clears it so a number is generated,
    // then confirms with OK.
    modals.onNext([&proposed](QWidget *d) {
        auto *n = static_cast<Tnumber *>(d);
        proposed = n->num->text();
        n->num->setText(QString());
        n->okClick();
        return int(mrOk);
    });
    boxes.clear();
    i->b4->click();
    // The dialog proposes the inspection's own number.
    EXPECT_EQ(proposed, QStringLiteral("I2"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    // A process inspection gives the style 物料退回. Inspection number, dispatch, report, currency,
    // employee, department and remark come from the inspection header. The number is generated
    // from today and the approval flag is null.
    EXPECT_EQ(count(QStringLiteral("P_O_M"), QStringLiteral("p_o_m_id = '202403150001' AND style = '物料退回' AND p_i_m_id = 'I2' AND pai_m_id = 'W1' AND "
                                                           "sta_m_id = 'S7' AND cur_id = 'RMB' AND emp_id = 'E1' AND dep_id = 'D1' AND remark = '返工' AND "
                                                           "key_man = 'CLERK' AND p_o_m_time = '2024-03-15 00:00:00' AND post IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("P_O_D")), 1);
    // P_O_D.p_i_qty takes the inspection line's qty 10, already_qty its passed 7, and p_o_qty its
    // back_qty 2. The remark goes into rempark and sort stays null.
    EXPECT_EQ(count(QStringLiteral("P_O_D"), QStringLiteral("p_o_m_id = '202403150001' AND pds_id = 'P1' AND ord_m_id = 'O1' AND uni_id = 'PCS' AND "
                                                           "pro_id = 'S10' AND p_i_qty = 10 AND already_qty = 7 AND p_o_qty = 2 AND rempark = '毛刺' AND "
                                                           "sort IS NULL")), 1);
    // The inspection's p_o flag becomes "1"; this flag is what blocks a second return.
    EXPECT_EQ(str(QStringLiteral("SELECT p_o FROM P_I_M")), QStringLiteral("1"));
    // The waste conversion takes the typed number I2.
    confirmNumber(QStringLiteral("I2"));
    i->b3->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("WAS")), 1);
    // One WAS row for the one line with waste. qty is was_qty 1, i_i_m_id is '/', the class G1
    // comes from the product, the location L1 from the line, and the time is today.
    EXPECT_EQ(count(QStringLiteral("WAS"), QStringLiteral("p_i_m_id = 'I2' AND i_i_m_id = '/' AND pds_id = 'P1' AND glo_id = 'G1' AND stk_id = 'L1' AND "
                                                         "uni_id = 'PCS' AND remark = '毛刺' AND qty = 1 AND was_time = '2024-03-15 00:00:00'")), 1);
    EXPECT_EQ(str(QStringLiteral("SELECT was FROM P_I_M")), QStringLiteral("1"));
    // After each conversion has run once, both buttons refuse with the same warning.
    for (QPushButton *b : {i->b4, i->b3}) {
        boxes.clear();
        b->click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("此单据已有过转单操作，不能再次转单！！"));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    }
    // The refused clicks added nothing.
    EXPECT_EQ(count(QStringLiteral("P_O_M")), 1);
    EXPECT_EQ(count(QStringLiteral("WAS")), 1);
}

// Report to inspection, inspection to return and to waste: each written row takes
// every column from its source document as it stands (the products renamed and given
// other units and locations since count for nothing); only the waste rows' class is
// the product's own, read at the conversion.
TEST_F(ProductionTest, EachConversionTakesEveryColumnFromItsSource)
{
    report();
    // The product is changed after the report was made. The conversions must still copy names,
    // units and locations from their source rows, while the waste class follows this change.
    exec(QStringLiteral("UPDATE PDS SET pds_name = '改名', uni_id = 'BOX', stk_id = 'L1', glo_id = 'G2'"));
    convertReport(QString());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    // rows joins the columns with '|'. The header shows only the date and the kind 成品检验 for a
    // report conversion.
    EXPECT_EQ(rows(QStringLiteral("SELECT p_i_m_id, p_i_m_time, sta_m_id, emp_id, dep_id, remark, glo, pai_m_id, cur_id, post, p_o, was, "
                                  "key_man FROM P_I_M")),
              QStringList{QStringLiteral("202403150001|2024-03-15|S1|E1|D1|夜班|成品检验|-|-|-|-|-|CLERK")});
    // Ordering by row_key pins the line order for the comparison.
    EXPECT_EQ(rows(QStringLiteral("SELECT p_i_m_id, ord_m_id, pds_id, pds_name, uni_id, stk_id, memo_ch, qty, p_i_qty, already_qty, "
                                  "shengyu_qty, was_qty, back_qty, pro_id, sort, remark FROM P_I_D ORDER BY row_key")),
              QStringList({QStringLiteral("202403150001|O1|P1|螺丝|PCS|L2|十字|6|6|6|0|0|0|-|-|-"),
                           QStringLiteral("202403150001|O1|P2|螺母|BOX|L1|六角|6|6|6|0|0|0|-|-|-")}));

    // the inspector passes 3 of P1, scraps 1 and sends 2 back; the inspection approved
    exec(QStringLiteral("UPDATE P_I_D SET p_i_qty = 3, already_qty = 3, shengyu_qty = 3, was_qty = 1, back_qty = 2, remark = '毛刺', "
                        "pro_id = 'S10' WHERE pds_id = 'P1'"));
    // Approval flag, currency and dispatch are set directly in the table, not through the window.
    exec(QStringLiteral("UPDATE P_I_M SET post = '1', cur_id = 'RMB', pai_m_id = 'W1'"));
    Tp_i *i = inspectionWindow();
    find(i, QStringLiteral("202403150001"));
    // An empty answer generates a number. It matches the inspection's own number because each kind
    // of document numbers in its own table.
    confirmNumber(QString());
    i->b4->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    // A finished-goods inspection gives the style 成品退回. The report S1 and the remark come from the
    // inspection header.
    EXPECT_EQ(rows(QStringLiteral("SELECT p_o_m_id, p_o_m_time, style, sta_m_id, p_i_m_id, pai_m_id, cur_id, emp_id, dep_id, remark, post, "
                                  "key_man FROM P_O_M")),
              QStringList{QStringLiteral("202403150001|2024-03-15|成品退回|S1|202403150001|W1|RMB|E1|D1|夜班|-|CLERK")});
    // The figures 6, 3 and 2 are the inspection line's qty, passed and back quantities.
    EXPECT_EQ(rows(QStringLiteral("SELECT p_o_m_id, ord_m_id, pds_id, pds_name, uni_id, pro_id, p_i_qty, already_qty, p_o_qty, rempark, sort "
                                  "FROM P_O_D")),
              QStringList{QStringLiteral("202403150001|O1|P1|螺丝|PCS|S10|6|3|2|毛刺|-")});
    confirmNumber(QString());
    i->b3->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    // Name, unit and location L2 come from the inspection line, while the class G2 is the
    // product's current one.
    EXPECT_EQ(rows(QStringLiteral("SELECT p_i_m_id, i_i_m_id, was_time, pds_id, pds_name, stk_id, uni_id, glo_id, qty, remark FROM WAS")),
              QStringList{QStringLiteral("202403150001|/|2024-03-15|P1|螺丝|L2|PCS|G2|1|毛刺")});
}

TEST_F(ProductionTest, NothingToReturnOrWasteAndTheKindsOfReturn)
{
    processInspection();
    // With no failed quantity, each conversion has nothing to carry.
    exec(QStringLiteral("UPDATE P_I_D SET was_qty = 0, back_qty = 0"));
    exec(QStringLiteral("UPDATE P_I_M SET post = '1'"));
    Tp_i *i = inspectionWindow();
    find(i, QStringLiteral("I2"));
    // Each case pairs a button with its information message and the flag column it must leave
    // null.
    struct Case { QPushButton *button; const char *text; const char *counter; } cases[] = {
        {i->b4, "此次检验中没有退回的产品！！", "p_o"}, {i->b3, "此次检验中没有废品可转！！", "was"}};
    for (const Case &c : cases) {
        boxes.clear();
        c.button->click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
        // The refused conversion does not set its flag.
        EXPECT_TRUE(scalar(QStringLiteral("SELECT %1 FROM P_I_M").arg(QLatin1String(c.counter))).isNull());
    }
    // a finished-goods inspection returns finished goods; one of no kind, of no style
    struct Kind { const char *glo; const char *style; } kinds[] = {{"成品检验", "成品退回"}, {"", ""}};
    int n = 0;
    for (const Kind &k : kinds) {
        // Clearing p_o re-allows the return after the previous pass.
        exec(QStringLiteral("UPDATE P_I_M SET glo = '%1', p_o = NULL").arg(QString::fromUtf8(k.glo)));
        // back_qty is restored each pass so a line is carried.
        exec(QStringLiteral("UPDATE P_I_D SET back_qty = 2"));
        // The reload makes the window see the changed kind and flag.
        find(i, QStringLiteral("I2"));
        // R1 and R2 keep the two returns apart.
        const QString number = QStringLiteral("R%1").arg(++n);
        confirmNumber(number);
        i->b4->click();
        // coalesce makes a null style compare equal to the empty expected style.
        EXPECT_EQ(str(QStringLiteral("SELECT coalesce(style, '') FROM P_O_M WHERE p_o_m_id = '%1'").arg(number)), QString::fromUtf8(k.style));
    }
}

TEST_F(ProductionTest, InspectionLineRules)
{
    Tp_i *i = inspectionWindow();
    i->Add->click();
    // A new inspection starts with no kind.
    EXPECT_TRUE(i->p_i_m->fieldByName(QStringLiteral("glo"))->isNull());
    i->p_i_d->append();
    Field *f = i->p_i_d->fieldByName(QStringLiteral("qty"));
    // With qty 10 and no passed quantity typed, the line counts as all passed.
    f->setAsFloat(10);
    auto l = [i](const char *name) { return i->p_i_d->fieldByName(QLatin1String(name)); };
    // all passed: nothing may be split
    EXPECT_THROW(l("was_qty")->setAsFloat(1), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("此产品检验全部合格!!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    // Passing 8 of 10 gives already 8 and failed 10 - 8 = 2.
    l("p_i_qty")->setAsFloat(8);
    EXPECT_EQ(l("already_qty")->asFloat(), 8);
    EXPECT_EQ(l("shengyu_qty")->asFloat(), 2);
    // Entering waste derives the back quantity from the rest of the failed: 2 - 0.5 = 1.5.
    l("was_qty")->setAsFloat(0.5);
    EXPECT_EQ(l("back_qty")->asFloat(), 1.5);
    // Each value is refused with its box and a SilentAbort: 3 and 2.5 exceed the 2 failed, and
    // negatives are refused outright.
    struct Case { const char *field; double value; const char *text; } cases[] = {
        {"was_qty", 3, "您输入的数量不能大于不合格量!!"}, {"back_qty", 2.5, "您输入的数量不能大于不合格量!!"},
        {"was_qty", -1, "您不能输入负数!!"}, {"back_qty", -1, "您不能输入负数!!"}};
    for (const Case &c : cases) {
        EXPECT_THROW(l(c.field)->setAsFloat(c.value), SilentAbort) << c.field;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.text));
    }
    // The refused entries left the waste at 0.5.
    EXPECT_EQ(l("was_qty")->asFloat(), 0.5);
    // Setting back_qty does not recompute was_qty.
    l("back_qty")->setAsFloat(2);
    EXPECT_EQ(l("was_qty")->asFloat(), 0.5);
    // raising the passed quantity leaves the split as it was
    l("p_i_qty")->setAsFloat(9.5);
    EXPECT_EQ(l("shengyu_qty")->asFloat(), 0.5);
    EXPECT_EQ(l("was_qty")->asFloat(), 0.5);
    EXPECT_EQ(l("back_qty")->asFloat(), 2);
}

TEST_F(ProductionTest, AFinishedGoodsInspectionIsSavedOnlyWithALocationOnEveryLine)
{
    report();
    convertReport(QString());
    // The P2 line loses its location after conversion.
    exec(QStringLiteral("UPDATE P_I_D SET stk_id = NULL WHERE pds_id = 'P2'"));
    Tp_i *i = inspectionWindow();
    find(i, QStringLiteral("202403150001"));
    i->Modify->click();
    // The cursor is put on the first line, P1, which has a location, so the refusal has to come
    // from checking the other line.
    i->p_i_d->first();
    boxes.clear();
    i->Post->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("库位代号一定要输入!!"));
    // The refused save keeps the window in modify mode.
    EXPECT_EQ(i->mode, QStringLiteral("m"));
    // a location removed since it was typed
    ASSERT_TRUE(i->p_i_d->locate(QStringLiteral("pds_id"), QStringLiteral("P2")));
    i->p_i_d->edit();
    i->p_i_d->fieldByName(QStringLiteral("stk_id"))->setAsString(QStringLiteral("L1"));
    // L1 is removed from STK after it was typed, so the save's existence check refuses it.
    exec(QStringLiteral("DELETE FROM STK WHERE stk_id = 'L1'"));
    boxes.clear();
    i->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("库位代号不存在!"));
    EXPECT_EQ(i->mode, QStringLiteral("m"));
    // With L1 back in STK, the same save goes through.
    exec(QStringLiteral("INSERT INTO STK (stk_id, stk_name) VALUES ('L1', '成品仓')"));
    boxes.clear();
    i->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("stk_id = 'L1'")), 1);
}

// A hand-entered inspection: the save's checks, in order, each in a plain box; then
// the number from the inspection's own date and the product's unit and name (not
// its location) on the line.
TEST_F(ProductionTest, InspectionSaveChecksInPlainBoxesThenTheNumber)
{
    Tp_i *i = inspectionWindow();
    i->Add->click();
    EXPECT_EQ(i->mode, QStringLiteral("a"));
    auto h = [i](const char *name) { return i->p_i_m->fieldByName(QLatin1String(name)); };
    auto l = [i](const char *name) { return i->p_i_d->fieldByName(QLatin1String(name)); };
    // Each step fills one more field, and the save then reports the next empty one. The steps
    // build on each other, so their order matters.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[&] { h("p_i_m_time")->clear(); }, "检验时间不能为空！！"},
        {[&] { h("p_i_m_time")->setAsDateTime(QDateTime(QDate(2024, 1, 31), QTime(0, 0))); }, "检验员工不能为空！！"},
        {[&] { h("emp_id")->setAsString(QStringLiteral("E1")); }, "部门代号不能为空！！"},
        {[&] { h("dep_id")->setAsString(QStringLiteral("D1")); i->p_i_d->append(); }, "订单单号不能为空！！"},
        {[&] { l("ord_m_id")->setAsString(QStringLiteral("O1")); }, "产品代号不能为空！！"},
        // a product without a unit: its empty unit is refused by the unit's check
        {[&] {
             exec(QStringLiteral("UPDATE PDS SET uni_id = NULL WHERE pds_id = 'P2'"));
             EXPECT_THROW(l("pds_id")->setAsString(QStringLiteral("P2")), SilentAbort);
         }, "单位代号不能为空！！"},
    };
    // Each save is refused with one custom box, stays in add mode and writes no header.
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        i->Post->click();
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Custom) << s.text;
        EXPECT_EQ(i->mode, QStringLiteral("a"));
        EXPECT_EQ(count(QStringLiteral("P_I_M")), 0);
    }
    // another product brings its unit and name, not its location
    l("pds_id")->setAsString(QStringLiteral("P1"));
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("PCS"));
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("螺丝"));
    EXPECT_TRUE(l("stk_id")->asString().isEmpty());
    boxes.clear();
    i->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // After the save the window is back in browse mode. The number comes from the inspection date
    // 2024-01-31 plus 0001.
    EXPECT_EQ(i->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("P_I_M"), QStringLiteral("p_i_m_id = '202401310001' AND key_man = 'CLERK' AND glo IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("p_i_m_id = '202401310001' AND pds_id = 'P1' AND uni_id = 'PCS' AND pds_name = '螺丝' AND stk_id IS NULL")), 1);
}

TEST_F(ProductionTest, ReportSaveChecksAndNumbering)
{
    // P3 has a location but no unit, so choosing it leaves the unit empty.
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, stk_id) VALUES ('P3', '垫片', 'L1')"));
    Tsta *w = reportWindow();
    w->Add->click();
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    // the clerk's code is no employee code
    EXPECT_EQ(boxes.lastText(), QStringLiteral("员工代号不存在!"));
    // The refused employee code leaves the header's emp_id empty.
    EXPECT_TRUE(w->sta_m->fieldByName(QStringLiteral("emp_id"))->asString().isEmpty());
    auto h = [w](const char *name) { return w->sta_m->fieldByName(QLatin1String(name)); };
    auto l = [w](const char *name) { return w->sta_d->fieldByName(QLatin1String(name)); };
    // The steps build on each other; each save reports the next missing field and writes no
    // header.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[&] { h("sta_m_time")->clear(); }, "日报时间一定要输入!!"},
        {[&] { h("sta_m_time")->setAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0))); w->sta_d->append(); }, "产品代号一定要输入!!"},
        // a product without a unit: its empty unit is refused by the unit's check
        {[&] { EXPECT_THROW(l("pds_id")->setAsString(QStringLiteral("P3")), SilentAbort); }, "单位代号一定要输入!!"},
        {[&] { l("pds_id")->setAsString(QStringLiteral("P1")); }, "数量一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(count(QStringLiteral("STA_M")), 0);
    }
    // the product brought its unit, name, location and description
    EXPECT_EQ(l("stk_id")->asString(), QStringLiteral("L1"));
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("螺丝"));
    // Typing the reported quantity resets passed to 0 and sets open to the same 12, overriding the
    // 3 typed before.
    l("p_i_d_qty")->setAsFloat(3);
    l("sta_d_qty")->setAsFloat(12);
    EXPECT_EQ(l("p_i_d_qty")->asFloat(), 0);
    EXPECT_EQ(l("shengyu_qty")->asFloat(), 12);
    // An unknown order is refused with its box and a SilentAbort.
    EXPECT_THROW(l("ord_m_id")->setAsString(QStringLiteral("NOPE")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("订单单号不存在!"));
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // The report number comes from the report date 2024-02-29 plus 0001, and the line keeps 12
    // reported, 0 passed and 12 open.
    EXPECT_EQ(count(QStringLiteral("STA_D"), QStringLiteral("sta_m_id = '202402290001' AND pds_id = 'P1' AND uni_id = 'PCS' AND stk_id = 'L1' AND sta_d_qty = 12 AND p_i_d_qty = 0 AND "
                                                           "shengyu_qty = 12")), 1);
    EXPECT_EQ(count(QStringLiteral("STA_M"), QStringLiteral("sta_m_id = '202402290001' AND key_man = 'CLERK'")), 1);
    // the report's own approval moves nothing
    w->post_b->click();
    EXPECT_EQ(count(QStringLiteral("STA_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);
    EXPECT_TRUE(w->b4->isEnabled());
}

TEST_F(ProductionTest, AReturnSavesItsChecksAndItsApprovalMovesNothing)
{
    // Inspection I9, there to be linked by code below. It has no dispatch but has a kind and
    // report.
    exec(QStringLiteral("INSERT INTO P_I_M (p_i_m_id, pai_m_id, cur_id, emp_id, dep_id, sta_m_id, glo) VALUES ('I9', NULL, 'RMB', 'E1', 'D1', 'S3', '成品检验')"));
    Tp_o *w = returnWindow();
    w->Add->click();
    auto h = [w](const char *name) { return w->p_o_m->fieldByName(QLatin1String(name)); };
    auto l = [w](const char *name) { return w->p_o_d->fieldByName(QLatin1String(name)); };
    // The first save fails on the employee with nothing filled, so the date is already set on Add;
    // the third step clears it to reach its check.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "退回员工一定要输入!!"},
        {[&] { h("emp_id")->setAsString(QStringLiteral("E1")); }, "部门代号一定要输入!!"},
        {[&] { h("dep_id")->setAsString(QStringLiteral("D1")); h("p_o_m_time")->clear(); }, "退回时间一定要输入!!"},
        {[&] { h("p_o_m_time")->setAsDateTime(QDateTime(QDate(2024, 1, 9), QTime(0, 0))); w->p_o_d->append(); }, "退货数量一定要输入!!"},
        {[&] { l("p_o_qty")->setAsFloat(2); }, "产品编号一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(count(QStringLiteral("P_O_M")), 0);
    }
    // Choosing P2 brings its unit BOX.
    l("pds_id")->setAsString(QStringLiteral("P2"));
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("BOX"));
    // Linking by typed code copies nothing from I9: the style stays null.
    h("p_i_m_id")->setAsString(QStringLiteral("I9"));
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // The number comes from the return date 2024-01-09 plus 0001.
    EXPECT_EQ(count(QStringLiteral("P_O_M"), QStringLiteral("p_o_m_id = '202401090001' AND p_i_m_id = 'I9' AND style IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("P_O_D"), QStringLiteral("p_o_m_id = '202401090001' AND pds_id = 'P2' AND p_o_qty = 2")), 1);
    // Approving a return sets its flag but moves no stock and leaves the linked inspection's flags
    // alone.
    w->post_b->click();
    EXPECT_EQ(count(QStringLiteral("P_O_M"), QStringLiteral("post = '1'")), 1);
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);
    EXPECT_EQ(count(QStringLiteral("P_I_M"), QStringLiteral("post IS NULL AND p_o IS NULL")), 1);
    // Withdrawal sets the flag to '0'.
    w->post_o->click();
    EXPECT_EQ(count(QStringLiteral("P_O_M"), QStringLiteral("post = '0'")), 1);
}


// The report's grid buttons: the order, the product among that order's lines only, the
// unit, the location and the expected day, each into the line; nothing while browsing.
TEST_F(ProductionTest, TheReportsGridButtonsFillTheLine)
{
    // O1 has two lines (P1, P2) and O2 one (P1), so the product list can be checked for filtering
    // by order.
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('O2', 'C1')"));
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty) VALUES ('O1', 'P1', 5), ('O1', 'P2', 6), ('O2', 'P1', 7)"));
    Tsta *w = reportWindow();
    w->Add->click();
    w->sta_d->append();
    Field *column = nullptr;
    auto l = [w](const char *f) { return w->sta_d->fieldByName(QLatin1String(f)); };
    int offered = -1;
    // Each case gives the column whose button is pressed, how its dialog is answered, the field
    // expected to change and the expected start of its value.
    struct Case { const char *column; std::function<void()> answer; const char *field; QString value; } cases[] = {
        {"ord_m_id", [this] { pick(QStringLiteral("ord_m_id"), QStringLiteral("O1")); }, "ord_m_id", QStringLiteral("O1")},
        {"pds_id", [this, &offered] {
             // The product dialog is answered by hand: it counts the rows offered, moves to P2 and
             // double-clicks it. It returns mrCancel, yet the pick still lands in the line.
             modals.onNext([&offered](QWidget *d) {
                 DataSet *rows = static_cast<Tfind *>(d)->DBGrid->dataSource()->dataSet();
                 offered = rows->recordCount();
                 EXPECT_TRUE(rows->locate(QStringLiteral("pds_id"), QStringLiteral("P2")));
                 static_cast<Tfind *>(d)->DBGridDblClick();
                 return int(mrCancel);
             });
         }, "pds_id", QStringLiteral("P2")},
        {"uni_name", [this] { pick(QStringLiteral("uni_id"), QStringLiteral("PCS")); }, "uni_id", QStringLiteral("PCS")},
        {"stk_name", [this] { pick(QStringLiteral("stk_id"), QStringLiteral("L2")); }, "stk_id", QStringLiteral("L2")},
        {"sta_d_time", [this] { chooseDate(QDate(2024, 3, 20)); }, "sta_d_time", QStringLiteral("2024-03-20")},
    };
    for (const Case &c : cases) {
        c.answer();
        // The dialog count taken before each click shows that exactly one dialog opened.
        const int before = modals.shownClasses().size();
        column = l(c.column);
        emit w->DBGridExt->editButtonClicked(column);
        EXPECT_EQ(modals.shownClasses().size(), before + 1) << c.column;
        // startsWith lets the date field carry a time after the day.
        EXPECT_TRUE(l(c.field)->asString().startsWith(c.value)) << c.column << ": " << l(c.field)->asString().toStdString();
    }
    // the product was chosen among the order's two lines and brought its name
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("螺母"));
    // Once back in browse mode, a grid button opens no dialog.
    w->Cancel->click();
    const int shown = modals.shownClasses().size();
    emit w->DBGridExt->editButtonClicked(w->sta_d->findField(QStringLiteral("ord_m_id")));
    EXPECT_EQ(modals.shownClasses().size(), shown);
}

// An inspection linked to a report by a double click takes the report's currency and
// a kind of its own, which books nothing; its lookups and grid buttons fill their fields.
TEST_F(ProductionTest, TheInspectionsLinkAndButtons)
{
    report();
    Tp_i *w = inspectionWindow();
    auto h = [w](const char *f) { return w->p_i_m->fieldByName(QLatin1String(f)); };
    auto l = [w](const char *f) { return w->p_i_d->fieldByName(QLatin1String(f)); };
    w->Add->click();
    // The queued pick answers the report lookup that the double click opens.
    pick(QStringLiteral("sta_m_id"), QStringLiteral("S1"));
    emit w->sta_m_id->doubleClicked();
    EXPECT_EQ(h("sta_m_id")->asString(), QStringLiteral("S1"));
    EXPECT_EQ(h("cur_id")->asString(), QStringLiteral("RMB"));
    // Linking to a report sets the kind 日报检验 and shows it, along with the report's currency.
    EXPECT_EQ(h("glo")->asString(), QStringLiteral("日报检验"));
    EXPECT_EQ(w->glo->text(), QStringLiteral("日报检验"));
    // No report lines are copied into the inspection.
    EXPECT_EQ(w->p_i_d->recordCount(), 0);
    // the chosen codes reach their fields as the boxes are left
    pick(QStringLiteral("dep_id"), QStringLiteral("D1"));
    emit w->dep_id->doubleClicked();
    // pushText commits the box text to the field, after which its name is looked up.
    w->dep_id->pushText();
    pick(QStringLiteral("emp_id"), QStringLiteral("E1"));
    emit w->emp_id->doubleClicked();
    w->emp_id->pushText();
    EXPECT_EQ(h("dep_name")->asString(), QStringLiteral("生产部"));
    EXPECT_EQ(h("emp_name")->asString(), QStringLiteral("张三"));
    w->p_i_d->append();
    // Each case pairs the grid column with its lookup key, the field filled and the code chosen.
    struct Case { const char *column, *key, *field, *value; } cases[] = {
        {"ord_m_id", "ord_m_id", "ord_m_id", "O1"}, {"pds_id", "pds_id", "pds_id", "P2"},
        {"uni_name", "uni_id", "uni_id", "PCS"}, {"stk_name", "stk_id", "stk_id", "L2"}};
    for (const Case &c : cases) {
        pick(QLatin1String(c.key), QLatin1String(c.value));
        emit w->DBGridExt->editButtonClicked(l(c.column));
        EXPECT_EQ(l(c.field)->asString(), QLatin1String(c.value)) << c.column;
    }
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("螺母"));
    // Two inspected and two passed give the line its quantities, so the save can pass.
    l("qty")->setAsFloat(2);
    l("p_i_qty")->setAsFloat(2);
    boxes.clear();
    w->Post->click();
    ASSERT_EQ(w->mode, QStringLiteral("n")) << boxes.lastText().toStdString();
    // such an inspection moves neither stock nor the report
    w->post_b->click();
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT sum(p_i_d_qty) FROM STA_D")), 7);
}

// A return linked to an inspection by a double click takes its dispatch, currency,
// employee and department, not its report, kind or lines; its grid buttons fill the line.
TEST_F(ProductionTest, TheReturnsLinkAndButtons)
{
    processInspection();
    // Report S9 exists and the inspection points to it, so a copied report number would show up.
    exec(QStringLiteral("INSERT INTO STA_M (sta_m_id) VALUES ('S9')"));
    exec(QStringLiteral("UPDATE P_I_M SET sta_m_id = 'S9', cur_id = 'RMB'"));
    Tp_o *w = returnWindow();
    auto h = [w](const char *f) { return w->p_o_m->fieldByName(QLatin1String(f)); };
    auto l = [w](const char *f) { return w->p_o_d->fieldByName(QLatin1String(f)); };
    w->Add->click();
    pick(QStringLiteral("p_i_m_id"), QStringLiteral("I2"));
    // The double click takes dispatch, currency, employee and department from I2.
    emit w->p_i_m_id->doubleClicked();
    EXPECT_EQ(h("p_i_m_id")->asString(), QStringLiteral("I2"));
    EXPECT_EQ(h("pai_m_id")->asString(), QStringLiteral("W1"));
    EXPECT_EQ(h("cur_id")->asString(), QStringLiteral("RMB"));
    EXPECT_EQ(h("emp_id")->asString(), QStringLiteral("E1"));
    EXPECT_EQ(h("dep_id")->asString(), QStringLiteral("D1"));
    // The inspection's report and kind are not carried over.
    EXPECT_TRUE(h("sta_m_id")->isNull());
    EXPECT_TRUE(h("style")->isNull());
    EXPECT_EQ(w->p_o_d->recordCount(), 0);
    w->p_o_d->append();
    struct Case { const char *column, *key, *field, *value; } cases[] = {
        {"ord_m_id", "ord_m_id", "ord_m_id", "O1"}, {"pds_id", "pds_id", "pds_id", "P2"}, {"uni_name", "uni_id", "uni_id", "PCS"}};
    for (const Case &c : cases) {
        pick(QLatin1String(c.key), QLatin1String(c.value));
        emit w->DBGridExt->editButtonClicked(l(c.column));
        EXPECT_EQ(l(c.field)->asString(), QLatin1String(c.value)) << c.column;
    }
    // Picking P2 also brought its name.
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("螺母"));
}

} // namespace
