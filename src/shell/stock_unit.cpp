/*
 * Posts document quantities into the per-year stock ledger held by m0->stock, and derives on-hand
 * and available figures from it and from the product rows. Each single-line routine reopens the
 * ledger rows of product, location and year, edits or inserts a row, and writes it at once with
 * updateBatch. StockBatch instead reads a document's rows once and maps upper-cased product and
 * location keys to record numbers. It then posts every line in memory and writes them together in
 * write(), so its record numbers hold only while nothing else reopens m0->stock between its
 * constructor and write(). The figure routines add first_qty and the inbound months, less the
 * outbound months, then take save_qty and ord_qty from the product row; most of them reopen the
 * shared m0->stock, m0->pds or m0->stk.
 */
#include "stock_unit.h"
#include <db/format.h>
#include "datamodules.h"
#include "pub_unit.h"

#include <db/errors.h>
#include <sys/env.h>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Months 1 to 9 get a leading zero, so May names qty_05 and December qty_12.
QString twoDigits(int n) { return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n); }
// The :: reaches the global overload taking a year number, which the name declared here would
// otherwise hide.
QString yearText(const QDate &d) { return ::yearText(d.year()); }

// Callers treat an empty m0->stock as a missing ledger row; the statement text stays in
// OtherMsg.SqlText.
void openStock(const QString &pdsId, const QString &stkId, const QDate &date)
{
    OtherMsg.SqlText = Format(sel_STOCK, {pdsId, stkId, yearText(date)});
    OpenSQL(m0->stock, OtherMsg.SqlText);
}

// A new row of the product, location and year, named after its location.
void insertStockRow(const QString &pdsId, const QString &stkId, const QDate &date, const QString &column, double qty)
{
    DataSet *s = m0->stock;
    // The row is not posted here: every caller follows with updateBatch.
    s->insert();
    s->fieldByName(QStringLiteral("yy"))->setAsString(yearText(date));
    s->fieldByName(QStringLiteral("stk_id"))->setAsString(stkId);
    s->fieldByName(QStringLiteral("pds_id"))->setAsString(pdsId);
    s->fieldByName(column)->setAsFloat(qty);
    // Reopening m0->stk repoints that shared set to this location; an unknown location leaves
    // stk_name blank.
    OtherMsg.SqlText = Format(sel_STK, {stkId});
    OpenSQL(m0->stk, OtherMsg.SqlText);
    s->fieldByName(QStringLiteral("stk_name"))->setAsString(m0->stk->isEmpty() ? QString() : m0->stk->fieldByName(QStringLiteral("stk_name"))->asString());
}

// first_qty plus the twelve months in less out, of the current row.
double rowOnHand(DataSet *s)
{
    // For example, first_qty 10, qty_03 5 and qty_03o 2, with the other months 0, give 13.
    double total = s->fieldByName(QStringLiteral("first_qty"))->asFloat();
    for (int m = 1; m <= 12; ++m) {
        total += s->fieldByName(QStringLiteral("qty_") + twoDigits(m))->asFloat();
        total -= s->fieldByName(QStringLiteral("qty_") + twoDigits(m) + QLatin1Char('o'))->asFloat();
    }
    return total;
}

// An unknown product gives 0. m0->pds stays on the product, so callers read ord_qty from the same
// row afterwards.
double productFigure(const QString &pdsId, const char *column)
{
    OtherMsg.SqlText = Format(sel_PDS, {pdsId});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    if (m0->pds->isEmpty()) return 0;
    return m0->pds->fieldByName(QLatin1String(column))->asFloat();
}

// Uses today's year, not a document's, and sums every location's row; m0->stock ends past its last
// row.
double yearTotal(const QString &pdsId)
{
    OtherMsg.SqlText = Format(sel_STOCK_year, {pdsId, yearText(Env::today())});
    OpenSQL(m0->stock, OtherMsg.SqlText);
    double total = 0;
    for (m0->stock->first(); !m0->stock->eof(); m0->stock->next()) total += rowOnHand(m0->stock);
    return total;
}

