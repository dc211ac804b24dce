// Work dispatches generated from an approved order (its "派工" button) and from a
// merge: one dispatch per department, lines per routing step with their quantities
// and instructions, include rows naming the products served, the work table of
// this workstation only, and numbers that follow each other from run to run.

#include "sales_fixture.h"

#include <dispatch_gen.h>
#include <gbk_text.h>
#include <ned_unit.h>
#include <ord_unit.h>
#include <plus_unit.h>
#include <sys/runtime.h>

#include <QCoreApplication>

namespace {

// P is made of A (bought, 2 each, steps 1 and 2 in D1) and B (made, 1 each, step 1
// in D2); B is made of C (3 each, step 1 in D2).
class DispatchGenTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '冲压车间'), ('D2', '装配车间')"));
        exec(QStringLiteral("INSERT INTO PROCESS (process_id, process_name) VALUES ('PR1', '冲压'), ('PR2', '组装'), ('PR3', '成型')"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤')"));
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak) VALUES "
                            "('P', '水壶', 'PCS', '制'), ('A', '壶身', 'PCS', '购'), ('B', '壶盖', 'PCS', '制'), ('C', '钢板', 'KG', '购')"));
        exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('P', 'A', 2, 'PCS'), ('P', 'B', 1, 'PCS'), ('B', 'C', 3, 'KG')"));
        exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES "
                            "('P', 'A', 1, 'PR1', '冲压', 'D1', '冲出壶身', 1.5), ('P', 'A', 2, 'PR2', '组装', 'D1', '装把手', 2), "
                            "('P', 'B', 1, 'PR3', '成型', 'D2', '压盖', 0.5), ('B', 'C', 1, 'PR1', '冲压', 'D2', '下料', 0.25)"));
        w = open<Tord>();
    }
    void TearDown() override
    {
        delete w;
        SalesTest::TearDown();
    }
    Field *h(const char *name) { return w->ord_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->ord_d->fieldByName(QLatin1String(name)); }
    struct Ordered { const char *pds; double qty; const char *due; };
    // An order saved and approved in the window; its number.
    QString approvedOrder(std::initializer_list<Ordered> lines)
    {
        w->Add->click();
        h("cus_id")->setAsString(QStringLiteral("C1"));
        h("emp_id")->setAsString(QStringLiteral("E1"));
        h("cur_id")->setAsString(QStringLiteral("RMB"));
        for (const Ordered &o : lines) {
            w->ord_d->append();
            l("pds_id")->setAsString(QLatin1String(o.pds));
            l("qty")->setAsFloat(o.qty);
            l("price")->setAsFloat(1);
            l("ord_d_time")->setAsDateTime(QDateTime::fromString(QLatin1String(o.due), QStringLiteral("yyyy-MM-dd")));
            w->ord_d->post();
        }
        w->Post->click();
        w->post_b->click();
        boxes.clear();
        return h("ord_m_id")->asString();
    }
    // The order's "派工" button, the number dialog answered with OK.
    void dispatch()
    {
        confirmNumber(QString());
        w->b3->click();
    }
    Tord *w = nullptr;
};

