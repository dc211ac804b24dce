/*
 * Provides the desktop flow-chart designer: a function tree on the left and, on the right, a
 * toolbar of drop-down buttons and colour panels above a FlowChart canvas. The shape, width, line
 * and arrow buttons each keep their last choice in their Tag and image index. Choosing a menu
 * entry stores that choice and applies it to the current selection, and a plain click on the
 * button applies the stored choice again. DesignerImage draws every button and entry icon from an
 * image index, and colours are stored as integers with red in the low byte by ColorToTColor and
 * TColorToColor. After construction, FormCreate wires the menus and loads the user's saved design
 * from pas_m; FormClose offers to write it back and hand it to the main window.
 */
#include "dxchart_unit.h"
#include "datamodules.h"
#include "mdi_unit.h"
#include "pub_unit.h"
#include "windows.h"

#include <flowchart/flowchart.h>
#include <ui/application.h>
#include <ui/messages.h>

#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Guarded pointer to the designer; it becomes null by itself once the window object is destroyed.
QPointer<TFrmDxChart> FrmDxChart;

// Packs a colour into an int with red in the low byte, green next and blue in bits 16-23, the
// layout TColorToColor reads back: pure red (255,0,0) gives 255 and pure blue gives 0xFF0000.
int ColorToTColor(const QColor &c)
{
    // toRgb first, so a colour held in another colour spec still yields RGB components.
    const QColor rgb = c.toRgb();
    return (rgb.blue() << 16) | (rgb.green() << 8) | rgb.red();
}

