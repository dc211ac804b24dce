// The opening-stock window: its approval sets (never adds to) the opening quantity of
// the year's stock rows, creating them named after their location; withdrawal sets
// it to 0; and the receiving-return window, whose approval only marks the return.

#include "stock_fixture.h"

#include <o_i_unit.h>
#include <stk_open_unit.h>
#include <stock_windows.h>
#include <windows.h>

namespace {

class OpeningStockTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        // Each test gets a freshly created window over the fixture's data, and TearDown deletes it
        // before the base teardown runs.
        w = new Tstk_open(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        StockDocTest::TearDown();
    }
    // A saved opening of the date with lines (product, location, quantity).
    void opening(const QString &key, const QDate &date, const QVector<std::tuple<const char *, const char *, double>> &lines)
    {
        // The header is written straight to the table rather than through the window, so it starts
        // unapproved; the same key joins the header to its lines.
        exec(QStringLiteral("INSERT INTO STK1_M (stk1_m_id, stk1_m_time, stk1_id, emp_id) VALUES ('%1', '%2', 'E1', 'E1')")
                 .arg(key, Connection::dateText(date)));
        // Every line gets unit PCS whatever its product; the quantity goes through a second arg()
        // as a double, so 4.5 is written as 4.5.
        for (const auto &[pds, stk, qty] : lines)
            exec(QStringLiteral("INSERT INTO STK1_D (stk1_m_id, pds_id, stk_id, uni_id, qty) VALUES ('%1', '%2', '%3', 'PCS', %4)")
                     .arg(key, QLatin1String(pds), QLatin1String(stk)).arg(qty));
    }
    // A shortcut to a field of the window's current detail line; the tests below set fields on
    // whichever line is current.
    Field *l(const char *name) { return w->stk1_d->fieldByName(QLatin1String(name)); }
    Tstk_open *w = nullptr;
};

// Setting, not adding, is what this test checks: P1/L1/2024 starts at first_qty 7, so adding K1's
// 25 would give 32, while the expected value is 25.
TEST_F(OpeningStockTest, ApprovalSetsTheOpeningQuantityAndWithdrawalClearsIt)
{
    // P1 at L1 has a row of 2024 with movements; P2 at L2 has none
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, stk_name, first_qty, qty_01, qty_02o) VALUES ('P1', 'L1', '2024', '成品仓', 7, 3, 1)"));
    // K1 and K2 share the year 2024 and differ only in date; K3 is dated in 2023, so its approval
    // must pick the 2023 row by year.
    opening(QStringLiteral("K1"), QDate(2024, 1, 1), {{"P1", "L1", 25}, {"P2", "L2", 4.5}});
    opening(QStringLiteral("K2"), QDate(2024, 6, 30), {{"P1", "L1", 30}});
    opening(QStringLiteral("K3"), QDate(2023, 12, 31), {{"P1", "L1", 11}});
    find(w, QStringLiteral("K1"));
    w->post_b->click();
    // The box count must be zero; on failure the last box text is streamed to explain the refusal.
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT first_qty FROM STOCK WHERE pds_id = 'P1' AND stk_id = 'L1' AND yy = '2024'")), 25);
    // the months stay as they were
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id = 'P1' AND qty_01 = 3 AND qty_02o = 1")), 1);
    // P2 had no 2024 row, so approval creates one, takes stk_name from location L2 in the fixture,
    // and leaves the month columns null.
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id = 'P2' AND stk_id = 'L2' AND yy = '2024' AND first_qty = 4.5 AND "
                                                            "stk_name = '原料仓' AND qty_01 IS NULL")), 1);
    // The approver is the fixture's user id, CLERK.
    EXPECT_EQ(count(QStringLiteral("STK1_M"), QStringLiteral("stk1_m_id = 'K1' AND post = '1' AND post_man = 'CLERK'")), 1);
    // another document of the year replaces the quantity
    find(w, QStringLiteral("K2"));
    // K2 is unapproved, so approval is offered and withdrawal is not.
    EXPECT_TRUE(w->post_b->isEnabled());
    EXPECT_FALSE(w->post_o->isEnabled());
    w->post_b->click();
    // This is 30, not 25 + 30 = 55: the later document replaces the quantity.
    EXPECT_EQ(num(QStringLiteral("SELECT first_qty FROM STOCK WHERE pds_id = 'P1' AND yy = '2024'")), 30);
    // a document of 2023 writes 2023's row
    find(w, QStringLiteral("K3"));
    w->post_b->click();
    // The new 2023 row is named after L1, exactly as the 2024 row was.
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id = 'P1' AND yy = '2023' AND first_qty = 11 AND stk_name = '成品仓'")), 1);
    // Approving the 2023 document leaves the 2024 row at K2's 30.
    EXPECT_EQ(num(QStringLiteral("SELECT first_qty FROM STOCK WHERE pds_id = 'P1' AND yy = '2024'")), 30);
    // withdrawing K1 clears what K2 wrote too; a missing row stays missing
    exec(QStringLiteral("DELETE FROM STOCK WHERE pds_id = 'P2'"));
    find(w, QStringLiteral("K1"));
    w->post_o->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // Withdrawing K1 writes 0 even though the 30 now stored came from K2.
    EXPECT_EQ(num(QStringLiteral("SELECT first_qty FROM STOCK WHERE pds_id = 'P1' AND yy = '2024'")), 0);
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id = 'P2'")), 0);
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id = 'P1' AND yy = '2024' AND qty_01 = 3")), 1);
}

