// The order merge as the production planner works it: the lines of customer
// orders pulled in once per order and product, checked, numbered and saved,
// approved without touching anything else, turned into one requirement over one
// level of the bills of materials, and printed with each line's own customer.

#include "sales_fixture.h"

#include <plus_unit.h>
#include <prnp_unit.h>
#include <print_support.h>
#include <sales_windows.h>
#include <windows.h>
#include <report/preview.h>
#include <report/report.h>

namespace {

// Orders O1 (customer C1, category G1: P1 twice with two dates, then P2) and O2
// (customer C2: P1 and P3).
class PlusTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        rights(QStringLiteral("304"));
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id, glo_id, emp_id) VALUES ('O1', 'C1', 'G1', 'E1'), ('O2', 'C2', NULL, 'E2')"));
        exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, price, ord_d_time, remark) VALUES "
                            "('O1', 'P1', '产品P1', 'PCS', 10, 2.5, '2024-04-01 08:30:00', '急'), "
                            "('O1', 'P1', '产品P1', 'PCS', 7, 2.5, '2024-04-05 00:00:00', '后'), "
                            "('O1', 'P2', '产品P2', 'PCS', 5, 1.25, '2024-04-02 00:00:00', NULL), "
                            "('O2', 'P1', '产品P1', 'PCS', 3, 2, '2024-04-01 08:30:00', '晚'), "
                            "('O2', 'P3', '产品P3', 'PCS', 1.5, 4, '2024-04-03 00:00:00', NULL)"));
        w = open<Tplus>();
    }
    void TearDown() override
    {
        delete w;
        SalesTest::TearDown();
    }
    Field *h(const char *name) { return w->plus_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->plus_d->fieldByName(QLatin1String(name)); }
    // The ellipsis button of the lines grid on a column.
    void button(const char *column) { emit w->DBGridExt->editButtonClicked(l(column)); }
    // The pull from a line without an order (a blank one after a line that has one).
    void pull(const QString &order)
    {
        if (w->plus_d->active() && !w->plus_d->isEmpty() && !l("ord_m_id")->asString().isEmpty()) w->plus_d->append();
        chooseInLookup(order);
        button("ord_m_id");
    }
    // The pairs (order, product) the merge holds, sorted.
    QStringList held()
    {
        QStringList out;
        for (w->plus_d->first(); !w->plus_d->eof(); w->plus_d->next())
            out << l("ord_m_id")->asString() + QLatin1Char('/') + l("pds_id")->asString();
        out.sort();
        return out;
    }
    // A new merge of the orders, saved; its number.
    QString savedMerge(std::initializer_list<const char *> orders)
    {
        w->Add->click();
        h("emp_id")->setAsString(QStringLiteral("E1"));
        for (const char *o : orders) pull(QLatin1String(o));
        w->Post->click();
        return h("plus_m_id")->asString();
    }
    // Add Modify Delete Print approve withdraw b2 b3
    QString buttons()
    {
        return testing_support::enabledFlags({w->Add, w->Modify, w->Delete, w->Print, w->post_b, w->post_o, w->b2, w->b3});
    }
    Tplus *w = nullptr;
};

