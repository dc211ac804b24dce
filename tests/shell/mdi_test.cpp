// The main window: the menu and its rights, hidden items, child windows, the clock.

#include "books_fixture.h"

#include <datamodules.h>
#include <mdi_unit.h>
#include <one_unit.h>
#include <pub_unit.h>
#include <windows.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

namespace {

class Tprobe : public Form {
    Q_OBJECT
public:
    explicit Tprobe(QWidget *owner) : Form(owner) { ++made; }
    static int made;

protected:
    void FormCreate() override { setCaption(QStringLiteral("probe")); }
};
int Tprobe::made = 0;
QPointer<Tprobe> probe;

// A window made larger than the main window it opens in.
class Tlarge : public Form {
    Q_OBJECT
public:
    explicit Tlarge(QWidget *owner) : Form(owner) { resize(950, 620); }
};
QPointer<Tlarge> large;

// A window with a button of its own, to see the skin on its controls.
class Tskinned : public Form {
    Q_OBJECT
public:
    explicit Tskinned(QWidget *owner) : Form(owner), button(new QPushButton(QStringLiteral("写入"), this)) {}
    QPushButton *button;
};
QPointer<Tskinned> skinned;

// A window whose creation code fails.
class Tfailing : public Form {
    Q_OBJECT
public:
    explicit Tfailing(QWidget *owner) : Form(owner) {}

protected:
    void FormCreate() override { throw std::runtime_error("no books"); }
};
QPointer<Tfailing> failing;

// A data-entry window: its tool bar of buttons.
class Tentry : public Tone {
    Q_OBJECT
public:
    explicit Tentry(QWidget *owner) : Tone(owner) {}
};
QPointer<Tentry> entry;

// A window with a box and a button bound to Ctrl+S, noting the events of its box that
// reach its eventFilter.
class Tlistening : public Form {
    Q_OBJECT
public:
    explicit Tlistening(QWidget *owner, Qt::WindowFlags flags = Qt::Window)
        : Form(owner, flags), box(new QLineEdit(this)), button(new QPushButton(QStringLiteral("写入"), this))
    {
        bindKey(button, QKeySequence(Qt::CTRL | Qt::Key_S));
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    QLineEdit *box;
    QPushButton *button;
    int clicks = 0;
    QStringList seen;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (qobject_cast<QLineEdit *>(watched)) seen << watched->parent()->metaObject()->className() + QStringLiteral(":%1").arg(int(e->type()));
        return Form::eventFilter(watched, e);
    }
};

// Counts the tool buttons that leave their window while they live on (a button
// deleted is not one). Each time one leaves the main window, Qt walks every widget of
// the main window, every open child window's included.
class LeavingButtons : public QObject {
public:
    LeavingButtons() { qApp->installEventFilter(this); }
    ~LeavingButtons() override { qApp->removeEventFilter(this); }
    int left = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::ParentChange && qobject_cast<QToolButton *>(o) && static_cast<QWidget *>(o)->isWindow()) ++left;
        return false;
    }
};

class MdiTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        testing_support::signInFrom(dir.path(), QStringLiteral("CLERK"));
        Env::setQuitter([this] { ++quits; });
    }
    void TearDown() override
    {
        delete window;
        Env::setQuitter(nullptr);
        Env::setProgramStarter(nullptr);
        BooksTest::TearDown();
    }
    void right(const QString &code, const QString &enable)
    {
        exec(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, enable) VALUES ('CLERK', '%1', %2)")
                 .arg(code, enable.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + enable + QLatin1Char('\'')));
    }
    Tmdi *make()
    {
        LoadCache();
        window = new Tmdi(nullptr);
        window->create();
        window->Activate();
        return window;
    }
    // The main window shown at a size that leaves a large child too little room, with
    // the two probe windows it can open.
    void showWithProbes()
    {
        make();
        window->resize(800, 560);
        window->show();
        QApplication::processEvents();
        RegisterChild<Tprobe>(probe);
        RegisterChild<Tlarge>(large);
    }
    QTemporaryDir dir;
    Tmdi *window = nullptr;
    int quits = 0;
    ScriptedMessages boxes;
};

