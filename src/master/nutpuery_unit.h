#pragma once
// The nutrition query: how much of each nutrition component a weight of a food holds.

#include <db/datasource.h>
#include <db/decimal.h>
#include <ui/dbcontrols.h>
#include <ui/form.h>

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

class Tnutpuery : public Form {
    Q_OBJECT
public:
    explicit Tnutpuery(QWidget *owner = nullptr);

    QLabel *Label1, *Label2;
    QLineEdit *pds_id = nullptr;  // the food (a product code)
    QPushButton *SpeedButton1;  // "....": the lookup, as a double click on the code box
    QLineEdit *weight;
    QLabel *pds_name, *uni_name;
    QPushButton *Button1;       // "查询计算"
    DataSet *nut_bom;
    DataSource *DataSource1;
    DbGrid *DBGrid1;

    void pds_idDblClick();
    void Button1Click();

protected:
    void FormClose(CloseAction &action) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void nut_bomCalcFields(DataSet *ds);
    Decimal weight_;
};

extern QPointer<Tnutpuery> nutpuery;
