// A sheet laid out on a thread of its own while its window shows the pages so far:
// page 1 on view before the last page exists, the count growing to its total, the
// window paging and zooming meanwhile, the owner's close and Esc during the run, the
// run's handlers on the window thread (with the books and the window's widgets), a
// new preparation and the sheet's end during a run, and a run printed afterwards,
// which gives the pages of a run without background.
//
// scripts/tsan.sh runs these tests under ThreadSanitizer.

#include "books_fixture.h"

#include <db/dataset.h>
#include <db/datasource.h>
#include <report/preview.h>
#include <ui/dbcontrols.h>
#include <ui/messages.h>
#include <visrep.h>
#include <pageform.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QTableView>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;

namespace {

QStringList words(const PreparedPage &page, const QString &name)
{
    QStringList l;
    for (const PageItem &it : page.items)
        if (it.kind == PageItem::Text && it.tag == name) l << it.text;
    return l;
}

bool onWindowThread() { return QThread::currentThread() == qApp->thread(); }

// A PDF file as text, without the moment it was made.
QString pdfWithoutDate(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString text = QString::fromLatin1(f.readAll());
    static const QRegularExpression made(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
    return text.remove(made);
}
int pdfPageCount(const QString &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(pdf.count(page));
}

// Turns a hang into a failure: unless it goes out of scope in time, the program stops
// and names what hung (a deadlock on the window thread cannot be waited out otherwise).
class Watchdog {
public:
    Watchdog(const char *what, int seconds)
        : thread_([this, what, seconds] {
              std::unique_lock<std::mutex> lock(m_);
              if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "hung: %s\n", what);
                  std::fflush(stderr);
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// A gate the preparing thread stops at until the test opens it (or a minute passes, so
// a failing test cannot hang the suite).
class Gate {
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_);
        reached_ = true;
        cv_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    bool reached()
    {
        std::lock_guard<std::mutex> lock(m_);
        return reached_;
    }
    ~Gate() { open(); }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false, reached_ = false;
};

class VisualReportBackground : public BooksTest {
protected:
    void TearDown() override
    {
        sources.clear();
        sets.clear();
        BooksTest::TearDown();
    }
    // n lines of orders of 40 lines each, products P0001... in order
    void addLines(int n)
    {
        QStringList rows;
        for (int i = 1; i <= n; ++i) {
            rows << QStringLiteral("('O%1', 'P%2', %3, 1, 0)").arg((i - 1) / 40 + 1, 3, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0')).arg(i % 7 + 1);
            if (rows.size() == 500 || i == n) {
                exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, price, other_outlay) VALUES ") + rows.join(QLatin1Char(',')));
                rows.clear();
            }
        }
    }
    DataSet *lines()
    {
        sets.push_back(std::make_unique<DataSet>(nullptr, conn()));
        DataSet *ds = sets.back().get();
        ds->setSql(QStringLiteral("select ord_m_id, pds_id, qty from ORD_D order by pds_id"));
        ds->open();
        return ds;
    }
    DataSource *source(DataSet *ds)
    {
        sources.push_back(std::make_unique<DataSource>(nullptr, ds));
        return sources.back().get();
    }
    template <class T>
    T *put(QObject *parent, const char *name, int left, int top, int width, int height)
    {
        auto *c = new T(parent);
        c->setName(QString::fromLatin1(name));
        c->setBounds(left, top, width, height);
        return c;
    }
    TRptPanel *band(TVisualReport *s, const char *name, int height)
    {
        auto *b = new TRptPanel(s);
        b->setName(QString::fromLatin1(name));
        b->Height = height;
        return b;
    }
    TRptField *field(TRptPanel *b, const char *name, DataSource *src, const char *f, int left)
    {
        auto *c = put<TRptField>(b, name, left, 0, 120, 17);
        c->setDataSource(src);
        c->setDataField(QString::fromLatin1(f));
        return c;
    }
    TRptSum *sum(TRptPanel *b, const char *name, DataSource *src, int left)
    {
        auto *c = put<TRptSum>(b, name, left, 0, 120, 17);
        c->DataSource_ = src;
        c->DataField = QStringLiteral("qty");
        c->setPrintMask(QStringLiteral("0"));
        return c;
    }
    // Ten lines a page; the page footer numbers the page three ways: the page variable,
    // a variable whose handler asks the sheet for its page number, and the total.
    TVisualReport *listSheet(QObject *owner, DataSource *src)
    {
        auto *s = new TVisualReport(owner);
        s->DataSource_ = src;
        s->Detail = band(s, "detail", 20);
        field(s->Detail, "pds", src, "pds_id", 0);
        s->MaxDetails = 10;
        s->PageFooter = band(s, "pf", 20);
        put<TRptVariable>(s->PageFooter, "pageNo", 0, 0, 40, 17);
        auto *asked = put<TRptVariable>(s->PageFooter, "asked", 100, 0, 40, 17);
        asked->setVariable(vOther);
        asked->OnGetVariable = [s](QString &v) { v = QString::number(s->PageNumber()); };
        put<TRptVariable>(s->PageFooter, "total", 200, 0, 40, 17)->setVariable(vTotalPages);
        return s;
    }
    // Lets the window take the run's news until the run has ended.
    static void waitForRun(TVisualReport *s)
    {
        QDeadlineTimer deadline(300000);
        while (s->BackgroundRunning() && !deadline.hasExpired()) QTest::qWait(1);
        ASSERT_FALSE(s->BackgroundRunning()) << "the run did not end";
    }
    // The products of a page, first and last.
    static QStringList ends(const PreparedPage &p)
    {
        const QStringList w = words(p, QStringLiteral("pds"));
        return w.isEmpty() ? QStringList() : QStringList{w.first(), w.last()};
    }

    std::vector<std::unique_ptr<DataSource>> sources;
    std::vector<std::unique_ptr<DataSet>> sets;
};

} // namespace

// The sanitizer's own check, first among these tests so that every test of a run
// comes after it: a race planted on a buffer shared by a run and its window, run in a
// program of its own, is reported.
#if defined(__SANITIZE_THREAD__)
#define QX_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QX_UNDER_TSAN 1
#endif
#endif

namespace {
QString planted;

#ifdef QX_UNDER_TSAN
struct Child {
    bool ended = false;
    int exitCode = -1;
    QString out, err;
};

// Runs the program to its end, its output and errors kept. Started by posix_spawn, which
// lets no code of this program, nor the sanitizer's, run in the child before it is
// replaced: QProcess starts a child that shares this program's memory until then, and
// the sanitizer's own note of a fork made by a program with threads, written there by
// the child, would stay in this program and end it at the next thread a test starts.
Child runChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    Child c;
    QTemporaryDir dir;
    const QByteArray outPath = QFile::encodeName(dir.filePath(QStringLiteral("out"))), errPath = QFile::encodeName(dir.filePath(QStringLiteral("err")));
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QList<QByteArray> argText{QFile::encodeName(program)}, envText;
    for (const QString &a : arguments) argText << a.toLocal8Bit();
    for (const QString &e : env.toStringList()) envText << e.toLocal8Bit();
    std::vector<char *> argv, envp;
    for (QByteArray &a : argText) argv.push_back(a.data());
    for (QByteArray &e : envText) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (failed) return c;
    QDeadlineTimer deadline(600000);
    int status = 0;
    while (!c.ended && !deadline.hasExpired()) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) c.ended = true;
        else QThread::msleep(20);
    }
    if (!c.ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return c;
    }
    c.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile out(QFile::decodeName(outPath)), err(QFile::decodeName(errPath));
    if (out.open(QIODevice::ReadOnly)) c.out = QString::fromLocal8Bit(out.readAll());
    if (err.open(QIODevice::ReadOnly)) c.err = QString::fromLocal8Bit(err.readAll());
    return c;
}
#endif
[[gnu::noinline]] int plantedRunSideRead(const QString &text)
{
    int sum = 0;
    for (const QChar c : text) sum += c.unicode();
    return sum;
}
[[gnu::noinline]] qsizetype plantedWindowSideWrite(QString &text, const QString &chunk)
{
    if (text.size() + chunk.size() > 1000) text.truncate(0);
    return text.append(chunk).size();
}
} // namespace

