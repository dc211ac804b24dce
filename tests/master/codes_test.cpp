// The code tables: units, departments, categories, clauses, storage locations,
// process steps, molds, nutrition components and the company record; and every
// master window opened from its menu item.

#include "master_fixture.h"

#include <master_windows.h>

#include <com_unit.h>
#include <cur_unit.h>
#include <cus_unit.h>
#include <dep_unit.h>
#include <emp_unit.h>
#include <glo_unit.h>
#include <mak_unit.h>
#include <mdi_unit.h>
#include <mou_unit.h>
#include <nutrition_unit.h>
#include <pro_unit.h>
#include <sen_unit.h>
#include <stk_unit.h>
#include <uni_unit.h>
#include <windows.h>

#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

// Adds one employee and one department on top of the master books, so that the store and process
// windows have a keeper code and a department code to look up by.
class CodesTest : public MasterTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the two rows below go into the books it creates.
        MasterTest::SetUp();
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E001', '王小明')"));
        exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D01', '生产部')"));
    }
    // Reads a field of the window's query by its column name, so a test can check what a box wrote
    // without going through the box.
    Field *f(TmasterForm *w, const char *name) { return w->query->fieldByName(QLatin1String(name)); }
    // Finds a bound box by its object name; the tests that use a table of cases rely on each box
    // being named after the field it writes.
    DbEdit *box(QWidget *w, const char *name) { return w->findChild<DbEdit *>(QLatin1String(name)); }
};

// ------------------------------------------------------------------ units

TEST_F(CodesTest, UnitCodeTypedInLowerCaseBecomesCodeShortAndFullName)
{
    // Grants function code 221, which the menu test below ties to the unit window; rights are set
    // before the window opens.
    rights(QStringLiteral("221"));
    auto *w = open<Tuni>();
    EXPECT_FALSE(w->uni->active());  // nothing shows before a search or an add
    EXPECT_EQ(w->caption(), QStringLiteral("单位资料"));
    // Adding switches to mode "a" and gives the conversion rate its default of 1.
    w->Add->click();
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(f(w, "rate")->asFloat(), 1.0);
    EXPECT_FALSE(w->DBGridExt->isEnabled());  // the list stands still while a record is entered
    // The code is typed in lower case: the box stores it upper-cased, and since both names are
    // still empty, each of them takes the code.
    type(w->uni_id, QStringLiteral("kg"));
    EXPECT_EQ(w->uni_id->text(), QStringLiteral("KG"));
    EXPECT_EQ(f(w, "uni_id")->asString(), QStringLiteral("KG"));
    EXPECT_EQ(f(w, "name1")->asString(), QStringLiteral("KG"));
    EXPECT_EQ(f(w, "name2")->asString(), QStringLiteral("KG"));
    EXPECT_EQ(w->name2->text(), QStringLiteral("KG"));
    // A successful post returns the window to mode "n" and enables the list again.
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_TRUE(w->DBGridExt->isEnabled());
    // Joining the two names with a bar checks both of them in a single read of the column.
    EXPECT_EQ(column(QStringLiteral("SELECT name1 || '|' || name2 FROM UNI WHERE uni_id = 'KG'")), QStringLiteral("KG|KG"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT rate FROM UNI WHERE uni_id = 'KG'")).toDouble(), 1.0);
}

// The code fills a name only while that name is empty; a name the clerk has already typed stays as
// it is.
TEST_F(CodesTest, NamesAlreadyFilledAreNotOverwritten)
{
    rights(QStringLiteral("221"));
    auto *w = open<Tuni>();
    w->Add->click();
    type(w->name1, QStringLiteral("公斤"));
    EXPECT_EQ(f(w, "name2")->asString(), QStringLiteral("公斤"));  // the full name follows the short one
    // The full name is overwritten by hand after it followed the short name, and only then is the
    // code typed, so neither name may change.
    type(w->name2, QStringLiteral("公制公斤"));
    type(w->uni_id, QStringLiteral("kg"));
    EXPECT_EQ(f(w, "name1")->asString(), QStringLiteral("公斤"));
    EXPECT_EQ(f(w, "name2")->asString(), QStringLiteral("公制公斤"));
}

TEST_F(CodesTest, AUnitWhoseRateIsZeroOrMissingCannotBeSaved)
{
    rights(QStringLiteral("221"));
    // These two rows are written straight into the table, around the window's checks: one has a
    // rate of 0, the other has no rate at all (NULL).
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('A', 'A', 0)"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('B', 'B')"));
    auto *w = open<Tuni>();
    // Each unit is found, changed in its full name and posted; the post must give the rate warning
    // and nothing else, and must stay in mode "m". Cancel then drops the change before the next
    // unit.
    for (const char *code : {"A", "B"}) {
        search(w, QLatin1String(code));
        ASSERT_EQ(w->uni->recordCount(), 1) << code;
        w->Modify->click();
        type(w->name2, QStringLiteral("改"));
        boxes.clear();
        w->Post->click();
        EXPECT_EQ(warnings(), QStringList{QStringLiteral("换算比率不可为 0 !!")}) << code;
        EXPECT_EQ(w->mode, QStringLiteral("m"));
        w->Cancel->click();
    }
    // No row of the unit table has a full name afterwards, so neither of the refused changes
    // reached the books.
    EXPECT_EQ(count(QStringLiteral("UNI"), QStringLiteral("name2 IS NOT NULL")), 0);
}

