/*
 * Declares the employee window on the shared master form. Its boxes bind to the emp data set for
 * personal, department, wage and time data, and it adds photo and signature images, a memo, and
 * handlers for a field change, a scroll and a style choice. Inside the class, the member emp names
 * the data set rather than the global window pointer declared below.
 */
#pragma once
// Employees: personal data, department, pay method and wage rates, dates, photo
// and signature, approval.

#include "master_form.h"

class Temp : public TmasterForm {
    Q_OBJECT
public:
    explicit Temp(QWidget *owner = nullptr);
    DataSet *emp;
    DbEdit *emp_id, *name_ch, *name_en, *birth, *people_id, *native, *degree, *religion, *tel_1, *tel_2, *bb, *mobile,
        *email_1, *address, *household, *dep_id;
    DbComboBox *sex, *blood, *price, *style;
    QLabel *dep_name;
    DbImage *image, *image_sgn;
    QPushButton *birth_b, *clear_image, *clear_sgn;
    QWidget *tbl_main_2, *tbl_main_3;
    DbEdit *grade, *duty, *rest, *come, *out, *come_in, *out_in, *bank;
    QPushButton *rest_up, *rest_down, *come_b, *out_b, *come_in_b, *out_in_b;
    QWidget *pan_wage;             // "每月薪资" .. "每时扣薪", hidden for piece rates
    DbEdit *month_in, *day_in, *hour_in, *hour_p, *hour_m;
    DbMemo *text;

    void rest_upClick();
    void rest_downClick();

protected:
    void NewRecord() override;

private:
    void empmonth_inChange(Field *f);
    void empAfterScroll();
    void styleChange(const QString &shown);
};

// This is a QPointer, so it reads null once the window is destroyed.
extern QPointer<Temp> emp;
