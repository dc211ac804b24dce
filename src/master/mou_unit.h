/*
 * Declares the mold window and its global window pointer.
 */
#pragma once
// Molds.

#include "master_form.h"

class Tmou : public TmasterForm {
    Q_OBJECT
public:
    explicit Tmou(QWidget *owner = nullptr);
    DataSet *mou;
    DbEdit *mou_id, *mou_name;
    DbMemo *remark;
};

extern QPointer<Tmou> mou;
