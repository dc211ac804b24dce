// New rows written many to a statement read back as a data set would have written
// them, on the engine of this run.

#include "books_fixture.h"

#include <db/bulkinsert.h>
#include <db/dataset.h>
#include <db/errors.h>

namespace {

class BulkInsertTest : public BooksTest {
protected:
    // Opens a query on the fixture's connection and hands the caller sole ownership of the open
    // data set, so each check reads rows the way a data set would. The SQL and lock type are set
    // before open() is called.
    std::unique_ptr<DataSet> open(const QString &sql)
    {
        auto ds = std::make_unique<DataSet>(nullptr, conn());
        ds->setSql(sql);
        ds->setLockType(LockType::Optimistic);
        ds->open();
        return ds;
    }
};

TEST_F(BulkInsertTest, ManyRowsOverSeveralStatementsKeepTheirValuesAndGetTheirOwnKeys)
{
    BulkInsert rows(conn(), QStringLiteral("paigong_d"),
                    {QStringLiteral("pur_m_id"), QStringLiteral("pds_id"), QStringLiteral("pur_d_time"), QStringLiteral("qty"),
                     QStringLiteral("sort"), QStringLiteral("price"), QStringLiteral("remark")});
    // The row count is taken from a second instance on the same table, written in upper case. Two
    // full statements' worth of rows plus seven leaves a remainder for the last statement of the
    // flush.
    const int n = BulkInsert(conn(), QStringLiteral("PAIGONG_D"), {QStringLiteral("pds_id")}).rowsPerStatement() * 2 + 7;
    for (int i = 0; i < n; ++i)
        rows.add({QStringLiteral("W1"), QStringLiteral("件%1").arg(i), QDateTime(QDate(2024, 4, 1), QTime(8, 30)), 0.5 + i,
                  i % 3 == 0 ? QVariant() : QVariant(i), QStringLiteral("1.2345"), QStringLiteral("它's'); DELETE FROM PAIGONG_M; --")});
    exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id) VALUES ('W1')"));
    // texts that mean something inside the statement's literals
    const QStringList awkward{QStringLiteral("a\"b\\c{d},e"), QStringLiteral("NULL"), QString(), QStringLiteral("''"), QStringLiteral(" 前后 ")};
    for (const QString &t : awkward)
        rows.add({QStringLiteral("W2"), t.isNull() ? QStringLiteral("空") : t, QVariant(), QVariant(), QVariant(), QVariant(), t});
    rows.flush();
    // written() counts every row of the flush: n rows for W1 plus the five awkward ones.
    EXPECT_EQ(rows.written(), n + 5);
    auto odd = open(QStringLiteral("select remark, pur_d_time, qty from PAIGONG_D where pur_m_id = 'W2' order by row_key"));
    ASSERT_EQ(odd->recordCount(), 5);
    for (const QString &t : awkward) {
        // A null text must come back null, not as an empty string.
        if (t.isNull()) EXPECT_TRUE(odd->fieldByName(QStringLiteral("remark"))->isNull());
        else EXPECT_EQ(odd->fieldByName(QStringLiteral("remark"))->asString().trimmed(), t.trimmed());
        EXPECT_TRUE(odd->fieldByName(QStringLiteral("pur_d_time"))->isNull());
        EXPECT_TRUE(odd->fieldByName(QStringLiteral("qty"))->isNull());
        odd->next();
    }
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 1);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = 'W1'")), n);
    // Every row gets its own row_key, so the distinct count equals the number of rows written.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT row_key) FROM PAIGONG_D")).toInt(), n + 5);
    auto ds = open(QStringLiteral("select * from PAIGONG_D where pds_id = '件4'"));
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("pur_d_time"))->asDateTime(), QDateTime(QDate(2024, 4, 1), QTime(8, 30)));
    // For i = 4, qty was 0.5 + 4 = 4.5. Since 4 % 3 is not 0, sort holds 4 rather than null.
    EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("qty"))->asFloat(), 4.5);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("sort"))->asInteger(), 4);
    // The price was given as the text "1.2345" and must come back as that exact decimal.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("price"))->asDecimal().toString(), QStringLiteral("1.2345"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("remark"))->asString(), QStringLiteral("它's'); DELETE FROM PAIGONG_M; --"));
    // a date column compares with the stored form of a date
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_d_time = '2024-04-01 08:30:00'")), n);
    // sort is null for i = 0, 3, 6 and so on, which is ceil(n / 3) rows. For example, n = 7 gives
    // i = 0, 3 and 6, which is 3 = (7 + 2) / 3.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = 'W1' AND sort IS NULL")), (n + 2) / 3);
}

