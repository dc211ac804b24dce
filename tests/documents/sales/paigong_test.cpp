// The work dispatch as the production clerk works it: entered and checked, numbered
// with its lines, the include rows of the current line beside the lines and saved
// with them, deleted with its include rows and production records, approved and
// withdrawn on the header alone, printed, turned into a goods receipt, and opened
// from the main menu.

#include "sales_fixture.h"

#include <paigong_fact_unit.h>
#include <paigong_unit.h>
#include <prnp_unit.h>
#include <sales_windows.h>
#include <windows.h>
#include <report/preview.h>
#include <report/report.h>

#include <QCoreApplication>

namespace {

// Fixture with two departments, three processes, products A, B and NU, and order O1 with products
// P1 and P2. Each test gets a fresh dispatch window; dispatches are stored by storedDispatch when
// a test needs one.
class PaigongTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        rights(QStringLiteral("318"));
        exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '冲压车间'), ('D2', '装配车间')"));
        exec(QStringLiteral("INSERT INTO PROCESS (process_id, process_name) VALUES ('PR1', '冲压'), ('PR2', '组装'), ('PR3', '成型')"));
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, stk_id) VALUES ('A', '壶身', 'PCS', '购', 'S1'), "
                            "('B', '壶盖', 'PCS', '制', 'S2'), ('NU', '无单位', NULL, '购', NULL)"));
        // The order's i_i of '2' records receipts already made from it. That makes the receipt
        // conversion ask before going on, and counts up as receipts are made.
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, emp_id, remark, i_i) VALUES ('O1', 'E2', '加急', '2')"));
        exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, price, remark) VALUES "
                            "('O1', 'P1', '产品P1', 'PCS', 5, 2, '蓝'), ('O1', 'P2', '产品P2', 'PCS', 3, 1.5, NULL)"));
        w = open<Tpaigong>();
    }
    void TearDown() override
    {
        delete w;
        SalesTest::TearDown();
    }
    // These give the fields of the header, the current line and the current include row, each by
    // name.
    Field *h(const char *name) { return w->paigong_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->paigong_d->fieldByName(QLatin1String(name)); }
    Field *i(const char *name) { return w->paigong_include->fieldByName(QLatin1String(name)); }
    // Dispatch W1 of order O1 as generation stores it: A's steps 1 and 2, and B without a step
    // number; include rows for A's first step (P1, P2), its second (P1) and B (no step).
    void storedDispatch(const QString &number = QStringLiteral("W1"), bool approved = false)
    {
        // Quotes in the number are doubled for the SQL literal. An approved dispatch gets post
        // '1'; otherwise post stays NULL.
        exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id, ord_m_id, pur_m_time, dep_id, emp_id, cur_id, remark, post) VALUES "
                            "('%1', 'O1', '2024-03-14 00:00:00', 'D1', 'E1', 'RMB', '早班', %2)")
                 .arg(QString(number).replace(QLatin1String("'"), QLatin1String("''")), approved ? QStringLiteral("'1'") : QStringLiteral("NULL")));
        const QString n = QString(number).replace(QLatin1String("'"), QLatin1String("''"));
        // B's line has no step number, price or quantities, so it matches no include row by step.
        // It is also left out of the approval check on the two A lines.
        exec(QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, pds_name, uni_id, pur_d_time, qty, pro_id, sort, price, "
                            "dep_id, i_i_p_qty, shengyu_qty, remark) VALUES "
                            "('%1', 'O1', 'A', '壶身', 'PCS', '2024-04-01 00:00:00', 20, 'PR1', 1, 1.5, 'D1', 0, 20, '冲出壶身'), "
                            "('%1', 'O1', 'A', '壶身', 'PCS', '2024-04-01 00:00:00', 20, 'PR2', 2, 2, 'D1', 0, 20, '装把手'), "
                            "('%1', 'O1', 'B', '壶盖', 'PCS', '2024-04-01 00:00:00', 10, 'PR3', NULL, NULL, 'D1', NULL, NULL, '压盖')")
                 .arg(n));
        // Include rows name their line's product in bom_id, together with its process and step.
        // B's row has no step.
        exec(QStringLiteral("INSERT INTO PAIGONG_INCLUDE (pur_m_id, bom_id, pds_id, qty, pro_id, sort, pds_name) VALUES "
                            "('%1', 'A', 'P1', 5, 'PR1', 1, '产品P1'), ('%1', 'A', 'P2', 3, 'PR1', 1, '产品P2'), "
                            "('%1', 'A', 'P1', 5, 'PR2', 2, '产品P1'), ('%1', 'B', 'P1', 5, 'PR3', NULL, '产品P1')")
                 .arg(n));
    }
    // The dispatch reached by a search on its number.
    void find(const QString &number)
    {
        searchFor(w->Search, number);
        // Drops any messages raised during the search, so each test starts from an empty list of
        // boxes.
        boxes.clear();
    }
    // The products of the include rows shown beside the current line.
    QStringList shownIncludes()
    {
        QStringList out;
        // Reads column 0 of DBGrid1, the include product's name, row by row.
        for (int r = 0; r < w->DBGrid1->gridModel()->rowCount(); ++r)
            out << w->DBGrid1->gridModel()->data(w->DBGrid1->gridModel()->index(r, 0), Qt::DisplayRole).toString();
        return out;
    }
    void gotoLine(int n)
    {
        w->paigong_d->first();
        for (int k = 1; k < n; ++k) w->paigong_d->next();
    }
    Tpaigong *w = nullptr;
};

