// The material issue as the storekeeper works it: its issued quantity held to the
// available stock, and its approval and withdrawal moving the stock ledger, the
// products' issued quantity and the lines of the requirement it serves.

#include "sales_fixture.h"

#include <pre_unit.h>
#include <prnp_unit.h>
#include <print_support.h>
#include <report/preview.h>

namespace {

// Drives the material-issue window Tpre over a seeded database and checks what its buttons write.
// SetUp seeds a second location, products A (at S1) and B (at S2) with nothing issued, an opening
// stock of 100 for A in 2024, and requirement N1 needing 50 of A and 10 of B; then it opens the
// window. storedIssue writes an unapproved issue I1 with the given kind and per-product issued
// quantities, then loads it through the window's search, so the approve (post_b) and withdraw
// (post_o) tests start from a saved record. h and l read fields of the header and of the current
// line. Each test clicks and then counts rows in STOCK, PDS, NED_D and PRE_M, or reads the boxes
// shown.
class PreTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // A second location with a name: approving B must create its stock row at S2, and that row
        // is checked to carry this name.
        exec(QStringLiteral("INSERT INTO STK (stk_id, stk_name) VALUES ('S2', '二仓')"));
        // Each product has its own location, which approval posts to; pre_qty starts at 0, so
        // after an approval it equals what was issued, e.g. 30 of A.
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, pre_qty) VALUES "
                            "('A', '物料A', 'PCS', 'S1', 0), ('B', '物料B', 'PCS', 'S2', 0)"));
        // Only A has a stock row, so any row for B or another product is one the approval created.
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('A', 'S1', '2024', 100)"));
        exec(QStringLiteral("INSERT INTO NED_M (ned_m_id, ord_m_id) VALUES ('N1', 'O1')"));
        // A needs 50 and B 10, none issued, each remaining quantity equal to the need; A's remark
        // lets tests see that approval keeps an existing remark, and lets the product-button test
        // find A's line.
        exec(QStringLiteral("INSERT INTO NED_D (ned_m_id, pds_id, qty, iou_qty, shengyu_qty, remark) VALUES "
                            "('N1', 'A', 50, 0, 50, '原'), ('N1', 'B', 10, 0, 10, NULL)"));
        // The window under test; TearDown deletes it before the base teardown, the reverse of
        // SetUp's order.
        w = open<Tpre>();
    }
    void TearDown() override
    {
        delete w;
        SalesTest::TearDown();
    }
    // h reaches a header field of the issue, l a field of the current line, each by fieldByName on
    // its dataset.
    Field *h(const char *name) { return w->pre_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->pre_d->fieldByName(QLatin1String(name)); }
    // An issue of March stored unapproved and reached by a search.
    void storedIssue(const char *style, std::initializer_list<std::pair<const char *, double>> lines)
    {
        // The header names requirement N1 and order O1 as seeded, and its March date decides that
        // approval posts into STOCK's qty_03o column of year 2024.
        exec(QStringLiteral("INSERT INTO PRE_M (pre_m_id, pre_m_time, ned_m_id, ord_m_id, emp_id, style) VALUES "
                            "('I1', '2024-03-10 00:00:00', 'N1', 'O1', 'E1', '%1')").arg(QString::fromUtf8(style)));
        // Each pair gives a product and its iou_qty, the quantity approval moves; qty_st and qty
        // are 1 on every line only so the lines are complete.
        for (const auto &ln : lines)
            exec(QStringLiteral("INSERT INTO PRE_D (pre_m_id, pds_id, uni_id, qty_st, qty, iou_qty) VALUES ('I1', '%1', 'PCS', 1, 1, %2)")
                     .arg(QLatin1String(ln.first))
                     .arg(ln.second));
        // Loading through the search makes w show I1 as a stored record for the post buttons to
        // act on; the boxes are cleared so a test sees only the messages its own clicks raise.
        searchFor(w->Search, QStringLiteral("I1"));
        boxes.clear();
    }
    // Reads a single number from the query, for comparing quantities with EXPECT_DOUBLE_EQ.
    double value(const char *sql) { return number(QString::fromUtf8(sql)); }
    Tpre *w = nullptr;
};

