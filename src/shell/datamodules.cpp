/*
 * Builds the program-wide data modules and publishes them through six global pointers. Tcache
 * makes the one Connection, and every later module borrows it through cache->conn, so cache has to
 * be built first. Tm1 also takes lookups from m0's sets, so m0 has to exist before Tm1. Every data
 * set comes from DataModule::query, which names it, stores its SQL and lock type, and leaves it
 * closed until a caller opens it. Lookup fields on Tm0 and Tm1 sets read their shown names from
 * cache and m0 sets, which is why DestroyDataModules tears the modules down in reverse.
 */
#include "datamodules.h"
#include "books.h"
#include "globals.h"

#include <db/errors.h>

// Null until CreateDataModules runs, and null again after DestroyDataModules. The constructors of
// Tm0, Tm1 and Tm2 dereference it, so they need it set.
Tcache *cache = nullptr;
Tm0 *m0 = nullptr;
Tm1 *m1 = nullptr;
Tm2 *m2 = nullptr;
Tm3 *m3 = nullptr;
Tm5 *m5 = nullptr;

// conn_ may be null: Tcache passes null and sets it once its own connection exists, while Tm3 and
// Tm5 keep it null.
DataModule::DataModule(QObject *owner, Connection *conn) : QObject(owner), conn_(conn) {}

// Each call makes a new set with this module as its owner, even when another module already
// queries the same table. Two modules reading one table therefore hold separate cursors and locks.
DataSet *DataModule::query(const char *name, const QString &sql, LockType lock)
{
    auto *ds = new DataSet(this, conn_);
    ds->setObjectName(QLatin1String(name));
    ds->setSql(sql);
    ds->setLockType(lock);
    return ds;
}

// The base gets a null connection because the Connection is only made below, owned by this module.
// conn_ is then pointed at it, so query() hands it to every set made here.
Tcache::Tcache(QObject *owner) : DataModule(owner, nullptr)
{
    setObjectName(QStringLiteral("cache"));
    conn = new Connection(this);
    conn->setObjectName(QStringLiteral("conn"));
    conn_ = conn;
    // nothing may connect while the program is still starting
    conn->beforeConnect = [] {
        if (OtherMsg.Starting) throw DbError(QStringLiteral("程序启动中, 不能连接数据库"));
    };
    // Sets given O use optimistic locking. The others take query's default, BatchOptimistic.
    const auto O = LockType::Optimistic;
    // temp is made with an empty statement, so it has nothing to run until one is given.
    temp = query("temp", QString());
    cur = query("cur", QStringLiteral("Select * from CUR"), O);
    sen = query("sen", QStringLiteral("select * from SEN"), O);
    sgn = query("sgn", QStringLiteral("select * from SGN"), O);
    com = query("com", QStringLiteral("select * from COM"), O);
    dep = query("dep", QStringLiteral("select * from DEP"), O);
    emp = query("emp", QStringLiteral("select * from EMP"), O);
    uni = query("uni", QStringLiteral("select * from UNI"), O);
    glo = query("glo", QStringLiteral("select * from GLO"), O);
    stk = query("stk", QStringLiteral("select * from STK"), O);
    bnk = query("bnk", QStringLiteral("select * from BNK"), O);
    pas_d = query("pas_d", QStringLiteral("select * from PAS_D"), O);
    pro = query("pro", QStringLiteral("select * from PROCESS"));
    // mak and pds select only a few columns. The lookups in Tm1 read mak_name and pds_name from
    // these sets, so those columns must stay in the selects.
    mak = query("mak", QStringLiteral("select  mak_id,mak_name from MAK"));
    dismenu = query("dismenu", QStringLiteral("select * from DISMENU"));
    nut = query("nut", QStringLiteral("Select * from NUTRITION"));
    pds = query("pds", QStringLiteral("select pds_id,pur_mak,pds_name from PDS"), O);
    cus = query("cus", QStringLiteral("select * from CUS"));
    mou = query("mou", QStringLiteral("select * from MOU"), O);
}

