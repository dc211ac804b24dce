/*
 * Nutrition component master window on NUTRITION with optimistic locking. It labels four fields,
 * builds a page with code, name, unit and memo, and sets the browse columns. It then gives the
 * master pattern its key, add template and required fields, but no key template.
 */
#include "nutrition_unit.h"

#include <pub_unit.h>

QPointer<Tnutrition> nutrition;

Tnutrition::Tnutrition(QWidget *owner)
    : TmasterForm(owner, QStringLiteral("nutrition"), QStringLiteral("NUTRITION"), LockType::Optimistic)
{
    setCaption(QStringLiteral("营养成份"));
    // nutrition here is the member data set taken from the base's query, not the global window
    // pointer.
    nutrition = query;
    nutrition->declareField(QStringLiteral("nutrition_id"), QStringLiteral("营养代号"));
    nutrition->declareField(QStringLiteral("nutrition_name"), QStringLiteral("营养名称"));
    nutrition->declareField(QStringLiteral("unit"), QStringLiteral("单位"));
    nutrition->declareField(QStringLiteral("memo"), QStringLiteral("备注"));

    QGridLayout *g = PageGrid(pan_main_1);
    nutrition_id = Edit(pan_main_1, QStringLiteral("nutrition_id"));
    nutrition_name = Edit(pan_main_1, QStringLiteral("nutrition_name"));
    unit = Edit(pan_main_1, QStringLiteral("unit"));
    memo = Memo(pan_main_1, QStringLiteral("memo"));
    Place(g, 0, 0, QStringLiteral("营养代号"), nutrition_id);
    Place(g, 0, 1, QStringLiteral("营养名称"), nutrition_name);
    Place(g, 1, 0, QStringLiteral("单    位"), unit);
    Place(g, 2, 0, QStringLiteral("备    注"), memo, 2);
    BrowseColumns({{QStringLiteral("nutrition_id"), QString(), 100}, {QStringLiteral("nutrition_name"), QString(), 160},
                   {QStringLiteral("unit"), QString(), 70}, {QStringLiteral("memo"), QString(), 240}});

    master.funCode = QStringLiteral("232");
    master.keyField = QStringLiteral("nutrition_id");
    master.addTemplate = sel_NUTRITION;
    // no duplicate test: a taken code is refused by the table's key when saved
    master.required = {{nutrition_id, QStringLiteral("营养代号一定要输入!!")},
                       {nutrition_name, QStringLiteral("营养简称一定要输入!!")}};
    master.editBeforeSave = true;
    master.addFocus = nutrition_id;
    // Called after all master settings are filled.
    SetUpMaster();
}
