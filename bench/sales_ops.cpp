// The customer order's frames on an order of a hundred lines: its save, its
// approval and its conversion into a shipment; each with its bound, the same rows
// written and read with plain QSqlQuery.

#include "bench_context.h"
#include "generator.h"
#include "operations.h"

#include <datamodules.h>
#include <ned_unit.h>
#include <number_unit.h>
#include <ord_unit.h>
#include <paigong_unit.h>
#include <track_ord_unit.h>
#include <pub_unit.h>
#include <db/errors.h>

#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>

namespace bench {

namespace {

// The number of lines in each order and dispatch that the timed frames type and their bounds
// write. typeOrder compares its `lines` argument to this value to choose between orderedProduct
// and the finished goods.
constexpr int kLines = 100;

// Throws DbError with the given text when the condition is false, so a run that did not reach its
// expected state ends with an exception instead of returning normally.
void check(bool ok, const char *what)
{
    if (!ok) throw DbError(QString::fromUtf8(what));
}

// Runs a query that is already prepared and bound, and throws DbError with the driver's error text
// when exec fails, so a bound cannot return normally after a write that did not happen.
void exec(QSqlQuery &q)
{
    if (!q.exec()) throw DbError(q.lastError().text());
}

// The finished goods the orders list: the first products, which have stock and bills.
QString orderedProduct(int l) { return productCode(l); }

// A single order window is shared by every order operation and kept between runs. QPointer becomes
// null if the window is destroyed, and the next call then builds, creates and shows a fresh one. A
// reference is returned so callers always reach the live pointer.
QPointer<Tord> &window()
{
    static QPointer<Tord> w;
    if (!w) {
        w = new Tord(nullptr);
        w->create();
        w->show();
    }
    return w;
}

// The orders the benchmark makes all begin with "BO", so each run can take them away first.
void removeBenchOrders()
{
    // The delete order matters: the include rows are found through PAIGONG_M, so they must go
    // while those headers still exist, and every line table is cleared before its header.
    // Requirement rows are matched on their own BN key prefix rather than on the order.
    for (const char *sql : {"DELETE FROM PAIGONG_INCLUDE WHERE pur_m_id IN (SELECT pur_m_id FROM PAIGONG_M WHERE ord_m_id LIKE 'BO%')",
                            "DELETE FROM PAIGONG_D WHERE ord_m_id LIKE 'BO%'", "DELETE FROM PAIGONG_M WHERE ord_m_id LIKE 'BO%'",
                            "DELETE FROM PAIGONG_TEMP WHERE ord_m_id LIKE 'BO%'",
                            "DELETE FROM NED_D WHERE ned_m_id LIKE 'BN%'", "DELETE FROM NED_M WHERE ned_m_id LIKE 'BN%'",
                            "DELETE FROM I_O_D WHERE ord_m_id LIKE 'BO%'", "DELETE FROM I_O_M WHERE ord_m_id LIKE 'BO%'",
                            "DELETE FROM ORD_D WHERE ord_m_id LIKE 'BO%'", "DELETE FROM ORD_M WHERE ord_m_id LIKE 'BO%'"})
        cache->conn->execute(QString::fromLatin1(sql));
}

// Keys rise across the whole process and are zero-padded to six digits, so the first call gives
// BO000001 and the twelfth gives BO000012. The padding keeps string order equal to numeric order,
// which the bounds depend on when they pick max(ord_m_id) among the BO orders.
QString nextOrder()
{
    static int serial = 0;
    return QStringLiteral("BO%1").arg(++serial, 6, 10, QLatin1Char('0'));
}

// A new order typed into the window, not yet saved: a hundred lines of the first
// products, or `lines` lines of the finished goods (which have bills of materials).
void typeOrder(const QString &key, int lines = kLines)
{
    Tord *w = window();
    w->Add->click();
    // h reaches a field of the order header dataset, and l reaches a field of the current row of
    // the line dataset ord_d.
    auto h = [w](const char *f) { return w->ord_m->fieldByName(QLatin1String(f)); };
    auto l = [w](const char *f) { return w->ord_d->fieldByName(QLatin1String(f)); };
    h("ord_m_id")->setAsString(key);
    h("cus_id")->setAsString(customerCode(0));
    h("emp_id")->setAsString(employeeCode(0));
    // Every line is due thirty days after the benchmark's day, at midnight.
    const QDateTime due(benchToday().addDays(30), QTime(0, 0));
    // The finished goods are the first products/40 codes, with a minimum of one. With 4,000
    // products that is 100, so a 1,000-line order uses each of them ten times through i % 100.
    // With fewer than 40 products every line gets product 0.
    const int finished = std::max(1, ctx().products / 40);
    for (int i = 0; i < lines; ++i) {
        w->ord_d->append();
        // The full hundred-line order takes orderedProduct(i), which gives a different product on
        // each line. Any other line count cycles through the finished goods.
        l("pds_id")->setAsString(lines == kLines ? orderedProduct(i) : productCode(i % finished));
        l("qty")->setAsFloat(i % 9 + 1);
        l("price")->setAsFloat(2.5);
        l("ord_d_time")->setAsDateTime(due);
    }
    // Posting the line dataset closes the last typed row. The order itself stays unsaved until its
    // Post button is clicked.
    w->ord_d->post();
    expectNoMessage("order entry");
}

// A saved order, approved or not.
void savedOrder(bool approved, int lines = kLines)
{
    // Old bench orders are removed first, so when the run converts this order and the bounds
    // select max(ord_m_id) among the BO keys, this new order is the only one there.
    removeBenchOrders();
    typeOrder(nextOrder(), lines);
    // Post saves the order and post_b approves it, but only when asked. The shipment, requirement
    // and dispatch operations pass approved as true. The approval operation passes false because
    // its own run does the approving.
    window()->Post->click();
    expectNoMessage("order save");
    if (approved) window()->post_b->click();
    expectNoMessage("order approval");
}

void boundSave()
{
    // A fresh BO key is taken on each call, and save.boundSetup removes the BO orders of earlier
    // calls before the next one.
    const QString key = nextOrder();
    QSqlDatabase db = benchDb();
    cache->conn->beginTrans();
    QSqlQuery m(db);
    m.prepare(QStringLiteral("INSERT INTO ORD_M (ord_m_id, ord_m_time, cus_id, emp_id, key_man, key_date) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : QVariantList{key, QStringLiteral("2026-12-15 00:00:00"), customerCode(0), employeeCode(0),
                                          benchUser(), QStringLiteral("2026-12-15 10:00:00")})
        m.addBindValue(v);
    exec(m);
    QSqlQuery d(db);
    d.prepare(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, price, amount, ord_d_time, shengyu_qty, "
                             "cus_id, ord_m_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Each line re-adds all eleven values in column order, ending with the customer and the header
    // time so they match the header row.
    for (int i = 0; i < kLines; ++i) {
        const double qty = i % 9 + 1;
        for (const QVariant &v : QVariantList{key, orderedProduct(i), QStringLiteral("产品"), QStringLiteral("U01"), qty, 2.5,
                                              qty * 2.5, QStringLiteral("2027-01-14 00:00:00"), qty, customerCode(0),
                                              QStringLiteral("2026-12-15 00:00:00")})
            d.addBindValue(v);
        exec(d);
    }
    cache->conn->commitTrans();
}

// The same rows an approval changes, one plain update each.
void boundApproval()
{
    // Touches the same kinds of rows an approval of kLines lines does, all under one transaction:
    // each product's ord_qty is raised by its line quantity, each line is flagged, and then the
    // header is flagged. The line and header updates are keyed on BOUND, a key that no ORD_M row
    // written in this file is given.
    QSqlDatabase db = benchDb();
    cache->conn->beginTrans();
    QSqlQuery p(db);
    p.prepare(QStringLiteral("UPDATE PDS SET ord_qty = coalesce(ord_qty, 0) + ? WHERE pds_id = ?"));
    QSqlQuery d(db);
    d.prepare(QStringLiteral("UPDATE ORD_D SET post = '1' WHERE ord_m_id = ? AND pds_id = ?"));
    for (int i = 0; i < kLines; ++i) {
        p.bindValue(0, double(i % 9 + 1));
        p.bindValue(1, orderedProduct(i));
        exec(p);
        // The statements are prepared once, outside the loop. bindValue by position replaces both
        // parameters on every line.
        d.bindValue(0, QStringLiteral("BOUND"));
        d.bindValue(1, orderedProduct(i));
        exec(d);
    }
    QSqlQuery m(db);
    m.prepare(QStringLiteral("UPDATE ORD_M SET post = '1', post_man = ?, post_date = ? WHERE ord_m_id = ?"));
    m.addBindValue(benchUser());
    m.addBindValue(QStringLiteral("2026-12-15 10:00:00"));
    m.addBindValue(QStringLiteral("BOUND"));
    exec(m);
    cache->conn->commitTrans();
}

// The rows a shipment reads (the lines, each product's stock) and writes.
void boundShipment()
{
    QSqlDatabase db = benchDb();
    QSqlQuery lines(db);
    // A forward-only query lets the driver hand rows over one by one without keeping them for
    // scrolling back; this loop walks them only once.
    lines.setForwardOnly(true);
    // Reads the lines of the newest BO order on file, picked by the highest BO key.
    lines.exec(QStringLiteral("select * from ORD_D where ord_m_id = (select max(ord_m_id) from ORD_M where ord_m_id like 'BO%')"));
    int n = 0;
    while (lines.next()) ++n;
    QSqlQuery s(db);
    s.prepare(QStringLiteral("select * from STOCK where pds_id = ? and yy = ?"));
    QSqlQuery p(db);
    p.prepare(QStringLiteral("select * from PDS where pds_id = ?"));
    // For each of the hundred products, reads its stock rows for the context's year and its PDS
    // row. DoNotOptimize keeps each fetched value from being optimised away, so the rows are
    // really fetched.
    for (int i = 0; i < kLines; ++i) {
        s.bindValue(0, orderedProduct(i));
        s.bindValue(1, ctx().year);
        exec(s);
        while (s.next()) benchmark::DoNotOptimize(s.value(0));
        p.bindValue(0, orderedProduct(i));
        exec(p);
        while (p.next()) benchmark::DoNotOptimize(p.value(0));
    }
    // The writes share one transaction: a header under the fixed key BOUNDSHIP, one line per
    // product with quantity 1 and price 2.5, and the i_o flag on the BOUND header.
    cache->conn->beginTrans();
    QSqlQuery m(db);
    m.prepare(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, i_o_m_time, cus_id, emp_id, style) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : QVariantList{QStringLiteral("BOUNDSHIP"), QStringLiteral("BOUND"), QStringLiteral("2026-12-15 00:00:00"),
                                          customerCode(0), employeeCode(0), QStringLiteral("转发")})
        m.addBindValue(v);
    exec(m);
    QSqlQuery d(db);
    d.prepare(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, ord_m_id, pds_id, qty, price, amount, show_qty, shengyu_qty) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kLines; ++i) {
        for (const QVariant &v : QVariantList{QStringLiteral("BOUNDSHIP"), QStringLiteral("BOUND"), orderedProduct(i), 1.0, 2.5, 2.5, 1.0, 1.0})
            d.addBindValue(v);
        exec(d);
    }
    QSqlQuery c(db);
    c.prepare(QStringLiteral("UPDATE ORD_M SET i_o = '1' WHERE ord_m_id = ?"));
    c.addBindValue(QStringLiteral("BOUND"));
    exec(c);
    cache->conn->commitTrans();
    // The header and lines are deleted again after the commit so that the next call can insert the
    // fixed key BOUNDSHIP once more. These deletes run inside the bound function.
    QSqlQuery clean(db);
    clean.exec(QStringLiteral("DELETE FROM I_O_D WHERE i_o_m_id = 'BOUNDSHIP'"));
    clean.exec(QStringLiteral("DELETE FROM I_O_M WHERE i_o_m_id = 'BOUNDSHIP'"));
}

// The requirement's bound: the same two reads of the bills, and as many lines written
// as the last explosion made.
int &requirementLines()
{
    // The requirement run sets this from the line count of the requirement it made, and
    // boundRequirement reads it. Until a run has set it, the value is 0 and the bound writes only
    // its header.
    static int n = 0;
    return n;
}

void boundRequirement()
{
    // This subquery text is spliced into both reads so they select the bills of the newest BO
    // order.
    const QString order = QStringLiteral("(select max(ord_m_id) from ORD_M where ord_m_id like 'BO%')");
    // First level: the bill rows of every ordered product, each with its component's PDS columns.
    readAll(QStringLiteral("select BOM.bom_id, BOM.pds_id, BOM.qty, BOM.lost, PDS.pur_mak, PDS.ontime, PDS.uni_id, PDS.mak_id "
                           "from BOM left join PDS on PDS.pds_id = BOM.pds_id where BOM.bom_id in (select pds_id from ORD_D where ord_m_id = ") +
            order + QStringLiteral(")"));
    // Second level: the bills of those first-level components whose PDS.pur_mak equals the query's
    // filter, with the same columns as the first read.
    readAll(QStringLiteral("select BOM.bom_id, BOM.pds_id, BOM.qty, BOM.lost, PDS.pur_mak, PDS.ontime, PDS.uni_id, PDS.mak_id "
                           "from BOM left join PDS on PDS.pds_id = BOM.pds_id where BOM.bom_id in (select B.pds_id from BOM B join PDS P "
                           "on P.pds_id = B.pds_id where P.pur_mak = '制' and B.bom_id in (select pds_id from ORD_D where ord_m_id = ") +
            order + QStringLiteral("))"));
    QSqlDatabase db = benchDb();
    cache->conn->beginTrans();
    QSqlQuery m(db);
    m.prepare(QStringLiteral("INSERT INTO NED_M (ned_m_id, ord_m_id, ned_m_time, key_man) VALUES ('BNBOUND', 'BOUND', ?, ?)"));
    m.addBindValue(QStringLiteral("2026-12-15 00:00:00"));
    m.addBindValue(benchUser());
    exec(m);
    QSqlQuery d(db);
    d.prepare(QStringLiteral("INSERT INTO NED_D (ned_m_id, pds_id, ned_d_time, uni_id, mak_id, qty_st, qty, iou_qty, shengyu_qty) "
                             "VALUES ('BNBOUND', ?, ?, 'U01', ?, ?, ?, 0, ?)"));
    // Writes one line for each line of the last explosion, as productCode(i) from supplier 0, so
    // only the count matches the real requirement, not the products.
    for (int i = 0; i < requirementLines(); ++i) {
        for (const QVariant &v : QVariantList{productCode(i), QStringLiteral("2027-01-10 00:00:00"), supplierCode(0), 1.0, 1.05, 1.05})
            d.addBindValue(v);
        exec(d);
    }
    cache->conn->commitTrans();
    QSqlQuery clean(db);
    clean.exec(QStringLiteral("DELETE FROM NED_D WHERE ned_m_id = 'BNBOUND'"));
    clean.exec(QStringLiteral("DELETE FROM NED_M WHERE ned_m_id = 'BNBOUND'"));
}

// Runs an unprepared statement. On failure the DbError carries the driver's text, then ": ", then
// the SQL itself, so the failing statement can be seen.
void run(const QString &sql)
{
    QSqlQuery q(benchDb());
    if (!q.exec(sql)) throw DbError(q.lastError().text() + QStringLiteral(": ") + sql);
}

// The benchmark's day in the connection's date text. Every date that the requirement, purchase and
// tracking rows written below hold uses it.
QString benchDay() { return Connection::dateText(benchToday()); }

// ---- a requirement of a hundred lines, each material short and from its own supplier

const QString NeedKey = QStringLiteral("BNP0001");
// The order the fixed requirement names. Its purchase orders are found and removed by this key.
const QString NeedOrder = QStringLiteral("BOP0001");
// The number of requirement lines, and therefore also the number of purchase headers the bound
// writes.
constexpr int NeedLines = 100;

// Kept alive in the same way as window(): it is rebuilt only after the window is destroyed.
QPointer<Tned> &needWindow()
{
    static QPointer<Tned> w;
    if (!w) {
        w = new Tned(nullptr);
        w->create();
        w->show();
    }
    return w;
}

// The purchase orders of the last run go, so the order's prechecks pass again.
void removePurchases()
{
    // The lines go first, because they are found through the headers that name NeedOrder.
    run(QStringLiteral("DELETE FROM PUR_D WHERE pur_m_id IN (SELECT pur_m_id FROM PUR_M WHERE ord_m_id = '%1')").arg(NeedOrder));
    run(QStringLiteral("DELETE FROM PUR_M WHERE ord_m_id = '%1'").arg(NeedOrder));
}

// The purchase orders are removed on every call, but the requirement is written only on the first
// successful call in the process. Later calls return right after removePurchases and leave those
// rows in place.
void requirementOnFile()
{
    static bool done = false;
    removePurchases();
    if (done) return;
    // Clears any requirement under the fixed key, as left by an earlier process, before it is
    // inserted again.
    for (const char *sql : {"DELETE FROM NED_D WHERE ned_m_id = 'BNP0001'", "DELETE FROM NED_M WHERE ned_m_id = 'BNP0001'"})
        run(QString::fromLatin1(sql));
    // The header is written with post '1', the same value the approval checks in this file look
    // for, and with currency C01.
    run(QStringLiteral("INSERT INTO NED_M (ned_m_id, ord_m_id, ned_m_time, emp_id, cur_id, post) VALUES ('%1', '%2', '%3', '%4', 'C01', '1')")
            .arg(NeedKey, NeedOrder, benchDay(), employeeCode(0)));
    QSqlQuery d(benchDb());
    d.prepare(QStringLiteral("INSERT INTO NED_D (ned_m_id, pds_id, mak_id, uni_id, ned_d_time, qty_st, qty, iou_qty, shengyu_qty) "
                             "VALUES (?, ?, ?, 'U01', ?, 1000000, 1000000, 0, 1000000)"));
    for (int i = 0; i < NeedLines; ++i) {
        for (const QVariant &v : QVariantList{NeedKey, productCode(ctx().products / 5 + i), supplierCode(i), benchDay()}) d.addBindValue(v);
        exec(d);
    }
    // done is set only after every line is in. If a call fails partway, the next call deletes the
    // rows and writes them all again.
    done = true;
}

// The same rows with plain statements: today's numbers and the suppliers read once,
// then a hundred headers and their lines written in one transaction.
void boundPurchase()
{
    // First the bound reads the purchase numbers that have the fixed date prefix, then the
    // requirement's lines ordered by supplier (an empty supplier sorts first), then each supplier
    // those lines name, joined to SEN.
    readAll(QStringLiteral("select pur_m_id from PUR_M where pur_m_id like '20261215%'"));
    readAll(QStringLiteral("select * from NED_D where ned_m_id = '%1' order by coalesce(mak_id, ''), row_key").arg(NeedKey));
    readAll(QStringLiteral("select MAK.mak_id, MAK.emp_id, MAK.sen_id, MAK.contact_1, SEN.name1 from MAK left join SEN on SEN.sen_id = MAK.sen_id "
                           "where MAK.mak_id in (select mak_id from NED_D where ned_m_id = '%1')").arg(NeedKey));
    QSqlDatabase db = benchDb();
    cache->conn->beginTrans();
    QSqlQuery m(db), d(db);
    m.prepare(QStringLiteral("INSERT INTO PUR_M (pur_m_id, key_man, key_date, pur_m_time, pln_m_id, ord_m_id, mak_id, cur_id, emp_id) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, 'C01', ?)"));
    d.prepare(QStringLiteral("INSERT INTO PUR_D (pur_m_id, pds_id, pur_d_time, uni_id, qty, i_i_qty, shengyu_qty, mak_id, pur_m_time) "
                             "VALUES (?, ?, ?, 'U01', 999000, 0, 999000, ?, ?)"));
    // Writes one header per requirement line, numbered BOUNDP0000 to BOUNDP0099. Header i is for
    // supplier i and holds that line's product with 999000 ordered.
    for (int i = 0; i < NeedLines; ++i) {
        const QString number = QStringLiteral("BOUNDP%1").arg(i, 4, 10, QLatin1Char('0'));
        for (const QVariant &v : QVariantList{number, benchUser(), benchDay(), benchDay(), NeedKey, QStringLiteral("BOUNDP"), supplierCode(i),
                                              employeeCode(0)})
            m.addBindValue(v);
        exec(m);
        for (const QVariant &v : QVariantList{number, productCode(ctx().products / 5 + i), benchDay(), supplierCode(i), benchDay()})
            d.addBindValue(v);
        exec(d);
    }
    cache->conn->commitTrans();
    // These headers carry ord_m_id BOUNDP rather than NeedOrder, so removePurchases does not reach
    // them. The bound removes them itself by key prefix, lines first.
    run(QStringLiteral("DELETE FROM PUR_D WHERE pur_m_id LIKE 'BOUNDP%'"));
    run(QStringLiteral("DELETE FROM PUR_M WHERE pur_m_id LIKE 'BOUNDP%'"));
}

// ---- an order with fifty documents made from it, tracked

const QString TrackOrder = QStringLiteral("BOT0001");

// Kept alive in the same way as window(): it is rebuilt only after the window is destroyed.
QPointer<Ttrack_ord> &trackWindow()
{
    static QPointer<Ttrack_ord> w;
    if (!w) {
        w = new Ttrack_ord(nullptr);
        w->create();
        w->show();
    }
    return w;
}

// Ten shipments, five requirements, ten purchase orders, five receipts, five returns,
// five issues and five dispatches of four lines each, and five daily reports,
// inspections and production returns: fifty documents.
void trackedOrderOnFile()
{
    // Runs once per process. The first setup writes the documents and the order, and later runs
    // track those same rows.
    static bool done = false;
    if (done) return;
    const QString o = TrackOrder;
    // Each kind names its header table, key column, line table, key prefix and how many documents
    // to make. Every document gets the id prefix plus n and four lines.
    struct Kind { const char *head, *key, *lines, *prefix; int count; };
    const Kind kinds[] = {{"I_O_M", "i_o_m_id", "I_O_D", "BTS", 10}, {"NED_M", "ned_m_id", "NED_D", "BTN", 5},
                          {"PUR_M", "pur_m_id", "PUR_D", "BTU", 10}, {"I_I_M", "i_i_m_id", "I_I_D", "BTR", 5},
                          {"O_I_M", "o_i_m_id", "O_I_D", "BTB", 5},  {"PRE_M", "pre_m_id", "PRE_D", "BTI", 5},
                          {"PAIGONG_M", "pur_m_id", "PAIGONG_D", "BTW", 5}};
    for (const Kind &k : kinds) {
        // Rows left under the prefix are removed first, lines before the header. The line table is
        // filtered on the header's key column, so each line table must hold that column.
        run(QStringLiteral("DELETE FROM %1 WHERE %2 LIKE '%3%'").arg(QLatin1String(k.lines), QLatin1String(k.key), QLatin1String(k.prefix)));
        run(QStringLiteral("DELETE FROM %1 WHERE %2 LIKE '%3%'").arg(QLatin1String(k.head), QLatin1String(k.key), QLatin1String(k.prefix)));
        for (int n = 0; n < k.count; ++n) {
            // Ids are the prefix plus an unpadded n: BTS0 to BTS9 for the shipments and BTN0 to
            // BTN4 for the requirements.
            const QString id = QLatin1String(k.prefix) + QString::number(n);
            run(QStringLiteral("INSERT INTO %1 (%2, ord_m_id) VALUES ('%3', '%4')").arg(QLatin1String(k.head), QLatin1String(k.key), id, o));
            // The four lines hold products 0 to 3 with quantities 1 to 4.
            for (int l = 0; l < 4; ++l)
                run(QStringLiteral("INSERT INTO %1 (%2, pds_id, uni_id, qty) VALUES ('%3', '%4', 'U01', %5)")
                        .arg(QLatin1String(k.lines), QLatin1String(k.key), id, productCode(l), QString::number(l + 1)));
        }
    }
    // The STA_D, P_I_D and P_O_D lines are matched by the order and their headers by prefix. The
    // order itself goes last and is written again below.
    for (const char *sql : {"DELETE FROM STA_D WHERE ord_m_id = 'BOT0001'", "DELETE FROM P_I_D WHERE ord_m_id = 'BOT0001'",
                            "DELETE FROM P_O_D WHERE ord_m_id = 'BOT0001'", "DELETE FROM STA_M WHERE sta_m_id LIKE 'BTD%'",
                            "DELETE FROM P_I_M WHERE p_i_m_id LIKE 'BTQ%'", "DELETE FROM P_O_M WHERE p_o_m_id LIKE 'BTT%'",
                            "DELETE FROM ORD_D WHERE ord_m_id = 'BOT0001'", "DELETE FROM ORD_M WHERE ord_m_id = 'BOT0001'"})
        run(QString::fromLatin1(sql));
    // Each of the five rounds writes one header with one line for the daily report, the inspection
    // and the production return. Round n uses product n, with quantities 5, 5 and 1 and department
    // D01.
    for (int n = 0; n < 5; ++n) {
        run(QStringLiteral("INSERT INTO STA_M (sta_m_id, dep_id) VALUES ('BTD%1', 'D01')").arg(n));
        run(QStringLiteral("INSERT INTO STA_D (sta_m_id, ord_m_id, pds_id, uni_id, sta_d_qty) VALUES ('BTD%1', '%2', '%3', 'U01', 5)")
                .arg(n).arg(o, productCode(n)));
        run(QStringLiteral("INSERT INTO P_I_M (p_i_m_id, dep_id) VALUES ('BTQ%1', 'D01')").arg(n));
        run(QStringLiteral("INSERT INTO P_I_D (p_i_m_id, ord_m_id, pds_id, uni_id, p_i_qty) VALUES ('BTQ%1', '%2', '%3', 'U01', 5)")
                .arg(n).arg(o, productCode(n)));
        run(QStringLiteral("INSERT INTO P_O_M (p_o_m_id, dep_id) VALUES ('BTT%1', 'D01')").arg(n));
        run(QStringLiteral("INSERT INTO P_O_D (p_o_m_id, ord_m_id, pds_id, uni_id, p_o_qty) VALUES ('BTT%1', '%2', '%3', 'U01', 1)")
                .arg(n).arg(o, productCode(n)));
    }
    run(QStringLiteral("INSERT INTO ORD_M (ord_m_id, ord_m_time, cus_id, emp_id) VALUES ('%1', '%2', '%3', '%4')")
            .arg(o, benchDay(), customerCode(0), employeeCode(0)));
    for (int l = 0; l < 5; ++l)
        run(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, uni_id, qty, ord_d_time) VALUES ('%1', '%2', 'U01', 10, '%3')")
                .arg(o, productCode(l), benchDay()));
    // Loads the order into the tracking window's ord_m through sel_ORD_M_track, so the window's
    // button tracks BOT0001. This happens before done is set.
    OpenSQL(trackWindow()->ord_m, Format(sel_ORD_M_track, {o}));
    done = true;
}

