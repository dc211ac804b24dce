#pragma once
// Users and their rights, and the picker of functions to grant.

#include "entry_form.h"

#include <QPointer>

class QListWidget;
class QLineEdit;

class Tfunsel : public Form {
    Q_OBJECT
public:
    explicit Tfunsel(QWidget *owner = nullptr);
    QListWidget *list1, *list2, *list3, *list4;
    DataSet *fun;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
    // The chosen functions, as (code, name) pairs in list order.
    QVector<QPair<QString, QString>> chosen;

    // A function the user already has cannot be chosen again.
    void disableFunction(const QString &funId);
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    QVector<QListWidget *> lists() const { return {list1, list2, list3, list4}; }

protected:
    void FormCreate() override;
};

class Tpas : public TentryForm {
    Q_OBJECT
public:
    explicit Tpas(QWidget *owner = nullptr);
    DataSet *pas_m, *pas_d;
    DbEdit *pas_m_id, *emp_id, *remark;
    QLabel *emp_name;
    // The password is typed twice and kept only as a hash.
    QLineEdit *pass, *pass2;
    QPixmap yes, no, blank;

    void AddClick() override;
    void copyClick() override;
    void ModifyClick() override;
    void DeleteClick() override;
    void SearchClick() override;
    void CancelClick() override;
    void PostClick() override;
    void post_bClick() override;
    void post_oClick() override;
    void emp_idDblClick();
    void DBGridExtEditButtonClick();
    void DBGridExtDblClick();

protected:
    void FormCreate() override;
    void FormClose(CloseAction &action) override;

private:
    void pas_mpas_m_idValidate(Field *f);
    void pas_mpas_m_idChange(Field *f);
    void pas_dfun_idChange(Field *f);
    void pas_denableChange(Field *f);
    void pas_mAfterScroll();
};

extern QPointer<Tpas> pas;
// The twelve rights a row's "enable" sets together.
extern const char *const RightColumns[12];
