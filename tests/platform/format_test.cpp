#include <db/decimal.h>
#include <db/format.h>
#include <gtest/gtest.h>

TEST(Format, NumberMasks)
{
    struct Case { const char *mask; double v; const char *out; } cases[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"}, {"#,##0.00", 0, "0.00"}, {"#,##0.00", -1234.5, "-1,234.50"},
        {"0.0000", 2.5, "2.5000"}, {"#,##0", 999.5, "1,000"}, {"#.##", 0.5, ".5"}, {"0", 7, "7"},
        {"#,##0.00;(#,##0.00)", -3, "(3.00)"}, {"#,##0;-#,##0;零", 0, "零"}, {"0.00元", 3, "3.00元"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.mask), c.v).toStdString(), std::string(c.out)) << c.mask << " " << c.v;
    EXPECT_EQ(formatDecimal(QStringLiteral("#,##0.00"), *Decimal::parse(QStringLiteral("500"))), QStringLiteral("500.00"));
}

TEST(Format, DateMasksAndDefaults)
{
    QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(formatDateTime(QStringLiteral("yyyy-mm-dd"), dt), QStringLiteral("2024-03-05"));
    EXPECT_EQ(formatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), dt), QStringLiteral("2024/03/05 14:07:09"));
    EXPECT_EQ(formatDateTime(QStringLiteral("hh:mm"), dt), QStringLiteral("14:07"));
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 12, 15), QTime(0, 0))), QStringLiteral("2024-12-15"));
    EXPECT_EQ(dateTimeText(dt), QStringLiteral("2024-03-05 14:07:09"));
    EXPECT_EQ(floatText(202403160000.0), QStringLiteral("202403160000"));
    EXPECT_EQ(floatText(0.1 + 0.2), QStringLiteral("0.3"));
}
