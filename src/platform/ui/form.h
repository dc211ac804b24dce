#pragma once
// The window base every form of the program derives from: the creation, show,
// activation and close handlers the windows override, key preview (the form sees
// every key typed in any of its controls first), and a modal result that closes
// a modally shown form.

#include <QChar>
#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QAbstractButton;
class QAction;
class QKeyEvent;
class QPushButton;

class QToolBar;
class QToolButton;

class Form : public QWidget {
    Q_OBJECT
public:
    enum CloseAction { caNone, caHide, caFree, caMinimize };

    explicit Form(QWidget *owner = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~Form() override;

    // Runs FormCreate once; the creator calls it after construction, since a
    // constructor cannot reach the derived handlers.
    void create();
    bool created() const { return created_; }

    QString caption() const { return windowTitle(); }
    void setCaption(const QString &c) { setWindowTitle(c); }

    int modalResult() const { return modalResult_; }
    // A result other than 0 closes the form when it is shown modally.
    void setModalResult(int r);
    int showModal();
    bool isModalShowing() const { return modalShowing_; }

    bool keyPreview = false;

    // Moves the focus to the next (or previous) control that takes it.
    void selectNext(bool forward);
    // Enter and Down move to the next control, Up to the previous; Enter on a
    // button presses it. A handled key is consumed (set to 0).
    void moveFocusByKey(int &key);
    // Centres the form on the screen.
    void centreOnScreen();

    // How a bound key behaves beside the controls and the windows around.
    enum KeyRule {
        KeyPlain = 0,
        // a control that uses the key itself keeps it (Esc closing a cell's editor, or
        // taking back what a box was typed)
        KeyYieldsToControl = 1,
        // while the button is off the key does nothing at all: no shortcut of the windows
        // around (the frame's Ctrl+W closing the window) does what the button refuses
        KeyHeldWhileOff = 2,
    };
    // A key that presses a button of the window, wherever the focus is in it: exactly
    // a click, and only while the button is enabled and shown (a dialog the window
    // opened keeps its own keys).
    void bindKey(QAbstractButton *button, const QKeySequence &key, int rules = KeyPlain);
    // The same for an item of a button's drop-down: offered while the button is and the item shows.
    void bindKey(QAction *action, const QKeySequence &key, QAbstractButton *host);
    // The bound buttons' tool tips name their keys ("写入 (Ctrl+S)"); run again when a caption changes.
    void refreshKeyTips();

    // The kinds of event of its own controls (any object inside the window, up to a
    // window of their own) that reach a form's eventFilter without a filter on the
    // control: keys, focus coming and going, double clicks. Any other kind a window
    // wants it watches with a filter installed on the control itself.
    static bool seenOnControls(QEvent::Type type);
    // Hands an event of one of its controls to the window's eventFilter (see above).
    bool filterControlEvent(QObject *watched, QEvent *e) { return eventFilter(watched, e); }
    // Made later than another window: its eventFilter sees a control's event first.
    quint64 serial() const { return serial_; }
    // Not yet being destroyed: its eventFilter still sees its controls' events.
    bool listening() const { return !destroying_; }

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose(CloseAction &action) { Q_UNUSED(action); }
    virtual void FormDestroy() {}
    // A key bound with KeyHeldWhileOff was pressed while its button is off: the key does
    // nothing, but the window may say why.
    virtual void keyHeld(QAbstractButton *button) { Q_UNUSED(button); }
    // Key preview handlers: setting key to 0 swallows it; FormKeyPress may replace the character.
    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers mods) { Q_UNUSED(key); Q_UNUSED(mods); }
    virtual void FormKeyPress(QChar &key) { Q_UNUSED(key); }
    // The control a previewed key is on its way to (while FormKeyDown/FormKeyPress run).
    QObject *keyTarget() const { return keyTarget_; }
    // Disconnects every signal of the window's own controls from the window: what a
    // control still signals while the window goes (its edit losing the focus as the
    // tool bar around it goes) reaches no handler of a window that is half gone. The
    // window's destruction does it before its controls go; a window that deletes a
    // member its handlers use does it first, in its own destructor.
    void disconnectControls();

    bool event(QEvent *e) override;
    // Enter that no control of the window used runs the window's default button
    // (QPushButton::setDefault), as in a dialog; a push button with the focus takes it
    // itself. Outside a dialog an auto-default button drops its default the first time
    // it loses the focus, so a default button here is never made auto-default.
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    const quint64 serial_;
    bool created_ = false;
    int modalResult_ = 0;
    bool modalShowing_ = false;
    bool destroying_ = false;
    bool reposting_ = false;
    QPointer<QObject> keyTarget_;
    struct KeyBinding {
        QKeyCombination key;
        QPointer<QAbstractButton> button;
        QPointer<QAction> action;
        int rules = KeyPlain;
    };
    QVector<KeyBinding> bindings_;
    // The binding of a key: the one offered now, else one held while off (on = false), else none.
    const KeyBinding *bindingFor(const QKeyEvent *ke, bool *on) const;
    bool offered(const KeyBinding &b) const;
    bool controlClaims(QObject *control, const QKeyEvent *ke);
    // The button Enter presses: none in a window without a default button.
    QPushButton *enterButton() const;
};

// Disconnects every signal of `owner`'s children (and theirs) from `owner`.
void DisconnectChildren(QObject *owner);

// A new button put on a tool bar. A bar takes every widget it is given out of its
// window and back, and a widget leaving a window makes Qt walk every widget of that
// window: inside the main window, every open child window's. So the button is made
// without a parent, and a form takes its bars' buttons away before the bars go.
QToolButton *NewBarButton(QToolBar *bar);

// Sends a typed key through a form's key preview and to its focused control, as a
// user's typing would arrive. Used by tests and by controls that forward keys.
void TypeKey(QWidget *target, int key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier);
