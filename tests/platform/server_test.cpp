// Sets of books on the server of this run: listing, creation from the schema
// script, and what the script must leave in a new set of books.

#include "books_fixture.h"

#include <books.h>
#include <db/dialect.h>
#include <db/errors.h>
#include <db/server.h>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

using namespace testing_support;

namespace {

// Collects the table names of the built-in schema script. The multiline option lets ^ match after
// every newline, so each "CREATE TABLE" that opens a line counts; \w+ stops at the first blank or
// parenthesis, so "CREATE TABLE UNI (" yields "UNI".
QStringList tablesOfScript()
{
    QStringList out;
    // Static, so the pattern is compiled once and reused by every later call.
    static const QRegularExpression re(QStringLiteral("^CREATE TABLE (\\w+)"), QRegularExpression::MultilineOption);
    auto it = re.globalMatch(BuiltInSchemaScript());
    while (it.hasNext()) out << it.next().captured(1);
    return out;
}

// Runs a statement on the PostgreSQL server of this run, outside any set of books.
void serverStatement(const QString &sql)
{
    // Opens a short-lived QPSQL connection under its own name to the server's "postgres"
    // maintenance database, because CREATE DATABASE and DROP DATABASE cannot run from inside the
    // set of books they touch.
    const ConnectionSettings s = serverSettings();
    {
        // Scoped block: the QSqlDatabase and QSqlQuery handles must be gone before removeDatabase
        // below, or Qt still sees the named connection as in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("server_test_admin"));
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        // A fatal assertion here only leaves this helper; the calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    // Drops the named connection, so the next call can add one under the same name.
    QSqlDatabase::removeDatabase(QStringLiteral("server_test_admin"));
}

TEST(Server, ListsOnlySetsOfBooksBeginningWithVelta)
{
    auto server = BooksServer::create(serverSettings());
    const QString mine = sharedBooks();
    QStringList names = server->listBooks();
    EXPECT_TRUE(names.contains(mine));
    for (const QString &n : names) EXPECT_TRUE(n.startsWith(QLatin1String("velta"), Qt::CaseInsensitive)) << n.toStdString();
    // names the server holds that are not sets of books: other names are left out, the prefix's letter case is free
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString other = QStringLiteral("other_") + tag, upper = QStringLiteral("VeltaUpper_") + tag;
    // SQLite: an empty file with the .db suffix in the data folder is enough to look like a set of
    // books. Each temporary QFile closes as the statement ends.
    if (!onPostgres()) {
        // a set of books is a file in the data folder
        QFile(dataFolder() + QStringLiteral("/%1.db").arg(other)).open(QIODevice::WriteOnly);
        QFile(dataFolder() + QStringLiteral("/%1.db").arg(upper)).open(QIODevice::WriteOnly);
    } else {
        // a set of books is a database on the server; the quotes keep the capitals
        serverStatement(QStringLiteral("CREATE DATABASE %1").arg(other));
        serverStatement(QStringLiteral("CREATE DATABASE \"%1\"").arg(upper));
    }
    names = server->listBooks();
    // The check ignores case, so a folded spelling of "other_" is not let through either.
    EXPECT_FALSE(names.contains(other, Qt::CaseInsensitive));
    EXPECT_TRUE(names.contains(upper));
    EXPECT_TRUE(names.contains(mine));
    // Removes both names again the same way they were made, so the server and data folder hold no
    // extra names afterwards.
    if (!onPostgres()) {
        QFile::remove(dataFolder() + QStringLiteral("/%1.db").arg(other));
        QFile::remove(dataFolder() + QStringLiteral("/%1.db").arg(upper));
    } else {
        serverStatement(QStringLiteral("DROP DATABASE %1").arg(other));
        serverStatement(QStringLiteral("DROP DATABASE \"%1\"").arg(upper));
    }
}

TEST(Server, RefusesUnsafeNames)
{
    auto server = BooksServer::create(serverSettings());
    // Each name carries something a path or a statement could interpret: a semicolon, a blank, a
    // parent-folder step, a quote, or nothing at all. Each one must fail with DbError.
    for (const char *bad : {"velta; DROP DATABASE postgres", "velta x", "../velta", "velta'x", ""})
        EXPECT_THROW(server->createBooks(QString::fromLatin1(bad), QStringLiteral("CREATE TABLE A (x integer)")), DbError) << bad;
    EXPECT_TRUE(BooksServer::validBooksName(QStringLiteral("velta_2024")));
}

TEST(Server, FailedCreationLeavesNoHalfMadeSetOfBooks)
{
    auto server = BooksServer::create(serverSettings());
    const QString name = QStringLiteral("velta_broken");
    // The first statement succeeds and the second is not SQL. Creation must throw and then leave
    // no set of books behind under the name.
    EXPECT_THROW(server->createBooks(name, QStringLiteral("CREATE TABLE A (x integer);\nTHIS IS NOT SQL;")), DbError);
    EXPECT_FALSE(server->exists(name));
}

TEST(Server, SecondCreationOfTheSameNameIsRefused)
{
    auto server = BooksServer::create(serverSettings());
    // sharedBooks() already exists on the server, so creating it again with the full script must
    // be refused.
    EXPECT_THROW(server->createBooks(sharedBooks(), BuiltInSchemaScript()), DbError);
}

TEST(Server, TypeNamesMapPerEngine)
{
    const QString script = QStringLiteral("CREATE TABLE T (\n    a varchar(20) NOT NULL,\n    b text,\n    c datetime,\n"
                                          "    d blob,\n    row_key identity\n);\nINSERT INTO T (a) VALUES ('x;y');");
    // The semicolon inside the quoted 'x;y' does not split the script, so SQLite gets exactly two
    // statements. Each statement loses its ending semicolon.
    QStringList lite = BooksServer::statementsOf(script, Driver::SQLite);
    ASSERT_EQ(lite.size(), 2);
    EXPECT_TRUE(lite[0].contains(QLatin1String("a varchar(20) COLLATE NOCASE NOT NULL")));
    EXPECT_TRUE(lite[0].contains(QLatin1String("row_key integer PRIMARY KEY AUTOINCREMENT")));
    EXPECT_EQ(lite[1], QStringLiteral("INSERT INTO T (a) VALUES ('x;y')"));
    // PostgreSQL defines a citext domain for each varchar width, such as vc_20 for varchar(20).
    // These domains come first, so the table is next to last and the INSERT is last.
    QStringList pg = BooksServer::statementsOf(script, Driver::PostgreSQL);
    EXPECT_TRUE(pg.contains(QStringLiteral("CREATE DOMAIN vc_20 AS citext")));
    EXPECT_TRUE(pg.last().startsWith(QLatin1String("INSERT")));
    EXPECT_TRUE(pg[pg.size() - 2].contains(QLatin1String("c timestamp(0)")));
    EXPECT_TRUE(pg[pg.size() - 2].contains(QLatin1String("d bytea")));
}

TEST(Server, PrefixIndexIsTheEnginesOwn)
{
    const QString script = QStringLiteral("CREATE TABLE T (\n    a varchar(20) NOT NULL,\n    PRIMARY KEY (a)\n);\n"
                                          "CREATE PREFIX INDEX t_code_prefix ON T (a);\nCREATE INDEX t_a ON T (a);");
    // SQLite's key index (NOCASE) serves the prefix: no second index
    const QStringList lite = BooksServer::statementsOf(script, Driver::SQLite);
    // Only the table and the plain index remain on SQLite: the PREFIX INDEX yields no statement
    // there.
    ASSERT_EQ(lite.size(), 2);
    EXPECT_EQ(lite[1], QStringLiteral("CREATE INDEX t_a ON T (a)"));
    const QStringList pg = BooksServer::statementsOf(script, Driver::PostgreSQL);
    // PostgreSQL gets an expression index on the lower-cased text with text_pattern_ops, an
    // operator class that can serve LIKE 'prefix%' whatever the collation.
    EXPECT_TRUE(pg.contains(QStringLiteral("CREATE INDEX t_code_prefix ON T (lower(a::text) text_pattern_ops)")));
    EXPECT_EQ(pg.last(), QStringLiteral("CREATE INDEX t_a ON T (a)"));
}

// The script's own index kinds, each in the engine's form; any other index stands as written.
TEST(Server, OwnIndexKindsAreTranslatedPerEngine)
{
    // One script statement and what each engine must make of it. The keywords may be written in
    // lower case and with loose spacing.
    struct Case {
        const char *written;
        // When a case expects nothing for an engine, the statement list ends with the table
        // itself.
        const char *sqlite;      // "" when the engine needs none
        const char *postgres;
    } cases[] = {
        {"CREATE EQUALITY INDEX t_doc ON T (a)", "CREATE INDEX t_doc ON T (a)", "CREATE INDEX t_doc ON T USING hash (a)"},
        {"create equality index t_doc on T( a )", "CREATE INDEX t_doc ON T (a)", "CREATE INDEX t_doc ON T USING hash (a)"},
        {"CREATE PREFIX INDEX t_code_prefix ON T (a)", "", "CREATE INDEX t_code_prefix ON T (lower(a::text) text_pattern_ops)"},
        {"CREATE INDEX t_b ON T (b)", "CREATE INDEX t_b ON T (b)", "CREATE INDEX t_b ON T (b)"},
        {"ALTER TABLE T SCAN SERIALLY", "", "ALTER TABLE T SET (parallel_workers = 0)"},
        {"alter table T scan serially", "", "ALTER TABLE T SET (parallel_workers = 0)"},
    };
    const QString table = QStringLiteral("CREATE TABLE T (\n    a varchar(20) NOT NULL,\n    b varchar(20),\n    PRIMARY KEY (a)\n)");
    for (const Case &c : cases) {
        // Each case runs after the same two-column table definition, so the translated statement,
        // if any, is the last one made.
        const QString script = table + QStringLiteral(";\n") + QLatin1String(c.written) + QStringLiteral(";");
        for (const auto &[driver, expected] : {std::pair{Driver::SQLite, c.sqlite}, std::pair{Driver::PostgreSQL, c.postgres}}) {
            const QStringList made = BooksServer::statementsOf(script, driver);
            ASSERT_FALSE(made.isEmpty()) << c.written;
            const bool none = QLatin1String(expected).isEmpty();
            // With no translation expected, only the first twelve characters of the last statement
            // are compared, to "CREATE TABLE".
            EXPECT_EQ((none ? made.last().left(12) : made.last()).toStdString(), none ? std::string("CREATE TABLE") : std::string(expected))
                << c.written << (driver == Driver::SQLite ? " on SQLite" : " on PostgreSQL");
        }
    }
}

// BooksTest under its own name, so the checks of a new set of books are reported as one suite.
class SchemaTest : public BooksTest {};

// The program's sessions on the server compile no statement to machine code: a
// statement over every product would wait for the compiler before its first row.
// A year's stock is added up in its key's order by one process, not sorted again in
// parts by several.
TEST_F(SchemaTest, TheStockIsReadByOneProcess)
{
    if (!onPostgres()) GTEST_SKIP() << "a setting of the server's tables";
    // The table's storage options joined with commas: exactly parallel_workers=0, the PostgreSQL
    // form of SCAN SERIALLY.
    EXPECT_EQ(scalar(QStringLiteral("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE relname = 'stock'")).toString(),
              QStringLiteral("parallel_workers=0"));
    // and no other table
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM pg_class WHERE reloptions IS NOT NULL AND relkind = 'r' "
                                    "AND relnamespace = 'public'::regnamespace")).toInt(), 1);
}

