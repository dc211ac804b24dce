/*
 * A dialog that edits one report layout in three linked ways: a tree of page settings, bands and
 * objects; form editors for the node picked in the tree; and the layout as plain text, with a live
 * preview beside them. The one model is layout_, and band_ and object_ name the picked node (band
 * -1 is page settings; object -1 is the band itself). Each form edit writes into layout_ at once,
 * and layoutChanged then rewrites the text, shows the check result and restarts the preview timer.
 * Text goes the other way only through applyText, which parses it into layout_. While the code
 * fills widgets itself, loading_ is set so their change signals write nothing back.
 */
#include "designer.h"
#include "preview.h"
#include "report.h"

#include <db/dataset.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Data roles on each tree item holding its band and object index; the page settings root holds -1
// in both, and a band item holds -1 as its object.
enum { RoleBand = Qt::UserRole, RoleObject = Qt::UserRole + 1 };
// Indexes into editors_; they must match the order in which buildUi adds the three pages.
enum EditorPage { PagePage = 0, BandPage = 1, ObjectPage = 2 };

// Keyboard tracking is off, so valueChanged fires when a value is committed rather than on every
// typed digit, and a half-typed number never reaches the layout.
QDoubleSpinBox *spin(QWidget *parent, const QString &name, qreal min, qreal max, qreal step = 0.5, int decimals = 1)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setDecimals(decimals);
    s->setKeyboardTracking(false);
    return s;
}

QCheckBox *check(QWidget *parent, const QString &name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QLineEdit *edit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Each name is both the text and the data of a repPaper_ entry; the custom entry added after them
// has empty data, which pageEdited takes as a free paper size.
const char *const paperNames[] = {"A3", "A4", "A5", "B5", "Letter", "Legal"};

} // namespace

// The data links are handed to report_ before buildUi, because buildUi fills the link box from
// report_->dataLinks(). The single-shot 300 ms timer gathers quick edits into one preview.
ReportDesigner::ReportDesigner(const QString &layoutText, const QList<ReportDataLink *> &links, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("报表设计"));
    setObjectName(QStringLiteral("ReportDesigner"));
    report_ = new Report(this);
    for (ReportDataLink *l : links) report_->addDataLink(l);
    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(300);
    connect(previewTimer_, &QTimer::timeout, this, &ReportDesigner::updatePreview);
    buildUi();

    QString error;
    // On success the text tab shows layout_.toText(), the layout written out again, not the text
    // as given; on failure layout_ is not assigned, the given text stays for editing, and
    // textEdited_ makes accept parse it again.
    if (auto parsed = ReportLayout::parse(layoutText, &error)) {
        layout_ = *parsed;
        rebuildTree();
        select(-1);
        textEdit_->setPlainText(layout_.toText());
        updatePreview();
    } else {
        // keep the text the user has, so it can be put right on the text tab
        rebuildTree();
        select(-1);
        textEdit_->setPlainText(layoutText);
        textEdited_ = true;
        tabs_->setCurrentIndex(1);
        setProblem(error);
    }
    resize(1200, 760);
}

ReportDesigner::~ReportDesigner() = default;

