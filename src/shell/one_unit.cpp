#include "one_unit.h"
#include "windows.h"
#include "mdi_unit.h"

#include <db/errors.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/dbcontrols.h>
#include <ui/messages.h>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

Tone::Tone(QWidget *owner) : Form(owner, Qt::Window)
{
    setCaption(QStringLiteral("单笔资料"));
    keyPreview = true;
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSize(9);
    setFont(f);
    DS = new DataSource(this);
    DS->setObjectName(QStringLiteral("DS"));
    connect(DS, &DataSource::stateChanged, this, [this] { DSStateChange(); });

    TB = new QToolBar(this);
    TB->setObjectName(QStringLiteral("TB"));
    TB->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TB->setIconSize(QSize(18, 18));
    Add = toolButton("Add", QStringLiteral("新  增"), QStyle::SP_FileIcon);
    copy = toolButton("copy", QStringLiteral("复  制"), QStyle::SP_FileDialogNewFolder);
    Modify = toolButton("Modify", QStringLiteral("修  改"), QStyle::SP_FileDialogDetailedView);
    Delete = toolButton("Delete", QStringLiteral("删  除"), QStyle::SP_TrashIcon);
    TB->addSeparator();
    Print = toolButton("Print", QStringLiteral("列  印"), QStyle::SP_DialogSaveButton);
    TB->addSeparator();
    Search = toolButton("Search", QStringLiteral("查  询"), QStyle::SP_FileDialogContentsView);
    first = toolButton("first", QStringLiteral("首  笔"), QStyle::SP_MediaSkipBackward);
    prior = toolButton("prior", QStringLiteral("上  笔"), QStyle::SP_MediaSeekBackward);
    next = toolButton("next", QStringLiteral("下  笔"), QStyle::SP_MediaSeekForward);
    last = toolButton("last", QStringLiteral("末  笔"), QStyle::SP_MediaSkipForward);
    TB->addSeparator();
    Cancel = toolButton("Cancel", QStringLiteral("放  弃"), QStyle::SP_DialogCancelButton);
    Post = toolButton("Post", QStringLiteral("写  入"), QStyle::SP_DialogApplyButton);
    TB->addSeparator();
    help = toolButton("help", QStringLiteral("帮  助"), QStyle::SP_DialogHelpButton);
    Exit = toolButton("Exit", QStringLiteral("离  开"), QStyle::SP_DialogCloseButton);
    // copying is never offered
    for (QAction *a : TB->actions())
        if (TB->widgetForAction(a) == copy) a->setVisible(false);
    for (QToolButton *b : {first, prior, next, last, Cancel, Post}) b->setEnabled(false);

    connect(Add, &QToolButton::clicked, this, [this] { Guarded([this] { AddClick(); }); });
    connect(copy, &QToolButton::clicked, this, [this] { Guarded([this] { copyClick(); }); });
    connect(Modify, &QToolButton::clicked, this, [this] { Guarded([this] { ModifyClick(); }); });
    connect(Delete, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteClick(); }); });
    connect(Print, &QToolButton::clicked, this, [this] { Guarded([this] { PrintClick(); }); });
    connect(Search, &QToolButton::clicked, this, [this] { Guarded([this] { SearchClick(); }); });
    connect(first, &QToolButton::clicked, this, [this] { Guarded([this] { firstClick(); }); });
    connect(prior, &QToolButton::clicked, this, [this] { Guarded([this] { priorClick(); }); });
    connect(next, &QToolButton::clicked, this, [this] { Guarded([this] { nextClick(); }); });
    connect(last, &QToolButton::clicked, this, [this] { Guarded([this] { lastClick(); }); });
    connect(Cancel, &QToolButton::clicked, this, [this] { Guarded([this] { CancelClick(); }); });
    connect(Post, &QToolButton::clicked, this, [this] { Guarded([this] {
        finishTyping();
        PostClick();
    }); });
    connect(help, &QToolButton::clicked, this, [this] { Guarded([this] { helpClick(); }); });
    connect(Exit, &QToolButton::clicked, this, [this] { Guarded([this] { ExitClick(); }); });

    // the bar by the keyboard: each key is its button's click, while the button is offered
    bindKey(Add, QKeySequence(Qt::CTRL | Qt::Key_N));
    bindKey(Modify, QKeySequence(Qt::CTRL | Qt::Key_E));
    bindKey(Delete, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    bindKey(Print, QKeySequence(Qt::CTRL | Qt::Key_P));
    bindKey(Search, QKeySequence(Qt::CTRL | Qt::Key_F));
    bindKey(first, QKeySequence(Qt::ALT | Qt::Key_Home));
    bindKey(prior, QKeySequence(Qt::ALT | Qt::Key_PageUp));
    bindKey(next, QKeySequence(Qt::ALT | Qt::Key_PageDown));
    bindKey(last, QKeySequence(Qt::ALT | Qt::Key_End));
    // Esc in a cell being typed, or in a box whose typing it takes back, stays there
    bindKey(Cancel, QKeySequence(Qt::Key_Escape), KeyYieldsToControl);
    bindKey(Post, QKeySequence(Qt::CTRL | Qt::Key_S));
    bindKey(help, QKeySequence(Qt::Key_F1));
    // the platform's keys that close a window close it only as 离开 does: while 离开 is
    // off (a record being entered) they close nothing, and say why (keyHeld), instead of
    // the frame closing the window
    QList<QKeySequence> closing{QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)};
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::Close))
        if (!closing.contains(k)) closing.append(k);
    for (const QKeySequence &k : std::as_const(closing)) bindKey(Exit, k, KeyHeldWhileOff);

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    const int widths[6] = {200, 50, 50, 50, 50, 185};
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(StatusBar);
        l->setMinimumWidth(widths[i]);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        StatusBar->addWidget(l, i == 5 ? 1 : 0);
        Panels.append(l);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TB);
    layout->addWidget(Panel, 1);
    layout->addWidget(StatusBar);
    resize(689, 459);
}

