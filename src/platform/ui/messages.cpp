/*
 * Routes every message box and modal window through a replaceable service held in file-level
 * pointers: currentMessages and currentModals start at the default services, which show real boxes
 * and windows, and the set functions swap them, with nullptr restoring the default. MessageDlg,
 * ShowMessage and MessageBox all end in the current service's show; MessageBox first maps
 * system-box flags onto a type and buttons. The scripted services install themselves on
 * construction, put back the earlier service on destruction, and record what was shown. TopWindow
 * and PlaceOnTop pick the window a new box or modal window is kept over, so that it opens above
 * windows that stay on top.
 */
#include "messages.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

// A candidate must be a shown, unminimised top-level window with a native handle, of the ordinary,
// dialog or tool kind; popups, tool tips and the window being placed never count.
bool canBeOnTop(const QWidget *w, const QWidget *besides)
{
    if (!w || w == besides || !w->isWindow() || !w->isVisible() || w->isMinimized() || !w->windowHandle()) return false;
    const Qt::WindowType kind = w->windowType();
    return kind == Qt::Window || kind == Qt::Dialog || kind == Qt::Tool;
}

// Stays above the program's ordinary windows: by its own flag, or as a window kept
// over one that has it.
bool staysOnTop(const QWidget *w)
{
    // Walks the transient-parent chain, so a dialog kept over a stay-on-top window counts as
    // staying on top too.
    for (QWindow *x = w->windowHandle(); x; x = x->transientParent())
        if (x->flags() & Qt::WindowStaysOnTopHint) return true;
    return false;
}

} // namespace

QWidget *TopWindow(const QWidget *besides)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!canBeOnTop(modal, besides)) modal = nullptr;
    if (modal && staysOnTop(modal)) return modal;
    QWidget *active = QApplication::activeWindow();
    if (canBeOnTop(active, besides) && staysOnTop(active)) return active;
    QWidget *onTop = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (canBeOnTop(w, besides) && staysOnTop(w)) onTop = w;
    if (onTop) return onTop;
    if (modal) return modal;
    return canBeOnTop(active, besides) ? active : nullptr;
}

void PlaceOnTop(QWidget *window)
{
    if (!window || !window->isWindow()) return;
    QWidget *top = TopWindow(window);
    // nothing shown: kept over its owner, as it was made
    if (!top && window->parentWidget()) top = window->parentWidget()->window();
    if (!top || top == window) return;
    // Forces the native window to exist, so windowHandle() is not null for a widget that has not
    // been shown yet.
    window->winId();
    if (QWindow *handle = window->windowHandle()) handle->setTransientParent(top->windowHandle());
}

namespace {

class BoxService : public MessageService {
public:
    int show(MsgType type, const QString &text, MsgButtons buttons, const QString &caption) override
    {
        // The active window is the box's parent, so the box opens over it.
        QMessageBox box(QApplication::activeWindow());
        switch (type) {
        case MsgType::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgType::Error: box.setIcon(QMessageBox::Critical); break;
        case MsgType::Information: box.setIcon(QMessageBox::Information); break;
        case MsgType::Confirmation: box.setIcon(QMessageBox::Question); break;
        case MsgType::Custom: box.setIcon(QMessageBox::NoIcon); break;
        }
        QString title = caption;
        if (title.isEmpty()) {
            switch (type) {
            case MsgType::Warning: title = QStringLiteral("警告"); break;
            case MsgType::Error: title = QStringLiteral("错误"); break;
            case MsgType::Information: title = QStringLiteral("信息"); break;
            case MsgType::Confirmation: title = QStringLiteral("确认"); break;
            case MsgType::Custom: title = QApplication::applicationDisplayName(); break;
            }
        }
        box.setWindowTitle(title);
        box.setText(text);
        struct B { int flag; const char *caption; int result; };
        static const B all[] = {{mbYes, "是(&Y)", mrYes}, {mbNo, "否(&N)", mrNo}, {mbOK, "确定", mrOk},
                                {mbCancel, "取消", mrCancel}, {mbAbort, "中止(&A)", mrAbort}, {mbRetry, "重试(&R)", mrRetry},
                                {mbIgnore, "忽略(&I)", mrIgnore}, {mbAll, "全部(&A)", mrAll}};
        // Maps each added button to its answer; every button has AcceptRole, so the answer comes
        // from clickedButton and not from exec's return value.
        QHash<QAbstractButton *, int> results;
        for (const B &b : all)
            if (buttons & b.flag) results.insert(box.addButton(QString::fromUtf8(b.caption), QMessageBox::AcceptRole), b.result);
        // With no known button bit set, a single OK button is added so the box can still be
        // answered.
        if (results.isEmpty()) results.insert(box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole), mrOk);
        PlaceOnTop(&box);
        box.exec();
        // Any button missing from the map, null included, answers mrCancel. For example,
        // mbYes|mbNo (3) adds Yes then No, and clicking No returns mrNo (7).
        return results.value(box.clickedButton(), mrCancel);
    }
};

