#pragma once
// What every benchmark operation shares: the logged-in workstation on the
// benchmark's set of books, scripted message boxes and modal windows (no dialog
// waits for a person), and a few plain-SQL helpers for the bounds.

#include <db/connection.h>
#include <ui/messages.h>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QWidget;

namespace bench {

struct Context {
    ScriptedMessages *boxes = nullptr;
    ScriptedModals *modals = nullptr;
    int products = 0;
    QString year;   // this year, as STOCK.yy holds it
};
Context &ctx();

QSqlDatabase benchDb();
// Runs the statement and reads every value of every row; returns the rows read.
int readAll(const QString &sql);
// Throws when a message box was shown since the last call: a benchmark that
// met a refusal measures nothing.
void expectNoMessage(const char *where);
// Searches the window's records through its search window: the rows whose
// code begins with `code`.
void searchFor(QWidget *window, const QString &code);
// The log-in of the benchmark's user and the cache load, as the login window makes it.
void Login();
// The statements the cache load runs, for its bound.
QStringList cacheStatements();

} // namespace bench
