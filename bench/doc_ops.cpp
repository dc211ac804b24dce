// Every document window on a document of a hundred lines: opening it on that
// document; the save (every line changed), approval and withdrawal of the documents
// that are saved and approved every day; every conversion of such a document; the
// query windows over a year of lines and the stock query. Each beside its bound: the
// same rows read, or the same point writes made, with plain QSqlQuery.
//
// The hundred-line documents are copied once from the generated books (a header and
// lines of a hundred different products), keyed "BK..." so every run can find and
// take them away again.

#include "bench_context.h"
#include "generator.h"
#include "operations.h"

#include <datamodules.h>
#include <doc_form.h>
#include <windows.h>
#include <number_unit.h>
#include <pub_unit.h>
#include <db/errors.h>

#include <i_i_unit.h>
#include <i_o_unit.h>
#include <inv_unit.h>
#include <ioi_unit.h>
#include <ned_unit.h>
#include <o_i_unit.h>
#include <ord_unit.h>
#include <p_i_unit.h>
#include <p_o_unit.h>
#include <paigong_fact_unit.h>
#include <paigong_unit.h>
#include <plus_unit.h>
#include <pre_unit.h>
#include <pur_unit.h>
#include <qto_unit.h>
#include <safe_unit.h>
#include <sem_unit.h>
#include <settle_unit.h>
#include <sta_unit.h>
#include <stk_open_unit.h>
#include <wag_unit.h>
#include <query_unit.h>

#include <benchmark/benchmark.h>

#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>
#include <map>
#include <memory>

