#pragma once
// The base of the 35 data-entry windows: browse or lines grid, approval and
// conversion buttons, the audit line, the user's rights for the window's function,
// the button states, and the frames the document windows share (save, delete,
// approve, withdraw, convert) with their transactions and failure texts.

#include "doc_frame.h"
#include "one_unit.h"

#include <db/dataset.h>
#include <ui/dbcontrols.h>

#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

class Ttwo : public Tone, public EditGuard {
    Q_OBJECT
public:
    explicit Ttwo(QWidget *owner = nullptr);

    DataSource *DS1;
    QWidget *Panel1;
    QTabWidget *PageControl;
    QWidget *TabSheet1;
    QMenu *PopupMenu;
    QAction *search_d;
    DbGrid *DBGridExt;
    QWidget *pan_main;
    QTabWidget *pgc_main;
    QWidget *tbl_main_1;
    QWidget *pan_main_1;
    QWidget *Panel3, *pan_post, *pan_tran;
    QPushButton *post_b, *post_o, *b1, *b2, *b3, *b4;
    QWidget *Panel6;
    QLabel *lkey_man, *lkey_date, *lpost_man, *lpost_date;
    DbEdit *key_man, *key_date, *post_man, *post_date;

    QString FunCode;
    bool right_a = false, right_m = false, right_d = false, right_p = false, right_f = false, right_agree = false,
         right_cost = false, right_prc = false, right_other = false, right_cancel = false, right_share = false;

    void UpdateButtons();
    bool editAllowed(const DataSet *ds) const override;

    void AddClick() override;
    void copyClick() override;
    void ModifyClick() override;
    void CancelClick() override;
    void PostClick() override;
    void SearchClick() override;
    virtual void search_dClick();
    virtual void b1Click();
    virtual void b2Click();
    virtual void b3Click();
    virtual void b4Click();
    virtual void post_bClick() {}
    virtual void post_oClick() {}
    void DBGridExtTitleClick(Field *field);
    void DSDataChange();

    // ---- the document frames
    DocumentFrame doc;
    // Lines follow the header (the header's after-scroll): ReloadLines, UpdateButtons.
    virtual void HeaderScrolled();
    // Set by a window whose header's after-scroll runs HeaderScrolled: a search then
    // leaves the lines to that one read instead of reading them twice.
    bool scrollReadsLines = false;
    // The lines of the current header read again.
    void ReloadLines();
    // The frames; each calls the inherited handler where the document windows do.
    void DocAdd();
    void DocModify();
    bool DocDelete();
    void DocSearch();
    void DocCancel();
    // Required checks run first (they refuse by SilentAbort); then the audit columns,
    // the number, and the save in one transaction.
    bool DocSave(const std::function<void()> &checks = nullptr);
    // Every line without the document's key gets it (run by the save after numbering).
    void LinesTakeTheKey();
    // Approval ("1") or withdrawal ("0"): the approval columns, then the window's
    // postings and the header in one transaction.
    bool DocApprove(bool approve, const std::function<void()> &postings = nullptr);
    // The number a conversion gives its target: the typed one, or the next of today.
    QString TargetNumber(const QString &numberTemplate) const;
    // Raises a conversion counter held as text ("" -> "1", "9" -> "10"), keeping as many
    // characters as its column holds, or as the width when that is narrower ("9" -> "1"
    // of "10" in one character).
    static void RaiseCounter(Field *counter, int width = 0);
    // The conversion's writes, in order, then writeAlso, in one transaction; then
    // "转 单 成 功 !!" unless told not to. numberDrawn: the target's number was drawn
    // here (not typed), so a number taken meanwhile is drawn again by the next run.
    bool ConvertCommit(const QVector<DataSet *> &writes, const QString &failureText,
                       const std::function<void()> &writeAlso = nullptr, bool sayDone = true, bool numberDrawn = false);
    // Runs a frame step with the header's after-scroll detached.
    void WithoutScroll(const std::function<void()> &step);
    // The key of a new document, from its date.
    QString NewNumber() const;
    // Drops every pending change of the document (and of `also`) and reads it again
    // from the database, so nothing of a failed operation can be written later; a
    // header a failed read closed is read again by `key`.
    void ReadAgain(const QVector<DataSet *> &also = {}, const QString &key = QString());
    // Called by a save its transaction refused: a record being changed is read again by
    // the next cancel, so the window shows what the books hold, not its own old copy.
    void SaveRefused();

    // The user's right for this function (its PAS_D column: "a", "m", "d", "agree",
    // "cancel") as the books hold it at this moment: rights taken away, or the user
    // removed, since the window opened count from the next action on.
    bool RightNow(const QString &column) const;
    // Refuses the action (its failure text, the reason below it, then the silent
    // abort) when RightNow no longer grants it.
    void CheckRightNow(const QString &column, const QString &failure);
    // A step of an operation outside its transaction (its checks and reads, the rights,
    // the number it draws, a conversion's building): a database failure there stops the
    // operation with its own failure text and the reason (then the silent abort), the
    // document read again when asked, instead of the engine's words over a half-done
    // window. A check's own refusal passes as it is.
    void OperationStep(const QString &failure, const std::function<void()> &step, bool readAgain = false);
    // A read after the operation committed: a failure says "主机读取失败 !!" with the
    // reason, as the document stays written.
    static void ReadAfter(const std::function<void()> &step);

protected:
    void FormCreate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void conversionButtons(bool enabled);
    DataSet::Event savedScroll_;

private:
    bool readAgainOnCancel_ = false;
};

// The number dialog, kept where the conversion frame can reach it.
class Tnumber;
extern QPointer<Tnumber> number;
// Shows the number dialog modally: it proposes OtherMsg.DocKey (or, with AutoNumber,
// no number) beside the count TransferCount, and leaves NumberConfirmed and TypedNumber.
void ShowNumberDialog();