// Borrows cache's connection, so cache must be constructed first. Tables that Tcache also queries
// get separate sets here, each with its own cursor and lock type.
Tm0::Tm0(QObject *owner) : DataModule(owner, cache->conn)
{
    setObjectName(QStringLiteral("m0"));
    const auto O = LockType::Optimistic;
    pds = query("pds", QStringLiteral("select * from PDS"));
    stock = query("stock", QStringLiteral("select * from STOCK"));
    stk = query("stk", QStringLiteral("select * from STK"));
    cus = query("cus", QStringLiteral("select * from CUS"));
    com = query("com", QStringLiteral("select * from COM"));
    emp = query("emp", QStringLiteral("select * from EMP"));
    mak = query("mak", QStringLiteral("select * from MAK"));
    uni = query("uni", QStringLiteral("select * from UNI"));
    dep = query("dep", QStringLiteral("select * from DEP"));
    sen = query("sen", QStringLiteral("select * from SEN"));
    cur = query("cur", QStringLiteral("Select * from CUR"));
    glo = query("glo", QStringLiteral("select * from GLO"));
    mou = query("mou", QStringLiteral("select * from MOU"), O);
    pas_d = query("pas_d", QStringLiteral("select * from PAS_D"));
    pro = query("pro", QStringLiteral("select * from PROCESS"));
    process = query("process", QStringLiteral("select * from PROCESS"), O);
    pas_m = query("pas_m", QStringLiteral("select * from PAS_M"));
    rpt_cust = query("rpt_cust", QStringLiteral("select * from RPT_CUST"));
    fun = query("fun", QStringLiteral("select * from FUN"));
    bom = query("bom", QStringLiteral("select * from BOM"));
    bom_d = query("bom_d", QStringLiteral("select * from BOM_D"));
    fact = query("fact", QStringLiteral("select * from FACT"));
    menu = query("menu", QStringLiteral("select * from MENU"));
    nut = query("nut", QStringLiteral("select * from NUTRITION"));
    emp1 = query("emp1", QStringLiteral("select * from EMP"));
    sem_d = query("sem_d", QStringLiteral("select * from SEM_D"));

    // These lookups read cache's sets: glo_name shows GLO.name1 for the row's glo_id, and pds_name
    // shows PDS.pds_name for its pds_id.
    pds->addLookupField(QStringLiteral("glo_name"), QStringLiteral("glo_id"), cache->glo, QStringLiteral("glo_id"), QStringLiteral("name1"));
    menu->addLookupField(QStringLiteral("glo_name"), QStringLiteral("glo_id"), cache->glo, QStringLiteral("glo_id"), QStringLiteral("name1"));
    menu->addLookupField(QStringLiteral("pds_name"), QStringLiteral("pds_id"), cache->pds, QStringLiteral("pds_id"), QStringLiteral("pds_name"));
}

