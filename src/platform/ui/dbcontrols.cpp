#include "dbcontrols.h"
#include "application.h"

#include <QColor>
#include "../db/errors.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPixmap>
#include <QValidator>

// ------------------------------------------------------------------ FieldLink

void FieldLink::bind(DataSource *source, const QString &fieldName)
{
    for (auto *c : {&c1_, &c2_, &c3_, &c4_}) disconnect(*c);
    source_ = source;
    fieldName_ = fieldName;
    if (!source) return;
    c1_ = connect(source, &DataSource::dataChanged, this, &FieldLink::refresh);
    c2_ = connect(source, &DataSource::stateChanged, this, &FieldLink::refresh);
    c3_ = connect(source, &DataSource::fieldChanged, this, [this](Field *f) {
        if (!f || f == field()) emit refresh();
    });
    // the data set asks for typed text before it posts; the source may change its set
    auto follow = [this] {
        if (DataSet *ds = dataSet())
            connect(ds, &DataSet::updateRecordRequested, this, &FieldLink::pushRequested, Qt::UniqueConnection);
    };
    follow();
    c4_ = connect(source, &DataSource::dataChanged, this, follow);
}

Field *FieldLink::field() const
{
    DataSet *ds = dataSet();
    return ds && ds->active() ? ds->findField(fieldName_) : nullptr;
}

bool FieldLink::editing() const
{
    DataSet *ds = dataSet();
    return ds && ds->isEditing();
}

bool FieldLink::beginEdit()
{
    DataSet *ds = dataSet();
    // a set held by a reader elsewhere is shown, not edited
    if (!ds || !ds->active() || ds->heldByReader() || !field() || field()->readOnly()) return false;
    try {
        // asked also while the row is being entered: the owner's guard holds in every state
        ds->edit();
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
    return ds->isEditing();
}

bool FieldLink::write(const QVariant &value)
{
    Field *f = field();
    if (!f) return false;
    if (!beginEdit()) return false;
    try {
        f->setValue(value);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
    return true;
}

static bool changesText(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo) || e->matches(QKeySequence::Delete) || e->matches(QKeySequence::DeleteEndOfWord) ||
        e->matches(QKeySequence::DeleteStartOfWord))
        return true;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) return true;
    return !e->text().isEmpty() && e->text()[0].isPrint();
}

// ------------------------------------------------------------------ DbEdit

namespace {

// A text field's box takes no more characters than the column holds, counted as the
// column counts them. Typing beyond stops silently; a paste that would not fit is
// refused whole, with the field named, never cut.
class WidthValidator : public QValidator {
public:
    explicit WidthValidator(DbEdit *edit) : QValidator(edit), edit_(edit)
    {
        // the box's text before a change: while a change is judged the box already shows it
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &t) { before_ = characterCount(t); });
    }
    State validate(QString &input, int &) const override
    {
        Field *f = edit_->field();
        if (!f || !(f->dataType() == FieldType::String || f->dataType() == FieldType::FixedString) || f->size() <= 0)
            return Acceptable;
        const int n = characterCount(input);
        if (n <= f->size()) return Acceptable;
        // more than one character at once: text arrived (a paste), not a key typed
        if (n - before_ > 1) {
            const QString text = QStringLiteral("%1最多只能有 %2 个字，这段文字有 %3 个字").arg(f->displayLabel()).arg(f->size()).arg(n);
            QMetaObject::invokeMethod(edit_, [text] { ShowException(std::make_exception_ptr(DbError(text))); }, Qt::QueuedConnection);
        }
        return Invalid;
    }

private:
    DbEdit *edit_;
    int before_ = 0;
};

} // namespace

DbEdit::DbEdit(QWidget *parent) : QLineEdit(parent), link_(new FieldLink(this))
{
    setValidator(new WidthValidator(this));
    connect(link_, &FieldLink::refresh, this, &DbEdit::refreshValue);
    connect(link_, &FieldLink::pushRequested, this, [this] {
        if (modified_) {
            Field *f = field();
            modified_ = false;
            try {
                if (f) f->setAsString(text());  // a refusal reaches the post that asked
            } catch (...) {
                refreshValue();
                throw;
            }
        }
    });
}

