// The material requirement as the planner works it: typed and checked, its
// available stock computed when it is reached, and its shortfall turned into
// purchase orders, one per supplier.

#include "sales_fixture.h"

#include <bar_unit.h>
#include <ned_unit.h>
#include <prnp_unit.h>
#include <print_support.h>
#include <report/preview.h>

#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>

namespace {

class NedTest : public SalesTest {
protected:
    void SetUp() override
    {
        // Each supplier, product and payment term inserted here is read by the tests below. M1
        // carries an employee, a payment term and a contact; M2 has none. C alone has a safety
        // stock (5), so its available stock is -5 when nothing is on hand. D has no supplier,
        // which drives the missing-supplier question and the supplier-less purchase order.
        SalesTest::SetUp();
        exec(QStringLiteral("INSERT INTO SEN (sen_id, name1) VALUES ('T1', '月结30天')"));
        exec(QStringLiteral("INSERT INTO MAK (mak_id, mak_name, emp_id, sen_id, contact_1) VALUES "
                            "('M1', '一厂', 'E2', 'T1', '赵六'), ('M2', '二厂', 'E1', NULL, NULL)"));
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, mak_id, save_qty, ord_qty) VALUES "
                            "('A', '物料A', 'PCS', '购', 'M1', 0, 0), ('B', '物料B', 'PCS', '购', 'M1', 0, 0), "
                            "('C', '物料C', 'PCS', '购', 'M2', 5, 0), ('D', '物料D', 'PCS', '购', NULL, 0, 0)"));
        // The window is opened only after the master data exists, so the lookups it makes on
        // product, unit and supplier find these rows; TearDown deletes it before the base class
        // tears the database down.
        w = open<Tned>();
    }
    void TearDown() override
    {
        delete w;
        SalesTest::TearDown();
    }
    // Shorthand for a field of the header dataset, ned_m; l below does the same for the line
    // dataset, ned_d.
    Field *h(const char *name) { return w->ned_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->ned_d->fieldByName(QLatin1String(name)); }
    // A requirement stored as the explosion writes it, approved, of order O1; reached by a search.
    void storedRequirement(std::initializer_list<std::pair<const char *, double>> lines, bool approved = true)
    {
        // The order O1 must exist for the header's ord_m_id, which the copy, purchase and issue
        // tests check for on the documents they write.
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('O1')"));
        exec(QStringLiteral("INSERT INTO NED_M (ned_m_id, ord_m_id, cur_id, emp_id, remark, post, ned_m_time) VALUES "
                            "('N1', 'O1', 'RMB', 'E1', '急料', '%1', '2024-03-15 00:00:00')")
                 .arg(approved ? QStringLiteral("1") : QString()));
        // Each line is built by a SELECT from PDS, so it takes the product's own supplier and unit
        // as the explosion would. qty_st, qty and shengyu_qty all get the given quantity, iou_qty
        // starts at 0, and the remark becomes 'r-' plus the material code, which later tests find
        // on the converted lines.
        for (const auto &ln : lines)
            exec(QStringLiteral("INSERT INTO NED_D (ned_m_id, pds_id, mak_id, uni_id, ned_d_time, qty_st, qty, iou_qty, shengyu_qty, remark) "
                                "SELECT 'N1', pds_id, mak_id, uni_id, '2024-04-01 00:00:00', %2, %2, 0, %2, 'r-' || pds_id FROM PDS WHERE pds_id = '%1'")
                     .arg(QLatin1String(ln.first))
                     .arg(ln.second));
        // Reaching N1 through the search is what makes the window compute each line's available
        // stock. The boxes are cleared afterwards, so each test sees only the messages its own
        // clicks raise.
        searchFor(w->Search, QStringLiteral("N1"));
        boxes.clear();
    }
    Tned *w = nullptr;
};

