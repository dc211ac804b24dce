/*
 * Handles material receipts, made of a header i_i_m and lines i_i_d that come from TstockDoc's
 * header and lines. The constructor declares and labels the fields, builds two pages and the line
 * grid, and sets the required fields and existence checks. It also sets up two conversions, waste
 * records and a receiving return, wires the print, and chains the line-field handlers. While the
 * user enters lines, those handlers keep amount, qualified, unqualified and returned quantities in
 * step. On approval or its undoing, DocumentPostings adjusts product and purchase quantities and
 * opens a StockBatch; LinePosting moves each line's quantity through that batch, and Postings
 * drops the batch and adds the stock data set to the writes.
 */
#include "i_i_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/connection.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

// Null once the receipt window is destroyed.
QPointer<Ti_i> i_i;

namespace {

// The two values of the style field. FromOrder receipts update purchase lines through
// upd_PUR_D_by_I_I_D, and Additional receipts through the extra and unextra statements. New
// records start as Additional.
const QString FromOrder = QStringLiteral("转发");
const QString Additional = QStringLiteral("附加");

QString text(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }
Field *of(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field)); }

} // namespace

// Each receipt starts a new page, and the column headings repeat on every page. The supplier's
// telephone, fax, contact and address come from the mak link, which PrintPrepare fills; the 经办
// name comes from the emp link.
const char *Ti_i::StandardLayout = R"L(report version=1 title="物料验收单"
page size=A4 margins=10,10,10,10
band MasterData height=44 link=i_i_m newpage=yes
  text 0,0,190,10 "物料验收单" font=",16,bold" align=center
  text 0,12,95,6 "验收编号:[i_i_m.i_i_m_id]"
  text 95,12,95,6 "电        话:[mak.tel_1] [mak.tel_2]"
  text 0,18,95,6 "验收日期:[i_i_m.i_i_m_time|yyyy/mm/dd]"
  text 95,18,95,6 "传        真:[mak.fax_1] [mak.fax_2]"
  text 0,24,95,6 "采购单号:[i_i_m.pur_m_id]"
  text 95,24,95,6 "联  络  人:[mak.contact_1]"
  text 0,30,95,6 "供  货  商:[i_i_m.mak_id] [i_i_m.mak_name]"
  text 95,30,95,6 "通讯地址:[mak.add_ch1]"
  text 0,36,95,6 "负责采购:[i_i_m.emp_id] [i_i_m.emp_name]"
  text 95,36,95,6 "备        注:[i_i_m.remark]"
band DetailHeader height=7 repeat=yes
  text 0,0,30,7 "物料编号" frame=all fill=#e8e8e8 align=center
  text 30,0,45,7 "物料名称" frame=all fill=#e8e8e8 align=center
  text 75,0,25,7 "采购数量" frame=all fill=#e8e8e8 align=center
  text 100,0,25,7 "验收数量" frame=all fill=#e8e8e8 align=center
  text 125,0,15,7 "单位" frame=all fill=#e8e8e8 align=center
  text 140,0,20,7 "采购预交" frame=all fill=#e8e8e8 align=center
  text 160,0,30,7 "备注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=i_i_d
  text 0,0,30,6 "[i_i_d.pds_id]" frame=all
  text 30,0,45,6 "[i_i_d.pds_name]" frame=all
  text 75,0,25,6 "[i_i_d.pur_d_qty|#,##0.00000000]" frame=all align=right
  text 100,0,25,6 "[i_i_d.qty|#,##0.00000000]" frame=all align=right
  text 125,0,15,6 "[i_i_d.uni_name]" frame=all
  text 140,0,20,6 "[i_i_d.pur_d_time|yyyy/mm/dd]" frame=all
  text 160,0,30,6 "[i_i_d.remark]" frame=all
band DetailFooter height=10
  text 0,2,45,6 "主管:"
  text 45,2,45,6 "复合:"
  text 90,2,45,6 "核准:"
  text 135,2,55,6 "经办:[emp.name_ch]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)L";

