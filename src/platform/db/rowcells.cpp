#include "rowcells.h"
#include "decimal.h"

#include <QMutex>
#include <QStringDecoder>
#include <QVector>
#include <cstring>

namespace {

// The block: quint16 cell count, one byte telling the width of the ends (2 or 4
// bytes), the end of each cell in the payload, then the payload.
constexpr int HeaderSize = 3;
constexpr qint64 MsPerDay = 86400000;

enum Tag : char {
    TInt64 = 1,       // qlonglong, 0..8 bytes sign-extended
    TInt32,           // int, likewise
    TDouble,          // 8 bytes
    TDecimal,         // raw ten-thousandths, 0..8 bytes
    TFalse,
    TTrue,
    TDateTime,        // packed local fields, 0..8 bytes
    TLatin1,          // text whose every character fits a byte
    TUtf16,           // any other text
    TNullText,        // a text value that is the null string
    TBytes,
    TOther,           // a value of a kind a column never holds: an index into the side store
};

// Values of kinds no column type produces (a window may put anything into a field
// of unknown type); they are rare, so they live once in a side store.
QVector<QVariant> &otherValues()
{
    static QVector<QVariant> v;
    return v;
}
QMutex &otherLock()
{
    static QMutex m;
    return m;
}

qint64 readMinimal(const char *p, qsizetype n)
{
    if (n <= 0) return 0;
    quint64 v = 0;
    std::memcpy(&v, p, size_t(n));
    // sign-extend from the last byte stored
    if (n < 8 && (p[n - 1] & 0x80)) v |= ~quint64(0) << (8 * n);
    return qint64(v);
}

} // namespace

qint64 packDateTime(QDate d, QTime t)
{
    return d.toJulianDay() * MsPerDay + (t.isValid() ? t.msecsSinceStartOfDay() : 0);
}

static void unpackParts(qint64 packed, QDate &date, QTime &time)
{
    qint64 day = packed / MsPerDay, ms = packed % MsPerDay;
    if (ms < 0) { ms += MsPerDay; --day; }
    date = QDate::fromJulianDay(day);
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime unpackDateTime(qint64 packed)
{
    QDate date;
    QTime time;
    unpackParts(packed, date, time);
    return QDateTime(date, time);
}

// ------------------------------------------------------------------ builder

void RowCellsBuilder::addTagged(char tag, const void *data, qsizetype n)
{
    payload_.push_back(tag);
    const char *p = static_cast<const char *>(data);
    payload_.insert(payload_.end(), p, p + n);
    ends_.push_back(quint32(payload_.size()));
}

void RowCellsBuilder::addMinimal(char tag, qint64 v)
{
    // the fewest bytes that give the value back by sign extension
    int n = 0;
    while (n < 8) {
        if (n == 0 ? v == 0 : (v >= -(qint64(1) << (8 * n - 1)) && v <= (qint64(1) << (8 * n - 1)) - 1)) break;
        ++n;
    }
    quint64 u = quint64(v);
    char buf[8];
    std::memcpy(buf, &u, 8);
    addTagged(tag, buf, n);
}

void RowCellsBuilder::addText(QStringView s)
{
    const char16_t *u = s.utf16();
    const qsizetype n = s.size();
    bool narrow = true;
    for (qsizetype i = 0; i < n && narrow; ++i) narrow = u[i] < 0x100;
    payload_.push_back(narrow ? TLatin1 : TUtf16);
    if (narrow) {
        const size_t at = payload_.size();
        payload_.resize(at + size_t(n));
        for (qsizetype i = 0; i < n; ++i) payload_[at + size_t(i)] = char(u[i]);
    } else {
        const char *p = reinterpret_cast<const char *>(u);
        payload_.insert(payload_.end(), p, p + 2 * n);
    }
    ends_.push_back(quint32(payload_.size()));
}

void RowCellsBuilder::addUtf8(QByteArrayView utf8)
{
    for (char c : utf8)
        if (uchar(c) >= 0x80) {
            // decoded as QString::fromUtf8 decodes (a leading byte-order mark dropped, a bad
            // sequence replaced) into the builder's own buffer: a name in Chinese on every
            // row of a long list would otherwise make and drop a string per cell
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            wide_.resize(size_t(decoder.requiredSpace(utf8.size())));
            const QChar *end = decoder.appendToBuffer(wide_.data(), utf8);
            addText(QStringView(wide_.data(), end - wide_.data()));
            return;
        }
    // ASCII is Latin-1 as it stands
    payload_.push_back(TLatin1);
    payload_.insert(payload_.end(), utf8.begin(), utf8.end());
    ends_.push_back(quint32(payload_.size()));
}

void RowCellsBuilder::addInteger(qint64 v) { addMinimal(TInt64, v); }
void RowCellsBuilder::addDouble(double v) { addTagged(TDouble, &v, 8); }
void RowCellsBuilder::addDecimalRaw(qint64 raw) { addMinimal(TDecimal, raw); }
void RowCellsBuilder::addBool(bool v) { addTagged(v ? TTrue : TFalse, nullptr, 0); }
void RowCellsBuilder::addBytes(QByteArrayView b) { addTagged(TBytes, b.data(), b.size()); }
void RowCellsBuilder::addDateTime(qint64 packed) { addMinimal(TDateTime, packed); }

void RowCellsBuilder::addCell(QByteArrayView raw)
{
    payload_.insert(payload_.end(), raw.begin(), raw.end());
    ends_.push_back(quint32(payload_.size()));
}

void RowCellsBuilder::addVariant(const QVariant &v)
{
    // A null variant is NULL whatever its type: a driver gives a NULL of a text column
    // as a null variant of type text. A variant holding a null string is no null
    // variant, and stays that text value.
    if (!v.isValid() || v.isNull()) {
        addNull();
        return;
    }
    const QMetaType t = v.metaType();
    switch (t.id()) {
    case QMetaType::LongLong: addMinimal(TInt64, v.toLongLong()); return;
    case QMetaType::Int: addMinimal(TInt32, v.toInt()); return;
    case QMetaType::Double: addDouble(v.toDouble()); return;
    case QMetaType::Bool: addBool(v.toBool()); return;
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        if (s.isNull()) addTagged(TNullText, nullptr, 0);
        else addText(s);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
        if (!b.isNull()) { addBytes(b); return; }
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime &dt = *static_cast<const QDateTime *>(v.constData());
        if (dt.isValid() && dt.timeSpec() == Qt::LocalTime) { addDateTime(packDateTime(dt.date(), dt.time())); return; }
        break;
    }
    default:
        if (t == QMetaType::fromType<Decimal>()) { addDecimalRaw(v.value<Decimal>().raw()); return; }
        break;
    }
    QMutexLocker lock(&otherLock());
    const quint32 index = quint32(otherValues().size());
    otherValues().append(v);
    addTagged(TOther, &index, 4);
}