TEST_F(NedTest, SaveChecksInOrderThenTheNumberOfTheDate)
{
    w->Add->click();
    // A new header's date defaults to the fixture's clock day at midnight, the same day the
    // document numbers below are built from.
    EXPECT_EQ(h("ned_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // The steps build on each other: each fill adds one more piece of data, so every Post is
    // refused by the next check in order. The fourth step shows that a quantity of 0 counts as
    // missing, just like an empty one.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "负责生管一定要输入!!"},
        {[this] { h("emp_id")->setAsString(QStringLiteral("E1")); }, "食材代号一定要输入!!"},
        // the product brings its unit, so the unit's own check is not reached
        {[this] { w->ned_d->append(); l("pds_id")->setAsString(QStringLiteral("A")); }, "数量一定要输入!!"},
        {[this] { l("qty")->setAsFloat(0); }, "数量一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        // Exactly one box per refusal. The step's expected text is streamed as the failure
        // message, so a broken step names itself.
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
        EXPECT_EQ(count(QStringLiteral("NED_M")), 0);
    }
    // the product brought its unit and supplier; a unit not on file is refused with its own wording
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("PCS"));
    EXPECT_EQ(l("mak_id")->asString(), QStringLiteral("M1"));
    // A value that fails its lookup shows a box and then aborts the field change with SilentAbort,
    // so the field keeps its old value.
    EXPECT_THROW(l("uni_id")->setAsString(QStringLiteral("KG")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("单位代号不部在!"));
    EXPECT_THROW(l("mak_id")->setAsString(QStringLiteral("M9")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("供应商代号不存在!"));
    l("qty")->setAsFloat(2.5);
    // A header already stored with suffix 0004 on today's number makes the save take the next one,
    // suffix 0005. The number follows the highest stored for the day, not a count of headers.
    exec(QStringLiteral("INSERT INTO NED_M (ned_m_id) VALUES ('202403150004')"));
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // A typed line leaves iou_qty and shengyu_qty null, unlike the explosion's lines, which start
    // them at 0 and at the quantity.
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral(
                  "ned_m_id = '202403150005' AND pds_id = 'A' AND qty = 2.5 AND mak_id = 'M1' AND iou_qty IS NULL AND shengyu_qty IS NULL")), 1);
    // key_man is filled with the fixture's logged-in user, CLERK.
    EXPECT_EQ(count(QStringLiteral("NED_M"), QStringLiteral("ned_m_id = '202403150005' AND key_man = 'CLERK' AND emp_id = 'E1'")), 1);
}

TEST_F(NedTest, ReachingARequirementWritesEachLinesAvailableStock)
{
    // A: 30 on hand over two locations and this year's months; last year's row does not count
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty, qty_03, qty_03o) VALUES ('A', 'S1', '2024', 20, 15, 10)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('A', 'S2', '2024', 5)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('A', 'S1', '2023', 500)"));
    // The available stock is on hand minus save_qty minus ord_qty: A is 30 - 2 - 3 = 25, C is 0 -
    // 5 - 0 = -5, and D, with no stock and no reserves, is 0.
    exec(QStringLiteral("UPDATE PDS SET save_qty = 2, ord_qty = 3 WHERE pds_id = 'A'"));
    storedRequirement({{"A", 10}, {"C", 10}, {"D", 10}});
    // The computed value is written back into NED_D.can_qty, not only shown, so it can be read
    // with SQL here.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT can_qty FROM NED_D WHERE pds_id = 'A'")), 25);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT can_qty FROM NED_D WHERE pds_id = 'C'")), -5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT can_qty FROM NED_D WHERE pds_id = 'D'")), 0);
    // and the window shows what was written
    ASSERT_TRUE(w->ned_d->locate(QStringLiteral("pds_id"), QStringLiteral("A")));
    EXPECT_DOUBLE_EQ(l("can_qty")->asFloat(), 25);
}

TEST_F(NedTest, TheLinesReloadBehindAProgressWindowOfFiveInTwoSteps)
{
    // what the progress window shows each time the lines are read
    struct Seen {
        bool shown;
        int maximum, position;
    };
    QVector<Seen> seen;
    QVector<int> laterSteps;
    // The hook runs each time the line dataset opens and records the progress window's state at
    // that moment. It records a hidden entry when no window exists.
    w->ned_d->beforeOpen = [&](DataSet *) {
        if (!bar) {
            seen.append({false, 0, 0});
            return;
        }
        seen.append({bar->isVisible(), bar->ProgressBar->maximum(), bar->ProgressBar->value()});
        // The bar is passed as the connection's context, so the connection dies with the window
        // and the lambda's reference to laterSteps cannot outlive it. It catches the second step,
        // which is taken after the lines are read.
        QObject::connect(bar->ProgressBar, &QProgressBar::valueChanged, bar, [&](int v) { laterSteps << v; });
    };
    storedRequirement({{"A", 10}, {"C", 4}});
    // the search reaches the requirement: its lines come behind the window, one step
    // taken before they are read and one after; the stock refresh after it reads them
    // again under its own please-wait window
    ASSERT_GE(seen.size(), 1);
    EXPECT_TRUE(seen.first().shown);
    // The first read happens with the window visible, its range 0..5 and its position 1. The step
    // to 2 follows once the read is done.
    EXPECT_EQ(seen.first().maximum, 5);
    EXPECT_EQ(seen.first().position, 1);
    EXPECT_EQ(laterSteps.value(0), 2);
    // The last read is the stock refresh's, which happens after the window is gone, so the hook
    // records it as not shown.
    EXPECT_FALSE(seen.last().shown);
    // and it is closed once the lines are in
    EXPECT_TRUE(bar.isNull());
    EXPECT_EQ(w->ned_d->recordCount(), 2);
}

TEST_F(NedTest, ACopyTakesTheHeaderAndTheLinesQuantitiesButNothingIssuedOrAvailable)
{
    storedRequirement({{"A", 100}, {"B", 50}});
    // Copy puts the window in mode "c" with a header that has no number, no remark and no
    // approval. The order, date, currency and employee carry over.
    w->copyClick();
    EXPECT_EQ(w->mode, QStringLiteral("c"));
    EXPECT_TRUE(h("ned_m_id")->isNull());
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("O1"));
    EXPECT_EQ(h("ned_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_EQ(h("cur_id")->asString(), QStringLiteral("RMB"));
    EXPECT_EQ(h("emp_id")->asString(), QStringLiteral("E1"));
    EXPECT_TRUE(h("remark")->isNull());
    EXPECT_TRUE(h("post")->isNull());
    boxes.clear();
    w->Post->click();
    // The box text is streamed on failure, so an unexpected check message shows up in the test
    // output.
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // Suffix 0001: N1 is not a number of today's form, so the copy is the day's first number.
    EXPECT_EQ(count(QStringLiteral("NED_M"), QStringLiteral("ned_m_id = '202403150001' AND ord_m_id = 'O1' AND post IS NULL")), 1);
    // Each copied line keeps its material, supplier, unit, date and both quantities. can_qty,
    // iou_qty, shengyu_qty and remark are left null, so nothing issued or available travels with
    // the copy.
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral(
                  "ned_m_id = '202403150001' AND pds_id = 'A' AND mak_id = 'M1' AND uni_id = 'PCS' AND ned_d_time = '2024-04-01 00:00:00' "
                  "AND qty_st = 100 AND qty = 100 AND can_qty IS NULL AND iou_qty IS NULL AND shengyu_qty IS NULL AND remark IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("ned_m_id = '202403150001'")), 2);
    // The source requirement keeps its two lines; the copy writes new rows and does not move the
    // old ones.
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("ned_m_id = 'N1'")), 2);
}