Tm1::Tm1(QObject *owner) : DataModule(owner, cache->conn)
{
    setObjectName(QStringLiteral("m1"));
    // q builds "select * from <table>" and defaults to BatchOptimistic, the same default query
    // has. qto_m is the only set here that passes Optimistic.
    auto q = [this](const char *name, const char *table, LockType lock = LockType::BatchOptimistic) {
        return query(name, QStringLiteral("select * from ") + QLatin1String(table), lock);
    };
    qto_m = q("qto_m", "QTO_M", LockType::Optimistic);
    ord_m = q("ord_m", "ORD_M");
    ord_d = q("ord_d", "ORD_D");
    plus_m = q("plus_m", "PLUS_M");
    plus_d = q("plus_d", "PLUS_D");
    ned_m = q("ned_m", "NED_M");
    ned_d = q("ned_d", "NED_D");
    pur_m = q("pur_m", "PUR_M");
    pur_d = q("pur_d", "PUR_D");
    pre_m = q("pre_m", "PRE_M");
    pre_d = q("pre_d", "PRE_D");
    paigong_m = q("paigong_m", "PAIGONG_M");
    paigong_d = q("paigong_d", "PAIGONG_D");
    paigong_include = q("paigong_include", "PAIGONG_INCLUDE");
    process = q("process", "PROCESS");
    i_i_m = q("i_i_m", "I_I_M");
    i_i_d = q("i_i_d", "I_I_D");
    o_i_m = q("o_i_m", "O_I_M");
    o_i_d = q("o_i_d", "O_I_D");
    // Built with query directly. The statement ends with a space but otherwise matches what q
    // would build, with the same default lock.
    i_o_m = query("i_o_m", QStringLiteral("select * from I_O_M "));
    i_o_d = q("i_o_d", "I_O_D");
    inv_m = q("inv_m", "INV_M");
    inv_d = q("inv_d", "INV_D");
    ioi_m = q("ioi_m", "IOI_M");
    ioi_d = q("ioi_d", "IOI_D");
    p_i_m = q("p_i_m", "P_I_M");
    p_i_d = q("p_i_d", "P_I_D");
    p_o_m = q("p_o_m", "P_O_M");
    p_o_d = q("p_o_d", "P_O_D");
    sta_m = q("sta_m", "STA_M");
    sta_d = q("sta_d", "STA_D");
    was = q("was", "WAS");

    // Adds one lookup field called name to every listed set: the set's key column is matched
    // against srcKey in src, and src's result column is shown.
    auto look = [](std::initializer_list<DataSet *> sets, const char *name, const char *key, DataSet *src,
                   const char *srcKey, const char *result) {
        for (DataSet *ds : sets)
            ds->addLookupField(QLatin1String(name), QLatin1String(key), src, QLatin1String(srcKey), QLatin1String(result));
    };
    look({i_o_d, ned_d, o_i_d, ioi_d, sta_d, i_i_d, was, pur_d, pre_d, p_i_d, p_o_d}, "uni_name", "uni_id", cache->uni, "uni_id", "name1");
    // paigong_d and paigong_m take units, employees and processes from m0 instead of cache, so m0
    // must be built before Tm1.
    look({paigong_d}, "uni_name", "uni_id", m0->uni, "uni_id", "name1");
    look({o_i_m, p_o_m, ioi_m, qto_m, sta_m, i_i_m, p_i_m}, "emp_name", "emp_id", cache->emp, "emp_id", "name_ch");
    look({paigong_m}, "emp_name", "emp_id", m0->emp, "emp_id", "name_ch");
    look({pre_m, process, paigong_m, p_o_m, sta_m, p_i_m}, "dep_name", "dep_id", cache->dep, "dep_id", "dep_name");
    look({paigong_m, p_o_m, ioi_m, qto_m, sta_m, i_i_m, p_i_m}, "cur_name", "cur_id", cache->cur, "cur_id", "cur_name");
    look({ioi_m, qto_m, sta_m}, "cus_name", "cus_id", cache->cus, "cus_id", "cus_name");
    look({o_i_m, i_i_m, ned_d}, "mak_name", "mak_id", cache->mak, "mak_id", "mak_name");
    look({o_i_d, sta_d, i_i_d, was, p_i_d}, "stk_name", "stk_id", cache->stk, "stk_id", "stk_name");
    look({was}, "glo_name", "glo_id", cache->glo, "glo_id", "name1");
    look({ned_d}, "pds_name", "pds_id", cache->pds, "pds_id", "pds_name");
    // The lines' pro_id is matched against PROCESS.process_id, because the key is named
    // differently in the two tables.
    look({p_i_d, p_o_d}, "pro_name", "pro_id", cache->pro, "process_id", "process_name");
    look({paigong_d}, "pro_name", "pro_id", m0->process, "process_id", "process_name");
}

Tm2::Tm2(QObject *owner) : DataModule(owner, cache->conn)
{
    setObjectName(QStringLiteral("m2"));
    bnk = query("bnk", QStringLiteral("select * from BNK"));
}

// The order matters: cache creates the connection the next modules borrow, and Tm1 reads m0's
// sets.
void CreateDataModules(QObject *owner)
{
    // columns show their labels wherever a window gives none
    static const bool labelled = [] {
        // Labels come from the schema script built into the program. Because this sits in a static
        // initializer, it runs on the first call only, even if the modules are destroyed and
        // created again.
        Connection::setColumnLabels(SchemaColumnLabels(BuiltInSchemaScript()));
        return true;
    }();
    Q_UNUSED(labelled);
    cache = new Tcache(owner);
    m0 = new Tm0(owner);
    m1 = new Tm1(owner);
    m2 = new Tm2(owner);
    m3 = new Tm3(owner);
    m5 = new Tm5(owner);
}

// Reverse of creation. Tm0 and Tm1 hold lookups into cache's sets and every module uses cache's
// connection, so cache goes last. Each pointer is nulled so code that tests it sees the module is
// gone.
void DestroyDataModules()
{
    delete m5; m5 = nullptr;
    delete m3; m3 = nullptr;
    delete m2; m2 = nullptr;
    delete m1; m1 = nullptr;
    delete m0; m0 = nullptr;
    delete cache; cache = nullptr;
}
