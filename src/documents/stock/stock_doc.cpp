/*
 * Holds the value table for the frame's thirteen document windows and the frame class that they
 * derive from. The frame constructor looks its class up in the table and builds the header and
 * lines queries from the table's names. It then copies numbering, templates, texts, conversion
 * buttons and the print number into the document settings, before the subclass adds its own
 * fields. The protected helpers build labelled boxes, lookup fields, grid columns, the description
 * page and the print, and check numbers, dates or lines. The line checks walk the lines with
 * controls detached and reattach them on every exit.
 */
#include "stock_doc.h"

#include <bar_unit.h>
#include <datamodules.h>
#include <find_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <ui/messages.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Besides being shown, the short question decides in the constructor whether a failed delete
// cancels the lines' changes.
const char *const SureDelete = "是否确定要删除这笔资料？";
const char *const SureDeleteShort = "确定要删除吗?";
const char *const HostDelete = "主机删除失败 !!";
const char *const ShortDelete = "删除失败!";

// Identity, numbering, print and texts of the thirteen windows.
const QVector<StockWindowValues> windows = {
    {"Ti_o", "353", "出货单据", "i_o_m", "i_o_d", &sel_I_O_M, &sel_I_O_D, &like_I_O_M, 1, SureDelete, HostDelete,
     "主机覆核失败 !!", "主机取消失败 !!", {{4, "发票", "inv", "主机转发票失败 !!"}, {}}},
    {"Tstk_open", "264", "库存开帐", "stk1_m", "stk1_d", &sel_STK1_M, &sel_STK1_D, &like_STK1_M, 0, SureDelete, HostDelete,
     "主机核准失败 !!", "主机取消失败 !!", {{}, {}}},
    {"Ti_i", "322", "验收资料", "i_i_m", "i_i_d", &sel_I_I_M, &sel_I_I_D, &like_I_I_M, 1, SureDeleteShort, ShortDelete,
     "主机核准失败 !!", "主机取消失败 !!", {{3, "废品", "was", "主机转废品失败 !!"}, {4, "退货", "i_o", "主机转退货失败 !!"}}},
    {"To_i", "323", "验收退回", "o_i_m", "o_i_d", &sel_O_I_M, &sel_O_I_D, &like_O_I_M, 1, SureDeleteShort, ShortDelete,
     "主机复核失败 !!", "主机复核失败 !!", {{}, {}}},
    {"Tinv", "351", "发票资料", "inv_m", "inv_d", &sel_INV_M, &sel_INV_D, &like_INV_M, 1, SureDelete, HostDelete,
     "主机复核失败 !!", "主机复核失败 !!", {{}, {}}},
    {"Tp_i", "324", "生产检验", "p_i_m", "p_i_d", &sel_P_I_M, &sel_P_I_D, &like_P_I_M, 1, SureDeleteShort, ShortDelete,
     "主机核准失败 !!", "主机取消失败 !!", {{3, "废品", "was", "主机转废品失败 !!"}, {4, "退回", "p_o", "主机转退回失败 !!"}}},
    {"Tp_o", "325", "生产退回", "p_o_m", "p_o_d", &sel_P_O_M, &sel_P_O_D, &like_P_O_M, 1, SureDeleteShort, ShortDelete,
     "主机复核失败 !!", "主机复核失败 !!", {{}, {}}},
    {"Tioi", "355", "客户退货", "ioi_m", "ioi_d", &sel_IOI_M, &sel_IOI_D, &like_IOI_M, 1, SureDeleteShort, ShortDelete,
     "主机覆核失败 !!", "主机取消失败 !!", {{}, {}}},
    {"Tar", "363", "收款冲帐", "ar_m", "ar_d", &sel_AR_M, &sel_AR_D, &like_AR_M, 1, SureDeleteShort, ShortDelete,
     "主机复核失败 !!", "主机复核失败 !!", {{}, {}}},
    {"Tap", "364", "付款冲帐", "ap_m", "ap_d", &sel_AP_M, &sel_AP_D, &like_AP_M, 1, SureDeleteShort, ShortDelete,
     "主机复核失败 !!", "主机复核失败 !!", {{}, {}}},
    {"Tsta", "326", "生产日报", "sta_m", "sta_d", &sel_STA_M, &sel_STA_D, &like_STA_M, 1, SureDeleteShort, ShortDelete,
     "主机复核失败 !!", "主机复核失败 !!", {{4, "检验", "p_i", "主机转检验失败 !!"}, {}}},
    {"Twag", "367", "工资管理", "wag_m", "wag_d", &sel_WAG_M, &sel_WAG_D, &like_WAG_M, 2, SureDelete, HostDelete,
     "主机复核失败 !!", "主机复核失败 !!", {{}, {}}},
    // the piece-work lines are read by employee as well
    {"Tsem", "368", "计件管理", "sem_m", "sem_d", &sel_SEM_M, nullptr, &like_SEM_M, 2, SureDelete, HostDelete,
     "主机复核失败 !!", "主机复核失败 !!", {{}, {}}},
};