TEST_F(NedTest, ApprovalTouchesTheHeaderOnly)
{
    // Stored unapproved so that post_b has something to approve.
    storedRequirement({{"A", 10}}, false);
    w->post_b->click();
    EXPECT_EQ(count(QStringLiteral("NED_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    // The line's quantities are unchanged after approval, so approving never resets what remains
    // to issue.
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("qty = 10 AND shengyu_qty = 10 AND iou_qty = 0")), 1);
    // The purchase conversion button is enabled once the header is approved.
    EXPECT_TRUE(w->b2->isEnabled());
    // post_o reverses the approval, writing '0' rather than clearing the column.
    w->post_o->click();
    EXPECT_EQ(count(QStringLiteral("NED_M"), QStringLiteral("post = '0'")), 1);
}

class NedPurchaseTest : public NedTest {
protected:
    void SetUp() override
    {
        NedTest::SetUp();
        // available: A 30, B 80, C -5 (its safety stock), D 0
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('A', 'S1', '2024', 30), ('B', 'S1', '2024', 80)"));
    }
};

TEST_F(NedPurchaseTest, OnePurchaseOrderPerSupplierOrdersEachShortfall)
{
    // The shortfall per line is remaining minus available: A 100 - 30 = 70, B 50 - 80 is negative
    // so it is skipped, C 10 - (-5) = 15, and D 20 - 0 = 20.
    storedRequirement({{"A", 100}, {"B", 50}, {"C", 10}, {"D", 20}});
    // The first box asks whether the supplier-less lines may go on one order; answering Yes lets
    // the conversion go on. confirmNumber accepts the number dialog with an empty entry, so the
    // number is generated.
    boxes.answerNext(mrYes);
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(proposed, QStringLiteral("单号自动生成!!"));
    EXPECT_EQ(shownCount, QStringLiteral("0"));  // no conversion yet
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("数据中标准厂商有为空的，请确认没有标准厂商的物料是从同一厂商购进，否则，系统会将这些物料转在同一张采购单上！！确认吗？"),
                                          QStringLiteral("转 单 成 功 !!")}));
    // the lines without a supplier first, then M1 (B has stock enough), then M2
    EXPECT_EQ(count(QStringLiteral("PUR_M")), 3);
    EXPECT_EQ(count(QStringLiteral("PUR_M"), QStringLiteral(
                  "pur_m_id = '202403150001' AND mak_id IS NULL AND pln_m_id = 'N1' AND ord_m_id = 'O1' AND cur_id = 'RMB' "
                  "AND remark = '急料' AND pur_m_time = '2024-03-15 00:00:00' AND key_man = 'CLERK' AND post IS NULL AND prn IS NULL")), 1);
    // The M1 order copies the supplier's employee, payment term with its name, and contact from
    // MAK and SEN.
    EXPECT_EQ(count(QStringLiteral("PUR_M"), QStringLiteral(
                  "pur_m_id = '202403150002' AND mak_id = 'M1' AND emp_id = 'E2' AND sen_id = 'T1' AND name1 = '月结30天' AND contact_1 = '赵六'")), 1);
    // M2 has no employee of its own, so its order takes the requirement's employee, E1.
    EXPECT_EQ(count(QStringLiteral("PUR_M"), QStringLiteral("pur_m_id = '202403150003' AND mak_id = 'M2' AND emp_id = 'E1'")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D")), 3);
    // A purchase line copies its name, unit, date and remark from the requirement line. It starts
    // with nothing received (i_i_qty 0) and its whole quantity remaining.
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral(
                  "pur_m_id = '202403150001' AND pds_id = 'D' AND pds_name = '物料D' AND qty = 20 AND i_i_qty = 0 AND shengyu_qty = 20 "
                  "AND pur_d_time = '2024-04-01 00:00:00' AND uni_id = 'PCS' AND remark = 'r-D' AND pur_m_time = '2024-03-15 00:00:00'")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("pur_m_id = '202403150002' AND pds_id = 'A' AND qty = 70 AND shengyu_qty = 70 AND mak_id = 'M1'")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("pur_m_id = '202403150003' AND pds_id = 'C' AND qty = 15 AND shengyu_qty = 15")), 1);
    // A successful conversion sets the requirement's prn counter to 1, which the purchase
    // prechecks and the two-workstation test read.
    EXPECT_EQ(text(QStringLiteral("SELECT prn FROM NED_M")), QStringLiteral("1"));
}

