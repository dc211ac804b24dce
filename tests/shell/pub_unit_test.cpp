// The shared data helpers and the numbering of new documents.

#include "books_fixture.h"

#include <datamodules.h>
#include <pub_unit.h>
#include <two_unit.h>
#include <db/errors.h>

namespace {

// Opens a data set over sql on the fixture's connection, passing cache as the first constructor
// argument; the whole-set test deletes each set it makes itself.
class PubUnitTest : public BooksTest {
protected:
    DataSet *owned(const QString &sql)
    {
        auto *ds = new DataSet(cache, conn());
        ds->setSql(sql);
        ds->open();
        return ds;
    }
};

TEST(PubUnit, DateToNo)
{
    // s is an output argument, overwritten on every call with the year, month and day, each
    // zero-padded: 2024-03-05 gives 20240305.
    QString s;
    DateToNo(s, QDate(2024, 3, 5));
    EXPECT_EQ(s, QStringLiteral("20240305"));
    DateToNo(s, QDate(2024, 12, 15));
    EXPECT_EQ(s, QStringLiteral("20241215"));
    // four digits of the year, whatever the year
    DateToNo(s, QDate(1, 1, 1));
    EXPECT_EQ(s, QStringLiteral("00010101"));
    DateToNo(s, QDate(987, 6, 5));
    EXPECT_EQ(s, QStringLiteral("09870605"));
}

TEST(PubUnit, TableOfSQL)
{
    // Each case sets t to junk first, so each also proves that TableOfSQL overwrites it, with an
    // empty string when no table name follows from: a from at the very end, an update, an empty
    // statement.
    struct Case { const char *sql; const char *table; } cases[] = {
        {"select * from PDS  where pds_id ='%s'", "PDS"},
        {"select * from PlUS_D", "PLUS_D"},
        {"select * from process ", "process"},
        {"select * from ORD_M\nWHERE            \ncus_id='C1'            ", "ORD_M"},
        {"select * from ord_m\r\nWHERE x=1", "ord_m"},
        {"select a from", ""},
        {"update x set y=1", ""},
        {"", ""},
    };
    // A newline, a carriage return or a run of blanks ends the name just as one blank does.
    for (const auto &c : cases) {
        QString t = QStringLiteral("junk");
        TableOfSQL(QLatin1String(c.sql), t);
        EXPECT_EQ(t.toStdString(), std::string(c.table)) << c.sql;
    }
}

TEST(PubUnit, NumberPattern)
{
    // r is changed only when the statement holds a quote; without one it keeps its old value.
    QString r = QStringLiteral("kept");
    NumberPattern(QStringLiteral("no quote here"), QString(), r);
    EXPECT_EQ(r, QStringLiteral("kept"));
    // Four [0-9] classes go in before the closing quote, so the like matches the day prefix
    // followed by exactly four digits: '20240315' becomes '20240315[0-9][0-9][0-9][0-9]'.
    NumberPattern(QStringLiteral("select ord_m_id from ORD_M where ord_m_id like '20240315'"), QString(), r);
    EXPECT_EQ(r, QStringLiteral("select ord_m_id from ORD_M where ord_m_id like '20240315[0-9][0-9][0-9][0-9]'"));
    // A field name adds an order by that casts the field to float, so the numbers sort by value
    // rather than as text.
    NumberPattern(QStringLiteral("select ord_m_id from ORD_M where ord_m_id like '20240315'"), QStringLiteral("ord_m_id"), r);
    EXPECT_EQ(r, QStringLiteral("select ord_m_id from ORD_M where ord_m_id like '20240315[0-9][0-9][0-9][0-9]' order by cast ( ord_m_id as float )"));
}

TEST(PubUnit, TemplatesAreKeptAsWrittenAndFilledSafely)
{
    // The templates keep their text exactly, double blank included.
    EXPECT_EQ(sel_PDS, QStringLiteral("select * from PDS  where pds_id ='%s'"));
    EXPECT_EQ(key_STA_M_2, QStringLiteral("select sta_m_id  from STA_M where sta_m_id ='%s'"));
    // Format fills each %s with the next argument in turn; a number fills one too, as 1 does here.
    EXPECT_EQ(Format(sel_RPT_CUST, {QStringLiteral("303"), 1}), QStringLiteral("select * from RPT_CUST where func_id='303' and report_id=1"));
    // Every single quote in an argument is doubled, so the value stays one literal: this text can
    // only match a key spelled exactly that way.
    EXPECT_EQ(Format(sel_UNI, {QStringLiteral("x' or '1'='1")}), QStringLiteral("select * from UNI where uni_id ='x'' or ''1''=''1'"));
    // %% comes out as a single %, as like patterns need.
    EXPECT_EQ(Format(QStringLiteral("like '%s%%'"), {QStringLiteral("ab")}), QStringLiteral("like 'ab%'"));
    EXPECT_THROW(Format(sel_STOCK, {QStringLiteral("a")}), DbError);
}

TEST(PubUnit, SetRptLabel)
{
    // SetRptLabel takes any object with setText; this struct just records what it was given.
    struct Label { QString t; void setText(const QString &s) { t = s; } } l;
    // Text of blanks only is shown as ***; any other text, its blanks included, goes through
    // unchanged.
    SetRptLabel(&l, QStringLiteral("  "));
    EXPECT_EQ(l.t, QStringLiteral("***"));
    SetRptLabel(&l, QStringLiteral(" A "));
    EXPECT_EQ(l.t, QStringLiteral(" A "));
}

TEST_F(PubUnitTest, NumberingTakesOnlyFourDigitSerialsAndRunsPastNineThousand)
{
    const QDate d(2024, 3, 15);
    // With no rows for the day the serial starts at 0001 after the yyyyMMdd prefix.
    EXPECT_EQ(NextDocumentNumber(like_ORD_M, d), QStringLiteral("202403150001"));
    // Of these only 202403150041 and 202403150009 are the day's four-digit numbers: one has a
    // letter in the serial, one has thirteen characters, one is from the day before.
    for (const char *k : {"202403150041", "20240315004A", "2024031500420", "202403140099", "202403150009"})
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('%1')").arg(QLatin1String(k)));
    // The highest valid serial, 0041, plus one gives 0042; LastNo and SqlText keep that last
    // number and the like statement the search began from.
    EXPECT_EQ(NextDocumentNumber(like_ORD_M, d), QStringLiteral("202403150042"));
    EXPECT_EQ(OtherMsg.LastNo, QStringLiteral("202403150041"));
    EXPECT_EQ(OtherMsg.SqlText, QStringLiteral("select ord_m_id from ORD_M where ord_m_id like '20240315'"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('202403159999')"));
    // The whole number is incremented, so serial 9999 carries into the date part: 202403159999 + 1
    // = 202403160000.
    EXPECT_EQ(NextDocumentNumber(like_ORD_M, d), QStringLiteral("202403160000"));
    QString last;
    // On an empty PAIGONG_M the last number comes back as the text no.
    LastNumber(Format(like_PAIGONG_M, {QStringLiteral("20240315")}), last);
    EXPECT_EQ(last, QStringLiteral("no"));
    // A statement with no quoted prefix cannot be numbered and throws DbError.
    EXPECT_THROW(LastNumber(QStringLiteral("select ord_m_id from ORD_M"), last), DbError);
}

// The day's numbers are read in one statement bounded by the day's prefix; numbers of
// the days either side, longer numbers and letters in the serial are not the day's.
TEST_F(PubUnitTest, NumberingReadsOnlyTheDaysNumbersInOneStatement)
{
    const QDate d(2024, 3, 15);
    for (const char *k : {"202403149999", "202403160000", "20240316", "2024031599999", "2024031500A9", "202403150007", "202403150012",
                          "202403150003"})
        exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id) VALUES ('%1')").arg(QLatin1String(k)));
    // the table's layout, read once per connection, is no part of the numbering
    conn()->tableInfo(QStringLiteral("PAIGONG_M"));
    QStringList sent;
    // Every statement sent on the connection is recorded until the hook is cleared.
    conn()->beforeStatement = [&sent](const QString &s) { sent << s; };
    const QString next = NextDocumentNumber(like_PAIGONG_M, d);
    conn()->beforeStatement = nullptr;
    // Only 0003, 0007 and 0012 are the day's: 202403160000 and the eight-character 20240316 sit at
    // or above the upper bound, 202403149999 below the lower, and 2024031599999 and 2024031500A9
    // fail the four-digit rule; 0012 plus one gives 0013.
    EXPECT_EQ(next, QStringLiteral("202403150013"));
    EXPECT_EQ(OtherMsg.LastNo, QStringLiteral("202403150012"));
    ASSERT_EQ(sent.size(), 1) << sent.join(QLatin1Char('\n')).toStdString();
    // The day's rows are picked by a string range from its prefix up to the next day's prefix.
    EXPECT_TRUE(sent[0].contains(QStringLiteral("pur_m_id >= '20240315' and pur_m_id < '20240316'"))) << sent[0].toStdString();
    // a day without numbers of its own begins again, whatever the days beside it hold
    EXPECT_EQ(NextDocumentNumber(like_PAIGONG_M, QDate(2024, 3, 17)), QStringLiteral("202403170001"));
}

TEST_F(PubUnitTest, AQuoteInAValueFindsItsRowAndChangesNothingElse)
{
    // A key with a quote in it, stored with the quote doubled.
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('O''BRIEN', 'a')"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', 'b')"));
    // Format doubles the quote, so O'BRIEN finds its row while the or-text finds none.
    EXPECT_TRUE(ExistsSQL(Format(key_UNI, {QStringLiteral("O'BRIEN")})));
    EXPECT_FALSE(ExistsSQL(Format(key_UNI, {QStringLiteral("x' or '1'='1")})));
    DataSet *ds = owned(Format(sel_UNI, {QStringLiteral("O'BRIEN")}));
    EXPECT_EQ(ds->recordCount(), 1);
    // The whole delete text becomes part of one quoted key: the set opens empty and both rows
    // stay.
    OpenSQL(ds, Format(sel_UNI, {QStringLiteral("'; DELETE FROM UNI; --")}));
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UNI")).toInt(), 2);
}

