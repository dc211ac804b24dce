/*
 * Builds and runs ad-hoc multi-condition queries over a caller's data set, and keeps named
 * condition sets in a .qry file named after the data set. Open removes earlier generated lines
 * from the caller's statement, fills the field lists and loads the first saved set. The condition,
 * group and sum pages hold numbered rows whose controls BuildSupClauses turns into tagged SQL
 * lines; BuildStatement adds these to the caller's statement or builds a grouped SELECT from them.
 * RunSupQuery runs the result in WorkQuery and shows it in the grid, and ShowSupQuery hands that
 * statement back when the window closes with OK and range limiting on. QryFile keeps the file's
 * sections in memory until flush rewrites the whole file.
 */
#include "supquery.h"

#include "qcombox.h"

#include <find_unit.h>
#include <gbk_text.h>
#include <globals.h>
#include <pub_unit.h>

#include <db/connection.h>
#include <db/datasource.h>
#include <db/dataset.h>
#include <db/errors.h>
#include <db/field.h>
#include <db/resulttypes.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/dbcontrols.h>
#include <ui/messages.h>
#include <vrcomps.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The window ShowSupQuery has open; being a QPointer, it clears itself when that window is
// deleted.
QPointer<TSupQueryF> SupQueryF;
// Twelve spaces appended to every generated line. Open removes any line of the caller's statement
// that contains them, so a statement handed back earlier loses its added conditions. The chop
// counts below depend on this length: 16 removes the tag and a " OR " joiner, or the tag and all
// of " AND " but its first space; 11 leaves one of the tag's spaces.
const QString TSupQueryF::LineTag = QStringLiteral("            ");