QColor TColorToColor(int value)
{
    // A negative value or any bit set in the top byte is not read as RGB and falls back to white;
    // otherwise 0x0080FF unpacks to red 255, green 128, blue 0.
    if (value < 0 || (value & 0xFF000000)) return QColor(Qt::white);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// ------------------------------------------------------------------ pictures

namespace {

// Side in pixels of every designer icon, the same as the toolbar's icon size.
constexpr int ImageSize = 20;

// Outline of a shape type inside r, used for the shape icons; the polygons join r's corners and
// side middles (the diamond joins the middles of the four sides), and any type not listed becomes
// a plain rectangle.
QPainterPath shapePath(int type, const QRectF &r)
{
    const double l = r.left(), t = r.top(), w = r.width(), h = r.height(), ri = r.right(), b = r.bottom();
    QPainterPath p;
    // Each polygon is closed so the brush fills it and the outline meets itself.
    auto poly = [&p](std::initializer_list<QPointF> pts) {
        p.addPolygon(QPolygonF(pts));
        p.closeSubpath();
    };
    switch (type) {
    case fsEllipse: p.addEllipse(r); break;
    case fsRoundRect: p.addRoundedRect(r, 4, 4); break;
    case fsDiamond: poly({{l + w / 2, t}, {ri, t + h / 2}, {l + w / 2, b}, {l, t + h / 2}}); break;
    case fsNorthTriangle: poly({{l + w / 2, t}, {ri, b}, {l, b}}); break;
    case fsSouthTriangle: poly({{l, t}, {ri, t}, {l + w / 2, b}}); break;
    case fsEastTriangle: poly({{l, t}, {ri, t + h / 2}, {l, b}}); break;
    case fsWestTriangle: poly({{ri, t}, {ri, b}, {l, t + h / 2}}); break;
    case fsPolygon: poly({{l + w / 4, t}, {l + 3 * w / 4, t}, {ri, t + h / 2}, {l + 3 * w / 4, b}, {l + w / 4, b}, {l, t + h / 2}}); break;
    default: p.addRect(r); break;
    }
    return p;
}

// Draws an end mark with its tip at `tip`: the mark points along +x with its body reaching back to
// -size, then is rotated by dir degrees, so 180 points it left for a line's start. A type that is
// none of fatArrow, fatCircle or fatSquare draws nothing.
void drawHead(QPainter &p, const QPointF &tip, double dir, int type, double size)
{
    // save and restore keep the translation, rotation and black brush out of the caller's painter.
    p.save();
    p.translate(tip);
    p.rotate(dir);
    p.setBrush(Qt::black);
    if (type == fatArrow) p.drawPolygon(QPolygonF({{0, 0}, {-size, -size / 2}, {-size, size / 2}}));
    else if (type == fatCircle) p.drawEllipse(QRectF(-size, -size / 2, size, size));
    else if (type == fatSquare) p.drawRect(QRectF(-size, -size / 2, size, size));
    p.restore();
}

} // namespace

// Paints the icon for an image index, in fixed bands the menus' ImageIndex values and the buttons'
// defaults rely on: 0-8 shapes, 9-18 widths, 19-22 line routes, 23-25 pen styles, 26-33 arrow
// kinds, 34-43 arrow sizes, 44-50 text positions. Any other index, -1 included, gives an empty
// transparent icon.
QIcon DesignerImage(int index)
{
    QPixmap px(ImageSize, ImageSize);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    const QRectF box(2.5, 3.5, 15, 13);
    if (index >= 0 && index <= 8) {
        p.setBrush(QColor(120, 170, 230));
        // The shape type is the index plus one, the same offset applyShapeType uses when the
        // choice is applied.
        p.drawPath(shapePath(index + 1, box));
    } else if (index >= 9 && index <= 18) {
        // Index 9 gives width 1 and 18 gives 10; the pen is capped at 9 pixels so the widest
        // sample still fits the 20-pixel icon.
        const int w = index - 8;
        p.setPen(QPen(Qt::black, qMin(w, 9), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(2, 10), QPointF(18, 10));
    } else if (index >= 19 && index <= 22) {
        QPainterPath path;
        path.moveTo(3, 16);
        // 19 is a straight diagonal, 20 a curve bending towards the top-left corner, 21 and 22 two
        // right-angled routes turning at opposite corners.
        if (index == 19) path.lineTo(17, 4);
        else if (index == 20) path.quadTo(3, 4, 17, 4);
        else if (index == 21) { path.lineTo(17, 16); path.lineTo(17, 4); }
        else { path.lineTo(3, 4); path.lineTo(17, 4); }
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else if (index >= 23 && index <= 25) {
        static const Qt::PenStyle pens[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
        p.setPen(QPen(Qt::black, 2, pens[index - 23]));
        p.drawLine(QPointF(1, 10), QPointF(19, 10));
    } else if (index >= 26 && index <= 33) {
        // Index 26 is tag 1 and 33 is tag 8; the head type is the offset within its half (tag-1 or
        // tag-5), the same numbers BtnArrowClick gives the line's arrows.
        const int tag = index - 25;  // 1-4 start, 5-8 end
        p.drawLine(QPointF(3, 10), QPointF(17, 10));
        if (tag <= 4) drawHead(p, QPointF(2, 10), 180, tag - 1, 6);
        else drawHead(p, QPointF(18, 10), 0, tag - 5, 6);
    } else if (index >= 34 && index <= 43) {
        const int tag = index - 33;  // 1-5 start, 6-10 end
        // The head grows by 1.6 pixels per step within each half: tags 1 and 6 draw 3 pixels, tags
        // 5 and 10 draw 9.4.
        const double size = 3 + ((tag - 1) % 5) * 1.6;
        p.drawLine(QPointF(2, 10), QPointF(18, 10));
        if (tag <= 5) drawHead(p, QPointF(1, 10), 180, fatArrow, size);
        else drawHead(p, QPointF(19, 10), 0, fatArrow, size);
    } else if (index >= 44 && index <= 50) {
        // A framed box with bars showing where text sits: three bars shifted left, middle or
        // right, one bar at the top, middle or bottom, or a single centred bar.
        const int tag = index - 43;  // 1-3 across, 4-6 down, 7 centre
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 17, 17));
        p.setPen(QPen(Qt::black, 2));
        auto bar = [&p](double x, double y, double len) { p.drawLine(QPointF(x, y), QPointF(x + len, y)); };
        if (tag <= 3) {
            const double x[] = {3, 6, 9};
            for (int i = 0; i < 3; ++i) bar(x[tag - 1], 6 + i * 4, 8);
        } else if (tag <= 6) {
            const double y[] = {4, 10, 16};
            bar(5, y[tag - 4], 10);
        } else {
            bar(6, 10, 8);
        }
    }
    return QIcon(px);
}

// A toolbar button with a drop-down: clicking its main part emits clicked, its arrow opens the
// menu given by setMenu.
DesignerButton::DesignerButton(const QString &caption, QWidget *parent) : QToolButton(parent)
{
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::MenuButtonPopup);
}

// The index is kept so a later plain click can apply the choice the icon shows; BtnShapTypeClick
// reads it back.
void DesignerButton::setImageIndex(int index)
{
    imageIndex_ = index;
    setIcon(DesignerImage(index));
}

// A clickable colour square, used for the line colour, the fill colour, the canvas colour and the
// sixteen swatches.
ColorPanel::ColorPanel(const QColor &c, QWidget *parent) : QFrame(parent), color_(c)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

void ColorPanel::setColor(const QColor &c)
{
    color_ = c;
    update();
}

void ColorPanel::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    // The colour is filled first so QFrame's border is drawn on top of it.
    p.fillRect(contentsRect(), color_);
    p.end();
    QFrame::paintEvent(e);
}

