/*
 * Builds and runs the production inspection window. The constructor declares the header and line
 * fields and lays out the page. It also registers the required fields, existence checks, grid
 * lookups and the two conversions with the shared document base. As quantities are typed, the line
 * edits keep the passed, failed, waste and return amounts consistent. On approval or withdrawal,
 * DocumentPostings picks the report or dispatch to count against and, for finished goods only,
 * opens a stock batch; LinePosting feeds that batch line by line and Postings hands it over for
 * writing. MakeInspectionReturn and MakeWasteRecords turn the failed quantities into
 * production-return rows and waste rows.
 */
#include "p_i_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <report/preview.h>
#include <report/report.h>
#include <db/connection.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QLabel>

// Global handle to the open window; being a QPointer, it reads null once the window is destroyed.
QPointer<Tp_i> p_i;

// kind() compares the header's glo text with these two values. Any other text, such as the one set
// when a report is linked by hand, matches neither.
const QString Tp_i::FinishedGoods = QStringLiteral("成品检验");
const QString Tp_i::Process = QStringLiteral("工序检验");

namespace {

// what a report linked by hand makes of the inspection: neither kind, so its approval
// books nothing
const QString Linked = QStringLiteral("日报检验");

QString text(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field))->asString(); }
Field *of(DataSet *ds, const char *field) { return ds->fieldByName(QLatin1String(field)); }

} // namespace

const char *Tp_i::StandardLayout = R"L(report version=1 title="生产检验单"
page size=A4 margins=10,10,10,10
band MasterData height=42 link=p_i_m newpage=yes
  text 0,0,190,10 "生产检验单" font=",16,bold" align=center
  text 0,12,95,6 "检验单号：[p_i_m.p_i_m_id]"
  text 95,12,95,6 "检验日期：[p_i_m.p_i_m_time|yyyy/mm/dd]"
  text 0,18,95,6 "日报单号：[p_i_m.sta_m_id]"
  text 95,18,95,6 "检验类别：[p_i_m.glo]"
  text 0,24,95,6 "派工单号：[p_i_m.pai_m_id]"
  text 95,24,95,6 "部门代号：[p_i_m.dep_id] [p_i_m.dep_name]"
  text 0,30,95,6 "检验员工：[p_i_m.emp_id] [p_i_m.emp_name]"
  text 95,30,95,6 "币别代号：[p_i_m.cur_id] [p_i_m.cur_name]"
  text 0,36,190,6 "备        注：[p_i_m.remark]"
band DetailHeader height=7 repeat=yes
  text 0,0,20,7 "物料编号" frame=all fill=#e8e8e8 align=center
  text 20,0,25,7 "物料名称" frame=all fill=#e8e8e8 align=center
  text 45,0,10,7 "单位" frame=all fill=#e8e8e8 align=center
  text 55,0,15,7 "库位" frame=all fill=#e8e8e8 align=center
  text 70,0,18,7 "应检验数" frame=all fill=#e8e8e8 align=center
  text 88,0,18,7 "检验数量" frame=all fill=#e8e8e8 align=center
  text 106,0,18,7 "已检验数" frame=all fill=#e8e8e8 align=center
  text 124,0,18,7 "剩余数量" frame=all fill=#e8e8e8 align=center
  text 142,0,15,7 "工序" frame=all fill=#e8e8e8 align=center
  text 157,0,10,7 "顺序" frame=all fill=#e8e8e8 align=center
  text 167,0,23,7 "备注" frame=all fill=#e8e8e8 align=center
band DetailData height=6 link=p_i_d
  text 0,0,20,6 "[p_i_d.pds_id]" frame=all
  text 20,0,25,6 "[p_i_d.pds_name]" frame=all
  text 45,0,10,6 "[p_i_d.uni_name]" frame=all
  text 55,0,15,6 "[p_i_d.stk_name]" frame=all
  text 70,0,18,6 "[p_i_d.qty|#,##0.00]" frame=all align=right
  text 88,0,18,6 "[p_i_d.p_i_qty|#,##0.00]" frame=all align=right
  text 106,0,18,6 "[p_i_d.already_qty|#,##0.00]" frame=all align=right
  text 124,0,18,6 "[p_i_d.shengyu_qty|#,##0.00]" frame=all align=right
  text 142,0,15,6 "[p_i_d.pro_name]" frame=all
  text 157,0,10,6 "[p_i_d.sort]" frame=all
  text 167,0,23,6 "[p_i_d.remark]" frame=all
