#include "master_form.h"

#include <datamodules.h>
#include <dateget_unit.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Adds a handler after the one a field already has.
void chainChange(Field *f, const Field::Event &e)
{
    Field::Event prev = f->onChange;
    f->onChange = [prev, e](Field *x) {
        if (prev) prev(x);
        e(x);
    };
}

void chainValidate(Field *f, const Field::Event &e)
{
    Field::Event prev = f->onValidate;
    f->onValidate = [prev, e](Field *x) {
        if (prev) prev(x);
        e(x);
    };
}

} // namespace

TmasterForm::TmasterForm(QWidget *owner, const QString &name, const QString &table, LockType lock) : Ttwo(owner)
{
    setObjectName(name);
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
        if (DS1->dataSet() == query) DBGridExt->setEnabled(!query->isEditing());
    });
}

void TmasterForm::SetUpMaster()
{
    doc.header = query;
    doc.keyField = master.keyField;
    doc.headerTemplate = master.addTemplate;

    Field *key = query->declareField(master.keyField);
    chainValidate(key, [this](Field *f) { KeyValidate(f); });
    for (const auto &copy : master.nameCopies) {
        const QString target = copy.second;
        chainChange(query->declareField(copy.first), [this, target](Field *f) { nameCopy(target, f); });
    }
    chainChange(key, [this](Field *f) { KeyChanged(f); });
    for (const ForeignCode &c : master.foreign)
        chainValidate(query->declareField(c.field), [this, c](Field *f) { foreignValidate(c, f); });
    for (const LookupBox &l : master.lookups) {
        DbEdit *box = l.box;
        const QString lookupKey = l.key;
        box->setToolTip(QStringLiteral("连按滑鼠两下, 跳出查询视窗, 以供代号选择."));
        connect(box, &DbEdit::doubleClicked, this, [this, box, lookupKey] {
            Guarded([&] {
                if (entering()) OpenWindow(lookupKey, box);
            });
        });
    }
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

bool TmasterForm::entering() const
{
    return mode == QLatin1String("a") || mode == QLatin1String("c") || mode == QLatin1String("m");
}

void TmasterForm::AddClick()
{
    DocAdd();
    if (!master.caption.isEmpty()) setCaption(master.caption);
    if (master.addFocus) master.addFocus->setFocus();
    NewRecord();
}

void TmasterForm::copyClick()
{
    Ttwo::copyClick();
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

QString TmasterForm::ShownText(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box)) return e->text();
    if (auto *c = qobject_cast<QComboBox *>(box)) return c->currentText();
    return QString();
}

void TmasterForm::Refuse(const QString &text)
{
    MessageDlg(text, MsgType::Warning, mbOK);
    Abort();
}

void TmasterForm::CheckInputs()
{
    // a box holding only blanks is empty: the code or name would be stored empty
    for (const RequiredBox &r : master.required)
        if (ShownText(r.box).trimmed().isEmpty()) Refuse(r.message);
}

void TmasterForm::saveRecord()
{
    if (doc.lines && doc.lines->active() && doc.lines->isEditing()) doc.lines->updateRecord();
    CheckInputs();
    // the typed text reaches its fields now, so a refused code stops here with its own box
    if (query->isEditing()) query->updateRecord();
    BeforeSave();
    if (master.editBeforeSave || master.stampEntry) EditNoRights(query);
    if (master.stampEntry) {
        query->fieldByName(QStringLiteral("key_man"))->setAsString(AppMsg.UserId);
        query->fieldByName(QStringLiteral("key_date"))->setAsDateTime(Env::now());
    }
    cache->conn->beginTrans();
    try {
        query->updateBatch();
        if (doc.lines) doc.lines->updateBatch();
        cache->conn->commitTrans();
    } catch (...) {
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        MessageDlg(doc.saveFailure, MsgType::Error, mbOK);
        return;
    }
    UpdateButtons();
    Ttwo::PostClick();
}

void TmasterForm::approve(bool yes)
{
    if (doc.lines) {
        DocApprove(yes, [this] { doc.lines->updateBatch(); });
    } else {
        DocApprove(yes);
    }
}

void TmasterForm::KeyValidate(Field *f)
{
    if (!master.keyTemplate.isEmpty() && ExistsSQL(Format(master.keyTemplate, {f->asString()}))) {
        if (master.duplicateWarning) MessageDlg(master.duplicateText, MsgType::Warning, mbOK);
        else ShowMessage(master.duplicateText);
        Abort();
    }
    if (!master.fixedKeyText.isEmpty() && mode == QLatin1String("m")) {
        ShowMessage(master.fixedKeyText);
        Abort();
    }
}

void TmasterForm::foreignValidate(const ForeignCode &c, Field *f)
{
    const QString code = f->asString();
    if (code.isEmpty() && c.emptyAllowed) return;
    if (ExistsSQL(Format(c.keyTemplate, {code}))) return;
    if (c.warning) MessageDlg(c.message, MsgType::Warning, mbOK);
    else ShowMessage(c.message);
    Abort();
}

