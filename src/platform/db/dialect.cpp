#include "dialect.h"
#include "connection.h"
#include "errors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringEncoder>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

QString likePattern(const QString &searched)
{
    QString p = searched;
    p.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    p.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("LIKE '") + p + QStringLiteral("%' ESCAPE '\\'");
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The first line of a message that says anything, its blanks trimmed.
QString firstLine(const QString &text)
{
    for (const QString &l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) return l.trimmed();
    return QString();
}

// Whether a value of the type stands in SQL text without quotes.
bool bareNumber(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::Float || t == FieldType::Decimal ||
           t == FieldType::Boolean;
}

QStringView trimmedRight(QStringView s)
{
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == QLatin1Char(' ')) --end;
    return s.left(end);
}

// What stands before a string literal decides what may be done to it.
enum class Before { Other, Like, Comparison, Between };

Before classify(const QString &token)
{
    if (token.isEmpty()) return Before::Other;
    const QString t = token.toLower();
    if (t == QLatin1String("like")) return Before::Like;
    if (t == QLatin1String("between") || t == QLatin1String("and")) return Before::Between;
    if (t == QLatin1String("=") || t == QLatin1String("<>") || t == QLatin1String("!=") || t == QLatin1String("<") ||
        t == QLatin1String(">") || t == QLatin1String("<=") || t == QLatin1String(">="))
        return Before::Comparison;
    return Before::Other;
}

// A bracket class of a pattern that both engines read alike: not empty, every range
// running upwards ("[z-a]" is an error on one engine and matches nothing on the other).
bool wellFormedClass(QStringView cls)
{
    if (cls.startsWith(QLatin1Char('^'))) cls = cls.mid(1);
    if (cls.isEmpty()) return false;
    for (qsizetype i = 0; i < cls.size(); ++i)
        if (i + 2 < cls.size() && cls[i + 1] == QLatin1Char('-')) {
            if (cls[i] > cls[i + 2]) return false;
            i += 2;
        }
    return true;
}

// The number pattern's body (between the quotes, quotes still doubled) as a GLOB.
QString globOf(const QString &p)
{
    QString out;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('[')) {
            const qsizetype j = p.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0 || !wellFormedClass(QStringView(p).mid(i + 1, j - i - 1))) { out += QLatin1String("[[]"); continue; }  // a lone bracket is itself
            out += p.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('%')) out += QLatin1Char('*');
        else if (c == QLatin1Char('_')) out += QLatin1Char('?');
        else if (c == QLatin1Char('*') || c == QLatin1Char('?')) out += QLatin1Char('[') + c + QLatin1Char(']');
        else out += c;
    }
    return out;
}

// The same as an anchored regular expression.
QString regexOf(const QString &p)
{
    static const QString special = QStringLiteral("\\.^$|?*+(){}[]");
    QString out = QStringLiteral("^");
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('[')) {
            const qsizetype j = p.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0 || !wellFormedClass(QStringView(p).mid(i + 1, j - i - 1))) { out += QLatin1String("\\["); continue; }
            QString cls = p.mid(i + 1, j - i - 1);
            cls.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            out += QLatin1Char('[') + cls + QLatin1Char(']');
            i = j;
        } else if (c == QLatin1Char('%')) out += QLatin1String(".*");
        else if (c == QLatin1Char('_')) out += QLatin1Char('.');
        else if (special.contains(c)) out += QLatin1Char('\\') + c;
        else out += c;
    }
    return out + QLatin1Char('$');
}

// Walks a statement literal by literal. For each literal the callback gets the word or
// operator before it and whether ESCAPE follows, and returns the text that replaces
// everything from the start of that word to the end of the literal (or a null string
// to leave it). Every step moves forward, so any input ends.
template <typename Fn>
QString rewriteLiterals(const QString &sql, Fn fn)
{
    QString out;
    out.reserve(sql.size());
    QString lastToken;
    qsizetype lastTokenOut = 0;  // where the last token starts in out
    bool inSet = false;          // between SET and WHERE of an UPDATE: assignments, not comparisons
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            QString body;
            bool closed = false;
            while (j < n) {
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) { body += QLatin1String("''"); j += 2; continue; }
                    closed = true;
                    break;
                }
                body += sql[j++];
            }
            if (!closed) { out += sql.mid(i); break; }  // an unterminated literal is left as it is
            // does ESCAPE follow?
            qsizetype k = j + 1;
            while (k < n && sql[k].isSpace()) ++k;
            const bool escapeFollows = sql.mid(k, 6).compare(QLatin1String("escape"), Qt::CaseInsensitive) == 0 &&
                                       (k + 6 >= n || !isWordChar(sql[k + 6]));
            const QString replacement = fn(inSet ? QString() : lastToken, body, escapeFollows);
            if (replacement.isNull()) {
                out += sql.mid(i, j + 1 - i);
            } else {
                out.truncate(lastTokenOut);
                out += replacement;
            }
            lastToken = QStringLiteral("'");
            lastTokenOut = out.size();
            i = j + 1;
            continue;
        }
        if (c.isSpace()) { out += c; ++i; continue; }
        const qsizetype start = i;
        if (isWordChar(c)) {
            while (i < n && isWordChar(sql[i])) ++i;
        } else if (QStringLiteral("<>=!").contains(c)) {
            while (i < n && QStringLiteral("<>=!").contains(sql[i]) && i - start < 2) ++i;
        } else {
            ++i;
        }
        lastTokenOut = out.size();
        lastToken = sql.mid(start, i - start);
        out += lastToken;
        if (lastToken.compare(QLatin1String("set"), Qt::CaseInsensitive) == 0) inSet = true;
        else if (lastToken.compare(QLatin1String("where"), Qt::CaseInsensitive) == 0) inSet = false;
    }
    return out;
}

// ------------------------------------------------------------------ SQLite

// The columns a many-row insert binds as numbers, not as text.
bool numericColumn(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::Boolean || t == FieldType::Float ||
           t == FieldType::Decimal;
}

