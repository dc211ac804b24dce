#pragma once
// The search dialog of a document window answered as a clerk who searches with an
// empty condition: every document listed, the dialog left with the list kept.

#include <doc_form.h>
#include <find_unit.h>
#include <ui/messages.h>

#include <QLineEdit>
#include <QComboBox>

inline void searchEverything(ScriptedModals &modals, TdocForm *w)
{
    modals.onNext([](QWidget *d) {
        auto *f = static_cast<Tfind *>(d);
        f->ComboBox->setCurrentIndex(0);
        f->ComboBox1->setCurrentIndex(1);
        f->Edit->setText(QString());
        f->goClick();
        return int(mrCancel);
    });
    w->Search->click();
}
