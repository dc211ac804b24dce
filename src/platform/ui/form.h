#pragma once
// The window base every form of the program derives from: the creation, show,
// activation and close handlers the windows override, key preview (the form sees
// every key typed in any of its controls first), and a modal result that closes
// a modally shown form.

#include <QChar>
#include <QPointer>
#include <QWidget>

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

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose(CloseAction &action) { Q_UNUSED(action); }
    virtual void FormDestroy() {}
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
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool created_ = false;
    int modalResult_ = 0;
    bool modalShowing_ = false;
    bool destroying_ = false;
    bool reposting_ = false;
    QPointer<QObject> keyTarget_;
};

// Disconnects every signal of `owner`'s children (and theirs) from `owner`.
void DisconnectChildren(QObject *owner);

// Sends a typed key through a form's key preview and to its focused control, as a
// user's typing would arrive. Used by tests and by controls that forward keys.
void TypeKey(QWidget *target, int key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier);
