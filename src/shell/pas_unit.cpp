/*
 * Maintains user records and their function rights. A header set holds each user's code, employee,
 * password hash and remark, and a lines set holds one row per granted function with a Y/N flag per
 * right. Tpas binds both sets to its entry window, keeps the lines' user code in step with the
 * header, and sets the rights together through the enable column. Grid double clicks toggle a
 * right, and the grid's edit button opens Tfunsel, which groups FUN's functions into four lists
 * and returns the checked ones as new lines. Passwords are typed twice into unbound edits, and
 * only their hash reaches the header.
 */
#include "pas_unit.h"
#include "datamodules.h"
#include "find_unit.h"
#include "pub_unit.h"

#include <db/errors.h>
#include <sys/env.h>
#include <sys/password.h>
#include <ui/messages.h>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// As a QPointer it reads null once the window it points to is destroyed.
QPointer<Tpas> pas;

// These are the twelve Y/N rights of a line; "enable" is not among them, since pas_denableChange
// writes all of these from it.
const char *const RightColumns[12] = {"a", "m", "d", "p", "f", "cost", "prc", "agree", "other", "cancel", "share", "reagree"};

namespace {

// The columns that are drawn as pictures and toggled by a double click.
bool isRightColumn(const QString &name)
{
    // Thirteen names: "enable" plus the twelve of RightColumns, built once on the first call.
    static const QStringList cols{QStringLiteral("enable"), QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("d"),
                                  QStringLiteral("p"), QStringLiteral("f"), QStringLiteral("cost"), QStringLiteral("prc"),
                                  QStringLiteral("agree"), QStringLiteral("reagree"), QStringLiteral("other"),
                                  QStringLiteral("cancel"), QStringLiteral("share")};
    return cols.contains(name);
}

// Draws the rights columns as pictures instead of text; every other column keeps the standard
// drawing.
class RightsDelegate : public DbGridDelegate {
public:
    RightsDelegate(Tpas *owner) : DbGridDelegate(owner->DBGridExt), owner_(owner) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The column is resolved to its field, so the check goes by field name and not by column
        // position.
        Field *f = owner_->DBGridExt->gridModel()->fieldAt(index.column());
        if (!f || !isRightColumn(f->fieldName())) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // The blank picture is stretched over the whole cell first, so the cell's text never shows
        // through.
        p->drawPixmap(option.rect, owner_->blank);
        const QString text = index.data(Qt::DisplayRole).toString();
        // Both pictures are centred by the yes picture's size: a 16×16 picture in a 34×20 cell
        // lands at x+9, y+2.
        const QPixmap &pic = owner_->yes;
        const QPoint at(option.rect.x() + (option.rect.width() - pic.width()) / 2,
                        option.rect.y() + (option.rect.height() - pic.height()) / 2);
        // Y or N in either case; any other value, empty included, leaves only the blank.
        if (text == QLatin1String("Y") || text == QLatin1String("y")) p->drawPixmap(at, owner_->yes);
        else if (text == QLatin1String("N") || text == QLatin1String("n")) p->drawPixmap(at, owner_->no);
        // The focus rectangle is drawn by hand because the standard paint is skipped for these
        // columns.
        if (option.state & QStyle::State_HasFocus) p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }

private:
    Tpas *owner_;
};

