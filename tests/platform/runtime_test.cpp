// The time zone the program names for itself when the environment names none: the
// machine's own, so local times read as before.

#include <sys/runtime.h>
#include <ui/form.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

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

// A window closing after a large piece of work (a conversion of a thousand lines) left
// the heap holding that work's memory free but resident: a moment after the window
// went it is given back; after a window that let little go, nothing is done.
TEST(FreedMemory, AWindowClosedGivesBackWhatTheWorkInItLetGoWhenItIsMuch)
{
    const auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        while (Runtime::FreedMemoryReturnPending() && clock.elapsed() < 10 * Runtime::kFreedMemoryReturnDelayMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    struct Case {
        const char *what;
        int freedMb;
        bool returned;
    };
    const Case cases[] = {
        {"much let go", 48, true},
        {"little let go", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        Runtime::ReturnFreedMemory();
        ASSERT_LT(Runtime::ResidentFreeKb(), Runtime::kResidentFreeWorthReturningKb);
        auto *window = new Form(nullptr);
        // the work: blocks of the heap written and let go again, behind one that stays
        constexpr size_t Block = 4000;
        std::vector<char *> work;
        for (int i = 0; i < c.freedMb * 256; ++i) {
            work.push_back(static_cast<char *>(std::malloc(Block)));
            std::memset(work.back(), i & 0x7f, Block);
        }
        char *kept = static_cast<char *>(std::malloc(Block));
        std::memset(kept, 1, Block);
        for (char *b : work) std::free(b);
        if (c.returned) {
            ASSERT_GE(Runtime::ResidentFreeKb(), Runtime::kResidentFreeWorthReturningKb);
        }
        const int before = Runtime::FreedMemoryReturns();
        delete window;
        // not while the window goes
        EXPECT_EQ(Runtime::FreedMemoryReturns(), before);
        EXPECT_TRUE(Runtime::FreedMemoryReturnPending());
        settle();
        EXPECT_EQ(Runtime::FreedMemoryReturns(), before + (c.returned ? 1 : 0));
        EXPECT_LT(Runtime::ResidentFreeKb(), Runtime::kResidentFreeWorthReturningKb);
        std::free(kept);
    }
}

} // namespace