// The race itself, run by the next test in a program of its own.
TEST_F(VisualReportBackground, PlantedRaceOnABufferSharedWithTheRun)
{
    if (qEnvironmentVariable("QX_TSAN_PLANT") != QLatin1String("1")) GTEST_SKIP() << "run only by the planted-race check";
    addLines(3000);
    DataSet *ds = lines();
    DataSource *src = source(ds);
    QWidget owner;
    TVisualReport *s = listSheet(&owner, src);
    planted.reserve(4000);
    planted.append(QStringLiteral("planted"));
    const QString chunk = QStringLiteral("0123456789");
    int sum = 0;
    ds->fieldByName(QStringLiteral("pds_id"))->onGetText = [&sum](const QVariant &v) {
        sum += plantedRunSideRead(planted);
        return v.toString();
    };
    s->Prepare();
    QDeadlineTimer deadline(300000);
    while (s->BackgroundRunning() && !deadline.hasExpired()) {
        for (int i = 0; i < 50; ++i) plantedWindowSideWrite(planted, chunk);
        QTest::qWait(0);
    }
    waitForRun(s);
    EXPECT_NE(sum, 0);
}

TEST_F(VisualReportBackground, APlantedRaceOnABufferSharedWithTheRunIsReported)
{
#ifndef QX_UNDER_TSAN
    GTEST_SKIP() << "only under ThreadSanitizer (scripts/tsan.sh)";
#else
    const QString options = qEnvironmentVariable("TSAN_OPTIONS");
    ASSERT_TRUE(options.contains(QLatin1String("suppressions="))) << "run by scripts/tsan.sh, with its suppressions";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QX_TSAN_PLANT"), QStringLiteral("1"));
    // every report is written, and the program still ends with the sanitizer's exit code
    env.insert(QStringLiteral("TSAN_OPTIONS"), options + QStringLiteral(" halt_on_error=0"));
    const Child child = runChild(QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--gtest_filter=VisualReportBackground.PlantedRaceOnABufferSharedWithTheRun")}, env);
    ASSERT_TRUE(child.ended) << "the program did not end";
    const QString &out = child.out, &report = child.err;
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
    EXPECT_EQ(child.exitCode, 66) << report.toStdString();
    EXPECT_TRUE(report.contains(QLatin1String("WARNING: ThreadSanitizer: data race")) ||
                report.contains(QLatin1String("WARNING: ThreadSanitizer: heap-use-after-free")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QLatin1String("plantedRunSideRead"))) << report.toStdString();
    // the window's side is written inside Qt (whose frames stop the stack there)
    EXPECT_TRUE(report.contains(QLatin1String("QString::append"))) << report.toStdString();
#endif
}

// 3000 lines, 300 pages: the window has page 1 on view while the run is still on
// page 1 (the data set far from its end), and the count the window reads grows
// page by page to 300.
TEST_F(VisualReportBackground, PageOneIsOnViewBeforeTheLastPageExistsAndTheTotalGrowsToItsFinalFigure)
{
    addLines(3000);
    DataSet *ds = lines();
    DataSource *src = source(ds);
    QWidget owner;
    auto *pv = new ReportPreview(&owner);
    owner.resize(700, 800);
    TVisualReport *s = listSheet(&owner, src);
    s->setViewer(pv);

    struct Seen { int total, viewerPages, viewerPage; QStringList onView; bool atEnd, quiet, window; };
    QVector<Seen> seen;
    s->OnPrepare = [&](TVisualReport *sheet) {
        const PreparedPage onView = pv->pageCount() > 0 ? pv->pages().page(pv->pageNumber() - 1) : PreparedPage();
        seen.push_back({sheet->TotalPages(), pv->pageCount(), pv->pageNumber(), ends(onView), ds->eof(), ds->controlsDisabled(),
                        onWindowThread()});
    };
    QVector<int> calcTotals;
    s->AfterCalcPages = [&](TVisualReport *sheet) { calcTotals << sheet->TotalPages(); };

    s->Prepare();
    EXPECT_TRUE(owner.isVisible());   // the run shows its owner
    EXPECT_TRUE(s->BackgroundRunning());
    waitForRun(s);

    ASSERT_EQ(seen.size(), 300);
    // page 1 finished: on view in the window, the run far from the last row
    EXPECT_EQ(seen[0].total, 1);
    EXPECT_EQ(seen[0].viewerPages, 1);
    EXPECT_EQ(seen[0].viewerPage, 1);
    EXPECT_EQ(seen[0].onView, (QStringList{"P0001", "P0010"}));
    EXPECT_FALSE(seen[0].atEnd);
    for (int i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].total, i + 1) << i;
        EXPECT_EQ(seen[i].viewerPages, i + 1) << i;
        EXPECT_EQ(seen[i].viewerPage, 1) << i;   // nobody paged: page 1 stays on view
        EXPECT_TRUE(seen[i].quiet) << i;          // no control followed the run's rows
        EXPECT_TRUE(seen[i].window) << i;
    }
    EXPECT_EQ(calcTotals, QVector<int>{300});
    EXPECT_EQ(s->TotalPages(), 300);
    EXPECT_EQ(s->TotalPageCount, 300);
    EXPECT_EQ(s->PageNumber(), 1);
    EXPECT_FALSE(ds->controlsDisabled());
    // the window has every page, each with its number and the total
    ASSERT_EQ(pv->pageCount(), 300);
    for (int p : {1, 2, 150, 300}) {
        const PreparedPage &page = pv->pages().page(p - 1);
        EXPECT_EQ(words(page, QStringLiteral("pageNo")), QStringList{QString::number(p)}) << p;
        EXPECT_EQ(words(page, QStringLiteral("asked")), QStringList{QString::number(p)}) << p;
        EXPECT_EQ(words(page, QStringLiteral("total")), QStringList{QStringLiteral("300")}) << p;
        EXPECT_EQ(ends(page), (QStringList{QStringLiteral("P%1").arg(p * 10 - 9, 4, 10, QLatin1Char('0')),
                                           QStringLiteral("P%1").arg(p * 10, 4, 10, QLatin1Char('0'))}))
            << p;
    }
    EXPECT_EQ(s->layoutRuns, 1);
}