TEST_F(PubUnitTest, OpenSQLReplacesTheStatementAndStatementErrorsReachTheCaller)
{
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', 'a')"));
    // OpenSQL puts the new statement on the set and opens it; sql() then shows the filled text.
    OpenSQL(m0->uni, Format(sel_UNI, {QStringLiteral("KG")}));
    EXPECT_EQ(m0->uni->sql(), QStringLiteral("select * from UNI where uni_id ='KG'"));
    EXPECT_EQ(m0->uni->recordCount(), 1);
    // A statement on an unknown table throws DbError out of both OpenSQL and ExistsSQL rather than
    // giving an empty result.
    EXPECT_THROW(OpenSQL(m0->uni, QStringLiteral("select * from NOWHERE")), DbError);
    EXPECT_THROW(ExistsSQL(QStringLiteral("select * from NOWHERE")), DbError);
}

TEST_F(PubUnitTest, LocateAgainSeesRowsAddedByAnotherWorkstation)
{
    // The set is opened before the other connection inserts NEW, so that row is not among its
    // records yet.
    DataSet *ds = owned(QStringLiteral("select * from UNI"));
    auto other = secondConnection();
    other->execute(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('NEW', 'n')"));
    // LocateAgain finds the row added elsewhere and moves onto it, and new matches NEW, so the
    // lookup ignores case; false comes back when no row matches.
    EXPECT_TRUE(LocateAgain(ds, QStringLiteral("uni_id"), QStringLiteral("new")));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("name1"))->asString(), QStringLiteral("n"));
    EXPECT_FALSE(LocateAgain(ds, QStringLiteral("uni_id"), QStringLiteral("none")));
}

