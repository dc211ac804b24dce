/*
 * Builds the opening-stock window on the shared stock frame, together with its stock postings. The
 * constructor declares the stk1_m header and stk1_d line fields, lays out the boxes and the grid,
 * and overrides two of the frame's delete defaults. For approval or withdrawal, DocumentPostings
 * opens a StockBatch for the document's number and date. LinePosting then sets or clears one
 * product-and-location opening quantity per line through that batch. Postings releases the batch
 * and adds m0->stock to the sets to write, so LinePosting is valid only between the other two
 * calls.
 */
#include "stk_open_unit.h"

#include <datamodules.h>
#include <pub_unit.h>

// Holds the open window, if any; QPointer becomes null by itself once the widget is destroyed.
QPointer<Tstk_open> stk_open;

namespace {
QString text(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }
Field *of(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field)); }
} // namespace

Tstk_open::Tstk_open(QWidget *owner) : TstockDoc(owner, QStringLiteral("Tstk_open"))
{
    stk1_m = header;
    stk1_d = lines;
    const struct { const char *name, *label; } headerFields[] = {
        {"stk1_m_id", "开帐单号"}, {"stk1_m_time", "开帐日期"}, {"stk1_id", "开帐人员"}, {"emp_id", "库管代号"}, {"remark", "备注"},
        {"post", ""}, {"post_man", ""}, {"post_date", ""}, {"key_man", ""}, {"key_date", ""}};
    for (const auto &f : headerFields) stk1_m->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
    // Both header people resolve against the cached employee list, stk1_id for one name label and
    // emp_id for the other.
    Named(stk1_m, QStringLiteral("stk1_name"), QStringLiteral("开帐人员"), QStringLiteral("stk1_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    Named(stk1_m, QStringLiteral("emp_name"), QStringLiteral("库管人员"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    const struct { const char *name, *label; } lineFields[] = {
        {"stk1_m_id", "开帐单号"}, {"pds_id", "产品编号"}, {"pds_name", "产品名称"}, {"uni_id", "单位代号"}, {"stk_id", "库位代号"},
        {"qty", "开帐数量"}, {"remark", "产品备注"}, {"memo_ch", "产品描述"}};
    for (const auto &f : lineFields) stk1_d->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
    // Opening quantities display eight decimals, finer than the daily report's two.
    of(stk1_d, "qty")->setDisplayFormat(QStringLiteral("#,##0.00000000"));
    Named(stk1_d, QStringLiteral("uni_name"), QStringLiteral("单位名称"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"));
    Named(stk1_d, QStringLiteral("stk_name"), QStringLiteral("库位名称"), QStringLiteral("stk_id"), cache->stk, QStringLiteral("stk_id"), QStringLiteral("stk_name"));

    PageControl->setTabText(0, QStringLiteral("产品资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    stk1_m_id = Edit(pan_main_1, QStringLiteral("stk1_m_id"));
    QWidget *dateRow = DateRow(pan_main_1, QStringLiteral("stk1_m_time"), stk1_m_time, SpeedButton1);
    stk1_id = LookupEdit(pan_main_1, QStringLiteral("stk1_id"), QStringLiteral("emp"));
    emp_id = LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp"));
    remark = Edit(pan_main_1, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("开帐单号"), stk1_m_id);
    Place(g, 0, 1, QStringLiteral("开帐日期"), dateRow);
    Place(g, 1, 0, QStringLiteral("开帐人员"), stk1_id);
    Place(g, 1, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("stk1_name")));
    Place(g, 2, 0, QStringLiteral("库管代号"), emp_id);
    Place(g, 2, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    Place(g, 3, 0, QStringLiteral("备    注"), remark, 2);

    LinesColumns({{QStringLiteral("pds_id"), QString(), 120, false, true},
                  {QStringLiteral("pds_name"), QString(), 160},
                  {QStringLiteral("qty"), QString(), 110},
                  {QStringLiteral("uni_name"), QString(), 70, false, true},
                  {QStringLiteral("stk_name"), QString(), 90, false, true},
                  {QStringLiteral("remark"), QString(), 200}});
    // Here the description page also gets a box bound to the line's remark, above the memo.
    DescriptionPage(QStringLiteral("remark"));

    doc.keyBox = stk1_m_id;
    // this window's delete writes the lines first and drops both sets' changes on failure
    doc.deleteLinesFirst = true;
    // The frame derives true only for windows that ask the short delete question; this window's
    // table row asks the long one, so it sets the value itself.
    doc.deleteFailureCancelsLines = true;
    // stk1_id and emp_id name no test kind, so they take the default one; the last three entries
    // are line fields.
    doc.required = {{QStringLiteral("stk1_m_time"), QStringLiteral("开帐日期一定要输入!!"), RequiredTest::EmptyDate},
                    {QStringLiteral("stk1_id"), QStringLiteral("开帐人员一定要输入!!")},
                    {QStringLiteral("emp_id"), QStringLiteral("库管代号一定要输入!!")},
                    {QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("stk_id"), QStringLiteral("库位代号一定要输入!!"), RequiredTest::EmptyText, true}};
    doc.checks = {{QStringLiteral("stk1_m_id"), key_STK1_M, true, QStringLiteral("开帐单号已经存在!")},
                  {QStringLiteral("stk1_id"), key_EMP, false, QStringLiteral("员工编号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工编号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品序号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!"), true},
                  {QStringLiteral("stk_id"), key_STK, false, QStringLiteral("库位代号不存在!"), true}};
    doc.gridLookups = {{QStringLiteral("pds_id"), QStringLiteral("pds"), QStringLiteral("pds_id")},
                       {QStringLiteral("uni_name"), QStringLiteral("uni"), QStringLiteral("uni_id")},
                       {QStringLiteral("stk_name"), QStringLiteral("stk"), QStringLiteral("stk_id")}};
    doc.postEveryLine = true;
    SetUpEntry(stk1_m, {{}, {}, lookupBoxes});
    SetUpDocument();

    // Only the product change is chained; no line field here is derived from a quantity.
    ChainChange(of(stk1_d, "pds_id"), [this](Field *) { stk1_dpds_idChange(); });
}

void Tstk_open::stk1_dpds_idChange()
{
    // Stamps the document number onto the line before the product is read.
    of(stk1_d, "stk1_m_id")->setAsString(text(stk1_m, "stk1_m_id"));
    OtherMsg.SqlText = Format(sel_PDS, {text(stk1_d, "pds_id")});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    // An unknown product clears the name, unit and location, so a line never keeps the defaults of
    // the previous product.
    const bool found = !m0->pds->isEmpty();
    for (const char *f : {"pds_name", "uni_id", "stk_id"}) of(stk1_d, f)->setAsString(found ? text(m0->pds, f) : QString());
}

void Tstk_open::CheckInputs()
{
    // any line without a product or a location would set a stock row with no key
    const QString refusal = LineWithout({{QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!")},
                                         {QStringLiteral("stk_id"), QStringLiteral("库位代号一定要输入!!")}});
    // Example: with pds_id typed and stk_id empty on some line, refusal holds the location text
    // and Refuse is called with it.
    if (!refusal.isEmpty()) Refuse(refusal);
}

void Tstk_open::DocumentPostings(bool)
{
    // One batch per run, keyed by the document number and the date part of stk1_m_time; reset
    // replaces any batch left from an earlier run.
    stock.reset(new StockBatch(stock_of_STK1_D, text(stk1_m, "stk1_m_id"), of(stk1_m, "stk1_m_time")->asDateTime().date()));
}

void Tstk_open::LinePosting(bool approve)
{
    // the line's quantity replaces the opening quantity; withdrawal sets it to 0
    if (approve) stock->setOpening(text(stk1_d, "pds_id"), text(stk1_d, "stk_id"), of(stk1_d, "qty")->asFloat());
    else stock->clearOpening(text(stk1_d, "pds_id"), text(stk1_d, "stk_id"));
}

void Tstk_open::Postings(bool, QVector<DataSet *> &writes)
{
    // The batch is released before the write list is handed on; from then on, m0->stock is the set
    // the caller writes.
    stock.reset();
    writes.append(m0->stock);
}
