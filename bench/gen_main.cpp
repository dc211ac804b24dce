// Makes the benchmark's set of books when it is missing or was made at another scale:
//   qx_bench_gen --scale 0.1 [--seed N] [--force]
// The scale it was made at is kept in a marker file beside the data
// (QX_BENCH_MARKER), so later runs reuse it.

#include "bench_env.h"
#include "generator.h"

#include <books.h>
#include <db/errors.h>
#include <db/server.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

using namespace bench;

namespace {

// A kept set of books gets the indexes the schema script has gained since it was made,
// so its figures are those of a new one; returns how many it lacked.
int addMissingIndexes(const ConnectionSettings &settings)
{
    static const QRegularExpression index(QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\s"), QRegularExpression::CaseInsensitiveOption);
    Connection conn;
    conn.setSettings(settings);
    conn.open();
    int made = 0;
    for (const QString &stmt : BooksServer::statementsOf(BuiltInSchemaScript(), settings.driver)) {
        const auto m = index.match(stmt);
        if (!m.hasMatch()) continue;
        QSqlQuery have(conn.database());
        const QString name = m.captured(2).toLower();
        const QString probe = settings.driver == Driver::SQLite
                                  ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND lower(name) = ?")
                                  : QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?");
        have.prepare(probe);
        have.addBindValue(name);
        if (!have.exec()) throw DbError(have.lastError().text());
        if (have.next()) continue;
        QSqlQuery q(conn.database());
        if (!q.exec(stmt)) throw DbError(q.lastError().text() + QStringLiteral("\n") + stmt);
        ++made;
    }
    if (made) {
        QSqlQuery q(conn.database());
        q.exec(QStringLiteral("ANALYZE"));
    }
    conn.close();
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    GenOptions opts;
    bool force = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--scale") && i + 1 < args.size()) opts.scale = args[++i].toDouble();
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) opts.seed = args[++i].toULongLong();
        else if (args[i] == QLatin1String("--force")) force = true;
        else {
            std::fprintf(stderr, "usage: qx_bench_gen [--scale S] [--seed N] [--force]\n");
            return 2;
        }
    }
    if (!(opts.scale > 0)) {
        std::fprintf(stderr, "the scale must be above 0\n");
        return 2;
    }
    // the generator's own version: books made before a change of what it makes are made again
    const QString stamp = QStringLiteral("scale=%1 seed=%2 rows=%3").arg(opts.scale).arg(opts.seed).arg(GeneratorVersion);
    const QString marker = qEnvironmentVariable("QX_BENCH_MARKER");
    try {
        ConnectionSettings server = benchServer();
        if (server.driver == Driver::SQLite) QDir().mkpath(server.dataFolder);
        auto books = BooksServer::create(server);
        const bool exists = books->exists(benchBooks());
        if (exists && !force && !marker.isEmpty()) {
            QFile f(marker);
            if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).trimmed() == stamp) {
                const int made = addMissingIndexes(books->settingsFor(benchBooks()));
                std::printf("set of books %s kept (%s)%s\n", qPrintable(benchBooks()), qPrintable(stamp),
                            made ? qPrintable(QStringLiteral(", %1 indexes of the schema made").arg(made)) : "");
                return 0;
            }
        }
        if (!marker.isEmpty()) QFile::remove(marker);
        if (exists) books->dropBooks(benchBooks());
        QElapsedTimer t;
        t.start();
        books->createBooks(benchBooks(), BuiltInSchemaScript());
        Connection conn;
        conn.setSettings(books->settingsFor(benchBooks()));
        conn.open();
        const GenSummary s = GenerateBooks(&conn, opts);
        conn.close();
        std::printf("set of books %s made at %s in %.1f s: %d products, %d customers, %d suppliers, %d employees, "
                    "%lld document lines, %lld rows\n",
                    qPrintable(benchBooks()), qPrintable(stamp), t.elapsed() / 1000.0, s.products, s.customers, s.suppliers,
                    s.employees, s.documentLines, s.rows);
        if (!marker.isEmpty()) {
            QFile f(marker);
            if (f.open(QIODevice::WriteOnly)) f.write(stamp.toUtf8());
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
