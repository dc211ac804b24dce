// The stock ledger postings and the stock figures, also when the server ends the
// session while they are read.

#include "books_fixture.h"

#include <datamodules.h>
#include <pub_unit.h>
#include <stock_unit.h>
#include <db/errors.h>
#include <sys/env.h>

#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

class StockTest : public BooksTest {
protected:
    // Every test runs with two locations and one product, P1, whose standard location is S1,
    // safety quantity 5 and quantity on order 7; the figure tests below subtract exactly these two
    // numbers.
    void SetUp() override
    {
        BooksTest::SetUp();
        // A fixed clock makes the current year 2024, which decides which STOCK rows the figures
        // count.
        Env::setClock([] { return QDateTime(QDate(2024, 6, 1), QTime(9, 0)); });
        exec(QStringLiteral("INSERT INTO STK (stk_id, stk_name) VALUES ('S1', '成品仓')"));
        exec(QStringLiteral("INSERT INTO STK (stk_id, stk_name) VALUES ('S2', '原料仓')"));
        exec(QStringLiteral("INSERT INTO PDS (pds_id, stk_id, save_qty, ord_qty) VALUES ('P1', 'S1', 5, 7)"));
    }
    void TearDown() override
    {
        // The fixed clock is removed so a later test does not inherit a date set here, such as the
        // 2025 one set in the many-products test.
        Env::setClock(nullptr);
        BooksTest::TearDown();
    }
    // Reads one column of P1's STOCK row for a location and year, S1 and 2024 unless given; a
    // missing row reads as a null QVariant just as a NULL cell does, since scalar returns an empty
    // QVariant when no row comes back.
    QVariant cell(const QString &column, const QString &stk = QStringLiteral("S1"), const QString &yy = QStringLiteral("2024"))
    {
        return scalar(QStringLiteral("SELECT %1 FROM STOCK WHERE pds_id = 'P1' AND stk_id = '%2' AND yy = '%3'").arg(column, stk, yy));
    }
    // Counts every STOCK row of any product, location and year; declaring it hides the base
    // class's rows(sql) inside this fixture.
    int rows() { return scalar(QStringLiteral("SELECT count(*) FROM STOCK")).toInt(); }
};

TEST_F(StockTest, PostingsIntoTheMonthColumns)
{
    // The month is two digits and an outbound column ends in o, so May out is qty_05o and November
    // in is qty_11.
    EXPECT_EQ(StockColumn(QDate(2024, 5, 3), StockDirection::Out), QStringLiteral("qty_05o"));
    EXPECT_EQ(StockColumn(QDate(2024, 11, 3), StockDirection::In), QStringLiteral("qty_11"));
    // Steps run in order on one row and each expected value is cumulative: 10, then 10 + 4 = 14 in
    // qty_05o, and the final withdrawal of 10 leaves 14 - 10 = 4; the row count stays 1 because
    // every step shares product, location and year.
    struct Step { QDate date; double qty; StockDirection dir; bool withdraw; const char *column; double expect; int rows; } steps[] = {
        {QDate(2024, 5, 3), 10, StockDirection::Out, false, "qty_05o", 10, 1},   // new row: only that column
        {QDate(2024, 5, 20), 4, StockDirection::Out, false, "qty_05o", 14, 1},   // adds in the same month
        {QDate(2024, 11, 2), 3, StockDirection::Out, false, "qty_11o", 3, 1},
        {QDate(2024, 5, 9), 25, StockDirection::In, false, "qty_05", 25, 1},     // inbound never mixes with outbound
        {QDate(2024, 5, 3), 10, StockDirection::Out, true, "qty_05o", 4, 1},     // withdrawal takes it back
    };
    for (const auto &s : steps) {
        // Each posting runs in its own committed transaction, so the checks after it read
        // committed data.
        conn()->beginTrans();
        if (s.withdraw) WithdrawStockLine(QStringLiteral("P1"), QStringLiteral("S1"), s.date, s.qty, s.dir);
        else PostStockLine(QStringLiteral("P1"), QStringLiteral("S1"), s.date, s.qty, s.dir);
        conn()->commitTrans();
        // The column name is streamed so a failure names the step that went wrong.
        EXPECT_DOUBLE_EQ(cell(QLatin1String(s.column)).toDouble(), s.expect) << s.column;
        EXPECT_EQ(rows(), s.rows);
    }
    // A row made by a posting copies the location's name from STK.
    EXPECT_EQ(cell(QStringLiteral("stk_name")).toString(), QStringLiteral("成品仓"));
    // Months no step touched stay NULL rather than zero, and so does the opening quantity.
    EXPECT_TRUE(cell(QStringLiteral("qty_04o")).isNull());
    EXPECT_TRUE(cell(QStringLiteral("first_qty")).isNull());
}

