#pragma once
// The production return: goods sent back to production because an inspection failed
// them, made by the inspection's "退回" or entered here. Its approval only marks the
// return: no stock, product or inspection figure moves.

#include "stock_doc.h"

#include <QPointer>

class Tp_o : public TstockDoc {
    Q_OBJECT
public:
    explicit Tp_o(QWidget *owner);

    DataSet *p_o_m, *p_o_d;
    DbEdit *p_o_m_id, *p_o_m_time, *sta_m_id, *p_i_m_id, *emp_id, *dep_id, *remark;
    QLabel *style;
    QPushButton *Button1;

    static const char *StandardLayout;

protected:
    void AfterScrolled() override;
    void PrintPrepare() override;

private:
    void p_o_dpds_idChange();
    void p_i_m_idDblClick();
};

extern QPointer<Tp_o> p_o;
