#pragma once
// Fixed-point money and quantity values: a 64-bit count of ten-thousandths.
// Amounts are never carried in double, so 0.1 + 0.2 stays 0.3 and a price
// times a quantity rounds the way the books expect (half to even).
// A result that leaves the 64-bit range is an error (DecimalOverflow), never a
// wrapped number.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <stdexcept>

// A value or a result beyond what a Decimal holds.
class DecimalOverflow : public std::overflow_error {
public:
    // the text the error box shows when a sum runs past the range
    DecimalOverflow() : std::overflow_error("数值超出范围") {}
};

class Decimal {
public:
    static constexpr int Scale = 4;
    static constexpr int64_t Unit = 10000;

    constexpr Decimal() = default;
    constexpr Decimal(int v) : raw_(int64_t(v) * Unit) {}
    constexpr Decimal(long long v) : raw_(int64_t(v) * Unit) {}

    static constexpr Decimal fromRaw(int64_t raw) { Decimal d; d.raw_ = raw; return d; }
    // Rounds to four places, half to even; throws DecimalOverflow beyond the range
    // (NaN and infinities give 0).
    static Decimal fromDouble(double v);
    // Accepts "12", "-3.5", "1,234.56", " 7.00005 " (extra places round half to even).
    // Thousands separators only between groups of three before the point ("12,34" is
    // not a number). Empty for text that is no number or lies beyond the range.
    static std::optional<Decimal> parse(const QString &text);
    // As parse; *overflow tells a number beyond the range from text that is no number.
    static std::optional<Decimal> parse(const QString &text, bool *overflow);
    // Any numeric variant, a Decimal, or numeric text; unparsable text gives 0, a
    // number beyond the range throws DecimalOverflow.
    static Decimal fromVariant(const QVariant &v);

    int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / double(Unit); }
    // Shortest text: "2.5", "3", "-0.0001".
    QString toString() const;
    // Text with exactly `places` decimals (0..4), half to even.
    QString toFixed(int places) const;
    Decimal rounded(int places) const;

    // All arithmetic throws DecimalOverflow when the result leaves the range.
    Decimal operator+(Decimal o) const;
    Decimal operator-(Decimal o) const;
    Decimal operator-() const;
    Decimal operator*(Decimal o) const;
    Decimal operator/(Decimal o) const;  // throws std::domain_error on zero
    Decimal &operator+=(Decimal o) { return *this = *this + o; }
    Decimal &operator-=(Decimal o) { return *this = *this - o; }
    auto operator<=>(const Decimal &) const = default;
    bool operator==(const Decimal &) const = default;
    bool isZero() const { return raw_ == 0; }

private:
    int64_t raw_ = 0;
};

Q_DECLARE_METATYPE(Decimal)

// Division of a 128-bit value by a divisor, rounding half to even; throws
// DecimalOverflow when the quotient does not fit 64 bits.
int64_t roundDivHalfEven(__int128 num, __int128 den);