TEST_F(StockTest, PostingsGoToTheYearOfTheDocumentNotOfToday)
{
    // today is 2024-06-01; documents dated in the years on either side
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, qty_12o, qty_01) VALUES ('P1', 'S1', '2024', 100, 100)"));
    // The 2024 row is seeded with 100 in the very columns the 2023 and 2025 steps use, so a
    // posting landing in the current year would show there; expected values run per year: 10 + 5 =
    // 15, then 15 - 4 = 11 in 2023, and 7 - 2 = 5 in 2025.
    struct Step { QDate date; double qty; StockDirection dir; bool withdraw; const char *yy; const char *column; double expect; } steps[] = {
        {QDate(2023, 12, 28), 10, StockDirection::Out, false, "2023", "qty_12o", 10},   // a new row of last year
        {QDate(2023, 12, 30), 5, StockDirection::Out, false, "2023", "qty_12o", 15},    // adds to last year's row
        {QDate(2025, 1, 3), 7, StockDirection::In, false, "2025", "qty_01", 7},         // a new row of next year
        {QDate(2023, 12, 28), 4, StockDirection::Out, true, "2023", "qty_12o", 11},     // withdrawn from last year's row
        {QDate(2025, 1, 3), 2, StockDirection::In, true, "2025", "qty_01", 5},
    };
    for (const auto &s : steps) {
        conn()->beginTrans();
        if (s.withdraw) WithdrawStockLine(QStringLiteral("P1"), QStringLiteral("S1"), s.date, s.qty, s.dir);
        else PostStockLine(QStringLiteral("P1"), QStringLiteral("S1"), s.date, s.qty, s.dir);
        conn()->commitTrans();
        EXPECT_DOUBLE_EQ(cell(QLatin1String(s.column), QStringLiteral("S1"), QLatin1String(s.yy)).toDouble(), s.expect)
            << s.yy << " " << s.column;
        // this year's row is never touched
        EXPECT_DOUBLE_EQ(cell(QStringLiteral("qty_12o")).toDouble(), 100) << s.yy;
        EXPECT_DOUBLE_EQ(cell(QStringLiteral("qty_01")).toDouble(), 100) << s.yy;
    }
    // Three rows: the seeded 2024 one plus the 2023 and 2025 rows the postings created.
    EXPECT_EQ(rows(), 3);
    // The row created for last year also takes its location's name.
    EXPECT_EQ(cell(QStringLiteral("stk_name"), QStringLiteral("S1"), QStringLiteral("2023")).toString(), QStringLiteral("成品仓"));
    // the opening stock goes to its own year too
    PostOpeningStock(QStringLiteral("P1"), QStringLiteral("S2"), QDate(2023, 1, 1), 40);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("first_qty"), QStringLiteral("S2"), QStringLiteral("2023")).toDouble(), 40);
    // No 2024 row exists for S2, so reading it gives null.
    EXPECT_TRUE(cell(QStringLiteral("first_qty"), QStringLiteral("S2")).isNull());
}

TEST_F(StockTest, WithdrawalOnAMissingRowPostsNothing)
{
    // Both calls run with no transaction open and with no P1 row at S2; neither creates a row.
    WithdrawStockLine(QStringLiteral("P1"), QStringLiteral("S2"), QDate(2024, 5, 3), 10, StockDirection::Out);
    WithdrawOpeningStock(QStringLiteral("P1"), QStringLiteral("S2"), QDate(2024, 1, 1));
    EXPECT_EQ(rows(), 0);
}

TEST_F(StockTest, OpeningStockSetsAndClearsTheFirstQuantity)
{
    PostOpeningStock(QStringLiteral("P1"), QStringLiteral("S2"), QDate(2024, 1, 1), 40);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("first_qty"), QStringLiteral("S2")).toDouble(), 40);
    EXPECT_EQ(cell(QStringLiteral("stk_name"), QStringLiteral("S2")).toString(), QStringLiteral("原料仓"));
    PostOpeningStock(QStringLiteral("P1"), QStringLiteral("S2"), QDate(2024, 1, 1), 30);  // sets, does not add
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("first_qty"), QStringLiteral("S2")).toDouble(), 30);
    // Withdrawing takes no quantity and leaves first_qty reading 0 whatever was set, here 30.
    WithdrawOpeningStock(QStringLiteral("P1"), QStringLiteral("S2"), QDate(2024, 1, 1));
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("first_qty"), QStringLiteral("S2")).toDouble(), 0);
}