// The tracking's reads and its stored text with plain statements.
void boundTracking()
{
    // Fills every tracking query with the order key and hands each one to readAll.
    const QString o = TrackOrder;
    for (const QString &sql : {track_I_O_M, track_I_O_D, track_NED_M, track_PUR_M, track_PUR_D, track_I_I_M, track_I_I_D, track_O_I_M,
                               track_O_I_D, track_PRE_M, track_PRE_D, track_PAIGONG_M, track_PAIGONG_D, track_STA_D, track_P_I_D,
                               track_P_O_D})
        readAll(Format(sql, {o}));
    // The queries keyed by a document rather than by the order take the first document of their
    // kind: BTN0, BTD0, BTQ0 and BTT0.
    readAll(Format(track_NED_D, {QStringLiteral("BTN0")}));
    readAll(Format(track_STA_M, {QStringLiteral("BTD0")}));
    readAll(Format(track_P_I_M, {QStringLiteral("BTQ0")}));
    readAll(Format(track_P_O_M, {QStringLiteral("BTT0")}));
    // Runs del_TRACK_ORD and then stores Memo1's current text as a single TRACK_ORD row, so the
    // bound writes as much text as the last tracking run left in the window.
    run(del_TRACK_ORD);
    QSqlQuery q(benchDb());
    q.prepare(QStringLiteral("INSERT INTO TRACK_ORD (memo) VALUES (?)"));
    q.addBindValue(trackWindow()->Memo1->toPlainText());
    exec(q);
}

