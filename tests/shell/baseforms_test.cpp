// The base data-entry forms driven end to end through small windows on real tables,
// and the search, lookup, date and number dialogs.

#include "books_fixture.h"

#include <datamodules.h>
#include <dateget_unit.h>
#include <find_unit.h>
#include <number_unit.h>
#include <pub_unit.h>
#include <two_unit.h>
#include <db/errors.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

namespace {

// A master window without a "post" column: units.
class Tunit_probe : public Ttwo {
public:
    // Builds a single-table window: one DataSet over UNI is handed to both DS and DS1, so the
    // master and the detail side of Ttwo see the same rows. Its two edits are bound through DS.
    // UNI has no "post" column, which UpdateButtonsFollowsRightsAndApproval relies on to show that
    // the approval and conversion buttons then keep whatever state they had.
    explicit Tunit_probe(QWidget *owner) : Ttwo(owner)
    {
        uni = new DataSet(this, cache->conn);
        uni->setObjectName(QStringLiteral("uni"));
        uni->setSql(QStringLiteral("select * from UNI"));
        // DS and DS1 share one set here. In the document window they differ, with a header on DS
        // and lines on DS1.
        DS->setDataSet(uni);
        DS1->setDataSet(uni);
        uni_id = new DbEdit(pan_main_1);
        uni_id->bind(DS, QStringLiteral("uni_id"));
        name1 = new DbEdit(pan_main_1);
        name1->bind(DS, QStringLiteral("name1"));
    }
    DataSet *uni;
    DbEdit *uni_id, *name1;

protected:
    // FunCode is set before the base FormCreate runs. The rights that tests store under "221" are
    // what right_a, right_m and the tool-bar buttons then reflect, so the code has to be in place
    // first.
    void FormCreate() override
    {
        FunCode = QStringLiteral("221");
        Ttwo::FormCreate();
    }
};

// A document window on orders, using the shared frames.
class Tdoc_probe : public Ttwo {
public:
    // Builds a header-and-lines window over ORD_M and ORD_D. The doc structure tells the shared
    // Doc* helpers which set is the header, which holds the lines, which field carries the key and
    // which the date. It also names the statement templates they use to reload a document and to
    // number a new one.
    explicit Tdoc_probe(QWidget *owner) : Ttwo(owner)
    {
        ord_m = new DataSet(this, cache->conn);
        ord_m->setObjectName(QStringLiteral("ord_m"));
        ord_m->setSql(QStringLiteral("select * from ORD_M"));
        ord_d = new DataSet(this, cache->conn);
        ord_d->setObjectName(QStringLiteral("ord_d"));
        ord_d->setSql(QStringLiteral("select * from ORD_D"));
        DS->setDataSet(ord_m);
        DS1->setDataSet(ord_d);
        doc.header = ord_m;
        doc.lines = ord_d;
        // The key field also has to be on ORD_D. DocumentSavedNumberedAndLinesWritten counts lines
        // by ord_m_id after a save.
        doc.keyField = QStringLiteral("ord_m_id");
        doc.dateField = QStringLiteral("ord_m_time");
        doc.headerTemplate = sel_ORD_M;
        doc.linesTemplate = sel_ORD_D;
        // like_ORD_M numbers new headers. In DocumentSavedNumberedAndLinesWritten a stored key
        // ending ...0041 makes the saved one end ...0042.
        doc.numberTemplate = like_ORD_M;
        // Every move on the header calls HeaderScrolled, so the lines and buttons follow the
        // current document.
        ord_m->afterScroll = [this](DataSet *) { HeaderScrolled(); };
        // The lines are removed before their header is deleted. That is why a confirmed Delete
        // leaves ORD_D empty as well as ORD_M.
        ord_m->beforeDelete = [this](DataSet *) { DeleteAll(ord_d); };
        // b4 is the only conversion button given a caption, and
        // OnlyConversionButtonsWithACaptionAreShown expects it to be the only one shown.
        b4->setText(QStringLiteral("出货"));
        cus_id = new DbEdit(pan_main_1);
        cus_id->bind(DS, QStringLiteral("cus_id"));
    }
    DataSet *ord_m, *ord_d;
    DbEdit *cus_id;

    // DocAdd opens a new header first; only then can its date be stamped with today at midnight.
    void AddClick() override
    {
        DocAdd();
        ord_m->fieldByName(QStringLiteral("ord_m_time"))->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
    }
    void ModifyClick() override { DocModify(); }
    void DeleteClick() override { DocDelete(); }
    void SearchClick() override { DocSearch(); }
    void CancelClick() override { DocCancel(); }
    // DocSave runs the lambda as a check before writing. With an empty cus_id it warns and calls
    // Abort(). The save then stops with nothing written and the window stays in mode "a", as
    // DocumentSavedNumberedAndLinesWritten shows.
    void PostClick() override
    {
        DocSave([this] {
            if (ord_m->fieldByName(QStringLiteral("cus_id"))->asString().isEmpty()) {
                MessageDlg(QStringLiteral("客户代号一定要输入!!"), MsgType::Warning, mbOK);
                Abort();
            }
        });
    }
    // true approves the current document (post becomes '1'); the false below withdraws the
    // approval (post back to '0').
    void post_bClick() override { DocApprove(true); }
    void post_oClick() override { DocApprove(false); }

protected:
    void FormCreate() override
    {
        FunCode = QStringLiteral("303");
        Ttwo::FormCreate();
    }
};

// Fixture for every case here: BooksTest supplies the tables and helpers, and each window opened
// is kept so TearDown can free it.
class BaseFormsTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        // The user id set here is what the saves and approvals below write into key_man and
        // post_man.
        AppMsg.UserId = QStringLiteral("CLERK");
        // SortOrder is shared by every list's title clicks. Clearing it gives each case the same
        // starting direction.
        OtherMsg.SortOrder.clear();
    }
    void TearDown() override
    {
        // Both pointers start as nullptr, so deleting a window that was never opened does nothing.
        delete unit;
        delete docw;
        // Hooks installed by a case are reset, so the next case reads the real lock keys and
        // clock.
        Env::setLockKeyProvider(nullptr);
        Env::setClock(nullptr);
        BooksTest::TearDown();
    }
    Tunit_probe *openUnits()
    {
        unit = new Tunit_probe(nullptr);
        unit->create();
        return unit;
    }
    Tdoc_probe *openDocs()
    {
        docw = new Tdoc_probe(nullptr);
        docw->create();
        return docw;
    }
    // Packs the enabled state of twelve buttons into a string of '1' and '0' in this order. The
    // column comments above the expected strings follow the same order.
    QString enabled(Ttwo *w)
    {
        return testing_support::enabledFlags({w->Add, w->Modify, w->Delete, w->Print, w->Search, w->first, w->Cancel, w->Post,
                                              w->Exit, w->post_b, w->post_o, w->b4});
    }

    Tunit_probe *unit = nullptr;
    Tdoc_probe *docw = nullptr;
    // boxes records and answers message boxes; modals gives each modal window a scripted handler
    // in place of a real user.
    ScriptedMessages boxes;
    ScriptedModals modals;
};

