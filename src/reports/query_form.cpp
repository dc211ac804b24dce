/*
 * Builds the shared query window and a date picker that can hold no date. The constructor turns
 * one QuerySettings into a result set with declared, lookup and calculated fields. It also builds
 * a filter grid with a row per date range, text filter and optional status combo, and a read-only
 * grid on the result; MakeQueryControls adds the four buttons wired to BitBtn1Click through
 * BitBtn4Click. A query runs BitBtn1Click, then BuildStatement, then OpenSQL. Widgets are found by
 * name through edits_ and pickers_, so the names in termOrder, clears and ranges must match the
 * names given to the widgets here.
 */
#include "query_form.h"

#include <datamodules.h>
#include <find_unit.h>
#include <globals.h>
#include <pub_unit.h>
#include <query_controls.h>
#include <windows.h>

#include <db/connection.h>
#include <db/dataset.h>
#include <db/dialect.h>
#include <db/field.h>
#include <ui/dbcontrols.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/messages.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Used both for display and for the date text written into statements, so dates compare as
// four-digit-year, month, day text.
const QString ShortDate = QStringLiteral("yyyy-MM-dd");
// The picker's "no date": the earliest date it takes, shown as blank.
const QDate NoDate(1900, 1, 1);
}

TDatePicker::TDatePicker(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(ShortDate);
    setCalendarPopup(true);
    setMinimumDate(NoDate);
    // QDateEdit shows the special text whenever the value equals the minimum, so NoDate appears
    // blank; the text is a blank rather than empty because an empty special text turns the feature
    // off.
    setSpecialValueText(QStringLiteral(" "));
    // Every picker starts empty.
    clearDate();
}

// The minimum date doubles as the empty marker, so no real date can be held at it.
bool TDatePicker::isEmpty() const { return date() == NoDate; }
void TDatePicker::clearDate() { setDate(NoDate); }
QString TDatePicker::dateText() const { return isEmpty() ? QString() : date().toString(ShortDate); }

void TDatePicker::mousePressEvent(QMouseEvent *e)
{
    // an empty picker offers today's month, not the blank's
    if (isEmpty()) setDate(Env::today());
    QDateEdit::mousePressEvent(e);
}

void TDatePicker::keyPressEvent(QKeyEvent *e)
{
    // Delete and Backspace empty the whole date instead of editing one section; returning keeps
    // the key from QDateEdit.
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        clearDate();
        return;
    }
    // a date typed or stepped starts from today; Enter, Esc and Tab carry a character
    // too, but type no date: Enter runs the window's query on the picker left empty
    const bool typed = !e->text().isEmpty() && e->text().at(0).isPrint();
    // Example: on an empty picker, Up first sets today and then QDateEdit steps the current
    // section from today; without this the step would start from NoDate.
    if (isEmpty() && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || typed)) setDate(Env::today());
    QDateEdit::keyPressEvent(e);
}

void TDatePicker::focusOutEvent(QFocusEvent *e)
{
    QDateEdit::focusOutEvent(e);
    // Emitted after the base handler, so a listener already sees the focus gone.
    emit exited();
}

namespace {
// The rows a query window reads before its first screen; the grid asks for more as it scrolls.
constexpr int FirstRows = 200;
}

