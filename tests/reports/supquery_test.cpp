// The query builder: the statement its condition rows give, values that cannot end
// their literal, a run and a grouped sum on the books, a run the server cannot
// answer, the positioning of the caller, and a saved set written and read back in
// its file format.

#include "books_fixture.h"

#include <datamodules.h>
#include <globals.h>
#include <pub_unit.h>
#include <qcombox.h>
#include <supquery.h>
#include <find_unit.h>

#include <db/dataset.h>
#include <db/errors.h>
#include <db/field.h>
#include <gbk_text.h>
#include <sys/actions.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QStackedWidget>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace testing_support;

namespace {

class SupQueryTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        AppMsg.AppPath = folder.path() + QStringLiteral("/");
        exec("insert into ORD_M (ord_m_id, cus_id, ord_m_time, remark) values ('O1', 'C01', '2003-01-15 00:00:00', 'a')");
        exec("insert into ORD_M (ord_m_id, cus_id, ord_m_time, remark) values ('O2', 'C02', '2003-01-16 00:00:00', 'b')");
        exec("insert into ORD_M (ord_m_id, cus_id, ord_m_time, remark) values ('O3', 'C01', '2003-02-01 00:00:00', 'c')");
        source = new DataSet(nullptr, conn());
        source->setObjectName(QStringLiteral("ord_m"));
        source->setSql(QStringLiteral("select * from ORD_M"));
        source->declareField(QStringLiteral("cus_id"), QStringLiteral("客户代号"));
        source->open();
        w = new TSupQueryF;
        w->create();
        w->Open(source, QStringLiteral("ord_m_id"), QStringLiteral("ord_m"), true, true);
    }
    void TearDown() override
    {
        delete w;
        delete source;
        BooksTest::TearDown();
    }
    // Fills row n (added when missing): field, operator label, value, "而且"/"或", parentheses.
    void row(int n, const QString &field, const QString &op, const QString &value, const QString &andOr = "而且", bool l = false,
             bool r = false)
    {
        while (!w->condRows.contains(n)) w->AddConditionRow();
        const auto &c = w->condRows[n];
        c.field->setCurrentIndex(fieldIndex(*w, field));
        c.filter->setCurrentIndex(c.filter->findText(op));
        c.cEdit->setText(value);
        c.andOr->setCurrentIndex(c.andOr->findText(andOr));
        c.LCheckbox->setChecked(l);
        c.RCheckbox->setChecked(r);
    }
    // The entry of the builder's condition fields for a column, named by its origin.
    static int fieldIndex(const TSupQueryF &b, const QString &column)
    {
        for (int i = 0; i < b.CondFieldNames.size(); ++i)
            if (b.CondFieldNames.at(i) == column || b.CondFieldNames.at(i).endsWith(QLatin1Char('.') + column)) return i;
        return -1;
    }
    QStringList ids()
    {
        QStringList v;
        for (w->WorkQuery->first(); !w->WorkQuery->eof(); w->WorkQuery->next()) v << w->WorkQuery->fieldByName("ord_m_id")->asString();
        return v;
    }
    const QString tag = QStringLiteral("            ");
    QTemporaryDir folder;
    ScriptedMessages boxes;
    DataSet *source = nullptr;
    TSupQueryF *w = nullptr;
};

