/*
 * Runs the supplier return window for goods sent back against a receipt (i_i_m_id): it declares
 * header and line fields with lookups for maker, employee, currency, unit and stock location, lays
 * out the header and grid, and checks required entries and codes. Double-clicking the receipt
 * number reloads that receipt and copies its purchase, order and maker numbers into the header, or
 * empties them when none is found. Choosing a product on a line fills its unit, name and location
 * from the product row. Grid edit buttons are served through doc.gridLookups rather than by a
 * handler in this window.
 */
#include "o_i_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>

// Global handle to the supplier return window; as a QPointer it reads null once the window object
// is destroyed.
QPointer<To_i> o_i;

namespace {
QString text(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }
// Returns the field itself, for the writes in this file; text returns its string for the reads.
Field *of(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field)); }
} // namespace

// Portrait A4 note: the header shows the return, order, receipt and purchase numbers with the
// maker and employee names from the o_i_m lookups. Line quantities print with eight decimals, as
// in the grid.
const char *To_i::StandardLayout = R"L(report version=1 title="验收退回单"
page size=A4 margins=10,10,10,10
band MasterData height=36 link=o_i_m newpage=yes
  text 0,0,190,10 "验收退回单" font=",16,bold" align=center
  text 0,12,95,6 "退货单号：[o_i_m.o_i_m_id]"
  text 95,12,95,6 "订单单号：[o_i_m.ord_m_id]"
  text 0,18,95,6 "退货日期：[o_i_m.o_i_m_time|yyyy/mm/dd]"
  text 95,18,95,6 "标准厂商：[o_i_m.mak_name]"
  text 0,24,95,6 "验收单号：[o_i_m.i_i_m_id]"
  text 95,24,95,6 "负责员工：[o_i_m.emp_name]"
  text 0,30,95,6 "采购单号：[o_i_m.pur_m_id]"
  text 95,30,95,6 "备        注：[o_i_m.remark]"
band DetailHeader height=7 repeat=yes
  text 0,0,25,7 "物料编号" frame=all fill=#e8e8e8 align=center
  text 25,0,35,7 "物料名称" frame=all fill=#e8e8e8 align=center
  text 60,0,15,7 "单位" frame=all fill=#e8e8e8 align=center
  text 75,0,20,7 "库位" frame=all fill=#e8e8e8 align=center
  text 95,0,25,7 "应收数量" frame=all fill=#e8e8e8 align=center
  text 120,0,25,7 "已收数量" frame=all fill=#e8e8e8 align=center
  text 145,0,25,7 "退回数量" frame=all fill=#e8e8e8 align=center
  text 170,0,20,7 "备注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=o_i_d
  text 0,0,25,6 "[o_i_d.pds_id]" frame=all
  text 25,0,35,6 "[o_i_d.pds_name]" frame=all
  text 60,0,15,6 "[o_i_d.uni_name]" frame=all
  text 75,0,20,6 "[o_i_d.stk_name]" frame=all
  text 95,0,25,6 "[o_i_d.i_i_d_qty|#,##0.00000000]" frame=all align=right
  text 120,0,25,6 "[o_i_d.alredy_qty|#,##0.00000000]" frame=all align=right
  text 145,0,25,6 "[o_i_d.qty|#,##0.00000000]" frame=all align=right
  text 170,0,20,6 "[o_i_d.remark]" frame=all
band DetailFooter height=10
  text 0,2,60,6 "主管："
  text 60,2,60,6 "复查："
  text 120,2,70,6 "制表：[o_i_m.emp_name]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页，共[TOTALPAGES]页" align=center
)L";

