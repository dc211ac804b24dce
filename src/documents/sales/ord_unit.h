#pragma once
// Customer orders: header ORD_M, lines ORD_D (one per product and delivery date).
// Approval puts the lines' quantities on the products' ordered quantity; an
// approved order becomes a shipment of its open lines that have stock.

#include <doc_form.h>

class Report;
class ReportDataLink;

class Tord : public TdocForm {
    Q_OBJECT
public:
    explicit Tord(QWidget *owner = nullptr);

    DataSet *ord_m, *ord_d;
    DbEdit *ord_m_id, *ord_m_time, *qto_m_id, *cur_id, *dbeCus_id, *dbeEmp_id, *remark;
    QPushButton *btnord_m_time;
    QLabel *cur_name, *cus_name, *emp_name;
    QWidget *TabSheet2;           // "订单详细资料" holds the grid
    Report *frReport;
    ReportDataLink *frOrd_m, *frOrd_d, *frCus, *frCom, *frCacheCom, *frCacheEmp;

    static const char *StandardLayout;

    // Scratch sets of the requirement's explosion: the components of the order's
    // products (first level) and of their made components (second level).
    DataSet *bom_01, *pds_01;

protected:
    void Postings(bool approve, QVector<DataSet *> &writes) override;
    void PrintPrepare() override;

private:
    void ord_dpds_idChange(Field *f);
    void ord_dqtyChange(Field *f);
    void amountChange(Field *f);
    void dbeCus_idDblClick();
    void qto_m_idDblClick();
    PrecheckFailure shipmentPrechecks();
    QVector<DataSet *> OrdToShipment();
    QVector<DataSet *> ConvertOrderToRequirement();
};

extern QPointer<Tord> ord;
