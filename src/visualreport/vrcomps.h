#pragma once
// The banded report component's parts: bands (TRptPanel, TRptSubPanel), groups
// (TRptGroup) and the controls placed on bands, with their published properties
// and start values, the text each control yields, auto-sizing, word wrap and the
// sums' aggregates. A report is built in code: a band is made with the sheet as
// its parent, a control with its band as parent; child order is creation order.
//
// Geometry is in design pixels of a 96 pixels-per-inch form (ScreenPPI); the page
// canvas (TRptCanvas) records what the layout draws as a page of the shared page
// model (report/pages.h), so preview, printing and exports replay it.

#include <report/pages.h>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DataSet;
class DataSource;
class Field;
class TVisualReport;
class TRptPanel;
class TRptGroup;
class TRptCanvas;

// Pixels per inch of the form a sheet is designed on and of the screen the layout
// measures text with; the page canvas converts pixels to millimetres with it.
constexpr int ScreenPPI = 96;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear };
enum TBorderStyle { bsNone, bsSingle };
enum TCtrlOrientation { coHorizontal, coVertical };
enum TCheckStyle { csCross, csOk };
enum TCalMode { cmSum, cmMax, cmMin, cmCount, cmAverage };
enum TVariableType { vPageNumber, vTotalPages, vSysDate, vSysTime, vDetailCount, vPageDetailCount, vOther };
enum TDateType { dtChinese, dtAmerican, dtFullChinese };
enum TLineStyle { lsHorizon, lsVertical, lsRightDown, lsRightUp };
enum TLineAlign { laBegin, laCenter, laEnd };
enum TVertAlign { vaTop, vaCenter, vaBottom };
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// The report component's own texts are Traditional Chinese, as the component was written.
QString DefaultReportFontName();   // "細明體"

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool operator==(const TRect &o) const = default;
};

struct TFont {
    QString Name = DefaultReportFontName();
    int Size = 10;                  // points
    bool Bold = false, Italic = false, Underline = false;
    QColor Color = Qt::black;
    // Negative pixel height on the design form, as the platform keeps it: -Round(Size x 96 / 72).
    int Height() const;
    PageFont pageFont() const;
    bool operator==(const TFont &o) const = default;
};

struct TPen {
    QColor Color = Qt::black;
    TPenStyle Style = psSolid;
    int Width = 1;
};

struct TBrush {
    QColor Color = Qt::white;
    TBrushStyle Style = bsSolid;
};

// Text measuring as the screen does it (one line, in the font's pixel size at ScreenPPI).
int LineTextWidth(const TFont &font, const QString &text);
int MaxCharWidth(const TFont &font);
int AveCharWidth(const TFont &font);
// Breaks every line wider than maxWidth at the character that no longer fits
// (never at word boundaries); lines are joined with "\r\n".
QString WrapText(const TFont &font, const QString &text, int maxWidth);

// Anything placed on a sheet or a band.
class TRptItem : public QObject {
    Q_OBJECT
public:
    explicit TRptItem(QObject *parent = nullptr);
    QString Name() const { return objectName(); }
    void setName(const QString &n) { setObjectName(n); }
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Tag = 0;
    bool Visible = true;
    void setBounds(int l, int t, int w, int h) { Left = l; Top = t; Width = w; Height = h; }
    // The band or sheet the item stands on.
    QObject *parentItem() const { return parent(); }
    // Items placed on this one, in child order.
    QVector<TRptItem *> controls() const;
};

using TBeforePrint = std::function<void(TRptCanvas *canvas, const TRect &rect, double ratio, bool &doPrint)>;
using TAfterPrint = std::function<void(TRptCanvas *canvas, const TRect &rect, double ratio)>;
using TOnDrawReport = std::function<void(TRptCanvas *canvas, const TRect &rect, double rate, double dispPercent)>;
using TOnGetKey = std::function<void(TRptGroup *group, QString &value)>;
using TOnGetVariable = std::function<void(QString &value)>;
using TOnCalculate = std::function<void(bool &canCalculate)>;
using TNotifyEvent = std::function<void(TVisualReport *sender)>;

