/*
 * Builds a frameless window holding the start picture, sized to it and centred, and sized to it
 * again on activation.
 */
#include "start_unit.h"
#include "globals.h"

#include <QLabel>
#include <QPixmap>

Tstart::Tstart(QWidget *owner) : Form(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("start"));
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    QPixmap pic(AppMsg.BmpPath + QStringLiteral("start.png"));
    // A missing or unreadable file leaves the label empty.
    if (!pic.isNull()) Image->setPixmap(pic);
    Image->adjustSize();
    resize(Image->size());
    centreOnScreen();
}

void Tstart::FormActivate()
{
    resize(Image->size());
}
