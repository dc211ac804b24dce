// The user's desktop: the flow chart control, its stream, the designer with its
// tree of the menu and its tools, saving to PAS_M, and the main window running
// the menu item a clicked shape names.

#include "books_fixture.h"

#include <datamodules.h>
#include <dxchart_unit.h>
#include <mdi_unit.h>
#include <pub_unit.h>
#include <windows.h>
#include <db/errors.h>
#include <flowchart/flowchart.h>
#include <sys/actions.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QAction>
#include <QColorDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// A form that the "Tcur" window registration opens. made counts constructions, so a test can tell
// whether a click opened the window. deskProbe is a QPointer, so it goes null once that form is
// destroyed.
class TdeskProbe : public Form {
    Q_OBJECT
public:
    explicit TdeskProbe(QWidget *owner) : Form(owner) { ++made; }
    static int made;
};
int TdeskProbe::made = 0;
QPointer<TdeskProbe> deskProbe;

// Sends a mouse event straight to the widget. The held-buttons mask is empty only on a release;
// press and move report the left button down.
void mouse(QWidget *w, QEvent::Type type, const QPoint &at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// A press and release where the chart shows `chartPos`.
void clickChart(FlowChart *c, const QPointF &chartPos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // fromChart maps chart coordinates to viewport pixels. The events go to the viewport, which is
    // the widget that receives the mouse input of a scroll area.
    const QPoint at = c->fromChart(chartPos);
    mouse(c->viewport(), QEvent::MouseButtonPress, at, mods);
    mouse(c->viewport(), QEvent::MouseButtonRelease, at, mods);
}

// The move to the midpoint gives the chart at least one motion event between the press and the
// final position before the release.
void dragChart(FlowChart *c, const QPointF &from, const QPointF &to)
{
    const QPoint a = c->fromChart(from), b = c->fromChart(to);
    mouse(c->viewport(), QEvent::MouseButtonPress, a);
    mouse(c->viewport(), QEvent::MouseMove, (a + b) / 2);
    mouse(c->viewport(), QEvent::MouseMove, b);
    mouse(c->viewport(), QEvent::MouseButtonRelease, b);
}

// Searches every level of the tree by exact caption. It returns the first match, or null when no
// node has the caption.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &caption)
{
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// QList::value returns a default, here null, for an index out of range, rather than failing.
QAction *entry(QMenu *menu, int index) { return menu->actions().value(index); }

// Objects released with deleteLater are destroyed only when DeferredDelete events are dispatched.
// Flushing them lets a test see QPointer guards such as FrmDxChart and deskProbe go null after a
// close.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A bare chart shown at 400 x 300, so mouse positions map onto a real viewport.
class FlowChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.resize(400, 300);
        chart.show();
    }
    FlowChart chart;
};

// Round trip through save and load. The chart holds shapes of types 0 to 9, each with its own pen,
// fill, text placement and tag, with a bold italic font on the odd types. It also holds four
// lines. Everything must load back equal, and saving the copy must give the same bytes.
TEST_F(FlowChartTest, EverythingSavedComesBack)
{
    QFont big(QStringLiteral("Noto Sans CJK SC"));
    big.setPointSize(14);
    big.setBold(true);
    big.setItalic(true);
    for (int type = 0; type <= 9; ++type) {
        FlowShape *s = chart.createShape(QPointF(10 + type * 110, 20 + type * 7), QSizeF(100 + type, 60 + type), type);
        s->setPenColor(QColor(type * 20, 10, 200));
        s->setPenWidth(type + 1);
        s->setBkColor(QColor(250, type * 25, 0));
        s->setText(QStringLiteral("形状%1").arg(type));
        s->setHorzTextPos(type % 3);
        s->setVertTextPos((type + 1) % 3);
        if (type % 2) s->setFont(big);
        s->setTag(QStringLiteral("item_%1").arg(type));
    }
    for (int i = 0; i < 4; ++i) {
        FlowLine *l = chart.createLine(chart.shapes()[i], chart.shapes()[i + 5]);
        ASSERT_NE(l, nullptr);
        l->setStyle(i);
        l->setPenStyle(i % 3);
        l->setColor(QColor(0, 40 * i, 0));
        l->setText(i ? QStringLiteral("线%1").arg(i) : QString());
        l->setFont(big);
        l->setSourceArrow({i, 10 + i, 12 + i, Qt::red});
        l->setDestArrow({3 - i, 20, 25, Qt::blue});
    }
    chart.setBackgroundColor(QColor(0x33, 0x66, 0x99));
    const QByteArray stream = chart.save();
    const QJsonObject root = QJsonDocument::fromJson(stream).object();
    // The stream is a JSON object with a format name and a version at its root.
    EXPECT_EQ(root.value(QStringLiteral("format")).toString(), QStringLiteral("QuorvexFlowChart"));
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), FlowChart::FormatVersion);

    FlowChart copy;
    ASSERT_TRUE(copy.load(stream));
    ASSERT_EQ(copy.shapes().size(), 10);
    ASSERT_EQ(copy.lines().size(), 4);
    EXPECT_EQ(copy.backgroundColor(), QColor(0x33, 0x66, 0x99));
    for (int i = 0; i < 10; ++i) {
        const FlowShape *a = chart.shapes()[i], *b = copy.shapes()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(b->rect(), a->rect());
        EXPECT_EQ(b->shapeType(), i);
        EXPECT_EQ(b->penColor(), a->penColor());
        EXPECT_EQ(b->penWidth(), i + 1);
        EXPECT_EQ(b->bkColor(), a->bkColor());
        EXPECT_EQ(b->text(), a->text());
        EXPECT_EQ(b->horzTextPos(), i % 3);
        EXPECT_EQ(b->vertTextPos(), (i + 1) % 3);
        EXPECT_EQ(b->font().family(), a->font().family());
        EXPECT_EQ(b->font().pointSize(), a->font().pointSize());
        EXPECT_EQ(b->font().bold(), a->font().bold());
        EXPECT_EQ(b->font().italic(), a->font().italic());
        EXPECT_EQ(b->tag(), QStringLiteral("item_%1").arg(i));
    }
    for (int i = 0; i < 4; ++i) {
        const FlowLine *a = chart.lines()[i], *b = copy.lines()[i];
        SCOPED_TRACE(i);
        // Line ends are compared against the copy's own shapes, at the same indexes, so load must
        // link lines to the shapes it has just rebuilt.
        EXPECT_EQ(b->source(), copy.shapes()[i]);
        EXPECT_EQ(b->dest(), copy.shapes()[i + 5]);
        EXPECT_EQ(b->style(), i);
        EXPECT_EQ(b->penStyle(), i % 3);
        EXPECT_EQ(b->color(), a->color());
        EXPECT_EQ(b->text(), a->text());
        EXPECT_EQ(b->font().bold(), true);
        EXPECT_EQ(b->sourceArrow(), a->sourceArrow());
        EXPECT_EQ(b->destArrow(), a->destArrow());
        EXPECT_EQ(b->route().boundingRect(), a->route().boundingRect());
    }
    // Identical bytes from the copy show that save is deterministic and that load drops nothing
    // save writes.
    EXPECT_EQ(copy.save(), stream);
}

