// The print service: all records or the current one, standard or custom layout,
// preview, and the quiet failure of a report that cannot be made.

#include "books_fixture.h"
#include "print_support.h"

#include <datamodules.h>
#include <prnp_unit.h>
#include <pub_unit.h>
#include <report/preview.h>
#include <report/printing.h>
#include <report/report.h>
#include <ui/messages.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The MasterData band is bound to the data link named ord_m and set to newpage=yes, so each order
// record gets a page of its own (three records give three pages below), while the page footer is
// filled from the page number and the page total. The title is also the name the PDF file takes in
// the last test.
const char *Standard = R"(report version=1 title="客户订单"
page size=A4 margins=10,10,10,10
band MasterData height=12 link=ord_m newpage=yes
  text 0,0,190,8 "标准订单 [ord_m.ord_m_id]"
band PageFooter height=8
  text 0,0,190,8 "第[PAGE#]页,共[TOTALPAGES]页" align=center
)";

// Each test starts with orders A1, A2 and A3 in ORD_M, a data set over them in id order, and the
// standard report bound to that set through a link whose name, ord_m, has to match the band's
// link= value for the band to get rows.
class PrintTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        for (const char *k : {"A1", "A2", "A3"}) exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('%1')").arg(QLatin1String(k)));
        orders = new DataSet(nullptr, conn());
        orders->setSql(QStringLiteral("select * from ORD_M order by ord_m_id"));
        orders->open();
        // open() leaves the set on A1, so this one next() makes A2 current; printing only the
        // current record must then give A2, not the first row.
        orders->next();  // the current record is A2
        report = new Report;
        // ASSERT stops SetUp here if the layout text is refused, before a test prints from a
        // report with no layout.
        ASSERT_TRUE(report->loadFromText(QString::fromUtf8(Standard)));
        link = new ReportDataLink(QStringLiteral("ord_m"), orders, report);
        report->addDataLink(link);
    }
    void TearDown() override
    {
        // The report goes before the data set its link points at.
        delete report;
        delete orders;
        BooksTest::TearDown();
    }
    // Runs a print; the dialog is answered by `choose`; returns every text of every page previewed.
    QStringList print(const std::function<void(Tprnp *)> &choose, int *pages = nullptr)
    {
        QVector<QStringList> previewed;
        // answerPrint queues one answer for the Tprnp print dialog that runs choose, and collects
        // the texts of each previewed page into previewed, one entry per page, so its size is the
        // page count.
        testing_support::answerPrint(modals, choose, &previewed);
        // Function code 303 and report number 1 are the pair the custom-layout query is built
        // from, as the custom-layout test checks.
        PrintReport(report, link, QStringLiteral("303"), 1);
        // Answers the print never asked for are dropped, so an early exit does not hand a
        // left-over answer to a later dialog in the same test.
        modals.clearPending();
        if (pages) *pages = previewed.size();
        return testing_support::allTexts(previewed);
    }
    DataSet *orders = nullptr;
    Report *report = nullptr;
    ReportDataLink *link = nullptr;
    ScriptedModals modals;
    ScriptedMessages boxes;
};

TEST_F(PrintTest, CurrentRecordOrAllRecords)
{
    int pages = 0;
    QStringList texts = print([](Tprnp *d) { d->ok->click(); }, &pages);
    // PrintAll holds the choice made in the dialog: n for the current record only, y when the all
    // box is ticked.
    EXPECT_EQ(ReportMsg.PrintAll, QStringLiteral("n"));
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("标准订单 A2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("第1页,共1页")));
    texts = print([](Tprnp *d) { d->all->setChecked(true); d->ok->click(); }, &pages);
    EXPECT_EQ(ReportMsg.PrintAll, QStringLiteral("y"));
    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(texts.contains(QStringLiteral("标准订单 A3")));
    EXPECT_TRUE(texts.contains(QStringLiteral("第3页,共3页")));
    // Printing every record walks the set, yet the cursor is back on A2 afterwards.
    EXPECT_EQ(orders->fieldByName(QStringLiteral("ord_m_id"))->asString(), QStringLiteral("A2"));
}

TEST_F(PrintTest, CustomLayoutReplacesTheStandardOne)
{
    // no custom layout for the function: the choice is off
    bool customEnabled = true;
    // With no RPT_CUST row yet for this function and report the custom choice is disabled;
    // exitClick closes the dialog without printing.
    print([&customEnabled](Tprnp *d) { customEnabled = d->rdb_cust->isEnabled(); d->exitClick(); });
    EXPECT_FALSE(customEnabled);
    EXPECT_EQ(m0->rpt_cust->sql(), QStringLiteral("select * from RPT_CUST where func_id='303' and report_id=1"));
    DataSet rows(nullptr, conn());
    rows.setSql(QStringLiteral("select * from RPT_CUST"));
    rows.open();
    rows.append();
    rows.fieldByName(QStringLiteral("no_id"))->setAsInteger(1);
    rows.fieldByName(QStringLiteral("caption"))->setAsString(QStringLiteral("客户专用"));
    rows.fieldByName(QStringLiteral("func_id"))->setAsString(QStringLiteral("303"));
    rows.fieldByName(QStringLiteral("report_id"))->setAsInteger(1);
    // The custom template is the standard text with the heading word swapped, so the printed texts
    // show which of the two layouts was used.
    rows.fieldByName(QStringLiteral("template"))->setAsBytes(QString::fromUtf8(Standard).replace(QStringLiteral("标准订单"), QStringLiteral("客户订单")).toUtf8());
    // updateBatch writes the appended row to the database, where the next print's RPT_CUST query
    // finds it.
    rows.updateBatch();
    const QStringList texts = print([](Tprnp *d) {
        EXPECT_TRUE(d->rdb_cust->isEnabled());
        d->rdb_cust->setChecked(true);
        d->ok->click();
    });
    // On failure the message lists every printed text joined with | and then the report's layout
    // error.
    EXPECT_TRUE(texts.contains(QStringLiteral("客户订单 A2"))) << texts.join(QLatin1Char('|')).toStdString() << report->layoutError().toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("标准订单 A2")));
}

