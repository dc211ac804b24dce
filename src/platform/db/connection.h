#pragma once
// The one database connection of a workstation: which engine, which set of books,
// transactions, and what the tables look like (column types, widths, keys), read
// from the database itself so the data sets know their fields without being told.

#include "dialect.h"
#include "errors.h"
#include "field.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

struct ColumnInfo {
    QString name;           // as the database spells it
    FieldType type = FieldType::String;
    int size = 0;           // characters for strings
    int scale = 0;          // places for decimals
    bool primaryKey = false;
    bool identity = false;  // the surrogate key of a lines table
    int ordinal = 0;        // the column's number in the engine's catalogue (from 1)
};

struct TableInfo {
    QString name;
    quint32 id = 0;         // the table's number in the engine's catalogue, where it has one
    QVector<ColumnInfo> columns;
    QStringList primaryKey;
    QString identityColumn;
    const ColumnInfo *column(const QString &name) const;
};

struct ConnectionSettings {
    Driver driver = Driver::SQLite;
    QString dataFolder;     // SQLite: the folder holding the sets of books
    QString host;           // PostgreSQL: host name or socket folder
    int port = 5432;
    QString user;
    QString password;
    QString database;       // the set of books
    int lockTimeoutMs = 10000;  // how long a write waits for another workstation's lock
};

class QSqlError;

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setSettings(const ConnectionSettings &s);
    const ConnectionSettings &settings() const { return settings_; }
    Driver driver() const { return settings_.driver; }
    // Everything that differs between the engines.
    const Dialect &dialect() const { return *dialect_; }

    // Runs before every connect; the start-up barrier hangs here.
    std::function<void()> beforeConnect;
    // Runs before every statement a data set, execute(), a batch, a many-row insert,
    // a begin or a commit sends, with its text, and before each read of a table's
    // layout from the engine's catalogue ("-- the layout of <table>"): tests count the
    // round trips an operation makes, or make one fail. Unset, nothing runs.
    std::function<void(const QString &statement)> beforeStatement;
    // Test seam: the link to the server drops at the next statement (after
    // beforeStatement has seen it). That statement fails as a lost server does, an open
    // transaction is gone with the link, and every statement fails the same way until
    // the connection is closed and opened again. Unset, nothing happens.
    bool dropLink = false;
    // Every sender calls this right before a statement goes to the server: the seams
    // above, and the refusal of a link that has dropped.
    void aboutToSend(const QString &statement);
    bool linkDown() const { return linkDown_; }

    // A server found unreachable (a statement or a connect failing so) ends the session
    // with it, any transaction included, and is not asked again during the same action
    // of the clerk (see ClerkAction): until he acts again, every statement and connect
    // fails at once as a repeat of that failure, so nothing waits on a server known gone
    // and nothing tells the clerk twice. His next action connects anew.
    bool serverLost() const;

    // A data set reading its rows on demand keeps its result open here. A link carries
    // one result at a time: before any other statement, and whenever the database is
    // asked for, every held result is read to its end first.
    void holdResult(QObject *owner, std::function<void()> readRest);
    void releaseResult(QObject *owner);

    // How long a write waits for a record another workstation holds; at once when open.
    void setLockTimeout(int ms);

    void open();                   // throws DbError
    void close();
    bool connected() const;
    QSqlDatabase database();       // opens on first use

    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return inTransaction_; }
    // Counts the transactions begun, so a journal knows which one it belongs to.
    quint64 transactionSerial() const { return transactionSerial_; }
    // A data set whose batch was written inside the open transaction leaves its
    // undo here: a rollback puts its changes back to pending, a commit forgets it.
    void onRollback(QObject *owner, std::function<void()> undo);

    // An engine's error as the windows get it: its text after the prefix, sorted by
    // what a clerk can do about it.
    // A failure of the server's being unreachable is noted as above.
    DbError error(const QSqlError &e, const QString &prefix = QString());

    // Runs a statement that returns no rows; returns the rows affected. Inside a
    // transaction a failure leaves the transaction usable.
    int execute(const QString &sql);

    // A savepoint inside the open transaction: rolled back to when it goes out of
    // scope unreleased, so a caught failure leaves the transaction usable on every
    // engine. Does nothing outside a transaction, and where the engine keeps a
    // transaction usable anyway, unless asked for (a batch that must be all or nothing).
    class Savepoint {
    public:
        explicit Savepoint(Connection *c, bool always = false);
        ~Savepoint();
        void release();
        Savepoint(const Savepoint &) = delete;
        Savepoint &operator=(const Savepoint &) = delete;
    private:
        Connection *conn_;
        QString name_;
    };

    // nullptr when there is no such table. The layout is read once per connection and
    // stays where it is until forgetTableInfo().
    const TableInfo *tableInfo(const QString &table);
    // Only a layout already read (nullptr otherwise): asks nothing of the engine.
    const TableInfo *knownTableInfo(const QString &table) const;
    // The table column behind a result column (and its table), from what the engine
    // told of it; nullptr when there is none. Unless `mayRead`, only tables already read
    // are consulted: while a statement's rows are still coming PostgreSQL runs no other.
    const ColumnInfo *originColumn(const ResultOrigin &origin, bool mayRead, const TableInfo **table = nullptr);

    // The display labels columns have wherever a window gives none ("TABLE.column").
    static void setColumnLabels(const QHash<QString, QString> &labels);
    static QString columnLabel(const QString &table, const QString &column);
    void forgetTableInfo()
    {
        tables_.clear();
        tableIds_.clear();
    }

    // Every date placed in SQL text is written this way, so that comparisons with
    // date columns read alike on both engines.
    static QString dateText(const QDateTime &dt) { return Dialect::dateText(dt); }
    static QString dateText(const QDate &d) { return dateText(QDateTime(d, QTime(0, 0))); }

    // A statement as the windows write it, in the form this engine runs (see Dialect).
    QString adaptStatement(const QString &sql) const { return dialect_->adaptStatement(sql); }

private:
    ConnectionSettings settings_;
    QString name_;
    std::unique_ptr<Dialect> dialect_;
    bool inTransaction_ = false;
    quint64 transactionSerial_ = 0;
    int savepointCount_ = 0;
    bool linkDown_ = false;
    [[noreturn]] void throwLinkDown();
    // the server found unreachable, and in which action of the clerk
    bool lost_ = false;
    quint64 lostIn_ = 0;
    void noteLost();
    // Runs a read of the engine's catalogue (what: its description for the seams).
    void readCatalogue(const QString &what, const std::function<void()> &read);
    [[noreturn]] void throwStillLost() const;
    // begin and commit pass the seams; savepoints are the engine's housekeeping and do not
    void run(const QString &statement, const QString &failure);
    void runQuietly(const QString &statement, const QString &failure);
    QVector<QPair<QPointer<QObject>, std::function<void()>>> undo_;
    // a table's layout keeps its address while others are read after it
    QHash<QString, std::shared_ptr<const TableInfo>> tables_;
    QHash<quint32, const TableInfo *> tableIds_;
    QVector<QPair<QPointer<QObject>, std::function<void()>>> held_;
    void readHeldResults();
};

// Maps a declared column type ("varchar(20)", "numeric(18,4)", "vc_20", "timestamp")
// to the field type, width and scale.
void columnTypeFromDeclared(const QString &declared, ColumnInfo &col);

// Doubles every single quote: the one way any value enters SQL text.
QString quoted(const QString &value);
