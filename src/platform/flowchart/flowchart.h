#pragma once
// A flow chart on a graphics view: shapes that carry a text, and lines that join
// two shapes and end in arrow heads. The user's desktop on the main window and its
// designer are drawn with it. Positions and sizes are in chart units (pixels at
// zoom 100); the whole chart is written to and read back from a byte stream in the
// format described at FlowChart::save.

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QList>
#include <functional>

class FlowChart;
class FlowLine;
class QIODevice;
class QRubberBand;

// Shape types, by the numbers the designer's tools use.
enum FlowShapeType {
    fsNone = 0,           // no outline and no fill: the text alone
    fsRectangle = 1,
    fsEllipse = 2,
    fsRoundRect = 3,
    fsDiamond = 4,
    fsNorthTriangle = 5,  // point up
    fsSouthTriangle = 6,  // point down
    fsEastTriangle = 7,   // point right
    fsWestTriangle = 8,   // point left
    fsPolygon = 9,        // a hexagon
};

// Line routing.
enum FlowLineStyle {
    flsStraight = 0,
    flsCurved = 1,
    flsRectHorizontal = 2,  // leaves sideways, turns once, arrives from above or below
    flsRectVertical = 3,    // leaves upward or downward, turns once, arrives sideways
};

// Pen styles of lines: the numbers of the platform's solid, dashed and dotted pens.
enum FlowPenStyle { fpsSolid = 0, fpsDash = 1, fpsDot = 2 };

enum FlowArrowType { fatNone = 0, fatArrow = 1, fatCircle = 2, fatSquare = 3 };

// Text position of a shape, across (left, centre, right) and down (top, centre, bottom).
enum FlowTextPos { ftpNear = 0, ftpCenter = 1, ftpFar = 2 };

struct FlowArrow {
    int type = fatNone;
    int width = 10;         // along the line
    int height = 10;        // across the line
    QColor color = Qt::black;
    bool operator==(const FlowArrow &o) const
    {
        return type == o.type && width == o.width && height == o.height && color == o.color;
    }
};

// What shapes and lines have in common: their chart and the selection mark.
class FlowItem : public QGraphicsItem {
public:
    FlowChart *chart() const { return chart_; }
    bool isSelected() const { return selected_; }

protected:
    explicit FlowItem(FlowChart *chart) : chart_(chart) {}
    bool showSelection() const;

private:
    friend class FlowChart;
    FlowChart *chart_;
    bool selected_ = false;
};

class FlowShape : public FlowItem {
public:
    enum { Type = UserType + 1 };
    int type() const override { return Type; }

    // position and size in chart units
    QRectF rect() const { return QRectF(pos(), size_); }
    void setRect(const QRectF &r);
    int left() const { return qRound(pos().x()); }
    int top() const { return qRound(pos().y()); }
    int width() const { return qRound(size_.width()); }
    int height() const { return qRound(size_.height()); }

    int shapeType() const { return shapeType_; }
    void setShapeType(int t);          // 0 to 9; any other value gives a rectangle
    QColor penColor() const { return penColor_; }
    void setPenColor(const QColor &c);
    int penWidth() const { return penWidth_; }
    void setPenWidth(int w);           // 0 to 10
    QColor bkColor() const { return bkColor_; }
    void setBkColor(const QColor &c);
    QString text() const { return text_; }
    void setText(const QString &t);
    int horzTextPos() const { return horzTextPos_; }
    void setHorzTextPos(int p);        // FlowTextPos
    int vertTextPos() const { return vertTextPos_; }
    void setVertTextPos(int p);
    QFont font() const { return font_; }
    void setFont(const QFont &f);
    // A free text the program keeps with the shape (the desktop: the menu item it runs).
    QString tag() const { return tag_; }
    void setTag(const QString &t) { tag_ = t; }

    // The lines that start or end here.
    QList<FlowLine *> lines() const { return lines_; }
    // The outline in chart units.
    QPainterPath outline() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *p, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    friend class FlowChart;
    friend class FlowLine;
    FlowShape(FlowChart *chart, const QRectF &r, int type);
    void geometryChanged();
    QPainterPath localOutline() const;

    QSizeF size_;
    int shapeType_ = fsRectangle;
    QColor penColor_ = Qt::black;
    int penWidth_ = 1;
    QColor bkColor_ = Qt::white;
    QString text_;
    int horzTextPos_ = ftpCenter;
    int vertTextPos_ = ftpCenter;
    QFont font_;
    QString tag_;
    QList<FlowLine *> lines_;
};

class FlowLine : public FlowItem {
public:
    enum { Type = UserType + 2 };
    int type() const override { return Type; }

    FlowShape *source() const { return source_; }
    FlowShape *dest() const { return dest_; }

    int style() const { return style_; }
    void setStyle(int s);              // FlowLineStyle; any other value gives straight
    int penStyle() const { return penStyle_; }
    void setPenStyle(int s);           // FlowPenStyle; any other value gives solid
    QColor color() const { return color_; }
    void setColor(const QColor &c);
    QString text() const { return text_; }
    void setText(const QString &t);
    QFont font() const { return font_; }
    void setFont(const QFont &f);
    FlowArrow sourceArrow() const { return arrows_[0]; }
    void setSourceArrow(const FlowArrow &a);
    FlowArrow destArrow() const { return arrows_[1]; }
    void setDestArrow(const FlowArrow &a);

