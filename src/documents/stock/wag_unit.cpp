/*
 * Builds the pay-sheet window on top of TstockDoc: it declares the header (wag_m) and line (wag_d)
 * fields, lays out the period pickers and the lines grid, and chains field events so that each
 * line fills and recomputes itself. A line keyed by hand reads its employee, department name and
 * period piece-work with one query each through employee, departmentName and piecework.
 * Button1Click instead loads all of these into a Facts and points batch_ at it while it walks
 * every employee code, so the same chained handlers read from memory. batch_ is reset on every
 * exit from that walk, including when an exception is thrown.
 */
#include "wag_unit.h"
#include <db/format.h>

#include <bar_unit.h>
#include <datamodules.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <ui/messages.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

// Held as a QPointer, so it reads null once the window has been destroyed.
QPointer<Twag> wag;

namespace {

// The style value that marks a piece-rate employee; wag_demp_idChange compares the line's style
// against it.
const char *const PieceRate = "计件";

// Codes compare as the books compare them: letter case and trailing blanks aside.
QString folded(const QString &code)
{
    QString s = code;
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s.toCaseFolded();
}

// A null field gives a default-constructed Decimal instead of being read, so the sums and products
// below can take a column that has never been filled.
Decimal amountOf(const Field *f) { return f->isNull() ? Decimal() : f->asDecimal(); }

// An employee's floating-point figure, four places as the line keeps it.
void setFigure(Field *f, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) f->clear();
    else f->setAsDecimal(Decimal::fromDouble(v.toDouble()));
}

// Zero-padded numbers for the pickers. numbered(1, 12, 2) gives "01" to "12", and numbered(2004,
// 2020, 4) gives "2004" to "2020". from greater than to gives an empty list.
QStringList numbered(int from, int to, int width)
{
    QStringList out;
    for (int i = from; i <= to; ++i) out << QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
    return out;
}

} // namespace

// The report layout handed to SetUpPrint. The wage column prints workhour times hour_p, the
// deduction column prints minus_lay plus tru_lay, and the footer prints the sum of amount over all
// lines.
const char *Twag::StandardLayout = R"L(report version=1 title="薪资发放单"
page size=A4 orientation=landscape margins=10,10,10,10
band MasterData height=20 link=wag_m newpage=yes
  text 0,0,277,10 "薪资发放单" font=",16,bold" align=center
  text 0,12,277,6 "[wag_m.wag_m_year]年[wag_m.wag_m_smonth]月[wag_m.wag_m_start]日-[wag_m.wag_m_emonth]月[wag_m.wag_m_end]日" align=center
band DetailHeader height=8 repeat=yes
  text 0,0,25,8 "部门名称" frame=all align=center
  text 25,0,22,8 "员工名称" frame=all align=center
  text 47,0,18,8 "计薪方式" frame=all align=center
  text 65,0,16,8 "工时" frame=all align=center
  text 81,0,24,8 "工资" frame=all align=center
  text 105,0,20,8 "勤工奖" frame=all align=center
  text 125,0,20,8 "奖金" frame=all align=center
  text 145,0,18,8 "总分" frame=all align=center
  text 163,0,22,8 "职务津贴" frame=all align=center
  text 185,0,20,8 "扣款" frame=all align=center
  text 205,0,26,8 "工资总计" frame=all align=center
  text 231,0,20,8 "实发" frame=all align=center
  text 251,0,26,8 "收款人签名" frame=all align=center
band DetailData height=7 link=wag_d
  text 0,0,25,7 "[wag_d.dep_name]" frame=all
  text 25,0,22,7 "[wag_d.emp_name]" frame=all
  text 47,0,18,7 "[wag_d.style]" frame=all
  text 65,0,16,7 "[wag_d.workhour|#,##0.0]" frame=all align=right
  text 81,0,24,7 "[wag_d.workhour * wag_d.hour_p|#,##0.0000]" frame=all align=right
  text 105,0,20,7 "[wag_d.app_prix|#,##0.00]" frame=all align=right
  text 125,0,20,7 "[wag_d.prix|#,##0.00]" frame=all align=right
  text 145,0,18,7 "[wag_d.amount_mark|#,##0.00]" frame=all align=right
  text 163,0,22,7 "[wag_d.emoluments|#,##0.0000]" frame=all align=right
  text 185,0,20,7 "[wag_d.minus_lay + wag_d.tru_lay|#,##0.00]" frame=all align=right
  text 205,0,26,7 "[wag_d.amount|#,##0.0000]" frame=all align=right
  text 231,0,20,7 "" frame=all
  text 251,0,26,7 "" frame=all
