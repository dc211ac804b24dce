// What a clerk reads on the screen: every column of every search and lookup window
// of every document and master window, and of every query window, is titled in
// Chinese, never with the column's field name; the field choice of a search names
// its fields the same way.

#include "books_fixture.h"

#include <datamodules.h>
#include <find_unit.h>
#include <globals.h>
#include <pub_unit.h>
#include <two_unit.h>
#include <windows.h>

#include <master_windows.h>
#include <query_unit.h>
#include <rp_query_unit.h>
#include <sales_windows.h>
#include <stock_windows.h>

#include <ui/dbcontrols.h>
#include <ui/messages.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// A title a clerk cannot read: none, the field's own name, or a name of the same
// kind (lower-case letters, digits and "_").
bool rawTitle(const QString &title, const QString &field)
{
    static const QRegularExpression identifier(QStringLiteral("^[a-z0-9_]+$"));
    return title.trimmed().isEmpty() || title.compare(field, Qt::CaseInsensitive) == 0 || identifier.match(title.trimmed()).hasMatch();
}

class TitlesTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        AppMsg.UserId = QStringLiteral("CLERK");
        // every right of every function, so every window searches
        exec(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, enable, a, m, d, p, f, agree, cancel, other) "
                            "SELECT 'CLERK', fun_id, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y' FROM FUN"));
        OpenSQL(cache->pas_d, QStringLiteral("select * from PAS_D "));
        RegisterMasterWindows();
        RegisterSalesWindows();
        RegisterStockWindows();
        RegisterQueryWindows();
        RegisterReportWindows();
    }
    void TearDown() override
    {
        modals.clearPending();
        QList<QPointer<Form>> open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<Form *>(w)) open << f;
        for (const QPointer<Form> &f : open) delete f.data();
        BooksTest::TearDown();
    }

    // Every column title of every grid in the window that equals its field's name or
    // holds no Chinese, as "window: grid: title (field)".
    static QStringList rawTitlesIn(QWidget *window, const QString &where)
    {
        QStringList found;
        for (DbGrid *g : window->findChildren<DbGrid *>()) {
            DataSetModel *m = g->gridModel();
            for (int c = 0; c < m->columnCount(); ++c) {
                if (g->isColumnHidden(c)) continue;
                Field *f = m->fieldAt(c);
                const QString field = f ? f->fieldName() : m->columns().value(c).field;
                const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                if (rawTitle(title, field)) found << QStringLiteral("%1: %2: %3 (%4)").arg(where, g->objectName(), title, field);
            }
        }
        // the search window's choice of field speaks as its grid does
        if (auto *f = qobject_cast<Tfind *>(window))
            for (int i = 0; i < f->ComboBox->count(); ++i)
                if (rawTitle(f->ComboBox->itemText(i), f->ComboBox->itemData(i).toString()))
                    found << QStringLiteral("%1: field choice: %2").arg(where, f->ComboBox->itemText(i));
        return found;
    }

    // The search window the next modal is, read and left.
    void readNextSearch(const QString &where, QStringList &raw, int &searches)
    {
        modals.onNext([this, where, &raw, &searches](QWidget *w) {
            ++searches;
            raw << rawTitlesIn(w, where);
            if (auto *f = qobject_cast<Tfind *>(w)) f->exitClick();
            return int(mrCancel);
        });
    }

    ScriptedMessages boxes;
    ScriptedModals modals;
};

TEST_F(TitlesTest, EveryLookupWindowTitlesItsColumnsInChinese)
{
    QStringList raw;
    int searches = 0;
    const QStringList keys = LookupKeys();
    ASSERT_GE(keys.size(), 20);
    for (const QString &key : keys) {
        QString keyField;
        DataSet *ds = LookupQuery(key, &keyField);
        ASSERT_NE(ds, nullptr) << key.toStdString();
        readNextSearch(QStringLiteral("lookup ") + key, raw, searches);
        ShowFind(ds, QString(), true, false);
    }
    EXPECT_EQ(searches, keys.size());
    EXPECT_TRUE(raw.isEmpty()) << raw.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TitlesTest, EverySearchOfEveryDocumentAndMasterWindowTitlesItsColumnsInChinese)
{
    QStringList raw;
    int searches = 0, windows = 0;
    for (const QString &cls : RegisteredWindows()) {
        WindowFor(cls)(nullptr);
        Form *f = FindOpenForm(cls.toLatin1().constData());
        auto *two = qobject_cast<Ttwo *>(f);
        if (!two) continue;
        ++windows;
        // the window's own columns too: the lines it lists
        raw << rawTitlesIn(two, cls);
        ASSERT_TRUE(two->Search->isEnabled()) << cls.toStdString();
        const int before = searches;
        readNextSearch(cls + QStringLiteral(" search"), raw, searches);
        two->Search->click();
        modals.clearPending();
        EXPECT_EQ(searches, before + 1) << cls.toStdString() << " opened no search window";
        two->close();
    }
    EXPECT_GE(windows, 30);
    EXPECT_TRUE(raw.isEmpty()) << raw.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TitlesTest, EveryQueryWindowTitlesItsResultInChinese)
{
    QStringList raw;
    int queries = 0;
    for (const QString &cls : RegisteredWindows()) {
        if (!cls.startsWith(QLatin1String("Tquery_"))) continue;
        WindowFor(cls)(nullptr);
        Form *f = FindOpenForm(cls.toLatin1().constData());
        ASSERT_NE(f, nullptr) << cls.toStdString();
        // the query with no condition: every approved row, under the titles it shows
        auto *query = f->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        ASSERT_NE(query, nullptr) << cls.toStdString();
        query->click();
        ++queries;
        raw << rawTitlesIn(f, cls);
        f->close();
    }
    EXPECT_EQ(queries, 4);
    EXPECT_TRUE(raw.isEmpty()) << raw.join(QLatin1Char('\n')).toStdString();
}

} // namespace
