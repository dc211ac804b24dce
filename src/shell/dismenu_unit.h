#pragma once
// Which menu functions are hidden on every workstation, and the developer's prompt
// that guards it.

#include <ui/form.h>
#include <QPointer>
#include <QSet>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QMenu;
class QMenuBar;

class TDisMenu : public Form {
    Q_OBJECT
public:
    explicit TDisMenu(QWidget *owner = nullptr);
    QTreeWidget *Tmenu;
    QPushButton *Bsave, *Bclose;
    QTreeWidgetItem *root;

    void TmenuDblClick();
    bool BsaveClick();
    void BcloseClick();
    static bool marked(QTreeWidgetItem *node);
    static void setMarked(QTreeWidgetItem *node, bool on);

protected:
    void FormCreate() override;

private:
    void fill(QTreeWidgetItem *parent, const QList<QAction *> &actions);
    void walk(QTreeWidgetItem *node);
    QSet<QString> listed_;   // codes of the items the tree shows
};

class Tpass : public Form {
    Q_OBJECT
public:
    explicit Tpass(QWidget *owner = nullptr);
    QLineEdit *edit1;
    QPushButton *Button1;
};

extern QPointer<TDisMenu> DisMenu;
extern QPointer<Tpass> pass_w;

// The developer's way in: the prompt, then the window when the password matches the
// setting "developer/password" of velta.ini (a hash, or the plain text).
void OpenMenuHiding(QWidget *owner);
bool DeveloperPasswordMatches(const QString &typed);
