/*
 * Sets up the storage-location form over the STK table. It declares eight fields from a table of
 * name and label pairs, adds the keeper's name looked up from the employee code, places the boxes
 * on the first page and chooses the browse columns. It then fills the master settings, with
 * SetUpMaster called last.
 */
#include "stk_unit.h"

#include <datamodules.h>
#include <pub_unit.h>

QPointer<Tstk> stk;

Tstk::Tstk(QWidget *owner) : TmasterForm(owner, QStringLiteral("stk"), QStringLiteral("STK"), LockType::Optimistic)
{
    setCaption(QStringLiteral("库位资料"));
    // Here stk is the member data set, not the global form pointer of the same name.
    stk = query;
    const QList<QPair<const char *, const char *>> labels{
        {"stk_id", "库位代号"}, {"stk_name", "库位名称"}, {"emp_id", "员工代号"}, {"tel_1", "电话_1"},
        {"tel_2", "电话_2"}, {"fax_1", "传真_1"}, {"fax_2", "传真_2"}, {"address", "地址"}};
    // The names are plain ASCII and go through QLatin1String; the labels are Chinese literals, so
    // they are read as UTF-8.
    for (const auto &l : labels) stk->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // emp_name is resolved in cache->emp by emp_id and shows that employee's name_ch.
    stk->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                        QStringLiteral("name_ch"))->setDisplayLabel(QStringLiteral("员工名称"));

    QGridLayout *g = PageGrid(pan_main_1);
    stk_id = Edit(pan_main_1, QStringLiteral("stk_id"));
    stk_name = Edit(pan_main_1, QStringLiteral("stk_name"));
    emp_id = Edit(pan_main_1, QStringLiteral("emp_id"));
    emp_name = LookupLabel(pan_main_1, QStringLiteral("emp_name"));
    tel_1 = Edit(pan_main_1, QStringLiteral("tel_1"));
    tel_2 = Edit(pan_main_1, QStringLiteral("tel_2"));
    fax_1 = Edit(pan_main_1, QStringLiteral("fax_1"));
    fax_2 = Edit(pan_main_1, QStringLiteral("fax_2"));
    address = Edit(pan_main_1, QStringLiteral("address"));
    Place(g, 0, 0, QStringLiteral("库位代号"), stk_id);
    Place(g, 0, 1, QStringLiteral("库位名称"), stk_name);
    Place(g, 1, 0, QStringLiteral("员工代号"), emp_id);
    Place(g, 1, 1, QStringLiteral("员工名称"), emp_name);
    Place(g, 2, 0, QStringLiteral("电话_1"), tel_1);
    Place(g, 2, 1, QStringLiteral("电话_2"), tel_2);
    Place(g, 3, 0, QStringLiteral("传真_1"), fax_1);
    Place(g, 3, 1, QStringLiteral("传真_2"), fax_2);
    Place(g, 4, 0, QStringLiteral("地    址"), address, 2);
    BrowseColumns({{QStringLiteral("stk_id"), QString(), 80}, {QStringLiteral("stk_name"), QString(), 140},
                   {QStringLiteral("emp_id"), QString(), 80}, {QStringLiteral("emp_name"), QString(), 100},
                   {QStringLiteral("tel_1"), QString(), 110}, {QStringLiteral("address"), QString(), 200}});

    master.funCode = QStringLiteral("223");
    master.keyField = QStringLiteral("stk_id");
    master.addTemplate = sel_STK;
    // Every field that has a box is listed here except the key stk_id.
    master.copyFields = {QStringLiteral("stk_name"), QStringLiteral("emp_id"), QStringLiteral("tel_1"), QStringLiteral("tel_2"),
                         QStringLiteral("fax_1"), QStringLiteral("fax_2"), QStringLiteral("address")};
    // The code, the name and the keeper must be filled in; each pair gives the box and the message
    // that names it.
    master.required = {{stk_id, QStringLiteral("库位代号一定要输入!!")},
                       {stk_name, QStringLiteral("库位名称一定要输入!!")},
                       {emp_id, QStringLiteral("员工代号一定要输入!!")}};
    master.foreign = {{QStringLiteral("emp_id"), key_EMP, QStringLiteral("员工代号不存在!"), true, false}};
    master.lookups = {{emp_id, QStringLiteral("emp")}};
    master.addFocus = stk_id;
    SetUpMaster();
}
