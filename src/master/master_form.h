#pragma once
// The maintenance windows of the master tables share one shape: a query on one
// table, closed until Search or Add; Add on an empty re-query; the duplicate-key
// test as the code is typed; name copies into empty names; foreign codes checked
// as they are typed, with a lookup on a double click; required boxes read as they
// are shown; save, delete, approval and withdrawal each in one transaction.
// TmasterForm holds that shape once. A window fills `master` with its settings and
// adds only what is its own.

#include <entry_form.h>

#include <QPointer>

// The entry controls (required boxes, code checks, lookups) come with the table.
struct MasterTable : EntryControls {
    QString funCode;              // "221"
    QString keyField;             // "uni_id"
    QString addTemplate;          // sel_UNI: filled with NoKey, an empty set on the table
    QString keyTemplate;          // key_UNI: the duplicate test; empty: none
    QString duplicateText = QStringLiteral("本代号重复 !!!");
    bool duplicateWarning = false;  // a warning box instead of a plain message
    QString fixedKeyText;         // not empty: in modify mode every entry of the code is refused with it
    QStringList copyFields;       // the columns copy carries; empty: no copy of its own
    QVector<QPair<QString, QString>> nameCopies;  // source -> target, filled while the target is empty
    bool stampEntry = false;      // key_man / key_date written by the save
    bool editBeforeSave = false;  // the save puts the record into edit first
    bool approval = false;        // post_b / post_o approve and withdraw
    QString caption;              // not empty: Add and copy set the caption again
    QWidget *addFocus = nullptr;
    QWidget *modifyFocus = nullptr;
};

class TmasterForm : public TentryForm {
    Q_OBJECT
public:
    // `name` is the window's object name and its query's; `table` the table it keeps.
    TmasterForm(QWidget *owner, const QString &name, const QString &table, LockType lock);

    DataSet *query;               // the window's own query, named after the window ("uni")
    MasterTable master;

    void AddClick() override;
    void copyClick() override;
    void ModifyClick() override;
    void DeleteClick() override;
    void SearchClick() override;
    void CancelClick() override;
    void PostClick() override;
    void post_bClick() override;
    void post_oClick() override;


protected:
    void FormCreate() override;
    void FormClose(CloseAction &action) override;

    // Called at the end of the derived constructor, once `master` is filled: the
    // field events, the lookups and the document frame settings.
    void SetUpMaster();

    // Defaults of a new record, after the inherited add.
    virtual void NewRecord() {}
    // The save's checks in order; a failure shows its box and refuses by Abort().
    virtual void CheckInputs();
    // Work after the checks, before the entry stamp and the transaction.
    virtual void BeforeSave() {}
    // The code typed: the duplicate test and, in modify mode, the fixed code.
    virtual void KeyValidate(Field *f);
    // The code changed (after the name copies).
    virtual void KeyChanged(Field *f) { Q_UNUSED(f); }


private:
    void saveRecord();
    void approve(bool yes);
    void nameCopy(const QString &target, Field *source);
};
