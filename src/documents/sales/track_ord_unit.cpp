/*
 * Builds, shows, stores and prints the tracking text of one customer order. Choosing an order, or
 * typing its number, fills ord_m, and each scroll reloads its lines into ord_d. The 跟踪 button runs
 * TrackingText, which feeds ten Section descriptions through a Writer in one of three modes; each
 * Section pairs a header data set and a line data set with a key and two formatters. The resulting
 * lines go into Memo1. Joined with CRLF, they also replace the single stored row of track_ord
 * through StoreText, which the 列印 layout prints beside the current order header.
 */
#include "track_ord_unit.h"

#include <bar_unit.h>
#include <datamodules.h>
#include <find_unit.h>
#include <prnp_unit.h>
#include <pub_unit.h>
#include <windows.h>
#include <db/format.h>
#include <report/preview.h>
#include <report/report.h>
#include <ui/application.h>
#include <ui/messages.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

// The QPointer becomes null when the window is destroyed. FormClose asks for caFree, so callers
// can test the pointer before reusing the window.
QPointer<Ttrack_ord> track_ord;

// Passed to PrintReport as the key of this print; the header says no menu function has it.
const char *Ttrack_ord::ReportCode = "406";

// A landscape A4 layout. Its one master band runs over the single track_ord row and prints the
// current order's number, date and looked-up customer and employee names, then the whole memo in a
// stretching field.
const char *Ttrack_ord::StandardLayout = R"LAYOUT(report version=1 title="订单跟踪查询记录"
page size=A4 orientation=landscape margins=10,10,10,10
band MasterData height=40 link=track_ord
  text 0,0,277,10 "订单跟踪查询记录" font=",16,bold" align=center
  text 0,13,138,6 "订单编号：[ord_m.ord_m_id]"
  text 138,13,139,6 "下单日期：[ord_m.ord_m_time|yyyy-mm-dd]"
  text 0,19,138,6 "客户名称：[ord_m.cus_name]"
  text 138,19,139,6 "负责员工：[ord_m.emp_name]"
  line 0,27,277,27 linewidth=0.4
  text 0,30,277,5 "[track_ord.memo]" font=",8" align=left,top stretch=yes
band PageFooter height=8
  text 0,0,277,8 "第[PAGE#]页，共[TOTALPAGES]页" align=center
)LAYOUT";

namespace {

// The 151-dash rule written after every section, and before the first section when that section
// has records.
const QString Separator(151, QLatin1Char('-'));

// A null quantity gives empty text instead of zero, so a missing value prints as nothing after its
// label.
QString quantity(Field *f) { return f->isNull() ? QString() : floatText(f->asFloat()); }
// A null date gives empty text; any other value prints as its date alone, as in 2024-03-05, with
// the time dropped.
QString dateOf(Field *f) { return f->isNull() ? QString() : f->asDateTime().date().toString(QStringLiteral("yyyy-MM-dd")); }

// An empty code returns at once, without opening the cached table. Otherwise the table is opened
// on first use and the value found under the code is returned as text.
QString nameIn(DataSet *cached, const char *key, const QString &code, const char *result)
{
    if (code.isEmpty()) return QString();
    if (!cached->active()) cached->open();
    return cached->lookup(QLatin1String(key), code, QLatin1String(result)).toString();
}
// The unit's name, looked up in the cached unit table by the record's uni_id.
QString unitOf(DataSet *ds) { return nameIn(cache->uni, "uni_id", ds->fieldByName(QStringLiteral("uni_id"))->asString(), "name1"); }
QString departmentOf(DataSet *ds)
{
    // An empty header set gives an empty name and never reads its dep_id. byLines can open such a
    // set when the first line's document is not found.
    return ds->isEmpty() ? QString() : nameIn(cache->dep, "dep_id", ds->fieldByName(QStringLiteral("dep_id"))->asString(), "dep_name");
}

// "物料编号：A  名称：钢板  单位：公斤": what every line of a section begins with.
QString material(DataSet *ds, const char *label)
{
    // The label argument chooses between 产品编号 and 物料编号; the rest of the prefix is the same for
    // every section.
    return QString::fromUtf8(label) + ds->fieldByName(QStringLiteral("pds_id"))->asString() + QStringLiteral("  名称：") +
           ds->fieldByName(QStringLiteral("pds_name"))->asString() + QStringLiteral("  单位：") + unitOf(ds);
}

QString text(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }

// One kind of document: its heading line and the line of each of its lines.
struct Section {
    // with is written above the records when the section has any; without replaces the whole
    // section when it has none.
    const char *with, *without;
    // Shared data sets from m1, reopened by each writing method on every run.
    DataSet *heads, *lines;
    const char *key;   // the header key the lines carry
    // Each formatter reads whatever record its data set is positioned on when it is called.
    std::function<QString(DataSet *)> heading;
    std::function<QString(DataSet *)> line;
};

// Collects the report in out, one string per text line, in the order the sections are written.
// order_ is the order number substituted into every query that is keyed by the order.
class Writer {
public:
    explicit Writer(QString order) : order_(std::move(order)) {}
    QStringList out;

