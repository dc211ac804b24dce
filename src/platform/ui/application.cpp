#include "application.h"
#include <QHash>
#include "messages.h"
#include "../db/errors.h"

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
    }
    return false;
}

bool ShowException(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const SilentAbort &) {
        return false;
    } catch (const DbError &err) {
        MessageDlg(err.text(), MsgType::Error, mbOK);
    } catch (const std::exception &err) {
        MessageDlg(QString::fromUtf8(err.what()), MsgType::Error, mbOK);
    } catch (...) {
        MessageDlg(QStringLiteral("未知错误"), MsgType::Error, mbOK);
    }
    return true;
}

void Guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

QIcon StandardIcon(QStyle::StandardPixmap icon)
{
    static QHash<int, QIcon> made;
    auto it = made.constFind(int(icon));
    if (it == made.constEnd()) it = made.insert(int(icon), QApplication::style()->standardIcon(icon));
    return *it;
}