TEST_F(BaseFormsTest, RightsAreExactCapitalY)
{
    // Only an exact capital Y grants a right. The lowercase second letter leaves right_m off even
    // though the letters around it are Y.
    rights(QStringLiteral("221"), QStringLiteral("YyYYNYYY"));
    openUnits();
    EXPECT_TRUE(unit->right_a);
    EXPECT_FALSE(unit->right_m);   // "y" grants nothing
    EXPECT_FALSE(unit->right_f);
    EXPECT_TRUE(unit->right_other);
    EXPECT_TRUE(unit->Add->isEnabled());
    EXPECT_FALSE(unit->Search->isEnabled());
    // The unit window gives b1..b4 no caption, and a button without one is hidden whatever the
    // rights say.
    for (QPushButton *b : {unit->b1, unit->b2, unit->b3, unit->b4}) EXPECT_TRUE(b->isHidden());  // no caption: hidden
}

// The tool bar's pictures are made once for every window: a window asking the style
// for its own copies would decode each picture again.
TEST_F(BaseFormsTest, WindowsShareTheirToolBarPictures)
{
    openUnits();
    openDocs();
    EXPECT_FALSE(unit->Add->icon().isNull());
    // The same cacheKey on two windows means both hold one shared picture. The inequality below
    // shows that different buttons still get different pictures.
    EXPECT_EQ(unit->Add->icon().cacheKey(), docw->Add->icon().cacheKey());
    EXPECT_EQ(unit->Post->icon().cacheKey(), docw->Post->icon().cacheKey());
    EXPECT_NE(unit->Add->icon().cacheKey(), unit->Post->icon().cacheKey());
}

TEST_F(BaseFormsTest, OnlyConversionButtonsWithACaptionAreShown)
{
    rights(QStringLiteral("303"), QStringLiteral("YYYYYYYY"));
    openDocs();
    openUnits();
    // isVisible is only true once the window itself is shown, unlike the isHidden check in
    // RightsAreExactCapitalY, so both windows are shown first.
    docw->show();
    unit->show();
    ASSERT_TRUE(docw->isVisible());
    EXPECT_FALSE(docw->b1->isVisible());
    EXPECT_FALSE(docw->b2->isVisible());
    EXPECT_FALSE(docw->b3->isVisible());
    EXPECT_TRUE(docw->b4->isVisible());   // "出货"
    for (QPushButton *b : {unit->b1, unit->b2, unit->b3, unit->b4}) EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    // the approval buttons are there on both
    EXPECT_TRUE(docw->post_b->isVisible());
    EXPECT_TRUE(unit->post_b->isVisible());
}

TEST_F(BaseFormsTest, NoRightsRowLeavesOnlyExit)
{
    openUnits();
    // With no rights row stored for "221", only the ninth flag, Exit, stays on.
    EXPECT_EQ(enabled(unit), QStringLiteral("000000001000"));
}

