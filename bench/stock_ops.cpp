// The stock documents: a shipment of a hundred lines saved, approved (stock out, the
// products' ordered quantity and the order lines moved) and converted into an invoice;
// a receipt settlement of a hundred lines saved and approved; the wage calculation of
// a thousand employees; each with its bound in plain QSqlQuery, the same rows read and
// written.

#include "bench_context.h"
#include "generator.h"
#include "operations.h"

#include <datamodules.h>
#include <i_o_unit.h>
#include <number_unit.h>
#include <settle_unit.h>
#include <wag_unit.h>
#include <pub_unit.h>
#include <db/errors.h>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <QLineEdit>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bench {

namespace {

// Each shipment, receipt settlement and its bound carries this many lines. The four-digit keys
// built with arg below stay in their LIKE patterns even past 9999, because arg only pads and never
// cuts.
constexpr int Lines = 100;
// This is the one shipment that shipmentOnFile writes. Approval and conversion both work on it,
// and reach finds it in the window by this key.
const QString Shipment = QStringLiteral("SBA0001");
const QString Order = QStringLiteral("OBA0001");

// Turns a failed expectation into a DbError carrying the given text, so the step aborts instead of
// timing a wrong result.
void check(bool ok, const char *what)
{
    if (!ok) throw DbError(QString::fromUtf8(what));
}

// Runs a prepared query and throws its driver error text on failure. Qt's exec resets the
// positional bind index, so the loops below fill the placeholders from the first again on each
// pass with addBindValue.
void run(QSqlQuery &q)
{
    if (!q.exec()) throw DbError(q.lastError().text());
}

// Runs a statement with no binding. Callers splice values in with arg, which here are only the
// fixed keys of this file.
void exec(const QString &sql)
{
    QSqlQuery q(benchDb());
    if (!q.exec(sql)) throw DbError(q.lastError().text());
}

// The bench day as text in the connection's date format. Every date column written here uses it,
// so setup rows and bound rows share one day.
QString today() { return Connection::dateText(benchToday()); }
// The products of the lines: bought ones, each with its standard location.
QString lineProduct(int i) { return productCode(ctx().products / 5 + i); }

// A QPointer nulls itself if the window is destroyed, so window() then builds a new one instead of
// using a dangling pointer.
QPointer<Ti_o> win;
// Builds the shipment window once, creates and shows it so its buttons act as on screen, and hands
// back the same instance to every shipment operation. Its mode and current record therefore carry
// over from one operation's setup to the next.
Ti_o *window()
{
    if (!win) {
        win = new Ti_o(nullptr);
        win->create();
        win->show();
    }
    return win;
}

// The order and the "转发" shipment made from it, written once as the order's
// conversion writes them.
void shipmentOnFile()
{
    // The rows are written once per process. Later setups reuse them, and approval and conversion
    // bring the shipment to the state they need through the window.
    static bool done = false;
    if (done) return;
    // Lines go before their headers. The order and the shipment are rebuilt from nothing, so a run
    // that aborted earlier leaves no lines behind.
    for (const char *sql : {"DELETE FROM ORD_D WHERE ord_m_id = 'OBA0001'", "DELETE FROM ORD_M WHERE ord_m_id = 'OBA0001'",
                            "DELETE FROM I_O_D WHERE i_o_m_id = 'SBA0001'", "DELETE FROM I_O_M WHERE i_o_m_id = 'SBA0001'"})
        exec(QString::fromLatin1(sql));
    // The order header is written first so the order lines and the shipment can name it.
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('%1', '%2')").arg(Order, customerCode(0)));
    exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, i_o_m_time, cus_id, emp_id, style) VALUES ('%1', '%2', '%3', '%4', '%5', '转发')")
             .arg(Shipment, Order, today(), customerCode(0), employeeCode(0)));
    // Each order line is 50 ordered, 0 shipped and 50 remaining. Each shipment line ships 5 at
    // 2.5, so its amount is 12.5, and it carries the same order, date and product as its order
    // line.
    QSqlQuery o(benchDb()), d(benchDb());
    o.prepare(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, ord_d_time, qty, i_o_qty, shengyu_qty) VALUES (?, ?, ?, 50, 0, 50)"));
    d.prepare(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, ord_m_id, ord_d_time, pds_id, cus_id, qty, price, amount, ord_d_qty, show_qty, "
                             "already_qty, shengyu_qty) VALUES (?, ?, ?, ?, ?, 5, 2.5, 12.5, 50, 50, 0, 50)"));
    // Each of the hundred products gets one order line and one shipment line, both bound again on
    // each pass.
    for (int i = 0; i < Lines; ++i) {
        for (const QVariant &v : QVariantList{Order, lineProduct(i), today()}) o.addBindValue(v);
        run(o);
        for (const QVariant &v : QVariantList{Shipment, Order, today(), lineProduct(i), customerCode(0)}) d.addBindValue(v);
        run(d);
    }
    done = true;
}