TEST_F(DispatchGenTest, OneDispatchPerDepartmentWithItsStepsAndTheProductsTheyServe)
{
    const QString order = approvedOrder({{"P", 10, "2024-04-01"}});
    dispatch();
    EXPECT_EQ(proposed, QStringLiteral("单号自动生成!!"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(text(QStringLiteral("SELECT pai FROM ORD_M")), QStringLiteral("1"));
    // D1 before D2, numbered from today, not approved
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, ord_m_id, dep_id, emp_id, cur_id, key_man, key_date, pur_m_time, post, remark "
                                  "FROM PAIGONG_M ORDER BY pur_m_id")),
              QStringList({QStringLiteral("202403150001|%1|D1|E1|RMB|CLERK|2024-03-15|2024-03-15|-|-").arg(order),
                           QStringLiteral("202403150002|%1|D2|E1|RMB|CLERK|2024-03-15|2024-03-15|-|-").arg(order)}));
    EXPECT_EQ(text(QStringLiteral("SELECT key_date FROM PAIGONG_M WHERE pur_m_id = '202403150001'")).left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
              QStringLiteral("2024-03-15 10:00:00"));
    // the work table in the order the steps were met: A's two steps, then B's C (second level) before B
    EXPECT_EQ(rows(QStringLiteral("SELECT ord_m_id, pds_id, bom_id, sort, dep_id, qty, uni_id, pro_id, price FROM PAIGONG_TEMP ORDER BY row_key")),
              QStringList({QStringLiteral("%1|P|A|1|D1|20|PCS|PR1|1.5").arg(order), QStringLiteral("%1|P|A|2|D1|20|PCS|PR2|2").arg(order),
                           QStringLiteral("%1|P|C|1|D2|30|KG|PR1|0.25").arg(order), QStringLiteral("%1|P|B|1|D2|10|PCS|PR3|0.5").arg(order)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, ord_m_id, pds_id, pds_name, uni_id, pur_d_time, qty, pro_id, sort, price, dep_id, "
                                  "i_i_p_qty, shengyu_qty, remark FROM PAIGONG_D ORDER BY row_key")),
              QStringList({QStringLiteral("202403150001|%1|A|壶身|PCS|2024-04-01|20|PR1|1|1.5|D1|0|20|冲出壶身").arg(order),
                           QStringLiteral("202403150001|%1|A|壶身|PCS|2024-04-01|20|PR2|2|2|D1|0|20|装把手 请先完成如下工序： 冲压").arg(order),
                           QStringLiteral("202403150002|%1|C|钢板|KG|2024-04-01|30|PR1|1|0.25|D2|0|30|下料").arg(order),
                           QStringLiteral("202403150002|%1|B|壶盖|PCS|2024-04-01|10|PR3|1|0.5|D2|0|10|压盖").arg(order)}));
    // one include row per step, each with the ordered product and its ordered quantity
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, bom_id, pds_id, qty, pro_id, sort, pds_name FROM PAIGONG_INCLUDE ORDER BY row_key")),
              QStringList({QStringLiteral("202403150001|A|P|10|PR1|1|水壶"), QStringLiteral("202403150001|A|P|10|PR2|2|水壶"),
                           QStringLiteral("202403150002|C|P|10|PR1|1|水壶"), QStringLiteral("202403150002|B|P|10|PR3|1|水壶")}));

    // a second run makes a second whole set under the next numbers and replaces the work rows
    boxes.clear();
    dispatch();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, dep_id FROM PAIGONG_M WHERE pur_m_id > '202403150002' ORDER BY pur_m_id")),
              QStringList({QStringLiteral("202403150003|D1"), QStringLiteral("202403150004|D2")}));
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D")), 8);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE")), 8);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_TEMP")), 4);
    EXPECT_EQ(text(QStringLiteral("SELECT pai FROM ORD_M")), QStringLiteral("2"));
}

TEST_F(DispatchGenTest, AComponentOfTwoProductsIsOneLineOfTheSummedQuantityWithAnIncludeRowEach)
{
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak) VALUES ('Q', '茶壶', 'PCS', '制'), "
                        "('C1', '把手', 'PCS', '购'), ('C10', '壶嘴', 'PCS', '购')"));
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('Q', 'a', 4, 'PCS'), ('Q', 'C1', 1, 'PCS'), ('P', 'C10', 1, 'PCS')"));
    // Q's step 1 on A is the same process as P's; C1 and C10 have the same step too
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo) VALUES "
                        "('Q', 'a', 1, 'PR1', '冲压', 'D1', '冲出壶身'), ('Q', 'C1', 1, 'PR2', '组装', 'D1', '装'), "
                        "('P', 'C10', 1, 'PR2', '组装', 'D1', '装')"));
    approvedOrder({{"P", 10, "2024-04-01"}, {"Q", 5, "2024-04-01"}, {"Q", 1, "2024-04-02"}});
    dispatch();
    // A's first step: 10 x 2 for P and 5 x 4 for Q on the 1st; Q's second line is due on the 2nd
    EXPECT_EQ(rows(QStringLiteral("SELECT pds_id, pur_d_time, qty, shengyu_qty FROM PAIGONG_D WHERE pds_id = 'A' AND sort = 1 ORDER BY row_key")),
              QStringList({QStringLiteral("A|2024-04-01|40|40"), QStringLiteral("a|2024-04-02|4|4")}));
    // the include rows of that first line: P and Q, each with the quantity of its own order line
    EXPECT_EQ(rows(QStringLiteral("SELECT bom_id, pds_id, qty FROM PAIGONG_INCLUDE WHERE pro_id = 'PR1' AND sort = 1 AND pur_m_id = '202403150001' "
                                  "ORDER BY row_key")),
              QStringList({QStringLiteral("A|P|10"), QStringLiteral("a|Q|5"), QStringLiteral("a|Q|1")}));
    // codes are compared whole: C1 and C10 stay two lines
    EXPECT_EQ(rows(QStringLiteral("SELECT pds_id, qty FROM PAIGONG_D WHERE pds_id = 'C1' ORDER BY row_key")),
              QStringList({QStringLiteral("C1|5"), QStringLiteral("C1|1")}));
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pds_id = 'C10' AND qty = 10")), 1);
}

