// The data-set contract the windows rely on, on the engine of this run.

#include "books_fixture.h"

#include <datamodules.h>
#include <db/dataset.h>
#include <db/errors.h>
#include <sys/runtime.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <malloc.h>

namespace {

// Fixture for the data-set tests, built on BooksTest, whose conn(), exec, count, scalar and
// secondConnection the tests use to set up rows and check what reached the database independently
// of the set under test.
class DataSetTest : public BooksTest {
protected:
    // Builds a set on the fixture's connection, gives it its SQL and lock type, then opens it.
    // With the default BatchOptimistic lock, posted changes stay pending in the set until
    // updateBatch. With Optimistic, post writes at once. An owner may be passed so that an
    // EditGuard owner is asked before edits, as in OwnerGuardRefusesEditSilently.
    std::unique_ptr<DataSet> open(const QString &sql, LockType lock = LockType::BatchOptimistic, QObject *owner = nullptr)
    {
        auto ds = std::make_unique<DataSet>(owner, conn());
        ds->setObjectName(QStringLiteral("ds"));
        ds->setSql(sql);
        ds->setLockType(lock);
        ds->open();
        return ds;
    }
    // Three UNI rows with rates 1, 2 and 3, so "order by rate" yields KG, PCS, BOX in that order.
    // Several tests count on that order and on KG's name1 as inserted here.
    void threeUnits()
    {
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('KG', '公斤', 1)"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('PCS', '个', 2)"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('BOX', '箱', 3)"));
    }
};

// Stands as a data set's owner: the set asks editAllowed before edit(), and a false answer makes
// edit() throw SilentAbort. allow starts false, so edits are refused until a test sets it.
class Guard : public QObject, public EditGuard {
public:
    bool allow = false;
    bool editAllowed(const DataSet *) const override { return allow; }
};

TEST_F(DataSetTest, FieldsTakeTypesWidthsAndKeysFromTheTable)
{
    // "where 1=2" returns no rows but still gives the column metadata, so every field exists with
    // its type and width while the set is empty; bof and eof are then both true.
    auto ds = open(QStringLiteral("select * from ORD_D where 1=2"));
    // A size of 0 means the width is not checked, used for the decimal, float and date columns.
    struct Case { const char *name; FieldType type; int size; } cases[] = {
        {"ord_m_id", FieldType::String, 20}, {"pds_id", FieldType::String, 50}, {"price", FieldType::Decimal, 0},
        {"cost_nw", FieldType::Float, 0}, {"ord_d_time", FieldType::DateTime, 0}, {"remark", FieldType::String, 400},
    };
    for (const auto &c : cases) {
        // The column is asked for in upper case while the table spells it in lower case, so a
        // match shows that fieldByName ignores letter case.
        Field *f = ds->fieldByName(QString::fromLatin1(c.name).toUpper());  // letter case does not matter
        EXPECT_EQ(f->dataType(), c.type) << c.name;
        if (c.size) {
            EXPECT_EQ(f->size(), c.size) << c.name;
        }
    }
    EXPECT_EQ(ds->fields().first()->fieldName().toLower(), QStringLiteral("ord_m_id"));
    // findField answers nullptr for an unknown name while fieldByName throws DbError. Use the
    // first where absence is expected and the second where it is a mistake.
    EXPECT_EQ(ds->findField(QStringLiteral("no_such")), nullptr);
    EXPECT_THROW(ds->fieldByName(QStringLiteral("no_such")), DbError);
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_TRUE(ds->bof());
    EXPECT_TRUE(ds->eof());
}

TEST_F(DataSetTest, NavigationAndItsEnds)
{
    threeUnits();
    // Opening places the cursor on the first row (KG, rate 1) with bof already true, before any
    // move.
    auto ds = open(QStringLiteral("select * from UNI order by rate"));
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("KG"));
    // prior() on the first row does not move: recNo stays 1, which shows recNo counts from 1.
    ds->prior();
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->recNo(), 1);
    ds->next();
    EXPECT_FALSE(ds->bof());
    EXPECT_EQ(ds->recNo(), 2);
    ds->next();
    EXPECT_FALSE(ds->eof());
    // eof turns true only on a next() past the last row, and the cursor stays on that row, so BOX
    // is still readable.
    ds->next();
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("BOX"));
    ds->first();
    // Moving 5 from record 1 of 3 stops at record 3 with eof set, rather than running past the
    // end.
    ds->moveBy(5);
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->recNo(), 3);
    ds->setRecNo(2);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("PCS"));
    int walked = 0;
    // The walk counts 3 because eof is still false on the last row and turns true only after the
    // next() beyond it.
    for (ds->first(); !ds->eof(); ds->next()) ++walked;
    EXPECT_EQ(walked, 3);
}

TEST_F(DataSetTest, EditOnEmptyInsertsAndUntouchedInsertIsDropped)
{
    // Optimistic lock here, so anything that gets posted is written straight to UNI and can be
    // checked with count().
    auto ds = open(QStringLiteral("select * from UNI"), LockType::Optimistic);
    // edit() on a set with no rows starts an insert instead, as the state check shows.
    ds->edit();
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    ds->append();  // nobody touched the first: it goes, no row written
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    ds->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("KG"));
    ds->append();  // this one was touched: it is posted first
    EXPECT_EQ(count(QStringLiteral("UNI")), 1);
    // cancel() drops the second, untouched insert, leaving only the row posted above.
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 1);
    // scrolling away from a touched edit posts it; from an untouched one drops it
    ds->edit();
    ds->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("公斤"));
    // With a touched edit in progress, scrolling posts it; the state is back to Browse and, under
    // Optimistic, the row is already changed in the database.
    ds->first();
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name1 FROM UNI WHERE uni_id='KG'")).toString(), QStringLiteral("公斤"));
}

