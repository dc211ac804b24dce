/*
 * A modal calendar dialog that writes the chosen day into one date field. GetDate creates it, sets
 * Target, shows it modally, deletes it and returns the modal result. FormShow starts the calendar
 * on today. OK writes the date into Target before the dialog closes with mrOk.
 */
#include "dateget_unit.h"
#include "pub_unit.h"

#include <db/field.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/messages.h>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<Tdateget> dateget;

Tdateget::Tdateget(QWidget *owner) : Form(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("dateget"));
    setCaption(QStringLiteral("选择日期"));
    MonthCalendar = new QCalendarWidget(this);
    MonthCalendar->setObjectName(QStringLiteral("MonthCalendar"));
    ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *l = new QVBoxLayout(this);
    l->addWidget(MonthCalendar, 1);
    l->addLayout(buttons);
    resize(267, 187);
    connect(ok, &QPushButton::clicked, this, [this] {
        bool done = false;
        // setModalResult(mrOk) runs only when okClick returned normally inside Guarded. Otherwise
        // no OK result is set and the dialog stays up.
        Guarded([this, &done] { okClick(); done = true; });
        if (done) setModalResult(mrOk);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    // Activating a date in the calendar clicks OK, so it takes the same path as the button.
    connect(MonthCalendar, &QCalendarWidget::activated, ok, &QPushButton::click);
}

void Tdateget::FormShow()
{
    MonthCalendar->setSelectedDate(Env::today());
    centreOnScreen();
}

void Tdateget::okClick()
{
    if (!Target) return;
    // Puts the field's data set into editing first when it is not already editing, so
    // setAsDateTime has a record to write to.
    if (!Target->dataSet()->isEditing()) EditNoRights(Target->dataSet());
    // whole days: midnight of the chosen day
    Target->setAsDateTime(QDateTime(MonthCalendar->selectedDate(), QTime(0, 0)));
}

int GetDate(Field *target)
{
    // The global points at the dialog only while it is up, and the QPointer turns null once it is
    // deleted below. r is kept because the dialog is gone before the return.
    dateget = new Tdateget(nullptr);
    dateget->Target = target;
    dateget->create();
    const int r = dateget->showModal();
    delete dateget.data();
    return r;
}
