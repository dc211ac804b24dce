#pragma once
// Fills an empty set of books with the records of a firm that has used the system for
// years: codes, partners, products with bills of materials of two levels (and, beside
// them, finished products of one level: materials only) and routings,
// two years of stock per product and location, and approved documents in every
// document table. The same scale and seed always give the same rows.
//
// Scale 1: 100,000 products, 20,000 customers, 5,000 suppliers, about a million
// document lines. Everything is written in one transaction with multi-row inserts.

#include <db/connection.h>

#include <QDate>
#include <QString>

namespace bench {

// Raised whenever the rows the generator makes change, so kept books are made again.
constexpr int GeneratorVersion = 2;

struct GenOptions {
    double scale = 0.1;
    quint64 seed = 20240601;
};

// The dates the rows span: two calendar years, the second one "this year".
inline int firstYear() { return 2025; }
inline QDate benchToday() { return QDate(2026, 12, 15); }

// Figures the benchmark reaches for: counts and sample codes.
struct GenSummary {
    int products = 0, customers = 0, suppliers = 0, employees = 0;
    qint64 documentLines = 0;
    qint64 rows = 0;
};

int scaled(double base, double scale, int minimum = 1);
QString productCode(int i);   // "P000001"
QString customerCode(int i);  // "C00001"
QString supplierCode(int i);  // "M00001"
QString employeeCode(int i);  // "E0001"
// The user every benchmark logs in as, with every right, and its password.
QString benchUser();
QString benchPassword();

// The connection must be open on an empty set of books made from the schema script.
GenSummary GenerateBooks(Connection *conn, const GenOptions &opts);

} // namespace bench
