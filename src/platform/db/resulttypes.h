#pragma once
// The types of a statement's computed result columns (sum(amount), coalesce(a, 0),
// a common table expression's or a union's columns), worked out from the statement's
// text and the tables it reads. The engines do not agree on them: SQLite types values,
// not columns, and has no type at all for a column whose every value is NULL, while
// PostgreSQL declares one. Both engines take them from here, so a column has one field
// type on both, whether its rows hold values or not.
//
// Only the select lists, the FROM clauses and the common table expressions are read;
// whatever the reader does not know (an unknown function, a comparison) is left
// unknown, and the caller falls back to the engine.

#include "field.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct TableInfo;

struct ColumnType {
    enum State { Unknown, Null, Known };
    State state = Unknown;       // Null: only NULL literals, which say nothing
    FieldType type = FieldType::Unknown;
    int size = 0;
    int scale = 0;
    bool known() const { return state == Known; }
};

class ResultTypes {
public:
    // A table by its name, as the statement spells it; nullptr when there is none.
    using TableLookup = std::function<const TableInfo *(const QString &name)>;

    ResultTypes(const QString &sql, TableLookup tables);
    ~ResultTypes();
    ResultTypes(const ResultTypes &) = delete;
    ResultTypes &operator=(const ResultTypes &) = delete;

    // Result column `index` of `count`, which the engine named `name`.
    ColumnType column(int index, const QString &name, int count) const;
    // The tables the statement's select lists read from (not its common table
    // expressions), as it spells them, each once.
    QStringList tables() const;
    // Whether the statement's (first) select reads `table` exactly once in its FROM
    // clause, and the alias it gives it there as it spells it (empty when none).
    bool readsOnce(const QString &table, QString &alias) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
