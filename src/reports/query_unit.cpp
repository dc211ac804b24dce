/*
 * Holds the settings of the four query windows and the waste window's edit buttons. Each settings
 * function fills a QuerySettings that the TqueryForm constructor turns into widgets, fields and
 * statements. The subclasses only pass those settings in and keep the result set under their own
 * name. The waste window also lays out four buttons that edit, delete, undo and write its rows,
 * and RegisterQueryWindows ties each class to its global pointer.
 */
#include "query_unit.h"

#include <datamodules.h>
#include <pub_unit.h>
#include <windows.h>

#include <db/dataset.h>
#include <db/decimal.h>
#include <db/field.h>
#include <ui/application.h>
#include <ui/messages.h>

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

// Each QPointer becomes null when its window is destroyed, which closing does.
QPointer<Tquery_ord> query_ord;
QPointer<Tquery_i_o> query_i_o;
QPointer<Tquery_pur> query_pur;
QPointer<Tquery_was> query_was;

namespace {

// Money shows two decimals, Fine eight, for the quantities of purchases and waste.
const QString Money = QStringLiteral("#,##0.00");
const QString Fine = QStringLiteral("#,##0.00000000");

// Looks up name1 of the cached unit list by uni_id; the name and label change per window, as the
// purchase window uses nui_name.
QueryLookupField unitName(const QString &name = QStringLiteral("uni_name"), const QString &label = QStringLiteral("单位名称"))
{
    return {name, QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"), label};
}
QueryLookupField customerName()
{
    return {QStringLiteral("cus_name"), QStringLiteral("cus_id"), cache->cus, QStringLiteral("cus_id"), QStringLiteral("cus_name"),
            QStringLiteral("客户名称")};
}

// Approved order lines: every term is followed by post = '1', and the empty filter reads only
// approved rows.
QuerySettings orderQuery()
{
    QuerySettings s;
    s.objectName = QStringLiteral("query_ord");
    s.caption = QStringLiteral("订单查询");
    s.resultName = QStringLiteral("ord_d");
    s.start = QStringLiteral("select * from ORD_D ");
    s.shownFrom = QStringLiteral("ORD_D");
    // With no filter: all approved rows in stored order.
    s.whenEmpty = QStringLiteral("where post = '1' order by row_key");
    s.ending = QStringLiteral(" and post = '1'");
    s.codeOrder = QStringLiteral("pds_id");
    // Both ranges move from the from-picker to the to-picker on leaving it.
    s.ranges = {{QStringLiteral("下单期从"), QStringLiteral("ord_m_time1"), QStringLiteral("ord_m_time2"), QStringLiteral("ord_m_time"),
                 QStringLiteral("请输入下单起始时间!!!"), true},
                {QStringLiteral("交货期从"), QStringLiteral("ord_d_time1"), QStringLiteral("ord_d_time2"), QStringLiteral("ord_d_time"),
                 QStringLiteral("请输入交货起始时间!!!"), true}};
    s.texts = {{QStringLiteral("ord_m_id"), QStringLiteral("订单编号"), QStringLiteral("ord_m")},
               {QStringLiteral("pds_id"), QStringLiteral("产品编号"), QStringLiteral("pds")},
               {QStringLiteral("pds_name"), QStringLiteral("产品名称"), QString()},
               {QStringLiteral("cus_id"), QStringLiteral("客户代号"), QStringLiteral("cus"), LookupFollow::CustomerLabel}};
    // Example: fuzzy pds_id "A" and status 已出货 give "... where pds_id LIKE '%A%' and i_o_qty > 0
    // and post = '1' order by ", then the case-folded pds_id and ", row_key".
    s.termOrder = QStringList{"pds_id", "ord_m_id", "cus_id", "pds_name"};
    s.hasStatus = true;
    // The combo is named i_o, which is why clears names it.
    s.status = {QStringLiteral("i_o"), QStringLiteral("是否出货"), QStringLiteral("已出货"), QStringLiteral("未出货"), QStringLiteral("i_o_qty")};
    s.clears = QStringList{"ord_m_time1", "ord_m_time2", "ord_d_time1", "ord_d_time2", "pds_id", "pds_name", "i_o", "cus_id", "ord_m_id"};
    // Fields without a label, post and glo_id, are read but kept out of the grid; uni_id and
    // cus_id feed the lookups.
    s.fields = {{"ord_m_id", "订单编号", ""}, {"pds_id", "产品编号", ""},     {"pds_name", "产品名称", ""},
                {"uni_id", "单位编号", ""},   {"qty", "数量", Money},        {"price", "单价", Money},
                {"remark", "备注", ""},       {"ord_d_time", "交货日期", ""}, {"i_o_qty", "已出货数量", Money},
                {"cus_id", "客户编号", ""},   {"ord_m_time", "下单日期", ""}, {"post", "", ""},
                {"glo_id", "", ""}};
    // These supply the uni_name and cus_name grid columns.
    s.lookups = {unitName(), customerName()};
    s.remainingFormat = Money;
    // Computed in decimals before converting: qty 10 and i_o_qty 3.5 show shengyu as 6.50.
    s.remaining = [](DataSet *ds) {
        return (ds->fieldByName(QStringLiteral("qty"))->asDecimal() - ds->fieldByName(QStringLiteral("i_o_qty"))->asDecimal()).toDouble();
    };
    s.gridColumns = QStringList{"ord_m_time", "ord_m_id", "cus_name", "pds_name", "uni_name", "price",
                                "ord_d_time", "qty",      "i_o_qty",  "shengyu",  "remark"};
    s.report = QStringLiteral("Trp_query_ord");
    return s;
}

// Approved shipment lines, with one date range that does not move focus on leaving it.
QuerySettings shipmentQuery()
{
    QuerySettings s;
    s.objectName = QStringLiteral("query_i_o");
    s.caption = QStringLiteral("出货查询");
    s.resultName = QStringLiteral("i_o_d");
    s.start = QStringLiteral("select * from I_O_D ");
    s.shownFrom = QStringLiteral("I_O_D");
    s.whenEmpty = QStringLiteral("where post = '1' order by row_key");
    s.ending = QStringLiteral(" and post = '1'");
    s.codeOrder = QStringLiteral("pds_id");
    s.ranges = {{QStringLiteral("出货期从"), QStringLiteral("i_o_m_time1"), QStringLiteral("i_o_m_time2"), QStringLiteral("i_o_m_time"),
                 QStringLiteral("请输入下单起始时间!!!")}};
    // Choosing a product code fills the pds_name box; choosing a customer fills the cus_name
    // label.
    s.texts = {{QStringLiteral("pds_id"), QStringLiteral("产品编号"), QStringLiteral("pds"), LookupFollow::ProductName},
               {QStringLiteral("cus_id"), QStringLiteral("客户代号"), QStringLiteral("cus"), LookupFollow::CustomerLabel},
               {QStringLiteral("pds_name"), QStringLiteral("产品名称"), QString()},
               {QStringLiteral("i_o_m_id"), QStringLiteral("出货单号"), QString()}};
    s.termOrder = QStringList{"pds_id", "cus_id", "pds_name", "i_o_m_id"};
    // the shipment number stays: the next query still filters on it
    s.clears = QStringList{"i_o_m_time1", "i_o_m_time2", "pds_id", "pds_name", "cus_id"};
    s.fields = {{"i_o_m_id", "出货单号", ""}, {"pds_id", "产品代号", ""},     {"ord_m_id", "订单单号", ""},
                {"ord_d_time", "", ""},       {"uni_id", "单位代号", ""},     {"qty", "出货数量", Money},
                {"price", "单价", Money},     {"remark", "备注", ""},         {"ord_d_qty", "订单数量", Money},
                {"amount", "", ""},           {"i_o_m_time", "出货时间", ""}, {"cus_id", "客户编号", ""},
                {"post", "", ""}};
    // pds_name here is a looked-up grid column taken from the cached product list, since the read
    // fields do not include it.
    s.lookups = {{QStringLiteral("pds_name"), QStringLiteral("pds_id"), cache->pds, QStringLiteral("pds_id"), QStringLiteral("pds_name"),
                  QStringLiteral("产品名称")},
                 unitName(QStringLiteral("uni_name"), QStringLiteral("单位")),
                 customerName()};
    s.remainingFormat = Money;
    // Remaining is the ordered quantity less the shipped one: ord_d_qty 8 and qty 5 give 3.00.
    s.remaining = [](DataSet *ds) {
        return (ds->fieldByName(QStringLiteral("ord_d_qty"))->asDecimal() - ds->fieldByName(QStringLiteral("qty"))->asDecimal()).toDouble();
    };
    s.gridColumns = QStringList{"cus_name", "i_o_m_id", "i_o_m_time", "pds_id", "pds_name", "ord_m_id",
                                "uni_name", "price",    "qty",        "ord_d_qty", "shengyu", "remark"};
    s.report = QStringLiteral("Trp_query_i_o");
    return s;
}

// Approved purchase lines; the status combo splits them by accepted quantity.
QuerySettings purchaseQuery()
{
    QuerySettings s;
    s.objectName = QStringLiteral("query_pur");
    s.caption = QStringLiteral("采购查询");
    s.resultName = QStringLiteral("pur_d");
    s.start = QStringLiteral("select * from PUR_D ");
    s.shownFrom = QStringLiteral("PUR_D");
    s.whenEmpty = QStringLiteral("where post = '1' order by row_key");
    s.ending = QStringLiteral(" and post = '1'");
    s.codeOrder = QStringLiteral("pds_id");
    s.ranges = {{QStringLiteral("下单期从"), QStringLiteral("pur_m_time1"), QStringLiteral("pur_m_time2"), QStringLiteral("pur_m_time"),
                 QStringLiteral("请输入下单起始时间!!!")}};
    s.texts = {{QStringLiteral("pds_id"), QStringLiteral("产品编号"), QStringLiteral("pds")},
               {QStringLiteral("mak_id"), QStringLiteral("厂商代号"), QStringLiteral("mak")},
               {QStringLiteral("pds_name"), QStringLiteral("产品名称"), QString()},
               {QStringLiteral("pur_m_id"), QStringLiteral("采购编号"), QString()}};
    s.termOrder = QStringList{"pds_id", "mak_id", "pds_name", "pur_m_id"};
    s.hasStatus = true;
    s.status = {QStringLiteral("i_i"), QStringLiteral("是否验收"), QStringLiteral("已验收"), QStringLiteral("未验收"), QStringLiteral("i_i_qty")};
    s.clears = QStringList{"pur_m_time1", "pur_m_time2", "pds_id", "mak_id", "pds_name", "pur_m_id", "i_i"};
    s.fields = {{"pur_m_id", "采购单号", ""}, {"pds_id", "物料代号", ""},  {"pds_name", "物料名称", ""},
                {"pur_d_time", "采购日期", ""}, {"uni_id", "单位代号", ""}, {"qty", "数量", Fine},
                {"i_i_qty", "验收数量", Fine}, {"price", "单价", Money},     {"remark", "备注", ""},
                {"amount", "合计", Money},     {"mak_id", "厂商代号", ""},  {"post", "", ""},
                {"pur_m_time", "下单日期", ""}};
    // The unit name is named nui_name here, matching the grid column list.
    s.lookups = {unitName(QStringLiteral("nui_name"), QStringLiteral("单位")),
                 {QStringLiteral("mak_name"), QStringLiteral("mak_id"), cache->mak, QStringLiteral("mak_id"), QStringLiteral("mak_name"),
                  QStringLiteral("厂商名称")}};
    s.remainingFormat = Fine;
    s.remaining = [](DataSet *ds) {
        // Computed in floating point: qty 2.5 and i_i_qty 1.25 give 1.25, shown with eight
        // decimals.
        return ds->fieldByName(QStringLiteral("qty"))->asFloat() - ds->fieldByName(QStringLiteral("i_i_qty"))->asFloat();
    };
    s.gridColumns = QStringList{"pur_m_time", "pur_m_id", "pds_id",  "pds_name", "mak_name", "pur_d_time", "nui_name",
                                "qty",        "i_i_qty",  "shengyu", "price",    "amount",   "remark"};
    s.report = QStringLiteral("Trp_query_pur");
    return s;
}

// Without shownFrom the statement stays "select * from WAS " and every row is read at once.
QuerySettings wasteQuery()
{
    QuerySettings s;
    s.objectName = QStringLiteral("query_was");
    s.caption = QStringLiteral("废品查询");
    s.resultName = QStringLiteral("was");
    s.start = QStringLiteral("select * from WAS ");
    // Waste rows carry no post filter, so the empty filter lists every row.
    s.whenEmpty = QStringLiteral("order by row_key");
    // The ending brings its own order; with no codeOrder no second order by is added, and there is
    // no status or remaining column.
    s.ending = QStringLiteral("  order by was_time, row_key");
    s.ranges = {{QStringLiteral("日  期  从"), QStringLiteral("star_date"), QStringLiteral("end_date"), QStringLiteral("was_time"),
                 QStringLiteral("请输入下单起始时间!!!")}};
    s.texts = {{QStringLiteral("pds_id"), QStringLiteral("产品编号"), QStringLiteral("pds"), LookupFollow::ProductName},
               {QStringLiteral("p_i_m_id"), QStringLiteral("检验单号"), QStringLiteral("p_i_m")},
               {QStringLiteral("pds_name"), QStringLiteral("产品名称"), QString()},
               {QStringLiteral("i_i_m_id"), QStringLiteral("验收单号"), QStringLiteral("i_i_m")}};
    s.termOrder = QStringList{"pds_id", "p_i_m_id", "pds_name", "i_i_m_id"};
    s.clears = QStringList{"star_date", "end_date", "pds_id", "p_i_m_id", "pds_name", "i_i_m_id"};
    s.fields = {{"p_i_m_id", "检验单号", ""}, {"i_i_m_id", "验收单号", ""}, {"was_time", "时间", ""},
                {"pds_id", "产品编号", ""},   {"pds_name", "产品名称", ""}, {"stk_id", "库位代号", ""},
                {"uni_id", "单位代号", ""},   {"glo_id", "产品类别", ""},   {"remark", "原因", ""},
                {"qty", "废品数量", Fine}};
    s.lookups = {{QStringLiteral("stk_name"), QStringLiteral("stk_id"), cache->stk, QStringLiteral("stk_id"), QStringLiteral("stk_name"),
                  QStringLiteral("库位")},
                 unitName(QStringLiteral("uni_name"), QStringLiteral("单位")),
                 {QStringLiteral("glo_name"), QStringLiteral("glo_id"), cache->glo, QStringLiteral("glo_id"), QStringLiteral("name1"),
                  QStringLiteral("类别")}};
    s.gridColumns = QStringList{"was_time", "p_i_m_id", "i_i_m_id", "pds_id", "pds_name", "stk_name", "uni_name", "glo_name", "qty", "remark"};
    s.report = QStringLiteral("Trp_query_was");
    s.systemButtons = true;
    return s;
}

} // namespace

// Each window passes its settings to TqueryForm and keeps the result set under its own name.
Tquery_ord::Tquery_ord(QWidget *owner) : TqueryForm(orderQuery(), owner), ord_d(result) {}
Tquery_i_o::Tquery_i_o(QWidget *owner) : TqueryForm(shipmentQuery(), owner), i_o_d(result) {}
Tquery_pur::Tquery_pur(QWidget *owner) : TqueryForm(purchaseQuery(), owner), pur_d(result) {}

Tquery_was::Tquery_was(QWidget *owner) : TqueryForm(wasteQuery(), owner), was(result)
{
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    Button1 = button("Button1", QStringLiteral("修改"));
    Button2 = button("Button2", QStringLiteral("删除"));
    Button3 = button("Button3", QStringLiteral("取消"));
    Button4 = button("Button4", QStringLiteral("保存"));
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { Guarded([this] { Button4Click(); }); });
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {Button1, Button2, Button3, Button4}) row->addWidget(b);
    row->addStretch();
    // The row goes in at position 1 of the window's layout when that is a box layout; otherwise
    // the buttons exist but are not placed.
    if (auto *v = qobject_cast<QBoxLayout *>(layout())) v->insertLayout(1, row);
}

