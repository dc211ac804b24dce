/*
 * Lays out a banded report sheet into prepared pages. CalcPages resets a run's state and page
 * geometry; GeneratePages then calls PrintPage, which walks the data set (or, when groups use
 * other sources, a tree of groups) and places each band through PrintBand and PrintPanel, breaking
 * pages with NewPage. Each finished page is kept in memory under a file name in the sheet's own
 * temporary folder and handed to a PageFileWriter thread; loadPage reads pages back, from memory
 * when the sheet stored them itself. Total-page texts are recorded as placeholders during layout
 * and drawn into their pages afterwards by OutputPage. A destroyed sheet hands its writer,
 * deleter, files and folder to the single PageFileRemover, which finishes them on its own thread.
 */
#include "visrep.h"
#include "pageform.h"
#include "vrprepare.h"

#include <db/dataset.h>
#include <db/datasource.h>
#include <db/errors.h>
#include <sys/ownedfolders.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPrinter>
#include <QStyle>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {
// Prefix shared by every page folder, so the folders of earlier runs can be found again by
// RemoveAbandonedPageFolders.
const QString PageFolderPrefix = QStringLiteral("VR");
// Rounds to nearest with ties to even under the default rounding mode: 2.5 gives 2 and 3.5 gives
// 4. Trunc instead drops the fraction toward zero, so 8.9 gives 8 and -1.7 gives -1.
int roundEven(double v) { return int(std::nearbyint(v)); }
int Trunc(double v) { return int(std::trunc(v)); }

// Text flags of a single text: alignment + word break + tab expansion + no prefix.
int alignFlag(TAlignment a) { return a == taRightJustify ? 2 : a == taCenter ? 1 : 0; }
constexpr int TextFlags = 2128;
constexpr int MemoFlags = 2160;

// A data set's tag and master source, as a window sets them (SetDataSetTag, SetMasterSource).
int tagOf(DataSet *ds) { return ds ? ds->property("Tag").toInt() : 0; }
} // namespace

// Stored as a dynamic QObject property; tagOf reads the same "Tag" name back, and NewPage and
// PrintBand check it for every row.
void SetDataSetTag(DataSet *ds, int tag) { ds->setProperty("Tag", tag); }
// The master is kept as a plain QObject pointer in a property and is not owned by the data set.
void SetMasterSource(DataSet *ds, DataSource *master) { ds->setProperty("MasterSource", QVariant::fromValue<QObject *>(master)); }
DataSource *MasterSourceOf(DataSet *ds)
{
    // A null data set, a missing property or an object of another type all give null, which
    // OrganizeGroups and BuildGroupTree read as having no master.
    return ds ? qobject_cast<DataSource *>(ds->property("MasterSource").value<QObject *>()) : nullptr;
}

// Portrait width and height in millimetres; callers transpose them for landscape. psDefined and
// any value outside the switch fall back to A4.
QSizeF PaperSizeMm(TPaperSize size)
{
    switch (size) {
    case psA4: return {210, 297};
    case psLetter: return {215.9, 279.4};
    case psB4: return {257, 364};
    case psA5: return {148, 210};
    case psA3: return {297, 420};
    case psB5: return {182, 257};
    case psB4_Envelope: return {250, 353};
    case psB4ISO: return {250, 353};
    case psB4_JIS_ROTATED: return {364, 257};
    case psDefined: return {210, 297};
    }
    return {210, 297};
}

// Looks the code up by the enum's position, so the table's order must follow the TPaperSize
// declaration; SetupPrinterPaper writes the result into dmPaperSize.
int PaperCode(TPaperSize size)
{
    static const int codes[] = {9, 1, 12, 11, 8, 13, 33, 42, 79, 256};
    return codes[size];
}

// Page files are written on a thread of their own: the layout hands each stored
// page over (its items are shared, never changed afterwards) and goes on; the
// writer puts it into its file without waiting for the disk. Files are written in
// the order handed over, so a page stored again ends with its last content.
class PageFileWriter {
public:
    // The thread starts in the initializer list, so thread_ must stay the last member declared:
    // run uses m_, queue_ and the flags, which are built before it.
    PageFileWriter() : thread_([this] { run(); }) {}
    // run returns only when stop_ is set and its queue is empty, so every write and removal
    // already queued is carried out before the join returns.
    ~PageFileWriter()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // A page stored again before its earlier content reached the file takes that
    // content's place in the queue: the file ends the same, and the earlier items
    // (a page before its total page count was filled in) are let go at once.
    void write(const QString &name, const PreparedPage &page)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            // waiting_ points at the queued job for this name, so storing page 3 twice before the
            // thread reaches it replaces the first job's page instead of adding a second write.
            if (auto it = waiting_.constFind(name); it != waiting_.cend()) {
                (*it)->page = page;
                return;
            }
            queue_.push_back({name, page, false});
            // The stored pointer stays valid while the job sits in queue_, because push_back and
            // pop_front leave the other elements in place.
            waiting_.insert(name, &queue_.back());
        }
        wake_.notify_all();
    }
    // Files are deleted in turn with the writes, so a file written is never left behind.
    void remove(const QString &name) { push({name, PreparedPage(), true}); }
    // The pages not yet written are not written at all (their files would only be
    // removed again); each holds its items until the thread reaches it.
    void dropPendingWrites()
    {
        std::lock_guard<std::mutex> lock(m_);
        // Only removal jobs survive; a write the thread has already taken out of the queue still
        // finishes, since busy_ covers it.
        queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](const Job &j) { return !j.remove; }), queue_.end());
        // The index is emptied because erasing from the middle of the deque moves its remaining
        // elements.
        waiting_.clear();
        // Wakes flush waiters when nothing is left to do; otherwise run wakes them once it drains
        // the queue.
        if (queue_.empty() && !busy_) idle_.notify_all();
    }
    // Waits until every page handed over is in its file; the first failure since
    // the last wait is thrown.
    void flush()
    {
        std::unique_lock<std::mutex> lock(m_);
        // Both conditions are needed, because run pops a job before writing it: an empty queue
        // alone could still have a file half written.
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
        // Only the first failure since the last flush is kept, so later failures in the same
        // stretch are not reported.
        if (!error_.isEmpty()) {
            const QString e = error_;
            error_.clear();
            // The error is cleared before throwing, so the next flush passes unless another write
            // fails.
            throw DbError(e);
        }
    }

private:
    struct Job { QString name; PreparedPage page; bool remove; };
    void push(Job job)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            // a write after the removal of its file is a write of its own
            waiting_.remove(job.name);
            queue_.push_back(std::move(job));
        }
        wake_.notify_all();
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            // Sleeps until there is a job or the destructor asked to stop.
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // Stopping still drains the queue: the loop ends only when stop_ is set and no job is
            // left.
            if (queue_.empty() && stop_) return;
            // The index entry is dropped only if it still points at this job; after a remove and a
            // newer write for the same name it points at the newer job, which must keep it. Once
            // dropped, a later write for the name becomes a job of its own instead of changing the
            // one being written.
            if (auto it = waiting_.find(queue_.front().name); it != waiting_.end() && *it == &queue_.front()) waiting_.erase(it);
            Job job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            // The lock is released during disk work, so write, remove and flush callers never wait
            // for the file.
            lock.unlock();
            const QString err = writeFile(job);
            lock.lock();
            busy_ = false;
            // Keeps only the first error until flush reports it.
            if (!err.isEmpty() && error_.isEmpty()) error_ = err;
            // flush waits on idle_, so it is notified once the queue has drained.
            if (queue_.empty()) idle_.notify_all();
        }
    }
    static QString writeFile(const Job &job)
    {
        // A removal ignores QFile::remove's result, so a file already gone counts as removed.
        if (job.remove) {
            QFile::remove(job.name);
            return QString();
        }
        // The page is saved as a one-page PreparedPages, the form loadPage expects: it rejects a
        // file whose page count is not 1.
        PreparedPages one;
        one.append(job.page);
        // the page is encoded whole and goes to the file in one write, not through a
        // second buffer
        QFile f(job.name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) || !one.save(&f))
            return QStringLiteral("无法写入 %1：%2").arg(job.name, f.errorString());
        return QString();
    }

    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    // the writes still queued, by file name (a deque keeps its elements in place
    // when it grows or shrinks at its ends)
    QHash<QString, Job *> waiting_;
    bool busy_ = false, stop_ = false;
    QString error_;
    std::thread thread_;
};

// What a destroyed sheet leaves of its page buffer: the writer with its last pages,
// the deleter with the files of earlier runs, the files themselves and the folder
// they are in. They are finished here on a thread of their own, one sheet after
// another: a report of hundreds of pages is closed at once, while its files take
// the disk a good while to remove. The program's end waits for every one.
class PageFileRemover {
public:
    // Everything one sheet hands over, moved in so the sheet keeps none of it: both writer
    // threads, the page file names and the folder object.
    struct Leftovers {
        std::unique_ptr<PageFileWriter> writer, deleter;
        QStringList files;
        std::unique_ptr<OwnedFolder> folder;
    };
    static PageFileRemover &instance()
    {
        // never destroyed: a sheet that outlives the program's end removes its files itself
        static PageFileRemover *remover = [] {
            // Allocated once and never deleted, so it outlives other statics; the atexit handler
            // only stops and joins its thread.
            auto *r = new PageFileRemover;
            // Registered on first use; at the program's end stop drains the queue, so every sheet
            // handed over before then is finished before exit.
            std::atexit([] { instance().stop(); });
            return r;
        }();
        return *remover;
    }
    // Before stop, leftovers are queued for the worker thread; after stop, the calling thread
    // finishes them itself, blocking until the writers' pending jobs are done and the files
    // removed.
    void take(Leftovers l)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (!stopped_) {
                queue_.push_back(std::move(l));
                // The thread is created lazily, on the first sheet handed over; after stop has
                // joined it, stopped_ keeps take out of this branch.
                if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
                wake_.notify_all();
                return;
            }
        }
        finish(l);
    }
    // Blocks until every sheet handed over so far is finished; WaitForRemovedPageFiles exposes
    // this.
    void waitIdle()
    {
        std::unique_lock<std::mutex> lock(m_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    PageFileRemover() = default;
    // At the program's end: every sheet's files so far are removed before it ends, and
    // a sheet destroyed later removes its own.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            // stop_ ends the worker once the queue drains; stopped_ sends every later take to the
            // caller's own thread.
            stop_ = stopped_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    static void finish(Leftovers &l)
    {
        // the pages still on their way are written first, so no file comes back after its removal
        l.writer.reset();
        // The deleter's removals finish next; the loop then removes every named file, and names
        // whose file is already gone make QFile::remove fail without effect.
        l.deleter.reset();
        for (const QString &f : l.files)
            if (!f.isEmpty()) QFile::remove(f);
        // The folder object is released last, once its files have been removed.
        l.folder.reset();
    }
    void run()
    {
        // Same loop as PageFileWriter::run: the lock is dropped while one sheet's leftovers are
        // finished, and waiters on idle_ are woken when the queue is empty.
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty() && stop_) return;
            Leftovers l = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            finish(l);
            lock.lock();
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }
    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::deque<Leftovers> queue_;
    bool busy_ = false, stop_ = false, stopped_ = false;
    std::thread thread_;
};

// Blocks the caller until the shared remover has finished the files of every sheet destroyed so
// far.
void TVisualReport::WaitForRemovedPageFiles() { PageFileRemover::instance().waitIdle(); }

// ---------------------------------------------------------------- the sheet

TVisualReport::TVisualReport(QObject *owner) : TRptItem(owner)
{
    // Starting size before any paper is applied; UpdateDesignSize below replaces it unless the
    // paper is psDefined with ReSetPaperSize set.
    Width = 200;
    Height = 200;
    // Scroll bar sizes are read from the style only in a widget application; a plain
    // QCoreApplication has no QStyle, so the fields keep their defaults.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        ScrollBarWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        ScrollBarHeight = ScrollBarWidth;
    }
    // The progress window is made up front and owned by the sheet; the destructor deletes it.
    pageForm_ = new TPageForm(this);
    UpdateDesignSize();
}

TVisualReport::~TVisualReport()
{
    stopBackgroundForGood();
    // the page files go after the sheet, with the pages still waiting for theirs; a page
    // file that could not be written goes with them all the same
    if (writer_) writer_->dropPendingWrites();
    // The sheet gives up its writer, deleter, file names and folder at once; PageFileRemover
    // finishes them, so the destructor does not wait for the disk.
    PageFileRemover::instance().take({std::move(writer_), std::move(deleter_), PageFiles, std::move(tempDir_)});
    delete PageCanvas;
    delete pageForm_;
}

