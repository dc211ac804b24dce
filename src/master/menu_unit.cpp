/*
 * Edits the dish menu as a two-level tree, with main items at the top and dishes under them, read
 * from MENU through FillMenuTree. A dish added in N1Click is posted into the form's own menu set
 * at once and recorded in pending_. A re-read (reopenKeeping, after a delete) can then put it
 * back, while deletes are written to the database straight away. Nothing that was added is written
 * until btnSaveClick sends the batch in one transaction. A new main item lives only in the tree
 * until it gets a dish, which is why hasUnsavedWork also counts top nodes without children.
 */
#include "menu_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>

#include <db/errors.h>
#include <ui/application.h>
#include <ui/messages.h>

#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// Global handle to the open window; as a QPointer it reads null once the window is freed, which
// FormClose asks for with caFree.
QPointer<Tmenu> menu;

namespace {

// MENU.glo_id holds a main item's name in 8 bytes of the code page.
constexpr int MainItemBytes = 8;

// Names in MENU are compared ignoring case, both for duplicate tests and for grouping rows into
// main items in FillMenuTree.
bool sameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// Walks whole characters and stops before the first one that would pass the limit, so the result
// is never cut inside a character. Example: "AB菜单" with 5 bytes: A and B use 2, 菜 brings the count
// to 4, 单 would make 6, so "AB菜" is returned. A limit of 0 or less returns an empty string.
QString CutToBytes(const QString &text, int bytes)
{
    // in the code page a character below 0x80 takes one byte, every other one two
    QString out;
    int used = 0;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is taken as one unit; its high half is above 0x80, so the pair counts
        // as two bytes.
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int width = text.at(i).unicode() < 0x80 ? 1 : 2;
        if (used + width > bytes) break;
        used += width;
        out += text.mid(i, n);
        i += n;
    }
    return out;
}

// The rows come from the shared m0->menu set, so the form's own menu set and the dishes posted in
// it are left as they are. A new top node starts whenever glo_id differs, ignoring case, from the
// previous row's, so the grouping relies on sel_MENU_ordered returning the rows of one main item
// together. Every row adds one dish child.
void FillMenuTree(QTreeWidget *tree)
{
    tree->clear();
    OtherMsg.SqlText = sel_MENU_ordered;
    OpenSQL(m0->menu, OtherMsg.SqlText);
    DataSet *rows = m0->menu;
    QString previous;
    QTreeWidgetItem *top = nullptr;
    // Controls stay detached while the rows are walked; the catch re-attaches them before passing
    // the error on.
    rows->disableControls();
    try {
        for (rows->first(); !rows->eof(); rows->next()) {
            const QString main = rows->fieldByName(QStringLiteral("glo_id"))->asString();
            // The !top test makes the first row always open a node, even when its glo_id is empty
            // like the initial previous.
            if (!top || !sameText(main, previous)) {
                top = new QTreeWidgetItem(tree, {main});
                previous = main;
            }
            new QTreeWidgetItem(top, {rows->fieldByName(QStringLiteral("pds_id"))->asString()});
        }
    } catch (...) {
        rows->enableControls();
        throw;
    }
    rows->enableControls();
    tree->expandAll();
}

