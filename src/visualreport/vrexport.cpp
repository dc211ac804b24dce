// Exports of the sheet: a page as a 16-colour bitmap, the report as rich text (every
// text at its row and column), and the report as a word-processor document in RTF
// with absolutely placed text frames, drawing shapes and pictures.

#include "visrep.h"

#include <db/errors.h>
#include <report/wpdocument.h>

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <cmath>
#include <cstring>

namespace {
int Trunc(double v) { return int(std::trunc(v)); }
int Round(double v) { return int(std::nearbyint(v)); }

// The sixteen colours of the platform's 16-colour bitmaps, in palette order.
const QVector<QRgb> &sixteenColours()
{
    static const QVector<QRgb> table{
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return table;
}

// Qt writes no 4-bit bitmaps, so the file is written here: file header, info
// header, the sixteen palette entries, then the rows bottom-up, two pixels a byte,
// each row padded to four bytes.
void writeBitmap4(const QImage &img, const QString &fileName)
{
    const int w = img.width(), h = img.height();
    const int rowBytes = ((w + 1) / 2 + 3) / 4 * 4;
    const quint32 offset = 14 + 40 + 16 * 4;
    const quint32 size = offset + quint32(rowBytes) * h;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8('B') << quint8('M') << size << quint16(0) << quint16(0) << offset;
    out << quint32(40) << qint32(w) << qint32(h) << quint16(1) << quint16(4) << quint32(0)
        << quint32(rowBytes * h) << qint32(3780) << qint32(3780) << quint32(16) << quint32(0);
    for (QRgb c : sixteenColours()) out << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c)) << quint8(0);
    QByteArray row(rowBytes, '\0');
    for (int y = h - 1; y >= 0; --y) {
        row.fill('\0');
        const uchar *s = img.constScanLine(y);
        for (int x = 0; x < w; ++x) row[x / 2] = char(uchar(row[x / 2]) | (x % 2 ? s[x] & 15 : (s[x] & 15) << 4));
        out.writeRawData(row.constData(), rowBytes);
    }
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()));
}

// Text in RTF: the control characters protected, every character beyond ASCII as
// a Unicode escape (with "?" for readers that know none), line ends as line breaks.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    const QString t = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QChar ch : t) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// An RTF file is 7-bit text: every byte above 127 goes as a hexadecimal escape.
QByteArray sevenBit(const QByteArray &rtf)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(rtf.size());
    for (const char c : rtf) {
        const uchar b = uchar(c);
        if (b < 0x80) {
            out += c;
            continue;
        }
        out += "\\'";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// The width of a one-line text in a font, as the screen measures it: the rich-text
// export pads its rows with blanks of this width.
int FontTextWidth(const TFont &font, const QString &text) { return LineTextWidth(font, text); }

// Where the printer's unprintable border moves every frame, line, shape and picture
// of the RTF export, in page pixels: one offset for all of them, so texts stay on
// the rules and boxes drawn around them.
QPoint rtfOffsetPx(int unprintableWidth, int unprintableHeight)
{
    return QPoint(Round(ScreenPPI * (unprintableWidth / 1440.0) / 2.54), Round(ScreenPPI * (unprintableHeight / 1440.0) / 2.54));
}

} // namespace

// ---------------------------------------------------------------- bitmap

int BytesPerPixel(const QImage &bitmap)
{
    switch (bitmap.depth()) {
    case 1: case 4: case 8: return 1;
    case 15: case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: throw DbError(QStringLiteral("Bitmap pixelformat is unknown."));
    }
}

QImage RotateBitmap(const QImage &bitmap)
{
    // pixels narrower than a byte are turned as bytes, one a pixel
    const QImage src = bitmap.depth() < 8 ? bitmap.convertToFormat(QImage::Format_Indexed8) : bitmap;
    const int B = BytesPerPixel(src);
    const int W = src.width(), H = src.height();
    QImage out(H, W, src.format());
    out.setColorTable(src.colorTable());
    for (int y = 0; y < H; ++y) {
        const uchar *row = src.constScanLine(y);
        for (int x = 0; x < W; ++x) memcpy(out.scanLine(W - 1 - x) + y * B, row + x * B, B);
    }
    return out;
}

