/*
 * Edits quotations to one customer, with header rows in QTO_M and line rows in QTO_D, prints them,
 * and turns the current quotation into a sales order. The constructor declares both data sets'
 * fields and lookups, lays out the header page and the lines grid, and fills the doc description
 * the inherited form works from, including one conversion whose prechecks and build are
 * orderPrechecks and QtoToOrder. Change hooks fill a line from its product and keep each line's
 * amount equal to price times quantity plus the sample and tooling fees. Printing loads one of two
 * text layouts into the same report, whose data links read qto_m, qto_d and the shared cus and com
 * sets.
 */
#include "qto_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <prnp_unit.h>
#include <pub_unit.h>
#include <report/preview.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QLabel>
#include <QLineEdit>
#include <QSet>

// Global handle to the open form; as a QPointer it reads null once the form has been deleted.
QPointer<Tqto> qto;

// Bracketed names resolve through the data link names registered in the constructor (qto_m, qto_d,
// cus, com), so renaming a link breaks these references. The MasterData band starts a new page per
// quotation. The payment line maps cus.how_pay codes '1' to '5' to text and prints nothing for any
// other code.
const char *Tqto::StandardLayout = R"LAYOUT(report version=1 title="报价单"
page size=A4 margins=10,10,10,10
band MasterData height=88 link=qto_m newpage=yes
  text 0,0,190,10 "报   价   单" font=",16,bold" align=center
  text 0,11,190,6 "[com.name_ch]" align=center
  text 0,17,190,6 "[com.name_en1]" align=center
  text 0,23,190,6 "[com.add_ch1]  TEL:[com.tel_1]  FAX:[com.fax_1]" align=center
  text 0,29,190,6 "[com.add_ch2]  TEL:[com.tel_2]  FAX:[com.fax_2]" align=center
  text 0,37,95,6 "TO    :[cus.name_ch]"
  text 95,37,95,6 "FROM  :[com.name_ch]"
  text 0,43,95,6 "ATTN  :[cus.contact_1]"
  text 95,43,95,6 "DATE  :[qto_m.qto_m_time|yyyy/mm/dd]"
  text 0,49,95,6 "TEL NO:[cus.tel_1]"
  text 95,49,95,6 "PAGE  :[PAGE#]"
  text 0,55,95,6 "FAX NO:[cus.fax_1]"
  text 95,55,95,6 "REF NO:[qto_m.qto_m_id]"
  text 0,66,24,10 "产品编号" frame=all fill=#e8e8e8 align=center
  text 24,66,34,10 "产品名称" frame=all fill=#e8e8e8 align=center
  text 58,66,12,10 "单位" frame=all fill=#e8e8e8 align=center
  text 70,66,16,10 "货别" frame=all fill=#e8e8e8 align=center
  text 86,66,18,10 "样品费用" frame=all fill=#e8e8e8 align=center
  text 104,66,18,10 "工模费用" frame=all fill=#e8e8e8 align=center
  text 122,66,20,10 "最小订购量" frame=all fill=#e8e8e8 align=center
  text 142,66,18,10 "单价" frame=all fill=#e8e8e8 align=center
  text 160,66,30,10 "备注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=qto_d
  text 0,0,24,6 "[qto_d.pds_id]" frame=all
  text 24,0,34,6 "[qto_d.pds_name]" frame=all
  text 58,0,12,6 "[qto_d.uni_name]" frame=all
  text 70,0,16,6 "[qto_d.glo_name]" frame=all
  text 86,0,18,6 "[qto_d.swatch|#,##0.00]" frame=all align=right
  text 104,0,18,6 "[qto_d.modulo|#,##0.00]" frame=all align=right
  text 122,0,20,6 "[qto_d.qty|#,##0.00]" frame=all align=right
  text 142,0,18,6 "[qto_d.price|#,##0.00]" frame=all align=right
  text 160,0,30,6 "[qto_d.remark]" frame=all
