// Pay sheets: the period from the pay date and its day check, a line loaded from
// the employee's record and the piece-work of the period, the hours around the
// standard, the money recomputed on every change, the wage calculation for every
// employee in a fixed number of statements, piece-work that a lost server keeps
// from being summed, save, delete, approval and print.

#include "stock_fixture.h"

#include <stock_windows.h>
#include <wag_unit.h>
#include <windows.h>
#include <sys/actions.h>
#include <ui/application.h>

#include <QComboBox>
#include <QPushButton>
#include <report/preview.h>
#include <report/report.h>

namespace {

class WagTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        rights(QStringLiteral("367"));
        exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '生产部'), ('D2', '包装部')"));
        // E1 by the hour; E2 and E3 by the piece, E3 with no piece-work at all
        exec(QStringLiteral("UPDATE EMP SET style = '计时', month_in = 3000, hour_p = 15, hour_m = 10, dep_id = 'D1' WHERE emp_id = 'E1'"));
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch, style, month_in, hour_p, hour_m, dep_id) VALUES "
                            "('E2', '李四', '计件', 1000, 12.33333, 8, 'D2'), ('E3', '王五', '计件', 800, 0, 0, 'D2')"));
        // E2's piece-work around a period of 10 March to 20 April 2024: the last day
        // counts, the day after and the day before do not
        exec(QStringLiteral("INSERT INTO SEM_D (sem_m_id, emp_id, sem_d_time, amount) VALUES "
                            "('S1', 'E2', '2024-03-31 00:00:00', 100), ('S2', 'e2', '2024-04-20 00:00:00', 50), "
                            "('S2', 'E2', '2024-04-21 00:00:00', 70), ('S1', 'E2', '2024-03-09 00:00:00', 30), "
                            "('S1', 'E1', '2024-03-31 00:00:00', 500)"));
        w = new Twag(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        StockDocTest::TearDown();
    }
    Field *h(const char *n) { return w->wag_m->fieldByName(QLatin1String(n)); }
    Field *l(const char *n) { return w->wag_d->fieldByName(QLatin1String(n)); }
    double v(const char *n) { return l(n)->asFloat(); }
    // A new sheet paid on the date, the clerk handling it an employee.
    void newSheet(const QDate &paid)
    {
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('CLERK', '文员')"));
        w->Add->click();
        h("wag_m_time")->setAsDateTime(QDateTime(paid, QTime(0, 0)));
        h("cur_id")->setAsString(QStringLiteral("RMB"));
    }
    // The period 10 March to 20 April 2024: across the end of March.
    void marchToApril()
    {
        newSheet(QDate(2024, 3, 15));
        h("wag_m_start")->setAsString(QStringLiteral("10"));
        h("wag_m_emonth")->setAsString(QStringLiteral("04"));
        h("wag_m_end")->setAsString(QStringLiteral("20"));
    }
    void line(const char *emp)
    {
        w->wag_d->append();
        l("emp_id")->setAsString(QLatin1String(emp));
    }
    QString period()
    {
        return QStringList{h("wag_m_year")->asString(), h("wag_m_smonth")->asString(), h("wag_m_start")->asString(),
                           h("wag_m_emonth")->asString(), h("wag_m_end")->asString()}
            .join(QLatin1Char('/'));
    }
    Twag *w = nullptr;
};

