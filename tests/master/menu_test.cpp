// The dish menu: the tree from MENU, main items and dishes added, deleted and saved.

#include "books_fixture.h"

#include <datamodules.h>
#include <find_unit.h>
#include <menu_unit.h>
#include <pub_unit.h>
#include <ui/messages.h>

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>


namespace {

class MenuTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        for (const char *r : {"INSERT INTO PDS (pds_id, pds_name) VALUES ('R1', '红烧肉')",
                              "INSERT INTO PDS (pds_id, pds_name) VALUES ('R2', '  米饭  ')",
                              "INSERT INTO PDS (pds_id, pds_name) VALUES ('R3', '饺子')"})
            exec(QString::fromUtf8(r));
    }
    void TearDown() override
    {
        delete w.data();
        BooksTest::TearDown();
    }
    Tmenu *open()
    {
        w = new Tmenu(nullptr);
        w->create();
        w->show();
        return w;
    }
    // The tree as text: "main[dish,dish]" per main item, dishes sorted.
    QStringList tree()
    {
        QStringList out;
        for (int i = 0; i < w->tvMenu->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = w->tvMenu->topLevelItem(i);
            QStringList dishes;
            for (int k = 0; k < top->childCount(); ++k) dishes << top->child(k)->text(0);
            dishes.sort();
            out << top->text(0) + QLatin1Char('[') + dishes.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return out;
    }
    QStringList stored()
    {
        QSqlQuery q(conn()->database());
        q.exec(QStringLiteral("SELECT glo_id, pds_id FROM MENU ORDER BY glo_id, pds_id"));
        QStringList out;
        while (q.next()) out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        return out;
    }
    QTreeWidgetItem *node(const QString &text)
    {
        const auto found = w->tvMenu->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A right-button press on a node, as the user picks it before the popup menu.
    void press(const QString &text)
    {
        w->tvMenu->setCurrentItem(node(text));
        w->tvMenuMouseDown();
        w->tvMenuClick();
    }
    void addMain(const QString &typed)
    {
        modals.onNext([typed](QWidget *d) {
            auto *ask = static_cast<QInputDialog *>(d);
            EXPECT_EQ(ask->windowTitle(), QStringLiteral("主菜单名："));
            EXPECT_EQ(ask->labelText(), QStringLiteral("请输入主菜单名:"));
            ask->setTextValue(typed);
            return int(QDialog::Accepted);
        });
        w->N3->trigger();
    }
    // The product lookup: the user double-clicks the product, or closes the list.
    void addDish(const QString &product)
    {
        modals.onNext([product](QWidget *f) {
            auto *find = static_cast<Tfind *>(f);
            if (!product.isEmpty()) {
                // the list holds what the search found: the product's code is searched first
                find->ComboBox->setCurrentIndex(find->ComboBox->findData(QStringLiteral("pds_id")));
                find->ComboBox1->setCurrentIndex(0);
                find->Edit->setText(product);
                find->goClick();
                find->QuerySet->locate(QStringLiteral("pds_id"), product);
                find->DBGridDblClick();
            }
            return int(mrCancel);
        });
        w->N1->trigger();
    }

    QPointer<Tmenu> w;
    ScriptedMessages boxes;
    ScriptedModals modals;
};

TEST_F(MenuTest, TheTreeGroupsTheRowsByMainItem)
{
    for (const char *r : {"INSERT INTO MENU (glo_id, pds_id) VALUES ('早餐', '包子')",
                          "INSERT INTO MENU (glo_id, pds_id) VALUES ('午餐', '米饭')",
                          "INSERT INTO MENU (glo_id, pds_id) VALUES ('早餐', '豆浆')"})
        exec(QString::fromUtf8(r));
    open();
    QStringList got = tree();
    got.sort();
    EXPECT_EQ(got, (QStringList{QStringLiteral("午餐[米饭]"), QStringLiteral("早餐[包子,豆浆]")}));
    EXPECT_EQ(w->tvMenu->topLevelItemCount(), 2);
    // the dish item of the popup menu is offered on a main item only
    press(QStringLiteral("早餐"));
    EXPECT_TRUE(w->N1->isVisible());
    press(QStringLiteral("包子"));
    EXPECT_FALSE(w->N1->isVisible());
}

TEST_F(MenuTest, MainItemsAreNewNamesCutToTheColumn)
{
    exec(QStringLiteral("INSERT INTO MENU (glo_id, pds_id) VALUES ('早餐', '米饭')"));
    open();
    struct Case { const char *typed; const char *shown; const char *refusal; } cases[] = {
        {"  午餐  ", "午餐", nullptr},
        {"早餐", nullptr, "该主菜单已经存在!"},        // already in MENU
        {"米饭", nullptr, "该主菜单已经存在!"},        // the name of a dish in the tree
        {"午餐", nullptr, "该主菜单已经存在!"},        // just added, not yet stored
        {"ABCDEFGHIJ", "ABCDEFGH", nullptr},           // eight bytes
        {"中式快餐套餐", "中式快餐", nullptr},         // four characters of two bytes
        {"   ", nullptr, nullptr},                     // nothing typed: nothing happens
    };
    for (const Case &c : cases) {
        boxes.clear();
        const int before = w->tvMenu->topLevelItemCount();
        addMain(QString::fromUtf8(c.typed));
        if (c.refusal) {
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.refusal)) << c.typed;
            EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
        } else {
            EXPECT_TRUE(boxes.shown().isEmpty()) << c.typed;
        }
        EXPECT_EQ(w->tvMenu->topLevelItemCount(), before + (c.shown ? 1 : 0)) << c.typed;
        if (c.shown) {
            EXPECT_EQ(w->CurrentNode ? w->CurrentNode->text(0) : QString(), QString::fromUtf8(c.shown));
        }
    }
    // main items without dishes are not stored
    EXPECT_EQ(stored(), QStringList{QStringLiteral("早餐|米饭")});
}

