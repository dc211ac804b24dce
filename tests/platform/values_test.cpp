// Values as the data layer carries them: decimal columns of either scale, the
// range both engines give back exactly, widths in characters, and the lookup,
// sort and filter work a grid of many rows depends on.

#include "books_fixture.h"

#include <db/dataset.h>
#include <db/errors.h>
#include <db/filterexpr.h>

namespace {

class ValuesTest : public BooksTest {
protected:
    // Creates a dataset on the fixture's connection with the given SQL and lock type, then opens
    // it before returning it. The caller owns it through the unique_ptr. Tests that keep the
    // BatchOptimistic default call updateBatch to write their rows.
    std::unique_ptr<DataSet> open(const QString &sql, LockType lock = LockType::BatchOptimistic)
    {
        auto ds = std::make_unique<DataSet>(nullptr, conn());
        ds->setObjectName(QStringLiteral("ds"));
        ds->setSql(sql);
        ds->setLockType(lock);
        ds->open();
        return ds;
    }
    // Runs the assignment and returns the DbError text if it throws. If nothing throws, it returns
    // "(accepted: …)" with the value the field now holds, so a failed expectation shows what got
    // through.
    QString refusal(Field *f, const std::function<void()> &assign)
    {
        try {
            assign();
        } catch (const DbError &e) {
            return e.text();
        }
        return QStringLiteral("(accepted: %1)").arg(f->asString());
    }
    // Walks the dataset from first to eof and collects the named field as text. The cursor is left
    // at eof, and an empty dataset gives an empty list.
    QStringList column(DataSet *ds, const char *name)
    {
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next()) out << ds->fieldByName(QString::fromLatin1(name))->asString();
        return out;
    }
};

TEST_F(ValuesTest, AColumnOfFivePlacesKeepsThemAndIsNoFalseConflict)
{
    // Each lock type starts from an emptied SEM_D, so the single row below is the only one the
    // requery sees.
    for (LockType lock : {LockType::Optimistic, LockType::BatchOptimistic}) {
        exec(QStringLiteral("DELETE FROM SEM_D"));
        auto ds = open(QStringLiteral("select * from SEM_D"), lock);
        Field *price = ds->fieldByName(QStringLiteral("price"));
        EXPECT_EQ(price->scale(), 5);
        ds->append();
        ds->fieldByName(QStringLiteral("sem_m_id"))->setAsString(QStringLiteral("S1"));
        price->setAsString(QStringLiteral("1.23456"));
        // 0.000015 at five places rounds up to 0.00002, the text checked after the batch is
        // written.
        ds->fieldByName(QStringLiteral("qty"))->setAsFloat(0.000015);  // rounds to five places
        ds->post();
        ds->updateBatch();
        EXPECT_EQ(price->asString(), QStringLiteral("1.23456"));
        EXPECT_EQ(ds->fieldByName(QStringLiteral("qty"))->asString(), QStringLiteral("0.00002"));

        // a change is checked against the value read, which must match the row exactly
        for (const char *next : {"2.34567", "9999999999.99999", "-0.00001"}) {
            // Rereads the stored row before every edit. The update is then checked against that
            // value, and a mismatch on a five-place column would show up as a conflict.
            ds->requery();
            ASSERT_EQ(ds->recordCount(), 1);
            EXPECT_DOUBLE_EQ(ds->fieldByName(QStringLiteral("qty"))->asFloat(), 0.00002);
            ds->edit();
            ds->fieldByName(QStringLiteral("price"))->setAsString(QString::fromLatin1(next));
            EXPECT_NO_THROW({ ds->post(); ds->updateBatch(); }) << next;
            auto back = open(QStringLiteral("select * from SEM_D"));
            EXPECT_EQ(back->fieldByName(QStringLiteral("price"))->asString(), QString::fromLatin1(next)) << next;
            // Reads the stored price through a plain scalar query as a double. Both sides are
            // formatted to five places, so the comparison does not rely on the field's own
            // formatting.
            EXPECT_EQ(QString::number(scalar(QStringLiteral("SELECT price FROM SEM_D")).toDouble(), 'f', 5),
                      QString::number(QString::fromLatin1(next).toDouble(), 'f', 5)) << next;
        }
    }
}

