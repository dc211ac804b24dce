#pragma once
// What every benchmark operation shares: the logged-in workstation on the
// benchmark's set of books, scripted message boxes and modal windows (no dialog
// waits for a person), and a few plain-SQL helpers for the bounds.

#include <db/connection.h>
#include <ui/messages.h>

#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QWidget;
class Tmdi;
class Form;

namespace bench {

struct Context {
    ScriptedMessages *boxes = nullptr;
    ScriptedModals *modals = nullptr;
    int products = 0;
    QString year;   // this year, as STOCK.yy holds it
    QPointer<Tmdi> mdi;   // the skinned main window the menu opens windows in
};
Context &ctx();

// What the program's event loop does after each action: the posted calls delivered
// and the objects deleted later deleted. Every timed run ends with it.
void deliverPosted();
// Opens a window the way its menu item does (a child of the main window), and
// returns it; throws when no menu item opens that class.
Form *openFromMenu(const char *windowClass);
// Closes a window opened from the menu, as its close button does, and lets the event
// loop delete it.
void closeWindow(QWidget *window);
// The main window and every window in it painted, as the screen shows them.
void paintScreen();

// The process's resident memory now and its peak since the start (or since the last
// resetPeakMemory), in MB.
struct MemoryUse { double currentMb = 0, peakMb = 0; };
MemoryUse memoryUse();
void resetPeakMemory();
// The process's peak since its start, whatever resetPeakMemory started again, in MB.
double wholeRunPeakMb();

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
