#pragma once
// The four query windows of the main menu's "综合查询": approved order, shipment and
// purchase lines, and the waste rows (which this window also edits and deletes).

#include "query_form.h"

#include <QPointer>

class Tquery_ord : public TqueryForm {
    Q_OBJECT
public:
    explicit Tquery_ord(QWidget *owner = nullptr);
    DataSet *ord_d;
};

class Tquery_i_o : public TqueryForm {
    Q_OBJECT
public:
    explicit Tquery_i_o(QWidget *owner = nullptr);
    DataSet *i_o_d;
};

class Tquery_pur : public TqueryForm {
    Q_OBJECT
public:
    explicit Tquery_pur(QWidget *owner = nullptr);
    DataSet *pur_d;
};

class Tquery_was : public TqueryForm {
    Q_OBJECT
public:
    explicit Tquery_was(QWidget *owner = nullptr);
    DataSet *was;
    QPushButton *Button1, *Button2, *Button3, *Button4;  // 修改, 删除, 取消, 保存

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
};

extern QPointer<Tquery_ord> query_ord;
extern QPointer<Tquery_i_o> query_i_o;
extern QPointer<Tquery_pur> query_pur;
extern QPointer<Tquery_was> query_was;

// The menu opens them by class name.
void RegisterQueryWindows();
