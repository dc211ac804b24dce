#include "dataset.h"
#include "batchwriter.h"
#include "connection.h"
#include "datetext.h"
#include "errors.h"
#include "filterexpr.h"
#include "resulttypes.h"
#include "sys/runtime.h"

#include <QPointer>
#include <QSqlError>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace {

QString tableFromSql(const QString &sql)
{
    // The word after the first FROM, as the windows' own helper takes it.
    QString up = sql.toUpper();
    int p = up.indexOf(QLatin1String("FROM"));
    while (p >= 0) {
        bool leftOk = p == 0 || !(up[p - 1].isLetterOrNumber() || up[p - 1] == QLatin1Char('_'));
        bool rightOk = p + 4 >= up.size() || !(up[p + 4].isLetterOrNumber() || up[p + 4] == QLatin1Char('_'));
        if (leftOk && rightOk) break;
        p = up.indexOf(QLatin1String("FROM"), p + 4);
    }
    if (p < 0) return QString();
    int i = p + 4;
    while (i < sql.size() && sql[i].isSpace()) ++i;
    int j = i;
    while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('.'))) ++j;
    return sql.mid(i, j - i);
}


// How a column's values are held: its field type and scale as bindFields gives them.
struct ColumnStorage {
    FieldType type = FieldType::String;
    int scale = 0;
};

ColumnStorage storageOf(FieldType type, int scale)
{
    // A decimal column keeps its scale. One of more places than a Decimal holds is
    // carried as a double rounded to that scale; money columns stay exact Decimals.
    ColumnStorage c;
    c.type = type == FieldType::Decimal && scale > Decimal::Scale ? FieldType::Float : type;
    c.scale = type == FieldType::Decimal ? (scale > 0 ? scale : Decimal::Scale) : 0;
    return c;
}

} // namespace

// A result column as open types it.
struct FetchedColumn {
    const ColumnInfo *column = nullptr;     // the table column behind it, if any
    const TableInfo *table = nullptr;       // and its table
    FieldType type = FieldType::String;
    int size = 0;
    int scale = 0;
    ColumnStorage storage;
    bool typed = false;                     // its type is known
    bool late = false;                      // typed only once every row was in
    void setType(FieldType t, int sz, int sc)
    {
        type = t;
        size = sz;
        scale = sc;
        storage = storageOf(t, sc);
        typed = true;
    }
};

struct DataSet::OpenShape {
    QSqlRecord rec;
    const TableInfo *info = nullptr;
    std::vector<FetchedColumn> columns;
};

namespace {

// A fetched value in the form the field holds, packed into the row being built.
void packFetched(RowCellsBuilder &b, const ColumnStorage &c, const QVariant &v, bool trimText, const QString &column)
{
    if (!v.isValid() || v.isNull()) { b.addNull(); return; }
    switch (c.type) {
    case FieldType::Decimal:
        // SQLite hands back a REAL: rounding to the column's scale gives the value written
        b.addDecimalRaw(Decimal::fromVariant(v).rounded(c.scale).raw());
        return;
    case FieldType::Integer: case FieldType::SmallInt:
        b.addInteger(v.toLongLong());
        return;
    case FieldType::Float:
        b.addDouble(roundToScale(v.toDouble(), c.scale));
        return;
    case FieldType::DateTime: {
        // the date's own fields, as they were written: no time zone comes into it
        if (v.metaType().id() == QMetaType::QDateTime) {
            // its fields as the driver read them: asking a local time whether it is
            // valid would look the time zone up again for every value
            const QDateTime *dt = static_cast<const QDateTime *>(v.constData());
            const QDate d = dt->date();
            if (d.isValid()) { b.addDateTime(packDateTime(d, dt->time())); return; }
            QDateTime local = *dt;
            local.setTimeSpec(Qt::LocalTime);
            b.addVariant(local);
            return;
        }
        const QString text = v.toString();
        QDate d;
        QTime t;
        if (parseStoredDate(text, &d, &t)) { b.addDateTime(packDateTime(d, t)); return; }
        const QDateTime dt = dateTimeFromText(text);
        if (!dt.isValid()) throw DbError(QStringLiteral("'%1' 不是有效的日期 (%2)").arg(text.trimmed(), column));
        b.addVariant(dt);
        return;
    }
    case FieldType::Boolean:
        b.addBool(v.metaType().id() == QMetaType::QString ? (v.toString() == QLatin1String("1") || v.toString().toLower() == QLatin1String("true"))
                                                          : v.toBool());
        return;
    case FieldType::Blob:
        b.addVariant(QVariant(v.toByteArray()));
        return;
    case FieldType::String: case FieldType::FixedString: {
        const QString s = v.toString();
        if (s.isNull()) { b.addVariant(QVariant(s)); return; }
        QStringView t(s);
        if (c.type == FieldType::FixedString || trimText)
            while (t.endsWith(QLatin1Char(' '))) t.chop(1);
        b.addText(t);
        return;
    }
    default:
        b.addVariant(v);
        return;
    }
}

// A value read straight from the engine, packed as packFetched packs the variant the
// driver would have made of it; the common cases without making that variant.
void packDirect(RowCellsBuilder &b, const ColumnStorage &c, const ResultRows &rows, int i, bool trimText, const QString &column)
{
    switch (rows.kind(i)) {
    case ResultRows::Null:
        b.addNull();
        return;
    case ResultRows::Integer:
        if (c.type == FieldType::Integer || c.type == FieldType::SmallInt) { b.addInteger(rows.integer(i)); return; }
        packFetched(b, c, QVariant(qlonglong(rows.integer(i))), trimText, column);
        return;
    case ResultRows::Real:
        if (c.type == FieldType::Float) { b.addDouble(roundToScale(rows.real(i), c.scale)); return; }
        if (c.type == FieldType::Decimal) { b.addDecimalRaw(Decimal::fromDouble(rows.real(i)).rounded(c.scale).raw()); return; }
        packFetched(b, c, QVariant(rows.real(i)), trimText, column);
        return;
    case ResultRows::Text:
        if (c.type == FieldType::String || c.type == FieldType::FixedString) {
            QByteArrayView t = rows.bytes(i);
            if (c.type == FieldType::FixedString || trimText)
                while (t.endsWith(' ')) t.chop(1);
            b.addUtf8(t);
            return;
        }
        packFetched(b, c, QVariant(QString::fromUtf8(rows.bytes(i))), trimText, column);
        return;
    case ResultRows::Bytes:
        packFetched(b, c, QVariant(rows.bytes(i).toByteArray()), trimText, column);
        return;
    case ResultRows::Other:
        packFetched(b, c, rows.value(i), trimText, column);
        return;
    }
}

} // namespace

// The query of a result read on demand, kept open until its last row is read.
struct DataSet::Stream {
    explicit Stream(Connection *c) : conn(c), query(c->database()) {}
    QPointer<Connection> conn;
    QSqlQuery query;
    std::unique_ptr<ResultRows> rows;     // its rows read without the driver, where the engine allows
    std::vector<ColumnStorage> storage;
    QStringList names;
    bool trimText = false;
};

DataSet::DataSet(QObject *owner, Connection *conn) : QObject(owner), conn_(conn) {}

namespace {
// From this many rows a set's cells take megabytes; once the set is gone (its window
// closed), the heap gives them back to the system rather than keep them resident. A
// set closed to be opened again is not: its rows' room is taken again at once, and the
// trim costs a good part of a second on a large heap.
constexpr size_t kRowsWorthReturning = 2000;
} // namespace

DataSet::~DataSet()
{
    emit aboutToBeDestroyed();
    dropStream(true);
    if (rows_.size() >= kRowsWorthReturning) Runtime::ReturnFreedMemorySoon();
}

QString DataSet::updateTable() const { return updateTable_.isEmpty() ? tableFromSql(sql_) : updateTable_; }

// ------------------------------------------------------------------ open/close

