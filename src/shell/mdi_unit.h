#pragma once
// The main window: the menu of all functions enabled by the user's rights, the
// child windows, the background picture, the clock and the time in use.

#include <ui/form.h>
#include <QHash>
#include <QPointer>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;

enum class MenuKind { Group, Submenu, Item, Separator };

struct MenuEntry {
    const char *name;      // component name
    const char *parent;    // the group or submenu it sits in; empty for the menu bar
    const char *caption;
    int tag;               // function code, 0 for none
    const char *rightCode; // the code the rights check uses; empty when always enabled
    MenuKind kind;
    bool rights;
    bool hidden;
    const char *window;    // the window class it opens, if any
};
const QVector<MenuEntry> &MainMenuEntries();

class Tmdi : public Form {
    Q_OBJECT
public:
    explicit Tmdi(QWidget *owner = nullptr);
    ~Tmdi() override;

    QMenuBar *MainMenu;
    QMdiArea *mdiArea;
    QStatusBar *StatusBar;
    QLabel *StatusPanels[3];
    QTimer *Timer;
    QPixmap background;

    QAction *item(const QString &name) const { return items_.value(name); }
    QMenu *submenu(const QString &name) const { return menus_.value(name); }

    // Enabled states, caption, desktop and hidden items, as at every activation.
    void Activate();
    void TimerTimer();
    void UpdateCheck();
    void ChangeUser();
    void MenuClick(const QString &name);
    // The desktop chart steps aside for a child window, and comes back with the last one.
    virtual void CollapseDesktop();
    virtual void ReloadDesktop();
    void ChildClosed();

    int seconds = 0, minutes = 0, hours = 0;

protected:
    void FormCreate() override;
    void FormActivate() override;
    bool FormCloseQuery() override;
    void FormClose(CloseAction &action) override;

private:
    void buildMenu();
    QHash<QString, QAction *> items_;
    QHash<QString, QMenu *> menus_;
};
