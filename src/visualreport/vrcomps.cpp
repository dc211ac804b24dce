/*
 * Implements the report parts declared in the header: text measurement and wrapping for the
 * layout, each control's printed text and auto-size, band-relative stretching of lines and shapes,
 * group keys, sum aggregates, small date and padding helpers, and the page canvas. All measurement
 * goes through a per-thread cache of FontMeasure objects matched on a font's name, size and style,
 * so WrapText and the width helpers share what each font has learned. Data-bound controls reach
 * their rows through DataSource_ and its data set, and fall back to fixed texts when no open data
 * set is linked. The canvas turns GDI-like calls into PageItem entries appended to the one page it
 * was built with, in call order.
 */
#include "vrcomps.h"
#include "visrep.h"

#include <db/datasource.h>
#include <db/errors.h>
#include <db/format.h>
#include <sys/env.h>
#include <ui/messages.h>
#include <gbk_text.h>

#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>

QString DefaultReportFontName() { return QString::fromUtf8("細明體"); }

namespace {
// A font as the screen measures it: the page model's own font at 96 pixels per inch,
// so what fits on the design form fits on the page.
QFont screenFont(const TFont &f) { return f.pageFont().toFont(ScreenPPI / 25.4); }

// The characters whose widths add up: printable, no mark that joins the one before,
// no control or format character, no tab (its width depends on where it stands), no
// surrogate, and only scripts shaped one character after another from left to right.
bool AdditiveChar(char16_t u)
{
    // C0 and C1 control codes are rejected first, which also covers tab, CR and LF.
    if (u < 0x20 || (u >= 0x7f && u < 0xa0)) return false;
    if (QChar::isSurrogate(u)) return false;
    switch (QChar::category(u)) {
    case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
    case QChar::Other_Control: case QChar::Other_Format: case QChar::Other_Surrogate: case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned: case QChar::Separator_Line: case QChar::Separator_Paragraph:
        return false;
    default: break;
    }
    switch (QChar::direction(u)) {
    // Right-to-left letters, Arabic numbers and non-spacing marks reorder or join their
    // neighbours, so their single widths cannot simply be added.
    case QChar::DirR: case QChar::DirAL: case QChar::DirAN: case QChar::DirNSM: return false;
    default: break;
    }
    const QChar::Script sc = QChar::script(u);
    // Common covers digits and punctuation; any other script makes surelyFits answer false, so the
    // text is shaped instead.
    return sc == QChar::Script_Common || sc == QChar::Script_Latin || sc == QChar::Script_Han;
}

// A font as the layout measures it, with what it has learned of the font so far:
// each character's advance shaped on its own and, for each pair of characters met
// side by side, how much wider the pair shapes than its two advances (kerning, a
// ligature). Shaping sets a text's glyphs pair by pair, so the advances and the
// pairs' gains add up to no less than the text's width: a text whose sum fits its
// box fits it, and is not shaped at all. Shaping every text of every row was most
// of what a list report's layout cost; a report meets few characters and pairs.
class FontMeasure {
public:
    // Every ASCII slot starts Unknown, so each character is measured the first time it is met.
    explicit FontMeasure(const TFont &f) : font(f), metrics(screenFont(f)) { ascii_.fill(Unknown); }
    TFont font;
    QFontMetricsF metrics;

