/*
 * Reads and writes a line-based text form of a report layout: one report line, optional page and
 * font lines, then band lines, each followed by the text, line, rect, ellipse and picture lines
 * that belong to the band above them. ReportLayout::parse trims each line, tokenizes it into
 * positional values and key=value attributes, and fills a ReportLayout. It then runs check() for
 * the rules that span several bands. toText writes a layout back in the same syntax and leaves out
 * attributes that hold the values it treats as unset. Errors inside a line are thrown as LineError
 * through fail and caught once in parse, which adds the line number.
 */
#include "layout.h"
#include "expression.h"

#include <QHash>
#include <QMap>
#include <QStringList>

namespace {

// Pairs each BandKind with its keyword in the text; the array order is the order allBandKinds
// returns and the order the unknown-kind error lists.
struct KindName {
    BandKind kind;
    const char *name;
};
// Looked up linearly: bandKindFromName matches a name without regard to case, while bandKindName
// returns the exact spelling stored here.
const KindName kindNames[] = {
    {BandKind::ReportTitle, "ReportTitle"},   {BandKind::PageHeader, "PageHeader"},
    {BandKind::MasterHeader, "MasterHeader"}, {BandKind::MasterData, "MasterData"},
    {BandKind::MasterFooter, "MasterFooter"}, {BandKind::DetailHeader, "DetailHeader"},
    {BandKind::DetailData, "DetailData"},     {BandKind::DetailFooter, "DetailFooter"},
    {BandKind::SubDetailHeader, "SubDetailHeader"}, {BandKind::SubDetailData, "SubDetailData"},
    {BandKind::SubDetailFooter, "SubDetailFooter"},
    {BandKind::GroupHeader, "GroupHeader"},   {BandKind::GroupFooter, "GroupFooter"},
    {BandKind::PageFooter, "PageFooter"},     {BandKind::ReportSummary, "ReportSummary"},
};

// Named paper sizes, width then height in portrait order, in millimetres (A4 is 210 by 297).
struct Paper {
    const char *name;
    qreal w, h;
};
// Read by paperSizeByName, and again by parse to store the canonical spelling of a matched name.
const Paper papers[] = {
    {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};

// One token of a line. tokenize stores the key in lower case; quoted lets parse reject a quoted
// word in the keyword position.
struct Token {
    QString key;                    // empty for a positional value
    QString value;
    bool quoted = false;
};

// Carries only the message; parse prefixes the number of the line being read when it catches this.
struct LineError {
    QString text;
};

// Declared noreturn, so helpers that end in fail need no return statement after it.
[[noreturn]] void fail(const QString &text) { throw LineError{text}; }

// Decodes a double-quoted value and leaves i just past the closing quote. \n and \t become newline
// and tab, and any other escaped character stands for itself, so "a\"b\\c" decodes to a"b\c.
QString unescape(const QString &s, int &i)
{
    // s[i] is the opening quote
    QString out;
    ++i;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == QLatin1Char('"')) {
            ++i;
            return out;
        }
        // A backslash that is the last character of the line fails this test, is kept as itself,
        // and the loop then ends without a closing quote.
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s[i + 1];
            if (n == QLatin1Char('n')) out += QLatin1Char('\n');
            else if (n == QLatin1Char('t')) out += QLatin1Char('\t');
            else out += n;
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    // Reached only when the line ends before the closing quote.
    fail(QStringLiteral("带引号的值缺少结尾的引号"));
}

// Splits one trimmed line on whitespace into four token shapes: "quoted", bare, key=bare and
// key="quoted". Example: text 0,0,50,6 "[SUM(a.b)]" align=right gives the bare text, the bare
// 0,0,50,6, one quoted value, and key align with value right.
QVector<Token> tokenize(const QString &line)
{
    QVector<Token> out;
    int i = 0;
    while (i < line.size()) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        Token t;
        if (line[i] == QLatin1Char('"')) {
            t.value = unescape(line, i);
            t.quoted = true;
        } else {
            const int start = i;
            while (i < line.size() && !line[i].isSpace() && line[i] != QLatin1Char('=') && line[i] != QLatin1Char('"')) ++i;
            if (i < line.size() && line[i] == QLatin1Char('=')) {
                // Keys are lower-cased, so Height= and height= name the same attribute.
                t.key = line.mid(start, i - start).toLower();
                if (t.key.isEmpty()) fail(QStringLiteral("'=' 前缺少属性名"));
                ++i;
                if (i < line.size() && line[i] == QLatin1Char('"')) {
                    t.value = unescape(line, i);
                    t.quoted = true;
                } else {
                    // An unquoted attribute value runs to the next space and may itself hold '='
                    // or '"'; condition=a.x=1 gives key condition and value a.x=1.
                    const int vs = i;
                    while (i < line.size() && !line[i].isSpace()) ++i;
                    t.value = line.mid(vs, i - vs);
                }
            } else {
                while (i < line.size() && !line[i].isSpace()) ++i;
                t.value = line.mid(start, i - start);
            }
        }
        // After a bare token i already rests on a space or the end, so this test only fires after
        // a quoted value; "a"b fails.
        if (i < line.size() && !line[i].isSpace())
            fail(QStringLiteral("'%1' 之后缺少空格").arg(t.value));
        out << t;
    }
    return out;
}

qreal number(const QString &s, const QString &what)
{
    bool ok = false;
    const qreal v = s.trimmed().toDouble(&ok);
    if (!ok) fail(QStringLiteral("%1：'%2' 不是数字").arg(what, s));
    return v;
}