void DbEdit::refreshValue()
{
    // whatever was typed and not taken gives way to the field's value: the record,
    // the state or the field itself changed under it
    modified_ = false;
    Field *f = field();
    if (!f) {
        setText(QString());
        return;
    }
    // the box being typed in shows the plain value; every other box keeps the format
    const QString t = hasFocus() && !readOnly_ ? f->asString() : f->displayText();
    if (t != text()) setText(t);
}

void DbEdit::setTypedText(const QString &t)
{
    setText(t);
    modified_ = true;
}

bool DbEdit::pushText()
{
    if (!modified_) return true;
    modified_ = false;
    const bool taken = link_->write(text().isEmpty() ? QVariant() : QVariant(text()));
    // a refused value leaves the box as it leaves the field
    refreshValue();
    return taken;
}

bool DbEdit::event(QEvent *e)
{
    // Esc first takes back what was typed in the box, before it means anything to the window
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape && modified_ &&
        !readOnly_ && !isReadOnly()) {
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void DbEdit::keyPressEvent(QKeyEvent *e)
{
    // a box whose double click opens a lookup opens it by the grids' lookup key too
    if (DbGrid::isLookupKey(e->key(), e->modifiers()) && isSignalConnected(QMetaMethod::fromSignal(&DbEdit::doubleClicked))) {
        e->accept();
        emit doubleClicked();
        return;
    }
    if (readOnly_ || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_Escape && modified_) {
        refreshValue();
        e->accept();
        return;
    }
    if (changesText(e)) {
        if (!link_->beginEdit()) {
            e->accept();  // refused: the key goes nowhere
            return;
        }
        const QString before = text();
        QLineEdit::keyPressEvent(e);
        if (text() != before) modified_ = true;
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && modified_) pushText();
    QLineEdit::keyPressEvent(e);
}

void DbEdit::focusInEvent(QFocusEvent *e)
{
    // the plain value to type over, before the base class selects it
    if (!modified_) refreshValue();
    QLineEdit::focusInEvent(e);
}

void DbEdit::focusOutEvent(QFocusEvent *e)
{
    pushText();
    QLineEdit::focusOutEvent(e);
    refreshValue();
}

void DbEdit::connectNotify(const QMetaMethod &signal)
{
    // every path that gives a box its lookup connects this signal, whichever window or
    // base class does it and whenever: so the button follows the lookup, not a list
    if (signal == QMetaMethod::fromSignal(&DbEdit::doubleClicked)) OfferLookupButton(this);
    QLineEdit::connectNotify(signal);
}

void DbEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    emit doubleClicked();
}

// ------------------------------------------------------------------ DbMemo

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent), link_(new FieldLink(this))
{
    connect(link_, &FieldLink::refresh, this, &DbMemo::refreshValue);
    connect(link_, &FieldLink::pushRequested, this, [this] {
        if (modified_) {
            modified_ = false;
            try {
                if (Field *f = link_->field()) f->setAsString(toPlainText());
            } catch (...) {
                refreshValue();
                throw;
            }
        }
    });
}

void DbMemo::refreshValue()
{
    modified_ = false;
    Field *f = link_->field();
    const QString t = f ? f->asString() : QString();
    if (t != toPlainText()) setPlainText(t);
}

bool DbMemo::pushText()
{
    if (!modified_) return true;
    modified_ = false;
    const bool taken = link_->write(toPlainText().isEmpty() ? QVariant() : QVariant(toPlainText()));
    refreshValue();
    return taken;
}