    // The width the layout gives a line of text: its advance rounded up, plus one.
    int width(const QString &s) const { return int(std::ceil(metrics.horizontalAdvance(s))) + 1; }
    // Whether the text is certainly no wider than maxWidth (false: it may be; measure it).
    bool surelyFits(QStringView s, int maxWidth)
    {
        // room for rounding on the way: a text this close to its box's edge is measured
        const double room = maxWidth - 1 - Margin;
        // Example: maxWidth 100 gives room 98.5; a sum of 98.5 passes, and width() would give
        // ceil(98.5)+1 = 100, which still fits.
        double sum = 0;
        char16_t before = 0;
        for (const QChar ch : s) {
            const char16_t u = ch.unicode();
            const double a = advance(u);
            // A negative advance is NotAdditive: the sum cannot bound this text.
            if (a < 0) return false;
            sum += a;
            if (before) sum += pairGain(before, u);
            // Returns as soon as the running sum passes room, so a long text costs only its
            // leading part.
            if (sum > room) return false;
            before = u;
        }
        return true;
    }

private:
    // Both sentinels lie below any real advance; keeping them distinct means a non-additive
    // character is classified only once.
    static constexpr float Unknown = -2, NotAdditive = -1;
    static constexpr double Margin = 0.5;
    // Learned once per font and character; NotAdditive for a character the sum does not cover.
    double advance(char16_t u)
    {
        // ASCII characters use the fixed array; every other character goes to the hash.
        float *slot = u < 128 ? &ascii_[u] : nullptr;
        if (!slot) {
            auto it = others_.find(u);
            if (it == others_.end()) {
                // Past MaxLearned entries the whole hash is dropped and relearned; the slot
                // pointer is taken only after this clear.
                if (others_.size() > MaxLearned) others_.clear();
                it = others_.insert(u, Unknown);
            }
            slot = &*it;
        }
        // The advance is measured on the character as a one-character string.
        if (*slot == Unknown) *slot = AdditiveChar(u) ? float(metrics.horizontalAdvance(QString(QChar(u)))) : NotAdditive;
        return *slot;
    }
    // Never below zero: a pair that shapes narrower only leaves the sum an upper bound.
    double pairGain(char16_t a, char16_t b)
    {
        float *slot;
        if (a < 128 && b < 128) {
            if (!asciiPairs_) {
                // The 128×128 table is allocated only when the first ASCII pair is met.
                asciiPairs_ = std::make_unique<float[]>(128 * 128);
                std::fill_n(asciiPairs_.get(), 128 * 128, Unknown);
            }
            slot = &asciiPairs_[a * 128 + b];
        } else {
            // The key packs the first character into the high 16 bits and the second into the low
            // 16.
            const quint32 key = (quint32(a) << 16) | b;
            auto it = otherPairs_.find(key);
            if (it == otherPairs_.end()) {
                if (otherPairs_.size() > MaxLearned) otherPairs_.clear();
                it = otherPairs_.insert(key, Unknown);
            }
            slot = &*it;
        }
        if (*slot == Unknown) {
            const QChar pair[2] = {QChar(a), QChar(b)};
            // Example: a pair shaped at 15.5 with advances 7 and 8 stores 0.5; one shaped at 14.5
            // stores 0.
            const double gain = metrics.horizontalAdvance(QString(pair, 2)) - advance(a) - advance(b);
            *slot = float(std::max(0.0, gain));
        }
        return *slot;
    }
    static constexpr qsizetype MaxLearned = 200000;
    std::array<float, 128> ascii_;
    QHash<char16_t, float> others_;
    std::unique_ptr<float[]> asciiPairs_;
    QHash<quint32, float> otherPairs_;
};

// Measuring text is most of what a report's layout does: each font is made and
// matched once per thread, not once per text.
FontMeasure &screenMeasure(const TFont &f)
{
    // A deque keeps earlier elements in place on emplace_back, so last and references handed out
    // stay valid until the clear below.
    thread_local std::deque<FontMeasure> cache;
    thread_local FontMeasure *last = nullptr;
    // Colour is not compared: it does not change widths, so fonts differing only in colour share
    // one entry.
    auto same = [&f](const TFont &o) {
        return o.Size == f.Size && o.Bold == f.Bold && o.Italic == f.Italic && o.Underline == f.Underline && o.Name == f.Name;
    };
    if (last && same(last->font)) return *last;
    for (FontMeasure &e : cache)
        if (same(e.font)) return *(last = &e);
    // Once 64 fonts are cached the cache is emptied; references from earlier calls must not be
    // held across a call that adds a new font.
    if (cache.size() >= 64) {
        cache.clear();
        last = nullptr;
    }
    cache.emplace_back(f);
    return *(last = &cache.back());
}
const QFontMetricsF &screenMetrics(const TFont &f) { return screenMeasure(f).metrics; }

// Example: 12.5 gives 12 and 13.5 gives 14.
int roundEven(double v) { return int(std::nearbyint(v)); }   // halves to even (default rounding mode)
} // namespace

