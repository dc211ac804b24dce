// The demonstration set of books loads on the engine of the run, as the program
// makes it, and carries a clerk through the whole document chain on the vacuum cup,
// each step through its window's own buttons: quotation, order, requirement,
// purchase, receipt, dispatch, issue, daily report, inspection, shipment, invoice
// and settlement. The two-level kettle explodes over both levels and ships from its
// opening stock.

#include "sales/sales_fixture.h"

#include <books.h>
#include <find_support.h>
#include <i_i_unit.h>
#include <i_o_unit.h>
#include <inv_unit.h>
#include <ned_unit.h>
#include <ord_unit.h>
#include <p_i_unit.h>
#include <paigong_unit.h>
#include <plus_unit.h>
#include <pre_unit.h>
#include <pur_unit.h>
#include <qto_unit.h>
#include <settle_unit.h>
#include <sta_unit.h>

#include <QFile>

#include <memory>
#include <vector>

namespace {

class DemoBooksTest : public SalesTest {
protected:
    void SetUp() override
    {
        // the books as the demonstration starts them, without the fixture's own rows
        BooksTest::SetUp();
        AppMsg.UserId = QStringLiteral("CLERK");
        OtherMsg.TypedNumber.clear();
        OtherMsg.SortOrder.clear();
        Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        for (const char *code : {"302", "303", "304", "312", "313", "314", "318", "322", "324", "326", "351", "353", "363"})
            rights(QLatin1String(code));
        QFile demo(QStringLiteral(QX_DB_DIR "/demo.sql"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        AddDemoRows(conn(), QString::fromUtf8(demo.readAll()), QStringLiteral("ADMIN"));
    }
    void TearDown() override
    {
        modals.clearPending();
        windows.clear();
        SalesTest::TearDown();
    }

    // A window of the class, created as the menu creates it, kept until the test ends.
    template <class T>
    T *window()
    {
        T *w = open<T>();
        windows.emplace_back(w);
        return w;
    }
    // The document of that number made current through the window's search.
    void find(TdocForm *w, const QString &number)
    {
        searchEverything(modals, w);
        ASSERT_TRUE(w->doc.header->locate(w->doc.keyField, number)) << number.toStdString();
    }
    static Field *h(TdocForm *w, const char *name) { return w->doc.header->fieldByName(QLatin1String(name)); }
    static Field *l(TdocForm *w, const char *name) { return w->doc.lines->fieldByName(QLatin1String(name)); }
    // Saving, approving: the boxes shown on the way (none when all goes well).
    QStringList save(TdocForm *w)
    {
        boxes.clear();
        w->Post->click();
        return boxes.texts();
    }
    QStringList approve(TdocForm *w)
    {
        boxes.clear();
        w->post_b->click();
        return boxes.texts();
    }
    // A conversion button, the number dialog answered with OK on what it proposes.
    QStringList convert(QPushButton *button)
    {
        boxes.clear();
        acceptNumber();
        button->click();
        modals.clearPending();
        return boxes.texts();
    }
    // What a product has on hand at a location this year.
    double onHand(const char *pds, const char *stk)
    {
        QString sum = QStringLiteral("coalesce(first_qty, 0)");
        for (int m = 1; m <= 12; ++m)
            sum += QStringLiteral(" + coalesce(qty_%1, 0) - coalesce(qty_%1o, 0)").arg(m, 2, 10, QLatin1Char('0'));
        return number(QStringLiteral("SELECT %1 FROM STOCK WHERE pds_id = '%2' AND stk_id = '%3' AND yy = '2024'")
                          .arg(sum, QLatin1String(pds), QLatin1String(stk)));
    }
    double running(const char *column, const char *pds)
    {
        return number(QStringLiteral("SELECT coalesce(%1, 0) FROM PDS WHERE pds_id = '%2'").arg(QLatin1String(column), QLatin1String(pds)));
    }

    const QStringList done{QStringLiteral("转 单 成 功 !!")};
    std::vector<std::unique_ptr<QWidget>> windows;
};

TEST_F(DemoBooksTest, TheBooksHoldWhatTheWalkNeeds)
{
    // every product approved (the stock query lists only those), with its location
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("post = '1' AND stk_id IS NOT NULL")), count(QStringLiteral("PDS")));
    // the bought parts with a supplier and a lead time
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pur_mak = '购' AND (mak_id IS NULL OR ontime IS NULL OR ontime = 0)")), 0);
    EXPECT_GE(count(QStringLiteral("PDS"), QStringLiteral("pur_mak = '购'")), 3);
    // the employee in charge on every customer and supplier
    EXPECT_EQ(count(QStringLiteral("CUS"), QStringLiteral("emp_id IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("MAK"), QStringLiteral("emp_id IS NULL")), 0);
    // the kettle's routing runs through two departments
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT dep_id) FROM BOM_D WHERE pds_id = 'A-100'")).toInt(), 2);
    // the cup is made of bought parts only, each with a first step of its routing
    EXPECT_EQ(count(QStringLiteral("BOM"), QStringLiteral("bom_id = 'A-200'")), 3);
    EXPECT_EQ(count(QStringLiteral("BOM b JOIN PDS p ON p.pds_id = b.pds_id"), QStringLiteral("b.bom_id = 'A-200' AND p.pur_mak <> '购'")), 0);
    EXPECT_EQ(count(QStringLiteral("BOM_D"), QStringLiteral("pds_id = 'A-200' AND sort = 1")), 3);
    // one approved opening-stock document of the first day of this year (the
    // workstation's), entered and approved by the administrator; its approval's
    // opening quantities in STOCK, line for line, and nothing else
    EXPECT_EQ(count(QStringLiteral("STK1_M"), QStringLiteral("stk1_m_id = '202401010001' AND post = '1' AND post_man = 'ADMIN' AND "
                                                            "key_man = 'ADMIN' AND stk1_m_time = '2024-01-01 00:00:00'")), 1);
    EXPECT_EQ(count(QStringLiteral("STK1_D")), 7);
    EXPECT_EQ(count(QStringLiteral("STOCK")), 7);
    EXPECT_EQ(count(QStringLiteral("STK1_D d JOIN STOCK s ON s.pds_id = d.pds_id AND s.stk_id = d.stk_id"),
                    QStringLiteral("s.yy = '2024' AND s.first_qty = d.qty AND s.stk_name IS NOT NULL AND s.qty_01 IS NULL")), 7);
    // finished goods on hand beyond their safety stock, and parts in the raw-material store
    EXPECT_EQ(onHand("A-100", "S01"), 60);
    EXPECT_EQ(onHand("A-200", "S01"), 50);
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id LIKE 'M-%' AND stk_id = 'S02'")), 5);
    // nothing is on order, purchase, in production or issued yet
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("ord_qty <> 0 OR pur_qty <> 0 OR mak_qty <> 0 OR pre_qty <> 0")), 0);
}

TEST_F(DemoBooksTest, AnOrderOfAHundredKettlesNeedsItsBoughtPartsBeforeDelivery)
{
    auto *w = window<Tord>();
    w->Add->click();
    auto h = [w](const char *f) { return w->ord_m->fieldByName(QLatin1String(f)); };
    auto l = [w](const char *f) { return w->ord_d->fieldByName(QLatin1String(f)); };
    h("cus_id")->setAsString(QStringLiteral("CU01"));
    h("emp_id")->setAsString(QStringLiteral("E001"));
    w->ord_d->append();
    l("pds_id")->setAsString(QStringLiteral("A-100"));
    l("qty")->setAsFloat(100);
    l("price")->setAsFloat(38);
    l("ord_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 20), QTime(0, 0)));
    w->Post->click();
    w->post_b->click();
    boxes.clear();
    acceptNumber();
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    // the steel of the made body (0.5 kg each, 2% loss), the handle and the carton (1% loss)
    EXPECT_EQ(count(QStringLiteral("NED_D")), 3);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT qty FROM NED_D WHERE pds_id = 'M-200' AND mak_id = 'MK01' AND uni_id = 'KG' "
                                           "AND ned_d_time = '2024-04-17 00:00:00'")), 51);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT qty FROM NED_D WHERE pds_id = 'M-201' AND mak_id = 'MK02' AND ned_d_time = '2024-04-15 00:00:00'")), 100);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT qty FROM NED_D WHERE pds_id = 'M-202' AND mak_id = 'MK03' AND ned_d_time = '2024-04-18 00:00:00'")), 101);
}

