// A set that reads its rows on demand: the first rows at once, the rest as the cursor
// or a grid reaches them, every row before anything that needs them all, and before
// any other statement runs on the connection (a link carries one result at a time).

#include "books_fixture.h"

#include <db/dataset.h>
#include <db/datasource.h>
#include <ui/dbcontrols.h>

#include <QSignalSpy>

#include <functional>

namespace {

class OnDemandTest : public BooksTest {
protected:
    // Units U001.. with the rate of their number.
    void units(int n)
    {
        for (int i = 1; i <= n; ++i)
            exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('U%1', '单位%1', %2)").arg(i, 3, 10, QLatin1Char('0')).arg(i));
    }
    std::unique_ptr<DataSet> onDemand(const QString &sql, int first)
    {
        auto ds = std::make_unique<DataSet>(nullptr, conn());
        ds->setObjectName(QStringLiteral("uni"));
        ds->setFetchOnDemand(first);
        ds->setSql(sql);
        ds->open();
        return ds;
    }
    static QString key(DataSet *ds) { return ds->fieldByName(QStringLiteral("uni_id"))->asString(); }
    static QString unit(int i) { return QStringLiteral("U%1").arg(i, 3, 10, QLatin1Char('0')); }
};

TEST_F(OnDemandTest, TheFirstRowsAtOnceTheRestAsTheCursorReachesThem)
{
    units(7);
    auto ds = onDemand(QStringLiteral("select * from UNI order by uni_id"), 3);
    EXPECT_EQ(ds->displayRowCount(), 3);
    EXPECT_TRUE(ds->canFetchMore());
    QStringList seen;
    for (ds->first(); !ds->eof(); ds->next()) seen << key(ds.get());
    QStringList all;
    for (int i = 1; i <= 7; ++i) all << unit(i);
    EXPECT_EQ(seen, all);
    EXPECT_FALSE(ds->canFetchMore());
    EXPECT_EQ(ds->recordCount(), 7);
    // a jump past the rows read reads up to its row
    auto jump = onDemand(QStringLiteral("select * from UNI order by uni_id"), 3);
    jump->moveBy(4);
    EXPECT_EQ(key(jump.get()), unit(5));
    jump->moveBy(-4);
    EXPECT_EQ(key(jump.get()), unit(1));
    EXPECT_GE(jump->displayRowCount(), 5);
    // a set read whole on opening (the default) holds every row from the start
    auto whole = onDemand(QStringLiteral("select * from UNI order by uni_id"), 0);
    EXPECT_EQ(whole->displayRowCount(), 7);
    EXPECT_FALSE(whole->canFetchMore());
}

TEST_F(OnDemandTest, WhatNeedsEveryRowReadsTheRestFirst)
{
    units(7);
    struct Case {
        const char *what;
        std::function<void(DataSet *)> act;
    };
    const Case cases[] = {
        {"count", [](DataSet *d) { EXPECT_EQ(d->recordCount(), 7); }},
        {"last", [](DataSet *d) { d->last(); EXPECT_EQ(key(d), unit(7)); }},
        {"record number", [](DataSet *d) { d->setRecNo(7); EXPECT_EQ(key(d), unit(7)); }},
        {"sort", [](DataSet *d) {
             d->setSort(QStringLiteral("uni_id DESC"));
             d->first();
             EXPECT_EQ(key(d), unit(7));
         }},
        {"search", [](DataSet *d) { EXPECT_TRUE(d->locate(QStringLiteral("uni_id"), unit(6))); }},
        {"lookup", [](DataSet *d) { EXPECT_EQ(d->lookup(QStringLiteral("uni_id"), unit(5), QStringLiteral("name1")).toString(), QStringLiteral("单位005")); }},
        {"filter", [](DataSet *d) {
             d->setFilter(QStringLiteral("rate > 5"));
             d->setFiltered(true);
             EXPECT_EQ(d->recordCount(), 2);
         }},
        {"edit", [](DataSet *d) {
             d->edit();
             d->cancel();
             EXPECT_EQ(d->displayRowCount(), 7);
         }},
    };
    for (const Case &c : cases) {
        auto ds = onDemand(QStringLiteral("select * from UNI order by uni_id"), 3);
        ASSERT_TRUE(ds->canFetchMore()) << c.what;
        c.act(ds.get());
        EXPECT_FALSE(ds->canFetchMore()) << c.what;
        EXPECT_EQ(ds->recordCount(), c.what == std::string("filter") ? 2 : 7) << c.what;
    }
}

TEST_F(OnDemandTest, AnyOtherStatementOnTheConnectionReadsTheRestFirst)
{
    units(7);
    // a write
    auto ds = onDemand(QStringLiteral("select * from UNI order by uni_id"), 3);
    conn()->execute(QStringLiteral("UPDATE UNI SET name1 = '改' WHERE uni_id = 'U007'"));
    EXPECT_FALSE(ds->canFetchMore());
    ASSERT_EQ(ds->displayRowCount(), 7);
    ds->last();
    // read before the write went
    EXPECT_EQ(ds->fieldByName(QStringLiteral("name1"))->asString(), QStringLiteral("单位007"));
    // another set's rows
    auto held = onDemand(QStringLiteral("select * from UNI order by uni_id"), 2);
    auto other = onDemand(QStringLiteral("select * from UNI where uni_id = 'U001'"), 0);
    EXPECT_EQ(other->recordCount(), 1);
    EXPECT_FALSE(held->canFetchMore());
    EXPECT_EQ(held->displayRowCount(), 7);
    // a statement sent by hand through the connection's database
    auto third = onDemand(QStringLiteral("select * from UNI order by uni_id"), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UNI")).toInt(), 7);
    EXPECT_EQ(third->displayRowCount(), 7);
    // and a transaction
    auto fourth = onDemand(QStringLiteral("select * from UNI order by uni_id"), 2);
    conn()->beginTrans();
    conn()->rollbackTrans();
    EXPECT_EQ(fourth->displayRowCount(), 7);
}

TEST_F(OnDemandTest, ASetClosedAfterItsFirstRowsStopsTheServerMakingTheRest)
{
    // SQLite makes each row as it is read: closing there already makes no more
    if (conn()->driver() != Driver::PostgreSQL) GTEST_SKIP() << "the server makes rows ahead of the reader on PostgreSQL only";
    // every row made takes a number, and a number taken stays taken
    exec(QStringLiteral("CREATE TEMPORARY SEQUENCE rows_made"));
    const int asked = 2000000;
    for (int round = 0; round < 5; ++round) {
        exec(QStringLiteral("SELECT setval('rows_made', 1, false)"));
        auto ds = std::make_unique<DataSet>(nullptr, conn());
        ds->declareField(QStringLiteral("made"), FieldType::Integer);
        ds->setFetchOnDemand(3);
        ds->setSql(QStringLiteral("select nextval('rows_made') as made from generate_series(1, %1)").arg(asked));
        ds->open();
        ASSERT_TRUE(ds->canFetchMore());
        EXPECT_EQ(ds->displayRowCount(), 3);
        ds->close();
        const qint64 made = scalar(QStringLiteral("SELECT last_value FROM rows_made")).toLongLong();
        EXPECT_GE(made, 3) << "round " << round;
        EXPECT_LT(made, asked / 2) << "round " << round;
        // the statements after it run whole, the stop did not reach them
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM generate_series(1, 1000)")).toInt(), 1000) << "round " << round;
        auto next = onDemand(QStringLiteral("select * from UNI order by uni_id"), 0);
        EXPECT_TRUE(next->active());
    }
    // a set let go without closing stops it the same way
    exec(QStringLiteral("SELECT setval('rows_made', 1, false)"));
    {
        DataSet gone(nullptr, conn());
        gone.declareField(QStringLiteral("made"), FieldType::Integer);
        gone.setFetchOnDemand(3);
        gone.setSql(QStringLiteral("select nextval('rows_made') as made from generate_series(1, %1)").arg(asked));
        gone.open();
    }
    EXPECT_LT(scalar(QStringLiteral("SELECT last_value FROM rows_made")).toLongLong(), asked / 2);
}

TEST_F(OnDemandTest, InsideATransactionOrWithAComputedColumnEveryRowAtOnce)
{
    units(7);
    conn()->beginTrans();
    auto inside = onDemand(QStringLiteral("select * from UNI order by uni_id"), 3);
    EXPECT_EQ(inside->displayRowCount(), 7);
    conn()->rollbackTrans();
    // a whole number computed takes its type from all its values (a loosely typed
    // engine may have let it hold a fraction): every row at once
    auto computed = onDemand(QStringLiteral("select uni_id, 2 as two from UNI order by uni_id"), 3);
    EXPECT_EQ(computed->displayRowCount(), 7);
    EXPECT_FALSE(computed->canFetchMore());
    // one the statement's text types is read on demand like any column
    auto typed = onDemand(QStringLiteral("select uni_id, rate * 2 as twice from UNI order by uni_id"), 3);
    EXPECT_TRUE(typed->canFetchMore());
    typed->last();
    EXPECT_EQ(typed->displayRowCount(), 7);
    EXPECT_DOUBLE_EQ(typed->fieldByName(QStringLiteral("twice"))->asFloat(), 14.0);
    // declared with its type, it is read on demand like any column
    auto declared = std::make_unique<DataSet>(nullptr, conn());
    declared->declareField(QStringLiteral("twice"), FieldType::Float);
    declared->setFetchOnDemand(3);
    declared->setSql(QStringLiteral("select uni_id, rate * 2 as twice from UNI order by uni_id"));
    declared->open();
    EXPECT_TRUE(declared->canFetchMore());
    EXPECT_EQ(declared->fieldByName(QStringLiteral("twice"))->dataType(), FieldType::Float);
    declared->last();
    EXPECT_DOUBLE_EQ(declared->fieldByName(QStringLiteral("twice"))->asFloat(), 14.0);
}

TEST_F(OnDemandTest, EveryKindOfValueComesAsWrittenWhetherReadOnDemandOrWhole)
{
    // text in and beyond ASCII, with a blank inside and an empty one, exact decimals, a
    // fraction kept as a float, a date and time, whole numbers and NULLs; more rows than
    // the first screen, so the rest come on demand
    for (int i = 1; i <= 5; ++i)
        exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, qty, price, cost_nw, ord_d_time, remark) VALUES "
                            "('O%1', 'P %1', '螺丝%1号 M3', %1.0005, 0.1, 1.25, '2024-03-0%1 10:20:30', %2)")
                 .arg(i)
                 .arg(i == 2 ? QStringLiteral("NULL") : i == 3 ? QStringLiteral("''") : QStringLiteral("'备注 ok'")));
    const QString sql = QStringLiteral("select ord_m_id, pds_id, pds_name, qty, price, cost_nw, ord_d_time, remark, row_key from ORD_D order by ord_m_id");
    for (int first : {2, 0}) {
        auto ds = onDemand(sql, first);
        QStringList rows;
        QVector<qint64> keys;
        for (ds->first(); !ds->eof(); ds->next()) {
            auto f = [&ds](const char *name) { return ds->fieldByName(QLatin1String(name)); };
            rows << QStringList{f("ord_m_id")->asString(), f("pds_id")->asString(), f("pds_name")->asString(),
                                f("qty")->asDecimal().toString(), f("price")->asDecimal().toString(),
                                QString::number(f("cost_nw")->asFloat()),
                                f("ord_d_time")->asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                f("remark")->isNull() ? QStringLiteral("NULL") : QLatin1Char('[') + f("remark")->asString() + QLatin1Char(']')}
                        .join(QLatin1Char('|'));
            keys << f("row_key")->value().toLongLong();
        }
        EXPECT_EQ(rows, (QStringList{"O1|P 1|螺丝1号 M3|1.0005|0.1|1.25|2024-03-01 10:20:30|[备注 ok]",
                                     "O2|P 2|螺丝2号 M3|2.0005|0.1|1.25|2024-03-02 10:20:30|NULL",
                                     "O3|P 3|螺丝3号 M3|3.0005|0.1|1.25|2024-03-03 10:20:30|[]",
                                     "O4|P 4|螺丝4号 M3|4.0005|0.1|1.25|2024-03-04 10:20:30|[备注 ok]",
                                     "O5|P 5|螺丝5号 M3|5.0005|0.1|1.25|2024-03-05 10:20:30|[备注 ok]"}))
            << "first " << first;
        // the line keys as the engine numbered them, each row once
        ASSERT_EQ(keys.size(), 5);
        for (int i = 1; i < 5; ++i) EXPECT_GT(keys[i], keys[i - 1]) << "first " << first;
    }
    // nothing found: no row, and the set is usable
    auto none = onDemand(QStringLiteral("select ord_m_id, qty from ORD_D where ord_m_id = 'none'"), 2);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_FALSE(none->canFetchMore());
}

