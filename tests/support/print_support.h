#pragma once
// Driving the print service from a test: the print dialog answered, the preview
// window it opens read page by page.

#include <QStringList>
#include <QVector>
#include <functional>

class QWidget;
class ScriptedModals;
class Tprnp;

namespace testing_support {

// The texts of each page a preview window (Tpreview) holds, page by page.
QVector<QStringList> previewedPages(QWidget *previewWindow);
// Every text of every page, in page order.
QStringList allTexts(const QVector<QStringList> &pages);
// Answers the next print: the print dialog is handed to `choose` (which presses OK or
// not), then the preview it opens is read into `pages`.
void answerPrint(ScriptedModals &modals, const std::function<void(Tprnp *)> &choose, QVector<QStringList> *pages);

} // namespace testing_support
