// The sheet as its own preview: the page on view, paging, zoom and fit, and
// printing a range or the page on view through the printer.

#include "visrep.h"
#include "pageform.h"

#include <db/errors.h>
#include <report/pdftext.h>
#include <report/preview.h>
#include <report/printing.h>
#include <sys/runtime.h>
#include <ui/messages.h>

#include <QApplication>
#include <QPainter>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace {
int Trunc(double v) { return int(std::trunc(v)); }

// The sheet's view is being prepared for the length of a block.
struct ForView {
    explicit ForView(bool &flag) : flag_(flag) { flag_ = true; }
    ~ForView() { flag_ = false; }
    bool &flag_;
};

} // namespace

void TVisualReport::setViewer(ReportPreview *viewer)
{
    Viewer = viewer;
    viewerRun_ = -1;
    if (!viewer) return;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Q_UNUSED(app);
        ScrollBarWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        ScrollBarHeight = ScrollBarWidth;
    }
    // paging in the viewer's own tool bar pages the sheet
    QObject::connect(viewer, &ReportPreview::pageChanged, this, [this](int page, int) {
        if (feedingViewer_) return;
        // during a background run the viewer pages through the pages so far
        if (runActive_) setPageNumber(page);
        else if (!Generating && !InLayout && page != TargetPage) TargetPage = page;
    });
    QObject::connect(viewer, &QObject::destroyed, this, [this, viewer] {
        if (Viewer == viewer) Viewer = nullptr;
    });
}

// What the sheet paints goes to its viewer: the pages of the last layout run
// (handed over once per run), the page on view and the zoom.
void TVisualReport::showOnViewer()
{
    if (!Viewer) return;
    if (viewerRun_ != layoutRuns && TotalPageCount > 0) {
        // each page as the sheet serves it: from the buffer, its total filled in
        const int keep = TargetPage;
        PreparedPages all;
        for (int p = 1; p <= TotalPageCount; ++p) {
            TargetPage = p;
            GeneratePages();
            all.append(PageMetafile);
        }
        TargetPage = keep;
        GeneratePages();
        // the viewer starts on page 1: the page asked for stays the sheet's
        feedingViewer_ = true;
        Viewer->setPages(all);
        feedingViewer_ = false;
        viewerRun_ = layoutRuns;
    }
    Viewer->setZoom(dispPercent_);
    Viewer->setPageNumber(TargetPage);
}

void TVisualReport::Paint()
{
    // during a background run the window shows the page on view of the pages so far
    if (runActive_ && !Dirty) {
        pullBackground();
        showRunPages();
        return;
    }
    // a new preparation stops the run going on
    if (Dirty) waitForBackground(true);
    Printing = false;
    if (Dirty) {
        AllowBackground = true;
        const ForView view(forView_);
        CalcPages();
        return;
    }
    GeneratePages();
    showOnViewer();
}

void TVisualReport::Prepare()
{
    waitForBackground(true);
    Dirty = true;
    AllowBackground = true;
    {
        const ForView view(forView_);
        CalcPages();
    }
    ApplyZoom();
}

void TVisualReport::GotoPage(int page)
{
    if (CalTotalPages) setPageNumber(page);
}

bool TVisualReport::NextPage()
{
    if (TotalPages() == 0) {
        setPageNumber(PageNumber() + 1);
        return TotalPages() == 0;
    }
    if (PageNumber() < TotalPages()) {
        setPageNumber(PageNumber() + 1);
        return true;
    }
    return false;
}

void TVisualReport::PriorPage()
{
    if (PageNumber() > 1) setPageNumber(PageNumber() - 1);
}

void TVisualReport::setDispPercent(int percent)
{
    if (percent == dispPercent_) return;
    dispPercent_ = percent;
    // a zoom chosen after a fit is the zoom shown: the fit flags go before the
    // sheet is placed again, or the placing would fit it back
    FitWhole = false;
    FitWidth = false;
    ApplyZoom();
}

void TVisualReport::ApplyZoom()
{
    // the run lays its bands out on the sheet's size: it is sized once the run is over
    if (runActive_) {
        zoomPending_ = true;
        if (Viewer) Viewer->setZoom(dispPercent_);
        return;
    }
    Height = Trunc(PageHeightPx * dispPercent_ / 100.0);
    Width = Trunc((PageWidthPx * columns_ + (columns_ - 1) * ColGapPx + marginLeft_ + marginRight_) * dispPercent_ / 100.0);
    PlaceSheet();
}

