// The windows the menu opens, registered by class name.

#include <create_db_unit.h>
#include <dxchart_unit.h>
#include <master_windows.h>
#include <pas_unit.h>
#include <query_unit.h>
#include <rp_query_unit.h>
#include <supquery.h>
#include <stock_windows.h>
#include <sales_windows.h>
#include <windows.h>

// Registers one child window and one modal window directly, then leaves the rest to each area's
// own registration call; main runs this once the data modules exist and before the login dialog.
void RegisterWindows()
{
    RegisterChild<Tpas>(pas);
    RegisterModal<Tcreate_db_f>(create_db_f);
    RegisterMasterWindows();
    RegisterSalesWindows();
    RegisterDesktopDesigner();
    RegisterQueryWindows();
    RegisterReportWindows();
    RegisterSupQuery();
    RegisterStockWindows();
}