// Builds the window, its tree with a context menu of three actions and the two leave buttons, and
// its own menu set on sel_MENU.
Tmenu::Tmenu(QWidget *owner) : Form(owner, Qt::Window)
{
    setObjectName(QStringLiteral("menu"));
    setCaption(QStringLiteral("菜单生成"));
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSize(9);
    setFont(f);
    // menu here is the member data set, not the global window pointer of the same name.
    menu = new DataSet(this, cache->conn);
    menu->setObjectName(QStringLiteral("menu"));
    menu->setSql(sel_MENU);

    tvMenu = new QTreeWidget(this);
    tvMenu->setObjectName(QStringLiteral("tvMenu"));
    tvMenu->setHeaderHidden(true);
    tvMenu->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N3 = PopupMenu1->addAction(QStringLiteral("添加主菜單"));
    N3->setObjectName(QStringLiteral("N3"));
    N1 = PopupMenu1->addAction(QStringLiteral("添加子菜單"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("刪除"));
    N2->setObjectName(QStringLiteral("N2"));
    btnSave = new QPushButton(QStringLiteral("保存离开"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnNoSave = new QPushButton(QStringLiteral("取消离开"), this);
    btnNoSave->setObjectName(QStringLiteral("btnNoSave"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnNoSave);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(tvMenu, 1);
    l->addLayout(buttons);
    resize(320, 440);

    // A press records CurrentNode; a click and the context menu both refresh whether the add-dish
    // action shows, the latter before the popup opens.
    connect(tvMenu, &QTreeWidget::itemPressed, this, [this] { tvMenuMouseDown(); });
    connect(tvMenu, &QTreeWidget::itemClicked, this, [this] { tvMenuClick(); });
    connect(tvMenu, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        tvMenuClick();
        PopupMenu1->popup(tvMenu->viewport()->mapToGlobal(at));
    });
    connect(N3, &QAction::triggered, this, [this] { Guarded([this] { N3Click(); }); });
    connect(N1, &QAction::triggered, this, [this] { Guarded([this] { N1Click(); }); });
    connect(N2, &QAction::triggered, this, [this] { Guarded([this] { N2Click(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveClick(); }); });
    connect(btnNoSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnNoSaveClick(); }); });
}

// Showing the window always re-reads MENU and drops anything pending.
void Tmenu::FormShow() { reload(); }

void Tmenu::FormActivate()
{
    // CurrentNode is cleared on every activation, also when the reload is skipped, so adding a
    // dish then needs a fresh press or a new main item.
    CurrentNode = nullptr;
    // coming back from a dialog of its own must not drop what was added and not saved
    if (hasUnsavedWork()) return;
    reload();
}

// The set is re-read from sel_MENU, which leaves out the unsaved inserts, before pending_ is
// cleared; the tree is then rebuilt from the database.
void Tmenu::reload()
{
    OpenSQL(menu, sel_MENU);
    pending_.clear();
    CurrentNode = nullptr;
    FillMenuTree(tvMenu);
}

bool Tmenu::hasUnsavedWork() const
{
    if (!pending_.isEmpty()) return true;
    // a main item reaches MENU only with its first dish
    for (int i = 0; i < tvMenu->topLevelItemCount(); ++i)
        if (tvMenu->topLevelItem(i)->childCount() == 0) return true;
    return false;
}

// The window frees itself when closed.
void Tmenu::FormClose(CloseAction &action) { action = caFree; }

void Tmenu::tvMenuMouseDown()
{
    // A press that leaves no current item keeps CurrentNode as it was.
    if (QTreeWidgetItem *selected = tvMenu->currentItem()) CurrentNode = selected;
}

void Tmenu::tvMenuClick()
{
    // dishes are added under a main item only
    QTreeWidgetItem *selected = tvMenu->currentItem();
    // The add-dish action shows only for a top node; with nothing selected it is hidden.
    N1->setVisible(selected && !selected->parent());
}

// Adds a main item to the tree only; it reaches MENU with its first dish.
void Tmenu::N3Click()
{
    CurrentNode = nullptr;
    QInputDialog ask(this);
    ask.setWindowTitle(QStringLiteral("主菜单名："));
    ask.setLabelText(QStringLiteral("请输入主菜单名:"));
    ask.setTextValue(QString());
    if (ShowModal(&ask) != QDialog::Accepted) return;
    // kept as MENU keeps it, so the tree shows what is stored
    const QString name = CutToBytes(ask.textValue().trimmed(), MainItemBytes).trimmed();
    // A blank name, or one cut down to nothing, ends quietly.
    if (name.isEmpty()) return;
    // A name is refused when MENU has it or when any node of the tree carries it, main item or
    // dish, ignoring case.
    bool known = ExistsSQL(Format(sel_MENU_by_glo_id, {name}));
    for (QTreeWidgetItemIterator it(tvMenu); *it && !known; ++it)
        if (sameText((*it)->text(0), name)) known = true;
    if (known) {
        MessageDlg(QStringLiteral("该主菜单已经存在!"), MsgType::Warning, mbOK);
        return;
    }
    // The new node becomes both the current item and CurrentNode, so the next add-dish goes under
    // it.
    auto *node = new QTreeWidgetItem(tvMenu, {name});
    tvMenu->setCurrentItem(node);
    CurrentNode = node;
}

void Tmenu::N1Click()
{
    // a dish goes under a main item: the current one, or the one of the current dish
    QTreeWidgetItem *main = CurrentNode && CurrentNode->parent() ? CurrentNode->parent() : CurrentNode;
    if (!main) {
        MessageDlg(QStringLiteral("请先选择主菜单!"), MsgType::Warning, mbOK);
        return;
    }
    // LookupChosen is set to 'N' before the find and read after it; only a 'Y' counts as a row
    // chosen in m0->pds. The flag is reset at once so no later lookup sees this choice.
    OtherMsg.LookupChosen = QLatin1Char('N');
    ShowFind(m0->pds, QStringLiteral("pds_id"), true, false);
    // only a product the user chose in the list is added
    const bool chosen = OtherMsg.LookupChosen == QLatin1Char('Y');
    OtherMsg.LookupChosen = QLatin1Char('N');
    if (!chosen || !m0->pds->active() || m0->pds->isEmpty()) return;
    QString dish = m0->pds->fieldByName(QStringLiteral("pds_name"))->asString().trimmed();
    if (dish.isEmpty()) return;
    if (!menu->active()) OpenSQL(menu, sel_MENU);
    // When the set reports a width for pds_id, the dish is cut to that many characters, so the
    // duplicate test and the tree use the text as it will be stored.
    if (Field *stored = menu->findField(QStringLiteral("pds_id")); stored && stored->size() > 0)
        dish = dish.left(stored->size()).trimmed();
    const QString mainName = main->text(0).trimmed();
    // The pair is refused when MENU already holds it or when the main node already shows the dish,
    // ignoring case.
    bool known = ExistsSQL(Format(key_MENU, {mainName, dish}));
    for (int i = 0; i < main->childCount() && !known; ++i)
        if (sameText(main->child(i)->text(0), dish)) known = true;
    if (known) {
        MessageDlg(QStringLiteral("该菜单项已经存在!"), MsgType::Warning, mbOK);
        return;
    }
    // The row is posted into the form's set, not written; pending_ records it so that
    // reopenKeeping can put it back and hasUnsavedWork sees it.
    menu->insert();
    menu->fieldByName(QStringLiteral("pds_id"))->setAsString(dish);
    menu->fieldByName(QStringLiteral("glo_id"))->setAsString(mainName);
    menu->post();
    pending_.append({mainName, dish});
    new QTreeWidgetItem(main, {dish});
    main->setExpanded(true);
}

// Re-reading the set leaves out unsaved inserts. The kept pairs are therefore inserted and posted
// again in their old order, and pending_ is rebuilt to match them.
void Tmenu::reopenKeeping(const std::function<bool(const QPair<QString, QString> &)> &dropped)
{
    // the dishes not yet saved survive the re-reading, unless they were deleted
    QVector<QPair<QString, QString>> keep;
    for (const auto &d : pending_)
        if (!dropped(d)) keep.append(d);
    // The filter runs before the re-read, while pending_ still holds every pair.
    OpenSQL(menu, sel_MENU);
    pending_.clear();
    for (const auto &d : keep) {
        menu->insert();
        menu->fieldByName(QStringLiteral("pds_id"))->setAsString(d.second);
        menu->fieldByName(QStringLiteral("glo_id"))->setAsString(d.first);
        menu->post();
        pending_.append(d);
    }
}

// Deletes the selected node's rows from MENU straight away and keeps, through reopenKeeping, the
// pending dishes not under it. The set is re-read on every path except a declined second
// confirmation for a main item, including when the first confirmation is declined.
void Tmenu::N2Click()
{
    using Dish = QPair<QString, QString>;
    QTreeWidgetItem *node = tvMenu->currentItem();
    // By default no pending dish is dropped.
    std::function<bool(const Dish &)> dropped = [](const Dish &) { return false; };
    if (node && MessageDlg(QStringLiteral("确定要删除 ") + node->text(0) + QStringLiteral(" 吗?"), MsgType::Confirmation,
                           mbYes | mbNo) == mrYes) {
        const QString text = node->text(0);
        QString statement;
        if (!node->parent()) {
            if (MessageDlg(QStringLiteral("您选择了删除主菜单,该操作会删除主菜单下的所有菜单项,确定删除吗?"), MsgType::Confirmation,
                           mbYes | mbNo) != mrYes)
                return;
            statement = Format(del_MENU_main, {text});
            // A main item drops every pending dish under it; a single dish drops only its own
            // pair.
            dropped = [text](const Dish &d) { return sameText(d.first, text); };
        } else {
            const QString main = node->parent()->text(0);
            statement = Format(del_MENU_dish, {text, main});
            dropped = [text, main](const Dish &d) { return sameText(d.first, main) && sameText(d.second, text); };
        }
        // written at once, outside any transaction
        menu->close();
        try {
            cache->conn->execute(statement);
        } catch (...) {
            reopenKeeping([](const Dish &) { return false; });
            throw;
        }
        // Deleting a tree item also frees its children, so CurrentNode is cleared when it points
        // at the node or at one of them.
        if (CurrentNode == node || (CurrentNode && CurrentNode->parent() == node)) CurrentNode = nullptr;
        delete node;
    }
    reopenKeeping(dropped);
}

// Sends the posted rows in one transaction. On failure the transaction is rolled back if it is
// still open, and the window stays with its rows. Main items without a dish are not in the set and
// are not written.
void Tmenu::btnSaveClick()
{
    if (menu->active()) {
        try {
            cache->conn->beginTrans();
            menu->updateBatch();
            cache->conn->commitTrans();
        } catch (...) {
            if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
            // the window stays, with what was added, so nothing is lost without a word
            ShowFailure(QStringLiteral("主机存档失败 !!"));
            return;
        }
    }
    // pending_ is cleared only after a successful commit, or when the set was not open.
    pending_.clear();
    close();
}

// Closes without sending the batch.
void Tmenu::btnNoSaveClick() { close(); }