// Brings the shipment window to the shipment and into the approval state asked for. The search
// only runs when the current header is not already the shipment, so repeated setups skip it.
void reach(bool approved)
{
    Ti_o *w = window();
    if (!w->i_o_m->active() || w->i_o_m->isEmpty() || w->i_o_m->fieldByName(QStringLiteral("i_o_m_id"))->asString() != Shipment) {
        searchFor(w, Shipment);
        check(w->i_o_m->locate(QStringLiteral("i_o_m_id"), Shipment), "shipment not reached");
    }
    // A post value of "1" marks the shipment approved. post_b approves and post_o withdraws, and a
    // button is clicked only when the state differs, so a call that finds the state already right
    // clicks nothing.
    const bool is = w->i_o_m->fieldByName(QStringLiteral("post"))->asString() == QLatin1String("1");
    if (is != approved) (approved ? w->post_b : w->post_o)->click();
    expectNoMessage("shipment approval");
}

void addSave()
{
    // One counter is shared by this operation's setup and bound, so every save gets a new key:
    // SBS0001, then SBS0002, and so on. clean removes all SBS shipments before each setup.
    static int serial = 0;
    auto clean = [] {
        exec(QStringLiteral("DELETE FROM I_O_D WHERE i_o_m_id LIKE 'SBS%'"));
        exec(QStringLiteral("DELETE FROM I_O_M WHERE i_o_m_id LIKE 'SBS%'"));
    };
    // The time budget is 150 ms on PostgreSQL and 50 ms on the other drivers.
    const bool pg = cache->conn->driver() == Driver::PostgreSQL;
    Operation op{"save shipment with 100 lines", pg ? "< 150 ms" : "< 50 ms", pg ? 150.0 : 50.0, 0, nullptr, 0, 5};
    // The setup opens a new document with Add and fills the header and the hundred lines outside
    // the timing, so only the Post click is timed.
    op.setup = [clean] {
        clean();
        Ti_o *w = window();
        w->Add->click();
        // Writes a field as text, as if it were typed into the window.
        auto set = [](DataSet *ds, const char *f, const QString &v) { ds->fieldByName(QLatin1String(f))->setAsString(v); };
        set(w->i_o_m, "i_o_m_id", QStringLiteral("SBS%1").arg(++serial, 4, 10, QLatin1Char('0')));
        set(w->i_o_m, "cus_id", customerCode(0));
        set(w->i_o_m, "emp_id", employeeCode(0));
        // Each line is appended first, and its product, quantity of 5 and price of 2.5 are set on
        // that new record.
        for (int i = 0; i < Lines; ++i) {
            w->i_o_d->append();
            set(w->i_o_d, "pds_id", lineProduct(i));
            set(w->i_o_d, "qty", QStringLiteral("5"));
            set(w->i_o_d, "price", QStringLiteral("2.5"));
        }
        expectNoMessage("shipment entry");
    };
    op.run = [] {
        window()->Post->click();
        expectNoMessage("shipment save");
        // A window back in mode "n" after Post is taken as proof that the save went through.
        check(window()->mode == QLatin1String("n"), "shipment not saved");
    };
    op.boundSetup = clean;
    // Writes the header and the hundred lines in one transaction, with the amount given already
    // worked out as 5 × 2.5 = 12.5. The header style is "补发", and the bench user and today fill
    // key_man and key_date.
    op.bound = [] {
        const QString key = QStringLiteral("SBS%1").arg(++serial, 4, 10, QLatin1Char('0'));
        cache->conn->beginTrans();
        QSqlQuery m(benchDb()), d(benchDb());
        m.prepare(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, i_o_m_time, cus_id, emp_id, style, key_man, key_date) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : QVariantList{key, today(), customerCode(0), employeeCode(0), QStringLiteral("补发"), benchUser(), today()})
            m.addBindValue(v);
        run(m);
        d.prepare(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, i_o_m_time, cus_id, pds_id, uni_id, qty, price, amount) VALUES (?, ?, ?, ?, ?, 5, 2.5, 12.5)"));
        for (int i = 0; i < Lines; ++i) {
            for (const QVariant &v : QVariantList{key, today(), customerCode(0), lineProduct(i), QStringLiteral("U01")}) d.addBindValue(v);
            run(d);
        }
        cache->conn->commitTrans();
    };
    AddOperation(op);
}