TEST_F(DataSetTest, AssignedTextIsCleanedAsTheServerStoresIt)
{
    auto ds = open(QStringLiteral("select * from UNI where 1=2"), LockType::Optimistic);
    ds->append();
    Field *id = ds->fieldByName(QStringLiteral("uni_id"));
    Field *name = ds->fieldByName(QStringLiteral("name2"));
    // Trailing blanks are stripped on assignment: "KG  " is read back as "KG".
    id->setAsString(QStringLiteral("KG  "));
    EXPECT_EQ(id->asString(), QStringLiteral("KG"));  // trailing blanks do not count
    // 40 characters fit name2 and 50 do not. The too-long value throws DbError and leaves the
    // earlier 40-character value in place.
    name->setAsString(QString(40, QLatin1Char('x')));
    EXPECT_THROW(name->setAsString(QString(50, QLatin1Char('x'))), DbError);  // refused, never cut
    EXPECT_EQ(name->asString(), QString(40, QLatin1Char('x')));
    name->setAsString(QString());
    EXPECT_TRUE(name->isNull());                      // empty text is null
    // Text assigned to the numeric rate is parsed ("2.5" reads back as 2.5), and text that is not
    // a number throws DbError.
    ds->fieldByName(QStringLiteral("rate"))->setAsString(QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("rate"))->asFloat(), 2.5);
    EXPECT_THROW(ds->fieldByName(QStringLiteral("rate"))->setAsString(QStringLiteral("abc")), DbError);
    ds->post();
    // The row was stored as "KG" but counts for uni_id = 'kg'. This relies on the server comparing
    // text without regard to letter case.
    EXPECT_EQ(count(QStringLiteral("UNI"), QStringLiteral("name2 IS NULL AND uni_id = 'kg'")), 1);  // case-insensitive text
}

TEST_F(DataSetTest, AssigningOutsideEditIsRefused)
{
    threeUnits();
    auto ds = open(QStringLiteral("select * from UNI"));
    // In Browse state an assignment throws DbError instead of starting an edit on its own.
    EXPECT_THROW(ds->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("x")), DbError);
}

TEST_F(DataSetTest, OptimisticWritesAtOnce)
{
    threeUnits();
    auto ds = open(QStringLiteral("select * from UNI order by rate"), LockType::Optimistic);
    ds->edit();
    ds->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("千克"));
    // Under Optimistic, post() writes the change at once; scalar() reads it back through the
    // connection.
    ds->post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT name1 FROM UNI WHERE uni_id='KG'")).toString(), QStringLiteral("千克"));
    // deleteRecord removes the row from the database right away and leaves the cursor on the next
    // row, PCS. Nothing is left pending.
    ds->deleteRecord();
    EXPECT_EQ(count(QStringLiteral("UNI")), 2);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("PCS"));
    EXPECT_FALSE(ds->updatesPending());
}

TEST_F(DataSetTest, BatchKeepsChangesPendingWithOriginalValues)
{
    threeUnits();
    // Default BatchOptimistic: post() keeps the change in the set only, and the database sees
    // nothing until updateBatch.
    auto ds = open(QStringLiteral("select * from UNI order by rate"));
    ds->edit();
    ds->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("千克"));
    ds->post();
    // After post, oldValue still returns the value as loaded, while the field shows the new one.
    // The batch keeps both for each changed row.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("name1"))->oldValue().toString(), QStringLiteral("公斤"));
    ds->next();
    ds->deleteRecord();
    ds->append();
    ds->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("SET"));
    ds->post();
    // Three pending changes: KG edited, PCS deleted, SET inserted. UNI itself still holds the
    // original name and 3 rows.
    EXPECT_EQ(ds->pendingCount(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name1 FROM UNI WHERE uni_id='KG'")).toString(), QStringLiteral("公斤"));
    EXPECT_EQ(count(QStringLiteral("UNI")), 3);

    // cancelBatch reverts every pending change in the set: KG regains its old name, PCS returns
    // and SET disappears, giving 3 records and nothing pending.
    ds->cancelBatch();
    EXPECT_EQ(ds->pendingCount(), 0);
    EXPECT_EQ(ds->recordCount(), 3);
    ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("KG")));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("name1"))->asString(), QStringLiteral("公斤"));
    EXPECT_FALSE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("SET")));

    ds->edit();
    ds->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("千克"));
    ds->post();
    ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("PCS")));
    ds->deleteRecord();
    ds->append();
    // updateBatch is called with the new SET row still being inserted and not posted; the result
    // shows it is written along with the posted edit and delete.
    ds->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("SET"));
    ds->updateBatch();
    EXPECT_EQ(ds->pendingCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name1 FROM UNI WHERE uni_id='KG'")).toString(), QStringLiteral("千克"));
    EXPECT_EQ(count(QStringLiteral("UNI"), QStringLiteral("uni_id='PCS'")), 0);
    EXPECT_EQ(count(QStringLiteral("UNI"), QStringLiteral("uni_id='SET'")), 1);
}

