/*
 * Runs the piece-work sheet as a TstockDoc: a header with its date, month text and remark, and
 * lines of day, employee, product, weight, quantity, rate, price, amount and mark. The constructor
 * declares the fields, lays out the pages, and sets the document rules, the print layout and the
 * field reactions. HeaderScrolled reads the current sheet's lines narrowed by OtherMsg.EmpFilter.
 * That filter is reset to "%" on create and on show, and Tsem_find sets it. The field reactions
 * derive the month text from the sheet date, each line's date from its day, the employee name from
 * the emp table and the amount from quantity times price.
 */
#include "sem_unit.h"
#include <db/format.h>
#include "sem_find_unit.h"

#include <datamodules.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <ui/messages.h>

#include <QHBoxLayout>
#include <QPushButton>

QPointer<Tsem> sem;

namespace {

// A null field gives a default Decimal instead of being read.
Decimal amountOf(const Field *f) { return f->isNull() ? Decimal() : f->asDecimal(); }

// An employee pattern for a "like" whose escape is the backslash: % and _ stay
// wildcards, a backslash stands for itself, as it does on the server the sheets
// were first kept on.
QString LikeText(const QString &pattern)
{
    // For example, a\b% becomes a\\b%, so the backslash matches itself and the % stays a wildcard.
    QString p = pattern;
    return p.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

} // namespace

// The layout starts a new page for each sheet, headed by a line's employee name and code and the
// sheet's month, and totals every amount at the foot.
const char *Tsem::StandardLayout = R"L(report version=1 title="计件工资结算表"
page size=A4 margins=10,10,10,10
band MasterData height=24 link=sem_m newpage=yes
  text 0,0,190,10 "计件工资结算表" font=",16,bold" align=center
  text 0,14,70,7 "姓名：[sem_d.emp_name]"
  text 70,14,60,7 "编号：[sem_d.emp_id]"
  text 130,14,60,7 "[sem_m.sem_m_month]" align=right
band DetailHeader height=8 repeat=yes
  text 0,0,14,8 "日" frame=all align=center
  text 14,0,30,8 "货号" frame=all align=center
  text 44,0,20,8 "重量" frame=all align=center
  text 64,0,22,8 "数量" frame=all align=center
  text 86,0,20,8 "定额" frame=all align=center
  text 106,0,26,8 "单价" frame=all align=center
  text 132,0,32,8 "金额" frame=all align=center
  text 164,0,26,8 "总分数(3分)" frame=all align=center
band DetailData height=7 link=sem_d
  text 0,0,14,7 "[sem_d.sem_d_day]" frame=all align=center
  text 14,0,30,7 "[sem_d.pds_id]" frame=all
  text 44,0,20,7 "[sem_d.kig|#,##0.00]" frame=all align=right
  text 64,0,22,7 "[sem_d.qty|#,##0.00]" frame=all align=right
  text 86,0,20,7 "[sem_d.quo|#,##0.]" frame=all align=right
  text 106,0,26,7 "[sem_d.price|#,##0.0000]" frame=all align=right
  text 132,0,32,7 "[sem_d.amount|#,##0.0000]" frame=all align=right
  text 164,0,26,7 "[sem_d.mark|#,##0.00]" frame=all align=right
band DetailFooter height=18
  text 0,2,190,7 "金额总计：[SUM(sem_d.amount)|#,##0.0000]" align=right
  text 0,10,190,7 "备注：[sem_m.remark]"
)L";

