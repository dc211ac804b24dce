// What the engines must do alike: statements as the windows write them, dates,
// text keys, computed columns, and transactions that survive a caught failure.

#include "books_fixture.h"

#include <datamodules.h>
#include <db/dataset.h>
#include <db/dialect.h>
#include <db/errors.h>
#include <QSqlQuery>
#include <QStringList>
#include <future>
#include <thread>

namespace {

// ---------------------------------------------------------------- without a set of books

TEST(DialectStatement, NumberPatternRewriteEndsOnOddInput)
{
    // Each text is built to be unbalanced: a class with no closing bracket, a bracket with no
    // opening one, a lone or doubled quote, a wildcard before a bracket, or a backslash. Any of
    // these can leave a pattern rewrite scanning past the end or looping.
    const char *odd[] = {
        "[", "[[", "[0-9", "]", "%[", "[0-9][", "[0-9]]", "[[0-9]", "2024[0-9]['", "'", "''", "x''[0-9]",
        "[0-9]%[", "_[0-9]_[", "[0-9]*?", "\\[0-9]\\", "[0-9][^", "[]", "[0-9]''[",
    };
    // The same inputs go through both engines' rewrites, because SQLite and PostgreSQL turn the
    // number pattern into different forms.
    for (Driver drv : {Driver::SQLite, Driver::PostgreSQL}) {
        const auto d = Dialect::create(drv);
        for (const char *o : odd) {
            const QString value = QString::fromLatin1(o);
            // closed and unterminated literals, with and without text after them
            for (const QString &sql : {QStringLiteral("select * from UNI where uni_id like '") + value + QStringLiteral("'"),
                                       QStringLiteral("select * from UNI where uni_id like '") + value,
                                       QStringLiteral("select * from UNI where uni_id like '") + value + QStringLiteral("' order by 1"),
                                       QStringLiteral("like '") + value + QStringLiteral("' = '") + value}) {
                // The four statement shapes are a closed literal, one with no closing quote, one
                // with text after the literal, and one with a second literal that reuses the
                // value. So the rewrite must end whether or not it finds the quote that ends the
                // pattern.
                const QString out = d->adaptStatement(sql);
                EXPECT_FALSE(out.isEmpty()) << o;
                // The bound shows that the rewrite ended without growing without limit. A
                // 60-character statement must come back shorter than 60 * 4 + 40 = 280 characters,
                // which a rewrite that keeps appending would exceed.
                EXPECT_LT(out.size(), sql.size() * 4 + 40) << o;
            }
        }
    }
}

TEST(DialectStatement, NumberPatternInEachEnginesForm)
{
    // The pattern holds only fixed digits and [0-9] classes. That is the form the adapted
    // statement expects for a run of digits; the cast in the order by must pass through untouched.
    const QString sql = QStringLiteral("select ord_m_id from ORD_M where ord_m_id like '2024031[0-9][0-9][0-9][0-9]' order by cast ( ord_m_id as float )");
    // SQLite's GLOB reads [0-9] as a class and already matches the whole text, so only the
    // operator changes.
    EXPECT_EQ(Dialect::create(Driver::SQLite)->adaptStatement(sql),
              QStringLiteral("select ord_m_id from ORD_M where ord_m_id GLOB '2024031[0-9][0-9][0-9][0-9]' order by cast ( ord_m_id as float )"));
    // PostgreSQL gets a regular expression, and the ^ and $ anchors make it match the whole value
    // as LIKE and GLOB do. Without them, a longer code that only contains these digits would also
    // match.
    EXPECT_EQ(Dialect::create(Driver::PostgreSQL)->adaptStatement(sql),
              QStringLiteral("select ord_m_id from ORD_M where ord_m_id ~ '^2024031[0-9][0-9][0-9][0-9]$' order by cast ( ord_m_id as float )"));
}

TEST(DialectStatement, DateTextsInTheStoredForm)
{
    // Dashes, slashes and dots are accepted as separators, with unpadded month and day and an
    // optional time without seconds, and all come out as "yyyy-mm-dd hh:mm:ss". An impossible day
    // (February 30), mixed separators, no separators or a text that is not a date give an empty
    // string.
    struct Case { const char *in; const char *out; } cases[] = {
        {"2024-03-15", "2024-03-15 00:00:00"}, {"2024/3/15", "2024-03-15 00:00:00"}, {"2024.3.5", "2024-03-05 00:00:00"},
        {"2024/03/15 8:05", "2024-03-15 08:05:00"}, {"2024-03-15 10:30:15", "2024-03-15 10:30:15"},
        {"2024-02-30", ""}, {"2024/3-15", ""}, {"20240315", ""}, {"C001", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(Dialect::normalDateText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    // assignments are left alone; only comparisons are read as the server would
    const auto d = Dialect::create(Driver::SQLite);
    // The assigned text keeps its slash form and its trailing blank, while the compared key 'KG '
    // loses its trailing blank.
    EXPECT_EQ(d->adaptStatement(QStringLiteral("update UNI set name1 = '2024/3/15 ' where uni_id = 'KG '")),
              QStringLiteral("update UNI set name1 = '2024/3/15 ' where uni_id = 'KG'"));
}

// ---------------------------------------------------------------- on the set of books

class DialectTest : public BooksTest {
protected:
    // The codes written as keys come back from the engine's index in the order of their
    // folded text.
    void expectIndexOrderOfFoldedText(const QStringList &codes)
    {
        // Each code becomes a row of UNI, so the codes given must stay distinct after folding, or
        // the insert of a key that is already there fails.
        for (const QString &c : codes) exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('%1')").arg(c));
        QStringList expected = codes;
        // The expected order comes from compareKeyText, the program's own folded comparison. The
        // engine's "order by uni_id" must agree with it row for row.
        std::sort(expected.begin(), expected.end(), [](const QString &x, const QString &y) { return compareKeyText(x, y) < 0; });
        DataSet ds(nullptr, conn());
        ds.setSql(QStringLiteral("select uni_id from UNI order by uni_id"));
        ds.open();
        QStringList got;
        for (ds.first(); !ds.eof(); ds.next()) got << ds.field(0)->asString();
        EXPECT_EQ(got, expected);
    }
    // Returns the first column of every row, sorted by QStringList's own case-sensitive sort. The
    // tests that use it therefore compare only which rows were found, not the order the engine
    // gave them.
    QStringList keys(const QString &sql)
    {
        DataSet ds(nullptr, conn());
        ds.setSql(sql);
        ds.open();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) out << ds.field(0)->asString();
        out.sort();
        return out;
    }
    // Opens a DataSet named "ds" with the given lock. Under the default BatchOptimistic lock,
    // posted changes wait as pending until updateBatch, as the tests' pendingCount checks show.
    std::unique_ptr<DataSet> openSet(const QString &sql, LockType lock = LockType::BatchOptimistic)
    {
        auto ds = std::make_unique<DataSet>(nullptr, conn());
        ds->setObjectName(QStringLiteral("ds"));
        ds->setSql(sql);
        ds->setLockType(lock);
        ds->open();
        return ds;
    }
    // Three known rows whose names the transaction tests compare against afterwards. In uni_id
    // order they are BOX, KG, PCS.
    void units()
    {
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('KG', '公斤', 1)"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('PCS', '个', 2)"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('BOX', '箱', 3)"));
    }
    QString nameOf(const QString &id)
    {
        return scalar(QStringLiteral("SELECT name1 FROM UNI WHERE uni_id = '%1'").arg(id)).toString();
    }
};

TEST_F(DialectTest, OddSearchPatternsFindTheSameRowsOnBothEngines)
{
    // The ids hold a bracket, a backslash and a percent sign, the characters whose meaning differs
    // between the engines' pattern forms.
    for (const char *id : {"1[x", "A[1", "A\\B", "A%1", "AB1"})
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('%1', 'n')").arg(quoted(QString::fromUtf8(id))));
    const Dialect &d = conn()->dialect();
    struct Case { const char *typed; QStringList found; } cases[] = {
        {"A[", {"A[1"}},
        {"A\\", {"A\\B"}},
        {"a%1", {"A%1", "AB1", "A[1"}},   // the typed % is a wildcard, as it always was
        {"[", {}},
        {"'", {}},
    };
    // likePrefix builds the condition for a typed prefix. "A[" finds only "A[1", so the bracket is
    // taken as text. "a%1" keeps % as a wildcard and matches without regard to case. "[" and a
    // lone quote find nothing, and the quote does not break the statement.
    for (const auto &c : cases)
        EXPECT_EQ(keys(QStringLiteral("select uni_id from UNI where ") + d.likePrefix(QStringLiteral("uni_id"), QString::fromUtf8(c.typed))), c.found) << c.typed;
    // a statement whose pattern holds a class and a lone bracket runs and ends
    EXPECT_EQ(keys(QStringLiteral("select uni_id from UNI where uni_id like '[0-9][%'")), QStringList{QStringLiteral("1[x")});
}

// What a clerk types into a search pattern means the same on both engines: a backslash
// is a backslash (no escape character unless one is named), and a bracket class that
// one engine could not read ("[z-a]") is taken as the text it is.
TEST_F(DialectTest, BackslashesAndOddClassesInPatternsReadAlike)
{
    for (const char *id : {"A\\B", "AB", "1[z-a]", "1z"})
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('%1', 'n')").arg(quoted(QString::fromUtf8(id))));
    // In SQL the first pattern reads '%A\B%', a plain backslash. 'A\%' matches "A\B" because the
    // backslash is a character and % a wildcard after it, not an escaped percent sign. '%\' finds
    // nothing, since no id ends in a backslash. [z-a] is an unreadable class, so it matches only
    // the literal text "[z-a]", while [a-z] stays a class matching "1z".
    struct Case { const char *where; QStringList found; } cases[] = {
        {"uni_id like '%A\\B%'", {"A\\B"}},
        {"uni_id like 'A\\%'", {"A\\B"}},
        {"uni_id like '%\\'", {}},
        {"uni_id like '[0-9][z-a]%'", {"1[z-a]"}},
        {"uni_id like '[0-9][a-z]'", {"1z"}},
    };
    for (const auto &c : cases) EXPECT_EQ(keys(QStringLiteral("select uni_id from UNI where ") + QLatin1String(c.where)), c.found) << c.where;
}

TEST_F(DialectTest, ComputedColumnsKeepEveryRowsValue)
{
    struct Line { const char *order; const char *amount; } lines[] = {
        {"A1", "4"}, {"A1", "6"}, {"B1", "2.5"}, {"C1", "0.4"},
    };
    for (const auto &l : lines)
        exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, amount) VALUES ('%1', 'P', %2)").arg(QLatin1String(l.order), QLatin1String(l.amount)));
    // The same sum appears under two names, and one of them, "amount", is also a column of ORD_D.
    // Each name must carry its own computed value on every row, not a value taken from the table
    // column or repeated from the first row.
    auto ds = openSet(QStringLiteral("select ord_m_id, sum(amount) as amount, sum(amount) as total, count(*) as n from ORD_D group by ord_m_id order by ord_m_id"));
    // Grouped by order: A1 is 4 + 6 = 10, B1 is 2.5, C1 is 0.4, with counts of 2, 1 and 1.
    const double want[] = {10, 2.5, 0.4};
    const int counts[] = {2, 1, 1};
    int i = 0;
    for (ds->first(); !ds->eof(); ds->next(), ++i) {
        EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("amount"))->asFloat(), want[i]) << i;
        EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("total"))->asFloat(), want[i]) << i;
        EXPECT_EQ(ds->fieldByName(QStringLiteral("n"))->asInteger(), counts[i]) << i;
    }
    EXPECT_EQ(i, 3);
    // "total" has no table column behind it and is still typed as a number.
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("total"))->isNumeric());
}

