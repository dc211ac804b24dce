/*
 * Drives a document window built from a header set, an optional lines set and extra line sets, all
 * described by doc. SetUpDocument wires events on these sets and their fields, and FormCreate
 * leaves them closed until Add or Search. The tool-bar handlers hand off to the Doc* routines,
 * with the document's required-field and code checks. Approval and the four conversion buttons
 * write the header, the lines and other documents' sets in one transaction on cache's connection,
 * rolling back and reading the written sets again on failure. Conversions run the number dialog
 * and the document's build callback, and may raise a counter on the header.
 */
#include "doc_form.h"

#include "bar_unit.h"
#include "datamodules.h"
#include "find_unit.h"
#include "prnp_unit.h"
#include "pub_unit.h"

#include <db/errors.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/messages.h>

#include <QMenu>

namespace {

// A field the window may have declared already (with its label and visibility):
// found, or declared for the events the frames attach to it.
Field *fieldOf(DataSet *ds, const QString &name)
{
    Field *f = ds->findField(name);
    return f ? f : ds->declareField(name);
}

// Keeps a data set's controls quiet while a loop moves its cursor.
struct QuietControls {
    // enableControls runs in the destructor, so the controls come back even when the loop throws.
    explicit QuietControls(DataSet *d) : ds(d) { ds->disableControls(); }
    ~QuietControls() { ds->enableControls(); }
    DataSet *ds;
};

} // namespace

TdocForm::TdocForm(QWidget *owner) : TentryForm(owner)
{
    // a header and a lines grid of several rows: the entry form's size shows one row
    resize(950, 620);
}

TdocForm::~TdocForm()
{
    // the buttons' handlers use the waiting window, and may still be signalled as they go
    disconnectControls();
    delete wait_;
    wait_ = nullptr;
}

void TdocForm::SetUpDocument()
{
    DataSet *h = doc.header;
    // the key is the header's first field: the conversions hand it to the number dialog
    fieldOf(h, doc.keyField);
    // Each header scroll runs HeaderScrolled and then AfterScrolled.
    h->afterScroll = [this](DataSet *) {
        HeaderScrolled();
        AfterScrolled();
    };
    scrollReadsLines = true;
    // Before a header row is deleted, the lines and every open extra lines set are emptied.
    h->beforeDelete = [this](DataSet *) {
        if (doc.lines && doc.lines->active()) DeleteAll(doc.lines);
        for (DataSet *d : doc.moreLines)
            if (d->active()) DeleteAll(d);
    };
    // Each check validates one field: on the lines when c.line is set, otherwise on the header. c
    // is captured by value, so the lambda keeps its own copy.
    for (const CodeCheck &c : doc.checks) {
        DataSet *ds = c.line ? doc.lines : h;
        ChainValidate(fieldOf(ds, c.field), [this, c](Field *f) { codeValidate(c, f); });
    }
    if (doc.lines) {
        // all is the key field plus the repeated fields. A key change copies all of them into
        // every line, and a repeated field copies only itself. A product chosen on a line copies
        // all of them into that line alone.
        QStringList all{doc.keyField};
        all += doc.repeated;
        ChainChange(fieldOf(h, doc.keyField), [this, all](Field *) { copyToLines(all, false); });
        for (const QString &r : doc.repeated)
            ChainChange(fieldOf(h, r), [this, r](Field *) { copyToLines({r}, false); });
        // The product hook is added only when doc names a product column and has repeated fields
        // or lineTakesKey set.
        if (!doc.lineProduct.isEmpty() && (!doc.repeated.isEmpty() || doc.lineTakesKey))
            ChainChange(fieldOf(doc.lines, doc.lineProduct), [this, all](Field *) { copyToLines(all, true); });
    }
    if (!doc.gridLookups.isEmpty())
        connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *column) {
            Guarded([this, column] {
                if (!entering() || !column || !doc.lines) return;
                for (const GridLookup &g : doc.gridLookups)
                    if (column->fieldName().compare(g.column, Qt::CaseInsensitive) == 0) {
                        if (g.action) {
                            g.action();
                            return;
                        }
                        if (g.key.isEmpty()) {
                            PickDate(doc.lines->fieldByName(g.field));
                            return;
                        }
                        if (!g.filter.isEmpty()) OtherMsg.FindFilter = g.filter;
                        OpenWindow(g.key, doc.lines->fieldByName(g.field));
                        return;
                    }
            });
        });
    // A conversion with an empty caption keeps the button's own text.
    QPushButton *buttons[4] = {b1, b2, b3, b4};
    for (int i = 0; i < 4; ++i)
        if (!doc.conversions[i].caption.isEmpty()) buttons[i]->setText(doc.conversions[i].caption);
}

