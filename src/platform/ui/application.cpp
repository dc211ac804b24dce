#include "application.h"
#include <QFont>
#include <QHash>
#include <QProxyStyle>
#include <QStyleOption>
#include "messages.h"
#include "../db/errors.h"
#include "../sys/actions.h"

namespace {

// The platform's own style, with each standard icon made once: every window frame
// (its system menu) and every tool bar asks for its icons as it is built, and the
// style would decode the same pictures again each time. Of what an option says, only
// the writing direction picks another picture (an arrow mirrored), so an icon is
// kept once for each direction it was asked in.
class SharedIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        const int key = int(icon) * 3 + (option ? (option->direction == Qt::RightToLeft ? 2 : 1) : 0);
        auto it = icons_.constFind(key);
        if (it == icons_.constEnd()) it = icons_.insert(key, QProxyStyle::standardIcon(icon, option, widget));
        return *it;
    }

private:
    mutable QHash<int, QIcon> icons_;
};

const QString kChineseFace = QStringLiteral("Noto Sans CJK SC");

} // namespace

void UseProgramStyle()
{
    // Chinese text the default face lacks is drawn from the Simplified Chinese face of
    // the CJK family, whatever the machine's language makes its font fallback name
    // first (outside a Chinese locale it is the Japanese face, whose forms of many
    // characters differ). The windows that name that face themselves then share it
    // with the rest of the program: every other face of the family is a mapping of the
    // whole collection file of its own, with its own tables read and cached.
    QFont font = QApplication::font();
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
    if (!families.contains(kChineseFace)) {
        families << kChineseFace;
        font.setFamilies(families);
        QApplication::setFont(font);
    }
    if (dynamic_cast<SharedIconStyle *>(QApplication::style())) return;
    QApplication::setStyle(new SharedIconStyle);
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) { UseProgramStyle(); }

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
    }
    return false;
}

namespace {

// A lost server is told of once per action of the clerk, in the program's words
// (after the window's own text, when it has one), whatever failed first: what fails
// after that in the same action without asking the server again (the window activated
// again as the box closes, a box's focus coming back) stops quietly. A failure no box
// told of (a timer's, or one a handler let pass) does not count.
bool TellUnreachable(const QString &text, const DbError &err)
{
    if (err.repeat() && ClerkAction::unreachableTold()) return false;
    const QString reason = failureReason(err.failure());
    MessageDlg(text.isEmpty() ? reason : text + QLatin1Char('\n') + reason, MsgType::Error, mbOK);
    ClerkAction::toldUnreachable();
    return true;
}

} // namespace

bool ShowException(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const SilentAbort &) {
        return false;
    } catch (const DbError &err) {
        if (err.failure() == DbFailure::Unreachable) return TellUnreachable(QString(), err);
        MessageDlg(err.text(), MsgType::Error, mbOK);
    } catch (const std::exception &err) {
        MessageDlg(QString::fromUtf8(err.what()), MsgType::Error, mbOK);
    } catch (...) {
        MessageDlg(QStringLiteral("未知错误"), MsgType::Error, mbOK);
    }
    return true;
}

bool ShowFailure(const QString &text, std::exception_ptr e)
{
    if (e) {
        try {
            std::rethrow_exception(e);
        } catch (const DbError &err) {
            if (err.failure() == DbFailure::Unreachable) return TellUnreachable(text, err);
        } catch (...) {
        }
    }
    MessageDlg(withFailureReason(text, e), MsgType::Error, mbOK);
    return true;
}

bool TellIfUnreachable(std::exception_ptr e)
{
    if (failureOf(e) != DbFailure::Unreachable) return false;
    ShowException(e);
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
