/*
 * Turns numbers and date-times into display text driven by masks. A numeric mask has up to three
 * semicolon-separated sections, for positive, negative and zero values. Each section is parsed
 * once per thread into digit counts, a thousands flag and literal prefix and suffix text. The
 * value is first spelt as absolute digits at the section's largest number of places, using Decimal
 * rounding where it fits. applySection then lays those digits out with padding, separators and a
 * sign. Date masks are read as runs of y, m, d, h, n and s.
 */
#include "format.h"
#include "decimal.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// One section of a numeric mask: digits placeholders, an optional thousands
// separator, a decimal part, and literal text around them.
struct NumSection {
    QString prefix, suffix;
    int minInt = 0;        // count of '0' before the point
    int minFrac = 0;       // '0' after the point
    int maxFrac = 0;       // '0' and '#' after the point
    bool thousands = false;
    bool hasDigits = false;
};

NumSection parseSection(const QString &s)
{
    NumSection sec;
    int i = 0;
    // Literals collect in the prefix until a digit placeholder or point has been seen. From the
    // next other character on, everything goes to the suffix, placeholders included. Quoted text
    // is copied without its quotes, and an unclosed quote takes the rest of the section.
    QString *lit = &sec.prefix;
    bool inFrac = false;
    bool digitsDone = false;
    while (i < s.size()) {
        QChar c = s[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = s.indexOf(c, i + 1);
            if (j < 0) j = s.size();
            *lit += s.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        bool placeholder = c == QLatin1Char('#') || c == QLatin1Char('0') ||
                           c == QLatin1Char(',') || c == QLatin1Char('.');
        if (placeholder && !digitsDone) {
            sec.hasDigits = sec.hasDigits || c == QLatin1Char('#') || c == QLatin1Char('0');
            if (c == QLatin1Char('.')) inFrac = true;
            else if (c == QLatin1Char(',')) sec.thousands = true;
            else if (inFrac) { ++sec.maxFrac; if (c == QLatin1Char('0')) sec.minFrac = sec.maxFrac; }
            else if (c == QLatin1Char('0')) ++sec.minInt;
            ++i;
            continue;
        }
        if (sec.hasDigits || inFrac) { digitsDone = true; lit = &sec.suffix; }
        *lit += c;
        ++i;
    }
    return sec;
}

// A mask's sections: positive (and the default), negative, zero.
struct NumMask {
    NumSection pos, neg, zero;
    bool hasNeg = false, hasZero = false;
};

NumMask parseMask(const QString &mask)
{
    const QStringList sections = mask.split(QLatin1Char(';'));
    NumMask m;
    m.pos = parseSection(sections.value(0));
    // An empty section counts as absent: 0.00;;'nil' has a zero section but no negative one.
    m.hasNeg = sections.size() >= 2 && !sections[1].isEmpty();
    if (m.hasNeg) m.neg = parseSection(sections[1]);
    m.hasZero = sections.size() >= 3 && !sections[2].isEmpty();
    if (m.hasZero) m.zero = parseSection(sections[2]);
    return m;
}

// A report formats the same few masks row after row: each is parsed once per thread.
const NumMask &parsedMask(const QString &mask)
{
    struct Entry { QString mask; NumMask parsed; };
    // A deque keeps existing entries in place when one is appended. The returned reference
    // therefore stays valid until a later call with a 33rd distinct mask clears the cache.
    thread_local std::deque<Entry> cache;
    for (const Entry &e : cache)
        if (e.mask == mask) return e.parsed;
    if (cache.size() >= 32) cache.clear();
    cache.push_back({mask, parseMask(mask)});
    return cache.back().parsed;
}

// The digits of an absolute value, written where they are needed without a string
// of their own.
struct DigitBuffer {
    char16_t text[48];
    qsizetype size = 0;
    void put(char16_t c) { text[size++] = c; }
    QStringView view() const { return QStringView(text, size); }
};

// What Decimal::toFixed(places) writes: rounded half to even, at most four places.
QStringView fixedText(const Decimal &value, int places, DigitBuffer &out)
{
    places = std::clamp(places, 0, Decimal::Scale);
    const Decimal r = value.rounded(places);
    // The magnitude is computed in unsigned arithmetic, so even the most negative raw value has
    // one.
    const quint64 a = r.raw() < 0 ? quint64(0) - quint64(r.raw()) : quint64(r.raw());
    if (r.raw() < 0) out.put(u'-');
    char16_t whole[24];
    int n = 0;
    quint64 ip = a / quint64(Decimal::Unit);
    do {
        whole[n++] = char16_t(u'0' + ip % 10);
        ip /= 10;
    } while (ip);
    while (n) out.put(whole[--n]);
    if (places > 0) {
        out.put(u'.');
        quint64 frac = a % quint64(Decimal::Unit);
        char16_t f[Decimal::Scale];
        // The fraction is spelt to all Decimal::Scale digits with leading zeros, then cut to
        // places. With four kept, 12.5 has fraction digits 5000, and two places give 12.50.
        for (int k = Decimal::Scale - 1; k >= 0; --k, frac /= 10) f[k] = char16_t(u'0' + frac % 10);
        for (int k = 0; k < places; ++k) out.put(f[k]);
    }
    return out.view();
}

// abs value given as decimal text with plenty of places
QString applySection(const NumSection &sec, QStringView absText, bool negative)
{
    // A section without # or 0 shows only its literal text, whatever the value.
    if (!sec.hasDigits) return sec.prefix + sec.suffix;
    const qsizetype dot = absText.indexOf(u'.');
    QStringView ip = dot < 0 ? absText : absText.left(dot);
    QStringView fp = dot < 0 ? QStringView() : absText.mid(dot + 1);
    if (const qsizetype end = fp.indexOf(u'.'); end >= 0) fp = fp.left(end);
    while (fp.size() > sec.minFrac && fp.endsWith(u'0')) fp.chop(1);
    const qsizetype fracPad = std::max<qsizetype>(0, sec.minFrac - fp.size());
    while (!ip.isEmpty() && ip.front() == u'0') ip = ip.mid(1);
    const qsizetype intPad = std::max<qsizetype>(0, sec.minInt - ip.size());
    const qsizetype intLen = intPad + ip.size(), fracLen = fp.size() + fracPad;
    QString out;
    out.reserve(1 + sec.prefix.size() + intLen + intLen / 3 + 1 + fracLen + sec.suffix.size());
    // The minus goes before the prefix, so -5 under $0.00 gives -$5.00.
    if (negative) out += u'-';
    out += sec.prefix;
    // Both parts can be empty, as with 0.001 under #.##. A single 0 is written so the result is
    // not blank.
    if (intLen == 0 && fracLen == 0) out += u'0';
    for (qsizetype i = 0; i < intLen; ++i) {
        out += i < intPad ? QChar(u'0') : ip[i - intPad];
        const qsizetype left = intLen - 1 - i;
        // left counts the digits still to come, and a comma follows where it is a positive
        // multiple of three. For example, 1234.5 under #,##0.00 gives 1234.50 and then 1,234.50.
        if (sec.thousands && left > 0 && left % 3 == 0) out += u',';
    }
    if (fracLen > 0) {
        out += u'.';
        out += fp;
        for (qsizetype i = 0; i < fracPad; ++i) out += u'0';
    }
    out += sec.suffix;
    return out;
}

// absText(places, buffer, spill) gives the absolute value's text at that many places.
template <class AbsText>
QString formatWithMask(const QString &mask, bool negative, bool zero, const AbsText &absText)
{
    const NumMask &m = parsedMask(mask);
    // Only an exact zero uses the zero section. A value such as 0.001, which rounds to zero, still
    // goes to the positive section.
    if (zero && m.hasZero) return applySection(m.zero, u"0", false);
    DigitBuffer buffer;
    // absText returns a view into these, so they must outlive the applySection call that reads it.
    QString spill;
    // No minus is added here; the negative section's own literals, such as parentheses, carry the
    // sign.
    if (negative && m.hasNeg) return applySection(m.neg, absText(m.neg.maxFrac, buffer, spill), false);
    const QStringView text = absText(m.pos.maxFrac, buffer, spill);
    bool roundedZero = true;
    // Without a negative section, the minus appears only if a nonzero digit survives rounding. So
    // -0.001 under 0.00 shows 0.00.
    for (QChar c : text) if (c.isDigit() && c != QLatin1Char('0')) roundedZero = false;
    return applySection(m.pos, text, negative && !roundedZero);
}

} // namespace

