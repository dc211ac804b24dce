#pragma once
// Another workstation writing at the same moment as this one: its statements run on
// a connection of its own, on a thread of its own, in one transaction that stays
// open until this workstation's connection waits for what it holds (the write lock
// on SQLite, a row or key on PostgreSQL). It then commits, and this workstation's
// statement goes on against what the other one wrote.

#include <db/connection.h>

#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

class OtherWorkstation {
public:
    // `waiter`: this workstation's connection, watched for the wait.
    OtherWorkstation(Connection *waiter, QStringList statements);
    ~OtherWorkstation();  // waits for the other workstation to finish
    // Runs the statements and returns with them written but not yet committed.
    void write();
    // Waits until the other workstation has committed (or failed); its error text, empty when none.
    QString finish();
    bool sawTheWait() const { return sawWait_; }

private:
    void run();
    Connection *waiter_;
    ConnectionSettings settings_;
    QStringList statements_;
    std::thread thread_;
    std::atomic<int> stage_{0};  // 1: written, 2: committed or failed
    std::atomic<bool> sawWait_{false};
    QString error_;
};
