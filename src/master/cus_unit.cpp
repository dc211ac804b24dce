/*
 * Builds the customer window on the shared partner form. It declares the customer columns and
 * their labels, and looks up names for the salesperson, footer, clause and shipping-company codes
 * from cached tables. The fields are laid out on a basic page and an accounts page. The master
 * settings name cus_id as the key, list the required boxes, and hand the salesperson and clause
 * boxes to SetUpPartner. A new customer gets a default currency, sales kind and category before
 * the payment defaults run.
 */
#include "cus_unit.h"

#include <datamodules.h>
#include <pub_unit.h>

QPointer<Tcus> cus;

Tcus::Tcus(QWidget *owner) : TpartnerForm(owner, QStringLiteral("cus"), QStringLiteral("CUS"))
{
    setCaption(QStringLiteral("客户资料"));
    // Inside Tcus the name cus means the member dataset, which hides the global window pointer, so
    // this binds the form's query.
    cus = query;
    DeclarePartnerFields();
    // Each pair is a column and its display label, and all of them are declared in the one loop
    // that follows.
    const QList<QPair<const char *, const char *>> labels{
        {"cus_id", "客户代号*"}, {"cus_name", "客户简称*"}, {"style", "区分*"}, {"domain", "网站"}, {"emp_id", "负责业务"},
        {"comm_cus", "收用比率"}, {"comm_emp", "付用比率"}, {"frt_mak_id", "船公司"}, {"style_1", "类别区分"},
        {"postid", "邮政编号"}, {"cash_date", "寄单日期"}};
    for (const auto &l : labels) cus->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // Both commission rates show two decimals, so 12.5 shows as 12.50. A second declareField on a
    // column already declared is used here only to set its format.
    for (const char *f : {"comm_cus", "comm_emp"}) cus->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#.00"));
    // Each lookup pairs a cus column with a key in a cached table and shows a third column of the
    // matching row. For example, emp_name is the name_ch of the cache->emp row whose emp_id equals
    // cus.emp_id.
    cus->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                        QStringLiteral("name_ch"))->setDisplayLabel(QStringLiteral("业务姓名"));
    cus->addLookupField(QStringLiteral("sgn_name"), QStringLiteral("sgn_id"), cache->sgn, QStringLiteral("sgn_id"),
                        QStringLiteral("sgn_name"))->setDisplayLabel(QStringLiteral("表尾名称"));
    cus->addLookupField(QStringLiteral("sen_name"), QStringLiteral("sen_id"), cache->sen, QStringLiteral("sen_id"),
                        QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("条文内容"));
    // The shipping company is keyed by frt_mak_id in cus but by mak_id in cache->mak.
    cus->addLookupField(QStringLiteral("frt_mak_name"), QStringLiteral("frt_mak_id"), cache->mak, QStringLiteral("mak_id"),
                        QStringLiteral("mak_name"))->setDisplayLabel(QStringLiteral("船公司名称"));

    // "基本资料"
    QWidget *p1 = pan_main_1;
    QGridLayout *g = PageGrid(p1);
    // Makes an edit box on the basic page, bound to the named column.
    auto e = [this, p1](const char *f) { return Edit(p1, QLatin1String(f)); };
    cus_id = e("cus_id");
    cus_name = e("cus_name");
    style = e("style");
    com_id = e("com_id");
    // the shared boxes come next, so Enter moves through the page in its order
    PlaceAddressBlock(p1, g, QStringLiteral("网    站"));
    emp_id = e("emp_id");
    emp_name = LookupLabel(p1, QStringLiteral("emp_name"));
    contact_1 = e("contact_1");
    contact_2 = e("contact_2");
    // The grade offers the letters A to E.
    glo = Pick(p1, QStringLiteral("glo"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
    text = Memo(p1, QStringLiteral("text"));
    text->setMaximumHeight(46);
    Place(g, 0, 0, QStringLiteral("客户代号"), cus_id);
    Place(g, 0, 1, QStringLiteral("客户简称"), cus_name);
    Place(g, 0, 2, QStringLiteral("区    分"), style);
    Place(g, 0, 3, QStringLiteral("统一编号"), com_id);
    // The address block sits between row 0 and row 8, so the salesperson row starts at 8.
    Place(g, 8, 2, QStringLiteral("负责业务"), emp_id);
    Place(g, 8, 3, QStringLiteral("业务姓名"), emp_name);
    Place(g, 9, 0, QStringLiteral("联络人_1"), contact_1);
    Place(g, 9, 1, QStringLiteral("联络人_2"), contact_2);
    Place(g, 9, 2, QStringLiteral("类    别"), glo);
    // The memo spans four columns of the last row.
    Place(g, 10, 0, QStringLiteral("其他资料"), text, 4);

    // "帐务资料"
    tbl_main_2 = AddPage(QStringLiteral("帐务资料"));
    QWidget *p2 = tbl_main_2;
    QGridLayout *a = PageGrid(p2);
    auto e2 = [this, p2](const char *f) { return Edit(p2, QLatin1String(f)); };
    sen_id = e2("sen_id");
    sen_name = LookupLabel(p2, QStringLiteral("sen_name"));
    // The timing choices are numbered 1, 6, 7 and 8 and the methods 1 to 5 in their own text.
    pay_day = Pick(p2, QStringLiteral("pay_day"), {QStringLiteral("1.出货前"), QStringLiteral("6.到货时"), QStringLiteral("7.到货后"), QStringLiteral("8.月结帐")});
    how_pay = Pick(p2, QStringLiteral("how_pay"), {QStringLiteral("1.现金"), QStringLiteral("2.月结"), QStringLiteral("3.月结30天"),
                                                   QStringLiteral("4.月结60天"), QStringLiteral("5.月结90天")});
    close_day = e2("close_day");
    cash_date = e2("cash_date");
    cur_id = e2("cur_id");
    credit = e2("credit");
    price = e2("price");
    tax = e2("tax");
    sgn_id = e2("sgn_id");
    sgn_name = LookupLabel(p2, QStringLiteral("sgn_name"));
    bank = e2("bank");
    bank_no = e2("bank_no");
    Place(a, 0, 0, QStringLiteral("条文代号"), sen_id);
    Place(a, 0, 1, QStringLiteral("条文内容"), sen_name, 3);
    Place(a, 1, 0, QStringLiteral("付款时间"), pay_day);
    Place(a, 1, 1, QStringLiteral("付款方式"), how_pay);
    Place(a, 1, 2, QStringLiteral("结算日期"), close_day);
    Place(a, 1, 3, QStringLiteral("寄单日期"), cash_date);
    Place(a, 2, 0, QStringLiteral("币别代号"), cur_id);
    Place(a, 2, 1, QStringLiteral("信用额度"), credit);
    Place(a, 2, 2, QStringLiteral("价格条件"), price);
    Place(a, 2, 3, QStringLiteral("营业税率"), tax);
    Place(a, 3, 0, QStringLiteral("表尾代号"), sgn_id);
    Place(a, 3, 1, QStringLiteral("表尾名称"), sgn_name);
    Place(a, 4, 0, QStringLiteral("银行名称"), bank, 2);
    Place(a, 4, 2, QStringLiteral("银行帐号"), bank_no, 2);
    // Row 5 is empty and takes the extra height, which keeps rows 0 to 4 at the top of the page.
    a->setRowStretch(5, 1);

    BrowseColumns({{QStringLiteral("cus_id"), QString(), 80}, {QStringLiteral("cus_name"), QString(), 110},
                   {QStringLiteral("name_ch"), QString(), 180}, {QStringLiteral("tel_1"), QString(), 110},
                   {QStringLiteral("emp_id"), QString(), 70}, {QStringLiteral("emp_name"), QString(), 80},
                   {QStringLiteral("cur_id"), QString(), 60}});
    resize(860, 600);

    master.funCode = QStringLiteral("231");
    master.keyField = QStringLiteral("cus_id");
    master.addTemplate = sel_CUS;
    master.keyTemplate = key_CUS;
    // Each pair is a box that may not be left empty and the message shown for it.
    master.required = {{cus_id, QStringLiteral("客户代号一定要输入!!")},
                       {cus_name, QStringLiteral("客户简称一定要输入!!")},
                       {emp_id, QStringLiteral("负责业务一定要输入!!")}};
    master.editBeforeSave = true;
    master.caption = QStringLiteral("客户资料");
    master.addFocus = cus_id;
    // SetUpPartner receives the salesperson box, the clause box and the message shown when someone
    // tries to change the customer code.
    SetUpPartner(emp_id, sen_id, QStringLiteral("客户代号不可修改 !!!"));
}

void Tcus::NewRecord()
{
    // A new customer starts with currency NTD, sales kind 外销 and category 成品, and then
    // PaymentDefaults runs.
    cus->fieldByName(QStringLiteral("cur_id"))->setAsString(QStringLiteral("NTD"));
    cus->fieldByName(QStringLiteral("style"))->setAsString(QStringLiteral("外销"));
    cus->fieldByName(QStringLiteral("style_1"))->setAsString(QStringLiteral("成品"));
    PaymentDefaults();
}
