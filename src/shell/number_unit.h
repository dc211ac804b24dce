#pragma once
// The number dialog of a conversion: keep the proposed number, type another, or
// leave it empty for a new one.

#include <ui/form.h>

class QLabel;
class QLineEdit;
class QPushButton;

class Tnumber : public Form {
    Q_OBJECT
public:
    explicit Tnumber(QWidget *owner = nullptr);
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *num, *no;
    QPushButton *ok, *exit;
    void okClick();
    void exitClick();

protected:
    void FormActivate() override;
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    bool FormCloseQuery() override;
};
