// New rows written many to a statement read back as a data set would have written
// them, on the engine of this run.

#include "books_fixture.h"

#include <db/bulkinsert.h>
#include <db/dataset.h>
#include <db/errors.h>

namespace {

class BulkInsertTest : public BooksTest {
protected:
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
    const int n = rows.rowsPerStatement() * 2 + 7;
    for (int i = 0; i < n; ++i)
        rows.add({QStringLiteral("W1"), QStringLiteral("件%1").arg(i), QDateTime(QDate(2024, 4, 1), QTime(8, 30)), 0.5 + i,
                  i % 3 == 0 ? QVariant() : QVariant(i), QStringLiteral("1.2345"), QStringLiteral("它's")});
    rows.flush();
    EXPECT_EQ(rows.written(), n);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D")), n);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT row_key) FROM PAIGONG_D")).toInt(), n);
    auto ds = open(QStringLiteral("select * from PAIGONG_D where pds_id = '件4'"));
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("pur_d_time"))->asDateTime(), QDateTime(QDate(2024, 4, 1), QTime(8, 30)));
    EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("qty"))->asFloat(), 4.5);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("sort"))->asInteger(), 4);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("price"))->asDecimal().toString(), QStringLiteral("1.2345"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("remark"))->asString(), QStringLiteral("它's"));
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("sort IS NULL")), (n + 2) / 3);
    // a date column compares with the stored form of a date
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_d_time = '2024-04-01 08:30:00'")), n);
}

TEST_F(BulkInsertTest, AWrongRowOrColumnIsRefusedAndAFailedStatementSaysWhy)
{
    EXPECT_THROW(BulkInsert(conn(), QStringLiteral("PAIGONG_D"), {QStringLiteral("no_such")}), DbError);
    EXPECT_THROW(BulkInsert(conn(), QStringLiteral("NO_SUCH"), {QStringLiteral("pds_id")}), DbError);
    BulkInsert head(conn(), QStringLiteral("PAIGONG_M"), {QStringLiteral("pur_m_id")});
    EXPECT_THROW(head.add({QStringLiteral("W1"), QStringLiteral("extra")}), DbError);
    head.add({QStringLiteral("W1")});
    head.add({QStringLiteral("W1")});
    EXPECT_THROW(head.flush(), DbError);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 0);
}

} // namespace
