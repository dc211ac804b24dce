// Lists a clerk reads come in the table's key order on every engine, also after
// updates have moved rows inside the engine's storage: the lines of every document
// as the windows read them, and the rows of one searched value in a lookup.

#include "books_fixture.h"

#include <datamodules.h>
#include <find_unit.h>
#include <globals.h>
#include <pub_unit.h>
#include <sql_templates.h>

#include <db/dataset.h>
#include <ui/messages.h>

#include <QComboBox>
#include <QLineEdit>

namespace {

class KeyOrderTest : public BooksTest {
protected:
    QStringList column(const QString &sql, const char *field)
    {
        DataSet ds(nullptr, conn());
        ds.setSql(sql);
        ds.open();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) out << ds.fieldByName(QLatin1String(field))->asString();
        return out;
    }
    ScriptedMessages boxes;
    ScriptedModals modals;
};

TEST_F(KeyOrderTest, LinesOfEveryDocumentComeInTheOrderTheyWereWritten)
{
    struct Case {
        const QString *lines;  // the statement a window reads its lines with
        const char *table, *columns, *values;
        QVariantList args;
    };
    const QVariantList k{QStringLiteral("K")};
    const Case cases[] = {
        {&sel_ORD_D, "ORD_D", "ord_m_id", "'K'", k},         {&sel_ORD_D_of_order, "ORD_D", "ord_m_id", "'K'", k},
        {&sel_QTO_D, "QTO_D", "qto_m_id", "'K'", k},         {&sel_NED_D, "NED_D", "ned_m_id", "'K'", k},
        {&sel_PUR_D, "PUR_D", "pur_m_id", "'K'", k},         {&sel_PRE_D, "PRE_D", "pre_m_id", "'K'", k},
        {&sel_PLUS_D, "PLUS_D", "plus_m_id", "'K'", k},      {&sel_PAIGONG_D, "PAIGONG_D", "pur_m_id", "'K'", k},
        {&sel_PAIGONG_INCLUDE_of_dispatch, "PAIGONG_INCLUDE", "pur_m_id", "'K'", k},
        {&sel_I_O_D, "I_O_D", "i_o_m_id", "'K'", k},         {&sel_INV_D, "INV_D", "inv_m_id", "'K'", k},
        {&sel_IOI_D, "IOI_D", "ioi_m_id", "'K'", k},         {&sel_I_I_D, "I_I_D", "i_i_m_id", "'K'", k},
        {&sel_O_I_D, "O_I_D", "o_i_m_id", "'K'", k},         {&sel_P_I_D, "P_I_D", "p_i_m_id", "'K'", k},
        {&sel_P_O_D, "P_O_D", "p_o_m_id", "'K'", k},         {&sel_STA_D, "STA_D", "sta_m_id", "'K'", k},
        {&sel_STK1_D, "STK1_D", "stk1_m_id", "'K'", k},      {&sel_WAG_D, "WAG_D", "wag_m_id", "'K'", k},
        {&sel_AR_D, "AR_D", "ar_m_id", "'K'", k},            {&sel_AP_D, "AP_D", "ap_m_id", "'K'", k},
        {&sel_AR_D1_by_i_o_m_id, "AR_D1", "ar_m_id, i_o_m_id", "'K', 'S1'", {QStringLiteral("K"), QStringLiteral("S1")}},
        {&sel_AP_D1_by_i_i_m_id, "AP_D1", "ap_m_id, i_i_m_id", "'K', 'R1'", {QStringLiteral("K"), QStringLiteral("R1")}},
        {&sel_SEM_D_by_emp, "SEM_D", "sem_m_id, emp_id", "'K', 'E1'", {QStringLiteral("K"), QStringLiteral("%")}},
        {&sel_CUR_D, "CUR_D", "cur_id", "'K'", k},           {&sel_BOM, "BOM", "bom_id", "'K'", k},
        {&sel_NUTRITION_BOM, "NUTRITION_BOM", "pds_id", "'K'", k},
        {&sel_BOM_D_of_product, "BOM_D", "pds_id", "'K'", k},
    };
    for (const Case &c : cases) {
        const QString table = QLatin1String(c.table);
        const QString first = QString::fromLatin1(c.columns).section(QLatin1Char(','), 0, 0);
        SCOPED_TRACE(c.lines->toStdString());
        for (int i = 0; i < 3; ++i)
            exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, QLatin1String(c.columns), QLatin1String(c.values)));
        const QStringList written = column(QStringLiteral("select row_key from %1 where %2 = 'K' order by row_key").arg(table, first), "row_key");
        ASSERT_EQ(written.size(), 3);
        // the first two lines moved to another document and back: an engine that keeps
        // rows in no order now finds them behind the third
        for (int i = 0; i < 2; ++i)
            for (const char *to : {"X", "K"})
                exec(QStringLiteral("UPDATE %1 SET %2 = '%3' WHERE row_key = %4").arg(table, first, QLatin1String(to), written.at(i)));
        EXPECT_EQ(column(Format(*c.lines, c.args), "row_key"), written);
        exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 'K'").arg(table, first));
    }
    // the rights lines of a user, whose key is the function
    for (const char *fun : {"303", "101", "202"})
        exec(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id) VALUES ('K', '%1')").arg(QLatin1String(fun)));
    for (const char *to : {"X", "K"}) exec(QStringLiteral("UPDATE PAS_D SET pas_m_id = '%1' WHERE fun_id = '101'").arg(QLatin1String(to)));
    EXPECT_EQ(column(Format(sel_PAS_D, k), "fun_id"), (QStringList{"101", "202", "303"}));
}

TEST_F(KeyOrderTest, ALookupListsTheRowsOfOneValueInKeyOrder)
{
    // written out of key order, then changed: the same name for all three
    for (const char *u : {"C", "A", "B"}) exec(QStringLiteral("INSERT INTO UNI (uni_id, name1, rate) VALUES ('%1', '件', 1)").arg(QLatin1String(u)));
    exec(QStringLiteral("UPDATE UNI SET rate = 2 WHERE uni_id IN ('C', 'A')"));
    DataSet *ds = m0->uni;
    for (int kind : {0, 1}) {  // "等于", "类似"
        SCOPED_TRACE(kind);
        OpenSQL(ds, QStringLiteral("select * from UNI"));
        modals.onNext([kind](QWidget *w) {
            auto *f = static_cast<Tfind *>(w);
            f->ComboBox->setCurrentIndex(f->ComboBox->findData(QStringLiteral("name1")));
            f->ComboBox1->setCurrentIndex(kind);
            f->Edit->setText(QStringLiteral("件"));
            f->goClick();
            return int(mrCancel);
        });
        ShowFind(ds, QStringLiteral("uni_id"), true, true);
        QStringList got;
        for (ds->first(); !ds->eof(); ds->next()) got << ds->fieldByName(QStringLiteral("uni_id"))->asString();
        EXPECT_EQ(got, (QStringList{"A", "B", "C"}));
    }
}

} // namespace
