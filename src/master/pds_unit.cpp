/*
 * Keeps a product record (PDS) together with three sets of lines: its bill of materials (BOM), its
 * nutrition lines (NUTRITION_BOM) and the processing steps of each component (BOM_D). The steps
 * are shown filtered to the selected BOM line through routingOf_. Moving to a product runs
 * pdsAfterScroll, which reopens every line set for the product's code and reads the year's stock
 * figures. Changing the product's code or a line's component rewrites, through rekey, the keys of
 * the lines that hang on it. Saving, cancelling, deleting and approving go to the entry pattern's
 * Doc calls configured in doc, and printing uses StandardLayout.
 */
#include "pds_unit.h"

#include <bar_unit.h>
#include <datamodules.h>
#include <find_unit.h>
#include <prnp_unit.h>
#include <pub_unit.h>
#include <stock_unit.h>

#include <db/errors.h>
#include <db/format.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<Tpds> pds;

namespace {


// The two values of pur_mak. A bought product refuses BOM lines and steps in the grids' lookups,
// and a new product starts as bought.
const QString Bought = QStringLiteral("购");
const QString Made = QStringLiteral("制");

} // namespace

// Report description handed to Report::loadFromText. It has a page header, one master band per pds
// record starting a new page, a repeated detail header, one row per bom line, and a page footer.
// The bracketed references name the pds and bom data links added in the constructor, with an
// optional display format after the bar.
const char *const Tpds::StandardLayout = R"(report version=1 title="产品BOM结构表"
page size=A4 margins=10,10,10,10
band PageHeader height=14
  text 0,0,190,10 "产品BOM结构表" font=",16,bold" align=center
band MasterData height=10 link=pds newpage=yes
  text 0,1,190,8 "产品编号：[pds.pds_id]　产品名称：[pds.pds_name]"
band DetailHeader height=7 repeat=yes
  text 0,0,30,7 "物料编号" align=center frame=all
  text 30,0,25,7 "标准用量" align=center frame=all
  text 55,0,15,7 "单位" align=center frame=all
  text 70,0,40,7 "物料名称" align=center frame=all
  text 110,0,24,7 "损耗量" align=center frame=all
  text 134,0,31,7 "工作指令" align=center frame=all
  text 165,0,25,7 "备　　注" align=center frame=all
band DetailData height=7 link=bom
  text 0,0,30,7 "[bom.pds_id]" frame=all
  text 30,0,25,7 "[bom.qty|#,##0.00000000]" align=right frame=all
  text 55,0,15,7 "[bom.uni_name]" frame=all
  text 70,0,40,7 "[bom.pds_name]" frame=all
  text 110,0,24,7 "[bom.lost|#.00000000]%" align=right frame=all
  text 134,0,31,7 "[bom.text]" frame=all
  text 165,0,25,7 "[bom.remark]" frame=all
band PageFooter height=8
  text 0,0,55,8 "第[PAGE#]页、共[TOTALPAGES]页"
  text 55,0,45,8 "制表人："
  text 100,0,50,8 "日期：[DATE]"
  text 150,0,40,8 "审核："
)";

