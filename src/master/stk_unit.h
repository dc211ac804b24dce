/*
 * Storage-location form: its data set, eight edit boxes and the keeper's name label.
 */
#pragma once
// Storage locations and their keepers.

#include "master_form.h"

class Tstk : public TmasterForm {
    Q_OBJECT
public:
    explicit Tstk(QWidget *owner = nullptr);
    DataSet *stk;
    DbEdit *stk_id, *stk_name, *emp_id, *tel_1, *tel_2, *fax_1, *fax_2, *address;
    QLabel *emp_name;
};

extern QPointer<Tstk> stk;