TEST_F(PlusTest, PullingAnOrderTakesEachOfItsProductsOnceAndAgainOnlyWhatIsNew)
{
    w->Add->click();
    EXPECT_EQ(h("plus_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    h("emp_id")->setAsString(QStringLiteral("E1"));
    // the first pull closed without a choice pulls nothing
    pull(QString());
    EXPECT_TRUE(w->plus_d->isEmpty());
    pull(QStringLiteral("O1"));
    // P1's second line (another delivery date) is left out
    EXPECT_EQ(held(), QStringList({QStringLiteral("O1/P1"), QStringLiteral("O1/P2")}));
    ASSERT_TRUE(w->plus_d->locate(QStringLiteral("pds_id"), QStringLiteral("P1")));
    EXPECT_EQ(l("cus_id")->asString(), QStringLiteral("C1"));
    EXPECT_EQ(l("glo_id")->asString(), QStringLiteral("G1"));
    EXPECT_EQ(l("pds_name")->asString(), QStringLiteral("产品P1"));
    EXPECT_EQ(l("qty")->asDecimal().toString(), QStringLiteral("10"));
    EXPECT_EQ(l("price")->asDecimal().toString(), QStringLiteral("2.5"));
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("PCS"));
    EXPECT_EQ(l("plus_d_time")->asDateTime(), QDateTime(QDate(2024, 4, 1), QTime(8, 30)));
    EXPECT_EQ(l("remark")->asString(), QStringLiteral("急"));
    EXPECT_EQ(l("cus_name")->asString(), QStringLiteral("甲"));
    // the same order again, and closed without a choice (the order pulled last): nothing new
    pull(QStringLiteral("O1"));
    pull(QString());
    EXPECT_EQ(held().size(), 2);
    // the order amended: only its new product comes
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, price, ord_d_time) VALUES "
                        "('O1', 'P4', '产品P4', 'PCS', 2, 1, '2024-04-09 00:00:00')"));
    pull(QString());
    EXPECT_EQ(held(), QStringList({QStringLiteral("O1/P1"), QStringLiteral("O1/P2"), QStringLiteral("O1/P4")}));
    // another order's P1 is a line of its own; o2 typed in small letters is the same order
    pull(QStringLiteral("o2"));
    EXPECT_EQ(held().size(), 5);
    pull(QStringLiteral("O2"));
    EXPECT_EQ(held().size(), 5);
    // on a line that names its order the button opens nothing
    const int shown = int(modals.shownClasses().size());
    button("ord_m_id");
    EXPECT_EQ(modals.shownClasses().size(), shown);
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("PLUS_M"), QStringLiteral("plus_m_id = '202403150001' AND emp_id = 'E1' AND key_man = 'CLERK'")), 1);
    EXPECT_EQ(count(QStringLiteral("PLUS_D"), QStringLiteral("plus_m_id = '202403150001'")), 5);
    EXPECT_EQ(count(QStringLiteral("PLUS_D"), QStringLiteral(
                  "ord_m_id = 'O2' AND pds_id = 'P1' AND cus_id = 'C2' AND glo_id IS NULL AND qty = 3 AND price = 2 "
                  "AND plus_d_time = '2024-04-01 08:30:00' AND remark = '晚'")), 1);
}

TEST_F(PlusTest, APullPutsTheOrdersLinesAtTheCursorInTheOrdersOwnOrder)
{
    // the merge's lines as the grid shows them, top to bottom
    auto shown = [this] {
        QStringList out;
        for (int r = 0; r < w->plus_d->displayRowCount(); ++r)
            out << w->plus_d->displayText(r, l("ord_m_id")) + QLatin1Char('/') + w->plus_d->displayText(r, l("pds_id"));
        return out;
    };
    w->Add->click();
    h("emp_id")->setAsString(QStringLiteral("E1"));
    pull(QStringLiteral("O2"));
    EXPECT_EQ(shown(), (QStringList{"O2/P1", "O2/P3"}));
    // a blank row entered above the first line: the next order's lines take its place
    w->plus_d->first();
    w->plus_d->insert();
    chooseInLookup(QStringLiteral("O1"));
    button("ord_m_id");
    EXPECT_EQ(shown(), (QStringList{"O1/P1", "O1/P2", "O2/P1", "O2/P3"}));
    // on a line typed without an order, between two others: before that line, which stays
    ASSERT_TRUE(w->plus_d->locate(QStringLiteral("ord_m_id;pds_id"), QVariantList{"O2", "P3"}));
    w->plus_d->insert();
    l("pds_id")->setAsString(QStringLiteral("P2"));
    l("qty")->setAsFloat(1);
    w->plus_d->post();
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('O5', 'C1')"));
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, uni_id, qty, ord_d_time) VALUES "
                        "('O5', 'P3', 'PCS', 1, '2024-04-01 00:00:00'), ('O5', 'P2', 'PCS', 2, '2024-04-02 00:00:00')"));
    ASSERT_EQ(l("ord_m_id")->asString(), QString());
    chooseInLookup(QStringLiteral("O5"));
    button("ord_m_id");
    EXPECT_EQ(shown(), (QStringList{"O1/P1", "O1/P2", "O2/P1", "O5/P3", "O5/P2", "/P2", "O2/P3"}));
    boxes.clear();
    w->plus_d->last();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("PLUS_D")), 7);
}

