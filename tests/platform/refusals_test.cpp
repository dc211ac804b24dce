// What a field refuses instead of storing something else (text beyond the column's
// width, control characters, numbers the column cannot hold), and how a failed write
// tells what a clerk can do about it, on either engine.

#include "books_fixture.h"

#include <db/dataset.h>
#include <db/errors.h>

#include <cmath>
#include <limits>

namespace {

class RefusalsTest : public BooksTest {
protected:
    std::unique_ptr<DataSet> open(const QString &sql, Connection *c = nullptr)
    {
        auto ds = std::make_unique<DataSet>(nullptr, c ? c : conn());
        ds->setObjectName(QStringLiteral("ds"));
        ds->setSql(sql);
        ds->setLockType(LockType::BatchOptimistic);
        ds->open();
        return ds;
    }
    static QString refusal(const std::function<void()> &assign)
    {
        try {
            assign();
        } catch (const DbError &e) {
            return e.text();
        }
        return QStringLiteral("(accepted)");
    }
    // The failure of a write, sorted by what a clerk can do about it.
    static DbFailure failureOf(const std::function<void()> &write)
    {
        try {
            write();
        } catch (const DbError &e) {
            return e.failure();
        }
        ADD_FAILURE() << "the write did not fail";
        return DbFailure::Other;
    }
};

TEST_F(RefusalsTest, TextBeyondTheWidthOrWithAControlCharacterIsRefusedNeverCut)
{
    const QString wide = QStringLiteral("𠀀");  // outside the basic plane: two UTF-16 units, one character
    auto ds = open(QStringLiteral("select * from UNI where 1=2"));
    ds->append();
    ds->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("U1"));
    Field *name = ds->fieldByName(QStringLiteral("name2"));  // 40 characters wide
    ASSERT_EQ(name->displayLabel(), QStringLiteral("单位全称"));
    name->setAsString(QStringLiteral("原值"));
    const QString tooLong = QStringLiteral("单位全称最多只能有 40 个字，这段文字有 %1 个字");
    const QString control = QStringLiteral("单位全称含有控制字符，不能接受");
    struct Case { QString in; QString refused; } cases[] = {
        {QString(41, QLatin1Char('x')), tooLong.arg(41)},
        {QString(40, QLatin1Char('x')) + QStringLiteral("中"), tooLong.arg(41)},
        {wide.repeated(41), tooLong.arg(41)},
        {QString(39, QLatin1Char('x')) + wide + wide, tooLong.arg(41)},
        {QStringLiteral("AB") + QChar(0) + QStringLiteral("CD"), control},  // a pasted NUL
        {QStringLiteral("A\x01"), control},
        {QStringLiteral("A\x1b[0m"), control},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(refusal([&] { name->setAsString(c.in); }), c.refused) << c.in.toStdString();
        EXPECT_EQ(name->asString(), QStringLiteral("原值")) << c.in.toStdString();  // the value stays
    }
    // a memo refuses a control character too
    auto emp = open(QStringLiteral("select * from PDS where 1=2"));
    emp->append();
    Field *memo = nullptr;
    for (Field *f : emp->fields())
        if (f->dataType() == FieldType::Memo && f->fieldKind() == FieldKind::Data) { memo = f; break; }
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(refusal([&] { memo->setAsString(QStringLiteral("a") + QChar(0)); }), memo->displayLabel() + QStringLiteral("含有控制字符，不能接受"));
    memo->setAsString(QStringLiteral("一行\n二行\t完"));  // line breaks and tabs are typed text
    // exactly the width, in characters, is taken whole and comes back whole
    const QString full = wide.repeated(20) + QString(20, QChar(0x4e2d));
    name->setAsString(full);
    ds->updateBatch();
    EXPECT_EQ(scalar(QStringLiteral("SELECT name2 FROM UNI WHERE uni_id = 'U1'")).toString(), full);
}

