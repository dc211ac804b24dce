// What the stock documents share: their pages, the titles of the quantities the program keeps
// drawn in fuchsia, the description page on the lines (each line keeps its own
// description), the size a document window opens at.

#include "print_support.h"
#include "stock_fixture.h"

#include <mdi_unit.h>
#include <prnp_unit.h>
#include <stock_doc.h>
#include <stock_windows.h>
#include <windows.h>

#include <QAction>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

class StockFrameTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        for (const char *code : {"324", "325", "326", "363", "364"}) rights(QLatin1String(code));
        RegisterStockWindows();
    }
    // The window of the class, opened as the menu opens it.
    TstockDoc *open(const char *cls)
    {
        // one closed by an earlier test is not the one to bring back
        delete FindOpenForm(cls);
        WindowFor(QLatin1String(cls))(nullptr);
        return static_cast<TstockDoc *>(FindOpenForm(cls));
    }
    static QWidget *page(QTabWidget *tabs, const QString &caption)
    {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption) return tabs->widget(i);
        return nullptr;
    }
    // Typed into the memo as a clerk types, then left.
    static void typeInto(DbMemo *memo, const QString &text)
    {
        for (QChar c : text) TypeKey(memo, Qt::Key_unknown, QString(c));
        memo->pushText();
    }
};

TEST_F(StockFrameTest, PagesTitlesInFuchsiaAndADescriptionPerLine)
{
    struct Window {
        const char *cls;
        const char *headerPage, *linesPage;  // the first upper and lower pages
        QStringList fuchsia;       // the columns whose titles are fuchsia
        bool description;          // the lines page "产品描述"
        const char *box;           // a line field beside the memo on that page
    } windows[] = {
        {"Ti_i", "验收资料", "产品资料", {"already_qty", "shengyu_qty"}, true, nullptr},
        {"To_i", "基本资料", "产品资料", {}, true, nullptr},
        {"Tstk_open", "基本资料", "产品资料", {}, true, "remark"},
        {"Tsta", "主表资料", "明细资料", {"p_i_d_qty", "shengyu_qty"}, true, nullptr},
        {"Tp_i", "检验资料", "产品资料", {"already_qty", "shengyu_qty"}, true, nullptr},
        {"Tp_o", "基本资料", "明细资料", {}, false, nullptr},
        {"Ti_o", "基本资料", "详细资料", {"already_qty", "shengyu_qty", "ioi_d_qty", "already_ioi_qty"}, false, nullptr},
        {"Tinv", "基本资料", "明细资料", {}, false, nullptr},
        {"Tioi", "主表资料", "明细资料", {}, false, nullptr},
        {"Tar", "主表资料", "明细资料", {"shengyu_pay"}, false, nullptr},
        {"Tap", "主表资料", "明细资料", {"shengyu_pay"}, false, nullptr},
    };
    for (const Window &c : windows) {
        SCOPED_TRACE(c.cls);
        TstockDoc *w = open(c.cls);
        ASSERT_TRUE(w);
        // a header and several lines in view
        EXPECT_EQ(w->size(), QSize(950, 620));
        EXPECT_EQ(w->pgc_main->tabText(0), QString::fromUtf8(c.headerPage));
        EXPECT_EQ(w->PageControl->tabText(0), QString::fromUtf8(c.linesPage));
        DataSetModel *m = w->DBGridExt->gridModel();
        QStringList coloured;
        for (int col = 0; col < m->columnCount(); ++col) {
            const QVariant colour = m->headerData(col, Qt::Horizontal, Qt::ForegroundRole);
            if (!colour.isValid()) continue;
            EXPECT_EQ(colour.value<QColor>(), QColor(Qt::magenta));
            coloured << m->columns().at(col).field;
        }
        EXPECT_EQ(coloured, c.fuchsia);
        // the description belongs to the lines: no header page holds it
        EXPECT_FALSE(page(w->pgc_main, QStringLiteral("产品描述")));
        QWidget *description = page(w->PageControl, QStringLiteral("产品描述"));
        EXPECT_EQ(description != nullptr, c.description);
        if (!description) {
            delete w;
            continue;
        }
        auto *memo = description->findChild<DbMemo *>();
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->link()->dataSet(), w->lines);
        w->Add->click();
        for (int i = 0; i < 2; ++i) {
            w->lines->append();
            w->lines->fieldByName(QStringLiteral("remark"))->setAsString(QStringLiteral("第%1行").arg(i + 1));
            w->lines->post();
        }
        // typed on the second line, kept by it alone
        typeInto(memo, QStringLiteral("不锈钢"));
        EXPECT_EQ(w->lines->fieldByName(QStringLiteral("memo_ch"))->asString(), QStringLiteral("不锈钢"));
        w->lines->first();
        EXPECT_EQ(memo->toPlainText(), QString());
        EXPECT_TRUE(w->lines->fieldByName(QStringLiteral("memo_ch"))->isNull());
        w->lines->last();
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("不锈钢"));
        if (c.box) {
            auto *box = description->findChild<DbEdit *>(QLatin1String(c.box));
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), QStringLiteral("第2行"));
            w->lines->first();
            EXPECT_EQ(box->text(), QStringLiteral("第1行"));
        }
        w->Cancel->click();
        delete w;
    }
}

