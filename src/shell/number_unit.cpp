/*
 * Asks for the number of a conversion through shared OtherMsg fields. Showing the dialog resets
 * the answer to 'n' and fills the boxes from TransferCount, DocKey and AutoNumber. OK writes 'y'
 * and the typed number back, while the exit button or the title bar leaves 'n'. Every way out
 * clears AutoNumber.
 */
#include "number_unit.h"
#include "bar_unit.h"
#include "globals.h"

#include <ui/messages.h>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tnumber::Tnumber(QWidget *owner) : Form(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("number"));
    setCaption(QStringLiteral("单号视窗"));
    keyPreview = true;
    Label1 = new QLabel(QStringLiteral("转单单号"), this);
    num = new QLineEdit(this);
    num->setObjectName(QStringLiteral("num"));
    Label2 = new QLabel(QStringLiteral("已转次数"), this);
    no = new QLineEdit(this);
    no->setObjectName(QStringLiteral("no"));
    no->setFrame(false);
    no->setReadOnly(true);
    no->setAlignment(Qt::AlignRight);
    Label3 = new QLabel(QStringLiteral("次"), this);
    ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    exit = new QPushButton(QStringLiteral("离开"), this);
    exit->setObjectName(QStringLiteral("exit"));
    // Takes focus only by a click, so Tab never lands on it.
    exit->setFocusPolicy(Qt::ClickFocus);
    auto *g = new QGridLayout(this);
    g->addWidget(Label1, 0, 0);
    g->addWidget(num, 0, 1, 1, 2);
    g->addWidget(Label2, 1, 0);
    g->addWidget(no, 1, 1);
    g->addWidget(Label3, 1, 2);
    g->addWidget(ok, 2, 1);
    g->addWidget(exit, 2, 2);
    resize(202, 134);
    connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    connect(exit, &QPushButton::clicked, this, [this] { exitClick(); });
}

void Tnumber::FormShow()
{
    // a dialog closed by its title bar after an earlier OK must not run a conversion
    OtherMsg.NumberConfirmed = QLatin1Char('n');
    FormActivate();
    centreOnScreen();
}

void Tnumber::FormActivate()
{
    // A number from an earlier opening is dropped, so only an OK in this showing supplies one.
    OtherMsg.TypedNumber.clear();
    // no is read-only and frameless: the count is shown, never edited.
    no->setText(OtherMsg.TransferCount);
    if (OtherMsg.AutoNumber) {
        num->setEnabled(false);
        num->setText(QStringLiteral("单号自动生成!!"));
    } else {
        num->setEnabled(true);
        num->setText(OtherMsg.DocKey);
        num->selectAll();
        num->setFocus();
    }
}

void Tnumber::okClick()
{
    OtherMsg.NumberConfirmed = QLatin1Char('y');
    // With AutoNumber the box holds the 单号自动生成 notice, not a number; clearing it leaves
    // TypedNumber empty, which asks for a new number.
    if (OtherMsg.AutoNumber) num->clear();
    OtherMsg.AutoNumber = false;
    OtherMsg.TypedNumber = num->text();
    setModalResult(mrOk);
    close();
}

void Tnumber::exitClick()
{
    OtherMsg.NumberConfirmed = QLatin1Char('n');
    OtherMsg.TypedNumber.clear();
    num->clear();
    OtherMsg.AutoNumber = false;
    // A wait window still on screen is closed and deleted along with the cancel.
    if (waitWin && waitWin->isVisible()) {
        waitWin->close();
        delete waitWin.data();
    }
    setModalResult(mrCancel);
    close();
}

bool Tnumber::FormCloseQuery()
{
    // closed by its title bar: as the exit button, without touching the number already taken
    if (modalResult() == 0) OtherMsg.AutoNumber = false;
    return true;
}

void Tnumber::FormKeyDown(int &key, Qt::KeyboardModifiers)
{
    // Every key goes to moveFocusByKey, whatever the modifiers, unlike Tone windows, which let Alt
    // and Ctrl keys pass.
    moveFocusByKey(key);
}