void TVisualReport::SaveToBitmap(int page, const QString &fileName)
{
    waitForBackground(false);
    setPageNumber(page);
    TargetPage = page;
    GeneratePages();
    const int w = Trunc(PageWidthPx), h = Trunc(PageHeightPx);
    QImage canvas(qMax(1, w), qMax(1, h), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        const QSizeF mm = PageMetafile.paperSize;
        PreparedPages::renderPage(&painter, PageMetafile,
                                  QRectF(0, 0, mm.width() / 25.4 * ScreenPPI, mm.height() / 25.4 * ScreenPPI));
    }
    QImage bitmap = canvas.convertToFormat(QImage::Format_Indexed8, sixteenColours(),
                                           Qt::ThresholdDither | Qt::AvoidDither);
    if (printer_.Orientation == poLandscape) bitmap = RotateBitmap(bitmap);
    writeBitmap4(bitmap, fileName);
}

// ---------------------------------------------------------------- rich text

void TVisualReport::PlaceRichText(const QString &text, int flags, const TRect &rect)
{
    TRptCanvas *cv = outputCanvas();
    const TFont font = cv->Font;
    TFont plain;
    plain.Size = Trunc(TextHeight * 72 / 96.0);
    const QString line = QString(text).replace(QLatin1String("\r\n"), QLatin1String(" "));
    const int tw = LineTextWidth(font, line);
    const int x = (flags & 1) ? Trunc((rect.Left + rect.Right - tw) / 2.0)
                : (flags & 2) ? Trunc(rect.Right - tw) : rect.Left;
    // a text above the first row of page 1 goes to the first row
    const int row = qMax(0, Trunc(double(rect.Top) / TextHeight + (CurrentPage - 1) * TextLines) - 1);
    while (RichRows.size() <= row) RichRows.append(QVector<TRichChar>());
    QVector<TRichChar> &r = RichRows[row];
    // the character under x, walking the row by the width of each character
    int acc = 0, start = -1;
    for (int i = 0; i < r.size(); ++i) {
        const int cw = LineTextWidth(r[i].font, QString(r[i].ch));
        if (acc + cw > x) {
            start = i;
            break;
        }
        acc += cw;
    }
    QVector<TRichChar> placed;
    for (const QChar ch : line) placed.append({ch, font});
    if (start >= 0) {
        // the new text overwrites the characters it covers by width
        int covered = 0, end = start;
        while (end < r.size() && covered < tw) {
            covered += LineTextWidth(r[end].font, QString(r[end].ch));
            ++end;
        }
        r.remove(start, end - start);
        r.insert(start, placed.size(), TRichChar{});
        for (int i = 0; i < placed.size(); ++i) r[start + i] = placed[i];
        return;
    }
    QString pad;
    if (r.isEmpty()) pad = QString(Trunc(x / 6.0), QLatin1Char(' '));
    while (acc + FontTextWidth(plain, pad) < x) pad += QLatin1Char(' ');
    for (const QChar ch : pad) r.append({ch, plain});
    r += placed;
}

void TVisualReport::SaveToText(const QString &fileName)
{
    CalcPages();
    if (TotalPages() == 0) {
        TargetPage = 1;
        GeneratePages();
    }
    const QStringList files = PageFiles, marks = PageMarks, patched = PatchedPages;
    const int shown = PageInMetafile;
    const PreparedPage keepPage = PageMetafile;
    PageFiles.clear();
    PageMarks.clear();
    PatchedPages.clear();
    PageInMetafile = 0;
    RichRows.clear();
    if (FromPage == 0) FromPage = 1;
    if (ToPage == 0) ToPage = TotalPages();
    if (ToPage != 0 || TotalPages() == 0) TargetPage = ToPage;
    OutputMode = 4;
    auto restore = [&] {
        DeletePageFiles();
        PageFiles = files;
        PageMarks = marks;
        PatchedPages = patched;
        PageMetafile = keepPage;
        PageInMetafile = 0;
        TargetPage = shown > 0 ? shown : 1;
        OutputMode = 0;
    };
    try {
        GeneratePages();
    } catch (...) {
        restore();
        throw;
    }
    restore();

    // the rows as rich text: a font table and colour table of what the texts use,
    // then each row with its runs of equal formatting
    QStringList fonts;
    QVector<QColor> colours;
    auto fontNo = [&](const QString &n) { int i = fonts.indexOf(n); if (i < 0) { fonts << n; i = fonts.size() - 1; } return i; };
    auto colourNo = [&](const QColor &c) { int i = colours.indexOf(c); if (i < 0) { colours << c; i = colours.size() - 1; } return i + 1; };
    QByteArray body;
    for (const QVector<TRichChar> &row : RichRows) {
        int i = 0;
        while (i < row.size()) {
            const TFont &f = row[i].font;
            QString run;
            while (i < row.size() && row[i].font == f) run += row[i++].ch;
            body += "{\\f" + QByteArray::number(fontNo(f.Name)) + "\\fs" + QByteArray::number(f.Size * 2) + "\\cf" +
                    QByteArray::number(colourNo(f.Color)) + (f.Bold ? "\\b" : "") + (f.Italic ? "\\i" : "") +
                    (f.Underline ? "\\ul" : "") + ' ' + rtfText(run) + '}';
        }
        body += "\\par\r\n";
    }
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) rtf += "{\\f" + QByteArray::number(i) + ' ' + rtfText(fonts[i]) + ";}";
    rtf += "}\r\n{\\colortbl;";
    for (const QColor &c : colours)
        rtf += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    rtf += "}\r\n" + body + "}\r\n";
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size() || !f.commit())
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()));
}