// Both workstations approve one issue, then both withdraw it: stock, the products'
// issued quantities and the requirement's lines move once each way, and the later
// clerk is told another workstation changed the issue.
TEST_F(PreTest, TwoWorkstationsApprovingOrWithdrawingOneIssuePostOnce)
{
    storedIssue("转发", {{"A", 30}, {"B", 12}});
    // A second window opened on I1 stands for another workstation; both now hold I1 as unapproved.
    Tpre *other = openOn<Tpre>(QStringLiteral("I1"));
    const QString changed = QStringLiteral("\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。");
    // The other window approves first and succeeds; w still shows I1 unapproved, so its approval
    // must find the record changed and post nothing.
    other->post_b->click();
    w->post_b->click();
    // Exactly one box: the failure line followed by the changed notice, nothing else.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机核准失败 !!") + changed});
    // 30, not 60: the stock moved once, and B keeps one stock row rather than one per approval.
    EXPECT_DOUBLE_EQ(value("SELECT qty_03o FROM STOCK WHERE pds_id = 'A'"), 30);
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id = 'B'")), 1);
    EXPECT_DOUBLE_EQ(value("SELECT pre_qty FROM PDS WHERE pds_id = 'A'"), 30);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'A' AND iou_qty = 30 AND shengyu_qty = 20")), 1);
    boxes.clear();
    other->post_o->click();
    // Asserted so the withdrawal below is really tried rather than ignored by a disabled button.
    ASSERT_TRUE(w->post_o->isEnabled());
    w->post_o->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机取消失败 !!") + changed});
    // Back to 0 after both clicks; a second withdrawal would have left -30 here.
    EXPECT_DOUBLE_EQ(value("SELECT qty_03o FROM STOCK WHERE pds_id = 'A'"), 0);
    EXPECT_DOUBLE_EQ(value("SELECT pre_qty FROM PDS WHERE pds_id = 'A'"), 0);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'A' AND iou_qty = 0 AND shengyu_qty = 50")), 1);
    delete other;
}

TEST_F(PreTest, ApprovalAndWithdrawalOfATransferIssue)
{
    // B issues 12 against a need of 10, so its remaining quantity would go to 10 - 12 = -2; the
    // checks below expect 0.
    storedIssue("转发", {{"A", 30}, {"B", 12}});
    w->post_b->click();
    // On failure the last message is printed with the assertion.
    ASSERT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // March's outbound column of this year, at each product's own location; B's row is created
    EXPECT_DOUBLE_EQ(value("SELECT qty_03o FROM STOCK WHERE pds_id = 'A' AND stk_id = 'S1' AND yy = '2024'"), 30);
    // B had no stock row: approval creates one at B's location S2, with that location's name and
    // no opening quantity.
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral(
                  "pds_id = 'B' AND stk_id = 'S2' AND yy = '2024' AND stk_name = '二仓' AND qty_03o = 12 AND first_qty IS NULL")), 1);
    EXPECT_DOUBLE_EQ(value("SELECT pre_qty FROM PDS WHERE pds_id = 'A'"), 30);
    EXPECT_DOUBLE_EQ(value("SELECT pre_qty FROM PDS WHERE pds_id = 'B'"), 12);
    // the requirement's lines: issued up, remaining down and never below 0
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'A' AND iou_qty = 30 AND shengyu_qty = 20 AND remark = '原'")), 1);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'B' AND iou_qty = 12 AND shengyu_qty = 0")), 1);
    // The header is marked approved and records the approver.
    EXPECT_EQ(count(QStringLiteral("PRE_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);

    // Withdrawing reverses every posting: stock and issued quantities go back to 0, and B's
    // remaining returns to 10, not 0 + 12, so it is not the clipped value plus the issue.
    w->post_o->click();
    EXPECT_DOUBLE_EQ(value("SELECT qty_03o FROM STOCK WHERE pds_id = 'A'"), 0);
    EXPECT_DOUBLE_EQ(value("SELECT qty_03o FROM STOCK WHERE pds_id = 'B'"), 0);
    EXPECT_DOUBLE_EQ(value("SELECT pre_qty FROM PDS WHERE pds_id = 'A'"), 0);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'A' AND iou_qty = 0 AND shengyu_qty = 50")), 1);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'B' AND iou_qty = 0 AND shengyu_qty = 10")), 1);
    // The two stock rows stay, B's at zero: withdrawal does not delete the row approval created.
    EXPECT_EQ(count(QStringLiteral("STOCK")), 2);
    // Withdrawn leaves post '0', not NULL.
    EXPECT_EQ(count(QStringLiteral("PRE_M"), QStringLiteral("post = '0'")), 1);
}

