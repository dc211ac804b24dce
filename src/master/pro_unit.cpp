/*
 * Sets up the process-step form over the PROCESS table. It declares the fields and their labels,
 * adds a department name looked up from the department code, lays the boxes out on the first page
 * and picks the browse grid's columns. It then fills the master settings, and SetUpMaster is
 * called last of all.
 */
#include "pro_unit.h"

#include <datamodules.h>
#include <pub_unit.h>

QPointer<Tpro> pro;

Tpro::Tpro(QWidget *owner) : TmasterForm(owner, QStringLiteral("pro"), QStringLiteral("PROCESS"), LockType::Optimistic)
{
    setCaption(QStringLiteral("工序资料"));
    // Inside Tpro the name pro means the member data set, not the global form pointer, so this
    // line keeps the form's query in the member.
    pro = query;
    pro->declareField(QStringLiteral("process_id"), QStringLiteral("工序编号"));
    pro->declareField(QStringLiteral("process_name"), QStringLiteral("工序名称"));
    pro->declareField(QStringLiteral("dep_id"), QStringLiteral("部门编号"));
    pro->declareField(QStringLiteral("memo"), QStringLiteral("加工指令"));
    // dep_name is not a column of its own: it is found in cache->dep by the row's dep_id and shows
    // that department's dep_name.
    pro->addLookupField(QStringLiteral("dep_name"), QStringLiteral("dep_id"), cache->dep, QStringLiteral("dep_id"),
                        QStringLiteral("dep_name"))->setDisplayLabel(QStringLiteral("部门名称"));

    QGridLayout *g = PageGrid(pan_main_1);
    process_id = Edit(pan_main_1, QStringLiteral("process_id"));
    process_name = Edit(pan_main_1, QStringLiteral("process_name"));
    dep_id = Edit(pan_main_1, QStringLiteral("dep_id"));
    dep_name = LookupLabel(pan_main_1, QStringLiteral("dep_name"));
    memo = Memo(pan_main_1, QStringLiteral("memo"));
    Place(g, 0, 0, QStringLiteral("工序编号"), process_id);
    Place(g, 0, 1, QStringLiteral("工序名称"), process_name);
    Place(g, 1, 0, QStringLiteral("部门编号"), dep_id);
    Place(g, 1, 1, QStringLiteral("部门名称"), dep_name);
    Place(g, 2, 0, QStringLiteral("加工指令"), memo, 2);
    // Each browse column gives a field name, an empty title and a width.
    BrowseColumns({{QStringLiteral("process_id"), QString(), 80}, {QStringLiteral("process_name"), QString(), 140},
                   {QStringLiteral("dep_id"), QString(), 80}, {QStringLiteral("dep_name"), QString(), 120},
                   {QStringLiteral("memo"), QString(), 240}});

    master.funCode = QStringLiteral("234");
    master.keyField = QStringLiteral("process_id");
    master.addTemplate = sel_PROCESS;
    master.keyTemplate = key_PROCESS;
    master.duplicateText = QStringLiteral("工序代号已经存在!");
    master.duplicateWarning = true;
    master.required = {{process_id, QStringLiteral("工序编号一定要输入!!")},
                       {process_name, QStringLiteral("工序名称一定要输入!!")},
                       {dep_id, QStringLiteral("部门编号一定要输入!!")}};
    master.foreign = {{QStringLiteral("dep_id"), key_DEP, QStringLiteral("部门代号不存在!"), true, false}};
    master.lookups = {{dep_id, QStringLiteral("dep")}};
    master.editBeforeSave = true;
    master.addFocus = process_id;
    SetUpMaster();
}