// Three panes in a splitter (tree, tabs, preview), then the status line and the OK and Cancel
// buttons below.
void ReportDesigner::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split, 1);

    // left: structure and the add/remove buttons
    auto *left = new QWidget(split);
    auto *lbox = new QVBoxLayout(left);
    lbox->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(left);
    tree_->setObjectName(QStringLiteral("bandTree"));
    tree_->setHeaderHidden(true);
    lbox->addWidget(tree_, 1);
    auto *bandRow = new QHBoxLayout;
    newBandKind_ = new QComboBox(left);
    newBandKind_->setObjectName(QStringLiteral("addBandKind"));
    // The kind is stored as int data on each entry; the add button reads it back with currentData.
    for (BandKind k : allBandKinds()) newBandKind_->addItem(bandKindName(k), int(k));
    auto *addBandBtn = new QPushButton(QStringLiteral("加入区段"), left);
    addBandBtn->setObjectName(QStringLiteral("addBand"));
    bandRow->addWidget(newBandKind_, 1);
    bandRow->addWidget(addBandBtn);
    lbox->addLayout(bandRow);
    auto *objRow = new QHBoxLayout;
    const struct {
        const char *name, *text;
        ReportObject::Kind kind;
    } adds[] = {{"addText", "文字", ReportObject::Text}, {"addLine", "线", ReportObject::Line}, {"addRect", "框", ReportObject::Rect},
                {"addEllipse", "椭圆", ReportObject::Ellipse}, {"addPicture", "图片", ReportObject::Picture}};
    for (const auto &a : adds) {
        auto *b = new QPushButton(QString::fromUtf8(a.text), left);
        b->setObjectName(QString::fromLatin1(a.name));
        // The lambda captures the kind by value, so each button adds its own kind of object.
        const ReportObject::Kind kind = a.kind;
        connect(b, &QPushButton::clicked, this, [this, kind] { addObject(kind); });
        objRow->addWidget(b);
    }
    lbox->addLayout(objRow);
    auto *removeBtn = new QPushButton(QStringLiteral("删除"), left);
    removeBtn->setObjectName(QStringLiteral("remove"));
    lbox->addWidget(removeBtn);
    connect(addBandBtn, &QPushButton::clicked, this, [this] { addBand(BandKind(newBandKind_->currentData().toInt())); });
    connect(removeBtn, &QPushButton::clicked, this, &ReportDesigner::removeSelected);
    // Picking a node reads its band and object indexes from the roles and refills the editors. It
    // is skipped while loading_, because rebuildTree clears the tree and sets the current item
    // itself, and those signals must not overwrite band_ and object_.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (loading_ || !item) return;
        band_ = item->data(0, RoleBand).toInt();
        object_ = item->data(0, RoleObject).toInt();
        loadEditors();
    });

    // middle: the editors and the layout text
    tabs_ = new QTabWidget(split);
    // The stacked pages follow the order of EditorPage: page settings, band, object.
    editors_ = new QStackedWidget(tabs_);
    tabs_->addTab(editors_, QStringLiteral("属性"));

    auto *pagePage = new QWidget(editors_);
    auto *pf = new QFormLayout(pagePage);
    repTitle_ = edit(pagePage, QStringLiteral("repTitle"));
    pf->addRow(QStringLiteral("标题"), repTitle_);
    repPaper_ = new QComboBox(pagePage);
    repPaper_->setObjectName(QStringLiteral("repPaper"));
    for (const char *n : paperNames) repPaper_->addItem(QString::fromLatin1(n), QString::fromLatin1(n));
    // The custom entry must stay last: loadEditors falls back to the last index for any paper name
    // it cannot find.
    repPaper_->addItem(QStringLiteral("自定义"), QString());
    pf->addRow(QStringLiteral("纸张"), repPaper_);
    repWidth_ = spin(pagePage, QStringLiteral("repWidth"), 20, 2000);
    repHeight_ = spin(pagePage, QStringLiteral("repHeight"), 20, 2000);
    pf->addRow(QStringLiteral("宽 (mm)"), repWidth_);
    pf->addRow(QStringLiteral("高 (mm)"), repHeight_);
    repLandscape_ = check(pagePage, QStringLiteral("repLandscape"), QStringLiteral("横向"));
    pf->addRow(QString(), repLandscape_);
    const char *marginNames[] = {"repMarginLeft", "repMarginTop", "repMarginRight", "repMarginBottom"};
    const char *marginLabels[] = {"左边距", "上边距", "右边距", "下边距"};
    for (int i = 0; i < 4; ++i) {
        // Margins go left, top, right, bottom, the same order pageEdited uses to build the
        // QMarginsF and loadEditors uses to fill the boxes.
        repMargin_[i] = spin(pagePage, QString::fromLatin1(marginNames[i]), 0, 200);
        pf->addRow(QString::fromUtf8(marginLabels[i]), repMargin_[i]);
    }
    repFont_ = edit(pagePage, QStringLiteral("repFont"));
    // An empty family is stored as empty text; the placeholder shows defaultReportFontFamily() in
    // that case.
    repFont_->setPlaceholderText(defaultReportFontFamily());
    pf->addRow(QStringLiteral("字体"), repFont_);
    repFontSize_ = spin(pagePage, QStringLiteral("repFontSize"), 1, 200);
    pf->addRow(QStringLiteral("字号"), repFontSize_);
    editors_->addWidget(pagePage);

    auto *bandPage = new QWidget(editors_);
    auto *bf = new QFormLayout(bandPage);
    bandKind_ = new QLabel(bandPage);
    bandKind_->setObjectName(QStringLiteral("bandKind"));
    bf->addRow(QStringLiteral("区段"), bandKind_);
    bandHeight_ = spin(bandPage, QStringLiteral("bandHeight"), 0, 2000);
    bf->addRow(QStringLiteral("高度 (mm)"), bandHeight_);
    bandLink_ = new QComboBox(bandPage);
    bandLink_->setObjectName(QStringLiteral("bandLink"));
    bandLink_->setEditable(true);
    // The empty first entry allows a band with no link; the box is editable, so a name that is not
    // among the links can also be typed.
    bandLink_->addItem(QString());
    for (ReportDataLink *l : report_->dataLinks()) bandLink_->addItem(l->name());
    bf->addRow(QStringLiteral("数据链接"), bandLink_);
    bandCondition_ = edit(bandPage, QStringLiteral("bandCondition"));
    bf->addRow(QStringLiteral("分组条件"), bandCondition_);
    bandNewPage_ = check(bandPage, QStringLiteral("bandNewPage"), QStringLiteral("新页开始"));
    bandRepeat_ = check(bandPage, QStringLiteral("bandRepeat"), QStringLiteral("每页重复"));
    bf->addRow(QString(), bandNewPage_);
    bf->addRow(QString(), bandRepeat_);
    editors_->addWidget(bandPage);

    auto *objPage = new QWidget(editors_);
    auto *of = new QFormLayout(objPage);
    objKind_ = new QLabel(objPage);
    objKind_->setObjectName(QStringLiteral("objKind"));
    of->addRow(QStringLiteral("对象"), objKind_);
    objText_ = edit(objPage, QStringLiteral("objText"));
    of->addRow(QStringLiteral("文字 / 字段"), objText_);
    const char *geomNames[] = {"objX", "objY", "objW", "objH"};
    const char *geomLabels[] = {"X (mm)", "Y (mm)", "宽 / X2 (mm)", "高 / Y2 (mm)"};
    for (int i = 0; i < 4; ++i) {
        // For line objects the third and fourth boxes hold the end point, so they may be smaller
        // than the first two; for the other kinds objectEdited clamps width and height at 0.
        objGeom_[i] = spin(objPage, QString::fromLatin1(geomNames[i]), -2000, 2000, 0.5, 2);
        of->addRow(QString::fromUtf8(geomLabels[i]), objGeom_[i]);
    }
    objFont_ = edit(objPage, QStringLiteral("objFont"));
    objFont_->setPlaceholderText(QStringLiteral("(报表字体)"));
    of->addRow(QStringLiteral("字体"), objFont_);
    objSize_ = spin(objPage, QStringLiteral("objSize"), 0, 200);
    // The special text is shown while the value sits at the minimum, 0, so a zero size reads as
    // the report's size.
    objSize_->setSpecialValueText(QStringLiteral("(报表字号)"));
    of->addRow(QStringLiteral("字号"), objSize_);
    auto *styleRow = new QHBoxLayout;
    objBold_ = check(objPage, QStringLiteral("objBold"), QStringLiteral("粗体"));
    objItalic_ = check(objPage, QStringLiteral("objItalic"), QStringLiteral("斜体"));
    objUnderline_ = check(objPage, QStringLiteral("objUnderline"), QStringLiteral("底线"));
    objWrap_ = check(objPage, QStringLiteral("objWrap"), QStringLiteral("换行"));
    objStretch_ = check(objPage, QStringLiteral("objStretch"), QStringLiteral("伸展"));
    for (QCheckBox *c : {objBold_, objItalic_, objUnderline_, objWrap_, objStretch_}) styleRow->addWidget(c);
    of->addRow(QString(), styleRow);
    auto *alignRow = new QHBoxLayout;
    objAlignH_ = new QComboBox(objPage);
    objAlignH_->setObjectName(QStringLiteral("objAlignH"));
    // The data are Qt alignment flags, ORed with the vertical choice in objectEdited.
    objAlignH_->addItem(QStringLiteral("靠左"), int(Qt::AlignLeft));
    objAlignH_->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    objAlignH_->addItem(QStringLiteral("靠右"), int(Qt::AlignRight));
    objAlignV_ = new QComboBox(objPage);
    objAlignV_->setObjectName(QStringLiteral("objAlignV"));
    objAlignV_->addItem(QStringLiteral("上"), int(Qt::AlignTop));
    objAlignV_->addItem(QStringLiteral("中"), int(Qt::AlignVCenter));
    objAlignV_->addItem(QStringLiteral("下"), int(Qt::AlignBottom));
    alignRow->addWidget(objAlignH_);
    alignRow->addWidget(objAlignV_);
    of->addRow(QStringLiteral("对齐"), alignRow);
    objFormat_ = edit(objPage, QStringLiteral("objFormat"));
    objFormat_->setPlaceholderText(QStringLiteral("#,##0.00"));
    of->addRow(QStringLiteral("格式"), objFormat_);
    auto *frameRow = new QHBoxLayout;
    const char *frameNames[] = {"objFrameLeft", "objFrameTop", "objFrameRight", "objFrameBottom"};
    const char *frameLabels[] = {"左", "上", "右", "下"};
    for (int i = 0; i < 4; ++i) {
        objFrame_[i] = check(objPage, QString::fromLatin1(frameNames[i]), QString::fromUtf8(frameLabels[i]));
        frameRow->addWidget(objFrame_[i]);
    }
    of->addRow(QStringLiteral("框线"), frameRow);
    objLineWidth_ = spin(objPage, QStringLiteral("objLineWidth"), 0, 20, 0.1, 2);
    of->addRow(QStringLiteral("线宽 (mm)"), objLineWidth_);
    editors_->addWidget(objPage);

    auto *textPage = new QWidget(tabs_);
    auto *tbox = new QVBoxLayout(textPage);
    textEdit_ = new QPlainTextEdit(textPage);
    textEdit_->setObjectName(QStringLiteral("layoutEdit"));
    textEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    tbox->addWidget(textEdit_, 1);
    auto *applyBtn = new QPushButton(QStringLiteral("套用文字"), textPage);
    applyBtn->setObjectName(QStringLiteral("applyText"));
    tbox->addWidget(applyBtn);
    tabs_->addTab(textPage, QStringLiteral("版面文字"));
    connect(applyBtn, &QPushButton::clicked, this, &ReportDesigner::applyText);
    // Typing marks the text as not yet applied; layoutChanged rewrites the text under loading_, so
    // its own changes do not count.
    connect(textEdit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) textEdited_ = true;
    });

    // right: live preview
    preview_ = new ReportPreview(split);
    preview_->setObjectName(QStringLiteral("designPreview"));
    // Stretch factors for tree, tabs and preview, in that order; setSizes gives their starting
    // widths.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 5);
    split->setSizes({300, 320, 560});
    preview_->zoomPageWidth();

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    // Shows whatever setProblem last set, in red; an empty text leaves it blank.
    status_->setStyleSheet(QStringLiteral("color: #b00000"));
    outer->addWidget(status_);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    auto *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // accepted is routed to the overridden accept, which may keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &ReportDesigner::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportDesigner::reject);
    outer->addWidget(buttons);

    // every editor writes back at once
    for (QLineEdit *e : {repTitle_, repFont_}) connect(e, &QLineEdit::textChanged, this, &ReportDesigner::pageEdited);
    for (QDoubleSpinBox *s : {repWidth_, repHeight_, repFontSize_, repMargin_[0], repMargin_[1], repMargin_[2], repMargin_[3]})
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::pageEdited);
    connect(repPaper_, &QComboBox::currentIndexChanged, this, &ReportDesigner::pageEdited);
    connect(repLandscape_, &QCheckBox::toggled, this, &ReportDesigner::pageEdited);

    connect(bandHeight_, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::bandEdited);
    connect(bandLink_, &QComboBox::currentTextChanged, this, &ReportDesigner::bandEdited);
    connect(bandCondition_, &QLineEdit::textChanged, this, &ReportDesigner::bandEdited);
    connect(bandNewPage_, &QCheckBox::toggled, this, &ReportDesigner::bandEdited);
    connect(bandRepeat_, &QCheckBox::toggled, this, &ReportDesigner::bandEdited);

    for (QLineEdit *e : {objText_, objFont_, objFormat_}) connect(e, &QLineEdit::textChanged, this, &ReportDesigner::objectEdited);
    for (QDoubleSpinBox *s : {objGeom_[0], objGeom_[1], objGeom_[2], objGeom_[3], objSize_, objLineWidth_})
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::objectEdited);
    for (QCheckBox *c : {objBold_, objItalic_, objUnderline_, objWrap_, objStretch_, objFrame_[0], objFrame_[1], objFrame_[2], objFrame_[3]})
        connect(c, &QCheckBox::toggled, this, &ReportDesigner::objectEdited);
    for (QComboBox *c : {objAlignH_, objAlignV_}) connect(c, &QComboBox::currentIndexChanged, this, &ReportDesigner::objectEdited);
}

