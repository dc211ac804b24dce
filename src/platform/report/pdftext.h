#pragma once
// The text layer of the program's PDF files: what a reader copies, searches and
// extracts must be the characters the pages draw.
//
// Qt's PDF writer tells a reader which character each glyph shows by asking the
// font which characters map to that glyph and taking the lowest. A glyph the font
// shares between a character and a radical or compatibility form then reads as the
// radical (the CJK fonts draw 页 and the radical ⻚ U+2EDA with one glyph, so 页 reads
// as ⻚), and a glyph that only shaping reaches (the digits after a Latin letter, in
// the CJK fonts) reads as nothing. A PdfTextLayer learns, from the pages as they
// were drawn, which character each glyph of each font of the file really shows, and
// writes that into the file's character maps.

#include "pages.h"

#include <QRectF>
#include <QSize>
#include <QVector>

class QPaintDevice;

class PdfTextLayer {
public:
    // The device the PDF file is drawn on: the pages are laid out again at its
    // resolution, as they were drawn.
    explicit PdfTextLayer(const QPaintDevice *device);
    // A page as it was drawn onto the device over `target` (device pixels), in the
    // order of the file's pages.
    void addPage(const PreparedPage &page, const QRectF &target);
    // Writes the characters each glyph showed into the character maps of the PDF
    // file at `path`, drawn from the pages added. A glyph whose character cannot be
    // told for sure keeps what the writer gave it. False, with the reason, only when
    // the file cannot be read or written.
    bool repair(const QString &path, QString *error = nullptr) const;

    // Whether a printer writes its pages into a PDF file (whose text layer is then
    // worth the repair).
    static bool writesPdfFile(const QPaintDevice *device, QString *path);

private:
    struct Drawn {
        PreparedPage page;
        QRectF target;
        QSize size;
    };
    const QPaintDevice *device_;
    int dpiX_ = 72, dpiY_ = 72, devType_ = 0;
    QVector<Drawn> pages_;
};
