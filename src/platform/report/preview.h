#pragma once
// The preview control: shows prepared pages one at a time at a zoom, fits a page
// into the window or to its width, pages forward and back, loads and saves page
// files and prints. A preview window puts it under its own buttons (the built-in
// tool bar can be hidden) and hands it its keys.

#include "pages.h"

#include <QWidget>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolBar;
class QAction;

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    enum class Fit { None, WholePage, PageWidth };

    explicit ReportPreview(QWidget *parent = nullptr);
    ~ReportPreview() override;

    void setPages(const PreparedPages &pages);
    const PreparedPages &pages() const { return pages_; }
    int pageCount() const { return pages_.count(); }
    int pageNumber() const { return page_; }           // from 1; 0 when there are no pages
    int zoom() const { return qRound(zoom_); }          // percent
    qreal zoomExact() const { return zoom_; }
    Fit fit() const { return fit_; }
    // "第 n 页 / 共 m 页", as the page label shows it.
    QString pageText() const;
    // The shown page's size on the screen at the present zoom.
    QSize pageSizeOnScreen() const;
    QScrollArea *scrollArea() const { return scroll_; }
    QToolBar *toolBar() const { return toolBar_; }
    void setToolBarVisible(bool visible);
    QString errorText() const { return error_; }

    // The keys the preview understands (page keys turn pages once a page is scrolled
    // through, Ctrl+Home / Ctrl+End, arrows, + and -); a preview window hands its
    // keys on here. Returns whether the key was used.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    // The document's name: the title of a PDF made from the pages, and the file a
    // print to PDF proposes.
    void setDocumentTitle(const QString &title) { title_ = title; }
    QString documentTitle() const { return title_; }
    // The file kinds the load and save dialogs offer.
    static const QString PageFileFilter;
    static const QString PdfFileFilter;

    bool loadFromFile(const QString &path);
    bool saveToFile(const QString &path);
    bool print(QPrinter *printer);

public slots:
    void setZoom(int percent);
    void zoomWholePage();
    void zoomPageWidth();
    void setPageNumber(int page);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // With a file dialog or the print dialog, through the modal service.
    void load();
    void save();
    void printWithDialog();

signals:
    void pageChanged(int page, int count);
    void zoomChanged(int percent);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class PreviewPage;
    void applyZoom(qreal percent, Fit fit);
    void refit();
    void updateView();
    qreal pixelsPerMm() const;

    PreparedPages pages_;
    int page_ = 0;
    qreal zoom_ = 100;
    Fit fit_ = Fit::None;
    QString error_;
    QString title_;
    QScrollArea *scroll_ = nullptr;
    QWidget *view_ = nullptr;
    QToolBar *toolBar_ = nullptr;
    QLabel *pageLabel_ = nullptr;
};
