#pragma once
// The master-data windows the menu opens, registered by class name.
void RegisterMasterWindows();
