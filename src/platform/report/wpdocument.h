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
