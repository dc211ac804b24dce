#pragma once
// A temporary set of books for tests, made from the schema script on the engine
// the test run names (QX_TEST_DRIVER=sqlite, the default, or postgres with
// QX_PG_HOST / QX_PG_PORT / QX_PG_USER / QX_PG_PASSWORD). One set of books per test
// program; every test starts with empty tables and the function rows.

#include <db/connection.h>
#include <db/server.h>
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace testing_support {

ConnectionSettings serverSettings();     // the engine of this run, without a set of books
bool onPostgres();
QString dataFolder();                     // SQLite: the run's temporary data folder

// The set of books of this test program; created on first use, dropped at exit.
const QString &sharedBooks();
// Writes a velta.ini naming this run's server into the folder and reads it as the
// program's settings (the start-up barrier lowered); false when it cannot be written.
bool useProgramFolder(const QString &folder);
// The program runs from this folder (its pictures in "bmp/" below it), signed in as the
// user on the set of books named "velta_x".
void signInFrom(const QString &folder, const QString &user);
// "1" for each widget enabled, "0" for each not, in the order given.
QString enabledFlags(std::initializer_list<QWidget *> widgets);
// Called once when the test program ends.
void dropSharedBooks();
// Empties every table and puts the function rows back.
void resetBooks(Connection *conn);
// The names of every table of the books.
QStringList tableNames(Connection *conn);

} // namespace testing_support

// Data modules on the shared set of books, emptied before each test.
class BooksTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Connection *conn();
    // A second workstation's connection to the same set of books.
    std::unique_ptr<Connection> secondConnection();
    void exec(const QString &sql);
    QVariant scalar(const QString &sql);
    // The number of rows of a table, of those meeting the condition when one is given.
    int count(const QString &table, const QString &where = QString());
    // The rows of a statement, one text per row of its columns joined by "|": NULL as
    // "-", dates as yyyy-MM-dd, numbers as their shortest decimal text (so a decimal
    // reads alike on both engines).
    QStringList rows(const QString &sql);
    // The signed-in user's (AppMsg.UserId) rights for a function, replacing any held before,
    // a letter each for: a m d p f agree cancel other ("Y" grants); the cached rights reread.
    void rights(const QString &code, const QString &letters = QStringLiteral("YYYYYYYY"));
};
