#include "pub_unit.h"
#include "datamodules.h"

#include <db/connection.h>
#include <db/errors.h>
#include <db/format.h>
#include <db/field.h>
#include <ui/application.h>
#include <ui/messages.h>
#include <QRegularExpression>

#include <memory>

QString Format(const QString &tmpl, const QVariantList &args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < tmpl.size(); ++i) {
        QChar c = tmpl[i];
        if (c != QLatin1Char('%') || i + 1 >= tmpl.size()) { out += c; continue; }
        QChar k = tmpl[i + 1];
        if (k == QLatin1Char('%')) { out += QLatin1Char('%'); ++i; continue; }
        if (k != QLatin1Char('s') && k != QLatin1Char('d')) { out += c; continue; }
        if (next >= args.size()) throw DbError(QStringLiteral("格式参数不足: ") + tmpl);
        const QVariant v = args[next++];
        if (k == QLatin1Char('d')) out += QString::number(v.toLongLong());
        else if (v.metaType().id() == QMetaType::QDateTime) out += quoted(Connection::dateText(v.toDateTime()));
        else if (v.metaType().id() == QMetaType::QDate) out += quoted(Connection::dateText(v.toDate()));
        else if (v.metaType() == QMetaType::fromType<Decimal>()) out += v.value<Decimal>().toString();
        else out += quoted(v.toString());
        ++i;
    }
    return out;
}

void OpenSQL(DataSet *query, const QString &sql)
{
    query->close();
    query->setSql(sql);
    query->open();
}

void OpenSQL(DataSet *query, const QString &sql, const QVariantList &parameters)
{
    query->close();
    query->setSql(sql);
    query->setParameters(parameters);
    query->open();
}

namespace {
// A throw-away query on the shared connection, written at once if ever written.
std::unique_ptr<DataSet> scratch(const QString &sql)
{
    auto q = std::make_unique<DataSet>(nullptr, cache->conn);
    q->setLockType(LockType::Optimistic);
    q->setSql(sql);
    return q;
}
} // namespace

bool ExistsSQL(const QString &sql)
{
    auto q = scratch(sql);
    q->open();
    return !q->isEmpty();
}

void CheckFilterText(const QString &caption, const QString &text)
{
    // a NUL would cut the statement short, a line break would split the lines a saved
    // query is kept in; no filter value holds one
    if (hasControlCharacter(text, false))
        throw DbError(QString(caption).remove(QLatin1Char(' ')).remove(QChar(0x3000)) + QStringLiteral("含有控制字符，不能接受"));
}

bool LocateAgain(DataSet *ds, const QString &fields, const QVariant &values)
{
    if (ds->locate(fields, values, CaseInsensitive)) return true;
    ds->close();
    ds->open();
    return ds->locate(fields, values, CaseInsensitive);
}

void NumberPattern(const QString &sql, const QString &field, QString &result)
{
    const int p = sql.lastIndexOf(QLatin1Char('\''));
    if (p < 0) return;
    const QString base = sql.left(p);
    result = base + QStringLiteral("[0-9][0-9][0-9][0-9]'");
    if (!field.isEmpty()) result += QStringLiteral(" order by cast ( ") + field + QStringLiteral(" as float )");
}

