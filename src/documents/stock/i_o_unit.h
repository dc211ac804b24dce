#pragma once
// The shipping window: shipments to customers, "转发" made from an order or "补发"
// re-shipping a customer return; its approval takes the goods out of stock and moves
// the order's, the product's and the return's running quantities; "发票" converts
// an approved shipment into an invoice.

#include "stock_doc.h"

#include <stock_unit.h>

#include <QHash>
#include <QPointer>

#include <memory>

class QLabel;

class Ti_o : public TstockDoc {
    Q_OBJECT
public:
    explicit Ti_o(QWidget *owner);

    DataSet *i_o_m, *i_o_d;
    DbEdit *i_o_m_id, *DBEi_o_m_time, *DBEcus_id, *DBEemp_id, *DBEdit1, *DBEord_m_id, *ioi_m_id, *DBEremark;
    DbComboBox *style;
    QLabel *Label_ioi;
    QPushButton *SpeedButton1;

    // The standard layout of the delivery note.
    static const char *StandardLayout;

    // Builds the invoice of the shipment in m1.inv_m and m1.inv_d; writes nothing.
    QVector<DataSet *> ConvertShipmentToInvoice();

protected:
    void NewRecord() override;
    void AfterScrolled() override;
    void AfterCancel() override;
    void CheckInputs() override;
    void CheckApproval(bool approve) override;
    void DocumentPostings(bool approve) override;
    void LinePosting(bool approve) override;
    void Postings(bool approve, QVector<DataSet *> &writes) override;
    void PrintPrepare() override;

private:
    void DisplayByStyle(bool reship);
    void i_o_dqtyChange();
    void i_o_dpds_idChange();
    void SystemQtyValidate();
    void DBEord_m_idDblClick();
    void ioi_m_idDblClick();
    void DBGridExtEditButtonClick(Field *column);
    void ReshipLinks(bool approve, double qty);

    // the approval's ledger postings and the products' locations, for its lines
    std::unique_ptr<StockBatch> stock;
    QHash<QString, QString> locations;
};

extern QPointer<Ti_o> i_o;
