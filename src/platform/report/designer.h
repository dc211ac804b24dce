#pragma once
// The report designer: a modal dialog on a layout text. The left side lists the
// page set-up, the bands and their objects; the middle edits the chosen one (text,
// position, size, font, format, frame, band height, link, group condition); the
// right side shows the report prepared from the layout as it stands, on the
// report's own data links. The layout text itself can be edited on its own tab.
// OK hands back the edited layout text (layoutText()); a layout with an error is
// not accepted.

#include "layout.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class Report;
class ReportDataLink;
class ReportPreview;

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(const QString &layoutText, const QList<ReportDataLink *> &links = {}, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    QString layoutText() const { return layout_.toText(); }
    const ReportLayout &layout() const { return layout_; }
    // What is wrong with the layout or its preview; empty when nothing is.
    QString problem() const { return problem_; }
    ReportPreview *preview() const { return preview_; }
    QTreeWidget *tree() const { return tree_; }

    // The chosen band (index into layout().bands, -1 for the page set-up) and object (-1 for the band itself).
    void select(int band, int object = -1);
    int selectedBand() const { return band_; }
    int selectedObject() const { return object_; }
    // Adds a band where its kind belongs and chooses it; returns its index.
    int addBand(BandKind kind);
    // Adds an object to the chosen band and chooses it; returns its index, -1 without a band.
    int addObject(ReportObject::Kind kind);
    // Removes the chosen object, or the chosen band with its objects.
    void removeSelected();
    // Prepares the layout as it stands now and shows it (also runs shortly after every edit).
    void updatePreview();

public slots:
    void accept() override;

private:
    void buildUi();
    void rebuildTree();
    void loadEditors();
    void objectEdited();
    void bandEdited();
    void pageEdited();
    void layoutChanged();
    bool applyText();
    void setProblem(const QString &text);
    QString bandLabel(const ReportBand &b) const;
    QString objectLabel(const ReportObject &o) const;

    ReportLayout layout_;
    int band_ = -1, object_ = -1;
    bool loading_ = false;
    bool textEdited_ = false;
    QString problem_;
    Report *report_ = nullptr;          // prepares the live preview on the caller's links

    QTreeWidget *tree_ = nullptr;
    QStackedWidget *editors_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    QPlainTextEdit *textEdit_ = nullptr;
    ReportPreview *preview_ = nullptr;
    QLabel *status_ = nullptr;
    QTimer *previewTimer_ = nullptr;
    QComboBox *newBandKind_ = nullptr;

    // page set-up
    QLineEdit *repTitle_ = nullptr, *repFont_ = nullptr;
    QComboBox *repPaper_ = nullptr;
    QDoubleSpinBox *repWidth_ = nullptr, *repHeight_ = nullptr, *repFontSize_ = nullptr;
    QDoubleSpinBox *repMargin_[4] = {};
    QCheckBox *repLandscape_ = nullptr;
    // band
    QLabel *bandKind_ = nullptr;
    QDoubleSpinBox *bandHeight_ = nullptr;
    QComboBox *bandLink_ = nullptr;
    QLineEdit *bandCondition_ = nullptr;
    QCheckBox *bandNewPage_ = nullptr, *bandRepeat_ = nullptr;
    // object
    QLabel *objKind_ = nullptr;
    QDoubleSpinBox *objGeom_[4] = {};
    QLineEdit *objText_ = nullptr, *objFont_ = nullptr, *objFormat_ = nullptr;
    QDoubleSpinBox *objSize_ = nullptr, *objLineWidth_ = nullptr;
    QCheckBox *objBold_ = nullptr, *objItalic_ = nullptr, *objUnderline_ = nullptr, *objWrap_ = nullptr, *objStretch_ = nullptr;
    QCheckBox *objFrame_[4] = {};
    QComboBox *objAlignH_ = nullptr, *objAlignV_ = nullptr;
};