band DetailFooter height=18
  text 0,2,277,7 "发放总计：[wag_m.cur_id] [SUM(wag_d.amount)|#,##0.0000]" align=right
  text 0,11,90,7 "核准："
  text 90,11,90,7 "审核："
  text 180,11,97,7 "盖章："
band PageFooter height=8
  text 0,0,277,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)L";

Twag::Twag(QWidget *owner) : TstockDoc(owner, QStringLiteral("Twag"))
{
    // The base class's header and lines datasets under this sheet's names; h() and l() read fields
    // through them.
    wag_m = header;
    wag_d = lines;
    // no Enter-to-next-field and no capitals for typed letters here
    keyPreview = false;
    // Private queries on the cache connection. employee, departmentName and piecework use them
    // when batch_ is null, and Button1Click uses them to load Facts.
    emp = new DataSet(this, cache->conn);
    dep = new DataSet(this, cache->conn);
    sem = new DataSet(this, cache->conn);

    Declare(wag_m, {{"wag_m_id", "发薪单号"}, {"wag_m_time", "发薪时间"}, {"wag_m_year", "发薪年份"}, {"wag_m_smonth", "起始月"},
                    {"wag_m_emonth", "终止月"}, {"wag_m_start", "起始日"}, {"wag_m_end", "终止日"}, {"cur_id", "币别代号"},
                    {"emp_id", "管理人员"}, {"key_date", "输入时间"}, {"key_man", "输入者名"}, {"post", ""}, {"post_man", "核准者名"},
                    {"post_date", "核准时间"}});
    // cur_name and emp_name are display fields looked up in the cached currency and employee
    // tables from the code fields beside them.
    Named(wag_m, QStringLiteral("cur_name"), QStringLiteral("币别"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"), QStringLiteral("cur_name"));
    Named(wag_m, QStringLiteral("emp_name"), QStringLiteral("管理人员"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    Declare(wag_d, {{"wag_m_id", "发薪单号"}, {"emp_id", "员工代号"}, {"emp_name", "员工名称"}, {"dep_id", "部门编号"},
                    {"dep_name", "部门名称"}, {"workhour", "工时", "#,##0.0"}, {"style", "计薪方式"},
                    {"month_in", "基本工资", "#,##0.0000"}, {"workover", "加班时值"}, {"hour_p", "每时加薪", "#,##0.0000"},
                    {"over_lay", "加班费", "#,##0.0000"}, {"workminus", "缺勤时值"}, {"hour_m", "每时扣薪", "#,##0.0000"},
                    {"minus_lay", "缺勤扣除", "#,##0.0000"}, {"truancy", "旷工次数"}, {"truancy_m", "旷工扣薪", "#,##0.0000"},
                    {"tru_lay", "旷工扣除", "#,##0.0000"}, {"prix", "奖金", "#,##0.00"}, {"month_prix", "月奖金", "#,##0.0000"},
                    {"emoluments", "职务津贴", "#,##0.0000"}, {"piece_pay", "计件工资", "#,##0.0000"}, {"app_prix", "勤工奖", "#,##0.00"},
                    {"amount_mark", "考勤分", "#,##0.00"}, {"amount", "工资总计", "#,##0.0000"}});

    // page "薪资资料"
    pgc_main->setTabText(0, QStringLiteral("薪资资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    wag_m_id = Edit(pan_main_1, QStringLiteral("wag_m_id"));
    QWidget *dateRow = DateRow(pan_main_1, QStringLiteral("wag_m_time"), wag_m_time, button);
    button->setObjectName(QStringLiteral("button"));
    // Four-digit years from 2004 to 2020; the month and day pickers offer two-digit values such as
    // "01".
    wag_m_year = Pick(pan_main_1, QStringLiteral("wag_m_year"), numbered(2004, 2020, 4));
    wag_m_month = Pick(pan_main_1, QStringLiteral("wag_m_smonth"), numbered(1, 12, 2));
    // The start-month box gets the object name wag_m_month even though it is bound to
    // wag_m_smonth; doc.required below refers to it by pointer.
    wag_m_month->setObjectName(QStringLiteral("wag_m_month"));
    wag_m_start = Pick(pan_main_1, QStringLiteral("wag_m_start"), numbered(1, 31, 2));
    wag_m_emonth = Pick(pan_main_1, QStringLiteral("wag_m_emonth"), numbered(1, 12, 2));
    wag_m_end = Pick(pan_main_1, QStringLiteral("wag_m_end"), numbered(1, 31, 2));
    // wide enough for "12" beside the drop-down arrow
    for (DbComboBox *box : {wag_m_month, wag_m_start, wag_m_emonth, wag_m_end}) box->setMinimumWidth(64);
    auto *period = new QWidget(pan_main_1);
    auto *pl = new QHBoxLayout(period);
    pl->setContentsMargins(0, 0, 0, 0);
    // Each part adds its box, if it has one, and then its label. The entry with a null box adds
    // only the dash, which gives month 月 day 日 － month 月 day 日.
    const struct { QWidget *box; const char *after; } parts[] = {
        {wag_m_month, "月"}, {wag_m_start, "日"}, {nullptr, "－"}, {wag_m_emonth, "月"}, {wag_m_end, "日"}};
    for (const auto &p : parts) {
        if (p.box) pl->addWidget(p.box);
        pl->addWidget(new QLabel(QString::fromUtf8(p.after), period));
    }
    pl->addStretch();
    cur_id = LookupEdit(pan_main_1, QStringLiteral("cur_id"), QStringLiteral("cur"));
    emp_id = LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp"));
    Button1 = new QPushButton(QStringLiteral("工资计算"), pan_main_1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Place(g, 0, 0, QStringLiteral("发薪单号"), wag_m_id);
    Place(g, 0, 1, QStringLiteral("发薪时间"), dateRow);
    Place(g, 1, 0, QStringLiteral("发薪年份"), wag_m_year);
    Place(g, 1, 1, QStringLiteral("起 始 日"), period);
    Place(g, 2, 0, QStringLiteral("币别代号"), cur_id);
    Place(g, 2, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("cur_name")));
    Place(g, 3, 0, QStringLiteral("经手人员"), emp_id);
    Place(g, 3, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    g->addWidget(Button1, 4, 1, Qt::AlignLeft);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });

    // page "薪资明细": the overtime and absence columns tinted
    PageControl->setTabText(0, QStringLiteral("薪资明细"));
    // A light orange used to tint the overtime and absence columns appended below.
    const QColor tint(255, 232, 204);
    QVector<DataSetModel::Column> cols{{QStringLiteral("emp_id"), QString(), 80, false, true},
                                       {QStringLiteral("emp_name"), QString(), 80},
                                       {QStringLiteral("dep_name"), QString(), 90, false, true},
                                       {QStringLiteral("style"), QString(), 60},
                                       {QStringLiteral("month_in"), QString(), 90},
                                       {QStringLiteral("workhour"), QString(), 60}};
    for (const char *n : {"workover", "over_lay", "workminus", "minus_lay"})
        cols.append({QLatin1String(n), QString(), 80, false, false, tint});
    for (const char *n : {"truancy", "tru_lay", "prix", "month_prix", "emoluments", "piece_pay", "app_prix", "amount_mark", "amount"})
        cols.append({QLatin1String(n), QString(), 80});
    LinesColumns(cols);

    doc.keyBox = wag_m_id;
    doc.deleteLinesFirst = true;
    doc.lineProduct.clear();
    doc.required = {{QStringLiteral("wag_m_time"), QStringLiteral("发薪时间一定要输入!!"), RequiredTest::EmptyDate},
                    {QStringLiteral("wag_m_smonth"), QStringLiteral("发薪月份一定要输入!!"), RequiredTest::BoxText, false, wag_m_month},
                    {QStringLiteral("wag_m_year"), QStringLiteral("发薪年份一定要输入!!"), RequiredTest::BoxText, false, wag_m_year},
                    {QStringLiteral("wag_m_start"), QStringLiteral("起始日一定要输入!!"), RequiredTest::BoxText, false, wag_m_start},
                    {QStringLiteral("wag_m_end"), QStringLiteral("终止日一定要输入!!"), RequiredTest::BoxText, false, wag_m_end},
                    {QStringLiteral("cur_id"), QStringLiteral("币别一定要输入!!")}};
    // Judging by the messages paired with them, wag_m_id is refused when its key is already taken,
    // and cur_id and emp_id are refused when their code is not found.
    doc.checks = {{QStringLiteral("wag_m_id"), key_WAG_M, true, QStringLiteral("发薪单号已经存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")}};
    doc.gridLookups = {{QStringLiteral("emp_id"), QStringLiteral("emp"), QStringLiteral("emp_id")},
                       {QStringLiteral("dep_name"), QStringLiteral("dep"), QStringLiteral("dep_id")}};
    SetUpPrint(QString::fromUtf8(StandardLayout));
    SetUpEntry(wag_m, {{}, {}, lookupBoxes});
    SetUpDocument();

    // A change of the pay date refills the whole period. Validating the end day checks it against
    // the start day.
    ChainChange(h("wag_m_time"), [this](Field *) { wag_mwag_m_timeChange(); });
    ChainValidate(h("wag_m_end"), [this](Field *) { wag_mwag_m_endValidate(); });
    // The employee code is validated before its change handler fills the line from the employee
    // record.
    ChainValidate(l("emp_id"), [this](Field *) { wag_demp_idValidate(); });
    ChainChange(l("emp_id"), [this](Field *) { wag_demp_idChange(); });
    ChainChange(l("dep_id"), [this](Field *) { wag_ddep_idChange(); });
    // Hours cascade through the chains. Setting workhour to 250 sets workover to 10; that change
    // runs product into over_lay, and that change runs total into amount.
    ChainChange(l("workhour"), [this](Field *) { wag_dworkhourChange(); });
    // Each result is recomputed when either of its factors changes. For example, workover 10 and
    // hour_p 12.5 give over_lay 125.
    const struct { const char *result, *a, *b; } products[] = {
        {"over_lay", "workover", "hour_p"}, {"minus_lay", "workminus", "hour_m"}, {"tru_lay", "truancy", "truancy_m"}};
    for (const auto &p : products)
        for (const char *factor : {p.a, p.b}) ChainChange(l(factor), [this, p](Field *) { product(p.result, p.a, p.b); });
    // amount itself is not in this list, so writing the total does not call total again.
    for (const char *n : {"month_in", "over_lay", "minus_lay", "tru_lay", "prix", "month_prix", "emoluments", "piece_pay", "app_prix",
                          "amount_mark"})
        ChainChange(l(n), [this](Field *) { total(); });
}

void Twag::FormShow()
{
    TstockDoc::FormShow();
    // Maximizes the window only when it is hosted in an MDI sub-window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->showMaximized();
}

void Twag::NewRecord()
{
    // the clerk who makes the sheet handles it; one who is no employee is told so
    // and the sheet is begun without one
    try {
        // Only SilentAbort is caught here; any other exception still leaves NewRecord.
        h("emp_id")->setAsString(AppMsg.UserId);
    } catch (const SilentAbort &) {
    }
}

void Twag::PrintPrepare()
{
    // Runs all_COM before each print.
    OpenSQL(m0->com, all_COM);
}

// ------------------------------------------------------------------ the period

void Twag::wag_mwag_m_timeChange()
{
    // A cleared pay date leaves the period fields as they were.
    if (h("wag_m_time")->isNull()) return;
    const QDate d = h("wag_m_time")->asDateTime().date();
    const QString month = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
    // Both months get the pay date's month. For a pay date in February of a leap year this gives
    // months "02", start day "1" and end day "29", taken from daysInMonth.
    h("wag_m_smonth")->setAsString(month);
    h("wag_m_emonth")->setAsString(month);
    h("wag_m_year")->setAsString(yearText(d.year()));
    h("wag_m_start")->setAsString(QStringLiteral("1"));
    h("wag_m_end")->setAsString(QString::number(d.daysInMonth()));
}

void Twag::wag_mwag_m_endValidate()
{
    // only the day numbers are compared, not the months
    const QString last = h("wag_m_end")->asString(), first = h("wag_m_start")->asString();
    // A blank start or end day skips the test.
    if (last.isEmpty() || first.isEmpty()) return;
    // A start day of 15 against an end day of 10 shows the error, and Abort stops the change.
    if (WholeNumber(first, QStringLiteral("起始日")) > WholeNumber(last, QStringLiteral("终止日"))) {
        MessageDlg(QStringLiteral("您输入的起止日有误,请查证!!"), MsgType::Error, mbYes);
        Abort();
    }
}

QDate Twag::PeriodStart() const
{
    // The year, start month and start day are joined by DateOfParts. The header notes that a day
    // which does not exist in its month raises the conversion's error.
    return DateOfParts(h("wag_m_year")->asString(), h("wag_m_smonth")->asString(), h("wag_m_start")->asString());
}

QDate Twag::PeriodEnd() const
{
    // a period reaching into the next year ends in the year it began
    return DateOfParts(h("wag_m_year")->asString(), h("wag_m_emonth")->asString(), h("wag_m_end")->asString());
}

// ------------------------------------------------------------------ a line

std::optional<Twag::Employee> Twag::employee(const QString &code)
{
    // During the wage calculation the employee comes from the preloaded Facts by folded code;
    // otherwise sel_EMP is run for this one code. Both paths give nullopt when the code is not
    // found.
    if (batch_) {
        const auto it = batch_->employees.constFind(folded(code));
        if (it == batch_->employees.constEnd()) return std::nullopt;
        return *it;
    }
    OtherMsg.SqlText = Format(sel_EMP, {code});
    OpenSQL(emp, OtherMsg.SqlText);
    if (emp->isEmpty()) return std::nullopt;
    auto text = [this](const char *f) { return emp->fieldByName(QLatin1String(f))->asString(); };
    auto value = [this](const char *f) { return emp->fieldByName(QLatin1String(f))->value(); };
    return Employee{text("dep_id"), text("name_ch"), text("style"), value("month_in"), value("hour_p"), value("hour_m")};
}

QString Twag::departmentName(const QString &code)
{
    if (code.isEmpty()) return QString();
    // During the batch a department that is missing gives an empty name through QHash::value, the
    // same as an empty query result does.
    if (batch_) return batch_->departments.value(folded(code));
    OtherMsg.SqlText = Format(sel_DEP, {code});
    OpenSQL(dep, OtherMsg.SqlText);
    return dep->isEmpty() ? QString() : dep->fieldByName(QStringLiteral("dep_name"))->asString();
}

std::optional<Decimal> Twag::piecework(const QString &code)
{
    if (batch_) {
        // Rethrowing the stored error makes a piece-rate line in the batch fail exactly as it
        // would when keyed by hand.
        if (batch_->periodError) std::rethrow_exception(batch_->periodError);
        const auto it = batch_->piecework.constFind(folded(code));
        if (it == batch_->piecework.constEnd()) return std::nullopt;
        return *it;
    }
    // PeriodStart and PeriodEnd are called before the try, so a day that does not exist propagates
    // instead of counting as no piece-work.
    const QDate from = PeriodStart(), to = PeriodEnd();
    try {
        OtherMsg.SqlText = Format(sum_SEM_D_of_EMP, {code, Connection::dateText(from), Connection::dateText(to)});
        OpenSQL(sem, OtherMsg.SqlText);
    } catch (const DbError &e) {
        // a sum that cannot be read counts as none; a server that cannot be reached is
        // no sum of nought, and the clerk is told
        if (e.failure() == DbFailure::Unreachable) throw;
        return std::nullopt;
    }
    // No row means no piece-work. A row whose amount is null gives a default Decimal through
    // amountOf.
    if (sem->isEmpty()) return std::nullopt;
    return amountOf(sem->fieldByName(QStringLiteral("amount")));
}

void Twag::wag_demp_idValidate()
{
    const QString code = l("emp_id")->asString();
    // During the batch a code is known only if Facts holds it under its folded form; otherwise
    // key_EMP is queried.
    const bool known = batch_ ? batch_->employees.contains(folded(code)) : ExistsSQL(Format(key_EMP, {code}));
    if (!known) Refuse(QStringLiteral("员工代号不存在!"));
}

void Twag::wag_demp_idChange()
{
    // The line takes the sheet's key before anything else is set.
    l("wag_m_id")->setValue(h("wag_m_id")->value());
    const QString code = l("emp_id")->asString();
    // For a code that is not found, the employee columns keep their old values; only the
    // piece-rate test below still runs.
    if (const auto e = employee(code)) {
        l("dep_id")->setAsString(e->dep_id);
        l("emp_name")->setAsString(e->name_ch);
        setFigure(l("month_in"), e->month_in);
        setFigure(l("hour_p"), e->hour_p);
        setFigure(l("hour_m"), e->hour_m);
        l("style")->setAsString(e->style);
        // The truancy rate is fixed at 30 per absence. workhour is reset to the 240-hour standard,
        // and at that value wag_dworkhourChange sets neither workover nor workminus.
        l("truancy_m")->setAsDecimal(Decimal(30));
        l("workhour")->setAsDecimal(Decimal(StandardHours));
    }
    // a time-rate employee keeps what piece-work pay the line had
    if (l("style")->asString() != QString::fromUtf8(PieceRate)) return;
    const std::optional<Decimal> pay = piecework(code);
    // A piece-rate employee with no piece-work gets a default Decimal and a warning. In the batch
    // this warning is shown once for each such employee.
    l("piece_pay")->setAsDecimal(pay.value_or(Decimal()));
    if (!pay) MessageDlg(QStringLiteral("请注意:该员工的计件工资为0!"), MsgType::Warning, mbYes);
}

void Twag::wag_ddep_idChange()
{
    l("dep_name")->setAsString(departmentName(l("dep_id")->asString()));
}

void Twag::wag_dworkhourChange()
{
    // only the side the hours reach is set; the other keeps its value
    const Decimal hours = amountOf(l("workhour")), standard(StandardHours);
    // For example, 250 hours set workover to 10, 230 hours set workminus to 10, and exactly 240
    // sets neither.
    if (hours > standard) l("workover")->setAsDecimal(hours - standard);
    else if (hours < standard) l("workminus")->setAsDecimal(standard - hours);
}

void Twag::product(const char *result, const char *factor1, const char *factor2)
{
    // The result is the product of the two factors, with a null factor read as a default Decimal.
    l(result)->setAsDecimal(amountOf(l(factor1)) * amountOf(l(factor2)));
}

void Twag::total()
{
    // The base wage plus overtime, less absence and truancy deductions, plus the six bonus and
    // allowance columns. For example, month_in 3000, over_lay 125 and tru_lay 30, with the rest
    // empty, give 3095.
    Decimal sum = amountOf(l("month_in")) + amountOf(l("over_lay")) - amountOf(l("minus_lay")) - amountOf(l("tru_lay"));
    for (const char *n : {"prix", "month_prix", "emoluments", "piece_pay", "app_prix", "amount_mark"}) sum += amountOf(l(n));
    l("amount")->setAsDecimal(sum);
}

// ------------------------------------------------------------------ 工资计算

void Twag::Button1Click()
{
    // Does nothing unless the sheet is being entered.
    if (!entering()) return;
    // The required header fields are checked before anything is loaded.
    CheckRequiredFields();
    // everything the lines need, for all employees at once: the employees, the
    // departments' names and the piece-work sums of the period
    Facts facts;
    QStringList codes;
    // codes keeps each employee code exactly as stored and drives the walk below, while
    // facts.employees is keyed by the folded code.
    OpenSQL(emp, all_EMP);
    {
        Field *code = emp->fieldByName(QStringLiteral("emp_id")), *dep_id = emp->fieldByName(QStringLiteral("dep_id")),
              *name = emp->fieldByName(QStringLiteral("name_ch")), *style = emp->fieldByName(QStringLiteral("style")),
              *month_in = emp->fieldByName(QStringLiteral("month_in")), *hour_p = emp->fieldByName(QStringLiteral("hour_p")),
              *hour_m = emp->fieldByName(QStringLiteral("hour_m"));
        // Controls are disabled only while the employee rows are walked and are enabled again
        // right after.
        emp->disableControls();
        for (emp->first(); !emp->eof(); emp->next()) {
            codes << code->asString();
            facts.employees.insert(folded(code->asString()), {dep_id->asString(), name->asString(), style->asString(), month_in->value(),
                                                              hour_p->value(), hour_m->value()});
        }
        emp->enableControls();
    }
    OpenSQL(dep, all_DEP_names);
    for (dep->first(); !dep->eof(); dep->next()) {
        const QString key = folded(dep->fieldByName(QStringLiteral("dep_id"))->asString());
        // When two department codes fold to the same key, the first row read wins.
        if (!facts.departments.contains(key)) facts.departments.insert(key, dep->fieldByName(QStringLiteral("dep_name"))->asString());
    }
    QDate from, to;
    try {
        from = PeriodStart();
        to = PeriodEnd();
    } catch (const DbError &) {
        // raised at the first piece-rate employee, as loading that line would
        facts.periodError = std::current_exception();
    }
    if (!facts.periodError) {
        try {
            // The piece-work sums for the whole period. Rows are added together with += under each
            // employee's folded code, so rows whose codes fold alike are combined.
            OtherMsg.SqlText = Format(sum_SEM_D_of_period, {Connection::dateText(from), Connection::dateText(to)});
            OpenSQL(sem, OtherMsg.SqlText);
            for (sem->first(); !sem->eof(); sem->next())
                facts.piecework[folded(sem->fieldByName(QStringLiteral("emp_id"))->asString())] += amountOf(sem->fieldByName(QStringLiteral("amount")));
        } catch (const DbError &e) {
            // sums that cannot be read count as none, but for a server that cannot be
            // reached: the pay worked out would be nought for every piece-rate employee
            if (e.failure() == DbFailure::Unreachable) throw;
            // On any other read failure every piece-rate employee finds no sum and gets the
            // warning.
            facts.piecework.clear();
        }
    }

    // One step is taken up front and one for each employee code. The bar is not deleted on close;
    // it is deleted explicitly on both exits below.
    bar = new Tbar(nullptr);
    bar->setAttribute(Qt::WA_DeleteOnClose, false);
    bar->show();
    bar->setMax(int(codes.size()));
    bar->stepIt();
    // the lines already there, by their code exactly as written
    QHash<QString, Bookmark> present;
    wag_d->disableControls();
    // batch_ is set before the walk so that every handler chained to emp_id reads from Facts
    // instead of querying.
    batch_ = &facts;
    try {
        // A pending edit is posted before first() moves the cursor.
        if (wag_d->isEditing()) wag_d->post();
        for (wag_d->first(); !wag_d->eof(); wag_d->next()) {
            const QString code = l("emp_id")->asString();
            // Only the first line for each code is remembered, so a duplicate line is never
            // refreshed.
            if (!present.contains(code)) present.insert(code, wag_d->bookmark());
        }
        for (const QString &code : codes) {
            // Each line is posted before the cursor moves to the next one.
            if (wag_d->isEditing()) wag_d->post();
            const auto it = present.constFind(code);
            if (it != present.constEnd()) {
                wag_d->gotoBookmark(*it);
                wag_d->edit();
            } else {
                wag_d->append();
            }
            // Setting emp_id is what drives the chained validation and change handlers that fill
            // the line.
            l("emp_id")->setAsString(code);
            bar->stepIt();
        }
        if (wag_d->isEditing()) wag_d->post();
    } catch (...) {
        // The same three clean-up steps as after success, and then the error is passed on.
        batch_ = nullptr;
        wag_d->enableControls();
        delete bar.data();
        throw;
    }
    batch_ = nullptr;
    wag_d->enableControls();
    delete bar.data();
}