// For example, a band of height 10 with link orders and no condition gives its kind name, then "10
// mm  [orders]".
QString ReportDesigner::bandLabel(const ReportBand &b) const
{
    QString s = QStringLiteral("%1  %2 mm").arg(bandKindName(b.kind)).arg(b.height);
    if (!b.link.isEmpty()) s += QStringLiteral("  [%1]").arg(b.link);
    if (!b.condition.isEmpty()) s += QStringLiteral("  (%1)").arg(b.condition);
    return s;
}

QString ReportDesigner::objectLabel(const ReportObject &o) const
{
    switch (o.kind) {
    // Text longer than 40 characters is cut to its first 40 and an ellipsis; a picture shows its
    // field after the kind word.
    case ReportObject::Text: return QStringLiteral("文字  ") + (o.text.size() > 40 ? o.text.left(40) + QStringLiteral("…") : o.text);
    case ReportObject::Line: return QStringLiteral("线");
    case ReportObject::Rect: return QStringLiteral("框");
    case ReportObject::Ellipse: return QStringLiteral("椭圆");
    case ReportObject::Picture: return QStringLiteral("图片  ") + o.field;
    }
    // Reached only for a kind value outside the five handled above.
    return QString();
}

// Rebuilds the whole tree from layout_, so every item's stored indexes match the current band and
// object lists after any insert or remove. The current item is the one matching band_ and object_,
// or the root when none does.
void ReportDesigner::rebuildTree()
{
    loading_ = true;
    tree_->clear();
    auto *root = new QTreeWidgetItem(tree_, {QStringLiteral("页面设置")});
    root->setData(0, RoleBand, -1);
    root->setData(0, RoleObject, -1);
    QTreeWidgetItem *current = root;
    for (int b = 0; b < layout_.bands.size(); ++b) {
        const ReportBand &band = layout_.bands[b];
        auto *bi = new QTreeWidgetItem(tree_, {bandLabel(band)});
        bi->setData(0, RoleBand, b);
        bi->setData(0, RoleObject, -1);
        // A band item becomes current only when no object of it is picked.
        if (b == band_ && object_ < 0) current = bi;
        for (int o = 0; o < band.objects.size(); ++o) {
            auto *oi = new QTreeWidgetItem(bi, {objectLabel(band.objects[o])});
            oi->setData(0, RoleBand, b);
            oi->setData(0, RoleObject, o);
            if (b == band_ && o == object_) current = oi;
        }
    }
    tree_->expandAll();
    // Setting the current item under loading_ keeps the selection handler from refilling the
    // editors; select does that itself afterwards.
    tree_->setCurrentItem(current);
    loading_ = false;
}

