#pragma once
// Purchase orders to one supplier: header PUR_M, lines PUR_D. Approval puts the
// lines' quantities on the products' on-order quantity; an approved order's lines
// still to receive become a goods receipt.

#include <doc_form.h>

class Report;
class ReportDataLink;

class Tpur : public TdocForm {
    Q_OBJECT
public:
    explicit Tpur(QWidget *owner = nullptr);

    DataSet *pur_m, *pur_d;
    DbEdit *pur_m_id, *DBEdit4, *DBEdit2, *DBEdit3, *mak_id, *emp_id, *cur_id, *DBEdit7, *DBEdit9, *DBEdit10, *DBEdit11,
        *DBEdit5;
    DbMemo *memo_ch;
    QPushButton *SpeedButton1;
    QLabel *mak_name, *emp_name, *cur_name;
    Report *fr_pur;
    ReportDataLink *frpur_m, *frpur_d, *frMak, *frCom, *frCacheCom, *frCacheEmp;

    static const char *StandardLayout;

protected:
    void Postings(bool approve, QVector<DataSet *> &writes) override;
    void PrintPrepare() override;

private:
    void pur_mmak_idChange(Field *f);
    void pur_msen_idChange(Field *f);
    void pur_mpln_m_idChange(Field *f);
    void pur_dpds_idChange(Field *f);
    void pur_dpriceChange(Field *f);
    void DBEdit2DblClick();
    PrecheckFailure receiptPrechecks();
    QVector<DataSet *> ConvertPurchaseToReceipt();
};

extern QPointer<Tpur> pur;