band DetailFooter height=10
  text 0,2,45,6 "主管:"
  text 45,2,45,6 "复合:"
  text 90,2,45,6 "核准:"
  text 135,2,55,6 "经办:[emp.name_ch]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)L";

// The header and lines are aliased first, so every declaration, Named lookup and entry set-up
// below acts on the base's own data sets. The Chain hooks at the end look up fields by name, so
// they must come after those fields are declared.
Tp_i::Tp_i(QWidget *owner) : TstockDoc(owner, QStringLiteral("Tp_i"))
{
    p_i_m = header;
    p_i_d = lines;
    const struct { const char *name, *label; } headerFields[] = {
        {"p_i_m_id", "检验单号"}, {"p_i_m_time", "检验时间"}, {"pai_m_id", "派工单号"}, {"sta_m_id", "日报单号"}, {"cur_id", "币别代号"},
        {"dep_id", "部门代号"}, {"emp_id", "检验员工"}, {"remark", "备注"}, {"glo", "检验类别"}, {"post", ""}, {"post_man", ""},
        {"post_date", ""}, {"key_man", ""}, {"key_date", ""}, {"p_o", "转退回次数"}, {"was", "转废品次数"}};
    // Fields with an empty label are declared but get no caption. p_o and was are labelled as
    // counts of conversions to a return and to waste, and the conversion prechecks below name
    // them.
    for (const auto &f : headerFields) p_i_m->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
    // Each Named call adds a display field filled from a cache set. Here cur_name takes the
    // cur_name of the cache->cur row whose cur_id equals the header's cur_id.
    Named(p_i_m, QStringLiteral("cur_name"), QStringLiteral("币别"), QStringLiteral("cur_id"), cache->cur, QStringLiteral("cur_id"), QStringLiteral("cur_name"));
    Named(p_i_m, QStringLiteral("dep_name"), QStringLiteral("部门"), QStringLiteral("dep_id"), cache->dep, QStringLiteral("dep_id"), QStringLiteral("dep_name"));
    Named(p_i_m, QStringLiteral("emp_name"), QStringLiteral("员工"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"), QStringLiteral("name_ch"));
    const struct { const char *name, *label; bool qty; } lineFields[] = {
        {"p_i_m_id", "检验单号", false}, {"ord_m_id", "订单单号", false}, {"pds_id", "产品代号", false}, {"pds_name", "产品名称", false},
        {"memo_ch", "产品描述", false}, {"uni_id", "单位代号", false}, {"stk_id", "库位代号", false}, {"qty", "应检验数", true},
        {"p_i_qty", "检验数量", true}, {"already_qty", "(合格数量)", true}, {"shengyu_qty", "(不合格量)", true},
        {"was_qty", "废品数量", true}, {"back_qty", "退回数量", true}, {"pro_id", "工序代号", false}, {"sort", "顺序", false},
        {"remark", "不合格原因", false}};
    for (const auto &f : lineFields) {
        Field *d = p_i_d->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
        // Only the quantity fields get the two-decimal thousands format, so 1234.5 shows as
        // 1,234.50.
        if (f.qty) d->setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    Named(p_i_d, QStringLiteral("uni_name"), QStringLiteral("单位"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"), QStringLiteral("name1"));
    Named(p_i_d, QStringLiteral("stk_name"), QStringLiteral("库位"), QStringLiteral("stk_id"), cache->stk, QStringLiteral("stk_id"), QStringLiteral("stk_name"));
    // The process lookup matches the line's pro_id against process_id rather than pro_id, and
    // shows process_name.
    Named(p_i_d, QStringLiteral("pro_name"), QStringLiteral("工序"), QStringLiteral("pro_id"), cache->pro, QStringLiteral("process_id"), QStringLiteral("process_name"));

    // page "检验资料"
    pgc_main->setTabText(0, QStringLiteral("检验资料"));
    PageControl->setTabText(0, QStringLiteral("产品资料"));
    QGridLayout *g = PageGrid(pan_main_1);
    p_i_m_id = Edit(pan_main_1, QStringLiteral("p_i_m_id"));
    p_i_m_id->setStyleSheet(QStringLiteral("background: #ffffe1"));
    QWidget *dateRow = DateRow(pan_main_1, QStringLiteral("p_i_m_time"), p_i_m_time, Button1);
    sta_m_id = Edit(pan_main_1, QStringLiteral("sta_m_id"));
    dep_id = LookupEdit(pan_main_1, QStringLiteral("dep_id"), QStringLiteral("dep"));
    emp_id = LookupEdit(pan_main_1, QStringLiteral("emp_id"), QStringLiteral("emp"));
    remark = Edit(pan_main_1, QStringLiteral("remark"));
    // glo is a plain label, not an edit box, so the kind cannot be typed here; only AfterScrolled
    // and sta_m_idDblClick change its text.
    glo = new QLabel(pan_main_1);
    glo->setStyleSheet(QStringLiteral("color: green; font-family: '宋体'; font-size: 16px; font-weight: bold; font-style: italic; "
                                      "text-decoration: underline"));
    Place(g, 0, 0, QStringLiteral("检验单号"), p_i_m_id);
    Place(g, 0, 1, QStringLiteral("检验时间"), dateRow);
    Place(g, 1, 0, QStringLiteral("日报单号"), sta_m_id);
    Place(g, 1, 1, QStringLiteral("检验类别"), glo);
    Place(g, 2, 0, QStringLiteral("部门代号"), dep_id);
    Place(g, 2, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("dep_name")));
    Place(g, 3, 0, QStringLiteral("检验员工"), emp_id);
    Place(g, 3, 1, QString(), LookupLabel(pan_main_1, QStringLiteral("emp_name")));
    Place(g, 4, 0, QStringLiteral("备    注"), remark, 2);
    connect(sta_m_id, &DbEdit::doubleClicked, this, [this] { Guarded([this] { sta_m_idDblClick(); }); });

    // already_qty and shengyu_qty are also named in the second list; p_i_dp_i_qtyChange computes
    // both from p_i_qty.
    LinesColumns({{QStringLiteral("ord_m_id"), QString(), 100, false, true},
                  {QStringLiteral("pds_id"), QString(), 110, false, true},
                  {QStringLiteral("pds_name"), QString(), 140},
                  {QStringLiteral("uni_name"), QString(), 60, false, true},
                  {QStringLiteral("stk_name"), QString(), 80, false, true},
                  {QStringLiteral("qty"), QString(), 90},
                  {QStringLiteral("p_i_qty"), QString(), 90},
                  {QStringLiteral("already_qty"), QString(), 90},
                  {QStringLiteral("shengyu_qty"), QString(), 90},
                  {QStringLiteral("was_qty"), QString(), 90},
                  {QStringLiteral("back_qty"), QString(), 90},
                  {QStringLiteral("remark"), QString(), 160}},
                 {QStringLiteral("already_qty"), QStringLiteral("shengyu_qty")});
    memo_ch = DescriptionPage();

    doc.keyBox = p_i_m_id;
    doc.requiredPlain = true;
    // Entries ending in true name line fields, so every line is tested, not the header. The date
    // uses the empty-date test and the rest use the empty-text test.
    doc.required = {{QStringLiteral("p_i_m_time"), QStringLiteral("检验时间不能为空！！"), RequiredTest::EmptyDate},
                    {QStringLiteral("emp_id"), QStringLiteral("检验员工不能为空！！")},
                    {QStringLiteral("dep_id"), QStringLiteral("部门代号不能为空！！")},
                    {QStringLiteral("ord_m_id"), QStringLiteral("订单单号不能为空！！"), RequiredTest::EmptyText, true},
                    {QStringLiteral("pds_id"), QStringLiteral("产品代号不能为空！！"), RequiredTest::EmptyText, true},
                    {QStringLiteral("uni_id"), QStringLiteral("单位代号不能为空！！"), RequiredTest::EmptyText, true}};
    // The true flag on p_i_m_id reverses the test: the number must not exist yet, while every
    // other code must exist. The last four entries name line fields.
    doc.checks = {{QStringLiteral("p_i_m_id"), key_P_I_M, true, QStringLiteral("检验单号已经存在!")},
                  {QStringLiteral("pai_m_id"), key_PAIGONG_M, false, QStringLiteral("派工单号不存在!")},
                  {QStringLiteral("sta_m_id"), key_STA_M, false, QStringLiteral("日报单号不存在!")},
                  {QStringLiteral("cur_id"), key_CUR, false, QStringLiteral("币别代号不存在!")},
                  {QStringLiteral("dep_id"), key_DEP, false, QStringLiteral("部门代号不存在!")},
                  {QStringLiteral("emp_id"), key_EMP, false, QStringLiteral("员工代号不存在!")},
                  {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品序号不存在!"), true},
                  {QStringLiteral("uni_id"), key_UNI, false, QStringLiteral("单位代号不存在!"), true},
                  {QStringLiteral("stk_id"), key_STK, false, QStringLiteral("库位代号不存在!"), true},
                  {QStringLiteral("pro_id"), key_PROCESS, false, QStringLiteral("工序代号不存在!"), true}};
    doc.gridLookups = {{QStringLiteral("ord_m_id"), QStringLiteral("ord_m"), QStringLiteral("ord_m_id")},
                       {QStringLiteral("pds_id"), QStringLiteral("pds"), QStringLiteral("pds_id")},
                       {QStringLiteral("uni_name"), QStringLiteral("uni"), QStringLiteral("uni_id")},
                       // a finished-goods line without a location is not saved: the clerk must be able to give one
                       {QStringLiteral("stk_name"), QStringLiteral("stk"), QStringLiteral("stk_id")}};
    doc.postEveryLine = true;
    // Each conversion reads a header counter and a line quantity in its precheck, then builds rows
    // without writing them. Waste pairs the was counter with was_qty; the return pairs p_o with
    // back_qty.
    Conversion &waste = doc.conversions[2];
    waste.waitWindow = true;
    waste.prechecks = [this] { return OnceOnlyPrecheck("was", "was_qty", QStringLiteral("此次检验中没有废品可转！！")); };
    waste.build = [this] { return MakeWasteRecords(); };
    Conversion &back = doc.conversions[3];
    back.waitWindow = true;
    back.prechecks = [this] { return OnceOnlyPrecheck("p_o", "back_qty", QStringLiteral("此次检验中没有退回的产品！！")); };
    back.build = [this] { return MakeInspectionReturn(); };
    SetUpPrint(QString::fromUtf8(StandardLayout));
    // This link is what lets the footer's [emp.name_ch] print from the cached employee set.
    report->addDataLink(new ReportDataLink(QStringLiteral("emp"), cache->emp, this));
    SetUpEntry(p_i_m, {{}, {}, lookupBoxes});
    SetUpDocument();

    // was_qty and back_qty are hooked through validation, where p_i_dsplitValidate can refuse a
    // value. pds_id and p_i_qty are hooked on change, so they fill other fields.
    ChainChange(of(p_i_d, "pds_id"), [this](Field *) { p_i_dpds_idChange(); });
    ChainChange(of(p_i_d, "p_i_qty"), [this](Field *) { p_i_dp_i_qtyChange(); });
    ChainValidate(of(p_i_d, "was_qty"), [this](Field *) { p_i_dsplitValidate("was_qty"); });
    ChainValidate(of(p_i_d, "back_qty"), [this](Field *) { p_i_dsplitValidate("back_qty"); });
}

QString Tp_i::kind() const { return text(p_i_m, "glo"); }

void Tp_i::AfterScrolled()
{
    // The label is cleared when the header set is closed or has no row, so browsing never leaves
    // an old kind on screen.
    glo->setText(p_i_m->active() && !p_i_m->isEmpty() ? kind() : QString());
}

// ------------------------------------------------------------------ lines

void Tp_i::p_i_dpds_idChange()
{
    // Copying the header number keeps each line tied to this inspection, whatever product is
    // typed.
    of(p_i_d, "p_i_m_id")->setAsString(text(p_i_m, "p_i_m_id"));
    OtherMsg.SqlText = Format(sel_PDS, {text(p_i_d, "pds_id")});
    OpenSQL(m0->pds, OtherMsg.SqlText);
    // An unknown product returns here and leaves uni_id and pds_name as they were.
    if (m0->pds->isEmpty()) return;
    for (const char *f : {"uni_id", "pds_name"}) of(p_i_d, f)->setAsString(text(m0->pds, f));
}

void Tp_i::p_i_dp_i_qtyChange()
{
    Field *passed = of(p_i_d, "p_i_qty");
    // Everything inspected counts as passed and the rest as failed. With qty 100 and p_i_qty 95,
    // already_qty becomes 95 and shengyu_qty 5; a p_i_qty of 110 would give -10.
    of(p_i_d, "already_qty")->setValue(passed->value());
    of(p_i_d, "shengyu_qty")->setAsDecimal(of(p_i_d, "qty")->asDecimal() - passed->asDecimal());
}

void Tp_i::p_i_dsplitValidate(const char *field)
{
    // The split is measured against shengyu_qty as p_i_dp_i_qtyChange left it. With 10 failed, 12
    // is refused as too large and -1 as negative. When nothing failed, any value is refused, even
    // 0.
    const Decimal failed = of(p_i_d, "shengyu_qty")->asDecimal();
    const Decimal typed = of(p_i_d, field)->asDecimal();
    QString refusal;
    if (failed.toDouble() <= 0) refusal = QStringLiteral("此产品检验全部合格!!");
    else if (typed.toDouble() > failed.toDouble()) refusal = QStringLiteral("您输入的数量不能大于不合格量!!");
    else if (typed.toDouble() < 0) refusal = QStringLiteral("您不能输入负数!!");
    if (!refusal.isEmpty()) {
        MessageDlg(refusal, MsgType::Information, mbYes);
        Abort();
    }
    // what is not waste goes back to production
    if (QLatin1String(field) == QLatin1String("was_qty")) of(p_i_d, "back_qty")->setAsDecimal(failed - typed);
}

void Tp_i::CheckInputs()
{
    // Only finished-goods inspections are checked further, because only their approval books stock
    // by location.
    if (kind() != FinishedGoods) return;
    // the approval brings each line's passed goods in at its location: one missing or
    // no longer on file would book them to no location
    const QString refusal = LineWithout({{QStringLiteral("stk_id"), QStringLiteral("库位代号一定要输入!!")}});
    // A line with no stk_id is refused before any code is looked up.
    if (!refusal.isEmpty()) Refuse(refusal);
    QStringList codes;
    // checkBrowseMode settles the current row before the walk moves the cursor, and the controls
    // are disabled so the grid does not follow the cursor line by line.
    p_i_d->checkBrowseMode();
    const int at = p_i_d->recNo();
    p_i_d->disableControls();
    // Codes are gathered without repeats, so lines at A, B, A cost two lookups, not three.
    for (p_i_d->first(); !p_i_d->eof(); p_i_d->next()) {
        const QString c = text(p_i_d, "stk_id");
        if (!codes.contains(c)) codes.append(c);
    }
    // The cursor goes back to the line it was on, but only when recNo was positive.
    if (at > 0) p_i_d->setRecNo(at);
    p_i_d->enableControls();
    for (const QString &c : codes)
        if (!ExistsSQL(Format(key_STK, {c}))) Refuse(QStringLiteral("库位代号不存在!"));
}

void Tp_i::sta_m_idDblClick()
{
    // Does nothing unless entering() holds.
    if (!entering()) return;
    OpenWindow(QStringLiteral("sta_m"), of(p_i_m, "sta_m_id"));
    OtherMsg.SqlText = Format(sel_STA_M, {text(p_i_m, "sta_m_id")});
    OpenSQL(m1->sta_m, OtherMsg.SqlText);
    EditNoRights(p_i_m);
    // The forced kind matches neither FinishedGoods nor Process. cur_id is cleared when the picked
    // number finds no report header.
    of(p_i_m, "glo")->setAsString(Linked);
    of(p_i_m, "cur_id")->setAsString(m1->sta_m->isEmpty() ? QString() : text(m1->sta_m, "cur_id"));
    // Called by hand because the label would otherwise keep showing the previous kind.
    AfterScrolled();
}

// ------------------------------------------------------------------ approval

void Tp_i::DocumentPostings(bool approve)
{
    const QString key = text(p_i_m, "p_i_m_id");
    // The same update statement serves both ways: the sign it receives makes approval add the
    // inspection's amounts and withdrawal take them off again.
    const int sign = approve ? 1 : -1;
    // The batch is made before the target check below. As a result, a finished-goods inspection
    // with no report number still brings its passed goods in, dated by the inspection time.
    if (kind() == FinishedGoods) stock.reset(new StockBatch(stock_of_P_I_D, key, of(p_i_m, "p_i_m_time")->asDateTime().date()));
    // the report or dispatch the inspection counts on, and the lines found there
    QString target, number, lostSql, updateSql;
    if (kind() == FinishedGoods && !text(p_i_m, "sta_m_id").isEmpty()) {
        target = QStringLiteral("日报单号");
        number = text(p_i_m, "sta_m_id");
        lostSql = lost_STA_D_of_P_I_D;
        updateSql = upd_STA_D_by_P_I_D;
    } else if (kind() == Process && !text(p_i_m, "pai_m_id").isEmpty()) {
        target = QStringLiteral("派工单号");
        number = text(p_i_m, "pai_m_id");
        lostSql = lost_PAIGONG_D_of_P_I_D;
        updateSql = upd_PAIGONG_D_by_P_I_D;
    }
    // With no target, as for a linked report or a process inspection without a dispatch number,
    // nothing is counted; only the stock batch, if any, remains.
    if (target.isEmpty()) return;
    OtherMsg.SqlText = Format(lostSql, {key, number});
    OpenSQL(cache->temp, OtherMsg.SqlText);
    int lost = 0;
    // Each row the lost query returns stands for one missing line on the report or dispatch, and
    // each raises its own message; three missing lines give three messages.
    for (cache->temp->first(); !cache->temp->eof(); cache->temp->next()) ++lost;
    // a withdrawn dispatch count names another culprit than the approval's
    const QString who = approve || kind() == FinishedGoods ? QStringLiteral("有的用户") : QStringLiteral("某用户");
    for (int i = 0; i < lost; ++i) {
        OtherMsg.MsgText = QStringLiteral("请注意：") + target + QStringLiteral("为 ") + number +
                           QStringLiteral(" 的单据数据已经丢失，请求管理员查证！！") + QStringLiteral("\r丢失原因：") + who +
                           QStringLiteral("进行了非法删除操作！！");
        LostLink(OtherMsg.MsgText);
    }
    // The arguments follow the placeholders of the update SQL in order: sign and key, sign and key
    // again, then the target number, then the key.
    cache->conn->execute(Format(updateSql, {sign, key, sign, key, number, key}));
}

void Tp_i::LinePosting(bool approve)
{
    // stock exists only between DocumentPostings and Postings, and only for finished goods, so
    // other kinds post no stock lines.
    if (!stock) return;
    const QString pds = text(p_i_d, "pds_id"), stk = text(p_i_d, "stk_id");
    // Only the passed quantity p_i_qty moves, always inward at the line's location; withdrawal
    // takes the same amount back.
    const double qty = of(p_i_d, "p_i_qty")->asFloat();
    if (approve) stock->post(pds, stk, qty, StockDirection::In);
    else stock->withdraw(pds, stk, qty, StockDirection::In);
}

void Tp_i::Postings(bool, QVector<DataSet *> &writes)
{
    if (!stock) return;
    // Dropping the batch here means the next approval starts with a fresh one; m0->stock then goes
    // to the caller to be written.
    stock.reset();
    writes.append(m0->stock);
}

// ------------------------------------------------------------------ conversions

QVector<DataSet *> Tp_i::MakeInspectionReturn()
{
    DataSet *m = m1->p_o_m, *d = m1->p_o_d;
    OtherMsg.SqlText = Format(sel_P_O_M, {NoKey});
    OpenSQL(m, OtherMsg.SqlText);
    m->insert();
    // The new return gets a number from like_P_O_M, today's date at midnight, and the current user
    // and time as its keyer.
    of(m, "p_o_m_id")->setAsString(TargetNumber(like_P_O_M));
    of(m, "key_man")->setAsString(AppMsg.UserId);
    of(m, "key_date")->setAsDateTime(Env::now());
    of(m, "p_o_m_time")->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
    // Any kind other than the two known ones leaves style unset.
    if (kind() == FinishedGoods) of(m, "style")->setAsString(QStringLiteral("成品退回"));
    else if (kind() == Process) of(m, "style")->setAsString(QStringLiteral("物料退回"));
    // Copying p_i_m_id lets the return point back to this inspection.
    for (const char *f : {"sta_m_id", "p_i_m_id", "pai_m_id", "cur_id", "emp_id", "dep_id", "remark"}) of(m, f)->setAsString(text(p_i_m, f));
    const QString number = text(m, "p_o_m_id");
    OtherMsg.SqlText = Format(sel_P_O_D, {NoKey});
    OpenSQL(d, OtherMsg.SqlText);
    p_i_d->disableControls();
    try {
        for (p_i_d->first(); !p_i_d->eof(); p_i_d->next()) {
            // Lines with nothing returned are skipped; when every back_qty is zero, the return has
            // a header and no lines.
            if (of(p_i_d, "back_qty")->asFloat() == 0) continue;
            d->append();
            of(d, "p_o_m_id")->setAsString(number);
            for (const char *f : {"ord_m_id", "pds_id", "pds_name", "uni_id", "pro_id"}) of(d, f)->setAsString(text(p_i_d, f));
            // On the return, p_i_qty carries what was due for inspection (qty), already_qty what
            // passed, and p_o_qty what goes back.
            of(d, "p_i_qty")->setValue(of(p_i_d, "qty")->value());
            of(d, "already_qty")->setValue(of(p_i_d, "already_qty")->value());
            of(d, "p_o_qty")->setValue(of(p_i_d, "back_qty")->value());
            of(d, "rempark")->setAsString(text(p_i_d, "remark"));
            d->post();
        }
    } catch (...) {
        p_i_d->enableControls();
        throw;
    }
    p_i_d->enableControls();
    return {m, d};
}

QVector<DataSet *> Tp_i::MakeWasteRecords()
{
    const QString key = text(p_i_m, "p_i_m_id");
    // the products' classes, read once for all lines
    QHash<QString, QString> classes;
    // Classes are keyed by upper-cased product code, so a line typed in another case still finds
    // its class; a product with no row gets an empty glo_id.
    OtherMsg.SqlText = Format(classes_of_P_I_D, {key});
    OpenSQL(cache->temp, OtherMsg.SqlText);
    for (cache->temp->first(); !cache->temp->eof(); cache->temp->next())
        classes.insert(text(cache->temp, "pds_id").toUpper(), text(cache->temp, "glo_id"));
    DataSet *w = m1->was;
    OpenSQL(w, none_WAS);
    const QDateTime today(Env::today(), QTime(0, 0));
    p_i_d->disableControls();
    try {
        for (p_i_d->first(); !p_i_d->eof(); p_i_d->next()) {
            // Only lines with waste make records. Each is dated today at midnight and takes its
            // location and remark from the line.
            if (of(p_i_d, "was_qty")->asFloat() == 0) continue;
            w->append();
            of(w, "p_i_m_id")->setAsString(key);
            of(w, "i_i_m_id")->setAsString(QStringLiteral("/"));
            of(w, "was_time")->setAsDateTime(today);
            for (const char *f : {"pds_id", "pds_name", "uni_id", "stk_id", "remark"}) of(w, f)->setAsString(text(p_i_d, f));
            of(w, "glo_id")->setAsString(classes.value(text(p_i_d, "pds_id").toUpper()));
            of(w, "qty")->setValue(of(p_i_d, "was_qty")->value());
            w->post();
        }
    } catch (...) {
        p_i_d->enableControls();
        throw;
    }
    p_i_d->enableControls();
    return {w};
}
