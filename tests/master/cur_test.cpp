// Currencies and their dated rates: the rates a save gives the currency, the one
// box of the save check, the code that cannot change, the lines a delete takes
// along, approval and the standard print, which tells a server lost while it reads.

#include "master_fixture.h"
#include "print_support.h"

#include <cur_unit.h>
#include <prnp_unit.h>
#include <report/pages.h>
#include <report/preview.h>
#include <report/report.h>

namespace {

class CurTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        rights(QStringLiteral("201"));
    }
    // A currency with two dated lines, as another session saved it.
    void usdWithTwoLines()
    {
        exec(QStringLiteral("INSERT INTO CUR (cur_id, cur_name, cur1, cur2) VALUES ('USD', '美元', 7, 7)"));
        exec(QStringLiteral("INSERT INTO CUR_D (cur_id, cur_time, cur1, cur2, remark) VALUES ('USD', '%1', 7.25, 7.30, '三月')")
                 .arg(Connection::dateText(QDate(2024, 3, 1))));
        exec(QStringLiteral("INSERT INTO CUR_D (cur_id, cur_time, cur1, cur2, remark) VALUES ('USD', '%1', 7.10, 7.20, '一月')")
                 .arg(Connection::dateText(QDate(2024, 1, 5))));
    }
    // A new line in the grid: its date, then (optionally) its rates.
    void addLine(Tcur *w, const QDate &date, const QVariant &r1 = QVariant(), const QVariant &r2 = QVariant())
    {
        w->cur_d->append();
        w->cur_d->fieldByName(QStringLiteral("cur_time"))->setAsDateTime(QDateTime(date, QTime(0, 0)));
        if (r1.isValid()) w->cur_d->fieldByName(QStringLiteral("cur1"))->setValue(r1);
        if (r2.isValid()) w->cur_d->fieldByName(QStringLiteral("cur2"))->setValue(r2);
    }
    double rate(const char *col) { return scalar(QStringLiteral("SELECT %1 FROM CUR WHERE cur_id = 'USD'").arg(QLatin1String(col))).toDouble(); }
};

TEST_F(CurTest, ANewCurrencyWithoutLinesIsRefusedInOneBox)
{
    auto *w = open<Tcur>();
    w->Add->click();
    EXPECT_EQ(w->cur->fieldByName(QStringLiteral("cur1"))->asFloat(), 1.0);
    EXPECT_EQ(w->cur->fieldByName(QStringLiteral("cur2"))->asFloat(), 1.0);
    EXPECT_TRUE(w->cur_d->active());
    EXPECT_EQ(w->cur_d->recordCount(), 0);
    type(w->cur_id, QStringLiteral("usd"));
    EXPECT_EQ(w->cur->fieldByName(QStringLiteral("cur_name"))->asString(), QStringLiteral("USD"));
    w->Post->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].type, MsgType::Warning);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("当前汇率不可为 0 !!\n预估汇率不可为 0 !!\n"));
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(count(QStringLiteral("CUR")), 0);
}

TEST_F(CurTest, AnEmptyNameAndAZeroRateShowTogetherOnSeparateLines)
{
    auto *w = open<Tcur>();
    w->Add->click();
    type(w->cur_id, QStringLiteral("USD"));
    w->cur_name->setText(QString());
    addLine(w, QDate(2024, 1, 5), 0, 7.2);
    w->Post->click();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("币别全称一定要输入!!\n当前汇率不可为 0 !!\n")});
    EXPECT_EQ(count(QStringLiteral("CUR")), 0);
}

TEST_F(CurTest, SavingGivesTheCurrencyTheRatesOfTheLatestLineWhicheverIsSelected)
{
    usdWithTwoLines();
    auto *w = open<Tcur>();
    search(w, QStringLiteral("USD"));
    ASSERT_EQ(w->cur_d->recordCount(), 2);
    w->Modify->click();
    ASSERT_TRUE(w->cur_d->locate(QStringLiteral("remark"), QStringLiteral("一月")));  // the older line selected
    EXPECT_EQ(w->cur_d->fieldByName(QStringLiteral("remark"))->asString(), QStringLiteral("一月"));
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_DOUBLE_EQ(rate("cur1"), 7.25);
    EXPECT_DOUBLE_EQ(rate("cur2"), 7.30);
    EXPECT_EQ(column(QStringLiteral("SELECT key_man FROM CUR")), QStringLiteral("CLERK"));
    EXPECT_EQ(count(QStringLiteral("CUR_D")), 2);
}

