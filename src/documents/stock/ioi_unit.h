#pragma once
// The customer return window: goods a customer sends back, against the shipment
// they came from; its approval counts the returned quantities on that shipment's
// lines, and lines marked "是" wait for a "补发" shipment.

#include "stock_doc.h"

#include <QPointer>

class Tioi : public TstockDoc {
    Q_OBJECT
public:
    explicit Tioi(QWidget *owner);

    DataSet *ioi_m, *ioi_d;
    DbEdit *ioi_m_id, *ioi_m_time, *i_o_m_id, *ord_m_id, *cur_id, *cus_id, *emp_id, *remark;
    QPushButton *Button1;

    static const char *StandardLayout;

protected:
    void NewRecord() override;
    void LinePosting(bool approve) override;
    void PrintPrepare() override;

private:
    void ioi_dpds_idChange();
    void ioi_dioi_d_qtyChange();
    void ioi_dpriceChange();
    void i_o_m_idDblClick();
    void DBGridExtEditButtonClick(Field *column);
};

extern QPointer<Tioi> ioi;