// A picture from the picture folder, or a drawn one when the file is missing.
QPixmap picture(const QString &file, const std::function<void(QPainter &)> &draw)
{
    // BmpPath is prefixed as it stands, so it has to end with a separator for the file to be
    // found.
    QPixmap pm(AppMsg.BmpPath + file);
    if (!pm.isNull()) return pm;
    // Fallback: a transparent 16×16 canvas, antialiased, handed to the drawing function.
    pm = QPixmap(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

} // namespace

// ------------------------------------------------------------------ Tfunsel

Tfunsel::Tfunsel(QWidget *owner) : Form(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("funsel"));
    setCaption(QStringLiteral("功能选择"));
    auto *lists = new QHBoxLayout;
    // Four lists side by side, one per function group, filled by FormCreate.
    for (QListWidget **l : {&list1, &list2, &list3, &list4}) {
        *l = new QListWidget(this);
        lists->addWidget(*l);
    }
    list1->setObjectName(QStringLiteral("list1"));
    list2->setObjectName(QStringLiteral("list2"));
    list3->setObjectName(QStringLiteral("list3"));
    list4->setObjectName(QStringLiteral("list4"));
    // FUN is only read here; FormCreate opens it and fills the lists.
    fun = new DataSet(this, cache->conn);
    fun->setObjectName(QStringLiteral("fun"));
    fun->setSql(QStringLiteral("select * from FUN"));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn3 = new QPushButton(QStringLiteral("全选"), this);
    BitBtn4 = new QPushButton(QStringLiteral("清除"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn4);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *l = new QVBoxLayout(this);
    l->addLayout(lists, 1);
    l->addLayout(buttons);
    resize(640, 420);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Cancel leaves chosen as it is, which is empty for a fresh picker.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
}

void Tfunsel::FormCreate()
{
    // The lists are emptied first, so running FormCreate again does not double the items.
    for (QListWidget *l : lists()) l->clear();
    fun->open();
    for (fun->first(); !fun->eof(); fun->next()) {
        const QString code = fun->fieldByName(QStringLiteral("fun_id"))->asString().trimmed();
        // The first character of the code picks the list: "205" goes to list2. A code starting
        // with 0, 5–9 or a non-digit gives a group outside 1..4 (toInt gives 0 for a non-digit)
        // and is skipped.
        const int group = code.left(1).toInt();
        if (group < 1 || group > 4) continue;
        auto *item = new QListWidgetItem(fun->fieldByName(QStringLiteral("fun_name"))->asString(), lists()[group - 1]);
        // The trimmed code is kept in UserRole; disableFunction matches by it, and BitBtn1Click
        // returns it.
        item->setData(Qt::UserRole, code);
        // Checkable but not selectable; disableFunction later clears these flags to lock an item.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    centreOnScreen();
}

void Tfunsel::disableFunction(const QString &funId)
{
    // The comparison is against the trimmed code, so padding in a line's fun_id still matches.
    // Every match in any list gets no flags, which greys it and stops its check box.
    for (QListWidget *l : lists())
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->data(Qt::UserRole).toString() == funId.trimmed()) l->item(i)->setFlags(Qt::NoItemFlags);
}

void Tfunsel::BitBtn3Click()
{
    // Only enabled items are touched, so locked functions stay unchecked.
    for (QListWidget *l : lists())
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->flags() & Qt::ItemIsEnabled) l->item(i)->setCheckState(Qt::Checked);
}

void Tfunsel::BitBtn4Click()
{
    for (QListWidget *l : lists())
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->flags() & Qt::ItemIsEnabled) l->item(i)->setCheckState(Qt::Unchecked);
}

void Tfunsel::BitBtn1Click()
{
    // Rebuilt from scratch, so repeated OK clicks do not accumulate entries.
    chosen.clear();
    for (QListWidget *l : lists())
        for (int i = 0; i < l->count(); ++i) {
            QListWidgetItem *it = l->item(i);
            // A locked item is left out whatever its check state; the order is list1 to list4, row
            // by row.
            if ((it->flags() & Qt::ItemIsEnabled) && it->checkState() == Qt::Checked)
                chosen.append({it->data(Qt::UserRole).toString(), it->text()});
        }
    setModalResult(mrOk);
}

// ------------------------------------------------------------------ Tpas