TEST_F(RefusalsTest, NumbersTheColumnCannotHoldAreRefused)
{
    auto emp = open(QStringLiteral("select * from EMP where 1=2"));
    emp->append();
    emp->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E1"));
    Field *rest = emp->fieldByName(QStringLiteral("rest"));  // smallint
    ASSERT_EQ(rest->dataType(), FieldType::SmallInt);
    auto sortDs = open(QStringLiteral("select * from BOM_D where 1=2"));
    sortDs->append();
    Field *sort = sortDs->fieldByName(QStringLiteral("sort"));  // integer
    ASSERT_EQ(sort->dataType(), FieldType::Integer);
    auto uni = open(QStringLiteral("select * from UNI where 1=2"));
    uni->append();
    uni->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("U1"));
    Field *rate = uni->fieldByName(QStringLiteral("rate"));  // float
    rest->setAsInteger(7);
    sort->setAsInteger(7);
    rate->setAsFloat(7);
    const QString smallRange = rest->displayLabel() + QStringLiteral("的数值超出范围 (-32768 至 32767)");
    const QString intRange = sort->displayLabel() + QStringLiteral("的数值超出范围 (-2147483648 至 2147483647)");
    const QString notFinite = rate->displayLabel() + QStringLiteral("不接受无穷大或非数值");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char *what; Field *field; std::function<void()> assign; QString refused; } cases[] = {
        {"99999 in a smallint", rest, [&] { rest->setAsInteger(99999); }, smallRange},
        {"text 32768", rest, [&] { rest->setAsString(QStringLiteral("32768")); }, smallRange},
        {"-32769", rest, [&] { rest->setAsString(QStringLiteral("-32769")); }, smallRange},
        {"a double", rest, [&] { rest->setAsFloat(40000.0); }, smallRange},
        {"2^31", sort, [&] { sort->setValue(QVariant(qlonglong(1) << 31)); }, intRange},
        {"digits beyond 64 bits", sort, [&] { sort->setAsString(QStringLiteral("99999999999999999999")); }, intRange},
        {"1e300", sort, [&] { sort->setAsFloat(1e300); }, intRange},
        {"NaN", rate, [&] { rate->setAsFloat(std::nan("")); }, notFinite},
        {"inf", rate, [&] { rate->setAsFloat(inf); }, notFinite},
        {"-inf", rate, [&] { rate->setAsFloat(-inf); }, notFinite},
        {"text nan", rate, [&] { rate->setAsString(QStringLiteral("nan")); }, notFinite},
        {"text inf", rate, [&] { rate->setAsString(QStringLiteral("inf")); }, notFinite},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(refusal(c.assign), c.refused) << c.what;
        EXPECT_EQ(c.field->asString(), QStringLiteral("7")) << c.what;  // the value stays
    }
    // the ends of the range are taken and stored as they are
    rest->setAsString(QStringLiteral("-32768"));
    rest->setAsInteger(32767);
    emp->updateBatch();
    EXPECT_EQ(scalar(QStringLiteral("SELECT rest FROM EMP WHERE emp_id = 'E1'")).toInt(), 32767);
}

TEST_F(RefusalsTest, AFailedWriteSaysWhatTheClerkCanDo)
{
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤')"));
    // the code already exists
    auto dup = open(QStringLiteral("select * from UNI where 1=2"));
    dup->append();
    dup->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("KG"));
    EXPECT_EQ(failureOf([&] { dup->updateBatch(); }), DbFailure::Duplicate);
    // another workstation changed the record since it was read
    auto mine = open(QStringLiteral("select * from UNI where uni_id = 'KG'"));
    secondConnection()->execute(QStringLiteral("UPDATE UNI SET name1 = '千克' WHERE uni_id = 'KG'"));
    mine->edit();
    mine->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("公斤2"));
    EXPECT_EQ(failureOf([&] { mine->updateBatch(); }), DbFailure::Stale);
    // the texts the windows add on a second line
    struct Reason { DbFailure failure; const char *text; } reasons[] = {
        {DbFailure::Duplicate, "该代号已经存在，请换一个代号。"},
        {DbFailure::Stale, "另一台工作站已经修改或删除了这笔资料，请重新查询后再做。"},
        {DbFailure::DiskFull, "磁盘已满，请通知管理员清出空间后再存。"},
        {DbFailure::Unreachable, "无法连接服务器，请检查网络或通知管理员。"},
        {DbFailure::Locked, "另一台工作站正在使用这笔资料，请稍后再试。"},
        // any other kind: the error's own first line
        {DbFailure::Other, "x"},
    };
    for (const Reason &r : reasons) {
        const QString expected = QStringLiteral("主机存档失败 !!\n") + QString::fromUtf8(r.text);
        EXPECT_EQ(withFailureReason(QStringLiteral("主机存档失败 !!"), std::make_exception_ptr(DbError(QStringLiteral("x\ny"), r.failure))), expected);
    }
    // the engine's own words where it gave them, in place of the driver's text around them
    EXPECT_EQ(withFailureReason(QStringLiteral("删除失败!"), std::make_exception_ptr(DbError(
                  QStringLiteral("ERROR:  单据已封帐\nCONTEXT: x QPSQL: Unable to create query"), DbFailure::Other, QStringLiteral("单据已封帐")))),
              QStringLiteral("删除失败!\n单据已封帐"));
    // the engine's words never stand in for a kind the program has words for
    EXPECT_EQ(withFailureReason(QStringLiteral("删除失败!"), std::make_exception_ptr(DbError(QStringLiteral("t"), DbFailure::Duplicate, QStringLiteral("e")))),
              QStringLiteral("删除失败!\n该代号已经存在，请换一个代号。"));
    // an error of the program names itself; a quiet stop names nothing
    EXPECT_EQ(withFailureReason(QStringLiteral("主机存档失败 !!"), std::make_exception_ptr(std::runtime_error("no line\nmore"))),
              QStringLiteral("主机存档失败 !!\nno line"));
    EXPECT_EQ(withFailureReason(QStringLiteral("主机存档失败 !!"), std::make_exception_ptr(SilentAbort())), QStringLiteral("主机存档失败 !!"));
}

