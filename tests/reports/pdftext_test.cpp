// The text layer of the program's PDF files: a reader copying, searching or
// extracting the text of a printed document page gets exactly the characters the
// page draws, for every character of the documents' fixed texts (页 among them,
// whose glyph the CJK fonts share with the radical ⻚), in plain and bold, and for
// digits after a Latin letter.

#include "books_fixture.h"
#include "office_support.h"

#include <i_i_unit.h>
#include <i_o_unit.h>
#include <inv_unit.h>
#include <ioi_unit.h>
#include <ned_unit.h>
#include <o_i_unit.h>
#include <ord_unit.h>
#include <p_i_unit.h>
#include <p_o_unit.h>
#include <paigong_unit.h>
#include <plus_unit.h>
#include <pre_unit.h>
#include <pur_unit.h>
#include <qto_unit.h>
#include <sem_unit.h>
#include <settle_unit.h>
#include <sta_unit.h>
#include <track_ord_unit.h>
#include <wag_unit.h>

#include <report/layout.h>
#include <report/pages.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

namespace {

// Blanks of every kind: the PDF tools space words by their gaps.
const QRegularExpression &blanks()
{
    static const QRegularExpression re(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Every character the documents' layouts print as they stand, whatever the data:
// the texts of the layouts without their bracketed values.
QString fixedCharacters()
{
    const char *const layouts[] = {
        Tord::StandardLayout, Tned::StandardLayout, Tpaigong::StandardLayout, Tplus::StandardLayout,
        Tpre::StandardLayout, Tpur::StandardLayout, Tqto::StandardLayout, Ttrack_ord::StandardLayout,
        Ti_i::StandardLayout, Ti_o::StandardLayout, Tinv::StandardLayout, Tioi::StandardLayout,
        To_i::StandardLayout, Tp_i::StandardLayout, Tp_o::StandardLayout, Tsem::StandardLayout,
        Tar::StandardLayout, Tap::StandardLayout, Tsta::StandardLayout, Twag::StandardLayout,
    };
    static const QRegularExpression value(QStringLiteral("\\[[^\\]]*\\]"));
    QString out;
    QSet<char32_t> seen;
    for (const char *text : layouts) {
        QString error;
        const auto layout = ReportLayout::parse(QString::fromUtf8(text), &error);
        EXPECT_TRUE(layout.has_value()) << error.toStdString();
        if (!layout) continue;
        for (const ReportBand &band : layout->bands)
            for (const ReportObject &o : band.objects) {
                if (o.kind != ReportObject::Text) continue;
                for (const char32_t c : QString(o.text).remove(value).remove(blanks()).toUcs4())
                    if (!seen.contains(c)) {
                        seen.insert(c);
                        out += QString::fromUcs4(&c, 1);
                    }
            }
    }
    return out;
}

// The characters, forty to a line, one line under the other, in the documents' font
// plain and bold, and a line of codes and numbers; as many pages as they take.
PreparedPages pagesOf(const QString &chars)
{
    QStringList lines;
    for (qsizetype i = 0; i < chars.size();) {
        // whole characters only: a pair of surrogates stays together
        QString line;
        while (i < chars.size() && line.size() < 40) {
            const qsizetype n = chars.at(i).isHighSurrogate() && i + 1 < chars.size() ? 2 : 1;
            line += chars.mid(i, n);
            i += n;
        }
        lines << line;
    }
    PreparedPages pages;
    PreparedPage page;
    int row = 0;
    auto add = [&](const QString &text, bool bold) {
        if (row == 40) {
            pages.append(page);
            page.items.clear();
            row = 0;
        }
        PageFont font;
        font.bold = bold;
        page.items.append(PageItem::makeText(QRectF(10, 10 + row * 6.5, 190, 6), text, font, Qt::AlignLeft | Qt::AlignVCenter));
        ++row;
    };
    for (bool bold : {false, true})
        for (const QString &l : lines) add(l, bold);
    add(QStringLiteral("P01 A12 NO.5 0123456789 X-2026/12/14"), false);
    pages.append(page);
    return pages;
}

// The texts of each page as the page model holds them and as the PDF tools read them
// back, blanks left out.
QStringList modelLines(const PreparedPage &page)
{
    QStringList out;
    for (const PageItem &it : page.items) out << QString(it.text).remove(blanks());
    return out;
}
QStringList readLines(const QString &text)
{
    QStringList out;
    for (QString l : text.split(QLatin1Char('\n'))) {
        l.remove(blanks());
        if (!l.isEmpty()) out << l;
    }
    return out;
}

} // namespace

TEST(PdfTextLayer, APrintedPageReadsBackAsExactlyTheCharactersItDraws)
{
    const QString chars = fixedCharacters();
    ASSERT_TRUE(chars.contains(QStringLiteral("页")));
    const PreparedPages pages = pagesOf(chars);
    QTemporaryDir dir;
    const struct {
        const char *how;
        std::function<bool(const QString &)> print;
    } ways[] = {
        {"to a PDF file", [&pages](const QString &path) { return pages.printToPdf(path); }},
        {"through a printer writing PDF",
         [&pages](const QString &path) {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(path);
             return pages.print(&printer);
         }},
    };
    int n = 0;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        const QString path = dir.filePath(QStringLiteral("page%1.pdf").arg(++n));
        ASSERT_TRUE(way.print(path)) << pages.errorText().toStdString();
        const auto read = testing_support::readPdf(path);
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        ASSERT_EQ(read.count(), pages.count());
        for (int p = 0; p < pages.count(); ++p)
            EXPECT_EQ(readLines(read.texts[p]).join(QLatin1Char('\n')).toStdString(),
                      modelLines(pages.page(p)).join(QLatin1Char('\n')).toStdString())
                << "page " << p + 1;
    }
}

TEST(PdfTextLayer, TheMendedFileTakesTheWrittenOnesPlaceWithItsAccessAndLeavesNothingBeside)
{
    const PreparedPages pages = pagesOf(fixedCharacters());
    QTemporaryDir dir;
    // a file made plainly in the folder: the access any new file gets there
    QFile plain(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(pages.printToPdf(path)) << pages.errorText().toStdString();
    // the file holds the mended text layer, so the mended copy took its place
    const auto read = testing_support::readPdf(path);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ASSERT_EQ(read.count(), pages.count());
    EXPECT_TRUE(read.texts[0].contains(QStringLiteral("页")));
    EXPECT_EQ(int(QFile::permissions(path)), int(QFile::permissions(plain.fileName())));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QLatin1Char(',')).toStdString(), "out.pdf,plain.txt");
}