// Every usage above a part multiplies its quantity: R uses 2 of the made part M and S
// uses 5 of it, M is made of 3 N. Each work row shows the ordered quantity times the
// usages on its way down; the dispatch line of a step adds them over the products
// that need it; each include row keeps its own product's ordered quantity.
TEST_F(DispatchGenTest, EveryUsageOnTheWayDownMultipliesTheQuantity)
{
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak) VALUES "
                        "('R', '汤锅', 'PCS', '制'), ('S', '炒锅', 'PCS', '制'), ('M', '锅耳', 'PCS', '制'), ('N', '铆钉', 'PCS', '购')"));
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('R', 'M', 2, 'PCS'), ('S', 'M', 5, 'PCS'), ('M', 'N', 3, 'PCS')"));
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES "
                        "('R', 'M', 1, 'PR3', '成型', 'D2', '装耳', 0.5), ('S', 'M', 1, 'PR3', '成型', 'D2', '装耳', 0.5), "
                        "('M', 'N', 1, 'PR1', '冲压', 'D1', '铆接', 0.25)"));
    approvedOrder({{"R", 10, "2024-04-01"}, {"S", 7, "2024-04-01"}});
    dispatch();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(rows(QStringLiteral("SELECT pds_id, bom_id, dep_id, qty FROM PAIGONG_TEMP ORDER BY row_key")),
              QStringList({QStringLiteral("R|N|D1|60"), QStringLiteral("R|M|D2|20"), QStringLiteral("S|N|D1|105"),
                           QStringLiteral("S|M|D2|35")}));
    // N: 10 x 2 x 3 + 7 x 5 x 3; M: 10 x 2 + 7 x 5
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, pds_id, qty, shengyu_qty FROM PAIGONG_D ORDER BY pur_m_id, row_key")),
              QStringList({QStringLiteral("202403150001|N|165|165"), QStringLiteral("202403150002|M|55|55")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, bom_id, pds_id, qty FROM PAIGONG_INCLUDE ORDER BY pur_m_id, row_key")),
              QStringList({QStringLiteral("202403150001|N|R|10"), QStringLiteral("202403150001|N|S|7"),
                           QStringLiteral("202403150002|M|R|10"), QStringLiteral("202403150002|M|S|7")}));
}

// A made component is found by its code however its parent's bill spells it, a quote
// in the code included; a product ordered directly and also made inside another is
// routed once, not once for each way it was reached.
TEST_F(DispatchGenTest, AMadeComponentIsFoundByItsCodeInAnySpellingAndRoutedOnce)
{
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak) VALUES "
                        "('Q', '杯', 'PCS', '制'), ('M''X', '杯耳', 'PCS', '制'), ('N', '铆钉', 'PCS', '购')"));
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('Q', 'm''x', 2, 'PCS'), ('M''X', 'N', 3, 'PCS')"));
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES "
                        "('Q', 'm''x', 1, 'PR3', '成型', 'D2', '装耳', 0.5), ('M''X', 'N', 1, 'PR1', '冲压', 'D1', '铆接', 0.25)"));
    approvedOrder({{"Q", 10, "2024-04-01"}, {"M'X", 4, "2024-04-01"}});
    dispatch();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(rows(QStringLiteral("SELECT pds_id, bom_id, dep_id, qty FROM PAIGONG_TEMP ORDER BY row_key")),
              QStringList({QStringLiteral("Q|N|D1|60"), QStringLiteral("Q|m'x|D2|20"), QStringLiteral("M'X|N|D1|12")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT dep_id, pds_id, qty FROM PAIGONG_D ORDER BY dep_id, row_key")),
              QStringList({QStringLiteral("D1|N|72"), QStringLiteral("D2|m'x|20")}));
}

TEST_F(DispatchGenTest, AStepTextNamesTheEarlierStepsAndKeepsFiftyBytesWithoutCuttingACharacter)
{
    // two bytes short of the third name's first character
    const QString memo = QStringLiteral("XY一二三四五六七八九");
    exec(QStringLiteral("UPDATE BOM_D SET process_name = '冲压成型' WHERE bom_id = 'A' AND sort = 1"));
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo) VALUES "
                        "('P', 'A', 3, 'PR3', '成型', 'D1', '%1'), ('P', 'A', 5, 'PR3', '成型', 'D1', '五')").arg(memo));
    approvedOrder({{"P", 1, "2024-04-01"}});
    dispatch();
    const QString third = text(QStringLiteral("SELECT remark FROM PAIGONG_D WHERE pds_id = 'A' AND sort = 3"));
    EXPECT_EQ(third, memo + QStringLiteral(" 请先完成如下工序： 冲压成型"));
    EXPECT_EQ(Gbk::encode(third).size(), 48);
    EXPECT_EQ(text(QStringLiteral("SELECT pro_memo FROM PAIGONG_TEMP WHERE bom_id = 'A' AND sort = 3")), third);
    // a missing fourth step gives an empty name
    EXPECT_EQ(text(QStringLiteral("SELECT remark FROM PAIGONG_D WHERE pds_id = 'A' AND sort = 5")),
              QStringLiteral("五 请先完成如下工序： 冲压成型 组装 成型"));
    EXPECT_EQ(Gbk::leftBytes(QStringLiteral("ab一二"), 4), QStringLiteral("ab一"));
    EXPECT_EQ(Gbk::leftBytes(QStringLiteral("ab一二"), 5), QStringLiteral("ab一"));
    EXPECT_EQ(Gbk::leftBytes(QStringLiteral("ab一二"), 6), QStringLiteral("ab一二"));
}

