/*
 * Keeps one named Qt database connection per Connection object and opens it lazily in database().
 * Every statement path is checked against a test link that was dropped, and against a server found
 * unreachable during the clerk's current action. Results that data sets are still reading are held
 * as callbacks and read to their end before any other statement, since a link carries one result
 * at a time. Rollback runs the collected undo callbacks in reverse order. Savepoints give
 * per-statement recovery where a failure aborts the transaction. Table layouts read from the
 * engine's catalogue are cached by lower-case name and by catalogue id until forgetTableInfo.
 */
#include "connection.h"
#include "errors.h"

#include <sys/actions.h>

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <utility>

// A case-insensitive linear search that returns the first match. The pointer points into columns,
// so it stays valid only while that vector is unchanged.
const ColumnInfo *TableInfo::column(const QString &n) const
{
    for (const ColumnInfo &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

namespace {
// One process-wide table shared by every connection; setColumnLabels replaces it whole. Only the
// lookup key is lower-cased, so an entry is found only when its key was stored in lower case, for
// example "pas_m.name".
QHash<QString, QString> &labelCatalog()
{
    static QHash<QString, QString> labels;
    return labels;
}
} // namespace

void Connection::setColumnLabels(const QHash<QString, QString> &labels) { labelCatalog() = labels; }

QString Connection::columnLabel(const QString &table, const QString &column)
{
    return labelCatalog().value(table.toLower() + QLatin1Char('.') + column.toLower());
}

QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return v;
}

// The "qx_" plus UUID name keeps each Connection's Qt connection apart. The dialect stays SQLite
// until setSettings.
Connection::Connection(QObject *parent)
    : QObject(parent), name_(QStringLiteral("qx_") + QUuid::createUuid().toString(QUuid::Id128)),
      dialect_(Dialect::create(Driver::SQLite))
{
}

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(name_);
}

// Closing first ends the old session, its held results and its undo list before the settings
// change. The layout cache is dropped because another set of books may define the same tables
// differently.
void Connection::setSettings(const ConnectionSettings &s)
{
    close();
    settings_ = s;
    dialect_ = Dialect::create(s.driver);
    forgetTableInfo();
}

// The value is kept in the settings either way; it is sent to the engine now only when a session
// is open.
void Connection::setLockTimeout(int ms)
{
    settings_.lockTimeoutMs = ms;
    if (!connected()) return;
    QSqlDatabase db = database();
    dialect_->applyLockTimeout(db, ms);
}

