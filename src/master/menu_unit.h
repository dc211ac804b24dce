#pragma once
// The dish menu: main menu items and, under each, dishes taken from the products.

#include <db/dataset.h>
#include <ui/form.h>

#include <QPointer>
#include <QVector>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tmenu : public Form {
    Q_OBJECT
public:
    explicit Tmenu(QWidget *owner = nullptr);

    QTreeWidget *tvMenu;
    QMenu *PopupMenu1;
    QAction *N3, *N1, *N2;     // 添加主菜單, 添加子菜單, 刪除
    QPushButton *btnSave, *btnNoSave;
    DataSet *menu;
    // The node last pressed, or the main item just added.
    QTreeWidgetItem *CurrentNode = nullptr;

    void tvMenuClick();
    void tvMenuMouseDown();
    void N3Click();
    void N1Click();
    void N2Click();
    void btnSaveClick();
    void btnNoSaveClick();

    // The dishes added since the menu was read, not yet saved: (main item, dish).
    const QVector<QPair<QString, QString>> &pendingDishes() const { return pending_; }

protected:
    void FormShow() override;
    void FormActivate() override;
    void FormClose(CloseAction &action) override;

private:
    void reload();
    bool hasUnsavedWork() const;
    void reopenKeeping(const std::function<bool(const QPair<QString, QString> &)> &dropped);
    QVector<QPair<QString, QString>> pending_;
};

// Fills the tree from MENU: one top node per main item (the rows in main-item
// order), its dishes under it.
void FillMenuTree(QTreeWidget *tree);
// A main item's name as MENU keeps it: at most `bytes` bytes of the Chinese code
// page, cut on a character boundary.
QString CutToBytes(const QString &text, int bytes);

extern QPointer<Tmenu> menu;
