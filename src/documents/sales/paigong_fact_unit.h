#pragma once
// Production records of one work dispatch and one day (table FACT): who produced how
// much of which product in which process, valued at the dispatch line's piece price,
// never more than the line has left; a day's new records become a process
// inspection ("工序检验"). The window works on the dispatch window that opened it
// (its current dispatch and line) and closes with it.

#include <db/datasource.h>
#include <ui/dbcontrols.h>
#include <ui/form.h>

#include <QPointer>

class QDateEdit;
class QPushButton;
class QTabWidget;
class Tpaigong;

class Tpaigong_fact : public Form {
    Q_OBJECT
public:
    // `dispatch`: the window whose current dispatch and line the records are for.
    explicit Tpaigong_fact(Tpaigong *dispatch, QWidget *owner = nullptr);

    QPointer<Tpaigong> dispatch;
    DataSet *fact;
    DataSource *DataSource1, *DataSource2;   // the dispatch's lines; the records
    QTabWidget *PageControl1;
    DbGrid *DBGrid1, *DBGrid2;
    QDateEdit *date1;
    QPushButton *append, *modify, *del, *save, *cancel, *Button5, *quit;

    void date1Change();
    void appendClick();
    void modifyClick();
    void saveClick();
    void cancelClick();
    void delClick();
    void Button5Click();
    void quitClick();
    void DBGrid2EditButtonClick(Field *column);

protected:
    void FormActivate() override;
    void FormClose(CloseAction &action) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QString dispatchNumber() const;
    QString dayText() const;
    void buttons(bool entering);
    void factemp_idChange();
    void factpds_idChange(Field *f);
    void factqtyValidate(Field *f);
    void codeValidate(Field *f, const QString &keyTemplate, const QString &message);
    QVector<DataSet *> ConvertToInspection();
    double recorded_ = 0;   // the day's recorded total of the product last entered
};

extern QPointer<Tpaigong_fact> paigong_fact;