// While the run goes the window pages forward through the pages so far, zooms and
// paints; it never gets ahead of the run, and keeps its page and zoom when the run ends.
TEST_F(VisualReportBackground, TheWindowPagesAndZoomsThroughThePagesSoFarWhileTheRunGoes)
{
    addLines(3000);
    DataSource *src = source(lines());
    QWidget owner;
    auto *pv = new ReportPreview(&owner);
    owner.resize(700, 800);
    TVisualReport *s = listSheet(&owner, src);
    s->setViewer(pv);
    s->Prepare();
    int lastTotal = 0, page = 0, zoom = 100, turns = 0;
    QDeadlineTimer deadline(300000);
    while (s->BackgroundRunning() && !deadline.hasExpired()) {
        const int total = s->TotalPages();
        EXPECT_GE(total, lastTotal);
        lastTotal = total;
        if (total > 0 && ++turns % 3 == 0) {
            const int before = s->PageNumber();
            const bool moved = s->NextPage();
            if (before < total) {
                EXPECT_TRUE(moved);   // the count only grows meanwhile
            }
            page = s->PageNumber();
            EXPECT_LE(page, s->TotalPages());
            EXPECT_EQ(pv->pageNumber(), page);
            EXPECT_EQ(s->viewMetafile(), pv->pages().page(page - 1));
            zoom = 60 + turns % 5 * 10;
            s->setDispPercent(zoom);
            EXPECT_EQ(pv->zoom(), zoom);
        }
        s->Paint();
        QTest::qWait(1);
    }
    ASSERT_FALSE(s->BackgroundRunning());
    ASSERT_GT(page, 1);   // the window did page during the run
    EXPECT_EQ(s->TotalPages(), 300);
    EXPECT_EQ(s->PageNumber(), page);
    EXPECT_EQ(pv->pageNumber(), page);
    EXPECT_EQ(words(s->pageMetafile(), QStringLiteral("pageNo")), QStringList{QString::number(page)});
    EXPECT_EQ(words(pv->pages().page(page - 1), QStringLiteral("total")), QStringList{QStringLiteral("300")});
    // the zoom chosen during the run sizes the sheet once the run is over
    EXPECT_EQ(s->DispPercent(), zoom);
    EXPECT_EQ(s->Height, s->PageHeightPx * zoom / 100);
    // the page asked for next comes from the buffer
    s->GotoPage(300);
    EXPECT_EQ(ends(s->pageMetafile()), (QStringList{"P2991", "P3000"}));
    EXPECT_EQ(s->layoutRuns, 1);
}

