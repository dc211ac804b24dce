#pragma once
// The settings of a document window: what differs between the windows that share
// the document frames (add, copy, modify, delete, search, cancel, save, approve,
// withdraw, the conversions b1-b4 and print). The frames read nothing else, so a
// window is its settings plus the hooks of TdocForm.

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <ui/messages.h>

#include <array>
#include <functional>

class DataSet;
class Report;
class ReportDataLink;

// How a required value is found missing.
enum class RequiredTest {
    EmptyText,    // the field's text is empty
    NullNumber,   // the number is null
    ZeroNumber,   // the number is null or 0
    EmptyDate,    // the date's text is empty
    BoxText,      // the text the bound box shows is empty (or blanks)
};

// One required value, tested in the window's order by the save.
struct RequiredField {
    QString field;                // "cus_id"
    QString message;              // "客户代号一定要输入!!"
    RequiredTest test = RequiredTest::EmptyText;
    bool line = false;            // on the current line (the grid cursor's) instead of the header
    QWidget *box = nullptr;       // RequiredTest::BoxText: the box bound to the field
};

// A code checked against a table every time it is assigned (also by the program,
// also when emptied): a warning box and the silent abort on refusal.
struct CodeCheck {
    QString field;                // "cus_id"
    QString keyTemplate;          // key_CUS
    bool refuseWhenExists = false;  // the key of the document itself: refused when a row exists
    QString message;              // "客户代号不存在!!"
    bool line = false;            // a field of the lines
    bool plainBox = false;        // the refusal in a plain box instead of a warning
};

// The lines grid's ellipsis button on a column opens a lookup into a line field
// (in modes a, c, m only).
struct GridLookup {
    QString column;               // the grid column the button belongs to: "pds_id", "uni_name"
    QString key;                  // the lookup window: "pds", "uni"; empty: the date dialog
    QString field;                // the line field that receives the code: "pds_id", "uni_id"
    QString filter = QString();   // OtherMsg.FindFilter for this lookup ("pds": made products only)
    // The button's own work instead of a lookup (lines pulled from another document,
    // a lookup followed by what it brings along); key and field are then not used.
    std::function<void()> action = nullptr;
};

// A conversion's precheck that failed: its box (text, icon, buttons), then the
// conversion stops. An empty text: every precheck passed.
struct PrecheckFailure {
    PrecheckFailure() = default;
    PrecheckFailure(const QString &t, MsgType ty = MsgType::Warning, MsgButtons b = mbOK) : text(t), type(ty), buttons(b) {}
    QString text;
    MsgType type = MsgType::Warning;
    MsgButtons buttons = mbOK;
};

// A conversion button: the source's counter, the number dialog, the build step,
// then the source's raised counter and the target written in one transaction. The
// counter is written first: a workstation that converted the same source meanwhile
// has raised it, so this one is refused before it writes anything.
struct Conversion {
    QString caption;              // "出货"; empty: the button is not shown
    bool hidden = false;          // a captioned button kept out of sight
    QString counterField;         // "i_o"; empty: the build step raises a counter of its own
    int counterWidth = 0;         // characters the counter keeps ("9" + 1 keeps "1" of "10"); 0: the column's
    QString emptyCount;           // what the number dialog shows as the count while the counter is empty
    bool askRepeated = false;     // a counter already set asks before converting again
    bool autoNumber = false;      // the number dialog proposes no number
    bool waitWindow = false;      // the please-wait window during the prechecks
    QString failureText;          // "主机转出货失败 !!"
    // Checks before the number dialog: the first that fails (shown after the
    // please-wait window is closed; a plain text shows in a warning box), empty when all pass.
    std::function<PrecheckFailure()> prechecks;
    // Builds the target without writing it; returns the sets to write, in order, after
    // the source header. Without it the button shows the number dialog as its
    // conversion would, and nothing more (a conversion whose building is not in place).
    std::function<QVector<DataSet *>()> build;
    // What the build step made outside any set, written inside the conversion's
    // transaction after the counter and the sets (nothing when empty).
    std::function<void()> writeAlso;
};

// What the print button does.
struct DocumentPrint {
    bool offered = true;          // false: the button sets mode "p" and opens its menu (its layouts), if any
    int reportNumber = 1;
    Report *report = nullptr;
    ReportDataLink *link = nullptr;  // the header's report data
};

struct DocumentFrame {
    DataSet *header = nullptr;
    DataSet *lines = nullptr;
    QVector<DataSet *> moreLines;           // further line sets written with the lines (the _D1 sets)
    QString funCode;                        // "303"
    QString keyField;                       // "ord_m_id"
    QString dateField;                      // "ord_m_time": prefix of new numbers
    QString headerTemplate;                 // sel_ORD_M
    QString linesTemplate;                  // sel_ORD_D
    QString numberTemplate;                 // like_ORD_M
    QWidget *keyBox = nullptr;              // the focus after Add
    bool dateToday = true;                  // Add dates the document today

    QVector<RequiredField> required;        // in the save's order
    bool requiredPlain = false;             // a missing value is told in a plain box, not a warning
    QVector<CodeCheck> checks;
    // Header columns the lines repeat. A changed key copies the key and all of
    // them into every line, a changed column itself; a line whose product changes
    // receives the key and all of them.
    QStringList repeated;                   // {"ord_m_time", "cus_id"}
    // A line whose product is entered receives the key (and the repeated columns)
    // even when no header column is repeated: lines read by the key are saved with it.
    bool lineTakesKey = false;
    QString lineProduct = QStringLiteral("pds_id");
    QVector<GridLookup> gridLookups;

    // Copy: declared fields a..b of the header, c..d of the lines; -1: no copy of its own.
    int copyHeaderFirst = -1, copyHeaderLast = -1, copyLinesFirst = -1, copyLinesLast = -1;
    // Or by name, in this order (when given): every value assigned, an empty one too,
    // so a copied code no longer on file (or empty) stops the copy at its check.
    QStringList copyHeaderColumns, copyLinesColumns;
    bool copyOffered = true;                // false: the copy button is hidden

    QString deleteQuestion = QStringLiteral("是否确定要删除这笔资料？");
    QString deleteFailure = QStringLiteral("主机删除失败 !!");
    bool deleteFailureCancelsLines = false; // a failed delete drops the lines' pending changes too
    bool deleteLinesFirst = true;           // the order the delete writes its sets
    // Run with the document's key inside the delete's transaction, after the line
    // sets: rows of the document no set holds loaded (empty: none).
    QString deleteStatement;
    // Run inside the save's transaction, after the sets and with the document's key
    // set: rows of the document no set holds loaded (nothing when empty).
    std::function<void()> saveAlso;
    QString saveFailure = QStringLiteral("主机存档失败 !!");
    QString approveFailure = QStringLiteral("主机核准失败 !!");
    QString withdrawFailure = QStringLiteral("主机取消失败 !!");
    bool headerFirstOnCancel = false;       // which pending changes go first on cancel

    // Approval: every line, first to last, gets the window's line posting, and its
    // own "post" when linesPost; the lines are then written with the postings.
    bool postEveryLine = false;
    bool linesPost = false;

    std::array<Conversion, 4> conversions;  // b1..b4
    DocumentPrint print;
};