TEST_F(DialectTest, DateTextsMatchTheSameRowsOnBothEngines)
{
    struct Row { const char *id; QDateTime at; } rows[] = {
        {"KG", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {"PCS", QDateTime(QDate(2024, 3, 15), QTime(10, 30))},
        {"BOX", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}, {"M", QDateTime(QDate(2024, 3, 16), QTime(0, 0))},
    };
    // The dates are stored in the form Connection::dateText writes, so every comparison below runs
    // against that stored text.
    for (const auto &r : rows)
        exec(QStringLiteral("INSERT INTO UNI (uni_id, key_date) VALUES ('%1', '%2')").arg(QLatin1String(r.id), Connection::dateText(r.at)));
    // A date given without a time means midnight, so '2024-03-15' finds KG but not PCS at 10:30.
    // For the same reason, a "between" ending on the 15th leaves PCS out. Slash and dot forms must
    // find exactly the rows the dash form finds.
    struct Case { const char *where; QStringList found; } cases[] = {
        {"key_date = '2024-03-15'", {"KG"}},
        {"key_date = '2024/3/15'", {"KG"}},
        {"key_date = '2024/03/15 10:30'", {"PCS"}},
        {"key_date between '2024-03-01' and '2024-03-15'", {"BOX", "KG"}},
        {"key_date between '2024/3/1' and '2024/3/15'", {"BOX", "KG"}},
        {"key_date >= '2024.3.15' and key_date <= '2024/3/16'", {"KG", "M", "PCS"}},
        {"key_date < '2024/3/15'", {"BOX"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keys(QStringLiteral("select uni_id from UNI where ") + QLatin1String(c.where)), c.found) << c.where;
}

TEST_F(DialectTest, TextKeysFoldAlikeAndIgnoreTrailingBlanks)
{
    // The key is written in full-width letters; the cases check that folding also covers those
    // letters.
    exec(QStringLiteral("INSERT INTO CUS (cus_id, cus_name) VALUES ('ＡＢＣ', 'wide')"));
    exec(QStringLiteral("INSERT INTO CUS (cus_id, cus_name) VALUES ('C001', 'plain')"));
    // A full-width lower-case key finds the upper-case one, trailing blanks are ignored, and
    // letter case is ignored. "<>" against a folded equal key with a trailing blank leaves out
    // C001.
    struct Case { const char *where; QStringList found; } cases[] = {
        {"cus_id = 'ａｂｃ'", {"ＡＢＣ"}},
        {"cus_id = 'ＡＢＣ'", {"ＡＢＣ"}},
        {"cus_id = 'C001  '", {"C001"}},
        {"cus_id = 'c001'", {"C001"}},
        {"cus_id <> 'c001 '", {"ＡＢＣ"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keys(QStringLiteral("select cus_id from CUS where ") + QString::fromUtf8(c.where)), c.found) << c.where;
    // a key written with another letter case is the same row
    auto ds = openSet(QStringLiteral("select * from CUS where cus_id = 'ａｂｃ'"), LockType::Optimistic);
    ASSERT_EQ(ds->recordCount(), 1);
    // A key that differs only in letter case is a duplicate for the engine's key, so the insert
    // throws.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO CUS (cus_id) VALUES ('ａｂｃ')")), DbError);
}

TEST_F(DialectTest, PlainKeysSortAndMatchAsTheFoldedTextDoes)
{
    // the engine's index order and equality, for keys of plain letters, digits and signs
    const QStringList codes{QStringLiteral("b2"), QStringLiteral("B10"), QStringLiteral("a_1"), QStringLiteral("A-1"),
                            QStringLiteral("a"), QStringLiteral("Ab"), QStringLiteral("a1 x"), QStringLiteral("_z"),
                            QStringLiteral("Z"), QStringLiteral("[1"), QStringLiteral("~")};
    expectIndexOrderOfFoldedText(codes);
    // 'AB  ' finds "Ab" despite the different case and the trailing blanks.
    EXPECT_EQ(keys(QStringLiteral("select uni_id from UNI where uni_id = 'AB  '")), QStringList{QStringLiteral("Ab")});
    // In folded order "B10" lies between 'b' and 'b2', and the strict upper bound leaves "b2"
    // itself out.
    EXPECT_EQ(keys(QStringLiteral("select uni_id from UNI where uni_id >= 'b' and uni_id < 'b2'")), QStringList{QStringLiteral("B10")});
    // 'a1 X' folds to the existing 'a1 x', so the insert is refused as a duplicate key.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('a1 X')")), DbError);
}

TEST_F(DialectTest, TextsOfDigitsComparedUnfoldedFindTheRowsTheFoldedCompareFinds)
{
    for (const char *code : {"2026", "2025", "1", "0", "10", "A1", "a1x"})
        exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('%1')").arg(QLatin1String(code)));
    // unfoldedText gives an expression for the column that is compared without folding. For texts
    // of digits, folding changes nothing, so both comparisons must find the same rows.
    const QString unfolded = conn()->dialect().unfoldedText(QStringLiteral("uni_id"));
    for (const char *sought : {"2026", "1", "0", "9"}) {
        const QString value = QLatin1String(sought);
        const QStringList folded = keys(QStringLiteral("select uni_id from UNI where uni_id = '%1'").arg(value));
        EXPECT_EQ(keys(QStringLiteral("select uni_id from UNI where ") + unfolded + QStringLiteral(" = '%1'").arg(value)), folded) << sought;
        // Each digit text finds exactly its own row: '1' finds neither "10" nor "A1". '9', which
        // is stored nowhere, finds none.
        EXPECT_EQ(folded.size(), value == QLatin1String("9") ? 0 : 1) << sought;
    }
}

TEST_F(DialectTest, KeysWithOtherLettersSortAndMatchAsTheFoldedTextDoes)
{
    // plain letters before, between and after letters of other scripts: the engine's
    // index order and equality are still those of the folded text
    const QStringList codes{QStringLiteral("b2螺"), QStringLiteral("B1螺"), QStringLiteral("a螺"), QStringLiteral("A"),
                            QStringLiteral("aB螺"), QStringLiteral("ab"), QStringLiteral("é1"), QStringLiteral("É2"),
                            QStringLiteral("ab螺x"), QStringLiteral("a1螺"), QStringLiteral("_螺"), QStringLiteral("a1")};
    expectIndexOrderOfFoldedText(codes);
    // Folding and trailing-blank trimming work the same when the key also holds a letter of
    // another script.
    EXPECT_EQ(keys(QStringLiteral("select uni_id from UNI where uni_id = 'AB螺  '")), QStringList{QStringLiteral("aB螺")});
    // Folding covers accented letters, so 'É1' finds "é1".
    EXPECT_EQ(keys(QStringLiteral("select uni_id from UNI where uni_id = 'É1'")), QStringList{QStringLiteral("é1")});
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('AB螺X')")), DbError);
}

// The rows of a list of codes, or of a subselect of them, are each table row once,
// however often and in whatever letter case its code is named, a quote in it included;
// the joined row is found by its code whatever the spelling.
TEST_F(DialectTest, RowsOfCodesAreEachRowOnceWhateverTheSpellingOrRepeats)
{
    // The doubled quote stores the code P'1.
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name) VALUES ('P''1', 'one'), ('Q', 'q')"));
    // BOM holds P'1 twice, q with a pds_id of p'1 in another case, and R. X names no PDS row, so
    // its join finds nothing.
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty) VALUES ('P''1', 'q', 1), ('P''1', 'X', 2), ('q', 'p''1', 3), ('R', 'Q', 4)"));
    const Dialect &d = conn()->dialect();
    // rowsOfCodes builds a FROM clause of the BOM rows whose bom_id is among the codes: a literal
    // list when listed is true, a subselect when it is false. The given join is added to it.
    // codeFound matches the two codes under folding.
    auto read = [&](const QString &codes, bool listed) {
        return rows(QStringLiteral("select BOM.bom_id, BOM.pds_id, BOM.qty, PDS.pds_name from ") +
                    d.rowsOfCodes(QStringLiteral("BOM"), QStringLiteral("bom_id"), codes, listed,
                                  QStringLiteral("left join PDS on ") + d.codeFound(QStringLiteral("PDS.pds_id"), QStringLiteral("BOM.pds_id"))) +
                    QStringLiteral(" order by BOM.row_key"));
    };
    // Each row is pipe-joined, with "-" for the unmatched PDS name. The q row finds "one" through
    // p'1, which matches P'1 only after folding.
    const QStringList ofP1AndQ{QStringLiteral("P'1|q|1|q"), QStringLiteral("P'1|X|2|-"), QStringLiteral("q|p'1|3|one")};
    // The list names P'1 twice and Q in both cases, yet each BOM row comes back once.
    EXPECT_EQ(read(QStringLiteral("'p''1','Q','P''1','q'"), true), ofP1AndQ);
    // a subselect naming P'1 twice and Q in two spellings
    EXPECT_EQ(read(QStringLiteral("select pds_id from PDS union all select bom_id from BOM where qty < 4"), false), ofP1AndQ);
    // 'r' finds R in another case, and its pds_id Q joins the name q.
    EXPECT_EQ(read(QStringLiteral("'r'"), true), QStringList{QStringLiteral("R|Q|4|q")});
    EXPECT_EQ(read(QStringLiteral("'Z'"), true), QStringList());
}

TEST_F(DialectTest, CaughtFailureLeavesTheTransactionUsable)
{
    units();
    conn()->beginTrans();
    // On PostgreSQL, a failed statement otherwise leaves the whole transaction aborted, so every
    // later statement would fail until rollback. The next line requires the transaction to go on
    // working.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO NO_SUCH_TABLE (a) VALUES (1)")), DbError);
    exec(QStringLiteral("UPDATE UNI SET name1 = 'after' WHERE uni_id = 'KG'"));
    {
        DataSet bad(nullptr, conn());
        bad.setSql(QStringLiteral("select no_such_column from UNI"));
        EXPECT_THROW(bad.open(), DbError);
    }
    // a batch that fails halfway writes nothing and spoils nothing
    auto ds = openSet(QStringLiteral("select * from UNI order by uni_id"));
    // The set is ordered by uni_id, so the current row is BOX. Its name change goes into the same
    // batch as the duplicate.
    ds->edit();
    ds->fieldByName(QStringLiteral("name1"))->setValue(QStringLiteral("box"));
    ds->post();
    ds->append();
    ds->fieldByName(QStringLiteral("uni_id"))->setValue(QStringLiteral("KG"));  // a duplicate key
    ds->post();
    EXPECT_THROW(ds->updateBatch(), DbError);
    // Both the BOX edit and the appended KG are still pending after the failure, so the clerk can
    // correct and save again.
    EXPECT_EQ(ds->pendingCount(), 2);
    exec(QStringLiteral("UPDATE UNI SET name1 = 'later' WHERE uni_id = 'PCS'"));
    conn()->commitTrans();
    EXPECT_EQ(nameOf(QStringLiteral("KG")), QStringLiteral("after"));
    EXPECT_EQ(nameOf(QStringLiteral("PCS")), QStringLiteral("later"));
    // BOX keeps its first name, so the batch's edit, which came before the failing insert, was not
    // written either. KG and PCS show that the statements before and after the failed batch were
    // committed.
    EXPECT_EQ(nameOf(QStringLiteral("BOX")), QStringLiteral("箱"));
}

TEST_F(DialectTest, EveryBatchWrittenInARolledBackTransactionIsPendingAgain)
{
    units();
    auto ds = openSet(QStringLiteral("select * from UNI order by uni_id"));
    auto setName = [&](const char *id, const char *name) {
        ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QString::fromLatin1(id)));
        ds->edit();
        ds->fieldByName(QStringLiteral("name1"))->setValue(QString::fromUtf8(name));
        ds->post();
    };
    conn()->beginTrans();
    setName("KG", "一");
    ds->updateBatch();
    setName("PCS", "二");
    // The same row again, in a later batch: KG was written once as 一 and is now changed to 三.
    setName("KG", "三");         // the same row again, in a later batch
    ds->updateBatch();
    ds->append();
    ds->fieldByName(QStringLiteral("uni_id"))->setValue(QStringLiteral("NEW"));
    ds->post();
    ds->updateBatch();
    ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("BOX")));
    ds->deleteRecord();
    ds->updateBatch();
    // Every batch reached the server inside the transaction, so nothing is left pending before the
    // rollback.
    EXPECT_EQ(ds->pendingCount(), 0);
    conn()->rollbackTrans();
    // every change is pending again, with the values the books hold as its originals
    EXPECT_EQ(ds->pendingCount(), 4);
    EXPECT_EQ(ds->recordCount(), 3);   // KG, NEW, PCS; BOX deleted again
    EXPECT_EQ(nameOf(QStringLiteral("KG")), QStringLiteral("公斤"));
    ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("KG")));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("name1"))->asString(), QStringLiteral("三"));
    // The original is the committed 公斤, not the 一 written in the rolled-back batch. The optimistic
    // check of the next save compares against what the books really hold.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("name1"))->oldValue().toString(), QStringLiteral("公斤"));
    // and the next save writes them all, its optimistic check passing
    ds->updateBatch();
    EXPECT_EQ(nameOf(QStringLiteral("KG")), QStringLiteral("三"));
    EXPECT_EQ(nameOf(QStringLiteral("PCS")), QStringLiteral("二"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UNI WHERE uni_id = 'NEW'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UNI WHERE uni_id = 'BOX'")).toInt(), 0);
}

TEST_F(DialectTest, DeleteOfARowChangedMeanwhileFails)
{
    for (LockType lock : {LockType::Optimistic, LockType::BatchOptimistic}) {
        // The books are reset at the start of each pass, so the second lock type starts from the
        // same three rows the first did.
        testing_support::resetBooks(conn());
        units();
        auto ds = openSet(QStringLiteral("select * from UNI order by uni_id"), lock);
        auto other = secondConnection();
        // The second connection changes KG after ds has read it, so the value ds holds as the
        // original no longer matches the row.
        other->execute(QStringLiteral("UPDATE UNI SET name1 = 'changed' WHERE uni_id = 'KG'"));
        ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("KG")));
        if (lock == LockType::Optimistic) {
            // Under Optimistic, the delete goes to the server at once and its check fails there.
            EXPECT_THROW(ds->deleteRecord(), DbError);
        } else {
            // Under BatchOptimistic, the delete is only recorded; the check runs at updateBatch,
            // and the failed delete stays pending.
            ds->deleteRecord();
            EXPECT_THROW(ds->updateBatch(), DbError);
            EXPECT_EQ(ds->pendingCount(), 1);
        }
        EXPECT_EQ(nameOf(QStringLiteral("KG")), QStringLiteral("changed"));
        // an unchanged row still goes
        ds->cancelBatch();
        ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("BOX")));
        ds->deleteRecord();
        ds->updateBatch();
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UNI WHERE uni_id = 'BOX'")).toInt(), 0);
    }
}

