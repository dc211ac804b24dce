#pragma once
// The list reports of the query windows and of the stock query: one report viewer
// whose sheet lays the query window's rows out under a page header (company, title,
// page counter, print date, the window's filters, column titles) and over a page
// footer (audit, the clerk who printed, the date). The five reports differ only in
// their settings.

#include "report_unit.h"

#include <vrcomps.h>
#include <visrep.h>

#include <QHash>
#include <QPointer>
#include <QVector>

class DataSet;
class TRptLabel;
class TRptPanel;

// What a header value shows.
enum class ListFilterValue {
    ControlText,   // the text of the query window's control of the same name
    EmployeeName,  // the name of the employee whose code that control holds
    NotFilled,     // nothing is put into it
};

struct ListFilterItem {
    QString caption;           // "下单期从:"
    QString control;           // "ord_m_time1"
    QString toCaption;         // "到" between the two values of a range; empty: one value
    QString toControl;         // "ord_m_time2"
    ListFilterValue value = ListFilterValue::ControlText;
    QString label;             // the value label's name where it is not the control's
};

struct ListColumn {
    QString title;             // "下单日期"
    QString field;             // "ord_m_time"
    int width = 80;            // pixels
    bool number = false;       // right-aligned
    bool employeeName = false; // the field holds an employee code; the column shows the name (label `label`)
    QString label;
};

struct ListReportLayout {
    QString objectName;        // "rp_query_ord"
    QString caption;           // "订单查询报表"
    TPrinterOrientation orientation = poPortrait;
    QByteArray sourceClass;    // the query window that opens it: "Tquery_ord"
    QString dataSetName;       // its rows: "ord_d"
    bool company = true;       // the company's name heads the page
    QString fontName;          // empty: the report component's own
    int titlePx = 21, rowPx = 15, fieldPx = 13;
    int filtersPerLine = 3;
    QVector<ListFilterItem> filters;
    QVector<ListColumn> columns;
    QString audit = QStringLiteral("审核：");
};

class TrpQueryForm : public Treport {
    Q_OBJECT
public:
    TrpQueryForm(const ListReportLayout &layout, QWidget *owner);
    ~TrpQueryForm() override;

    TRptPanel *pg_h, *rp_detail, *pg_f;
    TRptLabel *user;           // the clerk's name in the footer
    // The header's value labels by name (the filter controls' names).
    TRptLabel *valueLabel(const QString &name) const { return values_.value(name); }
    // The query window whose rows and filters the report shows.
    QWidget *sourceWindow() const;

    void pg_hBeforePrint();
    void pg_fBeforePrint();
    void rp_detailBeforePrint();

protected:
    void FormCreate() override;
    void FormShow() override;
    void hideEvent(QHideEvent *e) override;

private:
    // Whether the query window's grid follows its rows while the report walks them.
    void followRows(bool follow);
    bool disabled_ = false;
    // The clerk's name and every employee's name, read once for each preparation.
    void readNames();
    ListReportLayout layout_;
    QHash<QString, TRptLabel *> values_;
    QHash<QString, QString> employees_;
    QString clerk_;
    QVector<QPair<TRptLabel *, QString>> employeeColumns_;
    QPointer<DataSet> rows_;
    DataSource *com_ = nullptr;
};

class Trp_query_ord : public TrpQueryForm {
    Q_OBJECT
public:
    explicit Trp_query_ord(QWidget *owner = nullptr);
};

class Trp_query_i_o : public TrpQueryForm {
    Q_OBJECT
public:
    explicit Trp_query_i_o(QWidget *owner = nullptr);
};

class Trp_query_pur : public TrpQueryForm {
    Q_OBJECT
public:
    explicit Trp_query_pur(QWidget *owner = nullptr);
};

class Trp_query_was : public TrpQueryForm {
    Q_OBJECT
public:
    explicit Trp_query_was(QWidget *owner = nullptr);
};

class Trp_query_safe : public TrpQueryForm {
    Q_OBJECT
public:
    explicit Trp_query_safe(QWidget *owner = nullptr);
};

extern QPointer<Trp_query_ord> rp_query_ord;
extern QPointer<Trp_query_i_o> rp_query_i_o;
extern QPointer<Trp_query_pur> rp_query_pur;
extern QPointer<Trp_query_was> rp_query_was;
extern QPointer<Trp_query_safe> rp_query_safe;

// The query windows' print buttons open these by class name.
void RegisterReportWindows();
