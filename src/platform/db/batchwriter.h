#pragma once
// Writes a data set's changes to its table by primary key: inserts, updates and
// deletes, one prepared statement per kind and shape of change for the whole batch.
// An update or delete carries the values read as its condition, so a row another
// workstation changed or removed meanwhile touches no row and fails the batch.

#include "field.h"
#include "rowcells.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

class Connection;
struct TableInfo;

struct BatchColumn {
    QString name;        // as the table spells it
    int index = -1;      // slot of the value in a row
    FieldType type = FieldType::String;
    int scale = 0;       // places of a decimal column carried as a double
    bool key = false;
    bool identity = false;
};

struct BatchChange {
    enum Kind { Insert, Update, Delete } kind = Update;
    const RowCells *orig = nullptr;  // as read
    RowCells *cur = nullptr;         // as written; a new identity value lands here
    // An update checks the changed columns as read; these widen the check.
    bool wholeRow = false;           // every column as read (floats and blobs aside)
    int alwaysChecked = -1;          // the slot of a column checked as read whatever changed
};

class BatchWriter {
public:
    BatchWriter(Connection *conn, const TableInfo *table, QVector<BatchColumn> columns);

    // Writes the changes in the order given, all or nothing: inside a transaction a
    // failure undoes the batch's own writes and leaves the transaction usable.
    // Throws RowChangedError naming the table when a row was changed or removed meanwhile.
    void write(const QVector<BatchChange> &changes);

    // A value as it is bound for a column of that type.
    static QVariant parameter(const Connection *conn, FieldType type, const QVariant &v, int scale = 0);
    // The text of the failure when a row is no longer as it was read.
    static QString staleText(const QString &table);

private:
    void writeOne(const BatchChange &c);
    // New rows written many to a statement, their identity values read back; false
    // when a value has no text form (a picture, a number that is none): they go one by one.
    bool writeInserts(const QVector<const BatchChange *> &rows);
    QSqlQuery &statement(const QString &text);

    Connection *conn_;
    const TableInfo *table_;
    QVector<BatchColumn> columns_;
    QHash<QString, QSqlQuery> prepared_;
};
