// The nutrition query: each component's content of a food times the typed weight.

#include "books_fixture.h"

#include <datamodules.h>
#include <find_unit.h>
#include <nutpuery_unit.h>
#include <pub_unit.h>
#include <ui/messages.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


namespace {

class NutritionQueryTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        for (const char *r : {"INSERT INTO UNI (uni_id, name1) VALUES ('G', '克')",
                              "INSERT INTO PDS (pds_id, pds_name, uni_id) VALUES ('F1', '牛奶', 'G')",
                              "INSERT INTO PDS (pds_id, pds_name, uni_id) VALUES ('F2', '清水', 'G')",
                              "INSERT INTO NUTRITION_BOM (pds_id, nutrition_id, nutrition_name, qty) VALUES ('F1', 'VC', '维生素C', 2.5)",
                              "INSERT INTO NUTRITION_BOM (pds_id, nutrition_id, nutrition_name, qty) VALUES ('F1', 'CA', '钙', 1.2)"})
            exec(QString::fromUtf8(r));
        // Built after the seed rows are in place; TearDown deletes it before BooksTest::TearDown
        // runs, so each test starts with a fresh window.
        w = new Tnutpuery(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        BooksTest::TearDown();
    }
    // The totals shown, per component.
    QMap<QString, QString> totals()
    {
        QMap<QString, QString> out;
        DataSet *ds = w->nut_bom;
        // While the grid's data set is closed the map stays empty, so a test reads "no query ran"
        // as no totals instead of failing on a field lookup.
        if (!ds->active()) return out;
        // Keys each row by nutrition_id and keeps aqty's display text, so the expectations include
        // the grid's formatting of two decimals and thousands separators.
        for (ds->first(); !ds->eof(); ds->next())
            out.insert(ds->fieldByName(QStringLiteral("nutrition_id"))->asString(), ds->fieldByName(QStringLiteral("aqty"))->displayText());
        return out;
    }
    // Fills the code and weight boxes and clicks Button1 as a user would, so the input checks run
    // on the click just as they do on screen.
    void query(const QString &food, const QString &weight)
    {
        w->pds_id->setText(food);
        w->weight->setText(weight);
        w->Button1->click();
    }
    Tnutpuery *w = nullptr;
    ScriptedMessages boxes;
    ScriptedModals modals;
};

TEST_F(NutritionQueryTest, TotalsAreTheContentTimesTheWeight)
{
    // Each total is the stored content times the weight: for 200, VC gives 2.5 × 200 = 500.00 and
    // CA gives 1.2 × 200 = 240.00; for 1000 the display adds a thousands separator, 2,500.00.
    struct Case { const char *weight; const char *vc; const char *ca; } cases[] = {
        {"200", "500.00", "240.00"},
        {"0", "0.00", "0.00"},
        {"1.5", "3.75", "1.80"},      // a weight may carry decimals
        {"1000", "2,500.00", "1,200.00"},
    };
    // One window is queried again for each case, so each click replaces the previous grid
    // contents.
    for (const Case &c : cases) {
        query(QStringLiteral("F1"), QLatin1String(c.weight));
        const auto got = totals();
        EXPECT_EQ(got.value(QStringLiteral("VC")), QLatin1String(c.vc)) << c.weight;
        EXPECT_EQ(got.value(QStringLiteral("CA")), QLatin1String(c.ca)) << c.weight;
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
    // rows come in no promised order: the calcium line is found by its code
    ASSERT_TRUE(w->nut_bom->locate(QStringLiteral("nutrition_id"), QStringLiteral("CA")));
    // The per-unit content keeps its stored value (1.2 shows as 1.20); only aqty carries the
    // product with the weight.
    EXPECT_EQ(w->nut_bom->fieldByName(QStringLiteral("qty"))->displayText(), QStringLiteral("1.20"));
    // a food without nutrition lines shows an empty grid
    query(QStringLiteral("F2"), QStringLiteral("100"));
    EXPECT_TRUE(w->nut_bom->isEmpty());
    // typed by hand, the food's name and unit are not looked up
    EXPECT_TRUE(w->pds_name->text().isEmpty());
    // a quote in the code is only text
    query(QStringLiteral("F1' or '1'='1"), QStringLiteral("100"));
    // The quoted code matches no food at all, so the grid comes back empty rather than listing
    // every row.
    EXPECT_TRUE(w->nut_bom->isEmpty());
}

TEST_F(NutritionQueryTest, MissingInputsStopBeforeTheGridChanges)
{
    // A valid query fills the grid first, so each refused input below can be shown to leave those
    // totals untouched.
    query(QStringLiteral("F1"), QStringLiteral("200"));
    struct Case { const char *food; const char *weight; const char *message; } cases[] = {
        {"", "200", "食物编号不能为空!"},
        {"F2", "", "请输入重量!"},
        {"F2", "两百", "请输入正确的重量!"},
    };
    for (const Case &c : cases) {
        // Cleared for each case so lastText belongs to this query alone.
        boxes.clear();
        query(QString::fromUtf8(c.food), QString::fromUtf8(c.weight));
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
        // still the first food's lines with their totals
        EXPECT_EQ(totals().value(QStringLiteral("VC")), QStringLiteral("500.00")) << c.message;
    }
}

TEST_F(NutritionQueryTest, TheLookupFillsTheCodeTheNameAndTheUnit)
{
    // The lookup reads m0->pds, so every PDS row is loaded into it before the button is pressed.
    OpenSQL(m0->pds, QStringLiteral("select * from PDS"));
    // The next modal is the find window: it is answered by locating F1 and double-clicking its
    // grid, then closed with mrCancel; the checks below show the pick still reaches the code, name
    // and unit boxes.
    modals.onNext([](QWidget *f) {
        auto *find = static_cast<Tfind *>(f);
        find->QuerySet->locate(QStringLiteral("pds_id"), QStringLiteral("F1"));
        find->DBGridDblClick();
        return int(mrCancel);
    });
    w->SpeedButton1->click();
    EXPECT_EQ(w->pds_id->text(), QStringLiteral("F1"));
    EXPECT_EQ(w->pds_name->text(), QStringLiteral("牛奶"));
    EXPECT_EQ(w->uni_name->text(), QStringLiteral("克"));
    w->weight->setText(QStringLiteral("200"));
    w->Button1->click();
    EXPECT_EQ(totals().value(QStringLiteral("VC")), QStringLiteral("500.00"));
    // The result rows carry the food's name as well as its totals.
    EXPECT_EQ(w->nut_bom->fieldByName(QStringLiteral("pds_name"))->asString(), QStringLiteral("牛奶"));
}

TEST_F(NutritionQueryTest, ATypedFoodShowsItsNameWithoutReadingEveryProduct)
{
    // as the cache load leaves it: closed on its table
    m0->pds->close();
    // The statement keeps its trailing space, matching the text the comment above describes.
    m0->pds->setSql(QStringLiteral("select * from PDS "));
    // Querying a typed code reopens m0->pds on that one product: afterwards it is active with a
    // single record, not the whole table.
    query(QStringLiteral("F1"), QStringLiteral("100"));
    ASSERT_EQ(totals().size(), 2);
    EXPECT_EQ(w->nut_bom->fieldByName(QStringLiteral("pds_name"))->asString(), QStringLiteral("牛奶"));
    ASSERT_TRUE(m0->pds->active());
    EXPECT_EQ(m0->pds->recordCount(), 1);
}

} // namespace
