#include "wpdocument.h"

#include <libodfgen/libodfgen.hxx>
#include <librevenge/librevenge.h>
#include <zip.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>

#include <deque>
#include <memory>
#include <string>

namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;
using librevenge::RVNGString;

// One XML stream of the package, as the generator hands its elements over.
class XmlStream : public OdfDocumentHandler {
public:
    void startDocument() override { xml_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }
    void endDocument() override {}
    void startElement(const char *name, const RVNGPropertyList &attributes) override
    {
        xml_ += '<';
        xml_ += name;
        RVNGPropertyList::Iter i(attributes);
        for (i.rewind(); i.next();) {
            if (i.child()) continue;
            xml_ += ' ';
            xml_ += i.key();
            xml_ += "=\"";
            xml_ += RVNGString::escapeXML(i()->getStr()).cstr();
            xml_ += '"';
        }
        xml_ += '>';
    }
    void endElement(const char *name) override
    {
        xml_ += "</";
        xml_ += name;
        xml_ += '>';
    }
    void characters(const RVNGString &text) override
    {
        RVNGString escaped;
        escaped.appendEscapedXML(text);
        xml_ += escaped.cstr();
    }
    const std::string &xml() const { return xml_; }

private:
    std::string xml_;
};

double inch(qreal mm) { return mm / 25.4; }
RVNGString utf8(const QString &s) { return RVNGString(s.toUtf8().constData()); }
RVNGString colour(const QColor &c) { return utf8(c.name(QColor::HexRgb)); }

// Where an item of page `page` is anchored: to the page itself, at a position
// measured from the paper's corner, with everything else on the page running
// through it.
void anchor(RVNGPropertyList &p, int page, bool behind)
{
    p.insert("text:anchor-type", "page");
    p.insert("text:anchor-page-number", page);
    p.insert("style:wrap", "run-through");
    p.insert("style:run-through", behind ? "background" : "foreground");
}

void box(RVNGPropertyList &p, const QRectF &r)
{
    p.insert("svg:x", inch(r.x()));
    p.insert("svg:y", inch(r.y()));
    p.insert("svg:width", inch(r.width()));
    p.insert("svg:height", inch(r.height()));
}

// The outline a line or shape is drawn with; widths in millimetres, 0 a hairline.
void stroke(RVNGPropertyList &style, const QColor &c, qreal width, Qt::PenStyle pen)
{
    if (pen == Qt::NoPen) {
        style.insert("draw:stroke", "none");
        return;
    }
    style.insert("svg:stroke-color", colour(c));
    style.insert("svg:stroke-width", inch(width));
    if (pen == Qt::SolidLine) {
        style.insert("draw:stroke", "solid");
        return;
    }
    // dashes in multiples of the line's width, as the printer draws them
    const qreal unit = qMax<qreal>(width, 0.2);
    style.insert("draw:stroke", "dash");
    style.insert("draw:style", "rect");
    const bool dots = pen == Qt::DotLine;
    style.insert("draw:dots1", 1);
    style.insert("draw:dots1-length", inch((dots ? 1 : 4) * unit));
    if (pen == Qt::DashDotLine || pen == Qt::DashDotDotLine) {
        style.insert("draw:dots2", pen == Qt::DashDotLine ? 1 : 2);
        style.insert("draw:dots2-length", inch(unit));
    }
    style.insert("draw:distance", inch(2 * unit));
}

// A text's frame: its box on the page, widened on the side(s) its alignment leaves
// free to hold the text as the page prints it, with room for a word processor's
// own rounding (a frame too narrow breaks a line the page prints whole, and cuts
// what no longer fits).
QRectF frameFor(const PageItem &it)
{
    qreal widest = 0;
    // a text the page breaks into lines itself keeps its box's width
    if (!(it.flags & Qt::TextWordWrap))
        for (const QString &line : it.text.split(QLatin1Char('\n')))
            widest = qMax(widest, printedTextWidth(it.font(), QString(line).remove(QLatin1Char('\r'))));
    const qreal extra = qMax(it.rect.width(), widest) + frameAllowance(it.font()) - it.rect.width();
    QRectF r = it.rect;
    const int h = it.flags & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight) r.setLeft(r.left() - extra);
    else if (h & Qt::AlignHCenter) r.adjust(-extra / 2, 0, extra / 2, 0);
    else r.setRight(r.right() + extra);
    return r;
}