    // The route in chart units, from the edge of the source to the edge of the destination.
    QPainterPath route() const { return route_; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *p, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    friend class FlowChart;
    friend class FlowShape;
    FlowLine(FlowChart *chart, FlowShape *source, FlowShape *dest);
    void reroute();
    void changed();

    FlowShape *source_;
    FlowShape *dest_;
    int style_ = flsStraight;
    int penStyle_ = fpsSolid;
    QColor color_ = Qt::black;
    QString text_;
    QFont font_;
    FlowArrow arrows_[2];
    QPainterPath route_;
    QPointF ends_[2];       // tip points at the source and the destination
    QPointF dirs_[2];       // unit directions pointing out of the line at each end
    QRectF textRect_;
};

class FlowChart : public QGraphicsView {
    Q_OBJECT
public:
    enum Option {
        CanDelete = 0x01,      // the Delete key removes the selected shapes and lines
        CanDrag = 0x02,        // shapes are moved and resized with the mouse, lines drawn
        CanSelect = 0x04,      // a click selects the shape or line under the pointer
        MultiSelect = 0x08,    // Ctrl + click and a rubber band select several
        HideSelection = 0x10,  // the selection is marked only while the chart has the focus
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit FlowChart(QWidget *parent = nullptr);
    ~FlowChart() override;

    Options options() const { return options_; }
    void setOptions(Options o);

    // Shapes and lines, in the order they were made.
    FlowShape *createShape(const QPointF &topLeft, const QSizeF &size, int shapeType);
    FlowLine *createLine(FlowShape *source, FlowShape *dest);
    void deleteShape(FlowShape *s);    // with its lines
    void deleteLine(FlowLine *l);
    void deleteSelection();
    void clear();
    const QList<FlowShape *> &shapes() const { return shapes_; }
    const QList<FlowLine *> &lines() const { return lines_; }

    // Selection. selectedCount counts shapes and lines; selectedShape(i) and
    // selectedLine(i) give the i-th selected of each kind in chart order, or nullptr
    // past their number. selectedShape() is the one shape when exactly one shape and
    // no line is selected.
    int selectedCount() const { return selectedShapeCount() + selectedLineCount(); }
    int selectedShapeCount() const;
    int selectedLineCount() const;
    FlowShape *selectedShape(int index) const;
    FlowLine *selectedLine(int index) const;
    FlowShape *selectedShape() const;
    void select(FlowItem *item, bool add = false);
    void deselect(FlowItem *item);
    void clearSelection();
    void selectAll();

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor &c);

    // Zoom in percent; 0 scales the whole chart to fit the control, never above 100 %.
    int zoom() const { return zoom_; }
    void setZoom(int percent);
    double scale() const { return scale_; }

    // Drawing lines: in this mode a drag from one shape to another joins them.
    bool lineMode() const { return lineMode_; }
    void setLineMode(bool on);

    // Chart units from a point of the control and back.
    QPointF toChart(const QPoint &viewportPos) const { return mapToScene(viewportPos); }
    QPoint fromChart(const QPointF &chartPos) const { return mapFromScene(chartPos); }
    FlowItem *itemAt(const QPointF &chartPos) const;

    // The chart as a byte stream and back (see the .cpp for the format). load
    // replaces every shape and line; a stream it cannot read leaves the chart empty
    // and answers false.
    QByteArray save() const;
    bool load(const QByteArray &bytes);
    void saveToStream(QIODevice *out) const;
    bool loadFromStream(QIODevice *in);

    static constexpr int FormatVersion = 1;

    // Dragging onto the chart: whether a drag from `source` may drop at a point,
    // and what a drop there does (points in chart units).
    std::function<bool(QObject *source, const QPointF &at)> onDragOver;
    std::function<void(QObject *source, const QPointF &at)> onDragDrop;

signals:
    void clicked();                // a press and release without a drag, after the selection changed
    void selectionChanged();
    void changed();                // shapes or lines made, moved, changed or deleted
    void lineCreated(FlowLine *line);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void drawBackground(QPainter *p, const QRectF &rect) override;
    void drawForeground(QPainter *p, const QRectF &rect) override;

private:
    friend class FlowShape;
    friend class FlowLine;
    friend class FlowItem;
    void itemChanged();
    // What the shapes and lines cover, in chart units.
    QRectF extent() const;
    void applyZoom();
    void updateSceneRect();
    void refreshSelectionMarks();
    bool resizeHandleAt(const QPointF &chartPos) const;

    QGraphicsScene *scene_;
    Options options_ = Options(CanSelect);
    QList<FlowShape *> shapes_;
    QList<FlowLine *> lines_;
    QColor background_ = Qt::white;
    int zoom_ = 100;
    double scale_ = 1.0;
    bool lineMode_ = false;

    enum class Drag { None, Pending, Move, Resize, Rubber, Line };
    Drag drag_ = Drag::None;
    QPoint pressPos_;
    QPointF pressChart_;
    bool pressAdded_ = false;          // the press put the item under it into the selection
    QList<QPair<FlowShape *, QPointF>> moveStart_;
    QRectF resizeStart_;
    FlowShape *lineFrom_ = nullptr;
    QPointF lineTo_;
    QRubberBand *rubber_ = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FlowChart::Options)
