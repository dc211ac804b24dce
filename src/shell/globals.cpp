/*
 * Defines the one shared instance of each program-wide record, and the key value that matches no
 * row.
 */
#include "globals.h"

TAppMsg AppMsg;
TotherMsg OtherMsg;
TreportMSG ReportMsg;
const QString NoKey = QStringLiteral("@#$%");
