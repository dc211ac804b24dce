// Users and rights, a new set of books, and the menu-hiding list.

#include "books_fixture.h"

#include <books.h>
#include <create_db_unit.h>
#include <datamodules.h>
#include <dismenu_unit.h>
#include <find_unit.h>
#include <mdi_unit.h>
#include <pas_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <db/server.h>
#include <sys/actions.h>
#include <sys/env.h>
#include <sys/password.h>
#include <QSqlQuery>
#include <ui/messages.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace testing_support;

namespace {

// Every test runs with a temporary program folder, one administrator ADMIN whose password is boss,
// the employee E001, and the session set to ADMIN and E001; LoadCache comes last, so it reads the
// rights of that user.
class RightsTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        ASSERT_TRUE(useProgramFolder(program.path()));
        AddFirstAdministrator(conn(), QStringLiteral("ADMIN"), QStringLiteral("boss"));
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E001', '王小明')"));
        AppMsg.UserId = QStringLiteral("ADMIN");
        AppMsg.EmpId = QStringLiteral("E001");
        LoadCache();
    }
    void TearDown() override
    {
        // Either window may still be null here; deleting null does nothing.
        delete window;
        delete mainWindow;
        BooksTest::TearDown();
    }
    Tpas *openRights()
    {
        window = new Tpas(nullptr);
        window->create();
        return window;
    }
    // The picker: tick the functions of these codes, then OK.
    void pick(const QStringList &codes, QStringList *offered = nullptr)
    {
        // The answer goes to the next modal, which must be the function picker: each enabled
        // item's code is added to offered, items whose code is in codes are ticked, and BitBtn1
        // accepts.
        modals.onNext([codes, offered](QWidget *w) {
            auto *p = static_cast<Tfunsel *>(w);
            for (QListWidget *l : p->lists())
                for (int i = 0; i < l->count(); ++i) {
                    QListWidgetItem *it = l->item(i);
                    if (offered && (it->flags() & Qt::ItemIsEnabled)) *offered << it->data(Qt::UserRole).toString();
                    if (codes.contains(it->data(Qt::UserRole).toString())) it->setCheckState(Qt::Checked);
                }
            p->BitBtn1->click();
            return int(mrOk);
        });
    }
    QTemporaryDir program;
    Tpas *window = nullptr;
    Tmdi *mainWindow = nullptr;
    ScriptedMessages boxes;
    ScriptedModals modals;
};

TEST_F(RightsTest, NewUserWithTwoFunctionsSeesExactlyThose)
{
    openRights();
    window->Add->click();
    EXPECT_EQ(window->pas_m->fieldByName(QStringLiteral("emp_id"))->asString(), QStringLiteral("E001"));  // the admin's own
    window->pas_m->fieldByName(QStringLiteral("pas_m_id"))->setAsString(QStringLiteral("CLERK2"));
    // The password holds a quote; the login below shows it is kept, not stripped.
    window->pass->setText(QStringLiteral("it's mine"));
    window->pass2->setText(QStringLiteral("it's mine"));
    pick({QStringLiteral("201"), QStringLiteral("303")});
    // Opens the picker that pick answers, adding one rights row for each ticked function.
    window->DBGridExtEditButtonClick();
    ASSERT_EQ(window->pas_d->recordCount(), 2);
    window->Post->click();
    // A successful save returns the window to mode n; on failure the last message is printed.
    EXPECT_EQ(window->mode, QStringLiteral("n")) << boxes.lastText().toStdString();
    // New rights rows are stored enabled, with right a and reagree set to Y.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PAS_D WHERE pas_m_id = 'CLERK2' AND enable = 'Y' AND a = 'Y' AND reagree = 'Y'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT fun_name FROM PAS_D WHERE pas_m_id = 'CLERK2' AND fun_id = '303'")).toString(), QStringLiteral("客户订单"));
    const QString stored = scalar(QStringLiteral("SELECT pass FROM PAS_M WHERE pas_m_id = 'CLERK2'")).toString();
    // The stored password does not hold the typed one as plain text.
    EXPECT_FALSE(stored.contains(QLatin1String("mine")));

    // the new user logs in and sees those two
    QString emp;
    EXPECT_TRUE(CheckLogin(emp, conn()->settings().database, QStringLiteral("CLERK2"), QStringLiteral("it's mine")));
    // Without the quote the login fails.
    EXPECT_FALSE(CheckLogin(emp, conn()->settings().database, QStringLiteral("CLERK2"), QStringLiteral("its mine")));
    AppMsg.UserId = QStringLiteral("CLERK2");
    LoadCache();
    mainWindow = new Tmdi(nullptr);
    mainWindow->create();
    mainWindow->Activate();
    int enabledRights = 0;
    // Counts the menu entries that need rights and are enabled: only cur_m and ord_m, the items
    // for the two picked codes.
    for (const MenuEntry &e : MainMenuEntries())
        if (e.rights && mainWindow->item(QLatin1String(e.name))->isEnabled()) ++enabledRights;
    EXPECT_EQ(enabledRights, 2);
    EXPECT_TRUE(mainWindow->item(QStringLiteral("cur_m"))->isEnabled());
    EXPECT_TRUE(mainWindow->item(QStringLiteral("ord_m"))->isEnabled());
}

