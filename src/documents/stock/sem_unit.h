#pragma once
// Piece-work sheets: for one month, what each employee made, day by day and product
// by product, with its weight, quantity, quota, unit price, amount and points. The
// wage window sums the amounts of a pay period for piece-rate employees. The lines
// shown can be narrowed to one employee (the search dialog), which is how one
// employee's piece-work statement is printed; approval only marks the sheet.

#include "stock_doc.h"

#include <QPointer>

class Tsem : public TstockDoc {
    Q_OBJECT
public:
    explicit Tsem(QWidget *owner);

    DataSet *sem_m, *sem_d;
    DbEdit *sem_m_id, *sem_m_time, *sem_m_month, *remark;
    QPushButton *button;

    static const char *StandardLayout;

    // "精确查询": the search dialog, left open beside the window.
    void search_dClick() override;
    // The lines of the current sheet whose employee matches OtherMsg.EmpFilter.
    void HeaderScrolled() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void PrintPrepare() override;

private:
    Field *h(const char *name) const { return sem_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) const { return sem_d->fieldByName(QLatin1String(name)); }
    void sem_msem_m_timeChange();
    void sem_dsem_d_dayValidate();
    void sem_dsem_d_dayChange();
    void sem_demp_idChange();
    void sem_dAmount();
    void DBGridExtEditButtonClick(Field *column);
    DataSet *emp;   // the window's own query for an employee's name
};

extern QPointer<Tsem> sem;
