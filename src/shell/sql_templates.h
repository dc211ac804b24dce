#pragma once
// The SQL template catalogue, one file per subsystem under sql/: every statement
// the windows read, as format strings filled by Format.

#include "sql/shell.h"
#include "sql/master.h"
#include "sql/sales.h"
#include "sql/stock.h"
#include "sql/reports.h"