class PageWriter {
public:
    PageWriter(OdtGenerator &g, int page) : g_(g), page_(page) {}

    void item(const PageItem &it)
    {
        switch (it.kind) {
        case PageItem::Text: text(it); break;
        case PageItem::Line: line(it.line(), it.color, it.penWidth, it.penStyle); break;
        case PageItem::Rect: shape(it, false); break;
        case PageItem::Ellipse: shape(it, true); break;
        case PageItem::Image: image(it); break;
        }
    }

private:
    void line(const QLineF &l, const QColor &c, qreal width, Qt::PenStyle pen)
    {
        if (pen == Qt::NoPen) return;
        RVNGPropertyList style;
        stroke(style, c, width, pen);
        anchor(style, page_, true);
        g_.defineGraphicStyle(style);
        RVNGPropertyListVector points;
        for (const QPointF &pt : {l.p1(), l.p2()}) {
            RVNGPropertyList p;
            p.insert("svg:x", inch(pt.x()));
            p.insert("svg:y", inch(pt.y()));
            points.append(p);
        }
        RVNGPropertyList p;
        p.insert("svg:points", points);
        anchor(p, page_, true);
        g_.drawPolyline(p);
    }

    void filledBox(const QRectF &r, const QColor &fill, const QColor &outline, qreal width, Qt::PenStyle pen, bool ellipse)
    {
        RVNGPropertyList style;
        stroke(style, outline, width, pen);
        if (fill.isValid()) {
            style.insert("draw:fill", "solid");
            style.insert("draw:fill-color", colour(fill));
        } else {
            style.insert("draw:fill", "none");
        }
        anchor(style, page_, true);
        g_.defineGraphicStyle(style);
        RVNGPropertyList p;
        anchor(p, page_, true);
        if (ellipse) {
            p.insert("svg:cx", inch(r.center().x()));
            p.insert("svg:cy", inch(r.center().y()));
            p.insert("svg:rx", inch(r.width() / 2));
            p.insert("svg:ry", inch(r.height() / 2));
            g_.drawEllipse(p);
        } else {
            box(p, r);
            g_.drawRectangle(p);
        }
    }

    void shape(const PageItem &it, bool ellipse)
    {
        filledBox(it.rect, it.fill, it.color, it.penWidth, it.penStyle, ellipse);
    }