void DbMemo::keyPressEvent(QKeyEvent *e)
{
    if (changesText(e) || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (isReadOnly() || !link_->beginEdit()) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
        modified_ = true;
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void DbMemo::focusOutEvent(QFocusEvent *e)
{
    pushText();
    QPlainTextEdit::focusOutEvent(e);
}

// ------------------------------------------------------------------ DbComboBox

DbComboBox::DbComboBox(QWidget *parent) : QComboBox(parent), link_(new FieldLink(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(link_, &FieldLink::refresh, this, &DbComboBox::refreshValue);
    connect(link_, &FieldLink::pushRequested, this, [this] {
        if (modified_) {
            modified_ = false;
            try {
                if (Field *f = link_->field()) f->setAsString(valueOfText ? valueOfText(currentText()) : currentText());
            } catch (...) {
                emit link_->refresh();
                throw;
            }
        }
    });
    connect(this, &QComboBox::activated, this, [this](int) {
        if (refreshing_) return;
        // a choice from the list is like typing it
        if (link_->beginEdit()) {
            modified_ = true;
            pushText();
        } else {
            refreshValue();
        }
    });
}

void DbComboBox::refreshValue()
{
    modified_ = false;
    refreshing_ = true;
    Field *f = link_->field();
    setEditText(f ? f->asString() : QString());
    refreshing_ = false;
}

bool DbComboBox::pushText()
{
    if (!modified_) return true;
    modified_ = false;
    const QString value = valueOfText ? valueOfText(currentText()) : currentText();
    const bool taken = link_->write(value.isEmpty() ? QVariant() : QVariant(value));
    // the pick list shows the stored entry again, also after a refusal
    emit link_->refresh();
    return taken;
}

void DbComboBox::keyPressEvent(QKeyEvent *e)
{
    if (changesText(e)) {
        if (!link_->beginEdit()) {
            e->accept();
            return;
        }
        QComboBox::keyPressEvent(e);
        modified_ = true;
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DbComboBox::focusOutEvent(QFocusEvent *e)
{
    pushText();
    QComboBox::focusOutEvent(e);
}

void DbComboBox::showPopup()
{
    // the list opens only where typing would be allowed
    if (!link_->beginEdit()) return;
    QComboBox::showPopup();
}

// ------------------------------------------------------------------ DbCheckBox

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent), link_(new FieldLink(this))
{
    connect(link_, &FieldLink::refresh, this, &DbCheckBox::refreshValue);
}

void DbCheckBox::refreshValue()
{
    Field *f = link_->field();
    const QSignalBlocker b(this);
    setChecked(f && (f->dataType() == FieldType::Boolean ? f->asBoolean()
                                                          : f->asString().compare(valueChecked, Qt::CaseInsensitive) == 0));
}

void DbCheckBox::nextCheckState()
{
    Field *f = link_->field();
    if (!f) return;
    const bool now = !isChecked();
    QVariant v = f->dataType() == FieldType::Boolean ? QVariant(now) : QVariant(now ? valueChecked : valueUnchecked);
    if (link_->write(v)) setChecked(now);
}

// ------------------------------------------------------------------ DbImage

DbImage::DbImage(QWidget *parent) : QLabel(parent), link_(new FieldLink(this))
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    connect(link_, &FieldLink::refresh, this, &DbImage::refreshValue);
}

void DbImage::refreshValue()
{
    Field *f = link_->field();
    QPixmap pic;
    if (f && !f->isNull()) pic.loadFromData(f->asBytes());
    if (pic.isNull()) {
        clear();
        return;
    }
    setPixmap(pic.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// ------------------------------------------------------------------ DbDateEdit

DbDateEdit::DbDateEdit(QWidget *parent) : QDateEdit(parent), link_(new FieldLink(this))
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setSpecialValueText(QStringLiteral(" "));
    setMinimumDate(QDate(1900, 1, 1));
    connect(link_, &FieldLink::refresh, this, &DbDateEdit::refreshValue);
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (refreshing_) return;
        if (!link_->write(d == minimumDate() ? QVariant() : QVariant(QDateTime(d, QTime(0, 0))))) refreshValue();
    });
}

void DbDateEdit::refreshValue()
{
    refreshing_ = true;
    Field *f = link_->field();
    const QDateTime dt = f && !f->isNull() ? f->asDateTime() : QDateTime();
    setDate(dt.isValid() ? dt.date() : minimumDate());
    refreshing_ = false;
}

void DbDateEdit::keyPressEvent(QKeyEvent *e)
{
    if (!link_->editing() && !link_->beginEdit()) {
        e->accept();
        return;
    }
    QDateEdit::keyPressEvent(e);
}

void DbDateEdit::mousePressEvent(QMouseEvent *e)
{
    if (!link_->editing() && !link_->beginEdit()) {
        e->accept();
        return;
    }
    QDateEdit::mousePressEvent(e);
}

// ------------------------------------------------------------------ DataSetModel

DataSetModel::DataSetModel(QObject *owner) : QAbstractTableModel(owner) {}

void DataSetModel::setSource(DataSource *source)
{
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source) {
        connect(source, &DataSource::dataChanged, this, &DataSetModel::reset);
        connect(source, &DataSource::stateChanged, this, &DataSetModel::reset);
        connect(source, &DataSource::fieldChanged, this, [this](Field *) {
            DataSet *ds = source_ ? source_->dataSet() : nullptr;
            if (!ds) return;
            const int row = ds->displayCurrentRow();
            if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        // rows read on demand come below the shown ones: the view keeps its place
        connect(source, &DataSource::rowsAboutToArrive, this, [this](int first, int last) {
            if (shownRows_ != first) return;  // the view holds another shape: the next reset mends it
            arriving_ = true;
            beginInsertRows(QModelIndex(), first, last);
        });
        connect(source, &DataSource::rowsArrived, this, [this] {
            if (!arriving_) return;
            arriving_ = false;
            shownRows_ = rowCount();
            endInsertRows();
        });
    }
    reset();
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    DataSet *ds = source_ ? source_->dataSet() : nullptr;
    return !parent.isValid() && ds && ds->active() && ds->canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    DataSet *ds = source_ ? source_->dataSet() : nullptr;
    if (parent.isValid() || !ds || !ds->canFetchMore()) return;
    try {
        ds->fetchMore();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void DataSetModel::setColumns(const QVector<Column> &cols)
{
    beginResetModel();
    columns_ = cols;
    shownCols_ = -1;
    endResetModel();
}

QVector<DataSetModel::Column> DataSetModel::effectiveColumns() const
{
    if (!columns_.isEmpty()) return columns_;
    DataSet *ds = source_ ? source_->dataSet() : nullptr;
    if (!ds || !ds->active()) return {};
    // every cell and every title asks for the columns: they are made again only when
    // the set's visible fields are no longer those they were made from (a field
    // hidden or shown, the set opened on other columns)
    const QVector<Field *> &fields = ds->fields();
    int at = 0;
    bool same = true;
    for (Field *f : fields) {
        if (!f->visible()) continue;
        if (at >= shownFields_.size() || shownFields_[at] != f || autoColumns_[at].field != f->fieldName()) { same = false; break; }
        ++at;
    }
    if (same && at == shownFields_.size()) return autoColumns_;
    shownFields_.clear();
    autoColumns_.clear();
    autoFound_.clear();
    for (Field *f : fields)
        if (f->visible()) {
            shownFields_.append(f);
            autoColumns_.append({f->fieldName(), QString(), 0, false, false, QColor(), QColor()});
        }
    for (const Column &c : std::as_const(autoColumns_)) autoFound_.append(ds->findField(c.field));
    return autoColumns_;
}

Field *DataSetModel::fieldAt(int column) const
{
    DataSet *ds = source_ ? source_->dataSet() : nullptr;
    const auto cols = effectiveColumns();
    if (!ds || !ds->active() || column < 0 || column >= cols.size()) return nullptr;
    // every cell of every paint asks: the columns made from the set's fields found theirs
    // when they were made, and are made again whenever those fields change
    if (columns_.isEmpty() && column < autoFound_.size()) return autoFound_[column];
    return ds->findField(cols[column].field);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    DataSet *ds = source_ ? source_->dataSet() : nullptr;
    return ds ? ds->displayRowCount() : 0;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : effectiveColumns().size();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    Field *f = fieldAt(index.column());
    if (!f) return QVariant();
    DataSet *ds = f->dataSet();
    if (role == Qt::ForegroundRole && rowForeground) {
        const QColor c = rowForeground(index.row());
        if (c.isValid()) return c;
    }
    if (role == Qt::DisplayRole) {
        if (f->onGetText) {
            const QVariant v = ds->displayValue(index.row(), f);
            return v.isValid() && !v.isNull() ? f->onGetText(v) : QString();
        }
        return ds->displayText(index.row(), f);
    }
    if (role == Qt::EditRole) {
        if (f->onGetText) return data(index, Qt::DisplayRole);
        QVariant v = ds->displayValue(index.row(), f);
        if (f->dataType() == FieldType::Decimal && v.isValid()) return Decimal::fromVariant(v).toString();
        return v.isValid() ? QVariant(ds->displayText(index.row(), f)) : QVariant(QString());
    }
    if (role == Qt::TextAlignmentRole)
        return f->isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // only columns set by the window carry a colour
    if (role == Qt::BackgroundRole && index.column() < columns_.size() && columns_[index.column()].background.isValid())
        return columns_[index.column()].background;
    return QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Vertical) return QVariant();
    const auto cols = effectiveColumns();
    if (section < 0 || section >= cols.size()) return QVariant();
    if (role == Qt::ForegroundRole && markedTitles.contains(cols[section].field.toLower())) return QColor(Qt::red);
    if (role == Qt::ForegroundRole && cols[section].titleColor.isValid()) return cols[section].titleColor;
    if (role != Qt::DisplayRole) return QVariant();
    if (!cols[section].title.isEmpty()) return cols[section].title;
    // a closed set's declared fields already carry their labels: an empty grid shows them too
    DataSet *ds = source_ ? source_->dataSet() : nullptr;
    Field *f = ds ? ds->findField(cols[section].field) : nullptr;
    return f ? f->displayLabel() : cols[section].field;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    Field *f = fieldAt(index.column());
    const auto cols = effectiveColumns();
    if (!readOnly && f && !f->readOnly() && !f->dataSet()->heldByReader() && f->fieldKind() == FieldKind::Data && f->dataType() != FieldType::Blob &&
        index.column() < cols.size() && !cols[index.column()].readOnly)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole) return false;
    Field *f = fieldAt(index.column());
    if (!f) return false;
    // an editor carried along by Tab hands back what the cell held: a cell passed
    // through unchanged assigns nothing (an empty checked code would be refused)
    if (value.toString() == data(index, Qt::EditRole).toString()) return true;
    DataSet *ds = f->dataSet();
    if (ds->heldByReader()) return false;
    try {
        ds->gotoDisplayRow(index.row());
        ds->edit();  // the owner's guard decides also for a row being entered
        const QString text = value.toString();
        if (f->onSetText) f->onSetText(f, text);
        else f->setAsString(text);
    } catch (...) {
        refused = true;
        ShowException(std::current_exception());
        return false;
    }
    return true;
}

void DataSetModel::reset()
{
    // a scroll or an edit keeps the shape: repaint the cells and keep the view where it is
    const int rows = rowCount();
    const int cols = columnCount();
    if (rows == shownRows_ && cols == shownCols_ && rows > 0 && cols > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
        // the titles only when they changed: the header measures every title again
        // after a change, and a cursor moving through the rows changes none
        const QStringList now = titles();
        if (now != shownTitles_) {
            shownTitles_ = now;
            emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
        }
        emit currentRowMoved();
        return;
    }
    beginResetModel();
    shownRows_ = rows;
    shownCols_ = cols;
    shownTitles_ = titles();
    endResetModel();
}

QStringList DataSetModel::titles() const
{
    QStringList out;
    const int cols = columnCount();
    out.reserve(cols);
    for (int c = 0; c < cols; ++c) out << headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// ------------------------------------------------------------------ DbGridDelegate

namespace {
constexpr int EllipsisWidth = 20;
}

void DbGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    auto *grid = qobject_cast<DbGrid *>(parent());
    if (grid && index == grid->currentIndex() && grid->ellipsisOffered()) {
        QRect r = editor->geometry();
        r.setWidth(qMax(0, r.width() - EllipsisWidth));
        editor->setGeometry(r);
    }
}

// ------------------------------------------------------------------ DbGrid

DbGrid::DbGrid(QWidget *parent) : QTableView(parent), model_(new DataSetModel(this))
{
    setModel(model_);
    setItemDelegate(new DbGridDelegate(this));
    // the lookup of a column that has one: shown in the current cell while rows can be entered
    ellipsis_ = new QToolButton(viewport());
    ellipsis_->setObjectName(QStringLiteral("ellipsis"));
    ellipsis_->setText(QStringLiteral("…"));
    ellipsis_->setToolTip(QStringLiteral("选择 (F4)"));
    ellipsis_->setFocusPolicy(Qt::NoFocus);
    ellipsis_->setCursor(Qt::ArrowCursor);
    ellipsis_->hide();
    connect(ellipsis_, &QToolButton::clicked, this, [this] { openLookup(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { refreshEllipsis(); });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { refreshEllipsis(); });
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (Field *f = model_->fieldAt(section)) emit titleClicked(f);
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        followDataSet();
        refreshEllipsis();
    });
    connect(model_, &DataSetModel::currentRowMoved, this, [this] {
        followDataSet();
        refreshEllipsis();
    });
}

bool DbGrid::isLookupKey(int key, Qt::KeyboardModifiers mods)
{
    mods &= ~Qt::KeypadModifier;
    return (key == Qt::Key_F4 && mods == Qt::NoModifier) || (key == Qt::Key_Down && mods == Qt::AltModifier);
}

bool IsLookupRequest(const QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick) return true;
    if (e->type() != QEvent::KeyPress) return false;
    const auto *k = static_cast<const QKeyEvent *>(e);
    return DbGrid::isLookupKey(k->key(), k->modifiers());
}

namespace {

class LookupButton : public QToolButton {
public:
    explicit LookupButton(QLineEdit *box) : QToolButton(box), box_(box)
    {
        setObjectName(QStringLiteral("ellipsis"));
        setText(QStringLiteral("…"));
        setToolTip(QStringLiteral("选择 (F4)"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        box->installEventFilter(this);
        connect(this, &QToolButton::clicked, this, [this] { askForLookup(); });
        place();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == box_ && e->type() == QEvent::Resize) place();
        return false;
    }

private:
    void place()
    {
        const int w = qMin(EllipsisWidth, box_->width() / 2);
        const QRect r = box_->rect().adjusted(1, 1, -1, -1);
        setGeometry(r.right() - w + 1, r.top(), w, r.height());
        // the text never runs under the button
        box_->setTextMargins(0, 0, w, 0);
    }
    void askForLookup()
    {
        // as a double click would: the box has the focus, so the choice it is given
        // reaches its field when the clerk leaves it, and the window sees the request
        // from the box itself
        if (box_->focusPolicy() != Qt::NoFocus) box_->setFocus(Qt::MouseFocusReason);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QApplication::sendEvent(box_, &press);
    }
    QLineEdit *box_;
};

} // namespace

QToolButton *OfferLookupButton(QLineEdit *box)
{
    if (QToolButton *b = LookupButtonOf(box)) return b;
    return new LookupButton(box);
}

QToolButton *LookupButtonOf(const QLineEdit *box)
{
    return box ? box->findChild<QToolButton *>(QStringLiteral("ellipsis"), Qt::FindDirectChildrenOnly) : nullptr;
}

bool DbGrid::entryAllowed() const
{
    DataSet *ds = model_->source() ? model_->source()->dataSet() : nullptr;
    if (!ds || !ds->active() || ds->heldByReader() || model_->readOnly) return false;
    // the window that owns the set says whether it is being entered now
    auto *guard = dynamic_cast<const EditGuard *>(ds->parent());
    return !guard || guard->editAllowed(ds);
}

bool DbGrid::ellipsisOffered() const
{
    const QModelIndex idx = currentIndex();
    const auto &cols = model_->columns();
    if (!idx.isValid() || idx.column() >= cols.size() || !cols[idx.column()].button) return false;
    return entryAllowed() && !isColumnHidden(idx.column());
}

void DbGrid::refreshEllipsis()
{
    if (!ellipsis_) return;
    const QRect cell = ellipsisOffered() ? visualRect(currentIndex()) : QRect();
    if (cell.isEmpty() || !viewport()->rect().intersects(cell)) {
        ellipsis_->hide();
        return;
    }
    const int w = qMin(EllipsisWidth, cell.width());
    ellipsis_->setGeometry(cell.right() - w + 1, cell.top(), w, cell.height());
    ellipsis_->show();
    ellipsis_->raise();
}

QWidget *DbGrid::openEditor() const
{
    if (state() != QAbstractItemView::EditingState) return nullptr;
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w->parentWidget() == viewport() && w != ellipsis_) return w;
    for (QObject *o : viewport()->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w != ellipsis_ && w->isVisible()) return w;
    return nullptr;
}

void DbGrid::openLookup()
{
    if (!ellipsisOffered()) return;
    const QModelIndex idx = currentIndex();
    // the chosen code replaces what was being typed into the cell
    if (QWidget *editor = openEditor()) closeEditor(editor, QAbstractItemDelegate::NoHint);
    setFocus();
    emit editButtonClicked(model_->fieldAt(idx.column()));
    refreshEllipsis();
}

bool DbGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened) {
        // the keys typed in the cell reach the grid's handler before the editor acts on them
        if (QWidget *editor = openEditor()) editor->installEventFilter(this);
        // an editor opened over the cell leaves the button on top
        refreshEllipsis();
    }
    return opened;
}

