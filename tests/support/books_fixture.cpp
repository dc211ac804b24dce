/*
 * Makes one set of books per test program on the engine the environment selects, under a random
 * name, and readies it for each test. sharedBooks creates the books on first use and keeps their
 * name in a file-level variable, which dropSharedBooks later uses to drop them and then clears.
 * BooksTest::SetUp resets the program's global messages, creates the data modules, points the
 * cached connection at the shared books and empties every table, restoring only the FUN rows from
 * the schema script; TearDown destroys the modules. The remaining helpers run SQL on that
 * connection, write a settings file, set sign-in paths and fill rights rows.
 */
#include "books_fixture.h"

#include <books.h>
#include <datamodules.h>
#include <globals.h>
#include <pub_unit.h>
#include <QFile>
#include <db/dataset.h>
#include <db/errors.h>
#include <db/field.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace testing_support {

namespace {
// A function-local static, so the folder is made on first use and lasts for the whole run;
// QTemporaryDir removes it when it is destroyed at exit.
QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}
// The name of the books this program created, in the case the server stores it; empty means none
// has been created yet or they have been dropped.
QString created;

} // namespace

void dropSharedBooks()
{
    if (created.isEmpty()) return;
    // Any error while dropping is swallowed and the name is cleared anyway, so a second call
    // returns at once.
    try {
        BooksServer::create(serverSettings())->dropBooks(created);
    } catch (...) {
    }
    created.clear();
}

bool onPostgres()
{
    // Any other value, or none at all, means SQLite.
    return qEnvironmentVariable("QX_TEST_DRIVER").compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0;
}

QString dataFolder() { return tempDir().path(); }

ConnectionSettings serverSettings()
{
    ConnectionSettings s;
    if (onPostgres()) {
        s.driver = Driver::PostgreSQL;
        s.host = qEnvironmentVariable("QX_PG_HOST", QStringLiteral("localhost"));
        // An unset or non-numeric QX_PG_PORT reads as 0 and falls back to 5432.
        s.port = qEnvironmentVariableIntValue("QX_PG_PORT") ? qEnvironmentVariableIntValue("QX_PG_PORT") : 5432;
        s.user = qEnvironmentVariable("QX_PG_USER", QStringLiteral("postgres"));
        s.password = qEnvironmentVariable("QX_PG_PASSWORD");
    } else {
        s.driver = Driver::SQLite;
        s.dataFolder = dataFolder();
    }
    return s;
}

const QString &sharedBooks()
{
    if (created.isEmpty()) {
        // A prefix and the first 12 hex digits of a random UUID give each run a distinct name.
        QString name = QStringLiteral("velta_t") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        auto server = BooksServer::create(serverSettings());
        server->createBooks(name, BuiltInSchemaScript());
        // PostgreSQL folds unquoted names to lower case, so the lowered name is kept; it is set
        // only after createBooks returns, so a throw leaves it empty and the next call tries
        // again.
        created = onPostgres() ? name.toLower() : name;
    }
    return created;
}

