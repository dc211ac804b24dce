/*
 * Builds the stock query window, which is a filter box over a read-only product grid. Statement
 * turns the filled filters into one SQL statement that reads the posted products with their stock
 * for the current year, and BitBtn1Click reopens pds with that statement. For each row read,
 * onCalcFields works out the on-hand and available quantities, and Short compares the available
 * quantity with the safety stock so that the grid paints short rows red. Lookup requests on the
 * code boxes open picker windows and fill the name labels beside them. BitBtn4Click clears the
 * filters, and BitBtn2Click opens the report viewer only when rows are shown.
 */
#include "safe_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <db/connection.h>
#include <db/dialect.h>
#include <pub_unit.h>
#include <query_controls.h>
#include <stock_unit.h>
#include <windows.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/dbcontrols.h>
#include <ui/messages.h>

#include <QApplication>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<Tsafe> safe;

namespace {
// Eight decimal places, shared by the safety, on-hand and available columns.
const char *const Figures = "#,##0.00000000";
}

Tsafe::Tsafe(QWidget *owner) : Form(owner, Qt::Window)
{
    setObjectName(QStringLiteral("safe"));
    setCaption(QStringLiteral("库存查询"));
    resize(900, 560);

    pds = new DataSet(this, cache->conn);
    pds->setObjectName(QStringLiteral("pds"));
    pds->setLockType(LockType::BatchOptimistic);
    // the products' columns are PDS's (its statement reads STOCK first, in the stock column)
    pds->setUpdateTable(QStringLiteral("PDS"));
    const struct { const char *name, *label; } columns[] = {
        {"pds_id", "产品编号"}, {"pds_name", "产品名称"}, {"uni_id", "单位代号"}, {"stk_id", "库位代号"}, {"emp_id", "员工号"},
        {"save_qty", "安全库存"}};
    for (const auto &c : columns) pds->declareField(QLatin1String(c.name), QString::fromUtf8(c.label));
    pds->fieldByName(QStringLiteral("save_qty"))->setDisplayFormat(QLatin1String(Figures));
    // the stock on hand comes with each product, added up by the server
    pds->declareField(QStringLiteral("on_hand"), FieldType::Float)->setVisible(false);
    // the first screen of products shows while the rest are still with the server
    pds->setFetchOnDemand(200);
    pds->addLookupField(QStringLiteral("uni_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"))
        ->setDisplayLabel(QStringLiteral("单位名称"));
    pds->addLookupField(QStringLiteral("stk_name"), QStringLiteral("stk_id"), cache->stk, QStringLiteral("stk_id"), QStringLiteral("stk_name"))
        ->setDisplayLabel(QStringLiteral("库位名称"));
    Field *qty = pds->addCalculatedField(QStringLiteral("qty"), FieldType::Float);
    qty->setDisplayLabel(QStringLiteral("现有库存"));
    qty->setDisplayFormat(QLatin1String(Figures));
    Field *can = pds->addCalculatedField(QStringLiteral("can_qty"), FieldType::Float);
    can->setDisplayLabel(QStringLiteral("可用库存"));
    can->setDisplayFormat(QLatin1String(Figures));
    // every product read is figured here: its fields are found once, not by name per row
    // (the quantity on order is declared for that alone; it keeps its column's type)
    Field *onHandField = pds->fieldByName(QStringLiteral("on_hand"));
    Field *saveField = pds->fieldByName(QStringLiteral("save_qty"));
    Field *ordered = pds->declareField(QStringLiteral("ord_qty"));
    // For on_hand 100, save_qty 20 and ord_qty 30.123456, the order rounds to 30.1235, so qty
    // shows 100 and can_qty shows 49.8765.
    pds->onCalcFields = [onHandField, saveField, ordered, qty, can](DataSet *) {
        const double onHand = onHandField->asFloat();   // null (no stock this year): 0
        // A null quantity on order counts as nothing, and a present one is cut to four places
        // before it is subtracted.
        const double order = ordered->isNull() ? 0 : ordered->asDecimal().rounded(4).toDouble();
        qty->setAsFloat(onHand);
        // The result goes negative when the safety stock plus the open orders exceed the stock on
        // hand.
        can->setAsFloat(onHand - saveField->asFloat() - order);
    };
    DataSource1 = new DataSource(this, pds);

    auto *GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *g = new QGridLayout(GroupBox1);
    // A box made with lookup set has this form as its event filter and gets a lookup button, so
    // eventFilter can route its lookup requests.
    auto line = [this, GroupBox1](const char *name, bool lookup) {
        auto *e = new QLineEdit(GroupBox1);
        e->setObjectName(QLatin1String(name));
        if (lookup) {
            e->installEventFilter(this);
            OfferLookupButton(e);
        }
        return e;
    };
    auto label = [GroupBox1](const char *name) {
        auto *l = new QLabel(GroupBox1);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    pds_id = line("pds_id", true);
    pds_name = line("pds_name", false);
    uni_id = line("uni_id", true);
    stk_id = line("stk_id", true);
    emp_id = line("emp_id", true);
    pur_mak = new QComboBox(GroupBox1);
    pur_mak->setObjectName(QStringLiteral("pur_mak"));
    pur_mak->setEditable(true);
    pur_mak->addItems({QStringLiteral("购"), QStringLiteral("制")});
    // No item is chosen and the edit text is blank, so IsFilterEmpty treats the purchase/make
    // filter as unset.
    pur_mak->setCurrentIndex(-1);
    pur_mak->setEditText(QString());
    uni_name = label("uni_name");
    stk_name = label("stk_name");
    emp_name = label("emp_name");
    const struct { const char *caption; QWidget *box; QLabel *name; } rows[] = {
        {"产品编号", pds_id, nullptr}, {"产品名称", pds_name, nullptr}, {"购制区分", pur_mak, nullptr},
        {"单    位", uni_id, uni_name}, {"标准库位", stk_id, stk_name}, {"产品经理", emp_id, emp_name}};
    // Each row holds its caption in column 0 and its input in column 1, and only the unit,
    // location and manager rows put their name label in column 2.
    int r = 0;
    for (const auto &row : rows) {
        g->addWidget(new QLabel(QString::fromUtf8(row.caption), GroupBox1), r, 0);
        g->addWidget(row.box, r, 1);
        if (row.name) g->addWidget(row.name, r, 2);
        ++r;
    }

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setGridReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    QVector<DataSetModel::Column> cols;
    for (const char *c : {"pds_id", "pds_name", "uni_name", "stk_name", "save_qty", "qty", "can_qty"})
        cols.append({QLatin1String(c), QString(), 110, true, false});
    DBGrid1->setColumns(cols);
    // Each row's colour is asked of Short, and an invalid QColor leaves the row in its normal
    // colour.
    DBGrid1->setRowForeground([this](int row) { return Short(row) ? QColor(Qt::red) : QColor(); });
    // a looked-up or calculated column is no column of the result: it does not sort
    connect(DBGrid1, &DbGrid::titleClicked, this, [this](Field *f) { SortByTitle(pds, f, true); });

    auto *legend = new QHBoxLayout;
    auto *square = new QLabel(this);
    square->setFixedSize(12, 12);
    square->setStyleSheet(QStringLiteral("background: red"));
    legend->addWidget(square);
    legend->addWidget(new QLabel(QStringLiteral("当前可用库存小于安全库存"), this));
    legend->addStretch();

    // The four handlers go in this order: run the query, open the report, close the window, clear
    // the filters.
    QVBoxLayout *all = MakeQueryControls(this, *this, GroupBox1, DBGrid1,
                                         {[this] { BitBtn1Click(); }, [this] { BitBtn2Click(); }, [this] { close(); },
                                          [this] { BitBtn4Click(); }});
    all->addLayout(legend);
}

void Tsafe::FormShow() { ShowMaximizedChild(this); }

void Tsafe::FormClose(CloseAction &action) { action = caFree; }

bool Tsafe::eventFilter(QObject *watched, QEvent *e)
{
    // Only the four lookup boxes answer a lookup request, and returning true keeps the event from
    // reaching the box.
    if (IsLookupRequest(e))
        for (QLineEdit *box : {pds_id, uni_id, stk_id, emp_id})
            if (watched == box) {
                Guarded([this, box] { lookup(box); });
                return true;
            }
    return Form::eventFilter(watched, e);
}

// The product box only opens its picker window. The other three boxes then read the chosen code
// back and show its name, and when no record matches, the label is cleared.
void Tsafe::lookup(QLineEdit *box)
{
    if (box == pds_id) {
        OpenWindow(QStringLiteral("pds"), box);
    } else if (box == uni_id) {
        OpenWindow(QStringLiteral("uni"), box);
        OpenSQL(m0->uni, Format(sel_UNI, {box->text()}));
        uni_name->setText(m0->uni->isEmpty() ? QString() : m0->uni->fieldByName(QStringLiteral("name1"))->asString());
    } else if (box == stk_id) {
        OpenWindow(QStringLiteral("stk"), box);
        OpenSQL(m0->stk, Format(sel_STK, {box->text()}));
        stk_name->setText(m0->stk->isEmpty() ? QString() : m0->stk->fieldByName(QStringLiteral("stk_name"))->asString());
    } else if (box == emp_id) {
        OpenWindow(QStringLiteral("emp"), box);
        OpenSQL(m0->emp, Format(sel_EMP, {box->text()}));
        emp_name->setText(m0->emp->isEmpty() ? QString() : m0->emp->fieldByName(QStringLiteral("name_ch"))->asString());
    }
}

// The radio button is not counted: only the five text boxes and the combo's text decide.
bool Tsafe::IsFilterEmpty() const
{
    for (QLineEdit *e : {pds_id, pds_name, uni_id, stk_id, emp_id})
        if (!e->text().isEmpty()) return false;
    return pur_mak->currentText().isEmpty();
}

// Each filter text goes through CheckFilterText before any SQL is built, and the year is padded to
// four digits to match the stock's year key.
QString Tsafe::Statement() const
{
    const struct { const char *caption; QString text; } typed[] = {
        {"产品编号", pds_id->text()}, {"产品名称", pds_name->text()}, {"购制区分", pur_mak->currentText()},
        {"单位", uni_id->text()}, {"标准库位", stk_id->text()}, {"产品经理", emp_id->text()}};
    for (const auto &t : typed) CheckFilterText(QString::fromUtf8(t.caption), t.text);
    const QString year = QString::number(Env::today().year()).rightJustified(4, QLatin1Char('0'));
    const Dialect &dialect = cache->conn->dialect();
    // the posted flag is a digit: compared as it is stored, every product is tried
    // without folding letter case (the year stays the stock's index key)
    const QString posted = dialect.unfoldedText(QStringLiteral("post")) + QStringLiteral(" = '1' order by pds_id");
    // With no filter, the dialect picks which product-and-stock statement to use, and the posted
    // test becomes the whole where clause.
    if (IsFilterEmpty())
        return Format(dialect.joinsGroupedRowsAsTheyCome() ? sel_all_PDS_with_stock : sel_PDS_with_stock, {year}) +
               QStringLiteral("where ") + posted;
    QString sql = Format(sel_PDS_with_stock, {year});
    // When radio1 is checked, each term is compared with "=". Otherwise it is compared with LIKE
    // and wrapped in "%", so "A1" matches any value containing "A1".
    const bool exact = radio1->isChecked();
    const QString op = exact ? QStringLiteral("=") : QStringLiteral("LIKE");
    const QString wild = exact ? QString() : QStringLiteral("%");
    bool written = false;
    const struct { const char *column; QString value; } terms[] = {
        {"pds_id", pds_id->text()}, {"pds_name", pds_name->text()}, {"uni_id", uni_id->text()},
        {"stk_id", stk_id->text()}, {"emp_id", emp_id->text()}, {"pur_mak", pur_mak->currentText()}};
    // The first filled term opens " where " and each later one adds "and ", so pds_id "A1" and
    // stk_id "S" give "where pds_id LIKE '%A1%' and stk_id LIKE '%S%'".
    for (const auto &t : terms) {
        if (t.value.isEmpty()) continue;
        const QString open = written ? QStringLiteral("and ") : QStringLiteral(" where ");
        // the value is quoted by Format: a quote in it stays inside the text
        sql += Format(open + QLatin1String(t.column) + QLatin1Char(' ') + op + QStringLiteral(" '%s' "), {wild + t.value + wild});
        written = true;
    }
    // IsFilterEmpty was false and tests the same six values, so a where clause was written and "
    // and " joins the posted test onto it.
    return sql + QStringLiteral(" and ") + posted;
}

void Tsafe::BitBtn1Click()
{
    // The statement is built before the data set is closed, then the old SQL is cleared and the
    // new one opened.
    const QString statement = Statement();
    pds->close();
    pds->setSql(QString());
    // every product's figures in the one statement, not one read per row
    OpenSQL(pds, statement);
}

// When the data set is closed, no row is red. For save_qty 20 and can_qty 15 the row is short, and
// at equal values it is not.
bool Tsafe::Short(int row) const
{
    if (!pds->active()) return false;
    const double save = pds->displayValue(row, pds->fieldByName(QStringLiteral("save_qty"))).toDouble();
    const double can = pds->displayValue(row, pds->fieldByName(QStringLiteral("can_qty"))).toDouble();
    return save > can;
}

void Tsafe::BitBtn2Click()
{
    // With nothing shown there is nothing to report, so only a message appears.
    if (!pds->active() || pds->isEmpty()) {
        MessageDlg(QStringLiteral("没有数据!!!"), MsgType::Information, mbOK);
        return;
    }
    // the stock query's report viewer, once it exists
    if (WindowOpener open = WindowFor(QStringLiteral("Trp_query_safe"))) open(qApp->activeWindow());
}

void Tsafe::BitBtn4Click()
{
    // The unit, location and manager name labels keep their text.
    for (QLineEdit *e : {pds_id, pds_name, uni_id, emp_id, stk_id}) e->clear();
    pur_mak->setCurrentIndex(-1);
    pur_mak->setEditText(QString());
}
