/*
 * Writes one table's pending row changes inside a savepoint that is released only if every change
 * went through. Runs of two or more new rows go as one many-row insert when every value has a text
 * form; every other change goes through writeOne, using a prepared statement cached by its text.
 * Updates and deletes match their row by primary key plus the values as read, and any count of
 * rows touched other than one throws RowChangedError.
 */
#include "batchwriter.h"
#include "connection.h"
#include "decimal.h"
#include "errors.h"

#include <QSqlError>

#include <algorithm>
#include <cmath>

namespace {
// Invalid and null variants both count as no value.
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

// The columns a check of the whole row compares: a double may not come back as it
// was written, and a picture is not worth comparing.
bool wholeRowChecked(const BatchColumn &col)
{
    // Keys are already in the condition and identities are not compared. A float is compared only
    // when it has places, because parameter then binds it as fixed text, for example 2.5 at scale
    // 2 as "2.50".
    if (col.key || col.identity || col.type == FieldType::Blob) return false;
    return col.type != FieldType::Float || col.scale > 0;
}
} // namespace

BatchWriter::BatchWriter(Connection *conn, const TableInfo *table, QVector<BatchColumn> columns)
    : conn_(conn), table_(table), columns_(std::move(columns))
{
}

QString BatchWriter::staleText(const QString &table)
{
    return QStringLiteral("找不到要更新的行。自上次读取以来，某些值可能已被更改或删除。(%1)").arg(table);
}

QVariant BatchWriter::parameter(const Connection *conn, FieldType type, const QVariant &v, int scale)
{
    // A null still carries a type, so the driver binds a typed NULL; any type not listed is bound
    // as a null string.
    if (isNull(v)) {
        switch (type) {
        case FieldType::Integer: case FieldType::SmallInt: return QVariant(QMetaType::fromType<qlonglong>());
        case FieldType::Float: return QVariant(QMetaType::fromType<double>());
        case FieldType::Blob: return QVariant(QMetaType::fromType<QByteArray>());
        case FieldType::Boolean: return QVariant(QMetaType::fromType<bool>());
        default: return QVariant(QMetaType::fromType<QString>());
        }
    }
    switch (type) {
    case FieldType::Decimal:
        return Decimal::fromVariant(v).toFixed(Decimal::Scale);
    case FieldType::Float:
        // a decimal column of more places: its exact text, so the optimistic check matches
        return scale > 0 ? QVariant(QString::number(v.toDouble(), 'f', scale)) : v;
    case FieldType::DateTime:
        return Dialect::dateText(v.toDateTime());
    case FieldType::Boolean:
        return conn->dialect().boolParameter(v.toBool());
    default:
        return v;
    }
}

QSqlQuery &BatchWriter::statement(const QString &text)
{
    // Statements are cached by text for the writer's life, so changes of the same shape reuse one
    // prepared query; a failed prepare throws and caches nothing.
    auto it = prepared_.find(text);
    if (it != prepared_.end()) return it.value();
    QSqlQuery q(conn_->database());
    if (!q.prepare(text)) throw conn_->error(q.lastError());
    return prepared_.insert(text, q).value();
}

void BatchWriter::write(const QVector<BatchChange> &changes)
{
    if (changes.isEmpty()) return;
    Connection::Savepoint sp(conn_, true);
    // new rows that follow each other go together, in their order, between the other changes
    QVector<const BatchChange *> inserts;
    // For example, with Insert, Insert, Update, Insert, the first two inserts are tried as one
    // statement, then the update runs, then the last insert goes alone; a run that writeInserts
    // refuses goes row by row.
    auto writeInserted = [&] {
        if (inserts.size() > 1 && writeInserts(inserts)) inserts.clear();
        for (const BatchChange *c : inserts) writeOne(*c);
        inserts.clear();
    };
    for (const BatchChange &c : changes) {
        if (c.kind == BatchChange::Insert) {
            inserts.append(&c);
            continue;
        }
        writeInserted();
        writeOne(c);
    }
    writeInserted();
    // Each cached query is finished so that no result stays open when the savepoint is released.
    for (auto &q : prepared_) q.finish();
    sp.release();
}

