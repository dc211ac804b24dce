/*
 * Checks before login that a set of books can be used, and returns a reason a user can act on when
 * it cannot; an empty string means usable. BooksProblem registers a throwaway Qt connection under
 * a unique name and hands it to the SQLite or PostgreSQL check, chosen by the settings' driver. It
 * then closes and removes that connection, so none outlives the check. The SQLite check goes from
 * the file existing, to opening it, to reading the user table, to a write that is rolled back. The
 * PostgreSQL check stops after reading the user table.
 */
#include "books_check.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// SQLite's own result codes, as its driver reports them
const QString SqliteReadOnly = QStringLiteral("8");
const QString SqliteNotADatabase = QStringLiteral("26");

// The file is the set's name plus ".db" inside the data folder: database "acme" with folder
// "/data" gives "/data/acme.db". Existence is checked before opening because SQLite's default open
// creates a missing file as an empty database instead of failing.
QString sqliteProblem(const ConnectionSettings &s, QSqlDatabase &db)
{
    const QString name = s.database;
    const QString file = QDir(s.dataFolder).filePath(name + QStringLiteral(".db"));
    const QFileInfo fi(file);
    if (!fi.exists() || !fi.isFile())
        return QStringLiteral("套帐 %1 的文件 %2 不存在").arg(name, QDir::toNativeSeparators(file));
    db.setDatabaseName(file);
    if (!db.open())
        return QStringLiteral("套帐 %1 的文件 %2 无法打开：%3").arg(name, QDir::toNativeSeparators(file), db.lastError().text());
    QSqlQuery q(db);
    // A failed count picks its message by cause. Code 26 means the file is not a database. An
    // error text containing "no such table" means a database without the user table. Anything else
    // is reported with the engine's own text.
    if (!q.exec(QStringLiteral("select count(*) from PAS_M"))) {
        if (q.lastError().nativeErrorCode() == SqliteNotADatabase)
            return QStringLiteral("套帐 %1 的文件 %2 不是数据库文件（已损坏，或不是本系统的套帐）")
                .arg(name, QDir::toNativeSeparators(file));
        if (!q.lastError().text().contains(QLatin1String("no such table"), Qt::CaseInsensitive))
            return QStringLiteral("套帐 %1 的文件 %2 无法读取：%3").arg(name, QDir::toNativeSeparators(file), q.lastError().text());
        return QStringLiteral("套帐 %1（文件 %2）不是本系统的套帐：没有用户表 PAS_M")
            .arg(name, QDir::toNativeSeparators(file));
    }
    q.finish();
    // the login writes its LOGO row: a set of books nobody may write cannot be logged into
    // (a write of the header's own value, rolled back: nothing changes)
    QSqlQuery w(db);
    int version = 0;
    // The current user_version is read so that the write below stores the same value back.
    if (w.exec(QStringLiteral("PRAGMA user_version")) && w.next()) version = w.value(0).toInt();
    w.finish();
    QString problem;
    if (w.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (!w.exec(QStringLiteral("PRAGMA user_version = %1").arg(version))) {
            const QSqlError e = w.lastError();
            if (e.nativeErrorCode() == SqliteReadOnly || e.text().contains(QLatin1String("readonly"), Qt::CaseInsensitive))
                problem = QStringLiteral("套帐 %1 是只读的：文件 %2 或它所在的目录 %3 不可写，无法登录。请让管理员给予写入权限")
                              .arg(name, QDir::toNativeSeparators(file), QDir::toNativeSeparators(fi.absolutePath()));
        }
        w.exec(QStringLiteral("ROLLBACK"));
    } else if (w.lastError().nativeErrorCode() == SqliteReadOnly) {
        problem = QStringLiteral("套帐 %1 是只读的：文件 %2 或它所在的目录 %3 不可写，无法登录。请让管理员给予写入权限")
                      .arg(name, QDir::toNativeSeparators(file), QDir::toNativeSeparators(fi.absolutePath()));
    }
    // busy with another workstation's write: usable all the same
    return problem;
}

// Only connecting and reading the user table are tried here, with no write, so an empty result
// says nothing about write permission on this engine.
QString postgresProblem(const ConnectionSettings &s, QSqlDatabase &db)
{
    const QString name = s.database;
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(name);
    if (!db.open())
        return QStringLiteral("套帐 %1 无法连接（服务器 %2，用户 %3）：%4")
            .arg(name, s.host, s.user, db.lastError().text().trimmed());
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select count(*) from PAS_M")))
        return QStringLiteral("套帐 %1 无法读取用户表 PAS_M（不是本系统的套帐，或用户 %2 没有读取权限）：%3")
            .arg(name, s.user, q.lastError().text().trimmed());
    return QString();
}

} // namespace

QString BooksProblem(const ConnectionSettings &settings)
{
    // A UUID-based name keeps the check apart from every other registered Qt connection, including
    // a concurrent check.
    const QString connName = QStringLiteral("qx_check_") + QUuid::createUuid().toString(QUuid::Id128);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            settings.driver == Driver::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), connName);
        problem = settings.driver == Driver::SQLite ? sqliteProblem(settings, db) : postgresProblem(settings, db);
        db.close();
    }
    // The braces above end db's lifetime first; Qt reports a connection as still in use when
    // removeDatabase runs while a QSqlDatabase handle to it is alive.
    QSqlDatabase::removeDatabase(connName);
    return problem;
}
