/*
 * Edits customer order merges: a header in PLUS_M and lines in PLUS_D, each line one product taken
 * from one customer order, with its customer, quantity, unit, delivery date and glo_id. The
 * constructor declares fields and lookups, builds the basic-data page and the product grid, links
 * the print layout, and then gives the document frame its key, required fields, checks, grid
 * lookups, copy ranges and two conversions before SetUpDocument runs. Picking an order in the
 * grid's order column pulls that order's lines in at the cursor, and the product column fills in
 * the product name. The requirement conversion multiplies the merged quantities through one level
 * of bills from BOM; the dispatch conversion is wired through DispatchGeneration on the same
 * header and lines.
 */
#include "plus_unit.h"
#include "dispatch_gen.h"
#include "need_build.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QLabel>
#include <QLineEdit>

// The single open merge window, if any; QPointer turns to null once the form is destroyed.
QPointer<Tplus> plus;

// Standard print layout. Header fields print once per merge on a new page, the lines print one row
// each, and the footer signs with the current company and employee records of the cache.
const char *Tplus::StandardLayout = R"LAYOUT(report version=1 title="客戶訂單合並"
page size=A4 margins=10,10,10,10
band MasterData height=40 link=plus_m newpage=yes
  text 0,0,190,10 "客戶訂單合並" font=",16,bold" align=center
  text 0,13,95,6 "合併單號：[plus_m.plus_m_id]"
  text 95,13,95,6 "開單日期：[plus_m.plus_m_time|yyyy/mm/dd]"
  text 0,19,95,6 "負責員工：[plus_m.emp_name]"
  text 0,25,190,6 "備注：[plus_m.remark]"
  text 0,33,25,7 "訂單編號" frame=all fill=#e8e8e8 align=center
  text 25,33,30,7 "客戶名稱" frame=all fill=#e8e8e8 align=center
  text 55,33,25,7 "產品編號" frame=all fill=#e8e8e8 align=center
  text 80,33,35,7 "產品名稱" frame=all fill=#e8e8e8 align=center
  text 115,33,12,7 "單位" frame=all fill=#e8e8e8 align=center
  text 127,33,22,7 "數量" frame=all fill=#e8e8e8 align=center
  text 149,33,20,7 "交期" frame=all fill=#e8e8e8 align=center
  text 169,33,21,7 "備注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=plus_d
  text 0,0,25,6 "[plus_d.ord_m_id]" frame=all
  text 25,0,30,6 "[plus_d.cus_name]" frame=all
  text 55,0,25,6 "[plus_d.pds_id]" frame=all
  text 80,0,35,6 "[plus_d.pds_name]" frame=all
  text 115,0,12,6 "[plus_d.uni_name]" frame=all
  text 127,0,22,6 "[plus_d.qty|#,##0.0000]" frame=all align=right
  text 149,0,20,6 "[plus_d.plus_d_time|yyyy/mm/dd]" frame=all
  text 169,0,21,6 "[plus_d.remark]" frame=all
band DetailFooter height=30
  text 100,4,90,7 "賣方簽章"
  text 100,11,90,7 "[cache.com.name_ch]"
  text 0,21,45,7 "主管："
  text 45,21,45,7 "複合："
  text 90,21,45,7 "核准："
  text 135,21,55,7 "經辦：[cache.emp.name_ch]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]頁,共[TOTALPAGES]頁" align=center
)LAYOUT";