// Each case starts from a chart holding one ellipse. A stream that is rejected must return false
// and also leave the chart empty, not keep the old shape.
TEST_F(FlowChartTest, AStreamItCannotReadLeavesItEmpty)
{
    // Prefixes a valid header, so in those cases only the body varies.
    auto stream = [](const char *body) {
        return QByteArray(R"({"format":"QuorvexFlowChart","version":1,)") + body + "}";
    };
    struct Case {
        QByteArray bytes;
        bool ok;
        int shapes, lines;
    } cases[] = {
        {"not a chart", false, 0, 0},
        {"", false, 0, 0},
        {R"({"format":"Other","version":1,"shapes":[{}]})", false, 0, 0},
        {R"({"format":"QuorvexFlowChart","version":2,"shapes":[{}]})", false, 0, 0},
        {R"({"format":"QuorvexFlowChart","version":0,"shapes":[{}]})", false, 0, 0},
        {R"(["QuorvexFlowChart"])", false, 0, 0},
        {stream(R"("shapes":[{},{}],"lines":[{"source":0,"dest":1},{"source":0,"dest":7},{"source":1,"dest":1},{"source":-1,"dest":0}])"), true, 2, 1},
        {stream(R"("shapes":[{"type":42,"penWidth":99,"width":-5,"height":1e12,"horzTextPos":7}],"lines":[])"), true, 1, 0},
    };
    // In the line case only the line from 0 to 1 survives. Dest 7 and source -1 are out of range,
    // and 1 to 1 links a shape to itself. The stream still loads with true.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.constData());
        chart.clear();
        chart.createShape(QPointF(0, 0), QSizeF(50, 50), fsEllipse);
        EXPECT_EQ(chart.load(c.bytes), c.ok);
        EXPECT_EQ(chart.shapes().size(), c.shapes);
        EXPECT_EQ(chart.lines().size(), c.lines);
    }
    // values out of range are brought into range
    const FlowShape *s = chart.shapes().first();
    // The checks read the shape from the last case, which holds clamped values. Type 42 becomes
    // fsRectangle, penWidth 99 becomes 10, width -5 becomes 1, height 1e12 becomes 100000, and
    // horzTextPos 7 becomes ftpFar.
    EXPECT_EQ(s->shapeType(), fsRectangle);
    EXPECT_EQ(s->penWidth(), 10);
    EXPECT_EQ(s->width(), 1);
    EXPECT_EQ(s->height(), 100000);
    EXPECT_EQ(s->horzTextPos(), ftpFar);
}

// Shapes and lines selected together share one selectedCount but are read through separate indexed
// getters. selectedShape() with no index answers only when the selection is exactly one shape.
TEST_F(FlowChartTest, SelectionCountsShapesAndLinesApart)
{
    chart.setOptions(FlowChart::CanSelect | FlowChart::MultiSelect);
    FlowShape *a = chart.createShape(QPointF(10, 10), QSizeF(60, 40), fsRectangle);
    FlowShape *b = chart.createShape(QPointF(200, 10), QSizeF(60, 40), fsEllipse);
    FlowShape *c = chart.createShape(QPointF(10, 200), QSizeF(60, 40), fsDiamond);
    FlowLine *ab = chart.createLine(a, b);
    FlowLine *bc = chart.createLine(b, c);
    // createLine refuses a link from a shape to itself, and a null end, by returning null.
    EXPECT_EQ(chart.createLine(a, a), nullptr);
    EXPECT_EQ(chart.createLine(a, nullptr), nullptr);
    chart.select(c);
    // A true second argument adds to the selection instead of replacing it.
    chart.select(ab, true);
    chart.select(a, true);
    EXPECT_EQ(chart.selectedCount(), 3);
    EXPECT_EQ(chart.selectedShape(0), a);   // chart order, not the order chosen
    EXPECT_EQ(chart.selectedShape(1), c);
    EXPECT_EQ(chart.selectedShape(2), nullptr);
    EXPECT_EQ(chart.selectedLine(0), ab);
    EXPECT_EQ(chart.selectedLine(1), nullptr);
    EXPECT_EQ(chart.selectedShape(), nullptr);   // not exactly one shape
    chart.select(b);
    EXPECT_EQ(chart.selectedCount(), 1);
    EXPECT_EQ(chart.selectedShape(), b);
    chart.select(bc, true);
    EXPECT_EQ(chart.selectedShape(), nullptr);   // a line with it

    // by the mouse: a click selects what is under it, Ctrl adds, the empty chart clears
    int clicks = 0;
    // clicked is emitted for each click, whether or not the selection changes.
    QObject::connect(&chart, &FlowChart::clicked, [&clicks] { ++clicks; });
    clickChart(&chart, QPointF(30, 30));
    EXPECT_EQ(chart.selectedShape(), a);
    clickChart(&chart, QPointF(230, 30), Qt::ControlModifier);
    EXPECT_EQ(chart.selectedShapeCount(), 2);
    // The shapes cover (10..70, 10..50), (200..260, 10..50) and (10..70, 200..240). The point
    // (350, 280) misses them all, so the selection is cleared.
    clickChart(&chart, QPointF(350, 280));
    EXPECT_EQ(chart.selectedCount(), 0);
    EXPECT_EQ(clicks, 3);
    // Without MultiSelect, a Ctrl-click replaces the selection instead of adding to it.
    chart.setOptions(FlowChart::CanSelect);     // one at a time
    clickChart(&chart, QPointF(30, 30));
    clickChart(&chart, QPointF(230, 30), Qt::ControlModifier);
    EXPECT_EQ(chart.selectedShape(), b);
    // With no options, three more clicks raise the count from 3 to 6 while selection by the mouse
    // stays off.
    chart.setOptions({});
    chart.select(a);
    clickChart(&chart, QPointF(30, 30));
    EXPECT_EQ(clicks, 6);                       // still clicks, never selects
}