TEST_F(WagTest, ThePayDateGivesThePeriodAndTheDayCheckComparesDaysOnly)
{
    w->Add->click();
    // the clerk is no employee: told so, and the sheet has nobody handling it
    EXPECT_EQ(boxes.lastText(), QStringLiteral("员工代号不存在!"));
    EXPECT_TRUE(h("emp_id")->isNull());
    // today, 15 March 2024
    EXPECT_EQ(period(), QStringLiteral("2024/03/1/03/31"));
    struct Case { QDate paid; const char *period; } cases[] = {
        {QDate(2004, 2, 1), "2004/02/1/02/29"}, {QDate(2004, 2, 29), "2004/02/1/02/29"}, {QDate(2005, 2, 14), "2005/02/1/02/28"},
        {QDate(2024, 12, 31), "2024/12/1/12/31"}, {QDate(2024, 4, 2), "2024/04/1/04/30"}};
    for (const Case &c : cases) {
        h("wag_m_time")->setAsDateTime(QDateTime(c.paid, QTime(0, 0)));
        EXPECT_EQ(period(), QLatin1String(c.period)) << c.paid.toString(Qt::ISODate).toStdString();
    }
    // the boxes show the period
    EXPECT_EQ(w->wag_m_month->currentText(), QStringLiteral("04"));
    EXPECT_EQ(w->wag_m_end->currentText(), QStringLiteral("30"));
    EXPECT_EQ(w->wag_m_year->currentText(), QStringLiteral("2024"));

    // 26th to 25th of the next month: refused when the last day is entered
    h("wag_m_start")->setAsString(QStringLiteral("26"));
    h("wag_m_emonth")->setAsString(QStringLiteral("05"));
    boxes.clear();
    EXPECT_THROW(h("wag_m_end")->setAsString(QStringLiteral("25")), SilentAbort);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("您输入的起止日有误,请查证!!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    EXPECT_EQ(h("wag_m_end")->asString(), QStringLiteral("30"));
    // days compare as numbers: the 9th before the 10th, not the 10th before the 9th
    h("wag_m_start")->setAsString(QStringLiteral("9"));
    EXPECT_NO_THROW(h("wag_m_end")->setAsString(QStringLiteral("10")));
    h("wag_m_start")->setAsString(QStringLiteral("10"));
    boxes.clear();
    EXPECT_THROW(h("wag_m_end")->setAsString(QStringLiteral("9")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("您输入的起止日有误,请查证!!"));
    EXPECT_EQ(h("wag_m_end")->asString(), QStringLiteral("10"));
    // the same day, or a first day changed past the last, passes
    boxes.clear();
    h("wag_m_end")->setAsString(QStringLiteral("26"));
    h("wag_m_start")->setAsString(QStringLiteral("28"));
    EXPECT_EQ(boxes.shown().size(), 0);
    EXPECT_EQ(period(), QStringLiteral("2024/04/28/05/26"));
}

TEST_F(WagTest, HoursAroundTheStandardSetOnlyTheSideTheyReach)
{
    newSheet(QDate(2024, 3, 15));
    w->wag_d->append();
    struct Step { double hours, over, minus; } steps[] = {{250, 10, 0}, {230, 10, 10}, {240, 10, 10}, {100, 10, 140}, {241, 1, 140}};
    for (const Step &s : steps) {
        l("workhour")->setAsFloat(s.hours);
        EXPECT_EQ(v("workover"), s.over) << s.hours;
        EXPECT_EQ(v("workminus"), s.minus) << s.hours;
    }
}

TEST_F(WagTest, ATimeRateLineLoadsFromTheEmployeeAndRecomputesOnEveryChange)
{
    newSheet(QDate(2024, 3, 15));
    line("E1");
    EXPECT_EQ(l("emp_name")->asString(), QStringLiteral("张三"));
    EXPECT_EQ(l("dep_id")->asString(), QStringLiteral("D1"));
    EXPECT_EQ(l("dep_name")->asString(), QStringLiteral("生产部"));
    EXPECT_EQ(l("style")->asString(), QStringLiteral("计时"));
    EXPECT_EQ(v("workhour"), 240);
    EXPECT_EQ(v("truancy_m"), 30);
    EXPECT_EQ(v("amount"), 3000);
    // a time-rate employee gets no piece-work pay, and no warning
    EXPECT_TRUE(l("piece_pay")->isNull());
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    struct Step { const char *field; double value; const char *result; double resultValue, amount; } steps[] = {
        {"workover", 8, "over_lay", 120, 3120}, {"truancy", 1, "tru_lay", 30, 3090}, {"amount_mark", 5, "amount", 3095, 3095},
        {"workminus", 2.5, "minus_lay", 25, 3070}, {"hour_m", 4, "minus_lay", 10, 3085}, {"prix", 100, "prix", 100, 3185},
        {"month_prix", 1, "month_prix", 1, 3186}, {"emoluments", 2, "emoluments", 2, 3188}, {"app_prix", 3, "app_prix", 3, 3191},
        {"piece_pay", 9, "piece_pay", 9, 3200}, {"month_in", 2000, "month_in", 2000, 2200}, {"hour_p", 0.3334, "over_lay", 2.6672, 2082.6672},
        {"truancy_m", 0, "tru_lay", 0, 2112.6672}};
    for (const Step &s : steps) {
        l(s.field)->setAsFloat(s.value);
        EXPECT_DOUBLE_EQ(v(s.result), s.resultValue) << s.field;
        EXPECT_DOUBLE_EQ(v("amount"), s.amount) << s.field;
    }
    // an amount typed over is replaced at the next recomputation
    l("amount")->setAsFloat(1);
    l("prix")->setAsFloat(101);
    EXPECT_DOUBLE_EQ(v("amount"), 2113.6672);
    // another department by its code gives its name
    l("dep_id")->setAsString(QStringLiteral("D2"));
    EXPECT_EQ(l("dep_name")->asString(), QStringLiteral("包装部"));
    // an employee not on file is refused with the line as it was
    EXPECT_THROW(l("emp_id")->setAsString(QStringLiteral("NOBODY")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("员工代号不存在!"));
    EXPECT_EQ(l("emp_id")->asString(), QStringLiteral("E1"));
}

TEST_F(WagTest, PieceRateLinesSumThePieceWorkOfAPeriodAcrossAMonthEnd)
{
    marchToApril();
    EXPECT_EQ(period(), QStringLiteral("2024/03/10/04/20"));
    line("E2");
    // 100 on 31 March and 50 on the last day count; 70 the day after and 30 the day before do not
    EXPECT_EQ(v("piece_pay"), 150);
    // hour rates rounded to four places as the line keeps them
    EXPECT_DOUBLE_EQ(v("hour_p"), 12.3333);
    EXPECT_EQ(v("amount"), 1150);
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // no piece-work in the period: 0 and the warning
    line("E3");
    EXPECT_EQ(v("piece_pay"), 0);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请注意:该员工的计件工资为0!"));
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    // a time-rate employee on that line keeps its piece-work pay
    l("piece_pay")->setAsFloat(7);
    l("emp_id")->setAsString(QStringLiteral("E1"));
    EXPECT_EQ(v("piece_pay"), 7);
    EXPECT_EQ(v("amount"), 3007);

    // the time-rate line and the piece-rate line saved under the sheet's number
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(str(QStringLiteral("SELECT wag_m_end FROM WAG_M WHERE wag_m_id = '202403150001'")), QStringLiteral("20"));
    EXPECT_EQ(num(QStringLiteral("SELECT piece_pay FROM WAG_D WHERE wag_m_id = '202403150001' AND emp_id = 'E2'")), 150);
    EXPECT_EQ(num(QStringLiteral("SELECT amount FROM WAG_D WHERE wag_m_id = '202403150001' AND emp_id = 'E1'")), 3007);
    EXPECT_EQ(count(QStringLiteral("WAG_D")), 2);
}

TEST_F(WagTest, AYearEndPeriodAndADayTheMonthLacks)
{
    // December to January: the last date falls in the first year, so nothing is summed
    newSheet(QDate(2023, 12, 5));
    h("wag_m_start")->setAsString(QStringLiteral("10"));
    h("wag_m_emonth")->setAsString(QStringLiteral("01"));
    h("wag_m_end")->setAsString(QStringLiteral("20"));
    exec(QStringLiteral("INSERT INTO SEM_D (sem_m_id, emp_id, sem_d_time, amount) VALUES ('S9', 'E2', '2023-12-31 00:00:00', 40)"));
    line("E2");
    EXPECT_EQ(v("piece_pay"), 0);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请注意:该员工的计件工资为0!"));

    // 31 April: the date error, the line keeps what it loaded before the piece-work
    h("wag_m_time")->setAsDateTime(QDateTime(QDate(2024, 4, 3), QTime(0, 0)));
    h("wag_m_end")->setAsString(QStringLiteral("31"));
    w->wag_d->append();
    try {
        l("emp_id")->setAsString(QStringLiteral("E2"));
        FAIL() << "no date error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("'2024/04/31' 不是有效的日期"));
    }
    EXPECT_EQ(l("emp_name")->asString(), QStringLiteral("李四"));
    EXPECT_EQ(v("amount"), 1000);
    EXPECT_TRUE(l("piece_pay")->isNull());
}

TEST_F(WagTest, TheWageCalculationLoadsEveryEmployeeInAFixedNumberOfStatements)
{
    marchToApril();
    // a line for E1 already, with its bonus, overtime and a piece-work pay of its own;
    // an "e3" line is no line of E3 (codes are matched exactly)
    line("E1");
    l("prix")->setAsFloat(50);
    l("workhour")->setAsFloat(250);
    l("piece_pay")->setAsFloat(5);
    l("month_in")->setAsFloat(1);
    line("e3");
    l("prix")->setAsFloat(1);
    exec(QStringLiteral("UPDATE EMP SET out = '2023-01-31 00:00:00' WHERE emp_id = 'E3'"));
    boxes.clear();

    int statements = 0;
    cache->conn->beforeStatement = [&statements](const QString &) { ++statements; };
    w->Button1->click();
    cache->conn->beforeStatement = nullptr;
    const int withFew = statements;
    // the employees, the departments and the piece-work sums
    EXPECT_GT(withFew, 0);
    EXPECT_LE(withFew, 3);
    // E1 refreshed, keeping bonus and overtime hours; E2 and E3 (who has left) appended
    ASSERT_EQ(w->wag_d->recordCount(), 5);
    EXPECT_TRUE(w->wag_d->locate(QStringLiteral("emp_id"), QStringLiteral("E1")));
    EXPECT_EQ(v("month_in"), 3000);
    EXPECT_EQ(v("prix"), 50);
    EXPECT_EQ(v("workhour"), 240);
    EXPECT_EQ(v("workover"), 10);
    EXPECT_EQ(v("over_lay"), 150);
    EXPECT_EQ(v("piece_pay"), 5);
    EXPECT_EQ(v("amount"), 3000 + 150 + 50 + 5);
    EXPECT_TRUE(w->wag_d->locate(QStringLiteral("emp_id"), QStringLiteral("E2")));
    EXPECT_EQ(v("piece_pay"), 150);
    EXPECT_EQ(l("dep_name")->asString(), QStringLiteral("包装部"));
    EXPECT_TRUE(w->wag_d->locate(QStringLiteral("emp_id"), QStringLiteral("E3")));
    EXPECT_EQ(l("emp_id")->asString(), QStringLiteral("E3"));
    EXPECT_EQ(v("piece_pay"), 0);
    EXPECT_EQ(v("prix"), 0);
    EXPECT_TRUE(w->wag_d->locate(QStringLiteral("emp_id"), QStringLiteral("CLERK")));
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("请注意:该员工的计件工资为0!")}));
    EXPECT_EQ(w->wag_d->state(), DataSetState::Browse);
    // nothing written
    EXPECT_EQ(count(QStringLiteral("WAG_D")), 0);

    // thirty more employees: not one statement more
    for (int i = 0; i < 30; ++i)
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch, style, month_in, dep_id) VALUES ('X%1', '员工%1', '%2', 100, 'D1')")
                 .arg(i)
                 .arg(i % 2 ? QStringLiteral("计件") : QStringLiteral("计时")));
    statements = 0;
    boxes.clear();
    cache->conn->beforeStatement = [&statements](const QString &) { ++statements; };
    w->Button1->click();
    cache->conn->beforeStatement = nullptr;
    EXPECT_EQ(statements, withFew);
    EXPECT_EQ(w->wag_d->recordCount(), 35);
    EXPECT_EQ(boxes.shown().size(), 1 + 15);

    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("WAG_D"), QStringLiteral("wag_m_id = '202403150001'")), 35);
    EXPECT_EQ(num(QStringLiteral("SELECT sum(piece_pay) FROM WAG_D WHERE emp_id = 'E2'")), 150);
}