TEST_F(BaseFormsTest, UpdateButtonsFollowsRightsAndApproval)
{
    rights(QStringLiteral("303"), QStringLiteral("YYYYYYYY"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, post) VALUES ('A1', '1')"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, post) VALUES ('A2', '0')"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('A3')"));
    openDocs();
    // closed: nothing changes
    const QString before = enabled(docw);
    // The set is still closed, so UpdateButtons leaves every button as it found it.
    docw->UpdateButtons();
    EXPECT_EQ(enabled(docw), before);
    // Trace of the expected strings: an empty result allows only Add, Search and Exit. Approved A1
    // loses Modify and Delete but gains Print, post_o and b4. A2 ('0') and A3 (no post value) both
    // get Modify, Delete and post_b, so a missing value counts as not approved.
    struct Case { const char *sql; const char *buttons; } cases[] = {
        // Add Modify Delete Print Search first Cancel Post Exit post_b post_o b4
        {"select * from ORD_M where 1=2", "100010001000"},
        {"select * from ORD_M where ord_m_id='A1'", "100111001011"},
        {"select * from ORD_M where ord_m_id='A2'", "111011001100"},
        {"select * from ORD_M where ord_m_id='A3'", "111011001100"},
    };
    for (const auto &c : cases) {
        OpenSQL(docw->ord_m, QLatin1String(c.sql));
        docw->UpdateButtons();
        EXPECT_EQ(enabled(docw).toStdString(), std::string(c.buttons)) << c.sql;
    }
    // without a "post" field approval and conversion keep their states
    rights(QStringLiteral("221"), QStringLiteral("YNYNYYYY"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('KG')"));
    openUnits();
    // post_b is forced on by hand. The expected string still has it on, showing UpdateButtons
    // leaves it alone on a set without "post".
    unit->post_b->setEnabled(true);
    OpenSQL(unit->uni, QStringLiteral("select * from UNI"));
    unit->UpdateButtons();
    // Modify and Print are off here because the rights string has N in their places.
    EXPECT_EQ(enabled(unit), QStringLiteral("101011001100"));
}

TEST_F(BaseFormsTest, EditingLeavesOnlyCancelAndPost)
{
    rights(QStringLiteral("221"), QStringLiteral("YYYYYYYY"));
    rights(QStringLiteral("303"), QStringLiteral("YYYYYYYY"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('KG')"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('PC')"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, post) VALUES ('A1', '0')"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, post) VALUES ('A2', '0')"));
    openUnits();
    openDocs();
    // The same checks run on a window without approval and on a document window. Each run reopens
    // the set so every action starts from browse.
    struct Window { Ttwo *w; DataSet *ds; const char *sql; } windows[] = {
        {unit, unit->uni, "select * from UNI order by uni_id"},
        {docw, docw->ord_m, "select * from ORD_M order by ord_m_id"},
    };
    // every button but Cancel and Post is off while editing, the navigation and the tool bar's Exit included
    auto others = [](Ttwo *w) { return testing_support::enabledFlags({w->copy, w->prior, w->next, w->last}); };
    for (const Window &x : windows) {
        for (QToolButton *action : {x.w->Add, x.w->copy, x.w->Modify}) {
            // Window class plus button name labels each failure, since the loop repeats the same
            // expectations.
            const std::string what = x.w->metaObject()->className() + std::string(" ") + action->objectName().toStdString();
            OpenSQL(x.ds, QLatin1String(x.sql));
            x.w->UpdateButtons();
            // next and last are turned on by hand so the expectation below shows that entering
            // edit turns them off. Otherwise they could simply have been off already.
            x.w->next->setEnabled(true);   // as after a step back through the rows
            x.w->last->setEnabled(true);
            ASSERT_TRUE(action->isEnabled()) << what;
            ASSERT_TRUE(x.w->Exit->isEnabled()) << what;
            ASSERT_TRUE(x.w->Delete->isEnabled()) << what;
            action->click();
            // Add Modify Delete Print Search first Cancel Post Exit post_b post_o b4
            EXPECT_EQ(enabled(x.w).toStdString(), std::string("000000110000")) << what;
            EXPECT_EQ(others(x.w).toStdString(), std::string("0000")) << what;
            // After Cancel, Exit is back and Post is gone, so the window is in browse again.
            x.w->Cancel->click();
            EXPECT_TRUE(x.w->Exit->isEnabled()) << what;
            EXPECT_FALSE(x.w->Post->isEnabled()) << what;
        }
    }
}

TEST_F(BaseFormsTest, TypingInBrowseChangesNothingAndShowsNothing)
{
    rights(QStringLiteral("221"), QStringLiteral("YYYYYYYY"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤')"));
    openUnits();
    OpenSQL(unit->uni, QStringLiteral("select * from UNI"));
    unit->name1->setFocus();
    TypeKey(unit->name1, Qt::Key_X, QStringLiteral("x"));
    // In browse the typed key is dropped. The set is not put into edit, the text is unchanged, and
    // no message box appears.
    EXPECT_EQ(unit->uni->state(), DataSetState::Browse);
    EXPECT_EQ(unit->name1->text(), QStringLiteral("公斤"));
    EXPECT_TRUE(boxes.shown().isEmpty());
    // in modify mode the same key goes through, in capitals
    unit->ModifyClick();
    EditNoRights(unit->uni);
    TypeKey(unit->name1, Qt::Key_End);
    TypeKey(unit->name1, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(unit->name1->text(), QStringLiteral("公斤X"));
    // Posting writes the edited text back to the field.
    unit->uni->post();
    EXPECT_EQ(unit->uni->fieldByName(QStringLiteral("name1"))->asString(), QStringLiteral("公斤X"));
}

TEST_F(BaseFormsTest, NavigationMessagesAtBothEnds)
{
    rights(QStringLiteral("221"), QStringLiteral("YYYYYYYY"));
    for (const char *u : {"A", "B"}) exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('%1')").arg(QLatin1String(u)));
    openUnits();
    OpenSQL(unit->uni, QStringLiteral("select * from UNI order by uni_id"));
    // Two rows, A then B: the first next lands on B with no message. The second next is already at
    // the end, so it reports that and turns off next and last.
    unit->nextClick();
    EXPECT_TRUE(unit->status(0).isEmpty());
    unit->nextClick();
    EXPECT_EQ(unit->status(0), QStringLiteral("已经是最後一笔资料!"));
    EXPECT_FALSE(unit->next->isEnabled());
    EXPECT_FALSE(unit->last->isEnabled());
    // firstClick reports being at the first row and turns first off. It turns next back on, and
    // the window stays in mode "n".
    unit->firstClick();
    EXPECT_EQ(unit->status(0), QStringLiteral("已经是第一笔资料!"));
    EXPECT_FALSE(unit->first->isEnabled());
    EXPECT_TRUE(unit->next->isEnabled());
    EXPECT_EQ(unit->mode, QStringLiteral("n"));
    // Cancel clears the message panel. The position panel (6) stays empty until a move fills it,
    // here "2/2", meaning row 2 of 2.
    unit->CancelClick();
    EXPECT_TRUE(unit->status(0).isEmpty());
    EXPECT_EQ(unit->status(6), QString());
    unit->lastClick();
    EXPECT_EQ(unit->status(6), QStringLiteral("2/2"));
}

TEST_F(BaseFormsTest, TitleClicksShareOneSortDirection)
{
    for (const char *u : {"B", "A", "C"}) exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('%1')").arg(QLatin1String(u)));
    openUnits();
    OpenSQL(unit->uni, QStringLiteral("select * from UNI"));
    Field *id = unit->uni->fieldByName(QStringLiteral("uni_id"));
    // Each title click toggles the single shared direction: the first click sorts ascending (A
    // first) and the second descending (C first).
    unit->DBGridExtTitleClick(id);
    unit->uni->first();
    EXPECT_EQ(id->asString(), QStringLiteral("A"));
    unit->DBGridExtTitleClick(id);
    unit->uni->first();
    EXPECT_EQ(id->asString(), QStringLiteral("C"));
    // a click in the search window in between flips the direction for everyone
    Tfind f(nullptr);
    f.QuerySet = unit->uni;
    // The search window's click toggles the same shared value, from descending to " ASC". The unit
    // window's next click toggles it again to descending, so C is still first.
    f.DBGridTitleClick(id);
    EXPECT_EQ(OtherMsg.SortOrder, QStringLiteral(" ASC"));
    unit->DBGridExtTitleClick(id);
    unit->uni->first();
    EXPECT_EQ(id->asString(), QStringLiteral("C"));
}

TEST_F(BaseFormsTest, LockKeysShowInTheStatusBar)
{
    // Only Caps and Insert report on. Keys reported off show spaces instead of a label, here three
    // and six wide.
    Env::setLockKeyProvider([](Env::LockKey k) { return k == Env::LockKey::Caps || k == Env::LockKey::Insert; });
    openUnits();
    EXPECT_EQ(unit->status(1), QStringLiteral("   "));
    EXPECT_EQ(unit->status(2), QStringLiteral("CAP"));
    EXPECT_EQ(unit->status(3), QStringLiteral("      "));
    EXPECT_EQ(unit->status(4), QStringLiteral("INSERT"));
}

TEST_F(BaseFormsTest, ShowFindSearchesWithEachConditionAndAQuote)
{
    for (const char *u : {"O'NEIL", "OAK", "PEN", "O'NE"})
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('%1', 'n')").arg(quoted(QLatin1String(u))));
    DataSet *ds = m0->uni;
    // kind is the condition's index: 0 is equal, 1 matches a leading part (an empty value matches
    // all), and 2 excludes the value. Results come back in key order, where the quote sorts before
    // letters. The last value has quotes inside it; it is matched as a whole value, finds nothing,
    // and leaves the table at four rows.
    struct Case { int kind; const char *value; QStringList expect; } cases[] = {
        {0, "O'NEIL", {"O'NEIL"}},
        {1, "O'NE", {"O'NE", "O'NEIL"}},
        {2, "OAK", {"O'NE", "O'NEIL", "PEN"}},
        {1, "", {"O'NE", "O'NEIL", "OAK", "PEN"}},
        {0, "x' or '1'='1", {}},
    };
    for (const auto &c : cases) {
        OpenSQL(ds, QStringLiteral("select * from UNI"));
        // The handler answers the next modal window, the search window ShowFind opens. It picks
        // the first field, sets the condition and value, searches, then closes with Cancel.
        modals.onNext([&c](QWidget *w) {
            auto *f = static_cast<Tfind *>(w);
            f->ComboBox->setCurrentIndex(0);
            f->ComboBox1->setCurrentIndex(c.kind);
            f->Edit->setText(QString::fromUtf8(c.value));
            f->goClick();
            return int(mrCancel);
        });
        ShowFind(ds, QStringLiteral("uni_id"), true, true);
        QStringList got;
        for (ds->first(); !ds->eof(); ds->next()) got << ds->fieldByName(QStringLiteral("uni_id"))->asString();
        EXPECT_EQ(got, c.expect) << c.value;
        // After every search EmpFilter is left as "%".
        EXPECT_EQ(OtherMsg.EmpFilter, QStringLiteral("%"));
    }
    EXPECT_EQ(count(QStringLiteral("UNI")), 4);
}

TEST_F(BaseFormsTest, ShowFindComparesNumbersAndDatesAsSuchAndStaysUsable)
{
    exec(QStringLiteral("INSERT INTO UNI (uni_id, rate, key_date) VALUES ('KG', 1, '2024-03-15 10:00:00')"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, rate, key_date) VALUES ('T', 1000, '2024-03-31 23:00:00')"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, rate, key_date) VALUES ('G', 0.001, '2024-04-01 00:00:00')"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, rate) VALUES ('BOX', 12)"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, rate, key_date) VALUES ('DOZ', 120, '2023-12-31 00:00:00')"));
    DataSet *ds = m0->uni;
    OpenSQL(ds, QStringLiteral("select * from UNI"));
    // Rows come back ordered by the field searched, so rate gives G, KG, BOX, DOZ, T. Condition 1
    // on a number is equality: "12" finds BOX and not 120. "1,000" is read as 1000, and condition
    // 2 on 1 leaves out only KG. "1O" is not a number, so a warning is shown and the list is left
    // as it was.
    struct Case { const char *field; int kind; const char *value; QStringList expect; const char *refusal; } cases[] = {
        // "类似" a number is that number, not the numbers whose text begins alike
        {"rate", 1, "12", {"BOX"}, nullptr},
        {"rate", 0, "1,000", {"T"}, nullptr},
        {"rate", 0, "0.001", {"G"}, nullptr},
        {"rate", 2, "1", {"G", "BOX", "DOZ", "T"}, nullptr},
        {"rate", 1, "", {"G", "KG", "BOX", "DOZ", "T"}, nullptr},
        // a typed number that is none: said, and the list stays
        {"rate", 1, "1O", {"G", "KG", "BOX", "DOZ", "T"}, "“换算比率”是数字栏位，请输入数字 !!"},
        // a date "类似" covers the days it names, however it is typed
        {"key_date", 1, "2024/3", {"KG", "T"}, nullptr},
        {"key_date", 1, "2024", {"KG", "T", "G"}, nullptr},
        {"key_date", 0, "2024-03-15", {"KG"}, nullptr},
        {"key_date", 1, "2024.3.31", {"T"}, nullptr},
        {"key_date", 2, "2024/3/15", {"DOZ", "T", "G"}, nullptr},
        {"key_date", 0, "", {"BOX"}, nullptr},
        {"key_date", 1, "三月", {"BOX"}, "“输入时间”是日期栏位，请输入日期，例如 2024/3/15、2024/3 或 2024 !!"},
    };
    for (const auto &c : cases) {
        // Each case runs on the list the previous one left. A refused value therefore expects the
        // previous list unchanged.
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        boxes.clear();
        modals.onNext([&c](QWidget *w) {
            auto *f = static_cast<Tfind *>(w);
            f->ComboBox->setCurrentIndex(f->ComboBox->findData(QString::fromUtf8(c.field)));
            f->ComboBox1->setCurrentIndex(c.kind);
            f->Edit->setText(QString::fromUtf8(c.value));
            f->goClick();
            return int(mrCancel);
        });
        ShowFind(ds, QStringLiteral("uni_id"), true, true);
        QStringList got;
        for (ds->first(); !ds->eof(); ds->next()) got << ds->fieldByName(QStringLiteral("uni_id"))->asString();
        EXPECT_EQ(got, c.expect);
        EXPECT_EQ(boxes.texts(), c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList());
    }

    // a statement the server refuses: its error shows, and the shared query keeps its
    // last statement, open, so the next lookup works
    OpenSQL(ds, QStringLiteral("select uni_id, rate * 2 as twice from UNI"));
    modals.onNext([](QWidget *w) {
        auto *f = static_cast<Tfind *>(w);
        f->ComboBox->setCurrentIndex(f->ComboBox->findData(QStringLiteral("twice")));
        f->ComboBox1->setCurrentIndex(0);
        f->Edit->setText(QStringLiteral("2"));
        EXPECT_THROW(f->goClick(), DbError);
        // After the refusal QuerySet is still open on its previous statement, so cancelling shows
        // all five rows. The next search, an equality on uni_id, then narrows to one.
        EXPECT_TRUE(f->QuerySet->active());
        EXPECT_EQ(f->QuerySet->sql(), QStringLiteral("select uni_id, rate * 2 as twice from UNI"));
        return int(mrCancel);
    });
    ShowFind(ds, QStringLiteral("uni_id"), true, true);
    EXPECT_EQ(ds->recordCount(), 5);
    modals.onNext([](QWidget *w) {
        auto *f = static_cast<Tfind *>(w);
        f->ComboBox->setCurrentIndex(f->ComboBox->findData(QStringLiteral("uni_id")));
        f->ComboBox1->setCurrentIndex(0);
        f->Edit->setText(QStringLiteral("KG"));
        f->goClick();
        return int(mrCancel);
    });
    EXPECT_NO_THROW(ShowFind(ds, QStringLiteral("uni_id"), true, true));
    EXPECT_EQ(ds->recordCount(), 1);
}

TEST_F(BaseFormsTest, FindFilterRestrictsOneProductSearch)
{
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pur_mak) VALUES ('A', '制')"));
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pur_mak) VALUES ('B', '购')"));
    auto search = [this] {
        modals.onNext([](QWidget *w) {
            static_cast<Tfind *>(w)->goClick();
            return int(mrCancel);
        });
        OpenSQL(m0->pds, QStringLiteral("select * from PDS"));
        // The field argument is empty here, unlike the uni_id searches above.
        ShowFind(m0->pds, QString(), true, false);
        return m0->pds->recordCount();
    };
    // FindFilter restricts only the next search, to one of the two products. ShowFind then clears
    // it, so the second search finds both.
    OtherMsg.FindFilter = QStringLiteral("pds");
    EXPECT_EQ(search(), 1);
    EXPECT_TRUE(OtherMsg.FindFilter.isEmpty());
    EXPECT_EQ(search(), 2);
}

TEST_F(BaseFormsTest, ShowFindOnAClosedSetListsItsFieldsWithoutReadingRows)
{
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, pur_mak) VALUES ('A1', 'a', '制')"));
    exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, pur_mak) VALUES ('B1', 'b', '购')"));
    DataSet *ds = m0->pds;
    // what the window offers when the set is open: the list it must offer when closed
    auto offered = [this, ds](const std::function<void(Tfind *)> &act) {
        QStringList items;
        // -1 stands for a query that is not open when the window shows.
        int rowsShown = -1;
        modals.onNext([&](QWidget *w) {
            auto *f = static_cast<Tfind *>(w);
            for (int i = 0; i < f->ComboBox->count(); ++i) items << f->ComboBox->itemText(i) + QLatin1Char('=') + f->ComboBox->itemData(i).toString();
            // An open set shows its two rows. The closed one below is opened with no rows, so the
            // window can list the fields without reading data.
            rowsShown = f->QuerySet->active() ? f->QuerySet->recordCount() : -1;
            if (act) act(f);
            return int(mrCancel);
        });
        ShowFind(ds, QString(), true, false);
        return qMakePair(items, rowsShown);
    };
    OpenSQL(ds, QStringLiteral("select * from PDS"));
    const auto open = offered(nullptr);
    EXPECT_EQ(open.second, 2);
    ASSERT_FALSE(open.first.isEmpty());

    ds->close();
    // The trailing space lets the check below see that the exact statement was put back.
    ds->setSql(QStringLiteral("select * from PDS "));
    const auto closed = offered(nullptr);
    EXPECT_EQ(closed.first, open.first);
    EXPECT_EQ(closed.second, 0);
    // left without a search: closed again, on the statement it had
    EXPECT_FALSE(ds->active());
    EXPECT_EQ(ds->sql(), QStringLiteral("select * from PDS "));

    // a search from there reads the rows asked for
    offered([](Tfind *f) {
        f->ComboBox->setCurrentIndex(0);
        f->ComboBox1->setCurrentIndex(1);
        f->Edit->setText(QStringLiteral("b"));
        f->goClick();
    });
    ASSERT_TRUE(ds->active());
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("pds_id"))->asString(), QStringLiteral("B1"));
}

