/*
 * Builds and runs the login dialog, which offers a user combo box, a password field, a combo box
 * of usable sets of books, and buttons to log in, quit or create a set of books. FormCreate fills
 * the books list, quitting the program if that list cannot be read, and then fills the user list.
 * FillUserList connects to the chosen books and reads the login rows recorded for this computer,
 * newest first. okClick checks the credentials and records the login time for this user and
 * computer, reusing the same dataset. It then loads the cache and closes the dialog with mrOk.
 */
#include "logo_unit.h"
#include "datamodules.h"
#include "pub_unit.h"
#include "windows.h"

#include <db/errors.h>
#include <db/field.h>
#include <db/server.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/messages.h>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// QPointer becomes null by itself once the dialog object is destroyed.
QPointer<Tlogo> logo;

Tlogo::Tlogo(QWidget *owner) : Form(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("logo"));
    setCaption(QStringLiteral("登录窗口"));
    keyPreview = true;
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    // A missing or unreadable picture leaves the label empty, and FormActivate then skips sizing
    // the dialog to the picture.
    QPixmap pic(AppMsg.BmpPath + QStringLiteral("login.png"));
    if (!pic.isNull()) Image2->setPixmap(pic);
    Image2->setAlignment(Qt::AlignCenter);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    USER_E = new QComboBox(Panel1);
    USER_E->setObjectName(QStringLiteral("USER_E"));
    USER_E->setEditable(true);
    // user codes are typed in capitals
    connect(USER_E->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
        // Uppercasing replaces the whole text, which would move the cursor to the end, so the
        // saved position is restored. textEdited fires only on user edits, so the setText below
        // does not run this handler again.
        const int pos = USER_E->lineEdit()->cursorPosition();
        USER_E->lineEdit()->setText(t.toUpper());
        USER_E->lineEdit()->setCursorPosition(pos);
    });
    // the remembered user is selected whenever the box gets the focus, so a typed
    // code replaces it instead of being added to it
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Both the combo box and its line edit are tested, because either one may be the widget
        // that receives the focus.
        if (now && (now == USER_E || now == USER_E->lineEdit())) USER_E->lineEdit()->selectAll();
    });
    pass_e = new QLineEdit(Panel1);
    pass_e->setObjectName(QStringLiteral("pass_e"));
    pass_e->setEchoMode(QLineEdit::Password);
    ComboBox = new QComboBox(Panel1);
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名"), USER_E);
    form->addRow(QStringLiteral("密  码"), pass_e);
    form->addRow(QStringLiteral("数据库"), ComboBox);
    ok = new QPushButton(QStringLiteral("确定"), Panel1);
    ok->setObjectName(QStringLiteral("ok"));
    exit = new QPushButton(QStringLiteral("退出"), Panel1);
    exit->setObjectName(QStringLiteral("exit"));
    BitBtn1 = new QPushButton(QStringLiteral("新建套帐"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    buttons->addWidget(BitBtn1);
    auto *pl = new QVBoxLayout(Panel1);
    pl->addLayout(form);
    pl->addLayout(buttons);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Image2);
    l->addWidget(Panel1);

    // FillUserList and okClick share this one dataset on the cache connection, and each reopens it
    // with its own SQL.
    logoin = new DataSet(this, cache->conn);
    logoin->setObjectName(QStringLiteral("logoin"));

    connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    connect(exit, &QPushButton::clicked, this, [this] { exitClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Changing the set of books refills the users through ComboBoxChange, which wraps the work in
    // Guarded.
    connect(ComboBox, &QComboBox::currentTextChanged, this, [this] { ComboBoxChange(); });
}

void Tlogo::FormCreate()
{
    // The name is cut to 128 characters before it is used as a query parameter and stored in the
    // login row.
    computerName = Env::computerName().left(128);
    LoadSkin(this);
    QStringList books, problems;
    // the server the settings name, so the administrator looks in the right place
    const QString unreachable = QStringLiteral("无法连接到数据库,") + BooksServer::create(ServerSettings())->reachAdvice() + QStringLiteral("！！");
    try {
        // Books that fail their check come back in problems and are reported below. An exception
        // here means the list itself could not be read, and the program quits.
        books = UsableDatabaseList(&problems);
    } catch (const DbError &e) {
        // the administrator needs to know which folder or server, and why
        MessageDlg(unreachable + QStringLiteral("\n\n") + e.text(), MsgType::Error, mbOK);
        Env::quit();
        return;
    } catch (...) {
        MessageDlg(unreachable, MsgType::Error, mbOK);
        Env::quit();
        return;
    }
    {
        // Signals are blocked so ComboBoxChange does not run while items are added. The user list
        // is filled once, explicitly, at the end of FormCreate.
        const QSignalBlocker block(ComboBox);
        ComboBox->addItems(books);
        // With no books, nothing is selected, and FillUserList then returns without connecting.
        ComboBox->setCurrentIndex(books.isEmpty() ? -1 : 0);
    }
    // one set of books that cannot be used never stops the others from being used
    if (!problems.isEmpty())
        MessageDlg(QStringLiteral("以下套帐无法使用，没有列入数据库选项：\n") + problems.join(QLatin1Char('\n')), MsgType::Warning, mbOK);
    FillUserListShowingErrors();
}

void Tlogo::FillUserListShowingErrors()
{
    // still before the message loop: a set of books that fails between the check and
    // now is named in a box, and the dialog stays usable
    try {
        FillUserList();
    } catch (const DbError &e) {
        // The message names the set of books that was being opened and carries the database error
        // text.
        MessageDlg(QStringLiteral("套帐 %1 无法打开：%2").arg(ComboBox->currentText(), e.text()), MsgType::Error, mbOK);
    } catch (const SilentAbort &) {
    }
}

void Tlogo::FormActivate()
{
    pass_e->clear();
    USER_E->setFocus();
    // The dialog takes the wider of picture and panel, and the picture height plus the panel
    // height plus 25. For example, a 400x150 picture over a 300x120 panel gives 400x295.
    if (Image2->pixmap().isNull()) return;
    resize(qMax(Image2->pixmap().width(), Panel1->sizeHint().width()),
           Image2->pixmap().height() + Panel1->sizeHint().height() + 25);
}

void Tlogo::FormShow() { centreOnScreen(); }

void Tlogo::FillUserList()
{
    // There is nothing to connect to while no set of books is selected.
    if (ComboBox->currentText().isEmpty()) return;
    // ConnectBooks sits outside the try, so its errors reach the callers.
    // FillUserListShowingErrors shows them in a box, and ComboBoxChange passes them to Guarded.
    ConnectBooks(ComboBox->currentText());
    // the user list is a convenience: whatever goes wrong with it is not worth a message
    try {
        OtherMsg.SqlText = sel_LOGO_of_computer;
        OpenSQL(logoin, OtherMsg.SqlText, {computerName});
        // Newest login first, so item 0 is the user who last logged in on this computer.
        logoin->setSort(QStringLiteral(" logo_date DESC "));
        USER_E->clear();
        for (logoin->first(); !logoin->eof(); logoin->next())
            USER_E->addItem(logoin->fieldByName(QStringLiteral("user_name"))->asString());
        USER_E->setCurrentIndex(USER_E->count() > 0 ? 0 : -1);
        // The edit text is set explicitly, so it shows the latest user, or is emptied when this
        // computer has no login rows.
        USER_E->setEditText(USER_E->count() > 0 ? USER_E->itemText(0) : QString());
    } catch (...) {
    }
}

void Tlogo::ComboBoxChange() { Guarded([this] { FillUserList(); }); }

void Tlogo::okClick()
{
    if (ComboBox->currentText().isEmpty()) {
        MessageDlg(QStringLiteral("提示：请选择数据库！！如果数据库选项为空，请选择 ‘ 新建套帐 ’ 建立新的数据库！！"),
                   MsgType::Information, mbOK);
        return;
    }
    // the user is who the rights rows name: the code as the rights window stores it
    const QString user = UserCode(USER_E->currentText());
    // no code holds a control character; a pasted one is refused as every box refuses it
    if (hasControlCharacter(user, false)) {
        MessageDlg(QStringLiteral("用户名含有控制字符，不能接受"), MsgType::Error, mbOK);
        return;
    }
    // The book name and the password are trimmed before checking. A failed check leaves the dialog
    // open for another try.
    if (!CheckLogin(AppMsg.EmpId, ComboBox->currentText().trimmed(), user, pass_e->text().trimmed())) {
        MessageDlg(QStringLiteral("密码或使用者代号错误！"), MsgType::Error, mbOK);
        return;
    }
    AppMsg.UserId = user;
    OtherMsg.SqlText = sel_LOGO_of_user;
    OpenSQL(logoin, OtherMsg.SqlText, {user, computerName});
    // The first login of this user on this computer inserts a row; later logins only update its
    // time.
    if (logoin->isEmpty()) {
        logoin->insert();
        logoin->fieldByName(QStringLiteral("user_name"))->setAsString(user);
        logoin->fieldByName(QStringLiteral("computer"))->setAsString(computerName);
    } else {
        logoin->edit();
    }
    logoin->fieldByName(QStringLiteral("logo_date"))->setAsDateTime(Env::now());
    // updateBatch writes the inserted or edited row back.
    logoin->updateBatch();
    AppMsg.DbName = ComboBox->currentText();
    // The dialog hides before LoadCache runs. The modal result is set only after the load, so an
    // exception from LoadCache leaves mrOk unset.
    hide();
    LoadCache();
    setModalResult(mrOk);
}

void Tlogo::exitClick()
{
    // The cancel result is set before the application is told to quit.
    setModalResult(mrCancel);
    Env::quit();
}

void Tlogo::BitBtn1Click()
{
    // The window opens only if WindowFor returns an opener; otherwise the code goes straight to
    // refreshing the list.
    if (WindowOpener open = WindowFor(QStringLiteral("Tcreate_db_f"))) open(nullptr);
    try {
        // The previous selection is looked up in the refreshed list, and if it is gone, findText
        // gives -1 and nothing is selected. Signals stay blocked, so the user list is not
        // refilled.
        const QString text = ComboBox->currentText();
        const QSignalBlocker block(ComboBox);
        ComboBox->clear();
        QStringList problems;
        ComboBox->addItems(UsableDatabaseList(&problems));
        ComboBox->setCurrentIndex(ComboBox->findText(text));
        if (!problems.isEmpty())
            MessageDlg(QStringLiteral("以下套帐无法使用，没有列入数据库选项：\n") + problems.join(QLatin1Char('\n')), MsgType::Warning, mbOK);
    } catch (...) {
        MessageDlg(QStringLiteral("无法连接到数据库,请检查程序目录下的velta.ini文件!"), MsgType::Error, mbOK);
        Env::quit();
    }
}

void Tlogo::FormKeyDown(int &key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape) {
        // Zeroing the key marks the Escape press as handled after the dialog quits.
        key = 0;
        exitClick();
        return;
    }
    // Any other key goes to moveFocusByKey, which moves between fields.
    moveFocusByKey(key);
}
