/*
 * Department window: the dep dataset, its edit boxes and the work-description memo.
 */
#pragma once
// Departments.

#include "master_form.h"

class Tdep : public TmasterForm {
    Q_OBJECT
public:
    explicit Tdep(QWidget *owner = nullptr);
    DataSet *dep;
    DbEdit *dep_id, *dep_name, *tel_1, *tel_2, *fax_1, *fax_2, *address;
    DbMemo *memo;
};

extern QPointer<Tdep> dep;