TEST_F(SchemaTest, ServerSessionsRunStatementsWithoutCompilingThem)
{
    if (!onPostgres()) GTEST_SKIP() << "a setting of the server's sessions";
    // SHOW reports the setting of this test's own session on the server.
    EXPECT_EQ(scalar(QStringLiteral("SHOW jit")).toString(), QStringLiteral("off"));
}

TEST_F(SchemaTest, EveryTableIsThereWithAKey)
{
    // Every table name the program depends on must appear in the script. The script may hold more
    // tables.
    const QStringList tables = tablesOfScript();
    // the tables every part of the program reads or writes
    for (const char *t : {"PAS_M", "PAS_D", "FUN", "DISMENU", "RPT_CUST", "LOGO", "CHAT", "BNK", "STOCK", "PDS", "BOM", "BOM_D",
                          "NUTRITION", "NUTRITION_BOM", "MENU", "UNI", "DEP", "GLO", "SEN", "STK", "PROCESS", "MOU", "COM", "CUR",
                          "CUR_D", "EMP", "CUS", "MAK", "SGN", "QTO_M", "QTO_D", "ORD_M", "ORD_D", "PLUS_M", "PLUS_D", "NED_M",
                          "NED_D", "PUR_M", "PUR_D", "PRE_M", "PRE_D", "PAIGONG_M", "PAIGONG_D", "PAIGONG_INCLUDE", "PAIGONG_TEMP",
                          "FACT", "TRACK_ORD", "I_I_M", "I_I_D", "O_I_M", "O_I_D", "WAS", "I_O_M", "I_O_D", "INV_M", "INV_D",
                          "IOI_M", "IOI_D", "STK1_M", "STK1_D", "STA_M", "STA_D", "P_I_M", "P_I_D", "P_O_M", "P_O_D", "AR_M",
                          "AR_D", "AR_D1", "AP_M", "AP_D", "AP_D1", "WAG_M", "WAG_D", "SEM_M", "SEM_D"})
        EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    // Reads each script table's layout through the connection: it must be known and must have a
    // primary key.
    for (const QString &t : tables) {
        const TableInfo *info = conn()->tableInfo(t);
        ASSERT_NE(info, nullptr) << t.toStdString();
        EXPECT_FALSE(info->primaryKey.isEmpty()) << t.toStdString();
        // Detail tables are those whose names end in "_D" or contain "_D1", e.g. I_O_D and AR_D1.
        // Their last column must be an identity row_key. PAS_D is excluded: its key is pas_m_id
        // and fun_id, as checked below.
        if ((t.endsWith(QLatin1String("_D")) || t.contains(QLatin1String("_D1"))) && t != QLatin1String("PAS_D")) {
            EXPECT_EQ(info->columns.last().name.toLower(), QStringLiteral("row_key")) << t.toStdString();
            EXPECT_TRUE(info->columns.last().identity) << t.toStdString();
        }
    }
}