// A search replaces the rows the list shows, not its columns: the list's titles stay as
// they are (each time they go and come back every title is measured again), and the
// controls on the set see the found row.
TEST_F(BaseFormsTest, ShowFindKeepsTheListsColumnsThroughASearch)
{
    for (const char *u : {"A1", "B1", "B2"}) exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('%1')").arg(QLatin1String(u)));
    DataSet *ds = m0->uni;
    ds->close();
    ds->setSql(QStringLiteral("select * from UNI"));
    // A source and edit bound to the set stand for a window's controls. After the search the edit
    // must show the found row.
    DataSource src;
    src.setDataSet(ds);
    DbEdit shown;
    shown.bind(&src, QStringLiteral("uni_id"));
    QStringList counts;
    int listed = -1, titles = -1;
    modals.onNext([&](QWidget *w) {
        auto *f = static_cast<Tfind *>(w);
        // The title count is taken before searching; the connection below records any change in it
        // during goClick.
        titles = f->DBGrid->horizontalHeader()->count();
        // watched through the search alone: the window outlives this test
        const auto watch = QObject::connect(f->DBGrid->horizontalHeader(), &QHeaderView::sectionCountChanged, f,
                                            [&counts](int from, int to) { counts << QStringLiteral("%1>%2").arg(from).arg(to); });
        f->ComboBox->setCurrentIndex(0);
        f->ComboBox1->setCurrentIndex(1);
        f->Edit->setText(QStringLiteral("B"));
        f->goClick();
        // Disconnected here because the lambda captures locals of this case and the window lives
        // on after it.
        QObject::disconnect(watch);
        listed = f->DBGrid->model()->rowCount();
        EXPECT_EQ(f->DBGrid->horizontalHeader()->count(), titles);
        return int(mrCancel);
    });
    ShowFind(ds, QString(), true, false);
    EXPECT_GT(titles, 0);
    EXPECT_TRUE(counts.isEmpty()) << counts.join(QLatin1Char(' ')).toStdString();
    // Condition 1 with "B" lists B1 and B2. The bound edit shows B1, the first of them.
    EXPECT_EQ(listed, 2);
    ASSERT_TRUE(ds->active());
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(shown.text(), QStringLiteral("B1"));
}

