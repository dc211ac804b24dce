#pragma once
// The client-side data set every window works on: rows are fetched whole, edited
// in a record buffer, and written either at once (optimistic) or together by a
// batch update (batch-optimistic). See DESIGN.md, "Data sets".

#include "field.h"
#include "rowcells.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class Connection;
struct TableInfo;
struct ResultOrigin;
struct FetchedColumn;
struct BatchColumn;
struct BatchChange;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class LockType { Optimistic, BatchOptimistic };

enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
using LocateOptions = int;

using Bookmark = quint64;

// A window that owns data sets answers whether they may be edited now.
class EditGuard {
public:
    virtual ~EditGuard() = default;
    virtual bool editAllowed(const class DataSet *ds) const = 0;
};

class DataSet : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(DataSet *)>;
    using FilterEvent = std::function<bool(DataSet *)>;

    explicit DataSet(QObject *owner = nullptr, Connection *conn = nullptr);
    ~DataSet() override;

    void setConnection(Connection *c) { conn_ = c; }
    Connection *connection() const { return conn_; }
    QString sql() const { return sql_; }
    // A new statement drops the values bound to the last one.
    void setSql(const QString &sql) { sql_ = sql; params_.clear(); }
    // Values bound to the statement's "?" placeholders, in order, at the next open:
    // text typed by a user reaches the engine as a value, never as SQL.
    void setParameters(const QVariantList &values) { params_ = values; }
    LockType lockType() const { return lockType_; }
    void setLockType(LockType t) { lockType_ = t; }
    // The table written by post and the batch update; taken from the SQL text when empty.
    QString updateTable() const;
    void setUpdateTable(const QString &t) { updateTable_ = t; }

    // Open and close
    void open();
    void close();
    void setActive(bool a) { a ? open() : close(); }
    bool active() const { return state_ != DataSetState::Inactive; }
    void requery() { close(); open(); }
    // Opens on what `source` read with the same statement and connection: its columns
    // as it typed them and its rows as read (the packed rows are shared, not copied),
    // so a second set of the same rows costs no trip to the server. A source that is
    // closed, still reading on demand, being edited, holding pending changes, on another
    // connection or with values bound to its statement is no copy of the server's rows:
    // this set then opens with the source's statement as open() does.
    void openAsCopyOf(const DataSet &source);
    DataSetState state() const { return state_; }
    bool isEditing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }

    // Navigation
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int n);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const;                  // 1-based; 0 when empty or inserting a new row
    void setRecNo(int n);

    // Editing
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    bool modified() const { return modified_; }
    void checkBrowseMode();             // posts a touched record, drops an untouched one

    // A row's guard column (an approval flag): every update checks it as read, and an
    // update that changes it, or of a row read with it at `value`, checks the whole row
    // as read, so a workstation holding a stale copy cannot pass the guard unseen.
    void setRowGuard(const QString &field, const QString &value);

    // Batch updates
    void updateBatch();
    void cancelBatch();
    bool updatesPending() const;
    int pendingCount() const;

    // Fields
    const QVector<Field *> &fields() const { return fieldList_; }
    int fieldCount() const { return fieldList_.size(); }
    Field *field(int index) const { return fieldList_.value(index); }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const;      // throws DbError when missing
    QVariant fieldValues(const QString &names) const;    // one value, or a list for "a;b"
    Field *addLookupField(const QString &name, const QString &keyFields, DataSet *lookup,
                          const QString &lookupKeys, const QString &result,
                          FieldType type = FieldType::String, int size = 40);
    Field *addCalculatedField(const QString &name, FieldType type, int size = 0);
    // Frees a field of a closed set: it leaves the list and is deleted, and a column of
    // its name that a later statement returns gets a field of its own.
    void freeField(Field *f);
    // A column field declared before the set opens, so its label, visibility and
    // events are in place from the first open on (it takes its type from the column).
    Field *declareField(const QString &name, const QString &label = QString(), bool visible = true);
    // A computed column (no column of a table stands behind it) declared with the type
    // its values are read as, whatever the engine reports for it.
    Field *declareField(const QString &name, FieldType type, const QString &label = QString());

    // Rows read as they are needed: opening reads the first `rows` rows and leaves the
    // rest with the server until a grid scrolls to them, the cursor moves past them, or
    // anything needs them all (the count, the last row, a sort, a filter, a search, an
    // edit) - or any other statement is about to run on the connection, which reads the
    // rest first. 0 (the default) reads every row on opening. Only a set whose columns
    // all have a known type reads on demand, and never inside a transaction; its
    // calculated fields must not read the database.
    void setFetchOnDemand(int rows) { fetchRows_ = rows; }
    int fetchOnDemand() const { return fetchRows_; }
    // Whether rows are still to be read, and reading the next of them (as many again
    // as the first read took) or all of them.
    bool canFetchMore() const { return stream_ != nullptr; }
    void fetchMore();
    void fetchAll();

    // Searching
    bool locate(const QString &fields, const QVariant &values, LocateOptions opts = 0);
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // Client-side sort ("a ASC, b DESC") and filter
    QString sort() const { return sort_; }
    void setSort(const QString &s);
    QString filter() const { return filterText_; }
    void setFilter(const QString &expr);
    bool filtered() const { return filtered_; }
    void setFiltered(bool f);

    // How often a lookup index was built over these rows (tests check that moving
    // the cursor keeps it).
    quint64 lookupIndexBuilds() const { return lookupIndexBuilds_; }

    // Bookmarks
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b);

    // What a grid shows: the rows in order, with the row being inserted in its place.
    int displayRowCount() const;
    int displayCurrentRow() const;           // -1 when empty
    QVariant displayValue(int row, const Field *f) const;
    QString displayText(int row, Field *f) const;
    bool isInsertRow(int row) const;
    // Moves to a shown row (the insert row stays where it is).
    void gotoDisplayRow(int row);
    // Controls holding typed text hand it to their fields now (before a post).
    void updateRecord() { emit updateRecordRequested(); }

    // A reader on another thread (a report laid out in the background) goes through the
    // rows while held: until it lets go, what the set's views ask (the shown rows, the
    // current one among them) is answered as it was when the hold began, a view never
    // moves the set nor edits it, and a shown cell is read without touching the cursor.
    // Held and let go on the set's own thread.
    void holdForReader();
    void releaseFromReader();
    bool heldByReader() const { return readerHolds_ > 0; }

    // Controls
    void disableControls() { ++disableCount_; }
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    // Events
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete, beforeScroll, afterScroll;
    Event onNewRecord, onCalcFields;
    FilterEvent onFilterRecord;