TEST_F(PrintTest, ExitPrintsNothing)
{
    const QStringList texts = print([](Tprnp *d) { d->exit->click(); });
    // Exit leaves PrintAll empty and opens nothing after the print dialog, so no page is
    // previewed.
    EXPECT_TRUE(ReportMsg.PrintAll.isEmpty());
    EXPECT_EQ(modals.shownClasses(), QStringList{QStringLiteral("Tprnp")});
    EXPECT_TRUE(texts.isEmpty());
}

TEST_F(PrintTest, AReportThatCannotBeMadeShowsNothingAndSaysNothing)
{
    // The text loads, so the failure comes only when the report is made from a field the ORD_M
    // rows lack.
    ASSERT_TRUE(report->loadFromText(QStringLiteral("report version=1\nband MasterData height=10 link=ord_m\n  text 0,0,10,5 \"[ord_m.no_such_field]\"\n")));
    print([](Tprnp *d) { d->ok->click(); });
    EXPECT_EQ(modals.shownClasses(), QStringList{QStringLiteral("Tprnp")});
    // No message box and no preview: the failure passes without a word to the clerk.
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(preview.isNull());
}

// A clerk at a machine without a printer prints a document: the preview's print
// button opens the print dialog on a PDF file named after the document in the
// documents folder, and OK alone writes the pages there. When that file cannot be
// written the clerk reads why, in Chinese, with the folder named.
TEST_F(PrintTest, WithoutAPrinterTheDocumentPrintsToAPdfFileAndAFailureSaysWhy)
{
    QTemporaryDir dir;
    // An empty printer list makes the machine look printerless; the PDF folder is the temporary
    // directory, so the file lands where the test can read it.
    Printing::setPrinterLister([] { return QStringList(); });
    Printing::setPdfFolder(dir.path());
    // The destructor puts the printer lister and the PDF folder back even when an ASSERT below
    // returns early.
    const struct Restore {
        ~Restore()
        {
            Printing::setPrinterLister(nullptr);
            Printing::setPdfFolder(QString());
        }
    } restore;
    // Queues three answers, taken in the order the modals open: the print dialog with all records
    // ticked, the preview whose button 10 is pressed, and the print dialog, which must already be
    // set to print to a PDF file and is accepted as it stands once its file name is recorded.
    auto printFromPreview = [this](QString *file) {
        modals.onNext([](QWidget *w) {
            static_cast<Tprnp *>(w)->all->setChecked(true);
            static_cast<Tprnp *>(w)->ok->click();
            return int(mrOk);
        });
        modals.onNext([](QWidget *w) {
            static_cast<Tpreview *>(w)->frSpeedButton[10]->click();  // 列印
            return int(mrOk);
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
        PrintReport(report, link, QStringLiteral("303"), 1);
        modals.clearPending();
    };
    QString file;
    printFromPreview(&file);
    EXPECT_EQ(modals.shownClasses(), (QStringList{QStringLiteral("Tprnp"), QStringLiteral("Tpreview"), QStringLiteral("QPrintDialog")}));
    // The file is named after the report's title and placed in the PDF folder.
    EXPECT_EQ(file, dir.filePath(QStringLiteral("客户订单.pdf")));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QString bytes = QString::fromLatin1(pdf.readAll());
    EXPECT_TRUE(bytes.startsWith(QLatin1String("%PDF")));
    // The negative lookahead keeps /Pages out, so only single page objects are counted: one per
    // order, three in all.
    EXPECT_EQ(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))), 3);  // every order
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();

    // A folder that is never created, so the PDF cannot be written there.
    const QString gone = dir.filePath(QStringLiteral("gone"));
    Printing::setPdfFolder(gone);
    printFromPreview(&file);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().type, MsgType::Error);
    // The message names both the file path and its folder, each with native separators.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("无法写入文件“%1”：文件夹“%2”不存在。")
                                    .arg(QDir::toNativeSeparators(gone + QStringLiteral("/客户订单.pdf")), QDir::toNativeSeparators(gone)));
}

} // namespace
