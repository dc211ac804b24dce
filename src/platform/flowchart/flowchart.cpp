/*
 * Implements a flowchart editor on a QGraphicsView: FlowShape items (outlined boxes with text) are
 * joined by FlowLine items that route between shape outlines, and FlowChart owns the scene and a
 * list of each kind. Each shape keeps the lines attached to it, so a change to its geometry
 * reroutes them and calls itemChanged, which refits the zoom or resizes the scene and emits
 * changed. Selection is a flag kept on each item by the chart, not by the scene. Mouse handling
 * runs a drag state machine from press through move to release for moving, resizing, rubber-band
 * selection and drawing new lines. save and load convert the chart to compact JSON and back, and
 * lines refer to shapes by their list index.
 */
#include "flowchart.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRubberBand>
#include <QtMath>

namespace {

constexpr double MinSide = 10.0;        // a shape is never resized below this
constexpr double CoordLimit = 100000.0; // what a stream may place or size
// Upper bounds on the counts that load accepts; a document with more shapes or lines is rejected
// as a whole.
constexpr int MaxShapes = 10000;
constexpr int MaxLines = 20000;
// Characters kept from any text or tag read by load; longer strings are cut to this length.
constexpr int MaxText = 2000;
// Written under "format" by save, and load requires an exact match.
constexpr const char *FormatName = "QuorvexFlowChart";

// Normalises a vector, e.g. (3,4) gives (0.6,0.8); a near-zero vector gives (1,0) instead of
// dividing by zero.
QPointF unit(const QPointF &v)
{
    const double len = std::hypot(v.x(), v.y());
    return len < 1e-9 ? QPointF(1, 0) : v / len;
}

// Where a ray from `from` (inside the outline) toward `toward` leaves the outline.
QPointF exitPoint(const QPainterPath &outline, const QPointF &from, const QPointF &toward)
{
    // The direction is scaled to `reach`, which is longer than the outline's bounding-box
    // diagonal, so `out` starts outside the outline and the boundary lies between `in` and `out`.
    const QPointF d = toward - from;
    const double len = std::hypot(d.x(), d.y());
    if (len < 1e-9) return from;
    const QRectF b = outline.boundingRect();
    const double reach = std::hypot(b.width(), b.height()) + 10;
    QPointF in = from, out = from + d / len * reach;
    // A start point outside the outline has no exit to search for, so it is returned unchanged.
    if (!outline.contains(in)) return from;
    // Bisection: each step halves the in/out gap, so after 30 steps a reach of about 127 (a 100x60
    // shape) leaves an error near 1e-7.
    for (int i = 0; i < 30; ++i) {
        const QPointF mid = (in + out) / 2;
        if (outline.contains(mid)) in = mid;
        else out = mid;
    }
    return (in + out) / 2;
}

// Any value other than the dash or dot styles, including out-of-range ones from a stream, draws
// solid.
Qt::PenStyle penStyleOf(int s)
{
    switch (s) {
    case fpsDash: return Qt::DashLine;
    case fpsDot: return Qt::DotLine;
    default: return Qt::SolidLine;
    }
}

QJsonObject fontToJson(const QFont &f)
{
    QJsonObject o;
    o.insert(QStringLiteral("family"), f.family());
    // A font set in pixels reports pixelSize() > 0, so exactly one of the two size keys is written
    // and fontFromJson can restore the same unit.
    if (f.pixelSize() > 0) o.insert(QStringLiteral("pixelSize"), f.pixelSize());
    else o.insert(QStringLiteral("pointSize"), f.pointSizeF());
    o.insert(QStringLiteral("bold"), f.bold());
    o.insert(QStringLiteral("italic"), f.italic());
    o.insert(QStringLiteral("underline"), f.underline());
    o.insert(QStringLiteral("strikeOut"), f.strikeOut());
    return o;
}

QFont fontFromJson(const QJsonValue &v, const QFont &base)
{
    QFont f = base;
    const QJsonObject o = v.toObject();
    // A missing or non-object value leaves `base` untouched, including its size and style flags.
    if (o.isEmpty()) return f;
    const QString family = o.value(QStringLiteral("family")).toString().left(100);
    if (!family.isEmpty()) f.setFamily(family);
    // pixelSize wins if both keys are present. Sizes are clamped to 1..200, so a pixelSize of 0
    // becomes 1.
    if (o.contains(QStringLiteral("pixelSize"))) f.setPixelSize(qBound(1, o.value(QStringLiteral("pixelSize")).toInt(12), 200));
    else if (o.contains(QStringLiteral("pointSize")))
        f.setPointSizeF(qBound(1.0, o.value(QStringLiteral("pointSize")).toDouble(9), 200.0));
    // Absent style keys read as false, so they clear flags inherited from `base`.
    f.setBold(o.value(QStringLiteral("bold")).toBool());
    f.setItalic(o.value(QStringLiteral("italic")).toBool());
    f.setUnderline(o.value(QStringLiteral("underline")).toBool());
    f.setStrikeOut(o.value(QStringLiteral("strikeOut")).toBool());
    return f;
}

QColor colorFromJson(const QJsonValue &v, const QColor &fallback)
{
    // A non-string or unparseable value gives an invalid colour and so the fallback.
    const QColor c = QColor::fromString(v.toString());
    return c.isValid() ? c : fallback;
}

QJsonObject arrowToJson(const FlowArrow &a)
{
    // The colour goes through name(), which writes #rrggbb and drops any alpha.
    return QJsonObject{{QStringLiteral("type"), a.type},
                       {QStringLiteral("width"), a.width},
                       {QStringLiteral("height"), a.height},
                       {QStringLiteral("color"), a.color.name()}};
}

FlowArrow arrowFromJson(const QJsonValue &v)
{
    FlowArrow a;
    const QJsonObject o = v.toObject();
    // An absent key or an out-of-range type (e.g. 7) gives fatNone; width and height default to 10
    // and are clamped to 0..200.
    const int type = o.value(QStringLiteral("type")).toInt(fatNone);
    a.type = type >= fatNone && type <= fatSquare ? type : fatNone;
    a.width = qBound(0, o.value(QStringLiteral("width")).toInt(10), 200);
    a.height = qBound(0, o.value(QStringLiteral("height")).toInt(10), 200);
    a.color = colorFromJson(o.value(QStringLiteral("color")), Qt::black);
    return a;
}

// Only JSON numbers are used and are clamped to [lo, hi]; strings or missing keys give the
// fallback. For example, width 0 becomes 1 and left 250000 becomes 100000.
double coord(const QJsonObject &o, const char *key, double fallback, double lo = -CoordLimit, double hi = CoordLimit)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? qBound(lo, v.toDouble(), hi) : fallback;
}

} // namespace