// Example: 10 pt gives 10×96/72 = 13.33, so -13; 9 pt gives exactly 12, so -12.
int TFont::Height() const { return -roundEven(Size * double(ScreenPPI) / 72.0); }

PageFont TFont::pageFont() const
{
    PageFont p;
    p.family = Name;
    p.pointSize = Size;
    p.bold = Bold;
    p.italic = Italic;
    p.underline = Underline;
    return p;
}

int LineTextWidth(const TFont &font, const QString &text)
{
    // Example: an advance of 40.2 gives ceil 41 plus one, 42.
    return screenMeasure(font).width(text);
}

int MaxCharWidth(const TFont &font) { return int(std::ceil(screenMetrics(font).maxWidth())); }

int AveCharWidth(const TFont &font) { return qRound(screenMetrics(font).averageCharWidth()); }

// Normalises CRLF to LF, splits into lines, keeps each line that fits and cuts the others greedily
// one character at a time; a lone CR forces a break, and the pieces are joined with CRLF.
QString WrapText(const TFont &font, const QString &text, int maxWidth)
{
    FontMeasure &m = screenMeasure(font);
    // a line fits when it surely does, else as measured
    auto fits = [&m, maxWidth](const QString &s) { return m.surelyFits(s, maxWidth) || m.width(s) <= maxWidth; };
    // one line that fits, as most texts of a report are
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) && fits(text)) return text;
    QString t = text;
    // Folding CRLF first makes each break count once when splitting on LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = t.split(QLatin1Char('\n'));
    QStringList out;
    for (const QString &line : lines) {
        if (fits(line)) {
            out << line;
            continue;
        }
        QString piece;
        QStringList pieces;
        // whole characters: a surrogate pair is never split
        for (int i = 0; i < line.size();) {
            // A high surrogate that is the last unit of the line is taken alone.
            const int n = (line.at(i).isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
            const QString ch = line.mid(i, n);
            i += n;
            // A CR still present after normalisation, with no LF after it, ends the current piece.
            if (ch == QLatin1String("\r")) {
                pieces << piece;
                piece.clear();
                continue;
            }
            // An empty piece always takes the character, so one wider than maxWidth gets a line of
            // its own and the loop always advances. Example: characters 9 px wide and maxWidth 30:
            // "ABC" gives 28, "ABCD" 37, so "ABCD" becomes "ABC" and "D".
            if (piece.isEmpty() || fits(piece + ch)) piece += ch;
            else {
                pieces << piece;
                piece = ch;
            }
        }
        // The last piece is pushed even when empty, for instance after a trailing CR.
        pieces << piece;
        out << pieces;
    }
    QString joined = out.join(QStringLiteral("\r\n"));
    // Only one trailing CRLF is removed: "abc\n" splits into "abc" and "", joins as "abc\r\n" and
    // returns "abc".
    if (joined.endsWith(QStringLiteral("\r\n"))) joined.chop(2);
    return joined;
}

// ---------------------------------------------------------------- items

TRptItem::TRptItem(QObject *parent) : QObject(parent) {}

QVector<TRptItem *> TRptItem::controls() const
{
    // Only children that are TRptItem are kept, in creation order.
    QVector<TRptItem *> l;
    for (QObject *o : children())
        if (auto *it = qobject_cast<TRptItem *>(o)) l << it;
    return l;
}

