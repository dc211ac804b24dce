/*
 * Builds the product category window on the shared master form. The main page holds the code and
 * two names. A second page binds the pricing method and ten tiers of margin, discount and their
 * quantities, but its tab stays hidden. The constructor declares each field with its label and
 * lays out the boxes. It then fills master with the copy list, the name copies and the required
 * boxes before SetUpMaster turns them into field events.
 */
#include "glo_unit.h"

#include <pub_unit.h>

QPointer<Tglo> glo;

namespace {
// Pads to two digits so the tier fields read profit_01 to profit_10: two(3) gives "03", and
// two(10) gives "10".
QString two(int i) { return i < 10 ? QStringLiteral("0") + QString::number(i) : QString::number(i); }
} // namespace

Tglo::Tglo(QWidget *owner) : TmasterForm(owner, QStringLiteral("glo"), QStringLiteral("GLO"), LockType::BatchOptimistic)
{
    setCaption(QStringLiteral("类别资料"));
    // The member data set takes the form's query here, not the global window pointer of the same
    // name.
    glo = query;
    glo->declareField(QStringLiteral("glo_id"), QStringLiteral("类别代号*"));
    glo->declareField(QStringLiteral("name1"), QStringLiteral("类别简称*"));
    glo->declareField(QStringLiteral("name2"), QStringLiteral("类别全称"));
    glo->declareField(QStringLiteral("pro_off"), QStringLiteral("售价方式"));

    QGridLayout *g = PageGrid(pan_main_1);
    glo_id = Edit(pan_main_1, QStringLiteral("glo_id"));
    name1 = Edit(pan_main_1, QStringLiteral("name1"));
    name2 = Edit(pan_main_1, QStringLiteral("name2"));
    Place(g, 0, 0, QStringLiteral("类别代号"), glo_id);
    Place(g, 1, 0, QStringLiteral("类别简称"), name1);
    Place(g, 2, 0, QStringLiteral("类别全称"), name2);
    // Column 2 takes any spare width, so the columns before it keep their natural size.
    g->setColumnStretch(2, 1);

    // the pricing page: carried with the record, its tab not shown
    tbl_main_2 = AddPage(QStringLiteral("售價方式"));
    QGridLayout *p = PageGrid(tbl_main_2);
    pro_off = Pick(tbl_main_2, QStringLiteral("pro_off"),
                   {QStringLiteral("0_不予使用"), QStringLiteral("1_毛利方式"), QStringLiteral("2_折扣方式")});
    Place(p, 0, 0, QStringLiteral("售价方式"), pro_off);
    const QStringList heads{QStringLiteral("毛利%"), QStringLiteral("数量"), QStringLiteral("折扣%"), QStringLiteral("数量")};
    // Each heading goes in grid row 1 at column c*2+1, that is columns 1, 3, 5 and 7, above the
    // tier rows.
    for (int c = 0; c < heads.size(); ++c) p->addWidget(new QLabel(heads[c], tbl_main_2), 1, c * 2 + 1);
    // Tier i lands in grid row i+1, so tier 1 sits at row 2 just under the headings and tier 10 at
    // row 11.
    for (int i = 1; i <= 10; ++i) {
        const QString n = two(i);
        const char *const stems[4] = {"profit_", "p_qty_", "off_", "o_qty_"};
        // named in messages and lists by its column's heading and its row
        const QString labels[4] = {QStringLiteral("毛利%"), QStringLiteral("毛利数量"), QStringLiteral("折扣%"), QStringLiteral("折扣数量")};
        for (int c = 0; c < 4; ++c) {
            const QString field = QLatin1String(stems[c]) + n;
            // The quantity columns (c = 1 and 3) show four decimals and the percentage columns (c
            // = 0 and 2) show two. The label joins the heading and the tier, for example 折扣%03.
            glo->declareField(field, labels[c] + n)->setDisplayFormat(c % 2 ? QStringLiteral("#,##0.0000") : QStringLiteral("#,##0.00"));
            // Only the first box of a row carries the tier number as its label; the other three
            // get none.
            Place(p, i + 1, c, c == 0 ? n : QString(), Edit(tbl_main_2, field));
        }
    }
    pgc_main->setTabVisible(pgc_main->indexOf(tbl_main_2), false);
    BrowseColumns({{QStringLiteral("glo_id"), QString(), 90}, {QStringLiteral("name1"), QString(), 120},
                   {QStringLiteral("name2"), QString(), 240}});

    master.funCode = QStringLiteral("222");
    master.keyField = QStringLiteral("glo_id");
    master.addTemplate = sel_GLO;
    master.keyTemplate = key_GLO;
    QStringList copied{QStringLiteral("name1"), QStringLiteral("name2")};
    // The category columns glo1 to glo10 are numbered without the two-digit padding that the tier
    // fields use.
    for (int i = 1; i <= 10; ++i) copied << QStringLiteral("glo") + QString::number(i);
    copied << QStringLiteral("pro_off");
    for (const char *stem : {"profit_", "p_qty_", "off_", "o_qty_"})
        for (int i = 1; i <= 10; ++i) copied << QLatin1String(stem) + two(i);
    master.copyFields = copied;
    // Typing a code fills an empty short name, and a short name fills an empty full name; in copy
    // mode neither copy happens.
    master.nameCopies = {{QStringLiteral("glo_id"), QStringLiteral("name1")}, {QStringLiteral("name1"), QStringLiteral("name2")}};
    master.required = {{glo_id, QStringLiteral("类别代号一定要输入!!")}, {name1, QStringLiteral("类别名称一定要输入!!")}};
    master.addFocus = glo_id;
    SetUpMaster();
}
