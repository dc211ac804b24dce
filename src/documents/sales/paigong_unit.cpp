/*
 * Maintains work dispatches: a header in PAIGONG_M, lines in PAIGONG_D, and include rows in
 * PAIGONG_INCLUDE, each include row tied to a line by bom_id (the line's pds_id), pro_id and sort.
 * The doc settings hand numbering, required fields, code checks, copying, printing and conversions
 * to the shared document frame through SetUpDocument. Include rows are read once per dispatch in
 * AfterScrolled and filtered to the current line. Changes to a line's keys or to the dispatch
 * number are written back into those rows. The window also opens production-record windows on the
 * current dispatch, and builds a goods receipt from the order or merge the dispatch names, raising
 * that source's i_i count.
 */
#include "paigong_unit.h"

#include "paigong_fact_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <mdi_unit.h>
#include <windows.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>

// The dispatch window other code reaches through this pointer; as a QPointer it is null once the
// window is destroyed.
QPointer<Tpaigong> paigong;

// Print layout with one header band per dispatch and one detail band per line. The include and
// employee fields come from links limited to their current record in the constructor, so each line
// prints the include row current at that moment.
const char *Tpaigong::StandardLayout = R"LAYOUT(report version=1 title="生产任务单"
page size=A4 margins=10,10,10,10
band MasterData height=28 link=paigong_m newpage=yes
  text 0,0,190,10 "生产任务单" font=",16,bold" align=center
  text 0,13,190,6 "开单日期：[paigong_m.pur_m_time|yyyy/mm/dd]  派工单号：[paigong_m.pur_m_id]  生产部门：[paigong_m.dep_name]  订单编号：[paigong_m.ord_m_id]  负责员工：[paigong_m.emp_name]"
  text 0,21,20,7 "物料编号" frame=all fill=#e8e8e8 align=center
  text 20,21,26,7 "物料名称" frame=all fill=#e8e8e8 align=center
  text 46,21,10,7 "单位" frame=all fill=#e8e8e8 align=center
  text 56,21,24,7 "数量" frame=all fill=#e8e8e8 align=center
  text 80,21,20,7 "完成日期" frame=all fill=#e8e8e8 align=center
  text 100,21,22,7 "产品" frame=all fill=#e8e8e8 align=center
  text 122,21,16,7 "数量" frame=all fill=#e8e8e8 align=center
  text 138,21,42,7 "工作指令" frame=all fill=#e8e8e8 align=center
  text 180,21,10,7 "顺序" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=paigong_d
  text 0,0,20,6 "[paigong_d.pds_id]" frame=all
  text 20,0,26,6 "[paigong_d.pds_name]" frame=all
  text 46,0,10,6 "[paigong_d.uni_name]" frame=all
  text 56,0,24,6 "[paigong_d.qty|#,##0.00000000]" frame=all align=right
  text 80,0,20,6 "[paigong_d.pur_d_time|yyyy/mm/dd]" frame=all
  text 100,0,22,6 "[paigong_include.pds_name]" frame=all
  text 122,0,16,6 "[paigong_include.qty|#,##0.00]" frame=all align=right
  text 138,0,42,6 "[paigong_d.remark]" frame=all
  text 180,0,10,6 "[paigong_d.sort]" frame=all align=right
band PageFooter height=16
  text 0,1,45,7 "主管:"
  text 45,1,45,7 "复查:"
  text 90,1,45,7 "核准:"
  text 135,1,55,7 "经办:[cache.emp.name_ch]"
  text 0,8,190,7 "(第 [PAGE#] 页,共 [TOTALPAGES] 页)" align=center
)LAYOUT";

namespace {

// Codes as the server compares them: without letter case and trailing blanks.
bool sameCode(const QString &a, const QString &b) { return compareKeyText(a, b) == 0; }

// A step number as the include rows are asked for it: a whole number, 0 when empty.
int stepOf(Field *sort) { return sort->isNull() ? 0 : int(sort->asFloat()); }

} // namespace

