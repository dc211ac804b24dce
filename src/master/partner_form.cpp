/*
 * Shared setup for the customer and supplier windows, on top of the master pattern with batch
 * optimistic locking. A derived window declares the common labels and formats, builds the address
 * block on its first page, and fills the payment defaults into a new record. It finishes with
 * SetUpPartner, which sets the partner rules and ends in SetUpMaster, so that call belongs after
 * the window's own master settings.
 */
#include "partner_form.h"

#include <pub_unit.h>

TpartnerForm::TpartnerForm(QWidget *owner, const QString &name, const QString &table)
    : TmasterForm(owner, name, table, LockType::BatchOptimistic)
{
}

void TpartnerForm::DeclarePartnerFields()
{
    // The column names are plain ASCII read as Latin-1; the labels are UTF-8 literals turned into
    // QString.
    const QList<QPair<const char *, const char *>> labels{
        {"name_ch", "中文全名"}, {"add_ch1", "通讯地址"}, {"add_ch2", "发票地址"}, {"add_ch3", "送货地_1"},
        {"add_ch4", "送货地_2"}, {"name_en1", "英文名称_1"}, {"name_en2", "英文名称_2"}, {"add_en1", "英文地址_1"},
        {"add_en2", "英文地址_2"}, {"add_en3", "英文地址_3"}, {"add_en4", "英文地址_4"}, {"country", "国域"},
        {"city", "省市"}, {"dest", "港口"}, {"tel_1", "电话_1"}, {"tel_2", "电话_2"}, {"fax_1", "传真_1"},
        {"fax_2", "传真_2"}, {"email_1", "E-mail_1"}, {"email_2", "E-mail_2"}, {"boss", "负责人"},
        {"bossbirth", "生日"}, {"bossmobil", "大哥大"}, {"bossbb", "B.B.CALL"}, {"contact_1", "联络人_1"},
        {"contact_2", "联络人_2"}, {"com_id", "统一编号"}, {"object", "会计科目"}, {"cashier", "出纳人员"},
        {"sen_id", "条文代号"}, {"sgn_id", "表尾代号"}, {"cur_id", "币别代号"}, {"credit", "信用额度"},
        {"glo", "类别"}, {"grade", "公司等级"}, {"prc_grade", "价格等级"}, {"price", "价格条件"},
        {"pay_day", "付款时间"}, {"d_a", "D/A 日长"}, {"pay_close", "月结时间"}, {"close_day", "结算日期"},
        {"how_pay", "付款方式"}, {"pay_long", "兑现时间"}, {"tax", "营业税率"}, {"text", "其他资料"},
        {"last_date", "最后交易"}, {"next_date", "下次联络"}, {"bank", "银行名称"}, {"bank_no", "银行帐号"},
        {"tax_no", "税籍编号"}, {"basno", "会员代号"}, {"member", "是否会员"}};
    for (const auto &l : labels) query->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // Formats are added by declaring the names again. credit shows whole numbers with thousands
    // groups, and tax shows two decimals.
    query->declareField(QStringLiteral("credit"))->setDisplayFormat(QStringLiteral("#,##0."));
    query->declareField(QStringLiteral("tax"))->setDisplayFormat(QStringLiteral("#.00"));
    // The two contact dates get an edit mask as well as the display format; the birth dates below
    // get only the format.
    for (const char *d : {"last_date", "next_date"}) {
        Field *f = query->declareField(QLatin1String(d));
        f->setEditMask(QStringLiteral("!0000/00/00;1;_"));
        f->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    }
    // con1birth and con2birth are not in the label list, so they get a format here and no label.
    for (const char *d : {"bossbirth", "con1birth", "con2birth"})
        query->declareField(QLatin1String(d))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
}

