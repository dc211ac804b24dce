// The database server lost while a clerk works in the main window: each of his
// actions tells him once, in the program's words, whatever failed first in it (the
// chat's timer fails quietly); the boxes he closes bring nothing back, the window
// stays usable (放弃 works), and once the server is back his save goes through.

#include "../documents/sales/sales_fixture.h"

#include <chat_unit.h>
#include <find_unit.h>
#include <mdi_unit.h>
#include <ord_unit.h>
#include <query_unit.h>
#include <sales_windows.h>
#include <windows.h>
#include <ui/application.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

class LostServerTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        RegisterSalesWindows();
        RegisterQueryWindows();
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

    // From now on every statement fails as a lost server does.
    void loseTheServerWholly()
    {
        asked = 0;
        conn()->beforeStatement = [this](const QString &) {
            ++asked;
            throw DbError(QStringLiteral("server closed the connection unexpectedly"), DbFailure::Unreachable);
        };
    }
    // The chat's one-second timer, three ticks: the third reloads the list of who is
    // online, and a failure of that says nothing.
    void chatTimerTicks()
    {
        for (int i = 0; i < 3; ++i) main->Panel1->Timer1Timer();
    }
    // The clerk clicks: the button goes down, and when `silentFirst` the chat's timer
    // fails while it is held (it fires whenever the event loop turns), before the button
    // comes up and its work runs. What escapes the handler is shown as the event loop
    // shows it.
    void click(QWidget *on, QPoint at, bool silentFirst)
    {
        QTest::mousePress(on, Qt::LeftButton, {}, at);
        if (silentFirst) {
            const int before = asked;
            const qsizetype shown = boxes.shown().size();
            chatTimerTicks();
            ASSERT_GT(asked, before) << "the chat's timer asked nothing of the server";
            ASSERT_EQ(boxes.shown().size(), shown) << boxes.lastText().toStdString();
            ASSERT_TRUE(conn()->serverLost());
        }
        Guarded([&] { QTest::mouseRelease(on, Qt::LeftButton, {}, at); });
    }
    void click(QAbstractButton *b, bool silentFirst) { click(b, b->rect().center(), silentFirst); }
    // The clerk opens the item's menu from the menu bar and chooses the item.
    void choose(const QString &item, bool silentFirst)
    {
        QAction *a = main->item(item);
        ASSERT_TRUE(a) << item.toStdString();
        QMenu *menu = nullptr;
        for (QObject *o : a->associatedObjects())
            if ((menu = qobject_cast<QMenu *>(o))) break;
        ASSERT_TRUE(menu) << item.toStdString();
        // the menu bar's title of the item's menu, pressed and let go: the menu stays open
        QMenu *top = menu;
        while (auto *up = qobject_cast<QMenu *>(top->menuAction()->associatedObjects().value(0))) top = up;
        const QRect title = main->MainMenu->actionGeometry(top->menuAction());
        if (title.isValid()) QTest::mouseClick(main->MainMenu, Qt::LeftButton, {}, title.center());
        if (!menu->isVisible()) menu->popup(main->mapToGlobal(QPoint(10, 30)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << item.toStdString();
        click(menu, menu->actionGeometry(a).center(), silentFirst);
        for (QMenu *m : main->findChildren<QMenu *>()) m->close();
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

namespace {

const QString Unreachable = QStringLiteral("无法连接服务器，请检查网络或通知管理员。");

// What the clerk does, and the one box it gives with the server gone.
struct Work {
    const char *what;
    std::function<void(bool silentFirst)> act;
    QString told;
};

} // namespace

TEST_F(LostServerTest, EveryActionWhoseWorkCannotReachTheServerTellsOnceInTheProgramsWords)
{
    const Work works[] = {
        {"the lookup's search", [this](bool silent) {
             modals.onNext([this, silent](QWidget *d) {
                 auto *f = static_cast<Tfind *>(d);
                 loseTheServerWholly();
                 click(f->go, silent);
                 return int(mrCancel);
             });
             click(w->Search, false);
         }, Unreachable},
        {"订单查询's 查询", [this](bool silent) {
             choose(QStringLiteral("N021"), false);
             auto *q = qobject_cast<TqueryForm *>(FindOpenForm("Tquery_ord"));
             ASSERT_TRUE(q);
             auto *go = q->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
             ASSERT_TRUE(go);
             loseTheServerWholly();
             click(go, silent);
         }, Unreachable},
        {"95_缓存更新", [this](bool silent) {
             loseTheServerWholly();
             choose(QStringLiteral("N17"), silent);
         }, Unreachable},
        {"06_订单跟踪 opened from the menu", [this](bool silent) {
             // opened first in the session, the window reads its tables' layouts too
             conn()->forgetTableInfo();
             loseTheServerWholly();
             choose(QStringLiteral("N062"), silent);
         }, Unreachable},
        {"the order saved", [this](bool silent) {
             if (w->mode != QLatin1String("a")) enterAnOrder();
             loseTheServerWholly();
             click(w->Post, silent);
         }, SaveFailed},
    };
    for (const Work &work : works) {
        for (const bool silent : {false, true}) {
            const std::string what = std::string(work.what) + (silent ? ", after the chat's timer failed" : "");
            boxes.clear();
            closed = 0;
            work.act(silent);
            if (HasFatalFailure()) return;
            // closing the box brings no other
            closeTheBoxes();
            EXPECT_EQ(boxes.texts(), QStringList{work.told}) << what;
            for (const auto &b : boxes.shown()) EXPECT_EQ(b.type, MsgType::Error) << what;
            // the server is back: the clerk's next action reaches it
            conn()->beforeStatement = nullptr;
            modals.clearPending();
            QTest::mouseClick(main->MainMenu, Qt::LeftButton, {}, QPoint(1, 1));
            for (QMenu *m : main->findChildren<QMenu *>()) m->close();
            EXPECT_FALSE(conn()->serverLost()) << what;
            for (const char *name : {"Tquery_ord", "Ttrack_ord"})
                if (Form *f = FindOpenForm(name)) Guarded([f] { f->close(); });
            QCoreApplication::processEvents();
            EXPECT_TRUE(boxes.shown().size() <= 1) << what << ": " << boxes.lastText().toStdString();
        }
    }
    // the order typed in before is still there, and saves
    boxes.clear();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 1);
}

// The server ends this workstation's session (as it does when it stops): the engine's
// own failure, not a test's, is told in the program's words, once, whether a statement
// or a read of the engine's catalogue met it first.
TEST_F(LostServerTest, TheSessionEndedByTheServerIsToldInTheProgramsWords)
{
    if (!testing_support::onPostgres()) GTEST_SKIP() << "an embedded database has no server to lose";
    auto endSession = [this] {
        const int pid = scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        auto other = secondConnection();
        other->open();
        other->execute(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
        // the server has let the session go once its process is gone
        for (int i = 0; i < 200; ++i) {
            DataSet q(nullptr, other.get());
            q.setSql(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid));
            q.open();
            if (q.fields().at(0)->asInteger() == 0) break;
            QTest::qWait(10);
        }
    };
    // a query window's 查询
    choose(QStringLiteral("N021"), false);
    auto *q = qobject_cast<TqueryForm *>(FindOpenForm("Tquery_ord"));
    ASSERT_TRUE(q);
    endSession();
    click(q->findChild<QPushButton *>(QStringLiteral("BitBtn1")), false);
    closeTheBoxes();
    EXPECT_EQ(boxes.texts(), QStringList{Unreachable});
    // a window opened first in the session: the layouts of its tables are read first
    boxes.clear();
    closed = 0;
    QTest::mouseClick(main->MainMenu, Qt::LeftButton, {}, QPoint(1, 1));
    conn()->forgetTableInfo();
    endSession();
    choose(QStringLiteral("N062"), false);
    closeTheBoxes();
    EXPECT_EQ(boxes.texts(), QStringList{Unreachable});
}
