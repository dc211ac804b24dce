#pragma once
// Process steps and the departments that perform them.

#include "master_form.h"

class Tpro : public TmasterForm {
    Q_OBJECT
public:
    explicit Tpro(QWidget *owner = nullptr);
    DataSet *pro;
    DbEdit *process_id, *process_name, *dep_id;
    QLabel *dep_name;
    DbMemo *memo;
};

extern QPointer<Tpro> pro;