TqueryForm::TqueryForm(const QuerySettings &s, QWidget *owner) : Form(owner, Qt::Window), settings_(s)
{
    // With shownFrom set, the configured start is replaced: fields ord_m_id, pds_id from ORD_D
    // give "select ord_m_id, pds_id from ORD_D ", whose trailing blank lets the where text follow.
    if (!s.shownFrom.isEmpty()) {
        QStringList columns;
        for (const QueryField &f : s.fields) columns << f.name;
        settings_.start = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + s.shownFrom +
                          QLatin1Char(' ');
    }
    setObjectName(s.objectName);
    setCaption(s.caption);
    resize(900, 560);

    result = new DataSet(this, cache->conn);
    result->setObjectName(s.resultName);
    // Only windows with shownFrom read in chunks; the others read every row when opened.
    if (!s.shownFrom.isEmpty()) result->setFetchOnDemand(FirstRows);
    for (const QueryField &f : s.fields) {
        Field *field = result->declareField(f.name, f.label);
        if (!f.format.isEmpty()) field->setDisplayFormat(f.format);
    }
    for (const QueryLookupField &l : s.lookups)
        result->addLookupField(l.name, l.key, l.source, l.sourceKey, l.result)->setDisplayLabel(l.label);
    // Tests whether the function is set; a window without it gets no shengyu column. The
    // calculation reads the copy in settings_, so it lives as long as the window.
    if (s.remaining) {
        Field *shengyu = result->addCalculatedField(QStringLiteral("shengyu"), FieldType::Float);
        shengyu->setDisplayLabel(QStringLiteral("剩余数量"));
        shengyu->setDisplayFormat(s.remainingFormat);
        result->onCalcFields = [this](DataSet *ds) {
            ds->fieldByName(QStringLiteral("shengyu"))->setAsFloat(settings_.remaining(ds));
        };
    }
    ds_d = new DataSource(this, result);

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *filters = new QGridLayout(GroupBox1);
    int row = 0;
    filters->setColumnStretch(4, 1);
    for (const QueryDateRange &r : s.ranges) {
        auto *from = new TDatePicker(GroupBox1);
        from->setObjectName(r.from);
        auto *to = new TDatePicker(GroupBox1);
        to->setObjectName(r.to);
        pickers_.insert(r.from, from);
        pickers_.insert(r.to, to);
        filters->addWidget(new QLabel(r.label, GroupBox1), row, 0);
        filters->addWidget(from, row, 1);
        filters->addWidget(new QLabel(QStringLiteral("到"), GroupBox1), row, 2);
        filters->addWidget(to, row, 3);
        // Focus moves on only when the from-picker holds a date and focus has not already landed
        // on the to-picker.
        if (r.moveOnExit)
            connect(from, &TDatePicker::exited, this, [from, to] {
                if (!from->isEmpty() && from->hasFocus() == false && !to->hasFocus()) to->setFocus();
            });
        ++row;
    }
    for (const QueryTextFilter &t : s.texts) {
        auto *e = new QLineEdit(GroupBox1);
        e->setObjectName(t.name);
        e->setMinimumWidth(160);
        edits_.insert(t.name, e);
        const int r = row;
        filters->addWidget(new QLabel(t.label, GroupBox1), r, 0);
        filters->addWidget(e, r, 1, 1, 3);
        // Filters with a lookup route the double click through eventFilter to LookupDblClick and
        // get a lookup button.
        if (!t.lookup.isEmpty()) {
            e->setToolTip(QStringLiteral("连按滑鼠两下, 跳出选择视窗"));
            e->installEventFilter(this);
            OfferLookupButton(e);
        }
        // The label sits in column 4, the stretching column, and LookupDblClick writes the
        // customer's name into it.
        if (t.follow == LookupFollow::CustomerLabel) {
            cus_name = new QLabel(GroupBox1);
            cus_name->setObjectName(QStringLiteral("cus_name"));
            filters->addWidget(cus_name, r, 4);
        }
        ++row;
    }
    if (s.hasStatus) {
        combo_ = new QComboBox(GroupBox1);
        combo_->setObjectName(s.status.name);
        combo_->setEditable(true);  // free text selects the second term
        combo_->addItems({s.status.yes, s.status.no});
        // No index and empty edit text mean no status filter, as IsFilterEmpty and BuildStatement
        // read it.
        combo_->setCurrentIndex(-1);
        combo_->setEditText(QString());
        filters->addWidget(new QLabel(s.status.label, GroupBox1), row, 0);
        filters->addWidget(combo_, row, 1, 1, 3);
        ++row;
    }

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(ds_d);
    DBGrid1->setGridReadOnly(true);
    QVector<DataSetModel::Column> cols;
    // Each grid column is 100 wide.
    for (const QString &c : s.gridColumns) cols.append({c, QString(), 100, true, false});
    DBGrid1->setColumns(cols);
    connect(DBGrid1, &DbGrid::titleClicked, this, [this](Field *f) { DBGrid1TitleClick(f); });

    MakeQueryControls(this, *this, GroupBox1, DBGrid1,
                      {[this] { BitBtn1Click(); }, [this] { BitBtn2Click(); }, [this] { BitBtn3Click(); }, [this] { BitBtn4Click(); }});
}

void TqueryForm::FormShow() { ShowMaximizedChild(this, settings_.systemButtons); }

// Closing frees the window rather than hiding it.
void TqueryForm::FormClose(CloseAction &action) { action = caFree; }

bool TqueryForm::eventFilter(QObject *watched, QEvent *e)
{
    // Only a lookup request on a text filter that has a lookup is taken and consumed; anything
    // else goes to the base filter.
    if (IsLookupRequest(e))
        for (const QueryTextFilter &t : settings_.texts)
            if (watched == edits_.value(t.name) && !t.lookup.isEmpty()) {
                Guarded([this, &t] { LookupDblClick(t); });
                return true;
            }
    return Form::eventFilter(watched, e);
}

void TqueryForm::LookupDblClick(const QueryTextFilter &t)
{
    QLineEdit *e = edits_.value(t.name);
    // The lookup window puts the chosen code into the box; the follow-up steps below read it from
    // there.
    OpenWindow(t.lookup, e);
    switch (t.follow) {
    case LookupFollow::None: break;
    case LookupFollow::CustomerLabel:
        // Reads the customer by the chosen code into the shared m0->cus set; no row clears the
        // label.
        OpenSQL(m0->cus, Format(sel_CUS, {e->text()}));
        cus_name->setText(m0->cus->isEmpty() ? QString() : m0->cus->fieldByName(QStringLiteral("cus_name"))->asString());
        break;
    case LookupFollow::ProductName:
        OpenSQL(m0->pds, Format(sel_PDS, {e->text()}));
        // The name box is filled only when the window has one named pds_name.
        if (QLineEdit *name = edits_.value(QStringLiteral("pds_name")))
            name->setText(m0->pds->isEmpty() ? QString() : m0->pds->fieldByName(QStringLiteral("pds_name"))->asString());
        break;
    }
}