// codes: empty (every product) or a list of quoted codes, "'A','B'"
QHash<QString, StockFigure> readFigures(const QString &codes)
{
    Connection *conn = m0->stock->connection();
    // Filters the ledger side of the statement, while the next line filters the product side;
    // empty codes leave both empty, so nothing is filtered.
    const QString stock = codes.isEmpty() ? QString() : QStringLiteral(" and pds_id in (") + codes + QLatin1Char(')');
    const QString products = codes.isEmpty() ? QString() : QStringLiteral(" where p.pds_id in (") + codes + QLatin1Char(')');
    // Format fills the year, and arg then splices both filters into the template's remaining
    // placeholders.
    const QString sql = conn->adaptStatement(Format(sel_STOCK_figures, {yearText(Env::today())}).arg(stock, products));
    QSqlQuery q(conn->database());
    q.setForwardOnly(true);
    conn->aboutToSend(sql);
    if (!q.exec(sql)) throw conn->error(q.lastError());
    QHash<QString, StockFigure> out;
    while (q.next()) {
        // operator[] creates a zero figure for a new code; a code returned twice keeps only its
        // later values.
        StockFigure &f = out[q.value(0).toString()];
        f.onHand = q.value(1).toDouble();   // null (no row this year): 0
        f.save = q.value(2).toDouble();
        f.ordered = q.value(3).toDouble();
    }
    // the rows come one by one: a link lost among them ends the loop, not the figures
    if (q.lastError().isValid()) throw conn->error(q.lastError());
    return out;
}

} // namespace

QHash<QString, StockFigure> StockFigures(const QStringList &pdsIds)
{
    // An empty list returns without a query, since an empty code list would make readFigures read
    // every product.
    if (pdsIds.isEmpty()) return {};
    QSet<QString> seen;
    QString list;
    for (const QString &id : pdsIds) {
        // Duplicates are dropped so each code enters the in-list once: "A","B","A" give 'A','B'.
        if (seen.contains(id)) continue;
        seen.insert(id);
        if (!list.isEmpty()) list += QLatin1Char(',');
        list += QLatin1Char('\'') + quoted(id) + QLatin1Char('\'');
    }
    return readFigures(list);
}

// The empty code list is readFigures' sign for no filter.
QHash<QString, StockFigure> AllStockFigures() { return readFigures(QString()); }

QString StockColumn(const QDate &date, StockDirection dir)
{
    // A May date with Out gives qty_05o; with In, qty_05.
    return QStringLiteral("qty_") + twoDigits(date.month()) + (dir == StockDirection::Out ? QStringLiteral("o") : QString());
}

// No transaction is opened here: the immediate updateBatch runs inside the caller's transaction,
// if one is open.
void PostStockLine(const QString &pdsId, const QString &stkId, const QDate &docDate, double qty, StockDirection dir)
{
    const QString column = StockColumn(docDate, dir);
    openStock(pdsId, stkId, docDate);
    if (!m0->stock->isEmpty()) {
        m0->stock->edit();
        Field *f = m0->stock->fieldByName(column);
        // An existing row accumulates, while a missing one is created holding only this quantity
        // in this column.
        f->setAsFloat(f->asFloat() + qty);
    } else {
        insertStockRow(pdsId, stkId, docDate, column, qty);
    }
    m0->stock->updateBatch();
}

// With no row nothing is edited, but updateBatch still runs; nothing stops the column from going
// below zero.
void WithdrawStockLine(const QString &pdsId, const QString &stkId, const QDate &docDate, double qty, StockDirection dir)
{
    const QString column = StockColumn(docDate, dir);
    openStock(pdsId, stkId, docDate);
    if (!m0->stock->isEmpty()) {
        m0->stock->edit();
        Field *f = m0->stock->fieldByName(column);
        f->setAsFloat(f->asFloat() - qty);
    }
    m0->stock->updateBatch();
}

// first_qty is replaced, not increased, so posting the same opening twice leaves one amount.
void PostOpeningStock(const QString &pdsId, const QString &stkId, const QDate &docDate, double qty)
{
    openStock(pdsId, stkId, docDate);
    if (!m0->stock->isEmpty()) {
        m0->stock->edit();
        m0->stock->fieldByName(QStringLiteral("first_qty"))->setAsFloat(qty);
    } else {
        insertStockRow(pdsId, stkId, docDate, QStringLiteral("first_qty"), qty);
    }
    m0->stock->updateBatch();
}

void WithdrawOpeningStock(const QString &pdsId, const QString &stkId, const QDate &docDate)
{
    openStock(pdsId, stkId, docDate);
    if (!m0->stock->isEmpty()) {
        m0->stock->edit();
        m0->stock->fieldByName(QStringLiteral("first_qty"))->setAsFloat(0);
    }
    m0->stock->updateBatch();
}

// ------------------------------------------------------------------ a document's postings at once

QString StockBatch::key(const QString &pdsId, const QString &stkId)
{
    // the keys compare as the server compares them: letter case aside
    return pdsId.toUpper() + QChar(0x1f) + stkId.toUpper();
}

