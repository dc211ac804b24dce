/*
 * Declares the login form with its widgets as public members, the handlers wired in its
 * constructor, the Form hooks it overrides, and the global QPointer to the dialog.
 */
#pragma once
// The login dialog: the sets of books, the users of this computer, the password.

#include <ui/form.h>
#include <QPointer>

class DataSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class Tlogo : public Form {
    Q_OBJECT
public:
    explicit Tlogo(QWidget *owner = nullptr);
    QLabel *Image2;
    QWidget *Panel1;
    QComboBox *USER_E;
    QLineEdit *pass_e;
    QComboBox *ComboBox;
    QPushButton *ok, *exit, *BitBtn1;
    // One dataset, reused both to read the user list and to write the login row.
    DataSet *logoin;
    QString computerName;

    void okClick();
    void exitClick();
    void BitBtn1Click();
    void ComboBoxChange();
    void FillUserList();
    void FillUserListShowingErrors();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
};

extern QPointer<Tlogo> logo;
