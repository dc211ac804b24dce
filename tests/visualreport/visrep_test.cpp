// The banded report component: sheets over real queries of the set of books laid
// out on pages (bands, groups, sums, variables, page breaks, fixed and maximum
// details, memos over page ends, sub-panels), the page buffer and the preview.
//
// Figures are design pixels (96 per inch) written out by hand from the sheet's
// geometry: an A4 page is 793 x 1122 pixels; a margin of 50 hundredths of an inch
// is 48 pixels.

#include "books_fixture.h"
#include "office_support.h"
#include "page_dump.h"

#include <db/dataset.h>
#include <db/datasource.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/wpdocument.h>
#include <sys/env.h>
#include <sys/runtime.h>
#include <visrep.h>
#include <pageform.h>

#include <QDir>
#include <QLocale>
#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <ui/messages.h>

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

// A text of a page as a reader sees it: what it says and where its box starts (pixels).
struct Placed {
    QString text;
    int left, top;
    bool operator==(const Placed &o) const = default;
};
std::ostream &operator<<(std::ostream &os, const Placed &p)
{
    return os << "{" << p.text.toStdString() << " @" << p.left << "," << p.top << "}";
}

int px(qreal mm) { return qRound(mm * 96 / 25.4); }

// The texts a control (by name) left on a page, in drawing order.
QVector<Placed> textsOf(const PreparedPage &page, const QString &name)
{
    QVector<Placed> out;
    for (const PageItem &it : page.items)
        if (it.kind == PageItem::Text && it.tag == name) out.push_back({it.text, px(it.rect.left()), px(it.rect.top())});
    return out;
}
QStringList words(const PreparedPage &page, const QString &name)
{
    QStringList l;
    for (const Placed &p : textsOf(page, name)) l << p.text;
    return l;
}
QVector<int> tops(const PreparedPage &page, const QString &name)
{
    QVector<int> l;
    for (const Placed &p : textsOf(page, name)) l << p.top;
    return l;
}

// Page objects of a PDF file ("/Type /Page", not the "/Type /Pages" tree).
int pdfPageCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression re(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int n = 0;
    auto it = re.globalMatch(QString::fromLatin1(f.readAll()));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VisualReportTest : public BooksTest {
protected:
    void TearDown() override
    {
        sources.clear();
        sets.clear();
        BooksTest::TearDown();
    }
    DataSet *open(const QString &sql)
    {
        sets.push_back(std::make_unique<DataSet>(nullptr, conn()));
        DataSet *ds = sets.back().get();
        ds->setSql(sql);
        ds->open();
        return ds;
    }
    DataSource *source(DataSet *ds)
    {
        sources.push_back(std::make_unique<DataSource>(nullptr, ds));
        return sources.back().get();
    }
    void addLine(const QString &order, const QString &pds, double qty)
    {
        exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, price, other_outlay) VALUES ('%1', '%2', %3, 1, 0)")
                 .arg(order, pds).arg(qty));
    }
    void addOrder(const QString &id)
    {
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, ord_m_time, cur_id) VALUES ('%1', '2024-03-05 00:00:00', 'RMB')").arg(id));
    }
    DataSet *lines() { return open(QStringLiteral("select ord_m_id, pds_id, qty from ORD_D order by ord_m_id, pds_id")); }

    // A sheet without progress window, so a run shows nothing. Its pages are laid out
    // on the calling thread, as the report viewer has its own laid out (the background
    // run has its own tests).
    std::unique_ptr<TVisualReport> sheet()
    {
        auto s = std::make_unique<TVisualReport>();
        s->DisplayProgress = false;
        s->BackgroundEnabled = false;
        return s;
    }
    template <class T>
    T *put(QObject *parent, const char *name, int left, int top, int width, int height)
    {
        auto *c = new T(parent);
        c->setName(QString::fromLatin1(name));
        c->setBounds(left, top, width, height);
        return c;
    }
    TRptPanel *band(TVisualReport *s, const char *name, int height)
    {
        auto *b = new TRptPanel(s);
        b->setName(QString::fromLatin1(name));
        b->Height = height;
        return b;
    }
    TRptField *field(TRptPanel *b, const char *name, DataSource *src, const char *f, int left, int top)
    {
        auto *c = put<TRptField>(b, name, left, top, 120, 17);
        c->setDataSource(src);
        c->setDataField(QString::fromLatin1(f));
        return c;
    }
    TRptSum *sum(TRptPanel *b, const char *name, DataSource *src, const char *f, int left, int top)
    {
        auto *c = put<TRptSum>(b, name, left, top, 120, 17);
        c->DataSource_ = src;
        c->DataField = QString::fromLatin1(f);
        c->setPrintMask(QStringLiteral("0"));
        return c;
    }
    TRptLabel *label(TRptPanel *b, const char *name, const QString &text, int left, int top)
    {
        auto *c = put<TRptLabel>(b, name, left, top, 120, 17);
        c->setText(text);
        return c;
    }

    // n order lines, perPage to a page, each line's product in the detail band of s.
    void pageLines(TVisualReport &s, int n, int perPage = 10)
    {
        for (int i = 1; i <= n; ++i) addLine(QStringLiteral("O1"), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), i);
        DataSource *src = source(lines());
        s.DataSource_ = src;
        s.Detail = band(&s, "detail", 20);
        field(s.Detail, "pds", src, "pds_id", 0, 0);
        s.MaxDetails = perPage;
    }

    // The same on a sheet that shows no progress.
    std::unique_ptr<TVisualReport> pagedSheet(int n)
    {
        auto s = sheet();
        pageLines(*s, n);
        return s;
    }

    std::vector<std::unique_ptr<DataSource>> sources;
    std::vector<std::unique_ptr<DataSet>> sets;
};

} // namespace

// ---------------------------------------------------------------- units and controls

TEST(VisualReportSheet, StartValuesUnitsAndDesignSize)
{
    TVisualReport s;
    EXPECT_EQ(s.Columns(), 1);
    EXPECT_EQ(s.PaperSize(), psA4);
    EXPECT_TRUE(s.DisplayProgress);
    EXPECT_TRUE(s.CalTotalPages);
    EXPECT_TRUE(s.PrintPicture);
    EXPECT_EQ(s.TextHeight, 25);
    EXPECT_EQ(s.TextLines, 50);
    EXPECT_EQ(s.TextWidth, 5);
    EXPECT_EQ(s.FaxBaudRate, 19200);
    EXPECT_EQ(s.JobPages, 1);
    // A4 at 600 dpi is 4960 x 7015 printer pixels: 8.2666 x 11.6916 inches
    EXPECT_EQ(s.Width, 793);
    EXPECT_EQ(s.Height, 1122);
    s.setMarginLeft(50);
    s.setMarginRight(50);
    EXPECT_EQ(s.Width, 697);
    // three columns with a gap of 20 hundredths: 19 pixels; (697 - 2 x 19) / 3
    s.setColGap(20);
    s.setColumns(3);
    EXPECT_EQ(s.ColGapPx, 19);
    EXPECT_EQ(s.Width, 219);
    s.Width = 1059;
    s.Height = 473;
    EXPECT_EQ(s.WidthInch(), 1103);
    EXPECT_EQ(s.HeightInch(), 493);
    s.setHeightInch(493);
    EXPECT_EQ(s.Height, 473);
}

TEST(VisualReportSheet, PrinterPaperIsWrittenOnlyWhenAsked)
{
    TVisualReport s;
    s.setOrientation(poLandscape);
    EXPECT_FALSE(s.printer().DeviceModeWritten);
    EXPECT_EQ(s.printer().Orientation, poLandscape);
    EXPECT_EQ(s.Width, 1122);
    s.ReSetPaperSize = true;
    s.Copies = 3;
    s.setPaperSize(psB5);
    EXPECT_TRUE(s.printer().DeviceModeWritten);
    EXPECT_EQ(s.printer().dmPaperSize, 13);
    EXPECT_EQ(s.printer().dmCopies, 3);
    // a paper of its own: the design size stays, the length and width go to the device mode
    const int w = s.Width;
    s.setPaperSize(psDefined);
    EXPECT_EQ(s.Width, w);
    s.Height = 473;   // 493 hundredths
    s.CalcPages();
    EXPECT_EQ(s.printer().dmPaperSize, 256);
    EXPECT_EQ(s.printer().dmPaperLength, 1252);                 // Trunc(493 x 2.54)
    EXPECT_EQ(s.printer().dmPaperWidth, int((s.WidthInch()) * 2.54));
}

TEST(VisualReportControls, VariablesSumsAndLabelsYieldTheirTexts)
{
    Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(9, 5)); });
    TVisualReport s;
    auto *b = new TRptPanel(&s);
    auto *v = new TRptVariable(b);
    v->setVariable(vSysDate);
    EXPECT_EQ(v->GetText(), QStringLiteral("13/03/15"));
    v->setDateType(dtFullChinese);
    EXPECT_EQ(v->GetText(), u8("13年03月15日"));
    {
        // the form the list reports print: the short date of the program's locale
        const QLocale keep;
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        v->setDateType(dtAmerican);
        EXPECT_EQ(v->GetText(), QStringLiteral("2024/3/15"));
        QLocale::setDefault(keep);
    }
    v->setVariable(vSysTime);
    EXPECT_EQ(v->GetText(), QStringLiteral("09:05"));
    v->setVariable(vOther);
    EXPECT_EQ(v->GetText(), QStringLiteral("[Other]"));
    v->OnGetVariable = [](QString &t) { t = QStringLiteral("x"); };
    EXPECT_EQ(v->GetText(), QStringLiteral("x"));
    TRptVariable loose;   // not on a band
    EXPECT_EQ(loose.GetText(), QStringLiteral("Err!"));
    EXPECT_EQ(RocDateString(), QStringLiteral("130315"));
    EXPECT_EQ(TimeString(), QStringLiteral("0905"));
    Env::setClock(nullptr);

    auto *l = new TRptLabel(b);
    l->setText(QStringLiteral("A"));
    const int r = l->repaints;
    l->setText(QStringLiteral("A"));
    EXPECT_EQ(l->repaints, r);
    l->setText(QStringLiteral("B"));
    EXPECT_EQ(l->repaints, r + 1);
    l->setDisplayWidth(10);
    l->setAutoSize(true);
    EXPECT_EQ(l->Width, 100);      // 10 points x 10 characters

    auto *f = new TRptField(b);
    f->setName(QStringLiteral("fld"));
    EXPECT_EQ(f->GetText(), QStringLiteral("fld"));
    auto *sm = new TRptSum(b);
    EXPECT_EQ(sm->GetText(), QStringLiteral("0"));
    EXPECT_EQ(sm->Alignment, taRightJustify);
}

TEST(VisualReportControls, WrapBreaksAtTheCharacterThatNoLongerFits)
{
    TFont f;
    const QString word = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const int w = LineTextWidth(f, QStringLiteral("ABCDEFGHIJ"));
    const QString wrapped = WrapText(f, word, w);
    const QStringList parts = wrapped.split(QStringLiteral("\r\n"));
    ASSERT_GE(parts.size(), 3);
    EXPECT_EQ(parts.join(QString()), word);
    EXPECT_EQ(parts.first(), QStringLiteral("ABCDEFGHIJ"));
    for (const QString &p : parts) EXPECT_LE(LineTextWidth(f, p), w);
    EXPECT_EQ(WrapText(f, QStringLiteral("a\r\nb"), 1000), QStringLiteral("a\r\nb"));
}

class SumCase : public VisualReportTest, public ::testing::WithParamInterface<std::tuple<TCalMode, const char *, const char *>> {};

