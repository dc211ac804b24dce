/*
 * Builds the receipt and payment settlement windows from one class, Tsettle, driven by a
 * SettleValues record; Tar and Tap only choose the record and the print layout. The constructor
 * declares the header, line and partial-row fields, lays out the pages and chains the field hooks.
 * Each time the cursor moves to another line, that line's partial rows are queried again
 * (openPartial). The partial-row buttons write those rows and the line's open amount (shengyu_pay)
 * in one transaction, and the tool-bar save (PostClick with doc.saveAlso) carries the same figure.
 * The shared state behind this is carried_, partialOpens_, lastChanged_, changing_, renumbering
 * and unnumbered_.
 */
#include "settle_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <ui/application.h>
#include <ui/messages.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

// Pointers to the open receipt and payment windows; a QPointer reads as null once its window is
// destroyed.
QPointer<Tar> ar;
QPointer<Tap> ap;

namespace {

// The customer/shipment side: its field names, lookup windows, SQL statement pointers and
// messages; purchaseOrder is false, so its lines have no pur_m_id.
const SettleValues receipts = {
    "Tar", "cus_id", "cus", &key_CUS, "客户代号不存在!", &sel_CUS, "客户代号一定要输入!!",
    "i_o_m_id", "i_o_m", &key_I_O_M, "出货单号不存在!", &sel_I_O_M, "出货单号一定要输入!!",
    "该笔出货已有冲帐明细，不能更改出货单号！！", false, &sel_AR_D1_by_i_o_m_id, &del_AR_D1, &num_AR_D1, &key_AR_M};
// The supplier/goods-receipt side; purchaseOrder true switches the labels and adds the pur_m_id
// column, its check and its copy from the receipt header.
const SettleValues payments = {
    "Tap", "mak_id", "mak", &key_MAK, "厂商代号不存在!", &sel_MAK, "厂商代号一定要输入!!",
    "i_i_m_id", "i_i_m", &key_I_I_M, "验收单号不存在!", &sel_I_I_M, "验收单号一定要输入!!",
    "该笔验收已有冲帐明细，不能更改验收单号！！", true, &sel_AP_D1_by_i_i_m_id, &del_AP_D1, &num_AP_D1, &key_AP_M};

// A null field reads as a default Decimal, which DBGrid1EditButtonClick compares against to detect
// a fully settled line.
Decimal amountOf(const Field *f) { return f->isNull() ? Decimal() : f->asDecimal(); }
// Used for oldValue(): a variant that is invalid (no stored value) or null gives a default
// Decimal, so an unwritten row gives nothing back.
Decimal amountOf(const QVariant &v) { return v.isValid() && !v.isNull() ? v.value<Decimal>() : Decimal(); }

} // namespace

// One master band per header on a new page, a detail band per line, and a sub-detail band for the
// ar_d1 rows that Tsettle::SetUpPrint links to the partial data set.
const char *Tar::StandardLayout = R"L(report version=1 title="收款帐目单"
page size=A4 margins=10,10,10,10
band MasterData height=24 link=ar_m newpage=yes
  text 0,0,190,8 "收款帐目单" font=",14,bold" align=center
  text 0,10,60,6 "入帐时间：[ar_m.ar_m_time|yyyy/mm/dd]"
  text 60,10,70,6 "客户：[ar_m.cus_name]"
  text 130,10,60,6 "币种：[ar_m.cur_id] [ar_m.cur_name]"
band DetailHeader height=8 repeat=yes
  text 0,0,30,8 "出货单号" frame=all align=center
  text 30,0,25,8 "总金额" frame=all align=center
  text 55,0,25,8 "预收帐款" frame=all align=center
  text 80,0,25,8 "冲帐时间" frame=all align=center
  text 105,0,25,8 "冲帐金额" frame=all align=center
  text 130,0,25,8 "剩余金额" frame=all align=center
  text 155,0,35,8 "备注" frame=all align=center
band DetailData height=6 link=ar_d
  text 0,0,30,6 "[ar_d.i_o_m_id]" frame=all
  text 30,0,25,6 "[ar_d.amount|#,##0.00]" frame=all align=right
  text 55,0,25,6 "[ar_d.pre_pay|#,##0.00]" frame=all align=right
  text 80,0,110,6 "" frame=all