TEST_F(CodesTest, SearchTakesTypedBracketsAndBackslashesAsThemselves)
{
    rights(QStringLiteral("221"));
    // The codes go into the statement text as they are; none of them holds a quote. "A\\B" in C++
    // is the three characters A, backslash, B.
    for (const char *id : {"A[1", "A\\B", "AB1", "[X"})
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('%1', 'n', 1)").arg(QString::fromLatin1(id)));
    auto *w = open<Tuni>();
    // The search matches from the start of the code, ignoring case. "a" finds A[1, A\B and AB1,
    // which gives 3. "A_1" finds A[1 and AB1, which gives 2, because _ still matches any one
    // character. "[" finds only [X, which shows that a bracket is taken literally, and "[0-9]["
    // and "[0-9" find nothing, because no bracket class is formed.
    struct Case { const char *typed; int rows; } cases[] = {
        {"A[", 1}, {"A\\", 1}, {"[", 1}, {"[0-9][", 0}, {"[0-9", 0}, {"a", 3}, {"A_1", 2},
    };
    for (const auto &c : cases) {
        search(w, QString::fromLatin1(c.typed));
        EXPECT_EQ(w->uni->recordCount(), c.rows) << c.typed;
    }
}

// ------------------------------------------------------------------ the pattern in every window

TEST_F(CodesTest, ATakenCodeIsRefusedAtOnceWithTheWindowsText)
{
    // Each case gives the window factory, its function code, an insert that takes a code, the key
    // field, and the text and kind of the expected refusal. The process window has its own text
    // and shows it as a warning.
    struct Case {
        std::function<TmasterForm *(CodesTest *)> make;
        const char *code, *insert, *field, *text;
        MsgType type;
    } cases[] = {
        {[](CodesTest *t) { return t->open<Tuni>(); }, "221", "INSERT INTO UNI (uni_id) VALUES ('KG')", "uni_id", "本代号重复 !!!", MsgType::Custom},
        {[](CodesTest *t) { return t->open<Tdep>(); }, "211", "INSERT INTO DEP (dep_id) VALUES ('D02')", "dep_id", "本代号重复 !!!", MsgType::Custom},
        {[](CodesTest *t) { return t->open<Tglo>(); }, "222", "INSERT INTO GLO (glo_id) VALUES ('G1')", "glo_id", "本代号重复 !!!", MsgType::Custom},
        {[](CodesTest *t) { return t->open<Tmou>(); }, "236", "INSERT INTO MOU (mou_id) VALUES ('M1')", "mou_id", "本代号重复 !!!", MsgType::Custom},
        {[](CodesTest *t) { return t->open<Tcom>(); }, "206", "INSERT INTO COM (com_id) VALUES ('C1')", "com_id", "本代号重复 !!!", MsgType::Custom},
        {[](CodesTest *t) { return t->open<Tpro>(); }, "234", "INSERT INTO PROCESS (process_id) VALUES ('P1')", "process_id", "工序代号已经存在!", MsgType::Warning},
    };
    for (const Case &c : cases) {
        rights(QLatin1String(c.code));
        // The taken code is inserted before the window opens, so the window's duplicate check
        // finds it in the table.
        exec(QLatin1String(c.insert));
        TmasterForm *w = c.make(this);
        w->Add->click();
        boxes.clear();
        // Reads some stored code from the window's update table. A table may hold more than one
        // row (the department table also has the row from the set-up), but every stored code is
        // taken, so whichever row comes first will do.
        const QString taken = scalar(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(c.field), w->query->updateTable())).toString();
        // The code is typed in lower case, so the refusal has to compare it after upper-casing.
        type(box(w, c.field), taken.toLower());
        // Exactly one message must appear; the field stays null and the box is emptied, so nothing
        // of the refused code remains.
        ASSERT_EQ(boxes.shown().size(), 1) << c.field;
        EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.shown()[0].type, c.type) << c.field;
        EXPECT_TRUE(f(w, c.field)->isNull()) << c.field;
        EXPECT_EQ(box(w, c.field)->text(), QString()) << c.field;  // the box shows the field again
        // a free code goes through
        type(box(w, c.field), QStringLiteral("NEW1"));
        EXPECT_EQ(f(w, c.field)->asString(), QStringLiteral("NEW1"));
        // Each window is deleted before the next case grants its rights and opens its own.
        delete w;
    }
}

