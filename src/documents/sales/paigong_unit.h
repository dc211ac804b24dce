#pragma once
// Work dispatches: header PAIGONG_M (a producing department's task sheet for an
// order or a merge), lines PAIGONG_D (the process steps on components, with
// quantities, completion dates and step numbers) and, beside the lines, the
// include rows PAIGONG_INCLUDE of the current line: the finished products the step
// serves. Approval writes the header only. Two hidden buttons: b1 opens the
// production records of the dispatch, b2 turns the source's products into a
// goods receipt.

#include <doc_form.h>

class Report;
class ReportDataLink;

class Tpaigong : public TdocForm {
    Q_OBJECT
public:
    explicit Tpaigong(QWidget *owner = nullptr);

    DataSet *paigong_m, *paigong_d, *paigong_include;
    DataSource *DS2;              // the include rows of the current line
    DbEdit *pur_m_id, *pur_m_time, *ord_m_id, *DBEdit1, *dep_id, *emp_id, *remark;
    QPushButton *SpeedButton1;
    QLabel *cur_name, *dep_name, *emp_name;
    DbGrid *DBGrid1;              // beside the lines: the include rows
    Report *fr_paigong;
    ReportDataLink *frpaigong_m, *frpaigong_d, *frpaigong_include, *frCacheEmp;

    static const char *StandardLayout;

    void copyClick() override;
    void ModifyClick() override;
    // "生产": the production records of the current dispatch, in a window of their own.
    void b1Click() override;

protected:
    void AfterScrolled() override;
    void PrintPrepare() override;

private:
    QString key() const;
    // The include rows shown are those of the current line.
    void showIncludesOfLine();
    void paigong_dpds_idChange(Field *f);
    void lineKeyChanged();
    void includeNewRecord();
    void keyChanged();
    PrecheckFailure receiptSource();
    QVector<DataSet *> ConvertDispatchToReceipt();
    DataSet *source_ = nullptr;   // the order or merge the dispatch came from (receipt conversion)
    bool merged_ = false;
};

extern QPointer<Tpaigong> paigong;