namespace bench {
namespace {

constexpr int Lines = 100;

void check(bool ok, const QString &what)
{
    if (!ok) throw DbError(what);
}

void run(const QString &sql)
{
    QSqlQuery q(benchDb());
    if (!q.exec(sql)) throw DbError(q.lastError().text() + QStringLiteral(": ") + sql);
}

void exec(QSqlQuery &q)
{
    if (!q.exec()) throw DbError(q.lastError().text());
}

QString today() { return Connection::dateText(benchToday()); }

// One document window and the tables of its documents.
struct Kind {
    const char *window;    // "Tord"
    const char *head, *lines, *key;
    std::function<TdocForm *()> make;
    QStringList prepare;   // run once on the copied document (%1: its key): what its conversions need
    const char *lineFilter = nullptr;  // which generated lines may be copied (a condition on them)
    const char *ownKey = nullptr;      // the copied document's key, when not the kind's usual one
};

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> k = {
        {"Tqto", "QTO_M", "QTO_D", "qto_m_id", [] { return new Tqto(nullptr); }, {}},
        // finished goods, which have bills of materials to explode and routings to dispatch
        {"Tord", "ORD_M", "ORD_D", "ord_m_id", [] { return new Tord(nullptr); },
         {QStringLiteral("UPDATE ORD_D SET i_o_qty = 0, shengyu_qty = qty WHERE ord_m_id = '%1'")}, "pds_id IN (SELECT bom_id FROM BOM)"},
        {"Tplus", "PLUS_M", "PLUS_D", "plus_m_id", [] { return new Tplus(nullptr); }, {}},
        {"Tned", "NED_M", "NED_D", "ned_m_id", [] { return new Tned(nullptr); },
         {QStringLiteral("UPDATE NED_D SET iou_qty = 0, can_qty = 0, qty_st = qty, shengyu_qty = qty WHERE ned_m_id = '%1'")}},
        {"Tpur", "PUR_M", "PUR_D", "pur_m_id", [] { return new Tpur(nullptr); },
         {QStringLiteral("UPDATE PUR_D SET i_i_qty = 0, shengyu_qty = qty WHERE pur_m_id = '%1'")}},
        {"Tpre", "PRE_M", "PRE_D", "pre_m_id", [] { return new Tpre(nullptr); },
         {QStringLiteral("UPDATE PRE_M SET style = '补发' WHERE pre_m_id = '%1'")}},
        {"Tpaigong", "PAIGONG_M", "PAIGONG_D", "pur_m_id", [] { return new Tpaigong(nullptr); },
         {QStringLiteral("UPDATE PAIGONG_D SET i_i_p_qty = 0, shengyu_qty = qty, "
                         "ord_m_id = (SELECT min(ord_m_id) FROM ORD_M WHERE ord_m_id NOT LIKE 'B%') WHERE pur_m_id = '%1'"),
          // a receipt of the dispatch counts itself on its order
          QStringLiteral("UPDATE PAIGONG_M SET ord_m_id = (SELECT min(ord_m_id) FROM ORD_M WHERE ord_m_id NOT LIKE 'B%') WHERE pur_m_id = '%1'")}},
        {"Ti_i", "I_I_M", "I_I_D", "i_i_m_id", [] { return new Ti_i(nullptr); },
         {QStringLiteral("UPDATE I_I_D SET was_qty = 1, back_qty = 1, shengyu_qty = 2, already_qty = qty - 2 WHERE i_i_m_id = '%1'")}},
        {"To_i", "O_I_M", "O_I_D", "o_i_m_id", [] { return new To_i(nullptr); }, {}},
        {"Ti_o", "I_O_M", "I_O_D", "i_o_m_id", [] { return new Ti_o(nullptr); }, {}},
        {"Tinv", "INV_M", "INV_D", "inv_m_id", [] { return new Tinv(nullptr); }, {}},
        {"Tioi", "IOI_M", "IOI_D", "ioi_m_id", [] { return new Tioi(nullptr); }, {}},
        {"Tp_i", "P_I_M", "P_I_D", "p_i_m_id", [] { return new Tp_i(nullptr); },
         {QStringLiteral("UPDATE P_I_D SET was_qty = 1, back_qty = 1, shengyu_qty = 2, already_qty = qty - 2, "
                         "ord_m_id = (SELECT min(ord_m_id) FROM ORD_M WHERE ord_m_id NOT LIKE 'B%') WHERE p_i_m_id = '%1'")}},
        {"Tp_o", "P_O_M", "P_O_D", "p_o_m_id", [] { return new Tp_o(nullptr); }, {}},
        {"Tsta", "STA_M", "STA_D", "sta_m_id", [] { return new Tsta(nullptr); },
         {QStringLiteral("UPDATE STA_D SET p_i_d_qty = 0, shengyu_qty = sta_d_qty WHERE sta_m_id = '%1'")}},
        {"Tar", "AR_M", "AR_D", "ar_m_id", [] { return new Tar(nullptr); }, {}},
        {"Tap", "AP_M", "AP_D", "ap_m_id", [] { return new Tap(nullptr); }, {}},
        {"Twag", "WAG_M", "WAG_D", "wag_m_id", [] { return new Twag(nullptr); }, {}},
        {"Tsem", "SEM_M", "SEM_D", "sem_m_id", [] { return new Tsem(nullptr); }, {}},
        {"Tstk_open", "STK1_M", "STK1_D", "stk1_m_id", [] { return new Tstk_open(nullptr); }, {}},
    };
    return k;
}

const Kind &kind(const char *window)
{
    for (const Kind &k : kinds())
        if (qstrcmp(k.window, window) == 0) return k;
    throw DbError(QStringLiteral("no such window"));
}

// The key of a window's hundred-line document: "BK" and the lines table's letters.
QString docKey(const Kind &k)
{
    if (k.ownKey) return QLatin1String(k.ownKey);
    return QStringLiteral("BK") + QString::fromLatin1(k.lines).remove(QLatin1Char('_')) + QStringLiteral("0001");
}

// An order of a hundred products of one level (their bills name bought materials
// only): its requirement lists every material its dispatches' first steps name, so
// the requirement can be issued.
const Kind &oneLevelOrder()
{
    static const Kind k{"Tord", "ORD_M", "ORD_D", "ord_m_id", [] { return new Tord(nullptr); },
                        {QStringLiteral("UPDATE ORD_D SET i_o_qty = 0, shengyu_qty = qty WHERE ord_m_id = '%1'")},
                        "pds_id IN (SELECT bom_id FROM BOM) AND pds_id NOT IN (SELECT bom_id FROM BOM WHERE pur_mak = '制')",
                        "BKORDONE01"};
    return k;
}

QSqlRecord columnsOf(const QString &table)
{
    QSqlQuery q(benchDb());
    if (!q.exec(QStringLiteral("select * from ") + table + QStringLiteral(" where 1 = 0"))) throw DbError(q.lastError().text());
    return q.record();
}

// Copies the rows `select` reads into `table`, the key column set to `key`, without
// the row key (the table numbers its rows), with `set` overriding columns.
void copyRows(const QString &table, const QString &select, const QString &keyColumn, const QString &key,
              const std::map<QString, QVariant> &set = {})
{
    // not forward-only: the PostgreSQL driver would then read row by row, and the inserts
    // on the same connection would cut the reading short
    QSqlQuery from(benchDb());
    if (!from.exec(select)) throw DbError(from.lastError().text());
    const QSqlRecord rec = from.record();
    QStringList cols, marks;
    QVector<int> taken;
    for (int i = 0; i < rec.count(); ++i) {
        if (rec.fieldName(i).compare(QLatin1String("row_key"), Qt::CaseInsensitive) == 0) continue;
        cols << rec.fieldName(i);
        marks << QStringLiteral("?");
        taken << i;
    }
    QSqlQuery to(benchDb());
    if (!to.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
        throw DbError(to.lastError().text());
    while (from.next()) {
        for (int c = 0; c < taken.size(); ++c) {
            const QString name = cols[c].toLower();
            QVariant v = from.value(taken[c]);
            if (name == keyColumn) v = key;
            auto it = set.find(name);
            if (it != set.end()) v = it->second;
            to.bindValue(c, v);
        }
        exec(to);
    }
}

// The hundred-line document of a window, copied once per run from the generated
// books: the first generated header, and the first line of a hundred different
// products (of any hundred lines where the lines name no product), not approved.
void documentOnFile(const Kind &k)
{
    static QSet<QString> made;
    if (made.contains(docKey(k))) return;
    const QString key = docKey(k), head = QLatin1String(k.head), lines = QLatin1String(k.lines), kc = QLatin1String(k.key);
    run(QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'").arg(lines, kc, key));
    run(QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'").arg(head, kc, key));
    cache->conn->beginTrans();
    try {
        std::map<QString, QVariant> unapproved;
        if (columnsOf(head).contains(QStringLiteral("post"))) unapproved = {{QStringLiteral("post"), QStringLiteral("0")}};
        copyRows(head, QStringLiteral("select * from %1 where %2 = (select min(%2) from %1 where %2 not like 'B%')").arg(head, kc), kc, key,
                 unapproved);
        const QString filter = k.lineFilter ? QStringLiteral(" and ") + QString::fromUtf8(k.lineFilter) : QString();
        const QString pick = columnsOf(lines).contains(QStringLiteral("pds_id"))
                                 ? QStringLiteral("select * from %1 where row_key in (select min(row_key) from %1 where %2 not like 'B%'%3 "
                                                  "group by pds_id) order by row_key")
                                       .arg(lines, kc, filter)
                                 : QStringLiteral("select * from %1 where %2 not like 'B%' order by row_key").arg(lines, kc);
        // a hundred rows: the first hundred row keys the selection gives
        copyRows(lines, pick + QStringLiteral(" limit %1").arg(Lines), kc, key);
        for (const QString &sql : k.prepare) run(sql.arg(key));
        cache->conn->commitTrans();
    } catch (...) {
        cache->conn->rollbackTrans();
        throw;
    }
    QSqlQuery c(benchDb());
    c.exec(QStringLiteral("select count(*) from %1 where %2 = '%3'").arg(lines, kc, key));
    const bool counted = c.next();
    check(counted && c.value(0).toInt() == Lines, QStringLiteral("%1: no document of 100 lines (%2 %3)").arg(lines, counted ? c.value(0).toString() : c.lastError().text(), c.lastQuery()));
    made.insert(docKey(k));
}

void removeDocuments()
{
    cache->conn->execute(QStringLiteral("DELETE FROM FACT WHERE pai_m_id = '%1'").arg(docKey(kind("Tpaigong"))));
    std::vector<const Kind *> all{&oneLevelOrder()};
    for (const Kind &k : kinds()) all.push_back(&k);
    for (const Kind *k : all) {
        const QString key = docKey(*k);
        cache->conn->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'").arg(QLatin1String(k->lines), QLatin1String(k->key), key));
        cache->conn->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'").arg(QLatin1String(k->head), QLatin1String(k->key), key));
    }
}

bool reachedIn(TdocForm *w, const Kind &k)
{
    DataSet *h = w->doc.header;
    return h->active() && !h->isEmpty() && h->fieldByName(QLatin1String(k.key))->asString() == docKey(k);
}

void reach(TdocForm *w, const Kind &k)
{
    searchFor(w, docKey(k));
    expectNoMessage("search");
    // the search leaves the window on the document; only when it does not is the
    // document located (a locate scrolls, which reads the lines once more: no step of the clerk's)
    check(reachedIn(w, k) || (w->doc.header->active() && w->doc.header->locate(QLatin1String(k.key), docKey(k))),
          QStringLiteral("%1: document not reached").arg(QLatin1String(k.window)));
}

// ------------------------------------------------------------------ opening

// No window of the class is open any more (the menu opens a new one), whoever opened it.
void dropOpen(const char *windowClass)
{
    while (Form *f = FindOpenForm(windowClass)) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(f->parentWidget())) delete sub;
        else delete f;
    }
    deliverPosted();
}

// The window opened by its menu item in the main window, searched to the document
// and painted, as the clerk sees it; the lines the window shows are all there.
void openOnDocument(const Kind &k)
{
    auto *w = qobject_cast<TdocForm *>(openFromMenu(k.window));
    check(w != nullptr, QStringLiteral("%1: no document window").arg(QLatin1String(k.window)));
    reach(w, k);
    // the piece-work window reads its own lines
    DataSet *l = w->doc.lines;
    check(!l || !l->active() || l->recordCount() == Lines, QStringLiteral("%1: not every line shown").arg(QLatin1String(k.window)));
    paintScreen();
}

void addOpening(const Kind &k)
{
    Operation op{std::string("open ") + k.window + " on a document of 100 lines", "< 50 ms", 50, 0, nullptr, 0, 5};
    op.setup = [&k] {
        documentOnFile(k);
        dropOpen(k.window);
    };
    op.run = [&k] { openOnDocument(k); };
    op.boundSetup = [&k] { documentOnFile(k); };
    op.bound = [&k] {
        readAll(QStringLiteral("select * from %1 where %2 like '%3%' order by %2").arg(QLatin1String(k.head), QLatin1String(k.key), docKey(k)));
        readAll(QStringLiteral("select * from %1 where %2 = '%3'").arg(QLatin1String(k.lines), QLatin1String(k.key), docKey(k)));
    };
    op.teardown = [&k] { dropOpen(k.window); };
    AddOperation(op);
}

// The order window opened on its document and closed again a thousand times: its
// opening time and the program's memory at the end against the first fifty.
void addRepeatedOpening()
{
    constexpr int Times = 1000, Sample = 50;
    static double firstMs = 0, lastMs = 0;
    static MemoryUse firstMemory, lastMemory;
    Operation op{"open and close Tord 1,000 times: last 50 against first 50", "<= 1.2x time, <= +10 MB", 0, 0, nullptr, 1, 1};
    op.setup = [] {
        documentOnFile(kind("Tord"));
        dropOpen("Tord");
    };
    op.run = [] {
        const Kind &k = kind("Tord");
        std::vector<double> times;
        times.reserve(Times);
        for (int i = 0; i < Times; ++i) {
            QElapsedTimer t;
            t.start();
            openOnDocument(k);
            deliverPosted();
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            dropOpen(k.window);
            if (i == Sample - 1) firstMemory = memoryUse();
        }
        lastMemory = memoryUse();
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        firstMs = median(std::vector<double>(times.begin(), times.begin() + Sample));
        lastMs = median(std::vector<double>(times.end() - Sample, times.end()));
    };
    op.cells = [] {
        const double grown = lastMemory.currentMb - firstMemory.currentMb;
        return Cells{QStringLiteral("%1 ms, %2 MB").arg(lastMs, 0, 'f', 2).arg(lastMemory.currentMb, 0, 'f', 0).toStdString(),
                     QStringLiteral("%1 ms, %2 MB").arg(firstMs, 0, 'f', 2).arg(firstMemory.currentMb, 0, 'f', 0).toStdString(),
                     QString::number(firstMs > 0 ? lastMs / firstMs : 0, 'f', 2).toStdString(),
                     firstMs > 0 && lastMs <= 1.2 * firstMs && grown <= 10};
    };
    op.teardown = [] { dropOpen("Tord"); };
    AddOperation(op);
}

// ------------------------------------------------------------------ save, approval, withdrawal

TdocForm *standing(const Kind &k, int approved = -1);

// The production records of the hundred-line dispatch: a record of each line today.
void recordsOnFile()
{
    static bool done = false;
    if (done) return;
    const QString key = docKey(kind("Tpaigong"));
    run(QStringLiteral("DELETE FROM FACT WHERE pai_m_id = '%1'").arg(key));
    QSqlQuery q(benchDb());
    q.prepare(QStringLiteral("INSERT INTO FACT (pai_m_id, ord_m_id, emp_id, pds_id, uni_id, pro_id, dep_id, sort, qty, price, amount, fact_date) "
                             "SELECT pur_m_id, ord_m_id, ?, pds_id, uni_id, pro_id, dep_id, sort, 1, price, price, ? FROM PAIGONG_D WHERE pur_m_id = ?"));
    for (const QVariant &v : QVariantList{employeeCode(0), today(), key}) q.addBindValue(v);
    exec(q);
    done = true;
}

void addProductionRecords()
{
    AddOperation({"open Tpaigong_fact on a day of 100 records", "< 50 ms", 50, 0, nullptr, 0, 5,
                  [] {
                      standing(kind("Tpaigong"));
                      recordsOnFile();
                  },
                  [] {
                      auto *dispatch = qobject_cast<Tpaigong *>(standing(kind("Tpaigong")));
                      std::unique_ptr<Tpaigong_fact> w(new Tpaigong_fact(dispatch, nullptr));
                      w->create();
                      w->show();
                      {
                          const QSignalBlocker quiet(w->date1);
                          w->date1->setDate(benchToday());
                      }
                      w->date1Change();
                      check(w->fact->active() && w->fact->recordCount() == Lines, QStringLiteral("the day's records not shown"));
                  },
                  [] { recordsOnFile(); },
                  [] {
                      readAll(QStringLiteral("select * from FACT where pai_m_id = '%1' and fact_date = '%2'").arg(docKey(kind("Tpaigong")), today()));
                  }});
}

// The windows kept open on the copied documents, by the document's key.
std::map<QString, QPointer<TdocForm>> &open()
{
    static std::map<QString, QPointer<TdocForm>> w;
    return w;
}

// The window kept open on the kind's document, approved or not as asked.
TdocForm *standing(const Kind &k, int approved)
{
    QPointer<TdocForm> &w = open()[docKey(k)];
    documentOnFile(k);
    if (!w) {
        w = k.make();
        w->create();
        w->show();
    }
    if (w->mode == QLatin1String("a") || w->mode == QLatin1String("m") || w->mode == QLatin1String("c")) w->Cancel->click();
    // the bounds write the same rows: the window reads them again, as after any other workstation's change
    if (!reachedIn(w, k)) reach(w, k);
    else w->ReadAgain();
    if (approved >= 0) {
        const bool is = w->doc.header->fieldByName(QStringLiteral("post"))->asString() == QLatin1String("1");
        if (is != bool(approved)) (approved ? w->post_b : w->post_o)->click();
        expectNoMessage(approved ? "approval before the run" : "withdrawal before the run");
    }
    return w;
}

bool hasProducts(const Kind &k) { return columnsOf(QLatin1String(k.lines)).contains(QStringLiteral("pds_id")); }

void addSave(const Kind &k, bool pg)
{
    static int serial = 0;
    Operation op{std::string("save ") + k.window + " with 100 lines changed", pg ? "< 150 ms" : "< 50 ms", pg ? 150.0 : 50.0, 0, nullptr, 0, 5};
    op.setup = [&k] {
        TdocForm *w = standing(k, 0);
        w->Modify->click();
        expectNoMessage("modify");
        DataSet *l = w->doc.lines;
        const QString text = QStringLiteral("基准%1").arg(++serial);
        for (l->first(); !l->eof(); l->next()) {
            if (l->state() == DataSetState::Browse) l->edit();
            l->fieldByName(QStringLiteral("remark"))->setAsString(text);
        }
        l->post();
        expectNoMessage("line change");
    };
    op.run = [&k] {
        TdocForm *w = open()[docKey(k)];
        w->Post->click();
        expectNoMessage("save");
        check(w->mode == QLatin1String("n"), QStringLiteral("%1: not saved").arg(QLatin1String(k.window)));
    };
    op.boundSetup = [&k] { documentOnFile(k); };
    op.bound = [&k] {
        QSqlQuery rows(benchDb());
        rows.setForwardOnly(true);
        rows.exec(QStringLiteral("select row_key from %1 where %2 = '%3'").arg(QLatin1String(k.lines), QLatin1String(k.key), docKey(k)));
        QVector<qint64> keys;
        while (rows.next()) keys << rows.value(0).toLongLong();
        cache->conn->beginTrans();
        QSqlQuery u(benchDb());
        u.prepare(QStringLiteral("UPDATE %1 SET remark = ? WHERE row_key = ?").arg(QLatin1String(k.lines)));
        const QString text = QStringLiteral("基准%1").arg(++serial);
        for (qint64 r : keys) {
            u.bindValue(0, text);
            u.bindValue(1, r);
            exec(u);
        }
        QSqlQuery h(benchDb());
        h.prepare(QStringLiteral("UPDATE %1 SET key_man = ?, key_date = ? WHERE %2 = ?").arg(QLatin1String(k.head), QLatin1String(k.key)));
        for (const QVariant &v : QVariantList{benchUser(), today(), docKey(k)}) h.addBindValue(v);
        exec(h);
        cache->conn->commitTrans();
    };
    AddOperation(op);
}

// The approval's and withdrawal's bound: each line and its product's running figure
// written, one point update each, and the header.
void boundPosting(const Kind &k)
{
    QSqlQuery rows(benchDb());
    rows.setForwardOnly(true);
    const bool products = hasProducts(k);
    rows.exec(QStringLiteral("select row_key%1 from %2 where %3 = '%4'")
                  .arg(products ? QStringLiteral(", pds_id") : QString(), QLatin1String(k.lines), QLatin1String(k.key), docKey(k)));
    QVector<QPair<qint64, QString>> lines;
    while (rows.next()) lines.append({rows.value(0).toLongLong(), products ? rows.value(1).toString() : QString()});
    cache->conn->beginTrans();
    QSqlQuery p(benchDb()), l(benchDb()), h(benchDb());
    p.prepare(QStringLiteral("UPDATE PDS SET ord_qty = coalesce(ord_qty, 0) + 0 WHERE pds_id = ?"));
    l.prepare(QStringLiteral("UPDATE %1 SET remark = remark WHERE row_key = ?").arg(QLatin1String(k.lines)));
    for (const auto &line : lines) {
        if (products) {
            p.bindValue(0, line.second);
            exec(p);
        }
        l.bindValue(0, line.first);
        exec(l);
    }
    h.prepare(QStringLiteral("UPDATE %1 SET post = post, post_man = ?, post_date = ? WHERE %2 = ?").arg(QLatin1String(k.head), QLatin1String(k.key)));
    for (const QVariant &v : QVariantList{benchUser(), today(), docKey(k)}) h.addBindValue(v);
    exec(h);
    cache->conn->commitTrans();
}

void addPosting(const Kind &k, bool pg, bool approve)
{
    Operation op{std::string(approve ? "approve " : "withdraw ") + k.window + " with 100 lines", pg ? "< 150 ms" : "< 50 ms",
                 pg ? 150.0 : 50.0, 0, nullptr, 0, 5};
    op.setup = [&k, approve] { standing(k, approve ? 0 : 1); };
    op.run = [&k, approve] {
        TdocForm *w = open()[docKey(k)];
        (approve ? w->post_b : w->post_o)->click();
        expectNoMessage(approve ? "approval" : "withdrawal");
        check((w->doc.header->fieldByName(QStringLiteral("post"))->asString() == QLatin1String("1")) == approve,
              QStringLiteral("%1: not %2").arg(QLatin1String(k.window), approve ? QStringLiteral("approved") : QStringLiteral("withdrawn")));
    };
    op.boundSetup = [&k] { documentOnFile(k); };
    op.bound = [&k] { boundPosting(k); };
    AddOperation(op);
}

// ------------------------------------------------------------------ conversions

struct Target {
    const char *head;    // nullptr: rows without a header of their own
    const char *lines, *key;
};

struct Convert {
    const char *window;
    int button;          // 1..4
    const char *what;    // "quotation to order"
    Target target;
    QStringList cleanup;  // %1: the source's key
};

const std::vector<Convert> &conversions()
{
    // the targets the benchmark numbers begin with "BX"; those numbered by the program
    // take today's date, which no generated document has. Between two runs they are
    // found through indexes: a scan of a whole table there would push the pages the
    // conversion reads out of the engine's cache, which no clerk's work between two
    // conversions does (a dispatch's lines through their dispatch). The order's shipment, the
    // requirement's purchase orders and the shipment's invoice have operations of their own.
    static const std::vector<Convert> c = {
        {"Tqto", 2, "quotation to order", {"ORD_M", "ORD_D", "ord_m_id"}, {}},
        {"Tord", 2, "order to requirement", {"NED_M", "NED_D", "ned_m_id"}, {}},
        {"Tord", 3, "order to dispatches", {"PAIGONG_M", "PAIGONG_D", "pur_m_id"},
         {QStringLiteral("DELETE FROM PAIGONG_INCLUDE WHERE pur_m_id IN (SELECT pur_m_id FROM PAIGONG_M WHERE ord_m_id = '%1') "
                         "OR pur_m_id LIKE 'BX%' OR pur_m_id LIKE '20261215%'"),
          QStringLiteral("DELETE FROM PAIGONG_D WHERE pur_m_id IN (SELECT pur_m_id FROM PAIGONG_M WHERE ord_m_id = '%1')"),
          QStringLiteral("DELETE FROM PAIGONG_M WHERE ord_m_id = '%1'"),
          QStringLiteral("DELETE FROM PAIGONG_TEMP WHERE ord_m_id = '%1'")}},
        {"Tplus", 2, "merge to requirement", {"NED_M", "NED_D", "ned_m_id"}, {}},
        {"Tplus", 3, "merge to dispatches", {"PAIGONG_M", "PAIGONG_D", "pur_m_id"},
         {QStringLiteral("DELETE FROM PAIGONG_INCLUDE WHERE pur_m_id IN (SELECT pur_m_id FROM PAIGONG_M WHERE ord_m_id = '%1') "
                         "OR pur_m_id LIKE 'BX%' OR pur_m_id LIKE '20261215%'"),
          QStringLiteral("DELETE FROM PAIGONG_D WHERE pur_m_id IN (SELECT pur_m_id FROM PAIGONG_M WHERE ord_m_id = '%1')"),
          QStringLiteral("DELETE FROM PAIGONG_M WHERE ord_m_id = '%1'"),
          QStringLiteral("DELETE FROM PAIGONG_TEMP WHERE ord_m_id = '%1'")}},
        {"Tpur", 1, "purchase to receipt", {"I_I_M", "I_I_D", "i_i_m_id"}, {}},
        // the receipt counts itself on the dispatch's order, in one character: every run starts it again
        {"Tpaigong", 2, "dispatch to receipt", {"I_I_M", "I_I_D", "i_i_m_id"},
         {QStringLiteral("UPDATE ORD_M SET i_i = NULL WHERE ord_m_id IN (SELECT ord_m_id FROM PAIGONG_M WHERE pur_m_id = '%1')")}},
        {"Ti_i", 3, "receipt to waste", {nullptr, "WAS", "i_i_m_id"}, {QStringLiteral("DELETE FROM WAS WHERE i_i_m_id = '%1'")}},
        {"Ti_i", 4, "receipt to supplier return", {"O_I_M", "O_I_D", "o_i_m_id"}, {}},
        {"Tp_i", 3, "inspection to waste", {nullptr, "WAS", "p_i_m_id"}, {QStringLiteral("DELETE FROM WAS WHERE p_i_m_id = '%1'")}},
        {"Tp_i", 4, "inspection to production return", {"P_O_M", "P_O_D", "p_o_m_id"}, {}},
        {"Tsta", 4, "daily report to inspection", {"P_I_M", "P_I_D", "p_i_m_id"}, {}},
    };
    return c;
}

void removeTargets(const Convert &c)
{
    // the rows that hang on the targets first: they are found through the target headers
    for (const QString &sql : c.cleanup) cache->conn->execute(sql.arg(docKey(kind(c.window))));
    const Target &t = c.target;
    if (t.head) {
        for (const char *table : {t.lines, t.head})
            cache->conn->execute(QStringLiteral("DELETE FROM %1 WHERE (%2 >= 'BX' AND %2 < 'BY') OR (%2 >= '20261215' AND %2 < '20261216')")
                                     .arg(QLatin1String(table), QLatin1String(t.key)));
    }
}

QPushButton *button(TdocForm *w, int b) { return b == 1 ? w->b1 : b == 2 ? w->b2 : b == 3 ? w->b3 : w->b4; }

void addConversion(const Convert &c, bool pg)
{
    static int serial = 0;
    Operation op{std::string(c.what) + ", 100 lines (" + c.window + ")", pg ? "< 150 ms" : "< 50 ms", pg ? 150.0 : 50.0, 0, nullptr, 0, 5};
    op.setup = [&c] {
        const Kind &k = kind(c.window);
        removeTargets(c);
        TdocForm *w = standing(k, 1);
        // every run converts as for the first time: the source's counter cleared
        const QString counter = w->doc.conversions[size_t(c.button - 1)].counterField;
        if (!counter.isEmpty())
            run(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 = '%4'").arg(QLatin1String(k.head), counter, QLatin1String(k.key), docKey(k)));
        w->ReadAgain();
        const bool autoNumber = w->doc.conversions[size_t(c.button - 1)].autoNumber;
        const QString number = QStringLiteral("BX%1").arg(++serial, 6, 10, QLatin1Char('0'));
        ctx().modals->onNext([number, autoNumber](QWidget *d) {
            auto *n = qobject_cast<Tnumber *>(d);
            if (!n) return int(mrCancel);
            if (!autoNumber) n->num->setText(number);
            n->okClick();
            return int(mrOk);
        });
        ctx().boxes->clear();
    };
    op.run = [&c] {
        TdocForm *w = open()[docKey(kind(c.window))];
        button(w, c.button)->click();
        ctx().modals->clearPending();
        // a conversion may name what it met on the way (a line's stock): only its last word counts
        const QString said = ctx().boxes->lastText();
        ctx().boxes->clear();
        if (said != QStringLiteral("转 单 成 功 !!")) throw DbError(QString::fromUtf8(c.what) + QStringLiteral(": ") + said);
    };
    op.boundSetup = [&c] { documentOnFile(kind(c.window)); };
    op.bound = [&c] {
        // the source's lines read; a target header and a line per source line written,
        // and the source's header
        const Kind &k = kind(c.window);
        const bool products = hasProducts(k);
        QSqlQuery l(benchDb());
        l.setForwardOnly(true);
        l.exec(QStringLiteral("select * from %1 where %2 = '%3'").arg(QLatin1String(k.lines), QLatin1String(k.key), docKey(k)));
        const int pds = l.record().indexOf(QStringLiteral("pds_id"));
        QStringList lineProducts;
        while (l.next()) lineProducts << (products ? l.value(pds).toString() : QString());
        const Target &t = c.target;
        const QString key = QStringLiteral("BXBOUND");
        cache->conn->beginTrans();
        if (t.head) run(QStringLiteral("INSERT INTO %1 (%2) VALUES ('%3')").arg(QLatin1String(t.head), QLatin1String(t.key), key));
        QSqlQuery d(benchDb());
        d.prepare(QStringLiteral("INSERT INTO %1 (%2, pds_id) VALUES (?, ?)").arg(QLatin1String(t.lines), QLatin1String(t.key)));
        for (const QString &p : lineProducts) {
            d.bindValue(0, key);
            d.bindValue(1, p);
            exec(d);
        }
        run(QStringLiteral("UPDATE %1 SET post = post WHERE %2 = '%3'").arg(QLatin1String(k.head), QLatin1String(k.key), docKey(k)));
        cache->conn->commitTrans();
        run(QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'").arg(QLatin1String(t.lines), QLatin1String(t.key), key));
        if (t.head) run(QStringLiteral("DELETE FROM %1 WHERE %2 = '%3'").arg(QLatin1String(t.head), QLatin1String(t.key), key));
    };
    op.teardown = [&c] { removeTargets(c); };
    AddOperation(op);
}

// The issue is made from a requirement whose order has its dispatches: an order of a
// hundred products of one level is dispatched and exploded first (not timed), as the
// clerk does, and the requirement it made is issued.
void addIssueConversion(bool pg)
{
    static const QString need = QStringLiteral("BXNEED0001");
    static QPointer<Tned> w;
    Operation op{"requirement to issue, 100 lines of order (Tned)", pg ? "< 150 ms" : "< 50 ms", pg ? 150.0 : 50.0, 0, nullptr, 0, 5};
    auto issues = [] {
        cache->conn->execute(QStringLiteral("DELETE FROM PRE_D WHERE pre_m_id IN (SELECT pre_m_id FROM PRE_M WHERE ned_m_id = '%1')").arg(need));
        cache->conn->execute(QStringLiteral("DELETE FROM PRE_M WHERE ned_m_id = '%1'").arg(need));
    };
    auto clean = [issues] {
        const QString order = docKey(oneLevelOrder());
        issues();
        for (const QString &sql : {QStringLiteral("DELETE FROM NED_D WHERE ned_m_id = '%1'").arg(need), QStringLiteral("DELETE FROM NED_M WHERE ned_m_id = '%1'").arg(need),
                                   QStringLiteral("DELETE FROM PAIGONG_INCLUDE WHERE pur_m_id IN (SELECT pur_m_id FROM PAIGONG_M WHERE ord_m_id = '%1')").arg(order),
                                   QStringLiteral("DELETE FROM PAIGONG_D WHERE ord_m_id = '%1'").arg(order), QStringLiteral("DELETE FROM PAIGONG_M WHERE ord_m_id = '%1'").arg(order),
                                   QStringLiteral("DELETE FROM PAIGONG_TEMP WHERE ord_m_id = '%1'").arg(order)})
            cache->conn->execute(sql);
    };
    op.setup = [clean, issues] {
        static bool made = false;
        if (!made) {
            clean();
            const Kind &k = oneLevelOrder();
            TdocForm *o = standing(k, 1);
            run(QStringLiteral("UPDATE ORD_M SET pln = NULL, pai = NULL WHERE ord_m_id = '%1'").arg(docKey(k)));
            o->ReadAgain();
            for (int b : {3, 2}) {
                ctx().modals->onNext([b](QWidget *d) {
                    auto *n = qobject_cast<Tnumber *>(d);
                    if (!n) return int(mrCancel);
                    if (b == 2) n->num->setText(need);
                    n->okClick();
                    return int(mrOk);
                });
                ctx().boxes->clear();
                button(o, b)->click();
                ctx().modals->clearPending();
                check(ctx().boxes->lastText() == QStringLiteral("转 单 成 功 !!"), QStringLiteral("the order's conversions: ") + ctx().boxes->lastText());
                ctx().boxes->clear();
            }
            made = true;
        }
        issues();
        cache->conn->execute(QStringLiteral("UPDATE NED_M SET pre = NULL WHERE ned_m_id = '%1'").arg(need));
        if (!w) {
            w = new Tned(nullptr);
            w->create();
            w->show();
        }
        searchFor(w, need);
        check(w->ned_m->locate(QStringLiteral("ned_m_id"), need), QStringLiteral("requirement not reached"));
        if (w->ned_m->fieldByName(QStringLiteral("post"))->asString() != QLatin1String("1")) w->post_b->click();
        expectNoMessage("requirement approval");
        ctx().modals->onNext([](QWidget *d) {
            auto *n = qobject_cast<Tnumber *>(d);
            if (!n) return int(mrCancel);
            n->okClick();
            return int(mrOk);
        });
        ctx().boxes->clear();
    };
    op.run = [] {
        w->b3->click();
        ctx().modals->clearPending();
        const QString said = ctx().boxes->lastText();
        ctx().boxes->clear();
        if (said == QStringLiteral("转 单 成 功 !!")) return;
        // what the dispatches name that the requirement lacks
        QSqlQuery q(benchDb());
        q.exec(QStringLiteral("select distinct pds_id from PAIGONG_D where sort = 1 and ord_m_id = '%1' and pds_id not in "
                              "(select pds_id from NED_D where ned_m_id = '%2')").arg(docKey(oneLevelOrder()), need));
        QStringList lacking;
        while (q.next() && lacking.size() < 5) lacking << q.value(0).toString();
        throw DbError(QStringLiteral("no issue made: ") + said + QStringLiteral(" (not in the requirement: ") + lacking.join(QLatin1Char(',')) +
                      QStringLiteral(")"));
    };
    op.bound = [] {
        // the requirement's lines and the dispatches' first steps read; an issue header and a line per material written
        const QString order = docKey(oneLevelOrder());
        readAll(QStringLiteral("select * from NED_D where ned_m_id = '%1'").arg(need));
        readAll(QStringLiteral("select * from PAIGONG_D where sort = 1 and ord_m_id = '%1'").arg(order));
        QSqlQuery l(benchDb());
        l.exec(QStringLiteral("select pds_id from NED_D where ned_m_id = '%1'").arg(need));
        QStringList materials;
        while (l.next()) materials << l.value(0).toString();
        cache->conn->beginTrans();
        run(QStringLiteral("INSERT INTO PRE_M (pre_m_id, ord_m_id) VALUES ('BXBOUND', '%1')").arg(order));
        QSqlQuery d(benchDb());
        d.prepare(QStringLiteral("INSERT INTO PRE_D (pre_m_id, pds_id, qty) VALUES ('BXBOUND', ?, 1)"));
        for (const QString &m : materials) {
            d.bindValue(0, m);
            exec(d);
        }
        run(QStringLiteral("UPDATE NED_M SET pre = pre WHERE ned_m_id = '%1'").arg(need));
        cache->conn->commitTrans();
        run(QStringLiteral("DELETE FROM PRE_D WHERE pre_m_id = 'BXBOUND'"));
        run(QStringLiteral("DELETE FROM PRE_M WHERE pre_m_id = 'BXBOUND'"));
    };
    op.teardown = [clean] {
        if (w) delete w.data();
        clean();
    };
    AddOperation(op);
}

// ------------------------------------------------------------------ query windows

// A query window as its menu item opens it: maximised in the main window. Each is
// timed twice: its first screen of rows shown, and its whole result read.
template <class W>
W *queryWindow(QPointer<W> &keep)
{
    if (!keep) keep = qobject_cast<W *>(openFromMenu(W::staticMetaObject.className()));
    if (!keep) throw DbError(QStringLiteral("no query window"));
    return keep.data();
}

template <class W>
void addQuery(const char *name, QPointer<W> &keep)
{
    auto window = [&keep] {
        const bool fresh = !keep;
        W *w = queryWindow(keep);
        if (fresh) {
            // this year's lines: the first date range from the first to the last day
            const QueryDateRange &r = w->settings().ranges.first();
            w->picker(r.from)->setDateValue(QDate(benchToday().year(), 1, 1));
            w->picker(r.to)->setDateValue(QDate(benchToday().year(), 12, 31));
        }
        return w;
    };
    AddOperation({std::string("query window ") + name + " over a year of lines, first screen shown", "< 300 ms", 300, 0, nullptr, 0, 5,
                  [window] { window()->result->close(); },
                  [window] {
                      W *w = window();
                      w->BitBtn1Click();
                      expectNoMessage("query");
                      deliverPosted();
                      paintScreen();
                      check(w->result->active() && w->result->displayRowCount() > 0, QStringLiteral("the query found nothing"));
                  },
                  [window] { window(); }, [window] { readAll(window()->BuildStatement()); }});
    AddOperation({std::string("query window ") + name + " over a year of lines, whole result", "< 500 ms", 500, 0, nullptr, 0, 5,
                  [window] { window()->result->close(); },
                  [window] {
                      W *w = window();
                      w->BitBtn1Click();
                      expectNoMessage("query");
                      w->result->fetchAll();
                      deliverPosted();
                      paintScreen();
                      check(w->result->active() && w->result->recordCount() > 0, QStringLiteral("the query found nothing"));
                  },
                  [window] { window(); }, [window] { readAll(window()->BuildStatement()); }});
}

QPointer<Tquery_ord> queryOrd;
QPointer<Tquery_i_o> queryShipments;
QPointer<Tquery_pur> queryPurchases;
QPointer<Tquery_was> queryWaste;
QPointer<Tsafe> stockQuery;

void addStockQuery()
{
    auto window = [] { return queryWindow(stockQuery); };
    // the floor: the products and this year's stock summed per product, each read once
    auto bound = [window] {
        QString sum = QStringLiteral("first_qty");
        for (int m = 1; m <= 12; ++m) sum += QStringLiteral(" + qty_%1 - qty_%1o").arg(m, 2, 10, QLatin1Char('0'));
        readAll(QStringLiteral("select pds_id, sum(") + sum + QStringLiteral(") from STOCK where yy = '") + ctx().year +
                QStringLiteral("' group by pds_id"));
        readAll(QStringLiteral("select pds_id, pds_name, uni_id, stk_id, emp_id, save_qty, ord_qty, pur_mak from PDS where post = '1'"));
    };
    AddOperation({"stock query (Tsafe), every product, first screen shown", "< 300 ms", 300, 0, nullptr, 0, 5,
                  [window] { window()->pds->close(); },
                  [window] {
                      Tsafe *w = window();
                      w->BitBtn1Click();
                      expectNoMessage("stock query");
                      deliverPosted();
                      paintScreen();
                      check(w->pds->active() && w->pds->displayRowCount() > 0, QStringLiteral("the stock query found nothing"));
                  },
                  [window] { window(); }, bound});
    AddOperation({"stock query (Tsafe), every product, whole result", "< 500 ms", 500, 0, nullptr, 0, 5,
                  [window] { window()->pds->close(); },
                  [window] {
                      Tsafe *w = window();
                      w->BitBtn1Click();
                      expectNoMessage("stock query");
                      w->pds->fetchAll();
                      deliverPosted();
                      paintScreen();
                      check(w->pds->active() && w->pds->recordCount() > 0, QStringLiteral("the stock query found nothing"));
                  },
                  [window] { window(); }, bound});
}

} // namespace

void AddDocumentOperations()
{
    const bool pg = cache->conn->driver() == Driver::PostgreSQL;
    for (const Kind &k : kinds()) addOpening(k);
    addRepeatedOpening();
    addProductionRecords();
    // save, approval and withdrawal where no operation of their own times them already
    for (const char *w : {"Tned", "Tpur", "Tpre", "Ti_i", "Tinv", "Tp_i"}) addSave(kind(w), pg);
    for (const char *w : {"Tned", "Tpur", "Tpre", "Ti_i", "Tinv", "Tp_i"}) addPosting(kind(w), pg, true);
    for (const char *w : {"Tord", "Tned", "Tpur", "Tpre", "Ti_i", "Ti_o", "Tinv", "Tp_i", "Tar"}) addPosting(kind(w), pg, false);
    for (const Convert &c : conversions()) addConversion(c, pg);
    addIssueConversion(pg);
    addQuery("Tquery_ord", queryOrd);
    addQuery("Tquery_i_o", queryShipments);
    addQuery("Tquery_pur", queryPurchases);
    addQuery("Tquery_was", queryWaste);
    addStockQuery();
    // the copied documents go with the last operation
    Operations().back().teardown = [] {
        for (QWidget *w : std::initializer_list<QWidget *>{queryOrd, queryShipments, queryPurchases, queryWaste, stockQuery}) closeWindow(w);
        for (auto &w : open())
            if (w.second) {
                if (w.second->mode == QLatin1String("a") || w.second->mode == QLatin1String("m")) w.second->Cancel->click();
                delete w.second.data();
            }
        removeDocuments();
    };
}

} // namespace bench
