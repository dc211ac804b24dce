// The stock documents broken at each statement: the goods receipt, the receiving
// return, the opening stock, the shipment, the invoice and the customer return
// through their whole life, and the conversions between them.

#include "fault_fixture.h"

#include <i_i_unit.h>
#include <i_o_unit.h>
#include <inv_unit.h>
#include <ioi_unit.h>
#include <o_i_unit.h>
#include <stk_open_unit.h>

namespace {

// An approved order O1 of 5 P1 at 3 for C1 with shengyu_qty 5 and i_o_qty 0, which the Ti_o line
// names through ord_m_id.
const char *const anOrder =
    "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, cur_id, post) VALUES ('O1', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, price, cus_id, ord_d_time, shengyu_qty, i_o_qty, post) "
    "VALUES ('O1', 'P1', '螺丝', 'PCS', 5, 3, 'C1', '2024-04-01 00:00:00', 5, 0, '1')";

// An approved order and an approved shipment S1 for C1, the rows Tinv and Tioi are opened on.
const char *const shipped =
    "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, cur_id, post) VALUES ('O1', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO I_O_M (i_o_m_id, cus_id, emp_id, cur_id, post) VALUES ('S1', 'C1', 'E1', 'RMB', '1')";

QVector<FaultCase> cases()
{
    QVector<FaultCase> out;
    // Each entry gives the window, its opener, header and line values and a line value to change.
    // Ti_i and Ti_o also list conversions, each with a number passed on and the message the broken
    // step must show. Only Ti_o opens on anOrder, since its line names O1.
    const DocLife windows[] = {
        {"Ti_i", opens<Ti_i>(), {{"mak_id", "M1"}, {"emp_id", "E1"}},
         {{"pds_id", "P1"}, {"stk_id", "L1"}, {"show_qty", "5"}, {"qty", "2"}, {"was_qty", "1"}, {"back_qty", "2"}}, {"qty", "3"},
         nullptr, true, {{"ToWaste", 3, "主机转废品失败 !!"}, {"ToReturn", 4, "主机转退货失败 !!"}}},
        {"To_i", opens<To_i>(), {{"mak_id", "M1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"qty", "2"}}, {"qty", "3"}},
        {"Tstk_open", opens<Tstk_open>(), {{"stk1_id", "E1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"stk_id", "L1"}, {"qty", "2"}}, {"qty", "3"}},
        {"Ti_o", opens<Ti_o>(anOrder), {{"cus_id", "C1"}, {"emp_id", "E1"}, {"style", "转发"}},
         {{"ord_m_id", "O1"}, {"pds_id", "P1"}, {"ord_d_time", "2024-04-01"}, {"stk_id", "L1"}, {"show_qty", "5"}, {"qty", "2"}}, {"qty", "3"},
         nullptr, true, {{"ToInvoice", 4, "主机转发票失败 !!"}}},
        {"Tinv", opens<Tinv>(shipped), {{"cus_id", "C1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"qty", "2"}, {"price", "3"}}, {"qty", "3"}},
        {"Tioi", opens<Tioi>(shipped), {{"cur_id", "RMB"}, {"emp_id", "E1"}},
         {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"ioi_d_qty", "2"}, {"appen", "是"}}, {"ioi_d_qty", "3"}},
    };
    // lifeCases expands each window into its cases, in table order.
    for (const DocLife &d : windows) out += lifeCases(d);
    return out;
}

// All of the cases run under the Stock name.
QX_FAULT_CASES(Stock, cases());

} // namespace
