/*
 * Tests the fixed-point Decimal type, which keeps four decimal places as a signed 64-bit raw count
 * of ten-thousandths (0.1 is raw 1000). The tests cover parsing text, printing it shortest or to a
 * fixed number of places, exact arithmetic with half-to-even rounding, conversion from doubles
 * through their shortest text, and overflow reported as an error instead of a wrapped value. Most
 * tests are tables whose failure messages name the failing input.
 */
#include <db/decimal.h>
#include <gtest/gtest.h>

#include <QLocale>
#include <climits>
#include <functional>

TEST(Decimal, ParsesAndPrintsShortest)
{
    // Parsing rounds to four places half to even: 7.00005 ties between 7.0000 and 7.0001 and goes
    // to 7, 7.00015 goes up to 7.0002, and 0.00025 goes down to 0.0002; spaces around the text and
    // thousands separators are accepted, and shortest output drops trailing zeros.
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
    // Each double is taken through its shortest text, so 0.1 + 0.2 is exactly 0.3.
    EXPECT_EQ(Decimal::fromDouble(0.1) + Decimal::fromDouble(0.2), *Decimal::parse(QStringLiteral("0.3")));
    // 2.5 x 200 = 500
    EXPECT_EQ((Decimal::fromDouble(2.5) * Decimal(200)).toFixed(2), QStringLiteral("500.00"));
    // 0.0001 x 0.5 is exactly half a ten-thousandth: to even (0)
    EXPECT_EQ((*Decimal::parse(QStringLiteral("0.0001")) * *Decimal::parse(QStringLiteral("0.5"))).raw(), 0);
    // 0.0003 x 0.5 = 0.00015 ties between raw 1 and 2 and goes to the even 2.
    EXPECT_EQ((*Decimal::parse(QStringLiteral("0.0003")) * *Decimal::parse(QStringLiteral("0.5"))).raw(), 2);
    // Quotients round to four places; a zero divisor throws domain_error, not DecimalOverflow.
    EXPECT_EQ((Decimal(10) / Decimal(3)).toString(), QStringLiteral("3.3333"));
    EXPECT_THROW(Decimal(1) / Decimal(0), std::domain_error);
    // Held exactly, 2.345 and 2.355 are ties at two places, so they round to the even 2.34 and
    // 2.36.
    EXPECT_EQ(Decimal::fromDouble(2.345).toFixed(2), QStringLiteral("2.34"));
    EXPECT_EQ(Decimal::fromDouble(2.355).toFixed(2), QStringLiteral("2.36"));
}

