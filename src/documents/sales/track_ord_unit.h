#pragma once
// The order tracking: for one customer order, a plain text of every document made
// from it (shipments, requirements, purchase orders, receipts, receiving returns,
// material issues, dispatches, daily production reports, production inspections and
// returns), shown, kept as the one stored tracking text and printed. It reads only;
// the stored text is all it writes.

#include <db/datasource.h>
#include <ui/dbcontrols.h>
#include <ui/form.h>

#include <QPointer>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Report;
class ReportDataLink;

class Ttrack_ord : public Form {
    Q_OBJECT
public:
    explicit Ttrack_ord(QWidget *owner = nullptr);
    ~Ttrack_ord() override;

    DataSet *ord_m, *ord_d, *track_ord;
    DataSource *DataSource1, *DataSource2;
    DbEdit *ord_m_id, *ord_m_time, *cus_id, *emp_id;
    QLabel *cus_name, *emp_name;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
    DbGrid *DBGrid1;
    QPlainTextEdit *Memo1;
    Report *fr_track_ord;
    ReportDataLink *frord_m, *frtrack_ord;

    static const char *StandardLayout;
    // The print's own key for its stored layouts (no menu function has it).
    static const char *ReportCode;

    void ord_m_idDblClick();
    void ord_mAfterScroll();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    // The order number typed into its box (not chosen from the lookup) read as the
    // order of that number; false, said so, when no order has it.
    bool TakeTypedNumber();
    // Replaces the one stored report with this text, as every run does.
    void StoreText(const QString &text);
    // The tracking text of an order, line by line.
    static QStringList TrackingText(const QString &order);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(CloseAction &action) override;

private:
    QLineEdit *scratch_;   // where the order lookup leaves its choice
};

extern QPointer<Ttrack_ord> track_ord;