    void separator() { out << Separator; }
    void empty(const Section &s)
    {
        // An empty section writes no opening rule. If the first section is empty, out is no longer
        // empty afterwards, so the next section's opening adds no rule either; its without line
        // and rule are all that precede it.
        out << QString::fromUtf8(s.without);
        separator();
    }
    void opening(const Section &s)
    {
        // the report's first section, when it has records, opens with a rule
        if (out.isEmpty()) separator();
        out << QString::fromUtf8(s.with);
    }

    // Every document with its own lines: the headers in one statement, the lines of
    // all of them in another.
    void documents(const Section &s, const QString &headSql, const QString &lineSql)
    {
        // When the order has no headers of this kind, the lines query is never run.
        OpenSQL(s.heads, Format(headSql, {order_}));
        if (s.heads->isEmpty()) {
            empty(s);
            return;
        }
        // One query brings the lines of all the headers. The lines are then grouped in memory
        // instead of being read once per header.
        OpenSQL(s.lines, Format(lineSql, {order_}));
        // The lines are grouped by the case-folded header key, so a line whose key differs only in
        // letter case from its header's still matches. Within a header, lines keep the order of
        // the lines query. A line whose key matches no header is never written.
        QHash<QString, QStringList> linesOf;
        for (s.lines->first(); !s.lines->eof(); s.lines->next())
            linesOf[text(s.lines, s.key).toCaseFolded()] << s.line(s.lines);
        opening(s);
        for (s.heads->first(); !s.heads->eof(); s.heads->next()) {
            out << s.heading(s.heads);
            // A header with no lines gets an empty list, so only its heading line appears.
            out << linesOf.value(text(s.heads, s.key).toCaseFolded());
        }
        separator();
    }

    // Only the earliest document, with its lines.
    void earliest(const Section &s, const QString &headSql, const QString &lineSql)
    {
        OpenSQL(s.heads, Format(headSql, {order_}));
        if (s.heads->isEmpty()) {
            empty(s);
            return;
        }
        // The earliest document is the first row the header query returns; the rest of the headers
        // are ignored.
        s.heads->first();
        opening(s);
        out << s.heading(s.heads);
        // Here the lines query takes that header's key, not the order number.
        OpenSQL(s.lines, Format(lineSql, {text(s.heads, s.key)}));
        for (s.lines->first(); !s.lines->eof(); s.lines->next()) out << s.line(s.lines);
        separator();
    }

    // Every line of the order, under the heading of the first line's document.
    void byLines(const Section &s, const QString &lineSql, const QString &headSql)
    {
        // The order's lines are read first. Only the header named by the first line's key is
        // opened, and every line is listed under that one heading, including lines whose key names
        // another document.
        OpenSQL(s.lines, Format(lineSql, {order_}));
        if (s.lines->isEmpty()) {
            empty(s);
            return;
        }
        s.lines->first();
        OpenSQL(s.heads, Format(headSql, {text(s.lines, s.key)}));
        opening(s);
        out << s.heading(s.heads);
        // The loop restarts from the first line, because the key above was read from it.
        for (s.lines->first(); !s.lines->eof(); s.lines->next()) out << s.line(s.lines);
        separator();
    }

private:
    QString order_;
};

} // namespace