// A refusal of no kind the program has words for (here a NOT NULL column left empty)
// carries the engine's own words on one line, and they are the reason a clerk is told.
TEST_F(RefusalsTest, AnEngineRefusalOfNoKnownKindCarriesTheEnginesOwnWords)
{
    // a statement the engine refuses with a message of its own: a NOT NULL column left empty
    try {
        conn()->execute(QStringLiteral("INSERT INTO UNI (uni_id) VALUES (NULL)"));
        ADD_FAILURE() << "accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.failure(), DbFailure::Other);
        EXPECT_FALSE(e.engineMessage().isEmpty());
        EXPECT_FALSE(e.engineMessage().contains(QLatin1Char('\n'))) << e.engineMessage().toStdString();
        EXPECT_TRUE(e.engineMessage().contains(QLatin1String("uni_id"), Qt::CaseInsensitive)) << e.engineMessage().toStdString();
        EXPECT_EQ(failureReason(std::make_exception_ptr(e)), e.engineMessage());
    }
}

// Another workstation holds the record: the write waits no longer than the lock
// timeout of the settings, then says so.
TEST_F(RefusalsTest, ARecordHeldElsewhereFailsAfterTheLockTimeout)
{
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤')"));
    auto holder = secondConnection();
    holder->beginTrans();
    holder->execute(QStringLiteral("UPDATE UNI SET name1 = '千克' WHERE uni_id = 'KG'"));
    auto waiting = secondConnection();
    ConnectionSettings s = waiting->settings();
    s.lockTimeoutMs = 200;
    waiting->setSettings(s);
    auto ds = open(QStringLiteral("select * from UNI where uni_id = 'KG'"), waiting.get());
    ds->edit();
    ds->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("公斤2"));
    EXPECT_EQ(failureOf([&] {
                  waiting->beginTrans();
                  ds->updateBatch();
              }),
              DbFailure::Locked);
    if (waiting->inTransaction()) waiting->rollbackTrans();
    holder->rollbackTrans();
    // once the other lets go, the same write goes through
    waiting->beginTrans();
    ds->updateBatch();
    waiting->commitTrans();
    EXPECT_EQ(scalar(QStringLiteral("SELECT name1 FROM UNI WHERE uni_id = 'KG'")).toString(), QStringLiteral("公斤2"));
}

// SQLite only: a full disk (here a page limit) rolls the whole transaction back
// inside the engine; the rollback that follows is no failure, the full disk is.
TEST_F(RefusalsTest, SqliteOnlyAFullDiskIsReportedAsSuchAndTheRollbackIsQuiet)
{
    if (testing_support::onPostgres()) GTEST_SKIP() << "a page limit exists on SQLite only";
    // pages an earlier test freed would take the rows without the file growing
    exec(QStringLiteral("VACUUM"));
    const int pages = scalar(QStringLiteral("PRAGMA page_count")).toInt();
    exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 1));
    auto ds = open(QStringLiteral("select * from UNI where 1=2"));
    for (int i = 0; i < 200; ++i) {
        ds->append();
        ds->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("U%1").arg(i));
        ds->fieldByName(QStringLiteral("name1"))->setAsString(QString(80, QChar(0x4e2d)));
        ds->post();
    }
    conn()->beginTrans();
    EXPECT_EQ(failureOf([&] { ds->updateBatch(); }), DbFailure::DiskFull);
    EXPECT_NO_THROW(conn()->rollbackTrans());
    EXPECT_FALSE(conn()->inTransaction());
    EXPECT_TRUE(ds->updatesPending());
    EXPECT_EQ(count(QStringLiteral("UNI")), 0);
}

// PostgreSQL only: a server that does not answer is out of reach, not an unknown failure.
TEST_F(RefusalsTest, PostgresOnlyAServerThatDoesNotAnswerIsUnreachable)
{
    if (!testing_support::onPostgres()) GTEST_SKIP() << "the embedded engine has no server";
    Connection c;
    ConnectionSettings s = conn()->settings();
    s.port = 1;  // nothing listens there
    c.setSettings(s);
    EXPECT_EQ(failureOf([&] { c.open(); }), DbFailure::Unreachable);
}

} // namespace
