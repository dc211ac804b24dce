// The product window: defaults and field rules, lines and routing saved with the
// product, the refusals of a bought product, delete, approval, the stock figures
// and the print.

#include "books_fixture.h"
#include "print_support.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pds_unit.h>
#include <prnp_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>


namespace {

// Fixes the user to CLERK and the clock so key and approval dates compare exactly, grants a rights
// code, and seeds the codes the lookups check plus two bought components: C1 with cu_ft_m 0.5 in
// KG and C2 with 2 in PC.
class ProductTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        AppMsg.UserId = QStringLiteral("CLERK");
        Env::setClock([] { return QDateTime(QDate(2024, 6, 1), QTime(9, 30)); });
        rights(QStringLiteral("225"));
        const char *rows[] = {
            "INSERT INTO EMP (emp_id, name_ch) VALUES ('E1', '张三')",
            "INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤')",
            "INSERT INTO UNI (uni_id, name1) VALUES ('PC', '个')",
            "INSERT INTO STK (stk_id, stk_name) VALUES ('S1', '成品仓')",
            "INSERT INTO STK (stk_id, stk_name) VALUES ('S2', '原料仓')",
            "INSERT INTO GLO (glo_id, name1) VALUES ('G1', '成品')",
            "INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '冲压')",
            "INSERT INTO DEP (dep_id, dep_name) VALUES ('D2', '装配')",
            "INSERT INTO MAK (mak_id, mak_name) VALUES ('M1', '钢厂')",
            "INSERT INTO CUS (cus_id, cus_name) VALUES ('K1', '客户甲')",
            "INSERT INTO PROCESS (process_id, process_name, dep_id, memo) VALUES ('P1', '下料', 'D1', '按图下料')",
            "INSERT INTO PROCESS (process_id, process_name, dep_id, memo) VALUES ('P2', '冲孔', 'D1', '')",
            "INSERT INTO PROCESS (process_id, process_name, dep_id, memo) VALUES ('P3', '组装', 'D2', '')",
            "INSERT INTO PDS (pds_id, pds_name, uni_id, cu_ft_m, pur_mak) VALUES ('C1', '钢板', 'KG', 0.5, '购')",
            "INSERT INTO PDS (pds_id, pds_name, uni_id, cu_ft_m, pur_mak) VALUES ('C2', '螺丝', 'PC', 2, '购')",
        };
        for (const char *r : rows) exec(QString::fromUtf8(r));
    }
    void TearDown() override
    {
        delete w;
        // The clock is handed back so later tests see real time.
        Env::setClock(nullptr);
        BooksTest::TearDown();
    }
    // Tests that reopen delete w first; TearDown deletes the last window.
    Tpds *open()
    {
        w = new Tpds(nullptr);
        w->create();
        return w;
    }
    // The window shows one product, as after a search.
    void show(const QString &code)
    {
        // Opens the product data set on one code with sel_PDS, as a search would; the tests then
        // read its lines and steps through bom and bom_d.
        OpenSQL(w->pds, Format(sel_PDS, {code}));
    }
    // A product on file with everything its save asks for.
    void product(const char *code, const char *name, const char *purMak)
    {
        // Inserts a product with every field the save asks for, under the given code, name and
        // make-or-buy value.
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, pur_mak, emp_id, uni_id, stk_id, glo_id) "
                            "VALUES ('%1', '%2', '%3', 'E1', 'PC', 'S1', 'G1')")
                 .arg(QLatin1String(code), QString::fromUtf8(name), QString::fromUtf8(purMak)));
    }
    void set(DataSet *ds, const char *field, const QString &value) { ds->fieldByName(QLatin1String(field))->setAsString(value); }
    QString get(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }
    // The rows of a table as text, one "a|b|c" per row, in the order given.
    QStringList rows(const QString &sql)
    {
        QSqlQuery q(conn()->database());
        // A failing statement throws DbError with the driver's text, which fails the test.
        if (!q.exec(sql)) throw DbError(q.lastError().text());
        QStringList out;
        while (q.next()) {
            QStringList cells;
            // NULL shows as "-" so it differs from empty text: a line with no lost value reads
            // "A1|C1|KG|0.5|-".
            for (int i = 0; i < q.record().count(); ++i) cells << (q.isNull(i) ? QStringLiteral("-") : q.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // A new made product with everything the save asks for.
    void newMadeProduct(const QString &code)
    {
        // Adds a product and fills every required field; pur_mak is set to made so the line and
        // routing grids accept input.
        w->Add->click();
        set(w->pds, "pds_id", code);
        set(w->pds, "pds_name", QStringLiteral("支架"));
        set(w->pds, "emp_id", QStringLiteral("E1"));
        set(w->pds, "uni_id", QStringLiteral("PC"));
        set(w->pds, "stk_id", QStringLiteral("S1"));
        set(w->pds, "glo_id", QStringLiteral("G1"));
        set(w->pds, "pur_mak", QStringLiteral("制"));
    }
    // Prints through the print service; the texts of each page previewed.
    QVector<QStringList> print(bool all)
    {
        QVector<QStringList> pages;
        // The print dialog is answered by setting the all-records box and pressing OK; the text of
        // each previewed page is collected into pages.
        testing_support::answerPrint(modals, [all](Tprnp *d) {
            d->all->setChecked(all);
            d->ok->click();
        }, &pages);
        w->Print->click();
        // Drops the scripted answer if no dialog used it, so it cannot answer a later modal.
        modals.clearPending();
        return pages;
    }
    void step(const QString &process)
    {
        // Appends a routing step under the current component line and sets its process.
        w->bom_d->append();
        set(w->bom_d, "process_id", process);
    }

    Tpds *w = nullptr;
    ScriptedMessages boxes;
    ScriptedModals modals;
};

TEST_F(ProductTest, NewProductStartsBoughtWithItsDefaultsAndNoStrayLines)
{
    // rows under an empty key must not appear as the new product's lines
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id) VALUES ('', 'C1')"));
    exec(QStringLiteral("INSERT INTO NUTRITION_BOM (pds_id, nutrition_id) VALUES ('', 'N1')"));
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, process_id) VALUES ('', '', 'P1')"));
    // The empty-key rows are already on file when the window opens, so the new product's empty key
    // could match them.
    open();
    EXPECT_TRUE(w->Add->isEnabled());
    EXPECT_FALSE(w->pds->active());
    w->Add->click();
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(w->pds->state(), DataSetState::Insert);
    const QPair<const char *, const char *> defaults[] = {
        {"promise", "12"}, {"pur_mak", "购"}, {"p_o_f", "0"}, {"cm_inch", "mm"},
        {"ft_m", "cu'fts"}, {"kg_lb", "kgs"}, {"cal", "A*B*C"}, {"base", "1"},
    };
    for (const auto &d : defaults) EXPECT_EQ(get(w->pds, d.first), QString::fromUtf8(d.second)) << d.first;
    EXPECT_EQ(w->caption(), QStringLiteral("产品资料"));
    EXPECT_EQ(w->pur_mak->currentText(), QStringLiteral("购"));
    // the line grids are empty, each offering a new line
    for (DataSet *lines : {w->bom, w->nut_bom, w->bom_d}) {
        EXPECT_EQ(lines->recordCount(), 0) << lines->objectName().toStdString();
        EXPECT_EQ(lines->state(), DataSetState::Insert) << lines->objectName().toStdString();
    }
    // With no stock rows the on-hand figure is zero with four decimals.
    EXPECT_EQ(w->stock_qty->text(), QStringLiteral("0.0000"));
    EXPECT_TRUE(w->Post->isEnabled());
    EXPECT_FALSE(w->Modify->isEnabled());

    // the code and the name fill the bar code and the invoice name while they are empty
    set(w->pds, "pds_id", QStringLiteral("A100"));
    set(w->pds, "pds_name", QStringLiteral("支架"));
    // The bar code and invoice name take the code and name only while they are empty: changing the
    // code to A101 afterwards leaves prn_id at A100.
    EXPECT_EQ(get(w->pds, "prn_id"), QStringLiteral("A100"));
    EXPECT_EQ(get(w->pds, "inv_name"), QStringLiteral("支架"));
    set(w->pds, "pds_id", QStringLiteral("A101"));
    EXPECT_EQ(get(w->pds, "prn_id"), QStringLiteral("A100"));
}