// The server goes just as the piece-work of the period is summed: that is no sum of
// nought. A line entered and the wage calculation alike tell the clerk the server
// cannot be reached, once, and no piece-rate line is given a piece-work pay of 0 nor
// the warning that it is 0.
TEST_F(WagTest, PieceWorkThatCannotBeSummedForALostServerIsToldNotCountedAsNought)
{
    exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('CLERK', '文员')"));
    struct Case {
        const char *what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a piece-rate line entered", [this] { Guarded([this] { line("E2"); }); }},
        {"工资计算", [this] { w->Button1->click(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClerkAction::begin();
        if (w->mode == QLatin1String("a")) w->Cancel->click();
        w->Add->click();
        h("wag_m_time")->setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
        h("cur_id")->setAsString(QStringLiteral("RMB"));
        h("wag_m_start")->setAsString(QStringLiteral("10"));
        h("wag_m_emonth")->setAsString(QStringLiteral("04"));
        h("wag_m_end")->setAsString(QStringLiteral("20"));
        boxes.clear();
        int sums = 0;
        cache->conn->beforeStatement = [&sums](const QString &s) {
            if (!s.contains(QLatin1String("SEM_D"), Qt::CaseInsensitive)) return;
            ++sums;
            throw DbError(QStringLiteral("server closed the connection unexpectedly"), DbFailure::Unreachable);
        };
        c.act();
        cache->conn->beforeStatement = nullptr;
        EXPECT_EQ(sums, 1);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("无法连接服务器，请检查网络或通知管理员。")});
        for (const ShownMessage &m : boxes.shown()) EXPECT_EQ(m.type, MsgType::Error);
        QStringList noughts;
        for (w->wag_d->first(); !w->wag_d->eof(); w->wag_d->next())
            if (!l("piece_pay")->isNull() && v("piece_pay") == 0) noughts << l("emp_id")->asString();
        EXPECT_TRUE(noughts.isEmpty()) << noughts.join(QLatin1Char(',')).toStdString();
    }
    ClerkAction::begin();
    EXPECT_EQ(count(QStringLiteral("WAG_D")), 0);
}

TEST_F(WagTest, TheCalculationStopsAtADayTheMonthLacksAndNeedsTheHeader)
{
    newSheet(QDate(2024, 4, 3));
    // outside add and modify it does nothing (not even its checks)
    w->Cancel->click();
    boxes.clear();
    w->Button1->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();

    // the header's values are asked for as by the save
    w->Add->click();
    boxes.clear();
    w->Button1->click();
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("币别一定要输入!!")}));
    EXPECT_EQ(w->wag_d->recordCount(), 0);
    h("cur_id")->setAsString(QStringLiteral("RMB"));
    h("wag_m_time")->setAsDateTime(QDateTime(QDate(2024, 4, 3), QTime(0, 0)));
    h("wag_m_end")->setAsString(QStringLiteral("31"));
    boxes.clear();
    // the first piece-rate employee raises the date error: the calculation ends on
    // that line, loaded up to its piece-work
    ASSERT_THROW(w->Button1Click(), DbError);
    EXPECT_LT(w->wag_d->recordCount(), 4);
    EXPECT_EQ(l("style")->asString(), QStringLiteral("计件"));
    EXPECT_TRUE(l("piece_pay")->isNull());
    EXPECT_FALSE(l("emp_name")->asString().isEmpty());
    int pieceRate = 0;
    for (w->wag_d->first(); !w->wag_d->eof(); w->wag_d->next()) pieceRate += l("style")->asString() == QStringLiteral("计件");
    EXPECT_EQ(pieceRate, 1);
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("WAG_D")), 0);
}