Tpas::Tpas(QWidget *owner) : TentryForm(owner)
{
    setObjectName(QStringLiteral("pas"));
    setCaption(QStringLiteral("使用权限"));
    pas_m = new DataSet(this, cache->conn);
    pas_m->setObjectName(QStringLiteral("pas_m"));
    pas_m->setSql(QStringLiteral("select * from PAS_M"));
    pas_d = new DataSet(this, cache->conn);
    pas_d->setObjectName(QStringLiteral("pas_d"));
    pas_d->setSql(QStringLiteral("select * from PAS_D"));
    // DS drives the header page, and DS1 drives the rights grid.
    DS->setDataSet(pas_m);
    DS1->setDataSet(pas_d);

    // a user code is trimmed as the login trims what is typed there (UserCode)
    pas_m->declareField(QStringLiteral("pas_m_id"), QStringLiteral("使用者名*"))->setTrimmed(true);
    pas_m->declareField(QStringLiteral("emp_id"), QStringLiteral("员工代号*"));
    pas_m->declareField(QStringLiteral("pass"), QStringLiteral("使用密码"), false);  // never shown or searched
    pas_m->declareField(QStringLiteral("remark"), QStringLiteral("备注"));
    pas_m->declareField(QStringLiteral("Cust_DeskTop"), QString(), false);
    // The employee name is looked up from cache->emp by emp_id and shown beside the code.
    pas_m->addLookupField(QStringLiteral("emp_name_ch"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                          QStringLiteral("name_ch"))->setDisplayLabel(QStringLiteral("员工姓名"));
    pas_m->fieldByName(QStringLiteral("pas_m_id"))->onValidate = [this](Field *f) { pas_mpas_m_idValidate(f); };
    pas_m->fieldByName(QStringLiteral("pas_m_id"))->onChange = [this](Field *f) { pas_mpas_m_idChange(f); };
    pas_m->afterScroll = [this](DataSet *) { pas_mAfterScroll(); };
    scrollReadsLines = true;
    // doc names the header and lines sets and their shared key, pas_m_id.
    doc.header = pas_m;
    doc.lines = pas_d;
    doc.keyField = QStringLiteral("pas_m_id");
    doc.headerTemplate = sel_PAS_M;
    doc.linesTemplate = sel_PAS_D;
    doc.headerFirstOnCancel = true;
    // The user's rights lines are deleted before the user row itself.
    pas_m->beforeDelete = [this](DataSet *) { DeleteAll(pas_d); };
    // Setting a line's fun_id fills its user code and switches it on; setting enable writes all
    // twelve rights.
    pas_d->declareField(QStringLiteral("fun_id"), QStringLiteral("功能代号*"))->onChange = [this](Field *f) { pas_dfun_idChange(f); };
    pas_d->declareField(QStringLiteral("enable"), QStringLiteral("可用"))->onChange = [this](Field *f) { pas_denableChange(f); };

    // the header page
    auto *form = new QGridLayout(pan_main_1);
    auto label = [this](const QString &t) { return new QLabel(t, pan_main_1); };
    pas_m_id = new DbEdit(pan_main_1);
    pas_m_id->setObjectName(QStringLiteral("pas_m_id"));
    pas_m_id->bind(DS, QStringLiteral("pas_m_id"));
    emp_id = new DbEdit(pan_main_1);
    emp_id->setObjectName(QStringLiteral("emp_id"));
    emp_id->bind(DS, QStringLiteral("emp_id"));
    emp_name = LookupLabel(pan_main_1, QStringLiteral("emp_name_ch"));
    pass = new QLineEdit(pan_main_1);
    pass->setObjectName(QStringLiteral("pass"));
    pass->setEchoMode(QLineEdit::Password);
    pass2 = new QLineEdit(pan_main_1);
    pass2->setObjectName(QStringLiteral("pass2"));
    pass2->setEchoMode(QLineEdit::Password);
    remark = new DbEdit(pan_main_1);
    remark->setObjectName(QStringLiteral("remark"));
    remark->bind(DS, QStringLiteral("remark"));
    form->addWidget(label(QStringLiteral("使用者名")), 0, 0);
    form->addWidget(pas_m_id, 0, 1);
    form->addWidget(label(QStringLiteral("员工代号")), 1, 0);
    form->addWidget(emp_id, 1, 1);
    form->addWidget(emp_name, 1, 2);
    form->addWidget(label(QStringLiteral("使用密码")), 2, 0);
    form->addWidget(pass, 2, 1);
    form->addWidget(label(QStringLiteral("确认密码")), 3, 0);
    form->addWidget(pass2, 3, 1);
    form->addWidget(label(QStringLiteral("备    注")), 4, 0);
    form->addWidget(remark, 4, 1, 1, 2);
    form->setColumnStretch(2, 1);
    pgc_main->setTabText(0, QStringLiteral("资料"));
    PageControl->setTabText(0, QStringLiteral("功能权限"));
    // the password edits take typing only where the record could be edited
    for (QLineEdit *e : {pass, pass2}) e->setEnabled(false);

    // fun_id and fun_name come first; the thirteen rights columns follow, 34 wide each.
    QVector<DataSetModel::Column> cols{{QStringLiteral("fun_id"), QStringLiteral("功能代号*"), 70, false, true},
                                       {QStringLiteral("fun_name"), QStringLiteral("功能名称"), 120, false, false}};
    const QList<QPair<const char *, const char *>> rights{{"enable", "可用"}, {"a", "新增"}, {"m", "修改"}, {"d", "删除"},
                                                          {"p", "列印"}, {"f", "查询"}, {"cost", "成本"}, {"prc", "售价"},
                                                          {"agree", "核准"}, {"reagree", "復核"}, {"cancel", "取消"},
                                                          {"share", "共用"}, {"other", "报表"}};
    // The captions are UTF-8 bytes, hence fromUtf8; the field names are plain ASCII.
    for (const auto &r : rights) cols.append({QLatin1String(r.first), QString::fromUtf8(r.second), 34, true, false});
    DBGridExt->setColumns(cols);
    DBGridExt->setItemDelegate(new RightsDelegate(this));
    EntryControls entry;
    // Each required control has its refusal text. The employee code is checked against the
    // employee master through key_EMP, and a double-click lookup is set on emp_id.
    entry.required = {{pas_m_id, QStringLiteral("使用代号一定要输入!!")}, {emp_id, QStringLiteral("员工代号一定要输入!!")}};
    entry.foreign = {{QStringLiteral("emp_id"), key_EMP, QStringLiteral("该代号不存在於员工主档!")}};
    entry.lookups = {{emp_id, QStringLiteral("emp"), QStringLiteral("連按滑鼠兩下, 跳出員工視窗, 以供代號選擇.")}};
    SetUpEntry(pas_m, entry);
    // Both grid handlers run through Guarded, so an Abort inside them stops silently and any other
    // failure shows its text.
    connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *) { Guarded([this] { DBGridExtEditButtonClick(); }); });
    connect(DBGridExt, &DbGrid::gridDoubleClicked, this, [this] { Guarded([this] { DBGridExtDblClick(); }); });
    resize(760, 520);
}