// Null when no source is attached or the source has no data set; callers test for null.
DataSet *TVisualReport::dataSet() const { return DataSource_ ? DataSource_->dataSet() : nullptr; }

// Keeps the image's pixel size in PictureWidth and PictureHeight, which backgroundPictureRect uses
// when the picture is not stretched.
void TVisualReport::setPicture(const QImage &img)
{
    picture_ = img;
    PictureWidth = img.width();
    PictureHeight = img.height();
}

// Each setter reapplies the paper only when the value changes, since UpdateDesignSize recomputes
// Width and Height from scratch and may rewrite the printer settings.
void TVisualReport::setMarginLeft(int v) { if (v != marginLeft_) { marginLeft_ = v; UpdateDesignSize(); } }
void TVisualReport::setMarginTop(int v) { if (v != marginTop_) { marginTop_ = v; UpdateDesignSize(); } }
void TVisualReport::setMarginRight(int v) { if (v != marginRight_) { marginRight_ = v; UpdateDesignSize(); } }
void TVisualReport::setMarginBottom(int v) { if (v != marginBottom_) { marginBottom_ = v; UpdateDesignSize(); } }
void TVisualReport::setColumns(int v) { if (v != columns_) { columns_ = v; UpdateDesignSize(); } }
void TVisualReport::setOrientation(TPrinterOrientation o) { if (o != orientation_) { orientation_ = o; UpdateDesignSize(); } }
void TVisualReport::setPaperSize(TPaperSize p) { if (p != paperSize_) { paperSize_ = p; UpdateDesignSize(); } }

// colGap_ is in hundredths of an inch: at 96 PPI a gap of 25 gives ColGapPx = trunc(24.0) = 24.
// ColGapPx is set before UpdateDesignSize, which subtracts it between columns.
void TVisualReport::setColGap(int v)
{
    if (v == colGap_) return;
    colGap_ = v;
    ColGapPx = Trunc(ScreenPPI * colGap_ / 100.0);
    UpdateDesignSize();
}

// Width in hundredths of an inch, truncated: 200 px at 96 PPI gives 208 (208.33), and setting 208
// back gives trunc(199.68) = 199. The height pair rounds instead, so 200 → 208 → 200.
int TVisualReport::WidthInch() const { return Trunc(Width * 100.0 / ScreenPPI); }
void TVisualReport::setWidthInch(int v) { Width = Trunc(ScreenPPI * v * 0.01); }
int TVisualReport::HeightInch() const { return roundEven(Height * 100.0 / ScreenPPI); }
void TVisualReport::setHeightInch(int v) { Height = roundEven(ScreenPPI * v * 0.01); }

namespace {
// The printer's page in printer pixels, as the paper lies.
QSize printerPage(TPaperSize size, TPrinterOrientation o)
{
    QSizeF mm = PaperSizeMm(size);
    if (o == poLandscape) mm.transpose();
    return QSize(Trunc(mm.width() / 25.4 * TPrinterSetup::Resolution), Trunc(mm.height() / 25.4 * TPrinterSetup::Resolution));
}
} // namespace

// A sheet built in code has no designer to size it, so it always takes its paper's
// printable size, as the designer would have given it.
void TVisualReport::UpdateDesignSize()
{
    // A defined paper with ReSetPaperSize keeps whatever size the sheet already has.
    if (ReSetPaperSize && paperSize_ == psDefined) return;
    // The printer is set up first, so its orientation is current; the page size below comes from
    // the paper table, not from the printer.
    SetupPrinterPaper(paperSize_, 0);
    const QSize pp = printerPage(paperSize_, orientation_);
    const double R = TPrinterSetup::Resolution;
    // Printable width in screen pixels: paper inches minus both margins (hundredths of an inch).
    // A4 portrait at a printer resolution of 600 and 96 PPI: 4960 px is 8.267 in, minus margins of
    // 50 + 50 gives 7.267 × 96 = 697.
    Width = Trunc(ScreenPPI * (pp.width() / R - (marginLeft_ + marginRight_) / 100.0));
    // With several columns the width becomes one column's: (Width − gaps) / columns, so 697 with 2
    // columns and a 24 px gap gives trunc(673 / 2) = 336.
    if (columns_ > 1) Width = Trunc((Width - (columns_ - 1) * ColGapPx) / double(columns_));
    Height = Trunc(ScreenPPI * (pp.height() / R - (marginTop_ + marginBottom_) / 100.0));
}

void TVisualReport::SetupPrinterPaper(TPaperSize size, int customLength)
{
    // Orientation is always copied; everything below is written only when ReSetPaperSize is set.
    printer_.Orientation = orientation_;
    if (!ReSetPaperSize) return;
    printer_.DeviceModeWritten = true;
    printer_.dmPaperSize = PaperCode(size);
    // A nonzero customLength (CalcPages passes the sheet's height in tenths of a millimetre for
    // psDefined) also sets a custom width: all columns, the gaps and both margins in hundredths of
    // an inch, times 2.54.
    if (customLength != 0) {
        printer_.dmPaperLength = customLength;
        printer_.dmPaperWidth = Trunc((WidthInch() * columns_ + (columns_ - 1) * colGap_ + marginLeft_ + marginRight_) * 2.54);
    }
    printer_.dmCopies = Copies;
    printer_.Orientation = orientation_;
}

void TVisualReport::computeMarginsPx()
{
    // Margins are kept in hundredths of an inch: 75 at 96 PPI gives trunc(72.0) = 72 px.
    MarginLeftPx = Trunc(marginLeft_ / 100.0 * ScreenPPI);
    MarginTopPx = Trunc(marginTop_ / 100.0 * ScreenPPI);
    MarginRightPx = Trunc(marginRight_ / 100.0 * ScreenPPI);
    MarginBottomPx = Trunc(marginBottom_ / 100.0 * ScreenPPI);
}

// The layout keeps the window answering (the progress window's Esc, paints):
// pending events are processed every few milliseconds, not after every row, which
// would cost more than the row.
void TVisualReport::ProcessPending()
{
    // a background run leaves the window's messages to the window thread
    if (onPrepareThread()) return;
    // The clock starts invalid, so the first call always processes events; after that at most once
    // every 10 ms.
    if (pendingClock_.isValid() && pendingClock_.elapsed() < 10) return;
    QCoreApplication::processEvents();
    pendingClock_.start();
}

bool TVisualReport::IsPageOutput(int delta) const
{
    // Page delta pages ahead is produced when it is at or before TargetPage, and past it as long
    // as the run has not been aborted.
    const int n = CurrentPage + delta;
    return n <= TargetPage || !Aborted;
}

void TVisualReport::progress(const QString &text)
{
    if (onPrepareThread()) {
        // the window thread shows it when it takes the run's news
        std::lock_guard<std::mutex> lock(share_->lock);
        share_->progress = text;
        share_->progressChanged = true;
        postWake();
        return;
    }
    pageForm_->setPageText(text);
    // The signal is emitted even while the window is hidden, so listeners see every update made on
    // the window thread.
    emit progressChanged(text);
    if (!pageForm_->isVisible()) return;
    // the count is painted at once a few dozen times a second, which the eye follows;
    // painting it for every page of a long report would cost more than the page. In
    // between, the paint waits for the next pass through the pending events.
    if (!progressPainted_.isValid() || progressPainted_.elapsed() >= 30) {
        // repaint paints at once; update only schedules a paint for the next event pass.
        pageForm_->repaint();
        progressPainted_.start();
    } else {
        pageForm_->update();
    }
}

// ---------------------------------------------------------------- preparing a run

void TVisualReport::ScanPanel(TRptPanel *band)
{
    // A band gets flow content when it holds a memo set to print all its lines or any sub panel;
    // sub panels are scanned in turn and mark their own flag. CalcPages clears the flag on each
    // top-level band before scanning it.
    for (TRptItem *c : band->controls()) {
        auto *memo = qobject_cast<TRptMemo *>(c);
        auto *sub = qobject_cast<TRptSubPanel *>(c);
        if ((memo && memo->PrintAll) || sub) band->HasFlowContent = true;
        if (sub) ScanPanel(sub);
    }
}

void TVisualReport::resetPanels()
{
    // Every panel, nested ones included, is set to print its static content again, and sub panels
    // lose their continued state, so a new run starts like the first.
    std::function<void(TRptItem *)> walk = [&](TRptItem *item) {
        for (TRptItem *c : item->controls()) {
            if (auto *sp = qobject_cast<TRptSubPanel *>(c)) sp->Continued = false;
            if (auto *b = qobject_cast<TRptPanel *>(c)) {
                b->PrintStatic = true;
                walk(b);
            }
        }
    };
    walk(this);
}

void TVisualReport::CalcPages()
{
    // a run going on is finished first; a new preparation stops it; a handler of the
    // run has nothing to prepare
    if (windowSideOfRun()) waitForBackground(Dirty);
    else if (runActive_) return;
    Aborted = false;
    // Everything below runs only on a dirty sheet; a clean one keeps its pages and only clears
    // Aborted.
    if (Dirty) {
        WarnMisplacedParts();
        // The previous run's files are queued for deletion before the list is cleared, since their
        // names are lost afterwards.
        DeletePageFiles();
        PageFiles.clear();
        PageMarks.clear();
        PatchedPages.clear();
        TotalPagePlaceholders.clear();
        PageHasContent = false;
        PageInMetafile = 0;
        Dirty = false;
        printer_.Title = ReportTitle;
        // The first run records the designed size; every later run starts from that recorded size
        // again.
        if (FirstCalc) {
            DesignWidth = Width;
            DesignHeight = Height;
            FirstCalc = false;
        } else {
            Width = DesignWidth;
            Height = DesignHeight;
        }
        SetupPrinterPaper(paperSize_, paperSize_ == psDefined ? Trunc(HeightInch() * 2.54) : 0);
        // BeforePrint runs after the paper setup and before the pixel geometry, so margins,
        // columns or size it changes are read by the lines below.
        if (BeforePrint) BeforePrint(this);
        printer_.Orientation = orientation_;
        // Printer pixels per screen pixel, e.g. 600 / 96 = 6.25; the printer page divided by it
        // gives the page in screen pixels.
        PrinterRatio = double(TPrinterSetup::Resolution) / ScreenPPI;
        computeMarginsPx();
        ColGapPx = Trunc(ScreenPPI * colGap_ / 100.0);
        const QSize pp = printerPage(paperSize_, orientation_);
        const bool defined = ReSetPaperSize && paperSize_ == psDefined;
        // A defined paper or a multi-column sheet uses Width (one column's width) as the page
        // width; otherwise it is the whole paper, e.g. trunc(4960 / 6.25) = 793 px for A4.
        PageWidthPx = (defined || columns_ != 1) ? Width : Trunc(pp.width() / PrinterRatio);
        PageHeightPx = defined ? Height : Trunc(pp.height() / PrinterRatio);
        Groups.clear();
        for (TRptItem *c : controls()) {
            if (auto *g = qobject_cast<TRptGroup *>(c)) {
                g->ChildGroups.clear();
                g->ParentGroup = nullptr;
                g->HasSameSourceChild = false;
                Groups << g;
            } else if (auto *b = qobject_cast<TRptPanel *>(c)) {
                b->HasFlowContent = false;
                ScanPanel(b);
            }
        }
        // Orders the groups by ascending Level before OrganizeGroups reads them.
        for (int i = 0; i < Groups.size() - 1; ++i)
            for (int j = i + 1; j < Groups.size(); ++j)
                if (Groups[j]->Level < Groups[i]->Level) std::swap(Groups[i], Groups[j]);
        OrganizeGroups();
        TotalPageCount = 0;
        // Every page is buffered. Only the sheet's view (Paint, Prepare) starts a run in the
        // background: printing and the exports need every page before they go on.
        Background = AllowBackground && forView_ && OutputMode != 1 && OutputMode != 3 && OutputMode != 5 && BackgroundEnabled;
        TargetPage = 1;
        ShownPage = 0;
        // A background run shows the owner window first and processes events so it paints before
        // the run starts.
        if (Background) {
            if (QWidget *owner = ownerForm(); owner && !owner->isVisible()) owner->show();
            Visible = true;
            QCoreApplication::processEvents();
            startBackground();
        } else {
            // A foreground run only resets the panels here; the layout itself runs when
            // GeneratePages is called.
            resetPanels();
            CurrentPage = 1;
        }
    }
}

// ---------------------------------------------------------------- the page buffer

QString TVisualReport::pageFolder() const { return tempDir_ ? tempDir_->path() : QString(); }