// A band. Its role comes from the sheet or group property that references it.
class TRptPanel : public TRptItem {
    Q_OBJECT
public:
    explicit TRptPanel(QObject *parent = nullptr);
    TAlign Align = alTop;
    QColor Color = Qt::white;
    TPenStyle BorderStyle = psClear;
    int PenSize = 1;
    TBeforePrint BeforePrint;
    TAfterPrint AfterPrint;
    TOnDrawReport OnDraw;
    std::function<void(TRptPanel *)> OnResize;
    void setHeight(int h);

    // The band's width: an aligned band spans its sheet.
    int bandWidth() const;
    TVisualReport *sheet() const;
    bool isSubPanel() const;

    bool HasFlowContent = false;    // holds a control that may flow over a page end
    bool PrintStatic = true;        // its own controls are output with it
};

// A band inside a band that prints one row of its own data set per output.
class TRptSubPanel : public TRptPanel {
    Q_OBJECT
public:
    explicit TRptSubPanel(QObject *parent = nullptr);
    int DetailCount = 0;
    bool Moveable = false;
    DataSource *DataSource_ = nullptr;
    bool Continued = false;         // continuation flag; cleared by every layout run
};

class TRptGroup : public TRptItem {
    Q_OBJECT
public:
    explicit TRptGroup(QObject *parent = nullptr);
    int GroupCount() const { return groupCount_; }
    int DetailCount = 0;
    TRptPanel *FooterPanel = nullptr;
    TRptPanel *HeaderPanel = nullptr;
    TRptPanel *AfterPanel = nullptr;
    TRptPanel *BeforePanel = nullptr;
    bool MultiKey = false;
    DataSource *DataSource_ = nullptr;
    QString DataField;
    int Level = 0;
    TOnGetKey OnGetKey;
    bool PaintNewPage = false;
    bool NewPage = false;
    int PageNumber = 0;

    // The key of the group for the data set's current record.
    QString BuildGroupKey();
    bool hasAnyBand() const { return HeaderPanel || FooterPanel || BeforePanel || AfterPanel; }
    DataSet *dataSet() const;

    // Run state (meanings in the detail and group loops).
    int groupCount_ = 0;
    QString GroupKey;
    QVector<TRptGroup *> ChildGroups;
    TRptGroup *ParentGroup = nullptr;
    bool HasSameSourceChild = false;
    bool Closing = false;
    bool HeaderPrinted = false;
};

// Base of the text controls.
class TRptControl : public TRptItem {
    Q_OBJECT
public:
    explicit TRptControl(QObject *parent = nullptr);
    TAlign Align = alNone;
    TAlignment Alignment = taLeftJustify;
    QColor Color = QColor(Qt::white);   // clWindow
    TFont Font;
    bool ParentColor = true;
    TBeforePrint OnPaint;
    bool Transparent = false;
    TRptGroup *LinkGroup = nullptr;

    QString Caption() const { return caption_; }
    void setCaption(const QString &c);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool v);
    int DisplayWidth() const { return displayWidth_; }
    void setDisplayWidth(int v);
    TCtrlOrientation Orientation() const { return orientation_; }
    void setOrientation(TCtrlOrientation o);
    void setFont(const TFont &f);

    // The text the control prints.
    virtual QString GetText();
    // The colour it prints on: the band's while ParentColor is set.
    QColor effectiveColor() const;
    // Auto-sizing to the text; the position never changes.
    void AdjustBounds();
    int repaints = 0;               // how often the control asked to be redrawn

protected:
    void repaint() { ++repaints; }
    QString caption_;
    bool autoSize_ = false;
    int displayWidth_ = 0;
    TCtrlOrientation orientation_ = coHorizontal;
};

class TRptLabel : public TRptControl {
    Q_OBJECT
public:
    explicit TRptLabel(QObject *parent = nullptr) : TRptControl(parent) {}
    QString Text() const { return caption_; }
    void setText(const QString &t);
};

