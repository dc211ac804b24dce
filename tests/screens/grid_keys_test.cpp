// A clerk entering an order's lines by the keyboard, key by key as the keys arrive
// at the widget that has the focus: Enter inside the lines grid stays there, also
// while a cell is being typed; Down on the last line adds a line while the order is
// being entered and never otherwise; typing into the empty grid starts the first
// line; a column with a lookup shows its "…" button in the current cell, which opens
// the lookup by a click, by F4 or Alt+Down, and still by a double click.

#include "order_window_fixture.h"

#include <ord_unit.h>

#include <QApplication>
#include <QTest>

namespace {

class GridKeysTest : public OrderWindowTest {
protected:
    // A key as the clerk presses it: to whatever has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, mods);
        // what the event loop does before the next key (an editor closes by a queued call)
        QCoreApplication::processEvents();
    }
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c) {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, *c);
            QCoreApplication::processEvents();
        }
    }
    // A dialog the window opened has closed: the window is active again, as the
    // window manager leaves it, with the focus where the window kept it.
    void backToWindow()
    {
        QCoreApplication::processEvents();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // A cell is being typed: its editor, on the grid's viewport, has the focus.
    bool typing() const
    {
        QWidget *f = QApplication::focusWidget();
        return f && f->parentWidget() == grid->viewport();
    }
    bool focusInGrid() const
    {
        QWidget *f = QApplication::focusWidget();
        return f && (f == grid || grid->isAncestorOf(f));
    }
    int column(const char *field) const
    {
        const auto &cols = grid->gridModel()->columns();
        for (int c = 0; c < cols.size(); ++c)
            if (cols[c].field == QLatin1String(field)) return c;
        return -1;
    }
    // The grid's current cell put on the line and column, as a click would.
    void goTo(int row, const char *field)
    {
        grid->setFocus(Qt::MouseFocusReason);
        grid->setCurrentIndex(grid->gridModel()->index(row, column(field)));
    }
    // An order entered (the header's codes set as the boxes set them) with the focus
    // in its empty lines grid, as Tab from the last box leaves it.
    void startOrder()
    {
        w->Add->click();
        ASSERT_EQ(w->mode, QStringLiteral("a"));
        w->ord_m->fieldByName(QStringLiteral("cus_id"))->setAsString(QStringLiteral("C1"));
        w->ord_m->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E1"));
        w->PageControl->setCurrentWidget(w->TabSheet1);
        grid->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focusInGrid());
        ASSERT_EQ(w->ord_d->displayRowCount(), 0);
    }
    QString line(int row, const char *field)
    {
        return w->ord_d->displayText(row, w->ord_d->fieldByName(QLatin1String(field)));
    }

};

TEST_F(GridKeysTest, TypingIntoTheEmptyGridStartsTheFirstLineAndEnterStaysInTheGrid)
{
    startOrder();
    type("p1");
    // the first line, its first editable cell being typed in capitals
    ASSERT_EQ(w->ord_d->displayRowCount(), 1);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), grid->viewport());
    EXPECT_EQ(grid->currentIndex().column(), column("pds_id"));
    press(Qt::Key_Return);
    EXPECT_TRUE(focusInGrid()) << QApplication::focusWidget()->metaObject()->className();
    EXPECT_EQ(line(0, "pds_id"), QStringLiteral("P1"));
    EXPECT_EQ(line(0, "pds_name"), QStringLiteral("产品P1"));
    // Enter again, with no cell being typed: still the grid
    press(Qt::Key_Return);
    EXPECT_TRUE(focusInGrid());
    // in the header Enter goes on to the next box, as it always has
    w->ord_m_id->setFocus();
    press(Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), w->ord_m_id);
    EXPECT_FALSE(focusInGrid());
}

