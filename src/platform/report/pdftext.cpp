/*
 * Mends the character maps of a PDF that Qt's writer made from prepared pages, so that text copied
 * out of the file reads as it was drawn. PdfTextLayer keeps each page with its target and device
 * size as it is painted. repair then reads the finished file with a small parser that follows its
 * cross-reference table, finds the page objects, and reads each font's ToUnicode map. A glyph code
 * whose mapped text is empty, a control character or a character no page draws counts as doubtful.
 * Each page that shows such a code is replayed through an engine that only records text runs; the
 * runs are paired in order with the page's text objects to learn the real characters. The changed
 * maps are written anew, the file is rebuilt around them with a fresh cross-reference table, and
 * it replaces the old file.
 */
#include "pdftext.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QTextItem>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

namespace {

// ---------------------------------------------------------------- the pages laid out again

// A text the painter handed its engine: one run of one font, as the PDF writer gets it.
struct DrawnText {
    // The run's characters; emptied when the clip leaves nothing visible, and an empty run is
    // dropped before the runs are paired with the page's text objects.
    QString text;
    // A run that is not countable still holds its place in the order when runs are paired, but its
    // glyphs teach nothing.
    bool countable = true;   // left to right and not clipped away: one glyph a character, in order
};

// An engine that draws nothing and keeps the texts it is handed, in order.
class TextRecorder : public QPaintEngine {
public:
    // Claiming every feature keeps the painter handing text to drawTextItem rather than turning it
    // into other drawing calls.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // All drawing but text is swallowed: only the order and content of the text runs matter for
    // pairing.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPoints(const QPoint *, int) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &ti) override
    {
        const QPainter *p = painter();
        // a text clipped away entirely the writer leaves out
        const bool clipped = p && p->hasClipping() && p->clipBoundingRect().isEmpty();
        // A right-to-left run may not give one glyph per character in order, so it is marked not
        // countable, as is a clipped one.
        texts.append({ti.text(), !(ti.renderFlags() & QTextItem::RightToLeft) && !clipped});
        // The emptied run is filtered out in repair, matching the writer, which leaves a fully
        // clipped text out of the content.
        if (clipped) texts.last().text.clear();
    }
    Type type() const override { return QPaintEngine::User; }
    // Filled in drawing order; repair reads it only after the painter on the replay device has
    // ended.
    QVector<DrawnText> texts;
};

// The PDF writer's device as the painter sees it: its resolution and size.
class ReplayDevice : public QPaintDevice {
public:
    // The resolution, pixel size and device type come from the device the pages were painted on,
    // so text is laid out with the same numbers and splits into the same runs.
    ReplayDevice(int dpiX, int dpiY, QSize size, int devType) : dpiX_(dpiX), dpiY_(dpiY), size_(size), devType_(devType) {}
    // The engine is mutable because Qt asks for it through a const method.
    QPaintEngine *paintEngine() const override { return &engine; }
    // The real device's type is reported, so anything the painter decides by device type it
    // decides as it did for the writer.
    int devType() const override { return devType_; }
    mutable TextRecorder engine;

protected:
    // Sizes in millimetres follow from pixels and resolution: 4961 pixels wide at 600 dpi gives
    // 4961 × 25.4 / 600 ≈ 210 mm.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return qRound(size_.width() * 25.4 / dpiX_);
        case PdmHeightMM: return qRound(size_.height() * 25.4 / dpiY_);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmPhysicalDpiX: return dpiX_;
        case PdmDpiY: case PdmPhysicalDpiY: return dpiY_;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int dpiX_, dpiY_;
    QSize size_;
    int devType_;
};

// ---------------------------------------------------------------- the file

QByteArray inflate(const QByteArray &in)
{
    // inflateInit expects a zlib header, which a FlateDecode stream carries.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    QByteArray out;
    // The buffer starts at four times the input, at least 4096 bytes: a 1000-byte stream starts
    // with 4096.
    out.resize(qMax<qsizetype>(4096, in.size() * 4));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    int rc = Z_OK;
    // zlib returns Z_OK while it can go on; the buffer doubles whenever it is full, so 4096
    // becomes 8192.
    while (rc == Z_OK) {
        if (z.total_out == uLong(out.size())) out.resize(out.size() * 2);
        z.next_out = reinterpret_cast<Bytef *>(out.data()) + z.total_out;
        z.avail_out = uInt(out.size() - qsizetype(z.total_out));
        rc = ::inflate(&z, Z_NO_FLUSH);
    }
    // Only a complete stream counts; a truncated or corrupt one gives an empty result, which later
    // parses to an empty map.
    const bool ok = rc == Z_STREAM_END;
    out.resize(qsizetype(z.total_out));
    inflateEnd(&z);
    return ok ? out : QByteArray();
}

// PDF white space, NUL included.
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
// The characters that end a name or number token without a space.
bool isDelimiter(char c) { return c == '<' || c == '>' || c == '[' || c == ']' || c == '(' || c == ')' || c == '/' || c == '{' || c == '}' || c == '%'; }

// A PDF file as Qt's writer lays it out: numbered objects, one cross-reference table.
class PdfFile {
public:
    // Where an object lies in the file and what it holds, as object() finds it.
    struct Object {
        qint64 begin = 0, end = 0;        // "N 0 obj" .. past "endobj"
        QByteArray dict;                  // the dictionary, or the value of an object that is none
        // streamBegin stays -1 for an object without a stream.
        qint64 streamBegin = -1, streamLength = 0;
    };

