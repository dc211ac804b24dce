/*
 * Supplies the entry controls that data-entry windows share. SetUpEntry adds a code check to the
 * validate handler of each foreign field, adds a double-click lookup to each lookup box, and keeps
 * the required boxes for CheckRequired to test when the record is saved. The page builders create
 * widgets bound to DS, and Place also gives each field without a label the caption of its box.
 * Picture boxes are recorded in pictures_ and answered in eventFilter. SetPickList makes a combo
 * box store the code of a "code.text" entry and show the whole entry for a stored code.
 */
#include "entry_form.h"

#include "datamodules.h"
#include "dateget_unit.h"
#include "find_unit.h"
#include "pub_unit.h"
#include "windows.h"

#include <db/errors.h>
#include <ui/messages.h>

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TentryForm::TentryForm(QWidget *owner) : Ttwo(owner) {}

void TentryForm::ChainChange(Field *f, const std::function<void(Field *)> &e)
{
    // The old handler is captured by value and still runs first, so repeated chains on one field
    // run in the order they were added.
    Field::Event prev = f->onChange;
    f->onChange = [prev, e](Field *x) {
        if (prev) prev(x);
        e(x);
    };
}

void TentryForm::ChainValidate(Field *f, const std::function<void(Field *)> &e)
{
    Field::Event prev = f->onValidate;
    f->onValidate = [prev, e](Field *x) {
        if (prev) prev(x);
        e(x);
    };
}

void TentryForm::SetUpEntry(DataSet *ds, const EntryControls &controls)
{
    required_ = controls.required;
    for (const ForeignCode &c : controls.foreign)
        ChainValidate(ds->declareField(c.field), [this, c](Field *f) { foreignValidate(c, f); });
    for (const LookupBox &l : controls.lookups) {
        DbEdit *box = l.box;
        const QString lookupKey = l.key;
        box->setToolTip(l.tip);
        connect(box, &DbEdit::doubleClicked, this, [this, box, lookupKey] {
            // A double click outside entering() does nothing.
            Guarded([&] {
                if (entering()) OpenWindow(lookupKey, box);
            });
        });
    }
}

// Refuse never returns, so the first empty box in required_ order stops the save and later boxes
// go unreported.
void TentryForm::CheckRequired() const
{
    // a box holding only blanks is empty: the code or name would be stored empty
    for (const RequiredBox &r : required_)
        if (ShownText(r.box).trimmed().isEmpty()) Refuse(r.message);
}

void TentryForm::foreignValidate(const ForeignCode &c, Field *f)
{
    const QString code = f->asString();
    // An empty code skips the query only when emptyAllowed is set; otherwise the empty value is
    // put into keyTemplate and tested like any other.
    if (code.isEmpty() && c.emptyAllowed) return;
    if (ExistsSQL(Format(c.keyTemplate, {code}))) return;
    if (c.warning) MessageDlg(c.message, MsgType::Warning, mbOK);
    else ShowMessage(c.message);
    // Both message kinds end in Abort, so a code that finds no row never returns normally from the
    // validate handler.
    Abort();
}

QString TentryForm::ShownText(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box)) return e->text();
    if (auto *c = qobject_cast<QComboBox *>(box)) return c->currentText();
    // Any widget other than a line edit or combo box reads as empty, so a required box of another
    // kind is always refused.
    return QString();
}

void TentryForm::Refuse(const QString &text)
{
    MessageDlg(text, MsgType::Warning, mbOK);
    Abort();
}

// ------------------------------------------------------------------ pictures and dates

QStringList TentryForm::PictureFilters()
{
    return {QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"), QStringLiteral("JPEG Image File (*.jpg *.jpeg)"),
            QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Icons (*.ico)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
            QStringLiteral("Metafiles (*.wmf)")};
}

