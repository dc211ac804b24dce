// The data-aware controls: what an edit box shows as the record, its state and its
// field change under typed text, refusals, display formats, and the lines grid.

#include "books_fixture.h"

#include <db/dataset.h>
#include <db/datasource.h>
#include <db/errors.h>
#include <ui/dbcontrols.h>
#include <ui/form.h>
#include <ui/messages.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

namespace {

class Guard : public QObject, public EditGuard {
public:
    bool allow = true;
    bool editAllowed(const DataSet *) const override { return allow; }
};

// The grid, telling whether a cell editor is open.
class Grid : public DbGrid {
public:
    bool editing() const { return state() == QAbstractItemView::EditingState; }
};

class ControlsTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('BOX', '箱', 1234.5)"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('KG', '公斤', 1)"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('PCS', '个', 2)"));
        owner = new Guard;
        ds = new DataSet(owner, conn());
        ds->setObjectName(QStringLiteral("uni"));
        ds->setSql(QStringLiteral("select * from UNI order by uni_id"));
        ds->declareField(QStringLiteral("rate"))->setDisplayFormat(QStringLiteral("#,##0.0000"));
        // the code refuses "BAD" the way the windows refuse a taken code
        ds->declareField(QStringLiteral("uni_id"))->onValidate = [](Field *f) {
            if (f->asString().compare(QLatin1String("BAD"), Qt::CaseInsensitive) == 0) Abort();
        };
        ds->open();
        source = new DataSource(owner, ds);
        window = new QWidget;
        auto *l = new QVBoxLayout(window);
        code = new DbEdit(window);
        code->bind(source, QStringLiteral("uni_id"));
        rate = new DbEdit(window);
        rate->bind(source, QStringLiteral("rate"));
        l->addWidget(code);
        l->addWidget(rate);
    }
    void TearDown() override
    {
        delete window;
        delete owner;
        BooksTest::TearDown();
    }
    // Keys into the box, without leaving it.
    static void typeInto(QWidget *box, const QString &text)
    {
        for (QChar c : text) TypeKey(box, c.toUpper().unicode(), QString(c));
    }
    static void replaceText(DbEdit *box, const QString &text)
    {
        box->selectAll();
        TypeKey(box, Qt::Key_Backspace);
        typeInto(box, text);
    }
    // The window shown and active, so boxes take the focus as they do for a user.
    void showWindow()
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    }

    Guard *owner = nullptr;
    DataSet *ds = nullptr;
    DataSource *source = nullptr;
    QWidget *window = nullptr;
    DbEdit *code = nullptr, *rate = nullptr;
    ScriptedMessages boxes;
};

// Text typed and not yet taken gives way to the field's value whenever the record,
// its state or the field changes; it never reaches another record.
TEST_F(ControlsTest, TypedTextGivesWayWhenTheRecordOrItsStateChanges)
{
    struct Case {
        const char *what;
        std::function<void(DataSet *)> change;
        const char *shown;     // the code the box shows afterwards
    } cases[] = {
        {"next record", [](DataSet *d) { d->cancel(); d->next(); }, "KG"},
        {"cancel", [](DataSet *d) { d->cancel(); }, "BOX"},
        {"reopened", [](DataSet *d) { d->cancel(); d->requery(); }, "BOX"},
        {"cancel of the batch", [](DataSet *d) { d->cancelBatch(); }, "BOX"},
        {"located", [](DataSet *d) { d->cancel(); d->locate(QStringLiteral("uni_id"), QStringLiteral("PCS")); }, "PCS"},
        {"field set by the program", [](DataSet *d) { d->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("ZZ")); }, "ZZ"},
        {"deleted", [](DataSet *d) { d->deleteRecord(); }, "KG"},
    };
    for (const Case &c : cases) {
        ds->cancelBatch();
        ds->first();
        replaceText(code, QStringLiteral("NEW"));
        ASSERT_TRUE(code->modifiedText()) << c.what;
        c.change(ds);
        EXPECT_FALSE(code->modifiedText()) << c.what;
        EXPECT_EQ(code->text(), QString::fromUtf8(c.shown)) << c.what;
        // a post afterwards writes nothing the box once held
        if (!ds->isEditing()) ds->edit();
        ds->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("改"));
        ds->post();
        EXPECT_NE(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("NEW")) << c.what;
    }
}