// Each read row's key maps to its record number; a key read twice keeps the later record.
StockBatch::StockBatch(const QString &rowsTemplate, const QString &docKey, const QDate &docDate) : date_(docDate)
{
    OtherMsg.SqlText = Format(rowsTemplate, {yearText(docDate), docKey});
    OpenSQL(m0->stock, OtherMsg.SqlText);
    DataSet *s = m0->stock;
    Field *p = s->fieldByName(QStringLiteral("pds_id")), *l = s->fieldByName(QStringLiteral("stk_id"));
    for (s->first(); !s->eof(); s->next()) rows_.insert(key(p->asString(), l->asString()), s->recNo());
}

// On success the cursor sits on the row in edit state and the caller posts after changing a field;
// on failure the cursor is not moved.
bool StockBatch::reach(const QString &pdsId, const QString &stkId)
{
    const auto it = rows_.constFind(key(pdsId, stkId));
    if (it == rows_.constEnd()) return false;
    m0->stock->setRecNo(*it);
    m0->stock->edit();
    return true;
}

// The names are keyed by upper-cased stk_id, matching the lookup below; a location missing from
// STK gets a blank name.
void StockBatch::add(const QString &pdsId, const QString &stkId, const QString &column, double qty)
{
    if (!namesRead_) {
        // the locations are few: their names are read once, for every row to be added
        OpenSQL(m0->stk, all_STK);
        for (m0->stk->first(); !m0->stk->eof(); m0->stk->next())
            names_.insert(m0->stk->fieldByName(QStringLiteral("stk_id"))->asString().toUpper(),
                          m0->stk->fieldByName(QStringLiteral("stk_name"))->asString());
        namesRead_ = true;
    }
    DataSet *s = m0->stock;
    s->append();
    s->fieldByName(QStringLiteral("yy"))->setAsString(yearText(date_));
    s->fieldByName(QStringLiteral("stk_id"))->setAsString(stkId);
    s->fieldByName(QStringLiteral("pds_id"))->setAsString(pdsId);
    s->fieldByName(column)->setAsFloat(qty);
    s->fieldByName(QStringLiteral("stk_name"))->setAsString(names_.value(stkId.toUpper()));
    s->post();
    // Recording the new row means a later line of the same product and location adds to it instead
    // of appending a second row.
    rows_.insert(key(pdsId, stkId), s->recNo());
}

// For example, two lines of one product at one location, 3 then 4 In, leave 7 in the month column
// of a single row.
void StockBatch::post(const QString &pdsId, const QString &stkId, double qty, StockDirection dir)
{
    const QString column = StockColumn(date_, dir);
    if (!reach(pdsId, stkId)) {
        add(pdsId, stkId, column, qty);
        return;
    }
    Field *f = m0->stock->fieldByName(column);
    f->setAsFloat(f->asFloat() + qty);
    m0->stock->post();
}

void StockBatch::withdraw(const QString &pdsId, const QString &stkId, double qty, StockDirection dir)
{
    // A missing row is left missing, as WithdrawStockLine does.
    if (!reach(pdsId, stkId)) return;
    Field *f = m0->stock->fieldByName(StockColumn(date_, dir));
    f->setAsFloat(f->asFloat() - qty);
    m0->stock->post();
}

void StockBatch::setOpening(const QString &pdsId, const QString &stkId, double qty)
{
    if (!reach(pdsId, stkId)) {
        add(pdsId, stkId, QStringLiteral("first_qty"), qty);
        return;
    }
    m0->stock->fieldByName(QStringLiteral("first_qty"))->setAsFloat(qty);
    m0->stock->post();
}

void StockBatch::clearOpening(const QString &pdsId, const QString &stkId)
{
    if (!reach(pdsId, stkId)) return;
    m0->stock->fieldByName(QStringLiteral("first_qty"))->setAsFloat(0);
    m0->stock->post();
}

// Nothing reaches the server before this call, and no transaction is opened here.
void StockBatch::write() { m0->stock->updateBatch(); }

QHash<QString, QString> StandardLocations(const QString &productsSql)
{
    QHash<QString, QString> out;
    // Reopens the shared cache->temp; a product listed twice keeps its last location, and lookups
    // must upper-case the code.
    OpenSQL(cache->temp, productsSql);
    DataSet *t = cache->temp;
    for (t->first(); !t->eof(); t->next())
        out.insert(t->fieldByName(QStringLiteral("pds_id"))->asString().toUpper(), t->fieldByName(QStringLiteral("stk_id"))->asString());
    return out;
}