void ColorPanel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) return;
    // Remembered so clicked is emitted only for a release that follows a left press on this panel.
    pressed_ = true;
    emit mouseDown();
}

void ColorPanel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // Releasing outside the panel gives no click, though mouseDown was already emitted on the
    // press.
    if (rect().contains(e->position().toPoint())) emit clicked();
}

void ColorPanel::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) emit doubleClicked();
}

// ------------------------------------------------------------------ the designer

namespace {

// One menu entry: its caption, the value stored in the action's "Tag" property and the icon band
// index stored in "ImageIndex".
struct Entry {
    const char *caption;   // nullptr: a separator
    int tag;
    int image;
};

// Builds a named menu from the entries; separators get the two properties too, but only captioned
// entries with an image of 0 or more get an icon.
QMenu *makeMenu(QWidget *owner, const char *name, std::initializer_list<Entry> entries)
{
    auto *m = new QMenu(owner);
    m->setObjectName(QLatin1String(name));
    for (const Entry &e : entries) {
        QAction *a = e.caption ? m->addAction(QString::fromUtf8(e.caption)) : m->addSeparator();
        a->setProperty("Tag", e.tag);
        a->setProperty("ImageIndex", e.image);
        if (e.caption && e.image >= 0) a->setIcon(DesignerImage(e.image));
    }
    return m;
}

int tagOf(QAction *a) { return a->property("Tag").toInt(); }
int imageOf(QAction *a) { return a->property("ImageIndex").toInt(); }

// Sixteen swatch colours, shown two rows by eight columns in the toolbar.
const QColor SwatchColors[16] = {
    QColor(0, 0, 0),       QColor(255, 255, 255), QColor(128, 128, 128), QColor(192, 192, 192),
    QColor(128, 0, 0),     QColor(255, 0, 0),     QColor(128, 128, 0),   QColor(255, 255, 0),
    QColor(0, 128, 0),     QColor(0, 255, 0),     QColor(0, 128, 128),   QColor(0, 255, 255),
    QColor(0, 0, 128),     QColor(0, 0, 255),     QColor(128, 0, 128),   QColor(255, 0, 255),
};

} // namespace