TEST_F(DataSetTest, FailedBatchInsideTransactionRollsBackAndStaysPending)
{
    threeUnits();
    // Two sets on the same connection, each with its own pending batch. They are saved inside one
    // transaction that the caller opens and closes; updateBatch does not do this itself.
    auto ds = open(QStringLiteral("select * from UNI where 1=2"));
    auto lines = open(QStringLiteral("select * from CUR_D where 1=2"));
    lines->append();
    lines->fieldByName(QStringLiteral("cur_id"))->setAsString(QStringLiteral("USD"));
    lines->fieldByName(QStringLiteral("cur1"))->setAsFloat(7.1);
    lines->post();
    ds->append();
    // KG already exists in UNI from threeUnits, so writing this insert fails, and it fails after
    // the CUR_D line has been written.
    ds->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("KG"));  // already on file
    ds->post();
    conn()->beginTrans();
    bool failed = false;
    try {
        lines->updateBatch();
        ds->updateBatch();
        conn()->commitTrans();
    } catch (const DbError &) {
        conn()->rollbackTrans();
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(count(QStringLiteral("CUR_D")), 0);  // the lines written first were rolled back
    EXPECT_EQ(ds->pendingCount(), 1);
    EXPECT_EQ(lines->pendingCount(), 1);          // and stay pending for the next try
    // The pending insert is edited in place, changing its key to TON; it stays a single pending
    // insert, so the retry below writes a new key.
    ds->edit();
    ds->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("TON"));
    ds->post();
    // The same order of calls as the failed try. It succeeds because both batches were still
    // pending and the key clash is gone.
    conn()->beginTrans();
    lines->updateBatch();
    ds->updateBatch();
    conn()->commitTrans();
    EXPECT_EQ(count(QStringLiteral("CUR_D")), 1);
    EXPECT_EQ(count(QStringLiteral("UNI"), QStringLiteral("uni_id='TON'")), 1);
}

TEST_F(DataSetTest, RowChangedOrRemovedByAnotherWorkstationFailsTheSave)
{
    threeUnits();
    auto mine = open(QStringLiteral("select * from UNI order by rate"));
    // A second connection stands for another workstation. Its set changes KG's name and deletes
    // PCS, then saves, after mine has already loaded the old rows.
    auto other = secondConnection();
    DataSet theirs(nullptr, other.get());
    theirs.setSql(QStringLiteral("select * from UNI order by rate"));
    theirs.open();
    theirs.edit();
    theirs.fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("他们的"));
    theirs.post();
    theirs.next();
    theirs.deleteRecord();
    theirs.updateBatch();

    mine->edit();
    mine->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("我的"));
    mine->post();
    // Mine still holds KG's old name as its original value, and the row no longer matches it, so
    // the save throws. The other workstation's value stays in the database, and my change stays
    // pending.
    EXPECT_THROW(mine->updateBatch(), DbError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name1 FROM UNI WHERE uni_id='KG'")).toString(), QStringLiteral("他们的"));
    EXPECT_EQ(mine->pendingCount(), 1);
    mine->cancelBatch();

    ASSERT_TRUE(mine->locate(QStringLiteral("uni_id"), QStringLiteral("PCS")));
    mine->deleteRecord();
    // Deleting PCS, which the other connection removed after mine loaded it, also fails the save.
    EXPECT_THROW(mine->updateBatch(), DbError);   // removed meanwhile

    // a float column written and read back matches itself: no false alarm
    mine->cancelBatch();
    ASSERT_TRUE(mine->locate(QStringLiteral("uni_id"), QStringLiteral("BOX")));
    mine->edit();
    // Stores 0.1 + 0.2, a sum with no exact binary form, so that the comparison made in the next
    // save is tested on an awkward float.
    mine->fieldByName(QStringLiteral("rate"))->setAsFloat(0.1 + 0.2);
    mine->updateBatch();
    // requery reloads the rows, so BOX's original rate is the value the database gave back. Saving
    // over it must then not be mistaken for another workstation's change.
    mine->requery();
    ASSERT_TRUE(mine->locate(QStringLiteral("uni_id"), QStringLiteral("BOX")));
    mine->edit();
    mine->fieldByName(QStringLiteral("rate"))->setAsFloat(1.0 / 3.0);
    EXPECT_NO_THROW(mine->updateBatch());
}

TEST_F(DataSetTest, LinesGetTheirSurrogateKeyAndCanBeChangedAfterwards)
{
    auto lines = open(QStringLiteral("select * from CUR_D where 1=2"));
    // Both lines carry cur_id USD. The second append posts the first because it was touched, and
    // updateBatch writes the second, which was never posted.
    for (int i = 0; i < 2; ++i) {
        lines->append();
        lines->fieldByName(QStringLiteral("cur_id"))->setAsString(QStringLiteral("USD"));  // same code twice
        lines->fieldByName(QStringLiteral("cur1"))->setAsFloat(7 + i);
    }
    lines->updateBatch();
    // After the save, row_key on the current row has a value although the test never set it: the
    // save filled it in.
    EXPECT_FALSE(lines->fieldByName(QStringLiteral("row_key"))->isNull());
    lines->edit();
    lines->fieldByName(QStringLiteral("remark"))->setAsString(QStringLiteral("改"));
    lines->updateBatch();
    // Only one of the two USD rows gets the remark, so the update reached just the edited row,
    // even though both share cur_id.
    EXPECT_EQ(count(QStringLiteral("CUR_D"), QStringLiteral("remark='改'")), 1);
    EXPECT_EQ(count(QStringLiteral("CUR_D")), 2);
}