TEST_F(PlusTest, APullStopsAtACodeNoLongerOnFileKeepingTheLinesBefore)
{
    // O3's second line has no unit
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('O3', 'C1'), ('O4', 'C1')"));
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, uni_id, qty, ord_d_time) VALUES "
                        "('O3', 'P1', 'PCS', 1, '2024-04-01 00:00:00'), ('O3', 'P2', NULL, 1, '2024-04-01 00:00:00'), "
                        "('O4', 'P1', 'PCS', 1, '2024-04-01 00:00:00')"));
    w->Add->click();
    pull(QStringLiteral("O3"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("单位编号不存在!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    w->plus_d->cancel();
    EXPECT_EQ(held(), QStringList{QStringLiteral("O3/P1")});
    // O4 pulled, then its header removed and a line added: the pull repeated (the
    // lookup closed without a choice) finds no customer for the new line
    pull(QStringLiteral("O4"));
    EXPECT_EQ(held(), QStringList({QStringLiteral("O3/P1"), QStringLiteral("O4/P1")}));
    exec(QStringLiteral("DELETE FROM ORD_M WHERE ord_m_id = 'O4'"));
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, uni_id, qty, ord_d_time) VALUES ('O4', 'P3', 'PCS', 1, '2024-04-01 00:00:00')"));
    boxes.clear();
    pull(QString());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("客户编号不存在!")});
    w->plus_d->cancel();
    EXPECT_EQ(held().size(), 2);
}

TEST_F(PlusTest, SaveChecksInOrderThenTheNumberOfTheMergeDate)
{
    exec(QStringLiteral("INSERT INTO PLUS_M (plus_m_id) VALUES ('202403100003')"));
    w->Add->click();
    h("plus_m_time")->setAsDateTime(QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("生管代号一定要输入!!")});
    h("emp_id")->setAsString(QStringLiteral("E1"));
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("订单代号一定要输入!!")});
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    EXPECT_EQ(count(QStringLiteral("PLUS_M")), 1);
    // every code is checked as it is assigned, also when emptied
    struct Case { const char *field, *value, *text; bool line; } cases[] = {
        {"emp_id", "E9", "员工编号不存在!", false},
        {"emp_id", "", "员工编号不存在!", false},
        {"plus_m_id", "202403100003", "合并单号已经存在!", false},
        {"ord_m_id", "O9", "订单编号不存在!", true},
        {"ord_m_id", "", "订单编号不存在!", true},
        {"pds_id", "X1", "产品编号不存在!", true},
        {"cus_id", "C9", "客户编号不存在!", true},
        {"uni_id", "", "单位编号不存在!", true},
    };
    w->plus_d->append();
    for (const Case &c : cases) {
        Field *f = c.line ? l(c.field) : h(c.field);
        boxes.clear();
        EXPECT_THROW(f->setAsString(QLatin1String(c.value)), SilentAbort) << c.field;
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.text)}) << c.field;
    }
    // a line typed by hand, then one without an order that is not the current line
    l("ord_m_id")->setAsString(QStringLiteral("O1"));
    l("pds_id")->setAsString(QStringLiteral("P1"));
    l("qty")->setAsFloat(2);
    w->plus_d->post();
    w->plus_d->append();
    l("pds_id")->setAsString(QStringLiteral("P2"));
    w->plus_d->post();
    w->plus_d->first();
    ASSERT_EQ(l("ord_m_id")->asString(), QStringLiteral("O1"));
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(h("plus_m_id")->asString(), QStringLiteral("202403100004"));
    EXPECT_EQ(count(QStringLiteral("PLUS_D"), QStringLiteral("plus_m_id = '202403100004'")), 2);
    EXPECT_EQ(count(QStringLiteral("PLUS_D"), QStringLiteral("plus_m_id = '202403100004' AND ord_m_id IS NULL AND pds_id = 'P2'")), 1);
    // the first merge of another date
    savedMerge({"O2"});
    EXPECT_EQ(h("plus_m_id")->asString(), QStringLiteral("202403150001"));
}

