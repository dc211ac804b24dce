#include "other_workstation.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <chrono>

namespace {
// this workstation's connection asks again while the lock is held: the other one is told
std::atomic<bool> *waiting = nullptr;
int busyHandler(void *, int tries)
{
    if (waiting) waiting->store(true);
    sqlite3_sleep(5);
    return tries < 4000 ? 1 : 0;
}
sqlite3 *handleOf(Connection *c)
{
    const QVariant h = c->database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}
} // namespace

OtherWorkstation::OtherWorkstation(Connection *waiter, QStringList statements)
    : waiter_(waiter), settings_(waiter->settings()), statements_(std::move(statements))
{
}

OtherWorkstation::~OtherWorkstation() { finish(); }

void OtherWorkstation::write()
{
    // the watch on this workstation's waiting is set before the other one holds anything
    static std::atomic<bool> flag;
    flag = false;
    if (sqlite3 *h = handleOf(waiter_)) {
        waiting = &flag;
        sqlite3_busy_handler(h, busyHandler, nullptr);
    }
    thread_ = std::thread([this] { run(); });
    while (stage_.load() < 1) QThread::msleep(1);
}

QString OtherWorkstation::finish()
{
    if (thread_.joinable()) thread_.join();
    if (waiting) {
        waiting = nullptr;
        // the engine's own wait again
        waiter_->setLockTimeout(waiter_->settings().lockTimeoutMs);
    }
    return error_;
}

void OtherWorkstation::run()
{
    {
        Connection c;
        c.setSettings(settings_);
        try {
            c.beginTrans();
            for (const QString &s : statements_) c.execute(s);
        } catch (const DbError &e) {
            error_ = e.text();
        }
        stage_ = 1;
        if (error_.isEmpty()) {
            const bool sqlite = settings_.driver == Driver::SQLite;
            // wait until this workstation waits for what is held here (at most a while:
            // a workstation that never comes to wait has nothing to wait for)
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            while (std::chrono::steady_clock::now() < until) {
                if (sqlite) {
                    if (waiting && waiting->load()) break;
                } else {
                    QSqlQuery q(c.database());
                    if (q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                                  "AND wait_event_type = 'Lock'")) && q.next() && q.value(0).toInt() > 0) break;
                }
                QThread::msleep(2);
            }
            sawWait_ = std::chrono::steady_clock::now() < until;
            try {
                c.commitTrans();
            } catch (const DbError &e) {
                error_ = e.text();
            }
        }
        c.close();
    }
    stage_ = 2;
}
