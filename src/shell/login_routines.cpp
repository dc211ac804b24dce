// Start-up, login, cache load and the rights check.

#include "pub_unit.h"
#include "bar_unit.h"
#include "datamodules.h"

#include <db/books_check.h>
#include <db/errors.h>
#include <db/server.h>
#include <sys/password.h>
#include <QApplication>
#include <QDir>
#include <QPair>
#include <QLibraryInfo>
#include <QTranslator>
#include <QFileInfo>
#include <QSqlQuery>
#include <sys/inifile.h>

QTranslator *InstallQtTranslations()
{
    auto *t = new QTranslator(qApp);
    // beside the program first (a copy shipped with it), then the distribution's
    const QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &folder : folders)
        if (t->load(QStringLiteral("qtbase_zh_CN"), folder) && QCoreApplication::installTranslator(t)) return t;
    delete t;
    return nullptr;
}

void ReadSettings(const QString &appDir)
{
    OtherMsg.Starting = true;
    OtherMsg.InternalEdit = false;
    OtherMsg.SqlText.clear();
    OtherMsg.LastNo.clear();
    QString path = QDir(appDir).absolutePath();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    AppMsg.AppPath = path;
    AppMsg.BmpPath = path + QStringLiteral("bmp/");
    AppMsg.UserId.clear();
    AppMsg.EmpId.clear();
    const QString ini = path + QStringLiteral("velta.ini");
    const QString section = QStringLiteral("connection");
    AppMsg.SqlUser = IniValue(ini, section, QStringLiteral("veltaname"), QStringLiteral("db"));
    AppMsg.SqlPassword = IniValue(ini, section, QStringLiteral("password"));
    AppMsg.SqlServer = IniValue(ini, section, QStringLiteral("source"));
    AppMsg.SqlDriver = IniValue(ini, section, QStringLiteral("driver"), QStringLiteral("sqlite")).toLower();
}

ConnectionSettings ServerSettings()
{
    ConnectionSettings s;
    // how long a write waits for a record another workstation holds before it says so
    // ("locktimeout", seconds; the default when absent or unreadable)
    bool ok = false;
    const int wait = IniValue(AppMsg.AppPath + QStringLiteral("velta.ini"), QStringLiteral("connection"),
                              QStringLiteral("locktimeout")).trimmed().toInt(&ok);
    if (ok && wait > 0) s.lockTimeoutMs = qMin(wait, 3600) * 1000;
    if (AppMsg.SqlDriver == QLatin1String("postgres") || AppMsg.SqlDriver == QLatin1String("postgresql")) {
        s.driver = Driver::PostgreSQL;
        // "host", "host:port", or the folder of the server's socket
        QString src = AppMsg.SqlServer.trimmed();
        const int colon = src.lastIndexOf(QLatin1Char(':'));
        bool isPort = false;
        const int port = colon > 0 ? src.mid(colon + 1).toInt(&isPort) : 0;
        if (isPort) {
            s.port = port;
            src = src.left(colon);
        }
        s.host = src.isEmpty() ? QStringLiteral("localhost") : src;
        s.user = AppMsg.SqlUser;
        s.password = AppMsg.SqlPassword;
    } else {
        s.driver = Driver::SQLite;
        // the data folder: as written, or beside the program when relative or empty
        const QString src = AppMsg.SqlServer.trimmed();
        s.dataFolder = src.isEmpty() ? AppMsg.AppPath + QStringLiteral("data")
                                     : (QDir::isAbsolutePath(src) ? src : AppMsg.AppPath + src);
    }
    return s;
}

void ConnectMaster()
{
    cache->conn->close();
    auto server = BooksServer::create(ServerSettings());
    // a missing data folder is an empty server, made on first use
    server->prepareStorage();
    if (server->keepsBooksAsFiles()) {
        const QString folder = server->settings().dataFolder;
        if (!QFileInfo(folder).isDir())
            throw DbError(QStringLiteral("无法访问数据目录 %1：它不存在也无法建立，或者不是目录").arg(QDir::toNativeSeparators(folder)));
    }
    server->listBooks();
}

QStringList DatabaseList()
{
    ConnectMaster();
    return BooksServer::create(ServerSettings())->listBooks();
}

QStringList UsableDatabaseList(QStringList *problems)
{
    const QStringList listed = DatabaseList();
    auto server = BooksServer::create(ServerSettings());
    QStringList usable;
    for (const QString &name : listed) {
        const QString problem = BooksProblem(server->settingsFor(name));
        if (problem.isEmpty()) usable << name;
        else if (problems) *problems << problem;
    }
    return usable;
}

void ConnectBooks(const QString &dbName)
{
    cache->conn->close();
    cache->conn->setSettings(BooksServer::create(ServerSettings())->settingsFor(dbName));
    cache->conn->open();
}

QString UserCode(const QString &typed) { return typed.trimmed(); }