// Each step fills one more required item, and the save is then refused with the check that comes
// next; the messages therefore prove the order in which the checks run.
TEST_F(OpeningStockTest, SaveRefusesInOrderAndAnyLineWithoutLocation)
{
    // P3 has no location on file, so picking it brings none to its line.
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id) VALUES ('P3', '垫片', 'PCS')"));
    w->Add->click();
    EXPECT_TRUE(w->copy->isHidden());
    EXPECT_FALSE(w->b4->isVisible());
    // Each step pairs a filling action with the exact message the following save must show.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[this] { w->stk1_m->fieldByName(QStringLiteral("stk1_m_time"))->clear(); }, "开帐日期一定要输入!!"},
        {[this] { w->stk1_m->fieldByName(QStringLiteral("stk1_m_time"))->setAsDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0))); },
         "开帐人员一定要输入!!"},
        {[this] { w->stk1_m->fieldByName(QStringLiteral("stk1_id"))->setAsString(QStringLiteral("E1")); }, "库管代号一定要输入!!"},
        {[this] { w->stk1_m->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E1")); w->stk1_d->append(); },
         "产品代号一定要输入!!"},
        // a product without a location: the location's check refuses its empty code
        {[this] { EXPECT_THROW(l("pds_id")->setAsString(QStringLiteral("P3")), SilentAbort); }, "库位代号一定要输入!!"},
        // the current line complete, another without a location: refused all the same
        {[this] {
             // Appending leaves the P3 line behind without a location; the new current line gets
             // P1, which brings L1, yet the save is still refused because every line is checked.
             w->stk1_d->append();
             l("pds_id")->setAsString(QStringLiteral("P1"));
         }, "库位代号一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        // Clearing the boxes first means the count of one below belongs to this save alone.
        boxes.clear();
        w->Post->click();
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        // A refused save keeps the window in add mode.
        EXPECT_EQ(w->mode, QStringLiteral("a"));
    }
    // None of the refused attempts wrote a header.
    EXPECT_EQ(count(QStringLiteral("STK1_M")), 0);
    // with its location the document saves, a line of no quantity included
    w->stk1_d->first();
    w->stk1_d->edit();
    l("stk_id")->setAsString(QStringLiteral("L2"));
    w->Post->click();
    // A successful save leaves the window in mode n.
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // The key is the header date 2024-01-01 followed by the sequence 0001, and both lines are kept
    // with no quantity.
    EXPECT_EQ(count(QStringLiteral("STK1_D"), QStringLiteral("stk1_m_id = '202401010001' AND qty IS NULL")), 2);
}

