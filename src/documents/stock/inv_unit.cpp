/*
 * Runs the invoice window: it declares the invoice's header and line fields with code-to-name
 * lookups, lays out the header boxes and the line grid, and registers required entries and
 * existence checks. Lines come from one of two places. If the header names a shipment, its lines
 * are copied with their prices but zero quantities. If not, products are picked one at a time.
 * Double-clicking the shipment number reloads that shipment and copies its customer, salesman and
 * order into the header. Each line's amount is recomputed whenever its quantity or price changes,
 * and PrintPrepare opens the customer and company rows.
 */
#include "inv_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>

// Global handle to the invoice window; as a QPointer it reads null once that window object has
// been destroyed.
QPointer<Tinv> inv;

namespace {
// Shorthand for a field's text by its Latin-1 name, used for every header, line and source read in
// this file.
QString text(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }
} // namespace

// Invoice print layout: one MasterData band per inv_m record on a new page, a column header
// repeated on each page, one row per inv_d line and a page footer; the [com.*] placeholders read
// the company rows PrintPrepare opens.
const char *Tinv::StandardLayout = R"L(report version=1 title="发票"
page size=A4 margins=10,10,10,10
band MasterData height=40 link=inv_m newpage=yes
  text 0,0,190,8 "[com.name_ch]" font=",14,bold" align=center
  text 0,8,190,6 "[com.name_en1]" align=center
  text 0,14,190,5 "[com.add_ch1] [com.add_ch2]" align=center
  text 0,21,190,8 "INVOICE" font=",14,bold" align=center
  text 0,30,95,6 "No.: [inv_m.inv_m_id]"
  text 95,30,95,6 "日期 Date: [inv_m.inv_m_time|yyyy/mm/dd]"
band DetailHeader height=10 repeat=yes
  text 0,0,35,10 "数量\nQuantity" frame=all fill=#e8e8e8 align=center
  text 35,0,85,10 "品名\nDescription" frame=all fill=#e8e8e8 align=center
  text 120,0,35,10 "单价\nUnit Price ([inv_m.cur_id])" frame=all fill=#e8e8e8 align=center
  text 155,0,35,10 "金额\nAmount ([inv_m.cur_id])" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=inv_d
  text 0,0,35,6 "[inv_d.qty|#,##0.00]" frame=all align=right
  text 35,0,85,6 "[inv_d.pds_name]" frame=all
  text 120,0,35,6 "[inv_d.price|#,##0.00]" frame=all align=right
  text 155,0,35,6 "[inv_d.amount|#,##0.00]" frame=all align=right
band PageFooter height=8
  text 0,0,190,8 "TEL: [com.tel_1]    FAX: [com.fax_1]" align=center
)L";