bool DbGrid::finishEditing()
{
    QWidget *editor = openEditor();
    if (!editor) return true;
    model_->refused = false;
    commitData(editor);
    if (model_->refused) return false;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool DbGrid::takesEscape() const
{
    if (state() == QAbstractItemView::EditingState) return true;
    DataSet *ds = model_->source() ? model_->source()->dataSet() : nullptr;
    return ds && ds->active() && ds->isEditing() && entryAllowed();
}

bool DbGrid::keyDownSwallows(QKeyEvent *e)
{
    if (!keyDown) return false;
    int key = e->key();
    keyDown(key, e->modifiers());
    if (key != 0) return false;
    e->accept();
    return true;
}

bool DbGrid::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape && takesEscape()) {
        e->accept();
        return true;
    }
    // before the view's own Tab, which moves between the cells; a key from a cell's
    // editor was offered there already
    if (e->type() == QEvent::KeyPress && !openEditor() && keyDownSwallows(static_cast<QKeyEvent *>(e))) return true;
    return QTableView::event(e);
}

bool DbGrid::eventFilter(QObject *watched, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (w && w != ellipsis_ && w->parentWidget() == viewport()) {
        // Esc in a cell being typed closes the cell, whatever the window makes of Esc
        if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            e->accept();
            return true;
        }
        if (e->type() == QEvent::KeyPress && keyDownSwallows(static_cast<QKeyEvent *>(e))) return true;
    }
    return QTableView::eventFilter(watched, e);
}