TEST_F(PlusTest, ApprovalWithdrawalAndDeleteWriteOnlyTheMerge)
{
    exec(QStringLiteral("UPDATE PDS SET ord_qty = 4"));
    const QString key = savedMerge({"O1", "O2"});
    EXPECT_EQ(buttons(), QStringLiteral("11101000"));
    w->post_b->click();
    EXPECT_EQ(count(QStringLiteral("PLUS_M"), QStringLiteral("post = '1' AND post_man = 'CLERK' AND post_date = '2024-03-15 10:00:00'")), 1);
    EXPECT_EQ(buttons(), QStringLiteral("10010111"));
    w->post_o->click();
    EXPECT_EQ(count(QStringLiteral("PLUS_M"), QStringLiteral("post = '0'")), 1);
    EXPECT_EQ(buttons(), QStringLiteral("11101000"));
    // no running quantity moved, no line flagged
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("ord_qty = 4")), 4);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("post IS NOT NULL")), 0);
    // No keeps it; Yes takes the lines along
    boxes.answerNext(mrNo);
    w->Delete->click();
    EXPECT_EQ(count(QStringLiteral("PLUS_D")), 4);
    boxes.answerNext(mrYes);
    w->Delete->click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("是否确定要删除这笔资料？"));
    EXPECT_EQ(count(QStringLiteral("PLUS_M")) + count(QStringLiteral("PLUS_D")), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_D")), 5);
    Q_UNUSED(key);
}

TEST_F(PlusTest, ACopyTakesTheDateEmployeeAndClauseAndTheLinesWithoutTheirOrderDetails)
{
    savedMerge({"O1"});
    exec(QStringLiteral("UPDATE PLUS_M SET sgn_id = 'K1', sgn_memo = '按期交货', plus_m_time = '2024-03-10 00:00:00'"));
    OpenSQL(w->plus_m, Format(sel_PLUS_M, {QStringLiteral("202403150001")}));
    // the copy button is kept out of sight; its frame copies all the same
    EXPECT_FALSE(w->copy->isVisibleTo(w));
    w->copyClick();
    EXPECT_TRUE(h("plus_m_id")->isNull());
    EXPECT_EQ(h("plus_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    EXPECT_EQ(h("emp_id")->asString(), QStringLiteral("E1"));
    EXPECT_EQ(h("sgn_id")->asString(), QStringLiteral("K1"));
    EXPECT_EQ(h("sgn_memo")->asString(), QStringLiteral("按期交货"));
    EXPECT_EQ(held(), QStringList({QStringLiteral("O1/P1"), QStringLiteral("O1/P2")}));
    ASSERT_TRUE(w->plus_d->locate(QStringLiteral("pds_id"), QStringLiteral("P1")));
    EXPECT_EQ(l("qty")->asDecimal().toString(), QStringLiteral("10"));
    EXPECT_EQ(l("uni_id")->asString(), QStringLiteral("PCS"));
    EXPECT_EQ(l("remark")->asString(), QStringLiteral("急"));
    for (const char *f : {"plus_d_time", "cus_id", "glo_id", "price"}) EXPECT_TRUE(l(f)->isNull()) << f;
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("PLUS_D"), QStringLiteral("plus_m_id = '202403100001' AND cus_id IS NULL AND price IS NULL")), 2);
}

TEST_F(PlusTest, TheLinesGridAndTheButtonsAreTheMerges)
{
    EXPECT_EQ(titles(w->DBGridExt), QStringList({QStringLiteral("订单单号"), QStringLiteral("客户代号"), QStringLiteral("产品编号"),
                                                 QStringLiteral("产品名称"), QStringLiteral("餐别"), QStringLiteral("数量"),
                                                 QStringLiteral("单位"), QStringLiteral("交货日期"), QStringLiteral("备注")}));
    EXPECT_EQ(w->b2->text(), QStringLiteral("需求"));
    EXPECT_EQ(w->b3->text(), QStringLiteral("派工"));
    EXPECT_FALSE(w->b1->isVisibleTo(w));
    EXPECT_FALSE(w->b4->isVisibleTo(w));
    EXPECT_FALSE(w->ord_m_id_temp->isVisibleTo(w));
    RegisterSalesWindows();
    EXPECT_TRUE(bool(WindowFor(QStringLiteral("Tplus"))));
}