TEST_F(PubUnitTest, CopyDataCopiesTheCurrentRecordOrEveryRowLeavingTheKey)
{
    exec(QStringLiteral("INSERT INTO CUR_D (cur_id, cur1, cur2, remark) VALUES ('USD', 7.1, 7.2, 'a')"));
    exec(QStringLiteral("INSERT INTO CUR_D (cur_id, cur1, cur2, remark) VALUES ('USD', 7.3, 7.4, 'b')"));
    DataSet *lines = owned(Format(sel_CUR_D, {QStringLiteral("USD")}));
    // Sorted by remark, so the copies come out in a known order, a before b.
    lines->setSort(QStringLiteral("remark"));
    // With true every row is copied: the set is reopened on a where 1=2 statement that returns no
    // rows, the copies are appended, and the set is left inserting the last one.
    CopyData(lines, 1, 4, true);
    EXPECT_EQ(OtherMsg.SqlText, QStringLiteral("select * from CUR_D where 1=2 "));
    EXPECT_EQ(lines->state(), DataSetState::Insert);
    lines->post();
    EXPECT_EQ(lines->recordCount(), 2);
    lines->first();
    // The copies leave cur_id and row_key null, so each needs a key of its own before it is saved.
    EXPECT_TRUE(lines->fieldByName(QStringLiteral("cur_id"))->isNull());
    EXPECT_TRUE(lines->fieldByName(QStringLiteral("row_key"))->isNull());
    EXPECT_EQ(lines->fieldByName(QStringLiteral("remark"))->asString(), QStringLiteral("a"));

    DataSet *one = owned(Format(sel_CUR_D, {QStringLiteral("USD")}));
    one->last();
    const QString remark = one->fieldByName(QStringLiteral("remark"))->asString();
    // With false only the current record, here the last, is copied within the open set.
    CopyData(one, 1, 4, false);
    EXPECT_EQ(one->fieldByName(QStringLiteral("remark"))->asString(), remark);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM CUR_D")).toInt(), 2);  // nothing written yet
}