Tpaigong::Tpaigong(QWidget *owner) : TdocForm(owner)
{
    setCaption(QStringLiteral("派工资料"));
    // Each statement only gives a set its shape; the frame reads the rows of a dispatch through
    // doc's templates.
    paigong_m = NewQuery("paigong_m", "select * from PAIGONG_M");
    paigong_d = NewQuery("paigong_d", "select * from PAIGONG_D");
    paigong_include = NewQuery("paigong_include", "select * from PAIGONG_INCLUDE");
    DS->setDataSet(paigong_m);
    DS1->setDataSet(paigong_d);
    DS2 = new DataSource(this);
    DS2->setObjectName(QStringLiteral("DS2"));
    DS2->setDataSet(paigong_include);

    // in this order: the copy takes fields 1 to 3 of the header and 1 to 5 of the lines
    const QList<QPair<const char *, const char *>> headLabels{
        {"pur_m_id", "派工单号"}, {"ord_m_id", "订单单号"}, {"pur_m_time", "派工日期"}, {"cur_id", "币别代号"},
        {"dep_id", "部门代号"}, {"emp_id", "员工代号"}, {"remark", "备注"}, {"sen_id", "条文代号"}, {"name1", "条文内容"},
        {"contact_1", "联络人"}, {"post", "是否核准"}, {"post_man", "核准者名"}, {"post_date", "核准日期"},
        {"key_man", "输入者名"}, {"key_date", "输入时间"}, {"p_i", "转检验数"}};
    for (const auto &l : headLabels) paigong_m->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // The count of inspections made from this dispatch, raised by Tpaigong_fact::Button5Click; it
    // is kept out of view here.
    paigong_m->declareField(QStringLiteral("p_i"))->setVisible(false);
    paigong_m->declareField(QStringLiteral("pur_m_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    paigong_m->addLookupField(QStringLiteral("cur_name"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"),
                              QStringLiteral("cur_name"))->setDisplayLabel(QStringLiteral("币别"));
    paigong_m->addLookupField(QStringLiteral("dep_name"), QStringLiteral("dep_id"), cache->dep, QStringLiteral("dep_id"),
                              QStringLiteral("dep_name"))->setDisplayLabel(QStringLiteral("部门"));
    paigong_m->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                              QStringLiteral("name_ch"))->setDisplayLabel(QStringLiteral("员工"));

    const QList<QPair<const char *, const char *>> lineLabels{
        {"pur_m_id", "派工单号"}, {"ord_m_id", "订单编号"}, {"pds_id", "物料编号"}, {"pds_name", "物料名称"},
        {"memo_ch", "操作说明"}, {"uni_id", "单位代号"}, {"pur_d_time", "完成日期"}, {"remark", "备注"},
        {"pro_id", "工序代号"}, {"sort", "顺序"}, {"dep_id", "部门代号"}, {"price", "价格"}, {"qty", "数量"},
        {"i_i_p_qty", "(检验数量)"}, {"shengyu_qty", "(剩余数量)"}};
    for (const auto &l : lineLabels) paigong_d->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    paigong_d->declareField(QStringLiteral("price"))->setDisplayFormat(QStringLiteral("#,##0.00"));
    // Quantities show eight decimals, price shows two.
    for (const char *f : {"qty", "i_i_p_qty", "shengyu_qty"})
        paigong_d->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.00000000"));
    paigong_d->declareField(QStringLiteral("pur_d_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    paigong_d->addLookupField(QStringLiteral("uni_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"),
                              QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("单位"));
    // The step name comes from m0->process by process_id, while the production window looks it up
    // in cache->pro.
    paigong_d->addLookupField(QStringLiteral("pro_name"), QStringLiteral("pro_id"), m0->process, QStringLiteral("process_id"),
                              QStringLiteral("process_name"))->setDisplayLabel(QStringLiteral("工序名称"));

    const QList<QPair<const char *, const char *>> includeLabels{
        {"pur_m_id", "派工单号"}, {"bom_id", "物料编号"}, {"pds_id", "产品编号"}, {"qty", "产品数量"},
        {"pro_id", "工序代号"}, {"pds_name", "产品名称"}, {"sort", "顺序"}};
    for (const auto &l : includeLabels) paigong_include->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    paigong_include->declareField(QStringLiteral("qty"))->setDisplayFormat(QStringLiteral("#,##0.00"));

    // ---- the header
    QWidget *p = pan_main_1;
    QGridLayout *g = PageGrid(p);
    pur_m_id = Edit(p, QStringLiteral("pur_m_id"));
    pur_m_id->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    pur_m_time = Edit(p, QStringLiteral("pur_m_time"));
    SpeedButton1 = DateButton(p, QStringLiteral("pur_m_time"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    ord_m_id = Edit(p, QStringLiteral("ord_m_id"));
    DBEdit1 = Edit(p, QStringLiteral("cur_id"));
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    cur_name = LookupLabel(p, QStringLiteral("cur_name"));
    dep_id = Edit(p, QStringLiteral("dep_id"));
    dep_name = LookupLabel(p, QStringLiteral("dep_name"));
    emp_id = Edit(p, QStringLiteral("emp_id"));
    emp_name = LookupLabel(p, QStringLiteral("emp_name"));
    remark = Edit(p, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("派工单号"), pur_m_id);
    Place(g, 0, 1, QStringLiteral("派工日期"), pur_m_time);
    g->addWidget(SpeedButton1, 0, 4);
    Place(g, 1, 0, QStringLiteral("订单单号"), ord_m_id);
    Place(g, 2, 0, QStringLiteral("币别代号"), DBEdit1);
    Place(g, 2, 1, QStringLiteral("币    别"), cur_name);
    Place(g, 3, 0, QStringLiteral("部门代号"), dep_id);
    Place(g, 3, 1, QStringLiteral("部门名称"), dep_name);
    Place(g, 4, 0, QStringLiteral("员工代号"), emp_id);
    Place(g, 4, 1, QStringLiteral("员工姓名"), emp_name);
    Place(g, 5, 0, QStringLiteral("备    注"), remark, 3);
    g->setRowStretch(6, 1);

    // ---- "明细资料": the lines, and beside them the include rows of the current line
    BrowseColumns({{QStringLiteral("pds_id"), QString(), 100, false, true},
                   {QStringLiteral("pds_name"), QString(), 130},
                   {QStringLiteral("uni_name"), QString(), 60, true, true},
                   {QStringLiteral("pur_d_time"), QString(), 90, false, true},
                   {QStringLiteral("qty"), QString(), 110},
                   {QStringLiteral("pro_name"), QString(), 80, true, true},
                   {QStringLiteral("sort"), QString(), 45},
                   {QStringLiteral("remark"), QString(), 220}}, paigong_d);
    // A narrow grid beside the lines, on DS2, showing the include rows of the current line.
    DBGrid1 = new DbGrid(TabSheet1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS2);
    DBGrid1->setColumns({{QStringLiteral("pds_name"), QString(), 90}, {QStringLiteral("qty"), QString(), 70}});
    DBGrid1->setFixedWidth(200);
    // The cast is unchecked, so TabSheet1 must have a box layout. DBGridExt is taken out and put
    // back side by side with the include grid.
    auto *sheet = static_cast<QBoxLayout *>(TabSheet1->layout());
    sheet->removeWidget(DBGridExt);
    auto *side = new QHBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(DBGridExt, 1);
    side->addWidget(DBGrid1);
    sheet->addLayout(side);

    // ---- the print
    fr_paigong = new Report(this);
    // Loaded here and again before every print, so a layout changed for one print never carries
    // over.
    fr_paigong->loadFromText(QString::fromUtf8(StandardLayout));
    frpaigong_m = new ReportDataLink(QStringLiteral("paigong_m"), paigong_m, this);
    frpaigong_d = new ReportDataLink(QStringLiteral("paigong_d"), paigong_d, this);
    frpaigong_include = new ReportDataLink(QStringLiteral("paigong_include"), paigong_include, this);
    frCacheEmp = new ReportDataLink(QStringLiteral("cache.emp"), cache->emp, this);
    // These two links give only their current record, one row each time they are read.
    for (ReportDataLink *l : {frpaigong_include, frCacheEmp}) l->setRange(ReportDataLink::CurrentRecord);
    for (ReportDataLink *l : {frpaigong_m, frpaigong_d, frpaigong_include, frCacheEmp}) fr_paigong->addDataLink(l);

    // ---- the frames
    doc.header = paigong_m;
    doc.lines = paigong_d;
    doc.moreLines = {paigong_include};
    doc.funCode = QStringLiteral("318");
    doc.keyField = QStringLiteral("pur_m_id");
    doc.dateField = QStringLiteral("pur_m_time");
    doc.headerTemplate = sel_PAIGONG_M;
    doc.linesTemplate = sel_PAIGONG_D;
    doc.numberTemplate = like_PAIGONG_M;
    doc.keyBox = pur_m_id;
    // The first three are header boxes tested by their text; the last five are line fields tested
    // for empty text or date.
    doc.required = {{QStringLiteral("pur_m_time"), QStringLiteral("派工时间一定要输入!!"), RequiredTest::BoxText, false, pur_m_time},
                    {QStringLiteral("emp_id"), QStringLiteral("负责员工一定要输入!!"), RequiredTest::BoxText, false, emp_id},
                    {QStringLiteral("dep_id"), QStringLiteral("生产部门一定要输入!!"), RequiredTest::BoxText, false, dep_id},
                    {QStringLiteral("pds_id"), QStringLiteral("食材代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位名称一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("pur_d_time"), QStringLiteral("完成日期一定要输入!!"), RequiredTest::EmptyDate, true},
                    {QStringLiteral("pro_id"), QStringLiteral("工序名称一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("ord_m_id"), QStringLiteral("订单单号一定要输入!!"), RequiredTest::EmptyText, true}};
    // The dispatch number is checked the other way round from the codes: its message is for a
    // number that already exists.
    doc.checks = {{QStringLiteral("pur_m_id"), key_PAIGONG_M, true, QStringLiteral("派工单号已经存在!")},
                  {QStringLiteral("ord_m_id"), key_ORD_M, false, QStringLiteral("订单单号不存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("dep_id"), key_DEP, false, QStringLiteral("部门代号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("物料编号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!"), true},
                  {QStringLiteral("pro_id"), key_PROCESS, false, QStringLiteral("工序代号不存在!"), true}};
    // the lines are read by the dispatch number: a line typed or copied here takes it
    doc.lineTakesKey = true;
    doc.gridLookups = {{QStringLiteral("pds_id"), QStringLiteral("pds"), QStringLiteral("pds_id"), QString()},
                       {QStringLiteral("uni_name"), QStringLiteral("uni"), QStringLiteral("uni_id"), QString()},
                       {QStringLiteral("pur_d_time"), QString(), QStringLiteral("pur_d_time"), QString()},
                       {QStringLiteral("pro_name"), QStringLiteral("process"), QStringLiteral("pro_id"), QString()}};
    // ord_m_id .. cur_id; ord_m_id .. uni_id
    doc.copyHeaderFirst = 1;
    doc.copyHeaderLast = 3;
    doc.copyLinesFirst = 1;
    doc.copyLinesLast = 5;
    // The copy settings above apply, but copying is not offered.
    doc.copyOffered = false;

    // Both conversions are hidden. Production records are opened by b1Click instead.
    Conversion &production = doc.conversions[0];
    production.caption = QStringLiteral("生产");
    production.hidden = true;
    Conversion &receipt = doc.conversions[1];
    receipt.caption = QStringLiteral("验收");
    receipt.hidden = true;
    receipt.failureText = QStringLiteral("主机转验收失败 !!");
    // prechecks sets merged_ and source_, which build then reads, so build must only run after a
    // precheck that returned no failure.
    receipt.prechecks = [this] { return receiptSource(); };
    receipt.build = [this] { return ConvertDispatchToReceipt(); };

    doc.print.report = fr_paigong;
    doc.print.link = frpaigong_m;

    // The handlers below are set after this call; paigong_m's beforeDelete keeps whatever was
    // there and calls it.
    SetUpDocument();
    ChainChange(paigong_d->declareField(QStringLiteral("pds_id")), [this](Field *f) { paigong_dpds_idChange(f); });
    // A change to any of the three keys that tie include rows to a line is written into that
    // line's rows.
    for (const char *f : {"pds_id", "pro_id", "sort"})
        ChainChange(paigong_d->declareField(QLatin1String(f)), [this](Field *) { lineKeyChanged(); });
    ChainChange(paigong_m->declareField(QStringLiteral("pur_m_id")), [this](Field *) { keyChanged(); });
    // Every move along the lines refilters the include rows to the new line.
    paigong_d->afterScroll = [this](DataSet *) { showIncludesOfLine(); };
    paigong_d->beforeDelete = [this](DataSet *) {
        // the include rows shown go with their line
        if (paigong_include->active()) DeleteAll(paigong_include);
    };
    paigong_include->onNewRecord = [this](DataSet *) { includeNewRecord(); };
    // For example, a line with pds_id "ab", pro_id "P1" and sort 2.7 (step 2) shows rows with
    // bom_id "AB ", pro_id "p1" and sort 2. Rows with a null sort are never shown, and nothing is
    // shown when there are no lines.
    paigong_include->onFilterRecord = [this](DataSet *inc) {
        if (!paigong_d->active() || paigong_d->isEmpty()) return false;
        return sameCode(inc->fieldByName(QStringLiteral("bom_id"))->asString(), paigong_d->fieldByName(QStringLiteral("pds_id"))->asString()) &&
               sameCode(inc->fieldByName(QStringLiteral("pro_id"))->asString(), paigong_d->fieldByName(QStringLiteral("pro_id"))->asString()) &&
               !inc->fieldByName(QStringLiteral("sort"))->isNull() &&
               inc->fieldByName(QStringLiteral("sort"))->asFloat() == stepOf(paigong_d->fieldByName(QStringLiteral("sort")));
    };
    // a deleted dispatch's include rows and production records go at once, whatever its own delete does
    DataSet::Event deleteLines = paigong_m->beforeDelete;
    // The number is read before the header goes. Include rows and production records are deleted
    // by statements run straight on the connection, and the include set is reopened empty so no
    // deleted rows stay shown.
    paigong_m->beforeDelete = [this, deleteLines](DataSet *h) {
        const QString number = key();
        cache->conn->execute(Format(del_PAIGONG_INCLUDE, {number}));
        cache->conn->execute(Format(del_FACT, {number}));
        OpenSQL(paigong_include, Format(sel_PAIGONG_INCLUDE_of_dispatch, {NoKey}));
        if (deleteLines) deleteLines(h);
    };

    // Double-click lookups for the order, employee, department and currency boxes.
    EntryControls entry;
    entry.lookups = {{ord_m_id, QStringLiteral("ord_m")}, {emp_id, QStringLiteral("emp")}, {dep_id, QStringLiteral("dep")},
                     {DBEdit1, QStringLiteral("cur")}};
    SetUpEntry(paigong_m, entry);
    resize(950, 620);
}

QString Tpaigong::key() const
{
    // Empty when the header set is closed or has no rows; callers turn that into NoKey where a
    // query needs it.
    return paigong_m->active() && !paigong_m->isEmpty() ? paigong_m->fieldByName(QStringLiteral("pur_m_id"))->asString() : QString();
}

// ------------------------------------------------------------------ frames

void Tpaigong::copyClick()
{
    // The frame makes the copy first; the include set is then emptied and filtered again.
    TdocForm::copyClick();
    // the copy starts without include rows: those shown belong to the dispatch copied
    OpenSQL(paigong_include, Format(sel_PAIGONG_INCLUDE_of_dispatch, {NoKey}));
    paigong_include->setFiltered(true);
}

void Tpaigong::ModifyClick()
{
    // The frame puts the dispatch into edit first; then an empty line set gets its first line.
    TdocForm::ModifyClick();
    // a dispatch without lines gets a first blank line (an edit of an empty set inserts)
    if (paigong_d->active() && paigong_d->isEmpty()) EditNoRights(paigong_d);
}

void Tpaigong::AfterScrolled()
{
    // every include row of the dispatch, read once; the grid shows the current line's
    OpenSQL(paigong_include, Format(sel_PAIGONG_INCLUDE_of_dispatch, {key().isEmpty() ? NoKey : key()}));
    showIncludesOfLine();
}

void Tpaigong::showIncludesOfLine()
{
    // Called after each line move, line-key change and reread, so the grid follows the current
    // line.
    if (paigong_include->active()) paigong_include->setFiltered(true);
}

// ------------------------------------------------------------------ lines and include rows

void Tpaigong::paigong_dpds_idChange(Field *f)
{
    // The name and unit of the product just entered are copied onto the line.
    OpenSQL(m0->pds, Format(sel_PDS, {f->asString()}));
    paigong_d->fieldByName(QStringLiteral("pds_name"))->setValue(m0->pds->fieldByName(QStringLiteral("pds_name"))->value());
    paigong_d->fieldByName(QStringLiteral("uni_id"))->setValue(m0->pds->fieldByName(QStringLiteral("uni_id"))->value());
}

void Tpaigong::lineKeyChanged()
{
    // a stored line's include rows follow its component, process and step; a new
    // line has none of its own yet
    if (paigong_d->state() == DataSetState::Edit && paigong_include->active()) {
        QVector<Bookmark> shown;
        // Bookmarks are collected first because rewriting a row's keys can take it out of the
        // filter mid-scan, which would skip rows. For example, changing the line's sort from 3 to
        // 4 rewrites every row shown to sort 4, and they stay shown after the refilter.
        for (paigong_include->first(); !paigong_include->eof(); paigong_include->next()) shown << paigong_include->bookmark();
        for (Bookmark b : shown) {
            paigong_include->gotoBookmark(b);
            EditNoRights(paigong_include);
            paigong_include->fieldByName(QStringLiteral("bom_id"))->setValue(paigong_d->fieldByName(QStringLiteral("pds_id"))->value());
            paigong_include->fieldByName(QStringLiteral("pro_id"))->setValue(paigong_d->fieldByName(QStringLiteral("pro_id"))->value());
            paigong_include->fieldByName(QStringLiteral("sort"))->setAsInteger(stepOf(paigong_d->fieldByName(QStringLiteral("sort"))));
            paigong_include->post();
        }
    }
    showIncludesOfLine();
}

void Tpaigong::includeNewRecord()
{
    // a row typed beside a line belongs to that line
    auto i = [this](const char *name) { return paigong_include->fieldByName(QLatin1String(name)); };
    // The dispatch number is always set. The line's keys are added only when there is a line, and
    // the step uses the same whole-number rule as the filter.
    i("pur_m_id")->setAsString(key());
    if (!paigong_d->active() || paigong_d->isEmpty()) return;
    i("bom_id")->setValue(paigong_d->fieldByName(QStringLiteral("pds_id"))->value());
    i("pro_id")->setValue(paigong_d->fieldByName(QStringLiteral("pro_id"))->value());
    i("sort")->setAsInteger(stepOf(paigong_d->fieldByName(QStringLiteral("sort"))));
}

void Tpaigong::keyChanged()
{
    // a new number reaches the include rows typed before it, as it reaches the lines
    if (!paigong_include->active()) return;
    const QVariant number = paigong_m->fieldByName(QStringLiteral("pur_m_id"))->value();
    paigong_include->disableControls();
    // The filter is lifted so that every include row of the dispatch gets the new number, not only
    // the current line's rows.
    paigong_include->setFiltered(false);
    for (paigong_include->first(); !paigong_include->eof(); paigong_include->next()) {
        EditNoRights(paigong_include);
        paigong_include->fieldByName(QStringLiteral("pur_m_id"))->setValue(number);
        paigong_include->post();
    }
    paigong_include->setFiltered(true);
    paigong_include->enableControls();
}

// ------------------------------------------------------------------ print

void Tpaigong::PrintPrepare()
{
    // The footer's employee field reads cache.emp, so the cache must be open before printing.
    if (!cache->emp->active()) cache->emp->open();
    // a custom layout chosen last time served that print only
    fr_paigong->loadFromText(QString::fromUtf8(StandardLayout));
}

// ------------------------------------------------------------------ production records

void Tpaigong::b1Click()
{
    // a new window on every click, working on this dispatch
    auto *f = new Tpaigong_fact(this);
    // The production window's pointer and its dispatch are both this window; closing this window
    // closes it too.
    paigong_fact = f;
    f->create();
    // The window is shown inside the main MDI area when there is one, otherwise with no parent.
    ShowChild(f, mdi ? static_cast<QWidget *>(mdi.data()) : nullptr);
}

// ------------------------------------------------------------------ to a goods receipt

PrecheckFailure Tpaigong::receiptSource()
{
    // The dispatch's ord_m_id names either an order or, when no order has that number, a merge in
    // PLUS_M.
    const QString order = paigong_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
    OpenSQL(m1->ord_m, Format(sel_ORD_M, {order}));
    merged_ = m1->ord_m->isEmpty();
    source_ = m1->ord_m;
    if (merged_) {
        OpenSQL(m1->plus_m, Format(sel_PLUS_M, {order}));
        source_ = m1->plus_m;
        // neither an order nor a merge: nothing to count on and nothing to receive
        if (m1->plus_m->isEmpty()) return {QStringLiteral("订单单号不存在!")};
    }
    // The source's i_i count, the number of receipts already made from it, is shown in the number
    // dialog.
    OtherMsg.TransferCount = source_->fieldByName(QStringLiteral("i_i"))->asString();
    return {};
}

QVector<DataSet *> Tpaigong::ConvertDispatchToReceipt()
{
    // source_ and merged_ come from the receiptSource call that must run before this one.
    DataSet *src = source_;
    Field *counter = src->fieldByName(QStringLiteral("i_i"));
    const QString now = counter->asString().trimmed();
    // A blank or non-numeric count reads as 0 and gives no warning; "1" or more asks before going
    // on, and any answer but yes aborts.
    if (!now.isEmpty() && now.toInt() > 0 &&
        MessageDlg(QStringLiteral("请注意: 此派工单号由订单 ") + paigong_m->fieldByName(QStringLiteral("ord_m_id"))->asString() +
                       QStringLiteral(" 生成,该订单转出的派工单中已有过转验收单的记录,如果强行转单,可能造成库存混乱!确定要转单吗? Y/N"),
                   MsgType::Information, mbYes | mbNo) != mrYes)
        Abort();
    EditNoRights(src);
    // a one-character counter keeps the first character of "10"
    RaiseCounter(counter);

    DataSet *head = m1->i_i_m, *lines = m1->i_i_d;
    OpenSQL(head, Format(sel_I_I_M, {NoKey}));
    OpenSQL(lines, Format(sel_I_I_D, {NoKey}));
    // The receipt number comes from the frame's numbering for goods receipts.
    const QString number = TargetNumber(like_I_I_M);
    const QString dispatch = key();
    auto h = [head](const char *name) { return head->fieldByName(QLatin1String(name)); };
    auto s = [src](const char *name) { return src->fieldByName(QLatin1String(name)); };
    head->append();
    h("i_i_m_id")->setAsString(number);
    h("i_i_m_time")->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
    h("emp_id")->setValue(s("emp_id")->value());
    h("pai_m_id")->setAsString(dispatch);
    h("remark")->setValue(s("remark")->value());
    head->post();

    // every finished product of the source with its ordered quantity and price
    const QString sourceKey = paigong_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
    // Lines come from the merge's details when the dispatch names a merge, otherwise from the
    // order's.
    DataSet *from = merged_ ? m1->plus_d : m1->ord_d;
    OpenSQL(from, Format(merged_ ? sel_PLUS_D : sel_ORD_D, {sourceKey}));
    QHash<QString, QVariant> locations;
    OpenSQL(m0->pds, Format(merged_ ? sel_PDS_stk_of_PLUS_D : sel_PDS_stk_of_ORD_D, {sourceKey}));
    for (m0->pds->first(); !m0->pds->eof(); m0->pds->next())
        locations.insert(m0->pds->fieldByName(QStringLiteral("pds_id"))->asString().toCaseFolded(),
                         m0->pds->fieldByName(QStringLiteral("stk_id"))->value());
    auto f = [from](const char *name) { return from->fieldByName(QLatin1String(name)); };
    auto l = [lines](const char *name) { return lines->fieldByName(QLatin1String(name)); };
    from->disableControls();
    // Every source line becomes a receipt line at its ordered quantity and price. For example, qty
    // 3 at price 2.5 gives an amount of 7.5, rounded to 4 places.
    for (from->first(); !from->eof(); from->next()) {
        lines->append();
        l("i_i_m_id")->setAsString(number);
        for (const char *name : {"pds_id", "pds_name", "uni_id", "qty", "price", "remark"}) l(name)->setValue(f(name)->value());
        l("amount")->setAsDecimal((f("qty")->asDecimal() * f("price")->asDecimal()).rounded(4));
        l("pai_m_id")->setAsString(dispatch);
        // Trimmed and case-folded like the keys above, so a code's letter case and trailing blanks
        // do not lose its location.
        l("stk_id")->setValue(locations.value(f("pds_id")->asString().trimmed().toCaseFolded()));
        lines->post();
    }
    from->enableControls();
    // The source is returned too, so its raised i_i count is written with the receipt.
    return {head, lines, src};
}