TEST_F(ProductTest, WeightIsTheProductOfTheFourFactorsOverAMillion)
{
    open();
    w->Add->click();
    set(w->pds, "long", QStringLiteral("100"));
    set(w->pds, "wide", QStringLiteral("50"));
    set(w->pds, "deep", QStringLiteral("2"));
    set(w->pds, "density", QStringLiteral("7.85"));
    // cu_ft_m is long × wide × deep × density / 1,000,000: 100 × 50 × 2 × 7.85 = 78,500, giving
    // 0.0785, shown with eight decimals.
    EXPECT_NEAR(w->pds->fieldByName(QStringLiteral("cu_ft_m"))->asFloat(), 0.0785, 1e-12);
    EXPECT_EQ(w->pds->fieldByName(QStringLiteral("cu_ft_m"))->displayText(), QStringLiteral("0.07850000"));
    // any factor cleared counts as 0
    for (const char *factor : {"long", "wide", "deep", "density"}) {
        set(w->pds, factor, QString());
        // Each factor is cleared in turn, which makes the product 0, then set back to 10 (density
        // 7.85), so the end value is 10 × 10 × 10 × 7.85 / 1,000,000 = 0.00785.
        EXPECT_EQ(w->pds->fieldByName(QStringLiteral("cu_ft_m"))->asFloat(), 0.0) << factor;
        set(w->pds, factor, factor == std::string("density") ? QStringLiteral("7.85") : QStringLiteral("10"));
    }
    EXPECT_NEAR(w->pds->fieldByName(QStringLiteral("cu_ft_m"))->asFloat(), 10 * 10 * 10 * 7.85 / 1000000, 1e-12);
}

