// The production records of a dispatch as the workshop clerk enters them: each
// record proposed from the dispatch's current line, held to what the line has left
// that day, checked and saved, and a day's new records turned into a process
// inspection counted on the dispatch.

#include "sales_fixture.h"

#include <paigong_fact_unit.h>
#include <paigong_unit.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>

namespace {

// Fixture with dispatch W1 of order O1, approved with post '1' and holding three lines, loaded in
// the dispatch window, plus the production record window opened from it. Every test starts on the
// clock's day, 15 March 2024 at 10:00, as the date box and the key_date and fact_time columns
// show.
class FactTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // Grants the rights of function code 318, the code the dispatch window carries as its
        // FunCode in the menu test of the other file.
        rights(QStringLiteral("318"));
        exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '冲压车间')"));
        exec(QStringLiteral("INSERT INTO PROCESS (process_id, process_name) VALUES ('PR1', '冲压'), ('PR2', '组装'), ('PR3', '成型')"));
        // Product NU has neither unit nor stock place and is used to show a unit refused as it is
        // proposed. A and B carry the stock places S1 and S2 that the inspection lines copy.
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, stk_id) VALUES ('A', '壶身', 'PCS', '购', 'S1'), "
                            "('B', '壶盖', 'PCS', '制', 'S2'), ('NU', '无单位', NULL, '购', NULL)"));
        // The header's department, employee, currency and remark are what a conversion copies into
        // the inspection header, as ADaysNewRecordsBecomeOneInspectionLinePerProduct checks.
        exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id, ord_m_id, pur_m_time, dep_id, emp_id, cur_id, remark, post) VALUES "
                            "('W1', 'O1', '2024-03-14 00:00:00', 'D1', 'E1', 'RMB', '早班', '1')"));
        // A's first step has 20 left; B has 6 of 10 left; C's line has no step number
        exec(QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, pds_name, uni_id, pur_d_time, qty, pro_id, sort, price, "
                            "dep_id, i_i_p_qty, shengyu_qty, remark) VALUES "
                            "('W1', 'O1', 'A', '壶身', 'PCS', '2024-04-01 00:00:00', 20, 'PR1', 1, 1.5, 'D1', 0, 20, '冲出壶身'), "
                            "('W1', 'O1', 'B', '壶盖', 'PCS', '2024-04-02 00:00:00', 10, 'PR3', 2, 0.5, 'D1', 4, 6, '压盖'), "
                            "('W1', 'O1', 'A', '壶身', 'PCS', '2024-04-03 00:00:00', 5, 'PR2', NULL, 1, 'D1', 0, 0, NULL)"));
        // W2 exists only to own the record below. That record falls on the window's day but must
        // not show among W1's records.
        exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id, ord_m_id, post) VALUES ('W2', 'O1', '1')"));
        exec(QStringLiteral("INSERT INTO FACT (pai_m_id, pds_id, emp_id, qty, fact_date) VALUES ('W2', 'A', 'E1', 7, '2024-03-15 00:00:00')"));
        p = open<Tpaigong>();
        // OpenSQL loads W1 by its number. afterScroll is then called directly, so the window
        // reacts as if the clerk had scrolled onto W1 before the record window is opened.
        OpenSQL(p->paigong_m, Format(sel_PAIGONG_M, {QStringLiteral("W1")}));
        p->paigong_m->afterScroll(p->paigong_m);
        p->b1->click();
        // Held as a QPointer so TearDown can delete the window whether or not it still exists,
        // since deleting a null pointer does nothing.
        f = paigong_fact;
        // Sends the same activation event that the tests send later to make the window read its
        // day again.
        activate();
    }
    void TearDown() override
    {
        // The record window is deleted before the dispatch window it was opened from.
        delete f.data();
        delete p;
        SalesTest::TearDown();
    }
    void activate()
    {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(f, &e);
    }
    // Looks up a field of the record window's own dataset by name.
    Field *r(const char *name) { return f->fact->fieldByName(QLatin1String(name)); }
    // The dispatch window's current line.
    void line(int n)
    {
        // The walk starts from the first line, so n counts from 1.
        p->paigong_d->first();
        for (int k = 1; k < n; ++k) p->paigong_d->next();
    }
    // A new record: the worker, then the product (its proposals), then a quantity when given.
    void record(const char *emp, const char *pds, double qty = -1)
    {
        // Append comes before the fields. The product's proposals are drawn from whichever
        // dispatch line is current when the product is set, and SaveChecksRefuseInTheirOrder
        // relies on that by moving lines between entries.
        f->append->click();
        r("emp_id")->setAsString(QLatin1String(emp));
        r("pds_id")->setAsString(QLatin1String(pds));
        // The negative default means the product's proposed quantity is left as it is.
        if (qty >= 0) r("qty")->setAsFloat(qty);
    }
    // Save Cancel New Modify Delete
    QString buttons() { return testing_support::enabledFlags({f->save, f->cancel, f->append, f->modify, f->del}); }
    Tpaigong *p = nullptr;
    QPointer<Tpaigong_fact> f;
};

