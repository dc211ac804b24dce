#include <db/errors.h>
#include <sys/actions.h>
#include <ui/application.h>
#include <ui/form.h>
#include <ui/messages.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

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

// A key or a click in a window of the program is the clerk acting; one that only
// answers a message box is not. A lost server already told of during the action is
// not told again.
TEST(Messages, TheClerkActsInTheProgramsWindowsNotInTheBoxesAndIsToldOfALostServerOncePerAction)
{
    Form window;
    auto *box = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("写入"), &window);
    window.show();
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
    // a key held down acts once
    before = ClerkAction::current();
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(box, &held);
    EXPECT_EQ(ClerkAction::current(), before);
    QTest::keyClick(&message, Qt::Key_Space);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(ClerkAction::current(), before);

    ScriptedMessages boxes;
    DbError lost(QStringLiteral("无法连接数据库: connection refused"), DbFailure::Unreachable);
    EXPECT_TRUE(ShowException(std::make_exception_ptr(lost)));
    lost.setRepeat();
    EXPECT_FALSE(ShowException(std::make_exception_ptr(lost)));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("无法连接数据库: connection refused")});
}
