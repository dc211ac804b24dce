// A write the engine refuses for a reason of its own (a trigger, a CHECK constraint)
// is told on the failure box's second line in the engine's own words, through a real
// window's save, approval and delete, on either engine. A trigger whose message reads
// like one of the kinds the program has words for is still the trigger's refusal.

#include "stock_fixture.h"

#include <settle_unit.h>

#include <QAbstractButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString Closed = QStringLiteral("本月已封帐，不能再存");
const QString Mimic = QStringLiteral("UNIQUE constraint failed: could not connect, database is locked");
const QString CheckName = QStringLiteral("ar_d_amount_not_negative");

class EngineRefusalTest : public StockDocTest {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        rights(QStringLiteral("363"));
        exec(QStringLiteral("UPDATE CUS SET emp_id = 'E1'"));
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('O1')"));
        exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, cus_id) VALUES ('S1', 'O1', 'C1')"));
        w = new Tar(nullptr);
        w->create();
    }
    void TearDown() override
    {
        delete w;
        for (const char *event : {"insert", "update", "delete"}) allow(event);
        dropCheck();
        StockDocTest::TearDown();
    }
    // A statement of the engine's own dialect, as a database administrator runs it.
    void raw(const QString &sql)
    {
        QSqlQuery q(conn()->database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Every insert, update or delete of AR_M refused by a trigger with the message.
    void refuse(const char *event, const QString &message)
    {
        const QString name = QStringLiteral("qx_refuse_") + QLatin1String(event);
        const QString quoted = QString(message).replace(QLatin1Char('\''), QLatin1String("''"));
        if (testing_support::onPostgres()) {
            raw(QStringLiteral("CREATE OR REPLACE FUNCTION qx_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                               "$f$ BEGIN RAISE EXCEPTION '%', TG_ARGV[0]; END $f$"));
            raw(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON AR_M FOR EACH ROW EXECUTE FUNCTION qx_refuse('%3')")
                    .arg(name, QLatin1String(event), quoted));
        } else {
            raw(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON AR_M BEGIN SELECT RAISE(ABORT, '%3'); END").arg(name, QLatin1String(event), quoted));
        }
    }
    void allow(const char *event)
    {
        const QString name = QStringLiteral("qx_refuse_") + QLatin1String(event);
        QSqlQuery q(conn()->database());
        q.exec(testing_support::onPostgres() ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON AR_M").arg(name)
                                             : QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
    }
    // A line's amount may not be negative (SQLite adds a constraint only to a new table:
    // the table is made again with it, the old one kept aside until the test ends).
    void checkAmounts()
    {
        if (testing_support::onPostgres()) {
            raw(QStringLiteral("ALTER TABLE AR_D ADD CONSTRAINT %1 CHECK (amount >= 0)").arg(CheckName));
            return;
        }
        QSqlQuery q(conn()->database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = 'ar_d'")) && q.next());
        QString ddl = q.value(0).toString();
        q.finish();
        const qsizetype close = ddl.lastIndexOf(QLatin1Char(')'));
        ASSERT_GT(close, 0);
        ddl.insert(close, QStringLiteral(",\n    CONSTRAINT %1 CHECK (amount >= 0)\n").arg(CheckName));
        raw(QStringLiteral("ALTER TABLE AR_D RENAME TO qx_ar_d_kept"));
        raw(ddl);
        checked = true;
    }
    void dropCheck()
    {
        QSqlQuery q(conn()->database());
        if (testing_support::onPostgres()) {
            q.exec(QStringLiteral("ALTER TABLE AR_D DROP CONSTRAINT IF EXISTS %1").arg(CheckName));
        } else if (checked) {
            q.exec(QStringLiteral("DROP TABLE AR_D"));
            q.exec(QStringLiteral("ALTER TABLE qx_ar_d_kept RENAME TO AR_D"));
            checked = false;
        }
    }
    Field *h(const char *n) { return w->header->fieldByName(QLatin1String(n)); }
    Field *l(const char *n) { return w->lines->fieldByName(QLatin1String(n)); }
    // A receipt of one line of the amount, ready to save.
    void receipt(double amount)
    {
        w->Add->click();
        h("cus_id")->setAsString(QStringLiteral("C1"));
        h("cur_id")->setAsString(QStringLiteral("RMB"));
        w->lines->append();
        l("i_o_m_id")->setAsString(QStringLiteral("S1"));
        l("ord_m_id")->setAsString(QStringLiteral("O1"));
        l("amount")->setAsFloat(amount);
    }
    // The one error box shown: its lines.
    QStringList errorBox()
    {
        QStringList errors;
        for (const ShownMessage &m : boxes.shown())
            if (m.type == MsgType::Error) errors << m.text;
        EXPECT_EQ(errors.size(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
        return errors.value(0).split(QLatin1Char('\n'));
    }

    Tar *w = nullptr;
    bool checked = false;
};

// The refusal of a trigger, in its own words, also when they read like a known kind.
TEST_F(EngineRefusalTest, ASaveATriggerRefusesSaysTheTriggersWords)
{
    for (const QString &message : {Closed, Mimic}) {
        SCOPED_TRACE(message.toStdString());
        refuse("insert", message);
        receipt(1000);
        boxes.clear();
        w->Post->click();
        EXPECT_EQ(errorBox(), (QStringList{QStringLiteral("主机存档失败 !!"), message}));
        EXPECT_EQ(count(QStringLiteral("AR_M")), 0);
        EXPECT_EQ(count(QStringLiteral("AR_D")), 0);
        // the receipt stays in the window: once the trigger lets it, the same save goes through
        allow("insert");
        boxes.clear();
        w->Post->click();
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
        EXPECT_EQ(count(QStringLiteral("AR_D"), QStringLiteral("amount = 1000")), 1);
        exec(QStringLiteral("DELETE FROM AR_D"));
        exec(QStringLiteral("DELETE FROM AR_M"));
    }
}

TEST_F(EngineRefusalTest, ASaveACheckConstraintRefusesNamesTheConstraint)
{
    checkAmounts();
    receipt(-5);
    boxes.clear();
    w->Post->click();
    const QStringList box = errorBox();
    ASSERT_EQ(box.size(), 2) << box.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(box[0], QStringLiteral("主机存档失败 !!"));
    EXPECT_TRUE(box[1].contains(CheckName, Qt::CaseInsensitive)) << box[1].toStdString();
    EXPECT_EQ(count(QStringLiteral("AR_M")), 0);
    // the amount corrected, the same save goes through
    w->lines->edit();
    l("amount")->setAsFloat(5);
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("AR_D"), QStringLiteral("amount = 5")), 1);
}

// Approval and delete refused by a trigger: each with its own failure text, then the
// trigger's words.
TEST_F(EngineRefusalTest, ApprovalAndDeleteATriggerRefusesSayTheTriggersWords)
{
    receipt(1000);
    w->Post->click();
    ASSERT_EQ(w->mode, QStringLiteral("n")) << boxes.lastText().toStdString();
    struct Case { const char *event; QAbstractButton *button; QString failure; } cases[] = {
        {"update", w->post_b, QStringLiteral("主机复核失败 !!")},
        {"delete", w->Delete, QStringLiteral("删除失败!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        refuse(c.event, Closed);
        boxes.clear();
        c.button->click();
        EXPECT_EQ(errorBox(), (QStringList{c.failure, Closed}));
        EXPECT_EQ(count(QStringLiteral("AR_M"), QStringLiteral("post IS NULL OR post <> '1'")), 1);
        allow(c.event);
    }
}

} // namespace