// A refused code never rides along to another unit: the clerk types a taken code,
// gives up, deletes the unit that held it and changes a third one.
TEST_F(CodesTest, ARefusedCodeNeverReachesAnotherUnit)
{
    rights(QStringLiteral("221"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('M', '米', 1)"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('PCS', '个', 1)"));
    auto *w = open<Tuni>();
    w->Add->click();
    boxes.clear();
    // The lower-case "m" matches the stored M, so it is refused and the box is emptied. Cancel
    // afterwards must not bring the refused code back.
    type(w->uni_id, QStringLiteral("m"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("本代号重复 !!!")});
    EXPECT_EQ(w->uni_id->text(), QString());
    w->Cancel->click();
    EXPECT_EQ(w->uni_id->text(), QString());
    // Searching for M must show the stored unit itself, not a copy of the refused entry.
    search(w, QStringLiteral("M"));
    ASSERT_EQ(w->uni->recordCount(), 1);
    EXPECT_EQ(w->uni_id->text(), QStringLiteral("M"));
    // Deleting M and then changing PCS checks that the code refused earlier follows neither
    // record.
    w->Delete->click();
    ASSERT_EQ(count(QStringLiteral("UNI"), QStringLiteral("uni_id = 'M'")), 0);
    search(w, QStringLiteral("PCS"));
    ASSERT_EQ(w->uni->recordCount(), 1);
    EXPECT_EQ(w->uni_id->text(), QStringLiteral("PCS"));
    w->Modify->click();
    type(w->name2, QStringLiteral("个数"));
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT name2 FROM UNI WHERE uni_id = 'PCS'")), QStringLiteral("个数"));
    // Only PCS is left, so the refused code created no row of its own.
    EXPECT_EQ(count(QStringLiteral("UNI")), 1);
    EXPECT_EQ(w->uni_id->text(), QStringLiteral("PCS"));
}

// Each required box, left empty while all others are filled, stops the save with its
// own warning; empty boxes stop at the first in order; filled, the record is saved.
TEST_F(CodesTest, EachRequiredBoxStopsTheSaveWithItsMessage)
{
    // For each requirement: the box's name, a valid value for it, and the warning that an empty
    // box gives. Within a case the requirements are listed in the order the window checks them.
    struct Req { const char *box, *value, *message; };
    struct Case {
        const char *code, *table;
        std::function<TmasterForm *(CodesTest *)> make;
        QVector<Req> reqs;
    } cases[] = {
        {"221", "UNI", [](CodesTest *t) { return t->open<Tuni>(); },
         {{"uni_id", "KG", "单位代号一定要输入!!"}, {"name1", "公斤", "单位简称一定要输入!!"}}},
        {"211", "DEP", [](CodesTest *t) { return t->open<Tdep>(); },
         {{"dep_id", "D09", "部门代号一定要输入!!"}, {"dep_name", "品管部", "名称栏位一定要输入!!"}}},
        {"222", "GLO", [](CodesTest *t) { return t->open<Tglo>(); },
         {{"glo_id", "G1", "类别代号一定要输入!!"}, {"name1", "成品", "类别名称一定要输入!!"}}},
        {"202", "SEN", [](CodesTest *t) { return t->open<Tsen>(); }, {{"sen_id", "S1", "收付代号一定要输入!!"}}},
        {"223", "STK", [](CodesTest *t) { return t->open<Tstk>(); },
         {{"stk_id", "W1", "库位代号一定要输入!!"}, {"stk_name", "成品仓", "库位名称一定要输入!!"}, {"emp_id", "E001", "员工代号一定要输入!!"}}},
        {"234", "PROCESS", [](CodesTest *t) { return t->open<Tpro>(); },
         {{"process_id", "P1", "工序编号一定要输入!!"}, {"process_name", "裁剪", "工序名称一定要输入!!"}, {"dep_id", "D01", "部门编号一定要输入!!"}}},
        {"236", "MOU", [](CodesTest *t) { return t->open<Tmou>(); },
         {{"mou_id", "M1", "工模代号一定要输入!!"}, {"mou_name", "模一", "工模名称一定要输入!!"}}},
        {"232", "NUTRITION", [](CodesTest *t) { return t->open<Tnutrition>(); },
         {{"nutrition_id", "N1", "营养代号一定要输入!!"}, {"nutrition_name", "蛋白质", "营养简称一定要输入!!"}}},
        {"206", "COM", [](CodesTest *t) { return t->open<Tcom>(); },
         {{"com_id", "C1", "公司代号一定要输入!!"}, {"com_name", "维达", "公司简称一定要输入!!"}}},
    };
    for (const Case &c : cases) {
        rights(QLatin1String(c.code));
        // The row count before the loop shows that no refused post wrote anything.
        const int before = count(QLatin1String(c.table));
        TmasterForm *w = c.make(this);
        w->Add->click();
        boxes.clear();
        // Posting a record with nothing filled in stops at the first requirement's warning only.
        w->Post->click();
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(c.reqs[0].message)}) << c.table;
        // Every required box is filled first, so that in each pass below exactly one box is empty.
        for (const Req &r : c.reqs) type(box(w, r.box), QString::fromUtf8(r.value));
        // One box at a time is emptied and posted: the result must be its own warning, mode "a",
        // and the same count of rows. The box's text is then put back.
        for (const Req &r : c.reqs) {
            DbEdit *b = box(w, r.box);
            const QString kept = b->text();
            b->setText(QString());
            boxes.clear();
            w->Post->click();
            EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(r.message)}) << c.table << " " << r.box;
            EXPECT_EQ(w->mode, QStringLiteral("a"));
            EXPECT_EQ(count(QLatin1String(c.table)), before) << c.table;
            b->setText(kept);
        }
        // With every requirement filled, the post goes through, the window returns to mode "n" and
        // the table has one more row.
        boxes.clear();
        w->Post->click();
        EXPECT_TRUE(boxes.shown().isEmpty()) << c.table << " " << boxes.lastText().toStdString();
        EXPECT_EQ(w->mode, QStringLiteral("n")) << c.table;
        EXPECT_EQ(count(QLatin1String(c.table)), before + 1) << c.table;
        delete w;
    }
}

