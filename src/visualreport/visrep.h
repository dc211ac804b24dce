#pragma once
// The report sheet TVisualReport: lays the rows of a data set out on pages in
// bands and groups, keeps every laid-out page in its page buffer (one page file
// each, in the sheet's own temporary folder) and hands the pages out as prepared
// pages of the shared page model, which the preview, the printer and the exports
// replay.

#include "vrcomps.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <atomic>
#include <exception>
#include <map>
#include <memory>

class QPrinter;
class QWidget;
class OwnedFolder;
class ReportPreview;
class TPageForm;
class PageFileWriter;
class TVisrepPrepareThread;
class TWindowWake;
struct TPrepareShare;

enum TPaperSize { psA4, psLetter, psB4, psA5, psA3, psB5, psB4_Envelope, psB4ISO, psB4_JIS_ROTATED, psDefined };
enum TPrinterOrientation { poPortrait, poLandscape };
enum TColumnOrientation { oHorizontal, oVertical };
enum TBufferType { bfNone, bfAll, bfAuto };
enum TFaxParity { fpNone, fpOdd, fpEven, fpMark, fpSpace };
enum TFaxOutput { FaxModem, FaxServer };

// The printer as the sheet sets it up: the paper it asks for and the device-mode
// values it writes when ReSetPaperSize is set (read by printing).
struct TPrinterSetup {
    static constexpr int Resolution = 600;   // printer pixels per inch
    TPrinterOrientation Orientation = poPortrait;
    QString Title;
    bool DeviceModeWritten = false;
    int dmPaperSize = 9;
    int dmPaperLength = 0;                   // tenths of a millimetre
    int dmPaperWidth = 0;
    int dmCopies = 1;
};

// What a window sets on a data set for the sheet: the tag 692 makes the fields
// "ROW" and "COL" break pages; the master source nests a group under the group
// that reads the master's rows.
void SetDataSetTag(DataSet *ds, int tag);
void SetMasterSource(DataSet *ds, DataSource *master);
DataSource *MasterSourceOf(DataSet *ds);

// The paper of a size, in millimetres, portrait.
QSizeF PaperSizeMm(TPaperSize size);
int PaperCode(TPaperSize size);

// The bytes one pixel of a bitmap takes: 1 for 1-, 4- and 8-bit pixels, 2 for 15- and
// 16-bit, 3 for 24-bit, 4 for 32-bit; any other pixel fails with "Bitmap pixelformat
// is unknown.".
int BytesPerPixel(const QImage &bitmap);
// A bitmap turned a quarter counter-clockwise: the new pixel at (row r, column c) is
// the old one at (row c, column W - 1 - r), so the old top-right corner becomes the
// new top-left. Pixels narrower than a byte come back as 8-bit ones.
QImage RotateBitmap(const QImage &bitmap);

class TVisualReport : public TRptItem {
    Q_OBJECT
public:
    explicit TVisualReport(QObject *owner = nullptr);
    ~TVisualReport() override;

    // ---- published properties
    bool PrintFixDetails = false;
    bool ViewWord = false;
    TAlign Align = alNone;
    DataSource *DataSource_ = nullptr;
    TRptPanel *Detail = nullptr;
    int FixedDetails = 0;
    int MaxDetails = 0;
    int DetailCount = 0;
    TRptPanel *DetailBreak = nullptr;
    TRptPanel *PageFooter = nullptr;
    TRptPanel *PageHeader = nullptr;
    TRptPanel *ReportFooter = nullptr;
    TRptPanel *ReportHeader = nullptr;
    QString ReportTitle;
    bool Stretch = false;
    QImage Picture() const { return picture_; }
    void setPicture(const QImage &img);
    int PictureWidth = 0, PictureHeight = 0, PictureMarginTop = 0, PictureMarginLeft = 0;
    bool ReSetPaperSize = false;
    bool DisplayProgress = true;
    bool CalTotalPages = true;
    int JobPages = 1;
    int Copies = 1;
    int FromPage = 0, ToPage = 0;
    TColumnOrientation ColumnOrientation = oHorizontal;
    int TextHeight = 25, TextWidth = 5, TextLines = 50;
    int FaxComport = 1, FaxBaudRate = 19200, FaxDataLength = 8;
    QString FaxNo, FaxPath;
    TFaxParity FAxParity = fpNone;
    TFaxOutput FaxOutput = FaxModem;
    QDateTime FaxTime;
    bool PrintPicture = true;
    TBufferType BufferOption = bfNone;
    bool DispRecordProgress = false;
    TNotifyEvent AfterCalcPages, BeforePrint, AfterPrint, OnPrepare;

