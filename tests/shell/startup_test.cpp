// Start-up faults a careless administrator or a hostile user runs into: sets of books
// that are listed but cannot be used, unreadable or read-only data, names with line
// breaks, Qt's own dialogs in Chinese, the case of passwords, keys that move between
// boxes, and the main window keeping its size when its windows are arranged.

#include "books_fixture.h"

#include <books.h>
#include <datamodules.h>
#include <dismenu_unit.h>
#include <logo_unit.h>
#include <mdi_unit.h>
#include <pas_unit.h>
#include <pub_unit.h>
#include <db/books_check.h>
#include <db/errors.h>
#include <sys/env.h>
#include <sys/password.h>
#include <ui/dbcontrols.h>
#include <ui/messages.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUuid>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// Runs `probe` as an unprivileged user (in a child process when the tests run as
// root, who may read and write anything), and hands back what it returned.
QString asOrdinaryUser(const std::function<QString()> &probe)
{
    // A process that is not root already lacks the rights the probes need, so the probe runs in
    // place and no child is made.
    if (geteuid() != 0) return probe();
    int fds[2];
    // The child's answer comes back through this pipe. If the pipe cannot be made, the returned
    // text fails the callers' startsWith checks instead of passing by accident.
    if (pipe(fds) != 0) return QStringLiteral("pipe failed");
    const pid_t pid = fork();
    // In the child: the group is dropped before the user, because once the user id is no longer
    // root, setgid is no longer allowed. Either failure is reported as text instead of running the
    // probe with root's rights.
    if (pid == 0) {
        close(fds[0]);
        QByteArray out;
        if (setgid(65534) != 0 || setuid(65534) != 0) out = "setuid failed";
        else out = probe().toUtf8();
        // A single write; the parent reads until end of file. _exit skips the atexit handlers and
        // static destructors, which the child shares as copies with the parent's test run.
        ssize_t written = write(fds[1], out.constData(), size_t(out.size()));
        (void)written;
        _exit(0);
    }
    // The parent must close its own write end. Otherwise read never sees end of file and the loop
    // below blocks even after the child has exited.
    close(fds[1]);
    QByteArray got;
    char buf[4096];
    // Collects the whole answer in 4096-byte pieces until end of file or an error, so longer texts
    // arrive whole.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, int(n));
    close(fds[0]);
    int status = 0;
    // Reaps the child so it does not linger. Its exit status is not looked at; only the text
    // matters.
    waitpid(pid, &status, 0);
    return QString::fromUtf8(got);
}

// A folder an unprivileged user may reach, holding a minimal set of books.
void makeMinimalBooks(const QString &file)
{
    // Qt keeps connections by name, so a fresh uuid name keeps repeated calls from clashing with
    // each other or with the fixture's own connection.
    const QString name = QStringLiteral("mk_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // One table is enough to make the file a real SQLite database on disk.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE PAS_M (pas_m_id varchar(20) PRIMARY KEY, pass varchar(200))")));
        db.close();
    }
    // removeDatabase runs only after the inner block has ended and its QSqlDatabase handle is
    // gone. Qt warns about a connection still in use otherwise.
    QSqlDatabase::removeDatabase(name);
}