// Requires exactly count comma-separated numbers: margins=10,10,10 fails the count, and 10,,10,10
// fails in number on the empty part.
QVector<qreal> numbers(const QString &s, int count, const QString &what)
{
    const QStringList parts = s.split(QLatin1Char(','));
    if (parts.size() != count)
        fail(QStringLiteral("%1 应为 %2 个以逗号分隔的数字，而不是 '%3'").arg(what).arg(count).arg(s));
    QVector<qreal> out;
    for (const QString &p : parts) out << number(p, what);
    return out;
}

// Accepts yes, true or 1 and no, false or 0 in any letter case; anything else fails.
bool yesNo(const QString &s, const QString &what)
{
    const QString v = s.toLower();
    if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1")) return true;
    if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0")) return false;
    fail(QStringLiteral("%1 应为 yes 或 no，而不是 '%2'").arg(what, s));
}

// The word none gives an invalid QColor, which the rest of this code reads as no colour; any other
// text must be a colour QColor::fromString accepts.
QColor colour(const QString &s, const QString &what)
{
    if (s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return QColor();
    const QColor c = QColor::fromString(s);
    if (!c.isValid()) fail(QStringLiteral("%1：'%2' 不是颜色（应为 #rrggbb 或颜色名称）").arg(what, s));
    return c;
}

// Maps the five style words, in any case, to Qt pen styles.
Qt::PenStyle penStyle(const QString &s)
{
    const QString v = s.toLower();
    if (v == QLatin1String("solid")) return Qt::SolidLine;
    if (v == QLatin1String("dash")) return Qt::DashLine;
    if (v == QLatin1String("dot")) return Qt::DotLine;
    if (v == QLatin1String("dashdot")) return Qt::DashDotLine;
    if (v == QLatin1String("none")) return Qt::NoPen;
    fail(QStringLiteral("style 应为 solid、dash、dot、dashdot 或 none，而不是 '%1'").arg(s));
}

// Reverse of penStyle; any style not listed, including SolidLine, is written as solid.
QString penStyleName(Qt::PenStyle s)
{
    switch (s) {
    case Qt::DashLine: return QStringLiteral("dash");
    case Qt::DotLine: return QStringLiteral("dot");
    case Qt::DashDotLine: return QStringLiteral("dashdot");
    case Qt::NoPen: return QStringLiteral("none");
    default: return QStringLiteral("solid");
    }
}

// Reads a comma list of one horizontal and one vertical word, starting from left and middle; a
// later word replaces an earlier one on the same axis. Example: right,bottom gives
// AlignRight|AlignBottom, and an empty text gives AlignLeft|AlignVCenter.
Qt::Alignment alignment(const QString &s)
{
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
    for (const QString &p : s.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString w = p.trimmed();
        if (w == QLatin1String("left")) h = Qt::AlignLeft;
        else if (w == QLatin1String("center") || w == QLatin1String("centre")) h = Qt::AlignHCenter;
        else if (w == QLatin1String("right")) h = Qt::AlignRight;
        else if (w == QLatin1String("justify")) h = Qt::AlignJustify;
        else if (w == QLatin1String("top")) v = Qt::AlignTop;
        else if (w == QLatin1String("middle")) v = Qt::AlignVCenter;
        else if (w == QLatin1String("bottom")) v = Qt::AlignBottom;
        else fail(QStringLiteral("align：'%1' 不是 left、center、right、justify、top、middle、bottom 之一").arg(w));
    }
    return h | v;
}

QString alignmentName(Qt::Alignment a)
{
    // Writes the h,v pair that alignment reads back; the horizontal flags are tested in this order
    // and no match gives left.
    QString h = a & Qt::AlignHCenter ? QStringLiteral("center")
              : a & Qt::AlignRight   ? QStringLiteral("right")
              : a & Qt::AlignJustify ? QStringLiteral("justify")
                                     : QStringLiteral("left");
    QString v = a & Qt::AlignTop ? QStringLiteral("top") : a & Qt::AlignBottom ? QStringLiteral("bottom") : QStringLiteral("middle");
    return h + QLatin1Char(',') + v;
}

// Ors the named sides together; none clears the sides gathered so far, so left,none,top gives only
// FrameTop.
int frameSides(const QString &s)
{
    int f = 0;
    for (const QString &p : s.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString w = p.trimmed();
        if (w == QLatin1String("all")) f |= ReportObject::FrameAll;
        else if (w == QLatin1String("none")) f = 0;
        else if (w == QLatin1String("left")) f |= ReportObject::FrameLeft;
        else if (w == QLatin1String("top")) f |= ReportObject::FrameTop;
        else if (w == QLatin1String("right")) f |= ReportObject::FrameRight;
        else if (w == QLatin1String("bottom")) f |= ReportObject::FrameBottom;
        else fail(QStringLiteral("frame：'%1' 不是 all、none、left、top、right、bottom 之一").arg(w));
    }
    return f;
}

// Reverse of frameSides: exactly FrameAll gives all, no bits give none, otherwise the set sides in
// left, top, right, bottom order.
QString frameName(int f)
{
    if (f == ReportObject::FrameAll) return QStringLiteral("all");
    QStringList l;
    if (f & ReportObject::FrameLeft) l << QStringLiteral("left");
    if (f & ReportObject::FrameTop) l << QStringLiteral("top");
    if (f & ReportObject::FrameRight) l << QStringLiteral("right");
    if (f & ReportObject::FrameBottom) l << QStringLiteral("bottom");
    return l.isEmpty() ? QStringLiteral("none") : l.join(QLatin1Char(','));
}

// Reads family,size,flags... such as SimSun,9,bold,italic. An empty or absent size leaves fontSize
// at 0, which toText treats as not set; flags only ever turn on, and a missing family becomes
// empty.
void parseFont(const QString &s, ReportObject &o)
{
    const QStringList parts = s.split(QLatin1Char(','));
    o.fontFamily = parts.value(0).trimmed();
    o.fontSize = 0;
    if (parts.size() > 1 && !parts[1].trimmed().isEmpty()) {
        o.fontSize = number(parts[1], QStringLiteral("字号"));
        if (o.fontSize <= 0) fail(QStringLiteral("字号必须大于 0"));
    }
    for (int i = 2; i < parts.size(); ++i) {
        const QString w = parts[i].trimmed().toLower();
        if (w == QLatin1String("bold")) o.bold = true;
        else if (w == QLatin1String("italic")) o.italic = true;
        else if (w == QLatin1String("underline")) o.underline = true;
        else if (!w.isEmpty()) fail(QStringLiteral("font：'%1' 不是 bold、italic、underline 之一").arg(w));
    }
}

// Up to ten significant digits with no trailing zeros: 210 prints as 210 and 0.2 as 0.2.
QString num(qreal v) { return QString::number(v, 'g', 10); }

// Inverse of unescape. Carriage returns are dropped, since parse strips every \r from a line
// before tokenizing and one could not be read back anyway.
QString quote(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t')) out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r')) continue;
        else out += c;
    }
    return out + QLatin1Char('"');
}

