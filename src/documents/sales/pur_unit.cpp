/*
 * Builds the purchase-order form over PUR_M headers and PUR_D lines. It has a header page, the
 * line grid, a description tab bound to the current line's memo, a terms tab, and a printed order
 * fed by six data links. Header and line hooks copy in supplier, clause, requirement and product
 * details, and a price change recomputes the line amount. Postings warns about products missing
 * from file, then raises or lowers the products' purchase quantity in one statement. The first
 * conversion turns the order into a goods receipt whose lines are the order lines with quantity
 * left. It runs once receiptPrechecks finds something still to receive and no unapproved receipt
 * of this order.
 */
#include "pur_unit.h"

#include <bar_unit.h>
#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

QPointer<Tpur> pur;

// Besides pur_m and pur_d, the layout reads the supplier (mak), the company rows (com) and the
// cached company and employee (cache.com, cache.emp). The delivery line prints frt_add, or the
// supplier's first address when frt_add trims to empty.
const char *Tpur::StandardLayout = R"LAYOUT(report version=1 title="物料采购单"
page size=A4 margins=10,10,10,10
band MasterData height=80 link=pur_m newpage=yes
  text 0,0,190,10 "物料采购单" font=",16,bold" align=center
  text 0,11,190,6 "[com.com_name]  [com.name_en1]" align=center
  text 0,17,190,6 "[com.name_ch]" align=center
  text 0,23,190,6 "[com.add_ch1]  [com.add_ch2]" align=center
  text 0,29,190,6 "电话：[com.tel_1]  传真：[com.fax_1]" align=center
  text 0,37,95,6 "采购编号：[pur_m.pur_m_id]"
  text 95,37,95,6 "采购时间：[pur_m.pur_m_time|yyyy/mm/dd]"
  text 0,43,95,6 "厂        商：[mak.mak_name]"
  text 95,43,95,6 "负责采购：[pur_m.emp_name]"
  text 0,49,95,6 "付款条件：[pur_m.name1]"
  text 95,49,95,6 "联  络  人：[pur_m.contact_1]"
  text 0,55,95,6 "电        话：[mak.tel_1] [mak.tel_2]"
  text 95,55,95,6 "传        真：[mak.fax_1] [mak.fax_2]"
  text 0,61,190,6 "交货地址：[IIF(TRIM(pur_m.frt_add) = '', mak.add_ch1, pur_m.frt_add)]"
  text 0,67,190,6 "备       注：[pur_m.remark]"
  text 0,74,25,6 "物料编号" frame=all fill=#e8e8e8 align=center
  text 25,74,40,6 "物料名称" frame=all fill=#e8e8e8 align=center
  text 65,74,12,6 "单位" frame=all fill=#e8e8e8 align=center
  text 77,74,25,6 "数量" frame=all fill=#e8e8e8 align=center
  text 102,74,20,6 "单价([pur_m.cur_id])" frame=all fill=#e8e8e8 align=center
  text 122,74,25,6 "金额([pur_m.cur_id])" frame=all fill=#e8e8e8 align=center
  text 147,74,20,6 "交货日期" frame=all fill=#e8e8e8 align=center
  text 167,74,23,6 "备注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=pur_d
  text 0,0,25,6 "[pur_d.pds_id]" frame=all
  text 25,0,40,6 "[pur_d.pds_name]" frame=all
  text 65,0,12,6 "[pur_d.nui_name]" frame=all
  text 77,0,25,6 "[pur_d.qty|#,##0.00000000]" frame=all align=right
  text 102,0,20,6 "[pur_d.price|#,##0.00]" frame=all align=right
  text 122,0,25,6 "[pur_d.amount|#,##0.00]" frame=all align=right
  text 147,0,20,6 "[pur_d.pur_d_time|yyyy/mm/dd]" frame=all
  text 167,0,23,6 "[pur_d.remark]" frame=all