TEST_F(PaigongTest, SaveChecksRefuseInTheirOrderThenTheLinesTakeTheNumber)
{
    // Add enters mode "a" and proposes the clock's day as the dispatch time.
    w->Add->click();
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(h("pur_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // The proposed time is cleared so that the first check, the one on the dispatch time, fires.
    h("pur_m_time")->clear();
    // The steps are cumulative. After each fill the save must stop at the next check with one
    // warning, the window still in mode "a" and no header written.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "派工时间一定要输入!!"},
        {[this] { h("pur_m_time")->setAsDateTime(QDateTime(QDate(2024, 3, 14), QTime(0, 0))); }, "负责员工一定要输入!!"},
        {[this] { h("emp_id")->setAsString(QStringLiteral("E1")); }, "生产部门一定要输入!!"},
        {[this] { h("dep_id")->setAsString(QStringLiteral("D1")); }, "食材代号一定要输入!!"},  // no line at all
        // a product without a unit leaves the line's unit empty
        {[this] { w->paigong_d->append(); EXPECT_THROW(l("pds_id")->setAsString(QStringLiteral("NU")), SilentAbort); }, "单位名称一定要输入!!"},
        {[this] { l("pds_id")->setAsString(QStringLiteral("A")); }, "完成日期一定要输入!!"},
        {[this] { l("pur_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0))); }, "工序名称一定要输入!!"},
        {[this] { l("pro_id")->setAsString(QStringLiteral("PR1")); }, "订单单号一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        w->Post->click();
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
        EXPECT_EQ(w->mode, QStringLiteral("a"));
        EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 0);
    }
    l("ord_m_id")->setAsString(QStringLiteral("O1"));
    // Only the first line is given a quantity; the second line below is saved without one.
    l("qty")->setAsFloat(7);
    // a second line typed with its product
    w->paigong_d->append();
    l("pds_id")->setAsString(QStringLiteral("B"));
    l("pur_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 2), QTime(0, 0)));
    l("pro_id")->setAsString(QStringLiteral("PR3"));
    l("ord_m_id")->setAsString(QStringLiteral("O1"));
    // A header already stored under 202403140004 makes the new dispatch take 202403140005. The
    // number follows the dispatch date, 14 March, not the clock's day, and comes after the stored
    // one.
    exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id) VALUES ('202403140004')"));
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // the dispatch date's next number, on the header and on every line
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M"), QStringLiteral("pur_m_id = '202403140005' AND emp_id = 'E1' AND dep_id = 'D1' "
                                                                "AND key_man = 'CLERK' AND key_date = '2024-03-15 10:00:00'")), 1);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = '202403140005'")), 2);
    // The line's name and unit are filled in from product A.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = '202403140005' AND pds_id = 'A' AND pds_name = '壶身' "
                                                                "AND uni_id = 'PCS' AND qty = 7")), 1);
    // a line added later to the saved dispatch takes its number as its product is entered
    w->Modify->click();
    w->paigong_d->append();
    l("pds_id")->setAsString(QStringLiteral("A"));
    // The added line takes the header's number as soon as its product is set, before any save.
    EXPECT_EQ(l("pur_m_id")->asString(), QStringLiteral("202403140005"));
    l("pur_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 3), QTime(0, 0)));
    l("pro_id")->setAsString(QStringLiteral("PR2"));
    l("ord_m_id")->setAsString(QStringLiteral("O1"));
    w->Post->click();
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = '202403140005'")), 3);
    // No line of any dispatch was saved without a number.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id IS NULL")), 0);
}

