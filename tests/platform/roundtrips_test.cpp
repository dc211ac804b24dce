// What an action costs beyond its own rows: new lines written together, each with
// the key the books gave it; a grid following its rows without posting a call for
// every row the cursor passes.

#include "books_fixture.h"

#include <db/dataset.h>
#include <db/datasource.h>
#include <ui/dbcontrols.h>

#include <QCoreApplication>
#include <QHash>
#include <QEvent>
#include <QSqlQuery>

namespace {

class RoundTripsTest : public BooksTest {
protected:
    std::unique_ptr<DataSet> lines(const QString &order)
    {
        auto ds = std::make_unique<DataSet>(nullptr, conn());
        ds->setObjectName(QStringLiteral("ord_d"));
        ds->setSql(QStringLiteral("select * from ORD_D where ord_m_id = '%1'").arg(order));
        ds->open();
        return ds;
    }
    static void set(DataSet *ds, const char *field, const QVariant &v) { ds->fieldByName(QLatin1String(field))->setValue(v); }
};

TEST_F(RoundTripsTest, NewLinesGoTogetherAndEachKeepsTheKeyTheBooksGaveIt)
{
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty) VALUES ('O0', 'OTHER', 1)"));
    auto ds = lines(QStringLiteral("O1"));
    const QDateTime due(QDate(2024, 3, 15), QTime(8, 30));
    for (int i = 0; i < 50; ++i) {
        ds->append();
        set(ds.get(), "ord_m_id", QStringLiteral("O1"));
        set(ds.get(), "pds_id", QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
        ds->fieldByName(QStringLiteral("qty"))->setAsDecimal(*Decimal::parse(QStringLiteral("%1.2345").arg(i)));
        ds->fieldByName(QStringLiteral("ord_d_time"))->setAsDateTime(due.addDays(i));
        // the remark left empty on every other line
        if (i % 2) set(ds.get(), "remark", QStringLiteral("第%1行").arg(i));
    }
    ds->post();
    int statements = 0;
    conn()->beforeStatement = [&statements](const QString &) { ++statements; };
    ds->updateBatch();
    conn()->beforeStatement = nullptr;
    // begin, the lines, commit: not one round trip per line
    EXPECT_LE(statements, 3);
    ASSERT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = 'O1'")), 50);
    // every line holds the key of its own row, with its values as written
    for (ds->first(); !ds->eof(); ds->next()) {
        const QString product = ds->fieldByName(QStringLiteral("pds_id"))->asString();
        const qint64 key = ds->fieldByName(QStringLiteral("row_key"))->asLargeInt();
        QSqlQuery q(conn()->database());
        q.prepare(QStringLiteral("select pds_id, qty, ord_d_time, remark from ORD_D where row_key = ?"));
        q.addBindValue(key);
        ASSERT_TRUE(q.exec() && q.next()) << product.toStdString();
        EXPECT_EQ(q.value(0).toString(), product);
        const int i = product.mid(1).toInt();
        EXPECT_EQ(Decimal::fromVariant(q.value(1)).rounded(4).toString(), QStringLiteral("%1.2345").arg(i)) << product.toStdString();
        const QVariant when = q.value(2);
        const QString whenText = when.metaType().id() == QMetaType::QDateTime ? Connection::dateText(when.toDateTime()) : when.toString();
        EXPECT_EQ(whenText, Connection::dateText(due.addDays(i))) << product.toStdString();
        EXPECT_EQ(q.value(3).isNull(), i % 2 == 0) << product.toStdString();
    }
    // so a line changed afterwards is written to its own row, and only there
    ASSERT_TRUE(ds->locate(QStringLiteral("pds_id"), QStringLiteral("P17")));
    ds->edit();
    ds->fieldByName(QStringLiteral("qty"))->setAsFloat(999);
    ds->post();
    ds->updateBatch();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT qty FROM ORD_D WHERE pds_id = 'P17'")).toDouble(), 999.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT qty FROM ORD_D WHERE pds_id = 'P16'")).toDouble(), 16.2345);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT qty FROM ORD_D WHERE pds_id = 'P18'")).toDouble(), 18.2345);
}