TEST_F(DemoBooksTest, TheKettleShipsFromItsOpeningStockAndIsIssuedNoMadeBody)
{
    auto *o = window<Tord>();
    o->Add->click();
    h(o, "cus_id")->setAsString(QStringLiteral("CU02"));
    h(o, "emp_id")->setAsString(QStringLiteral("E001"));
    o->ord_d->append();
    l(o, "pds_id")->setAsString(QStringLiteral("A-100"));
    l(o, "qty")->setAsFloat(20);
    l(o, "price")->setAsFloat(38);
    l(o, "ord_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 10), QTime(0, 0)));
    ASSERT_EQ(save(o), QStringList());
    ASSERT_EQ(approve(o), QStringList());
    const QString order = h(o, "ord_m_id")->asString();
    // 60 on hand less the safety stock of 10: the twenty ship at once
    ASSERT_EQ(convert(o->b4), (QStringList{QStringLiteral("50"), done.first()}));
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("ord_m_id = '%1' AND pds_id = 'A-100' AND qty = 20 AND amount = 760").arg(order)), 1);
    auto *s = window<Ti_o>();
    find(s, order);
    ASSERT_EQ(approve(s), QStringList());
    EXPECT_EQ(onHand("A-100", "S01"), 40);
    EXPECT_EQ(running("ord_qty", "A-100"), 0);

    // its dispatch's first steps work on the made body, which its requirement (bought
    // parts only) does not list: the issue stops there, as it is meant to
    find(o, order);
    ASSERT_EQ(convert(o->b2), done);
    ASSERT_EQ(convert(o->b3), done);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pds_id = 'B-100' AND sort = 1")), 1);
    auto *n = window<Tned>();
    find(n, order);
    ASSERT_EQ(approve(n), QStringList());
    ASSERT_EQ(convert(n->b3), QStringList{QStringLiteral("数据出现错误，请求管理员查询！！")});
    EXPECT_EQ(count(QStringLiteral("PRE_D"), QStringLiteral("pds_id = 'B-100'")), 0);
}

