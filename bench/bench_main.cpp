// The benchmark program: logs in to the benchmark's set of books (made by
// qx_bench_gen) and times the program's own routines, each beside its bound.
//   qx_bench --engine sqlite --scale 0.1 [--table FILE] [Google Benchmark flags]
// The table (operation, engine, median, bound, ratio, target) goes to stdout and,
// tab-separated, to FILE.

#include "bench_context.h"
#include "bench_env.h"
#include "generator.h"
#include "operations.h"

#include <datamodules.h>
#include <globals.h>
#include <logo_unit.h>
#include <mdi_unit.h>
#include <one_unit.h>
#include <pub_unit.h>
#include <start_unit.h>
#include <windows.h>
#include <books.h>
#include <db/errors.h>
#include <db/server.h>
#include <sys/env.h>
#include <sys/password.h>
#include <sys/runtime.h>
#include <ui/application.h>
#include <visrep.h>

#include <benchmark/benchmark.h>

#include <cctype>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <map>
#include <unistd.h>

void RegisterWindows();

namespace bench {

Context &ctx()
{
    static Context c;
    return c;
}

std::vector<Operation> &Operations()
{
    static std::vector<Operation> ops;
    return ops;
}

void AddOperation(Operation op) { Operations().push_back(std::move(op)); }

QSqlDatabase benchDb() { return cache->conn->database(); }

int readAll(const QString &sql)
{
    QSqlQuery q(benchDb());
    q.setForwardOnly(true);
    if (!q.exec(sql)) throw DbError(q.lastError().text());
    int rows = 0;
    const int cols = q.record().count();
    while (q.next()) {
        for (int i = 0; i < cols; ++i) benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

void expectNoMessage(const char *where)
{
    if (ctx().boxes->shown().isEmpty()) return;
    const QString text = ctx().boxes->lastText();
    ctx().boxes->clear();
    throw DbError(QString::fromUtf8(where) + QStringLiteral(": ") + text);
}

QStringList cacheStatements()
{
    // the rows the cache load reads: the lookups' codes and names, the small master tables
    return {QStringLiteral("select * from DISMENU"), QStringLiteral("select *  from EMP "), QStringLiteral("select * from CUR "),
            QStringLiteral("select * from COM "), QStringLiteral("select * from UNI "), QStringLiteral("select * from DEP "),
            QStringLiteral("select * from PAS_D "), QStringLiteral("select * from GLO "), QStringLiteral("select * from STK "),
            QStringLiteral("select * from BNK "), QStringLiteral("select pds_id,pur_mak,pds_name from PDS "),
            QStringLiteral("select cus_id,cus_name from CUS "), QStringLiteral("select * from sen "), QStringLiteral("select * from mak "),
            QStringLiteral("select * from process "), QStringLiteral("select * from mou "), QStringLiteral("select *  from EMP "),
            QStringLiteral("select * from CUR "), QStringLiteral("select * from COM "), QStringLiteral("select * from UNI "),
            QStringLiteral("select * from DEP "), QStringLiteral("select * from PAS_D "), QStringLiteral("select * from GLO "),
            QStringLiteral("select * from STK "), QStringLiteral("select * from sen "), QStringLiteral("select * from mak "),
            QStringLiteral("select * from process "), QStringLiteral("select * from mou ")};
}

void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Form *openFromMenu(const char *windowClass)
{
    for (const MenuEntry &e : MainMenuEntries()) {
        if (qstrcmp(e.window, windowClass) != 0) continue;
        QAction *item = ctx().mdi->item(QLatin1String(e.name));
        if (!item || !item->isEnabled()) throw DbError(QStringLiteral("the menu item of %1 is off").arg(QLatin1String(windowClass)));
        item->trigger();
        Form *f = FindOpenForm(windowClass);
        if (!f) throw DbError(QStringLiteral("the menu opened no %1").arg(QLatin1String(windowClass)));
        return f;
    }
    throw DbError(QStringLiteral("no menu item opens %1").arg(QLatin1String(windowClass)));
}

void closeWindow(QWidget *window)
{
    if (!window) return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) sub->close();
    else window->close();
    deliverPosted();
}

void paintScreen()
{
    if (ctx().mdi) ctx().mdi->repaint();
}

namespace {
using Runtime::StatusKb;
// What is resident of the font files the process maps, in kB.
qint64 fontFilesKb()
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    qint64 kb = 0;
    bool font = false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        if (!std::isupper(static_cast<unsigned char>(line.at(0)))) {
            const QByteArray name = line.simplified().split(' ').value(5).toLower();
            font = name.endsWith(".ttc") || name.endsWith(".ttf") || name.endsWith(".otf");
        } else if (font && line.startsWith("Rss:")) {
            kb += line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return kb;
}
} // namespace

namespace {
// the highest peak the kernel counted before a row started it again
double peakBeforeResets = 0;
} // namespace

MemoryUse memoryUse() { return {StatusKb("VmRSS:") / 1024.0, StatusKb("VmHWM:") / 1024.0}; }

double wholeRunPeakMb() { return qMax(peakBeforeResets, memoryUse().peakMb); }

void resetPeakMemory()
{
    peakBeforeResets = wholeRunPeakMb();
    // the kernel starts the peak again from what is resident now
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void Login()
{
    QString emp;
    if (!CheckLogin(emp, benchBooks(), benchUser(), benchPassword())) throw DbError(QStringLiteral("login refused"));
    AppMsg.EmpId = emp;
    AppMsg.UserId = benchUser();
    AppMsg.DbName = benchBooks();
    LoadCache();
}

namespace {

// ---- a cold start: the program started afresh, logged in up to its main window

// The program folder: the settings naming the benchmark's server, the skin and pictures.
bool writeProgramFolder(const QString &dir)
{
    QFile ini(dir + QStringLiteral("/velta.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    const ConnectionSettings s = benchServer();
    if (s.driver == Driver::SQLite)
        ini.write(QStringLiteral("[connection]\ndriver=sqlite\nsource=%1\n").arg(QFileInfo(s.dataFolder).absoluteFilePath()).toUtf8());
    else
        ini.write(QStringLiteral("[connection]\ndriver=postgres\nveltaname=%1\nsource=%2:%3\n").arg(s.user, s.host).arg(s.port).toUtf8());
    ini.close();
    const QDir assets(QString::fromUtf8(QX_ASSETS_DIR));
    for (const QString &sub : {QStringLiteral("bmp"), QStringLiteral("mosphere")}) {
        QDir().mkpath(dir + QLatin1Char('/') + sub);
        for (const QString &file : QDir(assets.filePath(sub)).entryList(QDir::Files))
            QFile::copy(assets.filePath(sub + QLatin1Char('/') + file), dir + QLatin1Char('/') + sub + QLatin1Char('/') + file);
    }
    return true;
}

// The cold login runs on a display server when the run has one (scripts/bench.sh starts
// Xvfb and names it here): the program then waits on the server's expose and paints as
// on a clerk's screen. Without one it runs offscreen, and the row says so.
QByteArray benchDisplay() { return qgetenv("QX_BENCH_DISPLAY"); }

std::string coldPlatform()
{
    return benchDisplay().isEmpty() ? std::string(" (offscreen, no display server)") : std::string(" (Xvfb)");
}

// Runs the event loop, as the program's own loop runs while nobody types, until the
// window is on the screen: exposed by the display server and painted after that. A
// window is painted whole within one pass of the loop, so the pass that paints any of
// its widgets ends with all of them painted and handed to the server.
void waitUntilShown(QWidget *w, const char *what)
{
    QEventLoop loop;
    struct Watch : QObject {
        QWidget *w = nullptr;
        QEventLoop *loop = nullptr;
        bool painted = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
            if (static_cast<QWidget *>(o)->window() == w && w->windowHandle() && w->windowHandle()->isExposed()) {
                painted = true;
                loop->quit();
            }
            return false;
        }
    } watch;
    watch.w = w;
    watch.loop = &loop;
    qApp->installEventFilter(&watch);
    // a window the platform already exposed paints again; one not yet exposed paints
    // when it is
    w->update();
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    qApp->removeEventFilter(&watch);
    if (!watch.painted) {
        std::fprintf(stderr, "the %s was never shown\n", what);
        std::exit(1);
    }
}

// With QX_BENCH_TRACE set, the cold login tells on stderr how far it was from the
// process's start at each of its steps, so the time can be laid to a step.
double sinceProcessStartMs()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = f.readAll();
    // the fields after the command name, which may hold spaces, in brackets
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

void step(const char *what)
{
    static const bool tracing = qEnvironmentVariableIsSet("QX_BENCH_TRACE");
    if (!tracing) return;
    const MemoryUse m = memoryUse();
    std::fprintf(stderr, "cold login %-28s %7.1f ms  %5.1f MB (peak %5.1f MB)\n", what, sinceProcessStartMs(), m.currentMb, m.peakMb);
}

void tellShown()
{
    const MemoryUse m = memoryUse();
    std::printf("shown %.1f %.1f\n", m.currentMb, m.peakMb);
    std::fflush(stdout);
}

// What the program does from its start to its main window, the login dialog answered
// as soon as it is on the screen: the start picture, the data modules, the dialog with
// its sets of books and users, the password check and the cache load, the main window
// shown, exposed and painted.
int coldLogin(int argc, char **argv, const QString &dir)
{
    step("main");
    Runtime::SettleTimeZone();
    Application app(argc, argv);
    step("application");
    Application::setApplicationName(QStringLiteral("QuorvexERP"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    InstallQtTranslations();
    ReadSettings(dir);
    Env::setClock([] { return QDateTime(benchToday(), QTime(10, 0)); });
    auto *start = new Tstart(nullptr);
    start->create();
    start->show();
    start->repaint();
    step("start picture");
    CreateDataModules(&app);
    OtherMsg.Starting = false;
    RegisterWindows();
    step("data modules");
    ScriptedMessages boxes;
    ScriptedModals modals;
    modals.onNext([](QWidget *w) {
        auto *d = qobject_cast<Tlogo *>(w);
        if (!d) return int(mrCancel);
        // the clerk types once the dialog is there to type in
        step("login dialog made");
        waitUntilShown(d, "login dialog");
        step("login dialog shown");
        d->ComboBox->setCurrentIndex(d->ComboBox->findText(benchBooks()));
        d->USER_E->setEditText(benchUser());
        d->pass_e->setText(benchPassword());
        d->ok->click();
        step("password and cache");
        return int(mrOk);
    });
    logo = new Tlogo(nullptr);
    logo->create();
    step("login dialog created");
    start->hide();
    delete start;
    const int result = logo->showModal();
    delete logo.data();
    if (result != mrOk || AppMsg.UserId.isEmpty()) {
        std::fprintf(stderr, "login refused: %s\n", qPrintable(boxes.lastText()));
        return 1;
    }
    // as the program shows it
    auto *main = new Tmdi(nullptr);
    main->create();
    main->showMaximized();
    if (QScreen *screen = QGuiApplication::primaryScreen()) main->setGeometry(screen->availableGeometry());
    main->Activate();
    step("main window made");
    waitUntilShown(main, "main window");
    deliverPosted();
    step("main window shown");
    tellShown();
    delete main;
    DestroyDataModules();
    return 0;
}

// Its floor in a fresh process: the connection, the password checked and the rows of
// the cache read with plain queries.
int coldBound(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Connection conn;
    auto server = BooksServer::create(benchServer());
    conn.setSettings(server->settingsFor(benchBooks()));
    QSqlQuery q(conn.database());
    q.prepare(QStringLiteral("select pass from PAS_M where pas_m_id = ?"));
    q.addBindValue(benchUser());
    if (!q.exec() || !q.next() || !verifyPassword(q.value(0).toString(), benchPassword())) return 1;
    for (const QString &sql : cacheStatements()) {
        QSqlQuery r(conn.database());
        r.setForwardOnly(true);
        r.exec(sql);
        const int cols = r.record().count();
        while (r.next())
            for (int i = 0; i < cols; ++i) benchmark::DoNotOptimize(r.value(i));
    }
    tellShown();
    return 0;
}

struct ColdStart {
    QString program;               // the program folder the fresh processes read
    std::unique_ptr<QProcess> running;
    MemoryUse shown;               // the last login's memory at its main window
    void finish()
    {
        if (running) running->waitForFinished(60000);
        running.reset();
    }
    // Starts the benchmark again as a fresh process in `mode` and waits for its main
    // window (or its floor) to be shown.
    void run(const char *mode)
    {
        finish();
        running = std::make_unique<QProcess>();
        running->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), program});
        QByteArray out;
        while (!out.contains('\n')) {
            if (!running->waitForReadyRead(60000)) throw DbError(QStringLiteral("the fresh program ended before its main window"));
            out += running->readAll();
        }
        const QList<QByteArray> w = out.trimmed().split(' ');
        if (w.value(0) != "shown") throw DbError(QString::fromUtf8(out));
        shown = {w.value(1).toDouble(), w.value(2).toDouble()};
    }
};
ColdStart &cold()
{
    static ColdStart c;
    return c;
}

QString mb(double v) { return QString::number(v, 'f', 0) + QStringLiteral(" MB"); }

void addSessionOperations()
{
    Operation login{"cold login in a fresh process, up to the main window shown" + coldPlatform(), "< 1000 ms", 1000, 0, nullptr, 1, 5};
    login.run = [] { cold().run("--cold-login"); };
    login.bound = [] { cold().run("--cold-bound"); };
    login.teardown = [] { cold().finish(); };
    AddOperation(login);
    // the memory of the last of those logins, at its main window
    static MemoryUse atMain;
    Operation memory{"memory at the main window after a cold login (now, peak)" + coldPlatform(), "< 200 MB", 0, 0, nullptr, 1, 1};
    memory.run = [] {
        cold().run("--cold-login");
        atMain = cold().shown;
        cold().finish();
    };
    memory.cells = [] {
        return Cells{(mb(atMain.currentMb) + QStringLiteral(", peak ") + mb(atMain.peakMb)).toStdString(), "-", "-",
                     atMain.peakMb > 0 && atMain.peakMb < 200 && atMain.currentMb < 200};
    };
    AddOperation(memory);
}

// Registered after every other row, so it runs last: the benchmark process's peak over
// everything the run did (the rows the filter chose), whatever a row reset on the way.
void addWholeRunMemory()
{
    Operation whole;
    whole.name = "peak memory of the benchmark process over the whole run (now, peak)";
    whole.target = "< 200 MB";
    whole.iterations = 1;
    whole.repetitions = 1;
    whole.run = [] { deliverPosted(); };
    whole.cells = [] {
        const double now = memoryUse().currentMb, peak = wholeRunPeakMb();
        return Cells{(mb(now) + QStringLiteral(", peak ") + mb(peak)).toStdString(), "-", "-", peak > 0 && peak < 200};
    };
    AddOperation(whole);
}

// Keeps each benchmark's median (or its one run) in milliseconds.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    std::map<std::string, std::string> errors;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // with QX_BENCH_TRACE, the memory after each row, to see which rows keep it
        if (qEnvironmentVariableIsSet("QX_BENCH_TRACE") && !runs.empty()) {
            const MemoryUse m = memoryUse();
            // what the allocator holds in use and free, beside what is resident
            const struct mallinfo2 a = mallinfo2();
            std::fprintf(stderr, "memory after %s: %.0f MB, peak %.0f MB (whole run %.0f MB); anonymous %.0f MB, files %.0f MB (fonts %.0f MB), shared %.0f MB; "
                                 "allocated %.0f MB, held free %.0f MB\n",
                         runs.front().run_name.function_name.c_str(), m.currentMb, m.peakMb, wholeRunPeakMb(), StatusKb("RssAnon:") / 1024.0,
                         StatusKb("RssFile:") / 1024.0, fontFilesKb() / 1024.0, StatusKb("RssShmem:") / 1024.0, double(a.uordblks + a.hblkhd) / 1048576.0,
                         double(a.fordblks) / 1048576.0);
        }
        for (const Run &r : runs) {
            const std::string name = r.run_name.function_name;
            if (r.error_occurred) {
                errors[name] = r.error_message;
                continue;
            }
            const double v = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6);
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") ms[name] = v;
            } else if (!ms.count(name) || r.repetitions <= 1) {
                ms[name] = v;
            }
        }
    }
};