TEST_F(FactTest, ARecordIsProposedFromTheDispatchLineAndHeldToWhatItHasLeftThatDay)
{
    // The day box opens on the clock's day, not on the dispatch date of 14 March.
    EXPECT_EQ(f->date1->date(), QDate(2024, 3, 15));
    EXPECT_EQ(buttons(), QStringLiteral("00111"));
    // the dispatch's own lines above, the inspected and remaining quantities titled in fuchsia
    DataSetModel *lines = f->DBGrid1->gridModel();
    // All three of W1's lines are shown, including the third, which has nothing left.
    EXPECT_EQ(lines->rowCount(), 3);
    QStringList fuchsia;
    for (int c = 0; c < lines->columnCount(); ++c)
        if (lines->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>() == QColor(Qt::magenta))
            fuchsia << lines->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(fuchsia, QStringList({QStringLiteral("(检验数量)"), QStringLiteral("(剩余数量)")}));
    // another dispatch's record of the day is not this dispatch's
    EXPECT_TRUE(f->fact->isEmpty());
    line(1);
    record("E2", "A");
    EXPECT_EQ(buttons(), QStringLiteral("11000"));
    EXPECT_EQ(r("pai_m_id")->asString(), QStringLiteral("W1"));
    EXPECT_EQ(r("ord_m_id")->asString(), QStringLiteral("O1"));
    EXPECT_EQ(r("fact_date")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // fact_time carries the clock's time of day, 10:00, while fact_date holds the day alone.
    EXPECT_EQ(r("fact_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    EXPECT_EQ(r("pai_d_time")->asDateTime(), QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    EXPECT_EQ(r("uni_id")->asString(), QStringLiteral("PCS"));
    EXPECT_EQ(r("pro_id")->asString(), QStringLiteral("PR1"));
    EXPECT_EQ(r("dep_id")->asString(), QStringLiteral("D1"));
    EXPECT_EQ(r("sort")->asInteger(), 1);
    EXPECT_EQ(r("remark")->asString(), QStringLiteral("冲出壶身"));
    EXPECT_DOUBLE_EQ(r("qty")->asFloat(), 20);
    // The amount is qty × price, 20 × 1.5 = 30, and it is recomputed when the quantity changes:
    // 12.5 × 1.5 = 18.75 below.
    EXPECT_EQ(r("amount")->asDecimal().toString(), QStringLiteral("30"));
    r("qty")->setAsFloat(12.5);
    EXPECT_EQ(r("amount")->asDecimal().toString(), QStringLiteral("18.75"));
    f->save->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(buttons(), QStringLiteral("00111"));
    // The saved row keeps the line's price and a null p_i. The null p_i is what lets a later
    // conversion take it.
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W1' AND emp_id = 'E2' AND pds_id = 'A' AND qty = 12.5 AND amount = 18.75 "
                                                           "AND price = 1.5 AND fact_date = '2024-03-15 00:00:00' AND p_i IS NULL")), 1);
    // the next record of A that day: what is left after 12.5
    record("E1", "A");
    // The proposal is what the line has left that day after the saved records: 20 − 12.5 = 7.5.
    EXPECT_DOUBLE_EQ(r("qty")->asFloat(), 7.5);
    // Values above what is left and values below zero are both refused with the same range
    // message. The SilentAbort cancels the assignment, so the field still holds 7.5 afterwards.
    for (double refused : {7.6, -1.0}) {
        boxes.clear();
        EXPECT_THROW(r("qty")->setAsFloat(refused), SilentAbort);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("您输入的数量超出限定值！！其数量应在 0-7.5 之间"));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Custom);
    }
    EXPECT_DOUBLE_EQ(r("qty")->asFloat(), 7.5);
    // Zero lies inside the range and is accepted on entry. Only the save refuses a zero quantity,
    // as the other test's last step shows.
    r("qty")->setAsFloat(0);
    r("qty")->setAsFloat(7.5);
    f->save->click();
    // The two records, 12.5 + 7.5, use up all 20 on the line.
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W1'")), 2);
    // B's line: 6 left
    line(2);
    record("E1", "B");
    // B's line has 6 left, its 10 less the 4 already inspected, and the amount is 6 × 0.5 = 3.
    EXPECT_DOUBLE_EQ(r("qty")->asFloat(), 6);
    EXPECT_EQ(r("sort")->asInteger(), 2);
    EXPECT_EQ(r("amount")->asDecimal().toString(), QStringLiteral("3"));
}

