#pragma once
// Fixed-point money and quantity values: a 64-bit count of ten-thousandths.
// Amounts are never carried in double, so 0.1 + 0.2 stays 0.3 and a price
// times a quantity rounds the way the books expect (half to even).

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

class Decimal {
public:
    static constexpr int Scale = 4;
    static constexpr int64_t Unit = 10000;

    constexpr Decimal() = default;
    constexpr Decimal(int v) : raw_(int64_t(v) * Unit) {}
    constexpr Decimal(long long v) : raw_(int64_t(v) * Unit) {}

    static constexpr Decimal fromRaw(int64_t raw) { Decimal d; d.raw_ = raw; return d; }
    // Rounds to four places, half to even.
    static Decimal fromDouble(double v);
    // Accepts "12", "-3.5", "1,234.56", " 7.00005 " (extra places round half to even).
    static std::optional<Decimal> parse(const QString &text);
    // Any numeric variant, a Decimal, or numeric text; invalid/unparsable gives 0.
    static Decimal fromVariant(const QVariant &v);

    int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / double(Unit); }
    // Shortest text: "2.5", "3", "-0.0001".
    QString toString() const;
    // Text with exactly `places` decimals (0..4), half to even.
    QString toFixed(int places) const;
    Decimal rounded(int places) const;

    Decimal operator+(Decimal o) const { return fromRaw(raw_ + o.raw_); }
    Decimal operator-(Decimal o) const { return fromRaw(raw_ - o.raw_); }
    Decimal operator-() const { return fromRaw(-raw_); }
    Decimal operator*(Decimal o) const;
    Decimal operator/(Decimal o) const;  // throws std::domain_error on zero
    Decimal &operator+=(Decimal o) { raw_ += o.raw_; return *this; }
    Decimal &operator-=(Decimal o) { raw_ -= o.raw_; return *this; }
    auto operator<=>(const Decimal &) const = default;
    bool operator==(const Decimal &) const = default;
    bool isZero() const { return raw_ == 0; }

private:
    int64_t raw_ = 0;
};

Q_DECLARE_METATYPE(Decimal)

// Division of a 128-bit value by a positive divisor, rounding half to even.
int64_t roundDivHalfEven(__int128 num, __int128 den);
