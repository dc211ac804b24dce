/*
 * Sets up the payment-terms clause form over the SEN table. It has two fields, a code box held to
 * 120 wide and a text box, and a browse grid of both. The master settings follow, with SetUpMaster
 * called last.
 */
#include "sen_unit.h"

#include <pub_unit.h>

QPointer<Tsen> sen;

Tsen::Tsen(QWidget *owner) : TmasterForm(owner, QStringLiteral("sen"), QStringLiteral("SEN"), LockType::Optimistic)
{
    setCaption(QStringLiteral("收付条文"));
    // The member data set, not the global form pointer, takes the form's query.
    sen = query;
    sen->declareField(QStringLiteral("sen_id"), QStringLiteral("条文代号"));
    sen->declareField(QStringLiteral("name1"), QStringLiteral("条文内容"));

    QGridLayout *g = PageGrid(pan_main_1);
    sen_id = Edit(pan_main_1, QStringLiteral("sen_id"));
    name1 = Edit(pan_main_1, QStringLiteral("name1"));
    sen_id->setMaximumWidth(120);
    Place(g, 0, 0, QStringLiteral("条文代号"), sen_id);
    Place(g, 1, 0, QStringLiteral("条文内容"), name1);
    BrowseColumns({{QStringLiteral("sen_id"), QString(), 90}, {QStringLiteral("name1"), QString(), 480}});

    master.funCode = QStringLiteral("202");
    master.keyField = QStringLiteral("sen_id");
    master.addTemplate = sel_SEN;
    // no duplicate test: a taken code is refused by the table's key when saved
    master.copyFields = {QStringLiteral("name1")};
    master.required = {{sen_id, QStringLiteral("收付代号一定要输入!!")}};
    master.addFocus = sen_id;
    SetUpMaster();
}