TEST_F(WagTest, SaveChecksDeleteApprovalPrintAndTheMenu)
{
    exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('CLERK', '文员')"));
    w->Add->click();
    // the steps empty one value after the other; the currency was never given
    struct Step { std::function<void()> clear; QString text; } steps[] = {
        {[&] { h("wag_m_time")->clear(); }, QStringLiteral("发薪时间一定要输入!!")},
        {[&] { h("wag_m_time")->setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0))); h("wag_m_smonth")->clear(); }, QStringLiteral("发薪月份一定要输入!!")},
        {[&] { h("wag_m_smonth")->setAsString(QStringLiteral("03")); h("wag_m_year")->clear(); }, QStringLiteral("发薪年份一定要输入!!")},
        {[&] { h("wag_m_year")->setAsString(QStringLiteral("2024")); h("wag_m_start")->clear(); }, QStringLiteral("起始日一定要输入!!")},
        {[&] { h("wag_m_start")->setAsString(QStringLiteral("1")); h("wag_m_end")->clear(); }, QStringLiteral("终止日一定要输入!!")},
        {[&] { h("wag_m_end")->setAsString(QStringLiteral("31")); }, QStringLiteral("币别一定要输入!!")},
    };
    for (const Step &s : steps) {
        s.clear();
        boxes.clear();
        w->Post->click();
        EXPECT_EQ(boxes.lastText(), s.text);
        EXPECT_EQ(count(QStringLiteral("WAG_M")), 0);
    }
    // the last month is not asked for; a sheet needs no line
    h("cur_id")->setAsString(QStringLiteral("RMB"));
    h("wag_m_emonth")->clear();
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("WAG_M"), QStringLiteral("wag_m_id = '202403150001' AND emp_id = 'CLERK' AND key_man = 'CLERK'")), 1);

    w->Modify->click();
    // a piece-rate line needs the whole period
    h("wag_m_emonth")->setAsString(QStringLiteral("03"));
    line("E1");
    line("E2");
    w->Post->click();
    EXPECT_EQ(count(QStringLiteral("WAG_D"), QStringLiteral("wag_m_id = '202403150001'")), 2);
    // a second sheet of the day takes the next number; the first number is refused when typed
    w->Add->click();
    EXPECT_THROW(h("wag_m_id")->setAsString(QStringLiteral("202403150001")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("发薪单号已经存在!"));
    EXPECT_THROW(h("cur_id")->setAsString(QStringLiteral("XX")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("币别代号不存在!"));
    w->Cancel->click();

    find(w, QStringLiteral("202403150001"));
    EXPECT_EQ(w->wag_d->recordCount(), 2);
    // approval marks the header only; an approved sheet is printed, not changed
    w->post_b->click();
    EXPECT_EQ(count(QStringLiteral("WAG_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    EXPECT_FALSE(w->Modify->isEnabled());
    EXPECT_FALSE(w->Delete->isEnabled());
    ASSERT_TRUE(w->Print->isEnabled());
    modals.onNext([](QWidget *) { return int(mrCancel); });
    w->Print->click();
    EXPECT_EQ(m0->com->active(), true);
    w->headerLink->setRange(ReportDataLink::CurrentRecord);
    ASSERT_TRUE(w->report->prepare()) << w->report->errorText().toStdString();
    QStringList texts;
    for (const PreparedPage &p : w->report->preparedPages().pages())
        for (const PageItem &it : p.items)
            if (it.kind == PageItem::Text) texts << it.text;
    for (const char *t : {"薪资发放单", "2024年03月1日-03月31日", "生产部", "张三", "计时", "240.0", "3,600.0000", "3,000.0000", "工资总计",
                          "收款人签名", "核准：", "第1页,共1页"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << "\n" << texts.join(QLatin1Char('|')).toStdString();
    // E2: 240 hours at 12.3333, 1,000 and 130 of piece-work in March; both totals with the currency
    EXPECT_TRUE(texts.contains(QStringLiteral("2,959.9920"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("1,130.0000"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("发放总计：RMB 4,130.0000"))) << texts.join(QLatin1Char('|')).toStdString();

    w->post_o->click();
    EXPECT_EQ(count(QStringLiteral("WAG_M"), QStringLiteral("post = '0'")), 1);
    boxes.answerNext(mrYes);
    w->Delete->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("是否确定要删除这笔资料？"));
    EXPECT_EQ(count(QStringLiteral("WAG_M")), 0);
    EXPECT_EQ(count(QStringLiteral("WAG_D")), 0);

    // from the menu, maximised
    RegisterStockWindows();
    WindowOpener opener = WindowFor(QStringLiteral("Twag"));
    ASSERT_TRUE(opener);
    opener(nullptr);
    Form *f = FindOpenForm("Twag");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("工资管理"));
    EXPECT_EQ(static_cast<TstockDoc *>(f)->FunCode, QStringLiteral("367"));
    EXPECT_TRUE(static_cast<Twag *>(f)->copy->isHidden());
    f->close();
}

TEST_F(WagTest, TheOvertimeAndAbsenceColumnsAreTinted)
{
    newSheet(QDate(2024, 3, 15));
    line("E1");
    QAbstractItemModel *m = w->DBGridExt->model();
    QStringList tinted;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->data(m->index(0, c), Qt::BackgroundRole).isValid()) tinted << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(tinted, QStringList({QStringLiteral("加班时值"), QStringLiteral("加班费"), QStringLiteral("缺勤时值"), QStringLiteral("缺勤扣除")}));
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_FALSE(titles.contains(QStringLiteral("每时加薪")));
    EXPECT_EQ(titles.size(), 19);
}

} // namespace