Tplus::Tplus(QWidget *owner) : TdocForm(owner)
{
    setCaption(QStringLiteral("订单合并"));
    // Header, lines and the BOM query read by the requirement conversion; the queries stay
    // unfiltered here and the document frame opens them through the sel_ templates set below.
    plus_m = NewQuery("plus_m", "select * from PLUS_M");
    plus_d = NewQuery("plus_d", "select * from PlUS_D");
    bom_01 = NewQuery("bom_01", "select * from BOM");
    // DS carries the header edits and DS1 the product grid.
    DS->setDataSet(plus_m);
    DS1->setDataSet(plus_d);

    const QList<QPair<const char *, const char *>> headLabels{
        {"plus_m_id", "合并单号"}, {"plus_m_time", "合并日期"}, {"emp_id", "生管代号"}, {"sgn_id", "条文代号"},
        {"sgn_memo", "条文说明"}, {"remark", "备注"}};
    // Each pair gives a field its display label, so grid captions and check messages read in the
    // user's language.
    for (const auto &l : headLabels) plus_m->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    plus_m->declareField(QStringLiteral("plus_m_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    // emp_name is a lookup into the cached employee set by emp_id; the label beside emp_id and the
    // printed "負責員工" both read it.
    plus_m->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                           QStringLiteral("name_ch"));

    const QList<QPair<const char *, const char *>> lineLabels{
        {"ord_m_id", "订单单号"}, {"cus_id", "客户代号"}, {"pds_id", "产品编号"}, {"pds_name", "产品名称"},
        {"qty", "数量"}, {"uni_id", "单位代号"}, {"plus_d_time", "交货日期"}, {"glo_id", "餐别代号"},
        {"price", "单价"}, {"remark", "备注"}};
    for (const auto &l : lineLabels) plus_d->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    plus_d->declareField(QStringLiteral("qty"))->setDisplayFormat(QStringLiteral("#,##0.0000"));
    plus_d->declareField(QStringLiteral("plus_d_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    plus_d->addLookupField(QStringLiteral("uni_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"),
                           QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("单位"));
    // every line its own customer, on screen and on paper
    plus_d->addLookupField(QStringLiteral("cus_name"), QStringLiteral("cus_id"), cache->cus, QStringLiteral("cus_id"),
                           QStringLiteral("cus_name"))->setDisplayLabel(QStringLiteral("客户名称"));
    plus_d->addLookupField(QStringLiteral("glo_name"), QStringLiteral("glo_id"), cache->glo, QStringLiteral("glo_id"),
                           QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("餐别"));

    // ---- "基本资料"
    QWidget *p = pan_main_1;
    QGridLayout *g = PageGrid(p);
    plus_m_id = Edit(p, QStringLiteral("plus_m_id"));
    // The pale yellow marks the key box, which doc.keyBox points to below.
    plus_m_id->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    plus_m_time = Edit(p, QStringLiteral("plus_m_time"));
    SpeedButton1 = DateButton(p, QStringLiteral("plus_m_time"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    emp_id = Edit(p, QStringLiteral("emp_id"));
    emp_name = LookupLabel(p, QStringLiteral("emp_name"));
    remark = Edit(p, QStringLiteral("remark"));
    // Hidden box used only as the target of the order picker in PullOrder; it keeps the last order
    // chosen.
    ord_m_id_temp = new QLineEdit(p);
    ord_m_id_temp->setObjectName(QStringLiteral("ord_m_id_temp"));
    ord_m_id_temp->hide();
    Place(g, 0, 0, QStringLiteral("合并单号"), plus_m_id);
    Place(g, 0, 1, QStringLiteral("合并日期"), plus_m_time);
    g->addWidget(SpeedButton1, 0, 4);
    Place(g, 1, 0, QStringLiteral("生管代号"), emp_id);
    Place(g, 1, 1, QStringLiteral("员工姓名"), emp_name);
    Place(g, 2, 0, QStringLiteral("备    注"), remark, 2);
    g->setRowStretch(3, 1);

    // ---- "产品资料"
    PageControl->setTabText(PageControl->indexOf(TabSheet1), QStringLiteral("产品资料"));
    BrowseColumns({{QStringLiteral("ord_m_id"), QString(), 110, false, true},
                   {QStringLiteral("cus_id"), QString(), 80, false, true},
                   {QStringLiteral("pds_id"), QString(), 100, false, true},
                   {QStringLiteral("pds_name"), QString(), 140},
                   {QStringLiteral("glo_name"), QString(), 70, true, true},
                   {QStringLiteral("qty"), QString(), 90},
                   {QStringLiteral("uni_name"), QString(), 60, true, true},
                   {QStringLiteral("plus_d_time"), QString(), 90, false, true},
                   {QStringLiteral("remark"), QString(), 150}}, plus_d);

    // ---- the print
    fr_plus = new Report(this);
    fr_plus->loadFromText(QString::fromUtf8(StandardLayout));
    frplus_m = new ReportDataLink(QStringLiteral("plus_m"), plus_m, this);
    frplus_d = new ReportDataLink(QStringLiteral("plus_d"), plus_d, this);
    frCacheCom = new ReportDataLink(QStringLiteral("cache.com"), cache->com, this);
    frCacheEmp = new ReportDataLink(QStringLiteral("cache.emp"), cache->emp, this);
    // CurrentRecord makes the signature block print only the record under each cache cursor, not
    // every company or employee row.
    for (ReportDataLink *l : {frCacheCom, frCacheEmp}) l->setRange(ReportDataLink::CurrentRecord);
    for (ReportDataLink *l : {frplus_m, frplus_d, frCacheCom, frCacheEmp}) fr_plus->addDataLink(l);

    // ---- the frames
    doc.header = plus_m;
    doc.lines = plus_d;
    doc.funCode = QStringLiteral("304");
    doc.keyField = QStringLiteral("plus_m_id");
    doc.dateField = QStringLiteral("plus_m_time");
    doc.headerTemplate = sel_PLUS_M;
    doc.linesTemplate = sel_PLUS_D;
    doc.numberTemplate = like_PLUS_M;
    doc.keyBox = plus_m_id;
    // Header emp_id and line ord_m_id must be filled before saving; the ord_m_id rule uses the
    // EmptyText test.
    doc.required = {{QStringLiteral("emp_id"), QStringLiteral("生管代号一定要输入!!")},
                    {QStringLiteral("ord_m_id"), QStringLiteral("订单代号一定要输入!!"), RequiredTest::EmptyText, true}};
    // an emptied code is refused like any other
    doc.checks = {{QStringLiteral("plus_m_id"), key_PLUS_M, true, QStringLiteral("合并单号已经存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工编号不存在!")},
                  {QStringLiteral("ord_m_id"), sel_ORD_D, false, QStringLiteral("订单编号不存在!"), true},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品编号不存在!"), true},
                  {QStringLiteral("cus_id"), key_CUS, false, QStringLiteral("客户编号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位编号不存在!"), true}};
    // The order column runs PullOrder and the product column runs pds_idLookup; the other lookups
    // name a picker and the field the chosen code goes into.
    GridLookup pull;
    pull.column = QStringLiteral("ord_m_id");
    pull.action = [this] { PullOrder(); };
    GridLookup product;
    product.column = QStringLiteral("pds_id");
    product.action = [this] { pds_idLookup(); };
    doc.gridLookups = {pull,
                       {QStringLiteral("uni_name"), QStringLiteral("uni"), QStringLiteral("uni_id")},
                       {QStringLiteral("cus_id"), QStringLiteral("cus"), QStringLiteral("cus_id")},
                       product,
                       {QStringLiteral("plus_d_time"), QString(), QStringLiteral("plus_d_time")},
                       {QStringLiteral("glo_name"), QStringLiteral("glo"), QStringLiteral("glo_id")}};
    // plus_m_time .. sgn_memo; ord_m_id .. uni_id
    doc.copyHeaderFirst = 1;
    doc.copyHeaderLast = 4;
    doc.copyLinesFirst = 1;
    doc.copyLinesLast = 6;
    doc.copyOffered = false;

    // Slot 1 builds a requirement from the merge, with its number counted on the "pln" counter.
    Conversion &need = doc.conversions[1];
    need.caption = QStringLiteral("需求");
    need.counterField = QStringLiteral("pln");
    need.counterWidth = 1;
    need.failureText = QStringLiteral("主机转需求失败 !!");
    need.build = [this] { return ConvertMergeToRequirement(); };
    // the number dialog proposes the merge's own number; the dispatches are numbered
    // from today whatever is typed
    Conversion &dispatch = doc.conversions[2];
    dispatch.caption = QStringLiteral("派工");
    dispatch.counterField = QStringLiteral("pai");
    dispatch.counterWidth = 1;
    dispatch.failureText = QStringLiteral("主机转派工失败 !!");
    // The dispatch slot gets its build step from DispatchGeneration on this header and these
    // lines.
    DispatchGeneration::wire(dispatch, true, plus_m, plus_d);

    doc.print.report = fr_plus;
    doc.print.link = frplus_m;

    SetUpDocument();
    // Hooked after SetUpDocument, so every change of a line's order number also stamps the merge
    // key on that line.
    ChainChange(plus_d->declareField(QStringLiteral("ord_m_id")), [this](Field *f) { plus_dord_m_idChange(f); });
    EntryControls entry;
    entry.lookups = {{emp_id, QStringLiteral("emp")}};
    SetUpEntry(plus_m, entry);
    resize(950, 600);
}

void Tplus::plus_dord_m_idChange(Field *)
{
    // Ties the line to its merge: without the header key the line would be saved with no
    // plus_m_id.
    plus_d->fieldByName(QStringLiteral("plus_m_id"))->setValue(plus_m->fieldByName(QStringLiteral("plus_m_id"))->value());
}

// ------------------------------------------------------------------ lookups

void Tplus::PullOrder()
{
    // a line that names its order already keeps it
    if (plus_d->active() && !plus_d->fieldByName(QStringLiteral("ord_m_id"))->asString().isEmpty()) return;
    // The picker writes the chosen order number into the hidden box.
    OpenWindow(QStringLiteral("ord_m"), ord_m_id_temp);
    // closed without a choice: the box keeps the order pulled last
    const QString order = ord_m_id_temp->text();
    DataSet *lines = m1->ord_d, *head = m1->ord_m;
    // Loads that order's lines and header into the shared m1 sets; if the order is unknown both
    // come back empty and nothing is added.
    OpenSQL(lines, Format(sel_ORD_D, {order}));
    OpenSQL(head, Format(sel_ORD_M, {order}));
    auto o = [lines](const char *name) { return lines->fieldByName(QLatin1String(name)); };
    auto l = [this](const char *name) { return plus_d->fieldByName(QLatin1String(name)); };
    // The lines go in at the cursor, in the order's own order: before the row under it,
    // or where the blank row being entered stood (the search below drops that row
    // while nobody has typed in it, and keeps a row with entries).
    const int at = plus_d->displayCurrentRow();
    bool placed = false, atEnd = false;
    Bookmark before = 0;
    // If every product of the order is already on the merge, the loop adds nothing and the cursor
    // is not moved.
    for (lines->first(); !lines->eof(); lines->next()) {
        // one line per order and product: a product already taken from this order is passed over
        if (plus_d->locate(QStringLiteral("ord_m_id;pds_id"), QVariantList{order, o("pds_id")->asString()}, CaseInsensitive))
            continue;
        // The insert point is worked out once, on the first line actually added. Example: five
        // rows, cursor on display row 2, so each new line is inserted before that same bookmarked
        // row and follows the one inserted before it, keeping the order's sequence; with the
        // cursor at -1 or at row 5 of 5 every line is appended.
        if (!placed) {
            plus_d->checkBrowseMode();
            placed = true;
            atEnd = at < 0 || at >= plus_d->recordCount();
            if (!atEnd) {
                plus_d->gotoDisplayRow(at);
                before = plus_d->bookmark();
            }
        }
        if (atEnd) {
            plus_d->append();
        } else {
            plus_d->gotoBookmark(before);
            plus_d->insert();
        }
        l("plus_m_id")->setValue(plus_m->fieldByName(QStringLiteral("plus_m_id"))->value());
        l("ord_m_id")->setValue(o("ord_m_id")->value());
        // each assignment is checked: a customer, product or unit no longer on file stops here
        l("cus_id")->setAsString(head->isEmpty() ? QString() : head->fieldByName(QStringLiteral("cus_id"))->asString());
        l("pds_id")->setValue(o("pds_id")->value());
        l("pds_name")->setValue(o("pds_name")->value());
        l("qty")->setAsDecimal(o("qty")->asDecimal());
        l("price")->setAsDecimal(o("price")->asDecimal());
        l("uni_id")->setAsString(o("uni_id")->asString());
        // The order line's delivery date becomes the merged line's date.
        l("plus_d_time")->setValue(o("ord_d_time")->value());
        l("remark")->setValue(o("remark")->value());
        l("glo_id")->setValue(head->isEmpty() ? QVariant() : head->fieldByName(QStringLiteral("glo_id"))->value());
        // Posting each line on its own means a failed assignment stops the pull with the earlier
        // lines already posted.
        plus_d->post();
    }
}

void Tplus::pds_idLookup()
{
    Field *product = plus_d->fieldByName(QStringLiteral("pds_id"));
    // The picker writes the chosen product code straight into the line's pds_id.
    OpenWindow(QStringLiteral("pds"), product);
    OpenSQL(m0->pds, Format(sel_PDS, {product->asString()}));
    // An unknown code leaves the product name unchanged.
    if (m0->pds->isEmpty()) return;
    // EditNoRights is called on a browsing line so that the name can be written.
    if (plus_d->state() == DataSetState::Browse) EditNoRights(plus_d);
    plus_d->fieldByName(QStringLiteral("pds_name"))->setValue(m0->pds->fieldByName(QStringLiteral("pds_name"))->value());
}

// ------------------------------------------------------------------ print

void Tplus::PrintPrepare()
{
    // the signature block and the lines' customers read the cached sets
    for (DataSet *cached : {cache->com, cache->emp, cache->cus})
        if (!cached->active()) cached->open();
    // a custom layout chosen last time served that print only
    fr_plus->loadFromText(QString::fromUtf8(StandardLayout));
}

// ------------------------------------------------------------------ to a requirement

QVector<DataSet *> Tplus::ConvertMergeToRequirement()
{
    const QString merge = plus_m->fieldByName(QStringLiteral("plus_m_id"))->asString();
    // one level: every component of a merged product, bought or made, in one read
    const Bills bills = ReadBills(bom_01, Format(sel_BOM_level1_of_PLUS_D, {merge}));
    RequirementLines needs;
    {
        // Controls stay disabled while the loop walks the cursor. The Enable guard turns them back
        // on whenever the block is left, so the grid is never left frozen; the cursor is left at
        // the end of the lines.
        plus_d->disableControls();
        struct Enable { DataSet *d; ~Enable() { d->enableControls(); } } enable{plus_d};
        auto d = [this](const char *name) { return plus_d->fieldByName(QLatin1String(name)); };
        for (plus_d->first(); !plus_d->eof(); plus_d->next()) {
            // a product without a bill contributes nothing
            const auto bill = bills.constFind(d("pds_id")->asString().toCaseFolded());
            if (bill == bills.constEnd()) continue;
            const double q = d("qty")->asDecimal().toDouble();
            for (const BillRow &b0 : *bill) {
                // Example: a component with b0.qty 2 on a line of qty 10 gives st = 20; the second
                // amount scales st by 1 + b0.lost / 100.
                const double st = b0.qty * q;
                needs.add(b0, d("plus_d_time")->asDateTime(), st, st * (1 + b0.lost / 100), d("remark")->value());
            }
        }
    }
    // The requirement header records the merge number as its ord_m_id, today at midnight as its
    // date and the merge's employee.
    return needs.write(TargetNumber(like_NED_M),
                       {{QStringLiteral("ord_m_id"), merge},
                        {QStringLiteral("ned_m_time"), QDateTime(Env::today(), QTime(0, 0))},
                        {QStringLiteral("emp_id"), plus_m->fieldByName(QStringLiteral("emp_id"))->value()}});
}