signals:
    void stateChanged();
    void dataSetChanged();                 // rows or position changed
    // Rows read on demand come after the shown ones, between these two (not while the
    // controls are quiet: they see the rows when they listen again).
    void rowsAboutToArrive(int first, int last);
    void rowsArrived();
    void recordChanged(Field *field);      // a field of the current record changed
    void updateRecordRequested();
    // First thing in the destructor, while the rows and fields are still whole: a
    // reader holding the set lets go of it here.
    void aboutToBeDestroyed();

private:
    friend class Field;
    struct Row {
        Bookmark id = 0;
        RowCells cur, orig;                 // orig shares cur's block until the row is edited
        QVector<QVariant> calc;
        enum Status { Unchanged, Modified, Inserted } status = Unchanged;
        bool deleted = false;
    };

    Row *currentRow() const;                // the row under the cursor (browse)
    Row *activeRow() const;                 // what fields read now
    QVariant readValue(const Field *f, const Row *r) const;
    QVariant readOld(const Field *f) const;
    bool cellIsNull(const Field *f, const Row *r) const;
    // A data field's stored date and time (false: not a stored date-time).
    bool cellDateTime(const Field *f, const Row *r, QDate &date, QTime &time) const;
    void writeValue(Field *f, const QVariant &v);
    // Types the columns that no table column already read stands behind, once every
    // row is in (columnValues(i): the column's values as fetched).
    void typeLateColumns(const class QSqlRecord &rec, const TableInfo *info, const std::vector<ResultOrigin> &origins,
                         std::vector<FetchedColumn> &columns, const std::function<QVector<QVariant>(int)> &columnValues);
    void bindFields(const class QSqlRecord &rec, const TableInfo *info, const std::vector<FetchedColumn> &columns);
    void rebuildView(Bookmark keep);
    // What open() did after reading: the rows made into this set's rows, then the
    // labels, state, cursor and events of an open set.
    void takeRows(std::vector<RowCells> &&packed);
    // A row as read, numbered, with room for its calculated fields.
    std::unique_ptr<Row> newRow(RowCells &&cells, int calcCount);
    void finishOpen();
    void openLookupSources();
    // The columns of the last open as they were bound, for a set opened as its copy.
    struct OpenShape;
    std::shared_ptr<const OpenShape> shape_;
    QString originOf(const Field *f) const;
    // Asks the engine for the columns' tables once per open, where the rows did not name them.
    void readColumnTables() const;
    mutable bool columnTablesRead_ = false;
    bool passesFilter(Row *r);
    void calcRow(Row *r);
    void calcAll();
    void notifyChanged();                   // rows or values changed (lookup indexes go stale)
    void notifyMoved();                     // only the cursor moved
    void noticeState();                     // the state changed (told later while the controls are quiet)
    void doScroll(const std::function<void()> &move);
    void writeRow(Row &r, bool isDelete);   // one statement against the update table
    QVector<BatchColumn> batchColumns(const TableInfo *info) const;
    void guardChange(const Row &r, BatchChange &c) const;
    QString guardField_, guardValue_;
    // What the batch updates wrote inside the caller's open transaction, each row as it
    // was before its first write there; a rollback makes them pending again.
    struct JournalEntry { Row before; int position = -1; bool removed = false; };
    std::vector<JournalEntry> journal_;
    quint64 journalSerial_ = 0;
    quint64 journalGeneration_ = 0;
    void journalWrite(const Row &before, int position, bool removed);
    void undoJournal();
    const TableInfo *tableForUpdate();
    void fire(const Event &e) { if (e) e(this); }
    void startInsert(bool atEnd);
    QVariantList splitValues(const QVariant &values, int count) const;
    QVector<Field *> fieldsOf(const QString &names) const;

    // The rest of a result read on demand: the open query and how its columns are packed.
    struct Stream;
    std::unique_ptr<Stream> stream_;
    int fetchRows_ = 0;
    bool fetching_ = false;
    // Reads up to `rows` more rows (all when negative) onto the end of the set.
    void readMore(int rows);
    // Ends the statement behind the rows still to come; `unread`: they are given up.
    void dropStream(bool unread = false);
    // Every operation that needs the whole result reads the rest first.
    void needAll() const { if (stream_) const_cast<DataSet *>(this)->fetchAll(); }

    Connection *conn_ = nullptr;
    QString sql_;
    QVariantList params_;
    QString updateTable_;
    LockType lockType_ = LockType::BatchOptimistic;
    DataSetState state_ = DataSetState::Inactive;
    QVector<Field *> fieldList_;
    std::vector<std::unique_ptr<Field>> ownedFields_;
    int dataCount_ = 0;
    std::vector<std::unique_ptr<Row>> rows_;
    QVector<Row *> view_;
    int cursor_ = -1;
    bool bof_ = true, eof_ = true;
    Row buf_;                               // record buffer while editing or inserting
    int insertPos_ = -1;
    bool modified_ = false;
    Bookmark nextId_ = 1;
    Row *calcTarget_ = nullptr;
    QString sort_, filterText_;
    bool filtered_ = false;
    std::function<bool(DataSet *)> filterExpr_;
    int disableCount_ = 0;
    int readerHolds_ = 0;
    int heldDisplayRow_ = -1;               // the current row the views see while held
    bool stateNoticed_ = false;             // a state change the quiet controls have not heard of
    QVector<Bookmark> deletedPending_;      // order of pending deletes
    quint64 openCount_ = 0;                 // tells an undo whether the rows are still the ones it saved
    // Lookups by text keys go through an index, built again whenever the rows or their
    // values change (not when the cursor moves); grids ask for a name per cell, and a
    // scan per cell would not keep up.
    quint64 dataVersion_ = 0;
    quint64 lookupIndexBuilds_ = 0;
    // Each row whose keys are all filled, by the hash of its key text, rows of one hash in
    // the set's order; a key is told from another of the same hash by its text, made
    // again from the row. A set of 100,000 products keeps 16 bytes a row for it, where
    // the texts themselves would take five times that for as long as the session lasts.
    struct LookupIndex { quint64 version = ~quint64(0); std::vector<std::pair<size_t, Row *>> rows; };
    QHash<QString, LookupIndex> lookupIndexes_;
    Row *indexedRow(const QVector<Field *> &keys, const QVariantList &want);
};
