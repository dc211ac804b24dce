// Start-up settings, the login dialog and the cache load.

#include "books_fixture.h"

#include <bar_unit.h>
#include <books.h>
#include <datamodules.h>
#include <logo_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <sys/env.h>
#include <sys/password.h>
#include <ui/form.h>
#include <ui/messages.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sodium.h>

using namespace testing_support;

namespace {

// A program folder whose velta.ini names the server of this test run.
class LoginTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        ASSERT_TRUE(useProgramFolder(program.path()));
        AddFirstAdministrator(conn(), QStringLiteral("ADMIN"), QStringLiteral("right pass"));
        exec(QStringLiteral("UPDATE PAS_M SET emp_id = 'E001' WHERE pas_m_id = 'ADMIN'"));
        Env::setComputerName(QStringLiteral("WORKSTATION-OF-THE-SHIPPING-OFFICE-2"));  // longer than 20
        Env::setQuitter([this] { ++quits; });
    }
    void TearDown() override
    {
        delete dialog;
        Env::setComputerName(QString());
        Env::setQuitter(nullptr);
        BooksTest::TearDown();
    }
    Tlogo *open()
    {
        dialog = new Tlogo(nullptr);
        dialog->create();
        dialog->ComboBox->setCurrentIndex(dialog->ComboBox->findText(sharedBooks()));
        return dialog;
    }
    void type(const QString &user, const QString &pass)
    {
        dialog->USER_E->setEditText(user);
        dialog->pass_e->setText(pass);
    }
    int logins() { return scalar(QStringLiteral("SELECT count(*) FROM LOGO")).toInt(); }

    QTemporaryDir program;
    Tlogo *dialog = nullptr;
    int quits = 0;
    ScriptedMessages boxes;
};

TEST(Settings, MissingSectionGivesTheDefaults)
{
    QTemporaryDir dir;
    QFile(dir.path() + QStringLiteral("/velta.ini")).open(QIODevice::WriteOnly);
    ReadSettings(dir.path());
    EXPECT_TRUE(OtherMsg.Starting);
    EXPECT_EQ(AppMsg.SqlUser, QStringLiteral("db"));
    EXPECT_EQ(AppMsg.SqlPassword, QString());
    EXPECT_EQ(AppMsg.SqlServer, QString());
    EXPECT_TRUE(AppMsg.AppPath.endsWith(QLatin1Char('/')));
    EXPECT_EQ(AppMsg.BmpPath, AppMsg.AppPath + QStringLiteral("bmp/"));
    EXPECT_EQ(ServerSettings().driver, Driver::SQLite);
    EXPECT_EQ(ServerSettings().dataFolder, AppMsg.AppPath + QStringLiteral("data"));
    OtherMsg.Starting = false;
}

// How long a save waits for another workstation's lock: from the settings, ten
// seconds when they say nothing usable.
TEST(Settings, TheLockTimeoutComesFromTheSettings)
{
    struct Case { const char *line; int ms; } cases[] = {
        {"", 10000}, {"locktimeout=3", 3000}, {"locktimeout=0", 10000}, {"locktimeout=abc", 10000}, {"locktimeout=-5", 10000},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        QFile ini(dir.path() + QStringLiteral("/velta.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[connection]\n") + c.line + "\n");
        ini.close();
        ReadSettings(dir.path());
        EXPECT_EQ(ServerSettings().lockTimeoutMs, c.ms) << c.line;
    }
    OtherMsg.Starting = false;
}

TEST_F(LoginTest, ListsTheSetsOfBooksAndTheUsersOfThisComputerNewestFirst)
{
    exec(QStringLiteral("INSERT INTO LOGO (user_name, computer, logo_date) VALUES ('OLD', 'WORKSTATION-OF-THE-SHIPPING-OFFICE-2', '2024-01-01 08:00:00')"));
    exec(QStringLiteral("INSERT INTO LOGO (user_name, computer, logo_date) VALUES ('NEW', 'WORKSTATION-OF-THE-SHIPPING-OFFICE-2', '2024-06-01 08:00:00')"));
    exec(QStringLiteral("INSERT INTO LOGO (user_name, computer, logo_date) VALUES ('ELSE', 'OTHER', '2025-01-01 08:00:00')"));
    open();
    for (int i = 0; i < dialog->ComboBox->count(); ++i)
        EXPECT_TRUE(dialog->ComboBox->itemText(i).startsWith(QLatin1String("velta"), Qt::CaseInsensitive));
    dialog->FillUserList();
    ASSERT_EQ(dialog->USER_E->count(), 2);
    EXPECT_EQ(dialog->USER_E->itemText(0), QStringLiteral("NEW"));
    EXPECT_EQ(dialog->USER_E->currentText(), QStringLiteral("NEW"));
    EXPECT_EQ(dialog->computerName.size(), 36);
}