// Each run ends as the program's event loop ends an action: what the action posted is
// delivered, and counts in its time.
// Before each row, the windows the rows before it opened are closed, as a clerk closes
// a window he is done with, and what only the benchmark kept for them (report sheets and
// their rows) goes; then the program has its idle moment, in which it gives back the
// memory they held where it asked to. A row opens again in its set-up what it needs.
void closeEarlierRows()
{
    ReleaseReportRows();
    ReleaseReportSheet();
    QList<QPointer<QWidget>> going;
    if (ctx().mdi)
        for (QMdiSubWindow *sub : ctx().mdi->mdiArea->subWindowList()) going << sub;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != ctx().mdi && qobject_cast<Form *>(w)) going << w;
    for (const QPointer<QWidget> &w : going) {
        if (!w) continue;
        auto *sub = qobject_cast<QMdiSubWindow *>(w.data());
        // an entry left open is thrown away first, as its 放弃 does
        if (auto *one = qobject_cast<Tone *>(sub ? sub->widget() : w.data()); one && one->entering() && one->Cancel) one->Cancel->click();
        delete w.data();
    }
    deliverPosted();
    ctx().boxes->clear();
    QElapsedTimer clock;
    clock.start();
    while (Runtime::FreedMemoryReturnPending() && clock.elapsed() < 10 * Runtime::kFreedMemoryReturnDelayMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The row whose runs went last: a new one closes what the earlier ones opened.
const void *lastRow = nullptr;

void timed(benchmark::State &state, const void *row, const std::function<void()> &setup, const std::function<void()> &run)
{
    try {
        if (row != lastRow) {
            lastRow = row;
            closeEarlierRows();
        }
        for (auto _ : state) {
            if (setup) {
                state.PauseTiming();
                setup();
                deliverPosted();
                state.ResumeTiming();
            }
            run();
            deliverPosted();
        }
    } catch (const std::exception &e) {
        deliverPosted();
        // said here too: the library may not live to print it
        std::fprintf(stderr, "a run stopped: %s\n", e.what());
        state.SkipWithError(e.what());
    }
}

void registerAll()
{
    for (const Operation &op : Operations()) {
        for (int b = 0; b < 2; ++b) {
            const std::string name = b ? op.name + " [bound]" : op.name;
            auto setup = b ? op.boundSetup : op.setup;
            auto run = b ? op.bound : op.run;
            if (!run) continue;
            const void *row = &op;
            auto *bm = benchmark::RegisterBenchmark(name.c_str(), [row, setup, run](benchmark::State &s) { timed(s, row, setup, run); });
            bm->Unit(benchmark::kMillisecond)->UseRealTime();
            if (op.iterations > 0) bm->Iterations(op.iterations);
            if (op.repetitions > 1) bm->Repetitions(op.repetitions)->ReportAggregatesOnly(true);
        }
    }
}

QString cell(double v, int places) { return QString::number(v, 'f', places); }

} // namespace
} // namespace bench

