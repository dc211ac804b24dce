#pragma once
// What the program takes from its surroundings, one seam each, so tests can set it.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace Env {

QDateTime now();
QDate today();
void setClock(std::function<QDateTime()> clock);   // nullptr: the system clock

QString computerName();
void setComputerName(const QString &name);          // empty: the host name

// Caps Lock, Num Lock, Insert and Scroll Lock, as the status bars show them.
enum class LockKey { Caps, Num, Insert, Scroll };
bool lockKeyOn(LockKey key);
void setLockKeyProvider(std::function<bool(LockKey)> provider);

// Starts another program, detached; returns whether it started.
bool startProgram(const QString &program, const QStringList &args);
void setProgramStarter(std::function<bool(const QString &, const QStringList &)> starter);

// Ends the program (the message loop stops; code running before it checks quitRequested).
void quit();
bool quitRequested();
void setQuitter(std::function<void()> quitter);

} // namespace Env