TEST_F(StockTest, FiguresCountOnlyThisYearAcrossLocations)
{
    // S1 in 2024 holds 100 + 20 - 30 = 90 and S2 holds 15 - 5 = 10; the 2023 row with 1000 must
    // count nowhere, since the clock's year is 2024.
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty, qty_01, qty_02o) VALUES ('P1', 'S1', '2024', 100, 20, 30)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, qty_12, qty_03o) VALUES ('P1', 'S2', '2024', 15, 5)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P1', 'S1', '2023', 1000)"));
    // on hand this year: 100 + 20 - 30 + 15 - 5 = 100; safety 5, on order 7
    EXPECT_DOUBLE_EQ(AvailableStock(QStringLiteral("P1")), 88);
    // StockOfYear is the on-hand total less safety, 100 - 5 = 95, and AvailableStock also takes
    // off the quantity on order, 95 - 7 = 88, so the two differ by exactly ord_qty.
    EXPECT_DOUBLE_EQ(StockOfYear(QStringLiteral("P1")), 95);
    EXPECT_DOUBLE_EQ(StockOfYear(QStringLiteral("P1")) - AvailableStock(QStringLiteral("P1")), 7);
    // A code with no PDS row and no STOCK rows gives 0 rather than failing.
    EXPECT_DOUBLE_EQ(AvailableStock(QStringLiteral("NONE")), 0);
}

TEST_F(StockTest, OnHandOfTheRowsAddsUpToFourPlaces)
{
    // The 2024 rows hold 0.1 + 0.2 = 0.3 at S1 and 2.5 - 1.3 = 1.2 at S2, so on hand is 1.5, and
    // its text must read exactly 1.5.
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty, qty_01) VALUES ('P1', 'S1', '2024', 0.1, 0.2)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, qty_12, qty_06o) VALUES ('P1', 'S2', '2024', 2.5, 1.3)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P1', 'S1', '2023', 1000)"));
    EXPECT_EQ(StockOnHand(m0->stock), Decimal(0));  // not open
    OpenSQL(m0->stock, Format(sel_STOCK_year, {QStringLiteral("P1"), QStringLiteral("2024")}));
    EXPECT_EQ(StockOnHand(m0->stock).toString(), QStringLiteral("1.5"));
    // Opening the dataset on a year with no rows also gives zero.
    OpenSQL(m0->stock, Format(sel_STOCK_year, {QStringLiteral("P1"), QStringLiteral("2022")}));
    EXPECT_EQ(StockOnHand(m0->stock), Decimal(0));
}

TEST_F(StockTest, FillAvailableQtyWritesEachLine)
{
    // Fifty in stock, less safety 5 and order 7, gives 38, which is written to both NED_D lines of
    // N1.
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P1', 'S1', '2024', 50)"));
    exec(QStringLiteral("INSERT INTO NED_D (ned_m_id, pds_id) VALUES ('N1', 'P1')"));
    exec(QStringLiteral("INSERT INTO NED_D (ned_m_id, pds_id) VALUES ('N1', 'P1')"));
    OpenSQL(m1->ned_d, Format(sel_NED_D, {QStringLiteral("N1")}));
    FillAvailableQty(m1->ned_d);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM NED_D WHERE can_qty = 38")).toInt(), 2);
    // After filling, the dataset's cursor is on the first line.
    EXPECT_EQ(m1->ned_d->recNo(), 1);
    // NoKey selects no lines, so the second fill meets an empty dataset and must return without
    // error.
    OpenSQL(m1->ned_d, Format(sel_NED_D, {NoKey}));
    FillAvailableQty(m1->ned_d);  // nothing to do
    EXPECT_TRUE(m1->ned_d->isEmpty());
}