bool useProgramFolder(const QString &folder)
{
    QFile ini(folder + QStringLiteral("/velta.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    const ConnectionSettings s = serverSettings();
    // The file takes the SQLite data folder, or for PostgreSQL the user, password and host:port.
    if (s.driver == Driver::SQLite)
        ini.write(QStringLiteral("[connection]\ndriver=sqlite\nsource=%1\n").arg(s.dataFolder).toUtf8());
    else
        ini.write(QStringLiteral("[connection]\ndriver=postgres\nveltaname=%1\npassword=%2\nsource=%3:%4\n")
                      .arg(s.user, s.password, s.host).arg(s.port).toUtf8());
    ini.close();
    ReadSettings(folder);
    OtherMsg.Starting = false;
    return true;
}

void signInFrom(const QString &folder, const QString &user)
{
    // The trailing slash lets other paths be appended directly, as bmp/ is here.
    AppMsg.AppPath = folder + QStringLiteral("/");
    AppMsg.BmpPath = AppMsg.AppPath + QStringLiteral("bmp/");
    AppMsg.UserId = user;
    AppMsg.DbName = QStringLiteral("velta_x");
}

QString enabledFlags(std::initializer_list<QWidget *> widgets)
{
    QString s;
    for (QWidget *w : widgets) s += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

QStringList tableNames(Connection *conn)
{
    QStringList tables;
    QSqlQuery q(conn->database());
    // SQLite's own sqlite_ tables are left out; on PostgreSQL only tables of the current schema
    // count.
    if (conn->driver() == Driver::SQLite)
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
    else
        q.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"));
    while (q.next()) tables << q.value(0).toString();
    return tables;
}

void resetBooks(Connection *conn)
{
    QSqlDatabase db = conn->database();
    const QStringList tables = tableNames(conn);
    // PostgreSQL empties every table in one TRUNCATE, restarting their sequences, and throws on
    // failure; SQLite deletes table by table and ignores errors.
    if (conn->driver() == Driver::PostgreSQL) {
        QSqlQuery t(db);
        if (!t.exec(QStringLiteral("TRUNCATE ") + tables.join(QStringLiteral(", ")) + QStringLiteral(" RESTART IDENTITY")))
            throw DbError(t.lastError().text());
    } else {
        for (const QString &t : tables) QSqlQuery(db).exec(QStringLiteral("DELETE FROM ") + t);
    }
    // the function rows come with every set of books
    for (const QString &stmt : BooksServer::statementsOf(BuiltInSchemaScript(), conn->driver()))
        if (stmt.startsWith(QLatin1String("INSERT INTO FUN"), Qt::CaseInsensitive)) {
            QSqlQuery ins(db);
            if (!ins.exec(stmt)) throw DbError(ins.lastError().text());
        }
}

} // namespace testing_support

using namespace testing_support;

void BooksTest::SetUp()
{
    // Globals are reset before the data modules are created; the cached connection is then pointed
    // at the shared books, created here on first use, and emptied last.
    OtherMsg = TotherMsg();
    AppMsg = TAppMsg();
    CreateDataModules(QCoreApplication::instance());
    cache->conn->setSettings(BooksServer::create(serverSettings())->settingsFor(sharedBooks()));
    resetBooks(cache->conn);
}

void BooksTest::TearDown()
{
    DestroyDataModules();
}

Connection *BooksTest::conn() { return cache->conn; }

std::unique_ptr<Connection> BooksTest::secondConnection()
{
    // A new Connection with the cached one's settings, owned by the caller.
    auto c = std::make_unique<Connection>();
    c->setSettings(cache->conn->settings());
    return c;
}

void BooksTest::exec(const QString &sql) { conn()->execute(sql); }

QVariant BooksTest::scalar(const QString &sql)
{
    QSqlQuery q(conn()->database());
    if (!q.exec(sql)) throw DbError(q.lastError().text());
    // A statement that returns no row gives an empty QVariant; a failing one throws DbError with
    // the driver's text.
    return q.next() ? q.value(0) : QVariant();
}

int BooksTest::count(const QString &table, const QString &where)
{
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)).toInt();
}

QStringList BooksTest::rows(const QString &sql)
{
    DataSet q(nullptr, conn());
    q.setLockType(LockType::Optimistic);
    q.setSql(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (Field *f : q.fields()) {
            // Dates drop their time, and floats and decimals print with up to 12 significant
            // digits.
            if (f->isNull()) cells << QStringLiteral("-");
            else if (f->dataType() == FieldType::DateTime) cells << f->asDateTime().toString(QStringLiteral("yyyy-MM-dd"));
            else if (f->dataType() == FieldType::Float || f->dataType() == FieldType::Decimal)
                cells << QString::number(f->asFloat(), 'g', 12);
            else cells << f->asString();
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void BooksTest::rights(const QString &code, const QString &letters)
{
    // Turns letter i of the letters into a quoted SQL literal.
    auto l = [&](int i) { return QStringLiteral("'%1'").arg(quoted(letters.mid(i, 1))); };
    // Deleting first makes a repeat call replace the user's rights for the code rather than add a
    // second row.
    exec(QStringLiteral("DELETE FROM PAS_D WHERE pas_m_id = '%1' AND fun_id = '%2'").arg(quoted(AppMsg.UserId), quoted(code)));
    exec(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, enable, a, m, d, p, f, agree, cancel, other) VALUES "
                        "('%1', '%2', 'Y', %3, %4, %5, %6, %7, %8, %9, %10)")
             .arg(quoted(AppMsg.UserId), quoted(code), l(0), l(1), l(2), l(3), l(4), l(5), l(6)).arg(l(7)));
    // The cached rights are reread so the new row takes effect.
    OpenSQL(cache->pas_d, QStringLiteral("select * from PAS_D "));
}
