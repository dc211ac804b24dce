/*
 * Collects the texts a preview window's pages show and scripts the two modal dialogs of printing:
 * answerPrint queues one answer that applies the caller's choices to the print dialog and accepts
 * it, then one that stores the preview's page texts and accepts.
 */
#include "print_support.h"

#include <prnp_unit.h>
#include <report/preview.h>
#include <ui/messages.h>

namespace testing_support {

QVector<QStringList> previewedPages(QWidget *previewWindow)
{
    QVector<QStringList> out;
    ReportPreview *view = static_cast<Tpreview *>(previewWindow)->frPreview;
    for (int i = 0; i < view->pages().count(); ++i) {
        QStringList texts;
        for (const PageItem &it : view->pages().page(i).items)
            if (it.kind == PageItem::Text) texts << it.text;
        out << texts;
    }
    return out;
}

QStringList allTexts(const QVector<QStringList> &pages)
{
    QStringList out;
    for (const QStringList &p : pages) out << p;
    return out;
}

void answerPrint(ScriptedModals &modals, const std::function<void(Tprnp *)> &choose, QVector<QStringList> *pages)
{
    modals.onNext([choose](QWidget *w) {
        choose(static_cast<Tprnp *>(w));
        return int(mrOk);
    });
    // Only the pointer is captured: `pages` must still exist when the preview dialog opens.
    modals.onNext([pages](QWidget *w) {
        *pages = previewedPages(w);
        return int(mrOk);
    });
}

} // namespace testing_support
