#pragma once
// Material requirements: header NED_M, lines NED_D (one per material and due date).
// Made by an order's explosion or typed here; each line shows the material's
// available stock as last computed, refreshed whenever the clerk reaches a requirement.

#include <doc_form.h>

class Report;
class ReportDataLink;

class Tned : public TdocForm {
    Q_OBJECT
public:
    explicit Tned(QWidget *owner = nullptr);

    DataSet *ned_m, *ned_d;
    DbEdit *ned_m_id, *ned_m_time, *ord_m_id, *DBEdit1, *DBEemp_id, *remark;
    QPushButton *SpeedButton1;
    QLabel *cur_name, *emp_name;
    Report *fr_ned;
    ReportDataLink *frned_m, *frned_d, *frMak, *frCacheEmp;

    static const char *StandardLayout;

    void SearchClick() override;
    void firstClick() override;
    void priorClick() override;
    void nextClick() override;
    void lastClick() override;

    // can_qty of every line := the material's available stock this year, written at once.
    void RefreshAvailable();
    // The line at `row` still needs more than is available (shengyu_qty > can_qty): the
    // grid draws it in red.
    bool ShortLine(int row);

protected:
    void PrintPrepare() override;
    // The lines reload behind the progress window.
    void HeaderScrolled() override;

private:
    void ned_dpds_idChange(Field *f);
    void fillAvailable();
    PrecheckFailure purchasePrechecks();
    QVector<DataSet *> ConvertRequirementToPurchase();
    PrecheckFailure issuePrechecks();
    QVector<DataSet *> ConvertRequirementToIssue();
    void refreshAfterMove();
    bool statusRed_ = false;
};

extern QPointer<Tned> ned;