QStringList Ttrack_ord::TrackingText(const QString &order)
{
    Writer w(order);
    // A shorthand for a field's quantity text, captured by the line formatters that print
    // quantities.
    auto q = [](DataSet *ds, const char *field) { return quantity(ds->fieldByName(QLatin1String(field))); };
    w.documents({"该订单有过出货记录！记录如下：", "该订单暂无出货记录！", m1->i_o_m, m1->i_o_d, "i_o_m_id",
                 [](DataSet *h) {
                     return QStringLiteral("出货单号：") + text(h, "i_o_m_id") + QStringLiteral("  出货时间：") +
                            dateOf(h->fieldByName(QStringLiteral("i_o_m_time"))) + QStringLiteral("  出货区分：") + text(h, "style");
                 },
                 [q](DataSet *l) {
                     return material(l, "产品编号：") + QStringLiteral("  出货数量：") + q(l, "qty") + QStringLiteral("  剩余数量：") +
                            q(l, "shengyu_qty") + QStringLiteral("  退货数量：") + q(l, "ioi_d_qty") + QStringLiteral("  已补数量：") +
                            q(l, "already_ioi_qty");
                 }},
                track_I_O_M, track_I_O_D);
    // Only the first requirement document, with its own lines, is listed.
    w.earliest({"该订单有过需求记录！记录如下：", "该订单暂无需求记录！", m1->ned_m, m1->ned_d, "ned_m_id",
                [](DataSet *h) {
                    return QStringLiteral("需求单号：") + text(h, "ned_m_id") + QStringLiteral("  开单时间：") +
                           dateOf(h->fieldByName(QStringLiteral("ned_m_time")));
                },
                [q](DataSet *l) {
                    return material(l, "物料编号：") + QStringLiteral("  标准用量：") + q(l, "qty_st") + QStringLiteral("  含损耗量：") +
                           q(l, "qty");
                }},
               track_NED_M, track_NED_D);
    w.documents({"该订单有过采购记录！记录如下：", "该订单暂无采购记录！", m1->pur_m, m1->pur_d, "pur_m_id",
                 [](DataSet *h) { return QStringLiteral("采购单号：") + text(h, "pur_m_id"); },
                 [q](DataSet *l) {
                     return material(l, "物料编号：") + QStringLiteral("  采购数量：") + q(l, "qty") + QStringLiteral("  剩余数量：") +
                            q(l, "shengyu_qty");
                 }},
                track_PUR_M, track_PUR_D);
    w.documents({"该订单有过物料验收记录！记录如下：", "该订单暂无物料验收记录！", m1->i_i_m, m1->i_i_d, "i_i_m_id",
                 [](DataSet *h) { return QStringLiteral("验收单号：") + text(h, "i_i_m_id") + QStringLiteral("  验收区分：") + text(h, "style"); },
                 [q](DataSet *l) {
                     return material(l, "物料编号：") + QStringLiteral("  验收数量：") + q(l, "qty") + QStringLiteral("  不合格数量：") +
                            q(l, "shengyu_qty") + QStringLiteral("  废品数量：") + q(l, "was_qty") + QStringLiteral("  退回数量：") +
                            q(l, "back_qty");
                 }},
                track_I_I_M, track_I_I_D);
    w.documents({"该订单有过物料退回记录！记录如下：", "该订单暂无物料退回记录！", m1->o_i_m, m1->o_i_d, "o_i_m_id",
                 [](DataSet *h) { return QStringLiteral("退回单号：") + text(h, "o_i_m_id"); },
                 [](DataSet *l) {
                     Field *qty = l->fieldByName(QStringLiteral("qty"));
                     // Returned quantities print with eight decimals, e.g. 1.5 as 1.50000000, and
                     // not through floatText as the other sections do.
                     return material(l, "物料编号：") + QStringLiteral("  退货数量：") +
                            (qty->isNull() ? QString() : formatFloat(QStringLiteral("#,##0.00000000"), qty->asFloat()));
                 }},
                track_O_I_M, track_O_I_D);
    w.documents({"该订单有过发料记录！记录如下：", "该订单暂无发料记录！", m1->pre_m, m1->pre_d, "pre_m_id",
                 [](DataSet *h) {
                     return QStringLiteral("发料单号：") + text(h, "pre_m_id") + QStringLiteral("  发料区分：") + text(h, "style") +
                            QStringLiteral("  生产部门：") + departmentOf(h);
                 },
                 [q](DataSet *l) {
                     return material(l, "物料编号：") + QStringLiteral("  发料数量：") + q(l, "iou_qty") + QStringLiteral("  剩余数量：") +
                            q(l, "pre_qty");
                 }},
                track_PRE_M, track_PRE_D);
    // Dispatch headers and lines are matched on their pur_m_id field, which is also the number
    // printed after 派工单号.
    w.documents({"该订单有过派工记录！记录如下：", "该订单暂无派工记录！", m1->paigong_m, m1->paigong_d, "pur_m_id",
                 [](DataSet *h) { return QStringLiteral("派工单号：") + text(h, "pur_m_id") + QStringLiteral("  生产部门：") + departmentOf(h); },
                 [q](DataSet *l) { return material(l, "物料编号：") + QStringLiteral("  数量：") + q(l, "qty"); }},
                track_PAIGONG_M, track_PAIGONG_D);
    // The three production sections take the lines query first and the header query second, the
    // reverse of the other sections' argument order.
    w.byLines({"该订单有过生产日报记录！记录如下：", "该订单暂无生产日报记录！", m1->sta_m, m1->sta_d, "sta_m_id",
               [](DataSet *h) { return QStringLiteral("日报单号：") + text(h, "sta_m_id") + QStringLiteral("  生产部门：") + departmentOf(h); },
               [q](DataSet *l) {
                   return material(l, "产品编号：") + QStringLiteral("  数量：") + q(l, "sta_d_qty") + QStringLiteral("  合格数量：") +
                          q(l, "p_i_d_qty") + QStringLiteral("  不合格数量：") + q(l, "shengyu_qty");
               }},
              track_STA_D, track_STA_M);
    w.byLines({"该订单有过生产检验记录！记录如下：", "该订单暂无生产检验记录！", m1->p_i_m, m1->p_i_d, "p_i_m_id",
               [](DataSet *h) { return QStringLiteral("验收单号：") + text(h, "p_i_m_id") + QStringLiteral("  生产部门：") + departmentOf(h); },
               [q](DataSet *l) {
                   return material(l, "产品编号：") + QStringLiteral("  合格数量：") + q(l, "p_i_qty") + QStringLiteral("  不合格数量：") +
                          q(l, "shengyu_qty");
               }},
              track_P_I_D, track_P_I_M);
    w.byLines({"该订单有过生产退回记录！记录如下：", "该订单暂无生产退回记录！", m1->p_o_m, m1->p_o_d, "p_o_m_id",
               [](DataSet *h) { return QStringLiteral("退回单号：") + text(h, "p_o_m_id") + QStringLiteral("  生产部门：") + departmentOf(h); },
               [q](DataSet *l) { return material(l, "产品编号：") + QStringLiteral("  退回数量：") + q(l, "p_o_qty"); }},
              track_P_O_D, track_P_O_M);
    return w.out;
}