// Builds the five data sets with their fields and handlers, the pages and grids, the report and
// the entry rules, and ends by wiring the buttons and grids.
Tpds::Tpds(QWidget *owner) : TentryForm(owner)
{
    setObjectName(QStringLiteral("pds"));
    setCaption(QStringLiteral("产品资料"));
    // Every set starts on its whole table; the queries actually used are set by OpenSQL in
    // pdsAfterScroll and loadFigures.
    auto query = [this](const char *name, const char *sql) {
        auto *q = new DataSet(this, cache->conn);
        q->setObjectName(QLatin1String(name));
        q->setSql(QLatin1String(sql));
        return q;
    };
    pds = query("pds", "select * from PDS");
    bom = query("bom", "select * from BOM");
    nut_bom = query("nut_bom", "select * from NUTRITION_BOM");
    bom_d = query("bom_d", "select * from BOM_D");
    stock = query("stock", "select * from STOCK");
    // DS and DS1 come from the base and are given the header and lines sets; DS2 and DS3 are made
    // here for the steps and nutrition grids.
    DS->setDataSet(pds);
    DS1->setDataSet(bom);
    DS2 = new DataSource(this, bom_d);
    DS2->setObjectName(QStringLiteral("DS2"));
    DS3 = new DataSource(this, nut_bom);
    DS3->setObjectName(QStringLiteral("DS3"));

    // ---- the product's fields
    struct Declared { const char *name; const char *label; const char *format; };
    // Every column gets its label; a null format keeps the default display.
    const Declared columns[] = {
        {"pds_id", "产品代号*", nullptr}, {"pds_name", "产品名称*", nullptr}, {"glo_id", "类别代号", nullptr},
        {"cus_id", "客户代号", nullptr}, {"prn_id", "条码代号", nullptr}, {"emp_id", "产品专员*", nullptr},
        {"mak_id", "标准厂商*", nullptr}, {"uni_id", "单位*", nullptr}, {"stk_id", "标准库位", nullptr},
        {"mou_id", "工模编号", nullptr}, {"dep_id", "部门编号", nullptr}, {"pur_mak", "购制区分*", nullptr},
        {"accept", "可超收率", "#.00"}, {"ontime", "到货准备", nullptr}, {"stock", "容许呆滞", nullptr},
        {"save_qty", "最低安存", nullptr}, {"promise", "保固期限", nullptr}, {"cm_inch", "单位代号", nullptr},
        {"long", "步距", "#,##0.0000"}, {"wide", "料宽", "#,##0.0000"}, {"deep", "厚度", "#,##0.0000"},
        {"density", "密度", nullptr}, {"cu_ft_m", "重量", "#,##0.00000000"}, {"p_o_f", "计算方式*", nullptr},
        {"standard", "标准订价", nullptr}, {"box", "每箱数量", nullptr}, {"ft_m", "单位", nullptr},
        {"kg_lb", "单位", nullptr}, {"weight_n", "净重", nullptr}, {"weight_g", "毛重", nullptr},
        {"cal", "计算公式", nullptr}, {"memo_ch", "中文描述", nullptr}, {"memo_en", "英文描述", nullptr},
        {"inv_name", "中文发票", nullptr}, {"inv_memo", "英文发票", nullptr}, {"memo_r_ch", "中文制文", nullptr},
        {"memo_r_en", "英文制文", nullptr}, {"text", "检验标准", nullptr}, {"serial", "序号开头", nullptr},
        {"base", "生产基量", nullptr}, {"ord_qty", "在订数量", nullptr}, {"pur_qty", "在购数量", nullptr},
        {"mak_qty", "在制数量", nullptr}, {"pre_qty", "在发数量", nullptr}, {"glo1_id", "产品类别", nullptr},
    };
    for (const Declared &c : columns) {
        Field *f = pds->declareField(QLatin1String(c.name), QString::fromUtf8(c.label));
        if (c.format) f->setDisplayFormat(QLatin1String(c.format));
    }
    pds->declareField(QStringLiteral("image"), QStringLiteral("照片"), false);  // a picture is not searched
    // Each name is looked up in a cached set by the product's code column and set invisible;
    // refreshNames shows it in the label beside its code box. uni_name and cm_inch_name read the
    // same unit set through two different codes.
    struct Looked { const char *name; const char *key; DataSet *from; const char *fromKey; const char *result; };
    const Looked names[] = {
        {"cus_name", "cus_id", cache->cus, "cus_id", "cus_name"},
        {"glo_name", "glo_id", cache->glo, "glo_id", "name1"},
        {"mak_name", "mak_id", cache->mak, "mak_id", "mak_name"},
        {"mou_name", "mou_id", cache->mou, "mou_id", "mou_name"},
        {"dep_name", "dep_id", cache->dep, "dep_id", "dep_name"},
        {"cm_inch_name", "cm_inch", cache->uni, "uni_id", "name1"},
        {"uni_name", "uni_id", cache->uni, "uni_id", "name1"},
        {"emp_name", "emp_id", cache->emp, "emp_id", "name_ch"},
        {"stk_name", "stk_id", cache->stk, "stk_id", "stk_name"},
    };
    for (const Looked &l : names)
        pds->addLookupField(QLatin1String(l.name), QLatin1String(l.key), l.from, QLatin1String(l.fromKey), QLatin1String(l.result))
            ->setVisible(false);

    // on declares a name again to reach its field, so pds_id gets its two handlers through two
    // calls.
    auto on = [](DataSet *ds, const char *field) { return ds->declareField(QLatin1String(field)); };
    on(pds, "pds_id")->onValidate = [this](Field *f) { pdspds_idValidate(f); };
    on(pds, "pds_id")->onChange = [this](Field *f) { pdspds_idChange(f); };
    on(pds, "pds_name")->onChange = [this](Field *f) { pdspds_nameChange(f); };
    // A change in any of the four factors recomputes the weight.
    for (const char *factor : {"long", "wide", "deep", "density"})
        on(pds, factor)->onChange = [this](Field *f) { pdsWeightChange(f); };
    // Scrolling reloads everything that hangs on the product; deleting a product first deletes its
    // lines.
    pds->afterScroll = [this](DataSet *) { pdsAfterScroll(); };
    pds->beforeDelete = [this](DataSet *) { pdsBeforeDelete(); };

    // ---- the lines
    bom->declareField(QStringLiteral("bom_id"), QStringLiteral("母件品号*"));
    on(bom, "pds_id")->setDisplayLabel(QStringLiteral("物料编号*"));
    bom->declareField(QStringLiteral("qty"), QStringLiteral("物料用量"))->setDisplayFormat(QStringLiteral("#,##0.00000000"));
    bom->declareField(QStringLiteral("lost"), QStringLiteral("损耗比率"))->setDisplayFormat(QStringLiteral("#.00"));
    bom->declareField(QStringLiteral("remark"), QStringLiteral("备注"));
    bom->declareField(QStringLiteral("text"), QStringLiteral("制造说明"));
    bom->declareField(QStringLiteral("uni_id"), QStringLiteral("单位代号"));
    bom->addLookupField(QStringLiteral("pds_name"), QStringLiteral("pds_id"), cache->pds, QStringLiteral("pds_id"), QStringLiteral("pds_name"))
        ->setDisplayLabel(QStringLiteral("物料名称"));
    bom->addLookupField(QStringLiteral("uni_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"))
        ->setDisplayLabel(QStringLiteral("单位名称"));
    // A line's component must be a product; taking one fills the line from it and moves the line's
    // steps along.
    on(bom, "pds_id")->onValidate = [this](Field *f) { bompds_idValidate(f); };
    on(bom, "pds_id")->onChange = [this](Field *f) { bompds_idChange(f); };
    bom->afterScroll = [this](DataSet *) { bomAfterScroll(); };
    bom->beforeDelete = [this](DataSet *) { bomBeforeDelete(); };

    // ---- the routing
    bom_d->declareField(QStringLiteral("pds_id"), QStringLiteral("产品编号"));
    bom_d->declareField(QStringLiteral("bom_id"), QStringLiteral("物料编号"));
    bom_d->declareField(QStringLiteral("process_id"), QStringLiteral("工序编号"));
    bom_d->declareField(QStringLiteral("process_name"), QStringLiteral("工序名称"));
    bom_d->declareField(QStringLiteral("dep_id"), QStringLiteral("部门编号"));
    bom_d->declareField(QStringLiteral("memo"), QStringLiteral("加工指令"));
    bom_d->declareField(QStringLiteral("sort"), QStringLiteral("顺序"));
    bom_d->declareField(QStringLiteral("price"), QStringLiteral("价格"))->setDisplayFormat(QStringLiteral("#,##0.00"));
    bom_d->addLookupField(QStringLiteral("dep_name"), QStringLiteral("dep_id"), cache->dep, QStringLiteral("dep_id"), QStringLiteral("dep_name"))
        ->setDisplayLabel(QStringLiteral("部门名称"));
    on(bom_d, "process_id")->onValidate = [this](Field *f) { bom_dprocess_idValidate(f); };
    on(bom_d, "process_id")->onChange = [this](Field *f) { bom_dprocess_idChange(f); };
    on(bom_d, "dep_id")->onValidate = [this](Field *f) { bom_ddep_idValidate(f); };
    // Only steps whose bom_id equals routingOf_, ignoring case, pass. With routingOf_ empty, only
    // steps without a component show.
    bom_d->onFilterRecord = [this](DataSet *ds) {
        return ds->fieldByName(QStringLiteral("bom_id"))->asString().compare(routingOf_, Qt::CaseInsensitive) == 0;
    };
    bom_d->setFiltered(true);

    // ---- the nutrition lines
    nut_bom->declareField(QStringLiteral("pds_id"), QStringLiteral("产品编号"));
    nut_bom->declareField(QStringLiteral("nutrition_id"), QStringLiteral("营养代号"));
    nut_bom->declareField(QStringLiteral("nutrition_name"), QStringLiteral("营养名称"));
    nut_bom->declareField(QStringLiteral("qty"), QStringLiteral("含量"))->setDisplayFormat(QStringLiteral("#,##0.0000"));
    nut_bom->declareField(QStringLiteral("memo"), QStringLiteral("备注"));
    nut_bom->addLookupField(QStringLiteral("unit"), QStringLiteral("nutrition_id"), cache->nut, QStringLiteral("nutrition_id"), QStringLiteral("unit"))
        ->setDisplayLabel(QStringLiteral("单位"));
    on(nut_bom, "nutrition_id")->onValidate = [this](Field *f) { nut_bomnutrition_idValidate(f); };
    on(nut_bom, "nutrition_id")->onChange = [this](Field *f) { nut_bomnutrition_idChange(f); };

    // The entry pattern sees pds as the document's header, bom as its lines and the nutrition and
    // step sets as further lines, all keyed by pds_id and loaded through sel_PDS and sel_BOM.
    doc.header = pds;
    doc.lines = bom;
    doc.moreLines = {nut_bom, bom_d};
    doc.keyField = QStringLiteral("pds_id");
    doc.headerTemplate = sel_PDS;
    doc.linesTemplate = sel_BOM;
    doc.headerFirstOnCancel = true;
    doc.deleteFailureCancelsLines = true;

    // ---- 一般资料
    auto edit = [](QWidget *parent, DataSource *src, const char *field, int width = 0) {
        auto *e = new DbEdit(parent);
        e->setObjectName(QLatin1String(field));
        e->bind(src, QLatin1String(field));
        if (width) e->setFixedWidth(width);
        return e;
    };
    auto label = [](QWidget *parent, const QString &text) { return new QLabel(text, parent); };
    // Labels for the looked-up names; refreshNames sets their text.
    auto nameLabel = [](QWidget *parent, const char *name) {
        auto *l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setMinimumWidth(90);
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };
    QWidget *p = pan_main_1;
    pgc_main->setTabText(0, QStringLiteral("一般资料"));
    pds_id = edit(p, DS, "pds_id");
    pds_name = edit(p, DS, "pds_name");
    prn_id = edit(p, DS, "prn_id");
    inv_name = edit(p, DS, "inv_name");
    pur_mak = new DbComboBox(p);
    pur_mak->setObjectName(QStringLiteral("pur_mak"));
    pur_mak->addItems({Bought, Made});
    pur_mak->bind(DS, QStringLiteral("pur_mak"));
    stk_id = edit(p, DS, "stk_id", 90);
    uni_id = edit(p, DS, "uni_id", 90);
    glo_id = edit(p, DS, "glo_id", 90);
    dep_id = edit(p, DS, "dep_id", 90);
    mak_id = edit(p, DS, "mak_id", 90);
    cus_id = edit(p, DS, "cus_id", 90);
    emp_id = edit(p, DS, "emp_id", 90);
    mou_id = edit(p, DS, "mou_id", 90);
    promise = edit(p, DS, "promise", 90);
    ontime = edit(p, DS, "ontime", 90);
    // Bound to the stock field, but renamed so that its object name differs from the stock data
    // set's.
    idle = edit(p, DS, "stock", 90);
    idle->setObjectName(QStringLiteral("idle"));
    box = edit(p, DS, "box", 90);
    accept = edit(p, DS, "accept", 90);
    stk_name = nameLabel(p, "stk_name");
    uni_name = nameLabel(p, "uni_name");
    glo_name = nameLabel(p, "glo_name");
    dep_name = nameLabel(p, "dep_name");
    mak_name = nameLabel(p, "mak_name");
    cus_name = nameLabel(p, "cus_name");
    emp_name = nameLabel(p, "emp_name");
    mou_name = nameLabel(p, "mou_name");
    image = new DbImage(p);
    image->setObjectName(QStringLiteral("image"));
    image->setFixedSize(170, 130);
    image->bind(DS, QStringLiteral("image"));
    image->setToolTip(QStringLiteral("連按滑鼠兩下, 選擇照片檔案."));
    clear_image = new QPushButton(QStringLiteral("清除图片"), p);
    clear_image->setObjectName(QStringLiteral("clear_image"));
    auto *g = new QGridLayout(p);
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    // Each logical column takes three grid columns: caption, box and name. Without a name the box
    // spans two. Example: col 1 puts the caption in grid column 3, the box in 4 and the name in 5.
    auto row = [&](int r, int col, const QString &caption, QWidget *box, QWidget *name = nullptr) {
        g->addWidget(label(p, caption), r, col * 3);
        if (name) {
            g->addWidget(box, r, col * 3 + 1);
            g->addWidget(name, r, col * 3 + 2);
        } else {
            g->addWidget(box, r, col * 3 + 1, 1, 2);
        }
    };
    row(0, 0, QStringLiteral("产品代号"), pds_id);
    row(0, 1, QStringLiteral("产品名称"), pds_name);
    row(1, 0, QStringLiteral("条码代号"), prn_id);
    row(1, 1, QStringLiteral("中文发票"), inv_name);
    row(2, 0, QStringLiteral("购制区分"), pur_mak);
    row(2, 1, QStringLiteral("标准库位"), stk_id, stk_name);
    row(3, 0, QStringLiteral("单    位"), uni_id, uni_name);
    row(3, 1, QStringLiteral("类别代号"), glo_id, glo_name);
    row(4, 0, QStringLiteral("加工部门"), dep_id, dep_name);
    row(4, 1, QStringLiteral("标准厂商"), mak_id, mak_name);
    row(5, 0, QStringLiteral("客户代号"), cus_id, cus_name);
    row(5, 1, QStringLiteral("生产主管"), emp_id, emp_name);
    row(6, 0, QStringLiteral("保固期限"), promise, label(p, QStringLiteral("月")));
    row(6, 1, QStringLiteral("到货准备"), ontime, label(p, QStringLiteral("天")));
    row(7, 0, QStringLiteral("容许呆滞"), idle, label(p, QStringLiteral("天")));
    row(7, 1, QStringLiteral("批    量"), box);
    row(8, 0, QStringLiteral("工模编号"), mou_id, mou_name);
    row(8, 1, QStringLiteral("可超收率"), accept);
    auto *pic = new QVBoxLayout;
    pic->addWidget(image);
    pic->addWidget(clear_image);
    pic->addStretch(1);
    // The picture and its clear button take grid column 6 across all nine rows.
    g->addLayout(pic, 0, 6, 9, 1);
    // The name columns of both logical columns take the extra width.
    g->setColumnStretch(2, 1);
    g->setColumnStretch(5, 1);
    const QString hint = QStringLiteral("連按滑鼠兩下, 跳出查詢視窗, 以供代號選擇.");
    for (DbEdit *e : {stk_id, uni_id, glo_id, dep_id, mak_id, cus_id, emp_id, mou_id}) e->setToolTip(hint);

    // ---- 规格描述: the description and the weight calculator
    tbl_main_2 = new QWidget;
    tbl_main_2->setObjectName(QStringLiteral("tbl_main_2"));
    pgc_main->addTab(tbl_main_2, QStringLiteral("规格描述"));
    memo_ch = new DbMemo(tbl_main_2);
    memo_ch->setObjectName(QStringLiteral("memo_ch"));
    memo_ch->bind(DS, QStringLiteral("memo_ch"));
    // a unit code beside its lookup's "…" button
    cm_inch = edit(tbl_main_2, DS, "cm_inch", 80);
    cm_inch->setToolTip(hint);
    cm_inch_name = nameLabel(tbl_main_2, "cm_inch_name");
    // The member is long_ because long is a keyword; it is bound to the long field.
    long_ = edit(tbl_main_2, DS, "long", 80);
    wide = edit(tbl_main_2, DS, "wide", 80);
    deep = edit(tbl_main_2, DS, "deep", 80);
    density = edit(tbl_main_2, DS, "density", 80);
    // The weight is set only by pdsWeightChange; the box is read-only and never takes the focus.
    cu_ft_m = edit(tbl_main_2, DS, "cu_ft_m", 110);
    cu_ft_m->setReadOnlyField(true);
    cu_ft_m->setFocusPolicy(Qt::NoFocus);
    auto *spec = new QVBoxLayout(tbl_main_2);
    spec->setContentsMargins(4, 4, 4, 4);
    spec->addWidget(label(tbl_main_2, QStringLiteral("中文描述")));
    spec->addWidget(memo_ch, 1);
    // the unit of the dimensions above the formula: in one line the calculator would
    // not fit the page at the window's size
    auto *unit = new QHBoxLayout;
    unit->addWidget(label(tbl_main_2, QStringLiteral("单位")));
    unit->addWidget(cm_inch);
    unit->addWidget(cm_inch_name);
    unit->addStretch(1);
    spec->addLayout(unit);
    auto *calc = new QHBoxLayout;
    calc->addWidget(label(tbl_main_2, QStringLiteral("步距")));
    calc->addWidget(long_);
    calc->addWidget(label(tbl_main_2, QStringLiteral("* 料宽")));
    calc->addWidget(wide);
    calc->addWidget(label(tbl_main_2, QStringLiteral("* 厚度")));
    calc->addWidget(deep);
    calc->addWidget(label(tbl_main_2, QStringLiteral("* 密度")));
    calc->addWidget(density);
    calc->addWidget(label(tbl_main_2, QStringLiteral("/ 1000000")));
    calc->addWidget(label(tbl_main_2, QStringLiteral("＝重量")));
    calc->addWidget(cu_ft_m);
    calc->addWidget(label(tbl_main_2, QStringLiteral("KG")));
    calc->addStretch(1);
    spec->addLayout(calc);

    // ---- 检验标准
    tbl_main_3 = new QWidget;
    tbl_main_3->setObjectName(QStringLiteral("tbl_main_3"));
    pgc_main->addTab(tbl_main_3, QStringLiteral("检验标准"));
    text = new DbMemo(tbl_main_3);
    text->setObjectName(QStringLiteral("text"));
    text->bind(DS, QStringLiteral("text"));
    auto *insp = new QVBoxLayout(tbl_main_3);
    insp->setContentsMargins(4, 4, 4, 4);
    insp->addWidget(text);

    // ---- 库存资料: the figures of the year
    tbl_main_4 = new QWidget;
    tbl_main_4->setObjectName(QStringLiteral("tbl_main_4"));
    pgc_main->addTab(tbl_main_4, QStringLiteral("库存资料"));
    // Figures shown as text only; loadFigures sets them, and they start at 0.0000.
    auto figure = [this](const char *name) {
        auto *l = new QLabel(QStringLiteral("0.0000"), tbl_main_4);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setFixedWidth(140);
        return l;
    };
    stock_qty = figure("stock_qty");
    can_qty = figure("can_qty");
    save_qty = edit(tbl_main_4, DS, "save_qty", 140);
    ord_qty = edit(tbl_main_4, DS, "ord_qty", 140);
    pur_qty = edit(tbl_main_4, DS, "pur_qty", 140);
    mak_qty = edit(tbl_main_4, DS, "mak_qty", 140);
    for (DbEdit *e : {ord_qty, pur_qty, mak_qty}) {
        // kept by the approvals of the documents, never typed
        e->setReadOnlyField(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
    }
    save_qty->setAlignment(Qt::AlignRight);
    auto *fg = new QGridLayout(tbl_main_4);
    fg->setContentsMargins(8, 6, 8, 6);
    // Only the stock, the minimum and the ordered quantity enter the balance, as loadFigures
    // computes it; the other two figures are shown alone.
    const QPair<QString, QWidget *> figures[] = {
        {QStringLiteral("+现有库存"), stock_qty}, {QStringLiteral("-最低安存"), save_qty},
        {QStringLiteral("-在订数量"), ord_qty},   {QStringLiteral("在购数量"), pur_qty},
        {QStringLiteral("派工数量"), mak_qty},    {QStringLiteral("=可用余额"), can_qty},
    };
    for (int i = 0; i < 6; ++i) {
        fg->addWidget(label(tbl_main_4, figures[i].first), i, 0);
        fg->addWidget(figures[i].second, i, 1);
    }
    fg->setColumnStretch(2, 1);
    fg->setRowStretch(6, 1);

    // ---- BOM资料: the lines, with the selected line's loss, remark and note beside
    PageControl->setTabText(0, QStringLiteral("BOM资料"));
    // pds_id and uni_id, the columns DBGridExtEditButtonClick answers, are the two with the last
    // flag set, and the looked-up name columns have the other flag.
    DBGridExt->setColumns({{QStringLiteral("pds_id"), QStringLiteral("物料编号"), 110, false, true},
                           {QStringLiteral("pds_name"), QStringLiteral("物料名称"), 160, true, false},
                           {QStringLiteral("qty"), QStringLiteral("物料用量"), 100, false, false},
                           {QStringLiteral("uni_id"), QStringLiteral("单位代号"), 70, false, true},
                           {QStringLiteral("uni_name"), QStringLiteral("单位名称"), 80, true, false}});
    auto *side = new QWidget(TabSheet1);
    bom_lost = edit(side, DS1, "lost", 80);
    bom_lost->setObjectName(QStringLiteral("bom_lost"));
    bom_remark = edit(side, DS1, "remark");
    bom_remark->setObjectName(QStringLiteral("bom_remark"));
    bom_text = new DbMemo(side);
    bom_text->setObjectName(QStringLiteral("bom_text"));
    bom_text->bind(DS1, QStringLiteral("text"));
    auto *sl = new QGridLayout(side);
    sl->setContentsMargins(2, 0, 2, 0);
    sl->addWidget(label(side, QStringLiteral("子件损耗")), 0, 0);
    sl->addWidget(bom_lost, 0, 1);
    sl->addWidget(label(side, QStringLiteral("%")), 0, 2);
    sl->addWidget(label(side, QStringLiteral("备注")), 1, 0);
    sl->addWidget(bom_remark, 1, 1, 1, 2);
    sl->addWidget(label(side, QStringLiteral("制造说明")), 2, 0, 1, 3);
    sl->addWidget(bom_text, 3, 0, 1, 3);
    sl->setRowStretch(3, 1);
    // The base layout of TabSheet1 is taken as a box layout; the grid is moved out of it and back
    // in beside the side panel, sharing the width 3 to 2.
    auto *tl = static_cast<QBoxLayout *>(TabSheet1->layout());
    tl->removeWidget(DBGridExt);
    auto *lines = new QHBoxLayout;
    lines->addWidget(DBGridExt, 3);
    lines->addWidget(side, 2);
    tl->addLayout(lines);

    // ---- 物料加工流程: the steps of the selected line
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl->addTab(TabSheet2, QStringLiteral("物料加工流程"));
    DBGrid1 = new DbGrid(TabSheet2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS2);
    DBGrid1->setColumns({{QStringLiteral("process_id"), QStringLiteral("工序编号"), 80, false, true},
                         {QStringLiteral("process_name"), QStringLiteral("工序名称"), 140, false, false},
                         {QStringLiteral("sort"), QStringLiteral("顺序"), 50, false, false},
                         {QStringLiteral("dep_id"), QStringLiteral("部门编号"), 80, false, true},
                         {QStringLiteral("dep_name"), QStringLiteral("部门名称"), 110, true, false}});
    bom_d_memo = new DbMemo(TabSheet2);
    bom_d_memo->setObjectName(QStringLiteral("bom_d_memo"));
    bom_d_memo->bind(DS2, QStringLiteral("memo"));
    auto *rl = new QHBoxLayout(TabSheet2);
    rl->setContentsMargins(1, 1, 1, 1);
    rl->addWidget(DBGrid1, 3);
    auto *rm = new QVBoxLayout;
    rm->addWidget(label(TabSheet2, QStringLiteral("工作指令")));
    rm->addWidget(bom_d_memo, 1);
    rl->addLayout(rm, 2);

    // ---- 营养成分: the nutrition lines the nutrition query reads
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl->addTab(TabSheet3, QStringLiteral("营养成分"));
    DBGrid2 = new DbGrid(TabSheet3);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(DS3);
    DBGrid2->setColumns({{QStringLiteral("nutrition_id"), QStringLiteral("营养代号"), 90, false, true},
                         {QStringLiteral("nutrition_name"), QStringLiteral("营养名称"), 150, false, false},
                         {QStringLiteral("qty"), QStringLiteral("含量"), 100, false, false},
                         {QStringLiteral("unit"), QStringLiteral("单位"), 60, true, false},
                         {QStringLiteral("memo"), QStringLiteral("备注"), 200, false, false}});
    auto *nl = new QVBoxLayout(TabSheet3);
    nl->setContentsMargins(1, 1, 1, 1);
    nl->addWidget(DBGrid2);

    // ---- the print
    frReport = new Report(this);
    frReport->loadFromText(QString::fromUtf8(StandardLayout));
    frPds = new ReportDataLink(QStringLiteral("pds"), pds, this);
    frBom = new ReportDataLink(QStringLiteral("bom"), bom, this);
    frReport->addDataLink(frPds);
    frReport->addDataLink(frBom);

    // ---- handlers
    EntryControls entry;
    entry.foreign = {
        // employee, supplier, unit, location: an empty code passes (the save asks for the required ones)
        {QStringLiteral("emp_id"), key_EMP, QStringLiteral("该代号不存在於员工主档!")},
        {QStringLiteral("mak_id"), key_MAK, QStringLiteral("该代号不存在於厂商主档!")},
        {QStringLiteral("uni_id"), key_UNI, QStringLiteral("该代号不存在於单位主档!")},
        {QStringLiteral("stk_id"), key_STK, QStringLiteral("该代号不存在於库位主档!")},
        // category, department, customer: must exist, also when emptied
        {QStringLiteral("glo_id"), key_GLO, QStringLiteral("类别代号不存在!"), true, false},
        {QStringLiteral("dep_id"), key_DEP, QStringLiteral("部门代号不存在!"), true, false},
        {QStringLiteral("cus_id"), key_CUS, QStringLiteral("客户代号不存在!"), true, false},
    };
    // The unit box of the specification page uses the same unit lookup as uni_id.
    const QPair<DbEdit *, const char *> lookups[] = {
        {uni_id, "uni"}, {emp_id, "emp"}, {stk_id, "stk"}, {glo_id, "glo"}, {mak_id, "mak"},
        {dep_id, "dep"}, {cus_id, "cus"}, {mou_id, "mou"}, {cm_inch, "uni"},
    };
    for (const auto &l : lookups) entry.lookups.append({l.first, QLatin1String(l.second), QString()});
    SetUpEntry(pds, entry);
    connect(clear_image, &QPushButton::clicked, this, [this] { Guarded([this] { clear_imageClick(); }); });
    connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *f) { Guarded([this, f] { DBGridExtEditButtonClick(f); }); });
    connect(DBGrid1, &DbGrid::editButtonClicked, this, [this](Field *f) { Guarded([this, f] { DBGrid1EditButtonClick(f); }); });
    connect(DBGrid2, &DbGrid::editButtonClicked, this, [this](Field *f) { Guarded([this, f] { DBGrid2EditButtonClick(f); }); });
    // The name labels follow both a move to a new record and a changed field.
    connect(DS, &DataSource::dataChanged, this, [this] { refreshNames(); });
    connect(DS, &DataSource::fieldChanged, this, [this] { refreshNames(); });
    resize(880, 640);
}

