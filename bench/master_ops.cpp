// The master-data operations: login, the code windows, the lookup, the product save,
// the stock figures and the report; each with its bound in plain QSqlQuery.

#include "bench_context.h"
#include "generator.h"
#include "operations.h"

#include <cus_unit.h>
#include <datamodules.h>
#include <find_unit.h>
#include <pas_unit.h>
#include <pds_unit.h>
#include <pub_unit.h>
#include <stock_unit.h>
#include <db/errors.h>
#include <report/report.h>
#include <sys/password.h>

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

#include <memory>

namespace bench {

// Fills in the find dialog for a window and runs it. A handler is queued that answers only a Tfind
// dialog, and any other modal gets mrCancel. It picks the first choice of the first box and the
// "begins with" comparison, types the code, searches and returns mrOk. Then the window's Search
// button is clicked.
void searchFor(QWidget *window, const QString &code)
{
    auto *w = qobject_cast<Tone *>(window);
    // The handler has to be queued before the click, because the dialog runs modally inside the
    // click call. It is handed the dialog and returns its modal result.
    ctx().modals->onNext([code](QWidget *x) {
        auto *f = qobject_cast<Tfind *>(x);
        if (!f) return int(mrCancel);
        f->ComboBox->setCurrentIndex(0);
        f->ComboBox1->setCurrentIndex(1);   // "类似": the code begins with
        f->Edit->setText(code);
        f->goClick();
        return int(mrOk);
    });
    w->Search->click();
    // Drops the handler if no dialog consumed it, so a stale answer cannot be given to some later
    // modal window.
    ctx().modals->clearPending();
}

namespace {

// Turns a failed expectation into a DbError carrying the given text. A wrong outcome then ends as
// an exception instead of being timed as if it had worked.
void check(bool ok, const char *what)
{
    if (!ok) throw DbError(QString::fromUtf8(what));
}

QSqlQuery prepared(const QString &sql)
{
    // Forward-only suits the single pass readPrepared makes. A failed prepare throws at once.
    // Callers keep the result in function-level statics, so preparing happens on the first call
    // only and stays out of later timings.
    QSqlQuery q(benchDb());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(q.lastError().text());
    return q;
}

// Runs a prepared query with its values and reads every value of every row.
int readPrepared(QSqlQuery &q, const QVariantList &values)
{
    // Values bind by position 0..n-1, so their order must match the ? placeholders. For example,
    // {code, year} fills "pds_id = ? and yy = ?".
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw DbError(q.lastError().text());
    int rows = 0;
    // The column count is taken once after exec. Each value goes through DoNotOptimize, so the
    // reads cannot be dropped. The row count is returned, and no rows is not treated as an error
    // here.
    const int cols = q.record().count();
    while (q.next()) {
        for (int i = 0; i < cols; ++i) benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

// Builds a prefix-match SQL literal from the code passed through quoted. For example, P002500
// becomes 'P002500%'. The result is pasted into the statement text, not bound.
QString like(const QString &code) { return QStringLiteral("'") + quoted(code) + QStringLiteral("%'"); }

// A product with bills of materials: the finished goods come first.
QString madeCode() { return productCode(std::max(0, ctx().products / 40)); }

// Opens a fresh window of type T, shows it and reaches the code through searchFor. The member
// pointer then picks that window's header data set, for example &Tpds::pds. The window is owned by
// the unique_ptr and destroyed at the end of each call, so every timed run includes building and
// opening it.
template <class T>
void openAndReach(const QString &code, DataSet *T::*header)
{
    std::unique_ptr<T> w(new T(nullptr));
    w->create();
    w->show();
    searchFor(w.get(), code);
    expectNoMessage("search");
    DataSet *ds = w.get()->*header;
    // Passes only when the header is open, holds at least one record, and its first field begins
    // with the code, ignoring case.
    check(ds->active() && ds->recordCount() >= 1 && ds->field(0)->asString().startsWith(code, Qt::CaseInsensitive), "record not reached");
}

void addWindowOperations()
{
    // The bound makes the same kind of reads directly: the prefix search, the BOM header, the BOM
    // lines, the nutrition lines and this year's stock for the product.
    const QString pds = madeCode();
    AddOperation({"open Tpds + reach record by code", "< 50 ms", 50, 0, nullptr, 0, 5, nullptr,
                  [pds] { openAndReach<Tpds>(pds, &Tpds::pds); }, nullptr, [pds] {
                      readAll(QStringLiteral("select * from PDS where pds_id like ") + like(pds) + QStringLiteral(" order by pds_id"));
                      readAll(QStringLiteral("select * from BOM where bom_id = '") + pds + QStringLiteral("'"));
                      readAll(QStringLiteral("select * from BOM_D where pds_id = '") + pds + QStringLiteral("'"));
                      readAll(QStringLiteral("select * from NUTRITION_BOM where pds_id = '") + pds + QStringLiteral("'"));
                      readAll(QStringLiteral("select * from STOCK where pds_id = '") + pds + QStringLiteral("' and yy = '") + ctx().year + QStringLiteral("'"));
                  }});
    // products / 5 is the customer count, since the header gives 100,000 products to 20,000
    // customers. Halving it picks the middle customer. For example, 10,000 products gives 2,000
    // customers and customerCode(1000).
    const QString cus = customerCode(std::max(0, int(ctx().products / 5) / 2));
    AddOperation({"open Tcus + reach record by code", "< 50 ms", 50, 0, nullptr, 0, 5, nullptr,
                  [cus] { openAndReach<Tcus>(cus, &Tcus::cus); }, nullptr,
                  [cus] { readAll(QStringLiteral("select * from CUS where cus_id like ") + like(cus) + QStringLiteral(" order by cus_id")); }});
    // A fixed user code, the same at every scale.
    const QString user = QStringLiteral("U010");
    AddOperation({"open Tpas + reach record by code", "< 50 ms", 50, 0, nullptr, 0, 5, nullptr,
                  [user] { openAndReach<Tpas>(user, &Tpas::pas_m); }, nullptr, [user] {
                      readAll(QStringLiteral("select * from PAS_M where pas_m_id like ") + like(user) + QStringLiteral(" order by pas_m_id"));
                      readAll(QStringLiteral("select * from PAS_D where pas_m_id = '") + user + QStringLiteral("'"));
                  }});

    // the next record of a search that found ten products
    static QPointer<Tpds> nextWin;
    // Product codes are seven characters like P002500, so six characters leave the last digit
    // free. With 100,000 products, madeCode is P002500, the prefix is P00250, and the search finds
    // P002500..P002509.
    const QString prefix = madeCode().left(6);
    // Setup builds the window once and searches the prefix. The QPointer turns null if the window
    // is deleted, which makes setup build it again. The check needs at least two records to step
    // between.
    AddOperation({"next record (Tpds)", "< 10 ms", 10, 0, nullptr, 0, 5,
                  [prefix] {
                      if (nextWin) return;
                      nextWin = new Tpds(nullptr);
                      nextWin->create();
                      nextWin->show();
                      searchFor(nextWin, prefix);
                      check(nextWin->pds->recordCount() > 1, "no records to move through");
                  },
                  [] {
                      // Once recNo has reached recordCount, the run returns to the first record.
                      // Otherwise it steps to the next one, so every run moves exactly one record.
                      if (nextWin->pds->recNo() >= nextWin->pds->recordCount()) nextWin->first->click();
                      else nextWin->next->click();
                  },
                  nullptr, [prefix] {
                      // The static counter walks the ten codes in turn (prefix + 0..9). Each bound
                      // run therefore reads a different product, much as the window's step does.
                      static int i = 0;
                      const QString code = prefix + QString::number(i++ % 10);
                      static QSqlQuery p = prepared(QStringLiteral("select * from PDS where pds_id = ?"));
                      static QSqlQuery b = prepared(QStringLiteral("select * from BOM where bom_id = ?"));
                      static QSqlQuery d = prepared(QStringLiteral("select * from BOM_D where pds_id = ?"));
                      static QSqlQuery s = prepared(QStringLiteral("select * from STOCK where pds_id = ? and yy = ?"));
                      readPrepared(p, {code});
                      readPrepared(b, {code});
                      readPrepared(d, {code});
                      readPrepared(s, {code, ctx().year});
                  }});

    // the lookup window of a code box: a hundred products begin with the prefix
    const QString lookupPrefix = madeCode().left(5);
    // Five characters of a seven-character code leave two digits free. P0025 matches the hundred
    // codes P002500..P002599. The handler searches, then double-clicks the grid to pick a row.
    AddOperation({"lookup window by code prefix (pds)", "< 20 ms", 20, 0, nullptr, 0, 5, nullptr,
                  [lookupPrefix] {
                      QLineEdit box;
                      ctx().modals->onNext([lookupPrefix](QWidget *x) {
                          auto *f = qobject_cast<Tfind *>(x);
                          if (!f) return int(mrCancel);
                          f->ComboBox->setCurrentIndex(0);
                          f->ComboBox1->setCurrentIndex(1);
                          f->Edit->setText(lookupPrefix);
                          f->goClick();
                          f->DBGridDblClick();
                          return int(mrOk);
                      });
                      // The line edit is handed to the lookup. The check below expects the chosen
                      // code to end up in it.
                      OpenWindow(QStringLiteral("pds"), &box);
                      ctx().modals->clearPending();
                      check(box.text().startsWith(lookupPrefix), "nothing chosen");
                  },
                  nullptr, [lookupPrefix] {
                      readAll(QStringLiteral("select * from PDS where pds_id like ") + like(lookupPrefix) + QStringLiteral(" order by pds_id"));
                  }});
}

void addSaveOperation()
{
    // a new made product with a hundred lines; the one saved before goes first (not timed)
    static QPointer<Tpds> w;
    // The counter is shared by setup and bound, so every run gets a new code whichever path made
    // the last one. For example, serial 1 gives "PB00001".
    static int serial = 0;
    auto clean = [] {
        // Removes every PB-coded product from earlier runs, its BOM lines and BOM rows first and
        // the product row last.
        for (const char *sql : {"DELETE FROM BOM_D WHERE pds_id LIKE 'PB%'", "DELETE FROM BOM WHERE bom_id LIKE 'PB%'",
                                "DELETE FROM PDS WHERE pds_id LIKE 'PB%'"})
            cache->conn->execute(QString::fromLatin1(sql));
    };
    // The bound is set to 150 ms on PostgreSQL and 50 ms on any other driver.
    const bool pg = cache->conn->driver() == Driver::PostgreSQL;
    Operation op{"save product with 100 BOM lines", pg ? "< 150 ms" : "< 50 ms", pg ? 150.0 : 50.0, 0, nullptr, 0, 5};
    op.setup = [clean] {
        clean();
        if (!w) {
            w = new Tpds(nullptr);
            w->create();
            w->show();
        }
        const QString code = QStringLiteral("PB%1").arg(++serial, 5, 10, QLatin1Char('0'));
        w->Add->click();
        auto set = [](DataSet *ds, const char *f, const QString &v) { ds->fieldByName(QLatin1String(f))->setAsString(v); };
        set(w->pds, "pds_id", code);
        set(w->pds, "pds_name", QStringLiteral("测试总成"));
        set(w->pds, "emp_id", employeeCode(0));
        set(w->pds, "uni_id", QStringLiteral("U01"));
        set(w->pds, "stk_id", QStringLiteral("S01"));
        set(w->pds, "glo_id", QStringLiteral("G01"));
        set(w->pds, "pur_mak", QStringLiteral("制"));
        // The hundred lines use consecutive products from index products / 5 onward. For example,
        // 100,000 products gives P020000..P020099. Quantities cycle 1..7: l=0 gives 1, l=6 gives
        // 7, l=7 gives 1 again.
        const int firstBought = ctx().products / 5;
        for (int l = 0; l < 100; ++l) {
            w->bom->append();
            set(w->bom, "pds_id", productCode(firstBought + l));
            set(w->bom, "qty", QString::number(l % 7 + 1));
        }
        expectNoMessage("product entry");
    };
    op.run = [] {
        w->Post->click();
        expectNoMessage("product save");
        // After Post, the window's mode must be back at "n". Any other mode counts as a failed
        // save.
        check(w->mode == QLatin1String("n"), "product not saved");
    };
    op.boundSetup = clean;
    // Writes the same product row and hundred BOM rows through two prepared inserts inside one
    // transaction. boundSetup runs clean first, just as setup does for the window path.
    op.bound = [] {
        const QString code = QStringLiteral("PB%1").arg(++serial, 5, 10, QLatin1Char('0'));
        QSqlDatabase db = benchDb();
        cache->conn->beginTrans();
        QSqlQuery p(db);
        p.prepare(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, emp_id, uni_id, stk_id, glo_id, pur_mak) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : QVariantList{code, QStringLiteral("测试总成"), employeeCode(0), QStringLiteral("U01"), QStringLiteral("S01"),
                                              QStringLiteral("G01"), QStringLiteral("制")})
            p.addBindValue(v);
        if (!p.exec()) throw DbError(p.lastError().text());
        QSqlQuery b(db);
        b.prepare(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, uni_id, pur_mak) VALUES (?, ?, ?, ?, ?)"));
        const int firstBought = ctx().products / 5;
        for (int l = 0; l < 100; ++l) {
            b.bindValue(0, code);
            b.bindValue(1, productCode(firstBought + l));
            // The quantity is bound as a number here, while the window path sets it as text.
            b.bindValue(2, double(l % 7 + 1));
            b.bindValue(3, QStringLiteral("U01"));
            b.bindValue(4, QStringLiteral("购"));
            if (!b.exec()) throw DbError(b.lastError().text());
        }
        cache->conn->commitTrans();
    };
    AddOperation(op);
}

// the lines of the last available-quantity run, kept until the next one
std::unique_ptr<DataSet> &neededLines()
{
    // Held at function level so that ReleaseReportRows can free the set from outside the operation
    // that fills it.
    static std::unique_ptr<DataSet> lines;
    return lines;
}

void addStockOperations()
{
    const QString pds = madeCode();
    auto oneBound = [](const QString &code) {
        // The statics belong to this lambda's body, so they are prepared on the first call and
        // shared by every copy of the lambda.
        static QSqlQuery s = prepared(QStringLiteral("select * from STOCK where pds_id = ? and yy = ?"));
        static QSqlQuery p = prepared(QStringLiteral("select * from PDS where pds_id = ?"));
        readPrepared(s, {code, ctx().year});
        readPrepared(p, {code});
    };
    AddOperation({"available stock of one product", "-", 0, 0, nullptr, 0, 5, nullptr,
                  [pds] { benchmark::DoNotOptimize(AvailableStock(pds)); }, nullptr, [pds, oneBound] { oneBound(pds); }});

    // every product's figure from the one set-based statement, each read as a caller would
    static int products = 0;
    // repeated like the other rows (the first run warms what the rest find warm), and
    // held to twice its bound as well
    AddOperation({"available stock of all products", "< 1000 ms, <= 2x bound", 1000, 0, nullptr, 1, 5,
                  [] {
                      // The product count is read once and kept in the static. A count of zero
                      // leaves setup to query again on the next run.
                      if (products) return;
                      QSqlQuery q(benchDb());
                      q.exec(QStringLiteral("select count(*) from PDS"));
                      check(q.next(), "no products");
                      products = q.value(0).toInt();
                  },
                  [] {
                      const QHash<QString, StockFigure> figures = AllStockFigures();
                      // Every product needs a figure. The available amounts are summed only so the
                      // result is used.
                      check(figures.size() >= products, "a product without its figure");
                      double sum = 0;
                      for (auto it = figures.cbegin(); it != figures.cend(); ++it) sum += it.value().available();
                      benchmark::DoNotOptimize(sum);
                  },
                  nullptr, [] {
                      // Builds the twelve-month stock sum. %1 appears twice and both take the same
                      // padded month, so m=3 adds " + s.qty_03 - s.qty_03o".
                      QString sum = QStringLiteral("s.first_qty");
                      for (int m = 1; m <= 12; ++m)
                          sum += QStringLiteral(" + s.qty_%1 - s.qty_%1o").arg(m, 2, 10, QLatin1Char('0'));
                      // The left join gives a product with no stock row a sum of 0 through
                      // coalesce. The p columns are constant within each group, so max just reads
                      // their single value under group by.
                      readAll(QStringLiteral("select p.pds_id, coalesce(sum(") + sum +
                              QStringLiteral("), 0) - max(coalesce(p.save_qty, 0)) - max(coalesce(p.ord_qty, 0)) "
                                             "from PDS p left join STOCK s on s.pds_id = p.pds_id and s.yy = '") +
                              ctx().year + QStringLiteral("' group by p.pds_id"));
                  },
                  nullptr, 2.0});

    // the available quantity of 10,000 material-need lines: their products' figures read
    // at once, every line written back in one transaction
    static std::unique_ptr<DataSet> &lines = neededLines();
    const QString linesSql = QStringLiteral("select * from NED_D where row_key <= 10000");
    AddOperation({"available quantity of 10,000 lines", "-", 0, 0, nullptr, 1, 1,
                  [linesSql] {
                      // Each run gets a freshly opened set of the first 10,000 lines, and the
                      // previous set is freed by the assignment. The batch-optimistic lock type is
                      // set before open.
                      lines = std::make_unique<DataSet>(nullptr, cache->conn);
                      lines->setSql(linesSql);
                      lines->setLockType(LockType::BatchOptimistic);
                      lines->open();
                  },
                  [] { FillAvailableQty(lines.get()); }, nullptr, [] {
                      // the floor: the lines read, their products' stock added up in one
                      // statement, each line written by key in one transaction
                      QSqlQuery l(benchDb());
                      // The line keys and product codes are collected before any update. The
                      // cursor is finished before the writes begin.
                      l.setForwardOnly(true);
                      l.exec(QStringLiteral("select row_key, pds_id from NED_D where row_key <= 10000"));
                      QVector<QPair<qint64, QString>> rows;
                      while (l.next()) rows.append({l.value(0).toLongLong(), l.value(1).toString()});
                      QString sum = QStringLiteral("s.first_qty");
                      for (int m = 1; m <= 12; ++m)
                          sum += QStringLiteral(" + s.qty_%1 - s.qty_%1o").arg(m, 2, 10, QLatin1Char('0'));
                      QHash<QString, double> figure;
                      QSqlQuery f(benchDb());
                      f.setForwardOnly(true);
                      // One grouped statement sums the stock of just the products those lines
                      // name. Unlike the all-products bound, save_qty and ord_qty are not
                      // subtracted here.
                      f.exec(QStringLiteral("select s.pds_id, sum(") + sum + QStringLiteral(") from STOCK s where s.yy = '") + ctx().year +
                             QStringLiteral("' and s.pds_id in (select pds_id from NED_D where row_key <= 10000) group by s.pds_id"));
                      while (f.next()) figure.insert(f.value(0).toString(), f.value(1).toDouble());
                      QSqlQuery u(benchDb());
                      u.prepare(QStringLiteral("update NED_D set can_qty = ? where row_key = ?"));
                      cache->conn->beginTrans();
                      for (const auto &r : rows) {
                          // A product with no stock row this year is not in the hash, so value
                          // returns 0.0 for it.
                          u.bindValue(0, figure.value(r.second));
                          u.bindValue(1, r.first);
                          if (!u.exec()) throw DbError(u.lastError().text());
                      }
                      cache->conn->commitTrans();
                  }});
}

// The column edges 0, 30, 60, 110, 135, 160 and the full width 190 are repeated as x[] in the
// prepare bound. Changing one means changing both.
const char *const kListLayout = R"(report version=1 title="订单明细"
page size=A4 margins=10,10,10,10
band PageHeader height=14
  text 0,0,190,10 "订单明细表" font=",16,bold" align=center
band MasterData height=6 link=ord_d
  text 0,0,30,6 "[ord_d.ord_m_id]" frame=all
  text 30,0,30,6 "[ord_d.pds_id]" frame=all
  text 60,0,50,6 "[ord_d.pds_name]" frame=all
  text 110,0,25,6 "[ord_d.qty|#,##0.00]" align=right frame=all
  text 135,0,25,6 "[ord_d.price|#,##0.00]" align=right frame=all
  text 160,0,30,6 "[ord_d.amount|#,##0.00]" align=right frame=all
band PageFooter height=8
  text 0,0,80,8 "第[PAGE#]页、共[TOTALPAGES]页"
)";

// The members are destroyed in reverse order: report, then link, then rows. That matches the order
// ReleaseReportRows resets them by hand.
struct ReportState {
    std::unique_ptr<DataSet> rows;
    std::unique_ptr<ReportDataLink> link;
    std::unique_ptr<Report> report;
    // the pages of the last run: the table is written after a later row freed the report
    int pages = 0;
    // The same temp file is overwritten on every PDF run.
    QString pdf = QDir::tempPath() + QStringLiteral("/qx_bench.pdf");
};
ReportState &rs()
{
    static ReportState s;
    return s;
}
const QString kReportSql = QStringLiteral("select * from ORD_D where row_key <= 10000");

// Does nothing while a report exists. Otherwise it opens the rows and links them under "ord_d",
// the name the layout's band and fields use. It then loads the layout and prepares once, so later
// runs start warm.
void prepareReport()
{
    if (rs().report) return;
    rs().rows = std::make_unique<DataSet>(nullptr, cache->conn);
    rs().rows->setSql(kReportSql);
    rs().rows->open();
    rs().link = std::make_unique<ReportDataLink>(QStringLiteral("ord_d"), rs().rows.get());
    rs().report = std::make_unique<Report>();
    rs().report->loadFromText(QString::fromUtf8(kListLayout));
    rs().report->addDataLink(rs().link.get());
    check(rs().report->prepare(), "report not prepared");
}

void addReportOperations()
{
    // The page count of the last run is the amount the pages-per-second targets divide by.
    auto pages = [] { return double(rs().pages); };
    AddOperation({"report prepare, 10,000 rows to pages", ">= 1000 pages/s", 0, 1000, pages, 0, 5, [] { prepareReport(); },
                  [] {
                      check(rs().report->prepare(), "report not prepared");
                      rs().pages = rs().report->preparedPages().count();
                  }, nullptr, [] {
                      // the floor: the same rows read and their texts placed on pages
                      QSqlQuery q(benchDb());
                      // The floor writes no frames, formats or footers, only the six raw texts per
                      // row.
                      q.setForwardOnly(true);
                      q.exec(kReportSql);
                      PreparedPages out;
                      PreparedPage page;
                      PageFont font;
                      int onPage = 0;
                      const char *cols[] = {"ord_m_id", "pds_id", "pds_name", "qty", "price", "amount"};
                      int at[6];
                      // The columns are found by name once. A missing name gives -1, and its texts
                      // come out empty.
                      for (int c = 0; c < 6; ++c) at[c] = q.record().indexOf(QLatin1String(cols[c]));
                      const qreal x[] = {0, 30, 60, 110, 135, 160, 190};
                      while (q.next()) {
                          for (int c = 0; c < 6; ++c)
                              page.items.append(PageItem::makeText(QRectF(x[c], 24 + onPage * 6, x[c + 1] - x[c], 6),
                                                                   q.value(at[c]).toString(), font));
                          // Rows start at 24, the 10 margin plus the 14 header band, and stack 6
                          // apart. 43 rows end at 24 + 43 × 6 = 282. Ten thousand rows make 232
                          // full pages (9,976 rows) plus one page of 24.
                          if (++onPage == 43) {
                              out.append(page);
                              page.items.clear();
                              onPage = 0;
                          }
                      }
                      // Keeps the last, partly filled page.
                      if (onPage) out.append(page);
                      benchmark::DoNotOptimize(out.count());
                  }});
    // The bound reads the report's prepared pages, so its setup builds the report again if a later
    // operation released it.
    AddOperation({"report to PDF, 10,000 rows", ">= 300 pages/s", 0, 300, pages, 0, 3, [] { prepareReport(); },
                  [] {
                      check(rs().report->printToPdf(rs().pdf), "no PDF");
                      rs().pages = rs().report->preparedPages().count();
                  }, [] { prepareReport(); }, [] {
                      // the floor: the prepared texts drawn straight onto a PDF writer
                      QPdfWriter pdf(rs().pdf);
                      pdf.setPageSize(QPageSize(QPageSize::A4));
                      pdf.setResolution(300);
                      QPainter painter(&pdf);
                      // Item rectangles are scaled by 300 / 25.4 ≈ 11.81 dots per layout unit at
                      // 300 dpi. For example, x = 110 lands at about 1299.
                      const qreal perMm = 300 / 25.4;
                      const PreparedPages &pp = rs().report->preparedPages();
                      QFont font = PageFont().toFont(perMm);
                      painter.setFont(font);
                      for (int i = 0; i < pp.count(); ++i) {
                          // The writer starts on a page already, so a new page is opened only
                          // before the second page and each later one.
                          if (i) pdf.newPage();
                          for (const PageItem &it : pp.page(i).items) {
                              // Only text items are drawn. Other item kinds cost the floor
                              // nothing.
                              if (it.kind == PageItem::Text) {
                                  const QRectF r(it.rect.x() * perMm, it.rect.y() * perMm, it.rect.width() * perMm, it.rect.height() * perMm);
                                  painter.drawText(r, it.flags, it.text);
                              }
                          }
                      }
                  }});
}

void addLoginOperation()
{
    // the slow hash alone: a floor no login goes under
    AddOperation({"password check (part of login)", "-", 0, 0, nullptr, 0, 3, nullptr, [] {
                      // The stored hash is read on the first run and kept. Only verifyPassword is
                      // timed after that, and a refused password throws.
                      static QString hash;
                      if (hash.isEmpty()) {
                          QSqlQuery q(benchDb());
                          q.prepare(QStringLiteral("select pass from PAS_M where pas_m_id = ?"));
                          q.addBindValue(benchUser());
                          check(q.exec() && q.next(), "no user");
                          hash = q.value(0).toString();
                      }
                      check(verifyPassword(hash, benchPassword()), "password refused");
                  }, nullptr, nullptr});
}

} // namespace

// Frees the report state and the needed-lines set. prepareReport checks for a missing report, so
// the next operation that needs the report builds it again.
void ReleaseReportRows()
{
    // the report before its link, the link before its rows
    rs().report.reset();
    rs().link.reset();
    rs().rows.reset();
    neededLines().reset();
}

void AddMasterOperations()
{
    // Registers the login, window, save, stock and report operations, in that order.
    addLoginOperation();
    addWindowOperations();
    addSaveOperation();
    addStockOperations();
    addReportOperations();
}

} // namespace bench