TEST_F(DataSetTest, DecimalsAndDatesRoundTripExactly)
{
    auto ds = open(QStringLiteral("select * from ORD_D where 1=2"));
    ds->append();
    ds->fieldByName(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("202403150001"));
    ds->fieldByName(QStringLiteral("price"))->setAsString(QStringLiteral("2.5"));
    ds->fieldByName(QStringLiteral("qty"))->setAsDecimal(*Decimal::parse(QStringLiteral("200")));
    // Worked example in Decimal arithmetic: price 2.5 times qty 200 gives amount 500. No float
    // rounding is involved.
    ds->fieldByName(QStringLiteral("amount"))->setAsDecimal(ds->fieldByName(QStringLiteral("price"))->asDecimal() *
                                                            ds->fieldByName(QStringLiteral("qty"))->asDecimal());
    ds->fieldByName(QStringLiteral("ord_d_time"))->setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    ds->updateBatch();
    // Connection::dateText builds the date literal for the connection, so the row is found again
    // by the exact date it was written with.
    auto back = open(QStringLiteral("select * from ORD_D where ord_d_time = '%1'").arg(Connection::dateText(QDate(2024, 3, 15))));
    ASSERT_EQ(back->recordCount(), 1);
    EXPECT_EQ(back->fieldByName(QStringLiteral("price"))->asDecimal(), *Decimal::parse(QStringLiteral("2.5")));
    // The decimal is read back as "500", with no trailing zeros. A display format only changes
    // displayText, which gives "500.00".
    EXPECT_EQ(back->fieldByName(QStringLiteral("amount"))->asString(), QStringLiteral("500"));
    back->fieldByName(QStringLiteral("amount"))->setDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(back->fieldByName(QStringLiteral("amount"))->displayText(), QStringLiteral("500.00"));
    // A date-time at midnight is read back by asString as the date alone.
    EXPECT_EQ(back->fieldByName(QStringLiteral("ord_d_time"))->asString(), QStringLiteral("2024-03-15"));
}

TEST_F(DataSetTest, EventsRunInTheirOrderAndCanBeDetached)
{
    threeUnits();
    auto ds = open(QStringLiteral("select * from UNI order by rate"));
    QStringList log;
    // note(name) returns a handler that only appends name to the log, so the log records the order
    // in which the set calls its events.
    auto note = [&log](const char *what) { return [&log, what](DataSet *) { log << QLatin1String(what); }; };
    ds->beforeInsert = note("beforeInsert");
    ds->onNewRecord = [&log](DataSet *d) {
        log << QStringLiteral("newRecord");
        // A value set in onNewRecord counts as a default, not a touch, so the insert is still
        // dropped on leaving it.
        d->fieldByName(QStringLiteral("rate"))->setAsFloat(1);  // a default: does not count as touched
    };
    ds->afterInsert = note("afterInsert");
    ds->beforePost = note("beforePost");
    ds->afterPost = note("afterPost");
    ds->beforeScroll = note("beforeScroll");
    ds->afterScroll = note("afterScroll");
    ds->beforeCancel = note("beforeCancel");
    ds->insert();
    ds->next();  // untouched (only the default): dropped, not posted
    // An insert from Browse runs beforeInsert, beforeScroll, newRecord, afterInsert, afterScroll.
    // Leaving an untouched insert runs beforeCancel and then the scroll pair. No beforePost or
    // afterPost fires, and the count stays 3.
    EXPECT_EQ(log, (QStringList{"beforeInsert", "beforeScroll", "newRecord", "afterInsert", "afterScroll",
                                "beforeCancel", "beforeScroll", "afterScroll"}));
    EXPECT_EQ(ds->recordCount(), 3);
    log.clear();
    auto saved = ds->afterScroll;
    // Setting an event to nullptr detaches it: first() then logs only beforeScroll. Assigning the
    // saved handler back restores it.
    ds->afterScroll = nullptr;
    ds->first();
    EXPECT_EQ(log, QStringList{"beforeScroll"});
    ds->afterScroll = saved;
    ds->next();
    EXPECT_EQ(log.last(), QStringLiteral("afterScroll"));
}

TEST_F(DataSetTest, FieldValidateRefusesAndChangeRunsOnEveryAssignment)
{
    auto ds = open(QStringLiteral("select * from UNI where 1=2"));
    Field *id = ds->fieldByName(QStringLiteral("uni_id"));
    Field *name = ds->fieldByName(QStringLiteral("name1"));
    QStringList seen;
    // onValidate sees the new value through asString before it is kept. Abort() throws
    // SilentAbort, which rejects the assignment and leaves the field as it was.
    id->onValidate = [&seen](Field *f) {
        seen << QStringLiteral("validate:") + f->asString();  // reads the new value
        if (f->asString() == QLatin1String("BAD")) Abort();
    };
    // onChange runs after each accepted assignment and copies the id into name1, so name1 follows
    // uni_id.
    id->onChange = [&seen, name](Field *f) {
        seen << QStringLiteral("change:") + f->asString();
        name->setAsString(f->asString());
    };
    ds->append();
    id->setAsString(QStringLiteral("KG"));
    EXPECT_THROW(id->setAsString(QStringLiteral("BAD")), SilentAbort);
    EXPECT_EQ(id->asString(), QStringLiteral("KG"));
    id->setAsString(QString());
    // BAD is validated but never changed. Assigning empty text still runs both handlers, with an
    // empty value, and leaves name1 null through the copy.
    EXPECT_EQ(seen, (QStringList{"validate:KG", "change:KG", "validate:BAD", "validate:", "change:"}));
    EXPECT_TRUE(name->isNull());
}