band SubDetailData height=6 link=ar_d1
  text 0,0,80,6 "" frame=left,right
  text 80,0,25,6 "[ar_d1.ar_d1_time|yyyy/mm/dd]" frame=all
  text 105,0,25,6 "[ar_d1.ar_d1_pay|#,##0.00]" frame=all align=right
  text 130,0,25,6 "[ar_d1.no_pay|#,##0.00]" frame=all align=right
  text 155,0,35,6 "[ar_d1.remark]" frame=all
band DetailFooter height=2
  line 0,0,190,0
band PageFooter height=8
  text 0,0,50,8 "审核:"
  text 50,0,50,8 "日期:"
  text 100,0,50,8 "经手人:"
  text 150,0,40,8 "[DATE]" align=right
)L";

// Same layout for payments; the ap_ field names must match what f() builds from the payment
// header.
const char *Tap::StandardLayout = R"L(report version=1 title="付款帐目单"
page size=A4 margins=10,10,10,10
band MasterData height=24 link=ap_m newpage=yes
  text 0,0,190,8 "付款帐目单" font=",14,bold" align=center
  text 0,10,60,6 "入帐时间：[ap_m.ap_m_time|yyyy/mm/dd]"
  text 60,10,70,6 "供应商：[ap_m.mak_name]"
  text 130,10,60,6 "币种：[ap_m.cur_id] [ap_m.cur_name]"
band DetailHeader height=8 repeat=yes
  text 0,0,30,8 "验收单号" frame=all align=center
  text 30,0,25,8 "总金额" frame=all align=center
  text 55,0,25,8 "预付帐款" frame=all align=center
  text 80,0,25,8 "冲帐时间" frame=all align=center
  text 105,0,25,8 "冲帐金额" frame=all align=center
  text 130,0,25,8 "剩余金额" frame=all align=center
  text 155,0,35,8 "备注" frame=all align=center
band DetailData height=6 link=ap_d
  text 0,0,30,6 "[ap_d.i_i_m_id]" frame=all
  text 30,0,25,6 "[ap_d.amount|#,##0.00]" frame=all align=right
  text 55,0,25,6 "[ap_d.pre_pay|#,##0.00]" frame=all align=right
  text 80,0,110,6 "" frame=all
band SubDetailData height=6 link=ap_d1
  text 0,0,80,6 "" frame=left,right
  text 80,0,25,6 "[ap_d1.ap_d1_time|yyyy/mm/dd]" frame=all
  text 105,0,25,6 "[ap_d1.ap_d1_pay|#,##0.00]" frame=all align=right
  text 130,0,25,6 "[ap_d1.no_pay|#,##0.00]" frame=all align=right
  text 155,0,35,6 "[ap_d1.remark]" frame=all
band DetailFooter height=2
  line 0,0,190,0
band PageFooter height=8
  text 0,0,50,8 "审核:"
  text 50,0,50,8 "日期:"
  text 100,0,50,8 "经手人:"
  text 150,0,40,8 "[DATE]" align=right
)L";

// SetUpPrint here is Tsettle's version, which adds the partial-row link after the base print
// setup.
Tar::Tar(QWidget *owner) : Tsettle(owner, receipts)
{
    SetUpPrint(QString::fromUtf8(StandardLayout));
}

Tap::Tap(QWidget *owner) : Tsettle(owner, payments)
{
    SetUpPrint(QString::fromUtf8(StandardLayout));
}

// Drops the last two characters of values.header and appends suffix: a header named "ap_m" with
// "_d1_time" gives "ap_d1_time".
QString Tsettle::f(const char *suffix) const
{
    return QString::fromLatin1(values.header).chopped(2) + QLatin1String(suffix);
}

