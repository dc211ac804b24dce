/*
 * Sets up a new books database. It reads the schema script built into the resources and inserts
 * the first administrator with every function enabled. It runs a demo-rows script with the year
 * and user filled in, and maps table columns to the labels in the schema's trailing comments. Both
 * writing functions join a transaction the caller already holds, or else begin, commit or roll
 * back one of their own, and they rethrow any failure.
 */
#include "books.h"

#include <db/errors.h>
#include <db/field.h>
#include <db/server.h>
#include <sys/env.h>
#include <sys/password.h>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

QString BuiltInSchemaScript()
{
    QFile f(QStringLiteral(":/db/schema.sql"));
    // An unopenable resource throws DbError; the content is read as UTF-8.
    if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("找不到内置的数据库脚本"));
    return QString::fromUtf8(f.readAll());
}

void AddFirstAdministrator(Connection *conn, const QString &userId, const QString &password)
{
    // The code is checked trimmed, as it is stored. An empty code or one with control characters
    // throws before any transaction begins.
    if (userId.trimmed().isEmpty()) throw DbError(QStringLiteral("管理员代号不能为空"));
    if (hasControlCharacter(userId.trimmed(), false)) throw DbError(QStringLiteral("管理员代号含有控制字符，不能接受"));
    QSqlDatabase db = conn->database();
    // Only a transaction begun here is committed or rolled back here. Inside a caller's
    // transaction, the caller decides.
    const bool own = !conn->inTransaction();
    if (own) conn->beginTrans();
    try {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO PAS_M (pas_m_id, pass, remark, key_man, key_date, post) VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(userId.trimmed());
        q.addBindValue(hashPassword(password.trimmed()));
        q.addBindValue(QStringLiteral("系统管理员"));
        q.addBindValue(userId.trimmed());
        q.addBindValue(Connection::dateText(QDateTime::currentDateTime()));
        q.addBindValue(QStringLiteral("1"));
        if (!q.exec()) throw DbError(q.lastError().text());
        QSqlQuery funs(db);
        // One PAS_D row is added per FUN row, with every flag 'Y'. An empty FUN table leaves the
        // administrator with no rights rows.
        if (!funs.exec(QStringLiteral("SELECT fun_id, fun_name FROM FUN ORDER BY fun_id"))) throw DbError(funs.lastError().text());
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral(
            "INSERT INTO PAS_D (pas_m_id, fun_id, fun_name, enable, a, m, d, p, f, cost, prc, agree, cancel, other, share, reagree) "
            "VALUES (?, ?, ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"));
        while (funs.next()) {
            ins.addBindValue(userId.trimmed());
            ins.addBindValue(funs.value(0).toString());
            ins.addBindValue(funs.value(1).toString());
            if (!ins.exec()) throw DbError(ins.lastError().text());
        }
        if (own) conn->commitTrans();
    } catch (...) {
        // A failing rollback is swallowed, so the first error is the one rethrown.
        if (own) { try { conn->rollbackTrans(); } catch (...) {} }
        throw;
    }
}

void AddDemoRows(Connection *conn, const QString &script, const QString &user)
{
    // the user code goes into quoted texts: its quotes doubled
    const QString rows = QString(script)
                             .replace(QStringLiteral("{year}"), QString::number(Env::today().year()))
                             .replace(QStringLiteral("{user}"), QString(user).replace(QLatin1Char('\''), QStringLiteral("''")));
    // This follows the same transaction rule as AddFirstAdministrator.
    const bool own = !conn->inTransaction();
    if (own) conn->beginTrans();
    try {
        for (const QString &stmt : BooksServer::statementsOf(rows, conn->driver())) {
            QSqlQuery q(conn->database());
            // The error carries the first 200 characters of the failing statement to show where
            // the script stopped.
            if (!q.exec(stmt)) throw DbError(q.lastError().text() + QStringLiteral("\n") + stmt.left(200));
        }
        if (own) conn->commitTrans();
    } catch (...) {
        if (own) { try { conn->rollbackTrans(); } catch (...) {} }
        throw;
    }
}

QHash<QString, QString> SchemaColumnLabels(const QString &script)
{
    QHash<QString, QString> labels;
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE (\\w+)"));
    // A column line gives "table.column" in lower case mapped to the text after "--". For example,
    // "  pass VARCHAR(40) -- 密码" under PAS_M gives "pas_m.pass" → "密码". Types containing '-' don't
    // match, and lines without a comment are left out.
    static const QRegularExpression column(QStringLiteral("^\\s+(\\w+)\\s+[^-]*--\\s*(.+)$"));
    QString current;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        // Only lines that begin with upper-case "CREATE TABLE" switch the table. Column lines
        // count for that table until the next one.
        if (auto t = table.match(line); t.hasMatch()) { current = t.captured(1).toLower(); continue; }
        // Lines before the first table are skipped.
        if (current.isEmpty()) continue;
        if (auto c = column.match(line); c.hasMatch())
            labels.insert(current + QLatin1Char('.') + c.captured(1).toLower(), c.captured(2).trimmed());
    }
    return labels;
}