TEST_F(MdiTest, MenuHoldsEveryItemInItsOrderWithTagsAndCaptions)
{
    make();
    EXPECT_EQ(MainMenuEntries().size(), 145);
    int rights = 0;
    for (const MenuEntry &e : MainMenuEntries()) rights += e.rights;
    EXPECT_EQ(rights, 93);
    QStringList top;
    for (QAction *a : window->MainMenu->actions())
        if (a->isVisible()) top << a->text();
    EXPECT_EQ(top, (QStringList{"1.系统设定", "2.基本资料维护", "3.表单流程作业", "4.综合查询", "5.说明", "6.退出"}));
    EXPECT_EQ(window->item(QStringLiteral("ord_m"))->text(), QStringLiteral("03_客户订单"));
    EXPECT_EQ(window->item(QStringLiteral("ord_m"))->property("Tag").toInt(), 303);
    EXPECT_EQ(window->item(QStringLiteral("mou_m"))->property("Tag").toInt(), 0);
    // hidden in the layout: items and whole groups
    for (const char *n : {"year_m", "close_m", "nut_m", "nutquery_m", "N23", "stx_m", "iou_m", "pio_m", "N41", "report"})
        EXPECT_FALSE(window->item(QLatin1String(n))->isVisible()) << n;
    EXPECT_EQ(window->caption(), QStringLiteral("Quorvex软件科技有限公司ERP(H0)资源管理系统  velta_x/CLERK"));
}

TEST_F(MdiTest, RightsRowsEnableTheirItems)
{
    struct Case { const char *item; const char *code; const char *enable; bool enabled; } cases[] = {
        {"cur_m", "201", "Y", true}, {"sen_m", "202", "y", true}, {"com_m", "206", "N", false}, {"dep_m", "211", "n", false},
        {"emp_m", "212", " y", true}, {"mak_m", "214", "", false}, {"uni_m", "221", nullptr, false},
        {"mou_m", "236", "Y", true},
    };
    for (const auto &c : cases)
        if (std::string(c.item) != "uni_m") right(QLatin1String(c.code), c.enable ? QString::fromUtf8(c.enable) : QString());
    right(QStringLiteral("303"), QStringLiteral("Y"));
    exec(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, enable) VALUES ('OTHER', '221', 'Y')"));  // someone else's
    make();
    for (const auto &c : cases) EXPECT_EQ(window->item(QLatin1String(c.item))->isEnabled(), c.enabled) << c.item;
    EXPECT_TRUE(window->item(QStringLiteral("ord_m"))->isEnabled());
    EXPECT_FALSE(window->item(QStringLiteral("pur_m"))->isEnabled());  // no row
    // always enabled, whatever the rights
    for (const char *n : {"N17", "N16", "frt_m", "pdsunion_m", "N171", "bio_m", "csh_m", "N20", "N021", "cas"})
        EXPECT_TRUE(window->item(QLatin1String(n))->isEnabled()) << n;
}

TEST_F(MdiTest, HiddenMenuItemsStayHidden)
{
    right(QStringLiteral("303"), QStringLiteral("Y"));
    right(QStringLiteral("322"), QStringLiteral("Y"));
    exec(QStringLiteral("INSERT INTO DISMENU (func_id) VALUES ('303')"));
    exec(QStringLiteral("INSERT INTO DISMENU (func_id) VALUES ('322')"));
    exec(QStringLiteral("INSERT INTO DISMENU (func_id) VALUES ('236')"));
    make();
    EXPECT_FALSE(window->item(QStringLiteral("ord_m"))->isVisible());
    EXPECT_FALSE(window->item(QStringLiteral("i_i_m"))->isVisible());
    EXPECT_TRUE(window->item(QStringLiteral("mou_m"))->isVisible());  // no Tag: cannot be hidden
    EXPECT_TRUE(window->item(QStringLiteral("pur_m"))->isVisible());
    exec(QStringLiteral("DELETE FROM DISMENU"));
    LoadCache();
    window->Activate();
    EXPECT_FALSE(window->item(QStringLiteral("ord_m"))->isVisible());  // nothing shows it again
}

TEST_F(MdiTest, OpenChildBringsTheOpenWindowToTheFront)
{
    make();
    RegisterChild<Tprobe>(probe);
    Tprobe::made = 0;
    OpenChild<Tprobe>(probe, window);
    ASSERT_FALSE(probe.isNull());
    EXPECT_EQ(Tprobe::made, 1);
    EXPECT_EQ(probe->caption(), QStringLiteral("probe"));
    EXPECT_EQ(window->mdiArea->subWindowList().size(), 1);
    window->mdiArea->subWindowList().first()->showMinimized();
    WindowFor(QStringLiteral("Tprobe"))(window);
    EXPECT_EQ(Tprobe::made, 1);
    EXPECT_EQ(window->mdiArea->subWindowList().size(), 1);
    EXPECT_FALSE(window->mdiArea->subWindowList().first()->isMinimized());
    EXPECT_EQ(window->mdiArea->activeSubWindow(), window->mdiArea->subWindowList().first());
}

