#pragma once
// The two kinds of failure the windows deal with: a database error that carries
// its own text (shown by the application's error box), and the silent abort that
// stops an operation without any message.

#include <QString>
#include <exception>
#include <stdexcept>

// What a clerk can do about a failed write: the dialect sorts each engine's errors
// into these, so no window ever reads an engine's own codes.
enum class DbFailure {
    Other,
    Duplicate,    // the code (key) already exists
    Stale,        // another workstation changed or removed the record since it was read
    DiskFull,     // the disk holding the books is full
    Unreachable,  // the server cannot be reached
    Locked,       // another workstation holds the record longer than the lock wait
};

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, DbFailure failure = DbFailure::Other, const QString &engineMessage = QString())
        : std::runtime_error(text.toStdString()), text_(text), failure_(failure), engineMessage_(engineMessage) {}
    QString text() const { return text_; }
    DbFailure failure() const { return failure_; }
    // The engine's own words for its refusal, on one line ("" when the engine gave none):
    // what a clerk is told when the refusal is of no kind the program has words for.
    QString engineMessage() const { return engineMessage_; }
    // A server already found unreachable during the clerk's action refused again without
    // being asked: the clerk has been told once, and is not told again until he acts.
    bool repeat() const { return repeat_; }
    void setRepeat() { repeat_ = true; }

private:
    QString text_;
    DbFailure failure_;
    QString engineMessage_;
    bool repeat_ = false;
};

// The row is no longer as it was read: another workstation changed or removed it.
class RowChangedError : public DbError {
public:
    explicit RowChangedError(const QString &text) : DbError(text, DbFailure::Stale) {}
};

// Raised to stop the current operation quietly; the event loop swallows it.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// What the window code calls where the original called Abort.
[[noreturn]] inline void Abort() { throw SilentAbort(); }

// The reason a clerk can act on, for a failure of that kind ("" for any other kind).
QString failureReason(DbFailure failure);
// The same for the exception being handled (or given), always on one line: a known
// kind in the program's words, any other refusal in the engine's own words, a refused
// value or any other error in its own text ("" only when there is no exception or
// the operation was stopped quietly).
QString failureReason(std::exception_ptr e);
// The kind of a failure: a database error's, Other for anything else (or none).
DbFailure failureOf(std::exception_ptr e);
// A window's own failure text, with the reason on a second line.
QString withFailureReason(const QString &text, std::exception_ptr e);
