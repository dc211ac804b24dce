// The report layer: layouts, preparation over real tables, prepared pages and
// their files, PDF output, drawing, the preview control and the designer.

#include "books_fixture.h"

#include <db/dataset.h>
#include <db/errors.h>
#include <report/designer.h>
#include <report/expression.h>
#include <report/preview.h>
#include <report/printing.h>
#include <report/wpdocument.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDataStream>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <cmath>

namespace {

// Decodes a UTF-8 literal into a QString. Every Chinese expectation in these tests goes through
// it, so comparisons do not depend on how the compiler or locale treats narrow literals.
QString u8(const char *s) { return QString::fromUtf8(s); }

// Keeps only the Text items of a page, in the order the page holds them. Lines, rectangles,
// ellipses and pictures are dropped, so expected lists name printed words only.
QStringList pageTexts(const PreparedPage &p)
{
    QStringList l;
    for (const PageItem &it : p.items)
        if (it.kind == PageItem::Text) l << it.text;
    return l;
}

// Joins the texts of every page into one list and loses where one page ends and the next begins.
// Use it where page breaks do not matter; use pageTexts per page where they do.
QStringList allTexts(const PreparedPages &pages)
{
    QStringList l;
    for (const PreparedPage &p : pages.pages()) l << pageTexts(p);
    return l;
}

// Returns the first Text item whose text matches exactly, or nullptr when there is none. The
// pointer points into p.items, so it stays usable only while that page is neither changed nor
// destroyed.
const PageItem *findText(const PreparedPage &p, const QString &text)
{
    for (const PageItem &it : p.items)
        if (it.kind == PageItem::Text && it.text == text) return &it;
    return nullptr;
}

// Counts items of one kind over all pages. The bool comparison adds 1 for a match and 0 otherwise.
int countKind(const PreparedPages &pages, PageItem::Kind kind)
{
    int n = 0;
    for (const PreparedPage &p : pages.pages())
        for (const PageItem &it : p.items) n += it.kind == kind;
    return n;
}

// Page objects of a PDF file ("/Type /Page", not the "/Type /Pages" tree).
int pdfPageCount(const QByteArray &pdf)
{
    // The expression is static, so it is compiled once for all calls. The bytes are read as
    // Latin-1 so that each byte becomes exactly one character and binary streams inside the PDF
    // cannot break the decoding.
    static const QRegularExpression re(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int n = 0;
    auto it = re.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// Returns an empty array when the file cannot be opened. Checks such as startsWith("%PDF") then
// fail cleanly instead of the test crashing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The standard order print: every order on its own page, its lines, their total,
// the grand total and the page numbers.
const char *orderLayout = R"L(# customer order
report version=1 title="客户订单"
page size=A4 margins=10,10,10,10
font family="Noto Sans CJK SC" size=10
band PageHeader height=10
  text 0,0,190,10 "客  户  订  单" font=",16,bold" align=center
band MasterData height=14 link=ord_m newpage=yes
  text 0,0,95,7 "订单编号：[ord_m.ord_m_id]"
  text 95,0,95,7 "下单日期：[ord_m.ord_m_time]" format="yyyy/mm/dd"
  text 0,7,190,7 "第[LINE#]张"
band DetailHeader height=7
  text 0,0,40,7 "产品编号" frame=all
  text 40,0,60,7 "金额([ord_m.cur_id])" frame=all
band DetailData height=7 link=ord_d
  text 0,0,40,7 "[ord_d.pds_id]" frame=all
  text 40,0,30,7 "[ord_d.qty]" format="#,##0.00" align=right
  text 70,0,30,7 "[ord_d.qty * ord_d.price + ord_d.other_outlay|#,##0.00]" align=right
  text 100,0,10,7 "[LINE#]"
band DetailFooter height=8
  text 0,0,100,8 "合计: [SUM(ord_d.qty * ord_d.price + ord_d.other_outlay)|#,##0.00] ([COUNT()]行)"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
band ReportSummary height=8
  text 0,0,190,8 "总计 [SUM(ord_d.qty * ord_d.price + ord_d.other_outlay)|#,##0.00]"
)L";

// Fixture for report tests. It owns the data sets and links a Report refers to, so they outlive
// each prepare, and it fails any test that put up a message box.
class ReportTest : public BooksTest {
protected:
    // The base fixture runs first, so the connection and tables exist before the scripted message
    // service starts recording.
    void SetUp() override
    {
        BooksTest::SetUp();
        messages = std::make_unique<ScriptedMessages>();
    }
    // The teardown checks that no message was shown before that record is thrown away. Links are
    // cleared before data sets because each link holds a pointer to a data set. The clock is reset
    // so a fixed time from one test cannot reach the next.
    void TearDown() override
    {
        // no report operation may ever put up a message box
        EXPECT_TRUE(messages->shown().isEmpty()) << messages->texts().join(QStringLiteral(" | ")).toStdString();
        messages.reset();
        Env::setClock(nullptr);
        links.clear();
        sets.clear();
        BooksTest::TearDown();
    }

    // The data set stays owned by the fixture until teardown or an explicit sets.clear(). The raw
    // pointer returned can be handed to links and reports without transferring ownership. The lock
    // type is set before open.
    DataSet *open(const QString &sql, LockType lock = LockType::BatchOptimistic)
    {
        sets.push_back(std::make_unique<DataSet>(nullptr, conn()));
        DataSet *ds = sets.back().get();
        ds->setLockType(lock);
        ds->setSql(sql);
        ds->open();
        return ds;
    }
    // Links default to walking all records. CurrentRecord limits a link to the row its data set
    // stands on, which is how a window prints only its current document.
    ReportDataLink *link(const QString &name, DataSet *ds, ReportDataLink::Range range = ReportDataLink::AllRecords)
    {
        links.push_back(std::make_unique<ReportDataLink>(name, ds));
        links.back()->setRange(range);
        return links.back().get();
    }

    // Values are put into the SQL text with arg and wrapped in single quotes. Callers pass only
    // literals that contain no quote.
    void addOrder(const char *id, const char *date, const char *cur)
    {
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, ord_m_time, cur_id) VALUES ('%1', '%2', '%3')")
                 .arg(QString::fromUtf8(id), QString::fromUtf8(date), QString::fromUtf8(cur)));
    }
    // A null qty, price or other becomes an unquoted SQL NULL. The customer is quoted only when
    // one is given, so lines without a customer store NULL.
    void addLine(const char *order, const QString &pds, const char *qty, const char *price, const char *other,
                 const char *cus = nullptr)
    {
        // The numbers are put in as they are written, without quotes, so "10.5" reaches the column
        // as a numeric literal.
        auto v = [](const char *s) { return s ? QString::fromLatin1(s) : QStringLiteral("NULL"); };
        exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, price, other_outlay, cus_id) VALUES ('%1', '%2', %3, %4, %5, %6)")
                 .arg(QString::fromLatin1(order), pds, v(qty), v(price), v(other),
                      cus ? QStringLiteral("'%1'").arg(QString::fromLatin1(cus)) : QStringLiteral("NULL")));
    }
    // O1: 2 x 10.5 + 1 = 22, 1000 x 1.25 = 1250, 3 x 0.1 + 0.2 = 0.5  -> 1272.50
    // O2: 4 x 250 = 1000, 1 x 0.3 = 0.3                               -> 1000.30
    void twoOrders()
    {
        // The two currencies appear in the detail header title "金额(...)". This shows that a header
        // reads the master row it stands under.
        addOrder("O1", "2024-03-05 00:00:00", "RMB");
        addOrder("O2", "2024-03-06 00:00:00", "USD");
        addLine("O1", QStringLiteral("P1"), "2", "10.5", "1");
        addLine("O1", QStringLiteral("P2"), "1000", "1.25", "0");
        addLine("O1", QStringLiteral("P3"), "3", "0.1", "0.2");
        addLine("O2", QStringLiteral("P4"), "4", "250", "0");
        addLine("O2", QStringLiteral("P5"), "1", "0.3", "0");
    }

    // The header and lines links of an order window: the lines are read again for
    // every header row, as the windows re-issue their SQL.
    struct OrderSets {
        // m and d are owned by the fixture's sets; head and lines are owned by its links. The
        // struct only groups the pointers and counts how often the lines were read again.
        DataSet *m = nullptr, *d = nullptr;
        ReportDataLink *head = nullptr, *lines = nullptr;
        int refreshes = 0;
    };
    // The lines set first opens with "where 1=2", so it holds no rows until the report asks for a
    // refresh. Each refresh then reads only the lines of the order m stands on. This mirrors a
    // window that issues its detail query again.
    std::unique_ptr<OrderSets> orderSets(ReportDataLink::Range range = ReportDataLink::AllRecords)
    {
        auto s = std::make_unique<OrderSets>();
        s->m = open(QStringLiteral("select * from ORD_M order by ord_m_id"));
        s->d = open(QStringLiteral("select * from ORD_D where 1=2"));
        s->head = link(QStringLiteral("ord_m"), s->m, range);
        s->lines = link(QStringLiteral("ord_d"), s->d);
        // The OrderSets object is on the heap, so its address stays the same after the unique_ptr
        // is returned. The callback may therefore capture the raw pointer for as long as the
        // returned object lives.
        OrderSets *raw = s.get();
        s->lines->onRefresh = [raw](ReportDataLink *) {
            // The set is closed, given the current order id and opened again. The "order by
            // pds_id" keeps the printed product order fixed at P1, P2, P3, and so on.
            raw->d->close();
            raw->d->setSql(QStringLiteral("select * from ORD_D where ord_m_id = '%1' order by pds_id")
                               .arg(raw->m->fieldByName(QStringLiteral("ord_m_id"))->asString()));
            raw->d->open();
            ++raw->refreshes;
        };
        return s;
    }
    // The header link is added before the lines link, which is the same order the master and
    // detail bands name them in.
    void attach(Report &r, const OrderSets &s)
    {
        r.addDataLink(s.head);
        r.addDataLink(s.lines);
    }

    // Created in SetUp and reset in TearDown after it is checked for shown messages.
    std::unique_ptr<ScriptedMessages> messages;
    // Each link refers to a data set in sets, so this vector is cleared first wherever both are
    // cleared.
    std::vector<std::unique_ptr<ReportDataLink>> links;
    // Owns every data set opened through open(), including those reached through OrderSets.
    std::vector<std::unique_ptr<DataSet>> sets;
};

// ---------------------------------------------------------------- preparation

