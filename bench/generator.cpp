/*
 * Fills a newly created set of books with synthetic but repeatable data: code tables, customers
 * and suppliers, clerks, bills of materials, two years of documents, yearly stock and the product
 * master. Gen::run sizes every table from the scale, then calls codes, partners, users, boms,
 * documents, stock and products in that order inside one transaction, so a failure leaves no
 * generated rows behind. The order matters: users copies the administrator rows made just before,
 * the document families add up stock movements and open quantities that stock and products later
 * write out, and the merge, production and waste records point at order, dispatch and inspection
 * ids gathered earlier. Every random value comes from one mt19937_64 stream seeded from the
 * options, and every insert goes through Bulk, which batches rows into multi-row statements and
 * counts them into the summary.
 */
#include "generator.h"

#include <QSet>

#include <books.h>
#include <db/errors.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>

namespace bench {

// Rounds base times scale to the nearest integer and never returns less than minimum; e.g.
// scaled(100000, 0.1, 50) gives 10000, while scaled(100000, 0.0001, 50) gives 10, which is raised
// to 50.
int scaled(double base, double scale, int minimum) { return std::max(minimum, int(std::lround(base * scale))); }
// Takes a zero-based index and gives a one-based code padded to six digits: index 0 becomes
// P000001 and index 41 becomes P000042; past 999999 the number simply grows longer.
QString productCode(int i) { return QStringLiteral("P%1").arg(i + 1, 6, 10, QLatin1Char('0')); }
// The same scheme with five digits for customers (C00001) and suppliers (M00001), and with four
// digits for employees (E0001).
QString customerCode(int i) { return QStringLiteral("C%1").arg(i + 1, 5, 10, QLatin1Char('0')); }
QString supplierCode(int i) { return QStringLiteral("M%1").arg(i + 1, 5, 10, QLatin1Char('0')); }
QString employeeCode(int i) { return QStringLiteral("E%1").arg(i + 1, 4, 10, QLatin1Char('0')); }
// The user id of the first administrator; it is also written into every post_man and key_man
// column, and users() copies its password and rights.
QString benchUser() { return QStringLiteral("BENCH"); }
QString benchPassword() { return QStringLiteral("bench-pass"); }

namespace {

// Rows of one table gathered into multi-row INSERTs with bound values, one prepared
// statement for the full batch size.
class Bulk {
public:
    // The counter is borrowed rather than owned and must outlive the Bulk; full_ is bound to the
    // connection here, but it is only prepared once the first full batch is flushed.
    Bulk(QSqlDatabase db, const QString &table, const QStringList &cols, qint64 *counter)
        : db_(db), table_(table), cols_(cols), counter_(counter), full_(db)
    {
        // both engines take well over 30,000 bound values in one statement
        rowsPer_ = std::clamp(30000 / int(cols.size()), 1, 250);
    }
    // The default destructor does not flush, so any rows still in the buffer are dropped; every
    // caller ends with an explicit flush().
    ~Bulk() = default;
    // Buffers one row, whose values must match the column list in order and count (checked only in
    // debug builds), and sends the batch once rowsPer_ rows have gathered.
    void add(const QVariantList &row)
    {
        Q_ASSERT(row.size() == cols_.size());
        buf_ += row;
        if (buf_.size() >= rowsPer_ * cols_.size()) flush();
    }
    void flush()
    {
        // The buffer always holds whole rows, so this division is exact; if the buffer is empty,
        // flush does nothing.
        const int rows = int(buf_.size() / cols_.size());
        if (rows == 0) return;
        QSqlQuery partial(db_);
        QSqlQuery *q = &full_;
        // Full batches reuse the single statement that was prepared once; the shorter tail
        // prepares a new statement sized to its own row count each time it is flushed.
        if (rows == rowsPer_) {
            if (!prepared_) {
                if (!full_.prepare(sqlFor(rows))) throw DbError(table_ + QStringLiteral(": ") + full_.lastError().text());
                prepared_ = true;
            }
        } else {
            if (!partial.prepare(sqlFor(rows))) throw DbError(table_ + QStringLiteral(": ") + partial.lastError().text());
            q = &partial;
        }
        // Binds by position, row after row, which matches the way sqlFor lays out its
        // placeholders: value i fills the i-th question mark.
        for (int i = 0; i < buf_.size(); ++i) q->bindValue(i, buf_[i]);
        // A failed exec throws with the table name and keeps the buffer as it was; Gen::run then
        // rolls back the whole transaction.
        if (!q->exec()) throw DbError(table_ + QStringLiteral(": ") + q->lastError().text());
        *counter_ += rows;
        buf_.clear();
    }

private:
    // Builds one placeholder group per row; for columns a,b and two rows on table T it gives
    // "INSERT INTO T (a,b) VALUES (?,?),(?,?)".
    QString sqlFor(int rows) const
    {
        QString one = QStringLiteral("(") + QStringList(QVector<QString>(cols_.size(), QStringLiteral("?"))).join(QLatin1Char(',')) + QStringLiteral(")");
        QStringList all(QVector<QString>(rows, one));
        return QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" (") + cols_.join(QLatin1Char(',')) + QStringLiteral(") VALUES ") + all.join(QLatin1Char(','));
    }
    QSqlDatabase db_;
    QString table_;
    QStringList cols_;
    // Each flushed row adds one to this counter, which for Gen is the summary's total row count.
    qint64 *counter_;
    QSqlQuery full_;
    // Whether full_ already holds the statement for rowsPer_ rows.
    bool prepared_ = false;
    // Set in the constructor to 30000 divided by the column count, clamped to 1..250: 8 columns
    // give 3750, clamped to 250, and only a list of more than 120 columns gets fewer than 250 rows
    // per batch.
    int rowsPer_ = 1;
    QVariantList buf_;
};

// Splits a comma list into column names, skipping empty parts so a trailing comma is harmless; the
// lists carry no spaces, since a space would be kept in the name.
QStringList cols(const char *list) { return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts); }

// Pools of UTF-8 text that pick() draws from at random to build product names, addresses, cities
// and person names.
const char *const kNames[] = {"支架", "螺丝", "钢板", "轴承", "齿轮", "外壳", "面板", "电机", "弹簧", "垫圈", "螺母", "铜管", "线束", "底座", "端盖"};
const char *const kSpecs[] = {"A型", "B型", "C型", "加强型", "标准型", "小号", "中号", "大号"};
const char *const kCities[] = {"上海", "北京", "广州", "深圳", "苏州", "杭州", "宁波", "天津", "重庆", "成都"};
const char *const kSurnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
const char *const kGiven[] = {"伟", "芳", "娜", "敏", "静", "强", "磊", "军", "洋", "勇", "艳", "杰"};

// Holds the generator's sizes, the per-product tallies built up while documents are written, and
// the keys that later documents refer to; one Gen serves one run().
class Gen {
public:
    // The stream is seeded from the options only, so the same seed and scale repeat the same data
    // for the same sequence of calls on the same build.
    Gen(Connection *conn, const GenOptions &o) : conn_(conn), db_(conn->database()), o_(o), rng_(o.seed) {}

