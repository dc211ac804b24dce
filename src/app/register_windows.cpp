// The windows the menu opens, registered by class name.

#include <windows.h>

void RegisterWindows()
{
}