// Starts a background sweep of the system temp folder for abandoned page folders with this prefix.
void TVisualReport::RemoveAbandonedPageFolders() { OwnedFolder::removeAbandonedInBackground(PageFolderPrefix, QDir::tempPath()); }

// The synchronous form sweeps the given parent folder and returns OwnedFolder's count.
int TVisualReport::RemoveAbandonedPageFolders(const QString &parent) { return OwnedFolder::removeAbandoned(PageFolderPrefix, parent); }

// ---------------------------------------------------------------- page files

// The page folder is the sheet's own, so a running number names each file
// uniquely; the page's file is made when its page is written.
QString TVisualReport::MakeTempFileName(const QString &prefix)
{
    // The folder is made on first use, so a sheet that never stores a page creates none; failing
    // to make it throws.
    if (!tempDir_) {
        // marked with its owner: what a killed program leaves, the next start removes
        tempDir_ = std::make_unique<OwnedFolder>(PageFolderPrefix, QDir::tempPath());
        if (!tempDir_->isValid()) throw DbError(QStringLiteral("无法建立页面文件夹：") + tempDir_->errorString());
    }
    QString name;
    // The counter only grows and names already on disk are skipped, so each call returns a name no
    // earlier call of this sheet returned.
    do {
        name = tempDir_->path() + QLatin1Char('/') + prefix + QString::number(++fileCounter_) + QStringLiteral(".tmp");
    } while (QFile::exists(name));
    return name;
}

void TVisualReport::flushPageFiles()
{
    // Throws the first write failure since the last flush, as a DbError from the writer.
    if (writer_) writer_->flush();
}

void TVisualReport::flushPageDeletions()
{
    // Waits until every queued removal is done; removals report no errors.
    if (deleter_) deleter_->flush();
}

// Files go on a thread of their own too, beside the writes of the next pages;
// the pages of a run are all written first.
void TVisualReport::DeletePageFiles()
{
    // Pending writes are flushed first so no queued write puts a file back after the deleter
    // removed it; a write failure is thrown here before any removal.
    flushPageFiles();
    for (const QString &f : PageFiles) {
        if (f.isEmpty()) continue;
        // The kept copy goes too, so pageFileExists and loadPage no longer see the page.
        storedPages_.remove(f);
        // Removals go to a second PageFileWriter of their own, so they do not wait behind page
        // writes.
        if (!deleter_) deleter_ = std::make_unique<PageFileWriter>();
        deleter_->remove(f);
    }
}

// A page the sheet stored is in its file (or on its way there); another name is
// looked for on the disk.
bool TVisualReport::pageFileExists(int page) const
{
    // Pages are numbered from 1; an empty slot in PageFiles means the page was never stored.
    if (page < 1 || page > PageFiles.size() || PageFiles[page - 1].isEmpty()) return false;
    return storedPages_.contains(PageFiles[page - 1]) || QFile::exists(PageFiles[page - 1]);
}

// A page as it was stored last: the sheet keeps what it wrote beside the file's
// name, so a page it stored itself is not read back and parsed.
void TVisualReport::loadPage(int page)
{
    const QString name = PageFiles.value(page - 1);
    if (auto it = storedPages_.constFind(name); it != storedPages_.cend()) {
        PageMetafile = *it;
        return;
    }
    PreparedPages pp;
    // A missing, unreadable or multi-page file throws with the parser's error text.
    if (!pp.loadFromFile(name) || pp.count() != 1) throw DbError(pp.errorText());
    PageMetafile = pp.page(0);
}

void TVisualReport::storePage(const QString &name)
{
    if (!writer_) writer_ = std::make_unique<PageFileWriter>();
    // A page that grew item by item, or holds fewer items than the room the sheet's
    // fullest page made for it, gives the spare room back; a page about as full as
    // that one keeps its block as it is, not copied into one a few items smaller.
    QVector<PageItem> &items = PageMetafile.items;
    // Squeezing only an unshared vector avoids a copy. With 100 items and capacity 120 the 20
    // spare slots exceed 100 / 8 = 12, so it is squeezed; with capacity 110 the 10 spare slots
    // stay.
    if (items.isDetached() && items.capacity() - items.size() > items.size() / 8) items.squeeze();
    // The kept copy lets pageFileExists and loadPage answer without the disk while the writer is
    // still working.
    storedPages_.insert(name, PageMetafile);
    writer_->write(name, PageMetafile);
}

void TVisualReport::StartPageCanvas(int page)
{
    // A page already marked and still without content returns here, leaving the current canvas and
    // page as they are.
    if (page <= PageMarks.size() && !PageMarks[page - 1].isEmpty() && !PageHasContent) return;
    // A page not yet stored starts empty; a stored page keeps what PageMetafile holds, which
    // OpenPage has loaded, so drawing continues on top of it.
    if (!pageFileExists(page)) {
        PageMetafile = PreparedPage();
        // the pages of one sheet hold about as many items each: room for them at once,
        // not grown item by item
        PageMetafile.items.reserve(pageItems_);
    }
    // the paper: the sheet's own size where it defines one, else the printer's paper
    const bool defined = ReSetPaperSize && paperSize_ == psDefined;
    // A multi-column sheet on a defined paper takes its pixel geometry even when ReSetPaperSize is
    // off.
    if (defined || (columns_ > 1 && paperSize_ == psDefined)) {
        // The width covers every column, the gaps and both margins: 2 columns of 336 with a 24 px
        // gap and 48 px margins give 336 × 2 + 24 + 96 = 792 px.
        const int w = columns_ <= 1 ? PageWidthPx
                                    : PageWidthPx * columns_ + (columns_ - 1) * ColGapPx + MarginLeftPx + MarginRightPx;
        PageMetafile.paperSize = QSizeF(TRptCanvas::mm(w), TRptCanvas::mm(PageHeightPx));
    } else {
        QSizeF mm = PaperSizeMm(paperSize_);
        if (orientation_ == poLandscape) mm.transpose();
        PageMetafile.paperSize = mm;
    }
    // Margins are hundredths of an inch; times 0.254 gives millimetres, so 100 becomes 25.4 mm.
    PageMetafile.margins = QMarginsF(marginLeft_ * 0.254, marginTop_ * 0.254, marginRight_ * 0.254, marginBottom_ * 0.254);
    // Any earlier canvas is deleted before the new one is made on the same PageMetafile.
    delete PageCanvas;
    // the canvas draws on top of what the page holds already
    PageCanvas = new TRptCanvas(&PageMetafile);
    CanvasPage = page;
}

void TVisualReport::FinishPage()
{
    if (!PageCanvas) return;
    // RTF and mode 5 output keep no page files: the canvas is dropped and nothing is stored.
    if (OutputMode == 3 || OutputMode == 5) {
        delete PageCanvas;
        PageCanvas = nullptr;
        return;
    }
    const int P = CanvasPage;
    QString name;
    // The page's name is reused when it is the last page or its file is on disk; otherwise a fresh
    // name replaces it. The last page's file may still be on its way to the disk.
    if (P <= PageFiles.size() && !PageFiles[P - 1].isEmpty() && (P == PageFiles.size() || QFile::exists(PageFiles[P - 1])))
        name = PageFiles[P - 1];
    else {
        name = MakeTempFileName(QStringLiteral("VR"));
        while (PageFiles.size() < P) PageFiles << QString();
        PageFiles[P - 1] = name;
    }
    delete PageCanvas;
    PageCanvas = nullptr;
    // pageItems_ keeps the fullest page so far plus one, the room StartPageCanvas reserves for the
    // next new page.
    pageItems_ = qMax(pageItems_, PageMetafile.items.size() + 1);
    storePage(name);
    // In a background run the window side is told this page is finished.
    if (Background) backgroundPageFinished(P);
}

void TVisualReport::OpenPage(int page)
{
    const bool marked = page <= PageMarks.size() && !PageMarks[page - 1].isEmpty();
    // A stored page is loaded before its canvas starts, unless it is marked and has no content
    // yet, in which case StartPageCanvas leaves the current one in place.
    if (!(marked && !PageHasContent) && pageFileExists(page)) loadPage(page);
    StartPageCanvas(page);
}

void TVisualReport::RecordPageBottom(int y)
{
    if (!PageCanvas) return;
    // Records, as text in PageMarks, the y at which flow content broke on the current page;
    // earlier pages get empty marks. An existing mark is replaced only when its value is smaller
    // than CurY.
    if (PageMarks.size() < CurrentPage) {
        while (PageMarks.size() < CurrentPage - 1) PageMarks << QString();
        PageMarks << QString::number(y);
    } else if (PageMarks[CurrentPage - 1].toInt() < CurY) {
        PageMarks[CurrentPage - 1] = QString::number(y);
    }
}

void TVisualReport::OutputPage()
{
    // Draws the total page count into TargetPage once: pages already patched, an unknown total and
    // a run without placeholders are left alone.
    if (TargetPage <= 0 || TotalPages() <= 0 || PatchedPages.contains(QString::number(TargetPage)) ||
        TotalPagePlaceholders.empty())
        return;
    CurrentPage = TargetPage;
    // Page numbers are kept as strings in PatchedPages.
    PatchedPages << QString::number(TargetPage);
    // the page is stored again once its total is drawn: the copy kept so far is let go
    // first, so the texts are added to the page itself rather than to a copy of it
    if (OutputMode != 3 && OutputMode != 5) storedPages_.remove(PageFiles.value(TargetPage - 1));
    delete PageCanvas;
    // The canvas draws onto PageMetafile, which the caller has loaded with TargetPage.
    PageCanvas = new TRptCanvas(&PageMetafile);
    CanvasPage = TargetPage;
    // Only the placeholders recorded on this page are drawn, each with its control's font, fill
    // and alignment.
    auto range = TotalPagePlaceholders.equal_range(TargetPage);
    for (auto it = range.first; it != range.second; ++it) {
        PageCanvas->Font = it->second.control->Font;
        PageCanvas->Brush.Style = it->second.control->Transparent ? bsClear : bsSolid;
        PageCanvas->Brush.Color = it->second.control->effectiveColor();
        DrawReportText(QString::number(TotalPages()), alignFlag(it->second.control->Alignment) + TextFlags,
                       it->second.rect, it->second.control->Name());
    }
    // FinishPage stores the page again under its own name, so the file ends with the patched
    // content.
    FinishPage();
}

void TVisualReport::GeneratePages()
{
    // the window asks for a page while a background run goes: the run ends first
    if (windowSideOfRun()) waitForBackground(false);
    // Recomputed each call, without the view condition CalcPages adds.
    Background = AllowBackground && BackgroundEnabled && OutputMode != 3 && OutputMode != 5;
    // A nested call, from a handler or from processed events, returns at once; the guard clears
    // the flag on every exit, exceptions included.
    if (Generating) return;
    Generating = true;
    struct Guard { bool &g; ~Guard() { g = false; } } guard{Generating};
    // the progress window is the window thread's
    const bool ownThread = !onPrepareThread();
    // Nothing is laid out when PageMetafile already holds the target page.
    if (PageInMetafile != TargetPage) {
        // A stored target page is only loaded; otherwise the whole report is laid out again from
        // page 1. TargetPage 0 and -1 always take the layout path.
        if (TargetPage != 0 && TargetPage != -1 && pageFileExists(TargetPage)) {
            CurrentPage = TargetPage;
            if (OutputMode != 3 && OutputMode != 5) loadPage(TargetPage);
        } else {
            if (Background) {
                pagesSoFar_ = 0;
                backgroundRunning_ = true;
            }
            resetPanels();
            CurrentPage = 1;
            // placeholders belong to one layout run: a new run draws its own
            TotalPagePlaceholders.clear();
            PatchedPages.clear();
            if (DisplayProgress && !Background) {
                pageForm_->setWindowTitle(QString::fromUtf8("報表資料整理中, 請稍侯!"));
                pageForm_->show();
                pageForm_->setFocus();
                progress(QString::number(CurrentPage));
            }
            StartPageCanvas(CurrentPage);
            try {
                // On failure the canvas is dropped, the run flag cleared and the progress window
                // hidden before the exception passes on.
                PrintPage();
            } catch (...) {
                delete PageCanvas;
                PageCanvas = nullptr;
                backgroundRunning_ = false;
                if (ownThread) pageForm_->hide();
                throw;
            }
            ++layoutRuns;
            // A finished run stores its last page and waits for every page file, so write failures
            // surface here.
            if (!Aborted) {
                FinishPage();
                flushPageFiles();
                while (PageMarks.size() < TargetPage) PageMarks << QString();
                if (TargetPage > 0 && !Background && OutputMode != 3 && OutputMode != 5) {
                    try {
                        // A load failure is thrown again with the zero-based page index and its
                        // file name appended.
                        loadPage(TargetPage);
                    } catch (const std::exception &e) {
                        throw DbError(QString::fromUtf8(e.what()) + QLatin1Char(':') + QString::number(TargetPage - 1) +
                                      QLatin1Char('-') + PageFiles.value(TargetPage - 1));
                    }
                }
                if (ownThread) pageForm_->hide();
                takeShownPage();
                // Falls back to page 1 when no page to show was chosen.
                if (ShownPage == 0) ShownPage = 1;
                TargetPage = ShownPage;
                if (OutputMode != 3 && OutputMode != 5) loadPage(TargetPage);
            } else {
                delete PageCanvas;
                PageCanvas = nullptr;
                if (ownThread) pageForm_->hide();
            }
            backgroundRunning_ = false;
        }
    }
    // an aborted background run closes its owner from the window thread, when the
    // window takes the run's end in
    if (Aborted) return;
    // A background run fixes the page count once, from the last page reached, and keeps
    // PageInMetafile at 0; a foreground run records that PageMetafile holds TargetPage.
    if (Background) {
        PageInMetafile = 0;
        if (TotalPageCount == 0) {
            TotalPageCount = CurrentPage;
            if (AfterCalcPages) RunReportHandler([this] { AfterCalcPages(this); });
        }
    } else {
        PageInMetafile = TargetPage;
    }
    // RTF, rich-text and mode 5 output patch every page's total in turn and then reload the target
    // page; other modes patch only the target.
    if (OutputMode == 3 || OutputMode == 4 || OutputMode == 5) {
        const int keep = TargetPage;
        for (int p = 1; p <= TotalPageCount; ++p) {
            TargetPage = p;
            if (pageFileExists(p)) loadPage(p);
            OutputPage();
        }
        TargetPage = keep;
        if (pageFileExists(keep)) loadPage(keep);
    } else {
        OutputPage();
    }
}

