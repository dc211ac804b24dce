/*
 * A Field is one column of a DataSet and holds no value itself: it reads and writes through its
 * owner at the owner's active row, except while validating, when the pending value is answered.
 * Values going in pass through coerce, which puts any variant into the column type's form and
 * refuses control characters, over-long text and numbers beyond what the columns give back
 * exactly. Values coming out are converted by the as... and ...Of readers, which read null as
 * zero, empty or false. compareValues and sameValue compare variants as the server does: nulls
 * first, then numbers by value, then dates, then text without trailing blanks.
 */
#include "field.h"
#include "dataset.h"
#include "datetext.h"
#include "errors.h"
#include "format.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

Field::Field(DataSet *owner, const QString &name, FieldType type, int size, FieldKind kind)
    : owner_(owner), name_(name), type_(type), size_(size), kind_(kind)
{
    // Only Decimal fields get a scale here; a Float whose scale_ is above zero is treated by
    // textOf and coerce as a decimal column of that many places.
    if (type == FieldType::Decimal) scale_ = Decimal::Scale;
}

double roundToScale(double v, int scale)
{
    // Rounds through the number's fixed-point text: 1.23456 at scale 2 gives "1.23" and so 1.23. A
    // scale of zero or less and non-finite values pass unchanged.
    if (scale <= 0 || !std::isfinite(v)) return v;
    return QString::number(v, 'f', scale).toDouble();
}

QString Field::origin() const { return owner_->originOf(this); }

// The position in the owner's field list, or -1 when the list does not hold this field.
int Field::index() const { return owner_->fields().indexOf(const_cast<Field *>(this)); }

bool Field::isNumeric() const
{
    switch (type_) {
    case FieldType::Integer: case FieldType::SmallInt: case FieldType::Float: case FieldType::Decimal:
        return true;
    default:
        return false;
    }
}

QVariant Field::value() const
{
    // While validating, the pending value that is not yet written is answered, so a check that
    // reads the field sees the value under test.
    if (validating_) return pending_;
    return owner_->readValue(this, owner_->activeRow());
}

QVariant Field::oldValue() const { return owner_->readOld(this); }

bool Field::isNull() const
{
    if (validating_) return !pending_.isValid() || pending_.isNull();
    // a data field answers from its cell without making the value
    if (kind_ == FieldKind::Data) return owner_->cellIsNull(this, owner_->activeRow());
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const { return textOf(value()); }

QString Field::textOf(const QVariant &v) const
{
    if (!v.isValid() || v.isNull()) return QString();
    switch (type_) {
    case FieldType::Float:
        // With scale_ 6: 1.5 gives "1.500000" and then "1.5"; 2.0 gives "2." and then "2";
        // -0.0000001 gives "-0." and then "-0", which is shown as "0".
        if (scale_ > 0) {
            // a decimal column of more places than a Decimal: its places, without trailing zeros
            QString s = QString::number(v.toDouble(), 'f', scale_);
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
            return s == QLatin1String("-0") ? QStringLiteral("0") : s;
        }
        return floatText(v.toDouble());
    case FieldType::Decimal: return Decimal::fromVariant(v).toString();
    case FieldType::DateTime: return dateTimeText(v.toDateTime());
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Latin-1 turns each byte into exactly one character.
    case FieldType::Blob: return QString::fromLatin1(v.toByteArray());
    default:
        // Untyped fields format a decimal, a double or a date the same way a typed column would.
        if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>().toString();
        if (v.metaType().id() == QMetaType::Double) return floatText(v.toDouble());
        if (v.metaType().id() == QMetaType::QDateTime) return dateTimeText(v.toDateTime());
        return v.toString();
    }
}

static double toNumber(const QVariant &v, const QString &fieldName)
{
    // Null and blank text count as 0, and a bool as 1 or 0. Text must read wholly as a number,
    // otherwise a DbError names the field.
    if (!v.isValid() || v.isNull()) return 0;
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>().toDouble();
    if (v.metaType().id() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        double d = s.toDouble(&ok);
        if (!ok) throw DbError(QStringLiteral("'%1' 不是有效的数值 (%2)").arg(s, fieldName));
        return d;
    }
    if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok) throw DbError(QStringLiteral("'%1' 不是有效的数值 (%2)").arg(v.toString(), fieldName));
    return d;
}