    void text(const PageItem &it)
    {
        const QRectF cell = it.cell.isNull() ? it.rect : it.cell;
        if (it.fill.isValid()) filledBox(cell, it.fill, QColor(), 0, Qt::NoPen, false);
        if (!it.text.isEmpty()) {
            RVNGPropertyList frame;
            anchor(frame, page_, false);
            box(frame, frameFor(it));
            // the frame is the text's box and nothing more: no border, no padding, no
            // least width of its own
            frame.insert("fo:min-width", 0.0);
            frame.insert("fo:min-height", inch(it.rect.height()));
            for (const char *side : {"fo:padding-top", "fo:padding-bottom", "fo:padding-left", "fo:padding-right"})
                frame.insert(side, 0.0);
            frame.insert("draw:stroke", "none");
            // A frame without a fill the word processor takes for one of the page's
            // colour, and it paints no frame beneath it where it lies: a frame widened
            // over its neighbour's would cut off the neighbour's last figure, or the
            // first stroke of a "页". A fill wholly clear leaves what lies beneath.
            frame.insert("draw:fill", "solid");
            frame.insert("draw:fill-color", "#ffffff");
            frame.insert("draw:opacity", 0.0, librevenge::RVNG_PERCENT);
            const int v = it.flags & Qt::AlignVertical_Mask;
            frame.insert("draw:textarea-vertical-align", v & Qt::AlignVCenter ? "middle" : v & Qt::AlignBottom ? "bottom" : "top");
            g_.openFrame(frame);
            g_.openTextBox(RVNGPropertyList());
            const int h = it.flags & Qt::AlignHorizontal_Mask;
            const char *align = h & Qt::AlignRight ? "end" : h & Qt::AlignHCenter ? "center" : "start";
            RVNGPropertyList span;
            // the families the page prints with, for Latin and for Chinese characters,
            // each at the text's size and weight
            const PrintedFamilies families = printedFamilies(it.font());
            span.insert("style:font-name", utf8(families.latin));
            span.insert("style:font-name-asian", utf8(families.chinese));
            span.insert("style:font-name-complex", utf8(families.latin));
            for (const char *size : {"fo:font-size", "style:font-size-asian", "style:font-size-complex"})
                span.insert(size, it.font().pointSize, librevenge::RVNG_POINT);
            if (it.font().bold)
                for (const char *weight : {"fo:font-weight", "style:font-weight-asian", "style:font-weight-complex"})
                    span.insert(weight, "bold");
            if (it.font().italic)
                for (const char *style : {"fo:font-style", "style:font-style-asian", "style:font-style-complex"})
                    span.insert(style, "italic");
            if (it.font().underline) {
                span.insert("style:text-underline-type", "single");
                span.insert("style:text-underline-style", "solid");
            }
            span.insert("fo:color", colour(it.color));
            for (const QString &l : it.text.split(QLatin1Char('\n'))) {
                RVNGPropertyList para;
                para.insert("fo:text-align", align);
                para.insert("fo:margin-top", 0.0);
                para.insert("fo:margin-bottom", 0.0);
                para.insert("fo:margin-left", 0.0);
                para.insert("fo:margin-right", 0.0);
                g_.openParagraph(para);
                g_.openSpan(span);
                QString t = l;
                t.remove(QLatin1Char('\r'));
                // tabs and runs of blanks keep their width
                const QStringList parts = t.split(QLatin1Char('\t'));
                for (int i = 0; i < parts.size(); ++i) {
                    if (i) g_.insertTab();
                    writeSpaced(parts[i]);
                }
                g_.closeSpan();
                g_.closeParagraph();
            }
            g_.closeTextBox();
            g_.closeFrame();
        }
        if (it.frame) {
            const QColor black(Qt::black);
            if (it.frame & PageItem::FrameLeft) line(QLineF(cell.topLeft(), cell.bottomLeft()), black, it.penWidth, Qt::SolidLine);
            if (it.frame & PageItem::FrameTop) line(QLineF(cell.topLeft(), cell.topRight()), black, it.penWidth, Qt::SolidLine);
            if (it.frame & PageItem::FrameRight) line(QLineF(cell.topRight(), cell.bottomRight()), black, it.penWidth, Qt::SolidLine);
            if (it.frame & PageItem::FrameBottom) line(QLineF(cell.bottomLeft(), cell.bottomRight()), black, it.penWidth, Qt::SolidLine);
        }
    }

    // Text with every blank written as a space of its own, so a word processor
    // keeps runs of blanks as the page shows them.
    void writeSpaced(const QString &t)
    {
        QString run;
        for (const QChar ch : t) {
            if (ch == QLatin1Char(' ')) {
                if (!run.isEmpty()) g_.insertText(utf8(run));
                run.clear();
                g_.insertSpace();
            } else {
                run += ch;
            }
        }
        if (!run.isEmpty()) g_.insertText(utf8(run));
    }

    void image(const PageItem &it)
    {
        if (it.image().isNull()) return;
        QRectF r = it.rect;
        if (it.keepAspect) {
            const QSizeF s = QSizeF(it.image().size()).scaled(r.size(), Qt::KeepAspectRatio);
            r = QRectF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
        }
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        it.image().save(&buf, "PNG");
        RVNGPropertyList frame;
        anchor(frame, page_, true);
        box(frame, r);
        frame.insert("fo:min-width", 0.0);
        frame.insert("draw:stroke", "none");
        frame.insert("draw:fill", "none");
        g_.openFrame(frame);
        RVNGPropertyList pic;
        pic.insert("librevenge:mime-type", "image/png");
        pic.insert("office:binary-data",
                   librevenge::RVNGBinaryData(reinterpret_cast<const unsigned char *>(png.constData()), png.size()));
        g_.insertBinaryObject(pic);
        g_.closeFrame();
    }

    OdtGenerator &g_;
    int page_;
};

} // namespace

namespace {

// A font as the page prints it: its families, and its measure in hundredths of a
// point (unhinted outlines scale linearly). A report has few fonts: each is matched
// once.
struct PrintedFont {
    PageFont font;
    PrintedFamilies families;
    QFontMetricsF metrics;
};

const PrintedFont &printedFont(const PageFont &font)
{
    thread_local std::deque<PrintedFont> known;
    for (const PrintedFont &p : known)
        if (p.font == font) return p;
    if (known.size() > 64) known.clear();
    const QFont f = font.toFont(10);
    const QRawFont latin = QRawFont::fromFont(f, QFontDatabase::Latin);
    const QRawFont chinese = QRawFont::fromFont(f, QFontDatabase::SimplifiedChinese);
    PrintedFamilies families;
    families.latin = latin.isValid() ? latin.familyName() : QFontInfo(f).family();
    families.chinese = chinese.isValid() ? chinese.familyName() : families.latin;
    QFont measured = font.toFont(1);
    measured.setPixelSize(qMax(1, qRound(font.pointSize * 100)));
    known.push_back({font, families, QFontMetricsF(measured)});
    return known.back();
}

} // namespace