// What the clerk sees of the search window as it shows: the fields offered, the field
// and condition chosen, the value box, the size, the list's columns, rows, current cell
// and scrolling, and what the value box could take back.
QStringList seenOnShow(Tfind *f)
{
    // Each visible piece of state becomes one line, so two windows compare as equal string lists
    // and a difference names the line that differs.
    QStringList seen;
    for (int i = 0; i < f->ComboBox->count(); ++i) seen << QStringLiteral("field ") + f->ComboBox->itemText(i) + QLatin1Char('=') + f->ComboBox->itemData(i).toString();
    seen << QStringLiteral("chosen %1, condition %2").arg(f->ComboBox->currentIndex()).arg(f->ComboBox1->currentText());
    seen << QStringLiteral("value '%1', undo %2, modified %3").arg(f->Edit->text()).arg(f->Edit->isUndoAvailable()).arg(f->Edit->isModified());
    seen << QStringLiteral("size %1x%2, caption %3").arg(f->width()).arg(f->height()).arg(f->windowTitle());
    const QModelIndex at = f->DBGrid->currentIndex();
    seen << QStringLiteral("list %1 columns, %2 rows, cell %3/%4, scrolled %5/%6")
                .arg(f->DBGrid->horizontalHeader()->count())
                .arg(f->DBGrid->model()->rowCount())
                .arg(at.row())
                .arg(at.column())
                .arg(f->DBGrid->horizontalScrollBar()->value())
                .arg(f->DBGrid->verticalScrollBar()->value());
    for (int c = 0; c < f->DBGrid->horizontalHeader()->count(); ++c)
        seen << QStringLiteral("column %1 width %2").arg(c).arg(f->DBGrid->columnWidth(c));
    return seen;
}

