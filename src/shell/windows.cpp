/*
 * Opens and places the program's windows. A table keyed by class name holds the openers the menu
 * calls, and child windows live in QMdiSubWindow frames inside the main window's area. FrameFor
 * makes a hidden, empty frame before a window is built, and ShowChild later puts the window in it
 * (or in a new frame), sizes it, places it and activates it. DropFrame and KeepInFrame handle a
 * build that failed. The skin is a style sheet from the program folder, and it marks the widget
 * with a "skinned" property that ResetSkinForm reads.
 */
#include "windows.h"
#include "globals.h"
#include "mdi_unit.h"

#include <sys/env.h>
#include <QDesktopServices>
#include <QPixmap>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

QPointer<Tmdi> mdi;

namespace {
QHash<QString, WindowOpener> &registry()
{
    // A function-local static is built on first use, so the table exists whenever any subsystem's
    // start first calls RegisterWindow.
    static QHash<QString, WindowOpener> r;
    return r;
}
} // namespace

// A second registration under the same class name replaces the first opener.
void RegisterWindow(const QString &className, WindowOpener open) { registry().insert(className, std::move(open)); }
// An unknown name gives an empty std::function.
WindowOpener WindowFor(const QString &className) { return registry().value(className); }

QStringList RegisteredWindows()
{
    QStringList names;
    // Entries with an empty opener are left out of the list.
    for (auto it = registry().cbegin(); it != registry().cend(); ++it)
        if (it.value()) names << it.key();
    names.sort();
    return names;
}

QMdiArea *ChildArea() { return mdi ? mdi->mdiArea : nullptr; }

Form *FindOpenForm(const char *className)
{
    auto matches = [className](QWidget *w) {
        // Only the exact meta-object class name matches, not a class derived from it, and the
        // widget must also be a Form.
        return w && qstrcmp(w->metaObject()->className(), className) == 0 && qobject_cast<Form *>(w);
    };
    // Child windows in the area are searched first, then top-level windows such as modal ones.
    if (QMdiArea *area = ChildArea())
        for (QMdiSubWindow *sub : area->subWindowList())
            if (matches(sub->widget())) return static_cast<Form *>(sub->widget());
    for (QWidget *w : QApplication::topLevelWidgets())
        if (matches(w)) return static_cast<Form *>(w);
    return nullptr;
}

void BringToFront(Form *f)
{
    // A child window's parent is its frame, so the frame is restored and made the area's active
    // sub-window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget())) {
        if (sub->isHidden()) sub->show();
        if (sub->isMinimized()) sub->showNormal();
        f->show();
        ChildArea()->setActiveSubWindow(sub);
        sub->raise();
    } else {
        if (f->isHidden()) f->show();
        if (f->isMinimized()) f->showNormal();
        f->raise();
        f->activateWindow();
    }
    f->setFocus();
}

QWidget *FrameFor(QWidget *owner)
{
    QMdiArea *area = ChildArea();
    // Without an area, or for any other owner, the window is built directly in the owner.
    if (!area || owner != mdi.data()) return owner;
    // hidden and empty until ShowChild places the window in it: a message the window's
    // creation shows has no empty frame behind it
    QMdiSubWindow *sub = area->addSubWindow(new QMdiSubWindow(area->viewport()));
    sub->hide();
    return sub;
}

void DropFrame(QWidget *frame, QWidget *owner)
{
    // Only a frame FrameFor made differs from the owner, so the owner itself is never deleted.
    if (frame != owner) delete frame;
}

void KeepInFrame(Form *f)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    if (sub && !sub->widget()) sub->setWidget(f);
}

void ShowChild(Form *f, QWidget *owner)
{
    QMdiArea *area = ChildArea();
    if (area && owner == mdi.data()) {
        // This is the window's own size, read before it goes into a frame. The frame then gets 8
        // and 30 pixels more.
        const QSize designed = f->size();
        auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
        // The FrameFor frame is reused only while it is empty and belongs to this area.
        if (sub && !sub->widget() && sub->mdiArea() == area) sub->setWidget(f);
        else sub = area->addSubWindow(f);
        sub->setAttribute(Qt::WA_DeleteOnClose, true);
        // The connection is queued, so ChildClosed runs on a later event-loop pass after the frame
        // is destroyed.
        QObject::connect(sub, &QObject::destroyed, mdi.data(), [] { if (mdi) mdi->ChildClosed(); }, Qt::QueuedConnection);
        // no toolkit logo in the child window's corner
        QPixmap none(16, 16);
        none.fill(Qt::transparent);
        sub->setWindowIcon(QIcon(none));
        sub->resize(designed + QSize(8, 30));
        // on a screen of exactly 800 x 600 a new window sits centred, 40 pixels above the middle
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // For example, a 600 x 400 window gives a 608 x 430 frame, placed at x = (800 - 608) / 2 =
        // 96 and y = (600 - 430) / 2 - 40 = 45.
        if (screen == QSize(800, 600)) sub->move((screen.width() - sub->width()) / 2, (screen.height() - sub->height()) / 2 - 40);
        sub->show();
        f->show();
        // a new window that would run past the main window's edge comes back inside it
        const QRect room = area->viewport()->rect();
        // For example, with a 1000 x 700 room, a 500 x 300 frame at (700, 100) has its right edge
        // at 1199. moveRight(999) brings its left edge to 500.
        if (!room.isEmpty() && !room.contains(sub->geometry())) {
            QRect r(sub->pos(), sub->size().boundedTo(room.size()));
            if (r.right() > room.right()) r.moveRight(room.right());
            if (r.bottom() > room.bottom()) r.moveBottom(room.bottom());
            // The top-left is clamped last, so a frame as large as the room sits at the room's
            // corner.
            r.moveTopLeft(QPoint(qMax(r.left(), room.left()), qMax(r.top(), room.top())));
            sub->setGeometry(r);
        }
        mdi->CollapseDesktop();
        area->setActiveSubWindow(sub);
    } else {
        f->show();
    }
}

void ShowMaximizedChild(Form *f, bool systemButtons)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    if (!sub) return;
    // These flags leave a title bar without the minimise, maximise and close buttons.
    if (!systemButtons) sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->showMaximized();
}

void ResetSkinForm(Form *f)
{
    // the skin's window state: a minimised or maximised skinned window comes back normal
    if (f && f->property("skinned").toBool() && (f->isMinimized() || f->isMaximized())) f->showNormal();
}

void LoadSkin(QWidget *w)
{
    QFile f(AppMsg.AppPath + QStringLiteral("mosphere/skin.qss"));
    // Without the file, the widget gets no style sheet and no "skinned" mark.
    if (!f.open(QIODevice::ReadOnly)) return;
    w->setStyleSheet(QString::fromUtf8(f.readAll()));
    w->setProperty("skinned", true);
}

void ShowHelp()
{
    Env::startProgram(QStringLiteral("xdg-open"), {AppMsg.AppPath + QStringLiteral("veltahelp.chm")});
}