TEST_F(CodesTest, UnknownKeeperAndDepartmentAreRefusedWithTheirWarnings)
{
    rights(QStringLiteral("223"));
    auto *s = open<Tstk>();
    s->Add->click();
    // A keeper code on file shows the employee's name in the box beside it.
    type(s->emp_id, QStringLiteral("E001"));
    EXPECT_EQ(s->emp_name->text(), QStringLiteral("王小明"));
    boxes.clear();
    // An unknown code gives the warning, and both the field and the box go back to the keeper
    // accepted before.
    type(s->emp_id, QStringLiteral("e999"));
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("员工代号不存在!")});
    EXPECT_EQ(f(s, "emp_id")->asString(), QStringLiteral("E001"));
    EXPECT_EQ(s->emp_id->text(), QStringLiteral("E001"));  // the refused code left the box too
    // an emptied keeper is not on file either: refused, the box shows the keeper again
    boxes.clear();
    clear(s->emp_id);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("员工代号不存在!")});
    EXPECT_EQ(f(s, "emp_id")->asString(), QStringLiteral("E001"));
    EXPECT_EQ(s->emp_id->text(), QStringLiteral("E001"));
    // The store's code and name are filled, so that the post below can fail only on the keeper.
    type(s->stk_id, QStringLiteral("W1"));
    type(s->stk_name, QStringLiteral("成品仓"));
    // a keeper box emptied and not left: the save asks for a keeper
    s->emp_id->selectAll();
    TypeKey(s->emp_id, Qt::Key_Backspace);
    boxes.clear();
    s->Post->click();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("员工代号一定要输入!!")});
    // No store row was written by any of the refused steps.
    EXPECT_EQ(count(QStringLiteral("STK")), 0);
    delete s;

    // The process window has no earlier department, so the unknown D99 leaves the field null
    // rather than restoring a value.
    rights(QStringLiteral("234"));
    auto *p = open<Tpro>();
    p->Add->click();
    boxes.clear();
    type(p->dep_id, QStringLiteral("D99"));
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("部门代号不存在!")});
    EXPECT_TRUE(f(p, "dep_id")->isNull());
    type(p->dep_id, QStringLiteral("D01"));
    EXPECT_EQ(p->dep_name->text(), QStringLiteral("生产部"));
}

TEST_F(CodesTest, TheKeeperLookupOpensOnlyWhileEntering)
{
    rights(QStringLiteral("223"));
    exec(QStringLiteral("INSERT INTO STK (stk_id, stk_name, emp_id) VALUES ('W1', '成品仓', 'E001')"));
    auto *s = open<Tstk>();
    // In browse mode a double-click on the keeper box must open no lookup; the only search window
    // shown so far is the one the search itself used.
    search(s);
    emit s->emp_id->doubleClicked();
    EXPECT_TRUE(modals.shownClasses().filter(QStringLiteral("Tfind")).size() == 1);  // only the search itself
    s->Add->click();
    // Scripts the next modal: it runs the lookup, moves to E001 and double-clicks the grid, which
    // returns OK with that row picked.
    modals.onNext([](QWidget *x) {
        auto *f = static_cast<Tfind *>(x);
        f->goClick();
        EXPECT_TRUE(f->QuerySet->locate(QStringLiteral("emp_id"), QStringLiteral("E001")));
        f->DBGridDblClick();
        return int(mrOk);
    });
    emit s->emp_id->doubleClicked();
    EXPECT_EQ(s->emp_id->text(), QStringLiteral("E001"));
    // The lookup fills only the box's text; pushing it writes the code into the field.
    s->emp_id->pushText();
    EXPECT_EQ(f(s, "emp_id")->asString(), QStringLiteral("E001"));
}

// ------------------------------------------------------------------ save, cancel and delete

