#pragma once
// The frame every document window of receiving, stock, shipping and finance shares:
// the document base with this subsystem's values. A window names itself and gets
// its function code, caption, header and lines queries, templates, numbering, the
// texts of its delete, save, approval and withdrawal, its conversion buttons and
// its print; it then adds only its own fields, pages, checks and postings.

#include <doc_form.h>

class Report;
class ReportDataLink;

// A conversion button of a window: which button, its caption, the header's counter
// and the failure text.
struct StockConversionValues {
    int button = 0;                 // 1..4; 0: none
    const char *caption = nullptr;
    const char *counter = nullptr;
    const char *failure = nullptr;
};

// The values that differ between the windows of the frame.
struct StockWindowValues {
    const char *className;          // "Ti_o"
    const char *funCode;            // "353"
    const char *caption;            // "出货单据"
    const char *header;             // "i_o_m": query name; the table is its upper case
    const char *lines;              // "i_o_d"
    const QString *headerTemplate;  // sel_I_O_M
    const QString *linesTemplate;   // sel_I_O_D; nullptr: the window re-reads its lines itself
    const QString *numberTemplate;  // like_I_O_M
    int reportNumber;               // 0: the print button only sets mode "p"
    const char *deleteQuestion;
    const char *deleteFailure;
    const char *approveFailure;
    const char *withdrawFailure;
    StockConversionValues conversions[2];
};

// The values of the window class; throws when the class is not one of the frame's.
const StockWindowValues &StockWindow(const QString &className);
// Every window of the frame, in the order of the menu's functions.
const QVector<StockWindowValues> &StockWindows();

class TstockDoc : public TdocForm {
    Q_OBJECT
public:
    TstockDoc(QWidget *owner, const QString &className);
    ~TstockDoc() override;

    const StockWindowValues &values;
    DataSet *header;                // the window's header query (i_o_m, inv_m ...)
    DataSet *lines;                 // its lines query
    // The window's print: its report and the data it reads.
    Report *report = nullptr;
    ReportDataLink *headerLink = nullptr, *linesLink = nullptr, *customerLink = nullptr, *companyLink = nullptr;

protected:
    // A lookup field of the header or lines on one of the cached code lists.
    static Field *Named(DataSet *ds, const QString &name, const QString &label, const QString &key, DataSet *source,
                        const QString &sourceKey, const QString &result);
    // Fields a query declares: name, label and, for numbers, the display format.
    struct Declared {
        const char *name;
        const char *label;
        const char *format = nullptr;
    };
    static void Declare(DataSet *ds, std::initializer_list<Declared> fields);
    // The header's date box with its "..." button (the date dialog) beside it, in one row.
    QWidget *DateRow(QWidget *parent, const QString &field, DbEdit *&edit, QPushButton *&button);
    // A header edit whose double click opens the lookup window for `key` (modes a, c, m).
    DbEdit *LookupEdit(QWidget *parent, const QString &field, const QString &key);
    // The grid's columns, titled from the declared labels; the lines are typed into it.
    // The titles of the columns in `fuchsia` (the quantities the program keeps) are
    // drawn in fuchsia.
    void LinesColumns(const QVector<DataSetModel::Column> &cols, const QStringList &fuchsia = {});
    // The lower page "产品描述": the current line's description in a memo, and where
    // `boxField` is given that line field in a box labelled "产品描述" above it.
    DbMemo *DescriptionPage(const QString &boxField = QString());
    // The print: the window's report over the header and the lines.
    void SetUpPrint(const QString &layout);
    // A warning box with one Yes button (a link row another document lost) that lets the
    // operation go on.
    static void LostLink(const QString &text);
    // A product rounded to four places, halves to even; null counts as 0. A float
    // factor (a quantity of six places) is taken whole, not cut to four first.
    static Decimal Times(const Field *a, const Field *b);
    // A whole number kept as text (a day); the integer conversion's error when the
    // text is none, naming the box by its label.
    static int WholeNumber(const QString &text, const QString &label);
    // The date of a year, month and day kept as texts; the date conversion's error
    // when there is no such day ("2024/04/31").
    static QDate DateOfParts(const QString &year, const QString &month, const QString &day);
    // Every line, first to last: the text of the first empty field (in the order
    // given) of the first line that has one; empty when none. The lines' cursor
    // stays where it was.
    QString LineWithout(const QVector<QPair<QString, QString>> &fieldsAndTexts);
    // A conversion made once only: refused (warning) when the header's counter is set,
    // and (information, `nothing`) when no line has a quantity in `quantity`; both
    // close the please-wait window first and stop by the silent abort.
    QString OnceOnlyPrecheck(const char *counter, const char *quantity, const QString &nothing);

    QVector<LookupBox> lookupBoxes;
};
