/*
 * Payment-terms clause form: its data set and two edit boxes.
 */
#pragma once
// Payment-terms clauses.

#include "master_form.h"

class Tsen : public TmasterForm {
    Q_OBJECT
public:
    explicit Tsen(QWidget *owner = nullptr);
    DataSet *sen;
    DbEdit *sen_id, *name1;
};

extern QPointer<Tsen> sen;