// Each test gets its own program folder. The quitter only counts calls, so a start-up that gives
// up can be checked through `quits` while the test process keeps running.
class StartupTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        ASSERT_TRUE(useProgramFolder(program.path()));
        Env::setQuitter([this] { ++quits; });
    }
    void TearDown() override
    {
        delete dialog;
        // Databases in `made` were left refusing connections, so connections are allowed again
        // before the drop. Errors are swallowed so one failed clean-up does not stop the rest.
        for (const QString &name : std::as_const(made)) {
            if (onPostgres()) {
                try { exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(name)); } catch (...) {}
                try { BooksServer::create(serverSettings())->dropBooks(name); } catch (...) {}
            }
        }
        for (const QString &file : std::as_const(files)) QFile::remove(file);
        // Restores the quitter before the base fixture tears down, so later tests do not count
        // into a destroyed fixture.
        Env::setQuitter(nullptr);
        BooksTest::TearDown();
    }
    QString dataFile(const QString &fileName) { return QDir(dataFolder()).filePath(fileName); }
    // The path is recorded for TearDown only once the file has opened. If ASSERT_TRUE fails, it
    // returns from here before that.
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        files << path;
    }
    Tlogo *openDialog()
    {
        // The dialog is kept in `dialog` for listed() and the checks, and TearDown deletes it.
        dialog = new Tlogo(nullptr);
        dialog->create();
        return dialog;
    }
    QStringList listed()
    {
        QStringList out;
        // The combo's texts in their shown order, so tests can compare against an exact list.
        for (int i = 0; i < dialog->ComboBox->count(); ++i) out << dialog->ComboBox->itemText(i);
        return out;
    }

    QTemporaryDir program;
    Tlogo *dialog = nullptr;
    QStringList made, files;
    int quits = 0;
    // Records every message box shown during a test (shown, texts, lastText) and can be given the
    // answer to the next one.
    ScriptedMessages boxes;
};

TEST_F(StartupTest, OnlyFilesSpelledAsTheyAreOpenedAreListed)
{
    if (onPostgres()) GTEST_SKIP() << "sets of books are files only on the embedded engine";
    // Two files whose extension differs from ".db" only in case. The checks below use
    // Qt::CaseInsensitive, so neither name may appear in any spelling.
    writeFile(dataFile(QStringLiteral("velta_0upper.DB")), QByteArray());
    writeFile(dataFile(QStringLiteral("velta_0mixed.Db")), QByteArray());
    makeMinimalBooks(dataFile(QStringLiteral("velta_0good.db")));
    // makeMinimalBooks does not record its file, so it is added here for removal in TearDown.
    files << dataFile(QStringLiteral("velta_0good.db"));
    const QStringList books = BooksServer::create(serverSettings())->listBooks();
    EXPECT_TRUE(books.contains(QStringLiteral("velta_0good")));
    EXPECT_TRUE(books.contains(sharedBooks()));
    EXPECT_FALSE(books.contains(QStringLiteral("velta_0upper"), Qt::CaseInsensitive));
    EXPECT_FALSE(books.contains(QStringLiteral("velta_0mixed"), Qt::CaseInsensitive));
}

TEST_F(StartupTest, ABadSetOfBooksIsNamedAndTheOthersStayUsable)
{
    // each bad set of books sorts before the good one, so it would be the one opened first
    struct Bad { QString name; QString reason; };
    QList<Bad> bad;
    if (onPostgres()) {
        auto server = BooksServer::create(serverSettings());
        const QString name = QStringLiteral("velta_0closed");
        // Drops any earlier database of this name first, so createBooks starts from nothing.
        try { server->dropBooks(name); } catch (...) {}
        server->createBooks(name, QString());
        made << name;
        // The database still exists but refuses connections, so it can be found yet never opened.
        exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(name));
        bad.append({name, QStringLiteral("无法连接")});
    } else {
        // listed as "*.DB" yet opened as ".db": the first thing the old start-up met and died of
        writeFile(dataFile(QStringLiteral("velta_0a.DB")), QByteArray("whatever"));
        // 4096 bytes of 'x' cannot be read as a database file. The empty file below is different:
        // SQLite opens a zero-length file as an empty database, so its fault is lacking the
        // tables, not its format.
        writeFile(dataFile(QStringLiteral("velta_0b.db")), QByteArray(4096, 'x'));
        bad.append({QStringLiteral("velta_0b"), QStringLiteral("不是数据库文件")});
        writeFile(dataFile(QStringLiteral("velta_0c.db")), QByteArray());
        bad.append({QStringLiteral("velta_0c"), QStringLiteral("不是本系统的套帐")});
    }
    // Expected result: no quit, only the shared set of books left in the combo, and one warning
    // box that names every bad set of books with its reason.
    ASSERT_NO_THROW(openDialog());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(listed(), QStringList{sharedBooks()});
    EXPECT_EQ(dialog->ComboBox->currentText(), sharedBooks());
    ASSERT_EQ(boxes.shown().size(), 1) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_EQ(boxes.shown()[0].type, MsgType::Warning);
    const QString text = boxes.lastText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("以下套帐无法使用"))) << qPrintable(text);
    for (const Bad &b : bad) {
        EXPECT_TRUE(text.contains(QStringLiteral("套帐 ") + b.name)) << qPrintable(text);
        EXPECT_TRUE(text.contains(b.reason)) << qPrintable(text);
    }
    if (!onPostgres()) {
        // On the embedded engine the message also gives the broken file's path in native form, so
        // an administrator can find it.
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(dataFile(QStringLiteral("velta_0b.db"))))) << qPrintable(text);
    }
    // velta_0a.DB is never listed, so it must not be reported either.
    EXPECT_FALSE(text.contains(QLatin1String("velta_0a"))) << qPrintable(text);
}

