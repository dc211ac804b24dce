/*
 * Hands each stock, shipping and finance window class to RegisterChild together with its global
 * pointer, so the program can open every window listed here; RegisterStockWindows is the only
 * function.
 */
#include "stock_windows.h"

#include <windows.h>
#include "i_o_unit.h"
#include "inv_unit.h"
#include "ioi_unit.h"
#include "i_i_unit.h"
#include "o_i_unit.h"
#include "stk_open_unit.h"
#include "settle_unit.h"
#include "safe_unit.h"
#include "sta_unit.h"
#include "p_i_unit.h"
#include "p_o_unit.h"
#include "wag_unit.h"
#include "sem_unit.h"

void RegisterStockWindows()
{
    RegisterChild<Ti_o>(i_o);
    RegisterChild<Tinv>(inv);
    RegisterChild<Tioi>(ioi);
    RegisterChild<Ti_i>(i_i);
    RegisterChild<To_i>(o_i);
    RegisterChild<Tstk_open>(stk_open);
    RegisterChild<Tar>(ar);
    RegisterChild<Tap>(ap);
    RegisterChild<Tsafe>(safe);
    RegisterChild<Tsta>(sta);
    RegisterChild<Tp_i>(p_i);
    RegisterChild<Tp_o>(p_o);
    RegisterChild<Twag>(wag);
    RegisterChild<Tsem>(sem);
}
