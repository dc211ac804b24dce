// The key/display combo box: loading from a statement, "*", sorting with keys kept aligned.
#include "books_fixture.h"

#include <qcombox.h>
#include <db/errors.h>
#include <ui/messages.h>

#include <QTemporaryDir>

using namespace testing_support;

namespace {

class ComboBoxQTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(useProgramFolder(folder.path()));
        // K3 goes in first and two rows share the text 箱. The order checked later can therefore
        // only come from the statement's order by, and the sorting test has equal texts whose keys
        // must stay aligned.
        exec("insert into UNI (uni_id, name1) values ('K3', '箱')");
        exec("insert into UNI (uni_id, name1) values ('K1', '个')");
        exec("insert into UNI (uni_id, name1) values ('K2', '箱')");
        box.DatabaseName = sharedBooks();
        // The statement is split over two list entries. The expected order K1, K2, K3 shows that
        // the second entry, the order by, takes part in the statement that runs.
        box.SQL = QStringList{QStringLiteral("select uni_id, name1 from UNI"), QStringLiteral("order by uni_id")};
    }
    QTemporaryDir folder;
    // Records every message box shown while the box loads, so tests can assert that none or
    // exactly one appeared.
    ScriptedMessages boxes;
    TComboBoxQ box;
};

TEST_F(ComboBoxQTest, LoadsKeysBesideTextsInResultOrderAndChoosesTheFirst)
{
    // Activating runs the statement row by row. The first column goes into Values and the second
    // into the shown items, so both lists share positions.
    box.setActive(true);
    EXPECT_EQ(box.Items(), (QStringList{"个", "箱", "箱"}));
    EXPECT_EQ(box.Values, (QStringList{"K1", "K2", "K3"}));
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.Value(), "K1");
    // Value follows the current index: index 2 is the third row, whose key is K3.
    box.setCurrentIndex(2);
    EXPECT_EQ(box.Value(), "K3");
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ComboBoxQTest, AllOptionComesFirstAndIsChosen)
{
    // With AllOption set, "*" is placed before the rows in both lists, so index 0 and Value both
    // give "*".
    box.AllOption = true;
    box.setActive(true);
    EXPECT_EQ(box.Items(), (QStringList{"*", "个", "箱", "箱"}));
    EXPECT_EQ(box.Values.first(), "*");
    EXPECT_EQ(box.Value(), "*");
}

TEST_F(ComboBoxQTest, SortedBoxGivesEqualTextsTheKeyOfTheFirstSuchRow)
{
    // Two Latin texts are added so the sorted items mix them with the CJK texts.
    exec("insert into UNI (uni_id, name1) values ('K0', 'b')");
    exec("insert into UNI (uni_id, name1) values ('K9', 'A')");
    box.Sorted = true;
    box.setActive(true);
    EXPECT_EQ(box.Items(), (QStringList{"A", "b", "个", "箱", "箱"}));
    // Both 箱 items map to K2, the key of the first 箱 row in result order. After sorting, K3 is no
    // longer reachable through Value.
    EXPECT_EQ(box.Values, (QStringList{"K9", "K0", "K1", "K2", "K2"}));
}

TEST_F(ComboBoxQTest, EmptyResultChoosesNothing)
{
    // With no rows the box still counts as active, has no current index (-1), and Value gives an
    // empty string.
    exec("delete from UNI");
    box.setActive(true);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.Value(), "");
    EXPECT_TRUE(box.Active());
}

TEST_F(ComboBoxQTest, NoStatementOrNoBooksLoadsNothingWithoutAWord)
{
    // When noSql is true, the books name is set but there is no statement. When it is false, the
    // statement is set but there is no books name. Either way nothing loads and no message
    // appears.
    for (bool noSql : {true, false}) {
        TComboBoxQ other;
        other.DatabaseName = noSql ? sharedBooks() : QString();
        other.SQL = noSql ? QStringList{} : box.SQL;
        other.setActive(true);
        EXPECT_EQ(other.count(), 0);
        EXPECT_TRUE(other.Values.isEmpty());
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ComboBoxQTest, BadStatementOrUnknownBooksSaysSoAndLeavesBothListsEmpty)
{
    struct Case { QString books; QString sql; };
    // Two faulty statements and an unknown books name. Each must show exactly one message and
    // leave both lists empty, even with AllOption set, and the box is still marked active.
    const Case cases[] = {
        {sharedBooks(), "select uni_id, name1 from NO_SUCH_TABLE"},
        {sharedBooks(), "selec uni_id from UNI"},
        {"velta_not_there_at_all", "select uni_id, name1 from UNI"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        TComboBoxQ other;
        other.AllOption = true;
        other.DatabaseName = c.books;
        other.SQL = QStringList{c.sql};
        other.setActive(true);
        ASSERT_EQ(boxes.shown().size(), 1) << c.sql.toStdString();
        EXPECT_EQ(boxes.lastText(), "SQL語法錯誤或資料庫有誤!");
        EXPECT_EQ(other.count(), 0);
        EXPECT_TRUE(other.Values.isEmpty());
        EXPECT_TRUE(other.Active());
    }
}

TEST_F(ComboBoxQTest, DeactivatingKeepsTheItemsAndClearsTheShownText)
{
    box.setActive(true);
    // Deactivating keeps the three items but clears the shown text, so Value gives an empty string
    // until an item is chosen again.
    box.setActive(false);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), "");
    EXPECT_EQ(box.Value(), "");
    // activating twice loads once: rows added meanwhile appear only after a deactivation
    box.setActive(true);
    exec("insert into UNI (uni_id, name1) values ('K4', '桶')");
    // The box is already active here, so this call does not rerun the statement and K4 is not
    // loaded yet.
    box.setActive(true);
    EXPECT_EQ(box.count(), 3);
    box.setActive(false);
    box.setActive(true);
    EXPECT_EQ(box.count(), 4);
}

TEST_F(ComboBoxQTest, ResultOfOneColumnFailsOnItsFirstRowKeepingWhatCameBefore)
{
    // "*" is placed in both lists before any row is read. When the one-column result throws
    // DbError at its first row, the lists stay exactly as they were at that point.
    box.AllOption = true;
    box.SQL = QStringList{QStringLiteral("select uni_id from UNI")};
    EXPECT_THROW(box.setActive(true), DbError);
    EXPECT_EQ(box.Items(), (QStringList{"*"}));
    EXPECT_EQ(box.Values, (QStringList{"*"}));
}

TEST_F(ComboBoxQTest, CallerFilledListsGiveTheKeyOfTheChosenText)
{
    // The lists can be filled by hand without a statement. Value pairs them by position, so index
    // 1 gives ">".
    box.addItems({"等于", "大于"});
    box.Values = QStringList{"=", ">"};
    box.setCurrentIndex(1);
    EXPECT_EQ(box.Value(), ">");
}

} // namespace
