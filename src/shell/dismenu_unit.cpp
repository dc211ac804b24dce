/*
 * A developer-only window for choosing which main-menu functions stay hidden, kept as func_id
 * codes in DISMENU through cache->dismenu. OpenMenuHiding first asks for a password in Tpass and
 * opens TDisMenu only if DeveloperPasswordMatches accepts it. FormCreate mirrors the main window's
 * menu as a tree and marks items whose code DISMENU already holds. Double-clicks toggle marks on
 * leaves. Save rewrites the whole table from the marks plus any codes the tree could not show,
 * inside one transaction.
 */
#include "dismenu_unit.h"
#include "datamodules.h"
#include "mdi_unit.h"
#include "pub_unit.h"
#include "windows.h"

#include <sys/password.h>
#include <ui/messages.h>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <ui/application.h>
#include <QMenuBar>
#include <QPushButton>
#include <sys/inifile.h>
#include <QTreeWidget>
#include <QVBoxLayout>

QPointer<TDisMenu> DisMenu;
QPointer<Tpass> pass_w;

TDisMenu::TDisMenu(QWidget *owner) : Form(owner, Qt::Window)
{
    setObjectName(QStringLiteral("DisMenu"));
    setCaption(QStringLiteral("菜单隐现管理(只限开发人员)"));
    auto *title = new QLabel(QStringLiteral("鼠标双击你要隐藏的菜单"), this);
    Tmenu = new QTreeWidget(this);
    Tmenu->setObjectName(QStringLiteral("Tmenu"));
    Tmenu->setHeaderHidden(true);
    root = new QTreeWidgetItem(Tmenu, {QStringLiteral("菜单管理")});
    Bsave = new QPushButton(QStringLiteral("保存"), this);
    Bclose = new QPushButton(QStringLiteral("离开"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Bsave);
    buttons->addWidget(Bclose);
    auto *l = new QVBoxLayout(this);
    l->addWidget(title);
    l->addWidget(Tmenu, 1);
    l->addLayout(buttons);
    connect(Tmenu, &QTreeWidget::itemDoubleClicked, this, [this] { TmenuDblClick(); });
    connect(Bsave, &QPushButton::clicked, this, [this] { BsaveClick(); });
    connect(Bclose, &QPushButton::clicked, this, [this] { BcloseClick(); });
    setAttribute(Qt::WA_DeleteOnClose, true);
    resize(520, 600);
}

// The mark lives in the item's data under UserRole + 1, apart from the code kept under UserRole.
bool TDisMenu::marked(QTreeWidgetItem *node) { return node->data(0, Qt::UserRole + 1).toBool(); }

void TDisMenu::setMarked(QTreeWidgetItem *node, bool on)
{
    node->setData(0, Qt::UserRole + 1, on);
    node->setIcon(0, on ? StandardIcon(QStyle::SP_DialogCancelButton) : QIcon());
    node->setForeground(0, on ? QBrush(Qt::red) : QBrush());
}

void TDisMenu::FormCreate()
{
    if (!cache->dismenu->active()) cache->dismenu->open();
    if (mdi) fill(root, mdi->MainMenu->actions());
    root->setExpanded(true);
}

void TDisMenu::fill(QTreeWidgetItem *parent, const QList<QAction *> &actions)
{
    // Hidden actions, separators and "-" captions are skipped, so their codes never reach listed_
    // and their DISMENU rows survive a save. The code is the action's Tag property as a number, so
    // an action without a Tag gets code 0. Submenus are walked recursively.
    for (QAction *a : actions) {
        if (!a->isVisible() || a->isSeparator() || a->text() == QLatin1String("-")) continue;
        const QString code = QString::number(a->property("Tag").toInt());
        auto *node = new QTreeWidgetItem(parent, {a->text()});
        node->setData(0, Qt::UserRole, code);
        listed_.insert(code);
        // A non-null lookup means DISMENU already holds this code, so the item starts out marked.
        if (!cache->dismenu->lookup(QStringLiteral("func_id"), code, QStringLiteral("func_id")).isNull()) setMarked(node, true);
        if (a->menu()) fill(node, a->menu()->actions());
    }
}

void TDisMenu::TmenuDblClick()
{
    QTreeWidgetItem *node = Tmenu->currentItem();
    // Only leaves can be toggled. The root and any item with children are ignored, matching walk,
    // which reads marks from leaves only.
    if (!node || node == root || node->childCount() > 0) return;
    setMarked(node, !marked(node));
}

// Recurses into every branch and appends one DISMENU row per marked leaf. Code 0, which an action
// without a Tag gets, is never stored.
void TDisMenu::walk(QTreeWidgetItem *node)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *c = node->child(i);
        if (c->childCount() > 0) {
            walk(c);
            continue;
        }
        const QString code = c->data(0, Qt::UserRole).toString();
        if (marked(c) && code != QLatin1String("0")) {
            cache->dismenu->append();
            EditNoRights(cache->dismenu);
            cache->dismenu->fieldByName(QStringLiteral("func_id"))->setAsString(code);
        }
    }
}