void TVisualReport::PlaceSheet()
{
    if (runActive_) {
        zoomPending_ = true;
        return;
    }
    if (FitWhole) FitWholePage();
    else if (FitWidth) FitPageWidth();
    if (Viewer) {
        Viewer->scrollArea()->horizontalScrollBar()->setValue(0);
        Viewer->scrollArea()->verticalScrollBar()->setValue(0);
        Left = 0;
        Top = 0;
        Viewer->setZoom(dispPercent_);
    }
    Top = 5;
    const int client = Viewer ? Viewer->scrollArea()->viewport()->width() : 0;
    Left = client - 10 > Width ? Trunc((client - Width) / 2.0) : 0;
}

void TVisualReport::FitWholePage()
{
    if (!Viewer || PageWidthPx <= 0 || PageHeightPx <= 0) return;
    FitWhole = true;
    const int w = Trunc((Viewer->scrollArea()->width() - ScrollBarWidth) * 100.0 / PageWidthPx);
    const int h = Trunc((Viewer->scrollArea()->height() - ScrollBarHeight) * 100.0 / PageHeightPx);
    setDispPercent(h < w ? h : w);
}

void TVisualReport::FitPageWidth()
{
    if (!Viewer || PageWidthPx <= 0) return;
    FitWhole = false;
    FitWidth = true;
    setDispPercent(Trunc((Viewer->scrollArea()->width() - ScrollBarWidth) * 100.0 / PageWidthPx));
}

// ---------------------------------------------------------------- printing

QPrinter *TVisualReport::printerDevice()
{
    if (!printerDevice_) printerDevice_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return printerDevice_.get();
}

bool TVisualReport::SamePrinterName(const QString &a, const QString &b)
{
    const int n = qMin(a.size(), b.size());
    return a.left(n) == b.left(n);
}

// One print through the printer. On a printer each job is begun and ended on its
// own; a print to a file is one file that every job of the print goes into, in
// order, so a job never needs a file of its own. When that file is a PDF its text
// layer is mended from every page once the print has ended.
struct TVisualReport::PrintSession {
    explicit PrintSession(QPrinter *pr) : toFile(Printing::printsToFile(pr)), text(pr) { toPdf = PdfTextLayer::writesPdfFile(pr, &pdf); }
    QPainter painter;
    const bool toFile;
    bool toPdf = false;
    QString pdf;
    PdfTextLayer text;
    bool open = false;      // the painter is on the printer: a job (or the file) is going
};

// One print job of the pages first..last, each stretched over the whole paper; to a
// file the job goes on in the file the print began. Returns False when the printer
// dropped the job.
bool TVisualReport::printJob(int first, int last, PrintSession &session)
{
    QPrinter *pr = printerDevice();
    pr->setFullPage(true);
    pr->setDocName(ReportTitle);
    TPrintJob log;
    log.file = pr->outputFileName();
    bool ok = true;
    for (int page = first; page <= last; ++page) {
        TargetPage = page;
        GeneratePages();
        ++PrintedPages;
        const PreparedPage &p = PageMetafile;
        // printers know a landscape sheet as a portrait size turned round
        const bool landscape = p.paperSize.width() > p.paperSize.height();
        const QPageLayout layout(QPageSize(landscape ? p.paperSize.transposed() : p.paperSize, QPageSize::Millimeter,
                                           QString(), QPageSize::FuzzyOrientationMatch),
                                 landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                                 QPageLayout::Millimeter);
        pr->setPageLayout(layout);
        if (!session.open) {
            if (!session.painter.begin(pr)) throw DbError(Printing::openFailureText(pr));
            session.open = true;
        } else {
            pr->newPage();
        }
        if (pr->printerState() == QPrinter::Aborted) {
            ok = false;
            break;
        }
        if (DisplayProgress) progress(QString::number(page));
        const QRect paper = pr->paperRect(QPrinter::DevicePixel).toRect();
        PreparedPages::renderPage(&session.painter, p, QRectF(0, 0, paper.width(), paper.height()));
        if (session.toPdf) session.text.addPage(p, QRectF(0, 0, paper.width(), paper.height()));
        log.pages << page;
    }
    printJobs << log;
    if (!session.toFile || !ok) endPrint(session);
    return ok;
}

