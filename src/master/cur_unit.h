#pragma once
// Currencies and their dated exchange rates; a save gives the currency the rates
// of its latest rate line.

#include "master_form.h"

class Report;
class ReportDataLink;

class Tcur : public TmasterForm {
    Q_OBJECT
public:
    explicit Tcur(QWidget *owner = nullptr);
    ~Tcur() override;
    DataSet *cur, *cur_d;
    DbEdit *cur_id, *cur_name, *cur1, *cur2;
    Report *frReport;
    ReportDataLink *frDBDataSet1, *frDBDataSet2;   // "cur" and "cur_d"

    void copyClick() override;
    void ModifyClick() override;
    void PrintClick() override;
    void DBGridExtEditButtonClick(Field *field);

    // The layout the window prints with unless the user chose a stored one.
    static const char *StandardLayout;

protected:
    void NewRecord() override;
    void CheckInputs() override;     // ValidateCurrency: every message in one box
    void BeforeSave() override;
    void KeyValidate(Field *f) override;
    void KeyChanged(Field *f) override;

private:
    void curAfterScroll();
    void cur_dcur_timeChange(Field *f);
    // Puts the rate lines in date order and goes to the latest; false without lines.
    bool LatestLine();
};

extern QPointer<Tcur> cur;