// Builds the widgets only, the function tree on the left and the toolbar over the canvas on the
// right; FormCreate wires their signals later.
TFrmDxChart::TFrmDxChart(QWidget *owner) : Form(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmDxChart"));
    // Closing does not delete the window by itself; FormClose decides with caFree or caNone.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCaption(QStringLiteral("桌面流程图设计"));
    resize(1000, 700);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(QStringLiteral("功能项目列表"), Panel1);
    TreeView1 = new QTreeWidget(Panel1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setDragEnabled(true);
    TreeView1->setDragDropMode(QAbstractItemView::DragOnly);
    auto *left = new QVBoxLayout(Panel1);
    left->setContentsMargins(4, 4, 4, 4);
    left->addWidget(Label1);
    left->addWidget(TreeView1, 1);
    Panel1->setMinimumWidth(180);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setIconSize(QSize(20, 20));
    BtnShapType = new DesignerButton(QStringLiteral("形状"), ToolBar1);
    BtnWidth = new DesignerButton(QStringLiteral("粗细"), ToolBar1);
    BtnLine = new DesignerButton(QStringLiteral("线型"), ToolBar1);
    BtnLineType = new DesignerButton(QStringLiteral("线型"), ToolBar1);
    BtnArrow = new DesignerButton(QStringLiteral("箭头"), ToolBar1);
    BtnArrowSize = new DesignerButton(QStringLiteral("大小"), ToolBar1);
    BtnText = new DesignerButton(QStringLiteral("文字"), ToolBar1);
    BtnShapType->setObjectName(QStringLiteral("BtnShapType"));
    BtnWidth->setObjectName(QStringLiteral("BtnWidth"));
    BtnLine->setObjectName(QStringLiteral("BtnLine"));
    BtnLineType->setObjectName(QStringLiteral("BtnLineType"));
    BtnArrow->setObjectName(QStringLiteral("BtnArrow"));
    BtnArrowSize->setObjectName(QStringLiteral("BtnArrowSize"));
    BtnText->setObjectName(QStringLiteral("BtnText"));

    // The "无" entry has image -1, so choosing it leaves the button without an icon and
    // applyShapeType passes shape type 0.
    PopShape = makeMenu(this, "PopShape", {{"无", 0, -1}, {"矩形", 0, 0}, {"椭圆", 0, 1}, {"圆角矩形", 0, 2}, {"菱形", 0, 3},
                                           {"上三角形", 0, 4}, {"下三角形", 0, 5}, {"右三角形", 0, 6}, {"左三角形", 0, 7},
                                           {"多边形", 0, 8}});
    // These Tag values 1-10 are replaced by FormCreate with 0-9, which WidthItemClick turns back
    // into widths by adding one.
    PopWidth = makeMenu(this, "PopWidth", {{"1 pixel", 1, 9}, {"2 pixel", 2, 10}, {"3 pixel", 3, 11}, {"4 pixel", 4, 12},
                                           {"5 pixel", 5, 13}, {"6 pixel", 6, 14}, {"7 pixel", 7, 15}, {"8 pixel", 8, 16},
                                           {"9 pixel", 9, 17}, {"10 pixel", 10, 18}});
    PopLine = makeMenu(this, "PopLine", {{"直线", 1, 23}, {"虚线", 2, 24}, {"点划线", 3, 25}});
    PopLineType = makeMenu(this, "PopLineType", {{"直线", 1, 19}, {"圆弧线", 2, 20}, {"折线1", 3, 21}, {"折线2", 4, 22}});
    PopArrow = makeMenu(this, "PopArrow", {{"起始无箭头", 1, 26}, {"起始普通箭头", 2, 27}, {"起始圆形", 3, 28}, {"起始方形", 4, 29},
                                           {nullptr, 0, -1},
                                           {"结尾无箭头", 5, 30}, {"结尾普通箭头", 6, 31}, {"结尾圆形", 7, 32}, {"结尾方形", 8, 33}});
    PopArrowSize = makeMenu(this, "PopArrowSize", {{"10x10", 1, 34}, {"15x15", 2, 35}, {"20x20", 3, 36}, {"25x25", 4, 37},
                                                   {"30x30", 5, 38}, {nullptr, 0, -1},
                                                   {"10x10", 6, 39}, {"15x15", 7, 40}, {"20x20", 8, 41}, {"25x25", 9, 42},
                                                   {"30x30", 10, 43}});
    PopText = makeMenu(this, "PopText", {{"水平靠左", 1, 44}, {"水平居中", 2, 45}, {"水平靠右", 3, 46}, {nullptr, 0, -1},
                                         {"垂直靠上", 4, 47}, {"垂直居中", 5, 48}, {"垂直靠下", 6, 49}, {nullptr, 0, -1},
                                         {"位于中心", 7, 50}});
    BtnShapType->setMenu(PopShape);
    BtnWidth->setMenu(PopWidth);
    BtnLine->setMenu(PopLine);
    BtnLineType->setMenu(PopLineType);
    BtnArrow->setMenu(PopArrow);
    BtnArrowSize->setMenu(PopArrowSize);
    BtnText->setMenu(PopText);
    // the choices a click on a button applies before any entry was chosen
    BtnShapType->setImageIndex(2);
    BtnWidth->Tag = 1;
    BtnWidth->setImageIndex(9);
    BtnLine->Tag = 1;
    BtnLine->setImageIndex(23);
    BtnLineType->Tag = 1;
    BtnLineType->setImageIndex(19);
    BtnArrow->Tag = 6;
    BtnArrow->setImageIndex(31);
    BtnArrowSize->Tag = 6;
    BtnArrowSize->setImageIndex(39);
    BtnText->setImageIndex(50);
    BtnConnect = new QToolButton(ToolBar1);
    BtnConnect->setObjectName(QStringLiteral("BtnConnect"));
    BtnConnect->setText(QStringLiteral("连线"));
    BtnConnect->setToolTip(QStringLiteral("按下后从一个形状拖到另一个形状画线"));
    // While it is down the canvas is in line mode (wired in FormCreate), so a drag between shapes
    // draws a connector.
    BtnConnect->setCheckable(true);
    BtnConnect->setIcon(DesignerImage(31));
    BtnConnect->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (QToolButton *b : {static_cast<QToolButton *>(BtnShapType), static_cast<QToolButton *>(BtnWidth),
                           static_cast<QToolButton *>(BtnLine), static_cast<QToolButton *>(BtnLineType),
                           static_cast<QToolButton *>(BtnArrow), static_cast<QToolButton *>(BtnArrowSize),
                           static_cast<QToolButton *>(BtnText), BtnConnect})
        ToolBar1->addWidget(b);
    ToolBar1->addSeparator();

    auto *colors = new QWidget(ToolBar1);
    auto *cl = new QHBoxLayout(colors);
    cl->setContentsMargins(4, 0, 4, 0);
    cl->setSpacing(4);
    pColor = new ColorPanel(Qt::black, colors);
    pColor->setObjectName(QStringLiteral("pColor"));
    pColor->setToolTip(QStringLiteral("边框和线条颜色"));
    pColor->setFixedSize(26, 26);
    pBkColor = new ColorPanel(Qt::white, colors);
    pBkColor->setObjectName(QStringLiteral("pBkColor"));
    pBkColor->setToolTip(QStringLiteral("形状背景"));
    pBkColor->setFixedSize(26, 26);
    cl->addWidget(pColor);
    cl->addWidget(pBkColor);
    auto *grid = new QGridLayout;
    grid->setSpacing(1);
    for (int i = 0; i < 16; ++i) {
        auto *sw = new ColorPanel(SwatchColors[i], colors);
        sw->setFixedSize(13, 13);
        sw->setFrameShadow(QFrame::Plain);
        swatches.append(sw);
        // i%2 picks the row and i/2 the column, so colours 0 and 1 share the first column.
        grid->addWidget(sw, i % 2, i / 2);
        // Pressing a swatch only sets the line-colour panel; the selection changes when that panel
        // is clicked.
        connect(sw, &ColorPanel::mouseDown, this, [this, sw] { pBlackMouseDown(sw); });
    }
    cl->addLayout(grid);
    auto *canvasLabel = new QLabel(QStringLiteral("画布"), colors);
    DxBackColor = new ColorPanel(Qt::white, colors);
    DxBackColor->setObjectName(QStringLiteral("DxBackColor"));
    DxBackColor->setToolTip(QStringLiteral("画布背景"));
    DxBackColor->setFixedSize(26, 26);
    cl->addSpacing(8);
    cl->addWidget(canvasLabel);
    cl->addWidget(DxBackColor);
    ToolBar1->addWidget(colors);

    dxFlowChart1 = new FlowChart(this);
    dxFlowChart1->setObjectName(QStringLiteral("dxFlowChart1"));
    dxFlowChart1->setOptions(FlowChart::CanDelete | FlowChart::CanDrag | FlowChart::CanSelect | FlowChart::MultiSelect |
                             FlowChart::HideSelection);
    // Only drags from the function tree are accepted; a drop turns the tree's current item into a
    // shape.
    dxFlowChart1->onDragOver = [this](QObject *source, const QPointF &) { return dxFlowChart1DragOver(source); };
    dxFlowChart1->onDragDrop = [this](QObject *source, const QPointF &at) { dxFlowChart1DragDrop(source, at); };

    auto *right = new QWidget(this);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    rl->addWidget(ToolBar1);
    rl->addWidget(dxFlowChart1, 1);

    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(Panel1);
    l->addWidget(right, 1);
}

// Runs after the constructor: it wires every menu entry and button, then loads the user's saved
// desktop.
void TFrmDxChart::FormCreate()
{
    // the drop-down entries
    for (QAction *a : PopShape->actions())
        connect(a, &QAction::triggered, this, [this, a] { ShapeTypeItemClick(a); });
    int n = 0;
    for (QAction *a : PopWidth->actions()) {
        // Renumbers the width entries 0-9 by position, so the first entry gives width 1 in
        // WidthItemClick.
        a->setProperty("Tag", n++);
        connect(a, &QAction::triggered, this, [this, a] { WidthItemClick(a); });
    }
    for (QAction *a : PopLineType->actions())
        connect(a, &QAction::triggered, this, [this, a] { LineTypeItemClick(a); });
    for (QAction *a : PopArrow->actions())
        if (!a->isSeparator()) connect(a, &QAction::triggered, this, [this, a] { ArrowItemClick(a); });
    for (QAction *a : PopArrowSize->actions())
        if (!a->isSeparator()) connect(a, &QAction::triggered, this, [this, a] { ArrowSizeItemClick(a); });
    for (QAction *a : PopText->actions())
        connect(a, &QAction::triggered, this, [this, a] { TextItemClick(a); });
    for (QAction *a : PopLine->actions())
        connect(a, &QAction::triggered, this, [this, a] { PenItemClick(a); });
    connect(BtnShapType, &QToolButton::clicked, this, [this] { BtnShapTypeClick(); });
    connect(BtnWidth, &QToolButton::clicked, this, [this] { BtnWidthClick(); });
    connect(BtnLine, &QToolButton::clicked, this, [this] { BtnLineClick(); });
    connect(BtnLineType, &QToolButton::clicked, this, [this] { BtnLineTypeClick(); });
    connect(BtnArrow, &QToolButton::clicked, this, [this] { BtnArrowClick(); });
    connect(BtnArrowSize, &QToolButton::clicked, this, [this] { BtnArrowSizeClick(); });
    connect(BtnText, &QToolButton::clicked, this, [this] { BtnTextClick(); });
    connect(BtnConnect, &QToolButton::toggled, dxFlowChart1, &FlowChart::setLineMode);
    connect(pColor, &ColorPanel::clicked, this, [this] { pColorClick(); });
    connect(pBkColor, &ColorPanel::clicked, this, [this] { pBkColorClick(); });
    // A double click on any of the three large panels opens the colour dialog for that panel.
    for (ColorPanel *p : {pColor, pBkColor, DxBackColor})
        connect(p, &ColorPanel::doubleClicked, this, [this, p] { pColorDblClick(p); });

    // the user's desktop as it is now
    DataSet *pas_m = m0->pas_m;
    // Reads the current user's row; without a row, or with a null Cust_DeskTop, the canvas keeps
    // its own content, colour and zoom.
    OpenSQL(pas_m, Format(sel_PAS_M_of_user, {AppMsg.UserId}));
    if (!pas_m->isEmpty()) {
        Field *desk = pas_m->fieldByName(QStringLiteral("Cust_DeskTop"));
        if (!desk->isNull()) {
            dxFlowChart1->load(desk->asBytes());
            Field *bk = pas_m->fieldByName(QStringLiteral("Cust_BKColor"));
            // A null stored colour means white; otherwise TColorToColor unpacks it, red in the low
            // byte.
            dxFlowChart1->setBackgroundColor(bk->isNull() ? QColor(Qt::white) : TColorToColor(bk->asInteger()));
            dxFlowChart1->setZoom(100);
        }
    }
    // The set is closed after the read; FormClose opens it again with its own statement.
    pas_m->close();
    // Shows the canvas's background as it now is, loaded or default.
    DxBackColor->setColor(dxFlowChart1->backgroundColor());
}

void TFrmDxChart::FormClose(CloseAction &action)
{
    // Answering No frees the window without writing; Yes writes the design and background to the
    // user's row and hands both to the main window.
    if (MessageDlg(QStringLiteral("桌面设计完毕,是否保存?"), MsgType::Confirmation, mbYes | mbNo) == mrYes) {
        DataSet *pas_m = m0->pas_m;
        try {
            // The design and colour are taken once, so the same bytes and colour go to the
            // database and to LoadDesktop.
            const QByteArray stream = dxFlowChart1->save();
            const QColor back = dxFlowChart1->backgroundColor();
            OpenSQL(pas_m, Format(sel_PAS_M_of_user_2, {AppMsg.UserId}));
            // When the statement finds no row nothing is written, yet the main window below still
            // takes the new design.
            if (!pas_m->isEmpty()) {
                pas_m->edit();
                pas_m->fieldByName(QStringLiteral("Cust_DeskTop"))->setAsBytes(stream);
                pas_m->fieldByName(QStringLiteral("Cust_BKColor"))->setAsInteger(ColorToTColor(back));
                // updateBatch sends the edit to the database; a failure there lands in the catch.
                pas_m->updateBatch();
                pas_m->close();
            }
            if (mdi) mdi->LoadDesktop(stream, back, 0);
        } catch (...) {
            // the designer stays open with the design, so the user can try again
            if (pas_m->active()) {
                // The pending edit and batch are dropped before closing, so the set holds no
                // change when the user tries again.
                if (pas_m->isEditing()) pas_m->cancel();
                pas_m->cancelBatch();
                pas_m->close();
            }
            action = caNone;
            ShowException(std::current_exception());
            return;
        }
    }
    action = caFree;
}

// A drag is accepted only when its source is the function tree; a null source is refused.
bool TFrmDxChart::dxFlowChart1DragOver(QObject *source) { return source && source == TreeView1; }

void TFrmDxChart::dxFlowChart1DragDrop(QObject *source, const QPointF &at)
{
    if (!dxFlowChart1DragOver(source)) return;
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node) return;
    // Every drop makes a 100 by 100 rounded rectangle at the drop point with a red border, blue
    // fill and centred text, whatever the toolbar shows.
    FlowShape *s = dxFlowChart1->createShape(at, QSizeF(100, 100), fsRoundRect);
    s->setPenColor(Qt::red);
    s->setBkColor(Qt::blue);
    s->setHorzTextPos(ftpCenter);
    s->setVertTextPos(ftpCenter);
    s->setText(node->text(0));
    // The shape takes the item's caption as its text and the item's user data as its tag.
    s->setTag(node->data(0, Qt::UserRole).toString());
}

