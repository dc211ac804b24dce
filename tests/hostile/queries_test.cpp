// The query windows, the stock query and the query builder fed hostile values in
// their filters, in both modes: each statement finds exactly the rows its filter
// names (a value is compared as the text it is; the wildcards typed in the fuzzy mode
// stay wildcards), a value holding a control character is refused by the filter's
// name before any statement, and the books are the same afterwards.

#include "hostile_fixture.h"

#include <qcombox.h>
#include <query_unit.h>
#include <safe_unit.h>
#include <supquery.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace hostile;

// A LIKE pattern as both engines read it: % and _ are wildcards, no escape character,
// letter case aside; with `classes` (a pattern holding the class [0-9]) every
// well-formed bracket class is a class.
bool likeMatches(const QString &column, const QString &pattern, bool classes)
{
    QString re;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c.isHighSurrogate() && i + 1 < pattern.size()) {
            re += QRegularExpression::escape(pattern.mid(i, 2));
            ++i;
            continue;
        }
        if (c == QLatin1Char('%')) re += QLatin1String(".*");
        else if (c == QLatin1Char('_')) re += QLatin1Char('.');
        else if (c == QLatin1Char('[') && classes) {
            const qsizetype j = pattern.indexOf(QLatin1Char(']'), i + 1);
            const QString cls = j < 0 ? QString() : pattern.mid(i + 1, j - i - 1);
            bool ok = !cls.isEmpty();
            for (qsizetype k = 0; ok && k + 2 < cls.size(); ++k)
                if (cls[k + 1] == QLatin1Char('-')) {
                    ok = cls[k] <= cls[k + 2];
                    k += 2;
                }
            if (ok) {
                re += QLatin1Char('[') + QRegularExpression::escape(cls).replace(QLatin1String("\\-"), QLatin1String("-")) + QLatin1Char(']');
                i = j;
            } else {
                re += QRegularExpression::escape(QString(c));
            }
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption)
        .match(column)
        .hasMatch();
}

// A filter value as the statement compares it: the whole text (case and trailing
// blanks aside), or in the fuzzy mode anywhere in the column.
bool matches(const QString &column, const QString &value, bool exact)
{
    if (exact) return compareKeyText(column, value) == 0;
    return likeMatches(column, QStringLiteral("%") + value + QStringLiteral("%"), value.contains(QLatin1String("[0-9]")));
}

// A query window as a clerk drives it: its filter boxes by the column each compares,
// the modes, the button that runs it and the rows it shows.
struct Filters {
    QWidget *window = nullptr;
    QVector<std::tuple<QString, QString, QLineEdit *>> boxes;  // column, caption, box
    QRadioButton *exact = nullptr, *fuzzy = nullptr;
    QPushButton *run = nullptr;
    DataSet *result = nullptr;
    QString table, idColumn;
};