TEST_P(SumCase, AggregatesOverRowsAndOverNone)
{
    const auto [mode, over, none] = GetParam();
    for (double q : {4.0, 1.0, 7.0, 2.0}) addLine(QStringLiteral("O1"), QStringLiteral("P%1").arg(q), q);
    DataSet *ds = lines();
    TVisualReport s;
    auto *b = new TRptPanel(&s);
    TRptSum sm(b);
    sm.DataSource_ = source(ds);
    sm.DataField = QStringLiteral("qty");
    sm.setPrintMask(QStringLiteral("0.##"));
    sm.CalMode = mode;
    ResetSum(&s, &sm);
    EXPECT_EQ(sm.GetText(), QString::fromLatin1(none));
    for (ds->first(); !ds->eof(); ds->next()) AccumulateSum(&s, &sm);
    EXPECT_EQ(sm.GetText(), QString::fromLatin1(over));
    // a sum whose OnCalculate refuses every row stays as reset
    sm.OnCalculate = [](bool &can) { can = false; };
    ResetSum(&s, &sm);
    for (ds->first(); !ds->eof(); ds->next()) AccumulateSum(&s, &sm);
    EXPECT_EQ(sm.GetText(), QString::fromLatin1(none));
}

INSTANTIATE_TEST_SUITE_P(Modes, SumCase,
                         ::testing::Values(std::make_tuple(cmSum, "14", "0"), std::make_tuple(cmCount, "4", "0"),
                                           std::make_tuple(cmAverage, "3.5", "0"),
                                           std::make_tuple(cmMax, "7", "-10000000000000000"),
                                           std::make_tuple(cmMin, "1", "10000000000000000")));

TEST_F(VisualReportTest, GroupKeysJoinFieldsAndAMissingFieldFailsWithTheGroupsName)
{
    addLine(QStringLiteral("O1"), QStringLiteral("P1"), 2);
    DataSet *ds = lines();
    TVisualReport s;
    auto *g = new TRptGroup(&s);
    g->setName(QStringLiteral("grp"));
    g->DataSource_ = source(ds);
    g->DataField = QStringLiteral("ord_m_id;pds_id");
    EXPECT_EQ(g->BuildGroupKey(), QStringLiteral("O1P1"));
    g->DataField = QStringLiteral("ord_m_id;;pds_id");
    try {
        g->BuildGroupKey();
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Group grp Field not Found :"));
    }
    // MultiKey without OnGetKey takes DataField; OnGetKey without MultiKey is not asked
    g->DataField = QStringLiteral("pds_id");
    g->OnGetKey = [](TRptGroup *, QString &v) { v = QStringLiteral("k"); };
    EXPECT_EQ(g->BuildGroupKey(), QStringLiteral("P1"));
    g->MultiKey = true;
    EXPECT_EQ(g->BuildGroupKey(), QStringLiteral("k"));
}

// ---------------------------------------------------------------- page generation

// Orders O1 (six lines, quantities 1..6) and O2 (three lines, 10, 20, 30) grouped by
// order, on A4 with 48-pixel top and bottom margins and a 24-pixel left margin:
// page header 60, group header 30, detail 100, group footer 50, page footer 40,
// report footer 60. The body ends at 1122 - 40 - 48 + 48 = 1082.
TEST_F(VisualReportTest, GroupedReportGivesTheExpectedPagesRowsFootersAndPageVariables)
{
    for (int i = 1; i <= 6; ++i) addLine(QStringLiteral("O1"), QStringLiteral("P%1").arg(i), i);
    addLine(QStringLiteral("O2"), QStringLiteral("Q1"), 10);
    addLine(QStringLiteral("O2"), QStringLiteral("Q2"), 20);
    addLine(QStringLiteral("O2"), QStringLiteral("Q3"), 30);
    DataSource *src = source(lines());
    auto s = sheet();
    s->setMarginTop(50);
    s->setMarginBottom(50);
    s->setMarginLeft(25);
    s->DataSource_ = src;
    s->PageHeader = band(s.get(), "ph", 60);
    label(s->PageHeader, "title", u8("订单明细"), 0, 0);
    auto *pageNo = put<TRptVariable>(s->PageHeader, "pageNo", 400, 0, 40, 17);
    auto *total = put<TRptVariable>(s->PageHeader, "total", 450, 0, 40, 17);
    total->setVariable(vTotalPages);
    (void)pageNo;
    auto *gh = band(s.get(), "gh", 30);
    field(gh, "order", src, "ord_m_id", 0, 0);
    s->Detail = band(s.get(), "detail", 100);
    field(s->Detail, "pds", src, "pds_id", 10, 0);
    field(s->Detail, "qty", src, "qty", 200, 0);
    auto *rowNo = put<TRptVariable>(s->Detail, "rowNo", 400, 0, 40, 17);
    rowNo->setVariable(vDetailCount);
    auto *gf = band(s.get(), "gf", 50);
    sum(gf, "orderSum", src, "qty", 200, 0);
    s->PageFooter = band(s.get(), "pf", 40);
    sum(s->PageFooter, "pageSum", src, "qty", 200, 0);
    s->ReportFooter = band(s.get(), "rf", 60);
    sum(s->ReportFooter, "grandSum", src, "qty", 200, 0);
    auto *g = new TRptGroup(s.get());
    g->DataSource_ = src;
    g->DataField = QStringLiteral("ord_m_id");
    g->HeaderPanel = gh;
    g->FooterPanel = gf;
    int calcEvents = 0;
    s->AfterCalcPages = [&](TVisualReport *) { ++calcEvents; };

    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(s->TotalPageCount, 2);
    EXPECT_EQ(calcEvents, 1);
    const PreparedPage &p1 = pages.page(0), &p2 = pages.page(1);
    EXPECT_EQ(p1.paperSize, QSizeF(210, 297));

    EXPECT_EQ(textsOf(p1, QStringLiteral("title")), (QVector<Placed>{{u8("订单明细"), 24, 48}}));
    EXPECT_EQ(textsOf(p1, QStringLiteral("pageNo")), (QVector<Placed>{{QStringLiteral("1"), 424, 48}}));
    EXPECT_EQ(textsOf(p2, QStringLiteral("pageNo")), (QVector<Placed>{{QStringLiteral("2"), 424, 48}}));
    EXPECT_EQ(words(p1, QStringLiteral("total")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(words(p2, QStringLiteral("total")), QStringList{QStringLiteral("2")});

    EXPECT_EQ(textsOf(p1, QStringLiteral("order")),
              (QVector<Placed>{{QStringLiteral("O1"), 24, 108}, {QStringLiteral("O2"), 24, 788}}));
    EXPECT_EQ(words(p1, QStringLiteral("pds")), (QStringList{"P1", "P2", "P3", "P4", "P5", "P6", "Q1", "Q2"}));
    EXPECT_EQ(tops(p1, QStringLiteral("pds")), (QVector<int>{138, 238, 338, 438, 538, 638, 818, 918}));
    EXPECT_EQ(words(p1, QStringLiteral("rowNo")), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(textsOf(p1, QStringLiteral("orderSum")), (QVector<Placed>{{QStringLiteral("21"), 224, 738}}));
    EXPECT_EQ(textsOf(p1, QStringLiteral("pageSum")), (QVector<Placed>{{QStringLiteral("51"), 224, 1018}}));
    EXPECT_TRUE(textsOf(p1, QStringLiteral("grandSum")).isEmpty());

    EXPECT_TRUE(textsOf(p2, QStringLiteral("order")).isEmpty());
    EXPECT_EQ(textsOf(p2, QStringLiteral("pds")), (QVector<Placed>{{QStringLiteral("Q3"), 34, 108}}));
    EXPECT_EQ(words(p2, QStringLiteral("rowNo")), QStringList{QStringLiteral("9")});
    EXPECT_EQ(textsOf(p2, QStringLiteral("orderSum")), (QVector<Placed>{{QStringLiteral("60"), 224, 208}}));
    EXPECT_EQ(textsOf(p2, QStringLiteral("pageSum")), (QVector<Placed>{{QStringLiteral("30"), 224, 258}}));
    EXPECT_EQ(textsOf(p2, QStringLiteral("grandSum")), (QVector<Placed>{{QStringLiteral("81"), 224, 298}}));
}

// Every item of every page of a grouped report, pinned: what the layout draws
// (texts with their boxes, fonts, alignment and colours, lines, frames, fills,
// pictures) must stay exactly as it is whatever is done to make the layout
// faster. The pinned pages are in grouped_pages.txt beside this file
// (QX_WRITE_PINNED_PAGES=1 writes them anew from the pages of the present code).
TEST_F(VisualReportTest, EveryItemOfAGroupedReportsPagesStaysAsPinned)
{
    for (int o = 1; o <= 4; ++o) {
        addOrder(QStringLiteral("O%1").arg(o));
        for (int i = 1; i <= 9 + o * 7; ++i)
            addLine(QStringLiteral("O%1").arg(o), QStringLiteral("P%1-%2").arg(o).arg(i, 3, 10, QLatin1Char('0')), i * 1.25 + o);
    }
    DataSource *src = source(lines());
    auto s = sheet();
    s->setMarginTop(40);
    s->setMarginBottom(40);
    s->setMarginLeft(30);
    s->DataSource_ = src;
    s->PageHeader = band(s.get(), "ph", 70);
    auto *title = label(s->PageHeader, "title", u8("订单明细表（分组）"), 200, 0);
    title->Font.Size = 16;
    title->Font.Bold = true;
    title->Alignment = taCenter;
    title->Width = 300;
    label(s->PageHeader, "wrapped", u8("一段很长的说明文字，超出宽度时按字符折行 and more words"), 0, 30);
    put<TRptVariable>(s->PageHeader, "pageNo", 500, 30, 40, 17);
    put<TRptVariable>(s->PageHeader, "total", 560, 30, 40, 17)->setVariable(vTotalPages);
    auto *rule = put<TRptLine>(s->PageHeader, "rule", 0, 60, 700, 6);
    rule->PenStyle = psDash;
    rule->PenSize = 2;
    auto *box = put<TRptShape>(s->PageHeader, "box", 620, 2, 60, 24);
    box->Brush.Color = QColor(255, 255, 200);
    box->Shape = stRoundRect;
    auto *gh = band(s.get(), "gh", 26);
    gh->Color = QColor(230, 230, 255);
    field(gh, "order", src, "ord_m_id", 0, 4)->Font.Bold = true;
    put<TRptShape>(gh, "circle", 150, 2, 22, 22)->Shape = stCircle;
    s->Detail = band(s.get(), "detail", 19);
    field(s->Detail, "pds", src, "pds_id", 10, 0);
    auto *qty = field(s->Detail, "qty", src, "qty", 200, 0);
    qty->Alignment = taRightJustify;
    put<TRptVariable>(s->Detail, "rowNo", 400, 0, 40, 17)->setVariable(vDetailCount);
    put<TRptVariable>(s->Detail, "pageRow", 450, 0, 40, 17)->setVariable(vPageDetailCount);
    auto *under = put<TRptLine>(s->Detail, "under", 0, 17, 500, 2);
    under->Color = QColor(128, 128, 128);
    auto *gf = band(s.get(), "gf", 30);
    auto *orderSum = sum(gf, "orderSum", src, "qty", 200, 0);
    orderSum->setPrintMask(QStringLiteral("#,##0.00"));
    auto *avg = sum(gf, "orderAvg", src, "qty", 330, 0);
    avg->CalMode = cmAverage;
    avg->setPrintMask(QStringLiteral("0.000"));
    auto *g = new TRptGroup(s.get());
    g->DataSource_ = src;
    g->DataField = QStringLiteral("ord_m_id");
    g->HeaderPanel = gh;
    g->FooterPanel = gf;
    g->PaintNewPage = true;
    s->PageFooter = band(s.get(), "pf", 30);
    sum(s->PageFooter, "pageSum", src, "qty", 200, 0)->setPrintMask(QStringLiteral("#,##0.00"));
    s->ReportFooter = band(s.get(), "rf", 40);
    auto *grand = sum(s->ReportFooter, "grandSum", src, "qty", 200, 0);
    grand->setPrintMask(QStringLiteral("#,##0.00"));
    grand->Font.Color = QColor(200, 0, 0);
    auto *logo = put<TRptImage>(s->ReportFooter, "logo", 400, 0, 30, 30);
    QImage pic(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) pic.setPixel(x, y, qRgb(x * 40, y * 60, 100));
    logo->Picture = pic;
    logo->Stretch = true;

    const PreparedPages pages = s->Pages();
    ASSERT_GE(pages.count(), 3);
    testing_support::expectPinned(testing_support::dumpPages(pages), QStringLiteral(QX_VISREP_TEST_DIR "/grouped_pages.txt"));
}

// Band order of flat groups, recorded as the bands print.
TEST_F(VisualReportTest, FlatGroupsBreakInnerFirstAndStartOuterFirst)
{
    addLine(QStringLiteral("A"), QStringLiteral("x1"), 1);
    addLine(QStringLiteral("A"), QStringLiteral("x2"), 2);
    addLine(QStringLiteral("A"), QStringLiteral("y1"), 3);
    addLine(QStringLiteral("B"), QStringLiteral("y2"), 4);
    DataSet *ds = open(QStringLiteral("select ord_m_id, pds_id, qty, substr(pds_id, 1, 1) as kind from ORD_D order by ord_m_id, pds_id"));
    DataSource *src = source(ds);
    auto s = sheet();
    s->DataSource_ = src;
    QStringList order;
    auto make = [&](const char *name) {
        TRptPanel *b = band(s.get(), name, 20);
        const QString n = QString::fromLatin1(name);
        b->AfterPrint = [&order, n, ds](TRptCanvas *, const TRect &, double) {
            order << n + QLatin1Char(':') + ds->fieldByName(QStringLiteral("pds_id"))->asString();
        };
        return b;
    };
    s->Detail = make("d");
    auto *outer = new TRptGroup(s.get());
    outer->DataSource_ = src;
    outer->DataField = QStringLiteral("ord_m_id");
    outer->Level = 0;
    auto *inner = new TRptGroup(s.get());
    inner->DataSource_ = src;
    inner->DataField = QStringLiteral("kind");
    inner->Level = 1;
    // made inner first: the sheet orders groups by level
    inner->HeaderPanel = make("ih");
    inner->FooterPanel = make("if");
    outer->HeaderPanel = make("oh");
    outer->FooterPanel = make("of");
    s->Pages();
    EXPECT_EQ(order, (QStringList{"oh:x1", "ih:x1", "d:x1", "d:x2", "if:x2", "ih:y1", "d:y1", "if:y1", "of:y1",
                                  "oh:y2", "ih:y2", "d:y2", "if:y2", "of:y2"}));
}

TEST_F(VisualReportTest, MaximumDetailsBreakThePageAndAddNoEmptyPage)
{
    for (int i = 1; i <= 40; ++i) addLine(QStringLiteral("O1"), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), i);
    DataSource *src = source(lines());
    auto s = sheet();
    s->DataSource_ = src;
    s->Detail = band(s.get(), "detail", 20);
    field(s->Detail, "pds", src, "pds_id", 0, 0);
    s->MaxDetails = 20;
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(words(pages.page(0), QStringLiteral("pds")).size(), 20);
    EXPECT_EQ(words(pages.page(1), QStringLiteral("pds")).first(), QStringLiteral("P21"));
    EXPECT_EQ(tops(pages.page(1), QStringLiteral("pds")).first(), 0);
}

// Fixed details: 10 rows a page; the last page's 7 rows are made up to 10 before
// the aligned page footer, by blank space or by ruled empty rows.
TEST_F(VisualReportTest, FixedDetailsPadTheLastPageBeforeItsFooter)
{
    for (int i = 1; i <= 17; ++i) addLine(QStringLiteral("O1"), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), i);
    DataSource *src = source(lines());
    for (bool ruled : {false, true}) {
        SCOPED_TRACE(ruled ? "ruled rows" : "blank space");
        auto s = sheet();
        s->DataSource_ = src;
        s->Detail = band(s.get(), "detail", 30);
        field(s->Detail, "pds", src, "pds_id", 0, 0);
        auto *rule = put<TRptLine>(s->Detail, "rule", 0, 29, 300, 1);
        rule->Alignment = laBegin;
        s->PageFooter = band(s.get(), "pf", 20);
        label(s->PageFooter, "foot", QStringLiteral("F"), 0, 0);
        s->FixedDetails = 10;
        s->PrintFixDetails = ruled;
        const PreparedPages pages = s->Pages();
        ASSERT_EQ(pages.count(), 2);
        EXPECT_EQ(tops(pages.page(0), QStringLiteral("foot")), QVector<int>{300});
        EXPECT_EQ(words(pages.page(1), QStringLiteral("pds")).size(), 7);
        EXPECT_EQ(tops(pages.page(1), QStringLiteral("foot")), QVector<int>{300});
        int rules = 0;
        for (const PageItem &it : pages.page(1).items) rules += it.tag == QLatin1String("rule");
        EXPECT_EQ(rules, ruled ? 10 : 7);
    }
}

TEST_F(VisualReportTest, GroupBlocksArePaddedToFixedDetailsBeforeTheirFooter)
{
    for (int i = 1; i <= 3; ++i) addLine(QStringLiteral("O1"), QStringLiteral("P%1").arg(i), i);
    DataSource *src = source(lines());
    auto s = sheet();
    s->DataSource_ = src;
    s->Detail = band(s.get(), "detail", 30);
    auto *g = new TRptGroup(s.get());
    g->DataSource_ = src;
    g->DataField = QStringLiteral("ord_m_id");
    g->FooterPanel = band(s.get(), "gf", 20);
    label(g->FooterPanel, "gfoot", QStringLiteral("G"), 0, 0);
    s->FixedDetails = 5;
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 1);
    // three rows (90) and two blank rows (60)
    EXPECT_EQ(tops(pages.page(0), QStringLiteral("gfoot")), QVector<int>{150});
}