// Closing the owner during the run is refused and stops the run after the page in
// hand; once the run has ended the owner closes (and goes, with the sheet).
TEST_F(VisualReportBackground, ClosingTheOwnerStopsTheRunAfterThePageInHandAndThenCloses)
{
    addLines(3000);
    DataSet *ds = lines();
    DataSource *src = source(ds);
    int scrolls = 0;
    ds->afterScroll = [&](DataSet *) { ++scrolls; };
    QPointer<QWidget> owner = new QWidget;
    owner->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TVisualReport> s = listSheet(owner, src);
    QStringList files;
    int lastPrepared = 0;
    bool closed = true, stillOpen = false;
    s->OnPrepare = [&](TVisualReport *sheet) {
        lastPrepared = sheet->PageNumber();
        if (lastPrepared == 5) {
            closed = owner->close();
            stillOpen = owner->isVisible();
        }
        files = sheet->pageFiles();
    };
    s->Prepare();
    QDeadlineTimer deadline(300000);
    while (owner && !deadline.hasExpired()) QTest::qWait(1);
    ASSERT_TRUE(owner.isNull()) << "the owner did not close";
    EXPECT_FALSE(closed);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(lastPrepared, 5);   // the page in hand was not finished
    EXPECT_TRUE(s.isNull());
    ASSERT_EQ(files.size(), 5);
    TVisualReport::WaitForRemovedPageFiles();
    for (const QString &f : files) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    // the data set is the window's again, with its own scroll handler
    EXPECT_FALSE(ds->controlsDisabled());
    const int before = scrolls;
    ds->first();
    EXPECT_EQ(scrolls, before + 1);
}

// Esc in the owner form (or in the progress window) stops the run after the page in
// hand; the owner stays open with the pages finished so far.
TEST_F(VisualReportBackground, EscStopsTheRunAndTheOwnerKeepsThePagesSoFar)
{
    addLines(3000);
    DataSource *src = source(lines());
    for (const bool inProgressWindow : {false, true}) {
        QWidget owner;
        auto *pv = new ReportPreview(&owner);
        TVisualReport *s = listSheet(&owner, src);
        s->setViewer(pv);
        int lastPrepared = 0;
        s->OnPrepare = [&](TVisualReport *sheet) {
            lastPrepared = sheet->PageNumber();
            if (lastPrepared == 3) QTest::keyClick(inProgressWindow ? static_cast<QWidget *>(sheet->progressWindow()) : pv, Qt::Key_Escape);
        };
        s->Prepare();
        waitForRun(s);
        QTest::qWait(20);   // a close would come now
        EXPECT_TRUE(owner.isVisible()) << inProgressWindow;
        EXPECT_TRUE(s->Aborted) << inProgressWindow;
        EXPECT_EQ(lastPrepared, 3) << inProgressWindow;
        EXPECT_EQ(s->pageFiles().size(), 3) << inProgressWindow;
        EXPECT_EQ(s->TotalPageCount, 0) << inProgressWindow;   // the end of the data was not reached
        ASSERT_EQ(pv->pageCount(), 3) << inProgressWindow;
        EXPECT_EQ(ends(pv->pages().page(2)), (QStringList{"P0021", "P0030"})) << inProgressWindow;
        EXPECT_EQ(s->layoutRuns, 1) << inProgressWindow;
    }
}