// ---------------------------------------------------------------- RTF and word processor

QString TVisualReport::RtfFontIndex(const QString &name)
{
    int i = RtfFonts.indexOf(name);
    if (i < 0) {
        RtfFonts << name;
        i = RtfFonts.size() - 1;
    }
    return QString::number(i + 1);
}

QString TVisualReport::RtfColourIndex(const QColor &colour)
{
    const QColor c = colour.isValid() ? colour.toRgb() : QColor(Qt::white);
    int i = RtfColours.indexOf(c);
    if (i < 0) {
        RtfColours << c;
        i = RtfColours.size() - 1;
    }
    return QString::number(i + 1);
}

QString TVisualReport::rtfTwips(int px) const { return QString::number(Round(px / double(ScreenPPI) * 1440)); }

QSize TVisualReport::rtfPaperTwips() const
{
    double w, h;
    if (paperSize_ == psDefined) {
        w = PageWidthPx / double(ScreenPPI) * 2.54;
        h = PageHeightPx / double(ScreenPPI) * 2.54;
    } else {
        static const double table[][2] = {{21, 29.7},   {21.59, 27.94}, {25, 35.2},  {14.8, 21},  {29.7, 42},
                                          {17.6, 25},   {25, 35.3},     {25, 35.3},  {36.4, 25.7}};
        w = table[paperSize_][0];
        h = table[paperSize_][1];
        // a landscape report lands on landscape paper
        if (orientation_ == poLandscape) std::swap(w, h);
    }
    return QSize(Round(w / 2.54 * 1440), Round(h / 2.54 * 1440));
}

void TVisualReport::SelectPageBody(int page)
{
    if (page < 1) page = 1;
    while (RtfPages.size() < page) RtfPages.append(QStringList());
    RtfBody = &RtfPages[page - 1];
}