// Clamps the wanted node first: a band out of range falls back to page settings, and an object
// past the band's last falls back to the band. For example, select(2, 5) where band 2 has 3
// objects picks band 2 itself.
void ReportDesigner::select(int band, int object)
{
    if (band < 0 || band >= layout_.bands.size()) {
        band = -1;
        object = -1;
    } else if (object >= layout_.bands[band].objects.size()) {
        object = -1;
    }
    band_ = band;
    object_ = object;
    rebuildTree();
    loadEditors();
}

void ReportDesigner::loadEditors()
{
    loading_ = true;
    // The picked node decides which page is shown and filled: page settings, a band, or an object.
    if (band_ < 0) {
        editors_->setCurrentIndex(PagePage);
        repTitle_->setText(layout_.title);
        int idx = repPaper_->findData(layout_.paperName);
        // A paper name that is not in the list, the empty one included, selects the last (custom)
        // entry.
        repPaper_->setCurrentIndex(idx < 0 ? repPaper_->count() - 1 : idx);
        repWidth_->setValue(layout_.paperSize.width());
        repHeight_->setValue(layout_.paperSize.height());
        // Width and height can be typed only for a custom paper; a named paper takes its size from
        // paperSizeByName in pageEdited.
        repWidth_->setEnabled(layout_.paperName.isEmpty());
        repHeight_->setEnabled(layout_.paperName.isEmpty());
        repLandscape_->setChecked(layout_.landscape);
        const qreal m[] = {layout_.margins.left(), layout_.margins.top(), layout_.margins.right(), layout_.margins.bottom()};
        for (int i = 0; i < 4; ++i) repMargin_[i]->setValue(m[i]);
        repFont_->setText(layout_.fontFamily);
        repFontSize_->setValue(layout_.fontSize);
    } else if (object_ < 0) {
        editors_->setCurrentIndex(BandPage);
        const ReportBand &b = layout_.bands[band_];
        bandKind_->setText(bandKindName(b.kind));
        bandHeight_->setValue(b.height);
        bandLink_->setEditText(b.link);
        // These boxes are enabled only for the kinds that use them, and bandEdited writes the same
        // fields only under the same tests, so a disabled box never changes the band.
        bandLink_->setEnabled(bandTakesLink(b.kind));
        bandCondition_->setText(b.condition);
        bandCondition_->setEnabled(b.kind == BandKind::GroupHeader);
        bandNewPage_->setChecked(b.newPage);
        bandRepeat_->setChecked(b.repeat);
        bandRepeat_->setEnabled(bandTakesRepeat(b.kind));
    } else {
        editors_->setCurrentIndex(ObjectPage);
        const ReportObject &o = layout_.bands[band_].objects[object_];
        // The label is cut at its first space, so only the kind word is shown, without the text or
        // field after it.
        objKind_->setText(objectLabel(o).section(QLatin1Char(' '), 0, 0));
        const bool isText = o.kind == ReportObject::Text;
        // A picture edits its field in the text box, a text object its text; for lines, boxes and
        // ellipses the box is disabled.
        objText_->setText(o.kind == ReportObject::Picture ? o.field : o.text);
        objText_->setEnabled(isText || o.kind == ReportObject::Picture);
        // A line keeps its start and end points as the corners of rect, so the boxes show both
        // ends rather than a size.
        if (o.kind == ReportObject::Line) {
            objGeom_[0]->setValue(o.rect.left());
            objGeom_[1]->setValue(o.rect.top());
            objGeom_[2]->setValue(o.rect.right());
            objGeom_[3]->setValue(o.rect.bottom());
        } else {
            objGeom_[0]->setValue(o.rect.x());
            objGeom_[1]->setValue(o.rect.y());
            objGeom_[2]->setValue(o.rect.width());
            objGeom_[3]->setValue(o.rect.height());
        }
        objFont_->setText(o.fontFamily);
        objSize_->setValue(o.fontSize);
        objBold_->setChecked(o.bold);
        objItalic_->setChecked(o.italic);
        objUnderline_->setChecked(o.underline);
        objWrap_->setChecked(o.wrap);
        objStretch_->setChecked(o.stretch);
        // Checked in this order: an HCenter bit gives 1, else a Right bit gives 2, else 0.
        // Vertically a Top bit gives 0, a Bottom bit 2, and anything else, no vertical bit
        // included, gives 1. For example AlignRight | AlignTop gives 2 and 0.
        objAlignH_->setCurrentIndex(o.align & Qt::AlignHCenter ? 1 : o.align & Qt::AlignRight ? 2 : 0);
        objAlignV_->setCurrentIndex(o.align & Qt::AlignTop ? 0 : o.align & Qt::AlignBottom ? 2 : 1);
        objFormat_->setText(o.format);
        const int bits[] = {ReportObject::FrameLeft, ReportObject::FrameTop, ReportObject::FrameRight, ReportObject::FrameBottom};
        for (int i = 0; i < 4; ++i) objFrame_[i]->setChecked(o.frame & bits[i]);
        objLineWidth_->setValue(o.lineWidth);
        // Font, style, alignment, format and frame apply only to text objects; line width applies
        // to every kind except pictures.
        for (QWidget *w : std::initializer_list<QWidget *>{objFont_, objSize_, objBold_, objItalic_, objUnderline_, objWrap_, objStretch_, objAlignH_,
                                                           objAlignV_, objFormat_, objFrame_[0], objFrame_[1], objFrame_[2], objFrame_[3]})
            w->setEnabled(isText);
        objLineWidth_->setEnabled(o.kind != ReportObject::Picture);
    }
    loading_ = false;
}

