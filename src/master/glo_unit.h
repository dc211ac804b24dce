#pragma once
// Product categories, with their pricing tiers on a page that is not shown.

#include "master_form.h"

class Tglo : public TmasterForm {
    Q_OBJECT
public:
    explicit Tglo(QWidget *owner = nullptr);
    DataSet *glo;
    DbEdit *glo_id, *name1, *name2;
    QWidget *tbl_main_2;          // "售價方式": the pricing method and its ten tiers
    DbComboBox *pro_off;
};

extern QPointer<Tglo> glo;