TEST_F(DispatchGenTest, DepartmentsDifferingInBlanksOrLetterCaseAreOneDispatch)
{
    exec(QStringLiteral("UPDATE BOM_D SET dep_id = 'D1 ' WHERE bom_id = 'A' AND sort = 2"));
    exec(QStringLiteral("UPDATE BOM_D SET dep_id = 'd1' WHERE bom_id IN ('B', 'C')"));
    approvedOrder({{"P", 10, "2024-04-01"}});
    dispatch();
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, dep_id FROM PAIGONG_M")), QStringList{QStringLiteral("202403150001|D1")});
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = '202403150001'")), 4);
}

TEST_F(DispatchGenTest, DispatchesOfOneRunFollowTodaysHighestNumberInTurn)
{
    // a third department, and numbers on file: today's highest (a number of another
    // form or day does not count)
    exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D3', '包装车间')"));
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES "
                        "('P', 'A', 3, 'PR3', '成型', 'D3', '修边', 1)"));
    exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id, dep_id) VALUES ('202403150009', 'D1'), ('202403150002', 'D1'), "
                        "('2024031500099', 'D1'), ('202403160050', 'D1'), ('20240315001X', 'D1')"));
    const QString order = approvedOrder({{"P", 10, "2024-04-01"}});
    dispatch();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, dep_id FROM PAIGONG_M WHERE ord_m_id = '%1' ORDER BY pur_m_id").arg(order)),
              QStringList({QStringLiteral("202403150010|D1"), QStringLiteral("202403150011|D2"), QStringLiteral("202403150012|D3")}));
    // every line and include row under its own department's number
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, dep_id, pds_id, sort FROM PAIGONG_D ORDER BY row_key")),
              QStringList({QStringLiteral("202403150010|D1|A|1"), QStringLiteral("202403150010|D1|A|2"),
                           QStringLiteral("202403150011|D2|C|1"), QStringLiteral("202403150011|D2|B|1"),
                           QStringLiteral("202403150012|D3|A|3")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, bom_id, sort FROM PAIGONG_INCLUDE ORDER BY row_key")),
              QStringList({QStringLiteral("202403150010|A|1"), QStringLiteral("202403150010|A|2"), QStringLiteral("202403150011|C|1"),
                           QStringLiteral("202403150011|B|1"), QStringLiteral("202403150012|A|3")}));
}

TEST_F(DispatchGenTest, OnlyAStoredIncludeRowNumberedWithTheProductsCodeStopsOneBeingAdded)
{
    // the look-up for an existing include row asks for the product's code as the dispatch number
    // (numbered with the code but for another product, or for the product under another number: neither counts)
    exec(QStringLiteral("INSERT INTO PAIGONG_INCLUDE (pur_m_id, bom_id, pds_id, qty) VALUES ('P', 'A', 'P', 1), ('X', 'C', 'P', 1), "
                        "('P', 'C', 'Q', 1)"));
    approvedOrder({{"P", 10, "2024-04-01"}});
    dispatch();
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id LIKE '2024%'")), 2);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id LIKE '2024%' AND bom_id = 'A'")), 0);
    // the lines are all there
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D")), 4);
}