TEST_F(SupQueryTest, ConditionRowsBecomeTaggedLines)
{
    struct Case {
        const char *what;
        std::function<void()> fill;
        QStringList lines;
    };
    const Case cases[] = {
        {"one text condition", [&] { row(0, "cus_id", "等於", "C01"); },
         {"select * from ORD_M", "WHERE " + tag, "ORD_M.cus_id='C01' " + tag}},
        {"both parentheses and no value", [&] { row(0, "cus_id", "是空值", "", "或", true, true); },
         {"select * from ORD_M", "WHERE " + tag, "(ORD_M.cus_id IS NULL )" + tag}},
        {"like keeps the typed wildcards", [&] { row(0, "cus_id", "类似", "%A%"); },
         {"select * from ORD_M", "WHERE " + tag, "ORD_M.cus_id Like '%A%' " + tag}},
        {"two rows, or between them",
         [&] {
             row(0, "cus_id", "等於", "C01", "或");
             row(1, "ord_m_id", "不等於", "O1");
         },
         {"select * from ORD_M", "WHERE " + tag, "ORD_M.cus_id='C01' OR " + tag, "ORD_M.ord_m_id<>'O1' " + tag}},
        {"a quote in a text value stays inside it", [&] { row(0, "cus_id", "等於", "C'01' or '1'='1"); },
         {"select * from ORD_M", "WHERE " + tag, "ORD_M.cus_id='C''01'' or ''1''=''1' " + tag}},
        {"a date in the stored form", [&] { row(0, "ord_m_time", "大於或等於", "2003/01/16"); },
         {"select * from ORD_M", "WHERE " + tag, "ORD_M.ord_m_time>='2003-01-16 00:00:00' " + tag}},
        {"an unchecked row takes no part",
         [&] {
             row(0, "cus_id", "等於", "C01");
             w->condRows[0].YCheckbox->setChecked(false);
         },
         {"select * from ORD_M"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w->freeConditionRows();
        c.fill();
        EXPECT_EQ(w->BuildStatement(), c.lines);
    }
}

TEST_F(SupQueryTest, RunsOnItsOwnQueryAndRowsAbove30AreIgnored)
{
    row(0, "cus_id", "等於", "C01");
    ASSERT_TRUE(w->RunSupQuery());
    EXPECT_EQ(ids(), (QStringList{"O1", "O3"}));
    EXPECT_TRUE(w->caption().endsWith("   总笔数:2"));
    // a hidden row still counts
    w->ConditionKeyUp(0, Qt::Key_Delete);
    EXPECT_TRUE(w->condRows[0].panel->isHidden());
    // rows left without a field would write an operator with no column: they are unchecked
    while (w->CondRowNo < 31) w->condRows[w->AddConditionRow()].YCheckbox->setChecked(false);
    row(31, "ord_m_id", "等於", "O3");
    w->condRows[31].YCheckbox->setChecked(true);
    ASSERT_TRUE(w->RunSupQuery());
    EXPECT_EQ(ids(), (QStringList{"O1", "O3"}));
    EXPECT_TRUE(w->caption().endsWith("   总笔数:2"));
    EXPECT_FALSE(w->caption().contains("总笔数:2   总笔数"));
    // the caller keeps its statement and rows until the window is left with the range limit
    EXPECT_EQ(source->sql(), "select * from ORD_M");
    EXPECT_EQ(source->recordCount(), 3);
}

TEST_F(SupQueryTest, ValuesThatAreNoLiteralOfTheirFieldAreRefused)
{
    exec("insert into PDS (pds_id, pds_name, promise) values ('P1', 'x', 5)");
    DataSet products(nullptr, conn());
    products.setObjectName(QStringLiteral("pds"));
    products.setSql(QStringLiteral("select * from PDS"));
    products.open();
    TSupQueryF builder;
    builder.create();
    builder.Open(&products, QStringLiteral("pds_id"), QStringLiteral("pds"), false, false);
    const auto &c = builder.condRows[0];
    c.field->setCurrentIndex(fieldIndex(builder, "promise"));
    for (const char *bad : {"5 or 1=1", "5; delete from PDS", "'a' || 'b'", "2003/1/5x", "'5'", "'x' or 'a'='a'"}) {
        boxes.clear();
        c.cEdit->setText(QString::fromUtf8(bad));
        EXPECT_FALSE(builder.RunSupQuery()) << bad;
        EXPECT_EQ(boxes.lastText(), "请输入正确条件!") << bad;
    }
    c.cEdit->setText("5");
    EXPECT_TRUE(builder.RunSupQuery());
    EXPECT_EQ(builder.WorkQuery->recordCount(), 1);
    EXPECT_EQ(count("PDS"), 1);
    // a text column without a width takes one quoted text, with its quotes doubled, and nothing else
    w->freeConditionRows();
    exec("update ORD_M set sgn_memo = 'it''s' where ord_m_id = 'O2'");
    for (const char *bad : {"abc", "5", "'a' or 'a'='a'", "'it's'"}) {
        boxes.clear();
        row(0, "sgn_memo", "等於", QString::fromUtf8(bad));
        EXPECT_FALSE(w->RunSupQuery()) << bad;
        EXPECT_EQ(boxes.lastText(), "请输入正确条件!") << bad;
    }
    row(0, "sgn_memo", "等於", "'it''s'");
    ASSERT_TRUE(w->RunSupQuery());
    EXPECT_EQ(ids(), QStringList{"O2"});
    EXPECT_EQ(count("ORD_M"), 3);
    // a date in neither accepted form
    w->freeConditionRows();
    row(0, "ord_m_time", "等於", "2003/1/5");
    boxes.clear();
    EXPECT_FALSE(w->RunSupQuery());
    EXPECT_EQ(boxes.lastText(), "请输入正确条件!");
    // a control character is refused by the field's name before any statement is made
    row(0, "cus_id", "等於", QStringLiteral("C0") + QChar(1));
    boxes.clear();
    EXPECT_FALSE(w->RunSupQuery());
    EXPECT_EQ(boxes.texts(), QStringList{"客户代号含有控制字符，不能接受"});
}

// 查询 with the server gone: the conditions are not at fault, and the clerk reads why
// the query brought nothing; a condition that is really wrong is still told so, and
// once the server is back the same conditions run.
TEST_F(SupQueryTest, AQueryTheServerCannotAnswerSaysSoNotThatTheConditionsAreWrong)
{
    struct Case {
        const char *what;
        const char *field, *value;
        bool lost;
        QString told;
    };
    const Case cases[] = {
        {"right conditions, the server gone", "cus_id", "C01", true, QStringLiteral("无法连接服务器，请检查网络或通知管理员。")},
        {"a date in neither accepted form, the server there", "ord_m_time", "2003/1/5", false, QStringLiteral("请输入正确条件!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClerkAction::begin();
        w->freeConditionRows();
        row(0, c.field, "等於", c.value);
        boxes.clear();
        int asked = 0;
        if (c.lost)
            conn()->beforeStatement = [&asked](const QString &) {
                ++asked;
                throw DbError(QStringLiteral("server closed the connection unexpectedly"), DbFailure::Unreachable);
            };
        w->find->click();
        conn()->beforeStatement = nullptr;
        if (c.lost) {
            EXPECT_GT(asked, 0);
        }
        EXPECT_EQ(boxes.texts(), QStringList{c.told});
        for (const ShownMessage &m : boxes.shown()) EXPECT_EQ(m.type, MsgType::Error);
        EXPECT_FALSE(w->WorkQuery && w->WorkQuery->active());
    }
    ClerkAction::begin();
    w->freeConditionRows();
    row(0, "cus_id", "等於", "C01");
    boxes.clear();
    w->find->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(ids(), (QStringList{"O1", "O3"}));
}

TEST_F(SupQueryTest, GroupedSumCountsPerCustomer)
{
    exec("insert into PDS (pds_id, pds_name, promise) values ('P1', 'x', 5)");
    exec("insert into PDS (pds_id, pds_name, promise) values ('P2', 'y', 7)");
    exec("insert into PDS (pds_id, pds_name, promise, pur_mak) values ('P3', 'z', 1, 'B')");
    DataSet products(nullptr, conn());
    products.setObjectName(QStringLiteral("pds"));
    products.setSql(QStringLiteral("select * from PDS"));
    products.open();
    TSupQueryF builder;
    builder.create();
    builder.Open(&products, QStringLiteral("pds_id"), QStringLiteral("pds"), false, false);
    builder.condRows[0].field->setCurrentIndex(fieldIndex(builder, "pds_id"));
    builder.condRows[0].filter->setCurrentIndex(builder.condRows[0].filter->findText("不是空值"));
    builder.AddGroupRow();
    builder.groupRows[0].field->setCurrentIndex(builder.AllFieldNames.indexOf("pur_mak"));
    builder.AddSumRow();
    builder.sumRows[0].field->setCurrentIndex(builder.NumFieldNames.indexOf("promise"));
    ASSERT_TRUE(builder.RunSupQuery());
    EXPECT_TRUE(builder.WorkQuery->sql().startsWith("SELECT " + tag + "\npur_mak," + tag + "\nSUM(promise) AS promise " + tag + "\nFROM PDS"))
        << builder.WorkQuery->sql().toStdString();
    QMap<QString, double> sums;
    for (builder.WorkQuery->first(); !builder.WorkQuery->eof(); builder.WorkQuery->next())
        sums.insert(builder.WorkQuery->fieldByName("pur_mak")->asString(), builder.WorkQuery->fieldByName("promise")->asFloat());
    EXPECT_EQ(sums.value(""), 12);
    EXPECT_EQ(sums.value("B"), 1);
}

// The grouped statement reads the caller's table under the name the conditions give
// it, so a condition written with the statement's alias runs there too.
TEST_F(SupQueryTest, TheGroupedRunReadsItsTableUnderTheNameItsConditionsUse)
{
    exec("insert into PDS (pds_id, pds_name, promise) values ('P1', 'x', 5)");
    exec("insert into PDS (pds_id, pds_name, promise) values ('P2', 'y', 7)");
    exec("insert into PDS (pds_id, pds_name, promise, pur_mak) values ('P3', 'z', 1, 'B')");
    exec("insert into PDS (pds_id, pds_name, promise, pur_mak) values ('P4', 'w', 3, 'B')");
    const struct { const char *sql, *condition; } cases[] = {
        {"select * from PDS", "PDS.pds_id"},
        {"select * from PDS p", "p.pds_id"},
        {"select * from PDS as p", "p.pds_id"},
        {"select * from pds Q", "Q.pds_id"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        DataSet products(nullptr, conn());
        products.setObjectName(QStringLiteral("pds"));
        products.setSql(QString::fromUtf8(c.sql));
        products.open();
        TSupQueryF b;
        b.create();
        b.Open(&products, QStringLiteral("pds_id"), QStringLiteral("pds"), false, false);
        const int at = b.CondFieldNames.indexOf(QString::fromUtf8(c.condition), 0);
        ASSERT_GE(at, 0) << b.CondFieldNames.join(',').toStdString();
        const auto &r = b.condRows[0];
        r.field->setCurrentIndex(at);
        r.filter->setCurrentIndex(r.filter->findText("不等於"));
        r.cEdit->setText("P2");
        b.AddGroupRow();
        b.groupRows[0].field->setCurrentIndex(b.AllFieldNames.indexOf("pur_mak"));
        b.AddSumRow();
        b.sumRows[0].field->setCurrentIndex(b.NumFieldNames.indexOf("promise"));
        ASSERT_TRUE(b.RunSupQuery()) << boxes.lastText().toStdString() << "\n" << b.WorkQuery->sql().toStdString();
        QMap<QString, double> sums;
        for (b.WorkQuery->first(); !b.WorkQuery->eof(); b.WorkQuery->next())
            sums.insert(b.WorkQuery->fieldByName("pur_mak")->asString(), b.WorkQuery->fieldByName("promise")->asFloat());
        EXPECT_EQ(sums, (QMap<QString, double>{{"", 5}, {"B", 4}}));
    }
}

// The builder over a caller whose statement joins a table that has no matching row:
// the joined columns are offered, written and shown by their declared types, as on
// every engine, and a missing row's values are NULL.
TEST_F(SupQueryTest, JoinedColumnsWithoutRowsKeepTheirTypesAndNulls)
{
    DataSet joined(nullptr, conn());
    joined.setObjectName(QStringLiteral("ord_m"));
    joined.setSql(QStringLiteral("select o.ord_m_id, o.cus_id, c.cus_name, c.credit, c.bossbirth from ORD_M o "
                                 "left join CUS c on c.cus_id = o.cus_id"));
    joined.open();
    TSupQueryF builder;
    builder.create();
    builder.Open(&joined, QStringLiteral("ord_m_id"), QStringLiteral("ord_m"), false, false);
    // a number can be summed, a date is written in the stored form, a text is quoted
    EXPECT_TRUE(builder.NumFieldNames.contains("credit")) << builder.NumFieldNames.join(',').toStdString();
    EXPECT_FALSE(builder.NumFieldNames.contains("cus_name"));
    EXPECT_EQ(builder.ConditionValue("bossbirth", "2003/01/16"), "'2003-01-16 00:00:00'");
    EXPECT_EQ(builder.ConditionValue("cus_name", "x"), "'x'");
    // every order has no customer on file: the name is NULL, not an empty text
    const auto &c = builder.condRows[0];
    c.field->setCurrentIndex(fieldIndex(builder, "cus_name"));
    c.filter->setCurrentIndex(c.filter->findText("是空值"));
    ASSERT_TRUE(builder.RunSupQuery());
    ASSERT_EQ(builder.WorkQuery->recordCount(), 3);
    for (builder.WorkQuery->first(); !builder.WorkQuery->eof(); builder.WorkQuery->next()) {
        EXPECT_TRUE(builder.WorkQuery->fieldByName("cus_name")->isNull());
        EXPECT_TRUE(builder.WorkQuery->fieldByName("credit")->isNull());
        EXPECT_EQ(builder.WorkQuery->fieldByName("credit")->dataType(), FieldType::Float);
        // the result's dates show in the window's calendar, a missing one as nothing
        EXPECT_EQ(builder.WorkQuery->fieldByName("bossbirth")->dataType(), FieldType::DateTime);
        EXPECT_EQ(builder.WorkQuery->fieldByName("bossbirth")->displayText(), QString());
    }
    EXPECT_TRUE(builder.WorkQuery->fieldByName("bossbirth")->onGetText != nullptr);
}

TEST_F(SupQueryTest, SortFieldsWriteTheOrderByLineInTheirDirections)
{
    ScriptedModals modals;
    const QString cusLabel = source->findField("cus_id")->displayLabel();
    const QString ordLabel = source->findField("ord_m_id")->displayLabel();
    // Answers the next sort dialog: the listed items as shown, then the fields named
    // in `toggle` double-clicked and those in `pick` selected, then OK.
    auto answer = [&](QStringList *shown, const QStringList &toggle, const QStringList &pick) {
        modals.onNext([=](QWidget *form) {
            auto *d = qobject_cast<TSelBrowField2 *>(form);
            EXPECT_NE(d, nullptr);
            if (!d) return int(mrCancel);
            for (int i = 0; i < d->ListBox1->count(); ++i) *shown << d->ListBox1->item(i)->text();
            for (int i = 0; i < d->items.size(); ++i) {
                if (toggle.contains(d->items.at(i)->fieldName())) {
                    d->ListBox1->setCurrentRow(i);
                    d->ListBox1DblClick();
                }
                d->ListBox1->item(i)->setSelected(pick.contains(d->items.at(i)->fieldName()));
            }
            return int(mrOk);
        });
    };
    // a field never toggled sorts descending ("反"); toggling makes it ascending ("正")
    QStringList shown;
    answer(&shown, {"cus_id"}, {"ord_m_id", "cus_id"});
    w->OrdFieldsDblClick();
    EXPECT_TRUE(shown.contains(cusLabel + ",反"));
    EXPECT_TRUE(shown.contains(ordLabel + ",反"));
    EXPECT_EQ(source->findField("cus_id")->tag, -1);
    EXPECT_EQ(w->OrdFields->text(), ordLabel + "," + cusLabel);
    // without conditions the sort line alone follows the caller's statement
    w->condRows[0].YCheckbox->setChecked(false);
    EXPECT_EQ(w->BuildStatement(), (QStringList{"select * from ORD_M", "ORDER BY ORD_M.ord_m_id DESC,ORD_M.cus_id ASC" + tag}));
    ASSERT_TRUE(w->RunSupQuery());
    EXPECT_EQ(ids(), (QStringList{"O3", "O2", "O1"}));

    // "清" empties the list; the dialog appends to it, a field toggled back sorts descending
    w->BitBtn1Click();
    EXPECT_EQ(w->OrdFields->text(), "");
    shown.clear();
    answer(&shown, {}, {"cus_id"});
    w->OrdFieldsDblClick();
    EXPECT_TRUE(shown.contains(cusLabel + ",正"));
    answer(&shown, {}, {"ord_m_id"});
    w->OrdFieldsDblClick();
    EXPECT_EQ(w->OrdFields->text(), cusLabel + "," + ordLabel);
    row(0, "ord_m_id", "不等於", "O9");
    w->condRows[0].YCheckbox->setChecked(true);
    EXPECT_EQ(w->BuildStatement(), (QStringList{"select * from ORD_M", "WHERE " + tag, "ORD_M.ord_m_id<>'O9' " + tag,
                                                "ORDER BY ORD_M.cus_id ASC,ORD_M.ord_m_id DESC" + tag}));
    ASSERT_TRUE(w->RunSupQuery());
    EXPECT_EQ(ids(), (QStringList{"O3", "O1", "O2"}));
    answer(&shown, {"cus_id"}, {});
    w->OrdFieldsDblClick();
    EXPECT_EQ(source->findField("cus_id")->tag, 0);
    EXPECT_EQ(w->BuildStatement().last(), "ORDER BY ORD_M.cus_id DESC,ORD_M.ord_m_id DESC" + tag);
    ASSERT_TRUE(w->RunSupQuery());
    EXPECT_EQ(ids(), (QStringList{"O2", "O3", "O1"}));

    // after "清" a run has no sort line
    w->BitBtn1Click();
    EXPECT_EQ(w->BuildStatement(), (QStringList{"select * from ORD_M", "WHERE " + tag, "ORD_M.ord_m_id<>'O9' " + tag}));
}

TEST_F(SupQueryTest, RunsLeaveNoTraceFiles)
{
    // neither in the working folder (where "c:\..." names would land) nor in the program folder
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    row(0, "cus_id", "等於", "C01");
    const bool plain = w->RunSupQuery();
    w->AddGroupRow();
    w->groupRows[0].field->setCurrentIndex(w->AllFieldNames.indexOf("cus_id"));
    w->AddSumRow();
    w->sumRows[0].field->setCurrentIndex(0);
    w->sumRows[0].function->setCurrentIndex(w->sumRows[0].function->findText("COUNT"));
    w->RunSupQuery();
    QDir::setCurrent(before);
    EXPECT_TRUE(plain);
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(SupQueryTest, DoubleClickPositionsTheCallerOrNamesAMissingKey)
{
    row(0, "cus_id", "等於", "C02");
    ASSERT_TRUE(w->RunSupQuery());
    source->first();
    w->DBGrid1DblClick();
    EXPECT_EQ(source->fieldByName("ord_m_id")->asString(), "O2");
    EXPECT_EQ(w->modalResult(), mrCancel);

    w->KeyFieldList = "ord_m_id;nokey";
    w->setModalResult(mrNone);
    w->DBGrid1DblClick();
    EXPECT_EQ(boxes.lastText(), "找不到参数KEY值之:nokey栏位");
    w->KeyFieldList = "nokey;ord_m_id";
    w->DBGrid1DblClick();
    EXPECT_EQ(boxes.lastText(), "找不到参数中KEY值之:nokey栏位");
}

TEST_F(SupQueryTest, SavedSetsInTheirFileFormatAndBack)
{
    row(0, "cus_id", "等於", "C01", "而且");
    row(1, "ord_m_id", "类似", "O%", "或", true, true);
    ASSERT_TRUE(w->RunSupQuery());
    w->ListBox1->addItem("客户一");
    w->ListBox1->setCurrentRow(0);
    w->marked.insert("remark");  // only the marked column is written
    w->saveClick();
    QFile f(folder.path() + "/ord_m.qry");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = Gbk::decode(f.readAll());
    EXPECT_TRUE(text.startsWith("[查询档案名称]\r\n0=客户一\r\n[客户一]\r\n0=ORD_M.cus_id,=,C01, AND ,F,F\r\n1=ORD_M.ord_m_id, Like ,O%, OR ,T,T\r\n*remark="))
        << text.toStdString();

    // read back by a new window: the conditions come back in their rows
    TSupQueryF again;
    again.create();
    again.Open(source, QStringLiteral("ord_m_id"), QStringLiteral("ord_m"), false, true);
    ASSERT_EQ(again.ListBox1->count(), 1);
    ASSERT_EQ(again.condRows.size(), 2);
    EXPECT_EQ(again.condRows[0].field->Value(), "ORD_M.cus_id");
    EXPECT_EQ(again.condRows[1].filter->Value(), " Like ");
    EXPECT_EQ(again.condRows[1].cEdit->text(), "O%");
    EXPECT_EQ(again.condRows[1].andOr->currentText(), "或");
    EXPECT_TRUE(again.condRows[1].LCheckbox->isChecked());
    EXPECT_TRUE(again.condRows[1].RCheckbox->isChecked());
    EXPECT_FALSE(again.condRows[0].RCheckbox->isChecked());

    // deleting the only set empties the list
    boxes.answerNext(mrYes);
    again.deleteClick();
    EXPECT_EQ(again.ListBox1->count(), 0);
    EXPECT_EQ(boxes.lastText(), "您确定删除此条件名称?");
}

TEST_F(SupQueryTest, ASavedSetShowsItsMarkedColumnsAfterARunAndNamesMoveByDragging)
{
    row(0, "cus_id", "等於", "C01");
    ASSERT_TRUE(w->RunSupQuery());
    const auto columnOf = [&](const QString &field) {
        const auto cols = w->DBGrid1->gridModel()->columns();
        for (int c = 0; c < cols.size(); ++c)
            if (cols.at(c).field.compare(field, Qt::CaseInsensitive) == 0) return c;
        return -1;
    };
    ASSERT_GE(columnOf("remark"), 0);
    w->DBGrid1->setColumnWidth(columnOf("remark"), 77);
    w->DBGrid1TitleClick(w->WorkQuery->findField("remark"));   // marked: only it is saved
    w->ListBox1->addItem("甲");
    w->ListBox1->addItem("乙");
    w->ListBox1->setCurrentRow(1);
    w->saveClick();
    const QStringList lines = QryFile(folder.path() + "/ord_m.qry").section("乙");
    EXPECT_EQ(lines, (QStringList{"0=ORD_M.cus_id,=,C01, AND ,F,F", "*remark=77"}));

    // loaded after a run: only the saved column shows, at its width; "重選" brings the rest back
    w->ListBox1->setCurrentRow(1);
    w->ListBox1DblClick();
    ASSERT_EQ(w->DBGrid1->gridModel()->columns().size(), 1);
    EXPECT_EQ(columnOf("remark"), 0);
    EXPECT_EQ(w->DBGrid1->columnWidth(0), 77);
    w->N2Click();
    EXPECT_GT(w->DBGrid1->gridModel()->columns().size(), 1);

    // a name dropped below the last one goes to the end, is loaded, and the names are written in the new order
    w->ListBox1->setCurrentRow(0);
    w->ListBox1DragDrop(5);
    EXPECT_EQ(w->ListBox1->item(1)->text(), "甲");
    EXPECT_EQ(w->ListBox1->currentRow(), 1);
    EXPECT_EQ(QryFile(folder.path() + "/ord_m.qry").section("查询档案名称"), (QStringList{"0=乙", "1=甲"}));
    // "甲" was never saved: loading it frees every condition row
    EXPECT_TRUE(w->condRows.isEmpty());
}

TEST_F(SupQueryTest, ResultDatesShowInTheRocCalendarAndKeepTheirCentury)
{
    // the row the window opens with has no field yet: as it stands it makes the run fail
    EXPECT_FALSE(w->RunSupQuery());
    EXPECT_EQ(boxes.lastText(), "请输入正确条件!");
    w->condRows[0].YCheckbox->setChecked(false);
    ASSERT_TRUE(w->RunSupQuery());
    w->WorkQuery->first();
    Field *d = w->WorkQuery->fieldByName("ord_m_time");
    EXPECT_EQ(d->displayText(), "92/01/15");
    ASSERT_TRUE(d->onSetText);
    w->WorkQuery->edit();
    d->onSetText(d, "92/02/03");
    EXPECT_EQ(d->asDateTime().date(), QDate(2003, 2, 3));
    d->onSetText(d, "9x/02/03");
    EXPECT_EQ(boxes.lastText(), "日期格式错误!");
    EXPECT_EQ(boxes.shown().last().caption, "警告訊息");   // the report component's box
    EXPECT_EQ(d->asDateTime().date(), QDate(2003, 2, 3));
    w->WorkQuery->cancel();
    EXPECT_EQ(count("ORD_M", "remark = 'a'"), 1);

    // a row posted in the result is written at once, its date as the clerk typed it
    w->WorkQuery->edit();
    d->onSetText(d, "92/02/03");
    w->WorkQuery->fieldByName("remark")->setAsString("改");
    w->WorkQuery->post();
    const QString posted = w->WorkQuery->fieldByName("ord_m_id")->asString();
    DataSet check(nullptr, conn());
    check.setSql("select ord_m_time, remark from ORD_M where ord_m_id = '" + posted + "'");
    check.open();
    EXPECT_EQ(check.fieldByName("remark")->asString(), "改");
    EXPECT_EQ(check.fieldByName("ord_m_time")->asDateTime().date(), QDate(2003, 2, 3));

    // past 2010 the hundreds of the calendar's year are not shown: the two digits typed
    // take the century of the date they replace, or of today in an empty cell
    exec("insert into ORD_M (ord_m_id, cus_id, ord_m_time) values ('O4', 'C03', '2024-03-15 00:00:00')");
    exec("insert into ORD_M (ord_m_id, cus_id) values ('O5', 'C03')");
    Env::setClock([] { return QDateTime(QDate(2026, 6, 1), QTime(9, 0)); });
    struct SystemClock { ~SystemClock() { Env::setClock(nullptr); } } systemClock;
    ASSERT_TRUE(w->RunSupQuery());
    d = w->WorkQuery->fieldByName("ord_m_time");
    ASSERT_TRUE(w->WorkQuery->locate("ord_m_id", QStringLiteral("O4")));
    EXPECT_EQ(d->displayText(), "13/03/15");
    w->WorkQuery->edit();
    d->onSetText(d, "13/03/16");
    EXPECT_EQ(d->asDateTime().date(), QDate(2024, 3, 16));
    w->WorkQuery->cancel();
    ASSERT_TRUE(w->WorkQuery->locate("ord_m_id", QStringLiteral("O5")));
    EXPECT_EQ(d->displayText(), "");
    w->WorkQuery->edit();
    d->onSetText(d, "15/05/01");
    EXPECT_EQ(d->asDateTime().date(), QDate(2026, 5, 1));
    w->WorkQuery->cancel();
}

TEST_F(SupQueryTest, ThePagesAreColouredAndTheirRowsKeepTheWindowsColours)
{
    w->resize(900, 600);
    w->show();
    w->AddGroupRow();
    w->AddSumRow();
    const struct { QColor page; QLineEdit *value; } pages[] = {
        {QColor(0, 0, 128), w->condRows[0].cEdit}, {QColor(0, 128, 128), w->groupRows[0].cEdit}, {QColor(128, 0, 128), w->sumRows[0].cEdit}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        w->SUM1Click(i);
        QWidget *page = w->Notebook1->widget(i)->findChild<QWidget *>(QStringLiteral("ScrollBox%1Page").arg(i + 1));
        ASSERT_NE(page, nullptr);
        const QImage img = page->grab().toImage();
        // below the first row: the page's own colour
        EXPECT_EQ(QColor(img.pixel(page->width() / 2, 41 + 20)), pages[i].page);
        // inside the value box: an ordinary light box, whatever the page's colour
        const QPoint centre = pages[i].value->mapTo(page, pages[i].value->rect().center());
        EXPECT_GT(QColor(img.pixel(centre)).lightness(), 200);
        // and the row around its controls keeps the window's colour
        const QPoint edge = pages[i].value->mapTo(page, QPoint(0, 0)) - QPoint(0, 6);
        EXPECT_NE(QColor(img.pixel(edge)), pages[i].page);
    }
}

TEST_F(SupQueryTest, EnterOnTheAndOrBoxAddsOneRowAndDeleteHidesItsRow)
{
    ASSERT_EQ(w->condRows.size(), 1);
    TypeKey(w->condRows[0].andOr, Qt::Key_Return);
    EXPECT_EQ(w->condRows.size(), 2);
    EXPECT_EQ(w->CondRowNo, 1);
    TypeKey(w->condRows[1].andOr, Qt::Key_Enter);
    EXPECT_EQ(w->condRows.size(), 3);
    TypeKey(w->condRows[1].andOr, Qt::Key_Delete);
    EXPECT_TRUE(w->condRows[1].panel->isHidden());
    EXPECT_FALSE(w->condRows[2].panel->isHidden());
    EXPECT_EQ(w->condRows.size(), 3);
}

TEST_F(SupQueryTest, KeysTypedInTheBuilderStayInTheBuilderNotInTheSearchWindowUnderIt)
{
    // the search window whose (hidden) multi-condition button opens the builder over its query
    DataSet *orders = new DataSet(nullptr, conn());
    orders->setObjectName(QStringLiteral("ord_m"));
    orders->setSql(QStringLiteral("select * from ORD_M"));
    auto *search = new Tfind(nullptr);
    search->QuerySet = orders;
    search->KeyFields = QStringLiteral("ord_m_id");
    search->create();
    search->show();
    search->activateWindow();
    QApplication::setActiveWindow(search);
    RegisterSupQuery();
    ScriptedModals modals;
    QString sqlUnderTheBuilder;
    int rows = 0;
    modals.onNext([&](QWidget *form) {
        auto *b = qobject_cast<TSupQueryF *>(form);
        EXPECT_NE(b, nullptr);
        if (!b) return int(mrCancel);
        EXPECT_EQ(b->parentWidget(), search);
        // Enter on the and/or box adds a condition row, and nothing else
        TypeKey(b->condRows[0].andOr, Qt::Key_Return);
        rows = b->condRows.size();
        sqlUnderTheBuilder = orders->sql();
        return int(mrCancel);
    });
    search->printClick();
    EXPECT_EQ(modals.shownClasses(), QStringList{"TSupQueryF"});
    EXPECT_EQ(rows, 2);
    // the search window did not search: its query is still the builder's starting statement
    EXPECT_EQ(sqlUnderTheBuilder, "select * from ORD_M");
    delete search;
    delete orders;
}

TEST_F(SupQueryTest, LeavingWithTheRangeLimitHandsBackOnlyAStatementThatRan)
{
    delete w;
    w = nullptr;
    ScriptedModals modals;
    const struct { const char *field, *value; QString sql; int rows; QStringList boxes; } cases[] = {
        // the last run failed: the caller keeps its own statement, open, and no engine error follows
        {"ord_m_time", "2003/02/30", "select * from ORD_M", 3, {"请输入正确条件!"}},
        {"cus_id", "C01", "", 2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        source->close();
        source->setSql(QStringLiteral("select * from ORD_M"));
        source->open();
        boxes.clear();
        modals.onNext([&](QWidget *form) {
            auto *b = qobject_cast<TSupQueryF *>(form);
            if (!b) return int(mrCancel);
            const auto &r = b->condRows[0];
            r.field->setCurrentIndex(fieldIndex(*b, QLatin1String(c.field)));
            r.cEdit->setText(QString::fromUtf8(c.value));
            b->findClick();
            b->ToolButton1Click();
            return b->modalResult();
        });
        ShowSupQuery(source, QStringLiteral("ord_m_id"), QStringLiteral("ord_m"), true, true, true, true);
        if (!c.sql.isEmpty()) EXPECT_EQ(source->sql(), c.sql);
        else EXPECT_TRUE(source->sql().contains(QStringLiteral("ORD_M.cus_id='C01'")));
        EXPECT_TRUE(source->active());
        EXPECT_EQ(source->recordCount(), c.rows);
        EXPECT_EQ(boxes.texts(), c.boxes);
    }
}

TEST_F(SupQueryTest, OverAJoinEveryFieldIsNamedByItsTableInConditionsSortsAndTheFile)
{
    exec("insert into ORD_D (ord_m_id, pds_id, qty) values ('O1', 'P1', 5)");
    exec("insert into ORD_D (ord_m_id, pds_id, qty) values ('O1', 'P2', 9)");
    exec("insert into ORD_D (ord_m_id, pds_id, qty) values ('O2', 'P1', 12)");
    exec("insert into ORD_D (ord_m_id, pds_id, qty) values ('O3', 'P3', 20)");
    DataSet joined(nullptr, conn());
    joined.setObjectName(QStringLiteral("ord_join"));
    joined.setSql(QStringLiteral("select * from ORD_M join ORD_D on ORD_D.ord_m_id = ORD_M.ord_m_id"));
    joined.open();
    TSupQueryF b;
    b.create();
    b.Open(&joined, QStringLiteral("ord_m_id"), QStringLiteral("ord_join"), false, true);
    // the key both tables have is offered twice, each by its own table
    for (const char *name : {"ORD_M.ord_m_id", "ORD_D.ord_m_id", "ORD_M.cus_id", "ORD_D.qty"})
        EXPECT_TRUE(b.CondFieldNames.contains(QLatin1String(name))) << name;
    const auto &first = b.condRows[0];
    first.field->setCurrentIndex(b.CondFieldNames.indexOf("ORD_M.ord_m_id"));
    first.filter->setCurrentIndex(first.filter->findText("不等於"));
    first.cEdit->setText("O3");
    const auto &second = b.condRows[b.AddConditionRow()];
    second.field->setCurrentIndex(b.CondFieldNames.indexOf("ORD_D.qty"));
    second.filter->setCurrentIndex(second.filter->findText("大於"));
    second.cEdit->setText("8");
    Field *qty = joined.findField("qty");
    qty->tag = -1;
    b.SortFields = {qty};
    EXPECT_EQ(b.BuildStatement(), (QStringList{joined.sql(), "WHERE " + tag, "ORD_M.ord_m_id<>'O3' AND " + tag, "ORD_D.qty>8 " + tag,
                                               "ORDER BY ORD_D.qty ASC" + tag}));
    // neither engine has to guess which ord_m_id is meant
    ASSERT_TRUE(b.RunSupQuery()) << boxes.lastText().toStdString();
    QStringList rows;
    for (b.WorkQuery->first(); !b.WorkQuery->eof(); b.WorkQuery->next())
        rows << b.WorkQuery->fieldByName("ord_m_id")->asString() + "/" + b.WorkQuery->fieldByName("pds_id")->asString();
    EXPECT_EQ(rows, (QStringList{"O1/P2", "O2/P1"}));

    // the file names the fields as the conditions do, and a new window chooses them again
    b.ListBox1->addItem("大单");
    b.ListBox1->setCurrentRow(0);
    b.saveClick();
    EXPECT_EQ(QryFile(folder.path() + "/ord_join.qry").section("大单").mid(0, 2),
              (QStringList{"0=ORD_M.ord_m_id,<>,O3, AND ,F,F", "1=ORD_D.qty,>,8, AND ,F,F"}));
    TSupQueryF again;
    again.create();
    again.Open(&joined, QStringLiteral("ord_m_id"), QStringLiteral("ord_join"), false, true);
    ASSERT_EQ(again.condRows.size(), 2);
    EXPECT_EQ(again.condRows[0].field->Value(), "ORD_M.ord_m_id");
    EXPECT_EQ(again.condRows[1].field->Value(), "ORD_D.qty");
    ASSERT_TRUE(again.RunSupQuery()) << boxes.lastText().toStdString();
    EXPECT_EQ(again.WorkQuery->recordCount(), 2);
}

TEST_F(SupQueryTest, AFileNamingFieldsByOriginInAnyCaseOrByBareNameLoadsWithTheFieldChosen)
{
    QFile f(folder.path() + "/ord_m.qry");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // origins as the statement's tables are named, in other letter case, and a set saved with bare names
    f.write(Gbk::encode("[查询档案名称]\r\n0=甲\r\n[甲]\r\n0=ORD_M.cus_id,=,C02, OR ,F,F\r\n1=ord_m_id,=,O3, AND ,F,F\r\n"
                        "2=ord_m.remark, Like ,c%, AND ,F,F\r\n*remark=60\r\n"));
    f.close();
    TSupQueryF b;
    b.create();
    b.Open(source, QStringLiteral("ord_m_id"), QStringLiteral("ord_m"), false, true);
    ASSERT_EQ(b.condRows.size(), 3);
    EXPECT_EQ(b.condRows[0].field->Value(), "ORD_M.cus_id");
    EXPECT_EQ(b.condRows[1].field->Value(), "ORD_M.ord_m_id");
    EXPECT_EQ(b.condRows[2].field->Value(), "ORD_M.remark");
    ASSERT_TRUE(b.RunSupQuery()) << boxes.lastText().toStdString();
    QStringList got;
    for (b.WorkQuery->first(); !b.WorkQuery->eof(); b.WorkQuery->next()) got << b.WorkQuery->fieldByName("ord_m_id")->asString();
    got.sort();
    EXPECT_EQ(got, (QStringList{"O2", "O3"}));
}

TEST_F(SupQueryTest, TheGroupedRunFreesTheFieldsItLeavesOut)
{
    exec("insert into PDS (pds_id, pds_name, promise) values ('P1', 'x', 5)");
    exec("insert into PDS (pds_id, pds_name, promise) values ('P2', 'y', 7)");
    exec("insert into PDS (pds_id, pds_name, promise, pur_mak) values ('P3', 'z', 1, 'B')");
    DataSet products(nullptr, conn());
    products.setObjectName(QStringLiteral("products"));
    products.setSql(QStringLiteral("select * from PDS"));
    products.addCalculatedField(QStringLiteral("twice"), FieldType::Float);
    products.onCalcFields = [](DataSet *ds) {
        Field *t = ds->findField("twice");
        Field *p = ds->findField("promise");
        if (t && p) t->setAsFloat(p->asFloat() * 2);
    };
    products.open();
    TSupQueryF b;
    b.create();
    b.Open(&products, QStringLiteral("pds_id"), QStringLiteral("products"), false, false);
    b.condRows[0].field->setCurrentIndex(fieldIndex(b, "pds_id"));
    b.condRows[0].filter->setCurrentIndex(b.condRows[0].filter->findText("不是空值"));
    // a plain run first: the result has every field, the calculated one included
    ASSERT_TRUE(b.RunSupQuery());
    EXPECT_NE(b.WorkQuery->findField("twice"), nullptr);
    b.AddGroupRow();
    b.groupRows[0].field->setCurrentIndex(b.AllFieldNames.indexOf("pur_mak"));
    b.AddSumRow();
    b.sumRows[0].field->setCurrentIndex(b.NumFieldNames.indexOf("promise"));
    ASSERT_TRUE(b.RunSupQuery());
    QStringList names;
    for (Field *f : b.WorkQuery->fields()) names << f->fieldName().toLower();
    EXPECT_EQ(names, (QStringList{"pur_mak", "promise"}));
    EXPECT_EQ(b.WorkQuery->findField("twice"), nullptr);
    // "重選" shows every field the result has: only the grouped ones
    b.N2Click();
    QStringList shown;
    for (const auto &c : b.DBGrid1->gridModel()->columns()) shown << c.field.toLower();
    EXPECT_EQ(shown, (QStringList{"pur_mak", "promise"}));
}

} // namespace