    // Reads the last startxref and a classic cross-reference table; a file without such a table
    // fails, and repair then leaves it alone.
    bool load(QByteArray bytes)
    {
        data = std::move(bytes);
        // The last startxref is the one a reader follows.
        const qint64 sx = data.lastIndexOf("startxref");
        if (sx < 0) return false;
        bool ok = false;
        // The offset is the first line of the bytes after the keyword.
        xrefAt = data.mid(sx + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || xrefAt <= 0 || !data.mid(xrefAt, 4).startsWith("xref")) return false;
        qint64 at = xrefAt + 4;
        // subsections: "first count", then count lines of 20 bytes
        for (;;) {
            while (at < data.size() && isSpace(data[at])) ++at;
            // The trailer keyword ends the subsections.
            if (data.mid(at, 7) == "trailer") break;
            const qint64 eol = data.indexOf('\n', at);
            if (eol < 0) return false;
            // A subsection header is "first count", such as "0 12".
            const QList<QByteArray> head = data.mid(at, eol - at).simplified().split(' ');
            if (head.size() != 2) return false;
            const int first = head[0].toInt(), count = head[1].toInt();
            at = eol + 1;
            for (int i = 0; i < count; ++i) {
                const QByteArray entry = data.mid(at, 20);
                // An entry is ten offset digits, a space, five generation digits, a space and the
                // type at byte 17, 'n' in use or 'f' free; only entries in use are kept, and the
                // generation is not read.
                if (entry.size() < 18) return false;
                if (entry[17] == 'n') offsets.insert(first + i, entry.left(10).toLongLong());
                at += 20;
            }
        }
        // The trailer text runs from its keyword up to startxref and is copied whole into the
        // rebuilt file.
        const qint64 trailerAt = data.indexOf("trailer", xrefAt);
        if (trailerAt < 0) return false;
        trailer = data.mid(trailerAt, sx - trailerAt);
        return true;
    }

    // Reads object `num` at its recorded offset; nullopt when it is not listed, its header does
    // not match or it cannot be delimited.
    std::optional<Object> object(int num) const
    {
        const auto it = offsets.constFind(num);
        if (it == offsets.cend()) return std::nullopt;
        Object o;
        o.begin = *it;
        // Only generation 0 is looked for.
        const QByteArray head = QByteArray::number(num) + " 0 obj";
        if (data.mid(o.begin, head.size()) != head) return std::nullopt;
        qint64 at = o.begin + head.size();
        while (at < data.size() && isSpace(data[at])) ++at;
        if (data.mid(at, 2) == "<<") {
            const qint64 end = dictEnd(at);
            if (end < 0) return std::nullopt;
            o.dict = data.mid(at, end - at);
            at = end;
            while (at < data.size() && isSpace(data[at])) ++at;
            // The stream keyword is followed by CRLF or LF, and the data begins right after.
            if (data.mid(at, 6) == "stream") {
                at += 6;
                if (data.mid(at, 2) == "\r\n") at += 2;
                else if (at < data.size() && data[at] == '\n') ++at;
                o.streamBegin = at;
                // The length may be an indirect reference, which length() follows.
                o.streamLength = length(o.dict);
                // A length past the end of the file rejects the object.
                if (o.streamLength < 0 || o.streamBegin + o.streamLength > data.size()) return std::nullopt;
                at = o.streamBegin + o.streamLength;
            }
        }
        const qint64 endobj = data.indexOf("endobj", at);
        if (endobj < 0) return std::nullopt;
        // An object that is no dictionary keeps its trimmed value here: "7 0 obj 1234 endobj"
        // gives "1234", which length() reads for an indirect /Length.
        if (o.dict.isEmpty()) o.dict = data.mid(at, endobj - at).trimmed();
        // end points past "endobj".
        o.end = endobj + 6;
        return o;
    }

