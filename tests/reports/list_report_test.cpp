// The list reports of the four query windows and the stock query, printed from
// their windows: the header (company, title, page counter, the filters as they
// were, "***" for a blank one), the column titles, the rows and the footer with the
// clerk's name; nothing to print without rows.

#include "books_fixture.h"
#include "office_support.h"
#include "page_dump.h"

#include <datamodules.h>
#include <globals.h>
#include <pub_unit.h>
#include <query_unit.h>
#include <rp_query_unit.h>
#include <safe_unit.h>
#include <windows.h>

#include <db/dataset.h>
#include <report/preview.h>
#include <report/printing.h>
#include <visrep.h>
#include <sys/actions.h>
#include <sys/env.h>
#include <sys/runtime.h>
#include <ui/messages.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <map>

namespace {

// The first text a control (by name) left on a page; "<none>" when it left none.
QString textOf(const PreparedPage &page, const QString &name)
{
    for (const PageItem &it : page.items)
        if (it.kind == PageItem::Text && it.tag == name) return it.text;
    return QStringLiteral("<none>");
}
QStringList textsOf(const PreparedPage &page, const QString &name)
{
    QStringList out;
    for (const PageItem &it : page.items)
        if (it.kind == PageItem::Text && it.tag == name) out << it.text;
    return out;
}
// The column titles, left to right.
QStringList titles(const PreparedPage &page)
{
    QVector<const PageItem *> found;
    for (const PageItem &it : page.items)
        if (it.kind == PageItem::Text && it.tag.startsWith(QLatin1String("tit_"))) found << &it;
    std::sort(found.begin(), found.end(), [](const PageItem *a, const PageItem *b) { return a->rect.left() < b->rect.left(); });
    QStringList out;
    for (const PageItem *it : found) out << it->text;
    return out;
}

template <class T>
T *open(QPointer<T> &var)
{
    OpenChild<T>(var, nullptr);
    return var.data();
}

class ListReportTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        Env::setClock([] { return QDateTime(QDate(2024, 3, 20), QTime(10, 0)); });
        OtherMsg.SortOrder.clear();
        AppMsg.UserId = QStringLiteral("CLERK");
        exec("insert into COM (com_id, com_name, name_ch) values ('HX', '华星', '华星机械有限公司')");
        exec("insert into PAS_M (pas_m_id, emp_id) values ('CLERK', 'E01')");
        exec("insert into EMP (emp_id, name_ch) values ('E01', '王小明')");
        exec("insert into EMP (emp_id, name_ch) values ('E02', '李经理')");
        exec("insert into UNI (uni_id, name1) values ('PCS', '个')");
        exec("insert into CUS (cus_id, cus_name) values ('C01', '东方贸易')");
        exec("insert into MAK (mak_id, mak_name) values ('M1', '乙工厂')");
        exec("insert into STK (stk_id, stk_name) values ('L1', '成品仓')");
        exec("insert into GLO (glo_id, name1) values ('G1', '五金')");
        exec("insert into PDS (pds_id, pds_name, uni_id, stk_id, emp_id, pur_mak, post, save_qty, ord_qty) "
             "values ('A01', '螺丝钉', 'PCS', 'L1', 'E02', '购', '1', 5, 1)");
        exec("insert into STOCK (pds_id, stk_id, yy, first_qty) values ('A01', 'L1', '2024', 10)");
        exec("insert into ORD_D (ord_m_id, pds_id, pds_name, uni_id, cus_id, ord_m_time, ord_d_time, qty, price, i_o_qty, remark, post) "
             "values ('O1', 'A01', '螺丝钉', 'PCS', 'C01', " + date(2024, 3, 1, 9) + ", " + date(2024, 4, 1) + ", 10, 2.5, 4, '急', '1')");
        exec("insert into I_O_D (i_o_m_id, pds_id, pds_name, uni_id, cus_id, i_o_m_time, qty, ord_d_qty, price, post) "
             "values ('S1', 'A01', '旧名', 'PCS', 'C01', " + date(2024, 3, 2, 10) + ", 4, 10, 3, '1')");
        exec("insert into PUR_D (pur_m_id, pds_id, pds_name, uni_id, mak_id, pur_m_time, qty, i_i_qty, price, amount, post) "
             "values ('P1', 'A02', '钢板', 'PCS', 'M1', " + date(2024, 3, 2) + ", 5.5, null, 2, 11, '1')");
        exec("insert into WAS (p_i_m_id, i_i_m_id, pds_id, pds_name, stk_id, uni_id, glo_id, remark, qty, was_time) "
             "values ('PI1', '/', 'A01', '螺丝钉', 'L1', 'PCS', 'G1', '压坏', 2, " + date(2024, 3, 3) + ")");
        for (auto [set, sql] : std::initializer_list<std::pair<DataSet *, const char *>>{
                 {cache->com, "select * from COM"}, {cache->cus, "select cus_id, cus_name from CUS"}, {cache->uni, "select * from UNI"},
                 {cache->mak, "select * from MAK"}, {cache->stk, "select * from STK"}, {cache->glo, "select * from GLO"},
                 {cache->pds, "select pds_id, pur_mak, pds_name from PDS"}})
            OpenSQL(set, QString::fromUtf8(sql));
        RegisterReportWindows();
    }
    void TearDown() override
    {
        modals.clearPending();
        for (QWidget *w : std::initializer_list<QWidget *>{query_ord, query_i_o, query_pur, query_was, safe}) delete w;
        Env::setClock(nullptr);
        BooksTest::TearDown();
    }
    static QString date(int y, int m, int d, int h = 0)
    {
        return QStringLiteral("'") + Connection::dateText(QDateTime(QDate(y, m, d), QTime(h, 0))) + QStringLiteral("'");
    }
    // Prints through the window's print button; the pages its report showed. With a
    // file name, the report is also saved for the word processor under that name.
    PreparedPages print(QPushButton *button, const QString &wordFile = QString())
    {
        PreparedPages pages;
        modals.onNext([&pages, &wordFile](QWidget *w) {
            auto *r = qobject_cast<TrpQueryForm *>(w);
            EXPECT_NE(r, nullptr);
            if (r) pages = r->ScrollBox->pages();
            if (r && !wordFile.isEmpty()) r->VisualReport1->SaveToWord(wordFile);
            return int(mrCancel);
        });
        button->click();
        modals.clearPending();
        return pages;
    }

    ScriptedMessages boxes;
    ScriptedModals modals;
};