PrintedFamilies printedFamilies(const PageFont &font) { return printedFont(font).families; }

qreal printedTextWidth(const PageFont &font, const QString &line)
{
    return printedFont(font).metrics.horizontalAdvance(line) / 100.0 * 25.4 / 72.0;
}

qreal frameAllowance(const PageFont &font) { return font.pointSize * 25.4 / 72.0 / 2; }

namespace {

bool fail(QString *error, const QString &text)
{
    if (error) *error = text;
    return false;
}

} // namespace

bool writeWordProcessorDocument(const PreparedPages &pages, const QString &path, const QString &title, QString *error)
{
    if (pages.isEmpty()) return fail(error, QStringLiteral("没有已准备好的页面"));
    XmlStream content, styles, meta, manifest;
    {
        OdtGenerator g;
        g.addDocumentHandler(&content, ODF_CONTENT_XML);
        g.addDocumentHandler(&styles, ODF_STYLES_XML);
        g.addDocumentHandler(&meta, ODF_META_XML);
        g.addDocumentHandler(&manifest, ODF_MANIFEST_XML);
        RVNGPropertyList info;
        if (!title.isEmpty()) info.insert("dc:title", utf8(title));
        info.insert("meta:generator", "QuorvexERP");
        g.setDocumentMetaData(info);
        g.startDocument(RVNGPropertyList());
        int i = 0;
        while (i < pages.count()) {
            // consecutive pages on one paper share one page style
            const PreparedPage &first = pages.page(i);
            int n = 1;
            while (i + n < pages.count() && pages.page(i + n).paperSize == first.paperSize) ++n;
            RVNGPropertyList span;
            span.insert("fo:page-width", inch(first.paperSize.width()));
            span.insert("fo:page-height", inch(first.paperSize.height()));
            span.insert("style:print-orientation",
                        first.paperSize.width() > first.paperSize.height() ? "landscape" : "portrait");
            for (const char *side : {"fo:margin-left", "fo:margin-right", "fo:margin-top", "fo:margin-bottom"})
                span.insert(side, 0.0);
            span.insert("librevenge:num-pages", n);
            g.openPageSpan(span);
            for (int k = 0; k < n; ++k, ++i) {
                // an empty paragraph on each page holds the page's anchored items
                RVNGPropertyList para;
                if (k > 0) para.insert("fo:break-before", "page");
                g.openParagraph(para);
                PageWriter w(g, i + 1);
                for (const PageItem &it : pages.page(i).items) w.item(it);
                g.closeParagraph();
            }
            g.closePageSpan();
        }
        g.endDocument();
    }

    // The package: the media type first and unpacked, as readers look for it.
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir(dir).exists()) return fail(error, QStringLiteral("无法写入 %1：文件夹不存在").arg(path));
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return fail(error, QStringLiteral("无法写入 %1：%2").arg(path, why));
    }
    static const std::string mimetype = "application/vnd.oasis.opendocument.text";
    const struct { const char *name; const std::string *data; bool stored; } parts[] = {
        {"mimetype", &mimetype, true},
        {"content.xml", &content.xml(), false},
        {"styles.xml", &styles.xml(), false},
        {"meta.xml", &meta.xml(), false},
        {"META-INF/manifest.xml", &manifest.xml(), false},
    };
    for (const auto &part : parts) {
        zip_source_t *src = zip_source_buffer(zip, part.data->data(), part.data->size(), 0);
        const zip_int64_t index = src ? zip_file_add(zip, part.name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src) zip_source_free(src);
            const QString why = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            return fail(error, QStringLiteral("无法写入 %1：%2").arg(path, why));
        }
        zip_set_file_compression(zip, zip_uint64_t(index), part.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // the archive is written to a temporary file and moved over the name on close
    if (zip_close(zip) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        return fail(error, QStringLiteral("无法写入 %1：%2").arg(path, why));
    }
    return true;
}