TEST_F(RightsTest, EnableCascadesAndADoubleClickTogglesOneRight)
{
    openRights();
    window->Add->click();
    window->pas_m->fieldByName(QStringLiteral("pas_m_id"))->setAsString(QStringLiteral("U2"));
    pick({QStringLiteral("201")});
    window->DBGridExtEditButtonClick();
    Field *enable = window->pas_d->fieldByName(QStringLiteral("enable"));
    window->pas_d->edit();
    // Setting enable to N sets every right column to N.
    enable->setAsString(QStringLiteral("N"));
    for (const char *c : RightColumns) EXPECT_EQ(window->pas_d->fieldByName(QLatin1String(c))->asString(), QStringLiteral("N")) << c;
    // Column 3 of the grid is the a right.
    window->DBGridExt->setCurrentIndex(window->DBGridExt->model()->index(0, 3));  // column "a"
    // The double-click turns a back to Y alone; m, like the others, stays N.
    window->DBGridExtDblClick();
    EXPECT_EQ(window->pas_d->fieldByName(QStringLiteral("a"))->asString(), QStringLiteral("Y"));
    EXPECT_EQ(window->pas_d->fieldByName(QStringLiteral("m"))->asString(), QStringLiteral("N"));
    // A lowercase y is taken as Y and sets every right column back to Y.
    enable->setAsString(QStringLiteral("y"));
    for (const char *c : RightColumns) EXPECT_EQ(window->pas_d->fieldByName(QLatin1String(c))->asString(), QStringLiteral("Y")) << c;
}

TEST_F(RightsTest, DuplicateUserAndUnknownEmployeeAreRefused)
{
    openRights();
    window->Add->click();
    Field *id = window->pas_m->fieldByName(QStringLiteral("pas_m_id"));
    // admin matches the existing ADMIN, so the duplicate check ignores case; the refusal leaves
    // the field null.
    EXPECT_THROW(id->setAsString(QStringLiteral("admin")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("本代号重复 !!!"));
    EXPECT_TRUE(id->isNull());
    // An employee code not in EMP is refused and the field keeps E001.
    EXPECT_THROW(window->pas_m->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E999")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("该代号不存在於员工主档!"));
    EXPECT_EQ(window->pas_m->fieldByName(QStringLiteral("emp_id"))->asString(), QStringLiteral("E001"));
    // required inputs, in their order
    window->pas_m->fieldByName(QStringLiteral("emp_id"))->setAsString(QString());
    window->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("使用代号一定要输入!!"));
    // The field and its box both get the value before each save.
    id->setAsString(QStringLiteral("NEWONE"));
    window->pas_m_id->setText(QStringLiteral("NEWONE"));
    window->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("员工代号一定要输入!!"));
    window->pas_m->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E001"));
    window->emp_id->setText(QStringLiteral("E001"));
    window->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("功能代号一定要输入!!"));
    // A save that stops on a missing input leaves the window adding and writes nothing: only ADMIN
    // is in PAS_M.
    EXPECT_EQ(window->mode, QStringLiteral("a"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PAS_M")).toInt(), 1);
}

TEST_F(RightsTest, UserCodesAreStoredWithoutBlanksAtTheirEndsAndLogIn)
{
    openRights();
    // typed in the box, or pasted with a tab or an ideographic blank
    const char *typed[] = {" LEAD", "LEAD2  ", "\tLEAD3", "\u3000LEAD4\u3000"};
    const char *stored[] = {"LEAD", "LEAD2", "LEAD3", "LEAD4"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(typed[i]);
        window->Add->click();
        // setTypedText fills the box as typing would.
        window->pas_m_id->setTypedText(QString::fromUtf8(typed[i]));
        window->pas_m->updateRecord();  // the box hands its text over as the focus leaves it
        window->pass->setText(QStringLiteral("pw"));
        window->pass2->setText(QStringLiteral("pw"));
        pick({QStringLiteral("201")});
        window->DBGridExtEditButtonClick();
        // Cleared so that a failed save shows only its own message.
        boxes.clear();
        window->Post->click();
        ASSERT_EQ(window->mode, QStringLiteral("n")) << boxes.lastText().toStdString();
        const QString code = QString::fromUtf8(stored[i]);
        // Tabs and plain or ideographic blanks at either end are gone from the stored code.
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PAS_M WHERE pas_m_id = '%1'").arg(code)).toInt(), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PAS_D WHERE pas_m_id = '%1' AND fun_id = '201'").arg(code)).toInt(), 1);
        QString emp;
        // UserCode trims what was typed the same way, so the login finds the stored code.
        EXPECT_TRUE(CheckLogin(emp, conn()->settings().database, UserCode(QString::fromUtf8(typed[i])), QStringLiteral("pw")));
    }
    // ADMIN and the four new users.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PAS_M")).toInt(), 5);
    // an existing code with a blank before it is the same code
    window->Add->click();
    boxes.clear();
    // A leading blank is trimmed before the duplicate check, so this is ADMIN again.
    EXPECT_THROW(window->pas_m->fieldByName(QStringLiteral("pas_m_id"))->setAsString(QStringLiteral(" ADMIN")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("本代号重复 !!!"));
}

