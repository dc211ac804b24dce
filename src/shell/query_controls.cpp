/*
 * Builds the controls every query window shares and installs the window's layout in one call: the
 * mode box and the four buttons become children of the window, each handler that is set is wired
 * to its button's click through Guarded, and the filters and grid passed in are placed around
 * them.
 */
#include "query_controls.h"

#include <ui/application.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QVBoxLayout *MakeQueryControls(QWidget *window, QueryControls &c, QWidget *filters, QWidget *grid, const QueryHandlers &h)
{
    c.GroupBox2 = new QGroupBox(QStringLiteral("查询方式"), window);
    c.GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    c.radio1 = new QRadioButton(QStringLiteral("精确查询"), c.GroupBox2);
    c.radio1->setObjectName(QStringLiteral("radio1"));
    c.radio2 = new QRadioButton(QStringLiteral("模糊查询"), c.GroupBox2);
    c.radio2->setObjectName(QStringLiteral("radio2"));
    c.radio1->setChecked(true);
    auto *modes = new QVBoxLayout(c.GroupBox2);
    modes->addWidget(c.radio1);
    modes->addWidget(c.radio2);

    auto button = [window](const char *name, const QString &caption, const std::function<void()> &handler) {
        auto *b = new QPushButton(caption, window);
        b->setObjectName(QLatin1String(name));
        // A null handler leaves its button unconnected. The std::function is captured by value, so
        // the handlers struct passed in need not outlive this call.
        if (handler) QObject::connect(b, &QPushButton::clicked, window, [handler] { Guarded(handler); });
        return b;
    };
    c.BitBtn1 = button("BitBtn1", QStringLiteral("查询"), h.query);
    c.BitBtn2 = button("BitBtn2", QStringLiteral("列印"), h.print);
    c.BitBtn3 = button("BitBtn3", QStringLiteral("离开"), h.leave);
    c.BitBtn4 = button("BitBtn4", QStringLiteral("清空"), h.clear);
    c.BitBtn1->setDefault(true);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {c.BitBtn1, c.BitBtn2, c.BitBtn3, c.BitBtn4}) buttons->addWidget(b);
    buttons->addStretch();

    auto *top = new QHBoxLayout;
    // Stretch factor 1 gives the filters the spare width of the top row, and the grid below gets
    // the spare height the same way.
    top->addWidget(filters, 1);
    top->addWidget(c.GroupBox2);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(window);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    return layout;
}
