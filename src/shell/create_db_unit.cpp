/*
 * Creates a new set of books from a dialog. The name is the fixed prefix shown in the form
 * followed by what the user types. The path boxes are disabled and are only filled by FillPaths
 * from the server settings each time the name changes. Button1Click runs its checks in order
 * (paths, name form, name taken, administrator code, passwords), then loads the schema script
 * before anything is made. It then creates the books and adds the first administrator, dropping
 * the books again if that second step throws.
 */
#include "create_db_unit.h"
#include "bar_unit.h"
#include "books.h"
#include "pub_unit.h"

#include <db/errors.h>
#include <db/field.h>
#include <db/server.h>
#include <ui/application.h>
#include <ui/messages.h>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

// QPointer turns null by itself once the dialog is deleted, so holders can test it before use.
QPointer<Tcreate_db_f> create_db_f;

Tcreate_db_f::Tcreate_db_f(QWidget *owner) : Form(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("create_db_f"));
    setCaption(QStringLiteral("新建套帐"));
    auto *g = new QGridLayout(this);
    Edit1 = new QLineEdit(QStringLiteral("01"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setText(QStringLiteral("..."));
    // The administrator code defaults to the environment variable QX_ADMIN_USER, or to ADMIN when
    // that is unset.
    AdminUser = new QLineEdit(qEnvironmentVariable("QX_ADMIN_USER", QStringLiteral("ADMIN")), this);
    AdminUser->setObjectName(QStringLiteral("AdminUser"));
    AdminPass = new QLineEdit(this);
    AdminPass->setEchoMode(QLineEdit::Password);
    AdminPass2 = new QLineEdit(this);
    AdminPass2->setEchoMode(QLineEdit::Password);
    EngineNote = new QLabel(this);
    EngineNote->setWordWrap(true);
    Button1 = new QPushButton(QStringLiteral("建  立"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("关  闭"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("数 据 库 名 称："), this), r, 0);
    // This label is the fixed part of the name; databaseName() joins it with Edit1, so the default
    // "01" gives "velta01".
    g->addWidget(new QLabel(QStringLiteral("velta"), this), r, 1);
    g->addWidget(Edit1, r++, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("保存数据的路径："), this), r, 0);
    g->addWidget(Edit2, r, 1, 1, 2);
    g->addWidget(SpeedButton1, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("保存日志的路径："), this), r, 0);
    g->addWidget(Edit3, r, 1, 1, 2);
    g->addWidget(SpeedButton2, r++, 3);
    g->addWidget(new QLabel(QStringLiteral("管理员代号："), this), r, 0);
    g->addWidget(AdminUser, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("管理员密码："), this), r, 0);
    g->addWidget(AdminPass, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("确认密码："), this), r, 0);
    g->addWidget(AdminPass2, r++, 1, 1, 3);
    g->addWidget(EngineNote, r++, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    g->addLayout(buttons, r, 0, 1, 4);
    // Neither engine takes a data or a log path: the embedded one keeps a set of books
    // as one file of its data folder, the server keeps its files itself. The boxes
    // show where the set of books goes and are not asked for.
    const auto server = BooksServer::create(ServerSettings());
    if (server->keepsBooksAsFiles())
        EngineNote->setText(QStringLiteral("说明：嵌入式数据库的套帐是数据目录中的一个文件（见“保存数据的路径”），不另用日志文件，"
                                           "所以数据路径和日志路径都不必选择。"));
    else
        EngineNote->setText(QStringLiteral("说明：%1自行管理数据文件和日志文件，所以数据路径和日志路径都不必选择。").arg(server->place()));
    // The boxes stay disabled but still hold the text FillPaths puts in them, which is what lets
    // CheckInput pass.
    for (QWidget *w : {static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit3), static_cast<QWidget *>(SpeedButton1),
                       static_cast<QWidget *>(SpeedButton2)})
        w->setEnabled(false);
    // Called before textChanged is connected, so the initial "01" fills the paths once here and
    // not again through Edit1Change.
    FillPaths();
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // The click goes through Guarded rather than straight to Button1Click.
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });
    resize(460, 260);
}

QString Tcreate_db_f::databaseName() const { return QStringLiteral("velta") + Edit1->text(); }

void Tcreate_db_f::Edit1Change()
{
    Edit2->clear();
    Edit3->clear();
    FillPaths();
}

// Asks a fresh server object each time, so the boxes follow the current settings rather than those
// seen when the dialog opened.
void Tcreate_db_f::FillPaths()
{
    const auto server = BooksServer::create(ServerSettings());
    if (server->keepsBooksAsFiles()) {
        // shown only: the name is checked before anything is made
        Edit2->setText(server->booksFile(server->storedName(databaseName())));
        Edit3->setText(QStringLiteral("（不使用日志文件）"));
    } else {
        Edit2->setText(QStringLiteral("（由%1管理）").arg(server->place()));
        Edit3->setText(QStringLiteral("（由%1管理）").arg(server->place()));
    }
}

