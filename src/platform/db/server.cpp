/*
 * Implements BooksServer for the two engines, plus the script handling both share. create picks
 * SqliteServer, which keeps each set of books as "<name>.db" in the data folder, or
 * PostgresServer, which keeps each as a database it reaches through a maintenance connection.
 * createBooks follows one path for both: it checks the name, folds it to the stored spelling, has
 * the engine's createEmpty make the empty store, then opens a Connection and runs statementsOf's
 * statements in one transaction, dropping the store again if any step throws. statementsOf splits
 * a script on semicolons outside quotes and rewrites the script's own index and scan statements
 * and its column types through the engine's Dialect.
 */
#include "server.h"
#include "errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// A short-lived connection, removed again when it goes out of scope.
class ScratchDb {
public:
    // A fresh UUID in the connection name keeps scratch connections, made together or one after
    // another, from clashing in QSqlDatabase's registry of names.
    explicit ScratchDb(const QString &driver) : name_(QStringLiteral("qx_scratch_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        db_ = QSqlDatabase::addDatabase(driver, name_);
    }
    ~ScratchDb()
    {
        // The held handle is closed and emptied before removeDatabase, because removeDatabase
        // expects no QSqlDatabase copy of the connection to be alive, and db_ is one.
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase &db() { return db_; }

private:
    QString name_;
    QSqlDatabase db_;
};

// Case-insensitive prefix test: "velta1" and "VELTA_x" both pass, "myvelta" does not.
bool beginsWithVelta(const QString &name) { return name.startsWith(QLatin1String("velta"), Qt::CaseInsensitive); }

class SqliteServer : public BooksServer {
public:
    explicit SqliteServer(const ConnectionSettings &s) : BooksServer(s) {}

    bool keepsBooksAsFiles() const override { return true; }
    void prepareStorage() override { QDir().mkpath(settings_.dataFolder); }
    QString place() const override
    {
        return QStringLiteral("数据目录 ") + QDir::toNativeSeparators(QFileInfo(settings_.dataFolder).absoluteFilePath());
    }
    QString reachAdvice() const override
    {
        return QStringLiteral("请确保%1 存在且本程序可以读写").arg(place());
    }
    QString booksFile(const QString &name) const override
    {
        return QDir::toNativeSeparators(QFileInfo(QDir(settings_.dataFolder).filePath(name + QStringLiteral(".db"))).absoluteFilePath());
    }

    QStringList listBooks() override
    {
        QDir dir(settings_.dataFolder);
        const QFileInfo folder(settings_.dataFolder);
        // Only a path that exists but is no readable, searchable directory is an error; a missing
        // folder falls through and lists nothing.
        if (folder.exists() && (!folder.isDir() || !folder.isReadable() || !folder.isExecutable()))
            throw DbError(QStringLiteral("无法读取数据目录 %1：它不是目录，或本程序没有读取它的权限")
                              .arg(QDir::toNativeSeparators(folder.absoluteFilePath())));
        // A set of books is opened as "<name>.db": only files spelled exactly so are
        // listed, whatever the file system's view of letter case.
        dir.setFilter(QDir::Files);
        dir.setSorting(QDir::Name);
        QStringList out;
        for (const QFileInfo &fi : dir.entryInfoList()) {
            const QString file = fi.fileName();
            // Case-sensitive, so "velta1.DB" is skipped; chopped(3) then strips ".db", and
            // contains keeps each name once.
            if (!file.endsWith(QLatin1String(".db"), Qt::CaseSensitive)) continue;
            const QString base = file.chopped(3);
            if (beginsWithVelta(base) && validBooksName(base) && !out.contains(base)) out << base;
        }
        return out;
    }

    void dropBooks(const QString &name) override
    {
        if (!validBooksName(name)) throw DbError(QStringLiteral("套帐名称不合法: %1").arg(name));
        const QString file = QDir(settings_.dataFolder).filePath(name + QStringLiteral(".db"));
        // Removes the database file and the side files SQLite can leave beside it; QFile::remove
        // returns false for a file that is not there, so absent ones are passed over.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            QFile::remove(file + suffix);
    }

protected:
    void createEmpty(const QString &name) override
    {
        QDir().mkpath(settings_.dataFolder);
        const QString file = QDir(settings_.dataFolder).filePath(name + QStringLiteral(".db"));
        // Checked first because opening a SQLite connection on a missing file creates it: the open
        // below is what makes the empty file.
        if (QFile::exists(file)) throw DbError(QStringLiteral("套帐 %1 已经存在").arg(name));
        ScratchDb s(QStringLiteral("QSQLITE"));
        s.db().setDatabaseName(file);
        if (!s.db().open()) throw DbError(s.db().lastError().text());
    }
};

class PostgresServer : public BooksServer {
public:
    explicit PostgresServer(const ConnectionSettings &s) : BooksServer(s) {}

    QString place() const override
    {
        // The empty host becomes localhost only in the message; openMaintenance passes
        // settings_.host unchanged.
        const QString host = settings_.host.isEmpty() ? QStringLiteral("localhost") : settings_.host;
        return QStringLiteral("PostgreSQL服务器 %1:%2").arg(host).arg(settings_.port);
    }
    QString reachAdvice() const override
    {
        const QString host = settings_.host.isEmpty() ? QStringLiteral("localhost") : settings_.host;
        return QStringLiteral("请确保网络中已安装PostgreSQL服务器(%1:%2)且服务已经启动").arg(host).arg(settings_.port);
    }

    QStringList listBooks() override
    {
        ScratchDb s(QStringLiteral("QPSQL"));
        openMaintenance(s.db());
        QSqlQuery q(s.db());
        // ILIKE matches the prefix in any letter case and template databases are left out; names
        // come back as the server stores them.
        if (!q.exec(QStringLiteral("SELECT datname FROM pg_database WHERE datname ILIKE 'velta%' AND NOT datistemplate ORDER BY datname")))
            throw DbError(q.lastError().text());
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    void dropBooks(const QString &name) override
    {
        if (!validBooksName(name)) throw DbError(QStringLiteral("套帐名称不合法: %1").arg(name));
        ScratchDb s(QStringLiteral("QPSQL"));
        openMaintenance(s.db());
        QSqlQuery q(s.db());
        // The name goes in unquoted, so it must already have passed validBooksName; WITH (FORCE)
        // ends other sessions on that database so the drop can proceed.
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)))
            throw DbError(q.lastError().text());
    }

protected:
    void createEmpty(const QString &name) override
    {
        ScratchDb s(QStringLiteral("QPSQL"));
        openMaintenance(s.db());
        QSqlQuery q(s.db());
        // Building from template0 allows the UTF8 encoding whatever template1 uses; the unquoted
        // name is folded to lower case, which storedName matches.
        if (!q.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name)))
            throw DbError(q.lastError().text());
    }

