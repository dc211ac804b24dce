#pragma once
// Controls bound to a field of a data source. A control asks its data set to edit
// when the user starts typing (the owner's guard may refuse, silently: the key is
// dropped), keeps the typed text, and hands it to the field when the user leaves the
// control or the record is posted.

#include "../db/datasource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QSet>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <functional>

// The link of one control to one field.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject *owner) : QObject(owner) {}
    void bind(DataSource *source, const QString &fieldName);
    DataSource *source() const { return source_; }
    QString fieldName() const { return fieldName_; }
    DataSet *dataSet() const { return source_ ? source_->dataSet() : nullptr; }
    Field *field() const;
    bool editing() const;
    // Puts the data set into edit; false when the guard refused or it failed (the
    // failure has been shown then).
    bool beginEdit();
    // Hands a value to the field; false when the field refused it (shown unless silent).
    bool write(const QVariant &value);

signals:
    void refresh();          // show the field's value again
    void pushRequested();    // hand typed text to the field now

private:
    QPointer<DataSource> source_;
    QString fieldName_;
    QMetaObject::Connection c1_, c2_, c3_, c4_;
};

class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName) { link_->bind(source, fieldName); show(); refreshValue(); }
    FieldLink *link() const { return link_; }
    Field *field() const { return link_->field(); }
    void setReadOnlyField(bool ro) { readOnly_ = ro; setReadOnly(ro); }
    // Text put in by the program (a lookup): it reaches the field when the edit posts.
    void setTypedText(const QString &t);
    bool modifiedText() const { return modified_; }
    bool pushText();

signals:
    // A double click, F4 or Alt+Down: what the box's lookup opens on. A box whose
    // double click is connected has a lookup, and shows its "…" button for it.
    void doubleClicked();

protected:
    void connectNotify(const QMetaMethod &signal) override;
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void refreshValue();
    FieldLink *link_;
    bool modified_ = false;
    bool readOnly_ = false;
};

class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName) { link_->bind(source, fieldName); refreshValue(); }
    FieldLink *link() const { return link_; }
    bool pushText();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void refreshValue();
    FieldLink *link_;
    bool modified_ = false;
};

class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName) { link_->bind(source, fieldName); refreshValue(); }
    FieldLink *link() const { return link_; }
    bool pushText();
    // The value the field gets for the box's text (the text itself when unset).
    std::function<QString(const QString &)> valueOfText;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void showPopup() override;

private:
    void refreshValue();
    FieldLink *link_;
    bool modified_ = false;
    bool refreshing_ = false;
};

class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(const QString &text, QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName) { link_->bind(source, fieldName); refreshValue(); }
    QString valueChecked = QStringLiteral("Y");
    QString valueUnchecked = QStringLiteral("N");

protected:
    void nextCheckState() override;

private:
    void refreshValue();
    FieldLink *link_;
};

// A picture held whole in a blob field.
class DbImage : public QLabel {
    Q_OBJECT
public:
    explicit DbImage(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName) { link_->bind(source, fieldName); refreshValue(); }
    FieldLink *link() const { return link_; }

private:
    void refreshValue();
    FieldLink *link_;
};

// A date edit with its calendar drop-down, bound to a date-time field.
class DbDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName) { link_->bind(source, fieldName); refreshValue(); }
    FieldLink *link() const { return link_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void refreshValue();
    FieldLink *link_;
    bool refreshing_ = false;
};

// The grid: its rows are the data set's rows, its current row the data set's.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;      // empty: the field's display label
        int width = 0;
        bool readOnly = false;
        bool button = false;    // an ellipsis button opens a lookup
        QColor background = {}; // the cells' colour (invalid: the grid's own)
        QColor titleColor = {}; // the title's text colour (invalid: the standard one)
    };
    explicit DataSetModel(QObject *owner = nullptr);
    void setSource(DataSource *source);
    DataSource *source() const { return source_; }
    void setColumns(const QVector<Column> &cols);
    const QVector<Column> &columns() const { return columns_; }
    // Columns whose titles show in red (field names in lower case); the owner repaints
    // the header after changing it.
    QSet<QString> markedTitles;
    Field *fieldAt(int column) const;
    bool readOnly = false;
    // The text colour of a whole row (an invalid colour: the standard one).
    std::function<QColor(int row)> rowForeground;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // A set that reads its rows on demand gives more as the view scrolls to its end.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void reset();
    // Set when the last value handed in was refused (the field or the guard said no).
    bool refused = false;

