/*
 * A material requirement form: a header in NED_M and lines in NED_D, edited, checked, printed and
 * converted through the document frame that the constructor describes. When a search or a
 * navigation button lands on a requirement, one statement fills the lines' available stock for the
 * current year, and the lines are then read again; a line whose remaining quantity exceeds that
 * stock shows in red. Both conversions, to purchase orders and to material issues, first run
 * prechecks that refill the stock and may refuse or abort. Their builds then only append to the
 * purchase or issue data sets and return them for the conversion to write.
 */
#include "ned_unit.h"

#include <bar_unit.h>
#include <db/format.h>
#include <datamodules.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QHash>
#include <QLabel>
#include <QStatusBar>

// Guarded pointer to the open form: QPointer turns null by itself once the form is destroyed, so
// holders must check it before each use.
QPointer<Tned> ned;

// Report layout in the Report text form. Bracketed names refer to the data links registered in the
// constructor (ned_m, ned_d, cache.emp), and text after a bar is a display format. The header band
// starts a new page for each requirement. PrintPrepare reloads this text before each print, so
// every print starts from it.
const char *Tned::StandardLayout = R"LAYOUT(report version=1 title="物料需求单"
page size=A4 margins=10,10,10,10
band MasterData height=40 link=ned_m newpage=yes
  text 0,0,190,10 "物料需求单" font=",16,bold" align=center
  text 0,13,95,6 "需求单号：[ned_m.ned_m_id]"
  text 95,13,95,6 "订单单号：[ned_m.ord_m_id]"
  text 0,19,95,6 "开单日期：[ned_m.ned_m_time|yyyy/mm/dd]"
  text 95,19,95,6 "负责员工：[ned_m.emp_name]"
  text 0,25,190,6 "备       注：[ned_m.remark]"
  text 0,33,25,7 "物料编号" frame=all fill=#e8e8e8 align=center
  text 25,33,40,7 "物料名称" frame=all fill=#e8e8e8 align=center
  text 65,33,35,7 "厂商名称" frame=all fill=#e8e8e8 align=center
  text 100,33,22,7 "需求时间" frame=all fill=#e8e8e8 align=center
  text 122,33,13,7 "单位" frame=all fill=#e8e8e8 align=center
  text 135,33,30,7 "数量" frame=all fill=#e8e8e8 align=center
  text 165,33,25,7 "备注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=ned_d
  text 0,0,25,6 "[ned_d.pds_id]" frame=all
  text 25,0,40,6 "[ned_d.pds_name]" frame=all
  text 65,0,35,6 "[ned_d.mak_name]" frame=all
  text 100,0,22,6 "[ned_d.ned_d_time|yyyy/mm/dd]" frame=all
  text 122,0,13,6 "[ned_d.uni_name]" frame=all
  text 135,0,30,6 "[ned_d.qty| #,##0.00000000]" frame=all align=right
  text 165,0,25,6 "[ned_d.remark]" frame=all
band DetailFooter height=20
  text 100,1,90,7 "合计: [SUM(ned_d.qty)| #,##0.00000000]" align=right
  text 0,11,45,7 "主管:"
  text 45,11,45,7 "复查:"
  text 90,11,45,7 "核准:"
  text 135,11,55,7 "经办:[cache.emp.name_ch]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)LAYOUT";

