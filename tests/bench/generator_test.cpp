// The benchmark's generator at a tiny scale: the counts the scale asks for, codes
// that point at records that exist, headers for every line, and the stock and
// running quantities that the approvals of its documents would have left.

#include "books_fixture.h"

#include <generator.h>

using namespace bench;

namespace {

class GeneratorTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        GenOptions o;
        o.scale = scale();
        summary = GenerateBooks(conn(), o);
    }
    virtual double scale() const { return 0.001; }
    qint64 count(const QString &sql) { return scalar(sql).toLongLong(); }
    GenSummary summary;
};

TEST_F(GeneratorTest, MakesTheRecordsTheScaleAsksFor)
{
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM PDS")), 100);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CUS")), 20);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MAK")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM EMP")), 10);
    // two locations and two years per product
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM STOCK")), 100 * 2 * 2);
    EXPECT_EQ(summary.products, 100);
    EXPECT_GT(summary.documentLines, 900);
    // made products have their lines and routing
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM BOM")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM BOM_D")), 0);
    // the benchmark's user holds every right
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM PAS_D WHERE pas_m_id = 'BENCH' AND enable = 'Y'")),
              count(QStringLiteral("SELECT count(*) FROM FUN")));
}

// Enough finished products that a share of them is no matter of the draw.
class FiftyFinishedProducts : public GeneratorTest {
protected:
    double scale() const override { return 0.01; }
};

// Finished products of one level (their bills name bought materials only) beside the
// two-level ones: an order of them is exploded, dispatched and issued without a made
// part on its dispatches' first steps.
TEST_F(FiftyFinishedProducts, FinishedProductsOfOneLevelBesideTwoLevelOnes)
{
    // the finished products: products of customers (the first ones), with a bill
    const QString finished = QStringLiteral("SELECT pds_id FROM PDS WHERE cus_id IS NOT NULL AND pds_id IN (SELECT bom_id FROM BOM)");
    const QString made = QStringLiteral("SELECT bom_id FROM BOM WHERE pur_mak = '制'");
    const qint64 all = count(QStringLiteral("SELECT count(*) FROM (%1) f").arg(finished));
    const qint64 oneLevel = count(QStringLiteral("SELECT count(*) FROM (%1) f WHERE f.pds_id NOT IN (%2)").arg(finished, made));
    ASSERT_GE(all, 40);
    // every third one at least, whatever the draw (a two-level bill lacks a made part
    // only by chance, seldom)
    EXPECT_GE(oneLevel, all / 3);
    EXPECT_GT(all - oneLevel, 0);
    // their bills name only bought products that are on file
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BOM b JOIN PDS p ON p.pds_id = b.pds_id WHERE b.bom_id IN (%1) "
                                   "AND b.bom_id NOT IN (%2) AND p.pur_mak <> '购'").arg(finished, made)),
              0);
    // and the orders name them
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM ORD_D WHERE pds_id IN (%1) AND pds_id NOT IN (%2)").arg(finished, made)), 0);
}

