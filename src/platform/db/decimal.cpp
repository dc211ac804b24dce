#include "decimal.h"

#include <QLocale>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <stdexcept>

namespace {

int64_t checkedRaw(__int128 v)
{
    if (v > __int128(INT64_MAX) || v < __int128(INT64_MIN)) throw DecimalOverflow();
    return int64_t(v);
}

uint64_t pow10(int n)
{
    uint64_t v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

} // namespace

int64_t roundDivHalfEven(__int128 num, __int128 den)
{
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r != 0) {
        __int128 twice = (r < 0 ? -r : r) * 2;
        bool away = twice > den || (twice == den && (q % 2 != 0));
        if (away) q += (num < 0) ? -1 : 1;
    }
    return checkedRaw(q);
}

Decimal Decimal::fromDouble(double v)
{
    if (!std::isfinite(v)) return Decimal();
    // Most values read back are a stored decimal: within a hundredth of a ten-thousandth of
    // a whole number of them. Below 10^8 the product's own error and the distance from v to
    // its shortest text are far smaller than that margin, so the text would round to that
    // same number: it is taken at once. Any other value (a tie, more places) goes the long way.
    if (std::fabs(v) < 1e8) {
        const double scaled = v * double(Unit);
        const double whole = std::nearbyint(scaled);
        if (std::fabs(scaled - whole) <= 0.01) return fromRaw(int64_t(whole));
    }
    // Go through the shortest decimal text so 0.1 becomes 1000 ten-thousandths, not 999.99...
    bool overflow = false;
    auto parsed = parse(QString::number(v, 'g', QLocale::FloatingPointShortest), &overflow);
    if (overflow) throw DecimalOverflow();
    return parsed ? *parsed : Decimal();
}

std::optional<Decimal> Decimal::parse(const QString &text) { return parse(text, nullptr); }

std::optional<Decimal> Decimal::parse(const QString &text, bool *overflow)
{
    if (overflow) *overflow = false;
    const QString t = text.trimmed();
    const int n = t.size();
    if (n == 0) return std::nullopt;
    int i = 0;
    bool neg = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) { neg = t[0] == QLatin1Char('-'); i = 1; }
    // The digits of the number without its point: value = digits x 10^(exp10 - fracDigits).
    std::string digits;
    int intDigits = 0, fracDigits = 0;
    // separators stand only between groups of three before the point: "1,234,567.5"
    int group = 0;
    bool separated = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (isAsciiDigit(c)) {
            digits += char(c.unicode());
            ++intDigits;
            ++group;
        } else if (c == QLatin1Char(',')) {
            if (group == 0 || group > 3 || (separated && group != 3)) return std::nullopt;
            separated = true;
            group = 0;
        } else {
            break;
        }
    }
    if (separated && group != 3) return std::nullopt;
    if (i < n && t[i] == QLatin1Char('.')) {
        for (++i; i < n && isAsciiDigit(t[i]); ++i) {
            digits += char(t[i].unicode());
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0) return std::nullopt;
    int exp10 = 0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool expNeg = false;
        if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) { expNeg = t[i] == QLatin1Char('-'); ++i; }
        if (i >= n || !isAsciiDigit(t[i])) return std::nullopt;
        for (; i < n && isAsciiDigit(t[i]); ++i) exp10 = std::min(exp10 * 10 + (t[i].unicode() - '0'), 100000);
        if (expNeg) exp10 = -exp10;
    }
    if (i != n) return std::nullopt;

    const size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) return Decimal();
    digits.erase(0, lead);
    const int sig = int(digits.size());
    const int e = exp10 - fracDigits + Scale;  // raw = digits x 10^e
    // digits x 10^e >= 10^(sig - 1 + e): from 10^19 on it is beyond 64 bits
    if (sig + e > 19) {
        if (overflow) *overflow = true;
        return std::nullopt;
    }
    __int128 raw = 0;
    try {
        if (e >= 0) {
            for (char ch : digits) raw = raw * 10 + (ch - '0');
            for (int k = 0; k < e; ++k) raw *= 10;
            raw = checkedRaw(raw);
        } else if (sig + e < 0) {
            raw = 0;  // below a twentieth of a ten-thousandth
        } else {
            // keep 37 digits; a nonzero digit beyond them only breaks a tie away from even
            const int keep = std::min(sig, 37);
            __int128 num = 0;
            for (int k = 0; k < keep; ++k) num = num * 10 + (digits[size_t(k)] - '0');
            int places = -e - (sig - keep);
            if (digits.find_first_not_of('0', size_t(keep)) != std::string::npos) { num = num * 10 + 1; ++places; }
            __int128 den = 1;
            for (int k = 0; k < places; ++k) den *= 10;
            raw = roundDivHalfEven(num, den);
        }
    } catch (const DecimalOverflow &) {
        if (overflow) *overflow = true;
        return std::nullopt;
    }
    return fromRaw(int64_t(neg ? -raw : raw));
}

