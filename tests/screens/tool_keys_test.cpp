// A clerk working an order by the keyboard alone: the tool bar's keys, pressed on
// whatever has the focus, do what the buttons do and nothing a button would not:
// a refused right refuses by key too, a key whose button is switched off goes on to
// the control, and Esc in a cell being typed or a box being typed stays there.

#include "order_window_fixture.h"

#include <ord_unit.h>
#include <qto_unit.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

namespace {

class ToolKeysTest : public OrderWindowTest {
protected:
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus) focus = w;
        QTest::keyClick(focus, key, mods);
        QCoreApplication::processEvents();
    }
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c) {
            QTest::keyClick(QApplication::focusWidget(), *c);
            QCoreApplication::processEvents();
        }
    }
    bool typingInGrid() const
    {
        QWidget *f = QApplication::focusWidget();
        return f && f->parentWidget() == grid->viewport();
    }
    // The grid's current cell put on the column of the line, as a click would.
    void goTo(int row, const char *field)
    {
        const auto &cols = grid->gridModel()->columns();
        for (int c = 0; c < cols.size(); ++c)
            if (cols[c].field == QLatin1String(field)) {
                grid->setFocus(Qt::MouseFocusReason);
                grid->setCurrentIndex(grid->gridModel()->index(row, c));
                return;
            }
        FAIL() << field;
    }
    // A line of P1, 5 pieces, due on 1 April, whose price is being typed, not yet finished.
    void typeLineUnfinished()
    {
        type("p1");
        press(Qt::Key_Return);
        goTo(0, "qty");
        type("5");
        press(Qt::Key_Return);
        // the delivery date, as its calendar gives it
        if (!w->ord_d->isEditing()) w->ord_d->edit();
        w->ord_d->fieldByName(QStringLiteral("ord_d_time"))->setAsDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        goTo(0, "price");
        type("2");
        ASSERT_TRUE(typingInGrid());
    }
    // Ctrl+N from the header, the header's codes given, the focus in the empty lines grid.
    void startOrderByKey()
    {
        w->ord_m_id->setFocus();
        press(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(w->mode, QStringLiteral("a"));
        w->ord_m->fieldByName(QStringLiteral("cus_id"))->setAsString(QStringLiteral("C1"));
        w->ord_m->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E1"));
        grid->setFocus(Qt::TabFocusReason);
    }

};

TEST_F(ToolKeysTest, CtrlSSavesTheOrderWithTheCellStillBeingTyped)
{
    startOrderByKey();
    typeLineUnfinished();
    // saved from inside the cell: what it holds is part of the order
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("cus_id = 'C1' AND key_man = 'CLERK'")), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("pds_id = 'P1' AND qty = 5 AND price = 2")), 1);
    // saved, Ctrl+S is no save any more: its button is off and nothing more is written
    ASSERT_FALSE(w->Post->isEnabled());
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 1);
    // Ctrl+E opens the order for a change, as 修改 does; Esc from a box gives it up
    w->ord_m_id->setFocus();
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(w->mode, QStringLiteral("m"));
    press(Qt::Key_Escape);
    EXPECT_EQ(w->mode, QStringLiteral("n"));
}

TEST_F(ToolKeysTest, EscInACellBeingTypedStaysInTheCellAndTheOrder)
{
    startOrderByKey();
    type("p1");
    ASSERT_TRUE(typingInGrid());
    press(Qt::Key_Escape);
    // the cell closed without its text; the order is still being entered
    EXPECT_FALSE(typingInGrid());
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_TRUE(w->Post->isEnabled());
    // the line just started is the grid's to drop; then Esc is the window's 放弃
    for (int i = 0; i < 3 && w->mode == QLatin1String("a"); ++i) press(Qt::Key_Escape);
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_D")), 0);
}

TEST_F(ToolKeysTest, EscInABoxBeingTypedTakesBackTheTypingFirst)
{
    startOrderByKey();
    w->remark->setFocus();
    type("abc");
    ASSERT_EQ(w->remark->text(), QStringLiteral("ABC"));
    press(Qt::Key_Escape);
    EXPECT_EQ(w->remark->text(), QString());
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    press(Qt::Key_Escape);
    EXPECT_EQ(w->mode, QStringLiteral("n"));
}

TEST_F(ToolKeysTest, ARefusedRightRefusesByKeyToo)
{
    // no right to add: Ctrl+N adds nothing, as the button offers nothing
    rights(QStringLiteral("303"), QStringLiteral("NYYYYYYY"));
    delete w;
    w = open<Tord>();
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_FALSE(w->Add->isEnabled());
    w->ord_m_id->setFocus();
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_NE(w->mode, QStringLiteral("a"));
    EXPECT_FALSE(w->ord_m->active() && w->ord_m->state() == DataSetState::Insert);

    // the right taken away while the order is being entered: the save by key is
    // refused with the save's own text, as the click is
    rights(QStringLiteral("303"));
    delete w;
    w = open<Tord>();
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    grid = w->DBGridExt;
    startOrderByKey();
    typeLineUnfinished();
    rights(QStringLiteral("303"), QStringLiteral("NYYYYYYY"));
    boxes.clear();
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("“新增”权限"))) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 0);
    EXPECT_EQ(w->mode, QStringLiteral("a"));
}

