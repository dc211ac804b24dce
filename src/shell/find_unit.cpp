#include "find_unit.h"
#include "datamodules.h"
#include "pub_unit.h"

#include <db/connection.h>
#include <db/errors.h>
#include <ui/application.h>
#include <ui/messages.h>
#include <db/dialect.h>
#include <QComboBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<Tfind> find;

namespace {
SupQueryHandler supQuery;
const QSize DesignedSize(300, 399);

enum Kind { Equal = 0, Like = 1, NotEqual = 2 };

// A number as typed ("1,250.5", " 12 ") in the plain form SQL takes; empty when it is none.
QString numberText(const QString &typed)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    QString t = typed.trimmed();
    t.remove(QLatin1Char(','));
    if (!re.match(t).hasMatch()) return QString();
    if (t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
    return t;
}

// The days a typed date covers: a whole year ("2024"), a month ("2024/3"), a day
// ("2024/3/15") or one moment ("2024/3/15 8:05"); false when the text is no date.
bool dateSpan(const QString &typed, QDateTime &from, QDateTime &to)
{
    const QString t = typed.trimmed();
    static const QRegularExpression year(QStringLiteral("^(\\d{4})$"));
    static const QRegularExpression month(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})$"));
    if (auto m = year.match(t); m.hasMatch()) {
        from = QDateTime(QDate(m.captured(1).toInt(), 1, 1), QTime(0, 0));
        to = from.addYears(1);
        return from.isValid();
    }
    if (auto m = month.match(t); m.hasMatch()) {
        from = QDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1), QTime(0, 0));
        to = from.addMonths(1);
        return from.isValid();
    }
    const QString stored = Dialect::normalDateText(t);
    if (stored.isEmpty()) return false;
    from = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!from.isValid()) return false;
    // a time typed names that moment alone
    to = t.contains(QLatin1Char(':')) ? from.addSecs(1) : from.addDays(1);
    return true;
}

// The condition of a search on the field, fitted to its type: "类似" matches the
// beginning of a text, and a number or a date is compared as a number or as the days
// it covers (a number "类似" 12 is 12; a date "类似" 2024/3 is all of March), never as
// text, which the engines do not agree on. Empty when the typed value cannot be
// compared; `refusal` then says why.
QString searchCondition(Field *field, int kind, const QString &typed, QString &refusal)
{
    const QString F = field->fieldName();
    const Dialect &d = cache->conn->dialect();
    if (field->isString()) {
        switch (kind) {
        // the typed text is matched as typed: only % and _ stay wildcards
        case Like: return d.likePrefix(F, typed);
        case NotEqual: return F + QStringLiteral(" <> '") + quoted(typed) + QStringLiteral("'");
        default: return F + QStringLiteral(" = '") + quoted(typed) + QStringLiteral("'");
        }
    }
    const bool isDate = field->dataType() == FieldType::DateTime;
    if (!field->isNumeric() && !isDate) {
        refusal = QStringLiteral("“%1”栏位不能用来查询 !!").arg(field->displayLabel());
        return QString();
    }
    if (typed.trimmed().isEmpty()) {
        // "类似" nothing: every row, as with a text
        if (kind == Like) return QStringLiteral("1 = 1");
        return F + (kind == NotEqual ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    }
    if (!isDate) {
        const QString n = numberText(typed);
        if (n.isEmpty()) {
            refusal = QStringLiteral("“%1”是数字栏位，请输入数字 !!").arg(field->displayLabel());
            return QString();
        }
        return F + (kind == NotEqual ? QStringLiteral(" <> ") : QStringLiteral(" = ")) + n;
    }
    QDateTime from, to;
    if (!dateSpan(typed, from, to)) {
        refusal = QStringLiteral("“%1”是日期栏位，请输入日期，例如 2024/3/15、2024/3 或 2024 !!").arg(field->displayLabel());
        return QString();
    }
    const QString a = QStringLiteral("'") + Connection::dateText(from) + QStringLiteral("'");
    const QString b = QStringLiteral("'") + Connection::dateText(to) + QStringLiteral("'");
    if (kind == NotEqual) return QStringLiteral("(") + F + QStringLiteral(" < ") + a + QStringLiteral(" or ") + F + QStringLiteral(" >= ") + b + QStringLiteral(")");
    return F + QStringLiteral(" >= ") + a + QStringLiteral(" and ") + F + QStringLiteral(" < ") + b;
}
} // namespace