TEST_F(StartupTest, AnUnreachableServerSaysWhichAndWhy)
{
    QString reason;
    if (onPostgres()) {
        // A socket folder that does not exist, so the connection fails before any server is
        // reached.
        AppMsg.SqlServer = QStringLiteral("/nonexistent-socket-dir:1");
        reason = QStringLiteral("无法连接数据库服务器");
    } else {
        // a data folder that is a file: it can be neither read nor made
        writeFile(program.path() + QStringLiteral("/not-a-folder"), QByteArray("x"));
        AppMsg.SqlServer = program.path() + QStringLiteral("/not-a-folder");
        reason = QStringLiteral("无法访问数据目录 ") + QDir::toNativeSeparators(AppMsg.SqlServer);
    }
    openDialog();
    // Exactly one quit and exactly one box. The text must open with the server or folder line,
    // then a blank line, then the reason.
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    // the server or the folder the settings name, never another product's
    const QString first = onPostgres()
                              ? QStringLiteral("无法连接到数据库,请确保网络中已安装PostgreSQL服务器(/nonexistent-socket-dir:1)且服务已经启动！！")
                              : QStringLiteral("无法连接到数据库,请确保数据目录 %1 存在且本程序可以读写！！").arg(QDir::toNativeSeparators(AppMsg.SqlServer));
    EXPECT_TRUE(boxes.lastText().startsWith(first + QStringLiteral("\n\n") + reason)) << qPrintable(boxes.lastText());
}

TEST_F(StartupTest, AnUnreadableDataFolderIsNamedNotTakenForAnEmptyOne)
{
    if (onPostgres()) GTEST_SKIP() << "a data folder exists only on the embedded engine";
    QTemporaryDir top;
    // QTemporaryDir makes its folder owner-only. 0755 lets the unprivileged user pass through it
    // to reach `data`.
    ASSERT_EQ(chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    const QString folder = top.path() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(folder));
    makeMinimalBooks(folder + QStringLiteral("/velta_hidden.db"));
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0300), 0);   // may be entered, not read
    AppMsg.SqlServer = folder;
    // Runs as an ordinary user because root ignores the folder's mode. A list or a DbError both
    // become text, so either kind of result can cross the pipe.
    const QString got = asOrdinaryUser([] {
        try {
            const QStringList books = DatabaseList();
            return QStringLiteral("listed: ") + books.join(QLatin1Char(','));
        } catch (const DbError &e) {
            return e.text();
        }
    });
    // Read access is restored before the checks, so the temporary folders can be listed and
    // removed when they go out of scope.
    chmod(QFile::encodeName(folder).constData(), 0755);
    // An unreadable folder must be named with its path and a permission reason, never reported as
    // an empty list of books.
    EXPECT_TRUE(got.startsWith(QStringLiteral("无法读取数据目录 ") + QDir::toNativeSeparators(folder))) << qPrintable(got);
    EXPECT_TRUE(got.contains(QStringLiteral("权限"))) << qPrintable(got);
}