// The date is never set here, so the key comes from the fixture's clock date, 15 March 2024,
// giving 202403150001.
TEST_F(OpeningStockTest, ASavedOpeningIsNumberedAndDeletedWithItsLines)
{
    w->Add->click();
    w->stk1_m->fieldByName(QStringLiteral("stk1_id"))->setAsString(QStringLiteral("E1"));
    w->stk1_m->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E1"));
    w->stk1_d->append();
    l("pds_id")->setAsString(QStringLiteral("P2"));
    // Picking P2 copies its unit BOX and location L1 from the product table.
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("BOX"));
    EXPECT_EQ(l("stk_id")->asString(), QStringLiteral("L1"));
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("STK1_D"), QStringLiteral("stk1_m_id = '202403150001' AND pds_id = 'P2' AND pds_name = '螺母' AND qty IS NULL")), 1);
    // The Yes answer is queued before the click so that the delete confirmation is answered.
    boxes.answerNext(mrYes);
    w->Delete->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("是否确定要删除这笔资料？"));
    // Deleting removes the header and all its lines.
    EXPECT_EQ(count(QStringLiteral("STK1_M")), 0);
    EXPECT_EQ(count(QStringLiteral("STK1_D")), 0);
}

// A line without a product anywhere in the document is refused, not only the current
// one: its approval would set the opening quantity of no product.
TEST_F(OpeningStockTest, ALineWithoutAProductAnywhereIsRefused)
{
    w->Add->click();
    w->stk1_m->fieldByName(QStringLiteral("stk1_id"))->setAsString(QStringLiteral("E1"));
    w->stk1_m->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E1"));
    w->stk1_d->append();
    // The first line holds only a remark; the second, current line is complete.
    l("remark")->setAsString(QStringLiteral("无产品"));
    w->stk1_d->append();
    l("pds_id")->setAsString(QStringLiteral("P1"));
    boxes.clear();
    w->Post->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    // The product check still fires, for the earlier line.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("产品代号一定要输入!!"));
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(count(QStringLiteral("STK1_M")), 0);
}

// This fixture has the same lifecycle as the one above, around the return window.
class ReceivingReturnTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        w = new To_i(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        StockDocTest::TearDown();
    }
    To_i *w = nullptr;
};

