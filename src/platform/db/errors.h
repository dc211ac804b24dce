#pragma once
// The two kinds of failure the windows deal with: a database error that carries
// its own text (shown by the application's error box), and the silent abort that
// stops an operation without any message.

#include <QString>
#include <stdexcept>

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

// The row is no longer as it was read: another workstation changed or removed it.
class RowChangedError : public DbError {
public:
    using DbError::DbError;
};

// Raised to stop the current operation quietly; the event loop swallows it.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// What the window code calls where the original called Abort.
[[noreturn]] inline void Abort() { throw SilentAbort(); }
