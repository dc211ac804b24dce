#include "runtime.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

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
std::atomic<bool> trimAsked{false};
std::atomic<int> trims{0};
} // namespace

void ReturnFreedMemory()
{
    malloc_trim(0);
    ++trims;
}

void ReturnFreedMemorySoon()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || trimAsked.exchange(true)) return;
    QMetaObject::invokeMethod(app, [] {
        trimAsked = false;
        ReturnFreedMemory();
    }, Qt::QueuedConnection);
}

int FreedMemoryReturns() { return trims; }

} // namespace Runtime