void addApproval()
{
    const bool pg = cache->conn->driver() == Driver::PostgreSQL;
    Operation op{"approve shipment with 100 lines", pg ? "< 150 ms" : "< 50 ms", pg ? 150.0 : 50.0, 0, nullptr, 0, 5};
    // The shipment is written if needed, then withdrawn if approved, so every timed run approves
    // it from the unapproved state.
    op.setup = [] {
        shipmentOnFile();
        reach(false);
    };
    op.run = [] {
        window()->post_b->click();
        expectNoMessage("shipment approval");
        // The run only counts once the header's post reads "1" after the click.
        check(window()->i_o_m->fieldByName(QStringLiteral("post"))->asString() == QLatin1String("1"), "shipment not approved");
    };
    op.boundSetup = [] { shipmentOnFile(); };
    // The bound needs only the rows on file; it does not depend on the window's approval state.
    op.bound = [] {
        // the lines and the stock rows read; each stock row and line written; the
        // products and the order lines in one statement each; the header
        cache->conn->beginTrans();
        QSqlQuery l(benchDb()), s(benchDb());
        l.prepare(QStringLiteral("select * from I_O_D where i_o_m_id = ?"));
        l.addBindValue(Shipment);
        run(l);
        // row_key and pds_id are kept for each line, so that every line and its stock row can be
        // updated one by one below.
        QVector<QPair<qint64, QString>> rows;
        const int key = l.record().indexOf(QStringLiteral("row_key")), pds = l.record().indexOf(QStringLiteral("pds_id"));
        while (l.next()) rows.append({l.value(key).toLongLong(), l.value(pds).toString()});
        // Reads this year's stock rows of the shipment's products. Each row is only walked, with
        // its first value passed to DoNotOptimize so the read is not dropped.
        s.prepare(QStringLiteral("select * from STOCK where yy = ? and pds_id in (select pds_id from I_O_D where i_o_m_id = ?)"));
        s.addBindValue(ctx().year);
        s.addBindValue(Shipment);
        run(s);
        while (s.next()) benchmark::DoNotOptimize(s.value(0));
        QSqlQuery us(benchDb()), ul(benchDb());
        // Stock is matched by product, by that product's stk_id and by year. Adding zero writes
        // the row while its quantity stays as generated, so every run writes the same figures
        // again.
        us.prepare(QStringLiteral("update STOCK set qty_12o = coalesce(qty_12o, 0) + 0 where pds_id = ? and stk_id = (select stk_id from PDS where pds_id = ?) and yy = ?"));
        // Each line is marked posted by its row_key, with already_qty written back unchanged.
        ul.prepare(QStringLiteral("update I_O_D set already_qty = already_qty + 0, post = '1' where row_key = ?"));
        for (const auto &r : rows) {
            for (const QVariant &v : QVariantList{r.second, r.second, ctx().year}) us.addBindValue(v);
            run(us);
            ul.addBindValue(r.first);
            run(ul);
        }
        // One statement covers every product of the shipment. It sums the shipment quantity per
        // product, and the factor 0 keeps ord_qty as it was.
        exec(QStringLiteral("update PDS set ord_qty = coalesce(ord_qty, 0) + 0 * coalesce((select sum(d.qty) from I_O_D d where d.i_o_m_id = '%1' "
                            "and d.pds_id = PDS.pds_id), 0) where pds_id in (select pds_id from I_O_D where i_o_m_id = '%1')").arg(Shipment));
        // The order lines are written in one statement, and the header is then written with its
        // own post value.
        exec(QStringLiteral("update ORD_D set i_o_qty = coalesce(i_o_qty, 0) + 0 where ord_m_id = '%1'").arg(Order));
        exec(QStringLiteral("update I_O_M set post = post where i_o_m_id = '%1'").arg(Shipment));
        cache->conn->commitTrans();
    };
    AddOperation(op);
}