RowCells RowCellsBuilder::finish()
{
    const size_t count = ends_.size();
    Q_ASSERT(count <= 0xFFFF);
    const bool wide = payload_.size() > 0xFFFF;
    const size_t width = wide ? 4 : 2;
    RowCells r;
    r.d_ = QByteArray(qsizetype(HeaderSize + count * width + payload_.size()), Qt::Uninitialized);
    char *p = r.d_.data();
    const quint16 n = quint16(count);
    std::memcpy(p, &n, 2);
    p[2] = char(width);
    p += HeaderSize;
    for (quint32 e : ends_) {
        if (wide) std::memcpy(p, &e, 4);
        else { const quint16 s = quint16(e); std::memcpy(p, &s, 2); }
        p += width;
    }
    if (!payload_.empty()) std::memcpy(p, payload_.data(), payload_.size());
    ends_.clear();
    payload_.clear();
    return r;
}

// ------------------------------------------------------------------ cells

RowCells::RowCells(int count)
{
    RowCellsBuilder b;
    for (int i = 0; i < count; ++i) b.addNull();
    *this = b.finish();
}

int RowCells::size() const
{
    if (d_.isEmpty()) return 0;
    quint16 n;
    std::memcpy(&n, d_.constData(), 2);
    return n;
}

QByteArrayView RowCells::cell(int i) const
{
    const int n = size();
    if (i < 0 || i >= n) return {};
    const char *base = d_.constData();
    const int width = base[2];
    auto endOf = [&](int k) -> quint32 {
        if (k < 0) return 0;
        if (width == 4) { quint32 e; std::memcpy(&e, base + HeaderSize + 4 * k, 4); return e; }
        quint16 e;
        std::memcpy(&e, base + HeaderSize + 2 * k, 2);
        return e;
    };
    const quint32 from = endOf(i - 1), to = endOf(i);
    const char *payload = base + HeaderSize + qsizetype(n) * width;
    return QByteArrayView(payload + from, qsizetype(to - from));
}

bool RowCells::isNull(int i) const
{
    const QByteArrayView c = cell(i);
    if (c.isEmpty()) return true;
    if (c[0] != TOther && c[0] != TNullText) return false;
    const QVariant v = value(i);
    return !v.isValid() || v.isNull();
}

bool RowCells::dateTimeParts(int i, QDate &date, QTime &time) const
{
    const QByteArrayView c = cell(i);
    if (c.isEmpty() || c[0] != TDateTime) return false;
    unpackParts(readMinimal(c.data() + 1, c.size() - 1), date, time);
    return true;
}

QVariant RowCells::value(int i) const
{
    const QByteArrayView c = cell(i);
    if (c.isEmpty()) return QVariant();
    const char *p = c.data() + 1;
    const qsizetype n = c.size() - 1;
    switch (c[0]) {
    case TInt64: return QVariant(qlonglong(readMinimal(p, n)));
    case TInt32: return QVariant(int(readMinimal(p, n)));
    case TDouble: { double d; std::memcpy(&d, p, 8); return QVariant(d); }
    case TDecimal: return QVariant::fromValue(Decimal::fromRaw(readMinimal(p, n)));
    case TFalse: return QVariant(false);
    case TTrue: return QVariant(true);
    case TDateTime: return QVariant(unpackDateTime(readMinimal(p, n)));
    case TLatin1: return QVariant(QString::fromLatin1(p, n));
    case TUtf16: {
        QString s(n / 2, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(n));
        return QVariant(s);
    }
    case TNullText: return QVariant(QString());
    case TBytes: return QVariant(QByteArray(p, n));
    case TOther: {
        quint32 index;
        std::memcpy(&index, p, 4);
        QMutexLocker lock(&otherLock());
        return otherValues().value(qsizetype(index));
    }
    }
    return QVariant();
}

void RowCells::set(int i, const QVariant &v)
{
    const int n = std::max(size(), i + 1);
    // one builder for every assignment of the thread: its buffers keep their room
    thread_local RowCellsBuilder b;
    for (int k = 0; k < n; ++k) {
        if (k == i) b.addVariant(v);
        else b.addCell(cell(k));
    }
    *this = b.finish();
}

void RowCells::resize(int count)
{
    if (count == size()) return;
    thread_local RowCellsBuilder b;
    for (int k = 0; k < count; ++k) b.addCell(cell(k));
    *this = b.finish();
}
