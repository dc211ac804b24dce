#include "gbk_text.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <iconv.h>

namespace Gbk {

namespace {

// Code page 936 is GBK with the euro sign at 0x80; both converters are asked for it.
constexpr const char *QtName = "GBK";
constexpr const char *IconvName = "CP936";

bool isUnicodeSurrogatePair(const QString &text, int i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

QByteArray encodeQt(const QString &text)
{
    // one character at a time, so a character the code page lacks becomes "?"
    // whatever the converter's own substitute would be
    QByteArray out;
    out.reserve(text.size() * 2);
    for (int i = 0; i < text.size(); ++i) {
        const int n = isUnicodeSurrogatePair(text, i) ? 2 : 1;
        QStringEncoder enc(QtName, QStringConverter::Flag::Stateless);
        const QByteArray one = enc.encode(QStringView(text).mid(i, n));
        out += enc.hasError() || one.isEmpty() ? QByteArray("?") : one;
        i += n - 1;
    }
    return out;
}

// What no font can show: the replacement of a broken byte, and the private-use
// characters the code page gives its user-defined area and its stray bytes.
QString withoutUnshowable(QString s)
{
    s.removeIf([](QChar c) { return c == QChar::ReplacementCharacter || (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF); });
    return s;
}

QString decodeQt(const QByteArray &bytes)
{
    QStringDecoder dec(QtName, QStringConverter::Flag::Stateless);
    return withoutUnshowable(dec.decode(bytes));
}

class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts all of `in`; false when a sequence cannot be converted (the
    // position is left at the offending input).
    bool run(const char *&in, size_t &inLeft, QByteArray &out)
    {
        char buf[256];
        while (inLeft > 0) {
            char *dst = buf;
            size_t room = sizeof buf;
            char *src = const_cast<char *>(in);
            const size_t r = iconv(cd_, &src, &inLeft, &dst, &room);
            out.append(buf, int(dst - buf));
            in = src;
            if (r == size_t(-1) && errno != E2BIG) return false;
        }
        return true;
    }
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

QByteArray encodeIconv(const QString &text)
{
    Iconv cv(IconvName, "UTF-8");
    if (!cv.ok()) return QByteArray();
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        const int n = isUnicodeSurrogatePair(text, i) ? 2 : 1;
        const QByteArray utf8 = QStringView(text).mid(i, n).toUtf8();
        const char *in = utf8.constData();
        size_t left = size_t(utf8.size());
        QByteArray one;
        if (cv.run(in, left, one) && !one.isEmpty()) out += one;
        else out += '?';
        cv.reset();
        i += n - 1;
    }
    return out;
}

QString decodeIconv(const QByteArray &bytes)
{
    Iconv cv("UTF-8", IconvName);
    if (!cv.ok()) return QString();
    QByteArray utf8;
    const char *in = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        if (cv.run(in, left, utf8)) break;
        // a byte that starts no character: skip it and go on
        ++in;
        --left;
        cv.reset();
    }
    return withoutUnshowable(QString::fromUtf8(utf8));
}

bool qtHasGbk()
{
    static const bool has = QStringEncoder(QtName).isValid();
    return has;
}

} // namespace

bool available(Backend backend)
{
    if (backend == Backend::Qt) return qtHasGbk();
    return Iconv(IconvName, "UTF-8").ok();
}

QByteArray encode(const QString &text, Backend backend)
{
    return backend == Backend::Qt ? encodeQt(text) : encodeIconv(text);
}

QString decode(const QByteArray &bytes, Backend backend)
{
    return backend == Backend::Qt ? decodeQt(bytes) : decodeIconv(bytes);
}

QString leftBytes(const QString &text, int bytes)
{
    // widths of the characters met so far: the same few thousand come back in every text
    static QHash<char32_t, int> widths;
    int used = 0;
    for (int i = 0; i < text.size();) {
        const int n = isUnicodeSurrogatePair(text, i) ? 2 : 1;
        const char32_t c = n == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        int w = 1;
        if (c >= 0x80) {
            auto it = widths.constFind(c);
            if (it == widths.constEnd()) it = widths.insert(c, int(encode(text.mid(i, n)).size()));
            w = *it;
        }
        if (used + w > bytes) return text.left(i);
        used += w;
        i += n;
    }
    return text;
}

QByteArray encode(const QString &text) { return encode(text, qtHasGbk() ? Backend::Qt : Backend::Iconv); }
QString decode(const QByteArray &bytes) { return decode(bytes, qtHasGbk() ? Backend::Qt : Backend::Iconv); }

} // namespace Gbk