TEST_F(ToolKeysTest, RecordKeysMoveBetweenOrdersOnlyWhileBrowsing)
{
    for (const char *k : {"K1", "K2", "K3"})
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, post) VALUES ('%1', 'C1', 'E1', '0')").arg(QLatin1String(k)));
    OpenSQL(w->ord_m, QStringLiteral("select * from ORD_M order by ord_m_id"));
    w->UpdateButtons();
    const auto current = [this] { return w->ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString(); };
    w->ord_m_id->setFocus();
    ASSERT_EQ(current(), QStringLiteral("K1"));
    press(Qt::Key_End, Qt::AltModifier);
    EXPECT_EQ(current(), QStringLiteral("K3"));
    EXPECT_EQ(w->status(0), QStringLiteral("已经是最後一笔资料!"));
    press(Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(current(), QStringLiteral("K2"));
    press(Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(current(), QStringLiteral("K1"));
    press(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(current(), QStringLiteral("K2"));
    // while the order is changed the record keys are off, as their buttons are
    press(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(w->mode, QStringLiteral("m"));
    press(Qt::Key_End, Qt::AltModifier);
    EXPECT_EQ(current(), QStringLiteral("K2"));
    press(Qt::Key_Escape);
    // F9 approves the order and Shift+F9 takes the approval back, as 核准 and 取消 do
    ASSERT_TRUE(w->post_b->isEnabled());
    boxes.clear();
    press(Qt::Key_F9);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = 'K2' AND post = '1' AND post_man = 'CLERK'")), 1)
        << boxes.lastText().toStdString();
    ASSERT_TRUE(w->post_o->isEnabled());
    press(Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = 'K2' AND post = '0'")), 1) << boxes.lastText().toStdString();
    // Ctrl+Delete deletes the order after its question, as 删除 does
    modals.clearPending();
    boxes.answerNext(mrYes);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = 'K2'")), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 2);
}

// In the program's frame the window is a sub-window, whose own close keys (Ctrl+W,
// Ctrl+F4) close it as 离开 does, and while 离开 is off they close nothing.
TEST_F(ToolKeysTest, TheCloseKeysCloseOnlyAs离开Does)
{
    delete w;
    w = nullptr;
    QMdiArea area;
    area.resize(1200, 800);
    auto *order = open<Tord>();
    QMdiSubWindow *sub = area.addSubWindow(order);
    QPointer<QMdiSubWindow> subAlive(sub);
    QPointer<Tord> alive(order);
    area.show();
    sub->show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    area.setActiveSubWindow(sub);
    order->ord_m_id->setFocus();
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // a record being entered: 离开 is off, and neither key closes the window
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(order->mode, QStringLiteral("a"));
    ASSERT_FALSE(order->Exit->isEnabled());
    for (Qt::Key key : {Qt::Key_W, Qt::Key_F4}) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
        settle();
        ASSERT_FALSE(alive.isNull()) << key;
        EXPECT_TRUE(order->isVisible()) << key;
        EXPECT_EQ(order->mode, QStringLiteral("a")) << key;
    }
    // given up, the window is left by the key as by 离开
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(order->Exit->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(alive.isNull() || !order->isVisible());
    if (subAlive) delete subAlive.data();
}

TEST_F(ToolKeysTest, EveryButtonNamesItsKey)
{
    const struct {
        QAbstractButton *button;
        const char *tip;
    } cases[] = {
        {w->Add, "新增 (Ctrl+N)"},       {w->Modify, "修改 (Ctrl+E)"},  {w->Delete, "删除 (Ctrl+Del)"},
        {w->Print, "列印 (Ctrl+P)"},     {w->Search, "查询 (Ctrl+F)"},  {w->first, "首笔 (Alt+Home)"},
        {w->prior, "上笔 (Alt+PgUp)"},   {w->next, "下笔 (Alt+PgDown)"}, {w->last, "末笔 (Alt+End)"},
        {w->Cancel, "放弃 (Esc)"},       {w->Post, "写入 (Ctrl+S)"},    {w->help, "帮助 (F1)"},
        {w->Exit, "离开 (Ctrl+W, Ctrl+F4)"},      {w->post_b, "核准 (F9)"},      {w->post_o, "取消 (Shift+F9)"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.tip)) << c.button->objectName().toStdString();
    EXPECT_EQ(w->search_d->text(), QStringLiteral("明细查询"));
    EXPECT_EQ(w->search_d->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
}

// The quotation prints in two layouts, offered in its 列印 button's menu: a click on
// the button, or its key, opens that menu, so neither is a press that does nothing.
class QuotationPrintTest : public SalesTest {
protected:
    void TearDown() override
    {
        modals.clearPending();
        delete w;
        SalesTest::TearDown();
    }
    Tqto *w = nullptr;
};

TEST_F(QuotationPrintTest, TheButtonAndItsKeyOpenTheMenuOfLayouts)
{
    exec(QStringLiteral("INSERT INTO QTO_M (qto_m_id, qto_m_time, cus_id, emp_id, post) VALUES ('Q1', '2024-03-01 00:00:00', 'C1', 'E1', '1')"));
    w = openOn<Tqto>(QStringLiteral("Q1"));
    w->resize(1000, 700);
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_TRUE(w->Print->isEnabled());
    ASSERT_EQ(w->Print->menu(), w->PrintMenu);
    const QStringList layouts{QStringLiteral("简体报表"), QStringLiteral("繁体报表")};
    QStringList offered;
    for (QAction *a : w->PrintMenu->actions()) offered << a->text();
    ASSERT_EQ(offered, layouts);

    // a click on the button itself, not on its arrow
    QTest::mouseClick(w->Print, Qt::LeftButton, Qt::NoModifier, QPoint(4, w->Print->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->PrintMenu->isVisible());
    EXPECT_EQ(w->mode, QStringLiteral("p"));
    // below the button
    EXPECT_GE(w->PrintMenu->geometry().top(), w->Print->mapToGlobal(QPoint(0, 0)).y());
    w->PrintMenu->hide();
    QCoreApplication::processEvents();

    w->cus_id->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->PrintMenu->isVisible());
    w->PrintMenu->hide();
    // only the menu: nothing printed, nothing asked
    EXPECT_TRUE(modals.shownClasses().isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
}

} // namespace