// Ends the job going on (to a file: the file), and mends a PDF file's text layer.
void TVisualReport::endPrint(PrintSession &session)
{
    if (!session.open) return;
    session.painter.end();
    session.open = false;
    // what the writer took for its pages goes back to the system once the print is done
    Runtime::ReturnFreedMemorySoon();
    QString why;
    if (session.toPdf && !session.text.repair(session.pdf, &why)) throw DbError(why);
}

void TVisualReport::PrintRange()
{
    waitForBackground(false);
    PrintedPages = 0;
    const int keepTarget = TargetPage;
    Printing = true;
    AllowBackground = false;
    CalcPages();
    Visible = false;
    Aborted = false;
    auto cleanUp = [&] {
        pageForm_->hide();
        FromPage = 0;
        ToPage = 0;
        TargetPage = keepTarget;
        Visible = true;
        Printing = false;
    };
    try {
        if (FromPage == 0) FromPage = 1;
        if (ToPage == 0) ToPage = TotalPages();
        if (ToPage != 0 || TotalPages() == 0) {
            TargetPage = ToPage == 0 ? 1 : ToPage;
            GeneratePages();
            if (ToPage == 0) ToPage = TotalPages();
        }
        if (DisplayProgress) {
            pageForm_->setWindowTitle(QString::fromUtf8("列印中, 請稍侯!"));
            pageForm_->show();
            pageForm_->setFocus();
            progress(QString::number(FromPage));
        }
        const int last = qMin(ToPage, TotalPages() > 0 ? TotalPages() : ToPage);
        PrintSession session(printerDevice());
        int start = FromPage;
        while (start <= last && !Aborted) {
            // a job ends after JobPages pages; JobPages 0 sends every page in one job
            const int end = JobPages > 0 ? qMin(last, start + JobPages - 1) : last;
            if (!printJob(start, end, session)) break;
            start = end + 1;
        }
        endPrint(session);
        if (AfterPrint) AfterPrint(this);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void TVisualReport::PrintCurrentPage(int page)
{
    waitForBackground(false);
    Printing = false;
    AllowBackground = false;
    CalcPages();
    TargetPage = page;
    GeneratePages();
    PrintSession session(printerDevice());
    printJob(page, page, session);
    endPrint(session);
    Aborted = false;
    if (AfterPrint) AfterPrint(this);
    Visible = true;
}

void TVisualReport::PrintWithDialog()
{
    waitForBackground(false);
    QPrinter *pr = printerDevice();
    pr->setCopyCount(Copies);
    pr->setPageOrientation(orientation_ == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    Printing::preparePrinter(pr, ReportTitle);
    QPrintDialog dlg(pr);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintSelection;
    if (TotalPages() > 0) {
        options |= QAbstractPrintDialog::PrintPageRange;
        dlg.setMinMax(1, TotalPages());
        pr->setFromTo(1, TotalPages());
    }
    dlg.setOptions(options);
    const QString printerName = pr->printerName();
    // the page on view when the dialog opened, also after a change of printer
    const int onView = PageNumber();
    if (!Printing::execPrintDialog(dlg)) return;
    const TPrinterOrientation chosen =
        pr->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
    bool relaid = false;
    if (!SamePrinterName(pr->printerName(), printerName) || chosen != orientation_) {
        Dirty = true;
        setOrientation(chosen);
        CalcPages();
        relaid = true;
    }
    switch (dlg.printRange()) {
    case QAbstractPrintDialog::Selection: {
        int page = onView;
        if (relaid) {
            TargetPage = 1;
            GeneratePages();
            if (TotalPages() > 0) page = qMin(page, TotalPages());
        }
        PrintCurrentPage(page);
        break;
    }
    case QAbstractPrintDialog::PageRange:
        FromPage = pr->fromPage();
        ToPage = pr->toPage();
        PrintRange();
        break;
    default:
        FromPage = 0;
        ToPage = 0;
        PrintRange();
        break;
    }
}