TEST_F(ValuesTest, DecimalColumnsComeBackExactToTheirScale)
{
    // ORD_D.price keeps four places with up to eleven integer digits. SEM_D.amount keeps five
    // places with up to ten. The cases cover the largest magnitude, negative values and the
    // smallest step of each scale.
    struct Case { const char *table; const char *column; const char *value; } cases[] = {
        {"ORD_D", "price", "99999999999.9999"}, {"ORD_D", "price", "12345678901.2345"},
        {"ORD_D", "price", "-12345678901.2345"}, {"ORD_D", "price", "0.0001"}, {"ORD_D", "price", "1234567.8901"},
        {"SEM_D", "amount", "9999999999.99999"}, {"SEM_D", "amount", "-1234567890.12345"}, {"SEM_D", "amount", "0.00001"},
    };
    for (const auto &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        exec(QStringLiteral("DELETE FROM ") + table);
        auto ds = open(QStringLiteral("select * from ") + table);
        ds->append();
        // The first field is the row's key column. K1 fills it so the row can be written.
        ds->fields().first()->setAsString(QStringLiteral("K1"));
        ds->fieldByName(QString::fromLatin1(c.column))->setAsString(QString::fromLatin1(c.value));
        ds->updateBatch();
        auto back = open(QStringLiteral("select * from ") + table);
        ASSERT_EQ(back->recordCount(), 1) << c.value;
        EXPECT_EQ(back->fieldByName(QString::fromLatin1(c.column))->asString(), QString::fromLatin1(c.value)) << c.value;
    }
    // what another program left with more places reads rounded to the column's scale
    exec(QStringLiteral("DELETE FROM ORD_D"));
    // Written straight to the table with five places into a four-place column. 1234567.89015 reads
    // back as 1234567.8902, the fifth place rounding the fourth up.
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, price) VALUES ('K2', 1234567.89015)"));
    auto ds = open(QStringLiteral("select * from ORD_D"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("price"))->asString(), QStringLiteral("1234567.8902"));
}

TEST_F(ValuesTest, ADecimalFieldRefusesWhatTheEnginesCannotGiveBack)
{
    // "where 1=2" opens with the fields but no rows, so append starts a blank row without touching
    // stored data.
    auto ord = open(QStringLiteral("select * from ORD_D where 1=2"));
    auto sem = open(QStringLiteral("select * from SEM_D where 1=2"));
    ord->append();
    sem->append();
    Field *price = ord->fieldByName(QStringLiteral("price"));
    Field *semPrice = sem->fieldByName(QStringLiteral("price"));
    ASSERT_FALSE(price->displayLabel().isEmpty());
    // "7" is set first so each refused case can check that the earlier value survives.
    price->setAsString(QStringLiteral("7"));
    semPrice->setAsString(QStringLiteral("7"));
    // The limits follow from the cases. ORD_D.price refuses 100000000000 (twelve integer digits)
    // and SEM_D.price refuses 10000000000 (eleven). These hold whether the value arrives as text,
    // double, Decimal or integer.
    struct Case { const char *what; Field *field; std::function<void()> assign; } cases[] = {
        {"text of 14 integer digits", price, [&] { price->setAsString(QStringLiteral("12345678901234.5678")); }},
        {"12 integer digits", price, [&] { price->setAsString(QStringLiteral("100000000000")); }},
        {"negative", price, [&] { price->setAsString(QStringLiteral("-100000000000")); }},
        {"beyond 64 bits", price, [&] { price->setAsString(QStringLiteral("99999999999999999999999")); }},
        {"huge double", price, [&] { price->setAsFloat(1e300); }},
        {"Decimal", price, [&] { price->setAsDecimal(Decimal(100000000000LL)); }},
        {"integer", price, [&] { price->setValue(QVariant(qlonglong(1) << 62)); }},
        {"five places: 11 integer digits", semPrice, [&] { semPrice->setAsString(QStringLiteral("10000000000")); }},
        {"five places: double", semPrice, [&] { semPrice->setAsFloat(-2e10); }},
    };
    for (const auto &c : cases) {
        // The message is the field's display label followed by a fixed suffix, which is why the
        // label was checked to be non-empty.
        EXPECT_EQ(refusal(c.field, c.assign), c.field->displayLabel() + QStringLiteral("的数值超出范围")) << c.what;
        EXPECT_EQ(c.field->asString(), QStringLiteral("7")) << c.what;  // the value stays
    }
    // A comma-separated text not grouped in threes is refused. The thousands-grouped text below is
    // taken with its commas dropped.
    EXPECT_THROW(price->setAsString(QStringLiteral("1,2,3")), DbError);
    price->setAsString(QStringLiteral("99,999,999,999.9999"));
    EXPECT_EQ(price->asString(), QStringLiteral("99999999999.9999"));
}