void DbGrid::updateGeometries()
{
    QTableView::updateGeometries();
    refreshEllipsis();
}

void DbGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    refreshEllipsis();
}

void DbGrid::showEvent(QShowEvent *e)
{
    QTableView::showEvent(e);
    refreshEllipsis();
}

void DbGrid::setDataSource(DataSource *source) { model_->setSource(source); }

void DbGrid::setColumns(const QVector<DataSetModel::Column> &cols)
{
    model_->setColumns(cols);
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].width > 0) setColumnWidth(i, cols[i].width);
}

Field *DbGrid::selectedField() const { return model_->fieldAt(currentIndex().column()); }

void DbGrid::followDataSet()
{
    DataSet *ds = model_->source() ? model_->source()->dataSet() : nullptr;
    if (!ds) return;
    const int row = ds->displayCurrentRow();
    if (row < 0) return;
    following_ = true;
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex current = model_->index(row, qMax(0, col));
    if (!isVisible() || !selectionModel() || state() == QAbstractItemView::EditingState) {
        // a hidden grid only notes the row, to show it when it is shown; a cell being
        // edited is closed by the move as a clerk's own move closes it
        setCurrentIndex(current);
        following_ = false;
        return;
    }
    // The row is current at once; painting it and bringing it into sight wait for the
    // event loop, once however often the set moves meanwhile: the view would lay its
    // rows out again for each move, and each layout posts a call of its own.
    {
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->setCurrentIndex(current, selectionCommand(current, nullptr));
    }
    following_ = false;
    if (showPending_) return;
    showPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            showPending_ = false;
            if (!isVisible()) return;
            // the rows laid out once for all the moves, then the current one shown
            executeDelayedItemsLayout();
            viewport()->update();
            if (hasAutoScroll() && currentIndex().isValid()) scrollTo(currentIndex());
        },
        Qt::QueuedConnection);
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    refreshEllipsis();
    if (following_ || !current.isValid() || current.row() == previous.row()) return;
    DataSet *ds = model_->source() ? model_->source()->dataSet() : nullptr;
    if (!ds || !ds->active()) return;
    try {
        ds->gotoDisplayRow(current.row());
    } catch (...) {
        ShowException(std::current_exception());
        followDataSet();
    }
}