PreparedPages TVisualReport::Pages()
{
    // Returns every page of a fresh layout: CalcPages prepares, the first GeneratePages lays out,
    // then each page is loaded in turn and copied out. An aborted run returns no pages.
    CalcPages();
    PreparedPages out;
    const int keep = TargetPage;
    GeneratePages();
    if (Aborted) return out;
    // Without a known total, the number of stored page names is used.
    const int n = TotalPageCount > 0 ? TotalPageCount : int(PageFiles.size());
    for (int p = 1; p <= n; ++p) {
        TargetPage = p;
        GeneratePages();
        out.append(PageMetafile);
    }
    TargetPage = keep;
    // the files of earlier runs are gone by the time every page is handed out
    flushPageDeletions();
    return out;
}

// ---------------------------------------------------------------- one layout run

TRect TVisualReport::backgroundPictureRect() const
{
    // Stretched, the picture fills the area inside the margins; otherwise its right and bottom are
    // the margins plus its pixel size.
    if (Stretch) return {MarginLeftPx, MarginTopPx, PageWidthPx - MarginRightPx, PageHeightPx - MarginBottomPx};
    return {MarginLeftPx + PictureMarginLeft, MarginTopPx + PictureMarginTop, MarginLeftPx + PictureWidth,
            MarginTopPx + PictureHeight};
}

void TVisualReport::DrawBackgroundPicture()
{
    // Pixel margins are refreshed first, so the rectangle follows the current margin settings.
    computeMarginsPx();
    if (picture_.isNull() || !PageCanvas) return;
    TRect r = backgroundPictureRect();
    // A picture not printed with the page is scaled by the display percentage: at 150 a left edge
    // of 96 becomes 144.
    if (!PrintPicture) {
        r.Left = r.Left * DispPercent() / 100;
        r.Top = r.Top * DispPercent() / 100;
        r.Right = r.Right * DispPercent() / 100;
        r.Bottom = r.Bottom * DispPercent() / 100;
    }
    if (OutputMode == 3) writeRtfPicture(r, picture_);
    else PageCanvas->StretchDraw(r, picture_);
}

void TVisualReport::PrintPage()
{
    // InLayout holds for the whole run; the guard clears it on any exit.
    InLayout = true;
    struct Guard { bool &f; ~Guard() { f = false; } } guard{InLayout};
    RowValue = -1;
    if (PrintPicture) DrawBackgroundPicture();
    // The data is rewound first: the first group's set in tree mode, otherwise the sheet's set
    // when there is a detail band.
    if (GroupMode == 2) {
        DataSet *ds = Groups.isEmpty() ? nullptr : Groups[0]->dataSet();
        if (ds && ds->active()) ds->first();
    } else if (DataSet *ds = dataSet(); ds && ds->active() && Detail) {
        ds->first();
    }
    CurY = MarginTopPx;
    ReportHeaderHeight = 0;
    // Set from PageFooterHeight before that is refreshed below; PrintPageHeader sets BodyBottom
    // again.
    BodyBottom = PageHeightPx - PageFooterHeight - MarginBottomPx;
    if (ReportHeader) {
        PrintPanel(ReportHeader, CurrentPage, 1);
        ReportHeaderHeight = ReportHeader->Height;
    }
    PrintPageHeader();
    PageFooterHeight = 0;
    if (PageFooter) {
        resetBand(PageFooter);
        PageFooterHeight = PageFooter->Height;
    }
    LastPageRoom = 0;
    if (ReportFooter) {
        resetBand(ReportFooter);
        // On the target page, when it is the last one, the body may also use the report footer's
        // height; PrintBand adds LastPageRoom when CalTotalPages is set.
        if (TotalPages() == TargetPage) LastPageRoom = ReportFooter->Height;
    }
    DetailCount = 0;
    PageDetailCount = 0;
    BlockRowCount = 0;
    // Groups on other sources lay out as a tree; otherwise details print with group breaks found
    // by key.
    if (GroupMode == 2) PrintGroupTree(Groups);
    else PrintDetails();
    FinishReport();
}

void TVisualReport::PrintPageHeader()
{
    // The top margin is computed again in pixels; page 1 also starts below the report header.
    CurY = Trunc(marginTop_ / 100.0 * ScreenPPI);
    if (CurrentPage == 1) CurY += ReportHeaderHeight;
    if (PageHeader) {
        // An unaligned header is offset by its designed Top.
        if (PageHeader->Align == alNone) CurY += PageHeader->Top;
        // Without a canvas the header is not drawn, but its BeforePrint still decides whether its
        // height is reserved.
        if (PageCanvas) {
            int page = CurrentPage;
            PrintPanel(PageHeader, page, 1);
        } else {
            bool doPrint = true;
            if (PageHeader->BeforePrint)
                RunReportHandler([&] { PageHeader->BeforePrint(nullptr, TRect{0, 0, PageHeader->bandWidth(), PageHeader->Height}, 1.0, doPrint); });
            if (doPrint) CurY += PageHeader->Height;
        }
    }
    // An unaligned footer ends the body just above its designed Top, an aligned one above the
    // bottom margin; both are shifted by MarginTopPx. With a page of 1122, a footer of 40 and
    // margins of 48: 1122 − 40 − 48 + 48 = 1082.
    if (PageFooter && PageFooter->Align == alNone) BodyBottom = PageFooter->Top - 1 + MarginTopPx;
    else if (PageFooter) BodyBottom = PageHeightPx - PageFooter->Height - MarginBottomPx + MarginTopPx;
    else BodyBottom = PageHeightPx - MarginBottomPx;
    // Columns of a vertical layout restart at this y.
    ColumnTop = CurY;
}

void TVisualReport::PrintPageFooter()
{
    if (!PageFooter) return;
    // An unaligned footer is drawn at its designed Top; an aligned one follows the body, padded
    // for missing fixed rows.
    if (PageFooter->Align == alNone) {
        CurY = MarginTopPx + PageFooter->Top;
    } else if (FixedDetails > PageDetailCount && Detail) {
        const int missing = FixedDetails - PageDetailCount;
        const auto ctrls = Detail->controls();
        if (PrintFixDetails && !ctrls.isEmpty()) {
            QVector<TRptItem *> hidden;
            for (TRptItem *c : ctrls)
                if (!qobject_cast<TRptLine *>(c) && !qobject_cast<TRptShape *>(c) && c->Visible) {
                    c->Visible = false;
                    hidden << c;
                }
            for (int i = 0; i < missing; ++i) PrintBand(Detail, 1);
            // Hidden controls are shown again so the next real rows print in full.
            for (TRptItem *c : hidden) c->Visible = true;
        } else {
            CurY += missing * Detail->Height;
        }
    }
    int page = CurrentPage;
    PrintPanel(PageFooter, page, 1);
    // Page sums restart for the next page.
    resetBand(PageFooter);
}

bool TVisualReport::NewPage()
{
    DataSet *ds = dataSet();
    // For a data set tagged 692 the ROW and COL values are taken now, so PrintBand sees no change
    // on the new page's first row.
    if (tagOf(ds) == 692) {
        RowValue = ds->fieldByName(QStringLiteral("ROW"))->asInteger();
        ColValue = ds->fieldByName(QStringLiteral("COL"))->asInteger();
    }
    BlockRowCount = 0;
    // A produced page gets its footer, is stored, and the next one opens with its picture and
    // header; a page past the target only advances the count and the header's y.
    if (IsPageOutput(1)) {
        PrintPageFooter();
        FinishPage();
        ++CurrentPage;
        OpenPage(CurrentPage);
        PageDetailCount = 1;
        if (PrintPicture) DrawBackgroundPicture();
        PrintPageHeader();
    } else {
        ++CurrentPage;
        PageDetailCount = 1;
        PrintPageHeader();
    }
    // Progress is shown only for produced pages at or after FromPage.
    if (DisplayProgress && IsPageOutput(0) && CurrentPage >= FromPage) progress(QString::number(CurrentPage));
    if (GroupMode == 2) {
        RepeatGroupHeaders(Groups);
    } else {
        // Each group marked to repeat and not closing counts the page and prints its header again.
        for (TRptGroup *g : Groups)
            if (g->PaintNewPage && !g->Closing) {
                ++g->PageNumber;
                g->HeaderPrinted = true;
                if (g->HeaderPanel) PrintPanel(g->HeaderPanel, CurrentPage, 1);
            }
    }
    // Always true; callers still test it to set stop.
    return true;
}

bool TVisualReport::PrintBand(TRptPanel *band, int column)
{
    bool result = true;
    // The body limit grows by LastPageRoom on the last page when totals are computed.
    const int limit = (TotalPages() == CurrentPage && CalTotalPages) ? BodyBottom + LastPageRoom : BodyBottom;
    bool force = false;
    DataSet *ds = dataSet();
    // In a 692-tagged set a change of ROW or COL forces a page break, except on the first row,
    // where RowValue is still -1.
    if (tagOf(ds) == 692) {
        const int r = ds->fieldByName(QStringLiteral("ROW"))->asInteger();
        const int c = ds->fieldByName(QStringLiteral("COL"))->asInteger();
        if (r != RowValue || c != ColValue) {
            force = RowValue != -1;
            RowValue = r;
            ColValue = c;
        }
    }
    bool fits = true;
    // A report footer under an unaligned page footer is never tested for room.
    if (!(band == ReportFooter && PageFooter && PageFooter->Align == alNone)) fits = CurY + band->Height <= limit;
    const bool vertical = ColumnOrientation == oVertical;
    if (force || !fits) {
        // Flowing bands record where the page broke, for the full-height lines PrintPanel draws
        // later.
        if (band->isSubPanel() || band->HasFlowContent) RecordPageBottom(CurY);
        // The detail row that did not fit is uncounted here; NewPage sets the new page's count to
        // 1.
        if (band == Detail) --PageDetailCount;
        // A page breaks when the target is still ahead or pages are still produced; otherwise the
        // row ends the run, except in a vertical layout with columns left.
        if (TargetPage > CurrentPage || IsPageOutput(1)) {
            // In a vertical layout a column other than the last moves on to the next column
            // instead of a new page.
            if (!(vertical && column < columns_)) {
                // DetailCount is one lower while NewPage prints its footer and headers, and
                // restored afterwards.
                const bool fewer = columns_ > 1 && vertical;
                if (fewer) --DetailCount;
                result = NewPage();
                if (fewer) ++DetailCount;
            }
            if (band != Detail) PageDetailCount = 0;
        } else {
            result = vertical && column < columns_;
        }
        // Vertical columns note the lowest y reached, flag the break and go back to the column's
        // top; the band is then not printed, and PrintColumnDetails moves to the next column with
        // the same row.
        if (vertical && columns_ > 1) {
            ColumnBottom = qMax(ColumnBottom, CurY);
            ColumnBreak = true;
            CurY = ColumnTop;
        }
    }
    if (result && !ColumnBreak) result = PrintPanel(band, CurrentPage, column);
    return result;
}

