// How a data set holds its rows: packed cells that give back each value exactly as
// it was stored, compact enough for a firm's whole product table, and dates read
// from their stored text by hand.

#include "books_fixture.h"

#include <db/dataset.h>
#include <db/datetext.h>
#include <db/errors.h>
#include <db/rowcells.h>

#include <limits>

namespace {

// ------------------------------------------------------------------ the date text

TEST(DateText, StoredFormsAreReadByHandAndOthersAsUsersTypeThem)
{
    struct Case { const char *text; bool canonical; QDateTime want; } cases[] = {
        {"2024-03-15", true, QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {"2024-03-15 08:05:09", true, QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9))},
        {"2024-03-15T08:05:09", true, QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9))},
        {"2024-03-15 08:05:09.250", true, QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9, 250))},
        {"2024-02-29 23:59:59", true, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {"1899-12-30 00:00:00", true, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        // the forms users type go the long way, with the same result
        {"2024/03/15", false, QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {"2024/3/5", false, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-3-5", false, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024.3.5", false, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"  2024-03-15 08:05:09 ", false, QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9))},
        // no such date or time, or no date at all: refused
        {"2023-02-29", false, QDateTime()},
        {"2024-13-01", false, QDateTime()},
        {"2024-00-10", false, QDateTime()},
        {"2024-03-32 00:00:00", false, QDateTime()},
        {"2024-03-15 24:00:00", false, QDateTime()},
        {"2024-03-15 08:60:00", false, QDateTime()},
        {"2024-03-15 08:05:61", false, QDateTime()},
        {"2024-03-15X08:05:09", false, QDateTime()},
        {"2024-03-15 08:05:09,250", false, QDateTime()},
        {"20240315", false, QDateTime()},
        {"abc", false, QDateTime()},
        {"", false, QDateTime()},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        QDate d;
        QTime t;
        // parseStoredDate returns true only for the stored forms, and d and t are checked only
        // then; for a typed form such as "2024/3/5" it returns false while dateTimeFromText below
        // still yields the date, so the two paths must agree on every text both accept.
        EXPECT_EQ(parseStoredDate(text, &d, &t), c.canonical) << c.text;
        if (c.canonical) {
            EXPECT_EQ(QDateTime(d, t), c.want) << c.text;
        }
        // Every case, stored or typed, goes through dateTimeFromText, and an invalid want means it
        // must refuse the text too.
        const QDateTime got = dateTimeFromText(text);
        EXPECT_EQ(got.isValid(), c.want.isValid()) << c.text;
        if (c.want.isValid()) {
            EXPECT_EQ(got, c.want) << c.text;
            // The result must be in local time, so a value read back compares equal to one built
            // with QDateTime(QDate, QTime), which is local by default.
            EXPECT_EQ(got.timeSpec(), Qt::LocalTime) << c.text;
        }
    }
}

// ------------------------------------------------------------------ packed cells