class HostileQueriesTest : public HostileTest {
protected:
    // One row of the table per value (and a plain one): every filtered column holds
    // the value where it fits, the id column tells the rows apart.
    void seed(const Filters &f, const QStringList &extraColumns, const QVariantList &extraValues)
    {
        const TableInfo *info = conn()->tableInfo(f.table);
        ASSERT_TRUE(info);
        QVector<Value> values = filterValues();
        values.append({"a plain one", QStringLiteral("PLAIN")});
        values.append({"a digit", QStringLiteral("A7")});
        int n = 0;
        for (const Value &v : values) {
            if (hasControl(v.text)) continue;
            QStringList cols = extraColumns;
            QVariantList vals = extraValues;
            QString id = QStringLiteral("M%1").arg(++n);
            for (const auto &[column, caption, box] : f.boxes) {
                Q_UNUSED(caption);
                Q_UNUSED(box);
                const ColumnInfo *c = info->column(column);
                ASSERT_TRUE(c) << column.toStdString();
                const bool fits = c->size <= 0 || characterCount(v.text) <= c->size;
                if (column.compare(f.idColumn, Qt::CaseInsensitive) == 0) {
                    if (fits) id = v.text;
                    continue;
                }
                cols << column;
                vals << (fits ? QVariant(v.text) : QVariant(QStringLiteral("Z")));
            }
            cols << f.idColumn;
            vals << id;
            QSqlQuery q(conn()->database());
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
            q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(f.table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            for (const QVariant &x : vals) q.addBindValue(x);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }
    // The ids of the rows the result shows.
    static QStringList shown(const Filters &f)
    {
        QStringList out;
        DataSet *r = f.result;
        if (!r->active()) return out;
        for (r->first(); !r->eof(); r->next()) out << r->fieldByName(f.idColumn)->asString();
        out.sort();
        return out;
    }
    // Every filtered column of the rows, as stored (a grid may show a looked-up name
    // in a column's place), by their ids.
    QMap<QString, QStringList> stored(const Filters &f)
    {
        QStringList cols;
        for (const auto &[column, caption, box] : f.boxes) cols << column;
        QSqlQuery q(conn()->database());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1, %2 FROM %3").arg(f.idColumn, cols.join(QLatin1Char(',')), f.table)));
        QMap<QString, QStringList> out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < cols.size(); ++i) cells << q.value(i + 1).toString();
            out.insert(q.value(0).toString(), cells);
        }
        return out;
    }
    void clearFilters(const Filters &f)
    {
        for (const auto &[column, caption, box] : f.boxes) box->clear();
    }
    // Every filter box fed every value in both modes.
    void feedEveryFilter(const Filters &f)
    {
        clearFilters(f);
        f.exact->setChecked(true);
        boxes.clear();
        f.run->click();
        ASSERT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
        // the rows the window shows without a filter, with their stored columns
        const QStringList unfiltered = shown(f);
        ASSERT_GE(unfiltered.size(), 3);
        const QMap<QString, QStringList> everyRow = stored(f);
        QMap<QString, QStringList> all;
        for (const QString &id : unfiltered) all.insert(id, everyRow.value(id));
        int cases = 0;
        for (int b = 0; b < f.boxes.size(); ++b) {
            const auto &[column, caption, box] = f.boxes.at(b);
            for (const Value &v : filterValues())
                for (bool exact : {true, false}) {
                    SCOPED_TRACE(f.table.toStdString() + " " + column.toStdString() + (exact ? " exact: " : " fuzzy: ") + v.what);
                    ++cases;
                    clearFilters(f);
                    (exact ? f.exact : f.fuzzy)->setChecked(true);
                    pasteInto(box, v.text);
                    ASSERT_EQ(box->text(), v.text) << "the box did not take what was pasted";
                    const QString sqlBefore = f.result->sql();
                    const int rowsBefore = f.result->active() ? f.result->recordCount() : -1;
                    const Dump before = dumpBooks(conn());
                    boxes.clear();
                    f.run->click();
                    if (hasControl(v.text)) {
                        ASSERT_EQ(boxes.shown().size(), 1);
                        EXPECT_EQ(boxes.lastText(), QString(caption).remove(QLatin1Char(' ')) + QStringLiteral("含有控制字符，不能接受"));
                        // no statement: the rows shown are the last query's
                        EXPECT_EQ(f.result->sql(), sqlBefore);
                        EXPECT_EQ(f.result->active() ? f.result->recordCount() : -1, rowsBefore);
                    } else {
                        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
                        QStringList expected;
                        for (auto it = all.begin(); it != all.end(); ++it)
                            if (matches(it.value().at(b), v.text, exact)) expected << it.key();
                        expected.sort();
                        EXPECT_EQ(shown(f), expected);
                    }
                    EXPECT_TRUE(changes(before, dumpBooks(conn())).isEmpty());
                    if (HasFatalFailure()) return;
                }
        }
        std::cout << f.table.toStdString() << ": " << f.boxes.size() << " filters, " << cases << " queries" << std::endl;
    }
};

Filters filtersOf(TqueryForm *w, const QString &table, const QString &idColumn)
{
    Filters f;
    f.window = w;
    for (const QueryTextFilter &t : w->settings().texts) f.boxes.append({t.name, t.label, w->edit(t.name)});
    f.exact = w->radio1;
    f.fuzzy = w->radio2;
    f.run = w->BitBtn1;
    f.result = w->result;
    f.table = table;
    f.idColumn = idColumn;
    return f;
}