// FunCode is set before the base create runs; 225 is also the code PrintClick passes.
void Tpds::FormCreate()
{
    FunCode = QStringLiteral("225");
    Ttwo::FormCreate();
}

// All five sets are closed before the base close.
void Tpds::FormClose(CloseAction &action)
{
    for (DataSet *q : {pds, bom, nut_bom, bom_d, stock}) q->close();
    Ttwo::FormClose(action);
}

// Editing means the entry pattern's entering state; the lookups, line offers, image changes and
// line deletes all check it.
bool Tpds::editing() const { return entering(); }

bool Tpds::eventFilter(QObject *watched, QEvent *e)
{
    // Every memo box takes Enter as a new line and keeps its letters as typed:
    // the window's key handling rests while one has the focus.
    if (watched == memo_ch || watched == text || watched == bom_text || watched == bom_d_memo) {
        if (e->type() == QEvent::FocusIn) keyPreview = false;
        else if (e->type() == QEvent::FocusOut) keyPreview = true;
    }
    // A double click on the picture opens the file choice and is consumed.
    if (watched == image && e->type() == QEvent::MouseButtonDblClick) {
        Guarded([this] { imageDblClick(); });
        return true;
    }
    // Ctrl+Delete on one of the three grids deletes that grid's current line and is consumed; any
    // other key goes on to the base.
    if (e->type() == QEvent::KeyPress && (watched == DBGridExt || watched == DBGrid1 || watched == DBGrid2)) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            DataSet *lines = watched == DBGridExt ? bom : watched == DBGrid1 ? bom_d : nut_bom;
            Guarded([this, lines] { DeleteLine(lines); });
            return true;
        }
    }
    return TentryForm::eventFilter(watched, e);
}