void DataSet::open()
{
    if (active()) return;
    if (!conn_) throw DbError(QStringLiteral("数据集 %1 没有连接").arg(objectName()));
    fire(beforeOpen);
    openLookupSources();
    // the layouts of the tables the statement reads first: a second statement would cut
    // a streaming result short. Its text types its computed columns from them alike on
    // every engine, so most of them are packed as they come too.
    const TableInfo *info = conn_->tableInfo(updateTable());
    const ResultTypes computed(sql_, [this](const QString &table) { return conn_->knownTableInfo(table); });
    for (const QString &table : computed.tables()) conn_->tableInfo(table);
    auto stream = std::make_unique<Stream>(conn_);
    QSqlQuery &q = stream->query;
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString text = conn_->adaptStatement(sql_);
    Connection::Savepoint sp(conn_);  // a failed query leaves the caller's transaction usable
    conn_->aboutToSend(text);
    bool done;
    if (params_.isEmpty()) {
        done = q.exec(text);
    } else {
        done = q.prepare(text);
        for (const QVariant &v : std::as_const(params_)) q.addBindValue(v);
        done = done && q.exec();
    }
    if (!done)
        throw q.lastError().text().isEmpty() ? DbError(QStringLiteral("无法打开查询: ") + sql_) : conn_->error(q.lastError());
    // A column with a table column behind it (the engine names it, or the first
    // table has a column of its name), one declared with its type, or one the
    // statement's text types, is converted as it is read, each row packed at once, so
    // the rows never exist as variants. Any other column is kept as fetched until every
    // row is in, then typed once and converted; so is a whole number, which a loosely
    // typed engine may have let hold a fraction.
    const QSqlRecord rec = q.record();
    const int columnCount = rec.count();
    const bool trimText = conn_->dialect().trimsFetchedText();
    std::vector<FetchedColumn> columns(static_cast<size_t>(columnCount));
    std::vector<ResultOrigin> origins(static_cast<size_t>(columnCount));
    QStringList names;
    bool anyLate = false;
    for (int i = 0; i < columnCount; ++i) {
        names << rec.fieldName(i);
        FetchedColumn &c = columns[size_t(i)];
        origins[size_t(i)] = conn_->dialect().resultOrigin(q.result(), i);
        // only the layouts already read: no statement may run before the rows are in
        if (!origins[size_t(i)].isEmpty()) c.column = conn_->originColumn(origins[size_t(i)], false, &c.table);
        else if (info && (c.column = info->column(names[i]))) c.table = info;
        if (c.column) {
            c.setType(c.column->type, c.column->size, c.column->scale);
            continue;
        }
        if (const Field *declared = findField(names[i]); declared && declared->kind_ == FieldKind::Data && declared->typeDeclared_) {
            c.setType(declared->type_, declared->size_, declared->scale_);
            continue;
        }
        if (origins[size_t(i)].isEmpty()) {
            const ColumnType t = computed.column(i, names[i], columnCount);
            if (t.state == ColumnType::Null) {
                c.setType(FieldType::String, 0, 0);   // NULL alone, as both engines read it: text
                continue;
            }
            if (t.known() && t.type != FieldType::Integer && t.type != FieldType::SmallInt) {
                c.setType(t.type, t.size, t.scale);
                continue;
            }
        }
        anyLate = true;
    }
    // on demand only where every column can be packed as it comes and the rows stay in
    // the order read; inside a transaction every row is read at once
    const bool onDemand = fetchRows_ > 0 && !anyLate && !conn_->inTransaction() && sort_.trimmed().isEmpty() && !filtered_;
    std::vector<RowCells> packed;
    RowCellsBuilder builder;
    bool more = false;
    std::unique_ptr<ResultRows> direct = conn_->dialect().directRows(q);
    while (direct ? direct->next() : q.next()) {
        for (int i = 0; i < columnCount; ++i) {
            const FetchedColumn &c = columns[size_t(i)];
            if (direct) {
                if (c.typed) packDirect(builder, c.storage, *direct, i, trimText, names[i]);
                else builder.addVariant(direct->value(i));
            } else if (c.typed) {
                packFetched(builder, c.storage, q.value(i), trimText, names[i]);
            } else {
                builder.addVariant(q.value(i));
            }
        }
        packed.push_back(builder.finish());
        if (onDemand && int(packed.size()) >= fetchRows_) {
            more = true;
            break;
        }
    }
    if (!more) {
        if (direct && direct->failed()) throw conn_->error(direct->error());
        if (q.lastError().isValid()) throw conn_->error(q.lastError());
        q.finish();
    }
    sp.release();
    if (anyLate) {
        typeLateColumns(rec, info, origins, columns, [&packed](int column) {
            QVector<QVariant> values;
            values.reserve(qsizetype(packed.size()));
            for (const RowCells &r : packed) values.append(r.value(column));
            return values;
        });
        for (RowCells &r : packed) {
            for (int i = 0; i < columnCount; ++i) {
                const FetchedColumn &c = columns[size_t(i)];
                if (c.late) packFetched(builder, c.storage, r.value(i), trimText, names[i]);
                else builder.addCellOf(r, i);
            }
            r = builder.finish();
        }
    }
    bindFields(rec, info, columns);
    shape_ = std::make_shared<const OpenShape>(OpenShape{rec, info, columns});
    takeRows(std::move(packed));
    if (more) {
        stream->storage.reserve(columns.size());
        for (const FetchedColumn &c : columns) stream->storage.push_back(c.storage);
        stream->names = names;
        stream->trimText = trimText;
        stream->rows = std::move(direct);
        stream_ = std::move(stream);
        conn_->holdResult(this, [this] { fetchAll(); });
    }
    finishOpen();
}

void DataSet::openLookupSources()
{
    // a closed lookup source opens with its stored SQL, before this set's rows are
    // read: a set read on demand keeps the rest of them with the server meanwhile
    for (Field *f : fieldList_)
        if (f->kind_ == FieldKind::Lookup && f->lookupDataSet && !f->lookupDataSet->active() && f->lookupDataSet != this)
            f->lookupDataSet->open();
}

void DataSet::takeRows(std::vector<RowCells> &&packed)
{
    rows_.clear();
    deletedPending_.clear();
    const int calcCount = int(std::count_if(fieldList_.begin(), fieldList_.end(),
                                            [](Field *f) { return f->kind_ == FieldKind::Calculated; }));
    rows_.reserve(packed.size());
    for (RowCells &cells : packed) rows_.push_back(newRow(std::move(cells), calcCount));
    packed = {};
}

std::unique_ptr<DataSet::Row> DataSet::newRow(RowCells &&cells, int calcCount)
{
    auto r = std::make_unique<Row>();
    r->id = nextId_++;
    r->cur = std::move(cells);
    r->orig = r->cur;
    if (calcCount > 0) r->calc.resize(calcCount);
    return r;
}

void DataSet::openAsCopyOf(const DataSet &source)
{
    if (active()) return;
    const bool copyable = source.active() && !source.stream_ && !source.isEditing() && source.shape_ &&
                          source.conn_ == conn_ && source.params_.isEmpty() && source.pendingCount() == 0;
    sql_ = source.sql_;
    params_ = source.params_;
    if (!copyable) {
        open();
        return;
    }
    if (!conn_) throw DbError(QStringLiteral("数据集 %1 没有连接").arg(objectName()));
    fire(beforeOpen);
    openLookupSources();
    const std::shared_ptr<const OpenShape> shape = source.shape_;
    bindFields(shape->rec, shape->info, shape->columns);
    shape_ = shape;
    std::vector<RowCells> rows;
    rows.reserve(source.rows_.size());
    // in the order the source read them, whatever order or filter it shows them in
    for (const auto &r : source.rows_)
        if (!r->deleted) rows.push_back(r->cur);
    takeRows(std::move(rows));
    finishOpen();
}

void DataSet::finishOpen()
{
    // a looked-up value declared without a label is titled as the column it shows
    // (its source was opened before this set's statement)
    for (Field *f : fieldList_) {
        if (f->kind_ != FieldKind::Lookup || !f->lookupDataSet) continue;
        if (f->label_.isEmpty()) {
            QString label = Connection::columnLabel(f->lookupDataSet->updateTable(), f->lookupResultField);
            while (label.endsWith(QLatin1Char('*'))) label.chop(1);
            f->setDisplayLabel(label);
        }
    }
    state_ = DataSetState::Browse;
    modified_ = false;
    ++openCount_;
    calcAll();
    rebuildView(0);
    cursor_ = view_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.isEmpty();
    noticeState();
    notifyChanged();
    fire(afterOpen);
    if (!isEmpty()) fire(afterScroll);
}