// ---- work dispatches

// The dispatches the benchmark types all begin with "BW".
void removeBenchDispatches()
{
    // Deletes include rows, then lines, then headers, all by the BW key prefix. The bound's
    // BWBOUND rows match that prefix too.
    for (const char *sql : {"DELETE FROM PAIGONG_INCLUDE WHERE pur_m_id LIKE 'BW%'", "DELETE FROM PAIGONG_D WHERE pur_m_id LIKE 'BW%'",
                            "DELETE FROM PAIGONG_M WHERE pur_m_id LIKE 'BW%'"})
        cache->conn->execute(QString::fromLatin1(sql));
}

// Uses its own counter, apart from nextOrder's, giving BW000001, BW000002 and so on.
QString nextDispatch()
{
    static int serial = 0;
    return QStringLiteral("BW%1").arg(++serial, 6, 10, QLatin1Char('0'));
}

// Kept alive in the same way as window(): it is rebuilt only after the window is destroyed.
QPointer<Tpaigong> &dispatchWindow()
{
    static QPointer<Tpaigong> w;
    if (!w) {
        w = new Tpaigong(nullptr);
        w->create();
        w->show();
    }
    return w;
}

// An order of the generated books the dispatches name.
QString someOrder()
{
    // Looked up once and then cached: the lowest key among orders whose keys do not begin with BO.
    // If no such order exists, min yields null, toString gives an empty string, and the lookup is
    // tried again on the next call.
    static QString order;
    if (order.isEmpty()) {
        QSqlQuery q(benchDb());
        q.exec(QStringLiteral("select min(ord_m_id) from ORD_M where ord_m_id not like 'BO%'"));
        if (q.next()) order = q.value(0).toString();
    }
    return order;
}