// A routing of thousands of steps is read for the run alone: the conversion leaves the
// heap as it is rather than trimming it after every click, and the steps of components
// without a bill row are read but never dispatched.
TEST_F(DispatchGenTest, ALongRoutingReadForOneRunLeavesTheHeapUntrimmed)
{
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo) "
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                        "SELECT 'P', 'Z' || i, 1, 'PR1', '冲压', 'D1', '下料' FROM n"));
    approvedOrder({{"P", 10, "2024-04-01"}});
    QCoreApplication::sendPostedEvents();
    const int before = Runtime::FreedMemoryReturns();
    dispatch();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Runtime::FreedMemoryReturns(), before);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, pds_id, qty, sort FROM PAIGONG_D ORDER BY row_key")),
              QStringList({QStringLiteral("202403150001|A|20|1"), QStringLiteral("202403150001|A|20|2"),
                           QStringLiteral("202403150002|C|30|1"), QStringLiteral("202403150002|B|10|1")}));
    EXPECT_EQ(count(QStringLiteral("PAIGONG_TEMP")), 4);
}

TEST_F(DispatchGenTest, NothingToDispatchStillCountsTheConversion)
{
    exec(QStringLiteral("DELETE FROM BOM_D"));
    approvedOrder({{"P", 10, "2024-04-01"}, {"P3", 1, "2024-04-01"}});
    dispatch();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT pai FROM ORD_M")), QStringLiteral("1"));
    // exit in the number dialog: nothing at all
    modals.onNext([](QWidget *d) { static_cast<Tnumber *>(d)->exitClick(); return int(mrCancel); });
    w->b3->click();
    EXPECT_EQ(text(QStringLiteral("SELECT pai FROM ORD_M")), QStringLiteral("1"));
}

TEST_F(DispatchGenTest, AnotherWorkstationsWorkRowsStayAndAPlainSelectReadsTheTable)
{
    exec(QStringLiteral("INSERT INTO PAIGONG_TEMP (ord_m_id, pds_id, bom_id, qty, run_key) VALUES ('X', 'P', 'A', 1, 'OTHER/CLERK')"));
    Env::setComputerName(QStringLiteral("WS1"));
    approvedOrder({{"P", 10, "2024-04-01"}});
    dispatch();
    dispatch();
    Env::setComputerName(QString());
    EXPECT_EQ(count(QStringLiteral("PAIGONG_TEMP"), QStringLiteral("run_key = 'OTHER/CLERK'")), 1);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_TEMP"), QStringLiteral("run_key = 'WS1/CLERK'")), 4);
    EXPECT_EQ(rows(QStringLiteral("select * from paigong_temp")).size(), 5);
}

TEST_F(DispatchGenTest, ASetOfBooksWithoutTheRunKeyStillGenerates)
{
    exec(QStringLiteral("INSERT INTO PAIGONG_TEMP (ord_m_id, pds_id, bom_id, qty) VALUES ('X', 'P', 'A', 1)"));
    exec(QStringLiteral("ALTER TABLE PAIGONG_TEMP DROP COLUMN run_key"));
    cache->conn->forgetTableInfo();
    struct PutBack {
        Connection *c;
        ~PutBack()
        {
            c->execute(QStringLiteral("ALTER TABLE PAIGONG_TEMP ADD COLUMN run_key varchar(100)"));
            cache->conn->forgetTableInfo();
        }
    } putBack{conn()};
    approvedOrder({{"P", 10, "2024-04-01"}});
    dispatch();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 2);
    // the table is this run's alone, as before runs were told apart
    EXPECT_EQ(count(QStringLiteral("PAIGONG_TEMP")), 4);
}