TEST(RowCells, EveryKindOfValueComesBackAsItWasStored)
{
    // Integers near the limits of a signed byte and at the extremes of qlonglong, an int kept as
    // int, a null QString beside an empty one, and a UTC date beside local ones: the cells must
    // give back type, null-ness and time spec, not just a value.
    const QVariant values[] = {
        QVariant(),
        QVariant(qlonglong(0)), QVariant(qlonglong(-1)), QVariant(qlonglong(127)), QVariant(qlonglong(128)),
        QVariant(qlonglong(-129)), QVariant(qlonglong(1) << 40), QVariant(std::numeric_limits<qlonglong>::max()),
        QVariant(std::numeric_limits<qlonglong>::min()), QVariant(int(-70000)),
        QVariant(0.1), QVariant(-2.5e300),
        QVariant::fromValue(Decimal::fromRaw(0)), QVariant::fromValue(Decimal::fromRaw(-12345678901234)),
        QVariant(true), QVariant(false),
        QVariant(QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9, 250))), QVariant(QDateTime(QDate(1, 1, 1), QTime(0, 0))),
        QVariant(QDateTime(QDate(2024, 3, 15), QTime(8, 5), Qt::UTC)),
        QVariant(QStringLiteral("KG")), QVariant(QStringLiteral("公斤 \U0001F600")), QVariant(QStringLiteral("café")),
        QVariant(QString(QLatin1String(""))), QVariant(QString()),
        QVariant(QByteArray("\x00\x01\xff", 3)), QVariant(QDate(2024, 1, 2)),
    };
    RowCellsBuilder b;
    for (const QVariant &v : values) b.addVariant(v);
    const RowCells row = b.finish();
    ASSERT_EQ(row.size(), int(std::size(values)));
    for (int i = 0; i < row.size(); ++i) {
        const QVariant got = row.value(i);
        // The meta type must match, so int(-70000) comes back as int rather than widened, and the
        // QDate stays a QDate.
        EXPECT_EQ(got.metaType(), values[i].metaType()) << i;
        EXPECT_EQ(got.isNull(), values[i].isNull()) << i;
        EXPECT_EQ(row.isNull(i), !values[i].isValid() || values[i].isNull()) << i;
        if (values[i].metaType() == QMetaType::fromType<Decimal>()) {
            EXPECT_EQ(got.value<Decimal>(), values[i].value<Decimal>()) << i;
        } else if (values[i].metaType().id() == QMetaType::QDateTime) {
            // QDateTime equality compares instants, so a UTC value turned into local time would
            // still pass; the time spec is compared on its own for that reason.
            EXPECT_EQ(got.toDateTime(), values[i].toDateTime()) << i;
            EXPECT_EQ(got.toDateTime().timeSpec(), values[i].toDateTime().timeSpec()) << i;
        } else {
            EXPECT_EQ(got, values[i]) << i;
        }
        // Null-ness of text is checked through toString as well, so the null QString and the empty
        // one stay distinct in the cells.
        if (values[i].metaType().id() == QMetaType::QString) {
            EXPECT_EQ(got.toString().isNull(), values[i].toString().isNull()) << i;
        }
    }
    // Reads out of range, at size or at -1, give null rather than failing.
    EXPECT_FALSE(row.value(row.size()).isValid());  // past the end reads null
    EXPECT_TRUE(row.isNull(-1));
}

// The expected text is whatever QString::fromUtf8 makes of the same bytes, including the
// byte-order marks, the bad byte and the cut-off sequence, so addUtf8 must decode exactly as it
// does.
TEST(RowCells, TextGivenAsUtf8ReadsBackAsTheDriverDecodesIt)
{
    // as the engines hand text over: plain ASCII, Latin-1 letters, Chinese, a character
    // beyond 16 bits, a byte-order mark leading and inside, a bad byte and a cut-off sequence
    const QByteArray texts[] = {
        QByteArray("P0001"), QByteArray("caf\xc3\xa9"), QByteArray("\xe8\x9e\xba\xe4\xb8\x9d M8"),
        QByteArray("\xf0\x9f\x98\x80x"), QByteArray("\xef\xbb\xbf\xe5\x9e\xab"), QByteArray("\xe5\x9e\xab\xef\xbb\xbf"), QByteArray("a\xff\xe5\x9e\xab"),
        QByteArray("\xe5\x9e"), QByteArray(),
    };
    RowCellsBuilder b;
    // finish must leave the builder empty and reusable; otherwise the second row would hold
    // eighteen cells and the size check would fail.
    for (int round = 0; round < 2; ++round) {  // the builder's buffers reused for a second row
        for (const QByteArray &t : texts) b.addUtf8(t);
        const RowCells row = b.finish();
        ASSERT_EQ(row.size(), int(std::size(texts)));
        for (int i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row.value(i).metaType().id(), QMetaType::QString) << i;
            EXPECT_EQ(row.value(i).toString(), QString::fromUtf8(texts[i])) << i;
        }
    }
}

TEST(RowCells, SettingACellLeavesTheOthersAndCopiesApart)
{
    RowCellsBuilder b;
    b.addText(u"P0001");
    b.addInteger(42);
    b.addNull();
    b.addDecimalRaw(25000);
    const RowCells orig = b.finish();
    RowCells cur = orig;  // shares the block, as a row's original values do
    // A longer value replaces the first cell, yet cells 1 and 3 read back unchanged below, and
    // orig keeps its four cells.
    cur.set(0, QStringLiteral("一个长得多的名称"));
    cur.set(2, QVariant(qlonglong(7)));
    // Index 5 on a four-cell row grows it to six, and cell 4 in between reads as null.
    cur.set(5, QStringLiteral("past the end"));  // grows the row
    EXPECT_EQ(orig.size(), 4);
    EXPECT_EQ(orig.value(0), QVariant(QStringLiteral("P0001")));
    EXPECT_TRUE(orig.isNull(2));
    ASSERT_EQ(cur.size(), 6);
    EXPECT_EQ(cur.value(0), QVariant(QStringLiteral("一个长得多的名称")));
    EXPECT_EQ(cur.value(1), QVariant(qlonglong(42)));
    EXPECT_EQ(cur.value(2), QVariant(qlonglong(7)));
    EXPECT_EQ(cur.value(3).value<Decimal>(), Decimal::fromRaw(25000));
    EXPECT_TRUE(cur.isNull(4));
    EXPECT_EQ(cur.value(5), QVariant(QStringLiteral("past the end")));
    // An invalid QVariant stored with set makes the cell null.
    cur.set(1, QVariant());
    EXPECT_TRUE(cur.isNull(1));
    // resize shrinks from the end and keeps the leading cells as they were.
    cur.resize(2);
    EXPECT_EQ(cur.size(), 2);
    EXPECT_EQ(cur.value(0), QVariant(QStringLiteral("一个长得多的名称")));
}