int Field::asInteger() const { return int(asLargeInt()); }

qint64 Field::asLargeInt() const { return largeIntOf(value()); }

qint64 Field::largeIntOf(const QVariant &v) const
{
    if (!v.isValid() || v.isNull()) return 0;
    // Integers are returned as they are, so large values skip the loss a double would bring. Other
    // values are rounded: 2.5 gives 2 and 3.5 gives 4.
    if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int) return v.toLongLong();
    double d = toNumber(v, name_);
    return qint64(std::nearbyint(d));  // rounds half to even in the default mode
}

double Field::asFloat() const { return toNumber(value(), name_); }

Decimal Field::asDecimal() const { return decimalOf(value()); }

Decimal Field::decimalOf(const QVariant &v) const
{
    if (!v.isValid() || v.isNull()) return Decimal();
    if (v.metaType().id() == QMetaType::QString) {
        auto d = Decimal::parse(v.toString());
        if (!d) {
            // Text that does not parse is null when blank and an error otherwise.
            if (v.toString().trimmed().isEmpty()) return Decimal();
            throw DbError(QStringLiteral("'%1' 不是有效的数值 (%2)").arg(v.toString(), name_));
        }
        return *d;
    }
    return Decimal::fromVariant(v);
}

QDateTime Field::asDateTime() const { return dateTimeOf(value()); }