void TFrmDxChart::pBlackMouseDown(ColorPanel *swatch) { pColor->setColor(swatch->color()); }

// Applies the line-colour panel to the selection: the border of shapes and the colour of lines.
void TFrmDxChart::pColorClick()
{
    // Each selection index is tried both as a shape and as a line.
    for (int i = 0; i < dxFlowChart1->selectedCount(); ++i) {
        if (FlowShape *s = dxFlowChart1->selectedShape(i)) s->setPenColor(pColor->color());
        if (FlowLine *l = dxFlowChart1->selectedLine(i)) l->setColor(pColor->color());
    }
}

// Applies the fill panel: the fill of shapes, and for lines the colour of both arrow heads.
void TFrmDxChart::pBkColorClick()
{
    for (int i = 0; i < dxFlowChart1->selectedCount(); ++i) {
        if (FlowShape *s = dxFlowChart1->selectedShape(i)) s->setBkColor(pBkColor->color());
        if (FlowLine *l = dxFlowChart1->selectedLine(i)) {
            FlowArrow a = l->sourceArrow(), b = l->destArrow();
            a.color = b.color = pBkColor->color();
            l->setSourceArrow(a);
            l->setDestArrow(b);
        }
    }
}

void TFrmDxChart::pColorDblClick(ColorPanel *panel)
{
    QColorDialog dlg(panel->color(), this);
    // The panel's colour is applied even when the dialog is cancelled; the unchanged colour is
    // then simply applied again.
    if (ShowModal(&dlg) == mrOk) panel->setColor(dlg.currentColor());
    if (panel == pColor) pColorClick();
    else if (panel == pBkColor) pBkColorClick();
    else if (panel == DxBackColor) dxFlowChart1->setBackgroundColor(DxBackColor->color());
}