struct LayoutCase {
    const char *report;                        // the viewer's class
    const char *title;
    bool company;
    const char *audit;
    std::function<QPushButton *()> query;  // opens the window, fills filters, runs; its print button
    std::map<QString, QString> header;         // value label -> text
    QStringList columns;
    std::map<QString, QString> row;            // detail control -> text of the first row
};

TEST_F(ListReportTest, EachReportHeadsItsPagesWithTheFiltersAndListsTheRows)
{
    const LayoutCase cases[] = {
        {"Trp_query_ord", "订单查询报表", true, "審核：",
         [] {
             Tquery_ord *w = open(query_ord);
             w->picker("ord_m_time1")->setDateValue(QDate(2024, 3, 1));
             w->edit("pds_id")->setText("A01");
             w->BitBtn1Click();
             return w->BitBtn2;
         },
         {{"ord_m_time1", "2024-03-01"}, {"ord_m_time2", "***"}, {"ord_d_time1", "***"}, {"ord_d_time2", "***"}, {"ord_m_id", "***"},
          {"pds_id", "A01"}, {"pds_name", "***"}, {"cus_id", "***"}, {"i_o", "***"}},
         {"下单日期", "订单编号", "客户名称", "产品编号", "产品名称", "单  位", "单  价", "交货日期", "数  量", "已出数量", "乘余数量", "备  注"},
         {{"fld_ord_m_id", "O1"}, {"fld_ord_m_time", "2024-03-01 09:00:00"}, {"fld_cus_name", "东方贸易"}, {"fld_uni_name", "个"},
          {"fld_price", "2.50"}, {"fld_ord_d_time", "2024-04-01"}, {"fld_qty", "10.00"}, {"fld_i_o_qty", "4.00"},
          {"fld_shengyu", "6.00"}, {"fld_remark", "急"}}},
        {"Trp_query_i_o", "出货查询报表", true, "审核：",
         [] {
             Tquery_i_o *w = open(query_i_o);
             w->edit("i_o_m_id")->setText("S1");
             w->edit("cus_id")->setText("C01");
             w->BitBtn1Click();
             return w->BitBtn2;
         },
         {{"i_o_m_time1", "***"}, {"i_o_m_time2", "***"}, {"i_o_m_id", "S1"}, {"pds_id", "***"}, {"pds_name", "***"}, {"cus_id", "C01"}},
         {"客户名称", "出货单号", "出货日期", "产品编号", "产品名称", "订单编号", "单  位", "单  价", "出货数量", "订单数量", "剩余数量", "备  注"},
         {{"fld_i_o_m_id", "S1"}, {"fld_cus_name", "东方贸易"}, {"fld_pds_name", "螺丝钉"}, {"fld_qty", "4.00"},
          {"fld_ord_d_qty", "10.00"}, {"fld_shengyu", "6.00"}, {"fld_price", "3.00"}}},
        {"Trp_query_pur", "采购查询报表", true, "审核：",
         [] {
             Tquery_pur *w = open(query_pur);
             w->edit("mak_id")->setText("M1");
             w->combo()->setEditText("未验收");
             w->BitBtn1Click();
             return w->BitBtn2;
         },
         {{"pur_m_time1", "***"}, {"pur_m_time2", "***"}, {"pur_m_id", "***"}, {"pds_id", "***"}, {"pds_name", "***"}, {"mak_id", "M1"},
          {"i_i", "未验收"}},
         {"下单日期", "采购单号", "物料编号", "物料名称", "采购日期", "单  位", "数  量", "验收数量", "剩余数量", "单  价", "合  计", "备  注"},
         {{"fld_pur_m_id", "P1"}, {"fld_pds_name", "钢板"}, {"fld_nui_name", "个"}, {"fld_qty", "5.50000000"},
          {"fld_shengyu", "5.50000000"}, {"fld_amount", "11.00"}}},
        {"Trp_query_was", "废品查询报表", false, "审核：",
         [] {
             Tquery_was *w = open(query_was);
             w->edit("p_i_m_id")->setText("PI1");
             w->BitBtn1Click();
             return w->BitBtn2;
         },
         {{"star_date", "***"}, {"end_date", "***"}, {"p_i_m_id", "PI1"}, {"i_i_m_id", "***"}, {"pds_id", "***"}, {"pds_name", "***"}},
         {"日   期", "检验单号", "验收单号", "产品代号", "产品名称", "单 位", "类 别", "库 位", "废品数量", "原 因"},
         {{"fld_was_time", "2024-03-03"}, {"fld_p_i_m_id", "PI1"}, {"fld_i_i_m_id", "/"}, {"fld_uni_name", "个"},
          {"fld_glo_name", "五金"}, {"fld_stk_name", "成品仓"}, {"fld_qty", "2.00000000"}, {"fld_remark", "压坏"}}},
        {"Trp_query_safe", "库存查询报表", true, "审核：",
         [] {
             Tsafe *w = open(safe);
             w->pds_id->setText("A01");
             w->emp_id->setText("e02");
             w->uni_name->setText("个");   // as the unit's lookup leaves it
             w->BitBtn1Click();
             return w->BitBtn2;
         },
         {{"pds_id", "A01"}, {"pds_name", "***"}, {"uni_name", "个"}, {"pur_mak", "***"}, {"stk_id", "***"}, {"stk_name", ""},
          {"emp_name1", "李经理"}},
         {"产品编号", "产品名称", "单 位", "库  位", "购制区分", "生产主管", "安全库存", "现有库存", "可用库存"},
         {{"fld_pds_id", "A01"}, {"fld_pds_name", "螺丝钉"}, {"fld_stk_name", "成品仓"}, {"fld_pur_mak", "购"}, {"emp_name", "李经理"},
          {"fld_save_qty", "5.00000000"}, {"fld_qty", "10.00000000"}, {"fld_can_qty", "4.00000000"}}},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.report);
        QPushButton *printButton = c.query();
        const int shownBefore = modals.shownClasses().size();
        const PreparedPages pages = print(printButton);
        EXPECT_EQ(modals.shownClasses().mid(shownBefore), QStringList{QLatin1String(c.report)});
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
        ASSERT_EQ(pages.count(), 1);
        const PreparedPage &p = pages.page(0);
        EXPECT_EQ(textOf(p, "title"), QString::fromUtf8(c.title));
        EXPECT_EQ(textOf(p, "com_name"), c.company ? QStringLiteral("华星机械有限公司") : QStringLiteral("<none>"));
        EXPECT_EQ(textOf(p, "RptLabel_page") + textOf(p, "RptVariable3") + textOf(p, "RptLabel_of") + textOf(p, "RptVariable4") +
                      textOf(p, "RptLabel_pages"),
                  QStringLiteral("页次:1共1页"));
        for (const auto &[name, text] : c.header) EXPECT_EQ(textOf(p, name), text) << name.toStdString();
        EXPECT_EQ(titles(p), c.columns);
        for (const auto &[name, text] : c.row) EXPECT_EQ(textOf(p, name), text) << name.toStdString();
        EXPECT_EQ(textOf(p, "RptLabel_audit"), QString::fromUtf8(c.audit));
        EXPECT_EQ(textOf(p, "RptLabel_maker") + textOf(p, "user"), QStringLiteral("制表：王小明"));
        // landscape for the three line lists, upright for waste and stock
        const bool landscape = QByteArray(c.report) == "Trp_query_ord" || QByteArray(c.report) == "Trp_query_i_o" ||
                               QByteArray(c.report) == "Trp_query_pur";
        EXPECT_EQ(p.paperSize.width() > p.paperSize.height(), landscape);
        boxes.clear();
    }
}