void Tpas::FormCreate()
{
    // FunCode is set before the inherited FormCreate runs, so that call already sees it.
    FunCode = QStringLiteral("101");
    TentryForm::FormCreate();
    // Each picture falls back to a drawn tick, cross or white square when its file is missing.
    yes = picture(QStringLiteral("yes.bmp"), [](QPainter &p) {
        p.setPen(QPen(QColor(0, 140, 0), 2.5));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
    });
    no = picture(QStringLiteral("no.bmp"), [](QPainter &p) {
        p.setPen(QPen(QColor(200, 0, 0), 2.5));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
    });
    blank = picture(QStringLiteral("blank.bmp"), [](QPainter &p) { p.fillRect(0, 0, 16, 16, Qt::white); });
}

void Tpas::FormClose(CloseAction &action)
{
    // Both sets are closed before the inherited close handling.
    pas_m->close();
    pas_d->close();
    TentryForm::FormClose(action);
}

void Tpas::pas_mAfterScroll() { HeaderScrolled(); }

void Tpas::AddClick()
{
    DocAdd();
    // After DocAdd the password edits are emptied and opened. emp_id is prefilled with
    // AppMsg.EmpId, which the user may still change.
    for (QLineEdit *e : {pass, pass2}) { e->clear(); e->setEnabled(true); }
    pas_m_id->setFocus();
    pas_m->fieldByName(QStringLiteral("emp_id"))->setAsString(AppMsg.EmpId);
}