// Rows go to the engine several to a statement: every row keeps its own values and
// the order it was given in, across the statements of one flush and its remainder.
TEST_F(BulkInsertTest, EveryRowKeepsItsValuesAndItsPlaceWhateverTheirNumber)
{
    // The counts run from a single row through 63, 64 and 65 to larger counts that leave
    // remainders.
    for (const int n : {1, 63, 64, 65, 200, 613}) {
        // The table is emptied on each pass, so reading back ordered by row_key yields just this
        // pass's rows in the order given.
        exec(QStringLiteral("DELETE FROM PAIGONG_D"));
        BulkInsert rows(conn(), QStringLiteral("PAIGONG_D"),
                        {QStringLiteral("pur_m_id"), QStringLiteral("pds_id"), QStringLiteral("qty"), QStringLiteral("sort")});
        for (int i = 0; i < n; ++i)
            rows.add({QStringLiteral("W%1").arg(i % 7), QStringLiteral("件%1").arg(i), 0.25 + i, i % 5 == 0 ? QVariant() : QVariant(i)});
        rows.flush();
        EXPECT_EQ(rows.written(), n);
        auto ds = open(QStringLiteral("select pur_m_id, pds_id, qty, sort from PAIGONG_D order by row_key"));
        ASSERT_EQ(ds->recordCount(), n) << n;
        int bad = 0;
        for (int i = 0; i < n; ++i, ds->next()) {
            const bool same = ds->fieldByName(QStringLiteral("pur_m_id"))->asString() == QStringLiteral("W%1").arg(i % 7) &&
                              ds->fieldByName(QStringLiteral("pds_id"))->asString() == QStringLiteral("件%1").arg(i) &&
                              ds->fieldByName(QStringLiteral("qty"))->asFloat() == 0.25 + i &&
                              (i % 5 == 0 ? ds->fieldByName(QStringLiteral("sort"))->isNull()
                                          : ds->fieldByName(QStringLiteral("sort"))->asInteger() == i);
            // Mismatches are counted instead of asserted per row, so a bad pass reports once with
            // its row count.
            if (!same) ++bad;
        }
        EXPECT_EQ(bad, 0) << "rows " << n;
    }
    // a row refused in a later statement of the flush: none of the flush's rows stay
    BulkInsert heads(conn(), QStringLiteral("PAIGONG_M"), {QStringLiteral("pur_m_id")});
    for (int i = 0; i < 150; ++i) heads.add({QStringLiteral("N%1").arg(i)});
    // The 151st row repeats N3, so the duplicate lands after the first 150 rows of the flush.
    heads.add({QStringLiteral("N3")});
    EXPECT_THROW(heads.flush(), DbError);
    // The table is empty afterwards, so the rows that came before the duplicate were not kept
    // either.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 0);
}

// Texts with the characters that end a value or a row in a stream of rows, or stand
// for a missing value, come back as they were given; a missing value stays missing.
TEST_F(BulkInsertTest, TextsWithTabsNewlinesAndBackslashesComeBackAsGiven)
{
    // The list mixes tabs, newlines, carriage returns, lone and trailing backslashes, and texts
    // made of a backslash followed by a letter or a dot. The last entry is a null QString.
    const QStringList texts{QStringLiteral("a\tb"), QStringLiteral("一\n二\r\n三"), QStringLiteral("\\N"), QStringLiteral("\\"),
                            QStringLiteral("尾\\"), QStringLiteral("\\t\\n"), QStringLiteral("\t前\t"), QStringLiteral("它\"'s\"|,;"),
                            QStringLiteral("N"), QStringLiteral("\\."), QStringLiteral("\n\\.\n"), QString()};
    BulkInsert rows(conn(), QStringLiteral("PAIGONG_D"), {QStringLiteral("pur_m_id"), QStringLiteral("pds_id"), QStringLiteral("sort"),
                                                          QStringLiteral("remark")});
    // sort holds the list index, so reading back ordered by sort pairs each row with its text.
    for (int i = 0; i < texts.size(); ++i) rows.add({QStringLiteral("T1"), QStringLiteral("件%1").arg(i), i, texts[i]});
    rows.flush();
    EXPECT_EQ(rows.written(), texts.size());
    auto ds = open(QStringLiteral("select sort, remark from PAIGONG_D where pur_m_id = 'T1' order by sort"));
    ASSERT_EQ(ds->recordCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i, ds->next()) {
        EXPECT_EQ(ds->fieldByName(QStringLiteral("sort"))->asInteger(), i);
        if (texts[i].isNull()) EXPECT_TRUE(ds->fieldByName(QStringLiteral("remark"))->isNull()) << i;
        else EXPECT_EQ(ds->fieldByName(QStringLiteral("remark"))->asString(), texts[i]) << i;
    }
    // Only the null text reads back as null. The texts "\\N" and "N" stay texts.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("remark IS NULL")), 1);
    // a refused row is a duplicate, as the engine says, and leaves the connection usable
    BulkInsert heads(conn(), QStringLiteral("PAIGONG_M"), {QStringLiteral("pur_m_id")});
    heads.add({QStringLiteral("T1")});
    heads.add({QStringLiteral("T1")});
    try {
        heads.flush();
        ADD_FAILURE() << "a duplicate key was written";
    } catch (const DbError &e) {
        // failure() must classify the refusal as a duplicate; the engine's text is printed if it
        // doesn't.
        EXPECT_EQ(e.failure(), DbFailure::Duplicate) << e.text().toStdString();
    }
    // Neither T1 row stays after the refused flush.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 0);
    heads.add({QStringLiteral("T2")});
    // The same instance flushes again after the failure. The count of one shows the earlier T1
    // rows were not carried into this flush.
    heads.flush();
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 1);
}