// The pages of a long report leave the heap free but resident when the viewer goes:
// the memory goes back to the system a moment after the window is destroyed, not while
// the clerk waits for it to go.
TEST_F(ListReportTest, ClosingTheViewerGivesItsMemoryBackAMomentAfterItGoes)
{
    Tquery_ord *w = open(query_ord);
    w->BitBtn1Click();
    // what earlier windows left to do is done first
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    const auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < Runtime::kFreedMemoryReturnDelayMs + 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    settle();
    const int before = Runtime::FreedMemoryReturns();
    const PreparedPages pages = print(w->BitBtn2);
    ASSERT_EQ(pages.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rp_query_ord.isNull());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Runtime::FreedMemoryReturns(), before) << "trimmed as the window went";
    settle();
    EXPECT_EQ(Runtime::FreedMemoryReturns(), before + 1) << "before " << before;
}

TEST_F(ListReportTest, EveryPageCarriesItsNumberTheTotalAndTheHeadingAndTheRowsFollowOn)
{
    for (int i = 2; i <= 80; ++i)
        exec(QStringLiteral("insert into ORD_D (ord_m_id, pds_id, cus_id, qty, post) values ('O%1', 'A%1', 'C01', 1, '1')")
                 .arg(i, 3, 10, QLatin1Char('0')));
    Tquery_ord *w = open(query_ord);
    w->BitBtn1Click();
    const PreparedPages pages = print(w->BitBtn2);
    const int n = pages.count();
    ASSERT_GT(n, 1);
    QStringList orders;
    for (int i = 0; i < n; ++i) {
        const PreparedPage &p = pages.page(i);
        EXPECT_EQ(textOf(p, "RptVariable3"), QString::number(i + 1));
        EXPECT_EQ(textOf(p, "RptVariable4"), QString::number(n));
        EXPECT_EQ(textOf(p, "title"), QStringLiteral("订单查询报表"));
        EXPECT_EQ(textOf(p, "user"), QStringLiteral("王小明"));
        orders << textsOf(p, "fld_ord_m_id");
    }
    QStringList expected{"O1"};
    for (int i = 2; i <= 80; ++i) expected << QStringLiteral("O%1").arg(i, 3, 10, QLatin1Char('0'));
    std::sort(expected.begin(), expected.end());
    QStringList sorted = orders;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(orders.size(), 80);
    EXPECT_EQ(sorted, expected);
    // the query window's rows and grid are its own again
    EXPECT_FALSE(w->ord_d->controlsDisabled());
}

