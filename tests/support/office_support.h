#pragma once
// Opening exported files in the programs a user opens them with: the word
// processor (LibreOffice, headless) converts a document to PDF, and the PDF
// tools (poppler) read the pages back: their count, paper and texts, and a page
// as a picture.
//
// The test run installs both (scripts/test.sh). A check that needs the word
// processor where it is missing skips with a notice on the test's output
// (QX_NEED_WORD_PROCESSOR); missing PDF tools fail the check.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

class PreparedPages;

namespace testing_support {

// The word processor's program, or empty when it is not installed.
QString wordProcessorProgram();
// The text the skip notice shows.
QString wordProcessorMissingNotice();

// Converts `file` to a PDF in `outDir` with the word processor; returns the PDF's
// path, or empty with the reason in `why`.
QString convertToPdf(const QString &file, const QString &outDir, QString *why);
// The same to another format the word processor writes ("fodt": the flat XML of an
// OpenDocument text, where the fonts it read stand by name).
QString convertTo(const QString &file, const QString &outDir, const QString &format, QString *why);
// Several files converted by one run of the word processor (it takes seconds to
// start); the converted files' paths in the files' order, or none with the reason.
QStringList convertAll(const QStringList &files, const QString &outDir, const QString &format, QString *why);
QStringList convertAllToPdf(const QStringList &files, const QString &outDir, QString *why);

// A PDF as poppler reads it.
struct PdfPages {
    QString error;                 // empty when the file was read
    QVector<QSizeF> sizes;         // each page's paper in points, as it lies (landscape wider than tall)
    QStringList texts;             // each page's text, in its layout
    int count() const { return int(sizes.size()); }
};
PdfPages readPdf(const QString &path);
// A word of a PDF page and its box, in points from the paper's top-left corner.
struct PdfWord {
    QString text;
    QRectF box;
};
// Each page's words as the PDF tools find them, page by page; empty with `why` set
// when the file cannot be read.
QVector<QVector<PdfWord>> readPdfWords(const QString &path, QString *why);
// One page (1-based) drawn at `dpi` pixels per inch; a null image when it fails.
QImage pdfPageImage(const QString &path, int page, int dpi);
// Every page drawn at `dpi`, in order; none when it fails.
QVector<QImage> pdfPageImages(const QString &path, int dpi);

// Whether a word-processor document shows every item of its pages whole, as the
// word processor itself draws each: against the items alone. Each text goes on a
// page with a few others far apart, in its box widened on the side(s) its
// alignment leaves free by far more than a text outruns its box, so that nothing
// cuts it short, lies over it or breaks it; the lines, shapes and pictures of a
// page, and its texts' fills and frame sides, go on a page of their own.
//
// The items alone of `pages`, as a word-processor document at `path`.
bool writeItemsAlone(const PreparedPages &pages, const QString &path, QString *why);
// An item of a page that the document shows less than whole.
struct NotWhole {
    int page = 0;          // 1-based
    QString what;          // "text" (tag), or the page's lines, shapes and pictures
    int ink = 0;           // dark pixels of it drawn alone
    int lost = 0;          // of them, those with no ink within a pixel on the document's page
};
// Each item of `pages` that `pdf` (the pages as a word-processor document,
// converted by the word processor) shows less than whole beside `alonePdf` (the
// items alone, converted alike): a text cut at its frame's edge, hidden by another
// frame, broken onto another line or set elsewhere, a line hidden under a text.
// Empty with `why` set when the check cannot be made.
QVector<NotWhole> itemsNotWhole(const PreparedPages &pages, const QString &pdf, const QString &alonePdf, QString *why);

} // namespace testing_support

// Skips the running test, with a notice that says why, when the word processor
// is not installed.
#define QX_NEED_WORD_PROCESSOR()                                                                         \
    do {                                                                                                 \
        if (testing_support::wordProcessorProgram().isEmpty()) {                                         \
            fprintf(stderr, "\n*** NOTICE: %s\n\n", qPrintable(testing_support::wordProcessorMissingNotice())); \
            GTEST_SKIP() << testing_support::wordProcessorMissingNotice().toStdString();                 \
        }                                                                                                \
    } while (0)