void Tcreate_db_f::SpeedButton1Click()
{
    // Proposes "<name>_data" with suffix MDF, and as a save dialog it asks before overwriting an
    // existing file.
    QFileDialog dlg(this, QString(), QString(), QStringLiteral("数据文件 (*.MDF)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("MDF"));
    dlg.selectFile(databaseName() + QStringLiteral("_data"));
    if (ShowModal(&dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) Edit2->setText(dlg.selectedFiles().first());
}

void Tcreate_db_f::SpeedButton2Click()
{
    QFileDialog dlg(this, QString(), QString(), QStringLiteral("日志文件 (*.LDF)"));
    // An open dialog with AnyFile accepts a file that does not exist yet and never asks about
    // overwriting.
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("LDF"));
    dlg.selectFile(databaseName() + QStringLiteral("_log"));
    if (ShowModal(&dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) Edit3->setText(dlg.selectedFiles().first());
}

bool Tcreate_db_f::CheckInput()
{
    // Passes whenever FillPaths has put text in both boxes, which it does in both of its branches.
    if (Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        MessageDlg(QStringLiteral("套帐名称，数据路径，日志路径 都要输入完整"), MsgType::Warning, mbOK);
        return false;
    }
    return true;
}

bool Tcreate_db_f::CheckDataBaseExists(const QString &name)
{
    return BooksServer::create(ServerSettings())->exists(name);
}

bool Tcreate_db_f::loadScript(QString &script)
{
    // The script is looked for beside the program as db.dll; without it the user picks a file, and
    // cancelling returns false without throwing.
    QString path = AppMsg.AppPath + QStringLiteral("db.dll");
    if (!QFile::exists(path)) {
        QFileDialog dlg(this, QStringLiteral("选择数据库脚本"));
        dlg.setFileMode(QFileDialog::ExistingFile);
        if (ShowModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        path = dlg.selectedFiles().first();
    }
    QFile f(path);
    // This DbError leaves Button1Click uncaught, since loadScript is called there before its try
    // block.
    if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("无法读取数据库脚本: ") + path);
    script = QString::fromUtf8(f.readAll());
    // its first line names the database it was written for: ours is chosen here
    const int nl = script.indexOf(QLatin1Char('\n'));
    // Drops the first line. A script with no newline at all becomes empty.
    script = nl < 0 ? QString() : script.mid(nl + 1);
    return true;
}

void Tcreate_db_f::Button1Click()
{
    if (!CheckInput()) return;
    const QString name = databaseName();
    // the name reaches CREATE DATABASE and a file name: only letters, digits and "_"
    if (!BooksServer::validBooksName(name)) {
        MessageDlg(QStringLiteral("套帐名称只能由字母、数字和下划线组成！"), MsgType::Warning, mbOK);
        return;
    }
    // Existence is checked with the name as typed, while creation below works with the engine's
    // stored form of it.
    if (CheckDataBaseExists(name)) {
        MessageDlg(QStringLiteral("套帐名称已经存在！请取另一个名称。"), MsgType::Warning, mbOK);
        return;
    }
    if (AdminUser->text().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("管理员代号一定要输入!!"), MsgType::Warning, mbOK);
        return;
    }
    // the code becomes the first user's: refused as the login refuses it
    if (hasControlCharacter(AdminUser->text().trimmed(), false)) {
        MessageDlg(QStringLiteral("管理员代号含有控制字符，不能接受"), MsgType::Error, mbOK);
        return;
    }
    // The passwords are compared exactly, without trimming. Two empty boxes agree.
    if (AdminPass->text() != AdminPass2->text()) {
        MessageDlg(QStringLiteral("两次输入的密码不一致!!"), MsgType::Warning, mbOK);
        return;
    }
    // the script is chosen before anything is made, so a cancelled choice leaves nothing behind
    QString script;
    if (!loadScript(script)) return;
    waitWin = new Twait(nullptr);
    waitWin->setCaption(QStringLiteral("创建数据库..."));
    waitWin->Label1->setText(QStringLiteral("正在自动创建..."));
    waitWin->show();
    // Paints the wait window at once, because the work below runs on this thread and gives the
    // event loop no chance to paint it.
    waitWin->repaint();
    auto server = BooksServer::create(ServerSettings());
    // The stored name, not the typed one, is what the connection settings and dropBooks address.
    const QString made = server->storedName(name);
    try {
        // createBooks receives the typed name.
        server->createBooks(name, script);
        try {
            Connection conn;
            conn.setSettings(server->settingsFor(made));
            // The code is trimmed and upper-cased before it is stored; the password is passed
            // exactly as typed.
            AddFirstAdministrator(&conn, AdminUser->text().trimmed().toUpper(), AdminPass->text());
        } catch (...) {
            // without its administrator nobody could log in: the set of books goes again
            try { server->dropBooks(made); } catch (...) {}
            throw;
        }
    } catch (const DbError &e) {
        // The wait window goes before the message box so it does not stay over it. Deleting
        // through a null QPointer does nothing.
        delete waitWin.data();
        MessageDlg(e.text(), MsgType::Error, mbOK);
        return;
    }
    delete waitWin.data();
    MessageDlg(QStringLiteral("套帐创建成功！"), MsgType::Information, mbOK);
    // The dialog closes only after success; every failure path leaves it open with the user's
    // input kept.
    close();
}