TEST_F(DialectTest, SaveWaitsForAnotherWorkstationsWrite)
{
    units();
    auto ds = openSet(QStringLiteral("select * from UNI order by uni_id"));
    std::promise<void> holding;
    auto held = holding.get_future();
    // The settings are copied into the thread, which opens its own Connection. That way the two
    // transactions run as two workstations rather than sharing one.
    const ConnectionSettings settings = conn()->settings();
    // the first workstation writes and keeps its transaction open a moment
    std::thread first([settings, &holding] {
        Connection c;
        c.setSettings(settings);
        c.beginTrans();
        c.execute(QStringLiteral("UPDATE UNI SET name1 = 'first' WHERE uni_id = 'KG'"));
        // The promise is set only after the update, so the main thread starts while KG is written
        // but not yet committed.
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        c.commitTrans();
    });
    held.wait();
    // the second reads, then writes in its own transaction: it waits, then succeeds
    conn()->beginTrans();
    ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("PCS")));
    ds->edit();
    ds->fieldByName(QStringLiteral("name1"))->setValue(QStringLiteral("second"));
    ds->post();
    // A read while the other transaction is open sees the three rows without waiting for it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UNI")).toInt(), 3);
    EXPECT_NO_THROW(ds->updateBatch());
    conn()->commitTrans();
    // The thread is joined before the checks so that the first workstation's commit has finished.
    first.join();
    EXPECT_EQ(nameOf(QStringLiteral("KG")), QStringLiteral("first"));
    EXPECT_EQ(nameOf(QStringLiteral("PCS")), QStringLiteral("second"));
}

} // namespace
