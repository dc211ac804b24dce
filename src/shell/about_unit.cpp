/*
 * Builds the about window as a top-most dialog with an enlarged bold title, two centred text lines
 * and a 确定 button that closes it. ShowAbout makes a fresh ownerless window on each call.
 */
#include "about_unit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tabout::Tabout(QWidget *owner) : Form(owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("about"));
    setCaption(QStringLiteral("关于软件"));
    auto *l = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("QuorvexERP(H0)资源管理系统"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    l->addWidget(title, 0, Qt::AlignCenter);
    l->addWidget(new QLabel(QStringLiteral("C/S架构网络版"), this), 0, Qt::AlignCenter);
    l->addWidget(new QLabel(QStringLiteral("Quorvex软件科技有限公司"), this), 0, Qt::AlignCenter);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    l->addWidget(ok, 0, Qt::AlignCenter);
    // Each ShowAbout call leaves its window ownerless, so deletion on close is what frees it.
    setAttribute(Qt::WA_DeleteOnClose, true);
    resize(320, 160);
}

void ShowAbout()
{
    auto *a = new Tabout(nullptr);
    a->create();
    a->centreOnScreen();
    a->show();
}
