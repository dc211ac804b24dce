/*
 * Shows prepared pages one at a time in a scroll area, with tool bar actions and keys driving the
 * page and zoom slots. Changing the page or the pages runs refit, which recomputes the zoom when a
 * fit mode is set; every zoom goes through applyZoom, and updateView then resizes the sheet
 * widget, refreshes the label and enables the actions. PreviewPage paints whatever page_, zoom_
 * and pages_ hold, reading them as a friend. Resizes of the widget and of the scroll viewport run
 * refit again, so a fit mode follows the window. Load, save and print go through PreparedPages and
 * keep its error text.
 */
#include "preview.h"
#include "printing.h"

#include <ui/messages.h>

#include <QAction>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

namespace {
// The sheet is offset by PageGap when painted, two PageGaps are added to its size in updateView,
// and they are subtracted again from the viewport in refit.
constexpr int PageGap = 10;        // pixels of grey around the page
// Percent limits that applyZoom enforces on every zoom, including fitted ones and the + and -
// keys.
constexpr qreal MinZoom = 5, MaxZoom = 800;
}

// The sheet inside the scroll area: the page, white, with a thin frame.
class PreviewPage : public QWidget {
public:
    // paintEvent fills its whole rect first, so Qt need not clear the background beforehand.
    explicit PreviewPage(ReportPreview *owner) : QWidget(owner), owner_(owner) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        // page_ 0 means there are no pages, so only the grey shows.
        if (owner_->page_ <= 0) return;
        const QSize s = owner_->pageSizeOnScreen();
        const QRect paper(PageGap, PageGap, s.width(), s.height());
        // The translucent shadow is drawn first and then mostly covered by the paper, leaving a
        // 3-pixel strip on the right and bottom, inside the gap.
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
        p.fillRect(paper, Qt::white);
        // page_ counts from 1 and pages_ from 0.
        PreparedPages::renderPage(&p, owner_->pages_.page(owner_->page_ - 1), QRectF(paper));
        p.setPen(QColor(120, 120, 120));
        p.setBrush(Qt::NoBrush);
        // Shrinking by one pixel keeps the frame on the paper's last row and column instead of one
        // past it.
        p.drawRect(paper.adjusted(0, 0, -1, -1));
    }

private:
    ReportPreview *owner_;
};

ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("previewToolBar"));
    // The object name is what updateView matches to enable or disable the action.
    auto add = [&](const QString &name, const QString &text, const QString &hint, std::function<void()> slot) {
        QAction *a = toolBar_->addAction(text);
        a->setObjectName(name);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, std::move(slot));
        return a;
    };
    add(QStringLiteral("zoom100"), QStringLiteral("100%"), QStringLiteral("缩放到 100%"), [this] { setZoom(100); });
    add(QStringLiteral("zoomWhole"), QStringLiteral("整页"), QStringLiteral("整页显示"), [this] { zoomWholePage(); });
    add(QStringLiteral("zoomWidth"), QStringLiteral("页宽"), QStringLiteral("按页宽显示"), [this] { zoomPageWidth(); });
    toolBar_->addSeparator();
    add(QStringLiteral("firstPage"), QStringLiteral("|<"), QStringLiteral("第一页"), [this] { firstPage(); });
    add(QStringLiteral("priorPage"), QStringLiteral("<"), QStringLiteral("上一页"), [this] { priorPage(); });
    add(QStringLiteral("nextPage"), QStringLiteral(">"), QStringLiteral("下一页"), [this] { nextPage(); });
    add(QStringLiteral("lastPage"), QStringLiteral(">|"), QStringLiteral("最后一页"), [this] { lastPage(); });
    toolBar_->addSeparator();
    add(QStringLiteral("loadPages"), QStringLiteral("打开"), QStringLiteral("载入报表"), [this] { load(); });
    add(QStringLiteral("savePages"), QStringLiteral("保存"), QStringLiteral("保存报表"), [this] { save(); });
    add(QStringLiteral("printPages"), QStringLiteral("列印"), QStringLiteral("列印报表"), [this] { printWithDialog(); });
    toolBar_->addSeparator();
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    toolBar_->addWidget(pageLabel_);
    box->addWidget(toolBar_);

    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setWidgetResizable(false);
    scroll_->setFocusPolicy(Qt::NoFocus);
    view_ = new PreviewPage(this);
    scroll_->setWidget(view_);
    // The viewport can change size without the widget doing so, for example when a scroll bar
    // appears, and refit must see that too.
    scroll_->viewport()->installEventFilter(this);
    box->addWidget(scroll_, 1);
    // With no pages this gives a 1x1 sheet, the label "第 0 页 / 共 0 页" and disabled page, save and
    // print actions.
    updateView();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setToolBarVisible(bool visible) { toolBar_->setVisible(visible); }