signals:
    void currentRowMoved();

private:
    QVector<Column> effectiveColumns() const;
    QPointer<DataSource> source_;
    QVector<Column> columns_;
    // the columns of a grid given none: the set's visible fields, and which they were
    mutable QVector<Column> autoColumns_;
    mutable QVector<Field *> shownFields_;
    // each shown column's field as found by its name, for the columns the set's fields made
    mutable QVector<Field *> autoFound_;
    QStringList titles() const;
    int shownRows_ = -1, shownCols_ = -1;
    QStringList shownTitles_;
    bool arriving_ = false;
};

// What opens a box's lookup: a double click, or the key that opens a grid column's
// lookup (DbGrid::isLookupKey).
bool IsLookupRequest(const QEvent *e);

// A box with a lookup shows a "…" button at its right end, as a grid column with one
// does. A click on it asks the box for its lookup as F4 does, so it opens whatever the
// box's double click and F4 open, through the same handler, in the same modes.
// Made once per box; a bound box gets it when its lookup is connected.
QToolButton *OfferLookupButton(QLineEdit *box);
// The box's "…" button; null for a box without a lookup.
QToolButton *LookupButtonOf(const QLineEdit *box);

// The grid's cells: an editor in a column with a "…" button leaves the button its room.
class DbGridDelegate : public QStyledItemDelegate {
public:
    explicit DbGridDelegate(QObject *owner = nullptr) : QStyledItemDelegate(owner) {}
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);
    // The key that opens a column's lookup, as its "…" button does: F4, or Alt+Down.
    static bool isLookupKey(int key, Qt::KeyboardModifiers mods);
    // Rows may be entered now: the grid takes edits and the data set's owner lets it be edited.
    bool entryAllowed() const;
    // The "…" button shows in the current cell when its column opens a lookup and rows
    // may be entered; windows ask again when their edit mode changes.
    void refreshEllipsis();
    QToolButton *ellipsisButton() const { return ellipsis_; }
    bool ellipsisOffered() const;
    // The lookup of the current cell's column, as the button, the key and a double click open it.
    void openLookup();
    using QTableView::edit;
    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return model_->source(); }
    void setColumns(const QVector<DataSetModel::Column> &cols);
    DataSetModel *gridModel() const { return model_; }
    void setGridReadOnly(bool ro) { model_->readOnly = ro; }
    void setRowForeground(std::function<QColor(int row)> f) { model_->rowForeground = std::move(f); }
    Field *selectedField() const;
    // The window's key handler of the grid: it sees every key typed in the grid, also
    // in the editor of a cell being typed, before either acts on it; setting the key
    // to 0 swallows it.
    std::function<void(int &key, Qt::KeyboardModifiers mods)> keyDown;
    // The cell being typed hands its text to its field and closes, as leaving the cell
    // does; false when the field refused it (the text stays being typed, to be put right).
    bool finishEditing();
    // Esc belongs to the grid now: it closes the cell being typed, or drops the line being entered.
    bool takesEscape() const;

signals:
    void titleClicked(Field *field);
    void editButtonClicked(Field *field);
    void gridDoubleClicked();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *e) override;

private:
    void followDataSet();
    int firstEditableColumn() const;
    // The editor open in a cell, if any.
    QWidget *openEditor() const;
    // Runs keyDown on a key; true when it swallowed the key.
    bool keyDownSwallows(QKeyEvent *e);
    QToolButton *ellipsis_ = nullptr;
    int clickedColumn_ = -1;  // the column clicked in the grid while it held no row
    DataSetModel *model_;
    bool following_ = false;
    bool showPending_ = false;  // one call to paint and bring the current row into sight is on its way
};