private:
    // Connects to the "postgres" database, since the set of books being created or dropped cannot
    // serve as the connection's own database.
    void openMaintenance(QSqlDatabase &db)
    {
        db.setHostName(settings_.host);
        db.setPort(settings_.port);
        db.setUserName(settings_.user);
        db.setPassword(settings_.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) throw DbError(QStringLiteral("无法连接数据库服务器: ") + db.lastError().text());
    }
};

} // namespace

std::unique_ptr<BooksServer> BooksServer::create(const ConnectionSettings &settings)
{
    // Any driver other than SQLite gets the PostgreSQL server.
    if (settings.driver == Driver::SQLite) return std::make_unique<SqliteServer>(settings);
    return std::make_unique<PostgresServer>(settings);
}

bool BooksServer::exists(const QString &name)
{
    // Compared without letter case, so "Velta1" counts as taken when "velta1" exists.
    for (const QString &n : listBooks())
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool BooksServer::validBooksName(const QString &name)
{
    // the whole text: "$" alone would also match before a trailing line break
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9_]{0,62}")));
    // The pattern allows a letter then up to 62 ASCII letters, digits or underscores: "velta_01"
    // passes, "2velta" and "velta-x" fail, and no name exceeds 63 bytes.
    return re.match(name).hasMatch();
}

QString BooksServer::storedName(const QString &requested) const
{
    // SQLite keeps the requested spelling as its file name.
    return settings_.driver == Driver::PostgreSQL ? requested.toLower() : requested;
}

ConnectionSettings BooksServer::settingsFor(const QString &name) const
{
    ConnectionSettings s = settings_;
    s.database = name;
    return s;
}