    // A stream's content, inflated when it is compressed; empty when it cannot be read.
    QByteArray stream(const Object &o) const
    {
        if (o.streamBegin < 0) return {};
        const QByteArray raw = data.mid(o.streamBegin, o.streamLength);
        // A stream without a /Filter is returned as it lies.
        const qint64 filter = valueAt(o.dict, "Filter");
        if (filter < 0) return raw;
        // Only a single /FlateDecode is read; any other filter, or an array of filters, gives an
        // empty stream.
        if (o.dict.mid(filter, 12) != "/FlateDecode") return {};
        return inflate(raw);
    }

    // Where the value under `key` starts in a dictionary; -1 when the key is absent.
    static qint64 valueAt(const QByteArray &dict, const char *key)
    {
        const QByteArray k = QByteArray("/") + key;
        // Each occurrence of the key is tried in turn.
        for (qint64 at = dict.indexOf(k); at >= 0; at = dict.indexOf(k, at + 1)) {
            qint64 v = at + k.size();
            // Looking for "/Length" skips "/Length1": the next character is neither space nor
            // delimiter.
            if (v < dict.size() && !isSpace(dict[v]) && !isDelimiter(dict[v])) continue;   // a longer name
            while (v < dict.size() && isSpace(dict[v])) ++v;
            return v;
        }
        return -1;
    }
    // "N G R" at `at`: N, with `at` moved past it; 0 when there is none.
    static int refAt(const QByteArray &d, qint64 &at)
    {
        // Reads digits at i, then skips the white space after them; false when no digit is there.
        auto number = [&d](qint64 &i, qint64 *value) {
            const qint64 start = i;
            while (i < d.size() && d[i] >= '0' && d[i] <= '9') ++i;
            if (i == start) return false;
            *value = d.mid(start, i - start).toLongLong();
            while (i < d.size() && isSpace(d[i])) ++i;
            return true;
        };
        qint64 i = at, num = 0, gen = 0;
        // Two numbers and then 'R' make a reference: "12 0 R" gives 12 and leaves `at` past the R.
        if (!number(i, &num) || !number(i, &gen) || i >= d.size() || d[i] != 'R') return 0;
        at = i + 1;
        return int(num);
    }
    // An indirect reference under `key` in a dictionary ("/Key N 0 R"); 0 for none.
    static int ref(const QByteArray &dict, const char *key)
    {
        qint64 at = valueAt(dict, key);
        return at < 0 ? 0 : refAt(dict, at);
    }
    // The references of an array under `key` ("/Key [a 0 R b 0 R]"), or of one reference.
    static QVector<int> refs(const QByteArray &dict, const char *key)
    {
        QVector<int> out;
        qint64 at = valueAt(dict, key);
        if (at < 0) return out;
        // A single reference rather than an array.
        if (dict[at] != '[') {
            if (const int one = refAt(dict, at)) out << one;
            return out;
        }
        ++at;
        // References are read until the closing bracket; anything that is not a reference ends the
        // list.
        while (at < dict.size() && dict[at] != ']') {
            if (isSpace(dict[at])) {
                ++at;
                continue;
            }
            const int r = refAt(dict, at);
            if (!r) break;
            out << r;
        }
        return out;
    }
    // The dictionary under `key`, written in place or referenced.
    QByteArray subDict(const QByteArray &dict, const char *key) const
    {
        // The value is either an inline dictionary or a reference to an object whose dictionary is
        // returned.
        qint64 at = valueAt(dict, key);
        if (at < 0) return {};
        if (dict.mid(at, 2) == "<<") {
            const qint64 end = dictEnd(dict, at);
            return end < 0 ? QByteArray() : dict.mid(at, end - at);
        }
        const int num = refAt(dict, at);
        const auto o = num ? object(num) : std::nullopt;
        return o ? o->dict : QByteArray();
    }

