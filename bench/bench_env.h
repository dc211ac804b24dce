#pragma once
// Where the benchmark's set of books lives, from the environment that scripts/bench.sh
// sets: QX_BENCH_DRIVER (sqlite or postgres), QX_BENCH_DATA (the SQLite data folder),
// QX_PG_HOST / QX_PG_PORT / QX_PG_USER for the private PostgreSQL cluster.

#include <db/connection.h>
#include <QString>

namespace bench {

inline bool benchOnPostgres()
{
    return qEnvironmentVariable("QX_BENCH_DRIVER").compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0;
}

inline QString benchBooks() { return QStringLiteral("velta_bench"); }

inline ConnectionSettings benchServer()
{
    ConnectionSettings s;
    if (benchOnPostgres()) {
        s.driver = Driver::PostgreSQL;
        s.host = qEnvironmentVariable("QX_PG_HOST", QStringLiteral("localhost"));
        s.port = qEnvironmentVariableIntValue("QX_PG_PORT") ? qEnvironmentVariableIntValue("QX_PG_PORT") : 5432;
        s.user = qEnvironmentVariable("QX_PG_USER", QStringLiteral("postgres"));
    } else {
        s.driver = Driver::SQLite;
        s.dataFolder = qEnvironmentVariable("QX_BENCH_DATA", QStringLiteral("bench-data/sqlite"));
    }
    return s;
}

} // namespace bench