TEST_F(NedPurchaseTest, ShortLinesShowInRedAndTheIssuedQuantitiesAreTitledInFuchsia)
{
    storedRequirement({{"A", 100}, {"B", 50}});
    QAbstractItemModel *m = w->DBGridExt->gridModel();
    QStringList fuchsia, red, plain;
    // Header colours are read from the grid model's ForegroundRole. The two issued and remaining
    // quantity columns are the only magenta titles.
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>() == QColor(Qt::magenta))
            fuchsia << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(fuchsia, QStringList({QStringLiteral("(已发数量)"), QStringLiteral("(剩余数量)")}));
    // Before any row colour has been asked for, the status bar has no red in its style. It turns
    // red only after the loop below reads the rows' colours.
    EXPECT_FALSE(w->StatusBar->styleSheet().contains(QStringLiteral("red")));
    // A needs 100 with 30 available; B needs 50 with 80
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString material = m->data(m->index(r, 0), Qt::DisplayRole).toString();
        (m->data(m->index(r, 0), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red) ? red : plain) << material;
    }
    EXPECT_EQ(red, QStringList{QStringLiteral("A")});
    EXPECT_EQ(plain, QStringList{QStringLiteral("B")});
    EXPECT_TRUE(w->StatusBar->styleSheet().contains(QStringLiteral("red")));
    // as much needed as available is not short
    exec(QStringLiteral("UPDATE NED_D SET shengyu_qty = 30 WHERE pds_id = 'A'"));
    w->RefreshAvailable();
    for (int r = 0; r < m->rowCount(); ++r) EXPECT_FALSE(m->data(m->index(r, 0), Qt::ForegroundRole).isValid());
}

TEST_F(NedPurchaseTest, PrechecksRefuseInTheirOrder)
{
    storedRequirement({{"A", 100}, {"B", 50}});
    // Each case adds its change to the ones before it. A change both clears the previous obstacle
    // and sets up the next, so the checks are proved to run in this order: unissued issues,
    // unapproved purchases, unreceived purchases, unapproved receipts, nothing remaining, and
    // enough stock.
    struct Case { const char *change, *text; MsgType type; } cases[] = {
        {"INSERT INTO PRE_M (pre_m_id, ord_m_id, post) VALUES ('I1', 'O1', '0')",
         "该需求单所转的发料单中有物料还没有发放，请发放过后再转采购单！！", MsgType::Warning},
        {"UPDATE PRE_M SET post = '1'; INSERT INTO PUR_M (pur_m_id, ord_m_id) VALUES ('U1', 'O1')",
         "该需求单所转的采购单中有单据没有核准，请把单据核准后再转采购单！！", MsgType::Warning},
        {"UPDATE PUR_M SET post = '1'", "该需求单所转的采购单中有单据没有转验收单，请把单据转验收后再转采购单！！", MsgType::Warning},
        {"UPDATE PUR_M SET prn = 1; INSERT INTO I_I_M (i_i_m_id, pur_m_id) VALUES ('R1', 'U1')",
         "验收单中还有物料没有验收，请验收后再转采购单！！", MsgType::Warning},
        {"UPDATE I_I_M SET post = '1'; UPDATE NED_D SET shengyu_qty = 0",
         "该需求单中的物料已全部发完，现不需要再采购！！", MsgType::Information},
        {"UPDATE NED_D SET shengyu_qty = 30 WHERE pds_id = 'A'", "该需求单中的所有物料都有足够的库存，不需要采购！！", MsgType::Warning},
    };
    for (const Case &c : cases) {
        // A change may hold several statements joined by "; ". They are split so each runs as its
        // own exec.
        for (const QString &sql : QString::fromUtf8(c.change).split(QStringLiteral("; "))) exec(sql);
        boxes.clear();
        w->b2->click();
        ASSERT_EQ(boxes.shown().size(), 1) << c.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.shown().last().type, c.type);
        EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
        // The only modal shown is the search dialog, so every refusal happens before the number
        // dialog opens.
        EXPECT_EQ(modals.shownClasses().size(), 1);  // the search only: no number dialog
        EXPECT_EQ(count(QStringLiteral("PUR_D")), 0);
    }
    // one unit short: an order for exactly that unit; the question on a missing supplier does not arise
    exec(QStringLiteral("UPDATE NED_D SET shengyu_qty = 31 WHERE pds_id = 'A'"));
    boxes.clear();
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("pds_id = 'A' AND qty = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D")), 1);
}