void Tquery_was::Button1Click()
{
    // Editing starts only on an open result with rows.
    if (was->active() && !was->isEmpty()) EditNoRights(was);
}

void Tquery_was::Button2Click()
{
    // Deleting needs a current row and a confirmation.
    if (!was->active() || was->isEmpty()) return;
    if (MessageDlg(QStringLiteral("是否确定要删除这笔资料？"), MsgType::Confirmation, mbYes | mbNo) != mrYes) return;
    was->deleteRecord();
    // the row stays out of the grid when the write fails, until "取消" brings it back
    WriteSets({was}, QStringLiteral("主机删除失败 !!"));
}

void Tquery_was::Button3Click()
{
    // Undoes the changes not yet written.
    if (was->active()) was->cancelBatch();
}

void Tquery_was::Button4Click()
{
    if (!was->active()) return;
    // A pending edit is posted first so the write includes it.
    if (was->isEditing()) was->post();
    WriteSets({was}, QStringLiteral("主机存档失败 !!"));
}

void RegisterQueryWindows()
{
    // Each class is tied to its global pointer so the menu can open it by class name.
    RegisterChild<Tquery_ord>(query_ord);
    RegisterChild<Tquery_i_o>(query_i_o);
    RegisterChild<Tquery_pur>(query_pur);
    RegisterChild<Tquery_was>(query_was);
}