// ------------------------------------------------------------------ items

bool FlowItem::showSelection() const
{
    // With HideSelection set, marks are shown only while the chart has focus, which is why the
    // focus handlers repaint selected items.
    return selected_ && (!(chart_->options() & FlowChart::HideSelection) || chart_->hasFocus());
}

FlowShape::FlowShape(FlowChart *chart, const QRectF &r, int type) : FlowItem(chart)
{
    // The item's position is the top-left corner, and all drawing is in local coordinates from
    // (0,0) to size_.
    setPos(r.topLeft());
    // Each side is at least 1, so outlines and text rectangles never have zero or negative extent.
    size_ = QSizeF(qMax(1.0, r.width()), qMax(1.0, r.height()));
    shapeType_ = type >= fsNone && type <= fsPolygon ? type : fsRectangle;
    font_ = chart->font();
    // Shapes sit at z 0 and lines at z 1, so lines are drawn over the shapes they join.
    setZValue(0);
}

void FlowShape::setRect(const QRectF &r)
{
    // boundingRect depends on size_, so the scene must be told before the size changes or stale
    // areas stay painted.
    prepareGeometryChange();
    setPos(r.topLeft());
    size_ = QSizeF(qMax(1.0, r.width()), qMax(1.0, r.height()));
    geometryChanged();
}

void FlowShape::geometryChanged()
{
    // Attached lines end on this shape's outline, so each one is recomputed whenever the shape
    // moves or resizes.
    for (FlowLine *l : lines_) l->reroute();
    chart()->itemChanged();
}

void FlowShape::setShapeType(int t)
{
    shapeType_ = t >= fsNone && t <= fsPolygon ? t : fsRectangle;
    geometryChanged();  // the outline the lines end on has changed
    update();
}

void FlowShape::setPenColor(const QColor &c) { penColor_ = c; update(); chart()->itemChanged(); }

void FlowShape::setPenWidth(int w)
{
    // boundingRect's margin grows with the pen width, so the scene is notified first. The width is
    // clamped to 0..10.
    prepareGeometryChange();
    penWidth_ = qBound(0, w, 10);
    update();
    chart()->itemChanged();
}

void FlowShape::setBkColor(const QColor &c) { bkColor_ = c; update(); chart()->itemChanged(); }
void FlowShape::setText(const QString &t) { text_ = t; update(); chart()->itemChanged(); }
// Clamped to 0..2 because paint uses the value as an index into its three alignment tables.
void FlowShape::setHorzTextPos(int p) { horzTextPos_ = qBound(0, p, 2); update(); chart()->itemChanged(); }
void FlowShape::setVertTextPos(int p) { vertTextPos_ = qBound(0, p, 2); update(); chart()->itemChanged(); }
void FlowShape::setFont(const QFont &f) { font_ = f; update(); chart()->itemChanged(); }

QPainterPath FlowShape::localOutline() const
{
    // The outline is inset by half the pen width so the stroke stays within size_; a 100x60 shape
    // with pen 2 draws in (1,1) to (99,59).
    const double in = penWidth_ / 2.0;
    const QRectF r = QRectF(QPointF(0, 0), size_).adjusted(in, in, -in, -in);
    const double l = r.left(), t = r.top(), w = r.width(), h = r.height(), ri = r.right(), b = r.bottom();
    QPainterPath p;
    switch (shapeType_) {
    case fsEllipse: p.addEllipse(r); break;
    case fsRoundRect: {
        // The corner radius is a fifth of the shorter side, e.g. 58/5 = 11.6 for the inset 98x58
        // rectangle.
        const double radius = qMin(w, h) / 5;
        p.addRoundedRect(r, radius, radius);
        break;
    }
    case fsDiamond: p.addPolygon(QPolygonF({{l + w / 2, t}, {ri, t + h / 2}, {l + w / 2, b}, {l, t + h / 2}})); p.closeSubpath(); break;
    case fsNorthTriangle: p.addPolygon(QPolygonF({{l + w / 2, t}, {ri, b}, {l, b}})); p.closeSubpath(); break;
    case fsSouthTriangle: p.addPolygon(QPolygonF({{l, t}, {ri, t}, {l + w / 2, b}})); p.closeSubpath(); break;
    case fsEastTriangle: p.addPolygon(QPolygonF({{l, t}, {ri, t + h / 2}, {l, b}})); p.closeSubpath(); break;
    case fsWestTriangle: p.addPolygon(QPolygonF({{ri, t}, {ri, b}, {l, t + h / 2}})); p.closeSubpath(); break;
    case fsPolygon:
        // A hexagon with a flat top and bottom running from a quarter to three quarters of the
        // width, and points at mid-height on both sides.
        p.addPolygon(QPolygonF({{l + w / 4, t}, {l + 3 * w / 4, t}, {ri, t + h / 2}, {l + 3 * w / 4, b}, {l + w / 4, b}, {l, t + h / 2}}));
        p.closeSubpath();
        break;
    // fsRectangle, and fsNone when the outline is used for routing, both use the plain rectangle.
    default: p.addRect(r); break;
    }
    return p;
}

// Scene-coordinate outline, used by FlowLine::reroute to find where lines meet the shape.
QPainterPath FlowShape::outline() const { return localOutline().translated(pos()); }

QRectF FlowShape::boundingRect() const
{
    // The margin covers half the pen stroke plus 2 units of slack; pen 4 gives a margin of 4 on
    // each side.
    const double m = penWidth_ / 2.0 + 2;
    return QRectF(QPointF(0, 0), size_).adjusted(-m, -m, m, m);
}

