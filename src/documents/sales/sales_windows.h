#pragma once
// The sales and production document windows the menu opens, registered by class name.
void RegisterSalesWindows();