TEST_F(DispatchGenTest, ARunThatFailsOnItsWayWritesNothingAndLeavesTheCounter)
{
    approvedOrder({{"P", 10, "2024-04-01"}});
    {
        // D2's lines cannot be stored (they are written after D1's)
        if (testing_support::onPostgres()) {
            exec(QStringLiteral("CREATE FUNCTION refuse_d2() RETURNS trigger AS $$ BEGIN IF NEW.dep_id = 'D2' THEN "
                                "RAISE EXCEPTION 'no room for D2'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
            exec(QStringLiteral("CREATE TRIGGER refuse_d2 BEFORE INSERT ON PAIGONG_D FOR EACH ROW EXECUTE FUNCTION refuse_d2()"));
        } else {
            exec(QStringLiteral("CREATE TRIGGER refuse_d2 BEFORE INSERT ON PAIGONG_D WHEN NEW.dep_id = 'D2' "
                                "BEGIN SELECT RAISE(ABORT, 'no room for D2'); END"));
        }
        struct Drop {
            Connection *c;
            ~Drop()
            {
                c->execute(QStringLiteral("DROP TRIGGER refuse_d2") + (testing_support::onPostgres() ? QStringLiteral(" ON PAIGONG_D") : QString()));
                if (testing_support::onPostgres()) c->execute(QStringLiteral("DROP FUNCTION refuse_d2()"));
            }
        } drop{conn()};
        dispatch();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
        // the dispatches are written in the conversion's own transaction: its failure box
        EXPECT_EQ(boxes.lastText(), QStringLiteral("主机转派工失败 !!\nno room for D2"));
        // no half set: not D1's dispatch either, nor the work rows
        EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 0);
        EXPECT_EQ(count(QStringLiteral("PAIGONG_D")), 0);
        EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE")), 0);
        EXPECT_EQ(count(QStringLiteral("PAIGONG_TEMP")), 0);
        EXPECT_TRUE(scalar(QStringLiteral("SELECT pai FROM ORD_M")).isNull());
    }
    // once the lines can be stored again, the next run makes the whole set from the first number
    boxes.clear();
    dispatch();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, dep_id FROM PAIGONG_M ORDER BY pur_m_id")),
              QStringList({QStringLiteral("202403150001|D1"), QStringLiteral("202403150002|D2")}));
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D")), 4);
    EXPECT_EQ(text(QStringLiteral("SELECT pai FROM ORD_M")), QStringLiteral("1"));
}

// Two workstations run one generation of the same order at once: the clerk here is
// in the number dialog when the other workstation's run is stored. The order's
// documents are written once, this clerk is told another workstation changed the
// order, and the other workstation's work rows stay.
struct Generation {
    const char *caption;
    void (*click)(Tord *);
    const char *counter;
    const char *failure;
    const char *table;  // the generated documents' headers
    int documents;      // how many one run writes
};

void PrintTo(const Generation &g, std::ostream *os) { *os << g.caption; }

class TwoWorkstationsGenerateTest : public DispatchGenTest, public ::testing::WithParamInterface<Generation> {};

TEST_P(TwoWorkstationsGenerateTest, TheDocumentsAreWrittenOnceAndTheLaterIsRefusedBeforeWriting)
{
    const Generation g = GetParam();
    const QString order = approvedOrder({{"P", 10, "2024-04-01"}});
    Tord *other = openOn<Tord>(order);
    Env::setComputerName(QStringLiteral("WS1"));
    confirmNumberAfter([&] {
        Env::setComputerName(QStringLiteral("WS2"));
        confirmNumber(QString());
        g.click(other);
        Env::setComputerName(QStringLiteral("WS1"));
    });
    g.click(w);
    Env::setComputerName(QString());
    delete other;
    const QString refused = QString::fromUtf8(g.failure) + QStringLiteral("\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。");
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("转 单 成 功 !!"), refused}));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(count(QLatin1String(g.table)), g.documents);
    EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM ORD_M").arg(QLatin1String(g.counter))), QStringLiteral("1"));
    // the refused clerk now sees the order as it is stored
    EXPECT_EQ(h(g.counter)->asString(), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("PAIGONG_TEMP"), QStringLiteral("run_key = 'WS1/CLERK'")), 0);
    if (QLatin1String(g.table) == QLatin1String("PAIGONG_M")) {
        EXPECT_EQ(count(QStringLiteral("PAIGONG_D")), 4);
        EXPECT_EQ(count(QStringLiteral("PAIGONG_TEMP"), QStringLiteral("run_key = 'WS2/CLERK'")), 4);
    } else {
        EXPECT_EQ(count(QStringLiteral("NED_D")), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OrderGenerations, TwoWorkstationsGenerateTest,
    ::testing::Values(Generation{"需求", [](Tord *o) { o->b2->click(); }, "pln", "主机转需求失败 !!", "NED_M", 1},
                      Generation{"派工", [](Tord *o) { o->b3->click(); }, "pai", "主机转派工失败 !!", "PAIGONG_M", 2}),
    [](const ::testing::TestParamInfo<Generation> &i) { return i.index == 0 ? std::string("Requirement") : std::string("Dispatches"); });

// A merge of P (quantity 10, due on the 1st) and Q (2, due on the 1st) given by rows of its tables.
class MergeDispatchTest : public DispatchGenTest {
protected:
    void SetUp() override
    {
        DispatchGenTest::SetUp();
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak) VALUES ('Q', '茶壶', 'PCS', '制')"));
        exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('Q', 'A', 3, 'PCS')"));
        exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES "
                            "('Q', 'A', 1, 'PR1', '冲压', 'D1', '冲出壶身', 1.5)"));
        exec(QStringLiteral("INSERT INTO PLUS_M (plus_m_id, plus_m_time, emp_id, post, cur_id) VALUES "
                            "('M1', '2024-03-14 00:00:00', 'E2', '1', 'RMB')"));
        exec(QStringLiteral("INSERT INTO PLUS_D (plus_m_id, ord_m_id, pds_id, qty, plus_d_time) VALUES "
                            "('M1', 'O1', 'P', 10, '2024-04-01 00:00:00'), ('M1', 'O2', 'Q', 2, '2024-04-01 00:00:00')"));
        head = new DataSet(nullptr, cache->conn);
        lines = new DataSet(nullptr, cache->conn);
        OpenSQL(head, Format(sel_PLUS_M, {QStringLiteral("M1")}));
        OpenSQL(lines, Format(sel_PLUS_D, {QStringLiteral("M1")}));
    }
    void TearDown() override
    {
        delete head;
        delete lines;
        DispatchGenTest::TearDown();
    }
    // The merge's dispatches planned, then written in a transaction of their own.
    void generate()
    {
        DispatchGeneration g;
        g.plan(true, head, lines);
        conn()->beginTrans();
        g.write();
        conn()->commitTrans();
    }
    DataSet *head = nullptr, *lines = nullptr;
};