void TVisualReport::FinishReport()
{
    // The page footer is printed once per page: when the report footer will not fit
    // after it, the page breaks first (its footer goes with it) and the last page gets
    // its own footer with the report footer below.
    bool footerAfterBreak = false;
    if (ReportFooter && PageFooter && PageFooter->Align != alNone && IsPageOutput(1)) {
        const int limit = (TotalPages() == CurrentPage && CalTotalPages) ? BodyBottom + LastPageRoom : BodyBottom;
        // Room is checked for missing fixed rows, the page footer and the report footer together:
        // y 900 + 60 pad + 40 + 80 = 1080 against a limit of 1050 forces the break.
        const int pad = (FixedDetails > PageDetailCount && Detail) ? (FixedDetails - PageDetailCount) * Detail->Height : 0;
        if (CurY + pad + PageFooter->Height + ReportFooter->Height > limit) {
            NewPage();
            PageDetailCount = 0;
            footerAfterBreak = true;
        }
    }
    PrintPageFooter();
    if (ReportFooter) {
        // After a break or under an aligned footer the report footer is drawn directly, without a
        // room check; otherwise PrintBand may break the page for it.
        if (footerAfterBreak || (PageFooter && PageFooter->Align != alNone)) PrintPanel(ReportFooter, CurrentPage, 1);
        else PrintBand(ReportFooter, 1);
    }
    DataSet *ds = dataSet();
    // The total is fixed at the end of a foreground run in tree mode, with no data source, or with
    // the data set read to its end; otherwise it stays unknown.
    if (TotalPageCount == 0 && (GroupMode == 2 || !DataSource_ || (ds && ds->eof())) && !Background) {
        TotalPageCount = CurrentPage;
        if (AfterCalcPages) RunReportHandler([this] { AfterCalcPages(this); });
    }
}

// ---------------------------------------------------------------- band output

void TVisualReport::switchPage(int &page, int to)
{
    // Stores the page being drawn and opens another; page is the caller's counter and is updated
    // in place.
    FinishPage();
    page = to;
    OpenPage(to);
}

bool TVisualReport::PrintPanel(TRptPanel *band, int &page, int column)
{
    const bool sub = band->isSubPanel();
    const int bw = band->bandWidth();
    // E is the band's right edge: for a sub panel from its own left and width, otherwise the page
    // width.
    const int E = sub ? band->Left + bw - 1 + MarginLeftPx : PageWidthPx;
    auto *parentSub = qobject_cast<TRptSubPanel *>(band->parent());
    // A band inside a sub panel is shifted by that sub panel's Left.
    const int P = parentSub ? parentSub->Left : 0;
    // Offset of the column: column 3 with a width of 336 and a gap of 24 gives (24 + 336) × 2 =
    // 720 px.
    const int C = (ColGapPx + PageWidthPx) * (column - 1);
    TRect R;
    // A page header on a multi-column sheet spans every column.
    if (columns_ > 1 && band == PageHeader)
        R = {band->Left + P + MarginLeftPx + C, CurY, ColGapPx * (columns_ - 1) + MarginLeftPx + PageWidthPx * columns_,
             CurY + band->Height};
    else if (columns_ > 1)
        R = {band->Left + P + MarginLeftPx + C, CurY, C + E + MarginLeftPx, CurY + band->Height};
    else
        R = {band->Left + P + MarginLeftPx, CurY, band->Left + P + MarginLeftPx + bw, CurY + band->Height};
    // X0 is the left edge from which the controls' Left is measured.
    const int X0 = band->Left + MarginLeftPx + C + P;

    // BeforePrint may cancel the band; a cancelled band still counts as printed and takes no room.
    bool doPrint = true;
    if (band->BeforePrint) RunReportHandler([&] { band->BeforePrint(PageCanvas, R, 1.0, doPrint); });
    if (!doPrint) {
        band->PrintStatic = true;
        return true;
    }
    // Drawn only on produced pages at or after FromPage with a canvas; flow content is laid out
    // even when not drawn, so its page breaks still happen.
    bool visible = (page == TargetPage || IsPageOutput(0)) && page >= FromPage && PageCanvas;
    if (band == ReportHeader) visible = visible && page == 1;
    // PageHasContent is set while the band draws and restored afterwards.
    const bool oldHasContent = PageHasContent;
    const int startPage = page, bandTop = CurY;
    // furthestPage and furthestY track the lowest point any flow control reached, possibly pages
    // later.
    int furthestPage = page, furthestY = CurY;
    bool flowSeen = false;
    QVector<TRptItem *> deferred;
    auto updateFurthest = [&] {
        if (page > furthestPage || (page == furthestPage && CurY > furthestY)) {
            furthestPage = page;
            furthestY = CurY;
        }
    };
    auto rectOf = [&](TRptItem *c) { return TRect{X0 + c->Left, CurY + c->Top, X0 + c->Left + c->Width, CurY + c->Top + c->Height}; };

    if (visible || band->HasFlowContent) {
        if (visible) {
            if (!sub) PageHasContent = true;
            if (band->OnDraw) RunReportHandler([&] { band->OnDraw(PageCanvas, R, 1.0, 1.0); });
            if (!(band->BorderStyle == psClear && band->Color == QColor(Qt::white))) {
                PageCanvas->Brush = {band->Color, bsSolid};
                PageCanvas->Pen = {Qt::black, band->BorderStyle, band->PenSize};
                PageCanvas->Rectangle(R, band->Name());
            }
        }
        for (TRptItem *c : band->controls()) {
            if (Aborted) {
                if (visible && !sub) PageHasContent = oldHasContent;
                return false;
            }
            if (!c->Visible) continue;
            x0_ = X0;
            if (auto *sp = qobject_cast<TRptSubPanel *>(c)) {
                const int keepTop = sp->Top;
                // A moveable sub panel that would start above content already placed moves to the
                // furthest point with its Top cleared, possibly on a later page; its Top is
                // restored afterwards.
                if (sp->Moveable && (furthestPage > page || (furthestPage == page && bandTop + sp->Top < furthestY))) {
                    CurY = furthestY;
                    sp->Top = 0;
                    if (page != furthestPage) switchPage(page, furthestPage);
                }
                PrintSubPanel(sp, column, page);
                updateFurthest();
                sp->Top = keepTop;
                flowSeen = true;
            } else if (auto *tc = qobject_cast<TRptControl *>(c)) {
                if (visible) PrintControl(tc, X0);
            } else if (auto *dm = qobject_cast<TRptDbMemo *>(c)) {
                PrintMemo(rectOf(dm), dm, page, band, true);
                flowSeen = true;
                updateFurthest();
            } else if (auto *m = qobject_cast<TRptMemo *>(c)) {
                PrintMemo(rectOf(m), m, page, band, false);
                updateFurthest();
            } else if (auto *sh = qobject_cast<TRptShape *>(c)) {
                // Full-height shapes and full lines that are not horizontal wait until the band's
                // whole extent is known.
                if (sh->FullHeight()) deferred << sh;
                else if (visible) PrintShape(rectOf(sh), sh);
            } else if (auto *img = qobject_cast<TRptImage *>(c)) {
                if (visible) PrintImage(rectOf(img), img);
            } else if (auto *ln = qobject_cast<TRptLine *>(c)) {
                if (ln->Full() && ln->LineStyle() != lsHorizon) deferred << ln;
                else if (visible) {
                    bool dp = true;
                    if (ln->OnPaint) RunReportHandler([&] { ln->OnPaint(outputCanvas(), rectOf(ln), 1.0, dp); });
                    if (dp) PrintLine(rectOf(ln), ln);
                }
            } else if (auto *chk = qobject_cast<TRptCheck *>(c)) {
                if (visible) {
                    PageCanvas->Font = chk->Font;
                    PrintCheckBox(rectOf(chk), chk);
                }
            } else if (auto *dc = qobject_cast<TRptDrawControl *>(c)) {
                if (visible && dc->OnDrawReport) RunReportHandler([&] { dc->OnDrawReport(PageCanvas, rectOf(dc), 1.0, 1.0); });
            }
            // Each control starts again from the band's top and its first page, since flow
            // controls move CurY and the page.
            CurY = bandTop;
            if (page != startPage) switchPage(page, startPage);
        }
        if (!deferred.isEmpty()) {
            const int keepFY = furthestY;
            // Deferred items are drawn on every page the band spans: from the band's top on its
            // first page, from under the report and page headers on later pages.
            for (int p = startPage; p <= furthestPage; ++p) {
                if (p != startPage) switchPage(page, p);
                if (!PageCanvas) continue;
                const int top = p == startPage ? R.Top
                                               : MarginTopPx + (p == 1 ? ReportHeaderHeight : 0) + (PageHeader ? PageHeader->Height : 0);
                // Without flow controls the band's own height is its bottom.
                if (!flowSeen && bandTop + band->Height > furthestY) furthestY = bandTop + band->Height;
                int bottom = furthestY;
                // On pages the band ran past, the bottom is the recorded break y, or the body
                // bottom when none was recorded.
                if (p < furthestPage) {
                    bool ok = false;
                    bottom = PageMarks.value(p - 1).toInt(&ok);
                    if (!ok) bottom = BodyBottom;
                }
                for (TRptItem *d : deferred) {
                    if (auto *ln = qobject_cast<TRptLine *>(d)) {
                        TRect lr{ln->Left + X0, top, ln->Left + X0 + ln->Width, bottom};
                        // Only vertical lines stretch; other full lines are drawn across the band
                        // at their own top.
                        if (ln->LineStyle() != lsVertical) lr = {R.Left, bandTop + ln->Top, R.Right, bandTop + ln->Top + ln->Height};
                        bool dp = true;
                        if (ln->OnPaint) RunReportHandler([&] { ln->OnPaint(outputCanvas(), lr, 1.0, dp); });
                        if (dp) PrintLine(lr, ln);
                    } else if (auto *sh = qobject_cast<TRptShape *>(d)) {
                        PrintShape(TRect{sh->Left + X0, top, sh->Left + X0 + sh->Width, bottom}, sh);
                    }
                }
            }
            if (page != startPage) switchPage(page, startPage);
            furthestY = keepFY;
        }
    }
    if (band->AfterPrint) RunReportHandler([&] { band->AfterPrint(PageCanvas, R, 1.0); });
    // Outside a vertical layout, ColumnBottom follows the band's bottom.
    if (ColumnOrientation != oVertical) ColumnBottom = CurY + band->Height;
    // CurY advances only after the last column, in a vertical layout, or for the page header and
    // footer; it then moves to the furthest flow point and its page.
    if (column == columns_ || ColumnOrientation == oVertical || band == PageHeader || band == PageFooter) {
        CurY += band->Height;
        if (page < furthestPage || (page == furthestPage && CurY < furthestY)) CurY = furthestY;
        if (page < furthestPage) switchPage(page, furthestPage);
    }
    if (visible && !sub) PageHasContent = oldHasContent;
    band->PrintStatic = true;
    return true;
}

// ---------------------------------------------------------------- detail and group loops

void TVisualReport::accumulateBand(TRptPanel *band, DataSource *src)
{
    // Only sums bound to the given source accumulate, so a row of one data set does not add to
    // sums of another.
    if (!band) return;
    for (TRptItem *c : band->controls())
        if (auto *s = qobject_cast<TRptSum *>(c); s && s->DataSource_ == src) AccumulateSum(this, s);
}

void TVisualReport::resetBand(TRptPanel *band)
{
    if (!band) return;
    // Every sum in the band restarts, whatever its source.
    for (TRptItem *c : band->controls())
        if (auto *s = qobject_cast<TRptSum *>(c)) ResetSum(this, s);
}

void TVisualReport::RowLimit(bool &stop)
{
    DataSet *ds = dataSet();
    // Once a page holds FixedDetails or MaxDetails rows, the next row goes to a new page; the
    // count is lowered after NewPage because the row loop counts the next row itself.
    if ((FixedDetails > 0 && PageDetailCount >= FixedDetails) || (MaxDetails > 0 && PageDetailCount >= MaxDetails)) {
        // At the data's end, or past the target with no more pages produced, the loop stops
        // instead.
        if ((IsPageOutput(1) || CurrentPage < TargetPage) && ds && !ds->eof()) {
            stop = !NewPage();
            --PageDetailCount;
        } else {
            stop = true;
        }
    }
}

