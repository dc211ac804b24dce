#pragma once
// What the program takes from its surroundings, one seam each, so tests can set it.

#include <QDateTime>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <functional>

namespace Env {

QDateTime now();
QDate today();
void setClock(std::function<QDateTime()> clock);   // nullptr: the system clock

QString computerName();
void setComputerName(const QString &name);          // empty: the host name

// The network address of a workstation known by its computer name; null when the
// name cannot be resolved. The default asks the resolver of the system (an
// address written as text is taken as it stands) and prefers IPv4.
QHostAddress workstationAddress(const QString &computer);
void setWorkstationResolver(std::function<QHostAddress(const QString &)> resolver);  // nullptr: the system's
// The local address the workstation chat listens on; the default is every IPv4
// interface. Read when the chat's socket is made.
QHostAddress chatBindAddress();
void setChatBindAddress(const QHostAddress &address);   // a null address: the default

// The beep that announces a new chat message.
void beep();
void setBeeper(std::function<void()> beeper);          // nullptr: the system's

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
