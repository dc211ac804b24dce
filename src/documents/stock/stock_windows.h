#pragma once
// The receiving, stock, shipping and finance windows the menu opens, registered by class name.
void RegisterStockWindows();
