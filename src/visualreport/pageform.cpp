/*
 * Shows a sheet's layout progress: a page label above a stop button, in a parentless window with
 * only a title bar. The sheet fills the label through setPageText; the button's click and the Esc
 * key both call abort, which asks the sheet to stop generating and hides the window.
 */
#include "pageform.h"
#include "visrep.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPageForm::TPageForm(TVisualReport *sheet) : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), sheet_(sheet)
{
    setObjectName(QStringLiteral("PageForm"));
    setWindowTitle(QString::fromUtf8("資料整理中, 請稍侯..."));
    QFont f(DefaultReportFontName());
    f.setPixelSize(16);
    setFont(f);
    setStyleSheet(QStringLiteral("TPageForm { background: white; }"));
    auto *box = new QVBoxLayout(this);
    auto *upper = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Page Number:"), this);
    caption->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    _Label_2 = new QLabel(QStringLiteral("0"), this);
    _Label_2->setObjectName(QStringLiteral("_Label_2"));
    upper->addWidget(caption);
    upper->addWidget(_Label_2, 1);
    box->addLayout(upper);
    _BitBtn_1 = new QPushButton(QString::fromUtf8("[Esc鍵] 中斷"), this);
    _BitBtn_1->setObjectName(QStringLiteral("_BitBtn_1"));
    box->addWidget(_BitBtn_1);
    connect(_BitBtn_1, &QPushButton::clicked, this, &TPageForm::abort);
}

void TPageForm::setPageText(const QString &text) { _Label_2->setText(text); }

// Esc is handled here and not passed to QDialog, whose default handling would reject and close the
// window without stopping the sheet.
void TPageForm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        abort();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TPageForm::abort()
{
    sheet_->AbortGeneration();
    hide();
}
