#pragma once
// The base of the document windows: every frame handler (add, copy, modify,
// delete, search, cancel, save, approve, withdraw, the conversions b1-b4, print)
// and the header's after-scroll and before-delete, wired once from the window's
// settings in `doc`. A document window builds its pages, fills `doc`, calls
// SetUpDocument, and adds only its hooks: the defaults of a new document, its own
// checks, its postings on approve and withdraw, and each conversion's build step.

#include "entry_form.h"

class Twait;

class TdocForm : public TentryForm {
    Q_OBJECT
public:
    explicit TdocForm(QWidget *owner = nullptr);
    ~TdocForm() override;

    void AddClick() override;
    void copyClick() override;
    void ModifyClick() override;
    void DeleteClick() override;
    void SearchClick() override;
    void CancelClick() override;
    void PostClick() override;
    void PrintClick() override;
    void post_bClick() override;
    void post_oClick() override;
    void b1Click() override;
    void b2Click() override;
    void b3Click() override;
    void b4Click() override;

    // Closes the please-wait window of a conversion (before any box of a precheck).
    void CloseWait();

protected:
    void FormCreate() override;
    void FormClose(CloseAction &action) override;

    // Called at the end of the derived constructor, once `doc` is filled: the
    // header's and lines' events, the code checks, the repeated columns and the
    // conversion buttons.
    void SetUpDocument();

    // ---- hooks
    // Defaults of a new document, after the inherited add and today's date.
    virtual void NewRecord() {}
    // The window's own checks, after the required values; refuse by Refuse().
    virtual void CheckInputs() {}
    // Before an approval or withdrawal touches anything: what would make its postings
    // wrong refuses here (by Refuse), so nothing is changed or written.
    virtual void CheckApproval(bool approve) { Q_UNUSED(approve); }
    // Inside the approval's transaction, before the lines: what one statement posts
    // for the whole document (running quantities of the rows its lines name).
    virtual void DocumentPostings(bool approve) { Q_UNUSED(approve); }
    // Inside the approval's transaction, on the current line, for every line.
    virtual void LinePosting(bool approve) { Q_UNUSED(approve); }
    // Inside the approval's transaction, after the lines: the window's postings.
    // Sets it changed go into `writes`; they are written before the header and
    // dropped with everything else when the approval fails.
    virtual void Postings(bool approve, QVector<DataSet *> &writes) { Q_UNUSED(approve); Q_UNUSED(writes); }
    // After the lines of a new current header are read (window-specific display).
    virtual void AfterScrolled() {}
    // After the pending changes are dropped by Cancel.
    virtual void AfterCancel() {}
    // In print mode, before the report: what the report header needs loaded.
    virtual void PrintPrepare() {}

    // Called by a build step that cannot go on: what it built so far is written (and
    // counted by the raised counter), then the message is shown instead of the success box.
    void StopAfterWriting(const QString &message);

    // The required values in order, on the header and the current line.
    void CheckRequiredFields();
    // Opens `from` with the statement and appends to the lines one line per row it
    // takes (every row when `take` is not given), a progress bar meanwhile; `fill`
    // fills the new line from the row `from` stands on. Invoices and customer returns
    // are filled from a shipment's lines, a re-shipment from a return's, an issue from
    // its requirement's. A fill refused part way keeps the lines appended before.
    void AppendLinesFrom(DataSet *from, const QString &statement, const std::function<void(DataSet *from)> &fill,
                         const std::function<bool(DataSet *from)> &take = nullptr);

private:
    void approve(bool yes);
    void convert(int index);
    // A conversion up to its transaction: prechecks, the number dialog, the build step
    // and the counter; false when it stops there.
    bool buildConversion(const Conversion &c, QVector<DataSet *> &writes, Field *&counter);
    void copyToLines(const QStringList &fields, bool currentOnly);
    void codeValidate(const CodeCheck &c, Field *f);
    Twait *wait_ = nullptr;
    QString stoppedBy_;
};