    int MarginLeft() const { return marginLeft_; }
    int MarginTop() const { return marginTop_; }
    int MarginRight() const { return marginRight_; }
    int MarginBottom() const { return marginBottom_; }
    void setMarginLeft(int v);
    void setMarginTop(int v);
    void setMarginRight(int v);
    void setMarginBottom(int v);
    int Columns() const { return columns_; }
    void setColumns(int v);
    int ColGap() const { return colGap_; }
    void setColGap(int v);
    TPrinterOrientation Orientation() const { return orientation_; }
    void setOrientation(TPrinterOrientation o);
    TPaperSize PaperSize() const { return paperSize_; }
    void setPaperSize(TPaperSize p);
    int WidthInch() const;
    void setWidthInch(int v);
    int HeightInch() const;
    void setHeightInch(int v);
    // The page on view: during a background run the page the window shows; to the
    // layout (and the handlers it runs) the page being laid out; else the page asked for.
    int PageNumber() const;
    void setPageNumber(int p);
    int DispPercent() const { return dispPercent_; }
    void setDispPercent(int percent);

    // ---- operations
    void UpdateDesignSize();
    void SetupPrinterPaper(TPaperSize size, int customLength);
    void CalcPages();
    // Lays the report out when needed and leaves TargetPage in the page metafile.
    void GeneratePages();
    // Every page, laid out and with its total-page count filled in.
    PreparedPages Pages();
    // The pages finished so far while a background run is going, else the total
    // page count (0 until the layout has reached the end of the data).
    int TotalPages() const;
    // Stops the run after the page being laid out; safe from any thread.
    void AbortGeneration();
    void ProcessPending();
    // The sheet must be prepared anew (data or design changed).
    void setDirty() { Dirty = true; }
    const TPrinterSetup &printer() const { return printer_; }
    // Where the page files live; empty until the first page is stored.
    QString pageFolder() const;
    const QStringList &pageFiles() const { return PageFiles; }
    // A sheet's page files go after it on a thread of their own, so closing a report
    // waits for no disk; this waits until those of every sheet destroyed so far are
    // gone (the program's end waits for them too).
    static void WaitForRemovedPageFiles();
    // At a program's start: removes, on a thread of its own, the page folders that
    // this user's programs left behind when they were killed or crashed; a folder of
    // another user or of a program still running stays.
    static void RemoveAbandonedPageFolders();
    // The same at once, in `parent` (the temporary folder of a start), returning how
    // many folders went.
    static int RemoveAbandonedPageFolders(const QString &parent);
    const QStringList &pageMarks() const { return PageMarks; }
    const PreparedPage &pageMetafile() const { return PageMetafile; }
    TPageForm *progressWindow() const { return pageForm_; }
    DataSet *dataSet() const;
    const QVector<TRptGroup *> &groups() const { return Groups; }
    int groupMode() const { return GroupMode; }

    // ---- preview, navigation and printing
    // The preview that shows the sheet's pages at run time (the sheet's scroll box);
    // the sheet hands it the pages, the page on view and the zoom.
    void setViewer(ReportPreview *viewer);
    ReportPreview *viewer() const { return Viewer; }
    // Shows the page on view: prepares the sheet first when it is dirty.
    void Paint();
    void Prepare();
    void GotoPage(int page);
    bool NextPage();
    void PriorPage();
    void FitWholePage();
    void FitPageWidth();
    void ApplyZoom();
    void PlaceSheet();
    bool FitWhole = false, FitWidth = false;
    // the system's scroll bar sizes, read when the sheet is made
    int ScrollBarWidth = 0, ScrollBarHeight = 0;
    // The printer the sheet prints on (the current printer until a dialog picks another).
    QPrinter *printerDevice();
    void PrintWithDialog();
    void PrintRange();
    void PrintCurrentPage(int page);
    static bool SamePrinterName(const QString &a, const QString &b);