// When the paper entry changed, a named paper takes its standard size, while switching to custom
// keeps the last size, so the boxes start from it. While custom stays chosen, the width and height
// boxes set the size.
void ReportDesigner::pageEdited()
{
    if (loading_) return;
    layout_.title = repTitle_->text();
    const QString paper = repPaper_->currentData().toString();
    if (paper != layout_.paperName) {
        layout_.paperName = paper;
        if (!paper.isEmpty()) layout_.paperSize = paperSizeByName(paper);
    } else if (paper.isEmpty()) {
        layout_.paperSize = QSizeF(repWidth_->value(), repHeight_->value());
    }
    layout_.landscape = repLandscape_->isChecked();
    layout_.margins = QMarginsF(repMargin_[0]->value(), repMargin_[1]->value(), repMargin_[2]->value(), repMargin_[3]->value());
    layout_.fontFamily = repFont_->text().trimmed();
    layout_.fontSize = repFontSize_->value();
    // loadEditors runs under loading_, so its setValue calls do not re-enter this slot.
    loadEditors();              // the size boxes follow a named paper
    layoutChanged();
}

void ReportDesigner::bandEdited()
{
    // Only a picked band is edited; with page settings or an object picked, the band editors'
    // signals do nothing.
    if (loading_ || band_ < 0 || object_ >= 0) return;
    ReportBand &b = layout_.bands[band_];
    b.height = bandHeight_->value();
    if (bandTakesLink(b.kind)) b.link = bandLink_->currentText().trimmed();
    if (b.kind == BandKind::GroupHeader) b.condition = bandCondition_->text().trimmed();
    b.newPage = bandNewPage_->isChecked();
    if (bandTakesRepeat(b.kind)) b.repeat = bandRepeat_->isChecked();
    // Only the current item's label is updated, not the whole tree, so the tree's state and
    // current item stay as they are.
    if (QTreeWidgetItem *it = tree_->currentItem()) it->setText(0, bandLabel(b));
    layoutChanged();
}