TEST_F(StockTest, FiguresOfManyProductsEqualEachProductsOwn)
{
    // P2 has no quantity on order and P3 no safety quantity, both NULL, which the expectations
    // below treat as 0.
    exec(QStringLiteral("INSERT INTO PDS (pds_id, stk_id, save_qty, ord_qty) VALUES ('P2', 'S2', 1.5, NULL)"));
    exec(QStringLiteral("INSERT INTO PDS (pds_id, stk_id, save_qty, ord_qty) VALUES ('P3', 'S1', NULL, 2.25)"));   // no stock this year
    exec(QStringLiteral("INSERT INTO PDS (pds_id, stk_id) VALUES ('P''4', 'S1')"));                                 // a quote in the code
    // Each row is spliced into an INSERT as literal SQL, so values may be NULL and the quote in a
    // code is written doubled, P''4 for P'4.
    struct Row { const char *pds, *stk, *yy, *columns, *values; } rows[] = {
        {"P1", "S1", "2024", "first_qty, qty_01, qty_02o, qty_06", "100, 20, 30, 0.5"},
        {"P1", "S2", "2024", "qty_12, qty_03o, qty_11o", "15, 5, 0.25"},
        {"P1", "S1", "2023", "first_qty", "1000"},                  // last year's row counts nowhere
        {"P2", "S1", "2024", "qty_05, qty_05o", "7.5, NULL"},
        {"P2", "S2", "2024", "first_qty", "NULL"},                  // a row with nothing in it
        {"P2", "S3", "2024", "qty_09o", "12"},                      // stock below zero at a location
        {"P3", "S1", "2025", "first_qty", "9"},
        {"P''4", "S1", "2024", "qty_07", "3"},
        {"GONE", "S1", "2024", "first_qty, qty_08o", "4, 1"},       // stock of a product no longer in PDS
    };
    for (const Row &r : rows)
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, %1) VALUES ('%2', '%3', '%4', %5)")
                 .arg(QLatin1String(r.columns), QLatin1String(r.pds), QLatin1String(r.stk), QLatin1String(r.yy), QLatin1String(r.values)));
    // NONE has neither product nor stock and must be absent from both hashes, where value() then
    // gives a default figure that must match AvailableStock's 0.
    const QStringList codes{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P'4"), QStringLiteral("GONE"),
                            QStringLiteral("NONE")};
    const QHash<QString, StockFigure> all = AllStockFigures();
    // P1 is requested twice; the result still holds one entry for it.
    const QHash<QString, StockFigure> some = StockFigures(codes + QStringList{QStringLiteral("P1")});   // a code twice
    for (const QString &c : codes) {
        // The bulk figures must equal the per-product ones for every code, the quoted and the
        // missing one included.
        EXPECT_DOUBLE_EQ(all.value(c).available(), AvailableStock(c)) << c.toStdString();
        EXPECT_DOUBLE_EQ(all.value(c).ofYear(), StockOfYear(c)) << c.toStdString();
        EXPECT_DOUBLE_EQ(some.value(c).available(), AvailableStock(c)) << c.toStdString();
        EXPECT_DOUBLE_EQ(some.value(c).ofYear(), StockOfYear(c)) << c.toStdString();
    }
    // the figures themselves: 100 + 20 - 30 + 0.5 + 15 - 5 - 0.25 = 100.25, safety 5, on order 7
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("P1")).available(), 88.25);
    // P2: 7.5 in at S1, a NULL out counting as nothing, 12 out at S3, nothing at S2, less safety
    // 1.5 and no order, so 7.5 - 12 - 1.5 = -6; stock below zero is kept as it is.
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("P2")).available(), 7.5 - 12 - 1.5);
    // P3 has stock only in 2025, so this year its figure is 0 less order 2.25.
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("P3")).available(), -2.25);
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("P'4")).available(), 3);
    // GONE has no PDS row, so nothing is subtracted: 4 - 1 = 3.
    EXPECT_DOUBLE_EQ(all.value(QStringLiteral("GONE")).available(), 3);
    // The five keys are P1, P2, P3, P'4 and GONE: P3 is there though it has no stock this year,
    // NONE is not.
    EXPECT_EQ(all.size(), 5);                                      // every product and every code with stock this year
    // The requested codes give the same five keys: NONE drops out and the second P1 merges.
    EXPECT_EQ(some.size(), 5);
    EXPECT_EQ(StockFigures({QStringLiteral("P2")}).keys(), QStringList{QStringLiteral("P2")});
    EXPECT_TRUE(StockFigures({}).isEmpty());
    // the year is today's
    Env::setClock([] { return QDateTime(QDate(2025, 2, 1), QTime(9, 0)); });
    // P3 now counts its 9 from 2025: 9 - 2.25 = 6.75.
    EXPECT_DOUBLE_EQ(AllStockFigures().value(QStringLiteral("P3")).available(), 9 - 2.25);
    // P1 has no 2025 rows, leaving only safety and order subtracted: -5 - 7 = -12.
    EXPECT_DOUBLE_EQ(AllStockFigures().value(QStringLiteral("P1")).available(), -12);
}