// Each query selects every column of the table named by the query name in upper case, so "sta_m"
// reads STA_M; the window owns the query.
DataSet *documentQuery(QObject *owner, const char *name)
{
    auto *ds = new DataSet(owner, cache->conn);
    ds->setObjectName(QLatin1String(name));
    ds->setSql(QStringLiteral("select * from ") + QString::fromLatin1(name).toUpper());
    ds->setLockType(LockType::BatchOptimistic);
    return ds;
}

} // namespace

const QVector<StockWindowValues> &StockWindows() { return windows; }

// A linear search by class name. A window class missing from the table throws invalid_argument, so
// the frame constructor fails before it builds anything.
const StockWindowValues &StockWindow(const QString &className)
{
    for (const StockWindowValues &w : windows)
        if (className == QLatin1String(w.className)) return w;
    throw std::invalid_argument("not a stock document window");
}

// values refers into the static table, which outlives every window.
TstockDoc::TstockDoc(QWidget *owner, const QString &className)
    : TdocForm(owner), values(StockWindow(className))
{
    setCaption(QString::fromUtf8(values.caption));
    // DS and DS1 bind the new header and lines queries to the boxes and the grid.
    header = documentQuery(this, values.header);
    lines = documentQuery(this, values.lines);
    DS->setDataSet(header);
    DS1->setDataSet(lines);

    const QString prefix = QString::fromLatin1(values.header);
    doc.header = header;
    doc.lines = lines;
    doc.funCode = QString::fromLatin1(values.funCode);
    // The key and date field names derive from the header name: "stk1_m" gives stk1_m_id and
    // stk1_m_time, so every header query needs those two columns.
    doc.keyField = prefix + QStringLiteral("_id");
    doc.dateField = prefix + QStringLiteral("_time");
    doc.headerTemplate = *values.headerTemplate;
    // Only the piece-work row has no lines template.
    if (values.linesTemplate) doc.linesTemplate = *values.linesTemplate;
    doc.numberTemplate = *values.numberTemplate;
    // no copy in these windows; the delete writes the header before its lines
    doc.copyOffered = false;
    doc.deleteLinesFirst = false;
    doc.deleteQuestion = QString::fromUtf8(values.deleteQuestion);
    doc.deleteFailure = QString::fromUtf8(values.deleteFailure);
    // True for windows that ask the short question, such as Tsta's row; Tstk_open asks the long
    // one and sets the value itself.
    doc.deleteFailureCancelsLines = doc.deleteQuestion == QString::fromUtf8(SureDeleteShort);
    doc.saveFailure = QStringLiteral("主机存档失败 !!");
    doc.approveFailure = QString::fromUtf8(values.approveFailure);
    doc.withdrawFailure = QString::fromUtf8(values.withdrawFailure);
    for (const StockConversionValues &c : values.conversions) {
        // Button 0 marks an empty slot, and button n fills conversions[n-1], so Tsta's {4, "检验",
        // "p_i"} becomes conversions[3].
        if (c.button < 1) continue;
        Conversion &conv = doc.conversions[c.button - 1];
        conv.caption = QString::fromUtf8(c.caption);
        conv.counterField = QString::fromLatin1(c.counter);
        conv.failureText = QString::fromUtf8(c.failure);
    }
    // A report number of 0, as for Tstk_open, leaves the print button unoffered.
    doc.print.offered = values.reportNumber > 0;
    doc.print.reportNumber = values.reportNumber;

    // the lines are typed into the grid
    DBGridExt->setGridReadOnly(false);
    // Single cells are selected, and typing, a double click or the edit key starts an edit.
    DBGridExt->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGridExt->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

TstockDoc::~TstockDoc()
{
    // the scroll handler reads the lines: it goes before they do
    header->afterScroll = nullptr;
}

Field *TstockDoc::Named(DataSet *ds, const QString &name, const QString &label, const QString &key, DataSet *source,
                        const QString &sourceKey, const QString &result)
{
    Field *f = ds->addLookupField(name, key, source, sourceKey, result);
    f->setDisplayLabel(label);
    return f;
}

void TstockDoc::Declare(DataSet *ds, std::initializer_list<Declared> fields)
{
    for (const Declared &f : fields) {
        Field *d = ds->declareField(QLatin1String(f.name), QString::fromUtf8(f.label));
        // Only entries with a format get one; names are read as Latin-1 and labels as UTF-8.
        if (f.format) d->setDisplayFormat(QLatin1String(f.format));
    }
}

// edit and button are out parameters the caller keeps; the row has no margins so it lines up with
// the other boxes.
QWidget *TstockDoc::DateRow(QWidget *parent, const QString &field, DbEdit *&edit, QPushButton *&button)
{
    edit = Edit(parent, field);
    button = DateButton(parent, field);
    auto *row = new QWidget(parent);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(edit);
    l->addWidget(button);
    return row;
}

DbEdit *TstockDoc::LookupEdit(QWidget *parent, const QString &field, const QString &key)
{
    DbEdit *box = Edit(parent, field);
    // The pair is kept so that SetUpEntry, called later by the subclass, learns which box opens
    // which lookup.
    lookupBoxes.append({box, key});
    return box;
}

void TstockDoc::LinesColumns(const QVector<DataSetModel::Column> &cols, const QStringList &fuchsia)
{
    BrowseColumns(cols, lines, fuchsia);
}

DbMemo *TstockDoc::DescriptionPage(const QString &boxField)
{
    // The page is created without a parent; addTab gives it one.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    PageControl->addTab(page, QStringLiteral("产品描述"));
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(4, 4, 4, 4);
    // With an empty boxField, only the memo is added.
    if (!boxField.isEmpty()) {
        auto *row = new QHBoxLayout;
        auto *box = new DbEdit(page);
        box->setObjectName(boxField);
        box->bind(DS1, boxField);
        row->addWidget(new QLabel(QStringLiteral("产品描述"), page));
        row->addWidget(box, 1);
        l->addLayout(row);
    }
    // bound to the lines: each line keeps its own description
    auto *memo = new DbMemo(page);
    memo->setObjectName(QStringLiteral("memo_ch"));
    memo->bind(DS1, QStringLiteral("memo_ch"));
    l->addWidget(memo, 1);
    return memo;
}

void TstockDoc::SetUpPrint(const QString &layout)
{
    report = new Report(this);
    // The object name is "fr_" plus the header name without its last two characters: "sta_m" gives
    // fr_sta.
    report->setObjectName(QStringLiteral("fr_") + QString::fromLatin1(values.header).chopped(2));
    // Link names equal the query names, so layouts refer to [sta_m.field] and [sta_d.field]; cus
    // and com read m0's shared sets.
    headerLink = new ReportDataLink(QString::fromLatin1(values.header), header, this);
    linesLink = new ReportDataLink(QString::fromLatin1(values.lines), lines, this);
    customerLink = new ReportDataLink(QStringLiteral("cus"), m0->cus, this);
    companyLink = new ReportDataLink(QStringLiteral("com"), m0->com, this);
    for (ReportDataLink *l : {headerLink, linesLink, customerLink, companyLink}) report->addDataLink(l);
    report->loadFromText(layout);
    doc.print.report = report;
    // The header link is the one the print runs over.
    doc.print.link = headerLink;
}

void TstockDoc::LostLink(const QString &text)
{
    MessageDlg(text, MsgType::Error, mbYes);
}

Decimal TstockDoc::Times(const Field *a, const Field *b)
{
    // If either field is a float, both are multiplied as doubles and converted once; otherwise the
    // decimal product is used, so 2.5 times 4 gives 10.
    if (a->dataType() == FieldType::Float || b->dataType() == FieldType::Float) return Decimal::fromDouble(a->asFloat() * b->asFloat());
    return a->asDecimal() * b->asDecimal();
}

int TstockDoc::WholeNumber(const QString &text, const QString &label)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 12 " gives 12, while "12a" or an empty text throws an
    // error naming the label.
    const int n = text.trimmed().toInt(&ok);
    if (!ok) throw DbError(QStringLiteral("'%1' 不是有效的整数 (%2)").arg(text, label));
    return n;
}