TEST_F(ReceivingReturnTest, ApprovalOnlyMarksTheReturn)
{
    exec(QStringLiteral("INSERT INTO O_I_M (o_i_m_id, o_i_m_time, mak_id, emp_id) VALUES ('B1', '%1', 'M1', 'E1')")
             .arg(Connection::dateText(QDate(2024, 3, 1))));
    // The stored amount 5 is not qty × price (2 × 3 = 6), so the checks below can tell whether the
    // amount is ever recomputed.
    exec(QStringLiteral("INSERT INTO O_I_D (o_i_m_id, pds_id, uni_id, stk_id, qty, price, amount) VALUES ('B1', 'P1', 'PCS', 'L1', 2, 3, 5)"));
    find(w, QStringLiteral("B1"));
    w->post_b->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("O_I_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    // Approving a return touches neither stock rows nor the product's ord_qty, which stays at the
    // fixture's 10.
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id = 'P1'")), 10);
    EXPECT_TRUE(w->Print->isEnabled());
    w->post_o->click();
    // Withdrawal stores post as '0', whereas a fresh save leaves it null.
    EXPECT_EQ(count(QStringLiteral("O_I_M"), QStringLiteral("post = '0'")), 1);
    // editing a line's quantity leaves its amount
    w->Modify->click();
    w->o_i_d->fieldByName(QStringLiteral("qty"))->setAsFloat(0);
    // Setting the quantity to 0 leaves the amount at 5.
    EXPECT_EQ(w->o_i_d->fieldByName(QStringLiteral("amount"))->asFloat(), 5);
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("退货数量一定要输入!!"));
    // Typing an existing return number or an unknown receipt number is refused at the field by
    // throwing SilentAbort after a message box.
    EXPECT_THROW(w->o_i_m->fieldByName(QStringLiteral("o_i_m_id"))->setAsString(QStringLiteral("B1")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("退货单号已经存在!"));
    EXPECT_THROW(w->o_i_m->fieldByName(QStringLiteral("i_i_m_id"))->setAsString(QStringLiteral("R9")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("验收单号不存在!"));
}

// A return typed by hand: the receipt picked by double-click brings its purchase
// order, order and supplier and no line; a product brings its unit, name and
// location; the save numbers it by its own date.
TEST_F(ReceivingReturnTest, AReceiptPickedFillsTheHeaderAndTheReturnIsNumberedByItsDate)
{
    // R7 has a line, and the pick below must not copy it.
    exec(QStringLiteral("INSERT INTO I_I_M (i_i_m_id, pur_m_id, ord_m_id, mak_id, emp_id, cur_id) VALUES ('R7', 'PO7', 'O7', 'M1', 'E1', 'RMB')"));
    exec(QStringLiteral("INSERT INTO I_I_D (i_i_m_id, pds_id, qty) VALUES ('R7', 'P1', 5)"));
    auto h = [this](const char *name) { return w->o_i_m->fieldByName(QLatin1String(name)); };
    auto l = [this](const char *name) { return w->o_i_d->fieldByName(QLatin1String(name)); };
    w->Add->click();
    // A new return defaults its date to the fixture's clock day.
    EXPECT_EQ(h("o_i_m_time")->asDateTime().date(), QDate(2024, 3, 15));
    // The next lookup lists all receipts and is answered by double-clicking the R7 row.
    pick(QStringLiteral("i_i_m_id"), QStringLiteral("R7"));
    const int before = modals.shownClasses().size();
    emit w->i_i_m_id->doubleClicked();
    // The double-click opens exactly one modal window.
    ASSERT_EQ(modals.shownClasses().size(), before + 1);
    EXPECT_EQ(h("i_i_m_id")->asString(), QStringLiteral("R7"));
    EXPECT_EQ(h("pur_m_id")->asString(), QStringLiteral("PO7"));
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("O7"));
    EXPECT_EQ(h("mak_id")->asString(), QStringLiteral("M1"));
    // currency, employee and lines are not taken over
    EXPECT_TRUE(h("cur_id")->asString().isEmpty());
    EXPECT_TRUE(h("emp_id")->asString().isEmpty());
    EXPECT_EQ(w->o_i_d->recordCount(), 0);
    boxes.clear();
    // With the employee empty, the save is refused.
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("退货人员一定要输入!!"));
    h("emp_id")->setAsString(QStringLiteral("E1"));
    // Changing the date to 29 February 2024 is what makes the number 202402290001.
    h("o_i_m_time")->setAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    w->o_i_d->append();
    l("pds_id")->setAsString(QStringLiteral("P2"));
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("BOX"));
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("螺母"));
    EXPECT_EQ(l("stk_id")->asString(), QStringLiteral("L1"));
    l("qty")->setAsFloat(2);
    l("price")->setAsFloat(3);
    // With quantity 2 and price 3, the amount stays null: it is never computed here.
    EXPECT_TRUE(l("amount")->isNull());
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // The saver is recorded as key_man, and a new return is saved with post null.
    EXPECT_EQ(count(QStringLiteral("O_I_M"), QStringLiteral("o_i_m_id = '202402290001' AND i_i_m_id = 'R7' AND key_man = 'CLERK' AND post IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("O_I_D"), QStringLiteral("o_i_m_id = '202402290001' AND pds_id = 'P2' AND qty = 2 AND amount IS NULL")), 1);
    // only while entering does the double-click open anything
    const int shown = modals.shownClasses().size();
    // After the save the window is no longer entering, so the double-click opens nothing.
    emit w->i_i_m_id->doubleClicked();
    EXPECT_EQ(modals.shownClasses().size(), shown);
}

TEST_F(ReceivingReturnTest, TheMenuOpensTheReceivingAndOpeningWindows)
{
    // Registration fills the table that WindowFor reads; each class's opener must exist, open a
    // form findable by class name, and give it the caption and function code listed by StockWindow
    // for that class.
    RegisterStockWindows();
    for (const char *cls : {"Ti_i", "To_i", "Tstk_open"}) {
        WindowOpener open = WindowFor(QLatin1String(cls));
        ASSERT_TRUE(open) << cls;
        open(nullptr);
        Form *f = FindOpenForm(cls);
        ASSERT_TRUE(f) << cls;
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(StockWindow(QLatin1String(cls)).caption));
        EXPECT_EQ(static_cast<TstockDoc *>(f)->FunCode, QString::fromLatin1(StockWindow(QLatin1String(cls)).funCode));
        f->close();
    }
}

} // namespace
