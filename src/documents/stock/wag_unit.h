#pragma once
// Pay sheets: one sheet per pay date and pay period, one line per employee with the
// base wage, hours against the 240-hour standard, overtime and absence with their
// money, bonuses, allowances, the piece-work pay of the period and the total. A line
// fills itself from the employee's record when its employee is set, and every
// change of an hour or money column recomputes the line at once. "工资计算" builds
// or refreshes the lines of every employee; approval only marks the sheet.

#include "stock_doc.h"

#include <QHash>
#include <QPointer>

#include <exception>
#include <optional>

class DbComboBox;

class Twag : public TstockDoc {
    Q_OBJECT
public:
    explicit Twag(QWidget *owner);

    DataSet *wag_m, *wag_d;
    DbEdit *wag_m_id, *wag_m_time, *cur_id, *emp_id;
    // The period: year, first month and day, last month and day.
    DbComboBox *wag_m_year, *wag_m_month, *wag_m_start, *wag_m_emonth, *wag_m_end;
    QPushButton *button, *Button1;

    static const char *StandardLayout;
    // The hours of the standard month: more is overtime, less is absence.
    static constexpr int StandardHours = 240;

    // "工资计算": every employee's line loaded anew from the employee records and the
    // piece-work of the period (in modes a, c, m only); nothing is written.
    void Button1Click();

    // The period's first and last day; the date conversion's error when a day does
    // not exist in its month.
    QDate PeriodStart() const;
    QDate PeriodEnd() const;

protected:
    void FormShow() override;
    void NewRecord() override;
    void PrintPrepare() override;

private:
    Field *h(const char *name) const { return wag_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) const { return wag_d->fieldByName(QLatin1String(name)); }
    void wag_mwag_m_timeChange();
    void wag_mwag_m_endValidate();
    void wag_demp_idValidate();
    void wag_demp_idChange();
    void wag_ddep_idChange();
    void wag_dworkhourChange();
    void product(const char *result, const char *factor1, const char *factor2);
    void total();

    // What loading a line reads: the employee, the department's name and the
    // piece-work of the period. One line typed by the clerk reads them with a
    // statement each; the wage calculation reads them for everybody at once.
    struct Employee {
        QString dep_id, name_ch, style;
        QVariant month_in, hour_p, hour_m;
    };
    struct Facts {
        QHash<QString, Employee> employees;       // by folded code
        QHash<QString, QString> departments;      // by folded code
        QHash<QString, Decimal> piecework;        // by folded code
        std::exception_ptr periodError;           // the period has a day that does not exist
    };
    std::optional<Employee> employee(const QString &code);
    QString departmentName(const QString &code);
    // The piece-work pay of the employee in the period; nothing when there is none.
    std::optional<Decimal> piecework(const QString &code);
    Facts *batch_ = nullptr;
    DataSet *emp, *dep, *sem;   // the window's own queries for one line
};

extern QPointer<Twag> wag;