void DataSet::fetchMore() { readMore(fetchRows_ > 0 ? fetchRows_ : -1); }

void DataSet::fetchAll() { readMore(-1); }

void DataSet::readMore(int count)
{
    if (!stream_ || fetching_) return;
    fetching_ = true;
    std::vector<RowCells> packed;
    RowCellsBuilder builder;
    bool done = false;
    try {
        QSqlQuery &q = stream_->query;
        ResultRows *direct = stream_->rows.get();
        const int columns = int(stream_->storage.size());
        while (count < 0 || int(packed.size()) < count) {
            if (!(direct ? direct->next() : q.next())) {
                if (direct && direct->failed()) throw conn_->error(direct->error());
                if (q.lastError().isValid()) throw conn_->error(q.lastError());
                done = true;
                break;
            }
            for (int i = 0; i < columns; ++i) {
                if (direct) packDirect(builder, stream_->storage[size_t(i)], *direct, i, stream_->trimText, stream_->names[i]);
                else packFetched(builder, stream_->storage[size_t(i)], q.value(i), stream_->trimText, stream_->names[i]);
            }
            packed.push_back(builder.finish());
        }
    } catch (...) {
        fetching_ = false;
        dropStream();
        throw;
    }
    if (done) dropStream();
    fetching_ = false;
    if (packed.empty()) return;
    const int first = int(view_.size());
    const bool tell = !controlsDisabled();
    if (tell) emit rowsAboutToArrive(first, first + int(packed.size()) - 1);
    const int calcCount = int(std::count_if(fieldList_.begin(), fieldList_.end(),
                                            [](Field *f) { return f->kind_ == FieldKind::Calculated; }));
    rows_.reserve(rows_.size() + packed.size());
    view_.reserve(view_.size() + qsizetype(packed.size()));
    for (RowCells &cells : packed) {
        auto r = newRow(std::move(cells), calcCount);
        calcRow(r.get());
        view_.append(r.get());
        rows_.push_back(std::move(r));
    }
    // the cursor stays on its row; a set that had none reads its first
    ++dataVersion_;
    if (eof_ && cursor_ >= 0 && cursor_ + 1 < view_.size()) eof_ = false;
    if (tell) emit rowsArrived();
}

void DataSet::dropStream(bool unread)
{
    if (!stream_) return;
    const std::unique_ptr<Stream> gone = std::move(stream_);
    // a set closed after its first screen would otherwise wait, on a server that makes
    // the rows as they are sent, for every row it will never show
    if (unread && gone->conn && !gone->conn->inTransaction()) gone->conn->dialect().stopResult(gone->query);
    gone->query.finish();
    if (gone->conn) gone->conn->releaseResult(this);
}

void DataSet::typeLateColumns(const QSqlRecord &rec, const TableInfo *info, const std::vector<ResultOrigin> &origins,
                              std::vector<FetchedColumn> &columns, const std::function<QVector<QVariant>(int)> &columnValues)
{
    const int count = int(columns.size());
    std::unique_ptr<ResultTypes> computed;
    for (int i = 0; i < count; ++i) {
        FetchedColumn &c = columns[size_t(i)];
        if (c.typed) continue;
        c.late = true;
        const QString name = rec.fieldName(i);
        // the table behind it, now that another statement may run to read its layout
        if (!origins[size_t(i)].isEmpty()) c.column = conn_->originColumn(origins[size_t(i)], true, &c.table);
        if (!c.column && info && (c.column = info->column(name))) c.table = info;
        if (c.column) {
            c.setType(c.column->type, c.column->size, c.column->scale);
            continue;
        }
        // computed: typed by the statement's text alike on every engine, the engine
        // deciding only what the text does not tell
        if (!computed)
            computed = std::make_unique<ResultTypes>(sql_, [this](const QString &table) { return conn_->tableInfo(table); });
        const ColumnType t = computed->column(i, name, count);
        if (t.state == ColumnType::Null) {
            c.setType(FieldType::String, 0, 0);   // NULL alone, as both engines read it: text
            continue;
        }
        const QVector<QVariant> values = columnValues(i);
        if (!t.known()) {
            c.setType(conn_->dialect().resultColumnType(rec.field(i), values), 0, 0);
            continue;
        }
        FieldType type = t.type;
        // a whole number that a loosely typed column let hold a fraction keeps it
        if (type == FieldType::Integer || type == FieldType::SmallInt)
            for (const QVariant &v : values)
                if (v.isValid() && !v.isNull()) {
                    const double d = v.toDouble();
                    if (d != std::floor(d)) { type = FieldType::Float; break; }
                }
        c.setType(type, type == t.type ? t.size : 0, type == t.type ? t.scale : 0);
    }
}

void DataSet::bindFields(const QSqlRecord &rec, const TableInfo *info, const std::vector<FetchedColumn> &columns)
{
    // Fields keep their settings and events from one open to the next; a column
    // that the new statement lacks leaves its field unbound.
    for (auto &own : ownedFields_) if (own->kind_ == FieldKind::Data) own->dataIndex_ = -1;
    QVector<Field *> ordered;
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        // a declared lookup or calculated field of the same name hides the column
        bool shadowed = false;
        for (Field *g : fieldList_)
            if (g->kind_ != FieldKind::Data && g->name_.compare(name, Qt::CaseInsensitive) == 0) shadowed = true;
        if (shadowed) continue;
        // a field seen before (or declared) keeps its settings and events
        Field *f = nullptr;
        for (auto &own : ownedFields_) {
            Field *g = own.get();
            if (g->kind_ == FieldKind::Data && g->dataIndex_ < 0 && g->name_.compare(name, Qt::CaseInsensitive) == 0) { f = g; break; }
        }
        const FetchedColumn &c = columns[size_t(i)];
        const FieldType type = c.type;
        const int size = c.size;
        // the table column behind it under its own name (a renamed column keeps its name)
        // gives its label; any other takes that of the first table's column of its name
        const bool itself = c.table && c.column && c.column->name.compare(name, Qt::CaseInsensitive) == 0;
        const ColumnInfo *named = info ? info->column(name) : nullptr;
        const QString label = itself ? Connection::columnLabel(c.table->name, c.column->name)
                                     : info ? Connection::columnLabel(info->name, name) : QString();
        if (!f) {
            ownedFields_.push_back(std::make_unique<Field>(this, name, type, size, FieldKind::Data));
            f = ownedFields_.back().get();
            f->setDisplayLabel(label);
            // a lines table's surrogate key is the program's, never shown nor searched
            if ((itself && c.column->identity) || (named && named->identity)) f->setVisible(false);
        } else {
            f->type_ = type;
            f->size_ = size;
            // declared without a label: the column's own, as an undeclared field has
            if (f->label_.isEmpty()) f->setDisplayLabel(label);
        }
        f->type_ = c.storage.type;
        f->scale_ = c.storage.scale;
        f->dataIndex_ = i;
        f->table_ = rec.field(i).tableName();
        ordered.append(f);
    }
    dataCount_ = rec.count();
    // where the rows named their tables there is nothing left to ask
    columnTablesRead_ = conn_->dialect().columnTablesStatement(QString()).isEmpty();
    // fields of columns the new statement lacks leave the list (they stay owned, so
    // pointers held elsewhere remain valid); lookup and calculated fields follow the columns
    QVector<Field *> rest;
    for (Field *f : fieldList_) if (!ordered.contains(f) && f->kind_ != FieldKind::Data) rest.append(f);
    fieldList_ = ordered + rest;
}

void DataSet::close()
{
    if (!active()) return;
    fire(beforeClose);
    dropStream(true);
    state_ = DataSetState::Inactive;
    rows_.clear();
    view_.clear();
    deletedPending_.clear();
    buf_ = Row();
    cursor_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    noticeState();
    notifyChanged();
    fire(afterClose);
}

// ------------------------------------------------------------------ fields

Field *DataSet::findField(const QString &name) const
{
    // names of another length never match; the same name written alike needs no folding
    for (Field *f : fieldList_)
        if (f->name_.size() == name.size() && (f->name_ == name || f->name_.compare(name, Qt::CaseInsensitive) == 0))
            return f;
    return nullptr;
}