TEST_F(ReportTest, MasterDetailPrintsEachOrderWithItsLinesTotalsAndPageNumbers)
{
    // Five lines over two orders. The totals traced in the helper's comment are the ones the
    // expected pages check.
    twoOrders();
    auto s = orderSets();
    s->m->first();                                  // the window stands on O1; the walk ends on O2
    Report r;
    // The layout error is printed only when loading fails, so a broken layout names its line in
    // the test output.
    ASSERT_TRUE(r.loadFromText(u8(orderLayout))) << r.layoutError().toStdString();
    attach(r, *s);
    // On failure prepare() leaves its reason in errorText, which is streamed into the assertion
    // message.
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    const PreparedPages &pages = r.preparedPages();
    // Two pages because the master band has newpage=yes: each order starts a page of its own.
    ASSERT_EQ(pages.count(), 2);
    // Within the master band, LINE# counts orders, so "第1张" here and "第2张" on page 2. Within the
    // detail band it counts lines, restarting at 1 for each order. P1 prints 2 × 10.5 + 1 = 22.00,
    // and COUNT() gives 3 for this order's three lines.
    const QStringList page1{
        u8("客  户  订  单"), u8("订单编号：O1"), u8("下单日期：2024/03/05"), u8("第1张"), u8("产品编号"), u8("金额(RMB)"),
        u8("P1"), u8("2.00"), u8("22.00"), u8("1"),
        u8("P2"), u8("1,000.00"), u8("1,250.00"), u8("2"),
        u8("P3"), u8("3.00"), u8("0.50"), u8("3"),
        u8("合计: 1,272.50 (3行)"), u8("第1页,共2页")};
    // The report summary prints only after the last order and before that page's footer. Its total
    // is 1,272.50 + 1,000.30 = 2,272.80.
    const QStringList page2{
        u8("客  户  订  单"), u8("订单编号：O2"), u8("下单日期：2024/03/06"), u8("第2张"), u8("产品编号"), u8("金额(USD)"),
        u8("P4"), u8("4.00"), u8("1,000.00"), u8("1"),
        u8("P5"), u8("1.00"), u8("0.30"), u8("2"),
        u8("合计: 1,000.30 (2行)"), u8("总计 2,272.80"), u8("第2页,共2页")};
    EXPECT_EQ(pageTexts(pages.page(0)), page1);
    EXPECT_EQ(pageTexts(pages.page(1)), page2);

    // placement: bands stack from the top margin, the page footer sits on the bottom margin
    const PreparedPage &p = pages.page(0);
    // A4 in millimetres, since all layout and page coordinates are in millimetres.
    EXPECT_EQ(p.paperSize, QSizeF(210, 297));
    const PageItem *title = findText(p, u8("客  户  订  单"));
    const PageItem *first = findText(p, u8("P1"));
    const PageItem *second = findText(p, u8("P2"));
    const PageItem *footer = findText(p, u8("第1页,共2页"));
    ASSERT_TRUE(title && first && second && footer);
    // The page header starts at the 10 mm top margin.
    EXPECT_DOUBLE_EQ(title->rect.top(), 10);
    EXPECT_DOUBLE_EQ(first->rect.top(), 10 + 10 + 14 + 7);      // page header, master row, column titles
    EXPECT_DOUBLE_EQ(second->rect.top() - first->rect.top(), 7);
    // The page footer is placed from the bottom: 297 paper − 10 margin − 8 footer height = 279.
    EXPECT_DOUBLE_EQ(footer->rect.top(), 297 - 10 - 8);
    EXPECT_NEAR(first->rect.left(), 10, 1.0);                   // on the left margin, inside its frame
    // font=",16,bold" keeps the report's family and overrides only the size and weight.
    EXPECT_EQ(title->font().pointSize, 16);
    EXPECT_TRUE(title->font().bold);
    EXPECT_EQ(title->flags & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    EXPECT_EQ(first->font().family, u8("Noto Sans CJK SC"));
    // each framed cell is one item, its text with its four frame sides: 2 column titles + 3 product cells
    int framed = 0, lines = 0;
    for (const PageItem &it : p.items) {
        lines += it.kind == PageItem::Line;
        framed += it.kind == PageItem::Text && it.frame == PageItem::FrameAll;
    }
    EXPECT_EQ(framed, 2 + 3);
    EXPECT_EQ(lines, 0);
    // The cell is the object rectangle moved to the page: the left margin of 10, and a top of 10 +
    // 10 + 14 + 7 = 41, with the object's size of 40 × 7.
    EXPECT_EQ(first->cell, QRectF(10, 41, 40, 7));              // the frame lies on the cell, the text inside it
    EXPECT_TRUE(first->cell.contains(first->rect));
    // No linewidth is given in the layout, so the frame takes its default pen width.
    EXPECT_EQ(first->penWidth, 0.2);
    EXPECT_TRUE(findText(p, u8("2.00"))->cell.isNull());        // an unframed text has no cell
    EXPECT_EQ(findText(p, u8("2.00"))->frame, 0);

    // the lines were read once for every order: the page count is filled in after the
    // one pass, as only the page numbers go with it; the window's row is kept
    EXPECT_EQ(s->refreshes, 2);
    // After preparation the master set is back on the row it stood on before. A window's current
    // record is therefore not moved by printing.
    EXPECT_EQ(s->m->fieldByName(QStringLiteral("ord_m_id"))->asString(), QStringLiteral("O1"));
}

// Checks that the report walks the data a second time only when a row value is printed in the same
// text as TOTALPAGES. A footer of page numbers alone is filled in after the single pass.
TEST_F(ReportTest, APageCountPrintedWithTheRowsValuesTakesASecondPass)
{
    twoOrders();
    struct Case {
        const char *footer;
        int refreshes;
        QStringList footers;
    } cases[] = {
        // the count beside a row's value (the order the data set stands on as the page
        // ends: the next order, then the window's own row again): the second pass knows
        // the count as it prints the row
        {"[ord_m.ord_m_id] [PAGE#]/[TOTALPAGES]", 4, {QStringLiteral("O2 1/2"), QStringLiteral("O1 2/2")}},
        {"[IIF(PAGE# = TOTALPAGES, '末页', '续')]", 2, {u8("续"), u8("末页")}},
        {"[PAGE#]", 2, {QStringLiteral("1"), QStringLiteral("2")}},
    };
    // Each case builds fresh sets and a fresh report, so refreshes counts only that case's
    // preparation.
    for (const Case &c : cases) {
        auto s = orderSets();
        QString layout = u8(orderLayout);
        // Only the page footer text changes. The rest of the order layout stays as in the first
        // test, so there are still two pages.
        layout.replace(u8("第[PAGE#]页,共[TOTALPAGES]页"), u8(c.footer));
        Report r;
        ASSERT_TRUE(r.loadFromText(layout)) << r.layoutError().toStdString();
        attach(r, *s);
        ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
        ASSERT_EQ(r.preparedPages().count(), 2) << c.footer;
        for (int pg = 0; pg < 2; ++pg)
            EXPECT_EQ(pageTexts(r.preparedPages().page(pg)).last(), c.footers[pg]) << c.footer;
        // The lines are read once per order per pass. Two orders over two passes gives 4
        // refreshes; one pass gives 2.
        EXPECT_EQ(s->refreshes, c.refreshes) << c.footer;
    }
}

TEST_F(ReportTest, AFramedCellWithoutTextKeepsItsFrameAndFill)
{
    // name1 is NULL, so the first two objects print no text. Only their frames and fill remain.
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('KG', NULL, 1)"));
    DataSet *uni = open(QStringLiteral("select * from UNI"));
    Report r;
    ASSERT_TRUE(r.loadFromText(QStringLiteral("report version=1\npage size=A4 margins=10,10,10,10\nband MasterData height=6 link=uni\n"
                                              "  text 0,0,30,6 \"[uni.name1]\" frame=all fill=#ffff00 linewidth=0.3\n"
                                              "  text 30,0,30,6 \"[uni.name1]\" frame=left,bottom\n"
                                              "  text 60,0,30,6 \"[uni.uni_id]\" frame=left,bottom fill=#00ff00\n")));
    r.addDataLink(link(QStringLiteral("uni"), uni));
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    const QVector<PageItem> &items = r.preparedPages().page(0).items;
    // Item count 1 + 2 + 1 = 4. The empty cell framed all round becomes one rectangle, the empty
    // cell framed on two sides becomes two lines, and the cell with "KG" becomes one Text item
    // that carries its own frame.
    ASSERT_EQ(items.size(), 1 + 2 + 1);
    // framed all round: one rectangle with the fill and the frame's width
    EXPECT_EQ(items[0].kind, PageItem::Rect);
    // The band sits at the page margins (10, 10), and the object lies at 0,0 with size 30 × 6.
    EXPECT_EQ(items[0].rect, QRectF(10, 10, 30, 6));
    EXPECT_EQ(items[0].fill, QColor(Qt::yellow));
    EXPECT_EQ(items[0].penWidth, 0.3);
    EXPECT_EQ(items[0].color, QColor(Qt::black));
    // framed on two sides: the two lines
    EXPECT_EQ(items[1].kind, PageItem::Line);
    // The second object starts at x 10 + 30 = 40. Its left side runs the band's 6 mm height, from
    // 10 to 16.
    EXPECT_EQ(items[1].line(), QLineF(40, 10, 40, 16));
    EXPECT_EQ(items[2].kind, PageItem::Line);
    // The bottom side runs along y 16 across the object's 30 mm width, from 40 to 70.
    EXPECT_EQ(items[2].line(), QLineF(40, 16, 70, 16));
    // with text: one item holds the fill, the text and the two sides
    EXPECT_EQ(items[3].kind, PageItem::Text);
    EXPECT_EQ(items[3].text, QStringLiteral("KG"));
    EXPECT_EQ(items[3].cell, QRectF(70, 10, 30, 6));
    EXPECT_EQ(items[3].frame, PageItem::FrameLeft | PageItem::FrameBottom);
    EXPECT_EQ(items[3].fill, QColor(Qt::green));
}

// With the header link limited to the current record, only the order the window stands on is
// printed. Its lines are read once, and the window's row is left where it was.
TEST_F(ReportTest, CurrentRecordRangePrintsOnlyTheRowTheWindowStandsOn)
{
    twoOrders();
    struct Case {
        int recNo;
        const char *order, *date, *total;
        QStringList products;
    } cases[] = {
        {1, "O1", "2024/03/05", "1,272.50", {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}},
        {2, "O2", "2024/03/06", "1,000.30", {QStringLiteral("P4"), QStringLiteral("P5")}},
    };
    // Each case opens its own sets so the record number can be set before the report is built.
    for (const Case &c : cases) {
        auto s = orderSets(ReportDataLink::CurrentRecord);
        // Record numbers count from 1 here: 1 selects O1 and 2 selects O2, as the cases show.
        s->m->setRecNo(c.recNo);
        Report r;
        ASSERT_TRUE(r.loadFromText(u8(orderLayout)));
        attach(r, *s);
        ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
        // A single order gives a single page, so the footer reads "第1页,共1页" (page 1 of 1).
        ASSERT_EQ(r.preparedPages().count(), 1) << c.order;
        const QStringList texts = pageTexts(r.preparedPages().page(0));
        EXPECT_TRUE(texts.contains(u8("订单编号：") + QString::fromLatin1(c.order))) << c.order;
        EXPECT_TRUE(texts.contains(u8("下单日期：") + QString::fromLatin1(c.date))) << c.order;
        EXPECT_TRUE(texts.contains(u8("总计 ") + QString::fromLatin1(c.total))) << c.order;
        EXPECT_TRUE(texts.contains(u8("第1页,共1页"))) << c.order;
        QStringList products;
        for (const QString &t : texts)
            if (QRegularExpression(QStringLiteral("^P\\d$")).match(t).hasMatch()) products << t;
        EXPECT_EQ(products, c.products) << c.order;
        // No other order's number may appear on the page.
        for (const Case &other : cases)
            if (other.order != c.order) {
                EXPECT_FALSE(texts.contains(u8("订单编号：") + QString::fromLatin1(other.order)));
            }
        EXPECT_EQ(s->m->recNo(), c.recNo);
        EXPECT_EQ(s->refreshes, 1);                             // one order, one pass
    }
}

// Rows of one long order are broken over pages. The page sum is checked against the rows each page
// holds, and the column titles are repeated on every page that has rows.
TEST_F(ReportTest, RowsBreakOntoNewPagesWithRepeatedTitlesPageSumsAndTotals)
{
    const char *layout = R"L(report version=1
page size=A5 margins=10,10,10,10
band PageHeader height=10
  text 0,0,128,10 "出货明细"
band MasterData height=10 link=ord_m
  text 0,0,128,10 "单号 [ord_m.ord_m_id]"
band DetailHeader height=6 repeat=yes
  text 0,0,60,6 "产品编号"
band DetailData height=6 link=ord_d
  text 0,0,60,6 "[ord_d.pds_id]"
band DetailFooter height=8
  text 0,0,128,8 "合计 [SUM(ord_d.qty)|0]"
band PageFooter height=8
  text 0,0,64,8 "[PAGE#]/[TOTALPAGES]"
  text 64,0,64,8 "本页 [SUM(ord_d.qty)|0]"
)L";
    // A5 is 210 mm high; the page footer's room starts at 210 - 10 - 8 = 192.
    // Page 1: rows start below header, order and titles at 10 + 10 + 10 + 6 = 36, so (192 - 36) / 6 = 26 rows.
    // Later pages: below header and titles at 10 + 10 + 6 = 26, so (192 - 26) / 6 = 27.67, 27 rows.
    // The 8 mm total follows the last row where it ends by 184, else it takes a page of its own.
    const double footerTop = 192;
    // rowsPerPage lists the number of line rows expected on each page. A 0 is a page that holds
    // only the total.
    struct Case { int lines; QVector<int> rowsPerPage; } cases[] = {
        {1, {1}},            // ends at 42
        {26, {26, 0}},       // page 1 full to 192: the total alone on page 2
        {27, {26, 1}},
        {45, {26, 19}},      // page 2 ends at 26 + 114 = 140
        {53, {26, 27, 0}},   // page 2 ends at 26 + 162 = 188: no room for the total
    };
    // The books are reset for each case, so the lines of one case do not add to the next.
    for (const Case &c : cases) {
        const int n = c.lines;
        const QVector<int> &rowsPerPage = c.rowsPerPage;
        testing_support::resetBooks(conn());
        addOrder("O1", "2024-03-05 00:00:00", "RMB");
        for (int i = 1; i <= n; ++i)
            addLine("O1", QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')), QByteArray::number(i).constData(), "1", "0");

        auto s = orderSets();
        Report r;
        ASSERT_TRUE(r.loadFromText(u8(layout))) << r.layoutError().toStdString();
        attach(r, *s);
        ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
        const PreparedPages &pages = r.preparedPages();
        ASSERT_EQ(pages.count(), rowsPerPage.size()) << n << " lines";
        int next = 1;
        for (int pg = 0; pg < pages.count(); ++pg) {
            const QStringList texts = pageTexts(pages.page(pg));
            QStringList rows;
            // Since a line's quantity equals its number, the page sum is rebuilt from the printed
            // labels. For example, page 1 of 27 lines holds L01 to L26, giving 26·27/2 = 351.
            int pageSum = 0;
            for (const QString &t : texts)
                if (t.startsWith(QLatin1Char('L'))) {
                    rows << t;
                    pageSum += t.mid(1).toInt();
                }
            EXPECT_EQ(rows.size(), rowsPerPage[pg]) << n << " lines, page " << pg + 1;
            for (const QString &t : rows) EXPECT_EQ(t, QStringLiteral("L%1").arg(next++, 2, 10, QLatin1Char('0')));
            // Every page prints its own number over the final page count.
            EXPECT_TRUE(texts.contains(QStringLiteral("%1/%2").arg(pg + 1).arg(pages.count()))) << n << " lines, page " << pg + 1;
            EXPECT_TRUE(texts.contains(u8("本页 %1").arg(pageSum))) << n << " lines, page " << pg + 1;
            EXPECT_EQ(texts.count(u8("出货明细")), 1);
            // column titles head every page that holds rows
            EXPECT_EQ(texts.count(u8("产品编号")), rowsPerPage[pg] > 0 ? 1 : 0) << n << " lines, page " << pg + 1;
            // The order total appears once, on the last page only. This includes cases where that
            // page holds nothing else.
            EXPECT_EQ(texts.count(u8("合计 %1").arg(n * (n + 1) / 2)), pg == pages.count() - 1 ? 1 : 0);
            // nothing but the page footer reaches into the page footer's room
            for (const PageItem &it : pages.page(pg).items) {
                // Items that start at or below the footer's top are the footer's own texts and are
                // skipped. The 1e-9 absorbs floating-point error in the sums of band heights.
                if (it.rect.top() >= footerTop - 1e-9) continue;
                EXPECT_LE(it.rect.bottom(), footerTop + 1e-9) << it.text.toStdString() << " on page " << pg + 1;
            }
        }
        // next was advanced once per printed row, so n + 1 means every line appeared exactly once
        // and in order.
        EXPECT_EQ(next, n + 1) << "every line printed once";
        // The report's links and sets are released before the next case opens new ones on the
        // reset tables.
        links.clear();
        sets.clear();
    }
}

// ---------------------------------------------------------------- sub-detail rows

// Receipts, their lines (one per shipment) and the part payments of each line: the
// third link is read again under each line, as a window re-reads it when its line
// cursor moves.
class SubDetailTest : public ReportTest {
protected:
    // R1 has lines S1 (1000) and S2 (50); R2 has S3 (70). Payments are keyed by both receipt and
    // shipment. The R9/S1 payment has no receipt, so it must not show up under R1's S1.
    void SetUp() override
    {
        ReportTest::SetUp();
        exec(QStringLiteral("INSERT INTO AR_M (ar_m_id) VALUES ('R1'), ('R2')"));
        exec(QStringLiteral("INSERT INTO AR_D (ar_m_id, i_o_m_id, amount) VALUES ('R1', 'S1', 1000), ('R1', 'S2', 50), ('R2', 'S3', 70)"));
        exec(QStringLiteral("INSERT INTO AR_D1 (ar_m_id, i_o_m_id, ar_d1_pay) VALUES "
                            "('R1', 'S1', 300), ('R1', 'S1', 200.5), ('R2', 'S3', 70), ('R9', 'S1', 999)"));
        // The detail and sub-detail sets start empty. The refresh callbacks fill them for each
        // parent row.
        m = open(QStringLiteral("select * from AR_M order by ar_m_id"));
        d = open(QStringLiteral("select * from AR_D where 1=2"));
        p = open(QStringLiteral("select * from AR_D1 where 1=2"));
        link(QStringLiteral("ar_m"), m);
        // The lines follow the receipt m stands on, in shipment order.
        link(QStringLiteral("ar_d"), d)->onRefresh = [this](ReportDataLink *) {
            reopen(d, QStringLiteral("select * from AR_D where ar_m_id = '%1' order by i_o_m_id").arg(text(m, "ar_m_id")));
        };
        // subRefreshes counts one re-read per detail row. The query filters on both keys, so a
        // shipment code shared across receipts does not mix their payments.
        link(QStringLiteral("ar_d1"), p)->onRefresh = [this](ReportDataLink *) {
            ++subRefreshes;
            reopen(p, QStringLiteral("select * from AR_D1 where ar_m_id = '%1' and i_o_m_id = '%2' order by row_key")
                          .arg(text(d, "ar_m_id"), text(d, "i_o_m_id")));
        };
    }
    // Returns an empty string on an empty set. A refresh under an empty parent then queries for ''
    // and gets no rows.
    static QString text(DataSet *ds, const char *f) { return ds->isEmpty() ? QString() : ds->fieldByName(QLatin1String(f))->asString(); }
    // Closes the set, replaces its SQL and opens it again, so the next walk sees only the rows of
    // the new query.
    static void reopen(DataSet *ds, const QString &sql)
    {
        ds->close();
        ds->setSql(sql);
        ds->open();
    }
    // Adds the links in creation order: ar_m, ar_d, ar_d1.
    void attachAll(Report &r)
    {
        for (const auto &l : links) r.addDataLink(l.get());
    }
    // Set in SetUp and owned by the fixture's sets, so they live until teardown.
    DataSet *m = nullptr, *d = nullptr, *p = nullptr;
    int subRefreshes = 0;
};

// Prints three levels: receipts, their lines and the part payments of each line. Each payment
// group is numbered from 1 and summed under its own line.
TEST_F(SubDetailTest, EachDetailRowPrintsItsOwnRowsWithTheirNumbersAndSums)
{
    const char *layout = R"L(report version=1
band MasterData height=6 link=ar_m
  text 0,0,50,6 "收款 [ar_m.ar_m_id]"
band DetailData height=6 link=ar_d
  text 0,0,30,6 "[LINE#]. [ar_d.i_o_m_id]"
  text 30,0,30,6 "[ar_d.amount|#,##0.00]"
band SubDetailHeader height=6
  text 60,0,30,6 "冲帐"
band SubDetailData height=5 link=ar_d1
  text 60,0,30,5 "[LINE#]) [ar_d1.ar_d1_pay|#,##0.00]"
band SubDetailFooter height=6
  text 60,0,60,6 "小计 [SUM(ar_d1.ar_d1_pay)|#,##0.00] [COUNT()]笔"
band DetailFooter height=6
  text 0,0,90,6 "应收 [SUM(ar_d.amount)|#,##0.00] 已收 [SUM(ar_d1.ar_d1_pay)|#,##0.00]"
band ReportSummary height=6
  text 0,0,90,6 "共 [COUNT(ar_d1.ar_d1_pay)] 笔 [SUM(ar_d1.ar_d1_pay)|#,##0.00]"
)L";
    Report r;
    ASSERT_TRUE(r.loadFromText(u8(layout))) << r.layoutError().toStdString();
    attachAll(r);
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    // Everything fits on one page because the layout gives no page size of its own.
    ASSERT_EQ(r.preparedPages().count(), 1);
    // under each line its own payments, numbered from 1 and summed per line; a line
    // without payments shows its header and footer over nothing
    EXPECT_EQ(pageTexts(r.preparedPages().page(0)),
              QStringList({u8("收款 R1"),
                           u8("1. S1"), u8("1,000.00"), u8("冲帐"), u8("1) 300.00"), u8("2) 200.50"), u8("小计 500.50 2笔"),
                           u8("2. S2"), u8("50.00"), u8("冲帐"), u8("小计 0.00 0笔"),
                           u8("应收 1,050.00 已收 500.50"),
                           u8("收款 R2"),
                           u8("1. S3"), u8("70.00"), u8("冲帐"), u8("1) 70.00"), u8("小计 70.00 1笔"),
                           u8("应收 70.00 已收 70.00"),
                           u8("共 3 笔 570.50")}));
    // One sub-detail read per detail row: S1, S2 and S3.
    EXPECT_EQ(subRefreshes, 3);
    // rows stack under their line
    const PreparedPage &pg = r.preparedPages().page(0);
    const PageItem *line = findText(pg, u8("1. S1"));
    const PageItem *second = findText(pg, u8("2) 200.50"));
    ASSERT_TRUE(line && second);
    // The gap from the line to its second payment is the line band (6), plus the sub-detail header
    // (6), plus the first payment row (5).
    EXPECT_DOUBLE_EQ(second->rect.top() - line->rect.top(), 6 + 6 + 5);

    // without a master band the detail band walks its link alone, the rows still under it
    const char *alone = R"L(report version=1
band DetailData height=6 link=ar_d
  text 0,0,30,6 "[ar_d.i_o_m_id]"
band SubDetailData height=5 link=ar_d1
  text 60,0,30,5 "[LINE#]:[ar_d1.ar_d1_pay|0.0]"
band DetailFooter height=6
  text 0,0,90,6 "[COUNT()] [SUM(ar_d1.ar_d1_pay)|0.0]"
)L";
    // The detail set is loaded by hand for R1 because the second report has no master band to
    // drive it.
    m->first();
    reopen(d, QStringLiteral("select * from AR_D where ar_m_id = 'R1' order by i_o_m_id"));
    Report r2;
    ASSERT_TRUE(r2.loadFromText(u8(alone))) << r2.layoutError().toStdString();
    // links[1] is ar_d and links[2] is ar_d1, in the order SetUp created them.
    r2.addDataLink(links[1].get());
    r2.addDataLink(links[2].get());
    // With the refresh removed, the detail set keeps the R1 rows loaded above instead of being
    // read again from m.
    links[1]->onRefresh = nullptr;
    ASSERT_TRUE(r2.prepare()) << r2.errorText().toStdString();
    // The footer's sum is R1's payments under S1, 300 + 200.5 = 500.5. S2 has no payments, so
    // nothing prints beneath it.
    EXPECT_EQ(allTexts(r2.preparedPages()), QStringList({u8("S1"), u8("1:300.0"), u8("2:200.5"), u8("S2"), u8("2 500.5")}));
}

