/*
 * Registers every sales and production document window class with its global pointer.
 * RegisterSalesWindows must run before the menu opens any of them.
 */
#include "sales_windows.h"

#include <windows.h>
#include "ned_unit.h"
#include "ord_unit.h"
#include "paigong_unit.h"
#include "plus_unit.h"
#include "pre_unit.h"
#include "pur_unit.h"
#include "qto_unit.h"
#include "track_ord_unit.h"

void RegisterSalesWindows()
{
    RegisterChild<Tqto>(qto);
    RegisterChild<Tord>(ord);
    RegisterChild<Tplus>(plus);
    RegisterChild<Tned>(ned);
    RegisterChild<Tpur>(pur);
    RegisterChild<Tpre>(pre);
    RegisterChild<Tpaigong>(paigong);
    RegisterChild<Ttrack_ord>(track_ord);
}