TEST_F(DataSetTest, LookupFieldsShowNamesAndFollowARefresh)
{
    threeUnits();
    // names is left closed; the lookup field below opens it when lines opens.
    DataSet names(nullptr, conn());
    names.setSql(QStringLiteral("select * from UNI"));
    auto lines = std::make_unique<DataSet>(nullptr, conn());
    lines->setSql(QStringLiteral("select * from CUR_D"));
    exec(QStringLiteral("INSERT INTO CUR_D (cur_id, remark) VALUES ('KG', 'a')"));
    exec(QStringLiteral("INSERT INTO CUR_D (cur_id, remark) VALUES ('NEW', 'b')"));
    // uni_name shows names' name1 for the row whose uni_id matches this row's cur_id.
    Field *uniName = lines->addLookupField(QStringLiteral("uni_name"), QStringLiteral("cur_id"), &names,
                                           QStringLiteral("uni_id"), QStringLiteral("name1"));
    // Sorting by remark puts the 'a' row (KG) first and the 'b' row (NEW) second.
    lines->setSort(QStringLiteral("remark"));
    lines->open();
    EXPECT_TRUE(names.active());  // the closed source opened with its stored SQL
    EXPECT_EQ(uniName->asString(), QStringLiteral("公斤"));
    lines->next();
    // NEW has no UNI row yet, so the lookup field is null rather than raising an error.
    EXPECT_TRUE(uniName->isNull());
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('new', '新')"));
    EXPECT_TRUE(uniName->isNull());       // another workstation's row: not until the refresh
    names.requery();
    // After the requery, the row inserted as 'new' matches cur_id 'NEW', so lookup keys match
    // without regard to letter case.
    EXPECT_EQ(uniName->asString(), QStringLiteral("新"));
}

TEST_F(DataSetTest, LookupFollowsEveryChangeOfItsRows)
{
    threeUnits();
    auto ds = open(QStringLiteral("select * from UNI order by rate"), LockType::Optimistic);
    // lookup(keyField, key, resultField) returns the result field's value from the matching row,
    // or an invalid QVariant when no row matches. It does not move the cursor.
    auto name = [&](const char *key) { return ds->lookup(QStringLiteral("uni_id"), QString::fromLatin1(key), QStringLiteral("name1")); };
    EXPECT_EQ(name("kg ").toString(), QStringLiteral("公斤"));  // no letter case, no trailing blanks
    ds->edit();
    ds->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("千克"));
    ds->post();
    // The lookup reflects the posted edit without a requery. The inserted and then deleted TON
    // below is followed the same way.
    EXPECT_EQ(name("KG").toString(), QStringLiteral("千克"));
    ds->append();
    ds->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("TON"));
    ds->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("吨"));
    ds->post();
    EXPECT_EQ(name("ton").toString(), QStringLiteral("吨"));
    ds->deleteRecord();
    EXPECT_FALSE(name("TON").isValid());
    ds->setFilter(QStringLiteral("uni_id <> 'KG'"));
    ds->setFiltered(true);
    EXPECT_FALSE(name("KG").isValid());  // a filtered-out row is not found
    // A numeric key is matched by value: rate 2.0 finds PCS.
    EXPECT_EQ(ds->lookup(QStringLiteral("rate"), 2.0, QStringLiteral("uni_id")).toString(), QStringLiteral("PCS"));  // not a text key
}

TEST_F(DataSetTest, CalculatedFields)
{
    threeUnits();
    auto ds = std::make_unique<DataSet>(nullptr, conn());
    ds->setSql(QStringLiteral("select * from UNI order by rate"));
    Field *twice = ds->addCalculatedField(QStringLiteral("twice"), FieldType::Float);
    // onCalcFields fills the calculated field from rate. It runs on each row reached and after a
    // field changes during an edit.
    ds->onCalcFields = [](DataSet *d) {
        d->fieldByName(QStringLiteral("twice"))->setAsFloat(d->fieldByName(QStringLiteral("rate"))->asFloat() * 2);
    };
    ds->open();
    // On the first row rate is 1, so twice is 2; on the last row rate is 3, giving 6.
    EXPECT_DOUBLE_EQ(twice->asFloat(), 2);
    ds->last();
    EXPECT_DOUBLE_EQ(twice->asFloat(), 6);
    ds->edit();
    ds->fieldByName(QStringLiteral("rate"))->setAsFloat(10);
    // Assigning rate 10 during the edit recalculates at once: 10 × 2 = 20, before any post.
    EXPECT_DOUBLE_EQ(twice->asFloat(), 20);
}