// The form opens as its own top-level window.
Ttrack_ord::Ttrack_ord(QWidget *owner) : Form(owner, Qt::Window)
{
    setObjectName(QStringLiteral("track_ord"));
    setCaption(QStringLiteral("订单跟踪"));
    resize(950, 620);

    // Each data set belongs to the form and runs on the cached connection. The lock type is set
    // before the set is opened.
    auto query = [this](const char *name, const QString &sql, LockType lock) {
        auto *ds = new DataSet(this, cache->conn);
        ds->setObjectName(QLatin1String(name));
        ds->setSql(sql);
        ds->setLockType(lock);
        return ds;
    };
    // ord_m starts on a query for no order, and ord_d starts on lines for NoKey. Both stay empty
    // until an order is chosen.
    ord_m = query("ord_m", sel_ORD_M_none, LockType::BatchOptimistic);
    ord_d = query("ord_d", Format(sel_ORD_D, {NoKey}), LockType::BatchOptimistic);
    // The stored text's data set uses optimistic locking, since StoreText appends and posts into
    // it.
    track_ord = query("track_ord", sel_TRACK_ORD, LockType::Optimistic);
    ord_m->declareField(QStringLiteral("ord_m_time"))->setDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    // The looked-up names are read from the cached customer and employee tables. They feed the
    // name labels and the printed header.
    ord_m->addLookupField(QStringLiteral("cus_name"), QStringLiteral("cus_id"), cache->cus, QStringLiteral("cus_id"),
                          QStringLiteral("cus_name"));
    ord_m->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                          QStringLiteral("name_ch"));
    // Display labels for the line grid's column headings.
    const struct { const char *name, *label; } lineLabels[] = {
        {"pds_id", "产品编号"}, {"pds_name", "产品名称"}, {"qty", "数量"}, {"i_o_qty", "(已出数量)"},
        {"shengyu_qty", "(剩余数量)"}, {"ord_d_time", "交货日期"}, {"remark", "备注"}};
    for (const auto &l : lineLabels) ord_d->declareField(QLatin1String(l.name), QString::fromUtf8(l.label));
    for (const char *f : {"qty", "i_o_qty", "shengyu_qty"}) ord_d->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.00"));
    ord_d->declareField(QStringLiteral("ord_d_time"))->setDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    ord_d->addLookupField(QStringLiteral("uni_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"),
                          QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("单位"));
    // Every move of the header reloads its lines, so the grid always shows the lines of the
    // current order.
    ord_m->afterScroll = [this](DataSet *) { ord_mAfterScroll(); };
    DataSource1 = new DataSource(this, ord_m);
    DataSource2 = new DataSource(this, ord_d);

    // ---- the order
    auto *top = new QWidget(this);
    auto *g = new QGridLayout(top);
    // Header boxes are bound to ord_m and start read-only; only the order number box is made
    // writable below.
    auto box = [this, top](const char *field) {
        auto *e = new DbEdit(top);
        e->setObjectName(QLatin1String(field));
        e->bind(DataSource1, QLatin1String(field));
        e->setReadOnlyField(true);
        // an order number of twelve digits and more shows whole
        e->setMinimumWidth(170);
        return e;
    };
    auto name = [this, top](const char *field) {
        auto *l = new QLabel(top);
        l->setObjectName(QLatin1String(field));
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(120);
        // The label's text is the field's text while the header is open and not empty, and blank
        // otherwise. It refreshes on every data or state change of the header source.
        auto follow = [this, l, field] {
            Field *f = ord_m->active() ? ord_m->findField(QLatin1String(field)) : nullptr;
            l->setText(f && !ord_m->isEmpty() ? f->asString() : QString());
        };
        connect(DataSource1, &DataSource::dataChanged, l, follow);
        connect(DataSource1, &DataSource::stateChanged, l, follow);
        return l;
    };
    ord_m_id = box("ord_m_id");
    // the number is typed or chosen from the lookup; a typed one is taken by 跟踪
    ord_m_id->setReadOnlyField(false);
    ord_m_id->setToolTip(QStringLiteral("输入订单编号, 或连按滑鼠两下 (F4), 跳出查询视窗, 以供代号选择."));
    ord_m_time = box("ord_m_time");
    cus_id = box("cus_id");
    emp_id = box("emp_id");
    cus_name = name("cus_name");
    emp_name = name("emp_name");
    // Only the customer and employee rows have a name label in the third column.
    const struct { const char *caption; QWidget *box; QLabel *name; } rows[] = {
        {"订单编号", ord_m_id, nullptr}, {"下单日期", ord_m_time, nullptr}, {"客户编号", cus_id, cus_name}, {"受理员工", emp_id, emp_name}};
    int r = 0;
    for (const auto &row : rows) {
        g->addWidget(new QLabel(QString::fromUtf8(row.caption), top), r, 0);
        g->addWidget(row.box, r, 1);
        if (row.name) g->addWidget(row.name, r, 2);
        ++r;
    }
    // The stretching empty fourth column keeps the fields packed on the left.
    g->setColumnStretch(3, 1);
    // A hidden box that exists only to receive the lookup window's choice.
    scratch_ = new QLineEdit(this);
    scratch_->hide();
    connect(ord_m_id, &DbEdit::doubleClicked, this, [this] { Guarded([this] { ord_m_idDblClick(); }); });

    auto button = [this](const char *objectName, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(objectName));
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("跟踪"));
    BitBtn2 = button("BitBtn2", QStringLiteral("列印"));
    BitBtn4 = button("BitBtn4", QStringLiteral("清空"));
    BitBtn3 = button("BitBtn3", QStringLiteral("离开"));
    // Enter in the form presses 跟踪.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn2Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { close(); });
    auto *buttons = new QGridLayout;
    buttons->addWidget(BitBtn1, 0, 0);
    buttons->addWidget(BitBtn2, 0, 1);
    buttons->addWidget(BitBtn4, 1, 0);
    buttons->addWidget(BitBtn3, 1, 1);

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource2);
    DBGrid1->setGridReadOnly(true);
    QVector<DataSetModel::Column> cols;
    // The product name and remark columns are 150 pixels wide and the rest 90, all in the order
    // listed here.
    for (const char *c : {"pds_id", "pds_name", "uni_name", "qty", "i_o_qty", "shengyu_qty", "ord_d_time", "remark"})
        cols.append({QLatin1String(c), QString(), c == QLatin1String("pds_name") || c == QLatin1String("remark") ? 150 : 90, true, false});
    DBGrid1->setColumns(cols);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With no wrapping, each long line and the 151-dash rule stay on one screen row.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *head = new QHBoxLayout;
    head->addWidget(top, 1);
    head->addLayout(buttons);
    auto *all = new QVBoxLayout(this);
    all->addLayout(head);
    all->addWidget(DBGrid1, 1);
    // The memo gets twice the grid's share of the extra height.
    all->addWidget(Memo1, 2);

    fr_track_ord = new Report(this);
    fr_track_ord->loadFromText(QString::fromUtf8(StandardLayout));
    frord_m = new ReportDataLink(QStringLiteral("ord_m"), ord_m, this);
    // Only the current order header is printed, not every order the set holds.
    frord_m->setRange(ReportDataLink::CurrentRecord);
    frtrack_ord = new ReportDataLink(QStringLiteral("track_ord"), track_ord, this);
    fr_track_ord->addDataLink(frord_m);
    fr_track_ord->addDataLink(frtrack_ord);
}