TEST_F(SubDetailTest, RowsContinuingOnANewPageRepeatTheirHeader)
{
    // Adds 40 payments of 1 to 40 under R2/S3, after the existing payment of 70. That gives 41
    // payment rows.
    for (int i = 0; i < 40; ++i)
        exec(QStringLiteral("INSERT INTO AR_D1 (ar_m_id, i_o_m_id, ar_d1_pay) VALUES ('R2', 'S3', %1)").arg(i + 1));
    const char *layout = R"L(report version=1
page width=100 height=100 margins=10,10,10,10
band MasterData height=10 link=ar_m
  text 0,0,50,10 "[ar_m.ar_m_id]"
band DetailData height=10 link=ar_d
  text 0,0,30,10 "[ar_d.i_o_m_id]"
band SubDetailHeader height=10 repeat=yes
  text 30,0,30,10 "冲帐金额"
band SubDetailData height=10 link=ar_d1
  text 30,0,30,10 "[ar_d1.ar_d1_pay|0]"
band PageFooter height=10
  text 0,0,80,10 "本页 [SUM(ar_d1.ar_d1_pay)|0]"
)L";
    m->last();  // only R2: the range is the current receipt
    links[0]->setRange(ReportDataLink::CurrentRecord);
    Report r;
    ASSERT_TRUE(r.loadFromText(u8(layout))) << r.layoutError().toStdString();
    attachAll(r);
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    // 70 mm of body: page 1 holds receipt, line, header and 4 rows; later pages the header and 6 rows
    const PreparedPages &pages = r.preparedPages();
    // Body height is 100 − 10 − 10 − 10 (footer) = 70. Page 1 holds receipt, line and header (30)
    // plus 4 rows. Each later page holds the header plus 6 rows. 4 + 6·6 = 40 rows fill seven
    // pages, and the 41st row needs an eighth.
    ASSERT_EQ(pages.count(), 8);
    QStringList all;
    for (int i = 0; i < pages.count(); ++i) {
        const QStringList t = pageTexts(pages.page(i));
        EXPECT_EQ(t.count(u8("冲帐金额")), 1) << "page " << i + 1;
        int sum = 0;
        // toInt gives 0 for every non-numeric text, so only the payment cells add to the sum.
        for (const QString &x : t) sum += x.toInt();
        EXPECT_TRUE(t.contains(u8("本页 %1").arg(sum))) << "page " << i + 1;
        all << t;
    }
    QStringList paid;
    for (const QString &x : all)
        if (!x.isEmpty() && x[0].isDigit()) paid << x;
    // The original 70 comes first, then 1 to 40, in the row_key order the sub-detail query sorts
    // by.
    QStringList expected{QStringLiteral("70")};
    for (int i = 1; i <= 40; ++i) expected << QString::number(i);
    EXPECT_EQ(paid, expected);
}

