#pragma once
// The stock query: approved products chosen by a few filters, each with its stock
// on hand this year over every location, its safety stock and what is available
// after the safety stock and the open orders; the short ones are drawn in red.
// It writes nothing.

#include <db/datasource.h>
#include <ui/dbcontrols.h>
#include <query_controls.h>
#include <ui/form.h>

#include <QHash>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Tsafe : public Form, public QueryControls {
    Q_OBJECT
public:
    explicit Tsafe(QWidget *owner = nullptr);

    QLineEdit *pds_id, *pds_name, *uni_id, *stk_id, *emp_id;
    QComboBox *pur_mak;
    QLabel *uni_name, *stk_name, *emp_name;
    DataSet *pds;
    DataSource *DataSource1;
    DbGrid *DBGrid1;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    bool IsFilterEmpty() const;
    // The product statement the filters give.
    QString Statement() const;
    // A row drawn red: its available stock is below its safety stock.
    bool Short(int row) const;

protected:
    void FormShow() override;
    void FormClose(CloseAction &action) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void lookup(QLineEdit *box);
};

extern QPointer<Tsafe> safe;
