// The demonstration set of books loads on the engine of the run and carries a clerk
// through the chain: an order of kettles becomes the requirement of its bought parts,
// each from its supplier with its lead time, and the merge of two orders becomes one.

#include "sales_fixture.h"

#include <ned_unit.h>
#include <ord_unit.h>
#include <plus_unit.h>

#include <QFile>

namespace {

class DemoBooksTest : public SalesTest {
protected:
    void SetUp() override
    {
        // the books as the demonstration starts them, without the fixture's own rows
        BooksTest::SetUp();
        AppMsg.UserId = QStringLiteral("CLERK");
        OtherMsg.TypedNumber.clear();
        Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        for (const char *code : {"303", "304", "312"}) rights(QLatin1String(code));
        QFile demo(QStringLiteral(QX_DB_DIR "/demo.sql"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        for (const QString &stmt : BooksServer::statementsOf(QString::fromUtf8(demo.readAll()), conn()->driver())) exec(stmt);
    }
};

TEST_F(DemoBooksTest, TheBooksHoldWhatTheWalkNeeds)
{
    // every product approved (the stock query lists only those), with its location
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("post = '1' AND stk_id IS NOT NULL")), count(QStringLiteral("PDS")));
    // the bought parts with a supplier and a lead time
    EXPECT_EQ(count(QStringLiteral("PDS"), QStringLiteral("pur_mak = '购' AND (mak_id IS NULL OR ontime IS NULL OR ontime = 0)")), 0);
    EXPECT_GE(count(QStringLiteral("PDS"), QStringLiteral("pur_mak = '购'")), 3);
    // the employee in charge on every customer and supplier
    EXPECT_EQ(count(QStringLiteral("CUS"), QStringLiteral("emp_id IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("MAK"), QStringLiteral("emp_id IS NULL")), 0);
    // the kettle's routing runs through two departments
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT dep_id) FROM BOM_D WHERE pds_id = 'A-100'")).toInt(), 2);
    // this year's stock of the parts
    EXPECT_EQ(count(QStringLiteral("STOCK"), QStringLiteral("yy = '%1'").arg(QDate::currentDate().year())), 2);
}

TEST_F(DemoBooksTest, AnOrderOfAHundredKettlesNeedsItsBoughtPartsBeforeDelivery)
{
    auto *w = open<Tord>();
    w->Add->click();
    auto h = [w](const char *f) { return w->ord_m->fieldByName(QLatin1String(f)); };
    auto l = [w](const char *f) { return w->ord_d->fieldByName(QLatin1String(f)); };
    h("cus_id")->setAsString(QStringLiteral("CU01"));
    h("emp_id")->setAsString(QStringLiteral("E001"));
    w->ord_d->append();
    l("pds_id")->setAsString(QStringLiteral("A-100"));
    l("qty")->setAsFloat(100);
    l("price")->setAsFloat(38);
    l("ord_d_time")->setAsDateTime(QDateTime(QDate(2024, 4, 20), QTime(0, 0)));
    w->Post->click();
    w->post_b->click();
    boxes.clear();
    acceptNumber();
    w->b2->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("转 单 成 功 !!")});
    // the steel of the made body (0.5 kg each, 2% loss), the handle and the carton (1% loss)
    EXPECT_EQ(count(QStringLiteral("NED_D")), 3);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT qty FROM NED_D WHERE pds_id = 'M-200' AND mak_id = 'MK01' AND uni_id = 'KG' "
                                           "AND ned_d_time = '2024-04-17 00:00:00'")), 51);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT qty FROM NED_D WHERE pds_id = 'M-201' AND mak_id = 'MK02' AND ned_d_time = '2024-04-15 00:00:00'")), 100);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT qty FROM NED_D WHERE pds_id = 'M-202' AND mak_id = 'MK03' AND ned_d_time = '2024-04-18 00:00:00'")), 101);
    delete w;
}

} // namespace