Ttrack_ord::~Ttrack_ord()
{
    // the name labels follow the order's data set, which goes before them
    disconnect(DataSource1, nullptr, nullptr, nullptr);
}

void Ttrack_ord::FormCreate()
{
    // ord_m opens on its empty query; track_ord opens so that StoreText and the print can use it.
    ord_m->open();
    track_ord->open();
}

void Ttrack_ord::FormShow() { ShowMaximizedChild(this); }

void Ttrack_ord::FormClose(CloseAction &action) { action = caFree; }

void Ttrack_ord::ord_mAfterScroll()
{
    // An empty header reloads the lines for an empty number instead of keeping the previous
    // order's lines.
    OpenSQL(ord_d, Format(sel_ORD_D, {ord_m->isEmpty() ? QString() : ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString()}));
}

void Ttrack_ord::ord_m_idDblClick()
{
    // The chosen number arrives in scratch_, and the header is then reopened on that number alone.
    OpenWindow(QStringLiteral("ord_m"), scratch_);
    OpenSQL(ord_m, Format(sel_ORD_M_track, {scratch_->text()}));
    // an empty choice scrolls nowhere: its lines (none) are read all the same
    if (ord_m->isEmpty()) ord_mAfterScroll();
}

bool Ttrack_ord::TakeTypedNumber()
{
    // After the box's text is pushed into the field, the header's edit state tells a typed number
    // from one chosen through the lookup.
    ord_m_id->pushText();
    // a number chosen from the lookup leaves the header as read; a typed one is written
    // into it, and stands for the order of that number, as the lookup would give it
    if (!ord_m->isEditing()) return true;
    const QString typed = ord_m_id->text();
    // The typed text is cancelled from the header before reopening, so it is never posted into the
    // order record.
    ord_m->cancel();
    OpenSQL(ord_m, Format(sel_ORD_M_track, {typed}));
    if (!ord_m->isEmpty()) return true;
    ord_mAfterScroll();
    // nothing of the order tracked before stays to be printed under this number: the
    // run finds no order, and its report, shown and stored, is empty
    Memo1->clear();
    StoreText(QString());
    // left in the box to be put right, in view beside the word about it
    ord_m_id->setTypedText(typed);
    MessageDlg(QStringLiteral("订单编号 %1 不存在！！").arg(typed), MsgType::Error, mbYes);
    return false;
}

