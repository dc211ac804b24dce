// The order tracking as a clerk uses it: an order chosen from the lookup, its
// documents written section by section as one text, kept as the one stored tracking
// text, printed under a report code of its own, and cleared.

#include "sales_fixture.h"

#include <prnp_unit.h>
#include <print_support.h>
#include <sales_windows.h>
#include <track_ord_unit.h>
#include <windows.h>
#include <report/preview.h>
#include <report/report.h>

#include <QPlainTextEdit>

namespace {

// The rule line printed between sections, 151 hyphens long.
const QString Rule(151, QLatin1Char('-'));

// The ten sections of an order without any document.
QStringList emptySections()
{
    // The ten sections in their fixed order, each giving its "no record" message followed by a
    // Rule.
    QStringList out;
    for (const char *t : {"该订单暂无出货记录！", "该订单暂无需求记录！", "该订单暂无采购记录！", "该订单暂无物料验收记录！",
                          "该订单暂无物料退回记录！", "该订单暂无发料记录！", "该订单暂无派工记录！", "该订单暂无生产日报记录！",
                          "该订单暂无生产检验记录！", "该订单暂无生产退回记录！"})
        out << QString::fromUtf8(t) << Rule;
    return out;
}

// Adds departments D1 and D2, the unit KG, and two orders, O1 (C1, E1) and O2 (C2, E2), each with
// one line.
class TrackTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '生产部'), ('D2', '包装部')"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤')"));
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, ord_m_time, cus_id, emp_id) VALUES "
                            "('O1', '2024-03-01 00:00:00', 'C1', 'E1'), ('O2', '2024-03-02 00:00:00', 'C2', 'E2')"));
        exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, ord_d_time) VALUES "
                            "('O1', 'P1', '产品P1', 'PCS', 20, '2024-04-01 00:00:00'), ('O2', 'P2', '产品P2', 'PCS', 3, '2024-04-02 00:00:00')"));
        // The window is opened after the rows exist, so what it reads when opened includes them.
        w = open<Ttrack_ord>();
    }
    void TearDown() override
    {
        delete w;
        SalesTest::TearDown();
    }
    // The order chosen through the order box's lookup.
    void choose(const QString &order)
    {
        // The lookup's answer is queued before the double-click that opens it; it picks the first
        // row whose code begins with the order.
        chooseInLookup(order);
        emit w->ord_m_id->doubleClicked();
    }
    // Chooses the order, clears the boxes, runs the tracking, and returns the memo split into its
    // lines.
    QStringList track(const QString &order)
    {
        choose(order);
        boxes.clear();
        w->BitBtn1->click();
        return w->Memo1->toPlainText().split(QLatin1Char('\n'));
    }
    // The stored tracking text; the tests expect TRACK_ORD to hold one row at most.
    QString stored() { return text(QStringLiteral("SELECT memo FROM TRACK_ORD")); }
    Ttrack_ord *w = nullptr;
};

TEST_F(TrackTest, AnOrderWithoutDocumentsGivesTheTenEmptySections)
{
    choose(QStringLiteral("O1"));
    // the order and its lines are shown
    EXPECT_EQ(w->ord_m_id->text(), QStringLiteral("O1"));
    EXPECT_EQ(w->cus_name->text(), QStringLiteral("甲"));
    EXPECT_EQ(w->emp_name->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->ord_d->recordCount(), 1);
    boxes.clear();
    w->BitBtn1->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    const QStringList expected = emptySections();
    EXPECT_EQ(w->Memo1->toPlainText().split(QLatin1Char('\n')), expected);
    // stored as the one row, its lines joined by CR LF
    EXPECT_EQ(count(QStringLiteral("TRACK_ORD")), 1);
    // The window shows lines joined by '\n', but the stored text joins them with CR LF.
    EXPECT_EQ(stored(), expected.join(QStringLiteral("\r\n")));
    // again: the same text, still one row; another order replaces it
    EXPECT_EQ(track(QStringLiteral("O1")), expected);
    EXPECT_EQ(count(QStringLiteral("TRACK_ORD")), 1);
    exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, i_o_m_time, style) VALUES ('S9', 'O2', '2024-03-20 00:00:00', '补货')"));
    EXPECT_EQ(track(QStringLiteral("O2"))[1], QStringLiteral("该订单有过出货记录！记录如下："));
    // Still one row after tracking another order: the stored text is replaced, not added to.
    EXPECT_EQ(count(QStringLiteral("TRACK_ORD")), 1);
    EXPECT_TRUE(stored().contains(QStringLiteral("S9")));
    // Choosing O2 also reloads the lines grid, which now shows only O2's P2 line.
    EXPECT_EQ(w->ord_d->recordCount(), 1);
    EXPECT_EQ(w->ord_d->fieldByName(QStringLiteral("pds_id"))->asString(), QStringLiteral("P2"));
}

