/*
 * Shows one report sheet page by page inside a window with a tool bar, a scrolling preview and a
 * two-panel status bar. Tool bar buttons, the page edit, the zoom box and the page keys all go
 * through the sheet (TVisualReport), then write the sheet's page back into the edit. Each write to
 * the edit refreshes the page counter in the second status panel. FormShow must run before paging:
 * it lays out every page and sets the zoom to 85 percent, which matches the text the zoom box
 * starts with. The destructor deletes the sheet, then the preview it paints on.
 */
#include "report_unit.h"

#include <db/datasource.h>
#include <db/errors.h>
#include <report/preview.h>
#include <ui/application.h>
#include <sys/runtime.h>
#include <ui/messages.h>
#include <visrep.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QScrollArea>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// A guarded pointer to the open report window, which becomes null once that window is destroyed.
QPointer<Treport> report;

namespace {
// The zoom items; the first five are percentages, then the two fits.
const int ZoomPercents[] = {55, 70, 85, 100, 130};

// Builds the page counter text for the second status panel, for example page 2 of 7 gives the
// caption, then "2  /  7".
QString counterText(int page, int total)
{
    return QStringLiteral("页数           ") + QString::number(page) + QStringLiteral("  /  ") + QString::number(total);
}

// Keys the edit turns into characters; every other key stops at the viewer's key handler.
bool typesCharacter(int key) { return (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) || key == Qt::Key_Backspace; }
} // namespace

// Lays out one row of fixed-width, centred, sunken labels followed by a stretch, so the panels
// stay at the left as the window widens. Panel 0 takes the status hints from Treport::event, and
// panel 1 takes the page counter.
TStatusPanels::TStatusPanels(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    for (QLabel *&p : panels_) {
        p = new QLabel(this);
        p->setFixedWidth(200);
        p->setAlignment(Qt::AlignCenter);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        row->addWidget(p);
    }
    row->addStretch();
}

// The panel index is used directly on the two-element array, so callers pass only 0 or 1.
QString TStatusPanels::text(int panel) const { return panels_[panel]->text(); }
void TStatusPanels::setText(int panel, const QString &text) { panels_[panel]->setText(text); }

