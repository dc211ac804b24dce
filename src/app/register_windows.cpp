// The windows the menu opens, registered by class name.

#include <windows.h>
#include <dxchart_unit.h>
#include <create_db_unit.h>
#include <pas_unit.h>
#include <pds_unit.h>
#include <menu_unit.h>
#include <nutpuery_unit.h>

void RegisterWindows()
{
    RegisterChild<Tpas>(pas);
    RegisterModal<Tcreate_db_f>(create_db_f);
    RegisterChild<Tpds>(pds);
    RegisterChild<Tmenu>(menu);
    RegisterChild<Tnutpuery>(nutpuery);
    RegisterDesktopDesigner();
}