// Bare when the value reads back unchanged, else quoted.
QString value(const QString &s)
{
    // An empty value is written as "" so it still forms a token of its own.
    if (s.isEmpty()) return quote(s);
    // Space, quote, '=' or backslash would change how tokenize splits or reads the value, so any
    // of them forces quoting.
    for (const QChar c : s)
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('=') || c == QLatin1Char('\\')) return quote(s);
    return s;
}

QString colourName(const QColor &c)
{
    // Opaque colours print as #rrggbb and others as #aarrggbb; colour() reads both forms.
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

bool sameColour(const QColor &a, const QColor &b)
{
    // Two invalid colours (none) are equal, and an invalid and a valid one are not.
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
    // Valid colours compare by their rgba value alone, whatever colour model each one was built
    // in.
    return a.rgba() == b.rgba();
}

// The bands where check lets a text use SUM or COUNT.
bool aggregatesAllowed(BandKind k)
{
    return k == BandKind::MasterFooter || k == BandKind::DetailFooter || k == BandKind::SubDetailFooter ||
           k == BandKind::GroupFooter || k == BandKind::PageFooter || k == BandKind::ReportSummary;
}

using Attrs = QHash<QString, Token>;

// Every token from firstAttr on must be key=value, name an allowed key, and appear once; stmt
// names the statement in errors. A positional value after the attributes fails here as unexpected.
Attrs attributes(const QVector<Token> &tokens, int firstAttr, const QStringList &allowed, const QString &stmt)
{
    Attrs a;
    for (int i = firstAttr; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.key.isEmpty()) fail(QStringLiteral("%1: unexpected '%2'").arg(stmt, t.value));
        if (!allowed.contains(t.key)) fail(QStringLiteral("%1 没有属性 '%2'").arg(stmt, t.key));
        if (a.contains(t.key)) fail(QStringLiteral("%1：属性 '%2' 重复给出").arg(stmt, t.key));
        a.insert(t.key, t);
    }
    return a;
}

} // namespace

// Returns an empty string for a kind that is not in the table.
QString bandKindName(BandKind kind)
{
    for (const auto &k : kindNames)
        if (k.kind == kind) return QString::fromLatin1(k.name);
    return QString();
}

// Case-insensitive, so masterdata and MASTERDATA both give MasterData.
std::optional<BandKind> bandKindFromName(const QString &name)
{
    for (const auto &k : kindNames)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return k.kind;
    return std::nullopt;
}

// Returns the kinds in table order.
QVector<BandKind> allBandKinds()
{
    QVector<BandKind> l;
    for (const auto &k : kindNames) l << k.kind;
    return l;
}

// Only these three band kinds may carry link=.
bool bandTakesLink(BandKind k) { return k == BandKind::MasterData || k == BandKind::DetailData || k == BandKind::SubDetailData; }

// Only these three header kinds may carry repeat=.
bool bandTakesRepeat(BandKind k)
{
    return k == BandKind::MasterHeader || k == BandKind::DetailHeader || k == BandKind::SubDetailHeader;
}

// An unknown name returns a default QSizeF, which is empty; parse tests isEmpty to detect it.
QSizeF paperSizeByName(const QString &name)
{
    for (const auto &p : papers)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) return QSizeF(p.w, p.h);
    return QSizeF();
}

// sourceLine is not compared, so a layout read back from toText output can equal the original
// though its lines moved; colours go through sameColour.
bool ReportObject::operator==(const ReportObject &o) const
{
    return kind == o.kind && rect == o.rect && text == o.text && field == o.field && fontFamily == o.fontFamily &&
           fontSize == o.fontSize && bold == o.bold && italic == o.italic && underline == o.underline &&
           align == o.align && wrap == o.wrap && stretch == o.stretch && format == o.format && frame == o.frame && lineWidth == o.lineWidth &&
           lineStyle == o.lineStyle && sameColour(color, o.color) && sameColour(fill, o.fill) && keepAspect == o.keepAspect;
}