// A number as a many-row insert is given it: the plain digits its own texts are made
// of are read directly; any other form as the string class reads it.
double numberOf(const QString &v)
{
    char digits[64];
    const qsizetype n = v.size();
    if (n > 0 && n < qsizetype(sizeof digits)) {
        const QChar *in = v.constData();
        bool plain = true;
        for (qsizetype i = 0; i < n && plain; ++i) {
            const char16_t ch = in[i].unicode();
            plain = (ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'-' || ch == u'e' || ch == u'E' || ch == u'+';
            digits[i] = char(ch);
        }
        double d = 0;
        if (plain) {
            const auto [end, ec] = std::from_chars(digits, digits + n, d);
            if (ec == std::errc() && end == digits + n) return d;
        }
    }
    return v.toDouble();
}

// Writes a text's UTF-8 at `out` (room for three bytes a character) and returns its end.
char *utf8Into(char *out, const QString &v)
{
    const QChar *in = v.constData();
    const qsizetype n = v.size();
    qsizetype i = 0;
    for (; i < n && in[i].unicode() < 0x80; ++i) *out++ = char(in[i].unicode());
    if (i == n) return out;
    const QByteArray rest = QStringView(in + i, n - i).toUtf8();
    std::memcpy(out, rest.constData(), size_t(rest.size()));
    return out + rest.size();
}

// Keys compare as on the original server on SQLite too: Unicode letter case folded
// and trailing blanks not counted (the built-in NOCASE folds ASCII only).
int keyCollation(void *, int la, const void *a, int lb, const void *b)
{
    const char *pa = static_cast<const char *>(a);
    const char *pb = static_cast<const char *>(b);
    // ASCII, the common case, byte by byte without a conversion and in one pass: index
    // searches and groupings compare keys many times for every row they read. Up to the
    // first byte outside ASCII in either key both ways agree (the keys' folded letters
    // compare alike), so the text of a key with one is compared whole from there.
    int ta = la, tb = lb;
    while (ta > 0 && pa[ta - 1] == ' ') --ta;
    while (tb > 0 && pb[tb - 1] == ' ') --tb;
    const int n = ta < tb ? ta : tb;
    int i = 0;
    for (; i < n; ++i) {
        const uchar x = uchar(pa[i]), y = uchar(pb[i]);
        if ((x | y) & 0x80) break;
        const uchar fx = x >= 'A' && x <= 'Z' ? x + 32 : x;
        const uchar fy = y >= 'A' && y <= 'Z' ? y + 32 : y;
        if (fx != fy) return fx < fy ? -1 : 1;
    }
    if (i == n) {
        // the shorter key is a prefix of the longer: the longer's rest decides
        const char *rest = ta > tb ? pa : pb;
        bool ascii = true;
        for (int k = n; k < (ta > tb ? ta : tb) && ascii; ++k) ascii = uchar(rest[k]) < 0x80;
        if (ascii) return ta == tb ? 0 : (ta < tb ? -1 : 1);
    }
    return compareKeyText(QString::fromUtf8(pa, la), QString::fromUtf8(pb, lb));
}

} // namespace

QVariant ResultRows::value(int column) const
{
    switch (kind(column)) {
    case Null: case Other: return QVariant();
    case Integer: return QVariant(qlonglong(integer(column)));
    case Real: return QVariant(real(column));
    case Text: return QVariant(QString::fromUtf8(bytes(column)));
    case Bytes: return QVariant(bytes(column).toByteArray());
    }
    return QVariant();
}

namespace {

// The statement stands on its first row once the driver has executed it (the
// driver reads one row to learn the columns): that row is the first given, and
// every later one is stepped to here.
class SqliteRows : public ResultRows {
public:
    explicit SqliteRows(sqlite3_stmt *stmt) : stmt_(stmt) {}
    bool next() override
    {
        if (!started_) {
            started_ = true;
            if (sqlite3_stmt_busy(stmt_) && sqlite3_data_count(stmt_) > 0) return true;
        }
        rc_ = sqlite3_step(stmt_);
        return rc_ == SQLITE_ROW;
    }
    bool failed() const override { return rc_ != SQLITE_ROW && rc_ != SQLITE_DONE && rc_ != SQLITE_OK; }
    QSqlError error() const override
    {
        sqlite3 *db = sqlite3_db_handle(stmt_);
        return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                         QString::number(sqlite3_extended_errcode(db)));
    }
    Kind kind(int column) const override
    {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL: return Null;
        case SQLITE_INTEGER: return Integer;
        case SQLITE_FLOAT: return Real;
        case SQLITE_BLOB: return Bytes;
        default: return Text;
        }
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const override { return sqlite3_column_double(stmt_, column); }
    QByteArrayView bytes(int column) const override
    {
        const void *p = sqlite3_column_type(stmt_, column) == SQLITE_BLOB ? sqlite3_column_blob(stmt_, column)
                                                                          : static_cast<const void *>(sqlite3_column_text(stmt_, column));
        return QByteArrayView(static_cast<const char *>(p), sqlite3_column_bytes(stmt_, column));
    }

private:
    sqlite3_stmt *stmt_;
    bool started_ = false;
    int rc_ = SQLITE_OK;
};

// The driver's own handles of a PostgreSQL link and result (the type's name differs
// between driver builds); null where the handle is another engine's or none.
PGconn *pgConnOf(const QSqlDriver *driver)
{
    const QVariant h = driver ? driver->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}
const PGresult *pgResultOf(const QSqlResult *result)
{
    const QVariant h = result ? result->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0)) return nullptr;
    return *static_cast<PGresult *const *>(h.constData());
}

// The rows of a PostgreSQL statement, read from the driver's current result in the
// server's text: the common types without the driver's variant per value (a time
// stamp would be parsed with the local time zone and dropped again by the caller).
// The driver still steps the rows; a value of any other type is the driver's own.
class PgRows : public ResultRows {
public:
    explicit PgRows(QSqlQuery &q) : q_(q), highPrecision_(q.numericalPrecisionPolicy() == QSql::HighPrecision) {}
    bool next() override
    {
        res_ = nullptr;
        realColumn_ = -1;
        if (!q_.next()) return false;
        const PGresult *res = pgResultOf(q_.result());
        if (!res) return true;
        // a row at a time the result holds that row alone; a whole result holds them all
        const int n = PQntuples(res);
        const int row = n == 1 ? 0 : q_.at();
        if (row < 0 || row >= n || PQfformat(res, 0) != 0) return true;
        res_ = res;
        row_ = row;
        return true;
    }
    bool failed() const override { return q_.lastError().isValid(); }
    QSqlError error() const override { return q_.lastError(); }
    Kind kind(int column) const override
    {
        if (!res_ || column < 0 || column >= PQnfields(res_)) return Other;
        if (PQgetisnull(res_, row_, column)) return Null;
        switch (PQftype(res_, column)) {
        case 20: case 21: case 23:           // int8, int2, int4
            return Integer;
        case 700: case 701: {                // float4, float8: NaN and the infinities as the driver reads them
            // the number read here is the one real() gives: each value is parsed once
            bool ok = false;
            realValue_ = QByteArrayView(PQgetvalue(res_, row_, column), PQgetlength(res_, row_, column)).toDouble(&ok);
            realColumn_ = ok ? column : -1;
            return ok ? Real : Other;
        }
        case 1700:                           // numeric: its text, as the driver gives it when asked for precision
            return highPrecision_ ? Text : Other;
        case 1114: {                         // timestamp: whole seconds as the stored text; anything else through the driver
            const QByteArrayView t = bytes(column);
            return t.size() == 19 && t[4] == '-' && t[10] == ' ' ? Text : Other;
        }
        case 16: case 17: case 24: case 26: case 28: case 29:        // bool, bytea, regproc, oid, xid, cid
        case 702: case 703: case 1082: case 1083: case 1184: case 1266: // dates and times the driver turns
            return Other;
        default:                             // text of every kind, citext and the other types the driver gives as text
            return Text;
        }
    }
    qint64 integer(int column) const override
    {
        return QByteArrayView(PQgetvalue(res_, row_, column), PQgetlength(res_, row_, column)).toLongLong();
    }
    double real(int column) const override
    {
        if (column == realColumn_) return realValue_;
        return QByteArrayView(PQgetvalue(res_, row_, column), PQgetlength(res_, row_, column)).toDouble();
    }
    QByteArrayView bytes(int column) const override
    {
        return QByteArrayView(PQgetvalue(res_, row_, column), PQgetlength(res_, row_, column));
    }
    QVariant value(int column) const override { return q_.value(column); }

private:
    QSqlQuery &q_;
    const bool highPrecision_;
    const PGresult *res_ = nullptr;
    int row_ = 0;
    // the last float read by kind() in this row
    mutable int realColumn_ = -1;
    mutable double realValue_ = 0;
};