// The check reads the rates the save copies, those of the latest line, not the
// selected one: a zero there never reaches the currency.
TEST_F(CurTest, AZeroRateOnTheLatestLineNeverReachesTheCurrency)
{
    usdWithTwoLines();
    auto *w = open<Tcur>();
    search(w, QStringLiteral("USD"));
    w->Modify->click();
    addLine(w, QDate(2024, 6, 1), 0.0, 7.5);
    ASSERT_TRUE(w->cur_d->locate(QStringLiteral("remark"), QStringLiteral("三月")));  // a sound line selected
    w->Post->click();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("当前汇率不可为 0 !!\n")});
    EXPECT_EQ(w->mode, QStringLiteral("m"));
    EXPECT_DOUBLE_EQ(rate("cur1"), 7.0);
    // a zero on an older line, with a sound latest one, is saved with the latest rates
    ASSERT_TRUE(w->cur_d->locate(QStringLiteral("cur_time"), QDateTime(QDate(2024, 6, 1), QTime(0, 0))));
    w->cur_d->edit();
    w->cur_d->fieldByName(QStringLiteral("cur1"))->setAsFloat(7.6);
    ASSERT_TRUE(w->cur_d->locate(QStringLiteral("remark"), QStringLiteral("一月")));
    w->cur_d->edit();
    w->cur_d->fieldByName(QStringLiteral("cur2"))->setAsFloat(0);
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_DOUBLE_EQ(rate("cur1"), 7.6);
    EXPECT_DOUBLE_EQ(rate("cur2"), 7.5);
}

TEST_F(CurTest, ANewLineTakesTheRatesNowInForce)
{
    auto *w = open<Tcur>();
    w->Add->click();
    type(w->cur_id, QStringLiteral("HKD"));
    type(w->cur1, QStringLiteral("0.92"));
    type(w->cur2, QStringLiteral("0.93"));
    addLine(w, QDate(2024, 2, 1));
    EXPECT_EQ(w->cur_d->fieldByName(QStringLiteral("cur_id"))->asString(), QStringLiteral("HKD"));
    EXPECT_DOUBLE_EQ(w->cur_d->fieldByName(QStringLiteral("cur1"))->asFloat(), 0.92);
    EXPECT_DOUBLE_EQ(w->cur_d->fieldByName(QStringLiteral("cur2"))->asFloat(), 0.93);
    // rates typed first are kept
    addLine(w, QDate(2024, 3, 1), 0.95);
    w->cur_d->fieldByName(QStringLiteral("cur_time"))->setAsDateTime(QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(w->cur_d->fieldByName(QStringLiteral("cur1"))->asFloat(), 0.95);
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("CUR_D"), QStringLiteral("cur_id = 'HKD'")), 2);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT cur1 FROM CUR WHERE cur_id = 'HKD'")).toDouble(), 0.95);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT cur2 FROM CUR WHERE cur_id = 'HKD'")).toDouble(), 0.93);
}

TEST_F(CurTest, LinesEnteredBeforeTheCodeFollowIt)
{
    auto *w = open<Tcur>();
    w->Add->click();
    addLine(w, QDate(2024, 2, 1), 1.1, 1.2);
    addLine(w, QDate(2024, 2, 2), 1.3, 1.4);
    type(w->cur_id, QStringLiteral("EUR"));
    type(w->cur_name, QStringLiteral("欧元"));
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("CUR_D"), QStringLiteral("cur_id = 'EUR'")), 2);
}

