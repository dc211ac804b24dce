// Program start: settings, start picture, data modules behind the start-up barrier,
// the login dialog, then the main window.

#include <books.h>
#include <datamodules.h>
#include <globals.h>
#include <logo_unit.h>
#include <mdi_unit.h>
#include <pub_unit.h>
#include <start_unit.h>
#include <visrep.h>
#include <windows.h>

#include <db/errors.h>
#include <db/server.h>
#include <sys/env.h>
#include <sys/runtime.h>
#include <ui/application.h>
#include <ui/messages.h>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLocale>
#include <QFile>
#include <QTextStream>

void RegisterWindows();

namespace {

// First run: a demonstration set of books with the first administrator, whose code
// and password come from the environment (QX_ADMIN_USER, QX_ADMIN_PASSWORD).
int initDemo()
{
    QTextStream out(stdout);
    auto server = BooksServer::create(ServerSettings());
    server->prepareStorage();
    if (!server->listBooks().isEmpty()) return 0;
    const QString user = qEnvironmentVariable("QX_ADMIN_USER", QStringLiteral("ADMIN")).trimmed().toUpper();
    const QString password = qEnvironmentVariable("QX_ADMIN_PASSWORD");
    if (password.isEmpty()) {
        QTextStream(stderr) << "QX_ADMIN_PASSWORD is not set: no first administrator can be made\n";
        return 2;
    }
    const QString name = QStringLiteral("velta_demo");
    server->createBooks(name, BuiltInSchemaScript());
    try {
        Connection conn;
        conn.setSettings(server->settingsFor(name));
        AddFirstAdministrator(&conn, user, password);
        QFile demo(QStringLiteral(":/db/demo.sql"));
        if (!demo.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("找不到演示套帐的资料"));
        AddDemoRows(&conn, QString::fromUtf8(demo.readAll()), user);
    } catch (...) {
        // half-made books would be listed and never made again by the start script
        try { server->dropBooks(name); } catch (...) {}
        throw;
    }
    out << QStringLiteral("已建立演示套帐 %1, 管理员 %2\n").arg(name, user);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // before anything converts a local time (the database driver reads every date so)
    Runtime::SettleTimeZone();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("QuorvexERP"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Qt's own dialogs (file, print, page set-up, colour, font) speak the user's language too
    if (!InstallQtTranslations()) qWarning("Qt's Simplified Chinese translations (qtbase_zh_CN.qm) were not found");
    // the Flash control registration of the original start exists only on its own platform
    ReadSettings(QCoreApplication::applicationDirPath());
    if (app.arguments().contains(QStringLiteral("--list-books"))) {
        // for the start script: the sets of books of the server velta.ini names
        OtherMsg.Starting = false;
        try {
            auto server = BooksServer::create(ServerSettings());
            if (server->keepsBooksAsFiles() && !QDir(server->settings().dataFolder).exists()) return 0;
            QTextStream out(stdout);
            for (const QString &name : server->listBooks()) out << name << "\n";
            return 0;
        } catch (const DbError &e) {
            QTextStream(stderr) << e.text() << "\n";
            return 1;
        }
    }
    if (app.arguments().contains(QStringLiteral("--init-demo"))) {
        OtherMsg.Starting = false;
        try {
            return initDemo();
        } catch (const DbError &e) {
            QTextStream(stderr) << e.text() << "\n";
            return 1;
        }
    }
    // what report runs of a killed or crashed start left on the disk
    TVisualReport::RemoveAbandonedPageFolders();
    auto *start = new Tstart(nullptr);
    start->create();
    start->show();
    start->repaint();
    Application::setApplicationDisplayName(QStringLiteral("QuorvexERP(H0)资源管理系统"));
    CreateDataModules(&app);
    OtherMsg.Starting = false;
    RegisterWindows();
    logo = new Tlogo(nullptr);
    logo->create();
    start->hide();
    delete start;
    if (Env::quitRequested()) return 0;
    const int result = logo->showModal();
    delete logo.data();
    if (result != mrOk || Env::quitRequested()) return 0;
    auto *main = new Tmdi(nullptr);
    main->create();
    main->showMaximized();
    // without a window manager nothing maximises it: take the screen ourselves
    if (QScreen *screen = QGuiApplication::primaryScreen()) main->setGeometry(screen->availableGeometry());
    main->Activate();
    const int rc = app.exec();
    delete main;
    DestroyDataModules();
    return rc;
}