void SetSupQuery(SupQueryHandler handler) { supQuery = std::move(handler); }

Tfind::Tfind(QWidget *owner) : Form(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("find"));
    setCaption(QStringLiteral("查询"));
    keyPreview = true;
    Panel1 = new QWidget(this);
    auto *tb = new QToolBar(Panel1);
    tb->setObjectName(QStringLiteral("tb"));
    auto tool = [tb](const char *name, const QString &caption) {
        QToolButton *b = NewBarButton(tb);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setAutoRaise(true);
        return b;
    };
    clear = tool("clear", QStringLiteral("清  除"));
    go = tool("go", QStringLiteral("寻  找"));
    print = tool("print", QStringLiteral("多条件查询"));
    exit = tool("exit", QStringLiteral("离  开"));
    for (QAction *a : tb->actions())
        if (tb->widgetForAction(a) == print) a->setVisible(false);  // nothing shows it
    Label1 = new QLabel(QStringLiteral("选取字段名称 :"), Panel1);
    ComboBox = new QComboBox(Panel1);
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    ComboBox->setMaxVisibleItems(15);
    Label2 = new QLabel(QStringLiteral("输入字段内容 :"), Panel1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("等于"), QStringLiteral("类似"), QStringLiteral("不等于")});
    Edit = new QLineEdit(Panel1);
    Edit->setObjectName(QStringLiteral("Edit"));
    auto *g = new QGridLayout(Panel1);
    g->addWidget(tb, 0, 0, 1, 3);
    g->addWidget(Label1, 1, 0);
    g->addWidget(ComboBox, 1, 1, 1, 2);
    g->addWidget(Label2, 2, 0);
    g->addWidget(ComboBox1, 2, 1);
    g->addWidget(Edit, 2, 2);
    Panel2 = new QWidget(this);
    DS = new DataSource(this);
    DBGrid = new DbGrid(Panel2);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setDataSource(DS);
    DBGrid->setGridReadOnly(true);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->addWidget(DBGrid);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(Panel1);
    l->addWidget(Panel2, 1);
    resize(DesignedSize);

    connect(clear, &QToolButton::clicked, this, [this] { clearClick(); });
    connect(go, &QToolButton::clicked, this, [this] { Guarded([this] { goClick(); }); });
    connect(print, &QToolButton::clicked, this, [this] { Guarded([this] { printClick(); }); });
    connect(exit, &QToolButton::clicked, this, [this] { exitClick(); });
    connect(DBGrid, &DbGrid::gridDoubleClicked, this, [this] { DBGridDblClick(); });
    connect(DBGrid, &DbGrid::titleClicked, this, [this](Field *f) { DBGridTitleClick(f); });
}

void Tfind::FormCreate() { ComboBox1->setCurrentIndex(1); }

void Tfind::FormShow()
{
    DS->setDataSet(QuerySet);
    ComboBox->clear();
    if (QuerySet) {
        // A closed set is not read just to list its fields: a statement on its table
        // that finds no row gives the same fields, and the search reads what is asked
        // for. Left without a search, the set is closed again (ShowFind).
        if (!QuerySet->active()) {
            QString table;
            TableOfSQL(QuerySet->sql(), table);
            layoutOnly_ = true;
            sqlBefore_ = QuerySet->sql();
            QuerySet->setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where 1 = 0"));
            try {
                QuerySet->open();
            } catch (...) {
                QuerySet->setSql(sqlBefore_);
                layoutOnly_ = false;
                throw;
            }
        }
        // a hidden field (a password hash) is neither offered nor searched
        for (Field *f : QuerySet->fields())
            if (f->visible()) ComboBox->addItem(f->displayLabel(), f->fieldName());
    }
    ComboBox->setCurrentIndex(0);
    centreOnScreen();
}

void Tfind::FormActivate() { Edit->setFocus(); }

void Tfind::clearClick() { Edit->clear(); }

