/*
 * Prints a report through two windows: a dialog and a preview. The dialog chooses the standard or
 * a stored custom layout and whether all records or only the current one are printed; the preview
 * has its own tool bar. PrintReport stores the report and its data link in ReportMsg, loads the
 * custom layouts for the function and report number into m0->rpt_cust, and shows the dialog
 * modally. Print sets ReportMsg.PrintAll, may load the chosen layout, and calls ShowReportPreview.
 * That sets the link's range, prepares the report and shows it maximised. Both windows are created
 * for each use and deleted afterwards.
 */
#include "prnp_unit.h"
#include "datamodules.h"
#include "pub_unit.h"

#include <report/preview.h>
#include <report/report.h>
#include <ui/application.h>
#include <ui/messages.h>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// QPointers, so each reads null once its window has been deleted.
QPointer<Tprnp> prnp;
QPointer<Tpreview> preview;

Tprnp::Tprnp(QWidget *owner) : Form(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("prnp"));
    setCaption(QStringLiteral("列印选择"));
    keyPreview = true;
    rdb_std = new QRadioButton(QStringLiteral("标    准"), this);
    rdb_std->setObjectName(QStringLiteral("rdb_std"));
    // Standard is the default choice.
    rdb_std->setChecked(true);
    rdb_cust = new QRadioButton(QStringLiteral("自定义"), this);
    rdb_cust->setObjectName(QStringLiteral("rdb_cust"));
    DataSource1 = new DataSource(this, m0->rpt_cust);
    dbg_rpt_cust = new DbGrid(this);
    dbg_rpt_cust->setObjectName(QStringLiteral("dbg_rpt_cust"));
    dbg_rpt_cust->setDataSource(DataSource1);
    dbg_rpt_cust->setColumns({{QStringLiteral("no_id"), QStringLiteral("序号"), 50, true, false},
                              {QStringLiteral("caption"), QStringLiteral("标题"), 180, true, false}});
    dbg_rpt_cust->setGridReadOnly(true);
    dbg_rpt_cust->setSelectionBehavior(QAbstractItemView::SelectRows);
    all = new QCheckBox(QStringLiteral("全部"), this);
    all->setObjectName(QStringLiteral("all"));
    ok = new QPushButton(QStringLiteral("列印"), this);
    ok->setObjectName(QStringLiteral("ok"));
    BitBtn1 = new QPushButton(QStringLiteral("设计"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    exit = new QPushButton(QStringLiteral("离开"), this);
    exit->setObjectName(QStringLiteral("exit"));
    // Click focus only, so moving focus by key passes over the exit button.
    exit->setFocusPolicy(Qt::ClickFocus);
    auto *g = new QGridLayout(this);
    g->addWidget(rdb_std, 0, 0);
    g->addWidget(rdb_cust, 0, 1);
    g->addWidget(dbg_rpt_cust, 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("列印范围"), this), 2, 0);
    g->addWidget(all, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(exit);
    g->addLayout(buttons, 3, 0, 1, 3);
    resize(292, 239);
    // Toggling the custom choice enables or disables the layout grid.
    connect(rdb_cust, &QRadioButton::toggled, dbg_rpt_cust, &QWidget::setEnabled);
    connect(ok, &QPushButton::clicked, this, [this] { okClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(exit, &QPushButton::clicked, this, [this] { exitClick(); });
}

void Tprnp::FormShow()
{
    // PrintAll starts empty each time the dialog shows; only okClick gives it a value.
    ReportMsg.PrintAll.clear();
    dbg_rpt_cust->setEnabled(rdb_cust->isChecked());
    // The custom choice is offered only when layouts were found for this report.
    rdb_cust->setEnabled(m0->rpt_cust->active() && !m0->rpt_cust->isEmpty());
    centreOnScreen();
}

void Tprnp::FormKeyDown(int &key, Qt::KeyboardModifiers) { moveFocusByKey(key); }

void Tprnp::loadChosenLayout()
{
    // This acts only when custom is chosen and a report is set; the layout is the template blob of
    // the grid's current row.
    if (!rdb_cust->isChecked() || !ReportMsg.Report) return;
    DataSet *c = m0->rpt_cust;
    if (!c->active() || c->isEmpty()) return;
    ReportMsg.Report->loadFromBlob(c->fieldByName(QStringLiteral("template"))->asBytes());
}

void Tprnp::okClick()
{
    // The value is y or n by the check box; ShowReportPreview treats anything but "y" as the
    // current record.
    ReportMsg.PrintAll = all->isChecked() ? QStringLiteral("y") : QStringLiteral("n");
    loadChosenLayout();
    // The preview runs modally from inside this dialog, which closes only after the preview is
    // done.
    if (ReportMsg.Report) ShowReportPreview(ReportMsg.Report);
    setModalResult(mrOk);
    close();
}

void Tprnp::BitBtn1Click()
{
    loadChosenLayout();
    // a designed layout is used for this print only: nothing stores it
    if (ReportMsg.Report) ReportMsg.Report->design(this);
}

void Tprnp::exitClick()
{
    // Cleared on leaving, so no earlier choice remains.
    ReportMsg.PrintAll.clear();
    setModalResult(mrCancel);
    close();
}

Tpreview::Tpreview(QWidget *owner) : Form(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("preview"));
    setCaption(QStringLiteral("报表预览"));
    keyPreview = true;
    frPreview = new ReportPreview(this);
    frPreview->setObjectName(QStringLiteral("frPreview"));
    frPreview->setToolBarVisible(false);
    auto *bar = new QHBoxLayout;
    // Each entry gives a tooltip, a UTF-8 caption and the action its button runs.
    struct B { const char *hint; const char *text; std::function<void()> act; };
    const B buttons[11] = {
        {"Zoom to fit", "整页", [this] { frPreview->zoomWholePage(); }},
        {"Zoom to 100%", "100%", [this] { frPreview->setZoom(100); }},
        {"Zoom to page width", "页宽", [this] { frPreview->zoomPageWidth(); }},
        {"First page", "首页", [this] { frPreview->firstPage(); }},
        {"Previous page", "上页", [this] { frPreview->priorPage(); }},
        {"Next page", "下页", [this] { frPreview->nextPage(); }},
        {"Last page", "末页", [this] { frPreview->lastPage(); }},
        {"Load report", "载入", [this] { frPreview->load(); }},
        {"Save report", "保存", [this] { frPreview->save(); }},
        {"Print report", "列印", [this] { frPreview->printWithDialog(); }},
        {"Close preview", "关闭", [this] { setModalResult(mrOk); close(); }},
    };
    // Slot 0 stays null; the buttons fill slots 1..11 to match their names.
    frSpeedButton[0] = nullptr;
    for (int i = 0; i < 11; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("frSpeedButton%1").arg(i + 1));
        b->setText(QString::fromUtf8(buttons[i].text));
        b->setToolTip(QLatin1String(buttons[i].hint));
        b->setAutoRaise(true);
        // The three zoom buttons form an exclusive group; the page and file buttons are plain.
        if (i < 3) b->setCheckable(true), b->setAutoExclusive(true);
        connect(b, &QToolButton::clicked, this, buttons[i].act);
        frSpeedButton[i + 1] = b;
        bar->addWidget(b);
    }
    bar->addStretch(1);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addLayout(bar);
    l->addWidget(frPreview, 1);
}

void Tpreview::FormActivate()
{
    // Slot 2 is the 100% button, checked to match the zoom set next.
    frSpeedButton[2]->setChecked(true);
    frPreview->setZoom(100);
}

void Tpreview::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // A key the preview handles is zeroed, so the form does nothing more with it.
    if (frPreview->handleKey(key, mods)) key = 0;
}

