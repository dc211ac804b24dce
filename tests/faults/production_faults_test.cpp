// The production and finance documents broken at each statement: the daily report,
// the inspection, the production return, both settlements, the pay sheet and the
// piece-work sheet through their whole life, and the conversions between them.

#include "fault_fixture.h"

#include <p_i_unit.h>
#include <p_o_unit.h>
#include <sem_unit.h>
#include <settle_unit.h>
#include <sta_unit.h>
#include <wag_unit.h>

namespace {

// The rows each window is opened on: an approved order O1 with one line of 2 P1 for C1, an
// approved shipment S1 and an approved receipt R1, which the lines below name through ord_m_id,
// i_o_m_id and i_i_m_id.
const char *const documents =
    "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, cur_id, post) VALUES ('O1', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO ORD_D (ord_m_id, pds_id, uni_id, qty, cus_id) VALUES ('O1', 'P1', 'PCS', 2, 'C1');"
    "INSERT INTO I_O_M (i_o_m_id, cus_id, emp_id, cur_id, post) VALUES ('S1', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO I_I_M (i_i_m_id, mak_id, emp_id, post) VALUES ('R1', 'M1', 'E1', '1')";

QVector<FaultCase> cases()
{
    QVector<FaultCase> out;
    // Each entry gives the window's name, how it is opened on these rows, its header values, one
    // line's values and a line value to change. Tsta and Tp_i also list conversions, each with a
    // number passed on and the exact message the broken step must show.
    const DocLife windows[] = {
        {"Tsta", opens<Tsta>(documents), {}, {{"pds_id", "P1"}, {"stk_id", "L1"}, {"sta_d_qty", "2"}}, {"sta_d_qty", "3"},
         nullptr, true, {{"ToInspection", 4, "主机转检验失败 !!"}}},
        {"Tp_i", opens<Tp_i>(documents), {{"emp_id", "E1"}, {"dep_id", "D1"}},
         {{"ord_m_id", "O1"}, {"pds_id", "P1"}, {"stk_id", "L1"}, {"qty", "5"}, {"p_i_qty", "2"}, {"was_qty", "1"}}, {"p_i_qty", "1"},
         nullptr, true, {{"ToWaste", 3, "主机转废品失败 !!"}, {"ToReturn", 4, "主机转退回失败 !!"}}},
        {"Tp_o", opens<Tp_o>(documents), {{"emp_id", "E1"}, {"dep_id", "D1"}}, {{"pds_id", "P1"}, {"p_o_qty", "2"}}, {"p_o_qty", "3"}},
        {"Tar", opens<Tar>(documents), {{"cus_id", "C1"}, {"cur_id", "RMB"}, {"emp_id", "E1"}},
         {{"i_o_m_id", "S1"}, {"ord_m_id", "O1"}, {"amount", "5"}}, {"amount", "6"}},
        {"Tap", opens<Tap>(documents), {{"mak_id", "M1"}, {"cur_id", "RMB"}, {"emp_id", "E1"}},
         {{"i_i_m_id", "R1"}, {"ord_m_id", "O1"}, {"amount", "5"}}, {"amount", "6"}},
        {"Twag", opens<Twag>(documents), {{"cur_id", "RMB"}}, {{"emp_id", "E1"}}, {"prix", "5"}, nullptr, false},
        {"Tsem", opens<Tsem>(documents), {}, {{"sem_d_day", "7"}, {"emp_id", "E1"}, {"pds_id", "P1"}, {"kig", "1"}, {"qty", "1"}, {"price", "1"}},
         {"qty", "2"}},
    };
    // lifeCases expands each window into its cases, appended in table order so every window's
    // cases stay together.
    for (const DocLife &d : windows) out += lifeCases(d);
    return out;
}

// All of the cases run under the Production name.
QX_FAULT_CASES(Production, cases());

} // namespace
