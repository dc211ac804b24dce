/*
 * Builds the employee window on the master form with three pages: personal data with a photo and a
 * signature, pay data, and a free-text page. The monthly pay fills in blank daily and hourly
 * rates, and the pay-method box shows or hides the pay panel. The up and down buttons change the
 * holiday days, and each scroll puts the employee code and Chinese name into the caption. The
 * master settings give the key, the 52 columns a copy takes, the fields filled from others, the
 * required boxes and a check of the department code.
 */
#include "emp_unit.h"

#include <datamodules.h>
#include <pub_unit.h>

#include <QHBoxLayout>
#include <ui/application.h>
#include <QStyle>
#include <QVBoxLayout>

QPointer<Temp> emp;

Temp::Temp(QWidget *owner) : TmasterForm(owner, QStringLiteral("emp"), QStringLiteral("EMP"), LockType::BatchOptimistic)
{
    setCaption(QStringLiteral("员工资料"));
    // The name emp means the member dataset, which hides the global window pointer, so this binds
    // the form's query.
    emp = query;
    const QList<QPair<const char *, const char *>> labels{
        {"emp_id", "员工代号*"}, {"name_ch", "中文名字*"}, {"name_en", "英文名字"}, {"sex", "姓别*"}, {"blood", "血型"},
        {"birth", "生日"}, {"people_id", "身份证号"}, {"native", "籍贯"}, {"degree", "学历"}, {"religion", "宗教"},
        {"tel_1", "电话_1"}, {"tel_2", "电话_2"}, {"bb", "b.b.call"}, {"mobile", "大哥大"}, {"email_1", "E-mail"},
        {"address", "通讯地址"}, {"household", "户籍地址"}, {"price", "价格等级*"}, {"dep_id", "部门*"},
        {"grade", "现任职级"}, {"duty", "现任职务"}, {"bank", "银行帐号"}, {"come", "到职日期"}, {"out", "离职日期"},
        {"come_in", "加保日期"}, {"out_in", "退保日期"}, {"rest", "特休天数"}, {"hour_p", "每时加薪"},
        {"hour_m", "每时扣薪"}, {"hour_in", "每时薪资"}, {"day_in", "每日薪资"}, {"month_in", "每月薪资"},
        {"text", "备注"}, {"image", "照片"}, {"image_sgn", "签名"}, {"style", "计薪方式"}};
    for (const auto &l : labels) emp->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    // The five dates show as year/month/day, and the five pay rates show with four decimals.
    for (const char *f : {"birth", "come", "out", "come_in", "out_in"})
        emp->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    for (const char *f : {"hour_p", "hour_m", "hour_in", "day_in", "month_in"})
        emp->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.0000"));
    // Holiday days show as a whole number.
    emp->declareField(QStringLiteral("rest"))->setDisplayFormat(QStringLiteral("#."));
    // dep_name shows the dep_name of the cached department whose dep_id equals emp.dep_id, and it
    // appears beside the department box.
    emp->addLookupField(QStringLiteral("dep_name"), QStringLiteral("dep_id"), cache->dep, QStringLiteral("dep_id"),
                        QStringLiteral("dep_name"))->setDisplayLabel(QStringLiteral("部门名称"));
    // Typing a monthly pay fills in any blank daily and hourly rates; see empmonth_inChange.
    emp->declareField(QStringLiteral("month_in"))->onChange = [this](Field *f) { empmonth_inChange(f); };
    emp->afterScroll = [this](DataSet *) { empAfterScroll(); };

    // Puts a box and its button in one cell: the box takes the spare width and the button keeps
    // its own size.
    auto withButton = [](QWidget *parent, QWidget *box, QWidget *button) {
        auto *w = new QWidget(parent);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(box, 1);
        l->addWidget(button);
        return w;
    };

    // "基本资料"
    QWidget *p1 = pan_main_1;
    QGridLayout *g = PageGrid(p1);
    emp_id = Edit(p1, QStringLiteral("emp_id"));
    name_ch = Edit(p1, QStringLiteral("name_ch"));
    name_en = Edit(p1, QStringLiteral("name_en"));
    // Sex offers 男 and 女, and blood type offers O, A, B and AB; NewRecord picks the first of each.
    sex = Pick(p1, QStringLiteral("sex"), {QStringLiteral("男"), QStringLiteral("女")});
    blood = Pick(p1, QStringLiteral("blood"), {QStringLiteral("O"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("AB")});
    birth = Edit(p1, QStringLiteral("birth"));
    // The button beside the birth box is tied to the same birth column.
    birth_b = DateButton(p1, QStringLiteral("birth"));
    people_id = Edit(p1, QStringLiteral("people_id"));
    native = Edit(p1, QStringLiteral("native"));
    degree = Edit(p1, QStringLiteral("degree"));
    religion = Edit(p1, QStringLiteral("religion"));
    tel_1 = Edit(p1, QStringLiteral("tel_1"));
    tel_2 = Edit(p1, QStringLiteral("tel_2"));
    bb = Edit(p1, QStringLiteral("bb"));
    mobile = Edit(p1, QStringLiteral("mobile"));
    email_1 = Edit(p1, QStringLiteral("email_1"));
    address = Edit(p1, QStringLiteral("address"));
    household = Edit(p1, QStringLiteral("household"));
    price = Pick(p1, QStringLiteral("price"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
    dep_id = Edit(p1, QStringLiteral("dep_id"));
    dep_name = LookupLabel(p1, QStringLiteral("dep_name"));
    Place(g, 0, 0, QStringLiteral("员工代号"), emp_id);
    Place(g, 0, 1, QStringLiteral("中文名字"), name_ch);
    Place(g, 0, 2, QStringLiteral("英文名字"), name_en);
    Place(g, 1, 0, QStringLiteral("姓    别"), sex);
    Place(g, 1, 1, QStringLiteral("血    型"), blood);
    Place(g, 1, 2, QStringLiteral("生    日"), withButton(p1, birth, birth_b));
    Place(g, 2, 0, QStringLiteral("身份证号"), people_id);
    Place(g, 2, 1, QStringLiteral("籍    贯"), native);
    Place(g, 2, 2, QStringLiteral("学    历"), degree);
    Place(g, 3, 0, QStringLiteral("宗    教"), religion);
    Place(g, 3, 1, QStringLiteral("电话_1"), tel_1);
    Place(g, 3, 2, QStringLiteral("电话_2"), tel_2);
    Place(g, 4, 0, QStringLiteral("b.b.call"), bb);
    Place(g, 4, 1, QStringLiteral("大 哥 大"), mobile);
    Place(g, 4, 2, QStringLiteral("E-mail"), email_1);
    Place(g, 5, 0, QStringLiteral("通讯地址"), address, 3);
    Place(g, 6, 0, QStringLiteral("户籍地址"), household, 3);
    Place(g, 7, 0, QStringLiteral("价格等级"), price);
    Place(g, 7, 1, QStringLiteral("部    门"), dep_id);
    Place(g, 7, 2, QStringLiteral("部门名称"), dep_name);
    // Builds a column of caption, picture and clear button. The picture takes the spare height,
    // and the button's object name follows the field shown.
    auto pictureBox = [this, p1](const QString &caption, const QString &field, const QString &clearCaption, DbImage *&pic,
                                 QPushButton *&clear) {
        auto *w = new QWidget(p1);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(caption, w));
        pic = Picture(w, field);
        clear = new QPushButton(clearCaption, w);
        // Only "image" gives the name clear_image; any other field gives clear_sgn.
        clear->setObjectName(field == QLatin1String("image") ? QStringLiteral("clear_image") : QStringLiteral("clear_sgn"));
        l->addWidget(pic, 1);
        l->addWidget(clear);
        return w;
    };
    // The photo and the signature each span the eight rows 0 to 7 used by the personal fields, in
    // grid columns 6 and 7.
    g->addWidget(pictureBox(QStringLiteral("照片"), QStringLiteral("image"), QStringLiteral("清除相片"), image, clear_image), 0, 6, 8, 1);
    g->addWidget(pictureBox(QStringLiteral("签名"), QStringLiteral("image_sgn"), QStringLiteral("清除签名"), image_sgn, clear_sgn), 0, 7, 8, 1);

    // "薪资资料"
    tbl_main_2 = AddPage(QStringLiteral("薪资资料"));
    QWidget *p2 = tbl_main_2;
    QGridLayout *w = PageGrid(p2);
    grade = Edit(p2, QStringLiteral("grade"));
    duty = Edit(p2, QStringLiteral("duty"));
    rest = Edit(p2, QStringLiteral("rest"));
    rest_up = new QPushButton(StandardIcon(QStyle::SP_ArrowUp), QString(), p2);
    rest_up->setObjectName(QStringLiteral("rest_up"));
    rest_down = new QPushButton(StandardIcon(QStyle::SP_ArrowDown), QString(), p2);
    rest_down->setObjectName(QStringLiteral("rest_down"));
    // With no focus on the up and down buttons, Tab moves straight from field to field.
    for (QPushButton *b : {rest_up, rest_down}) {
        b->setFixedWidth(30);
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto *restBox = new QWidget(p2);
    auto *rl = new QHBoxLayout(restBox);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(2);
    rl->addWidget(rest, 1);
    rl->addWidget(rest_up);
    rl->addWidget(rest_down);
    come = Edit(p2, QStringLiteral("come"));
    out = Edit(p2, QStringLiteral("out"));
    come_in = Edit(p2, QStringLiteral("come_in"));
    out_in = Edit(p2, QStringLiteral("out_in"));
    come_b = DateButton(p2, QStringLiteral("come"));
    out_b = DateButton(p2, QStringLiteral("out"));
    come_in_b = DateButton(p2, QStringLiteral("come_in"));
    out_in_b = DateButton(p2, QStringLiteral("out_in"));
    bank = Edit(p2, QStringLiteral("bank"));
    style = Pick(p2, QStringLiteral("style"), {QStringLiteral("计时"), QStringLiteral("计件")});
    Place(w, 0, 0, QStringLiteral("现任职级"), grade);
    Place(w, 0, 1, QStringLiteral("现任职务"), duty);
    Place(w, 1, 0, QStringLiteral("特休天数"), restBox);
    Place(w, 1, 1, QStringLiteral("银行帐号"), bank);
    Place(w, 2, 0, QStringLiteral("到职日期"), withButton(p2, come, come_b));
    Place(w, 2, 1, QStringLiteral("离职日期"), withButton(p2, out, out_b));
    Place(w, 3, 0, QStringLiteral("加保日期"), withButton(p2, come_in, come_in_b));
    Place(w, 3, 1, QStringLiteral("退保日期"), withButton(p2, out_in, out_in_b));
    Place(w, 4, 0, QStringLiteral("计薪方式"), style);
    // The pay rates sit in their own panel so that styleChange can hide them all at once.
    pan_wage = new QWidget(p2);
    pan_wage->setObjectName(QStringLiteral("pan_wage"));
    QGridLayout *pw = PageGrid(pan_wage);
    pw->setContentsMargins(0, 0, 0, 0);
    month_in = Edit(pan_wage, QStringLiteral("month_in"));
    day_in = Edit(pan_wage, QStringLiteral("day_in"));
    hour_in = Edit(pan_wage, QStringLiteral("hour_in"));
    hour_p = Edit(pan_wage, QStringLiteral("hour_p"));
    hour_m = Edit(pan_wage, QStringLiteral("hour_m"));
    Place(pw, 0, 0, QStringLiteral("每月薪资"), month_in);
    Place(pw, 0, 1, QStringLiteral("每日薪资"), day_in);
    Place(pw, 1, 0, QStringLiteral("每时薪资"), hour_in);
    Place(pw, 1, 1, QStringLiteral("每时加薪"), hour_p);
    Place(pw, 2, 0, QStringLiteral("每时扣薪"), hour_m);
    // The panel spans four columns of row 5, and row 6 takes the extra height.
    w->addWidget(pan_wage, 5, 0, 1, 4);
    w->setRowStretch(6, 1);

    // "其他备注"
    tbl_main_3 = AddPage(QStringLiteral("其他备注"));
    auto *p3 = new QVBoxLayout(tbl_main_3);
    // This memo is made directly rather than through Memo, so that it fills the whole page; bind
    // ties it to the text column of DS.
    text = new DbMemo(tbl_main_3);
    text->setObjectName(QStringLiteral("text"));
    text->bind(DS, QStringLiteral("text"));
    p3->addWidget(text);

    BrowseColumns({{QStringLiteral("emp_id"), QString(), 80}, {QStringLiteral("name_ch"), QString(), 90},
                   {QStringLiteral("sex"), QString(), 40}, {QStringLiteral("dep_id"), QString(), 70},
                   {QStringLiteral("dep_name"), QString(), 100}, {QStringLiteral("duty"), QString(), 100},
                   {QStringLiteral("style"), QString(), 70}, {QStringLiteral("tel_1"), QString(), 110}});
    resize(780, 560);

    // Each button handler here runs through Guarded.
    connect(rest_up, &QPushButton::clicked, this, [this] { Guarded([this] { rest_upClick(); }); });
    connect(rest_down, &QPushButton::clicked, this, [this] { Guarded([this] { rest_downClick(); }); });
    // Each clear button clears its own picture column on the current employee.
    connect(clear_image, &QPushButton::clicked, this, [this] { Guarded([this] { ClearPicture(emp->fieldByName(QStringLiteral("image"))); }); });
    connect(clear_sgn, &QPushButton::clicked, this, [this] { Guarded([this] { ClearPicture(emp->fieldByName(QStringLiteral("image_sgn"))); }); });
    // the wage panel follows the pay method shown, also when moving between employees
    connect(style, &QComboBox::editTextChanged, this, [this](const QString &t) { styleChange(t); });

    master.funCode = QStringLiteral("212");
    master.keyField = QStringLiteral("emp_id");
    master.addTemplate = sel_EMP;
    master.keyTemplate = key_EMP;
    // name_ch to text: not the key, the pictures, counters, approval, entry nor pay method
    QStringList copied{QStringLiteral("name_ch"), QStringLiteral("name_en"), QStringLiteral("sex"), QStringLiteral("blood"),
                       QStringLiteral("birth"), QStringLiteral("people_id"), QStringLiteral("native"), QStringLiteral("degree"),
                       QStringLiteral("religion"), QStringLiteral("tel_1"), QStringLiteral("tel_2"), QStringLiteral("bb"),
                       QStringLiteral("mobile"), QStringLiteral("email_1"), QStringLiteral("address"), QStringLiteral("household"),
                       QStringLiteral("price"), QStringLiteral("dep_id"), QStringLiteral("grade"), QStringLiteral("duty"),
                       QStringLiteral("bank"), QStringLiteral("come"), QStringLiteral("out"), QStringLiteral("come_in"),
                       QStringLiteral("out_in"), QStringLiteral("rest"), QStringLiteral("hour_p"), QStringLiteral("hour_m"),
                       QStringLiteral("hour_in"), QStringLiteral("day_in"), QStringLiteral("month_in")};
    for (const char *stem : {"fix_p", "fix_m"})
        for (int i = 1; i <= 10; ++i) copied << QLatin1String(stem) + QString::number(i);
    copied << QStringLiteral("text");
    // That makes 31 named columns, 20 fix_ columns and text: 52 columns in all.
    master.copyFields = copied;
    // each derived date or address only fills an empty one
    master.nameCopies = {{QStringLiteral("address"), QStringLiteral("household")},
                         {QStringLiteral("come"), QStringLiteral("come_in")},
                         {QStringLiteral("out"), QStringLiteral("out_in")}};
    master.required = {{emp_id, QStringLiteral("员工代号一定要输入!!")},
                       {name_ch, QStringLiteral("员工名称一定要输入!!")},
                       {dep_id, QStringLiteral("部门代号一定要输入!!")},
                       {style, QStringLiteral("计薪方式一定要输入!!")}};
    // dep_id must exist in the department table, checked through key_DEP, or the given message is
    // shown.
    master.foreign = {{QStringLiteral("dep_id"), key_DEP, QStringLiteral("该代号不存在於部门主档!"), false, false}};
    master.lookups = {{dep_id, QStringLiteral("dep")}};
    master.stampEntry = true;
    master.approval = true;
    master.caption = QStringLiteral("员工资料");
    master.addFocus = emp_id;
    SetUpMaster();
}

void Temp::NewRecord()
{
    // A new employee gets the first choice of sex, blood type and price grade, and zero holiday
    // days.
    emp->fieldByName(QStringLiteral("sex"))->setAsString(QStringLiteral("男"));
    emp->fieldByName(QStringLiteral("blood"))->setAsString(QStringLiteral("O"));
    emp->fieldByName(QStringLiteral("price"))->setAsString(QStringLiteral("A"));
    emp->fieldByName(QStringLiteral("rest"))->setAsInteger(0);
}

void Temp::empAfterScroll()
{
    // The caption is the code and the Chinese name joined by a slash, such as E001/ followed by
    // the name.
    setCaption(emp->fieldByName(QStringLiteral("emp_id"))->asString() + QStringLiteral("/") +
               emp->fieldByName(QStringLiteral("name_ch"))->asString());
}

void Temp::empmonth_inChange(Field *f)
{
    // In mode "c" no rate is derived.
    if (mode == QLatin1String("c")) return;
    // each rate is filled only when empty, so rates entered by hand stay
    Field *day = emp->fieldByName(QStringLiteral("day_in"));
    // The daily rate is a thirtieth of the month, and each hourly rate is an eighth of the day:
    // 24000 a month gives 800 a day and 100 an hour. If day_in already had a value, the hourly
    // rates are worked out from that value instead.
    if (day->isNull()) day->setAsFloat(f->asFloat() / 30);
    for (const char *hour : {"hour_in", "hour_p", "hour_m"}) {
        Field *h = emp->fieldByName(QLatin1String(hour));
        if (h->isNull()) h->setAsFloat(day->asFloat() / 8);
    }
}

// Only the exact text 计件 hides the pay panel; 计时, an empty box or any other text shows it.
void Temp::styleChange(const QString &shown) { pan_wage->setVisible(shown != QStringLiteral("计件")); }

void Temp::rest_upClick()
{
    // The buttons change nothing unless a record is being entered.
    if (!entering()) return;
    Field *r = emp->fieldByName(QStringLiteral("rest"));
    // Adds one day, with no upper limit.
    r->setAsInteger(r->asInteger() + 1);
}

void Temp::rest_downClick()
{
    if (!entering()) return;
    Field *r = emp->fieldByName(QStringLiteral("rest"));
    // The count stops at 0: a click down at 0 leaves it unchanged.
    if (r->asInteger() > 0) r->setAsInteger(r->asInteger() - 1);
}