namespace {

// A value in the text a statement of many rows carries for it, as parameter() binds
// it (a null string: NULL; empty text stays empty text); false when it has none.
bool bulkText(FieldType type, const QVariant &v, int scale, QString &out)
{
    // A null becomes a null QString, while a present value that converts to a null string is
    // turned into empty text below, so the two stay apart.
    if (isNull(v)) {
        out = QString();
        return true;
    }
    switch (type) {
    case FieldType::Blob:
        return false;
    case FieldType::Decimal:
        out = Decimal::fromVariant(v).toFixed(Decimal::Scale);
        return true;
    case FieldType::Float: {
        const double d = v.toDouble();
        // Infinity and NaN have no text a statement can carry.
        if (!std::isfinite(d)) return false;
        // Without places, a double is written with 17 significant digits so that it reads back the
        // same; for example, 0.1 becomes 0.10000000000000001.
        out = scale > 0 ? QString::number(d, 'f', scale) : QString::number(d, 'g', 17);
        return true;
    }
    case FieldType::Integer: case FieldType::SmallInt:
        out = QString::number(v.toLongLong());
        return true;
    case FieldType::Boolean:
        out = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    case FieldType::DateTime:
        out = Dialect::dateText(v.toDateTime());
        return true;
    default:
        out = v.toString();
        if (out.isNull()) out = QLatin1String("");
        return true;
    }
}

} // namespace

bool BatchWriter::writeInserts(const QVector<const BatchChange *> &rows)
{
    // the columns every row writes: the identity only where no row brings its own value
    QVector<const BatchColumn *> cols;
    const BatchColumn *identity = nullptr;
    for (const BatchColumn &col : columns_) {
        if (col.identity) {
            // If any row brings its own identity value, the whole run goes row by row; otherwise
            // the identity column is left out and the database numbers each row.
            for (const BatchChange *c : rows)
                if (!isNull(c->cur->value(col.index))) return false;
            identity = &col;
            continue;
        }
        cols.append(&col);
    }
    QStringList names;
    QVector<FieldType> types;
    for (const BatchColumn *col : cols) {
        names << col->name;
        types << col->type;
    }
    // every text first: a value without one leaves the rows to go one by one
    QVector<QStringList> texts(cols.size());
    for (QStringList &t : texts) t.reserve(rows.size());
    for (const BatchChange *c : rows) {
        for (int i = 0; i < cols.size(); ++i) {
            QString text;
            // Every text is built before anything is sent, so a false return leaves nothing
            // written.
            if (!bulkText(cols[i]->type, c->cur->value(cols[i]->index), cols[i]->scale, text)) return false;
            texts[i] << text;
        }
    }
    const bool numbered = identity && !table_->identityColumn.isEmpty();
    QVector<qint64> ids;
    QSqlDatabase db = conn_->database();
    const QSqlError e = conn_->dialect().insertRows(db, table_->name, names, types, texts, numbered ? identity->name : QString(),
                                                    numbered ? &ids : nullptr, [this](const QString &text) { conn_->aboutToSend(text); });
    if (e.isValid()) throw conn_->error(e);
    if (numbered)
        for (int r = 0; r < rows.size(); ++r) rows[r]->cur->set(identity->index, ids.value(r));
    return true;
}