TEST_F(DataSetTest, LocateAndLookup)
{
    exec(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, enable) VALUES ('Admin', '303', 'Y')"));
    exec(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, enable) VALUES ('admin', '322', 'N')"));
    exec(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, enable) VALUES ('clerk', '322', 'Y')"));
    // PAS_D holds 'Admin'/303, 'admin'/322 and 'clerk'/322, which lets case and partial matching
    // pick different rows.
    auto ds = open(QStringLiteral("select * from PAS_D order by pas_m_id, fun_id"));
    // ADMIN/322, case-insensitive, finds admin's 322 row (enable N) and not Admin's 303. "cle"
    // matches clerk only when PartialKey makes it a prefix.
    struct Case { const char *user; const char *fun; LocateOptions opts; bool found; const char *enable; } cases[] = {
        {"ADMIN", "322", CaseInsensitive, true, "N"},
        {"clerk", "322", 0, true, "Y"},
        {"cle", "322", PartialKey | CaseInsensitive, true, "Y"},
        {"cle", "322", 0, false, ""},
        {"nobody", "303", CaseInsensitive, false, ""},
    };
    for (const auto &c : cases) {
        ds->first();
        // Several key fields are named in one string separated by ';', with their values in a
        // QVariantList in the same order.
        bool found = ds->locate(QStringLiteral("pas_m_id;fun_id"), QVariantList{QString::fromLatin1(c.user), QString::fromLatin1(c.fun)}, c.opts);
        EXPECT_EQ(found, c.found) << c.user;
        if (found) {
            EXPECT_EQ(ds->fieldByName(QStringLiteral("enable"))->asString(), QString::fromLatin1(c.enable)) << c.user;
        }
    }
    ds->first();
    EXPECT_EQ(ds->lookup(QStringLiteral("pas_m_id;fun_id"), QVariantList{QStringLiteral("clerk"), QStringLiteral("322")},
                         QStringLiteral("enable")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(ds->recNo(), 1);  // lookup does not move
}

TEST_F(DataSetTest, ClientSortFilterAndBookmarks)
{
    threeUnits();
    auto ds = open(QStringLiteral("select * from UNI"));
    // Sorting happens in the set, not in the SQL: rate DESC puts BOX (rate 3) first, and uni_id
    // ASC orders BOX, KG, PCS.
    ds->setSort(QStringLiteral("rate DESC"));
    ds->first();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("BOX"));
    ds->setSort(QStringLiteral("uni_id ASC"));
    ds->first();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("BOX"));
    ds->last();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("PCS"));
    // An unknown sort column throws DbError and leaves the previous sort in place.
    EXPECT_THROW(ds->setSort(QStringLiteral("no_such ASC")), DbError);
    EXPECT_EQ(ds->sort(), QStringLiteral("uni_id ASC"));

    Bookmark kg = 0;
    ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("KG")));
    // The bookmark identifies KG's row, so gotoBookmark returns to it from anywhere in the set.
    kg = ds->bookmark();
    ds->first();
    ds->gotoBookmark(kg);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("KG"));

    // rate >= 2 keeps PCS and BOX, and the name1 test drops BOX, leaving PCS alone. recordCount
    // counts only the rows that pass the filter.
    ds->setFilter(QStringLiteral("rate >= 2 and name1 <> '箱'"));
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("PCS"));
    // KG is filtered out, so its bookmark is reported invalid while the filter holds.
    EXPECT_FALSE(ds->bookmarkValid(kg));
    // Exactly two rows pass: PCS matches neither pattern, so 'b*' matches BOX through '=' and 'k%'
    // matches KG, both against upper-case ids.
    ds->setFilter(QStringLiteral("uni_id = 'b*' or uni_id like 'k%'"));
    EXPECT_EQ(ds->recordCount(), 2);
    ds->setFilter(QString());
    // With the filter text cleared, onFilterRecord alone decides: only KG has rate below 2.
    ds->onFilterRecord = [](DataSet *d) { return d->fieldByName(QStringLiteral("rate"))->asFloat() < 2; };
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), 1);
    ds->setFiltered(false);
    EXPECT_EQ(ds->recordCount(), 3);
    // A filter that does not parse throws DbError when it is set.
    EXPECT_THROW(ds->setFilter(QStringLiteral("rate >")), DbError);
}

TEST_F(DataSetTest, OwnerGuardRefusesEditSilently)
{
    threeUnits();
    Guard owner;
    // Guard, as owner, is asked before each edit; allow is false at this point.
    auto ds = open(QStringLiteral("select * from UNI"), LockType::BatchOptimistic, &owner);
    // The refused edit throws SilentAbort and leaves the set in Browse.
    EXPECT_THROW(ds->edit(), SilentAbort);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    ds->insert();  // inserting is never guarded
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_THROW(ds->edit(), SilentAbort);  // the guard asks also while inserting
    ds->cancel();
    owner.allow = true;
    ds->edit();
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    ds->cancel();
    // Destroys the set while its owner, the Guard, still exists.
    ds.reset();
}

TEST_F(DataSetTest, DeleteOnEmptyAndStatementErrors)
{
    auto ds = open(QStringLiteral("select * from UNI"));
    // Deleting with no current row throws DbError.
    EXPECT_THROW(ds->deleteRecord(), DbError);
    DataSet bad(nullptr, conn());
    bad.setSql(QStringLiteral("select * from NO_SUCH_TABLE"));
    // A statement the server rejects throws from open() and leaves the set inactive.
    EXPECT_THROW(bad.open(), DbError);
    EXPECT_FALSE(bad.active());
}

