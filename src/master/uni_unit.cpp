/*
 * Sets up the unit-of-measure form over the UNI table. Of the forms here, it is the only one that
 * uses the batch optimistic lock type. Besides the usual layout and master settings, it gives a
 * new unit a conversion rate of 1 and refuses to save a rate of zero.
 */
#include "uni_unit.h"

#include <pub_unit.h>

QPointer<Tuni> uni;

Tuni::Tuni(QWidget *owner) : TmasterForm(owner, QStringLiteral("uni"), QStringLiteral("UNI"), LockType::BatchOptimistic)
{
    setCaption(QStringLiteral("单位资料"));
    uni = query;
    uni->declareField(QStringLiteral("uni_id"), QStringLiteral("单位代号"));
    uni->declareField(QStringLiteral("name1"), QStringLiteral("单位简称"));
    uni->declareField(QStringLiteral("name2"), QStringLiteral("单位全称"));
    // The rate shows four places, for example 1 as 1.0000 and 12 as 12.0000; it is in the browse
    // grid but has no edit box.
    uni->declareField(QStringLiteral("rate"), QStringLiteral("换算比率"))->setDisplayFormat(QStringLiteral("#,##0.0000"));

    QGridLayout *g = PageGrid(pan_main_1);
    uni_id = Edit(pan_main_1, QStringLiteral("uni_id"));
    name1 = Edit(pan_main_1, QStringLiteral("name1"));
    name2 = Edit(pan_main_1, QStringLiteral("name2"));
    Place(g, 0, 0, QStringLiteral("单位代号"), uni_id);
    Place(g, 1, 0, QStringLiteral("单位简称"), name1);
    Place(g, 2, 0, QStringLiteral("单位全称"), name2);
    // The third grid column takes the spare width.
    g->setColumnStretch(2, 1);
    BrowseColumns({{QStringLiteral("uni_id"), QString(), 90}, {QStringLiteral("name1"), QString(), 120},
                   {QStringLiteral("name2"), QString(), 220}, {QStringLiteral("rate"), QString(), 90}});

    master.funCode = QStringLiteral("221");
    master.keyField = QStringLiteral("uni_id");
    master.addTemplate = sel_UNI;
    master.keyTemplate = key_UNI;
    master.copyFields = {QStringLiteral("name1"), QStringLiteral("name2"), QStringLiteral("rate")};
    master.nameCopies = {{QStringLiteral("uni_id"), QStringLiteral("name1")}, {QStringLiteral("name1"), QStringLiteral("name2")}};
    master.required = {{uni_id, QStringLiteral("单位代号一定要输入!!")}, {name1, QStringLiteral("单位简称一定要输入!!")}};
    master.addFocus = uni_id;
    // Modifying starts in the short name rather than the key box.
    master.modifyFocus = name1;
    SetUpMaster();
}

void Tuni::NewRecord()
{
    // the rate has no box: a unit added here keeps this one
    uni->fieldByName(QStringLiteral("rate"))->setAsFloat(1);
}

void Tuni::CheckInputs()
{
    // The form's own required-box checks run before the rate test.
    TmasterForm::CheckInputs();
    // a rate of 0 (or none, a row written elsewhere) would divide quantities by zero
    if (uni->fieldByName(QStringLiteral("rate"))->asFloat() == 0) Refuse(QStringLiteral("换算比率不可为 0 !!"));
}