TEST_F(MdiTest, AChildWindowOpensInOneFrameOfItsOwnWearingTheSkin)
{
    QDir().mkpath(AppMsg.AppPath + QStringLiteral("mosphere"));
    QFile skin(AppMsg.AppPath + QStringLiteral("mosphere/skin.qss"));
    ASSERT_TRUE(skin.open(QIODevice::WriteOnly));
    skin.write("QWidget { font-size: 12px; }\nQPushButton { font-size: 17px; color: #123456; }\n");
    skin.close();
    make();
    OpenChild<Tskinned>(skinned, window);
    ASSERT_FALSE(skinned.isNull());
    QApplication::processEvents();
    // one frame, holding the window; no empty frame beside it
    const QList<QMdiSubWindow *> subs = window->mdiArea->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs.first()->widget(), skinned.data());
    EXPECT_EQ(skinned->parentWidget(), subs.first());
    EXPECT_FALSE(skinned->isWindow());
    EXPECT_TRUE(subs.first()->isVisibleTo(window));
    EXPECT_TRUE(skinned->button->isVisibleTo(window));
    // the skin reaches the window's controls
    skinned->button->ensurePolished();
    EXPECT_EQ(skinned->button->font().pixelSize(), 17);
    EXPECT_EQ(skinned->button->palette().color(QPalette::ButtonText), QColor(0x12, 0x34, 0x56));
    // closing it takes the frame too
    subs.first()->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(skinned.isNull());
    EXPECT_TRUE(window->mdiArea->subWindowList().isEmpty());
}

TEST_F(MdiTest, ABarButtonStaysInTheMainWindowWhileItsWindowOpensAndCloses)
{
    make();
    OpenChild<Tprobe>(probe, window);
    LeavingButtons watch;
    OpenChild<Tentry>(entry, window);
    ASSERT_FALSE(entry.isNull());
    QApplication::processEvents();
    EXPECT_EQ(watch.left, 0);
    // every button on the bar, in its order
    QStringList names;
    for (QAction *a : entry->TB->actions())
        if (auto *b = qobject_cast<QToolButton *>(entry->TB->widgetForAction(a))) {
            names << b->objectName();
            EXPECT_EQ(b->parentWidget(), entry->TB) << b->objectName().toStdString();
        }
    EXPECT_EQ(names, (QStringList{"Add", "copy", "Modify", "Delete", "Print", "Search", "first", "prior", "next", "last", "Cancel", "Post", "help", "Exit"}));
    // closing it takes its buttons with it, none left behind as a window of its own
    const QPointer<QToolButton> add = entry->Add;
    qobject_cast<QMdiSubWindow *>(entry->parentWidget())->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(entry.isNull());
    EXPECT_TRUE(add.isNull());
    EXPECT_EQ(watch.left, 0);
    EXPECT_EQ(window->mdiArea->subWindowList().size(), 1);
}

TEST_F(MdiTest, AWindowWhoseCreationFailsStaysUnshownInItsFrame)
{
    make();
    EXPECT_THROW(OpenChild<Tfailing>(failing, window), std::runtime_error);
    ASSERT_FALSE(failing.isNull());
    const QList<QMdiSubWindow *> subs = window->mdiArea->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs.first()->widget(), failing.data());
    EXPECT_FALSE(subs.first()->isVisibleTo(window));
    EXPECT_FALSE(failing->isWindow());
    // the menu again brings that window, not a second one
    OpenChild<Tfailing>(failing, window);
    EXPECT_EQ(window->mdiArea->subWindowList().size(), 1);
    EXPECT_TRUE(subs.first()->isVisibleTo(window));
}

TEST_F(MdiTest, TimeInUseCountsTicks)
{
    make();
    Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(9, 30)); });
    for (int i = 0; i < 60; ++i) window->TimerTimer();
    EXPECT_EQ(window->StatusPanels[1]->text(), QStringLiteral("  使用时间：\u300000:01:00"));
    EXPECT_TRUE(window->StatusPanels[0]->text().startsWith(QStringLiteral("现在时间：")));
    for (int i = 0; i < 3600; ++i) window->TimerTimer();
    EXPECT_EQ(window->StatusPanels[1]->text(), QStringLiteral("  使用时间：\u300001:01:00"));
    Env::setClock(nullptr);
}

