#pragma once
// Prepared pages as a word-processor document: an OpenDocument text file (.odt)
// that word processors open and print as the pages print. Each prepared page is
// one page of the document, on its own paper (landscape pages on landscape
// paper), with every item anchored to that page where the printed page draws it:
// texts in frames of their own box, lines, rectangles, ellipses and pictures as
// drawing shapes behind the texts.

#include "pages.h"

#include <QString>

// Writes the document to `path` (replacing a file there). A failure leaves no
// half-written file and says why in `error`.
bool writeWordProcessorDocument(const PreparedPages &pages, const QString &path, const QString &title,
                                QString *error = nullptr);

// The families the page prints a text of `font` with: its Latin characters and its
// Chinese ones (a family a layout names but the machine lacks prints as another).
// A word processor that gets these names lays the text out as the page does.
struct PrintedFamilies {
    QString latin, chinese;
};
PrintedFamilies printedFamilies(const PageFont &font);
// The width of a line of text as the page prints it, in millimetres.
qreal printedTextWidth(const PageFont &font, const QString &line);
// How much wider than the page's own measure a word processor's frame is made, in
// millimetres, so its own rounding never breaks a line the page prints whole.
qreal frameAllowance(const PageFont &font);
