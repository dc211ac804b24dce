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
#include <pub_unit.h>
#include <books.h>
#include <db/errors.h>
#include <sys/env.h>
#include <visrep.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <map>
#include <unistd.h>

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

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    if (parts.size() < 2) return 0;
    return parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Keeps each benchmark's median (or its one run) in milliseconds.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    std::map<std::string, std::string> errors;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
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

void timed(benchmark::State &state, const std::function<void()> &setup, const std::function<void()> &run)
{
    try {
        for (auto _ : state) {
            if (setup) {
                state.PauseTiming();
                setup();
                state.ResumeTiming();
            }
            run();
        }
    } catch (const std::exception &e) {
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
            auto *bm = benchmark::RegisterBenchmark(name.c_str(), [setup, run](benchmark::State &s) { timed(s, setup, run); });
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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

    // the program folder's settings name the benchmark's server
    QTemporaryDir program;
    {
        QFile ini(program.path() + QStringLiteral("/velta.ini"));
        if (!ini.open(QIODevice::WriteOnly)) return 1;
        const ConnectionSettings s = benchServer();
        if (s.driver == Driver::SQLite)
            ini.write(QStringLiteral("[connection]\ndriver=sqlite\nsource=%1\n").arg(QFileInfo(s.dataFolder).absoluteFilePath()).toUtf8());
        else
            ini.write(QStringLiteral("[connection]\ndriver=postgres\nveltaname=%1\nsource=%2:%3\n").arg(s.user, s.host).arg(s.port).toUtf8());
    }
    ReadSettings(program.path());
    OtherMsg.Starting = false;
    Env::setClock([] { return QDateTime(benchToday(), QTime(10, 0)); });
    CreateDataModules(&app);
    ScriptedMessages boxes;
    ScriptedModals modals;
    ctx().boxes = &boxes;
    ctx().modals = &modals;
    ctx().year = QString::number(benchToday().year());

    double rssBefore = 0, rssAfter = 0;
    try {
        rssBefore = residentMb();
        Login();
        rssAfter = residentMb();
        QSqlQuery q(benchDb());
        if (!q.exec(QStringLiteral("SELECT count(*) FROM PDS")) || !q.next()) throw DbError(q.lastError().text());
        ctx().products = q.value(0).toInt();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot log in to %s: %s\n", qPrintable(benchBooks()), e.what());
        return 1;
    }

    AddMasterOperations();
    AddVisualReportOperations();
    AddStockDocumentOperations();
    AddSalesOperations();
    AddDocumentOperations();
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

    // the table: every operation beside its bound and its goal
    QStringList lines;
    auto row = [&](const QString &op, const QString &median, const QString &bound, const QString &ratio, const QString &target, const QString &verdict) {
        lines << QStringList{op, engine, median, bound, ratio, target, verdict}.join(QLatin1Char('\t'));
    };
    row(QStringLiteral("resident memory after login"), cell(rssAfter, 0) + QStringLiteral(" MB"),
        cell(rssBefore, 0) + QStringLiteral(" MB before login"), cell(rssAfter / std::max(1.0, rssBefore), 1),
        QStringLiteral("< 200 MB"), rssAfter < 200 ? QStringLiteral("ok") : QStringLiteral("MISSED"));
    for (const Operation &op : Operations()) {
        const std::string boundName = op.name + " [bound]";
        const QString name = QString::fromStdString(op.name);
        if (collector.errors.count(op.name)) {
            row(name, QStringLiteral("error: ") + QString::fromStdString(collector.errors[op.name]), QString(), QString(),
                QString::fromStdString(op.target), QStringLiteral("ERROR"));
            continue;
        }
        if (!collector.ms.count(op.name)) continue;   // filtered out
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
    DestroyDataModules();
    return 0;
}