TEST_F(ValuesTest, WidthsCountCharactersNotUtf16Units)
{
    const QString wide = QStringLiteral("𠀀");  // outside the basic plane: two UTF-16 units
    ASSERT_EQ(wide.size(), 2);
    // a null "out": refused whole, nothing of it kept
    struct Case { QString in, out; } cases[] = {
        {wide.repeated(45), QString()},
        {wide.repeated(40), wide.repeated(40)},
        {QString(39, QLatin1Char('x')) + wide + wide, QString()},
        {QString(39, QLatin1Char('x')) + wide, QString(39, QLatin1Char('x')) + wide},
        {QString(40, QLatin1Char('x')) + wide, QString()},
        {wide + QStringLiteral("中文") + wide, wide + QStringLiteral("中文") + wide},
    };
    // n numbers the cases from 1, giving each row its own key U1, U2, … so the inserts never
    // collide.
    int n = 0;
    for (const auto &c : cases) {
        // Optimistic lock: the scalar read right after post expects the row already in the table.
        auto ds = open(QStringLiteral("select * from UNI where 1=2"), LockType::Optimistic);
        ds->append();
        const QString key = QStringLiteral("U%1").arg(++n);
        ds->fieldByName(QStringLiteral("uni_id"))->setAsString(key);
        Field *name = ds->fieldByName(QStringLiteral("name2"));  // 40 characters wide
        // For example, 39 "x" plus two wide characters is 41 characters (43 UTF-16 units) and is
        // refused. 39 "x" plus one wide character is exactly 40 and is kept.
        if (c.out.isNull()) {
            EXPECT_THROW(name->setAsString(c.in), DbError) << n;
            // A refused text leaves the field null rather than cut to 40 characters.
            EXPECT_TRUE(name->isNull()) << n;
            continue;
        }
        name->setAsString(c.in);
        EXPECT_EQ(name->asString(), c.out) << n;
        ds->post();
        EXPECT_EQ(scalar(QStringLiteral("SELECT name2 FROM UNI WHERE uni_id = '%1'").arg(key)).toString(), c.out) << n;
    }
}

TEST(Values, NumbersBeyondADecimalStillCompare)
{
    const QVariant huge(qlonglong(1) << 60), five = QVariant::fromValue(Decimal(5));
    struct Case { QVariant a, b; int want; } cases[] = {
        {huge, five, 1}, {five, huge, -1}, {QVariant(-(qlonglong(1) << 60)), five, -1},
        {huge, QVariant(QStringLiteral("12")), 1}, {huge, huge, 0},
    };
    for (const auto &c : cases) {
        // got starts at 2, a value no case expects, so a thrown exception also fails the equality
        // check.
        int got = 2;
        EXPECT_NO_THROW(got = compareValues(c.a, c.b)) << c.a.toString().toStdString();
        EXPECT_EQ(got, c.want) << c.a.toString().toStdString() << " vs " << c.b.toString().toStdString();
    }
}

// Two units and rows that name them (or nothing), for lookups and sorts.
class LookupTest : public ValuesTest {
protected:
    void SetUp() override
    {
        ValuesTest::SetUp();
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('KG', 'kilo', 1)"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('PCS', 'piece', 2)"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('BOX', 'box', 3)"));
        // r4 has no unit, r5 names an unknown one, and r6 uses lower-case "kg". The sort cases
        // expect r6 to fall among the "kilo" rows.
        const char *rows[][2] = {{"r1", "KG"}, {"r2", "PCS"}, {"r3", "BOX"}, {"r4", nullptr}, {"r5", "NONE"}, {"r6", "kg"}};
        for (const auto &r : rows)
            exec(QStringLiteral("INSERT INTO CUR_D (remark, cur_id) VALUES ('%1', %2)")
                     .arg(QString::fromLatin1(r[0]), r[1] ? QStringLiteral("'%1'").arg(QString::fromLatin1(r[1])) : QStringLiteral("NULL")));
        names = std::make_unique<DataSet>(nullptr, conn());
        names->setSql(QStringLiteral("select * from UNI order by rate"));
        lines = std::make_unique<DataSet>(nullptr, conn());
        lines->setSql(QStringLiteral("select * from CUR_D order by remark"));
        // Adds uni_name to lines: it takes name1 from the names row whose uni_id equals the line's
        // cur_id. It is added before lines is opened.
        uniName = lines->addLookupField(QStringLiteral("uni_name"), QStringLiteral("cur_id"), names.get(),
                                        QStringLiteral("uni_id"), QStringLiteral("name1"));
        lines->open();
    }
    std::unique_ptr<DataSet> names, lines;
    Field *uniName = nullptr;
};

