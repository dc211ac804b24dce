#pragma once
// The production inspection: for each line what was inspected, what passed and how
// the failed rest splits into waste and goods returned to production. A
// finished-goods inspection ("成品检验") brings the passed goods into stock at each
// line's location and counts them passed on its daily report; a process inspection
// ("工序检验") counts them on its work dispatch. "废品" and "退回" turn the failed
// goods into waste records and a production return, once each.

#include "stock_doc.h"

#include <stock_unit.h>

#include <QPointer>

#include <memory>

class Tp_i : public TstockDoc {
    Q_OBJECT
public:
    explicit Tp_i(QWidget *owner);

    DataSet *p_i_m, *p_i_d;
    DbEdit *p_i_m_id, *p_i_m_time, *sta_m_id, *dep_id, *emp_id, *remark;
    QLabel *glo;
    DbMemo *memo_ch;
    QPushButton *Button1;

    static const char *StandardLayout;
    static const QString FinishedGoods;   // "成品检验"
    static const QString Process;         // "工序检验"

    // Build the return and the waste rows of the inspection in m1's work sets; write nothing.
    QVector<DataSet *> MakeInspectionReturn();
    QVector<DataSet *> MakeWasteRecords();

protected:
    void CheckInputs() override;
    void DocumentPostings(bool approve) override;
    void LinePosting(bool approve) override;
    void Postings(bool approve, QVector<DataSet *> &writes) override;
    void AfterScrolled() override;

private:
    void p_i_dpds_idChange();
    void p_i_dp_i_qtyChange();
    void p_i_dsplitValidate(const char *field);
    void sta_m_idDblClick();
    QString kind() const;

    std::unique_ptr<StockBatch> stock;
};

extern QPointer<Tp_i> p_i;