// Every search shows the window as a new one would show it on that set, whatever the
// search before left in it; a search opened from within a search has a window of its
// own and leaves the outer one as it was.
TEST_F(BaseFormsTest, EverySearchShowsTheSearchWindowAsNew)
{
    for (const char *u : {"KG", "PCS", "BOX"}) exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('%1', 'n')").arg(QLatin1String(u)));
    for (const char *p : {"A1", "B1", "B2"}) exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name) VALUES ('%1', 'p')").arg(QLatin1String(p)));
    // what a window built afresh shows on the set
    auto asNew = [](DataSet *ds) {
        // A window built afresh on the set is the reference. create, show and a WindowActivate
        // event take it through what showing as a modal window would.
        Tfind fresh(nullptr);
        fresh.QuerySet = ds;
        fresh.create();
        fresh.show();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&fresh, &activate);
        return seenOnShow(&fresh);
    };
    // a clerk who changes everything there is to change, and searches
    auto meddle = [](Tfind *f) {
        f->ComboBox->setCurrentIndex(0);
        f->ComboBox1->setCurrentIndex(0);
        f->Edit->setText(QStringLiteral("KG"));
        f->goClick();
        f->ComboBox->setCurrentIndex(1);
        f->Edit->insert(QStringLiteral("X"));   // typed: could be taken back
        f->resize(700, 650);
        f->DBGrid->setColumnWidth(0, 333);
        f->DBGrid->setCurrentIndex(f->DBGrid->model()->index(0, 2));
        f->DBGrid->horizontalScrollBar()->setValue(f->DBGrid->horizontalScrollBar()->maximum());
    };
    OpenSQL(m0->uni, QStringLiteral("select * from UNI"));
    OpenSQL(m0->pds, QStringLiteral("select * from PDS"));
    // The references are taken once, on fully open sets, before any search has run.
    const QStringList newOnUnits = asNew(m0->uni), newOnProducts = asNew(m0->pds);

    struct Case { const char *what; DataSet *ds; const QStringList *expect; } cases[] = {
        {"first search, units", m0->uni, &newOnUnits},
        {"then products", m0->pds, &newOnProducts},
        {"units again", m0->uni, &newOnUnits},
        {"units once more", m0->uni, &newOnUnits},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both sets are reopened each round because meddle's search narrowed one of them.
        OpenSQL(m0->uni, QStringLiteral("select * from UNI"));
        OpenSQL(m0->pds, QStringLiteral("select * from PDS"));
        QStringList seen;
        modals.onNext([&](QWidget *w) {
            auto *f = static_cast<Tfind *>(w);
            seen = seenOnShow(f);
            meddle(f);
            return int(mrCancel);
        });
        ShowFind(c.ds, QString(), true, false);
        // What this round's window shows must match a fresh window, whatever meddle did to the
        // previous one.
        EXPECT_EQ(seen, *c.expect);
        // and the search itself: the code "等于" KG
        EXPECT_EQ(c.ds->recordCount(), c.ds == m0->uni ? 1 : 0);
    }

    // a search from within a search
    OpenSQL(m0->uni, QStringLiteral("select * from UNI"));
    OpenSQL(m0->pds, QStringLiteral("select * from PDS"));
    QStringList inner, outerBefore, outerAfter;
    QStringList found;
    modals.onNext([&](QWidget *w) {
        auto *outer = static_cast<Tfind *>(w);
        meddle(outer);
        outerBefore = seenOnShow(outer);
        // This handler is registered inside the outer one. It answers the nested ShowFind while
        // the outer window is still open.
        modals.onNext([&](QWidget *x) {
            auto *f = static_cast<Tfind *>(x);
            EXPECT_NE(f, outer);
            inner = seenOnShow(f);
            f->ComboBox->setCurrentIndex(0);
            f->ComboBox1->setCurrentIndex(1);
            f->Edit->setText(QStringLiteral("B"));
            f->goClick();
            return int(mrCancel);
        });
        ShowFind(m0->pds, QString(), true, false);
        // The outer window is checked again after the inner search closes, to see it was left as
        // meddle set it.
        outerAfter = seenOnShow(outer);
        return int(mrCancel);
    });
    ShowFind(m0->uni, QString(), true, false);
    EXPECT_EQ(inner, newOnProducts);
    EXPECT_EQ(outerAfter, outerBefore);
    // The inner search's condition 1 on "B" left the products B1 and B2.
    for (m0->pds->first(); !m0->pds->eof(); m0->pds->next()) found << m0->pds->fieldByName(QStringLiteral("pds_id"))->asString();
    EXPECT_EQ(found, QStringList({QStringLiteral("B1"), QStringLiteral("B2")}));
}