Tinv::Tinv(QWidget *owner) : TstockDoc(owner, QStringLiteral("Tinv"))
{
    // The base class's header and lines datasets are used under the invoice's own names, and every
    // field below is declared on them.
    inv_m = header;
    inv_d = lines;
    const struct { const char *name, *label; } headerFields[] = {
        {"inv_m_id", "发票单号"}, {"inv_m_time", "发票日期"}, {"ord_m_id", "订单单号"}, {"i_o_m_id", "出货单号"},
        {"style", "区分"}, {"cus_id", "客户编号"}, {"emp_id", "负责业务"}, {"cur_id", "币别代号"}, {"remark", "备注"},
        {"post", ""}, {"post_man", ""}, {"post_date", ""}, {"key_man", ""}, {"key_date", ""}};
    // The posting and keying stamps get an empty label and no box on this page.
    for (const auto &f : headerFields) inv_m->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
    // cus_name, emp_name and cur_name are lookup fields: each shows a column of the cached
    // customer, employee or currency row whose key matches the header's code.
    Named(inv_m, QStringLiteral("cus_name"), QStringLiteral("客户名称"), QStringLiteral("cus_id"), cache->cus, QStringLiteral("cus_id"), QStringLiteral("cus_name"));
    Named(inv_m, QStringLiteral("emp_name"), QStringLiteral("负责业务"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    Named(inv_m, QStringLiteral("cur_name"), QStringLiteral("币别"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"), QStringLiteral("cur_name"));
    const struct { const char *name, *label; bool number; } lineFields[] = {
        {"inv_m_id", "发票单号", false}, {"pds_id", "产品编号", false}, {"pds_name", "产品名称", false}, {"qty", "数量", true},
        {"price", "单价", true}, {"amount", "合计", true}, {"remark", "备注", false}, {"uni_id", "单位代号", false}};
    // Only qty, price and amount get the two-decimal format, so 1234.5 shows as 1,234.50.
    for (const auto &f : lineFields) {
        Field *d = inv_d->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
        if (f.number) d->setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    Named(inv_d, QStringLiteral("uni_name"), QStringLiteral("单位"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"));

    QGridLayout *g = PageGrid(pan_main_1);
    inv_m_id = Edit(pan_main_1, QStringLiteral("inv_m_id"));
    inv_m_time = Edit(pan_main_1, QStringLiteral("inv_m_time"));
    SpeedButton1 = DateButton(pan_main_1, QStringLiteral("inv_m_time"));
    // The date box and its button share one grid cell through a margin-free horizontal row.
    auto *dateRow = new QWidget(pan_main_1);
    auto *dl = new QHBoxLayout(dateRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(inv_m_time);
    dl->addWidget(SpeedButton1);
    DBEdit4 = Edit(pan_main_1, QStringLiteral("i_o_m_id"));
    DBEdit3 = Edit(pan_main_1, QStringLiteral("ord_m_id"));
    DBEdit9 = Edit(pan_main_1, QStringLiteral("remark"));
    // style offers only the two invoice kinds; NewRecord presets 补票 for invoices started here.
    style = Pick(pan_main_1, QStringLiteral("style"), {QStringLiteral("转发"), QStringLiteral("补票")});
    DBEdit6 = LookupEdit(pan_main_1, QStringLiteral("cus_id"), QStringLiteral("cus"));
    DBEdit7 = LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp"));
    DBEdit8 = LookupEdit(pan_main_1, QStringLiteral("cur_id"), QStringLiteral("cur"));
    Place(g, 0, 0, QStringLiteral("发票单号"), inv_m_id);
    Place(g, 0, 1, QStringLiteral("发票日期"), dateRow);
    Place(g, 1, 0, QStringLiteral("出货单号"), DBEdit4);
    Place(g, 1, 1, QStringLiteral("订单单号"), DBEdit3);
    Place(g, 2, 0, QStringLiteral("客户编号"), DBEdit6);
    Place(g, 2, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("cus_name")));
    Place(g, 3, 0, QStringLiteral("负责业务"), DBEdit7);
    Place(g, 3, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    Place(g, 4, 0, QStringLiteral("币别代号"), DBEdit8);
    Place(g, 4, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("cur_name")));
    Place(g, 5, 0, QStringLiteral("区    分"), style);
    Place(g, 6, 0, QStringLiteral("备    注"), DBEdit9, 2);
    connect(DBEdit4, &DbEdit::doubleClicked, this, [this] { Guarded([this] { DBEdit4DblClick(); }); });

    LinesColumns({{QStringLiteral("pds_id"), QString(), 110, false, true},
                  {QStringLiteral("pds_name"), QString(), 160},
                  {QStringLiteral("uni_name"), QString(), 60, false, true},
                  {QStringLiteral("qty"), QString(), 90},
                  {QStringLiteral("price"), QString(), 90},
                  {QStringLiteral("amount"), QString(), 100},
                  {QStringLiteral("remark"), QString(), 200}});
    connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *f) { Guarded([this, f] { DBGridExtEditButtonClick(f); }); });

    doc.keyBox = inv_m_id;
    // Only customer and salesman are required entries; currency, order and shipment are only
    // checked against their tables.
    doc.required = {{QStringLiteral("cus_id"), QStringLiteral("客户代号一定要输入!!")},
                    {QStringLiteral("emp_id"), QStringLiteral("负责业务一定要输入!!")}};
    // The third value is true only for the invoice number, whose message reports a duplicate; the
    // other codes must be found. The trailing true marks pds_id and uni_id as line fields.
    doc.checks = {{QStringLiteral("inv_m_id"), key_INV_M, true, QStringLiteral("发票单号已经存在!!")},
                  {QStringLiteral("cus_id"), key_CUS, false, QStringLiteral("客户代号不存在!!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("负责业务不存在!!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!!")},
                  {QStringLiteral("ord_m_id"), key_ORD_M, false, QStringLiteral("订单单号不存在!")},
                  {QStringLiteral("i_o_m_id"), key_I_O_M, false, QStringLiteral("出货单号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品编号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!"), true}};
    SetUpPrint(QString::fromUtf8(StandardLayout));
    SetUpEntry(inv_m, {{}, {}, lookupBoxes});
    SetUpDocument();

    // The hooks are attached last: a product change stamps the line with the invoice number, and a
    // qty or price change recomputes amount.
    ChainChange(inv_d->fieldByName(QStringLiteral("pds_id")), [this](Field *) { inv_dpds_idChange(); });
    for (const char *f : {"qty", "price"}) ChainChange(inv_d->fieldByName(QLatin1String(f)), [this](Field *) { inv_dqtyChange(); });
}

void Tinv::NewRecord()
{
    // Every new invoice starts as 补票.
    inv_m->fieldByName(QStringLiteral("style"))->setAsString(QStringLiteral("补票"));
}

void Tinv::inv_dqtyChange()
{
    // amount is derived through Times from qty and price, so it follows whichever of the two was
    // edited last.
    inv_d->fieldByName(QStringLiteral("amount"))->setAsDecimal(Times(inv_d->fieldByName(QStringLiteral("qty")), inv_d->fieldByName(QStringLiteral("price"))));
}

void Tinv::inv_dpds_idChange()
{
    // a line typed before or after the number carries it when saved
    inv_d->fieldByName(QStringLiteral("inv_m_id"))->setAsString(text(inv_m, "inv_m_id"));
}

void Tinv::DBEdit4DblClick()
{
    // Only while an invoice is being entered; otherwise the double-click does nothing.
    if (!entering()) return;
    // The picker writes into i_o_m_id, and the shipment is then reloaded by whatever number that
    // field holds, chosen or typed.
    OpenWindow(QStringLiteral("i_o_m"), inv_m->fieldByName(QStringLiteral("i_o_m_id")));
    OtherMsg.SqlText = Format(sel_I_O_M, {text(inv_m, "i_o_m_id")});
    OpenSQL(m1->i_o_m, OtherMsg.SqlText);
    // The header is put into editing before its fields are overwritten.
    EditNoRights(inv_m);
    // the currency stays as it was
    for (const char *f : {"cus_id", "emp_id", "ord_m_id"}) inv_m->fieldByName(QLatin1String(f))->setAsString(text(m1->i_o_m, f));
}

void Tinv::DBGridExtEditButtonClick(Field *column)
{
    if (!entering() || !column) return;
    const QString name = column->fieldName().toLower();
    // The invoice number is read once, so every line appended below gets the same number.
    const QString number = text(inv_m, "inv_m_id");
    if (name == QLatin1String("pds_id")) {
        const QString shipment = text(inv_m, "i_o_m_id");
        // A shipment in the header decides the source: with one, lines are copied from it; without
        // one, the clerk picks a product for the current line.
        if (!shipment.isEmpty()) {
            // the shipment's lines, priced, for the clerk to enter the quantities
            AppendLinesFrom(m1->i_o_d, Format(sel_I_O_D, {shipment}), [this, &number](DataSet *s) {
                inv_d->fieldByName(QStringLiteral("inv_m_id"))->setAsString(number);
                inv_d->fieldByName(QStringLiteral("pds_id"))->setAsString(text(s, "pds_id"));
                inv_d->fieldByName(QStringLiteral("pds_name"))->setAsString(text(s, "pds_name"));
                inv_d->fieldByName(QStringLiteral("uni_id"))->setAsString(text(s, "uni_id"));
                // qty and amount start at zero, so nothing is invoiced until a quantity is typed;
                // the price is rounded to four places, so 12.345678 becomes 12.3457.
                inv_d->fieldByName(QStringLiteral("qty"))->setAsFloat(0);
                inv_d->fieldByName(QStringLiteral("price"))->setAsDecimal(s->fieldByName(QStringLiteral("price"))->asDecimal().rounded(4));
                inv_d->fieldByName(QStringLiteral("amount"))->setAsFloat(0);
                inv_d->fieldByName(QStringLiteral("remark"))->setAsString(text(s, "remark"));
            });
        } else {
            // The product picker writes into the current line's pds_id.
            OpenWindow(QStringLiteral("pds"), inv_d->fieldByName(QStringLiteral("pds_id")));
            // chosen or not, the line takes the product of its code
            OtherMsg.SqlText = Format(sel_PDS, {text(inv_d, "pds_id")});
            OpenSQL(m0->pds, OtherMsg.SqlText);
            // A line still in Browse is switched to editing first; a line already being inserted
            // or edited is left as it is.
            if (inv_d->state() == DataSetState::Browse) EditNoRights(inv_d);
            // An unknown code empties name and unit rather than leaving the previous product's.
            inv_d->fieldByName(QStringLiteral("pds_name"))->setAsString(m0->pds->isEmpty() ? QString() : text(m0->pds, "pds_name"));
            inv_d->fieldByName(QStringLiteral("uni_id"))->setAsString(m0->pds->isEmpty() ? QString() : text(m0->pds, "uni_id"));
            inv_d->fieldByName(QStringLiteral("inv_m_id"))->setAsString(number);
            // Manual lines start with qty, price and amount all zero, unlike shipment lines, which
            // keep the shipment's price.
            for (const char *f : {"qty", "price", "amount"}) inv_d->fieldByName(QLatin1String(f))->setAsFloat(0);
        }
    }
    // The unit column opens the unit picker on uni_id; uni_name then follows through its lookup.
    if (name == QLatin1String("uni_name")) OpenWindow(QStringLiteral("uni"), inv_d->fieldByName(QStringLiteral("uni_id")));
}

void Tinv::PrintPrepare()
{
    // Loads the invoice's customer, and the company rows for the layout's [com.*] placeholders.
    OtherMsg.SqlText = Format(sel_CUS, {text(inv_m, "cus_id")});
    OpenSQL(m0->cus, OtherMsg.SqlText);
    OpenSQL(m0->com, all_COM);
}
