// Piece-work sheets: the sheet's month, the lines' days and dates, amounts of five-
// place columns, the employee filter of the search dialog (a quote in it stays in
// the value), delete with the lines the filter hides, save checks, approval, print.

#include "stock_fixture.h"

#include <dateget_unit.h>
#include <sem_find_unit.h>
#include <sem_unit.h>
#include <stock_windows.h>
#include <windows.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <report/preview.h>
#include <report/report.h>

namespace {

class SemTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        rights(QStringLiteral("368"));
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E2', '李四'), ('E10', '赵六')"));
        w = new Tsem(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        StockDocTest::TearDown();
    }
    Field *h(const char *n) { return w->sem_m->fieldByName(QLatin1String(n)); }
    Field *l(const char *n) { return w->sem_d->fieldByName(QLatin1String(n)); }
    void line(const char *day, const char *emp, const char *pds, double qty, double price)
    {
        w->sem_d->append();
        l("sem_d_day")->setAsString(QLatin1String(day));
        l("emp_id")->setAsString(QLatin1String(emp));
        l("pds_id")->setAsString(QLatin1String(pds));
        l("kig")->setAsFloat(1);
        l("qty")->setAsFloat(qty);
        l("price")->setAsFloat(price);
    }
    // A sheet of 15 March 2024: E1 twice, E2 and E10 once; saved as 202403150001.
    void sheet()
    {
        w->Add->click();
        h("remark")->setAsString(QStringLiteral("三月"));
        line("1", "E1", "A-1", 10, 2);
        line("2", "E2", "A-2", 5, 3);
        line("3", "E1", "A-3", 1, 0.5);
        line("4", "E10", "A-4", 2, 2);
        w->Post->click();
        ASSERT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    }
    // The search dialog run as the clerk does: the sheet is proposed, the employee typed.
    void search(const QString &emp, const QString &sheetNo = QString())
    {
        Tsem_find *f = openSearch();
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->isVisible());
        if (!sheetNo.isNull()) f->sem_id->setText(sheetNo);
        f->emp_id->setText(emp);
        f->Button1->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // "精确查询": the dialog it leaves open.
    Tsem_find *openSearch()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->search_d->trigger();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Tsem_find *>(top); d && d->isVisible()) return d;
        return nullptr;
    }
    QStringList shownEmployees()
    {
        QStringList out;
        for (w->sem_d->first(); !w->sem_d->eof(); w->sem_d->next()) out << l("emp_id")->asString();
        out.sort();
        return out;
    }
    Tsem *w = nullptr;
};

