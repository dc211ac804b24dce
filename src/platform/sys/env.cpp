#include "env.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>

namespace {
std::function<QDateTime()> clockFn;
QString computer;
std::function<bool(Env::LockKey)> lockFn;
std::function<bool(const QString &, const QStringList &)> starterFn;
std::function<void()> quitFn;
bool quitAsked = false;
} // namespace

namespace Env {

QDateTime now() { return clockFn ? clockFn() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setClock(std::function<QDateTime()> clock) { clockFn = std::move(clock); }

QString computerName()
{
    if (!computer.isEmpty()) return computer;
    return QSysInfo::machineHostName();
}
void setComputerName(const QString &name) { computer = name; }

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
    quitAsked = true;
    if (quitFn) quitFn();
    else QCoreApplication::quit();
}
bool quitRequested() { return quitAsked; }
void setQuitter(std::function<void()> quitter) { quitFn = std::move(quitter); }

} // namespace Env