TEST_F(ProductTest, CodesOfTheProductAreCheckedAgainstTheirTables)
{
    open();
    w->Add->click();
    struct Case { const char *field; const char *value; const char *message; MsgType type; };
    // The employee, supplier, unit and location refusals are of the Custom type; the category,
    // department and customer refusals are warnings, and only these three refuse an empty code; C1
    // is taken, so as a product code it is a duplicate.
    const Case cases[] = {
        {"emp_id", "NOPE", "该代号不存在於员工主档!", MsgType::Custom},
        {"mak_id", "NOPE", "该代号不存在於厂商主档!", MsgType::Custom},
        {"uni_id", "NOPE", "该代号不存在於单位主档!", MsgType::Custom},
        {"stk_id", "NOPE", "该代号不存在於库位主档!", MsgType::Custom},
        {"glo_id", "NOPE", "类别代号不存在!", MsgType::Warning},
        {"dep_id", "NOPE", "部门代号不存在!", MsgType::Warning},
        {"cus_id", "NOPE", "客户代号不存在!", MsgType::Warning},
        // category, department and customer refuse an emptied code too
        {"glo_id", "", "类别代号不存在!", MsgType::Warning},
        {"dep_id", "", "部门代号不存在!", MsgType::Warning},
        {"cus_id", "", "客户代号不存在!", MsgType::Warning},
        {"pds_id", "C1", "本PDS代号重复 !!!", MsgType::Custom},
    };
    for (const Case &c : cases) {
        boxes.clear();
        Field *f = w->pds->fieldByName(QLatin1String(c.field));
        const QVariant before = f->value();
        // A refused code throws SilentAbort after showing exactly one message, and the field keeps
        // the value it had before.
        EXPECT_THROW(f->setAsString(QString::fromUtf8(c.value)), SilentAbort) << c.field << "=" << c.value;
        ASSERT_EQ(boxes.shown().size(), 1) << c.field;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.shown().last().type, c.type) << c.field;
        EXPECT_EQ(f->value(), before) << c.field;
    }
    // existing codes pass; the employee, supplier, unit and location may be emptied
    boxes.clear();
    const QPair<const char *, const char *> accepted[] = {
        {"emp_id", "E1"}, {"mak_id", "M1"}, {"uni_id", "KG"}, {"stk_id", "S1"}, {"glo_id", "G1"}, {"dep_id", "D1"},
        {"cus_id", "K1"}, {"emp_id", ""}, {"mak_id", ""}, {"uni_id", ""}, {"stk_id", ""},
    };
    // Codes on file and the allowed empties pass without a throw or a message, and the customer
    // code fills the customer name label.
    for (const auto &a : accepted) EXPECT_NO_THROW(set(w->pds, a.first, QString::fromUtf8(a.second))) << a.first;
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(w->cus_name->text(), QStringLiteral("客户甲"));

    // the save asks for the required boxes in order, and stays in add mode
    set(w->pds, "pds_id", QStringLiteral("A1"));
    set(w->pds, "pds_name", QStringLiteral("支架"));
    // With code and name set, each Post reports the next empty box in turn: manager, unit, then
    // location, staying in mode a with no row saved.
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("产品经理一定要输入!!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    set(w->pds, "emp_id", QStringLiteral("E1"));
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("单位一定要输入!!"));
    set(w->pds, "uni_id", QStringLiteral("KG"));
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("标准库位一定要输入!!"));
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'A1'")), 0);
    set(w->pds, "stk_id", QStringLiteral("S1"));
    w->Post->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // The saved row holds CLERK and the fixed clock's date as key_man and key_date, with the
    // defaults promise 12 and bought.
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'A1' AND key_man = 'CLERK' AND key_date = '%1' "
                                                          "AND promise = 12 AND pur_mak = '购'").arg(Connection::dateText(QDateTime(QDate(2024, 6, 1), QTime(9, 30))))), 1);
}

TEST_F(ProductTest, EachRequiredBoxLeftEmptyStopsTheSave)
{
    const QPair<const char *, const char *> filled[] = {
        {"pds_id", "A1"}, {"pds_name", "支架"}, {"emp_id", "E1"}, {"uni_id", "PC"},
        {"pur_mak", "制"}, {"stk_id", "S1"}, {"glo_id", "G1"},
    };
    struct Case { const char *empty; const char *message; } cases[] = {
        {"pds_id", "产品代号一定要输入!!"},  {"pds_name", "产品名称一定要输入!!"}, {"emp_id", "产品经理一定要输入!!"},
        {"uni_id", "单位一定要输入!!"},      {"pur_mak", "购制区分一定要输入!!"},  {"stk_id", "标准库位一定要输入!!"},
        {"glo_id", "产品类别一定要输入!!"},
    };
    // Each case opens a fresh window and fills every required box except one.
    for (const Case &c : cases) {
        delete w;
        open();
        w->Add->click();
        // every box filled but this one; the purchase-or-make box starts filled, so it is emptied
        for (const auto &f : filled)
            if (qstrcmp(f.first, c.empty) != 0) set(w->pds, f.first, QString::fromUtf8(f.second));
        // Make-or-buy starts filled with its default, so for its own case it is emptied
        // explicitly.
        if (qstrcmp(c.empty, "pur_mak") == 0) set(w->pds, "pur_mak", QString());
        boxes.clear();
        w->Post->click();
        // Exactly one warning names the empty box; the window stays in mode a and the table keeps
        // only C1 and C2.
        ASSERT_EQ(boxes.shown().size(), 1) << c.empty;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message)) << c.empty;
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning) << c.empty;
        EXPECT_EQ(w->mode, QStringLiteral("a")) << c.empty;
        EXPECT_EQ(count(QStringLiteral("PDS")), 2) << c.empty;   // only the two components of the set-up
        EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'A1'")), 0) << c.empty;
    }
    // with every box filled the same save goes through
    delete w;
    open();
    w->Add->click();
    // The same values with nothing left out save and return the window to mode n.
    for (const auto &f : filled) set(w->pds, f.first, QString::fromUtf8(f.second));
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'A1'")), 1);
}