void ReportDesigner::objectEdited()
{
    if (loading_ || band_ < 0 || object_ < 0) return;
    ReportObject &o = layout_.bands[band_].objects[object_];
    // A picture's field is trimmed; a text object's text is kept exactly as typed, spaces
    // included.
    if (o.kind == ReportObject::Picture) o.field = objText_->text().trimmed();
    else if (o.kind == ReportObject::Text) o.text = objText_->text();
    // A line's rect is not normalised: from (10, 5) to (0, 5) gives width -10 and keeps the
    // direction. Other kinds clamp a negative width or height to 0.
    if (o.kind == ReportObject::Line)
        o.rect = QRectF(QPointF(objGeom_[0]->value(), objGeom_[1]->value()), QPointF(objGeom_[2]->value(), objGeom_[3]->value()));
    else
        o.rect = QRectF(objGeom_[0]->value(), objGeom_[1]->value(), qMax(0.0, objGeom_[2]->value()), qMax(0.0, objGeom_[3]->value()));
    if (o.kind == ReportObject::Text) {
        o.fontFamily = objFont_->text().trimmed();
        o.fontSize = objSize_->value();
        o.bold = objBold_->isChecked();
        o.italic = objItalic_->isChecked();
        o.underline = objUnderline_->isChecked();
        o.wrap = objWrap_->isChecked();
        o.stretch = objStretch_->isChecked();
        // The two data values are ORed, for example AlignHCenter | AlignBottom.
        o.align = Qt::Alignment(objAlignH_->currentData().toInt() | objAlignV_->currentData().toInt());
        o.format = objFormat_->text();
        const int bits[] = {ReportObject::FrameLeft, ReportObject::FrameTop, ReportObject::FrameRight, ReportObject::FrameBottom};
        // The frame is built from nothing, so an unchecked side is cleared.
        o.frame = 0;
        for (int i = 0; i < 4; ++i)
            if (objFrame_[i]->isChecked()) o.frame |= bits[i];
    }
    // Written for every kind; for pictures the disabled box still holds the value loadEditors
    // loaded from this object.
    o.lineWidth = objLineWidth_->value();
    if (QTreeWidgetItem *it = tree_->currentItem()) it->setText(0, objectLabel(o));
    layoutChanged();
}