    // ---- background preparation
    // A sheet painted or prepared (Paint, Prepare) while BackgroundEnabled is set lays
    // its pages out on a thread of its own (TVisrepPrepareThread): the window shows
    // page 1 as soon as it is laid out and the pages that follow as they come, and
    // TotalPages counts them. Printing, the exports and a new preparation wait for
    // the run (a new preparation stops it first). While it runs:
    // - the run owns the layout state of the sheet and the data sets it reads (with
    //   the lookup sources of their fields): nothing on the window thread moves or
    //   changes them; the sheet quiets their controls and holds the sets for the run,
    //   so a grid or box on them shows the rows and the current row as they were, and
    //   neither moves nor edits them;
    // - the window pages through the pages finished so far, and no further;
    // - every handler the run calls (of the sheet, its bands, controls and groups, and
    //   the scroll events of those data sets) runs on the window thread while the run
    //   waits, so a handler may use widgets and the database connection as anywhere;
    //   a field's text conversion (onGetText) runs on the preparing thread and must
    //   only format its value;
    // - closing the owner form is refused and stops the run after the page in hand,
    //   and the owner closes when the run has ended; Esc in the owner form stops it
    //   too, and the owner stays open with the pages finished so far.
    // The owner form's deleteLater is put off until the run has ended. Destroyed
    // outright, or the sheet destroyed (also by a handler of the run, as the last thing
    // that handler does), the run is stopped and waited for before the sheet or
    // anything it reads (a data set, a data source) is freed.
    // Whether a background run is going (to the window: until it has taken the run's
    // end in), and the pages it has finished so far.
    bool BackgroundRunning() const;
    int PagesSoFar() const;
    // What the window shows of a background run: the page on view.
    const PreparedPage &viewMetafile() const { return ViewMetafile; }
    // The owner's close during a background run: refused, and the run stops.
    void CloseDuringPreparation(QObject *sender, bool &closeAccepted);
    int PrintedPages = 0;
    // Every print job sent since the sheet was made: its pages, and the file it went
    // to when the printer writes files (all jobs of one print go to that one file).
    struct TPrintJob { QVector<int> pages; QString file; };
    QVector<TPrintJob> printJobs;

    // ---- exports
    // One page as a 16-colour bitmap file, turned upright for a landscape printer.
    void SaveToBitmap(int page, const QString &fileName);
    // The whole report as rich text, every text at its row and column.
    void SaveToText(const QString &fileName);
    // The whole report for a word processor, in two files: an RTF file with
    // absolutely placed frames, shapes and pictures (RtfDocumentName), and beside
    // it an OpenDocument text document of the pages as they print, each on its own
    // paper (WordDocumentName).
    void SaveToWord(const QString &fileName);
    // The two files SaveToWord writes for a chosen name: the RTF file under that
    // name, the document under the name with ".odt" in place of its extension; a
    // name ending in ".odt" names the document, and the RTF file takes ".rtf".
    static QString WordDocumentName(const QString &fileName);
    static QString RtfDocumentName(const QString &fileName);
    QString RtfFontIndex(const QString &name);
    QString RtfColourIndex(const QColor &colour);
    // paper of the RTF export in twips, as the report's paper lies
    QSize rtfPaperTwips() const;
    int UnprintableWidth = 0, UnprintableHeight = 0;

    // ---- run state (read by controls and tests)
    int TargetPage = 1;
    int CurrentPage = 1;
    int ShownPage = 0;
    int PageInMetafile = 0;
    int TotalPageCount = 0;
    int PageDetailCount = 0;
    int CurY = 0;
    int PageWidthPx = 0, PageHeightPx = 0;
    int MarginLeftPx = 0, MarginTopPx = 0, MarginRightPx = 0, MarginBottomPx = 0;
    int ColGapPx = 0;
    int BodyBottom = 0;
    std::atomic<bool> Aborted{false};    // written by the window, polled by the layout
    bool Printing = false;
    bool Dirty = true;
    bool Generating = false;
    bool InLayout = false;
    bool AllowBackground = false;
    bool BackgroundEnabled = true;
    bool Background = false;
    int OutputMode = 0;
    int layoutRuns = 0;             // complete layout runs since creation
    TRptCanvas *PageCanvas = nullptr;