// The run's handlers (bands, controls, the data set's scroll event) run on the window
// thread while the run waits: they read the window's widgets and ask the books.
TEST_F(VisualReportBackground, TheRunsHandlersRunOnTheWindowThreadWithTheWidgetsAndTheBooks)
{
    addLines(200);
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, ord_m_time, cur_id, remark) VALUES ('O001', '2024-03-05 00:00:00', 'RMB', '首单')"));
    DataSet *ds = lines();
    DataSource *src = source(ds);
    QWidget owner;
    auto *edit = new QLineEdit(QStringLiteral("FILTER-A"), &owner);
    TVisualReport *s = listSheet(&owner, src);
    s->PageHeader = band(s, "ph", 40);
    auto *filter = put<TRptLabel>(s->PageHeader, "filter", 0, 0, 200, 17);
    auto *remark = put<TRptLabel>(s->PageHeader, "remark", 300, 0, 200, 17);
    int off = 0, handlers = 0, scrolls = 0;
    auto note = [&] {
        ++handlers;
        if (!onWindowThread()) ++off;
    };
    s->PageHeader->BeforePrint = [&](TRptCanvas *, const TRect &, double, bool &) {
        note();
        filter->setText(edit->text());
        // the books are asked on the window's connection
        remark->setText(scalar(QStringLiteral("select remark from ORD_M where ord_m_id = '%1'").arg(ds->fieldByName("ord_m_id")->asString())).toString());
    };
    s->Detail->AfterPrint = [&](TRptCanvas *, const TRect &, double) { note(); };
    ds->afterScroll = [&](DataSet *) {
        ++scrolls;
        if (!onWindowThread()) ++off;
    };
    s->Prepare();
    waitForRun(s);
    EXPECT_EQ(off, 0);
    EXPECT_GE(handlers, 200);
    EXPECT_GE(scrolls, 200);
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 20);
    EXPECT_EQ(words(pages.page(0), QStringLiteral("filter")), QStringList{QStringLiteral("FILTER-A")});
    EXPECT_EQ(words(pages.page(0), QStringLiteral("remark")), QStringList{QString::fromUtf8("首单")});
    EXPECT_NE(words(pages.page(4), QStringLiteral("remark")), QStringList{QString::fromUtf8("首单")});   // a page of O002
}

// A new preparation during a run stops the run and lays the report out anew; a print
// asked for during a run waits for it and prints its pages.
TEST_F(VisualReportBackground, ANewPreparationStopsTheRunAndAPrintWaitsForIt)
{
    addLines(3000);
    DataSource *src = source(lines());
    QWidget owner;
    TVisualReport *s = listSheet(&owner, src);
    int calcs = 0;
    s->AfterCalcPages = [&](TVisualReport *) { ++calcs; };
    s->Prepare();
    QDeadlineTimer deadline(300000);
    while (s->BackgroundRunning() && s->TotalPages() < 2 && !deadline.hasExpired()) QTest::qWait(1);
    ASSERT_TRUE(s->BackgroundRunning());
    s->Prepare();   // anew, while the first run goes
    EXPECT_TRUE(s->BackgroundRunning());
    QTemporaryDir dir;
    s->printerDevice()->setOutputFormat(QPrinter::PdfFormat);
    s->printerDevice()->setOutputFileName(dir.filePath(QStringLiteral("all.pdf")));
    s->JobPages = 0;
    s->PrintRange();
    EXPECT_FALSE(s->BackgroundRunning());
    EXPECT_EQ(s->layoutRuns, 2);
    EXPECT_EQ(calcs, 1);
    ASSERT_EQ(s->printJobs.size(), 1);
    EXPECT_EQ(s->printJobs[0].pages.size(), 300);
    EXPECT_EQ(s->printJobs[0].pages.last(), 300);
}

// The sheet destroyed during a run: the run stops, its files go, the data set is the
// window's again.
TEST_F(VisualReportBackground, DestroyingTheSheetDuringTheRunStopsItAndLeavesNoFiles)
{
    addLines(3000);
    DataSet *ds = lines();
    DataSource *src = source(ds);
    QWidget owner;
    auto *pv = new ReportPreview(&owner);
    TVisualReport *s = listSheet(&owner, src);
    s->setViewer(pv);
    int prepared = 0, after = -1;
    bool running = false;
    QString folder;
    // the run needs the window for every page, so it is still going when the window
    // gets to the deletion
    s->OnPrepare = [&](TVisualReport *sheet) {
        ++prepared;
        if (sheet->PageNumber() != 3) return;
        QTimer::singleShot(0, &owner, [&] {
            running = s->BackgroundRunning();
            folder = s->pageFolder();
            delete s;
            s = nullptr;
            after = prepared;
        });
    };
    s->Prepare();
    QDeadlineTimer deadline(300000);
    while (s && !deadline.hasExpired()) QTest::qWait(1);
    ASSERT_EQ(s, nullptr);
    EXPECT_TRUE(running);
    QTest::qWait(20);
    EXPECT_EQ(prepared, after);   // nothing of the run comes after the sheet's end
    EXPECT_LT(prepared, 300);
    EXPECT_FALSE(ds->controlsDisabled());
    TVisualReport::WaitForRemovedPageFiles();
    EXPECT_FALSE(QDir(folder).exists());
}