void TdocForm::FormCreate()
{
    // FunCode is set before the base FormCreate, so the base already sees this document's code.
    FunCode = doc.funCode;
    Ttwo::FormCreate();
    // the user begins with Add or Search
    if (doc.lines) doc.lines->close();
    doc.header->close();
    if (!doc.copyOffered) copy->hide();
    QPushButton *buttons[4] = {b1, b2, b3, b4};
    for (int i = 0; i < 4; ++i)
        if (doc.conversions[i].hidden) buttons[i]->hide();
}

void TdocForm::FormClose(CloseAction &action)
{
    CloseWait();
    for (DataSet *d : doc.moreLines) d->close();
    if (doc.lines) doc.lines->close();
    doc.header->close();
    Ttwo::FormClose(action);
}

// The field's text is put into keyTemplate and ExistsSQL runs it. A refusal happens when the
// result equals refuseWhenExists: true refuses a code already present, false refuses one not
// found. Refuse runs first unless plainBox is set, then the message, then Abort.
void TdocForm::codeValidate(const CodeCheck &c, Field *f)
{
    const bool exists = ExistsSQL(Format(c.keyTemplate, {f->asString()}));
    if (exists != c.refuseWhenExists) return;
    if (!c.plainBox) Refuse(c.message);
    ShowMessage(c.message);
    Abort();
}

// With currentOnly only the current line is written, and this code does not put it into editing.
// Otherwise every line is visited, and lines in Browse are put into editing first.
void TdocForm::copyToLines(const QStringList &fields, bool currentOnly)
{
    DataSet *l = doc.lines;
    if (!l || !l->active()) return;
    auto copyInto = [this, l, &fields] {
        for (const QString &name : fields) l->fieldByName(name)->setValue(doc.header->fieldByName(name)->value());
    };
    if (currentOnly) {
        copyInto();
        return;
    }
    QuietControls quiet(l);
    // the loop leaves the cursor after the last line
    for (l->first(); !l->eof(); l->next()) {
        if (l->state() == DataSetState::Browse) EditNoRights(l);
        copyInto();
    }
}

// ------------------------------------------------------------------ the tool-bar frames

void TdocForm::AddClick()
{
    // With dateToday set, dateField gets today at midnight. Focus then moves to keyBox, and
    // NewRecord runs last.
    DocAdd();
    if (doc.dateToday && !doc.dateField.isEmpty())
        doc.header->fieldByName(doc.dateField)->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
    if (doc.keyBox) doc.keyBox->setFocus();
    NewRecord();
}

void TdocForm::copyClick()
{
    // Column lists come first: when copyHeaderColumns is set, the index ranges are never used. A
    // copyHeaderFirst below zero means no range copy either.
    Ttwo::copyClick();
    if (!doc.copyHeaderColumns.isEmpty()) {
        WithoutScroll([this] {
            CopyColumns(doc.header, doc.copyHeaderColumns, false, true);
            if (doc.lines && !doc.copyLinesColumns.isEmpty()) CopyColumns(doc.lines, doc.copyLinesColumns, true, true);
        });
        return;
    }
    if (doc.copyHeaderFirst < 0) return;
    WithoutScroll([this] {
        CopyData(doc.header, doc.copyHeaderFirst, doc.copyHeaderLast, false);
        if (doc.lines && doc.copyLinesFirst >= 0) CopyData(doc.lines, doc.copyLinesFirst, doc.copyLinesLast, true);
    });
}

void TdocForm::ModifyClick() { DocModify(); }
void TdocForm::DeleteClick() { DocDelete(); }
void TdocForm::SearchClick() { DocSearch(); }

void TdocForm::CancelClick()
{
    DocCancel();
    AfterCancel();
}

