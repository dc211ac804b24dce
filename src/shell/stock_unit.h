#pragma once
// The stock ledger (monthly totals per product, location and year) and the products'
// running quantities, as every stock-moving approval posts them.

#include <db/decimal.h>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

class DataSet;

enum class StockDirection { In, Out };

// The month column a document date posts into: "qty_05" in, "qty_05o" out.
QString StockColumn(const QDate &date, StockDirection dir);
// Approval: adds the quantity to the month column, creating the row when missing.
void PostStockLine(const QString &pdsId, const QString &stkId, const QDate &docDate, double qty, StockDirection dir);
// Withdrawal: takes the quantity back where the row exists; a missing row stays missing.
void WithdrawStockLine(const QString &pdsId, const QString &stkId, const QDate &docDate, double qty, StockDirection dir);
// Opening stock: sets first_qty (creating the row), or back to 0 where the row exists.
void PostOpeningStock(const QString &pdsId, const QString &stkId, const QDate &docDate, double qty);
void WithdrawOpeningStock(const QString &pdsId, const QString &stkId, const QDate &docDate);
// A whole document's postings into the ledger, line by line in the document's order
// but without a read per line: the STOCK rows of the year that the document's
// products have are read once (rowsTemplate formatted with the year and the
// document's key), every line is posted on them in memory, a missing row is added
// (named after its location) and the changed rows are written together by write().
// The results are those of the line-by-line routines above.
class StockBatch {
public:
    StockBatch(const QString &rowsTemplate, const QString &docKey, const QDate &docDate);
    void post(const QString &pdsId, const QString &stkId, double qty, StockDirection dir);
    void withdraw(const QString &pdsId, const QString &stkId, double qty, StockDirection dir);
    void setOpening(const QString &pdsId, const QString &stkId, double qty);
    void clearOpening(const QString &pdsId, const QString &stkId);
    void write();

private:
    bool reach(const QString &pdsId, const QString &stkId);
    void add(const QString &pdsId, const QString &stkId, const QString &column, double qty);
    static QString key(const QString &pdsId, const QString &stkId);
    QDate date_;
    QHash<QString, int> rows_;
    QHash<QString, QString> names_;
    bool namesRead_ = false;
};
// The standard location of every product a document's lines name (productsSql:
// pds_id and stk_id of those products), read once: product code (upper case) -> stk_id.
QHash<QString, QString> StandardLocations(const QString &productsSql);

// The product's standard location (PDS.stk_id), where issues and shipments post.
QString StandardLocation(const QString &pdsId);
// Changes one running quantity of the product (ord_qty, pur_qty, mak_qty, pre_qty) by delta.
void AddRunningQty(const QString &pdsId, const QString &column, double delta);

double AvailableQty(const QString &pdsId);
// Fills can_qty of every line with its product's available stock, the figures read in
// one statement and every line written in one transaction (the caller's when open):
// all lines or, on a failure, none. The cursor ends on the first line.
void FillAvailableQty(DataSet *lines);
double AvailableStock(const QString &pdsId);
double StockOfYear(const QString &pdsId);

// The figures AvailableStock and StockOfYear give, of one product.
struct StockFigure {
    double onHand = 0;   // this year's rows of every location
    double save = 0;     // save_qty
    double ordered = 0;  // ord_qty
    double available() const { return onHand - save - ordered; }
    double ofYear() const { return onHand - save; }
};
// The figures of many products from one statement, by product code: the products named
// (duplicates allowed), or every product and every code with stock this year. A code
// with neither a product row nor stock this year is missing: its figures are all 0, as
// AvailableStock gives them.
QHash<QString, StockFigure> StockFigures(const QStringList &pdsIds);
QHash<QString, StockFigure> AllStockFigures();
// The on-hand stock of every row an open STOCK query holds (all its locations):
// first_qty plus the twelve months in less out, added up to four places. The
// query's cursor ends after its last row.
Decimal StockOnHand(DataSet *stock);
