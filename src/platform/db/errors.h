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
    explicit DbError(const QString &text, DbFailure failure = DbFailure::Other)
        : std::runtime_error(text.toStdString()), text_(text), failure_(failure) {}
    QString text() const { return text_; }
    DbFailure failure() const { return failure_; }

private:
    QString text_;
    DbFailure failure_;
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

// The reason a clerk can act on, for a failure of that kind ("" when there is none to give).
QString failureReason(DbFailure failure);
// The same for the exception being handled (or given): a database error's reason, or
// a refused value's own text.
QString failureReason(std::exception_ptr e);
// A window's own failure text, with the reason on a second line when there is one.
QString withFailureReason(const QString &text, std::exception_ptr e);