TEST_F(StartupTest, ReadOnlyAndBrokenSetsOfBooksSayWhatIsWrongAndWhere)
{
    if (onPostgres()) GTEST_SKIP() << "files only on the embedded engine";
    QTemporaryDir top;
    ASSERT_EQ(chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    const QString file = top.path() + QStringLiteral("/velta_ro.db");
    makeMinimalBooks(file);
    // Mode 0444 makes the file read-only. Only a non-root user sees that, hence the probe through
    // asOrdinaryUser, with `s` captured by value.
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0444), 0);
    ConnectionSettings s = serverSettings();
    s.dataFolder = top.path();
    s.database = QStringLiteral("velta_ro");
    const QString readOnly = asOrdinaryUser([s] { return QStringLiteral("problem: ") + BooksProblem(s); });
    // The message must name the set of books, say it is read-only and give the path, and must not
    // pass on SQLite's raw "attempt to write" text.
    EXPECT_TRUE(readOnly.startsWith(QStringLiteral("problem: 套帐 velta_ro 是只读的"))) << qPrintable(readOnly);
    EXPECT_TRUE(readOnly.contains(QDir::toNativeSeparators(file))) << qPrintable(readOnly);
    EXPECT_FALSE(readOnly.contains(QLatin1String("attempt to write"))) << qPrintable(readOnly);

    chmod(QFile::encodeName(file).constData(), 0644);
    // This call runs in the test process itself. With the file writable again, an empty string
    // means nothing is wrong.
    EXPECT_EQ(BooksProblem(s), QString());   // the same file, writable: nothing to say

    // 4096 bytes of 'j' in a file with the right extension. It lies under `top`, so it is removed
    // together with that folder.
    QFile broken(top.path() + QStringLiteral("/velta_junk.db"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'j'));
    broken.close();
    s.database = QStringLiteral("velta_junk");
    const QString junk = BooksProblem(s);
    EXPECT_TRUE(junk.startsWith(QStringLiteral("套帐 velta_junk 的文件 ") + QDir::toNativeSeparators(broken.fileName()) +
                                QStringLiteral(" 不是数据库文件"))) << qPrintable(junk);
    EXPECT_FALSE(junk.contains(QLatin1String("file is not a database"))) << qPrintable(junk);
}

TEST(BooksNames, OnlyTheWholeTextCounts)
{
    // The name must match as a whole: a line break at either end, a space, a semicolon or empty
    // text all reject it, while a single letter is enough.
    struct Case { const char *name; bool valid; } cases[] = {
        {"velta_x", true}, {"Velta9", true}, {"velta_x\n", false}, {"velta_x\r\n", false}, {"\nvelta_x", false},
        {"velta x", false}, {"velta_x;", false}, {"", false}, {"v", true},
    };
    for (const Case &c : cases) EXPECT_EQ(BooksServer::validBooksName(QString::fromUtf8(c.name)), c.valid) << c.name;
    // "v" plus 62 letters is 63 characters and is accepted; one more letter, 64 characters, is
    // refused.
    EXPECT_TRUE(BooksServer::validBooksName(QStringLiteral("v") + QString(62, QLatin1Char('a'))));
    EXPECT_FALSE(BooksServer::validBooksName(QStringLiteral("v") + QString(63, QLatin1Char('a'))));
}

TEST_F(StartupTest, ANameWithALineBreakMakesNoSetOfBooks)
{
    auto server = BooksServer::create(serverSettings());
    // The trailing line break must make createBooks throw before anything is created.
    EXPECT_THROW(server->createBooks(QStringLiteral("velta_nl\n"), BuiltInSchemaScript()), DbError);
    if (!onPostgres()) {
        EXPECT_FALSE(QFile::exists(dataFile(QStringLiteral("velta_nl\n.db"))));
        // No file name in the data folder may contain a line break, whatever extension it carries.
        EXPECT_FALSE(QDir(dataFolder()).entryList(QDir::Files).join(QLatin1Char('|')).contains(QLatin1Char('\n')));
    }
    EXPECT_FALSE(server->listBooks().contains(QStringLiteral("velta_nl"), Qt::CaseInsensitive));
}

