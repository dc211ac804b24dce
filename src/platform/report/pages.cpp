#include "pages.h"
#include "pdftext.h"
#include "printing.h"

#include <sys/runtime.h>

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QtEndian>

#include <bit>
#include <cstring>

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Painter units per millimetre while a page is drawn. A text's font is given its
// exact size in these units (a fraction where it falls between), so text breaks
// into the same lines on the screen and on paper. Tenths of a millimetre keep
// font sizes at a few dozen units: the font engine keeps the glyphs of such sizes,
// where it loads every glyph again for each text at sizes ten times larger.
constexpr qreal Units = 10.0;

QRectF toUnits(const QRectF &r) { return QRectF(r.x() * Units, r.y() * Units, r.width() * Units, r.height() * Units); }
QPointF toUnits(const QPointF &p) { return p * Units; }

QPen itemPen(const PageItem &it)
{
    if (it.penStyle == Qt::NoPen) return QPen(Qt::NoPen);
    QPen pen(it.color);
    pen.setWidthF(it.penWidth * Units);   // 0 stays a cosmetic hairline
    pen.setStyle(it.penStyle);
    pen.setCapStyle(Qt::SquareCap);       // frame lines meet at the corners
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QImage normalised(const QImage &img)
{
    if (img.isNull() || img.format() == QImage::Format_ARGB32) return img;
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The page file is QDataStream's encoding (version Qt_6_0, big-endian, doubles in
// full) of each page and item, written here straight into one buffer: a report's
// pages hold hundreds of thousands of items, and a stream passes every field
// through its device on its own.
class PageEncoder {
public:
    // What was encoded: the buffer is grown ahead and cut to its length once, so a
    // field is one copy into place, not an append of its own.
    QByteArray &finish()
    {
        out_.truncate(len_);
        return out_;
    }
    void reserve(qsizetype n) { out_.resize(n); }
    void u8(quint8 v) { *room(1) = char(v); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void u16(quint16 v) { put(v); }
    void u32(quint32 v) { put(v); }
    void i32(qint32 v) { put(v); }
    void f64(double v) { put(std::bit_cast<quint64>(v)); }
    void size(const QSizeF &z) { f64(z.width()); f64(z.height()); }
    void rect(const QRectF &r) { f64(r.x()); f64(r.y()); f64(r.width()); f64(r.height()); }
    void line(const QLineF &l) { f64(l.x1()); f64(l.y1()); f64(l.x2()); f64(l.y2()); }
    void string(const QString &t)
    {
        if (t.isNull()) return u32(0xffffffffu);
        u32(quint32(t.size()) * 2);
        char *to = room(t.size() * 2);
        const ushort *from = t.utf16();
        for (qsizetype i = 0; i < t.size(); ++i) {
            to[2 * i] = char(from[i] >> 8);
            to[2 * i + 1] = char(from[i] & 0xff);
        }
    }
    void bytes(const QByteArray &b)
    {
        if (b.isNull()) return u32(0xffffffffu);
        u32(quint32(b.size()));
        memcpy(room(b.size()), b.constData(), size_t(b.size()));
    }
    void color(const QColor &c)
    {
        // no colour (no fill, mostly) is the invalid spec, an opaque black; an RGB colour
        // is its spec and its 16-bit channels; any other goes through the stream
        if (!c.isValid()) {
            u8(quint8(QColor::Invalid));
            u16(0xffff);
            for (int k = 0; k < 4; ++k) u16(0);
            return;
        }
        if (c.spec() == QColor::Rgb) {
            const QRgba64 v = c.rgba64();
            u8(quint8(QColor::Rgb));
            u16(v.alpha());
            u16(v.red());
            u16(v.green());
            u16(v.blue());
            u16(0);
            return;
        }
        QByteArray other;
        QDataStream s(&other, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << c;
        memcpy(room(other.size()), other.constData(), size_t(other.size()));
    }
    void item(const PageItem &it)
    {
        u8(quint8(it.kind));
        rect(it.rect);
        line(it.line());
        string(it.text);
        const PageFont &font = it.font();
        string(font.family);
        f64(font.pointSize);
        boolean(font.bold);
        boolean(font.italic);
        boolean(font.underline);
        i32(it.flags);
        color(it.color);
        color(it.fill);
        f64(it.penWidth);
        i32(qint32(it.penStyle));
        QByteArray png;
        if (!it.image().isNull()) {
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            it.image().save(&buf, "PNG");
        }
        bytes(png);
        boolean(it.keepAspect);
        string(it.tag);
        rect(it.cell);
        u8(it.frame);
    }

private:
    template <class T>
    void put(T v)
    {
        qToBigEndian(v, room(sizeof(T)));
    }
    char *room(qsizetype n)
    {
        if (len_ + n > out_.size()) out_.resize(qMax(2 * out_.size(), len_ + n + 4096));
        char *at = out_.data() + len_;
        len_ += n;
        return at;
    }
    QByteArray out_;
    qsizetype len_ = 0;
};

bool readItem(QDataStream &s, PageItem &it, quint16 version)
{
    quint8 kind;
    double size, width;
    qint32 flags, style;
    QByteArray png;
    QLineF line;
    PageFont font;
    s >> kind >> it.rect >> line >> it.text
      >> font.family >> size >> font.bold >> font.italic >> font.underline
      >> flags >> it.color >> it.fill >> width >> style >> png >> it.keepAspect >> it.tag;
    if (version >= 2) s >> it.cell >> it.frame;
    if (s.status() != QDataStream::Ok || kind > PageItem::Image) return false;
    it.kind = PageItem::Kind(kind);
    font.pointSize = size;
    it.setFont(font);
    it.flags = flags;
    it.penWidth = width;
    // a style beyond the pen's own would not survive in the item
    if (style < Qt::NoPen || style > Qt::MPenStyle) return false;
    it.penStyle = Qt::PenStyle(style);
    it.setLine(line);
    it.setImage(QImage());
    if (!png.isEmpty()) {
        QImage img;
        if (!img.loadFromData(png, "PNG")) return false;
        it.setImage(img);
    }
    return true;
}

QPageLayout pageLayoutFor(const PreparedPage &p)
{
    // Printers know a landscape sheet as a portrait size turned round.
    const bool landscape = p.paperSize.width() > p.paperSize.height();
    const QSizeF portrait = landscape ? p.paperSize.transposed() : p.paperSize;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

} // namespace

QString defaultReportFontFamily() { return QStringLiteral("Noto Sans CJK SC"); }

QStringList reportFontFallbacks()
{
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("Droid Sans Fallback")};
}

QFont PageFont::toFont(qreal unitsPerMm) const
{
    QFont f;
    QStringList families;
    families << (family.isEmpty() ? defaultReportFontFamily() : family);
    for (const QString &fb : reportFontFallbacks())
        if (!families.contains(fb, Qt::CaseInsensitive)) families << fb;
    f.setFamilies(families);
    // points to millimetres (1 pt = 25.4 / 72 mm), then to painter units
    f.setPixelSize(qMax(1, qRound(pointSize * 25.4 / 72.0 * unitsPerMm)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Unhinted outlines scale linearly, so a line of text is as wide on paper as in the preview.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

namespace {

// The fonts items were given: a program meets a few dozen, so an item keeps a
// pointer to one of them. They live as long as the program; a layout thread and a
// page file's writer meet them alongside the window thread.
class FontTable {
public:
    static FontTable &instance()
    {
        static FontTable *table = new FontTable;   // never destroyed: items outlive every static
        return *table;
    }
    const PageFont *find(const PageFont &f)
    {
        // the texts of a page mostly follow one another in one font
        static thread_local const PageFont *last = nullptr;
        if (last && same(*last, f)) return last;
        const Key key{f};
        std::lock_guard<std::mutex> lock(m_);
        auto it = fonts_.find(key);
        if (it == fonts_.end()) it = fonts_.emplace(key, std::make_unique<PageFont>(f)).first;
        return last = it->second.get();
    }

private:
    // A family given as empty text and one not given at all are kept apart, as the
    // page file keeps them; a size is told apart by its bits.
    static bool same(const PageFont &a, const PageFont &b)
    {
        return a.family == b.family && a.family.isNull() == b.family.isNull() &&
               std::bit_cast<quint64>(a.pointSize) == std::bit_cast<quint64>(b.pointSize) && a.bold == b.bold &&
               a.italic == b.italic && a.underline == b.underline;
    }
    struct Key {
        PageFont font;
        bool operator==(const Key &o) const { return same(font, o.font); }
    };
    struct Hash {
        size_t operator()(const Key &k) const
        {
            return qHash(k.font.family) ^ (std::hash<quint64>()(std::bit_cast<quint64>(k.font.pointSize)) << 1) ^
                   (size_t(k.font.bold) | size_t(k.font.italic) << 1 | size_t(k.font.underline) << 2 |
                    size_t(k.font.family.isNull()) << 3);
        }
    };
    std::mutex m_;
    std::unordered_map<Key, std::unique_ptr<PageFont>, Hash> fonts_;
};

} // namespace

const PageFont *PageItem::defaultFont()
{
    static const PageFont *font = FontTable::instance().find(PageFont());
    return font;
}

void PageItem::setFont(const PageFont &f) { font_ = FontTable::instance().find(f); }

PageItem::Shape &PageItem::shape()
{
    if (!shape_) shape_ = new Shape;
    else shape_.detach();
    return *shape_;
}

const QLineF &PageItem::line() const
{
    static const QLineF none;
    return shape_ ? shape_->line : none;
}

void PageItem::setLine(const QLineF &l)
{
    // no line at all needs no block; the ends are kept to their bits, as files keep them
    const auto zero = [](qreal v) { return std::bit_cast<quint64>(v) == 0; };
    if (!shape_ && zero(l.x1()) && zero(l.y1()) && zero(l.x2()) && zero(l.y2())) return;
    shape().line = l;
}

const QImage &PageItem::image() const
{
    static const QImage none;
    return shape_ ? shape_->image : none;
}

void PageItem::setImage(const QImage &img)
{
    if (!shape_ && img.isNull()) return;
    shape().image = normalised(img);
}

void PageItem::setText(const QRectF &box, QString t, const PageFont &f, int alignment, const QColor &c)
{
    kind = Text;
    rect = box;
    text = std::move(t);
    setFont(f);
    flags = alignment;
    color = c;
}

PageItem PageItem::makeText(const QRectF &rect, const QString &text, const PageFont &font, int flags, const QColor &color)
{
    PageItem it;
    it.setText(rect, text, font, flags, color);
    return it;
}

PageItem PageItem::makeLine(const QLineF &line, qreal width, const QColor &color, Qt::PenStyle style)
{
    PageItem it;
    it.kind = Line;
    it.setLine(line);
    it.penWidth = width;
    it.color = color;
    it.penStyle = style;
    return it;
}

PageItem PageItem::makeRect(const QRectF &rect, qreal width, const QColor &color, const QColor &fill)
{
    PageItem it;
    it.kind = Rect;
    it.rect = rect;
    it.penWidth = width;
    it.color = color;
    it.fill = fill;
    return it;
}

PageItem PageItem::makeEllipse(const QRectF &rect, qreal width, const QColor &color, const QColor &fill)
{
    PageItem it = makeRect(rect, width, color, fill);
    it.kind = Ellipse;
    return it;
}

PageItem PageItem::makeImage(const QRectF &rect, const QImage &image, bool keepAspect)
{
    PageItem it;
    it.kind = Image;
    it.rect = rect;
    it.setImage(image);
    it.keepAspect = keepAspect;
    return it;
}

bool PageItem::operator==(const PageItem &o) const
{
    return kind == o.kind && rect == o.rect && line() == o.line() && text == o.text && font() == o.font() &&
           flags == o.flags && color == o.color && fill == o.fill && qFuzzyCompare(1 + penWidth, 1 + o.penWidth) &&
           penStyle == o.penStyle && image() == o.image() && keepAspect == o.keepAspect &&
           tag == o.tag && cell == o.cell && frame == o.frame;
}

bool PreparedPages::save(QIODevice *device) const
{
    PageEncoder e;
    qsizetype items = 0;
    for (const PreparedPage &p : pages_) items += p.items.size();
    e.reserve(16 + pages_.size() * 52 + items * 200);
    e.u32(Magic);
    e.u16(Version);
    e.i32(qint32(pages_.size()));
    for (const PreparedPage &p : pages_) {
        e.size(p.paperSize);
        e.f64(p.margins.left());
        e.f64(p.margins.top());
        e.f64(p.margins.right());
        e.f64(p.margins.bottom());
        e.i32(qint32(p.items.size()));
        for (const PageItem &it : p.items) e.item(it);
    }
    const QByteArray &out = e.finish();
    if (device->write(out) != out.size()) {
        error_ = QStringLiteral("无法写入报表页面：%1").arg(device->errorString());
        return false;
    }
    return true;
}

bool PreparedPages::saveToFile(const QString &path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        error_ = Printing::fileFailureText(path, f.errorString());
        return false;
    }
    if (!save(&f)) return false;
    if (!f.commit()) {
        error_ = Printing::fileFailureText(path, f.errorString());
        return false;
    }
    return true;
}

bool PreparedPages::load(QIODevice *device)
{
    QDataStream s(device);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 n = 0;
    s >> magic;
    if (s.status() != QDataStream::Ok || magic != Magic) {
        error_ = QStringLiteral("这不是报表页面文件");
        return false;
    }
    s >> version;
    if (s.status() != QDataStream::Ok || version == 0 || version > Version) {
        error_ = QStringLiteral("报表页面文件的格式版本 %1 太新，无法读取（本程序最多读取版本 %2）")
                     .arg(version).arg(Version);
        return false;
    }
    s >> n;
    if (s.status() != QDataStream::Ok || n < 0) {
        error_ = QStringLiteral("报表页面文件已损坏");
        return false;
    }
    QVector<PreparedPage> pages;
    for (qint32 i = 0; i < n; ++i) {
        PreparedPage p;
        qreal l, t, r, b;
        qint32 items = 0;
        s >> p.paperSize >> l >> t >> r >> b >> items;
        if (s.status() != QDataStream::Ok || items < 0) {
            error_ = QStringLiteral("报表页面文件已损坏");
            return false;
        }
        p.margins = QMarginsF(l, t, r, b);
        for (qint32 k = 0; k < items; ++k) {
            PageItem it;
            if (!readItem(s, it, version)) {
                error_ = QStringLiteral("报表页面文件已损坏（第 %1 页）").arg(i + 1);
                return false;
            }
            p.items.append(it);
        }
        pages.append(p);
    }
    pages_ = pages;
    error_.clear();
    return true;
}

bool PreparedPages::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), QFileInfo::exists(path) ? f.errorString() : QStringLiteral("文件不存在。"));
        return false;
    }
    return load(&f);
}

namespace {

// Making a QFont and matching it is much of what a text costs to draw: each font
// of a page is made once.
class FontCache {
public:
    // `dpi`: the device's resolution, which turns a font's point size into its
    // size on the device before the painter's scale applies.
    explicit FontCache(int dpi) : dpi_(dpi > 0 ? dpi : 72) {}
    const QFont &get(const PageFont &f)
    {
        if (last_ >= 0 && entries_[last_].first == f) return entries_[last_].second;
        for (int i = 0; i < int(entries_.size()); ++i)
            if (entries_[i].first == f) return entries_[last_ = i].second;
        QFont font = f.toFont(Units);
        // points to millimetres to painter units, exactly
        font.setPointSizeF(qMax<qreal>(0.01, f.pointSize * 25.4 / 72.0 * Units * 72.0 / dpi_));
        entries_.emplace_back(f, font);
        return entries_[last_ = int(entries_.size()) - 1].second;
    }

private:
    int dpi_;
    std::deque<std::pair<PageFont, QFont>> entries_;   // entries stay where they are as more come
    int last_ = -1;
};

// The frames of a page's cells, drawn together with one pen: on a PDF each change
// of pen between a text and its frame costs as much as the drawing. A frame goes on
// the paper before anything that could cover it or differs in pen.
class Frames {
public:
    explicit Frames(QPainter *painter) : painter_(painter) {}
    ~Frames() { flush(); }
    void add(const PageItem &it, const QRectF &box)
    {
        if (!rects_.isEmpty() || !lines_.isEmpty())
            if (!qFuzzyCompare(1 + width_, 1 + it.penWidth)) flush();
        width_ = it.penWidth;
        if (it.frame == PageItem::FrameAll) {
            rects_ << box;
            return;
        }
        if (it.frame & PageItem::FrameLeft) lines_ << QLineF(box.topLeft(), box.bottomLeft());
        if (it.frame & PageItem::FrameTop) lines_ << QLineF(box.topLeft(), box.topRight());
        if (it.frame & PageItem::FrameRight) lines_ << QLineF(box.topRight(), box.bottomRight());
        if (it.frame & PageItem::FrameBottom) lines_ << QLineF(box.bottomLeft(), box.bottomRight());
    }
    void flush()
    {
        if (rects_.isEmpty() && lines_.isEmpty()) return;
        QPen pen(Qt::black);
        pen.setWidthF(width_ * Units);        // 0 stays a cosmetic hairline
        pen.setCapStyle(Qt::SquareCap);       // sides meet at the corners
        pen.setJoinStyle(Qt::MiterJoin);
        painter_->setPen(pen);
        painter_->setBrush(Qt::NoBrush);
        if (!rects_.isEmpty()) painter_->drawRects(rects_.constData(), int(rects_.size()));
        if (!lines_.isEmpty()) painter_->drawLines(lines_.constData(), int(lines_.size()));
        rects_.clear();
        lines_.clear();
    }

private:
    QPainter *painter_;
    qreal width_ = 0;
    QVector<QRectF> rects_;
    QVector<QLineF> lines_;
};

} // namespace

void PreparedPages::renderPage(QPainter *painter, const PreparedPage &page, const QRectF &target)
{
    if (page.paperSize.isEmpty() || target.isEmpty()) return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter->translate(target.topLeft());
    painter->scale(target.width() / (page.paperSize.width() * Units), target.height() / (page.paperSize.height() * Units));
    FontCache fonts(painter->device() ? painter->device()->logicalDpiY() : 72);
    const QFont *current = nullptr;     // the painter's font, as the cache holds it
    Frames frames(painter);
    for (const PageItem &it : page.items) {
        // texts never reach their cell's frame; anything else may cover a frame
        if (it.kind != PageItem::Text || it.fill.isValid()) frames.flush();
        switch (it.kind) {
        case PageItem::Text: {
            const QRectF r = toUnits(it.rect);
            const QRectF box = it.cell.isNull() ? r : toUnits(it.cell);
            if (it.fill.isValid()) painter->fillRect(box, it.fill);
            if (!it.text.isEmpty()) {
                const QFont &font = fonts.get(it.font());
                if (current != &font) {
                    painter->setFont(font);
                    current = &font;
                }
                painter->setPen(it.color);
                // without Qt::TextDontClip the painter clips to the box itself, and
                // only a text that reaches out of it
                painter->drawText(r, it.flags & ~int(Qt::TextDontClip), it.text);
            }
            if (it.frame) frames.add(it, box);
            break;
        }
        case PageItem::Line:
            painter->setPen(itemPen(it));
            painter->drawLine(QLineF(toUnits(it.line().p1()), toUnits(it.line().p2())));
            break;
        case PageItem::Rect:
        case PageItem::Ellipse:
            painter->setPen(itemPen(it));
            painter->setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            if (it.kind == PageItem::Rect) painter->drawRect(toUnits(it.rect));
            else painter->drawEllipse(toUnits(it.rect));
            painter->setBrush(Qt::NoBrush);
            break;
        case PageItem::Image: {
            const QImage &image = it.image();
            if (image.isNull()) break;
            QRectF r = toUnits(it.rect);
            if (it.keepAspect) {
                QSizeF s = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                r = QRectF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
            }
            painter->drawImage(r, image);
            break;
        }
        }
    }
    frames.flush();
    painter->restore();
}

namespace {

// Qt's PDF writer (which also makes a printer's job here) takes two buffers for each
// page it compresses, one of 10 MB and one of 16 MB. The allocator would hand them
// back to the system after every page and have them faulted in afresh for the next,
// which costs more than drawing the page: blocks up to 24 MB come from the heap, and
// up to 64 MB left free at its top stay there for the next page.
void keepPdfPageBuffers()
{
#if defined(__GLIBC__)
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 24 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)kept;
#endif
}

// Draws pages first..last onto a paged device, each on its own paper with the origin
// at the paper's corner, `copies` times over; a PDF file's text layer learns from
// every page drawn.
bool paintPages(const QVector<PreparedPage> &pages, QPagedPaintDevice *device, int first, int last, int copies,
                PdfTextLayer *text, QString *error)
{
    device->setPageLayout(pageLayoutFor(pages.at(first - 1)));
    keepPdfPageBuffers();
    QPainter painter;
    if (!painter.begin(device)) {
        auto *printer = dynamic_cast<QPrinter *>(device);
        *error = printer ? Printing::openFailureText(printer) : QStringLiteral("无法列印：输出设备无法打开。");
        return false;
    }
    bool firstPage = true;
    for (int c = 0; c < copies; ++c) {
        for (int i = first; i <= last; ++i) {
            const PreparedPage &p = pages.at(i - 1);
            if (!firstPage) {
                device->setPageLayout(pageLayoutFor(p));
                device->newPage();
            }
            firstPage = false;
            // the painter's origin is the paper's corner (no margins), in device pixels
            const qreal pxPerMm = device->logicalDpiX() / 25.4;
            const qreal pyPerMm = device->logicalDpiY() / 25.4;
            const QRectF target(0, 0, p.paperSize.width() * pxPerMm, p.paperSize.height() * pyPerMm);
            PreparedPages::renderPage(&painter, p, target);
            if (text) text->addPage(p, target);
        }
    }
    painter.end();
    // the page buffers kept for the next page are not needed once the print is done
    Runtime::ReturnFreedMemorySoon();
    return true;
}

} // namespace

