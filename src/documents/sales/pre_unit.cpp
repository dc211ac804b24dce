/*
 * Builds the material-issue form over PRE_M headers and PRE_D lines: field labels and formats, the
 * entry page, the line grid and the printed slip, all handed to the document frame through doc
 * before SetUpDocument runs. Hooks chained afterwards fill a line from its product, refuse an
 * issued quantity above available stock, and derive the issued and remaining quantities from it.
 * Approval and withdrawal run in three steps. DocumentPostings opens one StockBatch and the
 * product-location map for the whole issue and updates the products' issued quantity. LinePosting
 * uses that batch and map for each line and adjusts the matching requirement line. Postings then
 * destroys the batch and queues m0->stock for writing, so LinePosting can only run between the
 * other two.
 */
#include "pre_unit.h"

#include <bar_unit.h>
#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <stock_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QLabel>

// QPointer becomes null by itself once the form object is destroyed, so holders of this global can
// test it before use.
QPointer<Tpre> pre;

// Text layout of the printed issue slip; each bracketed name is a pre_m or pre_d field reached
// through the two data links of the same names made in the constructor, and the quantity cells use
// the grid's eight-decimal format.
const char *Tpre::StandardLayout = R"LAYOUT(report version=1 title="发(领)料单"
page size=A4 margins=10,10,10,10
band MasterData height=34 link=pre_m newpage=yes
  text 0,0,190,10 "发(领)料单" font=",16,bold" align=center
  text 0,13,95,6 "发料单号：[pre_m.pre_m_id]"
  text 95,13,95,6 "发料时间：[pre_m.pre_m_time|yyyy/mm/dd]"
  text 0,19,95,6 "需求单号：[pre_m.ned_m_id]"
  text 95,19,95,6 "备　　注：[pre_m.remark]"
  text 0,27,25,7 "物料编号" frame=all fill=#e8e8e8 align=center
  text 25,27,35,7 "物料名称" frame=all fill=#e8e8e8 align=center
  text 60,27,12,7 "单位" frame=all fill=#e8e8e8 align=center
  text 72,27,24,7 "标准用量" frame=all fill=#e8e8e8 align=center
  text 96,27,24,7 "总用量" frame=all fill=#e8e8e8 align=center
  text 120,27,24,7 "已发数量" frame=all fill=#e8e8e8 align=center
  text 144,27,24,7 "剩余数量" frame=all fill=#e8e8e8 align=center
  text 168,27,22,7 "备注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=pre_d
  text 0,0,25,6 "[pre_d.pds_id]" frame=all
  text 25,0,35,6 "[pre_d.pds_name]" frame=all
  text 60,0,12,6 "[pre_d.uni_name]" frame=all
  text 72,0,24,6 "[pre_d.qty_st|#,##0.00000000]" frame=all align=right
  text 96,0,24,6 "[pre_d.qty|#,##0.00000000]" frame=all align=right
  text 120,0,24,6 "[pre_d.out_qty|#,##0.00000000]" frame=all align=right
  text 144,0,24,6 "[pre_d.pre_qty|#,##0.00000000]" frame=all align=right
  text 168,0,22,6 "[pre_d.remark]" frame=all
band DetailFooter height=14
  text 0,4,63,7 "领料部门：[pre_m.dep_name]"
  text 63,4,63,7 "领料部负责人:"
  text 126,4,64,7 "仓  管 员:[pre_m.emp_name]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)LAYOUT";