TEST_F(PaigongTest, CopiedLinesTakeTheNewDispatchsNumber)
{
    storedDispatch();
    find(QStringLiteral("W1"));
    // The copy keeps the header's order, date and currency and the lines, but not the include
    // rows. Its number and department start empty.
    w->copyClick();
    EXPECT_EQ(w->mode, QStringLiteral("c"));
    // the header's order, date and currency; the lines' order, product, name and unit
    EXPECT_TRUE(h("pur_m_id")->isNull());
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("O1"));
    EXPECT_EQ(h("pur_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 14), QTime(0, 0)));
    EXPECT_EQ(h("cur_id")->asString(), QStringLiteral("RMB"));
    EXPECT_TRUE(h("dep_id")->isNull());
    EXPECT_EQ(w->paigong_include->recordCount(), 0);
    h("emp_id")->setAsString(QStringLiteral("E1"));
    h("dep_id")->setAsString(QStringLiteral("D2"));
    // the save checks the current line only
    w->paigong_d->last();
    // The copied lines lack a completion date and process. Only the current one, the last, is
    // filled in, and the save still writes all three lines under the new number.
    EditNoRights(w->paigong_d);
    l("pur_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 5), QTime(0, 0)));
    l("pro_id")->setAsString(QStringLiteral("PR3"));
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // The number follows the copied dispatch date: the first of 14 March, 202403140001.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M"), QStringLiteral("pur_m_id = '202403140001' AND ord_m_id = 'O1' AND dep_id = 'D2'")), 1);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = '202403140001' AND ord_m_id = 'O1'")), 3);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = '202403140001' AND pds_id = 'B' AND pds_name = '壶盖' "
                                                                "AND uni_id = 'PCS' AND pro_id = 'PR3'")), 1);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id IS NULL")), 0);
    // the dispatch copied keeps its own
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = 'W1'")), 3);
    // The copied W1 keeps its three lines and its four include rows.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id = 'W1'")), 4);
}

TEST_F(PaigongTest, ATypedNumberStaysAndCodesNotOnFileAreRefusedAsTheyAreEntered)
{
    storedDispatch();
    w->Add->click();
    // Each refused value raises a warning and throws SilentAbort. The typed number is refused only
    // because W1 is stored, and an empty currency is refused like an unknown one.
    struct Case { Field *field; const char *value, *text; } cases[] = {
        {h("pur_m_id"), "W1", "派工单号已经存在!"},
        {h("ord_m_id"), "O9", "订单单号不存在!"},
        {h("cur_id"), "USD", "币别代号不存在!"},
        {h("dep_id"), "D9", "部门代号不存在!"},
        {h("emp_id"), "E9", "员工代号不存在!"},
        {h("cur_id"), "", "币别代号不存在!"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        EXPECT_THROW(c.field->setAsString(QString::fromUtf8(c.value)), SilentAbort) << c.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    }
    // A number not on file is kept as typed and used for the save, as the count at the end shows.
    h("pur_m_id")->setAsString(QStringLiteral("W7"));
    h("ord_m_id")->setAsString(QStringLiteral("O1"));
    h("emp_id")->setAsString(QStringLiteral("E1"));
    h("dep_id")->setAsString(QStringLiteral("D2"));
    w->paigong_d->append();
    // Codes on the line are refused the same way as they are entered.
    Case lineCases[] = {{l("pds_id"), "X1", "物料编号不存在!"}, {l("uni_id"), "KG", "单位代号不存在!"}, {l("pro_id"), "PR9", "工序代号不存在!"}};
    for (const Case &c : lineCases) {
        boxes.clear();
        EXPECT_THROW(c.field->setAsString(QString::fromUtf8(c.value)), SilentAbort) << c.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.text));
    }
    l("pds_id")->setAsString(QStringLiteral("B"));
    l("pur_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 2), QTime(0, 0)));
    l("pro_id")->setAsString(QStringLiteral("PR3"));
    l("ord_m_id")->setAsString(QStringLiteral("O1"));
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    // Saved under the typed number, with the name filled in from product B.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = 'W7' AND pds_id = 'B' AND pds_name = '壶盖'")), 1);
}

