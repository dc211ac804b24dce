#pragma once
// Background preparation of a sheet: the prepare thread, and what it shares with the
// window thread. Only the sheet's own sources include this.

#include "visrep.h"

#include <db/dataset.h>

#include <QPointer>
#include <QSocketNotifier>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

// What the prepare thread and the window thread both read and write during a run;
// every member is read and written under `lock` only. The run hands over each page it
// finishes (the window shows it from here, it never reads the run's page buffer), the
// counts, the page label and the handler it waits for; the window hands over the page
// it shows.
struct TPrepareShare {
    std::mutex lock;
    std::condition_variable changed;      // a task, a finished task, the run's end
    bool wakePosted = false;               // one wake on its way at most
    int pagesSoFar = 0;
    int shownPage = 0;                     // the page on view; 0 until page 1 exists
    std::map<int, PreparedPage> pages;     // pages finished (or stored again) since the window last took them
    QString progress;
    bool progressChanged = false;
    // the handler the run waits for
    const std::function<void()> *task = nullptr;
    bool taskTaken = false, taskDone = false;
    std::exception_ptr taskError;
    bool cancelled = false;                // the sheet is being destroyed: handlers are skipped
    // the end of the run
    bool finished = false;
    std::exception_ptr runError;
};

// Wakes the window thread from the prepare thread: a byte through a pipe that the
// window's event loop watches. The prepare thread so never enters Qt's event queue,
// whose locks ThreadSanitizer cannot see; it sees the pipe's hand-over. Made on the
// window thread, and kept from run to run (a wake may come in while the last is
// being served).
class TWindowWake {
public:
    explicit TWindowWake(QObject *window, std::function<void()> woken);
    ~TWindowWake();
    TWindowWake(const TWindowWake &) = delete;
    TWindowWake &operator=(const TWindowWake &) = delete;
    // Any thread.
    void wake();

private:
    void drain();
    int fds_[2] = {-1, -1};
    QObject *window_;
    std::function<void()> woken_;
    QSocketNotifier *notifier_ = nullptr;
};

// The worker of one background run: runs GeneratePages for the sheet on a thread of
// its own. The sheet joins and frees it when the window thread takes the run's end.
class TVisrepPrepareThread {
public:
    explicit TVisrepPrepareThread(TVisualReport *sheet);
    ~TVisrepPrepareThread();
    void WaitFor();

private:
    void Execute();
    TVisualReport *sheet_;
    std::thread thread_;                   // last: it starts once the rest is in place
};

// A data set the run reads, as the sheet found it: its scroll events are put back and
// its controls listen again when the run is over.
struct TVisualReport::THeldDataSet {
    QPointer<DataSet> dataSet;
    bool read = false;                     // read row by row (not only looked up in)
    DataSet::Event beforeScroll, afterScroll;
};