// The walk the README gives a new user, window by window.
TEST_F(DemoBooksTest, AHundredCupsWalkTheWholeChain)
{
    const QString no = QStringLiteral("202403150001");   // the first document of the day in every window

    // a quotation of a hundred cups for the customer, approved, becomes the order
    auto *q = window<Tqto>();
    q->Add->click();
    h(q, "cus_id")->setAsString(QStringLiteral("CU01"));
    h(q, "cur_id")->setAsString(QStringLiteral("RMB"));
    q->doc.lines->append();
    l(q, "pds_id")->setAsString(QStringLiteral("A-200"));
    l(q, "qty")->setAsFloat(100);
    l(q, "price")->setAsFloat(45);
    ASSERT_EQ(save(q), QStringList());
    EXPECT_EQ(h(q, "qto_m_id")->asString(), no);
    ASSERT_EQ(approve(q), QStringList());
    ASSERT_EQ(convert(q->b2), done);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '%1' AND cus_id = 'CU01' AND emp_id = 'E001' AND cur_id = 'RMB'").arg(no)), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '%1' AND pds_id = 'A-200' AND qty = 100 AND price = 45 AND "
                                                           "shengyu_qty = 100 AND ord_d_time = '2024-03-22 00:00:00'").arg(no)), 1);

    // the order approved goes on order, and needs its three bought parts
    auto *o = window<Tord>();
    find(o, no);
    ASSERT_EQ(approve(o), QStringList());
    EXPECT_EQ(running("ord_qty", "A-200"), 100);
    ASSERT_EQ(convert(o->b2), done);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("ned_m_id = '%1'").arg(no)), 3);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'M-203' AND qty = 100 AND shengyu_qty = 100 AND mak_id = 'MK01' AND "
                                                           "ned_d_time = '2024-03-19 00:00:00'")), 1);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id IN ('M-204', 'M-202') AND qty = 100 AND ned_d_time = '2024-03-20 00:00:00'")), 2);

    // the requirement buys what the stock lacks: 70 of the 100 cup bodies, from their supplier
    auto *n = window<Tned>();
    find(n, no);
    ASSERT_EQ(approve(n), QStringList());
    ASSERT_EQ(convert(n->b2), done);
    EXPECT_EQ(count(QStringLiteral("PUR_M")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_M"), QStringLiteral("pur_m_id = '%1' AND mak_id = 'MK01' AND pln_m_id = '%1' AND ord_m_id = '%1'").arg(no)), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("pds_id = 'M-203' AND qty = 70 AND shengyu_qty = 70")), 1);

    // the purchase order approved, received and the receipt approved: the bodies in store
    auto *p = window<Tpur>();
    find(p, no);
    ASSERT_EQ(approve(p), QStringList());
    EXPECT_EQ(running("pur_qty", "M-203"), 70);
    ASSERT_EQ(convert(p->b1), done);
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral("i_i_m_id = '%1' AND pds_id = 'M-203' AND qty = 70 AND stk_id = 'S02'").arg(no)), 1);
    auto *r = window<Ti_i>();
    find(r, no);
    ASSERT_EQ(approve(r), QStringList());
    EXPECT_EQ(onHand("M-203", "S02"), 100);
    EXPECT_EQ(running("pur_qty", "M-203"), 0);
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("i_i_qty = 70 AND shengyu_qty = 0")), 1);

    // the order dispatched: assembly in production, packing in the packing department
    find(o, no);
    ASSERT_EQ(convert(o->b3), done);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M"), QStringLiteral("ord_m_id = '%1'").arg(no)), 2);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M m JOIN PAIGONG_D d ON d.pur_m_id = m.pur_m_id"),
                    QStringLiteral("m.dep_id = 'D02' AND d.pds_id IN ('M-203', 'M-204') AND d.sort = 1 AND d.qty = 100")), 2);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M m JOIN PAIGONG_D d ON d.pur_m_id = m.pur_m_id"),
                    QStringLiteral("m.dep_id = 'D04' AND d.pds_id = 'M-202' AND d.sort = 1 AND d.qty = 100")), 1);
    auto *d = window<Tpaigong>();
    for (const QString &dispatch : {no, QStringLiteral("202403150002")}) {
        find(d, dispatch);
        ASSERT_EQ(approve(d), QStringList()) << dispatch.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M"), QStringLiteral("post = '1'")), 2);

    // the requirement issues every part in full, one issue per dispatch, and the
    // approved issues take them out of store
    find(n, no);
    ASSERT_EQ(convert(n->b3), done);
    EXPECT_EQ(count(QStringLiteral("PRE_M"), QStringLiteral("ned_m_id = '%1' AND style = '转发'").arg(no)), 2);
    EXPECT_EQ(count(QStringLiteral("PRE_D"), QStringLiteral("show_qty = 100 AND iou_qty = 100 AND pre_qty = 0")), 3);
    auto *i = window<Tpre>();
    for (const QString &issue : {no, QStringLiteral("202403150002")}) {
        find(i, issue);
        ASSERT_EQ(approve(i), QStringList()) << issue.toStdString();
    }
    EXPECT_EQ(onHand("M-203", "S02"), 0);
    EXPECT_EQ(onHand("M-204", "S02"), 100);
    EXPECT_EQ(onHand("M-202", "S02"), 400);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("iou_qty = 100 AND shengyu_qty = 0")), 3);
    EXPECT_EQ(running("pre_qty", "M-204"), 100);

    // production reports the hundred cups of the order; the inspection passes them into store
    auto *st = window<Tsta>();
    st->Add->click();
    h(st, "emp_id")->setAsString(QStringLiteral("E003"));
    h(st, "dep_id")->setAsString(QStringLiteral("D02"));
    st->doc.lines->append();
    l(st, "ord_m_id")->setAsString(no);
    l(st, "pds_id")->setAsString(QStringLiteral("A-200"));
    l(st, "sta_d_qty")->setAsFloat(100);
    EXPECT_EQ(l(st, "stk_id")->asString(), QStringLiteral("S01"));
    ASSERT_EQ(save(st), QStringList());
    ASSERT_EQ(approve(st), QStringList());
    ASSERT_EQ(convert(st->b4), done);
    auto *pi = window<Tp_i>();
    find(pi, no);
    ASSERT_EQ(approve(pi), QStringList());
    EXPECT_EQ(onHand("A-200", "S01"), 150);
    EXPECT_EQ(count(QStringLiteral("STA_D"), QStringLiteral("p_i_d_qty = 100 AND shengyu_qty = 0")), 1);

    // the order ships the hundred (the stock figure shown first), the shipment approved
    // leaves the store and the order
    find(o, no);
    ASSERT_EQ(convert(o->b4), (QStringList{QStringLiteral("150"), done.first()}));
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("i_o_m_id = '%1' AND pds_id = 'A-200' AND qty = 100 AND amount = 4500").arg(no)), 1);
    auto *s = window<Ti_o>();
    find(s, no);
    ASSERT_EQ(approve(s), QStringList());
    EXPECT_EQ(onHand("A-200", "S01"), 50);
    EXPECT_EQ(running("ord_qty", "A-200"), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("i_o_qty = 100 AND shengyu_qty = 0")), 1);

    // the invoice of the shipment, approved
    ASSERT_EQ(convert(s->b4), done);
    EXPECT_EQ(count(QStringLiteral("INV_D"), QStringLiteral("inv_m_id = '%1' AND pds_id = 'A-200' AND qty = 100 AND amount = 4500").arg(no)), 1);
    auto *v = window<Tinv>();
    find(v, no);
    ASSERT_EQ(approve(v), QStringList());
    EXPECT_EQ(count(QStringLiteral("INV_M"), QStringLiteral("post = '1'")), 1);

    // the customer pays: a receipt of the shipment's amount, settled by one partial
    // receipt, approved
    auto *a = window<Tar>();
    a->Add->click();
    h(a, "cus_id")->setAsString(QStringLiteral("CU01"));
    h(a, "cur_id")->setAsString(QStringLiteral("RMB"));
    a->lines->append();
    l(a, "i_o_m_id")->setAsString(no);
    l(a, "ord_m_id")->setAsString(no);
    l(a, "amount")->setAsFloat(4500);
    ASSERT_EQ(save(a), QStringList());
    a->Modify->click();
    a->append->click();
    a->partial->fieldByName(QStringLiteral("ar_d1_time"))->setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_EQ(a->partial->fieldByName(QStringLiteral("ar_d1_pay"))->asFloat(), 4500);
    boxes.clear();
    a->save->click();
    EXPECT_EQ(boxes.texts(), QStringList());
    ASSERT_EQ(save(a), QStringList());
    ASSERT_EQ(approve(a), QStringList());
    EXPECT_EQ(count(QStringLiteral("AR_M"), QStringLiteral("ar_m_id = '%1' AND cus_id = 'CU01' AND emp_id = 'E001' AND post = '1'").arg(no)), 1);
    EXPECT_EQ(count(QStringLiteral("AR_D"), QStringLiteral("ar_m_id = '%1' AND i_o_m_id = '%1' AND amount = 4500 AND shengyu_pay = 0").arg(no)), 1);
    EXPECT_EQ(count(QStringLiteral("AR_D1"), QStringLiteral("ar_m_id = '%1' AND ar_d1_pay = 4500 AND no_pay = 0").arg(no)), 1);
}

} // namespace