TEST_F(FactTest, SaveChecksRefuseInTheirOrder)
{
    line(1);
    f->append->click();
    // The steps are cumulative, each filling one more field. The save after each step must stop at
    // the next check, with one message, nothing written and the record still in entry.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "员工代号不能为空！！"},
        {[this] { r("emp_id")->setAsString(QStringLiteral("E1")); }, "料品编号不能为空！！"},
        // a product without a unit: its unit is refused as it is proposed
        {[this] { EXPECT_THROW(r("pds_id")->setAsString(QStringLiteral("NU")), SilentAbort); }, "单位不能为空！！"},
        // the third line has no step number; nothing is left on it
        {[this] {
             line(3);
             r("pds_id")->setAsString(QStringLiteral("A"));
         }, "顺序不能为空！！"},
        {[this] {
             line(1);
             r("pds_id")->setAsString(QStringLiteral("B"));
             // A zero quantity passes the range check on entry; the save is what refuses it.
             r("qty")->setAsFloat(0);
         }, "数量不能为空！！"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        f->save->click();
        // The ASSERT stops the loop at the first step that does not give exactly one message and
        // reports that step's text.
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W1'")), 0);
        EXPECT_EQ(buttons(), QStringLiteral("11000"));
    }
    // codes not on file, as they are entered
    struct Code { const char *field, *value, *text; } codes[] = {
        {"emp_id", "E9", "员工代号不存在!"}, {"pds_id", "X", "料品编号不存在!"}, {"uni_id", "KG", "单位代号不存在!"},
        {"pro_id", "PR9", "工序代号不存在!"}, {"dep_id", "", "部门代号不存在!"}};
    // Each refused code raises a warning, then throws SilentAbort. The field keeps its earlier
    // valid value, which is why the save below still succeeds. An empty department is refused like
    // an unknown one.
    for (const Code &c : codes) {
        boxes.clear();
        EXPECT_THROW(r(c.field)->setAsString(QLatin1String(c.value)), SilentAbort) << c.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    }
    r("qty")->setAsFloat(2);
    boxes.clear();
    f->save->click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W1' AND pds_id = 'B' AND qty = 2 AND pro_id = 'PR1'")), 1);
}

TEST_F(FactTest, AnotherDayOrAnActivationReadsThatDayAgainAndDropsWhatWasNotSaved)
{
    line(1);
    record("E1", "A", 3);
    f->save->click();
    // This entry is still unsaved when the day changes.
    record("E2", "A", 1);
    f->date1->setDate(QDate(2024, 3, 14));
    // W1 has no records on 14 March.
    EXPECT_TRUE(f->fact->isEmpty());
    f->date1->setDate(QDate(2024, 3, 15));
    // Returning to the 15th reads back only the saved record; the unsaved entry has been dropped.
    EXPECT_EQ(f->fact->recordCount(), 1);
    // the buttons stay as the entry left them until the clerk cancels
    EXPECT_EQ(buttons(), QStringLiteral("11000"));
    f->cancel->click();
    record("E2", "A", 1);
    // Activation puts the day box back on the clock's day, whatever was picked. It then reads that
    // day again and returns the buttons to browsing.
    f->date1->setDate(QDate(2024, 3, 10));
    activate();
    EXPECT_EQ(f->date1->date(), QDate(2024, 3, 15));
    EXPECT_EQ(f->fact->recordCount(), 1);
    EXPECT_EQ(buttons(), QStringLiteral("00111"));
    // The entry dropped by the activation never reached the table.
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W1'")), 1);
}