Tsettle::Tsettle(QWidget *owner, const SettleValues &settings)
    : TstockDoc(owner, QLatin1String(settings.className)), side(settings)
{
    // pay selects the labels, the pur_m_id field and column, and the supplier tables instead of
    // the customer ones.
    const bool pay = side.purchaseOrder;
    const QString key = f("_m_id"), source = QLatin1String(side.source), party = QLatin1String(side.party);
    const QString d1 = f("_d1");

    // The partial rows use batch-optimistic locking, so edits stay cached until updateBatch, which
    // only saveClick, delClick and carryToLine call; openPartial later replaces this whole-table
    // SQL.
    partial = new DataSet(this, cache->conn);
    partial->setObjectName(d1);
    partial->setSql(QStringLiteral("select * from ") + d1.toUpper());
    partial->setLockType(LockType::BatchOptimistic);
    DS2 = new DataSource(this, partial);

    // header
    header->declareField(key, pay ? QStringLiteral("付款单号") : QStringLiteral("收款单号"));
    header->declareField(f("_m_time"), QStringLiteral("开单时间"));
    header->declareField(party, pay ? QStringLiteral("厂商代号") : QStringLiteral("客户代号"));
    header->declareField(QStringLiteral("emp_id"), pay ? QStringLiteral("员工代号") : QStringLiteral("负责业务"));
    header->declareField(QStringLiteral("cur_id"), QStringLiteral("币别代号"));
    for (const char *n : {"post", "post_man", "post_date"}) header->declareField(QLatin1String(n));
    header->declareField(QStringLiteral("remark"), QStringLiteral("备注"));
    for (const char *n : {"key_man", "key_date"}) header->declareField(QLatin1String(n));
    // Name fields shown beside each code, looked up by that code in the cached party, employee and
    // currency tables.
    if (pay)
        Named(header, QStringLiteral("mak_name"), QStringLiteral("厂商名称"), party, cache->mak, party, QStringLiteral("mak_name"));
    else
        Named(header, QStringLiteral("cus_name"), QStringLiteral("客户名称"), party, cache->cus, party, QStringLiteral("cus_name"));
    Named(header, QStringLiteral("emp_name"), pay ? QStringLiteral("员工") : QStringLiteral("负责业务"), QStringLiteral("emp_id"), cache->emp,
          QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    Named(header, QStringLiteral("cur_name"), QStringLiteral("币别"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"), QStringLiteral("cur_name"));

    // lines
    lines->declareField(key, pay ? QStringLiteral("付款单号") : QStringLiteral("收款单号"));
    lines->declareField(source, pay ? QStringLiteral("验收单号") : QStringLiteral("出货单号"));
    if (pay) lines->declareField(QStringLiteral("pur_m_id"), QStringLiteral("采购单号"));
    lines->declareField(QStringLiteral("ord_m_id"), QStringLiteral("订单单号"));
    const struct { const char *name, *receipt, *payment; } money[] = {
        {"pre_pay", "预收金额", "预付帐款"}, {"amount", "总金额", "总金额"}, {"shengyu_pay", "(未冲金额)", "(未付帐款)"}};
    for (const auto &m : money)
        lines->declareField(QLatin1String(m.name), QString::fromUtf8(pay ? m.payment : m.receipt))->setDisplayFormat(QStringLiteral("#,##0.00"));
    lines->declareField(QStringLiteral("remark"), QStringLiteral("备注"));

    // partial rows
    partial->declareField(f("_d1_time"), pay ? QStringLiteral("冲帐时间") : QStringLiteral("冲款时间"));
    partial->declareField(f("_d1_pay"), QStringLiteral("冲款金额"))->setDisplayFormat(QStringLiteral("#,##0.00"));
    partial->declareField(QStringLiteral("no_pay"), QStringLiteral("剩余金额"))->setDisplayFormat(QStringLiteral("#,##0.00"));
    partial->declareField(QStringLiteral("remark"), QStringLiteral("备注"));
    partial->declareField(key, pay ? QStringLiteral("付款单号") : QStringLiteral("收款单号"), false);
    partial->declareField(source, pay ? QStringLiteral("验收单号") : QStringLiteral("出货单号"), false);

    // header page
    pgc_main->setTabText(0, QStringLiteral("主表资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    DbEdit *number = Edit(pan_main_1, key);
    DbEdit *date = nullptr;
    QPushButton *Button1 = nullptr;
    // DateRow hands back the date edit and its button through the references; Button1 must be set
    // on return, because the next line uses it.
    QWidget *dateRow = DateRow(pan_main_1, f("_m_time"), date, Button1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Place(g, 0, 0, pay ? QStringLiteral("付款单号") : QStringLiteral("收款单号"), number);
    Place(g, 0, 1, pay ? QStringLiteral("入帐时间") : QStringLiteral("开单时间"), dateRow);
    Place(g, 1, 0, pay ? QStringLiteral("厂商代号") : QStringLiteral("客户代号"), LookupEdit(pan_main_1, party, QLatin1String(side.partyKey)));
    Place(g, 1, 1, QString(), LookupLabel(pan_main_1, pay ? QStringLiteral("mak_name") : QStringLiteral("cus_name")));
    Place(g, 2, 0, QStringLiteral("币别代号"), LookupEdit(pan_main_1, QStringLiteral("cur_id"), QStringLiteral("cur")));
    Place(g, 2, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("cur_name")));
    Place(g, 3, 0, pay ? QStringLiteral("员工代号") : QStringLiteral("负责业务"), LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp")));
    Place(g, 3, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    Place(g, 4, 0, pay ? QStringLiteral("备　　注") : QStringLiteral("备    注"), Edit(pan_main_1, QStringLiteral("remark")), 2);

    // lines page, then the partial rows beside their buttons
    PageControl->setTabText(0, QStringLiteral("明细资料"));
    QVector<DataSetModel::Column> cols{{source, QString(), 110, false, true}};
    if (pay) cols.append({QStringLiteral("pur_m_id"), QString(), 110, false, true});
    cols.append({QStringLiteral("ord_m_id"), QString(), 110, false, true});
    for (const char *n : {"amount", "pre_pay", "shengyu_pay"}) cols.append({QLatin1String(n), QString(), 100});
    cols.append({QStringLiteral("remark"), QString(), 200});
    LinesColumns(cols, {QStringLiteral("shengyu_pay")});
    auto *TabSheet2 = new QWidget(PageControl);
    PageControl->addTab(TabSheet2, QStringLiteral("冲帐明细"));
    auto *rl = new QHBoxLayout(TabSheet2);
    DBGrid1 = new DbGrid(TabSheet2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS2);
    DBGrid1->setGridReadOnly(false);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The time column takes its caption from the field's display label, so it follows the
    // receipt/payment wording chosen above.
    DBGrid1->setColumns({{f("_d1_time"), partial->fieldByName(f("_d1_time"))->displayLabel(), 110, false, true},
                         {f("_d1_pay"), QStringLiteral("冲款金额"), 100},
                         {QStringLiteral("no_pay"), QStringLiteral("剩余金额"), 100},
                         {QStringLiteral("remark"), QStringLiteral("备注"), 200}});
    // the partial rows' grid never moves past its row: no row is appended by the keys,
    // also while a cell is being typed
    DBGrid1->keyDown = [](int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down || key == Qt::Key_Tab) key = 0;
    };
    rl->addWidget(DBGrid1, 1);
    auto *bl = new QVBoxLayout;
    append = new QPushButton(QStringLiteral("&A 新增"), TabSheet2);
    del = new QPushButton(QStringLiteral("&D 删除"), TabSheet2);
    save = new QPushButton(QStringLiteral("&S 保存"), TabSheet2);
    can = new QPushButton(QStringLiteral("&C 取消"), TabSheet2);
    for (QPushButton *b : {append, del, save, can}) bl->addWidget(b);
    bl->addStretch();
    rl->addLayout(bl);
    // Browsing state: adding and deleting allowed, saving and cancelling not, until a partial row
    // is being entered.
    idle(true);
    connect(append, &QPushButton::clicked, this, [this] { Guarded([this] { appendClick(); }); });
    connect(del, &QPushButton::clicked, this, [this] { Guarded([this] { delClick(); }); });
    connect(save, &QPushButton::clicked, this, [this] { Guarded([this] { saveClick(); }); });
    connect(can, &QPushButton::clicked, this, [this] { Guarded([this] { canClick(); }); });
    connect(DBGrid1, &DbGrid::editButtonClicked, this, [this](Field *c) { Guarded([this, c] { DBGrid1EditButtonClick(c); }); });
    connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *c) { Guarded([this, c] { DBGridExtEditButtonClick(c); }); });

    // The frame learns the number box, the extra partial data set and the statement that deletes
    // partial rows.
    doc.keyBox = number;
    doc.moreLines = {partial};
    doc.deleteStatement = *side.partialDelete;
    // Runs inside the tool-bar save; the carried figure is applied only if the partial rows were
    // not re-read after PostClick took it, then rows written before numbering get the new number.
    doc.saveAlso = [this] {
        if (carried_ && carriedAtOpen_ == partialOpens_) carryToLine(*carried_);
        numberPartialRows();
    };
    doc.required = {{QStringLiteral("cur_id"), QStringLiteral("币别代号一定要输入!!")},
                    {QStringLiteral("emp_id"), QStringLiteral("负责业务一定要输入!!")},
                    {party, QString::fromUtf8(side.partyMissing)},
                    {f("_m_time"), QStringLiteral("收款时间一定要输入!!"), RequiredTest::EmptyDate},
                    {QStringLiteral("amount"), QStringLiteral("金额一定要输入!!"), RequiredTest::NullNumber, true},
                    {QStringLiteral("ord_m_id"), QStringLiteral("订单编号一定要输入!!"), RequiredTest::EmptyText, true},
                    {source, QString::fromUtf8(side.sourceMissing), RequiredTest::EmptyText, true}};
    // The third value is true only for the document number, whose message refuses an existing
    // number; the other codes are refused when they do not exist.
    doc.checks = {{key, *side.keyCheck, true, QStringLiteral("收款单号已经存在!")},
                  {party, *side.partyCheck, false, QString::fromUtf8(side.partyUnknown)},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {source, *side.sourceCheck, false, QString::fromUtf8(side.sourceUnknown), true},
                  {QStringLiteral("ord_m_id"), key_ORD_M, false, QStringLiteral("订单单号不存在!"), true}};
    if (pay) doc.checks.append({QStringLiteral("pur_m_id"), key_PUR_M, false, QStringLiteral("采购单号不存在!"), true});
    // the lines are not keyed by product: nothing is copied when one is typed
    doc.lineProduct.clear();
    SetUpEntry(header, {{}, {}, lookupBoxes});
    // the partial rows are found by the line's source number: re-pointing it would orphan them
    ChainValidate(lines->fieldByName(source), [this](Field *fd) { sourceValidate(fd); });
    SetUpDocument();

    // A new party fills the employee; a new header number is copied into the loaded partial rows;
    // a new line source stamps the header number on the line.
    ChainChange(h(party), [this](Field *) { partyChange(); });
    ChainChange(h(key), [this](Field *) { headerKeyChange(); });
    ChainChange(l(source), [this, key](Field *) { l(key)->setValue(h(key)->value()); });
    // Either amount recomputes the line's open amount.
    for (const char *n : {"amount", "pre_pay"}) ChainChange(l(QLatin1String(n)), [this](Field *fd) { lineAmounts(fd); });
    // The partial row's time is refused without a line, and setting it fills the row's keys and a
    // default payment; a payment change recomputes the row's remainder.
    ChainValidate(p(f("_d1_time")), [this](Field *) { partialTimeValidate(); });
    ChainChange(p(f("_d1_time")), [this](Field *) { partialTimeChange(); });
    ChainChange(p(f("_d1_pay")), [this](Field *) { partialPayChange(); });
    // Each move to another line re-reads that line's partial rows.
    lines->afterScroll = [this](DataSet *) { openPartial(); };
    // a stored partial row corrected in the grid is saved by its own button, which
    // also carries the corrected open amount to the line
    partial->afterEdit = [this](DataSet *) {
        // Editing a stored row switches the buttons to save/cancel, except during the number
        // rewrite, which edits every row itself.
        if (!renumbering && entering()) idle(false);
    };
    // which unwritten partial row was changed last, for the figure its line takes
    partial->beforePost = [this](DataSet *) { changing_ = partial->modified(); };
    partial->afterPost = [this](DataSet *) {
        if (changing_) lastChanged_ = partial->bookmark();
        changing_ = false;
    };
    // Each re-read is counted, and lastChanged_ is cleared because old bookmarks do not point into
    // the new rows.
    partial->afterOpen = [this](DataSet *) {
        ++partialOpens_;
        lastChanged_ = 0;
    };
}

// With no line, both values are empty strings; the statement text is also kept in
// OtherMsg.SqlText.
void Tsettle::openPartial()
{
    const bool any = lines->active() && !lines->isEmpty();
    const QString key = any ? l(f("_m_id"))->asString() : QString();
    const QString source = any ? l(QLatin1String(side.source))->asString() : QString();
    OtherMsg.SqlText = Format(*side.partialTemplate, {key, source});
    OpenSQL(partial, OtherMsg.SqlText);
}

// The frame's scroll hook does the same re-read as lines->afterScroll.
void Tsettle::AfterScrolled() { openPartial(); }

void Tsettle::SetUpPrint(const QString &layout)
{
    TstockDoc::SetUpPrint(layout);
    // the partial rows follow the line the report stands on, as in the window
    report->addDataLink(new ReportDataLink(f("_d1"), partial, this));
}

// A new document starts with no pending row keys, so rows of an earlier document are never
// renumbered into it.
void Tsettle::NewRecord() { unnumbered_.clear(); }

void Tsettle::PostClick()
{
    // a partial row written by this save brings its line to the figure it leaves, as
    // its own button does; the figure is taken before the save renumbers anything
    carried_ = openAfterPartialRows();
    // saveAlso compares this count to see whether the rows behind the figure are still loaded.
    carriedAtOpen_ = partialOpens_;
    // On failure the figure is dropped before rethrowing, so a later save cannot apply a stale
    // amount.
    try {
        TstockDoc::PostClick();
    } catch (...) {
        carried_.reset();
        throw;
    }
    carried_.reset();
    // the partial rows that took the number at the save show with their line again
    if (mode == QLatin1String("n") && lines->active()) ReadAfter([this] { openPartial(); });
}

// Returns the remainder (no_pay) of the row being edited when it is modified; returns none for an
// untouched insert; otherwise returns the remainder of the last changed, still unwritten row,
// found by its bookmark.
std::optional<Decimal> Tsettle::openAfterPartialRows()
{
    if (!partial->active() || !lines->active() || lines->isEmpty()) return std::nullopt;
    Field *open = p(QStringLiteral("no_pay"));
    if (partial->isEditing()) {
        if (partial->modified() && !open->isNull()) return open->asDecimal();
        if (partial->state() == DataSetState::Insert) return std::nullopt;
    }
    // a row changed and left for another one in the grid: still unwritten
    if (!partial->updatesPending() || lastChanged_ == 0 || !partial->bookmarkValid(lastChanged_)) return std::nullopt;
    // The open edit is posted first, so moving the cursor keeps it in the cache.
    if (partial->isEditing()) partial->post();
    std::optional<Decimal> figure;
    const Bookmark at = partial->bookmark();
    // Controls are frozen while the cursor visits the recorded row and comes back, and they are
    // re-enabled on an exception too.
    partial->disableControls();
    try {
        partial->gotoBookmark(lastChanged_);
        if (!open->isNull()) figure = open->asDecimal();
        partial->gotoBookmark(at);
    } catch (...) {
        partial->enableControls();
        throw;
    }
    partial->enableControls();
    return figure;
}

// Writes the figure into the current line and flushes the line's batch, inside whatever
// transaction the caller has open.
void Tsettle::carryToLine(const Decimal &open)
{
    if (!lines->active() || lines->isEmpty()) return;
    if (lines->state() == DataSetState::Browse) EditNoRights(lines);
    l(QStringLiteral("shengyu_pay"))->setAsDecimal(open);
    lines->updateBatch();
}

// The statement gets the header number and the comma-joined row keys, for example keys 12 and 15
// give "12,15"; the order in which QSet yields them is not fixed.
void Tsettle::numberPartialRows()
{
    // rows of lines other than the current one are in no set any more: the
    // renumbering of the loaded ones cannot reach them
    if (unnumbered_.isEmpty()) return;
    QStringList keys;
    for (qint64 k : std::as_const(unnumbered_)) keys << QString::number(k);
    cache->conn->execute(Format(*side.partialNumber, {h(f("_m_id"))->asString(), keys.join(QLatin1Char(','))}));
}

void Tsettle::AfterCancel() {}

// yes is the browsing state; false is the entry state, in which only save and cancel are enabled.
void Tsettle::idle(bool yes)
{
    append->setEnabled(yes);
    del->setEnabled(yes);
    save->setEnabled(!yes);
    can->setEnabled(!yes);
}

// Open amount = amount − pre_pay, for example 1000 and 200 give 800; a null amount reads as a
// default Decimal, and nothing happens outside entry.
void Tsettle::lineAmounts(Field *changed)
{
    if (!entering()) return;
    const Decimal amount = amountOf(l(QStringLiteral("amount"))), pre = amountOf(l(QStringLiteral("pre_pay")));
    Q_UNUSED(changed);
    l(QStringLiteral("shengyu_pay"))->setAsDecimal(amount - pre);
}

// Reads the party row into the shared m0 data set and takes its employee; an unknown party clears
// emp_id.
void Tsettle::partyChange()
{
    OtherMsg.SqlText = Format(*side.partyRow, {h(QLatin1String(side.party))->asString()});
    DataSet *row = side.purchaseOrder ? m0->mak : m0->cus;
    OpenSQL(row, OtherMsg.SqlText);
    h(QStringLiteral("emp_id"))->setAsString(row->isEmpty() ? QString() : row->fieldByName(QStringLiteral("emp_id"))->asString());
}

// Writes the header's number into every loaded partial row, which stays cached until a batch
// update; renumbering keeps afterEdit from switching the buttons for each row.
void Tsettle::headerKeyChange()
{
    // the frame has carried the number into the lines; the partial rows shown follow
    if (!partial->active()) return;
    const QString key = f("_m_id");
    renumbering = true;
    partial->disableControls();
    try {
        for (partial->first(); !partial->eof(); partial->next()) {
            if (partial->state() == DataSetState::Browse) EditNoRights(partial);
            p(key)->setValue(h(key)->value());
        }
    } catch (...) {
        partial->enableControls();
        renumbering = false;
        throw;
    }
    partial->enableControls();
    renumbering = false;
}

// Acts only when the source had a stored, non-empty value that changed; it looks for partial rows
// under the line's stored number and old source and refuses the change if any exist.
void Tsettle::sourceValidate(Field *field)
{
    const QVariant was = field->oldValue();
    if (!was.isValid() || was.toString().isEmpty() || was.toString() == field->asString()) return;
    const QVariant number = l(f("_m_id"))->oldValue();
    if (ExistsSQL(Format(*side.partialTemplate, {number.toString(), was.toString()})))
        Refuse(QString::fromUtf8(side.sourceSettled));
}

// Ellipsis on the lines grid: the source column opens its lookup window, then reads that
// document's header and copies its order numbers; when no header row is found, they are emptied.
void Tsettle::DBGridExtEditButtonClick(Field *column)
{
    if (!entering() || !column) return;
    const QString name = column->fieldName().toLower();
    const QString source = QLatin1String(side.source);
    if (name == source) {
        OpenWindow(QLatin1String(side.sourceKey), l(source));
        // chosen or not, the line takes the orders of the document it names
        OtherMsg.SqlText = Format(*side.sourceRow, {l(source)->asString()});
        DataSet *row = side.purchaseOrder ? m1->i_i_m : m1->i_o_m;
        OpenSQL(row, OtherMsg.SqlText);
        if (lines->state() == DataSetState::Browse) EditNoRights(lines);
        const QStringList copied = side.purchaseOrder ? QStringList{QStringLiteral("pur_m_id"), QStringLiteral("ord_m_id")}
                                                      : QStringList{QStringLiteral("ord_m_id")};
        for (const QString &c : copied) l(c)->setAsString(row->isEmpty() ? QString() : row->fieldByName(c)->asString());
    } else if (name == QLatin1String("ord_m_id")) {
        OpenWindow(QStringLiteral("ord_m"), l(name));
    } else if (name == QLatin1String("pur_m_id")) {
        OpenWindow(QStringLiteral("pur_m"), l(name));
    }
}

// ------------------------------------------------------------------ partial rows

Decimal Tsettle::openBefore() const
{
    // A new row starts from the line's open amount; a stored row adds back its stored payment, for
    // example an open amount of 300 and a stored 200 give 500.
    const Decimal open = amountOf(l(QStringLiteral("shengyu_pay")));
    return partial->state() == DataSetState::Insert ? open : open + amountOf(p(f("_d1_pay"))->oldValue());
}

void Tsettle::DBGrid1EditButtonClick(Field *column)
{
    if (!entering() || !column) return;
    // A line whose open amount equals the default Decimal counts as settled, and no date is
    // picked.
    if (lines->active() && !lines->isEmpty() && amountOf(l(QStringLiteral("shengyu_pay"))) == Decimal()) {
        MessageDlg(QStringLiteral("该笔资料已冲帐完毕！！"), MsgType::Warning, mbYes);
        return;
    }
    if (column->fieldName().compare(f("_d1_time"), Qt::CaseInsensitive) == 0) PickDate(p(f("_d1_time")));
}

// Abort stops the entry of a partial row before any line exists.
void Tsettle::partialTimeValidate()
{
    if (!lines->active() || lines->isEmpty()) {
        MessageDlg(QStringLiteral("请先输入明细表资料！！"), MsgType::Warning, mbYes);
        Abort();
    }
}

// Ties the row to the current line, then offers the whole open amount; the payment hook then sets
// no_pay, for example 500 to pay leaves 0.
void Tsettle::partialTimeChange()
{
    const QString key = f("_m_id"), source = QLatin1String(side.source);
    p(key)->setValue(l(key)->value());
    p(source)->setValue(l(source)->value());
    // a new partial row settles the whole open amount unless told otherwise
    p(f("_d1_pay"))->setAsDecimal(openBefore());
}

void Tsettle::partialPayChange()
{
    // For example, 500 open before and 120 paid leave 380.
    p(QStringLiteral("no_pay"))->setAsDecimal(openBefore() - amountOf(p(f("_d1_pay"))));
}

// Only during entry; the new row stays in the cache until saveClick.
void Tsettle::appendClick()
{
    if (!entering()) return;
    partial->append();
    idle(false);
}

// Drops the unposted edit or insert and returns to browsing.
void Tsettle::canClick()
{
    if (!entering()) return;
    if (partial->active()) partial->cancel();
    idle(true);
}

// The time and payment are checked, and the figure is taken before updateBatch, because writing
// clears the pending updates that openAfterPartialRows reads.
void Tsettle::saveClick()
{
    if (!entering()) return;
    if (partial->isEditing()) partial->updateRecord();
    if (p(f("_d1_time"))->asString().isEmpty()) {
        ShowMessage(QStringLiteral("冲款时间不能为空！！"));
        return;
    }
    if (p(f("_d1_pay"))->isNull()) {
        ShowMessage(QStringLiteral("冲款金额不能为空！！"));
        return;
    }
    // the figure of the row being saved, or of the last one changed when the clerk
    // moved on from it in the grid
    const std::optional<Decimal> figure = openAfterPartialRows();
    // The partial rows and the line's open amount commit together; on failure the transaction is
    // rolled back, a message is shown and the buttons stay in entry state.
    try {
        cache->conn->beginTrans();
        partial->updateBatch();
        if (lines->state() == DataSetState::Browse) EditNoRights(lines);
        if (figure) l(QStringLiteral("shengyu_pay"))->setAsDecimal(*figure);
        lines->updateBatch();
        cache->conn->commitTrans();
    } catch (...) {
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        ShowFailure(QStringLiteral("主机存档失败 !!"));
        return;
    }
    // written without a number: the settlement's first save numbers them
    if (h(f("_m_id"))->asString().isEmpty()) {
        const QString key = f("_m_id");
        partial->disableControls();
        const Bookmark at = partial->bookmark();
        for (partial->first(); !partial->eof(); partial->next())
            if (p(key)->asString().isEmpty() && !p(QStringLiteral("row_key"))->isNull())
                unnumbered_.insert(p(QStringLiteral("row_key"))->asLargeInt());
        if (partial->bookmarkValid(at)) partial->gotoBookmark(at);
        partial->enableControls();
    }
    EditNoRights(lines);
    idle(true);
}

// Does nothing when there is no row to act on; an insert that was never posted is simply cancelled
// after confirmation.
void Tsettle::delClick()
{
    if (!entering() || !partial->active() || (partial->isEmpty() && partial->state() != DataSetState::Insert)) return;
    if (MessageDlg(QStringLiteral("是否确定要删除这笔资料？"), MsgType::Confirmation, mbYes | mbNo) != mrYes) return;
    if (partial->state() == DataSetState::Insert) {
        partial->cancel();
        return;
    }
    // The stored payment is read before the row goes, to give it back to the line.
    const QVariant stored = p(f("_d1_pay"))->oldValue();
    // A row with no stored time was never written, so the line's open amount stays as it is.
    if (!p(f("_d1_time"))->oldValue().isValid()) {
        // appended, never written: nothing to give back
        partial->deleteRecord();
        return;
    }
    // For example, a line open at 300 and a stored payment of 200 give back to 500.
    const Decimal before = amountOf(l(QStringLiteral("shengyu_pay")));
    // the give-back and the deletion go together, or neither does
    try {
        cache->conn->beginTrans();
        if (lines->state() == DataSetState::Browse) EditNoRights(lines);
        l(QStringLiteral("shengyu_pay"))->setAsDecimal(before + amountOf(stored));
        lines->updateBatch();
        partial->deleteRecord();
        partial->updateBatch();
        cache->conn->commitTrans();
    } catch (...) {
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        partial->cancelBatch();
        // the line shows again what the books hold
        EditNoRights(lines);
        l(QStringLiteral("shengyu_pay"))->setAsDecimal(before);
        ShowFailure(QStringLiteral("主机删除失败 !!"));
        return;
    }
    EditNoRights(lines);
}
