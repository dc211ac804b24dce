// Enter in a window with a default button runs that button wherever the focus is in
// the window: the query windows' 查询, the stock query's 查询, the order tracking's 跟踪,
// the piece-work search's 查询 and the dish menu's 保存离开. A button with the focus
// takes Enter itself, and a box whose Enter has its own work runs the button once.

#include "../documents/sales/sales_fixture.h"

#include <menu_unit.h>
#include <query_unit.h>
#include <safe_unit.h>
#include <sem_find_unit.h>
#include <track_ord_unit.h>

#include <ui/dbcontrols.h>

#include <QApplication>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

class DefaultButtonTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // one approved line of P1 and one of P2 in every query window's table
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, ord_m_time, cus_id, emp_id) VALUES ('O1', '2024-03-01 00:00:00', 'C1', 'E1')"));
        for (const char *p : {"P1", "P2"}) {
            const QString code = QLatin1String(p);
            exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, cus_id, qty, post) VALUES ('O1', '%1', '产品%1', 'PCS', 'C1', 5, '1')").arg(code));
            exec(QStringLiteral("INSERT INTO I_O_D (i_o_m_id, pds_id, pds_name, uni_id, cus_id, qty, post) VALUES ('S1', '%1', '产品%1', 'PCS', 'C1', 5, '1')").arg(code));
            exec(QStringLiteral("INSERT INTO PUR_D (pur_m_id, pds_id, pds_name, uni_id, qty, post) VALUES ('U1', '%1', '产品%1', 'PCS', 5, '1')").arg(code));
            exec(QStringLiteral("INSERT INTO WAS (i_i_m_id, pds_id, pds_name, uni_id, qty, was_time) VALUES ('R1', '%1', '产品%1', 'PCS', 1, '2024-03-02 00:00:00')").arg(code));
        }
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, post) VALUES ('A-200', '轴承', 'PCS', 'S1', '1')"));
    }
    void TearDown() override
    {
        modals.clearPending();
        delete window.data();
        SalesTest::TearDown();
    }
    // The window shown and in front, as the clerk has it.
    Form *show(Form *w)
    {
        delete window.data();
        window = w;
        w->create();
        w->resize(1000, 700);
        w->show();
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    template <class T>
    T *child(const char *name) const
    {
        return window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    // What the clerk does: types the text into the box and presses Enter there.
    void typeAndEnter(QWidget *box, const QString &typed)
    {
        box->setFocus(Qt::MouseFocusReason);
        if (!typed.isEmpty()) QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The product names the window's grid shows, top to bottom.
    QStringList gridNames() const
    {
        QStringList out;
        auto *grid = child<DbGrid>("DBGrid1");
        if (!grid) return {QStringLiteral("(no grid)")};
        const auto &cols = grid->gridModel()->columns();
        for (int c = 0; c < cols.size(); ++c)
            if (cols[c].field == QLatin1String("pds_name"))
                for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, c).data().toString();
        return out;
    }

    QPointer<Form> window;
};

TEST_F(DefaultButtonTest, EnterRunsTheDefaultButtonOfEveryWindowThatHasOne)
{
    struct Case {
        const char *what;
        std::function<Form *()> make;
        const char *box;       // where the clerk types and presses Enter
        QString typed;
        std::function<void(const std::string &)> check;  // what the default button did
    };
    const auto showsOnly = [this](const QString &name) {
        return [this, name](const std::string &what) { EXPECT_EQ(gridNames(), QStringList{name}) << what; };
    };
    const Case cases[] = {
        {"order query", [] { return new Tquery_ord; }, "pds_id", QStringLiteral("P1"), showsOnly(QStringLiteral("产品P1"))},
        // Enter in the empty date picker the window opens on: no date, every approved line
        {"order query, no date", [] { return new Tquery_ord; }, "ord_m_time1", QString(),
         [this](const std::string &what) {
             EXPECT_EQ(gridNames(), QStringList({QStringLiteral("产品P1"), QStringLiteral("产品P2")})) << what;
             auto *picker = child<TDatePicker>("ord_m_time1");
             ASSERT_NE(picker, nullptr) << what;
             EXPECT_TRUE(picker->isEmpty()) << what;
         }},
        {"shipment query", [] { return new Tquery_i_o; }, "pds_id", QStringLiteral("P2"), showsOnly(QStringLiteral("产品P2"))},
        {"purchase query", [] { return new Tquery_pur; }, "pds_id", QStringLiteral("P1"), showsOnly(QStringLiteral("产品P1"))},
        {"waste query", [] { return new Tquery_was; }, "pds_id", QStringLiteral("P2"), showsOnly(QStringLiteral("产品P2"))},
        {"stock query", [] { return new Tsafe; }, "pds_id", QStringLiteral("A-200"), showsOnly(QStringLiteral("轴承"))},
        // the tracking's box takes the typed number, and the report is written once
        {"order tracking", [] { return new Ttrack_ord; }, "ord_m_id", QStringLiteral("O1"),
         [this](const std::string &what) {
             auto *memo = child<QPlainTextEdit>("Memo1");
             ASSERT_NE(memo, nullptr) << what;
             EXPECT_EQ(memo->toPlainText().split(QLatin1Char('\n')).value(0), QStringLiteral("该订单暂无出货记录！")) << what;
             EXPECT_EQ(count(QStringLiteral("TRACK_ORD")), 1) << what;
         }},
        {"order tracking, no number", [] { return new Ttrack_ord; }, "ord_m_id", QString(),
         [this](const std::string &what) { EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入订单编号！！")}) << what; }},
        {"piece-work search, no sheet", [] { return new Tsem_find(nullptr); }, "emp_id", QStringLiteral("E1"),
         [this](const std::string &what) { EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("计件单号一定要输入！！")}) << what; }},
    };
    for (const Case &c : cases) {
        const std::string what = c.what;
        boxes.clear();
        show(c.make());
        auto *box = child<QWidget>(c.box);
        ASSERT_NE(box, nullptr) << what;
        typeAndEnter(box, c.typed);
        c.check(what);
    }
}

// The dish menu's default button is 保存离开: Enter in the tree saves the dish added and
// leaves.
TEST_F(DefaultButtonTest, EnterInTheDishMenuSavesAndLeaves)
{
    auto *w = static_cast<Tmenu *>(show(new Tmenu));
    modals.onNext([](QWidget *d) {
        static_cast<QInputDialog *>(d)->setTextValue(QStringLiteral("主食"));
        return int(QDialog::Accepted);
    });
    w->N3->trigger();
    chooseInLookup(QStringLiteral("P1"));
    w->N1->trigger();
    ASSERT_EQ(w->pendingDishes().size(), 1);
    EXPECT_EQ(count(QStringLiteral("MENU")), 0);

    typeAndEnter(w->tvMenu, QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT glo_id, pds_id FROM MENU")), QStringList{QStringLiteral("主食|产品P1")});
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

// A button with the focus takes Enter itself, as a click: 查询 runs the query, and Enter
// in a box still does after 查询 had the focus; 清空 empties the boxes and the query does
// not run; 离开 closes the window.
TEST_F(DefaultButtonTest, EnterOnAButtonPressesThatButton)
{
    auto *w = static_cast<Tquery_ord *>(show(new Tquery_ord));
    QLineEdit *pds = w->edit(QStringLiteral("pds_id"));
    typeAndEnter(pds, QStringLiteral("P1"));
    ASSERT_EQ(gridNames(), QStringList{QStringLiteral("产品P1")});
    pds->setText(QStringLiteral("P2"));
    w->BitBtn1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->BitBtn1, Qt::Key_Return);
    EXPECT_EQ(gridNames(), QStringList{QStringLiteral("产品P2")});
    pds->clear();
    typeAndEnter(pds, QStringLiteral("P1"));
    EXPECT_EQ(gridNames(), QStringList{QStringLiteral("产品P1")});

    w->result->close();
    w->BitBtn4->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->BitBtn4, Qt::Key_Return);
    EXPECT_TRUE(pds->text().isEmpty());
    EXPECT_FALSE(w->result->active());

    w->BitBtn3->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->BitBtn3, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

} // namespace
