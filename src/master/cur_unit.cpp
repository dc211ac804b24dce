/*
 * Keeps currencies and their dated exchange-rate lines in one window. The currency rows come from
 * the form's query. Each time that query scrolls, the lines of the current currency are reopened
 * into cur_d, which the grid on the lower page edits. When a line's date changes, the line takes
 * the currency code and, where they are blank, the currency's two rates. Saving first checks the
 * inputs, which sorts the lines by date and stops on the latest one; BeforeSave then copies that
 * line's two rates onto the currency row, so the check must come before it. Deleting a currency
 * first deletes its lines, and printing feeds both datasets into one master-detail report.
 */
#include "cur_unit.h"

#include <datamodules.h>
#include <dateget_unit.h>
#include <prnp_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <ui/messages.h>

// Points at the open currency window; being a QPointer, it becomes null when that window is
// destroyed.
QPointer<Tcur> cur;

// A master-detail layout: each currency row in MasterData is followed by its rate lines in
// DetailData, and the column header repeats on each page. The widths add up to 190, which is A4's
// 210 less the two side margins of 10. The currency columns are 40+70+40+40, and the lines start
// at 10 and take 40+35+35+70. Rates print with four decimals, so 7.8 prints as 7.8000.
const char *Tcur::StandardLayout = R"(report version=1 title="幣別標準列印"
page size=A4 margins=10,10,10,10
band PageHeader height=14
  text 0,0,190,10 "币别资料" font=",16,bold" align=center
band MasterHeader height=7 repeat=yes
  text 0,0,40,7 "币别代号" frame=all fill=#e8e8e8 align=center
  text 40,0,70,7 "币别名称" frame=all fill=#e8e8e8 align=center
  text 110,0,40,7 "当前汇率" frame=all fill=#e8e8e8 align=center
  text 150,0,40,7 "预估汇率" frame=all fill=#e8e8e8 align=center
band MasterData height=7 link=cur
  text 0,0,40,7 "[cur.cur_id]" frame=all
  text 40,0,70,7 "[cur.cur_name]" frame=all
  text 110,0,40,7 "[cur.cur1|#,##0.0000]" frame=all align=right
  text 150,0,40,7 "[cur.cur2|#,##0.0000]" frame=all align=right
band DetailHeader height=7
  text 10,0,40,7 "汇率日期" frame=all align=center
  text 50,0,35,7 "当前汇率" frame=all align=center
  text 85,0,35,7 "预估汇率" frame=all align=center
  text 120,0,70,7 "备注" frame=all align=center
band DetailData height=6 link=cur_d
  text 10,0,40,6 "[cur_d.cur_time|yyyy/mm/dd]" frame=all
  text 50,0,35,6 "[cur_d.cur1|#,##0.0000]" frame=all align=right
  text 85,0,35,6 "[cur_d.cur2|#,##0.0000]" frame=all align=right
  text 120,0,70,6 "[cur_d.remark]" frame=all
band DetailFooter height=4
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)";