QToolButton *Tone::toolButton(const char *name, const QString &caption, int icon)
{
    QToolButton *b = NewBarButton(TB);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setIcon(StandardIcon(QStyle::StandardPixmap(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumSize(43, 35);
    // the bar is clicked, never reached by Enter or Tab: Enter moving on from the last
    // box must not land on (and press) Cancel or Post
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void Tone::Guarded(const std::function<void()> &handler) { ::Guarded(handler); }

void Tone::finishTyping()
{
    // a cell still being typed is part of what is written, as a box's typed text is
    for (DbGrid *g : findChildren<DbGrid *>())
        if (!g->finishEditing()) Abort();
}

void Tone::FormCreate()
{
    // on an 800-pixel screen the child window is centred on the main window
    if (QGuiApplication::primaryScreen()->size().width() == 800 && mdi) {
        const QSize area = mdi->size();
        QWidget *w = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
        w->move(qMax(0, qRound((area.width() - w->width()) / 2.0)), qMax(0, qRound((area.height() - w->height()) / 2.0)));
    }
    Cancel->setEnabled(false);
    Post->setEnabled(false);
    Exit->setEnabled(true);
    refreshLockPanels();
}

void Tone::refreshLockPanels()
{
    setStatus(1, Env::lockKeyOn(Env::LockKey::Num) ? QStringLiteral("NUM") : QStringLiteral("   "));
    setStatus(2, Env::lockKeyOn(Env::LockKey::Caps) ? QStringLiteral("CAP") : QStringLiteral("   "));
    setStatus(3, Env::lockKeyOn(Env::LockKey::Scroll) ? QStringLiteral("SCROLL") : QStringLiteral("      "));
    setStatus(4, Env::lockKeyOn(Env::LockKey::Insert) ? QStringLiteral("INSERT") : QStringLiteral("      "));
}

void Tone::setEditingButtons(bool editing)
{
    for (QToolButton *b : {Add, copy, Modify, Search, Delete, Print, first, prior, next, last, Exit}) b->setEnabled(!editing);
    Cancel->setEnabled(editing);
    Post->setEnabled(editing);
}

void Tone::setMode(const QString &m)
{
    mode = m;
    for (DbGrid *g : findChildren<DbGrid *>()) g->refreshEllipsis();
    showMode();
}

void Tone::showMode()
{
    DataSet *ds = DS->dataSet();
    if (!ds || !ds->active()) return;
    // The window's mode, not the master set's state: a batch holds the record posted
    // (browsed) while it is still being entered or changed, through a refused save too,
    // and an approval edits it internally while the window browses.
    if (mode == QLatin1String("a") || mode == QLatin1String("c")) setStatus(5, QStringLiteral("新增模式"));
    else if (mode == QLatin1String("m")) setStatus(5, QStringLiteral("修改模式"));
    else setStatus(5, QStringLiteral("浏览模式"));
}

void Tone::AddClick()
{
    setMode(QStringLiteral("a"));
    setEditingButtons(true);
}

void Tone::copyClick()
{
    setMode(QStringLiteral("c"));
    setEditingButtons(true);
}

void Tone::ModifyClick()
{
    setMode(QStringLiteral("m"));
    setEditingButtons(true);
}

void Tone::DeleteClick()
{
    setMode(QStringLiteral("d"));
    Cancel->setEnabled(false);
    Post->setEnabled(false);
    Exit->setEnabled(true);
}

void Tone::SearchClick()
{
    setMode(QStringLiteral("n"));
    Cancel->setEnabled(false);
    Post->setEnabled(false);
    Exit->setEnabled(true);
}

void Tone::CancelClick()
{
    setMode(QStringLiteral("n"));
    Cancel->setEnabled(false);
    Post->setEnabled(false);
    Exit->setEnabled(true);
    setStatus(0, QString());
    setStatus(5, QString());
}

void Tone::PostClick() { CancelClick(); }

void Tone::ExitClick()
{
    setMode(QStringLiteral("n"));
    close();
}

void Tone::PrintClick() { setMode(QStringLiteral("p")); }

void Tone::afterNavigation()
{
    DataSet *ds = DS->dataSet();
    if (!ds) return;
    if (ds->bof()) {
        setStatus(0, QStringLiteral("已经是第一笔资料!"));
        first->setEnabled(false);
        prior->setEnabled(false);
    }
    if (ds->eof()) {
        setStatus(0, QStringLiteral("已经是最後一笔资料!"));
        next->setEnabled(false);
        last->setEnabled(false);
    }
}

void Tone::firstClick()
{
    setMode(QStringLiteral("n"));
    if (DataSet *ds = DS->dataSet()) ds->first();
    next->setEnabled(true);
    last->setEnabled(true);
    afterNavigation();
}

void Tone::priorClick()
{
    setMode(QStringLiteral("n"));
    if (DataSet *ds = DS->dataSet()) ds->prior();
    for (QToolButton *b : {next, last, first, prior}) b->setEnabled(true);
    afterNavigation();
}

void Tone::nextClick()
{
    setMode(QStringLiteral("n"));
    if (DataSet *ds = DS->dataSet()) ds->next();
    for (QToolButton *b : {first, prior, next, last}) b->setEnabled(true);
    afterNavigation();
}

void Tone::lastClick()
{
    setMode(QStringLiteral("n"));
    if (DataSet *ds = DS->dataSet()) ds->last();
    first->setEnabled(true);
    prior->setEnabled(true);
    afterNavigation();
}

void Tone::helpClick() { ShowHelp(); }

void Tone::DSStateChange() { showMode(); }

bool Tone::entering() const
{
    return mode == QLatin1String("a") || mode == QLatin1String("c") || mode == QLatin1String("m");
}

QString Tone::EntryHeldText() { return QStringLiteral("资料正在输入中, 请先存档或放弃!"); }

bool Tone::FormCloseQuery()
{
    if (!entering()) return true;
    MessageDlg(EntryHeldText(), MsgType::Warning, mbOK);
    return false;
}

void Tone::FormClose(CloseAction &action) { action = caFree; }

void Tone::keyHeld(QAbstractButton *button)
{
    // asked as the frame's close button asks, and never closing while 离开 is off
    if (button == Exit) FormCloseQuery();
}

void Tone::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // Enter and the arrows move between the edit boxes while the edit area is open;
    // Alt+Down is no Down (it opens a box's lookup)
    if (!Panel->isEnabled() || (mods & (Qt::AltModifier | Qt::ControlModifier))) return;
    moveFocusByKey(key);
}

void Tone::FormKeyPress(QChar &key)
{
    // codes are kept in capitals: a-z typed anywhere arrive as A-Z, except in a
    // password box, whose text the login compares exactly as it was typed
    if (auto *edit = qobject_cast<QLineEdit *>(keyTarget()); edit && edit->echoMode() != QLineEdit::Normal) return;
    if (key >= QLatin1Char('a') && key <= QLatin1Char('z')) key = QChar(key.unicode() - 32);
}

void Tone::keyReleaseEvent(QKeyEvent *e)
{
    FormKeyUp(e->key());
    Form::keyReleaseEvent(e);
}

void Tone::FormKeyUp(int key)
{
    if (key == Qt::Key_CapsLock || key == Qt::Key_Insert || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock)
        refreshLockPanels();
}