// BoxText reads the box's shown text and needs no data set. The other tests count a missing,
// closed or empty set as missing. NullNumber refuses only null, ZeroNumber also refuses 0, and the
// default refuses empty text. The first missing entry stops the loop through Abort.
void TdocForm::CheckRequiredFields()
{
    for (const RequiredField &r : doc.required) {
        bool missing;
        DataSet *ds = r.line ? doc.lines : doc.header;
        if (r.test == RequiredTest::BoxText) {
            missing = ShownText(r.box).trimmed().isEmpty();
        } else if (!ds || !ds->active() || ds->isEmpty()) {
            // no line at all: the line's value is missing
            missing = true;
        } else {
            Field *f = ds->fieldByName(r.field);
            switch (r.test) {
            case RequiredTest::NullNumber: missing = f->isNull(); break;
            case RequiredTest::ZeroNumber: missing = f->isNull() || f->asFloat() == 0; break;
            default: missing = f->asString().isEmpty(); break;
            }
        }
        if (!missing) continue;
        if (!doc.requiredPlain) Refuse(r.message);
        ShowMessage(r.message);
        Abort();
    }
}

void TdocForm::PostClick()
{
    // Runs inside DocSave: the required fields first, then CheckInputs.
    DocSave([this] {
        CheckRequiredFields();
        CheckInputs();
    });
}

void TdocForm::PrintClick()
{
    Tone::PrintClick();
    if (!doc.print.offered) {
        // the layouts hang in the button's menu: a click or its key opens it, so the
        // button is never pressed for nothing
        if (QMenu *layouts = Print->menu()) layouts->popup(Print->mapToGlobal(QPoint(0, Print->height())));
        return;
    }
    PrintPrepare();
    if (doc.print.report) PrintReport(doc.print.report, doc.print.link, FunCode, doc.print.reportNumber);
}

// ------------------------------------------------------------------ approval

void TdocForm::post_bClick() { approve(true); }
void TdocForm::post_oClick() { approve(false); }

// The checks run under the failure text. Then the header's post, post_man and post_date are set to
// "1" for yes or "0" for no. Then one transaction writes the document postings, the lines, the
// other documents' sets and finally the header.
void TdocForm::approve(bool yes)
{
    DataSet *h = doc.header;
    const QString failure = yes ? doc.approveFailure : doc.withdrawFailure;
    OperationStep(failure, [&] {
        CheckApproval(yes);
        CheckRightNow(yes ? QStringLiteral("agree") : QStringLiteral("cancel"), failure);
    });
    EditNoRights(h);
    h->fieldByName(QStringLiteral("post"))->setAsString(yes ? QStringLiteral("1") : QStringLiteral("0"));
    h->fieldByName(QStringLiteral("post_man"))->setAsString(AppMsg.UserId);
    h->fieldByName(QStringLiteral("post_date"))->setAsDateTime(Env::now());
    QVector<DataSet *> writes;
    try {
        cache->conn->beginTrans();
        DocumentPostings(yes);
        DataSet *l = doc.lines;
        // The loop runs only when postEveryLine or linesPost asks for it, and the lines are
        // written once, after it.
        if (l && l->active() && (doc.postEveryLine || doc.linesPost)) {
            {
                QuietControls quiet(l);
                for (l->first(); !l->eof(); l->next()) {
                    if (doc.postEveryLine) LinePosting(yes);
                    if (doc.linesPost) {
                        if (l->state() == DataSetState::Browse) EditNoRights(l);
                        l->fieldByName(QStringLiteral("post"))->setAsString(yes ? QStringLiteral("1") : QStringLiteral("0"));
                    }
                }
            }
            l->updateBatch();
        }
        Postings(yes, writes);
        // Postings fills writes with the sets it changed, and each is written in that order,
        // before the header.
        for (DataSet *d : writes) d->updateBatch();
        h->updateBatch();
        cache->conn->commitTrans();
    } catch (...) {
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        ShowFailure(failure);
        // what the rollback undid must not stay pending for a later save to write
        ReadAgain(writes);
        return;
    }
    // The buttons are refreshed only after a successful commit.
    UpdateButtons();
}

// ------------------------------------------------------------------ conversions

void TdocForm::b1Click() { convert(0); }
void TdocForm::b2Click() { convert(1); }
void TdocForm::b3Click() { convert(2); }
void TdocForm::b4Click() { convert(3); }

void TdocForm::CloseWait()
{
    delete wait_;
    wait_ = nullptr;
}