TEST(Decimal, FixedTextHasExactlyItsPlacesAndItsSign)
{
    // Rounding to the places asked is half to even (raw 5000 to 0, 15000 to -2, 25000 to 2, 35000
    // to 4); a result that rounds to zero prints no sign (-1 at 2 places is 0.00); more than four
    // places prints four, negative places print none, and both int64 ends print without overflow.
    struct Case { int64_t raw; int places; const char *text; } cases[] = {
        {0, 4, "0.0000"}, {0, 0, "0"}, {52300, 4, "5.2300"}, {123456789, 4, "12345.6789"}, {123456789, 2, "12345.68"},
        {123456789, 0, "12346"}, {10000, 1, "1.0"}, {5, 4, "0.0005"}, {-5, 4, "-0.0005"}, {-7, 3, "-0.001"},
        {-1, 2, "0.00"}, {-5000, 0, "0"}, {-15000, 0, "-2"}, {25000, 0, "2"}, {35000, 0, "4"}, {1, 6, "0.0001"},
        {19999, -1, "2"}, {INT64_MAX, 4, "922337203685477.5807"}, {INT64_MIN, 4, "-922337203685477.5808"},
        {INT64_MIN + 8, 3, "-922337203685477.580"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Decimal::fromRaw(c.raw).toFixed(c.places).toStdString(), c.text) << c.raw << " to " << c.places;
}

TEST(Decimal, AReadBackNumberIsTheDecimalItsShortestTextSays)
{
    // stored decimals, ties and values with more places than the four kept
    struct Case { double in; int64_t raw; } cases[] = {
        {0.1, 1000}, {-0.0001, -1}, {2.00005, 20000}, {2.00015, 20002}, {0.00005, 0}, {-7.12345, -71234},
        {123.45675, 1234568}, {12345678.1234, 123456781234}, {99999999.99995, 1000000000000}, {1e-9, 0},
        {-0.0, 0}, {1234567.00004999, 12345670000}, {0.30000000000000004, 3000},
    };
    // 2.00005 ties down to raw 20000 and 2.00015 up to 20002; 99999999.99995 carries into the next
    // whole number, and -0.0 gives raw 0.
    for (const auto &c : cases) EXPECT_EQ(Decimal::fromDouble(c.in).raw(), c.raw) << c.in;
    // a sweep of stored values of up to four places, and of values with six, each as its text rounds
    for (int64_t k = -2000000; k <= 2000000; k += 7) {
        const double stored = double(k * 1013) / 10000.0;
        ASSERT_EQ(Decimal::fromDouble(stored).raw(), k * 1013) << stored;
        const double finer = double(k * 1013 + 1) / 1000000.0;
        const auto text = Decimal::parse(QString::number(finer, 'g', QLocale::FloatingPointShortest));
        ASSERT_TRUE(text.has_value());
        ASSERT_EQ(Decimal::fromDouble(finer).raw(), text->raw()) << finer;
    }
}

TEST(Decimal, ThousandsSeparatorsOnlyInGroupsOfThreeBeforeThePoint)
{
    // A comma counts only before the point, after a lead of one to three digits and between full
    // groups of three; any other comma makes the whole text invalid rather than being dropped.
    struct Case { const char *in; const char *out; } cases[] = {
        {"1,234.56", "1234.56"}, {"1,234,567", "1234567"}, {"-12,345.5", "-12345.5"}, {"999,999", "999999"},
        {"1,2,3", nullptr}, {"12,34", nullptr}, {"1,23,456", nullptr}, {"1234,567", nullptr}, {",123", nullptr},
        {"1,", nullptr}, {"1,,234", nullptr}, {"1.234,5", nullptr}, {"1,234.5,6", nullptr},
    };
    for (const auto &c : cases) {
        auto d = Decimal::parse(QString::fromLatin1(c.in));
        if (!c.out) {
            EXPECT_FALSE(d.has_value()) << c.in;
            continue;
        }
        ASSERT_TRUE(d.has_value()) << c.in;
        EXPECT_EQ(d->toString().toStdString(), c.out) << c.in;
    }
}

TEST(Decimal, ValuesBeyondTheRangeAreErrorsNotWrappedNumbers)
{
    // parse: empty, and told apart from text that is no number
    struct Case { const char *in; bool overflow; } texts[] = {
        {"99999999999999999999", true}, {"922337203685477.5808", true}, {"-922337203685477.5809", true},
        {"1e30", true}, {"123456789012345678901234567890.5", true}, {"abc", false}, {"1,2,3", false},
    };
    for (const auto &c : texts) {
        // overflow starts opposite to the expected answer, so the check proves parse sets it both
        // to true and to false.
        bool overflow = !c.overflow;
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(c.in)).has_value()) << c.in;
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(c.in), &overflow).has_value()) << c.in;
        EXPECT_EQ(overflow, c.overflow) << c.in;
    }
    // the edges of the range still parse
    EXPECT_EQ(Decimal::parse(QStringLiteral("922337203685477.5807"))->raw(), INT64_MAX);
    EXPECT_EQ(Decimal::parse(QStringLiteral("-922337203685477.5807"))->raw(), -INT64_MAX);
    EXPECT_EQ(Decimal::parse(QStringLiteral("1e-30"))->raw(), 0);
    // Extra places still round: this text lies just above the tie at 0.00005, so it goes up to raw
    // 1.
    EXPECT_EQ(Decimal::parse(QStringLiteral("0.00005000000000000000000000000000000000001"))->raw(), 1);

    // Out-of-range doubles and variants throw DecimalOverflow: 1e16 and the integer 2^60 both
    // exceed the limit of about 9.2e14.
    EXPECT_THROW(Decimal::fromDouble(1e300), DecimalOverflow);
    EXPECT_THROW(Decimal::fromDouble(-1e16), DecimalOverflow);
    EXPECT_THROW(Decimal::fromVariant(QVariant(qlonglong(1) << 60)), DecimalOverflow);
    EXPECT_THROW(Decimal::fromVariant(QVariant(QStringLiteral("1e20"))), DecimalOverflow);
    EXPECT_EQ(Decimal::fromDouble(123456789.125).toString(), QStringLiteral("123456789.125"));

    // Operands sit five raw units inside each end, so one more unit crosses the edge.
    const Decimal big = Decimal::fromRaw(INT64_MAX - 5);
    const Decimal small = Decimal::fromRaw(INT64_MIN + 5);
    struct Op { const char *what; std::function<Decimal()> run; } ops[] = {
        {"+", [&] { return big + Decimal(1); }},
        {"-", [&] { return small - Decimal(1); }},
        {"+=", [&] { Decimal d = big; d += big; return d; }},
        {"-=", [&] { Decimal d = small; d -= big; return d; }},
        {"*", [&] { return big * Decimal(2); }},
        {"* huge", [&] { return Decimal(1000000000) * Decimal(1000000000); }},
        {"/", [&] { return big / *Decimal::parse(QStringLiteral("0.5")); }},
        {"/ tiny", [&] { return Decimal(100000000000LL) / Decimal::fromRaw(1); }},
        {"negate", [&] { return -Decimal::fromRaw(INT64_MIN); }},
    };
    // Each operation must throw rather than return a wrapped result.
    for (const auto &op : ops) EXPECT_THROW(op.run(), DecimalOverflow) << op.what;
    // within the range nothing changes, half to even as before
    EXPECT_EQ((big + Decimal::fromRaw(5)).raw(), INT64_MAX);
    EXPECT_EQ((Decimal(1000000) * Decimal(1000000)).toString(), QStringLiteral("1000000000000"));
    // 0.0005 x 0.5 = 0.00025 ties between raw 2 and 3 and goes to the even 2.
    EXPECT_EQ((*Decimal::parse(QStringLiteral("0.0005")) * *Decimal::parse(QStringLiteral("0.5"))).raw(), 2);
}