// A code typed and saved without leaving its box is checked at the save, with the
// window's own message; a code another workstation took meanwhile fails the save
// with the reason.
TEST_F(RightsTest, ATakenUserCodeSaysSoAtTheSave)
{
    openRights();
    window->Add->click();
    pick({QStringLiteral("201")});
    window->DBGridExtEditButtonClick();
    window->pas_m_id->setTypedText(QStringLiteral("admin"));  // typed, the box not left
    window->Post->click();
    // When the box was never left, the save checks the code itself and gives the same message the
    // field does.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("本代号重复 !!!"));
    EXPECT_EQ(window->mode, QStringLiteral("a"));
    EXPECT_EQ(count(QStringLiteral("PAS_M")), 1);
    window->pas_m->fieldByName(QStringLiteral("pas_m_id"))->setAsString(QStringLiteral("CLERK3"));
    // The field check passes, then another workstation stores CLERK3 before the save.
    secondConnection()->execute(QStringLiteral("INSERT INTO PAS_M (pas_m_id, emp_id) VALUES ('CLERK3', 'E001')"));
    boxes.clear();
    window->Post->click();
    // The server's refusal becomes an error message that gives the reason, and the window stays
    // adding.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机存档失败 !!\n该代号已经存在，请换一个代号。"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(window->mode, QStringLiteral("a"));
    // No rights rows are left for CLERK3 when its master row fails.
    EXPECT_EQ(count(QStringLiteral("PAS_D"), QStringLiteral("pas_m_id = 'CLERK3'")), 0);
}

TEST_F(RightsTest, PasswordIsNeverShownNorSearched)
{
    openRights();
    OpenSQL(window->pas_m, QStringLiteral("select * from PAS_M"));
    // The password field is hidden.
    EXPECT_FALSE(window->pas_m->fieldByName(QStringLiteral("pass"))->visible());
    QStringList offered;
    modals.onNext([&offered](QWidget *w) {
        auto *f = static_cast<Tfind *>(w);
        // Collects every search field the find window offers and every grid header; the window is
        // cancelled, so nothing is searched.
        for (int i = 0; i < f->ComboBox->count(); ++i) offered << f->ComboBox->itemText(i);
        for (int c = 0; c < f->DBGrid->model()->columnCount(); ++c)
            offered << f->DBGrid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return int(mrCancel);
    });
    window->Search->click();
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_FALSE(offered.contains(QStringLiteral("使用密码")));
    EXPECT_FALSE(offered.contains(QStringLiteral("pass")));
    // The user name caption is there, so the lists were read.
    EXPECT_TRUE(offered.contains(QStringLiteral("使用者名*")));
}