// Sub-detail bands are refused without their detail band, without a link of their own, or with a
// link that repeats the detail or master link. That last check ignores case.
TEST_F(SubDetailTest, SubDetailBandsNeedTheirDetailBandAndALinkOfTheirOwn)
{
    struct Case { const char *layout, *error; } cases[] = {
        {"report version=1\nband SubDetailData height=5 link=ar_d1", "第 2 行：SubDetailData 区段需要一个 DetailData 区段"},
        {"report version=1\nband DetailData height=5 link=ar_d\nband SubDetailData height=5", "第 3 行：SubDetailData 区段需要 link="},
        {"report version=1\nband DetailData height=5 link=ar_d\nband SubDetailFooter height=5", "第 3 行：SubDetailFooter 区段需要一个 SubDetailData 区段"},
        {"report version=1\nband DetailData height=5 link=ar_d\nband SubDetailHeader height=5", "第 3 行：SubDetailHeader 区段需要一个 SubDetailData 区段"},
        {"report version=1\nband DetailData height=5 link=ar_d\nband SubDetailData height=5 link=AR_D", "子明细链接必须与明细链接及主链接不同"},
        {"report version=1\nband MasterData height=5 link=ar_m\nband DetailData height=5 link=ar_d\nband SubDetailData height=5 link=ar_m",
         "子明细链接必须与明细链接及主链接不同"},
        {"report version=1\nband DetailData height=5 link=ar_d\nband SubDetailData height=5 link=ar_d1\n  text 0,0,5,5 \"[SUM(ar_d1.ar_d1_pay)]\"",
         "SUM 与 COUNT 只能放在页脚区段、页尾与总计中"},
        {"report version=1\nband DetailData height=5 link=ar_d\nband SubDetailFooter height=5 link=ar_d1", "只有 MasterData、DetailData 与 SubDetailData 区段可以给出 link="},
        {"report version=1\nband DetailData height=5 link=ar_d\nband SubDetailData height=5 link=ar_d1 repeat=yes", "区段可以给出 repeat="},
    };
    for (const Case &c : cases) {
        Report r;
        // A refused layout must both fail to load and name its reason. The reason is matched as a
        // substring so the line prefix may vary.
        EXPECT_FALSE(r.loadFromText(u8(c.layout))) << c.layout;
        EXPECT_TRUE(r.layoutError().contains(u8(c.error))) << c.layout << "\n -> " << r.layoutError().toStdString();
    }
    // a sound one writes back and reads back equal, its header repeating
    QString error;
    // A valid sub-detail layout, with repeat=yes on its header, used for the round trip below.
    const auto l = ReportLayout::parse(u8("report version=1\nband DetailData height=5 link=ar_d\nband SubDetailHeader height=4 repeat=yes\n"
                                          "band SubDetailData height=5 link=ar_d1\nband SubDetailFooter height=3\n"),
                                       &error);
    ASSERT_TRUE(l.has_value()) << error.toStdString();
    EXPECT_TRUE(l->band(BandKind::SubDetailHeader)->repeat);
    const auto back = ReportLayout::parse(l->toText(), &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    // Writing with toText and parsing again must give an equal layout, repeat flag included.
    EXPECT_EQ(*back, *l);
    EXPECT_TRUE(allBandKinds().contains(BandKind::SubDetailData));
}

// A stretching memo is printed whole over several pages. The text below it moves down to just
// after its last line.
TEST_F(ReportTest, AStretchingTextPrintsEveryLineOverPagesAndPushesDownWhatLiesBelowIt)
{
    const char *layout = R"L(report version=1
page size=A5 margins=10,10,10,10
band MasterData height=20 link=m
  text 0,0,128,8 "标题 [LINE#]"
  text 0,8,128,6 "[m.memo]" stretch=yes
  text 0,15,128,5 "尾 [LINE#]"
band PageFooter height=8
  text 0,0,128,8 "[PAGE#]/[TOTALPAGES]"
)L";
    // The page footer's room on A5 starts at 210 − 10 − 8 = 192.
    const double footerTop = 192;
    QStringList lines;
    // Sixty numbered lines with zero-padded numbers, so the check against printed text compares in
    // order.
    for (int i = 1; i <= 60; ++i) lines << u8("第%1行").arg(i, 2, 10, QLatin1Char('0'));
    // a line far wider than the text's 128 mm, broken after its blanks
    const QString wide = QStringLiteral("word ").repeated(80).trimmed();
    lines << wide;
    // The lines are joined with CR LF, so the memo holds Windows line breaks that must each start
    // a printed line.
    exec(QStringLiteral("INSERT INTO TRACK_ORD (memo) VALUES ('%1')").arg(lines.join(QStringLiteral("\r\n"))));
    // a short one: nothing grows
    exec(QStringLiteral("INSERT INTO TRACK_ORD (memo) VALUES ('短')"));
    // Ordered by row_key, so the long memo is the first master row and "短" the second.
    DataSet *m = open(QStringLiteral("select * from TRACK_ORD order by row_key"));
    Report r;
    ASSERT_TRUE(r.loadFromText(u8(layout))) << r.layoutError().toStdString();
    r.addDataLink(link(QStringLiteral("m"), m));
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    const PreparedPages &pages = r.preparedPages();
    ASSERT_GE(pages.count(), 2);
    QStringList printed, wrapped;
    const PageItem *lastLine = nullptr;
    int lastLinePage = -1;
    for (int pg = 0; pg < pages.count(); ++pg) {
        EXPECT_TRUE(pageTexts(pages.page(pg)).contains(QStringLiteral("%1/%2").arg(pg + 1).arg(pages.count())));
        for (const PageItem &it : pages.page(pg).items) {
            if (it.kind != PageItem::Text) continue;
            // Any text that starts above the footer's top must also end above it, so no memo line
            // spills into the footer.
            if (it.rect.top() < footerTop - 1e-9) { EXPECT_LE(it.rect.bottom(), footerTop + 1e-9) << it.text.toStdString(); }
            if (it.text.startsWith(u8("第"))) printed << it.text;
            if (it.text.startsWith(QStringLiteral("word"))) {
                wrapped << it.text;
                // each piece fits the text's width
                EXPECT_LE(it.rect.width(), 128.0);
            }
            // Tracks the last memo piece printed, and the page it is on, to place the text below
            // the memo.
            if (it.text.startsWith(u8("第")) || it.text.startsWith(QStringLiteral("word"))) {
                lastLine = &it;
                lastLinePage = pg;
            }
        }
    }
    // The sixty lines print in order and once each, over however many pages they need.
    EXPECT_EQ(printed, lines.mid(0, 60));
    ASSERT_GT(wrapped.size(), 1);
    // Joined in print order, the pieces rebuild the wide line, so no word is lost or cut in the
    // middle.
    EXPECT_EQ(wrapped.join(QString()).trimmed(), wide);
    for (const QString &piece : wrapped) EXPECT_FALSE(piece.trimmed().contains(QStringLiteral("  ")));
    // the text below follows the last line, on its page; the next row starts after it
    ASSERT_NE(lastLine, nullptr);
    const PageItem *tail = nullptr, *nextTitle = nullptr, *shortTail = nullptr, *shortText = nullptr;
    int nextTitlePage = -1;
    for (const PageItem &it : pages.page(lastLinePage).items)
        if (it.text.startsWith(u8("尾 1"))) tail = &it;
    for (int pg = lastLinePage; pg < pages.count(); ++pg)
        for (const PageItem &it : pages.page(pg).items) {
            if (it.text.startsWith(u8("标题 2"))) {
                nextTitle = &it;
                nextTitlePage = pg;
            }
            if (it.text.startsWith(u8("尾 2"))) shortTail = &it;
            if (it.text == u8("短")) shortText = &it;
        }
    ASSERT_NE(tail, nullptr);
    // In the layout the tail sits at 15, which is 1 mm below the stretch text's bottom at 8 + 6 =
    // 14. That 1 mm gap is kept after the text grows.
    EXPECT_NEAR(tail->rect.top(), lastLine->rect.bottom() + 1, 1e-6);
    ASSERT_NE(nextTitle, nullptr);
    // the next row right after the band's end, or at the top of the next page when it has no room left
    if (nextTitlePage == lastLinePage) EXPECT_NEAR(nextTitle->rect.top(), lastLine->rect.bottom() + 6, 1e-6);
    else EXPECT_GT(lastLine->rect.bottom() + 6 + 20, footerTop);
    // a text that fits its box leaves the band as laid out
    ASSERT_NE(shortText, nullptr);
    ASSERT_NE(shortTail, nullptr);
    // A memo that fits its box leaves the band unchanged, with the text at +8 and the tail at +15
    // from the row's title.
    EXPECT_NEAR(shortTail->rect.top(), nextTitle->rect.top() + 15, 1e-6);
    EXPECT_NEAR(shortText->rect.top(), nextTitle->rect.top() + 8, 1e-6);
    EXPECT_EQ(pageTexts(pages.page(0)).count(u8("标题 1")), 1);
}

// Orders are not inserted here. Grouping runs over ORD_D alone, by customer, then by order.
TEST_F(ReportTest, GroupsNestAndTheirFootersShowTheGroupsOwnValuesAndSums)
{
    addLine("O1", QStringLiteral("P1"), "1", "1", "0", "C1");
    addLine("O1", QStringLiteral("P2"), "2", "1", "0", "C1");
    addLine("O2", QStringLiteral("P3"), "4", "1", "0", "C1");
    addLine("O3", QStringLiteral("P4"), "8", "1", "0", "C2");
    addLine("O3", QStringLiteral("P5"), "16", "1", "0", "C2");
    // The sort order matches the group nesting; groups break when a condition value changes
    // between rows.
    DataSet *d = open(QStringLiteral("select * from ORD_D order by cus_id, ord_m_id, pds_id"));
    // The set is put on row 3 so the check after preparation shows the walk returns to it.
    d->setRecNo(3);
    Report r;
    // The first condition is a bare field name and the second is bracketed. Both forms are read as
    // the field's value.
    ASSERT_TRUE(r.loadFromText(u8(R"L(report version=1
band GroupHeader height=6 condition="ord_d.cus_id"
  text 0,0,100,6 "客户 [ord_d.cus_id]"
band GroupHeader height=6 condition="[ord_d.ord_m_id]"
  text 0,0,100,6 "订单 [ord_d.ord_m_id]"
band MasterData height=6 link=ord_d
  text 0,0,100,6 "[ord_d.pds_id] [ord_d.qty|0]"
band GroupFooter height=6
  text 0,0,100,6 "订单 [ord_d.ord_m_id] 小计 [SUM(ord_d.qty)|0] / [COUNT()]"
band GroupFooter height=6
  text 0,0,100,6 "客户 [ord_d.cus_id] 合计 [SUM(ord_d.qty)|0]"
band ReportSummary height=6
  text 0,0,100,6 "总计 [SUM(ord_d.qty)|0] / [COUNT()]"
)L"))) << r.layoutError().toStdString();
    r.addDataLink(link(QStringLiteral("ord_d"), d));
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    // C1 sums 1 + 2 + 4 = 7 and C2 sums 8 + 16 = 24. The summary gives 31 over 5 lines, and each
    // group footer shows only its own rows.
    const QStringList expected{
        u8("客户 C1"), u8("订单 O1"), u8("P1 1"), u8("P2 2"), u8("订单 O1 小计 3 / 2"),
        u8("订单 O2"), u8("P3 4"), u8("订单 O2 小计 4 / 1"), u8("客户 C1 合计 7"),
        u8("客户 C2"), u8("订单 O3"), u8("P4 8"), u8("P5 16"), u8("订单 O3 小计 24 / 2"), u8("客户 C2 合计 24"),
        u8("总计 31 / 5")};
    EXPECT_EQ(allTexts(r.preparedPages()), expected);
    EXPECT_EQ(d->recNo(), 3);
}

// Each case builds a one-object layout, so every expression prints exactly one text, or none.
TEST_F(ReportTest, ExpressionsComputeAndFormatValues)
{
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, price, other_outlay, cost_nw, ord_d_time) "
                        "VALUES ('O1', 'AbC', 2.5, 0.1, NULL, 1.25, '2024-01-02 13:45:00')"));
    DataSet *d = open(QStringLiteral("select * from ORD_D"));
    // The clock is fixed so DATE and TIME print known values. TearDown puts the real clock back.
    Env::setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7)); });
    struct Case {
        const char *text, *format, *expected;
    } cases[] = {
        {"[ord_d.qty * ord_d.price]", "", "0.25"},                    // fixed point, not 0.25000000000000006
        {"[0.1 + 0.2]", "", "0.3"},
        {"[ord_d.qty + ord_d.other_outlay]", "", "2.5"},             // null adds as 0
        {"[ord_d.qty * ord_d.price|#,##0.00]", "", "0.25"},
        {"[1234567.891|#,##0.00]", "", "1,234,567.89"},
        {"[-ord_d.qty|0.00]", "", "-2.50"},
        {"[ord_d.cost_nw * 2]", "", "2.5"},                          // a float column stays a float
        {"[ord_d.qty / 0]", "", ""},                                 // no value rather than a failed print
        {"[ord_d.pds_id + '-' + ord_d.qty]", "", "AbC-2.5"},
        {"[IIF(ord_d.pds_id = 'abc', '同', '异')]", "", "同"},        // text compares as the server does
        {"[IIF(ord_d.qty > 2 AND NOT ord_d.qty > 3, 'in', 'out')]", "", "in"},
        {"[IIF(ord_d.remark = 'x' OR ord_d.qty < 1, 'yes', 'no')]", "", "no"},
        {"[TRIM('  x  ')][UPPER(ord_d.pds_id)][LOWER(ord_d.pds_id)]", "", "xABCabc"},
        {"[ord_d.ord_d_time|yyyy-mm-dd hh:nn]", "", "2024-01-02 13:45"},
        {"[ord_d.ord_d_time]", "yyyy/mm/dd", "2024/01/02"},
        {"[ord_d.qty]x[ord_d.price]", "#,##0.000", "2.500x0.100"},    // format= reaches every value
        {"[ord_d.qty]x[ord_d.price|0.0]", "#,##0.000", "2.500x0.1"},  // a mask of its own wins
        {"[[ord_d.qty] [ord_d.pds_id]", "", "[ord_d.qty] AbC"},
        {"[DATE|yyyy年mm月dd日] [TIME]", "", "2024年05月06日 09:08:07"},
        {"[IIF(ord_d.pds_id = '[x]', 1, 2)]", "", "2"},              // a quoted bracket does not end the expression
        {"'单引号' \"双引号\"", "", "'单引号' \"双引号\""},
    };
    // The layout is built in code and passed to setLayout instead of being loaded from text.
    for (const Case &c : cases) {
        ReportLayout l;
        ReportBand b;
        b.kind = BandKind::MasterData;
        b.link = QStringLiteral("ord_d");
        ReportObject o;
        o.rect = QRectF(0, 0, 100, 6);
        o.text = u8(c.text);
        o.format = u8(c.format);
        b.objects << o;
        l.bands << b;
        Report r;
        r.setLayout(l);                                          // through the text form and back
        ASSERT_TRUE(r.layoutValid()) << c.text << ": " << r.layoutError().toStdString();
        r.addDataLink(link(QStringLiteral("ord_d"), d));
        ASSERT_TRUE(r.prepare()) << c.text << ": " << r.errorText().toStdString();
        const QStringList texts = allTexts(r.preparedPages());
        const QString expected = u8(c.expected);
        // An empty expected value means no Text item at all. Division by zero leaves the object
        // out instead of printing a blank or failing.
        EXPECT_EQ(texts, expected.isEmpty() ? QStringList() : QStringList{expected}) << c.text;
    }
}