namespace {

// Lists the saved sets' names, keyed 0, 1, 2… in the list's order; each set has a section of its
// own under its name.
const QString NamesSection = QStringLiteral("查询档案名称");
// The page clears also delete only rows below this number.
const int RowsRead = 31;  // rows 0..30 take part in runs and saves
// The two lists pair by index: the label the operator box shows, and the SQL put between column
// and value. The spaced texts join straight onto the column name, and the two null tests take no
// value.
const QStringList OperatorLabels = {"等於", "小於", "小於或等於", "大於", "大於或等於", "不等於", "类似", "是空值", "不是空值"};
const QStringList OperatorTexts = {"=", "<", "<=", ">", ">=", "<>", " Like ", " IS NULL ", " IS NOT NULL "};

// The index of the last line holding the text (any case), the first line not counted.
int FindLine(const QStringList &lines, const QString &text)
{
    for (int i = lines.size() - 1; i > 0; --i)
        if (lines.at(i).contains(text, Qt::CaseInsensitive)) return i;
    return 0;
}

// An n at least the string's length gives an empty string instead of a negative count.
QString chopped(const QString &s, int n) { return s.left(qMax(0, s.size() - n)); }

// A date typed as yyyy/mm/dd or as eight digits.
QDate typedDate(const QString &text)
{
    const QString t = text.trimmed();
    QString digits;
    // With slashes, the three parts are joined and must still make eight digits, so month and day
    // need two digits each; a one-digit month gives seven digits and an invalid date.
    if (t.contains(QLatin1Char('/'))) {
        const QStringList parts = t.split(QLatin1Char('/'));
        if (parts.size() != 3) return QDate();
        digits = parts.join(QString());
    } else {
        digits = t;
    }
    static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
    if (!eight.match(digits).hasMatch()) return QDate();
    // QDate is itself invalid for an impossible month or day, such as month 13; ConditionValue
    // refuses any invalid result.
    return QDate(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
}

// Row n sits at y = 41·n on its page, 41 pixels high, and the page's minimum height grows to cover
// it so the scroll area can reach it; e.g. row 2 lies at 82 and makes the page at least 123 high.
QWidget *rowPanel(QWidget *box, const QString &name, int n)
{
    auto *panel = new QFrame(box);
    panel->setObjectName(name + QString::number(n));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setGeometry(0, 41 * n, 540, 41);
    box->setMinimumHeight(qMax(box->minimumHeight(), 41 * (n + 1)));
    panel->show();
    return panel;
}

// Gives a control its row-numbered name and a 22-pixel-high place on its panel, and returns it
// with its own type so the caller can go on setting it.
template <class W>
W *placed(W *w, const QString &name, int n, int left, int top, int width)
{
    w->setObjectName(name + QString::number(n));
    w->setGeometry(left, top, width, 22);
    return w;
}

// The bracket boxes of a condition row: 25 wide at top 13, with a 12-point blue caption.
QCheckBox *paren(QWidget *panel, const QString &name, int n, int left, const QString &caption)
{
    auto *c = placed(new QCheckBox(caption, panel), name, n, left, 13, 25);
    QFont f = c->font();
    f.setPointSize(12);
    c->setFont(f);
    c->setStyleSheet(QStringLiteral("color: blue"));
    return c;
}

} // namespace

// ---------------------------------------------------------------- the .qry file

QryFile::QryFile(const QString &path) : path_(path)
{
    QFile f(path);
    // A file that cannot be opened leaves no sections, so the set list starts empty and flush
    // creates the file.
    if (!f.open(QIODevice::ReadOnly)) return;
    // The file is GBK text; each line is trimmed, so the "\r" of a CRLF line goes too.
    const QStringList lines = Gbk::decode(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // Blank lines and ';' comments are dropped here, and flush does not write them back.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections_.append({line.mid(1, line.size() - 2), {}});
            continue;
        }
        // Key lines before the first section header belong to no section and are dropped.
        if (sections_.isEmpty()) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // A line without '=' is kept as a key with an empty value, and section returns it as
        // "key=".
        if (eq < 0) sections_.last().lines.append({line, QString()});
        else sections_.last().lines.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

// Gathers "key=value" strings from every section of that name, letter case aside, in file order;
// an absent section gives an empty list.
QStringList QryFile::section(const QString &name) const
{
    QStringList out;
    for (const Section &s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            for (const auto &l : s.lines) out << l.first + QLatin1Char('=') + l.second;
    return out;
}

// Removes every section of that name; going backwards keeps the indexes of the sections not yet
// visited.
void QryFile::eraseSection(const QString &name)
{
    for (int i = sections_.size() - 1; i >= 0; --i)
        if (sections_.at(i).name.compare(name, Qt::CaseInsensitive) == 0) sections_.removeAt(i);
}

// Sets the value under the first matching section and key, letter case aside. A new key goes at
// the end of that section, and a new section at the end of the file; values are stored trimmed.
void QryFile::write(const QString &section, const QString &key, const QString &value)
{
    for (Section &s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
            for (auto &l : s.lines)
                if (l.first.compare(key, Qt::CaseInsensitive) == 0) {
                    l.second = value.trimmed();
                    return;
                }
            s.lines.append({key, value.trimmed()});
            return;
        }
    sections_.append({section, {{key, value.trimmed()}}});
}

// Removes every line with that key from every section of that name.
void QryFile::deleteKey(const QString &section, const QString &key)
{
    for (Section &s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            for (int i = s.lines.size() - 1; i >= 0; --i)
                if (s.lines.at(i).first.compare(key, Qt::CaseInsensitive) == 0) s.lines.removeAt(i);
}

// Rewrites the whole file from memory, in the order held: each section as "[name]" followed by its
// "key=value" lines, with CRLF line ends and GBK encoding.
void QryFile::flush() const
{
    QString text;
    for (const Section &s : sections_) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const auto &l : s.lines) text += l.first + QLatin1Char('=') + l.second + QStringLiteral("\r\n");
    }
    QFile f(path_);
    // A file that cannot be opened for writing raises DbError; the copy in memory is kept.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw DbError(QStringLiteral("无法写入查询档案: ") + path_);
    f.write(Gbk::encode(text));
}

// ---------------------------------------------------------------- the sort dialog

TSelBrowField2::TSelBrowField2(QWidget *owner) : Form(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("SelBrowField2"));
    setCaption(QStringLiteral("瀏覽欄位選定"));
    resize(200, 335);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    ListBox1->setGeometry(17, 10, 158, 249);
    BitBtn1 = new QPushButton(QStringLiteral("確定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setGeometry(17, 275, 75, 28);
    BitBtn2->setGeometry(100, 275, 75, 28);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
}

// Flips a line between 正 and 反 and writes the direction straight into the field's tag: -1 for 正,
// which orderByLine sorts ascending, and 0 for 反. The tag keeps its new value even if the dialog
// is then cancelled.
void TSelBrowField2::ListBox1DblClick()
{
    const int i = ListBox1->currentRow();
    // Does nothing when no row is current or the row has no entry in items.
    if (i < 0 || i >= items.size()) return;
    QListWidgetItem *item = ListBox1->item(i);
    const QString before = item->text().section(QLatin1Char(','), 0, 0);
    if (item->text().contains(QStringLiteral(",正"))) {
        item->setText(before + QStringLiteral(",反"));
        items[i]->tag = 0;
    } else {
        item->setText(before + QStringLiteral(",正"));
        items[i]->tag = -1;
    }
}

// ---------------------------------------------------------------- the builder

TSupQueryF::TSupQueryF(QWidget *owner) : Form(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SupQueryF"));
    setCaption(QStringLiteral("动态多条件查询"));
    resize(758, 526);
    setWindowState(Qt::WindowMaximized);
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    setFont(f);

    // addClick reads this widget's current index, 0 to 2, to choose which kind of row to add.
    Notebook1 = new QStackedWidget(this);
    Notebook1->setFixedHeight(123);
    const char *colours[] = {"navy", "teal", "purple"};
    QScrollArea **boxes[] = {&ScrollBox1, &ScrollBox2, &ScrollBox3};
    for (int i = 0; i < 3; ++i) {
        auto *area = new QScrollArea(Notebook1);
        area->setObjectName(QStringLiteral("ScrollBox%1").arg(i + 1));
        auto *content = new QWidget(area);
        // the page's colour is the page's alone: the rows on it keep the window's colours
        content->setObjectName(QStringLiteral("ScrollBox%1Page").arg(i + 1));
        content->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(content->objectName(), QLatin1String(colours[i])));
        content->setMinimumSize(540, 41);
        area->setWidget(content);
        area->setWidgetResizable(true);
        // Double-clicks on each page go to eventFilter, which offers to clear that page's rows.
        content->installEventFilter(this);
        Notebook1->addWidget(area);
        *boxes[i] = area;
    }

    auto *tools = new QToolBar(this);
    auto tool = [tools](const char *name, const QString &caption) {
        QToolButton *b = NewBarButton(tools);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        return b;
    };
    add = tool("add", QStringLiteral("&A条件"));
    find = tool("find", QStringLiteral("&F查询"));
    print = tool("print", QStringLiteral("&P列印"));
    RadioGroup1[0] = new QRadioButton(QStringLiteral("直"), this);
    RadioGroup1[1] = new QRadioButton(QStringLiteral("横"), this);
    RadioGroup1[0]->setChecked(true);
    // If this is checked when the window closes with OK, ShowSupQuery gives the caller's data set
    // the statement that last ran.
    CheckBox1 = new QCheckBox(QStringLiteral("限制范围"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label1 = new QLabel(QStringLiteral("排列顺序"), this);
    Label1->setStyleSheet(QStringLiteral("color: red"));
    Label1->setToolTip(QStringLiteral("按兩下選擇排序欄位"));
    // Shows the labels of the sort fields; the sort dialog its double-click opens (through
    // eventFilter) and the 清 button are the only ways to change it.
    OrdFields = new QLineEdit(this);
    OrdFields->setObjectName(QStringLiteral("OrdFields"));
    OrdFields->setReadOnly(true);
    OrdFields->installEventFilter(this);
    BitBtn1 = new QPushButton(QStringLiteral("清"), this);
    BitBtn1->setToolTip(QStringLiteral("清除排序欄位"));
    ToolButton1 = new QToolButton(this);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setText(QStringLiteral("&Q离开"));

    // Feeds the grid; RunSupQuery binds it to WorkQuery after each run.
    DataSource1 = new DataSource(this);
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // 全選 and 全清 mark every grid column or none, which decides the columns saveClick stores; 重選
    // shows every result field again.
    PopupMenu1 = new QMenu(this);
    QAction *n1 = PopupMenu1->addAction(QStringLiteral("全選"));
    QAction *n3 = PopupMenu1->addAction(QStringLiteral("全清"));
    QAction *n2 = PopupMenu1->addAction(QStringLiteral("重選"));
    connect(n1, &QAction::triggered, this, [this] { N1Click(); });
    connect(n3, &QAction::triggered, this, [this] { N3Click(); });
    connect(n2, &QAction::triggered, this, [this] { N2Click(); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->mapToGlobal(p)); });
    // the page menu belongs to no control: nothing shows the group and sum pages
    PopupMenu2 = new QMenu(this);
    const char *pages[] = {"條件設定", "群組設定", "加總設定"};
    for (int i = 0; i < 3; ++i)
        connect(PopupMenu2->addAction(QString::fromUtf8(pages[i])), &QAction::triggered, this, [this, i] { SUM1Click(i); });

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedWidth(142);
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    ListBox1->installEventFilter(this);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { Guarded([this] { ListBox1DblClick(); }); });
    // Qt gives the destination as the row before the move, so a name moved down ends one row above
    // it: from 0 to 3 leaves it at 2.
    connect(ListBox1->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int from, int, const QModelIndex &, int to) {
                // the view has moved the name already; the file follows and the set is loaded
                Guarded([this, from, to] { NameMoved(to > from ? to - 1 : to); });
            });
    // Holds the set buttons; Open shows it only when saving is allowed.
    Panel4 = new QWidget(this);
    newButton = new QPushButton(QStringLiteral("新增"), Panel4);
    saveButton = new QPushButton(QStringLiteral("存档"), Panel4);
    deleteButton = new QPushButton(QStringLiteral("删除"), Panel4);
    auto *p4 = new QHBoxLayout(Panel4);
    for (QPushButton *b : {newButton, saveButton, deleteButton}) p4->addWidget(b);

    connect(add, &QToolButton::clicked, this, [this] { Guarded([this] { addClick(); }); });
    connect(find, &QToolButton::clicked, this, [this] { Guarded([this] { findClick(); }); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(newButton, &QPushButton::clicked, this, [this] { Guarded([this] { newClick(); }); });
    connect(saveButton, &QPushButton::clicked, this, [this] { Guarded([this] { saveClick(); }); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { Guarded([this] { deleteClick(); }); });
    connect(DBGrid1, &DbGrid::titleClicked, this, [this](Field *f) { DBGrid1TitleClick(f); });
    connect(DBGrid1, &DbGrid::gridDoubleClicked, this, [this] { Guarded([this] { DBGrid1DblClick(); }); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(tools);
    bar->addWidget(RadioGroup1[0]);
    bar->addWidget(RadioGroup1[1]);
    bar->addWidget(CheckBox1);
    bar->addWidget(Label1);
    bar->addWidget(OrdFields, 1);
    bar->addWidget(BitBtn1);
    bar->addWidget(ToolButton1);
    auto *right = new QVBoxLayout;
    right->addWidget(ListBox1, 1);
    right->addWidget(Panel4);
    auto *lower = new QHBoxLayout;
    lower->addWidget(DBGrid1, 1);
    lower->addLayout(right);
    auto *all = new QVBoxLayout(this);
    all->addWidget(Notebook1);
    all->addLayout(bar);
    all->addLayout(lower, 1);

    // One sort dialog serves the whole life of the window and is refilled each time it opens.
    SortDialog = new TSelBrowField2(this);
    // FillFieldLists appends the operator texts without clearing the list, so it starts empty here
    // and is filled once, by Open.
    OperatorList.clear();
}

TSupQueryF::~TSupQueryF()
{
    // the lists read the query file while they may still signal as they go
    disconnectControls();
    delete QueryFile;
    QueryFile = nullptr;
}

// The steps keep an order: the caller's statement is cleaned and reopened before its fields are
// read, the field lists are filled before the first row copies them, and the file is read once
// DataSetName is known.
void TSupQueryF::Open(DataSet *source, const QString &keyFields, const QString &dataSetName, bool limitRange, bool allowSave)
{
    AllowSave = allowSave;
    Panel4->setVisible(allowSave);
    // Only turns the box on; passing false leaves the box as it already is.
    if (limitRange) CheckBox1->setChecked(true);
    // lines an earlier hand-back left in the caller's statement come out, last first
    QStringList lines = source->sql().split(QLatin1Char('\n'));
    for (int i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).contains(LineTag)) lines.removeAt(i);
    // The caller's data set is closed and reopened only when a tagged line was removed.
    if (lines.join(QLatin1Char('\n')) != source->sql()) {
        source->close();
        source->setSql(lines.join(QLatin1Char('\n')));
        source->open();
    }
    KeyFieldList = keyFields;
    SourceSet = source;
    // FillFieldLists reads SourceSet, so it must follow the assignment.
    FillFieldLists();
    DataSetName = dataSetName;
    // A first, empty condition row; loading a saved set below replaces it.
    AddConditionRow();
    // AppPath is joined to the file name as it stands; the application directory gets a '/' added.
    QString dir = AppMsg.AppPath.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : AppMsg.AppPath;
    QueryFile = new QryFile(dir + DataSetName + QStringLiteral(".qry"));
    for (const QString &line : QueryFile->section(NamesSection)) ListBox1->addItem(line.section(QLatin1Char('='), 1));
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
        // Loads the first saved set; no query has run yet, so its column lines are skipped.
        ListBox1DblClick();
    }
    // Taken after loading, so that each run can add the row count to the original caption.
    title_ = caption();
}

// Fills three pairs of label and name lists that stay aligned by index for the combo boxes: every
// field, the non-calculated fields for conditions, and the SmallInt, Integer and Float fields for
// sums.
void TSupQueryF::FillFieldLists()
{
    for (QStringList *l : {&CondFieldLabels, &CondFieldNames, &NumFieldLabels, &NumFieldNames, &AllFieldLabels, &AllFieldNames}) l->clear();
    for (Field *f : SourceSet->fields()) {
        AllFieldLabels << f->displayLabel();
        AllFieldNames << f->fieldName();
        // A calculated field has no column in the statement, so no condition can name it.
        if (f->fieldKind() == FieldKind::Calculated) continue;
        CondFieldLabels << f->displayLabel();
        // by its origin, so a statement over several tables names the column unambiguously
        const QString origin = f->origin();
        CondFieldNames << (origin.isEmpty() ? f->fieldName() : origin);
        const FieldType t = f->dataType();
        if (t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Float) {
            NumFieldNames << f->fieldName();
            NumFieldLabels << f->displayLabel();
        }
    }
    OperatorList << OperatorTexts;
}

// Adds condition row n = CondRowNo + 1, keyed n in condRows and in its controls' names; after
// freeConditionRows the next row is 0. The field box starts with nothing chosen, the operator on =
// and the joiner on AND.
int TSupQueryF::AddConditionRow()
{
    const int n = ++CondRowNo;
    QWidget *box = ScrollBox1->widget();
    CondRow r;
    r.panel = rowPanel(box, QStringLiteral("BPanel"), n);
    r.LCheckbox = paren(r.panel, QStringLiteral("LCheckbox"), n, 1, QStringLiteral("("));
    r.field = placed(new TComboBoxQ(r.panel), QStringLiteral("ComboBoxQ"), n, 28, 12, 145);
    // The box shows labels while Value gives the name or origin at the same index, so the two
    // lists must stay in step.
    r.field->addItems(CondFieldLabels);
    r.field->Values = CondFieldNames;
    r.field->setCurrentIndex(-1);
    r.filter = placed(new TComboBoxQ(r.panel), QStringLiteral("FilterCombox"), n, 177, 12, 91);
    r.filter->addItems(OperatorLabels);
    r.filter->Values = OperatorList;
    r.filter->setCurrentIndex(0);
    r.cEdit = placed(new QLineEdit(r.panel), QStringLiteral("cEdit"), n, 273, 12, 121);
    r.andOr = placed(new TComboBoxQ(r.panel), QStringLiteral("ANDCombox"), n, 399, 12, 79);
    r.andOr->addItems({QStringLiteral("而且"), QStringLiteral("或")});
    r.andOr->Values = QStringList{QStringLiteral(" AND "), QStringLiteral(" OR ")};
    r.andOr->setCurrentIndex(0);
    // its key-up reaches eventFilter through the window's filter on the whole program;
    // a filter of its own would see each key twice and add two rows for one Enter
    r.andOr->setToolTip(QStringLiteral("按Enter 可新增条件"));
    r.RCheckbox = paren(r.panel, QStringLiteral("RCheckbox"), n, 485, QStringLiteral(")"));
    r.YCheckbox = placed(new QCheckBox(r.panel), QStringLiteral("YCheckbox"), n, 512, 13, 16);
    r.YCheckbox->setChecked(true);
    // The panel was shown before its controls were made, so each control is shown here.
    for (QWidget *w : r.panel->findChildren<QWidget *>()) w->show();
    condRows.insert(n, r);
    return n;
}

// Group rows offer every field, calculated ones included; BuildStatement leaves out any field that
// is not a column.
int TSupQueryF::AddGroupRow()
{
    const int n = ++GroupRowNo;
    GroupRow r;
    r.panel = rowPanel(ScrollBox2->widget(), QStringLiteral("GPanel"), n);
    r.field = placed(new TComboBoxQ(r.panel), QStringLiteral("GComboBoxQ"), n, 4, 12, 145);
    r.field->addItems(AllFieldLabels);
    r.field->Values = AllFieldNames;
    r.field->setCurrentIndex(-1);
    // A checked row with text in this edit puts an empty entry into GroupLines in place of its
    // field.
    r.cEdit = placed(new QLineEdit(r.panel), QStringLiteral("GcEdit"), n, 162, 12, 121);
    r.YCheckbox = placed(new QCheckBox(r.panel), QStringLiteral("GYCheckbox"), n, 296, 13, 16);
    r.YCheckbox->setChecked(true);
    for (QWidget *w : r.panel->findChildren<QWidget *>()) w->show();
    groupRows.insert(n, r);
    return n;
}

// Sum rows offer only the numeric fields; each function's name is also its SQL.
int TSupQueryF::AddSumRow()
{
    const int n = ++SumRowNo;
    SumRow r;
    r.panel = rowPanel(ScrollBox3->widget(), QStringLiteral("SPanel"), n);
    r.field = placed(new TComboBoxQ(r.panel), QStringLiteral("SComboBoxQ"), n, 4, 12, 145);
    r.field->addItems(NumFieldLabels);
    r.field->Values = NumFieldNames;
    r.field->setCurrentIndex(-1);
    const QStringList functions = {"SUM", "COUNT", "MAX", "MIN", "ROUND"};
    r.function = placed(new TComboBoxQ(r.panel), QStringLiteral("SFilterCombox"), n, 177, 12, 91);
    r.function->addItems(functions);
    r.function->Values = functions;
    r.function->setCurrentIndex(0);
    r.cEdit = placed(new QLineEdit(r.panel), QStringLiteral("ScEdit"), n, 270, 12, 121);
    r.YCheckbox = placed(new QCheckBox(r.panel), QStringLiteral("SYCheckbox"), n, 396, 13, 16);
    r.YCheckbox->setChecked(true);
    for (QWidget *w : r.panel->findChildren<QWidget *>()) w->show();
    sumRows.insert(n, r);
    return n;
}

// Adds a row to the page on show: page 1 takes a group row, page 2 a sum row, and any other page a
// condition row.
void TSupQueryF::addClick()
{
    switch (Notebook1->currentIndex()) {
    case 1: AddGroupRow(); break;
    case 2: AddSumRow(); break;
    default: AddConditionRow(); break;
    }
}

void TSupQueryF::SUM1Click(int page) { Notebook1->setCurrentIndex(page); }

// Enter on a row's joiner box adds a row; Delete hides that row's panel but leaves the row in
// condRows.
void TSupQueryF::ConditionKeyUp(int row, int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) AddConditionRow();
    else if (key == Qt::Key_Delete && condRows.contains(row)) condRows[row].panel->hide();
}

// Deleting a panel deletes its controls too; numbering starts again at 0 afterwards.
void TSupQueryF::freeConditionRows()
{
    for (auto it = condRows.begin(); it != condRows.end();)
        if (it.key() < RowsRead) {
            delete it->panel;
            it = condRows.erase(it);
        } else {
            ++it;
        }
    CondRowNo = -1;
}

// Only a Yes answer clears the rows.
void TSupQueryF::ScrollBox1DblClick()
{
    if (MessageDlg(QStringLiteral("您确定删除全部的条件设定?"), MsgType::Confirmation, mbYes | mbNo) != mrYes) return;
    freeConditionRows();
}

void TSupQueryF::ScrollBox2DblClick()
{
    if (MessageDlg(QStringLiteral("您确定删除全部的群组设定?"), MsgType::Confirmation, mbYes | mbNo) != mrYes) return;
    for (auto it = groupRows.begin(); it != groupRows.end();)
        if (it.key() < RowsRead) { delete it->panel; it = groupRows.erase(it); } else ++it;
    GroupRowNo = -1;
}

void TSupQueryF::ScrollBox3DblClick()
{
    if (MessageDlg(QStringLiteral("您确定删除全部的加总设定?"), MsgType::Confirmation, mbYes | mbNo) != mrYes) return;
    for (auto it = sumRows.begin(); it != sumRows.end();)
        if (it.key() < RowsRead) { delete it->panel; it = sumRows.erase(it); } else ++it;
    SumRowNo = -1;
}

// Turns a row's text into an SQL literal chosen by the type of the caller's field named column. An
// unknown column gives an empty string, so the line ends at the operator.
QString TSupQueryF::ConditionValue(const QString &column, const QString &text) const
{
    Field *f = SourceSet->findField(column);
    if (!f) return QString();
    QString quotedText = text;
    // Quotes are doubled for the string case, e.g. it's → 'it''s'; the default case checks the raw
    // text instead.
    quotedText.replace(QLatin1Char('\''), QLatin1String("''"));
    switch (f->dataType()) {
    case FieldType::String:
        return QLatin1Char('\'') + quotedText + QLatin1Char('\'');
    // A date must be typed as typedDate reads it; a bad one raises DbError, which RunSupQuery
    // reports as a wrong condition.
    case FieldType::DateTime: {
        const QDate d = typedDate(text);
        if (!d.isValid()) throw DbError(QStringLiteral("日期格式错误: ") + text);
        // the stored form, which both engines compare alike
        return QLatin1Char('\'') + Connection::dateText(d) + QLatin1Char('\'');
    }
    default: {
        // written unquoted as it always was: it must be one literal of the field's type,
        // a number for a number and one quoted text for a text, which both engines
        // compare alike (a number against a text column, or a text against a number
        // column, one engine refuses and the other compares)
        static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
        static const QRegularExpression quoted(QStringLiteral("^\\s*'([^']|'')*'\\s*$"));
        const FieldType t = f->dataType();
        const bool numeric = t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::Float || t == FieldType::Decimal;
        const bool textual = t == FieldType::FixedString || t == FieldType::Memo;
        const bool isNumber = number.match(text).hasMatch(), isQuoted = quoted.match(text).hasMatch();
        // E.g. an Integer field takes "12" or "-3.5" but not "'12'", a FixedString or Memo field
        // takes only a quoted text such as "'A1'", and any other type takes either form.
        if (numeric ? isNumber : textual ? isQuoted : isNumber || isQuoted) return text;
        throw DbError(QStringLiteral("条件值不是一个常量: ") + text);
    }
    }
}

// Rebuilds CondLines, GroupLines and SumLines from the checked rows of each page, in row order
// from 0 to 30; every line ends in LineTag.
void TSupQueryF::BuildSupClauses()
{
    CondLines.clear();
    GroupLines.clear();
    SumLines.clear();
    for (int n = 0; n < RowsRead; ++n) {
        if (!condRows.contains(n)) continue;
        const CondRow &r = condRows[n];
        if (!r.YCheckbox->isChecked()) continue;
        QString N = r.field->Value();
        // N is the name written into SQL, with everything up to a "DB." dropped; C is the bare
        // column used to find the field's type.
        if (N.contains(QLatin1String("DB."))) N = N.mid(N.indexOf(QLatin1String("DB.")) + 3);
        QString C;
        if (N.contains(QLatin1String(".DB"))) C = N.mid(N.indexOf(QLatin1String(".DB")) + 5);
        else C = N.contains(QLatin1Char('.')) ? N.mid(N.indexOf(QLatin1Char('.')) + 1) : N;
        const QString op = r.filter->Value();
        CheckFilterText(r.field->currentText(), r.cEdit->text());
        // E.g. field a.qty, operator >, text 5, AND and no brackets give "a.qty>5 AND " plus the
        // tag, with C = qty.
        QString line = (r.LCheckbox->isChecked() ? QStringLiteral("(") : QString()) + N + op;
        // The null tests take no value, so the edit's text is not read.
        if (op != QLatin1String(" IS NULL ") && op != QLatin1String(" IS NOT NULL ")) line += ConditionValue(C, r.cEdit->text());
        if (r.RCheckbox->isChecked()) line += QLatin1Char(')');
        line += r.andOr->Value() + LineTag;
        CondLines << line;
    }
    for (int n = 0; n < RowsRead; ++n) {
        if (!groupRows.contains(n) || !groupRows[n].YCheckbox->isChecked()) continue;
        const GroupRow &r = groupRows[n];
        GroupLines << (r.cEdit->text().isEmpty() ? r.field->Value() + LineTag : QString());
    }
    for (int n = 0; n < RowsRead; ++n) {
        if (!sumRows.contains(n) || !sumRows[n].YCheckbox->isChecked()) continue;
        const SumRow &r = sumRows[n];
        const QString field = r.field->Value();
        // E.g. SUM on qty gives "SUM(qty) AS qty" plus the tag; the alias keeps the field's own
        // name, which RunSupQuery's freeing looks for.
        SumLines << (r.cEdit->text().isEmpty() ? r.function->Value() + QLatin1Char('(') + field + QStringLiteral(") AS ") + field + LineTag
                                               : QString());
    }
}

// Each sort item uses the field's origin when it has one; tag -1 sorts ascending and any other tag
// descending.
QString TSupQueryF::orderByLine() const
{
    QStringList items;
    for (Field *f : SortFields) {
        const QString origin = f->origin();
        items << (origin.isEmpty() ? f->fieldName() : origin) + (f->tag == -1 ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    // E.g. a.qty ascending and b.time descending give "ORDER BY a.qty ASC,b.time DESC" plus the
    // tag.
    return QStringLiteral("ORDER BY ") + items.join(QLatin1Char(',')) + LineTag;
}

// Returns the statement as lines. Unless there are both group and sum lines, it is the caller's
// statement, cut before its ORDER BY, with the conditions and sort added; with both, it is a new
// grouped SELECT over the caller's table.
QStringList TSupQueryF::BuildStatement()
{
    QStringList sql = SourceSet->sql().split(QLatin1Char('\n'));
    // The caller's ORDER BY would come before the added conditions, so its line and every line
    // after it are cut.
    const int p = FindLine(sql, QStringLiteral("ORDER BY"));
    if (p > 0) sql = sql.mid(0, p);
    BuildSupClauses();
    const bool grouped = !GroupLines.isEmpty() && !SumLines.isEmpty();
    if (!CondLines.isEmpty()) {
        // A WHERE already in the caller's lines after the first gets the conditions joined with
        // AND, not a second WHERE.
        sql << (FindLine(sql, QStringLiteral("WHERE")) == 0 ? QStringLiteral("WHERE ") + LineTag : QStringLiteral(" AND ") + LineTag);
        for (int i = 0; i < CondLines.size(); ++i)
            sql << (i + 1 < CondLines.size() ? CondLines.at(i) : chopped(CondLines.at(i), 16) + LineTag);
        if (!SortFields.isEmpty()) sql << orderByLine();
    } else if (!SortFields.isEmpty()) {
        sql << orderByLine();
    } else {
        // With nothing to add, the caller's whole statement is taken again, its ORDER BY included.
        sql = SourceSet->sql().split(QLatin1Char('\n'));
    }
    if (!grouped) return sql;

    // the grouped statement: group fields and aggregates, the conditions, GROUP BY
    auto groupField = [](const QString &line) { return chopped(line, 11).trimmed(); };
    // A group field counts only when it is a real column: found, and not calculated. WorkQuery is
    // searched once it exists, since RunSupQuery has just rebuilt it from SourceSet's fields.
    auto counts = [this, &groupField](const QString &line) {
        Field *f = WorkQuery ? WorkQuery->findField(groupField(line)) : SourceSet->findField(groupField(line));
        return f && f->fieldKind() != FieldKind::Calculated;
    };
    QStringList g;
    g << QStringLiteral("SELECT ") + LineTag;
    for (int i = 0; i < GroupLines.size(); ++i) {
        if (!counts(GroupLines.at(i))) continue;
        // The last group field also takes a comma, because the sums follow it.
        g << (i + 1 == GroupLines.size() ? groupField(GroupLines.at(i)) + QLatin1Char(',') + LineTag : GroupLines.at(i) + QLatin1Char(','));
    }
    for (int i = 0; i < SumLines.size(); ++i)
        g << (i + 1 == SumLines.size() ? chopped(SumLines.at(i), 11) + LineTag : SumLines.at(i) + QLatin1Char(','));
    QString table, alias;
    TableOfSQL(SourceSet->sql(), table);
    // the conditions name their columns by the name the caller's statement gives its
    // table: the grouped statement reads the table under that same name
    if (ResultTypes(SourceSet->sql(), nullptr).readsOnce(table, alias) && !alias.isEmpty()) table += QLatin1Char(' ') + alias;
    g << QStringLiteral("FROM ") + table + LineTag;
    g << (FindLine(g, QStringLiteral("WHERE")) == 0 ? QStringLiteral("WHERE ") + LineTag : QStringLiteral(" AND ") + LineTag);
    for (int i = 0; i < CondLines.size(); ++i)
        g << (i + 1 < CondLines.size() ? CondLines.at(i) : chopped(CondLines.at(i), 16) + LineTag);
    g << QStringLiteral("GROUP BY");
    for (int i = 0; i < GroupLines.size(); ++i) {
        if (!counts(GroupLines.at(i))) continue;
        g << (i + 1 == GroupLines.size() ? chopped(GroupLines.at(i), 11) + LineTag : GroupLines.at(i) + QLatin1Char(','));
    }
    // When the last group field was skipped, the one before it keeps its comma; this removes it.
    if (g.last().endsWith(QLatin1Char(','))) g.last().chop(1);
    return g;
}

// Replaces WorkQuery with a new data set that declares the caller's data fields with their labels
// and display formats and copies its calculated fields by type and size.
void TSupQueryF::buildWorkFields()
{
    delete WorkQuery;
    WorkQuery = new DataSet(this, SourceSet->connection());
    WorkQuery->setObjectName(QStringLiteral("WorkQuery"));
    // the result can be edited in its grid like any query's, and a row posted there is
    // written at once
    WorkQuery->setLockType(LockType::Optimistic);
    for (Field *f : SourceSet->fields()) {
        if (f->fieldKind() == FieldKind::Data) {
            Field *w = WorkQuery->declareField(f->fieldName(), f->displayLabel());
            w->setDisplayFormat(f->displayFormat());
        } else if (f->fieldKind() == FieldKind::Calculated) {
            WorkQuery->addCalculatedField(f->fieldName(), f->dataType(), f->size())->setDisplayLabel(f->displayLabel());
        }
    }
}

// Returns true when the statement ran and the grid shows it, false after a warning or an error
// message.
bool TSupQueryF::RunSupQuery()
{
    // a value that holds a control character is refused by its field's name, before
    // any statement is made
    try {
        for (int n = 0; n < RowsRead; ++n)
            if (condRows.contains(n) && condRows[n].YCheckbox->isChecked())
                CheckFilterText(condRows[n].field->currentText(), condRows[n].cEdit->text());
    } catch (const DbError &e) {
        MessageDlg(e.text(), MsgType::Warning, mbOK);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The first run builds the fields; a grouped run builds them again, since an earlier
        // grouped run may have freed some.
        if (!WorkQuery) buildWorkFields();
        BuildSupClauses();
        if (!GroupLines.isEmpty() && !SumLines.isEmpty()) buildWorkFields();
        const QStringList statement = BuildStatement();
        // The result shares the caller's calculated-field handler, unless the caller's data set is
        // named "pds".
        if (SourceSet->objectName() != QLatin1String("pds") && SourceSet->onCalcFields) WorkQuery->onCalcFields = SourceSet->onCalcFields;
        if (!GroupLines.isEmpty() && !SumLines.isEmpty()) {
            // what the grouped statement does not list is freed: no column of it comes back
            const QString listed = GroupLines.join(QString()) + SumLines.join(QString());
            // Loops over a copy because freeField changes the list. The test is a substring match
            // on the joined lines, so a field whose name is part of a listed name is also kept.
            for (Field *f : QVector<Field *>(WorkQuery->fields()))
                if (!listed.contains(f->fieldName())) WorkQuery->freeField(f);
        }
        // Fields the caller hides stay hidden in the result.
        for (Field *f : WorkQuery->fields())
            if (Field *s = SourceSet->findField(f->fieldName()); s && !s->visible()) f->setVisible(false);
        WorkQuery->close();
        WorkQuery->setSql(statement.join(QLatin1Char('\n')));
        WorkQuery->open();
        // E.g. a run that returns 25 rows shows the original caption followed by "   总笔数:25".
        setCaption(title_ + QStringLiteral("   总笔数:") + QString::number(WorkQuery->recordCount()));
        DataSource1->setDataSet(WorkQuery);
        refreshGrid();
        attachDateHandlers();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        // A closed WorkQuery fails ShowSupQuery's active test, so a failed run is never handed
        // back.
        if (WorkQuery) WorkQuery->close();
        // the conditions are not at fault when the server cannot be reached
        if (!TellIfUnreachable()) MessageDlg(QStringLiteral("请输入正确条件!"), MsgType::Error, mbOK);
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

void TSupQueryF::findClick() { RunSupQuery(); }

// Each DateTime result field shows and takes dates with a two-digit ROC year.
void TSupQueryF::attachDateHandlers()
{
    for (Field *f : WorkQuery->fields()) {
        if (f->dataType() != FieldType::DateTime) continue;
        // the ROC calendar: year less 1911, two digits shown
        f->onGetText = [](const QVariant &v) -> QString {
            const QDate d = v.toDateTime().date();
            if (!d.isValid()) return QString();
            // E.g. ROC year 112 becomes "0112" and shows as 12; ROC year 5 becomes "0005" and
            // shows as 05.
            return QStringLiteral("%1").arg(d.year() - 1911, 4, 10, QLatin1Char('0')).right(2) + d.toString(QStringLiteral("/MM/dd"));
        };
        f->onSetText = [](Field *field, const QString &text) {
            // An empty text leaves the value as it was, so a date cannot be cleared here.
            if (text.isEmpty()) return;
            static const QRegularExpression form(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{2})$"));
            const auto m = form.match(text.trimmed());
            // two digits of year: the century of the value they replace, or of today
            const QDate now = field->isNull() ? Env::today() : field->asDateTime().date();
            // E.g. a value in ROC 112 gives century 100, so a typed year of 05 means ROC 105,
            // stored as year 105 + 1911.
            const int century = ((now.year() - 1911) / 100) * 100;
            const QDate d = m.hasMatch() ? QDate(century + m.captured(1).toInt() + 1911, m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
            if (!d.isValid()) {
                ShowRptMessage(QStringLiteral("日期格式错误!"));
                return;
            }
            // Keeps the old value's time of day, or midnight for an empty field.
            field->setAsDateTime(QDateTime(d, field->isNull() ? QTime(0, 0) : field->asDateTime().time()));
        };
    }
}

// Makes one 100-pixel column per visible field, in field order, and passes the marks to the
// header.
void TSupQueryF::refreshGrid()
{
    QVector<DataSetModel::Column> cols;
    for (Field *f : WorkQuery->fields())
        if (f->visible()) cols.append({f->fieldName(), QString(), 100, false, false});
    DBGrid1->setColumns(cols);
    DBGrid1->gridModel()->markedTitles = marked;
}

// Finds the double-clicked result row in the caller's data set by the ';'-separated key fields,
// then closes with mrCancel, so the caller keeps its statement and stands on that row.
void TSupQueryF::DBGrid1DblClick()
{
    if (!WorkQuery || KeyFieldList.isEmpty()) return;
    const QStringList keys = KeyFieldList.split(QLatin1Char(';'));
    QVariantList values;
    for (int i = 0; i < keys.size(); ++i) {
        // Every key must be a field of the caller's data set; the first missing key is named and
        // nothing is located.
        if (!SourceSet->findField(keys.at(i))) {
            const QString text = i + 1 == keys.size() ? QStringLiteral("找不到参数KEY值之:") : QStringLiteral("找不到参数中KEY值之:");
            MessageDlg(text + keys.at(i) + QStringLiteral("栏位"), MsgType::Error, mbOK);
            return;
        }
        values << WorkQuery->fieldByName(keys.at(i))->asString();
    }
    // One key passes a bare value and several keys pass a list; with more than five keys nothing
    // is located and the window just closes.
    if (keys.size() <= 5) SourceSet->locate(keys.join(QLatin1Char(';')), values.size() == 1 ? values.first() : QVariant(values));
    setModalResult(mrCancel);
}

void TSupQueryF::ToolButton1Click() { setModalResult(mrOk); }

// Lists the caller's non-calculated fields with their current direction. The selected ones are
// appended to SortFields, which only 清 empties, so choices add up across showings.
void TSupQueryF::OrdFieldsDblClick()
{
    SortDialog->ListBox1->clear();
    SortDialog->items.clear();
    for (Field *f : SourceSet->fields()) {
        if (f->fieldKind() == FieldKind::Calculated) continue;
        SortDialog->ListBox1->addItem(f->displayLabel() + (f->tag == -1 ? QStringLiteral(",正") : QStringLiteral(",反")));
        SortDialog->items << f;
    }
    if (SortDialog->showModal() != mrOk) return;
    for (int i = 0; i < SortDialog->ListBox1->count(); ++i)
        if (SortDialog->ListBox1->item(i)->isSelected()) SortFields << SortDialog->items.at(i);
    QStringList labels;
    for (Field *f : SortFields) labels << f->displayLabel();
    OrdFields->setText(labels.join(QLatin1Char(',')));
}

// Clears the labels and the fields orderByLine uses; each field's tag keeps its direction.
void TSupQueryF::BitBtn1Click()
{
    OrdFields->clear();
    SortFields.clear();
}

// ---------------------------------------------------------------- saved sets

void TSupQueryF::ListBox1DblClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item) return;
    freeConditionRows();
    const QStringList lines = QueryFile->section(item->text());
    if (WorkQuery)
        for (Field *f : WorkQuery->fields()) f->setVisible(false);
    QStringList columnOrder;
    QHash<QString, int> widths;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // A column line is skipped when nothing has run or the result lacks that field.
        if (line.startsWith(QLatin1Char('*'))) {
            const QString name = line.mid(1, line.indexOf(QLatin1Char('=')) - 1);
            if (!WorkQuery || !WorkQuery->findField(name)) continue;
            WorkQuery->findField(name)->setVisible(true);
            bool ok = false;
            // At most five characters after '=' are read as the width; anything that is not an
            // integer raises DbError.
            const int width = line.mid(line.indexOf(QLatin1Char('=')) + 1, 5).toInt(&ok);
            if (!ok) throw DbError(QStringLiteral("'%1' 不是有效的整数").arg(line.mid(line.indexOf(QLatin1Char('=')) + 1)));
            // saveClick writes the columns from last to first, so prepending restores the grid's
            // order.
            columnOrder.prepend(name);  // the first column line ends up last
            widths.insert(name.toLower(), width);
            continue;
        }
        while (!condRows.contains(i) && CondRowNo < i) AddConditionRow();
        if (!condRows.contains(i)) continue;
        const CondRow &r = condRows[i];
        // E.g. "2=a.qty,>,5, AND ,F,T" splits into "2=a.qty", ">", "5", " AND ", "F" and "T"; the
        // field is taken from between '=' and the first comma.
        QStringList parts = line.split(QLatin1Char(','));
        if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
        const QString field = line.section(QLatin1Char(','), 0, 0).section(QLatin1Char('='), 1);
        const int fi = condFieldIndex(field);
        if (fi >= 0) r.field->setCurrentIndex(fi);
        // The operator is matched by its SQL text, spaces included.
        const int oi = parts.size() > 1 ? OperatorList.indexOf(parts.at(1)) : -1;
        if (oi >= 0) r.filter->setCurrentIndex(oi);
        r.cEdit->setText(parts.value(2));
        // Any joiner without AND sets OR.
        r.andOr->setCurrentIndex(parts.value(3).contains(QLatin1String("AND")) ? 0 : 1);
        // A line without bracket flags leaves the boxes as a new row has them.
        if (parts.size() > 4) {
            r.LCheckbox->setChecked(parts.value(4) == QLatin1String("T"));
            r.RCheckbox->setChecked(parts.value(5) == QLatin1String("T"));
        }
    }
    if (WorkQuery) {
        QVector<DataSetModel::Column> cols;
        for (Field *f : WorkQuery->fields())
            if (f->visible() && !columnOrder.contains(f->fieldName(), Qt::CaseInsensitive)) cols.append({f->fieldName(), QString(), 100, false, false});
        for (const QString &name : columnOrder) cols.append({name, QString(), widths.value(name.toLower()), false, false});
        DBGrid1->setColumns(cols);
        for (int c = 0; c < cols.size(); ++c)
            if (widths.contains(cols.at(c).field.toLower())) DBGrid1->setColumnWidth(c, widths.value(cols.at(c).field.toLower()));
    }
}

int TSupQueryF::condFieldIndex(const QString &name) const
{
    // by its origin as written (letter case aside, as the engines compare names)
    for (int i = 0; i < CondFieldNames.size(); ++i)
        if (CondFieldNames.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    // a set saved with bare column names: the first field of that column; a column
    // saved with its table: a field of that name that has no table here
    const bool qualified = name.contains(QLatin1Char('.'));
    const QString column = name.section(QLatin1Char('.'), -1);
    // E.g. a saved "qty" matches "d.qty" and a saved "d.qty" matches a bare "qty", but "e.qty"
    // never matches "d.qty".
    for (int i = 0; i < CondFieldNames.size(); ++i) {
        const QString &entry = CondFieldNames.at(i);
        // Entries qualified the same way as the name were already compared whole in the first
        // loop.
        if (qualified == entry.contains(QLatin1Char('.'))) continue;
        if (entry.section(QLatin1Char('.'), -1).compare(column, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// Adds the name to the list only; the file gets it on save or when names are reordered. Cancelling
// adds nothing.
void TSupQueryF::newClick()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("请输入查询名称"), QStringLiteral("名称"), QLineEdit::Normal, QString(), &ok);
    if (!ok) return;
    CheckFilterText(QStringLiteral("名称"), name);
    ListBox1->addItem(name);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

// Stores the current set: the names section is rewritten in list order, the set's section is
// replaced by its checked condition rows and its grid columns, and the file is rewritten.
void TSupQueryF::saveClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item) return;
    // a line break in a value would split its line of the file: refused before the
    // file is touched
    for (int n = 0; n < RowsRead; ++n)
        if (condRows.contains(n) && condRows[n].YCheckbox->isChecked())
            CheckFilterText(condRows[n].field->currentText(), condRows[n].cEdit->text());
    QueryFile->eraseSection(NamesSection);
    // Keys are renumbered 0, 1, 2… in the list's order.
    for (int i = 0; i < ListBox1->count(); ++i) QueryFile->write(NamesSection, QString::number(i), ListBox1->item(i)->text());
    const QString set = item->text();
    QueryFile->eraseSection(set);
    for (int n = 0; n < RowsRead; ++n) {
        if (!condRows.contains(n) || !condRows[n].YCheckbox->isChecked()) continue;
        const CondRow &r = condRows[n];
        // Operators and joiners are saved as SQL text, which ListBox1DblClick matches against
        // OperatorList when the set loads.
        const QStringList parts = {r.field->Value(), r.filter->Value(), r.cEdit->text(), r.andOr->Value(),
                                   r.LCheckbox->isChecked() ? QStringLiteral("T") : QStringLiteral("F"),
                                   r.RCheckbox->isChecked() ? QStringLiteral("T") : QStringLiteral("F")};
        // Keyed by row number, although loading places rows by position.
        QueryFile->write(set, QString::number(n), parts.join(QLatin1Char(',')));
    }
    const auto cols = DBGrid1->gridModel()->columns();
    // Written from last to first, with their widths: only the marked columns, or all of them when
    // none is marked, so after 全清 every column is stored.
    for (int c = cols.size() - 1; c >= 0; --c)
        if (marked.isEmpty() || marked.contains(cols.at(c).field.toLower()))
            QueryFile->write(set, QLatin1Char('*') + cols.at(c).field, QString::number(DBGrid1->columnWidth(c)));
    QueryFile->flush();
}

// After a Yes, removes the current set's name and section and rewrites the file, then selects the
// first name without loading it.
void TSupQueryF::deleteClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item) return;
    if (MessageDlg(QStringLiteral("您确定删除此条件名称?"), MsgType::Confirmation, mbYes | mbNo) != mrYes) return;
    const QString set = item->text();
    // Only the first names entry with that text is removed.
    for (const QString &line : QueryFile->section(NamesSection))
        if (line.section(QLatin1Char('='), 1) == set) {
            QueryFile->deleteKey(NamesSection, line.section(QLatin1Char('='), 0, 0));
            break;
        }
    QueryFile->eraseSection(set);
    QueryFile->flush();
    delete ListBox1->takeItem(ListBox1->row(item));
    ListBox1->setCurrentRow(ListBox1->count() > 0 ? 0 : -1);
}

void TSupQueryF::ListBox1DragDrop(int dropIndex)
{
    const int from = ListBox1->currentRow();
    if (from < 0) return;
    // below the last name: to the end
    const int to = qBound(0, dropIndex, ListBox1->count() - 1);
    QListWidgetItem *item = ListBox1->takeItem(from);
    ListBox1->insertItem(to, item);
    NameMoved(to);
}

// Selects and loads the moved set, then rewrites the names section in the list's new order,
// including names not yet saved, and flushes the file.
void TSupQueryF::NameMoved(int index)
{
    ListBox1->setCurrentRow(index);
    ListBox1DblClick();
    QueryFile->eraseSection(NamesSection);
    for (int i = 0; i < ListBox1->count(); ++i) QueryFile->write(NamesSection, QString::number(i), ListBox1->item(i)->text());
    QueryFile->flush();
}

// Toggles a column's mark by its lower-case field name; the marks decide which columns saveClick
// stores, and the header is repainted to show them.
void TSupQueryF::DBGrid1TitleClick(Field *field)
{
    if (!WorkQuery || !field) return;
    const QString name = field->fieldName().toLower();
    if (marked.contains(name)) marked.remove(name);
    else marked.insert(name);
    DBGrid1->gridModel()->markedTitles = marked;
    DBGrid1->horizontalHeader()->viewport()->update();
}

// Marks every column in the grid.
void TSupQueryF::N1Click()
{
    if (!WorkQuery) return;
    for (const auto &c : DBGrid1->gridModel()->columns()) marked.insert(c.field.toLower());
    DBGrid1->gridModel()->markedTitles = marked;
    DBGrid1->horizontalHeader()->viewport()->update();
}

void TSupQueryF::N3Click()
{
    if (!WorkQuery) return;
    marked.clear();
    DBGrid1->gridModel()->markedTitles = marked;
    DBGrid1->horizontalHeader()->viewport()->update();
}

// Shows every result field again, including those hidden by a saved set or by the caller, at the
// default widths.
void TSupQueryF::N2Click()
{
    if (!WorkQuery) return;
    for (Field *f : WorkQuery->fields()) f->setVisible(true);
    refreshGrid();
}

// Handles double-clicks on the three pages and on the sort field, key-ups on the condition rows'
// joiner boxes, and Ctrl+Delete on the set list.
bool TSupQueryF::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (watched == ScrollBox1->widget()) { Guarded([this] { ScrollBox1DblClick(); }); return true; }
        if (watched == ScrollBox2->widget()) { Guarded([this] { ScrollBox2DblClick(); }); return true; }
        if (watched == ScrollBox3->widget()) { Guarded([this] { ScrollBox3DblClick(); }); return true; }
        if (watched == OrdFields) { Guarded([this] { OrdFieldsDblClick(); }); return true; }
    }
    if (e->type() == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(e);
        for (auto it = condRows.begin(); it != condRows.end(); ++it)
            if (watched == it->andOr) {
                const int row = it.key();
                // Returns false so the box still gets the key after the row is added or hidden.
                Guarded([this, row, k] { ConditionKeyUp(row, k->key()); });
                return false;
            }
    }
    if (e->type() == QEvent::KeyPress && watched == ListBox1) {
        auto *k = static_cast<QKeyEvent *>(e);
        // The modifiers must be Ctrl alone, and saving must be allowed.
        if (k->key() == Qt::Key_Delete && AllowSave && k->modifiers() == Qt::ControlModifier) {
            Guarded([this] { deleteClick(); });
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}

void TSupQueryF::FormKeyDown(int &key, Qt::KeyboardModifiers mods) { Form::FormKeyDown(key, mods); }

// Opens the builder modally over the caller's data set; the two unnamed flags are not read. The
// window is deleted on every path, and the caller's data set is left open even when an error
// closed it.
void ShowSupQuery(DataSet *query, const QString &keyFields, const QString &dataSetName, bool, bool, bool limitRange, bool allowSave)
{
    if (!query->active()) query->open();
    auto *f = new TSupQueryF(qApp->activeWindow());
    SupQueryF = f;
    try {
        f->create();
        f->Open(query, keyFields, dataSetName, limitRange, allowSave);
        const int result = f->showModal();
        // only a statement that ran: a run that failed leaves the caller as it was
        if (result == mrOk && f->CheckBox1->isChecked() && f->WorkQuery && f->WorkQuery->active()) {
            query->close();
            // The handed-back lines carry LineTag, so the next Open removes them and starts again
            // from the caller's own statement.
            query->setSql(f->WorkQuery->sql());
            query->open();
        }
    } catch (...) {
        // Reopened before the window is deleted and the error passes on.
        if (!query->active()) query->open();
        delete f;
        throw;
    }
    if (!query->active()) query->open();
    delete f;
}

void RegisterSupQuery()
{
    // Registers a callback that opens the builder with range limiting and saving both on.
    SetSupQuery([](DataSet *query, const QString &keys, const QString &name) { ShowSupQuery(query, keys, name, true, true, true, true); });
}