namespace {

// A numbering statement as the documents write it, "select <number> from <table> where
// <number> like '<prefix>'": its number column, and the range of texts that begin with
// the prefix ("" when the statement has another shape). The range lets the number's
// index find the prefix's numbers on every engine, where the pattern alone is tried on
// each number of the table; codes compare without letter case on both engines, so the
// range is bounded by the prefix's own text.
QString numberRange(const QString &sql, QString &field)
{
    static const QRegularExpression shape(
        QStringLiteral("^\\s*select\\s+(\\w+)\\s+from\\s+\\w+\\s+where\\s+(\\w+)\\s+like\\s+'([0-9A-Za-z]+)'\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(sql);
    if (!m.hasMatch() || m.captured(1).compare(m.captured(2), Qt::CaseInsensitive) != 0) return QString();
    field = m.captured(1);
    const QString prefix = m.captured(3).toLower();
    QString past = prefix;
    past.back() = QChar(past.back().unicode() + 1);
    return QStringLiteral(" and %1 >= '%2' and %1 < '%3'").arg(field, prefix, past);
}

} // namespace

void LastNumber(const QString &sql, QString &result)
{
    QString field;
    const QString range = numberRange(sql, field);
    auto q = scratch(QString());
    if (field.isEmpty()) {
        // another shape: the number column is the one the statement reads
        QString text;
        NumberPattern(sql, QString(), text);
        q->setSql(text);
        q->open();
        field = q->fieldCount() > 0 ? q->field(0)->fieldName() : QString();
    }
    QString ordered;
    NumberPattern(sql, QString(), ordered);
    ordered += range;
    if (!field.isEmpty()) ordered += QStringLiteral(" order by cast ( ") + field + QStringLiteral(" as float )");
    OpenSQL(q.get(), ordered);
    if (q->isEmpty()) {
        result = QStringLiteral("no");
        return;
    }
    q->last();
    result = q->field(0)->asString();
}

void DateToNo(QString &result, const QDate &date)
{
    auto two = [](int n) { return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n); };
    result = yearText(date.year()) + two(date.month()) + two(date.day());
}

void TableOfSQL(const QString &sql, QString &table)
{
    table.clear();
    if (sql.isEmpty()) return;
    const int p = sql.toUpper().indexOf(QLatin1String("FROM"));
    if (p < 0) return;
    auto trimmed = [](const QString &s) {
        int a = 0, b = s.size();
        while (a < b && s[a].unicode() <= 32) ++a;
        while (b > a && s[b - 1].unicode() <= 32) --b;
        return s.mid(a, b - a);
    };
    QString name;
    for (int i = p + 4; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // a line break ends the name as a blank does: a statement the query builder
        // handed back has its conditions on lines of their own after the table
        if ((c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) && !name.isEmpty()) {
            table = name;
            return;
        }
        name = trimmed(name + c);
    }
    table = trimmed(name).toUpper();
}

namespace {
// Saves the fields of the current record (or of every row), re-opens the query empty on
// its table and appends one record per saved row with those values.
void copyRecords(DataSet *query, const QVector<Field *> &fields, bool all, bool skipEmpty)
{
    auto rowValues = [&] {
        QVariantList v;
        for (Field *f : fields) v << f->value();
        return v;
    };
    QList<QVariantList> saved;
    if (!all) {
        saved << rowValues();
    } else {
        const int n = query->recordCount();
        query->first();
        for (int k = 0; k < n; ++k) {
            saved << rowValues();
            query->next();
        }
    }
    QString table;
    TableOfSQL(query->sql(), table);
    OtherMsg.SqlText = QStringLiteral("select * from ") + table + QStringLiteral(" where 1=2 ");
    OpenSQL(query, OtherMsg.SqlText);
    // appended, so the copies keep the order of their originals
    for (const QVariantList &row : saved) {
        query->append();
        for (int i = 0; i < fields.size(); ++i) {
            if (skipEmpty && (!row[i].isValid() || row[i].isNull())) continue;
            fields[i]->setValue(row[i]);
        }
    }
}
} // namespace

void CopyData(DataSet *query, int first, int last, bool all)
{
    QVector<Field *> fields;
    for (int i = first; i <= last; ++i) fields << query->field(i);
    copyRecords(query, fields, all, false);
}

void CopyColumns(DataSet *query, const QStringList &columns, bool all, bool assignEmpty)
{
    QVector<Field *> fields;
    for (const QString &name : columns) fields << query->fieldByName(name);
    copyRecords(query, fields, all, !assignEmpty);
}

void DeleteAll(DataSet *ds)
{
    ds->first();
    while (!ds->eof()) ds->deleteRecord();
}

// Comparisons as the platform's variants make them: a null differs from 0 and is
// never less than anything.
namespace {
struct QuietWalk {
    explicit QuietWalk(DataSet *d) : ds(d) { ds->disableControls(); }
    ~QuietWalk() { ds->enableControls(); }
    DataSet *ds;
};
} // namespace

bool AllZero(DataSet *ds, const QString &field, bool emptyIsZero)
{
    // the walk moves the cursor: the grid showing the set is brought up to date once, after it
    QuietWalk quiet(ds);
    bool result = true;
    Field *f = ds->fieldByName(field);
    ds->first();
    while (!ds->eof()) {
        if (f->isNull() ? !emptyIsZero : compareValues(f->value(), QVariant(0)) != 0) result = false;
        ds->next();
    }
    return result;
}

bool AllCovered(DataSet *ds, const QString &field1, const QString &field2)
{
    // the walk moves the cursor: the grid showing the set is brought up to date once, after it
    QuietWalk quiet(ds);
    bool result = true;
    Field *a = ds->fieldByName(field1);
    Field *b = ds->fieldByName(field2);
    ds->first();
    while (!ds->eof()) {
        if (!a->isNull() && !b->isNull() && compareValues(a->value(), b->value()) < 0) result = false;
        ds->next();
    }
    return result;
}

bool AnyEmpty(DataSet *ds, const QString &field)
{
    // the walk moves the cursor: the grid showing the set is brought up to date once, after it
    QuietWalk quiet(ds);
    bool result = false;
    Field *f = ds->fieldByName(field);
    ds->first();
    while (!ds->eof()) {
        if (f->isNull() || f->asString().isEmpty()) result = true;
        ds->next();
    }
    return result;
}

QString NextDocumentNumber(const QString &likeTemplate, const QDate &date)
{
    QString prefix;
    DateToNo(prefix, date);
    OtherMsg.SqlText = Format(likeTemplate, {prefix});
    LastNumber(OtherMsg.SqlText, OtherMsg.LastNo);
    if (OtherMsg.LastNo == QLatin1String("no")) return prefix + QStringLiteral("0001");
    bool ok = false;
    const double last = OtherMsg.LastNo.toDouble(&ok);
    if (!ok) throw DbError(QStringLiteral("'%1' 不是有效的单号").arg(OtherMsg.LastNo));
    return floatText(last + 1);
}

void EditNoRights(DataSet *ds)
{
    OtherMsg.InternalEdit = true;
    try {
        ds->edit();
    } catch (...) {
        OtherMsg.InternalEdit = false;
        throw;
    }
    OtherMsg.InternalEdit = false;
}

void SortByTitle(DataSet *ds, Field *field, bool columnsOnly)
{
    try {
        if (!ds || !field) return;
        if (ds->active()) OtherMsg.SortOrder = OtherMsg.SortOrder == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        if (columnsOnly && field->fieldKind() != FieldKind::Data) return;
        ds->setSort(field->fieldName() + OtherMsg.SortOrder);
    } catch (...) {
        // a sort that cannot be made leaves the grid as it was; but the rest of the
        // rows it reads first, or a row it writes, may not reach the server, and the
        // list would look whole
        TellIfUnreachable();
    }
}

void WriteWhole(const QVector<DataSet *> &sets)
{
    cache->conn->beginTrans();
    try {
        for (DataSet *d : sets) d->updateBatch();
        cache->conn->commitTrans();
    } catch (...) {
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        throw;
    }
}

bool BooksReachable()
{
    try {
        cache->conn->execute(QStringLiteral("select 1"));
        return true;
    } catch (const DbError &e) {
        return e.failure() != DbFailure::Unreachable;
    }
}

bool WriteSets(const QVector<DataSet *> &sets, const QString &failureText)
{
    try {
        WriteWhole(sets);
    } catch (...) {
        ShowFailure(failureText);
        return false;
    }
    return true;
}