TEST_F(CodesTest, BatchWindowSavesCancelsAndDeletes)
{
    rights(QStringLiteral("211"));
    auto *w = open<Tdep>();
    w->Add->click();
    type(w->dep_id, QStringLiteral("D02"));
    type(w->dep_name, QStringLiteral("品管部"));
    type(w->tel_1, QStringLiteral("021-1234"));
    w->Post->click();
    // The telephone number is read back from the table, which shows that the post reached the
    // books.
    EXPECT_EQ(column(QStringLiteral("SELECT tel_1 FROM DEP WHERE dep_id = 'D02'")), QStringLiteral("021-1234"));
    // cancelling after several edits restores the record as it was read
    w->Modify->click();
    type(w->dep_name, QStringLiteral("别的"));
    type(w->address, QStringLiteral("某地"));
    w->Cancel->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(f(w, "dep_name")->asString(), QStringLiteral("品管部"));
    EXPECT_TRUE(f(w, "address")->isNull());
    EXPECT_EQ(w->dep_name->text(), QStringLiteral("品管部"));
    // No changes nothing
    boxes.answerNext(mrNo);
    // The delete asks for confirmation. Answered "no", the row stays.
    w->Delete->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("是否确定要删除这笔资料？"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Confirmation);
    EXPECT_EQ(count(QStringLiteral("DEP"), QStringLiteral("dep_id = 'D02'")), 1);
    // With no answer scripted this time, the second confirmation lets the delete through; the row
    // is gone and the window is in mode "d".
    w->Delete->click();
    EXPECT_EQ(count(QStringLiteral("DEP"), QStringLiteral("dep_id = 'D02'")), 0);
    EXPECT_EQ(w->mode, QStringLiteral("d"));
}

