#include "sales_windows.h"

#include <windows.h>
#include "ord_unit.h"
#include "qto_unit.h"

void RegisterSalesWindows()
{
    RegisterChild<Tqto>(qto);
    RegisterChild<Tord>(ord);
}