BoxService defaultMessages;
MessageService *currentMessages = &defaultMessages;

class ExecModal : public ModalService {
public:
    int showModal(QWidget *form) override
    {
        // A dialog runs its own exec, and its result is returned unchanged.
        if (auto *d = qobject_cast<QDialog *>(form)) {
            PlaceOnTop(d);
            return d->exec();
        }
        // A plain window: shown application-modal until it hides; its answer is the
        // "modalResult" property it set before hiding.
        form->setWindowModality(Qt::ApplicationModal);
        // Reset first, so an answer left from an earlier showing is not returned again.
        form->setProperty("modalResult", 0);
        PlaceOnTop(form);
        form->show();
        form->raise();
        form->activateWindow();
        QEventLoop loop;
        struct Watch : QObject {
            QEventLoop *l;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // Hide or Close ends the loop; returning false lets the form still handle the
                // event.
                if (e->type() == QEvent::Hide || e->type() == QEvent::Close) l->quit();
                return false;
            }
        } watch;
        watch.l = &loop;
        form->installEventFilter(&watch);
        loop.exec();
        // Removed before the local watcher goes out of scope.
        form->removeEventFilter(&watch);
        // A window that never set the property answers 0.
        return form->property("modalResult").toInt();
    }
};
ExecModal defaultModals;
ModalService *currentModals = &defaultModals;

} // namespace

MessageService *messageService() { return currentMessages; }
void setMessageService(MessageService *svc) { currentMessages = svc ? svc : &defaultMessages; }

int MessageDlg(const QString &text, MsgType type, MsgButtons buttons)
{
    return currentMessages->show(type, text, buttons, QString());
}

void ShowMessage(const QString &text) { currentMessages->show(MsgType::Custom, text, mbOK, QString()); }

int MessageBox(const QString &text, const QString &caption, int flags)
{
    MsgType type = MsgType::Custom;
    // The icon sits in the high nibble and the buttons in the low one: MB_YESNO|MB_ICONQUESTION
    // (0x24) gives a confirmation with Yes and No. Unknown bits leave a Custom box with OK only.
    switch (flags & 0xF0) {
    case MB_ICONERROR: type = MsgType::Error; break;
    case MB_ICONQUESTION: type = MsgType::Confirmation; break;
    case MB_ICONWARNING: type = MsgType::Warning; break;
    case MB_ICONINFORMATION: type = MsgType::Information; break;
    }
    MsgButtons b = mbOK;
    switch (flags & 0x0F) {
    case MB_OKCANCEL: b = mbOK | mbCancel; break;
    case MB_ABORTRETRYIGNORE: b = mbAbort | mbRetry | mbIgnore; break;
    case MB_YESNOCANCEL: b = mbYes | mbNo | mbCancel; break;
    case MB_YESNO: b = mbYes | mbNo; break;
    case MB_RETRYCANCEL: b = mbRetry | mbCancel; break;
    }
    return currentMessages->show(type, text, b, caption);
}

// Remembers the service in use and installs itself in its place.
ScriptedMessages::ScriptedMessages() : previous_(currentMessages) { setMessageService(this); }
// Restores only while still current, so a service installed after this one stays in place.
ScriptedMessages::~ScriptedMessages() { if (currentMessages == this) setMessageService(previous_ == this ? nullptr : previous_); }

int ScriptedMessages::show(MsgType type, const QString &text, MsgButtons buttons, const QString &caption)
{
    int answer;
    // Queued answers are used in order, one per box; after that the answer is OK if the box has
    // it, else Yes, else mrOk.
    if (!answers_.isEmpty()) answer = answers_.takeFirst();
    else if (buttons & mbOK) answer = mrOk;
    else if (buttons & mbYes) answer = mrYes;
    else answer = mrOk;
    shown_.append({type, text, caption, buttons, answer});
    return answer;
}

QStringList ScriptedMessages::texts() const
{
    QStringList l;
    for (const auto &m : shown_) l << m.text;
    return l;
}

ModalService *modalService() { return currentModals; }
void setModalService(ModalService *svc) { currentModals = svc ? svc : &defaultModals; }
int ShowModal(QWidget *form) { return currentModals->showModal(form); }

ScriptedModals::ScriptedModals() : previous_(currentModals) { setModalService(this); }
ScriptedModals::~ScriptedModals() { if (currentModals == this) setModalService(previous_ == this ? nullptr : previous_); }

int ScriptedModals::showModal(QWidget *form)
{
    // The class name is recorded before any handler runs.
    shown_ << QString::fromLatin1(form->metaObject()->className());
    // shown and activated as a user would see it, so its show and activate handlers run
    form->show();
    // A synthetic WindowActivate lets the form's activation handling run without real focus.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form, &activate);
    int r = mrCancel;
    // The one-shot handlers run first, in order; after them the onEvery handler; with neither, the
    // answer is mrCancel.
    if (!handlers_.isEmpty()) r = handlers_.takeFirst()(form);
    else if (every_) r = every_(form);
    if (QPointer<QWidget>(form)) form->hide();
    return r;
}
