#pragma once
// The date picker beside date fields.

#include <ui/form.h>
#include <QPointer>

class Field;
class QCalendarWidget;
class QPushButton;

class Tdateget : public Form {
    Q_OBJECT
public:
    explicit Tdateget(QWidget *owner = nullptr);
    QCalendarWidget *MonthCalendar;
    QPushButton *ok, *cancel;
    Field *Target = nullptr;
    void okClick();

protected:
    void FormShow() override;
};

extern QPointer<Tdateget> dateget;

// Shows the picker for the date field; returns the modal result.
int GetDate(Field *target);