TEST_F(MdiTest, ClosingAsksFirst)
{
    make();
    window->show();
    boxes.answerNext(mrCancel);
    window->close();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("你确定结束吗?"));
    EXPECT_EQ(boxes.shown().last().buttons, mbOK | mbCancel);
    EXPECT_EQ(quits, 0);
    boxes.answerNext(mrOk);
    window->close();
    EXPECT_EQ(quits, 1);
}

TEST_F(MdiTest, UpdateCheck)
{
    make();
    QStringList started;
    Env::setProgramStarter([&started](const QString &p, const QStringList &) { started << p; return true; });
    window->UpdateCheck();  // no update file anywhere
    EXPECT_EQ(boxes.lastText(), QStringLiteral("系统不能连接到服务器，请确保服务器是否打开或您的网络是否畅通！！"));
    QDir(dir.path()).mkpath(QStringLiteral("share"));
    auto write = [](const QString &path, const QString &ver, const QString &share) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[update]\nver=%1\n%2").arg(ver, share.isEmpty() ? QString() : QStringLiteral("updatePath=") + share + QLatin1Char('\n')).toUtf8());
    };
    write(dir.path() + QStringLiteral("/update.ini"), QStringLiteral("v1.0.1"), dir.path() + QStringLiteral("/share"));
    write(dir.path() + QStringLiteral("/share/update.ini"), QStringLiteral("v1.0.1"), QString());
    window->UpdateCheck();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("系统已经是最新版，不需要更新！！"));
    EXPECT_TRUE(started.isEmpty());
    QDir(dir.path()).mkpath(QStringLiteral("share2"));
    write(dir.path() + QStringLiteral("/update.ini"), QStringLiteral("v1.0.1"), dir.path() + QStringLiteral("/share2"));
    write(dir.path() + QStringLiteral("/share2/update.ini"), QStringLiteral("v1.0.2"), QString());
    window->UpdateCheck();
    EXPECT_EQ(started, QStringList{AppMsg.AppPath + QStringLiteral("update.exe")});
    EXPECT_EQ(quits, 1);
}

