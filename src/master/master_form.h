#pragma once
// The maintenance windows of the master tables share one shape: a query on one
// table, closed until Search or Add; Add on an empty re-query; the duplicate-key
// test as the code is typed; name copies into empty names; foreign codes checked
// as they are typed, with a lookup on a double click; required boxes read as they
// are shown; save, delete, approval and withdrawal each in one transaction.
// TmasterForm holds that shape once. A window fills `master` with its settings and
// adds only what is its own.

#include <two_unit.h>

#include <QGridLayout>
#include <QPointer>

class QFileDialog;

// A box whose shown text must not be empty when the record is saved.
struct RequiredBox {
    QWidget *box = nullptr;       // an edit box or a pick list
    QString message;              // "单位代号一定要输入!!"
};

// A code of another table, tested every time it is assigned.
struct ForeignCode {
    QString field;                // "emp_id"
    QString keyTemplate;          // key_EMP: must find a row
    QString message;              // the refusal
    bool warning = false;         // a warning box with OK; otherwise a plain message box
    bool emptyAllowed = true;     // an emptied code passes without the test
};

// A double click on the box opens the lookup window for the key (in modes a, c, m).
struct LookupBox {
    DbEdit *box = nullptr;
    QString key;                  // "emp", "dep", "sen"
};

struct MasterTable {
    QString funCode;              // "221"
    QString keyField;             // "uni_id"
    QString addTemplate;          // sel_UNI: filled with NoKey, an empty set on the table
    QString keyTemplate;          // key_UNI: the duplicate test; empty: none
    QString duplicateText = QStringLiteral("本代号重复 !!!");
    bool duplicateWarning = false;  // a warning box instead of a plain message
    QString fixedKeyText;         // not empty: in modify mode every entry of the code is refused with it
    QStringList copyFields;       // the columns copy carries; empty: no copy of its own
    QVector<QPair<QString, QString>> nameCopies;  // source -> target, filled while the target is empty
    QVector<RequiredBox> required;  // tested in this order by the save
    QVector<ForeignCode> foreign;
    QVector<LookupBox> lookups;
    bool stampEntry = false;      // key_man / key_date written by the save
    bool editBeforeSave = false;  // the save puts the record into edit first
    bool approval = false;        // post_b / post_o approve and withdraw
    QString caption;              // not empty: Add and copy set the caption again
    QWidget *addFocus = nullptr;
    QWidget *modifyFocus = nullptr;
};

class TmasterForm : public Ttwo {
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

    // The modes in which the record is being entered: add, copy, modify.
    bool entering() const;
    // A picture file chosen in the picture dialog goes whole into the blob field.
    void LoadPicture(Field *target);
    // Empties the picture (in modes a, c, m only).
    void ClearPicture(Field *target);
    // The date dialog on the field (in modes a, c, m only).
    void PickDate(Field *target);

    // The picture dialog's filters: all picture kinds, then one entry per kind.
    static QStringList PictureFilters();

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

    // A warning box with OK, then the silent abort.
    [[noreturn]] static void Refuse(const QString &text);
    // The text a box shows.
    static QString ShownText(QWidget *box);

    // The window's edit pages: a grid of labels and boxes.
    static QGridLayout *PageGrid(QWidget *page);
    DbEdit *Edit(QWidget *parent, const QString &field);
    DbMemo *Memo(QWidget *parent, const QString &field);
    DbComboBox *Pick(QWidget *parent, const QString &field, const QStringList &items);
    // A picture of a blob field; a double click loads a file into it (only in modes
    // a, c, m unless `anyMode`, when the data set itself refuses a write outside edit).
    DbImage *Picture(QWidget *parent, const QString &field, bool anyMode = false);
    // A label and its box at (row, column pair); the box spans `span` columns.
    static void Place(QGridLayout *g, int row, int col, const QString &label, QWidget *box, int span = 1);
    // A "..." button beside a date box.
    QPushButton *DateButton(QWidget *parent, const QString &field);
    // A read-only text that follows a looked-up field of the query.
    QLabel *LookupLabel(QWidget *parent, const QString &field);
    // Grid columns of the browse list.
    void BrowseColumns(const QVector<DataSetModel::Column> &cols);
    // Gives a new page of the upper page control.
    QWidget *AddPage(const QString &caption);

private:
    void saveRecord();
    void approve(bool yes);
    void foreignValidate(const ForeignCode &c, Field *f);
    void nameCopy(const QString &target, Field *source);
    bool eventFilter(QObject *watched, QEvent *e) override;
    struct PictureBox { QWidget *box; Field *field; bool anyMode; };
    QVector<PictureBox> pictures_;
};

// Copies the named columns of the current record (or of every record) into new
// records of an empty re-query of the same table, in the order of their originals.
// The columns are found by name, so the copy carries the same data whatever the
// order of the table's columns; empty values are left empty.

// A pick list: the box shows the entry whose code the field holds ("5" shows
// "5.月结90天"); a chosen entry is stored cut to the field's width, its code.
void SetPickList(DbComboBox *box, const QStringList &items);
