#pragma once
// The print service: the choice of all records or the current one and of the
// standard or a custom layout, then the preview.

#include <ui/dbcontrols.h>
#include <ui/form.h>
#include <QPointer>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class Report;
class ReportDataLink;
class ReportPreview;

class Tprnp : public Form {
    Q_OBJECT
public:
    explicit Tprnp(QWidget *owner = nullptr);
    QRadioButton *rdb_std, *rdb_cust;
    DataSource *DataSource1;
    DbGrid *dbg_rpt_cust;
    QCheckBox *all;
    QPushButton *ok, *BitBtn1, *exit;

    void okClick();
    void BitBtn1Click();
    void exitClick();
    // A chosen custom layout replaces the report's layout.
    void loadChosenLayout();

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
};

class Tpreview : public Form {
    Q_OBJECT
public:
    explicit Tpreview(QWidget *owner = nullptr);
    ReportPreview *frPreview;
    QToolButton *frSpeedButton[12];   // 1..11 as the buttons are named

protected:
    void FormActivate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
};

extern QPointer<Tprnp> prnp;
extern QPointer<Tpreview> preview;

void PrintReport(Report *report, ReportDataLink *link, const QString &funCode, int reportNo);
void ShowReportPreview(Report *report);