class SqliteDialect : public Dialect {
public:
    Driver driver() const override { return Driver::SQLite; }
    QString qtDriverName() const override { return QStringLiteral("QSQLITE"); }
    void prepare(QSqlDatabase &db, const ConnectionSettings &s) const override
    {
        const QString file = QDir(s.dataFolder).filePath(s.database + QStringLiteral(".db"));
        if (!QFile::exists(file)) throw DbError(QStringLiteral("套帐 %1 不存在").arg(s.database));
        db.setDatabaseName(file);
        // a workstation that finds the books locked waits that long before failing
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, s.lockTimeoutMs)));
    }
    bool readTableInfo(QSqlDatabase &db, const QString &key, TableInfo &info) const override
    {
        QSqlQuery q(db);
            // the table's real spelling, then its columns in declaration order
            q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND lower(name)=?"));
            q.addBindValue(key);
            if (!q.exec() || !q.next()) return false;
            info.name = q.value(0).toString();
            const bool autoinc = q.value(1).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
            QSqlQuery c(db);
            if (!c.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(info.name))) return false;
            QVector<QPair<int, QString>> pkOrder;
            while (c.next()) {
                ColumnInfo col;
                col.name = c.value(1).toString();
                col.ordinal = c.value(0).toInt() + 1;
                columnTypeFromDeclared(c.value(2).toString(), col);
                int pk = c.value(5).toInt();
                if (pk > 0) { col.primaryKey = true; pkOrder.append({pk, col.name}); }
                info.columns.append(col);
            }
            std::sort(pkOrder.begin(), pkOrder.end());
            for (auto &p : pkOrder) info.primaryKey << p.second;
            if (autoinc && info.primaryKey.size() == 1)
                for (ColumnInfo &col : info.columns)
                    if (col.primaryKey && col.type == FieldType::Integer) { col.identity = true; info.identityColumn = col.name; }
        return true;
    }
    void configure(QSqlDatabase &db, const ConnectionSettings &) const override
    {
        // before any statement: a collation cannot be replaced while one is open
        const QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
            sqlite3 *handle = *static_cast<sqlite3 *const *>(h.constData());
            // the books hold UTF-8, so the collation of that encoding is the one used
            if (handle && sqlite3_create_collation(handle, "NOCASE", SQLITE_UTF8, nullptr, keyCollation) != SQLITE_OK)
                throw DbError(QStringLiteral("无法设置文字比较规则: ") + QString::fromUtf8(sqlite3_errmsg(handle)));
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        // the pages a document's conversion reads (bills, routings, names) stay at hand
        // for its next one: 16 MiB, not SQLite's 2 MiB. More buys the conversions nothing
        // measurable and stays resident for as long as the workstation runs.
        q.exec(QStringLiteral("PRAGMA cache_size = -16384"));
        q.finish();
    }
    void applyLockTimeout(QSqlDatabase &db, int ms) const override
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, ms)));
    }
    QString beginWriteStatement() const override
    {
        // take the write lock at once: a transaction that read first and then found
        // another workstation's write could not wait, it would fail "database is locked"
        return QStringLiteral("BEGIN IMMEDIATE");
    }
    bool failureAbortsTransaction() const override { return false; }
    bool rollbackFoundNoTransaction(QSqlDatabase &db, const QSqlError &) const override
    {
        // after a full disk, an I/O error or a lack of memory SQLite may have rolled the
        // whole transaction back already: the connection is then back in autocommit
        const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return false;
        sqlite3 *handle = *static_cast<sqlite3 *const *>(h.constData());
        return handle && sqlite3_get_autocommit(handle) != 0;
    }
    DbFailure classifyFailure(const QSqlError &e) const override
    {
        // Qt hands over SQLite's extended result code: its low byte is the primary code
        bool ok = false;
        const int extended = e.nativeErrorCode().toInt(&ok);
        const QString text = e.databaseText();
        if (ok) {
            const int code = extended & 0xff;
            if (code == SQLITE_CONSTRAINT) {
                if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) return DbFailure::Duplicate;
                // a CHECK, NOT NULL, foreign key or a trigger's refusal: its message is
                // the engine's (or the trigger's) own words, whatever they say
                if (extended != SQLITE_CONSTRAINT) return DbFailure::Other;
                return text.startsWith(QLatin1String("UNIQUE constraint failed")) ? DbFailure::Duplicate : DbFailure::Other;
            }
            if (code == SQLITE_FULL) return DbFailure::DiskFull;
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return DbFailure::Locked;
            if (code == SQLITE_CANTOPEN) return DbFailure::Unreachable;
        }
        if (text.contains(QLatin1String("database or disk is full"))) return DbFailure::DiskFull;
        if (text.contains(QLatin1String("database is locked"))) return DbFailure::Locked;
        if (text.startsWith(QLatin1String("UNIQUE constraint failed"))) return DbFailure::Duplicate;
        return DbFailure::Other;
    }
    QString engineMessage(const QSqlError &e) const override
    {
        // SQLite's message as it stands; a trigger's RAISE gives its own text
        return firstLine(e.databaseText());
    }
    ResultOrigin resultOrigin(const QSqlResult *result, int column) const override
    {
        ResultOrigin o;
        const QVariant h = result ? result->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0) return o;
        sqlite3_stmt *stmt = *static_cast<sqlite3_stmt *const *>(h.constData());
        if (!stmt || column < 0 || column >= sqlite3_column_count(stmt)) return o;
        // the column's table and name as declared, followed through views, derived
        // tables and a union's first branch
        const char *table = sqlite3_column_table_name(stmt, column);
        const char *name = sqlite3_column_origin_name(stmt, column);
        if (!table || !name) return o;
        o.table = QString::fromUtf8(table);
        o.column = QString::fromUtf8(name);
        return o;
    }
    std::unique_ptr<ResultRows> directRows(QSqlQuery &q) const override
    {
        const QVariant h = q.result() ? q.result()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0) return nullptr;
        sqlite3_stmt *stmt = *static_cast<sqlite3_stmt *const *>(h.constData());
        if (!stmt) return nullptr;
        return std::make_unique<SqliteRows>(stmt);
    }
    QString tableNameOfId(QSqlDatabase &, quint32) const override { return QString(); }
    FieldType resultColumnType(const QSqlField &column, const QVector<QVariant> &values) const override
    {
        // SQLite types values, not columns: decide from every value, never from the first
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
        bool any = false, ints = true, numbers = true, stamps = true, blobs = true;
        for (const QVariant &v : values) {
            if (!v.isValid() || v.isNull()) continue;
            any = true;
            const int id = v.metaType().id();
            const bool isInt = id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::ULongLong || id == QMetaType::UInt;
            const bool isReal = id == QMetaType::Double || id == QMetaType::Float;
            ints = ints && isInt;
            numbers = numbers && (isInt || isReal);
            blobs = blobs && id == QMetaType::QByteArray;
            stamps = stamps && id == QMetaType::QString && stamp.match(v.toString()).hasMatch();
        }
        if (!any) return typeOfField(column);
        if (ints) return FieldType::Integer;
        if (numbers) return FieldType::Float;
        if (blobs) return FieldType::Blob;
        if (stamps) return FieldType::DateTime;
        return FieldType::String;
    }
    bool trimsFetchedText() const override { return false; }
    // every row read names its column's table already
    QString columnTablesStatement(const QString &) const override { return QString(); }
    QVariant boolParameter(bool v) const override { return v ? 1 : 0; }
    QString sameValueCondition(const QString &column, FieldType type) const override
    {
        // a date may have been stored by hand in a shorter form
        if (type == FieldType::DateTime) return QStringLiteral("datetime(%1) = datetime(?)").arg(column);
        return column + QStringLiteral(" = ?");
    }
    QString returningIdentity(const QString &) const override { return QString(); }
    QString insertRowsStatement(const QString &table, const QStringList &columns, const QVector<FieldType> &types,
                                const QVector<QStringList> &values) const override
    {
        const int rows = values.isEmpty() ? 0 : int(values.first().size());
        QString text = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                       QStringLiteral(") VALUES ");
        qsizetype size = text.size() + 3 * rows;
        for (const QStringList &column : values)
            for (const QString &v : column) size += v.size() + 4;
        text.reserve(size);
        QVector<bool> bare(values.size());
        for (int c = 0; c < values.size(); ++c) bare[c] = bareNumber(types[c]);
        for (int r = 0; r < rows; ++r) {
            text += r ? QLatin1String(",(") : QLatin1String("(");
            for (int c = 0; c < values.size(); ++c) {
                if (c) text += QLatin1Char(',');
                const QString &v = values[c][r];
                if (v.isNull()) {
                    text += QLatin1String("NULL");
                } else if (bare[c]) {
                    text += v;
                } else {
                    text += QLatin1Char('\'');
                    text += v.contains(QLatin1Char('\'')) ? quoted(v) : v;
                    text += QLatin1Char('\'');
                }
            }
            text += QLatin1Char(')');
        }
        return text;
    }
    // a flush is many statements of 64 rows: a whole number of them, so one prepared
    // statement serves the whole flush and only the run's last rows need one of their own
    int rowsPerInsert() const override { return 2048; }
    // Prepared statements of a few dozen rows each, run with their values bound: SQLite
    // parses a long list of literal values more slowly than it inserts the rows, and a
    // statement per row pays for every statement's own end (a table numbering its rows
    // writes its counter once per statement). The rows of one statement take the numbers
    // after the highest so far, one by one in their order (the write lock is held): the
    // last row's number gives every row's.
    QSqlError insertRows(QSqlDatabase &db, const QString &table, const QStringList &columns, const QVector<FieldType> &types,
                         const QVector<QStringList> &values, const QString &identityColumn, QVector<qint64> *ids,
                         const std::function<void(const QString &)> &sending) const override
    {
        const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
        sqlite3 *handle = h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(h.constData()) : nullptr;
        if (!handle) return Dialect::insertRows(db, table, columns, types, values, identityColumn, ids, sending);
        const int rows = values.isEmpty() ? 0 : int(values.first().size());
        if (ids) ids->clear();
        if (rows == 0) return QSqlError();
        const int cols = int(values.size());
        const bool eachIdentity = ids && !identityColumn.isEmpty();
        // well under the fewest bound values an SQLite build takes (999)
        const int per = qMax(1, qMin(64, 900 / qMax(1, cols)));
        QStringList marks;
        for (int c = 0; c < cols; ++c) marks << QStringLiteral("?");
        const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                             QStringLiteral(") VALUES ");
        const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        auto statementOf = [&head, &one](int n) {
            QString text = head;
            for (int r = 0; r < n; ++r) {
                if (r) text += QLatin1Char(',');
                text += one;
            }
            return text;
        };
        if (sending) sending(head + one);
        auto failure = [handle] {
            return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                             QString::number(sqlite3_extended_errcode(handle)));
        };
        // all the rows or none, as one statement of many rows would write them
        if (sqlite3_exec(handle, "SAVEPOINT qx_rows", nullptr, nullptr, nullptr) != SQLITE_OK) return failure();
        sqlite3_stmt *stmt = nullptr;
        struct Undo {
            sqlite3 *h;
            sqlite3_stmt *&s;
            bool done = false;
            ~Undo()
            {
                sqlite3_finalize(s);
                if (!done) sqlite3_exec(h, "ROLLBACK TO qx_rows", nullptr, nullptr, nullptr);
                sqlite3_exec(h, "RELEASE qx_rows", nullptr, nullptr, nullptr);
            }
        } undo{handle, stmt};
        int prepared = 0;  // rows of the statement prepared
        // the texts of one statement in UTF-8, side by side in one buffer that outlives
        // its step: the engine reads them where they are instead of copying each
        QByteArray texts;
        for (int first = 0; first < rows;) {
            const int n = qMin(per, rows - first);
            if (n != prepared) {
                sqlite3_finalize(stmt);
                stmt = nullptr;
                const QByteArray sql = statementOf(n).toUtf8();
                if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) return failure();
                prepared = n;
            }
            qsizetype room = 0;
            for (int c = 0; c < cols; ++c)
                if (!numericColumn(types[c]))
                    for (int r = 0; r < n; ++r) room += 3 * values[c][first + r].size();
            texts.resize(room);
            char *out = texts.data();
            for (int r = 0; r < n; ++r) {
                for (int c = 0; c < cols; ++c) {
                    const QString &v = values[c][first + r];
                    const int at = r * cols + c + 1;
                    int rc;
                    if (v.isNull()) {
                        rc = sqlite3_bind_null(stmt, at);
                    } else if (types[c] == FieldType::Integer || types[c] == FieldType::SmallInt || types[c] == FieldType::Boolean) {
                        rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                    } else if (types[c] == FieldType::Float || types[c] == FieldType::Decimal) {
                        rc = sqlite3_bind_double(stmt, at, numberOf(v));
                    } else {
                        char *const start = out;
                        out = utf8Into(out, v);
                        rc = sqlite3_bind_text(stmt, at, start, int(out - start), SQLITE_STATIC);
                    }
                    if (rc != SQLITE_OK) return failure();
                }
            }
            if (sqlite3_step(stmt) != SQLITE_DONE) return failure();
            if (eachIdentity) {
                if (sqlite3_changes(handle) != n)
                    return QSqlError(QString(), QStringLiteral("%1: 写入 %2 行，应为 %3 行").arg(table).arg(sqlite3_changes(handle)).arg(n),
                                     QSqlError::StatementError);
                const qint64 last = sqlite3_last_insert_rowid(handle);
                for (int r = 0; r < n; ++r) ids->append(last - n + 1 + r);
            }
            sqlite3_reset(stmt);
            first += n;
        }
        undo.done = true;
        return QSqlError();
    }
    QVariant newIdentity(QSqlQuery &q) const override { return q.lastInsertId(); }
    QString schemaType(const QString &type, QSet<QString> *) const override
    {
        static const QRegularExpression sized(QStringLiteral("^(varchar|char)\\((\\d+)\\)$"), QRegularExpression::CaseInsensitiveOption);
        const QString t = type.toLower();
        if (sized.match(t).hasMatch() || t == QLatin1String("text")) return type + QStringLiteral(" COLLATE NOCASE");
        if (t == QLatin1String("identity")) return QStringLiteral("integer PRIMARY KEY AUTOINCREMENT");
        return type;
    }
    QStringList schemaPrologue(const QSet<QString> &) const override { return {}; }
    QString prefixIndex(const QString &, const QString &, const QString &) const override
    {
        // LIKE ignores letter case here, and a code's key index is in the NOCASE
        // collation of its column: SQLite reads a prefix's rows through that index
        return QString();
    }
    QString serialScans(const QString &) const override { return QString(); }
    QString equalityIndex(const QString &name, const QString &table, const QString &column) const override
    {
        // SQLite has only the one kind of index
        return QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(name, table, column);
    }

    static FieldType typeOfField(const QSqlField &f);
};