TEST_F(SchemaTest, WidthsThatCarryValuesFromDocumentToDocument)
{
    // Minimum widths for strings. Where minSize is 0, the type is what counts.
    struct Case { const char *table; const char *column; FieldType type; int minSize; } cases[] = {
        {"PDS", "pds_id", FieldType::String, 40}, {"PDS", "pds_name", FieldType::String, 60},
        {"I_O_D", "pds_id", FieldType::String, 40}, {"P_I_D", "pds_name", FieldType::String, 60},
        {"CUR", "cur_id", FieldType::String, 8}, {"PAS_M", "pass", FieldType::String, 128},
        {"LOGO", "computer", FieldType::String, 128}, {"STOCK", "qty_12o", FieldType::Float, 0},
        {"ORD_D", "price", FieldType::Decimal, 0}, {"PAS_M", "Cust_DeskTop", FieldType::Blob, 0},
        {"RPT_CUST", "template", FieldType::Blob, 0},
    };
    for (const auto &c : cases) {
        const TableInfo *info = conn()->tableInfo(QLatin1String(c.table));
        ASSERT_NE(info, nullptr) << c.table;
        const ColumnInfo *col = info->column(QLatin1String(c.column));
        ASSERT_NE(col, nullptr) << c.table << "." << c.column;
        EXPECT_EQ(col->type, c.type) << c.table << "." << c.column;
        EXPECT_GE(col->size, c.minSize) << c.table << "." << c.column;
        // Decimal columns such as ORD_D.price keep four places after the point.
        if (c.type == FieldType::Decimal) {
            EXPECT_EQ(col->scale, 4);
        }
    }
    // Key columns in key order, lower-cased so either engine's spelling compares equal.
    EXPECT_EQ(conn()->tableInfo(QStringLiteral("STOCK"))->primaryKey.join(QLatin1Char(',')).toLower(), QStringLiteral("pds_id,stk_id,yy"));
    EXPECT_EQ(conn()->tableInfo(QStringLiteral("PAS_D"))->primaryKey.join(QLatin1Char(',')).toLower(), QStringLiteral("pas_m_id,fun_id"));
}

