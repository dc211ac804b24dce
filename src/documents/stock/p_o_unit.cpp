/*
 * Builds the production-return window. The constructor declares the header and line fields with
 * their looked-up names, lays out the header page and the line grid, and registers required
 * fields, existence checks and grid lookups with the shared document base. A return can be keyed
 * here or can come from Tp_i::MakeInspectionReturn, which fills the same p_o_m and p_o_d fields.
 * Double-clicking the inspection number copies the dispatch, currency, employee and department
 * from that inspection. The style label shows the stored kind of return, and PrintPrepare loads
 * company data before the standard layout prints.
 */
#include "p_o_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <report/preview.h>
#include <report/report.h>

#include <QLabel>

// Global handle to the open window; it reads null once the window is gone.
QPointer<Tp_o> p_o;

namespace {
QString text(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }
Field *of(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field)); }
} // namespace

const char *Tp_o::StandardLayout = R"L(report version=1 title="生产退回单"
page size=A4 margins=10,10,10,10
band MasterData height=36 link=p_o_m newpage=yes
  text 0,0,190,10 "生产退回单" font=",16,bold" align=center
  text 0,12,95,6 "退回单号：[p_o_m.p_o_m_id]"
  text 95,12,95,6 "退回时间：[p_o_m.p_o_m_time|yyyy/mm/dd]"
  text 0,18,95,6 "检验单号：[p_o_m.p_i_m_id]"
  text 95,18,95,6 "退回员工：[p_o_m.emp_id] [p_o_m.emp_name]"
  text 0,24,95,6 "部　　门：[p_o_m.dep_id] [p_o_m.dep_name]"
  text 0,30,190,6 "备　　注：[p_o_m.remark]"
band DetailHeader height=7 repeat=yes
  text 0,0,25,7 "产品编号" frame=all fill=#e8e8e8 align=center
  text 25,0,35,7 "产品名称" frame=all fill=#e8e8e8 align=center
  text 60,0,15,7 "单位" frame=all fill=#e8e8e8 align=center
  text 75,0,22,7 "应检验数" frame=all fill=#e8e8e8 align=center
  text 97,0,22,7 "已检验数" frame=all fill=#e8e8e8 align=center
  text 119,0,22,7 "退回数量" frame=all fill=#e8e8e8 align=center
  text 141,0,49,7 "退回原因及备注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=p_o_d
  text 0,0,25,6 "[p_o_d.pds_id]" frame=all
  text 25,0,35,6 "[p_o_d.pds_name]" frame=all
  text 60,0,15,6 "[p_o_d.uni_name]" frame=all
  text 75,0,22,6 "[p_o_d.p_i_qty|#,##0.00]" frame=all align=right
  text 97,0,22,6 "[p_o_d.already_qty|#,##0.00]" frame=all align=right
  text 119,0,22,6 "[p_o_d.p_o_qty|#,##0.00]" frame=all align=right
  text 141,0,49,6 "[p_o_d.rempark]" frame=all
band DetailFooter height=10
  text 0,2,45,6 "主管:"
  text 45,2,45,6 "复合:"
  text 90,2,45,6 "核准:"
  text 135,2,55,6 "经办:[emp.name_ch]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)L";

