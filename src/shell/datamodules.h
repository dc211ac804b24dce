#pragma once
// The data modules that live for the whole run: the one connection and the cached
// lookup sets (Tcache), lookup and scratch sets on master tables (Tm0), the work
// sets through which conversions and approvals write other documents (Tm1), and
// the bank lookup (Tm2). Tm3 and Tm5 hold nothing any operation opens.

#include <db/connection.h>
#include <db/dataset.h>
#include <QObject>

class DataModule : public QObject {
public:
    explicit DataModule(QObject *owner, Connection *conn);

protected:
    // A query of this module on the shared connection, closed, with its stored SQL.
    DataSet *query(const char *name, const QString &sql, LockType lock = LockType::BatchOptimistic);
    Connection *conn_;
};

class Tcache : public DataModule {
public:
    explicit Tcache(QObject *owner);
    Connection *conn;
    DataSet *temp, *cur, *sen, *sgn, *com, *dep, *emp, *uni, *glo, *stk, *bnk, *pas_d, *pro, *mak, *dismenu, *nut,
        *pds, *cus, *mou;
};

class Tm0 : public DataModule {
public:
    explicit Tm0(QObject *owner);
    DataSet *pds, *stock, *stk, *cus, *com, *emp, *mak, *uni, *dep, *sen, *cur, *glo, *mou, *pas_d, *pro, *process,
        *pas_m, *rpt_cust, *fun, *bom, *bom_d, *fact, *menu, *nut, *emp1, *sem_d;
};

class Tm1 : public DataModule {
public:
    explicit Tm1(QObject *owner);
    DataSet *qto_m, *ord_m, *ord_d, *plus_m, *plus_d, *ned_m, *ned_d, *pur_m, *pur_d, *pre_m, *pre_d, *paigong_m,
        *paigong_d, *paigong_include, *process, *i_i_m, *i_i_d, *o_i_m, *o_i_d, *i_o_m, *i_o_d, *inv_m, *inv_d, *ioi_m,
        *ioi_d, *p_i_m, *p_i_d, *p_o_m, *p_o_d, *sta_m, *sta_d, *was;
};

class Tm2 : public DataModule {
public:
    explicit Tm2(QObject *owner);
    DataSet *bnk;
};

class Tm3 : public DataModule {
public:
    explicit Tm3(QObject *owner) : DataModule(owner, nullptr) {}
};

class Tm5 : public DataModule {
public:
    explicit Tm5(QObject *owner) : DataModule(owner, nullptr) {}
};

extern Tcache *cache;
extern Tm0 *m0;
extern Tm1 *m1;
extern Tm2 *m2;
extern Tm3 *m3;
extern Tm5 *m5;

// Creates the six modules in their order; they belong to `owner`.
void CreateDataModules(QObject *owner);
void DestroyDataModules();