// A new dispatch of a hundred lines typed into the window, not yet saved.
void typeDispatch()
{
    // Bench dispatches are removed before typing, so each setup starts with no BW rows.
    removeBenchDispatches();
    Tpaigong *w = dispatchWindow();
    w->Add->click();
    auto h = [w](const char *f) { return w->paigong_m->fieldByName(QLatin1String(f)); };
    auto l = [w](const char *f) { return w->paigong_d->fieldByName(QLatin1String(f)); };
    h("pur_m_id")->setAsString(nextDispatch());
    h("ord_m_id")->setAsString(someOrder());
    h("emp_id")->setAsString(employeeCode(0));
    h("dep_id")->setAsString(QStringLiteral("D01"));
    const QDateTime due(benchToday().addDays(20), QTime(0, 0));
    for (int i = 0; i < kLines; ++i) {
        w->paigong_d->append();
        l("pds_id")->setAsString(productCode(i));
        l("pur_d_time")->setAsDateTime(due);
        l("pro_id")->setAsString(QStringLiteral("R%1").arg(i % 30 + 1, 3, 10, QLatin1Char('0')));
        l("ord_m_id")->setAsString(someOrder());
        // sort cycles through 1, 2 and 3. qty and shengyu_qty are both i % 9 + 1, as in the
        // orders.
        l("sort")->setAsInteger(i % 3 + 1);
        l("qty")->setAsFloat(i % 9 + 1);
        l("shengyu_qty")->setAsFloat(i % 9 + 1);
        l("price")->setAsFloat(1.5);
    }
    w->paigong_d->post();
    expectNoMessage("dispatch entry");
}