// The Delete key and mouse dragging are each gated by their own option. CanSelect alone allows
// neither.
TEST_F(FlowChartTest, DeleteKeyAndDraggingNeedTheirOptions)
{
    FlowShape *a = chart.createShape(QPointF(10, 10), QSizeF(60, 40), fsRectangle);
    FlowShape *b = chart.createShape(QPointF(200, 10), QSizeF(60, 40), fsRectangle);
    chart.createLine(a, b);
    auto pressDelete = [this] {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&chart, &k);
    };
    chart.setOptions(FlowChart::CanSelect);
    chart.select(a);
    pressDelete();
    EXPECT_EQ(chart.shapes().size(), 2);
    dragChart(&chart, QPointF(30, 30), QPointF(80, 130));
    EXPECT_EQ(a->rect().topLeft(), QPointF(10, 10));   // no dragging either

    chart.setOptions(FlowChart::CanSelect | FlowChart::CanDrag | FlowChart::CanDelete);
    dragChart(&chart, QPointF(30, 30), QPointF(80, 130));
    // The drag moves by (+50, +100), so the top-left corner goes from (10, 10) to (60, 110).
    EXPECT_EQ(a->rect().topLeft(), QPointF(60, 110));
    // the bottom-right corner of the one selected shape resizes it
    dragChart(&chart, a->rect().bottomRight() - QPointF(2, 2), a->rect().bottomRight() + QPointF(38, 18));
    EXPECT_EQ(a->rect().size(), QSizeF(100, 60));
    // a line drawn from shape to shape in line mode
    chart.setLineMode(true);
    // a now covers (60..160, 110..170), so (90, 140) lies inside a and (230, 30) inside b. The
    // drag in line mode therefore creates the line b to a.
    dragChart(&chart, QPointF(230, 30), QPointF(90, 140));
    chart.setLineMode(false);
    ASSERT_EQ(chart.lines().size(), 2);
    EXPECT_EQ(chart.lines().last()->source(), b);
    EXPECT_EQ(chart.lines().last()->dest(), a);
    chart.select(a);
    pressDelete();
    // Deleting a shape removes every line touching it, both from the chart and from the other
    // shape's own list.
    EXPECT_EQ(chart.shapes(), QList<FlowShape *>{b});
    EXPECT_TRUE(chart.lines().isEmpty());   // its lines went with it
    EXPECT_TRUE(b->lines().isEmpty());
}

// A zoom of 0 means fit to the room; other values are percentages, and the reported scale follows
// them.
TEST_F(FlowChartTest, ZoomFitsButNeverEnlarges)
{
    // the room of the 400 x 300 chart inside its frame
    const QSize room = chart.viewport()->size();
    // The viewport is 2 px smaller than the widget in each direction, because of the frame.
    ASSERT_EQ(room, QSize(398, 298));
    // fitted, the chart with a 10 point edge beyond its last shape fills the room
    struct Case { QRectF shape; int zoom; double scale; } cases[] = {
        {QRectF(0, 0, 100, 100), 100, 1.0},
        {QRectF(0, 0, 100, 100), 50, 0.5},
        {QRectF(0, 0, 100, 100), 0, 1.0},           // small: stays at 100 %
        {QRectF(600, 100, 186, 80), 0, 0.5},        // wide: 398 / (786 + 10)
        {QRectF(100, 500, 50, 86), 0, 0.5},         // tall: 298 / (586 + 10)
        {QRectF(300, 190, 88, 98), 0, 1.0},         // 398 / 398 and 298 / 298: just fits
        {QRectF(0, 0, 1582, 1182), 0, 0.25},        // both too big: the smaller 398 / 1592 against 298 / 1192
        {QRectF(0, 0, 1582, 582), 0, 0.25},         // the width decides: 398 / 1592 against 298 / 592
    };
    for (const Case &c : cases) {
        chart.clear();
        chart.createShape(c.shape.topLeft(), c.shape.size(), fsRectangle);
        chart.setZoom(c.zoom);
        EXPECT_EQ(chart.zoom(), c.zoom);
        EXPECT_DOUBLE_EQ(chart.scale(), c.scale) << c.shape.x() << "," << c.shape.y();
        // the whole chart is in view when fitted
        if (c.zoom == 0) {
            // In each fitted case, the far corner of the last shape must map to a point inside the
            // viewport.
            EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(chart.fromChart(c.shape.bottomRight())));
        }
    }
}

// Line ends sit on the shapes' outlines, not at their centres, and they move when a shape moves.
TEST_F(FlowChartTest, LinesRunBetweenTheOutlines)
{
    FlowShape *a = chart.createShape(QPointF(10, 10), QSizeF(60, 40), fsRectangle);
    FlowShape *b = chart.createShape(QPointF(200, 10), QSizeF(60, 40), fsEllipse);
    FlowShape *c = chart.createShape(QPointF(200, 200), QSizeF(60, 40), fsRectangle);
    FlowLine *ab = chart.createLine(a, b);
    EXPECT_NEAR(ab->route().pointAtPercent(0).x(), 70, 0.6);   // a's right edge (pen inside)
    EXPECT_NEAR(ab->route().pointAtPercent(1).x(), 200, 0.6);  // b's leftmost point
    FlowLine *ac = chart.createLine(a, c);
    ac->setStyle(flsRectHorizontal);
    // out sideways from a, down into c: through the corner (c's centre x, a's centre y)
    EXPECT_EQ(QPointF(ac->route().elementAt(1)), QPointF(230, 30));
    EXPECT_NEAR(ac->route().pointAtPercent(0).y(), 30, 0.6);
    EXPECT_NEAR(ac->route().pointAtPercent(1).y(), 200, 0.6);
    // Vertical goes down from a first, so the bend is at a's centre x (40) and c's centre y (220).
    ac->setStyle(flsRectVertical);
    EXPECT_EQ(QPointF(ac->route().elementAt(1)), QPointF(40, 220));
    // moving a shape moves its lines' ends
    a->setRect(QRectF(10, 300, 60, 40));
    // Together with the next check, this places the start of ab between y 290 and 340, inside a's
    // new span of 300 to 340.
    EXPECT_NEAR(ab->route().pointAtPercent(0).y(), 300, 40);
    EXPECT_GT(ab->route().pointAtPercent(0).y(), 290);
}

// ------------------------------------------------------------------ the desktop on the main window

