/*
 * Implements the frameless progress window, the scoped guard ShownBar and the busy window.
 * ShownBar keeps the global bar it found and puts its own window in its place. On close it deletes
 * that window and sets the kept one back, so nested guards unwind in order.
 */
#include "bar_unit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

QPointer<Tbar> bar;
QPointer<Twait> waitWin;

Tbar::Tbar(QWidget *owner) : Form(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("bar"));
    setCaption(QStringLiteral("程式进度"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(ProgressBar);
    setFixedSize(277, 19);
    centreOnScreen();
}

void Tbar::setMax(int max)
{
    // Each new maximum also restarts the bar at zero.
    ProgressBar->setRange(0, max);
    ProgressBar->setValue(0);
}

void Tbar::stepIt()
{
    ProgressBar->setValue(ProgressBar->value() + 1);
    // Paints at once, so a step shows even while a long loop keeps events from being processed.
    ProgressBar->repaint();
}

int Tbar::position() const { return ProgressBar->value(); }

ShownBar::ShownBar(int max) : previous_(bar)
{
    own_ = new Tbar(nullptr);
    // The guard deletes the window itself in close(), so Qt must not delete it when it closes.
    own_->setAttribute(Qt::WA_DeleteOnClose, false);
    bar = own_;
    own_->show();
    own_->setMax(max);
}

ShownBar::~ShownBar() { close(); }

void ShownBar::stepIt()
{
    if (own_) own_->stepIt();
}

void ShownBar::close()
{
    // The guarded pointer goes null once the window is deleted, so the destructor's call after an
    // explicit close() does nothing.
    if (!own_) return;
    delete own_.data();
    bar = previous_;
}

Twait::Twait(QWidget *owner) : Form(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("wait"));
    setCaption(QStringLiteral("数据分析中..."));
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setRange(0, 0);  // runs by itself from creation on
    Animate1->setFixedWidth(60);
    Label1 = new QLabel(QStringLiteral("分析数据，请稍候......."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto *l = new QHBoxLayout(this);
    l->addWidget(Animate1);
    l->addWidget(Label1, 1);
    setFixedSize(251, 51);
    centreOnScreen();
}