QPainterPath FlowShape::shape() const
{
    QPainterPath p;
    // Hit testing uses the whole rectangle whatever the drawn outline, so the empty corners of a
    // diamond still count as the shape.
    p.addRect(QRectF(QPointF(0, 0), size_));
    return p;
}

void FlowShape::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    p->setRenderHint(QPainter::Antialiasing);
    // fsNone draws no outline or fill, only text and selection marks.
    if (shapeType_ != fsNone) {
        p->setPen(penWidth_ > 0 ? QPen(penColor_, penWidth_) : QPen(Qt::NoPen));
        p->setBrush(bkColor_);
        p->drawPath(localOutline());
    }
    if (!text_.isEmpty()) {
        static const Qt::Alignment across[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        static const Qt::Alignment down[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        p->setFont(font_);
        // the text stays readable on a dark fill
        const QColor fill = bkColor_.toRgb();
        // Uses the usual luma weights; a fill of (0,0,128) gives about 0.057, so the text is
        // white. For fsNone there is no fill, so the text stays black.
        const bool dark = shapeType_ != fsNone && 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF() < 0.5;
        p->setPen(dark ? Qt::white : Qt::black);
        // The text keeps a gap of the pen width plus 3 from each edge.
        const double m = penWidth_ + 3;
        p->drawText(QRectF(QPointF(0, 0), size_).adjusted(m, m, -m, -m),
                    int(across[horzTextPos_] | down[vertTextPos_]) | Qt::TextWordWrap, text_);
    }
    if (showSelection()) {
        // marks of a constant size on the screen, inside the corners
        const double k = 6 / qMax(0.01, chart()->scale());
        const QRectF r(QPointF(0, 0), size_);
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(QPen(QColor(0, 0, 128), 0, Qt::DashLine));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
        p->setPen(QPen(Qt::black, 0));
        p->setBrush(QColor(0, 0, 128));
        for (const QPointF &c : {r.topLeft(), QPointF(r.right() - k, r.top()), QPointF(r.left(), r.bottom() - k)})
            p->drawRect(QRectF(c, QSizeF(k, k)));
        // the corner that resizes
        p->setBrush((chart()->options() & FlowChart::CanDrag) ? QColor(255, 128, 0) : QColor(0, 0, 128));
        p->drawRect(QRectF(r.bottomRight() - QPointF(k, k), QSizeF(k, k)));
    }
}

FlowLine::FlowLine(FlowChart *chart, FlowShape *source, FlowShape *dest) : FlowItem(chart), source_(source), dest_(dest)
{
    font_ = chart->font();
    // arrows_[0] belongs to the source end and arrows_[1] to the destination end.
    arrows_[1].type = fatArrow;  // a new line points at its destination
    setZValue(1);
}

void FlowLine::changed()
{
    // Text, font and arrow sizes all affect the route, label rectangle or bounds, so every setter
    // reroutes before repainting.
    reroute();
    update();
    chart()->itemChanged();
}

void FlowLine::setStyle(int s) { style_ = s >= flsStraight && s <= flsRectVertical ? s : flsStraight; changed(); }
void FlowLine::setPenStyle(int s) { penStyle_ = s >= fpsSolid && s <= fpsDot ? s : fpsSolid; changed(); }
void FlowLine::setColor(const QColor &c) { color_ = c; changed(); }
void FlowLine::setText(const QString &t) { text_ = t; changed(); }
void FlowLine::setFont(const QFont &f) { font_ = f; changed(); }
void FlowLine::setSourceArrow(const FlowArrow &a) { arrows_[0] = a; changed(); }
void FlowLine::setDestArrow(const FlowArrow &a) { arrows_[1] = a; changed(); }

void FlowLine::reroute()
{
    // boundingRect and shape come from route_ and textRect_, which are rebuilt below.
    prepareGeometryChange();
    const QPainterPath a = source_->outline(), b = dest_->outline();
    const QPointF ca = source_->rect().center(), cb = dest_->rect().center();
    route_ = QPainterPath();
    // Ends lie where the centre-to-centre segment crosses each outline. dirs_ point away from the
    // far end, so an arrow rotated to them has its tip on the outline.
    auto straight = [&] {
        ends_[0] = exitPoint(a, ca, cb);
        ends_[1] = exitPoint(b, cb, ca);
        route_.moveTo(ends_[0]);
        route_.lineTo(ends_[1]);
        dirs_[0] = unit(ends_[0] - ends_[1]);
        dirs_[1] = unit(ends_[1] - ends_[0]);
    };
    switch (style_) {
    case flsCurved: {
        // The control point is pushed sideways by a quarter of the centre distance; centres (0,0)
        // and (100,0) give a bend at (50,25).
        const QPointF mid = (ca + cb) / 2, d = cb - ca;
        const QPointF bend = mid + QPointF(-d.y(), d.x()) * 0.25;
        ends_[0] = exitPoint(a, ca, bend);
        ends_[1] = exitPoint(b, cb, bend);
        route_.moveTo(ends_[0]);
        route_.quadTo(bend, ends_[1]);
        dirs_[0] = unit(ends_[0] - bend);
        dirs_[1] = unit(ends_[1] - bend);
        break;
    }
    case flsRectHorizontal:
    case flsRectVertical: {
        // Horizontal first runs along the source's row, then down the destination's column;
        // centres (0,0) and (100,50) give a corner at (100,0).
        const QPointF corner = style_ == flsRectHorizontal ? QPointF(cb.x(), ca.y()) : QPointF(ca.x(), cb.y());
        // a corner inside either shape, or shapes in one row or column: no turn to make
        if (a.contains(corner) || b.contains(corner) || qFuzzyCompare(ca.x(), cb.x()) || qFuzzyCompare(ca.y(), cb.y())) {
            straight();
            break;
        }
        ends_[0] = exitPoint(a, ca, corner);
        ends_[1] = exitPoint(b, cb, corner);
        route_.moveTo(ends_[0]);
        route_.lineTo(corner);
        route_.lineTo(ends_[1]);
        dirs_[0] = unit(ends_[0] - corner);
        dirs_[1] = unit(ends_[1] - corner);
        break;
    }
    default: straight(); break;
    }
    if (text_.isEmpty()) {
        textRect_ = QRectF();
    } else {
        // Text wraps within a width of 400 units, and the label is centred on the route's midpoint
        // with its bottom edge 2 units above it.
        const QRectF t = QFontMetricsF(font_).boundingRect(QRectF(0, 0, 400, 400), Qt::TextWordWrap, text_);
        textRect_ = QRectF(QPointF(0, 0), t.size());
        textRect_.moveCenter(route_.pointAtPercent(0.5) + QPointF(0, -t.height() / 2 - 2));
    }
}

QRectF FlowLine::boundingRect() const
{
    double m = 4;
    // Arrow heads reach back by their width and sideways by half their height from an end, so the
    // margin is the larger size plus 2, or at least 4; a 10x10 arrow gives 12.
    for (const FlowArrow &a : arrows_) m = qMax(m, double(qMax(a.width, a.height)) + 2);
    QRectF r = route_.boundingRect().adjusted(-m, -m, m, m);
    if (!textRect_.isNull()) r = r.united(textRect_.adjusted(-2, -2, 2, 2));
    return r;
}

QPainterPath FlowLine::shape() const
{
    QPainterPathStroker st;
    // An 8-unit stroke gives 4 units on each side of the route for clicks, and the label rectangle
    // is clickable too.
    st.setWidth(8);
    QPainterPath p = st.createStroke(route_);
    if (!textRect_.isNull()) p.addRect(textRect_);
    return p;
}

void FlowLine::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(color_, 1, penStyleOf(penStyle_)));
    p->drawPath(route_);
    for (int i = 0; i < 2; ++i) {
        const FlowArrow &a = arrows_[i];
        if (a.type == fatNone) continue;
        p->save();
        // After translating and rotating, +x runs along dirs_ away from the line, so the head has
        // its tip at the origin and its base w units back along the line.
        p->translate(ends_[i]);
        p->rotate(qRadiansToDegrees(std::atan2(dirs_[i].y(), dirs_[i].x())));
        p->setPen(QPen(a.color, 1));
        p->setBrush(a.color);
        const double w = a.width, h = a.height;
        if (a.type == fatArrow) p->drawPolygon(QPolygonF({{0, 0}, {-w, -h / 2}, {-w, h / 2}}));
        else if (a.type == fatCircle) p->drawEllipse(QRectF(-w, -h / 2, w, h));
        else p->drawRect(QRectF(-w, -h / 2, w, h));
        p->restore();
    }
    if (!text_.isEmpty()) {
        p->setFont(font_);
        p->setPen(Qt::black);
        p->drawText(textRect_, Qt::AlignCenter | Qt::TextWordWrap, text_);
    }
    if (showSelection()) {
        const double k = 6 / qMax(0.01, chart()->scale());
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(QPen(Qt::black, 0));
        p->setBrush(QColor(0, 0, 128));
        // Selected lines show three marks: one at each end and one at the route's midpoint.
        for (const QPointF &c : {ends_[0], ends_[1], route_.pointAtPercent(0.5)})
            p->drawRect(QRectF(c - QPointF(k / 2, k / 2), QSizeF(k, k)));
    }
}