TEST_F(PaigongTest, TheIncludeRowsShownAreThoseOfTheCurrentLine)
{
    storedDispatch();
    // W2 has the same include rows, so the rows shown must also be filtered by dispatch number.
    storedDispatch(QStringLiteral("W2"));
    find(QStringLiteral("W1"));
    ASSERT_EQ(w->paigong_d->recordCount(), 3);
    gotoLine(1);
    EXPECT_EQ(shownIncludes(), QStringList({QStringLiteral("产品P1"), QStringLiteral("产品P2")}));
    gotoLine(2);
    EXPECT_EQ(shownIncludes(), QStringList{QStringLiteral("产品P1")});
    // P1 on A's second step has a quantity of 5.
    EXPECT_EQ(i("qty")->asFloat(), 5);
    // a line without a step number asks for step 0: its include rows have none either
    gotoLine(3);
    EXPECT_TRUE(shownIncludes().isEmpty());
    // The column titles are present even when there are no rows.
    EXPECT_EQ(w->DBGrid1->gridModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("产品名称"));
    EXPECT_EQ(w->DBGrid1->gridModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("产品数量"));
}

TEST_F(PaigongTest, IncludeRowsEditedBesideTheirLineAreSavedAndGoWithIt)
{
    storedDispatch();
    // W2 stays untouched throughout, as the checks at the end show.
    storedDispatch(QStringLiteral("W2"));
    find(QStringLiteral("W1"));
    w->Modify->click();
    // P2's quantity on the first line
    gotoLine(1);
    w->paigong_include->last();
    w->paigong_include->edit();
    i("qty")->setAsFloat(4);
    // a new include row beside the second line belongs to it
    gotoLine(2);
    w->paigong_include->append();
    i("pds_id")->setAsString(QStringLiteral("P3"));
    i("pds_name")->setAsString(QStringLiteral("产品P3"));
    i("qty")->setAsFloat(2);
    w->paigong_include->post();
    EXPECT_EQ(shownIncludes(), QStringList({QStringLiteral("产品P1"), QStringLiteral("产品P3")}));
    // the second line moves to another process: its include rows follow
    w->paigong_d->edit();
    // Changing the line's process moves its shown include rows with it, the new one and the stored
    // one alike.
    l("pro_id")->setAsString(QStringLiteral("PR3"));
    EXPECT_EQ(shownIncludes(), QStringList({QStringLiteral("产品P1"), QStringLiteral("产品P3")}));
    // the first line goes, and its include rows with it
    gotoLine(1);
    w->paigong_d->deleteRecord();
    w->Post->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id = 'W1' AND pro_id = 'PR1'")), 0);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id = 'W1' AND bom_id = 'A' AND pro_id = 'PR3' AND sort = 2")), 2);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id = 'W1' AND pds_id = 'P3' AND qty = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id = 'W1'")), 3);
    // the other dispatch is untouched
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id = 'W2' AND pro_id = 'PR1'")), 2);
    // W2's P2 keeps its 3, so the edit to 4 touched only W1's row.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id = 'W2' AND pds_id = 'P2' AND qty = 3")), 1);
    // cancelled edits are not written
    w->Modify->click();
    gotoLine(1);
    w->paigong_include->first();
    w->paigong_include->edit();
    i("qty")->setAsFloat(99);
    // Cancel discards the include edit along with the rest of the modification.
    w->Cancel->click();
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("qty = 99")), 0);
}

TEST_F(PaigongTest, DeletingADispatchWithAQuoteInItsNumberRemovesOnlyItsOwnRows)
{
    storedDispatch(QStringLiteral("W'1"));
    storedDispatch(QStringLiteral("W"));
    // Three FACT rows: one of W'1, one of W, and one whose number starts with W'1 and goes on with
    // more quoted text. Only the first may go.
    exec(QStringLiteral("INSERT INTO FACT (pai_m_id, emp_id, qty) VALUES ('W''1', 'E1', 1), ('W', 'E1', 2), ('W''1'' OR ''1''=''1', 'E1', 3)"));
    find(QStringLiteral("W'1"));
    ASSERT_EQ(h("pur_m_id")->asString(), QStringLiteral("W'1"));
    // anything but Yes leaves it
    boxes.answerNext(mrNo);
    w->Delete->click();
    // After No, all eight include rows of both dispatches remain.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE")), 8);
    boxes.clear();
    w->Delete->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("是否确定要删除这笔资料？")});
    // The header left is W's.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 1);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = 'W''1'")), 0);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id = 'W''1'")), 0);
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W''1'")), 0);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pur_m_id = 'W'")), 3);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("pur_m_id = 'W'")), 4);
    // FACT keeps W's row and the row with the longer number.
    EXPECT_EQ(count(QStringLiteral("FACT")), 2);
}