band DetailFooter height=76
  text 0,3,190,6 "交 货 期:[qto_m.shipdate]"
  text 0,9,190,6 "做样时间:[qto_m.ship1date]"
  text 0,15,190,6 "付款方式:[IIF(cus.how_pay = '1', '现金', IIF(cus.how_pay = '2', '月结', IIF(cus.how_pay = '3', '月结30天', IIF(cus.how_pay = '4', '月结60天', IIF(cus.how_pay = '5', '月结90天', '')))))]"
  text 0,21,190,6 "币   别:[qto_m.cur_name]"
  text 0,27,190,6 "注   明:[qto_m.remark]"
  line 10,48,80,48
  line 110,48,180,48
  text 10,49,70,6 "(本公司签署及盖章)" align=center
  text 110,49,70,6 "(订购商签署及盖章)" align=center
  text 0,58,190,12 "注明：请在订做样品、订货前确定此报价单的价格及各项条款可否接受，并确认签名传回，谢谢！" wrap=yes
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页，共[TOTALPAGES]页" align=center
)LAYOUT";

// Builds the traditional-script layout by plain text replacement on StandardLayout. Both searches
// must match StandardLayout character for character; if the title font or the page line there is
// edited, the replacement silently does nothing and the standard fonts print.
QString Tqto::TraditionalLayout()
{
    QString text = QString::fromUtf8(StandardLayout);
    // The title keeps its size and weight and only gains a font family.
    text.replace(QStringLiteral("font=\",16,bold\""), QStringLiteral("font=\"经典标宋繁,16,bold\""));
    // every other text takes the font too
    text.replace(QStringLiteral("page size=A4 margins=10,10,10,10"),
                 QStringLiteral("page size=A4 margins=10,10,10,10\nfont family=\"经典标宋繁\" size=10"));
    return text;
}