TEST_F(StockFrameTest, EachLinesDescriptionIsSavedWithItsLine)
{
    auto *w = static_cast<TstockDoc *>(open("Tsta"));
    ASSERT_TRUE(w);
    QWidget *description = page(w->PageControl, QStringLiteral("产品描述"));
    ASSERT_TRUE(description);
    DbMemo *memo = description->findChild<DbMemo *>();
    ASSERT_TRUE(memo);
    w->Add->click();
    const struct { const char *product, *description; } typed[] = {{"P1", "粗牙"}, {"P2", "细牙 镀锌"}};
    for (const auto &t : typed) {
        w->lines->append();
        w->lines->fieldByName(QStringLiteral("pds_id"))->setAsString(QLatin1String(t.product));
        w->lines->fieldByName(QStringLiteral("sta_d_qty"))->setAsFloat(2);
        // the product brought none: what the clerk types is the line's
        typeInto(memo, QString::fromUtf8(t.description));
    }
    boxes.clear();
    w->Post->click();
    ASSERT_EQ(w->mode, QStringLiteral("n")) << boxes.lastText().toStdString();
    for (const auto &t : typed)
        EXPECT_EQ(str(QStringLiteral("SELECT memo_ch FROM STA_D WHERE pds_id = '%1'").arg(QLatin1String(t.product))),
                  QString::fromUtf8(t.description));
    EXPECT_EQ(count(QStringLiteral("STA_D"), QStringLiteral("memo_ch IS NOT NULL")), 2);
    delete w;
}