TEST_F(NedPurchaseTest, AWriteThatFailsLeavesNoOrderWithoutItsLinesAndTheRetryNumbersOn)
{
    // This approved, converted order (prn 1) passes the prechecks, and its number, suffix 0007, is
    // the highest for the day, which the retry's numbering continues.
    exec(QStringLiteral("INSERT INTO PUR_M (pur_m_id, ord_m_id, post, prn) VALUES ('202403150007', 'X', '1', 1)"));
    storedRequirement({{"A", 100}, {"C", 10}});
    // C's purchase line is refused as it is written (a material may stand on one line only, for now)
    exec(QStringLiteral("INSERT INTO PUR_D (pur_m_id, pds_id) VALUES ('202403150007', 'C')"));
    // With C already on a purchase line, the unique index on pds_id makes the insert of C's
    // purchase line fail during the conversion.
    exec(QStringLiteral("CREATE UNIQUE INDEX pur_d_one_line ON PUR_D (pds_id)"));
    {
        // the books outlive the test: the index goes whatever happens
        auto drop = qScopeGuard([this] { exec(QStringLiteral("DROP INDEX pur_d_one_line")); });
        confirmNumber(QString());
        w->b2->click();
    }
    // C's blocking line goes before the retry. Only the pre-existing order's header then remains
    // in PUR_M, as the next checks show.
    exec(QStringLiteral("DELETE FROM PUR_D"));
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_NE(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    // A's order had been written before C failed, yet only the pre-existing header remains, so the
    // failed run wrote no header without its lines. prn stays null because the conversion did not
    // complete.
    EXPECT_EQ(count(QStringLiteral("PUR_M")), 1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT prn FROM NED_M")).isNull());
    // again: the orders follow today's highest number, one per supplier
    boxes.clear();
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    // The retry numbers from 0008, after the highest stored number, suffix 0007. M1's order gets
    // A's 70 and the supplier's payment term.
    EXPECT_EQ(count(QStringLiteral("PUR_M"), QStringLiteral("pur_m_id = '202403150008' AND mak_id = 'M1' AND emp_id = 'E2' AND name1 = '月结30天'")), 1);
    // M2 has no payment term, so sen_id and name1 stay null on its order.
    EXPECT_EQ(count(QStringLiteral("PUR_M"), QStringLiteral("pur_m_id = '202403150009' AND mak_id = 'M2' AND sen_id IS NULL AND name1 IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("pur_m_id = '202403150008' AND pds_id = 'A' AND qty = 70")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("pur_m_id = '202403150009' AND pds_id = 'C' AND qty = 15")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT prn FROM NED_M")), QStringLiteral("1"));
}

TEST_F(NedPurchaseTest, EmptyTextAndNoSupplierAreOneOrderAndComeFirst)
{
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, mak_id, save_qty, ord_qty) VALUES ('E', '物料E', 'PCS', '购', NULL, 0, 0)"));
    // written in this order: a supplier, an empty supplier text, no supplier at all
    storedRequirement({{"A", 100}, {"E", 5}, {"D", 20}});
    // E's supplier becomes an empty text after storing, because the stored lines copy the supplier
    // from PDS, where E's is null.
    exec(QStringLiteral("UPDATE NED_D SET mak_id = '' WHERE pds_id = 'E'"));
    // Two boxes: the missing-supplier question, answered Yes, and then the success message.
    boxes.answerNext(mrYes);
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("PUR_M")), 2);
    // The empty-text supplier (E) and the null one (D) share the supplier-less order, suffix 0001,
    // which comes before M1's although A was written first.
    EXPECT_EQ(count(QStringLiteral("PUR_M"), QStringLiteral("pur_m_id = '202403150001' AND mak_id IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_M"), QStringLiteral("pur_m_id = '202403150002' AND mak_id = 'M1'")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("pur_m_id = '202403150001' AND pds_id = 'E' AND qty = 5")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("pur_m_id = '202403150001' AND pds_id = 'D' AND qty = 20")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D"), QStringLiteral("pur_m_id = '202403150002' AND pds_id = 'A' AND qty = 70")), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_D")), 3);
}

