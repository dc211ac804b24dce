#pragma once
// The application object: an error that no handler caught is shown in the standard
// error box; the silent abort is swallowed.

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <exception>
#include <functional>

class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The program's style: the platform's own, its standard icons made once and shared,
// and Chinese text drawn in the Simplified Chinese face wherever the default face
// lacks it. The application object sets it up.
void UseProgramStyle();

// Shows the error box for a caught exception: a server that cannot be reached in the
// program's words, any other error in its own text. Nothing for the silent abort, nor
// for a lost server the clerk has already been told of during his action.
// Returns false when nothing was shown.
bool ShowException(std::exception_ptr e);

// A window's own failure box: its text, and on a second line the reason a clerk can act
// on (see withFailureReason). A lost server is told of once per action of the clerk,
// here as in ShowException. Returns false when nothing was shown.
bool ShowFailure(const QString &text, std::exception_ptr e = std::current_exception());

// For a failure a window otherwise passes over in silence or answers with a text of its
// own: a server that cannot be reached is told all the same, as ShowException tells it.
// True when the failure was that (told now or earlier in the action), false for any
// other, which is left to the window.
bool TellIfUnreachable(std::exception_ptr e = std::current_exception());

// Runs a handler the way the event loop would: a failure shows its own text, the
// silent abort nothing.
void Guarded(const std::function<void()> &handler);

// A standard icon of the program's style, made once and shared by every window: each
// window asking the style for its own copy would decode the picture again.
QIcon StandardIcon(QStyle::StandardPixmap icon);