// Compares bands field by field, again without sourceLine; objects compare in order.
bool ReportBand::operator==(const ReportBand &o) const
{
    return kind == o.kind && height == o.height && link == o.link && condition == o.condition &&
           newPage == o.newPage && repeat == o.repeat && objects == o.objects;
}

bool ReportLayout::operator==(const ReportLayout &o) const
{
    // Paper names compare without regard to case, so a4 and A4 match.
    return version == o.version && title == o.title && paperName.compare(o.paperName, Qt::CaseInsensitive) == 0 &&
           paperSize == o.paperSize && landscape == o.landscape && margins == o.margins && fontFamily == o.fontFamily &&
           fontSize == o.fontSize && bands == o.bands;
}

// Returns the first band of the kind, or nullptr; for GroupHeader and GroupFooter, which may occur
// several times, only the first is found.
const ReportBand *ReportLayout::band(BandKind kind) const
{
    for (const ReportBand &b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

// Reads the whole text, stops at the first error and reports it through *error when error is not
// null. report must be the first statement; page and font may each appear once and only before any
// band; each object joins the most recent band. check() runs only after every line has been read.
std::optional<ReportLayout> ReportLayout::parse(const QString &text, QString *error)
{
    ReportLayout l;
    // Split on \n only; removing \r from each line lets CRLF text read the same.
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool seenReport = false, seenPage = false, seenFont = false;
    int lineNo = 0;
    try {
        for (QString line : lines) {
            ++lineNo;
            line.remove(QLatin1Char('\r'));
            const QString trimmed = line.trimmed();
            // Blank lines and lines starting with # are skipped before tokenizing.
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
            const QVector<Token> tokens = tokenize(trimmed);
            // A trimmed non-empty line always yields at least one token, so first() has one to
            // return.
            const Token &head = tokens.first();
            // The keyword must be a bare word, not quoted and not key=value.
            if (!head.key.isEmpty() || head.quoted) fail(QStringLiteral("语句应以关键字开头，而不是 '%1'").arg(head.value));
            const QString kw = head.value.toLower();
            // Any statement ahead of report fails here, so report must be the first non-comment
            // line.
            if (!seenReport && kw != QLatin1String("report"))
                fail(QStringLiteral("报表格式应以 \"report version=1\" 这一行开头"));
            // Checks that tokens 1 to count exist and are positional; text needs two (rectangle
            // and template), band and the other objects need one.
            auto positional = [&](int count, const QString &stmt) {
                for (int i = 1; i <= count; ++i)
                    if (i >= tokens.size() || !tokens[i].key.isEmpty())
                        fail(QStringLiteral("%1 在属性之前需要 %2 个值").arg(stmt).arg(count));
            };
            if (kw == QLatin1String("report")) {
                if (seenReport) fail(QStringLiteral("\"report\" 出现了两次"));
                seenReport = true;
                // version may be omitted, which is read as version 1.
                const Attrs a = attributes(tokens, 1, {QStringLiteral("version"), QStringLiteral("title")}, kw);
                if (a.contains(QStringLiteral("version"))) {
                    const qreal v = number(a[QStringLiteral("version")].value, QStringLiteral("version"));
                    if (v != 1) fail(QStringLiteral("未知的格式版本 %1（本程序读取版本 1）").arg(num(v)));
                }
                // value() on a missing key gives a default Token, so an absent title leaves an
                // empty string.
                l.title = a.value(QStringLiteral("title")).value;
            } else if (kw == QLatin1String("page")) {
                if (seenPage) fail(QStringLiteral("\"page\" 出现了两次"));
                if (!l.bands.isEmpty()) fail(QStringLiteral("\"page\" 必须写在各区段之前"));
                seenPage = true;
                const Attrs a = attributes(tokens, 1, {QStringLiteral("size"), QStringLiteral("width"), QStringLiteral("height"),
                                                       QStringLiteral("orientation"), QStringLiteral("margins")}, kw);
                // width= or height= selects a custom size: both must be given, size= must not be,
                // and paperName is cleared so toText writes width and height.
                const bool custom = a.contains(QStringLiteral("width")) || a.contains(QStringLiteral("height"));
                if (custom) {
                    if (a.contains(QStringLiteral("size"))) fail(QStringLiteral("page 只能给出 size= 或 width= 与 height=，不能同时给出"));
                    if (!a.contains(QStringLiteral("width")) || !a.contains(QStringLiteral("height")))
                        fail(QStringLiteral("自定纸张大小需要同时给出 width= 与 height="));
                    l.paperName.clear();
                    l.paperSize = QSizeF(number(a[QStringLiteral("width")].value, QStringLiteral("width")),
                                         number(a[QStringLiteral("height")].value, QStringLiteral("height")));
                    if (l.paperSize.width() <= 0 || l.paperSize.height() <= 0) fail(QStringLiteral("纸张大小必须大于 0"));
                } else if (a.contains(QStringLiteral("size"))) {
                    const QString name = a[QStringLiteral("size")].value;
                    const QSizeF s = paperSizeByName(name);
                    if (s.isEmpty()) fail(QStringLiteral("未知的纸张 '%1'（A3、A4、A5、B5、Letter、Legal，或 width= 与 height=）").arg(name));
                    // Stores the table's spelling of the matched name, so size=a4 keeps A4.
                    for (const auto &p : papers)
                        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) l.paperName = QString::fromLatin1(p.name);
                    l.paperSize = s;
                }
                if (a.contains(QStringLiteral("orientation"))) {
                    const QString o = a[QStringLiteral("orientation")].value.toLower();
                    if (o == QLatin1String("landscape")) l.landscape = true;
                    else if (o == QLatin1String("portrait")) l.landscape = false;
                    else fail(QStringLiteral("orientation 应为 portrait 或 landscape，而不是 '%1'").arg(o));
                }
                if (a.contains(QStringLiteral("margins"))) {
                    // Margins are left,top,right,bottom, matching the QMarginsF constructor and
                    // the order toText writes.
                    const auto m = numbers(a[QStringLiteral("margins")].value, 4, QStringLiteral("margins"));
                    for (qreal v : m)
                        if (v < 0) fail(QStringLiteral("边距不能小于 0"));
                    l.margins = QMarginsF(m[0], m[1], m[2], m[3]);
                }
            } else if (kw == QLatin1String("font")) {
                if (seenFont) fail(QStringLiteral("\"font\" 出现了两次"));
                if (!l.bands.isEmpty()) fail(QStringLiteral("\"font\" 必须写在各区段之前"));
                seenFont = true;
                const Attrs a = attributes(tokens, 1, {QStringLiteral("family"), QStringLiteral("size")}, kw);
                // family may be omitted, leaving fontFamily empty.
                l.fontFamily = a.value(QStringLiteral("family")).value;
                if (a.contains(QStringLiteral("size"))) {
                    l.fontSize = number(a[QStringLiteral("size")].value, QStringLiteral("字号"));
                    if (l.fontSize <= 0) fail(QStringLiteral("字号必须大于 0"));
                }
            } else if (kw == QLatin1String("band")) {
                positional(1, kw);
                ReportBand b;
                // The line number is kept so check() can point its messages at this band.
                b.sourceLine = lineNo;
                const auto kind = bandKindFromName(tokens[1].value);
                if (!kind) {
                    QStringList names;
                    for (const auto &k : kindNames) names << QString::fromLatin1(k.name);
                    fail(QStringLiteral("未知的区段种类 '%1'（%2）").arg(tokens[1].value, names.join(QStringLiteral(", "))));
                }
                b.kind = *kind;
                const Attrs a = attributes(tokens, 2, {QStringLiteral("height"), QStringLiteral("link"), QStringLiteral("condition"),
                                                       QStringLiteral("newpage"), QStringLiteral("repeat")}, kw);
                // height is required; zero is accepted, only negatives fail.
                if (!a.contains(QStringLiteral("height"))) fail(QStringLiteral("区段 %1 需要 height=").arg(bandKindName(b.kind)));
                b.height = number(a[QStringLiteral("height")].value, QStringLiteral("height"));
                if (b.height < 0) fail(QStringLiteral("区段高度不能小于 0"));
                if (a.contains(QStringLiteral("link"))) {
                    // link=, condition= and repeat= are each limited to certain band kinds here;
                    // check() then requires a link on DetailData and SubDetailData.
                    if (!bandTakesLink(b.kind)) fail(QStringLiteral("只有 MasterData、DetailData 与 SubDetailData 区段可以给出 link="));
                    b.link = a[QStringLiteral("link")].value;
                }
                if (a.contains(QStringLiteral("condition"))) {
                    if (b.kind != BandKind::GroupHeader) fail(QStringLiteral("只有 GroupHeader 区段可以给出 condition="));
                    b.condition = a[QStringLiteral("condition")].value;
                }
                if (a.contains(QStringLiteral("newpage"))) b.newPage = yesNo(a[QStringLiteral("newpage")].value, QStringLiteral("newpage"));
                if (a.contains(QStringLiteral("repeat"))) {
                    if (!bandTakesRepeat(b.kind))
                        fail(QStringLiteral("只有 MasterHeader、DetailHeader 与 SubDetailHeader 区段可以给出 repeat="));
                    b.repeat = yesNo(a[QStringLiteral("repeat")].value, QStringLiteral("repeat"));
                }
                l.bands << b;
            } else if (kw == QLatin1String("text") || kw == QLatin1String("line") || kw == QLatin1String("rect") ||
                       kw == QLatin1String("ellipse") || kw == QLatin1String("picture")) {
                // An object line needs a band above it to belong to.
                if (l.bands.isEmpty()) fail(QStringLiteral("%1 写在了所有区段之前").arg(kw));
                ReportObject o;
                o.sourceLine = lineNo;
                const bool isText = kw == QLatin1String("text");
                positional(isText ? 2 : 1, kw);
                const auto r = numbers(tokens[1].value, 4, kw == QLatin1String("line") ? QStringLiteral("line x1,y1,x2,y2") : kw + QStringLiteral(" x,y,w,h"));
                if (kw == QLatin1String("line")) {
                    o.kind = ReportObject::Line;
                    o.rect = QRectF(QPointF(r[0], r[1]), QPointF(r[2], r[3]));
                } else {
                    // Only the boxed kinds forbid negative width and height.
                    if (r[2] < 0 || r[3] < 0) fail(QStringLiteral("%1：宽度与高度不能小于 0").arg(kw));
                    o.rect = QRectF(r[0], r[1], r[2], r[3]);
                    o.kind = isText ? ReportObject::Text
                           : kw == QLatin1String("rect") ? ReportObject::Rect
                           : kw == QLatin1String("ellipse") ? ReportObject::Ellipse
                                                            : ReportObject::Picture;
                }
                // All kinds but picture take linewidth and color; text adds font, align, wrap,
                // stretch, format, frame and fill; line adds style; rect and ellipse add fill and
                // style; picture replaces the list with field and aspect.
                QStringList allowed{QStringLiteral("linewidth"), QStringLiteral("color")};
                if (isText)
                    allowed << QStringLiteral("font") << QStringLiteral("align") << QStringLiteral("wrap") << QStringLiteral("stretch")
                            << QStringLiteral("format")
                            << QStringLiteral("frame") << QStringLiteral("fill");
                else if (o.kind == ReportObject::Line) allowed << QStringLiteral("style");
                else if (o.kind == ReportObject::Picture) allowed = QStringList{QStringLiteral("field"), QStringLiteral("aspect")};
                else allowed << QStringLiteral("fill") << QStringLiteral("style");
                // The template is stored as written; its brackets are parsed later, in check().
                if (isText) o.text = tokens[2].value;
                // Attributes start after the template for text and after the rectangle for the
                // others.
                const Attrs a = attributes(tokens, isText ? 3 : 2, allowed, kw);
                if (a.contains(QStringLiteral("font"))) parseFont(a[QStringLiteral("font")].value, o);
                if (a.contains(QStringLiteral("align"))) o.align = alignment(a[QStringLiteral("align")].value);
                if (a.contains(QStringLiteral("wrap"))) o.wrap = yesNo(a[QStringLiteral("wrap")].value, QStringLiteral("wrap"));
                if (a.contains(QStringLiteral("stretch"))) o.stretch = yesNo(a[QStringLiteral("stretch")].value, QStringLiteral("stretch"));
                if (a.contains(QStringLiteral("format"))) o.format = a[QStringLiteral("format")].value;
                if (a.contains(QStringLiteral("frame"))) o.frame = frameSides(a[QStringLiteral("frame")].value);
                if (a.contains(QStringLiteral("linewidth"))) {
                    o.lineWidth = number(a[QStringLiteral("linewidth")].value, QStringLiteral("linewidth"));
                    if (o.lineWidth < 0) fail(QStringLiteral("linewidth 不能小于 0"));
                }
                if (a.contains(QStringLiteral("color"))) o.color = colour(a[QStringLiteral("color")].value, QStringLiteral("color"));
                if (a.contains(QStringLiteral("fill"))) o.fill = colour(a[QStringLiteral("fill")].value, QStringLiteral("fill"));
                if (a.contains(QStringLiteral("style"))) o.lineStyle = penStyle(a[QStringLiteral("style")].value);
                // A picture must name field=; check() later verifies that it has a link.field
                // shape.
                if (o.kind == ReportObject::Picture) {
                    if (!a.contains(QStringLiteral("field"))) fail(QStringLiteral("picture 需要 field=<链接.字段>"));
                    o.field = a[QStringLiteral("field")].value;
                    if (a.contains(QStringLiteral("aspect"))) {
                        const QString v = a[QStringLiteral("aspect")].value.toLower();
                        if (v == QLatin1String("keep")) o.keepAspect = true;
                        else if (v == QLatin1String("stretch")) o.keepAspect = false;
                        else fail(QStringLiteral("aspect 应为 keep 或 stretch，而不是 '%1'").arg(v));
                    }
                }
                // The object joins the band most recently appended.
                l.bands.last().objects << o;
            } else {
                fail(QStringLiteral("'%1' 不是语句（report、page、font、band、text、line、rect、ellipse、picture）").arg(head.value));
            }
        }
    } catch (const LineError &e) {
        // lineNo still holds the line being read when fail threw, so the message names the failing
        // line.
        if (error) *error = QStringLiteral("第 %1 行：%2").arg(lineNo).arg(e.text);
        return std::nullopt;
    }
    // Text made only of blank and comment lines never sets seenReport.
    if (!seenReport) {
        if (error) *error = QStringLiteral("报表格式是空的（应以 \"report version=1\" 这一行开头）");
        return std::nullopt;
    }
    const QString problem = l.check();
    if (!problem.isEmpty()) {
        if (error) *error = problem;
        return std::nullopt;
    }
    return l;
}

// Checks the rules that span the whole layout and returns the first problem as a message, or an
// empty string when there is none.
QString ReportLayout::check() const
{
    auto where = [](int line, const QString &what) {
        // Objects and bands read from text name their line; those with a sourceLine of zero or
        // less are named by the given description.
        return line > 0 ? QStringLiteral("第 %1 行：").arg(line) : what + QStringLiteral("：");
    };
    const QSizeF page = pageSize();
    // The page must leave positive width and height inside the margins.
    if (page.width() - margins.left() - margins.right() <= 0 || page.height() - margins.top() - margins.bottom() <= 0)
        return QStringLiteral("边距之内已没有可印的空间");

    // Every kind except GroupHeader and GroupFooter may occur once; this map remembers the band
    // seen for each, pointing into bands.
    QMap<BandKind, const ReportBand *> single;
    int groupHeaders = 0, groupFooters = 0;
    for (const ReportBand &b : bands) {
        const QString bandWhere = where(b.sourceLine, QStringLiteral("区段 ") + bandKindName(b.kind));
        if (b.kind == BandKind::GroupHeader) {
            ++groupHeaders;
            QString why;
            QString cond = b.condition.trimmed();
            // A condition may be written with or without enclosing brackets: [a.b] and a.b parse
            // the same. Only one outer pair is removed.
            if (cond.startsWith(QLatin1Char('[')) && cond.endsWith(QLatin1Char(']'))) cond = cond.mid(1, cond.size() - 2);
            if (cond.isEmpty()) return bandWhere + QStringLiteral("GroupHeader 区段需要 condition=<表达式>");
            ExprPtr e = parseExpression(cond, &why);
            if (!e) return bandWhere + QStringLiteral("condition: ") + why;
            bool agg = false;
            // Walks the whole condition tree looking for a SUM or COUNT call; call names are
            // stored upper case.
            forEachNode(e, [&](ExprNode &n) { agg = agg || (n.type == ExprNode::Call && (n.name == QLatin1String("SUM") || n.name == QLatin1String("COUNT"))); });
            if (agg) return bandWhere + QStringLiteral("分组条件中不能有 SUM 或 COUNT");
        } else if (b.kind == BandKind::GroupFooter) {
            ++groupFooters;
        } else {
            if (single.contains(b.kind))
                return bandWhere + QStringLiteral("已经有一个 %1 区段").arg(bandKindName(b.kind));
            single.insert(b.kind, &b);
        }
        // DetailData and SubDetailData must name a non-blank link; MasterData is not required to
        // here.
        if ((b.kind == BandKind::DetailData || b.kind == BandKind::SubDetailData) && b.link.trimmed().isEmpty())
            return bandWhere + QStringLiteral("%1 区段需要 link=<数据链接>").arg(bandKindName(b.kind));
        int stretching = 0;
        for (const ReportObject &o : b.objects) {
            const QString objWhere = where(o.sourceLine, QStringLiteral("区段 ") + bandKindName(b.kind));
            // A band may hold at most one stretching text, and none when it is a page header or
            // footer, the report title, or a header marked repeat.
            if (o.kind == ReportObject::Text && o.stretch) {
                // those bands print while a page is being begun or ended
                if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter || b.kind == BandKind::ReportTitle || b.repeat)
                    return objWhere + QStringLiteral("可伸展的文字不能放在%2 %1 区段中")
                                          .arg(bandKindName(b.kind), b.repeat ? QStringLiteral("每页重复的") : QString());
                if (++stretching > 1) return objWhere + QStringLiteral("一个区段最多只能有一个可伸展的文字");
            }
            if (o.kind == ReportObject::Picture) {
                // The last dot separates link from field, so cache.emp.photo gives link cache.emp;
                // a dot first or last, as in .x or a., fails.
                const int dot = o.field.lastIndexOf(QLatin1Char('.'));
                if (dot <= 0 || dot == o.field.size() - 1)
                    return objWhere + QStringLiteral("picture 的 field= 应写作 链接.字段，而不是 '%1'").arg(o.field);
            }
            if (o.kind != ReportObject::Text) continue;
            QVector<TextSegment> segs;
            QString why;
            // Template syntax errors are reported with the text object's line.
            if (!parseTextTemplate(o.text, &segs, &why)) return objWhere + why;
            for (const TextSegment &s : segs) {
                bool agg = false;
                // Any SUM or COUNT call in any bracket of the text rejects the object unless the
                // band is one aggregatesAllowed lists.
                forEachNode(s.expr, [&](ExprNode &n) { agg = agg || (n.type == ExprNode::Call && (n.name == QLatin1String("SUM") || n.name == QLatin1String("COUNT"))); });
                if (agg && !aggregatesAllowed(b.kind))
                    return objWhere + QStringLiteral("[%1]：SUM 与 COUNT 只能放在页脚区段、页尾与总计中，不能放在 %2 区段中")
                                          .arg(s.source, bandKindName(b.kind));
            }
        }
    }
    // value() on a missing kind returns nullptr.
    const ReportBand *master = single.value(BandKind::MasterData);
    const ReportBand *detail = single.value(BandKind::DetailData);
    const ReportBand *sub = single.value(BandKind::SubDetailData);
    // Fails when band kind k is present but the data band it depends on is absent.
    auto need = [&](BandKind k, const ReportBand *data, BandKind dataKind) -> QString {
        const ReportBand *b = single.value(k);
        if (b && !data)
            return where(b->sourceLine, QStringLiteral("区段 ") + bandKindName(k)) +
                   QStringLiteral("%1 区段需要一个 %2 区段").arg(bandKindName(k), bandKindName(dataKind));
        return QString();
    };
    // Headers and footers need their own data band, and SubDetailData needs DetailData; the first
    // failure in this order is returned.
    for (const QString &p : {need(BandKind::MasterHeader, master, BandKind::MasterData), need(BandKind::MasterFooter, master, BandKind::MasterData),
                             need(BandKind::DetailHeader, detail, BandKind::DetailData), need(BandKind::DetailFooter, detail, BandKind::DetailData),
                             need(BandKind::SubDetailHeader, sub, BandKind::SubDetailData), need(BandKind::SubDetailFooter, sub, BandKind::SubDetailData),
                             need(BandKind::SubDetailData, detail, BandKind::DetailData)})
        if (!p.isEmpty()) return p;
    // Group bands need a MasterData or DetailData band.
    if (groupHeaders && !master && !detail) return QStringLiteral("分组区段需要一个 MasterData 或 DetailData 区段");
    // Fewer footers than headers is allowed; more is not.
    if (groupFooters > groupHeaders) return QStringLiteral("GroupFooter 区段（%1 个）多于 GroupHeader 区段（%2 个）").arg(groupFooters).arg(groupHeaders);
    // Links compare without regard to case, so Ord and ord count as the same link.
    if (master && detail && master->link.compare(detail->link, Qt::CaseInsensitive) == 0)
        return where(detail->sourceLine, QStringLiteral("区段 DetailData")) + QStringLiteral("明细链接必须与主链接不同");
    // the sub-detail rows are walked under each detail row: its link is a third one
    if (sub && detail && (sub->link.compare(detail->link, Qt::CaseInsensitive) == 0 ||
                          (master && sub->link.compare(master->link, Qt::CaseInsensitive) == 0)))
        return where(sub->sourceLine, QStringLiteral("band SubDetailData")) +
               QStringLiteral("子明细链接必须与明细链接及主链接不同");
    // The report title, page header and page footer must leave printable height between them. With
    // a page height of 297 and top and bottom margins of 10, they must total under 277.
    qreal fixed = 0;
    for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::PageFooter})
        if (const ReportBand *b = single.value(k)) fixed += b->height;
    if (fixed >= page.height() - margins.top() - margins.bottom())
        return QStringLiteral("报表标题、页首与页尾（%1 毫米）之外已没有可印的空间").arg(num(fixed));
    return QString();
}