// A run that fails (a group names a field the rows lack) ends, and the window shows
// the failure in the error box when it takes the run's end in.
TEST_F(VisualReportBackground, AFailedRunIsReportedInTheErrorBox)
{
    addLines(100);
    DataSource *src = source(lines());
    QWidget owner;
    TVisualReport *s = listSheet(&owner, src);
    auto *g = new TRptGroup(s);
    g->setName(QStringLiteral("byOrder"));
    g->DataSource_ = src;
    g->DataField = QStringLiteral("nosuch");
    g->HeaderPanel = band(s, "gh", 20);
    ScriptedMessages boxes;
    s->Prepare();
    waitForRun(s);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().type, MsgType::Error);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Group byOrder Field not Found :nosuch"));
    EXPECT_EQ(s->TotalPages(), 0);
}

// A run in the background and printed afterwards gives exactly the pages of a run on
// the calling thread: groups with their sums, page numbers, totals, report footer.
TEST_F(VisualReportBackground, ABackgroundRunPrintsThePagesOfARunWithoutBackground)
{
    addLines(1000);
    QTemporaryDir dir;
    // each sheet reads a data set of its own: a run owns the rows it reads
    auto build = [&](QObject *owner) {
        DataSource *src = source(lines());
        TVisualReport *s = listSheet(owner, src);
        s->PageHeader = band(s, "ph", 30);
        put<TRptVariable>(s->PageHeader, "headNo", 0, 0, 40, 17);
        auto *gh = band(s, "gh", 25);
        field(gh, "order", src, "ord_m_id", 0);
        auto *gf = band(s, "gf", 25);
        sum(gf, "orderSum", src, 200);
        s->ReportFooter = band(s, "rf", 40);
        sum(s->ReportFooter, "grandSum", src, 200);
        auto *g = new TRptGroup(s);
        g->DataSource_ = src;
        g->DataField = QStringLiteral("ord_m_id");
        g->HeaderPanel = gh;
        g->FooterPanel = gf;
        g->PaintNewPage = true;
        s->JobPages = 0;
        return s;
    };
    QWidget owner;
    TVisualReport *background = build(&owner);
    TVisualReport *calling = build(&owner);
    calling->BackgroundEnabled = false;
    background->Prepare();
    waitForRun(background);
    calling->Prepare();
    EXPECT_EQ(background->layoutRuns, 1);
    QStringList pdf;
    for (TVisualReport *s : {background, calling}) {
        pdf << dir.filePath(s == background ? QStringLiteral("background.pdf") : QStringLiteral("calling.pdf"));
        s->printerDevice()->setOutputFormat(QPrinter::PdfFormat);
        s->printerDevice()->setOutputFileName(pdf.last());
        s->PrintRange();
    }
    EXPECT_EQ(background->layoutRuns, 1);   // printed from the run's pages
    ASSERT_GE(calling->TotalPages(), 100);
    EXPECT_EQ(background->TotalPages(), calling->TotalPages());
    ASSERT_EQ(background->printJobs.size(), 1);
    EXPECT_EQ(background->printJobs[0].pages, calling->printJobs[0].pages);
    const PreparedPages a = background->Pages(), b = calling->Pages();
    ASSERT_EQ(a.count(), b.count());
    for (int p = 0; p < a.count(); ++p) EXPECT_TRUE(a.page(p) == b.page(p)) << "page " << p + 1;
    EXPECT_EQ(words(a.page(a.count() - 1), QStringLiteral("grandSum")), words(b.page(b.count() - 1), QStringLiteral("grandSum")));
    EXPECT_FALSE(words(a.page(a.count() - 1), QStringLiteral("grandSum")).isEmpty());
    // the two prints are the same file but for the moment each was made
    const QString printedA = pdfWithoutDate(pdf[0]), printedB = pdfWithoutDate(pdf[1]);
    EXPECT_EQ(pdfPageCount(printedA), a.count());
    EXPECT_TRUE(printedA == printedB);
}

// A set that reads its rows as a grid needs them has the rest read before the run
// starts: the run lays out every row, and no statement goes to the server from the
// run's thread (a link to the server belongs to the window thread).
TEST_F(VisualReportBackground, ASetReadOnDemandIsReadWholeBeforeTheRunAndTheRunSendsNothing)
{
    addLines(300);
    sets.push_back(std::make_unique<DataSet>(nullptr, conn()));
    DataSet *ds = sets.back().get();
    ds->setFetchOnDemand(20);
    ds->setSql(QStringLiteral("select ord_m_id, pds_id, qty from ORD_D order by pds_id"));
    ds->open();
    ASSERT_TRUE(ds->canFetchMore());
    DataSource *src = source(ds);
    QWidget owner;
    auto *pv = new ReportPreview(&owner);
    owner.resize(700, 800);
    TVisualReport *s = listSheet(&owner, src);
    s->setViewer(pv);
    bool sentFromTheRun = false;
    conn()->beforeStatement = [&](const QString &) {
        if (!onWindowThread()) sentFromTheRun = true;
    };
    QVector<bool> moreToRead;   // as each page was finished
    s->OnPrepare = [&](TVisualReport *) { moreToRead << ds->canFetchMore(); };
    s->Prepare();
    waitForRun(s);
    conn()->beforeStatement = nullptr;
    EXPECT_FALSE(sentFromTheRun);
    ASSERT_FALSE(moreToRead.isEmpty());
    EXPECT_FALSE(moreToRead.first()) << "rows were still with the server when the run laid out page 1";
    ASSERT_EQ(pv->pageCount(), 30);
    EXPECT_EQ(ends(pv->pages().page(29)), (QStringList{QStringLiteral("P0291"), QStringLiteral("P0300")}));
}