// A saved dispatch of a hundred lines, approved or not.
void savedDispatch(bool approved)
{
    // Types a fresh dispatch, saves it with Post, and approves it with post_b only when asked.
    typeDispatch();
    dispatchWindow()->Post->click();
    expectNoMessage("dispatch save");
    if (approved) dispatchWindow()->post_b->click();
    expectNoMessage("dispatch approval");
}

void boundDispatchSave()
{
    // The bench dispatches are removed inside the bound as well as in boundSetup, so this delete
    // runs as part of the bound together with its inserts.
    removeBenchDispatches();
    const QString key = nextDispatch();
    QSqlDatabase db = benchDb();
    cache->conn->beginTrans();
    QSqlQuery m(db);
    m.prepare(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id, ord_m_id, pur_m_time, dep_id, emp_id, key_man, key_date) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : QVariantList{key, someOrder(), QStringLiteral("2026-12-15 00:00:00"), QStringLiteral("D01"), employeeCode(0),
                                          benchUser(), QStringLiteral("2026-12-15 10:00:00")})
        m.addBindValue(v);
    exec(m);
    QSqlQuery d(db);
    d.prepare(QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, pds_name, uni_id, pur_d_time, pro_id, sort, qty, shengyu_qty, price) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kLines; ++i) {
        // Every line gets routing R001, where the window cycles through thirty routings. sort,
        // qty, shengyu_qty and price follow the same pattern typeDispatch uses.
        for (const QVariant &v : QVariantList{key, someOrder(), productCode(i), QStringLiteral("产品"), QStringLiteral("U01"),
                                              QStringLiteral("2027-01-04 00:00:00"), QStringLiteral("R001"), i % 3 + 1, double(i % 9 + 1),
                                              double(i % 9 + 1), 1.5})
            d.addBindValue(v);
        exec(d);
    }
    cache->conn->commitTrans();
}