// ------------------------------------------------------------------ loading

void Tpds::HeaderScrolled() { pdsAfterScroll(); }

// Rebuilds everything that hangs on the current product behind a five-step progress bar, which is
// deleted on both the normal and the failing path. UpdateButtons runs only when every step
// succeeded.
void Tpds::pdsAfterScroll()
{
    bar = new Tbar(nullptr);
    // The bar is deleted by hand below, not when it closes.
    bar->setAttribute(Qt::WA_DeleteOnClose, false);
    bar->show();
    bar->setMax(5);
    try {
        const bool onRecord = pds->active() && !pds->isEmpty();
        // The caption shows code/name, or the window's plain title when there is no record.
        const QString code = onRecord ? pds->fieldByName(QStringLiteral("pds_id"))->asString() : QString();
        setCaption(onRecord ? code + QStringLiteral("/") + pds->fieldByName(QStringLiteral("pds_name"))->asString()
                            : QStringLiteral("产品资料"));
        bar->stepIt();
        // a product without a code yet (a new one) has the lines of a key that matches nothing
        const QString key = code.isEmpty() ? NoKey : code;
        bom_d->close();  // the lines' scrolling below must not show the previous product's steps
        OtherMsg.SqlText = Format(sel_BOM, {key});
        // bom_d is closed while bom opens, so bomAfterScroll returns early; the steps are filtered
        // once, below, for the first line.
        OpenSQL(bom, OtherMsg.SqlText);
        bar->stepIt();
        OtherMsg.SqlText = Format(sel_NUTRITION_BOM, {key});
        OpenSQL(nut_bom, OtherMsg.SqlText);
        bar->stepIt();
        OtherMsg.SqlText = Format(sel_BOM_D_of_product, {key});
        OpenSQL(bom_d, OtherMsg.SqlText);
        // The first line's component selects the steps shown; with no lines, only steps without a
        // component show.
        showRoutingOf(bom->isEmpty() ? QString() : bom->fieldByName(QStringLiteral("pds_id"))->asString());
        bar->stepIt();
        loadFigures(key);
        bar->stepIt();
    } catch (...) {
        delete bar.data();
        throw;
    }
    delete bar.data();
    UpdateButtons();
}