TEST_F(PreTest, AnExtraIssueMarksTheRequirementLine)
{
    // A's line starts fully issued, 50 of 50 with nothing remaining.
    exec(QStringLiteral("UPDATE NED_D SET iou_qty = 50, shengyu_qty = 0 WHERE pds_id = 'A'"));
    // An issue of the extra kind giving 5 more of A and 0 of B.
    storedIssue("补发", {{"A", 5}, {"B", 0}});
    w->post_b->click();
    // Issued goes to 50 + 5 = 55, remaining stays at 0 rather than -5, and the remark '原' is
    // replaced by the extra-issue mark.
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'A' AND iou_qty = 55 AND shengyu_qty = 0 AND remark = '有补发数量!'")), 1);
    // B, issued 0 and still below its need, gets no mark.
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'B' AND iou_qty = 0 AND remark IS NULL")), 1);
    // withdrawn: the line is issued exactly in full again, so the mark goes
    w->post_o->click();
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'A' AND iou_qty = 50 AND remark IS NULL")), 1);
}

TEST_F(PreTest, AMaterialTheRequirementDoesNotListGetsNoRequirementLine)
{
    // C is on file at S1, but requirement N1 has no line for it.
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, pre_qty) VALUES ('C', '物料C', 'PCS', 'S1', 0)"));
    storedIssue("转发", {{"A", 5}, {"C", 7}});
    w->post_b->click();
    ASSERT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // C leaves the store and counts as issued, but the requirement gets no line for it
    EXPECT_EQ(count(QStringLiteral("NED_D")), 2);
    // No line for C, nor any line with a null product or requirement.
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'C' OR pds_id IS NULL OR ned_m_id IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'A' AND iou_qty = 5 AND shengyu_qty = 45")), 1);
    // C's stock row is created at its own location S1 like any other.
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("pds_id = 'C' AND stk_id = 'S1' AND yy = '2024' AND qty_03o = 7")), 1);
    EXPECT_DOUBLE_EQ(value("SELECT pre_qty FROM PDS WHERE pds_id = 'C'"), 7);
    w->post_o->click();
    ASSERT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // Withdrawal also leaves the requirement at its two lines while taking C back out of stock and
    // off its product.
    EXPECT_EQ(count(QStringLiteral("NED_D")), 2);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'A' AND iou_qty = 0 AND shengyu_qty = 50")), 1);
    EXPECT_DOUBLE_EQ(value("SELECT qty_03o FROM STOCK WHERE pds_id = 'C'"), 0);
    EXPECT_DOUBLE_EQ(value("SELECT pre_qty FROM PDS WHERE pds_id = 'C'"), 0);
}