Field *DataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f) throw DbError(QStringLiteral("%1: 找不到字段 '%2'").arg(objectName(), name));
    return f;
}

QVector<Field *> DataSet::fieldsOf(const QString &names) const
{
    QVector<Field *> out;
    // one name, as most lookups have, needs no splitting
    if (!names.contains(QLatin1Char(';'))) {
        if (!names.isEmpty()) out.append(fieldByName(names.trimmed()));
        return out;
    }
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) out.append(fieldByName(n.trimmed()));
    return out;
}

QVariant DataSet::fieldValues(const QString &names) const
{
    QVector<Field *> fs = fieldsOf(names);
    if (fs.size() == 1) return fs[0]->value();
    QVariantList l;
    for (Field *f : fs) l.append(f->value());
    return l;
}

Field *DataSet::addLookupField(const QString &name, const QString &keyFields, DataSet *lookup,
                               const QString &lookupKeys, const QString &result, FieldType type, int size)
{
    ownedFields_.push_back(std::make_unique<Field>(this, name, type, size, FieldKind::Lookup));
    Field *f = ownedFields_.back().get();
    f->keyFields = keyFields;
    f->lookupDataSet = lookup;
    f->lookupKeyFields = lookupKeys;
    f->lookupResultField = result;
    fieldList_.append(f);
    return f;
}

Field *DataSet::declareField(const QString &name, FieldType type, const QString &label)
{
    Field *f = declareField(name, label);
    f->type_ = type;
    f->typeDeclared_ = true;
    return f;
}

Field *DataSet::declareField(const QString &name, const QString &label, bool visible)
{
    Field *f = findField(name);
    if (!f) {
        ownedFields_.push_back(std::make_unique<Field>(this, name, FieldType::Unknown, 0, FieldKind::Data));
        f = ownedFields_.back().get();
        fieldList_.append(f);
    }
    if (!label.isEmpty()) f->setDisplayLabel(label);
    f->setVisible(visible);
    return f;
}

Field *DataSet::addCalculatedField(const QString &name, FieldType type, int size)
{
    ownedFields_.push_back(std::make_unique<Field>(this, name, type, size, FieldKind::Calculated));
    Field *f = ownedFields_.back().get();
    fieldList_.append(f);
    int n = 0;
    for (Field *g : fieldList_) if (g->kind_ == FieldKind::Calculated) ++n;
    for (auto &r : rows_) r->calc.resize(n);
    buf_.calc.resize(n);
    return f;
}

void DataSet::freeField(Field *f)
{
    if (!f || f->dataSet() != this) return;
    if (active()) throw DbError(QStringLiteral("数据集 %1 打开时不能释放字段 '%2'").arg(objectName(), f->fieldName()));
    fieldList_.removeAll(f);
    for (auto it = ownedFields_.begin(); it != ownedFields_.end(); ++it)
        if (it->get() == f) {
            ownedFields_.erase(it);
            break;
        }
}

void DataSet::readColumnTables() const
{
    columnTablesRead_ = true;
    const QString text = conn_->dialect().columnTablesStatement(conn_->adaptStatement(sql_));
    if (text.isEmpty()) return;
    QSqlQuery q(conn_->database());
    q.setForwardOnly(false);
    Connection::Savepoint sp(conn_);  // a statement the engine cannot wrap leaves the caller's transaction usable
    conn_->aboutToSend(text);
    // a statement that cannot be asked names no table: its columns keep their own names
    if (!q.exec(text)) return;
    const QSqlRecord rec = q.record();
    q.finish();
    sp.release();
    for (Field *f : fieldList_)
        if (f->kind_ == FieldKind::Data && f->dataIndex_ >= 0 && f->dataIndex_ < rec.count())
            f->table_ = rec.field(f->dataIndex_).tableName();
}

