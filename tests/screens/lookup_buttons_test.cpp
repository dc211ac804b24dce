// Every box with a lookup shows its "…" button, whichever way the window gave the box
// its lookup, and a click on it opens that lookup as a double click does; a box
// without a lookup shows none. The order tracking takes an order number typed into
// its box, and names a number no order has.

#include "../documents/sales/sales_fixture.h"

#include <ord_unit.h>
#include <qto_unit.h>
#include <query_unit.h>
#include <track_ord_unit.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

class LookupButtonsTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, ord_m_time, cus_id, emp_id) VALUES "
                            "('O1', '2024-03-01 00:00:00', 'C1', 'E1'), ('O2', '2024-03-02 00:00:00', 'C2', 'E2')"));
        exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty) VALUES "
                            "('O1', 'P1', '产品P1', 'PCS', 20), ('O2', 'P2', '产品P2', 'PCS', 3)"));
    }
    void TearDown() override
    {
        modals.clearPending();
        delete window;
        SalesTest::TearDown();
    }
    // The window shown and in front, as the clerk has it.
    template <class T>
    T *show(const std::function<void(T *)> &prepare = {})
    {
        delete window;
        auto *w = open<T>();
        window = w;
        w->resize(1000, 700);
        w->show();
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        if (prepare) prepare(w);
        return w;
    }
    QLineEdit *box(const char *name)
    {
        const auto found = window->findChildren<QLineEdit *>(QLatin1String(name));
        for (QLineEdit *e : found)
            if (e->isVisible()) return e;
        return nullptr;
    }
    QPointer<QWidget> window;
};

TEST_F(LookupButtonsTest, EveryBoxWithALookupShowsItsButtonWhichOpensTheLookup)
{
    struct Case {
        const char *window;
        std::function<void()> show;
        const char *box;
        const char *choose;   // the code chosen in the lookup; null: the box has none
    };
    const auto order = [this] { show<Tord>([](Tord *w) { w->Add->click(); }); };
    const auto quotation = [this] { show<Tqto>([](Tqto *w) { w->Add->click(); }); };
    const auto tracking = [this] { show<Ttrack_ord>(); };
    const auto query = [this] { show<Tquery_ord>(); };
    const Case cases[] = {
        // the order's customer and quotation boxes get their lookups on their own, the
        // others through the shared entry settings
        {"order", order, "dbeCus_id", "C2"},
        {"order", order, "qto_m_id", ""},
        {"order", order, "dbeEmp_id", "E2"},
        {"order", order, "cur_id", "RMB"},
        {"order", order, "remark", nullptr},
        {"quotation", quotation, "cus_id", "C2"},
        {"quotation", quotation, "emp_id", "E2"},
        {"quotation", quotation, "cur_id", "RMB"},
        {"tracking", tracking, "ord_m_id", "O2"},
        {"tracking", tracking, "cus_id", nullptr},
        {"tracking", tracking, "ord_m_time", nullptr},
        // a plain filter box of a query window
        {"query", query, "cus_id", "C2"},
        {"query", query, "pds_id", "P3"},
        {"query", query, "pds_name", nullptr},
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.window) + " " + c.box;
        c.show();
        QLineEdit *b = box(c.box);
        ASSERT_NE(b, nullptr) << what;
        auto *button = b->findChild<QToolButton *>(QStringLiteral("ellipsis"), Qt::FindDirectChildrenOnly);
        if (!c.choose) {
            EXPECT_EQ(button, nullptr) << what;
            continue;
        }
        ASSERT_NE(button, nullptr) << what;
        EXPECT_TRUE(button->isVisible()) << what;
        EXPECT_EQ(button->text(), QStringLiteral("…")) << what;
        // inside the box, at its right end, with the text kept clear of it
        EXPECT_TRUE(b->rect().contains(button->geometry())) << what;
        EXPECT_GT(button->geometry().left(), b->width() / 2) << what;
        EXPECT_GE(b->textMargins().right(), button->width()) << what;

        const qsizetype before = modals.shownClasses().size();
        chooseInLookup(QLatin1String(c.choose));
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(modals.shownClasses().size(), before + 1) << what;
        EXPECT_EQ(modals.shownClasses().last(), QStringLiteral("Tfind")) << what;
        if (*c.choose) {
            // the choice is in the box, and stays there when the clerk moves on
            EXPECT_EQ(b->text(), QLatin1String(c.choose)) << what;
            b->clearFocus();
            QCoreApplication::processEvents();
            EXPECT_EQ(b->text(), QLatin1String(c.choose)) << what;
        }
    }
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(LookupButtonsTest, TheTrackingTakesATypedOrderNumberAndNamesAnUnknownOne)
{
    auto *w = show<Ttrack_ord>();
    w->ord_m_id->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(w->ord_m_id, QStringLiteral("O2"));
    EXPECT_EQ(w->ord_m_id->text(), QStringLiteral("O2"));
    // the button takes the focus: the typed number is taken as the lookup's would be
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(w->ord_m_id->text(), QStringLiteral("O2"));
    EXPECT_EQ(w->cus_name->text(), QStringLiteral("乙"));
    EXPECT_EQ(w->ord_d->recordCount(), 1);
    EXPECT_EQ(w->ord_d->fieldByName(QStringLiteral("pds_id"))->asString(), QStringLiteral("P2"));
    EXPECT_EQ(w->Memo1->toPlainText().split(QLatin1Char('\n')).first(), QStringLiteral("该订单暂无出货记录！"));
    EXPECT_EQ(count(QStringLiteral("TRACK_ORD")), 1);

    // typed over and run by Enter: the order of that number
    exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, i_o_m_time, style) VALUES ('S1', 'O1', '2024-03-20 00:00:00', '转发')"));
    w->ord_m_id->setFocus(Qt::MouseFocusReason);
    w->ord_m_id->selectAll();
    QTest::keyClicks(w->ord_m_id, QStringLiteral("O1"));
    QTest::keyClick(w->ord_m_id, Qt::Key_Return);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(w->cus_name->text(), QStringLiteral("甲"));
    EXPECT_TRUE(w->Memo1->toPlainText().contains(QStringLiteral("出货单号：S1"))) << w->Memo1->toPlainText().toStdString();

    // a number no order has: said so and kept in the box; nothing of O1's report stays,
    // neither on the window nor stored, to be printed under that number
    w->ord_m_id->selectAll();
    QTest::keyClicks(w->ord_m_id, QStringLiteral("O9"));
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("订单编号 O9 不存在！！")});
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    EXPECT_EQ(w->ord_m_id->text(), QStringLiteral("O9"));
    EXPECT_TRUE(w->cus_name->text().isEmpty());
    EXPECT_EQ(w->ord_d->recordCount(), 0);
    EXPECT_EQ(w->Memo1->toPlainText(), QString());
    // one stored report, empty (-: no text)
    EXPECT_EQ(rows(QStringLiteral("SELECT memo FROM TRACK_ORD")), QStringList{QStringLiteral("-")});
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("订单编号 O9 不存在！！"), QStringLiteral("数据为空，没有资料列印！！")}));
    EXPECT_TRUE(modals.shownClasses().isEmpty()) << modals.shownClasses().join(QLatin1Char(',')).toStdString();
    // text typed into the report box afterwards prints no stored report of another order
    w->Memo1->setPlainText(QStringLiteral("手写"));
    w->track_ord->first();
    EXPECT_FALSE(w->track_ord->fieldByName(QStringLiteral("memo"))->asString().contains(QStringLiteral("S1")));
}

} // namespace