TEST_F(PubUnitTest, DeleteAllAndTheWholeSetTests)
{
    // Three lines: qty 0, 1 and 2; i_o_qty 1 on each; remark r, r and NULL.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, i_o_qty, remark) VALUES ('A', 'P%1', %2, 1, %3)")
                 .arg(i).arg(i == 0 ? 0 : i).arg(i == 2 ? QStringLiteral("NULL") : QStringLiteral("'r'")));
    DataSet *ds = owned(Format(sel_ORD_D, {QStringLiteral("A")}));
    EXPECT_FALSE(AllZero(ds, QStringLiteral("qty")));
    // AllZero walks the set and leaves it at eof.
    EXPECT_TRUE(ds->eof());
    EXPECT_FALSE(AllCovered(ds, QStringLiteral("i_o_qty"), QStringLiteral("qty")));  // 1 < 2
    EXPECT_TRUE(AnyEmpty(ds, QStringLiteral("remark")));
    // With no rows AllZero and AllCovered are true and AnyEmpty is false, since no row contradicts
    // them.
    DataSet *none = owned(Format(sel_ORD_D, {NoKey}));
    EXPECT_TRUE(AllZero(none, QStringLiteral("qty")));
    EXPECT_TRUE(AllCovered(none, QStringLiteral("i_o_qty"), QStringLiteral("qty")));
    EXPECT_FALSE(AnyEmpty(none, QStringLiteral("remark")));
    // DeleteAll only marks the rows: the set looks empty, three deletions wait, and the table
    // keeps them until updateBatch.
    DeleteAll(ds);
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_EQ(ds->pendingCount(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ORD_D")).toInt(), 3);  // pending until the batch update
    ds->updateBatch();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ORD_D")).toInt(), 0);
}

TEST_F(PubUnitTest, WholeSetTestsLookAtEveryRow)
{
    // each case: the lines of one order as (qty, i_o_qty, remark); NULL written out
    struct Line { const char *qty, *covered, *remark; };
    // Each case puts the row that decides the answer first, last or in the middle, so a check that
    // looks at only one row gets some case wrong.
    struct Case { const char *key; std::vector<Line> lines; bool allZero, allCovered, anyEmpty; } cases[] = {
        {"Z1", {{"0", "0", "'a'"}}, true, true, false},
        {"Z3", {{"0", "0", "'a'"}, {"0", "1", "'b'"}, {"0", "2", "'c'"}}, true, true, false},
        {"N1", {{"0", "0", "'a'"}, {"0", "0", "'b'"}, {"3", "0", "'c'"}}, false, false, false},   // only the last row differs
        {"N2", {{"2", "5", "'a'"}, {"0", "0", "'b'"}}, false, true, false},                      // only the first row differs
        {"N3", {{"-1", "-1", "'a'"}}, false, true, false},                                        // below zero is not zero
        {"C1", {{"5", "5", "'a'"}, {"2", "9", "'b'"}, {"4", "3.5", "'c'"}}, false, false, false}, // 3.5 < 4 on the last row
        {"C2", {{"4", "3.999", "'a'"}, {"1", "1", "'b'"}}, false, false, false},                 // just short on the first
        {"E1", {{"0", "0", "'a'"}, {"0", "0", "''"}}, true, true, true},                          // empty text on the last row
        {"E2", {{"0", "0", "NULL"}, {"0", "0", "'b'"}}, true, true, true},                        // null on the first row
    };
    // The rows of each case go under its own order id, numbered P0, P1 and so on as pds_id.
    for (const auto &c : cases)
        for (size_t i = 0; i < c.lines.size(); ++i)
            exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, i_o_qty, remark) VALUES ('%1', 'P%2', %3, %4, %5)")
                     .arg(QLatin1String(c.key)).arg(i).arg(QLatin1String(c.lines[i].qty), QLatin1String(c.lines[i].covered),
                                                           QLatin1String(c.lines[i].remark)));
    // Each check runs with the set at eof from the one before, so each must go back to the first
    // row itself, and each leaves the set at eof again.
    for (const auto &c : cases) {
        DataSet *ds = owned(Format(sel_ORD_D, {QLatin1String(c.key)}));
        ASSERT_EQ(ds->recordCount(), int(c.lines.size())) << c.key;
        EXPECT_EQ(AllZero(ds, QStringLiteral("qty")), c.allZero) << c.key;
        EXPECT_TRUE(ds->eof()) << c.key;
        EXPECT_EQ(AllCovered(ds, QStringLiteral("i_o_qty"), QStringLiteral("qty")), c.allCovered) << c.key;
        EXPECT_TRUE(ds->eof()) << c.key;
        EXPECT_EQ(AnyEmpty(ds, QStringLiteral("remark")), c.anyEmpty) << c.key;
        EXPECT_TRUE(ds->eof()) << c.key;
        delete ds;
    }
}

