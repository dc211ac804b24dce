#pragma once
// Customers.

#include "partner_form.h"

class Tcus : public TpartnerForm {
    Q_OBJECT
public:
    explicit Tcus(QWidget *owner = nullptr);
    DataSet *cus;
    DbEdit *cus_id, *cus_name, *style, *name_ch, *com_id, *add_ch1, *add_ch2, *add_ch3, *add_ch4, *name_en1, *name_en2,
        *add_en1, *add_en2, *add_en3, *add_en4, *tel_1, *tel_2, *fax_1, *fax_2, *email_1, *email_2, *domain, *emp_id,
        *contact_1, *contact_2;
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