// The report footer does not fit under the last page's footer: the page footer
// stays once on that page (with its page sum) and the next page gets its own.
TEST_F(VisualReportTest, ThePageFooterPrintsOncePerPageWhenTheReportFooterMovesOn)
{
    for (int i = 1; i <= 10; ++i) addLine(QStringLiteral("O1"), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), i);
    DataSource *src = source(lines());
    auto s = sheet();
    s->DataSource_ = src;
    s->Detail = band(s.get(), "detail", 100);
    field(s->Detail, "pds", src, "pds_id", 0, 0);
    s->PageFooter = band(s.get(), "pf", 40);
    sum(s->PageFooter, "pageSum", src, "qty", 0, 0);
    s->ReportFooter = band(s.get(), "rf", 100);
    sum(s->ReportFooter, "grandSum", src, "qty", 0, 0);
    // the body ends at 1122 - 40 = 1082: ten rows end at 1000, footer and report footer need 140
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(textsOf(pages.page(0), QStringLiteral("pageSum")), (QVector<Placed>{{QStringLiteral("55"), 0, 1000}}));
    EXPECT_EQ(textsOf(pages.page(1), QStringLiteral("pageSum")), (QVector<Placed>{{QStringLiteral("0"), 0, 0}}));
    EXPECT_EQ(textsOf(pages.page(1), QStringLiteral("grandSum")), (QVector<Placed>{{QStringLiteral("55"), 0, 40}}));
    EXPECT_TRUE(textsOf(pages.page(0), QStringLiteral("grandSum")).isEmpty());
}

TEST_F(VisualReportTest, AnEmptyDataSetGivesOnePageWithHeadersAndFooters)
{
    DataSource *src = source(lines());
    auto s = sheet();
    s->DataSource_ = src;
    s->ReportHeader = band(s.get(), "rh", 30);
    label(s->ReportHeader, "rhl", QStringLiteral("RH"), 0, 0);
    s->PageHeader = band(s.get(), "ph", 20);
    label(s->PageHeader, "phl", QStringLiteral("PH"), 0, 0);
    s->Detail = band(s.get(), "detail", 20);
    field(s->Detail, "pds", src, "pds_id", 0, 0);
    s->PageFooter = band(s.get(), "pf", 20);
    label(s->PageFooter, "pfl", QStringLiteral("PF"), 0, 0);
    s->ReportFooter = band(s.get(), "rf", 20);
    label(s->ReportFooter, "rfl", QStringLiteral("RF"), 0, 0);
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(s->TotalPageCount, 1);
    const PreparedPage &p = pages.page(0);
    EXPECT_EQ(tops(p, QStringLiteral("rhl")), QVector<int>{0});
    EXPECT_EQ(tops(p, QStringLiteral("phl")), QVector<int>{30});
    EXPECT_TRUE(tops(p, QStringLiteral("pds")).isEmpty());
    EXPECT_EQ(tops(p, QStringLiteral("pfl")), QVector<int>{50});
    EXPECT_EQ(tops(p, QStringLiteral("rfl")), QVector<int>{70});
}

// A memo of 100 lines (13 pixels each) in a 40-pixel detail band, under a 50-pixel
// page header and over a 50-pixel page footer: 78 lines fit on page 1 (50 + 78 x 13
// = 1064 <= 1072), the other 22 continue below the header of page 2, and the band
// ends there.
TEST_F(VisualReportTest, AMemoFlowsOverThePageEndWithOneFooterOnEachPage)
{
    addLine(QStringLiteral("O1"), QStringLiteral("P1"), 1);
    DataSource *src = source(lines());
    auto s = sheet();
    s->DataSource_ = src;
    s->PageHeader = band(s.get(), "ph", 50);
    label(s->PageHeader, "phl", QStringLiteral("PH"), 0, 0);
    s->Detail = band(s.get(), "detail", 40);
    auto *memo = put<TRptMemo>(s->Detail, "memo", 0, 0, 300, 40);
    for (int i = 1; i <= 100; ++i) memo->Lines << QStringLiteral("L%1").arg(i);
    auto *full = put<TRptLine>(s->Detail, "edge", 0, 0, 2, 40);
    full->setLineStyle(lsVertical);
    full->setFull(true);
    full->Alignment = laBegin;
    s->PageFooter = band(s.get(), "pf", 50);
    label(s->PageFooter, "pfl", QStringLiteral("PF"), 0, 0);
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 2);
    const QStringList l1 = words(pages.page(0), QStringLiteral("memo"));
    ASSERT_EQ(l1.size(), 78);
    EXPECT_EQ(l1.first(), QStringLiteral("L1"));
    EXPECT_EQ(l1.last(), QStringLiteral("L78"));
    EXPECT_EQ(tops(pages.page(0), QStringLiteral("memo")).first(), 54);   // 50 + the memo's margin of 4
    const QStringList l2 = words(pages.page(1), QStringLiteral("memo"));
    ASSERT_EQ(l2.size(), 22);
    EXPECT_EQ(l2.first(), QStringLiteral("L79"));
    EXPECT_EQ(tops(pages.page(1), QStringLiteral("memo")).first(), 50);
    EXPECT_EQ(tops(pages.page(0), QStringLiteral("pfl")), QVector<int>{1072});
    EXPECT_EQ(tops(pages.page(1), QStringLiteral("phl")), QVector<int>{0});
    // the band ends below the memo: 50 + 22 x 13 + the end gap of 8
    EXPECT_EQ(tops(pages.page(1), QStringLiteral("pfl")), QVector<int>{344});
    // the full-height line runs on both pages
    int edges[2] = {0, 0};
    for (int p = 0; p < 2; ++p)
        for (const PageItem &it : pages.page(p).items) edges[p] += it.tag == QLatin1String("edge");
    EXPECT_EQ(edges[0], 1);
    EXPECT_EQ(edges[1], 1);
}

