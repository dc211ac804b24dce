#include "form.h"
#include "messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

Form::Form(QWidget *owner, Qt::WindowFlags flags) : QWidget(owner, flags)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    qApp->installEventFilter(this);
}

Form::~Form()
{
    destroying_ = true;
    qApp->removeEventFilter(this);
    disconnectControls();
    FormDestroy();
}

void Form::disconnectControls() { DisconnectChildren(this); }

void DisconnectChildren(QObject *owner)
{
    for (QObject *child : owner->findChildren<QObject *>()) QObject::disconnect(child, nullptr, owner, nullptr);
}

void Form::create()
{
    if (created_) return;
    created_ = true;
    FormCreate();
}

void Form::setModalResult(int r)
{
    modalResult_ = r;
    setProperty("modalResult", r);
    if (r != 0 && modalShowing_) close();
}

int Form::showModal()
{
    create();
    modalResult_ = 0;
    modalShowing_ = true;
    int r = 0;
    try {
        r = ShowModal(this);
    } catch (...) {
        modalShowing_ = false;
        throw;
    }
    modalShowing_ = false;
    if (modalResult_ != 0) r = modalResult_;
    return r;
}

void Form::selectNext(bool forward) { focusNextPrevChild(forward); }

void Form::moveFocusByKey(int &key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter) {
        if (auto *b = qobject_cast<QAbstractButton *>(QApplication::focusWidget()); b && isAncestorOf(b)) {
            key = 0;
            b->click();
            return;
        }
    }
    if (enter || key == Qt::Key_Down) {
        selectNext(true);
        key = 0;
    } else if (key == Qt::Key_Up) {
        selectNext(false);
        key = 0;
    }
}

void Form::centreOnScreen()
{
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

bool Form::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void Form::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Form::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    if (modalShowing_ && modalResult_ == 0) {
        modalResult_ = mrCancel;
        setProperty("modalResult", mrCancel);
    }
    CloseAction action = modalShowing_ ? caHide : (parentWidget() && !isWindow() ? caFree : caHide);
    if (qobject_cast<QMdiSubWindow *>(parentWidget())) action = caFree;
    FormClose(action);
    switch (action) {
    case caNone:
        e->ignore();
        return;
    case caMinimize:
        e->ignore();
        showMinimized();
        return;
    case caFree:
        e->accept();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->deleteLater();
        else deleteLater();
        return;
    case caHide:
        e->accept();
        return;
    }
}

// A key is the form's when it is typed in one of its own controls: a window the form
// opened (a dialog it owns) previews its own keys, not the form's.
static bool isInside(QObject *o, const QWidget *form)
{
    for (QObject *p = o; p; p = p->parent()) {
        if (p == form) return true;
        if (auto *w = qobject_cast<QWidget *>(p); w && w->isWindow()) return false;
    }
    return false;
}

bool Form::eventFilter(QObject *watched, QEvent *e)
{
    if (destroying_ || !keyPreview || reposting_) return false;
    if (e->type() != QEvent::KeyPress || !isInside(watched, this)) return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    int key = ke->key();
    keyTarget_ = watched;
    const struct Forget { QPointer<QObject> &t; ~Forget() { t = nullptr; } } forget{keyTarget_};
    FormKeyDown(key, ke->modifiers());
    if (key == 0) return true;
    QString text = ke->text();
    if (text.size() == 1 && text[0].isPrint()) {
        QChar c = text[0];
        FormKeyPress(c);
        if (c.isNull()) return true;
        text = QString(c);
    }
    // Deliver the key ourselves, so the preview runs once even when the control
    // ignores the key and it travels on to the parents.
    QKeyEvent copy(QEvent::KeyPress, key, ke->modifiers(), text, ke->isAutoRepeat(), ke->count());
    reposting_ = true;
    QApplication::sendEvent(watched, &copy);
    reposting_ = false;
    return true;
}

void TypeKey(QWidget *target, int key, const QString &text, Qt::KeyboardModifiers mods)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}
