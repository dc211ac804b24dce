// The stock query: the approved products the filters choose, their stock this year
// over every location, what is available after the safety stock and the open
// orders, and the red rows where that falls below the safety stock.

#include "stock_fixture.h"

#include <safe_unit.h>
#include <stock_unit.h>
#include <db/dialect.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class SafeTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        exec(QStringLiteral("UPDATE PDS SET post = '1', pur_mak = '购'"));
        exec(QStringLiteral("UPDATE PDS SET save_qty = 30, ord_qty = 50 WHERE pds_id = 'P1'"));
        exec(QStringLiteral("UPDATE PDS SET save_qty = NULL, ord_qty = NULL, pur_mak = '制' WHERE pds_id = 'P2'"));
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, post) VALUES ('P3', '垫片', 'PCS', 'L1', '0')"));
        // P1 in two locations this year: 60 + 40 on hand; P2 only last year; P3 unapproved
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty, qty_01, qty_01o, qty_12) VALUES ('P1', 'L1', '2024', 50, 20, 10, NULL)"));
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty, qty_03o, qty_12) VALUES ('P1', 'L2', '2024', NULL, 5, 45)"));
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P2', 'L1', '2023', 99)"));
        exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P3', 'L1', '2024', 7)"));
        w = new Tsafe(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        StockDocTest::TearDown();
    }
    // product code -> (on hand, available, red)
    QString shown()
    {
        QStringList out;
        DataSet *p = w->pds;
        for (int row = 0; row < p->displayRowCount(); ++row)
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(p->displayText(row, p->fieldByName(QStringLiteral("pds_id"))))
                       .arg(p->displayValue(row, p->fieldByName(QStringLiteral("qty"))).toDouble())
                       .arg(p->displayValue(row, p->fieldByName(QStringLiteral("can_qty"))).toDouble())
                       .arg(w->Short(row) ? QStringLiteral("red") : QStringLiteral("-"));
        return out.join(QLatin1Char(' '));
    }
    Tsafe *w = nullptr;
};

TEST_F(SafeTest, FiguresOfThisYearAndTheRedRows)
{
    w->BitBtn1->click();
    // the products' columns and their stock this year, added up by the server
    const Dialect &d = cache->conn->dialect();
    EXPECT_EQ(w->pds->sql().trimmed(),
              Format(d.joinsGroupedRowsAsTheyCome() ? sel_all_PDS_with_stock : sel_PDS_with_stock, {QStringLiteral("2024")}) +
                  QStringLiteral("where ") + d.unfoldedText(QStringLiteral("post")) + QStringLiteral(" = '1' order by pds_id"));
    // the products' columns keep their table's types beside the added-up stock
    EXPECT_EQ(w->pds->fieldByName(QStringLiteral("save_qty"))->dataType(), FieldType::Float);
    EXPECT_EQ(w->pds->fieldByName(QStringLiteral("pds_name"))->size(), 60);
    // on hand 100, safety 30, on order 50: 20 available, below 30
    EXPECT_EQ(shown(), QStringLiteral("P1:100:20:red P2:0:0:-"));
    EXPECT_EQ(w->DBGrid1->model()->data(w->DBGrid1->model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(w->DBGrid1->model()->data(w->DBGrid1->model()->index(1, 0), Qt::ForegroundRole).isValid());
    // ten more on hand: 30 available, not below the safety stock
    exec(QStringLiteral("UPDATE STOCK SET qty_02 = 10 WHERE pds_id = 'P1' AND stk_id = 'L2'"));
    w->BitBtn1->click();
    EXPECT_EQ(shown(), QStringLiteral("P1:110:30:- P2:0:0:-"));
}

TEST_F(SafeTest, EveryProductAndAChosenFewShowTheSameFigures)
{
    // a stock row written with the code in other letters counts for its product, as the
    // code compares everywhere; one of another year does not, nor does a product's
    // stock without a product of its own
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty, qty_05o) VALUES ('p1', 'L3', '2024', 8, 3)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P1', 'L3', '2023', 1000)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('Z9', 'L1', '2024', 5)"));
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, post, save_qty) VALUES ('P4', '垫片', 'PCS', 'L1', '1', 2)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, qty_02, qty_02o) VALUES ('P4', 'L1', '2024', 1, 1)"));
    // every product: 100 + 8 - 3 on hand for P1; P4's rows add up to nothing, below its safety stock
    w->BitBtn1->click();
    const QString every = QStringLiteral("P1:105:25:red P2:0:0:- P4:0:-2:red");
    EXPECT_EQ(shown(), every);
    // each chosen alone shows what the whole list showed for it
    QStringList one;
    for (const char *code : {"P1", "P2", "P4"}) {
        w->pds_id->setText(QLatin1String(code));
        w->BitBtn1->click();
        EXPECT_EQ(w->pds->recordCount(), 1) << code;
        one << shown();
    }
    EXPECT_EQ(one.join(QLatin1Char(' ')), every);
}

