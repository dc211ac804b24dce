/*
 * Passes each of the sixteen master-data window classes, with its global QPointer, to
 * RegisterChild. The included headers supply those classes and pointers.
 */
#include "master_windows.h"

#include <windows.h>
#include "com_unit.h"
#include "cur_unit.h"
#include "cus_unit.h"
#include "dep_unit.h"
#include "emp_unit.h"
#include "glo_unit.h"
#include "mak_unit.h"
#include "menu_unit.h"
#include "mou_unit.h"
#include "nutpuery_unit.h"
#include "nutrition_unit.h"
#include "pds_unit.h"
#include "pro_unit.h"
#include "sen_unit.h"
#include "stk_unit.h"
#include "uni_unit.h"

void RegisterMasterWindows()
{
    // Each call pairs a window class with the global pointer declared in its header.
    RegisterChild<Tuni>(uni);
    RegisterChild<Tdep>(dep);
    RegisterChild<Tglo>(glo);
    RegisterChild<Tsen>(sen);
    RegisterChild<Tstk>(stk);
    RegisterChild<Tpro>(pro);
    RegisterChild<Tmou>(mou);
    RegisterChild<Tnutrition>(nutrition);
    RegisterChild<Tcom>(com);
    RegisterChild<Tcur>(cur);
    RegisterChild<Temp>(emp);
    RegisterChild<Tcus>(cus);
    RegisterChild<Tmak>(mak);
    RegisterChild<Tpds>(pds);
    RegisterChild<Tmenu>(menu);
    RegisterChild<Tnutpuery>(nutpuery);
}
