// The connection's test seams: every statement an operation sends passes the
// statement hook (so a test can count it or make it fail), and a link that drops
// fails that statement as a lost server does, takes the open transaction with it
// and keeps failing until the connection is opened again.

#include "books_fixture.h"

#include <db/bulkinsert.h>
#include <db/dataset.h>
#include <db/errors.h>

namespace {

class SeamsTest : public BooksTest {
protected:
    void TearDown() override
    {
        conn()->beforeStatement = nullptr;
        conn()->dropLink = false;
        BooksTest::TearDown();
    }
    QStringList seen;
    void record() { conn()->beforeStatement = [this](const QString &s) { seen << s.left(12).toUpper(); }; }
};

TEST_F(SeamsTest, EveryKindOfStatementPassesTheHook)
{
    record();
    conn()->beginTrans();
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('U1', '个')"));
    BulkInsert rows(conn(), QStringLiteral("UNI"), {QStringLiteral("uni_id"), QStringLiteral("name1")});
    for (int i = 0; i < 3; ++i) rows.add({QStringLiteral("B%1").arg(i), QStringLiteral("箱")});
    rows.flush();
    DataSet ds(nullptr, conn());
    ds.setSql(QStringLiteral("select * from UNI where uni_id = 'U1'"));
    ds.setLockType(LockType::BatchOptimistic);
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("件"));
    ds.post();
    ds.updateBatch();
    conn()->commitTrans();
    conn()->beforeStatement = nullptr;
    ASSERT_EQ(seen.size(), 6) << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seen[0].startsWith(QLatin1String("BEGIN")));
    EXPECT_TRUE(seen[1].startsWith(QLatin1String("INSERT INTO")));
    // the three rows in one statement: an INSERT, or the server's stream of rows
    EXPECT_TRUE(seen[2].startsWith(QLatin1String("INSERT INTO")) || seen[2].startsWith(QLatin1String("COPY UNI ("))) << seen[2].toStdString();
    EXPECT_TRUE(seen[3].startsWith(QLatin1String("SELECT")));
    EXPECT_TRUE(seen[4].startsWith(QLatin1String("UPDATE")));
    EXPECT_EQ(seen[5], QStringLiteral("COMMIT"));
    EXPECT_EQ(count(QStringLiteral("UNI")), 4);
}

TEST_F(SeamsTest, AManyRowInsertThatTheHookFailsWritesNothing)
{
    conn()->beforeStatement = [](const QString &s) {
        if (s.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("COPY"), Qt::CaseInsensitive)) throw DbError(QStringLiteral("refused"), DbFailure::Locked);
    };
    BulkInsert rows(conn(), QStringLiteral("UNI"), {QStringLiteral("uni_id"), QStringLiteral("name1")});
    rows.add({QStringLiteral("B1"), QStringLiteral("箱")});
    EXPECT_THROW(rows.flush(), DbError);
    conn()->beforeStatement = nullptr;
    EXPECT_EQ(count(QStringLiteral("UNI")), 0);
}

TEST_F(SeamsTest, ADroppedLinkFailsAsALostServerAndTakesTheTransactionWithIt)
{
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('U0', '个')"));
    conn()->beginTrans();
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('U1', '个')"));
    conn()->dropLink = true;
    try {
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('U2', '个')"));
        FAIL() << "the statement went through";
    } catch (const DbError &e) {
        EXPECT_EQ(e.failure(), DbFailure::Unreachable);
    }
    EXPECT_FALSE(conn()->dropLink);
    EXPECT_TRUE(conn()->linkDown());
    // every statement fails the same way until the connection is opened again
    DataSet ds(nullptr, conn());
    ds.setSql(QStringLiteral("select * from UNI"));
    try {
        ds.open();
        FAIL() << "read over a dropped link";
    } catch (const DbError &e) {
        EXPECT_EQ(e.failure(), DbFailure::Unreachable);
    }
    // the rollback has nothing to undo on the server
    EXPECT_NO_THROW(conn()->rollbackTrans());
    EXPECT_FALSE(conn()->inTransaction());
    conn()->close();
    conn()->open();
    EXPECT_FALSE(conn()->linkDown());
    EXPECT_EQ(count(QStringLiteral("UNI")), 1);
    // another workstation is not held by what the lost session had begun
    auto other = secondConnection();
    other->setLockTimeout(2000);
    EXPECT_EQ(other->execute(QStringLiteral("UPDATE UNI SET name1 = '件' WHERE uni_id = 'U0'")), 1);
}

TEST_F(SeamsTest, UnusedSeamsChangeNothing)
{
    EXPECT_FALSE(conn()->dropLink);
    conn()->beginTrans();
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('U1', '个')"));
    conn()->commitTrans();
    EXPECT_FALSE(conn()->linkDown());
    EXPECT_EQ(count(QStringLiteral("UNI")), 1);
}

} // namespace