bool Connection::connected() const
{
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

void Connection::throwLinkDown()
{
    noteLost();
    throw DbError(QStringLiteral("与服务器的连接已中断 (server closed the connection unexpectedly)"), DbFailure::Unreachable);
}

// A lost server counts only within the clerk action it was noted in. Once ClerkAction::current()
// moves on, this is false and open may connect again.
bool Connection::serverLost() const { return lost_ && lostIn_ == ClerkAction::current(); }

void Connection::noteLost()
{
    lost_ = true;
    lostIn_ = ClerkAction::current();
    // The session went with the server: its handle is let go, so the next action
    // connects anew instead of sending to a session that is no more. A result still
    // being read has nothing left to read.
    held_.clear();
    if (QSqlDatabase::contains(name_)) {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
}

void Connection::throwStillLost() const
{
    DbError e(QStringLiteral("与服务器的连接已中断"), DbFailure::Unreachable);
    // setRepeat marks the error as a repeat of a failure already reported to the clerk.
    e.setRepeat();
    throw e;
}

void Connection::holdResult(QObject *owner, std::function<void()> readRest)
{
    // Each owner holds at most one result, so an earlier one of the same owner is dropped first.
    // releaseResult also drops entries whose owner has been destroyed, shown by a null QPointer.
    releaseResult(owner);
    held_.append({QPointer<QObject>(owner), std::move(readRest)});
}

void Connection::releaseResult(QObject *owner)
{
    for (qsizetype i = held_.size() - 1; i >= 0; --i)
        if (held_[i].first == owner || !held_[i].first) held_.removeAt(i);
}

void Connection::readHeldResults()
{
    // each reader lets go of its result when it reaches the end (or fails)
    while (!held_.isEmpty()) {
        // Each entry is taken out before its reader runs, because a reader may release or hold
        // again and so change held_ while the loop runs. Readers whose owner is gone are skipped.
        const auto next = held_.takeFirst();
        if (next.first) next.second();
    }
}

void Connection::aboutToSend(const QString &statement)
{
    // The order is: refuse a lost server, then drain held results so the link is free, then refuse
    // a dropped link, then let the test hook see the text, then drop the link if dropLink is set.
    // An Unreachable failure thrown by the hook is noted as a lost server before it propagates.
    if (serverLost()) throwStillLost();
    readHeldResults();
    if (linkDown_) throwLinkDown();
    if (beforeStatement) {
        try {
            beforeStatement(statement);
        } catch (const DbError &e) {
            if (e.failure() == DbFailure::Unreachable) noteLost();
            throw;
        }
    }
    if (!dropLink) return;
    dropLink = false;
    // the engine ends the session, and with it any transaction it held
    if (QSqlDatabase::contains(name_)) {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
    linkDown_ = true;
    throwLinkDown();
}

void Connection::open()
{
    // The refusals come before connected(), so even a session that is open is refused while the
    // server is lost or the link is down.
    if (serverLost()) throwStillLost();
    if (linkDown_) throwLinkDown();
    if (connected()) return;
    if (beforeConnect) beforeConnect();
    // An empty set-of-books name throws before any Qt connection is added. A connection already
    // registered under name_ is reused rather than added again.
    if (settings_.database.isEmpty()) throw DbError(QStringLiteral("没有选择套帐"));
    QSqlDatabase db = QSqlDatabase::contains(name_)
        ? QSqlDatabase::database(name_, false)
        : QSqlDatabase::addDatabase(dialect_->qtDriverName(), name_);
    dialect_->prepare(db, settings_);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        throw error(e, QStringLiteral("无法连接数据库: "));
    }
    // lost_ is cleared only after a successful open, so a failed connect keeps the earlier loss in
    // place.
    lost_ = false;
    dialect_->configure(db, settings_);
}

void Connection::close()
{
    // the held results are read before the link ends (a set that cannot keeps the rows it has)
    const auto held = std::exchange(held_, {});
    for (const auto &h : held) {
        if (!h.first) continue;
        try {
            h.second();
        } catch (...) {
        }
    }
    if (QSqlDatabase::contains(name_)) {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
    inTransaction_ = false;
    linkDown_ = false;
    lost_ = false;
    // Undo callbacks are forgotten without being run; the transaction flags reset with the
    // session.
    undo_.clear();
}

QSqlDatabase Connection::database()
{
    // Draining first means the statement the caller is about to run never meets an unread result
    // on the link.
    readHeldResults();
    open();
    return QSqlDatabase::database(name_, false);
}

DbError Connection::error(const QSqlError &e, const QString &prefix)
{
    DbError err(prefix + e.text(), dialect_->classifyFailure(e), dialect_->engineMessage(e));
    // error() has a side effect: building an Unreachable error also ends the session through
    // noteLost.
    if (err.failure() == DbFailure::Unreachable) noteLost();
    return err;
}

void Connection::run(const QString &statement, const QString &failure)
{
    QSqlQuery q(database());
    aboutToSend(statement);
    if (!q.exec(statement)) throw error(q.lastError(), failure);
}

// The same refusals as aboutToSend, without the test hooks or dropLink, so savepoint statements
// are never seen or counted by tests.
void Connection::runQuietly(const QString &statement, const QString &failure)
{
    if (serverLost()) throwStillLost();
    readHeldResults();
    if (linkDown_) throwLinkDown();
    QSqlQuery q(database());
    if (!q.exec(statement)) throw error(q.lastError(), failure);
}

void Connection::beginTrans()
{
    if (inTransaction_) throw DbError(QStringLiteral("事务已经开始"));
    run(dialect_->beginWriteStatement(), QStringLiteral("无法开始事务: "));
    inTransaction_ = true;
    // The serial is bumped only after BEGIN succeeds. Savepoint numbering restarts for each
    // transaction, so the first savepoint in each is always qx_sp1.
    ++transactionSerial_;
    savepointCount_ = 0;
}

void Connection::commitTrans()
{
    if (!inTransaction_) throw DbError(QStringLiteral("没有进行中的事务"));
    run(QStringLiteral("COMMIT"), QStringLiteral("无法提交事务: "));
    inTransaction_ = false;
    undo_.clear();
}

Connection::Savepoint::Savepoint(Connection *c, bool always) : conn_(c)
{
    // Where failureAbortsTransaction is true, Savepoint(this) inside a transaction sends
    // "SAVEPOINT qx_spN". Where it is false, only always=true does. Otherwise name_ stays empty,
    // and release and the destructor do nothing.
    if (!conn_ || !conn_->inTransaction_ || !(always || conn_->dialect_->failureAbortsTransaction())) return;
    name_ = QStringLiteral("qx_sp%1").arg(++conn_->savepointCount_);
    conn_->runQuietly(QStringLiteral("SAVEPOINT ") + name_, QStringLiteral("无法设置保存点: "));
}

void Connection::Savepoint::release()
{
    if (name_.isEmpty()) return;
    const QString n = std::exchange(name_, QString());
    if (conn_->inTransaction_) conn_->runQuietly(QStringLiteral("RELEASE SAVEPOINT ") + n, QStringLiteral("无法释放保存点: "));
}

Connection::Savepoint::~Savepoint()
{
    // The destructor is skipped when the link is down or the session is closed, because the
    // transaction went with it. Errors from the two statements are ignored, since a destructor
    // must not throw.
    if (name_.isEmpty() || !conn_->inTransaction_ || conn_->linkDown_ || !conn_->connected()) return;
    // undo what ran since the savepoint; the transaction goes on
    QSqlQuery q(conn_->database());
    q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
    q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name_);
}

void Connection::onRollback(QObject *owner, std::function<void()> undo)
{
    // Outside a transaction the undo is dropped at once. The QPointer lets rollbackTrans skip the
    // undo of an owner that has been destroyed.
    if (inTransaction_) undo_.append({QPointer<QObject>(owner), std::move(undo)});
}

void Connection::rollbackTrans()
{
    if (!inTransaction_) throw DbError(QStringLiteral("没有进行中的事务"));
    // The flag is cleared and the undo list taken before ROLLBACK is sent, so the connection is
    // out of its transaction even when the statement throws. The undos run newest first.
    inTransaction_ = false;
    const auto undo = std::exchange(undo_, {});
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        if (it->first) it->second();
    // a link that dropped took the transaction with it; a session begun anew holds none
    if (linkDown_ || !connected()) return;
    QSqlDatabase db = database();
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("ROLLBACK"))) return;
    // a transaction the engine ended itself has nothing left to undo: the failure that
    // ended it is the one to report, not this
    const QSqlError e = q.lastError();
    if (dialect_->rollbackFoundNoTransaction(db, e)) return;
    throw error(e, QStringLiteral("无法回滚事务: "));
}