void TVisualReport::PrintDetails()
{
    DataSet *ds = dataSet();
    if (ds && ds->active() && Detail) {
        // Each group's key for the first row is recorded before any header prints; later rows are
        // compared against it.
        groupKeys_.clear();
        for (TRptGroup *g : Groups) groupKeys_ << g->BuildGroupKey();
        for (TRptGroup *g : Groups) {
            g->groupCount_ = 1;
            g->PageNumber = 1;
            g->Closing = false;
            g->DetailCount = 0;
            g->HeaderPrinted = true;
            if (g->HeaderPanel) PrintPanel(g->HeaderPanel, CurrentPage, 1);
            resetBand(g->FooterPanel);
        }
        if (columns_ > 1) PrintColumnDetails();
        else PrintSingleDetails();
    } else if (Detail) {
        // A detail band without an open data set prints once as a static band.
        PrintPanel(Detail, CurrentPage, 1);
    }
}

void TVisualReport::PrintSingleDetails()
{
    DataSet *ds = dataSet();
    bool stop = false;
    const int n = Groups.size();
    while (!stop && !Aborted && !ds->eof()) {
        if (DispRecordProgress) progress(QString::number(CurrentPage) + QStringLiteral(" , ") + QString::number(DetailCount));
        ++DetailCount;
        ++PageDetailCount;
        // BlockRowCount counts rows of the innermost group, or every row without groups, for
        // padding to FixedDetails when that group closes.
        if (n == 0) ++BlockRowCount;
        // Report and group footers add the row before it prints; the page footer adds it
        // afterwards, and only on a drawn page.
        accumulateBand(ReportFooter, DataSource_);
        for (int i = 0; i < n; ++i) {
            ++Groups[i]->DetailCount;
            if (i == n - 1) ++BlockRowCount;
            accumulateBand(Groups[i]->FooterPanel, DataSource_);
        }
        if (!PrintBand(Detail, 1)) break;
        if (DetailBreak) PrintBand(DetailBreak, 1);
        if (PageCanvas) accumulateBand(PageFooter, DataSource_);
        if (Aborted) break;
        ProcessPending();
        // b1 is the row just printed; b2 is the next one, or 0 at the end.
        const int b1 = ds->recNo();
        ds->next();
        const int b2 = ds->eof() ? 0 : ds->recNo();
        // Returns to the next row; at the end, last then next puts the set past its end again.
        auto backToB2 = [&] {
            if (b2) ds->setRecNo(b2);
            else {
                ds->last();
                ds->next();
            }
        };
        for (int i = 0; i < n; ++i) {
            TRptGroup *gi = Groups[i];
            gi->HeaderPrinted = false;
            // The outermost group whose key changed, or every group at the end, closes itself and
            // every inner group, innermost first.
            if (!(ds->eof() || gi->BuildGroupKey() != groupKeys_[i])) continue;
            for (int j = n - 1; j >= i; --j) {
                TRptGroup *gj = Groups[j];
                gj->Closing = true;
                groupKeys_[j] = gj->BuildGroupKey();
                // Groups with bands step back to the last printed row so their footers see its
                // values, then return to the next row.
                if (gj->hasAnyBand()) ds->setRecNo(b1);
                if (j == n - 1) {
                    // Before the innermost footer, missing fixed rows of the block become space:
                    // 10 fixed, 6 printed, 20 px each gives 80 px.
                    if (BlockRowCount < FixedDetails && Detail && PageCanvas) CurY += (FixedDetails - BlockRowCount) * Detail->Height;
                    BlockRowCount = 0;
                }
                if (gj->FooterPanel) stop = !PrintBand(gj->FooterPanel, 1);
                gj->PageNumber = 1;
                gj->DetailCount = 0;
                if (stop) break;
                if (gj->hasAnyBand()) backToB2();
                resetBand(gj->FooterPanel);
            }
            if (stop) break;
            // A group set to start a new page breaks after its footer when another row follows.
            if (gi->NewPage) {
                if ((IsPageOutput(1) || CurrentPage < TargetPage) && !ds->eof()) {
                    stop = !NewPage();
                    --PageDetailCount;
                } else {
                    stop = true;
                }
            }
            // Headers of the changed group and of every inner group print for the new block.
            if (!stop && !ds->eof()) {
                for (int j = i; j < n; ++j) {
                    TRptGroup *gj = Groups[j];
                    ++gj->groupCount_;
                    gj->HeaderPrinted = true;
                    if (gj->HeaderPanel && !PrintBand(gj->HeaderPanel, 1)) {
                        stop = true;
                        break;
                    }
                    gj->Closing = false;
                }
            }
            // Only the outermost changed group is handled for each row.
            break;
        }
        RowLimit(stop);
    }
}

void TVisualReport::PrintColumnDetails()
{
    DataSet *ds = dataSet();
    // Vertical: each column fills top to bottom until a band does not fit, then the next column
    // takes that same row.
    if (ColumnOrientation == oVertical) {
        while (!ds->eof() && !Aborted) {
            bool stop = false;
            for (int col = 1; col <= columns_; ++col) {
                stop = false;
                ColumnBreak = false;
                while (!ds->eof() && !Aborted) {
                    ++DetailCount;
                    ++PageDetailCount;
                    stop = false;
                    if (!PrintBand(Detail, col)) stop = true;
                    else if (!ColumnBreak) {
                        accumulateBand(ReportFooter, DataSource_);
                        if (PageCanvas) accumulateBand(PageFooter, DataSource_);
                        if (DetailBreak) PrintBand(DetailBreak, col);
                    }
                    if (Aborted) break;
                    ProcessPending();
                    if (ColumnBreak) break;
                    ds->next();
                }
                // The row that broke the column was not advanced past and is uncounted, so the
                // next column starts with it.
                if (!ds->eof()) {
                    --DetailCount;
                    --PageDetailCount;
                } else {
                    break;
                }
            }
            ColumnBreak = false;
            if (stop || ds->eof()) break;
        }
    } else {
        // Horizontal: rows fill the columns left to right, one row per column, then RowLimit
        // checks the page.
        while (!ds->eof() && !Aborted) {
            bool stop = false;
            for (int col = 1; col <= columns_; ++col) {
                ++DetailCount;
                ++PageDetailCount;
                if (!PrintBand(Detail, col)) stop = true;
                else {
                    accumulateBand(ReportFooter, DataSource_);
                    if (PageCanvas) accumulateBand(PageFooter, DataSource_);
                    if (DetailBreak) PrintBand(DetailBreak, col);
                }
                if (Aborted) break;
                ProcessPending();
                ds->next();
                if (ds->eof()) break;
            }
            RowLimit(stop);
            if (stop) break;
        }
    }
    // Layout continues below the lowest column.
    CurY = qMax(CurY, ColumnBottom);
}

void TVisualReport::OrganizeGroups()
{
    // Mode 1 when every group uses the sheet's source or none; any group with another source
    // switches to tree mode 2.
    GroupMode = 1;
    for (TRptGroup *g : Groups)
        if (g->DataSource_ && g->DataSource_ != DataSource_) GroupMode = 2;
    if (GroupMode == 1) return;
    QVector<TRptGroup *> pool;
    for (int i = 0; i < Groups.size();) {
        TRptGroup *g = Groups[i];
        bool earlierSame = false;
        for (int k = 0; k < i; ++k) earlierSame |= Groups[k]->DataSource_ == g->DataSource_;
        // Groups above level 0 that have no usable set, have a master, or share a source with an
        // earlier group are pooled as children; the rest stay roots.
        if (g->Level != 0 && (!g->DataSource_ || !g->dataSet() || MasterSourceOf(g->dataSet()) || earlierSame)) {
            pool << g;
            Groups.removeAt(i);
        } else {
            ++i;
        }
    }
    BuildGroupTree(Groups, pool);
}

void TVisualReport::BuildGroupTree(QVector<TRptGroup *> &parents, QVector<TRptGroup *> &pool)
{
    for (int pi = 0; pi < parents.size(); ++pi) {
        TRptGroup *p = parents[pi];
        for (int k = 0; k < pool.size();) {
            TRptGroup *g = pool[k];
            DataSource *gm = g->dataSet() ? MasterSourceOf(g->dataSet()) : nullptr;
            const bool sameSource = g->DataSource_ == p->DataSource_ && g->Level == p->Level + 1;
            // A pooled group joins a parent whose source is its master, while the parent has no
            // same-source child, or a parent one level up on the same source. After each adoption
            // the rest of the pool is matched against the parent's children, so deeper levels
            // attach recursively.
            if ((gm && gm == p->DataSource_ && !p->HasSameSourceChild) || sameSource) {
                if (sameSource) p->HasSameSourceChild = true;
                p->ChildGroups << g;
                g->ParentGroup = p;
                pool.removeAt(k);
                if (!pool.isEmpty()) BuildGroupTree(p->ChildGroups, pool);
            } else {
                ++k;
            }
        }
    }
}

void TVisualReport::AccumulateGroupSums(const QVector<TRptGroup *> &list, DataSource *src, int mode)
{
    for (TRptGroup *g : list) {
        // Mode 2, used for each detail row, also counts the row in every group.
        if (mode == 2) ++g->DetailCount;
        accumulateBand(g->AfterPanel, src);
        accumulateBand(g->FooterPanel, src);
        AccumulateGroupSums(g->ChildGroups, src, mode);
    }
}

void TVisualReport::AccumulateTreeSums(const QVector<TRptGroup *> &list, DataSource *src, int mode)
{
    AccumulateGroupSums(list, src, mode);
    // The page footer adds only on a drawn page; the report footer always adds.
    if (PageCanvas) accumulateBand(PageFooter, src);
    accumulateBand(ReportFooter, src);
}

void TVisualReport::RepeatGroupHeaders(const QVector<TRptGroup *> &list)
{
    // Tree form of NewPage's header repeat, descending into child groups.
    for (TRptGroup *g : list) {
        if (g->PaintNewPage && !g->Closing) {
            ++g->PageNumber;
            g->HeaderPrinted = true;
            if (g->HeaderPanel) PrintPanel(g->HeaderPanel, CurrentPage, 1);
        }
        RepeatGroupHeaders(g->ChildGroups);
    }
}

bool TVisualReport::PrintGroupTree(const QVector<TRptGroup *> &list)
{
    bool result = true;
    for (TRptGroup *g : list) {
        g->groupCount_ = 0;
        g->PageNumber = 1;
        g->DetailCount = 0;
        DataSet *ds = g->dataSet();
        if (!ds || !ds->active()) continue;
        // A group rewinds its set unless it shares its parent's source, in which case it continues
        // from the parent's row.
        if (!g->ParentGroup || g->ParentGroup->DataSource_ != g->DataSource_) ds->first();
        resetBand(g->AfterPanel);
        if (g->BeforePanel && !PrintBand(g->BeforePanel, 1)) return false;
        while (!ds->eof() && !Aborted) {
            ++g->groupCount_;
            // Groups with a key field take one block per key; without one, one row per pass.
            if (!g->DataField.isEmpty()) g->GroupKey = g->BuildGroupKey();
            g->HeaderPrinted = true;
            g->DetailCount = 1;
            resetBand(g->FooterPanel);
            // Closing stays true while the header prints, so a page break inside it does not
            // repeat this header.
            g->Closing = true;
            if (g->HeaderPanel && !PrintBand(g->HeaderPanel, 1)) { result = false; break; }
            g->Closing = false;
            if (!g->ChildGroups.isEmpty()) {
                if (!PrintGroupTree(g->ChildGroups)) { result = false; break; }
            } else if (Detail) {
                if (!PrintGroupDetails()) { result = false; break; }
            }
            if (g->FooterPanel && !PrintBand(g->FooterPanel, 1)) { result = false; break; }
            g->Closing = true;
            // Sums accumulate once per block, except for a group whose same-source child adds them
            // for its own blocks.
            if (!g->HasSameSourceChild) AccumulateTreeSums(Groups, g->DataSource_, 1);
            if (Aborted) break;
            ProcessPending();
            if (!g->DataField.isEmpty()) {
                while (!ds->eof() && !Aborted && g->BuildGroupKey() == g->GroupKey) ds->next();
            } else {
                ds->next();
            }
            // When the parent shares the source and its key changed, the set steps back one row,
            // so the parent's own key loop advances onto the new block.
            if (g->ParentGroup && g->ParentGroup->DataSource_ == g->DataSource_ &&
                g->ParentGroup->BuildGroupKey() != g->ParentGroup->GroupKey) {
                ds->prior();
                break;
            }
            if (!ds->eof() && g->NewPage) {
                if (IsPageOutput(1) || CurrentPage < TargetPage) {
                    result = NewPage();
                    --PageDetailCount;
                } else {
                    result = false;
                }
                if (!result) break;
            }
        }
        // The after panel prints once after every block, unless something stopped the run.
        if (g->AfterPanel && result && !PrintBand(g->AfterPanel, 1)) result = false;
        if (!result) return false;
    }
    return result;
}