TRptPanel::TRptPanel(QObject *parent) : TRptItem(parent)
{
    Height = 41;
}

void TRptPanel::setHeight(int h)
{
    // An unchanged height does not fire OnResize.
    if (h == Height) return;
    Height = h;
    if (OnResize) OnResize(this);
}

TVisualReport *TRptPanel::sheet() const
{
    // Walks the whole parent chain, so a sub-panel inside a band still finds its sheet.
    for (QObject *o = parent(); o; o = o->parent())
        if (auto *s = qobject_cast<TVisualReport *>(o)) return s;
    return nullptr;
}

int TRptPanel::bandWidth() const
{
    // Only an aligned band whose direct parent is the sheet takes the sheet's width; any other
    // returns its own Width.
    if (Align == alTop || Align == alBottom || Align == alClient)
        if (auto *s = qobject_cast<TVisualReport *>(parent())) return s->Width;
    return Width;
}

bool TRptPanel::isSubPanel() const { return qobject_cast<const TRptSubPanel *>(this) != nullptr; }

TRptSubPanel::TRptSubPanel(QObject *parent) : TRptPanel(parent)
{
    // Unlike a band, a sub-panel starts unaligned and 60 pixels wide.
    Align = alNone;
    Width = 60;
}

TRptGroup::TRptGroup(QObject *parent) : TRptItem(parent)
{
    Width = 40;
    Height = 20;
}

DataSet *TRptGroup::dataSet() const { return DataSource_ ? DataSource_->dataSet() : nullptr; }

QString TRptGroup::BuildGroupKey()
{
    // With MultiKey and a handler, the key is whatever the handler writes; no data set is read.
    if (MultiKey && OnGetKey) {
        QString v;
        RunReportHandler([&] { OnGetKey(this, v); });
        return v;
    }
    DataSet *ds = dataSet();
    // No data set, no field list or a closed data set gives an empty key.
    if (!ds || DataField.isEmpty() || !ds->active()) return QString();
    QString key;
    // Values are joined with no separator: "A;B" with values "1" and "23" gives "123".
    for (const QString &name : DataField.split(QLatin1Char(';'))) {
        Field *f = ds->findField(name.left(255));
        // An unknown name, or an empty one from "A;;B" or a trailing ";", throws DbError naming
        // the group.
        if (!f || name.isEmpty())
            throw DbError(QStringLiteral("Group ") + Name() + QStringLiteral(" Field not Found :") + name);
        key += f->asString();
    }
    return key;
}

// ---------------------------------------------------------------- text controls

TRptControl::TRptControl(QObject *parent) : TRptItem(parent)
{
    Width = 65;
    Height = 17;
}

void TRptControl::setCaption(const QString &c)
{
    // An unchanged caption does nothing; otherwise the bounds are refitted before the repaint is
    // counted.
    if (c == caption_) return;
    caption_ = c;
    AdjustBounds();
    repaint();
}

void TRptControl::setAutoSize(bool v)
{
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustBounds();
}

void TRptControl::setDisplayWidth(int v)
{
    if (v == displayWidth_) return;
    displayWidth_ = v;
    AdjustBounds();
    repaint();
}

void TRptControl::setOrientation(TCtrlOrientation o)
{
    if (o == orientation_) return;
    orientation_ = o;
    AdjustBounds();
}

void TRptControl::setFont(const TFont &f)
{
    // No equality check: every call refits the bounds.
    Font = f;
    AdjustBounds();
}

QString TRptControl::GetText() { return caption_; }

QColor TRptControl::effectiveColor() const
{
    // Only a TRptPanel parent lends its colour; any other parent leaves the control's own Color.
    if (ParentColor)
        if (auto *b = qobject_cast<TRptPanel *>(parent())) return b->Color;
    return Color;
}

