#pragma once
// New rows of one table written many to a statement: a generation that makes
// thousands of rows sends them in a few statements instead of one round trip per
// row. The values are written as the batch writer binds them for the columns'
// types (dates in the stored form, decimals to their places), as text with its
// quotes doubled, so no value can change the statement's meaning; the dialect
// shapes the statement its engine reads fastest. Binding the values one by one
// would cost more than the insert itself on both drivers.

#include "batchwriter.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class Connection;

class BulkInsert {
public:
    // Throws DbError when the table or one of the columns does not exist, or a
    // column holds pictures (no text form).
    BulkInsert(Connection *conn, const QString &table, const QStringList &columns);
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // One row, its values in the order of the columns (empty text is NULL, as in a
    // field); written once enough have gathered, or by flush.
    void add(const QVariantList &row);
    // A value as a column of the type takes it in a row of texts: digits for numbers
    // (a decimal to its places), the stored form for dates, a null string for NULL and
    // for empty text. Rows that repeat values convert them once.
    static QString textOf(FieldType type, const QVariant &v, int scale = 0);
    // One row of such texts, in the order of the columns.
    void addTexts(const QStringList &row);
    // Writes what has gathered. Throws DbError; inside a transaction the caller
    // rolls back.
    void flush();
    int written() const { return written_; }
    // How many rows one statement carries on this connection's engine.
    int rowsPerStatement() const;

private:
    Connection *conn_;
    QString table_;
    QStringList names_;
    QVector<FieldType> types_;
    QVector<BatchColumn> columns_;
    QVector<QStringList> values_;   // per column, the gathered rows' values as text
    int pending_ = 0;
    int written_ = 0;
};
