// The sales and planning documents broken at each statement: the quotation, order,
// merge, work dispatch, requirement, purchase order and material issue through their
// whole life, and the conversions between them.

#include "fault_fixture.h"

#include <ned_unit.h>
#include <ord_unit.h>
#include <paigong_unit.h>
#include <plus_unit.h>
#include <pre_unit.h>
#include <pur_unit.h>
#include <qto_unit.h>

namespace {

// An order O1 of 2 P1 for C1, approved.
const char *const anOrder =
    "INSERT INTO ORD_M (ord_m_id, ord_m_time, cus_id, emp_id, cur_id, post) VALUES ('O1', '2024-03-10 00:00:00', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, price, cus_id, ord_d_time, shengyu_qty, i_o_qty, post) "
    "VALUES ('O1', 'P1', '螺丝', 'PCS', 2, 3, 'C1', '2024-04-01 00:00:00', 2, 0, '1')";

QVector<FaultCase> cases()
{
    QVector<FaultCase> out;
    const DocLife windows[] = {
        {"Tqto", opens<Tqto>(), {{"cus_id", "C1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty", "2"}}, {"qty", "3"},
         nullptr, true, {{"ToOrder", 2, "主机转订单失败 !!"}}},
        {"Tord", opens<Tord>(), {{"cus_id", "C1"}, {"emp_id", "E1"}, {"cur_id", "RMB"}},
         {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty", "2"}, {"price", "3"}, {"ord_d_time", "2024-03-20"}}, {"qty", "3"},
         nullptr, true, {{"ToShipment", 4, "主机转出货失败 !!"}}},
        {"Tplus", opens<Tplus>(anOrder), {{"emp_id", "E1"}}, {{"ord_m_id", "O1"}}, {"qty", "3"}},
        {"Tpaigong", opens<Tpaigong>(anOrder), {{"ord_m_id", "O1"}, {"emp_id", "E1"}, {"dep_id", "D1"}},
         {{"ord_m_id", "O1"}, {"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty", "2"}, {"pur_d_time", "2024-03-20"}, {"pro_id", "PR1"}}, {"qty", "3"},
         nullptr, true, {{"ToReceipt", 2, "主机转验收失败 !!"}}},
        {"Tned", opens<Tned>(), {{"emp_id", "E1"}}, {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty", "2"}}, {"qty", "3"}},
        {"Tpur", opens<Tpur>(), {{"cur_id", "RMB"}, {"mak_id", "M1"}, {"emp_id", "E1"}},
         {{"pds_id", "P1"}, {"pur_d_time", "2024-03-20"}, {"uni_id", "PCS"}, {"qty", "2"}}, {"qty", "3"},
         nullptr, true, {{"ToReceipt", 1, "主机转验收失败 !!"}}},
        {"Tpre", opens<Tpre>(), {{"emp_id", "E1"}}, {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty_st", "1"}, {"qty", "2"}}, {"qty", "3"}},
    };
    for (const DocLife &d : windows) out += lifeCases(d);
    // a dispatch's include rows and production records go before its delete's transaction
    for (FaultCase &c : out)
        if (QByteArray(c.name) == "Tpaigong_Delete") c.writtenBefore = {QStringLiteral("PAIGONG_INCLUDE"), QStringLiteral("FACT")};
    return out;
}

QX_FAULT_CASES(Sales, cases());

} // namespace