    GenSummary run();

private:
    // ---- randomness, always from the one seeded stream
    int rnd(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Draws from the half-open range [lo, hi); money() then rounds the draw to the cent.
    double rndD(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    double money(double lo, double hi) { return cents(rndD(lo, hi)); }
    // values as the program stores them: amounts to the cent, other figures to four places
    // (a window that writes a row back finds it by the values it read)
    static double cents(double v) { return std::round(v * 100) / 100; }
    // Rounds to four decimal places; e.g. 0.031249 becomes 0.0312.
    static double places4(double v) { return std::round(v * 10000) / 10000; }
    // N comes from the array's own length, so any of the fixed pools can be passed and every
    // element is equally likely.
    template <class T, size_t N> QString pick(const T (&a)[N]) { return QString::fromUtf8(a[rnd(0, int(N) - 1)]); }

    // Each table's Bulk counts into summary_.rows, so the summary's total covers every table this
    // generator writes.
    Bulk bulk(const char *table, const char *columns) { return Bulk(db_, QString::fromLatin1(table), cols(columns), &summary_.rows); }
    // Every generated date is stored at 09:00 in the text form that Connection::dateText produces.
    static QString dt(const QDate &d) { return Connection::dateText(QDateTime(d, QTime(9, 0))); }

    // ---- the firm's codes
    QString loc(int i) const { return QStringLiteral("S%1").arg(i + 1, 2, 10, QLatin1Char('0')); }
    // Units, departments, classes and routing steps follow the same pattern: unit(0) is U01,
    // proc(29) is R030.
    QString unit(int i) const { return QStringLiteral("U%1").arg(i + 1, 2, 10, QLatin1Char('0')); }
    QString dep(int i) const { return QStringLiteral("D%1").arg(i + 1, 2, 10, QLatin1Char('0')); }
    QString glo(int i) const { return QStringLiteral("G%1").arg(i + 1, 2, 10, QLatin1Char('0')); }
    QString proc(int i) const { return QStringLiteral("R%1").arg(i + 1, 3, 10, QLatin1Char('0')); }
    // Any index maps to one of the three currencies created in codes(); cur(0) is the home
    // currency used by most documents.
    QString cur(int i) const { static const char *c[] = {"RMB", "USD", "EUR"}; return QString::fromLatin1(c[i % 3]); }
    // An employee chosen at random from those written in codes().
    QString emp() { return employeeCode(rnd(0, nEmp_ - 1)); }

    // products: finished goods first, then semi-finished parts, then bought materials
    bool made(int p) const { return p < nFinished_ + nSemi_; }
    // Finished products 2, 5, 8 and so on get one-level bills.
    static bool oneLevel(int finished) { return finished % 3 == 2; }
    int anyProduct() { return rnd(0, nP_ - 1); }
    int madeProduct() { return rnd(0, nFinished_ + nSemi_ - 1); }
    int boughtProduct() { return rnd(nFinished_ + nSemi_, nP_ - 1); }
    // A product's two locations are (p) mod 5 and (p+1) mod 5, so they always differ; product 4
    // uses S05 and S01.
    int slotOf(int p, int slot) const { return (p + slot) % nLoc_; }

    // stock movements per product, its two locations, two years, twelve months in and out
    float &move(int p, int slot, const QDate &d, bool out)
    {
        // The layout is product, then slot, then year, then 24 months (ins 0..11, outs 12..23);
        // product 3, slot 1, second year, May out gives ((3*2+1)*2+1)*24+4+12 = 376. The date must
        // fall within firstYear() or the year after, or the index runs past the vector.
        const size_t i = ((size_t(p) * 2 + slot) * 2 + (d.year() - firstYear())) * 24 + (d.month() - 1) + (out ? 12 : 0);
        return moves_[i];
    }

    void codes();
    void partners();
    void users();
    void boms();
    void documents();
    void stock();
    void products();

    // A document family: headers spread evenly over the two years, numbered as the
    // windows number them (date and a four-digit sequence), each with a few lines.
    struct Doc {
        // The date followed by a four-digit sequence within that date, e.g. the second document on
        // a day gets sequence 0002.
        QString id;
        QDate date;
        // The header's position in its family, counted from 0; headers use it to cycle through
        // customers, suppliers and departments.
        int index = 0;
        int partner = 0;
    };
    void family(const char *mTable, const char *mCols, const char *dTable, const char *dCols, int headers, int minLines,
                int maxLines, const std::function<QVariantList(const Doc &)> &header,
                const std::function<QVariantList(const Doc &, int)> &line);
    // The five values that end every document header, matching the
    // post,post_man,post_date,key_man,key_date columns that close each header's column list; the
    // row is stamped as posted by the bench user on the document's own date.
    QVariantList posted(const Doc &d) { return {QStringLiteral("1"), benchUser(), dt(d.date), benchUser(), dt(d.date)}; }

    Connection *conn_;
    QSqlDatabase db_;
    GenOptions o_;
    std::mt19937_64 rng_;
    GenSummary summary_;
    // Set by run() from the scale before anything is generated; every pick of a product, customer,
    // supplier or employee stays below these counts.
    int nP_ = 0, nFinished_ = 0, nSemi_ = 0, nCus_ = 0, nMak_ = 0, nEmp_ = 0;
    // Fixed sizes of the code tables; codes() reads name arrays with exactly 10 units, 5 locations
    // and 10 departments, so those counts cannot grow without longer arrays.
    const int nLoc_ = 5, nUni_ = 10, nDep_ = 10, nGlo_ = 20, nProc_ = 30;
    // Monthly ins and outs per product and location, indexed by move(); documents() fills it,
    // stock() reads it and then frees it.
    std::vector<float> moves_;
    // Per product, what is still open on sales orders, purchases, work orders and material issues;
    // products() writes them into the product master.
    std::vector<double> ordQty_, purQty_, makQty_, preQty_;
    // Each product's one name and unit, reused by every document line so that lines agree with the
    // product master.
    std::vector<QString> pname_;
    std::vector<int> puni_;
    // the keys later documents point at: orders merged, dispatches reported on, inspections with waste
    std::vector<QString> orders_, dispatches_, inspections_;
};

GenSummary Gen::run()
{
    const double s = o_.scale;
    // At scale 0.1 this gives 10000 products, 500 finished, 1500 semi-finished, 2000 customers,
    // 500 suppliers and 50 employees; at scale 0.0001 the floors give 50, 2, 7, 10, 5 and 10.
    nP_ = scaled(100000, s, 50);
    nFinished_ = std::max(2, nP_ / 20);
    nSemi_ = std::max(3, nP_ * 3 / 20);
    nCus_ = scaled(20000, s, 10);
    nMak_ = scaled(5000, s, 5);
    nEmp_ = scaled(500, s, 10);
    summary_.products = nP_;
    summary_.customers = nCus_;
    summary_.suppliers = nMak_;
    summary_.employees = nEmp_;
    // Ninety-six floats per product: two locations times two years times 24 months.
    moves_.assign(size_t(nP_) * 2 * 2 * 24, 0.f);
    ordQty_.assign(nP_, 0);
    purQty_.assign(nP_, 0);
    makQty_.assign(nP_, 0);
    preQty_.assign(nP_, 0);
    pname_.resize(nP_);
    puni_.resize(nP_);
    for (int p = 0; p < nP_; ++p) {
        // The p mod 997 suffix means names repeat across products and are not unique keys.
        pname_[p] = pick(kNames) + pick(kSpecs) + QString::number(p % 997);
        puni_[p] = rnd(0, nUni_ - 1);
    }

    if (conn_->driver() == Driver::SQLite) {
        // the generator's own connection: a crash loses only a half-made set of books
        QSqlQuery(db_).exec(QStringLiteral("PRAGMA synchronous=OFF"));
    }
    // the first administrator's hash serves every generated user
    AddFirstAdministrator(conn_, benchUser(), benchPassword());
    // Everything from here to products() is one transaction; any exception rolls it back and is
    // passed on to the caller.
    conn_->beginTrans();
    try {
        codes();
        partners();
        users();
        boms();
        // Documents must come before stock and products, because they fill the movement table and
        // the open quantities those two steps write.
        documents();
        stock();
        products();
        conn_->commitTrans();
    } catch (...) {
        conn_->rollbackTrans();
        throw;
    }
    // ANALYZE runs after the commit on either engine so that the planner's statistics reflect the
    // new rows.
    if (conn_->driver() == Driver::PostgreSQL) QSqlQuery(db_).exec(QStringLiteral("ANALYZE"));
    else QSqlQuery(db_).exec(QStringLiteral("ANALYZE"));
    return summary_;
}

// Writes the small code tables that every later row refers to; each table's Bulk lives in its own
// block and is flushed before the block ends.
void Gen::codes()
{
    {
        auto b = bulk("UNI", "uni_id,name1,name2,rate");
        const char *names[] = {"个", "公斤", "米", "箱", "套", "件", "卷", "张", "吨", "升"};
        for (int i = 0; i < nUni_; ++i) b.add({unit(i), QString::fromUtf8(names[i]), QStringLiteral("pcs"), 1.0});
        b.flush();
    }
    {
        auto b = bulk("STK", "stk_id,stk_name,emp_id,address");
        const char *names[] = {"成品仓", "原料仓", "半成品仓", "退货仓", "外协仓"};
        // Location keepers are employees E0001 to E0005, which always exist because run() never
        // makes fewer than 10 employees.
        for (int i = 0; i < nLoc_; ++i) b.add({loc(i), QString::fromUtf8(names[i]), employeeCode(i), pick(kCities)});
        b.flush();
    }
    {
        auto b = bulk("DEP", "dep_id,dep_name,address,memo");
        const char *names[] = {"冲压", "装配", "喷涂", "焊接", "机加", "品检", "采购", "业务", "仓储", "财务"};
        for (int i = 0; i < nDep_; ++i) b.add({dep(i), QString::fromUtf8(names[i]), pick(kCities), QString()});
        b.flush();
    }
    {
        auto b = bulk("GLO", "glo_id,name1,name2");
        for (int i = 0; i < nGlo_; ++i) b.add({glo(i), QStringLiteral("类别%1").arg(i + 1), QStringLiteral("class %1").arg(i + 1)});
        b.flush();
    }
    {
        auto b = bulk("PROCESS", "process_id,process_name,dep_id,memo");
        const char *names[] = {"下料", "冲孔", "折弯", "焊接", "打磨", "喷涂", "组装", "检验", "包装", "攻牙"};
        // Thirty steps reuse ten names with a round number: i = 13 gives the fourth name followed
        // by 2, in department D04.
        for (int i = 0; i < nProc_; ++i) b.add({proc(i), QString::fromUtf8(names[i % 10]) + QString::number(i / 10 + 1), dep(i % nDep_), QStringLiteral("按图加工")});
        b.flush();
    }
    {
        auto b = bulk("CUR", "cur_id,cur_name,cur1,cur2,post");
        // The home currency at rate 1, plus two foreign ones with their two rates.
        b.add({cur(0), QStringLiteral("人民币"), 1.0, 1.0, QStringLiteral("1")});
        b.add({cur(1), QStringLiteral("美元"), 7.1, 7.2, QStringLiteral("1")});
        b.add({cur(2), QStringLiteral("欧元"), 7.8, 7.9, QStringLiteral("1")});
        b.flush();
    }
    {
        auto b = bulk("SEN", "sen_id,name1");
        for (int i = 0; i < 5; ++i) b.add({QStringLiteral("T%1").arg(i + 1), QStringLiteral("付款条件%1").arg(i + 1)});
        b.flush();
    }
    {
        auto b = bulk("MOU", "mou_id,mou_name,remark");
        for (int i = 0; i < 10; ++i) b.add({QStringLiteral("MO%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("模具%1").arg(i + 1), QString()});
        b.flush();
    }
    {
        auto b = bulk("BNK", "bnk_id,bnk_name");
        const char *names[] = {"工商银行", "建设银行", "农业银行", "中国银行", "招商银行"};
        for (int i = 0; i < 5; ++i) b.add({QStringLiteral("B%1").arg(i + 1), QString::fromUtf8(names[i])});
        b.flush();
    }
    {
        auto b = bulk("COM", "com_id,com_name,name_ch,tel_1,boss,post");
        b.add({QStringLiteral("01"), QStringLiteral("昆维制造"), QStringLiteral("昆维制造有限公司"), QStringLiteral("021-55550000"), QStringLiteral("张伟"), QStringLiteral("1")});
        b.flush();
    }
    {
        // every other employee paid by the piece
        auto b = bulk("EMP", "emp_id,name_ch,name_en,sex,birth,tel_1,mobile,address,price,dep_id,duty,come,month_in,post,style,hour_p,hour_m");
        // Even indexes get the second style and odd indexes the first, and hourly rates cycle
        // through 10 values; e.g. employee index 7 gets hour_p 32 and hour_m 27.
        for (int i = 0; i < nEmp_; ++i)
            b.add({employeeCode(i), pick(kSurnames) + pick(kGiven) + pick(kGiven), QStringLiteral("emp%1").arg(i + 1),
                   rnd(0, 1) ? QStringLiteral("男") : QStringLiteral("女"), dt(QDate(1970 + rnd(0, 30), rnd(1, 12), rnd(1, 28))),
                   QStringLiteral("021-%1").arg(rnd(10000000, 99999999)), QStringLiteral("139%1").arg(rnd(10000000, 99999999)),
                   pick(kCities) + QStringLiteral("市人民路%1号").arg(rnd(1, 999)), QStringLiteral("A"), dep(i % nDep_),
                   QStringLiteral("职员"), dt(QDate(2015 + rnd(0, 9), rnd(1, 12), rnd(1, 28))), money(4000, 20000), QStringLiteral("1"),
                   i % 2 ? QStringLiteral("计件") : QStringLiteral("计时"), 25.0 + i % 10, 20.0 + i % 10});
        b.flush();
    }
}

// Customers and suppliers, with the employee, currency, credit and class columns filled from the
// codes written before.
void Gen::partners()
{
    {
        auto b = bulk("CUS", "cus_id,cus_name,style,name_ch,add_ch1,add_ch2,country,city,tel_1,fax_1,email_1,boss,contact_1,"
                             "emp_id,cur_id,credit,glo,grade,prc_grade,pay_day,close_day,tax,last_date,post,post_man,post_date,key_man,key_date");
        // About one customer in ten trades in the second currency; the credit is a multiple of
        // 1000 between 10000 and 500000, and the class cycles through the 20 classes.
        for (int i = 0; i < nCus_; ++i) {
            const QString city = pick(kCities);
            b.add({customerCode(i), city + QStringLiteral("客户%1").arg(i + 1), QStringLiteral("客户"),
                   city + QStringLiteral("市第%1贸易有限公司").arg(i + 1), city + QStringLiteral("市工业路%1号").arg(rnd(1, 999)),
                   city + QStringLiteral("市工业路%1号").arg(rnd(1, 999)), QStringLiteral("中国"), city,
                   QStringLiteral("0%1").arg(rnd(100000000, 999999999)), QStringLiteral("0%1").arg(rnd(100000000, 999999999)),
                   QStringLiteral("sales%1@example.com").arg(i + 1), pick(kSurnames) + pick(kGiven), pick(kSurnames) + pick(kGiven),
                   emp(), cur(rnd(0, 9) == 0 ? 1 : 0), double(rnd(10, 500) * 1000), glo(i % nGlo_), QStringLiteral("A"),
                   QStringLiteral("1"), QStringLiteral("1"), rnd(1, 28), 0.13, dt(QDate(2026, rnd(1, 11), rnd(1, 28))),
                   QStringLiteral("1"), benchUser(), dt(QDate(2024, 1, 1)), benchUser(), dt(QDate(2024, 1, 1))});
        }
        b.flush();
    }
    {
        auto b = bulk("MAK", "mak_id,mak_name,style,pur_mak,name_ch,add_ch1,country,city,tel_1,fax_1,email_1,contact_1,boss,"
                             "emp_id,cur_id,credit,glo,grade,tax,post,post_man,post_date,key_man,key_date");
        // Every fifth supplier (indexes 0, 5, 10 and so on) carries the same pur_mak mark that
        // made products carry; the rest carry the bought mark.
        for (int i = 0; i < nMak_; ++i) {
            const QString city = pick(kCities);
            b.add({supplierCode(i), city + QStringLiteral("厂商%1").arg(i + 1), QStringLiteral("厂商"),
                   i % 5 == 0 ? QStringLiteral("制") : QStringLiteral("购"), city + QStringLiteral("市第%1五金厂").arg(i + 1),
                   city + QStringLiteral("市开发区%1号").arg(rnd(1, 999)), QStringLiteral("中国"), city,
                   QStringLiteral("0%1").arg(rnd(100000000, 999999999)), QStringLiteral("0%1").arg(rnd(100000000, 999999999)),
                   QStringLiteral("buy%1@example.com").arg(i + 1), pick(kSurnames) + pick(kGiven), pick(kSurnames) + pick(kGiven),
                   emp(), cur(0), double(rnd(10, 500) * 1000), glo(i % nGlo_), QStringLiteral("A"), 0.13, QStringLiteral("1"),
                   benchUser(), dt(QDate(2024, 1, 1)), benchUser(), dt(QDate(2024, 1, 1))});
        }
        b.flush();
    }
}

// Makes up to 50 clerks (never more than there are employees) by copying the bench user's rows, so
// every clerk shares the same password and rights.
void Gen::users()
{
    // fifty clerks with the rights of the first administrator, each with its own employee
    QSqlQuery q(db_);
    const int users = std::min(50, nEmp_);
    for (int i = 0; i < users; ++i) {
        // Clerk ids run from U001 to U050.
        const QString id = QStringLiteral("U%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        // The statement is prepared again on each pass because the same query object alternates
        // between two inserts; if no PAS_M row matches, the SELECT yields nothing and no error is
        // raised.
        q.prepare(QStringLiteral("INSERT INTO PAS_M (pas_m_id, emp_id, pass, remark, key_man, key_date, post) "
                                 "SELECT ?, ?, pass, ?, key_man, key_date, post FROM PAS_M WHERE pas_m_id = ?"));
        q.addBindValue(id);
        q.addBindValue(employeeCode(i));
        q.addBindValue(QStringLiteral("职员"));
        q.addBindValue(benchUser());
        if (!q.exec()) throw DbError(q.lastError().text());
        q.prepare(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, fun_name, enable, a, m, d, p, f, cost, prc, agree, cancel, other, share, reagree) "
                                 "SELECT ?, fun_id, fun_name, enable, a, m, d, p, f, cost, prc, agree, cancel, other, share, reagree FROM PAS_D WHERE pas_m_id = ?"));
        q.addBindValue(id);
        q.addBindValue(benchUser());
        if (!q.exec()) throw DbError(q.lastError().text());
    }
    // The administrator itself is tied to employee E0001, the same employee as clerk U001.
    q.prepare(QStringLiteral("UPDATE PAS_M SET emp_id = ? WHERE pas_m_id = ?"));
    q.addBindValue(employeeCode(0));
    q.addBindValue(benchUser());
    if (!q.exec()) throw DbError(q.lastError().text());
}

// Bills are written only for finished and semi-finished products, parent in bom_id and component
// in pds_id; a made component has no supplier, and a bought one gets supplier c mod nMak_.
void Gen::boms()
{
    // two levels: a finished product takes semi-finished parts and materials, a
    // semi-finished part takes materials; every third finished product takes materials
    // only (one level), so its order runs from requirement through dispatch to issue;
    // each line has one to three routing steps
    auto bom = bulk("BOM", "bom_id,pds_id,qty,lost,remark,uni_id,pur_mak,mak_id");
    auto bomd = bulk("BOM_D", "pds_id,bom_id,process_id,process_name,dep_id,memo,sort,price");
    for (int p = 0; p < nFinished_ + nSemi_; ++p) {
        // This is the number of draws, not of lines: a component drawn twice is skipped, so a bill
        // can end up with fewer than three lines.
        const int lines = rnd(3, 8);
        QSet<int> taken;   // a component appears once in its parent's bill
        const bool twoLevels = p < nFinished_ && !oneLevel(p);
        for (int l = 0; l < lines; ++l) {
            // For two-level parents roughly one draw in three picks a semi-finished part;
            // semi-finished parents and one-level finished parents only ever take bought
            // materials.
            const int c = twoLevels && rnd(0, 2) == 0 ? rnd(nFinished_, nFinished_ + nSemi_ - 1) : boughtProduct();
            if (taken.contains(c)) continue;
            taken.insert(c);
            bom.add({productCode(p), productCode(c), double(rnd(1, 20)), places4(rndD(0, 0.05)), QString(), unit(puni_[c]),
                     made(c) ? QStringLiteral("制") : QStringLiteral("购"), made(c) ? QVariant() : QVariant(supplierCode(c % nMak_))});
            // Routing rows are keyed by parent and component, with sort numbers 1 to 3 in order.
            const int steps = rnd(1, 3);
            for (int st = 0; st < steps; ++st) {
                const int pr = rnd(0, nProc_ - 1);
                bomd.add({productCode(p), productCode(c), proc(pr), QStringLiteral("工序%1").arg(pr + 1), dep(pr % nDep_),
                          QStringLiteral("按图加工"), st + 1, money(0.5, 20)});
            }
        }
    }
    // Both batchers send full batches during the loop, so BOM and BOM_D rows reach the database
    // interleaved; these final flushes send only the tails.
    bom.flush();
    bomd.flush();
}

// Writes one header and minLines..maxLines lines (inclusive) per document into a header and line
// table pair; the header callback always runs before that document's lines, so callbacks that
// record ids can rely on this. Only line rows are counted as document lines.
void Gen::family(const char *mTable, const char *mCols, const char *dTable, const char *dCols, int headers, int minLines,
                 int maxLines, const std::function<QVariantList(const Doc &)> &header,
                 const std::function<QVariantList(const Doc &, int)> &line)
{
    auto m = bulk(mTable, mCols);
    auto d = bulk(dTable, dCols);
    // Dates run from January 2 of the first year to December 10 of the next year; no date from a
    // header reaches the end of that span.
    const QDate start(firstYear(), 1, 2);
    const int days = int(start.daysTo(QDate(firstYear() + 1, 12, 10)));
    QDate last;
    int seq = 0;
    for (int h = 0; h < headers; ++h) {
        Doc doc;
        // Integer spread of headers over the days; the product is widened to 64 bits because
        // headers times roughly 700 days overflows an int at large scales. With 3 headers over D
        // days the offsets are 0, D/3 and 2D/3.
        doc.date = start.addDays(qint64(h) * days / headers);
        // Dates never decrease as h grows, so headers sharing a day are consecutive and get 1, 2,
        // 3 and so on; the count starts again at 1 on each new date, which keeps ids unique within
        // the family.
        seq = doc.date == last ? seq + 1 : 1;
        last = doc.date;
        doc.id = doc.date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(seq, 4, 10, QLatin1Char('0'));
        doc.index = h;
        m.add(header(doc));
        const int lines = rnd(minLines, maxLines);
        for (int l = 0; l < lines; ++l) {
            d.add(line(doc, l));
            ++summary_.documentLines;
        }
    }
    m.flush();
    d.flush();
}

// Writes every document family in dependency order, so orders, dispatches and inspections exist
// before the merges, records and waste that refer to them.
void Gen::documents()
{
    const double s = o_.scale;
    const QString one = QStringLiteral("1");
    // Appends the posted stamp to a header's own values; each family's header list plus these five
    // must match its header column list.
    auto H = [this](std::initializer_list<QVariant> head, const Doc &d) {
        QVariantList l(head);
        l += posted(d);
        return l;
    };
    // quotations
    family("QTO_M", "qto_m_id,qto_m_time,cus_id,emp_id,cur_id,remark,post,post_man,post_date,key_man,key_date",
           "QTO_D", "qto_m_id,pds_id,pds_name,uni_id,qty,price,amount,remark", scaled(8000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, dt(d.date), customerCode(rnd(0, nCus_ - 1)), emp(), cur(0), QString()}, d); },
           [&](const Doc &d, int) {
               // Quotations move no stock and change no tallies; the line amount is the quantity
               // times the price, rounded to the cent.
               const int p = anyProduct();
               const double q = rnd(1, 500), pr = money(1, 900);
               return QVariantList{d.id, productCode(p), pname_[p], unit(puni_[p]), q, pr, cents(q * pr), QString()};
           });
    // sales orders: what is not shipped yet stands as the product's ordered quantity
    family("ORD_M", "ord_m_id,ord_m_time,cus_id,emp_id,cur_id,remark,post,post_man,post_date,key_man,key_date",
           "ORD_D", "ord_m_id,pds_id,pds_name,uni_id,qty,price,amount,ord_d_time,i_o_qty,shengyu_qty,cus_id,ord_m_time,post",
           scaled(40000, s), 3, 7,
           [&](const Doc &d) {
               // Every order id is kept so that merges can point at real orders.
               orders_.push_back(d.id);
               return H({d.id, dt(d.date), customerCode(d.index % nCus_), emp(), cur(0), QString()}, d);
           },
           [&](const Doc &d, int) {
               // About half the lines are finished goods and the rest are any product.
               const int p = rnd(0, 1) ? rnd(0, nFinished_ - 1) : anyProduct();
               const double q = rnd(1, 500), pr = money(1, 900);
               // Orders from the first year are fully shipped; second-year lines are partly
               // shipped, e.g. q = 200 with a draw of 0.37 ships 74 and leaves 126 open on the
               // product.
               const double shipped = d.date.year() == firstYear() ? q : std::floor(q * rndD(0, 1));
               ordQty_[p] += q - shipped;
               return QVariantList{d.id, productCode(p), pname_[p], unit(puni_[p]), q, pr, cents(q * pr), dt(d.date.addDays(30)), shipped,
                                   q - shipped, customerCode(d.index % nCus_), dt(d.date), one};
           });
    // material needs
    family("NED_M", "ned_m_id,ned_m_time,cur_id,emp_id,remark,post,post_man,post_date,key_man,key_date",
           "NED_D", "ned_m_id,pds_id,mak_id,ned_d_time,uni_id,qty,cur_id,price,can_qty,shengyu_qty,pds_name",
           scaled(20000, s), 3, 7, [&](const Doc &d) { return H({d.id, dt(d.date), cur(0), emp(), QString()}, d); },
           [&](const Doc &d, int) {
               // Needs are for bought materials only, with each material tied to supplier p mod
               // nMak_ and due seven days later; their can and open quantities are zero.
               const int p = boughtProduct();
               const double q = rnd(10, 2000);
               return QVariantList{d.id, productCode(p), supplierCode(p % nMak_), dt(d.date.addDays(7)), unit(puni_[p]), q, cur(0),
                                   money(0.5, 200), 0.0, 0.0, pname_[p]};
           });
    // purchases: what is not received yet stands as the product's quantity on order
    family("PUR_M", "pur_m_id,pur_m_time,cur_id,mak_id,emp_id,remark,post,post_man,post_date,key_man,key_date",
           "PUR_D", "pur_m_id,pds_id,pds_name,pur_d_time,uni_id,price,qty,i_i_qty,shengyu_qty,amount,mak_id,pur_m_time,post",
           scaled(24000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, dt(d.date), cur(0), supplierCode(d.index % nMak_), emp(), QString()}, d); },
           [&](const Doc &d, int) {
               const int p = boughtProduct();
               const double q = rnd(10, 2000), pr = money(0.5, 200);
               // Handled the same way as orders: first-year purchases are fully received,
               // second-year ones partly, and the rest is added to the product's quantity on
               // order.
               const double got = d.date.year() == firstYear() ? q : std::floor(q * rndD(0, 1));
               purQty_[p] += q - got;
               return QVariantList{d.id, productCode(p), pname_[p], dt(d.date.addDays(14)), unit(puni_[p]), pr, q, got, q - got, cents(q * pr),
                                   supplierCode(d.index % nMak_), dt(d.date), one};
           });
    // receipts of purchases: stock in
    family("I_I_M", "i_i_m_id,style,i_i_m_time,cur_id,mak_id,emp_id,remark,post,post_man,post_date,key_man,key_date",
           "I_I_D", "i_i_m_id,pds_id,pds_name,uni_id,stk_id,pur_d_qty,qty,already_qty,shengyu_qty,price,amount",
           scaled(20000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, QStringLiteral("采购"), dt(d.date), cur(0), supplierCode(d.index % nMak_), emp(), QString()}, d); },
           [&](const Doc &d, int l) {
               // Receipts alternate between the product's two locations by line number, and the
               // quantity is added to that location's in-month.
               const int p = boughtProduct(), slot = l % 2;
               const double q = rnd(100, 3000), pr = money(0.5, 200);
               move(p, slot, d.date, false) += q;
               return QVariantList{d.id, productCode(p), pname_[p], unit(puni_[p]), loc(slotOf(p, slot)), q, q, q, 0.0, pr, cents(q * pr)};
           });
    // returns to suppliers: stock out
    family("O_I_M", "o_i_m_id,o_i_m_time,mak_id,emp_id,cur_id,remark,post,post_man,post_date,key_man,key_date",
           "O_I_D", "o_i_m_id,pds_id,pds_name,uni_id,stk_id,price,amount,i_i_d_qty,qty", scaled(2000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, dt(d.date), supplierCode(d.index % nMak_), emp(), cur(0), QString()}, d); },
           [&](const Doc &d, int l) {
               const int p = boughtProduct(), slot = l % 2;
               const double q = rnd(1, 20), pr = money(0.5, 200);
               move(p, slot, d.date, true) += q;
               // Returns are small quantities (1 to 20) taken out of the location they were
               // received at; the receipt quantity is written as ten times the returned quantity.
               return QVariantList{d.id, productCode(p), pname_[p], unit(puni_[p]), loc(slotOf(p, slot)), pr, cents(q * pr), q * 10, q};
           });
    // work orders: what is not finished yet stands as the product's quantity in production
    family("PAIGONG_M", "pur_m_id,pur_m_time,cur_id,dep_id,emp_id,remark,post,post_man,post_date,key_man,key_date",
           "PAIGONG_D", "pur_m_id,pds_id,pds_name,uni_id,pur_d_time,pro_id,sort,dep_id,price,qty,i_i_p_qty,shengyu_qty",
           scaled(10000, s), 4, 8,
           [&](const Doc &d) {
               // Every work order id is kept for the production records that follow.
               dispatches_.push_back(d.id);
               return H({d.id, dt(d.date), cur(0), dep(d.index % nDep_), emp(), QString()}, d);
           },
           [&](const Doc &d, int l) {
               const int p = madeProduct();
               const double q = rnd(10, 500);
               // What is not finished is added to the product's quantity in production; the step,
               // sort number and department are drawn at random for each line.
               const double done = d.date.year() == firstYear() ? q : std::floor(q * rndD(0, 1));
               makQty_[p] += q - done;
               return QVariantList{d.id, productCode(p), pname_[p], unit(puni_[p]), dt(d.date.addDays(10)), proc(rnd(0, nProc_ - 1)), l + 1,
                                   dep(rnd(0, nDep_ - 1)), money(0.5, 20), q, done, q - done};
           });
    // material issues to production: stock out, the rest still to issue stands as prepared
    family("PRE_M", "pre_m_id,pre_m_time,emp_id,dep_id,remark,post,post_man,post_date,key_man,key_date",
           "PRE_D", "pre_m_id,pds_id,pds_name,uni_id,pre_d_time,qty_st,qty,pre_qty,out_qty", scaled(10000, s), 4, 8,
           [&](const Doc &d) { return H({d.id, dt(d.date), emp(), dep(d.index % nDep_), QString()}, d); },
           [&](const Doc &d, int) {
               const int p = boughtProduct();
               const double q = rnd(10, 800);
               // In the second year at least half of each issue goes out, because the fraction is
               // drawn from [0.5, 1); q = 100 with a draw of 0.8 takes 80 out of the first
               // location and leaves 20 as prepared.
               const double out = d.date.year() == firstYear() ? q : std::floor(q * rndD(0.5, 1));
               move(p, 0, d.date, true) += out;
               preQty_[p] += q - out;
               return QVariantList{d.id, productCode(p), pname_[p], unit(puni_[p]), dt(d.date), q, q, q - out, out};
           });
    // production reports
    family("STA_M", "sta_m_id,sta_m_time,emp_id,dep_id,remark,post,post_man,post_date,key_man,key_date",
           "STA_D", "sta_m_id,pds_id,pds_name,uni_id,stk_id,sta_d_time,sta_d_qty,p_i_d_qty,shengyu_qty", scaled(4000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, dt(d.date), emp(), dep(d.index % nDep_), QString()}, d); },
           [&](const Doc &d, int) {
               // Production reports are written as fully received and move no stock.
               const int p = madeProduct();
               const double q = rnd(10, 500);
               return QVariantList{d.id, productCode(p), pname_[p], unit(puni_[p]), loc(slotOf(p, 0)), dt(d.date), q, q, 0.0};
           });
    // finished goods received from production: stock in
    family("P_I_M", "p_i_m_id,p_i_m_time,emp_id,dep_id,remark,post,post_man,post_date,key_man,key_date",
           "P_I_D", "p_i_m_id,pro_id,sort,p_i_qty,pds_id,pds_name,uni_id,stk_id,qty,already_qty,shengyu_qty", scaled(6000, s), 3, 7,
           [&](const Doc &d) {
               // Every receipt id is kept as an inspection that waste rows can refer to.
               inspections_.push_back(d.id);
               return H({d.id, dt(d.date), emp(), dep(d.index % nDep_), QString()}, d);
           },
           [&](const Doc &d, int l) {
               const int p = madeProduct();
               const double q = rnd(10, 500);
               // Finished goods come in at the product's first location.
               move(p, 0, d.date, false) += q;
               return QVariantList{d.id, proc(rnd(0, nProc_ - 1)), l + 1, q, productCode(p), pname_[p], unit(puni_[p]), loc(slotOf(p, 0)), q, q, 0.0};
           });
    // outsourced processing
    family("P_O_M", "p_o_m_id,p_o_m_time,emp_id,dep_id,cur_id,remark,post,post_man,post_date,key_man,key_date",
           "P_O_D", "p_o_m_id,pds_id,pds_name,uni_id,pro_id,p_i_qty,already_qty,p_o_qty,sort", scaled(4000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, dt(d.date), emp(), dep(d.index % nDep_), cur(0), QString()}, d); },
           [&](const Doc &d, int l) {
               // Outsourced processing moves no stock; all three quantities equal the line
               // quantity.
               const int p = madeProduct();
               const double q = rnd(10, 500);
               return QVariantList{d.id, productCode(p), pname_[p], unit(puni_[p]), proc(rnd(0, nProc_ - 1)), q, q, q, l + 1};
           });
    // shipments: stock out
    family("I_O_M", "i_o_m_id,i_o_m_time,cus_id,emp_id,cur_id,remark,post,post_man,post_date,key_man,key_date",
           "I_O_D", "i_o_m_id,ord_d_qty,already_qty,i_o_m_time,cus_id,pds_id,pds_name,uni_id,qty,price,amount,stk_id,shengyu_qty,post",
           scaled(30000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, dt(d.date), customerCode(d.index % nCus_), emp(), cur(0), QString()}, d); },
           [&](const Doc &d, int) {
               // Shipments take their quantity out of the product's first location; they do not
               // draw on any order's open quantity.
               const int p = rnd(0, 1) ? rnd(0, nFinished_ - 1) : anyProduct();
               const double q = rnd(1, 300), pr = money(1, 900);
               move(p, 0, d.date, true) += q;
               return QVariantList{d.id, q, q, dt(d.date), customerCode(d.index % nCus_), productCode(p), pname_[p], unit(puni_[p]),
                                   q, pr, cents(q * pr), loc(slotOf(p, 0)), 0.0, one};
           });
    // returns from customers: stock in
    family("IOI_M", "ioi_m_id,ioi_m_time,cus_id,emp_id,cur_id,remark,post,post_man,post_date,key_man,key_date",
           "IOI_D", "ioi_m_id,pds_id,ioi_d_qty,pds_name,uni_id,price,amount", scaled(2000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, dt(d.date), customerCode(d.index % nCus_), emp(), cur(0), QString()}, d); },
           [&](const Doc &d, int) {
               const int p = anyProduct();
               const double q = rnd(1, 20), pr = money(1, 900);
               // Customer returns come back in at the first location.
               move(p, 0, d.date, false) += q;
               return QVariantList{d.id, productCode(p), q, pname_[p], unit(puni_[p]), pr, cents(q * pr)};
           });
    // invoices
    family("INV_M", "inv_m_id,inv_m_time,cus_id,emp_id,cur_id,remark,post,post_man,post_date,key_man,key_date",
           "INV_D", "inv_m_id,pds_id,pds_name,uni_id,qty,price,amount,remark", scaled(12000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, dt(d.date), customerCode(d.index % nCus_), emp(), cur(0), QString()}, d); },
           [&](const Doc &d, int) {
               // Invoices move no stock and change no tallies.
               const int p = anyProduct();
               const double q = rnd(1, 300), pr = money(1, 900);
               return QVariantList{d.id, productCode(p), pname_[p], unit(puni_[p]), q, pr, cents(q * pr), QString()};
           });
    // receipts from customers, with their settlements
    {
        // One settlement row per receipt is added from inside the header callback; these rows are
        // counted as document lines too, and the Bulk is flushed after the family because it lives
        // outside it.
        auto d1 = bulk("AR_D1", "ar_m_id,ar_d1_time,ar_d1_pay,no_pay,remark");
        family("AR_M", "ar_m_id,ar_m_time,cus_id,emp_id,cur_id,remark,post,post_man,post_date,key_man,key_date",
               "AR_D", "ar_m_id,amount,pre_pay,shengyu_pay,remark", scaled(10000, s), 2, 2,
               [&](const Doc &d) {
                   const double pay = money(100, 50000);
                   d1.add({d.id, dt(d.date), pay, 0.0, QString()});
                   ++summary_.documentLines;
                   return H({d.id, dt(d.date), customerCode(d.index % nCus_), emp(), cur(0), QString()}, d);
               },
               [&](const Doc &d, int) {
                   const double a = money(100, 50000);
                   return QVariantList{d.id, a, 0.0, 0.0, QString()};
               });
        d1.flush();
    }
    // payments to suppliers, with their settlements
    {
        auto d1 = bulk("AP_D1", "ap_m_id,ap_d1_time,ap_d1_pay,no_pay,remark");
        // Payments to suppliers follow the same pattern as customer receipts: one settlement row
        // per header and exactly two lines each.
        family("AP_M", "ap_m_id,ap_m_time,mak_id,emp_id,cur_id,remark,post,post_man,post_date,key_man,key_date",
               "AP_D", "ap_m_id,amount,pre_pay,shengyu_pay,remark", scaled(5000, s), 2, 2,
               [&](const Doc &d) {
                   d1.add({d.id, dt(d.date), money(100, 50000), 0.0, QString()});
                   ++summary_.documentLines;
                   return H({d.id, dt(d.date), supplierCode(d.index % nMak_), emp(), cur(0), QString()}, d);
               },
               [&](const Doc &d, int) { return QVariantList{d.id, money(100, 50000), 0.0, 0.0, QString()}; });
        d1.flush();
    }
    // monthly wages of every employee
    {
        auto m = bulk("WAG_M", "wag_m_id,wag_m_time,wag_m_year,wag_m_smonth,wag_m_emonth,cur_id,emp_id,post,post_man,post_date,key_man,key_date");
        auto d = bulk("WAG_D", "wag_m_id,emp_id,emp_name,dep_id,workhour,month_in,workover,hour_p,over_lay,amount");
        for (int mo = 0; mo < 24; ++mo) {
            // One wage sheet per month on the 28th, with id date plus 0001; this cannot clash with
            // family ids because it goes into its own table.
            const QDate date(firstYear() + mo / 12, mo % 12 + 1, 28);
            const QString id = date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
            m.add({id, dt(date), QString::number(date.year()), QString::number(date.month()), QString::number(date.month()), cur(0),
                   employeeCode(0), one, benchUser(), dt(date), benchUser(), dt(date)});
            for (int e = 0; e < nEmp_; ++e) {
                // The base wage is fixed for each employee: employee index 5 gets 4000 + 185 =
                // 4185; an overtime hour pays 30, so 10 hours add 300 to the amount.
                const double base = 4000 + (e * 37) % 16000, over = rnd(0, 40);
                d.add({id, employeeCode(e), QStringLiteral("员工%1").arg(e + 1), dep(e % nDep_), 174.0, base, over, 30.0, over * 30, base + over * 30});
                ++summary_.documentLines;
            }
        }
        m.flush();
        d.flush();
    }
    // piece-work records, monthly
    {
        auto m = bulk("SEM_M", "sem_m_id,sem_m_time,sem_m_month,post,post_man,post_date,key_man,key_date,remark");
        auto d = bulk("SEM_D", "sem_m_id,sem_d_time,sem_d_day,emp_id,emp_name,pds_id,qty,price,amount");
        // The yearly-scaled total is split over 24 months with at least one row a month; at scale
        // 0.1 this gives 500 / 24 = 20 rows each month.
        const int perMonth = std::max(1, scaled(5000, s) / 24);
        for (int mo = 0; mo < 24; ++mo) {
            const QDate date(firstYear() + mo / 12, mo % 12 + 1, 27);
            const QString id = date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
            m.add({id, dt(date), QString::number(date.month()), one, benchUser(), dt(date), benchUser(), dt(date), QString()});
            for (int l = 0; l < perMonth; ++l) {
                const int e = rnd(0, nEmp_ - 1), p = madeProduct();
                const double q = rnd(10, 400), pr = money(0.1, 5);
                // Each record is dated up to 25 days before the sheet's 27th.
                d.add({id, dt(date.addDays(-rnd(0, 25))), rnd(1, 28), employeeCode(e), QStringLiteral("员工%1").arg(e + 1), productCode(p), q, pr, cents(q * pr)});
                ++summary_.documentLines;
            }
        }
        m.flush();
        d.flush();
    }
    // merges of open orders' lines into one production plan
    family("PLUS_M", "plus_m_id,plus_m_time,emp_id,remark,cur_id,post,post_man,post_date,key_man,key_date",
           "PLUS_D", "plus_m_id,ord_m_id,pds_id,pds_name,qty,uni_id,plus_d_time,cus_id,price", scaled(4000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, dt(d.date), emp(), QString(), cur(0)}, d); },
           [&](const Doc &d, int) {
               // Merge lines point at a random sales order id, so the orders family must have
               // written at least one header before this runs.
               const int p = rnd(0, nFinished_ - 1);
               return QVariantList{d.id, orders_[size_t(rnd(0, int(orders_.size()) - 1))], productCode(p), pname_[p],
                                   double(rnd(1, 500)), unit(puni_[p]), dt(d.date.addDays(30)), customerCode(rnd(0, nCus_ - 1)), money(1, 900)};
           });
    // production records: what each dispatch's workers made on a day, paid by the piece
    {
        auto f = bulk("FACT", "pai_m_id,pai_d_time,emp_id,pds_id,uni_id,pro_id,dep_id,sort,qty,remark,fact_date,fact_time,price,amount");
        const int records = scaled(30000, s);
        for (int r = 0; r < records; ++r) {
            // Spreads the records evenly, in order, over the dispatch ids: with 30000 records over
            // 10000 dispatches each dispatch gets three. Needs at least one dispatch whenever
            // records is above zero.
            const size_t k = size_t(qint64(r) * qint64(dispatches_.size()) / records);
            const QString &pai = dispatches_[k];
            // The record's day comes from the yyyyMMdd prefix of the dispatch id, plus 0 to 9
            // days.
            const QDate date = QDate::fromString(pai.left(8), QStringLiteral("yyyyMMdd")).addDays(rnd(0, 9));
            const int p = madeProduct(), pr = rnd(0, nProc_ - 1);
            const double q = rnd(10, 400), price = money(0.1, 5);
            f.add({pai, dt(date.addDays(10)), emp(), productCode(p), unit(puni_[p]), proc(pr), dep(pr % nDep_), rnd(1, 3), q, QString(),
                   dt(date), dt(date), price, cents(q * price)});
            ++summary_.documentLines;
        }
        f.flush();
    }
    // waste found by inspections: a record of what was thrown away, no stock movement
    {
        auto w = bulk("WAS", "p_i_m_id,was_time,pds_id,pds_name,stk_id,uni_id,glo_id,qty,remark");
        const int rows = scaled(4000, s);
        for (int r = 0; r < rows; ++r) {
            // The same even spread as the production records, this time over the receipts kept as
            // inspections, and dated on the receipt's own day.
            const QString &pi = inspections_[size_t(qint64(r) * qint64(inspections_.size()) / rows)];
            const QDate date = QDate::fromString(pi.left(8), QStringLiteral("yyyyMMdd"));
            const int p = madeProduct();
            const double q = rnd(1, 10);
            w.add({pi, dt(date), productCode(p), pname_[p], loc(slotOf(p, 0)), unit(puni_[p]), glo(p % nGlo_), q, QStringLiteral("尺寸超差")});
            ++summary_.documentLines;
        }
        w.flush();
    }
    // stock adjustments between counts: stock in at the product's second location
    family("STK1_M", "stk1_m_id,stk1_m_time,stk1_id,emp_id,remark,post,post_man,post_date,key_man,key_date",
           "STK1_D", "stk1_m_id,pds_id,pds_name,uni_id,stk_id,qty,remark", scaled(2000, s), 3, 7,
           [&](const Doc &d) { return H({d.id, dt(d.date), loc(d.index % nLoc_), emp(), QString()}, d); },
           [&](const Doc &d, int) {
               // Adjustments add stock at the product's second location, slot 1.
               const int p = anyProduct();
               const double q = rnd(1, 50);
               move(p, 1, d.date, false) += q;
               return QVariantList{d.id, productCode(p), pname_[p], unit(puni_[p]), loc(slotOf(p, 1)), q, QString()};
           });
}

