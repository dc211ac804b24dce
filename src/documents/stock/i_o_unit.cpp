/*
 * Drives the shipment window: a header naming the customer, an order or a receiving return, and a
 * style, plus product lines with quantities and prices. The style picks the path. "转发" lines ship
 * against order lines, so approval moves the order lines, the products' on-order quantities and
 * each line's shipped and remaining counts. "补发" lines re-ship goods picked from a receiving
 * return's lines marked "是", and approval raises the re-shipped counts on the return's line and on
 * the original shipment's line. Either way each line posts out of stock through a StockBatch that
 * DocumentPostings opens, LinePosting uses and Postings drops. The window can also build an
 * invoice from the shipment and print a delivery note.
 */
#include "i_o_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <stock_unit.h>
#include <db/connection.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QLabel>

// Global handle to the open shipment window; as a QPointer it reads null once that window is
// destroyed.
QPointer<Ti_o> i_o;

namespace {

// The two stored values of the header's "style" field, compared as text in AfterScrolled,
// DocumentPostings and LinePosting; any other stored value takes neither style's branch in
// LinePosting.
const QString Reship = QStringLiteral("补发");
const QString FromOrder = QStringLiteral("转发");
// Appended to every lost-link message below and in DocumentPostings, so each report ends with the
// same cause line.
const QString LostCause = QStringLiteral("\r丢失原因：某用户进行了非法删除操作！！");
// Reported by ReshipLinks when the shipment line the returned goods came from, or the return's own
// line, cannot be found; that side is then left unchanged.
const QString LostShipment = QStringLiteral("请注意：与该单相关的出货单数据已经丢失，请求管理员查证！！") + LostCause;
const QString LostReturn = QStringLiteral("请注意：与该单相关的退货单数据已经丢失，请求管理员查证！！") + LostCause;
// the columns of an order's quantities, hidden while re-shipping
const char *const OrderColumns[] = {"ord_d_qty", "show_qty", "already_qty", "shengyu_qty", "ioi_d_qty", "already_ioi_qty"};

// Reads a field of the current row of any data set as a string; it is used for both the header and
// line sets and for lookup results.
QString text(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }

} // namespace

// Delivery-note layout: the master band walks i_o_m and the detail band walks i_o_d. The [cus.*]
// and [com.*] fields need the sets PrintPrepare opens, and [emp.*] needs the data link the
// constructor adds. The footer total sums the lines' stored amount, not qty times price.
const char *Ti_o::StandardLayout = R"L(report version=1 title="送货单"
page size=A4 margins=10,10,10,10
band MasterData height=58 link=i_o_m newpage=yes
  text 0,0,190,10 "送    货    单" font=",16,bold" align=center
  text 0,10,190,6 "[com.name_ch] [com.name_en1] [com.com_name]" align=center
  text 0,16,190,5 "[com.add_ch1] [com.add_ch2]" align=center
  text 0,21,190,5 "电话：[com.tel_1]    传真：[com.fax_1]" align=center
  text 0,28,95,6 "出货单号:[i_o_m.i_o_m_id]"
  text 95,28,95,6 "客户订单:[i_o_m.ord_m_id]"
  text 0,34,95,6 "出货日期:[i_o_m.i_o_m_time|yyyy/mm/dd]"
  text 95,34,95,6 "客户名称:[i_o_m.cus_name]"
  text 0,40,95,6 "电话：[cus.tel_1] [cus.tel_2]"
  text 95,40,95,6 "传真：[cus.fax_1] [cus.fax_2]"
  text 0,46,95,6 "联  络  人:[cus.contact_1]"
  text 95,46,95,6 "通讯地址:[cus.add_ch1]"
  text 0,52,95,6 "送货地址:[cus.add_ch3]"
  text 95,52,95,6 "备        注:[i_o_m.remark]"
