#pragma once
// The base of every data-entry window: tool bar, status bar, edit area and edit mode.

#include <db/datasource.h>
#include <ui/form.h>

#include <QLabel>
#include <QToolButton>
#include <functional>

class QStatusBar;
class QToolBar;

class Tone : public Form {
    Q_OBJECT
public:
    explicit Tone(QWidget *owner = nullptr);

    DataSource *DS;
    QStatusBar *StatusBar;
    QVector<QLabel *> Panels;
    QWidget *Panel;
    QToolBar *TB;
    QToolButton *Add, *copy, *Modify, *Delete, *Print, *Search, *first, *prior, *next, *last, *Cancel, *Post, *help, *Exit;
    QString mode;
    // Changes the edit mode; the grids show or hide their lookup buttons with it, and
    // the status bar names it.
    void setMode(const QString &m);
    // The modes in which the record is being entered: add, copy, modify.
    bool entering() const;
    // What a window says when it is to close while a record is being entered.
    static QString EntryHeldText();
    // The status bar's mode panel from the edit mode, while the master set is open.
    void showMode();

    QString status(int panel) const { return Panels.value(panel) ? Panels[panel]->text() : QString(); }
    void setStatus(int panel, const QString &text) { if (Panels.value(panel)) Panels[panel]->setText(text); }

    // The handlers the tool bar runs; derived windows add their work around the inherited call.
    virtual void AddClick();
    virtual void copyClick();
    virtual void ModifyClick();
    virtual void DeleteClick();
    virtual void SearchClick();
    virtual void CancelClick();
    virtual void PostClick();
    virtual void ExitClick();
    virtual void PrintClick();
    virtual void firstClick();
    virtual void priorClick();
    virtual void nextClick();
    virtual void lastClick();
    virtual void helpClick();
    virtual void DSStateChange();
    void refreshLockPanels();

    // Runs a handler the way the event loop would: a failure shows its own text,
    // the silent abort nothing.
    static void Guarded(const std::function<void()> &handler);

protected:
    void FormCreate() override;
    // A record being entered is never thrown away by closing the window: it is saved
    // or given up first, as 离开 is off until then.
    bool FormCloseQuery() override;
    void FormClose(CloseAction &action) override;
    // Ctrl+W and Ctrl+F4 while 离开 is off say what the close button says.
    void keyHeld(QAbstractButton *button) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void FormKeyPress(QChar &key) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void FormKeyUp(int key);
    QToolButton *toolButton(const char *name, const QString &caption, int icon);
    void setEditingButtons(bool editing);
    // The cells being typed in the window's grids hand their text to their fields
    // (a refused one stops the caller silently, the text left to be put right).
    void finishTyping();
    void afterNavigation();
};