TEST(QtDialogs, SpeakSimplifiedChinese)
{
    // Checks the untranslated text first, so a translator installed elsewhere in this program
    // cannot make the test pass.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));   // before
    QTranslator *installed = InstallQtTranslations();
    ASSERT_NE(installed, nullptr) << "qtbase_zh_CN.qm is missing (package qt6-translations-l10n)";
    // the rest of this test program keeps Qt's own texts as they were
    const std::unique_ptr<QTranslator> remove(installed);
    // Declared after `remove`, so it is destroyed first. The translator is taken out of the
    // application before the unique_ptr deletes it.
    const struct Uninstall { QTranslator *t; ~Uninstall() { QCoreApplication::removeTranslator(t); } } uninstall{installed};
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    EXPECT_NE(lookIn, QStringLiteral("Look in:"));
    // The dialog text must differ from English and contain the expected Chinese word.
    EXPECT_TRUE(lookIn.contains(QStringLiteral("查找"))) << qPrintable(lookIn);
}

TEST(DeveloperPassword, ClearTextComparesWholly)
{
    struct Case { const char *a; const char *b; bool same; } cases[] = {
        {"dev pw", "dev pw", true}, {"dev pw", "dev pX", false}, {"dev pw", "dev p", false},
        {"dev pw", "dev pww", false}, {"", "", true}, {"", "x", false}, {"密码", "密码", true}, {"Dev pw", "dev pw", false},
    };
    // Covers equal texts, a changed last character, one shorter, one longer, two empty texts,
    // non-ASCII text, and a difference only in case.
    for (const Case &c : cases) EXPECT_EQ(sameSecret(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same) << c.a << "/" << c.b;
}

// ---------------------------------------------------------------- typing and keys

class KeysTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // Order matters: the administrator and the employee row exist, and the current user and
        // employee are set, before LoadCache runs.
        AddFirstAdministrator(conn(), QStringLiteral("ADMIN"), QStringLiteral("boss"));
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E001', '王小明')"));
        AppMsg.UserId = QStringLiteral("ADMIN");
        AppMsg.EmpId = QStringLiteral("E001");
        LoadCache();
    }
    void TearDown() override
    {
        delete rights;
        StartupTest::TearDown();
    }
    static void typeText(QWidget *target, const QString &text)
    {
        // Only ASCII letters and digits map to matching keys. 'c' becomes Qt::Key_A+2, Qt::Key_C,
        // with text "c", and '3' becomes Qt::Key_0+3. Any other character yields an unrelated key.
        for (QChar c : text) TypeKey(target, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_0 + (c.unicode() - '0'), QString(c));
    }
    // Shows the window for real and gives the focus to `box`.
    static void focusOn(QWidget *window, QWidget *box)
    {
        window->show();
        window->activateWindow();
        // QApplication::focusWidget reports focus only inside the active window. Processing events
        // lets the activation and the focus change take effect before the caller checks them.
        QApplication::setActiveWindow(window);
        box->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }
    static void press(int key)
    {
        QWidget *at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        // Sends to whatever holds the focus now. Return carries "\r" as its text, as a real Enter
        // press does; other keys carry no text.
        TypeKey(at, key, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QCoreApplication::processEvents();
    }
    Tpas *rights = nullptr;
};

