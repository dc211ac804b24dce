#pragma once
// The progress window and the busy window that long operations show.

#include <ui/form.h>
#include <QPointer>

class QLabel;
class QProgressBar;

class Tbar : public Form {
    Q_OBJECT
public:
    explicit Tbar(QWidget *owner = nullptr);
    QProgressBar *ProgressBar;
    void setMax(int max);
    void stepIt();
    int position() const;
};

class Twait : public Form {
    Q_OBJECT
public:
    explicit Twait(QWidget *owner = nullptr);
    QProgressBar *Animate1;
    QLabel *Label1;
};

extern QPointer<Tbar> bar;

// The progress window `bar` for the length of a scope: shown with its maximum, and
// closed when the scope is left, also by a failure. A progress window shown around
// it is `bar` again afterwards, so an operation that steps its own bar goes on.
class ShownBar {
public:
    explicit ShownBar(int max);
    ~ShownBar();
    void stepIt();
    void close();
    ShownBar(const ShownBar &) = delete;
    ShownBar &operator=(const ShownBar &) = delete;

private:
    QPointer<Tbar> own_, previous_;
};
// "wait" itself names the system call that waits for a child process
extern QPointer<Twait> waitWin;