TEST_F(CodesTest, ACodeTakenMeanwhileFailsTheSaveAndTheEntryStays)
{
    rights(QStringLiteral("211"));
    auto *w = open<Tdep>();
    w->Add->click();
    type(w->dep_id, QStringLiteral("D05"));
    type(w->dep_name, QStringLiteral("品管部"));
    // another workstation saves the same code between the test and the save
    auto other = secondConnection();
    // The other connection's insert commits before this window posts, so the key clash can only
    // show at the post itself.
    other->execute(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D05', '别人的')"));
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机存档失败 !!\n该代号已经存在，请换一个代号。"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    // The failed post keeps the window in add mode with everything typed, so the clerk needs to
    // correct only the code.
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(w->dep_name->text(), QStringLiteral("品管部"));
    // corrected, it saves
    type(w->dep_id, QStringLiteral("D06"));
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT dep_name FROM DEP WHERE dep_id = 'D06'")), QStringLiteral("品管部"));
    // The row the other workstation saved is left as it wrote it.
    EXPECT_EQ(column(QStringLiteral("SELECT dep_name FROM DEP WHERE dep_id = 'D05'")), QStringLiteral("别人的"));
}

// Another workstation changed the record this clerk is changing: his save is refused,
// the status bar says the record is still being changed, and 放弃 then shows the
// record as the books hold it.
TEST_F(CodesTest, CancelAfterASaveRefusedForAnotherWorkstationsChangeShowsWhatIsStored)
{
    rights(QStringLiteral("211"));
    auto *w = open<Tdep>();
    w->Add->click();
    type(w->dep_id, QStringLiteral("D02"));
    type(w->dep_name, QStringLiteral("品管部"));
    w->Post->click();
    w->Modify->click();
    type(w->dep_name, QStringLiteral("我的"));
    // The other connection changes the name after this clerk's modify began, so his post meets a
    // row that no longer matches what he read.
    secondConnection()->execute(QStringLiteral("UPDATE DEP SET dep_name = '别人的' WHERE dep_id = 'D02'"));
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机存档失败 !!\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。")});
    EXPECT_EQ(w->mode, QStringLiteral("m"));
    // Status panel 5 still reads the modify mode, since the entry was not dropped.
    EXPECT_EQ(w->status(5), QStringLiteral("修改模式"));
    w->Cancel->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // Cancel adds no message of its own; the single message is the one from the refused post.
    EXPECT_EQ(boxes.shown().size(), 1) << boxes.lastText().toStdString();
    // Cancel reads the record again, so the field, the box and the table all show the other
    // workstation's name.
    EXPECT_EQ(f(w, "dep_name")->asString(), QStringLiteral("别人的"));
    EXPECT_EQ(w->dep_name->text(), QStringLiteral("别人的"));
    EXPECT_EQ(column(QStringLiteral("SELECT dep_name FROM DEP WHERE dep_id = 'D02'")), QStringLiteral("别人的"));
}

TEST_F(CodesTest, ADeleteTheServerRefusesRestoresTheRow)
{
    rights(QStringLiteral("211"));
    auto *w = open<Tdep>();
    search(w, QStringLiteral("D01"));
    ASSERT_EQ(w->dep->recordCount(), 1);
    // another workstation removed it meanwhile: the delete touches no row and fails
    exec(QStringLiteral("DELETE FROM DEP WHERE dep_id = 'D01'"));
    boxes.clear();
    w->Delete->click();
    // The first message is the delete confirmation (accepted by default); the second is the
    // server's refusal.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("主机删除失败 !!\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。"));
    EXPECT_EQ(boxes.shown()[1].type, MsgType::Error);
    // The record stays in the data set with nothing pending, as if no delete had been tried.
    EXPECT_EQ(w->dep->recordCount(), 1);
    EXPECT_EQ(f(w, "dep_id")->asString(), QStringLiteral("D01"));
    EXPECT_FALSE(w->dep->updatesPending());
}

TEST_F(CodesTest, OptimisticWindowsWriteAtOnceAndATakenCodeFailsTheSave)
{
    rights(QStringLiteral("202"));
    exec(QStringLiteral("INSERT INTO SEN (sen_id, name1) VALUES ('S1', '月结30天')"));
    auto *w = open<Tsen>();
    w->Add->click();
    // This window has no duplicate test while typing, so no message may appear before the post.
    type(w->sen_id, QStringLiteral("s1"));  // no test while typing: the table's key refuses it
    type(w->name1, QStringLiteral("现金"));
    EXPECT_TRUE(boxes.shown().isEmpty());
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机存档失败 !!\n该代号已经存在，请换一个代号。"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    // The failed post keeps add mode and the typed name, and the corrected code then saves; the
    // stored S1 keeps its own name.
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(w->name1->text(), QStringLiteral("现金"));
    type(w->sen_id, QStringLiteral("S2"));
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT name1 FROM SEN WHERE sen_id = 'S2'")), QStringLiteral("现金"));
    EXPECT_EQ(column(QStringLiteral("SELECT name1 FROM SEN WHERE sen_id = 'S1'")), QStringLiteral("月结30天"));
    // a modification is written with the post; the delete reaches the server at once
    w->Modify->click();
    type(w->name1, QStringLiteral("现金付款"));
    w->Post->click();
    EXPECT_EQ(column(QStringLiteral("SELECT name1 FROM SEN WHERE sen_id = 'S2'")), QStringLiteral("现金付款"));
    // The delete reaches the server at once, leaving only S1 in the table.
    w->Delete->click();
    EXPECT_EQ(count(QStringLiteral("SEN")), 1);
}

TEST_F(CodesTest, CopyCarriesItsColumnsIntoANewRecordWithoutTheKey)
{
    rights(QStringLiteral("223"));
    exec(QStringLiteral("INSERT INTO STK (stk_id, stk_name, emp_id, tel_1, address) VALUES ('W1', '成品仓', 'E001', '123', '仓库路')"));
    auto *w = open<Tstk>();
    search(w);
    // Copying switches to mode "c" with the data set inserting a new record: every column of the
    // current store is carried over except its code.
    w->copyClick();  // the tool bar never shows this button
    EXPECT_EQ(w->mode, QStringLiteral("c"));
    EXPECT_EQ(w->stk->state(), DataSetState::Insert);
    EXPECT_TRUE(f(w, "stk_id")->isNull());
    EXPECT_EQ(f(w, "stk_name")->asString(), QStringLiteral("成品仓"));
    EXPECT_EQ(f(w, "emp_id")->asString(), QStringLiteral("E001"));
    EXPECT_EQ(f(w, "address")->asString(), QStringLiteral("仓库路"));
    type(w->stk_id, QStringLiteral("W2"));
    w->Post->click();
    // Two rows now share the address: the original and the copy saved as W2.
    EXPECT_EQ(count(QStringLiteral("STK"), QStringLiteral("address = '仓库路'")), 2);
}

TEST_F(CodesTest, CategoryPricingPageIsCarriedButNotShown)
{
    rights(QStringLiteral("222"));
    exec(QStringLiteral("INSERT INTO GLO (glo_id, name1, pro_off, profit_01) VALUES ('G1', '成品', '1', 12.5)"));
    auto *w = open<Tglo>();
    // The pricing page exists but is hidden from the tab bar.
    EXPECT_FALSE(w->pgc_main->isTabVisible(w->pgc_main->indexOf(w->tbl_main_2)));
    search(w);
    // The drop list shows the stored code joined to its label.
    EXPECT_EQ(w->pro_off->currentText(), QStringLiteral("1_毛利方式"));
    w->Modify->click();
    type(w->name2, QStringLiteral("成品类"));
    w->Post->click();
    // Posting a change to another field leaves the hidden pricing columns exactly as stored.
    EXPECT_EQ(column(QStringLiteral("SELECT pro_off FROM GLO WHERE glo_id = 'G1'")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT profit_01 FROM GLO WHERE glo_id = 'G1'")).toDouble(), 12.5);
}

// ------------------------------------------------------------------ the company record

TEST_F(CodesTest, CompanySaveStampsTheEntryAndCopiesTheShortName)
{
    rights(QStringLiteral("206"));
    auto *w = open<Tcom>();
    EXPECT_TRUE(w->Panel1->isHidden());  // only the two edit pages
    EXPECT_EQ(w->pgc_main->tabText(0), QStringLiteral("抬头资料"));
    EXPECT_EQ(w->pgc_main->tabText(1), QStringLiteral("公司资料"));
    w->Add->click();
    // Typing the code copies nothing into the Chinese name; only the short name typed next is
    // copied there.
    type(w->com_id, QStringLiteral("c1"));
    EXPECT_TRUE(f(w, "name_ch")->isNull());  // the code copies nothing
    type(w->com_name, QStringLiteral("维达"));
    EXPECT_EQ(f(w, "name_ch")->asString(), QStringLiteral("维达"));
    type(w->add_ch1, QStringLiteral("香港九龙"));
    type(w->tel_2, QStringLiteral("0755-1"));
    // The post stamps the entry with the clerk's name and the time of entry, both in the table and
    // in the window.
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT key_man FROM COM WHERE com_id = 'C1'")), QStringLiteral("CLERK"));
    EXPECT_EQ(column(QStringLiteral("SELECT name_ch || add_ch1 || tel_2 FROM COM")), QStringLiteral("维达香港九龙0755-1"));
    EXPECT_EQ(f(w, "key_date")->asDateTime(), QDateTime(QDate(2024, 5, 6), QTime(10, 30)));
    EXPECT_EQ(w->key_man->text(), QStringLiteral("CLERK"));
}

TEST_F(CodesTest, CompanyApprovalAndWithdrawalLeaveTheirButtons)
{
    rights(QStringLiteral("206"));
    exec(QStringLiteral("INSERT INTO COM (com_id, com_name) VALUES ('C1', '维达')"));
    auto *w = open<Tcom>();
    search(w);
    EXPECT_EQ(approvalButtons(w), QStringLiteral("11010"));  // modify, delete, approve
    // Approving sets the approval flag and the approver's name in one step, and switches the
    // buttons without leaving browse mode.
    w->post_b->click();
    EXPECT_EQ(column(QStringLiteral("SELECT post || post_man FROM COM")), QStringLiteral("1CLERK"));
    EXPECT_EQ(approvalButtons(w), QStringLiteral("00101"));  // print and withdraw
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // Moving the clock to a later time makes the withdrawal's time tell apart from the approval's.
    Env::setClock([] { return QDateTime(QDate(2024, 5, 7), QTime(9, 0)); });
    // Withdrawing clears the flag but keeps the approver's name, and stamps the approval date with
    // the new time.
    w->post_o->click();
    EXPECT_EQ(column(QStringLiteral("SELECT post || post_man FROM COM")), QStringLiteral("0CLERK"));
    EXPECT_EQ(f(w, "post_date")->asDateTime(), QDateTime(QDate(2024, 5, 7), QTime(9, 0)));
    EXPECT_EQ(approvalButtons(w), QStringLiteral("11010"));
    EXPECT_TRUE(boxes.shown().isEmpty());
    delete w;

    // without the cancel right an approved record cannot be withdrawn
    rights(QStringLiteral("206"), QStringLiteral("YYYYYYNY"));
    exec(QStringLiteral("UPDATE COM SET post = '1'"));
    w = open<Tcom>();
    search(w);
    EXPECT_EQ(approvalButtons(w), QStringLiteral("00100"));
}

TEST_F(CodesTest, MailPasswordsAreMaskedAndNeverStored)
{
    rights(QStringLiteral("206"));
    // A password is stored in the row before the window opens, to show that the box never loads
    // it.
    exec(QStringLiteral("INSERT INTO COM (com_id, com_name, password1) VALUES ('C1', '维达', 'plain-old')"));
    auto *w = open<Tcom>();
    EXPECT_EQ(w->password1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->password2->echoMode(), QLineEdit::Password);
    search(w);
    EXPECT_TRUE(w->password1->text().isEmpty());  // never shown
    EXPECT_FALSE(w->password1->isEnabled());
    // the search window neither offers nor shows them
    for (const char *p : {"password1", "password2"}) EXPECT_FALSE(f(w, p)->visible()) << p;
    w->Modify->click();
    EXPECT_TRUE(w->password1->isEnabled());
    w->password1->setText(QStringLiteral("s3cret"));
    w->password2->setText(QStringLiteral("s3cret2"));
    // The post writes NULL to both password columns, the one stored before included, and leaves
    // the box empty and disabled once more.
    w->Post->click();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT password1 FROM COM")).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT password2 FROM COM")).isNull());
    EXPECT_TRUE(w->password1->text().isEmpty());
    EXPECT_FALSE(w->password1->isEnabled());
}