TEST_F(SafeTest, OnHandIsTheYearsStockAsTheLedgerAddsItUp)
{
    // parts of units, months left empty, a row in the other letters of the code
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, qty_07, qty_11o, qty_12o) VALUES ('p1', 'L3', '2024', 0.25, 1.5, NULL)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty, qty_04, qty_04o, qty_10) VALUES ('P2', 'L2', '2024', NULL, 2.5, 0.75, NULL)"));
    auto onHand = [this](int row) { return w->pds->displayValue(row, w->pds->fieldByName(QStringLiteral("qty"))).toDouble(); };
    const QHash<QString, StockFigure> ledger = AllStockFigures();
    // every product, then each chosen alone: the same figure the ledger gives
    w->BitBtn1->click();
    ASSERT_EQ(w->pds->displayRowCount(), 2);
    const double expected[] = {100 + 0.25 - 1.5, 2.5 - 0.75};
    for (int row = 0; row < 2; ++row) {
        const QString code = w->pds->displayText(row, w->pds->fieldByName(QStringLiteral("pds_id")));
        EXPECT_DOUBLE_EQ(onHand(row), expected[row]) << code.toStdString();
        EXPECT_DOUBLE_EQ(onHand(row), ledger.value(code).onHand) << code.toStdString();
    }
    for (int i = 0; i < 2; ++i) {
        const QString code = QStringLiteral("P%1").arg(i + 1);
        w->pds_id->setText(code);
        w->BitBtn1->click();
        ASSERT_EQ(w->pds->displayRowCount(), 1) << code.toStdString();
        EXPECT_DOUBLE_EQ(onHand(0), expected[i]) << code.toStdString();
        EXPECT_DOUBLE_EQ(onHand(0), ledger.value(code).onHand) << code.toStdString();
    }
}

TEST_F(SafeTest, EveryMonthFilledAddsUpLikeARowWithAGap)
{
    // each month its own figures in and out: a month left out, counted twice or
    // turned round shows in the total
    auto row = [this](const char *location, bool gap) {
        QString columns = QStringLiteral("pds_id, stk_id, yy, first_qty");
        QString values = QStringLiteral("'P2', '%1', '2024', 1000").arg(QLatin1String(location));
        for (int m = 1; m <= 12; ++m) {
            const QString month = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
            columns += QStringLiteral(", qty_%1, qty_%1o").arg(month);
            values += QStringLiteral(", %1, %2").arg(10 * m).arg(gap && m == 6 ? QStringLiteral("NULL") : QString::number(m));
        }
        exec(QStringLiteral("INSERT INTO STOCK (%1) VALUES (%2)").arg(columns, values));
    };
    row("L1", false);
    w->pds_id->setText(QStringLiteral("P2"));
    w->BitBtn1->click();
    ASSERT_EQ(w->pds->displayRowCount(), 1);
    auto onHand = [this] { return w->pds->displayValue(0, w->pds->fieldByName(QStringLiteral("qty"))).toDouble(); };
    EXPECT_DOUBLE_EQ(onHand(), 1000 + 9 * 78);
    // a second location with the sixth month's issues left empty (counting 0)
    row("L2", true);
    for (const bool every : {false, true}) {
        w->pds_id->setText(every ? QString() : QStringLiteral("P2"));
        w->BitBtn1->click();
        ASSERT_GE(w->pds->displayRowCount(), 1);
        const int at = every ? 1 : 0;
        ASSERT_EQ(w->pds->displayText(at, w->pds->fieldByName(QStringLiteral("pds_id"))), QStringLiteral("P2"));
        EXPECT_DOUBLE_EQ(w->pds->displayValue(at, w->pds->fieldByName(QStringLiteral("qty"))).toDouble(), 2 * (1000 + 9 * 78) + 6)
            << (every ? "every product" : "P2 alone");
    }
    EXPECT_DOUBLE_EQ(AllStockFigures().value(QStringLiteral("P2")).onHand, 2 * (1000 + 9 * 78) + 6);
}

