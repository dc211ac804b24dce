/*
 * Builds the supplier window on the partner form. The basic page holds the code, the names, the
 * buying employee, contacts and a memo around a shared address block. The finance page holds the
 * account, the clause, payment terms, currency, credit and bank. The constructor declares the
 * labels and lookup fields, lays out both pages and the browse columns, and fills master before
 * handing the code boxes to SetUpPartner. CopiedColumns feeds the copy list, and NewRecord sets
 * the defaults each time Add runs.
 */
#include "mak_unit.h"

#include <datamodules.h>
#include <pub_unit.h>

QPointer<Tmak> mak;

QStringList Tmak::CopiedColumns()
{
    // One space-separated string is split into column names. mak_id is absent from it, so a copy
    // does not carry the supplier code.
    return QStringLiteral(
               "mak_name style pur_mak name_ch add_ch1 add_ch2 add_ch3 add_ch4 name_en1 name_en2 add_en1 add_en2 add_en3 "
               "add_en4 country city dest tel_1 tel_2 fax_1 fax_2 email_1 email_2 domain boss bossbirth bossmobil bossbb "
               "image contact_1 con1birth con1mobil con1bb image_1 contact_2 con2birth con2mobil con2bb image_2 com_id "
               "object cashier cash_date sen_id sgn_id emp_id cur_id credit glo grade prc_grade price pay_day d_a "
               "pay_close close_day how_pay pay_long tax comm_mak comm_emp text frt_mak_id ship_to1")
        .split(QLatin1Char(' '));
}