TEST_F(MergeDispatchTest, OneLevelOfBillsWithTheMergeNumberStepsAndDepartmentsButNoPrice)
{
    // a number typed in the dialog is not used: dispatches are numbered from today
    OtherMsg.TypedNumber = QStringLiteral("T1");
    generate();
    OtherMsg.TypedNumber.clear();
    // B is made but a merge reads one level: no C
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, ord_m_id, dep_id, emp_id, cur_id, key_man, key_date, pur_m_time FROM PAIGONG_M ORDER BY pur_m_id")),
              QStringList({QStringLiteral("202403150001|M1|D1|E2|-|-|-|2024-03-15"), QStringLiteral("202403150002|M1|D2|E2|-|-|-|2024-03-15")}));
    // A's step 1 of P (20) and of Q (6) are one line; step 2 its own; lines carry their step and department
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, ord_m_id, pds_id, pds_name, uni_id, pur_d_time, qty, pro_id, sort, price, dep_id, "
                                  "i_i_p_qty, shengyu_qty, remark FROM PAIGONG_D ORDER BY row_key")),
              QStringList({QStringLiteral("202403150001|M1|A|壶身|PCS|2024-04-01|26|PR1|1|-|D1|-|-|冲出壶身"),
                           QStringLiteral("202403150001|M1|A|壶身|PCS|2024-04-01|20|PR2|2|-|D1|-|-|装把手"),
                           QStringLiteral("202403150002|M1|B|壶盖|PCS|2024-04-01|10|PR3|1|-|D2|-|-|压盖")}));
    // the include rows keep the component quantity, and the step so they show beside their line
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, bom_id, pds_id, qty, pro_id, sort, pds_name FROM PAIGONG_INCLUDE ORDER BY row_key")),
              QStringList({QStringLiteral("202403150001|A|P|20|PR1|1|水壶"), QStringLiteral("202403150001|A|P|20|PR2|2|水壶"),
                           QStringLiteral("202403150001|A|Q|6|PR1|1|茶壶"), QStringLiteral("202403150002|B|P|10|PR3|1|水壶")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ord_m_id, bom_id, sort, price, pro_memo FROM PAIGONG_TEMP ORDER BY row_key")).first(),
              QStringLiteral("M1|A|1|-|冲出壶身"));
}

