// The data modules: their sets, the start-up barrier, and the lookup fields.

#include "books_fixture.h"

#include <datamodules.h>
#include <pub_unit.h>
#include <db/errors.h>

namespace {

class DataModulesTest : public BooksTest {};

// Checks the state the modules are built with, before anything opens them. No set is active yet,
// each carries a fixed statement, and each has a fixed lock type. The statement text is compared
// character for character, so the doubled space in the MAK statement is part of what is expected.
TEST_F(DataModulesTest, SetsStartClosedWithTheirStoredStatements)
{
    EXPECT_FALSE(cache->mak->active());
    EXPECT_EQ(cache->mak->sql(), QStringLiteral("select  mak_id,mak_name from MAK"));
    EXPECT_EQ(cache->pds->sql(), QStringLiteral("select pds_id,pur_mak,pds_name from PDS"));
    EXPECT_EQ(cache->cur->lockType(), LockType::Optimistic);
    EXPECT_EQ(cache->cus->lockType(), LockType::BatchOptimistic);
    EXPECT_EQ(m0->mou->lockType(), LockType::Optimistic);
    EXPECT_EQ(m1->i_o_m->sql(), QStringLiteral("select * from I_O_M "));
    // Each listed set must open against the fixture's schema without throwing. The object name is
    // streamed with a failure so it shows which set threw.
    for (DataSet *ds : {cache->cur, cache->sen, cache->sgn, cache->com, cache->dep, cache->emp, cache->uni, cache->glo, cache->stk,
                        cache->bnk, cache->pas_d, cache->pro, cache->mak, cache->dismenu, cache->nut, cache->pds, cache->cus,
                        cache->mou, m0->pds, m0->stock, m0->rpt_cust, m0->fun, m0->bom, m0->bom_d, m0->fact, m0->menu,
                        m0->sem_d, m1->ord_m, m1->paigong_include, m1->was, m2->bnk}) {
        EXPECT_NO_THROW(ds->open()) << ds->objectName().toStdString();
    }
}

TEST_F(DataModulesTest, NothingConnectsWhileTheProgramIsStarting)
{
    // The connection is closed first, so the open below has to reconnect. That reconnect is what
    // the Starting flag must refuse with a DbError. Once the flag is cleared, the same open
    // succeeds.
    conn()->close();
    OtherMsg.Starting = true;
    EXPECT_THROW(cache->uni->open(), DbError);
    OtherMsg.Starting = false;
    EXPECT_NO_THROW(cache->uni->open());
}

TEST_F(DataModulesTest, LookupFieldsShowNamesFromTheCacheAndFollowARefresh)
{
    // Seeds one row in each lookup source, plus records that refer to them. The P_I_D row names
    // the unit 'TON', which does not exist yet, so its uni_name starts out null.
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤')"));
    exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E1', '老王')"));
    exec(QStringLiteral("INSERT INTO PROCESS (process_id, process_name) VALUES ('P1', '冲压')"));
    exec(QStringLiteral("INSERT INTO I_I_M (i_i_m_id, emp_id) VALUES ('202403150001', 'E1')"));
    exec(QStringLiteral("INSERT INTO I_I_D (i_i_m_id, uni_id) VALUES ('202403150001', 'KG')"));
    exec(QStringLiteral("INSERT INTO P_I_D (p_i_m_id, pro_id, uni_id) VALUES ('1', 'P1', 'TON')"));
    // Each lookup field is filled from the key in its own row: emp_id E1 gives emp_name, uni_id KG
    // gives uni_name, and pro_id P1 gives pro_name.
    OpenSQL(m1->i_i_m, Format(sel_I_I_M, {QStringLiteral("202403150001")}));
    EXPECT_EQ(m1->i_i_m->fieldByName(QStringLiteral("emp_name"))->asString(), QStringLiteral("老王"));
    OpenSQL(m1->i_i_d, Format(sel_I_I_D, {QStringLiteral("202403150001")}));
    EXPECT_EQ(m1->i_i_d->fieldByName(QStringLiteral("uni_name"))->asString(), QStringLiteral("公斤"));
    OpenSQL(m1->p_i_d, Format(sel_P_I_D, {QStringLiteral("1")}));
    EXPECT_EQ(m1->p_i_d->fieldByName(QStringLiteral("pro_name"))->asString(), QStringLiteral("冲压"));
    EXPECT_TRUE(m1->p_i_d->fieldByName(QStringLiteral("uni_name"))->isNull());
    // a unit added later shows only after the cache is loaded again
    exec(QStringLiteral("INSERT INTO UNI (uni_id, name1) VALUES ('TON', '吨')"));
    // Inserting the row is not enough. The lookup reads the cached uni set, not the table, so the
    // name stays null until that set is read again.
    EXPECT_TRUE(m1->p_i_d->fieldByName(QStringLiteral("uni_name"))->isNull());
    // Reopening cache->uni alone changes what the already open p_i_d shows; p_i_d itself is not
    // reopened.
    OpenSQL(cache->uni, QStringLiteral("select * from UNI"));
    EXPECT_EQ(m1->p_i_d->fieldByName(QStringLiteral("uni_name"))->asString(), QStringLiteral("吨"));
}

TEST_F(DataModulesTest, ColumnsShowTheirLabelsWhereNoWindowGivesOne)
{
    // A set with no owner window. remark is declared, with its own label, before the set is
    // opened.
    DataSet rates(nullptr, conn());
    rates.setSql(QStringLiteral("select * from CUR_D"));
    Field *declared = rates.declareField(QStringLiteral("remark"), QStringLiteral("说明"));
    rates.open();
    // cur_time was not declared here, yet it gets a label that is not its field name.
    EXPECT_EQ(rates.fieldByName(QStringLiteral("cur_time"))->displayLabel(), QStringLiteral("当前日期*"));
    EXPECT_EQ(declared->displayLabel(), QStringLiteral("说明"));  // the window's own label wins
    // A column with no label from either source falls back to its field name.
    EXPECT_EQ(rates.fieldByName(QStringLiteral("row_key"))->displayLabel(), QStringLiteral("row_key"));
}

} // namespace