Tcur::Tcur(QWidget *owner) : TmasterForm(owner, QStringLiteral("cur"), QStringLiteral("CUR"), LockType::BatchOptimistic)
{
    setCaption(QStringLiteral("币别资料"));
    // Inside Tcur the name cur means the member dataset, not the global window pointer of the same
    // name, so this binds the form's query.
    cur = query;
    // The lines use the cache's connection; curAfterScroll later reopens them through OpenSQL with
    // sel_CUR_D filled with one currency code.
    cur_d = new DataSet(this, cache->conn);
    cur_d->setObjectName(QStringLiteral("cur_d"));
    cur_d->setSql(QStringLiteral("select * from CUR_D"));
    DS1->setDataSet(cur_d);

    cur->declareField(QStringLiteral("cur_id"), QStringLiteral("币别代号*"));
    cur->declareField(QStringLiteral("cur_name"), QStringLiteral("币别全称*"));
    cur->declareField(QStringLiteral("cur1"), QStringLiteral("当前汇率"))->setDisplayFormat(QStringLiteral("#,##0.0000"));
    cur->declareField(QStringLiteral("cur2"), QStringLiteral("预估汇率"))->setDisplayFormat(QStringLiteral("#,##0.0000"));
    Field *time = cur_d->declareField(QStringLiteral("cur_time"), QStringLiteral("当前日期*"));
    time->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    // The mask asks for a four-digit year and a two-digit month and day; the grid's date button
    // fills the same field through PickDate.
    time->setEditMask(QStringLiteral("!0000/00/00;1;_"));
    // A change of a line's date is what stamps the line with the currency code and seeds its
    // rates; see cur_dcur_timeChange.
    time->onChange = [this](Field *f) { cur_dcur_timeChange(f); };
    cur_d->declareField(QStringLiteral("cur1"), QStringLiteral("当前汇率*"))->setDisplayFormat(QStringLiteral("#,##0.0000"));
    cur_d->declareField(QStringLiteral("cur2"), QStringLiteral("预估汇率*"))->setDisplayFormat(QStringLiteral("#,##0.0000"));
    cur_d->declareField(QStringLiteral("remark"), QStringLiteral("备注"));
    cur->afterScroll = [this](DataSet *) { curAfterScroll(); };
    // The lines of a currency are deleted before the currency itself, so no rate line is left
    // under a removed code.
    cur->beforeDelete = [this](DataSet *) { DeleteAll(cur_d); };

    QGridLayout *g = PageGrid(pan_main_1);
    cur_id = Edit(pan_main_1, QStringLiteral("cur_id"));
    cur_name = Edit(pan_main_1, QStringLiteral("cur_name"));
    cur1 = Edit(pan_main_1, QStringLiteral("cur1"));
    cur2 = Edit(pan_main_1, QStringLiteral("cur2"));
    Place(g, 0, 0, QStringLiteral("币别代号"), cur_id);
    Place(g, 0, 1, QStringLiteral("币别全称"), cur_name);
    Place(g, 1, 0, QStringLiteral("当前汇率"), cur1);
    Place(g, 1, 1, QStringLiteral("预估汇率"), cur2);

    // the lower page: the rate lines, entered in the grid
    PageControl->setTabText(0, QStringLiteral("币别汇率"));
    DBGridExt->setGridReadOnly(false);
    DBGridExt->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Single cells are selected rather than whole rows, and any key press starts an edit, so rates
    // can be typed straight into the grid.
    DBGridExt->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Only cur_time carries the two extra flags, and DBGridExtEditButtonClick also acts only on
    // that column.
    DBGridExt->setColumns({{QStringLiteral("cur_time"), QString(), 110, false, true},
                           {QStringLiteral("cur1"), QString(), 100},
                           {QStringLiteral("cur2"), QString(), 100},
                           {QStringLiteral("remark"), QString(), 260}});
    connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *f) { Guarded([&] { DBGridExtEditButtonClick(f); }); });

    frReport = new Report(this);
    frReport->setObjectName(QStringLiteral("frReport"));
    // The names "cur" and "cur_d" given to the links are the ones StandardLayout's band links and
    // bracketed fields refer to.
    frDBDataSet1 = new ReportDataLink(QStringLiteral("cur"), cur, this);
    frDBDataSet2 = new ReportDataLink(QStringLiteral("cur_d"), cur_d, this);

    doc.lines = cur_d;
    doc.linesTemplate = sel_CUR_D;
    master.funCode = QStringLiteral("201");
    master.keyField = QStringLiteral("cur_id");
    master.addTemplate = sel_CUR;
    master.keyTemplate = key_CUR;
    // cur_id is the source and cur_name the target of this pair, the same setting the employee
    // form uses to fill household from address.
    master.nameCopies = {{QStringLiteral("cur_id"), QStringLiteral("cur_name")}};
    master.stampEntry = true;
    master.approval = true;
    master.addFocus = cur_id;
    SetUpMaster();
}

Tcur::~Tcur()
{
    // the scroll handler reads the lines: it goes before they do
    cur->afterScroll = nullptr;
}

void Tcur::curAfterScroll()
{
    // If the query is closed or has no current currency, the key is empty, and the lines are still
    // reopened instead of keeping the previous currency's lines.
    const QString key = cur->active() && !cur->isEmpty() ? cur->fieldByName(QStringLiteral("cur_id"))->asString() : QString();
    OpenSQL(cur_d, Format(sel_CUR_D, {key}));
}

void Tcur::NewRecord()
{
    // A new currency starts with both rates at 1; new lines copy these values while their own
    // rates are blank.
    cur->fieldByName(QStringLiteral("cur1"))->setAsFloat(1);
    cur->fieldByName(QStringLiteral("cur2"))->setAsFloat(1);
}

void Tcur::copyClick()
{
    // The base copy runs first. cur_id is not among the copied columns, so the copy keeps the code
    // it is given, and the rate lines are copied with their date, rates and remark.
    Ttwo::copyClick();
    WithoutScroll([this] {
        CopyColumns(cur, {QStringLiteral("cur_name"), QStringLiteral("cur1"), QStringLiteral("cur2"), QStringLiteral("basno")}, false);
        CopyColumns(cur_d, {QStringLiteral("cur_time"), QStringLiteral("cur1"), QStringLiteral("cur2"), QStringLiteral("remark")}, true);
    });
}

void Tcur::ModifyClick()
{
    TmasterForm::ModifyClick();
    // a currency without rate lines starts an empty one; left untouched it is dropped
    if (cur_d->active()) EditNoRights(cur_d);
}

