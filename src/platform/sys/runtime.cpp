#include "runtime.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <malloc.h>

namespace Runtime {

namespace {

// A zone name as the zone database knows it, when it names a file there.
QString knownZone(const QString &name)
{
    const QString zone = name.trimmed();
    if (zone.isEmpty() || zone.contains(QLatin1String("..")) || zone.startsWith(QLatin1Char('/'))) return QString();
    return QFileInfo(QStringLiteral("/usr/share/zoneinfo/") + zone).isFile() ? zone : QString();
}

} // namespace

QString SettleTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ")) return QString();
    QString zone;
    // the link is what the C library reads; /etc/timezone may lag behind it
    const QFileInfo link(QStringLiteral("/etc/localtime"));
    if (link.isSymLink()) {
        const QString target = link.symLinkTarget();
        const qsizetype at = target.indexOf(QLatin1String("zoneinfo/"));
        if (at >= 0) zone = knownZone(target.mid(at + 9));
    }
    if (zone.isEmpty()) {
        QFile f(QStringLiteral("/etc/timezone"));
        if (f.open(QIODevice::ReadOnly)) zone = knownZone(QString::fromUtf8(f.readAll()));
    }
    if (zone.isEmpty()) return QString();
    qputenv("TZ", zone.toUtf8());
    tzset();
    return zone;
}

namespace {
std::atomic<int> trims{0};
QPointer<QTimer> idleTrim;
QPointer<QTimer> idleCheck;

// Starts `timer` (made on first use, on the program's own thread) again from now.
void startAgain(QPointer<QTimer> &timer, void (*ask)(), const std::function<void()> &due)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [ask] { ask(); }, Qt::QueuedConnection);
        return;
    }
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(kFreedMemoryReturnDelayMs);
        QObject::connect(timer, &QTimer::timeout, app, due);
    }
    // every ask starts the wait again: one look, after the last of them
    timer->start();
}
} // namespace

qint64 StatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void ReturnFreedMemory()
{
    malloc_trim(0);
    ++trims;
}

void ReturnFreedMemorySoon()
{
    // a set let go on another thread asks on the program's own
    startAgain(idleTrim, &ReturnFreedMemorySoon, [] { ReturnFreedMemory(); });
}

int FreedMemoryReturns() { return trims; }

bool FreedMemoryReturnPending() { return (idleTrim && idleTrim->isActive()) || (idleCheck && idleCheck->isActive()); }

qint64 ResidentFreeKb()
{
#if defined(__GLIBC__)
    const qint64 anonymous = StatusKb("RssAnon:");
    if (anonymous <= 0) return 0;
    const struct mallinfo2 m = mallinfo2();
    return qMax<qint64>(0, anonymous - qint64((m.uordblks + m.hblkhd) / 1024));
#else
    return 0;
#endif
}

void ReturnFreedMemoryIfMuchSoon()
{
    startAgain(idleCheck, &ReturnFreedMemoryIfMuchSoon, [] {
        if (ResidentFreeKb() >= kResidentFreeWorthReturningKb) ReturnFreedMemory();
    });
}

} // namespace Runtime