Tsem::Tsem(QWidget *owner) : TstockDoc(owner, QStringLiteral("Tsem"))
{
    // The document base's header and lines data sets are used as the sheet and its lines.
    sem_m = header;
    sem_d = lines;
    // Holds the employee read when a line's employee code changes.
    emp = new DataSet(this, cache->conn);

    Declare(sem_m, {{"sem_m_id", "计件单号"}, {"sem_m_time", "计件时间"}, {"sem_m_month", "计件年月"}, {"key_man", "输入者名"},
                    {"key_date", "输入时间"}, {"post_man", "核准者名"}, {"post_date", "核准时间"}, {"post", "是否核准"}, {"remark", "备注"}});
    Declare(sem_d, {{"sem_m_id", "计件单号"}, {"sem_d_time", "计件日期"}, {"sem_d_day", "日"}, {"emp_id", "员工代号"},
                    {"emp_name", "员工名称"}, {"pds_id", "产品代号"}, {"kig", "重量", "#,##0.00"}, {"qty", "数量", "#,##0.00"},
                    {"quo", "定额"}, {"price", "单价", "#,##0.0000"}, {"amount", "金额", "#,##0.0000"}, {"mark", "总分数(3分)", "#,##0.00"}});

    // page "主表资料"
    pgc_main->setTabText(0, QStringLiteral("主表资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    sem_m_id = Edit(pan_main_1, QStringLiteral("sem_m_id"));
    QWidget *dateRow = DateRow(pan_main_1, QStringLiteral("sem_m_time"), sem_m_time, button);
    button->setObjectName(QStringLiteral("button"));
    sem_m_month = Edit(pan_main_1, QStringLiteral("sem_m_month"));
    remark = Edit(pan_main_1, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("计件单号"), sem_m_id);
    Place(g, 0, 1, QStringLiteral("开单时间"), dateRow);
    Place(g, 1, 0, QStringLiteral("计件年月"), sem_m_month);
    Place(g, 2, 0, QStringLiteral("备　　注"), remark, 2);

    PageControl->setTabText(0, QStringLiteral("明细资料"));
    LinesColumns({{QStringLiteral("sem_d_day"), QString(), 50, false, true},
                  {QStringLiteral("emp_id"), QString(), 90, false, true},
                  {QStringLiteral("emp_name"), QString(), 90},
                  {QStringLiteral("pds_id"), QString(), 110},
                  {QStringLiteral("kig"), QString(), 80},
                  {QStringLiteral("qty"), QString(), 80},
                  {QStringLiteral("quo"), QString(), 70},
                  {QStringLiteral("price"), QString(), 90},
                  {QStringLiteral("amount"), QString(), 100},
                  {QStringLiteral("mark"), QString(), 90}});
    connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *f) { Guarded([this, f] { DBGridExtEditButtonClick(f); }); });
    search_d->setText(QStringLiteral("精确查询"));

    doc.keyBox = sem_m_id;
    doc.lineProduct.clear();
    // the lines the employee pattern keeps out of the window go with the sheet too
    doc.deleteLinesFirst = true;
    doc.deleteStatement = del_SEM_D;
    doc.required = {{QStringLiteral("sem_m_time"), QStringLiteral("计件时间一定要输入!!"), RequiredTest::EmptyDate},
                    {QStringLiteral("sem_d_day"), QStringLiteral("计件日一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("emp_id"), QStringLiteral("员工代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("emp_name"), QStringLiteral("员工名称一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("kig"), QStringLiteral("重量一定要输入!!"), RequiredTest::NullNumber, true},
                    {QStringLiteral("qty"), QStringLiteral("数量一定要输入!!"), RequiredTest::NullNumber, true},
                    {QStringLiteral("price"), QStringLiteral("单价一定要输入!!"), RequiredTest::NullNumber, true}};
    // The sheet number is checked against the sheets ("已经存在" when it is already used), and each
    // line's employee against the employees ("不存在" when it is unknown).
    doc.checks = {{QStringLiteral("sem_m_id"), key_SEM_M, true, QStringLiteral("计件单号已经存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!"), true}};
    doc.gridLookups = {{QStringLiteral("emp_id"), QStringLiteral("emp"), QStringLiteral("emp_id")}};
    SetUpPrint(QString::fromUtf8(StandardLayout));
    SetUpEntry(sem_m, {{}, {}, {}});
    SetUpDocument();

    ChainChange(h("sem_m_time"), [this](Field *) { sem_msem_m_timeChange(); });
    ChainValidate(l("sem_d_day"), [this](Field *) { sem_dsem_d_dayValidate(); });
    ChainChange(l("sem_d_day"), [this](Field *) { sem_dsem_d_dayChange(); });
    ChainChange(l("emp_id"), [this](Field *) { sem_demp_idChange(); });
    // Both quantity and price recompute the amount.
    for (const char *n : {"qty", "price"}) ChainChange(l(n), [this](Field *) { sem_dAmount(); });
}

void Tsem::FormCreate()
{
    TstockDoc::FormCreate();
    // all employees' lines until a search narrows them
    OtherMsg.EmpFilter = QStringLiteral("%");
}

void Tsem::FormShow()
{
    TstockDoc::FormShow();
    // Each show widens the lines to every employee again, so a narrowed search lasts only until
    // then.
    OtherMsg.EmpFilter = QStringLiteral("%");
}

void Tsem::HeaderScrolled()
{
    // With no sheet, the key is empty and the lines are read for an empty sheet number.
    const QString key = sem_m->active() && !sem_m->isEmpty() ? h("sem_m_id")->asString() : QString();
    OtherMsg.SqlText = Format(sel_SEM_D_by_emp, {key, LikeText(OtherMsg.EmpFilter)});
    OpenSQL(sem_d, OtherMsg.SqlText);
    UpdateButtons();
}

void Tsem::search_dClick()
{
    // The dialog frees itself on close, through both WA_DeleteOnClose and FormClose.
    auto *f = new Tsem_find(this);
    f->setAttribute(Qt::WA_DeleteOnClose, true);
    f->create();
    f->show();
}

void Tsem::PrintPrepare()
{
    OpenSQL(m0->com, all_COM);
}

// ------------------------------------------------------------------ field reactions

void Tsem::sem_msem_m_timeChange()
{
    if (h("sem_m_time")->isNull()) return;
    const QDate d = h("sem_m_time")->asDateTime().date();
    // Month 3 is written as 03, after the year text that yearText gives.
    h("sem_m_month")->setAsString(QStringLiteral("%1年%2月").arg(yearText(d.year())).arg(d.month(), 2, 10, QLatin1Char('0')));
}

void Tsem::sem_dsem_d_dayValidate()
{
    const QString day = l("sem_d_day")->asString();
    if (day.isEmpty()) return;
    // Days 1 to 31 pass, while 0 or 32 shows the error and Abort stops the entry.
    const int n = WholeNumber(day, QStringLiteral("日"));
    if (n < 1 || n > 31) {
        MessageDlg(QStringLiteral("请输入正确的日期，范围在1-31之间！！"), MsgType::Error, mbYes);
        Abort();
    }
}

void Tsem::sem_dsem_d_dayChange()
{
    // the sheet's year and month with the line's day, no time of day; a day the month
    // does not have leaves the date as it was
    const QString day = l("sem_d_day")->asString();
    if (day.isEmpty()) return;
    const QDate sheet = h("sem_m_time")->asDateTime().date();
    // An invalid sheet date passes an empty year and month to DateOfParts.
    const QDate date = DateOfParts(sheet.isValid() ? QString::number(sheet.year()) : QString(),
                                   sheet.isValid() ? QString::number(sheet.month()) : QString(), day);
    l("sem_d_time")->setAsDateTime(QDateTime(date, QTime(0, 0)));
}

void Tsem::sem_demp_idChange()
{
    // The line takes the sheet's number whenever its employee changes.
    l("sem_m_id")->setValue(h("sem_m_id")->value());
    OtherMsg.SqlText = Format(sel_EMP, {l("emp_id")->asString()});
    OpenSQL(emp, OtherMsg.SqlText);
    // An unknown code leaves the employee name empty.
    l("emp_name")->setAsString(emp->isEmpty() ? QString() : emp->fieldByName(QStringLiteral("name_ch"))->asString());
}

void Tsem::sem_dAmount()
{
    // the stored quantity and price taken with four places, the product rounded to four
    l("amount")->setAsDecimal(amountOf(l("qty")) * amountOf(l("price")));
}

void Tsem::DBGridExtEditButtonClick(Field *column)
{
    // Only while entering, and only from the day column, does the button pick a date.
    if (!entering() || !column || column->fieldName().compare(QLatin1String("sem_d_day"), Qt::CaseInsensitive) != 0) return;
    PickDate(l("sem_d_time"));
    // only the picked day counts: the date is made again in the sheet's month
    const QDate picked = l("sem_d_time")->asDateTime().date();
    if (picked.isValid()) l("sem_d_day")->setAsString(QString::number(picked.day()));
}