    // ---- used by the output of controls
    void DrawReportText(const QString &text, int flags, const TRect &rect, const QString &tag = QString());
    TRptCanvas *outputCanvas();
    bool IsPageOutput(int delta) const;

signals:
    void progressChanged(const QString &label);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend class TPageForm;
    friend class TVisrepPrepareThread;
    friend void RunReportHandler(const std::function<void()> &handler);
    // page generation
    void PrintPage();
    bool NewPage();
    bool PrintBand(TRptPanel *band, int column);
    void PrintPageHeader();
    void PrintPageFooter();
    void FinishReport();
    void DrawBackgroundPicture();
    TRect backgroundPictureRect() const;
    void ScanPanel(TRptPanel *band);
    bool fitsOnPage(int height) const;
    // band output
    bool PrintPanel(TRptPanel *band, int &page, int column);
    void switchPage(int &page, int to);
    // loops
    void OrganizeGroups();
    void BuildGroupTree(QVector<TRptGroup *> &parents, QVector<TRptGroup *> &pool);
    void PrintDetails();
    void PrintSingleDetails();
    void PrintColumnDetails();
    bool PrintGroupTree(const QVector<TRptGroup *> &list);
    bool PrintGroupDetails();
    void AccumulateTreeSums(const QVector<TRptGroup *> &list, DataSource *src, int mode);
    void AccumulateGroupSums(const QVector<TRptGroup *> &list, DataSource *src, int mode);
    void RepeatGroupHeaders(const QVector<TRptGroup *> &list);
    void RowLimit(bool &stop);
    void accumulateBand(TRptPanel *band, DataSource *src);
    void resetBand(TRptPanel *band);
    // control output
    void PrintControl(TRptControl *c, int x0);
    void PrintMemo(const TRect &rect, TRptMemo *memo, int &page, TRptPanel *band, bool db);
    bool PrintSubPanel(TRptSubPanel *sp, int column, int &page);
    void PrintLine(const TRect &rect, TRptLine *line);
    void PrintShape(const TRect &rect, TRptShape *shape);
    void PrintImage(const TRect &rect, TRptImage *image);
    void PrintCheckBox(const TRect &rect, TRptCheck *check);
    void PrintDetailTitle(const TRect &r, TRptDetailTitle *title, int x);
    void PrintDetailLine(const TRect &r, TRptDetailLine *line, int rightLimit, int x);
    void PrintQbe(const TRect &r, TRptQbeControl *c);
    void PrintVerticalText(const TRect &r, TRptControl *c);
    // page buffer
    void StartPageCanvas(int page);
    void FinishPage();
    void OpenPage(int page);
    void RecordPageBottom(int y);
    void OutputPage();
    void DeletePageFiles();
    QString MakeTempFileName(const QString &prefix);
    bool pageFileExists(int page) const;
    void loadPage(int page);
    void storePage(const QString &name);
    void flushPageFiles();
    void flushPageDeletions();
    void resetPanels();
    void computeMarginsPx();
    void progress(const QString &text);
    void showOnViewer();
    // background preparation (vrprepare.cpp)
    bool onPrepareThread() const;
    bool windowSideOfRun() const;
    QWidget *ownerForm() const;
    void startBackground();
    void waitForBackground(bool abort);
    void stopBackgroundForGood();
    void serviceBackground();
    bool runTask(const std::function<void()> &task);
    bool pullBackground();
    void showRunPages();
    std::exception_ptr endBackground();
    void holdDataSets();
    void releaseDataSets();
    void heldGoing(DataSet *going);
    void callOnWindowThread(const std::function<void()> &handler);
    void prepareThreadDone(std::exception_ptr error);
    void backgroundPageFinished(int page);
    void takeShownPage();
    void postWake();
    void WarnMisplacedParts();
    struct PrintSession;
    bool printJob(int first, int last, PrintSession &session);
    void endPrint(PrintSession &session);
    // export writers
    void SelectPageBody(int page);
    void WriteRtfTextBox(const QString &text, int flags, const TRect &rect);
    void PlaceRichText(const QString &text, int flags, const TRect &rect);
    void writeRtfPicture(const TRect &rect, const QImage &img);
    void writeRtfLine(int x1, int y1, int x2, int y2, const TRptLine *line);
    void writeRtfShape(const TRect &rect);
    QString rtfTwips(int px) const;

