#pragma once
// The search window over a query, the lookup dispatcher that copies a chosen code
// back into the control or field that asked for it.

#include <ui/dbcontrols.h>
#include <ui/form.h>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QToolButton;

class Tfind : public Form {
    Q_OBJECT
public:
    explicit Tfind(QWidget *owner = nullptr);
    QWidget *Panel1, *Panel2;
    QToolButton *clear, *go, *print, *exit;
    QLabel *Label1, *Label2;
    QComboBox *ComboBox, *ComboBox1;
    QLineEdit *Edit;
    DataSource *DS;
    DbGrid *DBGrid;
    QString KeyFields;
    DataSet *QuerySet = nullptr;
    bool Flag1 = false, Flag2 = false;

    void clearClick();
    void goClick();
    void printClick();
    void exitClick();
    void DBGridDblClick();
    void DBGridTitleClick(Field *field);
    // A set that was closed when the window showed and that no search opened is
    // closed again, on the statement it had.
    void closeUnsearched();
    // Back to what a new window shows: no set listed (so the list keeps no columns,
    // scrolling or current cell of the last search), the value box empty with nothing
    // to take back, "类似" chosen, the designed size.
    void reset();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;

private:
    bool layoutOnly_ = false;   // QuerySet holds no row yet, only its fields
    QString sqlBefore_;
};

extern QPointer<Tfind> find;

// The search window, built once and shown again for every search (a search opened
// from within one gets a window of its own), set back each time to what a new one shows.
void ShowFind(DataSet *query, const QString &keyFields, bool flag1, bool flag2);
// The lookup: target is a QLineEdit, a DbEdit or a Field.
void OpenWindow(const QString &key, QLineEdit *target);
void OpenWindow(const QString &key, Field *target);
// The query a lookup key names, and the field copied back; nullptr for an unknown key.
DataSet *LookupQuery(const QString &key, QString *keyField);
// Every key a lookup can be opened with.
QStringList LookupKeys();
// The ad-hoc query builder the search window's hidden button would open.
using SupQueryHandler = std::function<void(DataSet *, const QString &, const QString &)>;
void SetSupQuery(SupQueryHandler handler);