TEST_F(DataSetTest, ColumnsKnowTheTableTheyComeFromAsTheStatementSpellsIt)
{
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('O1', 'C1')"));
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty) VALUES ('O1', 'P1', 3)"));
    struct Case {
        const char *what, *sql;
        QStringList origins;  // of the fields in their order
    };
    const Case cases[] = {
        {"one table", "select ord_m_id, cus_id from ORD_M", {"ORD_M.ord_m_id", "ORD_M.cus_id"}},
        {"the table's spelling is the statement's", "select ord_m_id, cus_id from ord_m", {"ord_m.ord_m_id", "ord_m.cus_id"}},
        {"a join names each column's own table, by its alias where it has one",
         "select ORD_M.ord_m_id, ORD_M.cus_id, d.ord_m_id, d.qty from ORD_M join Ord_D d on d.ord_m_id = ORD_M.ord_m_id",
         {"ORD_M.ord_m_id", "ORD_M.cus_id", "d.ord_m_id", "d.qty"}},
        {"an alias keeps the statement's spelling", "select Mx.ord_m_id, mX.cus_id from ORD_M as Mx",
         {"Mx.ord_m_id", "Mx.cus_id"}},
        {"a table read twice cannot be told apart by its name",
         "select a.ord_m_id, b.cus_id from ORD_M a join ORD_M b on b.ord_m_id = a.ord_m_id", {"", ""}},
        {"every column of a join",
         "select * from ORD_M m join ORD_D d on d.ord_m_id = m.ord_m_id where d.qty > 1 order by d.row_key",
         {}},
        {"a computed or renamed column has none", "select cus_id, count(*) as n, cus_id as customer, 'x' as mark from ORD_M group by cus_id",
         {"ORD_M.cus_id", "", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = open(QString::fromUtf8(c.sql));
        QStringList got;
        for (Field *f : ds->fields()) got << f->origin();
        // An empty origins list marks the select * join case. Its exact list depends on both
        // tables' columns, so it is checked by its properties instead.
        if (c.origins.isEmpty()) {
            // ORD_M's columns, then ORD_D's: the key both have once for each
            ASSERT_GT(got.size(), 4);
            EXPECT_EQ(got.first(), QStringLiteral("m.ord_m_id"));
            EXPECT_EQ(got.count(QStringLiteral("d.ord_m_id")), 1);
            EXPECT_TRUE(got.contains(QStringLiteral("d.qty")));
            EXPECT_EQ(got.last(), QStringLiteral("d.row_key"));
            for (const QString &o : got) EXPECT_TRUE(o.startsWith("m.") || o.startsWith("d.")) << o.toStdString();
            // each names its column in the statement itself
            QSqlQuery q(conn()->database());
            EXPECT_TRUE(q.exec(QStringLiteral("select ") + got.join(QLatin1Char(',')) +
                               QStringLiteral(" from ORD_M m join ORD_D d on d.ord_m_id = m.ord_m_id")))
                << q.lastError().text().toStdString();
        } else {
            EXPECT_EQ(got, c.origins);
        }
    }
    // a calculated field has no table, and a closed set tells nothing
    auto ds = std::make_unique<DataSet>(nullptr, conn());
    ds->setSql(QStringLiteral("select * from ORD_M"));
    // A calculated field is added before open. It gets no origin while table columns do.
    Field *calc = ds->addCalculatedField(QStringLiteral("twice"), FieldType::Float);
    ds->open();
    EXPECT_EQ(calc->origin(), QString());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("cus_id"))->origin(), QStringLiteral("ORD_M.cus_id"));
    // After close, the column field still exists but its origin is empty.
    ds->close();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("cus_id"))->origin(), QString());
}

TEST_F(DataSetTest, AFreedFieldLeavesTheClosedSetAndAColumnOfItsNameGetsAFieldOfItsOwn)
{
    threeUnits();
    auto ds = std::make_unique<DataSet>(nullptr, conn());
    ds->setSql(QStringLiteral("select * from UNI"));
    // declareField adds a field with its own label to the closed set, before any column metadata
    // exists.
    Field *label = ds->declareField(QStringLiteral("name1"), QStringLiteral("甲标签"));
    Field *calc = ds->addCalculatedField(QStringLiteral("twice"), FieldType::Float);
    ds->freeField(calc);
    // On a closed set, freeField removes both the declared and the calculated field.
    ds->freeField(label);
    EXPECT_EQ(ds->findField(QStringLiteral("twice")), nullptr);
    EXPECT_EQ(ds->findField(QStringLiteral("name1")), nullptr);
    ds->open();
    EXPECT_EQ(ds->findField(QStringLiteral("twice")), nullptr);
    ASSERT_NE(ds->findField(QStringLiteral("name1")), nullptr);
    // After open, name1 is built from the column anew and does not carry the freed field's label.
    // twice does not come back.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("name1"))->displayLabel().contains(QStringLiteral("甲标签")), false);
    EXPECT_EQ(ds->recordCount(), 3);
    // an open set keeps its fields
    EXPECT_THROW(ds->freeField(ds->fieldByName(QStringLiteral("rate"))), DbError);
    EXPECT_NE(ds->findField(QStringLiteral("rate")), nullptr);
}