// A bare field takes the field's own display format unless the object gives a format, in which
// case the object's format wins.
TEST_F(ReportTest, BareFieldsPrintWithTheFieldsOwnDisplayFormat)
{
    exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty) VALUES ('O1', 'P1', 1234.56)"));
    DataSet *d = open(QStringLiteral("select * from ORD_D"));
    struct Case {
        const char *fieldFormat, *objectFormat, *expected;
    } cases[] = {{"", "", "1234.56"}, {"#,##0.000", "", "1,234.560"}, {"#,##0.000", "0", "1235"}};
    for (const Case &c : cases) {
        // Each case sets the field format, so one case's format does not carry over to the next.
        d->fieldByName(QStringLiteral("qty"))->setDisplayFormat(QString::fromLatin1(c.fieldFormat));
        Report r;
        // An empty format="" counts as no object format, so the field's format applies.
        ASSERT_TRUE(r.loadFromText(QStringLiteral("report version=1\nband MasterData height=6 link=ord_d\n"
                                                  "  text 0,0,50,6 \"[ord_d.qty]\" format=\"%1\"\n").arg(QString::fromLatin1(c.objectFormat))));
        r.addDataLink(link(QStringLiteral("ord_d"), d));
        ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
        EXPECT_EQ(allTexts(r.preparedPages()), QStringList{QString::fromLatin1(c.expected)}) << c.fieldFormat << " / " << c.objectFormat;
    }
}

// Every refused layout must drop the pages of an earlier successful run. Later prepare calls fail
// with the same error and produce no pages.
TEST_F(ReportTest, LayoutErrorsFailPreparationWithoutPagesOrMessages)
{
    twoOrders();
    struct Case {
        const char *layout, *error;
    } cases[] = {
        {"", "报表格式是空的"},
        {"page size=A4", "第 1 行：报表格式应以 \"report version=1\" 这一行开头"},
        {"report version=2", "第 1 行：未知的格式版本 2"},
        {"report version=1\npage size=A9", "第 2 行：未知的纸张 'A9'"},
        {"report version=1\n\n# note\nband Nonsense height=5", "第 4 行：未知的区段种类 'Nonsense'"},
        {"report version=1\nband MasterData link=ord_m", "第 2 行：区段 MasterData 需要 height="},
        {"report version=1\nband MasterData height=abc", "第 2 行：height：'abc' 不是数字"},
        {"report version=1\ntext 0,0,10,5 \"x\"", "第 2 行：text 写在了所有区段之前"},
        {"report version=1\nband MasterData height=5\n  text 0,0,10 \"x\"", "第 3 行：text x,y,w,h 应为 4 个以逗号分隔的数字"},
        {"report version=1\nband MasterData height=5\n  text 0,0,10,5 \"abc", "第 3 行：带引号的值缺少结尾的引号"},
        {"report version=1\nband MasterData height=5\n  text 0,0,10,5 \"x\" colour=red", "第 3 行：text 没有属性 'colour'"},
        {"report version=1\nband MasterData height=5\n  text 0,0,10,5 \"x\" align=sideways", "第 3 行：align：'sideways'"},
        {"report version=1\nband MasterData height=5\n  text 0,0,10,5 \"[ord_m.ord_m_id\"", "第 3 行：第 1 个字符的 '[' 缺少结尾的 ']'"},
        {"report version=1\nband MasterData height=5\n  text 0,0,10,5 \"a[1 +]\"", "第 3 行：[1 +]：表达式提前结束"},
        {"report version=1\nband MasterData height=5\n  text 0,0,10,5 \"[FOO(1)]\"", "第 3 行：[FOO(1)]：未知的函数 'FOO'"},
        {"report version=1\nband MasterData height=5\n  text 0,0,10,5 \"[qty]\"", "第 3 行：[qty]：未知的名称 'qty'"},
        {"report version=1\nband MasterData height=5 link=ord_m\n  text 0,0,10,5 \"[SUM(ord_m.cur2)]\"",
         "第 3 行：[SUM(ord_m.cur2)]：SUM 与 COUNT 只能放在页脚区段、页尾与总计中"},
        {"report version=1\nband MasterData height=5\nband MasterData height=6", "第 3 行：已经有一个 MasterData 区段"},
        {"report version=1\nband DetailData height=5", "第 2 行：DetailData 区段需要 link="},
        {"report version=1\nband GroupFooter height=5\nband MasterData height=5", "GroupFooter 区段（1 个）多于 GroupHeader 区段（0 个）"},
        {"report version=1\nband DetailFooter height=5", "第 2 行：DetailFooter 区段需要一个 DetailData 区段"},
        {"report version=1\nband PageHeader height=150\nband PageFooter height=150", "之外已没有可印的空间"},
        {"report version=1\nband MasterData height=5 condition=x.y", "第 2 行：只有 GroupHeader 区段可以给出 condition="},
        {"report version=1\nband PageFooter height=8\n  text 0,0,10,5 \"x\" stretch=yes", "第 3 行：可伸展的文字不能放在 PageFooter 区段中"},
        {"report version=1\nband MasterHeader height=8 repeat=yes\n  text 0,0,10,5 \"x\" stretch=yes",
         "第 3 行：可伸展的文字不能放在每页重复的 MasterHeader 区段中"},
        {"report version=1\nband MasterData height=9\n  text 0,0,10,4 \"x\" stretch=yes\n  text 0,4,10,4 \"y\" stretch=yes",
         "第 4 行：一个区段最多只能有一个可伸展的文字"},
    };
    // Each case starts from a report that has already printed, so stale pages would show up.
    for (const Case &c : cases) {
        auto s = orderSets();
        Report r;
        // a report that printed before keeps nothing of it after a bad layout
        ASSERT_TRUE(r.loadFromText(u8(orderLayout)));
        attach(r, *s);
        ASSERT_TRUE(r.prepare());
        ASSERT_GT(r.preparedPages().count(), 0);
        EXPECT_FALSE(r.loadFromText(u8(c.layout))) << c.layout;
        EXPECT_TRUE(r.layoutError().contains(u8(c.error))) << c.layout << "\n -> " << r.layoutError().toStdString();
        // A failed load throws away the earlier pages at once, before any prepare.
        EXPECT_EQ(r.preparedPages().count(), 0) << c.layout;
        EXPECT_FALSE(r.prepare()) << c.layout;
        EXPECT_EQ(r.preparedPages().count(), 0) << c.layout;
        // When the layout is bad, prepare reports the layout's own error text.
        EXPECT_EQ(r.errorText(), r.layoutError()) << c.layout;
        EXPECT_EQ(r.layoutText(), u8(c.layout));                 // kept, for the designer to put right
    }
}

// Data faults found only while preparing must fail without pages. They include an unknown link or
// field, a closed set, a failing re-read and summing text. The window's row is kept.
TEST_F(ReportTest, DataErrorsFailPreparationWithoutPagesOrMessages)
{
    twoOrders();
    struct Case {
        const char *name, *text, *error;
        bool closeMaster, failRefresh;
    } cases[] = {
        {"unknown link", "[nolink.x]", "第 6 行：没有名为 'nolink' 的数据链接", false, false},
        {"unknown field", "[ord_d.no_such]", "数据链接 'ord_d' 没有字段 'no_such'", false, false},
        {"closed data set", "[ord_d.pds_id]", "数据链接 'ord_m' 的数据集没有打开", true, false},
        {"failing re-read", "[ord_d.pds_id]", "连线中断", false, true},
        {"sum of text", "[SUM(ord_d.pds_id)]", "SUM 不能累加文字 'P1'", false, false},
    };
    for (const Case &c : cases) {
        auto s = orderSets();
        // The master stands on its last row, record 2. That row must still be current after the
        // failed prepare.
        s->m->last();
        // A throwing refresh stands for a lost connection during the re-read. Its message must
        // reach errorText.
        if (c.failRefresh) s->lines->onRefresh = [](ReportDataLink *) { throw DbError(u8("连线中断")); };
        Report r;
        // The text under test is on the sixth layout line: report, three bands, then the texts "x"
        // and %1. That is why the unknown-link error names 第 6 行.
        ASSERT_TRUE(r.loadFromText(QStringLiteral("report version=1\n"
                                                  "band MasterData height=6 link=ord_m\n"
                                                  "band DetailData height=6 link=ord_d\n"
                                                  "band DetailFooter height=6\n"
                                                  "  text 0,0,50,6 \"x\"\n"
                                                  "  text 0,0,50,6 \"%1\"\n").arg(QString::fromUtf8(c.text))))
            << c.name << ": " << r.layoutError().toStdString();
        attach(r, *s);
        // The set is closed after the links are attached, so the fault surfaces only during
        // prepare.
        if (c.closeMaster) s->m->close();
        EXPECT_FALSE(r.prepare()) << c.name;
        EXPECT_TRUE(r.errorText().contains(u8(c.error))) << c.name << " -> " << r.errorText().toStdString();
        EXPECT_EQ(r.preparedPages().count(), 0) << c.name;
        // A closed master has no current row to compare.
        if (!c.closeMaster) {
            EXPECT_EQ(s->m->recNo(), 2) << c.name << ": the window's row is kept";
        }
        // Links go before sets, since each link points at a set.
        links.clear();
        sets.clear();
    }
}

// ---------------------------------------------------------------- pages, files, PDF