TEST_F(CurTest, TheCodeOfASavedCurrencyCannotChange)
{
    usdWithTwoLines();
    exec(QStringLiteral("INSERT INTO CUR (cur_id, cur_name, cur1, cur2) VALUES ('HKD', '港币', 1, 1)"));
    auto *w = open<Tcur>();
    search(w, QStringLiteral("USD"));
    w->Modify->click();
    type(w->cur_id, QStringLiteral("JPY"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("使用代号不可修改 !!!"));
    type(w->cur_id, QStringLiteral("HKD"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("本代号重复 !!!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Custom);
    EXPECT_EQ(w->cur->fieldByName(QStringLiteral("cur_id"))->asString(), QStringLiteral("USD"));
}

// A new currency has no rate line yet: its empty grid offers the first line to Down
// and to typing, as it offers a further line once it holds one.
TEST_F(CurTest, TheEmptyRateGridOffersTheFirstLine)
{
    struct Case { const char *what; int key; const char *text; } cases[] = {
        {"down", Qt::Key_Down, ""},
        {"typing", Qt::Key_2, "2"},
    };
    int n = 0;
    for (const Case &c : cases) {
        auto *w = open<Tcur>();
        w->Add->click();
        const QString code = QStringLiteral("C%1").arg(++n);
        type(w->cur_id, code);
        ASSERT_EQ(w->DBGridExt->model()->rowCount(), 0) << c.what;
        // the clerk is in the grid: keys stay with it
        w->show();
        QApplication::setActiveWindow(w);
        w->DBGridExt->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(w->DBGridExt->hasFocus()) << c.what;
        TypeKey(w->DBGridExt, c.key, QString::fromLatin1(c.text));
        ASSERT_EQ(w->DBGridExt->model()->rowCount(), 1) << c.what;
        EXPECT_EQ(w->cur_d->state(), DataSetState::Insert) << c.what;
        // the date typed into the first column, then Enter, as a clerk enters a line
        auto *cell = w->DBGridExt->findChild<QLineEdit *>();
        if (c.key == Qt::Key_Down) {
            ASSERT_EQ(cell, nullptr) << c.what;
            w->DBGridExt->setCurrentIndex(w->DBGridExt->model()->index(0, 0));
            TypeKey(w->DBGridExt, Qt::Key_2, QStringLiteral("2"));
            cell = w->DBGridExt->findChild<QLineEdit *>();
        }
        ASSERT_NE(cell, nullptr) << c.what;
        EXPECT_EQ(cell->text(), QStringLiteral("2")) << c.what;
        cell->setText(QStringLiteral("2024/02/01"));
        TypeKey(cell, Qt::Key_Return);
        // Enter stays in the grid; the cell's editor hands its text over as the event
        // loop goes on
        QApplication::processEvents();
        EXPECT_TRUE(w->DBGridExt->isAncestorOf(QApplication::focusWidget()) || w->DBGridExt->hasFocus()) << c.what;
        EXPECT_EQ(w->cur_d->fieldByName(QStringLiteral("cur_id"))->asString(), code) << c.what;
        EXPECT_DOUBLE_EQ(w->cur_d->fieldByName(QStringLiteral("cur1"))->asFloat(), 1.0) << c.what;
        boxes.clear();
        w->Post->click();
        EXPECT_TRUE(boxes.shown().isEmpty()) << c.what << " " << boxes.lastText().toStdString();
        EXPECT_EQ(count(QStringLiteral("CUR_D"), QStringLiteral("cur_id = '%1'").arg(code)), 1) << c.what;
        delete w;
    }
    // where no line may be entered, typing starts none
    search(open<Tcur>(), QStringLiteral("C1"));
    auto *w = static_cast<Tcur *>(window.data());
    OpenSQL(w->cur_d, Format(sel_CUR_D, {QStringLiteral("NONE")}));
    w->show();
    QApplication::setActiveWindow(w);
    w->DBGridExt->setFocus();
    QApplication::processEvents();
    TypeKey(w->DBGridExt, Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(w->cur_d->state(), DataSetState::Browse);
    EXPECT_EQ(w->DBGridExt->model()->rowCount(), 0);
}

// The rates keep their format while the currency is changed; only the box being
// typed in shows the plain number.
TEST_F(CurTest, RatesKeepTheirFormatWhileTheCurrencyIsChanged)
{
    exec(QStringLiteral("INSERT INTO CUR (cur_id, cur_name, cur1, cur2) VALUES ('JPY', '日元', 1234.5, 0.05)"));
    auto *w = open<Tcur>();
    search(w, QStringLiteral("JPY"));
    EXPECT_EQ(w->cur1->text(), QStringLiteral("1,234.5000"));
    w->Modify->click();
    EXPECT_EQ(w->cur->state(), DataSetState::Edit);
    EXPECT_EQ(w->cur1->text(), QStringLiteral("1,234.5000"));
    EXPECT_EQ(w->cur2->text(), QStringLiteral("0.0500"));
    type(w->cur_name, QStringLiteral("日圆"));
    EXPECT_EQ(w->cur1->text(), QStringLiteral("1,234.5000"));
    w->Cancel->click();
    EXPECT_EQ(w->cur1->text(), QStringLiteral("1,234.5000"));
}

// A currency holds one rate line per date: the set of books refuses a second one,
// and the window tells the clerk the save failed.
TEST_F(CurTest, ASecondLineOfTheSameDateIsRefused)
{
    usdWithTwoLines();
    auto *w = open<Tcur>();
    search(w, QStringLiteral("USD"));
    w->Modify->click();
    addLine(w, QDate(2024, 3, 1), 7.5, 7.6);
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机存档失败 !!\n该代号已经存在，请换一个代号。")});
    EXPECT_EQ(w->mode, QStringLiteral("m"));
    EXPECT_EQ(count(QStringLiteral("CUR_D"), QStringLiteral("cur_id = 'USD'")), 2);
    EXPECT_DOUBLE_EQ(rate("cur1"), 7.0);
    // the same date in another currency is no duplicate
    exec(QStringLiteral("INSERT INTO CUR (cur_id, cur_name, cur1, cur2) VALUES ('HKD', '港币', 1, 1)"));
    exec(QStringLiteral("INSERT INTO CUR_D (cur_id, cur_time, cur1, cur2) VALUES ('HKD', '%1', 0.9, 0.9)")
             .arg(Connection::dateText(QDate(2024, 3, 1))));
    auto other = secondConnection();
    EXPECT_THROW(other->execute(QStringLiteral("INSERT INTO CUR_D (cur_id, cur_time, cur1, cur2) VALUES ('hkd', '%1', 1, 1)")
                                    .arg(Connection::dateText(QDate(2024, 3, 1)))),
                 DbError);
}

TEST_F(CurTest, ACurrencyWithoutLinesStartsAnEmptyOneInModify)
{
    exec(QStringLiteral("INSERT INTO CUR (cur_id, cur_name, cur1, cur2) VALUES ('HKD', '港币', 1, 1)"));
    auto *w = open<Tcur>();
    search(w);
    w->Modify->click();
    EXPECT_EQ(w->cur_d->state(), DataSetState::Insert);
    // untouched, it is dropped; with no line the save is refused
    w->Post->click();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("当前汇率不可为 0 !!\n预估汇率不可为 0 !!\n")});
    EXPECT_EQ(count(QStringLiteral("CUR_D")), 0);
}

TEST_F(CurTest, DeletingACurrencyDeletesItsLinesInTheSameTransaction)
{
    usdWithTwoLines();
    exec(QStringLiteral("INSERT INTO CUR (cur_id, cur_name, cur1, cur2) VALUES ('HKD', '港币', 1, 1)"));
    exec(QStringLiteral("INSERT INTO CUR_D (cur_id, cur_time, cur1, cur2) VALUES ('HKD', '%1', 1, 1)").arg(Connection::dateText(QDate(2024, 1, 1))));
    auto *w = open<Tcur>();
    search(w);
    ASSERT_TRUE(w->cur->locate(QStringLiteral("cur_id"), QStringLiteral("USD")));
    EXPECT_EQ(w->cur_d->recordCount(), 2);
    w->Delete->click();
    EXPECT_EQ(count(QStringLiteral("CUR"), QStringLiteral("cur_id = 'USD'")), 0);
    EXPECT_EQ(count(QStringLiteral("CUR_D"), QStringLiteral("cur_id = 'USD'")), 0);
    EXPECT_EQ(count(QStringLiteral("CUR_D"), QStringLiteral("cur_id = 'HKD'")), 1);
    // the lines shown are those of the currency now current
    EXPECT_EQ(w->cur->fieldByName(QStringLiteral("cur_id"))->asString(), QStringLiteral("HKD"));
    EXPECT_EQ(w->cur_d->recordCount(), 1);

    // a currency removed meanwhile by another workstation: nothing of it is deleted
    exec(QStringLiteral("DELETE FROM CUR WHERE cur_id = 'HKD'"));
    boxes.clear();
    w->Delete->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机删除失败 !!\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。"));
    EXPECT_EQ(count(QStringLiteral("CUR_D"), QStringLiteral("cur_id = 'HKD'")), 1);
    EXPECT_EQ(w->cur->recordCount(), 1);
    EXPECT_EQ(w->cur_d->recordCount(), 1);
}

TEST_F(CurTest, ApproveAndWithdraw)
{
    usdWithTwoLines();
    auto *w = open<Tcur>();
    search(w);
    EXPECT_EQ(approvalButtons(w), QStringLiteral("11010"));
    w->post_b->click();
    EXPECT_EQ(column(QStringLiteral("SELECT post || post_man FROM CUR")), QStringLiteral("1CLERK"));
    EXPECT_EQ(approvalButtons(w), QStringLiteral("00101"));
    w->post_o->click();
    EXPECT_EQ(column(QStringLiteral("SELECT post FROM CUR")), QStringLiteral("0"));
    EXPECT_EQ(approvalButtons(w), QStringLiteral("11010"));
    EXPECT_EQ(count(QStringLiteral("CUR_D")), 2);
}

TEST_F(CurTest, PrintShowsTheCurrencyAndItsLinesWithTheStandardLayout)
{
    usdWithTwoLines();
    exec(QStringLiteral("UPDATE CUR SET post = '1'"));
    auto *w = open<Tcur>();
    search(w);
    ASSERT_TRUE(w->Print->isEnabled());
    QVector<QStringList> pages;
    testing_support::answerPrint(modals, [](Tprnp *d) { d->ok->click(); }, &pages);
    w->Print->click();
    const QStringList texts = testing_support::allTexts(pages);
    EXPECT_EQ(w->mode, QStringLiteral("p"));
    EXPECT_EQ(m0->rpt_cust->sql(), QStringLiteral("select * from RPT_CUST where func_id='201' and report_id=1"));
    EXPECT_TRUE(w->frReport->layoutValid()) << w->frReport->layoutError().toStdString();
    EXPECT_EQ(w->frReport->layout().title, QStringLiteral("幣別標準列印"));
    for (const char *t : {"币别资料", "币别代号", "汇率日期", "USD", "美元", "7.0000", "2024/01/05", "2024/03/01", "7.2500", "三月"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << " in " << texts.join(QLatin1Char('|')).toStdString();
}

// The print walks every currency and reads its rate lines again at each: with the
// server gone after the print dialog's OK, the print does not simply fail to come,
// the clerk is told why, once, and no half-made preview shows.
TEST_F(CurTest, APrintWhoseLinesCannotBeReadForALostServerSaysSoAndShowsNoPreview)
{
    usdWithTwoLines();
    exec(QStringLiteral("INSERT INTO CUR (cur_id, cur_name, cur1, cur2, post) VALUES ('HKD', '港币', 0.9, 0.9, '1')"));
    exec(QStringLiteral("UPDATE CUR SET post = '1'"));
    auto *w = open<Tcur>();
    search(w);
    ASSERT_EQ(w->cur->recordCount(), 2);
    const QStringList shown = modals.shownClasses();
    int asked = 0;
    modals.onNext([this, &asked](QWidget *d) {
        auto *p = static_cast<Tprnp *>(d);
        p->all->setChecked(true);
        conn()->beforeStatement = [&asked](const QString &) {
            ++asked;
            throw DbError(QStringLiteral("server closed the connection unexpectedly"), DbFailure::Unreachable);
        };
        p->ok->click();
        return int(mrOk);
    });
    w->Print->click();
    conn()->beforeStatement = nullptr;
    modals.clearPending();
    EXPECT_GT(asked, 0) << "the print asked nothing of the server";
    // the print dialog, and no preview after it
    EXPECT_EQ(modals.shownClasses(), shown + QStringList{QStringLiteral("Tprnp")});
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("无法连接服务器，请检查网络或通知管理员。")});
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].type, MsgType::Error);
}

} // namespace