void TVisualReport::WriteRtfTextBox(const QString &text, int flags, const TRect &rect)
{
    SelectPageBody(CurrentPage);
    TRptCanvas *cv = outputCanvas();
    const QPoint d = rtfOffsetPx(UnprintableWidth, UnprintableHeight);
    const int dx = d.x(), dy = d.y();
    const QString align = (flags & 1) ? QStringLiteral("qc") : (flags & 2) ? QStringLiteral("qr") : QStringLiteral("ql");
    const TFont &f = cv->Font;
    const QString back = RtfColourIndex(cv->Brush.Color);
    // the family the page prints the text with, so the word processor lays it out
    // as the page does: a name the machine lacks prints as another family
    const PageFont printed = f.pageFont();
    const PrintedFamilies families = printedFamilies(printed);
    bool latinOnly = true;
    for (const QChar ch : text) latinOnly = latinOnly && ch.unicode() < 0x250;
    const QString font = RtfFontIndex(latinOnly ? families.latin : families.chinese);
    const QString fore = RtfColourIndex(f.Color);
    // the frame holds the text as the page prints it, widened on the side its
    // alignment leaves free: a frame as narrow as the box breaks a line the page
    // prints whole wherever the word processor measures a hair wider
    qreal widest = 0;
    for (const QString &l : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
        widest = qMax(widest, printedTextWidth(printed, l));
    const int box = rect.Right - rect.Left + 1;
    const int width = qMax(box, int(std::ceil((widest + frameAllowance(printed)) * ScreenPPI / 25.4)));
    const int left = (flags & 1) ? rect.Left - (width - box) / 2 : (flags & 2) ? rect.Left - (width - box) : rect.Left;
    QString line = QStringLiteral("\\par\\pard\\phpg\\") + align + QStringLiteral("\\posx") + rtfTwips(qMax(0, left) + dx) +
                   QStringLiteral("\\posy") + rtfTwips(rect.Top + dy) + QStringLiteral("\\absw") +
                   rtfTwips(width) + QStringLiteral("\\absh") + rtfTwips(rect.Bottom - rect.Top + 1) +
                   QStringLiteral("\\cbpat") + back + QStringLiteral("{\\f") + font + QStringLiteral(" \\cf") + fore +
                   QStringLiteral(" \\fs") + QString::number(2 * f.Size) + (f.Bold ? QStringLiteral("\\b") : QString()) +
                   (f.Italic ? QStringLiteral("\\i") : QString()) + (f.Underline ? QStringLiteral("\\ul") : QString()) +
                   QLatin1Char(' ') + QString::fromLatin1(rtfText(text)) + QLatin1Char('}');
    RtfBody->append(line);
}

void TVisualReport::writeRtfLine(int x1, int y1, int x2, int y2, const TRptLine *line)
{
    SelectPageBody(CurrentPage);
    const QPoint d = rtfOffsetPx(UnprintableWidth, UnprintableHeight);
    const int dx = d.x(), dy = d.y();
    const QString dashing = line->PenStyle == psDash ? QStringLiteral("7") : line->PenStyle == psDot ? QStringLiteral("2")
                          : line->PenStyle == psDashDot ? QStringLiteral("9")
                          : line->PenStyle == psDashDotDot ? QStringLiteral("10") : QStringLiteral("0");
    // a right-up line keeps its corners in order and flips vertically
    const bool flipV = (y2 < y1) != (x2 < x1);
    RtfBody->append(QStringLiteral("{\\shp{\\*\\shpinst\\shpleft") + rtfTwips(qMin(x1, x2) + dx) + QStringLiteral("\\shptop") +
                    rtfTwips(qMin(y1, y2) + dy) + QStringLiteral("\\shpright") + rtfTwips(qMax(x1, x2) + dx) +
                    QStringLiteral("\\shpbottom") + rtfTwips(qMax(y1, y2) + dy) +
                    QStringLiteral("\\shpbxpage\\shpbypage\\shpwr3{\\sp{\\sn shapeType}{\\sv 20}}{\\sp{\\sn lineWidth}{\\sv ") +
                    QString::number(line->PenSize * 12700) + QStringLiteral("}}{\\sp{\\sn lineDashing}{\\sv ") + dashing +
                    QStringLiteral("}}") + (flipV ? QStringLiteral("{\\sp{\\sn fFlipV}{\\sv 1}}") : QString()) +
                    QStringLiteral("{\\sp{\\sn fBehindDocument}{\\sv 1}}}}"));
}

void TVisualReport::writeRtfShape(const TRect &q)
{
    SelectPageBody(CurrentPage);
    const QPoint d = rtfOffsetPx(UnprintableWidth, UnprintableHeight);
    const int dx = d.x(), dy = d.y();
    RtfBody->append(QStringLiteral("{\\shp{\\*\\shpinst\\shpleft") + rtfTwips(q.Left + dx) + QStringLiteral("\\shptop") +
                    rtfTwips(q.Top + dy) + QStringLiteral("\\shpright") + rtfTwips(q.Right + dx) +
                    QStringLiteral("\\shpbottom") + rtfTwips(q.Bottom + dy) +
                    QStringLiteral("\\shpbxpage\\shpbypage\\shpwr3{\\sp{\\sn fFilled}{\\sv 0}}{\\sp{\\sn fBehindDocument}{\\sv 1}}}}"));
}

// A picture placed on its page as a picture shape behind the text.
void TVisualReport::writeRtfPicture(const TRect &rect, const QImage &img)
{
    if (img.isNull()) return;
    SelectPageBody(CurrentPage);
    const QPoint d = rtfOffsetPx(UnprintableWidth, UnprintableHeight);
    const int dx = d.x(), dy = d.y();
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    const QString w = rtfTwips(rect.Right - rect.Left), h = rtfTwips(rect.Bottom - rect.Top);
    RtfBody->append(QStringLiteral("{\\shp{\\*\\shpinst\\shpleft") + rtfTwips(rect.Left + dx) + QStringLiteral("\\shptop") +
                    rtfTwips(rect.Top + dy) + QStringLiteral("\\shpright") + rtfTwips(rect.Right + dx) +
                    QStringLiteral("\\shpbottom") + rtfTwips(rect.Bottom + dy) +
                    QStringLiteral("\\shpbxpage\\shpbypage\\shpwr3{\\sp{\\sn shapeType}{\\sv 75}}"
                                   "{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw") +
                    QString::number(img.width()) + QStringLiteral("\\pich") + QString::number(img.height()) +
                    QStringLiteral("\\picwgoal") + w + QStringLiteral("\\pichgoal") + h + QLatin1Char(' ') +
                    QString::fromLatin1(png.toHex()) + QStringLiteral("}}}}}"));
}

namespace {
bool namesDocument(const QFileInfo &fi) { return fi.suffix().compare(QLatin1String("odt"), Qt::CaseInsensitive) == 0; }
QString withoutSuffix(const QString &fileName, const QFileInfo &fi)
{
    return fi.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - fi.suffix().size() - 1);
}
} // namespace

