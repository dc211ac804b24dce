/*
 * Checks how numbers, fixed decimals and date-times are written by masks, and their default texts
 * without a mask, against listed cases and against a pinned file of every text. For each mask, a
 * float and the Decimal of the same value must give the same text, so both paths must round alike
 * at the mask's places. One fixture case stores a date of the year 1 through a DataSet and reads
 * it back through a second one.
 */
#include "books_fixture.h"
#include "page_dump.h"

#include <db/dataset.h>

#include <db/decimal.h>
#include <db/format.h>
#include <gtest/gtest.h>

#include <QStringList>
#include <climits>

TEST(Format, NumberMasks)
{
    // "#" drops a zero before the point, so 0.5 gives ".5". A second section formats negatives
    // without their minus sign, which is how "(3.00)" comes out. A third section replaces zero,
    // and text after the digits is kept as it is.
    struct Case { const char *mask; double v; const char *out; } cases[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"}, {"#,##0.00", 0, "0.00"}, {"#,##0.00", -1234.5, "-1,234.50"},
        {"0.0000", 2.5, "2.5000"}, {"#,##0", 999.5, "1,000"}, {"#.##", 0.5, ".5"}, {"0", 7, "7"},
        {"#,##0.00;(#,##0.00)", -3, "(3.00)"}, {"#,##0;-#,##0;零", 0, "零"}, {"0.00元", 3, "3.00元"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.mask), c.v).toStdString(), std::string(c.out)) << c.mask << " " << c.v;
    // Decimal::parse returns something that must be dereferenced; here it is known to hold a
    // value.
    EXPECT_EQ(formatDecimal(QStringLiteral("#,##0.00"), *Decimal::parse(QStringLiteral("500"))), QStringLiteral("500.00"));
}

TEST(Format, DateMasksAndDefaults)
{
    QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
    // "mm" is the month in a date part, but after "hh" it reads as minutes, which is why "hh:mm"
    // gives 14:07. "nn" is always minutes.
    EXPECT_EQ(formatDateTime(QStringLiteral("yyyy-mm-dd"), dt), QStringLiteral("2024-03-05"));
    EXPECT_EQ(formatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), dt), QStringLiteral("2024/03/05 14:07:09"));
    EXPECT_EQ(formatDateTime(QStringLiteral("hh:mm"), dt), QStringLiteral("14:07"));
    // At midnight the default text drops the time; any other time shows in full to the second.
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 12, 15), QTime(0, 0))), QStringLiteral("2024-12-15"));
    EXPECT_EQ(dateTimeText(dt), QStringLiteral("2024-03-05 14:07:09"));
    // A whole float is written out in full digits, and 0.1 + 0.2 shows as 0.3, not its binary
    // remainder.
    EXPECT_EQ(floatText(202403160000.0), QStringLiteral("202403160000"));
    EXPECT_EQ(floatText(0.1 + 0.2), QStringLiteral("0.3"));
}

// A year is written with four digits whatever the date: "yyyy" of the year 1 is
// "0001", never "1"; two-digit masks keep two; a year beyond 9999 or before 1 keeps
// all its digits (and its sign).
TEST(Format, FourDigitYearsWhateverTheYear)
{
    // "yyyy" and "yyy" both give four digits, and "yy" the last two. A five-digit year keeps its
    // five digits, and the year -44 keeps its sign, as "-0044".
    struct Case { int y, m, d; const char *mask; const char *out; } cases[] = {
        {1, 1, 1, "yyyy/mm/dd", "0001/01/01"},      {1, 1, 1, "yyyy-mm-dd", "0001-01-01"},
        {1, 1, 1, "yyyymmdd", "00010101"},          {1, 1, 1, "yyyy/mm/dd hh:nn:ss", "0001/01/01 00:00:00"},
        {1, 1, 1, "yyy.m.d", "0001.1.1"},           {1, 1, 1, "yy.mm.dd", "01.01.01"},
        {5, 6, 7, "yyyy/mm/dd", "0005/06/07"},      {99, 12, 31, "yyyy-mm-dd", "0099-12-31"},
        {999, 3, 4, "yyyy\"年\"m\"月\"", "0999年3月"}, {1000, 1, 2, "yyyy/mm/dd", "1000/01/02"},
        {2024, 3, 5, "yyyy/mm/dd", "2024/03/05"},   {9999, 12, 31, "yyyymmdd", "99991231"},
        {12345, 1, 2, "yyyy-mm-dd", "12345-01-02"}, {-44, 3, 15, "yyyy-mm-dd", "-0044-03-15"},
    };
    for (const Case &c : cases) {
        const QDateTime dt(QDate(c.y, c.m, c.d), QTime(0, 0));
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.mask), dt), QString::fromUtf8(c.out)) << c.y << " " << c.mask;
    }
    // without a mask, and the year alone
    EXPECT_EQ(dateTimeText(QDateTime(QDate(1, 1, 1), QTime(0, 0))), QStringLiteral("0001-01-01"));
    EXPECT_EQ(dateTimeText(QDateTime(QDate(1, 2, 3), QTime(4, 5, 6))), QStringLiteral("0001-02-03 04:05:06"));
    // yearText follows the same rule when the year stands alone.
    struct Year { int y; const char *out; } years[] = {{1, "0001"}, {42, "0042"}, {2024, "2024"}, {12345, "12345"}, {-44, "-0044"}};
    for (const Year &y : years) EXPECT_EQ(yearText(y.y), QString::fromUtf8(y.out)) << y.y;
}