// A result longer than the grid's first screen: the grid reads rows as it needs them,
// but sorting by a title and printing see every row, in the query window as in the
// stock query.
TEST_F(ListReportTest, SortingAndPrintingSeeEveryRowOfALongResult)
{
    const int n = 450;
    conn()->beginTrans();
    for (int i = 2; i <= n; ++i) {
        exec(QStringLiteral("insert into ORD_D (ord_m_id, pds_id, cus_id, qty, post) values ('O%1', 'A%1', 'C01', %2, '1')")
                 .arg(i, 3, 10, QLatin1Char('0')).arg(i));
        exec(QStringLiteral("insert into PDS (pds_id, pds_name, uni_id, stk_id, pur_mak, post, save_qty) values ('B%1', '垫圈%1', 'PCS', 'L1', '购', '1', %2)")
                 .arg(i, 3, 10, QLatin1Char('0')).arg(i));
        exec(QStringLiteral("insert into STOCK (pds_id, stk_id, yy, first_qty, qty_02) values ('B%1', 'L1', '2024', %2, 1)")
                 .arg(i, 3, 10, QLatin1Char('0')).arg(i * 2));
    }
    conn()->commitTrans();
    auto ordersOn = [](const PreparedPages &pages, const char *field) {
        QStringList out;
        for (int i = 0; i < pages.count(); ++i) out << textsOf(pages.page(i), QLatin1String(field));
        return out;
    };
    Tquery_ord *w = open(query_ord);
    // printed: every line once, with the grid showing only its first screen
    w->BitBtn1Click();
    EXPECT_LT(w->ord_d->displayRowCount(), n);
    QStringList printed = ordersOn(print(w->BitBtn2), "fld_ord_m_id");
    EXPECT_EQ(printed.size(), n);
    EXPECT_EQ(QSet<QString>(printed.begin(), printed.end()).size(), n);
    EXPECT_TRUE(printed.contains(QStringLiteral("O450")));
    // sorted by a title: every line again
    w->BitBtn1Click();
    ASSERT_TRUE(w->ord_d->active());
    // sorted by quantity, descending then ascending: the largest and the smallest of all
    Field *qty = w->ord_d->fieldByName(QStringLiteral("qty"));
    w->DBGrid1TitleClick(qty);
    w->DBGrid1TitleClick(qty);
    w->ord_d->first();
    const QString firstOrder = w->ord_d->fieldByName(QStringLiteral("ord_m_id"))->asString();
    EXPECT_TRUE(firstOrder == QStringLiteral("O450") || firstOrder == QStringLiteral("O002")) << firstOrder.toStdString();
    w->DBGrid1TitleClick(qty);
    w->ord_d->first();
    const QString otherEnd = w->ord_d->fieldByName(QStringLiteral("ord_m_id"))->asString();
    EXPECT_EQ(QSet<QString>({firstOrder, otherEnd}), QSet<QString>({QStringLiteral("O450"), QStringLiteral("O002")}));
    EXPECT_EQ(w->ord_d->recordCount(), n);
    // the stock query: every product printed with its stock, and a sort that sees them all
    Tsafe *s = open(safe);
    s->BitBtn1Click();
    EXPECT_LT(s->pds->displayRowCount(), n);
    const PreparedPages pages = print(s->BitBtn2);
    const QStringList products = ordersOn(pages, "fld_pds_id");
    EXPECT_EQ(products.size(), n);  // 449 new products and A01
    const QStringList stock = ordersOn(pages, "fld_qty");
    ASSERT_EQ(stock.size(), products.size());
    const int last = int(products.indexOf(QStringLiteral("B450")));
    ASSERT_GE(last, 0);
    EXPECT_EQ(stock[last], QStringLiteral("901.00000000"));
    s->BitBtn1Click();
    s->DBGrid1->titleClicked(s->pds->fieldByName(QStringLiteral("save_qty")));
    s->pds->first();
    const QString saveFirst = s->pds->fieldByName(QStringLiteral("pds_id"))->asString();
    EXPECT_TRUE(saveFirst == QStringLiteral("B450") || saveFirst == QStringLiteral("B002")) << saveFirst.toStdString();
    EXPECT_EQ(s->pds->recordCount(), n);
}

// The stock query shows its first screen while the server still holds the rest. The
// server ends the session before the rest is read (as it does when it stops): a title
// sort cannot see every product, and the clerk is told so, once, in the program's
// words, instead of a sorted list that looks whole.
TEST_F(ListReportTest, ATitleSortThatCannotReadTheRestOfTheRowsForTheSessionEndedSaysSo)
{
    if (!testing_support::onPostgres()) GTEST_SKIP() << "an embedded database has no server to lose";
    // more products than the link holds on its way: the server is still sending when
    // the session ends
    const int n = 40000;
    exec(QStringLiteral("insert into PDS (pds_id, pds_name, uni_id, stk_id, post, save_qty) "
                        "select 'B' || lpad(g::text, 6, '0'), repeat('高强度六角螺栓', 6), 'PCS', 'L1', '1', g from generate_series(1, %1) g")
             .arg(n));
    const int pid = scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    Tsafe *s = open(safe);
    s->BitBtn1Click();
    ASSERT_LT(s->pds->displayRowCount(), n);
    auto other = secondConnection();
    auto backendIs = [&other, pid](const QString &condition) {
        DataSet q(nullptr, other.get());
        q.setSql(QStringLiteral("select count(*) from pg_stat_activity where pid = %1%2").arg(pid).arg(condition));
        q.open();
        return q.fields().at(0)->asInteger() > 0;
    };
    bool sending = false;
    for (int i = 0; i < 500 && !(sending = backendIs(QStringLiteral(" and wait_event = 'ClientWrite'"))); ++i) QTest::qWait(10);
    ASSERT_TRUE(sending) << "the server had sent every row before the session ended";
    other->execute(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    for (int i = 0; i < 500 && backendIs(QString()); ++i) QTest::qWait(10);
    ASSERT_FALSE(backendIs(QString()));

    // the clerk clicks a title: an action of his own
    ClerkAction::begin();
    s->DBGrid1->titleClicked(s->pds->fieldByName(QStringLiteral("save_qty")));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("无法连接服务器，请检查网络或通知管理员。")});
    for (const ShownMessage &m : boxes.shown()) EXPECT_EQ(m.type, MsgType::Error);
    EXPECT_LT(s->pds->recordCount(), n);
}

