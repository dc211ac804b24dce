// The report viewer over a sheet of five pages: the page counter, paging by buttons,
// keys and the page edit, the zoom and its limits, bitmap and word-processor
// exports, and printing every page to PDF.

#include "books_fixture.h"

#include <report_unit.h>

#include <db/dataset.h>
#include <db/datasource.h>
#include <report/preview.h>
#include <ui/messages.h>
#include <visrep.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

const QString Counter = QStringLiteral("页数           %1  /  %2");

// Page objects of a PDF file ("/Type /Page", not the "/Type /Pages" tree).
int pdfPageCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression re(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int n = 0;
    for (auto it = re.globalMatch(QString::fromLatin1(f.readAll())); it.hasNext(); it.next()) ++n;
    return n;
}

// The product codes a page of the viewer shows.
QStringList codesOn(const PreparedPage &page)
{
    QStringList out;
    for (const PageItem &it : page.items)
        if (it.kind == PageItem::Text && it.tag == QLatin1String("pds")) out << it.text;
    return out;
}

class ReportViewerTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        // 45 order lines, ten to a page: five pages
        for (int i = 1; i <= 45; ++i)
            exec(QStringLiteral("INSERT INTO ORD_D (ord_m_id, pds_id, qty, price) VALUES ('O1', 'P%1', %2, 1)").arg(i, 2, 10, QLatin1Char('0')).arg(i));
        rows = std::make_unique<DataSet>(nullptr, conn());
        rows->setSql(QStringLiteral("select ord_m_id, pds_id, qty from ORD_D order by pds_id"));
        rows->open();
        v = new Treport;
        v->ds_detail->setDataSet(rows.get());
        TVisualReport *s = v->VisualReport1;
        s->DataSource_ = v->ds_detail;
        s->Detail = new TRptPanel(s);
        s->Detail->Height = 20;
        auto *f = new TRptField(s->Detail);
        f->setName(QStringLiteral("pds"));
        f->setBounds(0, 0, 120, 17);
        f->setDataSource(v->ds_detail);
        f->setDataField(QStringLiteral("pds_id"));
        s->MaxDetails = 10;
        v->create();
        v->resize(900, 700);
        v->show();
    }
    void TearDown() override
    {
        delete v;
        rows.reset();
        BooksTest::TearDown();
    }
    int page() const { return v->VisualReport1->PageNumber(); }
    void goTo(int p)
    {
        v->VisualReport1->GotoPage(p);
        v->Edit1->setText(QString::number(p));
    }
    void key(int k, const QString &text = QString()) { TypeKey(v->Edit1, k, text); }

    std::unique_ptr<DataSet> rows;
    Treport *v = nullptr;
    ScriptedMessages boxes;
};

TEST_F(ReportViewerTest, OpensOnTheFirstOfFivePagesAt85PercentWithTheCounter)
{
    EXPECT_EQ(v->caption(), QStringLiteral("报表视窗"));
    EXPECT_EQ(v->VisualReport1->TotalPages(), 5);
    EXPECT_EQ(v->VisrepBar->text(1), Counter.arg(1).arg(5));
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("1"));
    EXPECT_EQ(v->VisualReport1->DispPercent(), 85);
    EXPECT_EQ(v->ScrollBox->zoom(), 85);
    EXPECT_EQ(v->ComboBox1->currentText(), QStringLiteral("85%"));
    ASSERT_EQ(v->ScrollBox->pageCount(), 5);
    EXPECT_EQ(v->ScrollBox->pageNumber(), 1);
    EXPECT_EQ(codesOn(v->ScrollBox->pages().page(4)), (QStringList{"P41", "P42", "P43", "P44", "P45"}));
    // the two buttons nothing enables
    EXPECT_FALSE(v->rtf->isEnabled());
    EXPECT_FALSE(v->txt->isEnabled());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ReportViewerTest, ButtonsPageFromFirstToLastAndNoFurther)
{
    const struct { void (Treport::*click)(); int page; } steps[] = {
        {&Treport::nextClick, 2}, {&Treport::lastClick, 5}, {&Treport::nextClick, 5}, {&Treport::priorClick, 4},
        {&Treport::firstClick, 1}, {&Treport::priorClick, 1}, {&Treport::nextClick, 2},
    };
    int n = 0;
    for (const auto &s : steps) {
        (v->*s.click)();
        SCOPED_TRACE(++n);
        EXPECT_EQ(page(), s.page);
        EXPECT_EQ(v->ScrollBox->pageNumber(), s.page);
        EXPECT_EQ(v->Edit1->text(), QString::number(s.page));
        EXPECT_EQ(v->VisrepBar->text(1), Counter.arg(s.page).arg(5));
    }
    EXPECT_EQ(v->VisualReport1->layoutRuns, 1);   // every page came from the buffer
}