TEST_F(SemTest, TheSheetsMonthTheLinesDatesAndAmounts)
{
    w->Add->click();
    EXPECT_EQ(h("sem_m_month")->asString(), QStringLiteral("2024年03月"));
    h("sem_m_time")->setAsDateTime(QDateTime(QDate(2004, 5, 2), QTime(0, 0)));
    EXPECT_EQ(h("sem_m_month")->asString(), QStringLiteral("2004年05月"));
    w->sem_d->append();
    l("sem_d_day")->setAsString(QStringLiteral("7"));
    EXPECT_EQ(l("sem_d_time")->asDateTime(), QDateTime(QDate(2004, 5, 7), QTime(0, 0)));

    // days outside 1-31 refused with the day as it was
    for (const char *day : {"0", "32", "-1"}) {
        boxes.clear();
        EXPECT_THROW(l("sem_d_day")->setAsString(QLatin1String(day)), SilentAbort) << day;
        EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入正确的日期，范围在1-31之间！！")) << day;
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
        EXPECT_EQ(l("sem_d_day")->asString(), QStringLiteral("7"));
    }
    // no number at all: the integer conversion's error
    EXPECT_THROW(l("sem_d_day")->setAsString(QStringLiteral("x")), DbError);
    EXPECT_EQ(l("sem_d_day")->asString(), QStringLiteral("7"));

    // the picked date counts only by its day: the sheet's month stays
    modals.onNext([](QWidget *d) {
        auto *g = static_cast<Tdateget *>(d);
        g->MonthCalendar->setSelectedDate(QDate(2004, 3, 15));
        g->ok->click();
        return int(mrOk);
    });
    emit w->DBGridExt->editButtonClicked(l("sem_d_day"));
    EXPECT_EQ(l("sem_d_day")->asString(), QStringLiteral("15"));
    EXPECT_EQ(l("sem_d_time")->asDateTime(), QDateTime(QDate(2004, 5, 15), QTime(0, 0)));

    // 12.5 x 3.2 = 40; 12.5 x 3.25 = 40.625; never more than four places
    l("qty")->setAsFloat(12.5);
    l("price")->setAsFloat(3.2);
    EXPECT_EQ(l("amount")->asFloat(), 40);
    l("price")->setAsFloat(3.25);
    EXPECT_EQ(l("amount")->asFloat(), 40.625);
    l("price")->setAsFloat(0.33333);
    l("qty")->setAsFloat(3);
    EXPECT_EQ(l("amount")->asFloat(), 0.9999);
    EXPECT_EQ(l("price")->asString(), QStringLiteral("0.33333"));

    // the sheet moved to April: the month follows, the line's date does not until its day is entered
    h("sem_m_time")->setAsDateTime(QDateTime(QDate(2004, 4, 20), QTime(0, 0)));
    EXPECT_EQ(h("sem_m_month")->asString(), QStringLiteral("2004年04月"));
    EXPECT_EQ(l("sem_d_time")->asDateTime().date(), QDate(2004, 5, 15));
    // 31 April does not exist: the day is kept, the date is not changed
    EXPECT_THROW(l("sem_d_day")->setAsString(QStringLiteral("31")), DbError);
    EXPECT_EQ(l("sem_d_day")->asString(), QStringLiteral("31"));
    EXPECT_EQ(l("sem_d_time")->asDateTime().date(), QDate(2004, 5, 15));
    l("sem_d_day")->setAsString(QStringLiteral("30"));
    EXPECT_EQ(l("sem_d_time")->asDateTime(), QDateTime(QDate(2004, 4, 30), QTime(0, 0)));

    // an employee brings the name and the sheet's number
    l("emp_id")->setAsString(QStringLiteral("E2"));
    EXPECT_EQ(l("emp_name")->asString(), QStringLiteral("李四"));
    EXPECT_THROW(l("emp_id")->setAsString(QStringLiteral("NOBODY")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("员工代号不存在!"));
    EXPECT_EQ(l("emp_id")->asString(), QStringLiteral("E2"));
}

TEST_F(SemTest, SaveChecksTheCurrentLineInOrder)
{
    w->Add->click();
    h("sem_m_time")->clear();
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("计件时间一定要输入!!"));
    h("sem_m_time")->setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // no line: the day is missing
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("计件日一定要输入!!"));
    w->sem_d->append();
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "计件日一定要输入!!"},
        {[&] { l("sem_d_day")->setAsString(QStringLiteral("5")); }, "员工代号一定要输入!!"},
        {[&] { l("emp_id")->setAsString(QStringLiteral("E1")); l("emp_name")->clear(); }, "员工名称一定要输入!!"},
        {[&] { l("emp_name")->setAsString(QStringLiteral("张三")); }, "产品代号一定要输入!!"},
        {[&] { l("pds_id")->setAsString(QStringLiteral("任意货号")); }, "重量一定要输入!!"},
        {[&] { l("kig")->setAsFloat(0); }, "数量一定要输入!!"},
        {[&] { l("qty")->setAsFloat(3); }, "单价一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(count(QStringLiteral("SEM_M")), 0);
    }
    // with the cursor on a complete line, the incomplete one does not stop the save
    l("price")->setAsFloat(1.5);
    w->sem_d->first();
    w->sem_d->append();
    l("sem_d_day")->setAsString(QStringLiteral("6"));
    w->sem_d->last();
    w->sem_d->prior();
    ASSERT_EQ(l("sem_d_day")->asString(), QStringLiteral("5"));
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("SEM_M"), QStringLiteral("sem_m_id = '202403150001' AND sem_m_month = '2024年03月' AND key_man = 'CLERK'")), 1);
    EXPECT_EQ(count(QStringLiteral("SEM_D"), QStringLiteral("sem_m_id = '202403150001'")), 2);
    EXPECT_EQ(num(QStringLiteral("SELECT amount FROM SEM_D WHERE sem_d_day = '5'")), 4.5);
    // the stored date carries no time of day
    EXPECT_EQ(count(QStringLiteral("SEM_D"), QStringLiteral("sem_d_time = '%1'").arg(Connection::dateText(QDate(2024, 3, 5)))), 1);
    // the number is taken
    w->Add->click();
    EXPECT_THROW(h("sem_m_id")->setAsString(QStringLiteral("202403150001")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("计件单号已经存在!"));
}