void TmasterForm::nameCopy(const QString &target, Field *source)
{
    if (mode == QLatin1String("c")) return;
    Field *t = query->fieldByName(target);
    if (t->isNull() || t->asString().isEmpty()) t->setValue(source->value());
}

// ------------------------------------------------------------------ pictures and dates

QStringList TmasterForm::PictureFilters()
{
    return {QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"), QStringLiteral("JPEG Image File (*.jpg *.jpeg)"),
            QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Icons (*.ico)"), QStringLiteral("Enhanced Metafiles (*.emf)"),
            QStringLiteral("Metafiles (*.wmf)")};
}

void TmasterForm::LoadPicture(Field *target)
{
    QFileDialog dlg(this, QStringLiteral("选择图片"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters(PictureFilters());
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString path = dlg.selectedFiles().first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("无法读取图片文件: ") + path);
    target->setAsBytes(file.readAll());
}

void TmasterForm::ClearPicture(Field *target)
{
    if (!entering()) return;
    if (!target->dataSet()->isEditing()) EditNoRights(target->dataSet());
    target->clear();
}

void TmasterForm::PickDate(Field *target)
{
    if (!entering()) return;
    GetDate(target);
}

bool TmasterForm::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        for (const PictureBox &p : pictures_)
            if (p.box == watched) {
                Guarded([&] {
                    if (p.anyMode || entering()) LoadPicture(p.field);
                });
                return true;
            }
    }
    return Ttwo::eventFilter(watched, e);
}

// ------------------------------------------------------------------ building the pages

QGridLayout *TmasterForm::PageGrid(QWidget *page)
{
    auto *g = new QGridLayout(page);
    g->setContentsMargins(6, 6, 6, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    return g;
}

DbEdit *TmasterForm::Edit(QWidget *parent, const QString &field)
{
    auto *e = new DbEdit(parent);
    e->setObjectName(field);
    e->bind(DS, field);
    return e;
}

DbMemo *TmasterForm::Memo(QWidget *parent, const QString &field)
{
    auto *m = new DbMemo(parent);
    m->setObjectName(field);
    m->bind(DS, field);
    m->setMaximumHeight(70);
    return m;
}

DbComboBox *TmasterForm::Pick(QWidget *parent, const QString &field, const QStringList &items)
{
    auto *c = new DbComboBox(parent);
    c->setObjectName(field);
    SetPickList(c, items);
    c->bind(DS, field);
    return c;
}

DbImage *TmasterForm::Picture(QWidget *parent, const QString &field, bool anyMode)
{
    auto *p = new DbImage(parent);
    p->setObjectName(field);
    p->setMinimumSize(110, 110);
    p->bind(DS, field);
    p->installEventFilter(this);
    p->setToolTip(QStringLiteral("连按滑鼠两下, 选择图片."));
    pictures_.append({p, query->declareField(field), anyMode});
    return p;
}

void TmasterForm::Place(QGridLayout *g, int row, int col, const QString &label, QWidget *box, int span)
{
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, box->parentWidget());
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, col * 2);
    }
    g->addWidget(box, row, col * 2 + 1, 1, span * 2 - 1);
    g->setColumnStretch(col * 2 + 1, 1);
}

QPushButton *TmasterForm::DateButton(QWidget *parent, const QString &field)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(field + QStringLiteral("_b"));
    b->setFixedWidth(36);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, field] { Guarded([&] { PickDate(query->fieldByName(field)); }); });
    return b;
}

QLabel *TmasterForm::LookupLabel(QWidget *parent, const QString &field)
{
    auto *l = new QLabel(parent);
    l->setObjectName(field);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(80);
    auto follow = [this, l, field] {
        Field *f = query->active() ? query->findField(field) : nullptr;
        l->setText(f ? f->asString() : QString());
    };
    connect(DS, &DataSource::dataChanged, l, follow);
    connect(DS, &DataSource::stateChanged, l, follow);
    connect(DS, &DataSource::fieldChanged, l, follow);
    return l;
}

void TmasterForm::BrowseColumns(const QVector<DataSetModel::Column> &cols)
{
    // titles from the declared labels, so the grid reads alike before the first search
    QVector<DataSetModel::Column> titled = cols;
    for (DataSetModel::Column &c : titled)
        if (c.title.isEmpty())
            if (Field *f = query->findField(c.field)) c.title = f->displayLabel();
    DBGridExt->setColumns(titled);
}

QWidget *TmasterForm::AddPage(const QString &caption)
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
    box->setMaxVisibleItems(qMax(8, int(items.size())));
    // shown as the entry of the stored code; connected after the box's own refresh
    QObject::connect(box->link(), &FieldLink::refresh, box, [box] {
        Field *f = box->link()->field();
        if (!f) return;
        const QString code = f->asString();
        if (code.isEmpty()) return;
        for (int i = 0; i < box->count(); ++i) {
            const QString entry = box->itemText(i);
            if (entry == code) return;
            if (entry.size() > code.size() && entry.startsWith(code) &&
                (entry[code.size()] == QLatin1Char('.') || entry[code.size()] == QLatin1Char('_'))) {
                box->setEditText(entry);
                return;
            }
        }
    });
}