class DesktopTest : public BooksTest {
protected:
    // Signs in as CLERK and makes quitting a no-op. It binds chat to a random loopback address
    // 127.x.y.1, with x in 16..249 and y in 1..249, then gives CLERK a PAS_M row. "Tcur" is
    // registered to open a TdeskProbe, the desktop designer is registered, and the construction
    // counter is reset.
    void SetUp() override
    {
        BooksTest::SetUp();
        testing_support::signInFrom(dir.path(), QStringLiteral("CLERK"));
        Env::setQuitter([] {});
        Env::setComputerName(QStringLiteral("DESK"));
        const quint32 at = (127u << 24) | (QRandomGenerator::global()->bounded(16u, 250u) << 16) |
                           (QRandomGenerator::global()->bounded(1u, 250u) << 8) | 1u;
        Env::setChatBindAddress(QHostAddress(at));
        exec(QStringLiteral("INSERT INTO PAS_M (pas_m_id, emp_id) VALUES ('CLERK', 'E1')"));
        RegisterWindow(QStringLiteral("Tcur"), [](QWidget *owner) { OpenChild<TdeskProbe>(deskProbe, owner); });
        RegisterDesktopDesigner();
        TdeskProbe::made = 0;
    }
    void TearDown() override
    {
        // The designer is deleted before the main window, and pending deletions are flushed. The
        // window registrations are then cleared, so no later test inherits them.
        delete FrmDxChart.data();
        delete window;
        flushDeletes();
        RegisterWindow(QStringLiteral("Tcur"), nullptr);
        RegisterWindow(QStringLiteral("Tsen"), nullptr);
        RegisterWindow(QStringLiteral("TFrmDxChart"), nullptr);
        Env::setQuitter(nullptr);
        Env::setComputerName(QString());
        Env::setChatBindAddress(QHostAddress());
        BooksTest::TearDown();
    }
    // Grants CLERK the function code with enable 'Y'.
    void right(const QString &code)
    {
        exec(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, enable) VALUES ('CLERK', '%1', 'Y')").arg(code));
    }
    // Replaces any earlier main window. LoadCache runs first, so rights and DISMENU rows inserted
    // since the last window are seen. Showing, activating and processing events give the desktop
    // real geometry before the test looks at it.
    Tmdi *make()
    {
        delete window;
        LoadCache();
        window = new Tmdi(nullptr);
        window->create();
        window->resize(1000, 700);
        window->show();
        window->Activate();
        QCoreApplication::processEvents();
        return window;
    }
    // Opens the designer through the N971 menu item. FrmDxChart is the guard the test reads it
    // back from.
    TFrmDxChart *openDesigner()
    {
        window->MenuClick(QStringLiteral("N971"));
        EXPECT_FALSE(FrmDxChart.isNull());
        return FrmDxChart;
    }
    // Drag and drop done by hand. It makes the node current, requires the drag-over check to
    // accept the tree as the source, then drops at the given chart position.
    void dropNode(TFrmDxChart *d, const QString &caption, const QPointF &at)
    {
        QTreeWidgetItem *node = findNode(d->TreeView1, caption);
        ASSERT_NE(node, nullptr) << qPrintable(caption);
        d->TreeView1->setCurrentItem(node);
        ASSERT_TRUE(d->dxFlowChart1DragOver(d->TreeView1));
        d->dxFlowChart1DragDrop(d->TreeView1, at);
    }
    // A desktop of one shape per name, each 100 x 100 in a row, stored for the user.
    void storeDesktop(const QStringList &tags)
    {
        FlowChart c;
        for (int i = 0; i < tags.size(); ++i) c.createShape(QPointF(20 + i * 150, 20), QSizeF(100, 100), fsRoundRect)->setTag(tags[i]);
        DataSet *pas_m = m0->pas_m;
        // Writes through the module's own pas_m set: edit, store the chart bytes and a white
        // background, commit with updateBatch, then close.
        OpenSQL(pas_m, QStringLiteral("select * from PAS_M where pas_m_id='CLERK'"));
        pas_m->edit();
        pas_m->fieldByName(QStringLiteral("Cust_DeskTop"))->setAsBytes(c.save());
        pas_m->fieldByName(QStringLiteral("Cust_BKColor"))->setAsInteger(0xFFFFFF);
        pas_m->updateBatch();
        pas_m->close();
    }
    QPointF centreOf(int shape) const { return window->dxFlowChart1->shapes().at(shape)->rect().center(); }

    QTemporaryDir dir;
    Tmdi *window = nullptr;
    // Queue the answers for the next message boxes and modal dialogs, and record what was shown.
    ScriptedMessages boxes;
    ScriptedModals modals;
};

// A user whose PAS_M row has no Cust_DeskTop sees no desktop. The designer opens empty, as a
// top-level window that stays on top. A second menu click reuses it, and answering No to the save
// question leaves the column null.
TEST_F(DesktopTest, ANewUserHasNoDesktopAndAnEmptyDesigner)
{
    make();
    EXPECT_TRUE(window->dxFlowChart1->isHidden());
    TFrmDxChart *d = openDesigner();
    EXPECT_TRUE(d->dxFlowChart1->shapes().isEmpty());
    EXPECT_EQ(d->caption(), QStringLiteral("桌面流程图设计"));
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d->parentWidget(), nullptr);
    window->MenuClick(QStringLiteral("N971"));     // one designer at a time
    EXPECT_EQ(FrmDxChart.data(), d);
    boxes.answerNext(mrNo);
    d->close();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("桌面设计完毕,是否保存?"));
    EXPECT_EQ(boxes.shown().last().buttons, mbYes | mbNo);
    flushDeletes();
    EXPECT_TRUE(FrmDxChart.isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Cust_DeskTop FROM PAS_M WHERE pas_m_id = 'CLERK'")).isNull());
    EXPECT_TRUE(window->dxFlowChart1->isHidden());
}