// Each order prints its lines through a sub-panel reading the order's own lines;
// the sum beside them totals that order's lines only.
TEST_F(VisualReportTest, ASubPanelPrintsItsOwnRowsAndSums)
{
    addOrder(QStringLiteral("O1"));
    addOrder(QStringLiteral("O2"));
    addLine(QStringLiteral("O1"), QStringLiteral("P1"), 2);
    addLine(QStringLiteral("O1"), QStringLiteral("P2"), 1000);
    addLine(QStringLiteral("O1"), QStringLiteral("P3"), 3);
    addLine(QStringLiteral("O2"), QStringLiteral("P4"), 4);
    addLine(QStringLiteral("O2"), QStringLiteral("P5"), 1);
    DataSet *orders = open(QStringLiteral("select ord_m_id from ORD_M order by ord_m_id"));
    DataSet *items = open(QStringLiteral("select pds_id, qty from ORD_D where 1=2"));
    DataSource *os = source(orders), *is = source(items);
    auto s = sheet();
    s->DataSource_ = os;
    s->Detail = band(s.get(), "detail", 30);
    s->Detail->BeforePrint = [&](TRptCanvas *, const TRect &, double, bool &) {
        items->close();
        items->setSql(QStringLiteral("select pds_id, qty from ORD_D where ord_m_id = '%1' order by pds_id")
                          .arg(orders->fieldByName(QStringLiteral("ord_m_id"))->asString()));
        items->open();
    };
    field(s->Detail, "order", os, "ord_m_id", 0, 0);
    auto *sub = put<TRptSubPanel>(s->Detail, "sub", 0, 20, 300, 20);
    sub->DataSource_ = is;
    field(sub, "item", is, "pds_id", 10, 0);
    sum(s->Detail, "orderQty", is, "qty", 400, 0);
    s->ReportFooter = band(s.get(), "rf", 20);
    sum(s->ReportFooter, "allQty", is, "qty", 400, 0);
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 1);
    const PreparedPage &p = pages.page(0);
    EXPECT_EQ(textsOf(p, QStringLiteral("order")),
              (QVector<Placed>{{QStringLiteral("O1"), 0, 0}, {QStringLiteral("O2"), 0, 80}}));
    EXPECT_EQ(textsOf(p, QStringLiteral("item")),
              (QVector<Placed>{{QStringLiteral("P1"), 10, 20}, {QStringLiteral("P2"), 10, 40}, {QStringLiteral("P3"), 10, 60},
                               {QStringLiteral("P4"), 10, 100}, {QStringLiteral("P5"), 10, 120}}));
    EXPECT_EQ(textsOf(p, QStringLiteral("orderQty")),
              (QVector<Placed>{{QStringLiteral("1005"), 400, 0}, {QStringLiteral("5"), 400, 80}}));
    EXPECT_EQ(textsOf(p, QStringLiteral("allQty")), (QVector<Placed>{{QStringLiteral("1010"), 400, 140}}));
}

TEST_F(VisualReportTest, TwoHorizontalColumnsFillSideBySide)
{
    for (int i = 1; i <= 5; ++i) addLine(QStringLiteral("O1"), QStringLiteral("P%1").arg(i), i);
    DataSource *src = source(lines());
    auto s = sheet();
    s->setColumns(2);   // each column 396 pixels wide: (793 - 0) / 2
    s->DataSource_ = src;
    s->Detail = band(s.get(), "detail", 20);
    field(s->Detail, "pds", src, "pds_id", 0, 0);
    s->ReportFooter = band(s.get(), "rf", 20);
    label(s->ReportFooter, "end", QStringLiteral("E"), 0, 0);
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(textsOf(pages.page(0), QStringLiteral("pds")),
              (QVector<Placed>{{QStringLiteral("P1"), 0, 0}, {QStringLiteral("P2"), 396, 0}, {QStringLiteral("P3"), 0, 20},
                               {QStringLiteral("P4"), 396, 20}, {QStringLiteral("P5"), 0, 40}}));
    EXPECT_EQ(tops(pages.page(0), QStringLiteral("end")), QVector<int>{60});
}

TEST_F(VisualReportTest, ALinkedControlPrintsOnTheFirstRowOfEachGroup)
{
    addLine(QStringLiteral("A"), QStringLiteral("a1"), 1);
    addLine(QStringLiteral("A"), QStringLiteral("a2"), 2);
    addLine(QStringLiteral("B"), QStringLiteral("b1"), 3);
    DataSource *src = source(lines());
    auto s = sheet();
    s->DataSource_ = src;
    s->Detail = band(s.get(), "detail", 20);
    auto *g = new TRptGroup(s.get());
    g->DataSource_ = src;
    g->DataField = QStringLiteral("ord_m_id");
    g->NewPage = true;
    auto *key = field(s->Detail, "key", src, "ord_m_id", 0, 0);
    key->LinkGroup = g;
    field(s->Detail, "pds", src, "pds_id", 100, 0);
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 2);   // a new page for B, none after it
    EXPECT_EQ(textsOf(pages.page(0), QStringLiteral("key")), (QVector<Placed>{{QStringLiteral("A"), 0, 0}}));
    EXPECT_EQ(words(pages.page(0), QStringLiteral("pds")), (QStringList{"a1", "a2"}));
    EXPECT_EQ(textsOf(pages.page(1), QStringLiteral("key")), (QVector<Placed>{{QStringLiteral("B"), 0, 0}}));
}

// Orders nested over their lines: each order's header, its lines, its footer with
// the order's own sum; the lines' data set follows the order it belongs to.
TEST_F(VisualReportTest, NestedGroupsPrintEachMasterWithItsOwnRows)
{
    addOrder(QStringLiteral("O1"));
    addOrder(QStringLiteral("O2"));
    addLine(QStringLiteral("O1"), QStringLiteral("P1"), 2);
    addLine(QStringLiteral("O1"), QStringLiteral("P2"), 3);
    addLine(QStringLiteral("O2"), QStringLiteral("P3"), 4);
    DataSet *orders = open(QStringLiteral("select ord_m_id from ORD_M order by ord_m_id"));
    DataSet *items = open(QStringLiteral("select pds_id, qty from ORD_D where 1=2"));
    DataSource *os = source(orders), *is = source(items);
    orders->afterScroll = [items, orders](DataSet *) {
        items->close();
        items->setSql(QStringLiteral("select pds_id, qty from ORD_D where ord_m_id = '%1' order by pds_id")
                          .arg(orders->fieldByName(QStringLiteral("ord_m_id"))->asString()));
        items->open();
    };
    auto s = sheet();
    s->DataSource_ = is;
    s->Detail = band(s.get(), "detail", 20);
    field(s->Detail, "item", is, "pds_id", 10, 0);
    auto *g = new TRptGroup(s.get());
    g->DataSource_ = os;
    g->HeaderPanel = band(s.get(), "gh", 20);
    field(g->HeaderPanel, "order", os, "ord_m_id", 0, 0);
    g->FooterPanel = band(s.get(), "gf", 20);
    sum(g->FooterPanel, "orderQty", is, "qty", 0, 0);
    const PreparedPages pages = s->Pages();
    EXPECT_EQ(s->groupMode(), 2);
    ASSERT_EQ(pages.count(), 1);
    const PreparedPage &p = pages.page(0);
    EXPECT_EQ(textsOf(p, QStringLiteral("order")),
              (QVector<Placed>{{QStringLiteral("O1"), 0, 0}, {QStringLiteral("O2"), 0, 80}}));
    EXPECT_EQ(textsOf(p, QStringLiteral("item")),
              (QVector<Placed>{{QStringLiteral("P1"), 10, 20}, {QStringLiteral("P2"), 10, 40}, {QStringLiteral("P3"), 10, 100}}));
    EXPECT_EQ(textsOf(p, QStringLiteral("orderQty")),
              (QVector<Placed>{{QStringLiteral("5"), 0, 60}, {QStringLiteral("4"), 0, 120}}));
}

