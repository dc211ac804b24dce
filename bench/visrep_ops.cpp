// The banded report component: a grouped list of 10,000 order lines laid out on
// pages, with page and group sums and the total page count, as the list reports
// lay them out; and the order query's own list report over 10,000 lines as its
// viewer opens it.

#include "bench_context.h"
#include "operations.h"

#include <datamodules.h>
#include <pub_unit.h>
#include <query_unit.h>
#include <rp_query_unit.h>
#include <windows.h>
#include <db/dataset.h>
#include <db/datasource.h>
#include <db/errors.h>
#include <visrep.h>
#include <sys/runtime.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <memory>

namespace bench {
namespace {

struct SheetState {
    std::unique_ptr<DataSet> rows;
    std::unique_ptr<DataSource> source;
    std::unique_ptr<TVisualReport> sheet;
    int pages = 0;
};
SheetState &vs()
{
    static SheetState s;
    return s;
}
const QString kSheetSql = QStringLiteral("select * from ORD_D where row_key <= 10000 order by ord_m_id, row_key");

void buildSheet()
{
    if (vs().sheet) return;
    vs().rows = std::make_unique<DataSet>(nullptr, cache->conn);
    vs().rows->setSql(kSheetSql);
    vs().rows->open();
    vs().source = std::make_unique<DataSource>(nullptr, vs().rows.get());
    auto *s = new TVisualReport;
    vs().sheet.reset(s);
    DataSource *src = vs().source.get();
    s->DisplayProgress = false;
    s->setMarginTop(40);
    s->setMarginBottom(40);
    s->DataSource_ = src;
    auto band = [s](int h) { auto *b = new TRptPanel(s); b->Height = h; return b; };
    auto field = [src](TRptPanel *b, const char *f, int left, int width) {
        auto *c = new TRptField(b);
        c->setBounds(left, 0, width, 17);
        c->setDataSource(src);
        c->setDataField(QString::fromLatin1(f));
    };
    s->PageHeader = band(40);
    (new TRptLabel(s->PageHeader))->setText(QString::fromUtf8("订单明细表"));
    s->Detail = band(20);
    field(s->Detail, "ord_m_id", 0, 110);
    field(s->Detail, "pds_id", 110, 110);
    field(s->Detail, "qty", 220, 90);
    field(s->Detail, "price", 310, 90);
    auto sum = [src](TRptPanel *b) {
        auto *c = new TRptSum(b);
        c->setBounds(220, 0, 90, 17);
        c->DataSource_ = src;
        c->DataField = QStringLiteral("qty");
        c->setPrintMask(QStringLiteral("#,##0.00"));
    };
    auto *g = new TRptGroup(s);
    g->DataSource_ = src;
    g->DataField = QStringLiteral("ord_m_id");
    g->FooterPanel = band(20);
    sum(g->FooterPanel);
    s->PageFooter = band(20);
    sum(s->PageFooter);
    (new TRptVariable(s->PageFooter))->setVariable(vTotalPages);
}

void prepareSheet()
{
    vs().sheet->setDirty();
    vs().pages = vs().sheet->Pages().count();
    if (vs().pages == 0) throw DbError(QStringLiteral("no pages"));
}

// The order query's list report over 10,000 of its lines, prepared as its viewer
// prepares it on opening: every page laid out and handed to the view.
const QString kListSql = QStringLiteral("select * from ORD_D where row_key <= 10000 order by pds_id");
int listPages = 0;

void openOrderQuery()
{
    if (!query_ord) {
        RegisterQueryWindows();
        RegisterReportWindows();
        OpenChild<Tquery_ord>(query_ord, nullptr);
    }
    if (!query_ord->ord_d->active()) OpenSQL(query_ord->ord_d, kListSql);
}

void showOrderList()
{
    listPages = 0;
    ctx().modals->onNext([](QWidget *w) {
        if (auto *r = qobject_cast<TrpQueryForm *>(w)) listPages = r->VisualReport1->TotalPages();
        return int(mrCancel);
    });
    WindowFor(QStringLiteral("Trp_query_ord"))(nullptr);
    ctx().modals->clearPending();
    expectNoMessage("order list report");
    if (listPages == 0) throw DbError(QStringLiteral("the order list report made no pages"));
}

} // namespace

void ReleaseReportSheet()
{
    // the sheet before its source, the source before its rows
    vs().sheet.reset();
    vs().source.reset();
    vs().rows.reset();
}

void AddVisualReportOperations()
{
    auto pages = [] { return double(vs().pages); };
    AddOperation({"report sheet prepare, 10,000 rows grouped to pages", ">= 1000 pages/s", 0, 1000, pages, 0, 5,
                  [] { buildSheet(); }, [] { prepareSheet(); }, nullptr, [] {
                      // the floor: the same rows read
                      benchmark::DoNotOptimize(readAll(kSheetSql));
                  }});
    AddOperation({"order list report, 10,000 rows through its viewer", ">= 1000 pages/s", 0, 1000, [] { return double(listPages); }, 0, 5,
                  [] { openOrderQuery(); }, [] { showOrderList(); }, nullptr, [] { benchmark::DoNotOptimize(readAll(kListSql)); }});

    // the memory of the program once that report is closed again, the query window
    // still holding its rows: what is resident now and the peak counted from the
    // report's opening (the whole run's peak is a row of its own)
    static MemoryUse afterReport;
    Operation memory{"memory after a 10,000-row list report is closed (now, peak from the report's opening)", "< 200 MB", 0, 0, nullptr, 1, 1};
    memory.setup = [] {
        // what the benchmark itself held for the earlier report rows goes first
        ReleaseReportRows();
        ReleaseReportSheet();
        openOrderQuery();
        deliverPosted();
        // The program gives back what windows and data sets let go a moment after they
        // went, as its event loop comes round; the benchmark runs no loop between its
        // rows, so that moment is given here, before the peak is counted from now on.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < Runtime::kFreedMemoryReturnDelayMs + 250) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    memory.run = [] {
        resetPeakMemory();
        showOrderList();
        deliverPosted();
        // the program gives the report's memory back a moment after the window went,
        // when its event loop comes round: the clerk's next moment, waited for here
        const int asked = Runtime::FreedMemoryReturns();
        QElapsedTimer clock;
        clock.start();
        while (Runtime::FreedMemoryReturns() == asked && clock.elapsed() < 5 * Runtime::kFreedMemoryReturnDelayMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (Runtime::FreedMemoryReturns() == asked) throw DbError(QStringLiteral("the report's memory was never given back"));
        afterReport = memoryUse();
    };
    memory.cells = [] {
        return Cells{QStringLiteral("%1 MB, peak %2 MB").arg(afterReport.currentMb, 0, 'f', 0).arg(afterReport.peakMb, 0, 'f', 0).toStdString(),
                     "-", "-", afterReport.peakMb > 0 && afterReport.peakMb < 200 && afterReport.currentMb < 200};
    };
    AddOperation(memory);
}

} // namespace bench