    // The whole file, read once; object() and stream() slice it.
    QByteArray data;
    // Object number to byte offset, in-use entries only, ordered by number.
    QMap<int, qint64> offsets;
    // Where the cross-reference table starts; the rebuilt file ends its last object there.
    qint64 xrefAt = -1;
    QByteArray trailer;

private:
    // Searches the whole file; the static overload works on any byte array.
    qint64 dictEnd(qint64 at) const { return dictEnd(data, at); }
    // Past the ">>" that closes the dictionary opening at `at`.
    static qint64 dictEnd(const QByteArray &d, qint64 at)
    {
        int depth = 0;
        while (at < d.size()) {
            if (d.mid(at, 2) == "<<") {
                ++depth;
                at += 2;
            } else if (d.mid(at, 2) == ">>") {
                at += 2;
                if (--depth == 0) return at;
            } else if (d[at] == '<') {
                const qint64 close = d.indexOf('>', at);
                if (close < 0) return -1;
                at = close + 1;
            } else if (d[at] == '(') {
                int nest = 0;
                for (; at < d.size(); ++at) {
                    if (d[at] == '\\') ++at;
                    else if (d[at] == '(') ++nest;
                    else if (d[at] == ')' && --nest == 0) break;
                }
                // Steps past the closing ')'.
                ++at;
            } else {
                ++at;
            }
        }
        return -1;
    }
    qint64 length(const QByteArray &dict) const
    {
        // -1 for a missing length, which makes object() reject the stream.
        qint64 at = valueAt(dict, "Length");
        if (at < 0) return -1;
        const qint64 start = at;
        // An indirect length is read from the value of the object it names.
        if (const int num = refAt(dict, at)) {
            const auto o = object(num);
            bool ok = false;
            const qint64 n = o ? o->dict.trimmed().toLongLong(&ok) : -1;
            return ok ? n : -1;
        }
        qint64 end = start;
        while (end < dict.size() && dict[end] >= '0' && dict[end] <= '9') ++end;
        // A direct length is the digits at the value.
        return end > start ? dict.mid(start, end - start).toLongLong() : -1;
    }
};

// ---------------------------------------------------------------- character maps

using CharMap = QMap<uint, QString>;   // glyph code -> the text it shows

// Each UTF-16 unit becomes four upper-case hex digits: U+4E2D gives "4E2D"; a character above
// U+FFFF gives two units.
QByteArray hex(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

// The reverse of hex(); a trailing group of fewer than four digits is ignored.
QString fromHex(const QByteArray &h)
{
    QString out;
    for (qsizetype i = 0; i + 4 <= h.size(); i += 4) out += QChar(char16_t(h.mid(i, 4).toUInt(nullptr, 16)));
    return out;
}

// The ranges and single entries of a character map.
CharMap parseCMap(const QByteArray &cmap)
{
    CharMap map;
    // Tokens are hex strings and the brackets of a range's array.
    static const QRegularExpression hexes(QStringLiteral("<([0-9A-Fa-f]*)>|\\[|\\]"));
    // Calls `each` on the tokens of every block between the opening and closing keywords.
    auto section = [&](const char *open, const char *close, auto &&each) {
        qint64 at = 0;
        for (;;) {
            at = cmap.indexOf(open, at);
            if (at < 0) return;
            const qint64 end = cmap.indexOf(close, at);
            if (end < 0) return;
            QVector<QByteArray> tokens;   // hex strings, "[" and "]"
            for (auto it = hexes.globalMatch(QString::fromLatin1(cmap.mid(at, end - at))); it.hasNext();) {
                const auto m = it.next();
                tokens << (m.captured(0).startsWith(QLatin1Char('<')) ? m.captured(1).toLatin1() : m.captured(0).toLatin1());
            }
            each(tokens);
            at = end;
        }
    };
    // Pairs of source code and text: "<0003> <4E2D>" maps code 3 to U+4E2D.
    section("beginbfchar", "endbfchar", [&](const QVector<QByteArray> &t) {
        for (qsizetype i = 0; i + 1 < t.size(); i += 2) map.insert(t[i].toUInt(nullptr, 16), fromHex(t[i + 1]));
    });
    section("beginbfrange", "endbfrange", [&](const QVector<QByteArray> &t) {
        for (qsizetype i = 0; i + 2 < t.size();) {
            const uint lo = t[i].toUInt(nullptr, 16), hi = t[i + 1].toUInt(nullptr, 16);
            // The array form gives each code of the range its own text.
            if (t[i + 2] == "[") {
                qsizetype k = i + 3;
                for (uint c = lo; k < t.size() && t[k] != "]"; ++c, ++k) map.insert(c, fromHex(t[k]));
                i = k + 1;
            } else {
                // The other form increments the last UTF-16 unit per code: "<0010> <0012> <0041>"
                // maps 0x10, 0x11 and 0x12 to A, B and C.
                QString first = fromHex(t[i + 2]);
                // A range spanning more than 65536 codes maps nothing.
                for (uint c = lo; c <= hi && hi - lo < 65536; ++c) {
                    map.insert(c, first);
                    if (!first.isEmpty()) first[first.size() - 1] = QChar(char16_t(first.back().unicode() + 1));
                }
                i += 3;
            }
        }
    });
    return map;
}

QByteArray writeCMap(const CharMap &map)
{
    // The header declares a two-byte code space, matching the four-digit codes shownTexts reads.
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QVector<QByteArray> lines;
    // Codes with empty text get no entry.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!it.value().isEmpty())
            lines << "<" + QByteArray::number(it.key(), 16).rightJustified(4, '0').toUpper() + "> <" + hex(it.value()) + ">\n";
    // Entries go out in blocks of at most a hundred, the limit a bfchar block has: 250 entries
    // give blocks of 100, 100 and 50.
    for (qsizetype i = 0; i < lines.size(); i += 100) {
        const qsizetype n = qMin<qsizetype>(100, lines.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k) out += lines[k];
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// How many glyph codes a descendant font's width array covers: "c [w ...]" gives
// widths from c on, "c1 c2 w" one width from c1 to c2.
uint glyphCount(const QByteArray &dict)
{
    // The first "/W" in the dictionary is taken as the width array.
    const qint64 at = dict.indexOf("/W");
    const qint64 open = at < 0 ? -1 : dict.indexOf('[', at);
    if (open < 0) return 0;
    // A token is either a number or a bracketed list, of which only the entry count is kept.
    struct Token { qint64 number = 0; qsizetype listSize = -1; };
    QVector<Token> tokens;
    qint64 i = open + 1;
    while (i < dict.size() && dict[i] != ']') {
        if (isSpace(dict[i])) {
            ++i;
        } else if (dict[i] == '[') {
            const qint64 close = dict.indexOf(']', i);
            if (close < 0) return 0;
            // A bracketed list's entries are counted by splitting on spaces.
            tokens.append({0, dict.mid(i + 1, close - i - 1).simplified().split(' ').size()});
            i = close + 1;
        } else {
            qint64 j = i;
            while (j < dict.size() && !isSpace(dict[j]) && dict[j] != '[' && dict[j] != ']') ++j;
            tokens.append({dict.mid(i, j - i).toLongLong(), -1});
            i = j;
        }
    }
    uint count = 0;
    // The count is one past the highest code covered: "1 [500 600] 10 20 1000" covers 1 to 2 and
    // 10 to 20, giving 21.
    for (qsizetype k = 0; k + 1 < tokens.size();) {
        if (tokens[k + 1].listSize >= 0) {
            count = qMax<uint>(count, uint(tokens[k].number + tokens[k + 1].listSize));
            k += 2;
        } else {
            count = qMax<uint>(count, uint(tokens[k + 1].number + 1));
            k += 3;
        }
    }
    return count;
}

// ---------------------------------------------------------------- what a page shows

// One text object of a page: its font (the font object's number) and its glyph codes.
struct ShownText {
    // The font object's number; -1 when the content names a font the page's resources do not list.
    int font = 0;
    // Two-byte glyph codes, in the order shown.
    QVector<uint> codes;
};

// The text objects of a page's content, in order; glyphs in marked content that
// gives its own text (the second pass of a synthesized bold face) are left out.
QVector<ShownText> shownTexts(const QByteArray &content, const QHash<QByteArray, int> &fonts)
{
    QVector<ShownText> out;
    QVector<QByteArray> operands;
    bool inText = false;
    // Depth of marked content; glyphs inside any of it are not collected.
    int marked = 0;
    int font = 0;
    ShownText current;
    qint64 i = 0;
    const qint64 n = content.size();
    while (i < n) {
        const char c = content[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        // A comment runs to the end of its line.
        if (c == '%') {
            while (i < n && content[i] != '\n') ++i;
            continue;
        }
        if (c == '<' && i + 1 < n && content[i + 1] == '<') {
            operands << "<<";
            i += 2;
            continue;
        }
        if (c == '>' && i + 1 < n && content[i + 1] == '>') {
            operands << ">>";
            i += 2;
            continue;
        }
        // A hex string is kept with its brackets, which the show operators strip.
        if (c == '<') {
            const qint64 close = content.indexOf('>', i);
            if (close < 0) break;
            operands << content.mid(i, close - i + 1);
            i = close + 1;
            continue;
        }
        // A literal string is kept whole so that its brackets and spaces do not split tokens.
        if (c == '(') {
            int nest = 0;
            const qint64 start = i;
            for (; i < n; ++i) {
                if (content[i] == '\\') ++i;
                else if (content[i] == '(') ++nest;
                else if (content[i] == ')' && --nest == 0) break;
            }
            ++i;
            operands << content.mid(start, i - start);
            continue;
        }
        if (c == '[' || c == ']') {
            operands << QByteArray(1, c);
            ++i;
            continue;
        }
        // Any other token runs to the next space or delimiter; names and numbers are operands, the
        // rest operators.
        qint64 j = i + 1;
        while (j < n && !isSpace(content[j]) && !isDelimiter(content[j])) ++j;
        const QByteArray token = content.mid(i, j - i);
        i = j;
        if (c == '/' || c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
            operands << token;
            continue;
        }
        // an operator
        if (token == "BT") {
            // A text object starts with the font currently set.
            inText = true;
            current = ShownText{font, {}};
        } else if (token == "ET") {
            // Text objects that show no glyph are left out.
            if (inText && !current.codes.isEmpty()) out << current;
            inText = false;
        } else if (token == "Tf" && operands.size() >= 2) {
            // The font's name is the second to last operand: "/F3 12 Tf" looks up "F3".
            font = fonts.value(operands[operands.size() - 2].mid(1), -1);
            if (inText) {
                // A change of font inside a text object starts a new ShownText, so each run of one
                // font becomes one entry.
                if (!current.codes.isEmpty()) out << current;
                current = ShownText{font, {}};
            }
        } else if (token == "BDC" || token == "BMC") {
            ++marked;
        } else if (token == "EMC") {
            // An unmatched EMC cannot drive the depth below zero.
            marked = qMax(0, marked - 1);
        } else if ((token == "Tj" || token == "TJ" || token == "'" || token == "\"") && inText && !marked) {
            // Only hex strings are read as glyph codes, four digits a code; literal strings add
            // nothing.
            for (const QByteArray &o : operands) {
                if (!o.startsWith('<') || o.startsWith("<<")) continue;
                const QByteArray h = o.mid(1, o.size() - 2);
                for (qsizetype k = 0; k + 4 <= h.size(); k += 4) current.codes << h.mid(k, 4).toUInt(nullptr, 16);
            }
        }
        // Each operator consumes the operands gathered before it.
        operands.clear();
    }
    return out;
}

// The font objects of a page by the names its content uses.
QHash<QByteArray, int> pageFonts(const PdfFile &pdf, const QByteArray &pageDict)
{
    QHash<QByteArray, int> out;
    // Resources and their font dictionary may be inline or referenced.
    const QByteArray resources = pdf.subDict(pageDict, "Resources");
    const QByteArray fonts = pdf.subDict(resources, "Font");
    // Each entry "/F3 12 0 R" maps "F3" to object 12; a font written inline is not listed.
    static const QRegularExpression entry(QStringLiteral("/([^\\s/<>\\[\\]()]+)\\s+(\\d+)\\s+\\d+\\s+R"));
    for (auto it = entry.globalMatch(QString::fromLatin1(fonts)); it.hasNext();) {
        const auto m = it.next();
        out.insert(m.captured(1).toLatin1(), m.captured(2).toInt());
    }
    return out;
}

// Walks the page tree depth first, so pages come out in document order; a tree deeper than 32
// levels is cut off there.
void collectPages(const PdfFile &pdf, int node, QVector<int> &pages, int depth = 0)
{
    const auto o = pdf.object(node);
    if (!o || depth > 32) return;
    const qint64 type = PdfFile::valueAt(o->dict, "Type");
    // A node whose /Type is exactly /Pages is walked through its kids; any other node counts as a
    // page.
    if (type >= 0 && o->dict.mid(type, 6) == "/Pages" && (type + 6 >= o->dict.size() || !std::isalnum(uchar(o->dict[type + 6])))) {
        for (int kid : PdfFile::refs(o->dict, "Kids")) collectPages(pdf, kid, pages, depth + 1);
    } else {
        pages << node;
    }
}

QString character(uint u)
{
    // One code point becomes a one- or two-unit QString.
    const char32_t c = u;
    return QString::fromUcs4(&c, 1);
}

QVector<uint> codePoints(const QString &s)
{
    QVector<uint> out;
    for (const char32_t u : s.toUcs4()) out << uint(u);
    return out;
}

} // namespace

PdfTextLayer::PdfTextLayer(const QPaintDevice *device) : device_(device)
{
    // Without a device the resolution and type keep their defaults.
    if (device) {
        dpiX_ = device->logicalDpiX();
        dpiY_ = device->logicalDpiY();
        devType_ = device->devType();
    }
}

void PdfTextLayer::addPage(const PreparedPage &page, const QRectF &target)
{
    // Pages must be added in the order they are written, since repair pairs them with the file's
    // pages by index; without a device the target's size stands in for the pixel size.
    pages_.append({page, target, device_ ? QSize(device_->width(), device_->height()) : target.size().toSize()});
}

bool PdfTextLayer::writesPdfFile(const QPaintDevice *device, QString *path)
{
    // Only a QPrinter writing PDF to a named file qualifies.
    const QPrinter *printer = dynamic_cast<const QPrinter *>(device);
    if (!printer || printer->outputFormat() != QPrinter::PdfFormat || printer->outputFileName().isEmpty()) return false;
    if (path) *path = printer->outputFileName();
    return true;
}

// Returns false only when the file cannot be read or written; a file that cannot be understood, or
// needs no change, is left as it is and counts as success.
bool PdfTextLayer::repair(const QString &path, QString *error) const
{
    auto fail = [error](const QString &why) {
        if (error) *error = why;
        return false;
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return fail(QStringLiteral("无法读取 %1：%2").arg(path, in.errorString()));
    PdfFile pdf;
    // a file not laid out as the writer lays them out is left as it is
    if (!pdf.load(in.readAll())) return true;
    in.close();

    QVector<int> pageObjects;
    // The root's /Pages tree gives the page objects.
    const auto root = pdf.object(PdfFile::ref(pdf.trailer, "Root"));
    if (!root) return true;
    collectPages(pdf, PdfFile::ref(root->dict, "Pages"), pageObjects);
    // With a different page count the recorded pages cannot be paired with the file's.
    if (pageObjects.size() != pages_.size()) return true;

    // every character the pages draw: a glyph's character that is none of them, or a
    // control character, is the writer's guess
    QSet<uint> drawn;
    // Every code point of every text item on the recorded pages.
    for (const Drawn &d : pages_)
        for (const PageItem &it : d.page.items)
            if (it.kind == PageItem::Text)
                for (uint u : codePoints(it.text)) drawn.insert(u);
    // A mapped text is doubtful when empty, or when it holds a control character or a character no
    // page draws.
    auto doubtful = [&drawn](const QString &text) {
        if (text.isEmpty()) return true;
        for (uint u : codePoints(text))
            if (u < 0x20 || !drawn.contains(u)) return true;
        return false;
    };

    // the fonts the pages use, with their maps and the codes in doubt
    struct Font {
        // The object number of the font's ToUnicode stream, which the rebuilt file replaces.
        int toUnicode = 0;
        CharMap map;            // as the writer made it
        CharMap learned;        // as the pages showed it
        QSet<uint> open;        // codes in doubt not yet learned
    };
    // Keyed by font object number, so a font shared by several pages is examined once.
    QHash<int, Font> fonts;
    // Per page, the font names its content uses, for shownTexts.
    QVector<QHash<QByteArray, int>> fontsOfPage;
    for (int pageObject : pageObjects) {
        const auto page = pdf.object(pageObject);
        // A page object that cannot be read abandons the repair.
        if (!page) return true;
        fontsOfPage << pageFonts(pdf, page->dict);
        for (int f : fontsOfPage.last()) {
            if (fonts.contains(f)) continue;
            const auto font = pdf.object(f);
            if (!font) continue;
            Font entry;
            entry.toUnicode = PdfFile::ref(font->dict, "ToUnicode");
            const QVector<int> descendants = PdfFile::refs(font->dict, "DescendantFonts");
            // Only a font with a ToUnicode map and exactly one descendant font is considered.
            if (!entry.toUnicode || descendants.size() != 1) continue;
            const auto map = pdf.object(entry.toUnicode);
            const auto descendant = pdf.object(descendants.first());
            if (!map || !descendant) continue;
            entry.map = parseCMap(pdf.stream(*map));
            // a face whose glyphs all have the default width (a bold title of
            // full-width characters alone) has no width array: its map names its glyphs
            const uint count = qMax(glyphCount(descendant->dict), entry.map.isEmpty() ? 0u : entry.map.lastKey() + 1);
            // Code 0 is never examined; with a width array covering up to 21 and a map whose last
            // code is 30, codes 1 to 30 are.
            for (uint code = 1; code < count; ++code)
                if (doubtful(entry.map.value(code))) entry.open.insert(code);
            fonts.insert(f, entry);
        }
    }
    auto anyOpen = [&fonts] {
        for (const Font &f : fonts)
            if (!f.open.isEmpty()) return true;
        return false;
    };

    // page by page, as long as codes are in doubt: a page that shows one is laid out
    // again, and its texts give their glyphs their characters
    for (int p = 0; p < pageObjects.size() && anyOpen(); ++p) {
        const auto page = pdf.object(pageObjects[p]);
        QByteArray content;
        // Content streams are joined with a newline so that tokens at their seams do not merge.
        for (int c : PdfFile::refs(page->dict, "Contents")) {
            const auto o = pdf.object(c);
            if (o) content += pdf.stream(*o) + '\n';
        }
        const QVector<ShownText> shown = shownTexts(content, fontsOfPage[p]);
        // A page is replayed only when it shows a code still in doubt.
        bool needed = false;
        for (const ShownText &s : shown) {
            const auto f = fonts.constFind(s.font);
            if (f == fonts.cend()) continue;
            for (uint code : s.codes) needed = needed || f->open.contains(code);
        }
        if (!needed) continue;

        const Drawn &d = pages_[p];
        ReplayDevice replay(dpiX_, dpiY_, d.size, devType_);
        {
            QPainter painter(&replay);
            PreparedPages::renderPage(&painter, d.page, d.target);
        }
        QVector<DrawnText> texts;
        // Emptied runs, those clipped away, are dropped, as the writer dropped them.
        for (const DrawnText &t : replay.engine.texts)
            if (!t.text.isEmpty()) texts << t;
        if (texts.size() != shown.size()) continue;   // the runs do not pair off: nothing learned here

        // each run beside its text object; a pair whose glyphs disagree with a
        // character the writer surely gave shows the runs are not paired as drawn
        bool paired = true;
        QVector<QPair<int, QVector<uint>>> pairs;
        for (qsizetype k = 0; k < shown.size() && paired; ++k) {
            const QVector<uint> chars = codePoints(texts[k].text);
            const ShownText &s = shown[k];
            // A run that is not countable, differs in length from its text object or uses an
            // unknown font is passed over without breaking the pairing of the later runs.
            if (!texts[k].countable || chars.size() != s.codes.size() || !fonts.contains(s.font)) continue;
            const Font &f = fonts[s.font];
            for (qsizetype g = 0; g < chars.size(); ++g) {
                const QString given = f.map.value(s.codes[g]);
                // A glyph whose writer character is beyond doubt must match the run: code 5 mapped
                // surely to U+4E2D beside a run showing U+6587 means the runs are out of step.
                if (!doubtful(given) && given != character(chars[g])) {
                    paired = false;
                    break;
                }
            }
            pairs.append({int(k), chars});
        }
        if (!paired) continue;
        // A code is learned from its first pairing; once removed from the open set, later pairings
        // leave it alone.
        for (const auto &[k, chars] : pairs) {
            Font &f = fonts[shown[k].font];
            for (qsizetype g = 0; g < chars.size(); ++g) {
                const uint code = shown[k].codes[g];
                if (!f.open.contains(code)) continue;
                f.learned.insert(code, character(chars[g]));
                f.open.remove(code);
            }
        }
    }

    // the maps that change, written anew; the file rebuilt around them
    QHash<int, QByteArray> replaced;
    for (const Font &f : fonts) {
        if (f.learned.isEmpty()) continue;
        CharMap merged = f.map;
        // Learned characters take precedence over the writer's.
        for (auto it = f.learned.cbegin(); it != f.learned.cend(); ++it) merged.insert(it.key(), it.value());
        const QByteArray cmap = writeCMap(merged);
        replaced.insert(f.toUnicode, QByteArray::number(f.toUnicode) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size()) +
                                         " >>\nstream\n" + cmap + "\nendstream\nendobj\n");
    }
    if (replaced.isEmpty()) return true;

    // Objects are laid out again in the order they lie in the file.
    QVector<QPair<qint64, int>> order;
    for (auto it = pdf.offsets.cbegin(); it != pdf.offsets.cend(); ++it) order.append({it.value(), it.key()});
    std::sort(order.begin(), order.end());
    if (order.isEmpty()) return true;
    // Everything before the first object, the header included, is kept.
    QByteArray out = pdf.data.left(order.first().first);
    QMap<int, qint64> placed;
    for (qsizetype k = 0; k < order.size(); ++k) {
        const qint64 begin = order[k].first;
        // Each object's span runs to the next object's offset, or to the old cross-reference table
        // for the last, so bytes between objects travel with the one before them.
        const qint64 end = k + 1 < order.size() ? order[k + 1].first : pdf.xrefAt;
        // The object's offset in the new file, for the new table.
        placed.insert(order[k].second, out.size());
        if (replaced.contains(order[k].second)) out += replaced.value(order[k].second);
        else out += pdf.data.mid(begin, end - begin);
    }
    const qint64 xref = out.size();
    // The table covers numbers 0 to the highest object number.
    const int size = pdf.offsets.isEmpty() ? 1 : pdf.offsets.lastKey() + 1;
    // One subsection from object 0; every entry is exactly 20 bytes, entry 0 being the head of the
    // free list.
    out += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (int num = 1; num < size; ++num) {
        // Numbers not in use get free entries so the table has no gaps.
        if (placed.contains(num)) out += QByteArray::number(placed.value(num)).rightJustified(10, '0') + " 00000 n \n";
        else out += "0000000000 65535 f \n";
    }
    // The old trailer is reused: no object is renumbered, so its references still hold.
    out += pdf.trailer;
    if (!out.endsWith('\n')) out += '\n';
    out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    // The mended file is written beside the old one and then takes its name, so a
    // failure leaves the writer's file whole. It is not forced to the disk first:
    // the writer's own file was not either, and on a busy disk that wait can take
    // longer than writing all the pages.
    QTemporaryFile mended(path + QStringLiteral(".XXXXXX"));
    // Until the rename succeeds, a failure removes the temporary file.
    mended.setAutoRemove(true);
    if (!mended.open() || mended.write(out) != out.size() || !mended.flush())
        return fail(QStringLiteral("无法写入 %1：%2").arg(path, mended.errorString()));
    mended.close();
    mended.setPermissions(QFile::permissions(path));   // a temporary file is the owner's alone
    if (std::rename(QFile::encodeName(mended.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        // where renaming cannot replace a file, the old one goes first
        if (!QFile::remove(path) || !mended.rename(path))
            return fail(QStringLiteral("无法写入 %1：%2").arg(path, mended.errorString()));
    }
    // The fallback rename gives the temporary file the target's name, so auto-removal would now
    // delete the mended file.
    mended.setAutoRemove(false);
    return true;
}