void addConversion()
{
    // Invoice keys IBA0001, IBA0002 and so on come from this counter, shared by the setup and the
    // bound. clean removes every IBA invoice before each setup.
    static int serial = 0;
    auto clean = [] {
        exec(QStringLiteral("DELETE FROM INV_D WHERE inv_m_id LIKE 'IBA%'"));
        exec(QStringLiteral("DELETE FROM INV_M WHERE inv_m_id LIKE 'IBA%'"));
    };
    const bool pg = cache->conn->driver() == Driver::PostgreSQL;
    Operation op{"shipment to invoice, 100 lines", pg ? "< 150 ms" : "< 50 ms", pg ? 150.0 : 50.0, 0, nullptr, 0, 5};
    op.setup = [clean] {
        clean();
        shipmentOnFile();
        // Conversion starts from an approved shipment, so reach clicks post_b when the shipment is
        // not approved yet.
        reach(true);
        // each conversion counts itself on the shipment, in one character: every timed
        // run converts it as for the first time
        exec(QStringLiteral("update I_O_M set inv = NULL where i_o_m_id = '%1'").arg(Shipment));
        // Rereads the window so it sees the inv value cleared behind its back. Without this, the
        // window would keep the old value.
        window()->ReadAgain();
        // The next modal dialog is answered ahead of the click. A number dialog gets the new
        // invoice key and is confirmed, and any other dialog is cancelled.
        const QString number = QStringLiteral("IBA%1").arg(++serial, 4, 10, QLatin1Char('0'));
        ctx().modals->onNext([number](QWidget *d) {
            auto *n = qobject_cast<Tnumber *>(d);
            if (!n) return int(mrCancel);
            n->num->setText(number);
            n->okClick();
            return int(mrOk);
        });
    };
    op.run = [] {
        // b4 converts the shipment. Success is judged only by the text of the last message box,
        // and the boxes are cleared so the next run starts empty.
        window()->b4->click();
        const QString said = ctx().boxes->lastText();
        ctx().boxes->clear();
        if (said != QStringLiteral("转 单 成 功 !!")) throw DbError(QStringLiteral("invoice not made: ") + said);
    };
    op.boundSetup = clean;
    // The lines are read outside the transaction. The header and one invoice line per product,
    // each 5 × 2.5 = 12.5, are then written in one transaction, ending with the shipment's inv
    // written as it stands.
    op.bound = [] {
        const QString key = QStringLiteral("IBA%1").arg(++serial, 4, 10, QLatin1Char('0'));
        QSqlQuery l(benchDb());
        l.prepare(QStringLiteral("select * from I_O_D where i_o_m_id = ?"));
        l.addBindValue(Shipment);
        run(l);
        QVector<QString> products;
        const int pds = l.record().indexOf(QStringLiteral("pds_id"));
        while (l.next()) products.append(l.value(pds).toString());
        cache->conn->beginTrans();
        QSqlQuery m(benchDb()), d(benchDb());
        m.prepare(QStringLiteral("INSERT INTO INV_M (inv_m_id, inv_m_time, i_o_m_id, ord_m_id, cus_id, emp_id, style, key_man, key_date) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : QVariantList{key, today(), Shipment, Order, customerCode(0), employeeCode(0), QStringLiteral("转发"), benchUser(), today()})
            m.addBindValue(v);
        run(m);
        d.prepare(QStringLiteral("INSERT INTO INV_D (inv_m_id, pds_id, qty, price, amount) VALUES (?, ?, 5, 2.5, 12.5)"));
        for (const QString &p : products) {
            d.addBindValue(key);
            d.addBindValue(p);
            run(d);
        }
        exec(QStringLiteral("update I_O_M set inv = inv where i_o_m_id = '%1'").arg(Shipment));
        cache->conn->commitTrans();
    };
    AddOperation(op);
}

// ------------------------------------------------------------------ settlements

const QString SettledOrder = QStringLiteral("OBT0001");
// Maps line index 0 to 99 onto the shipment keys SBT0001 to SBT0100.
QString settledShipment(int i) { return QStringLiteral("SBT%1").arg(i + 1, 4, 10, QLatin1Char('0')); }
// The RB prefix puts this settlement under the same 'RB%' deletes as the saved RBS settlements.
const QString SettlementOnFile = QStringLiteral("RBA0001");

QPointer<Tar> arWin;
// Built once and reused like the shipment window, so the settlement operations share its mode and
// current record.
Tar *settlementWindow()
{
    if (!arWin) {
        arWin = new Tar(nullptr);
        arWin->create();
        arWin->show();
    }
    return arWin;
}

// A hundred shipments of one order to settle, and a settlement of all of them, written
// once as the window writes them.
void shipmentsToSettle()
{
    // Written once per process. The settlement lines pay 1000 each, with 200 prepaid, leaving 1000
    // − 200 = 800 as shengyu_pay.
    static bool done = false;
    if (done) return;
    for (const char *sql : {"DELETE FROM AR_D WHERE ar_m_id LIKE 'RB%'", "DELETE FROM AR_M WHERE ar_m_id LIKE 'RB%'",
                            "DELETE FROM I_O_M WHERE i_o_m_id LIKE 'SBT%'", "DELETE FROM ORD_M WHERE ord_m_id = 'OBT0001'"})
        exec(QString::fromLatin1(sql));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('%1', '%2')").arg(SettledOrder, customerCode(0)));
    QSqlQuery m(benchDb()), d(benchDb());
    m.prepare(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, i_o_m_time, cus_id, emp_id) VALUES (?, ?, ?, ?, ?)"));
    d.prepare(QStringLiteral("INSERT INTO AR_D (ar_m_id, i_o_m_id, ord_m_id, amount, pre_pay, shengyu_pay) VALUES (?, ?, ?, 1000, 200, 800)"));
    // Each pass writes one shipment header of the order and the settlement line that settles it.
    for (int i = 0; i < Lines; ++i) {
        for (const QVariant &v : QVariantList{settledShipment(i), SettledOrder, today(), customerCode(0), employeeCode(0)}) m.addBindValue(v);
        run(m);
        for (const QVariant &v : QVariantList{SettlementOnFile, settledShipment(i), SettledOrder}) d.addBindValue(v);
        run(d);
    }
    exec(QStringLiteral("INSERT INTO AR_M (ar_m_id, ar_m_time, cus_id, emp_id, cur_id) VALUES ('%1', '%2', '%3', '%4', 'RMB')")
             .arg(SettlementOnFile, today(), customerCode(0), employeeCode(0)));
    done = true;
}

// Removes every settlement, the SBT shipments and their order, using the same statements that
// shipmentsToSettle starts with.
void cleanSettlements()
{
    for (const char *sql : {"DELETE FROM AR_D WHERE ar_m_id LIKE 'RB%'", "DELETE FROM AR_M WHERE ar_m_id LIKE 'RB%'",
                            "DELETE FROM I_O_M WHERE i_o_m_id LIKE 'SBT%'", "DELETE FROM ORD_M WHERE ord_m_id = 'OBT0001'"})
        exec(QString::fromLatin1(sql));
}

void addSettlementSave()
{
    static int serial = 0;
    auto clean = [] {
        exec(QStringLiteral("DELETE FROM AR_D WHERE ar_m_id LIKE 'RBS%'"));
        exec(QStringLiteral("DELETE FROM AR_M WHERE ar_m_id LIKE 'RBS%'"));
    };
    const bool pg = cache->conn->driver() == Driver::PostgreSQL;
    Operation op{"save receipt settlement with 100 lines", pg ? "< 150 ms" : "< 50 ms", pg ? 150.0 : 50.0, 0, nullptr, 0, 5};
    // The hundred lines point at the shipments that shipmentsToSettle wrote, so the setup writes
    // those first.
    op.setup = [clean] {
        clean();
        shipmentsToSettle();
        Tar *w = settlementWindow();
        w->Add->click();
        auto set = [](DataSet *ds, const char *f, const QString &v) { ds->fieldByName(QLatin1String(f))->setAsString(v); };
        set(w->header, "ar_m_id", QStringLiteral("RBS%1").arg(++serial, 4, 10, QLatin1Char('0')));
        set(w->header, "cus_id", customerCode(0));
        set(w->header, "cur_id", QStringLiteral("RMB"));
        for (int i = 0; i < Lines; ++i) {
            w->lines->append();
            set(w->lines, "i_o_m_id", settledShipment(i));
            set(w->lines, "ord_m_id", SettledOrder);
            set(w->lines, "amount", QStringLiteral("1000"));
            set(w->lines, "pre_pay", QStringLiteral("200"));
        }
        expectNoMessage("settlement entry");
    };
    op.run = [] {
        settlementWindow()->Post->click();
        expectNoMessage("settlement save");
        // As with shipments, mode "n" after Post is taken to mean the settlement was saved.
        check(settlementWindow()->mode == QLatin1String("n"), "settlement not saved");
    };
    op.boundSetup = clean;
    // Writes the header and the hundred lines in one transaction, with shengyu_pay given already
    // worked out as 1000 − 200 = 800.
    op.bound = [] {
        const QString key = QStringLiteral("RBS%1").arg(++serial, 4, 10, QLatin1Char('0'));
        cache->conn->beginTrans();
        QSqlQuery m(benchDb()), d(benchDb());
        m.prepare(QStringLiteral("INSERT INTO AR_M (ar_m_id, ar_m_time, cus_id, emp_id, cur_id, key_man, key_date) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : QVariantList{key, today(), customerCode(0), employeeCode(0), QStringLiteral("RMB"), benchUser(), today()})
            m.addBindValue(v);
        run(m);
        d.prepare(QStringLiteral("INSERT INTO AR_D (ar_m_id, i_o_m_id, ord_m_id, amount, pre_pay, shengyu_pay) VALUES (?, ?, ?, 1000, 200, 800)"));
        for (int i = 0; i < Lines; ++i) {
            for (const QVariant &v : QVariantList{key, settledShipment(i), SettledOrder}) d.addBindValue(v);
            run(d);
        }
        cache->conn->commitTrans();
    };
    // Both settlement operations tear down everything the settlements touched.
    op.teardown = cleanSettlements;
    AddOperation(op);
}

void addSettlementApproval()
{
    const bool pg = cache->conn->driver() == Driver::PostgreSQL;
    Operation op{"approve receipt settlement with 100 lines", pg ? "< 150 ms" : "< 50 ms", pg ? 150.0 : 50.0, 0, nullptr, 0, 5};
    op.setup = [] {
        shipmentsToSettle();
        Tar *w = settlementWindow();
        // The search only runs when the window is not already showing the settlement on file in
        // browse mode.
        if (w->mode != QLatin1String("n") || !w->header->active() || w->header->isEmpty() ||
            w->header->fieldByName(QStringLiteral("ar_m_id"))->asString() != SettlementOnFile) {
            // A document still in add mode "a" or modify mode "m" is cancelled before searching.
            if (w->mode == QLatin1String("a") || w->mode == QLatin1String("m")) w->Cancel->click();
            searchFor(w, SettlementOnFile);
            check(w->header->locate(QStringLiteral("ar_m_id"), SettlementOnFile), "settlement not reached");
        }
        // An approved settlement is withdrawn first, so the timed run approves it again.
        if (w->header->fieldByName(QStringLiteral("post"))->asString() == QLatin1String("1")) w->post_o->click();
        expectNoMessage("settlement withdrawal");
    };
    op.run = [] {
        settlementWindow()->post_b->click();
        expectNoMessage("settlement approval");
        check(settlementWindow()->header->fieldByName(QStringLiteral("post"))->asString() == QLatin1String("1"), "settlement not approved");
    };
    op.boundSetup = [] { shipmentsToSettle(); };
    op.bound = [] {
        // the approval marks the header only
        cache->conn->beginTrans();
        QSqlQuery q(benchDb());
        q.prepare(QStringLiteral("update AR_M set post = '1', post_man = ?, post_date = ? where ar_m_id = ?"));
        for (const QVariant &v : QVariantList{benchUser(), today(), SettlementOnFile}) q.addBindValue(v);
        run(q);
        cache->conn->commitTrans();
    };
    op.teardown = cleanSettlements;
    AddOperation(op);
}

// ------------------------------------------------------------------ wages

constexpr int Employees = 1000;
// The piece-work sheet whose lines belong to the added piece-rate employees; removeAddedEmployees
// clears it.
const QString PieceSheet = QStringLiteral("SWB0001");
int payroll = 0;   // the employees on file once topped up (more than a thousand in books that have more)

QPointer<Twag> wagWin;
// Built once and reused like the other windows.
Twag *wageWindow()
{
    if (!wagWin) {
        wagWin = new Twag(nullptr);
        wagWin->create();
        wagWin->show();
    }
    return wagWin;
}

// Removes the piece-work lines first, then every added EW employee. Both the top-up and the
// teardown call it.
void removeAddedEmployees()
{
    exec(QStringLiteral("DELETE FROM SEM_D WHERE sem_m_id = '%1'").arg(PieceSheet));
    exec(QStringLiteral("DELETE FROM EMP WHERE emp_id LIKE 'EW%'"));
}

// The books' employees and as many more ("EW...") as make a thousand, every other one
// paid by the piece; each added piece-rate employee with piece-work in this month.
void thousandEmployees()
{
    static bool done = false;
    if (done) return;
    // Added rows from before are removed, so the count that follows covers only the books' own
    // employees.
    removeAddedEmployees();
    QSqlQuery c(benchDb());
    if (!c.exec(QStringLiteral("select count(*) from EMP")) || !c.next()) throw DbError(c.lastError().text());
    const int have = c.value(0).toInt();
    // For example, 640 employees on file gives 360 added ones, EW0001 to EW0360, and a payroll of
    // 1000. With 1000 or more on file, none are added and payroll is that count.
    payroll = std::max(have, Employees);
    QSqlQuery e(benchDb()), p(benchDb());
    e.prepare(QStringLiteral("INSERT INTO EMP (emp_id, name_ch, dep_id, style, month_in, hour_p, hour_m) VALUES (?, ?, 'D01', ?, 5000, 25, 20)"));
    p.prepare(QStringLiteral("INSERT INTO SEM_D (sem_m_id, sem_d_time, sem_d_day, emp_id, pds_id, qty, price, amount) VALUES (?, ?, '10', ?, ?, 100, 2.5, 250)"));
    cache->conn->beginTrans();
    for (int i = 0; i < Employees - have; ++i) {
        const QString code = QStringLiteral("EW%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        // Odd indexes are the piece-rate ones: EW0002, EW0004 and so on. With 360 added, that
        // makes 180 of them, each with one piece-work line of 100 × 2.5 = 250.
        const bool piece = i % 2;
        for (const QVariant &v : QVariantList{code, QStringLiteral("员工W%1").arg(i + 1), piece ? QStringLiteral("计件") : QStringLiteral("计时")})
            e.addBindValue(v);
        run(e);
        if (!piece) continue;
        // The line is dated the tenth of the bench month, so it falls within the month range the
        // bound reads.
        for (const QVariant &v : QVariantList{PieceSheet, Connection::dateText(QDate(benchToday().year(), benchToday().month(), 10)), code, productCode(0)})
            p.addBindValue(v);
        run(p);
    }
    cache->conn->commitTrans();
    done = true;
}

void addWageCalculation()
{
    // The budget is one second whatever the driver.
    Operation op{"wage calculation, 1,000 employees", "< 1000 ms", 1000.0, 0, nullptr, 0, 5};
    op.setup = [] {
        thousandEmployees();
        Twag *w = wageWindow();
        // A sheet left in add or modify mode is cancelled before a new one is begun.
        if (w->mode == QLatin1String("a") || w->mode == QLatin1String("m")) w->Cancel->click();
        w->Add->click();
        // the benchmark's user is no employee: the sheet is begun without one
        ctx().boxes->clear();
        // The currency is set as the only header field the setup fills.
        w->wag_m->fieldByName(QStringLiteral("cur_id"))->setAsString(QStringLiteral("RMB"));
        expectNoMessage("pay sheet entry");
    };
    op.run = [] {
        // Button1 calculates the sheet, which must then hold exactly one line per employee on
        // file.
        wageWindow()->Button1->click();
        check(wageWindow()->wag_d->recordCount() == payroll, "not every employee has a line");
        // piece-rate employees of the books without piece-work this month were warned
        for (const ShownMessage &m : ctx().boxes->shown())
            check(m.text == QStringLiteral("请注意:该员工的计件工资为0!"), "the wage calculation was refused");
        ctx().boxes->clear();
    };
    op.bound = [] {
        // The range runs from the first day of the bench month to its last; a 30-day month gives
        // days 1 to 30.
        const QDate from(benchToday().year(), benchToday().month(), 1), to(from.year(), from.month(), from.daysInMonth());
        // Reads the rows the calculation draws on: every employee, the departments, and the
        // piece-work amount per employee in the month.
        readAll(QStringLiteral("select * from EMP"));
        readAll(QStringLiteral("select dep_id, dep_name from DEP"));
        readAll(QStringLiteral("select emp_id, sum(amount) as amount from SEM_D where sem_d_time between '%1' and '%2' group by emp_id")
                    .arg(Connection::dateText(from), Connection::dateText(to)));
    };
    // An unsaved sheet is cancelled before the added employees are removed.
    op.teardown = [] {
        if (wagWin && (wagWin->mode == QLatin1String("a") || wagWin->mode == QLatin1String("m"))) wagWin->Cancel->click();
        removeAddedEmployees();
    };
    AddOperation(op);
}

} // namespace

// Registers the six operations in this order. The three shipment operations share one window, and
// each setup brings it to the state its run needs.
void AddStockDocumentOperations()
{
    addSave();
    addApproval();
    addConversion();
    addSettlementSave();
    addSettlementApproval();
    addWageCalculation();
}

} // namespace bench