void TentryForm::LoadPicture(Field *target)
{
    QFileDialog dlg(this, QStringLiteral("选择图片"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters(PictureFilters());
    // A cancelled dialog or an empty selection leaves the field as it was.
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString path = dlg.selectedFiles().first();
    QFile file(path);
    // An unreadable file throws instead of clearing or keeping a partial value.
    if (!file.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("无法读取图片文件: ") + path);
    // The file's bytes are stored as they are, with no check that they hold a picture.
    target->setAsBytes(file.readAll());
}

void TentryForm::ClearPicture(Field *target)
{
    if (!entering()) return;
    // When the data set is not already editing, EditNoRights is called before the field is
    // cleared.
    if (!target->dataSet()->isEditing()) EditNoRights(target->dataSet());
    target->clear();
}

void TentryForm::PickDate(Field *target)
{
    if (!entering()) return;
    GetDate(target);
}

bool TentryForm::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        for (const PictureBox &p : pictures_)
            if (p.box == watched) {
                Guarded([&] {
                    if (p.anyMode || entering()) LoadPicture(p.field);
                });
                // A double click on a registered picture is consumed even when the mode check
                // stops the load; every other event goes to Ttwo.
                return true;
            }
    }
    return Ttwo::eventFilter(watched, e);
}

// ------------------------------------------------------------------ building the pages

QGridLayout *TentryForm::PageGrid(QWidget *page)
{
    auto *g = new QGridLayout(page);
    g->setContentsMargins(6, 6, 6, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    return g;
}

DbEdit *TentryForm::Edit(QWidget *parent, const QString &field)
{
    auto *e = new DbEdit(parent);
    e->setObjectName(field);
    e->bind(DS, field);
    return e;
}

DbMemo *TentryForm::Memo(QWidget *parent, const QString &field)
{
    auto *m = new DbMemo(parent);
    m->setObjectName(field);
    m->bind(DS, field);
    m->setMaximumHeight(70);
    return m;
}

DbComboBox *TentryForm::Pick(QWidget *parent, const QString &field, const QStringList &items)
{
    auto *c = new DbComboBox(parent);
    c->setObjectName(field);
    SetPickList(c, items);
    c->bind(DS, field);
    return c;
}

DbImage *TentryForm::Picture(QWidget *parent, const QString &field, bool anyMode)
{
    auto *p = new DbImage(parent);
    p->setObjectName(field);
    p->setMinimumSize(110, 110);
    p->bind(DS, field);
    p->installEventFilter(this);
    p->setToolTip(QStringLiteral("连按滑鼠两下, 选择图片."));
    // The Field pointer is resolved now and kept with the box, so eventFilter needs no lookup by
    // name.
    pictures_.append({p, DS->dataSet()->declareField(field), anyMode});
    return p;
}

void TentryForm::Place(QGridLayout *g, int row, int col, const QString &label, QWidget *box, int span)
{
    // a field declared without a label is named by its box's caption in every message
    // about it ("备注最多只能有 ...", "'x' 不是有效的数值 (单价)"), never by its column
    FieldLink *link = nullptr;
    if (auto *e = qobject_cast<DbEdit *>(box)) link = e->link();
    else if (auto *m = qobject_cast<DbMemo *>(box)) link = m->link();
    else if (auto *c = qobject_cast<DbComboBox *>(box)) link = c->link();
    else if (box->findChildren<DbEdit *>().size() == 1) link = box->findChild<DbEdit *>()->link();  // a date and its button
    if (link && link->dataSet() && !label.isEmpty()) {
        DataSet *ds = link->dataSet();
        Field *f = ds->findField(link->fieldName());
        if (!f) f = ds->declareField(link->fieldName());
        if (f->displayLabel() == f->fieldName()) f->setDisplayLabel(QString(label).remove(QLatin1Char(' ')).remove(QChar(0x3000)));
    }
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, box->parentWidget());
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, col * 2);
    }
    // Each logical column takes two grid columns. With col 1 and span 2, the label goes in grid
    // column 2 and the box starts at 3 and covers 3 columns (3 to 5).
    g->addWidget(box, row, col * 2 + 1, 1, span * 2 - 1);
    // Only the box columns stretch, so the labels keep their natural width.
    g->setColumnStretch(col * 2 + 1, 1);
}

