#pragma once
// Hostile input as a clerk can give it: texts pasted into the boxes, memos and grid
// cells of a window (quotes, statement fragments, wildcards, text longer than the
// column, control characters, characters beyond the basic plane), and the books
// read whole before and after, so a value that changes anything but its own field
// shows.

#include "books_fixture.h"

#include <datamodules.h>
#include <doc_form.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <sys/env.h>
#include <ui/dbcontrols.h>
#include <ui/messages.h>

#include <QMap>
#include <QStringList>

namespace hostile {

// One hostile value.
struct Value {
    const char *what;
    QString text;
};

// The values a field of this kind and width is fed.
QVector<Value> valuesFor(const Field *f);
// The values a query filter box is fed (any width).
QVector<Value> filterValues();

// Whether the field can hold the text exactly as it is.
bool storable(const Field *f, const QString &text);
// Whether the text has a character below blank (or DEL).
bool hasControl(const QString &text);

// Every table of the books, each as its rows (every column as text), sorted.
using Dump = QMap<QString, QStringList>;
Dump dumpBooks(Connection *conn);
// The tables whose rows differ between two dumps, with what was added and removed.
struct TableChange {
    QString table;
    QStringList added, removed;
};
QVector<TableChange> changes(const Dump &before, const Dump &after);

// Pastes the text into a box, memo or pick list as a clerk pastes it (the clipboard
// and Ctrl+V), then leaves it.
void pasteInto(QWidget *box, const QString &text);
// Pastes the text into the grid's cell of the current row and column and ends the
// cell's editing with Enter.
void pasteIntoCell(DbGrid *grid, int column, const QString &text);

// A box, memo, pick list or grid column a clerk types into, and the field it writes.
struct Input {
    QString what;        // "cus_id (box)", "qty (grid)"
    QWidget *box = nullptr;
    DbGrid *grid = nullptr;
    int column = -1;
    DataSet *dataSet = nullptr;
    QString field;
};
// Every input of the window a clerk can type into while entering: enabled boxes,
// memos and editable pick lists bound to a column, and every editable column of its
// grids (those given).
QVector<Input> inputsOf(QWidget *window, const QVector<DbGrid *> &grids);

// The value the column holds in the row the key names, read by a bound query.
QVariant readBack(Connection *conn, const QString &table, const QString &column, const QString &keyColumn, const QString &key);

} // namespace hostile

// The books a hostile clerk works in: one of every master record the windows need.
class HostileTest : public BooksTest {
protected:
    void SetUp() override;
    void TearDown() override;
    ScriptedMessages boxes;
    ScriptedModals modals;
};