TEST_F(RightsTest, PickerDoesNotOfferFunctionsTheUserHas)
{
    openRights();
    OpenSQL(window->pas_m, Format(sel_PAS_M, {QStringLiteral("ADMIN")}));
    window->pas_m->first();
    // ADMIN starts with rights to every function, more than 90 rows.
    EXPECT_GT(window->pas_d->recordCount(), 90);
    exec(QStringLiteral("DELETE FROM PAS_D WHERE pas_m_id = 'ADMIN' AND fun_id IN ('201', '303')"));
    exec(QStringLiteral("UPDATE PAS_M SET post = NULL, emp_id = 'E001'"));  // an approved user cannot be changed
    OpenSQL(window->pas_m, Format(sel_PAS_M, {QStringLiteral("ADMIN")}));
    // Both sets are reopened so the window sees the rows changed behind its back.
    OpenSQL(window->pas_d, Format(sel_PAS_D, {QStringLiteral("ADMIN")}));
    window->Modify->click();
    QStringList offered;
    pick({QStringLiteral("201")}, &offered);
    window->DBGridExtEditButtonClick();
    offered.sort();
    // Only the two functions ADMIN lacks are offered.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("201"), QStringLiteral("303")}));
    window->Post->click();
    EXPECT_EQ(window->mode, QStringLiteral("n")) << boxes.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM PAS_D WHERE pas_m_id = 'ADMIN' AND fun_id = '201'")).toInt(), 1);
}

TEST_F(RightsTest, HiddenMenuCodesAreKeptWhenTheListIsSavedAgain)
{
    mainWindow = new Tmdi(nullptr);
    mainWindow->create();
    mainWindow->Activate();
    // Each call opens the menu-hiding window, double-clicks every tree node whose code is listed,
    // saves, deletes the window and applies the hidden list to the main menu again.
    auto mark = [this](const QStringList &codes) {
        DisMenu = new TDisMenu(nullptr);
        DisMenu->create();
        // Walks the whole tree depth first, so codes inside nested groups are reached.
        std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
            for (int i = 0; i < n->childCount(); ++i) {
                QTreeWidgetItem *c = n->child(i);
                if (codes.contains(c->data(0, Qt::UserRole).toString())) {
                    DisMenu->Tmenu->setCurrentItem(c);
                    DisMenu->TmenuDblClick();
                }
                walk(c);
            }
        };
        walk(DisMenu->root);
        // BsaveClick returns true when the save succeeded.
        EXPECT_TRUE(DisMenu->BsaveClick());
        delete DisMenu.data();
        mainWindow->Activate();
    };
    mark({QStringLiteral("303"), QStringLiteral("322")});
    EXPECT_FALSE(mainWindow->item(QStringLiteral("ord_m"))->isVisible());
    EXPECT_FALSE(mainWindow->item(QStringLiteral("i_i_m"))->isVisible());
    // The second save marks only 313, yet 303 and 322 stay hidden.
    mark({QStringLiteral("313")});
    EXPECT_FALSE(mainWindow->item(QStringLiteral("pur_m"))->isVisible());
    QStringList stored;
    QSqlQuery q(conn()->database());
    q.exec(QStringLiteral("SELECT func_id FROM DISMENU ORDER BY func_id"));
    while (q.next()) stored << q.value(0).toString();
    // All three are stored: a list saved again keeps the codes saved before.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("303"), QStringLiteral("313"), QStringLiteral("322")}));
}