QStringList BooksServer::statementsOf(const QString &script, Driver driver)
{
    // Statements end with ";" outside quotes; "--" starts a comment to the end of the line.
    QStringList raw;
    QString cur;
    bool inQuote = false;
    for (int i = 0; i < script.size(); ++i) {
        QChar c = script[i];
        // The skip stops at the newline, which the loop's ++i passes; a newline is added instead
        // so CREATE TABLE keeps one column per line for columnLine. A "--" inside quotes is kept
        // as text.
        if (!inQuote && c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n')) ++i;
            cur += QLatin1Char('\n');
            continue;
        }
        // A doubled quote toggles twice: in 'it''s' the state flips four times and ends outside
        // the quotes.
        if (c == QLatin1Char('\'')) inQuote = !inQuote;
        if (c == QLatin1Char(';') && !inQuote) {
            // Empty statements such as those between ";;" are dropped.
            if (!cur.trimmed().isEmpty()) raw << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty()) raw << cur.trimmed();

    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\b"), QRegularExpression::CaseInsensitiveOption);
    // Splits a column line into indentation, name, type with an optional (n) or (n,m), and the
    // rest: "  amount DECIMAL(18,4) NOT NULL," gives amount, DECIMAL(18,4) and " NOT NULL,".
    static const QRegularExpression columnLine(QStringLiteral("^(\\s*)([A-Za-z_][A-Za-z0-9_]*)\\s+([A-Za-z]+(?:\\(\\d+(?:\\s*,\\s*\\d+)?\\))?)(.*)$"));
    // the script's own kinds of index, each made in the engine's form
    static const QRegularExpression ownIndex(
        QStringLiteral("^CREATE\\s+(PREFIX|EQUALITY)\\s+INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\s*\\(\\s*(\\w+)\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression serialScans(QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+SCAN\\s+SERIALLY$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const auto dialect = Dialect::create(driver);
    QSet<QString> domains;
    QStringList out;
    for (const QString &stmt : raw) {
        const auto own = ownIndex.match(stmt);
        if (own.hasMatch()) {
            // Anything not PREFIX is EQUALITY, the only other word the pattern admits.
            const bool prefix = own.captured(1).compare(QLatin1String("PREFIX"), Qt::CaseInsensitive) == 0;
            const QString made = prefix ? dialect->prefixIndex(own.captured(2), own.captured(3), own.captured(4))
                                        : dialect->equalityIndex(own.captured(2), own.captured(3), own.captured(4));
            // An empty result means the dialect has no form for this index, and the statement is
            // left out.
            if (!made.isEmpty()) out << made;
            continue;
        }
        const auto serial = serialScans.match(stmt);
        if (serial.hasMatch()) {
            const QString made = dialect->serialScans(serial.captured(1));
            if (!made.isEmpty()) out << made;
            continue;
        }
        // Statements other than these and CREATE TABLE pass through unchanged.
        if (!createTable.match(stmt).hasMatch()) { out << stmt; continue; }
        QStringList lines = stmt.split(QLatin1Char('\n'));
        // Starts at the second line, so only columns written on their own lines are mapped.
        for (int i = 1; i < lines.size(); ++i) {
            auto m = columnLine.match(lines[i]);
            if (!m.hasMatch()) continue;
            const QString name = m.captured(2);
            // Table constraints such as "PRIMARY KEY (id)" match columnLine too, so they are
            // skipped.
            if (name.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) == 0)
                continue;
            // schemaType may add names to domains, which schemaPrologue turns into statements.
            lines[i] = m.captured(1) + name + QLatin1Char(' ') + dialect->schemaType(m.captured(3), &domains) + m.captured(4);
        }
        out << lines.join(QLatin1Char('\n'));
    }
    // The prologue goes first so what it defines exists before any table uses it.
    return dialect->schemaPrologue(domains) + out;
}

void BooksServer::createBooks(const QString &requested, const QString &script)
{
    if (!validBooksName(requested)) throw DbError(QStringLiteral("套帐名称不合法: %1").arg(requested));
    // PostgreSQL folds an unquoted name to lower case; the set of books is then known by that spelling
    const QString name = storedName(requested);
    // Checked under the stored spelling, since that is how listBooks reports names.
    if (exists(name)) throw DbError(QStringLiteral("套帐 %1 已经存在").arg(name));
    // createEmpty runs before the try, so a failure there throws without calling dropBooks.
    createEmpty(name);
    try {
        Connection conn;
        conn.setSettings(settingsFor(name));
        conn.open();
        conn.beginTrans();
        try {
            for (const QString &stmt : statementsOf(script, settings_.driver)) {
                QSqlQuery q(conn.database());
                // Each statement gets its own query; the error carries the first 200 characters of
                // the failing statement.
                if (!q.exec(stmt))
                    throw DbError(q.lastError().text() + QStringLiteral("\n") + stmt.left(200));
            }
            conn.commitTrans();
        } catch (...) {
            // A failing rollback is swallowed so the original exception is the one rethrown.
            try { conn.rollbackTrans(); } catch (...) {}
            throw;
        }
        conn.close();
    } catch (...) {
        // conn is declared inside the try, so it is already destroyed when dropBooks runs; a
        // failing drop is swallowed so the original error propagates.
        try { dropBooks(name); } catch (...) {}
        throw;
    }
}
