/*
 * Provides the dialog that finds one piece-work sheet in a Tsem window and can narrow its lines to
 * an employee. FormShow fills in the number of the sheet the window is on. Button1Click needs a
 * sheet number, stores a typed employee as OtherMsg.EmpFilter, reopens the window's header with
 * that sheet and then closes the dialog. The window then reads the sheet's lines through
 * HeaderScrolled, using that filter.
 */
#include "sem_find_unit.h"
#include "sem_unit.h"

#include <globals.h>
#include <pub_unit.h>
#include <ui/application.h>
#include <ui/messages.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tsem_find::Tsem_find(Tsem *window, QWidget *owner)
    : Form(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), window_(window)
{
    setObjectName(QStringLiteral("sem_find"));
    setCaption(QStringLiteral("计件查询"));
    Label1 = new QLabel(QStringLiteral("计件单号："), this);
    Label2 = new QLabel(QStringLiteral("员工代号："), this);
    sem_id = new QLineEdit(this);
    sem_id->setObjectName(QStringLiteral("sem_id"));
    emp_id = new QLineEdit(this);
    emp_id->setObjectName(QStringLiteral("emp_id"));
    Button1 = new QPushButton(QStringLiteral("查    询"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    auto *g = new QGridLayout(this);
    g->addWidget(Label1, 0, 0);
    g->addWidget(sem_id, 0, 1);
    g->addWidget(Label2, 1, 0);
    g->addWidget(emp_id, 1, 1);
    g->addWidget(Button1, 2, 0, 1, 2, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    resize(260, 120);
    centreOnScreen();
}

void Tsem_find::FormShow()
{
    // window_ is a QPointer, so it reads as null once the piece-work window is gone, and the
    // number is filled in only when the header holds a row.
    if (window_ && window_->sem_m->active() && !window_->sem_m->isEmpty())
        sem_id->setText(window_->sem_m->fieldByName(QStringLiteral("sem_m_id"))->asString());
    emp_id->setFocus();
}

void Tsem_find::FormClose(CloseAction &action) { action = caFree; }

void Tsem_find::Button1Click()
{
    if (sem_id->text().isEmpty()) {
        MessageDlg(QStringLiteral("计件单号一定要输入！！"), MsgType::Information, mbYes);
        return;
    }
    CheckFilterText(QStringLiteral("计件单号"), sem_id->text());
    CheckFilterText(QStringLiteral("员工代号"), emp_id->text());
    // an empty employee box keeps the pattern in force
    if (!emp_id->text().isEmpty()) OtherMsg.EmpFilter = emp_id->text();
    // If the window has closed, the employee filter is kept but nothing is reopened, and the
    // dialog stays open.
    if (!window_) return;
    DataSet *h = window_->sem_m;
    h->close();
    OtherMsg.SqlText = Format(sel_SEM_M_by_id, {sem_id->text()});
    OpenSQL(h, OtherMsg.SqlText);
    // no such sheet: no lines either
    if (h->isEmpty()) window_->HeaderScrolled();
    close();
}
