#pragma once
// Price quotations to customers: header QTO_M, lines QTO_D. Printed in two
// layouts from the print button's menu; an approved quotation becomes an order.

#include <doc_form.h>

class Report;
class ReportDataLink;

class Tqto : public TdocForm {
    Q_OBJECT
public:
    explicit Tqto(QWidget *owner = nullptr);

    DataSet *qto_m, *qto_d;
    DbEdit *qto_m_id, *qto_m_time, *cus_id, *emp_id, *cur_id, *shipdate, *ship1date, *remark, *froms, *tos;
    QPushButton *btnord_m_time;
    QLabel *emp_name, *cur_name;
    QLineEdit *contact, *cus_name_box;   // the customer's contact person and name, read with the customer
    QWidget *TabSheet2;                  // "产品资料" holds the grid
    QMenu *PrintMenu;
    QAction *search_d1, *N1;             // "简体报表", "繁体报表" (search_d stays the detail search)
    Report *frReport;
    ReportDataLink *frQto_m, *frQto_d, *frCus, *frCom;

    static const char *StandardLayout;
    // The same content with every text in the traditional font.
    static QString TraditionalLayout();

    void search_d1Click();
    void N1Click();

protected:
    void NewRecord() override;
    void AfterScrolled() override;

private:
    void showCustomer();
    void qto_mcus_idChange(Field *f);
    void qto_dpds_idChange(Field *f);
    void amountChange(Field *f);
    void printLayout(const QString &layout);
    PrecheckFailure orderPrechecks();
    QVector<DataSet *> QtoToOrder();
};

extern QPointer<Tqto> qto;