// Every item of the pages of the order, purchase and stock lists, pinned: rows of
// every kind a column shows (dates with and without a time of day, none; amounts
// rounded, grouped, negative, zero, none; names looked up or not found; texts that
// fit, that break into lines at the column's width or hold a line break of their
// own; an employee's name), over a page end. However the pages come to be laid out
// faster, they must stay exactly as pinned in list_pages.txt beside this file
// (QX_WRITE_PINNED_PAGES=1 writes it anew from the pages of the present code).
TEST_F(ListReportTest, EveryItemOfTheListReportsPagesStaysAsPinned)
{
    // the print date is the locale's short date: the same on every machine
    const QLocale keep;
    QLocale::setDefault(QLocale::c());
    struct Restore { QLocale l; ~Restore() { QLocale::setDefault(l); } } restore{keep};

    exec("insert into UNI (uni_id, name1) values ('BOX', '盒（二十四个装）')");
    exec("insert into CUS (cus_id, cus_name) values ('C02', '西部重型机械制造股份有限公司')");
    OpenSQL(cache->uni, QStringLiteral("select * from UNI"));
    OpenSQL(cache->cus, QStringLiteral("select cus_id, cus_name from CUS"));
    const char *names[] = {"螺丝钉", "高强度六角螺栓（镀锌）M12×80加长型", "Hex bolt M8x40 zinc plated, long thread", "𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇字",
                           nullptr, "垫圈"};
    const char *units[] = {"PCS", "BOX", "KG", nullptr};          // KG: no such unit
    const char *customers[] = {"C01", "C02", "C99", nullptr};     // C99: no such customer
    const char *quantities[] = {"10", "1234567.891", "0.125", "0.135", "-3.5", "0", "999999999.9999", "7"};
    const char *prices[] = {"2.5", "null", "0.005", "12345.6789", "-0.004", "100"};
    const char *shipped[] = {"4", "null", "20", "0.0001", "0"};
    const char *remarks[] = {"急", nullptr, "see drawing rev B, deliver to gate 3 before noon", "第一行\r\n第二行", "a\tb", "  前有空格"};
    auto text = [](const char *t) { return t ? QStringLiteral("'") + QString::fromUtf8(t) + QStringLiteral("'") : QStringLiteral("null"); };
    for (int i = 2; i <= 30; ++i) {
        const QString ordered = i % 5 == 0 ? QStringLiteral("null") : date(2024, 1 + i % 12, 1 + i % 28, i % 3 == 0 ? 0 : 8 + i % 10);
        const QString due = i % 4 == 0 ? QStringLiteral("null") : date(2024, 2 + i % 10, 1 + (i * 7) % 28);
        exec(QStringLiteral("insert into ORD_D (ord_m_id, pds_id, pds_name, uni_id, cus_id, ord_m_time, ord_d_time, qty, price, "
                            "i_o_qty, remark, post) values ('O%1', 'A%2', %3, %4, %5, %6, %7, %8, %9, %10, %11, '1')")
                 .arg(i % 7).arg(i, 2, 10, QLatin1Char('0'))
                 .arg(text(names[i % 6]), text(units[i % 4]), text(customers[i % 4]), ordered, due)
                 .arg(QLatin1String(quantities[i % 8]), QLatin1String(prices[i % 6]), QLatin1String(shipped[i % 5]),
                      text(remarks[i % 6])));
    }
    exec("insert into PUR_D (pur_m_id, pds_id, pds_name, uni_id, mak_id, pur_m_time, pur_d_time, qty, i_i_qty, price, amount, remark, post) "
         "values ('P2', 'A03', '角钢 50×50×5（热镀锌）', 'BOX', 'M1', " + date(2024, 3, 4, 13) + ", " + date(2024, 3, 9) +
         ", 1234.123456789, 0.5, 3.14159, 3877.12, '分两批交货，第二批需附质检报告', '1')");
    exec("insert into PDS (pds_id, pds_name, uni_id, stk_id, emp_id, pur_mak, post, save_qty, ord_qty) "
         "values ('A02', '特长型不锈钢膨胀螺栓组合件', 'BOX', 'L9', 'E99', '制', '1', 12345.5, 0)");

    const std::pair<const char *, std::function<QPushButton *()>> reports[] = {
        {"Trp_query_ord",
         [] {
             Tquery_ord *w = open(query_ord);
             w->BitBtn1Click();
             return w->BitBtn2;
         }},
        {"Trp_query_pur",
         [] {
             Tquery_pur *w = open(query_pur);
             w->BitBtn1Click();
             return w->BitBtn2;
         }},
        {"Trp_query_safe",
         [] {
             Tsafe *w = open(safe);
             w->BitBtn1Click();
             return w->BitBtn2;
         }},
    };
    QStringList dump;
    for (const auto &[report, query] : reports) {
        SCOPED_TRACE(report);
        const PreparedPages pages = print(query());
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
        dump << QStringLiteral("report ") + QLatin1String(report) << testing_support::dumpPages(pages);
    }
    // the order list runs over a page end
    EXPECT_GE(dump.filter(QRegularExpression(QStringLiteral("^page "))).size(), 4);
    testing_support::expectPinned(dump, QStringLiteral(QX_REPORTS_TEST_DIR "/list_pages.txt"));
}

namespace {

// Every text of a page lies in a document converted by the word processor where the
// page prints it: each word on the text's own line and inside its box (a text cut
// short or broken onto another line fails), and the page holds no character more or
// less than the page model.
void expectTextsInPlace(const PreparedPage &page, const QVector<testing_support::PdfWord> &words, const std::string &what)
{
    const qreal mmPerPt = 25.4 / 72;
    auto mm = [mmPerPt](const QRectF &pt) {
        return QRectF(pt.x() * mmPerPt, pt.y() * mmPerPt, pt.width() * mmPerPt, pt.height() * mmPerPt);
    };
    QString expectedChars, foundChars;
    for (const PageItem &it : page.items) {
        if (it.kind != PageItem::Text) continue;
        expectedChars += QString(it.text).remove(QRegularExpression(QStringLiteral("\\s")));
        const QStringList lines = it.text.split(QLatin1Char('\n'));
        qreal lineTop = -1;
        for (const QString &line : lines) {
            for (const QString &w : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                // the word, or the word run together with a neighbour that touches it
                bool placed = false;
                for (const testing_support::PdfWord &pw : words) {
                    if (!pw.text.contains(w)) continue;
                    const QRectF b = mm(pw.box);
                    const bool inBox = b.center().y() > it.rect.top() - 1 && b.center().y() < it.rect.bottom() + 1 &&
                                       b.right() > it.rect.left() - 1 && b.left() < it.rect.right() + 1;
                    // the words of one line of text stay on one line
                    const bool sameLine = lines.size() > 1 || lineTop < 0 || qAbs(b.center().y() - lineTop) < 1;
                    if (!inBox || !sameLine) continue;
                    if (lines.size() == 1 && lineTop < 0) lineTop = b.center().y();
                    placed = true;
                    break;
                }
                EXPECT_TRUE(placed) << what << ": \"" << w.toStdString() << "\" of \"" << it.text.toStdString() << "\" ("
                                    << it.tag.toStdString() << ") is not in its box at " << it.rect.x() << "," << it.rect.y()
                                    << " " << it.rect.width() << "x" << it.rect.height() << " mm";
            }
        }
    }
    for (const testing_support::PdfWord &pw : words) foundChars += pw.text;
    auto sorted = [](QString s) {
        std::sort(s.begin(), s.end());
        return s;
    };
    EXPECT_EQ(sorted(foundChars).toStdString(), sorted(expectedChars).toStdString()) << what;
}

} // namespace