// A stored date of the year 1 comes back from either engine and shows with four digits.
class StoredDatesTest : public BooksTest {};

TEST_F(StoredDatesTest, TheYearOneComesBackAndShowsWithFourDigits)
{
    DataSet ds(nullptr, conn());
    ds.setObjectName(QStringLiteral("cur"));
    // The always-false condition opens an empty set that still has CUR's columns, ready to append
    // a row.
    ds.setSql(QStringLiteral("select * from CUR where 1=2"));
    ds.open();
    ds.append();
    ds.fieldByName(QStringLiteral("cur_id"))->setAsString(QStringLiteral("OLD"));
    ds.fieldByName(QStringLiteral("post_date"))->setAsDateTime(QDateTime(QDate(1, 1, 1), QTime(0, 0)));
    ds.post();
    // The row reaches the engine only at updateBatch; the second DataSet then reads back what was
    // stored.
    ds.updateBatch();
    DataSet back(nullptr, conn());
    back.setSql(QStringLiteral("select * from CUR where cur_id = 'OLD'"));
    back.open();
    ASSERT_EQ(back.recordCount(), 1);
    Field *date = back.fieldByName(QStringLiteral("post_date"));
    EXPECT_EQ(date->asDateTime().date(), QDate(1, 1, 1));
    // With no display format, the stored midnight shows as the date alone.
    EXPECT_EQ(date->asString(), QStringLiteral("0001-01-01"));
    date->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(date->displayText(), QStringLiteral("0001/01/01"));
}

// Rounding at the mask's places (half to even for amounts, as the fixed decimals
// round), sections for negatives and zero, literals around the digits.
TEST(Format, NumberMasksRoundGroupAndSign)
{
    // Places round half to even: 0.125 gives 0.12 and 0.135 gives 0.14. A negative that rounds to
    // zero loses its minus sign, and -0.0051 rounds to -0.01. 999.995 carries into a new group. A
    // mask with no digit placeholders, like "abc", is returned as written.
    struct Case { const char *mask; const char *decimal; const char *out; } cases[] = {
        {"#,##0.00", "0.125", "0.12"},         {"#,##0.00", "0.135", "0.14"},       {"#,##0.00", "-0.004", "0.00"},
        {"#,##0.00", "-0.005", "0.00"},        {"#,##0.00", "-0.0051", "-0.01"},    {"#,##0.00", "999.995", "1,000.00"},
        {"#,##0.00", "999999999.9999", "1,000,000,000.00"}, {"#,##0.00000000", "5.5", "5.50000000"},
        {"#,##0.00000000", "-1234.1234", "-1,234.12340000"}, {"000000", "42", "000042"}, {"#,##0.0#", "3.1", "3.1"},
        {"#,##0.0#", "3.456", "3.46"},          {"#.##", "0", "0"},               {"\"￥\"#,##0.00", "-12.5", "-￥12.50"},
        {"#,##0.00;(#,##0.00);\"-\"", "0", "-"}, {"#,##0.00;(#,##0.00);\"-\"", "-7", "(7.00)"}, {"abc", "5", "abc"},
    };
    for (const auto &c : cases) {
        const QString mask = QString::fromUtf8(c.mask);
        const Decimal d = *Decimal::parse(QString::fromUtf8(c.decimal));
        EXPECT_EQ(formatDecimal(mask, d), QString::fromUtf8(c.out)) << c.mask << " " << c.decimal;
        // The double nearest to the decimal must give the same text as the exact decimal, even
        // where that double lies just off the half.
        EXPECT_EQ(formatFloat(mask, d.toDouble()), QString::fromUtf8(c.out)) << c.mask << " " << c.decimal;
    }
    // a float beyond what four places hold rounds as it is written out, halves away from zero
    EXPECT_EQ(formatFloat(QStringLiteral("#,##0.00000000"), 1234.123456789), QStringLiteral("1,234.12345679"));
    // Past four places, 1e14 + 0.125 rounds its half away from zero to .13, unlike the decimal
    // 0.125, which gives .12.
    EXPECT_EQ(formatFloat(QStringLiteral("#,##0.00"), 1e14 + 0.125), QStringLiteral("100,000,000,000,000.13"));
}