// Reads the product's stock rows of the current year and derives the on-hand figure and the
// balance in Decimal. Example: 120 on hand, a minimum of 20 and 30 ordered leave 70 available.
void Tpds::loadFigures(const QString &key)
{
    OtherMsg.SqlText = Format(sel_STOCK_year, {key, yearText(Env::today().year())});
    OpenSQL(stock, OtherMsg.SqlText);
    onHand_ = StockOnHand(stock);
    Decimal save, ordered;
    // With no product both the minimum and the ordered quantity stay zero, so the balance equals
    // the stock.
    if (pds->active() && !pds->isEmpty()) {
        save = Decimal::fromDouble(pds->fieldByName(QStringLiteral("save_qty"))->asFloat());
        ordered = Decimal::fromDouble(pds->fieldByName(QStringLiteral("ord_qty"))->asFloat());
    }
    available_ = onHand_ - save - ordered;
    stock_qty->setText(onHandText());
    can_qty->setText(availableText());
}

QString Tpds::onHandText() const { return formatDecimal(QStringLiteral("#,##0.0000"), onHand_); }
QString Tpds::availableText() const { return formatDecimal(QStringLiteral("#,##0.0000"), available_); }

// Every name label follows its lookup field; a closed set or a missing field blanks the label.
void Tpds::refreshNames()
{
    const QPair<QLabel *, const char *> shown[] = {
        {stk_name, "stk_name"}, {uni_name, "uni_name"}, {glo_name, "glo_name"}, {dep_name, "dep_name"},
        {mak_name, "mak_name"}, {cus_name, "cus_name"}, {emp_name, "emp_name"}, {mou_name, "mou_name"},
        {cm_inch_name, "cm_inch_name"},
    };
    for (const auto &s : shown) {
        Field *f = pds->active() ? pds->findField(QLatin1String(s.second)) : nullptr;
        s.first->setText(f ? f->asString() : QString());
    }
}