class ReportPagesTest : public ReportTest {
protected:
    // A report with every kind of page item, the picture from the company's logo.
    void companyReport(Report &r, QImage *logo = nullptr)
    {
        // An 8 × 4 picture: blue, with its left 4 × 4 painted red. Red at (0,0) and blue at (7,3)
        // show the picture kept its orientation.
        QImage img(8, 4, QImage::Format_ARGB32);
        img.fill(Qt::blue);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
        // The picture is saved as PNG bytes, which is what the image column receives.
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        if (logo) *logo = img;
        DataSet *com = open(QStringLiteral("select * from COM"), LockType::Optimistic);
        com->append();
        com->fieldByName(QStringLiteral("com_id"))->setAsString(QStringLiteral("01"));
        com->fieldByName(QStringLiteral("name_ch"))->setAsString(u8("青岛某某食品有限公司"));
        com->fieldByName(QStringLiteral("image"))->setAsBytes(png);
        com->post();
        // The set is read again from the table, so the report prints the row as read back, image
        // bytes included.
        com->requery();
        ASSERT_TRUE(r.loadFromText(u8(R"L(report version=1 title="公司"
page size=A5 orientation=landscape margins=5,5,5,5
band MasterData height=40 link=com
  text 0,0,80,8 "[com.name_ch]" font=",12,bold,italic" align=center,top frame=all fill=#ffff00 color=#0000ff
  line 0,10,100,10 linewidth=0.5 style=dash
  rect 0,12,30,10 fill=#00ff00
  ellipse 35,12,30,10 color=#ff0000
  picture 70,12,40,20 field=com.image
)L"))) << r.layoutError().toStdString();
        r.addDataLink(link(QStringLiteral("com"), com));
        ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    }
};

TEST_F(ReportPagesTest, SavedPagesLoadBackEqual)
{
    QImage logo;
    Report r;
    companyReport(r, &logo);
    const PreparedPages &pages = r.preparedPages();
    ASSERT_EQ(pages.count(), 1);
    // Landscape A5: the 210 and 148 mm sides swapped to width × height.
    EXPECT_EQ(pages.page(0).paperSize, QSizeF(210, 148));     // landscape A5
    for (PageItem::Kind k : {PageItem::Text, PageItem::Line, PageItem::Rect, PageItem::Ellipse, PageItem::Image})
        EXPECT_GT(countKind(pages, k), 0) << "kind " << int(k);
    for (const PageItem &it : pages.page(0).items)
        if (it.kind == PageItem::Image) {
            EXPECT_EQ(it.image().pixel(0, 0), qRgb(255, 0, 0));
            EXPECT_EQ(it.image().pixel(7, 3), qRgb(0, 0, 255));
            EXPECT_EQ(it.rect, QRectF(75, 17, 40, 20));       // band origin (5,5) + object position
        }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.qxp"));
    // The page file is written under a temporary directory removed at the end of the test.
    ASSERT_TRUE(pages.saveToFile(path)) << pages.errorText().toStdString();
    PreparedPages loaded;
    ASSERT_TRUE(loaded.loadFromFile(path)) << loaded.errorText().toStdString();
    EXPECT_TRUE(loaded == pages);
    // equality looks at the items: a changed text is a different page
    PreparedPages changed = loaded;
    // Changing a copy must not touch the original, so the inequality below comes from the edit
    // alone.
    for (PageItem &it : changed.page(0).items)
        if (it.kind == PageItem::Text) it.text += QLatin1Char('!');
    EXPECT_FALSE(changed == pages);

    // the preview control saves and loads the same files
    ReportPreview preview;
    ASSERT_TRUE(preview.loadFromFile(path));
    EXPECT_TRUE(preview.pages() == pages);
    const QString again = dir.filePath(QStringLiteral("again.qxp"));
    ASSERT_TRUE(preview.saveToFile(again));
    // The preview writes the same bytes the pages wrote, so both paths share one file format.
    EXPECT_EQ(readFile(again), readFile(path));
}

// A load that fails must leave the pages as they were, whatever is wrong with the bytes.
TEST_F(ReportPagesTest, DamagedOrForeignPageFilesAreRefusedAndChangeNothing)
{
    Report r;
    companyReport(r);
    QByteArray good;
    {
        QBuffer b(&good);
        b.open(QIODevice::WriteOnly);
        // The buffer closes at the end of the block, before the bytes are copied below.
        ASSERT_TRUE(r.preparedPages().save(&b));
    }
    QByteArray newer = good;
    newer[5] = char(PreparedPages::Version + 1);               // the version follows the 4-byte magic
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *error;
    } cases[] = {
        {"empty", QByteArray(), "这不是报表页面文件"},
        {"foreign", QByteArray("%PDF-1.4 something else"), "这不是报表页面文件"},
        {"newer version", newer, "无法读取"},
        {"cut short", good.left(good.size() / 2), "已损坏"},
    };
    for (const Case &c : cases) {
        // Each case loads over a fresh copy of the good pages. The equality check then shows the
        // failed load changed nothing.
        PreparedPages pages = r.preparedPages();
        QByteArray bytes = c.bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::ReadOnly);
        EXPECT_FALSE(pages.load(&b)) << c.name;
        EXPECT_TRUE(pages.errorText().contains(QString::fromUtf8(c.error))) << c.name << " -> " << pages.errorText().toStdString();
        EXPECT_TRUE(pages == r.preparedPages()) << c.name;
    }
    PreparedPages missing;
    // A path in a folder that does not exist fails to load instead of creating anything.
    EXPECT_FALSE(missing.loadFromFile(QStringLiteral("/nonexistent/dir/x.qxp")));
}

TEST(ReportPageFiles, FilesOfTheFirstFormatLoadWithUnframedTexts)
{
    // a page as the first format wrote it: no cell and no frame after each item
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        // The stream format is fixed so the bytes match what the reader expects for this version.
        s.setVersion(QDataStream::Qt_6_0);
        // Magic, format version 1, then the number of pages (1).
        s << PreparedPages::Magic << quint16(1) << qint32(1);
        // Paper size, four margins, then the page's item count (2). Each item is written without
        // the cell and frame fields.
        s << QSizeF(210, 297) << qreal(10) << qreal(10) << qreal(10) << qreal(10) << qint32(2);
        for (const char *text : {"甲", "乙"})
            s << quint8(PageItem::Text) << QRectF(10, 10, 50, 6) << QLineF() << QString::fromUtf8(text) << QString() << double(10) << false
              << false << false << qint32(Qt::AlignLeft | Qt::AlignVCenter) << QColor(Qt::black) << QColor() << double(0.2)
              << qint32(Qt::SolidLine) << QByteArray() << true << QString();
    }
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    PreparedPages pages;
    ASSERT_TRUE(pages.load(&b)) << pages.errorText().toStdString();
    ASSERT_EQ(pages.count(), 1);
    ASSERT_EQ(pages.page(0).items.size(), 2);
    EXPECT_EQ(pages.page(0).items[1].text, u8("乙"));
    // Items from the first format load unframed, with an empty cell, so they draw as plain text.
    EXPECT_EQ(pages.page(0).items[1].frame, 0);
    EXPECT_TRUE(pages.page(0).items[1].cell.isNull());
}

// The PDF has one page object per prepared page. Each page's MediaBox is the layout paper in
// points (mm × 72 / 25.4): 210 → 595.3, 297 → 841.9, 241 → 683.1, 140 → 396.9.
TEST_F(ReportPagesTest, PdfHasOnePagePerPreparedPageOnTheLayoutsPaper)
{
    struct Case {
        int orders;
        const char *page;
        double width, height;                                  // points
    } cases[] = {
        {1, "size=A4", 595.3, 841.9},
        {3, "size=A4 orientation=landscape", 841.9, 595.3},
        {2, "width=241 height=140", 683.1, 396.9},             // continuous form paper
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        testing_support::resetBooks(conn());
        for (int i = 1; i <= c.orders; ++i) {
            // Orders O1 to On, each with one line; newpage=yes then gives n pages.
            addOrder(QByteArray("O").append(QByteArray::number(i)).constData(), "2024-03-05 00:00:00", "RMB");
            addLine(QByteArray("O").append(QByteArray::number(i)).constData(), QStringLiteral("P1"), "1", "1", "0");
        }
        auto s = orderSets();
        Report r;
        ASSERT_TRUE(r.loadFromText(QStringLiteral("report version=1 title=\"订单\"\npage %1 margins=10,10,10,10\n"
                                                  "band MasterData height=10 link=ord_m newpage=yes\n"
                                                  "  text 0,0,100,10 \"订单 [ord_m.ord_m_id] 第[PAGE#]页\"\n")
                                       .arg(QString::fromLatin1(c.page))))
            << r.layoutError().toStdString();
        attach(r, *s);
        const QString path = dir.filePath(QStringLiteral("r%1.pdf").arg(c.orders));
        ASSERT_TRUE(r.printToPdf(path)) << r.errorText().toStdString();   // prepares first
        EXPECT_EQ(r.preparedPages().count(), c.orders);
        const QByteArray pdf = readFile(path);
        ASSERT_TRUE(pdf.startsWith("%PDF")) << c.page;
        EXPECT_EQ(pdfPageCount(pdf), c.orders) << c.page;
        // The box starts at 0 0, and the two captures are width and height in points.
        const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
        auto m = box.globalMatch(QString::fromLatin1(pdf));
        int boxes = 0;
        while (m.hasNext()) {
            auto hit = m.next();
            ++boxes;
            EXPECT_NEAR(hit.captured(1).toDouble(), c.width, 1.0) << c.page;
            EXPECT_NEAR(hit.captured(2).toDouble(), c.height, 1.0) << c.page;
        }
        // One MediaBox per page, so every page carries the layout's paper size.
        EXPECT_EQ(boxes, c.orders) << c.page;
        links.clear();
        sets.clear();
    }
}

// Both answers go through the modal service: Cancel writes no file, and OK writes a one-page PDF.
TEST_F(ReportPagesTest, PrintDialogPrintsThroughTheModalServiceAndCancelPrintsNothing)
{
    Report r;
    companyReport(r);
    QTemporaryDir dir;
    for (bool ok : {false, true}) {
        const QString path = dir.filePath(ok ? QStringLiteral("ok.pdf") : QStringLiteral("cancel.pdf"));
        // A fresh scripted service per pass, so each answers only the dialog of its own
        // showPrintDialog call.
        ScriptedModals modals;
        modals.onNext([&](QWidget *w) {
            auto *dlg = qobject_cast<QPrintDialog *>(w);
            EXPECT_NE(dlg, nullptr);
            if (!dlg) return int(mrCancel);
            // The printer is sent to a PDF file so the result can be checked on disk.
            dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
            dlg->printer()->setOutputFileName(path);
            return ok ? int(mrOk) : int(mrCancel);
        });
        EXPECT_EQ(r.showPrintDialog(), ok);
        // Exactly one modal appears per print, the print dialog itself.
        EXPECT_EQ(modals.shownClasses().size(), 1);
        EXPECT_EQ(QFile::exists(path), ok);
        if (ok) {
            EXPECT_EQ(pdfPageCount(readFile(path)), 1);
        }
    }
}