// The figures come from the server row by row, and the server may end the session
// among them (as it does when it stops): the figures read so far are no figures of
// every product, and the failure is raised as a server that cannot be reached. Here
// the session ends itself after every product's figures have gone out, while the
// stock of codes no product has is still being looked for.
TEST_F(StockTest, FiguresCutShortByTheSessionEndingMidReadRaiseInsteadOfComingBack)
{
    // The session has to be ended by a server, which only the PostgreSQL run has.
    if (!testing_support::onPostgres()) GTEST_SKIP() << "an embedded database has no server to lose";
    // Three hundred extra products, Q1 to Q300, make the read a long stream of rows.
    exec(QStringLiteral("INSERT INTO PDS (pds_id, stk_id) SELECT 'Q' || g, 'S1' FROM generate_series(1, 300) g"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P1', 'S1', '2024', 10), ('GONE', 'S1', '2024', 4)"));
    // Before the trap is set the figures cover 302 codes: P1 and the 300 Q products, plus GONE,
    // whose stock has no product.
    ASSERT_EQ(AllStockFigures().size(), 302);
    // the products are read through a view that ends the session at their second
    // reading, which only the search for stock of codes without a product makes
    auto other = secondConnection();
    // A failing statement is recorded as a test failure without stopping the test, so every
    // restore step runs even if one of them fails.
    auto run = [&other](const QString &sql) {
        QSqlQuery q(other->database());
        if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    };
    // Its destructor runs however the test body is left, putting the real PDS table back for later
    // tests.
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&run] {
        // The view goes first, since it holds the name PDS that the table is renamed back to.
        run(QStringLiteral("DROP VIEW IF EXISTS PDS"));
        run(QStringLiteral("ALTER TABLE IF EXISTS PDS_AT_REST RENAME TO PDS"));
        run(QStringLiteral("DROP FUNCTION IF EXISTS qx_session_ends(text)"));
    }};
    // The table moves aside so a view can take the name PDS that the code under test reads.
    run(QStringLiteral("ALTER TABLE PDS RENAME TO PDS_AT_REST"));
    // The function counts its calls in the session setting qx.seen; with is_local false the count
    // lasts for the whole session, not one transaction, and once it passes the number of products,
    // 301, the function ends its own backend and then sleeps.
    run(QStringLiteral(
        "CREATE FUNCTION qx_session_ends(id text) RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$ "
        "DECLARE seen int := coalesce(nullif(current_setting('qx.seen', true), ''), '0')::int + 1; "
        "BEGIN "
        "  PERFORM set_config('qx.seen', seen::text, false); "
        "  IF seen > (SELECT count(*) FROM PDS_AT_REST) THEN "
        "    PERFORM pg_terminate_backend(pg_backend_pid()); "
        "    PERFORM pg_sleep(10); "
        "  END IF; "
        "  RETURN true; "
        "END $$"));
    // The function returns true on every call it survives, so the view shows every product until
    // the session is ended.
    run(QStringLiteral("CREATE VIEW PDS AS SELECT * FROM PDS_AT_REST WHERE qx_session_ends(pds_id)"));
    // The count stays -1 only when the call throws; any figures returned overwrite it.
    int figures = -1;
    try {
        figures = int(AllStockFigures().size());
    } catch (const DbError &e) {
        // A session ended mid-read must be reported as an unreachable server, not as another kind
        // of failure.
        EXPECT_EQ(e.failure(), DbFailure::Unreachable) << e.text().toStdString();
    }
    EXPECT_EQ(figures, -1) << "figures cut short came back as if whole";
}