TEST_F(SemTest, TheEmployeeFilterNarrowsTheLinesAndAQuoteStaysInTheValue)
{
    sheet();
    // the dialog proposes the sheet on view
    search(QStringLiteral("E1"));
    EXPECT_EQ(shownEmployees(), QStringList({QStringLiteral("E1"), QStringLiteral("E1")}));
    EXPECT_EQ(OtherMsg.EmpFilter, QStringLiteral("E1"));
    // an empty employee keeps the filter
    search(QString());
    EXPECT_EQ(shownEmployees(), QStringList({QStringLiteral("E1"), QStringLiteral("E1")}));
    // a pattern: % and _ are wildcards ("E_" is not E10)
    search(QStringLiteral("E_"));
    EXPECT_EQ(shownEmployees(), QStringList({QStringLiteral("E1"), QStringLiteral("E1"), QStringLiteral("E2")}));
    search(QStringLiteral("e%"));
    EXPECT_EQ(shownEmployees().size(), 4);
    // a quote can neither end the value nor widen the statement; a backslash is itself
    for (const QString &hostile : {QStringLiteral("E1' or '1'='1"), QStringLiteral("E1'--"), QStringLiteral("'"), QStringLiteral("E1\\"),
                                   QStringLiteral("\\%")}) {
        boxes.clear();
        search(hostile);
        EXPECT_EQ(boxes.shown().size(), 0) << hostile.toStdString() << ": " << boxes.lastText().toStdString();
        EXPECT_TRUE(w->sem_m->active()) << hostile.toStdString();
        EXPECT_EQ(w->sem_m->recordCount(), 1) << hostile.toStdString();
        EXPECT_EQ(w->sem_d->recordCount(), 0) << hostile.toStdString();
    }
    // a code with a backslash in it is found by itself
    exec(QStringLiteral("INSERT INTO SEM_D (sem_m_id, emp_id) VALUES ('202403150001', 'K\\1')"));
    search(QStringLiteral("K\\1"));
    EXPECT_EQ(shownEmployees(), QStringList({QStringLiteral("K\\1")}));
    // a quote in the sheet's number finds no sheet, and no lines
    search(QStringLiteral("%"), QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(w->sem_m->recordCount(), 0);
    EXPECT_EQ(w->sem_d->recordCount(), 0);
    // no sheet number: said, nothing searched
    Tsem_find *f = openSearch();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("计件查询"));
    f->sem_id->clear();
    boxes.clear();
    f->Button1->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("计件单号一定要输入！！"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    f->close();

    // the frame's find window shows every employee's lines again
    search(QStringLiteral("E2"), QStringLiteral("202403150001"));
    EXPECT_EQ(shownEmployees(), QStringList({QStringLiteral("E2")}));
    find(w, QStringLiteral("202403150001"));
    EXPECT_EQ(shownEmployees().size(), 5);
}

// A control character in either box is refused by the box's name before any statement:
// the sheet and the lines on view stay, and so does the employee pattern.
TEST_F(SemTest, AControlCharacterInTheSearchIsRefusedBeforeAnyStatement)
{
    sheet();
    search(QStringLiteral("E1"));
    const QString lines = w->sem_d->sql();
    const QString emp = QStringLiteral("员工代号含有控制字符，不能接受"), sheetNo = QStringLiteral("计件单号含有控制字符，不能接受");
    const struct { QString emp, sheet, refusal; } cases[] = {
        {QStringLiteral("E1") + QChar(0) + QStringLiteral("x"), QStringLiteral("202403150001"), emp},
        {QStringLiteral("E") + QChar('\n') + QStringLiteral("1"), QStringLiteral("202403150001"), emp},
        {QStringLiteral("E2"), QStringLiteral("2024") + QChar('\n') + QStringLiteral("03150001"), sheetNo},
        {QStringLiteral("E2"), QStringLiteral("202403150001") + QChar(0x1b), sheetNo},
    };
    for (const auto &c : cases) {
        boxes.clear();
        search(c.emp, c.sheet);
        EXPECT_EQ(boxes.lastText(), c.refusal);
        EXPECT_EQ(w->sem_d->sql(), lines);
        EXPECT_EQ(shownEmployees(), QStringList({QStringLiteral("E1"), QStringLiteral("E1")}));
        EXPECT_EQ(OtherMsg.EmpFilter, QStringLiteral("E1"));
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Tsem_find *>(top); d && d->isVisible()) d->close();
    }
}