TEST_F(SafeTest, ProductsComeInCodeOrderHoweverTheyWereWrittenAndChanged)
{
    // written out of code order, and the first ones changed afterwards
    for (const char *p : {"Q3", "Q1", "Q2"})
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, pur_mak, post) VALUES ('%1', '垫圈', 'PCS', 'L1', '购', '1')")
                 .arg(QLatin1String(p)));
    exec(QStringLiteral("UPDATE PDS SET save_qty = 1 WHERE pds_id IN ('P1', 'Q3', 'Q1')"));
    auto codes = [this] {
        QStringList out;
        for (int row = 0; row < w->pds->displayRowCount(); ++row) out << w->pds->displayText(row, w->pds->fieldByName(QStringLiteral("pds_id")));
        return out;
    };
    w->BitBtn1->click();
    EXPECT_EQ(codes(), (QStringList{"P1", "P2", "Q1", "Q2", "Q3"}));
    w->radio2->setChecked(true);
    w->pds_name->setText(QStringLiteral("垫圈"));
    w->BitBtn1->click();
    EXPECT_EQ(codes(), (QStringList{"Q1", "Q2", "Q3"}));
}

TEST_F(SafeTest, FiltersExactAndFuzzyAndAQuote)
{
    w->pur_mak->setEditText(QStringLiteral("制"));
    w->BitBtn1->click();
    EXPECT_EQ(shown(), QStringLiteral("P2:0:0:-"));
    w->radio2->setChecked(true);
    w->pur_mak->setEditText(QStringLiteral("购"));
    w->pds_name->setText(QStringLiteral("螺"));
    w->BitBtn1->click();
    EXPECT_EQ(w->pds->sql(), Format(sel_PDS_with_stock, {QStringLiteral("2024")}) +
                                 QStringLiteral(" where pds_name LIKE '%螺%' and pur_mak LIKE '%购%'  and ") +
                                 cache->conn->dialect().unfoldedText(QStringLiteral("post")) + QStringLiteral(" = '1' order by pds_id"));
    EXPECT_EQ(shown(), QStringLiteral("P1:100:20:red"));
    // a quote stays inside the value
    w->radio1->setChecked(true);
    w->pur_mak->setEditText(QString());
    w->pds_name->setText(QStringLiteral("螺' or '1'='1"));
    w->BitBtn1->click();
    EXPECT_EQ(w->pds->recordCount(), 0);
    // 清空 empties the boxes and keeps the names and the rows
    w->uni_name->setText(QStringLiteral("个"));
    w->pds_id->setText(QStringLiteral("P1"));
    w->BitBtn4->click();
    EXPECT_TRUE(w->pds_id->text().isEmpty());
    EXPECT_TRUE(w->pds_name->text().isEmpty());
    EXPECT_EQ(w->uni_name->text(), QStringLiteral("个"));
    EXPECT_TRUE(w->IsFilterEmpty());
    // nothing to print
    boxes.clear();
    w->BitBtn2->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("没有数据!!!"));
}

} // namespace