TEST_F(ProductTest, MadeProductSavesExactlyItsTwoComponentsAndThreeSteps)
{
    open();
    newMadeProduct(QStringLiteral("A1"));
    // the first component through the lookup of the grid
    OpenSQL(m0->pds, QStringLiteral("select * from PDS"));
    // The find window is answered by picking C1 and closing with mrCancel.
    modals.onNext([](QWidget *f) {
        auto *find = static_cast<Tfind *>(f);
        find->QuerySet->locate(QStringLiteral("pds_id"), QStringLiteral("C1"));
        find->DBGridDblClick();
        return int(mrCancel);
    });
    // Pressing the grid's edit button on the component column opens the find window once.
    w->DBGridExtEditButtonClick(w->bom->fieldByName(QStringLiteral("pds_id")));
    EXPECT_EQ(modals.shownClasses(), QStringList{QStringLiteral("Tfind")});
    // its unit and its weight are proposed
    EXPECT_EQ(get(w->bom, "pds_id"), QStringLiteral("C1"));
    EXPECT_EQ(get(w->bom, "bom_id"), QStringLiteral("A1"));
    EXPECT_EQ(get(w->bom, "uni_id"), QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(w->bom->fieldByName(QStringLiteral("qty"))->asFloat(), 0.5);
    step(QStringLiteral("P1"));
    step(QStringLiteral("P2"));
    // Steps are numbered per line, 1 then 2, and each step's bom_id is the component's code.
    EXPECT_EQ(get(w->bom_d, "sort"), QStringLiteral("2"));
    EXPECT_EQ(get(w->bom_d, "bom_id"), QStringLiteral("C1"));
    // the second line by typing
    w->bom->append();
    // The routing grid follows the current component line: a new line shows no steps, and the
    // first step under it gets sort 1.
    EXPECT_EQ(w->bom_d->recordCount(), 0);   // a new line has no steps yet
    set(w->bom, "pds_id", QStringLiteral("C2"));
    set(w->bom, "lost", QStringLiteral("5"));
    step(QStringLiteral("P3"));
    EXPECT_EQ(get(w->bom_d, "sort"), QStringLiteral("1"));
    // going back to the first line shows its steps again; nothing is written yet
    w->bom->first();
    EXPECT_EQ(w->bom_d->recordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("BOM_D")), 0);
    EXPECT_EQ(count(QStringLiteral("BOM")), 0);

    w->Post->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // Post writes both lines and all three steps; C1's lost stays null and C2 takes unit PC and
    // quantity 2.
    EXPECT_EQ(rows(QStringLiteral("SELECT bom_id, pds_id, uni_id, qty, lost FROM BOM ORDER BY pds_id")),
              (QStringList{QStringLiteral("A1|C1|KG|0.5|-"), QStringLiteral("A1|C2|PC|2|5")}));
    // Each step takes its process name, department and memo from PROCESS.
    EXPECT_EQ(rows(QStringLiteral("SELECT pds_id, bom_id, process_id, process_name, dep_id, sort FROM BOM_D ORDER BY bom_id, sort")),
              (QStringList{QStringLiteral("A1|C1|P1|下料|D1|1"), QStringLiteral("A1|C1|P2|冲孔|D1|2"),
                           QStringLiteral("A1|C2|P3|组装|D2|1")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT memo FROM BOM_D WHERE process_id = 'P1'")).toString(), QStringLiteral("按图下料"));
    EXPECT_EQ(count(QStringLiteral("NUTRITION_BOM")), 0);
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'A1' AND pur_mak = '制'")), 1);
}

// A product code as wide as its column keeps its lines under the whole code: the
// bill of materials and the routing hold the same width as the products.
TEST_F(ProductTest, AProductCodeOfFullWidthKeepsItsLinesAndStepsAfterReopening)
{
    // Both codes are 50 characters: a letter, 48 digits and a letter.
    const QString code = QStringLiteral("M") + QString(48, QLatin1Char('9')) + QStringLiteral("Z");  // 50 characters
    const QString part = QStringLiteral("C") + QString(48, QLatin1Char('8')) + QStringLiteral("Y");
    ASSERT_EQ(code.size(), 50);
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, pur_mak, emp_id, uni_id, stk_id, glo_id) "
                        "VALUES ('%1', '长料', '购', 'E1', 'PC', 'S1', 'G1')").arg(part));
    open();
    newMadeProduct(code);
    w->bom->append();
    set(w->bom, "pds_id", part);
    // The line's bom_id holds the whole 50-character code.
    EXPECT_EQ(get(w->bom, "bom_id"), code);
    step(QStringLiteral("P1"));
    step(QStringLiteral("P2"));
    w->Post->click();
    EXPECT_EQ(w->mode, QStringLiteral("n")) << boxes.lastText().toStdString();
    // read again as after a search: every line and step is there under the whole codes
    delete w;
    w = nullptr;
    open();
    show(code);
    ASSERT_EQ(w->pds->recordCount(), 1);
    EXPECT_EQ(w->bom->recordCount(), 1);
    EXPECT_EQ(get(w->bom, "pds_id"), part);
    EXPECT_EQ(get(w->bom, "bom_id"), code);
    EXPECT_EQ(w->bom_d->recordCount(), 2);
    // Both saved steps keep the whole product and component codes, with sort 1 and 2.
    EXPECT_EQ(rows(QStringLiteral("SELECT pds_id, bom_id, sort FROM BOM_D ORDER BY sort")),
              (QStringList{code + QLatin1Char('|') + part + QStringLiteral("|1"), code + QLatin1Char('|') + part + QStringLiteral("|2")}));
}

