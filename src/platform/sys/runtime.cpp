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
} // namespace

void ReturnFreedMemory()
{
    malloc_trim(0);
    ++trims;
}

void ReturnFreedMemorySoon()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return;
    // the timer lives on the program's own thread; a set let go elsewhere asks there
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [] { ReturnFreedMemorySoon(); }, Qt::QueuedConnection);
        return;
    }
    if (!idleTrim) {
        idleTrim = new QTimer(app);
        idleTrim->setSingleShot(true);
        idleTrim->setInterval(kFreedMemoryReturnDelayMs);
        QObject::connect(idleTrim, &QTimer::timeout, app, [] { ReturnFreedMemory(); });
    }
    // every ask starts the wait again: one trim, after the last of them
    idleTrim->start();
}

int FreedMemoryReturns() { return trims; }

bool FreedMemoryReturnPending() { return idleTrim && idleTrim->isActive(); }

} // namespace Runtime
