// The connection's test seams: every statement an operation sends passes the
// statement hook (so a test can count it or make it fail), and a link that drops
// fails that statement as a lost server does, takes the open transaction with it
// and keeps failing until the connection is opened again.

#include "books_fixture.h"

#include <db/bulkinsert.h>
#include <db/dataset.h>
#include <db/errors.h>
#include <sys/actions.h>

namespace {

class SeamsTest : public BooksTest {
protected:
    void TearDown() override
    {
        conn()->beforeStatement = nullptr;
        conn()->dropLink = false;
        ClerkAction::begin();
        BooksTest::TearDown();
    }
    QStringList seen;
    void record() { conn()->beforeStatement = [this](const QString &s) { seen << s.left(12).toUpper(); }; }
};

TEST_F(SeamsTest, EveryKindOfStatementPassesTheHook)
{
    // a table's layout, read from the engine's catalogue at its first use, passes too
    conn()->forgetTableInfo();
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
    ASSERT_EQ(seen.size(), 7) << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seen[0].startsWith(QLatin1String("BEGIN")));
    EXPECT_TRUE(seen[1].startsWith(QLatin1String("INSERT INTO")));
    EXPECT_EQ(seen[2], QStringLiteral("-- THE LAYOU"));
    // the three rows in one statement: an INSERT, or the server's stream of rows
    EXPECT_TRUE(seen[3].startsWith(QLatin1String("INSERT INTO")) || seen[3].startsWith(QLatin1String("COPY UNI ("))) << seen[3].toStdString();
    EXPECT_TRUE(seen[4].startsWith(QLatin1String("SELECT")));
    EXPECT_TRUE(seen[5].startsWith(QLatin1String("UPDATE")));
    EXPECT_EQ(seen[6], QStringLiteral("COMMIT"));
    EXPECT_EQ(count(QStringLiteral("UNI")), 4);
}

// A table's layout that cannot be read for a server gone is a lost server as any
// statement's failure is: the clerk's action asks the server nothing more, and his
// next action reads the layout.
TEST_F(SeamsTest, AReadOfATablesLayoutThatMeetsALostServerEndsTheSession)
{
    conn()->forgetTableInfo();
    int layouts = 0, statements = 0;
    conn()->beforeStatement = [&](const QString &s) {
        if (s.startsWith(QLatin1String("-- the layout of "))) {
            ++layouts;
            throw DbError(QStringLiteral("server closed the connection unexpectedly"), DbFailure::Unreachable);
        }
        ++statements;
    };
    DataSet ds(nullptr, conn());
    ds.setSql(QStringLiteral("select * from UNI"));
    try {
        ds.open();
        FAIL() << "the set opened without its layout";
    } catch (const DbError &e) {
        EXPECT_EQ(e.failure(), DbFailure::Unreachable);
        EXPECT_FALSE(e.repeat());
    }
    EXPECT_TRUE(conn()->serverLost());
    try {
        conn()->execute(QStringLiteral("select 1"));
        FAIL() << "a statement reached the server it lost";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.repeat());
    }
    EXPECT_EQ(layouts, 1);
    conn()->beforeStatement = [&](const QString &s) {
        if (s.startsWith(QLatin1String("-- the layout of "))) ++layouts;
    };
    ClerkAction::begin();
    ds.open();
    EXPECT_EQ(layouts, 2);
    EXPECT_TRUE(ds.findField(QStringLiteral("name1")));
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

// A statement that finds the server unreachable ends the session with it, its open
// transaction too, and the server is asked nothing more until the clerk acts again:
// what is sent meanwhile fails at once as a repeat. His next action connects anew.
TEST_F(SeamsTest, AServerFoundUnreachableIsAskedNothingMoreUntilTheClerkActsAgain)
{
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('U0', '个')"));
    int asked = 0;
    bool gone = false;
    conn()->beforeStatement = [&](const QString &) {
        ++asked;
        if (gone) throw DbError(QStringLiteral("server closed the connection unexpectedly"), DbFailure::Unreachable);
    };
    auto failure = [this](const QString &sql) {
        try {
            exec(sql);
        } catch (const DbError &e) {
            return e;
        }
        return DbError(QStringLiteral("went through"));
    };
    conn()->beginTrans();
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('U1', '个')"));
    gone = true;
    const DbError first = failure(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('U2', '个')"));
    EXPECT_EQ(first.failure(), DbFailure::Unreachable);
    EXPECT_FALSE(first.repeat());
    EXPECT_TRUE(conn()->serverLost());
    // nothing more reaches the server during the action, a rollback neither
    const int askedBefore = asked;
    const DbError again = failure(QStringLiteral("UPDATE UNI SET name1 = '件'"));
    EXPECT_EQ(again.failure(), DbFailure::Unreachable);
    EXPECT_TRUE(again.repeat());
    DataSet ds(nullptr, conn());
    ds.setSql(QStringLiteral("select * from UNI"));
    EXPECT_THROW(ds.open(), DbError);
    EXPECT_NO_THROW(conn()->rollbackTrans());
    EXPECT_FALSE(conn()->inTransaction());
    EXPECT_EQ(asked, askedBefore);
    // the clerk acts while the server is still gone: asked once, and told once more
    ClerkAction::begin();
    const DbError next = failure(QStringLiteral("UPDATE UNI SET name1 = '件'"));
    EXPECT_FALSE(next.repeat());
    EXPECT_EQ(asked, askedBefore + 1);
    // the server is back: the clerk's next action connects anew; the lost session's
    // writes went with it, and it holds nothing another workstation waits for
    gone = false;
    ClerkAction::begin();
    EXPECT_FALSE(conn()->serverLost());
    EXPECT_EQ(rows(QStringLiteral("SELECT uni_id FROM UNI")), QStringList{QStringLiteral("U0")});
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