void Tcur::KeyValidate(Field *f)
{
    TmasterForm::KeyValidate(f);
    // Only in mode "m" is the typed code checked against the lines. It must match the cur_id of
    // the current line, ignoring case: lines stored under "usd" accept "USD" but not "EUR".
    if (mode != QLatin1String("m")) return;
    const QString lineCode = cur_d->active() ? cur_d->fieldByName(QStringLiteral("cur_id"))->asString() : QString();
    if (f->asString().compare(lineCode, Qt::CaseInsensitive) != 0) {
        ShowMessage(QStringLiteral("使用代号不可修改 !!!"));
        Abort();
    }
}

void Tcur::KeyChanged(Field *f)
{
    // In mode "c", or with no lines open, there is nothing to re-key.
    if (mode == QLatin1String("c") || !cur_d->active()) return;
    // every loaded line belongs to the code now typed
    cur_d->disableControls();
    try {
        for (cur_d->first(); !cur_d->eof(); cur_d->next()) {
            // A line still in browse state is put into edit before its cur_id is written; lines
            // already in edit or insert are written as they are.
            if (cur_d->state() == DataSetState::Browse) EditNoRights(cur_d);
            cur_d->fieldByName(QStringLiteral("cur_id"))->setAsString(f->asString());
        }
    } catch (...) {
        cur_d->enableControls();
        throw;
    }
    cur_d->enableControls();
}

void Tcur::cur_dcur_timeChange(Field *)
{
    // a new line belongs to the currency and starts with the rates now in force
    cur_d->fieldByName(QStringLiteral("cur_id"))->setAsString(cur->fieldByName(QStringLiteral("cur_id"))->asString());
    // Each rate is copied from the currency only while the line's own value is null, so a rate
    // typed before the date is kept.
    for (const char *rate : {"cur1", "cur2"}) {
        Field *line = cur_d->fieldByName(QLatin1String(rate));
        if (line->isNull()) line->setValue(cur->fieldByName(QLatin1String(rate))->value());
    }
}

void Tcur::DBGridExtEditButtonClick(Field *field)
{
    // Only the date column opens the picker; a null field or any other column does nothing.
    if (!field || field->fieldName().compare(QLatin1String("cur_time"), Qt::CaseInsensitive) != 0) return;
    PickDate(field);
}

bool Tcur::LatestLine()
{
    if (!cur_d->active()) return false;
    // Pending edits are posted before sorting, so a line being typed takes its place by date.
    cur_d->checkBrowseMode();
    // Ascending order puts the newest date last: with lines from January and March, the cursor
    // ends on the March line.
    cur_d->setSort(QStringLiteral("cur_time ASC "));
    if (cur_d->isEmpty()) return false;
    cur_d->last();
    return true;
}

void Tcur::CheckInputs()
{
    // ValidateCurrency: every failed check, one per line, in one box
    QString msg;
    if (cur_id->text().trimmed().isEmpty()) msg += QStringLiteral("币别代号一定要输入!!\n");
    if (cur_name->text().trimmed().isEmpty()) msg += QStringLiteral("币别全称一定要输入!!\n");
    // the rates tested are those the save gives the currency: the latest line's
    const bool line = LatestLine();
    // With no line, both rate messages are added, because there is no rate to give the currency.
    // With a line, a zero in either rate adds that rate's own message.
    if (!line || cur_d->fieldByName(QStringLiteral("cur1"))->asFloat() == 0) msg += QStringLiteral("当前汇率不可为 0 !!\n");
    if (!line || cur_d->fieldByName(QStringLiteral("cur2"))->asFloat() == 0) msg += QStringLiteral("预估汇率不可为 0 !!\n");
    // The user sees one warning listing every message, and then the save is aborted.
    if (!msg.isEmpty()) {
        MessageDlg(msg, MsgType::Warning, mbOK);
        Abort();
    }
}

void Tcur::BeforeSave()
{
    // the newest rates become the currency's (the latest line is current after the check)
    EditNoRights(cur);
    cur->fieldByName(QStringLiteral("cur1"))->setValue(cur_d->fieldByName(QStringLiteral("cur1"))->value());
    cur->fieldByName(QStringLiteral("cur2"))->setValue(cur_d->fieldByName(QStringLiteral("cur2"))->value());
}

void Tcur::PrintClick()
{
    // The base print step runs first. The report is then rebuilt from StandardLayout on each
    // print, with both data links attached again.
    Tone::PrintClick();
    frReport->clearDataLinks();
    frReport->loadFromText(QString::fromUtf8(StandardLayout));
    frReport->addDataLink(frDBDataSet1);
    frReport->addDataLink(frDBDataSet2);
    PrintReport(frReport, frDBDataSet1, FunCode, 1);
}
