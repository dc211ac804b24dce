// The text layer of the program's PDF files: a reader copying, searching or
// extracting the text of a printed page gets exactly the characters the page
// draws, for every character of the documents' fixed texts (页 and 示 among them,
// whose glyphs the CJK fonts share with the radicals ⻚ and ⽰), in plain and bold
// and in several sizes, for digits after a Latin letter, and for a bold title of
// full-width characters alone, as the list reports print the company's name; by
// every way the program writes a PDF: a document print, the preview's save, the
// banded report's print.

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

#include <db/dataset.h>
#include <db/datasource.h>
#include <report/layout.h>
#include <report/pages.h>
#include <report/preview.h>
#include <ui/messages.h>
#include <visrep.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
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

// The characters, thirty-two to a line (a line of the largest size fits its box), one line under the other, in the documents' font
// plain and bold, in the sizes the documents print, and a line of codes and numbers;
// as many pages as they take.
PreparedPages pagesOf(const QString &chars)
{
    const qreal sizes[] = {9, 10, 12, 14};
    QStringList lines;
    for (qsizetype i = 0; i < chars.size();) {
        // whole characters only: a pair of surrogates stays together
        QString line;
        while (i < chars.size() && line.size() < 32) {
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
        font.pointSize = sizes[row % 4];
        page.items.append(PageItem::makeText(QRectF(10, 10 + row * 6.5, 190, 6), text, font, Qt::AlignLeft | Qt::AlignVCenter));
        ++row;
    };
    for (bool bold : {false, true})
        for (const QString &l : lines) add(l, bold);
    add(QStringLiteral("P01 A12 NO.5 0123456789 X-2026/12/14"), false);
    pages.append(page);
    return pages;
}

// A list report's head: the company's name as its bold title and the report's name
// under it, over the page counter, all of full-width characters, so neither face
// draws a glyph of another width.
PreparedPages titlePages()
{
    PreparedPage page;
    PageFont title, name, row;
    title.bold = true;
    title.pointSize = 16;
    name.bold = true;
    name.pointSize = 14;
    row.pointSize = 9;
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter;
    page.items << PageItem::makeText(QRectF(10, 10, 190, 8), QStringLiteral("示范制造有限公司"), title, centred)
               << PageItem::makeText(QRectF(10, 20, 190, 7), QStringLiteral("订单查询报表"), name, centred)
               << PageItem::makeText(QRectF(10, 30, 190, 5), QStringLiteral("页次"), row)
               << PageItem::makeText(QRectF(10, 36, 190, 5), QStringLiteral("共页"), row)
               << PageItem::makeText(QRectF(10, 42, 190, 5), QStringLiteral("展示"), row);
    PreparedPages pages;
    pages.append(page);
    return pages;
}

// The documents' fixed texts with 示, and a list report's head.
struct PageSet {
    const char *what;
    PreparedPages pages;
};
QVector<PageSet> pageSets()
{
    QString chars = fixedCharacters();
    if (!chars.contains(QStringLiteral("示"))) chars += QStringLiteral("示");
    return {{"the documents' fixed texts", pagesOf(chars)}, {"a list report's head", titlePages()}};
}

// The texts of each page as the page model holds them and as the PDF tools read them
// back, blanks left out.
QStringList modelLines(const PreparedPage &page)
{
    QVector<const PageItem *> texts;
    for (const PageItem &it : page.items)
        if (it.kind == PageItem::Text && !QString(it.text).remove(blanks()).isEmpty()) texts << &it;
    // top to bottom, as the tools read a page
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem *a, const PageItem *b) { return a->rect.top() < b->rect.top(); });
    QStringList out;
    for (const PageItem *it : texts) out << QString(it->text).remove(blanks());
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

// Each page of a file as the PDF tools read it equals the page model's texts.
void expectReadBack(const QString &path, const PreparedPages &pages)
{
    const auto read = testing_support::readPdf(path);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ASSERT_EQ(read.count(), pages.count());
    for (int p = 0; p < pages.count(); ++p)
        EXPECT_EQ(readLines(read.texts[p]).join(QLatin1Char('\n')).toStdString(),
                  modelLines(pages.page(p)).join(QLatin1Char('\n')).toStdString())
            << "page " << p + 1;
}

