/*
 * Builds five list reports of query windows from layout descriptions, all on top of the report
 * viewer. The constructor turns a ListReportLayout into a page header, a detail band and a page
 * footer. The header holds the company name, title, date, page counter, filter captions with their
 * values, and column titles between two rules. Detail fields are bound to ds_detail, and the
 * footer holds the audit text, the clerk and the date. FormCreate binds ds_detail to the named
 * data set of the open query window. FormShow stops that data set's controls from following its
 * rows until the window hides or is destroyed. During printing, readNames loads the clerk and the
 * employee names once, then the header and detail hooks fill labels from the query window's
 * controls and from the current row.
 */
#include "rp_query_unit.h"

#include "query_form.h"

#include <datamodules.h>
#include <globals.h>
#include <pub_unit.h>
#include <sql_templates.h>
#include <windows.h>

#include <db/dataset.h>
#include <db/datasource.h>
#include <db/field.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// Guarded pointers to each report window, which become null once that window is destroyed.
QPointer<Trp_query_ord> rp_query_ord;
QPointer<Trp_query_i_o> rp_query_i_o;
QPointer<Trp_query_pur> rp_query_pur;
QPointer<Trp_query_was> rp_query_was;
QPointer<Trp_query_safe> rp_query_safe;

namespace {

constexpr int PageLeft = 38;     // the printed area starts 1 cm in from the paper's edge
constexpr int CaptionWidth = 78;
constexpr int RangeValueWidth = 95;
constexpr int RangeToWidth = 22;

// A font as the layouts give it, in pixels of the design form.
TFont fontOf(const ListReportLayout &l, int px, bool bold = false)
{
    TFont f;
    if (!l.fontName.isEmpty()) f.Name = l.fontName;
    // Pixels are converted to points at the screen's pixels per inch, for example 12 px at 96 PPI
    // gives 9 pt. An empty font name keeps TFont's own default.
    f.Size = qRound(px * 72.0 / ScreenPPI);
    f.Bold = bold;
    return f;
}

template <class T>
T *put(TRptPanel *band, const QString &name, int left, int top, int width, int height, const TFont &font)
{
    // The band becomes the control's parent, and the control is placed in band coordinates.
    auto *c = new T(band);
    c->setName(name);
    c->setBounds(left, top, width, height);
    c->setFont(font);
    return c;
}

TRptLabel *text(TRptPanel *band, const QString &name, const QString &caption, int left, int top, int width, int height,
                const TFont &font, TAlignment align = taLeftJustify)
{
    auto *l = put<TRptLabel>(band, name, left, top, width, height, font);
    l->setText(caption);
    l->Alignment = align;
    return l;
}

void rule(TRptPanel *band, const QString &name, int left, int top, int width)
{
    auto *line = new TRptLine(band);
    line->setName(name);
    line->setBounds(left, top, width, 2);
}

// The text a query window's filter control shows: an edit's or picker's text, a
// combo box's text, a label's caption.
QString controlText(QWidget *window, const QString &name)
{
    // A null window, a missing name or an unknown control type all give an empty text. A date
    // picker is tested before the line edit.
    QWidget *w = window ? window->findChild<QWidget *>(name) : nullptr;
    if (auto *p = qobject_cast<TDatePicker *>(w)) return p->dateText();
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w)) return c->currentText();
    if (auto *l = qobject_cast<QLabel *>(w)) return l->text();
    return QString();
}

// Both the stored employee codes and the codes looked up are trimmed and upper-cased, so " e01"
// and "E01" find the same name.
QString employeeKey(const QString &code) { return code.trimmed().toUpper(); }

} // namespace

