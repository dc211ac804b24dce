#pragma once
// The report viewer: one report sheet shown page by page under a tool bar that
// pages, zooms, exports to bitmaps and a word-processor document, and prints.
// The list reports of the query windows derive from it and add their bands.

#include <ui/form.h>

#include <QPointer>

class DataSource;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class ReportPreview;
class TVisualReport;

// The viewer's status bar: two centred panels, the hint of the control under the
// mouse and the page counter.
class TStatusPanels : public QWidget {
    Q_OBJECT
public:
    explicit TStatusPanels(QWidget *parent);
    QString text(int panel) const;
    void setText(int panel, const QString &text);

private:
    QLabel *panels_[2];
};

class Treport : public Form {
    Q_OBJECT
public:
    explicit Treport(QWidget *owner = nullptr);
    ~Treport() override;

    QToolBar *ToolBar1;
    QToolButton *first, *prior, *next, *last, *plus, *minus, *bmp, *doc, *rtf, *txt, *print, *exit;
    QLineEdit *Edit1;          // the page on view
    QComboBox *ComboBox1;      // the zoom
    TStatusPanels *VisrepBar;
    ReportPreview *ScrollBox;  // where the sheet shows its pages
    TVisualReport *VisualReport1;
    DataSource *ds_detail;     // bound by each list report to its query window's rows

    void firstClick();
    void priorClick();
    void nextClick();
    void lastClick();
    void Edit1Change();
    void Edit1Exit();
    void plusClick();
    void minusClick();
    void ComboBox1Change(int item);
    void bmpClick();
    void docClick();
    void rtfClick();
    void txtClick();
    void printClick();
    void exitClick();
    void VisualReport1AfterCalcPages();
    // The file a bitmap export writes a page to: the page number inserted before the
    // name's first dot.
    static QString PageFileName(const QString &chosen, int page);

protected:
    void FormShow() override;
    void FormClose(CloseAction &action) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // The page number typed in the page edit; a text that is no whole number fails
    // with the conversion error.
    int typedPage() const;
    void showPageNumber();
    // The chosen file of a save dialog, its default extension added to a name without one.
    QString chooseFile(const QString &filter, const QString &defaultExt);
};

extern QPointer<Treport> report;