// The base class's header and lines are renamed here, so every later use of i_i_m and i_i_d names
// those same data sets.
Ti_i::Ti_i(QWidget *owner) : TstockDoc(owner, QStringLiteral("Ti_i"))
{
    i_i_m = header;
    i_i_d = lines;
    const struct { const char *name, *label; } headerFields[] = {
        {"i_i_m_id", "验收单号"}, {"i_i_m_time", "验收日期"}, {"cur_id", "币别代号"}, {"mak_id", "厂商代号"}, {"emp_id", "员工代号"},
        {"pur_m_id", "采购单号"}, {"sen_id", "条文代号"}, {"name1", "条文内容"}, {"style", "验收区分"}, {"ord_m_id", "订单单号"},
        {"pai_m_id", "派工单号"}, {"post", "是否核准"}, {"post_man", "核准者名"}, {"post_date", "核准日期"}, {"key_man", "输入者名"},
        {"key_date", "输入日期"}, {"remark", "备注"}, {"i_o", "转退货次数"}, {"was", "转废品次数"}};
    for (const auto &f : headerFields) i_i_m->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
    // Looked-up names shown beside the currency, supplier and employee codes and available to the
    // print.
    Named(i_i_m, QStringLiteral("cur_name"), QStringLiteral("币别"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"), QStringLiteral("cur_name"));
    Named(i_i_m, QStringLiteral("mak_name"), QStringLiteral("厂商"), QStringLiteral("mak_id"), cache->mak, QStringLiteral("mak_id"), QStringLiteral("mak_name"));
    Named(i_i_m, QStringLiteral("emp_name"), QStringLiteral("验收人员"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    // kind 0 keeps the default format, kind 1 shows eight-decimal quantities and kind 2 shows
    // two-decimal money, e.g. a qty of 3 as 3.00000000 and an amount of 12.5 as 12.50.
    const struct { const char *name, *label; int kind; } lineFields[] = {
        {"i_i_m_id", "验收单号", 0}, {"pds_id", "产品代号", 0}, {"pds_name", "产品名称", 0}, {"memo_ch", "产品描述", 0},
        {"pur_m_id", "采购单号", 0}, {"pur_d_time", "采购预交", 0}, {"uni_id", "单位代号", 0}, {"stk_id", "库位代号", 0},
        {"pur_d_qty", "采购数量", 1}, {"show_qty", "应收数量", 1}, {"qty", "验收数量", 1}, {"already_qty", "(合格数量)", 1},
        {"shengyu_qty", "(不合格数量)", 1}, {"was_qty", "废品数量", 1}, {"back_qty", "退回数量", 1}, {"price", "单价", 2},
        {"amount", "合计", 2}, {"remark", "备注", 0}};
    for (const auto &f : lineFields) {
        Field *d = i_i_d->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
        if (f.kind == 1) d->setDisplayFormat(QStringLiteral("#,##0.00000000"));
        if (f.kind == 2) d->setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    Named(i_i_d, QStringLiteral("uni_name"), QStringLiteral("单位"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"));
    Named(i_i_d, QStringLiteral("stk_name"), QStringLiteral("库位"), QStringLiteral("stk_id"), cache->stk, QStringLiteral("stk_id"), QStringLiteral("stk_name"));

    // the first page: the receipt
    pgc_main->setTabText(0, QStringLiteral("验收资料"));
    PageControl->setTabText(0, QStringLiteral("产品资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    i_i_m_id = Edit(pan_main_1, QStringLiteral("i_i_m_id"));
    i_i_m_id->setStyleSheet(QStringLiteral("background: #ffffe1"));
    QWidget *dateRow = DateRow(pan_main_1, QStringLiteral("i_i_m_time"), i_i_m_time, btnord_m_time);
    pur_m_id = Edit(pan_main_1, QStringLiteral("pur_m_id"));
    ord_m_id = Edit(pan_main_1, QStringLiteral("ord_m_id"));
    ord_m_id->setStyleSheet(QStringLiteral("background: #ffffe1"));
    style = Pick(pan_main_1, QStringLiteral("style"), {FromOrder, Additional});
    cur_id = LookupEdit(pan_main_1, QStringLiteral("cur_id"), QStringLiteral("cur"));
    mak_id = LookupEdit(pan_main_1, QStringLiteral("mak_id"), QStringLiteral("mak"));
    emp_id = LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp"));
    remark = Edit(pan_main_1, QStringLiteral("remark"));
    // Tab skips the receipt and purchase number boxes; the purchase number is meant to be chosen
    // by double-click.
    i_i_m_id->setFocusPolicy(Qt::ClickFocus);
    pur_m_id->setFocusPolicy(Qt::ClickFocus);
    Place(g, 0, 0, QStringLiteral("验收单号"), i_i_m_id);
    Place(g, 0, 1, QStringLiteral("验收日期"), dateRow);
    Place(g, 1, 0, QStringLiteral("采购单号"), pur_m_id);
    Place(g, 1, 1, QStringLiteral("订单单号"), ord_m_id);
    Place(g, 2, 0, QStringLiteral("验收区分"), style);
    Place(g, 3, 0, QStringLiteral("币别名称"), cur_id);
    Place(g, 3, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("cur_name")));
    Place(g, 4, 0, QStringLiteral("厂商代号"), mak_id);
    Place(g, 4, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("mak_name")));
    Place(g, 5, 0, QStringLiteral("验收人员"), emp_id);
    Place(g, 5, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    Place(g, 6, 0, QStringLiteral("备    注"), remark, 2);
    // A double-click on the purchase number opens the purchase lookup and fills the header from
    // the chosen purchase.
    connect(pur_m_id, &DbEdit::doubleClicked, this, [this] { Guarded([this] { pur_m_idDblClick(); }); });
    // page "本单要项"
    QWidget *page2 = AddPage(QStringLiteral("本单要项"));
    QGridLayout *g2 = PageGrid(page2);
    sen_id = Edit(page2, QStringLiteral("sen_id"));
    name1 = Edit(page2, QStringLiteral("name1"));
    pai_m_id = Edit(page2, QStringLiteral("pai_m_id"));
    Place(g2, 0, 0, QStringLiteral("条文代号"), sen_id);
    Place(g2, 1, 0, QStringLiteral("条文内容"), name1, 2);
    Place(g2, 2, 0, QStringLiteral("派工单号"), pai_m_id);

    LinesColumns({{QStringLiteral("pds_id"), QString(), 110, false, true},
                  {QStringLiteral("pds_name"), QString(), 140},
                  {QStringLiteral("pur_d_time"), QString(), 90, false, true},
                  {QStringLiteral("uni_name"), QString(), 60, false, true},
                  {QStringLiteral("stk_name"), QString(), 80, false, true},
                  {QStringLiteral("pur_d_qty"), QString(), 90},
                  {QStringLiteral("show_qty"), QString(), 90},
                  {QStringLiteral("qty"), QString(), 90},
                  {QStringLiteral("already_qty"), QString(), 90},
                  {QStringLiteral("shengyu_qty"), QString(), 90},
                  {QStringLiteral("was_qty"), QString(), 90},
                  {QStringLiteral("back_qty"), QString(), 90},
                  {QStringLiteral("price"), QString(), 80},
                  {QStringLiteral("amount"), QString(), 90},
                  {QStringLiteral("remark"), QString(), 160}},
                 {QStringLiteral("already_qty"), QStringLiteral("shengyu_qty")});
    DescriptionPage();
    connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *f) { Guarded([this, f] { DBGridExtEditButtonClick(f); }); });

    doc.keyBox = i_i_m_id;
    // The first three entries are header fields; the three ending in true are line fields. The
    // quantity is refused when it is zero, the texts when empty.
    doc.required = {{QStringLiteral("mak_id"), QStringLiteral("厂商代号一定要输入!!")},
                    {QStringLiteral("emp_id"), QStringLiteral("负责采购一定要输入!!")},
                    // the approval posts into the month of this date
                    {QStringLiteral("i_i_m_time"), QStringLiteral("验收日期一定要输入!!"), RequiredTest::EmptyDate},
                    {QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("qty"), QStringLiteral("数量一定要输入!!"), RequiredTest::ZeroNumber, true}};
    // The receipt number's entry, marked true, is refused when the number already exists; every
    // other entry is refused when its code is not found. The three that end in true are line
    // fields.
    doc.checks = {{QStringLiteral("i_i_m_id"), key_I_I_M, true, QStringLiteral("验收编号已经存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("mak_id"), key_MAK, false, QStringLiteral("厂商代号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("pur_m_id"), key_PUR_M, false, QStringLiteral("采购单号不存在!")},
                  {QStringLiteral("sen_id"), key_SEN, false, QStringLiteral("条文代号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品序号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!"), true},
                  {QStringLiteral("stk_id"), key_STK, false, QStringLiteral("库位代号不存在!"), true}};
    // Every line goes through LinePosting, not just the document through DocumentPostings.
    doc.postEveryLine = true;
    Conversion &waste = doc.conversions[2];
    waste.waitWindow = true;
    // The waste conversion is checked against the header's was counter and the lines' was_qty,
    // with the message shown when there is no waste to convert.
    waste.prechecks = [this] { return OnceOnlyPrecheck("was", "was_qty", QStringLiteral("此次验收中没有废品可转！！")); };
    waste.build = [this] { return MakeWasteRecords(); };
    Conversion &back = doc.conversions[3];
    back.waitWindow = true;
    // The return conversion is checked in the same way, against the i_o counter and back_qty.
    back.prechecks = [this] { return OnceOnlyPrecheck("i_o", "back_qty", QStringLiteral("此次验收单中没有退回的产品！！")); };
    back.build = [this] { return MakeReceivingReturn(); };
    SetUpPrint(QString::fromUtf8(StandardLayout));
    // The supplier and employee links that the layout's mak and emp fields read.
    report->addDataLink(new ReportDataLink(QStringLiteral("mak"), m0->mak, this));
    report->addDataLink(new ReportDataLink(QStringLiteral("emp"), cache->emp, this));
    SetUpEntry(i_i_m, {{}, {}, lookupBoxes});
    SetUpDocument();

    // The line handlers are chained onto the fields' own change and validation handlers.
    ChainChange(of(i_i_d, "pds_id"), [this](Field *) { i_i_dpds_idChange(); });
    ChainValidate(of(i_i_d, "qty"), [this](Field *) { i_i_dqtyValidate(); });
    ChainChange(of(i_i_d, "price"), [this](Field *) { i_i_dpriceChange(); });
    ChainChange(of(i_i_d, "shengyu_qty"), [this](Field *) { i_i_dshengyu_qtyChange(); });
    ChainChange(of(i_i_d, "was_qty"), [this](Field *) { i_i_dwas_qtyChange(); });
}

void Ti_i::NewRecord()
{
    // A new receipt starts as an additional one, so its approval uses the extra purchase
    // statements unless the style is changed to FromOrder.
    of(i_i_m, "style")->setAsString(Additional);
}

// ------------------------------------------------------------------ lines

void Ti_i::i_i_dpds_idChange()
{
    // The line takes the header's number before the product is read, whether or not the product is
    // found.
    of(i_i_d, "i_i_m_id")->setAsString(text(i_i_m, "i_i_m_id"));
    OtherMsg.SqlText = Format(sel_PDS, {text(i_i_d, "pds_id")});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    // For an unknown product, the unit, name, location and description keep their previous values.
    if (m0->pds->isEmpty()) return;
    for (const char *f : {"uni_id", "pds_name", "stk_id", "memo_ch"}) of(i_i_d, f)->setAsString(text(m0->pds, f));
}

void Ti_i::i_i_dqtyValidate()
{
    // Outside entering(), the quantity is not checked and the derived fields are left as they are.
    if (!entering()) return;
    Field *qty = of(i_i_d, "qty");
    const double due = of(i_i_d, "show_qty")->asFloat();
    // A received quantity above the due quantity is refused and the validation aborted, e.g. 120
    // against a due 100.
    if (due < qty->asFloat()) {
        MessageDlg(QStringLiteral("您输入的数量不能大于应收数量!!"), MsgType::Error, mbYes);
        Abort();
    }
    // With a due quantity of 100 and 80 received, already_qty becomes 80 and shengyu_qty 20, and
    // the amount becomes price times 80.
    of(i_i_d, "amount")->setAsDecimal(Times(of(i_i_d, "price"), qty));
    of(i_i_d, "already_qty")->setAsFloat(qty->asFloat());
    of(i_i_d, "shengyu_qty")->setAsFloat(due - qty->asFloat());
}

void Ti_i::i_i_dpriceChange()
{
    if (!entering()) return;
    of(i_i_d, "amount")->setAsDecimal(Times(of(i_i_d, "price"), of(i_i_d, "qty")));
}

void Ti_i::i_i_dshengyu_qtyChange()
{
    Field *f = of(i_i_d, "shengyu_qty");
    // A negative unqualified quantity is set back to zero; a null one is left null.
    if (!f->isNull() && f->asFloat() < 0) f->setAsFloat(0);
}

void Ti_i::i_i_dwas_qtyChange()
{
    // The returned quantity is whatever is left of the unqualified quantity after the waste, e.g.
    // 20 unqualified and 5 waste give 15 returned.
    of(i_i_d, "back_qty")->setAsFloat(of(i_i_d, "shengyu_qty")->asFloat() - of(i_i_d, "was_qty")->asFloat());
}

void Ti_i::CheckInputs()
{
    // any line without a product or a location would post a stock row with no key
    const QString refusal = LineWithout({{QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!")},
                                         {QStringLiteral("stk_id"), QStringLiteral("库位代号一定要输入!!")}});
    // The first line found without a product or location stops the save with its message.
    if (!refusal.isEmpty()) Refuse(refusal);
}

// ------------------------------------------------------------------ lookups

void Ti_i::pur_m_idDblClick()
{
    // The lookup works only while entering, so a browsed receipt keeps its purchase fields.
    if (!entering()) return;
    OpenWindow(QStringLiteral("pur_m"), of(i_i_m, "pur_m_id"));
    OtherMsg.SqlText = Format(sel_PUR_M, {text(i_i_m, "pur_m_id")});
    OpenSQL(m1->pur_m, OtherMsg.SqlText);
    // The header is put into edit before the purchase's fields are written into it.
    EditNoRights(i_i_m);
    const bool found = !m1->pur_m->isEmpty();
    // A purchase number that is not found clears the order, supplier, currency and employee codes
    // instead of leaving the old ones.
    for (const char *f : {"ord_m_id", "mak_id", "cur_id", "emp_id"}) of(i_i_m, f)->setAsString(found ? text(m1->pur_m, f) : QString());
}

void Ti_i::DBGridExtEditButtonClick(Field *column)
{
    if (!entering() || !column) return;
    // Column names are compared in lower case. The product column opens the purchase-line lookup,
    // the name columns write their code fields, and the date column opens a date picker.
    const QString name = column->fieldName().toLower();
    if (name == QLatin1String("pds_id")) OpenWindow(QStringLiteral("pur_d"), of(i_i_d, "pds_id"));
    else if (name == QLatin1String("uni_name")) OpenWindow(QStringLiteral("uni"), of(i_i_d, "uni_id"));
    else if (name == QLatin1String("stk_name")) OpenWindow(QStringLiteral("stk"), of(i_i_d, "stk_id"));
    else if (name == QLatin1String("pur_d_time")) PickDate(of(i_i_d, "pur_d_time"));
}

// ------------------------------------------------------------------ approval

void Ti_i::DocumentPostings(bool approve)
{
    const QString key = text(i_i_m, "i_i_m_id");
    // +1 applies the receipt and -1 reverses it; the same statements serve both directions.
    const int sign = approve ? 1 : -1;
    // Stock moves are batched under the receipt's number and dated by the receipt date, which the
    // required list insists on.
    stock.reset(new StockBatch(stock_of_I_I_D, key, of(i_i_m, "i_i_m_time")->asDateTime().date()));
    // bought products were on order, made ones in production
    cache->conn->execute(Format(upd_PDS_pur_mak_qty_by_I_I_D, {-sign, key, -sign, key, key}));
    // purchase lines deleted since: reported once per line, the approval goes on
    OtherMsg.SqlText = Format(lost_PUR_D_of_I_I_D, {key});
    OpenSQL(cache->temp, OtherMsg.SqlText);
    QStringList lost;
    // The missing purchase numbers are all collected from the temporary set before any of them is
    // reported.
    for (cache->temp->first(); !cache->temp->eof(); cache->temp->next()) lost.append(cache->temp->fields().value(0)->asString());
    for (const QString &order : lost) {
        OtherMsg.MsgText = QStringLiteral("请注意：采购单号为 ") + order + QStringLiteral(" 的单据数据已经丢失，请求管理员查证！！") +
                           QStringLiteral("\r丢失原因：某用户进行了非法删除操作！！");
        LostLink(OtherMsg.MsgText);
    }
    // FromOrder receipts take sign as the direction. Additional receipts pick one of two
    // statements by direction.
    if (text(i_i_m, "style") == FromOrder) cache->conn->execute(Format(upd_PUR_D_by_I_I_D, {sign, key, sign, key, key}));
    else cache->conn->execute(Format(approve ? upd_PUR_D_extra_by_I_I_D : upd_PUR_D_unextra_by_I_I_D, {key, key, key}));
}

void Ti_i::LinePosting(bool approve)
{
    // Approval puts the line's quantity into stock at the line's location. Undoing it withdraws
    // the same quantity and, for a FromOrder receipt, zeroes the waste and returned quantities,
    // putting a browsed line into edit first.
    const QString pds = text(i_i_d, "pds_id"), stk = text(i_i_d, "stk_id");
    const double qty = of(i_i_d, "qty")->asFloat();
    if (approve) {
        stock->post(pds, stk, qty, StockDirection::In);
        return;
    }
    stock->withdraw(pds, stk, qty, StockDirection::In);
    if (text(i_i_m, "style") == FromOrder) {
        if (i_i_d->state() == DataSetState::Browse) EditNoRights(i_i_d);
        of(i_i_d, "was_qty")->setAsFloat(0);
        of(i_i_d, "back_qty")->setAsFloat(0);
    }
}

void Ti_i::Postings(bool, QVector<DataSet *> &writes)
{
    // The batch is dropped and the stock data set is added to the writes that follow.
    stock.reset();
    writes.append(m0->stock);
}

// ------------------------------------------------------------------ conversions

QVector<DataSet *> Ti_i::MakeReceivingReturn()
{
    // The return header is opened empty, given a new number from TargetNumber(like_O_I_M), stamped
    // with the user, the current time and today, and takes seven header fields from the receipt.
    DataSet *m = m1->o_i_m, *d = m1->o_i_d;
    OtherMsg.SqlText = Format(sel_O_I_M, {NoKey});
    OpenSQL(m, OtherMsg.SqlText);
    m->insert();
    of(m, "o_i_m_id")->setAsString(TargetNumber(like_O_I_M));
    of(m, "key_man")->setAsString(AppMsg.UserId);
    of(m, "key_date")->setAsDateTime(Env::now());
    of(m, "o_i_m_time")->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
    for (const char *f : {"ord_m_id", "pur_m_id", "i_i_m_id", "mak_id", "emp_id", "remark", "cur_id"}) of(m, f)->setAsString(text(i_i_m, f));
    const QString number = text(m, "o_i_m_id");
    OtherMsg.SqlText = Format(sel_O_I_D, {NoKey});
    OpenSQL(d, OtherMsg.SqlText);
    // Controls are disabled while the receipt lines are scrolled. They are enabled again both on
    // success and before an error is rethrown.
    i_i_d->disableControls();
    try {
        for (i_i_d->first(); !i_i_d->eof(); i_i_d->next()) {
            // Lines with no returned quantity make no return line.
            if (of(i_i_d, "back_qty")->asFloat() == 0) continue;
            d->append();
            of(d, "o_i_m_id")->setAsString(number);
            for (const char *f : {"pds_id", "pds_name", "uni_id", "stk_id", "remark", "memo_ch"}) of(d, f)->setAsString(text(i_i_d, f));
            // The return line keeps the due quantity and the received quantity beside the returned
            // one; its amount is price times back_qty.
            of(d, "i_i_d_qty")->setValue(of(i_i_d, "show_qty")->value());
            of(d, "alredy_qty")->setValue(of(i_i_d, "qty")->value());
            of(d, "qty")->setAsFloat(of(i_i_d, "back_qty")->asFloat());
            of(d, "price")->setValue(of(i_i_d, "price")->value());
            of(d, "amount")->setAsDecimal(Times(of(i_i_d, "price"), of(i_i_d, "back_qty")));
            d->post();
        }
    } catch (...) {
        i_i_d->enableControls();
        throw;
    }
    i_i_d->enableControls();
    // Both the return header and its lines are handed back to be written.
    return {m, d};
}

QVector<DataSet *> Ti_i::MakeWasteRecords()
{
    const QString key = text(i_i_m, "i_i_m_id");
    // the products' classes, read once for all lines
    QHash<QString, QString> classes;
    // The product classes are read in one query, keyed by the upper-cased product code so that the
    // lines match them regardless of case.
    OtherMsg.SqlText = Format(classes_of_I_I_D, {key});
    OpenSQL(cache->temp, OtherMsg.SqlText);
    for (cache->temp->first(); !cache->temp->eof(); cache->temp->next())
        classes.insert(text(cache->temp, "pds_id").toUpper(), text(cache->temp, "glo_id"));
    DataSet *w = m1->was;
    OpenSQL(w, none_WAS);
    const QDateTime today(Env::today(), QTime(0, 0));
    i_i_d->disableControls();
    try {
        for (i_i_d->first(); !i_i_d->eof(); i_i_d->next()) {
            // Lines with no waste make no waste record.
            if (of(i_i_d, "was_qty")->asFloat() == 0) continue;
            w->append();
            of(w, "p_i_m_id")->setAsString(QStringLiteral("/"));
            of(w, "i_i_m_id")->setAsString(key);
            of(w, "was_time")->setAsDateTime(today);
            for (const char *f : {"pds_id", "pds_name", "uni_id", "stk_id", "remark"}) of(w, f)->setAsString(text(i_i_d, f));
            of(w, "glo_id")->setAsString(classes.value(text(i_i_d, "pds_id").toUpper()));
            // The waste quantity is stored rounded to four decimals, e.g. 1.23456 as 1.2346.
            of(w, "qty")->setAsDecimal(Decimal::fromDouble(of(i_i_d, "was_qty")->asFloat()).rounded(4));
            w->post();
        }
    } catch (...) {
        i_i_d->enableControls();
        throw;
    }
    i_i_d->enableControls();
    return {w};
}

// ------------------------------------------------------------------ print

void Ti_i::PrintPrepare()
{
    // The supplier record is read into m0->mak, which the layout's supplier fields print through
    // the mak link.
    OtherMsg.SqlText = Format(sel_MAK, {text(i_i_m, "mak_id")});
    OpenSQL(m0->mak, OtherMsg.SqlText);
    // the title names an additional receipt
    QString layout = QString::fromUtf8(StandardLayout);
    // The search text includes the following font keyword, so only the printed title changes and
    // the layout's title= line keeps its plain name.
    if (text(i_i_m, "style") == Additional) layout.replace(QStringLiteral("\"物料验收单\" font"), QStringLiteral("\"物料验收单(附加物料)\" font"));
    report->loadFromText(layout);
}
