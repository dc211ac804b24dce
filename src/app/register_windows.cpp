// The windows the menu opens, registered by class name.

#include <windows.h>
#include <dxchart_unit.h>
#include <create_db_unit.h>
#include <pas_unit.h>

void RegisterWindows()
{
    RegisterChild<Tpas>(pas);
    RegisterModal<Tcreate_db_f>(create_db_f);
    RegisterDesktopDesigner();
}