TEST_F(HostileQueriesTest, TheQueryWindowsFindWhatTheirFiltersName)
{
    struct Window {
        std::function<TqueryForm *()> make;
        const char *table;
        QStringList extraColumns;
        QVariantList extraValues;
    } windows[] = {
        {[] { return new Tquery_ord(nullptr); }, "ORD_D", {"post"}, {"1"}},
        {[] { return new Tquery_i_o(nullptr); }, "I_O_D", {"post"}, {"1"}},
        {[] { return new Tquery_pur(nullptr); }, "PUR_D", {"post"}, {"1"}},
        {[] { return new Tquery_was(nullptr); }, "WAS", {}, {}},
    };
    for (const Window &win : windows) {
        std::unique_ptr<TqueryForm> w(win.make());
        w->create();
        Filters f = filtersOf(w.get(), QLatin1String(win.table), QStringLiteral("remark"));
        ASSERT_GE(f.boxes.size(), 4) << win.table;
        seed(f, win.extraColumns, win.extraValues);
        feedEveryFilter(f);
        if (HasFatalFailure()) return;
    }
}

TEST_F(HostileQueriesTest, TheStockQueryFindsWhatItsFiltersName)
{
    auto w = std::make_unique<Tsafe>(nullptr);
    w->create();
    Filters f;
    f.window = w.get();
    const struct { const char *column, *caption; QLineEdit *box; } boxes[] = {
        {"pds_id", "产品编号", w->pds_id}, {"pds_name", "产品名称", w->pds_name}, {"uni_id", "单位", w->uni_id},
        {"stk_id", "标准库位", w->stk_id}, {"emp_id", "产品经理", w->emp_id}, {"pur_mak", "购制区分", w->pur_mak->lineEdit()}};
    for (const auto &b : boxes) f.boxes.append({QLatin1String(b.column), QString::fromUtf8(b.caption), b.box});
    f.exact = w->radio1;
    f.fuzzy = w->radio2;
    f.run = w->BitBtn1;
    f.result = w->pds;
    f.table = QStringLiteral("PDS");
    f.idColumn = QStringLiteral("pds_id");
    seed(f, {QStringLiteral("post")}, {QStringLiteral("1")});
    feedEveryFilter(f);
}