// Customers over their orders over the order lines, nested by data source, each
// level with a before-panel, a header, a footer and an after-panel. A footer's sums
// total their own instance; the orders' after-panel totals one customer's orders and
// starts again with the next customer; the customers' after-panel and the report
// footer total the run. Laid out a second time, the sheet gives the same pages.
TEST_F(VisualReportTest, NestedGroupSumsStartAgainWithTheirBandsAndASecondLayoutGivesTheSamePages)
{
    exec(QStringLiteral("INSERT INTO CUS (cus_id, cus_name) VALUES ('CA', '甲'), ('CB', '乙')"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id, cus_id) VALUES ('O1', 'CA'), ('O2', 'CA'), ('O3', 'CB')"));
    addLine(QStringLiteral("O1"), QStringLiteral("P1"), 2);
    addLine(QStringLiteral("O1"), QStringLiteral("P2"), 3);
    addLine(QStringLiteral("O2"), QStringLiteral("P3"), 4);
    addLine(QStringLiteral("O3"), QStringLiteral("P4"), 10);
    addLine(QStringLiteral("O3"), QStringLiteral("P5"), 20);
    DataSet *customers = open(QStringLiteral("select cus_id from CUS order by cus_id"));
    // the orders are counted on a number (a sum reads its field as one)
    DataSet *orders = open(QStringLiteral("select ord_m_id, prn from ORD_M where 1=2"));
    DataSet *items = open(QStringLiteral("select pds_id, qty from ORD_D where 1=2"));
    DataSource *cs = source(customers), *os = source(orders), *is = source(items);
    SetMasterSource(orders, cs);
    customers->afterScroll = [customers, orders](DataSet *) {
        orders->close();
        orders->setSql(QStringLiteral("select ord_m_id, prn from ORD_M where cus_id = '%1' order by ord_m_id")
                           .arg(customers->fieldByName(QStringLiteral("cus_id"))->asString()));
        orders->open();
    };
    orders->afterScroll = [orders, items](DataSet *) {
        items->close();
        items->setSql(QStringLiteral("select pds_id, qty from ORD_D where ord_m_id = '%1' order by pds_id")
                          .arg(orders->active() && !orders->isEmpty() ? orders->fieldByName(QStringLiteral("ord_m_id"))->asString() : QString()));
        items->open();
    };
    auto s = sheet();
    s->DataSource_ = is;
    s->Detail = band(s.get(), "detail", 250);
    field(s->Detail, "item", is, "pds_id", 0, 0);
    auto *c = new TRptGroup(s.get());
    c->DataSource_ = cs;
    c->BeforePanel = band(s.get(), "cb", 20);
    label(c->BeforePanel, "custBefore", u8("客户开始"), 0, 0);
    c->HeaderPanel = band(s.get(), "ch", 20);
    field(c->HeaderPanel, "customer", cs, "cus_id", 0, 0);
    c->FooterPanel = band(s.get(), "cf", 20);
    sum(c->FooterPanel, "custQty", is, "qty", 0, 0);
    sum(c->FooterPanel, "custOrders", os, "prn", 200, 0)->CalMode = cmCount;
    c->AfterPanel = band(s.get(), "ca", 20);
    sum(c->AfterPanel, "allQty", is, "qty", 0, 0);
    sum(c->AfterPanel, "allOrders", os, "prn", 200, 0)->CalMode = cmCount;
    auto *o = new TRptGroup(s.get());
    o->DataSource_ = os;
    o->Level = 1;
    o->BeforePanel = band(s.get(), "ob", 20);
    label(o->BeforePanel, "ordersBefore", u8("订单开始"), 0, 0);
    o->HeaderPanel = band(s.get(), "oh", 20);
    field(o->HeaderPanel, "order", os, "ord_m_id", 0, 0);
    o->FooterPanel = band(s.get(), "of", 20);
    sum(o->FooterPanel, "orderQty", is, "qty", 0, 0);
    o->AfterPanel = band(s.get(), "oa", 20);
    sum(o->AfterPanel, "custOrdersQty", is, "qty", 0, 0);
    s->ReportFooter = band(s.get(), "rf", 20);
    sum(s->ReportFooter, "grandQty", is, "qty", 0, 0);

    // what a reader sees, control by control, in the order it was laid out
    const QSet<QString> named{"custBefore", "customer", "custQty", "custOrders", "allQty", "allOrders", "ordersBefore",
                              "order", "orderQty", "custOrdersQty", "item", "grandQty"};
    auto read = [&named](const PreparedPage &page) {
        QStringList out;
        for (const PageItem &it : page.items)
            if (it.kind == PageItem::Text && named.contains(it.tag)) out << it.tag + QLatin1Char('=') + it.text;
        return out;
    };
    const PreparedPages pages = s->Pages();
    EXPECT_EQ(s->groupMode(), 2);
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(read(pages.page(0)),
              (QStringList{u8("custBefore=客户开始"), "customer=CA", u8("ordersBefore=订单开始"), "order=O1", "item=P1", "item=P2",
                           "orderQty=5", "order=O2", "item=P3", "orderQty=4", "custOrdersQty=9", "custQty=9", "custOrders=2",
                           "customer=CB", u8("ordersBefore=订单开始"), "order=O3"}));
    EXPECT_EQ(read(pages.page(1)),
              (QStringList{"item=P4", "item=P5", "orderQty=30", "custOrdersQty=30", "custQty=30", "custOrders=1", "allQty=39",
                           "allOrders=3", "grandQty=39"}));

    s->setDirty();
    const PreparedPages again = s->Pages();
    EXPECT_EQ(testing_support::dumpPages(again), testing_support::dumpPages(pages));
}

// A page footer placed at its design position, not aligned, with a report footer:
// the body ends one pixel above the page footer, which prints once on every page at
// its place; on the last page the report footer follows right under it, with no fit
// test of its own.
TEST_F(VisualReportTest, APageFooterPlacedByPositionPrintsOncePerPageAndTheReportFooterUnderItOnTheLast)
{
    for (int i = 1; i <= 25; ++i) addLine(QStringLiteral("O1"), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), 1);
    DataSource *src = source(lines());
    auto s = sheet();
    s->DataSource_ = src;
    s->Detail = band(s.get(), "detail", 40);
    field(s->Detail, "pds", src, "pds_id", 0, 0);
    s->PageFooter = band(s.get(), "pf", 40);
    s->PageFooter->Align = alNone;
    s->PageFooter->Top = 900;
    label(s->PageFooter, "footer", u8("页脚"), 0, 0);
    put<TRptVariable>(s->PageFooter, "pageNo", 200, 0, 40, 17);
    sum(s->PageFooter, "pageQty", src, "qty", 300, 0);
    s->ReportFooter = band(s.get(), "rf", 100);
    sum(s->ReportFooter, "grandQty", src, "qty", 0, 0);
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 2);
    const PreparedPage &p1 = pages.page(0), &p2 = pages.page(1);
    // rows of 40 up to 899: 22 rows, the last from 840
    EXPECT_EQ(tops(p1, QStringLiteral("pds")).size(), 22);
    EXPECT_EQ(tops(p1, QStringLiteral("pds")).last(), 840);
    EXPECT_EQ(tops(p2, QStringLiteral("pds")), (QVector<int>{0, 40, 80}));
    EXPECT_EQ(textsOf(p1, QStringLiteral("footer")), (QVector<Placed>{{u8("页脚"), 0, 900}}));
    EXPECT_EQ(textsOf(p2, QStringLiteral("footer")), (QVector<Placed>{{u8("页脚"), 0, 900}}));
    EXPECT_EQ(textsOf(p1, QStringLiteral("pageNo")), (QVector<Placed>{{QStringLiteral("1"), 200, 900}}));
    EXPECT_EQ(textsOf(p2, QStringLiteral("pageNo")), (QVector<Placed>{{QStringLiteral("2"), 200, 900}}));
    EXPECT_EQ(textsOf(p1, QStringLiteral("pageQty")), (QVector<Placed>{{QStringLiteral("22"), 300, 900}}));
    EXPECT_EQ(textsOf(p2, QStringLiteral("pageQty")), (QVector<Placed>{{QStringLiteral("3"), 300, 900}}));
    EXPECT_TRUE(textsOf(p1, QStringLiteral("grandQty")).isEmpty());
    EXPECT_EQ(textsOf(p2, QStringLiteral("grandQty")), (QVector<Placed>{{QStringLiteral("25"), 0, 940}}));
}

// ---------------------------------------------------------------- the page buffer

// Full pages are kept in the room reserved for them; the short last page gives its
// spare room back: no stored page holds more than an eighth of its items unused.
TEST_F(VisualReportTest, StoredPagesKeepLittleRoomToGrowAndEveryRowInPlace)
{
    auto s = sheet();
    pageLines(*s, 25);
    const PreparedPages pages = s->Pages();
    ASSERT_EQ(pages.count(), 3);
    const QList<int> rows{10, 10, 5};
    for (int p = 0; p < 3; ++p) {
        const PreparedPage page = pages.page(p);
        QStringList expected;
        for (int i = 1; i <= rows[p]; ++i) expected << QStringLiteral("P%1").arg(p * 10 + i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(words(page, QStringLiteral("pds")), expected) << "page " << p + 1;
        EXPECT_LE(page.items.capacity() - page.items.size(), page.items.size() / 8) << "page " << p + 1;
    }
}

TEST_F(VisualReportTest, PagesAreBufferedInTheSheetsOwnFilesAndTotalsAreWrittenOnce)
{
    for (int i = 1; i <= 30; ++i) addLine(QStringLiteral("O1"), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), i);
    DataSource *src = source(lines());
    QString folder;
    QStringList files;
    {
        auto s = sheet();
        s->DataSource_ = src;
        s->Detail = band(s.get(), "detail", 20);
        field(s->Detail, "pds", src, "pds_id", 0, 0);
        s->MaxDetails = 10;
        s->PageFooter = band(s.get(), "pf", 20);
        put<TRptVariable>(s->PageFooter, "total", 0, 0, 40, 17)->setVariable(vTotalPages);
        PreparedPages pages = s->Pages();
        ASSERT_EQ(pages.count(), 3);
        folder = s->pageFolder();
        files = s->pageFiles();
        ASSERT_EQ(files.size(), 3);
        EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), 3);
        for (const QString &f : files) {
            EXPECT_TRUE(QFile::exists(f));
            EXPECT_TRUE(QFileInfo(f).fileName().startsWith(QStringLiteral("VR")));
            EXPECT_EQ(QFileInfo(f).absolutePath(), QDir(folder).absolutePath());
        }
        EXPECT_TRUE(folder.startsWith(QDir::tempPath()));
        // asked again, and laid out again: one "3" a page each time
        pages = s->Pages();
        EXPECT_EQ(s->layoutRuns, 1);
        s->setDirty();
        pages = s->Pages();
        EXPECT_EQ(s->layoutRuns, 2);
        for (int p = 0; p < 3; ++p) EXPECT_EQ(words(pages.page(p), QStringLiteral("total")), QStringList{QStringLiteral("3")});
        for (const QString &f : files) EXPECT_FALSE(QFile::exists(f));   // the first run's files went with it
        files = s->pageFiles();
    }
    // the sheet's files go after it, on their own thread
    TVisualReport::WaitForRemovedPageFiles();
    for (const QString &f : files) EXPECT_FALSE(QFile::exists(f));
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(VisualReportTest, EscInTheProgressWindowStopsTheRunAfterThePage)
{
    TVisualReport s;
    pageLines(s, 50);
    QStringList seen;
    QObject::connect(&s, &TVisualReport::progressChanged, [&](const QString &t) {
        seen << t;
        EXPECT_TRUE(s.progressWindow()->isVisible());
        EXPECT_EQ(s.progressWindow()->windowTitle(), u8("報表資料整理中, 請稍侯!"));
        if (t == QLatin1String("3")) QTest::keyClick(s.progressWindow(), Qt::Key_Escape);
    });
    const PreparedPages pages = s.Pages();
    EXPECT_TRUE(s.Aborted);
    EXPECT_EQ(pages.count(), 0);
    EXPECT_EQ(seen, (QStringList{"1", "2", "3"}));
    EXPECT_FALSE(s.progressWindow()->isVisible());
    EXPECT_EQ(s.TotalPageCount, 0);
    EXPECT_EQ(s.pageFiles().size(), 2);    // the pages finished so far stay
}

// The progress window's count is painted only now and then, but it reads the page
// being laid out at every page, however fast the pages come.
TEST_F(VisualReportTest, TheProgressWindowCountsEveryPageAsItIsLaidOut)
{
    TVisualReport s;
    pageLines(s, 60, 2);
    auto *count = s.progressWindow()->findChild<QLabel *>(QStringLiteral("_Label_2"));
    ASSERT_NE(count, nullptr);
    QStringList seen, shown;
    QObject::connect(&s, &TVisualReport::progressChanged, [&](const QString &t) {
        seen << t;
        shown << count->text();
        EXPECT_TRUE(s.progressWindow()->isVisible());
    });
    const PreparedPages pages = s.Pages();
    ASSERT_EQ(pages.count(), 30);
    QStringList all;
    for (int p = 1; p <= 30; ++p) all << QString::number(p);
    EXPECT_EQ(seen, all);
    EXPECT_EQ(shown, all);
    EXPECT_FALSE(s.progressWindow()->isVisible());
}

// ---------------------------------------------------------------- the preview

TEST_F(VisualReportTest, PagesOfASheetShowInThePreview)
{
    auto s = pagedSheet(25);
    ReportPreview pv;
    pv.setPages(s->Pages());
    EXPECT_EQ(pv.pageCount(), 3);
    EXPECT_EQ(pv.pageText(), u8("第 1 页 / 共 3 页"));
    pv.lastPage();
    EXPECT_EQ(words(pv.pages().page(pv.pageNumber() - 1), QStringLiteral("pds")),
              (QStringList{"P21", "P22", "P23", "P24", "P25"}));
    // the page draws: dark glyphs on the paper
    QImage img(400, 560, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    PreparedPages::renderPage(&painter, pv.pages().page(0), QRectF(0, 0, 400, 560));
    painter.end();
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 0);
}

// ---------------------------------------------------------------- navigation, zoom and printing

