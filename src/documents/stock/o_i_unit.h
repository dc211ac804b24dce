#pragma once
// The receiving-return window: goods sent back to a supplier after a receipt, made by
// the receipt's "退货" or entered here. Its approval only marks the return: no stock,
// product or purchase figure moves.

#include "stock_doc.h"

#include <QPointer>

class To_i : public TstockDoc {
    Q_OBJECT
public:
    explicit To_i(QWidget *owner);

    DataSet *o_i_m, *o_i_d;
    DbEdit *o_i_m_id, *o_i_m_time, *i_i_m_id, *mak_id, *emp_id, *DBEdit1, *ord_m_id, *pur_m_id, *remark;
    QPushButton *btnord_m_time;

    static const char *StandardLayout;

protected:
    void PrintPrepare() override;

private:
    void o_i_dpds_idChange();
    void i_i_m_idDblClick();
};

extern QPointer<To_i> o_i;