TEST_F(NedPurchaseTest, NoToTheMissingSupplierQuestionWritesNothing)
{
    storedRequirement({{"A", 100}, {"D", 20}});
    // Answering No to the missing-supplier question stops the conversion before the number dialog,
    // so no confirmNumber is armed and nothing is written.
    boxes.answerNext(mrNo);
    w->b2->click();
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(count(QStringLiteral("PUR_M")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT prn FROM NED_M")).isNull());
}

// The purchase conversion at its edges. Each case is a requirement whose lines give
// their material, supplier, quantity, remaining quantity (null: left empty) and the
// material's available stock; the result is every purchase order in number order,
// written "supplier:" followed by its lines' material, quantity and remaining
// quantity (nothing after the colon for an order without lines).
struct ShortfallEdge {
    // The test case's name, also used by the instantiation below as the test's name suffix.
    const char *name;
    // remaining is the SQL text for shengyu_qty, with nullptr meaning NULL. available is the stock
    // to set up: positive becomes on-hand stock, negative becomes a safety stock of its size.
    struct Line { const char *pds, *mak; double qty; const char *remaining; double available; };
    std::vector<Line> lines;
    // Expected orders as "supplier:material|qty|remaining" with lines joined by commas, in number
    // order.
    QStringList orders;
};

// Lets googletest print a case by its name instead of dumping its bytes.
void PrintTo(const ShortfallEdge &c, std::ostream *os) { *os << c.name; }

class NedShortfallEdgeTest : public NedTest, public ::testing::WithParamInterface<ShortfallEdge> {};

TEST_P(NedShortfallEdgeTest, EachSupplierGetsTheOrderAndTheLinesItsShortfallCallsFor)
{
    const ShortfallEdge &c = GetParam();
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('O1')"));
    // The header is stored approved, as conversion requires. There is no remark, since these cases
    // compare only orders and lines.
    exec(QStringLiteral("INSERT INTO NED_M (ned_m_id, ord_m_id, cur_id, emp_id, post, ned_m_time) VALUES "
                        "('N1', 'O1', 'RMB', 'E1', '1', '2024-03-15 00:00:00')"));
    for (const ShortfallEdge::Line &ln : c.lines) {
        const QString pds = QLatin1String(ln.pds);
        // the available stock: on hand this year, or a safety stock above nothing on hand
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, save_qty, ord_qty) VALUES ('%1', '物料%1', 'PCS', '购', %2, 0)")
                 .arg(pds).arg(ln.available < 0 ? -ln.available : 0));
        if (ln.available > 0)
            exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('%1', 'S1', '2024', %2)").arg(pds).arg(ln.available));
        exec(QStringLiteral("INSERT INTO NED_D (ned_m_id, pds_id, mak_id, uni_id, ned_d_time, qty_st, qty, iou_qty, shengyu_qty, remark) "
                            "VALUES ('N1', '%1', '%2', 'PCS', '2024-04-01 00:00:00', %3, %3, 0, %4, 'r-%1')")
                 .arg(pds, QLatin1String(ln.mak)).arg(ln.qty).arg(ln.remaining ? QLatin1String(ln.remaining) : QLatin1String("NULL")));
    }
    searchFor(w->Search, QStringLiteral("N1"));
    boxes.clear();
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    QStringList orders;
    // rows joins each row's columns with '|'. The first section is the order number, used to fetch
    // its lines, and the rest is the supplier written before the colon.
    for (const QString &order : rows(QStringLiteral("SELECT pur_m_id, mak_id FROM PUR_M ORDER BY pur_m_id"))) {
        // Lines are read in row_key order, so the expected lists follow the order in which the
        // lines were inserted.
        const QStringList lines = rows(QStringLiteral("SELECT pds_id, qty, shengyu_qty FROM PUR_D WHERE pur_m_id = '%1' ORDER BY row_key")
                                           .arg(order.section(QLatin1Char('|'), 0, 0)));
        orders << order.section(QLatin1Char('|'), 1) + QLatin1Char(':') + lines.join(QLatin1Char(','));
    }
    EXPECT_EQ(orders, c.orders);
    EXPECT_EQ(text(QStringLiteral("SELECT prn FROM NED_M")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, NedShortfallEdgeTest,
    ::testing::Values(
        // a line short of stock beside each edge; its order takes 100 - 30
        ShortfallEdge{"NothingRemaining", {{"X1", "M1", 100, "100", 30}, {"X2", "M1", 40, "0", -5}}, {"M1:X1|70|70"}},
        ShortfallEdge{"QuantityZero", {{"X1", "M1", 100, "100", 30}, {"X2", "M1", 0, "40", 0}}, {"M1:X1|70|70"}},
        ShortfallEdge{"QuantityZeroAloneForItsSupplier", {{"X1", "M1", 100, "100", 30}, {"X2", "M2", 0, "40", 0}}, {"M1:X1|70|70"}},
        ShortfallEdge{"AvailableBelowZero", {{"X1", "M1", 100, "100", 30}, {"X2", "M2", 10, "10", -5}},
                      {"M1:X1|70|70", "M2:X2|15|15"}},
        ShortfallEdge{"OnlyShortLineHasNothingRemaining", {{"X1", "M1", 100, "100", 30}, {"X2", "M2", 10, "0", -5}},
                      {"M1:X1|70|70", "M2:"}},
        ShortfallEdge{"RemainingLeftEmpty", {{"X1", "M1", 100, "100", 30}, {"X2", "M2", 10, nullptr, -5}},
                      {"M1:X1|70|70", "M2:"}},
        ShortfallEdge{"RemainingLeftEmptyWithNoStock", {{"X1", "M1", 100, "100", 30}, {"X2", "M2", 10, nullptr, 0}}, {"M1:X1|70|70"}}),
    [](const ::testing::TestParamInfo<ShortfallEdge> &i) { return std::string(i.param.name); });

TEST_F(NedTest, ThePrintListsTheMaterialsWithTheirSuppliersAndTheirSum)
{
    // 10.5 is chosen so the eight-place formatting and the sum, 100 + 10.5 = 110.5, can be
    // checked.
    storedRequirement({{"A", 100}, {"C", 10.5}});
    ASSERT_TRUE(w->Print->isEnabled());
    QVector<QStringList> pages;
    // The print dialog is answered by clicking OK, and the rendered pages' texts are gathered into
    // pages.
    testing_support::answerPrint(modals, [](Tprnp *d) { d->ok->click(); }, &pages);
    w->Print->click();
    // The report layout is looked up in RPT_CUST by this function id and report number.
    EXPECT_EQ(m0->rpt_cust->sql(), QStringLiteral("select * from RPT_CUST where func_id='312' and report_id=1"));
    const QStringList texts = testing_support::allTexts(pages);
    // Each expected text must appear as a whole item on the pages, including the supplier names
    // resolved from the lines' suppliers and the unit's name.
    for (const char *t : {"物料需求单", "需求单号：N1", "订单单号：O1", "开单日期：2024/03/15", "负责员工：张三", "备       注：急料",
                          "物料编号", "厂商名称", "A", "物料A", "一厂", "C", "物料C", "二厂", "2024/04/01", "个", "r-A", "经办:张三",
                          "第1页,共1页"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << " in " << texts.join(QLatin1Char('|')).toStdString();
    // quantities with eight places, and their sum under the lines
    EXPECT_EQ(texts.count(QStringLiteral("100.00000000")), 1) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.count(QStringLiteral("10.50000000")), 1);
    // The sum's parts may be separate texts, so they are joined and their spacing collapsed before
    // comparing.
    EXPECT_EQ(texts.filter(QStringLiteral("合计:")).join(QString()).simplified(), QStringLiteral("合计: 110.50000000"));
}

} // namespace

namespace {

// The order's dispatches: W1 (department D1) and W2 (D2) both start with A; W1's first
// step also uses B; a second step on C does not count.
class NedIssueTest : public NedTest {
protected:
    void SetUp() override
    {
        NedTest::SetUp();
        // A alone has stock, 30 on hand, so B and C have none. C's safety stock of 5 does not
        // matter to issues, as the issue lines below show.
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('A', 'S1', '2024', 30)"));
        // Only rows with sort 1 count as a dispatch's first step, so C, on W1's second step, is
        // never issued.
        exec(QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, sort, dep_id) VALUES "
                            "('W1', 'O1', 'A', 1, 'D1'), ('W1', 'O1', 'B', 1, 'D1'), ('W1', 'O1', 'C', 2, 'D1'), ('W2', 'O1', 'A', 1, 'D2')"));
    }
};

TEST_F(NedIssueTest, OneIssuePerDispatchFromItsFirstStep)
{
    // Each dispatch gets one issue, with a line only for its first-step materials that have stock.
    // W1 lists A and B, and W2 lists A.
    storedRequirement({{"A", 50}, {"B", 10}, {"C", 5}});
    confirmNumber(QString());
    w->b3->click();
    EXPECT_EQ(proposed, QStringLiteral("单号自动生成!!"));
    // B and C have no stock: a warning, then what there is
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("请注意：库存中有些物料的可用库存量不够！！"), QStringLiteral("转 单 成 功 !!")}));
    EXPECT_EQ(count(QStringLiteral("PRE_M")), 2);
    // The issue takes the dispatch's department. emp_id and post stay null, so the issue is not
    // yet approved.
    EXPECT_EQ(count(QStringLiteral("PRE_M"), QStringLiteral(
                  "pre_m_id = '202403150001' AND dep_id = 'D1' AND ned_m_id = 'N1' AND ord_m_id = 'O1' AND style = '转发' "
                  "AND remark = '急料' AND pre_m_time = '2024-03-15 00:00:00' AND emp_id IS NULL AND post IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("PRE_M"), QStringLiteral("pre_m_id = '202403150002' AND dep_id = 'D2'")), 1);
    // each offers A's whole remaining quantity; B (no stock) gives no line
    EXPECT_EQ(count(QStringLiteral("PRE_D")), 2);
    // Each issue offers A's whole 50. iou_qty is the 30 on hand, and pre_qty is the 50 - 30 = 20
    // still owed. Both dispatches get the same line, so the count is 2.
    EXPECT_EQ(count(QStringLiteral("PRE_D"), QStringLiteral(
                  "pds_id = 'A' AND show_qty = 50 AND iou_qty = 30 AND pre_qty = 20 AND out_qty = 0 AND qty = 50 AND qty_st = 50 "
                  "AND uni_id = 'PCS' AND remark = 'r-A' AND pre_d_time = '2024-03-15 00:00:00'")), 2);
    // The requirement's pre counter becomes 1 after a successful issue conversion.
    EXPECT_EQ(text(QStringLiteral("SELECT pre FROM NED_M")), QStringLiteral("1"));
    // the issues are not approved yet
    boxes.clear();
    // A second run is refused because the issues just written are not yet approved.
    w->b3->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该需求单所转的发料单中有物料还没有发放，请发放过后再转单！！")});
}

TEST_F(NedIssueTest, WithoutADispatchOrWithAnUnlistedMaterialNothingMoreIsWritten)
{
    storedRequirement({{"A", 50}});
    // W1's B is not on the requirement: W2 comes after it, so nothing is written
    exec(QStringLiteral("UPDATE PAIGONG_D SET pur_m_id = 'W0' WHERE pur_m_id = 'W2'"));
    confirmNumber(QString());
    w->b3->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("数据出现错误，请求管理员查询！！"));
    // W0's issue is written whole, and the conversion counts it
    EXPECT_EQ(count(QStringLiteral("PRE_M")), 1);
    EXPECT_EQ(count(QStringLiteral("PRE_D"), QStringLiteral("pre_m_id = '202403150001' AND pds_id = 'A'")), 1);
    // The partial run still counts: pre becomes 1 even though the run ends in the error box.
    EXPECT_EQ(text(QStringLiteral("SELECT pre FROM NED_M")), QStringLiteral("1"));
    EXPECT_NE(boxes.texts().last(), QStringLiteral("转 单 成 功 !!"));
    exec(QStringLiteral("DELETE FROM PRE_D"));
    exec(QStringLiteral("DELETE FROM PRE_M"));
    // With no dispatches left for O1 the conversion is refused with an information box; the pre of
    // 1 left above does not block it.
    exec(QStringLiteral("DELETE FROM PAIGONG_D"));
    boxes.clear();
    confirmNumber(QString());
    w->b3->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("订单号：O1还没有转派工单，请先将其转派工后再转发料"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    EXPECT_EQ(count(QStringLiteral("PRE_M")), 0);
}

TEST_F(NedIssueTest, AnUnlistedMaterialOnTheFirstDispatchWritesAndCountsNothing)
{
    storedRequirement({{"A", 50}});
    // W1 names B, which the requirement does not list: W1 and W2 after it make nothing
    confirmNumber(QString());
    w->b3->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("数据出现错误，请求管理员查询！！"));
    EXPECT_EQ(count(QStringLiteral("PRE_M")), 0);
    EXPECT_EQ(count(QStringLiteral("PRE_D")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT pre FROM NED_M")).isNull());
}

// Each issue line takes the requirement line's unit, quantities and remark as they
// stand, and the material's name.
TEST_F(NedIssueTest, TheIssueTakesEveryColumnFromTheRequirementLine)
{
    storedRequirement({{"A", 50}, {"B", 10}});
    // The line's unit, qty_st and remark are changed after storing so that the issue is seen to
    // take the line's values, not the product's.
    exec(QStringLiteral("UPDATE NED_D SET uni_id = 'KG', qty_st = 48, remark = '先发' WHERE pds_id = 'A'"));
    confirmNumber(QString());
    w->b3->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    // rows writes null columns as "-", so emp_id, key_man and post are all null on the issue
    // headers.
    EXPECT_EQ(rows(QStringLiteral("SELECT pre_m_id, pre_m_time, dep_id, ned_m_id, ord_m_id, remark, style, emp_id, key_man, post "
                                  "FROM PRE_M ORDER BY pre_m_id")),
              QStringList({QStringLiteral("202403150001|2024-03-15|D1|N1|O1|急料|转发|-|-|-"),
                           QStringLiteral("202403150002|2024-03-15|D2|N1|O1|急料|转发|-|-|-")}));
    // B has no stock and gives no line, so each issue has only A. qty_st 48 and qty 50 come from
    // the line, and pre_qty is 50 - 30 = 20.
    EXPECT_EQ(rows(QStringLiteral("SELECT pre_m_id, pds_id, pds_name, uni_id, pre_d_time, qty_st, qty, show_qty, iou_qty, out_qty, pre_qty, "
                                  "remark, lost FROM PRE_D ORDER BY pre_m_id, row_key")),
              QStringList({QStringLiteral("202403150001|A|物料A|KG|2024-03-15|48|50|50|30|0|20|先发|-"),
                           QStringLiteral("202403150002|A|物料A|KG|2024-03-15|48|50|50|30|0|20|先发|-")}));
}

// Two workstations convert one requirement at once: the clerk here is in the number
// dialog when the other workstation's conversion is stored. Its documents are written
// once, and this clerk is told another workstation changed the requirement.
struct RequirementConversion {
    const char *name;
    // The window's button that starts this conversion, pressed on both windows through this member
    // pointer.
    QPushButton *Tned::*button;
    // The NED_M column each conversion increments: prn for purchase, pre for issue.
    const char *counter;
    // The start of this conversion's failure box; the other-workstation sentence follows it on a
    // new line.
    const char *failure;
    const char *headers, *lines;
    // Rows one complete run writes, so the counts prove that the second run added nothing.
    int headersPerRun, linesPerRun;
};

void PrintTo(const RequirementConversion &c, std::ostream *os) { *os << c.name; }

class TwoWorkstationsConvertTest : public NedIssueTest, public ::testing::WithParamInterface<RequirementConversion> {};

TEST_P(TwoWorkstationsConvertTest, TheDocumentsAreWrittenOnceAndTheLaterIsRefusedBeforeWriting)
{
    const RequirementConversion c = GetParam();
    storedRequirement({{"A", 50}, {"B", 10}, {"C", 5}});
    // A second window on the same requirement, standing for the other workstation.
    Tned *other = openOn<Tned>(QStringLiteral("N1"));
    // The callback runs while this window's number dialog is up. It arms the other window's own
    // number dialog and runs that window's conversion to the end before this one goes on.
    confirmNumberAfter([&] {
        confirmNumber(QString());
        (other->*c.button)->click();
    });
    (w->*c.button)->click();
    delete other;
    // The refusal is the conversion's failure text followed by the sentence saying another
    // workstation changed or deleted the record.
    const QString refused = QString::fromUtf8(c.failure) + QStringLiteral("\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。");
    ASSERT_GE(boxes.texts().size(), 2);
    // The other window's success comes first, then this window's refusal, proving the later
    // conversion is stopped after its number dialog.
    EXPECT_EQ(boxes.texts().mid(boxes.texts().size() - 2), QStringList({QStringLiteral("转 单 成 功 !!"), refused}));
    EXPECT_EQ(count(QLatin1String(c.headers)), c.headersPerRun);
    EXPECT_EQ(count(QLatin1String(c.lines)), c.linesPerRun);
    // The counter is 1, not 2, so only one run was recorded on the requirement.
    EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM NED_M").arg(QLatin1String(c.counter))), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(
    RequirementConversions, TwoWorkstationsConvertTest,
    ::testing::Values(RequirementConversion{"Purchase", &Tned::b2, "prn", "主机转采购失败 !!", "PUR_M", "PUR_D", 2, 3},
                      RequirementConversion{"Issue", &Tned::b3, "pre", "主机转发料失败 !!", "PRE_M", "PRE_D", 2, 2}),
    [](const ::testing::TestParamInfo<RequirementConversion> &i) { return std::string(i.param.name); });

} // namespace