// The text is rewritten under loading_ so textEdited_ is not set, then cleared: a form edit
// replaces any text edit not yet applied. The check result shows at once, while the preview waits
// until 300 ms after the last edit.
void ReportDesigner::layoutChanged()
{
    loading_ = true;
    textEdit_->setPlainText(layout_.toText());
    loading_ = false;
    textEdited_ = false;
    setProblem(layout_.check());
    previewTimer_->start();
}

int ReportDesigner::addBand(BandKind kind)
{
    ReportBand b;
    b.kind = kind;
    // Detail data bands start 6 high; every other kind starts 10 high.
    b.height = kind == BandKind::DetailData || kind == BandKind::SubDetailData ? 6 : 10;
    if (bandTakesLink(kind)) {
        // the first link no other data band walks yet
        for (ReportDataLink *l : report_->dataLinks()) {
            bool used = false;
            for (const ReportBand &o : layout_.bands) used = used || o.link.compare(l->name(), Qt::CaseInsensitive) == 0;
            if (!used) {
                b.link = l->name();
                break;
            }
        }
    }
    // bands are kept in the order of their kinds, so the text reads top to bottom
    int at = 0;
    for (int i = 0; i < layout_.bands.size(); ++i)
        if (int(layout_.bands[i].kind) <= int(kind)) at = i + 1;
    layout_.bands.insert(at, b);
    // select rebuilds the tree, so the new band is shown and picked before layoutChanged refreshes
    // the text and preview.
    select(at, -1);
    layoutChanged();
    return at;
}