void DbGrid::keyPressEvent(QKeyEvent *e)
{
    if (isLookupKey(e->key(), e->modifiers()) && ellipsisOffered()) {
        e->accept();
        openLookup();
        return;
    }
    DataSet *ds = model_->source() ? model_->source()->dataSet() : nullptr;
    // Down on the last line finishes the cell being typed, then goes on to a new line
    // below, as it does when no cell is being typed
    if (e->key() == Qt::Key_Down && !(e->modifiers() & ~Qt::KeypadModifier) && ds && state() == QAbstractItemView::EditingState &&
        entryAllowed() && currentIndex().row() >= model_->rowCount() - 1) {
        if (!finishEditing()) {
            // the refused text stays in the cell, to be put right
            e->accept();
            return;
        }
    }
    if (ds && ds->active() && entryAllowed() && state() != QAbstractItemView::EditingState) {
        try {
            // Down past the last row, or Insert, starts a new row, as lines are entered;
            // an empty grid offers its first row the same way
            if (e->key() == Qt::Key_Down && ds->displayCurrentRow() >= ds->displayRowCount() - 1 &&
                !(ds->state() == DataSetState::Insert && !ds->modified())) {
                ds->append();
                e->accept();
                return;
            }
            // typing into an empty grid starts its first row (edit on no row inserts)
            if (ds->displayRowCount() == 0 && changesText(e) && !e->text().isEmpty() && model_->columnCount() > 0) {
                ds->edit();
                if (ds->displayRowCount() == 0) return;
                // the column the clerk clicked in the empty grid, else the first one typed into
                const bool clicked = clickedColumn_ >= 0 && clickedColumn_ < model_->columnCount() &&
                                     (model_->flags(model_->index(0, clickedColumn_)) & Qt::ItemIsEditable);
                const int col = clicked ? clickedColumn_ : currentIndex().isValid() ? currentIndex().column() : firstEditableColumn();
                clickedColumn_ = -1;
                setCurrentIndex(model_->index(ds->displayCurrentRow(), qMax(0, col)));
            }
            if (e->key() == Qt::Key_Insert) {
                ds->insert();
                e->accept();
                return;
            }
            if (e->key() == Qt::Key_Escape && ds->isEditing()) {
                ds->cancel();
                e->accept();
                return;
            }
        } catch (...) {
            ShowException(std::current_exception());
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

int DbGrid::firstEditableColumn() const
{
    for (int c = 0; c < model_->columnCount(); ++c)
        if (!isColumnHidden(c) && (model_->flags(model_->index(0, c)) & Qt::ItemIsEditable)) return c;
    return 0;
}

void DbGrid::mousePressEvent(QMouseEvent *e)
{
    // a click in a grid without rows selects no cell: its column is kept for the first row
    clickedColumn_ = model_->rowCount() == 0 ? columnAt(e->position().toPoint().x()) : -1;
    QTableView::mousePressEvent(e);
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->pos());
    const auto &cols = model_->columns();
    if (idx.isValid() && idx.column() < cols.size() && cols[idx.column()].button) {
        setCurrentIndex(idx);
        emit editButtonClicked(model_->fieldAt(idx.column()));
        return;
    }
    emit gridDoubleClicked();
    QTableView::mouseDoubleClickEvent(e);
}
