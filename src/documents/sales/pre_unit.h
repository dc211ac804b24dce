#pragma once
// Material issues: header PRE_M, lines PRE_D. Approval takes each line's issued
// quantity out of stock, onto the product's issued quantity and onto the line of
// the requirement the issue serves; withdrawal puts it back.

#include <doc_form.h>
#include <stock_unit.h>

#include <QHash>
#include <memory>

class Report;
class ReportDataLink;

class Tpre : public TdocForm {
    Q_OBJECT
public:
    explicit Tpre(QWidget *owner = nullptr);

    DataSet *pre_m, *pre_d;
    DbEdit *pre_m_id, *pre_m_time, *DBEdit1, *ord_m_id, *DBEdit2, *DBEdit3, *remark;
    DbComboBox *style;
    QPushButton *SpeedButton1;
    QLabel *emp_name, *dep_name;
    Report *fr_pre;
    ReportDataLink *frpre_m, *frpre_d;

    static const char *StandardLayout;

protected:
    void NewRecord() override;
    void DocumentPostings(bool approve) override;
    void LinePosting(bool approve) override;
    void Postings(bool approve, QVector<DataSet *> &writes) override;

private:
    void pre_dpds_idChange(Field *f);
    void pre_diou_qtyValidate(Field *f);
    void pre_diou_qtyChange(Field *f);
    void requirementDblClick();
    void fillFromRequirement();
    // the approval's ledger postings and the products' locations, for its lines
    std::unique_ptr<StockBatch> stock;
    QHash<QString, QString> locations;
};

extern QPointer<Tpre> pre;