TEST_F(GeneratorTest, EveryCodeNamesARecordAndEveryLineItsHeader)
{
    struct Ref { const char *what; const char *sql; };
    const Ref refs[] = {
        {"BOM product", "SELECT count(*) FROM BOM b WHERE NOT EXISTS (SELECT 1 FROM PDS p WHERE p.pds_id = b.bom_id)"},
        {"BOM component", "SELECT count(*) FROM BOM b WHERE NOT EXISTS (SELECT 1 FROM PDS p WHERE p.pds_id = b.pds_id)"},
        {"BOM_D product", "SELECT count(*) FROM BOM_D b WHERE NOT EXISTS (SELECT 1 FROM PDS p WHERE p.pds_id = b.pds_id)"},
        {"BOM_D line", "SELECT count(*) FROM BOM_D d WHERE NOT EXISTS (SELECT 1 FROM BOM b WHERE b.bom_id = d.pds_id AND b.pds_id = d.bom_id)"},
        {"BOM_D process", "SELECT count(*) FROM BOM_D d WHERE NOT EXISTS (SELECT 1 FROM PROCESS p WHERE p.process_id = d.process_id)"},
        {"STOCK product", "SELECT count(*) FROM STOCK s WHERE NOT EXISTS (SELECT 1 FROM PDS p WHERE p.pds_id = s.pds_id)"},
        {"STOCK location", "SELECT count(*) FROM STOCK s WHERE NOT EXISTS (SELECT 1 FROM STK k WHERE k.stk_id = s.stk_id)"},
        {"PDS location", "SELECT count(*) FROM PDS p WHERE NOT EXISTS (SELECT 1 FROM STK k WHERE k.stk_id = p.stk_id)"},
        {"ORD_M customer", "SELECT count(*) FROM ORD_M m WHERE NOT EXISTS (SELECT 1 FROM CUS c WHERE c.cus_id = m.cus_id)"},
        {"PUR_M supplier", "SELECT count(*) FROM PUR_M m WHERE NOT EXISTS (SELECT 1 FROM MAK k WHERE k.mak_id = m.mak_id)"},
        {"CUS employee", "SELECT count(*) FROM CUS c WHERE NOT EXISTS (SELECT 1 FROM EMP e WHERE e.emp_id = c.emp_id)"},
        {"PLUS_D order", "SELECT count(*) FROM PLUS_D d WHERE NOT EXISTS (SELECT 1 FROM ORD_M m WHERE m.ord_m_id = d.ord_m_id)"},
        {"PLUS_D product", "SELECT count(*) FROM PLUS_D d WHERE NOT EXISTS (SELECT 1 FROM PDS p WHERE p.pds_id = d.pds_id)"},
        {"FACT dispatch", "SELECT count(*) FROM FACT f WHERE NOT EXISTS (SELECT 1 FROM PAIGONG_M m WHERE m.pur_m_id = f.pai_m_id)"},
        {"FACT worker", "SELECT count(*) FROM FACT f WHERE NOT EXISTS (SELECT 1 FROM EMP e WHERE e.emp_id = f.emp_id)"},
        {"FACT process", "SELECT count(*) FROM FACT f WHERE NOT EXISTS (SELECT 1 FROM PROCESS p WHERE p.process_id = f.pro_id)"},
        {"WAS inspection", "SELECT count(*) FROM WAS w WHERE NOT EXISTS (SELECT 1 FROM P_I_M m WHERE m.p_i_m_id = w.p_i_m_id)"},
        {"WAS location", "SELECT count(*) FROM WAS w WHERE NOT EXISTS (SELECT 1 FROM STK k WHERE k.stk_id = w.stk_id)"},
    };
    for (const Ref &r : refs) EXPECT_EQ(count(QString::fromLatin1(r.sql)), 0) << r.what;

    // every document table has approved headers, lines, and no line without its header
    const char *const docs[][3] = {
        {"QTO_M", "QTO_D", "qto_m_id"}, {"ORD_M", "ORD_D", "ord_m_id"}, {"NED_M", "NED_D", "ned_m_id"},
        {"PUR_M", "PUR_D", "pur_m_id"}, {"I_I_M", "I_I_D", "i_i_m_id"}, {"O_I_M", "O_I_D", "o_i_m_id"},
        {"PAIGONG_M", "PAIGONG_D", "pur_m_id"}, {"PRE_M", "PRE_D", "pre_m_id"}, {"STA_M", "STA_D", "sta_m_id"},
        {"P_I_M", "P_I_D", "p_i_m_id"}, {"P_O_M", "P_O_D", "p_o_m_id"}, {"I_O_M", "I_O_D", "i_o_m_id"},
        {"IOI_M", "IOI_D", "ioi_m_id"}, {"INV_M", "INV_D", "inv_m_id"}, {"AR_M", "AR_D", "ar_m_id"},
        {"AR_M", "AR_D1", "ar_m_id"}, {"AP_M", "AP_D", "ap_m_id"}, {"AP_M", "AP_D1", "ap_m_id"},
        {"WAG_M", "WAG_D", "wag_m_id"}, {"SEM_M", "SEM_D", "sem_m_id"}, {"STK1_M", "STK1_D", "stk1_m_id"},
        {"PLUS_M", "PLUS_D", "plus_m_id"},
    };
    // amounts as the program writes them, to the cent: a window that writes a line back
    // finds it by the values it read
    for (const char *table : {"QTO_D", "ORD_D", "PUR_D", "I_I_D", "O_I_D", "I_O_D", "IOI_D", "INV_D", "SEM_D", "FACT"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE abs(amount * 100 - round(amount * 100)) > 0.000001").arg(QLatin1String(table))), 0) << table;
    // the records without a header of their own: production records of dispatches, waste of inspections,
    // none made before the document it belongs to
    for (const char *table : {"FACT", "WAS"}) EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)), 0) << table;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM FACT f JOIN PAIGONG_M m ON m.pur_m_id = f.pai_m_id WHERE f.fact_date < m.pur_m_time")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM WAS w JOIN P_I_M m ON m.p_i_m_id = w.p_i_m_id WHERE w.was_time < m.p_i_m_time")), 0);
    for (const auto &d : docs) {
        const QString m = QLatin1String(d[0]), l = QLatin1String(d[1]), k = QLatin1String(d[2]);
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM ") + l), 0) << d[1];
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 m WHERE post IS NULL OR post <> '1'").arg(m)), 0) << d[0];
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 l WHERE NOT EXISTS (SELECT 1 FROM %2 m WHERE m.%3 = l.%3)").arg(l, m, k)), 0) << d[1];
    }
}

TEST_F(GeneratorTest, StockAndRunningQuantitiesAreWhatTheApprovalsLeft)
{
    // this year opens with last year's closing, row by row
    QString net = QStringLiteral("a.first_qty");
    for (int m = 1; m <= 12; ++m) net += QStringLiteral(" + a.qty_%1 - a.qty_%1o").arg(m, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM STOCK a JOIN STOCK b ON b.pds_id = a.pds_id AND b.stk_id = a.stk_id "
                                   "AND a.yy = '%1' AND b.yy = '%2' WHERE abs(b.first_qty - (%3)) > 0.001")
                        .arg(firstYear()).arg(firstYear() + 1).arg(net)),
              0);
    // receipts and shipments reach the months of their documents
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM STOCK WHERE qty_03 > 0")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM STOCK WHERE qty_03o > 0")), 0);
    // ordered, on order, in production and still to issue add up from the open lines
    const char *const running[][3] = {
        {"ord_qty", "ORD_D", "shengyu_qty"}, {"pur_qty", "PUR_D", "shengyu_qty"},
        {"mak_qty", "PAIGONG_D", "shengyu_qty"}, {"pre_qty", "PRE_D", "pre_qty"},
    };
    for (const auto &r : running) {
        const double onProducts = scalar(QStringLiteral("SELECT sum(%1) FROM PDS").arg(QLatin1String(r[0]))).toDouble();
        const double onLines = scalar(QStringLiteral("SELECT sum(%1) FROM %2").arg(QLatin1String(r[2]), QLatin1String(r[1]))).toDouble();
        EXPECT_NEAR(onProducts, onLines, 0.001) << r[0];
        EXPECT_GT(onLines, 0) << r[0];
    }
}

} // namespace