Tqto::Tqto(QWidget *owner) : TdocForm(owner)
{
    setCaption(QStringLiteral("报价资料"));
    qto_m = NewQuery("qto_m", "select * from QTO_M");
    qto_d = NewQuery("qto_d", "select * from QTO_D");
    // DS serves the header set and DS1 the lines set.
    DS->setDataSet(qto_m);
    DS1->setDataSet(qto_d);

    const QList<QPair<const char *, const char *>> headLabels{
        {"qto_m_id", "报价单号"}, {"qto_m_time", "报价时间"}, {"cus_id", "客户代号"}, {"emp_id", "负责业务"},
        {"cur_id", "币别代号"}, {"shipdate", "交货期"}, {"ship1date", "做样品期"}, {"remark", "备注"}};
    for (const auto &l : headLabels) qto_m->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // declareField is called again on an already declared name to reach the same field, here to
    // set its date format.
    qto_m->declareField(QStringLiteral("qto_m_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    // cus_name is read from cache->cus by cus_id; the customer name box on the page does not use
    // it and is filled by showCustomer instead.
    qto_m->addLookupField(QStringLiteral("cus_name"), QStringLiteral("cus_id"), cache->cus, QStringLiteral("cus_id"),
                          QStringLiteral("cus_name"))->setDisplayLabel(QStringLiteral("客户名称"));
    qto_m->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                          QStringLiteral("name_ch"))->setDisplayLabel(QStringLiteral("负责业务"));
    qto_m->addLookupField(QStringLiteral("cur_name"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"),
                          QStringLiteral("cur_name"))->setDisplayLabel(QStringLiteral("币别"));

    const QList<QPair<const char *, const char *>> lineLabels{
        {"qto_m_id", "报价单号"}, {"pds_id", "产品编号"}, {"pds_name", "产品名称"}, {"memo_ch", "中文描述"},
        {"uni_id", "单位编号"}, {"glo_id", "产品类别"}, {"qty", "最小订购量"}, {"price", "单价"},
        {"swatch", "样品费用"}, {"modulo", "工模费用"}, {"amount", "合计"}, {"remark", "备注"}};
    for (const auto &l : lineLabels) qto_d->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // These five line fields display two decimals, while amount is stored rounded to four in
    // amountChange, so the grid can hide the last two digits.
    for (const char *f : {"qty", "price", "swatch", "modulo", "amount"})
        qto_d->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.00"));
    qto_d->addLookupField(QStringLiteral("uni_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"),
                          QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("单位"));
    qto_d->addLookupField(QStringLiteral("glo_name"), QStringLiteral("glo_id"), cache->glo, QStringLiteral("glo_id"),
                          QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("货别"));

    // ---- "基本资料"
    QWidget *p = pan_main_1;
    QGridLayout *g = PageGrid(p);
    qto_m_id = Edit(p, QStringLiteral("qto_m_id"));
    qto_m_id->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    qto_m_time = Edit(p, QStringLiteral("qto_m_time"));
    btnord_m_time = DateButton(p, QStringLiteral("qto_m_time"));
    btnord_m_time->setObjectName(QStringLiteral("btnord_m_time"));
    cus_id = Edit(p, QStringLiteral("cus_id"));
    // Not bound to a field: showCustomer fills it from m0->cus, so it shows whatever the last
    // customer read returned.
    cus_name_box = new QLineEdit(p);
    cus_name_box->setObjectName(QStringLiteral("cus_name"));
    cus_name_box->setReadOnly(true);
    cus_name_box->setFocusPolicy(Qt::NoFocus);
    emp_id = Edit(p, QStringLiteral("emp_id"));
    emp_id->setStyleSheet(QStringLiteral("background-color: #ffffe1;"));
    emp_name = LookupLabel(p, QStringLiteral("emp_name"));
    cur_id = Edit(p, QStringLiteral("cur_id"));
    cur_name = LookupLabel(p, QStringLiteral("cur_name"));
    shipdate = Edit(p, QStringLiteral("shipdate"));
    ship1date = Edit(p, QStringLiteral("ship1date"));
    remark = Edit(p, QStringLiteral("remark"));
    // froms and tos are bound fields; NewRecord fills froms with the company name and
    // qto_mcus_idChange fills tos with the customer's name_ch.
    froms = Edit(p, QStringLiteral("froms"));
    tos = Edit(p, QStringLiteral("tos"));
    // Also unbound and read-only; showCustomer fills it with the customer's contact_1.
    contact = new QLineEdit(p);
    contact->setObjectName(QStringLiteral("contact"));
    contact->setReadOnly(true);
    contact->setFocusPolicy(Qt::NoFocus);
    Place(g, 0, 0, QStringLiteral("报价单号"), qto_m_id);
    Place(g, 0, 1, QStringLiteral("报价时间"), qto_m_time);
    g->addWidget(btnord_m_time, 0, 4);
    Place(g, 1, 0, QStringLiteral("客户代号"), cus_id);
    Place(g, 1, 1, QStringLiteral("客户名称"), cus_name_box);
    Place(g, 2, 0, QStringLiteral("负责业务"), emp_id);
    Place(g, 2, 1, QStringLiteral("业务姓名"), emp_name);
    Place(g, 3, 0, QStringLiteral("币别代号"), cur_id);
    Place(g, 3, 1, QStringLiteral("币    别"), cur_name);
    Place(g, 4, 0, QStringLiteral("交 货 期"), shipdate, 2);
    Place(g, 5, 0, QStringLiteral("做样品期"), ship1date, 2);
    Place(g, 6, 0, QStringLiteral("备    注"), remark, 2);
    Place(g, 7, 0, QStringLiteral("FROM"), froms);
    Place(g, 8, 0, QStringLiteral("TO"), tos);
    Place(g, 8, 1, QStringLiteral("联络人"), contact);
    // The empty row below the last field takes the spare height, keeping the fields at the top.
    g->setRowStretch(9, 1);

    // ---- "产品资料"
    TabSheet2 = TabSheet1;
    PageControl->setTabText(PageControl->indexOf(TabSheet1), QStringLiteral("产品资料"));
    // uni_name and glo_name are lookup fields; the grid lookups set below let them be picked while
    // writing uni_id and glo_id.
    BrowseColumns({{QStringLiteral("pds_id"), QString(), 110, false, true},
                   {QStringLiteral("pds_name"), QString(), 150},
                   {QStringLiteral("uni_name"), QString(), 60, true, true},
                   {QStringLiteral("glo_name"), QString(), 70, true, true},
                   {QStringLiteral("swatch"), QString(), 80},
                   {QStringLiteral("modulo"), QString(), 80},
                   {QStringLiteral("qty"), QString(), 80},
                   {QStringLiteral("price"), QString(), 80},
                   {QStringLiteral("remark"), QString(), 150}}, qto_d);

    // ---- the print button's menu: the same print in two scripts
    Print->setText(QStringLiteral("列印"));
    PrintMenu = new QMenu(this);
    search_d1 = PrintMenu->addAction(QStringLiteral("简体报表"));
    search_d1->setObjectName(QStringLiteral("search_d1"));
    connect(search_d1, &QAction::triggered, this, [this] { Guarded([this] { search_d1Click(); }); });
    N1 = PrintMenu->addAction(QStringLiteral("繁体报表"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, [this] { Guarded([this] { N1Click(); }); });
    Print->setMenu(PrintMenu);
    // With this popup mode, pressing the main part of the button triggers the button itself, while
    // its arrow opens the two print choices.
    Print->setPopupMode(QToolButton::MenuButtonPopup);
    frReport = new Report(this);
    frQto_m = new ReportDataLink(QStringLiteral("qto_m"), qto_m, this);
    frQto_d = new ReportDataLink(QStringLiteral("qto_d"), qto_d, this);
    frCus = new ReportDataLink(QStringLiteral("cus"), m0->cus, this);
    frCom = new ReportDataLink(QStringLiteral("com"), m0->com, this);
    // cus and com give the report only their current record, so printLayout rereads them before
    // printing in print mode.
    frCus->setRange(ReportDataLink::CurrentRecord);
    frCom->setRange(ReportDataLink::CurrentRecord);
    for (ReportDataLink *l : {frQto_m, frQto_d, frCus, frCom}) frReport->addDataLink(l);

    // ---- the frames
    doc.header = qto_m;
    doc.lines = qto_d;
    doc.funCode = QStringLiteral("302");
    doc.keyField = QStringLiteral("qto_m_id");
    doc.dateField = QStringLiteral("qto_m_time");
    doc.headerTemplate = sel_QTO_M;
    doc.linesTemplate = sel_QTO_D;
    doc.numberTemplate = like_QTO_M;
    doc.keyBox = qto_m_id;
    // The entries ending in true name line fields; qty fails only when it is zero, the others when
    // their text is empty.
    doc.required = {{QStringLiteral("cus_id"), QStringLiteral("客户代号一定要输入!!")},
                    {QStringLiteral("emp_id"), QStringLiteral("负责业务一定要输入!!")},
                    {QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("qty"), QStringLiteral("最小订购量一定要输入!!"), RequiredTest::ZeroNumber, true}};
    // the product is tested at the conversion, not as it is typed
    doc.checks = {{QStringLiteral("qto_m_id"), key_QTO_M, true, QStringLiteral("订单编号已经存在!")},
                  {QStringLiteral("cus_id"), key_CUS, false, QStringLiteral("客户编号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("业务代号不存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!!")},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位编号不存在!"), true},
                  {QStringLiteral("glo_id"), key_GLO, false, QStringLiteral("货别不存在!"), true}};
    // pds_id is picked from the pds lookup; the other two grid columns show names but store the
    // chosen uni_id and glo_id.
    doc.gridLookups = {{QStringLiteral("pds_id"), QStringLiteral("pds"), QStringLiteral("pds_id"), QStringLiteral("pds")},
                       {QStringLiteral("uni_name"), QStringLiteral("uni"), QStringLiteral("uni_id")},
                       {QStringLiteral("glo_name"), QStringLiteral("glo"), QStringLiteral("glo_id")}};
    doc.copyOffered = false;   // no copy of its own: the inherited one only changes the mode
    doc.approveFailure = QStringLiteral("主机复核失败 !!");
    doc.withdrawFailure = QStringLiteral("主机复核失败 !!");

    // orderPrechecks runs first, and a failure it returns stops the conversion before QtoToOrder
    // builds anything.
    Conversion &order = doc.conversions[1];
    order.caption = QStringLiteral("订单");
    order.counterField = QStringLiteral("ord");
    order.counterWidth = 3;
    order.askRepeated = true;
    order.waitWindow = true;
    order.failureText = QStringLiteral("主机转订单失败 !!");
    order.prechecks = [this] { return orderPrechecks(); };
    order.build = [this] { return QtoToOrder(); };

    // the print button only sets the mode; its menu prints
    doc.print.offered = false;

    SetUpDocument();
    ChainChange(qto_m->declareField(QStringLiteral("cus_id")), [this](Field *f) { qto_mcus_idChange(f); });
    ChainChange(qto_d->declareField(QStringLiteral("pds_id")), [this](Field *f) { qto_dpds_idChange(f); });
    // Each of the four inputs to a line's amount recomputes it whenever it changes.
    for (const char *f : {"qty", "price", "swatch", "modulo"})
        ChainChange(qto_d->declareField(QLatin1String(f)), [this](Field *x) { amountChange(x); });
    EntryControls entry;
    entry.lookups = {{cus_id, QStringLiteral("cus")}, {emp_id, QStringLiteral("emp")}, {cur_id, QStringLiteral("cur")}};
    SetUpEntry(qto_m, entry);
    resize(900, 600);
}

// ------------------------------------------------------------------ header

void Tqto::NewRecord()
{
    // All company rows are read and the first row's name_ch becomes the new quotation's FROM text.
    OpenSQL(m0->com, sel_COM_all);
    m0->com->first();
    qto_m->fieldByName(QStringLiteral("froms"))->setValue(m0->com->fieldByName(QStringLiteral("name_ch"))->value());
}

void Tqto::showCustomer()
{
    // An inactive or empty customer set clears both boxes, so a previous customer's name and
    // contact are not left on screen.
    const bool found = m0->cus->active() && !m0->cus->isEmpty();
    contact->setText(found ? m0->cus->fieldByName(QStringLiteral("contact_1"))->asString() : QString());
    cus_name_box->setText(found ? m0->cus->fieldByName(QStringLiteral("cus_name"))->asString() : QString());
}

void Tqto::AfterScrolled()
{
    // Each scroll rereads the customer of the current quotation, so the name and contact boxes
    // follow the record.
    const QString code = qto_m->active() && !qto_m->isEmpty() ? qto_m->fieldByName(QStringLiteral("cus_id"))->asString() : QString();
    OpenSQL(m0->cus, Format(sel_CUS, {code}));
    showCustomer();
}

void Tqto::qto_mcus_idChange(Field *f)
{
    OpenSQL(m0->cus, Format(sel_CUS, {f->asString()}));
    // An unknown customer code leaves emp_id and tos as they were; only the two display boxes
    // change.
    if (!m0->cus->isEmpty()) {
        qto_m->fieldByName(QStringLiteral("emp_id"))->setValue(m0->cus->fieldByName(QStringLiteral("emp_id"))->value());
        // tos takes the customer's name_ch, while the name box shows cus_name.
        qto_m->fieldByName(QStringLiteral("tos"))->setValue(m0->cus->fieldByName(QStringLiteral("name_ch"))->value());
    }
    showCustomer();
}

// ------------------------------------------------------------------ lines

void Tqto::qto_dpds_idChange(Field *f)
{
    // The line takes the header's current number each time its product changes, which ties it to
    // the quotation being edited.
    qto_d->fieldByName(QStringLiteral("qto_m_id"))->setValue(qto_m->fieldByName(QStringLiteral("qto_m_id"))->value());
    OpenSQL(m0->pds, Format(sel_PDS, {f->asString()}));
    // An unknown product leaves unit, name, class and quantity as typed.
    if (m0->pds->isEmpty()) return;
    for (const char *name : {"uni_id", "pds_name", "glo_id"})
        qto_d->fieldByName(QLatin1String(name))->setValue(m0->pds->fieldByName(QLatin1String(name))->value());
    // the units per box replace what was typed
    qto_d->fieldByName(QStringLiteral("qty"))->setValue(m0->pds->fieldByName(QStringLiteral("box"))->value());
}

void Tqto::amountChange(Field *)
{
    auto d = [this](const char *name) { return qto_d->fieldByName(QLatin1String(name))->asDecimal(); };
    // Fees are added once per line, not per unit. Example: price 2.5, qty 100, swatch 50, modulo
    // 200 gives 2.5*100+50+200 = 500.
    qto_d->fieldByName(QStringLiteral("amount"))->setAsDecimal((d("price") * d("qty") + d("swatch") + d("modulo")).rounded(4));
}

// ------------------------------------------------------------------ print

void Tqto::printLayout(const QString &layout)
{
    // Only in mode "p" are the customer and company reread here; in any other mode the report uses
    // whatever rows those sets already hold.
    if (mode == QLatin1String("p")) {
        OpenSQL(m0->cus, Format(sel_CUS, {qto_m->fieldByName(QStringLiteral("cus_id"))->asString()}));
        OpenSQL(m0->com, sel_COM_all);
    }
    // One Report object serves both menu choices; loading the text each time makes the chosen
    // script take effect.
    frReport->loadFromText(layout);
    // The function code passed here is the same as doc.funCode.
    PrintReport(frReport, frQto_m, QStringLiteral("302"), 1);
}

void Tqto::search_d1Click() { printLayout(QString::fromUtf8(StandardLayout)); }
void Tqto::N1Click() { printLayout(TraditionalLayout()); }

// ------------------------------------------------------------------ to an order

PrecheckFailure Tqto::orderPrechecks()
{
    // the products on file, in one read; a line whose product is not listed stops the conversion
    OpenSQL(m0->pds, Format(sel_PDS_of_QTO_D, {qto_m->fieldByName(QStringLiteral("qto_m_id"))->asString()}));
    // Codes are compared in lower case, so a line code "AB1" matches a product filed as "ab1".
    QSet<QString> onFile;
    for (m0->pds->first(); !m0->pds->eof(); m0->pds->next())
        onFile.insert(m0->pds->fieldByName(QStringLiteral("pds_id"))->asString().toLower());
    QString list;
    for (qto_d->first(); !qto_d->eof(); qto_d->next()) {
        const QString product = qto_d->fieldByName(QStringLiteral("pds_id"))->asString();
        // An empty product code also counts as missing and adds only a line break; a code used on
        // several lines is listed once per line.
        if (product.isEmpty() || !onFile.contains(product.toLower())) list += product + QLatin1Char('\r');
    }
    // A default PrecheckFailure lets the conversion go on.
    if (list.isEmpty()) return {};
    // The message is shown as an error with a Yes button and the conversion is stopped.
    return {QStringLiteral("　　　　　　　严重错误！！\r编号为: \r") + list +
                QStringLiteral(" 的产品还没有基本资料!!请建好基本资料后再转单!!"),
            MsgType::Error, mbYes};
}

QVector<DataSet *> Tqto::QtoToOrder()
{
    // The two order sets filled below are the ones returned at the end.
    DataSet *head = m1->ord_m, *lines = m1->ord_d;
    OpenSQL(head, Format(sel_ORD_M, {NoKey}));
    OpenSQL(lines, Format(sel_ORD_D, {NoKey}));
    // One new order number is used for the header and for every line.
    const QString number = TargetNumber(like_ORD_M);
    // Today at midnight: the order date on header and lines, and the base of each line's date
    // seven days later, while key_date keeps the current time.
    const QDateTime today(Env::today(), QTime(0, 0));
    auto q = [this](const char *name) { return qto_m->fieldByName(QLatin1String(name)); };
    head->append();
    auto h = [head](const char *name) { return head->fieldByName(QLatin1String(name)); };
    h("ord_m_id")->setAsString(number);
    h("key_man")->setAsString(AppMsg.UserId);
    h("key_date")->setAsDateTime(Env::now());
    h("ord_m_time")->setAsDateTime(today);
    // qto_m_id is carried into the order header, linking the order back to this quotation.
    for (const char *name : {"cus_id", "emp_id", "qto_m_id", "remark", "cur_id"}) h(name)->setValue(q(name)->value());
    head->post();

    auto d = [this](const char *name) { return qto_d->fieldByName(QLatin1String(name)); };
    auto l = [lines](const char *name) { return lines->fieldByName(QLatin1String(name)); };
    for (qto_d->first(); !qto_d->eof(); qto_d->next()) {
        lines->append();
        l("ord_m_id")->setAsString(number);
        for (const char *name : {"pds_id", "pds_name", "uni_id", "price", "qty", "remark"}) l(name)->setValue(d(name)->value());
        // The remaining quantity starts at the full ordered quantity, and the moved quantity
        // starts at zero.
        l("shengyu_qty")->setValue(d("qty")->value());
        l("ord_d_time")->setAsDateTime(today.addDays(7));
        l("i_o_qty")->setAsInteger(0);
        // The two fees are merged into other_outlay; with the example above, 50+200 = 250.
        l("other_outlay")->setAsDecimal(d("swatch")->asDecimal() + d("modulo")->asDecimal());
        // amount is copied unchanged, so it already includes the fees that other_outlay also holds
        // (500 in the example).
        l("amount")->setValue(d("amount")->value());
        // as a line typed in the order window: the order's customer and date
        l("cus_id")->setValue(q("cus_id")->value());
        l("ord_m_time")->setAsDateTime(today);
        lines->post();
    }
    // The header set comes first and the lines set second.
    return {head, lines};
}