// More new lines than one statement carries: each still holds the key of its own row.
TEST_F(RoundTripsTest, ManyNewLinesEachKeepTheirOwnKey)
{
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty) VALUES ('O0', 'OTHER', 1)"));
    auto ds = lines(QStringLiteral("O1"));
    for (int i = 0; i < 150; ++i) {
        ds->append();
        set(ds.get(), "ord_m_id", QStringLiteral("O1"));
        set(ds.get(), "pds_id", QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')));
    }
    ds->post();
    ds->updateBatch();
    QHash<qint64, QString> stored;
    QSqlQuery q(conn()->database());
    ASSERT_TRUE(q.exec(QStringLiteral("select row_key, pds_id from ORD_D")));
    while (q.next()) stored.insert(q.value(0).toLongLong(), q.value(1).toString());
    ASSERT_EQ(stored.size(), 151);
    int wrong = 0;
    for (ds->first(); !ds->eof(); ds->next())
        if (stored.value(ds->fieldByName(QStringLiteral("row_key"))->asLargeInt()) != ds->fieldByName(QStringLiteral("pds_id"))->asString()) ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ds->recordCount(), 150);
}

TEST_F(RoundTripsTest, ALineThatFailsLeavesNoneOfItsBatchWritten)
{
    auto ds = std::make_unique<DataSet>(nullptr, conn());
    ds->setSql(QStringLiteral("select * from UNI"));
    ds->open();
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('U3', '已有')"));
    for (int i = 1; i <= 5; ++i) {
        ds->append();
        set(ds.get(), "uni_id", QStringLiteral("U%1").arg(i));
        set(ds.get(), "name1", QStringLiteral("新%1").arg(i));
    }
    ds->post();
    EXPECT_ANY_THROW(ds->updateBatch());
    // the unit already on file is the only one; every new one is still pending
    EXPECT_EQ(count(QStringLiteral("UNI")), 1);
    EXPECT_EQ(ds->pendingCount(), 5);
}

// Counts the calls posted to an object as they are delivered.
class PostedCalls : public QObject {
public:
    int calls = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MetaCall) ++calls;
        return false;
    }
};

