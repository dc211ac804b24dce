#include <db/errors.h>
#include <sys/actions.h>
#include <ui/application.h>
#include <ui/form.h>
#include <ui/messages.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>

TEST(Messages, ScriptedBoxesRecordEveryTextAndAnswer)
{
    ScriptedMessages boxes;
    boxes.answerNext(mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("是否确定要删除这笔资料？"), MsgType::Confirmation, mbYes | mbNo), mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("你确定结束吗?"), MsgType::Confirmation, mbYes | mbNo), mrYes);  // default: Yes
    EXPECT_EQ(MessageBox(QStringLiteral("密码或使用者代号错误！"), QStringLiteral("提示"), MB_OK | MB_ICONWARNING), IDOK);
    ShowMessage(QStringLiteral("提醒管理员添加该表"));
    ASSERT_EQ(boxes.shown().size(), 4);
    EXPECT_EQ(boxes.shown()[0].type, MsgType::Confirmation);
    EXPECT_EQ(boxes.shown()[2].type, MsgType::Warning);
    EXPECT_EQ(boxes.shown()[2].caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("提醒管理员添加该表"));
}

TEST(Messages, ErrorBoxShowsTheErrorsOwnTextAndIgnoresTheSilentAbort)
{
    ScriptedMessages boxes;
    EXPECT_FALSE(ShowException(std::make_exception_ptr(SilentAbort())));
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(ShowException(std::make_exception_ptr(DbError(QStringLiteral("主机存档失败 !!")))));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].type, MsgType::Error);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("主机存档失败 !!"));
}

TEST(Messages, ModalWindowsGoThroughTheScript)
{
    ScriptedModals modals;
    modals.onNext([](QWidget *w) { w->setWindowTitle(QStringLiteral("seen")); return int(mrOk); });
    QDialog dlg;
    EXPECT_EQ(ShowModal(&dlg), mrOk);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("seen"));
    EXPECT_EQ(ShowModal(&dlg), mrCancel);  // nothing scripted: the window is cancelled
    EXPECT_EQ(modals.shownClasses().size(), 2);
}

// A key or a click in any window of the program is the clerk acting (a form, a dialog,
// a menu), and so is a menu item chosen or a key shortcut; one that only answers a
// message box is not. A lost server is told once per action, in the program's words:
// what fails after that without asking the server again says nothing, unless nothing
// was told yet.
TEST(Messages, TheClerkActsInTheProgramsWindowsNotInTheBoxesAndIsToldOfALostServerOncePerAction)
{
    Form window;
    auto *box = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("写入"), &window);
    window.show();
    QDialog dialog;
    auto *dialogButton = new QPushButton(QStringLiteral("寻  找"), &dialog);
    dialog.show();
    QMenu menu;
    QAction *item = menu.addAction(QStringLiteral("95_缓存更新"));
    QMessageBox message;
    message.setText(QStringLiteral("主机存档失败 !!"));
    QPushButton *ok = message.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    message.show();

    quint64 before = ClerkAction::current();
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_GT(ClerkAction::current(), before);
    before = ClerkAction::current();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_GT(ClerkAction::current(), before);
    before = ClerkAction::current();
    QTest::mouseClick(dialogButton, Qt::LeftButton);
    EXPECT_GT(ClerkAction::current(), before);
    // a menu item chosen begins an action when it is chosen (the button coming up on it)
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    quint64 chosenIn = 0;
    QObject::connect(item, &QAction::triggered, [&chosenIn] { chosenIn = ClerkAction::current(); });
    QTest::mousePress(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
    before = ClerkAction::current();
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
    EXPECT_GT(chosenIn, before);
    // a key held down acts once
    before = ClerkAction::current();
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(box, &held);
    EXPECT_EQ(ClerkAction::current(), before);
    QTest::keyClick(&message, Qt::Key_Space);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(ClerkAction::current(), before);

    const QString told = QStringLiteral("无法连接服务器，请检查网络或通知管理员。");
    ScriptedMessages boxes;
    DbError lost(QStringLiteral("无法连接数据库: connection to server failed"), DbFailure::Unreachable);
    DbError again = lost;
    again.setRepeat();
    // the first failure (a timer's) was let pass: the action's own is told all the same
    EXPECT_TRUE(ShowException(std::make_exception_ptr(again)));
    EXPECT_FALSE(ShowException(std::make_exception_ptr(again)));
    EXPECT_FALSE(ShowFailure(QStringLiteral("主机存档失败 !!"), std::make_exception_ptr(again)));
    EXPECT_EQ(boxes.texts(), QStringList{told});
    // the next action: told again, after the window's own text
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(ShowFailure(QStringLiteral("主机存档失败 !!"), std::make_exception_ptr(again)));
    EXPECT_FALSE(ShowException(std::make_exception_ptr(again)));
    // a failure of the server asked anew is told whatever was told before
    EXPECT_TRUE(ShowException(std::make_exception_ptr(lost)));
    EXPECT_EQ(boxes.texts(), (QStringList{told, QStringLiteral("主机存档失败 !!\n") + told, told}));
    // any other failure keeps its own text
    EXPECT_TRUE(ShowFailure(QStringLiteral("主机存档失败 !!"), std::make_exception_ptr(DbError(QStringLiteral("x"), DbFailure::Duplicate))));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机存档失败 !!\n该代号已经存在，请换一个代号。"));
}