QDateTime Field::dateTimeOf(const QVariant &v) const
{
    if (!v.isValid() || v.isNull()) return QDateTime();
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    // A bare date is taken as midnight of that day. Any other value is parsed as date text.
    if (v.metaType().id() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString();
    const QDateTime dt = dateTimeFromText(s);
    if (dt.isValid()) return dt;
    throw DbError(QStringLiteral("'%1' 不是有效的日期 (%2)").arg(s.trimmed(), name_));
}

bool Field::asBoolean() const
{
    QVariant v = value();
    if (!v.isValid() || v.isNull()) return false;
    if (v.metaType().id() == QMetaType::QString) {
        QString s = v.toString().trimmed().toLower();
        // Only "true", "1" and "y" count as true, in any letter case and with blanks around them;
        // "yes" is false.
        return s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("y");
    }
    return v.toBool();
}

QByteArray Field::asBytes() const
{
    QVariant v = value();
    if (!v.isValid() || v.isNull()) return QByteArray();
    if (v.metaType().id() == QMetaType::QByteArray) return v.toByteArray();
    // Values that are not bytes give the UTF-8 of their text.
    return v.toString().toUtf8();
}

QString Field::displayText() const
{
    // a stored date-time is written from its fields, without the time-zone lookup of a QDateTime
    if (type_ == FieldType::DateTime && kind_ == FieldKind::Data && !validating_ && !onGetText) {
        QDate date;
        QTime time;
        if (owner_->cellDateTime(this, owner_->activeRow(), date, time))
            return displayFormat_.isEmpty() ? dateTimeText(date, time) : formatDateTime(displayFormat_, date, time);
    }
    // the value is read once: a looked-up one costs a search, and a report asks row after row
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return QString();
    // Only non-null values reach onGetText, and its text is returned as it is, with no display
    // format applied.
    if (onGetText) return onGetText(v);
    switch (type_) {
    case FieldType::Float:
        return displayFormat_.isEmpty() ? textOf(v) : formatFloat(displayFormat_, toNumber(v, name_));
    case FieldType::Integer: case FieldType::SmallInt:
        // Integers are formatted through formatFloat as doubles.
        return displayFormat_.isEmpty() ? textOf(v) : formatFloat(displayFormat_, double(largeIntOf(v)));
    case FieldType::Decimal:
        return displayFormat_.isEmpty() ? textOf(v) : formatDecimal(displayFormat_, decimalOf(v));
    case FieldType::DateTime:
        return displayFormat_.isEmpty() ? textOf(v) : formatDateTime(displayFormat_, dateTimeOf(v));
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    default:
        return textOf(v);
    }
}

int characterCount(QStringView t)
{
    // a character outside the basic plane (two UTF-16 units) counts once
    int chars = 0;
    // "a😀b" is four UTF-16 units but three characters. A surrogate without its pair counts as one
    // character.
    for (qsizetype i = 0; i < t.size(); ++i, ++chars)
        if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ++i;
    return chars;
}

// Control characters have no place in a record: a NUL would end the text on its way
// to the server. Tabs and line breaks are typed text (in a memo).
bool hasControlCharacter(QStringView t, bool typedBreaks)
{
    for (QChar c : t) {
        const char16_t u = c.unicode();
        const bool typed = typedBreaks && (u == u'\t' || u == u'\n' || u == u'\r');
        // DEL (0x7f) counts as a control character as well.
        if ((u < 0x20 && !typed) || u == 0x7f) return true;
    }
    return false;
}

void Field::checkText(const QString &t) const
{
    if (hasControlCharacter(t)) throw DbError(QStringLiteral("%1含有控制字符，不能接受").arg(displayLabel()));
    // The size is counted in characters, and only for String and FixedString; a size of zero or
    // less sets no limit.
    if (size_ > 0 && (type_ == FieldType::String || type_ == FieldType::FixedString)) {
        const int n = characterCount(t);
        if (n > size_)
            throw DbError(QStringLiteral("%1最多只能有 %2 个字，这段文字有 %3 个字").arg(displayLabel()).arg(size_).arg(n));
    }
}

int Field::integerDigits() const
{
    // SQLite keeps decimals as REAL: 15 significant digits come back exactly once
    // rounded to the column's scale, and no more than 11 before the point.
    return std::min(11, 15 - std::max(scale_, 0));
}

bool Field::carriesColumnDecimal() const
{
    // Only data Decimals and data Floats with places are held to integerDigits() and rounded to
    // their scale by coerce.
    return kind_ == FieldKind::Data && (type_ == FieldType::Decimal || (type_ == FieldType::Float && scale_ > 0));
}

QVariant Field::coerce(const QVariant &in) const
{
    // For every type, null and empty text become null, so an empty string is never written.
    if (!in.isValid() || in.isNull()) return QVariant();
    const int id = in.metaType().id();
    const bool isText = id == QMetaType::QString;
    QString s = isText ? in.toString() : QString();
    if (isText && s.isEmpty()) return QVariant();
    // no value of any kind holds a control character: a NUL would cut a text short on
    // its way to the server, and a number read from "1<NUL>" would be taken as 1
    if (isText && type_ != FieldType::Blob && hasControlCharacter(s))
        throw DbError(QStringLiteral("%1含有控制字符，不能接受").arg(displayLabel()));
    switch (type_) {
    case FieldType::String: case FieldType::FixedString: {
        // Values that are not text are written the way textOf would show them.
        QString t = isText ? s : (in.metaType() == QMetaType::fromType<Decimal>() ? in.value<Decimal>().toString()
                               : id == QMetaType::Double ? floatText(in.toDouble())
                               : id == QMetaType::QDateTime ? dateTimeText(in.toDateTime())
                               : in.toString());
        if (trimmed_) t = t.trimmed();
        // Trailing spaces are always dropped; leading blanks go only when trimmed_ is set. So "AB
        // " becomes "AB", and "   " becomes null below.
        int end = t.size();
        while (end > 0 && t[end - 1] == QLatin1Char(' ')) --end;
        t.truncate(end);
        // longer text is refused, never cut: a cut key would no longer find its rows
        checkText(t);
        if (t.isEmpty()) return QVariant();
        return t;
    }
    case FieldType::Memo: {
        // A memo keeps its blanks and is only checked.
        const QString t = isText ? s : in.toString();
        checkText(t);
        return t;
    }
    case FieldType::Integer: case FieldType::SmallInt: {
        // what the column holds on both engines: a smallint or a 32-bit integer
        const qint64 lo = type_ == FieldType::SmallInt ? -32768 : std::numeric_limits<qint32>::min();
        const qint64 hi = type_ == FieldType::SmallInt ? 32767 : std::numeric_limits<qint32>::max();
        // The range is enforced only for Data fields; other kinds take any 64-bit value.
        auto inRange = [&](qint64 n) {
            if (kind_ == FieldKind::Data && (n < lo || n > hi)) throw DbError(QStringLiteral("%1的数值超出范围 (%2 至 %3)").arg(displayLabel()).arg(lo).arg(hi));
            return n;
        };
        if (isText) {
            bool ok = false;
            qint64 n = s.trimmed().toLongLong(&ok);
            if (!ok) {
                // digits beyond any integer are a number out of range, not a typing error
                static const QRegularExpression digits(QStringLiteral("^\\s*[-+]?\\d+\\s*$"));
                // "99999999999999999999" fails toLongLong but is all digits, so a Data field
                // reports it as out of range through hi + 1. For other kinds inRange does not
                // throw, and the not-an-integer error follows.
                if (digits.match(s).hasMatch()) inRange(s.trimmed().startsWith(QLatin1Char('-')) ? lo - 1 : hi + 1);
                throw DbError(QStringLiteral("'%1' 不是有效的整数 (%2)").arg(s, displayLabel()));
            }
            return inRange(n);
        }
        if (id == QMetaType::Double || id == QMetaType::Float || in.metaType() == QMetaType::fromType<Decimal>()) {
            // A double or Decimal is rounded first (2.5 gives 2). It is range-checked as a double
            // before the cast, because converting a double beyond qint64 is undefined behaviour.
            const double d = std::nearbyint(toNumber(in, displayLabel()));
            if (!std::isfinite(d)) throw DbError(QStringLiteral("%1不接受无穷大或非数值").arg(displayLabel()));
            if (d < double(lo) || d > double(hi)) inRange(d < 0 ? lo - 1 : hi + 1);
            return inRange(qint64(d));
        }
        // An unsigned value above hi is checked as unsigned, before toLongLong could make it
        // negative.
        if (id == QMetaType::ULongLong && in.toULongLong() > quint64(hi)) inRange(hi + 1);
        return inRange(in.toLongLong());
    }
    case FieldType::Float: {
        if (scale_ <= 0) {
            const double d = toNumber(in, displayLabel());
            // neither engine keeps these as the number typed (SQLite stores NULL)
            if (!std::isfinite(d)) throw DbError(QStringLiteral("%1不接受无穷大或非数值").arg(displayLabel()));
            return d;
        }
        // a decimal column with more places than a Decimal keeps: a double rounded to its scale
        double d = 0;
        if (isText) {
            bool overflow = false;
            // Decimal::parse only checks the text's form here: text too large for a Decimal is
            // still taken, since this column holds more places. The double is then read with its
            // commas removed, so "1,234.5" gives 1234.5.
            if (!Decimal::parse(s, &overflow) && !overflow)
                throw DbError(QStringLiteral("'%1' 不是有效的数值 (%2)").arg(s, displayLabel()));
            d = QString(s).remove(QLatin1Char(',')).trimmed().toDouble();
        } else {
            d = toNumber(in, displayLabel());
        }
        // At scale 6 the limit is 10^9: 999999999.5 is accepted and 1000000000 is refused.
        if (!std::isfinite(d) || std::fabs(d) >= std::pow(10.0, integerDigits()))
            throw DbError(QStringLiteral("%1的数值超出范围").arg(displayLabel()));
        return roundToScale(d, scale_);
    }
    case FieldType::Decimal: {
        Decimal d;
        try {
            if (isText) {
                bool overflow = false;
                auto p = Decimal::parse(s, &overflow);
                if (!p && !overflow) throw DbError(QStringLiteral("'%1' 不是有效的数值 (%2)").arg(s, displayLabel()));
                // Text too large for a Decimal joins the overflow of converted values, so both
                // give the same out-of-range message.
                if (!p) throw DecimalOverflow();
                d = *p;
            } else {
                d = Decimal::fromVariant(in);
            }
        } catch (const DecimalOverflow &) {
            throw DbError(QStringLiteral("%1的数值超出范围").arg(displayLabel()));
        }
        if (carriesColumnDecimal()) {
            // beyond what both engines give back exactly
            int64_t limit = Decimal::Unit;
            for (int k = 0; k < integerDigits(); ++k) limit *= 10;
            if (d.raw() >= limit || d.raw() <= -limit)
                throw DbError(QStringLiteral("%1的数值超出范围").arg(displayLabel()));
            d = d.rounded(scale_);
        }
        return QVariant::fromValue(d);
    }
    case FieldType::DateTime: {
        if (id == QMetaType::QDateTime) return in.toDateTime();
        // Date values follow the same rules as dateTimeOf, but the error names the field's label.
        if (id == QMetaType::QDate) return QDateTime(in.toDate(), QTime(0, 0));
        const QString t = in.toString();
        const QDateTime dt = dateTimeFromText(t);
        if (dt.isValid()) return dt;
        throw DbError(QStringLiteral("'%1' 不是有效的日期 (%2)").arg(t.trimmed(), displayLabel()));
    }
    case FieldType::Boolean:
        if (isText) {
            QString t = s.trimmed().toLower();
            return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("y");
        }
        return in.toBool();
    case FieldType::Blob:
        // A Blob keeps bytes as they are and stores any other value as the UTF-8 of its text.
        return id == QMetaType::QByteArray ? in : QVariant(in.toString().toUtf8());
    case FieldType::Unknown:
        return in;
    }
    return in;
}

void Field::setAsString(const QString &s) { setValue(s.isEmpty() ? QVariant() : QVariant(s)); }

void Field::setValue(const QVariant &v)
{
    // A read-only data field can still be set while the owner computes calculated fields. Coercion
    // runs before the write, so a refused value throws and leaves the cell unchanged.
    if (readOnly_ && kind_ == FieldKind::Data && owner_->state() != DataSetState::CalcFields)
        throw DbError(QStringLiteral("字段 '%1' 不能修改").arg(name_));
    QVariant c = coerce(v);
    owner_->writeValue(this, c);
}

// ---------------------------------------------------------------- comparisons

static bool isNumberLike(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>()) return true;
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

int compareValues(const QVariant &a, const QVariant &b, bool ci)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    // Null sorts before every value, and two nulls are equal.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    // When either side is a number, both are compared as numbers: 10 against "9" gives 1, where as
    // text it would give -1. Text that does not parse falls through to the text comparison.
    if (isNumberLike(a) || isNumberLike(b)) {
        auto num = [](const QVariant &v, bool &ok) -> Decimal {
            ok = true;
            if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>();
            if (v.metaType().id() == QMetaType::QString) {
                auto d = Decimal::parse(v.toString());
                ok = d.has_value();
                return d.value_or(Decimal());
            }
            return Decimal::fromVariant(v);
        };
        bool oka = false, okb = false;
        // doubles outside four places compare as doubles
        if ((a.metaType().id() == QMetaType::Double || b.metaType().id() == QMetaType::Double) &&
            a.metaType().id() != QMetaType::QString && b.metaType().id() != QMetaType::QString) {
            double x = a.metaType() == QMetaType::fromType<Decimal>() ? a.value<Decimal>().toDouble() : a.toDouble();
            double y = b.metaType() == QMetaType::fromType<Decimal>() ? b.value<Decimal>().toDouble() : b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        try {
            Decimal x = num(a, oka), y = num(b, okb);
            if (oka && okb) return x < y ? -1 : (x > y ? 1 : 0);
        } catch (const DecimalOverflow &) {
            // a number beyond a Decimal's range (a large integer) still compares, as a double
            auto dbl = [](const QVariant &v) {
                return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toDouble() : v.toDouble();
            };
            const double x = dbl(a), y = dbl(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    // Dates are compared as dates only when both sides convert to valid ones; otherwise they are
    // compared as text.
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime) {
        QDateTime x = a.toDateTime(), y = b.toDateTime();
        if (x.isValid() && y.isValid()) return x < y ? -1 : (x > y ? 1 : 0);
    }
    const QString xs = a.toString(), ys = b.toString();
    // trailing blanks do not count, as on the server
    QStringView x(xs), y(ys);
    while (x.endsWith(QLatin1Char(' '))) x.chop(1);
    while (y.endsWith(QLatin1Char(' '))) y.chop(1);
    // With ci set, "abc  " and "ABC" compare equal.
    const int c = x.compare(y, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Equality by the same rules as compareValues, nulls and trailing blanks included.
bool sameValue(const QVariant &a, const QVariant &b, bool ci) { return compareValues(a, b, ci) == 0; }