void TRptControl::AdjustBounds()
{
    // A no-op unless AutoSize is on; Left and Top never change.
    if (!autoSize_) return;
    const QString t = GetText();
    if (orientation_ == coVertical) {
        // one character per line, each a font height
        int chars = 0;
        // Counts characters, a surrogate pair once.
        for (int i = 0; i < t.size(); ++i)
            if (!t.at(i).isLowSurrogate()) ++chars;
        // Empty text still sizes to one character.
        if (t.isEmpty() || t == QLatin1String("&")) chars = qMax(chars, 1);
        Width = MaxCharWidth(Font);
        // Font.Height() is negative, so its negation is the pixel height: 10 pt and "ABC" give
        // 3×13+4 = 43.
        Height = chars * -Font.Height() + 4;
    } else if (displayWidth_ == 0) {
        const QFontMetricsF &fm = screenMetrics(Font);
        // Empty text is measured as a space so the control keeps one line's height.
        const QString s = t.isEmpty() ? QStringLiteral(" ") : t;
        QStringList lines = QString(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
        qreal w = 0;
        for (const QString &l : lines) w = qMax(w, fm.horizontalAdvance(l));
        Width = int(std::ceil(w)) + 2;
        Height = int(std::ceil(fm.height() * lines.size())) + 3;
    } else {
        // Example: 10 pt with DisplayWidth 8 gives width 80 and height 13.
        Width = Font.Size * displayWidth_;
        Height = -Font.Height();
    }
}

void TRptLabel::setText(const QString &t) { setCaption(t); }

void TRptField::setDataField(const QString &f)
{
    dataField_ = f;
    // Numeric fields turn right-justified only when the data set is open at this call; other types
    // keep the current Alignment.
    if (Field *fld = field()) {
        switch (fld->dataType()) {
        case FieldType::SmallInt: case FieldType::Integer: case FieldType::Float: case FieldType::Decimal:
            Alignment = taRightJustify;
            break;
        default: break;
        }
    }
}

Field *TRptField::field() const
{
    DataSet *ds = DataSource_ ? DataSource_->dataSet() : nullptr;
    if (!ds || dataField_.isEmpty() || !ds->active()) return nullptr;
    return ds->findField(dataField_);
}

QString TRptField::GetText()
{
    DataSet *ds = DataSource_ ? DataSource_->dataSet() : nullptr;
    // Unlinked or closed, the control shows its own name.
    if (!ds || dataField_.isEmpty() || !ds->active()) return Name();
    return ds->fieldByName(dataField_)->displayText();
}

TRptSum::TRptSum(QObject *parent) : TRptControl(parent) { Alignment = taRightJustify; }

void TRptSum::setPrintMask(const QString &m)
{
    if (m == printMask_) return;
    printMask_ = m;
    repaint();
}

QString TRptSum::GetText()
{
    DataSet *ds = DataSource_ ? DataSource_->dataSet() : nullptr;
    // Unlinked or closed, a sum prints "0".
    if (!ds || DataField.isEmpty() || !ds->active()) return QStringLiteral("0");
    // Example: Value 30 over count 4 formats 7.5 with the mask; count 0 prints "0".
    if (CalMode == cmAverage) return count > 0 ? formatFloat(printMask_, Value / count) : QStringLiteral("0");
    return formatFloat(printMask_, Value);
}

void TRptVariable::setVariable(TVariableType v)
{
    if (v == variable_) return;
    variable_ = v;
    repaint();
}

void TRptVariable::setDateType(TDateType d)
{
    if (d == dateType_) return;
    dateType_ = d;
    repaint();
}

QString TRptVariable::GetText()
{
    auto *band = qobject_cast<TRptPanel *>(parent());
    TVisualReport *sheet = band ? qobject_cast<TVisualReport *>(band->parent()) : nullptr;
    // Sheet values need a band standing directly on the sheet; anything else prints "Err!", except
    // vOther, which needs no sheet.
    if (!band || (!sheet && variable_ != vOther)) return QStringLiteral("Err!");
    // One clock reading serves both the date and time cases.
    const QDateTime now = Env::now();
    switch (variable_) {
    case vPageNumber: return QString::number(sheet->CurrentPage);
    case vTotalPages: return QString::number(sheet->TotalPages());
    case vSysDate: {
        const QDate d = now.date();
        // The year is shifted by 1911, padded to four digits and cut to its last two: 113 gives
        // "0113", then "13".
        const QString yy = ZeroPad(d.year() - 1911, 4).right(2), mm = ZeroPad(d.month(), 2), dd = ZeroPad(d.day(), 2);
        if (dateType_ == dtChinese) return yy + QLatin1Char('/') + mm + QLatin1Char('/') + dd;
        if (dateType_ == dtFullChinese)
            return yy + QString::fromUtf8("年") + mm + QString::fromUtf8("月") + dd + QString::fromUtf8("日");
        // dtAmerican and any other type use the current locale's short date.
        return QLocale().toString(d, QLocale::ShortFormat);
    }
    case vSysTime: return now.time().toString(QStringLiteral("HH:mm"));
    case vDetailCount: return QString::number(sheet->DetailCount);
    case vPageDetailCount: return QString::number(sheet->PageDetailCount);
    case vOther:
        if (OnGetVariable) {
            QString v;
            RunReportHandler([&] { OnGetVariable(v); });
            return v;
        }
        return QStringLiteral("[Other]");
    }
    // Reached only for a value outside the listed enumerators.
    return QString();
}

// ---------------------------------------------------------------- other controls

TRptLine::TRptLine(QObject *parent) : TRptItem(parent)
{
    Width = 100;
    Height = 20;
}

void TRptLine::stretch()
{
    auto *band = qobject_cast<TRptPanel *>(parent());
    if (!band) return;
    // A horizontal line keeps its vertical geometry, a vertical one its horizontal geometry;
    // diagonal styles stretch both ways.
    if (lineStyle_ != lsHorizon) {
        Top = 0;
        Height = band->Height;
    }
    if (lineStyle_ != lsVertical) {
        Left = 0;
        Width = band->bandWidth();
    }
}

void TRptLine::setLineStyle(TLineStyle s)
{
    // A new style re-stretches only while Full is set.
    lineStyle_ = s;
    if (full_) stretch();
}

void TRptLine::setFull(bool f)
{
    full_ = f;
    // Clearing Full leaves the bounds as they were stretched.
    if (f) stretch();
}

TRptShape::TRptShape(QObject *parent) : TRptItem(parent)
{
    Width = 65;
    Height = 65;
}

void TRptShape::setFullHeight(bool v)
{
    fullHeight_ = v;
    // Only setting the flag on a control whose parent is a band stretches it; clearing it keeps
    // the bounds.
    if (auto *band = qobject_cast<TRptPanel *>(parent()); v && band) {
        Top = 0;
        Height = band->Height;
    }
}

void TRptShape::setFullWidth(bool v)
{
    fullWidth_ = v;
    if (auto *band = qobject_cast<TRptPanel *>(parent()); v && band) {
        Left = 0;
        Width = band->bandWidth();
    }
}

TRptImage::TRptImage(QObject *parent) : TRptItem(parent)
{
    Width = 105;
    Height = 105;
}

QImage TRptDbImage::picture() const
{
    DataSet *ds = DataSource_ ? DataSource_->dataSet() : nullptr;
    // Unlinked, closed or empty data gives a null image, as does a blob that loadFromData cannot
    // read.
    if (!ds || DataField.isEmpty() || !ds->active() || ds->isEmpty()) return QImage();
    QImage img;
    img.loadFromData(ds->fieldByName(DataField)->asBytes());
    return img;
}

TRptMemo::TRptMemo(QObject *parent) : TRptItem(parent)
{
    Width = 185;
    Height = 89;
}

QStringList TRptMemo::shownLines(int innerWidth) const
{
    QStringList out;
    for (const QString &l : Lines)
        out << WrapText(Font, l, innerWidth).split(QStringLiteral("\r\n"));
    return out;
}

// A data memo starts with no margin, where a plain memo has 4.
TRptDbMemo::TRptDbMemo(QObject *parent) : TRptMemo(parent) { MarginSpace = 0; }

QStringList TRptDbMemo::shownLines(int innerWidth) const
{
    DataSet *ds = DataSource_ ? DataSource_->dataSet() : nullptr;
    if (!ds || DataField.isEmpty() || !ds->active() || ds->isEmpty()) return {};
    QString t = ds->fieldByName(DataField)->asString();
    // An empty field gives no lines rather than one empty line.
    if (t.isEmpty()) return {};
    return WrapText(Font, t, innerWidth).split(QStringLiteral("\r\n"));
}

TRptCheck::TRptCheck(QObject *parent) : TRptItem(parent)
{
    Width = 97;
    Height = 17;
}

bool TRptCheck::checked() const
{
    DataSet *ds = DataSource_ ? DataSource_->dataSet() : nullptr;
    // Unlinked, closed or empty data falls back to the Checked property.
    if (!ds || DataField.isEmpty() || !ds->active() || ds->isEmpty()) return Checked;
    return ds->fieldByName(DataField)->asBoolean();
}

// ---------------------------------------------------------------- sums

void ResetSum(TVisualReport *, TRptSum *sum)
{
    // Max starts at -1e16 and min at 1e16, so the first accumulated value replaces either.
    switch (sum->CalMode) {
    case cmSum: case cmCount: case cmAverage: sum->Value = 0; sum->count = 0; break;
    case cmMax: sum->Value = -1e16; break;
    case cmMin: sum->Value = 1e16; break;
    }
}

void AccumulateSum(TVisualReport *, TRptSum *sum)
{
    DataSet *ds = sum->DataSource_ ? sum->DataSource_->dataSet() : nullptr;
    if (!ds) return;
    // read before any test: a missing field fails the layout
    const double v = ds->fieldByName(sum->DataField)->asFloat();
    bool can = true;
    // The handler can veto this row by setting can to false; the value has already been read.
    if (sum->OnCalculate) RunReportHandler([&] { sum->OnCalculate(can); });
    if (!can) return;
    switch (sum->CalMode) {
    // Only sum and average raise count; cmCount adds to Value and leaves count at 0.
    case cmSum: case cmAverage: sum->Value += v; ++sum->count; break;
    case cmCount: sum->Value += 1; break;
    case cmMax: if (v > sum->Value) sum->Value = v; break;
    case cmMin: if (v < sum->Value) sum->Value = v; break;
    }
}

// ---------------------------------------------------------------- small helpers

QString PadLeft(const QString &text, int width, QChar ch)
{
    // Text already at least width long is returned unchanged, never cut.
    const int n = width - text.size();
    return (n > 0 ? QString(n, ch) : QString()) + text;
}

QString ZeroPad(int n, int width) { return PadLeft(QString::number(n), width, QLatin1Char('0')); }

QString RocDateString()
{
    const QDate d = Env::now().date();
    // Example: year offset 113, month 5, day 7 give "0113"+"05"+"07" = "01130507", and characters
    // 2 to 7 are "130507".
    return (ZeroPad(d.year() - 1911, 4) + ZeroPad(d.month(), 2) + ZeroPad(d.day(), 2)).mid(2, 6);
}

int ShowRptMessage(const QString &text)
{
    return MessageBox(Gbk::leftBytes(text, 83), QString::fromUtf8("警告訊息"), MB_OK);
}

// 24-hour hours and minutes with no separator.
QString TimeString() { return Env::now().time().toString(QStringLiteral("HHmm")); }

// ---------------------------------------------------------------- page canvas

QRectF TRptCanvas::mmRect(const TRect &r) { return QRectF(mm(r.Left), mm(r.Top), mm(r.width()), mm(r.height())); }

namespace {
Qt::PenStyle qtPen(TPenStyle s)
{
    switch (s) {
    case psSolid: case psInsideFrame: return Qt::SolidLine;
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    }
    return Qt::SolidLine;
}
// Widths 0 and 1 become three quarters of one pixel in millimetres, about 0.198 mm; width 3
// becomes 3×25.4/96 ≈ 0.79 mm.
qreal penMm(int width) { return width <= 1 ? TRptCanvas::mm(1) * 0.75 : TRptCanvas::mm(width); }
} // namespace

void TRptCanvas::DrawText(const QString &text, const TRect &rect, int flags, const QString &tag)
{
    // Text aligns to the top unless told otherwise; DT_RIGHT wins over DT_CENTER.
    int q = Qt::AlignTop;
    if (flags & DT_RIGHT) q |= Qt::AlignRight;
    else if (flags & DT_CENTER) q |= Qt::AlignHCenter;
    else q |= Qt::AlignLeft;
    // Vertical centring applies only together with DT_SINGLELINE.
    if (flags & DT_SINGLELINE && flags & DT_VCENTER) q = (q & ~Qt::AlignTop) | Qt::AlignVCenter;
    if (flags & DT_WORDBREAK && !(flags & DT_SINGLELINE)) q |= Qt::TextWordWrap;
    if (flags & DT_EXPANDTABS) q |= Qt::TextExpandTabs;
    QString t = text;
    if (t.contains(QLatin1Char('\r'))) t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // a page holds hundreds of these: the item is made in its place on the page
    PageItem &it = page_->items.emplaceBack();
    // The rectangle goes to millimetres, and the font to its page form with its colour.
    it.setText(mmRect(rect), std::move(t), Font.pageFont(), q, Font.Color);
    // an opaque brush fills behind the text; white is the paper itself
    if (Brush.Style == bsSolid && Brush.Color != QColor(Qt::white)) it.fill = Brush.Color;
    it.tag = tag;
}

void TRptCanvas::FillRect(const TRect &r)
{
    // The brush colour serves as both outline and fill with the pen off; the brush style is not
    // consulted.
    PageItem it = PageItem::makeRect(mmRect(r), 0, Brush.Color, Brush.Color);
    it.penStyle = Qt::NoPen;
    page_->items.append(std::move(it));
}

void TRptCanvas::Rectangle(const TRect &r, const QString &tag)
{
    // A clear brush passes an invalid QColor as the fill.
    PageItem it = PageItem::makeRect(mmRect(r), penMm(Pen.Width), Pen.Color,
                                     Brush.Style == bsSolid ? Brush.Color : QColor());
    it.penStyle = qtPen(Pen.Style);
    it.tag = tag;
    page_->items.append(std::move(it));
}

void TRptCanvas::Ellipse(const TRect &r)
{
    PageItem it = PageItem::makeEllipse(mmRect(r), penMm(Pen.Width), Pen.Color,
                                        Brush.Style == bsSolid ? Brush.Color : QColor());
    it.penStyle = qtPen(Pen.Style);
    page_->items.append(std::move(it));
}

void TRptCanvas::Line(int x1, int y1, int x2, int y2, const QString &tag)
{
    // A clear pen adds no item at all.
    if (Pen.Style == psClear) return;
    PageItem it = PageItem::makeLine(QLineF(mm(x1), mm(y1), mm(x2), mm(y2)), penMm(Pen.Width), Pen.Color, qtPen(Pen.Style));
    it.tag = tag;
    page_->items.append(std::move(it));
}

void TRptCanvas::StretchDraw(const TRect &r, const QImage &img, bool keepAspect)
{
    page_->items.append(PageItem::makeImage(mmRect(r), img, keepAspect));
}

// The other page's items are appended after this page's, so they are drawn on top.
void TRptCanvas::DrawPage(const PreparedPage &p) { page_->items += p.items; }