TEST_F(PaigongTest, IncludeRowsAndProductionRecordsGoEvenWhenTheDeleteFails)
{
    storedDispatch();
    exec(QStringLiteral("INSERT INTO FACT (pai_m_id, emp_id, qty) VALUES ('W1', 'E1', 1)"));
    find(QStringLiteral("W1"));
    // A second connection renames PAIGONG_D out of the way during the delete, so deleting the
    // lines fails. It restores the table afterwards.
    auto other = secondConnection();
    other->execute(QStringLiteral("ALTER TABLE PAIGONG_D RENAME TO PAIGONG_D_AWAY"));
    w->Delete->click();
    other->execute(QStringLiteral("ALTER TABLE PAIGONG_D_AWAY RENAME TO PAIGONG_D"));
    // the question, then the failure
    ASSERT_GE(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().at(1).text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("主机删除失败 !!"));
    EXPECT_EQ(boxes.shown().at(1).type, MsgType::Error);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 1);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D")), 3);
    // The include rows and production records are gone, although the header and its lines stay.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_INCLUDE")), 0);
    EXPECT_EQ(count(QStringLiteral("FACT")), 0);
}

TEST_F(PaigongTest, ApprovalAndWithdrawalWriteTheHeaderOnly)
{
    storedDispatch();
    find(QStringLiteral("W1"));
    auto flags = [this] {
        // Flags for Modify, Delete, Print, post_b and post_o, 1 for enabled.
        return testing_support::enabledFlags({w->Modify, w->Delete, w->Print, w->post_b, w->post_o});
    };
    // While unapproved, the dispatch can be modified, deleted and approved, but not printed or
    // withdrawn.
    EXPECT_EQ(flags(), QStringLiteral("11010"));
    // The two buttons exist with their captions but are not visible.
    EXPECT_FALSE(w->b1->isVisibleTo(w));
    EXPECT_FALSE(w->b2->isVisibleTo(w));
    EXPECT_EQ(w->b1->text(), QStringLiteral("生产"));
    EXPECT_EQ(w->b2->text(), QStringLiteral("验收"));
    w->post_b->click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M"), QStringLiteral("post = '1' AND post_man = 'CLERK' AND post_date = '2024-03-15 10:00:00'")), 1);
    // Approval leaves the lines alone: A's two lines keep 0 inspected and 20 left, and B's nulls
    // stay null.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("i_i_p_qty = 0 AND shengyu_qty = 20")), 2);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("sort = 2 AND qty = 20 AND remark = '装把手'")), 1);
    // Once approved, only Print and withdrawal are enabled.
    EXPECT_EQ(flags(), QStringLiteral("00101"));
    EXPECT_TRUE(w->b1->isEnabled());
    // The clock moves to the 16th at 9:00 so the withdrawal's date can be told apart from the
    // approval's. Rights are granted again before it.
    Env::setClock([] { return QDateTime(QDate(2024, 3, 16), QTime(9, 0)); });
    rights(QStringLiteral("318"));
    w->post_o->click();
    // Withdrawal writes post '0', not NULL, with its own man and date, and brings back the
    // unapproved buttons.
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M"), QStringLiteral("post = '0' AND post_man = 'CLERK' AND post_date = '2024-03-16 09:00:00'")), 1);
    EXPECT_EQ(flags(), QStringLiteral("11010"));
}

TEST_F(PaigongTest, ModifyOnADispatchWithoutLinesStartsAFirstLine)
{
    exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id, ord_m_id, dep_id, emp_id) VALUES ('W5', 'O1', 'D1', 'E1')"));
    find(QStringLiteral("W5"));
    w->Modify->click();
    // Modify on a dispatch with no lines appends one, which leaves the lines in insert state.
    EXPECT_EQ(w->paigong_d->state(), DataSetState::Insert);
}