void Tpds::bomAfterScroll()
{
    if (!bom_d->active()) return;
    showRoutingOf(bom->active() && !bom->isEmpty() ? bom->fieldByName(QStringLiteral("pds_id"))->asString() : QString());
}

void Tpds::offerLine(DataSet *lines)
{
    // an empty lines grid shows a new line to type into or to fill through its
    // lookup; left untouched it is dropped when the lines are saved
    if (editing() && lines->active() && lines->isEmpty()) EditNoRights(lines);
}

// routingOf_ is set even while the steps are closed, so the filter is ready when they open.
void Tpds::showRoutingOf(const QString &component)
{
    routingOf_ = component;
    if (!bom_d->active()) return;
    bom_d->setFiltered(true);  // the view is built again for the line
    // When the filtered view is empty, a new step is offered to type into.
    offerLine(bom_d);
}

// ------------------------------------------------------------------ tool bar

void Tpds::AddClick()
{
    // Every document set is closed; pds then opens on NoKey, which matches no product, and gets an
    // empty record.
    for (DataSet *q : {pds, bom, nut_bom, bom_d}) q->close();
    OtherMsg.SqlText = Format(sel_PDS, {NoKey});
    OpenSQL(pds, OtherMsg.SqlText);
    pds->insert();  // its after-scroll opens the empty lines
    Ttwo::AddClick();
    pds_id->setFocus();
    // The defaults are set after the base add. pur_mak starts as bought, so the lines' and steps'
    // lookups refuse until it is changed to made.
    pds->fieldByName(QStringLiteral("promise"))->setAsInteger(12);
    pds->fieldByName(QStringLiteral("pur_mak"))->setAsString(Bought);
    pds->fieldByName(QStringLiteral("p_o_f"))->setAsString(QStringLiteral("0"));
    pds->fieldByName(QStringLiteral("cm_inch"))->setAsString(QStringLiteral("mm"));
    pds->fieldByName(QStringLiteral("ft_m"))->setAsString(QStringLiteral("cu'fts"));
    pds->fieldByName(QStringLiteral("kg_lb"))->setAsString(QStringLiteral("kgs"));
    pds->fieldByName(QStringLiteral("cal"))->setAsString(QStringLiteral("A*B*C"));
    pds->fieldByName(QStringLiteral("base"))->setAsInteger(1);
    setCaption(QStringLiteral("产品资料"));
    // Each empty line set is offered a new line.
    for (DataSet *lines : {bom, nut_bom, bom_d}) offerLine(lines);
}

void Tpds::ModifyClick()
{
    // All four sets are put in edit before the base modify runs.
    for (DataSet *q : {pds, bom, nut_bom, bom_d}) EditNoRights(q);
    Ttwo::ModifyClick();
}

void Tpds::PostClick()
{
    // The check runs inside DocSave. The boxes are tested in this order, trimmed, and an empty one
    // shows its warning and aborts the save.
    DocSave([this] {
        const QPair<QString, const char *> required[] = {
            {pds_id->text(), "产品代号一定要输入!!"},  {pds_name->text(), "产品名称一定要输入!!"},
            {emp_id->text(), "产品经理一定要输入!!"},  {uni_id->text(), "单位一定要输入!!"},
            {pur_mak->currentText(), "购制区分一定要输入!!"}, {stk_id->text(), "标准库位一定要输入!!"},
            {glo_id->text(), "产品类别一定要输入!!"},
        };
        for (const auto &r : required)
            if (r.first.trimmed().isEmpty()) {
                MessageDlg(QString::fromUtf8(r.second), MsgType::Warning, mbOK);
                Abort();
            }
        // text still in a box reaches its field (and its checks) before the save reads it
        pds->updateRecord();
    });
}

void Tpds::DeleteClick()
{
    // The flag lets bomBeforeDelete remove lines while the product is deleted outside editing; it
    // is cleared on both paths.
    deletingProduct_ = true;
    try {
        DocDelete();
    } catch (...) {
        deletingProduct_ = false;
        throw;
    }
    deletingProduct_ = false;
}

// Runs when the product is deleted. The steps are deleted with the filter off, so none stays
// behind, whether it belongs to another line or to none. The bom lines go last; their own
// before-delete then finds its filtered view of the steps already empty.
void Tpds::pdsBeforeDelete()
{
    DeleteAll(nut_bom);
    // every step of the product goes, of each line and of none
    bom_d->setFiltered(false);
    DeleteAll(bom_d);
    bom_d->setFiltered(true);
    DeleteAll(bom);
}

// The steps deleted with a line are those in the filtered view, whose bom_id is routingOf_.
void Tpds::bomBeforeDelete()
{
    // lines go only while the product is edited (or deleted)
    if (!deletingProduct_ && !editing()) Abort();
    // the grid shows the steps of this line: they go with it
    if (bom_d->active()) DeleteAll(bom_d);
}