// ------------------------------------------------------------------ the chart

FlowChart::FlowChart(QWidget *parent) : QGraphicsView(parent)
{
    // The scene is a child of the view and is deleted with it, after the destructor has removed
    // the items.
    scene_ = new QGraphicsScene(this);
    setScene(scene_);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setDragMode(QGraphicsView::NoDrag);
    // Without anchors, setTransform in applyZoom scales about the scene origin, which top-left
    // alignment keeps at the viewport's corner.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    // Drops are accepted here only in principle; each drag is decided by the onDragOver callback.
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundBrush(background_);
    updateSceneRect();
}

FlowChart::~FlowChart()
{
    // the items go before the scene, and their lists with them; nobody is told
    blockSignals(true);
    // clear deletes every item directly, so no shape is left holding a pointer to a deleted line.
    clear();
}

void FlowChart::setOptions(Options o)
{
    options_ = o;
    // Turning off CanSelect drops any existing selection. Other option changes (CanDrag,
    // HideSelection) change how marks are drawn, so selected items are repainted.
    if (!(o & CanSelect)) clearSelection();
    refreshSelectionMarks();
}

FlowShape *FlowChart::createShape(const QPointF &topLeft, const QSizeF &size, int shapeType)
{
    // Out-of-range types and non-positive sizes are corrected by the FlowShape constructor. The
    // new shape goes last in shapes_, so itemAt finds it above older ones.
    auto *s = new FlowShape(this, QRectF(topLeft, size), shapeType);
    scene_->addItem(s);
    shapes_.append(s);
    itemChanged();
    return s;
}

FlowLine *FlowChart::createLine(FlowShape *source, FlowShape *dest)
{
    // Returns nullptr for a missing end, a loop onto one shape, or a shape not owned by this
    // chart. Nothing stops several lines joining the same pair.
    if (!source || !dest || source == dest || !shapes_.contains(source) || !shapes_.contains(dest)) return nullptr;
    auto *l = new FlowLine(this, source, dest);
    // Registering the line with both shapes is what makes their geometryChanged reroute it.
    source->lines_.append(l);
    dest->lines_.append(l);
    scene_->addItem(l);
    lines_.append(l);
    // The route needs the line's text and arrows, which are set before this point, so it is
    // computed only after construction.
    l->reroute();
    itemChanged();
    return l;
}

void FlowChart::deleteLine(FlowLine *l)
{
    if (!l || !lines_.contains(l)) return;
    // The flag is read before the delete so that selectionChanged is emitted only when the
    // selection really shrank.
    const bool wasSelected = l->selected_;
    // The line is removed from both shapes' lists before it is freed, so neither shape keeps a
    // dangling pointer.
    l->source_->lines_.removeAll(l);
    l->dest_->lines_.removeAll(l);
    lines_.removeAll(l);
    scene_->removeItem(l);
    delete l;
    itemChanged();
    if (wasSelected) emit selectionChanged();
}