// The tree mirrors the menu the user may use. It holds items the user has a right to and items
// that are always enabled. Items hidden through DISMENU or in the layout are left out, and so are
// hidden groups with everything under them and separators. Each node keeps the menu item's name in
// Qt::UserRole.
TEST_F(DesktopTest, TheTreeListsTheMenuTheUserMayUse)
{
    // Three rights are granted, and 303 is then hidden through DISMENU. 303 must therefore vanish
    // although the right exists.
    right(QStringLiteral("201"));
    right(QStringLiteral("303"));
    right(QStringLiteral("313"));
    exec(QStringLiteral("INSERT INTO DISMENU (func_id) VALUES ('303')"));
    make();
    TFrmDxChart *d = openDesigner();
    QStringList top;
    for (int i = 0; i < d->TreeView1->topLevelItemCount(); ++i) top << d->TreeView1->topLevelItem(i)->text(0);
    EXPECT_EQ(top, (QStringList{"1.系统设定", "2.基本资料维护", "3.表单流程作业", "4.综合查询", "5.说明", "6.退出"}));
    struct Case { const char *caption; const char *name; const char *parent; } cases[] = {
        {"01_币别汇率", "cur_m", "2.基本资料维护"},      // right
        {"04_运费资料", "frt_m", "2.基本资料维护"},      // always enabled
        {"13_采购资料", "pur_m", "3.表单流程作业"},
        {"07_视窗选定", "window", "1.系统设定"},         // a submenu carries its items
        {"整齐重叠", "cas", "07_视窗选定"},
        {"98_设计桌面", "N971", "1.系统设定"},
        {"02_订单查询", "N021", "4.综合查询"},
        {"02_收付条文", nullptr, nullptr},               // no right
        {"03_客户订单", nullptr, nullptr},               // right, but hidden
        {"05_年度结转", nullptr, nullptr},               // hidden in the layout
        {"特殊表单维护", nullptr, nullptr},              // a hidden group ...
        {"01_订单取消", nullptr, nullptr},               // ... with everything under it
        {"", nullptr, nullptr},                          // no separators
    };
    for (const Case &c : cases) {
        QTreeWidgetItem *node = findNode(d->TreeView1, QString::fromUtf8(c.caption));
        if (!c.name) {
            EXPECT_EQ(node, nullptr) << c.caption;
            continue;
        }
        ASSERT_NE(node, nullptr) << c.caption;
        EXPECT_EQ(node->data(0, Qt::UserRole).toString(), QLatin1String(c.name));
        ASSERT_NE(node->parent(), nullptr) << c.caption;
        EXPECT_EQ(node->parent()->text(0), QString::fromUtf8(c.parent));
    }
}

// The whole path: design, save, show fitted, read back at 100 %, run an item from a click, and
// step aside for the child window and return after it.
TEST_F(DesktopTest, ADesignedDesktopIsSavedShownAndRunsItsItem)
{
    right(QStringLiteral("201"));
    make();
    TFrmDxChart *d = openDesigner();
    // A drag is accepted only when it comes from the tree, not from the chart itself or from
    // nothing.
    EXPECT_FALSE(d->dxFlowChart1DragOver(d->dxFlowChart1));    // only from the tree
    EXPECT_FALSE(d->dxFlowChart1DragOver(nullptr));
    dropNode(d, QStringLiteral("01_币别汇率"), QPointF(40, 60));
    dropNode(d, QStringLiteral("2.基本资料维护"), QPointF(300, 60));
    ASSERT_EQ(d->dxFlowChart1->shapes().size(), 2);
    const FlowShape *s = d->dxFlowChart1->shapes().first();
    // A dropped node becomes a 100 x 100 rounded rectangle with its top-left at the drop point. It
    // has a red pen, a blue fill and centred text, with the node caption as text and the item name
    // as tag. A group node gets its group name, "base", as tag.
    EXPECT_EQ(s->rect(), QRectF(40, 60, 100, 100));
    EXPECT_EQ(s->shapeType(), fsRoundRect);
    EXPECT_EQ(s->penColor(), QColor(Qt::red));
    EXPECT_EQ(s->bkColor(), QColor(Qt::blue));
    EXPECT_EQ(s->horzTextPos(), ftpCenter);
    EXPECT_EQ(s->vertTextPos(), ftpCenter);
    EXPECT_EQ(s->text(), QStringLiteral("01_币别汇率"));
    EXPECT_EQ(s->tag(), QStringLiteral("cur_m"));
    EXPECT_EQ(d->dxFlowChart1->shapes().last()->tag(), QStringLiteral("base"));
    d->dxFlowChart1->createLine(d->dxFlowChart1->shapes().first(), d->dxFlowChart1->shapes().last());
    // the canvas colour, through the colour dialog
    modals.onNext([](QWidget *w) {
        static_cast<QColorDialog *>(w)->setCurrentColor(QColor(0x33, 0x66, 0x99));
        return int(mrOk);
    });
    // A double-click on the canvas swatch opens a colour dialog, and the scripted answer picks and
    // confirms a colour.
    d->pColorDblClick(d->DxBackColor);
    EXPECT_EQ(d->dxFlowChart1->backgroundColor(), QColor(0x33, 0x66, 0x99));

    boxes.answerNext(mrYes);
    d->close();
    flushDeletes();
    EXPECT_TRUE(FrmDxChart.isNull());
    EXPECT_FALSE(scalar(QStringLiteral("SELECT Cust_DeskTop FROM PAS_M WHERE pas_m_id = 'CLERK'")).isNull());
    // The colour (0x33, 0x66, 0x99) is stored as 0x996633, red in the low byte and blue in the
    // high byte.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cust_BKColor FROM PAS_M WHERE pas_m_id = 'CLERK'")).toInt(), 0x996633);
    // shown at once, fitted
    FlowChart *desk = window->dxFlowChart1;
    EXPECT_FALSE(desk->isHidden());
    EXPECT_TRUE(window->DesktopAligned());
    // After a save, the desktop covers the whole MDI viewport at zoom 0, which means fitted.
    EXPECT_EQ(desk->geometry(), window->mdiArea->viewport()->rect());
    EXPECT_EQ(desk->zoom(), 0);
    EXPECT_EQ(desk->shapes().size(), 2);
    EXPECT_EQ(desk->lines().size(), 1);
    EXPECT_EQ(desk->backgroundColor(), QColor(0x33, 0x66, 0x99));

    // the next activation reads it back from the database, at 100 %
    desk->clear();
    // A later activation reloads the chart from PAS_M, this time at zoom 100 rather than fitted.
    window->Activate();
    EXPECT_EQ(desk->zoom(), 100);
    ASSERT_EQ(desk->shapes().size(), 2);
    EXPECT_EQ(desk->shapes().first()->tag(), QStringLiteral("cur_m"));
    EXPECT_EQ(desk->backgroundColor(), QColor(0x33, 0x66, 0x99));

    // a group's shape does nothing
    clickChart(desk, centreOf(1));
    EXPECT_EQ(TdeskProbe::made, 0);
    EXPECT_TRUE(window->DesktopAligned());
    // the item's shape opens its window, and the desktop steps aside
    clickChart(desk, centreOf(0));
    ASSERT_FALSE(deskProbe.isNull());
    EXPECT_EQ(TdeskProbe::made, 1);
    EXPECT_EQ(window->mdiArea->subWindowList().size(), 1);
    EXPECT_FALSE(window->DesktopAligned());
    EXPECT_EQ(desk->size(), QSize(0, 0));
    // an activation while the child window is open reads the desktop but keeps it aside
    window->Activate();
    EXPECT_FALSE(window->DesktopAligned());
    EXPECT_EQ(desk->size(), QSize(0, 0));
    EXPECT_EQ(desk->shapes().size(), 2);
    // and it comes back with the last child window gone
    window->mdiArea->subWindowList().first()->close();
    flushDeletes();
    EXPECT_TRUE(deskProbe.isNull());
    EXPECT_TRUE(window->DesktopAligned());
    EXPECT_EQ(desk->geometry(), window->mdiArea->viewport()->rect());
}

