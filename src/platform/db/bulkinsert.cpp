/*
 * Gathers new rows for one table as one text list per column, and writes them through the
 * dialect's insertRows once rowsPerStatement rows have gathered, or when flush is called. The
 * constructor resolves the table and column names against the connection's layout, so the stored
 * spellings are used. add converts each value with textOf and passes the row to addTexts, which
 * appends one text to each column's list. flush swaps the lists out, sends them with
 * conn_->aboutToSend as the hook, and counts the rows as written only after success.
 */
#include "bulkinsert.h"

#include "connection.h"
#include "decimal.h"
#include "errors.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <utility>

BulkInsert::BulkInsert(Connection *conn, const QString &table, const QStringList &columns) : conn_(conn)
{
    const TableInfo *info = conn->tableInfo(table);
    if (!info) throw DbError(QStringLiteral("表 %1 不存在").arg(table));
    table_ = info->name;
    for (const QString &name : columns) {
        const ColumnInfo *c = info->column(name);
        if (!c) throw DbError(QStringLiteral("%1: 没有字段 '%2'").arg(table, name));
        // BatchColumn records the column's position, type and scale. names_ and types_ are
        // parallel lists of the same columns in the same order, as insertRows takes them.
        if (c->type == FieldType::Blob) throw DbError(QStringLiteral("字段 '%1' 不能成批写入").arg(c->name));
        BatchColumn bc;
        bc.name = c->name;
        bc.index = int(columns_.size());
        bc.type = c->type;
        bc.scale = c->scale;
        columns_.append(bc);
        names_ << c->name;
        types_ << c->type;
    }
    // One list per column; all lists have the same length, the number of pending rows.
    values_.resize(columns_.size());
}

int BulkInsert::rowsPerStatement() const { return conn_->dialect().rowsPerInsert(); }

// Invalid and null values give a null QString. Decimal columns always use Decimal::Scale places;
// the scale argument only shapes Float text. For example, 2.5 with scale 2 gives "2.50", and with
// scale 0 gives "2.5" through 'g' with 17 significant digits.
QString BulkInsert::textOf(FieldType type, const QVariant &v, int scale)
{
    if (!v.isValid() || v.isNull()) return QString();
    switch (type) {
    case FieldType::DateTime:
        return Dialect::dateText(v.toDateTime());
    case FieldType::Decimal:
        return Decimal::fromVariant(v).toFixed(Decimal::Scale);
    case FieldType::Integer: case FieldType::SmallInt:
        return QString::number(v.toLongLong());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Float: {
        const double d = v.toDouble();
        // NaN and infinity have no column text, so they throw here instead of reaching the
        // statement.
        if (!std::isfinite(d)) throw DbError(QStringLiteral("数值 %1 无效").arg(d));
        // a decimal column of more places: its exact text, as the batch writer binds it
        return scale > 0 ? QString::number(d, 'f', scale) : QString::number(d, 'g', 17);
    }
    default: {
        // Empty text becomes a null string, so it is written as NULL, as a field's empty text is.
        const QString s = v.toString();
        return s.isEmpty() ? QString() : s;
    }
    }
}

void BulkInsert::add(const QVariantList &row)
{
    if (row.size() != columns_.size())
        throw DbError(QStringLiteral("一行有 %1 个值，应为 %2 个").arg(row.size()).arg(columns_.size()));
    QStringList texts;
    texts.reserve(row.size());
    for (int i = 0; i < row.size(); ++i) texts << textOf(columns_[i].type, row[i], columns_[i].scale);
    addTexts(texts);
}

void BulkInsert::addTexts(const QStringList &row)
{
    if (row.size() != columns_.size())
        throw DbError(QStringLiteral("一行有 %1 个值，应为 %2 个").arg(row.size()).arg(columns_.size()));
    for (int i = 0; i < row.size(); ++i) values_[i] << row[i];
    // If rowsPerInsert is 500, the 500th call writes all 500 rows in one statement; a remaining
    // tail of fewer rows waits for flush.
    if (++pending_ >= rowsPerStatement()) flush();
}

void BulkInsert::flush()
{
    if (pending_ == 0) return;
    const int rows = pending_;
    // The buffer and pending_ are reset before the write. If insertRows fails, those rows are gone
    // from the buffer: a later flush does not resend them, and written never counts them.
    const QVector<QStringList> values = std::exchange(values_, QVector<QStringList>(names_.size()));
    pending_ = 0;
    QSqlDatabase db = conn_->database();
    const QSqlError e = conn_->dialect().insertRows(db, table_, names_, types_, values, QString(), nullptr,
                                                    [this](const QString &text) { conn_->aboutToSend(text); });
    if (e.isValid()) throw conn_->error(e);
    written_ += rows;
}
