#include "form.h"
#include "messages.h"

#include <sys/actions.h>
#include <sys/runtime.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QShortcutEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

quint64 formsMade = 0;

// The one filter on the whole program that hands the windows the events of their own
// controls. A filter of each window's own would have every event of the program, a
// repaint or a layout as much as a key, pass each open window in turn.
class ControlEvents : public QObject {
public:
    static ControlEvents &instance()
    {
        static ControlEvents *filter = [] {
            auto *f = new ControlEvents(qApp);
            qApp->installEventFilter(f);
            return f;
        }();
        return *filter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (beginsAction(watched, e)) ClerkAction::begin();
        if (!Form::seenOnControls(e->type())) return false;
        // the windows the object lies in, as far as the window it shows in: the one made
        // last first, as a filter of each window's own would have them
        QPointer<Form> in[8];
        int n = 0;
        for (QObject *p = watched; p && n < 8; p = p->parent()) {
            if (!p->isWidgetType()) continue;
            if (auto *f = qobject_cast<Form *>(p); f && f->listening()) {
                int at = n++;
                for (; at > 0 && in[at - 1]->serial() < f->serial(); --at) in[at] = in[at - 1];
                in[at] = f;
            }
            if (static_cast<QWidget *>(p)->isWindow()) break;
        }
        for (int i = 0; i < n; ++i)
            if (in[i] && in[i]->listening() && in[i]->filterControlEvent(watched, e)) return true;
        return false;
    }

private:
    using QObject::QObject;
    // A key or a button pressed in any window of the program is the clerk acting (a key
    // held down acts once), in a window, a lookup, a dialog or a menu alike; one in a
    // message box only answers what his last action brought up. A menu item chosen is
    // an action of its own, also when the button went down on the menu bar and came up
    // on the item, and so is a key shortcut, whose key press no window sees.
    static bool beginsAction(QObject *watched, QEvent *e)
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(e)->isAutoRepeat()) return false;
            break;
        case QEvent::MouseButtonPress:
            break;
        case QEvent::MouseButtonRelease:
            if (!qobject_cast<QMenu *>(watched)) return false;
            break;
        case QEvent::Shortcut:
            if (static_cast<QShortcutEvent *>(e)->isAmbiguous()) return false;
            // an action's or a shortcut's key went to the window that has the keys
            if (!watched->isWidgetType()) return !qobject_cast<QMessageBox *>(QApplication::activeWindow());
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType()) return false;
        return !qobject_cast<QMessageBox *>(static_cast<QWidget *>(watched)->window());
    }
};

} // namespace

bool Form::seenOnControls(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

// A form built inside its MDI frame is a plain child of the frame from the start:
// built as a window it would have to be turned into a child when placed, which
// styles every control a second time.
Form::Form(QWidget *owner, Qt::WindowFlags flags)
    : QWidget(owner, qobject_cast<QMdiSubWindow *>(owner) ? Qt::WindowFlags() : flags), serial_(++formsMade)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    ControlEvents::instance();
}

Form::~Form()
{
    destroying_ = true;
    disconnectControls();
    FormDestroy();
    // a bar going gives each of its buttons back out of the window first (see NewBarButton);
    // a button deleted leaves its window without that walk
    for (QToolBar *bar : findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (auto *w = qobject_cast<QWidgetAction *>(a)) delete w->defaultWidget();
    // what the window and the work done in it let go is looked at once the program is
    // idle again, its controls and sets gone by then
    Runtime::ReturnFreedMemoryIfMuchSoon();
}

QToolButton *NewBarButton(QToolBar *bar)
{
    auto *b = new QToolButton;
    bar->addWidget(b);
    return b;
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
    refreshKeyTips();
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
        // A window shown before knows its frame, and moving a window places its frame;
        // a first showing places the inside. So a window shown again (the search window
        // is kept) is moved by its frame's inset to come up where it came up first.
        const QPoint inset = geometry().topLeft() - frameGeometry().topLeft();
        move(g.x() + (g.width() - width()) / 2 - inset.x(), g.y() + (g.height() - height()) / 2 - inset.y());
    }
}

bool Form::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

// The window a control belongs to for its keys: the nearest form around it, none when a
// window of its own (a dialog) lies between.
static const Form *formOf(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (auto *f = qobject_cast<const Form *>(w)) return f;
        if (w->isWindow()) return nullptr;
    }
    return nullptr;
}

QPushButton *Form::enterButton() const
{
    QPushButton *fallback = nullptr;
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->isDefault() && formOf(b) == this && b->isVisibleTo(this)) {
            fallback = b;
            break;
        }
    if (!fallback) return nullptr;
    // the window's own focus: a window in the background has one too
    if (auto *focused = qobject_cast<QPushButton *>(focusWidget());
        focused && formOf(focused) == this && focused->isVisibleTo(this))
        return focused;
    return fallback;
}