// The order list, with order numbers of twelve digits over two pages, and the
// waste list, whose titles hold blanks ("单 位"), saved for the word processor: the
// document and the RTF file, opened as a user opens them, show every text of every
// page whole and where the page prints it.
TEST_F(ListReportTest, TheWordProcessorFilesShowEveryTextOfThePagesWholeAndInItsBox)
{
    QX_NEED_WORD_PROCESSOR();
    for (int i = 1; i <= 30; ++i)
        exec(QStringLiteral("insert into ORD_D (ord_m_id, pds_id, pds_name, uni_id, cus_id, ord_m_time, ord_d_time, qty, price, "
                            "i_o_qty, remark, post) values ('2026121400%1', 'A01', '螺丝钉', 'PCS', 'C01', %2, %3, %4, 2.5, 1, "
                            "'单 位', '1')")
                 .arg(i, 2, 10, QLatin1Char('0'))
                 .arg(date(2026, 12, 14, 9), date(2027, 1, 2))
                 .arg(1000 + i));
    const struct {
        const char *name;
        std::function<QPushButton *()> query;
        int leastPages;
    } reports[] = {
        {"orders",
         [] {
             Tquery_ord *w = open(query_ord);
             w->BitBtn1Click();
             return w->BitBtn2;
         },
         2},
        {"waste",
         [] {
             Tquery_was *w = open(query_was);
             w->BitBtn1Click();
             return w->BitBtn2;
         },
         1},
    };
    QTemporaryDir dir;
    for (const auto &report : reports) {
        SCOPED_TRACE(report.name);
        const QString chosen = dir.filePath(QLatin1String(report.name) + QStringLiteral(".doc"));
        const PreparedPages pages = print(report.query(), chosen);
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
        ASSERT_GE(pages.count(), report.leastPages);
        // every text one line that fits its box on the page
        for (const PreparedPage &page : pages.pages())
            for (const PageItem &it : page.items) ASSERT_FALSE(it.text.contains(QLatin1Char('\n'))) << it.text.toStdString();
        const QString files[] = {TVisualReport::WordDocumentName(chosen), TVisualReport::RtfDocumentName(chosen)};
        for (const QString &file : files) {
            // each converted under a name of its own
            const QString suffix = QFileInfo(file).suffix();
            const QString copy = dir.filePath(QLatin1String(report.name) + QLatin1Char('_') + suffix + QLatin1Char('.') + suffix);
            ASSERT_TRUE(QFile::copy(file, copy));
            QString why;
            const QString pdf = testing_support::convertToPdf(copy, dir.path(), &why);
            ASSERT_FALSE(pdf.isEmpty()) << why.toStdString();
            const auto read = testing_support::readPdfWords(pdf, &why);
            ASSERT_TRUE(why.isEmpty()) << why.toStdString();
            ASSERT_EQ(read.size(), pages.count()) << file.toStdString();
            for (int p = 0; p < pages.count(); ++p)
                expectTextsInPlace(pages.page(p), read[p],
                                   std::string(report.name) + " " + suffix.toStdString() + " page " + std::to_string(p + 1));
        }
    }
}

// Each of the five list reports saved for the word processor: the document, as the
// word processor draws it, shows every text whole, each as it draws that text alone
// with room to spare, also where a frame lies over a neighbour's ("页" of the
// heading's "页次: 1 共 2 页" beside the page count, a figure beside the next
// column's), and every word on its text's line.
TEST_F(ListReportTest, TheDocumentOfEachListReportShowsEveryTextWholeBesideItsNeighbours)
{
    QX_NEED_WORD_PROCESSOR();
    // twelve-digit order numbers, over two pages
    for (int i = 1; i <= 30; ++i)
        exec(QStringLiteral("insert into ORD_D (ord_m_id, pds_id, pds_name, uni_id, cus_id, ord_m_time, ord_d_time, qty, price, "
                            "i_o_qty, remark, post) values ('2026121400%1', 'A01', '螺丝钉', 'PCS', 'C01', %2, %3, %4, 2.5, 1, "
                            "'单 位', '1')")
                 .arg(i, 2, 10, QLatin1Char('0'))
                 .arg(date(2026, 12, 14, 9), date(2027, 1, 2))
                 .arg(1000 + i));
    const struct {
        const char *name;
        std::function<QPushButton *()> query;
        int pages;
    } reports[] = {
        {"orders", [] { Tquery_ord *w = open(query_ord); w->BitBtn1Click(); return w->BitBtn2; }, 2},
        {"shipments", [] { Tquery_i_o *w = open(query_i_o); w->BitBtn1Click(); return w->BitBtn2; }, 1},
        {"purchases", [] { Tquery_pur *w = open(query_pur); w->BitBtn1Click(); return w->BitBtn2; }, 1},
        {"waste", [] { Tquery_was *w = open(query_was); w->BitBtn1Click(); return w->BitBtn2; }, 1},
        {"stock", [] { Tsafe *w = open(safe); w->BitBtn1Click(); return w->BitBtn2; }, 1},
    };
    QTemporaryDir dir;
    // each report's pages, its document and the items of its pages alone
    QVector<PreparedPages> saved;
    QStringList documents;
    for (const auto &report : reports) {
        SCOPED_TRACE(report.name);
        const QString chosen = dir.filePath(QLatin1String(report.name) + QStringLiteral(".odt"));
        const PreparedPages pages = print(report.query(), chosen);
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
        ASSERT_EQ(pages.count(), report.pages);
        // the heading's counter at the right: 页次: 1 共 N 页
        EXPECT_EQ(textOf(pages.page(0), "RptLabel_page") + textOf(pages.page(0), "RptVariable3") + textOf(pages.page(0), "RptLabel_of") +
                      textOf(pages.page(0), "RptVariable4") + textOf(pages.page(0), "RptLabel_pages"),
                  QStringLiteral("页次:1共%1页").arg(report.pages));
        const QString alone = dir.filePath(QLatin1String(report.name) + QStringLiteral("_alone.odt"));
        QString why;
        ASSERT_TRUE(testing_support::writeItemsAlone(pages, alone, &why)) << why.toStdString();
        saved << pages;
        documents << chosen << alone;
    }
    QString why;
    const QStringList pdfs = testing_support::convertAllToPdf(documents, dir.path(), &why);
    ASSERT_EQ(pdfs.size(), documents.size()) << why.toStdString();
    for (int r = 0; r < saved.size(); ++r) {
        const char *name = reports[r].name;
        const PreparedPages &pages = saved.at(r);
        const auto cut = testing_support::itemsNotWhole(pages, pdfs.at(2 * r), pdfs.at(2 * r + 1), &why);
        ASSERT_TRUE(why.isEmpty()) << name << ": " << why.toStdString();
        for (const testing_support::NotWhole &c : cut)
            ADD_FAILURE() << name << " page " << c.page << ": " << c.what.toStdString() << " shows " << c.lost << " of its "
                          << c.ink << " dark pixels light";
        const auto words = testing_support::readPdfWords(pdfs.at(2 * r), &why);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        ASSERT_EQ(words.size(), pages.count()) << name;
        for (int p = 0; p < pages.count(); ++p)
            expectTextsInPlace(pages.page(p), words[p], std::string(name) + " page " + std::to_string(p + 1));
    }
}