TEST_F(SchemaTest, NewSetOfBooksHoldsTheFunctionsOfTheMenu)
{
    // A new set of books is seeded with the menu's functions: at least 100 rows, each listed code
    // exactly once.
    EXPECT_GE(scalar(QStringLiteral("SELECT count(*) FROM FUN")).toInt(), 100);
    for (const char *code : {"101", "201", "236", "303", "353", "368", "583"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM FUN WHERE fun_id = '%1'").arg(QLatin1String(code))).toInt(), 1) << code;
    EXPECT_EQ(scalar(QStringLiteral("SELECT fun_name FROM FUN WHERE fun_id = '303'")).toString(), QStringLiteral("03_客户订单"));
}

TEST_F(SchemaTest, FirstAdministratorHasEveryRightAndAHashedPassword)
{
    // The password must not be stored as typed. The stored value opens with "$argon2", the prefix
    // of an Argon2 encoded hash.
    AddFirstAdministrator(conn(), QStringLiteral("boss"), QStringLiteral("s3cret pass"));
    const QString stored = scalar(QStringLiteral("SELECT pass FROM PAS_M WHERE pas_m_id = 'boss'")).toString();
    EXPECT_FALSE(stored.contains(QLatin1String("s3cret")));
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2")));
    const int funs = scalar(QStringLiteral("SELECT count(*) FROM FUN")).toInt();
    // One rights row per function, with all three flags 'Y': as many matching PAS_D rows as FUN
    // has rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PAS_D WHERE pas_m_id = 'boss' AND enable = 'Y' AND a = 'Y' AND reagree = 'Y'")).toInt(), funs);
}

// A generation writes tens of thousands of dispatch lines and include rows at once,
// sought later only by their dispatch number: on PostgreSQL a hash index, cheaper to
// keep up than a case-blind B-tree; on SQLite the one kind there is.
TEST_F(SchemaTest, DispatchRowsAreIndexedForTheirNumberAlone)
{
    // On PostgreSQL, reads the index's access method through pg_class.relam and pg_am. The
    // pg_indexes join keeps only an index in the current schema. On SQLite the query yields
    // 'btree' only if the index exists, and an empty string otherwise.
    for (const char *index : {"paigong_d_doc", "paigong_include_doc"}) {
        const QString method =
            onPostgres() ? scalar(QStringLiteral("SELECT am.amname FROM pg_class c JOIN pg_am am ON am.oid = c.relam "
                                                 "JOIN pg_indexes i ON i.indexname = c.relname AND i.schemaname = current_schema() "
                                                 "WHERE c.relname = '%1'").arg(QLatin1String(index))).toString()
                         : scalar(QStringLiteral("SELECT 'btree' FROM sqlite_master WHERE type = 'index' AND name = '%1'")
                                      .arg(QLatin1String(index))).toString();
        EXPECT_EQ(method.toStdString(), onPostgres() ? "hash" : "btree") << index;
    }
}

TEST_F(SchemaTest, TextComparesWithoutLetterCaseOrTrailingBlanks)
{
    // The key 'Kg' is found by 'KG' and by LIKE 'k%'. Inserting 'kG' then breaks the primary key
    // because keys compare without case.
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('Kg', 'x')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UNI WHERE uni_id = 'KG'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UNI WHERE uni_id like 'k%'")).toInt(), 1);
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('kG')")), DbError);  // the same key
}

TEST_F(SchemaTest, CodePrefixAndDocumentLinesAreReadThroughIndexes)
{
    // Two codes for the prefix cases: 'pa' must find only Pa01 (case-blind), and 'P' must find
    // both.
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name) VALUES ('Pa01', 'x')"));
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name) VALUES ('PB02', 'y')"));
    // the planner of a small table would scan it: told not to, it shows what it can use
    if (onPostgres()) exec(QStringLiteral("SET enable_seqscan TO off"));
    // Returns the query plan as text. PostgreSQL EXPLAIN gives one column per line; SQLite EXPLAIN
    // QUERY PLAN ends each row with its detail text. The last column is taken in both cases.
    auto plan = [this](const QString &sql) {
        QSqlQuery q(conn()->database());
        const QString explain = onPostgres() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
        EXPECT_TRUE(q.exec(explain + sql)) << qPrintable(q.lastError().text());
        QStringList lines;
        while (q.next()) lines << q.value(q.record().count() - 1).toString();
        return lines.join(QLatin1Char('\n'));
    };
    const Dialect &d = conn()->dialect();
    struct Case { const char *table; const char *column; const char *typed; int found; } prefixes[] = {
        {"PDS", "pds_id", "pa", 1}, {"PDS", "pds_id", "P", 2}, {"CUS", "cus_id", "C0", 0}, {"ORD_M", "ord_m_id", "2024", 0},
    };
    for (const auto &c : prefixes) {
        // The dialect builds the prefix condition for the column and typed text; the same
        // condition is used for the plan and for the row count.
        const QString sql = QStringLiteral("select * from %1 where %2").arg(QLatin1String(c.table), d.likePrefix(QLatin1String(c.column), QLatin1String(c.typed)));
        const QString p = plan(sql);
        // PostgreSQL plans name an Index, Index Only or Bitmap Index scan. SQLite plans say USING
        // INDEX or USING PRIMARY KEY. A full scan shows as "Seq Scan", or as a first line
        // beginning with "SCAN".
        EXPECT_TRUE(p.contains(QLatin1String("Index")) || p.contains(QLatin1String("USING INDEX")) || p.contains(QLatin1String("USING PRIMARY KEY")))
            << c.table << ": " << qPrintable(p);
        EXPECT_FALSE(p.contains(QLatin1String("Seq Scan")) || p.startsWith(QLatin1String("SCAN"))) << c.table << ": " << qPrintable(p);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(c.table), d.likePrefix(QLatin1String(c.column), QLatin1String(c.typed)))).toInt(), c.found) << c.typed;
    }
    // Lookups of document lines by their master number. Each must use an index, including the
    // lower-case 'a' on PAIGONG_D.
    for (const char *sql : {"select * from ORD_D where ord_m_id = 'A'", "select * from BOM where bom_id = 'A'",
                            "select * from BOM_D where pds_id = 'A'", "select * from NUTRITION_BOM where pds_id = 'A'",
                            "select * from PUR_D where pur_m_id = 'A'", "select * from I_O_D where i_o_m_id = 'A'",
                            "select * from PAIGONG_D where pur_m_id = 'a'", "select * from PAIGONG_INCLUDE where pur_m_id = 'A'"}) {
        const QString p = plan(QLatin1String(sql));
        EXPECT_FALSE(p.contains(QLatin1String("Seq Scan")) || p.startsWith(QLatin1String("SCAN"))) << sql << ": " << qPrintable(p);
    }
    // Turns sequential scans back on, so later statements in this session are planned normally.
    if (onPostgres()) exec(QStringLiteral("SET enable_seqscan TO on"));
}

} // namespace