void FlowChart::deleteShape(FlowShape *s)
{
    if (!s || !shapes_.contains(s)) return;
    // As with lines, selectionChanged is emitted only if the deleted shape was selected.
    const bool wasSelected = s->selected_;
    for (FlowLine *l : s->lines_) deleteLine(l);
    shapes_.removeAll(s);
    scene_->removeItem(s);
    delete s;
    itemChanged();
    if (wasSelected) emit selectionChanged();
}

void FlowChart::deleteSelection()
{
    // Copies are iterated because deleteLine and deleteShape remove entries from lines_ and
    // shapes_. Selected lines go first.
    const QList<FlowLine *> ls = lines_;
    for (FlowLine *l : ls)
        if (l->selected_) deleteLine(l);
    const QList<FlowShape *> ss = shapes_;
    for (FlowShape *s : ss)
        if (s->selected_) deleteShape(s);
}

void FlowChart::clear()
{
    // Captured before deletion, so clearing an unselected chart emits no selectionChanged. changed
    // is always emitted once.
    const bool hadSelection = selectedCount() > 0;
    // Lines are deleted directly without updating their shapes' lists; those shapes are deleted in
    // the next loop.
    for (FlowLine *l : std::as_const(lines_)) {
        scene_->removeItem(l);
        delete l;
    }
    lines_.clear();
    for (FlowShape *s : std::as_const(shapes_)) {
        scene_->removeItem(s);
        delete s;
    }
    shapes_.clear();
    itemChanged();
    if (hadSelection) emit selectionChanged();
}

int FlowChart::selectedShapeCount() const
{
    int n = 0;
    for (FlowShape *s : shapes_) n += s->selected_;
    return n;
}

int FlowChart::selectedLineCount() const
{
    int n = 0;
    for (FlowLine *l : lines_) n += l->selected_;
    return n;
}

// Returns the index-th selected shape in creation order. An index past the count, or a negative
// one (index-- never reaches 0), gives nullptr.
FlowShape *FlowChart::selectedShape(int index) const
{
    for (FlowShape *s : shapes_)
        if (s->selected_ && index-- == 0) return s;
    return nullptr;
}

FlowLine *FlowChart::selectedLine(int index) const
{
    for (FlowLine *l : lines_)
        if (l->selected_ && index-- == 0) return l;
    return nullptr;
}

FlowShape *FlowChart::selectedShape() const
{
    // A shape is returned only when it is the sole selected item; this is what allows the resize
    // handle to work.
    return selectedShapeCount() == 1 && selectedLineCount() == 0 ? selectedShape(0) : nullptr;
}

void FlowChart::select(FlowItem *item, bool add)
{
    // Items belonging to another chart are ignored.
    if (!item || item->chart_ != this) return;
    bool changed = false;
    // Without add, or without MultiSelect, every other item is deselected. selectionChanged is
    // emitted once, and only if some flag changed.
    if (!add || !(options_ & MultiSelect)) {
        for (FlowShape *s : std::as_const(shapes_))
            if (s != item && s->selected_) { s->selected_ = false; s->update(); changed = true; }
        for (FlowLine *l : std::as_const(lines_))
            if (l != item && l->selected_) { l->selected_ = false; l->update(); changed = true; }
    }
    if (!item->selected_) {
        item->selected_ = true;
        item->update();
        changed = true;
    }
    if (changed) emit selectionChanged();
}

void FlowChart::deselect(FlowItem *item)
{
    if (!item || !item->selected_) return;
    item->selected_ = false;
    item->update();
    emit selectionChanged();
}

void FlowChart::clearSelection()
{
    bool changed = false;
    for (FlowShape *s : std::as_const(shapes_))
        if (s->selected_) { s->selected_ = false; s->update(); changed = true; }
    for (FlowLine *l : std::as_const(lines_))
        if (l->selected_) { l->selected_ = false; l->update(); changed = true; }
    if (changed) emit selectionChanged();
}

void FlowChart::selectAll()
{
    for (FlowShape *s : std::as_const(shapes_)) { s->selected_ = true; s->update(); }
    for (FlowLine *l : std::as_const(lines_)) { l->selected_ = true; l->update(); }
    // Emitted unconditionally, even for an empty chart.
    emit selectionChanged();
}

void FlowChart::setBackgroundColor(const QColor &c)
{
    // An invalid colour falls back to white.
    background_ = c.isValid() ? c : QColor(Qt::white);
    setBackgroundBrush(background_);
    viewport()->update();
}

void FlowChart::setZoom(int percent)
{
    // Zero or negative means fit-to-window (zoom_ 0); other values are clamped to 1..1000%, so
    // setZoom(2500) gives 1000.
    zoom_ = percent <= 0 ? 0 : qBound(1, percent, 1000);
    applyZoom();
}

QRectF FlowChart::extent() const
{
    QRectF r;
    // An empty chart gives a null rectangle, which applyZoom and updateSceneRect treat as having
    // no used area.
    for (FlowShape *s : shapes_) r = r.united(s->rect());
    for (FlowLine *l : lines_) r = r.united(l->boundingRect());
    return r;
}

void FlowChart::applyZoom()
{
    double s = zoom_ / 100.0;
    if (zoom_ == 0) {
        s = 1.0;
        const QRectF used = extent();
        if (!used.isEmpty()) {
            // Fit mode scales so the used area plus a 10-unit margin fits, but never enlarges:
            // extent right 790 and bottom 390 in a 400x300 viewport give min(1, 400/800, 300/400)
            // = 0.5.
            const double w = qMax(1.0, used.right() + 10), h = qMax(1.0, used.bottom() + 10);
            const QSize room = viewport()->size();
            s = qMin(1.0, qMin(room.width() / w, room.height() / h));
            // A viewport with zero size would give scale 0, which would make the transform
            // singular, so 1 is used instead.
            if (s <= 0) s = 1.0;
        }
    }
    scale_ = s;
    setTransform(QTransform::fromScale(s, s));
    updateSceneRect();
    viewport()->update();
}