QString DataSet::originOf(const Field *f) const
{
    if (f->kind_ != FieldKind::Data || f->dataIndex_ < 0 || !active()) return QString();
    if (!columnTablesRead_) readColumnTables();
    if (f->table_.isEmpty()) return QString();
    // a column renamed in the select list is no column of its table under that name
    const TableInfo *info = conn_->tableInfo(f->table_);
    if (!info || !info->column(f->name_)) return QString();
    // the name the statement gives the table where it reads it once; a table it reads
    // twice, or only inside a derived table, cannot be named: the bare column then
    QString alias;
    if (!ResultTypes(sql_, nullptr).readsOnce(f->table_, alias)) return QString();
    if (!alias.isEmpty()) return alias + QLatin1Char('.') + f->name_;
    // the table as the statement writes it, whatever case the engine gives back
    const QRegularExpression word(QStringLiteral("(?<![\\w.])") + QRegularExpression::escape(f->table_) + QStringLiteral("(?!\\w)"),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = word.match(sql_);
    return (m.hasMatch() ? m.captured(0) : f->table_) + QLatin1Char('.') + f->name_;
}

DataSet::Row *DataSet::currentRow() const
{
    if (cursor_ < 0 || cursor_ >= view_.size()) return nullptr;
    return view_[cursor_];
}

namespace {
// The row a cell being shown is read from, on the thread showing it: set apart from the
// set's own state, so a reader on another thread never sees a view's row as its own.
struct ShownCell { const void *set = nullptr; void *row = nullptr; };
thread_local ShownCell shownCell;
// Puts a row in place of the shown cell's for a scope (none: the set's own row again).
class ShownCellScope {
public:
    ShownCellScope(const void *set, void *row) : saved_(shownCell) { shownCell = {set, row}; }
    ~ShownCellScope() { shownCell = saved_; }
    ShownCellScope(const ShownCellScope &) = delete;
    ShownCellScope &operator=(const ShownCellScope &) = delete;

private:
    ShownCell saved_;
};
} // namespace

DataSet::Row *DataSet::activeRow() const
{
    if (shownCell.set == this) return static_cast<Row *>(shownCell.row);
    if (calcTarget_) return calcTarget_;
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return const_cast<Row *>(&buf_);
    return currentRow();
}

static int calcSlot(const QVector<Field *> &fields, const Field *f)
{
    int n = 0;
    for (Field *g : fields) {
        if (g == f) return n;
        if (g->fieldKind() == FieldKind::Calculated) ++n;
    }
    return -1;
}

QVariant DataSet::readValue(const Field *f, const Row *r) const
{
    if (!r) return QVariant();
    switch (f->kind_) {
    case FieldKind::Data:
        return f->dataIndex_ < 0 ? QVariant() : r->cur.value(f->dataIndex_);
    case FieldKind::Calculated: {
        int slot = calcSlot(fieldList_, f);
        return slot >= 0 && slot < r->calc.size() ? r->calc[slot] : QVariant();
    }
    case FieldKind::Lookup: {
        if (!f->lookupDataSet || !f->lookupDataSet->active()) return QVariant();
        // one key field, as most lookups have: its value is the key
        if (!f->keyFields.isEmpty() && !f->keyFields.contains(QLatin1Char(';'))) {
            Field *kf = findField(f->keyFields.trimmed());
            if (!kf) return QVariant();
            const QVariant key = readValue(kf, r);
            if (!key.isValid() || key.isNull()) return QVariant();
            return f->lookupDataSet->lookup(f->lookupKeyFields, key, f->lookupResultField);
        }
        QVariantList keys;
        for (const QString &k : f->keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            Field *kf = findField(k.trimmed());
            if (!kf) return QVariant();
            keys.append(readValue(kf, r));
        }
        for (const QVariant &k : keys) if (!k.isValid() || k.isNull()) return QVariant();
        return f->lookupDataSet->lookup(f->lookupKeyFields, keys.size() == 1 ? keys[0] : QVariant(keys),
                                        f->lookupResultField);
    }
    }
    return QVariant();
}

QVariant DataSet::readOld(const Field *f) const
{
    const Row *r = state_ == DataSetState::Edit || state_ == DataSetState::Insert ? &buf_ : currentRow();
    if (!r || f->kind_ != FieldKind::Data || f->dataIndex_ < 0) return QVariant();
    return r->orig.value(f->dataIndex_);
}

bool DataSet::cellIsNull(const Field *f, const Row *r) const
{
    return !r || f->dataIndex_ < 0 || r->cur.isNull(f->dataIndex_);
}

bool DataSet::cellDateTime(const Field *f, const Row *r, QDate &date, QTime &time) const
{
    return r && f->kind_ == FieldKind::Data && f->dataIndex_ >= 0 && r->cur.dateTimeParts(f->dataIndex_, date, time);
}

void DataSet::writeValue(Field *f, const QVariant &v)
{
    if (state_ == DataSetState::CalcFields && calcTarget_) {
        if (f->kind_ != FieldKind::Calculated) throw DbError(QStringLiteral("计算时只能给计算字段赋值"));
        int slot = calcSlot(fieldList_, f);
        if (slot >= calcTarget_->calc.size()) calcTarget_->calc.resize(slot + 1);
        calcTarget_->calc[slot] = v;
        return;
    }
    if (!isEditing())
        throw DbError(QStringLiteral("数据集 %1 不在编辑或插入状态").arg(objectName()));
    if (f->kind_ == FieldKind::Lookup) {
        // choosing a name sets the key it belongs to
        if (!f->lookupDataSet) return;
        QVariant key = f->lookupDataSet->lookup(f->lookupResultField, v, f->lookupKeyFields);
        QStringList keys = f->keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (keys.size() == 1) fieldByName(keys[0])->setValue(key);
        return;
    }
    if (f->kind_ == FieldKind::Calculated) {
        int slot = calcSlot(fieldList_, f);
        if (slot >= buf_.calc.size()) buf_.calc.resize(slot + 1);
        buf_.calc[slot] = v;
        emit recordChanged(f);
        return;
    }
    if (f->dataIndex_ < 0) throw DbError(QStringLiteral("字段 '%1' 不在当前查询中").arg(f->name_));
    if (f->onValidate) {
        f->validating_ = true;
        f->pending_ = v;
        try {
            f->onValidate(f);
        } catch (...) {
            f->validating_ = false;
            f->pending_ = QVariant();
            throw;
        }
        f->validating_ = false;
        f->pending_ = QVariant();
    }
    if (!isEditing()) return;  // the validate handler may have cancelled
    if (buf_.cur.size() < dataCount_) buf_.cur.resize(dataCount_);
    buf_.cur.set(f->dataIndex_, v);
    modified_ = true;
    calcRow(&buf_);
    if (!controlsDisabled()) emit recordChanged(f);
    if (f->onChange) f->onChange(f);
}

// ------------------------------------------------------------------ navigation

bool DataSet::isEmpty() const
{
    if (state_ == DataSetState::Insert) return false;
    return view_.isEmpty();
}

int DataSet::recordCount() const
{
    needAll();
    return active() ? view_.size() : 0;
}

int DataSet::recNo() const
{
    if (state_ == DataSetState::Insert || cursor_ < 0) return 0;
    return cursor_ + 1;
}

void DataSet::doScroll(const std::function<void()> &move)
{
    if (!active()) throw DbError(QStringLiteral("数据集 %1 没有打开").arg(objectName()));
    checkBrowseMode();
    fire(beforeScroll);
    move();
    notifyMoved();
    fire(afterScroll);
}

void DataSet::first()
{
    doScroll([this] {
        cursor_ = view_.isEmpty() ? -1 : 0;
        bof_ = true;
        eof_ = view_.isEmpty();
    });
}

void DataSet::last()
{
    needAll();
    doScroll([this] {
        cursor_ = view_.size() - 1;
        eof_ = true;
        bof_ = view_.isEmpty();
    });
}

void DataSet::next()
{
    if (stream_ && cursor_ + 1 >= view_.size()) fetchMore();
    doScroll([this] {
        if (cursor_ + 1 < view_.size()) { ++cursor_; bof_ = eof_ = false; }
        else eof_ = true;
    });
}

void DataSet::prior()
{
    doScroll([this] {
        if (cursor_ > 0) { --cursor_; bof_ = eof_ = false; }
        else bof_ = true;
    });
}

void DataSet::moveBy(int n)
{
    while (stream_ && cursor_ + n >= view_.size()) fetchMore();
    doScroll([this, n] {
        int target = cursor_ + n;
        bof_ = eof_ = false;
        if (target < 0) { target = 0; bof_ = true; }
        if (target >= view_.size()) { target = view_.size() - 1; eof_ = true; }
        cursor_ = view_.isEmpty() ? -1 : target;
        if (view_.isEmpty()) bof_ = eof_ = true;
    });
}

void DataSet::setRecNo(int n)
{
    while (stream_ && n > view_.size()) fetchMore();
    doScroll([this, n] {
        if (view_.isEmpty()) return;
        cursor_ = std::clamp(n - 1, 0, int(view_.size()) - 1);
        bof_ = eof_ = false;
    });
}

// ------------------------------------------------------------------ editing

void DataSet::checkBrowseMode()
{
    if (!active()) throw DbError(QStringLiteral("数据集 %1 没有打开").arg(objectName()));
    if (isEditing()) {
        updateRecord();
        if (modified_) post();
        else cancel();
    }
}

void DataSet::edit()
{
    // the owner decides first, whatever the state
    if (auto *g = dynamic_cast<const EditGuard *>(parent()))
        if (!g->editAllowed(this)) throw SilentAbort();
    if (!active()) throw DbError(QStringLiteral("数据集 %1 没有打开").arg(objectName()));
    if (isEditing()) return;
    needAll();
    if (view_.isEmpty()) { insert(); return; }
    fire(beforeEdit);
    buf_ = *currentRow();
    state_ = DataSetState::Edit;
    modified_ = false;
    noticeState();
    fire(afterEdit);
}

void DataSet::startInsert(bool atEnd)
{
    if (!active()) throw DbError(QStringLiteral("数据集 %1 没有打开").arg(objectName()));
    needAll();
    checkBrowseMode();
    fire(beforeInsert);
    fire(beforeScroll);
    insertPos_ = atEnd || cursor_ < 0 ? int(view_.size()) : cursor_;
    buf_ = Row();
    buf_.cur = RowCells(dataCount_);
    buf_.orig = buf_.cur;
    buf_.calc.resize(int(std::count_if(fieldList_.begin(), fieldList_.end(),
                                       [](Field *f) { return f->kind_ == FieldKind::Calculated; })));
    buf_.status = Row::Inserted;
    state_ = DataSetState::Insert;
    noticeState();
    try {
        fire(onNewRecord);
    } catch (...) {
        state_ = DataSetState::Browse;
        buf_ = Row();
        noticeState();
        throw;
    }
    modified_ = false;
    calcRow(&buf_);
    notifyChanged();
    fire(afterInsert);
    fire(afterScroll);
}

void DataSet::insert() { startInsert(false); }
void DataSet::append() { startInsert(true); }

void DataSet::post()
{
    if (!isEditing()) return;
    updateRecord();
    if (!isEditing()) return;
    for (Field *f : fieldList_)
        if (f->required_ && f->kind_ == FieldKind::Data && f->isNull())
            throw DbError(QStringLiteral("字段 '%1' 必须有值").arg(f->displayLabel()));
    fire(beforePost);
    if (!isEditing()) return;
    const bool inserting = state_ == DataSetState::Insert;
    Row row = buf_;
    if (lockType_ == LockType::Optimistic) {
        writeRow(row, false);  // throws; the record stays in edit state
        row.orig = row.cur;
        row.status = Row::Unchanged;
    } else if (inserting) {
        row.status = Row::Inserted;
    } else if (row.status == Row::Unchanged) {
        row.status = Row::Modified;
    }
    if (inserting) {
        auto r = std::make_unique<Row>(row);
        r->id = nextId_++;
        Row *raw = r.get();
        rows_.push_back(std::move(r));
        int pos = std::clamp(insertPos_, 0, int(view_.size()));
        view_.insert(pos, raw);
        cursor_ = pos;
    } else if (Row *cur = currentRow()) {
        Bookmark id = cur->id;
        *cur = row;
        cur->id = id;
    }
    state_ = DataSetState::Browse;
    modified_ = false;
    bof_ = eof_ = false;
    calcRow(currentRow());
    noticeState();
    notifyChanged();
    fire(afterPost);
}

void DataSet::cancel()
{
    if (!isEditing()) return;
    fire(beforeCancel);
    const bool wasInsert = state_ == DataSetState::Insert;
    state_ = DataSetState::Browse;
    buf_ = Row();
    modified_ = false;
    if (wasInsert) {
        if (cursor_ >= view_.size()) cursor_ = view_.size() - 1;
        bof_ = eof_ = view_.isEmpty();
    }
    noticeState();
    notifyChanged();
    fire(afterCancel);
}

void DataSet::deleteRecord()
{
    if (!active()) throw DbError(QStringLiteral("数据集 %1 没有打开").arg(objectName()));
    if (state_ == DataSetState::Insert) { cancel(); return; }
    needAll();
    if (view_.isEmpty()) throw DbError(QStringLiteral("无法对空数据集执行此操作"));
    if (state_ == DataSetState::Edit) cancel();
    fire(beforeDelete);
    fire(beforeScroll);
    Row *r = currentRow();
    if (lockType_ == LockType::Optimistic) {
        writeRow(*r, true);
        Bookmark id = r->id;
        view_.removeAt(cursor_);
        rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [id](const auto &p) { return p->id == id; }), rows_.end());
    } else {
        view_.removeAt(cursor_);
        if (r->status == Row::Inserted) {
            Bookmark id = r->id;
            rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [id](const auto &p) { return p->id == id; }), rows_.end());
        } else {
            r->deleted = true;
            deletedPending_.append(r->id);
        }
    }
    if (cursor_ >= view_.size()) cursor_ = view_.size() - 1;
    bof_ = view_.isEmpty();
    eof_ = view_.isEmpty();
    notifyChanged();
    fire(afterDelete);
    fire(afterScroll);
}

