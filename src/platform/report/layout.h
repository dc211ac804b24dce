#pragma once
// Report layouts: the text format the print service loads (from a window's
// standard layout or a user's stored layout) and the designer edits.
//
// The format is line oriented, UTF-8. A line holds one statement: a keyword, then
// positional values, then key=value attributes. Values with blanks, commas or
// quotes are written in double quotes ("\"" is a quote, "\\" a backslash, "\n" a
// line break). Blank lines and lines starting with "#" are ignored; indentation is
// only for the reader. Lengths are millimetres; objects are placed relative to
// their band's top-left corner, which lies on the left margin.
//
//   report version=1 title="客户订单"
//   page size=A4 orientation=portrait margins=10,10,10,10      (or width=241 height=140)
//   font family="Noto Sans CJK SC" size=10                     (the default for texts)
//   band <kind> height=<mm> [link=<data link>] [condition=<expr>] [newpage=yes] [repeat=yes]
//     text <x>,<y>,<w>,<h> "<text>" [font="<family>,<size>[,bold][,italic][,underline]"]
//          [align=left|center|right[,top|middle|bottom]] [wrap=yes] [format="#,##0.00"]
//          [frame=all|none|left,top,right,bottom] [linewidth=0.2] [color=#000000] [fill=#rrggbb]
//          [stretch=yes]   (the band grows to hold every line of the text and runs on over
//                           pages; at most one per band, not in the title, the page header
//                           or footer, nor in a band that repeats)
//     line <x1>,<y1>,<x2>,<y2> [linewidth=] [color=] [style=solid|dash|dot|dashdot]
//     rect <x>,<y>,<w>,<h> [linewidth=] [color=] [fill=] [style=]      (linewidth=0: hairline)
//     ellipse <x>,<y>,<w>,<h> [linewidth=] [color=] [fill=] [style=]
//     picture <x>,<y>,<w>,<h> field=<link.field> [aspect=keep|stretch]
//
// Band kinds: ReportTitle (first page, at the top), PageHeader (every page),
// MasterHeader, MasterData, MasterFooter (before, for each row of, after the
// master link), DetailHeader, DetailData, DetailFooter (the same for the detail
// link, once per master row), SubDetailHeader, SubDetailData, SubDetailFooter
// (the same for a third link, once under each detail row: the rows that hang on
// that row, such as the part payments of a settlement line), GroupHeader,
// GroupFooter (around the master rows whose condition value stays the same;
// several group headers nest in the order written, the first group footer closes
// the innermost group), PageFooter (at the bottom of every page), ReportSummary
// (once, after all rows).
// Without a MasterData band, DetailData walks its link on its own (and the
// sub-detail bands still walk theirs under each of its rows).
// newpage=yes starts the band on a new page unless the page holds no rows yet;
// repeat=yes (MasterHeader, DetailHeader, SubDetailHeader) prints the header again
// on each page its rows continue on.
//
// Texts mix literal text with expressions in brackets (see expression.h):
// "[ord_m.ord_m_id]", "第[PAGE#]页,共[TOTALPAGES]页", "[SUM(ord_d.amount)|#,##0.00]".
// The attribute format= formats every value in the text that has no mask of its
// own. SUM and COUNT may stand in footers, the page footer and the summary; they
// add up the rows of the innermost data band their expression reads, since the
// footer's scope began (the detail row for SubDetailFooter, the master row for
// DetailFooter, the group for GroupFooter, the page for PageFooter, the report
// for MasterFooter and ReportSummary). LINE# numbers the rows of the data band
// being printed, from 1 again under each row of the band above it.
//
// Example:
//   report version=1 title="送货单"
//   page size=A4 margins=10,10,10,10
//   band MasterData height=20 link=i_o_m newpage=yes
//     text 0,0,190,10 "送    货    单" font=",16,bold" align=center
//     text 0,12,90,6 "出货单号:[i_o_m.i_o_m_id]"
//   band DetailData height=6 link=i_o_d
//     text 0,0,40,6 "[i_o_d.pds_id]" frame=all
//     text 40,0,30,6 "[i_o_d.qty]" format="#,##0.00" align=right frame=all
//   band DetailFooter height=8
//     text 0,0,70,8 "合计:[SUM(i_o_d.amount)|#,##0.00]" align=right
//   band PageFooter height=8
//     text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <optional>

enum class BandKind {
    ReportTitle, PageHeader, MasterHeader, MasterData, MasterFooter, DetailHeader, DetailData, DetailFooter,
    SubDetailHeader, SubDetailData, SubDetailFooter, GroupHeader, GroupFooter, PageFooter, ReportSummary,
};

QString bandKindName(BandKind kind);
std::optional<BandKind> bandKindFromName(const QString &name);
QVector<BandKind> allBandKinds();
// The data bands, which walk a link (link=).
bool bandTakesLink(BandKind kind);
// The headers that may print again on each page their rows continue on (repeat=).
bool bandTakesRepeat(BandKind kind);

struct ReportObject {
    enum Kind { Text, Line, Rect, Ellipse, Picture };
    enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

    Kind kind = Text;
    QRectF rect;                    // in the band; a line runs from rect.topLeft() to rect.bottomRight()
    QString text;                   // Text: literal text and [expressions]
    QString field;                  // Picture: "link.field" of a blob field
    QString fontFamily;             // empty: the layout's font
    qreal fontSize = 0;             // points; 0: the layout's size
    bool bold = false, italic = false, underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    bool stretch = false;           // Text: its lines all print, the band growing (and breaking) as they need
    QString format;                 // display mask for the values of the text
    int frame = 0;                  // FrameSide bits
    qreal lineWidth = 0.2;          // frame, line and outline width; 0: a hairline
    Qt::PenStyle lineStyle = Qt::SolidLine;
    QColor color = Qt::black;
    QColor fill;                    // invalid: none
    bool keepAspect = true;         // Picture
    int sourceLine = 0;             // where it was read; not part of the layout's value

    bool operator==(const ReportObject &o) const;
};

struct ReportBand {
    BandKind kind = BandKind::MasterData;
    qreal height = 10;
    QString link;                   // MasterData, DetailData, SubDetailData
    QString condition;              // GroupHeader: the expression whose change starts a new group
    bool newPage = false;
    bool repeat = false;
    QVector<ReportObject> objects;
    int sourceLine = 0;

    bool operator==(const ReportBand &o) const;
};

struct ReportLayout {
    int version = 1;
    QString title;
    QString paperName = QStringLiteral("A4");   // A3, A4, A5, B5, Letter, Legal; empty: custom size
    QSizeF paperSize{210, 297};                  // portrait width and height
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10};
    QString fontFamily;                          // empty: the default report family
    qreal fontSize = 10;
    QVector<ReportBand> bands;

    // The paper as it lies.
    QSizeF pageSize() const { return landscape ? paperSize.transposed() : paperSize; }
    qreal bodyWidth() const { return pageSize().width() - margins.left() - margins.right(); }

    // nullopt with *error ("line N: ...") when the text is not a layout.
    static std::optional<ReportLayout> parse(const QString &text, QString *error);
    // The layout written back in the same format; parse(toText()) gives an equal layout.
    QString toText() const;
    // The rules that do not concern a single line; empty when the layout is sound.
    QString check() const;

    const ReportBand *band(BandKind kind) const;
    bool operator==(const ReportLayout &o) const;
};

// The portrait size of a named paper; an empty size for an unknown name.
QSizeF paperSizeByName(const QString &name);