// Writes one row per product, location and year: 6 leading values and then 24 monthly figures,
// matching the 30 columns; qty is written as 0.
void Gen::stock()
{
    // two locations per product and two years; the second year opens with the first's closing
    auto b = bulk("STOCK", "pds_id,stk_id,yy,stk_name,qty,first_qty,qty_01,qty_02,qty_03,qty_04,qty_05,qty_06,qty_07,qty_08,qty_09,qty_10,qty_11,qty_12,"
                           "qty_01o,qty_02o,qty_03o,qty_04o,qty_05o,qty_06o,qty_07o,qty_08o,qty_09o,qty_10o,qty_11o,qty_12o");
    const char *names[] = {"成品仓", "原料仓", "半成品仓", "退货仓", "外协仓"};
    for (int p = 0; p < nP_; ++p)
        for (int slot = 0; slot < 2; ++slot) {
            // Opening stock at the first location is 500 to 5000 and at the second 0 to 200.
            double opening = slot == 0 ? rnd(500, 5000) : rnd(0, 200);
            for (int y = 0; y < 2; ++y) {
                const QDate jan(firstYear() + y, 1, 1);
                // The location's name is read by its index from an array in the same order as the
                // names codes() gave the locations.
                QVariantList row{productCode(p), loc(slotOf(p, slot)), QString::number(jan.year()), QString::fromUtf8(names[slotOf(p, slot)]), 0.0, opening};
                double closing = opening;
                for (int k = 0; k < 24; ++k) {
                    // The first 12 values are the months' ins and the next 12 the outs, read for
                    // the same months of this year.
                    const double v = move(p, slot, jan.addMonths(k % 12), k >= 12);
                    row << v;
                    // The closing is the opening plus the ins minus the outs; e.g. 1000 + 300 -
                    // 450 = 850, which becomes the next year's first_qty.
                    closing += k < 12 ? v : -v;
                }
                b.add(row);
                opening = closing;
            }
        }
    b.flush();
    // The movement table is freed here, so move() must not be called after stock().
    moves_.clear();
    moves_.shrink_to_fit();
}