Tmak::Tmak(QWidget *owner) : TpartnerForm(owner, QStringLiteral("mak"), QStringLiteral("MAK"))
{
    setCaption(QStringLiteral("厂商资料"));
    mak = query;
    // Declares the fields common to the partner windows before this window's own labels.
    DeclarePartnerFields();
    const QList<QPair<const char *, const char *>> labels{
        {"mak_id", "厂商代号*"}, {"mak_name", "厂商简称*"}, {"style", "内外区分*"}, {"pur_mak", "购制区分"},
        {"domain", "网域"}, {"emp_id", "负责采购*"}, {"cur_id", "币别代号*"}, {"comm_mak", "付用比率"},
        {"comm_emp", "购用比率"}, {"frt_mak_id", "交货地点"}, {"postid", "邮编区号"}, {"cash_date", "寄单每月"},
        {"con1mobil", "联络电话"}};
    // The literals hold UTF-8 Chinese text, so the labels go through fromUtf8, while the ASCII
    // field names go through QLatin1String.
    for (const auto &l : labels) mak->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // Both commission ratios display with two decimals.
    for (const char *f : {"comm_mak", "comm_emp"}) mak->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#.00"));
    // emp_name is a lookup rather than a column of the table: it takes emp_id, finds that employee
    // in the cached employee set, and shows its name_ch.
    mak->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                        QStringLiteral("name_ch"))->setDisplayLabel(QStringLiteral("采购姓名"));
    // sen_name works the same way: it finds sen_id in the cached clause set and shows that row's
    // name1.
    mak->addLookupField(QStringLiteral("sen_name"), QStringLiteral("sen_id"), cache->sen, QStringLiteral("sen_id"),
                        QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("条文内容"));

    // "基本资料"
    QWidget *p1 = pan_main_1;
    QGridLayout *g = PageGrid(p1);
    // Shortcut that makes an edit box on the basic page bound to the named field; e2 does the same
    // for the finance page.
    auto e = [this, p1](const char *f) { return Edit(p1, QLatin1String(f)); };
    mak_id = e("mak_id");
    mak_name = e("mak_name");
    // NewRecord sets the first choice of this list and of pur_mak as the defaults of an added
    // record.
    style = Pick(p1, QStringLiteral("style"), {QStringLiteral("内购"), QStringLiteral("外购")});
    pur_mak = Pick(p1, QStringLiteral("pur_mak"), {QStringLiteral("购"), QStringLiteral("制")});
    // the shared boxes come next, so Enter moves through the page in its order
    PlaceAddressBlock(p1, g, QStringLiteral("网    域"));
    // The category choice offers the letters A to E and is placed at row 9, column 2.
    glo = Pick(p1, QStringLiteral("glo"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
    postid = e("postid");
    emp_id = e("emp_id");
    emp_name = LookupLabel(p1, QStringLiteral("emp_name"));
    contact_1 = e("contact_1");
    con1mobil = e("con1mobil");
    contact_2 = e("contact_2");
    con2mobil = e("con2mobil");
    text = Memo(p1, QStringLiteral("text"));
    // The memo is capped at 46 pixels high, and row 11 spans it over all four columns.
    text->setMaximumHeight(46);
    Place(g, 0, 0, QStringLiteral("厂商代号"), mak_id);
    Place(g, 0, 1, QStringLiteral("厂商简称"), mak_name);
    Place(g, 0, 2, QStringLiteral("内外区分"), style);
    Place(g, 0, 3, QStringLiteral("购制区分"), pur_mak);
    Place(g, 8, 2, QStringLiteral("负责采购"), emp_id);
    Place(g, 8, 3, QStringLiteral("采购姓名"), emp_name);
    Place(g, 9, 0, QStringLiteral("联络人_1"), contact_1);
    Place(g, 9, 1, QStringLiteral("联络电话"), con1mobil);
    Place(g, 9, 2, QStringLiteral("类    别"), glo);
    Place(g, 9, 3, QStringLiteral("邮编区号"), postid);
    Place(g, 10, 0, QStringLiteral("联络人_2"), contact_2);
    Place(g, 10, 1, QStringLiteral("联络电话"), con2mobil);
    Place(g, 11, 0, QStringLiteral("其他资料"), text, 4);

    // "财务资料"
    tbl_main_2 = AddPage(QStringLiteral("财务资料"));
    QWidget *p2 = tbl_main_2;
    QGridLayout *a = PageGrid(p2);
    auto e2 = [this, p2](const char *f) { return Edit(p2, QLatin1String(f)); };
    object = e2("object");
    sen_id = e2("sen_id");
    sen_name = LookupLabel(p2, QStringLiteral("sen_name"));
    // The digit in front of each choice is part of the item text the box offers.
    how_pay = Pick(p2, QStringLiteral("how_pay"), {QStringLiteral("1.支票"), QStringLiteral("2.现金"), QStringLiteral("3.L/C"), QStringLiteral("4.其他")});
    pay_close = Pick(p2, QStringLiteral("pay_close"), {QStringLiteral("0.当月结"), QStringLiteral("1.次月结"), QStringLiteral("2.后月结")});
    pay_day = Pick(p2, QStringLiteral("pay_day"), {QStringLiteral("1.出货前"), QStringLiteral("6.到货时"), QStringLiteral("7.到货后"), QStringLiteral("8.月结帐")});
    cur_id = e2("cur_id");
    credit = e2("credit");
    cash_date = e2("cash_date");
    close_day = e2("close_day");
    bank = e2("bank");
    bank_no = e2("bank_no");
    Place(a, 0, 0, QStringLiteral("会计科目"), object);
    Place(a, 1, 0, QStringLiteral("条文代号"), sen_id);
    // The clause text spans three columns beside its code.
    Place(a, 1, 1, QStringLiteral("条文内容"), sen_name, 3);
    Place(a, 2, 0, QStringLiteral("付款方式"), how_pay);
    Place(a, 2, 1, QStringLiteral("月结时间"), pay_close);
    Place(a, 2, 2, QStringLiteral("付款时间"), pay_day);
    Place(a, 3, 0, QStringLiteral("币别代号"), cur_id);
    Place(a, 3, 1, QStringLiteral("信用额度"), credit);
    Place(a, 3, 2, QStringLiteral("结算日期"), close_day);
    Place(a, 3, 3, QStringLiteral("寄单每月"), cash_date);
    Place(a, 4, 0, QStringLiteral("银行名称"), bank, 2);
    Place(a, 4, 2, QStringLiteral("银行帐号"), bank_no, 2);
    // Stretching row 5 pushes the five filled rows to the top of the page.
    a->setRowStretch(5, 1);

    // The browse list shows the emp_name lookup next to the code it resolves.
    BrowseColumns({{QStringLiteral("mak_id"), QString(), 80}, {QStringLiteral("mak_name"), QString(), 110},
                   {QStringLiteral("style"), QString(), 60}, {QStringLiteral("pur_mak"), QString(), 50},
                   {QStringLiteral("name_ch"), QString(), 180}, {QStringLiteral("tel_1"), QString(), 110},
                   {QStringLiteral("emp_id"), QString(), 70}, {QStringLiteral("emp_name"), QString(), 80}});
    resize(860, 620);

    master.funCode = QStringLiteral("214");
    master.keyField = QStringLiteral("mak_id");
    master.addTemplate = sel_MAK;
    master.keyTemplate = key_MAK;
    master.copyFields = CopiedColumns();
    // There are five required boxes, each refused with its own message.
    master.required = {{mak_id, QStringLiteral("厂商代号一定要输入!!")},
                       {mak_name, QStringLiteral("厂商简称一定要输入!!")},
                       {style, QStringLiteral("内外区分一定要输入!!")},
                       {pur_mak, QStringLiteral("购制区分一定要输入!!")},
                       {emp_id, QStringLiteral("负责采购一定要输入!!")}};
    master.caption = QStringLiteral("厂商资料");
    master.addFocus = mak_id;
    // Ends the constructor. It passes the buying employee and clause code boxes and the message
    // that refuses a changed supplier code.
    SetUpPartner(emp_id, sen_id, QStringLiteral("厂商代号不可修改 !!!"));
}

// Runs from AddClick on the record just added. It sets inner purchase, buy and the currency NTD,
// then calls PaymentDefaults.
void Tmak::NewRecord()
{
    mak->fieldByName(QStringLiteral("style"))->setAsString(QStringLiteral("内购"));
    mak->fieldByName(QStringLiteral("pur_mak"))->setAsString(QStringLiteral("购"));
    mak->fieldByName(QStringLiteral("cur_id"))->setAsString(QStringLiteral("NTD"));
    PaymentDefaults();
}
