// Result columns that no column of the statement's first table stands behind: a
// joined table's, an aggregate's, a common table expression's, a union's. A NULL
// reads as NULL and every column keeps one field type on both engines, whether its
// rows hold values or not.

#include "books_fixture.h"

#include <db/dataset.h>
#include <db/datasource.h>
#include <db/field.h>
#include <ui/dbcontrols.h>

namespace {

const char *typeName(FieldType t)
{
    switch (t) {
    case FieldType::Unknown: return "unknown";
    case FieldType::String: return "string";
    case FieldType::FixedString: return "fixed string";
    case FieldType::Memo: return "memo";
    case FieldType::Integer: return "integer";
    case FieldType::SmallInt: return "small integer";
    case FieldType::Float: return "float";
    case FieldType::Decimal: return "decimal";
    case FieldType::DateTime: return "date-time";
    case FieldType::Blob: return "blob";
    case FieldType::Boolean: return "boolean";
    }
    return "?";
}

// What a column is, as a window sees it: "type/width/scale".
QString shape(const Field *f)
{
    return QStringLiteral("%1/%2/%3").arg(QLatin1String(typeName(f->dataType()))).arg(f->size()).arg(f->scale());
}

class ResultColumnsTest : public BooksTest {
protected:
    std::unique_ptr<DataSet> open(const QString &sql)
    {
        auto ds = std::make_unique<DataSet>(nullptr, conn());
        ds->setObjectName(QStringLiteral("ds"));
        ds->setSql(sql);
        ds->setLockType(LockType::BatchOptimistic);
        ds->open();
        return ds;
    }
    // Each row's cells, NULL as "-", an empty text as "''".
    static QStringList cells(DataSet *ds, const QStringList &names)
    {
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next()) {
            QStringList row;
            for (const QString &n : names) {
                Field *f = ds->fieldByName(n);
                if (f->isNull()) row << QStringLiteral("-");
                else if (f->asString().isEmpty()) row << QStringLiteral("''");
                else row << f->displayText();
            }
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    static QStringList shapes(DataSet *ds, const QStringList &names)
    {
        QStringList out;
        for (const QString &n : names) out << n + QLatin1Char('=') + shape(ds->fieldByName(n));
        return out;
    }
    void orders()
    {
        exec("INSERT INTO ORD_D (ord_m_id, pds_id, cus_id, qty, amount) VALUES ('A1', 'P1', 'C1', 2, 10.5)");
        exec("INSERT INTO ORD_D (ord_m_id, pds_id, cus_id, qty, amount) VALUES ('A2', 'P2', 'NONE', 1, 4)");
        exec("INSERT INTO ORD_D (ord_m_id, pds_id, qty, amount) VALUES ('A3', 'P1', 3, NULL)");
    }
    void customer()
    {
        // a customer on file whose full name and limit were never given
        exec("INSERT INTO CUS (cus_id, cus_name, bossbirth, d_a) VALUES ('C1', '甲公司', '1970-05-04 00:00:00', 30)");
    }
};

const QString JoinedCustomer = QStringLiteral(
    "select o.ord_m_id, c.cus_name, c.name_ch, c.bossbirth, c.credit, c.d_a, c.cus_name as customer "
    "from ORD_D o left join CUS c on c.cus_id = o.cus_id order by o.ord_m_id");
const QStringList JoinedColumns = {"cus_name", "name_ch", "bossbirth", "credit", "d_a", "customer"};
// the customer table's declared types, under the names the statement gives them
const QStringList JoinedShapes = {"cus_name=string/20/0", "name_ch=string/40/0", "bossbirth=date-time/0/0",
                                  "credit=float/0/0",     "d_a=integer/0/0",      "customer=string/20/0"};

TEST_F(ResultColumnsTest, ALeftJoinsMissingRowsReadAsNull)
{
    orders();
    customer();
    auto ds = open(JoinedCustomer);
    EXPECT_EQ(cells(ds.get(), JoinedColumns),
              (QStringList{"甲公司|-|1970-05-04|-|30|甲公司", "-|-|-|-|-|-", "-|-|-|-|-|-"}));
    EXPECT_EQ(shapes(ds.get(), JoinedColumns), JoinedShapes);
    // what a window reads of a missing row: empty text, no number, no date
    ds->last();
    EXPECT_TRUE(ds->fieldByName("customer")->value().isNull());
    EXPECT_EQ(ds->fieldByName("customer")->asString(), QString());
    EXPECT_EQ(ds->fieldByName("credit")->asFloat(), 0.0);
    EXPECT_FALSE(ds->fieldByName("bossbirth")->asDateTime().isValid());
}

TEST_F(ResultColumnsTest, AJoinedColumnNullInEveryRowKeepsItsDeclaredType)
{
    // no customer on file at all: every joined value is NULL
    orders();
    auto ds = open(JoinedCustomer);
    EXPECT_EQ(cells(ds.get(), JoinedColumns), (QStringList{"-|-|-|-|-|-", "-|-|-|-|-|-", "-|-|-|-|-|-"}));
    EXPECT_EQ(shapes(ds.get(), JoinedColumns), JoinedShapes);
}

// A joined column is titled as its own table titles it, even the first time the set
// of books is asked about that table; a renamed one keeps its name.
TEST_F(ResultColumnsTest, AJoinedColumnIsTitledByItsOwnTable)
{
    orders();
    customer();
    ASSERT_FALSE(Connection::columnLabel(QStringLiteral("cus"), QStringLiteral("name_ch")).isEmpty());
    struct Case { const char *name; QString label; } cases[] = {
        {"cus_id", Connection::columnLabel(QStringLiteral("ord_d"), QStringLiteral("cus_id"))},
        {"name_ch", Connection::columnLabel(QStringLiteral("cus"), QStringLiteral("name_ch"))},
        {"bossbirth", Connection::columnLabel(QStringLiteral("cus"), QStringLiteral("bossbirth"))},
        {"customer", QStringLiteral("customer")},
    };
    for (bool layoutsRead : {false, true}) {
        SCOPED_TRACE(layoutsRead);
        if (!layoutsRead) conn()->forgetTableInfo();
        auto ds = open(QStringLiteral("select o.cus_id, c.name_ch, c.bossbirth, c.cus_name as customer from ORD_D o "
                                      "left join CUS c on c.cus_id = o.cus_id order by o.ord_m_id"));
        for (const Case &c : cases) EXPECT_EQ(ds->fieldByName(QLatin1String(c.name))->displayLabel(), c.label) << c.name;
        EXPECT_EQ(shapes(ds.get(), {"name_ch", "bossbirth"}), (QStringList{"name_ch=string/40/0", "bossbirth=date-time/0/0"}));
    }
}

TEST_F(ResultColumnsTest, AJoinedDecimalKeepsItsScale)
{
    orders();
    exec("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('A1', 'C1')");
    exec("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('B9', 'C1')");
    auto ds = open("select m.ord_m_id, d.qty, d.amount, d.ord_d_time from ORD_M m left join ORD_D d on d.ord_m_id = m.ord_m_id "
                   "order by m.ord_m_id");
    EXPECT_EQ(cells(ds.get(), {"ord_m_id", "qty", "amount", "ord_d_time"}), (QStringList{"A1|2|10.5|-", "B9|-|-|-"}));
    EXPECT_EQ(shapes(ds.get(), {"qty", "amount", "ord_d_time"}),
              (QStringList{"qty=decimal/18/4", "amount=decimal/18/4", "ord_d_time=date-time/0/0"}));
    ds->first();
    EXPECT_EQ(ds->fieldByName("amount")->asDecimal(), Decimal::fromRaw(105000));
}

// Aggregates, computed and passed-through columns: the same type over rows and over none.
TEST_F(ResultColumnsTest, AggregatesOverNoRowsAreNullAndTypedAsOverRows)
{
    const QString sql = QStringLiteral(
        "select count(*) as n, sum(o.amount) as total, sum(o.qty * 2) as doubled, max(o.ord_d_time) as latest, "
        "min(o.pds_name) as first_name, avg(o.qty) as mean, coalesce(max(o.price), 0) as top_price, max(p.ontime) as lead_days, "
        "count(o.cus_id) as named "
        "from ORD_D o left join PDS p on p.pds_id = o.pds_id where o.ord_m_id like '%1'");
    const QStringList names = {"n", "total", "doubled", "latest", "first_name", "mean", "top_price", "lead_days", "named"};
    const QStringList want = {"n=integer/0/0",      "total=float/0/0",      "doubled=float/0/0",
                              "latest=date-time/0/0", "first_name=string/60/0", "mean=float/0/0",
                              "top_price=decimal/18/4", "lead_days=integer/0/0", "named=integer/0/0"};
    orders();
    exec("UPDATE ORD_D SET ord_d_time = '2024-03-15 00:00:00', pds_name = '螺丝', price = 2.5 WHERE ord_m_id = 'A1'");
    exec("INSERT INTO PDS (pds_id, pds_name, ontime) VALUES ('P1', '螺丝', 7)");
    struct Case { const char *pattern; QString row; } cases[] = {
        {"%", "3|14.5|12|2024-03-15|螺丝|2|2.5|7|2"},
        {"none", "0|-|-|-|-|-|0|-|0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        auto ds = open(sql.arg(QLatin1String(c.pattern)));
        EXPECT_EQ(shapes(ds.get(), names), want);
        ASSERT_EQ(ds->recordCount(), 1);
        // the shortest text of each number, so a decimal and a float read alike
        QStringList got;
        ds->first();
        for (const QString &n : names) {
            Field *f = ds->fieldByName(n);
            if (f->isNull()) got << QStringLiteral("-");
            else if (f->dataType() == FieldType::DateTime) got << f->asDateTime().toString(QStringLiteral("yyyy-MM-dd"));
            else if (f->isNumeric()) got << QString::number(f->asFloat(), 'g', 12);
            else got << f->asString();
        }
        EXPECT_EQ(got, c.row.split(QLatin1Char('|')));
    }
}

// The columns of a common table expression joined in, and of a union whose second
// branch has no value for them: typed by the first branch, NULL where missing.
TEST_F(ResultColumnsTest, ColumnsOfAUnionAndACommonTableExpression)
{
    exec("INSERT INTO PDS (pds_id, save_qty, ord_qty) VALUES ('P1', 5, 1)");
    exec("INSERT INTO PDS (pds_id, save_qty) VALUES ('P2', 3)");
    exec("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty, qty_01) VALUES ('P1', 'S', '2024', 10, 2)");
    exec("INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('P9', 'S', '2024', 4)");
    const QString sql = QStringLiteral(
        "with s as (select pds_id, sum(coalesce(first_qty, 0) + coalesce(qty_01, 0)) as on_hand from STOCK where yy = '%1' group by pds_id) "
        "select p.pds_id, s.on_hand, p.save_qty, p.ord_qty from PDS p left join s on s.pds_id = p.pds_id "
        "union all select s.pds_id, s.on_hand, null, null from s where not exists (select 1 from PDS p where p.pds_id = s.pds_id) "
        "order by 1");
    const QStringList names = {"pds_id", "on_hand", "save_qty", "ord_qty"};
    const QStringList want = {"pds_id=string/50/0", "on_hand=float/0/0", "save_qty=float/0/0", "ord_qty=float/0/0"};
    struct Case { const char *year; QStringList rows; } cases[] = {
        {"2024", {"P1|12|5|1", "P2|-|3|-", "P9|4|-|-"}},
        {"1999", {"P1|-|5|1", "P2|-|3|-"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.year);
        auto ds = open(sql.arg(QLatin1String(c.year)));
        EXPECT_EQ(shapes(ds.get(), names), want);
        EXPECT_EQ(cells(ds.get(), names), c.rows);
    }
}

// What a window does with such a column: sorts it (NULLs first), filters it, sums it,
// and shows it in a grid (numbers to the right, a NULL as nothing).
TEST_F(ResultColumnsTest, JoinedNullsSortFilterSumAndShowAsNull)
{
    orders();
    customer();
    exec("INSERT INTO CUS (cus_id, cus_name, credit) VALUES ('NONE', '', 7.25)");
    auto ds = open(JoinedCustomer);
    ds->setSort(QStringLiteral("customer DESC"));
    EXPECT_EQ(cells(ds.get(), {"ord_m_id", "customer"}), (QStringList{"A1|甲公司", "A2|''", "A3|-"}));
    ds->setSort(QStringLiteral("customer ASC"));
    EXPECT_EQ(cells(ds.get(), {"ord_m_id", "customer"}), (QStringList{"A3|-", "A2|''", "A1|甲公司"}));
    double credit = 0;
    int counted = 0;
    for (ds->first(); !ds->eof(); ds->next())
        if (!ds->fieldByName("credit")->isNull()) {
            credit += ds->fieldByName("credit")->asFloat();
            ++counted;
        }
    EXPECT_EQ(counted, 1);
    EXPECT_DOUBLE_EQ(credit, 7.25);
    ds->setFilter(QStringLiteral("customer = ''"));
    ds->setFiltered(true);
    EXPECT_EQ(cells(ds.get(), {"ord_m_id"}), QStringList{"A2"});
    ds->setFiltered(false);

    // the grid over the joined columns, with no customer on file
    exec("DELETE FROM CUS");
    auto none = open(JoinedCustomer);
    DataSource src(nullptr, none.get());
    DataSetModel model;
    model.setSource(&src);
    QVector<DataSetModel::Column> columns;
    for (const char *name : {"credit", "customer", "bossbirth"}) {
        DataSetModel::Column c;
        c.field = QLatin1String(name);
        columns.append(c);
    }
    model.setColumns(columns);
    ASSERT_EQ(model.rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(model.data(model.index(r, c), Qt::DisplayRole).toString(), QString()) << r << c;
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

} // namespace
