#include <db/decimal.h>
#include <gtest/gtest.h>

TEST(Decimal, ParsesAndPrintsShortest)
{
    struct Case { const char *in; const char *out; } cases[] = {
        {"2.5", "2.5"}, {"3", "3"}, {"-0.0001", "-0.0001"}, {"1,234.50", "1234.5"}, {" 7.00005 ", "7"},
        {"7.00015", "7.0002"}, {"0.00025", "0.0002"}, {"-2.00035", "-2.0004"}, {"1e3", "1000"},
    };
    for (const auto &c : cases) {
        auto d = Decimal::parse(QString::fromLatin1(c.in));
        ASSERT_TRUE(d.has_value()) << c.in;
        EXPECT_EQ(d->toString().toStdString(), c.out) << c.in;
    }
    EXPECT_FALSE(Decimal::parse(QStringLiteral("abc")).has_value());
    EXPECT_FALSE(Decimal::parse(QString()).has_value());
}

TEST(Decimal, ArithmeticStaysExactAndRoundsHalfToEven)
{
    EXPECT_EQ(Decimal::fromDouble(0.1) + Decimal::fromDouble(0.2), *Decimal::parse(QStringLiteral("0.3")));
    // 2.5 x 200 = 500
    EXPECT_EQ((Decimal::fromDouble(2.5) * Decimal(200)).toFixed(2), QStringLiteral("500.00"));
    // 0.0001 x 0.5 is exactly half a ten-thousandth: to even (0)
    EXPECT_EQ((*Decimal::parse(QStringLiteral("0.0001")) * *Decimal::parse(QStringLiteral("0.5"))).raw(), 0);
    EXPECT_EQ((*Decimal::parse(QStringLiteral("0.0003")) * *Decimal::parse(QStringLiteral("0.5"))).raw(), 2);
    EXPECT_EQ((Decimal(10) / Decimal(3)).toString(), QStringLiteral("3.3333"));
    EXPECT_THROW(Decimal(1) / Decimal(0), std::domain_error);
    EXPECT_EQ(Decimal::fromDouble(2.345).toFixed(2), QStringLiteral("2.34"));
    EXPECT_EQ(Decimal::fromDouble(2.355).toFixed(2), QStringLiteral("2.36"));
}