// A handler of the run that destroys its sheet, or the sheet's owner, ends the run:
// the window does not wait for the run while the run waits for that handler, and
// nothing of the run comes after the sheet's end.
TEST_F(VisualReportBackground, AHandlerThatDestroysItsSheetOrItsOwnerEndsTheRunWithoutADeadlock)
{
    addLines(3000);
    DataSet *ds = lines();
    DataSource *src = source(ds);
    for (const bool wholeOwner : {false, true}) {
        QPointer<QWidget> owner = new QWidget;
        auto *pv = new ReportPreview(owner);
        QPointer<TVisualReport> s = listSheet(owner, src);
        s->setViewer(pv);
        int prepared = 0;
        QString folder;
        s->OnPrepare = [&prepared, &folder, wholeOwner](TVisualReport *sheet) {
            if (++prepared != 3) return;
            folder = sheet->pageFolder();
            QObject *victim = wholeOwner ? sheet->parent() : sheet;
            // the last thing the handler does: the handler itself goes with the sheet
            delete victim;
        };
        Watchdog watchdog("a handler of the run destroying its sheet", 240);
        s->Prepare();
        QDeadlineTimer deadline(300000);
        while (s && !deadline.hasExpired()) QTest::qWait(1);
        ASSERT_TRUE(s.isNull()) << wholeOwner;
        EXPECT_EQ(owner.isNull(), wholeOwner);
        QTest::qWait(20);   // anything of the run would come now
        EXPECT_EQ(prepared, 3) << wholeOwner;
        EXPECT_FALSE(ds->controlsDisabled()) << wholeOwner;
        TVisualReport::WaitForRemovedPageFiles();
        EXPECT_FALSE(folder.isEmpty()) << wholeOwner;
        EXPECT_FALSE(QDir(folder).exists()) << wholeOwner;
        delete owner;
    }
}

// The owner destroyed outright during the run (a plain delete, as a window's own
// destructor does): the set the run reads, and its source, made before the sheet, go
// before it; the run is stopped and joined before either goes.
TEST_F(VisualReportBackground, AnOwnerDestroyedOutrightDuringTheRunStopsItBeforeWhatItReadsGoes)
{
    addLines(3000);
    for (const bool sourceFirst : {false, true}) {
        auto *owner = new QWidget;
        DataSource *src = sourceFirst ? new DataSource(owner) : nullptr;
        auto *ds = new DataSet(owner, conn());
        ds->setSql(QStringLiteral("select ord_m_id, pds_id, qty from ORD_D order by pds_id"));
        ds->open();
        if (src) src->setDataSet(ds);
        else src = new DataSource(owner, ds);
        auto *pv = new ReportPreview(owner);
        QPointer<TVisualReport> s = listSheet(owner, src);
        s->setViewer(pv);
        int prepared = 0, after = -1;
        bool running = false;
        s->OnPrepare = [&](TVisualReport *) {
            if (++prepared != 3) return;
            // outside the handler: the run goes on laying page 4 out meanwhile
            QTimer::singleShot(0, qApp, [&] {
                running = s && s->BackgroundRunning();
                delete owner;
                after = prepared;
            });
        };
        Watchdog watchdog("an owner destroyed during the run", 240);
        s->Prepare();
        QDeadlineTimer deadline(300000);
        while (after < 0 && !deadline.hasExpired()) QTest::qWait(1);
        ASSERT_GE(after, 3) << sourceFirst;
        EXPECT_TRUE(running) << sourceFirst;
        EXPECT_TRUE(s.isNull()) << sourceFirst;
        QTest::qWait(20);
        EXPECT_EQ(prepared, after) << sourceFirst;
        EXPECT_LT(prepared, 300) << sourceFirst;
    }
}