void Tpas::copyClick()
{
    Ttwo::copyClick();
    WithoutScroll([this] {
        CopyData(pas_m, 1, 9, false);
        CopyData(pas_d, 1, 14, true);
    });
    // A copy never carries the password: the edits start empty, and the save computes a new hash,
    // since the mode is not m.
    for (QLineEdit *e : {pass, pass2}) { e->clear(); e->setEnabled(true); }
}

void Tpas::ModifyClick()
{
    DocModify();
    // The edits open empty; if they are left empty, PostClick keeps the stored hash.
    for (QLineEdit *e : {pass, pass2}) { e->clear(); e->setEnabled(true); }
}

void Tpas::pas_mpas_m_idValidate(Field *f)
{
    // A code that key_PAS_M finds already present is refused with a message, and Abort then stops
    // the assignment silently.
    if (ExistsSQL(Format(key_PAS_M, {f->asString()}))) {
        ShowMessage(QStringLiteral("本代号重复 !!!"));
        Abort();
    }
    // In modify mode with lines loaded, the header code may not differ from the code the lines
    // carry. Case is ignored, so "Admin" against "ADMIN" passes.
    if (mode == QLatin1String("m") && pas_d->active() && !pas_d->isEmpty() &&
        f->asString().compare(pas_d->fieldByName(QStringLiteral("pas_m_id"))->asString(), Qt::CaseInsensitive) != 0) {
        ShowMessage(QStringLiteral("使用代号不可修改 !!!"));
        Abort();
    }
}

void Tpas::pas_mpas_m_idChange(Field *f)
{
    // Only while adding or copying, when the lines follow the header code.
    if (mode != QLatin1String("a") && mode != QLatin1String("c")) return;
    if (!pas_d->active()) return;
    // Controls are frozen during the walk. The catch re-enables them before rethrowing, so a
    // failing assignment does not leave the grid frozen.
    pas_d->disableControls();
    try {
        for (pas_d->first(); !pas_d->eof(); pas_d->next()) {
            // Rows still in browse are put into edit without the rights check; rows already
            // inserting or editing are written directly.
            if (pas_d->state() == DataSetState::Browse) EditNoRights(pas_d);
            pas_d->fieldByName(QStringLiteral("pas_m_id"))->setAsString(f->asString());
        }
    } catch (...) {
        pas_d->enableControls();
        throw;
    }
    pas_d->enableControls();
}

void Tpas::pas_dfun_idChange(Field *)
{
    // In copy mode the copied lines keep their own values.
    if (mode == QLatin1String("c")) return;
    // The line takes the header's code, and enable is set to Y, which through its onChange sets
    // all twelve rights to Y.
    pas_d->fieldByName(QStringLiteral("pas_m_id"))->setAsString(pas_m->fieldByName(QStringLiteral("pas_m_id"))->asString());
    pas_d->fieldByName(QStringLiteral("enable"))->setAsString(QStringLiteral("Y"));
}

void Tpas::pas_denableChange(Field *f)
{
    const QString v = f->asString();
    // Lower-case y counts as Y, and anything else turns every right off: "y" gives twelve Y, ""
    // gives twelve N.
    const QString all = v == QLatin1String("Y") || v == QLatin1String("y") ? QStringLiteral("Y") : QStringLiteral("N");
    for (const char *col : RightColumns) pas_d->fieldByName(QLatin1String(col))->setAsString(all);
}

void Tpas::emp_idDblClick()
{
    // The employee window opens only while a record is being added, copied or modified.
    if (entering()) OpenWindow(QStringLiteral("emp"), emp_id);
}

