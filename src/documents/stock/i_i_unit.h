#pragma once
// The goods-receiving window: what arrived from a supplier and how much of it was
// accepted. Its approval brings the accepted goods into stock at each line's
// location, lowers the products' quantities on order or in production and counts
// them received on the purchase lines; "退货" and "废品" turn the rejected goods into
// a receiving return and waste records, once each.

#include "stock_doc.h"

#include <stock_unit.h>

#include <QPointer>

#include <memory>

class Ti_i : public TstockDoc {
    Q_OBJECT
public:
    explicit Ti_i(QWidget *owner);

    DataSet *i_i_m, *i_i_d;
    DbEdit *i_i_m_id, *i_i_m_time, *pur_m_id, *ord_m_id, *cur_id, *mak_id, *emp_id, *remark, *sen_id, *name1, *pai_m_id;
    DbComboBox *style;
    QPushButton *btnord_m_time;

    static const char *StandardLayout;

    // Build the return and the waste rows of the receipt in m1's work sets; write nothing.
    QVector<DataSet *> MakeReceivingReturn();
    QVector<DataSet *> MakeWasteRecords();

protected:
    void NewRecord() override;
    void CheckInputs() override;
    void DocumentPostings(bool approve) override;
    void LinePosting(bool approve) override;
    void Postings(bool approve, QVector<DataSet *> &writes) override;
    void PrintPrepare() override;

private:
    void i_i_dpds_idChange();
    void i_i_dqtyValidate();
    void i_i_dpriceChange();
    void i_i_dshengyu_qtyChange();
    void i_i_dwas_qtyChange();
    void pur_m_idDblClick();
    void DBGridExtEditButtonClick(Field *column);

    std::unique_ptr<StockBatch> stock;
};

extern QPointer<Ti_i> i_i;
