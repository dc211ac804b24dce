// What the stock documents share: the titles of the quantities the program keeps
// drawn in fuchsia, the description page on the lines (each line keeps its own
// description), the size a document window opens at.

#include "stock_fixture.h"

#include <stock_doc.h>
#include <stock_windows.h>
#include <windows.h>

#include <QTabWidget>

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

TEST_F(StockFrameTest, TitlesOfKeptQuantitiesInFuchsiaAndADescriptionPerLine)
{
    struct Window {
        const char *cls;
        QStringList fuchsia;       // the columns whose titles are fuchsia
        bool description;          // the lines page "产品描述"
        const char *box;           // a line field beside the memo on that page
    } windows[] = {
        {"Ti_i", {"already_qty", "shengyu_qty"}, true, nullptr},
        {"To_i", {}, true, nullptr},
        {"Tstk_open", {}, true, "remark"},
        {"Tsta", {"p_i_d_qty", "shengyu_qty"}, true, nullptr},
        {"Tp_i", {"already_qty", "shengyu_qty"}, true, nullptr},
        {"Tp_o", {}, false, nullptr},
        {"Ti_o", {"already_qty", "shengyu_qty", "ioi_d_qty", "already_ioi_qty"}, false, nullptr},
        {"Tinv", {}, false, nullptr},
        {"Tioi", {}, false, nullptr},
        {"Tar", {"shengyu_pay"}, false, nullptr},
        {"Tap", {"shengyu_pay"}, false, nullptr},
    };
    for (const Window &c : windows) {
        SCOPED_TRACE(c.cls);
        TstockDoc *w = open(c.cls);
        ASSERT_TRUE(w);
        // a header and several lines in view
        EXPECT_EQ(w->size(), QSize(950, 620));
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

} // namespace
