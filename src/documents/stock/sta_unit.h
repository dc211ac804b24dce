#pragma once
// The daily production report: what production finished, line by line, for an order
// at a location. Its approval only marks it; "检验" turns what has not passed
// inspection yet into a finished-goods inspection, whose approval counts the passed
// quantity back onto the report's lines.

#include "stock_doc.h"

#include <QPointer>

class Tsta : public TstockDoc {
    Q_OBJECT
public:
    explicit Tsta(QWidget *owner);

    DataSet *sta_m, *sta_d;
    DbEdit *sta_m_id, *sta_m_time, *emp_id, *dep_id, *remark;
    DbMemo *memo_ch;
    QPushButton *Button1;

    static const char *StandardLayout;

    // Build the inspection of the report's open quantities in m1's work sets; write nothing.
    QVector<DataSet *> ConvertReportToInspection();

protected:
    void NewRecord() override;
    void PrintPrepare() override;

private:
    void sta_dpds_idChange();
    void sta_dsta_d_qtyChange();
    void DBGridExtEditButtonClick(Field *column);
    QString InspectionPrecheck();
};

extern QPointer<Tsta> sta;