// The remembered user is selected when the dialog puts the focus on it: a code typed
// then replaces it, and the password box is left empty.
TEST_F(LoginTest, TypingReplacesTheRememberedUser)
{
    exec(QStringLiteral("INSERT INTO LOGO (user_name, computer, logo_date) VALUES ('NEW', 'WORKSTATION-OF-THE-SHIPPING-OFFICE-2', '2024-06-01 08:00:00')"));
    open();
    dialog->FillUserList();
    ASSERT_EQ(dialog->USER_E->currentText(), QStringLiteral("NEW"));
    dialog->pass_e->setText(QStringLiteral("left over"));
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    ASSERT_TRUE(dialog->USER_E->hasFocus());
    EXPECT_TRUE(dialog->pass_e->text().isEmpty());
    EXPECT_EQ(dialog->USER_E->lineEdit()->selectedText(), QStringLiteral("NEW"));
    TypeKey(dialog->USER_E, Qt::Key_A, QStringLiteral("a"));
    TypeKey(dialog->USER_E, Qt::Key_D, QStringLiteral("d"));
    EXPECT_EQ(dialog->USER_E->currentText(), QStringLiteral("AD"));
    // back in the box from the password, the whole code is selected again
    dialog->pass_e->setFocus();
    dialog->USER_E->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialog->USER_E->lineEdit()->selectedText(), QStringLiteral("AD"));
}

TEST_F(LoginTest, WrongPasswordOrUserIsRefusedAndWritesNothing)
{
    open();
    struct Case { const char *user; const char *pass; } cases[] = {
        {"ADMIN", "wrong"}, {"NOBODY", "right pass"}, {"ADMIN", "x' or '1'='1"}, {"x' or '1'='1", "x' or '1'='1"}, {"ADMIN", ""},
    };
    for (const auto &c : cases) {
        boxes.clear();
        type(QString::fromUtf8(c.user), QString::fromUtf8(c.pass));
        dialog->okClick();
        ASSERT_EQ(boxes.shown().size(), 1) << c.user << "/" << c.pass;
        EXPECT_EQ(boxes.lastText(), QStringLiteral("密码或使用者代号错误！"));
        EXPECT_EQ(boxes.shown()[0].type, MsgType::Error);
        EXPECT_EQ(dialog->modalResult(), 0);
    }
    EXPECT_EQ(logins(), 0);
    EXPECT_TRUE(AppMsg.UserId.isEmpty());
}

TEST_F(LoginTest, FirstLoginFromAComputerWritesOneRowAndTheNextUpdatesIt)
{
    Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(9, 30)); });
    open();
    type(QStringLiteral("ADMIN"), QStringLiteral("  right pass  "));
    dialog->okClick();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(dialog->modalResult(), mrOk);
    EXPECT_EQ(AppMsg.UserId, QStringLiteral("ADMIN"));
    EXPECT_EQ(AppMsg.EmpId, QStringLiteral("E001"));
    EXPECT_EQ(AppMsg.DbName, sharedBooks());
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM LOGO WHERE computer = 'WORKSTATION-OF-THE-SHIPPING-OFFICE-2' "
                                    "AND logo_date = '%1'").arg(Connection::dateText(QDateTime(QDate(2024, 3, 15), QTime(9, 30))))).toInt(), 1);
    EXPECT_TRUE(cache->pas_d->active());  // the caches were loaded
    delete dialog;
    dialog = nullptr;
    Env::setClock([] { return QDateTime(QDate(2024, 3, 16), QTime(8, 0)); });
    open();
    type(QStringLiteral("ADMIN"), QStringLiteral("right pass"));
    dialog->okClick();
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM LOGO WHERE logo_date = '%1'").arg(Connection::dateText(QDateTime(QDate(2024, 3, 16), QTime(8, 0))))).toInt(), 1);
    Env::setClock(nullptr);
}