TEST_F(MenuTest, DishesAreChosenProductsSavedOnLeavingAndReadAgain)
{
    open();
    // no main item yet: nothing to put a dish under
    addDish(QStringLiteral("R1"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请先选择主菜单!"));
    modals.clearPending();
    boxes.clear();
    addMain(QStringLiteral("午餐"));
    addDish(QStringLiteral("R1"));
    addDish(QStringLiteral("R2"));              // its name loses the blanks
    addDish(QString());                         // the list closed without a choice adds nothing
    EXPECT_TRUE(boxes.shown().isEmpty());
    addDish(QStringLiteral("R1"));              // the same dish twice under one main item
    EXPECT_EQ(boxes.lastText(), QStringLiteral("该菜单项已经存在!"));
    EXPECT_EQ(tree(), QStringList{QStringLiteral("午餐[米饭,红烧肉]")});
    EXPECT_EQ(stored(), QStringList());
    // a dish of another main item may repeat
    addMain(QStringLiteral("晚餐"));
    addDish(QStringLiteral("R1"));
    EXPECT_EQ(w->pendingDishes().size(), 3);

    w->btnSave->click();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("午餐|米饭"), QStringLiteral("午餐|红烧肉"), QStringLiteral("晚餐|红烧肉")}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());  // the window closed and freed itself

    open();
    QStringList got = tree();
    got.sort();
    EXPECT_EQ(got, (QStringList{QStringLiteral("午餐[米饭,红烧肉]"), QStringLiteral("晚餐[红烧肉]")}));
    // leaving without saving drops what was added
    press(QStringLiteral("晚餐"));
    addDish(QStringLiteral("R3"));
    w->btnNoSave->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(MenuTest, DeletesAreWrittenAtOnceAndKeepOtherUnsavedDishes)
{
    for (const char *r : {"INSERT INTO MENU (glo_id, pds_id) VALUES ('早餐', '包子')",
                          "INSERT INTO MENU (glo_id, pds_id) VALUES ('早餐', '豆浆')",
                          "INSERT INTO MENU (glo_id, pds_id) VALUES ('午餐', '包子')",
                          "INSERT INTO MENU (glo_id, pds_id) VALUES ('O''Hare', '包子')"})
        exec(QString::fromUtf8(r));
    open();
    press(QStringLiteral("午餐"));
    addDish(QStringLiteral("R3"));      // not saved yet

    // a dish: only that row of that main item
    w->tvMenu->setCurrentItem(node(QStringLiteral("早餐"))->child(0));
    const QString dish = w->tvMenu->currentItem()->text(0);
    w->N2->trigger();
    EXPECT_EQ(boxes.shown().first().text, QStringLiteral("确定要删除 ") + dish + QStringLiteral(" 吗?"));
    EXPECT_EQ(stored().size(), 3);
    EXPECT_FALSE(stored().contains(QStringLiteral("早餐|") + dish));
    EXPECT_TRUE(stored().contains(QStringLiteral("午餐|包子")));

    // a main item: No to the second question deletes nothing
    boxes.clear();
    w->tvMenu->setCurrentItem(node(QStringLiteral("O'Hare")));
    boxes.answerNext(mrYes);
    boxes.answerNext(mrNo);
    w->N2->trigger();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("您选择了删除主菜单,该操作会删除主菜单下的所有菜单项,确定删除吗?"));
    EXPECT_EQ(stored().size(), 3);
    EXPECT_NE(node(QStringLiteral("O'Hare")), nullptr);
    // Yes to both: every dish of it (the quote in its name is only text)
    w->N2->trigger();
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(node(QStringLiteral("O'Hare")), nullptr);

    // the unsaved dish of another main item is still there to save
    EXPECT_EQ(w->pendingDishes().size(), 1);
    w->btnSave->click();
    EXPECT_TRUE(stored().contains(QStringLiteral("午餐|饺子")));
}

TEST_F(MenuTest, AFailedSaveSaysSoAndKeepsTheDishes)
{
    open();
    addMain(QStringLiteral("午餐"));
    addDish(QStringLiteral("R1"));
    // another workstation stores the same dish first
    auto other = secondConnection();
    other->execute(QStringLiteral("INSERT INTO MENU (glo_id, pds_id) VALUES ('午餐', '红烧肉')"));
    w->btnSave->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机存档失败 !!\n该代号已经存在，请换一个代号。"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pendingDishes().size(), 1);
    EXPECT_FALSE(conn()->inTransaction());
}

} // namespace
