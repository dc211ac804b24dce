#pragma once
// The application object: an error that no handler caught is shown with its own
// text in the standard error box; the silent abort is swallowed.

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

// Shows the error box for a caught exception (nothing for the silent abort, nor for a
// lost server already told of during the clerk's action).
// Returns false when nothing was shown.
bool ShowException(std::exception_ptr e);

// Runs a handler the way the event loop would: a failure shows its own text, the
// silent abort nothing.
void Guarded(const std::function<void()> &handler);

// A standard icon of the program's style, made once and shared by every window: each
// window asking the style for its own copy would decode the picture again.
QIcon StandardIcon(QStyle::StandardPixmap icon);