// ------------------------------------------------------------------ writing

const TableInfo *DataSet::tableForUpdate()
{
    const QString table = updateTable();
    const TableInfo *info = table.isEmpty() ? nullptr : conn_->tableInfo(table);
    if (!info) throw DbError(QStringLiteral("%1: 无法更新, 找不到表 '%2'").arg(objectName(), table));
    if (info->primaryKey.isEmpty()) throw DbError(QStringLiteral("表 %1 没有主键, 无法更新").arg(table));
    return info;
}

QVector<BatchColumn> DataSet::batchColumns(const TableInfo *info) const
{
    // the data fields that are columns of the table
    QVector<BatchColumn> cols;
    for (Field *f : fieldList_) {
        if (f->kind_ != FieldKind::Data || f->dataIndex_ < 0) continue;
        const ColumnInfo *ci = info->column(f->name_);
        if (!ci) continue;
        BatchColumn c;
        c.name = ci->name;
        c.index = f->dataIndex_;
        c.type = f->dataType();
        c.scale = f->scale();
        c.key = info->primaryKey.contains(ci->name, Qt::CaseInsensitive);
        c.identity = ci->identity;
        cols.append(c);
    }
    for (const QString &pk : info->primaryKey) {
        bool found = false;
        for (const BatchColumn &c : cols) found = found || c.name.compare(pk, Qt::CaseInsensitive) == 0;
        if (!found) throw DbError(QStringLiteral("%1: 查询中缺少主键字段 '%2'").arg(objectName(), pk));
    }
    return cols;
}

void DataSet::setRowGuard(const QString &field, const QString &value)
{
    guardField_ = field;
    guardValue_ = value;
}

void DataSet::guardChange(const Row &r, BatchChange &c) const
{
    if (c.kind != BatchChange::Update || guardField_.isEmpty()) return;
    const Field *f = findField(guardField_);
    if (!f || f->kind_ != FieldKind::Data || f->dataIndex_ < 0) return;
    const QVariant was = r.orig.value(f->dataIndex_);
    c.alwaysChecked = f->dataIndex_;
    c.wholeRow = !sameValue(was, r.cur.value(f->dataIndex_), false) ||
                 (was.isValid() && !was.isNull() && was.toString() == guardValue_);
}

void DataSet::writeRow(Row &r, bool isDelete)
{
    const TableInfo *info = tableForUpdate();
    BatchWriter writer(conn_, info, batchColumns(info));
    BatchChange c;
    c.kind = isDelete ? BatchChange::Delete
             : (r.status == Row::Inserted || (lockType_ == LockType::Optimistic && state_ == DataSetState::Insert)) ? BatchChange::Insert
                                                                                                                      : BatchChange::Update;
    c.orig = &r.orig;
    c.cur = &r.cur;
    guardChange(r, c);
    writer.write({c});
}

void DataSet::journalWrite(const Row &before, int position, bool removed)
{
    for (JournalEntry &e : journal_)
        if (e.before.id == before.id) { e.removed = e.removed || removed; return; }
    journal_.push_back({before, position, removed});
}

void DataSet::undoJournal()
{
    const auto journal = std::exchange(journal_, {});
    if (!active() || openCount_ != journalGeneration_ || journal.empty()) return;
    if (isEditing()) cancel();
    const Bookmark keep = bookmark();
    QVector<int> identitySlots;
    if (const TableInfo *info = conn_->tableInfo(updateTable()))
        for (Field *f : fieldList_)
            if (f->kind_ == FieldKind::Data && f->dataIndex_ >= 0)
                if (const ColumnInfo *ci = info->column(f->name_); ci && ci->identity) identitySlots << f->dataIndex_;
    auto find = [this](Bookmark id) {
        return std::find_if(rows_.begin(), rows_.end(), [id](const auto &p) { return p->id == id; });
    };
    // every row written inside the transaction is pending again as it was before
    // its first write there: its original values are what the books hold again
    for (const JournalEntry &e : journal) {
        const bool wasInsert = e.before.status == Row::Inserted;
        auto it = find(e.before.id);
        if (it == rows_.end()) {
            if (!e.removed || wasInsert) continue;  // an insert deleted again never reached the books
            auto r = std::make_unique<Row>(e.before);
            r->deleted = true;
            rows_.insert(rows_.begin() + std::min<size_t>(size_t(std::max(e.position, 0)), rows_.size()), std::move(r));
            deletedPending_.append(e.before.id);
            continue;
        }
        Row &r = **it;
        if (wasInsert && r.deleted) {
            deletedPending_.removeAll(r.id);
            rows_.erase(it);
            continue;
        }
        r.orig = e.before.orig;
        if (wasInsert) {
            r.status = Row::Inserted;
            for (int slot : identitySlots)
                if (slot < r.cur.size()) r.cur.set(slot, e.before.cur.value(slot));
        } else if (!r.deleted) {
            r.status = Row::Modified;
        }
    }
    calcAll();
    rebuildView(keep);
    notifyChanged();
}

void DataSet::updateBatch()
{
    if (!active()) throw DbError(QStringLiteral("数据集 %1 没有打开").arg(objectName()));
    needAll();
    checkBrowseMode();
    if (!updatesPending()) return;
    const TableInfo *info = tableForUpdate();
    BatchWriter writer(conn_, info, batchColumns(info));
    // work on copies, so a failure leaves every change pending as it was
    struct Written { Row *row; int position; std::unique_ptr<Row> copy; };
    std::vector<Written> written;
    QVector<BatchChange> changes;
    auto positionOf = [this](Row *r) {
        for (size_t i = 0; i < rows_.size(); ++i) if (rows_[i].get() == r) return int(i);
        return -1;
    };
    for (Bookmark id : deletedPending_) {
        auto it = std::find_if(rows_.begin(), rows_.end(), [id](const auto &p) { return p->id == id; });
        if (it != rows_.end()) written.push_back({it->get(), positionOf(it->get()), std::make_unique<Row>(**it)});
    }
    for (auto &p : rows_) {
        if (p->deleted || p->status == Row::Unchanged) continue;
        written.push_back({p.get(), positionOf(p.get()), std::make_unique<Row>(*p)});
    }
    for (auto &w : written) {
        BatchChange c;
        c.kind = w.row->deleted ? BatchChange::Delete : w.row->status == Row::Inserted ? BatchChange::Insert : BatchChange::Update;
        c.orig = &w.copy->orig;
        c.cur = &w.copy->cur;
        guardChange(*w.copy, c);
        changes.append(c);
    }
    const bool ownTrans = !conn_->inTransaction();
    if (ownTrans) conn_->beginTrans();
    try {
        writer.write(changes);
        if (ownTrans) conn_->commitTrans();
    } catch (...) {
        if (ownTrans) { try { conn_->rollbackTrans(); } catch (...) {} }
        throw;
    }
    if (!ownTrans) {
        // the caller's transaction may still roll back: what was written stays
        // journalled until then, batch after batch
        const quint64 serial = conn_->transactionSerial();
        if (journalSerial_ != serial || journalGeneration_ != openCount_) {
            journal_.clear();
            journalSerial_ = serial;
            journalGeneration_ = openCount_;
            conn_->onRollback(this, [this, serial] { if (journalSerial_ == serial) undoJournal(); });
        }
        for (auto &w : written) journalWrite(*w.row, w.position, w.row->deleted);
    }
    for (auto &w : written) {
        if (w.row->deleted) continue;
        w.row->cur = w.copy->cur;
        w.row->orig = w.copy->cur;
        w.row->status = Row::Unchanged;
    }
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const auto &p) { return p->deleted; }), rows_.end());
    deletedPending_.clear();
    notifyChanged();
}