TEST_F(LoginTest, BlanksAroundTheUserCodeAreNotPartOfTheUser)
{
    // the user is the one the rights rows name, with the rights they give
    for (const char *typed : {" ADMIN", "ADMIN ", "\u3000ADMIN\t"}) {
        SCOPED_TRACE(typed);
        open();
        type(QString::fromUtf8(typed), QStringLiteral("right pass"));
        dialog->okClick();
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
        EXPECT_EQ(dialog->modalResult(), mrOk);
        EXPECT_EQ(AppMsg.UserId, QStringLiteral("ADMIN"));
        EXPECT_TRUE(HasRight(AppMsg.UserId, QStringLiteral("101")));
        delete dialog;
        dialog = nullptr;
    }
    // one computer, one user: a single row, under the user's code
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM LOGO WHERE user_name = 'ADMIN'")).toInt(), 1);
    EXPECT_EQ(logins(), 1);
}

// A control character typed or pasted into the user code is refused with the login's
// own message before any statement is made; a quote is a character of a code like any
// other. The login writes nothing and stays open either way.
TEST_F(LoginTest, AControlCharacterInTheUserCodeIsRefusedBeforeAnyStatement)
{
    open();
    QStringList sent;
    const QString refused = QStringLiteral("用户名含有控制字符，不能接受");
    const QString wrong = QStringLiteral("密码或使用者代号错误！");
    // fragment: some letters of the code that no statement's text may hold
    struct Case { QString user; QString box; QString fragment; } cases[] = {
        {QStringLiteral("AD") + QChar(0) + QStringLiteral("MIN"), refused, QStringLiteral("MIN")},
        {QStringLiteral("ADMIN") + QChar(0), refused, QStringLiteral("ADMIN")},
        {QChar(0) + QStringLiteral("' or '1'='1"), refused, QStringLiteral("or")},
        {QStringLiteral("AD\x01MIN"), refused, QStringLiteral("MIN")},
        {QStringLiteral("AD\x1b[0mMIN"), refused, QStringLiteral("MIN")},
        {QStringLiteral("AD\tMIN"), refused, QStringLiteral("MIN")},
        {QStringLiteral("AD\nMIN"), refused, QStringLiteral("MIN")},
        {QStringLiteral("AD") + QChar(0x7f), refused, QStringLiteral("AD")},
        {QStringLiteral("O'BRIEN"), wrong, QStringLiteral("BRIEN")},
        {QStringLiteral("QZX'--"), wrong, QStringLiteral("QZX")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.toUtf8().toHex().toStdString());
        boxes.clear();
        type(c.user, QStringLiteral("right pass"));
        sent.clear();
        cache->conn->beforeStatement = [&sent](const QString &s) { sent << s; };
        EXPECT_NO_THROW(dialog->okClick());
        cache->conn->beforeStatement = nullptr;
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.lastText(), c.box);
        EXPECT_EQ(boxes.shown()[0].type, MsgType::Error);
        EXPECT_EQ(dialog->modalResult(), 0);
        if (c.box == refused) EXPECT_TRUE(sent.isEmpty()) << sent.join(QLatin1Char('|')).toStdString();
        else EXPECT_FALSE(sent.isEmpty());
        // what was typed reaches no statement's text
        for (const QString &s : std::as_const(sent)) EXPECT_FALSE(s.contains(c.fragment)) << s.toStdString();
    }
    EXPECT_EQ(logins(), 0);
    EXPECT_TRUE(AppMsg.UserId.isEmpty());
    // the same dialog then logs the right user in
    boxes.clear();
    type(QStringLiteral("ADMIN"), QStringLiteral("right pass"));
    dialog->okClick();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(dialog->modalResult(), mrOk);
    EXPECT_EQ(logins(), 1);
}