void FlowChart::updateSceneRect()
{
    const QRectF used = extent();
    const QSize room = viewport()->size();
    // The scene covers the used area plus 10, or the whole viewport in scene units if that is
    // larger; a 400x300 viewport at scale 0.5 gives 800x600, set as 799x599.
    const double w = qMax(used.isNull() ? 0.0 : used.right() + 10, room.width() / scale_);
    const double h = qMax(used.isNull() ? 0.0 : used.bottom() + 10, room.height() / scale_);
    scene_->setSceneRect(QRectF(0, 0, qMax(1.0, w - 1), qMax(1.0, h - 1)));
}

void FlowChart::itemChanged()
{
    // In fit mode every change to the chart refits the zoom; otherwise only the scene rectangle is
    // adjusted.
    if (zoom_ == 0) applyZoom();
    else updateSceneRect();
    emit changed();
}

void FlowChart::refreshSelectionMarks()
{
    // Only selected items draw marks, so only they need repainting.
    for (FlowShape *s : std::as_const(shapes_))
        if (s->selected_) s->update();
    for (FlowLine *l : std::as_const(lines_))
        if (l->selected_) l->update();
}

void FlowChart::setLineMode(bool on)
{
    lineMode_ = on;
    viewport()->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

FlowItem *FlowChart::itemAt(const QPointF &at) const
{
    // lines lie above shapes; among each, the one made last lies on top
    for (auto it = lines_.crbegin(); it != lines_.crend(); ++it)
        if ((*it)->shape().contains(at)) return *it;
    for (auto it = shapes_.crbegin(); it != shapes_.crend(); ++it)
        if ((*it)->rect().contains(at)) return *it;
    return nullptr;
}

bool FlowChart::resizeHandleAt(const QPointF &at) const
{
    FlowShape *one = selectedShape();
    if (!one) return false;
    // The hit square is 8 device pixels, reaching 2 units past the corner, which is a little
    // larger than the 6-pixel mark that paint draws.
    const double k = 8 / qMax(0.01, scale_);
    const QPointF corner = one->rect().bottomRight();
    return QRectF(corner - QPointF(k, k), QSizeF(k + 2, k + 2)).contains(at);
}

void FlowChart::mousePressEvent(QMouseEvent *e)
{
    // Other buttons are consumed so the base view does not act on them.
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    pressPos_ = e->position().toPoint();
    pressChart_ = toChart(pressPos_);
    // Every left press starts Pending, even when selection is off, so a press and release without
    // movement emits clicked.
    drag_ = Drag::Pending;
    moveStart_.clear();
    e->accept();
    if (!(options_ & CanSelect)) return;
    // In line mode a press either starts a line from the topmost shape under it or does nothing;
    // it never changes the selection.
    if (lineMode_ && (options_ & CanDrag)) {
        // a line starts only on a shape
        FlowShape *s = nullptr;
        for (auto it = shapes_.crbegin(); it != shapes_.crend() && !s; ++it)
            if ((*it)->rect().contains(pressChart_)) s = *it;
        if (s) {
            drag_ = Drag::Line;
            lineFrom_ = s;
            lineTo_ = pressChart_;
        }
        return;
    }
    // The resize handle is checked before item hits, so it wins over a line lying across that
    // corner.
    if ((options_ & CanDrag) && resizeHandleAt(pressChart_)) {
        drag_ = Drag::Resize;
        resizeStart_ = selectedShape()->rect();
        return;
    }
    FlowItem *item = itemAt(pressChart_);
    const bool adding = (options_ & MultiSelect) && (e->modifiers() & Qt::ControlModifier);
    if (item) {
        if (adding) {
            if (item->selected_) deselect(item);
            else select(item, true);
        } else if (!item->selected_) {
            select(item);
        }
        // Start positions of every selected shape are recorded only when a selected shape is
        // pressed; pressing a line moves nothing.
        if ((options_ & CanDrag) && item->type() == FlowShape::Type && item->selected_)
            for (FlowShape *s : std::as_const(shapes_))
                if (s->selected_) moveStart_.append({s, s->pos()});
    } else if (!adding) {
        clearSelection();
    }
}

void FlowChart::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    switch (drag_) {
    case Drag::None:
        // With no press in progress, the base view still handles the move.
        QGraphicsView::mouseMoveEvent(e);
        return;
    case Drag::Pending:
        // Small jitter below the platform drag distance (Manhattan length) leaves the press as a
        // click.
        if ((at - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
        if (!moveStart_.isEmpty()) {
            drag_ = Drag::Move;
        } else if ((options_ & CanSelect) && (options_ & MultiSelect) && (options_ & CanDrag) && !itemAt(pressChart_)) {
            drag_ = Drag::Rubber;
            if (!rubber_) rubber_ = new QRubberBand(QRubberBand::Rectangle, viewport());
            rubber_->show();
        } else {
            return;
        }
        break;
    default: break;
    }
    const QPointF now = toChart(at);
    if (drag_ == Drag::Move) {
        // Positions are the recorded start plus the total offset from the press, not accumulated
        // steps, so rounding does not drift. Each position is clamped at 0 so shapes stay in
        // positive coordinates.
        const QPointF delta = now - pressChart_;
        for (const auto &m : std::as_const(moveStart_)) {
            const QPointF p = m.second + delta;
            m.first->setPos(QPointF(qMax(0.0, p.x()), qMax(0.0, p.y())));
            m.first->geometryChanged();
        }
    } else if (drag_ == Drag::Resize) {
        if (FlowShape *one = selectedShape()) {
            const QPointF d = now - pressChart_;
            // The size is the start size plus the pointer offset with a floor of MinSide: 100x60
            // dragged by (-95,+20) becomes 10x80.
            one->setRect(QRectF(resizeStart_.topLeft(),
                                QSizeF(qMax(MinSide, resizeStart_.width() + d.x()), qMax(MinSide, resizeStart_.height() + d.y()))));
        }
    } else if (drag_ == Drag::Rubber) {
        // The band lives in viewport pixels, so raw positions are used; they are converted to
        // chart coordinates only on release.
        rubber_->setGeometry(QRect(pressPos_, at).normalized());
    } else if (drag_ == Drag::Line) {
        lineTo_ = now;
        // The preview line is drawn by drawForeground, which needs a viewport repaint.
        viewport()->update();
    }
}

void FlowChart::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    const Drag was = drag_;
    // The state is reset before acting, so a signal handler that starts a new interaction sees a
    // clean state.
    drag_ = Drag::None;
    moveStart_.clear();
    e->accept();
    switch (was) {
    case Drag::Pending: emit clicked(); break;
    case Drag::Move:
    // A final notification after the drag, in addition to the per-step ones from geometryChanged
    // and setRect.
    case Drag::Resize: itemChanged(); break;
    case Drag::Rubber: {
        rubber_->hide();
        const QRectF area = QRectF(toChart(pressPos_), toChart(e->position().toPoint())).normalized();
        const bool adding = e->modifiers() & Qt::ControlModifier;
        if (!adding) clearSelection();
        for (FlowShape *s : std::as_const(shapes_))
            if (area.contains(s->rect())) { s->selected_ = true; s->update(); }
        for (FlowLine *l : std::as_const(lines_))
            if (area.contains(l->route().boundingRect())) { l->selected_ = true; l->update(); }
        emit selectionChanged();
        break;
    }
    case Drag::Line: {
        FlowShape *to = nullptr;
        const QPointF at = toChart(e->position().toPoint());
        for (auto it = shapes_.crbegin(); it != shapes_.crend() && !to; ++it)
            if ((*it)->rect().contains(at)) to = *it;
        FlowShape *from = lineFrom_;
        // Cleared before the repaint, so drawForeground stops drawing the preview.
        lineFrom_ = nullptr;
        viewport()->update();
        if (FlowLine *l = createLine(from, to)) {
            // The new line becomes the only selected item before the signal reports it.
            select(l);
            emit lineCreated(l);
        }
        break;
    }
    case Drag::None: break;
    }
}

void FlowChart::mouseDoubleClickEvent(QMouseEvent *e)
{
    // the first click of the pair has done its work already
    e->accept();
}

void FlowChart::keyPressEvent(QKeyEvent *e)
{
    // Delete works only when CanDelete is set; other keys, such as scrolling keys, go to the base
    // view.
    if ((options_ & CanDelete) && e->key() == Qt::Key_Delete) {
        deleteSelection();
        e->accept();
        return;
    }
    QGraphicsView::keyPressEvent(e);
}

void FlowChart::resizeEvent(QResizeEvent *e)
{
    QGraphicsView::resizeEvent(e);
    // A new viewport size changes the fit scale in fit mode, and the minimum scene size otherwise.
    if (zoom_ == 0) applyZoom();
    else updateSceneRect();
}

void FlowChart::focusInEvent(QFocusEvent *e)
{
    QGraphicsView::focusInEvent(e);
    refreshSelectionMarks();
}

void FlowChart::focusOutEvent(QFocusEvent *e)
{
    QGraphicsView::focusOutEvent(e);
    refreshSelectionMarks();
}

void FlowChart::dragEnterEvent(QDragEnterEvent *e)
{
    // With no onDragOver callback every drag is refused; otherwise the callback decides, based on
    // the source and the chart position.
    if (onDragOver && onDragOver(e->source(), toChart(e->position().toPoint()))) e->acceptProposedAction();
    else e->ignore();
}

void FlowChart::dragMoveEvent(QDragMoveEvent *e)
{
    if (onDragOver && onDragOver(e->source(), toChart(e->position().toPoint()))) e->acceptProposedAction();
    else e->ignore();
}

void FlowChart::dropEvent(QDropEvent *e)
{
    const QPointF at = toChart(e->position().toPoint());
    // The drop is checked again at its own position, so onDragDrop is called only for points
    // onDragOver accepts.
    if (!onDragOver || !onDragOver(e->source(), at)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    if (onDragDrop) onDragDrop(e->source(), at);
}

void FlowChart::drawBackground(QPainter *p, const QRectF &rect) { p->fillRect(rect, background_); }

void FlowChart::drawForeground(QPainter *p, const QRectF &)
{
    if (drag_ != Drag::Line || !lineFrom_) return;
    // Cosmetic pen of width 0 keeps the dashed preview one pixel wide at every zoom. It runs from
    // the source's centre to the pointer.
    p->setPen(QPen(Qt::darkGray, 0, Qt::DashLine));
    p->drawLine(lineFrom_->rect().center(), lineTo_);
}

// ------------------------------------------------------------------ stream
//
// The chart is written as UTF-8 JSON:
//   { "format": "QuorvexFlowChart", "version": 1, "backgroundColor": "#rrggbb",
//     "shapes": [ { "type": 0-9, "left", "top", "width", "height",
//                   "penColor", "penWidth", "bkColor", "text", "horzTextPos", "vertTextPos",
//                   "font": {"family", "pointSize" | "pixelSize", "bold", "italic", "underline", "strikeOut"},
//                   "tag" } ... ],
//     "lines":  [ { "source": shape index, "dest": shape index, "style": 0-3, "penStyle": 0-2,
//                   "color", "text", "font", "sourceArrow": {"type": 0-3, "width", "height", "color"},
//                   "destArrow": {...} } ... ] }
// Colours are "#rrggbb". A reader takes every version up to its own; values out
// of range are brought into range, lines naming a missing shape are left out.

QByteArray FlowChart::save() const
{
    // Shapes are written in list order; that order defines the indices that lines use for their
    // ends.
    QJsonArray shapes;
    for (FlowShape *s : shapes_) {
        QJsonObject o;
        o.insert(QStringLiteral("type"), s->shapeType_);
        o.insert(QStringLiteral("left"), s->pos().x());
        o.insert(QStringLiteral("top"), s->pos().y());
        o.insert(QStringLiteral("width"), s->size_.width());
        o.insert(QStringLiteral("height"), s->size_.height());
        o.insert(QStringLiteral("penColor"), s->penColor_.name());
        o.insert(QStringLiteral("penWidth"), s->penWidth_);
        o.insert(QStringLiteral("bkColor"), s->bkColor_.name());
        o.insert(QStringLiteral("text"), s->text_);
        o.insert(QStringLiteral("horzTextPos"), s->horzTextPos_);
        o.insert(QStringLiteral("vertTextPos"), s->vertTextPos_);
        o.insert(QStringLiteral("font"), fontToJson(s->font_));
        o.insert(QStringLiteral("tag"), s->tag_);
        shapes.append(o);
    }
    QJsonArray lines;
    for (FlowLine *l : lines_) {
        QJsonObject o;
        // Lines can only join shapes of this chart (see createLine), so both indices refer to
        // written shapes.
        o.insert(QStringLiteral("source"), int(shapes_.indexOf(l->source_)));
        o.insert(QStringLiteral("dest"), int(shapes_.indexOf(l->dest_)));
        o.insert(QStringLiteral("style"), l->style_);
        o.insert(QStringLiteral("penStyle"), l->penStyle_);
        o.insert(QStringLiteral("color"), l->color_.name());
        o.insert(QStringLiteral("text"), l->text_);
        o.insert(QStringLiteral("font"), fontToJson(l->font_));
        o.insert(QStringLiteral("sourceArrow"), arrowToJson(l->arrows_[0]));
        o.insert(QStringLiteral("destArrow"), arrowToJson(l->arrows_[1]));
        lines.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(FormatName));
    root.insert(QStringLiteral("version"), FormatVersion);
    root.insert(QStringLiteral("backgroundColor"), background_.name());
    root.insert(QStringLiteral("shapes"), shapes);
    root.insert(QStringLiteral("lines"), lines);
    // Compact JSON in UTF-8, as QJsonDocument writes it.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool FlowChart::load(const QByteArray &bytes)
{
    // The chart is emptied first. Every failing return below comes before any item is created, so
    // a false result leaves an empty chart.
    clear();
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName)) return false;
    const int version = root.value(QStringLiteral("version")).toInt(0);
    // Versions from 1 up to this reader's FormatVersion are accepted; a missing version reads as 0
    // and is rejected.
    if (version < 1 || version > FormatVersion) return false;
    const QJsonArray shapes = root.value(QStringLiteral("shapes")).toArray();
    const QJsonArray lines = root.value(QStringLiteral("lines")).toArray();
    // Too many shapes or lines reject the whole document before any items are built.
    if (shapes.size() > MaxShapes || lines.size() > MaxLines) return false;
    setBackgroundColor(colorFromJson(root.value(QStringLiteral("backgroundColor")), Qt::white));
    // `made` maps stream indices to the new shapes, so that lines can be resolved by index.
    QList<FlowShape *> made;
    for (const QJsonValue &v : shapes) {
        const QJsonObject o = v.toObject();
        const QRectF r(coord(o, "left", 0), coord(o, "top", 0), coord(o, "width", 100, 1, CoordLimit),
                       coord(o, "height", 100, 1, CoordLimit));
        // Shapes are built directly rather than through createShape and the setters, which avoids
        // an itemChanged for each field. The constructor replaces out-of-range types with a
        // rectangle.
        auto *s = new FlowShape(this, r, o.value(QStringLiteral("type")).toInt(fsRectangle));
        s->penColor_ = colorFromJson(o.value(QStringLiteral("penColor")), Qt::black);
        s->penWidth_ = qBound(0, o.value(QStringLiteral("penWidth")).toInt(1), 10);
        s->bkColor_ = colorFromJson(o.value(QStringLiteral("bkColor")), Qt::white);
        s->text_ = o.value(QStringLiteral("text")).toString().left(MaxText);
        s->horzTextPos_ = qBound(0, o.value(QStringLiteral("horzTextPos")).toInt(ftpCenter), 2);
        s->vertTextPos_ = qBound(0, o.value(QStringLiteral("vertTextPos")).toInt(ftpCenter), 2);
        s->font_ = fontFromJson(o.value(QStringLiteral("font")), font());
        s->tag_ = o.value(QStringLiteral("tag")).toString().left(MaxText);
        scene_->addItem(s);
        shapes_.append(s);
        made.append(s);
    }
    for (const QJsonValue &v : lines) {
        const QJsonObject o = v.toObject();
        const int from = o.value(QStringLiteral("source")).toInt(-1), to = o.value(QStringLiteral("dest")).toInt(-1);
        // A line whose ends are missing, out of range or the same shape is skipped; the rest of
        // the document still loads.
        if (from < 0 || to < 0 || from >= made.size() || to >= made.size() || from == to) continue;
        auto *l = new FlowLine(this, made[from], made[to]);
        const int style = o.value(QStringLiteral("style")).toInt(flsStraight);
        l->style_ = style >= flsStraight && style <= flsRectVertical ? style : flsStraight;
        const int pen = o.value(QStringLiteral("penStyle")).toInt(fpsSolid);
        l->penStyle_ = pen >= fpsSolid && pen <= fpsDot ? pen : fpsSolid;
        l->color_ = colorFromJson(o.value(QStringLiteral("color")), Qt::black);
        l->text_ = o.value(QStringLiteral("text")).toString().left(MaxText);
        l->font_ = fontFromJson(o.value(QStringLiteral("font")), font());
        l->arrows_[0] = arrowFromJson(o.value(QStringLiteral("sourceArrow")));
        l->arrows_[1] = arrowFromJson(o.value(QStringLiteral("destArrow")));
        made[from]->lines_.append(l);
        made[to]->lines_.append(l);
        scene_->addItem(l);
        lines_.append(l);
        // Routing needs both shapes in place and the line's text and arrows set, so it runs last.
        l->reroute();
    }
    // One refit or scene update, and one changed signal, for the whole document.
    itemChanged();
    return true;
}

// Writes the whole JSON document to the device in one call.
void FlowChart::saveToStream(QIODevice *out) const { out->write(save()); }

// Reads everything remaining on the device and loads it, so the result is the same as calling load
// on those bytes.
bool FlowChart::loadFromStream(QIODevice *in) { return load(in->readAll()); }