int ReportDesigner::addObject(ReportObject::Kind kind)
{
    // Needs a band: with page settings picked nothing is added and -1 returned; with an object
    // picked the new one goes into that object's band.
    if (band_ < 0) return -1;
    ReportBand &b = layout_.bands[band_];
    ReportObject o;
    o.kind = kind;
    // Height is the band's height held between 1 and 6: a 10 high band gives 6, a 4 high band
    // gives 4, and a band of 0 gives 1.
    const qreal h = qMax<qreal>(1, qMin<qreal>(6, b.height));
    switch (kind) {
    case ReportObject::Text: o.rect = QRectF(0, 0, 40, h); o.text = QStringLiteral("文字"); break;
    case ReportObject::Line: o.rect = QRectF(QPointF(0, 0), QPointF(40, 0)); break;
    case ReportObject::Rect: case ReportObject::Ellipse: o.rect = QRectF(0, 0, 20, h); break;
    case ReportObject::Picture: {
        o.rect = QRectF(0, 0, 20, h);
        const QList<ReportDataLink *> links = report_->dataLinks();
        // The field is the first link's name plus ".image", or "link.image" when the report has no
        // links.
        o.field = (links.isEmpty() ? QStringLiteral("link") : links.first()->name()) + QStringLiteral(".image");
        break;
    }
    }
    b.objects << o;
    // Objects are appended, so the new one is always the band's last.
    const int at = b.objects.size() - 1;
    select(band_, at);
    layoutChanged();
    return at;
}

// Removing an object picks its band, and removing a band picks page settings; with page settings
// picked nothing is removed.
void ReportDesigner::removeSelected()
{
    if (band_ < 0) return;
    if (object_ >= 0) {
        layout_.bands[band_].objects.removeAt(object_);
        select(band_, -1);
    } else {
        layout_.bands.removeAt(band_);
        select(-1);
    }
    layoutChanged();
}

// On a parse error layout_ and the text stay as they are and the error is shown. On success the
// same band index is kept, capped at the last band, and objects are deselected: band_ 4 with two
// bands parsed picks band 1, and with no bands page settings. The text is not rewritten here.
bool ReportDesigner::applyText()
{
    QString error;
    auto parsed = ReportLayout::parse(textEdit_->toPlainText(), &error);
    if (!parsed) {
        setProblem(error);
        return false;
    }
    layout_ = *parsed;
    textEdited_ = false;
    select(qMin(band_, int(layout_.bands.size()) - 1), -1);
    // updatePreview runs right after and may replace this empty problem with a check or prepare
    // error.
    setProblem(QString());
    updatePreview();
    return true;
}

// problem_ keeps the text the status line shows.
void ReportDesigner::setProblem(const QString &text)
{
    problem_ = text;
    status_->setText(text);
}

// Stopping the timer means a direct call also drops a pending delayed one. A layout that fails
// check is not prepared, and the preview is emptied.
void ReportDesigner::updatePreview()
{
    previewTimer_->stop();
    const QString problem = layout_.check();
    if (!problem.isEmpty()) {
        setProblem(problem);
        preview_->setPages(PreparedPages());
        return;
    }
    report_->setLayout(layout_);
    if (report_->prepare()) {
        // The shown page number is read before the new pages are set and put back after, so the
        // preview stays on the same page across edits.
        const int page = preview_->pageNumber();
        preview_->setPages(report_->preparedPages());
        preview_->setPageNumber(page);
        setProblem(QString());
    } else {
        preview_->setPages(PreparedPages());
        setProblem(report_->errorText());
    }
}

// Text not yet applied must parse first, or the text tab is shown and the dialog stays open; then
// the layout must pass check before the dialog closes.
void ReportDesigner::accept()
{
    if (textEdited_ && !applyText()) {
        tabs_->setCurrentIndex(1);
        return;
    }
    const QString problem = layout_.check();
    if (!problem.isEmpty()) {
        setProblem(problem);
        return;
    }
    QDialog::accept();
}