// The order is needed: the kept codes are gathered before DeleteAll empties the set, then the
// marks and kept codes are appended, then everything is written by updateBatch in one transaction.
// Returns false after a failed write.
bool TDisMenu::BsaveClick()
{
    DataSet *d = cache->dismenu;
    // codes hidden before the tree was filled are not in it: they stay hidden
    QStringList kept;
    for (d->first(); !d->eof(); d->next()) {
        const QString code = d->fieldByName(QStringLiteral("func_id"))->asString();
        if (!listed_.contains(code) && !kept.contains(code)) kept << code;
    }
    DeleteAll(d);
    walk(root);
    for (const QString &code : kept) {
        d->append();
        d->fieldByName(QStringLiteral("func_id"))->setAsString(code);
    }
    try {
        cache->conn->beginTrans();
        d->updateBatch();
        cache->conn->commitTrans();
    } catch (...) {
        // Rolls back only if a transaction is open, since beginTrans itself may be what threw.
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        // rolled back without a word, but for a server that cannot be reached: the
        // developer would take the codes for stored
        TellIfUnreachable();
        return false;
    }
    return true;
}

void TDisMenu::BcloseClick() { close(); }

// Both the button and Enter just close with mrOk. OpenMenuHiding ignores the result and tests the
// typed text instead.
Tpass::Tpass(QWidget *owner) : Form(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("pass"));
    setCaption(QStringLiteral("请输入密码："));
    edit1 = new QLineEdit(this);
    edit1->setObjectName(QStringLiteral("edit1"));
    edit1->setEchoMode(QLineEdit::Password);
    Button1 = new QPushButton(QStringLiteral("确  定"), this);
    auto *l = new QHBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("密     码："), this));
    l->addWidget(edit1, 1);
    l->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    connect(edit1, &QLineEdit::returnPressed, Button1, &QPushButton::click);
}

// Reads velta.ini beside the program on every call. A value starting with $argon2 is verified as a
// hash, and any other value is compared as plain text.
bool DeveloperPasswordMatches(const QString &typed)
{
    const QString wanted = IniValue(AppMsg.AppPath + QStringLiteral("velta.ini"), QStringLiteral("developer"), QStringLiteral("password"));
    if (wanted.isEmpty()) return false;  // no developer password set: nobody gets in
    if (wanted.startsWith(QLatin1String("$argon2"))) return verifyPassword(wanted, typed);
    // clear text in the settings: compared in constant time all the same
    return sameSecret(wanted, typed);
}

// The prompt is deleted before the check and only its text is kept, so closing it in any way still
// reaches the check. A mismatch returns without a message.
void OpenMenuHiding(QWidget *owner)
{
    pass_w = new Tpass(nullptr);
    pass_w->create();
    pass_w->showModal();
    const QString typed = pass_w->edit1->text();
    delete pass_w.data();
    if (!DeveloperPasswordMatches(typed)) return;
    OpenChild<TDisMenu>(DisMenu, owner);
}