bool PreparedPages::paint(QPagedPaintDevice *device, int first, int last) const
{
    if (pages_.isEmpty()) {
        error_ = QStringLiteral("没有可列印的报表页面。");
        return false;
    }
    first = qBound(1, first, int(pages_.size()));
    last = last <= 0 ? int(pages_.size()) : qBound(first, last, int(pages_.size()));
    // a printer that writes a PDF file gets the file's text layer mended
    QString pdf;
    const bool toPdf = PdfTextLayer::writesPdfFile(device, &pdf);
    PdfTextLayer text(device);
    if (!paintPages(pages_, device, first, last, 1, toPdf ? &text : nullptr, &error_)) return false;
    return !toPdf || text.repair(pdf, &error_);
}

bool PreparedPages::print(QPrinter *printer) const
{
    printer->setFullPage(true);
    const int from = printer->fromPage() > 0 ? printer->fromPage() : 1;
    const int to = printer->toPage() > 0 ? printer->toPage() : int(pages_.size());
    if (pages_.isEmpty()) {
        error_ = QStringLiteral("没有可列印的报表页面。");
        return false;
    }
    // A printer that cannot make copies itself gets the pages repeated.
    const int copies = printer->supportsMultipleCopies() ? 1 : qMax(1, printer->copyCount());
    const int first = qBound(1, from, int(pages_.size())), last = qBound(first, to, int(pages_.size()));
    QString pdf;
    const bool toPdf = PdfTextLayer::writesPdfFile(printer, &pdf);
    PdfTextLayer text(printer);
    if (!paintPages(pages_, printer, first, last, copies, toPdf ? &text : nullptr, &error_)) return false;
    return !toPdf || text.repair(pdf, &error_);
}

bool PreparedPages::printToPdf(const QString &path, const QString &title) const
{
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("QuorvexERP"));
    writer.setResolution(600);
    if (pages_.isEmpty()) {
        error_ = QStringLiteral("没有可列印的报表页面。");
        return false;
    }
    PdfTextLayer text(&writer);
    // with pages to write, only the file can have failed
    if (!paintPages(pages_, &writer, 1, int(pages_.size()), 1, &text, &error_)) {
        error_ = Printing::fileFailureText(path);
        return false;
    }
    if (!QFile::exists(path)) {
        error_ = Printing::fileFailureText(path);
        return false;
    }
    return text.repair(path, &error_);
}