Decimal Decimal::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return Decimal();
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return fromRaw(checkedRaw(__int128(v.toLongLong()) * Unit));
    case QMetaType::ULongLong:
        return fromRaw(checkedRaw(__int128(v.toULongLong()) * Unit));
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Bool:
        return Decimal(v.toBool() ? 1 : 0);
    default: {
        bool overflow = false;
        auto p = parse(v.toString(), &overflow);
        if (overflow) throw DecimalOverflow();
        return p ? *p : Decimal();
    }
    }
}

Decimal Decimal::operator+(Decimal o) const
{
    int64_t r;
    if (__builtin_add_overflow(raw_, o.raw_, &r)) throw DecimalOverflow();
    return fromRaw(r);
}

Decimal Decimal::operator-(Decimal o) const
{
    int64_t r;
    if (__builtin_sub_overflow(raw_, o.raw_, &r)) throw DecimalOverflow();
    return fromRaw(r);
}

Decimal Decimal::operator-() const
{
    if (raw_ == INT64_MIN) throw DecimalOverflow();
    return fromRaw(-raw_);
}

QString Decimal::toString() const
{
    QString s = toFixed(Scale);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

Decimal Decimal::rounded(int places) const
{
    if (places >= Scale) return *this;
    if (places < 0) places = 0;
    int64_t div = 1;
    for (int k = places; k < Scale; ++k) div *= 10;
    return fromRaw(checkedRaw(__int128(roundDivHalfEven(raw_, div)) * div));
}

QString Decimal::toFixed(int places) const
{
    if (places > Scale) places = Scale;
    if (places < 0) places = 0;
    const Decimal r = rounded(places);
    uint64_t a = r.raw_ < 0 ? uint64_t(0) - uint64_t(r.raw_) : uint64_t(r.raw_);
    // the digits put in place from the right and made a text once: a generation
    // writes the texts of tens of thousands of prices in a row
    char buf[32];
    char *const end = buf + sizeof buf;
    char *p = end;
    if (places > 0) {
        uint64_t frac = (a % uint64_t(Unit)) / pow10(Scale - places);
        for (int i = 0; i < places; ++i, frac /= 10) *--p = char('0' + frac % 10);
        *--p = '.';
    }
    a /= uint64_t(Unit);
    do {
        *--p = char('0' + a % 10);
        a /= 10;
    } while (a);
    if (r.raw_ < 0) *--p = '-';
    return QString::fromLatin1(p, end - p);
}

Decimal Decimal::operator*(Decimal o) const
{
    return fromRaw(roundDivHalfEven(__int128(raw_) * o.raw_, Unit));
}

Decimal Decimal::operator/(Decimal o) const
{
    if (o.raw_ == 0) throw std::domain_error("除数为零");
    return fromRaw(roundDivHalfEven(__int128(raw_) * Unit, o.raw_));
}
