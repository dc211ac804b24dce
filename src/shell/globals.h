#pragma once
// The program-wide records every window reads and writes directly.

#include <QChar>
#include <QString>

class DataSet;
class Report;
class ReportDataLink;

struct TAppMsg {
    QString BmpPath;        // AppPath + "bmp/": pictures and the chat animation
    QString AppPath;        // the program folder, with a trailing separator
    QString UserId;         // the logged-in user's code as typed at login
    QString EmpId;          // the employee the user is
    QString DbName;         // the set of books chosen at login
    QString SqlUser;        // server login ("veltaname")
    QString SqlPassword;    // its password ("password"); never shown or logged
    QString SqlServer;      // the server, or the data folder for the embedded engine ("source")
    QString SqlDriver;      // "sqlite" (the default) or "postgres" ("driver")
};

struct TotherMsg {
    QString SqlText;
    QString LastNo;
    QString SortOrder;          // " ASC" / " DESC", one for every grid of the program
    QString MsgText;
    QString EmpFilter;
    QString DocKey;
    QString FindFilter;
    QChar LookupChosen = QLatin1Char('N');
    QString TypedNumber;
    QString TransferCount;
    QChar NumberConfirmed = QLatin1Char('n');
    bool InternalEdit = false;
    bool AutoNumber = false;
    bool Starting = false;      // the start-up barrier: no connection while it is up
};

struct TreportMSG {
    QString PrintAll;           // "y" all records, "n" the current one
    class Report *Report = nullptr;     // the report object of the print in progress
    ReportDataLink *ReportDataSet = nullptr;  // its master data link
};

extern TAppMsg AppMsg;
extern TotherMsg OtherMsg;
extern TreportMSG ReportMsg;

// A key value that matches no row: a window re-opens its query with it to get an
// empty result with every column, to which it appends.
extern const QString NoKey;