TEST_F(DesktopTest, OnlyAnEnabledMenuItemRunsFromTheDesktop)
{
    // Opening "Tsen" throws a DbError. The sen_m case expects that error to produce no message and
    // no window.
    RegisterWindow(QStringLiteral("Tsen"), [](QWidget *) { throw DbError(QStringLiteral("打不开")); });
    struct Case {
        const char *tag;
        const char *right;     // rights row to give, if any
        const char *hidden;    // DISMENU row, if any
        bool opens;
        bool collapses;
        bool lost = false;     // the server gone when the shape is clicked
        QStringList told = {};
    } cases[] = {
        {"cur_m", "201", nullptr, true, true},
        {"cur_m", nullptr, nullptr, false, false},     // no right: the item is disabled
        {"cur_m", "201", "201", true, true},           // hidden, still enabled: it runs
        {"frt_m", nullptr, nullptr, false, false},     // enabled, but the item does nothing
        {"base", nullptr, nullptr, false, false},      // a group
        {"Timer", nullptr, nullptr, false, false},     // a component, not a menu item
        {"", nullptr, nullptr, false, false},
        {"sen_m", "202", nullptr, false, false},       // its error is swallowed, the desktop stays
        // but a server that cannot be reached is told, as the item chosen from the menu tells it
        {"N17", nullptr, nullptr, false, false, true, {QStringLiteral("无法连接服务器，请检查网络或通知管理员。")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.right ? " right" : "") + (c.hidden ? " hidden" : ""));
        // Each case starts clean: no rights, no hidden rows, a one-shape desktop with the case's
        // tag, and a fresh window. made is reset after make, so only the click is counted.
        exec(QStringLiteral("DELETE FROM PAS_D"));
        exec(QStringLiteral("DELETE FROM DISMENU"));
        if (c.right) right(QLatin1String(c.right));
        if (c.hidden) exec(QStringLiteral("INSERT INTO DISMENU (func_id) VALUES ('%1')").arg(QLatin1String(c.hidden)));
        storeDesktop({QString::fromUtf8(c.tag)});
        make();
        TdeskProbe::made = 0;
        ASSERT_EQ(window->dxFlowChart1->shapes().size(), 1);
        int asked = 0;
        // In the lost case, every statement throws an Unreachable DbError. The later check on
        // asked proves the click reached the database at all.
        if (c.lost)
            conn()->beforeStatement = [&asked](const QString &) {
                ++asked;
                throw DbError(QStringLiteral("server closed the connection unexpectedly"), DbFailure::Unreachable);
            };
        clickChart(window->dxFlowChart1, centreOf(0));
        // The hook is removed right after the click, so the checks and cleanup that follow can use
        // the connection.
        conn()->beforeStatement = nullptr;
        if (c.lost) {
            EXPECT_GT(asked, 0) << "the item asked nothing of the server";
        }
        EXPECT_EQ(TdeskProbe::made, c.opens ? 1 : 0);
        EXPECT_EQ(window->mdiArea->subWindowList().size(), c.opens ? 1 : 0);
        EXPECT_EQ(window->DesktopAligned(), !c.collapses);
        EXPECT_EQ(boxes.texts(), c.told);
        // Whatever was shown, the case's one message or none, must be an error.
        for (const ShownMessage &m : boxes.shown()) EXPECT_EQ(m.type, MsgType::Error);
        boxes.clear();
        ClerkAction::begin();
        delete window;
        window = nullptr;
        flushDeletes();
    }
}

// LoadDesktop puts a chart in place directly. With the PAS_M row gone, activation keeps that chart
// shown. With a row whose Cust_DeskTop is null, activation hides it and leaves pas_m closed.
TEST_F(DesktopTest, AMissingRowKeepsTheChartAndANullDesktopHidesIt)
{
    make();
    FlowChart c;
    c.createShape(QPointF(0, 0), QSizeF(80, 80), fsEllipse);
    window->LoadDesktop(c.save(), Qt::white, 100);
    exec(QStringLiteral("DELETE FROM PAS_M"));
    window->Activate();
    EXPECT_FALSE(window->dxFlowChart1->isHidden());
    EXPECT_EQ(window->dxFlowChart1->shapes().size(), 1);
    exec(QStringLiteral("INSERT INTO PAS_M (pas_m_id) VALUES ('CLERK')"));
    window->Activate();
    EXPECT_TRUE(window->dxFlowChart1->isHidden());
    EXPECT_FALSE(m0->pas_m->active());
}

// A second connection deletes CLERK's row right after pas_m enters edit, so the write that follows
// fails. The save question is then followed by an error box, two messages in all. The designer
// stays open with its design, and the desktop stays hidden. Once the row is back, the next close
// saves.
TEST_F(DesktopTest, ASaveTheDatabaseRefusesKeepsTheDesignerOpen)
{
    make();
    TFrmDxChart *d = openDesigner();
    dropNode(d, QStringLiteral("04_运费资料"), QPointF(10, 10));
    // another workstation removes the user's row between the read and the write
    auto other = secondConnection();
    m0->pas_m->afterEdit = [&other](DataSet *) { other->execute(QStringLiteral("DELETE FROM PAS_M WHERE pas_m_id = 'CLERK'")); };
    boxes.answerNext(mrYes);
    d->close();
    flushDeletes();
    m0->pas_m->afterEdit = nullptr;
    ASSERT_FALSE(FrmDxChart.isNull());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_FALSE(m0->pas_m->active());
    EXPECT_EQ(d->dxFlowChart1->shapes().size(), 1);   // the design is still there
    EXPECT_TRUE(window->dxFlowChart1->isHidden());     // and nothing half-saved is shown
    // the next try, with the row back, saves
    exec(QStringLiteral("INSERT INTO PAS_M (pas_m_id) VALUES ('CLERK')"));
    boxes.answerNext(mrYes);
    d->close();
    flushDeletes();
    EXPECT_TRUE(FrmDxChart.isNull());
    EXPECT_FALSE(scalar(QStringLiteral("SELECT Cust_DeskTop FROM PAS_M WHERE pas_m_id = 'CLERK'")).isNull());
    EXPECT_EQ(window->dxFlowChart1->shapes().size(), 1);
}