Tp_o::Tp_o(QWidget *owner) : TstockDoc(owner, QStringLiteral("Tp_o"))
{
    p_o_m = header;
    p_o_d = lines;
    const struct { const char *name, *label; } headerFields[] = {
        {"p_o_m_id", "退回单号"}, {"p_o_m_time", "退回时间"}, {"p_i_m_id", "检验单号"}, {"pai_m_id", "派工单号"}, {"sta_m_id", "日报单号"},
        {"cur_id", "币别代号"}, {"emp_id", "退回员工"}, {"dep_id", "部门代号"}, {"remark", "备注"}, {"style", "退回区分"},
        {"post", ""}, {"post_man", ""}, {"post_date", ""}, {"key_man", ""}, {"key_date", ""}};
    for (const auto &f : headerFields) p_o_m->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
    // emp_name shows the name_ch of the cache->emp row whose emp_id equals the header's emp_id.
    Named(p_o_m, QStringLiteral("cur_name"), QStringLiteral("币别"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"), QStringLiteral("cur_name"));
    Named(p_o_m, QStringLiteral("emp_name"), QStringLiteral("员工"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    Named(p_o_m, QStringLiteral("dep_name"), QStringLiteral("部门"), QStringLiteral("dep_id"), cache->dep, QStringLiteral("dep_id"), QStringLiteral("dep_name"));
    const struct { const char *name, *label; bool qty; } lineFields[] = {
        {"p_o_m_id", "退回单号", false}, {"ord_m_id", "订单单号", false}, {"pds_id", "产品编号", false}, {"pds_name", "产品名称", false},
        {"uni_id", "单位代号", false}, {"pro_id", "工序代号", false}, {"p_i_qty", "应检验数", true}, {"already_qty", "已检数量", true},
        {"p_o_qty", "退回数量", true}, {"rempark", "备注", false}, {"sort", "顺序", false}};
    for (const auto &f : lineFields) {
        Field *d = p_o_d->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
        // Quantities use two decimals and thousands separators, so 1500 shows as 1,500.00. rempark
        // is the line's note field, the name the layout and the inspection's conversion also use.
        if (f.qty) d->setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    Named(p_o_d, QStringLiteral("uni_name"), QStringLiteral("单位"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"));

    QGridLayout *g = PageGrid(pan_main_1);
    p_o_m_id = Edit(pan_main_1, QStringLiteral("p_o_m_id"));
    p_o_m_id->setStyleSheet(QStringLiteral("background: #ffffe1"));
    QWidget *dateRow = DateRow(pan_main_1, QStringLiteral("p_o_m_time"), p_o_m_time, Button1);
    sta_m_id = Edit(pan_main_1, QStringLiteral("sta_m_id"));
    p_i_m_id = Edit(pan_main_1, QStringLiteral("p_i_m_id"));
    emp_id = LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp"));
    dep_id = LookupEdit(pan_main_1, QStringLiteral("dep_id"), QStringLiteral("dep"));
    remark = Edit(pan_main_1, QStringLiteral("remark"));
    // style is a label, so the kind set by the inspection's conversion is shown but cannot be
    // typed.
    style = new QLabel(pan_main_1);
    style->setStyleSheet(QStringLiteral("color: green; font-family: '宋体'; font-size: 16px; font-weight: bold; font-style: italic; "
                                        "text-decoration: underline"));
    Place(g, 0, 0, QStringLiteral("退回单号"), p_o_m_id);
    Place(g, 0, 1, QStringLiteral("退回时间"), dateRow);
    Place(g, 1, 0, QStringLiteral("日报单号"), sta_m_id);
    Place(g, 1, 1, QStringLiteral("检验单号"), p_i_m_id);
    Place(g, 2, 0, QStringLiteral("退回员工"), emp_id);
    Place(g, 2, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    Place(g, 3, 0, QStringLiteral("部门代号"), dep_id);
    Place(g, 3, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("dep_name")));
    Place(g, 4, 0, QStringLiteral("备    注"), remark, 2);
    Place(g, 5, 0, QStringLiteral("退回区分"), style);
    connect(p_i_m_id, &DbEdit::doubleClicked, this, [this] { Guarded([this] { p_i_m_idDblClick(); }); });

    LinesColumns({{QStringLiteral("ord_m_id"), QString(), 100, false, true},
                  {QStringLiteral("pds_id"), QString(), 110, false, true},
                  {QStringLiteral("pds_name"), QString(), 140},
                  {QStringLiteral("uni_name"), QString(), 60, false, true},
                  {QStringLiteral("p_i_qty"), QString(), 90},
                  {QStringLiteral("already_qty"), QString(), 90},
                  {QStringLiteral("p_o_qty"), QString(), 90},
                  {QStringLiteral("rempark"), QString(), 160},
                  {QStringLiteral("sort"), QString(), 50}});

    doc.keyBox = p_o_m_id;
    // A line whose p_o_qty is zero is refused, as is a line with no product or unit. The header
    // needs an employee, a department and a date.
    doc.required = {{QStringLiteral("emp_id"), QStringLiteral("退回员工一定要输入!!")},
                    {QStringLiteral("dep_id"), QStringLiteral("部门代号一定要输入!!")},
                    {QStringLiteral("p_o_m_time"), QStringLiteral("退回时间一定要输入!!"), RequiredTest::EmptyDate},
                    {QStringLiteral("p_o_qty"), QStringLiteral("退货数量一定要输入!!"), RequiredTest::ZeroNumber, true},
                    {QStringLiteral("pds_id"), QStringLiteral("产品编号一定要输入!!"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位一定要输入!!"), RequiredTest::EmptyText, true}};
    // Only the return number must be new; any other code that is given must exist. The report
    // number is checked with key_STA_M_2, not with the key_STA_M that the inspection uses.
    doc.checks = {{QStringLiteral("p_o_m_id"), key_P_O_M, true, QStringLiteral("退回单号已经存在!")},
                  {QStringLiteral("p_i_m_id"), key_P_I_M, false, QStringLiteral("检验单号不存在!")},
                  {QStringLiteral("pai_m_id"), key_PAIGONG_M, false, QStringLiteral("派工单号不存在!")},
                  {QStringLiteral("sta_m_id"), key_STA_M_2, false, QStringLiteral("日报单号不存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("dep_id"), key_DEP, false, QStringLiteral("部门代号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品序号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!"), true},
                  {QStringLiteral("pro_id"), key_PROCESS, false, QStringLiteral("工序代号不存在!"), true}};
    // Unlike the inspection, the lines have no location lookup, since return lines carry no
    // stk_id.
    doc.gridLookups = {{QStringLiteral("ord_m_id"), QStringLiteral("ord_m"), QStringLiteral("ord_m_id")},
                       {QStringLiteral("pds_id"), QStringLiteral("pds"), QStringLiteral("pds_id")},
                       {QStringLiteral("uni_name"), QStringLiteral("uni"), QStringLiteral("uni_id")}};
    SetUpPrint(QString::fromUtf8(StandardLayout));
    report->addDataLink(new ReportDataLink(QStringLiteral("emp"), cache->emp, this));
    SetUpEntry(p_o_m, {{}, {}, lookupBoxes});
    SetUpDocument();

    ChainChange(of(p_o_d, "pds_id"), [this](Field *) { p_o_dpds_idChange(); });
}

void Tp_o::AfterScrolled()
{
    // Shows the stored style of the current return, and stays blank when no header row is open.
    style->setText(p_o_m->active() && !p_o_m->isEmpty() ? text(p_o_m, "style") : QString());
}

void Tp_o::p_o_dpds_idChange()
{
    // Copying the header number keeps each line tied to this return. An unknown product returns
    // early and leaves uni_id and pds_name unchanged.
    of(p_o_d, "p_o_m_id")->setAsString(text(p_o_m, "p_o_m_id"));
    OtherMsg.SqlText = Format(sel_PDS, {text(p_o_d, "pds_id")});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    if (m0->pds->isEmpty()) return;
    for (const char *f : {"uni_id", "pds_name"}) of(p_o_d, f)->setAsString(text(m0->pds, f));
}

void Tp_o::p_i_m_idDblClick()
{
    // Does nothing unless entering() holds.
    if (!entering()) return;
    OpenWindow(QStringLiteral("p_i_m"), of(p_o_m, "p_i_m_id"));
    OtherMsg.SqlText = Format(sel_P_I_M, {text(p_o_m, "p_i_m_id")});
    OpenSQL(m1->p_i_m, OtherMsg.SqlText);
    EditNoRights(p_o_m);
    const bool found = !m1->p_i_m->isEmpty();
    // When the number finds no inspection, the four fields are cleared rather than kept. sta_m_id
    // and style are left as they were.
    for (const char *f : {"pai_m_id", "cur_id", "emp_id", "dep_id"}) of(p_o_m, f)->setAsString(found ? text(m1->p_i_m, f) : QString());
}

void Tp_o::PrintPrepare()
{
    // Reloads m0->com from all_COM on every print.
    OpenSQL(m0->com, all_COM);
}