TEST_F(VisualReportTest, PagingGoesFromFirstToLastPageAndNoFurther)
{
    auto s = pagedSheet(25);
    s->PageFooter = band(s.get(), "pf", 20);
    put<TRptVariable>(s->PageFooter, "total", 0, 0, 40, 17)->setVariable(vTotalPages);
    ReportPreview pv;
    s->setViewer(&pv);
    s->Prepare();
    EXPECT_EQ(s->TotalPages(), 0);
    s->Paint();   // lays out, shows page 1
    EXPECT_EQ(s->TotalPages(), 3);
    EXPECT_EQ(s->PageNumber(), 1);
    EXPECT_EQ(pv.pageCount(), 3);
    EXPECT_EQ(pv.pageNumber(), 1);
    // every page in the viewer shows the total, also pages not visited yet
    for (int p = 0; p < 3; ++p) EXPECT_EQ(words(pv.pages().page(p), QStringLiteral("total")), QStringList{"3"}) << p;
    EXPECT_TRUE(s->NextPage());
    EXPECT_TRUE(s->NextPage());
    EXPECT_EQ(s->PageNumber(), 3);
    EXPECT_EQ(pv.pageNumber(), 3);
    EXPECT_EQ(words(s->pageMetafile(), QStringLiteral("pds")), (QStringList{"P21", "P22", "P23", "P24", "P25"}));
    EXPECT_FALSE(s->NextPage());
    EXPECT_EQ(s->PageNumber(), 3);
    s->PriorPage();
    EXPECT_EQ(s->PageNumber(), 2);
    EXPECT_EQ(pv.pageNumber(), 2);
    EXPECT_EQ(words(s->pageMetafile(), QStringLiteral("pds")).first(), QStringLiteral("P11"));
    s->GotoPage(1);
    EXPECT_EQ(s->PageNumber(), 1);
    s->PriorPage();
    EXPECT_EQ(s->PageNumber(), 1);
    s->CalTotalPages = false;
    s->GotoPage(3);
    EXPECT_EQ(s->PageNumber(), 1);
    EXPECT_EQ(s->layoutRuns, 1);   // every later page came from the buffer
    // paging in the viewer pages the sheet
    pv.lastPage();
    EXPECT_EQ(s->PageNumber(), 3);
}

TEST_F(VisualReportTest, WithoutATotalNextPageAlwaysAdvances)
{
    auto s = pagedSheet(25);
    s->Prepare();
    EXPECT_EQ(s->TotalPages(), 0);
    for (int p = 2; p <= 5; ++p) {
        EXPECT_TRUE(s->NextPage());
        EXPECT_EQ(s->PageNumber(), p);
    }
}

TEST_F(VisualReportTest, ZoomSizesTheSheetAndFitsFollowTheViewer)
{
    auto s = pagedSheet(5);
    ReportPreview pv;
    pv.setToolBarVisible(false);
    pv.resize(600, 700);
    pv.show();
    s->setViewer(&pv);
    s->Prepare();
    s->Paint();
    ASSERT_EQ(s->PageWidthPx, 793);
    ASSERT_EQ(s->PageHeightPx, 1122);
    s->setDispPercent(50);
    EXPECT_EQ(s->Width, 396);
    EXPECT_EQ(s->Height, 561);
    EXPECT_EQ(s->Top, 5);
    const int client = pv.scrollArea()->viewport()->width();
    EXPECT_EQ(s->Left, (client - 396) / 2);   // narrower than the viewer: centred
    EXPECT_EQ(pv.zoom(), 50);
    s->setDispPercent(200);
    EXPECT_EQ(s->Width, 1586);
    EXPECT_EQ(s->Left, 0);
    // the fits: (viewer side - scroll bar) x 100 / page side
    const int sw = s->ScrollBarWidth, W = pv.scrollArea()->width(), H = pv.scrollArea()->height();
    ASSERT_GT(sw, 0);
    const int byWidth = (W - sw) * 100 / 793, byHeight = (H - sw) * 100 / 1122;
    ASSERT_LT(byHeight, byWidth);   // a tall page in this viewer is limited by the height
    s->FitWholePage();
    EXPECT_EQ(s->DispPercent(), byHeight);
    EXPECT_FALSE(s->FitWhole);      // the percentage changed, which clears the flag
    s->FitWholePage();
    EXPECT_TRUE(s->FitWhole);       // the same percentage keeps it
    s->setDispPercent(byHeight);
    EXPECT_TRUE(s->FitWhole);
    s->FitPageWidth();
    EXPECT_EQ(s->DispPercent(), byWidth);
    s->FitPageWidth();
    EXPECT_TRUE(s->FitWidth);
    EXPECT_FALSE(s->FitWhole);
    s->setDispPercent(85);
    EXPECT_FALSE(s->FitWidth);
    EXPECT_EQ(pv.zoom(), 85);
    // a landscape page in the same viewer is limited by the width
    s->setOrientation(poLandscape);
    s->Prepare();
    s->Paint();
    ASSERT_EQ(s->PageWidthPx, 1122);
    s->FitWholePage();
    EXPECT_EQ(s->DispPercent(), (W - sw) * 100 / 1122);
}

TEST(VisualReportSheet, PrinterNamesAgreeOverTheShorterLength)
{
    const struct { const char *a, *b; bool same; } cases[] = {
        {"HP LaserJet", "HP LaserJet 4", true}, {"", "Canon", true}, {"HP", "hp", false}, {"Epson", "Canon", false}};
    for (const auto &c : cases)
        EXPECT_EQ(TVisualReport::SamePrinterName(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same) << c.a << "|" << c.b;
}

// Jobs of JobPages pages; a print to a file puts every job of it, page after page,
// into the one file the clerk chose.
TEST_F(VisualReportTest, PrintRangeSendsJobsOfJobPagesAndAPrintToAFileHoldsEveryPageInOrder)
{
    auto s = pagedSheet(45);   // five pages
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("report.pdf"));
    s->printerDevice()->setOutputFormat(QPrinter::PdfFormat);
    s->printerDevice()->setOutputFileName(out);
    int after = 0;
    s->AfterPrint = [&](TVisualReport *) { ++after; };
    const struct { int jobPages, from, to; QVector<QVector<int>> jobs; } cases[] = {
        {2, 0, 0, {{1, 2}, {3, 4}, {5}}},
        {0, 0, 0, {{1, 2, 3, 4, 5}}},
        {1, 2, 3, {{2}, {3}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jobPages);
        for (const QString &f : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(f));
        s->printJobs.clear();
        s->JobPages = c.jobPages;
        s->FromPage = c.from;
        s->ToPage = c.to;
        s->setPageNumber(2);
        s->PrintRange();
        // what the writer took for its pages goes back to the system once the print is done
        EXPECT_TRUE(Runtime::FreedMemoryReturnPending());
        ASSERT_EQ(s->printJobs.size(), c.jobs.size());
        QVector<int> printed;
        for (int j = 0; j < c.jobs.size(); ++j) {
            EXPECT_EQ(s->printJobs[j].pages, c.jobs[j]) << " job " << j;
            EXPECT_EQ(s->printJobs[j].file, out);
            printed << c.jobs[j];
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
        // the file holds the pages printed, in order: page n lists the products from
        // P(10n - 9) on
        const auto read = testing_support::readPdf(out);
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        ASSERT_EQ(read.count(), printed.size());
        for (int k = 0; k < printed.size(); ++k) {
            const QString first = QStringLiteral("P%1").arg(printed[k] * 10 - 9, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(read.texts[k].simplified().section(QLatin1Char(' '), 0, 0), first) << "page " << k + 1;
        }
        EXPECT_EQ(s->FromPage, 0);
        EXPECT_EQ(s->ToPage, 0);
        EXPECT_EQ(s->PageNumber(), 2);
        EXPECT_FALSE(s->Printing);
        EXPECT_TRUE(s->Visible);
        EXPECT_EQ(s->printerDevice()->outputFileName(), out);
    }
    EXPECT_EQ(after, 3);
    EXPECT_EQ(s->PrintedPages, 2);
}

TEST_F(VisualReportTest, PrintDialogPrintsAllARangeOrThePageOnViewAndCancelPrintsNothing)
{
    auto s = pagedSheet(25);
    s->JobPages = 0;
    QTemporaryDir dir;
    s->Prepare();
    s->TargetPage = 1;
    s->GeneratePages();
    ASSERT_EQ(s->TotalPages(), 3);
    const struct { int range; int from, to; bool ok; bool landscape; QVector<int> pages; } cases[] = {
        {int(QAbstractPrintDialog::AllPages), 0, 0, false, false, {}},
        {int(QAbstractPrintDialog::AllPages), 0, 0, true, false, {1, 2, 3}},
        {int(QAbstractPrintDialog::PageRange), 2, 3, true, false, {2, 3}},
        {int(QAbstractPrintDialog::Selection), 0, 0, true, false, {2}},
        // the page on view is printed also when a new orientation lays the report out anew
        {int(QAbstractPrintDialog::Selection), 0, 0, true, true, {2}},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("p%1.pdf").arg(++n));
        s->printJobs.clear();
        s->setPageNumber(2);
        ScriptedModals modals;
        modals.onNext([&](QWidget *w) {
            auto *dlg = qobject_cast<QPrintDialog *>(w);
            EXPECT_NE(dlg, nullptr);
            if (!dlg) return int(mrCancel);
            EXPECT_TRUE(dlg->testOption(QAbstractPrintDialog::PrintSelection));
            EXPECT_TRUE(dlg->testOption(QAbstractPrintDialog::PrintPageRange));
            EXPECT_EQ(dlg->maxPage(), 3);
            dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
            dlg->printer()->setOutputFileName(path);
            dlg->setPrintRange(QAbstractPrintDialog::PrintRange(c.range));
            if (c.from) dlg->printer()->setFromTo(c.from, c.to);
            if (c.landscape) dlg->printer()->setPageOrientation(QPageLayout::Landscape);
            return c.ok ? int(mrOk) : int(mrCancel);
        });
        s->PrintWithDialog();
        EXPECT_EQ(modals.shownClasses().size(), 1);
        EXPECT_EQ(QFile::exists(path), c.ok) << n;
        if (!c.ok) {
            EXPECT_TRUE(s->printJobs.isEmpty());
            continue;
        }
        ASSERT_EQ(s->printJobs.size(), 1) << n;
        EXPECT_EQ(s->printJobs[0].pages, c.pages) << n;
        EXPECT_EQ(pdfPageCount(path), c.pages.size()) << n;
        EXPECT_EQ(s->Orientation(), c.landscape ? poLandscape : poPortrait) << n;
        if (c.landscape) {
            // landscape A4 in points: 842 wide, 595 high
            const auto m = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"))
                               .match(QString::fromLatin1(readAll(path)));
            ASSERT_TRUE(m.hasMatch());
            EXPECT_EQ(qRound(m.captured(1).toDouble()), 842);
            EXPECT_EQ(qRound(m.captured(2).toDouble()), 595);
        }
    }
}

// ---------------------------------------------------------------- exports

namespace {
struct BmpHeader { int width, height, bits; };
BmpHeader bmpHeader(const QByteArray &b)
{
    auto u32 = [&](int at) { return int(quint8(b[at]) | quint8(b[at + 1]) << 8 | quint8(b[at + 2]) << 16 | quint8(b[at + 3]) << 24); };
    return {u32(18), u32(22), int(quint8(b[28]) | quint8(b[29]) << 8)};
}
int darkIn(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 128;
    return n;
}
} // namespace

TEST(VisualReportBitmap, BytesPerPixelByDepthAndAnUnknownDepthFails)
{
    const struct { QImage::Format format; int bytes; } cases[] = {
        {QImage::Format_Mono, 1},   {QImage::Format_Indexed8, 1}, {QImage::Format_RGB555, 2}, {QImage::Format_RGB16, 2},
        {QImage::Format_RGB888, 3}, {QImage::Format_RGB32, 4},    {QImage::Format_ARGB32, 4},
    };
    for (const auto &c : cases) EXPECT_EQ(BytesPerPixel(QImage(3, 2, c.format)), c.bytes) << c.format;
    for (const QImage &bad : {QImage(), QImage(3, 2, QImage::Format_RGBA64)}) {
        try {
            BytesPerPixel(bad);
            ADD_FAILURE() << "no failure for depth " << bad.depth();
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), "Bitmap pixelformat is unknown.");
        }
    }
}