band DetailFooter height=36
  text 100,1,90,7 "合计: [SUM(pur_d.amount)|#,##0.00]" align=right
  text 0,10,95,7 "卖方同意请签章请回传"
  text 95,10,95,7 "买方签章  [cache.com.name_ch]"
  text 0,22,45,7 "主管:"
  text 45,22,45,7 "复查:"
  text 90,22,45,7 "核准:"
  text 135,22,55,7 "经办:[cache.emp.name_ch]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)LAYOUT";

Tpur::Tpur(QWidget *owner) : TdocForm(owner)
{
    setCaption(QStringLiteral("采购资料"));
    pur_m = NewQuery("pur_m", "select * from PUR_M");
    pur_d = NewQuery("pur_d", "select * from PUR_D");
    DS->setDataSet(pur_m);
    DS1->setDataSet(pur_d);

    const QList<QPair<const char *, const char *>> headLabels{
        {"pur_m_id", "采购单号"}, {"pln_m_id", "需求单号"}, {"ord_m_id", "订单单号"}, {"pur_m_time", "采购日期"},
        {"cur_id", "币别代号"}, {"mak_id", "厂商代号"}, {"emp_id", "负责业务"}, {"remark", "备注"},
        {"sen_id", "条文代号"}, {"name1", "条文内容"}, {"contact_1", "联 络 人"}, {"prn", "转单次数"}, {"frt_add", "交货地点"}};
    // declareField returns the field, so the following lines declare the same names again only to
    // set formats.
    for (const auto &l : headLabels) pur_m->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    pur_m->declareField(QStringLiteral("pur_m_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    pur_m->addLookupField(QStringLiteral("cur_name"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"),
                          QStringLiteral("cur_name"));
    pur_m->addLookupField(QStringLiteral("mak_name"), QStringLiteral("mak_id"), cache->mak, QStringLiteral("mak_id"),
                          QStringLiteral("mak_name"));
    pur_m->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                          QStringLiteral("name_ch"));

    const QList<QPair<const char *, const char *>> lineLabels{
        {"pur_m_id", "采购单号"}, {"pds_id", "物料代号"}, {"pds_name", "物料名称"}, {"pur_d_time", "交货日期"},
        {"uni_id", "单位代号"}, {"price", "单价"}, {"remark", "备注"}, {"p_i_qty", "已交数量"}, {"qty", "采购数量"},
        {"i_i_qty", "(验收数量)"}, {"shengyu_qty", "(剩余数量)"}, {"amount", "合计"}, {"mak_id", "厂商代号"},
        {"pur_m_time", "下单日期"}};
    for (const auto &l : lineLabels) pur_d->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    for (const char *f : {"qty", "i_i_qty", "shengyu_qty", "p_i_qty"})
        pur_d->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.00000000"));
    for (const char *f : {"price", "amount"}) pur_d->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.00"));
    pur_d->declareField(QStringLiteral("pur_d_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    // The unit lookup is named nui_name; the grid and the print both refer to it by that name.
    pur_d->addLookupField(QStringLiteral("nui_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"),
                          QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("单位"));

    // ---- "采购资料"
    PageControl->setTabText(0, QStringLiteral("采购资料"));
    QWidget *p = pan_main_1;
    QGridLayout *g = PageGrid(p);
    pur_m_id = Edit(p, QStringLiteral("pur_m_id"));
    pur_m_id->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    DBEdit4 = Edit(p, QStringLiteral("pur_m_time"));
    SpeedButton1 = DateButton(p, QStringLiteral("pur_m_time"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    DBEdit2 = Edit(p, QStringLiteral("pln_m_id"));
    DBEdit3 = Edit(p, QStringLiteral("ord_m_id"));
    DBEdit3->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    mak_id = Edit(p, QStringLiteral("mak_id"));
    mak_name = LookupLabel(p, QStringLiteral("mak_name"));
    emp_id = Edit(p, QStringLiteral("emp_id"));
    emp_name = LookupLabel(p, QStringLiteral("emp_name"));
    cur_id = Edit(p, QStringLiteral("cur_id"));
    cur_name = LookupLabel(p, QStringLiteral("cur_name"));
    DBEdit7 = Edit(p, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("采购单号"), pur_m_id);
    Place(g, 0, 1, QStringLiteral("采购日期"), DBEdit4);
    g->addWidget(SpeedButton1, 0, 4);
    Place(g, 1, 0, QStringLiteral("需求单号"), DBEdit2);
    Place(g, 1, 1, QStringLiteral("订单单号"), DBEdit3);
    Place(g, 2, 0, QStringLiteral("厂商代号"), mak_id);
    Place(g, 2, 1, QStringLiteral("厂商名称"), mak_name);
    Place(g, 3, 0, QStringLiteral("负责业务"), emp_id);
    Place(g, 3, 1, QStringLiteral("员工姓名"), emp_name);
    Place(g, 4, 0, QStringLiteral("币别代号"), cur_id);
    Place(g, 4, 1, QStringLiteral("币    别"), cur_name);
    Place(g, 5, 0, QStringLiteral("备    注"), DBEdit7, 2);
    g->setRowStretch(6, 1);

    // ---- the lines: the grid, the line's description, the order's terms
    PageControl->setTabText(PageControl->indexOf(TabSheet1), QStringLiteral("產品資料"));
    BrowseColumns({{QStringLiteral("pds_id"), QString(), 100, false, true},
                   {QStringLiteral("pds_name"), QString(), 130},
                   {QStringLiteral("pur_d_time"), QString(), 90, false, true},
                   {QStringLiteral("nui_name"), QString(), 60, true, true},
                   {QStringLiteral("qty"), QString(), 110},
                   {QStringLiteral("i_i_qty"), QString(), 110},
                   {QStringLiteral("shengyu_qty"), QString(), 110},
                   {QStringLiteral("price"), QString(), 80},
                   {QStringLiteral("amount"), QString(), 90, true},
                   {QStringLiteral("remark"), QString(), 150}}, pur_d);
    // memo_ch is bound through DS1, which shows pur_d, so the description tab follows the current
    // line; the receipt conversion copies it to the receipt lines.
    QWidget *describe = new QWidget(PageControl);
    PageControl->addTab(describe, QStringLiteral("产品描述"));
    auto *dl = new QVBoxLayout(describe);
    memo_ch = new DbMemo(describe);
    memo_ch->setObjectName(QStringLiteral("memo_ch"));
    memo_ch->bind(DS1, QStringLiteral("memo_ch"));
    dl->addWidget(memo_ch);
    // The terms tab edits header fields; choosing a clause code fills its text through
    // pur_msen_idChange.
    QWidget *terms = new QWidget(PageControl);
    PageControl->addTab(terms, QStringLiteral("本单要项"));
    QGridLayout *tg = PageGrid(terms);
    DBEdit9 = Edit(terms, QStringLiteral("sen_id"));
    DBEdit10 = Edit(terms, QStringLiteral("name1"));
    DBEdit11 = Edit(terms, QStringLiteral("contact_1"));
    DBEdit5 = Edit(terms, QStringLiteral("frt_add"));
    Place(tg, 0, 0, QStringLiteral("条文代号"), DBEdit9);
    Place(tg, 1, 0, QStringLiteral("条文内容"), DBEdit10, 2);
    Place(tg, 2, 0, QStringLiteral("联 络 人"), DBEdit11);
    Place(tg, 3, 0, QStringLiteral("交货地点"), DBEdit5, 2);
    tg->setRowStretch(4, 1);

    // ---- the print
    fr_pur = new Report(this);
    fr_pur->loadFromText(QString::fromUtf8(StandardLayout));
    frpur_m = new ReportDataLink(QStringLiteral("pur_m"), pur_m, this);
    frpur_d = new ReportDataLink(QStringLiteral("pur_d"), pur_d, this);
    // The supplier and company links read m0 sets that PrintPrepare opens just before printing;
    // the two cache links read the shared cache.
    frMak = new ReportDataLink(QStringLiteral("mak"), m0->mak, this);
    frCom = new ReportDataLink(QStringLiteral("com"), m0->com, this);
    frCacheCom = new ReportDataLink(QStringLiteral("cache.com"), cache->com, this);
    frCacheEmp = new ReportDataLink(QStringLiteral("cache.emp"), cache->emp, this);
    // These four links supply single rows to the header and footer, so each is limited to its
    // current record instead of running through the set.
    for (ReportDataLink *l : {frMak, frCom, frCacheCom, frCacheEmp}) l->setRange(ReportDataLink::CurrentRecord);
    for (ReportDataLink *l : {frpur_m, frpur_d, frMak, frCom, frCacheCom, frCacheEmp}) fr_pur->addDataLink(l);

    // ---- the frames
    doc.header = pur_m;
    doc.lines = pur_d;
    doc.funCode = QStringLiteral("313");
    doc.keyField = QStringLiteral("pur_m_id");
    doc.dateField = QStringLiteral("pur_m_time");
    doc.headerTemplate = sel_PUR_M;
    doc.linesTemplate = sel_PUR_D;
    doc.numberTemplate = like_PUR_M;
    doc.keyBox = pur_m_id;
    // Header fields first; the four with a trailing true are line fields tested for empty text, an
    // empty date or a zero number.
    doc.required = {{QStringLiteral("cur_id"), QStringLiteral("币别代号一定要输入!!")},
                    {QStringLiteral("mak_id"), QStringLiteral("厂商代号一定要输入!!")},
                    {QStringLiteral("emp_id"), QStringLiteral("负责业务一定要输入!!")},
                    {QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("pur_d_time"), QStringLiteral("预交日一定要输入!!"), RequiredTest::EmptyDate, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("qty"), QStringLiteral("数量一定要输入!!"), RequiredTest::ZeroNumber, true}};
    // The number must not exist yet; pln_m_id is checked against requirement keys, and the last
    // two entries are line fields.
    doc.checks = {{QStringLiteral("pur_m_id"), key_PUR_M, true, QStringLiteral("采购单号已存在!"), false, true},
                  {QStringLiteral("pln_m_id"), key_NED_M, false, QStringLiteral("需求单号不存在!")},
                  {QStringLiteral("ord_m_id"), key_ORD_M, false, QStringLiteral("订单单号不存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("mak_id"), key_MAK, false, QStringLiteral("厂商代号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("物料代号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!"), true}};
    // the order's date and supplier reach every line
    doc.repeated = {QStringLiteral("pur_m_time"), QStringLiteral("mak_id")};
    doc.gridLookups = {{QStringLiteral("pds_id"), QStringLiteral("pds"), QStringLiteral("pds_id")},
                       {QStringLiteral("nui_name"), QStringLiteral("uni"), QStringLiteral("uni_id")},
                       {QStringLiteral("pur_d_time"), QString(), QStringLiteral("pur_d_time")}};
    // the number, requirement, clause, contact and address start empty; the lines keep
    // their received and remaining quantities
    doc.copyHeaderColumns = {QStringLiteral("ord_m_id"), QStringLiteral("pur_m_time"), QStringLiteral("cur_id"), QStringLiteral("mak_id"), QStringLiteral("emp_id"), QStringLiteral("remark")};
    doc.copyLinesColumns = {QStringLiteral("pds_id"), QStringLiteral("pds_name"), QStringLiteral("pur_d_time"), QStringLiteral("uni_id"), QStringLiteral("price"), QStringLiteral("remark"), QStringLiteral("p_i_qty"), QStringLiteral("qty"), QStringLiteral("i_i_qty"), QStringLiteral("shengyu_qty"), QStringLiteral("amount")};
    doc.copyOffered = false;
    doc.headerFirstOnCancel = true;
    doc.deleteFailureCancelsLines = true;
    doc.linesPost = true;

    // The first conversion is the goods receipt. prn, labelled as the conversion count, is named
    // as its counter. prechecks must return an empty failure before build is called.
    Conversion &receipt = doc.conversions[0];
    receipt.caption = QStringLiteral("验收");
    receipt.counterField = QStringLiteral("prn");
    receipt.waitWindow = true;
    receipt.failureText = QStringLiteral("主机转验收失败 !!");
    receipt.prechecks = [this] { return receiptPrechecks(); };
    receipt.build = [this] { return ConvertPurchaseToReceipt(); };
    // The other three conversions are hidden, so the receipt is the only conversion offered.
    for (int i = 1; i < 4; ++i) doc.conversions[i].hidden = true;

    doc.print.report = fr_pur;
    doc.print.link = frpur_m;
    doc.print.reportNumber = 2;

    SetUpDocument();
    // Both supplier and requirement changes set emp_id, so whichever of the two is changed last
    // decides the employee.
    ChainChange(pur_m->declareField(QStringLiteral("mak_id")), [this](Field *f) { pur_mmak_idChange(f); });
    ChainChange(pur_m->declareField(QStringLiteral("sen_id")), [this](Field *f) { pur_msen_idChange(f); });
    ChainChange(pur_m->declareField(QStringLiteral("pln_m_id")), [this](Field *f) { pur_mpln_m_idChange(f); });
    ChainChange(pur_d->declareField(QStringLiteral("pds_id")), [this](Field *f) { pur_dpds_idChange(f); });
    ChainChange(pur_d->declareField(QStringLiteral("price")), [this](Field *f) { pur_dpriceChange(f); });
    EntryControls entry;
    entry.lookups = {{mak_id, QStringLiteral("mak")}, {emp_id, QStringLiteral("emp")}, {cur_id, QStringLiteral("cur")},
                     {DBEdit9, QStringLiteral("sen")}};
    SetUpEntry(pur_m, entry);
    DBEdit2->setToolTip(entry.lookups.first().tip);
    // Double-clicking the requirement box opens the requirement lookup, through DBEdit2DblClick,
    // which does nothing outside entry mode.
    connect(DBEdit2, &DbEdit::doubleClicked, this, [this] { Guarded([this] { DBEdit2DblClick(); }); });
    resize(950, 620);
}

// ------------------------------------------------------------------ header and lines

void Tpur::pur_mmak_idChange(Field *f)
{
    OpenSQL(m0->mak, Format(sel_MAK, {f->asString()}));
    // An unknown supplier leaves the employee and contact as they were.
    if (m0->mak->isEmpty()) return;
    pur_m->fieldByName(QStringLiteral("emp_id"))->setValue(m0->mak->fieldByName(QStringLiteral("emp_id"))->value());
    pur_m->fieldByName(QStringLiteral("contact_1"))->setValue(m0->mak->fieldByName(QStringLiteral("contact_1"))->value());
}

void Tpur::pur_msen_idChange(Field *f)
{
    OpenSQL(m0->sen, Format(sel_SEN, {f->asString()}));
    // An unknown clause code keeps the clause text already there.
    if (m0->sen->isEmpty()) return;
    pur_m->fieldByName(QStringLiteral("name1"))->setValue(m0->sen->fieldByName(QStringLiteral("name1"))->value());
}

void Tpur::pur_mpln_m_idChange(Field *f)
{
    // the requirement brings its order and employee; the supplier stays as it is
    OpenSQL(m1->ned_m, Format(sel_NED_M, {f->asString()}));
    // An unknown requirement changes nothing.
    if (m1->ned_m->isEmpty()) return;
    pur_m->fieldByName(QStringLiteral("ord_m_id"))->setValue(m1->ned_m->fieldByName(QStringLiteral("ord_m_id"))->value());
    pur_m->fieldByName(QStringLiteral("emp_id"))->setValue(m1->ned_m->fieldByName(QStringLiteral("emp_id"))->value());
}

void Tpur::DBEdit2DblClick()
{
    if (!entering()) return;
    OpenWindow(QStringLiteral("ned_m"), pur_m->fieldByName(QStringLiteral("pln_m_id")));
}

void Tpur::pur_dpds_idChange(Field *f)
{
    // the frame has already given the line the order's number, date and supplier
    OpenSQL(m0->pds, Format(sel_PDS, {f->asString()}));
    // An unknown product leaves name and unit unchanged.
    if (m0->pds->isEmpty()) return;
    pur_d->fieldByName(QStringLiteral("pds_name"))->setValue(m0->pds->fieldByName(QStringLiteral("pds_name"))->value());
    pur_d->fieldByName(QStringLiteral("uni_id"))->setValue(m0->pds->fieldByName(QStringLiteral("uni_id"))->value());
}

void Tpur::pur_dpriceChange(Field *)
{
    // Hooked to price alone and only while entering; quantity 3 at price 2.5 sets amount to 7.5.
    if (!entering()) return;
    pur_d->fieldByName(QStringLiteral("amount"))->setAsFloat(pur_d->fieldByName(QStringLiteral("qty"))->asFloat() *
                                                            pur_d->fieldByName(QStringLiteral("price"))->asFloat());
}

// ------------------------------------------------------------------ approval

void Tpur::Postings(bool approve, QVector<DataSet *> &)
{
    const QString key = pur_m->fieldByName(QStringLiteral("pur_m_id"))->asString();
    // a product gone from file has no row to take the quantity: say so and go on
    OpenSQL(m0->pds, Format(missing_PDS_of_PUR_D, {key}));
    for (m0->pds->first(); !m0->pds->eof(); m0->pds->next())
        MessageDlg(QStringLiteral("请注意：产品编号为 ") + m0->pds->fieldByName(QStringLiteral("pds_id"))->asString() +
                       QStringLiteral(" 的产品资料已经丢失，请求管理员查证！！"),
                   MsgType::Warning, mbOK);
    // One statement adds or subtracts the lines' quantities on the products' purchase quantity;
    // the key fills two places in the template, and writes is left as it is.
    cache->conn->execute(Format(approve ? add_PDS_pur_qty_of_PUR_D : sub_PDS_pur_qty_of_PUR_D, {key, key}));
}

// ------------------------------------------------------------------ print

void Tpur::PrintPrepare()
{
    // Opens the supplier row of this order and the company rows behind the mak and com links, and
    // opens the cached sets only if they are closed.
    OpenSQL(m0->mak, Format(sel_MAK, {pur_m->fieldByName(QStringLiteral("mak_id"))->asString()}));
    OpenSQL(m0->com, sel_COM_all);
    for (DataSet *cached : {cache->com, cache->emp})
        if (!cached->active()) cached->open();
    // The layout is reloaded from StandardLayout on every print, so each print starts from the
    // standard text.
    fr_pur->loadFromText(QString::fromUtf8(StandardLayout));
}

// ------------------------------------------------------------------ to a goods receipt

PrecheckFailure Tpur::receiptPrechecks()
{
    // Returns an empty failure when the order may be converted, otherwise the message, its type
    // and its button.
    const QString key = pur_m->fieldByName(QStringLiteral("pur_m_id"))->asString();
    // the order as the database holds it now
    WithoutScroll([&] { OpenSQL(pur_m, Format(sel_PUR_M, {key})); });
    HeaderScrolled();
    // When every line's remaining quantity is zero there is nothing left to receive.
    if (AllZero(pur_d, QStringLiteral("shengyu_qty")))
        return {QStringLiteral("该采购单中的物料已全部验收，您不能再次转验收单!如果是附加物料，请到验收单据中新增!!"),
                MsgType::Information, mbYes};
    OpenSQL(m1->i_i_m, Format(open_I_I_M_by_pur_m_id, {key}));
    // Any receipt of this order still waiting for approval blocks a new one.
    if (!m1->i_i_m->isEmpty())
        return {QStringLiteral("该采购单所转的验收单中有单据没有核准，请把单据核准后再转验收单!!"), MsgType::Warning, mbYes};
    return {};
}

QVector<DataSet *> Tpur::ConvertPurchaseToReceipt()
{
    DataSet *head = m1->i_i_m, *lines = m1->i_i_d;
    // NoKey opens both receipt sets without existing rows, so only the rows appended here are
    // returned for writing.
    OpenSQL(head, Format(sel_I_I_M, {NoKey}));
    OpenSQL(lines, Format(sel_I_I_D, {NoKey}));
    const QString key = pur_m->fieldByName(QStringLiteral("pur_m_id"))->asString();
    // The receipt's number comes from the receipt number template, not from the order's.
    const QString number = TargetNumber(like_I_I_M);
    const QDateTime today(Env::today(), QTime(0, 0));
    auto o = [this](const char *name) { return pur_m->fieldByName(QLatin1String(name)); };
    auto h = [head](const char *name) { return head->fieldByName(QLatin1String(name)); };
    head->append();
    h("i_i_m_id")->setAsString(number);
    h("key_man")->setAsString(AppMsg.UserId);
    h("key_date")->setAsDateTime(Env::now());
    h("i_i_m_time")->setAsDateTime(today);
    for (const char *name : {"mak_id", "emp_id", "pur_m_id", "ord_m_id", "sen_id", "name1", "remark", "cur_id"})
        h(name)->setValue(o(name)->value());
    // A receipt made from an order is always of the "转发" kind.
    h("style")->setAsString(QStringLiteral("转发"));
    head->post();

    // every product's location in one read
    QHash<QString, QVariant> location;
    // One read gives every ordered product's stock location, keyed case-folded so a product id
    // differing only in case still matches.
    OpenSQL(m0->pds, Format(sel_PDS_stk_of_PUR_D, {key}));
    for (m0->pds->first(); !m0->pds->eof(); m0->pds->next())
        location.insert(m0->pds->fieldByName(QStringLiteral("pds_id"))->asString().toCaseFolded(),
                        m0->pds->fieldByName(QStringLiteral("stk_id"))->value());
    auto d = [this](const char *name) { return pur_d->fieldByName(QLatin1String(name)); };
    auto l = [lines](const char *name) { return lines->fieldByName(QLatin1String(name)); };
    pur_d->disableControls();
    // The guard re-enables pur_d's controls on every way out of this function, including an
    // exception thrown inside the loop.
    struct Enable { DataSet *d; ~Enable() { d->enableControls(); } } enable{pur_d};
    for (pur_d->first(); !pur_d->eof(); pur_d->next()) {
        // a line received in full stays out; an over-received one goes in with its negative quantity
        if (d("shengyu_qty")->isNull() || d("shengyu_qty")->asFloat() == 0) continue;
        lines->append();
        l("i_i_m_id")->setAsString(number);
        for (const char *name : {"pds_id", "pds_name", "pur_d_time", "uni_id", "price", "remark", "memo_ch"})
            l(name)->setValue(d(name)->value());
        l("pur_m_id")->setAsString(key);
        l("pur_d_qty")->setValue(d("qty")->value());
        // The receipt line's quantity, due and already columns all start at the order line's
        // remaining quantity, while pur_d_qty keeps the full ordered quantity.
        for (const char *name : {"qty", "show_qty", "already_qty"}) l(name)->setValue(d("shengyu_qty")->value());
        // Amount is the remaining quantity times price in decimals, rounded to four places. 2.5 at
        // 3.20 gives 8.0000, and an over-received -1 at 3.20 gives -3.2000.
        l("amount")->setAsDecimal((Decimal::fromDouble(d("shengyu_qty")->asFloat()) * d("price")->asDecimal()).rounded(4));
        for (const char *name : {"shengyu_qty", "was_qty", "back_qty"}) l(name)->setAsFloat(0);
        // A product missing from the location read gets a null stock location.
        l("stk_id")->setValue(location.value(d("pds_id")->asString().toCaseFolded()));
        lines->post();
    }
    // The frame writes the receipt header and lines returned here.
    return {head, lines};
}