TEST(RowCells, ARowCostsAboutItsRawSize)
{
    // a product row: 62 columns, short codes and names, numbers, dates and nulls
    RowCellsBuilder b;
    // raw counts only the value bytes: one per character for the ASCII code, two per character for
    // the Chinese name, eight for a decimal or a date, none for a null.
    qsizetype raw = 0;
    for (int i = 0; i < 62; ++i) {
        // With i running to 61, cases 0 and 1 come up 13 times each and cases 2, 3 and 4 come up
        // 12 times each.
        switch (i % 5) {
        case 0: b.addText(u"P000123"); raw += 7; break;
        case 1: b.addText(u"不锈钢螺丝"); raw += 10; break;
        case 2: b.addDecimalRaw(123450); raw += 8; break;
        case 3: b.addDateTime(packDateTime(QDate(2024, 3, 15), QTime(8, 0))); raw += 8; break;
        default: b.addNull(); break;
        }
    }
    // raw = 13·7 + 13·10 + 12·8 + 12·8 = 413, so byteSize may be at most 413 + 3 + 186 = 602.
    const RowCells row = b.finish();
    // one type byte and a two-byte end per cell beyond the values themselves
    EXPECT_LE(row.byteSize(), raw + 3 + 62 * 3);
    EXPECT_EQ(row.value(1), QVariant(QStringLiteral("不锈钢螺丝")));
    EXPECT_EQ(row.value(3).toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(8, 0)));
}

TEST(RowCells, ARowBeyondSixtyFourKilobytesKeepsEveryCell)
{
    RowCellsBuilder b;
    // That is more than 65,535 bytes in one cell, so the integer after the memo checks that cells
    // past it are still found and read intact.
    const QString memo(40000, QChar(0x4E2D));  // 80,000 bytes of UTF-16
    b.addText(u"first");
    b.addText(memo);
    b.addInteger(-5);
    const RowCells row = b.finish();
    EXPECT_EQ(row.value(0), QVariant(QStringLiteral("first")));
    EXPECT_EQ(row.value(1).toString(), memo);
    EXPECT_EQ(row.value(2), QVariant(qlonglong(-5)));
}

// ------------------------------------------------------------------ through a data set

class RowStoreTest : public BooksTest {
protected:
    std::unique_ptr<DataSet> open(const QString &sql)
    {
        // Opens on the fixture's connection; the caller owns the returned set.
        auto ds = std::make_unique<DataSet>(nullptr, conn());
        ds->setObjectName(QStringLiteral("ds"));
        ds->setSql(sql);
        ds->open();
        return ds;
    }
};