TEST_F(PaigongTest, PrintShowsTheStepsWithTheProductsTheyServe)
{
    storedDispatch(QStringLiteral("W1"), true);
    find(QStringLiteral("W1"));
    bool dialog = false;
    // Records whether the next modal is the print dialog Tprnp and answers it Cancel. The window
    // is in mode "p" even after the cancel.
    modals.onNext([&dialog](QWidget *d) {
        dialog = qobject_cast<Tprnp *>(d) != nullptr;
        return int(mrCancel);
    });
    w->Print->click();
    EXPECT_TRUE(dialog);
    EXPECT_EQ(w->mode, QStringLiteral("p"));
    // The report is then prepared directly, on the current header only.
    w->frpaigong_m->setRange(ReportDataLink::CurrentRecord);
    ASSERT_TRUE(w->fr_paigong->prepare()) << w->fr_paigong->errorText().toStdString();
    QStringList texts;
    for (const PreparedPage &pg : w->fr_paigong->preparedPages().pages())
        for (const PageItem &it : pg.items)
            if (it.kind == PageItem::Text) texts << it.text;
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("生产任务单")));
    EXPECT_TRUE(all.contains(QStringLiteral("派工单号：W1"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("生产部门：冲压车间")));
    EXPECT_TRUE(all.contains(QStringLiteral("负责员工：张三")));
    EXPECT_TRUE(all.contains(QStringLiteral("装把手")));
    EXPECT_TRUE(all.contains(QStringLiteral("产品P1")));
    // Quantities print with eight decimals; 20 is the quantity of each A step.
    EXPECT_TRUE(all.contains(QStringLiteral("20.00000000")));
}

TEST_F(PaigongTest, TheHiddenReceiptOfAnOrderAsksOnceReceiptsWereMadeAndCountsThem)
{
    storedDispatch(QStringLiteral("W1"), true);
    find(QStringLiteral("W1"));
    // the number dialog proposes the dispatch number; an empty one gives today's next
    confirmNumber(QString());
    // Answering No to the question means no receipt is made and i_i stays at 2.
    boxes.answerNext(mrNo);
    w->b2->click();
    // The number dialog proposes the dispatch's own number.
    EXPECT_EQ(proposed, QStringLiteral("W1"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请注意: 此派工单号由订单 O1 生成,该订单转出的派工单中已有过转验收单的记录,如果强行转单,可能造成库存混乱!确定要转单吗? Y/N"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    EXPECT_EQ(count(QStringLiteral("I_I_M")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT i_i FROM ORD_M")), QStringLiteral("2"));
    boxes.clear();
    confirmNumber(QString());
    w->b2->click();
    // The second attempt, left to the default answer, shows the same question, then the success
    // message.
    EXPECT_EQ(boxes.texts(), QStringList({boxes.texts().value(0), QStringLiteral("转 单 成 功 !!")}));
    // The header takes its employee and remark from order O1's header, not from the dispatch, and
    // its date from the clock's day.
    EXPECT_EQ(count(QStringLiteral("I_I_M"), QStringLiteral("i_i_m_id = '202403150001' AND pai_m_id = 'W1' AND emp_id = 'E2' "
                                                            "AND remark = '加急' AND i_i_m_time = '2024-03-15 00:00:00' AND style IS NULL")), 1);
    // every product of the order, not the dispatch's components
    EXPECT_EQ(count(QStringLiteral("I_I_D")), 2);
    // The lines come from the order's products: amount = qty × price, 5 × 2 = 10 for P1 and 3 ×
    // 1.5 = 4.5 for P2.
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral("i_i_m_id = '202403150001' AND pds_id = 'P1' AND pds_name = '产品P1' AND qty = 5 "
                                                            "AND price = 2 AND amount = 10 AND pai_m_id = 'W1' AND stk_id = 'S1' AND remark = '蓝'")), 1);
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral("pds_id = 'P2' AND amount = 4.5")), 1);
    // The order's receipt count goes from 2 to 3.
    EXPECT_EQ(text(QStringLiteral("SELECT i_i FROM ORD_M")), QStringLiteral("3"));
}