void DataSet::cancelBatch()
{
    if (!active()) return;
    if (isEditing()) cancel();
    Bookmark keep = bookmark();
    for (auto &p : rows_) {
        if (p->status == Row::Modified || p->deleted) { p->cur = p->orig; p->status = Row::Unchanged; p->deleted = false; }
    }
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const auto &p) { return p->status == Row::Inserted; }), rows_.end());
    deletedPending_.clear();
    calcAll();
    rebuildView(keep);
    notifyChanged();
}

bool DataSet::updatesPending() const { return pendingCount() > 0; }

int DataSet::pendingCount() const
{
    int n = 0;
    for (const auto &p : rows_) if (p->deleted || p->status != Row::Unchanged) ++n;
    return n;
}

// ------------------------------------------------------------------ searching

QVariantList DataSet::splitValues(const QVariant &values, int count) const
{
    QVariantList l;
    if (count == 1) l << (values.metaType().id() == QMetaType::QVariantList && values.toList().size() == 1 ? values.toList()[0] : values);
    else l = values.toList();
    if (l.size() != count) throw DbError(QStringLiteral("查找的字段数与值的个数不符"));
    return l;
}

static bool matches(const QVariant &have, const QVariant &want, LocateOptions opts)
{
    const bool ci = opts & CaseInsensitive;
    if ((opts & PartialKey) && want.metaType().id() == QMetaType::QString) {
        if (!have.isValid() || have.isNull()) return want.toString().isEmpty();
        return have.toString().startsWith(want.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    return compareValues(have, want, ci) == 0;
}

bool DataSet::locate(const QString &names, const QVariant &values, LocateOptions opts)
{
    if (!active()) return false;
    needAll();
    checkBrowseMode();
    QVector<Field *> fs = fieldsOf(names);
    QVariantList want = splitValues(values, fs.size());
    for (int i = 0; i < view_.size(); ++i) {
        bool ok = true;
        for (int k = 0; k < fs.size() && ok; ++k) ok = matches(readValue(fs[k], view_[i]), want[k], opts);
        if (ok) {
            doScroll([this, i] { cursor_ = i; bof_ = eof_ = false; });
            return true;
        }
    }
    return false;
}

QVariant DataSet::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    if (!active()) return QVariant();
    needAll();
    QVector<Field *> fs = fieldsOf(keyFields);
    QVariantList want = splitValues(keyValues, fs.size());
    QVector<Field *> rs = fieldsOf(resultFields);
    auto result = [&](Row *r) -> QVariant {
        if (rs.size() == 1) return readValue(rs[0], r);
        QVariantList out;
        for (Field *f : rs) out << readValue(f, r);
        return out;
    };
    // text keys against text columns: the index; anything else compares row by row
    bool textKeys = true;
    for (int k = 0; k < fs.size(); ++k)
        textKeys = textKeys && fs[k]->kind_ == FieldKind::Data && fs[k]->isString() &&
                   want[k].metaType().id() == QMetaType::QString;
    if (textKeys) {
        Row *r = indexedRow(fs, want);
        return r ? result(r) : QVariant();
    }
    for (Row *r : view_) {
        bool ok = true;
        for (int k = 0; k < fs.size() && ok; ++k) ok = compareValues(readValue(fs[k], r), want[k], true) == 0;
        if (ok) return result(r);
    }
    return QVariant();
}

namespace {
// Text as the server compares it: without letter case or trailing blanks.
QString textKey(const QVariant &v)
{
    QString s = v.toString();
    int end = s.size();
    while (end > 0 && s[end - 1] == QLatin1Char(' ')) --end;
    s.truncate(end);
    return s.toLower();
}
} // namespace

DataSet::Row *DataSet::indexedRow(const QVector<Field *> &keys, const QVariantList &want)
{
    // the row's key text; empty when one of its keys is null
    const auto rowKey = [&](Row *r) {
        QString k;
        for (Field *f : keys) {
            const QVariant v = readValue(f, r);
            if (!v.isValid() || v.isNull()) return QString();
            k += textKey(v) + QChar(0x1F);
        }
        return k;
    };
    const auto byHash = [](const std::pair<size_t, Row *> &a, const std::pair<size_t, Row *> &b) { return a.first < b.first; };
    QString name;
    for (Field *f : keys) name += f->name_.toLower() + QLatin1Char(';');
    LookupIndex &idx = lookupIndexes_[name];
    if (idx.version != dataVersion_) {
        idx.rows.clear();
        idx.rows.reserve(size_t(view_.size()));
        for (Row *r : view_) {
            const QString k = rowKey(r);
            if (!k.isEmpty()) idx.rows.emplace_back(qHash(k), r);
        }
        // the first row of a key wins, as the scan would find it: rows of one hash stay
        // in the set's order
        std::stable_sort(idx.rows.begin(), idx.rows.end(), byHash);
        idx.rows.shrink_to_fit();
        idx.version = dataVersion_;
        ++lookupIndexBuilds_;
    }
    QString k;
    for (const QVariant &v : want) {
        if (!v.isValid() || v.isNull()) return nullptr;
        k += textKey(v) + QChar(0x1F);
    }
    const size_t h = qHash(k);
    for (auto it = std::lower_bound(idx.rows.begin(), idx.rows.end(), std::pair<size_t, Row *>(h, nullptr), byHash);
         it != idx.rows.end() && it->first == h; ++it)
        if (rowKey(it->second) == k) return it->second;
    return nullptr;
}

// ------------------------------------------------------------------ sort and filter

void DataSet::setSort(const QString &s)
{
    // check the names before anything changes, so a bad sort leaves the rows as they were
    for (const QString &part : s.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString name = part.trimmed().section(QLatin1Char(' '), 0, 0);
        if (active() && !name.isEmpty()) fieldByName(name);
    }
    sort_ = s;
    if (active()) {
        needAll();
        checkBrowseMode();
        rebuildView(bookmark());
        notifyChanged();
    }
}

void DataSet::setFilter(const QString &expr)
{
    filterExpr_ = expr.trimmed().isEmpty() ? nullptr : compileFilter(expr);
    filterText_ = expr;
    if (active() && filtered_) {
        needAll();
        checkBrowseMode();
        rebuildView(bookmark());
        first();
    }
}

void DataSet::setFiltered(bool f)
{
    filtered_ = f;
    if (active()) {
        needAll();
        checkBrowseMode();
        rebuildView(bookmark());
        first();
    }
}

bool DataSet::passesFilter(Row *r)
{
    if (!filtered_) return true;
    Row *saved = calcTarget_;
    // the row being worked on is what this set's fields read, also inside a shown cell
    const ShownCellScope own(shownCell.set == this ? nullptr : shownCell.set, shownCell.row);
    calcTarget_ = r;  // fields read this row while the filter decides
    bool ok = true;
    try {
        if (filterExpr_) ok = filterExpr_(this);
        if (ok && onFilterRecord) ok = onFilterRecord(this);
    } catch (...) {
        calcTarget_ = saved;
        throw;
    }
    calcTarget_ = saved;
    return ok;
}

void DataSet::rebuildView(Bookmark keep)
{
    ++dataVersion_;
    view_.clear();
    for (auto &p : rows_)
        if (!p->deleted && passesFilter(p.get())) view_.append(p.get());
    if (!sort_.trimmed().isEmpty()) {
        QVector<QPair<Field *, bool>> keys;
        for (const QString &part : sort_.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QStringList w = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (w.isEmpty()) continue;
            Field *f = findField(w[0]);
            if (!f) continue;
            bool desc = w.size() > 1 && w[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            keys.append({f, desc});
        }
        // each row's values once (a lookup field costs a search), not once per comparison;
        // text is folded once too, so two texts compare as compareValues would, only quicker
        struct SortValue { QVariant value; QString folded; bool text = false; };
        const int nk = int(keys.size());
        std::vector<SortValue> vals(size_t(view_.size()) * size_t(nk));
        std::vector<int> order(size_t(view_.size()));
        // a lookup field of one text key: rows of the same key share one search
        std::vector<Field *> lookupKey(size_t(nk), nullptr);
        std::vector<QHash<QString, QVariant>> resolved;
        resolved.resize(size_t(nk));
        for (int k = 0; k < nk; ++k) {
            const Field *f = keys[k].first;
            if (f->kind_ == FieldKind::Lookup && !f->keyFields.contains(QLatin1Char(';')))
                if (Field *kf = findField(f->keyFields.trimmed()); kf && kf->kind_ == FieldKind::Data && kf->isString())
                    lookupKey[size_t(k)] = kf;
        }
        for (int i = 0; i < view_.size(); ++i) {
            order[size_t(i)] = i;
            for (int k = 0; k < nk; ++k) {
                SortValue &sv = vals[size_t(i) * nk + k];
                if (Field *kf = lookupKey[size_t(k)]) {
                    const QVariant key = readValue(kf, view_[i]);
                    if (key.metaType().id() == QMetaType::QString && !key.isNull()) {
                        auto &memo = resolved[size_t(k)];
                        auto it = memo.constFind(key.toString());
                        if (it == memo.constEnd()) it = memo.insert(key.toString(), readValue(keys[k].first, view_[i]));
                        sv.value = *it;
                    } else {
                        sv.value = readValue(keys[k].first, view_[i]);
                    }
                } else {
                    sv.value = readValue(keys[k].first, view_[i]);
                }
                if (sv.value.metaType().id() == QMetaType::QString && !sv.value.isNull()) {
                    QStringView t(*static_cast<const QString *>(sv.value.constData()));
                    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
                    sv.folded = t.toString().toCaseFolded();
                    sv.text = true;
                }
            }
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (int k = 0; k < nk; ++k) {
                const SortValue &x = vals[size_t(a) * nk + k], &y = vals[size_t(b) * nk + k];
                const int c = x.text && y.text ? x.folded.compare(y.folded) : compareValues(x.value, y.value, true);
                if (c != 0) return keys[k].second ? c > 0 : c < 0;
            }
            return false;
        });
        QVector<Row *> sorted;
        sorted.reserve(view_.size());
        for (int i : order) sorted.append(view_[i]);
        view_ = std::move(sorted);
    }
    cursor_ = view_.isEmpty() ? -1 : 0;
    for (int i = 0; i < view_.size(); ++i)
        if (view_[i]->id == keep) { cursor_ = i; break; }
    bof_ = cursor_ <= 0;
    eof_ = view_.isEmpty();
}

// ------------------------------------------------------------------ bookmarks

Bookmark DataSet::bookmark() const
{
    Row *r = currentRow();
    return r ? r->id : 0;
}

bool DataSet::bookmarkValid(Bookmark b) const
{
    for (Row *r : view_) if (r->id == b) return true;
    return false;
}

void DataSet::gotoBookmark(Bookmark b)
{
    for (int i = 0; i < view_.size(); ++i)
        if (view_[i]->id == b) {
            doScroll([this, i] { cursor_ = i; bof_ = eof_ = false; });
            return;
        }
    throw DbError(QStringLiteral("找不到书签所指的记录"));
}

// ------------------------------------------------------------------ calculated fields and controls

void DataSet::calcRow(Row *r)
{
    if (!r || !onCalcFields) return;
    Row *savedTarget = calcTarget_;
    DataSetState savedState = state_;
    // the row being worked on is what this set's fields read, also inside a shown cell
    const ShownCellScope own(shownCell.set == this ? nullptr : shownCell.set, shownCell.row);
    calcTarget_ = r;
    state_ = DataSetState::CalcFields;
    try {
        onCalcFields(this);
    } catch (...) {
        calcTarget_ = savedTarget;
        state_ = savedState;
        throw;
    }
    calcTarget_ = savedTarget;
    state_ = savedState;
}

void DataSet::calcAll()
{
    if (!onCalcFields) return;
    for (auto &p : rows_) calcRow(p.get());
}

void DataSet::enableControls()
{
    // whatever changed meanwhile counted itself already
    if (disableCount_ > 0 && --disableCount_ == 0) {
        if (stateNoticed_) {
            stateNoticed_ = false;
            emit stateChanged();
        }
        notifyMoved();
    }
}

void DataSet::holdForReader()
{
    if (readerHolds_ == 0) heldDisplayRow_ = displayCurrentRow();
    ++readerHolds_;
}

void DataSet::releaseFromReader()
{
    if (readerHolds_ > 0) --readerHolds_;
}

void DataSet::noticeState()
{
    // with the controls quiet, they hear of the state once they listen again
    if (controlsDisabled()) stateNoticed_ = true;
    else emit stateChanged();
}

void DataSet::notifyChanged()
{
    ++dataVersion_;
    notifyMoved();
}

void DataSet::notifyMoved()
{
    if (!controlsDisabled()) emit dataSetChanged();
}

// ------------------------------------------------------------------ what grids show

int DataSet::displayRowCount() const
{
    if (!active()) return 0;
    return view_.size() + (state_ == DataSetState::Insert ? 1 : 0);
}

int DataSet::displayCurrentRow() const
{
    if (heldByReader()) return heldDisplayRow_;
    if (state_ == DataSetState::Insert) return std::clamp(insertPos_, 0, int(view_.size()));
    return cursor_;
}

bool DataSet::isInsertRow(int row) const
{
    return state_ == DataSetState::Insert && row == std::clamp(insertPos_, 0, int(view_.size()));
}

QVariant DataSet::displayValue(int row, const Field *f) const
{
    if (row < 0 || row >= displayRowCount()) return QVariant();
    const Row *r;
    if (state_ == DataSetState::Insert) {
        const int ip = std::clamp(insertPos_, 0, int(view_.size()));
        if (row == ip) r = &buf_;
        else r = view_[row > ip ? row - 1 : row];
    } else if (state_ == DataSetState::Edit && row == cursor_) {
        r = &buf_;
    } else {
        r = view_[row];
    }
    return readValue(f, r);
}

QString DataSet::displayText(int row, Field *f) const
{
    // the field formats the row's value as it formats the current one; the row is set
    // for this thread only, so a reader of a held set on another thread keeps its own
    const Row *r = nullptr;
    if (row >= 0 && row < displayRowCount()) {
        if (state_ == DataSetState::Insert) {
            const int ip = std::clamp(insertPos_, 0, int(view_.size()));
            r = row == ip ? &buf_ : view_[row > ip ? row - 1 : row];
        } else if (state_ == DataSetState::Edit && row == cursor_) {
            r = &buf_;
        } else {
            r = view_[row];
        }
    }
    if (!r) return QString();
    const ShownCellScope shown(this, const_cast<Row *>(r));
    try {
        return f->displayText();
    } catch (...) {
        return QString();
    }
}

void DataSet::gotoDisplayRow(int row)
{
    // a held set's cursor is its reader's
    if (heldByReader() || !active() || row == displayCurrentRow()) return;
    if (state_ == DataSetState::Insert) {
        const int ip = std::clamp(insertPos_, 0, int(view_.size()));
        if (row > ip) --row;
    }
    if (row < 0 || row >= view_.size()) return;
    // the row is named by its bookmark: posting the insert row moves the others
    const Bookmark target = view_[row]->id;
    doScroll([this, target] {
        for (int i = 0; i < view_.size(); ++i)
            if (view_[i]->id == target) { cursor_ = i; bof_ = eof_ = false; }
    });
}