TEST_F(TrackTest, AShipmentIsListedWithItsLinesAfterAnOpeningRule)
{
    exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, i_o_m_time, style) VALUES ('S1', 'O1', '2024-03-20 00:00:00', '转发')"));
    // The units print by their UNI names, not their codes. P1's return quantity is NULL and prints
    // as nothing after its label.
    exec(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, ord_m_id, pds_id, pds_name, uni_id, qty, shengyu_qty, ioi_d_qty, already_ioi_qty) VALUES "
                        "('S1', 'O1', 'P1', '产品P1', 'PCS', 7.5, 12.5, NULL, 0), ('S1', 'O1', 'P3', '产品P3', 'KG', 5, 0, 1, 1)"));
    QStringList expected{Rule, QStringLiteral("该订单有过出货记录！记录如下："),
                         QStringLiteral("出货单号：S1  出货时间：2024-03-20  出货区分：转发"),
                         QStringLiteral("产品编号：P1  名称：产品P1  单位：个  出货数量：7.5  剩余数量：12.5  退货数量：  已补数量：0"),
                         QStringLiteral("产品编号：P3  名称：产品P3  单位：公斤  出货数量：5  剩余数量：0  退货数量：1  已补数量：1"), Rule};
    // A section with records opens with its own Rule and closes with one, so it takes the place of
    // the empty shipment section's message and its Rule; mid(2) drops those two lines.
    expected << emptySections().mid(2);
    EXPECT_EQ(track(QStringLiteral("O1")), expected);
}