void Ttrack_ord::BitBtn1Click()
{
    // An empty box is refused before the header is touched.
    if (ord_m_id->text().isEmpty()) {
        MessageDlg(QStringLiteral("请输入订单编号！！"), MsgType::Error, mbYes);
        return;
    }
    if (!TakeTypedNumber()) return;
    // The number is taken from the header record, not from the box text, so it is the order as the
    // lookup query returned it.
    const QString order = ord_m->isEmpty() ? QString() : ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
    QStringList lines;
    {
        // The wait window is shown and painted before the long run and goes away when this block
        // ends.
        Twait wait(nullptr);
        wait.show();
        wait.repaint();
        Memo1->clear();
        lines = TrackingText(order);
        // The memo shows the lines joined by LF; the stored copy uses CRLF.
        Memo1->setPlainText(lines.join(QLatin1Char('\n')));
        StoreText(lines.join(QStringLiteral("\r\n")));
    }
}

void Ttrack_ord::StoreText(const QString &text)
{
    // the one stored text: every workstation's last run replaces it
    track_ord->close();
    // Every stored row is deleted, then the table is reopened and exactly one row is appended with
    // the text.
    cache->conn->execute(del_TRACK_ORD);
    OpenSQL(track_ord, sel_TRACK_ORD);
    track_ord->append();
    track_ord->fieldByName(QStringLiteral("memo"))->setAsString(text);
    track_ord->post();
}