class TRptField : public TRptControl {
    Q_OBJECT
public:
    explicit TRptField(QObject *parent = nullptr) : TRptControl(parent) {}
    DataSource *DataSource_ = nullptr;
    QString DataField() const { return dataField_; }
    void setDataField(const QString &f);
    void setDataSource(DataSource *s) { DataSource_ = s; }
    QString GetText() override;
    Field *field() const;            // the data-set field, when linked and open

private:
    QString dataField_;
};

class TRptSum : public TRptControl {
    Q_OBJECT
public:
    explicit TRptSum(QObject *parent = nullptr);
    DataSource *DataSource_ = nullptr;
    QString DataField;
    QString PrintMask() const { return printMask_; }
    void setPrintMask(const QString &m);
    TOnCalculate OnCalculate;
    TCalMode CalMode = cmSum;
    double Value = 0;
    int count = 0;                  // rows accumulated
    QString GetText() override;

private:
    QString printMask_;
};

class TRptVariable : public TRptControl {
    Q_OBJECT
public:
    explicit TRptVariable(QObject *parent = nullptr) : TRptControl(parent) {}
    TVariableType Variable() const { return variable_; }
    void setVariable(TVariableType v);
    TDateType DateType() const { return dateType_; }
    void setDateType(TDateType d);
    TOnGetVariable OnGetVariable;
    QString GetText() override;

private:
    TVariableType variable_ = vPageNumber;
    TDateType dateType_ = dtChinese;
};

class TRptDetailTitle : public TRptControl {
    Q_OBJECT
public:
    explicit TRptDetailTitle(QObject *parent = nullptr) : TRptControl(parent) {}
    QString GetText() override { return QStringLiteral("DetailTitle..."); }
};

class TRptDetailLine : public TRptControl {
    Q_OBJECT
public:
    explicit TRptDetailLine(QObject *parent = nullptr) : TRptControl(parent) { Color = Qt::black; }
    TPenStyle PenStyle = psSolid;
    int PenSize = 1;
    QString GetText() override { return QString::fromUtf8("自動劃線..."); }
};

class TRptQbeControl : public TRptControl {
    Q_OBJECT
public:
    explicit TRptQbeControl(QObject *parent = nullptr) : TRptControl(parent) { caption_ = QStringLiteral("123456789012"); }
    DataSource *DataSource_ = nullptr;
    bool AllFields = true;
    int FieldIndex = 0;
    QString GetText() override { return Name() + QStringLiteral("..."); }
};
class TRptQbeField : public TRptQbeControl {
    Q_OBJECT
public:
    using TRptQbeControl::TRptQbeControl;
};
class TRptQbeLabel : public TRptQbeControl {
    Q_OBJECT
public:
    using TRptQbeControl::TRptQbeControl;
};
class TRptQbeLine : public TRptQbeControl {
    Q_OBJECT
public:
    using TRptQbeControl::TRptQbeControl;
    TPen Pen;
};

class TRptLine : public TRptItem {
    Q_OBJECT
public:
    explicit TRptLine(QObject *parent = nullptr);
    TAlign Align = alNone;
    QColor Color = Qt::black;
    TLineStyle LineStyle() const { return lineStyle_; }
    void setLineStyle(TLineStyle s);
    TPenStyle PenStyle = psSolid;
    TLineAlign Alignment = laCenter;
    int PenSize = 1;
    bool Full() const { return full_; }
    void setFull(bool f);
    TBeforePrint OnPaint;

private:
    void stretch();
    TLineStyle lineStyle_ = lsHorizon;
    bool full_ = false;
};

class TRptShape : public TRptItem {
    Q_OBJECT
public:
    explicit TRptShape(QObject *parent = nullptr);
    TShapeType Shape = stRectangle;
    TPen Pen;
    TBrush Brush;
    bool FullHeight() const { return fullHeight_; }
    void setFullHeight(bool v);
    bool FullWidth() const { return fullWidth_; }
    void setFullWidth(bool v);

private:
    bool fullHeight_ = false, fullWidth_ = false;
};

