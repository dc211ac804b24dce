#pragma once
// The ad-hoc query builder: condition rows (field, operator, value, and/or,
// parentheses) appended to a caller's statement, run on a query of its own; group
// and sum rows that turn the run into a grouped statement; sort fields; named
// condition sets kept in a ".qry" file beside the program. Every line it adds to a
// statement carries a tag of twelve blanks, so a later opening can take it out again.

#include <ui/form.h>

#include <QMap>
#include <QPointer>
#include <QStringList>

class DataSet;
class DataSource;
class DbGrid;
class Field;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class TComboBoxQ;

// The named condition sets of one data set: an ini file in the Simplified Chinese code
// page, sections and keys kept in file order as the profile functions keep them.
class QryFile {
public:
    explicit QryFile(const QString &path);
    // "key=value" lines of a section, in file order; values without their outer blanks.
    QStringList section(const QString &name) const;
    void eraseSection(const QString &name);
    void write(const QString &section, const QString &key, const QString &value);
    void deleteKey(const QString &section, const QString &key);
    void flush() const;
    QString path() const { return path_; }

private:
    struct Section { QString name; QVector<QPair<QString, QString>> lines; };
    QString path_;
    QVector<Section> sections_;
};

// The sort-field dialog: every column of the caller with its direction, "正" or "反".
class TSelBrowField2 : public Form {
    Q_OBJECT
public:
    explicit TSelBrowField2(QWidget *owner = nullptr);
    QListWidget *ListBox1;
    QPushButton *BitBtn1, *BitBtn2;  // 確定, 取消
    QVector<Field *> items;          // the field of each list item
    void ListBox1DblClick();
};

class TSupQueryF : public Form {
    Q_OBJECT
public:
    explicit TSupQueryF(QWidget *owner = nullptr);
    ~TSupQueryF() override;

    // The rows of each kind, by number.
    struct CondRow {
        QWidget *panel;
        QCheckBox *LCheckbox, *RCheckbox, *YCheckbox;
        TComboBoxQ *field, *filter, *andOr;
        QLineEdit *cEdit;
    };
    struct GroupRow { QWidget *panel; TComboBoxQ *field; QLineEdit *cEdit; QCheckBox *YCheckbox; };
    struct SumRow { QWidget *panel; TComboBoxQ *field, *function; QLineEdit *cEdit; QCheckBox *YCheckbox; };

    QStackedWidget *Notebook1;
    QScrollArea *ScrollBox1, *ScrollBox2, *ScrollBox3;
    DbGrid *DBGrid1;
    DataSource *DataSource1;
    QListWidget *ListBox1;
    QWidget *Panel4;
    QPushButton *newButton, *saveButton, *deleteButton;  // 新增, 存档, 删除
    QToolButton *add, *find, *print, *ToolButton1;       // &A条件, &F查询, &P列印, &Q离开
    QRadioButton *RadioGroup1[2];
    QCheckBox *CheckBox1;                                // 限制范围
    QLabel *Label1;
    QLineEdit *OrdFields;
    QPushButton *BitBtn1;                                // 清
    QMenu *PopupMenu1, *PopupMenu2;

    QMap<int, CondRow> condRows;
    QMap<int, GroupRow> groupRows;
    QMap<int, SumRow> sumRows;
    int CondRowNo = -1, GroupRowNo = -1, SumRowNo = -1;

    QStringList CondFieldLabels, CondFieldNames, NumFieldLabels, NumFieldNames, AllFieldLabels, AllFieldNames;
    QStringList OperatorList;
    QStringList CondLines, GroupLines, SumLines;
    QString KeyFieldList, DataSetName;
    DataSet *SourceSet = nullptr;
    DataSet *WorkQuery = nullptr;
    QVector<Field *> SortFields;
    bool AllowSave = false;
    QryFile *QueryFile = nullptr;
    TSelBrowField2 *SortDialog;
    QSet<QString> marked;                                 // marked result columns (field names, lower case)
    static const QString LineTag;

    void Open(DataSet *source, const QString &keyFields, const QString &dataSetName, bool limitRange, bool allowSave);
    void FillFieldLists();
    int AddConditionRow();
    int AddGroupRow();
    int AddSumRow();
    void addClick();
    void findClick();
    void ConditionKeyUp(int row, int key);
    void ScrollBox1DblClick();
    void ScrollBox2DblClick();
    void ScrollBox3DblClick();
    void DBGrid1DblClick();
    void ToolButton1Click();
    void SUM1Click(int page);
    void OrdFieldsDblClick();
    void BitBtn1Click();
    // The statement lines the run gives; throws on a value that is no literal of its field.
    void BuildSupClauses();
    QStringList BuildStatement();
    bool RunSupQuery();
    // saved sets
    void ListBox1DblClick();
    void newClick();
    void saveClick();
    void deleteClick();
    // Moves the selected name to the drop position (past the last: the last), loads
    // it and writes the names in their new order.
    void ListBox1DragDrop(int dropIndex);
    void NameMoved(int index);
    void DBGrid1TitleClick(Field *field);
    void N1Click();
    void N3Click();
    void N2Click();
    // The value of a condition row as the SQL of its field's type.
    QString ConditionValue(const QString &column, const QString &text) const;
    // The entry of CondFieldNames a saved condition names; -1 when none.
    int condFieldIndex(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;

public:
    void freeConditionRows();

private:
    void buildWorkFields();
    void attachDateHandlers();
    void refreshGrid();
    QString orderByLine() const;
    QString title_;
};

extern QPointer<TSupQueryF> SupQueryF;

// Shows the builder modally over the caller's query; when it is left with "限制范围"
// checked after a run, the caller takes the built statement.
void ShowSupQuery(DataSet *query, const QString &keyFields, const QString &dataSetName, bool b1, bool b2, bool limitRange,
                  bool allowSave);
// The lookup window's multi-condition button reaches the builder through this.
void RegisterSupQuery();
