// Background preparation: a sheet lays its pages out on a thread of its own while
// the window shows the pages finished so far.
//
// The two threads share nothing unguarded. The prepare thread owns the sheet's
// layout state for the run (pages, page buffer, counters, the data sets it reads);
// the window thread keeps off it and reads only what the run hands over under the
// share's lock: each finished page, the count so far, the page label. The page on
// view goes the other way. Every handler the run calls runs on the window thread
// while the run waits for it, so the two never run user code side by side. The
// window is woken by a queued call per batch of news; the lock, not the call,
// carries the news.

#include "vrprepare.h"
#include "pageform.h"

#include <db/datasource.h>
#include <report/preview.h>
#include <ui/application.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace {
// The sheet whose background run this thread is preparing (none on the window thread).
thread_local TVisualReport *preparing = nullptr;
} // namespace

// ---------------------------------------------------------------- the prepare thread

TVisrepPrepareThread::TVisrepPrepareThread(TVisualReport *sheet) : sheet_(sheet), thread_([this] { Execute(); }) {}

TVisrepPrepareThread::~TVisrepPrepareThread() { WaitFor(); }

void TVisrepPrepareThread::WaitFor()
{
    if (thread_.joinable()) thread_.join();
}

void TVisrepPrepareThread::Execute()
{
    preparing = sheet_;
    std::exception_ptr error;
    try {
        sheet_->GeneratePages();
    } catch (...) {
        error = std::current_exception();
    }
    preparing = nullptr;
    sheet_->prepareThreadDone(error);
}

// ---------------------------------------------------------------- waking the window

TWindowWake::TWindowWake(QObject *window, std::function<void()> woken) : window_(window), woken_(std::move(woken))
{
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, window);
    QObject::connect(notifier_, &QSocketNotifier::activated, window, [this] {
        drain();
        woken_();
    });
}

