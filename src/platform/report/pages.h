#pragma once
// Prepared pages: what a layout engine produces and what the preview, the printer,
// the PDF writer and the page files consume. A page is a display list in
// millimetres measured from the paper's top-left corner; nothing here knows about
// bands, data or expressions, so every layout engine of the program can fill it.
//
// Page files: a QDataStream written with Qt_6_0 rules, starting with the magic
// "QXPG" (0x51585047) and a format version (currently 2; version 1 files, whose
// texts carry no frame, still load), then the page count and each page with its
// paper size, margins and items.

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSharedData>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

class QFont;
class QIODevice;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

// The family a report text gets when its layout names none; it holds the Chinese
// glyphs every document prints.
QString defaultReportFontFamily();
// The families asked for after a text's own, so Chinese text finds glyphs whatever
// family a layout names.
QStringList reportFontFallbacks();

// A text's font as the page keeps it: sizes in points, so a page reads the same on
// the screen, the printer and in a file.
struct PageFont {
    QString family;                 // empty: the default family
    qreal pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // A font for drawing at `unitsPerMm` painter units per millimetre.
    QFont toFont(qreal unitsPerMm) const;
    bool operator==(const PageFont &o) const = default;
};

// A report holds one item for every text it prints, often a hundred thousand and
// more: an item keeps inline what a text uses, its font as one of the few fonts
// the program has met (shared, never freed), and a line's ends or a picture in a
// block of their own that text items go without.
struct PageItem {
    enum Kind : quint8 { Text, Line, Rect, Ellipse, Image };
    enum FrameSide : quint8 { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

    Kind kind = Text;
    quint8 frame = 0;               // FrameSide bits
    bool keepAspect = true;         // Image: fit inside the box without distortion
    Qt::PenStyle penStyle : 8 = Qt::SolidLine;  // Qt::NoPen: no outline (Rect, Ellipse)
    int flags = Qt::AlignLeft | Qt::AlignTop;  // Text: Qt::Alignment, optionally Qt::TextWordWrap
    QRectF rect;                    // Text, Rect, Ellipse, Image: the box (mm)
    // Text: a framed cell in one item. The cell's box (empty: the text's own box)
    // takes the fill, then the text, then the black frame sides (penWidth wide).
    QRectF cell;
    QString text;                   // Text
    QColor color = Qt::black;       // text colour, or the outline's colour
    QColor fill;                    // the brush behind the item; invalid: none
    qreal penWidth = 0.2;           // outline or line width (mm); 0: a hairline
    QString tag;                    // free for an engine to find an item again

    const PageFont &font() const { return *font_; }   // Text
    void setFont(const PageFont &font);
    const QLineF &line() const;                       // Line: from p1 to p2 (mm)
    void setLine(const QLineF &line);
    const QImage &image() const;                      // Image, kept as ARGB32
    void setImage(const QImage &image);

    // Makes this a text item; a page of hundreds fills them in their place this way.
    void setText(const QRectF &rect, QString text, const PageFont &font, int flags, const QColor &color);
    static PageItem makeText(const QRectF &rect, const QString &text, const PageFont &font,
                             int flags = Qt::AlignLeft | Qt::AlignVCenter, const QColor &color = Qt::black);
    static PageItem makeLine(const QLineF &line, qreal width = 0.2, const QColor &color = Qt::black,
                             Qt::PenStyle style = Qt::SolidLine);
    static PageItem makeRect(const QRectF &rect, qreal width = 0.2, const QColor &color = Qt::black,
                             const QColor &fill = QColor());
    static PageItem makeEllipse(const QRectF &rect, qreal width = 0.2, const QColor &color = Qt::black,
                                const QColor &fill = QColor());
    static PageItem makeImage(const QRectF &rect, const QImage &image, bool keepAspect = true);

    bool operator==(const PageItem &o) const;
    bool operator!=(const PageItem &o) const { return !(*this == o); }

private:
    struct Shape : QSharedData {
        QLineF line;
        QImage image;
    };
    Shape &shape();
    static const PageFont *defaultFont();
    const PageFont *font_ = defaultFont();
    QExplicitlySharedDataPointer<Shape> shape_;   // Line, Image; null: no line, no picture
};

// Every member moves as plain bytes (Qt's own texts, colours and shared pointers
// do), so a page's list of items grows and shrinks by moving its block.
Q_DECLARE_TYPEINFO(PageItem, Q_RELOCATABLE_TYPE);

struct PreparedPage {
    QSizeF paperSize{210, 297};     // mm, as the paper lies: landscape is wider than tall
    QMarginsF margins;              // mm; the layout's margins, kept for the printer set-up
    QVector<PageItem> items;

    bool operator==(const PreparedPage &o) const = default;
};

class PreparedPages {
public:
    static constexpr quint32 Magic = 0x51585047;   // "QXPG"
    static constexpr quint16 Version = 2;

    int count() const { return pages_.size(); }
    bool isEmpty() const { return pages_.isEmpty(); }
    const PreparedPage &page(int index) const { return pages_.at(index); }
    PreparedPage &page(int index) { return pages_[index]; }
    const QVector<PreparedPage> &pages() const { return pages_; }
    void append(const PreparedPage &p) { pages_.append(p); }
    void clear() { pages_.clear(); }

    // Page files. A failed load leaves the pages as they were; errorText() says why.
    bool save(QIODevice *device) const;
    bool saveToFile(const QString &path) const;
    bool load(QIODevice *device);
    bool loadFromFile(const QString &path);
    QString errorText() const { return error_; }

    // Draws a page so that its paper fills `target`, given in the painter's current
    // coordinates; any scale works, text wraps the same at every scale.
    static void renderPage(QPainter *painter, const PreparedPage &page, const QRectF &target);
    void render(QPainter *painter, int index, const QRectF &target) const { renderPage(painter, page(index), target); }

    // Draws pages first..last (1-based, inclusive) onto a paged device, each page on
    // its own paper size with the origin at the paper's corner.
    bool paint(QPagedPaintDevice *device, int first, int last) const;
    // Prints through a printer that is set up already; honours its page range and copies.
    bool print(QPrinter *printer) const;
    // Writes every page into a PDF file.
    bool printToPdf(const QString &path, const QString &title = QString()) const;

    bool operator==(const PreparedPages &o) const { return pages_ == o.pages_; }
    bool operator!=(const PreparedPages &o) const { return !(*this == o); }

private:
    QVector<PreparedPage> pages_;
    mutable QString error_;
};