TrpQueryForm::TrpQueryForm(const ListReportLayout &l, QWidget *owner) : Treport(owner), layout_(l)
{
    setObjectName(l.objectName);
    setCaption(l.caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    VisualReport1->ReportTitle = l.caption;
    VisualReport1->setOrientation(l.orientation);
    // The printed width leaves PageLeft on each side, for example 1122 - 76 = 1046 on a landscape
    // page.
    const int pageWidth = l.orientation == poLandscape ? 1122 : 793;
    const int width = pageWidth - 2 * PageLeft;
    const TFont title = fontOf(l, l.titlePx, true), row = fontOf(l, l.rowPx), field = fontOf(l, l.fieldPx);
    const int rowHeight = l.rowPx + 8;

    // ---- the page header
    pg_h = new TRptPanel(VisualReport1);
    pg_h->setName(QStringLiteral("pg_h"));
    // With the company name and a 19 px title, the name row sits at 24 and y moves to 51. The
    // title follows at 51 and y moves to 84, where the date and counter row goes.
    int y = 24;
    if (l.company) {
        com_ = new DataSource(this, cache->com);
        auto *name = put<TRptField>(pg_h, QStringLiteral("com_name"), PageLeft, y, width, l.titlePx + 6, fontOf(l, l.rowPx + 2, true));
        name->setDataSource(com_);
        name->setDataField(QStringLiteral("name_ch"));
        name->Alignment = taCenter;
        y += l.titlePx + 8;
    }
    text(pg_h, QStringLiteral("title"), l.caption, PageLeft, y, width, l.titlePx + 8, title, taCenter);
    y += l.titlePx + 14;
    auto *date = put<TRptVariable>(pg_h, QStringLiteral("RptVariable1"), PageLeft, y, 160, rowHeight, row);
    date->setVariable(vSysDate);
    date->setDateType(dtAmerican);
    // "页次: n 共 N 页" at the right
    const int counterLeft = PageLeft + width - 190;
    text(pg_h, QStringLiteral("RptLabel_page"), QStringLiteral("页次:"), counterLeft, y, 44, rowHeight, row);
    auto *page = put<TRptVariable>(pg_h, QStringLiteral("RptVariable3"), counterLeft + 44, y, 44, rowHeight, row);
    page->setVariable(vOther);
    page->Alignment = taCenter;
    // The page number is read from the sheet each time the header prints.
    page->OnGetVariable = [this](QString &v) { v = QString::number(VisualReport1->PageNumber()); };
    text(pg_h, QStringLiteral("RptLabel_of"), QStringLiteral("共"), counterLeft + 88, y, 24, rowHeight, row);
    auto *total = put<TRptVariable>(pg_h, QStringLiteral("RptVariable4"), counterLeft + 112, y, 48, rowHeight, row);
    total->setVariable(vTotalPages);
    total->Alignment = taCenter;
    text(pg_h, QStringLiteral("RptLabel_pages"), QStringLiteral("页"), counterLeft + 160, y, 24, rowHeight, row);
    y += rowHeight + 4;

    // the filters, a few to a line, each its caption and the value (or range) it had
    const int perLine = qMax(1, l.filtersPerLine);
    const int cell = width / perLine;
    for (int i = 0; i < l.filters.size(); ++i) {
        const ListFilterItem &f = l.filters.at(i);
        const int x = PageLeft + (i % perLine) * cell, top = y + (i / perLine) * rowHeight;
        text(pg_h, QStringLiteral("cap_") + f.control, f.caption, x, top, CaptionWidth, rowHeight, row);
        const QString name = f.label.isEmpty() ? f.control : f.label;
        // A single value fills the rest of its cell less 8 px. A range instead prints "from" at
        // 78, the "to" caption at 173 and the second value at 195, each value being 95 px wide.
        const int valueWidth = f.toControl.isEmpty() ? cell - CaptionWidth - 8 : RangeValueWidth;
        // Values are keyed by label when one is set, otherwise by control name. pg_hBeforePrint
        // looks them up with the same key.
        values_.insert(name, text(pg_h, name, QString(), x + CaptionWidth, top, valueWidth, rowHeight, row));
        if (f.toControl.isEmpty()) continue;
        text(pg_h, QStringLiteral("cap_") + f.toControl, f.toCaption, x + CaptionWidth + RangeValueWidth, top, RangeToWidth, rowHeight, row);
        values_.insert(f.toControl, text(pg_h, f.toControl, QString(), x + CaptionWidth + RangeValueWidth + RangeToWidth, top,
                                         RangeValueWidth, rowHeight, row));
    }
    // The filter lines are rounded up, for example 5 filters at 2 per line take 3 lines.
    y += ((l.filters.size() + perLine - 1) / perLine) * rowHeight + 4;

    // the column titles between two rules, and the detail fields under them
    rule(pg_h, QStringLiteral("RptLine1"), PageLeft, y, width);
    y += 4;
    rp_detail = new TRptPanel(VisualReport1);
    rp_detail->setName(QStringLiteral("rp_detail"));
    rp_detail->Height = l.fieldPx + 8;
    int x = PageLeft;
    for (int i = 0; i < l.columns.size(); ++i) {
        const ListColumn &c = l.columns.at(i);
        // The last column stretches to the right edge. In the order report the earlier columns end
        // at x = 1017, so the remark column gets 67 px instead of 70. Each control is drawn 4 px
        // narrower than its column to leave a gap.
        const int w = i + 1 == l.columns.size() ? PageLeft + width - x : c.width;
        const TAlignment align = c.number ? taRightJustify : taLeftJustify;
        text(pg_h, QStringLiteral("tit_") + (c.employeeName ? c.label : c.field), c.title, x, y, w - 4, rowHeight, row, align);
        if (c.employeeName) {
            // Employee columns get an empty label that rp_detailBeforePrint fills per row with the
            // name for the code in c.field.
            employeeColumns_.append({text(rp_detail, c.label, QString(), x, 3, w - 4, l.fieldPx + 4, field), c.field});
        } else {
            auto *f = put<TRptField>(rp_detail, QStringLiteral("fld_") + c.field, x, 3, w - 4, l.fieldPx + 4, field);
            f->setDataSource(ds_detail);
            f->setDataField(c.field);
            f->Alignment = align;
        }
        x += w;
    }
    y += rowHeight;
    rule(pg_h, QStringLiteral("RptLine2"), PageLeft, y, width);
    pg_h->Height = y + 6;

    // ---- the page footer
    pg_f = new TRptPanel(VisualReport1);
    pg_f->setName(QStringLiteral("pg_f"));
    pg_f->Height = 56;
    rule(pg_f, QStringLiteral("RptLine3"), PageLeft, 4, width);
    // The footer is split into thirds: the audit caption, then the clerk, then the print date.
    const int third = width / 3;
    text(pg_f, QStringLiteral("RptLabel_audit"), l.audit, PageLeft, 14, 90, rowHeight, row);
    text(pg_f, QStringLiteral("RptLabel_maker"), QStringLiteral("制表："), PageLeft + third, 14, 60, rowHeight, row);
    user = text(pg_f, QStringLiteral("user"), QString(), PageLeft + third + 60, 14, 140, rowHeight, row);
    text(pg_f, QStringLiteral("RptLabel_date"), QStringLiteral("日期："), PageLeft + 2 * third, 14, 60, rowHeight, row);
    auto *printed = put<TRptVariable>(pg_f, QStringLiteral("RptVariable2"), PageLeft + 2 * third + 60, 14, 160, rowHeight, row);
    printed->setVariable(vSysDate);
    printed->setDateType(dtAmerican);

    VisualReport1->PageHeader = pg_h;
    VisualReport1->Detail = rp_detail;
    VisualReport1->PageFooter = pg_f;
    VisualReport1->DataSource_ = ds_detail;
    // Names are read once per print run, before any band prints, so the band hooks only look them
    // up.
    VisualReport1->BeforePrint = [this](TVisualReport *) { readNames(); };
    pg_h->BeforePrint = [this](TRptCanvas *, const TRect &, double, bool &) { pg_hBeforePrint(); };
    pg_f->BeforePrint = [this](TRptCanvas *, const TRect &, double, bool &) { pg_fBeforePrint(); };
    // The detail hook is attached only when some column shows an employee name.
    if (!employeeColumns_.isEmpty())
        rp_detail->BeforePrint = [this](TRptCanvas *, const TRect &, double, bool &) { rp_detailBeforePrint(); };
}

// Gives the query window's data set back its controls if the window is destroyed while they are
// still off.
TrpQueryForm::~TrpQueryForm() { followRows(true); }

void TrpQueryForm::followRows(bool follow)
{
    // The disabled_ flag pairs each disable with exactly one enable. A repeated call in the same
    // state, or no bound rows, does nothing.
    if (!rows_ || follow == !disabled_) return;
    disabled_ = !follow;
    if (follow) rows_->enableControls();
    else rows_->disableControls();
}

void TrpQueryForm::hideEvent(QHideEvent *e)
{
    // the query window's grid follows its rows again
    followRows(true);
    Treport::hideEvent(e);
}

// Finds the open query window by class name. It is null when that window is not open.
QWidget *TrpQueryForm::sourceWindow() const { return FindOpenForm(layout_.sourceClass.constData()); }

void TrpQueryForm::FormCreate()
{
    QWidget *source = sourceWindow();
    // When the window or the named data set is missing, ds_detail is bound to null and the detail
    // fields show no rows.
    rows_ = source ? source->findChild<DataSet *>(layout_.dataSetName) : nullptr;
    ds_detail->setDataSet(rows_);
}

void TrpQueryForm::FormShow()
{
    // the rows are walked page by page: the query window's grid need not follow each one
    followRows(false);
    Treport::FormShow();
}

void TrpQueryForm::readNames()
{
    // the clerk signed in, through the user's employee
    OpenSQL(m0->pas_m, Format(sel_PAS_M, {AppMsg.UserId}));
    // When no user row is found, the employee query runs with an empty code, and the clerk then
    // ends up empty.
    OpenSQL(m0->emp, Format(sel_EMP, {m0->pas_m->isEmpty() ? QString() : m0->pas_m->fieldByName(QStringLiteral("emp_id"))->asString()}));
    clerk_ = m0->emp->isEmpty() ? QString() : m0->emp->fieldByName(QStringLiteral("name_ch"))->asString();
    employees_.clear();
    bool wanted = !employeeColumns_.isEmpty();
    // The employee list is only loaded when a column or a filter shows an employee name.
    for (const ListFilterItem &f : layout_.filters) wanted = wanted || f.value == ListFilterValue::EmployeeName;
    if (!wanted) return;
    // every employee's name in one read, not one read per row
    DataSet names(nullptr, cache->conn);
    OpenSQL(&names, sel_EMP_names);
    for (names.first(); !names.eof(); names.next())
        employees_.insert(employeeKey(names.fieldByName(QStringLiteral("emp_id"))->asString()),
                          names.fieldByName(QStringLiteral("name_ch"))->asString());
}

void TrpQueryForm::pg_hBeforePrint()
{
    QWidget *source = sourceWindow();
    for (const ListFilterItem &f : layout_.filters) {
        switch (f.value) {
        case ListFilterValue::NotFilled: break;
        case ListFilterValue::EmployeeName:
            // The code typed in the query window's control is turned into a name. An unknown code
            // prints empty.
            SetRptLabel(values_.value(f.label), employees_.value(employeeKey(controlText(source, f.control))));
            break;
        case ListFilterValue::ControlText:
            SetRptLabel(values_.value(f.control), controlText(source, f.control));
            // A range filter also copies the control holding its upper bound.
            if (!f.toControl.isEmpty()) SetRptLabel(values_.value(f.toControl), controlText(source, f.toControl));
            break;
        }
    }
}

void TrpQueryForm::pg_fBeforePrint() { user->setText(clerk_); }

void TrpQueryForm::rp_detailBeforePrint()
{
    DataSet *ds = ds_detail->dataSet();
    // Without a bound data set, the employee labels keep their previous text.
    if (!ds) return;
    for (const auto &[label, field] : employeeColumns_)
        label->setText(employees_.value(employeeKey(ds->fieldByName(field)->asString())));
}

// ---------------------------------------------------------------- the five reports

namespace {

ListFilterItem one(const char *caption, const char *control)
{
    ListFilterItem f;
    f.caption = QString::fromUtf8(caption);
    f.control = QLatin1String(control);
    return f;
}
ListFilterItem range(const char *caption, const char *from, const char *to)
{
    // A range is one filter with a second control, whose caption is always the same "to" text.
    ListFilterItem f = one(caption, from);
    f.toCaption = QStringLiteral("到");
    f.toControl = QLatin1String(to);
    return f;
}
ListColumn col(const char *title, const char *field, int width, bool number = false)
{
    ListColumn c;
    c.title = QString::fromUtf8(title);
    c.field = QLatin1String(field);
    c.width = width;
    c.number = number;
    return c;
}

ListReportLayout orderLayout()
{
    ListReportLayout l;
    l.objectName = QStringLiteral("rp_query_ord");
    l.caption = QStringLiteral("订单查询报表");
    l.orientation = poLandscape;
    l.sourceClass = "Tquery_ord";
    l.dataSetName = QStringLiteral("ord_d");
    l.filters = {range("下单期从:", "ord_m_time1", "ord_m_time2"), range("交货期从:", "ord_d_time1", "ord_d_time2"),
                 one("订单编号:", "ord_m_id"),    one("产品编号:", "pds_id"),
                 one("产品名称:", "pds_name"),    one("客户代号:", "cus_id"),
                 one("是否出货:", "i_o")};
    l.columns = {col("下单日期", "ord_m_time", 135), col("订单编号", "ord_m_id", 95), col("客户名称", "cus_name", 100),
                 col("产品编号", "pds_id", 95),      col("产品名称", "pds_name", 115),  col("单  位", "uni_name", 44),
                 col("单  价", "price", 62, true),   col("交货日期", "ord_d_time", 135), col("数  量", "qty", 66, true),
                 col("已出数量", "i_o_qty", 66, true), col("乘余数量", "shengyu", 66, true), col("备  注", "remark", 70)};
    l.audit = QStringLiteral("審核：");
    return l;
}

ListReportLayout shipmentLayout()
{
    ListReportLayout l;
    l.objectName = QStringLiteral("rp_query_i_o");
    l.caption = QStringLiteral("出货查询报表");
    l.orientation = poLandscape;
    l.sourceClass = "Tquery_i_o";
    l.dataSetName = QStringLiteral("i_o_d");
    l.filters = {range("下单期从:", "i_o_m_time1", "i_o_m_time2"), one("出货编号", "i_o_m_id"), one("产品编号:", "pds_id"),
                 one("产品名称:", "pds_name"), one("客户代号:", "cus_id")};
    l.columns = {col("客户名称", "cus_name", 100),   col("出货单号", "i_o_m_id", 95), col("出货日期", "i_o_m_time", 135),
                 col("产品编号", "pds_id", 95),      col("产品名称", "pds_name", 130), col("订单编号", "ord_m_id", 95),
                 col("单  位", "uni_name", 44),      col("单  价", "price", 62, true), col("出货数量", "qty", 66, true),
                 col("订单数量", "ord_d_qty", 66, true), col("剩余数量", "shengyu", 66, true), col("备  注", "remark", 70)};
    return l;
}

// The purchase, waste and stock reports print in 宋体.
ListReportLayout songLayout()
{
    ListReportLayout l;
    // The shared base for three layouts: its row height comes to 13 + 8 = 21 px and its detail
    // height to 12 + 8 = 20 px.
    l.fontName = QStringLiteral("宋体");
    l.titlePx = 19;
    l.rowPx = 13;
    l.fieldPx = 12;
    return l;
}

ListReportLayout purchaseLayout()
{
    ListReportLayout l = songLayout();
    l.objectName = QStringLiteral("rp_query_pur");
    l.caption = QStringLiteral("采购查询报表");
    l.orientation = poLandscape;
    l.sourceClass = "Tquery_pur";
    l.dataSetName = QStringLiteral("pur_d");
    l.filters = {range("下单期从:", "pur_m_time1", "pur_m_time2"), one("采购编号:", "pur_m_id"), one("产品编号:", "pds_id"),
                 one("产品名称:", "pds_name"), one("厂商代号:", "mak_id"), one("是否验收:", "i_i")};
    // dates may carry a time of day; the quantities print with eight places
    l.columns = {col("下单日期", "pur_m_time", 128), col("采购单号", "pur_m_id", 95),   col("物料编号", "pds_id", 75),
                 col("物料名称", "pds_name", 90),    col("采购日期", "pur_d_time", 128), col("单  位", "nui_name", 48),
                 col("数  量", "qty", 95, true),     col("验收数量", "i_i_qty", 95, true), col("剩余数量", "shengyu", 95, true),
                 col("单  价", "price", 56, true),   col("合  计", "amount", 80, true),  col("备  注", "remark", 61)};
    return l;
}

ListReportLayout wasteLayout()
{
    ListReportLayout l = songLayout();
    l.objectName = QStringLiteral("rp_query_was");
    l.caption = QStringLiteral("废品查询报表");
    l.sourceClass = "Tquery_was";
    l.dataSetName = QStringLiteral("was");
    // This report leaves out the company name row, so the title starts at the top of the header.
    l.company = false;
    l.filtersPerLine = 2;
    l.filters = {range("日 期 从:", "star_date", "end_date"), one("检验单号:", "p_i_m_id"), one("验收单号:", "i_i_m_id"),
                 one("产品编号:", "pds_id"), one("产品名称:", "pds_name")};
    l.columns = {col("日   期", "was_time", 120),  col("检验单号", "p_i_m_id", 80), col("验收单号", "i_i_m_id", 80),
                 col("产品代号", "pds_id", 70),     col("产品名称", "pds_name", 90),  col("单 位", "uni_name", 36),
                 col("类 别", "glo_name", 44),      col("库 位", "stk_name", 50),     col("废品数量", "qty", 90, true),
                 col("原 因", "remark", 57)};
    return l;
}

ListReportLayout stockLayout()
{
    ListReportLayout l = songLayout();
    l.objectName = QStringLiteral("rp_query_safe");
    l.caption = QStringLiteral("库存查询报表");
    l.sourceClass = "Tsafe";
    l.dataSetName = QStringLiteral("pds");
    l.filtersPerLine = 2;
    ListFilterItem manager = one("产品经理:", "emp_id");
    // The manager filter prints the employee's name for the code in emp_id, under the label
    // emp_name1.
    manager.value = ListFilterValue::EmployeeName;
    manager.label = QStringLiteral("emp_name1");
    ListFilterItem location = one("库位名称:", "stk_name");
    // The location filter prints its caption with an empty value.
    location.value = ListFilterValue::NotFilled;
    l.filters = {one("产品编号:", "pds_id"), one("产品名称:", "pds_name"), one("单    位:", "uni_name"), one("购制区分:", "pur_mak"),
                 one("标准库位:", "stk_id"), location, manager};
    ListColumn manager_ = col("生产主管", "emp_id", 70);
    // This column prints the name for the emp_id of each row rather than the code itself.
    manager_.employeeName = true;
    manager_.label = QStringLiteral("emp_name");
    l.columns = {col("产品编号", "pds_id", 80),         col("产品名称", "pds_name", 102),   col("单 位", "uni_name", 40),
                 col("库  位", "stk_name", 56),         col("购制区分", "pur_mak", 64),     manager_,
                 col("安全库存", "save_qty", 100, true), col("现有库存", "qty", 100, true), col("可用库存", "can_qty", 100, true)};
    return l;
}

} // namespace

// Each report window passes its own layout to the shared form, so the five windows differ only in
// their layout.
Trp_query_ord::Trp_query_ord(QWidget *owner) : TrpQueryForm(orderLayout(), owner) {}
Trp_query_i_o::Trp_query_i_o(QWidget *owner) : TrpQueryForm(shipmentLayout(), owner) {}
Trp_query_pur::Trp_query_pur(QWidget *owner) : TrpQueryForm(purchaseLayout(), owner) {}
Trp_query_was::Trp_query_was(QWidget *owner) : TrpQueryForm(wasteLayout(), owner) {}
Trp_query_safe::Trp_query_safe(QWidget *owner) : TrpQueryForm(stockLayout(), owner) {}

void RegisterReportWindows()
{
    // Each report class is registered with its global pointer.
    RegisterModal<Trp_query_ord>(rp_query_ord);
    RegisterModal<Trp_query_i_o>(rp_query_i_o);
    RegisterModal<Trp_query_pur>(rp_query_pur);
    RegisterModal<Trp_query_was>(rp_query_was);
    RegisterModal<Trp_query_safe>(rp_query_safe);
}