TEST_F(LookupTest, MovingTheLookupSourceKeepsItsIndex)
{
    // lines opens on r1 (ordered by remark), whose KG maps to "kilo".
    EXPECT_EQ(uniName->asString(), QStringLiteral("kilo"));
    const quint64 built = names->lookupIndexBuilds();
    EXPECT_EQ(built, 1u);
    // Each move shifts only the source's cursor. Reading every line's lookup afterwards must reuse
    // the index built for the first read.
    std::function<void()> moves[] = {
        [&] { names->next(); }, [&] { names->last(); }, [&] { names->prior(); }, [&] { names->first(); },
        [&] { names->moveBy(2); }, [&] { names->setRecNo(2); },
        [&] { names->locate(QStringLiteral("uni_id"), QStringLiteral("BOX")); },
        [&] { names->gotoBookmark(names->bookmark()); }, [&] { names->disableControls(); names->next(); names->enableControls(); },
    };
    for (auto &move : moves) {
        move();
        for (lines->first(); !lines->eof(); lines->next()) uniName->asString();
    }
    EXPECT_EQ(names->lookupIndexBuilds(), built);
    // a change of its rows or values makes it anew
    names->setLockType(LockType::Optimistic);
    ASSERT_TRUE(names->locate(QStringLiteral("uni_id"), QStringLiteral("KG")));
    names->edit();
    names->fieldByName(QStringLiteral("name1"))->setAsString(QStringLiteral("kilogram"));
    names->post();
    lines->first();
    EXPECT_EQ(uniName->asString(), QStringLiteral("kilogram"));
    // Editing a value of the source rebuilds the index once. The filter below hiding KG rebuilds
    // it again, and r1 then finds no name.
    EXPECT_EQ(names->lookupIndexBuilds(), built + 1);
    names->setFilter(QStringLiteral("uni_id <> 'KG'"));
    names->setFiltered(true);
    EXPECT_TRUE(uniName->isNull());
    EXPECT_EQ(names->lookupIndexBuilds(), built + 2);
}

TEST_F(LookupTest, SortByALookupFieldAndOtherKeys)
{
    // Worked trace of the last case: cur_id DESC gives PCS, NONE, KG/kg, BOX, null. "kg" and "KG"
    // tie and remark DESC puts r6 before r1. The null row r4 comes last.
    struct Case { const char *sort; const char *order; } cases[] = {
        {"uni_name ASC, remark ASC", "r4 r5 r3 r1 r6 r2"},   // no name (no unit, or an unknown one) first
        {"uni_name DESC, remark", "r2 r1 r6 r3 r4 r5"},
        {"uni_name, remark DESC", "r5 r4 r3 r6 r1 r2"},
        {"uni_name ASC, cur_id DESC, remark DESC", "r5 r4 r3 r6 r1 r2"},
        {"cur_id DESC, remark DESC", "r2 r5 r6 r1 r3 r4"},
    };
    for (const auto &c : cases) {
        lines->setSort(QString::fromLatin1(c.sort));
        EXPECT_EQ(column(lines.get(), "remark").join(QLatin1Char(' ')), QString::fromLatin1(c.order)) << c.sort;
    }
    // lookupIndexBuilds stays at 1 across all five sorts.
    EXPECT_EQ(names->lookupIndexBuilds(), 1u);  // every sort used the one index
}

// The patterns compare case-insensitively. "_" stands for one character and "%" for any run. ".",
// "+" and "(" are plain characters, so "a.b" matches only a.b. "_" alone matches nothing because
// every id is longer than one character.
TEST_F(ValuesTest, LikeFiltersMatchAndCompileTheirPatternOnce)
{
    const char *rows[] = {"a.b", "axb", "A(1)", "a+b", "ab", "Abc", "a%b", "x.y.z"};
    for (const char *r : rows)
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('%1', 'n')").arg(QString::fromLatin1(r)));
    auto ds = open(QStringLiteral("select * from UNI order by uni_id"));
    struct Case { const char *filter; const char *found; } cases[] = {
        {"uni_id like 'a.b'", "a.b"},
        {"uni_id like 'a_b'", "a%b a+b a.b axb"},
        {"uni_id like 'A%'", "a%b A(1) a+b a.b ab Abc axb"},
        {"uni_id like '%B'", "a%b a+b a.b ab axb"},
        {"uni_id like 'a(%)'", "A(1)"},
        {"uni_id like 'a+b'", "a+b"},
        {"uni_id like '%.%.%'", "x.y.z"},
        {"uni_id like 'ab'", "ab"},
        {"uni_id like 'abc'", "Abc"},
        {"uni_id like '_'", ""},
        {"not uni_id like 'a%'", "x.y.z"},
    };
    for (const auto &c : cases) {
        // The counter is read before each filter so the check below counts only this filter's
        // compilations, though eight rows are tested.
        const quint64 before = likePatternCompilations();
        ds->setFilter(QString::fromLatin1(c.filter));
        ds->setFiltered(true);
        QStringList found = column(ds.get(), "uni_id");
        // The expected lists are written in case-insensitive order, so the found ids are sorted
        // the same way before comparing.
        std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(found.join(QLatin1Char(' ')), QString::fromLatin1(c.found)) << c.filter;
        EXPECT_EQ(likePatternCompilations() - before, 1u) << c.filter;  // once, not once per row
        // Unfiltering before the next case makes each setFiltered(true) apply that case's pattern
        // to all rows.
        ds->setFiltered(false);
    }
}

} // namespace