Tpre::Tpre(QWidget *owner) : TdocForm(owner)
{
    setCaption(QStringLiteral("发料资料"));
    pre_m = NewQuery("pre_m", "select * from PRE_M");
    pre_d = NewQuery("pre_d", "SELECT * FROM PRE_D");
    DS->setDataSet(pre_m);
    DS1->setDataSet(pre_d);

    const QList<QPair<const char *, const char *>> headLabels{
        {"pre_m_id", "发料单号"}, {"pre_m_time", "发料日期"}, {"ord_m_id", "订单单号"}, {"ned_m_id", "需求单号"},
        {"emp_id", "仓 管 员"}, {"dep_id", "部门代号"}, {"remark", "备注"}, {"style", "区分"}};
    // declareField returns the field, which is why the next lines can call it again by name just
    // to set formats or hooks.
    for (const auto &l : headLabels) pre_m->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    pre_m->declareField(QStringLiteral("pre_m_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    // dep_name and emp_name are resolved from the cached department and employee sets by the
    // header's ids; the two lookup labels and the printed footer show them.
    pre_m->addLookupField(QStringLiteral("dep_name"), QStringLiteral("dep_id"), cache->dep, QStringLiteral("dep_id"),
                          QStringLiteral("dep_name"));
    pre_m->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                          QStringLiteral("name_ch"));

    const QList<QPair<const char *, const char *>> lineLabels{
        {"pre_m_id", "发料单号"}, {"pds_id", "物料编号"}, {"pds_name", "物料名称"}, {"uni_id", "单位代号"},
        {"pre_d_time", "发料时间"}, {"remark", "备注"}, {"qty_st", "标准用量"}, {"qty", "总用量"},
        {"iou_qty", "现发数量"}, {"pre_qty", "(剩余数量)"}, {"out_qty", "(已发数量)"}, {"show_qty", "应发数量"}};
    for (const auto &l : lineLabels) pre_d->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // All six line quantities share one eight-decimal format, matching the printed slip.
    for (const char *f : {"qty_st", "qty", "iou_qty", "pre_qty", "out_qty", "show_qty"})
        pre_d->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.00000000"));
    pre_d->declareField(QStringLiteral("pre_d_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    // The unit name comes from the cached unit set's name1 column and is what both the grid and
    // the print show, not uni_id.
    pre_d->addLookupField(QStringLiteral("uni_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"),
                          QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("单位"));

    // ---- "发料资料"
    PageControl->setTabText(0, QStringLiteral("发料资料"));
    QWidget *p = pan_main_1;
    QGridLayout *g = PageGrid(p);
    pre_m_id = Edit(p, QStringLiteral("pre_m_id"));
    pre_m_id->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    // ClickFocus keeps keyboard tabbing off the number box; it takes focus only when clicked.
    pre_m_id->setFocusPolicy(Qt::ClickFocus);
    pre_m_time = Edit(p, QStringLiteral("pre_m_time"));
    SpeedButton1 = DateButton(p, QStringLiteral("pre_m_time"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    DBEdit1 = Edit(p, QStringLiteral("ned_m_id"));
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    ord_m_id = Edit(p, QStringLiteral("ord_m_id"));
    // Only two kinds can be picked. NewRecord presets "补发", and LinePosting treats "转发"
    // differently from every other value.
    style = Pick(p, QStringLiteral("style"), {QStringLiteral("转发"), QStringLiteral("补发")});
    DBEdit2 = Edit(p, QStringLiteral("emp_id"));
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    emp_name = LookupLabel(p, QStringLiteral("emp_name"));
    DBEdit3 = Edit(p, QStringLiteral("dep_id"));
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    dep_name = LookupLabel(p, QStringLiteral("dep_name"));
    remark = Edit(p, QStringLiteral("remark"));
    remark->setMinimumWidth(466);
    Place(g, 0, 0, QStringLiteral("发料资料"), pre_m_id);
    Place(g, 0, 1, QStringLiteral("发料日期"), pre_m_time);
    g->addWidget(SpeedButton1, 0, 4);
    Place(g, 1, 0, QStringLiteral("需求单号"), DBEdit1);
    Place(g, 1, 1, QStringLiteral("订单单号"), ord_m_id);
    Place(g, 2, 0, QStringLiteral("区    分"), style);
    Place(g, 3, 0, QStringLiteral("仓 管 员"), DBEdit2);
    Place(g, 3, 1, QStringLiteral("员工姓名"), emp_name);
    Place(g, 4, 0, QStringLiteral("部门代号"), DBEdit3);
    Place(g, 4, 1, QStringLiteral("部门名称"), dep_name);
    Place(g, 5, 0, QStringLiteral("备    注"), remark, 3);
    g->setRowStretch(6, 1);

    PageControl->setTabText(PageControl->indexOf(TabSheet1), QStringLiteral("产品资料"));
    // out_qty and pre_qty are passed apart from the column list; pre_diou_qtyChange derives both
    // from iou_qty.
    BrowseColumns({{QStringLiteral("pds_id"), QString(), 100, false, true},
                   {QStringLiteral("pds_name"), QString(), 130},
                   {QStringLiteral("uni_name"), QString(), 60, true, true},
                   {QStringLiteral("pre_d_time"), QString(), 90, false, true},
                   {QStringLiteral("qty_st"), QString(), 100},
                   {QStringLiteral("qty"), QString(), 100},
                   {QStringLiteral("show_qty"), QString(), 100},
                   {QStringLiteral("iou_qty"), QString(), 100},
                   {QStringLiteral("out_qty"), QString(), 100},
                   {QStringLiteral("pre_qty"), QString(), 100},
                   {QStringLiteral("remark"), QString(), 150}}, pre_d, {QStringLiteral("out_qty"), QStringLiteral("pre_qty")});

    fr_pre = new Report(this);
    // The data link names below must match the band link names and bracketed field prefixes in
    // StandardLayout.
    fr_pre->loadFromText(QString::fromUtf8(StandardLayout));
    frpre_m = new ReportDataLink(QStringLiteral("pre_m"), pre_m, this);
    frpre_d = new ReportDataLink(QStringLiteral("pre_d"), pre_d, this);
    fr_pre->addDataLink(frpre_m);
    fr_pre->addDataLink(frpre_d);

    // ---- the frames
    doc.header = pre_m;
    doc.lines = pre_d;
    doc.funCode = QStringLiteral("314");
    doc.keyField = QStringLiteral("pre_m_id");
    doc.dateField = QStringLiteral("pre_m_time");
    doc.headerTemplate = sel_PRE_M;
    doc.linesTemplate = sel_PRE_D;
    doc.numberTemplate = like_PRE_M;
    doc.keyBox = pre_m_id;
    // The first two entries test header fields; the four carrying a trailing true are line fields,
    // tested for empty text or a zero number as named.
    doc.required = {{QStringLiteral("style"), QStringLiteral("发料区分一定要输入!!")},
                    {QStringLiteral("emp_id"), QStringLiteral("员工代号一定要输入!!")},
                    {QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("qty_st"), QStringLiteral("标准数量一定要输入!!"), RequiredTest::ZeroNumber, true},
                    {QStringLiteral("qty"), QStringLiteral("总数量一定要输入!!"), RequiredTest::ZeroNumber, true}};
    // pre_m_id must not exist yet (true), every other key must exist in its table; the trailing
    // true again marks the two line fields.
    doc.checks = {{QStringLiteral("pre_m_id"), key_PRE_M, true, QStringLiteral("发料单号已经存在!")},
                  {QStringLiteral("ord_m_id"), key_ORD_M, false, QStringLiteral("订单单号不存在!")},
                  {QStringLiteral("ned_m_id"), key_NED_M, false, QStringLiteral("需求单号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("dep_id"), key_DEP, false, QStringLiteral("部门代号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("物料编号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位不存在!"), true}};
    // the product column: the requirement's lines when the issue names one, else the product lookup
    GridLookup product;
    product.column = QStringLiteral("pds_id");
    // With a requirement named in the header, the product column's lookup appends every line of
    // that requirement instead of picking one product for the current line.
    product.action = [this] {
        if (!pre_m->fieldByName(QStringLiteral("ned_m_id"))->asString().isEmpty()) fillFromRequirement();
        else OpenWindow(QStringLiteral("pds"), pre_d->fieldByName(QStringLiteral("pds_id")));
    };
    doc.gridLookups = {product,
                       {QStringLiteral("uni_name"), QStringLiteral("uni"), QStringLiteral("uni_id")},
                       {QStringLiteral("pre_d_time"), QString(), QStringLiteral("pre_d_time")}};
    // the number, kind, department, remark and every quantity start empty
    doc.copyHeaderColumns = {QStringLiteral("pre_m_time"), QStringLiteral("ord_m_id"), QStringLiteral("ned_m_id"), QStringLiteral("emp_id")};
    doc.copyLinesColumns = {QStringLiteral("pds_id"), QStringLiteral("pds_name"), QStringLiteral("uni_id"), QStringLiteral("pre_d_time"), QStringLiteral("lost")};
    doc.copyOffered = false;
    doc.postEveryLine = true;
    // Every conversion is hidden, so an issue offers no conversion to another document.
    for (Conversion &c : doc.conversions) c.hidden = true;
    doc.print.report = fr_pre;
    doc.print.link = frpre_m;

    SetUpDocument();
    ChainChange(pre_d->declareField(QStringLiteral("pds_id")), [this](Field *f) { pre_dpds_idChange(f); });
    // The validate hook is chained before the change hook on iou_qty; a value it aborts never
    // reaches pre_diou_qtyChange.
    ChainValidate(pre_d->declareField(QStringLiteral("iou_qty")), [this](Field *f) { pre_diou_qtyValidate(f); });
    ChainChange(pre_d->declareField(QStringLiteral("iou_qty")), [this](Field *f) { pre_diou_qtyChange(f); });
    EntryControls entry;
    entry.lookups = {{DBEdit2, QStringLiteral("emp")}, {DBEdit3, QStringLiteral("dep")}};
    SetUpEntry(pre_m, entry);
    // Double-clicking either the requirement box or the order box opens the requirement lookup,
    // because the order number follows from the requirement.
    for (DbEdit *box : {DBEdit1, ord_m_id})
        connect(box, &DbEdit::doubleClicked, this, [this] { Guarded([this] { requirementDblClick(); }); });
    resize(950, 600);
}

void Tpre::NewRecord()
{
    // A new issue starts as "补发", so its approval marks the requirement line's remark rather than
    // recomputing its remaining quantity.
    pre_m->fieldByName(QStringLiteral("style"))->setAsString(QStringLiteral("补发"));
}

void Tpre::requirementDblClick()
{
    // Outside entry mode the header is not editable, so the lookup is not offered.
    if (!entering()) return;
    OpenWindow(QStringLiteral("ned_m"), pre_m->fieldByName(QStringLiteral("ned_m_id")));
    // After the lookup has written ned_m_id, the chosen requirement header is read and its order
    // number copied, keeping ord_m_id in step with the requirement.
    OpenSQL(m1->ned_m, Format(sel_NED_M, {pre_m->fieldByName(QStringLiteral("ned_m_id"))->asString()}));
    pre_m->fieldByName(QStringLiteral("ord_m_id"))->setValue(m1->ned_m->fieldByName(QStringLiteral("ord_m_id"))->value());
}

void Tpre::fillFromRequirement()
{
    // For each line of the requirement named in the header, AppendLinesFrom hands the lambda the
    // requirement row r; the lambda fills the current pre_d row and posts it.
    auto l = [this](const char *name) { return pre_d->fieldByName(QLatin1String(name)); };
    AppendLinesFrom(m1->ned_d, Format(sel_NED_D, {pre_m->fieldByName(QStringLiteral("ned_m_id"))->asString()}), [&](DataSet *r) {
        l("pre_m_id")->setValue(pre_m->fieldByName(QStringLiteral("pre_m_id"))->value());
        // pds_id is set before the other columns because its chained change hook fills unit, name
        // and date from the product file; the next line then overwrites uni_id with the
        // requirement's own unit.
        l("pds_id")->setValue(r->fieldByName(QStringLiteral("pds_id"))->value());
        for (const char *name : {"uni_id", "qty_st", "qty", "remark"}) l(name)->setValue(r->fieldByName(QLatin1String(name))->value());
        // Lines taken from a requirement are dated today at midnight, the same as a product typed
        // by hand.
        l("pre_d_time")->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
        pre_d->post();
    });
}

void Tpre::pre_dpds_idChange(Field *f)
{
    // The line gets the header's number first, so even an unknown product leaves a line tied to
    // this issue.
    pre_d->fieldByName(QStringLiteral("pre_m_id"))->setValue(pre_m->fieldByName(QStringLiteral("pre_m_id"))->value());
    OpenSQL(m0->pds, Format(sel_PDS, {f->asString()}));
    // An unknown product leaves unit, name and date as they were.
    if (m0->pds->isEmpty()) return;
    pre_d->fieldByName(QStringLiteral("uni_id"))->setValue(m0->pds->fieldByName(QStringLiteral("uni_id"))->value());
    pre_d->fieldByName(QStringLiteral("pds_name"))->setValue(m0->pds->fieldByName(QStringLiteral("pds_name"))->value());
    pre_d->fieldByName(QStringLiteral("pre_d_time"))->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
}

void Tpre::pre_diou_qtyValidate(Field *f)
{
    // Equal to available stock passes; only a larger figure is refused. With 10 available, 10 is
    // accepted and 12 shows the error.
    if (f->asFloat() > AvailableStock(pre_d->fieldByName(QStringLiteral("pds_id"))->asString())) {
        MessageDlg(QStringLiteral("您输入的数量大于可用库存！！"), MsgType::Error, mbYes);
        // Abort stops the entry, so the refused quantity is not kept.
        Abort();
    }
}

void Tpre::pre_diou_qtyChange(Field *f)
{
    // The issued column mirrors what is issued now; pre_qty is the due quantity less that, floored
    // at zero. Due 8 and issuing 5 leaves 3; issuing 10 leaves 0, not -2.
    pre_d->fieldByName(QStringLiteral("out_qty"))->setValue(f->value());
    const double left = pre_d->fieldByName(QStringLiteral("show_qty"))->asFloat() - f->asFloat();
    pre_d->fieldByName(QStringLiteral("pre_qty"))->setAsFloat(left < 0 ? 0 : left);
}

// ------------------------------------------------------------------ approval

void Tpre::DocumentPostings(bool approve)
{
    // Called once per approval or withdrawal before any LinePosting; it sets up the stock and
    // locations state those calls rely on.
    const QString key = pre_m->fieldByName(QStringLiteral("pre_m_id"))->asString();
    // the stock rows and locations of every line's product read once, not per line
    stock.reset(new StockBatch(stock_of_PRE_D, key, pre_m->fieldByName(QStringLiteral("pre_m_time"))->asDateTime().date()));
    // Keys of locations are product ids in upper case, which is how LinePosting looks them up.
    locations = StandardLocations(Format(locations_of_PRE_D, {key}));
    // the products' issued quantity in one statement; a product gone from file gets no row
    const int sign = approve ? 1 : -1;
    // sign turns the same statement into an addition on approval and a subtraction on withdrawal;
    // the key fills two places in the template.
    cache->conn->execute(Format(upd_PDS_pre_qty_by_PRE_D, {sign, key, key}));
}

void Tpre::Postings(bool, QVector<DataSet *> &writes)
{
    // the stock rows the lines posted, written together before the header
    stock.reset();
    // Only m0->stock is queued; the approve flag is unused here because the direction was already
    // chosen line by line.
    writes.append(m0->stock);
}

void Tpre::LinePosting(bool approve)
{
    // Needs the batch and locations opened by DocumentPostings, since stock is dereferenced
    // without a check.
    const QString product = pre_d->fieldByName(QStringLiteral("pds_id"))->asString();
    const double issued = pre_d->fieldByName(QStringLiteral("iou_qty"))->asFloat();
    // out of the product's own location in the issue's month; a withdrawal creates no stock row
    if (approve) stock->post(product, locations.value(product.toUpper()), issued, StockDirection::Out);
    else stock->withdraw(product, locations.value(product.toUpper()), issued, StockDirection::Out);
    const QString requirement = pre_m->fieldByName(QStringLiteral("ned_m_id"))->asString();
    // An issue that names no requirement only moves stock.
    if (requirement.isEmpty()) return;
    DataSet *need = m1->ned_d;
    OpenSQL(need, Format(sel_NED_D_by_pds_id, {requirement, product}));
    // a material the requirement does not list has no line to take the quantity
    if (need->isEmpty()) return;
    // The requirement line is edited without the user's rights check and written at once by
    // updateBatch below.
    EditNoRights(need);
    auto n = [need](const char *name) { return need->fieldByName(QLatin1String(name)); };
    // Approving adds the issued quantity to the requirement line and withdrawing subtracts it.
    // With qty 100 and 30 issued so far, approving 50 gives 80.
    n("iou_qty")->setAsFloat(n("iou_qty")->asFloat() + (approve ? issued : -issued));
    if (pre_m->fieldByName(QStringLiteral("style"))->asString() == QStringLiteral("转发")) {
        const double left = n("qty")->asFloat() - n("iou_qty")->asFloat();
        // For "转发" the remaining quantity is recomputed. In the example above it becomes 20. An
        // over-issue reaching 120 gives 0 on approval, but a withdrawal keeps whatever difference
        // it computes.
        n("shengyu_qty")->setAsFloat(approve && left < 0 ? 0 : left);
    } else if (approve && issued > 0) {
        n("remark")->setAsString(QStringLiteral("有补发数量!"));
    } else if (!approve && n("iou_qty")->asFloat() == n("qty")->asFloat()) {
        n("remark")->setAsString(QString());
    }
    need->updateBatch();
}
