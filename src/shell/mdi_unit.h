#pragma once
// The main window: the menu of all functions enabled by the user's rights, the
// child windows, the background picture, the user's desktop chart, the chat panel,
// the clock and the time in use.

#include <ui/form.h>
#include <QHash>
#include <QPointer>

class FlowChart;
class Tchat;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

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

    FlowChart *dxFlowChart1;   // the desktop, behind the child windows
    Tchat *Panel1;             // the chat, at the right edge

    QAction *item(const QString &name) const { return items_.value(name); }
    QMenu *submenu(const QString &name) const { return menus_.value(name); }
    // The item's Enabled state as the rights check set it. (A hidden QAction reports
    // itself disabled, so its own state cannot tell.)
    bool ItemEnabled(const QString &name) const;

    // Enabled states, caption, desktop and hidden items, as at every activation.
    void Activate();
    void TimerTimer();
    void UpdateCheck();
    void ChangeUser();
    // A child window whose record is being entered (mode a, c or m) is brought to the
    // front and named, with what to do first; true when there is one. The program is
    // neither ended nor given to another user while one is.
    bool EntryHeld();
    void MenuClick(const QString &name);
    // The desktop chart steps aside for a child window, and comes back with the last one.
    virtual void CollapseDesktop();
    virtual void ReloadDesktop();
    void ChildClosed();
    // Shows a desktop stream on the whole client area, at a zoom (0 fits it); with
    // child windows open it is loaded but stays collapsed.
    void LoadDesktop(const QByteArray &stream, const QColor &background, int zoom);
    bool DesktopAligned() const { return desktopAligned_; }
    // A click on the desktop runs the menu item of the one selected shape.
    void dxFlowChart1Click();
    // Opens the desktop designer with the tree of the menu, unless one is open.
    void MenuItemSetDeskClick();
    // Lists the enabled, visible items of the menu under `parent` (the tree's top
    // when nullptr), each with its component name as the node's data.
    void FillMenuTree(QTreeWidget *tree, QTreeWidgetItem *parent, const QList<QAction *> &actions) const;
    // Whether clicking the item does anything at all.
    bool MenuHasWork(const QString &name) const;

    // Chat: online at creation, offline at close; mouse moves show or hide the panel.
    void ChatLogin();
    void ChatLogout();
    void ImageMouseMove(int x);

    int seconds = 0, minutes = 0, hours = 0;

protected:
    void FormCreate() override;
    void FormActivate() override;
    bool FormCloseQuery() override;
    void FormClose(CloseAction &action) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void alignDesktop();
    bool desktopAligned_ = false;
    void buildMenu();
    QHash<QString, QAction *> items_;
    QHash<QString, QMenu *> menus_;
};
