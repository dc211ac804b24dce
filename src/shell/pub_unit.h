#pragma once
// The shared data helpers every window uses: run a statement, test for rows,
// number a new document, copy records, delete all rows, and the whole-set tests.

#include "globals.h"
#include "sql_templates.h"

#include <db/connection.h>
#include <db/dataset.h>
#include <QDate>
#include <QVariantList>

// Fills a template: every %s becomes the value with its quotes doubled, %d an
// integer, %% a percent sign. The one way a value enters SQL text.
QString Format(const QString &tmpl, const QVariantList &args);

void OpenSQL(DataSet *query, const QString &sql);
// The same with values bound to the statement's "?" placeholders.
void OpenSQL(DataSet *query, const QString &sql, const QVariantList &parameters);
bool ExistsSQL(const QString &sql);
// A value typed into a query's filter, refused (the filter named) when it holds a
// control character: it is checked before any statement is made of it.
void CheckFilterText(const QString &caption, const QString &text);
bool LocateAgain(DataSet *ds, const QString &fields, const QVariant &values);
void NumberPattern(const QString &sql, const QString &field, QString &result);
void LastNumber(const QString &sql, QString &result);
void DateToNo(QString &result, const QDate &date);
inline void DateToNo(QString &result, const QDateTime &date) { DateToNo(result, date.date()); }
void TableOfSQL(const QString &sql, QString &table);
void CopyData(DataSet *query, int first, int last, bool all);
// The same by column names, for tables whose column order differs from the window's;
// empty values are not assigned (a new record starts empty anyway) unless
// `assignEmpty`: then every value is, and an empty one meets its field's checks too.
void CopyColumns(DataSet *query, const QStringList &columns, bool all, bool assignEmpty = false);
void DeleteAll(DataSet *ds);
// An empty value counts as a value unless emptyIsZero: a conversion that takes empty
// quantities as 0 asks with emptyIsZero, so it is refused rather than run for nothing.
bool AllZero(DataSet *ds, const QString &field, bool emptyIsZero = false);
bool AllCovered(DataSet *ds, const QString &field1, const QString &field2);
bool AnyEmpty(DataSet *ds, const QString &field);

// The next number of a document dated `date` from its numbering template
// (a like_ template): the date as yyyymmdd and serial 0001, or the highest
// existing number of that date plus one. Uses OtherMsg.SqlText and LastNo.
QString NextDocumentNumber(const QString &likeTemplate, const QDate &date);

// Lifts the edit guard for one edit of the data set.
void EditNoRights(DataSet *ds);
// A grid title click: the program-wide direction (OtherMsg.SortOrder) flips when the set
// is open, and the set sorts by the field; a sort that cannot be made leaves the rows as
// they were. With columnsOnly, a looked-up or calculated field cannot be sorted by.
void SortByTitle(DataSet *ds, Field *field, bool columnsOnly = false);
// Writes the pending changes of the sets, in order, in one transaction on the shared
// connection; on failure rolls back (the changes stay pending) and shows the error box
// with failureText and the reason below it. True when written.
bool WriteSets(const QVector<DataSet *> &sets, const QString &failureText);
// Whether a statement reaches the books now: asked after a failure, before reading
// again what it left (a link to the server that dropped leaves nothing to read).
bool BooksReachable();
// Writes the pending changes of the sets, in order, in one transaction of their own,
// so a document is stored whole (its header with its lines) or not at all; on
// failure rolls back (the changes stay pending) and the error goes on to the caller.
void WriteWhole(const QVector<DataSet *> &sets);

// A report label gets the text, or "***" when it is blank.
template <class Label>
void SetRptLabel(Label *label, const QString &text)
{
    label->setText(text.trimmed().isEmpty() ? QStringLiteral("***") : text);
}

// ---- start-up, login and rights (the shell's own routines)

// Loads Qt's own Simplified Chinese texts (file, print, colour and font dialogs,
// standard buttons) into the application; the translator installed, or nullptr when
// no translation file is found.
class QTranslator;
QTranslator *InstallQtTranslations();
// Reads "velta.ini" (section "connection") from the program folder into AppMsg and
// raises the start-up barrier.
void ReadSettings(const QString &appDir);
// The server of the settings, without a set of books chosen.
ConnectionSettings ServerSettings();
// Closes the shared connection and makes sure the server answers; errors propagate.
void ConnectMaster();
// The sets of books of the server (names beginning with "velta").
QStringList DatabaseList();
// The sets of books the login can use: those of DatabaseList that open; for each
// that does not, one line naming it and the reason goes to `problems`.
QStringList UsableDatabaseList(QStringList *problems);
// Connects the shared connection to the set of books and checks the user's code and
// password against the stored hash; empId receives the user's employee.
bool CheckLogin(QString &empId, const QString &dbName, const QString &userId, const QString &password);
// A user code as typed at the login, without the blanks at its ends (as the rights
// window stores it: Field::setTrimmed).
QString UserCode(const QString &typed);
// Points the shared connection at a set of books and opens it.
void ConnectBooks(const QString &dbName);
// Reloads the lookup caches in 34 steps behind the progress window.
void LoadCache();
// The user's rights row for the function enables it ("Y" or "y").
bool HasRight(const QString &userId, const QString &funId);
