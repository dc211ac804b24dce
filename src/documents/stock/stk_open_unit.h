#pragma once
// The opening-stock window: how much of each product lay at each location when stock
// keeping starts for a year. Its approval sets the opening quantity of the year's
// stock rows (creating them); withdrawal sets it back to 0.

#include "stock_doc.h"

#include <stock_unit.h>

#include <QPointer>

#include <memory>

class Tstk_open : public TstockDoc {
    Q_OBJECT
public:
    explicit Tstk_open(QWidget *owner);

    DataSet *stk1_m, *stk1_d;
    DbEdit *stk1_m_id, *stk1_m_time, *stk1_id, *emp_id, *remark;
    QPushButton *SpeedButton1;

protected:
    void CheckInputs() override;
    void DocumentPostings(bool approve) override;
    void LinePosting(bool approve) override;
    void Postings(bool approve, QVector<DataSet *> &writes) override;

private:
    void stk1_dpds_idChange();
    std::unique_ptr<StockBatch> stock;
};

extern QPointer<Tstk_open> stk_open;