QString formatFloat(const QString &mask, double value)
{
    if (mask.isEmpty()) return floatText(value);
    bool neg = value < 0;
    double a = std::fabs(value);
    return formatWithMask(mask, neg, value == 0.0, [a](int places, DigitBuffer &buffer, QString &spill) -> QStringView {
        // round half to even at `places`, through Decimal when it fits four places
        if (places <= Decimal::Scale && a < 9e13) return fixedText(Decimal::fromDouble(a), places, buffer);
        spill = QString::number(a, 'f', places);
        return spill;
    });
}

QString formatDecimal(const QString &mask, const Decimal &value)
{
    if (mask.isEmpty()) return value.toString();
    bool neg = value.raw() < 0;
    Decimal a = neg ? -value : value;
    return formatWithMask(mask, neg, value.isZero(),
                          [a](int places, DigitBuffer &buffer, QString &) { return fixedText(a, places, buffer); });
}

QString formatDateTime(const QString &mask, const QDateTime &value)
{
    if (!value.isValid()) return QString();
    return formatDateTime(mask, value.date(), value.time());
}

QString formatDateTime(const QString &mask, QDate d, QTime t)
{
    if (!d.isValid() || !t.isValid()) return QString();
    if (mask.isEmpty()) return dateTimeText(d, t);
    QString out;
    int i = 0;
    bool lastWasHour = false;
    auto run = [&](QChar c) {
        int j = i;
        while (j < mask.size() && mask[j].toLower() == c) ++j;
        return j - i;
    };
    while (i < mask.size()) {
        QChar c = mask[i].toLower();
        if (mask[i] == QLatin1Char('"') || mask[i] == QLatin1Char('\'')) {
            int j = mask.indexOf(mask[i], i + 1);
            if (j < 0) j = mask.size();
            out += mask.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        int n = run(c);
        if (c == QLatin1Char('y')) {
            // Two or fewer y give the year modulo 100, zero-padded. Longer runs give yearText.
            out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0')) : yearText(d.year());
            lastWasHour = false;
        } else if (c == QLatin1Char('m')) {
            // "mm" after an hour means minutes, as in "hh:mm"
            if (lastWasHour && n <= 2) out += QString::number(t.minute()).rightJustified(n, QLatin1Char('0'));
            else out += QString::number(d.month()).rightJustified(qMin(n, 2), QLatin1Char('0'));
            lastWasHour = false;
        } else if (c == QLatin1Char('d')) {
            out += QString::number(d.day()).rightJustified(qMin(n, 2), QLatin1Char('0'));
            lastWasHour = false;
        } else if (c == QLatin1Char('h')) {
            out += QString::number(t.hour()).rightJustified(qMin(n, 2), QLatin1Char('0'));
            lastWasHour = true;
        } else if (c == QLatin1Char('n')) {
            out += QString::number(t.minute()).rightJustified(qMin(n, 2), QLatin1Char('0'));
            lastWasHour = false;
        } else if (c == QLatin1Char('s')) {
            out += QString::number(t.second()).rightJustified(qMin(n, 2), QLatin1Char('0'));
        } else {
            out += mask.mid(i, n);
            if (c != QLatin1Char(':')) lastWasHour = false;
        }
        i += n;
    }
    return out;
}

QString dateTimeText(const QDateTime &value)
{
    if (!value.isValid()) return QString();
    return dateTimeText(value.date(), value.time());
}

QString dateTimeText(QDate d, QTime t)
{
    if (!d.isValid() || !t.isValid()) return QString();
    // Only an exact midnight, milliseconds included, drops the time part.
    const bool midnight = t == QTime(0, 0);
    // "yyyy-MM-dd[ HH:mm:ss]" written out directly: a report shows dates row after row
    if (d.year() >= 1 && d.year() <= 9999) {
        char16_t text[19];
        auto two = [&text](int at, int v) {
            text[at] = char16_t(u'0' + v / 10);
            text[at + 1] = char16_t(u'0' + v % 10);
        };
        // Years 1 to 9999 are written as the century pair and then the pair within the century.
        // Other years fall back to Qt's formatting.
        two(0, d.year() / 100);
        two(2, d.year() % 100);
        text[4] = u'-';
        two(5, d.month());
        text[7] = u'-';
        two(8, d.day());
        if (midnight) return QString(reinterpret_cast<const QChar *>(text), 10);
        text[10] = u' ';
        two(11, t.hour());
        text[13] = u':';
        two(14, t.minute());
        text[16] = u':';
        two(17, t.second());
        return QString(reinterpret_cast<const QChar *>(text), 19);
    }
    if (midnight) return d.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(d, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString yearText(int year)
{
    // The magnitude is taken in 64 bits, then padded to four digits, so 33 gives 0033 and -5 gives
    // -0005.
    const QString digits = QString::number(year < 0 ? -qint64(year) : qint64(year)).rightJustified(4, QLatin1Char('0'));
    return year < 0 ? QLatin1Char('-') + digits : digits;
}

QString floatText(double value)
{
    if (value == 0) return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        double a = std::fabs(value);
        // Exponent output is replaced by fixed notation for magnitudes from 1e-4 up to 1e15, with
        // trailing zeros and a bare point trimmed.
        if (a >= 1e-4 && a < 1e15) {
            s = QString::number(value, 'f', 15);
            if (s.contains(QLatin1Char('.'))) {
                while (s.endsWith(QLatin1Char('0'))) s.chop(1);
                if (s.endsWith(QLatin1Char('.'))) s.chop(1);
            }
        }
    }
    return s;
}
