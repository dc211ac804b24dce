#pragma once
// Opening windows: one child window per class inside the main window, modal
// windows, and the table through which the menu finds the window of a function.

#include <ui/form.h>
#include <QApplication>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

class Tmdi;
extern QPointer<Tmdi> mdi;

// The main window's area for child windows (nullptr before it exists).
QMdiArea *ChildArea();
// The window of exactly this class that is open now, if any.
Form *FindOpenForm(const char *className);
// Shows an open window again: restored, in front, with the focus.
void BringToFront(Form *f);
// Places a new window: a child of the main window when `owner` is the main window.
// A window built in the frame FrameFor gave stays in that frame.
void ShowChild(Form *f, QWidget *owner);
// The parent to build a new window in: for a child of the main window its frame in
// the main window's area, made now and shown by ShowChild; else `owner` itself.
// Built in its frame from the start, a window's controls take the skin once, not
// again when the window moves into its frame.
QWidget *FrameFor(QWidget *owner);
// A frame FrameFor made whose window was never built goes again.
void DropFrame(QWidget *frame, QWidget *owner);
// A window whose creation failed stays, unshown, in the frame it was built in, as it
// stays unshown where it was built otherwise.
void KeepInFrame(Form *f);
// A child window that fills the main window's area; without its system buttons unless
// asked for (a query window the user closes with its own button).
void ShowMaximizedChild(Form *f, bool systemButtons = false);
// The skin's window state goes back to normal.
void ResetSkinForm(Form *f);
// Skin: the style sheet of the program folder's skin file, when there is one.
void LoadSkin(QWidget *w);
// Starts the desktop's viewer on the help file.
void ShowHelp();

template <class T>
void OpenChild(QPointer<T> &var, QWidget *owner)
{
    if (Form *open = FindOpenForm(T::staticMetaObject.className())) {
        ResetSkinForm(open);
        var = static_cast<T *>(open);
        BringToFront(open);
        return;
    }
    QWidget *frame = FrameFor(owner);
    T *f = nullptr;
    try {
        f = new T(frame);
    } catch (...) {
        DropFrame(frame, owner);
        throw;
    }
    var = f;  // set before the window's own creation code runs
    try {
        f->create();
    } catch (...) {
        KeepInFrame(f);
        throw;
    }
    ShowChild(f, owner);
}

template <class T>
int ShowModalForm(QPointer<T> &var, QWidget *owner)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    T *f = nullptr;
    try {
        f = new T(owner);
        var = f;
        f->create();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        delete f;
        throw;
    }
    QApplication::restoreOverrideCursor();
    f->setAttribute(Qt::WA_DeleteOnClose, true);
    const int r = f->showModal();
    if (var == f) {
        // the window frees itself when it closes
        f->hide();
        f->deleteLater();
    }
    return r;
}

// The windows the menu opens, by class name. Each subsystem registers its windows
// at start; a menu item whose window is not registered does nothing.
using WindowOpener = std::function<void(QWidget *owner)>;
void RegisterWindow(const QString &className, WindowOpener open);
WindowOpener WindowFor(const QString &className);
// The class names of every registered window, sorted.
QStringList RegisteredWindows();

template <class T>
void RegisterChild(QPointer<T> &var)
{
    RegisterWindow(QLatin1String(T::staticMetaObject.className()), [&var](QWidget *owner) { OpenChild<T>(var, owner); });
}
template <class T>
void RegisterModal(QPointer<T> &var)
{
    RegisterWindow(QLatin1String(T::staticMetaObject.className()), [&var](QWidget *owner) { ShowModalForm<T>(var, owner); });
}