band DetailHeader height=7 repeat=yes
  text 0,0,30,7 "产品编号" frame=all fill=#e8e8e8 align=center
  text 30,0,45,7 "产品名称" frame=all fill=#e8e8e8 align=center
  text 75,0,15,7 "单位" frame=all fill=#e8e8e8 align=center
  text 90,0,25,7 "出货数量" frame=all fill=#e8e8e8 align=center
  text 115,0,25,7 "单价" frame=all fill=#e8e8e8 align=center
  text 140,0,25,7 "备注" frame=all fill=#e8e8e8 align=center
  text 165,0,25,7 "金额" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=i_o_d
  text 0,0,30,6 "[i_o_d.pds_id]" frame=all
  text 30,0,45,6 "[i_o_d.pds_name]" frame=all
  text 75,0,15,6 "[i_o_d.uni_name]" frame=all
  text 90,0,25,6 "[i_o_d.qty|#,##0.00]" frame=all align=right
  text 115,0,25,6 "[i_o_d.price|#,##0.00]" frame=all align=right
  text 140,0,25,6 "[i_o_d.remark]" frame=all
  text 165,0,25,6 "[i_o_d.amount|#,##0.00]" frame=all align=right
band DetailFooter height=22
  text 115,0,75,7 "合计:[SUM(i_o_d.amount)|#,##0.00]" align=right
  text 0,8,60,6 "经手人：[emp.name_ch]"
  text 60,8,60,6 "收货人："
  text 120,8,60,6 "盖章："
  text 0,15,190,6 "上列各货，均已照数收妥无误。"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)L";