TEST_F(CodesTest, CompanyLogoLoadsWholeAndClearsOnlyWhileEntering)
{
    rights(QStringLiteral("206"));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/logo.bmp");
    // The helper writes a small picture to the path and returns the file's bytes, which the field
    // must hold exactly.
    const QByteArray bytes = writePicture(path, QSize(8, 6), Qt::red);
    ASSERT_FALSE(bytes.isEmpty());

    auto *w = open<Tcom>();
    EXPECT_EQ(TmasterForm::PictureFilters().first(), QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"));
    w->Add->click();
    type(w->com_id, QStringLiteral("C1"));
    type(w->com_name, QStringLiteral("维达"));
    // The file dialog is scripted before the double-click that opens it.
    choosePicture(path);
    dblClick(w->image);
    EXPECT_EQ(f(w, "image")->asBytes(), bytes);
    EXPECT_FALSE(w->image->pixmap().isNull());
    w->Post->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT image FROM COM")).toByteArray(), bytes);

    // in browse mode the clear button does nothing, and a chosen file meets the data set's refusal
    w->clear_b->click();
    EXPECT_FALSE(f(w, "image")->isNull());
    boxes.clear();
    // Loading a picture in browse mode meets the data set's refusal as a single error, and the
    // data set stays in browse.
    choosePicture(path);
    dblClick(w->image);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].type, MsgType::Error);
    EXPECT_EQ(w->com->state(), DataSetState::Browse);

    // In modify mode the clear empties the field, and the post writes NULL to the column.
    w->Modify->click();
    w->clear_b->click();
    EXPECT_TRUE(f(w, "image")->isNull());
    w->Post->click();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT image FROM COM")).isNull());
}