// The one row an approval or a withdrawal writes.
void boundDispatchApproval()
{
    // A single header update keyed on BOUND, committed on its own. Both the approval operation and
    // the withdrawal operation use it, so their bounds are the same statement.
    cache->conn->beginTrans();
    QSqlQuery m(benchDb());
    m.prepare(QStringLiteral("UPDATE PAIGONG_M SET post = '1', post_man = ?, post_date = ? WHERE pur_m_id = ?"));
    m.addBindValue(benchUser());
    m.addBindValue(QStringLiteral("2026-12-15 10:00:00"));
    m.addBindValue(QStringLiteral("BOUND"));
    exec(m);
    cache->conn->commitTrans();
}

// What the last generation wrote, for its bound: work rows, dispatch lines and include rows.
struct Generated { int work = 0, lines = 0, includes = 0, headers = 0; };
// countGenerated fills this as the dispatch operation's boundSetup, and boundDispatchGeneration
// reads it. Every count is 0 until countGenerated has run.
Generated &generated()
{
    static Generated g;
    return g;
}

void countGenerated()
{
    // Counts the rows held under the newest BO order: work rows in PAIGONG_TEMP, dispatch lines
    // and headers, and the include rows of those headers.
    const QString order = QStringLiteral("(select max(ord_m_id) from ORD_M where ord_m_id like 'BO%')");
    auto one = [](const QString &sql) {
        QSqlQuery q(benchDb());
        q.exec(sql);
        // A query that returns no row counts as 0.
        return q.next() ? q.value(0).toInt() : 0;
    };
    Generated &g = generated();
    g.work = one(QStringLiteral("select count(*) from PAIGONG_TEMP where ord_m_id = ") + order);
    g.lines = one(QStringLiteral("select count(*) from PAIGONG_D where ord_m_id = ") + order);
    g.headers = one(QStringLiteral("select count(*) from PAIGONG_M where ord_m_id = ") + order);
    g.includes = one(QStringLiteral("select count(*) from PAIGONG_INCLUDE where pur_m_id in (select pur_m_id from PAIGONG_M where ord_m_id = ") +
                     order + QStringLiteral(")"));
}