TEST_F(BulkInsertTest, AWrongRowOrColumnIsRefusedAndAFailedStatementSaysWhy)
{
    // The constructor throws for an unknown column, an unknown table, and the image column of COM.
    EXPECT_THROW(BulkInsert(conn(), QStringLiteral("PAIGONG_D"), {QStringLiteral("no_such")}), DbError);
    EXPECT_THROW(BulkInsert(conn(), QStringLiteral("NO_SUCH"), {QStringLiteral("pds_id")}), DbError);
    EXPECT_THROW(BulkInsert(conn(), QStringLiteral("COM"), {QStringLiteral("image")}), DbError);
    BulkInsert head(conn(), QStringLiteral("PAIGONG_M"), {QStringLiteral("pur_m_id")});
    // A row with more values than there are columns is refused by add() itself.
    EXPECT_THROW(head.add({QStringLiteral("W1"), QStringLiteral("extra")}), DbError);
    head.add({QStringLiteral("W1")});
    head.add({QStringLiteral("W1")});
    // The duplicate W1 is refused at flush, and the count below shows no W1 row was kept.
    EXPECT_THROW(head.flush(), DbError);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 0);
}

// Numbers given as text in any form a number takes, and texts of one, two, three and
// four bytes a character, side by side in one statement, come back as they were given.
TEST_F(BulkInsertTest, NumbersInEveryWrittenFormAndTextsOfAnyCharactersComeBackAsGiven)
{
    // Each case holds the texts written for qty and price, the value qty must read back as, the
    // form the price decimal prints as, and a remark text.
    struct Case { QString qty, price; double asQty; QString asPrice; QString remark; };
    const std::vector<Case> cases{
        {QStringLiteral("1e3"), QStringLiteral("12.3400"), 1000.0, QStringLiteral("12.34"), QStringLiteral("plain ascii text")},
        {QStringLiteral("-0.5"), QStringLiteral("+3"), -0.5, QStringLiteral("3"), QStringLiteral("件é😀x")},
        {QStringLiteral("0.1"), QStringLiteral("-7.0001"), 0.1, QStringLiteral("-7.0001"), QStringLiteral("ab中")},
        {QStringLiteral("2.5E-2"), QStringLiteral("0"), 0.025, QStringLiteral("0"), QStringLiteral("😀")},
        {QStringLiteral("123456789.25"), QStringLiteral("99999999.9999"), 123456789.25, QStringLiteral("99999999.9999"),
         QStringLiteral("é")},
    };
    BulkInsert rows(conn(), QStringLiteral("PAIGONG_D"),
                    {QStringLiteral("pur_m_id"), QStringLiteral("sort"), QStringLiteral("qty"), QStringLiteral("price"),
                     QStringLiteral("remark")});
    // more rows than one statement carries, so the texts of a later statement replace
    // those of the one before
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        // i % 5 cycles through the five cases, so each case appears in every statement of the
        // flush.
        const Case &c = cases[size_t(i) % cases.size()];
        // addTexts passes every value as text, including sort as the digits of i, so the engine
        // converts each value to its column's type.
        rows.addTexts({QStringLiteral("F1"), QString::number(i), c.qty, c.price, c.remark});
    }
    rows.flush();
    auto ds = open(QStringLiteral("select sort, qty, price, remark from PAIGONG_D where pur_m_id = 'F1' order by sort"));
    ASSERT_EQ(ds->recordCount(), n);
    int bad = 0;
    for (int i = 0; i < n; ++i, ds->next()) {
        const Case &c = cases[size_t(i) % cases.size()];
        const bool same = ds->fieldByName(QStringLiteral("sort"))->asInteger() == i &&
                          ds->fieldByName(QStringLiteral("qty"))->asFloat() == c.asQty &&
                          ds->fieldByName(QStringLiteral("price"))->asDecimal().toString() == c.asPrice &&
                          ds->fieldByName(QStringLiteral("remark"))->asString() == c.remark;
        if (!same) {
            ++bad;
            ADD_FAILURE() << i << ": " << ds->fieldByName(QStringLiteral("qty"))->asString().toStdString() << " "
                          << ds->fieldByName(QStringLiteral("price"))->asString().toStdString() << " "
                          << ds->fieldByName(QStringLiteral("remark"))->asString().toStdString();
            // Reporting stops after six mismatching rows to keep the output short.
            if (bad > 5) break;
        }
    }
    EXPECT_EQ(bad, 0);
}

} // namespace