// Bills: P1 of A (bought, lead 3 days) and B (made, lead 2 days, its own bill of C is
// not read); P2 of A written "a"; P3 of Z9, which is not on file; P4 has none.
class PlusRequirementTest : public PlusTest {
protected:
    void SetUp() override
    {
        PlusTest::SetUp();
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤')"));
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, ontime, mak_id) VALUES "
                            "('A', '物料A', 'KG', '购', 3, 'M1'), ('B', '半成品B', 'PCS', '制', 2, NULL), "
                            "('C', '物料C', 'PCS', '购', 1, 'M2')"));
        exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, lost) VALUES "
                            "('P1', 'A', 2, 5), ('P1', 'B', 1, 10), ('B', 'C', 3, 0), ('P2', 'a', 0.5, 0), ('P3', 'Z9', 4, 50)"));
    }
    // A merge of the orders, saved and approved.
    QString approvedMerge(std::initializer_list<const char *> orders)
    {
        const QString key = savedMerge(orders);
        w->post_b->click();
        boxes.clear();
        return key;
    }
    double needed(const char *column, const char *where)
    {
        return number(QStringLiteral("SELECT %1 FROM NED_D WHERE %2").arg(QLatin1String(column), QLatin1String(where)));
    }
};

TEST_F(PlusRequirementTest, OneLevelOfEveryMergedProductWithLossesAndLeadTimes)
{
    const QString key = approvedMerge({"O1", "O2"});
    acceptNumber();
    w->b2->click();
    EXPECT_EQ(proposed, key);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(count(QStringLiteral("NED_M"), QStringLiteral(
                  "ned_m_id = '%1' AND ord_m_id = '%1' AND emp_id = 'E1' AND ned_m_time = '2024-03-15 00:00:00' "
                  "AND key_man IS NULL AND key_date IS NULL AND cur_id IS NULL AND post IS NULL").arg(key)), 1);
    // O1/P1 (10) and O2/P1 (3) are due at the same time: one line each for A and B;
    // O1/P2 (5) adds A due a day later; O2/P3 (1.5) gives Z9 with neither unit nor
    // supplier, due on the delivery date; B's own component C is not listed
    EXPECT_EQ(count(QStringLiteral("NED_D")), 4);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral(
                  "ned_m_id = '%1' AND pds_id = 'A' AND ned_d_time = '2024-03-29 08:30:00' AND uni_id = 'KG' AND mak_id = 'M1' "
                  "AND remark = '急' AND iou_qty = 0").arg(key)), 1);
    EXPECT_DOUBLE_EQ(needed("qty_st", "pds_id = 'A' AND ned_d_time = '2024-03-29 08:30:00'"), 26);
    EXPECT_DOUBLE_EQ(needed("qty", "pds_id = 'A' AND ned_d_time = '2024-03-29 08:30:00'"), 27.3);
    EXPECT_DOUBLE_EQ(needed("shengyu_qty", "pds_id = 'A' AND ned_d_time = '2024-03-29 08:30:00'"), 27.3);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'B' AND ned_d_time = '2024-03-30 08:30:00' AND uni_id = 'PCS' AND mak_id IS NULL")), 1);
    EXPECT_DOUBLE_EQ(needed("qty_st", "pds_id = 'B'"), 13);
    EXPECT_DOUBLE_EQ(needed("qty", "pds_id = 'B'"), 14.3);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'a' AND ned_d_time = '2024-03-30 00:00:00'")), 1);
    EXPECT_DOUBLE_EQ(needed("qty", "ned_d_time = '2024-03-30 00:00:00'"), 2.5);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral(
                  "pds_id = 'Z9' AND ned_d_time = '2024-04-03 00:00:00' AND uni_id IS NULL AND mak_id IS NULL")), 1);
    EXPECT_DOUBLE_EQ(needed("qty_st", "pds_id = 'Z9'"), 6);
    EXPECT_DOUBLE_EQ(needed("qty", "pds_id = 'Z9'"), 9);
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("pds_id = 'C'")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT pln FROM PLUS_M")), QStringLiteral("1"));

    // again, without a question, under today's next number when the number is cleared
    boxes.clear();
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(count(QStringLiteral("NED_D"), QStringLiteral("ned_m_id = '202403150002'")), 4);
    EXPECT_EQ(text(QStringLiteral("SELECT pln FROM PLUS_M")), QStringLiteral("2"));
}