// A save of the hidden codes that fails is rolled back without a word when another
// workstation changed the list meanwhile, as ever; but a server that cannot be
// reached is told, or the developer would take the codes for stored.
TEST_F(RightsTest, AMenuHidingSaveThatCannotReachTheServerSaysSoAndAnyOtherFailureStaysQuiet)
{
    mainWindow = new Tmdi(nullptr);
    mainWindow->create();
    mainWindow->Activate();
    struct Case {
        const char *what;
        std::function<void()> fail;
        QStringList told;
        QStringList stored;
    };
    // A deletion by another connection makes the save fail with no message and leaves the table as
    // that connection left it, empty; an unreachable server raises one error message and leaves
    // 313 stored.
    const Case cases[] = {
        {"another workstation took the hidden code back meanwhile",
         [this] { secondConnection()->execute(QStringLiteral("DELETE FROM DISMENU")); }, {}, {}},
        {"the server gone",
         [this] {
             // From here every statement on the test connection fails as unreachable.
             conn()->beforeStatement = [](const QString &) {
                 throw DbError(QStringLiteral("server closed the connection unexpectedly"), DbFailure::Unreachable);
             };
         },
         {QStringLiteral("无法连接服务器，请检查网络或通知管理员。")}, {QStringLiteral("313")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClerkAction::begin();
        // Each case starts with 313 as the only hidden code.
        exec(QStringLiteral("DELETE FROM DISMENU"));
        exec(QStringLiteral("INSERT INTO DISMENU (func_id) VALUES ('313')"));
        cache->dismenu->close();
        DisMenu = new TDisMenu(nullptr);
        DisMenu->create();
        // 303 marked hidden as well
        QTreeWidgetItem *item = nullptr;
        // Only a leaf with code 303 is taken, never a group node.
        for (QTreeWidgetItemIterator it(DisMenu->Tmenu); *it && !item; ++it)
            if ((*it)->childCount() == 0 && (*it)->data(0, Qt::UserRole).toString() == QLatin1String("303")) item = *it;
        ASSERT_TRUE(item);
        DisMenu->Tmenu->setCurrentItem(item);
        DisMenu->TmenuDblClick();
        boxes.clear();
        // The failure is set up after the marking and before the save.
        c.fail();
        EXPECT_FALSE(DisMenu->BsaveClick());
        // Cleared before the table is read back, or that read would fail too.
        conn()->beforeStatement = nullptr;
        EXPECT_EQ(boxes.texts(), c.told);
        // Any message shown must be an error.
        for (const ShownMessage &m : boxes.shown()) EXPECT_EQ(m.type, MsgType::Error);
        delete DisMenu.data();
        ClerkAction::begin();
        QStringList stored;
        QSqlQuery q(conn()->database());
        q.exec(QStringLiteral("SELECT func_id FROM DISMENU ORDER BY func_id"));
        while (q.next()) stored << q.value(0).toString();
        EXPECT_EQ(stored, c.stored);
    }
}

TEST_F(RightsTest, DeveloperPasswordComesFromTheSettings)
{
    EXPECT_FALSE(DeveloperPasswordMatches(QString()));  // none set: nobody
    QFile ini(AppMsg.AppPath + QStringLiteral("velta.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    // The setting holds the result of hashPassword, not the password itself.
    ini.write(QStringLiteral("[developer]\npassword=%1\n").arg(hashPassword(QStringLiteral("dev pw"))).toUtf8());
    ini.close();
    EXPECT_TRUE(DeveloperPasswordMatches(QStringLiteral("dev pw")));
    EXPECT_FALSE(DeveloperPasswordMatches(QStringLiteral("dev")));
    // the way in: the prompt, then the window only for the right password
    auto answer = [this](const QString &typed) {
        // Answers the next modal, the password prompt, with the given text.
        modals.onNext([typed](QWidget *w) {
            static_cast<Tpass *>(w)->edit1->setText(typed);
            return int(mrOk);
        });
    };
    answer(QStringLiteral("wrong"));
    // A wrong password opens no window.
    OpenMenuHiding(nullptr);
    EXPECT_TRUE(DisMenu.isNull());
    answer(QStringLiteral("dev pw"));
    OpenMenuHiding(nullptr);
    ASSERT_FALSE(DisMenu.isNull());
    // The right password opens the menu-hiding window.
    EXPECT_EQ(DisMenu->caption(), QStringLiteral("菜单隐现管理(只限开发人员)"));
    delete DisMenu.data();
}

// Adds the creation script, copied from the schema resource to db.dll in the program folder, and
// drops the set of books velta_t6new after each test.
class CreateBooksTest : public RightsTest {
protected:
    void SetUp() override
    {
        RightsTest::SetUp();
        QFile::copy(QStringLiteral(":/db/schema.sql"), AppMsg.AppPath + QStringLiteral("db.dll"));
    }
    void TearDown() override
    {
        // Dropped whether or not the test made it; a failure here is ignored.
        try { BooksServer::create(ServerSettings())->dropBooks(QStringLiteral("velta_t6new")); } catch (...) {}
        delete dialog;
        RightsTest::TearDown();
    }
    // Types the name and the administrator boss, with the same password twice.
    void fill(const QString &name)
    {
        dialog->Edit1->setText(name);
        dialog->AdminUser->setText(QStringLiteral("boss"));
        dialog->AdminPass->setText(QStringLiteral("first pw"));
        dialog->AdminPass2->setText(QStringLiteral("first pw"));
    }
    Tcreate_db_f *dialog = nullptr;
};

TEST_F(CreateBooksTest, NewSetOfBooksAppearsWithEveryTableAndItsAdministrator)
{
    dialog = new Tcreate_db_f(nullptr);
    dialog->create();
    // The name box starts at 01.
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("01"));
    fill(QStringLiteral("_t6new"));
    dialog->Button1Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("套帐创建成功！"));
    // The typed name is appended to velta to name the set of books.
    EXPECT_TRUE(DatabaseList().contains(QStringLiteral("velta_t6new")));
    QString emp;
    // The administrator typed as boss logs in as BOSS.
    EXPECT_TRUE(CheckLogin(emp, QStringLiteral("velta_t6new"), QStringLiteral("BOSS"), QStringLiteral("first pw")));
    EXPECT_NE(cache->conn->tableInfo(QStringLiteral("I_O_D")), nullptr);
    EXPECT_NE(cache->conn->tableInfo(QStringLiteral("WAG_D")), nullptr);
    // the same name again
    ConnectBooks(sharedBooks());
    dialog->Button1Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("套帐名称已经存在！请取另一个名称。"));
}

// Neither engine uses a data or a log path of its own choosing: the window fills
// both boxes with where the set of books goes, takes no typing there, says why, and
// makes the set of books without asking for them.
TEST_F(CreateBooksTest, NoDataOrLogPathIsAskedForAndTheWindowSaysWhy)
{
    dialog = new Tcreate_db_f(nullptr);
    dialog->create();
    // Both path boxes and their browse buttons are disabled.
    for (QWidget *w : {static_cast<QWidget *>(dialog->Edit2), static_cast<QWidget *>(dialog->Edit3),
                       static_cast<QWidget *>(dialog->SpeedButton1), static_cast<QWidget *>(dialog->SpeedButton2)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The expected box text: on PostgreSQL the server's host and port, otherwise the native path
    // of name.db in the data folder.
    const auto where = [](const QString &name) {
        return onPostgres() ? QStringLiteral("（由PostgreSQL服务器 %1:%2管理）").arg(serverSettings().host).arg(serverSettings().port)
                            : QDir::toNativeSeparators(QDir(dataFolder()).absoluteFilePath(name + QStringLiteral(".db")));
    };
    // Before any typing it shows the default name 01 as velta01.
    EXPECT_EQ(dialog->Edit2->text(), where(QStringLiteral("velta01")));
    EXPECT_FALSE(dialog->Edit3->text().isEmpty());
    EXPECT_TRUE(dialog->EngineNote->text().startsWith(QStringLiteral("说明：")));
    EXPECT_TRUE(dialog->EngineNote->text().contains(QStringLiteral("数据路径和日志路径都不必选择")));
    // the file follows the name as it is typed
    fill(QStringLiteral("_t6new"));
    EXPECT_EQ(dialog->Edit2->text(), where(QStringLiteral("velta_t6new")));
    dialog->Button1Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("套帐创建成功！")});
    EXPECT_TRUE(DatabaseList().contains(QStringLiteral("velta_t6new")));
    // Only the file engine leaves a file to check for.
    if (!onPostgres()) { EXPECT_TRUE(QFileInfo::exists(QDir::fromNativeSeparators(where(QStringLiteral("velta_t6new"))))); }
}

TEST_F(CreateBooksTest, MissingInputsUnsafeNamesAndFailuresLeaveNothing)
{
    dialog = new Tcreate_db_f(nullptr);
    dialog->create();
    fill(QStringLiteral("x; DROP TABLE PAS_M"));
    dialog->Button1Click();
    // A name with anything but letters, digits and underscores is refused, with this message.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("套帐名称只能由字母、数字和下划线组成！"));
    // a script that fails part way: no half-made set of books stays in the list
    QFile bad(AppMsg.AppPath + QStringLiteral("db.dll"));
    QFile::remove(bad.fileName());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The script's first two statements are valid and the third fails part way.
    bad.write("use velta\nCREATE TABLE A (x integer);\nNOT SQL AT ALL;\n");
    bad.close();
    fill(QStringLiteral("_t6new"));
    dialog->Button1Click();
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    // The partly made set of books is gone from the list.
    EXPECT_FALSE(DatabaseList().contains(QStringLiteral("velta_t6new")));
    // no script beside the program and the choice cancelled: nothing is made
    QFile::remove(bad.fileName());
    // With no script file the dialog asks for one; Rejected answers that request.
    modals.onNext([](QWidget *) { return int(QDialog::Rejected); });
    boxes.clear();
    dialog->Button1Click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_FALSE(DatabaseList().contains(QStringLiteral("velta_t6new")));
}

} // namespace