TEST_F(GridKeysTest, DownOnTheLastLineAddsALineOnlyWhileTheOrderIsEntered)
{
    startOrder();
    type("p1");
    // Down from the cell being typed finishes it and opens the next line
    press(Qt::Key_Down);
    ASSERT_EQ(w->ord_d->displayRowCount(), 2);
    EXPECT_EQ(line(0, "pds_id"), QStringLiteral("P1"));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_TRUE(focusInGrid());
    // on the new line, still empty, Down adds no further line
    press(Qt::Key_Down);
    EXPECT_EQ(w->ord_d->displayRowCount(), 2);
    // back on the first line the untouched second one goes; a code the line refuses
    // keeps the cell being typed, and no line is added
    goTo(0, "pds_id");
    ASSERT_EQ(w->ord_d->displayRowCount(), 1);
    type("x9");
    boxes.clear();
    press(Qt::Key_Down);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("产品序号不存在!"));
    EXPECT_EQ(w->ord_d->displayRowCount(), 1);
    EXPECT_TRUE(typing());
    press(Qt::Key_Escape);

    // saved, the order is only browsed: Down on its last line adds nothing
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id, emp_id) VALUES ('K1', 'C1', 'E1')"));
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, price) VALUES ('K1', 'P1', 1, 1)"));
    w->Cancel->click();
    ASSERT_EQ(w->mode, QStringLiteral("n"));
    searchFor(w->Search, QStringLiteral("K1"));
    backToWindow();
    ASSERT_EQ(w->ord_d->displayRowCount(), 1);
    goTo(0, "qty");
    press(Qt::Key_Down);
    EXPECT_EQ(w->ord_d->displayRowCount(), 1);
    EXPECT_EQ(w->ord_d->state(), DataSetState::Browse);
    press(Qt::Key_Insert);
    EXPECT_EQ(w->ord_d->displayRowCount(), 1);
}

TEST_F(GridKeysTest, ALookupColumnOffersItsButtonAndKeysInTheCurrentCellWhileEntering)
{
    QToolButton *button = grid->ellipsisButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    startOrder();
    type("p1");
    press(Qt::Key_Return);
    goTo(0, "pds_id");
    // the button sits in the current cell, at its right edge
    ASSERT_TRUE(button->isVisible());
    const QRect cell = grid->visualRect(grid->currentIndex());
    EXPECT_TRUE(cell.contains(button->geometry())) << button->geometry().x() << "," << cell.x();
    EXPECT_EQ(button->geometry().right(), cell.right());
    EXPECT_EQ(button->text(), QStringLiteral("…"));

    // a click on it, F4 and Alt+Down open the same lookup; the chosen code is the line's
    const struct {
        const char *way;
        const char *code;
        std::function<void()> open;
    } ways[] = {
        {"click", "P2", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"F4", "P3", [&] { press(Qt::Key_F4); }},
        {"Alt+Down", "P4", [&] { press(Qt::Key_Down, Qt::AltModifier); }},
        {"double click", "P2", [&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->currentIndex()).center()); }},
    };
    for (const auto &way : ways) {
        modals.clearPending();
        const int before = modals.shownClasses().size();
        chooseInLookup(QLatin1String(way.code));
        way.open();
        backToWindow();
        ASSERT_EQ(modals.shownClasses().size(), before + 1) << way.way;
        EXPECT_EQ(modals.shownClasses().last(), QStringLiteral("Tfind")) << way.way;
        EXPECT_EQ(line(0, "pds_id"), QLatin1String(way.code)) << way.way;
        EXPECT_EQ(line(0, "pds_name"), QStringLiteral("产品") + QLatin1String(way.code)) << way.way;
        EXPECT_TRUE(focusInGrid()) << way.way;
    }
    // the whole lookup by the keyboard: F4, the code, Enter to search, then Enter on
    // the row of the list
    modals.clearPending();
    modals.onNext([](QWidget *d) {
        auto *f = static_cast<Tfind *>(d);
        f->Edit->setFocus();
        QTest::keyClicks(f->Edit, QStringLiteral("p4"));
        QTest::keyClick(f->Edit, Qt::Key_Return);
        EXPECT_EQ(f->QuerySet->recordCount(), 1);
        // Down from the value box into the list, Enter on its row
        QTest::keyClick(f->Edit, Qt::Key_Down);
        EXPECT_EQ(f->focusWidget(), f->DBGrid);
        QTest::keyClick(f->focusWidget(), Qt::Key_Return);
        return int(mrOk);
    });
    press(Qt::Key_F4);
    backToWindow();
    EXPECT_EQ(line(0, "pds_id"), QStringLiteral("P4"));

    // from a cell being typed: the lookup's choice replaces what was typed
    type("zz");
    ASSERT_TRUE(typing());
    boxes.clear();
    chooseInLookup(QStringLiteral("P3"));
    press(Qt::Key_F4);
    backToWindow();
    EXPECT_EQ(line(0, "pds_id"), QStringLiteral("P3"));
    EXPECT_FALSE(typing());
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();

    // a column without a lookup: no button, and F4 opens nothing
    modals.clearPending();
    goTo(0, "qty");
    EXPECT_FALSE(button->isVisible());
    const int shown = modals.shownClasses().size();
    press(Qt::Key_F4);
    EXPECT_EQ(modals.shownClasses().size(), shown);

    // no longer entering: the button goes, and the keys open nothing
    w->Cancel->click();
    ASSERT_EQ(w->mode, QStringLiteral("n"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id, emp_id) VALUES ('K1', 'C1', 'E1')"));
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, price) VALUES ('K1', 'P1', 1, 1)"));
    searchFor(w->Search, QStringLiteral("K1"));
    backToWindow();
    goTo(0, "pds_id");
    EXPECT_FALSE(button->isVisible());
    const int browsing = modals.shownClasses().size();
    press(Qt::Key_F4);
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(modals.shownClasses().size(), browsing);
    // Modify brings it back on the current cell
    w->Modify->click();
    ASSERT_EQ(w->mode, QStringLiteral("m"));
    EXPECT_TRUE(button->isVisible());
}