// Every mask the windows and layouts use, and some they might, over values at the
// edges of rounding, grouping and sign, for floats, fixed decimals and date-times,
// pinned in format_pinned.txt beside this file: a change to make formatting faster
// must leave every text as it was (QX_WRITE_PINNED_PAGES=1 writes the file anew).
TEST(Format, EveryTextStaysAsPinned)
{
    // Besides the masks in use, the list holds an empty mask, empty or trailing sections, a
    // percent sign, optional places, stray commas and quoted literals after the digits.
    const char *masks[] = {"#,##0.00", "#,##0.00000000", "0.0000", "#,##0", "#.##", "0", "#,##0.00;(#,##0.00)",
                           "#,##0;-#,##0;零", "0.00元", "\"￥\"#,##0.00", "'USD' 0.0", "000000", "#,##0.0#", "0.00;;", ";0.00",
                           "#,##0.00;-#,##0.00;\"-\"", "abc", "", "0.###", "00.00%", "#,##0.00;", "##", ",0.0,", "0.00\"末\"尾"};
    // The values sit on halves at two places, carries across groups and large magnitudes near the
    // limits of a double. The last one is the largest raw fixed decimal written out.
    const char *numbers[] = {"0", "0.005", "0.015", "0.025", "0.125", "0.135", "0.5", "1.005", "2.675", "1234.5", "1234567.891",
                             "999.995", "999999.995", "-0.004", "-0.005", "-0.006", "-1234.5", "12345.6789", "0.00005", "0.00015",
                             "7", "100", "-100.125", "0.45", "0.55", "-2.5", "2.5", "3.14159265358979", "123456789012.34567",
                             "89999999999999.5", "90000000000000", "1000000000000000.3", "-0.0000001", "922337203685477.5807"};
    // A mask or value that throws becomes the line "<refused>", so a refusal is pinned like any
    // other text instead of failing the test.
    auto guarded = [](auto f) {
        try {
            return f();
        } catch (const std::exception &) {
            return QStringLiteral("<refused>");
        }
    };
    QStringList lines;
    for (const char *m : masks) {
        const QString mask = QString::fromUtf8(m);
        for (const char *n : numbers) {
            const QString text = QString::fromLatin1(n);
            const double v = text.toDouble();
            lines << QStringLiteral("float|%1|%2|%3").arg(mask, text, guarded([&] { return formatFloat(mask, v); }));
            // Each value is also written negated, so every line also covers the negative section
            // and the sign.
            lines << QStringLiteral("float|%1|-%2|%3").arg(mask, text, guarded([&] { return formatFloat(mask, -v); }));
            // Only texts that Decimal::parse accepts get a decimal line.
            if (auto d = Decimal::parse(text))
                lines << QStringLiteral("decimal|%1|%2|%3").arg(mask, text, guarded([&] { return formatDecimal(mask, *d); }));
        }
        // -0.0 runs without the guard, so it must format without throwing for every mask.
        lines << QStringLiteral("float|%1|-0|%2").arg(mask, formatFloat(mask, -0.0));
        // The raw extremes INT64_MAX and INT64_MIN check the far ends of the fixed decimal's
        // range, where rounding or a sign change could overflow.
        lines << QStringLiteral("decimal|%1|max|%2").arg(mask, guarded([&] { return formatDecimal(mask, Decimal::fromRaw(INT64_MAX)); }));
        lines << QStringLiteral("decimal|%1|min|%2").arg(mask, guarded([&] { return formatDecimal(mask, Decimal::fromRaw(INT64_MIN)); }));
    }
    const char *dateMasks[] = {"yyyy-mm-dd", "yyyy/mm/dd hh:nn:ss", "hh:mm", "yy.m.d", "yyyymmdd", "\"第\"d\"日\"", "mm/dd hh:mm:ss", "dddd"};
    const QDateTime times[] = {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QDateTime(QDate(2024, 12, 15), QTime(0, 0)),
                               QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0, 1)), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
                               QDateTime(QDate(5, 6, 7), QTime(8, 9)), QDateTime(QDate(12345, 1, 2), QTime(3, 4, 5)),
                               QDateTime(QDate(-44, 3, 15), QTime(12, 0)), QDateTime()};
    for (const QDateTime &t : times) {
        lines << QStringLiteral("datetime|%1").arg(dateTimeText(t));
        for (const char *m : dateMasks) lines << QStringLiteral("datetime|%1|%2").arg(QString::fromUtf8(m), formatDateTime(QString::fromUtf8(m), t));
    }
    for (double v : {0.0, 0.1 + 0.2, 1e-5, 202403160000.0, -1234.5, 1e21, 1.0 / 3})
        lines << QStringLiteral("floattext|%1").arg(floatText(v));
    // expectPinned compares the lines with the file kept beside this test.
    testing_support::expectPinned(lines, QStringLiteral(QX_PLATFORM_TEST_DIR "/format_pinned.txt"));
}
