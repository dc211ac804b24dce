#include "decimal.h"

#include <cmath>
#include <stdexcept>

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
    return int64_t(q);
}

Decimal Decimal::fromDouble(double v)
{
    if (!std::isfinite(v)) return Decimal();
    // Go through the shortest decimal text so 0.1 becomes 1000 ten-thousandths, not 999.99...
    auto parsed = parse(QString::number(v, 'f', 10));
    return parsed ? *parsed : Decimal();
}

std::optional<Decimal> Decimal::parse(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    bool neg = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) { neg = t[0] == QLatin1Char('-'); i = 1; }
    __int128 intPart = 0;
    bool any = false;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        intPart = intPart * 10 + (t[i].unicode() - '0');
        any = true;
        if (intPart > (__int128(1) << 100)) return std::nullopt;
    }
    __int128 frac = 0;
    __int128 fracDen = 1;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i) {
            if (fracDen < (__int128(1) << 90)) {
                frac = frac * 10 + (t[i].unicode() - '0');
                fracDen *= 10;
            }
            any = true;
        }
    }
    int exp10 = 0;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        bool ok = false;
        exp10 = t.mid(i + 1).toInt(&ok);
        if (!ok || exp10 > 18 || exp10 < -30) return std::nullopt;
        i = t.size();
    }
    if (!any || i != t.size()) return std::nullopt;
    __int128 num = intPart * fracDen + frac;  // value = num / fracDen
    __int128 den = fracDen;
    num *= Unit;
    for (int k = 0; k < exp10; ++k) num *= 10;
    for (int k = 0; k > exp10; --k) den *= 10;
    int64_t raw = roundDivHalfEven(num, den);
    return fromRaw(neg ? -raw : raw);
}

Decimal Decimal::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return Decimal();
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return fromRaw(v.toLongLong() * Unit);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Bool:
        return Decimal(v.toBool() ? 1 : 0);
    default: {
        auto p = parse(v.toString());
        return p ? *p : Decimal();
    }
    }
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
    return fromRaw(roundDivHalfEven(raw_, div) * div);
}

QString Decimal::toFixed(int places) const
{
    if (places > Scale) places = Scale;
    if (places < 0) places = 0;
    Decimal r = rounded(places);
    int64_t a = r.raw_ < 0 ? -r.raw_ : r.raw_;
    QString s = QString::number(a / Unit);
    if (places > 0) {
        QString frac = QString::number(a % Unit).rightJustified(Scale, QLatin1Char('0')).left(places);
        s += QLatin1Char('.') + frac;
    }
    if (r.raw_ < 0) s.prepend(QLatin1Char('-'));
    return s;
}

Decimal Decimal::operator*(Decimal o) const
{
    return fromRaw(roundDivHalfEven(__int128(raw_) * o.raw_, Unit));
}

Decimal Decimal::operator/(Decimal o) const
{
    if (o.raw_ == 0) throw std::domain_error("division by zero");
    return fromRaw(roundDivHalfEven(__int128(raw_) * Unit, o.raw_));
}
