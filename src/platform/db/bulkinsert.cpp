#include "bulkinsert.h"

#include "batchwriter.h"
#include "connection.h"
#include "errors.h"

#include <QSqlError>

#include <algorithm>

BulkInsert::BulkInsert(Connection *conn, const QString &table, const QStringList &columns)
    : conn_(conn), table_(table), full_(conn->database())
{
    const TableInfo *info = conn->tableInfo(table);
    if (!info) throw DbError(QStringLiteral("表 %1 不存在").arg(table));
    table_ = info->name;
    for (const QString &name : columns) {
        const ColumnInfo *c = info->column(name);
        if (!c) throw DbError(QStringLiteral("%1: 没有字段 '%2'").arg(table, name));
        BatchColumn bc;
        bc.name = c->name;
        bc.index = int(columns_.size());
        bc.type = c->type;
        bc.scale = c->scale;
        columns_.append(bc);
        names_ << c->name;
    }
    // both engines take well over 30,000 bound values in one statement; a few
    // hundred rows already make the round trips a small part of the time
    rowsPer_ = std::clamp(30000 / int(std::max<qsizetype>(1, columns.size())), 1, 500);
}

QString BulkInsert::statementFor(int rows) const
{
    QString one = QStringLiteral("(");
    for (int i = 0; i < names_.size(); ++i) one += i ? QStringLiteral(",?") : QStringLiteral("?");
    one += QLatin1Char(')');
    QString text = QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" (") + names_.join(QLatin1Char(',')) +
                   QStringLiteral(") VALUES ");
    text.reserve(text.size() + rows * (one.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r) text += QLatin1Char(',');
        text += one;
    }
    return text;
}

void BulkInsert::add(const QVariantList &row)
{
    if (row.size() != columns_.size())
        throw DbError(QStringLiteral("%1: 一行有 %2 个值，应为 %3 个").arg(table_).arg(row.size()).arg(columns_.size()));
    for (int i = 0; i < row.size(); ++i) {
        const BatchColumn &c = columns_[i];
        pending_ << BatchWriter::parameter(conn_, c.type, row[i], c.scale);
    }
    if (pending_.size() >= rowsPer_ * columns_.size()) flush();
}

void BulkInsert::flush()
{
    const int rows = int(pending_.size() / std::max<qsizetype>(1, columns_.size()));
    if (rows == 0) return;
    QSqlQuery partial(conn_->database());
    QSqlQuery *q = &full_;
    if (rows == rowsPer_) {
        if (!fullPrepared_) {
            if (!full_.prepare(statementFor(rows))) throw conn_->error(full_.lastError());
            fullPrepared_ = true;
        }
    } else {
        if (!partial.prepare(statementFor(rows))) throw conn_->error(partial.lastError());
        q = &partial;
    }
    for (int i = 0; i < pending_.size(); ++i) q->bindValue(i, pending_[i]);
    const bool ok = q->exec();
    pending_.clear();
    if (!ok) throw conn_->error(q->lastError());
    q->finish();
    written_ += rows;
}