// Writes the layout in the syntax parse reads: a # comment line, report, page and font lines, then
// each band after a blank line with its objects indented two spaces.
QString ReportLayout::toText() const
{
    QStringList out;
    out << QStringLiteral("# QuorvexERP report layout");
    QString head = QStringLiteral("report version=1");
    // title is written only when set.
    if (!title.isEmpty()) head += QStringLiteral(" title=") + value(title);
    out << head;
    QString page = QStringLiteral("page ");
    // An empty paperName marks a custom size, written as width= and height=.
    if (paperName.isEmpty())
        page += QStringLiteral("width=%1 height=%2").arg(num(paperSize.width()), num(paperSize.height()));
    else
        page += QStringLiteral("size=") + paperName;
    page += QStringLiteral(" orientation=") + (landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    page += QStringLiteral(" margins=%1,%2,%3,%4").arg(num(margins.left()), num(margins.top()), num(margins.right()), num(margins.bottom()));
    out << page;
    // The font line is always written, with the family quoted even when it is empty.
    out << QStringLiteral("font family=%1 size=%2").arg(quote(fontFamily), num(fontSize));
    for (const ReportBand &b : bands) {
        out << QString();
        QString s = QStringLiteral("band %1 height=%2").arg(bandKindName(b.kind), num(b.height));
        if (!b.link.isEmpty()) s += QStringLiteral(" link=") + value(b.link);
        // The condition is always quoted.
        if (!b.condition.isEmpty()) s += QStringLiteral(" condition=") + quote(b.condition);
        if (b.newPage) s += QStringLiteral(" newpage=yes");
        if (b.repeat) s += QStringLiteral(" repeat=yes");
        out << s;
        for (const ReportObject &o : b.objects) {
            QString t = QStringLiteral("  ");
            const QRectF &r = o.rect;
            switch (o.kind) {
            case ReportObject::Text: t += QStringLiteral("text"); break;
            case ReportObject::Line: t += QStringLiteral("line"); break;
            case ReportObject::Rect: t += QStringLiteral("rect"); break;
            case ReportObject::Ellipse: t += QStringLiteral("ellipse"); break;
            case ReportObject::Picture: t += QStringLiteral("picture"); break;
            }
            // Lines write their two end points and every other kind x,y,w,h, mirroring how parse
            // read them.
            if (o.kind == ReportObject::Line)
                t += QStringLiteral(" %1,%2,%3,%4").arg(num(r.left()), num(r.top()), num(r.right()), num(r.bottom()));
            else
                t += QStringLiteral(" %1,%2,%3,%4").arg(num(r.x()), num(r.y()), num(r.width()), num(r.height()));
            if (o.kind == ReportObject::Text) {
                t += QLatin1Char(' ') + quote(o.text);
                // The font attribute is written only when some part is set. Family SimSun, size 0
                // and bold give SimSun,,bold, whose empty size parseFont reads back as 0.
                if (!o.fontFamily.isEmpty() || o.fontSize > 0 || o.bold || o.italic || o.underline) {
                    QString f = o.fontFamily + QLatin1Char(',') + (o.fontSize > 0 ? num(o.fontSize) : QString());
                    if (o.bold) f += QStringLiteral(",bold");
                    if (o.italic) f += QStringLiteral(",italic");
                    if (o.underline) f += QStringLiteral(",underline");
                    t += QStringLiteral(" font=") + quote(f);
                }
                // Left and middle alignment is left out.
                if (o.align != (Qt::AlignLeft | Qt::AlignVCenter)) t += QStringLiteral(" align=") + alignmentName(o.align);
                if (o.wrap) t += QStringLiteral(" wrap=yes");
                if (o.stretch) t += QStringLiteral(" stretch=yes");
                if (!o.format.isEmpty()) t += QStringLiteral(" format=") + quote(o.format);
                if (o.frame) t += QStringLiteral(" frame=") + frameName(o.frame);
            }
            if (o.kind == ReportObject::Picture) {
                t += QStringLiteral(" field=") + value(o.field);
                if (!o.keepAspect) t += QStringLiteral(" aspect=stretch");
            } else {
                // A line width of 0.2 is left out.
                if (o.lineWidth != 0.2) t += QStringLiteral(" linewidth=") + num(o.lineWidth);
                // Black is left out; no colour (invalid) is written as none, which colour() reads
                // back as invalid.
                if (!sameColour(o.color, QColor(Qt::black))) t += QStringLiteral(" color=") + (o.color.isValid() ? colourName(o.color) : QStringLiteral("none"));
                // Fill is written only when valid and never for a line, since parse does not allow
                // fill on a line.
                if (o.fill.isValid() && o.kind != ReportObject::Line) t += QStringLiteral(" fill=") + colourName(o.fill);
                // Style is written only when not solid and never for text, which does not take
                // style=.
                if (o.lineStyle != Qt::SolidLine && o.kind != ReportObject::Text) t += QStringLiteral(" style=") + penStyleName(o.lineStyle);
            }
            out << t;
        }
    }
    // The text ends with a newline.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