Ti_o::Ti_o(QWidget *owner) : TstockDoc(owner, QStringLiteral("Ti_o"))
{
    // The frame's generic header and line sets, kept under the names the rest of this file uses.
    i_o_m = header;
    i_o_d = lines;
    const struct { const char *name, *label; } headerFields[] = {
        {"i_o_m_id", "出货编号"}, {"ord_m_id", "订单号码"}, {"i_o_m_time", "出货时间"}, {"cus_id", "客户编号"},
        {"emp_id", "业务负责"}, {"cur_id", "币别代号"}, {"term", "区间"}, {"glo_id", ""}, {"style", "出货区分"},
        {"remark", ""}, {"inv", ""}, {"ioi_m_id", "退货单号"}, {"key_man", ""}, {"key_date", ""}, {"post", ""},
        {"post_man", ""}, {"post_date", ""}, {"cancel", ""}};
    // An empty label still declares the field; it only leaves the field without a caption.
    for (const auto &f : headerFields) i_o_m->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
    // Adds a display-only name field resolved from the cached customer list by cus_id; the
    // employee and currency names below work the same way.
    Named(i_o_m, QStringLiteral("cus_name"), QStringLiteral("客户名称"), QStringLiteral("cus_id"), cache->cus, QStringLiteral("cus_id"), QStringLiteral("cus_name"));
    Named(i_o_m, QStringLiteral("emp_name"), QStringLiteral("员工名称"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    Named(i_o_m, QStringLiteral("cur_name"), QStringLiteral("币别"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"), QStringLiteral("cur_name"));
    const struct { const char *name, *label; bool number; } lineFields[] = {
        {"i_o_m_id", "", false}, {"pds_id", "产品代号", false}, {"pds_name", "产品名称", false}, {"ord_m_id", "", false},
        {"ord_d_time", "", false}, {"uni_id", "单位代号", false}, {"qty", "出货数量", true}, {"price", "单价", true},
        {"amount", "合计", true}, {"remark", "备注", false}, {"ord_d_qty", "订单数量", true}, {"show_qty", "应出数量", true},
        {"already_qty", "(已出数量)", true}, {"shengyu_qty", "(剩余数量)", true}, {"ioi_d_qty", "(退货数量)", true},
        {"already_ioi_qty", "(已补数量)", true}, {"i_o_m_time", "出货时间", false}, {"cus_id", "客户编号", false},
        {"post", "", false}};
    for (const auto &f : lineFields) {
        Field *d = i_o_d->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
        // Only the quantity, price and amount fields get the "#,##0.00" format, which the report
        // layout also uses.
        if (f.number) d->setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    Named(i_o_d, QStringLiteral("uni_name"), QStringLiteral("单位"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"));

    // the upper page: the shipment's header
    PageControl->setTabText(0, QStringLiteral("详细资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    i_o_m_id = Edit(pan_main_1, QStringLiteral("i_o_m_id"));
    i_o_m_id->setStyleSheet(QStringLiteral("background: yellow"));
    DBEi_o_m_time = Edit(pan_main_1, QStringLiteral("i_o_m_time"));
    SpeedButton1 = DateButton(pan_main_1, QStringLiteral("i_o_m_time"));
    auto *dateRow = new QWidget(pan_main_1);
    auto *dl = new QHBoxLayout(dateRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(DBEi_o_m_time);
    dl->addWidget(SpeedButton1);
    DBEcus_id = LookupEdit(pan_main_1, QStringLiteral("cus_id"), QStringLiteral("cus"));
    DBEcus_id->setStyleSheet(QStringLiteral("background: yellow"));
    DBEemp_id = LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp"));
    DBEemp_id->setStyleSheet(QStringLiteral("background: yellow"));
    DBEdit1 = LookupEdit(pan_main_1, QStringLiteral("cur_id"), QStringLiteral("cur"));
    DBEord_m_id = Edit(pan_main_1, QStringLiteral("ord_m_id"));
    // The receiving-return number is only meaningful for "补发"; DisplayByStyle enables it and its
    // label only in that style.
    ioi_m_id = Edit(pan_main_1, QStringLiteral("ioi_m_id"));
    // The two choices are the same strings that later branches compare against, so any change here
    // must be made there too.
    style = Pick(pan_main_1, QStringLiteral("style"), {FromOrder, Reship});
    DBEremark = Edit(pan_main_1, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("出货编号"), i_o_m_id);
    Place(g, 0, 1, QStringLiteral("出货时间"), dateRow);
    Place(g, 1, 0, QStringLiteral("客户编号"), DBEcus_id);
    Place(g, 1, 1, QStringLiteral("客户名称"), LookupLabel(pan_main_1, QStringLiteral("cus_name")));
    Place(g, 2, 0, QStringLiteral("业务负责"), DBEemp_id);
    Place(g, 2, 1, QStringLiteral("员工名称"), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    Place(g, 3, 0, QStringLiteral("币别代号"), DBEdit1);
    Place(g, 3, 1, QStringLiteral("币别"), LookupLabel(pan_main_1, QStringLiteral("cur_name")));
    Place(g, 4, 0, QStringLiteral("订单编号"), DBEord_m_id);
    Place(g, 4, 1, QStringLiteral("出货区分"), style);
    Place(g, 5, 0, QStringLiteral("退货单号"), ioi_m_id);
    Place(g, 6, 0, QStringLiteral("备    注"), DBEremark, 2);
    // The caption that Place put at row 5, column 0, kept so DisplayByStyle can enable and disable
    // it together with ioi_m_id.
    Label_ioi = qobject_cast<QLabel *>(g->itemAtPosition(5, 0)->widget());
    // Each double-click handler runs through Guarded, so an error raised inside it goes through
    // that wrapper rather than straight into the Qt event loop.
    connect(DBEord_m_id, &DbEdit::doubleClicked, this, [this] { Guarded([this] { DBEord_m_idDblClick(); }); });
    connect(ioi_m_id, &DbEdit::doubleClicked, this, [this] { Guarded([this] { ioi_m_idDblClick(); }); });

    // the lower page: the lines
    LinesColumns({{QStringLiteral("pds_id"), QString(), 110, false, true},
                  {QStringLiteral("pds_name"), QString(), 140},
                  {QStringLiteral("uni_name"), QString(), 60, false, true},
                  {QStringLiteral("ord_d_qty"), QString(), 80, true},
                  {QStringLiteral("show_qty"), QString(), 80, true},
                  {QStringLiteral("qty"), QString(), 80},
                  {QStringLiteral("already_qty"), QString(), 80, true},
                  {QStringLiteral("shengyu_qty"), QString(), 80, true},
                  {QStringLiteral("ioi_d_qty"), QString(), 80, true},
                  {QStringLiteral("already_ioi_qty"), QString(), 80, true},
                  {QStringLiteral("price"), QString(), 80},
                  {QStringLiteral("amount"), QString(), 90},
                  {QStringLiteral("remark"), QString(), 160}},
                 {QStringLiteral("already_qty"), QStringLiteral("shengyu_qty"), QStringLiteral("ioi_d_qty"), QStringLiteral("already_ioi_qty")});
    connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *f) { Guarded([this, f] { DBGridExtEditButtonClick(f); }); });

    doc.keyBox = i_o_m_id;
    doc.required = {{QStringLiteral("cus_id"), QStringLiteral("客户代号一定要输入!!")},
                    {QStringLiteral("emp_id"), QStringLiteral("负责业务一定要输入!!")},
                    // the approval posts into the month of this date
                    {QStringLiteral("i_o_m_time"), QStringLiteral("出货时间一定要输入!!"), RequiredTest::EmptyDate}};
    // The true flag pairs with the "already exists" message: a new shipment number must not be
    // taken yet, while the other keys must exist. The last two entries carry a trailing true and
    // check line fields.
    doc.checks = {{QStringLiteral("i_o_m_id"), key_I_O_M, true, QStringLiteral("出货编号已经存在!!")},
                  {QStringLiteral("ord_m_id"), key_ORD_M, false, QStringLiteral("订单号不存在!!")},
                  {QStringLiteral("cus_id"), key_CUS, false, QStringLiteral("客户代号不存在!!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("负责业务不存在!!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("ioi_m_id"), key_IOI_M, false, QStringLiteral("退货单号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品代号不存在!!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!!"), true}};
    doc.repeated = {QStringLiteral("i_o_m_time"), QStringLiteral("cus_id")};
    doc.postEveryLine = true;
    doc.linesPost = true;
    // The invoice conversion is built from this shipment by ConvertShipmentToInvoice; it only
    // fills work sets.
    doc.conversions[3].build = [this] { return ConvertShipmentToInvoice(); };
    SetUpPrint(QString::fromUtf8(StandardLayout));
    // the signature line names the employee current in the cached list
    report->addDataLink(new ReportDataLink(QStringLiteral("emp"), cache->emp, this));
    SetUpEntry(i_o_m, {{}, {}, lookupBoxes});
    SetUpDocument();

    // after the frame's own: a product brings its unit, quantities their amount
    ChainChange(i_o_d->fieldByName(QStringLiteral("pds_id")), [this](Field *) { i_o_dpds_idChange(); });
    for (const char *f : {"qty", "price"}) ChainChange(i_o_d->fieldByName(QLatin1String(f)), [this](Field *) { i_o_dqtyChange(); });
    // The shipped and remaining counts are set only by approval postings; typing into them during
    // entry is refused by SystemQtyValidate.
    for (const char *f : {"already_qty", "shengyu_qty"})
        ChainValidate(i_o_d->fieldByName(QLatin1String(f)), [this](Field *) { SystemQtyValidate(); });
}

// ------------------------------------------------------------------ display by style

void Ti_o::DisplayByStyle(bool reship)
{
    // Reship shows the return number and hides the order quantity columns; any other style does
    // the reverse.
    Label_ioi->setEnabled(reship);
    ioi_m_id->setEnabled(reship);
    const auto &cols = DBGridExt->gridModel()->columns();
    // Columns are matched by field name, not position, so reordering the grid's columns keeps the
    // hiding correct.
    for (int i = 0; i < cols.size(); ++i)
        for (const char *c : OrderColumns)
            if (cols[i].field == QLatin1String(c)) DBGridExt->setColumnHidden(i, reship);
}

void Ti_o::AfterScrolled()
{
    // An inactive or empty header counts as not reship, so browsing with no record shows the order
    // columns.
    const bool reship = i_o_m->active() && !i_o_m->isEmpty() && text(i_o_m, "style") == Reship;
    DisplayByStyle(reship);
}

void Ti_o::NewRecord()
{
    // A new shipment starts as "补发", and the layout is switched at once instead of waiting for a
    // scroll.
    i_o_m->fieldByName(QStringLiteral("style"))->setAsString(Reship);
    DisplayByStyle(true);
}

// A cancelled entry always returns to the order layout, whatever the record shown afterwards
// holds.
void Ti_o::AfterCancel() { DisplayByStyle(false); }

// ------------------------------------------------------------------ lines

void Ti_o::i_o_dqtyChange()
{
    // Recomputes only while the user is entering; amounts loaded from the database or set by
    // postings are not touched.
    if (!entering()) return;
    i_o_d->fieldByName(QStringLiteral("amount"))->setAsDecimal(
        Times(i_o_d->fieldByName(QStringLiteral("qty")), i_o_d->fieldByName(QStringLiteral("price"))));
}

void Ti_o::i_o_dpds_idChange()
{
    OtherMsg.SqlText = Format(sel_PDS, {text(i_o_d, "pds_id")});
    // The product is looked up in m0->pds. If no row matches, uni_id is cleared rather than
    // keeping the previous product's unit.
    OpenSQL(m0->pds, OtherMsg.SqlText);
    // the unit only: the name stays as it was
    i_o_d->fieldByName(QStringLiteral("uni_id"))->setAsString(m0->pds->isEmpty() ? QString() : text(m0->pds, "uni_id"));
}

void Ti_o::SystemQtyValidate()
{
    // Outside entry the validation passes, so the approval postings can set these fields.
    if (!entering()) return;
    ShowMessage(QStringLiteral("该数量由系统自动产生，此处不必输入！！"));
    // Abort cancels the change, so the field keeps its old value.
    Abort();
}

void Ti_o::CheckInputs()
{
    // a line without a product would post under an empty key
    const QString refusal = LineWithout({{QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!")}});
    // LineWithout returns an empty string when every line has a product, and otherwise the message
    // for the first one that lacks it.
    if (!refusal.isEmpty()) Refuse(refusal);
}

// ------------------------------------------------------------------ lookups

void Ti_o::DBEord_m_idDblClick()
{
    // The lookups fill the header only while entering; a double-click on a browsed record does
    // nothing.
    if (!entering()) return;
    OpenWindow(QStringLiteral("ord_m"), i_o_m->fieldByName(QStringLiteral("ord_m_id")));
    OtherMsg.SqlText = Format(sel_ORD_M, {text(i_o_m, "ord_m_id")});
    OpenSQL(m1->ord_m, OtherMsg.SqlText);
    // EditNoRights puts the header into edit before the order's currency, customer and employee
    // are copied over the values typed so far.
    EditNoRights(i_o_m);
    for (const char *f : {"cur_id", "cus_id", "emp_id"}) i_o_m->fieldByName(QLatin1String(f))->setAsString(text(m1->ord_m, f));
}

void Ti_o::ioi_m_idDblClick()
{
    if (!entering()) return;
    OpenWindow(QStringLiteral("ioi_m"), i_o_m->fieldByName(QStringLiteral("ioi_m_id")));
    OtherMsg.SqlText = Format(sel_IOI_M, {text(i_o_m, "ioi_m_id")});
    OpenSQL(m1->ioi_m, OtherMsg.SqlText);
    // Same as the order lookup, but copying from the receiving return's header.
    EditNoRights(i_o_m);
    for (const char *f : {"cur_id", "cus_id", "emp_id"}) i_o_m->fieldByName(QLatin1String(f))->setAsString(text(m1->ioi_m, f));
}

void Ti_o::DBGridExtEditButtonClick(Field *column)
{
    // A null column is ignored.
    if (!entering() || !column) return;
    const QString name = column->fieldName().toLower();
    if (name == QLatin1String("pds_id")) {
        // With no return number the product column opens the plain product picker; with one it
        // appends the return's lines instead of picking.
        const QString ret = text(i_o_m, "ioi_m_id");
        if (ret.isEmpty()) {
            OpenWindow(QStringLiteral("pds"), i_o_d->fieldByName(QStringLiteral("pds_id")));
        } else {
            // the return's lines marked for re-shipping, again on every click
            AppendLinesFrom(
                m1->ioi_d, Format(sel_IOI_D, {ret}),
                [this](DataSet *r) {
                    i_o_d->fieldByName(QStringLiteral("pds_id"))->setAsString(text(r, "pds_id"));
                    i_o_d->fieldByName(QStringLiteral("pds_name"))->setAsString(text(r, "pds_name"));
                    i_o_d->fieldByName(QStringLiteral("uni_id"))->setAsString(text(r, "uni_id"));
                    i_o_d->fieldByName(QStringLiteral("qty"))->setValue(r->fieldByName(QStringLiteral("ioi_d_qty"))->value());
                    i_o_d->fieldByName(QStringLiteral("price"))->setValue(r->fieldByName(QStringLiteral("price"))->value());
                    // The amount is recomputed from the copied qty and price, not taken from the
                    // return line, which has none copied.
                    i_o_d->fieldByName(QStringLiteral("amount"))->setAsDecimal(
                        Times(i_o_d->fieldByName(QStringLiteral("qty")), i_o_d->fieldByName(QStringLiteral("price"))));
                    i_o_d->fieldByName(QStringLiteral("remark"))->setAsString(text(r, "remark"));
                },
                [](DataSet *r) { return text(r, "appen") == QStringLiteral("是"); });
        }
    }
    // A unit-name click picks into uni_id, the key the unit name is looked up from.
    if (name == QLatin1String("uni_name")) OpenWindow(QStringLiteral("uni"), i_o_d->fieldByName(QStringLiteral("uni_id")));
}

// ------------------------------------------------------------------ approval

void Ti_o::CheckApproval(bool approve)
{
    // a product removed since the save: the approval would post for a key no product has
    OtherMsg.SqlText = Format(missing_PDS_of_I_O_D, {text(i_o_m, "i_o_m_id")});
    // Looks up the shipment's lines whose product no longer exists; an empty result lets approval
    // or cancel go on.
    OpenSQL(cache->temp, OtherMsg.SqlText);
    if (cache->temp->isEmpty()) return;
    // Only the first missing product is named; the refusal message says whether it was the
    // approval or the cancel that failed.
    const QString pds = cache->temp->fields().value(0)->asString();
    Refuse(QStringLiteral("产品代号 ") + pds + QStringLiteral(" 已不存在，此出货单不能") + (approve ? QStringLiteral("核准") : QStringLiteral("取消")) +
           QStringLiteral("!!"));
}

void Ti_o::DocumentPostings(bool approve)
{
    const QString key = text(i_o_m, "i_o_m_id");
    const QString style = text(i_o_m, "style");
    // The batch is dated by the shipment time, the date that the required check refuses to leave
    // empty.
    stock.reset(new StockBatch(stock_of_I_O_D, key, i_o_m->fieldByName(QStringLiteral("i_o_m_time"))->asDateTime().date()));
    // Product ids map to their stock locations; LinePosting reads this map with the upper-cased
    // id, so the keys must be upper case.
    locations = StandardLocations(Format(locations_of_I_O_D, {key}));
    // order lines never made up: each lost one is reported and left alone
    OtherMsg.SqlText = Format(lost_ORD_D_of_I_O_D, {key});
    OpenSQL(cache->temp, OtherMsg.SqlText);
    QStringList lost;
    // All lost order ids are collected first, so the loop over cache->temp finishes before any
    // LostLink call runs.
    for (cache->temp->first(); !cache->temp->eof(); cache->temp->next()) lost.append(cache->temp->fields().value(0)->asString());
    for (const QString &order : lost)
        LostLink(QStringLiteral("请注意：订单号为 ") + order + QStringLiteral(" 的单据数据已经丢失，请求管理员查证！！") + LostCause);
    if (style == FromOrder) {
        // Approve passes +1 and cancel passes −1 into the order-line update, and the product
        // on-order update gets the opposite sign. Cancelling therefore undoes exactly what
        // approving did.
        const int sign = approve ? 1 : -1;
        cache->conn->execute(Format(upd_ORD_D_by_I_O_D, {sign, key, sign, key, key}));
        cache->conn->execute(Format(upd_PDS_ord_qty_by_I_O_D, {-sign, key, key}));
    } else {
        // Reship does not move order quantities; separate statements cover approve and cancel.
        cache->conn->execute(Format(approve ? upd_ORD_D_reship_by_I_O_D : upd_ORD_D_unreship_by_I_O_D, {key, key, key}));
    }
}

void Ti_o::LinePosting(bool approve)
{
    const QString style = text(i_o_m, "style");
    const QString pds = text(i_o_d, "pds_id");
    const double qty = i_o_d->fieldByName(QStringLiteral("qty"))->asFloat();
    // Cancel withdraws the same quantity from the same location that approval posted, so the stock
    // moves net to zero.
    if (approve) stock->post(pds, locations.value(pds.toUpper()), qty, StockDirection::Out);
    else stock->withdraw(pds, locations.value(pds.toUpper()), qty, StockDirection::Out);
    if (style == FromOrder) {
        // The line is put into edit only when it is browsing, so a line already in edit is not put
        // into edit a second time.
        if (i_o_d->state() == DataSetState::Browse) EditNoRights(i_o_d);
        Field *already = i_o_d->fieldByName(QStringLiteral("already_qty"));
        const Decimal q = i_o_d->fieldByName(QStringLiteral("qty"))->asDecimal();
        already->setAsDecimal(approve ? already->asDecimal() + q : already->asDecimal() - q);
        // Example: show 100, already 40, line qty 25. Approving gives already 65 and remaining 35;
        // cancelling instead gives already 15 and remaining 85.
        i_o_d->fieldByName(QStringLiteral("shengyu_qty"))->setAsDecimal(i_o_d->fieldByName(QStringLiteral("show_qty"))->asDecimal() - already->asDecimal());
    }
    if (style == Reship) ReshipLinks(approve, qty);
}

void Ti_o::Postings(bool, QVector<DataSet *> &writes)
{
    // the stock rows the lines posted, written together before the header
    stock.reset();
    // m0->stock joins the sets written together; its rows are the ones the batch posted.
    writes.append(m0->stock);
}

void Ti_o::ReshipLinks(bool approve, double)
{
    const QString ret = text(i_o_m, "ioi_m_id");
    const QString pds = text(i_o_d, "pds_id");
    const Decimal q = i_o_d->fieldByName(QStringLiteral("qty"))->asDecimal();
    // Signed change applied to both re-shipped counts: +qty on approve and −qty on cancel.
    const Decimal delta = approve ? q : Decimal() - q;
    OtherMsg.SqlText = Format(sel_IOI_M, {ret});
    OpenSQL(m1->ioi_m, OtherMsg.SqlText);
    // the line of the shipment the goods came back from
    OtherMsg.SqlText = Format(sel_I_O_D_by_pds_id, {m1->ioi_m->isEmpty() ? QString() : text(m1->ioi_m, "i_o_m_id"), pds});
    OpenSQL(m1->i_o_d, OtherMsg.SqlText);
    if (m1->i_o_d->isEmpty()) {
        OtherMsg.MsgText = LostShipment;
        LostLink(OtherMsg.MsgText);
    } else {
        EditNoRights(m1->i_o_d);
        Field *f = m1->i_o_d->fieldByName(QStringLiteral("already_ioi_qty"));
        f->setAsDecimal(f->asDecimal() + delta);
        // Each linked row is sent at once with updateBatch, separately from the writes collected
        // in Postings.
        m1->i_o_d->updateBatch();
    }
    // the return's line
    OtherMsg.SqlText = Format(sel_IOI_D_by_pds_id, {ret, pds});
    OpenSQL(m1->ioi_d, OtherMsg.SqlText);
    if (m1->ioi_d->isEmpty()) {
        OtherMsg.MsgText = LostReturn;
        LostLink(OtherMsg.MsgText);
    } else {
        EditNoRights(m1->ioi_d);
        Field *f = m1->ioi_d->fieldByName(QStringLiteral("already_ioi_qty"));
        f->setAsDecimal(f->asDecimal() + delta);
        m1->ioi_d->fieldByName(QStringLiteral("shengyu_qty"))->setAsDecimal(m1->ioi_d->fieldByName(QStringLiteral("ioi_d_qty"))->asDecimal() - f->asDecimal());
        m1->ioi_d->updateBatch();
    }
}

// ------------------------------------------------------------------ invoice

QVector<DataSet *> Ti_o::ConvertShipmentToInvoice()
{
    DataSet *m = m1->inv_m, *d = m1->inv_d;
    OtherMsg.SqlText = Format(sel_INV_M, {NoKey});
    // The invoice sets are opened by the NoKey lookup, and one header row is inserted into
    // m1->inv_m.
    OpenSQL(m, OtherMsg.SqlText);
    m->insert();
    // The new number comes from TargetNumber with the invoice pattern; key_man and key_date record
    // the current user and time.
    m->fieldByName(QStringLiteral("inv_m_id"))->setAsString(TargetNumber(like_INV_M));
    m->fieldByName(QStringLiteral("key_man"))->setAsString(AppMsg.UserId);
    m->fieldByName(QStringLiteral("key_date"))->setAsDateTime(Env::now());
    for (const char *f : {"ord_m_id", "cus_id", "emp_id", "cur_id", "remark"}) m->fieldByName(QLatin1String(f))->setAsString(text(i_o_m, f));
    // The invoice is dated today at midnight, not by the shipment time, and it always gets the
    // "转发" style whatever the shipment's style is.
    m->fieldByName(QStringLiteral("inv_m_time"))->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
    m->fieldByName(QStringLiteral("i_o_m_id"))->setAsString(text(i_o_m, "i_o_m_id"));
    m->fieldByName(QStringLiteral("style"))->setAsString(FromOrder);
    const QString number = text(m, "inv_m_id");
    OtherMsg.SqlText = Format(sel_INV_D, {NoKey});
    OpenSQL(d, OtherMsg.SqlText);
    // Controls stay disabled while the walk moves the line cursor; they are enabled again on both
    // the normal path and the exception path, before the error is rethrown.
    i_o_d->disableControls();
    try {
        for (i_o_d->first(); !i_o_d->eof(); i_o_d->next()) {
            d->append();
            d->fieldByName(QStringLiteral("inv_m_id"))->setAsString(number);
            for (const char *f : {"pds_id", "pds_name", "uni_id", "qty", "price", "remark"})
                d->fieldByName(QLatin1String(f))->setValue(i_o_d->fieldByName(QLatin1String(f))->value());
            // recomputed, whatever the shipment line's amount was made
            d->fieldByName(QStringLiteral("amount"))->setAsDecimal(Times(i_o_d->fieldByName(QStringLiteral("qty")), i_o_d->fieldByName(QStringLiteral("price"))));
        }
    } catch (...) {
        i_o_d->enableControls();
        throw;
    }
    i_o_d->enableControls();
    // Only the filled work sets are returned, with the header still in insert; nothing here writes
    // them to the database.
    return {m, d};
}

// ------------------------------------------------------------------ print

void Ti_o::PrintPrepare()
{
    // Opens the customer and company sets that the layout's [cus.*] and [com.*] fields read; the
    // customer is chosen by the header's cus_id.
    OtherMsg.SqlText = Format(sel_CUS, {text(i_o_m, "cus_id")});
    OpenSQL(m0->cus, OtherMsg.SqlText);
    OpenSQL(m0->com, all_COM);
}