// A merge reads one level: the made part M is dispatched by the usage of each merged
// product (R 2, S 5) times its quantity, and each include row keeps that component
// quantity; M's own part is not reached.
TEST_F(MergeDispatchTest, EachUsageOfAComponentMultipliesItsMergedQuantity)
{
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak) VALUES "
                        "('R', '汤锅', 'PCS', '制'), ('S', '炒锅', 'PCS', '制'), ('M', '锅耳', 'PCS', '制'), ('N', '铆钉', 'PCS', '购')"));
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('R', 'M', 2, 'PCS'), ('S', 'M', 5, 'PCS'), ('M', 'N', 3, 'PCS')"));
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo) VALUES "
                        "('R', 'M', 1, 'PR3', '成型', 'D2', '装耳'), ('S', 'M', 1, 'PR3', '成型', 'D2', '装耳'), "
                        "('M', 'N', 1, 'PR1', '冲压', 'D1', '铆接')"));
    exec(QStringLiteral("INSERT INTO PLUS_M (plus_m_id, plus_m_time, emp_id, post) VALUES ('M2', '2024-03-14 00:00:00', 'E2', '1')"));
    exec(QStringLiteral("INSERT INTO PLUS_D (plus_m_id, ord_m_id, pds_id, qty, plus_d_time) VALUES "
                        "('M2', 'O1', 'R', 10, '2024-04-01 00:00:00'), ('M2', 'O2', 'S', 7, '2024-04-01 00:00:00')"));
    OpenSQL(head, Format(sel_PLUS_M, {QStringLiteral("M2")}));
    OpenSQL(lines, Format(sel_PLUS_D, {QStringLiteral("M2")}));
    generate();
    EXPECT_EQ(rows(QStringLiteral("SELECT pds_id, bom_id, qty FROM PAIGONG_TEMP ORDER BY row_key")),
              QStringList({QStringLiteral("R|M|20"), QStringLiteral("S|M|35")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, ord_m_id, pds_id, qty FROM PAIGONG_D ORDER BY row_key")),
              QStringList{QStringLiteral("202403150001|M2|M|55")});
    EXPECT_EQ(rows(QStringLiteral("SELECT pur_m_id, bom_id, pds_id, qty FROM PAIGONG_INCLUDE ORDER BY row_key")),
              QStringList({QStringLiteral("202403150001|M|R|20"), QStringLiteral("202403150001|M|S|35")}));
}

TEST_F(MergeDispatchTest, TheMergesRequirementIssuesFromTheFirstStepOfItsDispatches)
{
    generate();
    rights(QStringLiteral("312"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('A', 'S1', '2024', 100), ('B', 'S1', '2024', 100)"));
    exec(QStringLiteral("INSERT INTO NED_M (ned_m_id, ord_m_id, post, ned_m_time) VALUES ('N1', 'M1', '1', '2024-03-15 00:00:00')"));
    exec(QStringLiteral("INSERT INTO NED_D (ned_m_id, pds_id, uni_id, qty_st, qty, iou_qty, shengyu_qty) VALUES "
                        "('N1', 'A', 'PCS', 26, 26, 0, 26), ('N1', 'B', 'PCS', 10, 10, 0, 10)"));
    auto *ned = open<Tned>();
    OpenSQL(ned->ned_m, Format(sel_NED_M, {QStringLiteral("N1")}));
    ned->UpdateButtons();
    confirmNumber(QString());
    ned->b3->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT dep_id, ord_m_id FROM PRE_M ORDER BY pre_m_id")),
              QStringList({QStringLiteral("D1|M1"), QStringLiteral("D2|M1")}));
    EXPECT_EQ(count(QStringLiteral("PRE_D"), QStringLiteral("pds_id = 'A' AND iou_qty = 26")), 1);
    delete ned;
}

// Two workstations run one generation of the same merge at once, as of an order.
class TwoWorkstationsMergeTest : public MergeDispatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoWorkstationsMergeTest, TheDocumentsAreWrittenOnceAndTheLaterIsRefused)
{
    const bool dispatches = GetParam();
    rights(QStringLiteral("304"));
    Tplus *mine = openOn<Tplus>(QStringLiteral("M1"));
    Tplus *other = openOn<Tplus>(QStringLiteral("M1"));
    QPushButton *Tplus::*button = dispatches ? &Tplus::b3 : &Tplus::b2;
    confirmNumberAfter([&] {
        confirmNumber(QString());
        (other->*button)->click();
    });
    boxes.clear();
    (mine->*button)->click();
    const QString failure = dispatches ? QStringLiteral("主机转派工失败 !!") : QStringLiteral("主机转需求失败 !!");
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("转 单 成 功 !!"),
                                          failure + QStringLiteral("\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。")}));
    EXPECT_EQ(count(dispatches ? QStringLiteral("PAIGONG_M") : QStringLiteral("NED_M")), dispatches ? 2 : 1);
    if (dispatches) { EXPECT_EQ(count(QStringLiteral("PAIGONG_D")), 3); }
    EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM PLUS_M").arg(dispatches ? QStringLiteral("pai") : QStringLiteral("pln"))), QStringLiteral("1"));
    delete mine;
    delete other;
}

INSTANTIATE_TEST_SUITE_P(MergeGenerations, TwoWorkstationsMergeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return std::string(i.param ? "Dispatches" : "Requirement"); });

} // namespace