TEST_F(FactTest, DeleteAsksFirstAndTheDownArrowSavesAndGoesOnEditing)
{
    line(1);
    record("E1", "A", 3);
    // Down in the records grid: saved, and the record in hand again
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The key goes to the records grid, DBGrid2, not to the lines grid.
    QCoreApplication::sendEvent(f->DBGrid2, &down);
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W1' AND qty = 3")), 1);
    // The saved record is put back into edit with Save enabled, so the clerk goes on with the same
    // record.
    EXPECT_TRUE(f->fact->isEditing());
    EXPECT_TRUE(f->save->isEnabled());
    f->cancel->click();
    // an incomplete record is not saved by it
    f->append->click();
    boxes.clear();
    QCoreApplication::sendEvent(f->DBGrid2, &down);
    // The key runs the same save checks as the button and shows the first missing field's message.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("员工代号不能为空！！")});
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W1'")), 1);
    f->cancel->click();
    f->fact->first();
    boxes.clear();
    // The first delete is answered No and keeps the record. The second click is left to the
    // message double's default answer, which deletes it.
    boxes.answerNext(mrNo);
    f->del->click();
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W1'")), 1);
    f->del->click();
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("是否确定要删除这笔资料？"), QStringLiteral("是否确定要删除这笔资料？")}));
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W1'")), 0);
    // The record left is W2's, from the fixture.
    EXPECT_EQ(count(QStringLiteral("FACT")), 1);
}

TEST_F(FactTest, ADaysNewRecordsBecomeOneInspectionLinePerProduct)
{
    line(1);
    record("E1", "A", 12);
    f->save->click();
    // the same product in another process
    record("E2", "A", 3);
    r("pro_id")->setAsString(QStringLiteral("PR2"));
    f->save->click();
    line(2);
    record("E1", "B", 4);
    f->save->click();
    // An empty answer to the number dialog takes the date's next number, here 202403150001.
    confirmNumber(QString());
    boxes.clear();
    f->Button5->click();
    // The number dialog gets no proposed number for an inspection.
    EXPECT_EQ(proposed, QString());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    // The header copies the dispatch header's currency, department, employee and remark. It is
    // dated the record window's day and left unapproved.
    EXPECT_EQ(count(QStringLiteral("P_I_M"), QStringLiteral(
                  "p_i_m_id = '202403150001' AND glo = '工序检验' AND pai_m_id = 'W1' AND cur_id = 'RMB' AND dep_id = 'D1' "
                  "AND emp_id = 'E1' AND remark = '早班' AND key_man = 'CLERK' AND key_date = '2024-03-15 10:00:00' "
                  "AND p_i_m_time = '2024-03-15 00:00:00' AND post IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("P_I_D")), 2);
    // One line for A, with qty 15 = 12 + 3 and the same value as p_i_qty and shengyu_qty. It takes
    // the first record's PR1, sort 1 and line remark, plus A's stock place, and no order.
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral(
                  "p_i_m_id = '202403150001' AND pds_id = 'A' AND qty = 15 AND p_i_qty = 15 AND already_qty = 0 AND shengyu_qty = 15 "
                  "AND pro_id = 'PR1' AND sort = 1 AND remark = '冲出壶身' AND stk_id = 'S1' AND uni_id = 'PCS' AND ord_m_id IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("pds_id = 'B' AND qty = 4 AND stk_id = 'S2' AND sort = 2")), 1);
    // All three records are now marked with p_i '1'.
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("pai_m_id = 'W1' AND p_i = '1'")), 3);
    // The dispatch header's p_i counts its conversions; after the first it is '1'.
    EXPECT_EQ(text(QStringLiteral("SELECT p_i FROM PAIGONG_M WHERE pur_m_id = 'W1'")), QStringLiteral("1"));
    // nothing new: no dialog, nothing written
    boxes.clear();
    // Counts the modal dialogs shown so far, to prove that no number dialog opens when nothing is
    // new.
    const int dialogs = modals.shownClasses().size();
    f->Button5->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("表中没有新增数据，没有生产需要转检验！！")});
    // The notice offers a single Yes button.
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    EXPECT_EQ(modals.shownClasses().size(), dialogs);
    // a new record later that day: only it, into a new inspection
    line(1);
    record("E1", "A", 1);
    f->save->click();
    confirmNumber(QString());
    f->Button5->click();
    // Only the new record, the one with a null p_i, is taken: qty 1 under the day's next number,
    // 202403150002.
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("p_i_m_id = '202403150002' AND pds_id = 'A' AND qty = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("p_i_m_id = '202403150002'")), 1);
    // The conversion count goes from 1 to 2.
    EXPECT_EQ(text(QStringLiteral("SELECT p_i FROM PAIGONG_M WHERE pur_m_id = 'W1'")), QStringLiteral("2"));
}

TEST_F(FactTest, WithoutRecordsTheLinesWithSomethingLeftAreInspectedWholeAndAgain)
{
    // With no record for the day, the clerk is asked to confirm. Answering No writes nothing.
    boxes.answerNext(mrNo);
    f->Button5->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("表中没有数据，请确定此工序不按件计算工资！！确定吗？")});
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    EXPECT_EQ(count(QStringLiteral("P_I_M")), 0);
    // Each further conversion, left to the default answer, inspects every line that has something
    // left at the line's full quantity. It can be repeated, each time under the next number.
    for (const char *number : {"202403150001", "202403150002"}) {
        confirmNumber(QString());
        f->Button5->click();
        // the third line has nothing left
        EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("p_i_m_id = '%1'").arg(QLatin1String(number))), 2);
        // B goes in at its whole 10 although only 6 are left, with O1's order, PR3, sort 2, its
        // remark and B's stock place. A's first line is the other inspection line.
        EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral(
                      "p_i_m_id = '%1' AND ord_m_id = 'O1' AND pds_id = 'B' AND qty = 10 AND p_i_qty = 10 AND shengyu_qty = 10 "
                      "AND already_qty = 0 AND pro_id = 'PR3' AND sort = 2 AND remark = '压盖' AND stk_id = 'S2'").arg(QLatin1String(number))), 1);
    }
    // Both whole-line conversions are counted.
    EXPECT_EQ(text(QStringLiteral("SELECT p_i FROM PAIGONG_M WHERE pur_m_id = 'W1'")), QStringLiteral("2"));
}

