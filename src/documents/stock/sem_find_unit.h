#pragma once
// The piece-work search: one sheet, its lines narrowed to an employee (a "like"
// pattern, so a plain code is that employee), until the piece-work window is shown
// again or the find window searches.

#include <ui/form.h>

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class Tsem;

class Tsem_find : public Form {
    Q_OBJECT
public:
    // Works on the piece-work window `window`.
    explicit Tsem_find(Tsem *window, QWidget *owner = nullptr);

    QLabel *Label1, *Label2;
    QLineEdit *sem_id, *emp_id;
    QPushButton *Button1;

    // "查    询"
    void Button1Click();

protected:
    void FormShow() override;
    void FormClose(CloseAction &action) override;

private:
    QPointer<Tsem> window_;
};
