/*
 * Holds the customer order window: header ORD_M and lines ORD_D with cached lookup names, the
 * printed order layout, and the document frame's settings for numbering, required fields, key
 * checks and copying. Three conversions hang off the frame. A material requirement explodes each
 * line through two levels of bills. A dispatch is wired by DispatchGeneration. A shipment takes
 * each line with a remaining quantity, up to this year's stock. Line handlers keep unit, name,
 * remaining quantity and amount in step as the clerk types. Approval adds the lines' quantities to
 * their products, and withdrawal takes them off.
 */
#include "ord_unit.h"
#include "need_build.h"

#include "dispatch_gen.h"

#include <datamodules.h>
#include <db/errors.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <stock_unit.h>
#include <report/preview.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QLabel>

QPointer<Tord> ord;

// The layout computes each line's printed amount from qty, price and other_outlay rather than
// reading the amount field, and the footer total sums the same expression. The currency and
// employee names come from the header's lookup fields.
const char *Tord::StandardLayout = R"LAYOUT(report version=1 title="客户订单"
page size=A4 margins=10,10,10,10
band MasterData height=62 link=ord_m newpage=yes
  text 0,0,190,10 "客  户  订  单" font=",16,bold" align=center
  text 0,11,190,6 "供 应 商 ：[com.com_name]"
  text 0,17,95,6 "[cus.name_ch]"
  text 95,17,95,6 "[cus.name_en1]"
  text 0,23,190,6 "[cus.add_ch1]"
  text 0,29,190,6 "送货地址：[cus.add_ch3]"
  text 0,35,95,6 "电话：[cus.tel_1]"
  text 95,35,95,6 "传真：[cus.fax_1]"
  text 0,41,190,6 "联  络  人：[cus.contact_1]  [cus.con1mobil]"
  text 0,47,63,6 "订单编号：[ord_m.ord_m_id]"
  text 63,47,63,6 "下单日期：[ord_m.ord_m_time|yyyy/mm/dd]"
  text 126,47,64,6 "负责员工：[ord_m.emp_id] [ord_m.emp_name]"
  text 0,55,25,7 "产品编号" frame=all fill=#e8e8e8 align=center
  text 25,55,35,7 "产品名称" frame=all fill=#e8e8e8 align=center
  text 60,55,12,7 "单位" frame=all fill=#e8e8e8 align=center
  text 72,55,18,7 "数量" frame=all fill=#e8e8e8 align=center
  text 90,55,18,7 "单价" frame=all fill=#e8e8e8 align=center
  text 108,55,18,7 "其他费用" frame=all fill=#e8e8e8 align=center
  text 126,55,24,7 "金额([ord_m.cur_name])" frame=all fill=#e8e8e8 align=center
  text 150,55,20,7 "交货日期" frame=all fill=#e8e8e8 align=center
  text 170,55,20,7 "备注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=ord_d
  text 0,0,25,6 "[ord_d.pds_id]" frame=all
  text 25,0,35,6 "[ord_d.pds_name]" frame=all
  text 60,0,12,6 "[ord_d.uni_name]" frame=all
  text 72,0,18,6 "[ord_d.qty|#,##0.00]" frame=all align=right
  text 90,0,18,6 "[ord_d.price|#,##0.00]" frame=all align=right
  text 108,0,18,6 "[ord_d.other_outlay|#,##0.00]" frame=all align=right
  text 126,0,24,6 "[ord_d.qty * ord_d.price + ord_d.other_outlay|#,##0.00]" frame=all align=right
  text 150,0,20,6 "[ord_d.ord_d_time|yyyy/mm/dd]" frame=all
  text 170,0,20,6 "[ord_d.remark]" frame=all
band DetailFooter height=44
  text 100,1,90,7 "合计: [SUM(ord_d.qty * ord_d.price + ord_d.other_outlay)|#,##0.00]" align=right
  text 0,10,95,7 "请在此处签名："
  text 0,18,95,7 "卖方签章  [cache.com.name_ch]"
  text 95,18,95,7 "买方同意请签章请回传"
  text 0,30,45,7 "主管："
  text 45,30,45,7 "复查："
  text 90,30,45,7 "核准："
  text 135,30,55,7 "经办：[cache.emp.name_ch]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)LAYOUT";