TEST_F(ListReportTest, TheRowsPrintInKeyOrderAfterTheyWereChanged)
{
    // two more lines of the same product, then the first two changed: an engine that
    // keeps rows in no order moves them behind the third
    for (const char *o : {"O2", "O3"})
        exec("insert into ORD_D (ord_m_id, pds_id, pds_name, uni_id, cus_id, ord_m_time, ord_d_time, qty, price, i_o_qty, post) "
             "values ('" + QString::fromLatin1(o) + "', 'A01', '螺丝钉', 'PCS', 'C01', " + date(2024, 3, 1, 9) + ", " + date(2024, 4, 1) +
             ", 1, 2.5, 0, '1')");
    exec("update ORD_D set remark = '改' where ord_m_id in ('O1', 'O2')");
    for (bool filtered : {false, true}) {
        SCOPED_TRACE(filtered);
        Tquery_ord *w = open(query_ord);
        w->edit("pds_id")->setText(filtered ? QStringLiteral("A01") : QString());
        w->BitBtn1Click();
        const PreparedPages pages = print(w->BitBtn2);
        ASSERT_EQ(pages.count(), 1);
        EXPECT_EQ(textsOf(pages.page(0), "fld_ord_m_id"), (QStringList{"O1", "O2", "O3"}));
    }
}

TEST_F(ListReportTest, NothingToPrintWithoutRows)
{
    const std::function<QPushButton *(bool)> windows[] = {
        [](bool run) {
            Tquery_ord *w = open(query_ord);
            w->edit("pds_id")->setText("NONE");
            if (run) w->BitBtn1Click();
            return w->BitBtn2;
        },
        [](bool run) {
            Tquery_i_o *w = open(query_i_o);
            w->edit("pds_id")->setText("NONE");
            if (run) w->BitBtn1Click();
            return w->BitBtn2;
        },
        [](bool run) {
            Tquery_pur *w = open(query_pur);
            w->edit("pds_id")->setText("NONE");
            if (run) w->BitBtn1Click();
            return w->BitBtn2;
        },
        [](bool run) {
            Tquery_was *w = open(query_was);
            w->edit("pds_id")->setText("NONE");
            if (run) w->BitBtn1Click();
            return w->BitBtn2;
        },
        [](bool run) {
            Tsafe *w = open(safe);
            w->pds_id->setText("NONE");
            if (run) w->BitBtn1Click();
            return w->BitBtn2;
        },
    };
    int n = 0;
    for (const auto &open : windows) {
        SCOPED_TRACE(++n);
        for (bool run : {false, true}) {
            boxes.clear();
            open(run)->click();   // before any query, then with no row found
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("没有数据!!!")}) << run;
            EXPECT_EQ(boxes.shown().value(0).type, MsgType::Information);
        }
    }
    EXPECT_TRUE(modals.shownClasses().isEmpty());
}

// The list report's viewer at a machine without a printer: its print button opens
// the print dialog on a PDF file named after the report in the documents folder,
// and OK alone writes every page there. A file that cannot be written is told in
// Chinese, with the folder named.
TEST_F(ListReportTest, WithoutAPrinterTheViewerPrintsToAPdfFileAndAFailureSaysWhy)
{
    QTemporaryDir dir;
    Printing::setPrinterLister([] { return QStringList(); });
    Printing::setPdfFolder(dir.path());
    const struct Restore {
        ~Restore()
        {
            Printing::setPrinterLister(nullptr);
            Printing::setPdfFolder(QString());
        }
    } restore;
    auto printFromViewer = [this](QString *file, int *pages) {
        modals.onNext([pages](QWidget *w) {
            auto *r = qobject_cast<TrpQueryForm *>(w);
            EXPECT_NE(r, nullptr);
            if (!r) return int(mrCancel);
            *pages = r->VisualReport1->TotalPages();
            r->print->click();   // P列印
            return int(mrCancel);
        });
        modals.onNext([file](QWidget *w) {
            auto *dlg = qobject_cast<QPrintDialog *>(w);
            EXPECT_NE(dlg, nullptr);
            if (!dlg) return int(mrCancel);
            EXPECT_TRUE(dlg->testOption(QAbstractPrintDialog::PrintToFile));
            EXPECT_EQ(dlg->printer()->outputFormat(), QPrinter::PdfFormat);
            *file = dlg->printer()->outputFileName();
            return int(mrOk);  // nothing changed in the dialog
        });
        Tquery_ord *w = open(query_ord);
        w->BitBtn1Click();
        w->BitBtn2->click();
        modals.clearPending();
    };
    QString file;
    int pages = 0;
    printFromViewer(&file, &pages);
    EXPECT_EQ(modals.shownClasses(), (QStringList{QStringLiteral("Trp_query_ord"), QStringLiteral("QPrintDialog")}));
    EXPECT_EQ(file, dir.filePath(QStringLiteral("订单查询报表.pdf")));
    ASSERT_GE(pages, 1);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QString bytes = QString::fromLatin1(pdf.readAll());
    EXPECT_TRUE(bytes.startsWith(QLatin1String("%PDF")));
    EXPECT_EQ(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))), pages);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();

    const QString gone = dir.filePath(QStringLiteral("gone"));
    Printing::setPdfFolder(gone);
    printFromViewer(&file, &pages);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().type, MsgType::Error);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("无法写入文件“%1”：文件夹“%2”不存在。")
                                    .arg(QDir::toNativeSeparators(gone + QStringLiteral("/订单查询报表.pdf")), QDir::toNativeSeparators(gone)));
}

} // namespace