TEST_F(ControlsTest, ARefusedValueLeavesFieldAndBoxAsTheyWere)
{
    // left by the user, and handed over by a post
    replaceText(code, QStringLiteral("bad"));
    EXPECT_FALSE(code->pushText());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("BOX"));
    EXPECT_EQ(code->text(), QStringLiteral("BOX"));
    EXPECT_FALSE(code->modifiedText());
    replaceText(code, QStringLiteral("bad"));
    EXPECT_THROW(ds->post(), SilentAbort);
    EXPECT_EQ(code->text(), QStringLiteral("BOX"));
    ds->cancel();
    // the next change of the record writes nothing of it
    ds->next();
    ds->edit();
    ds->post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UNI WHERE uni_id = 'BAD'")).toInt(), 0);
    ds->updateBatch();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM UNI WHERE uni_id IN ('BOX', 'KG', 'PCS')")).toInt(), 3);
    // a box whose owner refuses the edit keeps showing the field
    owner->allow = false;
    ds->first();
    replaceText(code, QStringLiteral("X"));
    EXPECT_EQ(code->text(), QStringLiteral("BOX"));
    EXPECT_FALSE(code->modifiedText());
}

// The display format holds while the record is edited; only the box with the focus
// shows the plain value to type over.
TEST_F(ControlsTest, OnlyTheFocusedBoxShowsThePlainValue)
{
    showWindow();
    EXPECT_EQ(rate->text(), QStringLiteral("1,234.5000"));
    ds->edit();
    EXPECT_EQ(rate->text(), QStringLiteral("1,234.5000"));
    code->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(code->hasFocus());
    EXPECT_EQ(rate->text(), QStringLiteral("1,234.5000"));
    rate->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(rate->hasFocus());
    EXPECT_EQ(rate->text(), QStringLiteral("1234.5"));
    replaceText(rate, QStringLiteral("2.25"));
    code->setFocus();  // leaving the box hands the value over and shows it formatted
    QApplication::processEvents();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("rate"))->asFloat(), 2.25);
    EXPECT_EQ(rate->text(), QStringLiteral("2.2500"));
    ds->post();
    EXPECT_EQ(rate->text(), QStringLiteral("2.2500"));
}

// An empty lines grid offers its first row to Down and to typing, as a grid that
// holds rows offers a further one; where the owner refuses edits, typing starts none.
TEST_F(ControlsTest, AnEmptyGridOffersItsFirstRow)
{
    struct Case { const char *what; int key; const char *text; bool allowed; int rows; } cases[] = {
        {"down", Qt::Key_Down, "", true, 1},
        {"typing", Qt::Key_A, "a", true, 1},
        {"typing refused", Qt::Key_A, "a", false, 0},
    };
    for (const Case &c : cases) {
        DataSet lines(owner, conn());
        lines.setSql(QStringLiteral("select * from UNI where 1 = 2"));
        lines.open();
        DataSource src(nullptr, &lines);
        Grid grid;
        grid.setDataSource(&src);
        grid.setColumns({{QStringLiteral("uni_id"), QString()}, {QStringLiteral("name1"), QString()}});
        owner->allow = c.allowed;
        TypeKey(&grid, c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(lines.displayRowCount(), c.rows) << c.what;
        EXPECT_EQ(lines.state() == DataSetState::Insert, c.rows == 1) << c.what;
        if (c.key == Qt::Key_A && c.allowed) {
            EXPECT_TRUE(grid.editing()) << c.what;
            EXPECT_EQ(grid.currentIndex().row(), 0) << c.what;
        }
        // with one row held, Down offers the next one alike
        if (c.key == Qt::Key_Down) {
            lines.fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("L1"));
            TypeKey(&grid, Qt::Key_Down);
            EXPECT_EQ(lines.displayRowCount(), 2) << c.what;
        }
        lines.cancelBatch();
    }
    owner->allow = true;
}