TEST_F(TrackTest, EachKindOfDocumentIsWrittenAsItsSectionSays)
{
    // shipments by their time, the one without a time first
    exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, i_o_m_time, style) VALUES "
                        "('S2', 'O1', '2024-03-25 00:00:00', '转发'), ('S1', 'O1', '2024-03-21 00:00:00', '补货'), ('S0', 'O1', NULL, NULL)"));
    // two requirements: only the earliest, with its lines; one made from a merge names the merge
    exec(QStringLiteral("INSERT INTO NED_M (ned_m_id, ord_m_id, ned_m_time) VALUES "
                        "('N2', 'O1', '2024-03-10 00:00:00'), ('N1', 'O1', '2024-03-05 00:00:00'), ('N3', 'PL1', '2024-03-01 00:00:00')"));
    exec(QStringLiteral("INSERT INTO NED_D (ned_m_id, pds_id, uni_id, qty_st, qty) VALUES "
                        "('N1', 'P2', 'KG', 20, 21), ('N2', 'P3', 'PCS', 1, 1), ('N3', 'P4', 'PCS', 1, 1)"));
    exec(QStringLiteral("INSERT INTO PUR_M (pur_m_id, ord_m_id) VALUES ('U1', 'O1')"));
    exec(QStringLiteral("INSERT INTO PUR_D (pur_m_id, pds_id, pds_name, uni_id, qty, shengyu_qty) VALUES ('U1', 'P2', '产品P2', 'KG', 70, 70)"));
    exec(QStringLiteral("INSERT INTO I_I_M (i_i_m_id, ord_m_id, style) VALUES ('R1', 'O1', '采购')"));
    exec(QStringLiteral("INSERT INTO I_I_D (i_i_m_id, pds_id, pds_name, uni_id, qty, shengyu_qty, was_qty, back_qty) VALUES "
                        "('R1', 'P2', '产品P2', 'KG', 68, 2, 1, 1)"));
    exec(QStringLiteral("INSERT INTO O_I_M (o_i_m_id, ord_m_id) VALUES ('B1', 'O1')"));
    // 1234.5 prints here as 1,234.50000000, with grouping and eight decimals, unlike the plain
    // numbers of the other sections.
    exec(QStringLiteral("INSERT INTO O_I_D (o_i_m_id, pds_id, pds_name, uni_id, qty) VALUES ('B1', 'P2', '产品P2', 'KG', 1234.5)"));
    exec(QStringLiteral("INSERT INTO PRE_M (pre_m_id, ord_m_id, style, dep_id) VALUES ('I1', 'O1', '转发', 'D1')"));
    exec(QStringLiteral("INSERT INTO PRE_D (pre_m_id, pds_id, pds_name, uni_id, iou_qty, pre_qty) VALUES ('I1', 'P2', '产品P2', 'KG', 30, 0)"));
    exec(QStringLiteral("INSERT INTO PAIGONG_M (pur_m_id, ord_m_id, dep_id) VALUES ('W1', 'O1', 'D2')"));
    exec(QStringLiteral("INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, pds_name, uni_id, qty) VALUES ('W1', 'O1', 'P2', '产品P2', 'KG', 20)"));
    // daily reports of two report documents: under the heading of the first line's report
    exec(QStringLiteral("INSERT INTO STA_M (sta_m_id, dep_id) VALUES ('D-1', 'D1'), ('D-2', 'D2')"));
    // Both daily-report lines belong to O1 and print under the heading of D-1, the first line's
    // report.
    exec(QStringLiteral("INSERT INTO STA_D (sta_m_id, ord_m_id, pds_id, pds_name, uni_id, sta_d_qty, p_i_d_qty, shengyu_qty) VALUES "
                        "('D-1', 'O1', 'P1', '产品P1', 'PCS', 10, 9, 1), ('D-2', 'O1', 'P1', '产品P1', 'PCS', 4, 4, 0)"));
    // inspections: the one of a production record carries no order and is not listed
    exec(QStringLiteral("INSERT INTO P_I_M (p_i_m_id, dep_id) VALUES ('Q1', 'D1'), ('Q2', 'D1')"));
    exec(QStringLiteral("INSERT INTO P_I_D (p_i_m_id, ord_m_id, pds_id, pds_name, uni_id, p_i_qty, shengyu_qty) VALUES "
                        "('Q1', 'O1', 'P1', '产品P1', 'PCS', 9, 1), ('Q2', NULL, 'P1', '产品P1', 'PCS', 3, 0)"));
    exec(QStringLiteral("INSERT INTO P_O_M (p_o_m_id, dep_id) VALUES ('T1', 'D2')"));
    exec(QStringLiteral("INSERT INTO P_O_D (p_o_m_id, ord_m_id, pds_id, pds_name, uni_id, p_o_qty) VALUES ('T1', 'O1', 'P1', '产品P1', 'PCS', 1)"));
    const QStringList expected{
        Rule,
        QStringLiteral("该订单有过出货记录！记录如下："),
        QStringLiteral("出货单号：S0  出货时间：  出货区分："),
        QStringLiteral("出货单号：S1  出货时间：2024-03-21  出货区分：补货"),
        QStringLiteral("出货单号：S2  出货时间：2024-03-25  出货区分：转发"),
        Rule,
        QStringLiteral("该订单有过需求记录！记录如下："),
        QStringLiteral("需求单号：N1  开单时间：2024-03-05"),
        QStringLiteral("物料编号：P2  名称：产品P2  单位：公斤  标准用量：20  含损耗量：21"),
        Rule,
        QStringLiteral("该订单有过采购记录！记录如下："),
        QStringLiteral("采购单号：U1"),
        QStringLiteral("物料编号：P2  名称：产品P2  单位：公斤  采购数量：70  剩余数量：70"),
        Rule,
        QStringLiteral("该订单有过物料验收记录！记录如下："),
        QStringLiteral("验收单号：R1  验收区分：采购"),
        QStringLiteral("物料编号：P2  名称：产品P2  单位：公斤  验收数量：68  不合格数量：2  废品数量：1  退回数量：1"),
        Rule,
        QStringLiteral("该订单有过物料退回记录！记录如下："),
        QStringLiteral("退回单号：B1"),
        QStringLiteral("物料编号：P2  名称：产品P2  单位：公斤  退货数量：1,234.50000000"),
        Rule,
        QStringLiteral("该订单有过发料记录！记录如下："),
        QStringLiteral("发料单号：I1  发料区分：转发  生产部门：生产部"),
        QStringLiteral("物料编号：P2  名称：产品P2  单位：公斤  发料数量：30  剩余数量：0"),
        Rule,
        QStringLiteral("该订单有过派工记录！记录如下："),
        QStringLiteral("派工单号：W1  生产部门：包装部"),
        QStringLiteral("物料编号：P2  名称：产品P2  单位：公斤  数量：20"),
        Rule,
        QStringLiteral("该订单有过生产日报记录！记录如下："),
        QStringLiteral("日报单号：D-1  生产部门：生产部"),
        QStringLiteral("产品编号：P1  名称：产品P1  单位：个  数量：10  合格数量：9  不合格数量：1"),
        QStringLiteral("产品编号：P1  名称：产品P1  单位：个  数量：4  合格数量：4  不合格数量：0"),
        Rule,
        QStringLiteral("该订单有过生产检验记录！记录如下："),
        QStringLiteral("验收单号：Q1  生产部门：生产部"),
        QStringLiteral("产品编号：P1  名称：产品P1  单位：个  合格数量：9  不合格数量：1"),
        Rule,
        QStringLiteral("该订单有过生产退回记录！记录如下："),
        QStringLiteral("退回单号：T1  生产部门：包装部"),
        QStringLiteral("产品编号：P1  名称：产品P1  单位：个  退回数量：1"),
        Rule,
    };
    const QStringList got = track(QStringLiteral("O1"));
    // On a mismatch the whole text is printed, one line per row.
    EXPECT_EQ(got, expected) << got.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TrackTest, TheRunNeedsAnOrderAndClearEmptiesTheWindow)
{
    boxes.clear();
    // Running without a chosen order gives one error with only a Yes button and stores nothing.
    w->BitBtn1->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入订单编号！！")});
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    EXPECT_EQ(count(QStringLiteral("TRACK_ORD")), 0);
    track(QStringLiteral("O1"));
    // BitBtn4 empties the order fields, the customer name and the memo, so a run afterwards asks
    // for an order again.
    w->BitBtn4->click();
    for (QLineEdit *e : {static_cast<QLineEdit *>(w->ord_m_id), static_cast<QLineEdit *>(w->ord_m_time),
                         static_cast<QLineEdit *>(w->cus_id), static_cast<QLineEdit *>(w->emp_id)})
        EXPECT_TRUE(e->text().isEmpty());
    EXPECT_TRUE(w->cus_name->text().isEmpty());
    EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
    boxes.clear();
    w->BitBtn1->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入订单编号！！")});
    // an empty memo prints nothing
    boxes.clear();
    // Printing an empty memo gives a message instead of the print dialog.
    w->BitBtn2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据为空，没有资料列印！！")});
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    // Once the sales windows are registered, Ttrack_ord can be found by its class name.
    RegisterSalesWindows();
    EXPECT_TRUE(bool(WindowFor(QStringLiteral("Ttrack_ord"))));
}