// The generation's bound: the same reads of bills, routings and names, and as many
// work rows, dispatch lines and include rows written, one plain insert each.
void boundDispatchGeneration()
{
    // ordered selects the products on the newest BO order's lines. made selects the first-level
    // components that pass the pur_mak filter, and these become the second level of parents.
    const QString ordered = QStringLiteral("select pds_id from ORD_D where ord_m_id = (select max(ord_m_id) from ORD_M where ord_m_id like 'BO%')");
    const QString made = QStringLiteral("select B.pds_id from BOM B join PDS P on P.pds_id = B.pds_id where P.pur_mak = '制' and B.bom_id in (") +
                         ordered + QStringLiteral(")");
    // Reads the order's lines, then both levels of bills, then the routings of the ordered and
    // made products together through a union, then the ordered products' names.
    readAll(QStringLiteral("select * from ORD_D where ord_m_id = (select max(ord_m_id) from ORD_M where ord_m_id like 'BO%')"));
    for (const QString &parents : {ordered, made})
        readAll(QStringLiteral("select BOM.bom_id, BOM.pds_id, BOM.qty, BOM.uni_id, PDS.pur_mak, PDS.pds_name from BOM left join PDS "
                               "on PDS.pds_id = BOM.pds_id where BOM.bom_id in (") + parents + QStringLiteral(")"));
    readAll(QStringLiteral("select pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price from BOM_D where pds_id in (") + ordered +
            QStringLiteral(" union ") + made + QStringLiteral(")"));
    readAll(QStringLiteral("select pds_id, pds_name from PDS where pds_id in (") + ordered + QStringLiteral(")"));
    QSqlDatabase db = benchDb();
    const Generated &g = generated();
    cache->conn->beginTrans();
    QSqlQuery t(db);
    t.prepare(QStringLiteral("INSERT INTO PAIGONG_TEMP (ord_m_id, pds_id, bom_id, uni_id, pur_d_time, pro_id, sort, price, dep_id, qty, pro_memo) "
                             "VALUES ('BOUND', ?, ?, 'U01', '2027-01-14 00:00:00', 'R001', 1, 1.5, 'D01', 2, '按图加工')"));
    // Writes as many work rows as were counted. bom_id counts up through productCode(i), while
    // pds_id cycles through the first 250 codes.
    for (int i = 0; i < g.work; ++i) {
        t.bindValue(0, productCode(i % 250));
        t.bindValue(1, productCode(i));
        exec(t);
    }
    QSqlQuery m(db);
    m.prepare(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id, ord_m_id, pur_m_time, dep_id) VALUES (?, 'BOUND', '2026-12-15 00:00:00', 'D01')"));
    // Writes one header per counted header: BWBOUND0, BWBOUND1 and so on. All the lines and
    // include rows go under BWBOUND0.
    for (int i = 0; i < g.headers; ++i) {
        m.bindValue(0, QStringLiteral("BWBOUND%1").arg(i));
        exec(m);
    }
    QSqlQuery d(db);
    d.prepare(QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, pds_name, uni_id, pur_d_time, qty, pro_id, sort, price, dep_id, "
                             "i_i_p_qty, shengyu_qty, remark) VALUES ('BWBOUND0', 'BOUND', ?, '产品', 'U01', '2027-01-14 00:00:00', 2, 'R001', 1, 1.5, "
                             "'D01', 0, 2, '按图加工')"));
    for (int i = 0; i < g.lines; ++i) {
        d.bindValue(0, productCode(i));
        exec(d);
    }
    QSqlQuery inc(db);
    inc.prepare(QStringLiteral("INSERT INTO PAIGONG_INCLUDE (pur_m_id, bom_id, pds_id, qty, pro_id, sort, pds_name) "
                               "VALUES ('BWBOUND0', ?, ?, 2, 'R001', 1, '产品')"));
    for (int i = 0; i < g.includes; ++i) {
        inc.bindValue(0, productCode(i));
        inc.bindValue(1, productCode(i % 250));
        exec(inc);
    }
    cache->conn->commitTrans();
    // The bound's rows are removed again, children before parents. PAIGONG_M is deleted by the
    // BOUND order, so every BWBOUND header goes.
    QSqlQuery clean(db);
    clean.exec(QStringLiteral("DELETE FROM PAIGONG_TEMP WHERE ord_m_id = 'BOUND'"));
    clean.exec(QStringLiteral("DELETE FROM PAIGONG_INCLUDE WHERE pur_m_id = 'BWBOUND0'"));
    clean.exec(QStringLiteral("DELETE FROM PAIGONG_D WHERE pur_m_id = 'BWBOUND0'"));
    clean.exec(QStringLiteral("DELETE FROM PAIGONG_M WHERE ord_m_id = 'BOUND'"));
}

} // namespace

