#pragma once
// What the query windows share around their own filters: the search-mode box
// "查询方式" (exact or fuzzy, exact at start), the buttons 查询 (the default button,
// so Enter runs the query), 列印, 离开 and 清空, and the window's arrangement: the
// filters, the mode box and the buttons side by side above the grid.

#include <QString>
#include <functional>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

// The controls a query window holds under these names (the window derives from it).
struct QueryControls {
    QGroupBox *GroupBox2 = nullptr;                 // "查询方式"
    QRadioButton *radio1 = nullptr, *radio2 = nullptr;  // "精确查询", "模糊查询"
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr;  // 查询, 列印, 离开, 清空
};

struct QueryHandlers {
    std::function<void()> query, print, leave, clear;
};

// Builds the controls on the window into `controls` and lays the window out with its
// filter box and grid; a failing handler shows its error box. Returns the window's
// layout (the top row, then the grid), for what a window adds below.
QVBoxLayout *MakeQueryControls(QWidget *window, QueryControls &controls, QWidget *filters, QWidget *grid,
                               const QueryHandlers &handlers);