void Ttrack_ord::BitBtn2Click()
{
    // Only the memo is checked. A stored text from another run is not enough to print.
    if (Memo1->toPlainText().isEmpty()) {
        MessageDlg(QStringLiteral("数据为空，没有资料列印！！"), MsgType::Error, mbYes);
        return;
    }
    // the layout as written here; a custom one chosen last time served that print only
    fr_track_ord->loadFromText(QString::fromUtf8(StandardLayout));
    // The printed customer and employee names are lookups into these cached tables, so the tables
    // must be open before printing.
    for (DataSet *cached : {cache->cus, cache->emp})
        if (!cached->active()) cached->open();
    PrintReport(fr_track_ord, frord_m, QLatin1String(ReportCode), 1);
}

void Ttrack_ord::BitBtn4Click()
{
    // a number typed and not yet taken goes with its text
    if (ord_m->isEditing()) ord_m->cancel();
    // The boxes are cleared as plain line edits, which leaves the header record and the grid's
    // lines as they are.
    for (QLineEdit *e : {static_cast<QLineEdit *>(ord_m_id), static_cast<QLineEdit *>(ord_m_time), static_cast<QLineEdit *>(cus_id),
                         static_cast<QLineEdit *>(emp_id)})
        e->clear();
    cus_name->clear();
    emp_name->clear();
    Memo1->clear();
}
