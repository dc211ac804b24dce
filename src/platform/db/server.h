#pragma once
// The database server as the login and creation windows see it: which sets of
// books it holds, creating one from a schema script, and pointing the workstation's
// connection at one. SQLite keeps a set of books as one file in the data folder;
// PostgreSQL as one database.

#include "connection.h"

#include <QStringList>
#include <memory>

class BooksServer {
public:
    virtual ~BooksServer() = default;
    static std::unique_ptr<BooksServer> create(const ConnectionSettings &settings);

    Driver driver() const { return settings_.driver; }
    const ConnectionSettings &settings() const { return settings_; }

    // Names beginning with "velta" in any letter case, spelled as the server spells them.
    virtual QStringList listBooks() = 0;
    virtual bool exists(const QString &name);
    // Creates an empty set of books and runs the schema script in it. Every statement
    // must run; when one fails, the half-made set of books is removed and DbError raised.
    void createBooks(const QString &name, const QString &script);
    virtual void dropBooks(const QString &name) = 0;
    // The name a set of books asked for as the server keeps it (PostgreSQL folds
    // unquoted names to lower case).
    QString storedName(const QString &requested) const;
    // Whether a set of books is a file of the data folder (the paths a user gives
    // for data and logs are then only recorded).
    virtual bool keepsBooksAsFiles() const { return false; }
    // Where the sets of books are kept, as a message names it: the server with its
    // address, or the data folder.
    virtual QString place() const = 0;
    // What to make sure of when the sets of books cannot be reached (the text that
    // follows "无法连接到数据库,").
    virtual QString reachAdvice() const = 0;
    // The file a set of books of this name is kept in; empty where the server keeps
    // its files itself.
    virtual QString booksFile(const QString &name) const { Q_UNUSED(name); return QString(); }
    // Makes the place the sets of books live in, where the server does not (the data folder).
    virtual void prepareStorage() {}
    // Settings for a connection to one set of books.
    ConnectionSettings settingsFor(const QString &name) const;

    // A name safe to place into CREATE DATABASE or a file name.
    static bool validBooksName(const QString &name);
    // Splits a script into statements and maps the few type names that differ.
    static QStringList statementsOf(const QString &script, Driver driver);

protected:
    explicit BooksServer(const ConnectionSettings &s) : settings_(s) {}
    virtual void createEmpty(const QString &name) = 0;
    ConnectionSettings settings_;
};