To_i::To_i(QWidget *owner) : TstockDoc(owner, QStringLiteral("To_i"))
{
    o_i_m = header;
    o_i_d = lines;
    // pur_m_id, ord_m_id and i_i_m_id link the return to its purchase, order and receipt; only
    // i_i_m_id has a handler, which fills the other two.
    const struct { const char *name, *label; } headerFields[] = {
        {"o_i_m_id", "退货单号"}, {"o_i_m_time", "退货时间"}, {"ord_m_id", "订单单号"}, {"pur_m_id", "采购单号"}, {"i_i_m_id", "验收单号"},
        {"mak_id", "厂商代号"}, {"emp_id", "退货人员"}, {"remark", "备注"}, {"post", ""}, {"post_man", ""}, {"post_date", ""},
        {"cur_id", "币别代号"}, {"key_man", ""}, {"key_date", ""}};
    for (const auto &f : headerFields) o_i_m->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
    Named(o_i_m, QStringLiteral("mak_name"), QStringLiteral("厂商名称"), QStringLiteral("mak_id"), cache->mak, QStringLiteral("mak_id"), QStringLiteral("mak_name"));
    Named(o_i_m, QStringLiteral("emp_name"), QStringLiteral("退货人员"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    Named(o_i_m, QStringLiteral("cur_name"), QStringLiteral("币别名称"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"), QStringLiteral("cur_name"));
    // kind 0 is plain, 1 a quantity shown with eight decimals (2.5 as 2.50000000), and 2 a price
    // or amount shown with two.
    const struct { const char *name, *label; int kind; } lineFields[] = {
        {"o_i_m_id", "退货单号", 0}, {"pds_id", "产品代号", 0}, {"pds_name", "产品名称", 0}, {"uni_id", "单位代号", 0},
        {"stk_id", "库位代号", 0}, {"price", "单价", 2}, {"amount", "合计", 2}, {"remark", "退货原因", 0}, {"memo_ch", "中文描述", 0},
        {"i_i_d_qty", "应收数量", 1}, {"qty", "退货数量", 1}, {"alredy_qty", "已收数量", 1}};
    for (const auto &f : lineFields) {
        Field *d = o_i_d->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
        if (f.kind == 1) d->setDisplayFormat(QStringLiteral("#,##0.00000000"));
        if (f.kind == 2) d->setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    Named(o_i_d, QStringLiteral("uni_name"), QStringLiteral("单位"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"));
    // stk_name shows the location name of the cached stock row matching the line's stk_id.
    Named(o_i_d, QStringLiteral("stk_name"), QStringLiteral("库位名称"), QStringLiteral("stk_id"), cache->stk, QStringLiteral("stk_id"), QStringLiteral("stk_name"));

    PageControl->setTabText(0, QStringLiteral("产品资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    o_i_m_id = Edit(pan_main_1, QStringLiteral("o_i_m_id"));
    // The return, order and purchase number boxes share one pale background.
    o_i_m_id->setStyleSheet(QStringLiteral("background: #ffffe1"));
    QWidget *dateRow = DateRow(pan_main_1, QStringLiteral("o_i_m_time"), o_i_m_time, btnord_m_time);
    i_i_m_id = Edit(pan_main_1, QStringLiteral("i_i_m_id"));
    mak_id = LookupEdit(pan_main_1, QStringLiteral("mak_id"), QStringLiteral("mak"));
    emp_id = LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp"));
    DBEdit1 = LookupEdit(pan_main_1, QStringLiteral("cur_id"), QStringLiteral("cur"));
    ord_m_id = Edit(pan_main_1, QStringLiteral("ord_m_id"));
    ord_m_id->setStyleSheet(QStringLiteral("background: #ffffe1"));
    pur_m_id = Edit(pan_main_1, QStringLiteral("pur_m_id"));
    pur_m_id->setStyleSheet(QStringLiteral("background: #ffffe1"));
    remark = Edit(pan_main_1, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("退货单号"), o_i_m_id);
    Place(g, 0, 1, QStringLiteral("退货时间"), dateRow);
    Place(g, 1, 0, QStringLiteral("验收单号"), i_i_m_id);
    Place(g, 2, 0, QStringLiteral("厂商代号"), mak_id);
    Place(g, 2, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("mak_name")));
    Place(g, 3, 0, QStringLiteral("退货人员"), emp_id);
    Place(g, 3, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    Place(g, 4, 0, QStringLiteral("币别代号"), DBEdit1);
    Place(g, 4, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("cur_name")));
    Place(g, 5, 0, QStringLiteral("订单单号"), ord_m_id);
    Place(g, 5, 1, QStringLiteral("采购单号"), pur_m_id);
    Place(g, 6, 0, QStringLiteral("备    注"), remark, 2);
    // Double-clicking the receipt number fills the header from that receipt.
    connect(i_i_m_id, &DbEdit::doubleClicked, this, [this] { Guarded([this] { i_i_m_idDblClick(); }); });

    LinesColumns({{QStringLiteral("pds_id"), QString(), 110, false, true},
                  {QStringLiteral("pds_name"), QString(), 140},
                  {QStringLiteral("uni_name"), QString(), 60, false, true},
                  {QStringLiteral("stk_name"), QString(), 80, false, true},
                  {QStringLiteral("i_i_d_qty"), QString(), 90},
                  {QStringLiteral("alredy_qty"), QString(), 90},
                  {QStringLiteral("qty"), QString(), 90},
                  {QStringLiteral("price"), QString(), 80},
                  {QStringLiteral("amount"), QString(), 90},
                  {QStringLiteral("remark"), QString(), 160}});
    // memo_ch is declared among the line fields but is not one of the grid's columns.
    DescriptionPage();

    doc.keyBox = o_i_m_id;
    // qty is tested with ZeroNumber, where the customer return window tests its quantity with
    // NullNumber; the currency is not a required entry here.
    doc.required = {{QStringLiteral("mak_id"), QStringLiteral("厂商代号一定要输入!!")},
                    {QStringLiteral("emp_id"), QStringLiteral("退货人员一定要输入!!")},
                    {QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("qty"), QStringLiteral("退货数量一定要输入!!"), RequiredTest::ZeroNumber, true}};
    // Unlike the other windows, the line's stk_id is also checked against its table; the third
    // value is true only for the return number.
    doc.checks = {{QStringLiteral("o_i_m_id"), key_O_I_M, true, QStringLiteral("退货单号已经存在!")},
                  {QStringLiteral("i_i_m_id"), key_I_I_M, false, QStringLiteral("验收单号不存在!")},
                  {QStringLiteral("mak_id"), key_MAK, false, QStringLiteral("厂商代号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品序号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!"), true},
                  {QStringLiteral("stk_id"), key_STK, false, QStringLiteral("库位代号不存在!"), true}};
    // Each entry pairs a grid column with the picker it opens and the field it fills, so no
    // editButtonClicked handler is connected in this window.
    doc.gridLookups = {{QStringLiteral("pds_id"), QStringLiteral("pds"), QStringLiteral("pds_id")},
                       {QStringLiteral("uni_name"), QStringLiteral("uni"), QStringLiteral("uni_id")},
                       {QStringLiteral("stk_name"), QStringLiteral("stk"), QStringLiteral("stk_id")}};
    SetUpPrint(QString::fromUtf8(StandardLayout));
    SetUpEntry(o_i_m, {{}, {}, lookupBoxes});
    SetUpDocument();

    // Only product changes are hooked; no handler in this window recomputes amount from qty and
    // price.
    ChainChange(of(o_i_d, "pds_id"), [this](Field *) { o_i_dpds_idChange(); });
}

void To_i::o_i_dpds_idChange()
{
    // Stamps the line with the return number before the product is looked up.
    of(o_i_d, "o_i_m_id")->setAsString(text(o_i_m, "o_i_m_id"));
    OtherMsg.SqlText = Format(sel_PDS, {text(o_i_d, "pds_id")});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    // An unknown code leaves unit, name and location as they were.
    if (m0->pds->isEmpty()) return;
    // The location comes from the product row, so each new line starts at the product's location
    // until it is changed through the stk_name picker.
    for (const char *f : {"uni_id", "pds_name", "stk_id"}) of(o_i_d, f)->setAsString(text(m0->pds, f));
}

void To_i::i_i_m_idDblClick()
{
    // Only while a return is being entered.
    if (!entering()) return;
    OpenWindow(QStringLiteral("i_i_m"), of(o_i_m, "i_i_m_id"));
    OtherMsg.SqlText = Format(sel_I_I_M, {text(o_i_m, "i_i_m_id")});
    OpenSQL(m1->i_i_m, OtherMsg.SqlText);
    EditNoRights(o_i_m);
    // A receipt that is not found empties pur_m_id, ord_m_id and mak_id, so no codes from an
    // earlier receipt stay in the header.
    const bool found = !m1->i_i_m->isEmpty();
    for (const char *f : {"pur_m_id", "ord_m_id", "mak_id"}) of(o_i_m, f)->setAsString(found ? text(m1->i_i_m, f) : QString());
}

void To_i::PrintPrepare()
{
    // Only the company rows are opened; the names the layout prints come from the lookup fields of
    // o_i_m and o_i_d.
    OpenSQL(m0->com, all_COM);
}