TEST_F(StockTest, FillAvailableQtyWritesEveryLineInOneTransaction)
{
    // P2 has safety 1 and nothing on order, giving 10 - 2.5 + 4 - 1 = 10.5 across its two
    // locations.
    exec(QStringLiteral("INSERT INTO PDS (pds_id, stk_id, save_qty, ord_qty) VALUES ('P2', 'S2', 1, 0)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P1', 'S1', '2024', 50)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, qty_02, qty_03o) VALUES ('P2', 'S2', '2024', 10, 2.5)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, qty_02) VALUES ('P2', 'S1', '2024', 4)"));
    // The lines of N1 repeat P1 and P2 and include P9, which has neither product nor stock; each
    // starts at 999 so a line left unwritten would show.
    for (const char *pds : {"P1", "P2", "P9", "P2", "P1"})
        exec(QStringLiteral("INSERT INTO NED_D (ned_m_id, pds_id, can_qty) VALUES ('N1', '%1', 999)").arg(QLatin1String(pds)));
    const QStringList order{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P9"), QStringLiteral("P2"), QStringLiteral("P1")};
    const QVector<double> expected{38, 10.5, 0, 10.5, 38};         // P1: 50 - 5 - 7; P2: 10 - 2.5 + 4 - 1; P9: nothing
    // Reads the stored can_qty values in row_key order from another connection, the way a second
    // workstation would see them.
    auto written = [this] {
        QVector<double> v;
        auto q = secondConnection();
        QSqlQuery s(q->database());
        s.exec(QStringLiteral("SELECT can_qty FROM NED_D ORDER BY row_key"));
        while (s.next()) v << s.value(0).toDouble();
        return v;
    };
    OpenSQL(m1->ned_d, Format(sel_NED_D, {QStringLiteral("N1")}));
    // The cursor starts on the last line; after filling it is on the first, not back where it was.
    m1->ned_d->last();
    FillAvailableQty(m1->ned_d);
    EXPECT_EQ(written(), expected);
    EXPECT_EQ(m1->ned_d->recNo(), 1);
    // The dataset's own values must match what was stored, line by line.
    for (int i = 0; i < 5; ++i, m1->ned_d->next()) {
        EXPECT_EQ(m1->ned_d->fieldByName(QStringLiteral("pds_id"))->asString(), order[i]);
        EXPECT_DOUBLE_EQ(m1->ned_d->fieldByName(QStringLiteral("can_qty"))->asFloat(), expected[i]);
    }
    EXPECT_FALSE(m1->ned_d->updatesPending());
    // each line's figure is the product's own
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(expected[i], AvailableStock(order[i])) << i;

    // inside the caller's transaction the lines go with it
    exec(QStringLiteral("UPDATE STOCK SET first_qty = 60 WHERE pds_id = 'P1'"));
    conn()->beginTrans();
    FillAvailableQty(m1->ned_d);
    // Rolling back the caller's transaction must take the fill's writes with it.
    conn()->rollbackTrans();
    EXPECT_EQ(written(), expected);

    // the last line changed by another workstation meanwhile: not even the first line,
    // whose figure changed too, is written
    OpenSQL(m1->ned_d, Format(sel_NED_D, {QStringLiteral("N1")}));
    // This change goes straight through the connection, leaving the reopened dataset's copy of the
    // last line out of date.
    exec(QStringLiteral("UPDATE NED_D SET can_qty = 5 WHERE row_key = (SELECT max(row_key) FROM NED_D)"));
    EXPECT_THROW(FillAvailableQty(m1->ned_d), DbError);
    // The failed fill leaves no transaction open behind it.
    EXPECT_FALSE(conn()->inTransaction());
    // Every line keeps its stored value: the first stays 38 though P1's figure is now 48, and the
    // last keeps the other workstation's 5.
    EXPECT_EQ(written(), (QVector<double>{38, 10.5, 0, 10.5, 5}));
}

TEST_F(StockTest, RunningQuantitiesMoveByTheLine)
{
    // Each call adds its amount to the named PDS column: ord_qty 7 + 3 = 10, and pur_qty, NULL at
    // the start, 4.5 - 1.5 = 3.
    AddRunningQty(QStringLiteral("P1"), QStringLiteral("ord_qty"), 3);
    AddRunningQty(QStringLiteral("P1"), QStringLiteral("pur_qty"), 4.5);
    AddRunningQty(QStringLiteral("P1"), QStringLiteral("pur_qty"), -1.5);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id='P1'")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT pur_qty FROM PDS WHERE pds_id='P1'")).toDouble(), 3);
    // The standard location is the stk_id on the product's PDS row.
    EXPECT_EQ(StandardLocation(QStringLiteral("P1")), QStringLiteral("S1"));
}

TEST_F(StockTest, AFailedApprovalRollsBackItsPostings)
{
    // Both the posting and the running quantity join the open transaction.
    conn()->beginTrans();
    PostStockLine(QStringLiteral("P1"), QStringLiteral("S1"), QDate(2024, 5, 3), 10, StockDirection::Out);
    AddRunningQty(QStringLiteral("P1"), QStringLiteral("ord_qty"), -10);
    conn()->rollbackTrans();
    // Rolling back leaves no STOCK row and ord_qty at its SetUp value, 7, not 7 - 10.
    EXPECT_EQ(rows(), 0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id='P1'")).toDouble(), 7);
}

} // namespace