void BatchWriter::writeOne(const BatchChange &c)
{
    const Dialect &d = conn_->dialect();
    const RowCells &cur = *c.cur;
    const RowCells &orig = *c.orig;
    QStringList where;
    QVariantList params;
    // the row as it was read: its key, and for the optimistic check the values named
    auto addKey = [&] {
        // Each key column is matched by name regardless of case; a key missing from the columns
        // throws before any statement is sent for this change.
        for (const QString &pk : table_->primaryKey) {
            const BatchColumn *col = nullptr;
            for (const BatchColumn &bc : columns_) if (bc.name.compare(pk, Qt::CaseInsensitive) == 0) col = &bc;
            if (!col) throw DbError(QStringLiteral("%1: 查询中缺少主键字段 '%2'").arg(table_->name, pk));
            const QVariant o = orig.value(col->index);
            // An original null key is matched with IS NULL, since a comparison with NULL never
            // holds.
            if (isNull(o)) where << col->name + QStringLiteral(" IS NULL");
            else { where << d.sameValueCondition(col->name, col->type); params << parameter(conn_, col->type, o, col->scale); }
        }
    };
    auto addCheck = [&](const BatchColumn &col) {
        const QVariant o = orig.value(col.index);
        if (isNull(o)) where << col.name + QStringLiteral(" IS NULL");
        else { where << d.sameValueCondition(col.name, col.type); params << parameter(conn_, col.type, o, col.scale); }
    };
    QString text;
    if (c.kind == BatchChange::Delete) {
        // A delete checks every other column as read, whether or not it changed, except blobs,
        // memos and floats.
        addKey();
        // a row another workstation changed meanwhile is not deleted unseen
        for (const BatchColumn &col : columns_)
            if (!col.key && !col.identity && col.type != FieldType::Blob && col.type != FieldType::Memo && col.type != FieldType::Float)
                addCheck(col);
        text = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_->name, where.join(QStringLiteral(" AND ")));
    } else if (c.kind == BatchChange::Insert) {
        QStringList names, marks;
        for (const BatchColumn &col : columns_) {
            const QVariant v = cur.value(col.index);
            if (col.identity && isNull(v)) continue;
            names << col.name;
            marks << QStringLiteral("?");
            params << parameter(conn_, col.type, v, col.scale);
        }
        text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_->name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (!table_->identityColumn.isEmpty()) text += d.returningIdentity(table_->identityColumn);
    } else {
        QStringList sets;
        QVector<const BatchColumn *> checks;
        for (const BatchColumn &col : columns_) {
            const QVariant v = cur.value(col.index);
            const QVariant o = orig.value(col.index);
            // Two values are the same when both are null or both compare equal. Equal values of a
            // different type are skipped too, except in a blob column, which is written again.
            const bool same = isNull(v) == isNull(o) && (isNull(v) || compareValues(v, o, false) == 0);
            if (same && v.metaType() == o.metaType()) continue;
            if (same && col.type != FieldType::Blob) continue;
            sets << col.name + QStringLiteral(" = ?");
            params << parameter(conn_, col.type, v, col.scale);
            // Changed columns other than blobs, memos and keys are also checked as read.
            if (col.type != FieldType::Blob && col.type != FieldType::Memo && !col.key) checks << &col;
        }
        // If nothing changed, no statement is sent and no stale check is made either.
        if (sets.isEmpty()) return;
        // The parameters follow the marks: the new values first, then the key, then the checks.
        addKey();
        // a row changed meanwhile by another workstation no longer matches what we read
        for (const BatchColumn &col : columns_) {
            if (col.key || checks.contains(&col)) continue;
            // alwaysChecked adds one slot whatever changed; wholeRow adds every column that
            // wholeRowChecked accepts.
            if (col.index == c.alwaysChecked || (c.wholeRow && wholeRowChecked(col))) checks << &col;
        }
        for (const BatchColumn *col : checks) addCheck(*col);
        text = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_->name, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }
    QSqlQuery &q = statement(text);
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
    conn_->aboutToSend(text);
    if (!q.exec()) throw conn_->error(q.lastError());
    if (c.kind != BatchChange::Insert) {
        // Zero rows means the row was changed or removed since it was read; more than one is
        // refused the same way.
        if (q.numRowsAffected() != 1) throw RowChangedError(staleText(table_->name));
        return;
    }
    if (table_->identityColumn.isEmpty()) return;
    const QVariant id = d.newIdentity(q);
    for (const BatchColumn &col : columns_)
        if (col.identity && id.isValid()) {
            if (c.cur->isNull(col.index)) c.cur->set(col.index, id.toLongLong());
        }
}
