/*
 * Builds the daily production report window on the shared stock frame. The constructor declares
 * the sta_m header and sta_d line fields, lays out the header boxes and the line grid, and fills
 * the frame's doc settings for required fields, existence checks, the fourth conversion and the
 * print. While lines are typed, a product change copies that product's defaults into the line, and
 * a quantity change resets the line's inspection split. The inspection conversion first runs
 * InspectionPrecheck, which re-reads the lines and refuses when an earlier inspection is pending
 * or nothing is left to inspect. ConvertReportToInspection then fills m1's inspection header and
 * lines from the remaining quantities.
 */
#include "sta_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

// Holds the open report window, if any; QPointer becomes null by itself once the widget is
// destroyed.
QPointer<Tsta> sta;

namespace {
// Both helpers leave to fieldByName what happens for a field name the set does not have.
QString text(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }
Field *of(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field)); }
} // namespace

// Print layout loaded by SetUpPrint. The master band follows the sta_m link and the detail bands
// the sta_d link, both named after the frame's header and lines queries. The footer's
// [emp.name_ch] needs the emp link that the constructor adds after SetUpPrint.
const char *Tsta::StandardLayout = R"L(report version=1 title="生产日报表"
page size=A4 margins=10,10,10,10
band MasterData height=30 link=sta_m newpage=yes
  text 0,0,190,10 "生产日报表" font=",16,bold" align=center
  text 0,12,95,6 "日报单号：[sta_m.sta_m_id]"
  text 95,12,95,6 "日报时间：[sta_m.sta_m_time|yyyy/mm/dd]"
  text 0,18,95,6 "管理员工：[sta_m.emp_id] [sta_m.emp_name]"
  text 0,24,190,6 "备　　注：[sta_m.remark]"
band DetailHeader height=7 repeat=yes
  text 0,0,20,7 "订单单号" frame=all fill=#e8e8e8 align=center
  text 20,0,20,7 "产品编号" frame=all fill=#e8e8e8 align=center
  text 40,0,25,7 "产品名称" frame=all fill=#e8e8e8 align=center
  text 65,0,10,7 "单位" frame=all fill=#e8e8e8 align=center
  text 75,0,15,7 "库位" frame=all fill=#e8e8e8 align=center
  text 90,0,20,7 "预完工日" frame=all fill=#e8e8e8 align=center
  text 110,0,18,7 "数量" frame=all fill=#e8e8e8 align=center
  text 128,0,18,7 "检验数量" frame=all fill=#e8e8e8 align=center
  text 146,0,18,7 "剩余数量" frame=all fill=#e8e8e8 align=center
  text 164,0,26,7 "备注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=sta_d
  text 0,0,20,6 "[sta_d.ord_m_id]" frame=all
  text 20,0,20,6 "[sta_d.pds_id]" frame=all
  text 40,0,25,6 "[sta_d.pds_name]" frame=all
  text 65,0,10,6 "[sta_d.uni_name]" frame=all
  text 75,0,15,6 "[sta_d.stk_name]" frame=all
  text 90,0,20,6 "[sta_d.sta_d_time|yyyy/mm/dd]" frame=all
  text 110,0,18,6 "[sta_d.sta_d_qty|#,##0.00]" frame=all align=right
  text 128,0,18,6 "[sta_d.p_i_d_qty|#,##0.00]" frame=all align=right
  text 146,0,18,6 "[sta_d.shengyu_qty|#,##0.00]" frame=all align=right
  text 164,0,26,6 "[sta_d.remark]" frame=all
band DetailFooter height=10
  text 0,2,45,6 "主管:"
  text 45,2,45,6 "复合:"
  text 90,2,45,6 "核准:"
  text 135,2,55,6 "经办:[emp.name_ch]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)L";