// Lookups by text keys go through an index the set keeps for as long as its rows stay
// as they are (the product list of a session, say): it finds every key as a scan
// would - letter case and trailing blanks aside, the first row where several share a
// key - and keeps a few bytes a row, not each row's key text.
TEST_F(DataSetTest, ALookupIndexFindsEveryKeyAsTheScanWouldAndKeepsAFewBytesARow)
{
    constexpr int Rows = 60000, Keys = 40000;
    // pds_id is 'P' followed by i mod 40000: i 1..39999 give P1..P39999, i 40000 gives P0, and i
    // 40001..60000 repeat P1..P20000. remark is 'r' followed by i. The modulo is written %% and
    // turned into % after arg fills in the placeholders.
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, remark) "
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "SELECT 'O1', 'P' || (i %% %2), 'r' || i FROM n")
             .arg(Rows)
             .arg(Keys)
             .replace(QStringLiteral("%%"), QStringLiteral("%")));
    auto ds = open(QStringLiteral("select pds_id, remark from ORD_D order by row_key"));
    // Goes to the last row before checking the count, so the check covers all 60000 rows.
    ds->last();
    ASSERT_EQ(ds->recordCount(), Rows);
    // glibc's mallinfo2: uordblks is the bytes in allocated chunks and hblkhd the bytes in mmap'd
    // blocks. Their sum measures the heap in use before and after the first lookup, which builds
    // the index.
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return qint64(m.uordblks + m.hblkhd);
    };
    const qint64 before = inUse();
    EXPECT_EQ(ds->lookup(QStringLiteral("pds_id"), QStringLiteral("P17"), QStringLiteral("remark")).toString(), QStringLiteral("r17"));
    const qint64 kept = inUse() - before;
    // The bound is 24 × 60000 = 1,440,000 bytes. The message gives the measured bytes per row.
    EXPECT_LT(kept, 24 * Rows) << kept / Rows << " bytes a row";
    struct Case {
        const char *key;
        const char *found;   // null: none
    };
    const Case cases[] = {
        {"P1", "r1"},            // also row 40001: the first wins
        {"p1  ", "r1"},          // letter case and trailing blanks aside
        {"P19999", "r19999"},    // also row 59999
        {"P0", "r40000"},
        {"P39999", "r39999"},
        {"P40000", nullptr},
        {"P", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const QVariant v = ds->lookup(QStringLiteral("pds_id"), QString::fromLatin1(c.key), QStringLiteral("remark"));
        if (c.found) EXPECT_EQ(v.toString(), QString::fromLatin1(c.found)) << c.key;
        else EXPECT_FALSE(v.isValid()) << c.key;
    }
    // Every 997th key from P0 to P39880. P0's first row is i = 40000, so it expects r40000, and
    // every other key Pk expects rk.
    for (int k = 0; k < Keys; k += 997)
        EXPECT_EQ(ds->lookup(QStringLiteral("pds_id"), QStringLiteral("P%1").arg(k), QStringLiteral("remark")).toString(),
                  QStringLiteral("r%1").arg(k == 0 ? Keys : k));
    // All the lookups above, cases included, shared the one index built by the first.
    EXPECT_EQ(ds->lookupIndexBuilds(), 1u);
}

// A set of thousands of rows destroyed gives its memory back to the system once the
// event loop comes round, once however many went; a small set, or a set only closed
// (to be opened again), asks for nothing.
TEST_F(DataSetTest, ALargeSetLetGoGivesTheHeapBackOnce)
{
    // A recursive CTE that yields the numbers 1..n, so a set of any size can be made without a
    // table.
    const auto numbers = [](int n) {
        return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) select i from n").arg(n);
    };
    struct Case {
        const char *what;
        int rows;
        bool destroy;   // destroyed rather than closed
        int returns;
    };
    const Case cases[] = {
        {"a large set closed", 3000, false, 0},
        {"a large set destroyed", 3000, true, 1},
        {"a small set closed", 20, false, 0},
        {"a small set destroyed", 20, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Delivers posted events and then runs the loop, for at most ten times the delay, until no
        // earlier return is pending. Otherwise a return left over from a previous case would be
        // counted here.
        QCoreApplication::sendPostedEvents();
        // what earlier tests asked for is done first
        QElapsedTimer settling;
        settling.start();
        while (Runtime::FreedMemoryReturnPending() && settling.elapsed() < 10 * Runtime::kFreedMemoryReturnDelayMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::vector<std::unique_ptr<DataSet>> sets;
        // Two sets per case, so the large destroyed case shows that two sets let go give one
        // return, not two.
        for (int i = 0; i < 2; ++i) {
            sets.push_back(open(numbers(c.rows)));
            sets.back()->last();
            ASSERT_EQ(sets.back()->recordCount(), c.rows);
        }
        // The counter is read after both sets are filled and before any is let go; only returns
        // caused here are compared.
        const int before = Runtime::FreedMemoryReturns();
        for (auto &ds : sets) {
            if (c.destroy) ds.reset();
            else ds->close();
        }
        // nothing as they go, nor as the loop comes round at once: the heap is trimmed
        // once, a moment after all have gone
        EXPECT_EQ(Runtime::FreedMemoryReturns(), before);
        QCoreApplication::sendPostedEvents();
        // Even after the loop has run once at once, no return has happened yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(Runtime::FreedMemoryReturns(), before);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < Runtime::kFreedMemoryReturnDelayMs + 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Only large destroyed sets add one. Closed sets and small sets add nothing.
        EXPECT_EQ(Runtime::FreedMemoryReturns(), before + c.returns);
    }
}

} // namespace
