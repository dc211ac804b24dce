/*
 * Mold master window on table MOU with optimistic locking. It labels the three fields, builds the
 * edit page and browse columns, then hands the key, templates, required fields and first focus to
 * the master pattern.
 */
#include "mou_unit.h"

#include <pub_unit.h>

QPointer<Tmou> mou;

Tmou::Tmou(QWidget *owner) : TmasterForm(owner, QStringLiteral("mou"), QStringLiteral("MOU"), LockType::Optimistic)
{
    setCaption(QStringLiteral("工模资料"));
    // mou here is the member data set taken from the base's query; inside the class it hides the
    // global window pointer of the same name.
    mou = query;
    mou->declareField(QStringLiteral("mou_id"), QStringLiteral("工模编号"));
    mou->declareField(QStringLiteral("mou_name"), QStringLiteral("工模名称"));
    mou->declareField(QStringLiteral("remark"), QStringLiteral("备注"));

    QGridLayout *g = PageGrid(pan_main_1);
    mou_id = Edit(pan_main_1, QStringLiteral("mou_id"));
    mou_name = Edit(pan_main_1, QStringLiteral("mou_name"));
    remark = Memo(pan_main_1, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("工模编号"), mou_id);
    Place(g, 1, 0, QStringLiteral("工模名称"), mou_name);
    Place(g, 2, 0, QStringLiteral("备    注"), remark);
    BrowseColumns({{QStringLiteral("mou_id"), QString(), 120}, {QStringLiteral("mou_name"), QString(), 220},
                   {QStringLiteral("remark"), QString(), 260}});

    master.funCode = QStringLiteral("236");
    master.keyField = QStringLiteral("mou_id");
    master.addTemplate = sel_MOU;
    master.keyTemplate = key_MOU;
    master.required = {{mou_id, QStringLiteral("工模代号一定要输入!!")}, {mou_name, QStringLiteral("工模名称一定要输入!!")}};
    master.addFocus = mou_id;
    // SetUpMaster is called after every master setting is filled.
    SetUpMaster();
}
