#pragma once
// An operation of the document chain broken at each of its statements in turn: the
// statement fails as a failing statement does, or the link to the server drops
// there. The books must be as before the operation (or hold only what the window
// writes before its own transaction, where a case names those tables), the clerk
// must be told once with the operation's failure text and its reason, and the
// clerk's next try must write exactly what the unbroken operation writes.

#include "books_fixture.h"

#include <datamodules.h>
#include <doc_form.h>
#include <find_unit.h>
#include <number_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QMap>
#include <QSqlQuery>
#include <QPushButton>
#include <functional>
#include <memory>

namespace faults {

// Every table of the books, each as its rows (every column but the identity as
// text), sorted. Identity values are left out: a sequence is not rolled back with
// the transaction that drew from it, so a next try numbers its lines further on.
using Dump = QMap<QString, QStringList>;
Dump dumpBooks(Connection *conn);
// The tables that hold a row, in one statement.
QStringList tablesWithRows(Connection *conn);
// What differs between two dumps, table by table, for a failure's message.
std::string describe(const Dump &expected, const Dump &actual);

} // namespace faults

class FaultTest;

// One operation of one window.
struct FaultCase {
    const char *name;
    // Rows, the window and the document, up to the clerk's click; runs unbroken.
    std::function<void(FaultTest &)> arrange;
    // The clerk's operation, dialogs answered; broken at a statement, then run again.
    std::function<void(FaultTest &)> act;
    // The box of a failure ("主机存档失败 !!"), before its reason; read once the case is arranged.
    std::function<QString(FaultTest &)> failure;
    // Tables the window writes before its own transaction: a break leaves at most rows
    // the unbroken operation writes there.
    QStringList writtenBefore = {};
};
inline void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class FaultTest : public BooksTest {
public:
    // The master records every window needs, stock to issue and ship, and every right.
    void baseRows();
    // Empties every table but the functions' (a fresh set of books, short of its function rows).
    void emptyBooks();
    // A window of the class, created (with its rights in place) and kept as `w`.
    template <class T>
    T *open()
    {
        auto *t = new T(nullptr);
        t->create();
        w.reset(t);
        return t;
    }
    // Header values, then one line's values, of a new document (Add first).
    void newDocument(const QVector<QPair<const char *, const char *>> &header, const QVector<QPair<const char *, const char *>> &line);
    void saveUnbroken();     // Post; the document must save
    void setHeader(const char *field, const char *value);
    void setLine(const char *field, const char *value);
    // Search with an empty condition, then the document of that key current.
    void find(const QString &key);
    // The next number dialog answered with OK on what it proposes (or the typed number).
    void confirmNumber(const QString &typed = QString());
    void runInDb(const QString &sql) { exec(sql); }

    // The whole check of one case.
    void runCase(const FaultCase &c);

    std::unique_ptr<TdocForm> w;
    std::unique_ptr<QWidget> other;   // a window the document window opened (closed first)
    ScriptedMessages boxes;
    ScriptedModals modals;

protected:
    void SetUp() override;
    void TearDown() override;

private:
    void fresh(const FaultCase &c);
    void reconnect();
};

// A failure text as it stands.
inline std::function<QString(FaultTest &)> text(const char *t)
{
    return [t](FaultTest &) { return QString::fromUtf8(t); };
}
// The failure text of one of the window's frames (&DocumentFrame::saveFailure).
std::function<QString(FaultTest &)> frameText(QString DocumentFrame::*which);

// A conversion of an approved document: its button (1-4) and failure text; what the
// clerk does first, when anything.
struct DocConversion {
    const char *name;
    int button;
    const char *failure;
    std::function<void(FaultTest &)> prepare = nullptr;
};

// A document window's life: a new document saved, a saved one modified and saved,
// approved, withdrawn and deleted, and its conversions.
struct DocLife {
    const char *cls;
    std::function<void(FaultTest &)> open;   // f.open<T>()
    QVector<QPair<const char *, const char *>> header, line;
    QPair<const char *, const char *> modified;  // a line value the modification changes
    std::function<void(FaultTest &)> more = nullptr;  // further rows of a new document
    bool approval = true;
    QVector<DocConversion> conversions = {};
};
QVector<FaultCase> lifeCases(const DocLife &d);

// Opens the window of class T after the rows (statements split at ';').
template <class T>
std::function<void(FaultTest &)> opens(const char *rows = nullptr)
{
    return [rows](FaultTest &f) {
        if (rows)
            for (const QString &r : QString::fromUtf8(rows).split(QLatin1Char(';'), Qt::SkipEmptyParts)) f.runInDb(r);
        f.open<T>();
    };
}

// A case table's tests: one per case.
class FaultCases : public FaultTest, public ::testing::WithParamInterface<FaultCase> {};
#define QX_FAULT_CASES(Prefix, cases)                                                                 \
    TEST_P(FaultCases, BrokenAtEachStatementLeavesTheBooksAndTheNextTryWorks) { runCase(GetParam()); } \
    INSTANTIATE_TEST_SUITE_P(Prefix, FaultCases, ::testing::ValuesIn(cases),                            \
                             [](const ::testing::TestParamInfo<FaultCase> &i) { return std::string(i.param.name); })