TEST(PdfTextLayer, APrintedPageReadsBackAsExactlyTheCharactersItDraws)
{
    const QVector<PageSet> sets = pageSets();
    ASSERT_TRUE(fixedCharacters().contains(QStringLiteral("页")));
    QTemporaryDir dir;
    const struct {
        const char *how;
        std::function<bool(const PreparedPages &, const QString &)> print;
    } ways[] = {
        {"to a PDF file", [](const PreparedPages &pages, const QString &path) { return pages.printToPdf(path); }},
        {"through a printer writing PDF",
         [](const PreparedPages &pages, const QString &path) {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(path);
             return pages.print(&printer);
         }},
        {"saved from the preview",
         [](const PreparedPages &pages, const QString &path) {
             ReportPreview preview;
             preview.setPages(pages);
             ScriptedModals modals;
             modals.onNext([&path](QWidget *w) {
                 auto *d = qobject_cast<QFileDialog *>(w);
                 EXPECT_NE(d, nullptr);
                 if (!d) return int(QDialog::Rejected);
                 d->selectNameFilter(ReportPreview::PdfFileFilter);
                 d->selectFile(path);
                 return int(QDialog::Accepted);
             });
             preview.save();
             return QFile::exists(path);
         }},
    };
    int n = 0;
    for (const PageSet &set : sets)
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(set.what) + ", " + way.how);
            const QString path = dir.filePath(QStringLiteral("page%1.pdf").arg(++n));
            ASSERT_TRUE(way.print(set.pages, path)) << set.pages.errorText().toStdString();
            expectReadBack(path, set.pages);
        }
}

namespace {
class BandedPdfTextTest : public BooksTest {};
int px(qreal mm) { return qRound(mm * 96 / 25.4); }
} // namespace

// The banded report's print, as the list reports print: each page's texts as the
// labels of a sheet's page header, in their sizes and weights and places, over no
// rows, printed through a printer writing a PDF file.
TEST_F(BandedPdfTextTest, ABandedReportPrintedToAFileReadsBackAsItsPages)
{
    QTemporaryDir dir;
    int n = 0;
    for (const PageSet &set : pageSets())
        for (int p = 0; p < set.pages.count(); ++p) {
            SCOPED_TRACE(std::string(set.what) + ", page " + std::to_string(p + 1));
            TVisualReport sheet;
            sheet.DisplayProgress = false;
            sheet.BackgroundEnabled = false;
            DataSet rows(nullptr, conn());
            rows.setSql(QStringLiteral("select pds_id from PDS where 1 = 0"));
            rows.open();
            DataSource source(nullptr, &rows);
            sheet.DataSource_ = &source;
            auto *head = new TRptPanel(&sheet);
            head->setName(QStringLiteral("ph"));
            sheet.PageHeader = head;
            auto *detail = new TRptPanel(&sheet);
            detail->setName(QStringLiteral("detail"));
            detail->Height = 20;
            sheet.Detail = detail;
            int k = 0, bottom = 0;
            for (const PageItem &it : set.pages.page(p).items) {
                auto *label = new TRptLabel(head);
                label->setName(QStringLiteral("l%1").arg(++k));
                label->setBounds(px(it.rect.left()), px(it.rect.top()), px(it.rect.width()), px(it.rect.height()));
                TFont font;
                font.Size = qRound(it.font().pointSize);
                font.Bold = it.font().bold;
                label->setFont(font);
                label->setText(it.text);
                bottom = qMax(bottom, px(it.rect.bottom()));
            }
            head->Height = bottom;
            const QString path = dir.filePath(QStringLiteral("banded%1.pdf").arg(++n));
            sheet.printerDevice()->setOutputFormat(QPrinter::PdfFormat);
            sheet.printerDevice()->setOutputFileName(path);
            sheet.PrintRange();
            const PreparedPages drawn = sheet.Pages();
            ASSERT_EQ(drawn.count(), 1);
            ASSERT_EQ(modelLines(drawn.page(0)).size(), set.pages.page(p).items.size());
            expectReadBack(path, drawn);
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