TEST_F(BaseFormsTest, OpenWindowCopiesTheChosenCode)
{
    exec(QStringLiteral("INSERT INTO UNI (uni_id) VALUES ('KG')"));
    OpenSQL(m0->uni, QStringLiteral("select * from UNI"));
    // The message-box record is cleared so lastText below can only come from OpenWindow.
    ShowMessage(QString());
    boxes.clear();
    QLineEdit plain;
    // An unknown key shows a message and opens no lookup window.
    OpenWindow(QStringLiteral("no_such_key"), &plain);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("提醒管理员添加该表"));
    EXPECT_TRUE(modals.shownClasses().isEmpty());

    // a double-click in the lookup chooses the row
    modals.onEvery([](QWidget *w) {
        static_cast<Tfind *>(w)->DBGridDblClick();
        return int(mrCancel);
    });
    OpenWindow(QStringLiteral("uni"), &plain);
    EXPECT_EQ(plain.text(), QStringLiteral("KG"));
    // After a choice LookupChosen holds 'N'.
    EXPECT_EQ(OtherMsg.LookupChosen, QLatin1Char('N'));

    // into a data-aware edit of a browsing window: the internal edit lets it in
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('A1')"));
    exec(QStringLiteral("INSERT INTO CUS (cus_id) VALUES ('C9')"));
    OpenSQL(m0->cus, QStringLiteral("select * from CUS"));
    openDocs();
    OpenSQL(docw->ord_m, QStringLiteral("select * from ORD_M"));
    // Handed a data-aware edit on a browsing set, OpenWindow puts the set into edit and writes the
    // chosen code. Posting stores C9.
    OpenWindow(QStringLiteral("cus"), docw->cus_id);
    EXPECT_EQ(docw->ord_m->state(), DataSetState::Edit);
    EXPECT_EQ(docw->cus_id->text(), QStringLiteral("C9"));
    docw->ord_m->post();
    EXPECT_EQ(docw->ord_m->fieldByName(QStringLiteral("cus_id"))->asString(), QStringLiteral("C9"));

    // into a field
    OpenWindow(QStringLiteral("uni"), docw->ord_d->findField(QStringLiteral("uni_id")));
    // From here the lookup is closed with no choice. The header stays in browse instead of being
    // put into edit.
    modals.onEvery([](QWidget *) { return int(mrCancel); });  // closed without a choice
    OpenSQL(docw->ord_m, QStringLiteral("select * from ORD_M"));
    OpenWindow(QStringLiteral("cus"), docw->ord_m->fieldByName(QStringLiteral("cus_id")));
    EXPECT_EQ(docw->ord_m->state(), DataSetState::Browse);
}

TEST_F(BaseFormsTest, NumberDialogOutcomes)
{
    // as the conversion buttons show it
    auto showNumberDialog = [] {
        number = new Tnumber(nullptr);
        number->create();
        number->showModal();
        delete number.data();
    };
    // The document key and the transfer count fill the dialog's number and count boxes.
    OtherMsg.DocKey = QStringLiteral("202403150001");
    OtherMsg.TransferCount = QStringLiteral("2");
    // OK with a typed number
    modals.onNext([](QWidget *w) {
        auto *n = static_cast<Tnumber *>(w);
        EXPECT_EQ(n->num->text(), QStringLiteral("202403150001"));
        EXPECT_EQ(n->no->text(), QStringLiteral("2"));
        n->num->setText(QStringLiteral("X-1"));
        n->okClick();
        return int(mrOk);
    });
    showNumberDialog();
    EXPECT_EQ(OtherMsg.NumberConfirmed, QLatin1Char('y'));
    EXPECT_EQ(OtherMsg.TypedNumber, QStringLiteral("X-1"));
    // closed by its title bar after that OK: no conversion
    modals.onNext([](QWidget *w) { w->close(); return int(mrCancel); });
    showNumberDialog();
    EXPECT_EQ(OtherMsg.NumberConfirmed, QLatin1Char('n'));
    EXPECT_TRUE(OtherMsg.TypedNumber.isEmpty());
    // automatic number: the edit is off and OK returns an empty number
    OtherMsg.AutoNumber = true;
    modals.onNext([](QWidget *w) {
        auto *n = static_cast<Tnumber *>(w);
        EXPECT_FALSE(n->num->isEnabled());
        EXPECT_EQ(n->num->text(), QStringLiteral("单号自动生成!!"));
        n->okClick();
        return int(mrOk);
    });
    showNumberDialog();
    EXPECT_EQ(OtherMsg.NumberConfirmed, QLatin1Char('y'));
    EXPECT_TRUE(OtherMsg.TypedNumber.isEmpty());
    EXPECT_FALSE(OtherMsg.AutoNumber);
    // the exit button
    OtherMsg.AutoNumber = true;
    // Exit gives 'n', an empty number, and also turns AutoNumber off.
    modals.onNext([](QWidget *w) { static_cast<Tnumber *>(w)->exitClick(); return int(mrCancel); });
    showNumberDialog();
    EXPECT_EQ(OtherMsg.NumberConfirmed, QLatin1Char('n'));
    EXPECT_TRUE(OtherMsg.TypedNumber.isEmpty());
    EXPECT_FALSE(OtherMsg.AutoNumber);
}

TEST_F(BaseFormsTest, ConversionButtonHandsTheKeyToTheNumberDialog)
{
    rights(QStringLiteral("303"), QStringLiteral("YYYYYYYY"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, post) VALUES ('202403150007', '1')"));
    openDocs();
    OpenSQL(docw->ord_m, QStringLiteral("select * from ORD_M"));
    modals.onNext([](QWidget *w) {
        EXPECT_EQ(static_cast<Tnumber *>(w)->num->text(), QStringLiteral("202403150007"));
        static_cast<Tnumber *>(w)->okClick();
        return int(mrOk);
    });
    // On an approved document, b4 copies its key into DocKey. The dialog offers that key, so OK
    // without typing returns it as TypedNumber.
    docw->b4Click();
    EXPECT_EQ(OtherMsg.DocKey, QStringLiteral("202403150007"));
    EXPECT_EQ(OtherMsg.TypedNumber, QStringLiteral("202403150007"));
}

TEST_F(BaseFormsTest, DatePickerStoresMidnight)
{
    // The clock is fixed in the afternoon. The calendar must open on that day, and the stored
    // value must drop the time.
    Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(17, 45, 12)); });
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('A1')"));
    OpenSQL(m1->ord_m, QStringLiteral("select * from ORD_M"));
    Field *f = m1->ord_m->fieldByName(QStringLiteral("ord_m_time"));
    modals.onNext([](QWidget *w) {
        auto *d = static_cast<Tdateget *>(w);
        EXPECT_EQ(d->MonthCalendar->selectedDate(), QDate(2024, 3, 15));
        d->MonthCalendar->setSelectedDate(QDate(2024, 3, 20));
        d->ok->click();
        return int(mrOk);
    });
    // The chosen day is written to the field at 00:00, and GetDate returns mrOk.
    EXPECT_EQ(GetDate(f), mrOk);
    EXPECT_EQ(f->asDateTime(), QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
}