TEST_F(PreTest, AProductGoneFromFileGetsNoProductRow)
{
    // Z was issued, then taken off file: it has no standard location to post at
    storedIssue("补发", {{"A", 5}, {"Z", 3}});
    // Counted before approval so nothingIssued can tell that no product row was added.
    const int products = count(QStringLiteral("PDS"));
    // no product row for Z, and nothing issued of A: neither in stock nor on the product or the requirement
    auto nothingIssued = [&] {
        EXPECT_EQ(count(QStringLiteral("PDS")), products);
        EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id IS NULL OR pds_id = 'Z'")), 0);
        // Only the seeded row of A: no stock row for Z.
        EXPECT_EQ(count(QStringLiteral("STOCK")), 1);
        EXPECT_DOUBLE_EQ(value("SELECT qty_03o FROM STOCK WHERE pds_id = 'A'"), 0);
        EXPECT_DOUBLE_EQ(value("SELECT pre_qty FROM PDS WHERE pds_id = 'A'"), 0);
        EXPECT_EQ(count(QStringLiteral("NED_D")), 2);
        EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'A' AND iou_qty = 0")), 1);
    };
    w->post_b->click();
    // the engine refused the stock row without a location: its words on the second line
    EXPECT_EQ(boxes.lastText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("主机核准失败 !!"));
    EXPECT_TRUE(boxes.lastText().section(QLatin1Char('\n'), 1).contains(QLatin1String("stk_id"), Qt::CaseInsensitive)) << boxes.lastText().toStdString();
    // A's posting is undone together with Z's refusal: the approval writes nothing unless every
    // line posts.
    nothingIssued();
    // The header stays unapproved, post still NULL as stored.
    EXPECT_EQ(count(QStringLiteral("PRE_M"), QStringLiteral("post IS NULL")), 1);

    // approved while Z was on file: the withdrawal takes A back and gives Z no row
    exec(QStringLiteral("UPDATE STOCK SET qty_03o = 5 WHERE pds_id = 'A'"));
    exec(QStringLiteral("UPDATE PDS SET pre_qty = 5 WHERE pds_id = 'A'"));
    exec(QStringLiteral("UPDATE NED_D SET iou_qty = 5, remark = '有补发数量!' WHERE pds_id = 'A'"));
    exec(QStringLiteral("UPDATE PRE_M SET post = '1'"));
    // Reload the header so the window shows the approved state written above.
    OpenSQL(w->pre_m, Format(sel_PRE_M, {QStringLiteral("I1")}));
    boxes.clear();
    w->post_o->click();
    // The withdrawal goes through although Z has no product row and no stock row to take back.
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    nothingIssued();
    EXPECT_EQ(count(QStringLiteral("PRE_M"), QStringLiteral("post = '0'")), 1);
}