TEST_F(MdiTest, WindowMenuClosesAndMinimisesEveryChild)
{
    make();
    OpenChild<Tprobe>(probe, window);
    window->MenuClick(QStringLiteral("min"));
    EXPECT_TRUE(window->mdiArea->subWindowList().first()->isMinimized());
    window->MenuClick(QStringLiteral("clo"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->mdiArea->subWindowList().isEmpty());
    EXPECT_TRUE(probe.isNull());
}


// A new child that would run past the main window's edge is pulled back inside it,
// made no larger than the room there is, and comes in front of the others.
TEST_F(MdiTest, ANewChildStaysInsideTheMainWindowInFront)
{
    showWithProbes();
    // a first small one, so the next is placed further down and right
    OpenChild<Tprobe>(probe, window);
    OpenChild<Tlarge>(large, window);
    ASSERT_FALSE(large.isNull());
    QApplication::processEvents();
    const QRect room = window->mdiArea->viewport()->rect();
    auto *sub = qobject_cast<QMdiSubWindow *>(large->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(room.contains(sub->geometry())) << sub->geometry().x() << "," << sub->geometry().y() << " "
                                                << sub->width() << "x" << sub->height() << " in " << room.width() << "x" << room.height();
    EXPECT_EQ(sub->width(), qMin(950 + 8, room.width()));
    // the new window is the one in front, taking what the clerk types
    EXPECT_EQ(window->mdiArea->activeSubWindow(), sub);
    EXPECT_EQ(window->mdiArea->subWindowList(QMdiArea::StackingOrder).last(), sub);
}

// A window opened while the active one is maximised opens maximised in front, taking
// the keys; the one before is maximised no more; the new one restored has its own
// size, and closed leaves the one before active.
TEST_F(MdiTest, AWindowOpenedOverAMaximisedOneOpensMaximised)
{
    showWithProbes();
    struct Case { const char *what; bool maximiseFirst; } cases[] = {{"over a maximised window", true}, {"over a window of its own size", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenChild<Tprobe>(probe, window);
        ASSERT_FALSE(probe.isNull());
        auto *first = qobject_cast<QMdiSubWindow *>(probe->parentWidget());
        ASSERT_TRUE(first);
        if (c.maximiseFirst) first->showMaximized();
        QApplication::processEvents();

        OpenChild<Tlarge>(large, window);
        ASSERT_FALSE(large.isNull());
        QApplication::processEvents();
        auto *second = qobject_cast<QMdiSubWindow *>(large->parentWidget());
        ASSERT_TRUE(second);
        const QRect room = window->mdiArea->viewport()->rect();
        EXPECT_EQ(window->mdiArea->activeSubWindow(), second);
        EXPECT_EQ(window->mdiArea->subWindowList(QMdiArea::StackingOrder).last(), second);
        EXPECT_EQ(second->isMaximized(), c.maximiseFirst);
        if (c.maximiseFirst) {
            EXPECT_EQ(second->geometry(), room);
        }
        EXPECT_FALSE(first->isMaximized());
        EXPECT_TRUE(first->isVisible());
        EXPECT_TRUE(large->isVisible());
        // its own size once restored: as designed, or pulled inside when it opened normal
        second->showNormal();
        const QSize own = c.maximiseFirst ? QSize(950 + 8, 620 + 30) : QSize(qMin(950 + 8, room.width()), qMin(620 + 30, room.height()));
        EXPECT_EQ(second->size(), own);
        // closed, the window before is the active one again, at its own size
        second->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(large.isNull());
        EXPECT_EQ(window->mdiArea->activeSubWindow(), first);
        EXPECT_FALSE(first->isMaximized());
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(probe.isNull());
    }
}

// A window's eventFilter sees the keys, focus changes and double clicks of its own
// controls, and none of another window's, of a dialog it opened, or of a window inside
// it before that window has had them; its keys press its buttons only from inside it.
TEST_F(MdiTest, AWindowHearsTheKeysFocusAndDoubleClicksOfItsOwnControls)
{
    make();
    Tlistening a(nullptr), b(nullptr);
    Tlistening dialog(&a);   // a window of its own, owned by a
    auto *sub = window->mdiArea->addSubWindow(new QMdiSubWindow);
    auto *inner = new Tlistening(sub);
    sub->setWidget(inner);
    const QString P = QStringLiteral("Tlistening:");
    auto send = [](QWidget *to, QEvent::Type type) {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            QKeyEvent k(type, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(to, &k);
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            QFocusEvent f(type, Qt::OtherFocusReason);
            QApplication::sendEvent(to, &f);
            break;
        }
        case QEvent::MouseButtonDblClick: {
            QMouseEvent m(type, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to, &m);
            break;
        }
        default: {
            QEvent e(type);
            QApplication::sendEvent(to, &e);
        }
        }
    };
    const struct { QEvent::Type type; bool heard; } kinds[] = {
        {QEvent::KeyPress, true}, {QEvent::KeyRelease, true}, {QEvent::FocusIn, true}, {QEvent::FocusOut, true},
        {QEvent::MouseButtonDblClick, true}, {QEvent::Enter, false}, {QEvent::EnabledChange, false},
    };
    // a key pressed is offered as a shortcut first
    auto heard = [&P](QEvent::Type type) {
        QStringList l;
        if (type == QEvent::KeyPress) l << P + QString::number(int(QEvent::ShortcutOverride));
        return l << P + QString::number(int(type));
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(int(k.type));
        for (Tlistening *w : {&a, &b, &dialog, inner}) w->seen.clear();
        send(a.box, k.type);
        EXPECT_EQ(a.seen, k.heard ? heard(k.type) : QStringList());
        EXPECT_TRUE(b.seen.isEmpty());
        EXPECT_TRUE(dialog.seen.isEmpty());
        // a window inside the main window hears its own
        inner->seen.clear();
        send(inner->box, k.type);
        EXPECT_EQ(inner->seen, k.heard ? heard(k.type) : QStringList());
    }
    // Ctrl+S presses the button of the window it is typed in, once, and no other's
    for (Tlistening *w : {&a, &b, &dialog, inner}) w->clicks = 0;
    TypeKey(a.box, Qt::Key_S, QString(), Qt::ControlModifier);
    TypeKey(dialog.box, Qt::Key_S, QString(), Qt::ControlModifier);
    TypeKey(dialog.box, Qt::Key_S, QString(), Qt::ControlModifier);
    TypeKey(inner->box, Qt::Key_S, QString(), Qt::ControlModifier);
    EXPECT_EQ(a.clicks, 1);
    EXPECT_EQ(b.clicks, 0);
    EXPECT_EQ(dialog.clicks, 2);
    EXPECT_EQ(inner->clicks, 1);
    // a window on its way out hears nothing more
    delete sub;
    for (Tlistening *w : {&a, &b, &dialog}) w->seen.clear();
    send(b.box, QEvent::KeyPress);
    EXPECT_EQ(b.seen, heard(QEvent::KeyPress));
}

} // namespace

#include "mdi_test.moc"