// Reached through Ctrl+Delete. It acts only while editing, on an open set that has rows, and after
// a yes.
void Tpds::DeleteLine(DataSet *lines)
{
    if (!editing() || !lines->active()) return;
    if (lines->isEmpty()) return;
    if (MessageDlg(QStringLiteral("是否确定要删除这笔资料？"), MsgType::Confirmation, mbYes | mbNo) != mrYes) return;
    lines->deleteRecord();
}

// The find runs inside WithoutScroll, so the after-scroll is called here by hand, and only when
// pds is open afterwards.
void Tpds::SearchClick()
{
    WithoutScroll([this] {
        ShowFind(pds, QStringLiteral("pds_id"), right_other, true);
        if (pds->active()) {
            pdsAfterScroll();
            UpdateButtons();
            Ttwo::SearchClick();
        }
    });
}

void Tpds::CancelClick() { DocCancel(); }

void Tpds::post_bClick() { DocApprove(true); }
void Tpds::post_oClick() { DocApprove(false); }

void Tpds::PrintClick()
{
    Tone::PrintClick();
    // a custom layout chosen last time served that print only
    frReport->loadFromText(QString::fromUtf8(StandardLayout));
    PrintReport(frReport, frPds, QStringLiteral("225"), 1);
}

// ------------------------------------------------------------------ lookups

void Tpds::LookupDblClick(DbEdit *box, const QString &key)
{
    // Lookups open only while editing, with the box passed as the window's target.
    if (!editing()) return;
    OpenWindow(key, box);
}

