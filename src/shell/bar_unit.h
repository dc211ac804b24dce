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
// "wait" itself names the system call that waits for a child process
extern QPointer<Twait> waitWin;
