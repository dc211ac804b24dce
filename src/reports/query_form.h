#pragma once
// The query windows over approved document lines: a few filters build one
// statement, its rows show in a grid that sorts by a clicked title, and the open
// result goes to the window's report viewer for printing. The four windows differ
// only in their settings; the waste window also edits and deletes its rows.

#include <db/datasource.h>
#include <ui/dbcontrols.h>
#include <query_controls.h>
#include <ui/form.h>

#include <QDateEdit>
#include <QHash>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// A date picker that may hold no date: its text is then empty.
class TDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget *parent = nullptr);
    bool isEmpty() const;
    void clearDate();
    void setDateValue(const QDate &d) { setDate(d); }
    // The displayed text in the short date format, empty when no date is held.
    QString dateText() const;

signals:
    void exited();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

// What a filter's lookup does besides putting the chosen code into its box.
enum class LookupFollow {
    None,
    CustomerLabel,   // the customer's name into the label `cus_name`
    ProductName,     // the product's name into the box `pds_name`
};

struct QueryTextFilter {
    QString name;              // the box's name and the column it compares: "pds_id"
    QString label;             // "产品编号"
    QString lookup;            // the lookup window's key on a double click; empty: none
    LookupFollow follow = LookupFollow::None;
};

struct QueryDateRange {
    QString label;             // "下单期从"
    QString from, to;          // the pickers: "ord_m_time1", "ord_m_time2"
    QString column;            // "ord_m_time"
    QString message;           // the to-date without a from-date: "请输入下单起始时间!!!"
    bool moveOnExit = false;   // leaving a filled from-picker moves to the to-picker
};

struct QueryStatusFilter {
    QString name;              // "i_o"
    QString label;             // "是否出货"
    QString yes, no;           // "已出货", "未出货"
    QString column;            // "i_o_qty"
};

struct QueryField {
    QString name, label, format;
};

struct QueryLookupField {
    QString name, key;         // "uni_name" looked up by "uni_id"
    DataSet *source = nullptr; // a cached list
    QString sourceKey, result, label;
};

struct QuerySettings {
    QString objectName, caption;
    QString resultName;            // the result set's name: "ord_d"
    QString start;                 // "select * from ORD_D "
    // Set: the statement reads the fields below (what the window holds, shows and
    // prints) from this table instead, and the rows come as the grid needs them.
    QString shownFrom;             // "ORD_D"
    QString whenEmpty;             // appended when no filter is filled
    QString ending;                // " and post = '1'", or with its own order: "  order by was_time, row_key"
    // Set: the filtered rows come in this code's order, letter case aside, then as
    // stored ("pds_id": ... order by pds_id, row_key).
    QString codeOrder;
    QVector<QueryDateRange> ranges;
    QVector<QueryTextFilter> texts;  // in the window's order
    QStringList termOrder;         // the text filters in the order their terms are written
    bool hasStatus = false;
    QueryStatusFilter status;
    QStringList clears;            // what "清空" empties (pickers, boxes, the combo)
    QVector<QueryField> fields;
    QVector<QueryLookupField> lookups;
    QString remainingFormat;       // empty: no remaining quantity
    std::function<double(DataSet *)> remaining;
    QStringList gridColumns;
    QString report;                // the viewer's class: "Trp_query_ord"
    bool systemButtons = false;    // the title bar keeps its buttons
};

class TqueryForm : public Form, public QueryControls {
    Q_OBJECT
public:
    explicit TqueryForm(const QuerySettings &settings, QWidget *owner = nullptr);

    QGroupBox *GroupBox1;          // "查询条件"
    QLabel *cus_name = nullptr;    // the customer's name beside `cus_id`
    DataSet *result;               // the window's result: ord_d, i_o_d, pur_d, was
    DataSource *ds_d;
    DbGrid *DBGrid1;

    QLineEdit *edit(const QString &name) const { return edits_.value(name); }
    TDatePicker *picker(const QString &name) const { return pickers_.value(name); }
    QComboBox *combo() const { return combo_; }
    const QuerySettings &settings() const { return settings_; }

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void DBGrid1TitleClick(Field *field);
    bool IsFilterEmpty() const;
    // The statement the filters give; empty with the message shown when a range
    // has a to-date without its from-date.
    QString BuildStatement();
    void LookupDblClick(const QueryTextFilter &f);

protected:
    void FormShow() override;
    void FormClose(CloseAction &action) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

    QuerySettings settings_;

private:
    QHash<QString, QLineEdit *> edits_;
    QHash<QString, TDatePicker *> pickers_;
    QComboBox *combo_ = nullptr;
};