// Any picker with a date, any box with text, or any status text makes the filter non-empty.
bool TqueryForm::IsFilterEmpty() const
{
    for (TDatePicker *p : pickers_)
        if (!p->isEmpty()) return false;
    for (QLineEdit *e : edits_)
        if (!e->text().isEmpty()) return false;
    return !combo_ || combo_->currentText().isEmpty();
}

QString TqueryForm::BuildStatement()
{
    // These checks run before the empty test, so they apply to every query.
    for (const QueryTextFilter &t : settings_.texts) CheckFilterText(t.label, edits_.value(t.name)->text());
    if (combo_) CheckFilterText(settings_.status.label, combo_->currentText());
    QString sql = settings_.start;
    // Example: pds_id "A1" gives "pds_id = 'A1'" in exact mode and "pds_id LIKE '%A1%'" otherwise.
    const bool exact = radio1->isChecked();
    const QString op = exact ? QStringLiteral("=") : QStringLiteral("LIKE");
    const QString wild = exact ? QString() : QStringLiteral("%");
    // With no filter the statement is start plus whenEmpty; ending and codeOrder are not added.
    if (IsFilterEmpty()) return sql + settings_.whenEmpty;

    QString where;
    bool written = false;
    for (int i = 0; i < settings_.ranges.size(); ++i) {
        const QueryDateRange &r = settings_.ranges.at(i);
        const QString from = pickers_.value(r.from)->dateText();
        QString to = pickers_.value(r.to)->dateText();
        // Both dates empty skip the range; a to-date alone shows the range's message and returns
        // empty, so BitBtn1Click runs nothing; a from-date alone runs through today.
        if (from.isEmpty() && to.isEmpty()) continue;
        if (from.isEmpty()) {
            MessageDlg(r.message, MsgType::Information, mbOK);
            return QString();
        }
        if (to.isEmpty()) to = Env::today().toString(ShortDate);
        // the first range opens the conditions with a blank before "where", as it always has
        const QString open = written ? QStringLiteral("and ") : (i == 0 ? QStringLiteral(" where ") : QStringLiteral("where "));
        where += Format(open + r.column + QStringLiteral(" >= '%s' and ") + r.column + QStringLiteral(" <= '%s' "), {from, to});
        written = true;
    }
    // Terms follow termOrder, not the window's order of the boxes.
    for (const QString &name : settings_.termOrder) {
        const QString value = edits_.value(name)->text();
        if (value.isEmpty()) continue;
        // the value is quoted by Format; typed wildcards stay wildcards in the fuzzy mode
        const QString open = written ? QStringLiteral("and ") : QStringLiteral(" where ");
        where += Format(open + name + QLatin1Char(' ') + op + QStringLiteral(" '%s' "), {wild + value + wild});
        written = true;
    }
    if (combo_ && !combo_->currentText().isEmpty()) {
        const QString open = written ? QStringLiteral("and ") : QStringLiteral("where ");
        const QString &c = settings_.status.column;
        // The yes text asks for a positive column; the no text, or any other typed text, asks for
        // null or zero.
        if (combo_->currentText() == settings_.status.yes) where += open + c + QStringLiteral(" > 0 ");
        else where += open + QStringLiteral("(") + c + QStringLiteral(" is null or ") + c + QStringLiteral(" = 0) ");
        written = true;
    }
    sql += where + settings_.ending;
    if (!settings_.codeOrder.isEmpty())
        sql += QStringLiteral(" order by ") + cache->conn->dialect().caseFoldedOrder(settings_.codeOrder) + QStringLiteral(", row_key");
    return sql;
}

void TqueryForm::BitBtn1Click()
{
    const QString statement = BuildStatement();
    if (statement.isEmpty()) return;
    result->close();
    // The old statement is cleared after closing so the new one is opened fresh.
    result->setSql(QString());
    OpenSQL(result, statement);
}

void TqueryForm::BitBtn2Click()
{
    // The report opens only on an open result with rows.
    if (!result->active() || result->isEmpty()) {
        MessageDlg(QStringLiteral("没有数据!!!"), MsgType::Information, mbOK);
        return;
    }
    // Nothing happens when no viewer is registered under the report name; the active window
    // becomes its owner.
    if (WindowOpener open = WindowFor(settings_.report)) open(qApp->activeWindow());
}

void TqueryForm::BitBtn3Click() { close(); }

void TqueryForm::BitBtn4Click()
{
    for (const QString &name : settings_.clears) {
        // Each name is tried as a picker, then a box, then the combo's name; an unknown name
        // empties nothing.
        if (TDatePicker *p = pickers_.value(name)) p->clearDate();
        else if (QLineEdit *e = edits_.value(name)) e->clear();
        else if (combo_ && combo_->objectName() == name) {
            combo_->setCurrentIndex(-1);
            combo_->setEditText(QString());
        }
    }
}

void TqueryForm::DBGrid1TitleClick(Field *field)
{
    // a looked-up or calculated column is no column of the result: it does not sort
    SortByTitle(result, field, true);
}