// A grid given no columns shows the set's visible fields as they are at each moment:
// a field hidden or shown again, and the set opened on other columns, change the
// columns, their titles and the cells under them.
TEST_F(ControlsTest, AGridGivenNoColumnsFollowsTheVisibleFields)
{
    DataSetModel model;
    model.setSource(source);
    auto fieldsShown = [&model] {
        QStringList out;
        for (int c = 0; c < model.columnCount(); ++c) out << model.fieldAt(c)->fieldName();
        return out;
    };
    auto cells = [&model](int row) {
        QStringList out;
        for (int c = 0; c < model.columnCount(); ++c) out << model.data(model.index(row, c), Qt::DisplayRole).toString();
        return out;
    };
    const QStringList all = fieldsShown();
    ASSERT_TRUE(all.contains(QStringLiteral("name1")));
    const int name1 = int(all.indexOf(QStringLiteral("name1")));
    ASSERT_LT(name1 + 1, all.size());
    EXPECT_EQ(cells(0)[name1], QStringLiteral("箱"));
    EXPECT_EQ(model.headerData(name1, Qt::Horizontal, Qt::DisplayRole).toString(), ds->fieldByName(QStringLiteral("name1"))->displayLabel());

    // hidden: the next field moves into its place, title and cells
    ds->fieldByName(QStringLiteral("name1"))->setVisible(false);
    model.reset();
    EXPECT_EQ(model.columnCount(), all.size() - 1);
    EXPECT_FALSE(fieldsShown().contains(QStringLiteral("name1")));
    EXPECT_EQ(model.fieldAt(name1)->fieldName(), all[name1 + 1]);
    EXPECT_EQ(model.headerData(name1, Qt::Horizontal, Qt::DisplayRole).toString(),
              ds->fieldByName(all[name1 + 1])->displayLabel());
    EXPECT_NE(cells(0)[name1], QStringLiteral("箱"));

    // shown again: as at first
    ds->fieldByName(QStringLiteral("name1"))->setVisible(true);
    model.reset();
    EXPECT_EQ(fieldsShown(), all);
    EXPECT_EQ(cells(0)[name1], QStringLiteral("箱"));

    // the set opened on two columns: those two
    ds->close();
    ds->setSql(QStringLiteral("select name1, uni_id from UNI order by uni_id"));
    ds->open();
    EXPECT_EQ(fieldsShown(), (QStringList{QStringLiteral("name1"), QStringLiteral("uni_id")}));
    EXPECT_EQ(cells(2), (QStringList{QStringLiteral("个"), QStringLiteral("PCS")}));
}

} // namespace

namespace {

// A text field's box takes no more than the column holds: typing stops at the width,
// and text that arrives at once and would not fit is refused whole, never cut.
TEST_F(ControlsTest, ABoxTakesNoMoreThanItsFieldsWidth)
{
    showWindow();
    code->setFocus();
    replaceText(code, QString(25, QLatin1Char('A')));
    EXPECT_EQ(code->text(), QString(20, QLatin1Char('A')));
    EXPECT_TRUE(boxes.shown().isEmpty());
    code->selectAll();
    code->insert(QString(25, QLatin1Char('B')));  // as a paste inserts
    QCoreApplication::processEvents();
    EXPECT_EQ(code->text(), QString(20, QLatin1Char('A')));
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.lastText(), ds->fieldByName(QStringLiteral("uni_id"))->displayLabel() +
                                    QStringLiteral("最多只能有 20 个字，这段文字有 25 个字"));
    // the width counts characters: twenty outside the basic plane fit
    const QString wide = QStringLiteral("𠀀").repeated(20);
    code->selectAll();
    code->insert(wide);
    EXPECT_EQ(code->text(), wide);
    // a box of a number takes what is typed; the field judges it
    rate->setFocus();
    replaceText(rate, QString(30, QLatin1Char('9')));
    EXPECT_EQ(rate->text().size(), 30);
}