TEST_F(CodesTest, FoundationDateButtonWorksOnlyWhileEntering)
{
    rights(QStringLiteral("206"));
    exec(QStringLiteral("INSERT INTO COM (com_id, com_name) VALUES ('C1', '维达')"));
    auto *w = open<Tcom>();
    search(w);
    const int before = modals.shownClasses().size();
    // In browse mode the date button opens no dialog, so the count of modals does not change.
    w->setup_b->click();
    EXPECT_EQ(modals.shownClasses().size(), before);
    w->Modify->click();
    // The date dialog's answer is scripted before the click that opens it; the chosen date is
    // stored at midnight.
    chooseDate(QDate(2001, 2, 3));
    w->setup_b->click();
    EXPECT_EQ(modals.shownClasses().last(), QStringLiteral("Tdateget"));
    EXPECT_EQ(f(w, "setup")->asDateTime(), QDateTime(QDate(2001, 2, 3), QTime(0, 0)));
    w->Post->click();
    // After the post the box shows the date as year/month/day with slashes.
    EXPECT_EQ(w->setup->text(), QStringLiteral("2001/02/03"));
}

// ------------------------------------------------------------------ the menu

TEST_F(CodesTest, EachWindowOpensFromItsMenuItemWithItsFunctionCode)
{
    QTemporaryDir dir;
    // The program's paths point into a temporary folder so that any files the main window writes
    // stay inside it; the quitter is set to do nothing so that no step can end the test process.
    AppMsg.AppPath = dir.path() + QStringLiteral("/");
    AppMsg.BmpPath = AppMsg.AppPath + QStringLiteral("bmp/");
    AppMsg.DbName = QStringLiteral("velta_x");
    Env::setQuitter([] {});
    RegisterMasterWindows();  // the program's own list
    struct Case { const char *item, *cls, *code, *caption; } cases[] = {
        {"cur_m", "Tcur", "201", "币别资料"}, {"sen_m", "Tsen", "202", "收付条文"}, {"com_m", "Tcom", "206", "公司资料"},
        {"dep_m", "Tdep", "211", "部门资料"}, {"emp_m", "Temp", "212", "员工资料"}, {"mak_m", "Tmak", "214", "厂商资料"},
        {"uni_m", "Tuni", "221", "单位资料"}, {"glo_m", "Tglo", "222", "类别资料"}, {"stk_m", "Tstk", "223", "库位资料"},
        {"nut_m", "Tnutrition", "232", "营养成份"}, {"prc_m", "Tpro", "234", "工序资料"}, {"mou_m", "Tmou", "236", "工模资料"},
        {"cus_m", "Tcus", "231", "客户资料"},
    };
    // Every function code is granted before the cache is loaded and the main window is built.
    for (const Case &c : cases) rights(QLatin1String(c.code));
    LoadCache();
    auto *main = new Tmdi(nullptr);
    main->create();
    main->Activate();
    EXPECT_FALSE(main->item(QStringLiteral("nut_m"))->isVisible());  // reached by no user action
    for (const Case &c : cases) {
        QAction *item = main->item(QLatin1String(c.item));
        ASSERT_TRUE(item) << c.item;
        // A visible item is triggered as a clerk triggers it; a hidden one is opened through the
        // factory registered for its class.
        if (item->isVisible()) {
            EXPECT_TRUE(item->isEnabled()) << c.item;
            item->trigger();
        } else {
            WindowFor(QLatin1String(c.cls))(main);  // what the hidden item would open
        }
        // The window is found by its class and must carry its own function code and caption, and
        // have Add and Search enabled.
        auto *w = qobject_cast<Ttwo *>(FindOpenForm(c.cls));
        ASSERT_TRUE(w) << c.cls;
        EXPECT_EQ(w->FunCode, QLatin1String(c.code));
        EXPECT_EQ(w->caption(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(w->Add->isEnabled() && w->Search->isEnabled()) << c.cls;
    }
    // One sub-window for each case, so no item opened a window twice or opened none at all.
    EXPECT_EQ(main->mdiArea->subWindowList().size(), int(std::size(cases)));
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    delete main;
    // The default quitter is put back for the tests that follow.
    Env::setQuitter(nullptr);
}

} // namespace
