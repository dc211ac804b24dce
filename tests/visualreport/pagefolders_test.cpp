// The page folders of report runs on one machine: a program killed in the middle of
// a report leaves its folder, and the next start removes it; a folder of a program
// still running, of another user or without an owner stays; a program that ends by
// a way it controls (its normal end with a sheet never destroyed, a request to
// terminate) takes its folders with it.
//
// The programs are this test program run again with QX_PAGE_FOLDER_CHILD naming how
// it ends, in a temporary folder of the test's own (TMPDIR), so no other program's
// folders are ever looked at.

#include <visrep.h>
#include <sys/ownedfolders.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// The page folders (VR*) in a temporary folder.
QStringList pageFolders(const QString &parent)
{
    QStringList out;
    for (const QFileInfo &fi : QDir(parent).entryInfoList({QStringLiteral("VR*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        out << fi.absoluteFilePath();
    return out;
}

// A report program: lays a report of several pages out in `tmp` and, with its first
// pages in their files, says which folder holds them, then ends as `how` says:
// "hold" waits to be killed, "terminate" is asked to terminate, "end" ends normally
// with its sheet never destroyed.
class ReportProgram {
public:
    ReportProgram(const QString &tmp, const QString &how)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QX_PAGE_FOLDER_CHILD"), how);
        env.insert(QStringLiteral("TMPDIR"), tmp);
        p.setProcessEnvironment(env);
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments({QStringLiteral("--gtest_filter=PageFolderProgram.*")});
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
    }
    ~ReportProgram()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    }
    // The folder the program names once its first pages are written; empty when it
    // named none.
    QString folder()
    {
        // the test program's own lines come first
        for (;;) {
            while (!p.canReadLine())
                if (!p.waitForReadyRead(120000)) return QString();
            const QByteArray line = p.readLine().trimmed();
            if (line.startsWith("folder ")) return QString::fromLocal8Bit(line.mid(7));
        }
    }
    void kill()
    {
        p.kill();
        p.waitForFinished();
    }
    bool finished() { return p.waitForFinished(120000); }
    QProcess p;
};

} // namespace

// The report program itself: only when run by the tests below.
TEST(PageFolderProgram, LaysAReportOutAndEndsAsTold)
{
    const QString how = qEnvironmentVariable("QX_PAGE_FOLDER_CHILD");
    if (how.isEmpty()) GTEST_SKIP() << "run by the page folder tests only";
    // never destroyed: a sheet the program forgets
    auto *s = new TVisualReport();
    s->DisplayProgress = false;
    s->ReportHeader = new TRptPanel(s);
    s->ReportHeader->Height = 40;
    auto *memo = new TRptMemo(s->ReportHeader);
    memo->setBounds(0, 0, 300, 40);
    for (int i = 1; i <= 400; ++i) memo->Lines << QStringLiteral("L%1").arg(i);
    s->PageHeader = new TRptPanel(s);
    s->PageHeader->Height = 20;
    s->PageHeader->BeforePrint = [s, how](TRptCanvas *, const TRect &, double, bool &) {
        if (s->CurrentPage != 3) return;
        // the pages before are on their way to their files: wait until one is there
        for (int i = 0; i < 600; ++i) {
            if (!s->pageFolder().isEmpty() &&
                !QDir(s->pageFolder()).entryList({QStringLiteral("VR*.tmp")}, QDir::Files).isEmpty())
                break;
            QThread::msleep(50);
        }
        std::printf("folder %s\n", qPrintable(s->pageFolder()));
        std::fflush(stdout);
        if (how == QLatin1String("hold"))
            for (;;) QThread::sleep(1);
        if (how == QLatin1String("terminate")) ::raise(SIGTERM);
    };
    const PreparedPages pages = s->Pages();
    EXPECT_GE(pages.count(), 3);
}

TEST(PageFolders, AKilledProgramsFolderGoesAtTheNextStartALiveProgramsAndOtherUsersStay)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // a program killed in the middle of its report: its folder stays behind
    ReportProgram killed(tmp.path(), QStringLiteral("hold"));
    const QString left = killed.folder();
    ASSERT_FALSE(left.isEmpty());
    killed.kill();
    ASSERT_TRUE(QDir(left).exists());
    ASSERT_FALSE(QDir(left).entryList({QStringLiteral("VR*.tmp")}, QDir::Files).isEmpty());
    // a program still in the middle of its report
    ReportProgram running(tmp.path(), QStringLiteral("hold"));
    const QString live = running.folder();
    ASSERT_FALSE(live.isEmpty());
    // a folder whose owner is another user, and one that names no owner
    const QString foreign = tmp.filePath(QStringLiteral("VRother"));
    ASSERT_TRUE(QDir().mkpath(foreign));
    {
        QFile f(foreign + QLatin1Char('/') + OwnedFolder::ownerFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile mine(left + QLatin1Char('/') + OwnedFolder::ownerFileName());
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        // the killed program's own marks, but another user's
        QByteArray text = mine.readAll();
        text.replace(QByteArray("\nuser ") + QByteArray::number(qint64(::getuid())) + '\n',
                     QByteArray("\nuser ") + QByteArray::number(qint64(::getuid()) + 1) + '\n');
        f.write(text);
    }
    const QString unmarked = tmp.filePath(QStringLiteral("VRplain"));
    ASSERT_TRUE(QDir().mkpath(unmarked));

    // the next start
    EXPECT_EQ(TVisualReport::RemoveAbandonedPageFolders(tmp.path()), 1);
    EXPECT_FALSE(QDir(left).exists());
    EXPECT_TRUE(QDir(live).exists());
    EXPECT_FALSE(QDir(live).entryList({QStringLiteral("VR*.tmp")}, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(foreign).exists());
    EXPECT_TRUE(QDir(unmarked).exists());

    // once the running program is killed too, its folder goes at the next start
    running.kill();
    EXPECT_EQ(TVisualReport::RemoveAbandonedPageFolders(tmp.path()), 1);
    EXPECT_FALSE(QDir(live).exists());
    EXPECT_TRUE(QDir(foreign).exists());
}

TEST(PageFolders, AProgramThatEndsOrIsAskedToTerminateTakesItsFoldersWithIt)
{
    for (const QString &how : {QStringLiteral("end"), QStringLiteral("terminate")}) {
        SCOPED_TRACE(how.toStdString());
        QTemporaryDir tmp;
        ReportProgram program(tmp.path(), how);
        const QString folder = program.folder();
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_TRUE(program.finished());
        EXPECT_EQ(program.p.exitStatus() == QProcess::CrashExit, how == QLatin1String("terminate"));
        EXPECT_FALSE(QDir(folder).exists());
        EXPECT_TRUE(pageFolders(tmp.path()).isEmpty()) << pageFolders(tmp.path()).join(QLatin1Char(' ')).toStdString();
    }
}