// The queries and their field labels, formats and lookups come first, because the edit boxes, grid
// columns and frame entries below name those fields. The report and its links follow, then the
// frame description in doc, and SetUpDocument runs only after doc is complete.
Tned::Tned(QWidget *owner) : TdocForm(owner)
{
    setCaption(QStringLiteral("需求单号"));
    ned_m = NewQuery("ned_m", "select * from NED_M");
    ned_d = NewQuery("ned_d", "select * from NED_D");
    DS->setDataSet(ned_m);
    DS1->setDataSet(ned_d);

    const QList<QPair<const char *, const char *>> headLabels{
        {"ned_m_id", "需求单号"}, {"ord_m_id", "订单单号"}, {"ned_m_time", "需求时间"}, {"cur_id", "币别代号"},
        {"emp_id", "负责业务"}, {"remark", "备注"}};
    for (const auto &l : headLabels) ned_m->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    ned_m->declareField(QStringLiteral("ned_m_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    // Currency and employee names are looked up in the cache tables, matched on the codes held in
    // the header.
    ned_m->addLookupField(QStringLiteral("cur_name"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"),
                          QStringLiteral("cur_name"));
    ned_m->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                          QStringLiteral("name_ch"));

    const QList<QPair<const char *, const char *>> lineLabels{
        {"pds_id", "物料代号"}, {"mak_id", "供应商代号"}, {"ned_d_time", "需求时间"}, {"uni_id", "单位代号"},
        {"qty_st", "标准用量"}, {"qty", "含损耗量"}, {"remark", "备注"}, {"deptext", "部门代号合计"},
        {"text", "制造说明"}, {"can_qty", "可用库存"}, {"iou_qty", "(已发数量)"}, {"shengyu_qty", "(剩余数量)"}};
    for (const auto &l : lineLabels) ned_d->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // The five quantity fields show eight decimals, the same format the printed layout uses for
    // qty and its total.
    for (const char *f : {"qty_st", "qty", "can_qty", "iou_qty", "shengyu_qty"})
        ned_d->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.00000000"));
    ned_d->declareField(QStringLiteral("price"))->setDisplayFormat(QStringLiteral("#,##0.00"));
    ned_d->declareField(QStringLiteral("ned_d_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    ned_d->addLookupField(QStringLiteral("mak_name"), QStringLiteral("mak_id"), cache->mak, QStringLiteral("mak_id"),
                          QStringLiteral("mak_name"))->setDisplayLabel(QStringLiteral("供应商名称"));
    ned_d->addLookupField(QStringLiteral("pds_name"), QStringLiteral("pds_id"), cache->pds, QStringLiteral("pds_id"),
                          QStringLiteral("pds_name"))->setDisplayLabel(QStringLiteral("物料名称"));
    ned_d->addLookupField(QStringLiteral("uni_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"),
                          QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("单位名称"));

    // ---- "基本资料"
    QWidget *p = pan_main_1;
    QGridLayout *g = PageGrid(p);
    ned_m_id = Edit(p, QStringLiteral("ned_m_id"));
    // This is the box handed to the frame as doc.keyBox, tinted to stand out from the other
    // fields.
    ned_m_id->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    ned_m_time = Edit(p, QStringLiteral("ned_m_time"));
    SpeedButton1 = DateButton(p, QStringLiteral("ned_m_time"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    ord_m_id = Edit(p, QStringLiteral("ord_m_id"));
    // The order number can't be typed here, yet it stays in doc.checks and is tested against the
    // orders.
    ord_m_id->setEnabled(false);
    DBEdit1 = Edit(p, QStringLiteral("cur_id"));
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    cur_name = LookupLabel(p, QStringLiteral("cur_name"));
    DBEemp_id = Edit(p, QStringLiteral("emp_id"));
    DBEemp_id->setObjectName(QStringLiteral("DBEemp_id"));
    emp_name = LookupLabel(p, QStringLiteral("emp_name"));
    remark = Edit(p, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("需求单号"), ned_m_id);
    Place(g, 0, 1, QStringLiteral("开单日期"), ned_m_time);
    g->addWidget(SpeedButton1, 0, 4);
    Place(g, 1, 0, QStringLiteral("订单单号"), ord_m_id);
    Place(g, 2, 0, QStringLiteral("币别代号"), DBEdit1);
    Place(g, 2, 1, QStringLiteral("币    别"), cur_name);
    Place(g, 3, 0, QStringLiteral("负责业务"), DBEemp_id);
    Place(g, 3, 1, QStringLiteral("员工姓名"), emp_name);
    Place(g, 4, 0, QStringLiteral("备    注"), remark, 2);
    g->setRowStretch(5, 1);

    // ---- "详细资料"
    PageControl->setTabText(PageControl->indexOf(TabSheet1), QStringLiteral("详细资料"));
    BrowseColumns({{QStringLiteral("pds_id"), QString(), 100, false, true},
                   {QStringLiteral("pds_name"), QString(), 130, true},
                   {QStringLiteral("mak_id"), QString(), 80, false, true},
                   {QStringLiteral("mak_name"), QString(), 110, true},
                   {QStringLiteral("ned_d_time"), QString(), 90, false, true},
                   {QStringLiteral("uni_name"), QString(), 60, true, true},
                   {QStringLiteral("qty_st"), QString(), 110},
                   {QStringLiteral("qty"), QString(), 110},
                   {QStringLiteral("can_qty"), QString(), 110, true},
                   {QStringLiteral("iou_qty"), QString(), 110, true},
                   {QStringLiteral("shengyu_qty"), QString(), 110, true},
                   {QStringLiteral("remark"), QString(), 150}}, ned_d, {QStringLiteral("iou_qty"), QStringLiteral("shengyu_qty")});
    // a line that still needs more than is available shows in red, and so, from then
    // on, does the status bar
    DBGridExt->setRowForeground([this](int row) { return ShortLine(row) ? QColor(Qt::red) : QColor(); });

    // ---- the print
    fr_ned = new Report(this);
    fr_ned->loadFromText(QString::fromUtf8(StandardLayout));
    frned_m = new ReportDataLink(QStringLiteral("ned_m"), ned_m, this);
    frned_d = new ReportDataLink(QStringLiteral("ned_d"), ned_d, this);
    // Both links cover only the current record. For mak, PrintPrepare positions that record on the
    // current line's supplier. For cache.emp, the current employee's name is printed on the
    // signature line.
    frMak = new ReportDataLink(QStringLiteral("mak"), m0->mak, this);
    frCacheEmp = new ReportDataLink(QStringLiteral("cache.emp"), cache->emp, this);
    for (ReportDataLink *l : {frMak, frCacheEmp}) l->setRange(ReportDataLink::CurrentRecord);
    for (ReportDataLink *l : {frned_m, frned_d, frMak, frCacheEmp}) fr_ned->addDataLink(l);

    // ---- the frames
    doc.header = ned_m;
    doc.lines = ned_d;
    doc.funCode = QStringLiteral("312");
    doc.keyField = QStringLiteral("ned_m_id");
    doc.dateField = QStringLiteral("ned_m_time");
    doc.headerTemplate = sel_NED_M;
    doc.linesTemplate = sel_NED_D;
    doc.numberTemplate = like_NED_M;
    doc.keyBox = ned_m_id;
    // The header must name an employee; lines must have a material and a unit and must not have a
    // zero quantity.
    doc.required = {{QStringLiteral("emp_id"), QStringLiteral("负责生管一定要输入!!")},
                    {QStringLiteral("pds_id"), QStringLiteral("食材代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("qty"), QStringLiteral("数量一定要输入!!"), RequiredTest::ZeroNumber, true}};
    // The key check is the only one flagged true, and its message reports a duplicate number;
    // every other check's message reports a missing code. pds_id, mak_id and uni_id are also
    // checked on the lines.
    doc.checks = {{QStringLiteral("ned_m_id"), key_NED_M, true, QStringLiteral("需求单号重复!")},
                  {QStringLiteral("ord_m_id"), key_ORD_M, false, QStringLiteral("订单单号不存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品代号不存在!"), true},
                  {QStringLiteral("mak_id"), key_MAK, false, QStringLiteral("供应商代号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不部在!"), true}};
    doc.gridLookups = {{QStringLiteral("pds_id"), QStringLiteral("pds"), QStringLiteral("pds_id")},
                       {QStringLiteral("uni_name"), QStringLiteral("uni"), QStringLiteral("uni_id")},
                       {QStringLiteral("mak_id"), QStringLiteral("mak"), QStringLiteral("mak_id")},
                       {QStringLiteral("ned_d_time"), QString(), QStringLiteral("ned_d_time")}};
    // the available, issued and remaining quantities and the remark start empty
    doc.copyHeaderColumns = {QStringLiteral("ord_m_id"), QStringLiteral("ned_m_time"), QStringLiteral("cur_id"), QStringLiteral("emp_id")};
    doc.copyLinesColumns = {QStringLiteral("pds_id"), QStringLiteral("mak_id"), QStringLiteral("ned_d_time"), QStringLiteral("uni_id"), QStringLiteral("qty_st"), QStringLiteral("qty"), QStringLiteral("cur_id")};
    doc.copyOffered = false;
    doc.approveFailure = QStringLiteral("主机复核失败 !!");
    doc.withdrawFailure = QStringLiteral("主机取消失败 !!");
    // Conversion slots 1 and 2 hold the purchase and issue conversions. Each runs its prechecks
    // before its build, shows a wait window, numbers its documents automatically, and counts on
    // its own header field (prn or pre).
    Conversion &purchase = doc.conversions[1];
    purchase.caption = QStringLiteral("采购");
    purchase.counterField = QStringLiteral("prn");
    purchase.emptyCount = QStringLiteral("0");
    purchase.autoNumber = true;
    purchase.waitWindow = true;
    purchase.failureText = QStringLiteral("主机转采购失败 !!");
    purchase.prechecks = [this] { return purchasePrechecks(); };
    purchase.build = [this] { return ConvertRequirementToPurchase(); };
    Conversion &issue = doc.conversions[2];
    issue.caption = QStringLiteral("发料");
    issue.counterField = QStringLiteral("pre");
    issue.counterWidth = 1;
    issue.autoNumber = true;
    issue.waitWindow = true;
    issue.failureText = QStringLiteral("主机转发料失败 !!");
    issue.prechecks = [this] { return issuePrechecks(); };
    issue.build = [this] { return ConvertRequirementToIssue(); };
    doc.print.report = fr_ned;
    doc.print.link = frned_m;

    // The frame is set up from doc first, then the pds_id handler is chained on, then the entry
    // lookups for the employee and currency boxes.
    SetUpDocument();
    ChainChange(ned_d->declareField(QStringLiteral("pds_id")), [this](Field *f) { ned_dpds_idChange(f); });
    EntryControls entry;
    entry.lookups = {{DBEemp_id, QStringLiteral("emp")}, {DBEdit1, QStringLiteral("cur")}};
    SetUpEntry(ned_m, entry);
    resize(950, 600);
}

// When a line's material changes, the line is stamped with the header's key. The material is then
// read into m0->pds, and its unit and standard supplier are copied into the line. An unknown code
// returns early and leaves the unit and supplier as they were.
void Tned::ned_dpds_idChange(Field *f)
{
    ned_d->fieldByName(QStringLiteral("ned_m_id"))->setValue(ned_m->fieldByName(QStringLiteral("ned_m_id"))->value());
    OpenSQL(m0->pds, Format(sel_PDS, {f->asString()}));
    if (m0->pds->isEmpty()) return;
    ned_d->fieldByName(QStringLiteral("uni_id"))->setValue(m0->pds->fieldByName(QStringLiteral("uni_id"))->value());
    ned_d->fieldByName(QStringLiteral("mak_id"))->setValue(m0->pds->fieldByName(QStringLiteral("mak_id"))->value());
}

// ------------------------------------------------------------------ available stock

bool Tned::ShortLine(int row)
{
    // Called for each grid row to choose its text colour. It returns true when the row's remaining
    // quantity exceeds its available stock, both read as displayed values turned into numbers:
    // remaining 12 against available 5 is short, 5 against 5 is not. An inactive or empty line set
    // gives false. statusRed_ makes sure the status bar style is set only on the first short row.
    if (!ned_d->active() || ned_d->isEmpty()) return false;
    const double remaining = ned_d->displayValue(row, ned_d->fieldByName(QStringLiteral("shengyu_qty"))).toDouble();
    const double available = ned_d->displayValue(row, ned_d->fieldByName(QStringLiteral("can_qty"))).toDouble();
    if (!(remaining > available)) return false;
    if (!statusRed_) {
        statusRed_ = true;
        StatusBar->setStyleSheet(QStringLiteral("color: red;"));
    }
    return true;
}


void Tned::RefreshAvailable()
{
    // Without a loaded requirement this does nothing. The wait window is a local: it is shown and
    // repainted at once so it appears before the blocking fill, and it goes away when this
    // returns.
    if (!ned_m->active() || ned_m->isEmpty()) return;
    Twait wait(nullptr);
    wait.Label1->setText(QStringLiteral("计算可用库存......"));
    wait.show();
    wait.repaint();
    // one statement for the whole requirement, then the lines as written
    fillAvailable();
}

void Tned::fillAvailable()
{
    // Called on screen refreshes and at the start of both prechecks, so each conversion decides on
    // figures filled just before it. The statement takes the current year's text and the
    // requirement key. The lines must be read again afterwards because the statement changed them
    // in the database, and the cursor is then put back on the first line.
    const QString key = ned_m->fieldByName(QStringLiteral("ned_m_id"))->asString();
    // one statement for the whole requirement, then the lines as written
    cache->conn->execute(Format(fill_NED_D_can_qty, {yearText(Env::today().year()), key}));
    // read again under the please-wait window, without a progress window of its own
    ReloadLines();
    UpdateButtons();
    ned_d->first();
}

void Tned::HeaderScrolled()
{
    // When the header scrolls, the lines are reloaded under a five-step progress bar, of which two
    // steps are taken. Unlike the navigation buttons, no stock fill happens here.
    ShownBar progress(5);
    progress.stepIt();
    ReloadLines();
    progress.stepIt();
    progress.close();
    UpdateButtons();
}

void Tned::SearchClick()
{
    TdocForm::SearchClick();
    // After the base search, stock is filled only if the search left the header open.
    if (ned_m->active()) RefreshAvailable();
}

void Tned::refreshAfterMove()
{
    // Refill only when more than one header is loaded; with zero or one header, nothing is
    // refilled.
    if (ned_m->active() && ned_m->recordCount() > 1) RefreshAvailable();
}

// Each button moves through the base form first and refills afterwards, so the fill runs for the
// requirement just reached.
void Tned::firstClick() { TdocForm::firstClick(); refreshAfterMove(); }
void Tned::priorClick() { TdocForm::priorClick(); refreshAfterMove(); }
void Tned::nextClick() { TdocForm::nextClick(); refreshAfterMove(); }
void Tned::lastClick() { TdocForm::lastClick(); refreshAfterMove(); }

// ------------------------------------------------------------------ print

void Tned::PrintPrepare()
{
    // Only the current line's supplier is printed; with no lines, an empty code is looked up. The
    // employee cache is opened if it is closed so the signature line has data.
    const QString supplier = ned_d->active() && !ned_d->isEmpty() ? ned_d->fieldByName(QStringLiteral("mak_id"))->asString() : QString();
    OpenSQL(m0->mak, Format(sel_MAK, {supplier}));
    if (!cache->emp->active()) cache->emp->open();
    fr_ned->loadFromText(QString::fromUtf8(StandardLayout));
}

// ------------------------------------------------------------------ to purchase orders

PrecheckFailure Tned::purchasePrechecks()
{
    // Checks run in order, and the first that matches is returned as the refusal text with its
    // message type; an empty return lets the build go ahead. Stock is filled first so AllZero and
    // AllCovered judge current figures. Any of the following for the order blocks a new purchase:
    // an issue not yet given out, a purchase order not approved, a purchase order not yet
    // received, or a receipt still open.
    fillAvailable();
    const QString order = ned_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
    // Opens the query into the given data set, where the rows stay, and reports whether any were
    // found.
    auto any = [](DataSet *into, const QString &sql) {
        OpenSQL(into, sql);
        return !into->isEmpty();
    };
    if (any(m1->pre_m, Format(open_PRE_M_by_ord_m_id, {order})))
        return {QStringLiteral("该需求单所转的发料单中有物料还没有发放，请发放过后再转采购单！！"), MsgType::Warning, mbYes};
    if (any(m1->pur_m, Format(open_PUR_M_by_ord_m_id, {order})))
        return {QStringLiteral("该需求单所转的采购单中有单据没有核准，请把单据核准后再转采购单！！"), MsgType::Warning, mbYes};
    if (any(m1->pur_m, Format(unreceived_PUR_M_by_ord_m_id, {order})))
        return {QStringLiteral("该需求单所转的采购单中有单据没有转验收单，请把单据转验收后再转采购单！！"), MsgType::Warning, mbYes};
    // the receipts made from this order's purchase orders
    if (any(m1->i_i_m, Format(open_I_I_M_of_PUR_M_by_ord_m_id, {order})))
        return {QStringLiteral("验收单中还有物料没有验收，请验收后再转采购单！！"), MsgType::Warning, mbYes};
    // Refused when every remainder is zero (all issued) or when stock covers every line (nothing
    // to buy).
    if (AllZero(ned_d, QStringLiteral("shengyu_qty")))
        return {QStringLiteral("该需求单中的物料已全部发完，现不需要再采购！！"), MsgType::Information, mbYes};
    if (AllCovered(ned_d, QStringLiteral("can_qty"), QStringLiteral("shengyu_qty")))
        return {QStringLiteral("该需求单中的所有物料都有足够的库存，不需要采购！！"), MsgType::Warning, mbYes};
    // Lines without a supplier all end up on one purchase order, because the build groups lines by
    // supplier code and empty codes compare equal. The wait window is closed so the question can
    // be seen, and any answer but Yes aborts the conversion.
    if (AnyEmpty(ned_d, QStringLiteral("mak_id"))) {
        CloseWait();
        if (MessageDlg(QStringLiteral("数据中标准厂商有为空的，请确认没有标准厂商的物料是从同一厂商购进，否则，系统会将这些物料转在同一张采购单上！！确认吗？"),
                       MsgType::Warning, mbYes | mbNo) != mrYes)
            Abort();
    }
    return {};
}

QVector<DataSet *> Tned::ConvertRequirementToPurchase()
{
    // Builds purchase orders in memory. The lines are re-read in supplier order. Each run of
    // adjacent lines with the same supplier (letter case ignored), whose first line still needs
    // buying, becomes one order header followed by its lines. Nothing is written here; the
    // conversion writes the returned sets.
    const QString key = ned_m->fieldByName(QStringLiteral("ned_m_id"))->asString();
    // the lines in supplier order; the grid keeps it until the lines are read again
    OpenSQL(ned_d, Format(sel_NED_D_by_supplier, {key}));
    // every supplier named, with its buyer and terms, in one read (codes compare without letter case)
    struct Supplier { QVariant emp, sen, contact, senText; };
    // Supplier details are keyed by case-folded code, so a line's code finds its supplier whatever
    // its letter case. A code missing from the hash gives empty buyer, terms, name and contact on
    // the order.
    QHash<QString, Supplier> suppliers;
    {
        DataSet named(nullptr, cache->conn);
        named.setLockType(LockType::Optimistic);
        OpenSQL(&named, Format(sel_MAK_of_NED_D, {key}));
        auto f = [&named](const char *name) { return named.fieldByName(QLatin1String(name))->value(); };
        for (named.first(); !named.eof(); named.next())
            suppliers.insert(named.fieldByName(QStringLiteral("mak_id"))->asString().toCaseFolded(),
                             {f("emp_id"), f("sen_id"), f("contact_1"), f("sen_text")});
    }
    auto n = [this](const char *name) { return ned_m->fieldByName(QLatin1String(name)); };
    auto d = [this](const char *name) { return ned_d->fieldByName(QLatin1String(name)); };
    auto supplierOf = [&d] { return d("mak_id")->asString(); };
    auto sameSupplier = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    DataSet *head = m1->pur_m, *lines = m1->pur_d;
    auto h = [head](const char *name) { return head->fieldByName(QLatin1String(name)); };
    auto l = [lines](const char *name) { return lines->fieldByName(QLatin1String(name)); };
    const QDateTime today(Env::today(), QTime(0, 0));
    OpenSQL(head, Format(sel_PUR_M, {NoKey}));
    OpenSQL(lines, Format(sel_PUR_D, {NoKey}));
    QString number;
    // Grid updates stay off while the cursor walks the lines. The local Enable turns them back on
    // at every exit from the function, an exception included.
    ned_d->disableControls();
    struct Enable { DataSet *d; ~Enable() { d->enableControls(); } } enable{ned_d};
    ned_d->first();
    while (!ned_d->eof()) {
        // A line can start an order only if it has a quantity and its stock is below its
        // remainder. Any other line is passed over until such a line is found.
        if (!(d("qty")->asFloat() > 0 && d("can_qty")->asFloat() < d("shengyu_qty")->asFloat())) {
            ned_d->next();
            continue;
        }
        const QString supplier = supplierOf();
        head->append();
        // today's numbers read once: each order takes the one after the last
        number = number.isEmpty() ? NextDocumentNumber(like_PUR_M, Env::today()) : floatText(number.toDouble() + 1);
        // For example, if NextDocumentNumber gives 1001, the following orders in this run get 1002
        // and 1003. floatText turns each sum back into text.
        h("pur_m_id")->setAsString(number);
        h("key_man")->setAsString(AppMsg.UserId);
        h("key_date")->setAsDateTime(Env::now());
        h("pur_m_time")->setAsDateTime(today);
        // The requirement's key goes into pln_m_id and links the order back to this requirement.
        h("pln_m_id")->setAsString(key);
        h("ord_m_id")->setValue(n("ord_m_id")->value());
        h("mak_id")->setValue(d("mak_id")->value());
        h("cur_id")->setValue(n("cur_id")->value());
        const Supplier s = suppliers.value(supplier.toCaseFolded());
        h("emp_id")->setValue(s.emp);
        h("sen_id")->setValue(s.sen);
        h("name1")->setValue(s.senText);
        h("contact_1")->setValue(s.contact);
        h("remark")->setValue(n("remark")->value());
        head->post();
        // Takes the supplier's adjacent lines, starting with the one that opened the order. It
        // skips lines with nothing remaining, lines whose stock covers the remainder, and lines
        // with no quantity. It stops at the first line of another supplier, which the outer loop
        // then tests afresh.
        for (; !ned_d->eof() && sameSupplier(supplierOf(), supplier); ned_d->next()) {
            const double remaining = d("shengyu_qty")->asFloat(), available = d("can_qty")->asFloat();
            if (remaining == 0 || !(available < remaining) || d("qty")->asFloat() == 0) continue;
            lines->append();
            l("pur_m_id")->setAsString(number);
            l("pds_id")->setValue(d("pds_id")->value());
            l("pds_name")->setValue(d("pds_name")->value());
            l("pur_d_time")->setValue(d("ned_d_time")->value());
            l("uni_id")->setValue(d("uni_id")->value());
            // Only the shortfall is ordered: remaining 100 with 30 available orders 70, with
            // nothing received yet and 70 outstanding.
            l("qty")->setAsFloat(remaining - available);
            l("i_i_qty")->setAsFloat(0);
            l("shengyu_qty")->setAsFloat(remaining - available);
            l("mak_id")->setValue(d("mak_id")->value());
            l("pur_m_time")->setAsDateTime(today);
            l("remark")->setValue(d("remark")->value());
            lines->post();
        }
    }
    // written with the raised counter, every order whole with its lines
    return {head, lines};
}

// ------------------------------------------------------------------ to material issues

PrecheckFailure Tned::issuePrechecks()
{
    // Fills stock, then refuses while the order still has an issue not yet given out, or when
    // every line's remainder is zero. Short stock only warns, and the wait window is closed first
    // so the note can be seen.
    fillAvailable();
    const QString order = ned_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
    OpenSQL(m1->pre_m, Format(open_PRE_M_by_ord_m_id, {order}));
    if (!m1->pre_m->isEmpty())
        return {QStringLiteral("该需求单所转的发料单中有物料还没有发放，请发放过后再转单！！"), MsgType::Warning, mbYes};
    if (AllZero(ned_d, QStringLiteral("shengyu_qty")))
        return {QStringLiteral("该需求单中的物料已全部发完，您不能再次转发料单!如果是补发物料，请到发料单据中新增！！"),
                MsgType::Information, mbYes};
    if (!AllCovered(ned_d, QStringLiteral("can_qty"), QStringLiteral("shengyu_qty"))) {
        // a warning only: what is in stock is issued
        CloseWait();
        MessageDlg(QStringLiteral("请注意：库存中有些物料的可用库存量不够！！"), MsgType::Information, mbYes);
    }
    return {};
}

QVector<DataSet *> Tned::ConvertRequirementToIssue()
{
    // Builds material issues from the order's first-step dispatch lines. Without any, the user is
    // told and the conversion aborts. Each dispatch becomes one issue, whose lines take their
    // figures from the requirement's entry for each material.
    const QString key = ned_m->fieldByName(QStringLiteral("ned_m_id"))->asString();
    const QString order = ned_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
    DataSet *steps = m1->paigong_d;
    OpenSQL(steps, Format(sel_PAIGONG_D_first_step, {order}));
    if (steps->isEmpty()) {
        MessageDlg(QStringLiteral("订单号：") + order + QStringLiteral("还没有转派工单，请先将其转派工后再转发料"), MsgType::Information, mbYes);
        Abort();
    }
    // the first requirement line of each material, as the run starts (nothing is lowered during it)
    struct Need { double qtySt, qty, remaining, available; QVariant uni, remark, name; };
    QHash<QString, Need> needs;
    {
        ned_d->disableControls();
        struct Enable { DataSet *d; ~Enable() { d->enableControls(); } } enable{ned_d};
        auto d = [this](const char *name) { return ned_d->fieldByName(QLatin1String(name)); };
        // Only the first line of each material counts, and the figures are read once. A material
        // that appears in two dispatches therefore gets the same quantities in each issue.
        for (ned_d->first(); !ned_d->eof(); ned_d->next())
            if (!needs.contains(d("pds_id")->asString()))
                needs.insert(d("pds_id")->asString(), {d("qty_st")->asFloat(), d("qty")->asFloat(), d("shengyu_qty")->asFloat(),
                                                       d("can_qty")->asFloat(), d("uni_id")->value(), d("remark")->value(),
                                                       d("pds_name")->value()});
        ned_d->first();
    }
    // the dispatch lines in their order; the first of a material the requirement does
    // not list ends the run: the issues of the dispatches before its own are made
    struct Step { QString pds, dispatch; QVariant dep; };
    QVector<Step> all;
    {
        steps->disableControls();
        struct Enable { DataSet *d; ~Enable() { d->enableControls(); } } enable{steps};
        auto s = [steps](const char *name) { return steps->fieldByName(QLatin1String(name)); };
        // Each step keeps its material, its dispatch number (read from the pur_m_id column) and
        // its department, which becomes the issue's department.
        for (steps->first(); !steps->eof(); steps->next()) all.append({s("pds_id")->asString(), s("pur_m_id")->asString(), s("dep_id")->value()});
    }
    // end starts at the full list. The first step whose material the requirement doesn't list cuts
    // the list back to the start of that step's dispatch. Example: steps A and B in dispatch 1,
    // then C and X in dispatch 2, with X unlisted. X sits at 3, end walks back over C to 2, and
    // only dispatch 1 is issued. The walk back passes only over adjacent steps with the same
    // dispatch number.
    qsizetype end = all.size();
    bool stopped = false;
    for (qsizetype i = 0; i < all.size() && !stopped; ++i)
        if (!needs.contains(all[i].pds)) {
            stopped = true;
            end = i;
            while (end > 0 && all[end - 1].dispatch == all[i].dispatch) --end;
        }

    DataSet *head = m1->pre_m, *lines = m1->pre_d;
    OpenSQL(head, Format(sel_PRE_M, {NoKey}));
    OpenSQL(lines, Format(sel_PRE_D, {NoKey}));
    auto h = [head](const char *name) { return head->fieldByName(QLatin1String(name)); };
    auto l = [lines](const char *name) { return lines->fieldByName(QLatin1String(name)); };
    const QDateTime today(Env::today(), QTime(0, 0));
    QString number;
    // i moves forward inside the inner loop. A step whose material has nothing remaining is passed
    // over before any header is made, so a dispatch gets its header at its first material that is
    // still open.
    for (qsizetype i = 0; i < end;) {
        if (needs.value(all[i].pds).remaining == 0) {
            ++i;
            continue;
        }
        const QString dispatch = all[i].dispatch;
        head->append();
        // today's numbers read once: each issue takes the one after the last
        number = number.isEmpty() ? NextDocumentNumber(like_PRE_M, Env::today()) : floatText(number.toDouble() + 1);
        h("pre_m_id")->setAsString(number);
        h("pre_m_time")->setAsDateTime(today);
        h("dep_id")->setValue(all[i].dep);
        h("ned_m_id")->setAsString(key);
        h("ord_m_id")->setAsString(order);
        h("remark")->setValue(ned_m->fieldByName(QStringLiteral("remark"))->value());
        h("style")->setAsString(QStringLiteral("转发"));
        head->post();
        for (; i < end && all[i].dispatch == dispatch; ++i) {
            const Need n = needs.value(all[i].pds);
            // Lines with no remainder or no stock are skipped. If that happens to every line of a
            // dispatch, its issue header is returned with no lines.
            if (!(n.remaining > 0 && n.available > 0)) continue;
            // Issue what stock allows. Remaining 10 with 4 available issues 4 and leaves 6 as
            // pre_qty; with 12 available it issues 10 and leaves 0. show_qty keeps the remainder
            // as it stood before this issue.
            const double now = n.available < n.remaining ? n.available : n.remaining;
            lines->append();
            l("pre_m_id")->setAsString(number);
            l("pds_id")->setAsString(all[i].pds);
            l("pds_name")->setValue(n.name);
            l("uni_id")->setValue(n.uni);
            l("pre_d_time")->setAsDateTime(today);
            l("qty_st")->setAsFloat(n.qtySt);
            l("qty")->setAsFloat(n.qty);
            l("show_qty")->setAsFloat(n.remaining);
            l("iou_qty")->setAsFloat(now);
            l("out_qty")->setAsFloat(0);
            l("pre_qty")->setAsFloat(n.remaining - now);
            l("remark")->setValue(n.remark);
            lines->post();
        }
    }
    // When the run was cut short and no issue was made, the reason is shown and the conversion
    // aborts. Otherwise the issues made are still returned, and the reason goes to
    // StopAfterWriting.
    if (stopped) {
        const QString reason = QStringLiteral("数据出现错误，请求管理员查询！！");
        // nothing made: nothing written and nothing counted
        if (number.isEmpty()) {
            ShowMessage(reason);
            Abort();
        }
        StopAfterWriting(reason);
    }
    // written with the raised counter, every issue whole with its lines
    return {head, lines};
}
