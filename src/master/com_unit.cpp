/*
 * Builds the company master window over the COM table. It declares a caption for each field and
 * lays out a header page with two address blocks and a logo picture, then a second page with
 * registration and mail settings. It then configures the master behaviour: function code, key,
 * templates, copied fields, required fields, entry stamping and approval. The two mail-password
 * columns are declared hidden, their edit boxes are plain line edits bound to no field, and
 * BeforeSave empties any value those columns still hold.
 */
#include "com_unit.h"

#include <pub_unit.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

// Held as a QPointer, so it reads null once the window has been destroyed.
QPointer<Tcom> com;

Tcom::Tcom(QWidget *owner) : TmasterForm(owner, QStringLiteral("com"), QStringLiteral("COM"), LockType::BatchOptimistic)
{
    setCaption(QStringLiteral("公司资料"));
    // Inside Tcom, com names the form's query dataset, and every field below is declared on it.
    com = query;
    const QList<QPair<const char *, const char *>> labels{
        {"com_id", "公司代号*"}, {"com_name", "公司简称*"}, {"name_ch", "中文全名"}, {"name_en1", "英文全名_1"},
        {"name_en2", "英文全名_2"}, {"tel_1", "电话_1"}, {"tel_2", "电话_2"}, {"fax_1", "传真_1"}, {"fax_2", "传真_2"},
        {"email_1", "E-mail_1"}, {"email_2", "E-mail_2"}, {"domain", "网域"}, {"boss", "负责人"}, {"total", "资本额"},
        {"setup", "设立日期"}, {"com_no", "统一编号"}, {"tax_id", "税籍编号"}, {"post_no", "邮政区号"},
        {"post_id", "邮寄证号"}, {"mailbox1", "邮箱名称_1"}, {"mailserver1", "邮件主机_1"}, {"mailbox2", "邮箱名称_2"},
        {"mailserver2", "邮件主机_2"}, {"image", "公司mark"}, {"add_ch1", "中文地址_1"}, {"add_ch2", "中文地址_2"},
        {"add_en1", "英文地址_1"}, {"add_en2", "英文地址_2"}};
    // The asterisk in a caption marks the two fields that master.required below demands.
    for (const auto &l : labels) com->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // the mail passwords are neither shown nor searched
    com->declareField(QStringLiteral("password1"), QString(), false);
    com->declareField(QStringLiteral("password2"), QString(), false);
    // total and setup are declared again only to set their display formats: the capital with
    // thousands separators and no decimals, and the founding date as year/month/day.
    com->declareField(QStringLiteral("total"))->setDisplayFormat(QStringLiteral("#,##0."));
    com->declareField(QStringLiteral("setup"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));

    // the header page
    pgc_main->setTabText(0, QStringLiteral("抬头资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    com_id = Edit(pan_main_1, QStringLiteral("com_id"));
    com_name = Edit(pan_main_1, QStringLiteral("com_name"));
    name_ch = Edit(pan_main_1, QStringLiteral("name_ch"));
    name_en1 = Edit(pan_main_1, QStringLiteral("name_en1"));
    name_en2 = Edit(pan_main_1, QStringLiteral("name_en2"));
    domain = Edit(pan_main_1, QStringLiteral("domain"));
    Place(g, 0, 0, QStringLiteral("公司代号"), com_id);
    Place(g, 0, 1, QStringLiteral("公司简称"), com_name);
    Place(g, 1, 0, QStringLiteral("中文全名"), name_ch, 2);
    Place(g, 2, 0, QStringLiteral("英文全名"), name_en1, 2);
    Place(g, 3, 0, QString(), name_en2, 2);
    // Builds one address group. n picks the column suffix; for example, n equal to 2 binds
    // add_ch2, add_en2, tel_2, fax_2 and email_2. The references store each new edit in its
    // member.
    auto block = [this](const QString &caption, DbEdit *&ch, DbEdit *&en, DbEdit *&tel, DbEdit *&fax, DbEdit *&mail, int n) {
        auto *box = new QGroupBox(caption, pan_main_1);
        QGridLayout *b = PageGrid(box);
        const QString k = QString::number(n);
        ch = Edit(box, QStringLiteral("add_ch") + k);
        en = Edit(box, QStringLiteral("add_en") + k);
        tel = Edit(box, QStringLiteral("tel_") + k);
        fax = Edit(box, QStringLiteral("fax_") + k);
        mail = Edit(box, QStringLiteral("email_") + k);
        Place(b, 0, 0, QStringLiteral("中文地址"), ch, 2);
        Place(b, 1, 0, QStringLiteral("英文地址"), en, 2);
        Place(b, 2, 0, QStringLiteral("电    话"), tel);
        Place(b, 2, 1, QStringLiteral("传    真"), fax);
        Place(b, 3, 0, QStringLiteral("E-mail"), mail, 2);
        return box;
    };
    // Each address group spans four grid columns, in rows 4 and 5.
    g->addWidget(block(QStringLiteral("香港地址"), add_ch1, add_en1, tel_1, fax_1, email_1, 1), 4, 0, 1, 4);
    g->addWidget(block(QStringLiteral("国内地址"), add_ch2, add_en2, tel_2, fax_2, email_2, 2), 5, 0, 1, 4);
    Place(g, 6, 0, QStringLiteral("网    域"), domain, 2);
    auto *logo = new QWidget(pan_main_1);
    auto *ll = new QVBoxLayout(logo);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("公司mark"), logo));
    // the load is not limited to the edit modes: outside them the record refuses the write
    image = Picture(logo, QStringLiteral("image"), true);
    clear_b = new QPushButton(QStringLiteral("清除图片"), logo);
    clear_b->setObjectName(QStringLiteral("clear_b"));
    ll->addWidget(image, 1);
    ll->addWidget(clear_b);
    // The logo column sits at column 4 and spans rows 0 to 6 beside the header fields.
    g->addWidget(logo, 0, 4, 7, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // the company page
    tbl_main_2 = AddPage(QStringLiteral("公司资料"));
    QGridLayout *p = PageGrid(tbl_main_2);
    boss = Edit(tbl_main_2, QStringLiteral("boss"));
    total = Edit(tbl_main_2, QStringLiteral("total"));
    setup = Edit(tbl_main_2, QStringLiteral("setup"));
    setup_b = DateButton(tbl_main_2, QStringLiteral("setup"));
    com_no = Edit(tbl_main_2, QStringLiteral("com_no"));
    tax_id = Edit(tbl_main_2, QStringLiteral("tax_id"));
    post_no = Edit(tbl_main_2, QStringLiteral("post_no"));
    post_id = Edit(tbl_main_2, QStringLiteral("post_id"));
    mailbox1 = Edit(tbl_main_2, QStringLiteral("mailbox1"));
    mailserver1 = Edit(tbl_main_2, QStringLiteral("mailserver1"));
    mailbox2 = Edit(tbl_main_2, QStringLiteral("mailbox2"));
    mailserver2 = Edit(tbl_main_2, QStringLiteral("mailserver2"));
    // A plain line edit that is not bound to any field, so whatever is typed into it is never
    // written to the record. It starts disabled and echoes as a password.
    auto secret = [this](const char *name) {
        auto *e = new QLineEdit(tbl_main_2);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        e->setPlaceholderText(QStringLiteral("(不保存)"));
        e->setToolTip(QStringLiteral("邮件密码不存入资料库"));
        e->setEnabled(false);
        return e;
    };
    password1 = secret("password1");
    password2 = secret("password2");
    auto *date = new QWidget(tbl_main_2);
    auto *dl = new QHBoxLayout(date);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(setup, 1);
    dl->addWidget(setup_b);
    Place(p, 0, 0, QStringLiteral("负 责 人"), boss);
    Place(p, 0, 1, QStringLiteral("资 本 额"), total);
    Place(p, 1, 0, QStringLiteral("设立日期"), date);
    Place(p, 1, 1, QStringLiteral("统一编号"), com_no);
    Place(p, 2, 0, QStringLiteral("税籍编号"), tax_id);
    Place(p, 2, 1, QStringLiteral("邮政区号"), post_no);
    Place(p, 3, 0, QStringLiteral("邮寄证号"), post_id);
    Place(p, 4, 0, QStringLiteral("邮箱名称_1"), mailbox1);
    Place(p, 4, 1, QStringLiteral("邮件主机_1"), mailserver1);
    Place(p, 5, 0, QStringLiteral("邮件密码_1"), password1);
    Place(p, 6, 0, QStringLiteral("邮箱名称_2"), mailbox2);
    Place(p, 6, 1, QStringLiteral("邮件主机_2"), mailserver2);
    Place(p, 7, 0, QStringLiteral("邮件密码_2"), password2);
    p->setRowStretch(8, 1);

    // the window shows only its two edit pages
    Panel1->hide();
    // With Panel1 hidden, Panel takes all the spare height of the window.
    static_cast<QVBoxLayout *>(layout())->setStretchFactor(Panel, 1);
    resize(740, 640);

    // the password boxes take typing only while the record is entered; what was typed
    // never outlives the entry
    connect(DS, &DataSource::stateChanged, this, [this] {
        // Because the boxes are not bound, clearing them when entry ends is the only thing that
        // drops the typed text.
        const bool entering = query->isEditing();
        for (QLineEdit *e : {password1, password2}) {
            e->setEnabled(entering);
            if (!entering) e->clear();
        }
    });
    connect(clear_b, &QPushButton::clicked, this, [this] { Guarded([this] { clear_bClick(); }); });

    master.funCode = QStringLiteral("206");
    master.keyField = QStringLiteral("com_id");
    // sel_COM and key_COM are handed to the master setup as its add and key templates.
    master.addTemplate = sel_COM;
    master.keyTemplate = key_COM;
    // the record's fields from the short name on, without the passwords (never stored)
    // and without the approval (a copy is not approved)
    master.copyFields = {QStringLiteral("com_name"), QStringLiteral("name_ch"), QStringLiteral("name_en1"),
                         QStringLiteral("name_en2"), QStringLiteral("tel_1"), QStringLiteral("tel_2"),
                         QStringLiteral("fax_1"), QStringLiteral("fax_2"), QStringLiteral("email_1"),
                         QStringLiteral("email_2"), QStringLiteral("domain"), QStringLiteral("boss"),
                         QStringLiteral("total"), QStringLiteral("setup"), QStringLiteral("com_no"),
                         QStringLiteral("tax_id"), QStringLiteral("post_no"), QStringLiteral("post_id"),
                         QStringLiteral("mailbox1"), QStringLiteral("mailserver1"), QStringLiteral("mailbox2"),
                         QStringLiteral("mailserver2"), QStringLiteral("image"), QStringLiteral("prn"),
                         QStringLiteral("fax"), QStringLiteral("email"), QStringLiteral("cancel")};
    master.nameCopies = {{QStringLiteral("com_name"), QStringLiteral("name_ch")}};
    // without a code the record could not be written: it is asked for first
    master.required = {{com_id, QStringLiteral("公司代号一定要输入!!")}, {com_name, QStringLiteral("公司简称一定要输入!!")}};
    master.stampEntry = true;
    master.approval = true;
    master.addFocus = com_name;
    SetUpMaster();
}

// Empties the image field through ClearPicture.
void Tcom::clear_bClick() { ClearPicture(com->fieldByName(QStringLiteral("image"))); }

void Tcom::BeforeSave()
{
    // nothing reads the mail passwords: none is kept, and one stored in clear by an
    // earlier version is removed with this save
    EditNoRights(com);
    for (const char *f : {"password1", "password2"}) {
        Field *p = com->fieldByName(QLatin1String(f));
        // Only a password column that holds a value is cleared, so a record without one is not
        // touched in those columns.
        if (!p->isNull()) p->clear();
    }
}