// Fills the fields through fieldByName, so the record must accept values when this runs. Every
// named field must exist in the table, including cash_date, which has no label above.
void TpartnerForm::PaymentDefaults()
{
    auto set = [this](const char *field, const QVariant &v) { query->fieldByName(QLatin1String(field))->setValue(v); };
    set("credit", 10000000);
    set("grade", QStringLiteral("A"));
    set("prc_grade", QStringLiteral("A"));
    set("cash_date", 31);
    set("price", QStringLiteral("FOB"));
    set("pay_day", QStringLiteral("1"));
    set("pay_close", QStringLiteral("1"));
    set("how_pay", QStringLiteral("1"));
    set("close_day", 31);
    set("pay_long", 30);
}

// fixedKeyText goes to the master pattern together with the code checks, and the employee and
// clause boxes get their lookup windows.
void TpartnerForm::SetUpPartner(DbEdit *emp_id, DbEdit *sen_id, const QString &fixedKeyText)
{
    master.fixedKeyText = fixedKeyText;
    // an emptied clause or employee is accepted; a footer code must always be on file
    master.foreign = {{QStringLiteral("sen_id"), key_SEN, QStringLiteral("该代号不存在於条文主档!"), false, true},
                      {QStringLiteral("emp_id"), key_EMP, QStringLiteral("该代号不存在於员工主档!"), false, true},
                      {QStringLiteral("sgn_id"), key_SGN, QStringLiteral("该代号不存在於表尾主档!"), false, false}};
    master.lookups = {{emp_id, QStringLiteral("emp")}, {sen_id, QStringLiteral("sen")}};
    // The entry stamp and the approval are switched on before SetUpMaster, which comes last.
    master.stampEntry = true;
    master.approval = true;
    SetUpMaster();
}

// Creates the eighteen boxes, each bound by its field name, and places them in rows 1 to 8. The
// Chinese names, addresses and phones start at grid column 0 and the English ones at column 2; row
// 0 is not used here.
void TpartnerForm::PlaceAddressBlock(QWidget *page, QGridLayout *g, const QString &domainCaption)
{
    auto e = [this, page](const char *f) { return Edit(page, QLatin1String(f)); };
    name_ch = e("name_ch");
    name_en1 = e("name_en1");
    name_en2 = e("name_en2");
    add_ch1 = e("add_ch1");
    add_ch2 = e("add_ch2");
    add_ch3 = e("add_ch3");
    add_ch4 = e("add_ch4");
    add_en1 = e("add_en1");
    add_en2 = e("add_en2");
    add_en3 = e("add_en3");
    add_en4 = e("add_en4");
    tel_1 = e("tel_1");
    tel_2 = e("tel_2");
    fax_1 = e("fax_1");
    fax_2 = e("fax_2");
    email_1 = e("email_1");
    email_2 = e("email_2");
    domain = e("domain");
    Place(g, 1, 0, QStringLiteral("中文全名"), name_ch, 2);
    Place(g, 1, 2, QStringLiteral("英文名称"), name_en1, 2);
    Place(g, 2, 2, QString(), name_en2, 2);
    Place(g, 2, 0, QStringLiteral("通讯地址"), add_ch1, 2);
    Place(g, 3, 0, QStringLiteral("发票地址"), add_ch2, 2);
    Place(g, 4, 0, QStringLiteral("送货地_1"), add_ch3, 2);
    Place(g, 5, 0, QStringLiteral("送货地_2"), add_ch4, 2);
    Place(g, 3, 2, QStringLiteral("英文地址"), add_en1, 2);
    Place(g, 4, 2, QString(), add_en2, 2);
    Place(g, 5, 2, QString(), add_en3, 2);
    Place(g, 6, 2, QString(), add_en4, 2);
    Place(g, 6, 0, QStringLiteral("电话_1"), tel_1);
    Place(g, 6, 1, QStringLiteral("电话_2"), tel_2);
    Place(g, 7, 0, QStringLiteral("传真_1"), fax_1);
    Place(g, 7, 1, QStringLiteral("传真_2"), fax_2);
    // The domain box carries the caption the caller passes.
    Place(g, 7, 2, domainCaption, domain, 2);
    Place(g, 8, 0, QStringLiteral("E-mail_1"), email_1);
    Place(g, 8, 1, QStringLiteral("E-mail_2"), email_2);
}