// The designer starts from the stored desktop. Deleting a shape and then answering No leaves the
// stored bytes and the main desktop untouched, still at zoom 100.
TEST_F(DesktopTest, NoSaveLeavesTheDesktopAsItWas)
{
    storeDesktop({QStringLiteral("cur_m"), QStringLiteral("sen_m")});
    make();
    const QByteArray before = scalar(QStringLiteral("SELECT Cust_DeskTop FROM PAS_M WHERE pas_m_id = 'CLERK'")).toByteArray();
    TFrmDxChart *d = openDesigner();
    ASSERT_EQ(d->dxFlowChart1->shapes().size(), 2);   // the designer starts from the desktop
    d->dxFlowChart1->deleteShape(d->dxFlowChart1->shapes().first());
    boxes.answerNext(mrNo);
    d->close();
    flushDeletes();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Cust_DeskTop FROM PAS_M WHERE pas_m_id = 'CLERK'")).toByteArray(), before);
    EXPECT_EQ(window->dxFlowChart1->shapes().size(), 2);
    EXPECT_EQ(window->dxFlowChart1->zoom(), 100);
}

// Opens the designer with MultiSelect added. It places two 100 x 100 rectangles at (10, 10) and
// (300, 10), joined by a line with no source head and a 25 x 25 arrow at its destination. TearDown
// queues No for any save question raised while DesktopTest::TearDown deletes the designer.
class DesignerToolsTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        make();
        d = openDesigner();
        chart = d->dxFlowChart1;
        chart->setOptions(chart->options() | FlowChart::MultiSelect);
        s1 = chart->createShape(QPointF(10, 10), QSizeF(100, 100), fsRectangle);
        s2 = chart->createShape(QPointF(300, 10), QSizeF(100, 100), fsRectangle);
        line = chart->createLine(s1, s2);
        line->setSourceArrow({fatNone, 25, 25, Qt::black});
        line->setDestArrow({fatArrow, 25, 25, Qt::black});
    }
    void TearDown() override
    {
        boxes.answerNext(mrNo);
        DesktopTest::TearDown();
    }
    void selectOnly(std::initializer_list<FlowItem *> items)
    {
        chart->clearSelection();
        for (FlowItem *i : items) chart->select(i, true);
    }
    TFrmDxChart *d = nullptr;
    FlowChart *chart = nullptr;
    FlowShape *s1 = nullptr, *s2 = nullptr;
    FlowLine *line = nullptr;
};

TEST_F(DesignerToolsTest, ShapeTypeEntriesChangeTheOneSelectedShape)
{
    // Entry i of PopShape sets shape type i, and the button then shows image i - 1.
    for (int i = 0; i < 10; ++i) {
        selectOnly({s1});
        entry(d->PopShape, i)->trigger();
        EXPECT_EQ(s1->shapeType(), i) << i;
        EXPECT_EQ(d->BtnShapType->imageIndex(), i - 1);
    }
    // the button applies the last choice again
    s1->setShapeType(fsEllipse);
    // The last entry triggered was index 9, so the button applies type 9, fsPolygon, again.
    d->BtnShapType->click();
    EXPECT_EQ(s1->shapeType(), fsPolygon);
    // with two shapes, or a shape and a line, nothing changes
    selectOnly({s1, s2});
    entry(d->PopShape, 2)->trigger();
    selectOnly({s1, line});
    entry(d->PopShape, 2)->trigger();
    EXPECT_EQ(s1->shapeType(), fsPolygon);
    EXPECT_EQ(s2->shapeType(), fsRectangle);
}