// A grid shows the set the run reads. Painted and clicked during the run (also while
// the run waits for a handler), it neither moves the set under the run nor reads it
// while the run moves it: it shows the rows themselves, and the run lays every row out
// once, in order.
TEST_F(VisualReportBackground, AGridOnTheSetTheRunReadsNeitherMovesItNorRacesWithIt)
{
    addLines(3000);
    DataSet *ds = lines();
    DataSource *src = source(ds);
    QWidget owner;
    auto *grid = new DbGrid(&owner);
    grid->setDataSource(src);
    grid->setGeometry(0, 0, 400, 300);
    auto *pv = new ReportPreview(&owner);
    pv->setGeometry(400, 0, 600, 800);
    owner.resize(1000, 800);
    owner.show();
    TVisualReport *s = listSheet(&owner, src);
    s->setViewer(pv);
    const int pdsColumn = 1;
    auto product = [](int row) { return QStringLiteral("P%1").arg(row + 1, 4, 10, QLatin1Char('0')); };
    auto clickRow = [&](int row) {
        const QModelIndex at = grid->model()->index(row, pdsColumn);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    };
    QStringList wrongCells;
    s->OnPrepare = [&](TVisualReport *sheet) {
        const int page = sheet->PageNumber();
        if (page % 20 != 5) return;
        clickRow(2 + page % 4);
        grid->viewport()->repaint();
        for (int r = 0; r < 8; ++r)
            if (grid->model()->index(r, pdsColumn).data().toString() != product(r)) wrongCells << QStringLiteral("%1@%2").arg(r).arg(page);
    };
    s->Prepare();
    QDeadlineTimer deadline(300000);
    int turns = 0;
    // a run moved back by the clicks would lay rows out again and again: past the rows'
    // 300 pages it is stopped
    while (s->BackgroundRunning() && s->TotalPages() <= 300 && !deadline.hasExpired()) {
        grid->viewport()->repaint();   // every cell on view read while the run goes
        if (++turns % 10 == 0) clickRow(turns / 10 % 5);
        QTest::qWait(1);
    }
    if (s->BackgroundRunning()) {
        s->AbortGeneration();
        waitForRun(s);
    }
    EXPECT_TRUE(wrongCells.isEmpty()) << wrongCells.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(pv->pageCount(), 300);
    QStringList wrongPages;
    for (int p = 1; p <= 300; ++p)
        if (ends(pv->pages().page(p - 1)) != QStringList{product(p * 10 - 10), product(p * 10 - 1)}) wrongPages << QString::number(p);
    EXPECT_TRUE(wrongPages.isEmpty()) << wrongPages.join(QLatin1Char(' ')).toStdString();
    // the grid follows the set again
    ds->first();
    QTest::qWait(1);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// During a run the window pages up to the newest page laid out so far, and no further:
// by number, by the next-page step and in the viewer's own tool bar; the page shown is
// the page the sheet says is on view.
TEST_F(VisualReportBackground, DuringTheRunTheWindowPagesToTheNewestPageLaidOutAndNoFurther)
{
    addLines(3000);
    DataSet *ds = lines();
    DataSource *src = source(ds);
    QWidget owner;
    auto *pv = new ReportPreview(&owner);
    owner.resize(700, 800);
    TVisualReport *s = listSheet(&owner, src);
    s->setViewer(pv);
    // the run stops inside page 5 (formatting one of its rows) until the test lets it go
    Gate gate;
    ds->fieldByName(QStringLiteral("pds_id"))->onGetText = [&gate](const QVariant &v) {
        if (v.toString() == QLatin1String("P0045")) gate.wait();
        return v.toString();
    };
    s->Prepare();
    QDeadlineTimer deadline(120000);
    while (!(gate.reached() && s->TotalPages() == 4) && !deadline.hasExpired()) QTest::qWait(1);
    ASSERT_TRUE(gate.reached());
    ASSERT_EQ(s->TotalPages(), 4);
    ASSERT_TRUE(s->BackgroundRunning());
    auto product = [](int n) { return QStringLiteral("P%1").arg(n, 4, 10, QLatin1Char('0')); };
    struct Step { const char *what; std::function<bool()> act; bool result; int shown; };
    const Step steps[] = {
        {"to the newest page", [&] { s->setPageNumber(4); return true; }, true, 4},
        {"past the newest page", [&] { s->setPageNumber(5); return true; }, true, 4},
        {"next from the newest page", [&] { return s->NextPage(); }, false, 4},
        {"back a page", [&] { s->PriorPage(); return true; }, true, 3},
        {"next to the newest page", [&] { return s->NextPage(); }, true, 4},
        {"the viewer's next page", [&] { pv->nextPage(); return true; }, true, 4},
        {"page 0", [&] { s->setPageNumber(0); return true; }, true, 4},
        {"to page 2", [&] { s->GotoPage(2); return true; }, true, 2},
        {"the viewer's next page again", [&] { pv->nextPage(); return true; }, true, 3},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(step.act(), step.result) << step.what;
        EXPECT_EQ(s->PageNumber(), step.shown) << step.what;
        ASSERT_EQ(pv->pageCount(), 4) << step.what;
        EXPECT_EQ(pv->pageNumber(), step.shown) << step.what;
        const QStringList rows{product(step.shown * 10 - 9), product(step.shown * 10)};
        EXPECT_EQ(ends(pv->pages().page(pv->pageNumber() - 1)), rows) << step.what;
        EXPECT_EQ(ends(s->viewMetafile()), rows) << step.what;
    }
    gate.open();
    waitForRun(s);
    EXPECT_EQ(s->TotalPages(), 300);
    EXPECT_EQ(s->PageNumber(), 3);
    EXPECT_EQ(pv->pageNumber(), 3);
}

// ThreadSanitizer sees a race on a buffer that the run and the window share, also
// where only Qt's own code writes the buffer: the sheet's fields read a text on the
// preparing thread while the window thread writes it through Qt's functions (the
// text keeps its room throughout, so a torn read stays inside it).