TWindowWake::~TWindowWake()
{
    delete notifier_;
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void TWindowWake::wake()
{
    if (fds_[1] < 0) {
        // no pipe to be had: the wake goes through the window's event queue instead
        QMetaObject::invokeMethod(window_, woken_, Qt::QueuedConnection);
        return;
    }
    const char byte = 1;
    while (::write(fds_[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

void TWindowWake::drain()
{
    char bytes[64];
    while (::read(fds_[0], bytes, sizeof bytes) > 0) {
    }
}

void RunReportHandler(const std::function<void()> &handler)
{
    if (preparing) preparing->callOnWindowThread(handler);
    else handler();
}

bool TVisualReport::onPrepareThread() const { return preparing == this; }

// The window thread, while a prepare thread runs, outside the handlers it waits for.
bool TVisualReport::windowSideOfRun() const { return !onPrepareThread() && runActive_ && !servingRun_; }

QWidget *TVisualReport::ownerForm() const
{
    for (QObject *o = parent(); o; o = o->parent())
        if (auto *w = qobject_cast<QWidget *>(o)) return w;
    return nullptr;
}

// ---------------------------------------------------------------- what both threads read

bool TVisualReport::BackgroundRunning() const
{
    if (windowSideOfRun()) return true;
    return backgroundRunning_;
}

int TVisualReport::PagesSoFar() const
{
    if (windowSideOfRun()) {
        std::lock_guard<std::mutex> lock(share_->lock);
        return share_->pagesSoFar;
    }
    return pagesSoFar_;
}

int TVisualReport::TotalPages() const
{
    if (windowSideOfRun()) return PagesSoFar();
    return backgroundRunning_ ? pagesSoFar_ : TotalPageCount;
}

int TVisualReport::PageNumber() const
{
    if (windowSideOfRun()) {
        std::lock_guard<std::mutex> lock(share_->lock);
        return share_->shownPage;
    }
    // the layout's handlers number the page they print, also in a background run
    if (InLayout) return CurrentPage;
    if (backgroundRunning_) return ShownPage;
    return TargetPage;
}

void TVisualReport::setPageNumber(int p)
{
    if (windowSideOfRun()) {
        // only pages that exist can be shown; the rest come with the run
        {
            std::lock_guard<std::mutex> lock(share_->lock);
            if (p == share_->shownPage || p < 1 || p > share_->pagesSoFar) return;
            share_->shownPage = p;
        }
        Paint();
        return;
    }
    // a handler of a background run pages the window, not the run, through the pages
    // finished so far
    if (backgroundRunning_) {
        if (p == ShownPage || p < 1 || p > pagesSoFar_) return;
        ShownPage = p;
        if (runActive_) {
            std::lock_guard<std::mutex> lock(share_->lock);
            share_->shownPage = p;
        }
        if (!onPrepareThread()) Paint();
        return;
    }
    if (p == TargetPage) return;
    TargetPage = p;
    if (Viewer && !Dirty) Paint();
}

void TVisualReport::AbortGeneration() { Aborted = true; }

void TVisualReport::CloseDuringPreparation(QObject *, bool &closeAccepted)
{
    closeAccepted = false;
    closeRefused_ = true;
    AbortGeneration();
}

// ---------------------------------------------------------------- starting a run

void TVisualReport::holdDataSets()
{
    std::set<DataSet *> read, looked;
    std::set<DataSource *> sources;
    auto add = [&](DataSource *src) {
        if (src) sources.insert(src);
        DataSet *ds = src ? src->dataSet() : nullptr;
        if (!ds || !read.insert(ds).second) return;
        if (DataSource *master = MasterSourceOf(ds); master && master->dataSet()) {
            sources.insert(master);
            read.insert(master->dataSet());
        }
    };
    add(DataSource_);
    for (TRptItem *item : findChildren<TRptItem *>()) {
        if (auto *g = qobject_cast<TRptGroup *>(item)) add(g->DataSource_);
        else if (auto *sp = qobject_cast<TRptSubPanel *>(item)) add(sp->DataSource_);
        else if (auto *f = qobject_cast<TRptField *>(item)) add(f->DataSource_);
        else if (auto *s = qobject_cast<TRptSum *>(item)) add(s->DataSource_);
        else if (auto *q = qobject_cast<TRptQbeControl *>(item)) add(q->DataSource_);
        else if (auto *di = qobject_cast<TRptDbImage *>(item)) add(di->DataSource_);
        else if (auto *dm = qobject_cast<TRptDbMemo *>(item)) add(dm->DataSource_);
        else if (auto *c = qobject_cast<TRptCheck *>(item)) add(c->DataSource_);
    }
    // a row still being edited is posted here, not by the run's first move; a set read
    // on demand reads the rest of its rows here, so the run never speaks to the server
    for (DataSet *ds : read) {
        if (ds->active() && ds->isEditing()) ds->checkBrowseMode();
        if (ds->canFetchMore()) ds->fetchAll();
    }
    for (DataSet *ds : read)
        for (Field *f : ds->fields())
            if (f->fieldKind() == FieldKind::Lookup && f->lookupDataSet && !read.count(f->lookupDataSet)) looked.insert(f->lookupDataSet);
    // The lookups of the run only read: each index the run will search is built here.
    for (DataSet *ds : read)
        for (Field *f : ds->fields()) {
            if (f->fieldKind() != FieldKind::Lookup || !f->lookupDataSet || !f->lookupDataSet->active()) continue;
            const int keys = int(f->lookupKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts).size());
            QVariantList probe;
            for (int k = 0; k < keys; ++k) probe << QVariant(QString());
            f->lookupDataSet->lookup(f->lookupKeyFields, keys == 1 ? probe.first() : QVariant(probe), f->lookupResultField);
        }
    // Whatever the run reads stops it, and waits for it, the moment it begins to go: an
    // owner destroyed outright destroys its children one by one, and the sets and sources
    // made before the sheet would go while the run still reads them.
    for (DataSource *src : sources)
        goingHooks_.push_back(QObject::connect(src, &DataSource::aboutToBeDestroyed, this, [this] { heldGoing(nullptr); }));
    auto hold = [this](DataSet *ds, bool rows) {
        THeldDataSet h;
        h.dataSet = ds;
        h.read = rows;
        ds->disableControls();
        ds->holdForReader();
        goingHooks_.push_back(QObject::connect(ds, &DataSet::aboutToBeDestroyed, this, [this, ds] { heldGoing(ds); }));
        if (rows) {
            h.beforeScroll = ds->beforeScroll;
            h.afterScroll = ds->afterScroll;
            if (h.beforeScroll) ds->beforeScroll = [e = h.beforeScroll](DataSet *d) { RunReportHandler([&] { e(d); }); };
            if (h.afterScroll) ds->afterScroll = [e = h.afterScroll](DataSet *d) { RunReportHandler([&] { e(d); }); };
        }
        held_.push_back(std::move(h));
    };
    for (DataSet *ds : read) hold(ds, true);
    for (DataSet *ds : looked) hold(ds, false);
}

void TVisualReport::releaseDataSets()
{
    for (const QMetaObject::Connection &c : goingHooks_) QObject::disconnect(c);
    goingHooks_.clear();
    for (THeldDataSet &h : held_) {
        if (!h.dataSet) continue;
        if (h.read) {
            h.dataSet->beforeScroll = h.beforeScroll;
            h.dataSet->afterScroll = h.afterScroll;
        }
        h.dataSet->releaseFromReader();
        h.dataSet->enableControls();
    }
    held_.clear();
}

// A set or source the run reads begins to go (on the window thread: in a handler the
// run waits for, or anywhere else): the run is stopped and joined while everything it
// reads is still whole. The set going is left as it is, being destroyed; the sheet
// stays, to be prepared anew.
void TVisualReport::heldGoing(DataSet *going)
{
    if (!runActive_) return;
    for (THeldDataSet &h : held_)
        if (h.dataSet == going) h.dataSet.clear();
    stopBackgroundForGood();
    Dirty = true;
    pageForm_->hide();
}

// CalcPages has made the run ready (TargetPage 1, no pages): the thread starts now.
void TVisualReport::startBackground()
{
    holdDataSets();
    share_ = std::make_unique<TPrepareShare>();
    ShownPage = 0;
    pagesSoFar_ = 0;
    viewPages_.clear();
    ViewMetafile = PreparedPage();
    closeRefused_ = deleteRefused_ = false;
    if (Viewer) {
        feedingViewer_ = true;
        Viewer->setPages(viewPages_);
        feedingViewer_ = false;
    }
    // the owner's close and Esc are the sheet's while the run goes
    if (auto *app = QCoreApplication::instance()) app->installEventFilter(this);
    if (!wake_) wake_ = std::make_unique<TWindowWake>(this, [this] { serviceBackground(); });
    runActive_ = true;
    prepareThread_ = std::make_unique<TVisrepPrepareThread>(this);
}

// The sheet goes during a run (or something the run reads does): the run is stopped,
// the handlers it would still call are skipped, and the thread is joined before
// anything is freed. This may happen inside a handler the run waits for (it destroys
// the sheet, its owner or a set the run reads): the run stops waiting for it at once,
// and the window runs the rest of the handler on its own copy of it.
void TVisualReport::stopBackgroundForGood()
{
    if (!runActive_) return;
    AbortGeneration();
    {
        std::lock_guard<std::mutex> lock(share_->lock);
        share_->cancelled = true;
        share_->changed.notify_all();
    }
    prepareThread_->WaitFor();
    prepareThread_.reset();
    runActive_ = false;
    if (auto *app = QCoreApplication::instance()) app->removeEventFilter(this);
    releaseDataSets();
}

// ---------------------------------------------------------------- the prepare thread's side

void TVisualReport::postWake()
{
    // called under the share's lock
    share_->changed.notify_all();
    // a run stopped for good tells nobody: the window is destroying what it would wake
    if (share_->wakePosted || share_->cancelled) return;
    share_->wakePosted = true;
    // the wake carries nothing: the news is read under the share's lock
    wake_->wake();
}

void TVisualReport::callOnWindowThread(const std::function<void()> &handler)
{
    std::unique_lock<std::mutex> lock(share_->lock);
    if (share_->cancelled) return;
    share_->task = &handler;
    share_->taskTaken = false;
    share_->taskDone = false;
    share_->taskError = nullptr;
    postWake();
    // Stopped for good, the run waits no longer, not even for a handler the window has
    // begun: that handler may be what is destroying the sheet, waiting for this run.
    share_->changed.wait(lock, [this] { return share_->taskDone || share_->cancelled; });
    share_->task = nullptr;
    std::exception_ptr error = share_->taskDone ? share_->taskError : nullptr;
    share_->taskError = nullptr;
    lock.unlock();
    if (error) std::rethrow_exception(error);
}

// A page stored by a background run: a new page is counted, the first is put on view
// and OnPrepare fires; a page stored again replaces what the window has of it.
void TVisualReport::backgroundPageFinished(int page)
{
    const bool fresh = page > pagesSoFar_;
    if (fresh) {
        pagesSoFar_ = page;
        if (page == 1) ShownPage = 1;
    }
    if (onPrepareThread()) {
        std::lock_guard<std::mutex> lock(share_->lock);
        share_->pages[page] = PageMetafile;
        if (fresh) {
            share_->pagesSoFar = page;
            if (page == 1 && share_->shownPage == 0) share_->shownPage = 1;
        }
        postWake();
    } else if (fresh && page == 1) {
        ProcessPending();
    }
    if (fresh && OnPrepare) RunReportHandler([this] { OnPrepare(this); });
}

// The page the window shows becomes the run's (the run resets TargetPage to it).
void TVisualReport::takeShownPage()
{
    if (!onPrepareThread()) return;
    std::lock_guard<std::mutex> lock(share_->lock);
    if (share_->shownPage > 0) ShownPage = share_->shownPage;
}

void TVisualReport::prepareThreadDone(std::exception_ptr error)
{
    std::lock_guard<std::mutex> lock(share_->lock);
    share_->finished = true;
    share_->runError = error;
    postWake();
}

// ---------------------------------------------------------------- the window thread's side

// Takes what the run handed over since the last time; true when the view changed.
bool TVisualReport::pullBackground()
{
    std::map<int, PreparedPage> pages;
    QString label;
    bool labelChanged;
    {
        std::lock_guard<std::mutex> lock(share_->lock);
        pages.swap(share_->pages);
        label = share_->progress;
        labelChanged = share_->progressChanged;
        share_->progressChanged = false;
    }
    if (labelChanged) {
        pageForm_->setPageText(label);
        emit progressChanged(label);
    }
    for (auto &[page, content] : pages) {
        while (viewPages_.count() < page) viewPages_.append(PreparedPage());
        viewPages_.page(page - 1) = content;
    }
    return !pages.empty();
}

// The pages so far in the viewer, on the page the window shows.
void TVisualReport::showRunPages()
{
    int shown;
    {
        std::lock_guard<std::mutex> lock(share_->lock);
        shown = share_->shownPage;
    }
    if (shown >= 1 && shown <= viewPages_.count()) ViewMetafile = viewPages_.page(shown - 1);
    if (!Viewer) return;
    feedingViewer_ = true;
    if (Viewer->pageCount() != viewPages_.count() || Viewer->pages() != viewPages_) Viewer->setPages(viewPages_);
    if (shown >= 1 && Viewer->pageNumber() != shown) Viewer->setPageNumber(shown);
    feedingViewer_ = false;
}

// Runs a handler the run waits for; false when the handler destroyed the sheet (the
// caller then touches nothing of it). The handler is the window's own copy: a run
// stopped meanwhile does not wait for it, and its frame may be gone.
bool TVisualReport::runTask(const std::function<void()> &task)
{
    // the handler sees the window as it is: every page the run finished is on view
    pullBackground();
    showRunPages();
    const QPointer<TVisualReport> alive(this);
    const bool outer = servingRun_;
    servingRun_ = true;
    std::exception_ptr error;
    try {
        task();
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive) {
        if (error) ShowException(error);
        return false;
    }
    servingRun_ = outer;
    std::lock_guard<std::mutex> lock(share_->lock);
    share_->taskError = error;
    share_->taskDone = true;
    share_->changed.notify_all();
    return true;
}

// The window is woken: the news of the run on view, the handler it waits for run,
// and its end taken in.
void TVisualReport::serviceBackground()
{
    if (!runActive_) return;
    std::function<void()> task;
    bool finished;
    {
        std::lock_guard<std::mutex> lock(share_->lock);
        share_->wakePosted = false;
        if (share_->task && !share_->taskTaken) {
            task = *share_->task;
            share_->taskTaken = true;
        }
        finished = share_->finished;
    }
    pullBackground();
    showRunPages();
    if (task && !runTask(task)) return;
    if (finished && runActive_) {
        if (std::exception_ptr error = endBackground()) ShowException(error);
    }
}

// The window thread waits for the run to end (stopping it first when asked), running
// the handlers it waits for meanwhile. A handler of the run cannot wait for its own
// run: there the run is only told to stop.
void TVisualReport::waitForBackground(bool abort)
{
    if (!runActive_ || onPrepareThread()) return;
    if (abort) AbortGeneration();
    if (servingRun_) return;
    for (;;) {
        std::function<void()> task;
        bool finished;
        {
            std::unique_lock<std::mutex> lock(share_->lock);
            share_->changed.wait(lock, [this] { return (share_->task && !share_->taskTaken) || share_->finished; });
            if (share_->task && !share_->taskTaken) {
                task = *share_->task;
                share_->taskTaken = true;
            }
            finished = share_->finished;
        }
        if (task) {
            // a handler that destroyed the sheet ends the wait; the caller must not go on with it
            if (!runTask(task)) return;
        } else if (finished) {
            break;
        }
        // a handler stopped the run for good (something it reads went)
        if (!runActive_) return;
    }
    if (std::exception_ptr error = endBackground()) std::rethrow_exception(error);
}

// The run has ended: the thread is joined and the window takes the sheet back.
// Returns the run's failure, if any, for the caller to report.
std::exception_ptr TVisualReport::endBackground()
{
    prepareThread_->WaitFor();
    prepareThread_.reset();
    runActive_ = false;
    if (auto *app = QCoreApplication::instance()) app->removeEventFilter(this);
    releaseDataSets();
    pullBackground();
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(share_->lock);
        error = share_->runError;
        if (share_->shownPage > 0) ShownPage = share_->shownPage;
    }
    // after any run the page asked for is the page on view
    if (ShownPage > 0) TargetPage = ShownPage;
    pageForm_->hide();
    if (zoomPending_) {
        zoomPending_ = false;
        ApplyZoom();
    }
    QWidget *owner = ownerForm();
    if (owner && deleteRefused_) {
        owner->deleteLater();
        return error;
    }
    if (owner && closeRefused_) {
        // the close refused during the run, once the handler that took the news is done
        QTimer::singleShot(0, owner, [owner] { owner->close(); });
        return error;
    }
    if (!error && !Aborted) {
        try {
            showOnViewer();
        } catch (...) {
            error = std::current_exception();
        }
    } else if (Viewer) {
        showRunPages();
    }
    return error;
}

// During a background run the owner's close is refused (and stops the run), its
// deletion is put off until the run has ended, and Esc in it stops the run.
bool TVisualReport::eventFilter(QObject *watched, QEvent *e)
{
    if (!runActive_) return false;
    QWidget *owner = ownerForm();
    if (!owner) return false;
    switch (e->type()) {
    case QEvent::Close:
        if (watched == owner) {
            bool accept = true;
            CloseDuringPreparation(watched, accept);
            e->setAccepted(accept);
            return !accept;
        }
        break;
    case QEvent::DeferredDelete:
        if (watched == owner) {
            deleteRefused_ = true;
            AbortGeneration();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && (w == owner || owner->isAncestorOf(w))) {
                AbortGeneration();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------- misplaced bands and groups

// A band stands on a sheet (or is a sub-panel on a band) and a group on a sheet; a
// sheet built otherwise is told once, when it is first prepared. The layout goes on.
void TVisualReport::WarnMisplacedParts()
{
    if (misplacedWarned_) return;
    misplacedWarned_ = true;
    QObject *root = parent() ? parent() : this;
    bool band = false, group = false;
    for (TRptPanel *b : root->findChildren<TRptPanel *>())
        band = band || (!qobject_cast<TVisualReport *>(b->parent()) && !b->isSubPanel());
    for (TRptGroup *g : root->findChildren<TRptGroup *>()) group = group || !qobject_cast<TVisualReport *>(g->parent());
    if (band) ShowRptMessage(QStringLiteral("Parent of Report Panel must be TVisualReport!"));
    if (group) ShowRptMessage(QString::fromUtf8("Group 一定要放在 VisualReport 底稿上 !"));
}