TEST(VisualReportBitmap, RotateBitmapTurnsAQuarterCounterClockwise)
{
    // a 3 x 2 picture of six colours: the old top-right corner becomes the new top-left
    const QRgb c[2][3] = {{qRgb(1, 0, 0), qRgb(2, 0, 0), qRgb(3, 0, 0)}, {qRgb(4, 0, 0), qRgb(5, 0, 0), qRgb(6, 0, 0)}};
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_Indexed8}) {
        QImage img(3, 2, QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) img.setPixel(x, y, c[y][x]);
        if (format == QImage::Format_Indexed8) {
            QVector<QRgb> table;
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) table << c[y][x];
            img = img.convertToFormat(format, table, Qt::ThresholdDither);
        } else {
            img = img.convertToFormat(format);
        }
        const QImage r = RotateBitmap(img);
        ASSERT_EQ(r.size(), QSize(2, 3)) << format;
        EXPECT_EQ(r.format(), format);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col) EXPECT_EQ(r.pixel(col, row), c[col][2 - row]) << format << " " << row << "," << col;
    }
}

TEST_F(VisualReportTest, EveryPageIsSavedAsASixteenColourBitmapUprightForALandscapePrinter)
{
    auto s = pagedSheet(25);
    QTemporaryDir dir;
    for (bool landscape : {false, true}) {
        s->setOrientation(landscape ? poLandscape : poPortrait);
        s->Prepare();
        s->TargetPage = 1;
        s->GeneratePages();
        ASSERT_EQ(s->TotalPages(), 3);
        // the viewer's names: the chosen name with "_" and the page number before its first "."
        const QString base = landscape ? QStringLiteral("wide") : QStringLiteral("tall");
        for (int p = 1; p <= s->TotalPages(); ++p) s->SaveToBitmap(p, dir.filePath(base + QStringLiteral("_%1.bmp").arg(p)));
        EXPECT_EQ(s->PageNumber(), 3);
        EXPECT_EQ(QDir(dir.path()).entryList({base + QStringLiteral("_*.bmp")}, QDir::Files),
                  (QStringList{base + "_1.bmp", base + "_2.bmp", base + "_3.bmp"}));
        for (int p = 1; p <= 3; ++p) {
            const QString f = dir.filePath(base + QStringLiteral("_%1.bmp").arg(p));
            const QByteArray b = readAll(f);
            ASSERT_TRUE(b.startsWith("BM"));
            const BmpHeader h = bmpHeader(b);
            EXPECT_EQ(h.bits, 4);
            // always portrait-shaped: a landscape page is turned a quarter counter-clockwise
            EXPECT_EQ(h.width, 793) << landscape;
            EXPECT_EQ(h.height, 1122) << landscape;
            QImage img(f);
            ASSERT_FALSE(img.isNull());
            // the first product text sits at the page's top-left; turned, it is at the bottom-left
            const QRect text = landscape ? QRect(0, 1122 - 60, 20, 60) : QRect(0, 0, 60, 20);
            const QRect across = landscape ? QRect(0, 0, 20, 60) : QRect(793 - 60, 0, 60, 20);
            EXPECT_GT(darkIn(img, text), 0) << landscape << " page " << p;
            EXPECT_EQ(darkIn(img, across), 0) << landscape << " page " << p;
        }
    }
}

TEST_F(VisualReportTest, TextExportPutsEveryTextAtItsRowAndColumn)
{
    // rows of 20 pixels under a page header of 40: the details' tops fall on rows 1, 2 ...
    auto s = pagedSheet(25);
    s->TextHeight = 20;
    label(s->Detail, "mark", QStringLiteral("X"), 300, 0);
    s->PageHeader = band(s.get(), "ph", 40);
    label(s->PageHeader, "head", QStringLiteral("H"), 0, 0);
    QTemporaryDir dir;
    s->Prepare();
    s->GeneratePages();
    s->setPageNumber(2);
    s->GeneratePages();
    const QStringList filesBefore = s->pageFiles();
    const QString path = dir.filePath(QStringLiteral("report.rtf"));
    s->SaveToText(path);
    const QByteArray rtf = readAll(path);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    // the rows, without their formatting
    QStringList rows;
    for (QByteArray row : rtf.mid(rtf.indexOf("}\r\n{") + 3).split('\n')) {
        if (!row.endsWith("\\par\r")) continue;
        rows << QString::fromLatin1(row.replace("\\par\r", "")).remove(QRegularExpression(QStringLiteral("\\{\\\\f\\d+\\\\fs\\d+\\\\cf\\d+(\\\\[biu]l?)* "))).remove(QLatin1Char('}'));
    }
    // row = Trunc(top / 20 + (page - 1) x 50) - 1: the header above the first text
    // row of page 1 goes to row 0; page 2's header is row 49, its first detail row 51
    ASSERT_EQ(rows.size(), 106);
    const struct { int row; const char *text; } expect[] = {
        {0, "H"}, {1, "P01"}, {10, "P10"}, {11, ""}, {49, "H"}, {51, "P11"}, {99, "H"}, {101, "P21"}, {105, "P25"}};
    for (const auto &e : expect) {
        if (!*e.text) {
            EXPECT_EQ(rows[e.row], QString()) << e.row;
            continue;
        }
        EXPECT_TRUE(rows[e.row].startsWith(QString::fromLatin1(e.text))) << e.row << ": " << rows[e.row].toStdString();
    }
    // the mark follows the product after blanks, at its column of 300 pixels
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("X")));
    const int blanks = rows[1].size() - 4;
    EXPECT_GT(blanks, 30);
    EXPECT_EQ(rows[1].mid(3, blanks).trimmed(), QString());
    // the display buffer is set aside and put back
    EXPECT_EQ(s->pageFiles(), filesBefore);
    EXPECT_EQ(s->OutputMode, 0);
    EXPECT_EQ(s->PageNumber(), 2);
}

TEST_F(VisualReportTest, WordExportWritesPaperFontsFramesAndPageBreaks)
{
    auto s = pagedSheet(25);
    s->PageHeader = band(s.get(), "ph", 30);
    auto *t = label(s->PageHeader, "title", u8("a{b}\\c 中"), 100, 0);
    t->Font.Name = u8("Noto Serif CJK SC");
    auto *r = label(s->PageHeader, "right", QStringLiteral("R"), 300, 0);
    r->Font.Name = QStringLiteral("DejaVu Sans");
    r->Font.Size = 9;
    r->Font.Bold = true;
    r->Font.Italic = true;
    r->Alignment = taRightJustify;
    auto *rule = put<TRptLine>(s->PageHeader, "rule", 0, 25, 400, 2);
    rule->PenStyle = psDash;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.doc"));
    s->Prepare();
    s->SaveToWord(path);
    const QByteArray rtf = readAll(path);
    const QList<QByteArray> lines = rtf.split('\n');
    ASSERT_GT(lines.size(), 10);
    // fonts in order of first use, by the families the page prints them with; the
    // default font after them, by its Big5 name in escapes of Big5
    EXPECT_EQ(lines[0], QByteArray("{\\rtf1\\ansi{\\fonttbl {\\f4\\fcharset136 \\'b2\\'d3\\'a9\\'fa\\'c5\\'e9}\r"));
    EXPECT_EQ(lines[1], QByteArray("{\\f1 Noto Serif CJK SC}\r"));
    EXPECT_EQ(lines[2], QByteArray("{\\f2 DejaVu Sans}\r"));
    // the fields' font, which the machine lacks, by the family that prints in its place
    EXPECT_EQ(lines[3], QByteArray("{\\f3 ") + printedFamilies(PageFont{DefaultReportFontName()}).chinese.toUtf8() + "}\r");
    EXPECT_NE(printedFamilies(PageFont{DefaultReportFontName()}).chinese, DefaultReportFontName());
    EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838\\margl0\\margr0\\margt0\\margb0\r\n"));
    EXPECT_EQ(rtf.count("\\par\\pard\\par {\\page}\r\n"), 2);
    EXPECT_TRUE(rtf.endsWith("}\r\n"));
    // the title: protected text, left-aligned, at 100 pixels = 1500 twips; three a report
    EXPECT_EQ(rtf.count("\\ql\\posx1500\\posy0\\absw1815\\absh270\\"), 3);
    EXPECT_TRUE(rtf.contains(" a\\{b\\}\\\\c \\u20013?}"));
    EXPECT_TRUE(rtf.contains("\\qr\\posx4500"));
    // colour 1 the white behind the texts, 2 their black
    EXPECT_TRUE(rtf.contains("\\cbpat1{\\f2 \\cf2 \\fs18\\b\\i R}"));
    EXPECT_TRUE(rtf.contains("{\\colortbl;\r\n\\red255\\green255\\blue255;\r\n\\red0\\green0\\blue0;\r\n}\r\n"));
    EXPECT_EQ(rtf.count("{\\sp{\\sn lineDashing}{\\sv 7}}"), 3);
    EXPECT_TRUE(rtf.contains("\\shpleft0\\shptop390\\shpright6000\\shpbottom390"));
    // colours never negative
    EXPECT_FALSE(rtf.contains("\\red-"));
    EXPECT_EQ(s->pageFiles().size(), 3);   // the display buffer is back
    EXPECT_EQ(s->PageNumber(), 1);

    // a landscape report lands on landscape paper
    s->setOrientation(poLandscape);
    s->Prepare();
    s->SaveToWord(path);
    EXPECT_TRUE(readAll(path).contains("\\paperw16838\\paperh11906\\margl0\\margr0\\margt0\\margb0"));
}

// ---------------------------------------------------------------- exports opened as a user opens them

namespace {
using testing_support::convertToPdf;
using testing_support::pdfPageImage;
using testing_support::readPdf;

// A page's paper in points, as it lies.
bool isPaper(const QSizeF &pt, bool landscape)
{
    const QSizeF a4 = landscape ? QSizeF(842, 595) : QSizeF(595, 842);
    return qAbs(pt.width() - a4.width()) < 2 && qAbs(pt.height() - a4.height()) < 2;
}
// Dark pixels of a page picture in a box given in design pixels (96 per inch),
// the picture drawn at `dpi`.
int darkAt(const QImage &img, const QRect &design, int dpi)
{
    const double k = dpi / 96.0;
    const QRect r(qRound(design.x() * k), qRound(design.y() * k), qMax(1, qRound(design.width() * k)),
                  qMax(1, qRound(design.height() * k)));
    return darkIn(img, r.intersected(img.rect()));
}
QImage filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
} // namespace