// The search window of every document window, on the products' names: equal, like (the
// name begins with the text) and not equal, each finding exactly what it names; a
// control character is refused by the field's name before any statement.
TEST_F(HostileQueriesTest, TheSearchWindowFindsWhatItIsGiven)
{
    QMap<QString, QString> names;
    int n = 0;
    for (const Value &v : filterValues()) {
        if (hasControl(v.text) || characterCount(v.text) > 60) continue;
        const QString id = QStringLiteral("F%1").arg(++n);
        QSqlQuery q(conn()->database());
        q.prepare(QStringLiteral("INSERT INTO PDS (pds_id, pds_name) VALUES (?, ?)"));
        q.addBindValue(id);
        q.addBindValue(v.text);
        ASSERT_TRUE(q.exec());
    }
    {
        QSqlQuery q(conn()->database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pds_id, pds_name FROM PDS")));
        while (q.next()) names.insert(q.value(0).toString(), q.value(1).toString());
    }
    DataSet products(nullptr, conn());
    products.setObjectName(QStringLiteral("pds"));
    products.setSql(QStringLiteral("select * from PDS"));
    products.declareField(QStringLiteral("pds_name"), QStringLiteral("产品名称"));
    int cases = 0;
    modals.onNext([&](QWidget *d) {
        auto *f = static_cast<Tfind *>(d);
        f->ComboBox->setCurrentIndex(f->ComboBox->findData(QStringLiteral("pds_name")));
        for (const Value &v : filterValues())
            for (int kind : {0, 1, 2}) {  // 等于, 类似, 不等于
                SCOPED_TRACE(std::to_string(kind) + ": " + v.what);
                ++cases;
                f->ComboBox1->setCurrentIndex(kind);
                pasteInto(f->Edit, v.text);
                const QString sqlBefore = products.sql();
                const Dump before = dumpBooks(conn());
                boxes.clear();
                f->go->click();
                if (hasControl(v.text)) {
                    EXPECT_EQ(boxes.lastText(), QStringLiteral("产品名称含有控制字符，不能接受"));
                    EXPECT_EQ(products.sql(), sqlBefore);
                } else {
                    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
                    QStringList expected, got;
                    for (auto it = names.begin(); it != names.end(); ++it) {
                        const QString &name = it.value();
                        const bool equal = !name.isEmpty() && compareKeyText(name, v.text) == 0;
                        const bool begins = !name.isEmpty() && likeMatches(name, v.text + QStringLiteral("%"), false);
                        if ((kind == 0 && equal) || (kind == 1 && begins) || (kind == 2 && !equal && !name.isEmpty())) expected << it.key();
                    }
                    for (products.first(); !products.eof(); products.next()) got << products.fieldByName(QStringLiteral("pds_id"))->asString();
                    expected.sort();
                    got.sort();
                    EXPECT_EQ(got, expected);
                }
                EXPECT_TRUE(changes(before, dumpBooks(conn())).isEmpty());
            }
        return int(mrCancel);
    });
    ShowFind(&products, QStringLiteral("pds_id"), true, false);
    EXPECT_EQ(cases, filterValues().size() * 3);
}

// The query builder over the orders: a condition on a text column with every value,
// equal and like; a control character is refused by the field's name before any
// statement and is never written into a saved set.
TEST_F(HostileQueriesTest, TheQueryBuilderFindsWhatItsConditionsName)
{
    QTemporaryDir folder;
    AppMsg.AppPath = folder.path() + QStringLiteral("/");
    QStringList all;
    int n = 0;
    for (const Value &v : filterValues()) {
        if (hasControl(v.text)) continue;
        QSqlQuery q(conn()->database());
        q.prepare(QStringLiteral("INSERT INTO ORD_M (ord_m_id, remark) VALUES (?, ?)"));
        q.addBindValue(QStringLiteral("Q%1").arg(++n));
        q.addBindValue(v.text);
        ASSERT_TRUE(q.exec());
    }
    DataSet source(nullptr, conn());
    source.setObjectName(QStringLiteral("ord_m"));
    source.setSql(QStringLiteral("select * from ORD_M"));
    source.declareField(QStringLiteral("remark"), QStringLiteral("备注"));
    source.open();
    QMap<QString, QString> remarks;
    for (source.first(); !source.eof(); source.next())
        remarks.insert(source.fieldByName(QStringLiteral("ord_m_id"))->asString(), source.fieldByName(QStringLiteral("remark"))->asString());
    TSupQueryF w;
    w.create();
    w.Open(&source, QStringLiteral("ord_m_id"), QStringLiteral("ord_m"), true, true);
    while (!w.condRows.contains(0)) w.AddConditionRow();
    const auto &row = w.condRows[0];
    row.field->setCurrentIndex(w.CondFieldNames.indexOf(QStringLiteral("ORD_M.remark")));
    ASSERT_GE(row.field->currentIndex(), 0);
    int cases = 0;
    for (const Value &v : filterValues())
        for (const char *op : {"等於", "类似"}) {
            SCOPED_TRACE(std::string(op) + ": " + v.what);
            ++cases;
            const bool exact = QLatin1String(op) == QLatin1String("等於") || QString::fromUtf8(op) == QStringLiteral("等於");
            row.filter->setCurrentIndex(row.filter->findText(QString::fromUtf8(op)));
            // the fuzzy condition holds the wildcards as the clerk types them
            pasteInto(row.cEdit, exact ? v.text : QStringLiteral("%") + v.text + QStringLiteral("%"));
            const QString sqlBefore = w.WorkQuery ? w.WorkQuery->sql() : QString();
            const Dump before = dumpBooks(conn());
            boxes.clear();
            w.find->click();
            if (hasControl(v.text)) {
                ASSERT_EQ(boxes.shown().size(), 1);
                EXPECT_EQ(boxes.lastText(), QStringLiteral("备注含有控制字符，不能接受"));
                EXPECT_EQ(w.WorkQuery ? w.WorkQuery->sql() : QString(), sqlBefore);
            } else {
                EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
                QStringList expected, got;
                for (auto it = remarks.begin(); it != remarks.end(); ++it)
                    if (matches(it.value(), v.text, exact)) expected << it.key();
                for (w.WorkQuery->first(); !w.WorkQuery->eof(); w.WorkQuery->next())
                    got << w.WorkQuery->fieldByName(QStringLiteral("ord_m_id"))->asString();
                expected.sort();
                got.sort();
                EXPECT_EQ(got, expected);
            }
            EXPECT_TRUE(changes(before, dumpBooks(conn())).isEmpty());
        }
    // a saved set never takes a control character: the file stays as it was
    w.ListBox1->addItem(QStringLiteral("试"));
    w.ListBox1->setCurrentRow(0);
    pasteInto(row.cEdit, QStringLiteral("a\nb"));
    boxes.clear();
    w.saveButton->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("备注含有控制字符，不能接受"));
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/ord_m.qry")));
    pasteInto(row.cEdit, QStringLiteral("a'b"));
    w.saveButton->click();
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("/ord_m.qry")));
    std::cout << "query builder: " << cases << " runs" << std::endl;
}

} // namespace