TEST_F(FactTest, AFailedConversionLeavesNothingToBeWrittenLater)
{
    line(1);
    // A record of 2 on A's first line, waiting to be converted.
    record("E1", "A", 2);
    f->save->click();
    // another workstation has just stored an inspection under the number typed
    exec(QStringLiteral("INSERT INTO P_I_M (p_i_m_id) VALUES ('K1')"));
    confirmNumber(QStringLiteral("K1"));
    boxes.clear();
    // Writing the header under K1 fails, so an error box opens whose first line is the failure
    // message.
    f->Button5->click();
    // Removing the blocking header lets K1 be used again below. It also makes the count check show
    // that nothing was left under any number.
    exec(QStringLiteral("DELETE FROM P_I_M"));
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().first().text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("主机转检验失败 !!"));
    EXPECT_EQ(boxes.shown().first().type, MsgType::Error);
    EXPECT_EQ(count(QStringLiteral("P_I_M")), 0);
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("p_i IS NOT NULL")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT p_i FROM PAIGONG_M WHERE pur_m_id = 'W1'")).isNull());
    // The record held in the window is left unmarked too, so a later save cannot write a p_i that
    // the table never received.
    EXPECT_TRUE(r("p_i")->isNull());
    // a save now writes nothing of it; the next conversion takes the record
    record("E2", "A", 1);
    f->save->click();
    EXPECT_EQ(count(QStringLiteral("FACT"), QStringLiteral("p_i IS NOT NULL")), 0);
    confirmNumber(QStringLiteral("K1"));
    f->Button5->click();
    // The retry takes both unconverted records together: 2 + 1 = 3.
    EXPECT_EQ(count(QStringLiteral("P_I_D"), QStringLiteral("p_i_m_id = 'K1' AND pds_id = 'A' AND qty = 3")), 1);
    // The failed attempt was not counted, so the first success sets the count to 1.
    EXPECT_EQ(text(QStringLiteral("SELECT p_i FROM PAIGONG_M WHERE pur_m_id = 'W1'")), QStringLiteral("1"));
}

} // namespace