bool TVisualReport::PrintGroupDetails()
{
    DataSet *ds = dataSet();
    if (!ds || !ds->active()) return true;
    // The detail set is rewound each time the innermost group prints a block.
    ds->first();
    bool stop = false;
    while (!ds->eof() && !Aborted) {
        ++DetailCount;
        ++PageDetailCount;
        if (!PrintBand(Detail, 1)) return false;
        if (DetailBreak) PrintBand(DetailBreak, 1);
        // HeaderPrinted is cleared down the first-child chain, so controls linked to those groups
        // print only on a header's first row.
        for (TRptGroup *g = Groups.value(0); g; g = g->ChildGroups.value(0)) g->HeaderPrinted = false;
        AccumulateTreeSums(Groups, DataSource_, 2);
        RowLimit(stop);
        if (Aborted) return true;
        ProcessPending();
        if (stop) return true;
        ds->next();
    }
    return true;
}

// ---------------------------------------------------------------- control output

TRptCanvas *TVisualReport::outputCanvas()
{
    if (PageCanvas) return PageCanvas;
    // the sheet's own canvas: what is drawn on it is not kept
    static thread_local PreparedPage scratch;
    static thread_local TRptCanvas canvas(&scratch);
    scratch.items.clear();
    return &canvas;
}

void TVisualReport::DrawReportText(const QString &text, int flags, const TRect &rect, const QString &tag)
{
    // RTF, rich-text and word-processor output have their own writers; the page canvas
    // takes the text in every other mode
    if (OutputMode == 3) WriteRtfTextBox(text, flags, rect);
    else if (OutputMode == 4) PlaceRichText(text, flags, rect);
    else if (OutputMode != 5) outputCanvas()->DrawText(text, rect, flags, tag);
}

void TVisualReport::PrintControl(TRptControl *c, int x0)
{
    bool print = true;
    // OnPaint runs first with a control-sized rectangle at 0,0 and may cancel the drawing.
    if (c->OnPaint) RunReportHandler([&] { c->OnPaint(outputCanvas(), TRect{0, 0, c->Width, c->Height}, 1.0, print); });
    if (!print) return;
    // A control linked to a group prints only on rows where that group's header was printed.
    if (c->LinkGroup && !c->LinkGroup->HeaderPrinted) return;
    TRptCanvas *cv = outputCanvas();
    cv->Brush.Color = c->effectiveColor();
    cv->Font = c->Font;
    const TRect rect{x0 + c->Left, CurY + c->Top, x0 + c->Left + c->Width, CurY + c->Top + c->Height};
    // Total-pages variables are not drawn now: their rectangle is kept by page for OutputPage.
    if (auto *v = qobject_cast<TRptVariable *>(c); v && v->Variable() == vTotalPages) {
        TotalPagePlaceholders.insert({CurrentPage, TTotalPageObject{rect, v}});
        return;
    }
    auto *dl = qobject_cast<TRptDetailLine *>(c);
    auto *dt = qobject_cast<TRptDetailTitle *>(c);
    if (dl || dt) {
        auto *band = qobject_cast<TRptPanel *>(c->parent());
        const int keep = x0_;
        // Detail lines and titles repeat once per column, at each column's offset.
        for (int k = 1; k <= columns_; ++k) {
            const int x = (band ? band->Left : 0) + MarginLeftPx + (ColGapPx + PageWidthPx) * (k - 1);
            if (dl) PrintDetailLine(rect, dl, x + (band ? band->bandWidth() : PageWidthPx), x);
            else PrintDetailTitle(rect, dt, x);
        }
        x0_ = keep;
        return;
    }
    if (auto *q = qobject_cast<TRptQbeControl *>(c)) {
        PrintQbe(rect, q);
        return;
    }
    if (c->Orientation() == coVertical) {
        PrintVerticalText(rect, c);
        return;
    }
    // The text is wrapped to the control's width before drawing.
    const QString text = WrapText(c->Font, c->GetText(), c->Width);
    cv->Brush.Style = c->Transparent ? bsClear : bsSolid;
    DrawReportText(text, alignFlag(c->Alignment) + TextFlags, rect, c->Name());
}

void TVisualReport::PrintMemo(const TRect &rect, TRptMemo *memo, int &page, TRptPanel *band, bool db)
{
    TRptCanvas *cv = outputCanvas();
    TFont font = memo->Font;
    if (font.Height() == 0) font.Size = 8;
    cv->Font = font;
    const bool single = memo->BorderStyle == bsSingle;
    // m is the horizontal inset and pad the vertical padding: a bordered plain memo with
    // MarginSpace 3 gets m 4 and pad 8; a database memo uses fixed values.
    const int m = db ? (single ? 4 : 0) : (single ? memo->MarginSpace + 1 : memo->MarginSpace);
    const int pad = db ? 8 : (single ? 2 * memo->MarginSpace + 2 : 2 * memo->MarginSpace);
    const int L = rect.Left + m, R = rect.Right - m, B = rect.Bottom;
    int T = rect.Top;
    CurY += memo->Top + (db ? 4 : 0);
    const QStringList lines = memo->shownLines(R - L);
    const int first = db ? 0 : qMax(0, memo->BeginLine - 1);
    // Line height is VertSpace minus the font height: VertSpace 4 with a height of -16 gives 20 px
    // per line.
    int lh = memo->VertSpace - font.Height();
    // n is one less than the lines that fit, so first + n is the last line's index: (100 − 8 + 4)
    // / 20 = 4.8, truncated to 4, gives n 3 and four lines.
    int n = Trunc(double(B - T - pad + (db ? 0 : memo->VertSpace)) / lh) - 1;
    if (db) n = Trunc(double(B - T - 8) / lh) - 1;
    if (memo->Stretch) {
        // Stretch shrinks the font a point at a time, down to 3, until the remaining lines fit.
        while (first + n < lines.size() - 1 && font.Size > 3) {
            font.Size -= 1;
            lh = memo->VertSpace - font.Height();
            n = Trunc(double(B - T - pad) / lh) - 1;
        }
        cv->Font = font;
    } else if (memo->PrintAll) {
        // PrintAll takes every line from first on; page breaks below make room for them.
        n = lines.size() - 1 - first;
    }
    const int last = qMin(first + n, int(lines.size()) - 1);
    // Vertical alignment applies only when every remaining line fits in the memo's box.
    if (!db && last - first + 1 > 0 && first + n >= int(lines.size()) - 1) {
        const int count = last - first + 1;
        if (memo->VertAlign == vaCenter) T += roundEven(((memo->Height - pad) - count * lh + memo->VertSpace) / 2.0);
        else if (memo->VertAlign == vaBottom) T = roundEven((memo->Height - pad) - count * lh + memo->VertSpace) + T - memo->MarginSpace;
        else T += memo->MarginSpace;
    }
    cv->Pen = {Qt::black, single ? psSolid : psClear, 1};
    cv->Brush.Color = memo->Color;
    int bottom = BodyBottom;
    if (TotalPages() == page && CalTotalPages) bottom += LastPageRoom;
    const bool footerBand = !db && (band == PageFooter || band == ReportFooter);
    double acc = 0;
    bool broken = false;
    int k = 0;
    int borderTop = INT_MIN, borderBottom = 0;
    const int startPage = page;
    auto drawBorder = [&](bool startPageMin) {
        if (!single || !PageCanvas || borderTop == INT_MIN) return;
        int b = borderBottom;
        if (startPageMin && !db) b = qMax(b, borderTop + memo->Height);
        PageCanvas->Brush.Style = bsClear;
        PageCanvas->Pen = {Qt::black, psSolid, 1};
        PageCanvas->Rectangle(TRect{L - 4, borderTop, R + 4, b});
        PageCanvas->Brush.Style = bsSolid;
        borderTop = INT_MIN;
    };
    for (int i = first; i <= last; ++i) {
        // Each line is checked against the body bottom, plus LastPageRoom on the last page; memos
        // in the page or report footer never break.
        const bool fits = db ? CurY + acc + lh + 8 <= bottom : CurY + acc + lh <= bottom;
        if (!fits && !footerBand) {
            RecordPageBottom(db ? Trunc(acc + 0.5) + CurY : CurY);
            // Past the target with no more pages produced, the rest of the memo is dropped.
            if (page >= TargetPage && TargetPage >= 0 && !IsPageOutput(1)) break;
            if (IsPageOutput(1)) {
                drawBorder(page == startPage);
                // The part drawn so far gets its border and CurY moves below it before the page
                // footer prints.
                CurY = Trunc(acc + 0.5) + CurY + (db ? (memo->MarginSpace != -1 ? memo->MarginSpace : 8) : pad);
                if (page >= FromPage) {
                    PrintPageFooter();
                    FinishPage();
                }
                page += 1;
                if (page >= FromPage) OpenPage(page);
                outputCanvas()->Font = font;
                PageDetailCount = 1;
                if (PrintPicture) DrawBackgroundPicture();
                PrintPageHeader();
                if (db) CurY += 8;
            } else {
                page += 1;
                PageDetailCount = 1;
                PrintPageHeader();
            }
            // Every group counts the extra page.
            for (TRptGroup *g : Groups) ++g->PageNumber;
            if (DisplayProgress && IsPageOutput(0) && page >= FromPage) progress(QString::number(page));
            broken = true;
            acc = 0;
            k = 0;
        }
        TRect lr;
        // After a break lines continue from the new page's CurY, with k counted from 0 again.
        if (broken) lr = {L, CurY + k * lh, R, CurY + (k + 1) * lh};
        else lr = {L, T + (i - first) * lh, R, T + (i - first + 1) * lh};
        if (PageCanvas) {
            PageCanvas->Font = font;
            PageCanvas->Brush = {memo->Color, bsSolid};
            DrawReportText(lines[i], alignFlag(memo->Alignment) + MemoFlags, lr, memo->Name());
            if (borderTop == INT_MIN) borderTop = lr.Top - 4;
            borderBottom = lr.Bottom + 4;
        }
        acc += lh;
        ++k;
    }
    drawBorder(page == startPage);
    // CurY ends below the last page's lines plus BottomSpace, or the default padding when it is
    // -1.
    CurY = Trunc(acc + 0.5) + CurY + (memo->BottomSpace != -1 ? memo->BottomSpace : (db ? 8 : pad));
}

bool TVisualReport::PrintSubPanel(TRptSubPanel *sp, int column, int &page)
{
    if (Aborted) return true;
    CurY += sp->Top;
    DataSet *ds = sp->DataSource_ ? sp->DataSource_->dataSet() : nullptr;
    auto *parentBand = qobject_cast<TRptPanel *>(sp->parent());
    // A sub panel bound to an open set prints once per row; sums of the parent band and of sibling
    // sub panels without a source are reset first and accumulate per row.
    if (ds && ds->active()) {
        QVector<TRptPanel *> plainSubs;
        if (parentBand)
            for (TRptItem *c : parentBand->controls())
                if (auto *o = qobject_cast<TRptSubPanel *>(c); o && o != sp && !o->DataSource_) plainSubs << o;
        resetBand(parentBand);
        for (TRptPanel *o : plainSubs)
            for (TRptItem *c : o->controls())
                if (auto *s = qobject_cast<TRptSum *>(c); s && s->DataSource_ == sp->DataSource_) ResetSum(this, s);
        ds->first();
        sp->DetailCount = 0;
        PageDetailCount = 1;
        while (true) {
            if (Aborted || ds->eof()) return true;
            ++sp->DetailCount;
            if (!PrintPanel(sp, page, column)) return false;
            accumulateBand(parentBand, sp->DataSource_);
            for (TRptPanel *o : plainSubs) accumulateBand(o, sp->DataSource_);
            if (PageCanvas) accumulateBand(PageFooter, sp->DataSource_);
            accumulateBand(ReportFooter, sp->DataSource_);
            for (TRptGroup *g : Groups) accumulateBand(g->FooterPanel, sp->DataSource_);
            if (Aborted) return true;
            ProcessPending();
            ds->next();
        }
    }
    // A sub panel without an open set prints once.
    PrintPanel(sp, page, column);
    return true;
}