void Tfind::goClick()
{
    OtherMsg.EmpFilter = QStringLiteral("%");
    if (!QuerySet) return;
    if (!QuerySet->active()) QuerySet->open();
    Field *field = ComboBox->currentIndex() >= 0 ? QuerySet->findField(ComboBox->currentData().toString()) : nullptr;
    if (!field) field = QuerySet->field(0);
    if (!field) return;
    const QString F = field->fieldName();
    CheckFilterText(field->displayLabel(), Edit->text());
    QString refusal;
    const QString condition = searchCondition(field, ComboBox1->currentIndex(), Edit->text(), refusal);
    if (condition.isEmpty()) {
        // nothing is searched: the list stays as it is
        MessageDlg(refusal, MsgType::Warning, mbOK);
        return;
    }
    QString table;
    TableOfSQL(QuerySet->sql(), table);
    QString statement = QStringLiteral("select * from ") + table + QStringLiteral("  where  ") + condition;
    if (OtherMsg.FindFilter == QLatin1String("pds")) statement += QStringLiteral(" and pur_mak = '制' ");
    statement += QStringLiteral(" order by ") + F + QStringLiteral(" ASC");
    // rows of the same value in the table's key order, alike on every engine
    if (const TableInfo *info = QuerySet->connection() ? QuerySet->connection()->tableInfo(table) : nullptr)
        for (const QString &key : info->primaryKey)
            if (key.compare(F, Qt::CaseInsensitive) != 0) statement += QStringLiteral(", ") + key;
    const QString before = QuerySet->sql();
    // the controls on the set (this list, the window's own boxes) see the rows found, not
    // the closed set in between: the list keeps its columns and measures no title again
    DataSet *searched = QuerySet;
    searched->disableControls();
    const auto quiet = qScopeGuard([searched] { searched->enableControls(); });
    QuerySet->close();
    QuerySet->setSql(statement);
    OtherMsg.FindFilter.clear();
    layoutOnly_ = false;
    try {
        QuerySet->open();
    } catch (...) {
        // the shared query goes back to its last statement, open, so this lookup and
        // the next one stay usable; the failure is shown as it is
        QuerySet->close();
        QuerySet->setSql(before);
        try {
            QuerySet->open();
        } catch (...) {
        }
        throw;
    }
}

void Tfind::closeUnsearched()
{
    if (!layoutOnly_ || !QuerySet) return;
    layoutOnly_ = false;
    QuerySet->close();
    QuerySet->setSql(sqlBefore_);
}

void Tfind::reset()
{
    DS->setDataSet(nullptr);
    QuerySet = nullptr;
    KeyFields.clear();
    ComboBox->clear();
    // unlike clear(), setting the text leaves no earlier value to undo
    Edit->setText(QString());
    ComboBox1->setCurrentIndex(1);
    resize(DesignedSize);
}

void Tfind::printClick()
{
    QString table;
    TableOfSQL(QuerySet->sql(), table);
    OtherMsg.SqlText = QStringLiteral("select * from ") + table;
    layoutOnly_ = false;
    QuerySet->close();
    QuerySet->setSql(OtherMsg.SqlText);
    if (supQuery) supQuery(QuerySet, KeyFields, QuerySet->objectName());
}

void Tfind::exitClick() { close(); }

void Tfind::DBGridDblClick()
{
    OtherMsg.LookupChosen = QLatin1Char('Y');
    close();
}

void Tfind::DBGridTitleClick(Field *field)
{
    SortByTitle(QuerySet, field);
}

void Tfind::FormKeyDown(int &key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        // on a row of the list Enter chooses it, as a double click does, so a lookup
        // is used without the mouse; anywhere else Enter searches
        const bool onList = keyTarget() && (keyTarget() == DBGrid || DBGrid->isAncestorOf(qobject_cast<QWidget *>(keyTarget())));
        if (onList && QuerySet && QuerySet->active() && !QuerySet->isEmpty() && DBGrid->currentIndex().isValid()) {
            DBGridDblClick();
            return;
        }
        Guarded([this] { goClick(); });
        return;
    }
    // Down from the value box goes into the list found, on its current row, so a row
    // is chosen by the keyboard alone: the value, Enter, Down, Enter
    if (key == Qt::Key_Down && keyTarget() == Edit && QuerySet && QuerySet->active() && !QuerySet->isEmpty()) {
        key = 0;
        DBGrid->setFocus(Qt::TabFocusReason);
        if (!DBGrid->currentIndex().isValid() && DBGrid->model()->rowCount() > 0) DBGrid->setCurrentIndex(DBGrid->model()->index(0, 0));
    }
}

