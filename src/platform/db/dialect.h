#pragma once
// What differs between the two engines, in one object per engine. The connection
// owns one; the data set, the batch writer, the server and the windows ask it
// instead of testing which engine they run on.

#include "errors.h"
#include "field.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QSqlError>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

enum class Driver { SQLite, PostgreSQL };

class QSqlDatabase;
class QSqlError;
class QSqlField;
class QSqlQuery;
class QSqlResult;
struct ConnectionSettings;
struct TableInfo;

// The table column a result column reads, as the engine tells it: through joins,
// derived tables and common table expressions. SQLite names the table and the
// column; PostgreSQL numbers them as its catalogue does. Empty for a computed column.
struct ResultOrigin {
    QString table, column;
    quint32 tableId = 0;
    int columnNo = 0;
    bool isEmpty() const { return table.isEmpty() && tableId == 0; }
};

// The rows of an executed statement read from the engine value by value, without
// the variant per value the driver makes.
class ResultRows {
public:
    // Other: a value read no faster than the driver reads it; value() gives it as the
    // driver gives it
    enum Kind { Null, Integer, Real, Text, Bytes, Other };
    virtual ~ResultRows() = default;
    // The next row; false at the end and on a failure (failed() tells which).
    virtual bool next() = 0;
    virtual bool failed() const = 0;
    virtual QSqlError error() const = 0;
    virtual Kind kind(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual double real(int column) const = 0;
    // A text's UTF-8 or a value's bytes, valid until the next row.
    virtual QByteArrayView bytes(int column) const = 0;
    // The value as the driver would have made it.
    virtual QVariant value(int column) const;
};

class Dialect {
public:
    virtual ~Dialect() = default;
    static std::unique_ptr<Dialect> create(Driver driver);

    virtual Driver driver() const = 0;
    virtual QString qtDriverName() const = 0;

    // ---- connecting
    // Points the driver at the set of books and sets its options before it opens
    // (SQLite: the file in the data folder, how long to wait for a lock).
    virtual void prepare(QSqlDatabase &db, const ConnectionSettings &s) const = 0;
    // Runs once after the connection opened: character set, lock timeout, text folding.
    virtual void configure(QSqlDatabase &db, const ConnectionSettings &s) const = 0;

    // A table's columns, types, key and identity column from the engine's catalogue;
    // false when there is no such table (key: the name in lower case).
    virtual bool readTableInfo(QSqlDatabase &db, const QString &key, TableInfo &info) const = 0;

    // ---- statements as the windows write them
    // The statement the engine runs for one written the way the windows write it:
    // the document-number pattern, date texts and trailing blanks of compared texts.
    // Ends on any input.
    QString adaptStatement(const QString &sql) const;
    // Only the numbering pattern: LIKE '<prefix>[0-9]...' in the engine's own form.
    QString adaptNumberPattern(const QString &sql) const;
    // The condition that a column's text begins with a searched value, letter case
    // aside; the value's % and _ stay wildcards, everything else (backslash,
    // brackets, quotes) is taken literally. Written so that the code's index serves
    // it (prefixIndex below): "<column> LIKE '<pattern>' ESCAPE '<c>'" or its like.
    virtual QString likePrefix(const QString &column, const QString &searched) const;
    // The expression that puts a code column's rows in the order its comparisons give,
    // letter case aside, for ORDER BY: the column itself where its collation already
    // folds the case (SQLite), the lowered text where the type folds both sides at
    // every comparison (PostgreSQL's citext), which sorts the same rows in the same
    // order in about half the time.
    virtual QString caseFoldedOrder(const QString &column) const { return column; }
    // A text column as compared byte for byte, for a value with no letters in it (a
    // 0/1 flag): the rows are those the case-blind compare finds, without the folding
    // of both sides that PostgreSQL's citext does for every row it tries. Compared so,
    // the column no longer keys an index: not for a column that finds its rows by one.
    virtual QString unfoldedText(const QString &column) const { return column; }
    // What follows FROM for the rows of `table` whose code `column` is one of `codes`
    // (a subselect of codes, or when `listed` a list of quoted codes), with `joins`
    // after the table: the rows keep the table's name. It ends on its own condition: the
    // statement goes on with ORDER BY, not WHERE. Each code is sought through the
    // column's index, one search a code, whatever the planner makes of a long list.
    virtual QString rowsOfCodes(const QString &table, const QString &column, const QString &codes, bool listed,
                                const QString &joins = QString()) const;
    // The join condition that finds a row of another table by its code `sought` equal
    // to `given`, through the code's prefix index (prefixIndex) where codes are
    // compared by folding both sides at every comparison.
    virtual QString codeFound(const QString &sought, const QString &given) const { return sought + QStringLiteral(" = ") + given; }

    // ---- dates
    // Every date placed in SQL text: yyyy-MM-dd HH:mm:ss, as SQLite stores it.
    static QString dateText(const QDateTime &dt);
    // A date text as users and documents type it ("2024/3/15", "2024-03-15",
    // "2024.3.15 8:05") in the stored form; empty when it is no date.
    static QString normalDateText(const QString &text);

    // How long a write waits for a lock another workstation holds, on an open connection.
    virtual void applyLockTimeout(QSqlDatabase &db, int ms) const = 0;

    // ---- transactions
    virtual QString beginWriteStatement() const = 0;
    // Whether a failed statement inside a transaction spoils the transaction, so
    // each statement run inside one needs a savepoint around it.
    virtual bool failureAbortsTransaction() const = 0;
    // Whether a ROLLBACK that failed so found no transaction left to undo: the engine
    // already rolled it back itself (SQLite on a full disk), or the server that held
    // it is gone. Such a rollback is no failure of its own.
    virtual bool rollbackFoundNoTransaction(QSqlDatabase &db, const QSqlError &error) const = 0;