void TdocForm::convert(int index)
{
    const Conversion &c = doc.conversions[index];
    QVector<DataSet *> writes;
    Field *counter = nullptr;
    bool go = false;
    // go stays false if a step throws or buildConversion declines, so nothing is committed.
    const auto steps = [&] { go = buildConversion(c, writes, counter); };
    // a conversion without a failure text of its own shows what failed as it stands
    if (c.failureText.isEmpty()) steps();
    else OperationStep(c.failureText, steps, true);
    if (!go) return;
    // ConvertCommit is told whether the build ran to its end and whether no number was typed.
    const bool written = ConvertCommit(writes, c.failureText, c.writeAlso, stoppedBy_.isEmpty(), OtherMsg.TypedNumber.isEmpty());
    if (!written) ReadAgain(writes);
    // a build stopped part way: what it made before is written and counted, then its reason
    else if (!stoppedBy_.isEmpty()) ShowMessage(stoppedBy_);
    // Cleared so the next conversion starts without a reason.
    stoppedBy_.clear();
}

bool TdocForm::buildConversion(const Conversion &c, QVector<DataSet *> &writes, Field *&counter)
{
    if (c.prechecks) {
        // The wait window is closed on both the normal and the throwing path of prechecks, and an
        // exception goes on to the caller.
        if (c.waitWindow) {
            wait_ = new Twait(nullptr);
            wait_->show();
            wait_->repaint();
        }
        PrecheckFailure failed;
        try {
            failed = c.prechecks();
        } catch (...) {
            CloseWait();
            throw;
        }
        CloseWait();
        // A non-empty failure text shows its box and aborts the conversion.
        if (!failed.text.isEmpty()) {
            MessageDlg(failed.text, failed.type, failed.buttons);
            Abort();
        }
    }
    // a counter kept in another document's header is the build step's to raise
    counter = c.counterField.isEmpty() ? nullptr : doc.header->fieldByName(c.counterField);
    // With askRepeated and a non-null counter, only a Yes lets the conversion run again. A No
    // returns false and nothing is built.
    if (counter && c.askRepeated && !counter->isNull() &&
        MessageDlg(QStringLiteral("此单据已有过转单操作，不能再次转单！！您是否要强制转单?"), MsgType::Warning, mbYes | mbNo) != mrYes)
        return false;
    // TransferCount gets the counter's text, or emptyCount when it is null, before the number
    // dialog runs.
    if (counter) OtherMsg.TransferCount = counter->isNull() ? c.emptyCount : counter->asString();
    OtherMsg.AutoNumber = c.autoNumber;
    Ttwo::b1Click();  // the number dialog
    // Nothing is built unless the dialog left NumberConfirmed as 'y' and a build callback exists.
    if (OtherMsg.NumberConfirmed != QLatin1Char('y') || !c.build) return false;
    stoppedBy_.clear();
    writes = c.build();
    if (counter) {
        EditNoRights(doc.header);
        // a one-character counter keeps the first character of "10"
        RaiseCounter(counter, c.counterWidth);
        // Prepended, so the header with its raised counter is the first of the conversion's sets
        // to be written.
        writes.prepend(doc.header);
    }
    return true;
}

// Opens from with the statement, kept in OtherMsg.SqlText, and shows a progress bar sized to its
// record count. It appends one line per row that take accepts, or per every row when take is
// empty, and fill writes each new line. The bar is deleted on both normal and throwing exit.
void TdocForm::AppendLinesFrom(DataSet *from, const QString &statement, const std::function<void(DataSet *)> &fill,
                               const std::function<bool(DataSet *)> &take)
{
    OtherMsg.SqlText = statement;
    OpenSQL(from, OtherMsg.SqlText);
    bar = new Tbar(nullptr);
    bar->setMax(from->recordCount());
    bar->show();
    bar->stepIt();
    try {
        for (from->first(); !from->eof(); from->next()) {
            if (take && !take(from)) continue;
            doc.lines->append();
            fill(from);
            bar->stepIt();
        }
    } catch (...) {
        delete bar.data();
        throw;
    }
    delete bar.data();
}

// Called from a build callback. convert passes whether it is empty to ConvertCommit and shows it
// once the writes succeed.
void TdocForm::StopAfterWriting(const QString &message) { stoppedBy_ = message; }