FieldType SqliteDialect::typeOfField(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        return FieldType::Integer;
    case QMetaType::Short: case QMetaType::UShort:
        return FieldType::SmallInt;
    case QMetaType::Double: case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDateTime: case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::Bool:
        return FieldType::Boolean;
    default:
        return FieldType::String;
    }
}

// ------------------------------------------------------------------ PostgreSQL

class PostgresDialect : public Dialect {
public:
    // A read of the catalogue failed: sorted as any statement's failure is, so a server
    // that cannot be reached is told of as such.
    DbError catalogueFailure(const QSqlError &e) const { return DbError(e.text(), classifyFailure(e), engineMessage(e)); }
    Driver driver() const override { return Driver::PostgreSQL; }
    QString qtDriverName() const override { return QStringLiteral("QPSQL"); }
    // it merges the grouped rows with the other table's as both come in key order
    bool joinsGroupedRowsAsTheyCome() const override { return true; }
    void prepare(QSqlDatabase &db, const ConnectionSettings &s) const override
    {
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(s.database);
        db.setConnectOptions(QString());
    }
    bool readTableInfo(QSqlDatabase &db, const QString &key, TableInfo &info) const override
    {
        QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "SELECT column_name, data_type, domain_name, character_maximum_length, numeric_precision, numeric_scale, is_identity, "
                "ordinal_position "
                "FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"));
            q.addBindValue(key);
            if (!q.exec()) throw catalogueFailure(q.lastError());
            while (q.next()) {
                ColumnInfo col;
                col.name = q.value(0).toString();
                const QString dataType = q.value(1).toString();
                const QString dom = q.value(2).toString();
                if (!dom.isEmpty() && (dom.startsWith(QLatin1String("vc_")) || dom.startsWith(QLatin1String("ch_")))) {
                    columnTypeFromDeclared(dom, col);
                } else if (dataType == QLatin1String("numeric")) {
                    col.type = FieldType::Decimal;
                    col.size = q.value(4).toInt();
                    col.scale = q.value(5).isNull() ? 4 : q.value(5).toInt();
                } else if (dataType == QLatin1String("USER-DEFINED")) {
                    col.type = FieldType::Memo;  // citext without a width
                } else {
                    QString decl = dataType;
                    if (!q.value(3).isNull()) decl += QStringLiteral("(%1)").arg(q.value(3).toInt());
                    columnTypeFromDeclared(decl, col);
                }
                col.identity = q.value(6).toString() == QLatin1String("YES");
                col.ordinal = q.value(7).toInt();   // the column's number in the catalogue
                if (col.identity) info.identityColumn = col.name;
                info.columns.append(col);
            }
            if (info.columns.isEmpty()) return false;
            info.name = key;
            // the table's number, by which the server names the origin of a result column
            QSqlQuery id(db);
            id.prepare(QStringLiteral("SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                      "WHERE n.nspname = current_schema() AND c.relname = ?"));
            id.addBindValue(key);
            if (!id.exec()) throw catalogueFailure(id.lastError());
            if (id.next()) info.id = quint32(id.value(0).toLongLong());
            QSqlQuery k(db);
            k.prepare(QStringLiteral(
                "SELECT a.attname FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid "
                "JOIN pg_namespace n ON n.oid = t.relnamespace AND n.nspname = current_schema() "
                "JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS u(attnum, ord) ON true "
                "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = u.attnum "
                "WHERE i.indisprimary AND t.relname = ? ORDER BY u.ord"));
            k.addBindValue(key);
            if (!k.exec()) throw catalogueFailure(k.lastError());
            while (k.next()) {
                info.primaryKey << k.value(0).toString();
                for (ColumnInfo &col : info.columns)
                    if (col.name == k.value(0).toString()) col.primaryKey = true;
            }
        return true;
    }
    void configure(QSqlDatabase &db, const ConnectionSettings &s) const override
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
        // a backslash in a literal is a backslash, as the statements are written
        q.exec(QStringLiteral("SET standard_conforming_strings TO on"));
        // the server would compile a statement over every product (a cost past its
        // threshold) to machine code before giving its first row: seconds spent for a
        // screen the plain plan shows in less than half the time
        q.exec(QStringLiteral("SET jit TO off"));
        applyLockTimeout(db, s.lockTimeoutMs);
    }
    void applyLockTimeout(QSqlDatabase &db, int ms) const override
    {
        // a row locked by another workstation is waited for that long, then the statement fails
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET lock_timeout TO %1").arg(qMax(0, ms)));
    }
    QString beginWriteStatement() const override { return QStringLiteral("BEGIN"); }
    bool failureAbortsTransaction() const override { return true; }
    bool rollbackFoundNoTransaction(QSqlDatabase &, const QSqlError &e) const override
    {
        // a server that is gone has ended the transaction itself
        return classifyFailure(e) == DbFailure::Unreachable;
    }
    DbFailure classifyFailure(const QSqlError &e) const override
    {
        // the SQLSTATE the server reports
        const QString state = e.nativeErrorCode();
        if (state == QLatin1String("23505")) return DbFailure::Duplicate;
        if (state == QLatin1String("53100")) return DbFailure::DiskFull;
        if (state == QLatin1String("55P03")) return DbFailure::Locked;  // lock_timeout
        if (state == QLatin1String("40001")) return DbFailure::Stale;   // serialization failure
        if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))) return DbFailure::Unreachable;
        if (e.type() == QSqlError::ConnectionError) return DbFailure::Unreachable;
        // a state the server gave says it all: a trigger's message naming a lost
        // connection is still the trigger's refusal
        if (!state.isEmpty()) return DbFailure::Other;
        const QString text = e.databaseText() + e.driverText();
        if (text.contains(QLatin1String("server closed the connection")) || text.contains(QLatin1String("no connection to the server")) ||
            text.contains(QLatin1String("could not connect")) || text.contains(QLatin1String("Connection refused")))
            return DbFailure::Unreachable;
        return DbFailure::Other;
    }
    QString engineMessage(const QSqlError &e) const override
    {
        // the server's primary message: the first line, without its severity
        // ("ERROR:  ", in whatever language the server speaks); its detail, context
        // and state follow on lines of their own
        static const QRegularExpression severity(QStringLiteral("^[^:\\s]+:  "));
        QString line = firstLine(e.databaseText());
        line.remove(severity);
        return line.trimmed();
    }
    ResultOrigin resultOrigin(const QSqlResult *result, int column) const override
    {
        ResultOrigin o;
        const PGresult *res = pgResultOf(result);
        if (!res || column < 0 || column >= PQnfields(res)) return o;
        // the server follows a column through joins, derived tables and common table
        // expressions, and gives it by the numbers of its catalogue
        const Oid table = PQftable(res, column);
        const int number = PQftablecol(res, column);
        if (table == InvalidOid || number <= 0) return o;
        o.tableId = quint32(table);
        o.columnNo = number;
        return o;
    }
    std::unique_ptr<ResultRows> directRows(QSqlQuery &q) const override
    {
        if (!q.isActive() || !q.isSelect()) return nullptr;
        return std::make_unique<PgRows>(q);
    }
    void stopResult(const QSqlQuery &q) const override
    {
        PGconn *conn = pgConnOf(q.driver());
        // only while the statement still runs. A cancel that comes after it ended finds
        // the server idle and is ignored there: the next statement is sent only once
        // the rest of this result is off the link.
        if (!conn || PQtransactionStatus(conn) != PQTRANS_ACTIVE) return;
        PGcancel *cancel = PQgetCancel(conn);
        if (!cancel) return;
        char error[256];
        PQcancel(cancel, error, int(sizeof error));
        PQfreeCancel(cancel);
    }
    QString tableNameOfId(QSqlDatabase &db, quint32 id) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "WHERE n.nspname = current_schema() AND c.oid = ?"));
        q.addBindValue(qlonglong(id));
        if (!q.exec()) throw catalogueFailure(q.lastError());
        return q.next() ? q.value(0).toString() : QString();
    }
    FieldType resultColumnType(const QSqlField &column, const QVector<QVariant> &) const override
    {
        // the server declares every result column's type
        return SqliteDialect::typeOfField(column);
    }
    bool trimsFetchedText() const override { return true; }
    QString columnTablesStatement(const QString &statement) const override
    {
        // the driver names a column's table only for a scrollable result (it asks the
        // catalogue, which a streaming result cannot wait for); no row is needed for it
        QString inner = statement.trimmed();
        while (inner.endsWith(QLatin1Char(';'))) inner.chop(1);
        return QStringLiteral("select * from (") + inner + QStringLiteral("\n) as column_tables limit 0");
    }
    QVariant boolParameter(bool v) const override { return v; }
    QString sameValueCondition(const QString &column, FieldType) const override { return column + QStringLiteral(" = ?"); }
    QString insertRowsStatement(const QString &table, const QStringList &columns, const QVector<FieldType> &types,
                                const QVector<QStringList> &values) const override
    {
        QString text = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                       QStringLiteral(") SELECT * FROM unnest(");
        for (int c = 0; c < values.size(); ++c) {
            if (c) text += QLatin1Char(',');
            // an array literal: each element between double quotes, its backslashes and
            // double quotes escaped; the whole between single quotes, those doubled
            qsizetype size = 2;
            for (const QString &v : values[c]) size += v.size() + 3;
            QString array = QStringLiteral("{");
            array.reserve(size);
            for (int r = 0; r < values[c].size(); ++r) {
                if (r) array += QLatin1Char(',');
                const QString &v = values[c][r];
                if (v.isNull()) {
                    array += QLatin1String("NULL");
                    continue;
                }
                array += QLatin1Char('"');
                if (v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\\'))) {
                    for (QChar ch : v) {
                        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\')) array += QLatin1Char('\\');
                        array += ch;
                    }
                } else {
                    array += v;
                }
                array += QLatin1Char('"');
            }
            array += QLatin1Char('}');
            text += QLatin1Char('\'') + quoted(array) + QStringLiteral("'::") + arrayType(types[c]);
        }
        return text + QLatin1Char(')');
    }
    int rowsPerInsert() const override { return 5000; }
    // Rows whose numbers are not wanted back go by COPY: the server reads the lines
    // straight into the table, without parsing a statement of arrays and unnesting it
    // (a third of a dispatch run's writing). All of them or none, as one statement.
    QSqlError insertRows(QSqlDatabase &db, const QString &table, const QStringList &columns, const QVector<FieldType> &types,
                         const QVector<QStringList> &values, const QString &identityColumn, QVector<qint64> *ids,
                         const std::function<void(const QString &)> &sending) const override
    {
        const int rows = values.isEmpty() ? 0 : int(values.first().size());
        if ((ids && !identityColumn.isEmpty()) || rows == 0)
            return Dialect::insertRows(db, table, columns, types, values, identityColumn, ids, sending);
        PGconn *conn = pgConnOf(db.driver());
        if (!conn) return Dialect::insertRows(db, table, columns, types, values, identityColumn, ids, sending);
        if (ids) ids->clear();
        const QString text = QStringLiteral("COPY ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                             QStringLiteral(") FROM STDIN");
        // held results are read before this: the connection is free for a command of its own
        if (sending) sending(text);
        if (PQtransactionStatus(conn) == PQTRANS_ACTIVE || PQisBusy(conn))
            return Dialect::insertRows(db, table, columns, types, values, identityColumn, ids, nullptr);
        auto failure = [conn](PGresult *r) {
            const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
            const QString message = QString::fromUtf8(r && *PQresultErrorMessage(r) ? PQresultErrorMessage(r) : PQerrorMessage(conn));
            return QSqlError(QStringLiteral("无法写入行"), message, QSqlError::StatementError,
                             state ? QString::fromLatin1(state) : QString());
        };
        // every result read, so the connection is ready for the next statement
        auto finish = [conn, &failure]() {
            QSqlError e;
            while (PGresult *r = PQgetResult(conn)) {
                if (!e.isValid() && PQresultStatus(r) != PGRES_COMMAND_OK) e = failure(r);
                PQclear(r);
            }
            return e;
        };
        PGresult *start = PQexec(conn, text.toUtf8().constData());
        if (PQresultStatus(start) != PGRES_COPY_IN) {
            const QSqlError e = failure(start);
            PQclear(start);
            return e;
        }
        PQclear(start);
        // the text form: a tab between values, a line per row, NULL as \N and a
        // backslash before the characters that would end a value or a row. Each value
        // goes into the bytes to send in runs between those characters, not character
        // by character: a generation sends several million of them.
        const int cols = int(values.size());
        QByteArray chunk;
        chunk.reserve((1 << 18) + 4096);
        // no state kept from one value to the next, as when each is converted alone
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        auto put = [&chunk, &utf8](QStringView run) {
            if (run.isEmpty()) return;
            const qsizetype at = chunk.size();
            chunk.resize(at + utf8.requiredSpace(run.size()));
            char *end = utf8.appendToBuffer(chunk.data() + at, run);
            chunk.resize(end - chunk.constData());
        };
        bool sent = true;
        for (int r = 0; r < rows && sent; ++r) {
            for (int c = 0; c < cols; ++c) {
                if (c) chunk += '\t';
                const QString &v = values[c][r];
                if (v.isNull()) {
                    chunk += "\\N";
                    continue;
                }
                const char16_t *text = reinterpret_cast<const char16_t *>(v.constData());
                qsizetype from = 0;
                for (qsizetype i = 0; i < v.size(); ++i) {
                    const char *escaped = nullptr;
                    switch (text[i]) {
                    case u'\\': escaped = "\\\\"; break;
                    case u'\t': escaped = "\\t"; break;
                    case u'\n': escaped = "\\n"; break;
                    case u'\r': escaped = "\\r"; break;
                    default: continue;
                    }
                    put(QStringView(text + from, i - from));
                    chunk += escaped;
                    from = i + 1;
                }
                put(QStringView(text + from, v.size() - from));
            }
            chunk += '\n';
            if (chunk.size() >= (1 << 18) || r == rows - 1) {
                sent = PQputCopyData(conn, chunk.constData(), int(chunk.size())) == 1;
                // the room is kept for the next rows
                chunk.resize(0);
            }
        }
        if (!sent) {
            const QSqlError e = failure(nullptr);
            PQputCopyEnd(conn, "rows not sent");
            finish();
            return e;
        }
        if (PQputCopyEnd(conn, nullptr) != 1) {
            const QSqlError e = failure(nullptr);
            finish();
            return e;
        }
        return finish();
    }
    static QString arrayType(FieldType t)
    {
        switch (t) {
        case FieldType::Integer: case FieldType::SmallInt: return QStringLiteral("int8[]");
        case FieldType::Float: return QStringLiteral("float8[]");
        case FieldType::Decimal: return QStringLiteral("numeric[]");
        case FieldType::DateTime: return QStringLiteral("timestamp[]");
        case FieldType::Boolean: return QStringLiteral("boolean[]");
        default: return QStringLiteral("text[]");
        }
    }
    QString returningIdentity(const QString &identityColumn) const override
    {
        return identityColumn.isEmpty() ? QString() : QStringLiteral(" RETURNING ") + identityColumn;
    }
    QVariant newIdentity(QSqlQuery &q) const override { return q.next() ? q.value(0) : QVariant(); }
    QString schemaType(const QString &type, QSet<QString> *domains) const override
    {
        static const QRegularExpression sized(QStringLiteral("^(varchar|char)\\((\\d+)\\)$"), QRegularExpression::CaseInsensitiveOption);
        const QString t = type.toLower();
        auto m = sized.match(t);
        if (m.hasMatch()) {
            const QString dom = (m.captured(1) == QLatin1String("char") ? QStringLiteral("ch_") : QStringLiteral("vc_")) + m.captured(2);
            domains->insert(dom);
            return dom;
        }
        if (t == QLatin1String("text")) return QStringLiteral("citext");
        if (t == QLatin1String("datetime")) return QStringLiteral("timestamp(0)");
        if (t == QLatin1String("blob")) return QStringLiteral("bytea");
        if (t == QLatin1String("float")) return QStringLiteral("double precision");
        if (t == QLatin1String("identity")) return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        return type;
    }
    QString prefixIndex(const QString &name, const QString &table, const QString &column) const override
    {
        // citext's LIKE cannot use an index; the lowered text in pattern order can,
        // matched by likePrefix against the lowered pattern
        return QStringLiteral("CREATE INDEX %1 ON %2 (lower(%3::text) text_pattern_ops)").arg(name, table, column);
    }
    QString serialScans(const QString &table) const override
    {
        // the planner would split a year's stock among workers, sort each part on its
        // citext key and merge them; one process reads them in the key index's order
        return QStringLiteral("ALTER TABLE %1 SET (parallel_workers = 0)").arg(table);
    }
    QString equalityIndex(const QString &name, const QString &table, const QString &column) const override
    {
        // a citext B-tree compares the folded texts at every step of every insert; a
        // hash index folds each new key once, which writing many lines at a time feels
        return QStringLiteral("CREATE INDEX %1 ON %2 USING hash (%3)").arg(name, table, column);
    }
    QString likePrefix(const QString &column, const QString &searched) const override
    {
        return QStringLiteral("lower(") + column + QStringLiteral("::text) ") + likePattern(searched.toLower());
    }
    QString caseFoldedOrder(const QString &column) const override
    {
        // citext compares the lowered texts in the database's collation: the same order
        return QStringLiteral("lower(") + column + QStringLiteral("::text)");
    }
    QString unfoldedText(const QString &column) const override { return column + QStringLiteral("::text"); }
    QString rowsOfCodes(const QString &table, const QString &column, const QString &codes, bool listed,
                        const QString &joins) const override
    {
        // a long IN list or subselect makes the planner hash the whole table on its
        // citext key, folding every row's code; a search of the key's index for each
        // distinct code reads only the rows asked for. The table's rows are a lateral
        // subquery kept apart (offset 0), so that each code is one index search.
        const QString keys = listed ? QStringLiteral("(select distinct k from unnest(array[") + codes + QStringLiteral("]::citext[]) U(k)) K")
                                    : QStringLiteral("(select distinct S.c::citext as k from (") + codes + QStringLiteral(") S(c)) K");
        QString from = keys + QStringLiteral(" cross join lateral (select * from ") + table + QStringLiteral(" where ") + table +
                       QLatin1Char('.') + column + QStringLiteral(" = K.k offset 0) ") + table;
        if (!joins.isEmpty()) from += QLatin1Char(' ') + joins;
        return from;
    }
    QString codeFound(const QString &sought, const QString &given) const override
    {
        // the lowered texts are what citext compares; the prefix index holds them in
        // byte order, so one search of it finds the code without folding at each step
        return QStringLiteral("lower(") + sought + QStringLiteral("::text) = lower(") + given + QStringLiteral("::text)");
    }
    QStringList schemaPrologue(const QSet<QString> &domains) const override
    {
        QStringList pre{QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")};
        QStringList sorted = domains.values();
        sorted.sort();
        for (const QString &d : sorted) pre << QStringLiteral("CREATE DOMAIN %1 AS citext").arg(d);
        return pre;
    }
};

} // namespace