// Turns a menu image index into a shape type by adding one: image 0 gives 1, image 8 gives 9,
// above 9 wraps to 1, and -1 from "无" gives 0. Only the first selected shape changes.
void TFrmDxChart::applyShapeType(int imageIndex)
{
    int value = imageIndex + 1;
    if (value > 9) value = 1;
    if (FlowShape *s = dxFlowChart1->selectedShape()) s->setShapeType(value);
}

void TFrmDxChart::ShapeTypeItemClick(QAction *entry)
{
    BtnShapType->setImageIndex(imageOf(entry));
    applyShapeType(imageOf(entry));
}

void TFrmDxChart::BtnShapTypeClick() { applyShapeType(BtnShapType->imageIndex()); }

void TFrmDxChart::WidthItemClick(QAction *entry)
{
    // Entry tags are 0-9 after FormCreate, so tag 3 stores width 4 and icon 12, then applies it.
    const int n = tagOf(entry) + 1;
    BtnWidth->Tag = n;
    BtnWidth->setImageIndex(n + 8);
    BtnWidthClick();
}

void TFrmDxChart::BtnWidthClick()
{
    // The width applies to shapes only; selected lines keep theirs.
    for (int i = 0; i < dxFlowChart1->selectedCount(); ++i)
        if (FlowShape *s = dxFlowChart1->selectedShape(i)) s->setPenWidth(BtnWidth->Tag);
}

