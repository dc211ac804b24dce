#pragma once
// The entry controls every data-entry window builds its pages from: required boxes
// tested in order, codes of other tables checked as they are assigned (with a lookup
// window on a double click), date buttons, labels that follow a looked-up field,
// pictures of blob fields, and the grid of labels and boxes of an edit page.
// TentryForm holds them once between Ttwo and the windows; the code tables, the
// users window and the document windows all build on it.

#include "two_unit.h"

#include <QGridLayout>
#include <QPointer>

class QLabel;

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
    QString tip = QStringLiteral("连按滑鼠两下, 跳出查询视窗, 以供代号选择.");
};

// The entry controls of one window, wired by SetUpEntry.
struct EntryControls {
    QVector<RequiredBox> required;  // tested in this order by the save
    QVector<ForeignCode> foreign;
    QVector<LookupBox> lookups;
};

class TentryForm : public Ttwo {
    Q_OBJECT
public:
    explicit TentryForm(QWidget *owner = nullptr);

    // A picture file chosen in the picture dialog goes whole into the blob field.
    void LoadPicture(Field *target);
    // Empties the picture (in modes a, c, m only).
    void ClearPicture(Field *target);
    // The date dialog on the field (in modes a, c, m only).
    void PickDate(Field *target);

    // The picture dialog's filters: all picture kinds, then one entry per kind.
    static QStringList PictureFilters();

    // A warning box with OK, then the silent abort.
    [[noreturn]] static void Refuse(const QString &text);
    // The text a box shows.
    static QString ShownText(QWidget *box);

    // Adds a handler after the one a field already has.
    static void ChainChange(Field *f, const std::function<void(Field *)> &e);
    static void ChainValidate(Field *f, const std::function<void(Field *)> &e);

protected:
    // A query of the window on the shared connection, its changes held until the save.
    DataSet *NewQuery(const char *name, const QString &sql);
    // Wires the code checks and the lookups of `controls` on `ds`; the required
    // boxes are kept for CheckRequired.
    void SetUpEntry(DataSet *ds, const EntryControls &controls);
    // The required boxes in order: the first empty one refuses with its text.
    void CheckRequired() const;

    // The window's edit pages: a grid of labels and boxes, bound to DS.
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
    // A read-only text that follows a looked-up field of DS's data set.
    QLabel *LookupLabel(QWidget *parent, const QString &field);
    // Grid columns of the browse list, titled from the declared labels of DS's data set
    // (of `labels` when given: a document's lines); the titles of the `fuchsia` fields
    // (the quantities the program keeps, not the clerk) in fuchsia.
    void BrowseColumns(const QVector<DataSetModel::Column> &cols, DataSet *labels = nullptr, const QStringList &fuchsia = {});
    // Gives a new page of the upper page control.
    QWidget *AddPage(const QString &caption);

    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void foreignValidate(const ForeignCode &c, Field *f);
    struct PictureBox { QWidget *box; Field *field; bool anyMode; };
    QVector<PictureBox> pictures_;
    QVector<RequiredBox> required_;
};

// A pick list: the box shows the entry whose code the field holds ("5" shows
// "5.月结90天"); a chosen entry is stored cut to the field's width, its code.
void SetPickList(DbComboBox *box, const QStringList &items);