// A three-page report with a title, product rows, a rule, a frame, a picture
// control and a background picture: the RTF file and the word-processor document
// open in the word processor with every page on its paper, its texts and its
// drawing where the printed page has them.
TEST_F(VisualReportTest, WordExportsOpenInTheWordProcessorWithEveryPageItsPaperTextsAndPictures)
{
    QX_NEED_WORD_PROCESSOR();
    auto s = pagedSheet(25);
    s->ReportTitle = u8("订单明细表");
    s->PageHeader = band(s.get(), "ph", 60);
    auto *title = label(s->PageHeader, "title", u8("订单明细表 a{b}\\c"), 100, 0);
    title->Width = 300;
    title->Font.Size = 12;
    put<TRptLine>(s->PageHeader, "rule", 0, 38, 793, 4);
    auto *frame = put<TRptShape>(s->PageHeader, "frame", 500, 5, 100, 30);
    frame->Brush.Style = bsClear;
    put<TRptImage>(s->PageHeader, "logo", 650, 0, 40, 40)->Picture = filled(40, 40, qRgb(0, 0, 0));
    s->PageFooter = band(s.get(), "pf", 20);
    label(s->PageFooter, "of", u8("页数"), 0, 0);
    put<TRptVariable>(s->PageFooter, "total", 60, 0, 40, 17)->setVariable(vTotalPages);
    s->setPicture(filled(20, 20, qRgb(40, 40, 40)));
    s->PictureMarginLeft = 300;
    s->PictureMarginTop = 600;
    s->PictureWidth = 500;
    s->PictureHeight = 700;
    QTemporaryDir dir;
    for (const bool landscape : {false, true}) {
        s->setOrientation(landscape ? poLandscape : poPortrait);
        const QString name = dir.filePath(landscape ? QStringLiteral("wide.doc") : QStringLiteral("tall.doc"));
        s->Prepare();
        s->SaveToWord(name);
        ASSERT_EQ(s->TotalPages(), 3);
        EXPECT_EQ(s->PageNumber(), 1);
        const QString document = TVisualReport::WordDocumentName(name);
        EXPECT_EQ(document, dir.filePath(landscape ? QStringLiteral("wide.odt") : QStringLiteral("tall.odt")));
        EXPECT_TRUE(readAll(name).startsWith("{\\rtf1"));
        EXPECT_TRUE(readAll(document).startsWith("PK"));
        for (const QString &file : {name, document}) {
            const bool isRtf = file == name;
            QString why;
            // each its own name: the RTF file goes under the name of the other
            const QString copy = dir.filePath((landscape ? QStringLiteral("wide_") : QStringLiteral("tall_")) +
                                              (isRtf ? QStringLiteral("rtf.rtf") : QStringLiteral("odt.odt")));
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(file, copy));
            const QString pdf = convertToPdf(copy, dir.path(), &why);
            ASSERT_FALSE(pdf.isEmpty()) << why.toStdString();
            const auto read = readPdf(pdf);
            ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
            const std::string what = (isRtf ? "RTF " : "document ") + std::string(landscape ? "landscape" : "portrait");
            ASSERT_EQ(read.count(), 3) << what;
            for (int p = 0; p < 3; ++p) {
                EXPECT_TRUE(isPaper(read.sizes[p], landscape)) << what << " page " << p + 1 << ": "
                                                              << read.sizes[p].width() << " x " << read.sizes[p].height();
                const QString &t = read.texts[p];
                EXPECT_TRUE(t.contains(u8("订单明细表 a{b}\\c"))) << what << " page " << p + 1 << ":\n" << t.toStdString();
                const int first = p * 10 + 1, last = qMin(25, first + 9);
                for (int row = first; row <= last; ++row)
                    EXPECT_TRUE(t.contains(QStringLiteral("P%1").arg(row, 2, 10, QLatin1Char('0'))))
                        << what << " page " << p + 1 << " row " << row;
                if (p < 2) { EXPECT_FALSE(t.contains(QStringLiteral("P%1").arg(last + 1, 2, 10, QLatin1Char('0')))) << what; }
                EXPECT_TRUE(t.contains(QRegularExpression(u8("页数\\s+3")))) << what << " page " << p + 1;
            }
            // the drawing where the printed page has it: picture control, rule,
            // frame side, background picture; nothing in an empty corner
            for (int p = 1; p <= 3; ++p) {
                const QImage img = pdfPageImage(pdf, p, 48);
                ASSERT_FALSE(img.isNull()) << what;
                EXPECT_GT(darkAt(img, QRect(655, 5, 30, 30), 48), 100) << what << " picture, page " << p;
                EXPECT_GT(darkAt(img, QRect(250, 36, 40, 8), 48), 10) << what << " rule, page " << p;
                EXPECT_GT(darkAt(img, QRect(498, 10, 6, 20), 48), 5) << what << " frame, page " << p;
                EXPECT_GT(darkAt(img, QRect(320, 620, 160, 60), 48), 1000) << what << " background, page " << p;
                EXPECT_EQ(darkAt(img, QRect(landscape ? 1000 : 700, 500, 60, 60), 48), 0) << what << " empty, page " << p;
            }
        }
    }
}

// The RTF file is 7-bit text, as RTF must be: its one name beyond ASCII, the default
// font's Big5 name, goes in escapes that the word processor reads back as 細明體.
TEST_F(VisualReportTest, TheRtfFileIsSevenBitAndTheWordProcessorReadsTheDefaultFontsName)
{
    auto s = pagedSheet(12);
    s->PageHeader = band(s.get(), "ph", 30);
    label(s->PageHeader, "title", u8("单 位 订单明细表"), 100, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.doc"));
    s->Prepare();
    s->SaveToWord(path);
    const QByteArray rtf = readAll(path);
    ASSERT_FALSE(rtf.isEmpty());
    for (qsizetype i = 0; i < rtf.size(); ++i) ASSERT_LT(uchar(rtf[i]), 0x80) << "byte " << i;

    QX_NEED_WORD_PROCESSOR();
    // a text in the default font, so the word processor keeps the font it read
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\{\\\\rtf1\\\\ansi\\{\\\\fonttbl \\{\\\\f(\\d+)"))
                                          .match(QString::fromLatin1(rtf));
    ASSERT_TRUE(m.hasMatch()) << rtf.left(80).toStdString();
    QByteArray withText = rtf;
    withText.insert(withText.lastIndexOf('}'), "\\par\\pard{\\f" + m.captured(1).toLatin1() + " X}\r\n");
    const QString copy = dir.filePath(QStringLiteral("fonts.rtf"));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(withText);
    f.close();
    QString why;
    const QString flat = testing_support::convertTo(copy, dir.path(), QStringLiteral("fodt"), &why);
    ASSERT_FALSE(flat.isEmpty()) << why.toStdString();
    const QString xml = QString::fromUtf8(readAll(flat));
    EXPECT_TRUE(xml.contains(u8("style:name=\"細明體\""))) << xml.left(3000).toStdString();
}

// Printing every page to a PDF file gives every page, on its paper, with its texts.
// (The rows are named by letters: the PDF writer's text map leaves out the
// digits of the report font, which the page still draws.)
TEST_F(VisualReportTest, PrintingAllPagesToPdfGivesEveryPageWithItsTexts)
{
    QStringList names;
    for (char c = 'A'; c <= 'Y'; ++c) names << QStringLiteral("Row") + QLatin1Char(c);
    for (const QString &n : names) addLine(QStringLiteral("O1"), n, 1);
    DataSource *src = source(lines());
    auto s = sheet();
    s->DataSource_ = src;
    s->Detail = band(s.get(), "detail", 20);
    field(s->Detail, "pds", src, "pds_id", 0, 0);
    s->MaxDetails = 10;
    s->JobPages = 0;
    QTemporaryDir dir;
    for (const bool landscape : {false, true}) {
        s->setOrientation(landscape ? poLandscape : poPortrait);
        s->Prepare();
        const QString out = dir.filePath(landscape ? QStringLiteral("wide.pdf") : QStringLiteral("tall.pdf"));
        s->printerDevice()->setOutputFormat(QPrinter::PdfFormat);
        s->printerDevice()->setOutputFileName(out);
        s->PrintRange();
        const auto read = readPdf(out);
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        ASSERT_EQ(read.count(), 3) << landscape;
        for (int p = 0; p < 3; ++p) {
            EXPECT_TRUE(isPaper(read.sizes[p], landscape)) << landscape << " page " << p + 1;
            QStringList got;
            for (const QString &r : read.texts[p].split(QLatin1Char('\n'), Qt::SkipEmptyParts)) got << r.trimmed();
            EXPECT_EQ(got, names.mid(p * 10, 10)) << landscape << " page " << p + 1;
        }
    }
}

// Printed to a PDF file, each row reads back as exactly the characters the page
// prints: the digits after a letter, and 页, whose glyph the report font shares
// with the radical ⻚.
TEST_F(VisualReportTest, APrintedPdfReadsBackTheDigitsAndCharactersOfEachRow)
{
    QStringList names;
    for (int i = 1; i <= 12; ++i) names << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')) + u8("页");
    for (const QString &n : names) addLine(QStringLiteral("O1"), n, 1);
    DataSource *src = source(lines());
    auto s = sheet();
    s->DataSource_ = src;
    s->Detail = band(s.get(), "detail", 20);
    field(s->Detail, "pds", src, "pds_id", 0, 0);
    s->MaxDetails = 10;
    s->JobPages = 0;
    s->Prepare();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("rows.pdf"));
    s->printerDevice()->setOutputFormat(QPrinter::PdfFormat);
    s->printerDevice()->setOutputFileName(out);
    s->PrintRange();
    const auto read = readPdf(out);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ASSERT_EQ(read.count(), 2);
    for (int p = 0; p < 2; ++p) {
        QStringList got;
        for (const QString &r : read.texts[p].split(QLatin1Char('\n'), Qt::SkipEmptyParts)) got << r.trimmed();
        EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), names.mid(p * 10, 10).join(QLatin1Char(' ')).toStdString())
            << "page " << p + 1;
    }
}

// "Print selection" prints the page on view when the dialog opened; a change of
// orientation in the dialog lays the report out anew on fewer pages, and the
// page printed is then the last one there is.
TEST_F(VisualReportTest, PrintSelectionAfterANewOrientationPrintsThePageOnViewCappedAtTheNewCount)
{
    for (int i = 1; i <= 100; ++i) addLine(QStringLiteral("O1"), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), i);
    DataSource *src = source(lines());
    auto s = sheet();
    s->DataSource_ = src;
    s->Detail = band(s.get(), "detail", 20);
    field(s->Detail, "pds", src, "pds_id", 0, 0);
    s->JobPages = 0;
    s->setOrientation(poLandscape);
    s->Prepare();
    s->GeneratePages();
    ASSERT_EQ(s->TotalPages(), 3);   // 39 rows a landscape page
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sel.pdf"));
    s->setPageNumber(3);
    ScriptedModals modals;
    modals.onNext([&](QWidget *w) {
        auto *dlg = qobject_cast<QPrintDialog *>(w);
        if (!dlg) return int(mrCancel);
        dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg->printer()->setOutputFileName(path);
        dlg->setPrintRange(QAbstractPrintDialog::Selection);
        dlg->printer()->setPageOrientation(QPageLayout::Portrait);
        return int(mrOk);
    });
    s->PrintWithDialog();
    EXPECT_EQ(s->Orientation(), poPortrait);
    EXPECT_EQ(s->TotalPages(), 2);   // 56 rows a portrait page
    ASSERT_EQ(s->printJobs.size(), 1);
    EXPECT_EQ(s->printJobs[0].pages, QVector<int>{2});
    EXPECT_EQ(pdfPageCount(path), 1);
    EXPECT_EQ(words(s->pageMetafile(), QStringLiteral("pds")).first(), QStringLiteral("R057"));
}