TEST_F(PaigongTest, TheTenthReceiptOfAnOrderIsMadeAndKeepsTheFirstCharacterOfItsCount)
{
    exec(QStringLiteral("UPDATE ORD_M SET i_i = '9'"));
    storedDispatch(QStringLiteral("W1"), true);
    find(QStringLiteral("W1"));
    confirmNumber(QString());
    // With i_i at 9 the question is still asked; this time it is answered Yes.
    boxes.answerNext(mrYes);
    w->b2->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("I_I_M"), QStringLiteral("pai_m_id = 'W1'")), 1);
    // 9 + 1 = 10, stored as "1", the first character of 10.
    EXPECT_EQ(text(QStringLiteral("SELECT i_i FROM ORD_M")), QStringLiteral("1"));
}

TEST_F(PaigongTest, TheHiddenReceiptOfAMergeCountsInTheMergeAndNeitherIsRefused)
{
    // Merge M1 holds one product, P3, drawn from order O1.
    exec(QStringLiteral("INSERT INTO PLUS_M (plus_m_id, emp_id) VALUES ('M1', 'E1')"));
    exec(QStringLiteral("INSERT INTO PLUS_D (plus_m_id, ord_m_id, pds_id, pds_name, uni_id, qty, price) VALUES ('M1', 'O1', 'P3', '产品P3', 'PCS', 4, 1)"));
    // W3 points at the merge; W4 points at an order found neither among orders nor among merges.
    exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id, ord_m_id, post) VALUES ('W3', 'M1', '1'), ('W4', 'X9', '1')"));
    find(QStringLiteral("W3"));
    confirmNumber(QStringLiteral("R1"));
    w->b2->click();
    // No question is asked, because the merge has no receipt count yet.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(count(QStringLiteral("I_I_M"), QStringLiteral("i_i_m_id = 'R1' AND pai_m_id = 'W3' AND emp_id = 'E1'")), 1);
    EXPECT_EQ(count(QStringLiteral("I_I_D"), QStringLiteral("i_i_m_id = 'R1' AND pds_id = 'P3' AND qty = 4 AND amount = 4 AND stk_id = 'S1'")), 1);
    // The merge's count goes from null to 1.
    EXPECT_EQ(text(QStringLiteral("SELECT i_i FROM PLUS_M")), QStringLiteral("1"));
    find(QStringLiteral("W4"));
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("订单单号不存在!")});
    // Only W3's conversion opened the number dialog, so W4 is refused before it and nothing more
    // is written.
    EXPECT_EQ(modals.shownClasses().count(QStringLiteral("Tnumber")), 1);
    EXPECT_EQ(count(QStringLiteral("I_I_M")), 1);
}

TEST_F(PaigongTest, TheHiddenProductionButtonOpensARecordWindowOnThisDispatchEachTime)
{
    storedDispatch(QStringLiteral("W1"), true);
    find(QStringLiteral("W1"));
    w->b1->click();
    // paigong_fact points at the window opened last.
    QPointer<Tpaigong_fact> first = paigong_fact;
    ASSERT_TRUE(first);
    // The record window keeps the dispatch window it was opened from.
    EXPECT_EQ(first->dispatch, w);
    EXPECT_EQ(first->caption(), QStringLiteral("生产管理"));
    w->b1->click();
    QPointer<Tpaigong_fact> second = paigong_fact;
    // A second click opens a new window rather than reusing the first.
    EXPECT_NE(first, second);
    // the records close with their dispatch window
    delete w;
    w = nullptr;
    // Processes the deferred deletions; after that, both record windows are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

TEST_F(PaigongTest, TheMenuOpensTheDispatchWindow)
{
    // The fixture's window is deleted so that the one opened from the menu is the only one.
    delete w;
    w = nullptr;
    // Registers the sales windows so that WindowFor can find the opener for Tpaigong by its class
    // name.
    RegisterSalesWindows();
    ASSERT_TRUE(WindowFor(QStringLiteral("Tpaigong")));
    // Calls the registered opener with a null argument; paigong then points at the window it
    // opened.
    WindowFor(QStringLiteral("Tpaigong"))(nullptr);
    ASSERT_TRUE(paigong);
    EXPECT_EQ(paigong->caption(), QStringLiteral("派工资料"));
    EXPECT_EQ(paigong->FunCode, QStringLiteral("318"));
    // Add is enabled under the rights of code 318 granted in SetUp.
    EXPECT_TRUE(paigong->Add->isEnabled());
    delete paigong.data();
}

} // namespace
