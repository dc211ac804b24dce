#pragma once
#include <ui/form.h>

// The about window: on top, centred, not modal, a new one at each click.
class Tabout : public Form {
    Q_OBJECT
public:
    explicit Tabout(QWidget *owner = nullptr);
};

void ShowAbout();