// Each document prints its own title, its header with the names looked up, its lines
// and the signature row; an additional receipt's title says so. The opening stock
// has no print: its button only switches the window to print mode.
TEST_F(StockFrameTest, EachDocumentPrintsItsTitleHeaderAndLines)
{
    const QString day = Connection::dateText(QDate(2024, 3, 15));
    exec(QStringLiteral("UPDATE MAK SET tel_1 = '021-5551', contact_1 = '王五', add_ch1 = '上海路1号' WHERE mak_id = 'M1'"));
    exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '生产部')"));
    exec(QStringLiteral("INSERT INTO COM (com_id, name_ch) VALUES ('1', '甲乙制造有限公司')"));
    const QString receipt = QStringLiteral("INSERT INTO I_I_M (i_i_m_id, i_i_m_time, mak_id, emp_id, pur_m_id, style, post) VALUES ('%1', '%2', 'M1', 'E1', 'PO1', '%3', '1')");
    exec(receipt.arg(QStringLiteral("R1"), day, QStringLiteral("附加")));
    exec(receipt.arg(QStringLiteral("R2"), day, QStringLiteral("转发")));
    exec(QStringLiteral("INSERT INTO I_I_D (i_i_m_id, pds_id, pds_name, uni_id, stk_id, pur_d_qty, qty, remark) VALUES "
                        "('R1', 'P1', '螺丝', 'PCS', 'L1', 40, 30, '缺角'), ('R2', 'P2', '螺母', 'BOX', 'L1', 5, 5, NULL)"));
    exec(QStringLiteral("INSERT INTO O_I_M (o_i_m_id, o_i_m_time, i_i_m_id, pur_m_id, ord_m_id, mak_id, emp_id, remark, post) "
                        "VALUES ('B1', '%1', 'R1', 'PO1', 'O1', 'M1', 'E1', '破损', '1')").arg(day));
    exec(QStringLiteral("INSERT INTO O_I_D (o_i_m_id, pds_id, pds_name, uni_id, stk_id, i_i_d_qty, alredy_qty, qty, remark) "
                        "VALUES ('B1', 'P1', '螺丝', 'PCS', 'L1', 40, 30, 8, '缺角')"));
    exec(QStringLiteral("INSERT INTO STA_M (sta_m_id, sta_m_time, emp_id, remark, post) VALUES ('D1', '%1', 'E1', '夜班', '1')").arg(day));
    exec(QStringLiteral("INSERT INTO STA_D (sta_m_id, ord_m_id, pds_id, pds_name, uni_id, stk_id, sta_d_qty, p_i_d_qty, shengyu_qty) "
                        "VALUES ('D1', 'O1', 'P1', '螺丝', 'PCS', 'L1', 10, 4, 6)"));
    exec(QStringLiteral("INSERT INTO P_I_M (p_i_m_id, p_i_m_time, sta_m_id, glo, dep_id, emp_id, cur_id, post) "
                        "VALUES ('I1', '%1', 'D1', '成品检验', 'D1', 'E1', 'RMB', '1')").arg(day));
    exec(QStringLiteral("INSERT INTO P_I_D (p_i_m_id, ord_m_id, pds_id, pds_name, uni_id, stk_id, qty, p_i_qty, already_qty, shengyu_qty) "
                        "VALUES ('I1', 'O1', 'P1', '螺丝', 'PCS', 'L1', 10, 8, 8, 2)"));
    exec(QStringLiteral("INSERT INTO P_O_M (p_o_m_id, p_o_m_time, p_i_m_id, emp_id, dep_id, remark, post) VALUES ('T1', '%1', 'I1', 'E1', 'D1', '返工', '1')").arg(day));
    exec(QStringLiteral("INSERT INTO P_O_D (p_o_m_id, pds_id, pds_name, uni_id, p_i_qty, already_qty, p_o_qty, rempark) "
                        "VALUES ('T1', 'P1', '螺丝', 'PCS', 10, 8, 2, '毛刺')"));
    exec(QStringLiteral("INSERT INTO STK1_M (stk1_m_id, stk1_m_time, stk1_id, emp_id, post) VALUES ('K1', '%1', 'E1', 'E1', '1')").arg(day));
    // the signature row names the first employee of the cached list
    OpenSQL(cache->emp, QStringLiteral("select * from EMP"));
    struct Case {
        const char *cls, *key;
        QStringList texts;       // each found in the printed texts
        QStringList absent;      // none of these anywhere
    } cases[] = {
        {"Ti_i", "R1", {"物料验收单(附加物料)", "验收编号:R1", "验收日期:2024/03/15", "采购单号:PO1", "供  货  商:M1 乙工厂",
                        "负责采购:E1 张三", "电        话:021-5551", "联  络  人:王五", "通讯地址:上海路1号", "物料编号", "螺丝",
                        "40.00000000", "30.00000000", "个", "缺角", "经办:张三", "第1页,共1页"}, {}},
        {"Ti_i", "R2", {"物料验收单", "验收编号:R2", "螺母", "5.00000000", "箱"}, {"附加物料"}},
        {"To_i", "B1", {"验收退回单", "退货单号：B1", "退货日期：2024/03/15", "验收单号：R1", "采购单号：PO1", "订单单号：O1",
                        "标准厂商：乙工厂", "负责员工：张三", "备        注：破损", "应收数量", "40.00000000", "8.00000000", "成品仓",
                        "制表：张三", "第1页，共1页"}, {}},
        {"Tsta", "D1", {"生产日报表", "日报单号：D1", "日报时间：2024/03/15", "管理员工：E1 张三", "备　　注：夜班", "检验数量",
                        "剩余数量", "O1", "螺丝", "成品仓", "10.00", "4.00", "6.00", "经办:张三", "第1页,共1页"}, {}},
        {"Tp_i", "I1", {"生产检验单", "检验单号：I1", "检验日期：2024/03/15", "日报单号：D1", "检验类别：成品检验",
                        "部门代号：D1 生产部", "检验员工：E1 张三", "币别代号：RMB 人民币", "应检验数", "8.00", "2.00", "经办:张三"}, {}},
        {"Tp_o", "T1", {"生产退回单", "退回单号：T1", "退回时间：2024/03/15", "检验单号：I1", "退回员工：E1 张三",
                        "部　　门：D1 生产部", "备　　注：返工", "退回原因及备注", "毛刺", "2.00", "经办:张三"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.key);
        TstockDoc *w = open(c.cls);
        ASSERT_TRUE(w);
        find(w, QLatin1String(c.key));
        ASSERT_TRUE(w->Print->isEnabled());
        QVector<QStringList> pages;
        testing_support::answerPrint(modals, [](Tprnp *d) { d->ok->click(); }, &pages);
        w->Print->click();
        modals.clearPending();
        EXPECT_EQ(w->mode, QStringLiteral("p"));
        const QStringList texts = testing_support::allTexts(pages);
        ASSERT_FALSE(texts.isEmpty()) << boxes.lastText().toStdString() << " / " << modals.shownClasses().join(QLatin1Char(',')).toStdString();
        for (const QString &t : c.texts)
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&t](const QString &x) { return x.trimmed() == t || x.contains(t); }))
                << t.toStdString() << " not in " << texts.join(QLatin1Char('|')).toStdString();
        for (const QString &t : c.absent)
            EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [&t](const QString &x) { return x.contains(t); })) << t.toStdString();
        delete w;
    }
    // the title of the additional receipt is not the other's title with more text only
    TstockDoc *plain = open("Ti_i");
    find(plain, QStringLiteral("R2"));
    QVector<QStringList> pages;
    testing_support::answerPrint(modals, [](Tprnp *d) { d->ok->click(); }, &pages);
    plain->Print->click();
    modals.clearPending();
    EXPECT_TRUE(testing_support::allTexts(pages).contains(QStringLiteral("物料验收单")));
    delete plain;
    // the opening stock: print mode and no print
    TstockDoc *opening = open("Tstk_open");
    find(opening, QStringLiteral("K1"));
    const int shown = modals.shownClasses().size();
    opening->Print->click();
    EXPECT_EQ(opening->mode, QStringLiteral("p"));
    EXPECT_EQ(modals.shownClasses().size(), shown);
    delete opening;
}

