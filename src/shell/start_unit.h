#pragma once
#include <ui/form.h>
class QLabel;

// The start picture shown while the program prepares its data modules.
class Tstart : public Form {
    Q_OBJECT
public:
    explicit Tstart(QWidget *owner = nullptr);
    QLabel *Image;

protected:
    void FormActivate() override;
};