TEST_F(OnDemandTest, TimesBeyondWholeSecondsAndComputedValuesComeAsTheEngineHoldsThem)
{
    // stamps at a day's first and last second and one missing; a computed number and
    // texts beside them, typed from the statement or by every row: values an engine may
    // hand over in a form of its own
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, ord_d_time) VALUES ('O1', 'P1', 1.5, '2024-03-01 00:00:00')"));
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, ord_d_time) VALUES ('O2', 'P2', 2, '2024-12-31 23:59:59')"));
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, ord_d_time) VALUES ('O3', 'P3', 3.25, NULL)"));
    const QString sql = QStringLiteral("select ord_m_id, ord_d_time, qty * 2 as twice, ord_m_id || '-' || pds_id as pair, "
                                       "case when qty > 2 then 'big' else 'small' end as size from ORD_D order by ord_m_id");
    for (int first : {2, 0}) {
        auto ds = onDemand(sql, first);
        QStringList rows;
        for (ds->first(); !ds->eof(); ds->next()) {
            auto f = [&ds](const char *name) { return ds->fieldByName(QLatin1String(name)); };
            rows << QStringList{f("ord_m_id")->asString(),
                                f("ord_d_time")->isNull() ? QStringLiteral("NULL")
                                                          : f("ord_d_time")->asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                                f("twice")->asDecimal().toString(), f("pair")->asString(), f("size")->asString()}
                        .join(QLatin1Char('|'));
        }
        EXPECT_EQ(rows, (QStringList{"O1|2024-03-01 00:00:00.000|3|O1-P1|small", "O2|2024-12-31 23:59:59.000|4|O2-P2|small",
                                     "O3|NULL|6.5|O3-P3|big"}))
            << "first " << first;
    }
}

TEST_F(OnDemandTest, AGridShowsTheFirstRowsAndAsksForMoreAsItScrolls)
{
    units(30);
    auto ds = onDemand(QStringLiteral("select * from UNI order by uni_id"), 10);
    DataSource source(nullptr, ds.get());
    DbGrid grid;
    grid.setDataSource(&source);
    QAbstractItemModel *m = grid.model();
    EXPECT_EQ(m->rowCount(), 10);
    EXPECT_TRUE(m->canFetchMore(QModelIndex()));
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(m, &QAbstractItemModel::modelReset);
    m->fetchMore(QModelIndex());
    EXPECT_EQ(m->rowCount(), 20);
    // the rows come below the shown ones: the view keeps its place
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 10);
    EXPECT_EQ(inserted.first().at(2).toInt(), 19);
    EXPECT_EQ(reset.count(), 0);
    // the cursor going to the end brings the rest, and the grid shows it
    ds->last();
    EXPECT_EQ(m->rowCount(), 30);
    EXPECT_FALSE(m->canFetchMore(QModelIndex()));
    EXPECT_EQ(m->data(m->index(29, 0), Qt::DisplayRole).toString(), unit(30));
}

} // namespace
