/*
 * Runs the customer return window: it declares the return's header and line fields, lays out the
 * header and grid, and checks required entries and codes. Lines are normally copied from the
 * shipment named in the header. Each is proposed with that shipment line's shengyu_qty as the
 * returned quantity and marked 是; without a shipment, products are picked one by one. On approval
 * LinePosting adds each line's returned quantity to the ioi_d_qty of the matching shipment line,
 * and cancelling subtracts it. Changing a line's returned quantity recomputes its amount and
 * resets its re-shipping counters.
 */
#include "ioi_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>

// Global handle to the return window; as a QPointer it reads null once the window object is
// destroyed.
QPointer<Tioi> ioi;

namespace {
// Shorthand for a field's text by its Latin-1 name, used for every read in this file.
QString text(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }
} // namespace

// Landscape return note: the header band reads the customer's name, phones and address from cus,
// which PrintPrepare opens. Each line shows ordered, shipped, returned, re-shipped and remaining
// quantities, and the footer prints page N of the total.
const char *Tioi::StandardLayout = R"L(report version=1 title="客户退货单"
page size=A4 orientation=landscape margins=10,10,10,10
band MasterData height=34 link=ioi_m newpage=yes
  text 0,0,277,10 "客 户 退 货 单" font=",16,bold" align=center
  text 0,12,130,6 "退货单号:[ioi_m.ioi_m_id]"
  text 130,12,147,6 "退货时间:[ioi_m.ioi_m_time|yyyy/mm/dd]"
  text 0,18,130,6 "客户名称:[cus.cus_name]"
  text 130,18,147,6 "电话：[cus.tel_1]    传真：[cus.fax_1]"
  text 0,24,277,6 "地址:[cus.add_ch1]"
band DetailHeader height=7 repeat=yes
  text 0,0,30,7 "产品编号" frame=all fill=#e8e8e8 align=center
  text 30,0,40,7 "产品名称" frame=all fill=#e8e8e8 align=center
  text 70,0,15,7 "单位" frame=all fill=#e8e8e8 align=center
  text 85,0,22,7 "订单数量" frame=all fill=#e8e8e8 align=center
  text 107,0,22,7 "出货数量" frame=all fill=#e8e8e8 align=center
  text 129,0,22,7 "退货数量" frame=all fill=#e8e8e8 align=center
  text 151,0,16,7 "补货" frame=all fill=#e8e8e8 align=center
  text 167,0,22,7 "已补数量" frame=all fill=#e8e8e8 align=center
  text 189,0,22,7 "剩余数量" frame=all fill=#e8e8e8 align=center
  text 211,0,20,7 "单价" frame=all fill=#e8e8e8 align=center
  text 231,0,22,7 "金额" frame=all fill=#e8e8e8 align=center
  text 253,0,24,7 "退货原因" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=ioi_d
  text 0,0,30,6 "[ioi_d.pds_id]" frame=all
  text 30,0,40,6 "[ioi_d.pds_name]" frame=all
  text 70,0,15,6 "[ioi_d.uni_name]" frame=all
  text 85,0,22,6 "[ioi_d.ord_d_qty|#,##0.00]" frame=all align=right
  text 107,0,22,6 "[ioi_d.already_qty|#,##0.00]" frame=all align=right
  text 129,0,22,6 "[ioi_d.ioi_d_qty|#,##0.00]" frame=all align=right
  text 151,0,16,6 "[ioi_d.appen]" frame=all align=center
  text 167,0,22,6 "[ioi_d.already_ioi_qty|#,##0.00]" frame=all align=right
  text 189,0,22,6 "[ioi_d.shengyu_qty|#,##0.00]" frame=all align=right
  text 211,0,20,6 "[ioi_d.price|#,##0.00]" frame=all align=right
  text 231,0,22,6 "[ioi_d.amount|#,##0.00]" frame=all align=right
  text 253,0,24,6 "[ioi_d.remark]" frame=all
band DetailFooter height=10
  text 0,2,69,6 "经理："
  text 69,2,69,6 "审核："
  text 138,2,69,6 "核准："
  text 207,2,70,6 "经手人："
band PageFooter height=8
  text 0,0,277,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)L";