// Writes the product master last, when the open quantities from all documents are final; finished
// products name customer p mod nCus_, bought ones name supplier p mod nMak_, and each product is
// its own prn_id.
void Gen::products()
{
    auto b = bulk("PDS", "pds_id,pds_name,glo_id,cus_id,prn_id,emp_id,mak_id,uni_id,stk_id,dep_id,pur_mak,promise,save_qty,cm_inch,"
                         "long,wide,deep,density,cu_ft_m,ft_m,kg_lb,cal,memo_ch,inv_name,base,ord_qty,pur_qty,mak_qty,pre_qty,post,post_man,post_date,"
                         "key_man,key_date,price");
    for (int p = 0; p < nP_; ++p) {
        // The volume figure is the length times the width times the depth times the density,
        // divided by one million and rounded to four places: 100 by 200 by 10 at 7.85 gives 1.57.
        const double l = rnd(10, 500), w = rnd(10, 500), d = rnd(1, 50), den = 7.85;
        b.add({productCode(p), pname_[p], glo(p % nGlo_), p < nFinished_ ? QVariant(customerCode(p % nCus_)) : QVariant(), productCode(p),
               emp(), made(p) ? QVariant() : QVariant(supplierCode(p % nMak_)), unit(puni_[p]), loc(slotOf(p, 0)), dep(p % nDep_),
               made(p) ? QStringLiteral("制") : QStringLiteral("购"), 12, double(rnd(0, 100)), QStringLiteral("mm"), l, w, d, den,
               places4(l * w * d * den / 1000000), QStringLiteral("cu'fts"), QStringLiteral("kgs"), QStringLiteral("A*B*C"),
               pname_[p] + QStringLiteral("，按图纸"), pname_[p], 1, ordQty_[p], purQty_[p], makQty_[p], preQty_[p], QStringLiteral("1"),
               benchUser(), dt(QDate(2024, 1, 1)), benchUser(), dt(QDate(2024, 1, 1)), money(1, 900)});
    }
    b.flush();
}

} // namespace

// Runs one generation on an open connection to books that already have the schema; the summary's
// counts cover the rows written by Gen's own steps.
GenSummary GenerateBooks(Connection *conn, const GenOptions &opts)
{
    Gen g(conn, opts);
    return g.run();
}

} // namespace bench
