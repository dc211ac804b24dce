/*
 * Builds the department window on the master form. The department columns are declared with
 * labels, the attendance amounts get four-decimal formats, and the basic fields go on one page.
 * The master settings name dep_id as the key, list the columns a copy takes, and require the code
 * and the name.
 */
#include "dep_unit.h"

#include <pub_unit.h>

QPointer<Tdep> dep;

Tdep::Tdep(QWidget *owner) : TmasterForm(owner, QStringLiteral("dep"), QStringLiteral("DEP"), LockType::BatchOptimistic)
{
    setCaption(QStringLiteral("部门资料"));
    // The name dep means the member dataset, which hides the global window pointer of the same
    // name.
    dep = query;
    const QList<QPair<const char *, const char *>> labels{
        {"dep_id", "部门编号"}, {"dep_name", "部门名称*"}, {"tel_1", "电话_1"}, {"tel_2", "电话_2"}, {"fax_1", "传真_1"},
        {"fax_2", "传真_2"}, {"address", "地址"}, {"appear", "全勤"}, {"late", "迟到早退"}, {"absent", "旷职扣款"},
        {"affair", "事假免扣"}, {"sick", "病假免扣"}, {"memo", "工作说明"}};
    for (const auto &l : labels) dep->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // The five attendance amounts show four decimals, so 150 shows as 150.0000.
    for (const char *f : {"appear", "late", "absent", "affair", "sick"})
        dep->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.0000"));
    // The replication stamp is declared with no label and false as its third argument, and it
    // stays out of the copy list below.
    dep->declareField(QStringLiteral("msrepl_tran_version"), QString(), false);

    QGridLayout *g = PageGrid(pan_main_1);
    dep_id = Edit(pan_main_1, QStringLiteral("dep_id"));
    dep_name = Edit(pan_main_1, QStringLiteral("dep_name"));
    tel_1 = Edit(pan_main_1, QStringLiteral("tel_1"));
    tel_2 = Edit(pan_main_1, QStringLiteral("tel_2"));
    fax_1 = Edit(pan_main_1, QStringLiteral("fax_1"));
    fax_2 = Edit(pan_main_1, QStringLiteral("fax_2"));
    address = Edit(pan_main_1, QStringLiteral("address"));
    memo = Memo(pan_main_1, QStringLiteral("memo"));
    Place(g, 0, 0, QStringLiteral("部门编号"), dep_id);
    Place(g, 0, 1, QStringLiteral("部门名称"), dep_name);
    Place(g, 1, 0, QStringLiteral("电话_1"), tel_1);
    Place(g, 1, 1, QStringLiteral("电话_2"), tel_2);
    Place(g, 2, 0, QStringLiteral("传真_1"), fax_1);
    Place(g, 2, 1, QStringLiteral("传真_2"), fax_2);
    Place(g, 3, 0, QStringLiteral("地    址"), address, 2);
    Place(g, 4, 0, QStringLiteral("工作说明"), memo, 2);
    BrowseColumns({{QStringLiteral("dep_id"), QString(), 80}, {QStringLiteral("dep_name"), QString(), 140},
                   {QStringLiteral("tel_1"), QString(), 110}, {QStringLiteral("fax_1"), QString(), 110},
                   {QStringLiteral("address"), QString(), 220}});

    master.funCode = QStringLiteral("211");
    master.keyField = QStringLiteral("dep_id");
    master.addTemplate = sel_DEP;
    master.keyTemplate = key_DEP;
    // every column but the key, the work description and the replication stamp
    QStringList copied{QStringLiteral("dep_name"), QStringLiteral("tel_1"), QStringLiteral("tel_2"), QStringLiteral("fax_1"),
                       QStringLiteral("fax_2"), QStringLiteral("address"), QStringLiteral("appear"), QStringLiteral("late"),
                       QStringLiteral("absent"), QStringLiteral("affair"), QStringLiteral("sick")};
    // Adds var_p1 to var_p6 and var_m1 to var_m6, then fix_p1 to fix_p10 and fix_m1 to fix_m10.
    // With the 11 named columns that makes 11+12+20 = 43 copied columns.
    for (const char *stem : {"var_p", "var_m"})
        for (int i = 1; i <= 6; ++i) copied << QLatin1String(stem) + QString::number(i);
    for (const char *stem : {"fix_p", "fix_m"})
        for (int i = 1; i <= 10; ++i) copied << QLatin1String(stem) + QString::number(i);
    master.copyFields = copied;
    master.required = {{dep_id, QStringLiteral("部门代号一定要输入!!")}, {dep_name, QStringLiteral("名称栏位一定要输入!!")}};
    master.addFocus = dep_id;
    SetUpMaster();
}