TEST_F(RowStoreTest, DatesReadBackAsTheirFieldsInLocalTime)
{
    // The condition is never true, so the set opens empty with the table's fields, ready for
    // appended rows.
    auto ds = open(QStringLiteral("select * from ORD_D where 1=2"));
    const QDateTime when[] = {QDateTime(QDate(2024, 3, 15), QTime(0, 0)), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)),
                              QDateTime(QDate(2024, 7, 1), QTime(12, 30, 0))};
    int n = 0;
    for (const QDateTime &dt : when) {
        ds->append();
        // Codes M1 to M3 follow the order of when, so the later "order by ord_m_id" reads the rows
        // back in that same order.
        ds->fieldByName(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("M%1").arg(++n));
        ds->fieldByName(QStringLiteral("ord_d_time"))->setAsDateTime(dt);
        ds->post();
    }
    // All three appended rows are written in one batch before being read back through a second
    // set.
    ds->updateBatch();
    // a column of the table, and a computed one that takes its type from its values
    auto back = open(QStringLiteral("select row_key, ord_m_id, ord_d_time, (select max(ord_d_time) from ORD_D) as latest "
                                    "from ORD_D order by ord_m_id"));
    ASSERT_EQ(back->recordCount(), 3);
    Field *time = back->fieldByName(QStringLiteral("ord_d_time"));
    Field *latest = back->fieldByName(QStringLiteral("latest"));
    EXPECT_EQ(latest->dataType(), FieldType::DateTime);
    int i = 0;
    for (back->first(); !back->eof(); back->next(), ++i) {
        // Right after reading, oldValue equals the current value, both in local time.
        EXPECT_EQ(time->asDateTime(), when[i]) << i;
        EXPECT_EQ(time->asDateTime().timeSpec(), Qt::LocalTime) << i;
        EXPECT_EQ(time->oldValue().toDateTime(), when[i]) << i;
        // latest is the maximum of all three, so on every row it equals when[2], 2024-07-01 12:30.
        EXPECT_EQ(latest->asDateTime(), when[2]) << i;
    }
    // the date written back is the one read: no conflict, no shift
    back->first();
    back->edit();
    back->fieldByName(QStringLiteral("ord_d_time"))->setAsDateTime(time->asDateTime().addDays(1));
    back->post();
    // The statement also selects a computed column, and the table to write is named before the
    // batch goes out.
    back->setUpdateTable(QStringLiteral("ORD_D"));
    EXPECT_NO_THROW(back->updateBatch());
    auto again = open(QStringLiteral("select * from ORD_D where ord_m_id = 'M1'"));
    // M1 was read as 2024-03-15 00:00, and one day later is 2024-03-16 00:00, written with no
    // shift.
    EXPECT_EQ(again->fieldByName(QStringLiteral("ord_d_time"))->asDateTime(), QDateTime(QDate(2024, 3, 16), QTime(0, 0)));
}

TEST_F(RowStoreTest, EditedCellsKeepTheirOriginalsUntilTheBatchIsWrittenOrCancelled)
{
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('KG', '公斤', 1)"));
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('PCS', NULL, 2)"));
    auto ds = open(QStringLiteral("select * from UNI order by uni_id"));
    Field *name = ds->fieldByName(QStringLiteral("name1"));
    Field *rate = ds->fieldByName(QStringLiteral("rate"));
    ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("PCS")));
    // PCS was inserted with no name, so its original value is null.
    EXPECT_TRUE(name->isNull());
    ds->edit();
    name->setAsString(QStringLiteral("个个个个个个个个"));
    ds->post();
    EXPECT_EQ(name->asString(), QStringLiteral("个个个个个个个个"));
    // After post the original is still the null read from the table, since nothing has been
    // written yet.
    EXPECT_TRUE(name->oldValue().isNull());
    ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("KG")));
    ds->edit();
    // clear makes the cell null while oldValue keeps the name read, as the next checks show.
    name->clear();
    ds->post();
    EXPECT_TRUE(name->isNull());
    EXPECT_EQ(name->oldValue().toString(), QStringLiteral("公斤"));
    EXPECT_EQ(rate->asDecimal(), Decimal(1));
    // Both edited rows, PCS and KG, are pending until the batch is written or cancelled.
    EXPECT_EQ(ds->pendingCount(), 2);
    // Cancelling restores the originals: KG's name comes back, and PCS's name is null again, so
    // lookup gives an invalid QVariant.
    ds->cancelBatch();
    EXPECT_EQ(ds->lookup(QStringLiteral("uni_id"), QStringLiteral("KG"), QStringLiteral("name1")), QVariant(QStringLiteral("公斤")));
    EXPECT_FALSE(ds->lookup(QStringLiteral("uni_id"), QStringLiteral("PCS"), QStringLiteral("name1")).isValid());
    ASSERT_TRUE(ds->locate(QStringLiteral("uni_id"), QStringLiteral("PCS")));
    ds->edit();
    name->setAsString(QStringLiteral("个"));
    ds->post();
    // Once written, the original becomes the written value, so oldValue now reads the new name.
    ds->updateBatch();
    EXPECT_EQ(scalar(QStringLiteral("SELECT name1 FROM UNI WHERE uni_id = 'PCS'")).toString(), QStringLiteral("个"));
    EXPECT_EQ(name->oldValue().toString(), QStringLiteral("个"));
}

} // namespace