Tord::Tord(QWidget *owner) : TdocForm(owner)
{
    setCaption(QStringLiteral("订单资料"));
    ord_m = NewQuery("ord_m", "select * from ORD_M");
    ord_d = NewQuery("ord_d", "select * from ORD_D");
    // bom_01 and pds_01 back no control. ConvertOrderToRequirement passes them to ReadBills as
    // scratch sets for the first and second level of bills.
    bom_01 = NewQuery("bom_01", "select * from BOM");
    pds_01 = NewQuery("pds_01", "select * from PDS");
    DS->setDataSet(ord_m);
    DS1->setDataSet(ord_d);

    const QList<QPair<const char *, const char *>> headLabels{
        {"ord_m_id", "订单编号"}, {"ord_m_time", "下单日期"}, {"qto_m_id", "报价单号"}, {"cur_id", "币别代号"},
        {"cus_id", "客户编号"}, {"emp_id", "受理员工"}, {"pai", "转派工单号"}, {"remark", "备注"}};
    for (const auto &l : headLabels) ord_m->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    ord_m->declareField(QStringLiteral("ord_m_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    // The lookup names are read from the cache by the header's codes. cur_name also heads the
    // print's amount column, and emp_name sits beside the employee code in the print.
    ord_m->addLookupField(QStringLiteral("cur_name"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"),
                          QStringLiteral("cur_name"))->setDisplayLabel(QStringLiteral("币别"));
    ord_m->addLookupField(QStringLiteral("cus_name"), QStringLiteral("cus_id"), cache->cus, QStringLiteral("cus_id"),
                          QStringLiteral("cus_name"));
    ord_m->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                          QStringLiteral("name_ch"));
    ord_m->addLookupField(QStringLiteral("glo_name"), QStringLiteral("glo_id"), cache->glo, QStringLiteral("glo_id"),
                          QStringLiteral("name1"));

    const QList<QPair<const char *, const char *>> lineLabels{
        {"pds_id", "产品编号"}, {"pds_name", "产品名称"}, {"uni_id", "单位编号"}, {"qty", "数量"}, {"price", "单价"},
        {"other_outlay", "其他费用"}, {"amount", "合计"}, {"ord_d_time", "交货日期"}, {"i_o_qty", "(已出數量)"},
        {"shengyu_qty", "(剩余数量)"}, {"cus_id", "客户编号"}, {"ord_m_time", "下单时间"}, {"remark", "备注"}};
    for (const auto &l : lineLabels) ord_d->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    for (const char *f : {"qty", "price", "other_outlay", "amount", "i_o_qty", "shengyu_qty"})
        ord_d->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.00"));
    ord_d->declareField(QStringLiteral("ord_d_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    // uni_name feeds both the grid's unit column and the print's unit column.
    ord_d->addLookupField(QStringLiteral("uni_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"),
                          QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("单位"));

    // ---- "基本资料"
    QWidget *p = pan_main_1;
    QGridLayout *g = PageGrid(p);
    ord_m_id = Edit(p, QStringLiteral("ord_m_id"));
    ord_m_id->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    ord_m_time = Edit(p, QStringLiteral("ord_m_time"));
    btnord_m_time = DateButton(p, QStringLiteral("ord_m_time"));
    btnord_m_time->setObjectName(QStringLiteral("btnord_m_time"));
    btnord_m_time->setStyleSheet(QStringLiteral("color: red;"));
    qto_m_id = Edit(p, QStringLiteral("qto_m_id"));
    cur_id = Edit(p, QStringLiteral("cur_id"));
    cur_name = LookupLabel(p, QStringLiteral("cur_name"));
    dbeCus_id = Edit(p, QStringLiteral("cus_id"));
    dbeCus_id->setObjectName(QStringLiteral("dbeCus_id"));
    cus_name = LookupLabel(p, QStringLiteral("cus_name"));
    dbeEmp_id = Edit(p, QStringLiteral("emp_id"));
    dbeEmp_id->setObjectName(QStringLiteral("dbeEmp_id"));
    emp_name = LookupLabel(p, QStringLiteral("emp_name"));
    remark = Edit(p, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("订单编号"), ord_m_id);
    Place(g, 0, 1, QStringLiteral("下单日期"), ord_m_time);
    g->addWidget(btnord_m_time, 0, 4);
    Place(g, 1, 0, QStringLiteral("报价单号"), qto_m_id);
    Place(g, 2, 0, QStringLiteral("币别代号"), cur_id);
    Place(g, 2, 1, QStringLiteral("币    别"), cur_name);
    Place(g, 3, 0, QStringLiteral("客户编号"), dbeCus_id);
    Place(g, 3, 1, QStringLiteral("客户名称"), cus_name);
    Place(g, 4, 0, QStringLiteral("受理员工"), dbeEmp_id);
    Place(g, 4, 1, QStringLiteral("员工姓名"), emp_name);
    Place(g, 5, 0, QStringLiteral("备    注"), remark, 2);
    g->setRowStretch(6, 1);

    // ---- "订单详细资料"
    TabSheet2 = TabSheet1;
    PageControl->setTabText(PageControl->indexOf(TabSheet1), QStringLiteral("订单详细资料"));
    BrowseColumns({{QStringLiteral("pds_id"), QString(), 110, false, true},
                   {QStringLiteral("pds_name"), QString(), 150},
                   {QStringLiteral("qty"), QString(), 80},
                   {QStringLiteral("i_o_qty"), QStringLiteral("(已出數量)"), 80, true},
                   {QStringLiteral("shengyu_qty"), QString(), 80, true},
                   {QStringLiteral("uni_name"), QString(), 60, true},
                   {QStringLiteral("price"), QString(), 80},
                   {QStringLiteral("other_outlay"), QString(), 80},
                   {QStringLiteral("amount"), QString(), 90, true},
                   {QStringLiteral("ord_d_time"), QString(), 90, false, true},
                   {QStringLiteral("remark"), QString(), 150}}, ord_d);

    // ---- the print
    frReport = new Report(this);
    // PrintPrepare loads this same layout again before every print.
    frReport->loadFromText(QString::fromUtf8(StandardLayout));
    frOrd_m = new ReportDataLink(QStringLiteral("ord_m"), ord_m, this);
    frOrd_d = new ReportDataLink(QStringLiteral("ord_d"), ord_d, this);
    frCus = new ReportDataLink(QStringLiteral("cus"), m0->cus, this);
    frCom = new ReportDataLink(QStringLiteral("com"), m0->com, this);
    frCacheCom = new ReportDataLink(QStringLiteral("cache.com"), cache->com, this);
    frCacheEmp = new ReportDataLink(QStringLiteral("cache.emp"), cache->emp, this);
    // The customer, company and cached links print only their current record, so PrintPrepare
    // opens m0->cus on this order's own customer each time.
    for (ReportDataLink *l : {frCus, frCom, frCacheCom, frCacheEmp}) l->setRange(ReportDataLink::CurrentRecord);
    for (ReportDataLink *l : {frOrd_m, frOrd_d, frCus, frCom, frCacheCom, frCacheEmp}) frReport->addDataLink(l);

    // ---- the frames
    doc.header = ord_m;
    doc.lines = ord_d;
    doc.funCode = QStringLiteral("303");
    doc.keyField = QStringLiteral("ord_m_id");
    doc.dateField = QStringLiteral("ord_m_time");
    doc.headerTemplate = sel_ORD_M;
    doc.linesTemplate = sel_ORD_D;
    doc.numberTemplate = like_ORD_M;
    doc.keyBox = ord_m_id;
    // Entries ending in true name line fields and are tested on each line; the others test the
    // header. The third value picks the test: empty text, a null number or an empty date.
    doc.required = {{QStringLiteral("cus_id"), QStringLiteral("客户代号一定要输入!!")},
                    {QStringLiteral("emp_id"), QStringLiteral("负责业务一定要输入!!")},
                    {QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("qty"), QStringLiteral("数量一定要输入!!"), RequiredTest::NullNumber, true},
                    {QStringLiteral("price"), QStringLiteral("单价一定要输入!!"), RequiredTest::NullNumber, true},
                    {QStringLiteral("ord_d_time"), QStringLiteral("预交日一定要输入!!"), RequiredTest::EmptyDate, true}};
    // The flag after the key statement is true only for ord_m_id, whose message says the number
    // already exists, so there a found row fails. For the other codes the message says the code
    // does not exist, so a missing row fails. A trailing true marks line fields.
    doc.checks = {{QStringLiteral("ord_m_id"), key_ORD_M, true, QStringLiteral("订单编号已经存在!")},
                  {QStringLiteral("cus_id"), key_CUS, false, QStringLiteral("客户编号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工编号不存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("qto_m_id"), key_QTO_M, false, QStringLiteral("报价单号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品序号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位编号不存在!"), true}};
    doc.repeated = {QStringLiteral("ord_m_time"), QStringLiteral("cus_id")};
    doc.gridLookups = {{QStringLiteral("pds_id"), QStringLiteral("pds"), QStringLiteral("pds_id")},
                       {QStringLiteral("ord_d_time"), QString(), QStringLiteral("ord_d_time")}};
    // ord_m_time .. cur_id; pds_id .. price
    doc.copyHeaderFirst = 1;
    doc.copyHeaderLast = 3;
    doc.copyLinesFirst = 1;
    doc.copyLinesLast = 5;
    doc.copyOffered = false;
    doc.linesPost = true;

    // Each conversion's build returns the sets it filled, header first, for the frame to write.
    Conversion &need = doc.conversions[1];
    need.caption = QStringLiteral("需求");
    need.counterField = QStringLiteral("pln");
    need.counterWidth = 1;
    need.askRepeated = true;
    need.failureText = QStringLiteral("主机转需求失败 !!");
    need.build = [this] { return ConvertOrderToRequirement(); };
    Conversion &dispatch = doc.conversions[2];
    dispatch.caption = QStringLiteral("派工");
    dispatch.counterField = QStringLiteral("pai");
    dispatch.counterWidth = 1;
    dispatch.autoNumber = true;
    dispatch.failureText = QStringLiteral("主机转派工失败 !!");
    DispatchGeneration::wire(dispatch, false, ord_m, ord_d);
    Conversion &ship = doc.conversions[3];
    ship.caption = QStringLiteral("出货");
    ship.counterField = QStringLiteral("i_o");
    ship.counterWidth = 1;
    ship.waitWindow = true;
    ship.failureText = QStringLiteral("主机转出货失败 !!");
    // shipmentPrechecks returns an empty failure when nothing blocks the shipment. Otherwise its
    // text, message type and buttons describe the box to show.
    ship.prechecks = [this] { return shipmentPrechecks(); };
    ship.build = [this] { return OrdToShipment(); };

    doc.print.report = frReport;
    doc.print.link = frOrd_m;

    // ---- the window's own handlers (after the frames' checks on the same fields)
    SetUpDocument();
    // A new pds_id fills the unit and name. A new qty resets the remaining quantity and recomputes
    // the amount. A new price or other_outlay recomputes the amount only.
    ChainChange(ord_d->declareField(QStringLiteral("pds_id")), [this](Field *f) { ord_dpds_idChange(f); });
    ChainChange(ord_d->declareField(QStringLiteral("qty")), [this](Field *f) { ord_dqtyChange(f); });
    ChainChange(ord_d->declareField(QStringLiteral("price")), [this](Field *f) { amountChange(f); });
    ChainChange(ord_d->declareField(QStringLiteral("other_outlay")), [this](Field *f) { amountChange(f); });
    EntryControls entry;
    entry.lookups = {{dbeEmp_id, QStringLiteral("emp")}, {cur_id, QStringLiteral("cur")}};
    SetUpEntry(ord_m, entry);
    // The customer and quotation boxes are not lookups of SetUpEntry. They take the tip read from
    // its first lookup after setup, since they too open a window on double click.
    dbeCus_id->setToolTip(entry.lookups.first().tip);
    qto_m_id->setToolTip(entry.lookups.first().tip);
    connect(dbeCus_id, &DbEdit::doubleClicked, this, [this] { Guarded([this] { dbeCus_idDblClick(); }); });
    connect(qto_m_id, &DbEdit::doubleClicked, this, [this] { Guarded([this] { qto_m_idDblClick(); }); });
    resize(900, 600);
}

// ------------------------------------------------------------------ lines

void Tord::ord_dpds_idChange(Field *f)
{
    // the frame has already given the line the header's key, date and customer
    OpenSQL(m0->pds, Format(sel_PDS, {f->asString()}));
    // An unknown product code leaves the line's unit and name as they were.
    if (m0->pds->isEmpty()) return;
    ord_d->fieldByName(QStringLiteral("uni_id"))->setValue(m0->pds->fieldByName(QStringLiteral("uni_id"))->value());
    ord_d->fieldByName(QStringLiteral("pds_name"))->setValue(m0->pds->fieldByName(QStringLiteral("pds_name"))->value());
}

void Tord::ord_dqtyChange(Field *f)
{
    // the remaining quantity starts again from the whole quantity
    ord_d->fieldByName(QStringLiteral("shengyu_qty"))->setValue(f->value());
    // Editing qty discards shipped progress in shengyu_qty. Example: qty 100 with shengyu_qty 70,
    // edited to 120, gives shengyu_qty 120.
    amountChange(f);
}

void Tord::amountChange(Field *)
{
    auto d = [this](const char *name) { return ord_d->fieldByName(QLatin1String(name))->asDecimal(); };
    // Decimal arithmetic is used before the result is rounded to four places. Example: qty 3,
    // price 2.5 and other_outlay 1 give an amount of 8.5.
    ord_d->fieldByName(QStringLiteral("amount"))->setAsDecimal((d("qty") * d("price") + d("other_outlay")).rounded(4));
}

// ------------------------------------------------------------------ lookups

void Tord::dbeCus_idDblClick()
{
    // Double clicks do nothing unless the header is being entered.
    if (!entering()) return;
    OpenWindow(QStringLiteral("cus"), ord_m->fieldByName(QStringLiteral("cus_id")));
    OpenSQL(m0->cus, Format(sel_CUS, {ord_m->fieldByName(QStringLiteral("cus_id"))->asString()}));
    if (m0->cus->isEmpty()) return;
    EditNoRights(ord_m);
    // Picking a customer replaces the header's emp_id with that customer's own employee,
    // overwriting one typed earlier. An unknown customer code changes nothing further.
    ord_m->fieldByName(QStringLiteral("emp_id"))->setValue(m0->cus->fieldByName(QStringLiteral("emp_id"))->value());
}

void Tord::qto_m_idDblClick()
{
    if (!entering()) return;
    OpenWindow(QStringLiteral("qto_m"), ord_m->fieldByName(QStringLiteral("qto_m_id")));
    OpenSQL(m1->qto_m, Format(sel_QTO_M, {ord_m->fieldByName(QStringLiteral("qto_m_id"))->asString()}));
    if (m1->qto_m->isEmpty()) return;
    EditNoRights(ord_m);
    // A found quotation overwrites the customer, currency and employee with its own, so these
    // follow the quotation even if they were typed before.
    for (const char *name : {"cus_id", "cur_id", "emp_id"})
        ord_m->fieldByName(QLatin1String(name))->setValue(m1->qto_m->fieldByName(QLatin1String(name))->value());
}

// ------------------------------------------------------------------ approval

void Tord::Postings(bool approve, QVector<DataSet *> &)
{
    const QString key = ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
    // a product gone from file has no row to take the quantity: say so and go on
    OpenSQL(m0->pds, Format(missing_PDS_of_ORD_D, {key}));
    for (m0->pds->first(); !m0->pds->eof(); m0->pds->next())
        MessageDlg(QStringLiteral("请注意：产品编号为 ") + m0->pds->fieldByName(QStringLiteral("pds_id"))->asString() +
                       QStringLiteral(" 的产品资料已经丢失，请求管理员查证！！"),
                   MsgType::Warning, mbOK);
    // Approval runs the add statement and withdrawal runs the sub statement. Each gets the order
    // number for both of its placeholders, after missing products have been warned about.
    cache->conn->execute(Format(approve ? add_PDS_ord_qty_of_ORD_D : sub_PDS_ord_qty_of_ORD_D, {key, key}));
}

// ------------------------------------------------------------------ print

void Tord::PrintPrepare()
{
    // The customer is read again for each print so that the cus link's current record matches this
    // order.
    OpenSQL(m0->cus, Format(sel_CUS, {ord_m->fieldByName(QStringLiteral("cus_id"))->asString()}));
    // The company list is opened once and stays open for later prints.
    if (!m0->com->active()) OpenSQL(m0->com, sel_COM_all);
    // the signature block reads the cached company and employees
    for (DataSet *cached : {cache->com, cache->emp})
        if (!cached->active()) cached->open();
    // a custom layout chosen last time served that print only
    frReport->loadFromText(QString::fromUtf8(StandardLayout));
}

// ------------------------------------------------------------------ to a shipment

PrecheckFailure Tord::shipmentPrechecks()
{
    HeaderScrolled();  // the lines as the database holds them now
    const QString key = ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
    // Any shipment this statement still finds for the order blocks a new one. The clerk must
    // finish and approve it first.
    OpenSQL(m1->i_o_m, Format(open_I_O_M_by_ord_m_id, {key}));
    if (!m1->i_o_m->isEmpty())
        return {QStringLiteral("该订单所转的出货单中还有产品没有出，请先出完核准后再转单！！"), MsgType::Warning, mbYes};
    // A shengyu_qty of zero on every line means everything has shipped, so there is nothing left
    // to convert.
    if (AllZero(ord_d, QStringLiteral("shengyu_qty")))
        return {QStringLiteral("该单中的产品已全部发出，您不能再次转出货单！如果是补货，请到出货单中新增！！"),
                MsgType::Information, mbYes};
    return {};
}

// Opens the shipment sets empty and posts one header dated today at midnight, with the order's
// key, employee, customer, glo_id, term and currency. It then appends one line per order line that
// still has a remaining quantity and stock this year.
QVector<DataSet *> Tord::OrdToShipment()
{
    DataSet *head = m1->i_o_m, *lines = m1->i_o_d;
    OpenSQL(head, Format(sel_I_O_M, {NoKey}));
    OpenSQL(lines, Format(sel_I_O_D, {NoKey}));
    const QString number = TargetNumber(like_I_O_M);
    const QDateTime today(Env::today(), QTime(0, 0));
    auto o = [this](const char *name) { return ord_m->fieldByName(QLatin1String(name)); };
    auto h = [head](const char *name) { return head->fieldByName(QLatin1String(name)); };
    head->append();
    h("i_o_m_id")->setAsString(number);
    h("key_man")->setAsString(AppMsg.UserId);
    h("key_date")->setAsDateTime(Env::now());
    h("ord_m_id")->setValue(o("ord_m_id")->value());
    h("i_o_m_time")->setAsDateTime(today);
    for (const char *name : {"emp_id", "cus_id", "glo_id", "term", "cur_id"}) h(name)->setValue(o(name)->value());
    h("style")->setAsString(QStringLiteral("转发"));
    head->post();

    auto d = [this](const char *name) { return ord_d->fieldByName(QLatin1String(name)); };
    auto l = [lines](const char *name) { return lines->fieldByName(QLatin1String(name)); };
    for (ord_d->first(); !ord_d->eof(); ord_d->next()) {
        // a line shipped in full stays out of a new shipment
        if (d("shengyu_qty")->isNull() || d("shengyu_qty")->asDecimal() <= Decimal()) continue;
        const QString product = d("pds_id")->asString();
        const double stock = StockOfYear(product);
        ShowMessage(QString::number(stock, 'g', 15));
        // A product with no stock this year is left off the shipment without a message. Only a
        // shortage on a line that is shipped raises one.
        if (stock <= 0) continue;
        lines->append();
        l("ord_m_id")->setValue(o("ord_m_id")->value());
        l("ord_d_time")->setValue(d("ord_d_time")->value());
        l("i_o_m_id")->setAsString(number);
        for (const char *name : {"pds_id", "pds_name", "uni_id", "remark", "price"}) l(name)->setValue(d(name)->value());
        l("cus_id")->setValue(o("cus_id")->value());
        l("amount")->setAsDecimal((d("qty")->asDecimal() * d("price")->asDecimal()).rounded(4));
        l("i_o_m_time")->setAsDateTime(today);
        l("ord_d_qty")->setValue(d("qty")->value());
        // show_qty and shengyu_qty both start at the order line's remaining quantity, with nothing
        // yet counted as already shipped.
        l("show_qty")->setValue(d("shengyu_qty")->value());
        l("already_qty")->setAsInteger(0);
        l("shengyu_qty")->setValue(d("shengyu_qty")->value());
        // Stock below the order line's qty caps the line at the stock and tells the clerk;
        // otherwise the order qty is copied. Example: qty 100 with stock 60 gives 60 and a
        // message, while stock 150 gives 100.
        if (stock < d("qty")->asFloat()) {
            l("qty")->setAsFloat(stock);
            MessageDlg(QStringLiteral("提示: 编号为 ") + product + QStringLiteral(" 的产品库存量不够!!"), MsgType::Information, mbOK);
        } else {
            l("qty")->setValue(d("qty")->value());
        }
        lines->post();
    }
    return {head, lines};
}

// ------------------------------------------------------------------ to a requirement

QVector<DataSet *> Tord::ConvertOrderToRequirement()
{
    // Explodes each order line two levels deep into bought materials and merges them by material
    // and due date. It returns the requirement's sets, header first, for the frame to write.
    const QString order = ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
    // the bills of every product of the order in two reads, not one per line and component
    const Bills level1 = ReadBills(pds_01, Format(sel_BOM_level1_of_ORD_D, {order}));
    const Bills level2 = ReadBills(bom_01, Format(sel_BOM_level2_of_ORD_D, {order}));
    RequirementLines needs;
    {
        // StopExplosion never returns, so the guard re-enables ord_d's controls however this block
        // is left.
        ord_d->disableControls();
        struct Enable { DataSet *d; ~Enable() { d->enableControls(); } } enable{ord_d};
        auto d = [this](const char *name) { return ord_d->fieldByName(QLatin1String(name)); };
        for (ord_d->first(); !ord_d->eof(); ord_d->next()) {
            const QString product = d("pds_id")->asString();
            const double q = d("qty")->asDecimal().toDouble();
            const QDateTime delivery = d("ord_d_time")->asDateTime();
            const QVariant remark = d("remark")->value();
            const auto bill = level1.constFind(product.toCaseFolded());
            // A single order line whose product has no first-level bill stops the whole
            // conversion, and nothing is written.
            if (bill == level1.constEnd()) StopExplosion(product, true);
            for (const BillRow &b0 : *bill) {
                if (b0.onFile.isEmpty()) StopExplosion(b0.pds, false);
                // A made component is expanded one level through level2, looked up by its on-file
                // code rather than by the code the bill names.
                if (b0.purMak == QStringLiteral("制")) {
                    const auto sub = level2.constFind(b0.onFile.toCaseFolded());
                    if (sub == level2.constEnd()) StopExplosion(b0.onFile, true);
                    for (const BillRow &b1 : *sub) {
                        if (b1.onFile.isEmpty()) StopExplosion(b1.pds, false);
                        // a made component inside a made component is neither expanded nor listed
                        if (b1.purMak != QStringLiteral("购")) continue;
                        // Both loss percents compound on the standard quantity. Example: q 10,
                        // b0.qty 2 and b1.qty 3 give st 60; losses of 5 and 10 percent give 60 ×
                        // 1.05 × 1.10 = 69.3.
                        const double st = b1.qty * b0.qty * q;
                        needs.add(b1, delivery, st, st * (1 + b0.lost / 100) * (1 + b1.lost / 100), remark);
                    }
                } else if (b0.purMak == QStringLiteral("购")) {
                    // Example: q 10, b0.qty 2 and a loss of 5 percent give st 20 and qty 21.
                    // Components marked neither made nor bought are skipped.
                    const double st = b0.qty * q;
                    needs.add(b0, delivery, st, st * (1 + b0.lost / 100), remark);
                }
            }
        }
    }
    auto o = [this](const char *name) { return ord_m->fieldByName(QLatin1String(name))->value(); };
    // The header gets a fresh number from like_NED_M, who keyed it and when, the order, today at
    // midnight as its date, and the order's employee and currency.
    return needs.write(TargetNumber(like_NED_M), {{QStringLiteral("key_man"), AppMsg.UserId},
                                                  {QStringLiteral("key_date"), Env::now()},
                                                  {QStringLiteral("ord_m_id"), order},
                                                  {QStringLiteral("ned_m_time"), QDateTime(Env::today(), QTime(0, 0))},
                                                  {QStringLiteral("emp_id"), o("emp_id")},
                                                  {QStringLiteral("cur_id"), o("cur_id")}});
}