void Tpas::DBGridExtDblClick()
{
    if (!entering()) return;
    Field *f = DBGridExt->selectedField();
    // Only the thirteen picture columns toggle; any other column ignores the double click.
    if (!f || !isRightColumn(f->fieldName())) return;
    if (pas_d->state() == DataSetState::Browse) pas_d->edit();
    // Exactly "Y" becomes "N", and anything else, empty included, becomes "Y". Toggling enable
    // therefore also sets all twelve rights.
    f->setAsString(f->asString() == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y"));
}

void Tpas::DBGridExtEditButtonClick()
{
    if (!entering()) return;
    // The picker has no owner and is deleted at the end of this method.
    auto *picker = new Tfunsel(nullptr);
    picker->create();
    // functions the user already has are not offered again
    pas_d->disableControls();
    for (pas_d->first(); !pas_d->eof(); pas_d->next()) picker->disableFunction(pas_d->fieldByName(QStringLiteral("fun_id"))->asString());
    pas_d->enableControls();
    if (picker->showModal() == mrOk) {
        for (const auto &c : picker->chosen) {
            // Each chosen function becomes a new line. Outside copy mode, setting fun_id runs
            // pas_dfun_idChange, which fills the user code and switches all rights on.
            pas_d->append();
            pas_d->fieldByName(QStringLiteral("fun_id"))->setAsString(c.first);
            // The name is the part after the first underscore, so "3_Sales" is stored as "Sales";
            // a name without one is kept whole.
            const int cut = c.second.indexOf(QLatin1Char('_'));
            pas_d->fieldByName(QStringLiteral("fun_name"))->setAsString(cut >= 0 ? c.second.mid(cut + 1) : c.second);
        }
        // The last appended line is posted here while it is still being inserted.
        if (pas_d->state() == DataSetState::Insert) pas_d->post();
    }
    delete picker;
}

void Tpas::PostClick()
{
    DocSave([this] {
        CheckRequired();
        // Only the current line's fun_id is checked, and a closed lines set counts as missing.
        if (!pas_d->active() || pas_d->fieldByName(QStringLiteral("fun_id"))->asString().isEmpty())
            Refuse(QStringLiteral("功能代号一定要输入!!"));
        // The two edits must match exactly, as typed and before any trimming.
        if (pass->text() != pass2->text()) Refuse(QStringLiteral("两次输入的密码不一致!!"));
        // a new user, or a password typed again, is stored as its hash (an empty one too)
        Field *hash = pas_m->fieldByName(QStringLiteral("pass"));
        // The hash is rewritten when adding or copying, when a new password was typed, or when
        // none is stored yet. Modifying with both edits empty and a hash present keeps the old
        // hash, and an empty password when adding stores the hash of the trimmed empty text.
        if (mode != QLatin1String("m") || !pass->text().isEmpty() || hash->isNull()) {
            EditNoRights(pas_m);
            hash->setAsString(hashPassword(pass->text().trimmed()));
        }
    });
    // When the save leaves the window in mode n, the edits are emptied and locked again.
    if (mode == QLatin1String("n")) for (QLineEdit *e : {pass, pass2}) { e->clear(); e->setEnabled(false); }
}

void Tpas::DeleteClick() { DocDelete(); }
void Tpas::SearchClick() { DocSearch(); }

void Tpas::CancelClick()
{
    // The edits are emptied and locked before DocCancel, so a typed password does not outlive the
    // cancel.
    for (QLineEdit *e : {pass, pass2}) { e->clear(); e->setEnabled(false); }
    DocCancel();
}

// post_b passes true and post_o passes false to DocApprove; both flush the lines' pending batch as
// the extra step.
void Tpas::post_bClick() { DocApprove(true, [this] { pas_d->updateBatch(); }); }
void Tpas::post_oClick() { DocApprove(false, [this] { pas_d->updateBatch(); }); }