// The main menu opens each window of receiving, production, settlement, wages,
// piece-work and the stock query from its own item, with the item's function code;
// an item whose function the clerk has no right to stays off, the stock query is
// always on.
TEST_F(StockFrameTest, EachWindowOpensFromItsMenuItemWithItsCode)
{
    QTemporaryDir dir;
    testing_support::signInFrom(dir.path(), QStringLiteral("CLERK"));
    for (const char *code : {"367", "368"}) rights(QLatin1String(code));
    exec(QStringLiteral("UPDATE PAS_D SET enable = 'N' WHERE fun_id = '325'"));
    LoadCache();
    auto *mdi = new Tmdi(nullptr);
    mdi->create();
    mdi->Activate();
    struct Item { const char *name, *caption; int tag; const char *cls; bool enabled; } items[] = {
        {"stk4_m", "64_库存开帐", 264, "Tstk_open", true}, {"i_i_m", "22_验收单据", 322, "Ti_i", true},
        {"o_i_m", "23_验收退回", 323, "To_i", true},      {"scj_m", "24_生产检验", 324, "Tp_i", true},
        {"sct_m", "25_生产退回", 325, "Tp_o", false},     {"scr_m", "26_生产日报", 326, "Tsta", true},
        {"ar_m", "63_收款冲帐", 363, "Tar", true},        {"ap_m", "64_付款冲帐", 364, "Tap", true},
        {"wag_m", "67_工资管理", 367, "Twag", true},      {"sem_m", "68_计件管理", 368, "Tsem", true},
        {"N20", "01_当前库存", 0, "Tsafe", true},
    };
    for (const Item &i : items) {
        QAction *a = mdi->item(QLatin1String(i.name));
        ASSERT_TRUE(a) << i.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(i.caption)) << i.name;
        EXPECT_EQ(a->property("Tag").toInt(), i.tag) << i.name;
        EXPECT_EQ(a->isEnabled(), i.enabled) << i.name;
        if (!i.enabled) continue;
        delete FindOpenForm(i.cls);
        a->trigger();
        Form *f = FindOpenForm(i.cls);
        ASSERT_TRUE(f) << i.cls;
        if (i.tag) { EXPECT_EQ(static_cast<TstockDoc *>(f)->FunCode, QString::number(i.tag)) << i.cls; }
        delete f;
    }
    delete mdi;
}

} // namespace