Treport::Treport(QWidget *owner) : Form(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("report"));
    setCaption(QStringLiteral("报表视窗"));
    setToolTip(QString());
    setStatusTip(QStringLiteral("报表视窗"));
    resize(792, 574);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));   // teal
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f = font();
    f.setFamilies({QStringLiteral("新細明體"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(12);
    setFont(f);
    // With key preview on, FormKeyDown sees each key before the focused control, and it can
    // swallow the key by setting it to zero.
    keyPreview = true;

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setStatusTip(QStringLiteral("工具列"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setAutoFillBackground(true);
    // Makes each tool button. No button takes focus, so the page edit keeps it. The click runs the
    // given member function through a member pointer, inside Guarded.
    auto button = [this](const char *name, const QString &caption, const QString &hint, QStyle::StandardPixmap icon,
                             void (Treport::*handler)()) {
        QToolButton *b = NewBarButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setIcon(StandardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumSize(49, 35);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    first = button("first", QStringLiteral("&B首页"), QStringLiteral("到第一页"), QStyle::SP_MediaSkipBackward, &Treport::firstClick);
    prior = button("prior", QStringLiteral("&U上页"), QStringLiteral("到上一页"), QStyle::SP_MediaSeekBackward, &Treport::priorClick);
    Edit1 = new QLineEdit(QStringLiteral("1"), ToolBar1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("目前頁次"));
    Edit1->setStatusTip(QStringLiteral("目前頁次"));
    Edit1->setFixedWidth(43);
    QFont ef(QStringLiteral("Times New Roman"));
    ef.setPixelSize(19);
    Edit1->setFont(ef);
    ToolBar1->addWidget(Edit1);
    next = button("next", QStringLiteral("&N下页"), QStringLiteral("到下一页"), QStyle::SP_MediaSeekForward, &Treport::nextClick);
    last = button("last", QStringLiteral("&E末页"), QStringLiteral("到最后一页"), QStyle::SP_MediaSkipForward, &Treport::lastClick);
    ToolBar1->addSeparator();
    plus = button("plus", QStringLiteral("&+ 10 %"), QStringLiteral("報表放大10%"), QStyle::SP_ArrowUp, &Treport::plusClick);
    ComboBox1 = new QComboBox(ToolBar1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setToolTip(QStringLiteral("報表顯示比率"));
    ComboBox1->setStatusTip(QStringLiteral("報表顯示比率"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setFixedWidth(68);
    ComboBox1->setMaxVisibleItems(6);
    QFont cf(QStringLiteral("Times New Roman"));
    cf.setPixelSize(16);
    ComboBox1->setFont(cf);
    ComboBox1->addItems({"55%", "70%", "85%", "100%", "130%", "整頁", "頁寬"});
    // No list item is selected and the edit text reads 85%, the zoom that FormShow applies.
    // Picking the same item later still emits activated.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral("85%"));
    ToolBar1->addWidget(ComboBox1);
    minus = button("minus", QStringLiteral("&- 10 %"), QStringLiteral("報表縮小10%"), QStyle::SP_ArrowDown, &Treport::minusClick);
    ToolBar1->addSeparator();
    bmp = button("bmp", QStringLiteral("&1.BMP"), QStringLiteral("存成BMP圖形檔"), QStyle::SP_DialogSaveButton, &Treport::bmpClick);
    doc = button("doc", QStringLiteral("&2.DOC"), QStringLiteral("存成Word文字檔"), QStyle::SP_FileIcon, &Treport::docClick);
    rtf = button("rtf", QStringLiteral("&3.RTF"), QStringLiteral("存成rtf文字檔"), QStyle::SP_FileDialogDetailedView, &Treport::rtfClick);
    // The RTF and setup buttons start disabled.
    rtf->setEnabled(false);
    ToolBar1->addSeparator();
    txt = button("txt", QStringLiteral("&S.設定"), QStringLiteral("存成txt文字檔"), QStyle::SP_FileDialogListView, &Treport::txtClick);
    txt->setEnabled(false);
    print = button("print", QStringLiteral("&P列印"), QStringLiteral("列印报表"), QStyle::SP_DialogApplyButton, &Treport::printClick);
    ToolBar1->addSeparator();
    exit = button("exit", QStringLiteral("&Q离开"), QStringLiteral("关闭视窗"), QStyle::SP_DialogCloseButton, &Treport::exitClick);

    ScrollBox = new ReportPreview(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setToolBarVisible(false);
    // the page edit keeps the focus, so the page keys always reach the viewer
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    // Both the preview and its inner scroll area refuse focus, or a click on the page would pull
    // focus out of the edit.
    ScrollBox->scrollArea()->setFocusPolicy(Qt::NoFocus);

    VisrepBar = new TStatusPanels(this);
    VisrepBar->setObjectName(QStringLiteral("VisrepBar"));
    VisrepBar->setStatusTip(QStringLiteral("状态列"));

    VisualReport1 = new TVisualReport(this);
    VisualReport1->setName(QStringLiteral("VisualReport1"));
    VisualReport1->setPageNumber(1);
    VisualReport1->setDispPercent(100);
    VisualReport1->setColumns(1);
    VisualReport1->setPaperSize(psA4);
    VisualReport1->setOrientation(poPortrait);
    VisualReport1->DisplayProgress = true;
    VisualReport1->CalTotalPages = true;
    VisualReport1->JobPages = 1;
    VisualReport1->Copies = 1;
    VisualReport1->FromPage = 0;
    VisualReport1->ToPage = 0;
    VisualReport1->TextHeight = 25;
    VisualReport1->TextWidth = 5;
    VisualReport1->TextLines = 50;
    VisualReport1->PrintPicture = true;
    VisualReport1->ViewWord = false;
    // The sheet calls back here once it has counted its pages, so the counter shows page 1 of the
    // new total.
    VisualReport1->AfterCalcPages = [this](TVisualReport *) { VisualReport1AfterCalcPages(); };
    VisualReport1->setViewer(ScrollBox);
    ds_detail = new DataSource(this);

    // Every change to the edit, whether typed or set by showPageNumber, refreshes the counter. The
    // counter reads the sheet's current page, not the typed text, so typing alone does not move
    // the page shown.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &t) {
        // textEdited fires only for user edits, so this setText, which emits only textChanged,
        // cannot loop.
        if (t != t.toUpper()) Edit1->setText(t.toUpper());
    });
    // leaving the edit reaches eventFilter through the form's filter on the whole program
    connect(ComboBox1, &QComboBox::activated, this, [this](int item) { Guarded([this, item] { ComboBox1Change(item); }); });
    // paging inside the sheet's own view shows the page in the edit too
    connect(ScrollBox, &ReportPreview::pageChanged, this, [this](int page) {
        // A page of 0 or less is ignored, and the text is only rewritten when it differs, which
        // avoids extra counter refreshes.
        if (page > 0 && Edit1->text() != QString::number(page)) Edit1->setText(QString::number(page));
    });

    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->setSpacing(0);
    all->addWidget(ToolBar1);
    all->addWidget(ScrollBox, 1);
    all->addWidget(VisrepBar);
}

Treport::~Treport()
{
    // the zoom box and the page edit may still signal as they go, with the sheet gone
    disconnectControls();
    // the sheet goes before the view it shows on
    delete VisualReport1;
    VisualReport1 = nullptr;
    // then the view with its share of the pages: the pages of a long report leave the
    // heap free but resident, and with both gone their memory goes back to the system
    // once the program is idle, not while the window closes
    delete ScrollBox;
    ScrollBox = nullptr;
    Runtime::ReturnFreedMemorySoon();
}

void Treport::FormShow()
{
    // Only a normal-sized window is centred, because a maximized one already fills the screen.
    if (!(windowState() & Qt::WindowMaximized)) centreOnScreen();
    // all pages are laid out on the window's thread
    VisualReport1->BackgroundEnabled = false;
    VisualReport1->Dirty = true;
    // Prepare lays out every page because Dirty was set, and the zoom is applied after the layout
    // before the first paint.
    VisualReport1->Prepare();
    VisualReport1->setDispPercent(85);
    VisualReport1->Paint();
    Edit1->setFocus();
}

// Closing the window frees it rather than just hiding it.
void Treport::FormClose(CloseAction &action) { action = caFree; }

void Treport::exitClick() { close(); }

bool Treport::event(QEvent *e)
{
    // the hint of whatever is under the mouse goes to the first status panel
    if (e->type() == QEvent::StatusTip) {
        VisrepBar->setText(0, static_cast<QStatusTipEvent *>(e)->tip());
        // The tip event is consumed here, so it stops at this window.
        return true;
    }
    return Form::event(e);
}

bool Treport::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == Edit1 && e->type() == QEvent::FocusOut) {
        // leaving the edit for another control of the window, not the window itself
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        // Focus lost to another window or to a popup, such as the zoom list or a message box, does
        // not count as leaving. A hidden window never validates the page.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            Guarded([this] { Edit1Exit(); });
    }
    return Form::eventFilter(watched, e);
}

// Resets the counter to page 1 over the total that was just calculated.
void Treport::VisualReport1AfterCalcPages() { VisrepBar->setText(1, counterText(1, VisualReport1->TotalPages())); }

// Writing the edit triggers Edit1Change, so every navigation also refreshes the counter.
void Treport::showPageNumber() { Edit1->setText(QString::number(VisualReport1->PageNumber())); }

void Treport::firstClick()
{
    // The sheet decides how out-of-range moves behave. This file only mirrors its resulting page
    // into the edit.
    VisualReport1->GotoPage(1);
    showPageNumber();
}

void Treport::priorClick()
{
    VisualReport1->PriorPage();
    showPageNumber();
}

void Treport::nextClick()
{
    VisualReport1->NextPage();
    showPageNumber();
}

void Treport::lastClick()
{
    VisualReport1->GotoPage(VisualReport1->TotalPages());
    showPageNumber();
}

void Treport::Edit1Change() { VisrepBar->setText(1, counterText(VisualReport1->PageNumber(), VisualReport1->TotalPages())); }

int Treport::typedPage() const
{
    bool ok = false;
    const int n = Edit1->text().trimmed().toInt(&ok);
    // Leading and trailing spaces are allowed, but an empty or non-numeric text throws. Every
    // caller runs this inside Guarded.
    if (!ok) throw DbError(QStringLiteral("'%1' 不是有效的整数").arg(Edit1->text()));
    return n;
}

void Treport::Edit1Exit()
{
    const int n = typedPage();
    // A page from 1 to the total is shown directly. Anything else warns and puts the sheet's
    // current page back in the edit, so the edit never keeps a page that does not exist.
    if (n > 0 && n <= VisualReport1->TotalPages()) {
        VisualReport1->GotoPage(n);
        return;
    }
    MessageDlg(QStringLiteral("无此页!"), MsgType::Warning, mbOK);
    showPageNumber();
}

void Treport::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    Q_UNUSED(mods);
    // The original key is kept, because the value passed by reference may be cleared on the next
    // line before the switch reads it.
    const int pressed = key;
    // only the characters typed reach the focused control
    if (!typesCharacter(pressed)) key = 0;
    switch (pressed) {
    // as the keys have always been: Page Up to the first page, Home to the last
    case Qt::Key_PageUp: Guarded([this] { firstClick(); }); break;
    case Qt::Key_PageDown: Guarded([this] { priorClick(); }); break;
    case Qt::Key_End: Guarded([this] { nextClick(); }); break;
    case Qt::Key_Home: Guarded([this] { lastClick(); }); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Guarded([this] {
            const int n = typedPage();
            // Pressing Enter on the page already shown does nothing, so no warning appears for a
            // number that is unchanged.
            if (n == VisualReport1->PageNumber()) return;
            if (n > 0 && n <= VisualReport1->TotalPages()) {
                VisualReport1->GotoPage(n);
                return;
            }
            MessageDlg(QStringLiteral("无此页"), MsgType::Warning, mbOK);
            showPageNumber();
        });
        break;
    default: break;
    }
}

void Treport::plusClick()
{
    // Steps stop once the percent is 500 or more, and each step adds 10 and shows the new value as
    // "NN%" in the zoom box.
    if (VisualReport1->DispPercent() >= 500) return;
    VisualReport1->setDispPercent(VisualReport1->DispPercent() + 10);
    ComboBox1->setEditText(QString::number(VisualReport1->DispPercent()) + QLatin1Char('%'));
}

void Treport::minusClick()
{
    // Steps stop once the percent is 10 or less. The box text is rewritten because no list item
    // matches most stepped values.
    if (VisualReport1->DispPercent() <= 10) return;
    VisualReport1->setDispPercent(VisualReport1->DispPercent() - 10);
    ComboBox1->setEditText(QString::number(VisualReport1->DispPercent()) + QLatin1Char('%'));
}

void Treport::ComboBox1Change(int item)
{
    // Items 0 to 4 index ZoomPercents, for example item 3 gives 100. Item 5 fits the whole page
    // and item 6 fits the page width. Any other index, such as -1, changes nothing.
    if (item >= 0 && item < 5) VisualReport1->setDispPercent(ZoomPercents[item]);
    else if (item == 5) VisualReport1->FitWholePage();
    else if (item == 6) VisualReport1->FitPageWidth();
}

QString Treport::chooseFile(const QString &filter, const QString &defaultExt)
{
    // The dialog is a non-native save dialog. An empty name is returned when it is cancelled or no
    // file was chosen.
    QFileDialog dlg(this, QString(), QString(), filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (!defaultExt.isEmpty()) dlg.setDefaultSuffix(defaultExt);
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    QString name = dlg.selectedFiles().first();
    // For example, with "doc" as the default, "rep" becomes "rep.doc", while "rep.txt" is kept as
    // typed.
    if (!defaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += QLatin1Char('.') + defaultExt;
    return name;
}

QString Treport::PageFileName(const QString &chosen, int page)
{
    // The mark goes before the first dot anywhere in the string, for example "rep.bmp" with page 3
    // gives "rep_3.bmp". A name without a dot just gets the mark appended, as in "rep_3".
    const int dot = chosen.indexOf(QLatin1Char('.'));
    const QString mark = QLatin1Char('_') + QString::number(page);
    return dot < 0 ? chosen + mark : QString(chosen).insert(dot, mark);
}

void Treport::bmpClick()
{
    // a name typed without an extension gets the dialog's default one
    const QString chosen = chooseFile(QStringLiteral("*.bmp (*.bmp)"), QStringLiteral("wmf"));
    if (chosen.isEmpty()) return;
    // Each page from 1 to the total is written to its own file.
    for (int page = 1; page <= VisualReport1->TotalPages(); ++page) VisualReport1->SaveToBitmap(page, PageFileName(chosen, page));
}

void Treport::docClick()
{
    // a name typed without an extension gets the filter's: the RTF file never goes
    // without one beside the document (rep.doc and rep.odt, not rep and rep.odt)
    const QString chosen = chooseFile(QStringLiteral("*.doc (*.doc)"), QStringLiteral("doc"));
    if (!chosen.isEmpty()) VisualReport1->SaveToWord(chosen);
}

void Treport::rtfClick()
{
    const QString chosen = chooseFile(QStringLiteral("*.rtf (*.rtf)"), QStringLiteral("rtf"));
    if (!chosen.isEmpty()) VisualReport1->SaveToText(chosen);
}

void Treport::txtClick()
{
    QPageSetupDialog dlg(VisualReport1->printerDevice(), this);
    ShowModal(&dlg);
    // Paper settings may have changed, so the pages are laid out again and repainted, even when
    // the dialog was cancelled.
    VisualReport1->Dirty = true;
    VisualReport1->Prepare();
    VisualReport1->Paint();
}

void Treport::printClick() { VisualReport1->PrintWithDialog(); }