void AddSalesOperations()
{
    // The write goals depend on the driver: 150 ms on PostgreSQL and 50 ms otherwise. The
    // requirement goal is 1500 or 1000 ms, while tracking (200 ms) and dispatch generation (1000
    // ms) have the same goal on both drivers.
    const bool pg = cache->conn->driver() == Driver::PostgreSQL;
    const std::string writeTarget = pg ? "< 150 ms" : "< 50 ms";
    const double writeMs = pg ? 150.0 : 50.0;

    // The fields are set by position: name, target, targetMs, no rate goal, no pages function,
    // iterations 0 (as many as Google Benchmark wants) and five repetitions.
    Operation save{"save order with 100 lines (Tord)", writeTarget, writeMs, 0, nullptr, 0, 5};
    // Each timed save gets a freshly typed, unsaved order, so the typing stays out of the timing.
    save.setup = [] {
        removeBenchOrders();
        typeOrder(nextOrder());
    };
    save.run = [] {
        window()->Post->click();
        expectNoMessage("order save");
        // After Post, the window's mode must be "n"; any other mode throws.
        check(window()->mode == QLatin1String("n"), "order not saved");
    };
    // Only the bench orders are removed before the bound, because boundSave takes a new key of its
    // own.
    save.boundSetup = removeBenchOrders;
    save.bound = boundSave;
    AddOperation(save);

    Operation approve{"approve order with 100 lines (Tord)", writeTarget, writeMs, 0, nullptr, 0, 5};
    // Each run approves a newly saved order that is not yet approved.
    approve.setup = [] { savedOrder(false); };
    approve.run = [] {
        window()->post_b->click();
        expectNoMessage("order approval");
        check(window()->ord_m->fieldByName(QStringLiteral("post"))->asString() == QLatin1String("1"), "order not approved");
    };
    approve.bound = boundApproval;
    AddOperation(approve);

    Operation ship{"order with 100 lines to shipment (Tord)", writeTarget, writeMs, 0, nullptr, 0, 5};
    ship.setup = [] { savedOrder(true); };
    ship.run = [] {
        // The number dialog that the conversion opens is answered in advance. A Tnumber gets BS
        // plus the order key and is confirmed, while any other widget shown is cancelled.
        ctx().modals->onNext([](QWidget *d) {
            auto *n = qobject_cast<Tnumber *>(d);
            if (!n) return int(mrCancel);
            n->num->setText(QStringLiteral("BS") + window()->ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString());
            n->okClick();
            return int(mrOk);
        });
        window()->b4->click();
        ctx().modals->clearPending();
        // the conversion names each line's stock and says it is done: boxes expected here
        const bool done = !ctx().boxes->shown().isEmpty() && ctx().boxes->lastText() == QStringLiteral("转 单 成 功 !!");
        ctx().boxes->clear();
        check(done, "no shipment made");
    };
    ship.bound = boundShipment;
    AddOperation(ship);

    // the two-level explosion of a thousand lines of finished goods
    Operation need{"order with 1,000 lines to requirement (Tord)", pg ? "< 1500 ms" : "< 1000 ms", pg ? 1500.0 : 1000.0, 0, nullptr, 1, 3};
    need.setup = [] { savedOrder(true, 1000); };
    need.run = [] {
        ctx().modals->onNext([](QWidget *d) {
            auto *n = qobject_cast<Tnumber *>(d);
            if (!n) return int(mrCancel);
            n->num->setText(QStringLiteral("BN") + window()->ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString());
            n->okClick();
            return int(mrOk);
        });
        window()->b2->click();
        ctx().modals->clearPending();
        const bool done = ctx().boxes->lastText() == QStringLiteral("转 单 成 功 !!");
        ctx().boxes->clear();
        check(done, "no requirement made");
        // The line count of the requirement just made sizes the writes of boundRequirement.
        requirementLines() = m1->ned_d->recordCount();
    };
    need.bound = boundRequirement;
    AddOperation(need);

    Operation purchase{"requirement of 100 lines and suppliers to purchase orders (Tned)", writeTarget, writeMs, 0, nullptr, 0, 5};
    purchase.setup = [] {
        // The setup ensures the requirement is on file and its purchase orders are gone, then
        // searches the requirement into the Tned window.
        requirementOnFile();
        searchFor(needWindow(), NeedKey);
        expectNoMessage("requirement search");
    };
    purchase.run = [] {
        ctx().modals->onNext([](QWidget *d) {
            auto *n = qobject_cast<Tnumber *>(d);
            if (!n) return int(mrCancel);
            // The number dialog is confirmed with whatever number it shows.
            n->okClick();
            return int(mrOk);
        });
        needWindow()->b2->click();
        ctx().modals->clearPending();
        const bool done = ctx().boxes->lastText() == QStringLiteral("转 单 成 功 !!");
        // The last text is kept before the boxes are cleared, so a failure reports what was shown.
        const QString said = ctx().boxes->lastText();
        ctx().boxes->clear();
        if (!done) throw DbError(QStringLiteral("no purchase orders made: ") + said);
    };
    // The purchases are removed before the bound as well, so the bound starts from the same rows
    // the run does.
    purchase.boundSetup = removePurchases;
    purchase.bound = boundPurchase;
    AddOperation(purchase);

    Operation track{"order with 50 documents tracked (Ttrack_ord)", "< 200 ms", 200.0, 0, nullptr, 0, 5};
    // Writes the tracked order and its documents on the first call only.
    track.setup = trackedOrderOnFile;
    track.run = [] {
        trackWindow()->BitBtn1->click();
        expectNoMessage("order tracking");
        // BTS9 is the tenth shipment written, so finding it shows the tracking text reaches the
        // last of the shipments.
        check(trackWindow()->Memo1->toPlainText().contains(QStringLiteral("BTS9")), "the tracking text lacks a shipment");
    };
    track.bound = boundTracking;
    AddOperation(track);

    // the work dispatch's frames on a dispatch of a hundred lines (a few runs each: its
    // setup types a whole dispatch)
    Operation dispatchSave{"save dispatch with 100 lines (Tpaigong)", writeTarget, writeMs, 0, nullptr, 5, 5};
    dispatchSave.setup = typeDispatch;
    dispatchSave.run = [] {
        dispatchWindow()->Post->click();
        expectNoMessage("dispatch save");
        check(dispatchWindow()->mode == QLatin1String("n"), "dispatch not saved");
    };
    dispatchSave.boundSetup = removeBenchDispatches;
    dispatchSave.bound = boundDispatchSave;
    AddOperation(dispatchSave);

    Operation dispatchApprove{"approve dispatch with 100 lines (Tpaigong)", writeTarget, writeMs, 0, nullptr, 5, 5};
    dispatchApprove.setup = [] { savedDispatch(false); };
    dispatchApprove.run = [] {
        dispatchWindow()->post_b->click();
        expectNoMessage("dispatch approval");
        check(dispatchWindow()->paigong_m->fieldByName(QStringLiteral("post"))->asString() == QLatin1String("1"), "dispatch not approved");
    };
    dispatchApprove.bound = boundDispatchApproval;
    AddOperation(dispatchApprove);

    Operation dispatchWithdraw{"withdraw dispatch with 100 lines (Tpaigong)", writeTarget, writeMs, 0, nullptr, 5, 5};
    // The withdrawal needs a dispatch that is already approved. Success is post reading "0"
    // afterwards.
    dispatchWithdraw.setup = [] { savedDispatch(true); };
    dispatchWithdraw.run = [] {
        dispatchWindow()->post_o->click();
        expectNoMessage("dispatch withdrawal");
        check(dispatchWindow()->paigong_m->fieldByName(QStringLiteral("post"))->asString() == QLatin1String("0"), "dispatch not withdrawn");
    };
    dispatchWithdraw.bound = boundDispatchApproval;
    AddOperation(dispatchWithdraw);

    // the dispatches of a thousand lines of finished goods: two levels of bills and their routings
    Operation dispatch{"order with 1,000 lines to dispatches (Tord)", "< 1000 ms", 1000.0, 0, nullptr, 1, 3};
    dispatch.setup = [] { savedOrder(true, 1000); };
    dispatch.run = [] {
        ctx().modals->onNext([](QWidget *d) {
            auto *n = qobject_cast<Tnumber *>(d);
            if (!n) return int(mrCancel);
            n->okClick();
            return int(mrOk);
        });
        // b3 converts the order into dispatches, and the number dialog it opens is confirmed
        // unchanged.
        window()->b3->click();
        ctx().modals->clearPending();
        const bool done = ctx().boxes->lastText() == QStringLiteral("转 单 成 功 !!");
        const QString said = ctx().boxes->lastText();
        ctx().boxes->clear();
        if (!done) throw DbError(QStringLiteral("no dispatches made: ") + said);
    };
    dispatch.boundSetup = countGenerated;
    dispatch.bound = boundDispatchGeneration;
    AddOperation(dispatch);
}

} // namespace bench