std::unique_ptr<Dialect> Dialect::create(Driver driver)
{
    if (driver == Driver::SQLite) return std::make_unique<SqliteDialect>();
    return std::make_unique<PostgresDialect>();
}

int compareKeyText(QStringView a, QStringView b)
{
    const int c = trimmedRight(a).compare(trimmedRight(b), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString Dialect::dateText(const QDateTime &dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString Dialect::normalDateText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d+)?)?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return QString();
    const QDate d(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    const QTime t = m.captured(5).isEmpty() ? QTime(0, 0)
                                             : QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    if (!d.isValid() || !t.isValid()) return QString();
    return dateText(QDateTime(d, t));
}

QString Dialect::adaptNumberPattern(const QString &sql) const
{
    const Driver drv = driver();
    return rewriteLiterals(sql, [drv](const QString &before, const QString &body, bool escapeFollows) -> QString {
        if (classify(before) != Before::Like || escapeFollows || !body.contains(QLatin1String("[0-9]"))) return QString();
        if (drv == Driver::SQLite) return QStringLiteral("GLOB '") + globOf(body) + QLatin1Char('\'');
        return QStringLiteral("~ '") + regexOf(body) + QLatin1Char('\'');
    });
}

QString Dialect::adaptStatement(const QString &sql) const
{
    const QString patterned = adaptNumberPattern(sql);
    const bool backslashEscapes = driver() == Driver::PostgreSQL;
    // Compared texts: a date in any of the forms users type becomes the stored form, so
    // "d = '2024/3/15'" finds the row of midnight on both engines, as the original server
    // read it; trailing blanks do not count, as they did not there.
    return rewriteLiterals(patterned, [backslashEscapes](const QString &before, const QString &body, bool escapeFollows) -> QString {
        const Before b = classify(before);
        // a LIKE pattern has no escape character unless it names one: a backslash typed
        // into a filter is a backslash on every engine (PostgreSQL would take it as one)
        if (b == Before::Like) {
            if (!backslashEscapes || escapeFollows) return QString();
            return before + QStringLiteral(" '") + body + QStringLiteral("' ESCAPE ''");
        }
        if (b != Before::Comparison && b != Before::Between) return QString();
        QString text = body;
        const QString date = normalDateText(QString(body).replace(QLatin1String("''"), QLatin1String("'")));
        if (!date.isEmpty()) text = date;
        else text = trimmedRight(body).toString();
        if (text == body) return QString();
        return before + QStringLiteral(" '") + text + QLatin1Char('\'');
    });
}


QSqlError Dialect::insertRows(QSqlDatabase &db, const QString &table, const QStringList &columns, const QVector<FieldType> &types,
                              const QVector<QStringList> &values, const QString &identityColumn, QVector<qint64> *ids,
                              const std::function<void(const QString &)> &sending) const
{
    // statements of many rows each; the identity values come back with them
    const int rows = values.isEmpty() ? 0 : int(values.first().size());
    const int per = qMax(1, rowsPerInsert());
    if (ids) ids->clear();
    for (int from = 0; from < rows; from += per) {
        const int n = qMin(per, rows - from);
        QVector<QStringList> part(values.size());
        for (int c = 0; c < values.size(); ++c) part[c] = from == 0 && n == rows ? values[c] : values[c].mid(from, n);
        QString text = insertRowsStatement(table, columns, types, part);
        if (ids && !identityColumn.isEmpty()) text += QStringLiteral(" RETURNING ") + identityColumn;
        if (sending) sending(text);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(text)) return q.lastError();
        if (!ids || identityColumn.isEmpty()) continue;
        // each row is numbered after the one before it: in order, the numbers are the rows'
        QVector<qint64> got;
        got.reserve(n);
        while (q.next()) got << q.value(0).toLongLong();
        if (got.size() != n) return QSqlError(QString(), QStringLiteral("%1: 新行的编号没有全部读回").arg(table), QSqlError::StatementError);
        std::sort(got.begin(), got.end());
        *ids += got;
    }
    return QSqlError();
}

QString Dialect::rowsOfCodes(const QString &table, const QString &column, const QString &codes, bool, const QString &joins) const
{
    QString from = table;
    if (!joins.isEmpty()) from += QLatin1Char(' ') + joins;
    return from + QStringLiteral(" where ") + table + QLatin1Char('.') + column + QStringLiteral(" in (") + codes + QLatin1Char(')');
}

QString Dialect::likePrefix(const QString &column, const QString &searched) const
{
    return column + QLatin1Char(' ') + likePattern(searched);
}