QString TVisualReport::WordDocumentName(const QString &fileName)
{
    const QFileInfo fi(fileName);
    return namesDocument(fi) ? fileName : withoutSuffix(fileName, fi) + QStringLiteral(".odt");
}

QString TVisualReport::RtfDocumentName(const QString &fileName)
{
    const QFileInfo fi(fileName);
    return namesDocument(fi) ? withoutSuffix(fileName, fi) + QStringLiteral(".rtf") : fileName;
}

void TVisualReport::SaveToWord(const QString &fileName)
{
    CalcPages();
    if (TotalPages() == 0) {
        TargetPage = 1;
        GeneratePages();
    }
    RtfFonts.clear();
    RtfColours.clear();
    RtfPages.clear();
    RtfBody = nullptr;
    const QSize paper = rtfPaperTwips();
    // the printer prints the whole paper: nothing is unprintable
    UnprintableWidth = 0;
    UnprintableHeight = 0;

    const QStringList files = PageFiles, marks = PageMarks, patched = PatchedPages;
    PageFiles.clear();
    PageMarks.clear();
    PatchedPages.clear();
    PageInMetafile = 0;
    if (FromPage == 0) FromPage = 1;
    if (ToPage == 0) ToPage = TotalPages();
    if (ToPage != 0 || TotalPages() == 0) TargetPage = ToPage;
    OutputMode = 3;
    auto restore = [&] {
        DeletePageFiles();
        PageFiles = files;
        PageMarks = marks;
        PatchedPages = patched;
        OutputMode = 0;
        RtfBody = nullptr;
        PageInMetafile = 0;
        TargetPage = 1;
    };
    try {
        GeneratePages();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    while (RtfPages.size() < TotalPages()) RtfPages.append(QStringList());

    QByteArray rtf;
    const QByteArray eol("\r\n");
    // the default font 細明體, by its Big5 name, with the character set that tells a
    // reader its escaped bytes are Big5
    rtf += "{\\rtf1\\ansi{\\fonttbl {\\f" + QByteArray::number(RtfFonts.size() + 1) + "\\fcharset136 \xB2\xD3\xA9\xFA\xC5\xE9}" + eol;
    for (int i = 0; i < RtfFonts.size(); ++i) rtf += "{\\f" + QByteArray::number(i + 1) + ' ' + rtfText(RtfFonts[i]) + '}' + eol;
    rtf += "}" + eol;
    rtf += "{\\colortbl;" + eol;
    for (const QColor &c : RtfColours)
        rtf += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';' + eol;
    rtf += "}" + eol;
    rtf += "\\paperw" + QByteArray::number(paper.width()) + "\\paperh" + QByteArray::number(paper.height()) +
           "\\margl0\\margr0\\margt0\\margb0" + (orientation_ == poLandscape ? "\\landscape" : "") + eol;
    for (int p = 0; p < RtfPages.size(); ++p) {
        for (const QString &l : RtfPages[p]) rtf += l.toLatin1() + eol;
        // the frames of a page hang on the paragraph after them, which must still
        // be on that page: an empty one ends the page before its break
        if (p < RtfPages.size() - 1) rtf += "\\par\\pard\\par {\\page}" + eol;
    }
    rtf += "}" + eol;
    rtf = sevenBit(rtf);
    const QString rtfName = RtfDocumentName(fileName);
    QFile f(rtfName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(rtf) != rtf.size())
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(rtfName, f.errorString()));
    f.close();

    // The word-processor document: the pages as they print, each with its total
    // filled in, and the sheet's background picture on every page also where the
    // printed pages leave it to the screen.
    PreparedPages pages;
    for (int p = 1; p <= TotalPages(); ++p) {
        TargetPage = p;
        GeneratePages();
        PreparedPage page = PageMetafile;
        if (!PrintPicture && !picture_.isNull()) {
            const TRect r = backgroundPictureRect();
            page.items.prepend(PageItem::makeImage(TRptCanvas::mmRect(r), picture_, false));
        }
        pages.append(page);
    }
    QString error;
    if (!writeWordProcessorDocument(pages, WordDocumentName(fileName), ReportTitle, &error)) throw DbError(error);
    PageInMetafile = 0;
    TargetPage = 1;
    if (Viewer) Paint();
}