// A product lists each component once, each component's routing each position once,
// each nutrition component once: a second one fails the save and nothing is written.
TEST_F(ProductTest, ALineRepeatingItsKeyFailsTheSave)
{
    // The nutrition component N1 exists, so the third case fails only on its repeated key.
    exec(QStringLiteral("INSERT INTO NUTRITION (nutrition_id, nutrition_name) VALUES ('N1', '蛋白质')"));
    struct Case {
        const char *what;
        std::function<void()> enter;
    } cases[] = {
        {"component", [this] {
             // c1 is typed twice; both lines end on the same component.
             for (int i = 0; i < 2; ++i) {
                 w->bom->append();
                 set(w->bom, "pds_id", QStringLiteral("c1"));
             }
         }},
        {"routing position", [this] {
             // Two steps get sort 1 and 2; setting the current step's sort to 1 repeats a
             // position.
             w->bom->append();
             set(w->bom, "pds_id", QStringLiteral("C1"));
             step(QStringLiteral("P1"));
             step(QStringLiteral("P2"));
             set(w->bom_d, "sort", QStringLiteral("1"));
         }},
        {"nutrition component", [this] {
             // N1 and n1 end as the same nutrition key.
             for (int i = 0; i < 2; ++i) {
                 w->nut_bom->append();
                 set(w->nut_bom, "nutrition_id", i ? QStringLiteral("n1") : QStringLiteral("N1"));
             }
         }},
    };
    open();
    int n = 0;
    for (const Case &c : cases) {
        // Each case adds a new code on the same window; Cancel at the end of the case prepares it
        // for the next Add.
        const QString code = QStringLiteral("A%1").arg(++n);
        newMadeProduct(code);
        c.enter();
        boxes.clear();
        w->Post->click();
        // Save fails with one message and stays in mode a: no product row and no line, step or
        // nutrition row is written.
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机存档失败 !!\n该代号已经存在，请换一个代号。")}) << c.what;
        EXPECT_EQ(w->mode, QStringLiteral("a")) << c.what;
        EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = '%1'").arg(code)), 0) << c.what;
        EXPECT_EQ(count(QStringLiteral("BOM")) + count(QStringLiteral("BOM_D")) + count(QStringLiteral("NUTRITION_BOM")), 0) << c.what;
        w->Cancel->click();
    }
}

// The weight calculator row fits its page at the window's own size: no box, unit or
// operator is cut off or pushed outside.
TEST_F(ProductTest, TheWeightCalculatorFitsItsPage)
{
    open();
    // The page is brought up at the window's own size and events are processed so the layouts
    // place their widgets.
    const QSize designed = w->size();
    w->show();
    w->pgc_main->setCurrentWidget(w->tbl_main_2);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), designed);  // the row does not widen the window either
    // the calculator: the line of the dimension unit's box and that of the weight's
    auto lineOf = [this](QWidget *box) -> QLayout * {
        QList<QLayout *> todo{w->tbl_main_2->layout()};
        while (!todo.isEmpty()) {
            QLayout *l = todo.takeFirst();
            for (int i = 0; i < l->count(); ++i) {
                if (l->itemAt(i)->widget() == box) return l;
                if (QLayout *sub = l->itemAt(i)->layout()) todo << sub;
            }
        }
        return nullptr;
    };
    QList<QWidget *> widgets;
    // The widgets of both rows are collected once each, in layout order.
    for (QWidget *box : {static_cast<QWidget *>(w->cm_inch), static_cast<QWidget *>(w->cu_ft_m)}) {
        QLayout *line = lineOf(box);
        ASSERT_NE(line, nullptr);
        for (int i = 0; i < line->count(); ++i)
            if (QWidget *x = line->itemAt(i)->widget(); x && !widgets.contains(x)) widgets << x;
    }
    const QRect page = w->tbl_main_2->rect();
    int shown = 0;
    for (QWidget *x : widgets) {
        if (!x) continue;
        ++shown;
        // Each widget's rectangle, mapped to page coordinates, must lie inside the page, and its
        // width must reach its minimum size hint.
        const QRect at(x->mapTo(w->tbl_main_2, QPoint(0, 0)), x->size());
        const QString what = x->objectName().isEmpty() && qobject_cast<QLabel *>(x) ? static_cast<QLabel *>(x)->text() : x->objectName();
        EXPECT_TRUE(page.contains(at)) << what.toStdString() << " at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                       << at.height() << " outside " << page.width() << "x" << page.height();
        EXPECT_GE(x->width(), x->minimumSizeHint().width()) << what.toStdString();
    }
    // The two rows together hold 15 widgets.
    EXPECT_EQ(shown, 15);
    // A screenshot is saved only when QX_PICTURES names a directory.
    if (!qEnvironmentVariableIsEmpty("QX_PICTURES"))
        w->grab().save(qEnvironmentVariable("QX_PICTURES") + QStringLiteral("/pds_weight_row.png"));
}