QPushButton *TentryForm::DateButton(QWidget *parent, const QString &field)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(field + QStringLiteral("_b"));
    b->setFixedWidth(36);
    // With NoFocus, a click on the button leaves focus in the date box.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, field] { Guarded([&] { PickDate(DS->dataSet()->fieldByName(field)); }); });
    return b;
}

QLabel *TentryForm::LookupLabel(QWidget *parent, const QString &field)
{
    auto *l = new QLabel(parent);
    l->setObjectName(field);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(80);
    auto follow = [this, l, field] {
        DataSet *ds = DS->dataSet();
        // The field is read again on every signal. An inactive data set or a missing field shows
        // an empty label.
        Field *f = ds && ds->active() ? ds->findField(field) : nullptr;
        l->setText(f ? f->asString() : QString());
    };
    connect(DS, &DataSource::dataChanged, l, follow);
    connect(DS, &DataSource::stateChanged, l, follow);
    connect(DS, &DataSource::fieldChanged, l, follow);
    return l;
}

void TentryForm::BrowseColumns(const QVector<DataSetModel::Column> &cols, DataSet *labels, const QStringList &fuchsia)
{
    // titles from the declared labels, so the grid reads alike before the first search
    QVector<DataSetModel::Column> titled = cols;
    DataSet *ds = labels ? labels : DS->dataSet();
    for (DataSetModel::Column &c : titled) {
        // A title given in `cols` is kept; only an empty one is taken from the field's display
        // label.
        if (c.title.isEmpty() && ds)
            if (Field *f = ds->findField(c.field)) c.title = f->displayLabel();
        if (fuchsia.contains(c.field, Qt::CaseInsensitive)) c.titleColor = QColor(Qt::magenta);
    }
    DBGridExt->setColumns(titled);
}

QWidget *TentryForm::AddPage(const QString &caption)
{
    auto *page = new QWidget;
    pgc_main->addTab(page, caption);
    return page;
}

// ------------------------------------------------------------------ shared routines

void SetPickList(DbComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
    // At least 8 rows are shown, and a longer list shows all its entries without scrolling.
    box->setMaxVisibleItems(qMax(8, int(items.size())));
    // an entry "code.text" (or "code_text") chosen for a field too narrow for all of it
    // stores its code: the stored value comes first in every entry
    box->valueOfText = [box](const QString &text) {
        Field *f = box->link()->field();
        // The text is returned unchanged unless the field has a positive size, the text is a
        // listed entry, and it has more characters than the field holds.
        if (!f || f->size() <= 0 || characterCount(text) <= f->size() || box->findText(text) < 0) return text;
        // The scan starts at 1 so the code is never empty, and it stops at the field size so the
        // code fits. With size 2, "5.月结90天" stores "5".
        for (qsizetype i = 1; i < text.size() && i <= f->size(); ++i)
            if (text[i] == QLatin1Char('.') || text[i] == QLatin1Char('_')) return text.left(i);
        return text;
    };
    // shown as the entry of the stored code; connected after the box's own refresh
    QObject::connect(box->link(), &FieldLink::refresh, box, [box] {
        Field *f = box->link()->field();
        if (!f) return;
        const QString code = f->asString();
        if (code.isEmpty()) return;
        for (int i = 0; i < box->count(); ++i) {
            const QString entry = box->itemText(i);
            // An entry equal to the code needs no change of the shown text.
            if (entry == code) return;
            // For code "5", "5.月结90天" matches, while "50.x" does not because the character after
            // "5" is '0'.
            if (entry.size() > code.size() && entry.startsWith(code) &&
                (entry[code.size()] == QLatin1Char('.') || entry[code.size()] == QLatin1Char('_'))) {
                box->setEditText(entry);
                return;
            }
        }
    });
}

DataSet *TentryForm::NewQuery(const char *name, const QString &sql)
{
    auto *q = new DataSet(this, cache->conn);
    q->setObjectName(QLatin1String(name));
    q->setSql(sql);
    // Batch-optimistic locking holds the query's changes until the save.
    q->setLockType(LockType::BatchOptimistic);
    return q;
}
