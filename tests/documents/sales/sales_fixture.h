#pragma once
// A clerk at the sales documents: the master records an order or a quotation
// refers to, rights for both windows, a fixed clock, and the boxes and dialogs
// answered by script.

#include "books_fixture.h"

#include <datamodules.h>
#include <find_unit.h>
#include <number_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

class SalesTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        AppMsg.UserId = QStringLiteral("CLERK");
        OtherMsg.SortOrder.clear();
        OtherMsg.TypedNumber.clear();
        Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        rights(QStringLiteral("302"));
        rights(QStringLiteral("303"));
        rights(QStringLiteral("312"));
        rights(QStringLiteral("313"));
        rights(QStringLiteral("314"));
        exec(QStringLiteral("INSERT INTO COM (com_id, com_name, name_ch) VALUES ('01', '维达', '维达食品有限公司')"));
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E1', '张三')"));
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E2', '李四')"));
        exec(QStringLiteral("INSERT INTO CUS (cus_id, cus_name, name_ch, emp_id, contact_1) VALUES ('C1', '甲', '甲公司', 'E1', '王五')"));
        exec(QStringLiteral("INSERT INTO CUS (cus_id, cus_name, name_ch, emp_id) VALUES ('C2', '乙', '乙公司', 'E2')"));
        exec(QStringLiteral("INSERT INTO CUR (cur_id, cur_name) VALUES ('RMB', '人民币')"));
        exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('PCS', '个')"));
        exec(QStringLiteral("INSERT INTO GLO (glo_id, name1) VALUES ('G1', '饼干')"));
        for (const char *p : {"P1", "P2", "P3", "P4"})
            exec(QStringLiteral("INSERT INTO PDS (pds_id, pds_name, uni_id, glo_id, box, stk_id, pur_mak) VALUES "
                                "('%1', '产品%1', 'PCS', 'G1', 12, 'S1', '制')").arg(QLatin1String(p)));
    }
    void TearDown() override
    {
        Env::setClock(nullptr);
        BooksTest::TearDown();
    }

    template <class T>
    T *open()
    {
        auto *w = new T(nullptr);
        w->create();
        return w;
    }
    // The number dialog answered with OK and the number (empty: generate); what it proposed is kept.
    // The header of an order of C1 (E1, RMB) and one line of P1, dated 1 April 2024,
    // typed into a window already in mode a and not yet written.
    template <class OrderWindow>
    void typeOrderOfP1(OrderWindow *w, const QString &qty, const QString &price)
    {
        w->ord_m->fieldByName(QStringLiteral("cus_id"))->setAsString(QStringLiteral("C1"));
        w->ord_m->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E1"));
        w->ord_m->fieldByName(QStringLiteral("cur_id"))->setAsString(QStringLiteral("RMB"));
        w->ord_d->append();
        w->ord_d->fieldByName(QStringLiteral("pds_id"))->setAsString(QStringLiteral("P1"));
        w->ord_d->fieldByName(QStringLiteral("qty"))->setAsString(qty);
        w->ord_d->fieldByName(QStringLiteral("price"))->setAsString(price);
        w->ord_d->fieldByName(QStringLiteral("ord_d_time"))->setAsDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        w->ord_d->post();
    }
    void confirmNumber(const QString &typed)
    {
        modals.onNext([this, typed](QWidget *d) {
            auto *n = static_cast<Tnumber *>(d);
            proposed = n->num->text();
            shownCount = n->no->text();
            n->num->setText(typed);
            n->okClick();
            return int(mrOk);
        });
    }
    // Another workstation's clerk: a second window of the kind on the document with
    // this key, as the database holds it now.
    template <class T>
    T *openOn(const QString &key)
    {
        T *w = open<T>();
        OpenSQL(w->doc.header, Format(w->doc.headerTemplate, {key}));
        w->UpdateButtons();
        return w;
    }
    // While this clerk is in the number dialog, `meanwhile` runs (another
    // workstation's work, stored before this one writes anything); then the dialog
    // is answered with OK and a generated number.
    void confirmNumberAfter(const std::function<void()> &meanwhile)
    {
        modals.onNext([meanwhile](QWidget *d) {
            meanwhile();
            auto *n = static_cast<Tnumber *>(d);
            n->num->setText(QString());
            n->okClick();
            return int(mrOk);
        });
    }
    // The number dialog answered with OK on the number it proposes.
    void acceptNumber()
    {
        modals.onNext([this](QWidget *d) {
            auto *n = static_cast<Tnumber *>(d);
            proposed = n->num->text();
            n->okClick();
            return int(mrOk);
        });
    }
    // The next lookup window answered: the first row whose code begins with `code`
    // chosen (an empty code: the window left without a choice).
    void chooseInLookup(const QString &code)
    {
        modals.onNext([code](QWidget *d) {
            auto *f = static_cast<Tfind *>(d);
            if (code.isEmpty()) {
                f->exitClick();
                return int(mrCancel);
            }
            f->ComboBox->setCurrentIndex(0);
            f->ComboBox1->setCurrentIndex(1);
            f->Edit->setText(code);
            f->goClick();
            f->DBGridDblClick();
            return int(mrOk);
        });
    }
    // The document of that number reached by the window's search.
    void searchFor(QAbstractButton *search, const QString &number)
    {
        modals.onNext([number](QWidget *d) {
            auto *f = static_cast<Tfind *>(d);
            f->ComboBox->setCurrentIndex(0);
            f->ComboBox1->setCurrentIndex(1);
            f->Edit->setText(number);
            f->goClick();
            return int(mrOk);
        });
        search->click();
    }
    // The titles the lines grid shows, left to right.
    static QStringList titles(DbGrid *grid)
    {
        QStringList out;
        for (int c = 0; c < grid->gridModel()->columnCount(); ++c)
            out << grid->gridModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
    QString text(const QString &sql) { return scalar(sql).toString(); }
    double number(const QString &sql) { return scalar(sql).toDouble(); }

    ScriptedMessages boxes;
    ScriptedModals modals;
    QString proposed;
    QString shownCount;  // the conversion count the number dialog showed
};
