#pragma once
// Driving the stock document windows as a clerk does: a clerk with
// all rights on the window's function, a day fixed at 15 March 2024, products on
// file at a location, and the search, number and lookup dialogs answered.

#include "books_fixture.h"
#include "find_support.h"

#include <datamodules.h>
#include <dateget_unit.h>
#include <doc_form.h>
#include <find_unit.h>
#include <number_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QLineEdit>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>

class StockDocTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        AppMsg.UserId = QStringLiteral("CLERK");
        Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        for (const char *code : {"353", "351", "355", "322", "323", "264"}) rights(QLatin1String(code));
        exec(QStringLiteral("INSERT INTO STK (stk_id, stk_name) VALUES ('L1', '成品仓')"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('PCS', '个')"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('BOX', '箱')"));
        exec(QStringLiteral("INSERT INTO CUS (cus_id, cus_name) VALUES ('C1', '甲公司')"));
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E1', '张三')"));
        exec(QStringLiteral("INSERT INTO CUR (cur_id, cur_name) VALUES ('RMB', '人民币')"));
        exec(QStringLiteral("INSERT INTO MAK (mak_id, mak_name) VALUES ('M1', '乙工厂')"));
        exec(QStringLiteral("INSERT INTO STK (stk_id, stk_name) VALUES ('L2', '原料仓')"));
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, ord_qty) VALUES ('P1', '螺丝', 'PCS', 'L1', 10)"));
        exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, ord_qty) VALUES ('P2', '螺母', 'BOX', 'L1', 4)"));
    }
    void TearDown() override
    {
        modals.clearPending();
        Env::setClock(nullptr);
        BooksTest::TearDown();
    }

    // Search with an empty condition, then the document of that key made current.
    void find(TdocForm *w, const QString &key)
    {
        searchEverything(modals, w);
        ASSERT_TRUE(w->doc.header->locate(w->doc.keyField, key)) << key.toStdString();
    }
    // The next lookup window lists all its rows (`search`; otherwise it keeps the rows
    // it was shown with) and is answered with a double click on the row whose `field`
    // holds `value`.
    void pick(const QString &field, const QString &value, bool search = true)
    {
        modals.onNext([field, value, search](QWidget *d) {
            auto *f = static_cast<Tfind *>(d);
            if (search) {
                f->ComboBox->setCurrentIndex(0);
                f->ComboBox1->setCurrentIndex(1);
                f->Edit->setText(QString());
                f->goClick();
            }
            EXPECT_TRUE(f->DBGrid->dataSource()->dataSet()->locate(field, value)) << value.toStdString();
            f->DBGridDblClick();
            return int(mrCancel);
        });
    }
    // The next date dialog answered with the date.
    void chooseDate(const QDate &date)
    {
        modals.onNext([date](QWidget *x) {
            auto *d = static_cast<Tdateget *>(x);
            d->MonthCalendar->setSelectedDate(date);
            d->ok->click();
            return int(mrOk);
        });
    }
    // The number dialog answered with OK and the number (empty: generate).
    void confirmNumber(const QString &typed)
    {
        modals.onNext([typed](QWidget *d) {
            auto *n = static_cast<Tnumber *>(d);
            n->num->setText(typed);
            n->okClick();
            return int(mrOk);
        });
    }
    double num(const QString &sql) { return scalar(sql).toDouble(); }
    QString str(const QString &sql) { return scalar(sql).toString(); }

    ScriptedMessages boxes;
    ScriptedModals modals;
};
