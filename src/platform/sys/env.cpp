/*
 * Each function gives the program one thing from its surroundings, taken from a replaceable
 * callable or value held at namespace scope and falling back to the system or Qt when none is set.
 * Each setter only stores what it is given, and an empty callable, empty name or null address
 * brings the default back on the next call. The state is process-wide, so whatever a test sets
 * stays in force until it sets something else. quit also leaves a flag behind that quitRequested
 * reads.
 */
#include "env.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHostInfo>
#include <QProcess>
#include <QSysInfo>

namespace {
std::function<QDateTime()> clockFn;
QString computer;
std::function<bool(Env::LockKey)> lockFn;
std::function<bool(const QString &, const QStringList &)> starterFn;
std::function<void()> quitFn;
std::function<QHostAddress(const QString &)> resolverFn;
QHostAddress bindAddress;
std::function<void()> beepFn;
bool quitAsked = false;
} // namespace

namespace Env {

QDateTime now() { return clockFn ? clockFn() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setClock(std::function<QDateTime()> clock) { clockFn = std::move(clock); }

QString computerName()
{
    // The name is checked on every call, so setComputerName(QString()) returns to the host name.
    if (!computer.isEmpty()) return computer;
    return QSysInfo::machineHostName();
}
void setComputerName(const QString &name) { computer = name; }

QHostAddress workstationAddress(const QString &computer)
{
    // A resolver that has been set gets the name as passed, untrimmed and possibly empty, and its
    // answer is returned unchanged.
    if (resolverFn) return resolverFn(computer);
    const QString name = computer.trimmed();
    if (name.isEmpty()) return QHostAddress();
    QHostAddress literal;
    if (literal.setAddress(name)) return literal;
    const QList<QHostAddress> found = QHostInfo::fromName(name).addresses();
    for (const QHostAddress &a : found)
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a;
    // With no IPv4 address the first one found is returned, often IPv6; when nothing is found the
    // result is null.
    return found.isEmpty() ? QHostAddress() : found.first();
}
void setWorkstationResolver(std::function<QHostAddress(const QString &)> resolver) { resolverFn = std::move(resolver); }

// A null address covers both never set and set to QHostAddress().
QHostAddress chatBindAddress() { return bindAddress.isNull() ? QHostAddress(QHostAddress::AnyIPv4) : bindAddress; }
void setChatBindAddress(const QHostAddress &address) { bindAddress = address; }

void beep()
{
    if (beepFn) beepFn();
    else QApplication::beep();
}
void setBeeper(std::function<void()> beeper) { beepFn = std::move(beeper); }

// Without a provider, every lock key reads as off.
bool lockKeyOn(LockKey key) { return lockFn ? lockFn(key) : false; }
void setLockKeyProvider(std::function<bool(LockKey)> provider) { lockFn = std::move(provider); }

bool startProgram(const QString &program, const QStringList &args)
{
    if (starterFn) return starterFn(program, args);
    return QProcess::startDetached(program, args);
}
void setProgramStarter(std::function<bool(const QString &, const QStringList &)> starter) { starterFn = std::move(starter); }

void quit()
{
    // The flag is set before the quitter runs and is never cleared, so quitRequested is true even
    // when the quitter set in its place does not stop the loop.
    quitAsked = true;
    if (quitFn) quitFn();
    else QCoreApplication::quit();
}
bool quitRequested() { return quitAsked; }
void setQuitter(std::function<void()> quitter) { quitFn = std::move(quitter); }

} // namespace Env