namespace {

// The characters of a text, blanks left out, in order of their code.
QString sortedCharacters(const QString &text)
{
    QString s = text;
    s.remove(QRegularExpression(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption));
    std::sort(s.begin(), s.end());
    return s;
}

// A machine that knows no printer, with its documents folder in `folder`, for as
// long as the value lives.
struct NoPrinter {
    explicit NoPrinter(const QString &folder)
    {
        Printing::setPrinterLister([] { return QStringList(); });
        Printing::setPdfFolder(folder);
    }
    ~NoPrinter()
    {
        Printing::setPrinterLister(nullptr);
        Printing::setPdfFolder(QString());
    }
};

} // namespace

// The order list over three pages and the stock list, under the company's bold
// name, printed from the viewer where no printer is: the one file proposed holds
// every page in order (the viewer sends a job a page), and what the PDF tools read
// off each page is the page's own characters (示 of the bold title among them, not
// the radical ⽰ its glyph also draws).
TEST_F(ListReportTest, PrintedToAFileTheViewerWritesEveryPageIntoOneFileThatReadsAsThePages)
{
    exec("update COM set name_ch = '示范制造有限公司'");
    OpenSQL(cache->com, QStringLiteral("select * from COM"));
    for (int i = 1; i <= 60; ++i)
        exec(QStringLiteral("insert into ORD_D (ord_m_id, pds_id, pds_name, uni_id, cus_id, ord_m_time, ord_d_time, qty, price, "
                            "i_o_qty, remark, post) values ('2026121400%1', 'A01', '螺丝钉', 'PCS', 'C01', %2, %3, %4, 2.5, 1, "
                            "'展示', '1')")
                 .arg(i, 2, 10, QLatin1Char('0'))
                 .arg(date(2026, 12, 14, 9), date(2027, 1, 2))
                 .arg(1000 + i));
    QTemporaryDir dir;
    const NoPrinter noPrinter(dir.path());
    const struct {
        const char *report;
        std::function<QPushButton *()> query;
        int leastPages;
    } reports[] = {
        {"订单查询报表",
         [] {
             Tquery_ord *w = open(query_ord);
             w->BitBtn1Click();
             return w->BitBtn2;
         },
         3},
        {"库存查询报表",
         [] {
             Tsafe *w = open(safe);
             w->BitBtn1Click();
             return w->BitBtn2;
         },
         1},
    };
    for (const auto &report : reports) {
        SCOPED_TRACE(report.report);
        PreparedPages pages;
        int jobPages = 0;
        QString file;
        modals.onNext([&](QWidget *w) {
            auto *r = qobject_cast<TrpQueryForm *>(w);
            EXPECT_NE(r, nullptr);
            if (!r) return int(mrCancel);
            pages = r->ScrollBox->pages();
            jobPages = r->VisualReport1->JobPages;
            r->print->click();
            return int(mrCancel);
        });
        modals.onNext([&file](QWidget *w) {
            auto *dlg = qobject_cast<QPrintDialog *>(w);
            EXPECT_NE(dlg, nullptr);
            if (!dlg) return int(mrCancel);
            file = dlg->printer()->outputFileName();
            return int(mrOk);
        });
        report.query()->click();
        modals.clearPending();
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
        ASSERT_GE(pages.count(), report.leastPages);
        EXPECT_EQ(jobPages, 1);
        EXPECT_EQ(file, dir.filePath(QString::fromUtf8(report.report) + QStringLiteral(".pdf")));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
        const auto read = testing_support::readPdf(file);
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        ASSERT_EQ(read.count(), pages.count());
        for (int p = 0; p < pages.count(); ++p) {
            QString drawn;
            for (const PageItem &it : pages.page(p).items)
                if (it.kind == PageItem::Text) drawn += it.text;
            EXPECT_EQ(sortedCharacters(read.texts[p]).toStdString(), sortedCharacters(drawn).toStdString()) << "page " << p + 1;
            EXPECT_EQ(read.texts[p].trimmed().section(QLatin1Char('\n'), 0, 0).trimmed(), QStringLiteral("示范制造有限公司"))
                << "page " << p + 1;
        }
        QFile::remove(file);
    }
}

// Where no printer is, every print to PDF from a list report's viewer proposes a
// file no earlier print wrote: the report's name, then "(2)", "(3)" on the next
// prints from the same viewer, and on from there in a new one.
TEST_F(ListReportTest, NoPrintFromTheViewerProposesAFileAnEarlierPrintWrote)
{
    QTemporaryDir dir;
    const NoPrinter noPrinter(dir.path());
    QStringList proposed;
    auto takeProposal = [&proposed](QWidget *w) {
        auto *dlg = qobject_cast<QPrintDialog *>(w);
        EXPECT_NE(dlg, nullptr);
        if (!dlg) return int(mrCancel);
        proposed << QFileInfo(dlg->printer()->outputFileName()).fileName();
        return int(mrOk);   // printed where proposed
    };
    for (int prints : {3, 1}) {
        modals.onNext([prints](QWidget *w) {
            auto *r = qobject_cast<TrpQueryForm *>(w);
            EXPECT_NE(r, nullptr);
            for (int i = 0; r && i < prints; ++i) r->print->click();
            return int(mrCancel);
        });
        for (int i = 0; i < prints; ++i) modals.onNext(takeProposal);
        Tquery_ord *w = open(query_ord);
        w->BitBtn1Click();
        w->BitBtn2->click();
        modals.clearPending();
    }
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    const QStringList expected{QStringLiteral("订单查询报表.pdf"), QStringLiteral("订单查询报表 (2).pdf"),
                               QStringLiteral("订单查询报表 (3).pdf"), QStringLiteral("订单查询报表 (4).pdf")};
    EXPECT_EQ(proposed, expected);
    QStringList written = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QStringList sorted = expected;
    sorted.sort();
    written.sort();
    EXPECT_EQ(written, sorted);
}