namespace {

// Notes the window each box and modal window is kept over when it shows (its transient
// parent), then answers it once its modal loop runs: `during` first, if set for its
// title, then its first button, or its close.
class KeptOver : public QObject {
public:
    KeptOver() { qApp->installEventFilter(this); }
    ~KeptOver() override { qApp->removeEventFilter(this); }
    QHash<QString, QString> over;  // by title: the title of the window it is kept over
    QHash<QString, std::function<void()>> during;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto *w = static_cast<QWidget *>(o);
        if (!w->isWindow() || !w->isModal()) return false;
        QWindow *parent = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
        over.insert(w->windowTitle(), parent ? parent->title() : QStringLiteral("(none)"));
        const std::function<void()> first = during.take(w->windowTitle());
        QPointer<QWidget> shown(w);
        QMetaObject::invokeMethod(w, [shown, first] {
            if (first) first();
            if (!shown) return;
            if (auto *box = qobject_cast<QMessageBox *>(shown.data())) box->buttons().first()->click();
            else shown->close();
        }, Qt::QueuedConnection);
        return false;
    }
};

// The program's main window and, beside it, a window that stays on top and is not modal
// (the about window), left open while the user goes back to the main window.
class StackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.setWindowTitle(QStringLiteral("main"));
        main.resize(800, 600);
        main.show();
        about.setWindowTitle(QStringLiteral("about"));
        about.resize(320, 160);
        QCoreApplication::processEvents();
    }
    void showAbout()
    {
        about.show();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(&main);
        ASSERT_EQ(QApplication::activeWindow(), &main);
    }
    QWidget main;
    QWidget about{nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint};
    KeptOver watch;
};

} // namespace

// Each box and modal window comes over every other window of the program: over the
// window that stays on top when one is open, over the modal window it is shown from,
// and over the active window otherwise.
TEST_F(StackingTest, BoxesAndModalWindowsComeOverEveryOtherWindow)
{
    const struct Case {
        const char *name;
        bool aboutOpen;
        std::function<void()> show;
        const char *shown;     // the title of the window looked at
        const char *keptOver;  // the title of the window it must be kept over
    } cases[] = {
        {"box", true, [] { MessageBox(QStringLiteral("产品序号不存在!"), QStringLiteral("box"), MB_OK | MB_ICONWARNING); }, "box", "about"},
        {"dialog", true, [this] {
             QDialog dlg(&main);
             dlg.setWindowTitle(QStringLiteral("dialog"));
             ShowModal(&dlg);
         }, "dialog", "about"},
        {"form", true, [this] {
             Form form(&main);
             form.setWindowTitle(QStringLiteral("form"));
             ShowModal(&form);
         }, "form", "about"},
        {"box from a modal window", true, [this] {
             QDialog dlg(&main);
             dlg.setWindowTitle(QStringLiteral("modal"));
             watch.during.insert(QStringLiteral("modal"), [] { MessageBox(QStringLiteral("x"), QStringLiteral("inner box"), MB_OK); });
             ShowModal(&dlg);
         }, "inner box", "modal"},
        {"box, nothing on top", false, [] { MessageBox(QStringLiteral("x"), QStringLiteral("plain box"), MB_OK); }, "plain box", "main"},
    };
    setMessageService(nullptr);
    setModalService(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        about.hide();
        if (c.aboutOpen) showAbout();
        else QApplication::setActiveWindow(&main);
        watch.over.clear();
        c.show();
        ASSERT_TRUE(watch.over.contains(QLatin1String(c.shown))) << QStringList(watch.over.keys()).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(watch.over.value(QLatin1String(c.shown)), QLatin1String(c.keptOver));
    }
}
