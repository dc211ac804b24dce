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

protected:
    // The labels and display formats of the columns both tables carry.
    void DeclarePartnerFields();
    // The payment defaults both start with, after the window's own.
    void PaymentDefaults();
    // The partner settings; then the master events (SetUpMaster).
    void SetUpPartner(DbEdit *emp_id, DbEdit *sen_id, const QString &fixedKeyText);
};
