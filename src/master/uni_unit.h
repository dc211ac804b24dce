/*
 * Unit-of-measure form, with a new row's default rate and a check before saving.
 */
#pragma once
// Units of measure.

#include "master_form.h"

class Tuni : public TmasterForm {
    Q_OBJECT
public:
    explicit Tuni(QWidget *owner = nullptr);
    DataSet *uni;
    DbEdit *uni_id, *name1, *name2;

protected:
    void NewRecord() override;
    void CheckInputs() override;
};

extern QPointer<Tuni> uni;