TEST_F(SemTest, DeletingANarrowedSheetTakesTheHiddenLinesToo)
{
    sheet();
    exec(QStringLiteral("INSERT INTO SEM_D (sem_m_id, emp_id, amount) VALUES ('OTHER', 'E1', 1)"));
    search(QStringLiteral("E2"));
    ASSERT_EQ(w->sem_d->recordCount(), 1);
    // a line of another employee saved while narrowed, shown only by a search for all
    w->Modify->click();
    line("9", "E1", "A-9", 1, 1);
    w->Post->click();
    find(w, QStringLiteral("202403150001"));
    search(QStringLiteral("E2"));
    EXPECT_EQ(shownEmployees(), QStringList({QStringLiteral("E2")}));
    EXPECT_EQ(count(QStringLiteral("SEM_D"), QStringLiteral("sem_m_id = '202403150001'")), 5);
    boxes.answerNext(mrNo);
    w->Delete->click();
    EXPECT_EQ(count(QStringLiteral("SEM_M")), 1);
    boxes.answerNext(mrYes);
    w->Delete->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("是否确定要删除这笔资料？"));
    EXPECT_EQ(count(QStringLiteral("SEM_M")), 0);
    EXPECT_EQ(count(QStringLiteral("SEM_D")), 1);
    EXPECT_EQ(count(QStringLiteral("SEM_D"), QStringLiteral("sem_m_id = 'OTHER'")), 1);
}

TEST_F(SemTest, ApprovalThePrintOfOneEmployeeAndTheMenu)
{
    sheet();
    EXPECT_EQ(w->search_d->text(), QStringLiteral("精确查询"));
    EXPECT_TRUE(w->copy->isHidden());
    w->post_b->click();
    EXPECT_EQ(count(QStringLiteral("SEM_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    EXPECT_FALSE(w->Modify->isEnabled());
    search(QStringLiteral("E1"));
    ASSERT_TRUE(w->Print->isEnabled());
    modals.onNext([](QWidget *) { return int(mrCancel); });
    w->Print->click();
    EXPECT_TRUE(m0->com->active());
    w->headerLink->setRange(ReportDataLink::CurrentRecord);
    ASSERT_TRUE(w->report->prepare()) << w->report->errorText().toStdString();
    QStringList texts;
    for (const PreparedPage &p : w->report->preparedPages().pages())
        for (const PageItem &it : p.items)
            if (it.kind == PageItem::Text) texts << it.text;
    // E1's statement: its two lines and their sum
    for (const char *t : {"计件工资结算表", "姓名：张三", "编号：E1", "2024年03月", "日", "货号", "总分数(3分)", "A-1", "A-3", "10.00",
                          "2.0000", "20.0000", "0.5000", "金额总计：20.5000", "备注：三月"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << "\n" << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("A-2")));
    w->post_o->click();
    EXPECT_EQ(count(QStringLiteral("SEM_M"), QStringLiteral("post = '0'")), 1);

    RegisterStockWindows();
    WindowOpener opener = WindowFor(QStringLiteral("Tsem"));
    ASSERT_TRUE(opener);
    opener(nullptr);
    Form *f = FindOpenForm("Tsem");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("计件管理"));
    EXPECT_EQ(static_cast<TstockDoc *>(f)->FunCode, QStringLiteral("368"));
    // shown again: every employee's lines again
    OtherMsg.EmpFilter = QStringLiteral("E1");
    f->hide();
    f->show();
    EXPECT_EQ(OtherMsg.EmpFilter, QStringLiteral("%"));
    f->close();
}

} // namespace