TEST_F(BaseFormsTest, DocumentSavedNumberedAndLinesWritten)
{
    rights(QStringLiteral("303"), QStringLiteral("YYYYYYYY"));
    Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    // The stored key is the highest of the day. A new document numbered from like_ORD_M gets the
    // next one, ending ...0042.
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('202403150041')"));
    openDocs();
    docw->AddClick();
    EXPECT_EQ(docw->mode, QStringLiteral("a"));
    EXPECT_EQ(docw->status(5), QStringLiteral("新增模式"));
    // a line, then the save without a customer: refused, nothing written, mode kept
    docw->ord_d->append();
    docw->ord_d->fieldByName(QStringLiteral("pds_id"))->setAsString(QStringLiteral("P1"));
    docw->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("客户代号一定要输入!!"));
    EXPECT_EQ(docw->mode, QStringLiteral("a"));
    EXPECT_EQ(count(QStringLiteral("ORD_D")), 0);
    docw->ord_m->fieldByName(QStringLiteral("cus_id"))->setAsString(QStringLiteral("C1"));
    // key changes reach the lines through the window's own change handler in real windows; here by hand
    docw->ord_m->fieldByName(QStringLiteral("ord_m_id"))->onChange = [this](Field *f) {
        for (docw->ord_d->first(); !docw->ord_d->eof(); docw->ord_d->next()) {
            EditNoRights(docw->ord_d);
            docw->ord_d->fieldByName(QStringLiteral("ord_m_id"))->setAsString(f->asString());
        }
    };
    docw->Post->click();
    EXPECT_EQ(docw->mode, QStringLiteral("n"));
    // The saved header carries the new number, the user from SetUp and the fixed clock's time as
    // key_date.
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '202403150042' AND key_man = 'CLERK' AND key_date = '%1'").arg(Connection::dateText(QDateTime(QDate(2024, 3, 15), QTime(10, 0))))), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150042' AND pds_id = 'P1'")), 1);
    EXPECT_TRUE(docw->Modify->isEnabled());
    EXPECT_TRUE(docw->post_b->isEnabled());

    // approve, then withdraw
    docw->post_b->click();
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    EXPECT_FALSE(docw->Modify->isEnabled());
    EXPECT_TRUE(docw->post_o->isEnabled());
    EXPECT_TRUE(docw->b4->isEnabled());
    docw->post_o->click();
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '0'")), 1);
    EXPECT_TRUE(docw->Delete->isEnabled());

    // delete: No leaves it, Yes removes header and lines
    boxes.answerNext(mrNo);
    docw->Delete->click();
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '202403150042'")), 1);
    boxes.answerNext(mrYes);
    docw->Delete->click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("是否确定要删除这笔资料？"));
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '202403150042'")), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_D")), 0);
    EXPECT_EQ(docw->mode, QStringLiteral("d"));
}

TEST_F(BaseFormsTest, FailedSaveRollsBackKeepsTheNumberAndTheMode)
{
    rights(QStringLiteral("303"), QStringLiteral("YYYYYYYY"));
    Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    openDocs();
    docw->AddClick();
    docw->ord_m->fieldByName(QStringLiteral("cus_id"))->setAsString(QStringLiteral("C1"));
    // another workstation takes the number first
    auto other = secondConnection();
    other->execute(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('202403150001')"));
    docw->ord_m->fieldByName(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("202403150001"));
    docw->Post->click();
    // the Part's text, and why on a second line
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机存档失败 !!\n该代号已经存在，请换一个代号。"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(docw->mode, QStringLiteral("a"));
    EXPECT_EQ(docw->ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString(), QStringLiteral("202403150001"));
    EXPECT_TRUE(docw->ord_m->updatesPending());
    // corrected and saved again
    docw->ord_m->edit();
    docw->ord_m->fieldByName(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("202403150002"));
    docw->Post->click();
    EXPECT_EQ(docw->mode, QStringLiteral("n"));
    EXPECT_EQ(count(QStringLiteral("ORD_M")), 2);
    // cancel drops pending changes
    docw->Modify->click();
    docw->ord_m->fieldByName(QStringLiteral("cus_id"))->setAsString(QStringLiteral("C2"));
    // Cancel drops the unsaved customer change, so C1 is back and nothing is pending.
    docw->Cancel->click();
    EXPECT_EQ(docw->ord_m->fieldByName(QStringLiteral("cus_id"))->asString(), QStringLiteral("C1"));
    EXPECT_FALSE(docw->ord_m->updatesPending());
}

TEST_F(BaseFormsTest, ConversionCommitWritesTogetherOrNotAtAll)
{
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, post) VALUES ('A1', '1')"));
    openDocs();
    OpenSQL(docw->ord_m, Format(sel_ORD_M, {QStringLiteral("A1")}));
    // NoKey opens the target set with no rows, ready for one appended document.
    OpenSQL(m1->i_o_m, Format(sel_I_O_M, {NoKey}));
    m1->i_o_m->append();
    // TargetNumber numbers the target from like_I_O_M, the same way headers are numbered.
    m1->i_o_m->fieldByName(QStringLiteral("i_o_m_id"))->setAsString(docw->TargetNumber(like_I_O_M));
    EditNoRights(docw->ord_m);
    // The header's i_o counter is raised in the same commit as the new target, so both are written
    // or neither is.
    Ttwo::RaiseCounter(docw->ord_m->fieldByName(QStringLiteral("i_o")));
    // On success ConvertCommit returns true and shows the success message; ORD_M has i_o '1' and
    // one I_O_M row exists.
    EXPECT_TRUE(docw->ConvertCommit({m1->i_o_m, docw->ord_m}, QStringLiteral("主机转出货失败 !!")));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("i_o = '1'")), 1);
    EXPECT_EQ(count(QStringLiteral("I_O_M")), 1);
    // a second conversion whose target cannot be written leaves the counter too
    m1->i_o_m->append();
    m1->i_o_m->fieldByName(QStringLiteral("i_o_m_id"))->setAsString(m1->i_o_m->fieldByName(QStringLiteral("i_o_m_id"))->asString());
    OpenSQL(m1->i_o_m, QStringLiteral("select * from I_O_M"));
    m1->i_o_m->append();
    // The appended target takes the key already stored, so writing it must fail.
    m1->i_o_m->fieldByName(QStringLiteral("i_o_m_id"))->setAsString(scalar(QStringLiteral("SELECT i_o_m_id FROM I_O_M")).toString());
    EditNoRights(docw->ord_m);
    Ttwo::RaiseCounter(docw->ord_m->fieldByName(QStringLiteral("i_o")));
    // The failure returns false and shows the given text with the reason on a second line. i_o
    // stays '1' in the table, so the second raise was not written.
    EXPECT_FALSE(docw->ConvertCommit({m1->i_o_m, docw->ord_m}, QStringLiteral("主机转出货失败 !!")));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机转出货失败 !!\n该代号已经存在，请换一个代号。"));
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("i_o = '1'")), 1);
}

} // namespace