// The boxes of the header whose double click opens a lookup open it by F4 and
// Alt+Down too; Alt+Down there is no Down, so the focus stays in the box. Enter from
// the last box goes on to the lines, never to a button of the tool bar (whose Enter
// would press it and throw the order away).
TEST_F(GridKeysTest, HeaderLookupsOpenByKeyAndEnterFromTheLastBoxReachesTheLines)
{
    w->Add->click();
    ASSERT_EQ(w->mode, QStringLiteral("a"));
    w->dbeCus_id->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->dbeCus_id);
    chooseInLookup(QStringLiteral("C2"));
    press(Qt::Key_F4);
    backToWindow();
    EXPECT_EQ(modals.shownClasses().value(0), QStringLiteral("Tfind"));
    EXPECT_EQ(w->ord_m->fieldByName(QStringLiteral("cus_id"))->asString(), QStringLiteral("C2"));
    modals.clearPending();
    w->dbeEmp_id->setFocus();
    chooseInLookup(QStringLiteral("E1"));
    press(Qt::Key_Down, Qt::AltModifier);
    backToWindow();
    EXPECT_EQ(modals.shownClasses().size(), 2);
    EXPECT_EQ(w->ord_m->fieldByName(QStringLiteral("emp_id"))->asString(), QStringLiteral("E1"));
    EXPECT_EQ(QApplication::focusWidget(), w->dbeEmp_id);

    // Enter through the remark, the last box: the lines grid, and the order stays entered
    modals.clearPending();
    w->remark->setFocus();
    press(Qt::Key_Return);
    EXPECT_TRUE(focusInGrid()) << QApplication::focusWidget()->metaObject()->className() << " "
                               << QApplication::focusWidget()->objectName().toStdString();
    press(Qt::Key_Return);
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_TRUE(w->Post->isEnabled());
}

} // namespace
