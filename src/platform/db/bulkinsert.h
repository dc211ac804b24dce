#pragma once
// New rows of one table written many to a statement: a generation that makes
// thousands of rows sends them in multi-row INSERTs with bound values instead of
// one round trip per row. The values are bound as the batch writer binds them for
// the columns' types, so what is read back is what a data set would have written.

#include "batchwriter.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class Connection;

class BulkInsert {
public:
    // Throws DbError when the table or one of the columns does not exist.
    BulkInsert(Connection *conn, const QString &table, const QStringList &columns);
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // One row, its values in the order of the columns; written once enough have
    // gathered, or by flush.
    void add(const QVariantList &row);
    // Writes what has gathered. Throws DbError; inside a transaction the caller
    // rolls back.
    void flush();
    int written() const { return written_; }
    int rowsPerStatement() const { return rowsPer_; }

private:
    QString statementFor(int rows) const;
    Connection *conn_;
    QString table_;
    QStringList names_;
    QVector<BatchColumn> columns_;
    QVariantList pending_;
    QSqlQuery full_;
    bool fullPrepared_ = false;
    int rowsPer_ = 1;
    int written_ = 0;
};