TEST_F(PubUnitTest, EditNoRightsLiftsTheGuardForOneEditOnly)
{
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', 'a')"));
    // a set of a real data-entry window: its edit mode decides whether a plain edit may start
    Ttwo w;
    // The set takes the window as its first argument; the window's mode decides whether a plain
    // edit may start.
    auto *ds = new DataSet(&w, conn());
    ds->setSql(QStringLiteral("select * from UNI"));
    ds->open();
    // Only modes a, c and m allow a plain edit; n, empty, d and p refuse it with SilentAbort and
    // leave the set browsing.
    struct Case { const char *mode; bool plainEdit; } cases[] = {
        {"n", false}, {"", false}, {"d", false}, {"p", false}, {"a", true}, {"c", true}, {"m", true},
    };
    for (const auto &c : cases) {
        w.mode = QLatin1String(c.mode);
        if (c.plainEdit) {
            EXPECT_NO_THROW(ds->edit()) << c.mode;
        } else {
            EXPECT_THROW(ds->edit(), SilentAbort) << c.mode;
        }
        EXPECT_EQ(ds->state(), c.plainEdit ? DataSetState::Edit : DataSetState::Browse) << c.mode;
        ds->cancel();
        // EditNoRights puts the set into edit whatever the mode, and clears OtherMsg.InternalEdit
        // again before it returns.
        EditNoRights(ds);  // in every mode
        EXPECT_EQ(ds->state(), DataSetState::Edit) << c.mode;
        EXPECT_FALSE(OtherMsg.InternalEdit) << c.mode;
        ds->cancel();
    }
    w.mode = QStringLiteral("n");
    EXPECT_THROW(ds->edit(), SilentAbort);  // the guard is back
    // A failing beforeEdit shows that the flag is cleared and the guard comes back on the error
    // path too.
    ds->beforeEdit = [](DataSet *) { throw DbError(QStringLiteral("boom")); };
    EXPECT_THROW(EditNoRights(ds), DbError);
    EXPECT_FALSE(OtherMsg.InternalEdit);    // also after a failure
    ds->beforeEdit = nullptr;
    EXPECT_THROW(ds->edit(), SilentAbort);
    // the data modules' sets are not guarded
    OpenSQL(m0->uni, QStringLiteral("select * from UNI"));
    m0->uni->edit();
    EXPECT_EQ(m0->uni->state(), DataSetState::Edit);
}

} // namespace