using namespace bench;

int main(int argc, char **argv)
{
    // a fresh process of the cold start, as the parent asked for: on the display server
    // when the run has one
    if (argc >= 3 && qstrcmp(argv[1], "--cold-login") == 0) {
        if (!benchDisplay().isEmpty()) {
            qputenv("DISPLAY", benchDisplay());
            qputenv("QT_QPA_PLATFORM", "xcb");
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        return coldLogin(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && qstrcmp(argv[1], "--cold-bound") == 0) return coldBound(argc, argv);
    Runtime::SettleTimeZone();
    Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // what report runs of a killed or crashed run left on the disk
    TVisualReport::RemoveAbandonedPageFolders();
    QString engine = benchOnPostgres() ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    QString tableFile;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--table") && i + 1 < argc) tableFile = QString::fromLocal8Bit(argv[++i]);
        else rest.push_back(argv[i]);
    }
    int restc = int(rest.size());
    benchmark::Initialize(&restc, rest.data());

    // the program folder: the settings naming the benchmark's server, the skin, the pictures
    QTemporaryDir program;
    if (!writeProgramFolder(program.path())) return 1;
    cold().program = program.path();
    ReadSettings(program.path());
    OtherMsg.Starting = false;
    Env::setClock([] { return QDateTime(benchToday(), QTime(10, 0)); });
    CreateDataModules(&app);
    RegisterWindows();
    ScriptedMessages boxes;
    ScriptedModals modals;
    ctx().boxes = &boxes;
    ctx().modals = &modals;
    ctx().year = QString::number(benchToday().year());

    try {
        Login();
        QSqlQuery q(benchDb());
        if (!q.exec(QStringLiteral("SELECT count(*) FROM PDS")) || !q.next()) throw DbError(q.lastError().text());
        ctx().products = q.value(0).toInt();
        // the skinned main window the menu opens the windows in, as after a login
        ctx().mdi = new Tmdi(nullptr);
        ctx().mdi->create();
        ctx().mdi->showMaximized();
        ctx().mdi->Activate();
        paintScreen();
        deliverPosted();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot log in to %s: %s\n", qPrintable(benchBooks()), e.what());
        return 1;
    }

    addSessionOperations();
    AddMasterOperations();
    AddVisualReportOperations();
    AddStockDocumentOperations();
    AddSalesOperations();
    AddDocumentOperations();
    addWholeRunMemory();
    registerAll();
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    for (const Operation &op : Operations()) {
        if (!op.teardown) continue;
        try {
            op.teardown();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: cannot clean up: %s\n", op.name.c_str(), e.what());
        }
    }
    deliverPosted();

    // the table: every operation beside its bound and its goal
    QStringList lines;
    auto row = [&](const QString &op, const QString &median, const QString &bound, const QString &ratio, const QString &target, const QString &verdict) {
        lines << QStringList{op, engine, median, bound, ratio, target, verdict}.join(QLatin1Char('\t'));
    };
    for (const Operation &op : Operations()) {
        const std::string boundName = op.name + " [bound]";
        const QString name = QString::fromStdString(op.name);
        if (collector.errors.count(op.name)) {
            row(name, QStringLiteral("error: ") + QString::fromStdString(collector.errors[op.name]), QString(), QString(),
                QString::fromStdString(op.target), QStringLiteral("ERROR"));
            continue;
        }
        if (!collector.ms.count(op.name)) continue;   // filtered out
        if (op.cells) {
            const Cells c = op.cells();
            row(name, QString::fromStdString(c.median), QString::fromStdString(c.bound), QString::fromStdString(c.ratio),
                QString::fromStdString(op.target), c.ok ? QStringLiteral("ok") : QStringLiteral("MISSED"));
            continue;
        }
        const double t = collector.ms[op.name];
        const bool hasBound = collector.ms.count(boundName) > 0;
        const double b = hasBound ? collector.ms[boundName] : 0;
        QString median = cell(t, 2) + QStringLiteral(" ms");
        QString bound = hasBound ? cell(b, 2) + QStringLiteral(" ms") : QStringLiteral("-");
        bool ok = true, hasTarget = true;
        if (op.minPagesPerSecond > 0 && op.pages) {
            const double pages = op.pages();
            const double rate = pages / (t / 1000.0);
            median += QStringLiteral(" (%1 pages/s)").arg(cell(rate, 0));
            if (hasBound) bound += QStringLiteral(" (%1 pages/s)").arg(cell(pages / (b / 1000.0), 0));
            ok = rate >= op.minPagesPerSecond;
        } else if (op.targetMs > 0) {
            ok = t < op.targetMs;
        } else {
            hasTarget = false;
        }
        if (op.maxRatio > 0) ok = ok && hasBound && b > 0 && t / b <= op.maxRatio;
        row(name, median, bound, hasBound && b > 0 ? cell(t / b, 1) : QStringLiteral("-"), QString::fromStdString(op.target),
            !hasTarget ? QString() : ok ? QStringLiteral("ok") : QStringLiteral("MISSED"));
    }
    std::printf("\n%-48s %-9s %-30s %-34s %-8s %-18s %s\n", "operation", "engine", "median", "bound", "ratio", "target", "");
    for (const QString &l : lines) {
        const QStringList c = l.split(QLatin1Char('\t'));
        std::printf("%-48s %-9s %-30s %-34s %-8s %-18s %s\n", qPrintable(c[0]), qPrintable(c[1]), qPrintable(c[2]), qPrintable(c[3]),
                    qPrintable(c[4]), qPrintable(c[5]), qPrintable(c[6]));
    }
    if (!tableFile.isEmpty()) {
        QFile f(tableFile);
        if (f.open(QIODevice::Append)) f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    delete ctx().mdi.data();
    DestroyDataModules();
    return 0;
}