bool CheckLogin(QString &empId, const QString &dbName, const QString &userId, const QString &password)
{
    ConnectBooks(dbName);
    // the password is compared with its stored hash, never placed in SQL
    OpenSQL(cache->temp, sel_PAS_M_login, {userId});
    if (cache->temp->isEmpty()) return false;
    const QString stored = cache->temp->fieldByName(QStringLiteral("pass"))->asString();
    if (!verifyPassword(stored, password)) return false;
    empId = cache->temp->fieldByName(QStringLiteral("emp_id"))->asString();
    if (passwordNeedsRehash(stored)) {
        // the hash is made again at today's cost while the password is at hand; one that
        // cannot be written now (or was changed meanwhile) keeps the stored hash, which
        // still verifies
        QSqlQuery q(cache->conn->database());
        q.prepare(upd_PAS_M_pass);
        q.addBindValue(hashPassword(password));
        q.addBindValue(userId);
        q.addBindValue(stored);
        q.exec();
    }
    return true;
}

void LoadCache()
{
    // What the windows look up, codes and names, is read whole. The products and
    // customers of Tm0 are not: a product or customer row is wide and there are many,
    // and every use of those sets (a lookup search, a stock check, an approval) opens
    // them for the rows it needs. A set the load already filled is not read again.
    struct Step { DataSet *Tcache::*c; DataSet *Tm0::*m; const char *sql; };
    static const Step steps[] = {
        {&Tcache::dismenu, nullptr, "select * from DISMENU"},
        {&Tcache::emp, nullptr, "select *  from EMP "},
        {&Tcache::cur, nullptr, "select * from CUR "},
        {&Tcache::com, nullptr, "select * from COM "},
        {&Tcache::uni, nullptr, "select * from UNI "},
        {&Tcache::dep, nullptr, "select * from DEP "},
        {&Tcache::pas_d, nullptr, "select * from PAS_D "},
        {&Tcache::glo, nullptr, "select * from GLO "},
        {&Tcache::stk, nullptr, "select * from STK "},
        {&Tcache::bnk, nullptr, "select * from BNK "},
        {&Tcache::pds, nullptr, "select pds_id,pur_mak,pds_name from PDS "},
        {&Tcache::cus, nullptr, "select cus_id,cus_name from CUS "},
        {&Tcache::sen, nullptr, "select * from sen "},
        {&Tcache::mak, nullptr, "select * from mak "},
        {&Tcache::pro, nullptr, "select * from process "},
        {&Tcache::mou, nullptr, "select * from mou "},
        {nullptr, &Tm0::emp, "select *  from EMP "},
        {nullptr, &Tm0::cur, "select * from CUR "},
        {nullptr, &Tm0::com, "select * from COM "},
        {nullptr, &Tm0::uni, "select * from UNI "},
        {nullptr, &Tm0::dep, "select * from DEP "},
        {nullptr, &Tm0::pas_d, "select * from PAS_D "},
        {nullptr, &Tm0::glo, "select * from GLO "},
        {nullptr, &Tm0::stk, "select * from STK "},
        {nullptr, &Tm0::sen, "select * from sen "},
        {nullptr, &Tm0::mak, "select * from mak "},
        {nullptr, &Tm0::pro, "select * from process "},
        {nullptr, &Tm0::mou, "select * from mou "},
    };
    // left closed on their whole table: a lookup window lists their fields without
    // reading a row, and its search reads the rows asked for
    static const QPair<DataSet *Tm0::*, const char *> onDemand[] = {
        {&Tm0::pds, "select * from PDS "},
        {&Tm0::cus, "select * from CUS "},
    };
    bar = new Tbar(nullptr);
    bar->setAttribute(Qt::WA_DeleteOnClose, false);
    bar->show();
    bar->setMax(int(std::size(steps)));
    try {
        for (const auto &d : onDemand) {
            DataSet *ds = m0->*(d.first);
            ds->close();
            ds->setSql(QString::fromUtf8(d.second));
        }
        for (const Step &s : steps) {
            OtherMsg.SqlText = QString::fromUtf8(s.sql);
            DataSet *target = s.c ? cache->*(s.c) : m0->*(s.m);
            // a statement the load already ran hands its rows over instead of being run again
            const DataSet *same = nullptr;
            for (const Step *e = steps; e != &s && !same; ++e)
                if (qstrcmp(e->sql, s.sql) == 0) same = e->c ? cache->*(e->c) : m0->*(e->m);
            if (same) {
                target->close();
                target->openAsCopyOf(*same);
            } else {
                OpenSQL(target, OtherMsg.SqlText);
            }
            bar->stepIt();
        }
    } catch (...) {
        delete bar.data();
        throw;
    }
    delete bar.data();
}

bool HasRight(const QString &userId, const QString &funId)
{
    DataSet *rights = cache->pas_d;
    if (!rights->active()) rights->open();
    QVariant enable = rights->lookup(QStringLiteral("pas_m_id;fun_id"), QVariantList{userId, funId}, QStringLiteral("enable"));
    if (!enable.isValid() || enable.isNull()) return false;
    // "N" is a refusal, whatever else the letter's case
    const QString e = enable.toString().trimmed();
    return e == QLatin1String("Y") || e == QLatin1String("y");
}