// A machine without a printer: the dialog opens on a PDF file named after the report
// in the documents folder, so OK alone prints it; a second print never overwrites the
// first; a file that cannot be written is named, with its cause, in Chinese.
TEST_F(ReportPagesTest, WithoutAPrinterTheDialogPrintsToAPdfFileAndAFailureSaysWhy)
{
    Report r;
    companyReport(r);
    QTemporaryDir dir;
    // An empty printer list stands for a machine with no printer.
    Printing::setPrinterLister([] { return QStringList(); });
    Printing::setPdfFolder(dir.path());
    // The destructor runs however the test leaves its scope, assertions included, so the printer
    // lister and PDF folder are reset for later tests.
    const struct Restore {
        ~Restore()
        {
            Printing::setPrinterLister(nullptr);
            Printing::setPdfFolder(QString());
        }
    } restore;
    QStringList proposed;
    // Presses OK on whatever the dialog proposes and records the proposed file name.
    auto untouched = [&proposed](QWidget *w) {
        auto *dlg = qobject_cast<QPrintDialog *>(w);
        EXPECT_NE(dlg, nullptr);
        if (!dlg) return int(mrCancel);
        EXPECT_TRUE(dlg->testOption(QAbstractPrintDialog::PrintToFile));
        EXPECT_EQ(dlg->printer()->outputFormat(), QPrinter::PdfFormat);
        proposed << dlg->printer()->outputFileName();
        return int(mrOk);
    };
    for (int i = 0; i < 2; ++i) {
        ScriptedModals modals;
        modals.onNext(untouched);
        EXPECT_TRUE(r.showPrintDialog()) << r.errorText().toStdString();
    }
    ASSERT_EQ(proposed.size(), 2);
    // The proposed file is named after the report title "公司".
    EXPECT_EQ(proposed[0], dir.filePath(u8("公司.pdf")));
    // The first file already exists, so the second print proposes " (2)" instead of overwriting.
    EXPECT_EQ(proposed[1], dir.filePath(u8("公司 (2).pdf")));
    for (const QString &path : proposed) EXPECT_EQ(pdfPageCount(readFile(path)), 1) << path.toStdString();
    // the documents folder is gone: nothing prints, and the message names the folder
    const QString gone = dir.filePath(QStringLiteral("gone"));
    // The folder is never created, so writing the PDF fails.
    Printing::setPdfFolder(gone);
    ScriptedModals modals;
    modals.onNext(untouched);
    EXPECT_FALSE(r.showPrintDialog());
    EXPECT_TRUE(r.errorText().startsWith(u8("无法写入文件"))) << r.errorText().toStdString();
    EXPECT_TRUE(r.errorText().contains(u8("文件夹“%1”不存在").arg(QDir::toNativeSeparators(gone)))) << r.errorText().toStdString();
    // Failing does not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST(ReportDrawing, PagesDrawAtAnyScaleAndChineseTextHasGlyphs)
{
    PreparedPage page;
    page.paperSize = QSizeF(100, 80);
    page.items << PageItem::makeRect(QRectF(20, 30, 40, 20), 0.2, Qt::black, Qt::black);
    page.items << PageItem::makeEllipse(QRectF(70, 5, 20, 20), 0.2, Qt::red, Qt::red);
    PageFont font;
    font.pointSize = 20;
    // 20-point text in a 15 mm box, drawn at two scales.
    page.items << PageItem::makeText(QRectF(5, 60, 60, 15), u8("中文报表"), font, Qt::AlignLeft | Qt::AlignVCenter);
    // the default family has the glyphs of the documents' Chinese text
    EXPECT_EQ(QFontInfo(font.toFont(10)).family(), u8("Noto Sans CJK SC"));
    const QFontMetricsF fm(font.toFont(10));
    for (QChar ch : u8("中文报表合计第页共")) EXPECT_TRUE(fm.inFont(ch)) << int(ch.unicode());

    for (double pxPerMm : {2.0, 5.0}) {
        // One pixel per 1/pxPerMm mm, so millimetre spots map to known pixels at either scale.
        QImage img(QSize(int(100 * pxPerMm), int(80 * pxPerMm)), QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // Draws the page in millimetres scaled to fill the whole image.
        PreparedPages::renderPage(&p, page, QRectF(0, 0, img.width(), img.height()));
        p.end();
        // Converts a point in millimetres to a pixel by truncating.
        auto at = [&](double xmm, double ymm) { return QColor(img.pixel(int(xmm * pxPerMm), int(ymm * pxPerMm))); };
        EXPECT_EQ(at(40, 40), QColor(Qt::black)) << pxPerMm;      // inside the rectangle
        EXPECT_EQ(at(10, 10), QColor(Qt::white)) << pxPerMm;      // nothing drawn there
        EXPECT_EQ(at(80, 15), QColor(Qt::red)) << pxPerMm;        // the ellipse's middle
        EXPECT_EQ(at(71, 6), QColor(Qt::white)) << pxPerMm;       // outside the ellipse, inside its box
        int ink = 0, outside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const bool dark = qGray(img.pixel(x, y)) < 128;
                const QPointF mm(x / pxPerMm, y / pxPerMm);
                if (QRectF(5, 60, 60, 15).contains(mm)) ink += dark;
                else if (!QRectF(20, 30, 40, 20).adjusted(-1, -1, 1, 1).contains(mm) && mm.y() > 30) outside += dark;
            }
        EXPECT_GT(ink, 0) << pxPerMm;                              // the text was drawn inside its box
        EXPECT_EQ(outside, 0) << pxPerMm;                          // and clipped to it
    }
}

TEST(ReportDrawing, AFramedCellDrawsFillTextAndSidesAndALongTextStaysInItsBox)
{
    PreparedPage page;
    page.paperSize = QSizeF(100, 80);
    PageFont font;
    // Each text rectangle sits 0.5 mm inside its 30 × 10 cell, so the sides are drawn on the
    // cell's edges, not the text's.
    PageItem all = PageItem::makeText(QRectF(10.5, 10, 29, 10), QStringLiteral("X"), font);
    all.cell = QRectF(10, 10, 30, 10);
    all.frame = PageItem::FrameAll;
    all.fill = Qt::yellow;
    all.penWidth = 0.5;
    PageItem two = PageItem::makeText(QRectF(50.5, 10, 29, 10), QStringLiteral("Y"), font);
    two.cell = QRectF(50, 10, 30, 10);
    two.frame = PageItem::FrameLeft | PageItem::FrameBottom;
    two.penWidth = 0.5;
    font.pointSize = 20;
    // At 20 points, twelve CJK characters are much wider than the 20 mm box, so the text must be
    // clipped at the box.
    const PageItem longText = PageItem::makeText(QRectF(10, 40, 20, 8), u8("中文报表中文报表中文报表"), font);
    page.items << all << two << longText;

    const double pxPerMm = 5;
    QImage img(QSize(int(100 * pxPerMm), int(80 * pxPerMm)), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PreparedPages::renderPage(&p, page, QRectF(0, 0, img.width(), img.height()));
    p.end();
    auto at = [&](double xmm, double ymm) { return QColor(img.pixel(int(xmm * pxPerMm), int(ymm * pxPerMm))); };
    // First cell: sides at x 10 and 40 and y 10 and 20, yellow inside. Second cell (50 to 80):
    // only the left and bottom sides, and no fill.
    struct Spot { double x, y; QColor colour; const char *what; } spots[] = {
        {25, 10, Qt::black, "top side"}, {25, 20, Qt::black, "bottom side"}, {10, 15, Qt::black, "left side"}, {40, 15, Qt::black, "right side"},
        {12, 12, Qt::yellow, "the fill"}, {38, 18, Qt::yellow, "the fill"}, {45, 15, Qt::white, "between the cells"},
        {50, 15, Qt::black, "left side"}, {65, 20, Qt::black, "bottom side"}, {65, 10, Qt::white, "no top side"},
        {80, 15, Qt::white, "no right side"}, {52, 12, Qt::white, "no fill"},
    };
    for (const Spot &s : spots) EXPECT_EQ(at(s.x, s.y), s.colour) << s.what << " at " << s.x << "," << s.y;
    int inkA = 0, inkB = 0, inkLong = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool dark = qGray(img.pixel(x, y)) < 128;
            const QPointF mm(x / pxPerMm, y / pxPerMm);
            // The inner regions are kept 2 mm inside each cell so the sides themselves are not
            // counted as ink.
            if (QRectF(12, 12, 26, 6).contains(mm)) inkA += dark;
            else if (QRectF(52, 12, 26, 6).contains(mm)) inkB += dark;
            else if (QRectF(10, 40, 20, 8).contains(mm)) inkLong += dark;
            else if (mm.y() > 30) outside += dark;
        }
    EXPECT_GT(inkA, 0);
    EXPECT_GT(inkB, 0);
    EXPECT_GT(inkLong, 0);
    EXPECT_EQ(outside, 0);                                     // the text too long for its box is cut at the box
}

// ---------------------------------------------------------------- layout text

TEST(ReportLayoutText, WrittenLayoutsReadBackEqual)
{
    // Three layouts: the order layout, one using almost every attribute, and a delivery note
    // example.
    const char *layouts[] = {
        orderLayout,
        R"L(report version=1 title="带 \"引号\" 的标题"
page width=241 height=140 orientation=landscape margins=5,6,7,8
font family="SimSun" size=9.5
band ReportTitle height=12.5
  text 1.5,2,100,10 "第一行\n第二行 [DATE|yyyy-mm-dd]" font="Noto Serif CJK SC,14,bold,italic,underline" align=right,bottom wrap=yes frame=left,bottom linewidth=0.3 color=#123456 fill=#abcdef
  line 0,12,241,12 linewidth=0.8 color=#ff0000 style=dot
  rect 0,0,10,10 linewidth=0 fill=#00ff00 style=dash
  ellipse 5,5,3,3 color=#0000ff
band MasterData height=30 link=cache.emp newpage=yes
  picture 0,0,30,30 field=cache.emp.image aspect=stretch
band GroupHeader height=5 condition="[cache.emp.dep_id]"
band MasterHeader height=5 repeat=yes
band GroupFooter height=5
  text 0,0,50,5 "[SUM(cache.emp.wage)]"
)L",
        // the example the layout format's description gives
        R"L(report version=1 title="送货单"
page size=A4 margins=10,10,10,10
band MasterData height=20 link=i_o_m newpage=yes
  text 0,0,190,10 "送    货    单" font=",16,bold" align=center
  text 0,12,90,6 "出货单号:[i_o_m.i_o_m_id]"
band DetailData height=6 link=i_o_d
  text 0,0,40,6 "[i_o_d.pds_id]" frame=all
  text 40,0,30,6 "[i_o_d.qty]" format="#,##0.00" align=right frame=all
band DetailFooter height=8
  text 0,0,70,8 "合计:[SUM(i_o_d.amount)|#,##0.00]" align=right
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)L",
    };
    // Parsing, writing, parsing again and writing again must give equal layouts and the identical
    // text both times.
    for (const char *text : layouts) {
        QString error;
        auto first = ReportLayout::parse(u8(text), &error);
        ASSERT_TRUE(first.has_value()) << error.toStdString();
        const QString written = first->toText();
        auto second = ReportLayout::parse(written, &error);
        ASSERT_TRUE(second.has_value()) << error.toStdString() << "\n" << written.toStdString();
        EXPECT_TRUE(*first == *second) << written.toStdString();
        EXPECT_EQ(second->toText(), written);
    }
    // and the values read are the ones written
    auto l = ReportLayout::parse(u8(layouts[1]), nullptr);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->title, u8("带 \"引号\" 的标题"));
    // width=241 height=140 with orientation=landscape reads back as 140 × 241, as this check
    // requires.
    EXPECT_EQ(l->pageSize(), QSizeF(140, 241));
    EXPECT_EQ(l->margins, QMarginsF(5, 6, 7, 8));
    const ReportObject &t = l->bands[0].objects[0];
    EXPECT_EQ(t.text, u8("第一行\n第二行 [DATE|yyyy-mm-dd]"));
    EXPECT_EQ(t.align, Qt::AlignRight | Qt::AlignBottom);
    EXPECT_EQ(t.frame, ReportObject::FrameLeft | ReportObject::FrameBottom);
    EXPECT_TRUE(t.bold && t.italic && t.underline && t.wrap);
    EXPECT_EQ(t.fontSize, 14);
    EXPECT_EQ(t.fill, QColor(0xab, 0xcd, 0xef));
    // A line is kept as the rectangle between its two end points.
    EXPECT_EQ(l->bands[0].objects[1].rect, QRectF(QPointF(0, 12), QPointF(241, 12)));
    EXPECT_EQ(l->bands[1].link, QStringLiteral("cache.emp"));
    EXPECT_EQ(l->bands[1].objects[0].field, QStringLiteral("cache.emp.image"));
    // aspect=stretch clears keepAspect, so the picture fills its box.
    EXPECT_FALSE(l->bands[1].objects[0].keepAspect);
}

// Link names containing a dot are matched as a whole, and field references ignore case.
TEST_F(ReportTest, DottedLinkNamesReadTheirFields)
{
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('KG', '公斤', 1)"));
    DataSet *uni = open(QStringLiteral("select * from UNI"));
    Report r;
    ASSERT_TRUE(r.loadFromText(QStringLiteral("report version=1\nband ReportTitle height=6\n  text 0,0,50,6 \"[cache.uni.name1]/[CACHE.UNI.UNI_ID]\"\n")));
    r.addDataLink(link(QStringLiteral("cache.uni"), uni));
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    EXPECT_EQ(allTexts(r.preparedPages()), QStringList{u8("公斤/KG")});
}

TEST_F(ReportTest, LayoutsLoadFromABinaryColumnAndFromFiles)
{
    // a user's layout as it is kept in the table of custom layouts
    DataSet *cust = open(QStringLiteral("select * from RPT_CUST"), LockType::Optimistic);
    cust->append();
    cust->fieldByName(QStringLiteral("func_id"))->setAsString(QStringLiteral("303"));
    cust->fieldByName(QStringLiteral("report_id"))->setAsInteger(1);
    // The layout text is stored as bytes in the binary column, as a user's custom layout is kept.
    cust->fieldByName(QStringLiteral("template"))->setAsBytes(QByteArray(orderLayout));
    cust->post();
    cust->requery();
    twoOrders();
    auto s = orderSets();
    Report r;
    attach(r, *s);
    // Loading from the blob keeps the layout text exactly, and prepare reads the title from it.
    ASSERT_TRUE(r.loadFromBlob(cust->fieldByName(QStringLiteral("template"))->asBytes())) << r.layoutError().toStdString();
    EXPECT_EQ(r.layoutText(), u8(orderLayout));
    EXPECT_EQ(r.layout().title, u8("客户订单"));
    ASSERT_TRUE(r.prepare());
    const PreparedPages fromBlob = r.preparedPages();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.qxr"));
    // Saves the layout text; a second report loads it and must prepare the same pages.
    ASSERT_TRUE(r.saveToFile(path));
    Report other;
    attach(other, *s);
    ASSERT_TRUE(other.loadFromFile(path));
    EXPECT_EQ(other.layoutText(), r.layoutText());
    ASSERT_TRUE(other.prepare());
    EXPECT_TRUE(other.preparedPages() == fromBlob);
    // a missing file leaves a report that does not prepare
    EXPECT_FALSE(other.loadFromFile(dir.filePath(QStringLiteral("missing.qxr"))));
    EXPECT_TRUE(other.layoutError().contains(QStringLiteral("missing.qxr")));
    EXPECT_EQ(other.preparedPages().count(), 0);
    EXPECT_FALSE(other.prepare());
    EXPECT_EQ(other.errorText(), other.layoutError());
}

// ---------------------------------------------------------------- preview