class TRptImage : public TRptItem {
    Q_OBJECT
public:
    explicit TRptImage(QObject *parent = nullptr);
    QImage Picture;
    bool Stretch = false;
    bool Center = false;
};

// A picture from a data-set field (a blob holding an image).
class TRptDbImage : public TRptImage {
    Q_OBJECT
public:
    using TRptImage::TRptImage;
    DataSource *DataSource_ = nullptr;
    QString DataField;
    QImage picture() const;
};

class TRptMemo : public TRptItem {
    Q_OBJECT
public:
    explicit TRptMemo(QObject *parent = nullptr);
    QStringList Lines;
    TFont Font;
    QColor Color = Qt::white;
    TAlignment Alignment = taLeftJustify;
    TBorderStyle BorderStyle = bsNone;
    bool PrintAll = true;
    int BeginLine = 1;
    int VertSpace = 0;
    bool Stretch = false;
    TVertAlign VertAlign = vaTop;
    int MarginSpace = 4;
    int BottomSpace = -1;
    // The lines as the memo shows them, wrapped to its inner width.
    virtual QStringList shownLines(int innerWidth) const;
};

class TRptDbMemo : public TRptMemo {
    Q_OBJECT
public:
    explicit TRptDbMemo(QObject *parent = nullptr);
    DataSource *DataSource_ = nullptr;
    QString DataField;
    QStringList shownLines(int innerWidth) const override;
};

class TRptCheck : public TRptItem {
    Q_OBJECT
public:
    explicit TRptCheck(QObject *parent = nullptr);
    TCheckStyle CheckStyle = csCross;
    QColor Color = Qt::white;
    TFont Font;
    QString Caption;
    bool Checked = false;
    DataSource *DataSource_ = nullptr;   // when set, the field's Boolean value decides
    QString DataField;
    bool checked() const;
};

// A control that draws itself on the page (a foreign control placed on a band).
class TRptDrawControl : public TRptItem {
    Q_OBJECT
public:
    using TRptItem::TRptItem;
    TOnDrawReport OnDrawReport;
};

// Aggregates of a sum.
void ResetSum(TVisualReport *sheet, TRptSum *sum);
void AccumulateSum(TVisualReport *sheet, TRptSum *sum);

// Today as yyMMdd in the Republic of China calendar; the time as hhnn.
QString RocDateString();
QString TimeString();
QString PadLeft(const QString &text, int width, QChar ch);
QString ZeroPad(int n, int width);
// The report component's message box: caption "警告訊息", one OK button, the text cut to
// its first 83 bytes in GBK (never inside a character). Returns the button pressed.
int ShowRptMessage(const QString &text);

// The page canvas: GDI-like state (font, pen, brush) and drawing calls in page
// pixels, recorded as items of a prepared page in millimetres.
class TRptCanvas {
public:
    explicit TRptCanvas(PreparedPage *page) : page_(page) {}
    TFont Font;
    TPen Pen;
    TBrush Brush;
    PreparedPage *page() const { return page_; }

    static qreal mm(qreal px) { return px * 25.4 / ScreenPPI; }
    static QRectF mmRect(const TRect &r);

    // DT_* flags of the platform's text drawing.
    enum : int { DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_WORDBREAK = 16, DT_SINGLELINE = 32,
                 DT_EXPANDTABS = 64, DT_NOPREFIX = 2048 };
    void DrawText(const QString &text, const TRect &rect, int flags, const QString &tag = QString());
    void FillRect(const TRect &r);
    void Rectangle(const TRect &r, const QString &tag = QString());
    void Ellipse(const TRect &r);
    void Line(int x1, int y1, int x2, int y2, const QString &tag = QString());
    void StretchDraw(const TRect &r, const QImage &img, bool keepAspect = false);
    // Replays another page's items on top of this one.
    void DrawPage(const PreparedPage &p);

private:
    PreparedPage *page_;
};
