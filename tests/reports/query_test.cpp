// The query windows: the rows the filters select, the messages, sorting by title,
// printing's first check, and the waste window's delete, cancel and save.

#include "books_fixture.h"

#include <datamodules.h>
#include <globals.h>
#include <pub_unit.h>
#include <query_unit.h>
#include <windows.h>

#include <db/connection.h>
#include <db/dataset.h>
#include <db/dialect.h>
#include <db/field.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Each test stores two customers and one unit, and opens the cached customer and unit sets. The
// looked-up cus_name and uni_name columns are checked against these names.
class QueryTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        // Date ranges with no end take today as their end. Fixing the clock at 20 March 2024 10:00
        // makes those results repeatable.
        Env::setClock([] { return QDateTime(QDate(2024, 3, 20), QTime(10, 0)); });
        OtherMsg.SortOrder.clear();
        exec("insert into CUS (cus_id, cus_name) values ('C01', '东方贸易')");
        exec("insert into CUS (cus_id, cus_name) values ('C02', '南方五金')");
        exec("insert into UNI (uni_id, name1) values ('PCS', '个')");
        OpenSQL(cache->cus, "select cus_id, cus_name from CUS");
        OpenSQL(cache->uni, "select * from UNI");
    }
    void TearDown() override
    {
        // every test starts with its windows new
        delete query_ord.data();
        delete query_i_o.data();
        delete query_pur.data();
        delete query_was.data();
        Env::setClock(nullptr);
        BooksTest::TearDown();
    }
    // An order line: number, product, name, customer, order date, delivery date, qty, shipped (null: none), approved.
    void orderLine(const QString &ord, const QString &pds, const QString &name, const QString &cus, const QString &ordered,
                   const QString &delivery, const QString &qty, const QString &shipped, bool approved = true)
    {
        // Dates go through dateText, so they are stored in the connection's own date text. An
        // empty shipped value stores null, approved becomes post '1' or '0', and every line gets
        // price 2.5.
        exec(Format("insert into ORD_D (ord_m_id, pds_id, pds_name, uni_id, cus_id, ord_m_time, ord_d_time, qty, price, i_o_qty, post) "
                    "values ('%s', '%s', '%s', 'PCS', '%s', '%s', '%s', %s, 2.5, %s, '%s')",
                    {ord, pds, name, cus, dateText(ordered), dateText(delivery), qty, shipped.isEmpty() ? QStringLiteral("null") : shipped,
                     approved ? QStringLiteral("1") : QStringLiteral("0")}));
    }
    static QString dateText(const QString &yyyyMMddHHmm)
    {
        // Gives the connection's date text without quotes, for Format's already quoted '%s' slots.
        // For example, "2024-03-01 09:00" is parsed with the pattern shown and then re-rendered.
        return Connection::dateText(QDateTime::fromString(yyyyMMddHHmm, QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    static QString dateValue(const QString &yyyyMMddHHmm)
    {
        // Same date text wrapped in single quotes, for statements built by string concatenation.
        return QStringLiteral("'") + Connection::dateText(QDateTime::fromString(yyyyMMddHHmm, QStringLiteral("yyyy-MM-dd HH:mm"))) + QStringLiteral("'");
    }
    static QStringList column(DataSet *ds, const char *field)
    {
        QStringList v;
        // An inactive set gives an empty list, so a query that never ran compares equal to an
        // empty expectation.
        if (!ds->active()) return v;
        // Walks from the first row to eof, which leaves the cursor past the last row.
        for (ds->first(); !ds->eof(); ds->next()) v << ds->fieldByName(QLatin1String(field))->asString();
        return v;
    }
    template <class T>
    T *open(QPointer<T> &var)
    {
        // OpenChild fills var with the window of type T; the raw pointer is returned so callers
        // can assert it is not null.
        OpenChild<T>(var, nullptr);
        return var.data();
    }
    ScriptedMessages boxes;
};

TEST_F(QueryTest, OrderLinesByFiltersInBothModes)
{
    // O1 has two lines: A01 with nothing shipped, and A02 fully shipped (5 of 5). O2 ships 0 of 7,
    // O3 is not approved, and O4 has a different product and name.
    orderLine("O1", "A01", "螺丝钉", "C01", "2024-03-01 09:00", "2024-04-01 00:00", "10", "");
    orderLine("O1", "A02", "螺母", "C01", "2024-03-01 09:00", "2024-04-01 00:00", "5", "5");
    orderLine("O2", "A01", "螺丝钉", "C02", "2024-03-05 09:00", "2024-04-02 00:00", "7", "0");
    orderLine("O3", "A01", "螺丝钉", "C01", "2024-03-06 09:00", "2024-04-03 00:00", "9", "", false);
    orderLine("O4", "B01", "大螺丝", "C02", "2024-03-07 09:00", "2024-04-03 00:00", "1", "");
    Tquery_ord *w = open(query_ord);
    ASSERT_TRUE(w);

    struct Case {
        const char *what;
        bool fuzzy;
        QHash<QString, QString> boxes;
        QString status;
        QStringList orders;  // ord_m_id of the rows, in result order (product code, then as stored)
    };
    // In the fuzzy cases, 螺丝 matches 螺丝钉 and 大螺丝 but not 螺母, and A_1 matches A01 but not A02 or
    // B01. O3 never appears because it is not approved.
    const Case cases[] = {
        {"nothing filled: every approved line", false, {}, "", {"O1", "O1", "O2", "O4"}},
        {"product and customer, exact", false, {{"pds_id", "A01"}, {"cus_id", "C01"}}, "", {"O1"}},
        {"order number alone", false, {{"ord_m_id", "O2"}}, "", {"O2"}},
        {"name, fuzzy", true, {{"pds_name", "螺丝"}}, "", {"O1", "O2", "O4"}},
        {"name, exact, no partial match", false, {{"pds_name", "螺丝"}}, "", {}},
        {"a typed wildcard stays one in the fuzzy mode", true, {{"pds_id", "A_1"}}, "", {"O1", "O2"}},
        {"shipped", false, {}, "已出货", {"O1"}},
        {"not shipped with a customer", false, {{"cus_id", "C02"}}, "未出货", {"O2", "O4"}},
        {"free text selects the not-shipped term", false, {{"cus_id", "C01"}}, "随便", {"O1"}},
        {"a quote neither ends the value nor extends the statement", false, {{"pds_id", "A01' or '1'='1"}}, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from cleared filters, so boxes filled by the previous case do not
        // narrow this one.
        w->BitBtn4Click();
        (c.fuzzy ? w->radio2 : w->radio1)->setChecked(true);
        // Each key names the edit box of the column it filters.
        for (auto it = c.boxes.begin(); it != c.boxes.end(); ++it) w->edit(it.key())->setText(it.value());
        w->combo()->setEditText(c.status);
        w->BitBtn1Click();
        // For 已出货, only O1's A02 line has a shipped quantity above zero. O2's zero counts as not
        // shipped, together with the null lines.
        EXPECT_EQ(column(w->ord_d, "ord_m_id"), c.orders);
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The statements read the columns the window holds (shows, sorts by and prints),
// with the conditions as they have always been written.
TEST_F(QueryTest, StatementsReadTheColumnsTheWindowHolds)
{
    Tquery_ord *w = open(query_ord);
    const QString columns = QStringLiteral(
        "select ord_m_id, pds_id, pds_name, uni_id, qty, price, remark, ord_d_time, i_o_qty, cus_id, ord_m_time, post, glo_id from ORD_D ");
    // the code's order, letter case aside: the column's own on SQLite, the lowered text
    // (citext's own comparison, sorted faster) on PostgreSQL
    const QString byCode = cache->conn->dialect().driver() == Driver::SQLite ? QStringLiteral("order by pds_id, row_key")
                                                                            : QStringLiteral("order by lower(pds_id::text), row_key");
    // With nothing filled, the statement holds only the approval condition and orders by row_key.
    EXPECT_EQ(w->BuildStatement(), columns + "where post = '1' order by row_key");
    w->edit("pds_id")->setText("A01");
    w->edit("cus_id")->setText("C01");
    // The doubled and trailing spaces belong to the expected text, so any change to how the
    // conditions are joined changes this statement.
    EXPECT_EQ(w->BuildStatement(), columns + " where pds_id = 'A01' and cus_id = 'C01'  and post = '1' " + byCode);
    w->radio2->setChecked(true);
    w->edit("pds_id")->clear();
    w->edit("cus_id")->clear();
    w->edit("pds_name")->setText("螺丝");
    // The fuzzy mode turns the name into a LIKE with % on both sides. The product code order is
    // used whenever a filter is filled.
    EXPECT_EQ(w->BuildStatement(), columns + " where pds_name LIKE '%螺丝%'  and post = '1' " + byCode);
    EXPECT_EQ(open(query_i_o)->BuildStatement(),
              "select i_o_m_id, pds_id, ord_m_id, ord_d_time, uni_id, qty, price, remark, ord_d_qty, amount, i_o_m_time, cus_id, post "
              "from I_O_D where post = '1' order by row_key");
    EXPECT_EQ(open(query_pur)->BuildStatement(),
              "select pur_m_id, pds_id, pds_name, pur_d_time, uni_id, qty, i_i_qty, price, remark, amount, mak_id, post, pur_m_time "
              "from PUR_D where post = '1' order by row_key");
    // the waste window writes its rows back: it reads them whole
    EXPECT_EQ(open(query_was)->BuildStatement(), "select * from WAS order by row_key");
}

TEST_F(QueryTest, DateRangesTakeTodayForAMissingEndAndRefuseAMissingStart)
{
    // O1 is ordered 28 Feb, O2 at midnight on 1 March, O3 at midnight today (20 March), and O4
    // tomorrow at 08:00.
    orderLine("O1", "A01", "甲", "C01", "2024-02-28 09:00", "2024-03-10 00:00", "1", "");
    orderLine("O2", "A02", "乙", "C01", "2024-03-01 00:00", "2024-05-10 00:00", "1", "");
    orderLine("O3", "A03", "丙", "C01", "2024-03-20 00:00", "2024-05-10 00:00", "1", "");
    orderLine("O4", "A04", "丁", "C01", "2024-03-21 08:00", "2024-05-10 00:00", "1", "");
    Tquery_ord *w = open(query_ord);

    // from the first of March, no end: up to today (the 20th), whose documents are dated at midnight
    w->picker("ord_m_time1")->setDateValue(QDate(2024, 3, 1));
    w->BitBtn1Click();
    // O1 falls before the start and O4 after today, which leaves O2 and O3. O3's midnight time
    // counts as inside the range.
    EXPECT_EQ(column(w->ord_d, "ord_m_id"), (QStringList{"O2", "O3"}));

    // delivery inside the range, ordered before it
    w->BitBtn4Click();
    w->picker("ord_d_time1")->setDateValue(QDate(2024, 3, 1));
    w->picker("ord_d_time2")->setDateValue(QDate(2024, 3, 31));
    w->BitBtn1Click();
    // Only O1 is delivered in March (the 10th); the others deliver on 10 May.
    EXPECT_EQ(column(w->ord_d, "ord_m_id"), (QStringList{"O1"}));

    struct Missing { const char *to; const char *message; };
    // Filling only the end of a range shows an information message that asks for the start, and
    // the query does not run.
    for (const Missing &m : {Missing{"ord_m_time2", "请输入下单起始时间!!!"}, Missing{"ord_d_time2", "请输入交货起始时间!!!"}}) {
        boxes.clear();
        w->BitBtn4Click();
        w->picker(m.to)->setDateValue(QDate(2024, 3, 31));
        w->BitBtn1Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.lastText(), m.message);
        EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
        // the previous result stays
        EXPECT_EQ(column(w->ord_d, "ord_m_id"), (QStringList{"O1"}));
    }
}

// Each window's date range filters the date column the window names, and that one
// only: of the rows below, "A" is dated inside the range with its other date outside,
// "B" the other way round, "C" on the range's last day, "D" outside on both.
TEST_F(QueryTest, EachDateRangeFiltersItsOwnDateColumn)
{
    // Each row has a letter key, a product, the date the window filters on (own), and its other
    // date.
    struct Dated { const char *key, *pds, *own, *other; };
    const Dated dated[] = {{"A", "X1", "2024-03-05 00:00", "2024-04-20 00:00"},
                           {"B", "X2", "2024-02-20 00:00", "2024-03-06 00:00"},
                           {"C", "X3", "2024-03-10 00:00", "2024-03-10 00:00"},
                           {"D", "X4", "2024-03-11 00:00", "2024-02-01 00:00"}};
    // The same four rows go into every table, prefixed O, S, P or W. WAS has only the own date.
    for (const Dated &d : dated) {
        const QString k = QLatin1String(d.key), p = QLatin1String(d.pds);
        orderLine(QStringLiteral("O") + k, p, QStringLiteral("甲"), QStringLiteral("C01"), QLatin1String(d.own), QLatin1String(d.other), "1", "");
        exec("insert into I_O_D (i_o_m_id, pds_id, cus_id, i_o_m_time, ord_d_time, qty, post) values ('S" + k + "', '" + p + "', 'C01', " +
             dateValue(QLatin1String(d.own)) + ", " + dateValue(QLatin1String(d.other)) + ", 1, '1')");
        exec("insert into PUR_D (pur_m_id, pds_id, pur_m_time, pur_d_time, qty, post) values ('P" + k + "', '" + p + "', " +
             dateValue(QLatin1String(d.own)) + ", " + dateValue(QLatin1String(d.other)) + ", 1, '1')");
        exec("insert into WAS (p_i_m_id, pds_id, was_time, qty) values ('W" + k + "', '" + p + "', " + dateValue(QLatin1String(d.own)) + ", 1)");
    }
    struct Case {
        const char *what;
        std::function<TqueryForm *()> window;
        const char *from, *to, *key;
        QStringList keys;
    };
    const Case cases[] = {
        {"order date", [this] { return static_cast<TqueryForm *>(open(query_ord)); }, "ord_m_time1", "ord_m_time2", "ord_m_id", {"OA", "OC"}},
        {"delivery date", [this] { return static_cast<TqueryForm *>(open(query_ord)); }, "ord_d_time1", "ord_d_time2", "ord_m_id", {"OB", "OC"}},
        {"shipment date", [this] { return static_cast<TqueryForm *>(open(query_i_o)); }, "i_o_m_time1", "i_o_m_time2", "i_o_m_id", {"SA", "SC"}},
        {"purchase date", [this] { return static_cast<TqueryForm *>(open(query_pur)); }, "pur_m_time1", "pur_m_time2", "pur_m_id", {"PA", "PC"}},
        {"waste date", [this] { return static_cast<TqueryForm *>(open(query_was)); }, "star_date", "end_date", "p_i_m_id", {"WA", "WC"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TqueryForm *w = c.window();
        ASSERT_TRUE(w);
        w->BitBtn4Click();
        w->picker(QLatin1String(c.from))->setDateValue(QDate(2024, 3, 1));
        w->picker(QLatin1String(c.to))->setDateValue(QDate(2024, 3, 10));
        w->BitBtn1Click();
        EXPECT_EQ(column(w->result, c.key), c.keys);
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A filtered result comes in product code order with letter case set aside, the
// lines of one code (in any case) as they were stored; "_" sorts before the letters
// only when they are compared in lower case.
TEST_F(QueryTest, FilteredLinesComeInCodeOrderLetterCaseAside)
{
    // Six codes mix letter case, and a03 and A03 differ only in case. "_x" comes first only under
    // lower-case comparison, since '_' (95) sorts before 'a' (97) but after 'A' (65).
    const char *codes[] = {"b02", "A10", "a03", "B01", "A03", "_x"};
    int n = 0;
    for (const char *code : codes) {
        // n numbers the rows 1 to 6 in insertion order, so key O3 is the third row stored.
        const QString k = QString::number(++n), p = QLatin1String(code);
        orderLine(QStringLiteral("O") + k, p, QStringLiteral("甲"), QStringLiteral("C01"), "2024-03-05 09:00", "2024-04-01 00:00", "1", "");
        exec("insert into I_O_D (i_o_m_id, pds_id, cus_id, i_o_m_time, qty, post) values ('S" + k + "', '" + p + "', 'C01', " +
             dateValue("2024-03-05 09:00") + ", 1, '1')");
        exec("insert into PUR_D (pur_m_id, pds_id, pur_m_time, qty, post) values ('P" + k + "', '" + p + "', " +
             dateValue("2024-03-05 09:00") + ", 1, '1')");
    }
    const QStringList codeOrder{"_x", "a03", "A03", "A10", "B01", "b02"};
    // a03 (row 3) comes before A03 (row 5): lines of one code, letter case aside, keep the order
    // they were stored in.
    const QStringList storedOrder{"6", "3", "5", "2", "4", "1"};
    struct Case {
        const char *what;
        std::function<TqueryForm *()> window;
        const char *from, *to, *key;
    };
    const Case cases[] = {
        {"orders", [this] { return static_cast<TqueryForm *>(open(query_ord)); }, "ord_m_time1", "ord_m_time2", "ord_m_id"},
        {"shipments", [this] { return static_cast<TqueryForm *>(open(query_i_o)); }, "i_o_m_time1", "i_o_m_time2", "i_o_m_id"},
        {"purchases", [this] { return static_cast<TqueryForm *>(open(query_pur)); }, "pur_m_time1", "pur_m_time2", "pur_m_id"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TqueryForm *w = c.window();
        ASSERT_TRUE(w);
        w->picker(QLatin1String(c.from))->setDateValue(QDate(2024, 3, 1));
        w->picker(QLatin1String(c.to))->setDateValue(QDate(2024, 3, 10));
        w->BitBtn1Click();
        EXPECT_EQ(column(w->result, "pds_id"), codeOrder);
        QStringList stored;
        // mid(1) drops the one-letter prefix O, S or P, leaving only the row number for
        // comparison.
        for (const QString &key : column(w->result, c.key)) stored << key.mid(1);
        EXPECT_EQ(stored, storedOrder);
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(QueryTest, RemainingQuantityAndLookedUpNames)
{
    // O1's shipped value is null, so its remaining quantity is the whole 10.5. O2 has 10 − 2.25 =
    // 7.75 remaining.
    orderLine("O1", "A01", "甲", "C01", "2024-03-01 09:00", "2024-04-01 00:00", "10.5", "");
    orderLine("O2", "A02", "乙", "C02", "2024-03-01 09:00", "2024-04-01 00:00", "10", "2.25");
    Tquery_ord *w = open(query_ord);
    w->BitBtn1Click();
    EXPECT_EQ(column(w->ord_d, "shengyu"), (QStringList{"10.5", "7.75"}));
    EXPECT_EQ(column(w->ord_d, "cus_name"), (QStringList{"东方贸易", "南方五金"}));
    EXPECT_EQ(column(w->ord_d, "uni_name"), (QStringList{"个", "个"}));
    w->ord_d->first();
    // The remaining quantity is displayed with two decimals, so 10.5 shows as 10.50.
    EXPECT_EQ(w->ord_d->fieldByName("shengyu")->displayText(), "10.50");
}

TEST_F(QueryTest, TitleClicksAlternateAndSkipColumnsTheResultHasNot)
{
    orderLine("O1", "A01", "甲", "C02", "2024-03-01 09:00", "2024-04-01 00:00", "3", "");
    orderLine("O2", "A02", "乙", "C01", "2024-03-01 09:00", "2024-04-01 00:00", "1", "");
    orderLine("O3", "A03", "丙", "C01", "2024-03-01 09:00", "2024-04-01 00:00", "2", "");
    // The quantities are O1 = 3, O2 = 1 and O3 = 2.
    Tquery_ord *w = open(query_ord);
    w->BitBtn1Click();
    Field *qty = w->ord_d->fieldByName("qty");
    w->DBGrid1TitleClick(qty);
    // The first click sorts ascending (1, 2, 3) and the second descending.
    EXPECT_EQ(column(w->ord_d, "ord_m_id"), (QStringList{"O2", "O3", "O1"}));
    w->DBGrid1TitleClick(qty);
    EXPECT_EQ(column(w->ord_d, "ord_m_id"), (QStringList{"O1", "O3", "O2"}));
    // a looked-up or calculated title leaves the rows, but the direction still turns
    w->DBGrid1TitleClick(w->ord_d->fieldByName("cus_name"));
    w->DBGrid1TitleClick(w->ord_d->fieldByName("shengyu"));
    // Clicking cus_name and shengyu leaves the rows as they are but turns the direction twice,
    // from descending to ascending and back. The next qty click therefore sorts ascending again.
    EXPECT_EQ(column(w->ord_d, "ord_m_id"), (QStringList{"O1", "O3", "O2"}));
    EXPECT_TRUE(boxes.shown().isEmpty());
    w->DBGrid1TitleClick(qty);
    EXPECT_EQ(column(w->ord_d, "ord_m_id"), (QStringList{"O2", "O3", "O1"}));
}

TEST_F(QueryTest, PrintWantsRowsThenOpensTheViewer)
{
    int opened = 0;
    // Counts how often the print viewer window is opened, instead of opening it.
    RegisterWindow(QStringLiteral("Trp_query_ord"), [&opened](QWidget *) { ++opened; });
    Tquery_ord *w = open(query_ord);
    w->BitBtn2Click();
    // Printing before any query shows 没有数据!!!; printing a query with no rows shows it a second
    // time.
    EXPECT_EQ(boxes.lastText(), "没有数据!!!");
    w->BitBtn1Click();  // no approved line
    w->BitBtn2Click();
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(opened, 0);
    orderLine("O1", "A01", "甲", "C01", "2024-03-01 09:00", "2024-04-01 00:00", "1", "");
    w->BitBtn1Click();
    w->BitBtn2Click();
    // Once a row exists, printing opens the viewer once and shows no further message.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(boxes.shown().size(), 2);
    // Unregisters the viewer so later tests do not call a lambda that refers to this test's local
    // counter.
    RegisterWindow(QStringLiteral("Trp_query_ord"), nullptr);
}

TEST_F(QueryTest, MenuOpensOneWindowOfEachKind)
{
    RegisterQueryWindows();
    // Each opener is called twice. The second call must find the same open form rather than
    // creating another.
    for (const char *name : {"Tquery_ord", "Tquery_i_o", "Tquery_pur", "Tquery_was"}) {
        WindowOpener opener = WindowFor(QLatin1String(name));
        ASSERT_TRUE(opener) << name;
        opener(nullptr);
        Form *first = FindOpenForm(name);
        ASSERT_TRUE(first) << name;
        opener(nullptr);
        EXPECT_EQ(FindOpenForm(name), first) << name;
    }
    EXPECT_EQ(query_ord->caption(), "订单查询");
    EXPECT_EQ(query_was->caption(), "废品查询");
}

TEST_F(QueryTest, ShipmentAndPurchaseQueries)
{
    exec("insert into PDS (pds_id, pds_name) values ('A01', '新名字')");
    // The cached product set names A01 新名字, while the shipment lines store 旧名字.
    OpenSQL(cache->pds, "select pds_id, pur_mak, pds_name from PDS");
    exec("insert into I_O_D (i_o_m_id, pds_id, pds_name, cus_id, i_o_m_time, qty, ord_d_qty, post) values "
         "('S1', 'A01', '旧名字', 'C01', " + dateValue("2024-03-02 10:00") + ", 4, 10, '1')");
    exec("insert into I_O_D (i_o_m_id, pds_id, pds_name, cus_id, i_o_m_time, qty, ord_d_qty, post) values "
         "('S2', 'A01', '旧名字', 'C02', " + dateValue("2024-03-03 10:00") + ", 1, null, '1')");
    Tquery_i_o *s = open(query_i_o);
    s->edit("i_o_m_id")->setText("S1");
    s->edit("pds_name")->setText("旧名字");  // the filter tests the name on the line
    s->BitBtn1Click();
    EXPECT_EQ(column(s->i_o_d, "i_o_m_id"), (QStringList{"S1"}));
    EXPECT_EQ(column(s->i_o_d, "pds_name"), (QStringList{"新名字"}));  // the shown name is the product's own
    // S1 shipped 4 of its ordered 10, so 6 remain.
    EXPECT_EQ(column(s->i_o_d, "shengyu"), (QStringList{"6"}));
    // "清空" keeps the shipment number: the next query still filters on it
    s->BitBtn4Click();
    EXPECT_EQ(s->edit("i_o_m_id")->text(), "S1");
    EXPECT_TRUE(s->edit("pds_name")->text().isEmpty());
    s->BitBtn1Click();
    EXPECT_EQ(column(s->i_o_d, "i_o_m_id"), (QStringList{"S1"}));

    exec("insert into PUR_D (pur_m_id, pds_id, pds_name, mak_id, pur_m_time, qty, i_i_qty, post) values "
         "('P1', 'A01', '甲', 'M1', " + dateValue("2024-03-02 10:00") + ", 5.5, null, '1')");
    exec("insert into PUR_D (pur_m_id, pds_id, pds_name, mak_id, pur_m_time, qty, i_i_qty, post) values "
         "('P2', 'A02', '乙', 'M1', " + dateValue("2024-03-02 10:00") + ", 3, 1.25, '1')");
    Tquery_pur *p = open(query_pur);
    // 未验收 keeps P1, whose received quantity is null, so its remaining is 5.5. 已验收 keeps P2: 3 −
    // 1.25 = 1.75.
    p->combo()->setEditText("未验收");
    p->BitBtn1Click();
    EXPECT_EQ(column(p->pur_d, "pur_m_id"), (QStringList{"P1"}));
    EXPECT_EQ(column(p->pur_d, "shengyu"), (QStringList{"5.5"}));
    p->combo()->setEditText("已验收");
    p->BitBtn1Click();
    EXPECT_EQ(column(p->pur_d, "shengyu"), (QStringList{"1.75"}));
    p->BitBtn4Click();
    // Clearing also empties the status combo's text.
    EXPECT_TRUE(p->combo()->currentText().isEmpty());
}

TEST_F(QueryTest, EveryQueryListsItsRowsInKeyOrderAfterTheyWereChanged)
{
    // three lines of one product and date each, the first two changed afterwards: an
    // engine that keeps rows in no order moves them behind the third
    struct Case {
        const char *table, *number;
        std::function<TqueryForm *()> open;
        std::function<void(TqueryForm *)> filter;  // a filter whose own order ties the three
        std::function<DataSet *()> result;
    };
    const QString when = dateValue("2024-03-02 10:00");
    const Case cases[] = {
        {"ORD_D", "ord_m_id", [this] { return static_cast<TqueryForm *>(open(query_ord)); }, [](TqueryForm *w) { w->edit("pds_id")->setText("A01"); },
         [] { return query_ord->ord_d; }},
        {"I_O_D", "i_o_m_id", [this] { return static_cast<TqueryForm *>(open(query_i_o)); }, [](TqueryForm *w) { w->edit("pds_id")->setText("A01"); },
         [] { return query_i_o->i_o_d; }},
        {"PUR_D", "pur_m_id", [this] { return static_cast<TqueryForm *>(open(query_pur)); }, [](TqueryForm *w) { w->edit("pds_id")->setText("A01"); },
         [] { return query_pur->pur_d; }},
        {"WAS", "p_i_m_id", [this] { return static_cast<TqueryForm *>(open(query_was)); },
         [](TqueryForm *w) {
             w->picker("star_date")->setDateValue(QDate(2024, 3, 1));
             w->picker("end_date")->setDateValue(QDate(2024, 3, 5));
         },
         [] { return query_was->was; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        // For WAS the insert fills was_time instead of qty and has no post column. For ORD_D, the
        // loop's statement reads: insert into ORD_D (ord_m_id, pds_id, qty, post) values ('K1',
        // 'A01', 1, '1').
        const bool waste = QLatin1String(c.table) == QLatin1String("WAS");
        for (const char *n : {"K1", "K2", "K3"})
            exec(QStringLiteral("insert into %1 (%2, pds_id, %3%4) values ('%5', 'A01', %6%7)")
                     .arg(QLatin1String(c.table), QLatin1String(c.number), waste ? QStringLiteral("was_time") : QStringLiteral("qty"),
                          waste ? QString() : QStringLiteral(", post"), QLatin1String(n), waste ? when : QStringLiteral("1"),
                          waste ? QString() : QStringLiteral(", '1'")));
        // Rewrites K1 and K2 with the value they already hold, which counts as changing them after
        // K3 was stored.
        exec(QStringLiteral("update %1 set pds_id = 'A01' where %2 in ('K1', 'K2')").arg(QLatin1String(c.table), QLatin1String(c.number)));
        TqueryForm *w = c.open();
        ASSERT_TRUE(w);
        w->BitBtn1Click();
        // Both the unfiltered query (row_key order) and the filtered one (the filter's own order,
        // with ties broken by row_key) must list K1, K2, K3.
        EXPECT_EQ(column(c.result(), c.number), (QStringList{"K1", "K2", "K3"}));
        c.filter(w);
        w->BitBtn1Click();
        EXPECT_EQ(column(c.result(), c.number), (QStringList{"K1", "K2", "K3"}));
    }
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
}

class WasteTest : public QueryTest {
protected:
    void SetUp() override
    {
        QueryTest::SetUp();
        for (const char *w : {"('W2', 'A02', '2024-03-02 00:00', 2)", "('W1', 'A01', '2024-03-01 00:00', 1)", "('W3', 'A03', '2024-03-03 00:00', 3)"}) {
            // mid(1).chopped(1) strips the parentheses, and splitting on ", " gives four parts.
            // The date part keeps its quotes, which are stripped again before dateValue re-quotes
            // it in the connection's format. For example, '2024-03-02 00:00' becomes 2024-03-02
            // 00:00.
            const QStringList parts = QString::fromUtf8(w).mid(1).chopped(1).split(QStringLiteral(", "));
            exec("insert into WAS (p_i_m_id, pds_id, was_time, qty) values (" + parts[0] + ", " + parts[1] + ", " +
                 dateValue(parts[2].mid(1).chopped(1)) + ", " + parts[3] + ")");
        }
        w = open(query_was);
    }
    Tquery_was *w = nullptr;
};

TEST_F(WasteTest, EmptyFiltersListEveryRowAndARangeOrdersByTime)
{
    w->BitBtn1Click();
    // With no filters, all three rows are listed.
    EXPECT_EQ(column(w->was, "p_i_m_id").size(), 3);
    w->picker("star_date")->setDateValue(QDate(2024, 3, 1));
    w->picker("end_date")->setDateValue(QDate(2024, 3, 2));
    w->BitBtn1Click();
    // The rows were stored as W2 before W1, yet the range returns W1 then W2, ordered by time.
    EXPECT_EQ(column(w->was, "p_i_m_id"), (QStringList{"W1", "W2"}));
}

TEST_F(WasteTest, DeleteWritesAtOnceCancelBringsBackWhatFailed)
{
    w->BitBtn1Click();
    ASSERT_TRUE(w->was->locate("p_i_m_id", "W1"));
    // Answering No leaves the table at three rows. Answering Yes deletes W1 in the table at once,
    // with no save needed.
    boxes.answerNext(mrNo);
    w->Button2Click();
    EXPECT_EQ(count("WAS"), 3);
    boxes.answerNext(mrYes);
    w->Button2Click();
    EXPECT_EQ(boxes.shown().last().text, "是否确定要删除这笔资料？");
    EXPECT_EQ(count("WAS"), 2);
    EXPECT_EQ(count("WAS", "p_i_m_id = 'W1'"), 0);

    // another workstation changes the row first: the delete fails, the row stays out of the grid
    ASSERT_TRUE(w->was->locate("p_i_m_id", "W3"));
    auto other = secondConnection();
    other->open();
    // A second connection changes W3 before this window deletes it, so the window's delete fails.
    other->execute("update WAS set qty = 30 where p_i_m_id = 'W3'");
    boxes.answerNext(mrYes);
    w->Button2Click();
    EXPECT_EQ(boxes.lastText(), "主机删除失败 !!\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。");
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(count("WAS"), 2);
    // W3 stays in the table but leaves the grid. The cancel below brings it back, giving two rows
    // again.
    EXPECT_EQ(column(w->was, "p_i_m_id"), (QStringList{"W2"}));
    w->Button3Click();
    EXPECT_EQ(column(w->was, "p_i_m_id").size(), 2);
}

TEST_F(WasteTest, EditedValuesAreSavedOrDiscarded)
{
    w->BitBtn1Click();
    ASSERT_TRUE(w->was->locate("p_i_m_id", "W2"));
    w->Button1Click();
    w->was->fieldByName("remark")->setAsString("压坏");
    // The remark is posted to the set only. The cancel that follows discards it, and the reread
    // row shows an empty remark.
    w->was->post();
    w->Button3Click();
    ASSERT_TRUE(w->was->locate("p_i_m_id", "W2"));
    EXPECT_EQ(w->was->fieldByName("remark")->asString(), "");
    w->Button1Click();
    w->was->fieldByName("remark")->setAsString("压坏");
    // Saving here writes the unposted edit to the table, as the count run directly in the table
    // confirms.
    w->Button4Click();
    EXPECT_EQ(count("WAS", "remark = '压坏' and p_i_m_id = 'W2'"), 1);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

} // namespace
