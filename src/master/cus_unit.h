/*
 * Customer window: the cus dataset and the boxes of its basic and accounts pages, with NewRecord
 * filling the defaults.
 */
#pragma once
// Customers.

#include "partner_form.h"

class Tcus : public TpartnerForm {
    Q_OBJECT
public:
    explicit Tcus(QWidget *owner = nullptr);
    DataSet *cus;
    DbEdit *cus_id, *cus_name, *style, *com_id, *emp_id, *contact_1, *contact_2;
    DbComboBox *glo;
    DbMemo *text;
    QLabel *emp_name;
    QWidget *tbl_main_2;          // "帐务资料"
    DbEdit *sen_id, *close_day, *cash_date, *cur_id, *credit, *price, *tax, *sgn_id, *bank, *bank_no;
    DbComboBox *pay_day, *how_pay;
    QLabel *sen_name, *sgn_name;

protected:
    void NewRecord() override;
};

extern QPointer<Tcus> cus;
