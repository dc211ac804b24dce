// The generations broken at each statement: an order's or a merge's requirement and
// work dispatches, a requirement's purchase orders and material issues.

#include "fault_fixture.h"

#include <ned_unit.h>
#include <ord_unit.h>
#include <plus_unit.h>

namespace {

// P is made of A (bought from M1, 2 each, steps 1 and 2 in D1) and B (made, 1 each,
// step 1 in D2); B is made of C (bought, 3 each, step 1 in D2).
const char *const bills =
    "INSERT INTO DEP (dep_id, dep_name) VALUES ('D2', '装配车间');"
    "INSERT INTO PROCESS (process_id, process_name) VALUES ('PR2', '组装');"
    "INSERT INTO PROCESS (process_id, process_name) VALUES ('PR3', '成型');"
    "INSERT INTO UNI (uni_id, name1) VALUES ('KG', '公斤');"
    "INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, mak_id) VALUES ('P', '水壶', 'PCS', '制', NULL);"
    "INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, mak_id) VALUES ('A', '壶身', 'PCS', '购', 'M1');"
    "INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, mak_id) VALUES ('B', '壶盖', 'PCS', '制', NULL);"
    "INSERT INTO PDS (pds_id, pds_name, uni_id, pur_mak, mak_id) VALUES ('C', '钢板', 'KG', '购', 'M1');"
    "INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('P', 'A', 2, 'PCS');"
    "INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('P', 'B', 1, 'PCS');"
    "INSERT INTO BOM (bom_id, pds_id, qty, uni_id) VALUES ('B', 'C', 3, 'KG');"
    "INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES ('P', 'A', 1, 'PR1', '冲压', 'D1', '冲出壶身', 1.5);"
    "INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES ('P', 'A', 2, 'PR2', '组装', 'D1', '装把手', 2);"
    "INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES ('P', 'B', 1, 'PR3', '成型', 'D2', '压盖', 0.5);"
    "INSERT INTO BOM_D (pds_id, bom_id, sort, process_id, process_name, dep_id, memo, price) VALUES ('B', 'C', 1, 'PR1', '冲压', 'D2', '下料', 0.25)";

// The same, with an approved order O1 of 10 P.
const char *const billsAndOrder =
    "INSERT INTO ORD_M (ord_m_id, ord_m_time, cus_id, emp_id, cur_id, post) VALUES ('O1', '2024-03-10 00:00:00', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, price, cus_id, ord_d_time, shengyu_qty, i_o_qty, post) "
    "VALUES ('O1', 'P', '水壶', 'PCS', 10, 1, 'C1', '2024-04-01 00:00:00', 10, 0, '1')";

// An approved requirement N1 of order O1: 100 A and 30 C, found by a search.
const char *const requirement =
    "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, post) VALUES ('O1', 'C1', 'E1', '1');"
    "INSERT INTO NED_M (ned_m_id, ord_m_id, cur_id, emp_id, remark, post, ned_m_time) VALUES ('N1', 'O1', 'RMB', 'E1', '急料', '1', '2024-03-15 00:00:00');"
    "INSERT INTO NED_D (ned_m_id, pds_id, mak_id, uni_id, ned_d_time, qty_st, qty, iou_qty, shengyu_qty) "
    "VALUES ('N1', 'A', 'M1', 'PCS', '2024-04-01 00:00:00', 100, 100, 0, 100);"
    "INSERT INTO NED_D (ned_m_id, pds_id, mak_id, uni_id, ned_d_time, qty_st, qty, iou_qty, shengyu_qty) "
    "VALUES ('N1', 'C', 'M1', 'KG', '2024-04-01 00:00:00', 30, 30, 0, 30);"
    "INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('A', 'L1', '2024', 40);"
    "INSERT INTO STOCK (pds_id, stk_id, yy, first_qty) VALUES ('C', 'L1', '2024', 10);"
    "INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, sort, dep_id) VALUES ('W1', 'O1', 'A', 1, 'D1');"
    "INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, sort, dep_id) VALUES ('W2', 'O1', 'C', 1, 'D2')";

void rows(FaultTest &f, const char *sql)
{
    for (const QString &r : QString::fromUtf8(sql).split(QLatin1Char(';'), Qt::SkipEmptyParts)) f.runInDb(r);
}

std::function<void(FaultTest &)> press(int button)
{
    return [button](FaultTest &f) {
        f.confirmNumber();
        QPushButton *buttons[] = {f.w->b1, f.w->b2, f.w->b3, f.w->b4};
        buttons[button - 1]->click();
    };
}

// An order of 10 P saved and approved in its window.
void approvedOrder(FaultTest &f)
{
    rows(f, bills);
    f.open<Tord>();
    f.newDocument({{"cus_id", "C1"}, {"emp_id", "E1"}, {"cur_id", "RMB"}},
                  {{"pds_id", "P"}, {"uni_id", "PCS"}, {"qty", "10"}, {"price", "1"}, {"ord_d_time", "2024-04-01"}});
    f.saveUnbroken();
    f.w->post_b->click();
}

// A merge of order O1 saved and approved in its window.
void approvedMerge(FaultTest &f)
{
    rows(f, bills);
    rows(f, billsAndOrder);
    f.open<Tplus>();
    f.newDocument({{"emp_id", "E1"}}, {{"ord_m_id", "O1"}, {"pds_id", "P"}, {"uni_id", "PCS"}, {"qty", "10"}, {"plus_d_time", "2024-04-01"}});
    f.saveUnbroken();
    f.w->post_b->click();
}

void storedRequirement(FaultTest &f)
{
    rows(f, requirement);
    f.open<Tned>();
    f.find(QStringLiteral("N1"));
}

QVector<FaultCase> cases()
{
    return {
        {"Tord_ToRequirement", approvedOrder, press(2), text("主机转需求失败 !!")},
        {"Tord_ToDispatch", approvedOrder, press(3), text("主机转派工失败 !!")},
        {"Tplus_ToRequirement", approvedMerge, press(2), text("主机转需求失败 !!")},
        {"Tplus_ToDispatch", approvedMerge, press(3), text("主机转派工失败 !!")},
        {"Tned_ToPurchase", storedRequirement, press(2), text("主机转采购失败 !!")},
        {"Tned_ToIssue", storedRequirement, press(3), text("主机转发料失败 !!")},
    };
}

QX_FAULT_CASES(Generations, cases());

} // namespace