void ReportPreview::setPages(const PreparedPages &pages)
{
    pages_ = pages;
    // refit runs before updateView so that an active fit mode is sized to the new first page;
    // pageChanged is emitted even when the number stays the same.
    page_ = pages_.isEmpty() ? 0 : 1;
    refit();
    updateView();
    emit pageChanged(page_, pageCount());
}

QString ReportPreview::pageText() const
{
    return QStringLiteral("第 %1 页 / 共 %2 页").arg(page_).arg(pageCount());
}

// At 96 logical dpi this is 96 / 25.4 ≈ 3.78 pixels per millimetre.
qreal ReportPreview::pixelsPerMm() const { return logicalDpiX() / 25.4; }

QSize ReportPreview::pageSizeOnScreen() const
{
    if (page_ <= 0) return QSize();
    const QSizeF mm = pages_.page(page_ - 1).paperSize;
    const qreal f = pixelsPerMm() * zoom_ / 100.0;
    // For A4 (210 × 297 mm) at 96 dpi and 100%: 210 × 3.7795 ≈ 794 and 297 × 3.7795 ≈ 1123 pixels.
    // The qMax keeps the size from reaching zero at tiny zooms.
    return QSize(qMax(1, qRound(mm.width() * f)), qMax(1, qRound(mm.height() * f)));
}

void ReportPreview::updateView()
{
    const QSize s = pageSizeOnScreen();
    view_->resize(s.isEmpty() ? QSize(1, 1) : s + QSize(2 * PageGap, 2 * PageGap));
    view_->update();
    pageLabel_->setText(pageText());
    for (QAction *a : toolBar_->actions()) {
        const QString n = a->objectName();
        if (n == QLatin1String("firstPage") || n == QLatin1String("priorPage")) a->setEnabled(page_ > 1);
        else if (n == QLatin1String("nextPage") || n == QLatin1String("lastPage")) a->setEnabled(page_ < pageCount());
        else if (n == QLatin1String("savePages") || n == QLatin1String("printPages")) a->setEnabled(pageCount() > 0);
    }
}

void ReportPreview::applyZoom(qreal percent, Fit fit)
{
    // fit_ is stored before the equality test, so choosing a fit mode is kept even when the zoom
    // doesn't change; zoomChanged fires only on a real change and carries the rounded percent.
    const qreal z = qBound(MinZoom, percent, MaxZoom);
    fit_ = fit;
    if (qFuzzyCompare(z, zoom_)) {
        updateView();
        return;
    }
    zoom_ = z;
    updateView();
    emit zoomChanged(zoom());
}

// An explicit zoom drops any fit mode, so later resizes leave it alone.
void ReportPreview::setZoom(int percent) { applyZoom(percent, Fit::None); }

void ReportPreview::zoomWholePage()
{
    fit_ = Fit::WholePage;
    refit();
}

void ReportPreview::zoomPageWidth()
{
    fit_ = Fit::PageWidth;
    refit();
}

void ReportPreview::refit()
{
    if (fit_ == Fit::None || page_ <= 0) return;
    const QSizeF mm = pages_.page(page_ - 1).paperSize;
    const qreal px = pixelsPerMm();
    // This is the viewport's size without scroll bars.
    const QSize vp = scroll_->maximumViewportSize();
    const qreal w = vp.width() - 2 * PageGap, h = vp.height() - 2 * PageGap;
    // In a window too small to hold the gaps, the present zoom is kept.
    if (w <= 0 || h <= 0) return;
    if (fit_ == Fit::WholePage) {
        // For an 800×600 viewport, w = 780 and h = 580; for A4 at 3.78 px/mm, 780 / 793.7 ≈ 0.98
        // and 580 / 1122.5 ≈ 0.52, so the smaller value gives about 52%.
        applyZoom(qMin(w / (mm.width() * px), h / (mm.height() * px)) * 100.0, Fit::WholePage);
    } else {
        // the page will be taller than the window, so the vertical scroll bar takes its room
        const qreal bar = scroll_->verticalScrollBar()->sizeHint().width();
        // Continuing that example with a 17-pixel bar gives (780 − 17) / 793.7 ≈ 96%.
        applyZoom((w - bar) / (mm.width() * px) * 100.0, Fit::PageWidth);
    }
}

void ReportPreview::setPageNumber(int page)
{
    if (pages_.isEmpty()) return;
    // The clamp, together with the equality test, makes prior on page 1 and next on the last page
    // do nothing.
    page = qBound(1, page, pageCount());
    if (page == page_) return;
    page_ = page;
    refit();   // pages may differ in size
    updateView();
    // A newly shown page starts at its top.
    scroll_->verticalScrollBar()->setValue(0);
    emit pageChanged(page_, pageCount());
}

void ReportPreview::firstPage() { setPageNumber(1); }
void ReportPreview::priorPage() { setPageNumber(page_ - 1); }
void ReportPreview::nextPage() { setPageNumber(page_ + 1); }
void ReportPreview::lastPage() { setPageNumber(pageCount()); }

