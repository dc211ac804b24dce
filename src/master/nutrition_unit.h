/*
 * Declares the nutrition component window and its global window pointer.
 */
#pragma once
// Nutrition components.

#include "master_form.h"

class Tnutrition : public TmasterForm {
    Q_OBJECT
public:
    explicit Tnutrition(QWidget *owner = nullptr);
    DataSet *nutrition;
    DbEdit *nutrition_id, *nutrition_name, *unit;
    DbMemo *memo;
};

extern QPointer<Tnutrition> nutrition;