// Whatever the Tag values 0 to 9 say, entry n - 1 gives width n to every selected shape. BtnWidth
// then has Tag n and image n + 8, and clicking the button re-applies that width.
TEST_F(DesignerToolsTest, WidthEntriesGiveOneToTenWhateverTheirTags)
{
    QList<int> tags;
    for (QAction *a : d->PopWidth->actions()) tags << a->property("Tag").toInt();
    EXPECT_EQ(tags, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    selectOnly({s1, s2, line});
    for (int n = 1; n <= 10; ++n) {
        entry(d->PopWidth, n - 1)->trigger();
        EXPECT_EQ(s1->penWidth(), n);
        EXPECT_EQ(s2->penWidth(), n);
        EXPECT_EQ(d->BtnWidth->Tag, n);
        EXPECT_EQ(d->BtnWidth->imageIndex(), n + 8);
    }
    selectOnly({s1});
    s1->setPenWidth(1);
    d->BtnWidth->click();
    EXPECT_EQ(s1->penWidth(), 10);
    EXPECT_EQ(s2->penWidth(), 10);
}

// PopLineType entry k sets style k, with button image k + 19. PopLine entry k sets pen style k,
// with BtnLine Tag k + 1. The selected shape is left alone.
TEST_F(DesignerToolsTest, LineEntriesChangeTheSelectedLines)
{
    selectOnly({line, s1});
    for (int tag = 1; tag <= 4; ++tag) {
        entry(d->PopLineType, tag - 1)->trigger();
        EXPECT_EQ(line->style(), tag - 1);
        EXPECT_EQ(d->BtnLineType->imageIndex(), tag + 18);
    }
    for (int tag = 1; tag <= 3; ++tag) {
        entry(d->PopLine, tag - 1)->trigger();
        EXPECT_EQ(line->penStyle(), tag - 1);
        EXPECT_EQ(d->BtnLine->Tag, tag);
    }
    line->setPenStyle(fpsSolid);
    // BtnLine still has Tag 3 from the loop, so it re-applies pen style 2, fpsDot.
    d->BtnLine->click();
    EXPECT_EQ(line->penStyle(), fpsDot);
    d->BtnLineType->Tag = 9;            // out of range: straight
    d->BtnLineType->click();
    EXPECT_EQ(line->style(), flsStraight);
    EXPECT_EQ(s1->shapeType(), fsRectangle);
}

// Entries before the separator at index 4 set the source head's type, and entries after it set the
// destination head's. Every choice resets both heads to 10 x 10.
TEST_F(DesignerToolsTest, ArrowEntriesSetTypesAndSizes)
{
    struct Case { int index; FlowArrow source, dest; } cases[] = {
        // arrow types: the chosen end's type, and both heads back to 10 x 10
        {2, {fatCircle, 10, 10, Qt::black}, {fatArrow, 10, 10, Qt::black}},
        {8, {fatCircle, 10, 10, Qt::black}, {fatSquare, 10, 10, Qt::black}},
        {5, {fatCircle, 10, 10, Qt::black}, {fatNone, 10, 10, Qt::black}},
        {0, {fatNone, 10, 10, Qt::black}, {fatNone, 10, 10, Qt::black}},
    };
    selectOnly({line});
    for (const Case &c : cases) {
        entry(d->PopArrow, c.index)->trigger();
        EXPECT_EQ(line->sourceArrow(), c.source) << c.index;
        EXPECT_EQ(line->destArrow(), c.dest) << c.index;
    }
    // PopArrowSize entries 0, 2 and 4 make the source head 10, 20 and 30. Entries 6, 8 and 10 make
    // the destination head 10, 20 and 30. Index 5 is the separator.
    struct Size { int index; int source, dest; } sizes[] = {{0, 10, 10}, {2, 20, 10}, {4, 30, 10}, {6, 30, 10}, {8, 30, 20}, {10, 30, 30}};
    for (const Size &c : sizes) {
        entry(d->PopArrowSize, c.index)->trigger();
        EXPECT_EQ(line->sourceArrow().width, c.source) << c.index;
        EXPECT_EQ(line->sourceArrow().height, c.source) << c.index;
        EXPECT_EQ(line->destArrow().width, c.dest) << c.index;
        EXPECT_EQ(line->destArrow().height, c.dest) << c.index;
    }
    EXPECT_TRUE(entry(d->PopArrow, 4)->isSeparator());
    EXPECT_TRUE(entry(d->PopArrowSize, 5)->isSeparator());
}

TEST_F(DesignerToolsTest, TextEntriesPlaceTheTextOfTheSelectedShapes)
{
    // Entries 0, 1 and 2 set the horizontal place to near, centre and far. Entries 4 and 6 set the
    // vertical place to near and far, and 8 centres both. The row {0, near, far} shows that a
    // horizontal entry keeps the vertical place set before it.
    struct Case { int index; int horz, vert; } cases[] = {
        {0, ftpNear, ftpCenter}, {2, ftpFar, ftpCenter}, {1, ftpCenter, ftpCenter}, {4, ftpCenter, ftpNear},
        {6, ftpCenter, ftpFar}, {0, ftpNear, ftpFar}, {8, ftpCenter, ftpCenter},
    };
    selectOnly({s1, s2, line});
    for (const Case &c : cases) {
        entry(d->PopText, c.index)->trigger();
        for (FlowShape *s : {s1, s2}) {
            EXPECT_EQ(s->horzTextPos(), c.horz) << c.index;
            EXPECT_EQ(s->vertTextPos(), c.vert) << c.index;
        }
    }
}

// A swatch only sets pColor. pColorClick then paints the pens of the selected shapes and lines.
// The fill colour goes to the selected shapes' fill and to both arrowheads of selected lines. From
// the dialog, a confirmed colour replaces pColor, a cancelled one keeps the old colour, and either
// way the colour is applied again.
TEST_F(DesignerToolsTest, ColoursGoToShapesLinesAndArrowHeads)
{
    selectOnly({s2, line});
    d->swatches[5]->mouseDown();   // red
    EXPECT_EQ(d->pColor->color(), QColor(255, 0, 0));
    EXPECT_EQ(s2->penColor(), QColor(Qt::black));   // choosing a colour changes nothing yet
    d->pColorClick();
    EXPECT_EQ(s2->penColor(), QColor(255, 0, 0));
    EXPECT_EQ(line->color(), QColor(255, 0, 0));
    EXPECT_EQ(s1->penColor(), QColor(Qt::black));
    d->pBkColor->setColor(QColor(255, 255, 0));
    d->pBkColorClick();
    EXPECT_EQ(s2->bkColor(), QColor(255, 255, 0));
    EXPECT_EQ(line->sourceArrow().color, QColor(255, 255, 0));
    EXPECT_EQ(line->destArrow().color, QColor(255, 255, 0));
    // the dialog: a confirmed colour is taken, and applied either way
    modals.onNext([](QWidget *w) {
        static_cast<QColorDialog *>(w)->setCurrentColor(QColor(0, 128, 0));
        return int(mrOk);
    });
    d->pColorDblClick(d->pColor);
    EXPECT_EQ(d->pColor->color(), QColor(0, 128, 0));
    EXPECT_EQ(s2->penColor(), QColor(0, 128, 0));
    modals.onNext([](QWidget *w) {
        static_cast<QColorDialog *>(w)->setCurrentColor(QColor(1, 2, 3));
        return int(mrCancel);
    });
    s2->setPenColor(Qt::black);
    d->pColorDblClick(d->pColor);
    EXPECT_EQ(d->pColor->color(), QColor(0, 128, 0));
    EXPECT_EQ(s2->penColor(), QColor(0, 128, 0));
    EXPECT_EQ(modals.shownClasses(), (QStringList{"QColorDialog", "QColorDialog"}));
}

// With a line selected, the button asks for text and then for a font; both must be confirmed
// before the text changes, and only the line takes the font. With only shapes selected, a
// confirmed font goes to each of them.
TEST_F(DesignerToolsTest, TheTextButtonWritesOnTheLineOrSetsTheShapesFont)
{
    QFont chosen(QStringLiteral("Noto Serif CJK SC"));
    chosen.setPointSize(16);
    chosen.setBold(true);
    auto answerFont = [&](int result) {
        modals.onNext([chosen, result](QWidget *w) {
            static_cast<QFontDialog *>(w)->setCurrentFont(chosen);
            return result;
        });
    };
    auto answerText = [&](const QString &text, int result) {
        modals.onNext([text, result](QWidget *w) {
            auto *ask = static_cast<QInputDialog *>(w);
            EXPECT_EQ(ask->windowTitle(), QStringLiteral("请输入线条要书写的文字"));
            EXPECT_EQ(ask->labelText(), QStringLiteral("文字:"));
            ask->setTextValue(text);
            return result;
        });
    };
    line->setText(QStringLiteral("旧"));
    selectOnly({s1, line});
    answerText(QStringLiteral("审批"), mrOk);
    answerFont(mrCancel);             // no font: nothing changes
    d->BtnText->click();
    EXPECT_EQ(line->text(), QStringLiteral("旧"));
    answerText(QStringLiteral("审批"), mrOk);
    answerFont(mrOk);
    d->BtnText->click();
    EXPECT_EQ(line->text(), QStringLiteral("审批"));
    EXPECT_TRUE(line->font().bold());
    EXPECT_FALSE(s1->font().bold());  // a line selected: the shapes keep theirs
    answerText(QStringLiteral("不要"), mrCancel);   // the question cancelled keeps the text
    answerFont(mrOk);
    d->BtnText->click();
    EXPECT_EQ(line->text(), QStringLiteral("审批"));
    selectOnly({s1, s2});
    answerFont(mrOk);
    d->BtnText->click();
    EXPECT_TRUE(s1->font().bold());
    EXPECT_TRUE(s2->font().bold());
    EXPECT_EQ(s2->font().pointSize(), 16);
}

} // namespace

#include "desktop_test.moc"
