#pragma once
// The invoice window: invoices made from a shipment ("转发", by the shipping
// window's conversion) or entered here ("补票"); approving one only marks it.

#include "stock_doc.h"

#include <QPointer>

class Tinv : public TstockDoc {
    Q_OBJECT
public:
    explicit Tinv(QWidget *owner);

    DataSet *inv_m, *inv_d;
    DbEdit *inv_m_id, *inv_m_time, *DBEdit3, *DBEdit4, *DBEdit6, *DBEdit7, *DBEdit8, *DBEdit9;
    DbComboBox *style;
    QPushButton *SpeedButton1;

    static const char *StandardLayout;

protected:
    void NewRecord() override;
    void PrintPrepare() override;

private:
    void inv_dqtyChange();
    void inv_dpds_idChange();
    void DBEdit4DblClick();
    void DBGridExtEditButtonClick(Field *column);
};

extern QPointer<Tinv> inv;