TEST_F(ReportViewerTest, PageKeysGoWhereTheyAlwaysHave)
{
    // Page Up to the first page, Page Down one back, End one on, Home to the last
    const struct { int from; int key; int to; } cases[] = {
        {5, Qt::Key_PageUp, 1}, {3, Qt::Key_PageDown, 2}, {1, Qt::Key_PageDown, 1},
        {2, Qt::Key_End, 3},    {5, Qt::Key_End, 5},      {2, Qt::Key_Home, 5},
    };
    for (const auto &c : cases) {
        goTo(c.from);
        key(c.key);
        EXPECT_EQ(page(), c.to) << c.from << " key " << c.key;
        EXPECT_EQ(v->Edit1->text(), QString::number(c.to));
        EXPECT_EQ(v->VisrepBar->text(1), Counter.arg(c.to).arg(5));
    }
    // other keys stop at the viewer; typed characters reach the edit
    v->Edit1->setText(QStringLiteral("12"));
    v->Edit1->setCursorPosition(2);
    key(Qt::Key_Left);
    key(Qt::Key_3, QStringLiteral("3"));
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("123"));
    key(Qt::Key_Backspace);
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("12"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ReportViewerTest, APageNumberEnteredOrLeftMustExist)
{
    goTo(2);
    const struct { const char *typed; int page; const char *message; } cases[] = {
        {"4", 4, nullptr},  {"9", 4, "无此页"}, {"0", 4, "无此页"}, {"-1", 4, "无此页"},
        {"4", 4, nullptr},  {"5", 5, nullptr},  {"6", 5, "无此页"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        v->Edit1->setText(QLatin1String(c.typed));
        key(Qt::Key_Return);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(page(), c.page);
        if (c.message) {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(v->Edit1->text(), QString::number(c.page));   // back to the page on view
        } else {
            EXPECT_TRUE(boxes.shown().isEmpty());
        }
    }
    // a text that is no whole number: the conversion error, the page stays
    boxes.clear();
    v->Edit1->clear();
    key(Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(v->Edit1->text(), QStringLiteral("A"));   // typed in upper case
    key(Qt::Key_Enter);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("'A' 不是有效的整数"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(page(), 5);
    // leaving the edit: with an exclamation mark
    const struct { const char *typed; int page; const char *message; } leaving[] = {
        {"3", 3, nullptr}, {"7", 3, "无此页!"}, {"0", 3, "无此页!"},
    };
    for (const auto &c : leaving) {
        boxes.clear();
        v->Edit1->setText(QLatin1String(c.typed));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);   // focus moves on to another control
        QApplication::sendEvent(v->Edit1, &out);
        EXPECT_EQ(page(), c.page) << c.typed;
        EXPECT_EQ(boxes.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.typed;
        EXPECT_EQ(v->Edit1->text(), QString::number(c.page));
    }
}

TEST_F(ReportViewerTest, ZoomStepsByTenWithinItsLimitsAndThePresetsAndFits)
{
    // from 85 up to 505 (495 is still below 500), then no further
    for (int i = 0; i < 50; ++i) v->plusClick();
    EXPECT_EQ(v->VisualReport1->DispPercent(), 505);
    EXPECT_EQ(v->ComboBox1->currentText(), QStringLiteral("505%"));
    EXPECT_EQ(v->ScrollBox->zoom(), 505);
    // down to 5 (15 is still above 10), then no further
    for (int i = 0; i < 60; ++i) v->minusClick();
    EXPECT_EQ(v->VisualReport1->DispPercent(), 5);
    EXPECT_EQ(v->ComboBox1->currentText(), QStringLiteral("5%"));
    v->plusClick();
    EXPECT_EQ(v->VisualReport1->DispPercent(), 15);
    const int presets[] = {55, 70, 85, 100, 130};
    for (int item = 0; item < 5; ++item) {
        v->ComboBox1Change(item);
        EXPECT_EQ(v->VisualReport1->DispPercent(), presets[item]);
        EXPECT_EQ(v->ScrollBox->zoom(), presets[item]);
    }
    // the fits: (view side - scroll bar) x 100 / page side, the smaller for the whole page
    const int sw = v->VisualReport1->ScrollBarWidth, W = v->ScrollBox->scrollArea()->width(), H = v->ScrollBox->scrollArea()->height();
    const int byWidth = (W - sw) * 100 / 793, byHeight = (H - sw) * 100 / 1122;
    ASSERT_LT(byHeight, byWidth);
    v->ComboBox1Change(5);
    EXPECT_EQ(v->VisualReport1->DispPercent(), byHeight);
    v->ComboBox1Change(6);
    EXPECT_EQ(v->VisualReport1->DispPercent(), byWidth);
    EXPECT_EQ(v->ScrollBox->zoom(), byWidth);
}

TEST_F(ReportViewerTest, BitmapsPageByPageUnderTheChosenNameAndAWordDocument)
{
    QTemporaryDir dir;
    ScriptedModals modals;
    auto choose = [&modals](const QString &path, bool ok = true) {
        modals.onNext([path, ok](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            EXPECT_NE(d, nullptr);
            if (!d) return int(QDialog::Rejected);
            EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
            d->selectFile(path);
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    };
    choose(dir.filePath(QStringLiteral("rep.bmp")));
    v->bmpClick();
    // a name without an extension gets the dialog's default one
    choose(dir.filePath(QStringLiteral("bare")));
    v->bmpClick();
    // cancelled: nothing written
    choose(dir.filePath(QStringLiteral("none.bmp")), false);
    v->bmpClick();
    QStringList expected;
    for (int p = 1; p <= 5; ++p) expected << QStringLiteral("bare_%1.wmf").arg(p) << QStringLiteral("rep_%1.bmp").arg(p);
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
    QFile first(dir.filePath(QStringLiteral("rep_1.bmp")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_TRUE(first.read(2) == "BM");
    // the page number goes before the first dot of the whole name, a folder's too
    EXPECT_EQ(Treport::PageFileName(QStringLiteral("/data/rep.bmp"), 3), QStringLiteral("/data/rep_3.bmp"));
    EXPECT_EQ(Treport::PageFileName(QStringLiteral("/data/v1.2/rep.bmp"), 2), QStringLiteral("/data/v1_2.2/rep.bmp"));

    choose(dir.filePath(QStringLiteral("rep.doc")));
    v->docClick();
    QFile word(dir.filePath(QStringLiteral("rep.doc")));
    ASSERT_TRUE(word.open(QIODevice::ReadOnly));
    EXPECT_GT(word.size(), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
    // the page on view stays where it was
    EXPECT_EQ(page(), 1);
}

// A name typed without an extension in the word-processor and the RTF exports' save
// dialogs gets the dialog filter's extension: every file written carries one, none is
// left bare beside the document.
TEST_F(ReportViewerTest, ANameWithoutAnExtensionGetsTheFiltersExtension)
{
    QTemporaryDir dir;
    ScriptedModals modals;
    const struct {
        const char *typed;
        void (Treport::*click)();
        QStringList written;
    } cases[] = {
        {"qorddoc", &Treport::docClick, {QStringLiteral("qorddoc.doc"), QStringLiteral("qorddoc.odt")}},
        {"qordrtf", &Treport::rtfClick, {QStringLiteral("qordrtf.rtf")}},
        // a name with an extension of its own keeps it
        {"kept.txt", &Treport::rtfClick, {QStringLiteral("kept.txt")}},
    };
    QStringList expected;
    for (const auto &c : cases) {
        modals.onNext([&dir, &c](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            EXPECT_NE(d, nullptr);
            if (!d) return int(QDialog::Rejected);
            d->selectFile(dir.filePath(QLatin1String(c.typed)));
            return int(QDialog::Accepted);
        });
        (v->*c.click)();
        expected << c.written;
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected) << c.typed;
    }
    QFile rtf(dir.filePath(QStringLiteral("qorddoc.doc")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.read(6) == "{\\rtf1");
}

// A viewer freed while it is on screen with the focus in its zoom box closes as it
// goes: its controls go after its sheet, and the box's edit loses the focus only
// then; nothing of the window may run at that point (the box's choice would zoom a
// sheet that is gone).
TEST_F(ReportViewerTest, FreedWithTheFocusInTheZoomBoxItRunsNothingOfItselfAsItCloses)
{
    QApplication::setActiveWindow(v);
    v->ComboBox1->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(v->ComboBox1->lineEdit()->hasFocus());
    QPointer<Treport> freed(v);
    v->deleteLater();
    v = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(freed.isNull());
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(ReportViewerTest, PrintingToPdfGivesEveryPage)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("list.pdf"));
    ScriptedModals modals;
    modals.onNext([&](QWidget *w) {
        auto *dlg = qobject_cast<QPrintDialog *>(w);
        EXPECT_NE(dlg, nullptr);
        if (!dlg) return int(mrCancel);
        EXPECT_EQ(dlg->maxPage(), 5);
        dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg->printer()->setOutputFileName(out);
        dlg->setPrintRange(QAbstractPrintDialog::AllPages);
        return int(mrOk);
    });
    goTo(3);
    v->printClick();
    ASSERT_EQ(modals.shownClasses().size(), 1);
    // one page to a print job, as the viewer sends them: every page once, in order,
    // and every job into the one file chosen
    QVector<int> printed;
    for (const auto &job : v->VisualReport1->printJobs) {
        printed << job.pages;
        EXPECT_EQ(job.file, out);
    }
    EXPECT_EQ(printed, (QVector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(pdfPageCount(out), 5);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.pdf")});
    EXPECT_EQ(page(), 3);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

} // namespace
