/*
 * Implements the shared master-data window. The constructor opens a query on the given table that
 * serves both the entry boxes and the read-only browse grid. SetUpMaster turns the settings in
 * master into field events and then hands them to the entry setup. The toolbar clicks route to the
 * document helpers. The save posts pending edits, runs the checks, the rights test and the
 * optional stamp, then writes the header and any detail lines in one transaction. Derived windows
 * hook in through NewRecord, CheckInputs, BeforeSave, KeyValidate and KeyChanged.
 */
#include "master_form.h"

#include <datamodules.h>
#include <dateget_unit.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/messages.h>

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TmasterForm::TmasterForm(QWidget *owner, const QString &name, const QString &table, LockType lock) : TentryForm(owner)
{
    setObjectName(name);
    // The query is named after the window and selects every column of the given table.
    query = new DataSet(this, cache->conn);
    query->setObjectName(name);
    query->setSql(QStringLiteral("select * from ") + table);
    query->setLockType(lock);
    DS->setDataSet(query);
    // the lower grid browses the same records; they are entered in the boxes above
    DS1->setDataSet(query);
    DBGridExt->setGridReadOnly(true);
    DBGridExt->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridExt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageControl->setTabText(0, QStringLiteral("资料浏览"));
    // while a record is entered the list stands still: moving to another row would
    // post the record past the save's checks
    connect(DS, &DataSource::stateChanged, this, [this] {
        // The grid is tested against DS1, so a window that points the grid at another data set
        // keeps that grid usable.
        if (DS1->dataSet() == query) DBGridExt->setEnabled(!query->isEditing());
    });
}

void TmasterForm::SetUpMaster()
{
    doc.header = query;
    doc.keyField = master.keyField;
    doc.headerTemplate = master.addTemplate;

    Field *key = query->declareField(master.keyField);
    ChainValidate(key, [this](Field *f) { KeyValidate(f); });
    for (const auto &copy : master.nameCopies) {
        const QString target = copy.second;
        // The target name is captured by value, so each handler fills its own field.
        ChainChange(query->declareField(copy.first), [this, target](Field *f) { nameCopy(target, f); });
    }
    // Chained after the name copies, so KeyChanged sees their targets already filled.
    ChainChange(key, [this](Field *f) { KeyChanged(f); });
    SetUpEntry(query, master);
}

void TmasterForm::FormCreate()
{
    FunCode = master.funCode;
    Ttwo::FormCreate();
    if (doc.lines) doc.lines->close();
    query->close();
    // the right-hand column holds only the approval buttons, where the record has an approval
    Panel3->setVisible(master.approval);
}

void TmasterForm::FormClose(CloseAction &action)
{
    if (doc.lines) doc.lines->close();
    query->close();
    Ttwo::FormClose(action);
}

void TmasterForm::AddClick()
{
    DocAdd();
    if (!master.caption.isEmpty()) setCaption(master.caption);
    if (master.addFocus) master.addFocus->setFocus();
    // NewRecord runs last, on the record DocAdd added, after focus has moved to the first box.
    NewRecord();
}

void TmasterForm::copyClick()
{
    Ttwo::copyClick();
    // With no copy list only the inherited copy runs, and the caption and focus stay as they are.
    if (master.copyFields.isEmpty()) return;
    CopyColumns(query, master.copyFields, false);
    if (!master.caption.isEmpty()) setCaption(master.caption);
    if (master.addFocus) master.addFocus->setFocus();
}

void TmasterForm::ModifyClick()
{
    EditNoRights(query);
    Ttwo::ModifyClick();
    if (master.modifyFocus) master.modifyFocus->setFocus();
}

void TmasterForm::DeleteClick() { DocDelete(); }
void TmasterForm::SearchClick() { DocSearch(); }
void TmasterForm::CancelClick() { DocCancel(); }
void TmasterForm::PostClick() { saveRecord(); }
void TmasterForm::post_bClick() { approve(true); }
void TmasterForm::post_oClick() { approve(false); }

void TmasterForm::CheckInputs()
{
    CheckRequired();
}

void TmasterForm::saveRecord()
{
    // A detail line still in edit is posted first, so its values are part of the batch the
    // transaction writes.
    if (doc.lines && doc.lines->active() && doc.lines->isEditing()) doc.lines->updateRecord();
    CheckInputs();
    // the typed text reaches its fields now, so a refused code stops here with its own box
    if (query->isEditing()) query->updateRecord();
    BeforeSave();
    // Copy mode counts as add for the rights test: mode "c" passes "a", and only "m" passes "m".
    CheckRightNow(mode == QLatin1String("m") ? QStringLiteral("m") : QStringLiteral("a"), doc.saveFailure);
    // Either setting returns the record to edit, which the stamp needs before it writes key_man
    // and key_date.
    if (master.editBeforeSave || master.stampEntry) EditNoRights(query);
    if (master.stampEntry) {
        query->fieldByName(QStringLiteral("key_man"))->setAsString(AppMsg.UserId);
        query->fieldByName(QStringLiteral("key_date"))->setAsDateTime(Env::now());
    }
    // The header is written first, then the detail lines, inside one transaction. Any exception
    // rolls back an open transaction, shows the save failure and returns before the buttons are
    // updated and the inherited post runs.
    try {
        cache->conn->beginTrans();
        query->updateBatch();
        if (doc.lines) doc.lines->updateBatch();
        cache->conn->commitTrans();
    } catch (...) {
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        SaveRefused();
        ShowFailure(doc.saveFailure);
        return;
    }
    UpdateButtons();
    Ttwo::PostClick();
}

void TmasterForm::approve(bool yes)
{
    if (doc.lines) {
        // With detail lines, the approval is given the write of their pending batch to run along
        // with it.
        DocApprove(yes, [this] { doc.lines->updateBatch(); });
    } else {
        DocApprove(yes);
    }
}

void TmasterForm::KeyValidate(Field *f)
{
    // The template is filled with the typed code, for example key_UNI with "A01". A row found
    // means the code already exists, and Abort refuses the entry.
    if (!master.keyTemplate.isEmpty() && ExistsSQL(Format(master.keyTemplate, {f->asString()}))) {
        if (master.duplicateWarning) MessageDlg(master.duplicateText, MsgType::Warning, mbOK);
        else ShowMessage(master.duplicateText);
        Abort();
    }
    // In modify mode the code is refused even when it passed the duplicate test.
    if (!master.fixedKeyText.isEmpty() && mode == QLatin1String("m")) {
        ShowMessage(master.fixedKeyText);
        Abort();
    }
}

void TmasterForm::nameCopy(const QString &target, Field *source)
{
    // In copy mode the names are left as the copy carried them.
    if (mode == QLatin1String("c")) return;
    Field *t = query->fieldByName(target);
    // Only an empty target is filled. Typing code P1 sets an empty name1 to P1, but a name1 that
    // already holds text stays unchanged.
    if (t->isNull() || t->asString().isEmpty()) t->setValue(source->value());
}