int Connection::execute(const QString &sql)
{
    // If the statement throws, the savepoint's destructor rolls back to it during unwinding,
    // keeping a transaction usable on engines where a failure aborts it. release runs only on
    // success.
    Savepoint sp(this);
    QSqlQuery q(database());
    const QString text = adaptStatement(sql);
    aboutToSend(text);
    if (!q.exec(text)) throw error(q.lastError());
    const int rows = q.numRowsAffected();
    q.finish();
    sp.release();
    return rows;
}

// Traced examples: "vc_20" matches the domain form and gives String of size 20. "numeric(18,4)"
// gives Decimal of size 18 and scale 4. "numeric" with no places gives scale 4, while
// "numeric(18,0)" gives scale 0. "timestamp with time zone" gives DateTime through the prefix
// test. Any unknown base becomes String of size 0.
void columnTypeFromDeclared(const QString &declared, ColumnInfo &col)
{
    static const QRegularExpression sized(QStringLiteral("^\\s*([a-z_ ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression domain(QStringLiteral("^(vc|ch)_(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QString d = declared.trimmed().toLower();
    auto dm = domain.match(d);
    if (dm.hasMatch()) {
        col.type = dm.captured(1) == QLatin1String("ch") ? FieldType::FixedString : FieldType::String;
        col.size = dm.captured(2).toInt();
        return;
    }
    auto m = sized.match(d);
    const QString base = m.hasMatch() ? m.captured(1).trimmed() : d;
    const int a = m.hasMatch() ? m.captured(2).toInt() : 0;
    const int b = m.hasMatch() ? m.captured(3).toInt() : 0;
    col.size = 0;
    col.scale = 0;
    if (base == QLatin1String("varchar") || base == QLatin1String("character varying") || base == QLatin1String("nvarchar")) {
        col.type = FieldType::String;
        col.size = a;
    } else if (base == QLatin1String("char") || base == QLatin1String("character") || base == QLatin1String("bpchar") || base == QLatin1String("nchar")) {
        col.type = FieldType::FixedString;
        col.size = a;
    } else if (base == QLatin1String("text") || base == QLatin1String("citext") || base == QLatin1String("memo")) {
        col.type = FieldType::Memo;
    } else if (base == QLatin1String("integer") || base == QLatin1String("int") || base == QLatin1String("bigint") || base == QLatin1String("int4") || base == QLatin1String("int8")) {
        col.type = FieldType::Integer;
    } else if (base == QLatin1String("smallint") || base == QLatin1String("int2")) {
        col.type = FieldType::SmallInt;
    } else if (base == QLatin1String("float") || base == QLatin1String("real") || base == QLatin1String("double precision") || base == QLatin1String("double") || base == QLatin1String("float8") || base == QLatin1String("float4")) {
        col.type = FieldType::Float;
    } else if (base == QLatin1String("numeric") || base == QLatin1String("decimal")) {
        col.type = FieldType::Decimal;
        col.size = a;
        col.scale = m.captured(3).isEmpty() ? 4 : b;
    } else if (base.startsWith(QLatin1String("datetime")) || base.startsWith(QLatin1String("timestamp")) || base == QLatin1String("date")) {
        col.type = FieldType::DateTime;
    } else if (base == QLatin1String("blob") || base == QLatin1String("bytea") || base == QLatin1String("image")) {
        col.type = FieldType::Blob;
    } else if (base == QLatin1String("boolean") || base == QLatin1String("bool") || base == QLatin1String("bit")) {
        col.type = FieldType::Boolean;
    } else {
        col.type = FieldType::String;
    }
}

void Connection::readCatalogue(const QString &what, const std::function<void()> &read)
{
    // the engine's catalogue is asked as any statement is: not of a server known gone,
    // and through the same seams
    aboutToSend(what);
    try {
        read();
    } catch (const DbError &e) {
        if (e.failure() == DbFailure::Unreachable) noteLost();
        throw;
    }
}

const TableInfo *Connection::tableInfo(const QString &table)
{
    if (table.isEmpty()) return nullptr;
    // The key is lower-cased, so "PAS_M" and "pas_m" share one entry. A table that is not found is
    // not cached, so each later request reads the catalogue again.
    const QString key = table.toLower();
    auto it = tables_.constFind(key);
    if (it != tables_.constEnd()) return it.value().get();
    auto info = std::make_shared<TableInfo>();
    QSqlDatabase db = database();
    bool found = false;
    readCatalogue(QStringLiteral("-- the layout of ") + key, [&] { found = dialect_->readTableInfo(db, key, *info); });
    if (!found) return nullptr;
    tables_.insert(key, info);
    // Id 0 means the engine gave the table no number, so it is not indexed. The shared_ptr keeps
    // each layout's address stable as the hash grows.
    if (info->id) tableIds_.insert(info->id, info.get());
    return info.get();
}

const TableInfo *Connection::knownTableInfo(const QString &table) const
{
    const auto it = tables_.constFind(table.toLower());
    return it == tables_.constEnd() ? nullptr : it.value().get();
}

const ColumnInfo *Connection::originColumn(const ResultOrigin &origin, bool mayRead, const TableInfo **table)
{
    const TableInfo *t = nullptr;
    // A table name takes precedence over a table id. With only an id, the tables already read are
    // consulted first. With mayRead, the engine is asked for the table's name, and its layout is
    // then read.
    if (!origin.table.isEmpty()) {
        if (mayRead) t = tableInfo(origin.table);
        else t = knownTableInfo(origin.table);
    } else if (origin.tableId) {
        t = tableIds_.value(origin.tableId);
        if (!t && mayRead) {
            QSqlDatabase db = database();
            QString name;
            readCatalogue(QStringLiteral("-- the name of table %1").arg(origin.tableId),
                          [&] { name = dialect_->tableNameOfId(db, origin.tableId); });
            if (!name.isEmpty()) t = tableInfo(name);
        }
    }
    if (!t) return nullptr;
    const ColumnInfo *c = nullptr;
    // Without a column name the column is matched by its catalogue ordinal; the last match wins.
    // *table is set only when a column was found.
    if (!origin.column.isEmpty()) {
        c = t->column(origin.column);
    } else {
        for (const ColumnInfo &col : t->columns)
            if (col.ordinal == origin.columnNo) c = &col;
    }
    if (c && table) *table = t;
    return c;
}