TEST_F(ProductTest, RoutingStepsWaitForTheSaveAndGoWithACancelOrAFailedSave)
{
    open();
    newMadeProduct(QStringLiteral("A1"));
    w->bom->append();
    set(w->bom, "pds_id", QStringLiteral("C1"));
    step(QStringLiteral("P1"));
    // another workstation takes the code first: nothing of the product is written
    auto other = secondConnection();
    other->execute(QStringLiteral("INSERT INTO PDS (pds_id) VALUES ('A1')"));
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机存档失败 !!\n该代号已经存在，请换一个代号。"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(count(QStringLiteral("BOM")), 0);
    EXPECT_EQ(count(QStringLiteral("BOM_D")), 0);
    // Once that row is gone the same Post succeeds, still writing the step entered before the
    // failed save.
    other->execute(QStringLiteral("DELETE FROM PDS WHERE pds_id = 'A1'"));
    w->Post->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("BOM_D"), QStringLiteral("pds_id = 'A1' AND bom_id = 'C1'")), 1);

    // a step added in modify mode and cancelled is not written
    w->Modify->click();
    // A step added in modify mode gets sort 2; Cancel drops it, leaving nothing pending and one
    // saved step.
    step(QStringLiteral("P2"));
    EXPECT_EQ(get(w->bom_d, "sort"), QStringLiteral("2"));
    w->Cancel->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_FALSE(w->bom_d->updatesPending());
    EXPECT_EQ(w->bom_d->recordCount(), 1);
    EXPECT_EQ(count(QStringLiteral("BOM_D")), 1);
    // a process entered while the line has no component yet
    w->Modify->click();
    // A step on a line with no component yet is refused with a message and gets no process name.
    w->bom->append();
    boxes.clear();
    step(QStringLiteral("P3"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请先输入物料!"));
    EXPECT_TRUE(get(w->bom_d, "process_name").isEmpty());
    w->Cancel->click();
    EXPECT_EQ(count(QStringLiteral("BOM_D")), 1);
}

TEST_F(ProductTest, ABoughtProductRefusesBothGrids)
{
    product("B1", "外购件", "购");
    open();
    // B1 is bought and shown as after a search.
    show(QStringLiteral("B1"));
    // nothing happens outside the edit modes
    w->DBGridExtEditButtonClick(w->bom->fieldByName(QStringLiteral("pds_id")));
    EXPECT_TRUE(boxes.shown().isEmpty());
    w->Modify->click();
    // Each grid refuses both columns it is tested on with one warning, and no find window opens.
    struct Case { DbGrid *grid; const char *column; const char *message; } cases[] = {
        {w->DBGridExt, "pds_id", "原物料不能有物料结构!"},
        {w->DBGridExt, "uni_id", "原物料不能有物料结构!"},
        {w->DBGrid1, "process_id", "此时不能输入工序资料!"},
        {w->DBGrid1, "dep_id", "此时不能输入工序资料!"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        DataSet *ds = c.grid->dataSource()->dataSet();
        emit c.grid->editButtonClicked(ds->fieldByName(QLatin1String(c.column)));
        ASSERT_EQ(boxes.shown().size(), 1) << c.column;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    }
    EXPECT_TRUE(modals.shownClasses().isEmpty());
    w->Cancel->click();
    EXPECT_EQ(count(QStringLiteral("BOM")), 0);
    EXPECT_EQ(count(QStringLiteral("BOM_D")), 0);
}

TEST_F(ProductTest, TheCodeOfAProductWithLinesCannotChange)
{
    // A1 has a component line; N1 has only a nutrition line.
    product("A1", "支架", "制");
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id) VALUES ('A1', 'C1')"));
    product("N1", "面包", "制");
    exec(QStringLiteral("INSERT INTO NUTRITION_BOM (pds_id, nutrition_id, qty) VALUES ('N1', 'VC', 2.5)"));
    open();
    struct Case { const char *product; bool selectNewLine; const char *code; const char *message; } cases[] = {
        {"A1", false, "A2", "产品代号不可修改 !!!"},
        {"A1", true, "A2", "产品代号不可修改 !!!"},    // also with a new empty line selected
        {"A1", false, "C2", "本PDS代号重复 !!!"},
    };
    // The typed code is pushed to the field: pushText returns false, the message names the
    // refusal, and the key stays as it was, also with a new empty line selected.
    for (const Case &c : cases) {
        show(QLatin1String(c.product));
        w->Modify->click();
        if (c.selectNewLine) w->bom->append();
        boxes.clear();
        w->pds_id->setTypedText(QLatin1String(c.code));
        EXPECT_FALSE(w->pds_id->pushText());
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message)) << c.code;
        EXPECT_EQ(get(w->pds, "pds_id"), QLatin1String(c.product));
        w->Cancel->click();
    }
    // a product without lines may change its code; its nutrition lines follow
    show(QStringLiteral("N1"));
    w->Modify->click();
    boxes.clear();
    w->pds_id->setTypedText(QStringLiteral("N2"));
    EXPECT_TRUE(w->pds_id->pushText());
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'N2'")), 1);
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'N1'")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT pds_id, nutrition_id FROM NUTRITION_BOM")), QStringList{QStringLiteral("N2|VC")});
    EXPECT_EQ(count(QStringLiteral("BOM"), QStringLiteral("bom_id = 'A1'")), 1);
}