// Reads the whole chosen file into image. A file that cannot be opened shows a warning and leaves
// the field as it was.
void Tpds::imageDblClick()
{
    if (!editing()) return;
    QFileDialog dlg(this, QStringLiteral("选择照片"), QString(),
                    QStringLiteral("图片 (*.bmp *.jpg *.jpeg *.png *.gif);;所有文件 (*)"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    QFile file(dlg.selectedFiles().first());
    if (!file.open(QIODevice::ReadOnly)) {
        MessageDlg(QStringLiteral("无法读取图片文件!"), MsgType::Warning, mbOK);
        return;
    }
    // The record is put in edit first so the field takes the bytes.
    pds->edit();
    pds->fieldByName(QStringLiteral("image"))->setAsBytes(file.readAll());
}

void Tpds::clear_imageClick()
{
    if (!editing()) return;
    pds->edit();
    pds->fieldByName(QStringLiteral("image"))->clear();
}

void Tpds::DBGridExtEditButtonClick(Field *column)
{
    if (!editing() || !column) return;
    // A bought product has no structure, so the lookup is refused.
    if (pds->fieldByName(QStringLiteral("pur_mak"))->asString() == Bought) {
        MessageDlg(QStringLiteral("原物料不能有物料结构!"), MsgType::Warning, mbOK);
        return;
    }
    // Column names are compared ignoring case; the lookup targets the line's own field.
    if (column->fieldName().compare(QLatin1String("pds_id"), Qt::CaseInsensitive) == 0)
        OpenWindow(QStringLiteral("pds"), bom->fieldByName(QStringLiteral("pds_id")));
    else if (column->fieldName().compare(QLatin1String("uni_id"), Qt::CaseInsensitive) == 0)
        OpenWindow(QStringLiteral("uni"), bom->fieldByName(QStringLiteral("uni_id")));
}

void Tpds::DBGrid1EditButtonClick(Field *column)
{
    if (!editing() || !column) return;
    if (pds->fieldByName(QStringLiteral("pur_mak"))->asString() == Bought) {
        MessageDlg(QStringLiteral("此时不能输入工序资料!"), MsgType::Warning, mbOK);
        return;
    }
    // The step is put in edit before the lookup, so the chosen code lands in it.
    EditNoRights(bom_d);
    if (column->fieldName().compare(QLatin1String("process_id"), Qt::CaseInsensitive) == 0)
        OpenWindow(QStringLiteral("process"), bom_d->fieldByName(QStringLiteral("process_id")));
    else if (column->fieldName().compare(QLatin1String("dep_id"), Qt::CaseInsensitive) == 0)
        OpenWindow(QStringLiteral("dep"), bom_d->fieldByName(QStringLiteral("dep_id")));
}

void Tpds::DBGrid2EditButtonClick(Field *column)
{
    if (!editing() || !column) return;
    // Only the nutrition code column has a lookup.
    if (column->fieldName().compare(QLatin1String("nutrition_id"), Qt::CaseInsensitive) != 0) return;
    // The flag is reset before and after the find, so only a choice made in this find counts.
    OtherMsg.LookupChosen = QLatin1Char('N');
    ShowFind(m0->nut, QStringLiteral("nutrition_id"), right_other, false);
    const bool chosen = OtherMsg.LookupChosen == QLatin1Char('Y');
    OtherMsg.LookupChosen = QLatin1Char('N');
    if (!chosen || !m0->nut->active() || m0->nut->isEmpty()) return;
    const QString code = m0->nut->fieldByName(QStringLiteral("nutrition_id"))->asString();
    // Rows in browse state are put in edit; a row already being inserted or edited takes the code
    // as it is.
    if (nut_bom->state() == DataSetState::Browse) EditNoRights(nut_bom);
    nut_bom->fieldByName(QStringLiteral("nutrition_id"))->setAsString(code);
}

// ------------------------------------------------------------------ the product's fields

void Tpds::pdspds_idValidate(Field *f)
{
    const QString code = f->asString();
    if (ExistsSQL(Format(key_PDS, {code}))) {
        ShowMessage(QStringLiteral("本PDS代号重复 !!!"));
        Abort();
    }
    if (mode == QLatin1String("m") && productHasLines(code)) {
        ShowMessage(QStringLiteral("产品代号不可修改 !!!"));
        Abort();
    }
}

// Scans every displayed line. Lines with an empty bom_id, or one already equal to newCode ignoring
// case, do not count. Example: one line of A100 and a new code of A200 give true; only an
// untouched new line gives false.
bool Tpds::productHasLines(const QString &newCode) const
{
    // any line of the product, not only the selected one: a new empty line selected
    // must not let the code leave its lines behind
    if (!bom->active()) return false;
    Field *owner = bom->fieldByName(QStringLiteral("bom_id"));
    for (int r = 0; r < bom->displayRowCount(); ++r) {
        const QString was = bom->displayText(r, owner);
        if (!was.isEmpty() && was.compare(newCode, Qt::CaseInsensitive) != 0) return true;
    }
    return false;
}

// Outside mode "c" an empty barcode takes the product's code.
void Tpds::pdspds_idChange(Field *f)
{
    const QString code = f->asString();
    if (mode != QLatin1String("c") && pds->fieldByName(QStringLiteral("prn_id"))->asString().isEmpty())
        pds->fieldByName(QStringLiteral("prn_id"))->setAsString(code);
    if (!editing()) return;
    // the lines follow the product's code (in modify mode only a product without
    // lines gets here; its nutrition lines must not stay behind under the old code)
    rekey(bom, QStringLiteral("bom_id"), code);
    rekey(nut_bom, QStringLiteral("pds_id"), code);
    rekey(bom_d, QStringLiteral("pds_id"), code);
    for (DataSet *lines : {bom, nut_bom, bom_d}) offerLine(lines);
}

// Sets field to value on every row that which accepts, or on all rows when which is empty,
// skipping rows that already hold exactly that value (case counts here). The filter is lifted so
// hidden rows are reached, and the controls and filter are restored on both paths. checkBrowseMode
// writes the last row that was edited.
void Tpds::rekey(DataSet *lines, const QString &field, const QString &value, const std::function<bool()> &which)
{
    if (!lines->active()) return;
    const bool wasFiltered = lines->filtered();
    auto restore = [&] {
        lines->enableControls();
        if (wasFiltered) lines->setFiltered(true);
    };
    if (wasFiltered) lines->setFiltered(false);
    lines->disableControls();
    try {
        Field *key = lines->fieldByName(field);
        for (lines->first(); !lines->eof(); lines->next()) {
            if (which && !which()) continue;
            if (key->asString() == value) continue;
            if (lines->state() == DataSetState::Browse) EditNoRights(lines);
            key->setAsString(value);
        }
        lines->checkBrowseMode();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Outside mode "c" an empty invoice name takes the product name.
void Tpds::pdspds_nameChange(Field *f)
{
    if (mode != QLatin1String("c") && pds->fieldByName(QStringLiteral("inv_name"))->asString().isEmpty())
        pds->fieldByName(QStringLiteral("inv_name"))->setAsString(f->asString());
}

// weight = long × wide × deep × density / 1000000. Example: 100, 50, 2 and 7.85 give 0.0785.
void Tpds::pdsWeightChange(Field *)
{
    auto factor = [this](const char *name) { return pds->fieldByName(QLatin1String(name))->asFloat(); };
    pds->fieldByName(QStringLiteral("cu_ft_m"))
        ->setAsFloat(factor("long") * factor("wide") * factor("deep") * factor("density") / 1000000);
}

// ------------------------------------------------------------------ the lines' fields

void Tpds::bompds_idValidate(Field *f)
{
    const QString code = f->asString();
    OtherMsg.SqlText = Format(sel_PDS, {code});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    if (!code.isEmpty() && m0->pds->isEmpty()) {
        ShowMessage(QStringLiteral("该代号不存在於产品主档!"));
        Abort();
    }
}

// Skipped in mode "c". The line is stamped with the product's code and, when m0->pds holds a
// product, with its unit and, as the quantity, its weight.
void Tpds::bompds_idChange(Field *f)
{
    if (mode == QLatin1String("c")) return;
    const QString component = f->asString();
    bom->fieldByName(QStringLiteral("bom_id"))->setAsString(pds->fieldByName(QStringLiteral("pds_id"))->asString());
    if (m0->pds->active() && !m0->pds->isEmpty()) {
        // the component's unit, and its weight proposed as the quantity
        bom->fieldByName(QStringLiteral("uni_id"))->setAsString(m0->pds->fieldByName(QStringLiteral("uni_id"))->asString());
        bom->fieldByName(QStringLiteral("qty"))->setAsFloat(m0->pds->fieldByName(QStringLiteral("cu_ft_m"))->asFloat());
    }
    // the line's steps are keyed by its component: they follow it
    const QString before = routingOf_;
    // The steps move from the previous component (routingOf_) to the new one, but only those whose
    // bom_id matched it, ignoring case. Example: changing M01 to M02 turns the steps of m01 into
    // M02. On a new line routingOf_ is empty, so the steps without a component are the ones taken.
    if (before.compare(component, Qt::CaseInsensitive) != 0) {
        Field *owner = bom_d->fieldByName(QStringLiteral("bom_id"));
        rekey(bom_d, QStringLiteral("bom_id"), component,
              [&] { return owner->asString().compare(before, Qt::CaseInsensitive) == 0; });
    }
    showRoutingOf(component);
}

void Tpds::bom_dprocess_idValidate(Field *f)
{
    // An unknown process code is refused.
    if (!ExistsSQL(Format(sel_PROCESS, {f->asString()}))) {
        MessageDlg(QStringLiteral("工序编号不存在!"), MsgType::Warning, mbOK);
        Abort();
    }
}

void Tpds::bom_dprocess_idChange(Field *f)
{
    // The step takes the product's code first. Without a component it stops here with a message,
    // leaving bom_id as it was.
    bom_d->fieldByName(QStringLiteral("pds_id"))->setAsString(pds->fieldByName(QStringLiteral("pds_id"))->asString());
    const QString component = bom->active() ? bom->fieldByName(QStringLiteral("pds_id"))->asString() : QString();
    if (component.isEmpty()) {
        ShowMessage(QStringLiteral("请先输入物料!"));
        return;
    }
    bom_d->fieldByName(QStringLiteral("bom_id"))->setAsString(component);
    OtherMsg.SqlText = Format(sel_PROCESS, {f->asString()});
    OpenSQL(m1->process, OtherMsg.SqlText);
    // When the process is found, its name and memo are copied, and its department unless that is
    // empty.
    if (!m1->process->isEmpty()) {
        auto from = [](const char *name) { return m1->process->fieldByName(QLatin1String(name))->asString(); };
        bom_d->fieldByName(QStringLiteral("process_name"))->setAsString(from("process_name"));
        // a step without a department keeps the one chosen for the line
        if (!from("dep_id").isEmpty()) bom_d->fieldByName(QStringLiteral("dep_id"))->setAsString(from("dep_id"));
        bom_d->fieldByName(QStringLiteral("memo"))->setAsString(from("memo"));
    }
    // the steps are numbered in the order they are entered
    Field *sort = bom_d->fieldByName(QStringLiteral("sort"));
    // With no row in the set the step gets 1. A later step without a number, or with one below 1,
    // gets the number of the row above plus one, or 1 at the top. Example: the row above holds 3,
    // so this step gets 4.
    if (bom_d->recordCount() == 0) {
        sort->setAsInteger(1);
    } else if (sort->isNull() || sort->asInteger() < 1) {
        const int before = bom_d->displayCurrentRow() - 1;
        sort->setAsInteger(before >= 0 ? bom_d->displayValue(before, sort).toInt() + 1 : 1);
    }
}

void Tpds::bom_ddep_idValidate(Field *f)
{
    // An unknown department code is refused.
    if (!ExistsSQL(Format(sel_DEP, {f->asString()}))) {
        MessageDlg(QStringLiteral("部门编号不存在!"), MsgType::Warning, mbOK);
        Abort();
    }
}

void Tpds::nut_bomnutrition_idValidate(Field *f)
{
    // An unknown code is not refused here; it only leaves the name empty.
    OtherMsg.SqlText = Format(sel_NUTRITION, {f->asString()});
    OpenSQL(m0->nut, OtherMsg.SqlText);
    nut_bom->fieldByName(QStringLiteral("nutrition_name"))
        ->setAsString(m0->nut->isEmpty() ? QString() : m0->nut->fieldByName(QStringLiteral("nutrition_name"))->asString());
}

void Tpds::nut_bomnutrition_idChange(Field *)
{
    // Skipped in mode "c"; otherwise the line takes the product's code.
    if (mode == QLatin1String("c")) return;
    nut_bom->fieldByName(QStringLiteral("pds_id"))->setAsString(pds->fieldByName(QStringLiteral("pds_id"))->asString());
}