TEST_F(RoundTripsTest, AGridFollowingManyMovesPostsNoCallPerMove)
{
    auto ds = std::make_unique<DataSet>(nullptr, conn());
    ds->setSql(QStringLiteral("select * from UNI where 1 = 2"));
    ds->open();
    DataSource source(nullptr, ds.get());
    DbGrid grid;
    grid.setDataSource(&source);
    grid.resize(400, 200);
    grid.show();
    QCoreApplication::sendPostedEvents();
    PostedCalls posted;
    grid.installEventFilter(&posted);
    // lines entered one after another: the grid grows and follows the new line each time
    for (int i = 0; i < 100; ++i) {
        ds->append();
        set(ds.get(), "uni_id", QStringLiteral("U%1").arg(i, 3, 10, QLatin1Char('0')));
        ds->post();
        // the grid's current row is the set's at once
        ASSERT_EQ(grid.currentIndex().row(), ds->displayCurrentRow()) << i;
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_LE(posted.calls, 3);
    // and the event loop brings the current line into sight
    const QRect shown = grid.visualRect(grid.currentIndex());
    EXPECT_TRUE(grid.viewport()->rect().intersects(shown)) << shown.y();
    EXPECT_EQ(grid.currentIndex().row(), 99);
}

// A second set of rows a first one already read: opened on them with no statement,
// then a set of its own (its edits, its writes, its fields).
TEST_F(RoundTripsTest, ASetOpenedOnAnothersRowsSendsNoStatementAndIsItsOwn)
{
    exec(QStringLiteral("DELETE FROM UNI"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate, key_date) VALUES ('KG', '公斤', 1.5, '2024-03-15 08:30:00')"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('G', '克', 0.001)"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('T', NULL)"));
    DataSet first(nullptr, conn());
    first.setSql(QStringLiteral("select * from UNI "));
    first.setSort(QStringLiteral("uni_id DESC"));
    first.open();
    DataSet second(nullptr, conn());
    int statements = 0;
    conn()->beforeStatement = [&statements](const QString &) { ++statements; };
    second.openAsCopyOf(first);
    conn()->beforeStatement = nullptr;
    EXPECT_EQ(statements, 0);
    ASSERT_TRUE(second.active());
    EXPECT_EQ(second.sql(), first.sql());
    // the same columns, typed and titled as the statement's own open gives them
    DataSet fresh(nullptr, conn());
    fresh.setSql(first.sql());
    fresh.open();
    ASSERT_EQ(second.fieldCount(), fresh.fieldCount());
    for (int i = 0; i < fresh.fieldCount(); ++i) {
        EXPECT_EQ(second.field(i)->fieldName(), fresh.field(i)->fieldName());
        EXPECT_EQ(second.field(i)->dataType(), fresh.field(i)->dataType()) << fresh.field(i)->fieldName().toStdString();
        EXPECT_EQ(second.field(i)->displayLabel(), fresh.field(i)->displayLabel());
    }
    // every row as read, in the order read (not the first set's sort)
    ASSERT_EQ(second.recordCount(), 3);
    QStringList codes;
    for (second.first(); !second.eof(); second.next()) codes << second.fieldByName(QStringLiteral("uni_id"))->asString();
    QStringList freshCodes;
    for (fresh.first(); !fresh.eof(); fresh.next()) freshCodes << fresh.fieldByName(QStringLiteral("uni_id"))->asString();
    EXPECT_EQ(codes, freshCodes);
    ASSERT_TRUE(second.locate(QStringLiteral("uni_id"), QStringLiteral("KG")));
    EXPECT_EQ(second.fieldByName(QStringLiteral("name1"))->asString(), QStringLiteral("公斤"));
    EXPECT_DOUBLE_EQ(second.fieldByName(QStringLiteral("rate"))->asFloat(), 1.5);
    EXPECT_EQ(second.fieldByName(QStringLiteral("key_date"))->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(8, 30)));
    EXPECT_EQ(second.lookup(QStringLiteral("uni_id"), QStringLiteral("T"), QStringLiteral("name1")).isNull(), true);
    // an edit of the copy is its own: the first set keeps its value until the copy writes
    second.edit();
    second.fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("千克"));
    second.post();
    EXPECT_EQ(first.lookup(QStringLiteral("uni_id"), QStringLiteral("KG"), QStringLiteral("name1")).toString(), QStringLiteral("公斤"));
    second.updateBatch();
    EXPECT_EQ(scalar(QStringLiteral("SELECT name1 FROM UNI WHERE uni_id = 'KG'")).toString(), QStringLiteral("千克"));
    EXPECT_EQ(count(QStringLiteral("UNI")), 3);
}

// A set that is no copy of the server's rows (its changes still pending) hands over
// nothing: the second set reads its statement.
TEST_F(RoundTripsTest, ASetWithPendingChangesIsNoSourceOfRows)
{
    exec(QStringLiteral("DELETE FROM UNI"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤')"));
    DataSet first(nullptr, conn());
    first.setSql(QStringLiteral("select * from UNI "));
    first.open();
    first.edit();
    first.fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("未保存"));
    first.post();
    DataSet second(nullptr, conn());
    int statements = 0;
    conn()->beforeStatement = [&statements](const QString &) { ++statements; };
    second.openAsCopyOf(first);
    conn()->beforeStatement = nullptr;
    EXPECT_GE(statements, 1);
    ASSERT_EQ(second.recordCount(), 1);
    EXPECT_EQ(second.fieldByName(QStringLiteral("name1"))->asString(), QStringLiteral("公斤"));
    first.cancelBatch();
}

} // namespace