    // ---- failures
    // What a clerk can do about an engine's error, from its codes (never shown to him);
    // the text of the message counts only where the engine gave no code, so a message
    // a trigger writes can never pass for one of the kinds.
    virtual DbFailure classifyFailure(const QSqlError &error) const = 0;
    // The engine's own message for the error on one line, without the driver's words
    // around it ("" when there is none).
    virtual QString engineMessage(const QSqlError &error) const = 0;

    // ---- result columns
    // Where result column i of an executed statement comes from; asks nothing of the
    // server, so it may be called while the statement's rows are still coming.
    virtual ResultOrigin resultOrigin(const QSqlResult *result, int column) const = 0;
    // The rows of a statement the query has just executed, from its first, read without
    // the driver; none where the engine's rows come only through the driver. The rows
    // are read through it alone afterwards; finishing the query ends them.
    virtual std::unique_ptr<ResultRows> directRows(QSqlQuery &) const { return nullptr; }
    // A result given up before its last row, outside any transaction: the engine is
    // asked to stop making the rest, which the link would otherwise carry to its end
    // only to be thrown away. Nothing where the engine makes each row as it is read.
    virtual void stopResult(const QSqlQuery &) const {}
    // Whether the engine joins rows added up per key in a derived table to another
    // table's rows as both come in key order, giving its first row at once (a merge);
    // or adds every key's rows up and indexes them before its first row, where looking
    // each key's rows up as its row comes shows the first rows at once and is as fast.
    virtual bool joinsGroupedRowsAsTheyCome() const { return false; }
    // The name of the table of this set of books that the catalogue numbers so ("" when none).
    virtual QString tableNameOfId(QSqlDatabase &db, quint32 id) const = 0;
    // The field type of a result column that neither a table column nor the
    // statement's text types (see ResultTypes): from the engine's declared type where
    // it has one, otherwise from all the values of the column.
    virtual FieldType resultColumnType(const QSqlField &column, const QVector<QVariant> &values) const = 0;
    // Whether text read back carries blanks of a fixed width that are to be dropped.
    virtual bool trimsFetchedText() const = 0;
    // The statement that names the table behind each result column of `statement`
    // (QSqlField::tableName() of its record, read with a scrollable query), for an
    // engine whose streamed rows do not name them; empty where they do.
    virtual QString columnTablesStatement(const QString &statement) const = 0;

    // ---- writing rows
    // A value bound for a column of the given type.
    virtual QVariant boolParameter(bool v) const = 0;
    // "column = ?" for the optimistic check, comparing alike however the value is stored.
    virtual QString sameValueCondition(const QString &column, FieldType type) const = 0;
    // What follows an INSERT so the new identity value comes back ("" when read otherwise).
    virtual QString returningIdentity(const QString &identityColumn) const = 0;
    virtual QVariant newIdentity(QSqlQuery &q) const = 0;
    // One statement inserting many rows: values[c][r] is column c of row r as text
    // (numbers as digits, dates in the stored form; a null string is NULL), each text
    // written into the statement with its quotes doubled. SQLite reads a long VALUES
    // list quickly; PostgreSQL parses one slowly and takes one array per column,
    // unnested, instead.
    virtual QString insertRowsStatement(const QString &table, const QStringList &columns, const QVector<FieldType> &types,
                                        const QVector<QStringList> &values) const = 0;
    // How many rows one such statement carries.
    virtual int rowsPerInsert() const = 0;
    // Writes such rows (any number) into the table, in their order, the way this engine
    // takes them fastest; `sending` sees each statement's text before it goes. With an
    // identity column, `ids` receives each new row's value, in the rows' order. Returns
    // the engine's error (an invalid one when every row is written).
    virtual QSqlError insertRows(QSqlDatabase &db, const QString &table, const QStringList &columns,
                                 const QVector<FieldType> &types, const QVector<QStringList> &values,
                                 const QString &identityColumn, QVector<qint64> *ids,
                                 const std::function<void(const QString &)> &sending) const;

    // ---- schema script
    // A column type of the schema script in this engine's words; domains it needs are added.
    virtual QString schemaType(const QString &type, QSet<QString> *domains) const = 0;
    // Statements that must run before the script (extensions, domains).
    virtual QStringList schemaPrologue(const QSet<QString> &domains) const = 0;
    // The index that lets likePrefix on a code column read only the matching rows
    // ("CREATE PREFIX INDEX name ON table (column)" of the schema script); empty when
    // the column's own key index already does.
    virtual QString prefixIndex(const QString &name, const QString &table, const QString &column) const = 0;
    // The engine reads every statement's rows of the table in one process ("ALTER TABLE
    // table SCAN SERIALLY" of the schema script): where the table's rows are added up
    // per key in the key's order, parts read by several processes would each have to be
    // sorted and merged again. Empty where the engine reads in one process anyway.
    virtual QString serialScans(const QString &table) const = 0;
    // An index that only "column = value" reads, never an order or a prefix
    // ("CREATE EQUALITY INDEX name ON table (column)" of the schema script): the kind of
    // index this engine keeps up most cheaply while many rows are written.
    virtual QString equalityIndex(const QString &name, const QString &table, const QString &column) const = 0;
};

// Text as keys compare on both engines: letters folded by Unicode (full-width ones
// too), trailing blanks not counted.
int compareKeyText(QStringView a, QStringView b);