TEST_F(PreTest, TheIssuedQuantityIsHeldToTheAvailableStock)
{
    // These two, 10 + 5, are what the available-stock check takes off before comparing.
    exec(QStringLiteral("UPDATE PDS SET save_qty = 10, ord_qty = 5 WHERE pds_id = 'A'"));
    // A new issue defaults its kind to the extra kind; once the product is set, the line gets A's
    // unit and the date 2024-03-15.
    w->Add->click();
    EXPECT_EQ(h("style")->asString(), QStringLiteral("补发"));
    w->pre_d->append();
    l("pds_id")->setAsString(QStringLiteral("A"));
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("PCS"));
    EXPECT_EQ(l("pre_d_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // show_qty is what pre_qty is reckoned from: 100 - 85 = 15 below.
    l("show_qty")->setAsFloat(100);
    // 100 on hand less safety stock and ordered quantity: 85 available
    EXPECT_THROW(l("iou_qty")->setAsFloat(86), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("您输入的数量大于可用库存！！"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    EXPECT_TRUE(l("iou_qty")->isNull());
    l("iou_qty")->setAsFloat(85);
    // 85 is accepted and copied to out_qty.
    EXPECT_DOUBLE_EQ(l("out_qty")->asFloat(), 85);
    EXPECT_DOUBLE_EQ(l("pre_qty")->asFloat(), 15);
    // With show_qty 50, 60 is not refused here, and pre_qty, 50 - 60 = -10, is held at 0.
    l("show_qty")->setAsFloat(50);
    l("iou_qty")->setAsFloat(60);
    EXPECT_DOUBLE_EQ(l("pre_qty")->asFloat(), 0);
}

TEST_F(PreTest, TheLinesGridTitlesTheIssuedAndLeftQuantitiesInFuchsia)
{
    // Walk the grid's header, collecting each column's title and those whose title colour is
    // exactly Qt::magenta.
    QAbstractItemModel *m = w->DBGridExt->gridModel();
    QStringList titles, fuchsia;
    for (int c = 0; c < m->columnCount(); ++c) {
        titles << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (m->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>() == QColor(Qt::magenta)) fuchsia << titles.last();
    }
    // All eleven columns in order; only the two bracketed ones, the issued and remaining
    // quantities, are expected in that colour.
    EXPECT_EQ(titles, QStringList({QStringLiteral("物料编号"), QStringLiteral("物料名称"), QStringLiteral("单位"), QStringLiteral("发料时间"),
                                   QStringLiteral("标准用量"), QStringLiteral("总用量"), QStringLiteral("应发数量"), QStringLiteral("现发数量"),
                                   QStringLiteral("(已发数量)"), QStringLiteral("(剩余数量)"), QStringLiteral("备注")}));
    EXPECT_EQ(fuchsia, QStringList({QStringLiteral("(已发数量)"), QStringLiteral("(剩余数量)")}));
}

TEST_F(PreTest, ACopyKeepsDateOrderRequirementAndStorekeeperButNotTheKind)
{
    // Order O1, which the stored issue names, is put on file.
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('O1')"));
    storedIssue("转发", {{"A", 30}, {"B", 4}});
    // Copying switches the window to mode c, clears the key and the kind, and keeps the date,
    // order, requirement and storekeeper.
    w->copyClick();
    EXPECT_EQ(w->mode, QStringLiteral("c"));
    EXPECT_TRUE(h("pre_m_id")->isNull());
    EXPECT_EQ(h("pre_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("O1"));
    EXPECT_EQ(h("ned_m_id")->asString(), QStringLiteral("N1"));
    EXPECT_EQ(h("emp_id")->asString(), QStringLiteral("E1"));
    EXPECT_TRUE(h("style")->isNull());
    int copied = 0;
    // Each copied line keeps its unit but loses its issued and total quantities; copied counts the
    // lines.
    for (w->pre_d->first(); !w->pre_d->eof(); w->pre_d->next(), ++copied) {
        EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("PCS"));
        EXPECT_TRUE(l("iou_qty")->isNull());
        EXPECT_TRUE(l("qty")->isNull());
    }
    EXPECT_EQ(copied, 2);
    // The last line is made current so the quantities entered below land on it.
    w->pre_d->last();
    boxes.clear();
    w->Post->click();
    // The cleared kind stops the first save.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("发料区分一定要输入!!")});
    h("style")->setAsString(QStringLiteral("补发"));
    // Puts the lines dataset in edit so the cleared quantities can be refilled.
    EditNoRights(w->pre_d);
    l("qty_st")->setAsFloat(1);
    l("qty")->setAsFloat(2);
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // The new key is the kept date, 20240310, followed by 0001, and the saved copy keeps
    // requirement N1.
    EXPECT_EQ(count(QStringLiteral("PRE_M"), QStringLiteral("pre_m_id = '202403100001' AND ned_m_id = 'N1' AND style = '补发'")), 1);
    EXPECT_EQ(count(QStringLiteral("PRE_D"), QStringLiteral("pre_m_id = '202403100001' AND pds_id = 'A' AND uni_id = 'PCS'")), 1);
    // Both copied lines are saved under it.
    EXPECT_EQ(count(QStringLiteral("PRE_D"), QStringLiteral("pre_m_id = '202403100001'")), 2);
}

TEST_F(PreTest, SaveChecksInOrder)
{
    w->Add->click();
    // Each step fills in what the previous save asked for and names the message the next save must
    // show, which fixes the order of the checks; the first step empties the kind.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[this] { h("style")->setAsString(QString()); }, "发料区分一定要输入!!"},
        {[this] { h("style")->setAsString(QStringLiteral("补发")); }, "员工代号一定要输入!!"},
        {[this] { h("emp_id")->setAsString(QStringLiteral("E1")); }, "产品代号一定要输入!!"},
        {[this] { w->pre_d->append(); l("pds_id")->setAsString(QStringLiteral("B")); }, "标准数量一定要输入!!"},
        {[this] { l("qty_st")->setAsFloat(1); }, "总数量一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        // Exactly one box per save, and nothing is written to PRE_M while any check fails.
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(count(QStringLiteral("PRE_M")), 0);
    }
    // The last missing value; the save then goes through under key 20240315 followed by 0001.
    l("qty")->setAsFloat(2);
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("PRE_D"), QStringLiteral("pre_m_id = '202403150001' AND pds_id = 'B' AND qty = 2")), 1);
}

TEST_F(PreTest, TheProductButtonLooksUpAProductOrTakesTheRequirementsLines)
{
    w->Add->click();
    w->pre_d->append();
    Field *product = l("pds_id");
    // no requirement named: the product lookup
    chooseInLookup(QStringLiteral("B"));
    // With no requirement on the header, the product button opens one modal lookup and fills the
    // product, name and unit.
    emit w->DBGridExt->editButtonClicked(product);
    EXPECT_EQ(modals.shownClasses().size(), 1);
    EXPECT_EQ(l("pds_id")->asString(), QStringLiteral("B"));
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("物料B"));
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("PCS"));
    w->pre_d->post();
    EXPECT_EQ(w->pre_d->recordCount(), 1);
    // with a requirement: its lines, and no lookup
    exec(QStringLiteral("UPDATE NED_D SET uni_id = 'PCS'"));
    // Naming N1 turns the same button into taking N1's two lines: no second modal, and 1 + 2 = 3
    // lines.
    h("ned_m_id")->setAsString(QStringLiteral("N1"));
    boxes.clear();
    emit w->DBGridExt->editButtonClicked(product);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(modals.shownClasses().size(), 1);
    EXPECT_EQ(w->pre_d->recordCount(), 3);
    // A's line is found by the remark it took from the requirement; its total quantity is the
    // requirement's 50.
    ASSERT_TRUE(w->pre_d->locate(QStringLiteral("remark"), QStringLiteral("原")));
    EXPECT_EQ(l("pds_id")->asString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(l("qty")->asFloat(), 50);
    // browsing: nothing opens
    w->Cancel->click();
    emit w->DBGridExt->editButtonClicked(product);
    EXPECT_EQ(modals.shownClasses().size(), 1);
}

TEST_F(PreTest, ThePrintShowsTheIssueWithItsStorekeeperAndDepartment)
{
    exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '生产部')"));
    storedIssue("转发", {{"A", 30}});
    exec(QStringLiteral("UPDATE PRE_M SET dep_id = 'D1', remark = '加急'"));
    // Line values are chosen so each prints distinctly with eight decimals.
    exec(QStringLiteral("UPDATE PRE_D SET pds_name = '物料A', qty_st = 50, qty = 52.5, out_qty = 30, pre_qty = 22.5, remark = '先发'"));
    OpenSQL(w->pre_m, Format(sel_PRE_M, {QStringLiteral("I1")}));
    w->post_b->click();
    QVector<QStringList> pages;
    // Answer the print dialog with OK and collect the text of every page.
    testing_support::answerPrint(modals, [](Tprnp *d) { d->ok->click(); }, &pages);
    w->Print->click();
    // The layout is read from RPT_CUST for function 314, report 1.
    EXPECT_EQ(m0->rpt_cust->sql(), QStringLiteral("select * from RPT_CUST where func_id='314' and report_id=1"));
    const QStringList texts = testing_support::allTexts(pages);
    // The unit prints as its name rather than the id PCS, and the department's name is looked up
    // from DEP through dep_id.
    for (const char *t : {"发(领)料单", "发料单号：I1", "发料时间：2024/03/10", "需求单号：N1", "备　　注：加急", "物料编号", "已发数量",
                          "A", "物料A", "个", "50.00000000", "52.50000000", "30.00000000", "22.50000000", "先发", "领料部门：生产部",
                          "领料部负责人:", "仓  管 员:张三", "第1页,共1页"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << " in " << texts.join(QLatin1Char('|')).toStdString();
}

} // namespace
