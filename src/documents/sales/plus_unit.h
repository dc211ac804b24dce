#pragma once
// Order merges: header PLUS_M, lines PLUS_D, each line one product of one customer
// order. The lines of several orders gathered here become one material requirement
// (one level of the bills of materials) and one set of work dispatches. A merge
// moves no stock and no running quantity.

#include <doc_form.h>

class QLineEdit;
class Report;
class ReportDataLink;

class Tplus : public TdocForm {
    Q_OBJECT
public:
    explicit Tplus(QWidget *owner = nullptr);

    DataSet *plus_m, *plus_d;
    DbEdit *plus_m_id, *plus_m_time, *emp_id, *remark;
    QPushButton *SpeedButton1;
    QLabel *emp_name;
    // where the order lookup of the pull leaves the chosen number; never shown
    QLineEdit *ord_m_id_temp;
    Report *fr_plus;
    ReportDataLink *frplus_m, *frplus_d, *frCacheCom, *frCacheEmp;

    static const char *StandardLayout;

    // Scratch set of the requirement's explosion: the bills of the merged products.
    DataSet *bom_01;

protected:
    void PrintPrepare() override;

private:
    void plus_dord_m_idChange(Field *f);
    // The lines of the order chosen in the lookup that the merge does not hold yet.
    void PullOrder();
    void pds_idLookup();
    QVector<DataSet *> ConvertMergeToRequirement();
};

extern QPointer<Tplus> plus;
