#pragma once
// The desktop designer: the user lays out a flow chart of the menu functions he
// uses, dragging them from the tree of the menu onto the chart, joins them with
// lines and colours them; closing the designer saves the chart as his desktop
// (PAS_M.Cust_DeskTop, the background in PAS_M.Cust_BKColor) and shows it on the
// main window.

#include <ui/form.h>
#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QToolButton>

class FlowChart;
class QLabel;
class QMenu;
class QTreeWidget;
class QToolBar;

// The background colour as PAS_M.Cust_BKColor holds it: an integer 0x00BBGGRR.
int ColorToTColor(const QColor &c);
// A value with any of the top byte set (no plain colour) reads as white.
QColor TColorToColor(int value);

// The pictures of the designer's tool bar, by image index:
//   0-8 shape types 1-9, 9-18 outline widths 1-10, 19-22 line styles 0-3,
//   23-25 pens solid, dashed, dotted, 26-33 arrow types (start 0-3, end 0-3),
//   34-43 arrow sizes (start 10-30, end 10-30), 44-50 text positions.
QIcon DesignerImage(int index);

// A tool-bar button that remembers the last choice of its drop-down menu in its
// Tag or its picture, so a click on the button itself applies that choice again.
class DesignerButton : public QToolButton {
    Q_OBJECT
public:
    explicit DesignerButton(const QString &caption, QWidget *parent = nullptr);
    int Tag = 0;
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int index);

private:
    int imageIndex_ = -1;
};

// A colour panel: the current colours and the swatches.
class ColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit ColorPanel(const QColor &c, QWidget *parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor &c);

signals:
    void mouseDown();
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QColor color_;
    bool pressed_ = false;
};

class TFrmDxChart : public Form {
    Q_OBJECT
public:
    explicit TFrmDxChart(QWidget *owner = nullptr);

    QFrame *Panel1;
    QLabel *Label1;
    QTreeWidget *TreeView1;       // the menu; each node carries its item's name
    QToolBar *ToolBar1;
    DesignerButton *BtnShapType, *BtnWidth, *BtnLine, *BtnLineType, *BtnArrow, *BtnArrowSize, *BtnText;
    QToolButton *BtnConnect;      // draws lines from shape to shape while down
    QMenu *PopShape, *PopWidth, *PopLine, *PopLineType, *PopArrow, *PopArrowSize, *PopText;
    ColorPanel *pColor;           // outline and line colour
    ColorPanel *pBkColor;         // shape background
    ColorPanel *DxBackColor;      // canvas
    QList<ColorPanel *> swatches; // the 16 colours, black first
    FlowChart *dxFlowChart1;

    bool dxFlowChart1DragOver(QObject *source);
    void dxFlowChart1DragDrop(QObject *source, const QPointF &at);
    void pBlackMouseDown(ColorPanel *swatch);
    void pColorClick();
    void pBkColorClick();
    void pColorDblClick(ColorPanel *panel);
    void BtnShapTypeClick();
    void BtnWidthClick();
    void BtnLineClick();
    void BtnLineTypeClick();
    void BtnArrowClick();
    void BtnArrowSizeClick();
    void BtnTextClick();
    // the drop-down entries
    void ShapeTypeItemClick(QAction *entry);
    void WidthItemClick(QAction *entry);
    void LineTypeItemClick(QAction *entry);
    void PenItemClick(QAction *entry);
    void ArrowItemClick(QAction *entry);
    void ArrowSizeItemClick(QAction *entry);
    void TextItemClick(QAction *entry);

protected:
    void FormCreate() override;
    void FormClose(CloseAction &action) override;

private:
    void applyShapeType(int imageIndex);
};

extern QPointer<TFrmDxChart> FrmDxChart;

// Lets the menu item "98_设计桌面" open the designer.
void RegisterDesktopDesigner();
