#pragma once
// The company record: names, two blocks of addresses, registration data, the
// logo, and its approval.

#include "master_form.h"

class QLineEdit;

class Tcom : public TmasterForm {
    Q_OBJECT
public:
    explicit Tcom(QWidget *owner = nullptr);
    DataSet *com;
    DbEdit *com_id, *com_name, *name_ch, *name_en1, *name_en2, *domain;
    DbEdit *add_ch1, *add_en1, *tel_1, *fax_1, *email_1;      // "香港地址"
    DbEdit *add_ch2, *add_en2, *tel_2, *fax_2, *email_2;      // "国内地址"
    DbEdit *boss, *total, *setup, *com_no, *tax_id, *post_no, *post_id;
    DbEdit *mailbox1, *mailserver1, *mailbox2, *mailserver2;
    // The mail passwords take typing masked and are never stored.
    QLineEdit *password1, *password2;
    DbImage *image;
    QPushButton *setup_b, *clear_b;
    QWidget *tbl_main_2;

    void clear_bClick();

protected:
    void BeforeSave() override;
};

extern QPointer<Tcom> com;