void TFrmDxChart::LineTypeItemClick(QAction *entry)
{
    BtnLineType->Tag = tagOf(entry);
    // Tags 1-4 map to icons 19-22 and line styles 0-3.
    BtnLineType->setImageIndex(BtnLineType->Tag + 18);
    for (int i = 0; i < dxFlowChart1->selectedCount(); ++i)
        if (FlowLine *l = dxFlowChart1->selectedLine(i)) l->setStyle(BtnLineType->Tag - 1);
}

void TFrmDxChart::BtnLineTypeClick()
{
    const int tag = BtnLineType->Tag;
    // A Tag outside 1-4 falls back to style 0.
    const int style = tag >= 1 && tag <= 4 ? tag - 1 : 0;
    for (int i = 0; i < dxFlowChart1->selectedCount(); ++i)
        if (FlowLine *l = dxFlowChart1->selectedLine(i)) l->setStyle(style);
}

void TFrmDxChart::PenItemClick(QAction *entry)
{
    BtnLine->Tag = tagOf(entry);
    BtnLine->setImageIndex(imageOf(entry));
    BtnLineClick();
}

void TFrmDxChart::BtnLineClick()
{
    const int tag = BtnLine->Tag;
    // The three entries give pen styles 0-2; a Tag outside 1-4 gives 0.
    const int pen = tag >= 1 && tag <= 4 ? tag - 1 : 0;
    for (int i = 0; i < dxFlowChart1->selectedCount(); ++i)
        if (FlowLine *l = dxFlowChart1->selectedLine(i)) l->setPenStyle(pen);
}

void TFrmDxChart::ArrowItemClick(QAction *entry)
{
    BtnArrow->Tag = tagOf(entry);
    BtnArrow->setImageIndex(imageOf(entry));
    BtnArrowClick();
}