// Tab carries a grid's open editor from cell to cell: a cell passed through unchanged
// assigns nothing, so an empty checked code is not refused on the way to the next
// cell, while a cell typed into assigns what was typed.
TEST_F(ControlsTest, TabThroughTheGridAssignsOnlyWhatWasTyped)
{
    DataSet lines(owner, conn());
    lines.setSql(QStringLiteral("select * from UNI where 1 = 2"));
    int checked = 0;
    // a code checked as the windows check theirs: an empty one is not on file
    lines.declareField(QStringLiteral("uni_id"))->onValidate = [&checked](Field *f) {
        ++checked;
        if (f->asString().isEmpty()) {
            MessageDlg(QStringLiteral("单位代号不存在!"), MsgType::Warning, mbOK);
            Abort();
        }
    };
    lines.open();
    DataSource src(nullptr, &lines);
    Grid grid;
    grid.setDataSource(&src);
    grid.setColumns({{QStringLiteral("name1"), QString()}, {QStringLiteral("uni_id"), QString()}, {QStringLiteral("rate"), QString()}});
    lines.append();
    grid.setCurrentIndex(grid.model()->index(0, 0));
    grid.edit(grid.currentIndex());
    auto editor = [&grid] { return grid.findChild<QLineEdit *>(); };
    ASSERT_TRUE(editor());
    editor()->setText(QStringLiteral("箱子"));
    TypeKey(editor(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(lines.fieldByName(QStringLiteral("name1"))->asString(), QStringLiteral("箱子"));
    ASSERT_EQ(grid.currentIndex().column(), 1);
    ASSERT_TRUE(grid.editing());
    // through the code untouched, to the rate
    TypeKey(editor(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(grid.currentIndex().column(), 2);
    EXPECT_EQ(checked, 0);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_TRUE(lines.fieldByName(QStringLiteral("uni_id"))->isNull());
    // back to the code and typed into: assigned and checked
    TypeKey(editor(), Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_EQ(grid.currentIndex().column(), 1);
    ASSERT_TRUE(grid.editing());
    editor()->setText(QStringLiteral("KG"));
    TypeKey(editor(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(lines.fieldByName(QStringLiteral("uni_id"))->asString(), QStringLiteral("KG"));
    lines.cancelBatch();
}


// A click in a grid that holds no row selects no cell; typing then starts the first
// row with the text in the column the clerk clicked, not in the first column.
TEST_F(ControlsTest, TypingIntoAnEmptyGridGoesToTheColumnClicked)
{
    DataSet lines(owner, conn());
    lines.setSql(QStringLiteral("select * from UNI where 1 = 2"));
    lines.open();
    DataSource src(nullptr, &lines);
    Grid grid;
    grid.setDataSource(&src);
    grid.setColumns({{QStringLiteral("uni_id"), QString(), 80}, {QStringLiteral("name1"), QString(), 80}});
    grid.resize(300, 200);
    grid.show();
    QApplication::processEvents();
    ASSERT_GT(grid.columnViewportPosition(1), 0);
    const QPoint inName(grid.columnViewportPosition(1) + 10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, inName, grid.viewport()->mapToGlobal(inName), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inName, grid.viewport()->mapToGlobal(inName), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &release);
    TypeKey(&grid, Qt::Key_X, QStringLiteral("x"));
    ASSERT_EQ(lines.displayRowCount(), 1);
    EXPECT_EQ(grid.currentIndex().column(), 1);
    ASSERT_TRUE(grid.editing());
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("x"));
    lines.cancelBatch();
}

} // namespace

// While a loop keeps the controls quiet, rows appended, edited and posted neither
// rebuild a grid nor refresh a box; they hear of it all once, when the loop ends.
TEST_F(ControlsTest, QuietControlsHearOfStateChangesOnlyWhenTheyListenAgain)
{
    auto *grid = new DbGrid(window);
    grid->setDataSource(source);
    int resets = 0, states = 0;
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(source, &DataSource::stateChanged, [&states] { ++states; });
    ds->disableControls();
    for (int i = 0; i < 20; ++i) {
        ds->append();
        ds->fieldByName(QStringLiteral("uni_id"))->setAsString(QStringLiteral("N%1").arg(i));
        ds->post();
        ds->edit();
    }
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(states, 0);
    ds->enableControls();
    EXPECT_EQ(states, 1);
    EXPECT_GE(resets, 1);
    EXPECT_EQ(grid->model()->rowCount(), 23);
    // the box shows the record the loop ended on, in its state
    EXPECT_EQ(code->text(), QStringLiteral("N19"));
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    ds->cancel();
    EXPECT_EQ(states, 2);
}

// A set held by a reader elsewhere (a report laid out in the background): the reader
// moves it, while its grid and boxes keep the row that was current, read each shown
// cell from its own row without moving the reader's, and neither move nor edit it by
// a click, a key or typing; let go, the set is theirs again.
TEST_F(ControlsTest, TheViewsOfASetHeldByAReaderNeitherMoveNorEditIt)
{
    Grid grid;
    grid.setDataSource(source);
    grid.setColumns({{QStringLiteral("uni_id"), QString()}, {QStringLiteral("name1"), QString()}});
    grid.resize(300, 200);
    grid.show();
    showWindow();
    ds->first();
    ds->holdForReader();
    ds->next();   // the reader's row: KG
    Field *id = ds->fieldByName(QStringLiteral("uni_id"));
    EXPECT_EQ(ds->displayCurrentRow(), 0);
    EXPECT_EQ(grid.model()->index(2, 0).data().toString(), QStringLiteral("PCS"));
    EXPECT_EQ(id->asString(), QStringLiteral("KG"));
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(1, 1), QStringLiteral("改"), Qt::EditRole));
    const QModelIndex third = grid.model()->index(2, 0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(third).center());
    TypeKey(&grid, Qt::Key_Insert);
    TypeKey(&grid, Qt::Key_Down);
    TypeKey(&grid, Qt::Key_Down);
    code->setFocus();
    typeInto(code, QStringLiteral("X"));
    EXPECT_EQ(id->asString(), QStringLiteral("KG"));
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->displayRowCount(), 3);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("name1"))->asString(), QString::fromUtf8("公斤"));
    ds->releaseFromReader();
    EXPECT_EQ(ds->displayCurrentRow(), 1);
    ds->gotoDisplayRow(2);
    EXPECT_EQ(id->asString(), QStringLiteral("PCS"));
}
