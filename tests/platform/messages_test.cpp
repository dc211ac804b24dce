#include <db/errors.h>
#include <ui/application.h>
#include <ui/messages.h>
#include <gtest/gtest.h>
#include <QDialog>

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
