// The database server lost while a clerk enters an order in the main window: each
// of his actions tells him once, the boxes he closes bring nothing back, the window
// stays usable (放弃 works), and once the server is back his save goes through.

#include "../documents/sales/sales_fixture.h"

#include <mdi_unit.h>
#include <ord_unit.h>
#include <sales_windows.h>
#include <windows.h>
#include <ui/application.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

class LostServerTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        RegisterSalesWindows();
        testing_support::signInFrom(program.path(), QStringLiteral("CLERK"));
        LoadCache();
        main = new Tmdi(nullptr);
        main->create();
        main->resize(1200, 900);
        main->show();
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        main->Activate();
        main->item(QStringLiteral("ord_m"))->trigger();
        w = static_cast<Tord *>(FindOpenForm("Tord"));
        ASSERT_TRUE(w);
    }
    void TearDown() override
    {
        conn()->beforeStatement = nullptr;
        delete main;
        SalesTest::TearDown();
    }

    // A key the clerk presses in the order window.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, key, mods);
    }
    // The clerk closes each box shown, one after the other; the window system then gives
    // the main window its activation back, and what that brings up is shown as the event
    // loop shows an error no handler caught. (A few rounds tell a box that keeps coming back.)
    void closeTheBoxes()
    {
        for (int rounds = 0; closed < boxes.shown().size() && rounds < 4; ++rounds, ++closed) {
            QEvent activate(QEvent::WindowActivate);
            Guarded([&] { QApplication::sendEvent(main, &activate); });
        }
        closed = int(boxes.shown().size());
    }
    void enterAnOrder()
    {
        press(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(w->mode, QStringLiteral("a"));
        typeOrderOfP1(w, QStringLiteral("10"), QStringLiteral("3"));
    }
    // From now on the server answers the first statement and no other, failing each
    // as a lost server does; `asked` counts what is sent to it.
    void loseTheServer()
    {
        asked = 0;
        conn()->beforeStatement = [this](const QString &) {
            if (++asked > 1) throw DbError(QStringLiteral("server closed the connection unexpectedly"), DbFailure::Unreachable);
        };
    }

    QTemporaryDir program;
    Tmdi *main = nullptr;
    Tord *w = nullptr;
    int asked = 0;
    int closed = 0;  // the boxes closed so far
};

const QString SaveFailed = QStringLiteral("主机存档失败 !!\n无法连接服务器，请检查网络或通知管理员。");

TEST_F(LostServerTest, EachActionTellsOnceTheWindowStaysUsableAndSavesOnceTheServerIsBack)
{
    enterAnOrder();
    loseTheServer();
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(boxes.texts(), QStringList{SaveFailed});
    // closing the box brings no other, and asks nothing of the server
    const int askedBySave = asked;
    closeTheBoxes();
    EXPECT_EQ(boxes.texts(), QStringList{SaveFailed});
    EXPECT_EQ(asked, askedBySave);
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    // the clerk tries again while the server is still gone: told once more
    press(Qt::Key_S, Qt::ControlModifier);
    closeTheBoxes();
    EXPECT_EQ(boxes.texts(), (QStringList{SaveFailed, SaveFailed}));
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    // the server is back: the same order saves
    conn()->beforeStatement = nullptr;
    press(Qt::Key_S, Qt::ControlModifier);
    closeTheBoxes();
    EXPECT_EQ(boxes.shown().size(), 2) << boxes.lastText().toStdString();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ORD_M.cus_id, ORD_D.pds_id, ORD_D.qty FROM ORD_M, ORD_D WHERE ORD_M.ord_m_id = ORD_D.ord_m_id")),
              QStringList{QStringLiteral("C1|P1|10")});

    // another order, the server lost again: 放弃 takes the entry back without a word
    boxes.clear();
    closed = 0;
    enterAnOrder();
    loseTheServer();
    press(Qt::Key_S, Qt::ControlModifier);
    closeTheBoxes();
    EXPECT_EQ(boxes.texts(), QStringList{SaveFailed});
    press(Qt::Key_Escape);
    closeTheBoxes();
    EXPECT_EQ(boxes.texts(), QStringList{SaveFailed});
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(testing_support::enabledFlags({w->Add, w->Search, w->Exit, w->Cancel, w->Post}), QStringLiteral("11100"));
    conn()->beforeStatement = nullptr;
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 1);
}

} // namespace