void TFrmDxChart::BtnArrowClick()
{
    const int tag = BtnArrow->Tag;
    for (int i = 0; i < dxFlowChart1->selectedCount(); ++i) {
        FlowLine *l = dxFlowChart1->selectedLine(i);
        if (!l) continue;
        FlowArrow a = l->sourceArrow(), b = l->destArrow();
        // Tags 1-4 set the start head's type to tag-1, tags 5-8 the end head's to tag-5; the other
        // end keeps its type.
        if (tag >= 1 && tag <= 4) a.type = tag - 1;
        else if (tag >= 5 && tag <= 8) b.type = tag - 5;
        // Both heads go back to 10 by 10, so a size chosen earlier with BtnArrowSize is replaced.
        a.width = a.height = b.width = b.height = 10;
        l->setSourceArrow(a);
        l->setDestArrow(b);
    }
}

void TFrmDxChart::ArrowSizeItemClick(QAction *entry)
{
    BtnArrowSize->Tag = tagOf(entry);
    BtnArrowSize->setImageIndex(imageOf(entry));
    BtnArrowSizeClick();
}

void TFrmDxChart::BtnArrowSizeClick()
{
    const int tag = BtnArrowSize->Tag;
    for (int i = 0; i < dxFlowChart1->selectedCount(); ++i) {
        FlowLine *l = dxFlowChart1->selectedLine(i);
        if (!l) continue;
        // Tags 1-5 size the start head and 6-10 the end head in steps of 5: tag 1 gives 10, tag 5
        // gives 30, tag 7 gives 15 on the end.
        if (tag >= 1 && tag <= 5) {
            FlowArrow a = l->sourceArrow();
            a.width = a.height = tag * 5 + 5;
            l->setSourceArrow(a);
        } else if (tag >= 6 && tag <= 10) {
            FlowArrow b = l->destArrow();
            b.width = b.height = (tag - 5) * 5 + 5;
            l->setDestArrow(b);
        }
    }
}

void TFrmDxChart::TextItemClick(QAction *entry)
{
    const int tag = tagOf(entry);
    for (int i = 0; i < dxFlowChart1->selectedCount(); ++i) {
        FlowShape *s = dxFlowChart1->selectedShape(i);
        if (!s) continue;
        // Tags 1-3 set the horizontal place, 4-6 the vertical, 7 centres both; each other tag
        // leaves the other axis as it was.
        switch (tag) {
        case 1: s->setHorzTextPos(ftpNear); break;
        case 2: s->setHorzTextPos(ftpCenter); break;
        case 3: s->setHorzTextPos(ftpFar); break;
        case 4: s->setVertTextPos(ftpNear); break;
        case 5: s->setVertTextPos(ftpCenter); break;
        case 6: s->setVertTextPos(ftpFar); break;
        case 7:
            s->setHorzTextPos(ftpCenter);
            s->setVertTextPos(ftpCenter);
            break;
        default: break;
        }
    }
}

void TFrmDxChart::BtnTextClick()
{
    // When the first selected item is a line, only that line's text and font change; any other
    // selected items are left.
    if (FlowLine *line = dxFlowChart1->selectedLine(0)) {
        QInputDialog ask(this);
        ask.setWindowTitle(QStringLiteral("请输入线条要书写的文字"));
        ask.setLabelText(QStringLiteral("文字:"));
        ask.setTextValue(line->text());
        // cancelling the question keeps the line's text
        const QString text = ShowModal(&ask) == mrOk ? ask.textValue() : line->text();
        QFontDialog fonts(line->font(), this);
        // Cancelling the font dialog leaves the line untouched, its newly typed text included.
        if (ShowModal(&fonts) != mrOk) return;
        line->setText(text);
        line->setFont(fonts.currentFont());
        return;
    }
    FlowShape *first = dxFlowChart1->selectedShape(0);
    // Otherwise one font dialog, started from the first selected shape's font or the canvas font,
    // sets the font of every selected shape.
    QFontDialog fonts(first ? first->font() : dxFlowChart1->font(), this);
    if (ShowModal(&fonts) != mrOk) return;
    for (int i = 0; i < dxFlowChart1->selectedCount(); ++i)
        if (FlowShape *s = dxFlowChart1->selectedShape(i)) s->setFont(fonts.currentFont());
}

// Registers the name TFrmDxChart; opening it builds no designer here but calls the main window's
// MenuItemSetDeskClick, and does nothing while there is no main window.
void RegisterDesktopDesigner()
{
    RegisterWindow(QStringLiteral("TFrmDxChart"), [](QWidget *) {
        if (mdi) mdi->MenuItemSetDeskClick();
    });
}