void TVisualReport::PrintLine(const TRect &r, TRptLine *line)
{
    TRptCanvas *cv = outputCanvas();
    cv->Pen = {line->Color, line->PenStyle, line->PenSize};
    // Alignment picks the start, end or middle of the rectangle for horizontal and vertical lines:
    // Top 100 and Bottom 120 give 110 in the middle.
    auto pick = [&](int a, int b) { return line->Alignment == laBegin ? a : line->Alignment == laEnd ? b : Trunc((a + b) / 2.0); };
    if (OutputMode == 3) {
        switch (line->LineStyle()) {
        case lsHorizon: { const int y = pick(r.Top, r.Bottom); writeRtfLine(r.Left, y, r.Right, y, line); break; }
        case lsVertical: { const int x = pick(r.Left, r.Right); writeRtfLine(x, r.Top, x, r.Bottom, line); break; }
        case lsRightDown: writeRtfLine(r.Left, r.Top, r.Right, r.Bottom, line); break;
        case lsRightUp: writeRtfLine(r.Left, r.Bottom, r.Right, r.Top, line); break;
        }
        return;
    }
    switch (line->LineStyle()) {
    case lsHorizon: { const int y = pick(r.Top, r.Bottom); cv->Line(r.Left, y, r.Right, y, line->Name()); break; }
    case lsVertical: { const int x = pick(r.Left, r.Right); cv->Line(x, r.Top, x, r.Bottom, line->Name()); break; }
    case lsRightDown: cv->Line(r.Left, r.Top, r.Right, r.Bottom, line->Name()); break;
    case lsRightUp: cv->Line(r.Left, r.Bottom, r.Right, r.Top, line->Name()); break;
    }
}

void TVisualReport::PrintShape(const TRect &r, TRptShape *shape)
{
    TRptCanvas *cv = outputCanvas();
    cv->Pen = shape->Pen;
    cv->Brush = shape->Brush;
    TRect q = r;
    // Square, rounded square and circle use the largest centred square: 100 × 60 gives a 60 px
    // square shifted right by 20.
    if (shape->Shape == stSquare || shape->Shape == stRoundSquare || shape->Shape == stCircle) {
        const int w = r.width(), h = r.height(), s = qMin(w, h);
        if (w > h) q.Left = r.Left + Trunc((w - s) / 2.0);
        else q.Top = r.Top + Trunc((h - s) / 2.0);
        q.Right = q.Left + s;
        q.Bottom = q.Top + s;
    }
    // every kind of shape becomes a rectangle shape in the word-processor document
    if (OutputMode == 3) {
        writeRtfShape(q);
        return;
    }
    // a rounded corner of 4 pixels is below what the page model draws: a plain frame
    if (shape->Shape == stEllipse || shape->Shape == stCircle) cv->Ellipse(q);
    else cv->Rectangle(q, shape->Name());
}

void TVisualReport::PrintImage(const TRect &r, TRptImage *image)
{
    auto *db = qobject_cast<TRptDbImage *>(image);
    const QImage pic = db ? db->picture() : image->Picture;
    if (pic.isNull()) return;
    // Mode 5 draws no images.
    if (OutputMode == 5) return;
    if (OutputMode == 3) {
        writeRtfPicture(r, pic);
        return;
    }
    TRptCanvas *cv = outputCanvas();
    if (image->Stretch) {
        cv->StretchDraw(r, pic);
        return;
    }
    int x = r.Left, y = r.Top;
    // Centring gives negative offsets for an image larger than its rectangle; the clip below keeps
    // only the part inside.
    if (image->Center) {
        x += Trunc((r.width() - pic.width()) / 2.0);
        y += Trunc((r.height() - pic.height()) / 2.0);
    }
    // clipped to the control's rectangle
    const QRect full(x, y, pic.width(), pic.height());
    const QRect clip = full.intersected(QRect(r.Left, r.Top, r.width(), r.height()));
    if (clip.isEmpty()) return;
    // The copy is taken in image coordinates, so the part drawn matches the clip one to one.
    const QImage part = pic.copy(clip.translated(-x, -y));
    cv->StretchDraw(TRect{clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height()}, part);
}

void TVisualReport::PrintCheckBox(const TRect &R, TRptCheck *check)
{
    TRptCanvas *cv = outputCanvas();
    cv->Brush = {check->Color, bsSolid};
    cv->Pen = {cv->Font.Color, psSolid, 1};
    cv->FillRect(R);
    // M is the vertical middle; the 12 px box sits left-aligned around it.
    const int M = R.Top + Trunc((R.Bottom - R.Top + 1) / 2.0);
    cv->Rectangle(TRect{R.Left + 1, M - 6, R.Left + 13, M + 6}, check->Name());
    if (check->checked()) {
        // csOk draws a tick, any other style a cross.
        if (check->CheckStyle == csOk) {
            cv->Line(R.Left + 1, M - 6, R.Left + 6, M + 5);
            cv->Line(R.Left + 6, M + 5, R.Left + 12, M - 6);
        } else {
            cv->Line(R.Left + 1, M - 6, R.Left + 12, M + 5);
            cv->Line(R.Left + 1, M + 5, R.Left + 12, M - 6);
        }
    }
    // The caption starts 16 px right of the box.
    DrawReportText(check->Caption, TRptCanvas::DT_SINGLELINE | TRptCanvas::DT_VCENTER | TRptCanvas::DT_NOPREFIX,
                   TRect{R.Left + 16, R.Top, R.Right + 16, R.Bottom}, check->Name());
}

namespace {
QString fieldCaption(TRptField *f)
{
    Field *fld = f->field();
    // A blank caption when the field is not bound; otherwise the field's display label, or the
    // field name when no field object exists.
    if (!f->DataSource_ || !f->DataSource_->dataSet() || f->DataField().isEmpty()) return QStringLiteral(" ");
    return fld ? fld->displayLabel() : f->DataField();
}
// Numeric fields align right, every other field left.
TAlignment fieldAlignment(Field *f) { return f->isNumeric() ? taRightJustify : taLeftJustify; }
} // namespace

// Draws a caption above each control of the detail band, fields inside sub panels included, at the
// same horizontal place and widened to fit its text.
void TVisualReport::PrintDetailTitle(const TRect &R, TRptDetailTitle *title, int X)
{
    if (!Detail || !DataSource_ || !dataSet()) return;
    TRptCanvas *cv = outputCanvas();
    cv->Font = title->Font;
    const int flags = TRptCanvas::DT_WORDBREAK | TRptCanvas::DT_EXPANDTABS | TRptCanvas::DT_NOPREFIX;
    for (TRptItem *c : Detail->controls()) {
        if (auto *sp = qobject_cast<TRptSubPanel *>(c)) {
            for (TRptItem *fc : sp->controls()) {
                auto *f = qobject_cast<TRptField *>(fc);
                if (!f) continue;
                const int fl = X + f->Left, fr = X + f->Left + f->Width;
                // The title takes each field's alignment in turn and keeps the last one
                // afterwards.
                title->Alignment = f->Alignment;
                const QString cap = fieldCaption(f);
                const int tw = LineTextWidth(title->Font, cap);
                DrawReportText(cap, alignFlag(title->Alignment) + flags,
                               TRect{fl + sp->Left, R.Top, qMax(fr, fl + tw) + sp->Left, R.Bottom}, title->Name());
            }
        } else if (auto *tc = qobject_cast<TRptControl *>(c)) {
            auto *f = qobject_cast<TRptField *>(tc);
            const QString text = f ? fieldCaption(f) : tc->Caption();
            const int cl = X + tc->Left, cr = X + tc->Left + tc->Width;
            // A control's Top is snapped down to whole title lines: Top 45 with a line height of
            // 20 gives 40.
            const int LH = 4 - title->Font.Height();
            const int tw = LineTextWidth(title->Font, text);
            DrawReportText(text, alignFlag(title->Alignment) + flags,
                           TRect{cl, R.Top + Trunc(double(tc->Top) / LH) * LH, qMax(cr, cl + tw), R.Bottom}, title->Name());
        }
    }
}

void TVisualReport::PrintDetailLine(const TRect &R, TRptDetailLine *line, int rightLimit, int X)
{
    if (!Detail || !DataSource_ || !dataSet()) return;
    TRptCanvas *cv = outputCanvas();
    cv->Pen = {line->Color, line->PenStyle, line->PenSize};
    auto rule = [&](TRptControl *c, int shift) {
        auto *f = qobject_cast<TRptField *>(c);
        const QString cap = f ? fieldCaption(f) : c->Caption();
        const int left = X + c->Left + shift;
        // Each rule spans the control or its caption, whichever is wider, but stops at rightLimit.
        const int right = qMin(qMax(X + c->Left + c->Width, X + c->Left + LineTextWidth(cv->Font, cap)) + shift, rightLimit);
        cv->Line(left, R.Top, right, R.Top, line->Name());
    };
    for (TRptItem *c : Detail->controls()) {
        if (auto *sp = qobject_cast<TRptSubPanel *>(c)) {
            for (TRptItem *fc : sp->controls())
                if (auto *f = qobject_cast<TRptField *>(fc)) rule(f, sp->Left);
        } else if (auto *tc = qobject_cast<TRptControl *>(c)) {
            rule(tc, 0);
        }
    }
}

void TVisualReport::PrintQbe(const TRect &R, TRptQbeControl *c)
{
    DataSet *ds = c->DataSource_ ? c->DataSource_->dataSet() : nullptr;
    if (!ds || !ds->active()) return;
    TRptCanvas *cv = outputCanvas();
    const int flags = TRptCanvas::DT_WORDBREAK | TRptCanvas::DT_EXPANDTABS | TRptCanvas::DT_NOPREFIX;
    const int cw = AveCharWidth(c->Font);
    const QVariant gapProp = ds->property("FieldGap");
    // The field gap comes from a data set property, or one average character width when it is not
    // set.
    const int gap = gapProp.isValid() ? gapProp.toInt() : cw;
    auto *line = qobject_cast<TRptQbeLine *>(c);
    const bool isField = qobject_cast<TRptQbeField *>(c) != nullptr;
    if (c->AllFields) {
        int x = R.Left;
        for (Field *f : ds->fields()) {
            if (!f->visible()) continue;
            const int w = f->displayWidth() * cw;
            // Fields stop at the first one that would pass the page's width.
            if (x + w > PageWidthPx) break;
            const TRect cell{x, R.Top, x + w, R.Bottom};
            if (line) {
                cv->Pen = line->Pen;
                cv->Brush = {c->Color, bsSolid};
                cv->FillRect(cell);
                cv->Line(cell.Left, cell.Top, cell.Right, cell.Top, c->Name());
            } else if (isField) {
                DrawReportText(f->displayText(), alignFlag(fieldAlignment(f)) + flags, cell, c->Name());
            } else {
                c->Alignment = fieldAlignment(f);
                DrawReportText(f->displayLabel(), alignFlag(c->Alignment) + flags, cell, c->Name());
            }
            x += w + gap;
        }
        return;
    }
    // FieldIndex is one-based; an index out of range draws nothing.
    if (c->FieldIndex < 1 || c->FieldIndex > ds->fieldCount()) return;
    Field *f = ds->field(c->FieldIndex - 1);
    if (line) {
        cv->Pen = line->Pen;
        cv->Brush = {c->Color, bsSolid};
        cv->Line(R.Left, R.Top, R.Left + f->displayWidth() * cw, R.Top, c->Name());
    } else if (isField) {
        DrawReportText(f->asString(), alignFlag(c->Alignment) + flags, R, c->Name());
    } else {
        DrawReportText(f->displayLabel(), alignFlag(c->Alignment) + flags, R, c->Name());
    }
}

void TVisualReport::PrintVerticalText(const TRect &rect, TRptControl *c)
{
    const QString t = c->GetText();
    TRect r = rect;
    // Each character goes one text height lower, taken from the negative font height.
    const int step = -outputCanvas()->Font.Height();
    for (int i = 0; i < t.size(); ++i) {
        QString out;
        const QChar ch = t.at(i);
        if (ch.unicode() < 0x80) {
            // a single-byte character takes a blank after it; a blank right after it is skipped
            out = QString(ch) + QLatin1Char(' ');
            if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char(' ')) ++i;
        } else if (ch.isHighSurrogate() && i + 1 < t.size()) {
            out = t.mid(i, 2);
            ++i;
        } else {
            out = QString(ch);
        }
        DrawReportText(out, 0, r, c->Name());
        r.Top += step;
    }
}