QDate TstockDoc::DateOfParts(const QString &year, const QString &month, const QString &day)
{
    bool y = false, m = false, d = false;
    // Each part must parse and the combination must exist: 2023, 2, 29 parses but is no valid
    // date, so it throws.
    const QDate date(year.trimmed().toInt(&y), month.trimmed().toInt(&m), day.trimmed().toInt(&d));
    if (!y || !m || !d || !date.isValid())
        throw DbError(QStringLiteral("'%1/%2/%3' 不是有效的日期").arg(year, month, day));
    return date;
}

QString TstockDoc::LineWithout(const QVector<QPair<QString, QString>> &fieldsAndTexts)
{
    DataSet *l = lines;
    // An inactive set or one with no lines has nothing to refuse.
    if (!l->active() || l->isEmpty()) return QString();
    l->checkBrowseMode();
    // Remembered so the cursor can return after the walk; when at is not positive, the cursor is
    // not moved back.
    const int at = l->recNo();
    QString refusal;
    l->disableControls();
    try {
        // The walk stops after the first line with a gap; for fields pds_id then stk_id, a line
        // lacking both yields the pds_id text.
        for (l->first(); !l->eof() && refusal.isEmpty(); l->next())
            for (const auto &f : fieldsAndTexts)
                if (l->fieldByName(f.first)->asString().isEmpty()) {
                    refusal = f.second;
                    break;
                }
        if (at > 0) l->setRecNo(at);
    } catch (...) {
        l->enableControls();
        throw;
    }
    l->enableControls();
    return refusal;
}

QString TstockDoc::OnceOnlyPrecheck(const char *counter, const char *quantity, const QString &nothing)
{
    // A set counter means the conversion already ran once on this document.
    if (!header->fieldByName(QLatin1String(counter))->isNull()) {
        CloseWait();
        MessageDlg(QStringLiteral("此单据已有过转单操作，不能再次转单！！"), MsgType::Warning, mbYes);
        Abort();
    }
    lines->disableControls();
    bool none;
    try {
        // the conversion writes a row only for a quantity other than 0, an empty one counting
        // as 0, and it runs once: lines of nothing but empty quantities must not use it up
        none = AllZero(lines, QLatin1String(quantity), true);
    } catch (...) {
        lines->enableControls();
        throw;
    }
    lines->enableControls();
    if (none) {
        CloseWait();
        MessageDlg(nothing, MsgType::Information, mbYes);
        Abort();
    }
    // An empty text means the conversion may go on.
    return QString();
}