void PrintReport(Report *report, ReportDataLink *link, const QString &funCode, int reportNo)
{
    // The report and link are kept in ReportMsg, where the dialog and ShowReportPreview read them.
    ReportMsg.Report = report;
    ReportMsg.ReportDataSet = link;
    prnp = new Tprnp(nullptr);
    prnp->create();
    OtherMsg.SqlText = Format(sel_RPT_CUST, {funCode, reportNo});
    // If the layouts cannot be read, the dialog is deleted before the failure passes on.
    try {
        OpenSQL(m0->rpt_cust, OtherMsg.SqlText);
    } catch (...) {
        delete prnp.data();
        throw;
    }
    prnp->showModal();
    delete prnp.data();
}

void ShowReportPreview(Report *report)
{
    // PrintAll "y" prints all records; "n" or empty prints the current one.
    if (ReportMsg.ReportDataSet)
        ReportMsg.ReportDataSet->setRange(ReportMsg.PrintAll == QLatin1String("y") ? ReportDataLink::AllRecords
                                                                                  : ReportDataLink::CurrentRecord);
    preview = new Tpreview(nullptr);
    // The preview is attached before prepare, so the prepared pages go to it.
    report->setPreview(preview->frPreview);
    bool ok = false;
    std::exception_ptr failure;
    try {
        ok = report->prepare();
        if (ok) report->showPreparedReport();
        else failure = report->dataFailure();
    } catch (...) {
        ok = false;
        failure = std::current_exception();
    }
    if (!ok) {
        // a report that cannot be made shows nothing, and says nothing, but for a
        // server that cannot be reached: the print would seem simply not to come
        report->setPreview(nullptr);
        delete preview.data();
        TellIfUnreachable(failure);
        return;
    }
    preview->create();
    preview->setWindowState(Qt::WindowMaximized);
    // without a window manager nothing maximises it: take the screen ourselves
    if (QScreen *screen = QGuiApplication::primaryScreen()) preview->setGeometry(screen->availableGeometry());
    preview->showModal();
    // The report is detached before the window is deleted, so it keeps no pointer to a destroyed
    // preview.
    report->setPreview(nullptr);
    delete preview.data();
}
