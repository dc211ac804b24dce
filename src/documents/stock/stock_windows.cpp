#include "stock_windows.h"

#include <windows.h>
#include "i_o_unit.h"
#include "inv_unit.h"
#include "ioi_unit.h"

void RegisterStockWindows()
{
    RegisterChild<Ti_o>(i_o);
    RegisterChild<Tinv>(inv);
    RegisterChild<Tioi>(ioi);
}