bool ReportPreview::loadFromFile(const QString &path)
{
    PreparedPages p;
    if (!p.loadFromFile(path)) {
        error_ = p.errorText();
        return false;
    }
    setPages(p);
    return true;
}

bool ReportPreview::saveToFile(const QString &path)
{
    if (!pages_.saveToFile(path)) {
        error_ = pages_.errorText();
        return false;
    }
    return true;
}

bool ReportPreview::print(QPrinter *printer)
{
    if (!pages_.print(printer)) {
        error_ = pages_.errorText();
        return false;
    }
    return true;
}

const QString ReportPreview::PageFileFilter = QStringLiteral("报表页面文件 (*.qxp)");
const QString ReportPreview::PdfFileFilter = QStringLiteral("PDF 文件 (*.pdf)");

void ReportPreview::load()
{
    QFileDialog dlg(this, QStringLiteral("载入报表"), Printing::pdfFolder(), PageFileFilter + QStringLiteral(";;所有文件 (*)"));
    dlg.setObjectName(QStringLiteral("loadPagesDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog or an empty selection loads nothing.
    if (ShowModal(&dlg) != mrOk || dlg.selectedFiles().isEmpty()) return;
    if (!loadFromFile(dlg.selectedFiles().first())) MessageDlg(error_, MsgType::Error, mbOK);
}

void ReportPreview::save()
{
    QFileDialog dlg(this, QStringLiteral("保存报表"), Printing::pdfFolder(), PageFileFilter + QStringLiteral(";;") + PdfFileFilter);
    dlg.setObjectName(QStringLiteral("savePagesDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("qxp"));
    // the kind chosen in the filter gives the file its ending
    connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString &filter) {
        dlg.setDefaultSuffix(filter == PdfFileFilter ? QStringLiteral("pdf") : QStringLiteral("qxp"));
    });
    if (ShowModal(&dlg) != mrOk || dlg.selectedFiles().isEmpty()) return;
    const QString path = dlg.selectedFiles().first();
    // The path's ending, not the filter, decides the format, so a name typed with .pdf under the
    // page filter is still written as PDF. The error is read from pages_ here, because error_ is
    // not set on this path.
    const bool ok = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? pages_.printToPdf(path, title_) : pages_.saveToFile(path);
    if (!ok) MessageDlg(pages_.errorText(), MsgType::Error, mbOK);
}

void ReportPreview::printWithDialog()
{
    if (pages_.isEmpty()) return;
    QPrinter printer(QPrinter::HighResolution);
    Printing::preparePrinter(&printer, title_);
    QPrintDialog dlg(&printer, this);
    // The dialog's page range is the whole document.
    dlg.setMinMax(1, pageCount());
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    if (!Printing::execPrintDialog(dlg)) return;
    // The "current page" choice is turned into a from-to range covering only the shown page.
    if (printer.printRange() == QPrinter::CurrentPage) printer.setFromTo(page_, page_);
    if (!print(&printer)) MessageDlg(error_, MsgType::Error, mbOK);
}

void ReportPreview::keyPressEvent(QKeyEvent *e)
{
    // Unused keys go to the base class and so on to the parent.
    if (handleKey(e->key(), e->modifiers())) e->accept();
    else QWidget::keyPressEvent(e);
}

bool ReportPreview::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    QScrollBar *v = scroll_->verticalScrollBar();
    switch (key) {
    case Qt::Key_PageDown:
        // scroll through a tall page first, then turn it
        if (v->value() < v->maximum()) v->setValue(v->value() + v->pageStep());
        else nextPage();
        break;
    case Qt::Key_PageUp:
        if (v->value() > v->minimum()) v->setValue(v->value() - v->pageStep());
        else if (page_ > 1) {
            priorPage();
            // After going back, the previous page is shown from its bottom, so repeated PageUp
            // reads backward without jumping.
            v->setValue(v->maximum());
        }
        break;
    case Qt::Key_Home:
        if (ctrl) firstPage();
        else v->setValue(v->minimum());
        break;
    case Qt::Key_End:
        if (ctrl) lastPage();
        else v->setValue(v->maximum());
        break;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    // Horizontal scrolling moves by a fixed 20 pixels.
    case Qt::Key_Right: scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->value() + 20); break;
    case Qt::Key_Left: scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->value() - 20); break;
    // Each press multiplies or divides by 1.25 (100 → 125 → 156.25) within the 5–800 limits and
    // drops any fit mode.
    case Qt::Key_Plus: case Qt::Key_Equal: applyZoom(zoom_ * 1.25, Fit::None); break;
    case Qt::Key_Minus: applyZoom(zoom_ / 1.25, Fit::None); break;
    default:
        return false;
    }
    return true;
}

void ReportPreview::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Resizing the widget refits the page when a fit mode is active.
    refit();
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on, so the viewport handles its own resize as usual.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) refit();
    return QWidget::eventFilter(watched, event);
}