// A user whose code holds a quote logs in by it: the code is a value, not SQL.
TEST_F(LoginTest, AUserCodeWithAQuoteLogsIn)
{
    AddFirstAdministrator(conn(), QStringLiteral("O'BRIEN"), QStringLiteral("pw"));
    open();
    type(QStringLiteral("O'BRIEN"), QStringLiteral("pw"));
    dialog->okClick();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(AppMsg.UserId, QStringLiteral("O'BRIEN"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM LOGO WHERE user_name = 'O''BRIEN'")).toInt(), 1);
    // and is first in the user list of this computer the next time
    delete dialog;
    dialog = nullptr;
    open();
    EXPECT_EQ(dialog->USER_E->itemText(0), QStringLiteral("O'BRIEN"));
}

// The first administrator of a new set of books is refused a control character too.
TEST_F(LoginTest, TheFirstAdministratorsCodeRefusesAControlCharacter)
{
    for (const QString &code : {QStringLiteral("AD") + QChar(0) + QStringLiteral("M"), QStringLiteral("AD\x01M")}) {
        try {
            AddFirstAdministrator(conn(), code, QStringLiteral("pw"));
            ADD_FAILURE() << "accepted";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), QStringLiteral("管理员代号含有控制字符，不能接受"));
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PAS_M")).toInt(), 1);
}

TEST_F(LoginTest, NoSetOfBooksChosenGivesTheHint)
{
    open();
    dialog->ComboBox->clear();
    type(QStringLiteral("ADMIN"), QStringLiteral("right pass"));
    dialog->okClick();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("提示：请选择数据库！！如果数据库选项为空，请选择 ‘ 新建套帐 ’ 建立新的数据库！！"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    EXPECT_EQ(logins(), 0);
}

TEST_F(LoginTest, CancelEndsTheProgram)
{
    open();
    dialog->exitClick();
    EXPECT_EQ(dialog->modalResult(), mrCancel);
    EXPECT_EQ(quits, 1);
}

TEST_F(LoginTest, UnreachableServerEndsTheProgramWithItsMessage)
{
    if (onPostgres()) AppMsg.SqlServer = QStringLiteral("/nonexistent-socket-dir:1");
    else AppMsg.SqlServer = QStringLiteral("/proc/no/such/folder");
    open();
    // the fixed text naming the server the settings name, then which folder or server and why
    const QString first = onPostgres()
                              ? QStringLiteral("无法连接到数据库,请确保网络中已安装PostgreSQL服务器(/nonexistent-socket-dir:1)且服务已经启动！！")
                              : QStringLiteral("无法连接到数据库,请确保数据目录 /proc/no/such/folder 存在且本程序可以读写！！");
    EXPECT_TRUE(boxes.lastText().startsWith(first + QStringLiteral("\n\n"))) << qPrintable(boxes.lastText());
    EXPECT_FALSE(boxes.lastText().contains(QLatin1String("MS SQL"))) << qPrintable(boxes.lastText());
    EXPECT_TRUE(boxes.lastText().contains(onPostgres() ? QStringLiteral("无法连接数据库服务器") : QStringLiteral("/proc/no/such/folder")))
        << qPrintable(boxes.lastText());
    EXPECT_EQ(quits, 1);
}

TEST_F(LoginTest, CacheLoadRunsItsStepsAndAFailureClosesTheProgressWindow)
{
    conn()->open();
    // a stock check left the products set narrowed to one product: the refresh drops that
    OpenSQL(m0->pds, QStringLiteral("select * from PDS where pds_id = 'NONE'"));
    LoadCache();
    EXPECT_TRUE(bar.isNull());
    for (DataSet *ds : {cache->dismenu, cache->emp, cache->cur, cache->com, cache->uni, cache->dep, cache->pas_d, cache->glo,
                        cache->stk, cache->bnk, cache->pds, cache->cus, cache->sen, cache->mak, cache->pro, cache->mou,
                        m0->emp, m0->cur, m0->com, m0->uni, m0->dep, m0->pas_d, m0->glo, m0->stk, m0->sen,
                        m0->mak, m0->pro, m0->mou})
        EXPECT_TRUE(ds->active()) << ds->objectName().toStdString();
    // the wide product and customer rows are read when a window asks for some, never
    // whole at login; the codes and names the windows show are
    for (DataSet *ds : {m0->pds, m0->cus}) EXPECT_FALSE(ds->active()) << ds->objectName().toStdString();
    EXPECT_EQ(m0->pds->sql(), QStringLiteral("select * from PDS "));
    EXPECT_EQ(m0->cus->sql(), QStringLiteral("select * from CUS "));
    EXPECT_EQ(cache->pds->fieldCount(), 3);
    EXPECT_EQ(cache->emp->sql(), QStringLiteral("select *  from EMP "));
    EXPECT_EQ(cache->cus->sql(), QStringLiteral("select cus_id,cus_name from CUS "));
    EXPECT_EQ(m0->mou->sql(), QStringLiteral("select * from mou "));
    // a step that fails: the error reaches the caller and the progress window is gone
    exec(QStringLiteral("ALTER TABLE MOU RENAME TO MOU_GONE"));
    EXPECT_THROW(LoadCache(), DbError);
    EXPECT_TRUE(bar.isNull());
    exec(QStringLiteral("ALTER TABLE MOU_GONE RENAME TO MOU"));
}

// The program's second copies of the small tables come from the rows the load already
// read: each statement runs once, and every set holds what its statement reads.
TEST_F(LoginTest, CacheLoadRunsEachStatementOnceAndEverySetHoldsItsRows)
{
    conn()->open();
    exec(QStringLiteral("INSERT INTO MAK (mak_id, mak_name, style) VALUES ('M1', '甲厂', '内'), ('M2', '乙厂', '外')"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('KG', '公斤', 1.5)"));
    QStringList sent;
    conn()->beforeStatement = [&sent](const QString &sql) { sent << sql.simplified().toLower(); };
    LoadCache();
    conn()->beforeStatement = nullptr;
    for (const QString &sql : sent) EXPECT_EQ(sent.count(sql), 1) << sql.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("select * from mak")));
    const int makers = count(QStringLiteral("MAK"));
    ASSERT_GE(makers, 2);
    for (DataSet *ds : {cache->mak, m0->mak}) {
        EXPECT_EQ(ds->recordCount(), makers) << ds->objectName().toStdString();
        EXPECT_EQ(ds->lookup(QStringLiteral("mak_id"), QStringLiteral("M2"), QStringLiteral("mak_name")).toString(), QStringLiteral("乙厂"));
    }
    for (DataSet *ds : {cache->uni, m0->uni}) {
        EXPECT_EQ(ds->recordCount(), count(QStringLiteral("UNI")));
        EXPECT_DOUBLE_EQ(ds->lookup(QStringLiteral("uni_id"), QStringLiteral("KG"), QStringLiteral("rate")).toDouble(), 1.5);
    }
    // the second copy is a set of its own: what a window does to it leaves the first alone
    ASSERT_TRUE(m0->mak->locate(QStringLiteral("mak_id"), QStringLiteral("M1")));
    m0->mak->edit();
    m0->mak->fieldByName(QStringLiteral("mak_name"))->setAsString(QStringLiteral("丙厂"));
    m0->mak->post();
    EXPECT_EQ(cache->mak->lookup(QStringLiteral("mak_id"), QStringLiteral("M1"), QStringLiteral("mak_name")).toString(), QStringLiteral("甲厂"));
    m0->mak->cancelBatch();
    exec(QStringLiteral("DELETE FROM MAK WHERE mak_id IN ('M1', 'M2')"));
    exec(QStringLiteral("DELETE FROM UNI WHERE uni_id = 'KG'"));
}

// A hash stored at an older, dearer cost still lets its user in; that login writes it
// again at today's cost, and a refused one writes nothing.
TEST_F(LoginTest, AHashOfAnotherCostStillVerifiesAndTheLoginWritesItAgain)
{
    ASSERT_GE(sodium_init(), 0);
    char old[crypto_pwhash_STRBYTES];
    const QByteArray pw("old pass");
    ASSERT_EQ(crypto_pwhash_str(old, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE), 0);
    const QString oldHash = QString::fromLatin1(old);
    exec(QStringLiteral("UPDATE PAS_M SET pass = '%1' WHERE pas_m_id = 'ADMIN'").arg(oldHash));
    EXPECT_TRUE(passwordNeedsRehash(oldHash));
    const QString fresh = hashPassword(QStringLiteral("a new one"));
    EXPECT_FALSE(passwordNeedsRehash(fresh));
    // at least OWASP's least for argon2id: 19 MiB, two passes
    EXPECT_TRUE(fresh.startsWith(QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$"))) << fresh.toStdString();
    EXPECT_TRUE(verifyPassword(fresh, QStringLiteral("a new one")));
    EXPECT_FALSE(verifyPassword(fresh, QStringLiteral("a new on")));

    open();
    type(QStringLiteral("ADMIN"), QStringLiteral("wrong"));
    dialog->okClick();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("密码或使用者代号错误！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT pass FROM PAS_M WHERE pas_m_id = 'ADMIN'")).toString(), oldHash);
    boxes.clear();
    type(QStringLiteral("ADMIN"), QStringLiteral("old pass"));
    dialog->okClick();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(dialog->modalResult(), mrOk);
    const QString now = scalar(QStringLiteral("SELECT pass FROM PAS_M WHERE pas_m_id = 'ADMIN'")).toString();
    EXPECT_NE(now, oldHash);
    EXPECT_FALSE(passwordNeedsRehash(now));
    EXPECT_TRUE(verifyPassword(now, QStringLiteral("old pass")));
    EXPECT_FALSE(verifyPassword(now, QStringLiteral("right pass")));
    // and the next login reads it as it stands
    delete dialog;
    dialog = nullptr;
    open();
    type(QStringLiteral("ADMIN"), QStringLiteral("old pass"));
    dialog->okClick();
    EXPECT_EQ(dialog->modalResult(), mrOk);
    EXPECT_EQ(scalar(QStringLiteral("SELECT pass FROM PAS_M WHERE pas_m_id = 'ADMIN'")).toString(), now);
}

} // namespace
