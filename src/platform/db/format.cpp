#include "format.h"
#include "decimal.h"

#include <QStringList>
#include <functional>
#include <cmath>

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

QString groupThousands(const QString &digits)
{
    QString out;
    int n = digits.size();
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += QLatin1Char(',');
    }
    return out;
}

// abs value given as decimal text with plenty of places
QString applySection(const NumSection &sec, const QString &absText, bool negative)
{
    if (!sec.hasDigits) return sec.prefix + sec.suffix;
    QString ip = absText.section(QLatin1Char('.'), 0, 0);
    QString fp = absText.section(QLatin1Char('.'), 1, 1);
    while (fp.size() > sec.minFrac && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    while (fp.size() < sec.minFrac) fp += QLatin1Char('0');
    while (ip.startsWith(QLatin1Char('0')) && ip.size() > 0) ip.remove(0, 1);
    while (ip.size() < sec.minInt) ip.prepend(QLatin1Char('0'));
    if (sec.thousands) ip = groupThousands(ip);
    QString body = ip;
    if (!fp.isEmpty()) body += QLatin1Char('.') + fp;
    if (body.isEmpty()) body = QStringLiteral("0");
    return (negative ? QStringLiteral("-") : QString()) + sec.prefix + body + sec.suffix;
}

QString formatWithMask(const QString &mask, bool negative, bool zero,
                       const std::function<QString(int)> &absTextWithPlaces)
{
    QStringList sections = mask.split(QLatin1Char(';'));
    NumSection pos = parseSection(sections.value(0));
    if (zero && sections.size() >= 3 && !sections[2].isEmpty()) {
        NumSection z = parseSection(sections[2]);
        return applySection(z, QStringLiteral("0"), false);
    }
    if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        NumSection n = parseSection(sections[1]);
        return applySection(n, absTextWithPlaces(n.maxFrac), false);
    }
    QString text = absTextWithPlaces(pos.maxFrac);
    bool roundedZero = true;
    for (QChar c : text) if (c.isDigit() && c != QLatin1Char('0')) roundedZero = false;
    return applySection(pos, text, negative && !roundedZero);
}

} // namespace

QString formatFloat(const QString &mask, double value)
{
    if (mask.isEmpty()) return floatText(value);
    bool neg = value < 0;
    double a = std::fabs(value);
    return formatWithMask(mask, neg, value == 0.0, [a](int places) {
        // round half to even at `places`, through Decimal when it fits four places
        if (places <= Decimal::Scale && a < 9e13)
            return Decimal::fromDouble(a).toFixed(places);
        return QString::number(a, 'f', places);
    });
}

QString formatDecimal(const QString &mask, const Decimal &value)
{
    if (mask.isEmpty()) return value.toString();
    bool neg = value.raw() < 0;
    Decimal a = neg ? -value : value;
    return formatWithMask(mask, neg, value.isZero(), [a](int places) { return a.toFixed(places); });
}

QString formatDateTime(const QString &mask, const QDateTime &value)
{
    if (!value.isValid()) return QString();
    if (mask.isEmpty()) return dateTimeText(value);
    const QDate d = value.date();
    const QTime t = value.time();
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
            out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                          : QString::number(d.year());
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
    if (value.time() == QTime(0, 0)) return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString floatText(double value)
{
    if (value == 0) return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        double a = std::fabs(value);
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
