// The time zone the program names for itself when the environment names none: the
// machine's own, so local times read as before.

#include <sys/runtime.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <ctime>

namespace {

// The zone the machine uses, as its files name it (empty when they name none).
QString machineZone()
{
    const QFileInfo link(QStringLiteral("/etc/localtime"));
    if (link.isSymLink()) {
        const QString target = link.symLinkTarget();
        const qsizetype at = target.indexOf(QLatin1String("zoneinfo/"));
        if (at >= 0) return target.mid(at + 9);
    }
    QFile f(QStringLiteral("/etc/timezone"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

class TimeZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        had = qEnvironmentVariableIsSet("TZ");
        saved = qgetenv("TZ");
    }
    void TearDown() override
    {
        if (had) qputenv("TZ", saved);
        else qunsetenv("TZ");
        tzset();
    }
    bool had = false;
    QByteArray saved;
};

TEST_F(TimeZone, AnUnsetZoneIsNamedAfterTheMachinesOwn)
{
    qunsetenv("TZ");
    tzset();
    const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0)), winter(QDate(2024, 1, 15), QTime(12, 0));
    const int summerOffset = summer.offsetFromUtc(), winterOffset = winter.offsetFromUtc();
    const QString zone = Runtime::SettleTimeZone();
    const QString expected = machineZone();
    if (expected.isEmpty()) GTEST_SKIP() << "this machine names no time zone";
    EXPECT_EQ(zone, expected);
    EXPECT_EQ(QString::fromUtf8(qgetenv("TZ")), expected);
    // local times read as before
    EXPECT_EQ(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc(), summerOffset);
    EXPECT_EQ(QDateTime(QDate(2024, 1, 15), QTime(12, 0)).offsetFromUtc(), winterOffset);
}

TEST_F(TimeZone, AZoneTheEnvironmentNamesStays)
{
    qputenv("TZ", "Asia/Shanghai");
    EXPECT_TRUE(Runtime::SettleTimeZone().isEmpty());
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Asia/Shanghai"));
}

} // namespace