    int marginLeft_ = 0, marginTop_ = 0, marginRight_ = 0, marginBottom_ = 0;
    int columns_ = 1;
    int colGap_ = 0;
    TPrinterOrientation orientation_ = poPortrait;
    TPaperSize paperSize_ = psA4;
    QImage picture_;
    TPrinterSetup printer_;
    std::atomic<int> dispPercent_{100};
    ReportPreview *Viewer = nullptr;
    int viewerRun_ = -1;            // the layout run whose pages the viewer holds
    std::unique_ptr<QPrinter> printerDevice_;
    // RTF export
    QStringList RtfFonts;
    QVector<QColor> RtfColours;
    QVector<QStringList> RtfPages;
    QStringList *RtfBody = nullptr;
    // rich-text export: the rows of text with their characters' fonts
    struct TRichChar { QChar ch; TFont font; };
    QVector<QVector<TRichChar>> RichRows;

    int DesignWidth = 0, DesignHeight = 0;
    bool FirstCalc = true;
    double PrinterRatio = 1;
    QVector<TRptGroup *> Groups;
    int GroupMode = 1;
    int ReportHeaderHeight = 0, PageFooterHeight = 0, LastPageRoom = 0;
    int ColumnTop = 0, ColumnBottom = 0;
    bool ColumnBreak = false;
    int BlockRowCount = 0;
    int RowValue = -1, ColValue = -1;
    bool PageHasContent = false;
    QVector<QString> groupKeys_;
    int x0_ = 0;                    // the x offset of the band being output

    // page buffer
    PreparedPage PageMetafile;
    int CanvasPage = 0;             // the page PageCanvas records
    QStringList PageFiles, PageMarks, PatchedPages;
    struct TTotalPageObject { TRect rect; TRptVariable *control; };
    std::multimap<int, TTotalPageObject> TotalPagePlaceholders;
    std::unique_ptr<OwnedFolder> tempDir_;
    int fileCounter_ = 0;
    QElapsedTimer pendingClock_;
    QElapsedTimer progressPainted_;
    QHash<QString, PreparedPage> storedPages_;   // what each page file holds, by its name
    qsizetype pageItems_ = 0;                     // the most items a page of this sheet held so far
    std::unique_ptr<PageFileWriter> writer_, deleter_;
    TPageForm *pageForm_ = nullptr;

    // background preparation: the run's own state (the prepare thread's, or the
    // window's while the thread waits for a handler)
    int pagesSoFar_ = 0;
    bool backgroundRunning_ = false;
    // what the window thread keeps of a run; only the window thread touches these
    PreparedPage ViewMetafile;
    PreparedPages viewPages_;
    std::unique_ptr<TVisrepPrepareThread> prepareThread_;
    std::unique_ptr<TPrepareShare> share_;     // what both threads read and write, under its lock
    std::unique_ptr<TWindowWake> wake_;        // the prepare thread's news wake the window through it
    bool runActive_ = false;        // a prepare thread runs and has not been joined yet
    bool servingRun_ = false;       // a handler of the run is running here while the run waits
    bool closeRefused_ = false, deleteRefused_ = false;
    bool zoomPending_ = false;      // the zoom changed during the run; the sheet is sized after it
    bool feedingViewer_ = false;
    bool misplacedWarned_ = false;
    bool forView_ = false;          // CalcPages is preparing the sheet's view
    struct THeldDataSet;
    std::vector<THeldDataSet> held_;
    std::vector<QMetaObject::Connection> goingHooks_;   // what the run reads stops it when it goes
};

// Runs a handler that a layout run calls: on the window thread, with the preparing
// thread waiting for it, when the run is a background one; else at once.
void RunReportHandler(const std::function<void()> &handler);