void Form::keyPressEvent(QKeyEvent *e)
{
    // Qt gives a default button its Enter only inside a QDialog; the windows here are
    // plain widgets, so the window itself takes the Enter its controls leave
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        if (QPushButton *b = enterButton()) {
            e->accept();
            // a default button switched off takes the key and does nothing
            if (b->isEnabled()) b->click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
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

static QKeyCombination combinationOf(const QKeyEvent *ke)
{
    return QKeyCombination(ke->modifiers() & ~Qt::KeypadModifier, Qt::Key(ke->key()));
}

void Form::bindKey(QAbstractButton *button, const QKeySequence &key, int rules)
{
    bindings_.append({key[0], button, nullptr, rules});
}

void Form::bindKey(QAction *action, const QKeySequence &key, QAbstractButton *host)
{
    bindings_.append({key[0], host, action, KeyPlain});
}

bool Form::offered(const KeyBinding &b) const
{
    QAbstractButton *button = b.button;
    if (!button || !button->isEnabled()) return false;
    if (b.action && (!b.action->isVisible() || !b.action->isEnabled())) return false;
    // a tool bar shows its buttons through actions: one left off for want of room is still offered
    if (auto *bar = qobject_cast<QToolBar *>(button->parentWidget())) {
        if (!bar->isVisibleTo(this)) return false;
        for (QAction *a : bar->actions())
            if (bar->widgetForAction(a) == button) return a->isVisible();
    }
    return button->isVisibleTo(this);
}

const Form::KeyBinding *Form::bindingFor(const QKeyEvent *ke, bool *on) const
{
    const QKeyCombination pressed = combinationOf(ke);
    const KeyBinding *held = nullptr;
    for (const KeyBinding &b : bindings_) {
        if (b.key != pressed) continue;
        if (offered(b)) {
            *on = true;
            return &b;
        }
        if ((b.rules & KeyHeldWhileOff) && !held) held = &b;
    }
    *on = false;
    return held;
}

bool Form::controlClaims(QObject *control, const QKeyEvent *ke)
{
    // asked as the shortcut machinery asks: a control accepts the override for a key it uses
    QKeyEvent probe(QEvent::ShortcutOverride, ke->key(), ke->modifiers(), ke->text());
    probe.setAccepted(false);
    reposting_ = true;
    QApplication::sendEvent(control, &probe);
    reposting_ = false;
    return probe.isAccepted();
}

void Form::refreshKeyTips()
{
    // a button with several keys names them all, in the order they were bound
    QHash<QObject *, QList<QKeyCombination>> keys;
    QVector<QObject *> order;
    for (const KeyBinding &b : std::as_const(bindings_)) {
        QObject *target = b.action ? static_cast<QObject *>(b.action.data()) : b.button.data();
        if (!target) continue;
        if (!keys.contains(target)) order.append(target);
        keys[target].append(b.key);
    }
    for (QObject *target : std::as_const(order)) {
        const QList<QKeyCombination> &combos = keys[target];
        if (auto *action = qobject_cast<QAction *>(target)) {
            // a drop-down's item shows its key beside its caption; as a shortcut it acts
            // only inside the open drop-down, the window's binding does the rest
            action->setShortcutContext(Qt::WidgetShortcut);
            action->setShortcut(QKeySequence(combos.constFirst()));
        } else if (auto *button = qobject_cast<QAbstractButton *>(target)) {
            QStringList names;
            for (QKeyCombination k : combos) names << QKeySequence(k).toString(QKeySequence::NativeText);
            QString caption = button->text();
            caption.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QLatin1Char('&'));
            button->setToolTip(caption + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
    }
}

bool Form::eventFilter(QObject *watched, QEvent *e)
{
    if (destroying_ || reposting_) return false;
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) && !bindings_.isEmpty() && isInside(watched, this)) {
        auto *ke = static_cast<QKeyEvent *>(e);
        bool on = false;
        const KeyBinding *b = bindingFor(ke, &on);
        if (b && !on) {
            // held while its button is off: taken, and nothing done but the window's word
            e->accept();
            if (e->type() == QEvent::KeyPress) {
                const QPointer<QAbstractButton> button = b->button;
                if (button) keyHeld(button);
            }
            return true;
        }
        if (b && !((b->rules & KeyYieldsToControl) && controlClaims(watched, ke))) {
            // the window's key outranks any shortcut of the windows around it
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept();
                return true;
            }
            const QPointer<QAction> action = b->action;
            const QPointer<QAbstractButton> button = b->button;
            if (action) action->trigger();
            else if (button) button->click();
            return true;
        }
    }
    if (!keyPreview) return false;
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
