#pragma once
// Customers and suppliers share one shape on top of the master pattern: the
// payment defaults of a new partner, the clause, employee and footer codes
// checked as typed (with lookups on the employee and clause boxes), a code that
// never changes once saved, the entry stamp and the approval.

#include "master_form.h"

class TpartnerForm : public TmasterForm {
    Q_OBJECT
public:
    TpartnerForm(QWidget *owner, const QString &name, const QString &table);

    // The names, addresses and ways to reach a partner, alike in both tables.
    DbEdit *name_ch, *name_en1, *name_en2, *add_ch1, *add_ch2, *add_ch3, *add_ch4, *add_en1, *add_en2, *add_en3, *add_en4,
        *tel_1, *tel_2, *fax_1, *fax_2, *email_1, *email_2, *domain;

protected:
    // The labels and display formats of the columns both tables carry.
    void DeclarePartnerFields();
    // Builds those boxes on the first page, rows 1 to 8 of its grid.
    void PlaceAddressBlock(QWidget *page, QGridLayout *g, const QString &domainCaption);
    // The payment defaults both start with, after the window's own.
    void PaymentDefaults();
    // The partner settings; then the master events (SetUpMaster).
    void SetUpPartner(DbEdit *emp_id, DbEdit *sen_id, const QString &fixedKeyText);
};