TEST(ReportPreviewControl, NavigatesZoomsAndShowsThePageNumber)
{
    PreparedPages pages;
    for (int i = 0; i < 3; ++i) {
        PreparedPage p;
        p.paperSize = QSizeF(210, 297);
        p.items << PageItem::makeText(QRectF(10, 10, 50, 10), QString::number(i + 1), PageFont());
        pages.append(p);
    }
    ReportPreview pv;
    pv.resize(800, 600);
    pv.show();
    // Before any pages are set the page number is 0. After setPages it counts from 1.
    EXPECT_EQ(pv.pageNumber(), 0);
    pv.setPages(pages);
    EXPECT_EQ(pv.pageNumber(), 1);
    EXPECT_EQ(pv.pageText(), u8("第 1 页 / 共 3 页"));

    struct Step {
        const char *action;
        int page;
    } steps[] = {{"priorPage", 1}, {"nextPage", 2}, {"nextPage", 3}, {"nextPage", 3}, {"firstPage", 1}, {"lastPage", 3}, {"priorPage", 2}};
    for (const Step &s : steps) {
        // Actions are found by object name, first as children of the toolbar, then among its
        // actions.
        QAction *a = pv.toolBar()->findChild<QAction *>(QString::fromLatin1(s.action));
        if (!a)
            for (QAction *x : pv.toolBar()->actions())
                if (x->objectName() == QLatin1String(s.action)) a = x;
        ASSERT_NE(a, nullptr) << s.action;
        a->trigger();
        EXPECT_EQ(pv.pageNumber(), s.page) << s.action;
        EXPECT_EQ(pv.pageText(), u8("第 %1 页 / 共 3 页").arg(s.page));
    }
    // keys the preview window hands on
    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
        int page;
    } keys[] = {{Qt::Key_End, Qt::ControlModifier, 3}, {Qt::Key_Home, Qt::ControlModifier, 1}};
    for (const Key &k : keys) {
        // The keys are sent as real key events. handleKey is then called directly for the same key
        // and for one the preview does not handle.
        QKeyEvent e(QEvent::KeyPress, k.key, k.mods);
        QCoreApplication::sendEvent(&pv, &e);
        EXPECT_EQ(pv.pageNumber(), k.page);
    }
    EXPECT_TRUE(pv.handleKey(Qt::Key_End, Qt::ControlModifier));
    EXPECT_EQ(pv.pageNumber(), 3);
    EXPECT_FALSE(pv.handleKey(Qt::Key_F5, Qt::NoModifier));
    pv.firstPage();

    // Screen pixels per millimetre at the widget's logical DPI, so 100% zoom shows the paper at
    // its real size.
    const qreal px = pv.logicalDpiX() / 25.4;
    pv.setZoom(100);
    EXPECT_NEAR(pv.pageSizeOnScreen().width(), 210 * px, 1);
    EXPECT_NEAR(pv.pageSizeOnScreen().height(), 297 * px, 1);
    pv.setZoom(50);
    EXPECT_NEAR(pv.pageSizeOnScreen().width(), 105 * px, 1);

    const QSize vp = pv.scrollArea()->maximumViewportSize();
    pv.zoomWholePage();
    EXPECT_EQ(pv.fit(), ReportPreview::Fit::WholePage);
    QSize s = pv.pageSizeOnScreen();
    EXPECT_LE(s.width(), vp.width());
    EXPECT_LE(s.height(), vp.height());
    // Whole page fits a tall page by its height. The viewport is reduced by 10 pixels on each side
    // and 2 more, as this bound allows.
    EXPECT_GE(s.height(), vp.height() - 2 * 10 - 2);            // tall page: the height fills the window
    pv.zoomPageWidth();
    EXPECT_EQ(pv.fit(), ReportPreview::Fit::PageWidth);
    s = pv.pageSizeOnScreen();
    EXPECT_LE(s.width(), vp.width());
    EXPECT_GT(s.width(), vp.width() - 2 * 10 - 40);
    EXPECT_GT(s.height(), vp.height());                          // so it scrolls
    // a fit follows the window; a zoom set by hand does not
    pv.resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_GT(pv.pageSizeOnScreen().width(), s.width());
    // A zoom set by hand clears the fit mode, so later resizes keep 100%.
    pv.setZoom(100);
    EXPECT_EQ(pv.fit(), ReportPreview::Fit::None);
    pv.resize(600, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(pv.zoom(), 100);
}

TEST_F(ReportTest, PreparedReportGoesIntoTheAssignedPreviewControl)
{
    twoOrders();
    auto s = orderSets();
    Report r;
    ASSERT_TRUE(r.loadFromText(u8(orderLayout)));
    attach(r, *s);
    ReportPreview pv;
    // The preview is set before prepare, and showPreparedReport fills it with the prepared pages.
    r.setPreview(&pv);
    ASSERT_TRUE(r.prepare());
    r.showPreparedReport();
    EXPECT_TRUE(pv.pages() == r.preparedPages());
    EXPECT_EQ(pv.pageCount(), 2);
    // Showing starts on page 1.
    EXPECT_EQ(pv.pageNumber(), 1);
}

// ---------------------------------------------------------------- designer

TEST_F(ReportTest, DesignerEditsTheLayoutAndOkHandsItBack)
{
    twoOrders();
    auto s = orderSets();
    Report r;
    ASSERT_TRUE(r.loadFromText(u8(orderLayout)));
    attach(r, *s);
    // Band count before editing, to check the designer's tree.
    const int bands = r.layout().bands.size();
    ScriptedModals modals;
    modals.onNext([&](QWidget *w) {
        auto *d = qobject_cast<ReportDesigner *>(w);
        EXPECT_NE(d, nullptr);
        if (!d) return int(mrCancel);
        // the page set-up, then every band
        EXPECT_EQ(d->tree()->topLevelItemCount(), 1 + bands);
        EXPECT_EQ(d->preview()->pageCount(), 2);                // the live preview of the layout as loaded
        int footer = -1, detail = -1;
        for (int i = 0; i < d->layout().bands.size(); ++i) {
            if (d->layout().bands[i].kind == BandKind::DetailFooter) footer = i;
            if (d->layout().bands[i].kind == BandKind::DetailData) detail = i;
        }
        // select takes a band index and an object index. Object 0 of the detail footer is its
        // total text.
        d->select(footer, 0);
        d->findChild<QLineEdit *>(QStringLiteral("objText"))->setText(u8("小计 [SUM(ord_d.qty)|#,##0.0]"));
        d->findChild<QDoubleSpinBox *>(QStringLiteral("objW"))->setValue(120);
        d->findChild<QCheckBox *>(QStringLiteral("objBold"))->setChecked(true);
        d->select(detail);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("bandHeight"))->setValue(9);
        d->select(detail, 3);                                    // the LINE# column goes
        d->removeSelected();
        const int added = d->addBand(BandKind::ReportTitle);
        EXPECT_EQ(d->selectedBand(), added);
        // A new band holds no objects, so the first object added takes index 0.
        EXPECT_EQ(d->addObject(ReportObject::Text), 0);
        d->findChild<QLineEdit *>(QStringLiteral("objText"))->setText(u8("打印于 [DATE|yyyy-mm-dd]"));
        d->updatePreview();
        EXPECT_TRUE(d->problem().isEmpty()) << d->problem().toStdString();
        // The new sum uses only O1's quantities: 2 + 1000 + 3 = 1,005.0.
        EXPECT_TRUE(allTexts(d->preview()->pages()).contains(u8("小计 1,005.0")));
        d->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        return d->result();
    });
    // The clock is fixed so the title's DATE prints 2024-07-01.
    Env::setClock([] { return QDateTime(QDate(2024, 7, 1), QTime(8, 0)); });
    ASSERT_TRUE(r.design());
    ASSERT_TRUE(r.layoutValid()) << r.layoutError().toStdString();
    const ReportBand *detail = r.layout().band(BandKind::DetailData);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->height, 9);
    // Removing the LINE# column leaves three of the detail band's four objects.
    EXPECT_EQ(detail->objects.size(), 3);
    const ReportObject &sum = r.layout().band(BandKind::DetailFooter)->objects[0];
    EXPECT_EQ(sum.rect.width(), 120);
    EXPECT_TRUE(sum.bold);
    ASSERT_NE(r.layout().band(BandKind::ReportTitle), nullptr);
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    const QStringList texts = allTexts(r.preparedPages());
    EXPECT_TRUE(texts.contains(u8("小计 1,005.0")));             // 2 + 1000 + 3
    EXPECT_TRUE(texts.contains(u8("小计 5.0")));                 // 4 + 1
    EXPECT_TRUE(texts.contains(u8("打印于 2024-07-01")));
    EXPECT_FALSE(texts.contains(u8("合计: 1,272.50 (3行)")));
    const PageItem *p1 = findText(r.preparedPages().page(0), QStringLiteral("P1"));
    const PageItem *p2 = findText(r.preparedPages().page(0), QStringLiteral("P2"));
    ASSERT_TRUE(p1 && p2);
    // Rows sit 9 apart, the band height set in the designer.
    EXPECT_DOUBLE_EQ(p2->rect.top() - p1->rect.top(), 9);
}

// Cancel, an expression that does not parse, and a layout text that does not parse all leave the
// report's layout untouched.
TEST_F(ReportTest, DesignerKeepsTheLayoutWhenCancelledOrWhenTheEditIsWrong)
{
    twoOrders();
    auto s = orderSets();
    Report r;
    ASSERT_TRUE(r.loadFromText(u8(orderLayout)));
    attach(r, *s);
    const QString before = r.layoutText();
    struct Case {
        const char *name;
        std::function<int(ReportDesigner *)> act;
    } cases[] = {
        {"cancel", [](ReportDesigner *d) {
             d->select(1, 0);
             d->findChild<QLineEdit *>(QStringLiteral("objText"))->setText(QStringLiteral("changed"));
             d->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
             return d->result();
         }},
        {"bad expression", [](ReportDesigner *d) {
             d->select(1, 0);
             d->findChild<QLineEdit *>(QStringLiteral("objText"))->setText(QStringLiteral("[1 +]"));
             EXPECT_TRUE(d->problem().contains(QStringLiteral("表达式提前结束"))) << d->problem().toStdString();
             d->findChild<QPushButton *>(QStringLiteral("ok"))->click();
             EXPECT_TRUE(d->isVisible() || d->result() == 0);     // OK refused
             return d->result();
         }},
        {"bad text", [](ReportDesigner *d) {
             d->findChild<QPlainTextEdit *>(QStringLiteral("layoutEdit"))->setPlainText(QStringLiteral("report version=1\nband Nope height=3\n"));
             d->findChild<QPushButton *>(QStringLiteral("ok"))->click();
             EXPECT_TRUE(d->problem().contains(QStringLiteral("第 2 行：未知的区段种类 'Nope'"))) << d->problem().toStdString();
             return d->result();
         }},
    };
    for (const Case &c : cases) {
        ScriptedModals modals;
        modals.onNext([&](QWidget *w) { return c.act(qobject_cast<ReportDesigner *>(w)); });
        // design() returns false, and the layout text is the same as before, for every case.
        EXPECT_FALSE(r.design()) << c.name;
        EXPECT_EQ(r.layoutText(), before) << c.name;
    }
}

TEST_F(ReportTest, DesignerTakesAWholeLayoutTextAndOpensOnABrokenOne)
{
    // A layout that does not parse still opens, with the problem named and the text shown as
    // given.
    ReportDesigner d(QStringLiteral("report version=1\nband MasterData height=x\n"));
    EXPECT_TRUE(d.problem().contains(QStringLiteral("第 2 行：height：'x' 不是数字"))) << d.problem().toStdString();
    EXPECT_EQ(d.findChild<QPlainTextEdit *>(QStringLiteral("layoutEdit"))->toPlainText(),
              QStringLiteral("report version=1\nband MasterData height=x\n"));
    d.findChild<QPlainTextEdit *>(QStringLiteral("layoutEdit"))
        ->setPlainText(QStringLiteral("report version=1\nband PageHeader height=8\n  text 0,0,50,8 \"页首\"\nband PageFooter height=8\n"));
    d.findChild<QPushButton *>(QStringLiteral("applyText"))->click();
    EXPECT_TRUE(d.problem().isEmpty()) << d.problem().toStdString();
    // The page set-up plus the two bands; the page header holds its one text.
    EXPECT_EQ(d.tree()->topLevelItemCount(), 3);
    EXPECT_EQ(d.tree()->topLevelItem(1)->childCount(), 1);
    d.updatePreview();
    ASSERT_EQ(d.preview()->pageCount(), 1);
    EXPECT_EQ(pageTexts(d.preview()->pages().page(0)), QStringList{u8("页首")});
    d.findChild<QPushButton *>(QStringLiteral("ok"))->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // The text the designer hands back parses to the two bands applied.
    auto l = ReportLayout::parse(d.layoutText(), nullptr);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->bands.size(), 2);
}

} // namespace

// A document that cannot be written says why in the clerk's language, naming the file.
TEST(WordProcessorDocumentTest, AFailedWriteSaysWhyInChinese)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // Empty pages are refused before any file is touched.
    EXPECT_FALSE(writeWordProcessorDocument(PreparedPages(), dir.filePath(QStringLiteral("a.odt")), QStringLiteral("t"), &error));
    EXPECT_EQ(error, QStringLiteral("没有已准备好的页面"));
    PreparedPages pages;
    pages.append(PreparedPage());
    const QString path = dir.filePath(QStringLiteral("missing/a.odt"));
    EXPECT_FALSE(writeWordProcessorDocument(pages, path, QStringLiteral("t"), &error));
    // A missing folder makes the write fail, and the message names the full path.
    EXPECT_EQ(error, QStringLiteral("无法写入 %1：文件夹不存在").arg(path));
}
