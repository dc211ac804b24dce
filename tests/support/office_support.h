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