TEST_F(ProductTest, DeleteTakesEveryLineOfTheProductAndNothingElse)
{
    // A1 owns 8 rows: the product, 2 lines, 4 steps (one under C9, a component with no line) and a
    // nutrition line; A2 owns 4.
    const char *rows_[] = {
        "INSERT INTO PDS (pds_id, pds_name, pur_mak, emp_id, uni_id, stk_id, glo_id) VALUES ('A1', '支架', '制', 'E1', 'PC', 'S1', 'G1')",
        "INSERT INTO BOM (bom_id, pds_id) VALUES ('A1', 'C1')",
        "INSERT INTO BOM (bom_id, pds_id) VALUES ('A1', 'C2')",
        "INSERT INTO BOM_D (pds_id, bom_id, process_id, sort) VALUES ('A1', 'C1', 'P1', 1)",
        "INSERT INTO BOM_D (pds_id, bom_id, process_id, sort) VALUES ('A1', 'C1', 'P2', 2)",
        "INSERT INTO BOM_D (pds_id, bom_id, process_id, sort) VALUES ('A1', 'C2', 'P3', 1)",
        "INSERT INTO BOM_D (pds_id, bom_id, process_id, sort) VALUES ('A1', 'C9', 'P3', 1)",  // a step of no line
        "INSERT INTO NUTRITION_BOM (pds_id, nutrition_id) VALUES ('A1', 'VC')",
        // another product's rows stay
        "INSERT INTO PDS (pds_id, pds_name, pur_mak, emp_id, uni_id, stk_id, glo_id) VALUES ('A2', '底座', '制', 'E1', 'PC', 'S1', 'G1')",
        "INSERT INTO BOM (bom_id, pds_id) VALUES ('A2', 'C1')",
        "INSERT INTO BOM_D (pds_id, bom_id, process_id, sort) VALUES ('A2', 'C1', 'P1', 1)",
        "INSERT INTO NUTRITION_BOM (pds_id, nutrition_id) VALUES ('A2', 'VC')",
    };
    for (const char *r : rows_) exec(QString::fromUtf8(r));
    // Counts a code's rows across PDS, BOM, BOM_D and NUTRITION_BOM.
    auto productRows = [this](const char *code) {
        const QString c = QLatin1String(code);
        return count(QStringLiteral("PDS"), QStringLiteral("pds_id = '%1'").arg(c)) +
               count(QStringLiteral("BOM"), QStringLiteral("bom_id = '%1'").arg(c)) +
               count(QStringLiteral("BOM_D"), QStringLiteral("pds_id = '%1'").arg(c)) +
               count(QStringLiteral("NUTRITION_BOM"), QStringLiteral("pds_id = '%1'").arg(c));
    };
    open();
    // Two products are open; A1 shows first, with its 2 lines and the 2 steps of its first line.
    OpenSQL(w->pds, QStringLiteral("select * from PDS where pds_id in ('A1', 'A2') order by pds_id"));
    EXPECT_EQ(w->caption(), QStringLiteral("A1/支架"));
    EXPECT_EQ(w->bom->recordCount(), 2);
    EXPECT_EQ(w->bom_d->recordCount(), 2);  // the steps of the first line
    EXPECT_TRUE(w->Delete->isEnabled());
    // Answering No deletes nothing; all 8 rows stay.
    boxes.answerNext(mrNo);
    w->Delete->click();
    EXPECT_EQ(productRows("A1"), 8);
    // Answering Yes removes all 8 of A1's rows, the step under C9 too, and none of A2's; the
    // window goes to mode d and shows A2.
    boxes.answerNext(mrYes);
    w->Delete->click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("是否确定要删除这笔资料？"));
    EXPECT_EQ(productRows("A1"), 0);
    EXPECT_EQ(productRows("A2"), 4);
    EXPECT_EQ(w->mode, QStringLiteral("d"));
    // the next product is on screen with its lines
    EXPECT_EQ(w->caption(), QStringLiteral("A2/底座"));
    EXPECT_EQ(w->bom->recordCount(), 1);
    EXPECT_EQ(w->bom_d->recordCount(), 1);

    // a product another workstation removed meanwhile: nothing is deleted, the lines stay
    auto other = secondConnection();
    // The second connection deletes A2's product row, leaving its other 3.
    other->execute(QStringLiteral("DELETE FROM PDS WHERE pds_id = 'A2'"));
    boxes.answerNext(mrYes);
    // The delete then fails with a message; the 3 rows stay and the window keeps A2 with its line
    // and nothing pending.
    w->Delete->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机删除失败 !!\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。"));
    EXPECT_EQ(productRows("A2"), 3);
    EXPECT_EQ(get(w->pds, "pds_id"), QStringLiteral("A2"));
    EXPECT_EQ(w->bom->recordCount(), 1);
    EXPECT_FALSE(w->bom->updatesPending());
}

TEST_F(ProductTest, DeletingALineTakesItsStepsOnlyWhileEditing)
{
    product("A1", "支架", "制");
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id) VALUES ('A1', 'C1')"));
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id) VALUES ('A1', 'C2')"));
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, process_id, sort) VALUES ('A1', 'C1', 'P1', 1)"));
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, process_id, sort) VALUES ('A1', 'C2', 'P3', 1)"));
    open();
    show(QStringLiteral("A1"));
    w->DBGridExt->setFocus();
    // Ctrl+Delete outside edit mode deletes no line and asks nothing.
    TypeKey(w->DBGridExt, Qt::Key_Delete, QString(), Qt::ControlModifier);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(w->bom->recordCount(), 2);
    w->Modify->click();
    w->bom->first();
    boxes.answerNext(mrYes);
    // In modify mode, after a Yes, the first line goes; Post removes it with its step and keeps
    // C2's line and step.
    TypeKey(w->DBGridExt, Qt::Key_Delete, QString(), Qt::ControlModifier);
    EXPECT_EQ(w->bom->recordCount(), 1);
    w->Post->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT bom_id, pds_id FROM BOM")), QStringList{QStringLiteral("A1|C2")});
    EXPECT_EQ(rows(QStringLiteral("SELECT bom_id, process_id FROM BOM_D")), QStringList{QStringLiteral("C2|P3")});
}