QString StandardLocation(const QString &pdsId)
{
    OtherMsg.SqlText = Format(sel_PDS, {pdsId});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    // An unknown product gives an empty string.
    return m0->pds->isEmpty() ? QString() : m0->pds->fieldByName(QStringLiteral("stk_id"))->asString();
}

void AddRunningQty(const QString &pdsId, const QString &column, double delta)
{
    OtherMsg.SqlText = Format(sel_PDS, {pdsId});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    // An unknown product is skipped silently; otherwise the change is written at once, and a
    // negative delta lowers the quantity.
    if (m0->pds->isEmpty()) return;
    EditNoRights(m0->pds);
    Field *f = m0->pds->fieldByName(column);
    f->setAsFloat(f->asFloat() + delta);
    m0->pds->updateBatch();
}

double AvailableQty(const QString &pdsId)
{
    // from the caller's current row on: the caller opened the product's rows of the year
    double total = 0;
    DataSet *s = m0->stock;
    // An inactive or empty set adds nothing; the cursor ends at eof.
    while (s->active() && !s->eof() && !s->isEmpty()) {
        total += rowOnHand(s);
        s->next();
    }
    const double save = productFigure(pdsId, "save_qty");
    // For example, rows totalling 20, save_qty 5 and ord_qty 3 give 12; an unknown product makes
    // both deductions 0.
    const double ordered = m0->pds->isEmpty() ? 0 : m0->pds->fieldByName(QStringLiteral("ord_qty"))->asFloat();
    return total - save - ordered;
}

void FillAvailableQty(DataSet *lines)
{
    lines->first();
    // No lines: returns before any read or transaction.
    if (lines->eof()) return;
    Field *pds = lines->fieldByName(QStringLiteral("pds_id"));
    Field *can = lines->fieldByName(QStringLiteral("can_qty"));
    QStringList codes;
    // Codes are collected with duplicates, which StockFigures drops.
    for (; !lines->eof(); lines->next()) codes << pds->asString();
    const QHash<QString, StockFigure> figures = StockFigures(codes);
    Connection *conn = lines->connection();
    // Only a transaction started here is committed or rolled back here; inside the caller's, a
    // failure is rethrown for the caller to handle.
    const bool ownTrans = !conn->inTransaction();
    if (ownTrans) conn->beginTrans();
    lines->disableControls();   // the grid shows the lines once, when they are all filled
    try {
        for (lines->first(); !lines->eof(); lines->next()) {
            EditNoRights(lines);
            // A product absent from the figures gets a default StockFigure, so its available
            // quantity is 0.
            can->setAsFloat(figures.value(pds->asString()).available());
            lines->post();
        }
        lines->updateBatch();
        if (ownTrans) conn->commitTrans();
    } catch (...) {
        // A failing rollback is swallowed so that the original exception is the one rethrown.
        if (ownTrans) { try { conn->rollbackTrans(); } catch (...) {} }
        lines->enableControls();
        throw;
    }
    lines->enableControls();
    lines->first();
}

double AvailableStock(const QString &pdsId)
{
    // Gives per product what StockFigure::available gives in bulk, at the cost of several queries.
    const double total = yearTotal(pdsId);
    const double save = productFigure(pdsId, "save_qty");
    const double ordered = m0->pds->isEmpty() ? 0 : m0->pds->fieldByName(QStringLiteral("ord_qty"))->asFloat();
    return total - save - ordered;
}

Decimal StockOnHand(DataSet *stock)
{
    Decimal total;
    // An inactive set gives the default-constructed Decimal.
    if (!stock->active()) return total;
    // Each column is converted to Decimal before it is added, so the running sum is not kept in
    // double.
    auto qty = [stock](const QString &column) { return Decimal::fromDouble(stock->fieldByName(column)->asFloat()); };
    for (stock->first(); !stock->eof(); stock->next()) {
        total += qty(QStringLiteral("first_qty"));
        for (int m = 1; m <= 12; ++m) {
            total += qty(QStringLiteral("qty_") + twoDigits(m));
            total -= qty(QStringLiteral("qty_") + twoDigits(m) + QLatin1Char('o'));
        }
    }
    return total;
}

double StockOfYear(const QString &pdsId)
{
    const double total = yearTotal(pdsId);
    // Unlike AvailableStock, ord_qty is not subtracted.
    return total - productFigure(pdsId, "save_qty");
}