TEST_F(KeysTest, APasswordKeepsTheCaseItWasTypedInAndCodesBecomeCapitals)
{
    rights = new Tpas(nullptr);
    rights->create();
    // Add starts a new record, so the boxes below accept typing.
    rights->Add->click();
    typeText(rights->pas_m_id, QStringLiteral("clerk3"));
    EXPECT_EQ(rights->pas_m_id->text(), QStringLiteral("CLERK3"));
    typeText(rights->pass, QStringLiteral("pw1234"));
    typeText(rights->pass2, QStringLiteral("pw1234"));
    // Both password boxes keep the lower case as typed, while the code box above and the remark
    // box below turn it into capitals.
    EXPECT_EQ(rights->pass->text(), QStringLiteral("pw1234"));
    EXPECT_EQ(rights->pass2->text(), QStringLiteral("pw1234"));
    typeText(rights->remark, QStringLiteral("ab"));
    EXPECT_EQ(rights->remark->text(), QStringLiteral("AB"));

    // the login dialog: the user code in capitals, the password as typed
    openDialog();
    typeText(dialog->USER_E->lineEdit(), QStringLiteral("admin"));
    EXPECT_EQ(dialog->USER_E->currentText(), QStringLiteral("ADMIN"));
    // "Boss" differs in case from the stored "boss"; the box must keep it exactly as typed.
    typeText(dialog->pass_e, QStringLiteral("Boss"));
    EXPECT_EQ(dialog->pass_e->text(), QStringLiteral("Boss"));
}

TEST_F(KeysTest, EnterDownAndUpMoveBetweenTheBoxes)
{
    openDialog();
    focusOn(dialog, dialog->USER_E);
    ASSERT_EQ(QApplication::focusWidget(), dialog->USER_E);
    // Return and Down move forward to the next box, and Up moves back one. From the user box this
    // goes to the password, then the set of books, then back twice.
    struct Step { int key; QWidget *then; } login[] = {
        {Qt::Key_Return, dialog->pass_e}, {Qt::Key_Down, dialog->ComboBox}, {Qt::Key_Up, dialog->pass_e}, {Qt::Key_Up, dialog->USER_E},
    };
    for (const Step &s : login) {
        press(s.key);
        EXPECT_EQ(QApplication::focusWidget(), s.then) << "key " << s.key << " now on "
                                                       << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    // The login dialog is hidden so the rights window can become the active window in focusOn.
    dialog->hide();

    rights = new Tpas(nullptr);
    rights->create();
    rights->Add->click();
    focusOn(rights, rights->pas_m_id);
    ASSERT_EQ(QApplication::focusWidget(), rights->pas_m_id);
    Step base[] = {
        {Qt::Key_Return, rights->emp_id}, {Qt::Key_Down, rights->pass}, {Qt::Key_Up, rights->emp_id}, {Qt::Key_Up, rights->pas_m_id},
    };
    for (const Step &s : base) {
        press(s.key);
        EXPECT_EQ(QApplication::focusWidget(), s.then) << "key " << s.key << " now on "
                                                       << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
}

// ---------------------------------------------------------------- the main window

class Tbig : public Form {
public:
    // The minimum size is large enough that six such windows would force a main window of 1000×700
    // to grow if their minimum sizes were passed up to it.
    explicit Tbig(QWidget *owner) : Form(owner) { setMinimumSize(900, 640); }
};

TEST_F(StartupTest, ArrangingWindowsNeverResizesTheMainWindow)
{
    AppMsg.UserId = QStringLiteral("CLERK");
    LoadCache();
    auto *main = new Tmdi(nullptr);
    main->create();
    main->Activate();
    main->resize(1000, 700);
    main->show();
    QCoreApplication::processEvents();
    const QSize before = main->size();
    for (int i = 0; i < 6; ++i) {
        QMdiSubWindow *sub = main->mdiArea->addSubWindow(new Tbig(nullptr));
        sub->show();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(main->size(), before) << "opening the windows";
    // Each menu item is tried in turn, "til" twice. After every one the size must be unchanged,
    // and the minimum size hint must still fit inside it.
    for (const char *item : {"til", "cas", "arr", "til"}) {
        main->MenuClick(QLatin1String(item));
        QCoreApplication::processEvents();
        EXPECT_EQ(main->size(), before) << item;
        EXPECT_LE(main->minimumSizeHint().width(), before.width()) << item;
        EXPECT_LE(main->minimumSizeHint().height(), before.height()) << item;
    }
    // Deleting the main window may show a question box. Its answer is scripted in advance so the
    // test does not wait for input.
    boxes.answerNext(mrCancel);
    delete main;
}

} // namespace
