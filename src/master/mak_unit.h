/*
 * Declares the supplier window, a partner form whose basic-page and finance-page boxes bind to the
 * mak data set. It adds a static list of the columns a copy carries and a NewRecord that sets the
 * defaults of an added record.
 */
#pragma once
// Suppliers.

#include "partner_form.h"

class Tmak : public TpartnerForm {
    Q_OBJECT
public:
    explicit Tmak(QWidget *owner = nullptr);
    DataSet *mak;
    DbEdit *mak_id, *mak_name, *postid, *emp_id, *contact_1, *con1mobil, *contact_2, *con2mobil;
    DbComboBox *style, *pur_mak, *glo;
    DbMemo *text;
    QLabel *emp_name;
    QWidget *tbl_main_2;          // "财务资料"
    DbEdit *object, *sen_id, *cur_id, *credit, *cash_date, *close_day, *bank, *bank_no;
    DbComboBox *how_pay, *pay_close, *pay_day;
    QLabel *sen_name;

    // The columns copy carries, in the window's order (mak_name to ship_to1).
    static QStringList CopiedColumns();

protected:
    void NewRecord() override;
};

extern QPointer<Tmak> mak;