TEST_F(TrackTest, ThePrintHasItsOwnReportCodeAndRunsOverPages)
{
    // enough shipments that the text runs over several pages
    for (int i = 1; i <= 40; ++i) {
        // The numbers are padded to two digits (S01 to S40) so they also sort in numeric order.
        exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, i_o_m_time, style) VALUES ('S%1', 'O1', '2024-03-20 00:00:00', '转发')")
                 .arg(i, 2, 10, QLatin1Char('0')));
        exec(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, pds_id, pds_name, uni_id, qty) VALUES ('S%1', 'P1', '产品P1', 'PCS', 1)")
                 .arg(i, 2, 10, QLatin1Char('0')));
    }
    const QStringList memo = track(QStringLiteral("O1"));
    QVector<QStringList> pages;
    // The print dialog is answered with OK, and every printed page's texts are collected into
    // pages.
    testing_support::answerPrint(modals, [](Tprnp *d) { d->ok->click(); }, &pages);
    w->BitBtn2->click();
    // its layouts are kept apart from the currency window's ("201")
    EXPECT_EQ(m0->rpt_cust->sql(), QStringLiteral("select * from RPT_CUST where func_id='406' and report_id=1"));
    ASSERT_GE(pages.size(), 2);
    const QStringList texts = testing_support::allTexts(pages);
    for (const char *t : {"订单跟踪查询记录", "订单编号：O1", "下单日期：2024-03-01", "客户名称：甲", "负责员工：张三", "第1页，共"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t)) || texts.filter(QString::fromUtf8(t)).size() == 1) << t;
    // every line of the text, in order, once
    QStringList printed;
    // The printed texts are kept only where they are memo lines. Equality with the memo, repeated
    // Rules included, means every line printed once and in order.
    for (const QString &t : texts)
        if (memo.contains(t)) printed << t;
    EXPECT_EQ(printed, memo);
    // Exactly one footer reads page N of N, where N is the number of pages printed.
    EXPECT_EQ(texts.filter(QStringLiteral("第%1页，共%1页").arg(pages.size())).size(), 1);
}

TEST_F(TrackTest, APrintBeforeAnyRunPrintsTheTextStoredWhenTheWindowOpened)
{
    // A tracking text stored elsewhere is put in place, and the window is reopened so that it
    // reads this text when opened.
    exec(QStringLiteral("INSERT INTO TRACK_ORD (memo) VALUES ('另一台电脑的跟踪')"));
    delete w;
    w = open<Ttrack_ord>();
    // another workstation's later run does not reach this window's print
    exec(QStringLiteral("UPDATE TRACK_ORD SET memo = '更晚的跟踪'"));
    w->Memo1->setPlainText(QStringLiteral("随手打的字"));
    QVector<QStringList> pages;
    testing_support::answerPrint(modals, [](Tprnp *d) { d->ok->click(); }, &pages);
    w->BitBtn2->click();
    const QStringList texts = testing_support::allTexts(pages);
    EXPECT_TRUE(texts.contains(QStringLiteral("另一台电脑的跟踪"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("随手打的字")));
    EXPECT_FALSE(texts.contains(QStringLiteral("更晚的跟踪")));
}

} // namespace