TEST_F(ProductTest, ChangingALinesComponentTakesItsStepsAlong)
{
    product("A1", "支架", "制");
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id) VALUES ('A1', 'C1')"));
    exec(QStringLiteral("INSERT INTO BOM_D (pds_id, bom_id, process_id, sort) VALUES ('A1', 'C1', 'P1', 1)"));
    open();
    show(QStringLiteral("A1"));
    w->Modify->click();
    set(w->bom, "pds_id", QStringLiteral("C2"));
    EXPECT_EQ(w->bom_d->recordCount(), 1);
    // Post moves the step to C2 and the line takes C2's unit PC and quantity 2.
    w->Post->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT pds_id, bom_id, process_id FROM BOM_D")), QStringList{QStringLiteral("A1|C2|P1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT bom_id, pds_id, uni_id, qty FROM BOM")), QStringList{QStringLiteral("A1|C2|PC|2")});
    // an unknown component is refused
    w->Modify->click();
    boxes.clear();
    // An unknown component throws SilentAbort after its message and the line keeps C2.
    EXPECT_THROW(set(w->bom, "pds_id", QStringLiteral("ZZ")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("该代号不存在於产品主档!"));
    EXPECT_EQ(get(w->bom, "pds_id"), QStringLiteral("C2"));
    // process and department of a step must exist
    boxes.clear();
    w->bom_d->first();
    w->bom_d->edit();
    // A step's process and department must be on file; each unknown code throws after its message.
    EXPECT_THROW(set(w->bom_d, "process_id", QStringLiteral("P9")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("工序编号不存在!"));
    EXPECT_THROW(set(w->bom_d, "dep_id", QStringLiteral("D9")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("部门编号不存在!"));
    w->Cancel->click();
}

TEST_F(ProductTest, FiguresCountThisYearsRowsOfEveryLocation)
{
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, save_qty, ord_qty, post) VALUES ('A1', '支架', 5, 7, '1')"));
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name) VALUES ('A2', '底座')"));
    // Only this year's rows count. S1: 1200 + 20 − 30.5 = 1189.5; S2: 15 − 5 = 10; on hand
    // 1,199.5. Available takes save_qty 5 and ord_qty 7 off: 1,187.5. The 2023 row is left out.
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty, qty_01, qty_02o) VALUES ('A1', 'S1', '2024', 1200, 20, 30.5)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, qty_12, qty_03o) VALUES ('A1', 'S2', '2024', 15, 5)"));
    exec(QStringLiteral("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty, qty_05) VALUES ('A1', 'S1', '2023', 1000, 40)"));
    open();
    struct Case { const char *code; const char *onHand; const char *available; } cases[] = {
        {"A1", "1,199.5000", "1,187.5000"},
        {"A2", "0.0000", "0.0000"},
    };
    for (const Case &c : cases) {
        // found through the search window
        modals.onNext([&c](QWidget *f) {
            auto *find = static_cast<Tfind *>(f);
            find->ComboBox->setCurrentIndex(0);
            find->ComboBox1->setCurrentIndex(0);
            find->Edit->setText(QLatin1String(c.code));
            find->goClick();
            return int(mrCancel);
        });
        w->Search->click();
        EXPECT_EQ(get(w->pds, "pds_id"), QLatin1String(c.code));
        EXPECT_EQ(w->stock_qty->text(), QLatin1String(c.onHand)) << c.code;
        EXPECT_EQ(w->can_qty->text(), QLatin1String(c.available)) << c.code;
    }
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // A2 is not approved, so approval is enabled and printing is not.
    EXPECT_TRUE(w->post_b->isEnabled());   // A2 is not approved
    EXPECT_FALSE(w->Print->isEnabled());
}

TEST_F(ProductTest, ApprovalAndWithdrawalAndThePrint)
{
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, pur_mak, ord_qty) VALUES ('A1', '支架', '制', 3)"));
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, uni_id, lost, remark, text) VALUES ('A1', 'C1', 0.5, 'KG', 5, '注意', '焊接')"));
    exec(QStringLiteral("INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('A1', 'C2', 4, 'PC')"));
    open();
    show(QStringLiteral("A1"));
    EXPECT_TRUE(w->post_b->isEnabled());
    // Approval writes post 1, CLERK and the clock's date, and leaves ord_qty at 3.
    w->post_b->click();
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'A1' AND post = '1' AND post_man = 'CLERK' AND post_date = '%1'").arg(Connection::dateText(QDateTime(QDate(2024, 6, 1), QTime(9, 30))))), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id = 'A1'")).toDouble(), 3.0);
    // An approved product can't be modified or deleted, and can be withdrawn and printed.
    EXPECT_FALSE(w->Modify->isEnabled());
    EXPECT_FALSE(w->Delete->isEnabled());
    EXPECT_TRUE(w->post_o->isEnabled());
    EXPECT_TRUE(w->Print->isEnabled());

    // Printing the current record gives one page and leaves mode p; quantities show eight decimals
    // and lost shows as a percentage.
    const QVector<QStringList> pages = print(false);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(w->mode, QStringLiteral("p"));
    for (const char *t : {"产品BOM结构表", "产品编号：A1　产品名称：支架", "C1", "0.50000000", "公斤", "钢板", "5.00000000%", "焊接",
                          "注意", "C2", "4.00000000", "螺丝", "第1页、共1页"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(t))) << t << " in " << pages[0].join(QLatin1Char('|')).toStdString();
    // all records: each product on its page with its own lines, and the window back where it stood
    exec(QStringLiteral("UPDATE PDS SET post = '1' WHERE pds_id = 'C1'"));
    // With C1 approved as well and the window on C1, all-records printing gives one page per
    // product with its own lines.
    OpenSQL(w->pds, QStringLiteral("select * from PDS where pds_id in ('A1', 'C1') order by pds_id"));
    w->pds->last();
    const QVector<QStringList> all = print(true);
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all[0].contains(QStringLiteral("螺丝")));
    EXPECT_TRUE(all[1].contains(QStringLiteral("产品编号：C1　产品名称：钢板")));
    EXPECT_FALSE(all[1].contains(QStringLiteral("螺丝")));
    EXPECT_TRUE(all[1].contains(QStringLiteral("第2页、共2页")));
    // Afterwards the window is back on C1, which has no lines.
    EXPECT_EQ(get(w->pds, "pds_id"), QStringLiteral("C1"));
    EXPECT_EQ(w->bom->recordCount(), 0);
    show(QStringLiteral("A1"));

    // Withdrawal writes post 0, enables modify again and disables withdrawal.
    w->post_o->click();
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pds_id = 'A1' AND post = '0'")), 1);
    EXPECT_TRUE(w->Modify->isEnabled());
    EXPECT_FALSE(w->post_o->isEnabled());
}

} // namespace