void ShowFind(DataSet *query, const QString &keyFields, bool flag1, bool flag2)
{
    // building the window is a good part of a search's time
    static QPointer<Tfind> shared;
    static bool sharedShowing = false;
    const bool useShared = !sharedShowing;
    QPointer<Tfind> w;
    if (useShared) {
        if (!shared) shared = new Tfind(nullptr);
        w = shared;
        sharedShowing = true;
    } else {
        w = new Tfind(nullptr);
    }
    const QPointer<Tfind> outer = find;
    find = w;
    const auto done = qScopeGuard([&] {
        if (useShared) sharedShowing = false;
        if (w) {
            w->closeUnsearched();
            if (useShared) w->reset();
            else delete w.data();
        }
        find = outer;
    });
    w->QuerySet = query;
    w->KeyFields = keyFields;
    w->Flag1 = flag1;
    w->Flag2 = flag2;
    w->create();
    w->showModal();
}

namespace {
struct LookupEntry { const char *key; DataSet *ds; const char *field; };
QVector<LookupEntry> lookupTable()
{
    return {
        {"uni", m0->uni, "uni_id"}, {"glo", m0->glo, "glo_id"}, {"emp", m0->emp, "emp_id"}, {"mak", m0->mak, "mak_id"},
        {"stk", m0->stk, "stk_id"}, {"pds", m0->pds, "pds_id"}, {"cur", m0->cur, "cur_id"}, {"cus", m0->cus, "cus_id"},
        {"pro", m0->process, "process_id"}, {"dep", m0->dep, "dep_id"}, {"ord_m", m1->ord_m, "ord_m_id"},
        {"qto_m", m1->qto_m, "qto_m_id"}, {"sen", m0->sen, "sen_id"}, {"ned_m", m1->ned_m, "ned_m_id"},
        {"pur_m", m1->pur_m, "pur_m_id"}, {"i_i_m", m1->i_i_m, "i_i_m_id"}, {"process", m1->process, "process_id"},
        {"i_o_m", m1->i_o_m, "i_o_m_id"}, {"p_i_m", m1->p_i_m, "p_i_m_id"}, {"ioi_m", m1->ioi_m, "ioi_m_id"},
        {"sta_m", m1->sta_m, "sta_m_id"}, {"pur_d", m1->pur_d, "pds_id"}, {"mou", m0->mou, "mou_id"},
    };
}
} // namespace

QStringList LookupKeys()
{
    QStringList keys;
    for (const LookupEntry &e : lookupTable()) keys << QLatin1String(e.key);
    return keys;
}

DataSet *LookupQuery(const QString &key, QString *keyField)
{
    for (const LookupEntry &e : lookupTable())
        if (key == QLatin1String(e.key)) {
            if (keyField) *keyField = QLatin1String(e.field);
            return e.ds;
        }
    return nullptr;
}

namespace {
// The chosen row's code, when the user chose one.
bool chosenCode(const QString &key, QString &code)
{
    QString keyField;
    DataSet *ds = LookupQuery(key, &keyField);
    if (!ds) {
        ShowMessage(QStringLiteral("提醒管理员添加该表"));
        return false;
    }
    ShowFind(ds, QString(), true, false);
    Field *f = ds->active() ? ds->findField(keyField) : nullptr;
    if (!f || f->isNull() || OtherMsg.LookupChosen != QLatin1Char('Y')) return false;
    code = f->asString();
    return true;
}
} // namespace

void OpenWindow(const QString &key, QLineEdit *target)
{
    QString code;
    if (!chosenCode(key, code)) return;
    if (auto *edit = qobject_cast<DbEdit *>(target)) {
        if (DataSet *ds = edit->link()->dataSet())
            if (ds->state() == DataSetState::Browse) EditNoRights(ds);
        edit->setTypedText(code);
    } else if (target) {
        target->setText(code);
    }
    OtherMsg.LookupChosen = QLatin1Char('N');
}

void OpenWindow(const QString &key, Field *target)
{
    QString code;
    if (!chosenCode(key, code)) return;
    if (target) {
        if (target->dataSet()->state() == DataSetState::Browse) EditNoRights(target->dataSet());
        target->setAsString(code);
    }
    OtherMsg.LookupChosen = QLatin1Char('N');
}