Tioi::Tioi(QWidget *owner) : TstockDoc(owner, QStringLiteral("Tioi"))
{
    ioi_m = header;
    ioi_d = lines;
    // Unlike the invoice, the return header has no style field; the approval stamps are again
    // declared without labels.
    const struct { const char *name, *label; } headerFields[] = {
        {"ioi_m_id", "退货单号"}, {"ioi_m_time", "退货时间"}, {"i_o_m_id", "出货单号"}, {"ord_m_id", "订单单号"},
        {"cur_id", "币别代号"}, {"cus_id", "客户代号"}, {"emp_id", "负责业务"}, {"remark", "备注"}, {"post", ""},
        {"post_man", ""}, {"post_date", ""}, {"key_man", ""}, {"key_date", ""}};
    for (const auto &f : headerFields) ioi_m->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
    Named(ioi_m, QStringLiteral("cur_name"), QStringLiteral("币别"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"), QStringLiteral("cur_name"));
    Named(ioi_m, QStringLiteral("cus_name"), QStringLiteral("客户"), QStringLiteral("cus_id"), cache->cus, QStringLiteral("cus_id"), QStringLiteral("cus_name"));
    Named(ioi_m, QStringLiteral("emp_name"), QStringLiteral("员工"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    // already_ioi_qty and shengyu_qty hold each line's re-shipping progress; this window sets them
    // only when ioi_d_qty changes.
    const struct { const char *name, *label; bool number; } lineFields[] = {
        {"ioi_m_id", "退货单号", false}, {"pds_id", "产品代号", false}, {"pds_name", "产品名称", false},
        {"uni_id", "单位代号", false}, {"ord_d_qty", "订单数量", true}, {"already_qty", "出货数量", true},
        {"ioi_d_qty", "退货数量", true}, {"appen", "是否补货", false}, {"price", "单价", true}, {"amount", "合计", true},
        {"remark", "备注", false}, {"already_ioi_qty", "(已补数量)", true}, {"shengyu_qty", "(剩余数量)", true}};
    for (const auto &f : lineFields) {
        Field *d = ioi_d->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
        if (f.number) d->setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    // uni_name shows the name1 column of the cached unit row matching the line's uni_id.
    Named(ioi_d, QStringLiteral("uni_name"), QStringLiteral("单位"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"));

    pgc_main->setTabText(0, QStringLiteral("主表资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    ioi_m_id = Edit(pan_main_1, QStringLiteral("ioi_m_id"));
    ioi_m_time = Edit(pan_main_1, QStringLiteral("ioi_m_time"));
    Button1 = DateButton(pan_main_1, QStringLiteral("ioi_m_time"));
    auto *dateRow = new QWidget(pan_main_1);
    auto *dl = new QHBoxLayout(dateRow);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(ioi_m_time);
    dl->addWidget(Button1);
    i_o_m_id = Edit(pan_main_1, QStringLiteral("i_o_m_id"));
    ord_m_id = Edit(pan_main_1, QStringLiteral("ord_m_id"));
    cur_id = LookupEdit(pan_main_1, QStringLiteral("cur_id"), QStringLiteral("cur"));
    cus_id = LookupEdit(pan_main_1, QStringLiteral("cus_id"), QStringLiteral("cus"));
    emp_id = LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp"));
    remark = Edit(pan_main_1, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("退货单号"), ioi_m_id);
    Place(g, 0, 1, QStringLiteral("退货时间"), dateRow);
    Place(g, 1, 0, QStringLiteral("出货单号"), i_o_m_id);
    Place(g, 1, 1, QStringLiteral("订单单号"), ord_m_id);
    Place(g, 2, 0, QStringLiteral("币别代号"), cur_id);
    Place(g, 2, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("cur_name")));
    Place(g, 3, 0, QStringLiteral("客户代号"), cus_id);
    Place(g, 3, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("cus_name")));
    Place(g, 4, 0, QStringLiteral("负责员工"), emp_id);
    Place(g, 4, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    Place(g, 5, 0, QStringLiteral("备    注"), remark, 2);
    // Double-clicking the shipment number fills the header from that shipment.
    connect(i_o_m_id, &DbEdit::doubleClicked, this, [this] { Guarded([this] { i_o_m_idDblClick(); }); });

    LinesColumns({{QStringLiteral("pds_id"), QString(), 110, false, true},
                  {QStringLiteral("pds_name"), QString(), 140},
                  {QStringLiteral("uni_name"), QString(), 60, false, true},
                  {QStringLiteral("ord_d_qty"), QString(), 80},
                  {QStringLiteral("already_qty"), QString(), 80},
                  {QStringLiteral("ioi_d_qty"), QString(), 80},
                  {QStringLiteral("appen"), QString(), 60},
                  {QStringLiteral("already_ioi_qty"), QString(), 80, true},
                  {QStringLiteral("shengyu_qty"), QString(), 80, true},
                  {QStringLiteral("price"), QString(), 80},
                  {QStringLiteral("amount"), QString(), 90},
                  {QStringLiteral("remark"), QString(), 160}});
    connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *f) { Guarded([this, f] { DBGridExtEditButtonClick(f); }); });

    doc.keyBox = ioi_m_id;
    // the header by what its boxes show, then the grid's current line
    doc.required = {{QStringLiteral("cur_id"), QStringLiteral("币别代号一定要输入!!"), RequiredTest::BoxText, false, cur_id},
                    {QStringLiteral("emp_id"), QStringLiteral("负责员工一定要输入!!"), RequiredTest::BoxText, false, emp_id},
                    {QStringLiteral("ioi_m_time"), QStringLiteral("退货时间一定要输入!!"), RequiredTest::BoxText, false, ioi_m_time},
                    {QStringLiteral("ioi_d_qty"), QStringLiteral("退货数量一定要输入!!"), RequiredTest::NullNumber, true},
                    {QStringLiteral("pds_id"), QStringLiteral("产品编号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("appen"), QStringLiteral("是否出货一定要输入!!"), RequiredTest::EmptyText, true}};
    // The third value is true only for the return number, whose message reports a duplicate; the
    // trailing true marks pds_id and uni_id as line fields.
    doc.checks = {{QStringLiteral("ioi_m_id"), key_IOI_M, true, QStringLiteral("退回单号已经存在!")},
                  {QStringLiteral("i_o_m_id"), key_I_O_M, false, QStringLiteral("出货单号不存在!")},
                  {QStringLiteral("ord_m_id"), key_ORD_M, false, QStringLiteral("订单单号不存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("cus_id"), key_CUS, false, QStringLiteral("客户代号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品序号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!"), true}};
    // Set in this window only, which also overrides LinePosting; that method reads the current
    // ioi_d line, one line at a time.
    doc.postEveryLine = true;
    SetUpPrint(QString::fromUtf8(StandardLayout));
    SetUpEntry(ioi_m, {{}, {}, lookupBoxes});
    SetUpDocument();

    // A product change refills the line from the product, a quantity change resets the re-shipping
    // counters, and a price change recomputes amount.
    ChainChange(ioi_d->fieldByName(QStringLiteral("pds_id")), [this](Field *) { ioi_dpds_idChange(); });
    ChainChange(ioi_d->fieldByName(QStringLiteral("ioi_d_qty")), [this](Field *) { ioi_dioi_d_qtyChange(); });
    ChainChange(ioi_d->fieldByName(QStringLiteral("price")), [this](Field *) { ioi_dpriceChange(); });
}

// A new return gets no defaults; quantities and the appen mark come with its lines.
void Tioi::NewRecord() {}

void Tioi::ioi_dpds_idChange()
{
    // Stamps the line with the return number, so a line typed before or after the number carries
    // it.
    ioi_d->fieldByName(QStringLiteral("ioi_m_id"))->setAsString(text(ioi_m, "ioi_m_id"));
    OtherMsg.SqlText = Format(sel_PDS, {text(ioi_d, "pds_id")});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    // An unknown code leaves unit and name as they were, until the pds_id check rejects the code.
    if (m0->pds->isEmpty()) return;
    ioi_d->fieldByName(QStringLiteral("uni_id"))->setAsString(text(m0->pds, "uni_id"));
    ioi_d->fieldByName(QStringLiteral("pds_name"))->setAsString(text(m0->pds, "pds_name"));
}

void Tioi::ioi_dioi_d_qtyChange()
{
    // The amount is recomputed first, through the same method a price change uses.
    ioi_dpriceChange();
    // a returned quantity set here starts its re-shipping afresh
    ioi_d->fieldByName(QStringLiteral("already_ioi_qty"))->setAsFloat(0);
    // The whole returned quantity becomes what is left to re-ship. For example, returning 5 sets
    // already_ioi_qty to 0 and shengyu_qty to 5.
    ioi_d->fieldByName(QStringLiteral("shengyu_qty"))->setValue(ioi_d->fieldByName(QStringLiteral("ioi_d_qty"))->value());
}

void Tioi::ioi_dpriceChange()
{
    // amount is derived through Times from the returned quantity, not the shipped one, and the
    // price.
    ioi_d->fieldByName(QStringLiteral("amount"))->setAsDecimal(Times(ioi_d->fieldByName(QStringLiteral("ioi_d_qty")), ioi_d->fieldByName(QStringLiteral("price"))));
}

void Tioi::i_o_m_idDblClick()
{
    // Only while a return is being entered.
    if (!entering()) return;
    // The picker writes into i_o_m_id, and the shipment is reloaded by whatever number that field
    // then holds.
    OpenWindow(QStringLiteral("i_o_m"), ioi_m->fieldByName(QStringLiteral("i_o_m_id")));
    OtherMsg.SqlText = Format(sel_I_O_M, {text(ioi_m, "i_o_m_id")});
    OpenSQL(m1->i_o_m, OtherMsg.SqlText);
    EditNoRights(ioi_m);
    // Unlike the invoice, the currency is taken from the shipment too, along with order, salesman
    // and customer.
    for (const char *f : {"ord_m_id", "cur_id", "emp_id", "cus_id"}) ioi_m->fieldByName(QLatin1String(f))->setAsString(text(m1->i_o_m, f));
}

void Tioi::DBGridExtEditButtonClick(Field *column)
{
    if (!entering() || !column) return;
    const QString shipment = text(ioi_m, "i_o_m_id");
    // With a shipment number, any column's edit button appends that shipment's lines and then
    // returns. The pickers below open only when the header names no shipment.
    if (!shipment.isEmpty()) {
        // the shipment's lines, each returned whole and to be shipped again
        AppendLinesFrom(m1->i_o_d, Format(sel_I_O_D, {shipment}), [this](DataSet *s) {
            ioi_d->fieldByName(QStringLiteral("ioi_m_id"))->setAsString(text(ioi_m, "ioi_m_id"));
            ioi_d->fieldByName(QStringLiteral("pds_id"))->setAsString(text(s, "pds_id"));
            ioi_d->fieldByName(QStringLiteral("pds_name"))->setAsString(text(s, "pds_name"));
            ioi_d->fieldByName(QStringLiteral("uni_id"))->setAsString(text(s, "uni_id"));
            for (const char *f : {"ord_d_qty", "already_qty"}) ioi_d->fieldByName(QLatin1String(f))->setValue(s->fieldByName(QLatin1String(f))->value());
            // The returned quantity proposed is the shipment line's shengyu_qty, not its shipped
            // quantity.
            ioi_d->fieldByName(QStringLiteral("ioi_d_qty"))->setValue(s->fieldByName(QStringLiteral("shengyu_qty"))->value());
            ioi_d->fieldByName(QStringLiteral("appen"))->setAsString(QStringLiteral("是"));
            ioi_d->fieldByName(QStringLiteral("price"))->setAsDecimal(s->fieldByName(QStringLiteral("price"))->asDecimal().rounded(4));
            // amount is copied from the shipment line rather than computed from the proposed
            // quantity and price.
            ioi_d->fieldByName(QStringLiteral("amount"))->setValue(s->fieldByName(QStringLiteral("amount"))->value());
            ioi_d->fieldByName(QStringLiteral("remark"))->setAsString(text(s, "remark"));
        });
        return;
    }
    // Without a shipment, only the product and unit columns open a picker.
    const QString name = column->fieldName().toLower();
    if (name == QLatin1String("pds_id")) OpenWindow(QStringLiteral("pds"), ioi_d->fieldByName(QStringLiteral("pds_id")));
    if (name == QLatin1String("uni_name")) OpenWindow(QStringLiteral("uni"), ioi_d->fieldByName(QStringLiteral("uni_id")));
}

void Tioi::LinePosting(bool approve)
{
    const QString shipment = text(ioi_m, "i_o_m_id");
    // A return that names no shipment posts nothing to any shipment line.
    if (shipment.isEmpty()) return;
    // The shipment line is found by the shipment number together with this return line's product.
    OtherMsg.SqlText = Format(sel_I_O_D_by_pds_id, {shipment, text(ioi_d, "pds_id")});
    OpenSQL(m1->i_o_d, OtherMsg.SqlText);
    if (m1->i_o_d->isEmpty()) {
        // never made up: the lost shipment line is reported and the approval goes on
        OtherMsg.MsgText = QStringLiteral("请注意：与该单相关的出货单数据已经丢失，请求管理员查证！！\r丢失原因：某用户进行了非法删除操作！！");
        LostLink(OtherMsg.MsgText);
        return;
    }
    // The shipment line is put into editing before its counter is changed.
    EditNoRights(m1->i_o_d);
    Field *f = m1->i_o_d->fieldByName(QStringLiteral("ioi_d_qty"));
    const Decimal q = ioi_d->fieldByName(QStringLiteral("ioi_d_qty"))->asDecimal();
    // Approving adds and cancelling subtracts. For example, a shipment line at 2 with a return
    // line of 5 becomes 7, and cancelling the same return brings it back to 2.
    f->setAsDecimal(approve ? f->asDecimal() + q : f->asDecimal() - q);
    // Each shipment line's change is written with updateBatch as soon as it is made, line by line.
    m1->i_o_d->updateBatch();
}

void Tioi::PrintPrepare()
{
    // Loads the return's customer, whose name, phones and address the layout prints.
    OtherMsg.SqlText = Format(sel_CUS, {text(ioi_m, "cus_id")});
    OpenSQL(m0->cus, OtherMsg.SqlText);
}