TEST_F(PlusRequirementTest, AMergeOfProductsWithoutBillsGivesAnEmptyRequirement)
{
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('O5', 'C1')"));
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, uni_id, qty, ord_d_time) VALUES ('O5', 'P4', 'PCS', 3, '2024-04-01 00:00:00')"));
    const QString key = approvedMerge({"O5"});
    confirmNumber(QStringLiteral("N-EMPTY"));
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(count(QStringLiteral("NED_M"), QStringLiteral("ned_m_id = 'N-EMPTY'")), 1);
    EXPECT_EQ(count(QStringLiteral("NED_D")), 0);
    // the counter keeps one character: after "9" the first of "10"
    exec(QStringLiteral("UPDATE PLUS_M SET pln = '9'"));
    OpenSQL(w->plus_m, Format(sel_PLUS_M, {key}));
    boxes.clear();
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(text(QStringLiteral("SELECT pln FROM PLUS_M")), QStringLiteral("1"));
}

TEST_F(PlusRequirementTest, TheDispatchButtonProposesTheMergesOwnNumber)
{
    const QString key = approvedMerge({"O1"});
    // a conversion that numbers by itself went before
    OtherMsg.AutoNumber = true;
    modals.onNext([this](QWidget *d) {
        auto *n = static_cast<Tnumber *>(d);
        proposed = n->num->text();
        n->exitClick();
        return int(mrCancel);
    });
    w->b3->click();
    EXPECT_EQ(proposed, key);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT pai FROM PLUS_M")).isNull());
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 0);
}

TEST_F(PlusRequirementTest, TheDispatchButtonMakesTheMergesDispatchesAndCountsThem)
{
    exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '冲压部')"));
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES "
                        "('P1', 'A', 1, 'PR1', '冲压', 'D1', '冲出壶身', 1.5), ('P1', 'A', 2, 'PR2', '装配', 'D1', '装把手', 2)"));
    const QString key = approvedMerge({"O1", "O2"});
    // the number typed in the dialog is not used: dispatches are numbered from today
    confirmNumber(QStringLiteral("T1"));
    w->b3->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT pai FROM PLUS_M")).toString(), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M"), QStringLiteral("ord_m_id = '%1' AND dep_id = 'D1' AND pur_m_id <> 'T1'").arg(key)), 1);
    // two of A per P1, the merged lines of one date and step summed into one line
    // that carries its step and department
    const int dates = scalar(QStringLiteral("SELECT COUNT(DISTINCT plus_d_time) FROM PLUS_D WHERE pds_id = 'P1'")).toInt();
    ASSERT_GT(dates, 0);
    EXPECT_EQ(count(QStringLiteral("PAIGONG_D"), QStringLiteral("pds_id = 'A' AND dep_id = 'D1' AND sort IN (1, 2)")), 2 * dates);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(qty) FROM PAIGONG_D WHERE pds_id = 'A' AND sort = 1")),
                     2 * number(QStringLiteral("SELECT SUM(qty) FROM PLUS_D WHERE pds_id = 'P1'")));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(qty) FROM PAIGONG_D WHERE pds_id = 'A' AND sort = 2")),
                     2 * number(QStringLiteral("SELECT SUM(qty) FROM PLUS_D WHERE pds_id = 'P1'")));
    // a second run makes a second set and counts again
    boxes.clear();
    confirmNumber(QString());
    w->b3->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT pai FROM PLUS_M")).toString(), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("PAIGONG_M")), 2);
}

TEST_F(PlusTest, ThePrintShowsEveryLinesOwnCustomer)
{
    savedMerge({"O1", "O2"});
    w->post_b->click();
    QVector<QStringList> pages;
    testing_support::answerPrint(modals, [](Tprnp *d) { d->ok->click(); }, &pages);
    w->Print->click();
    EXPECT_EQ(m0->rpt_cust->sql(), QStringLiteral("select * from RPT_CUST where func_id='304' and report_id=1"));
    const QStringList texts = testing_support::allTexts(pages);
    for (const char *t : {"客戶訂單合並", "合併單號：202403150001", "負責員工：张三", "O1", "O2", "甲", "乙", "产品P3", "1.5000",
                          "2024/04/01", "賣方簽章", "维达食品有限公司", "第1頁,共1頁"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << " in " << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.count(QStringLiteral("甲")), 2);
    EXPECT_EQ(texts.count(QStringLiteral("乙")), 2);
}

} // namespace