Tsta::Tsta(QWidget *owner) : TstockDoc(owner, QStringLiteral("Tsta"))
{
    // The frame made the two queries; these aliases give them the names used by the handlers and
    // the layout.
    sta_m = header;
    sta_d = lines;
    // Fields with an empty label (post, key_man and the like) are declared so the query carries
    // them, but they get no display title.
    const struct { const char *name, *label; } headerFields[] = {
        {"sta_m_id", "日报单号"}, {"sta_m_time", "日报时间"}, {"emp_id", "员工代号"}, {"dep_id", "部门代号"}, {"remark", "备注"},
        {"post", ""}, {"post_man", ""}, {"post_date", ""}, {"key_man", ""}, {"key_date", ""}, {"p_i", ""},
        {"ord_m_id", "订单单号"}, {"ned_m_id", "需求单号"}, {"cus_id", "客户代号"}, {"cur_id", "币别代号"}};
    for (const auto &f : headerFields) sta_m->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
    // Lookup fields resolve the typed codes against the cached employee and department lists; the
    // LookupLabel boxes below show these names.
    Named(sta_m, QStringLiteral("emp_name"), QStringLiteral("负责业务"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    Named(sta_m, QStringLiteral("dep_name"), QStringLiteral("部门名称"), QStringLiteral("dep_id"), cache->dep, QStringLiteral("dep_id"), QStringLiteral("dep_name"));
    // The qty flag marks the three quantities that get the two-decimal display format; p_i_d_qty
    // and shengyu_qty are also the fuchsia columns below.
    const struct { const char *name, *label; bool qty; } lineFields[] = {
        {"sta_m_id", "日报单号", false}, {"ord_m_id", "订单单号", false}, {"pds_id", "产品编号", false}, {"pds_name", "产品名称", false},
        {"memo_ch", "产品描述", false}, {"uni_id", "单位代号", false}, {"stk_id", "库位代号", false}, {"sta_d_time", "预完工日", false},
        {"sta_d_qty", "数量", true}, {"p_i_d_qty", "(合格数量)", true}, {"shengyu_qty", "(不合格量)", true}, {"remark", "备注", false}};
    for (const auto &f : lineFields) {
        Field *d = sta_d->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
        if (f.qty) d->setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    Named(sta_d, QStringLiteral("uni_name"), QStringLiteral("单位"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"));
    Named(sta_d, QStringLiteral("stk_name"), QStringLiteral("库位"), QStringLiteral("stk_id"), cache->stk, QStringLiteral("stk_id"), QStringLiteral("stk_name"));

    pgc_main->setTabText(0, QStringLiteral("主表资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    sta_m_id = Edit(pan_main_1, QStringLiteral("sta_m_id"));
    sta_m_id->setStyleSheet(QStringLiteral("background: #ffffe1"));
    // DateRow fills sta_m_time and Button1 through its reference parameters and returns the row
    // widget that holds both.
    QWidget *dateRow = DateRow(pan_main_1, QStringLiteral("sta_m_time"), sta_m_time, Button1);
    // Each LookupEdit is recorded in lookupBoxes with its lookup key, and SetUpEntry receives that
    // list near the end of the constructor.
    emp_id = LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp"));
    dep_id = LookupEdit(pan_main_1, QStringLiteral("dep_id"), QStringLiteral("dep"));
    remark = Edit(pan_main_1, QStringLiteral("remark"));
    Place(g, 0, 0, QStringLiteral("日报单号"), sta_m_id);
    Place(g, 0, 1, QStringLiteral("日报时间"), dateRow);
    Place(g, 1, 0, QStringLiteral("员工代号"), emp_id);
    Place(g, 1, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    Place(g, 2, 0, QStringLiteral("部门代号"), dep_id);
    Place(g, 2, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("dep_name")));
    Place(g, 3, 0, QStringLiteral("备    注"), remark, 2);

    // Grid columns over sta_d; the second list draws the titles of p_i_d_qty and shengyu_qty in
    // fuchsia.
    LinesColumns({{QStringLiteral("ord_m_id"), QString(), 100, false, true},
                  {QStringLiteral("pds_id"), QString(), 110, false, true},
                  {QStringLiteral("pds_name"), QString(), 140},
                  {QStringLiteral("uni_name"), QString(), 60, false, true},
                  {QStringLiteral("stk_name"), QString(), 80, false, true},
                  {QStringLiteral("sta_d_time"), QString(), 90, false, true},
                  {QStringLiteral("sta_d_qty"), QString(), 90},
                  {QStringLiteral("p_i_d_qty"), QString(), 90},
                  {QStringLiteral("shengyu_qty"), QString(), 90},
                  {QStringLiteral("remark"), QString(), 160}},
                 {QStringLiteral("p_i_d_qty"), QStringLiteral("shengyu_qty")});
    // The grid's edit button is routed through Guarded to DBGridExtEditButtonClick, with the
    // clicked field.
    connect(DBGridExt, &DbGrid::editButtonClicked, this, [this](Field *f) { Guarded([this, f] { DBGridExtEditButtonClick(f); }); });
    // A description page with no box: only the memo bound to the current line's memo_ch.
    memo_ch = DescriptionPage();

    doc.keyBox = sta_m_id;
    // Entries ending in true are line fields (pds_id, uni_id, sta_d_qty); sta_m_time, which lacks
    // it, is the header's date.
    doc.required = {{QStringLiteral("sta_m_time"), QStringLiteral("日报时间一定要输入!!"), RequiredTest::EmptyDate},
                    {QStringLiteral("pds_id"), QStringLiteral("产品代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位代号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("sta_d_qty"), QStringLiteral("数量一定要输入!!"), RequiredTest::ZeroNumber, true}};
    // The third value is true only for the document number, whose message says it already exists;
    // entries with false must match an existing code. A trailing true again marks line fields.
    doc.checks = {{QStringLiteral("sta_m_id"), key_STA_M_2, true, QStringLiteral("检验单号已经存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("ord_m_id"), key_ORD_M, false, QStringLiteral("订单单号不存在!"), true},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品序号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!"), true},
                  {QStringLiteral("stk_id"), key_STK, false, QStringLiteral("库位代号不存在!"), true}};
    // Index 3 is button 4, the slot the frame captioned "检验" with counter p_i from the window
    // table. Here it gets its wait window, precheck and builder.
    Conversion &inspect = doc.conversions[3];
    inspect.waitWindow = true;
    inspect.prechecks = [this] { return InspectionPrecheck(); };
    inspect.build = [this] { return ConvertReportToInspection(); };
    SetUpPrint(QString::fromUtf8(StandardLayout));
    // Adds the emp link that the layout's footer reads; the frame's SetUpPrint adds only the
    // header, lines, cus and com links.
    report->addDataLink(new ReportDataLink(QStringLiteral("emp"), cache->emp, this));
    SetUpEntry(sta_m, {{}, {}, lookupBoxes});
    SetUpDocument();

    // Editing a line's product or quantity triggers the default copy and the inspection reset
    // below.
    ChainChange(of(sta_d, "pds_id"), [this](Field *) { sta_dpds_idChange(); });
    ChainChange(of(sta_d, "sta_d_qty"), [this](Field *) { sta_dsta_d_qtyChange(); });
}

void Tsta::NewRecord()
{
    // the clerk who reports is taken as the one in charge; a clerk who is no employee
    // is told so and the report is begun without one
    try {
        // Only SilentAbort is swallowed; any other failure of the assignment still propagates.
        of(sta_m, "emp_id")->setAsString(AppMsg.UserId);
    } catch (const SilentAbort &) {
    }
}

void Tsta::sta_dpds_idChange()
{
    // Stamps the line with the report number so it belongs to the header it was typed under, even
    // when the product lookup finds nothing.
    of(sta_d, "sta_m_id")->setAsString(text(sta_m, "sta_m_id"));
    // Reads the product for the typed pds_id into m0's shared pds set.
    OtherMsg.SqlText = Format(sel_PDS, {text(sta_d, "pds_id")});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    // An unknown product leaves the line's unit, name, location and description as they were,
    // unlike the opening-stock window, which clears them.
    if (m0->pds->isEmpty()) return;
    // The product's unit, name, location and description become the line's.
    for (const char *f : {"uni_id", "pds_name", "stk_id", "memo_ch"}) of(sta_d, f)->setAsString(text(m0->pds, f));
}

void Tsta::sta_dsta_d_qtyChange()
{
    // a changed quantity starts its inspection over
    of(sta_d, "p_i_d_qty")->setAsFloat(0);
    // Example: typing 50 gives p_i_d_qty 0 and shengyu_qty 50. The whole quantity is then open for
    // the next conversion, which copies only lines whose shengyu_qty is not 0.
    of(sta_d, "shengyu_qty")->setValue(of(sta_d, "sta_d_qty")->value());
}

void Tsta::DBGridExtEditButtonClick(Field *column)
{
    // Acts only while a record is being entered and only for a real column; any other column falls
    // through every branch and does nothing.
    if (!entering() || !column) return;
    // Lowercased, so the comparisons match whatever case the field name has.
    const QString name = column->fieldName().toLower();
    // Opens the order window for a pick into the line's order number.
    if (name == QLatin1String("ord_m_id")) OpenWindow(QStringLiteral("ord_m"), of(sta_d, "ord_m_id"));
    else if (name == QLatin1String("pds_id")) {
        // Lists the lines of the order typed on this line, so the product pick is limited to that
        // order.
        OtherMsg.SqlText = Format(sel_ORD_D_of_order, {text(sta_d, "ord_m_id")});
        OpenSQL(m1->ord_d, OtherMsg.SqlText);
        ShowFind(m1->ord_d, QStringLiteral("ord_dpds_id"), false, false);
        // The current ord_d row after the find becomes the product; this assignment in turn runs
        // the chained pds_id handler, which copies the product's defaults.
        if (!m1->ord_d->isEmpty()) of(sta_d, "pds_id")->setAsString(text(m1->ord_d, "pds_id"));
    } else if (name == QLatin1String("uni_name")) OpenWindow(QStringLiteral("uni"), of(sta_d, "uni_id"));
    else if (name == QLatin1String("stk_name")) OpenWindow(QStringLiteral("stk"), of(sta_d, "stk_id"));
    else if (name == QLatin1String("sta_d_time")) PickDate(of(sta_d, "sta_d_time"));
}

// ------------------------------------------------------------------ conversion

QString Tsta::InspectionPrecheck()
{
    // what the clerk sees may be older than what the inspections made of it
    OtherMsg.SqlText = Format(sel_STA_D, {text(sta_m, "sta_m_id")});
    // Replaces the lines in the grid with those stored for this report number, so the test below
    // reads the stored quantities.
    OpenSQL(sta_d, OtherMsg.SqlText);
    // Any row found here is taken, as the warning says, to mean that an inspection made from this
    // report is still pending, and the conversion stops.
    OtherMsg.SqlText = Format(open_P_I_M_by_sta_m_id, {text(sta_m, "sta_m_id")});
    OpenSQL(m1->p_i_m, OtherMsg.SqlText);
    if (!m1->p_i_m->isEmpty()) {
        // The please-wait window is closed before each message so the box is not left behind it;
        // Abort then stops the conversion.
        CloseWait();
        MessageDlg(QStringLiteral("该日报单所转的检验单中有产品还没有检验，请检验过后再转检验单！！"), MsgType::Warning, mbYes);
        Abort();
    }
    // Bound controls are detached while AllZero walks the lines. They are reattached on both
    // paths, and the catch rethrows after reattaching.
    sta_d->disableControls();
    bool none;
    try {
        // True when every line's shengyu_qty is 0. For lines at 0 and 5, the line with 5 lets the
        // conversion go on.
        none = AllZero(sta_d, QStringLiteral("shengyu_qty"));
    } catch (...) {
        sta_d->enableControls();
        throw;
    }
    sta_d->enableControls();
    if (none) {
        CloseWait();
        MessageDlg(QStringLiteral("该生产日报中的产品已全部检验完，您不能再次转检验单！！"), MsgType::Information, mbYes);
        Abort();
    }
    // An empty text lets the conversion go on; every refusal leaves through Abort instead.
    return QString();
}

QVector<DataSet *> Tsta::ConvertReportToInspection()
{
    // m and d are m1's inspection header and line sets. They are filled here and returned for the
    // caller to write.
    DataSet *m = m1->p_i_m, *d = m1->p_i_d;
    // The header set is reopened with NoKey before the insert; the new header is then its current
    // row.
    OtherMsg.SqlText = Format(sel_P_I_M, {NoKey});
    OpenSQL(m, OtherMsg.SqlText);
    m->insert();
    // The inspection number comes from the like_P_I_M numbering template.
    of(m, "p_i_m_id")->setAsString(TargetNumber(like_P_I_M));
    of(m, "key_man")->setAsString(AppMsg.UserId);
    // key_date gets the current time, while the inspection date p_i_m_time is today at midnight.
    of(m, "key_date")->setAsDateTime(Env::now());
    of(m, "p_i_m_time")->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
    // The report's number, employee, department and remark carry over, which ties the inspection
    // back to this report.
    for (const char *f : {"sta_m_id", "emp_id", "dep_id", "remark"}) of(m, f)->setAsString(text(sta_m, f));
    of(m, "glo")->setAsString(QStringLiteral("成品检验"));
    // Read once so that each appended line repeats the header number.
    const QString number = text(m, "p_i_m_id");
    OtherMsg.SqlText = Format(sel_P_I_D, {NoKey});
    OpenSQL(d, OtherMsg.SqlText);
    sta_d->disableControls();
    try {
        for (sta_d->first(); !sta_d->eof(); sta_d->next()) {
            Field *open = of(sta_d, "shengyu_qty");
            // Lines with nothing left are skipped. For shengyu_qty of 30, 0 and 12, the inspection
            // gets two lines, of 30 and 12.
            if (open->asFloat() == 0) continue;
            d->append();
            of(d, "p_i_m_id")->setAsString(number);
            for (const char *f : {"ord_m_id", "pds_id", "pds_name", "uni_id", "stk_id", "memo_ch"}) of(d, f)->setAsString(text(sta_d, f));
            // The open quantity fills qty, p_i_qty and already_qty alike; the three other
            // quantities start at 0.
            for (const char *f : {"qty", "p_i_qty", "already_qty"}) of(d, f)->setValue(open->value());
            for (const char *f : {"shengyu_qty", "was_qty", "back_qty"}) of(d, f)->setAsFloat(0);
            d->post();
        }
    } catch (...) {
        sta_d->enableControls();
        throw;
    }
    sta_d->enableControls();
    // The header set comes first in the result, then the lines.
    return {m, d};
}

void Tsta::PrintPrepare()
{
    // Loads the company list that the report's com link reads.
    OpenSQL(m0->com, all_COM);
}
