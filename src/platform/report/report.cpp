/*
 * Turns a parsed report layout and its named data links into prepared pages, and wraps that work
 * in the Report object. Engine first compiles the layout: it parses text templates, group
 * conditions and picture fields, resolves every link reference, and attaches one accumulator to
 * each SUM or COUNT call. run() then walks the top, inner and sub-detail data sets through
 * LinkWalk, placing bands and breaking pages by band heights and by stretching texts.
 * Report::prepare builds a new Engine on each call and runs it once or twice, depending on what
 * the TOTALPAGES texts read; printing, PDF output and preview all use the pages it leaves.
 */
#include "report.h"
#include "printing.h"
#include "designer.h"
#include "expression.h"
#include "preview.h"

#include <db/dataset.h>
#include <db/errors.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QSet>
#include <QVBoxLayout>
#include <map>

namespace {

// The tolerance for comparing positions, so that rounding in summed qreal heights does not break a
// page when a band fits exactly.
constexpr qreal Eps = 1e-6;
// Room between a text and its frame, so frame lines never touch the glyphs.
constexpr qreal TextPadding = 0.5;
// Units per millimetre in which a stretching text is measured: fine enough that the
// rounding of the font's pixel size does not show.
constexpr qreal MeasureUnits = 100;

// A text's lines as they print in the width: its own line breaks, and a line too long
// broken after its last blank that fits, or else at the last character that fits.
QStringList wrappedLines(const QString &text, const QFontMetricsF &fm, qreal width)
{
    // An empty text yields no lines at all, whereas an empty line inside a text still yields one
    // empty entry.
    QStringList out;
    if (text.isEmpty()) return out;
    QString t = text;
    // CRLF is replaced before a lone CR, so "a\r\nb" becomes two lines and not three.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QString rest : t.split(QLatin1Char('\n'))) {
        // A single character wider than the width stays alone on its line; the size check stops
        // the loop from running forever on it.
        while (rest.size() > 1 && fm.horizontalAdvance(rest) > width) {
            // This is a binary search for the longest prefix that fits. Because lo starts at 1,
            // each pass takes at least one character and the loop always moves on.
            qsizetype lo = 1, hi = rest.size() - 1;
            while (lo < hi) {
                // mid rounds up, so setting lo to mid always narrows the range when hi is lo + 1.
                const qsizetype mid = (lo + hi + 1) / 2;
                if (fm.horizontalAdvance(rest.left(mid)) <= width) lo = mid;
                else hi = mid - 1;
            }
            qsizetype n = lo;
            // The cut never falls between a surrogate pair; the high half moves to the next line
            // along with its partner.
            if (n > 1 && rest.at(n - 1).isHighSurrogate()) --n;
            const qsizetype blank = rest.left(n).lastIndexOf(QLatin1Char(' '));
            // The line breaks after its last blank, which stays at the line's end. For "ab cd"
            // with four characters fitting, n is 4 and the blank sits at 2, so the lines are "ab "
            // and "cd".
            if (blank > 0) n = blank + 1;
            out << rest.left(n);
            rest = rest.mid(n);
        }
        out << rest;
    }
    return out;
}

// A line of 0 or less gives an empty prefix, which is how runtime errors carry no line number.
QString where(int line) { return line > 0 ? QStringLiteral("第 %1 行：").arg(line) : QString(); }

// Walks the rows of one link for one loop and puts the data set back where it stood.
class LinkWalk {
public:
    // A null link is a band without a link: the walk then touches no data set, and first() returns
    // true once.
    LinkWalk(ReportDataLink *link) : link_(link)
    {
        if (!link_) return;
        // onRefresh is called before the data set is fetched and checked.
        if (link_->onRefresh) link_->onRefresh(link_);
        ds_ = link_->dataSet();
        if (!ds_) throw ReportError(QStringLiteral("数据链接 '%1' 没有数据集").arg(link_->name()));
        if (!ds_->active()) throw ReportError(QStringLiteral("数据链接 '%1' 的数据集没有打开").arg(link_->name()));
        // Only an AllRecords link moves the cursor; any other range prints the current row once,
        // since next() then returns false.
        all_ = link_->range() == ReportDataLink::AllRecords;
        // An empty data set is not bookmarked, so the destructor has no position to restore.
        if (all_ && !ds_->isEmpty()) {
            mark_ = ds_->bookmark();
            marked_ = true;
        }
        // disableControls is paired with enableControls in the destructor; each walk is a local
        // object, so the pair also holds when an exception ends the loop.
        ds_->disableControls();
    }
    ~LinkWalk()
    {
        if (!ds_) return;
        try {
            // The cursor is put back only if the data set is still open and the bookmark is still
            // valid for it.
            if (marked_ && ds_->active() && ds_->bookmarkValid(mark_)) ds_->gotoBookmark(mark_);
        } catch (...) {
            // putting the cursor back must not hide the error that ended the walk
        }
        ds_->enableControls();
    }
    LinkWalk(const LinkWalk &) = delete;
    LinkWalk &operator=(const LinkWalk &) = delete;

    bool first()
    {
        if (!ds_) return true;          // a band without a link prints once
        // With no rows the loop body never runs, but the walks still place the loop's header and
        // footer.
        if (ds_->isEmpty()) return false;
        if (all_) ds_->first();
        return true;
    }
    bool next()
    {
        // Without a data set, or for a range other than AllRecords, the walk stops after its first
        // row.
        if (!ds_ || !all_) return false;
        ds_->next();
        return !ds_->eof();
    }
    // Group footers print with the values of the group's last row.
    void stepBack()
    {
        // stepBack and stepForward are used in pairs, so the cursor ends on the row it left.
        if (ds_ && all_) ds_->prior();
    }
    void stepForward()
    {
        if (ds_ && all_) ds_->next();
    }

private:
    ReportDataLink *link_;
    DataSet *ds_ = nullptr;
    bool all_ = true;
    bool marked_ = false;
    Bookmark mark_ = 0;
};

// Says when an accumulator starts again from zero: once per run, per page, per inner or sub loop,
// or when its group opens.
enum class Scope { Report, Page, InnerLoop, SubLoop, Group };

// The data loops, outermost first: a band's level says whose rows it prints.
enum Level { TopLevel = 0, InnerLevel = 1, SubLevel = 2, Levels = 3 };

// There is one accumulator per SUM or COUNT call in the layout, and the call node's slot holds its
// index in accs_.
struct Accumulator {
    ExprPtr arg;                    // null: COUNT()
    bool count = false;
    int source = TopLevel;          // the loop whose rows feed it
    Scope scope = Scope::Report;
    int group = -1;
    Decimal dsum;
    // fsum is kept beside dsum from the first value on. When a double arrives, the sum switches to
    // fsum and loses nothing: a decimal 1.50 followed by a double 2.25 gives isFloat with fsum
    // 3.75.
    double fsum = 0;
    bool isFloat = false;
    // The number of non-null values added; for COUNT() without an argument, the number of rows.
    qint64 n = 0;

    void reset()
    {
        dsum = Decimal();
        fsum = 0;
        isFloat = false;
        n = 0;
    }
    QVariant value() const
    {
        // COUNT reports n as an integer, and a SUM reports the decimal sum unless a float value
        // was added.
        if (count) return QVariant(qlonglong(n));
        return isFloat ? QVariant(fsum) : QVariant::fromValue(dsum);
    }
};

struct CompiledObject {
    const ReportObject *obj = nullptr;
    QVector<TextSegment> segments;
    ExprPtr picture;                // the blob field, as a field reference
    bool printsTotal = false;       // reads TOTALPAGES
    bool pageOnly = true;           // reads no field, no SUM or COUNT and no LINE#: the page number alone fixes it
};

struct CompiledBand {
    const ReportBand *band = nullptr;
    QVector<CompiledObject> objects;
    // If more than one object is marked to stretch, the last one wins, since compileInto
    // overwrites this index.
    int stretch = -1;               // the object whose text makes the band grow
    ExprPtr condition;
    // renderObjects and renderStretched copy this into renderingLevel_, so a header or footer
    // reads the LINE# of its own loop.
    int level = TopLevel;           // whose LINE# it reads
};

class Engine : public ExprContext {
public:
    Engine(const ReportLayout &layout, const QHash<QString, ReportDataLink *> &links) : layout_(layout), links_(links) {}

    void compile();
    // Whether the pages print the page count, and whether the texts that print it
    // can be filled in after a single pass (they read nothing that changes with the rows).
    bool printsTotal() const { return printsTotal_; }
    bool totalFilledAfter() const { return totalFilledAfter_; }
    // totalPages < 0: the texts printing the count are filled in once the pages are known.
    PreparedPages run(int totalPages);
    void setClock(const QDateTime &now) { now_ = now; }

    // The field is read at the data set's current row, so its value is whatever row the walk
    // stands on at that moment.
    QVariant fieldValue(const ExprNode &ref) override { return field(ref)->value(); }
    QVariant variable(const QString &name) override;
    // It reads the slot that compile() wrote into the call node.
    QVariant aggregate(const ExprNode &call) override { return accs_.at(call.slot).value(); }

private:
    Field *field(const ExprNode &ref);
    ReportDataLink *linkOf(const QString &name, int line);
    CompiledBand *compileBand(BandKind kind, int level = TopLevel);
    void compileInto(CompiledBand &cb);
    void checkRefs(const ExprPtr &e, int line);

    void startPage();
    void finishPage();
    void newPage()
    {
        finishPage();
        startPage();
    }
    void ensureRoom(const CompiledBand *b);
    void placeBand(const CompiledBand *b)
    {
        if (!b) return;
        ensureRoom(b);
        renderBand(b);
    }
    void renderBand(const CompiledBand *b);
    // Which of a band's objects: all, or those above or below its stretching text.
    enum class Part { All, Above, Below };
    void renderObjects(const CompiledBand *b, int skip, qreal top, Part part);
    void renderStretched(const CompiledBand *b);
    PageFont fontOf(const ReportObject &o) const;
    void textCell(QVector<PageItem> &items, const ReportObject &o, const QRectF &r, const QString &text) const;
    void fillInTotal();
    QString evalText(const CompiledObject &co);
    void accumulate(int source);
    void resetScope(Scope s, int fromGroup = 0);
    void walkTop();
    void walkInner();
    void walkSub();
    void openGroups(int from);
    void closeGroups(int from);

    const ReportLayout &layout_;
    QHash<QString, ReportDataLink *> links_;      // by lower-case name
    QDateTime now_;

    std::map<int, CompiledBand> bands_;            // single bands by kind; node-based, so pointers stay valid
    QVector<CompiledBand> groupHeaders_;
    QVector<CompiledBand> groupFootersInOrder_;
    // Indexed by group and pointing into groupFootersInOrder_, so that vector must not grow once
    // compile() has filled this one.
    QVector<CompiledBand *> footerOfGroup_;
    const CompiledBand *title_ = nullptr, *pageHeader_ = nullptr, *pageFooter_ = nullptr, *summary_ = nullptr;
    const CompiledBand *top_ = nullptr, *topHeader_ = nullptr, *topFooter_ = nullptr;
    const CompiledBand *inner_ = nullptr, *innerHeader_ = nullptr, *innerFooter_ = nullptr;
    const CompiledBand *sub_ = nullptr, *subHeader_ = nullptr, *subFooter_ = nullptr;
    const CompiledBand *subParent_ = nullptr;     // the detail band under whose rows the sub-detail is walked
    ReportDataLink *topLink_ = nullptr, *innerLink_ = nullptr, *subLink_ = nullptr;
    QVector<Accumulator> accs_;
    // totalFilledAfter_ starts true and can only turn false, once any TOTALPAGES text reads row
    // values.
    bool printsTotal_ = false, totalFilledAfter_ = true;

    // per run
    PreparedPages out_;
    PreparedPage page_;
    int pageNo_ = 0, totalPages_ = 0;
    // y_ is the next free position on the page, bodyTop_ is where rows start below the page's
    // headers, and footerTop_ is where the page footer begins.
    qreal y_ = 0, bodyTop_ = 0, footerTop_ = 0;
    bool inTop_ = false, inInner_ = false, inSub_ = false;
    int lines_[Levels] = {0, 0, 0};                // LINE# of each loop
    // This is the loop whose count LINE# returns while a band or an accumulator is being
    // evaluated.
    int renderingLevel_ = TopLevel;
    // the texts that print the page count, while it is not known yet
    struct Pending {
        int page, item, pageNo;
        const CompiledObject *co;
        QRectF rect;
    };
    bool fillTotalAfter_ = false;
    QVector<Pending> pending_;
};

ReportDataLink *Engine::linkOf(const QString &name, int line)
{
    // The name is lower-cased before lookup, so a reference matches its link whatever its case,
    // because prepare() stores the keys lower-cased.
    ReportDataLink *l = links_.value(name.toLower());
    if (!l) throw ReportError(where(line) + QStringLiteral("没有名为 '%1' 的数据链接").arg(name));
    return l;
}

Field *Engine::field(const ExprNode &ref)
{
    ReportDataLink *l = linkOf(ref.link, 0);
    DataSet *ds = l->dataSet();
    if (!ds) throw ReportError(QStringLiteral("数据链接 '%1' 没有数据集").arg(l->name()));
    if (!ds->active()) throw ReportError(QStringLiteral("数据链接 '%1' 的数据集没有打开").arg(l->name()));
    Field *f = ds->findField(ref.field);
    if (!f) throw ReportError(QStringLiteral("数据链接 '%1' 没有字段 '%2'").arg(l->name(), ref.field));
    return f;
}

QVariant Engine::variable(const QString &name)
{
    if (name == QLatin1String("PAGE#")) return QVariant(qlonglong(pageNo_));
    if (name == QLatin1String("TOTALPAGES")) return QVariant(qlonglong(totalPages_));
    if (name == QLatin1String("LINE#")) return QVariant(qlonglong(lines_[renderingLevel_]));
    // DATE is midnight of the clock's day, and TIME is text, not a time value.
    if (name == QLatin1String("DATE")) return QDateTime(now_.date(), QTime(0, 0));
    if (name == QLatin1String("TIME")) return now_.time().toString(QStringLiteral("HH:mm:ss"));
    // An unknown name gives an invalid QVariant and not an error.
    return QVariant();
}

void Engine::checkRefs(const ExprPtr &e, int line)
{
    forEachNode(e, [&](ExprNode &n) {
        // Only the link is checked here; a missing field is reported when it is first read.
        if (n.type == ExprNode::FieldRef) linkOf(n.link, line);
    });
}

void Engine::compileInto(CompiledBand &cb)
{
    const ReportBand &b = *cb.band;
    if (b.kind == BandKind::GroupHeader) {
        QString cond = b.condition.trimmed();
        // A condition written as "[expr]" loses its brackets; one without them is parsed as it
        // stands.
        if (cond.startsWith(QLatin1Char('[')) && cond.endsWith(QLatin1Char(']'))) cond = cond.mid(1, cond.size() - 2);
        QString why;
        cb.condition = parseExpression(cond, &why);
        if (!cb.condition) throw ReportError(where(b.sourceLine) + QStringLiteral("condition：") + why);
        checkRefs(cb.condition, b.sourceLine);
    }
    for (const ReportObject &o : b.objects) {
        CompiledObject co;
        co.obj = &o;
        if (o.kind == ReportObject::Text) {
            QString why;
            if (!parseTextTemplate(o.text, &co.segments, &why)) throw ReportError(where(o.sourceLine) + why);
            for (const TextSegment &s : co.segments) {
                checkRefs(s.expr, o.sourceLine);
                forEachNode(s.expr, [&](ExprNode &n) {
                    const bool variable = n.type == ExprNode::Variable;
                    if (variable && n.name == QLatin1String("TOTALPAGES")) co.printsTotal = true;
                    // Reading a field, LINE#, SUM or COUNT ties the text to the rows, so its value
                    // cannot be worked out later from the page number alone.
                    if (n.type == ExprNode::FieldRef || (variable && n.name == QLatin1String("LINE#")) ||
                        (n.type == ExprNode::Call && (n.name == QLatin1String("SUM") || n.name == QLatin1String("COUNT"))))
                        co.pageOnly = false;
                });
            }
            if (co.printsTotal) {
                printsTotal_ = true;
                // A single TOTALPAGES text that reads row values is enough to make prepare() run
                // the whole report twice.
                totalFilledAfter_ = totalFilledAfter_ && co.pageOnly;
            }
            if (o.stretch) cb.stretch = int(cb.objects.size());
        } else if (o.kind == ReportObject::Picture) {
            QString why;
            co.picture = parseExpression(o.field, &why);
            // A picture's field must be a plain link.field reference, because rendering reads the
            // field's bytes directly.
            if (!co.picture || co.picture->type != ExprNode::FieldRef)
                throw ReportError(where(o.sourceLine) + QStringLiteral("picture 的 field= 应写作 链接.字段，而不是 '%1'").arg(o.field));
            checkRefs(co.picture, o.sourceLine);
        }
        cb.objects << co;
    }
}

CompiledBand *Engine::compileBand(BandKind kind, int level)
{
    const ReportBand *b = layout_.band(kind);
    if (!b) return nullptr;
    // bands_ is keyed by kind, and a std::map keeps its nodes in place, so this pointer stays
    // valid while more bands are added.
    CompiledBand &cb = bands_[int(kind)];
    cb.band = b;
    cb.level = level;
    compileInto(cb);
    return &cb;
}

void Engine::compile()
{
    const QString problem = layout_.check();
    if (!problem.isEmpty()) throw ReportError(problem);
    // With a master band, it forms the top loop and the detail band becomes the inner loop;
    // without one, the detail band is the top loop.
    const bool hasMaster = layout_.band(BandKind::MasterData) != nullptr;
    title_ = compileBand(BandKind::ReportTitle);
    pageHeader_ = compileBand(BandKind::PageHeader);
    pageFooter_ = compileBand(BandKind::PageFooter);
    summary_ = compileBand(BandKind::ReportSummary);
    if (hasMaster) {
        top_ = compileBand(BandKind::MasterData);
        topHeader_ = compileBand(BandKind::MasterHeader);
        topFooter_ = compileBand(BandKind::MasterFooter);
        inner_ = compileBand(BandKind::DetailData, InnerLevel);
        innerHeader_ = compileBand(BandKind::DetailHeader, InnerLevel);
        innerFooter_ = compileBand(BandKind::DetailFooter, InnerLevel);
    } else {
        top_ = compileBand(BandKind::DetailData);
        topHeader_ = compileBand(BandKind::DetailHeader);
        topFooter_ = compileBand(BandKind::DetailFooter);
    }
    // the layout's check has made sure a sub-detail band stands under a detail band
    sub_ = compileBand(BandKind::SubDetailData, SubLevel);
    subHeader_ = compileBand(BandKind::SubDetailHeader, SubLevel);
    subFooter_ = compileBand(BandKind::SubDetailFooter, SubLevel);
    if (sub_) subParent_ = hasMaster ? inner_ : top_;
    // A top band without a link leaves topLink_ null, and the walk then prints it once.
    if (top_ && !top_->band->link.isEmpty()) topLink_ = linkOf(top_->band->link, top_->band->sourceLine);
    if (inner_) innerLink_ = linkOf(inner_->band->link, inner_->band->sourceLine);
    if (sub_) subLink_ = linkOf(sub_->band->link, sub_->band->sourceLine);

    for (const ReportBand &b : layout_.bands) {
        if (b.kind != BandKind::GroupHeader && b.kind != BandKind::GroupFooter) continue;
        CompiledBand cb;
        cb.band = &b;
        // The compiled copy keeps pointers into layout_'s objects, not into cb, so copying it into
        // the vector leaves those pointers valid.
        compileInto(cb);
        (b.kind == BandKind::GroupHeader ? groupHeaders_ : groupFootersInOrder_) << cb;
    }
    // the first footer written closes the innermost group
    const int groups = groupHeaders_.size();
    footerOfGroup_.fill(nullptr, groups);
    // With three groups and two footers, the first footer goes to group 2 and the second to group
    // 1, while group 0 has no footer.
    for (int j = 0; j < groupFootersInOrder_.size(); ++j) footerOfGroup_[groups - 1 - j] = &groupFootersInOrder_[j];

    // SUM and COUNT: which rows feed them and when they start again
    auto addAccumulators = [&](CompiledBand &cb, Scope scope, int group) {
        const BandKind kind = cb.band->kind;
        for (CompiledObject &co : cb.objects) {
            for (TextSegment &s : co.segments) {
                forEachNode(s.expr, [&](ExprNode &n) {
                    if (n.type != ExprNode::Call || (n.name != QLatin1String("SUM") && n.name != QLatin1String("COUNT"))) return;
                    Accumulator a;
                    a.count = n.name == QLatin1String("COUNT");
                    a.arg = n.args.value(0);
                    a.scope = scope;
                    a.group = group;
                    QSet<QString> read;
                    forEachNode(a.arg, [&](ExprNode &r) {
                        if (r.type == ExprNode::FieldRef) read.insert(r.link.toLower());
                    });
                    const QString line = where(co.obj->sourceLine);
                    // The source is the innermost walked link that the argument reads. A SUM
                    // reading both a sub-detail and a top field therefore adds once per sub-detail
                    // row.
                    if (subLink_ && read.contains(subLink_->name().toLower())) a.source = SubLevel;
                    else if (innerLink_ && read.contains(innerLink_->name().toLower())) a.source = InnerLevel;
                    else if (topLink_ && read.contains(topLink_->name().toLower())) a.source = TopLevel;
                    else if (!read.isEmpty())
                        throw ReportError(line + QStringLiteral("[%1]：没有区段逐笔走过链接 '%2'").arg(s.source, *read.begin()));
                    else if (kind == BandKind::SubDetailFooter && sub_) a.source = SubLevel;
                    else if (kind == BandKind::DetailFooter && inner_) a.source = InnerLevel;
                    else if (top_) a.source = TopLevel;
                    else throw ReportError(line + QStringLiteral("[%1]：没有可供计数的数据区段").arg(s.source));
                    // The slot is written on the node inside the compiled segment, so evaluating
                    // that node later reads this accumulator.
                    n.slot = accs_.size();
                    accs_ << a;
                });
            }
        }
    };
    // Only footers and the summary get accumulators; a SUM in any other band has no slot assigned
    // here.
    for (auto &[k, cb] : bands_) {
        const BandKind kind = cb.band->kind;
        if (kind == BandKind::PageFooter) addAccumulators(cb, Scope::Page, -1);
        else if (kind == BandKind::SubDetailFooter) addAccumulators(cb, Scope::SubLoop, -1);
        else if (kind == BandKind::DetailFooter && inner_) addAccumulators(cb, Scope::InnerLoop, -1);
        else if (kind == BandKind::DetailFooter || kind == BandKind::MasterFooter || kind == BandKind::ReportSummary)
            addAccumulators(cb, Scope::Report, -1);
    }
    for (int g = 0; g < groups; ++g)
        if (footerOfGroup_[g]) addAccumulators(*footerOfGroup_[g], Scope::Group, g);
}

void Engine::resetScope(Scope s, int fromGroup)
{
    // A group reset clears the group that opens and every group inside it, while the outer groups
    // keep their sums.
    for (Accumulator &a : accs_)
        if (a.scope == s && (s != Scope::Group || a.group >= fromGroup)) a.reset();
}

void Engine::accumulate(int source)
{
    // Setting the level here makes LINE# inside an argument read the count of the loop that feeds
    // it.
    renderingLevel_ = source;
    for (Accumulator &a : accs_) {
        if (a.source != source) continue;
        if (a.count) {
            // COUNT() counts every row, while COUNT(x) counts only the rows where x is neither
            // invalid nor null.
            if (!a.arg) ++a.n;
            else {
                const QVariant v = evaluateExpression(*a.arg, *this);
                if (v.isValid() && !v.isNull()) ++a.n;
            }
            continue;
        }
        const QVariant v = evaluateExpression(*a.arg, *this);
        if (!v.isValid() || v.isNull()) continue;
        // A Decimal adds to both sums; for example 2.10 makes dsum 2.10 and adds 2.1 to fsum.
        if (v.metaType() == QMetaType::fromType<Decimal>()) {
            a.dsum += v.value<Decimal>();
            a.fsum += v.value<Decimal>().toDouble();
        } else if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
            a.isFloat = true;
            a.fsum += v.toDouble();
        } else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong ||
                   v.metaType().id() == QMetaType::Short || v.metaType().id() == QMetaType::UInt) {
            a.dsum += Decimal::fromVariant(v);
            a.fsum += v.toDouble();
        } else {
            // Any other type, text for example, stops the whole report with an error.
            throw ReportError(QStringLiteral("SUM 不能累加文字 '%1'").arg(valueText(v)));
        }
        ++a.n;
    }
}

void Engine::startPage()
{
    page_ = PreparedPage();
    page_.paperSize = layout_.pageSize();
    page_.margins = layout_.margins;
    ++pageNo_;
    y_ = layout_.margins.top();
    // For example, a paper height of 297 with a bottom margin of 10 and a page footer of 15 puts
    // footerTop_ at 272.
    footerTop_ = page_.paperSize.height() - layout_.margins.bottom() - (pageFooter_ ? pageFooter_->band->height : 0);
    // The Page scope starts again on each page, so a page footer's sums cover only that page's
    // rows.
    resetScope(Scope::Page);
    if (pageNo_ == 1 && title_) renderBand(title_);
    if (pageHeader_) renderBand(pageHeader_);
    // The repeated headers of the loops still open are placed on each new page, outermost first.
    if (inTop_ && topHeader_ && topHeader_->band->repeat) renderBand(topHeader_);
    if (inInner_ && innerHeader_ && innerHeader_->band->repeat) renderBand(innerHeader_);
    if (inSub_ && subHeader_ && subHeader_->band->repeat) renderBand(subHeader_);
    // bodyTop_ is set after all the headers, so a page holding only headers counts as empty when
    // ensureRoom checks it.
    bodyTop_ = y_;
}

void Engine::finishPage()
{
    if (pageFooter_) {
        // The footer always sits at footerTop_, however far down the rows reached.
        y_ = footerTop_;
        renderBand(pageFooter_);
    }
    out_.append(page_);
}

void Engine::ensureRoom(const CompiledBand *b)
{
    // A page with nothing below its headers never breaks, so a band taller than the body, or a
    // newPage band at the top of a page, prints there instead of opening pages without end.
    const bool pageHasRows = y_ > bodyTop_ + Eps;
    if (b->band->newPage && pageHasRows) newPage();
    else if (y_ + b->band->height > footerTop_ + Eps && pageHasRows) newPage();
}

QString Engine::evalText(const CompiledObject &co)
{
    QString s;
    for (const TextSegment &seg : co.segments) {
        if (!seg.expr) {
            s += seg.literal;
            continue;
        }
        const QString mask = seg.mask.isEmpty() ? co.obj->format : seg.mask;
        // Any mask, or any expression other than a bare field, goes through valueText instead of
        // the field's own text.
        if (seg.expr->type == ExprNode::FieldRef && mask.isEmpty()) {
            // a bare field prints as its data set shows it, with the field's own display format
            s += field(*seg.expr)->displayText();
            continue;
        }
        s += valueText(evaluateExpression(*seg.expr, *this), mask);
    }
    return s;
}

void Engine::renderBand(const CompiledBand *b)
{
    if (b->stretch >= 0) {
        renderStretched(b);
        return;
    }
    renderObjects(b, -1, y_, Part::All);
    y_ += b->band->height;
}

// The band as laid out down to its stretching text, the text line by line (as many
// lines on this page as it holds, the rest on the pages after it), then what the band
// holds below the text, moved down as far as the text grew.
void Engine::renderStretched(const CompiledBand *b)
{
    renderingLevel_ = b->level;
    const CompiledObject &co = b->objects[b->stretch];
    const ReportObject &o = *co.obj;
    // The font is measured at MeasureUnits units per millimetre and scaled back, so a line spacing
    // of 450 units gives a line of 4.5.
    const QFontMetricsF fm(fontOf(o).toFont(MeasureUnits));
    const qreal lineHeight = fm.lineSpacing() / MeasureUnits;
    // Padding is taken off both sides only when the text is wider than twice the padding, which
    // matches the rectangle textCell draws in.
    const qreal width = o.rect.width() > 2 * TextPadding ? o.rect.width() - 2 * TextPadding : o.rect.width();
    const QStringList lines = wrappedLines(evalText(co), fm, width * MeasureUnits);
    renderObjects(b, b->stretch, y_, Part::Above);
    ReportObject line = o;
    // Each line cell drops the frame and fill, and is drawn one line tall with no wrap of its own,
    // since the lines are already wrapped.
    line.frame = 0;
    line.fill = QColor();
    line.wrap = false;
    line.align = (o.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    const qreal start = y_;
    qreal top = y_ + o.rect.top();
    bool broke = false;
    for (const QString &text : lines) {
        // A line that would cross into the footer starts a new page, unless it is already the
        // first thing on the body, so an overlong line cannot loop forever.
        if (top + lineHeight > footerTop_ + Eps && top > bodyTop_ + Eps) {
            newPage();
            top = y_;
            broke = true;
        }
        textCell(page_.items, line, QRectF(layout_.margins.left() + o.rect.left(), top, o.rect.width(), lineHeight), text);
        top += lineHeight;
    }
    // Without a page break the band keeps at least its laid-out height down to the text's bottom;
    // after a break, only the text's end decides.
    qreal end = broke ? top : qMax(top, start + o.rect.bottom());
    // below is the part of the band under the stretching text, and it moves down as a whole.
    const qreal below = qMax<qreal>(0, b->band->height - o.rect.bottom());
    if (end + below > footerTop_ + Eps && end > bodyTop_ + Eps) {
        newPage();
        end = y_;
    }
    // The objects below are shifted by as much as the text grew: their top edge is end minus the
    // text's laid-out bottom.
    renderObjects(b, b->stretch, end - o.rect.bottom(), Part::Below);
    y_ = end + below;
}

void Engine::renderObjects(const CompiledBand *b, int skip, qreal top, Part part)
{
    renderingLevel_ = b->level;
    const QPointF origin(layout_.margins.left(), top);
    // An object whose top is at or below the stretching text's bottom counts as Below, and every
    // other object as Above.
    const qreal split = skip >= 0 ? b->objects[skip].obj->rect.bottom() - Eps : 0;
    for (int i = 0; i < b->objects.size(); ++i) {
        if (i == skip) continue;
        const CompiledObject &co = b->objects[i];
        const ReportObject &o = *co.obj;
        const bool below = o.rect.top() >= split;
        if ((part == Part::Above && below) || (part == Part::Below && !below)) continue;
        const QRectF r = o.rect.translated(origin);
        const QColor colour = o.color.isValid() ? o.color : QColor(Qt::black);
        switch (o.kind) {
        case ReportObject::Text:
            if (fillTotalAfter_ && co.printsTotal) {
                // a stand-in until the count is known: fillInTotal() puts the text's items there
                pending_.append({int(out_.count()), int(page_.items.size()), pageNo_, &co, r});
                page_.items << PageItem();
                break;
            }
            textCell(page_.items, o, r, evalText(co));
            break;
        case ReportObject::Line:
            page_.items << PageItem::makeLine(QLineF(o.rect.topLeft() + origin, o.rect.bottomRight() + origin), o.lineWidth,
                                              colour, o.lineStyle);
            break;
        case ReportObject::Rect:
        case ReportObject::Ellipse: {
            PageItem it = o.kind == ReportObject::Rect ? PageItem::makeRect(r, o.lineWidth, colour, o.fill)
                                                       : PageItem::makeEllipse(r, o.lineWidth, colour, o.fill);
            it.penStyle = o.lineStyle;
            page_.items << it;
            break;
        }
        case ReportObject::Picture: {
            const QByteArray bytes = field(*co.picture)->asBytes();
            // An empty blob, or bytes that QImage cannot decode, draw nothing.
            if (bytes.isEmpty()) break;
            const QImage img = QImage::fromData(bytes);
            if (!img.isNull()) page_.items << PageItem::makeImage(r, img, o.keepAspect);
            break;
        }
        }
    }
}

PageFont Engine::fontOf(const ReportObject &o) const
{
    PageFont f;
    // An object without its own family or size takes the layout's.
    f.family = o.fontFamily.isEmpty() ? layout_.fontFamily : o.fontFamily;
    f.pointSize = o.fontSize > 0 ? o.fontSize : layout_.fontSize;
    f.bold = o.bold;
    f.italic = o.italic;
    f.underline = o.underline;
    return f;
}

// A text object's items: one item for the text with its fill and frame; a cell
// with no text keeps its fill and frame (one rectangle when framed all round).
void Engine::textCell(QVector<PageItem> &items, const ReportObject &o, const QRectF &r, const QString &text) const
{
    const QColor colour = o.color.isValid() ? o.color : QColor(Qt::black);
    if (!text.isEmpty()) {
        const PageFont f = fontOf(o);
        const QRectF tr = r.width() > 2 * TextPadding ? r.adjusted(TextPadding, 0, -TextPadding, 0) : r;
        PageItem it = PageItem::makeText(tr, text, f, int(o.align) | (o.wrap ? int(Qt::TextWordWrap) : 0), colour);
        // The cell rectangle is attached only when it has a frame or a fill to draw.
        if (o.frame || o.fill.isValid()) {
            it.cell = r;
            it.frame = quint8(o.frame);
            it.fill = o.fill;
            it.penWidth = o.lineWidth;
        }
        items << it;
        return;
    }
    // A cell framed all round becomes one rectangle, drawn in black and not in the object's
    // colour.
    if (o.frame == ReportObject::FrameAll) {
        items << PageItem::makeRect(r, o.lineWidth, Qt::black, o.fill);
        return;
    }
    if (o.fill.isValid()) {
        // A fill without a frame is drawn with no pen, so no outline appears.
        PageItem bg = PageItem::makeRect(r, 0, colour, o.fill);
        bg.penStyle = Qt::NoPen;
        items << bg;
    }
    auto side = [&](int bit, QPointF a, QPointF c) {
        if (o.frame & bit) items << PageItem::makeLine(QLineF(a, c), o.lineWidth, Qt::black);
    };
    side(ReportObject::FrameLeft, r.topLeft(), r.bottomLeft());
    side(ReportObject::FrameTop, r.topLeft(), r.topRight());
    side(ReportObject::FrameRight, r.topRight(), r.bottomRight());
    side(ReportObject::FrameBottom, r.bottomLeft(), r.bottomRight());
}

// The texts that print the page count, now that it is known; they read only the
// page number and the count, so each reads as a second pass would have printed it.
void Engine::fillInTotal()
{
    // Every page exists by now, so the count is final.
    totalPages_ = out_.count();
    // from the last, so the items a stand-in turns into do not move the others
    for (int i = pending_.size() - 1; i >= 0; --i) {
        const Pending &p = pending_[i];
        pageNo_ = p.pageNo;
        QVector<PageItem> cell;
        textCell(cell, *p.co->obj, p.rect, evalText(*p.co));
        QVector<PageItem> &items = out_.page(p.page).items;
        items.remove(p.item);
        // Inserting from the last item to the first at the same index keeps the cell's items in
        // their order.
        for (int k = cell.size() - 1; k >= 0; --k) items.insert(p.item, cell[k]);
    }
    pending_.clear();
}

void Engine::openGroups(int from)
{
    resetScope(Scope::Group, from);
    // Headers are placed from the changed group inward, and their Group sums have just been reset.
    for (int g = from; g < groupHeaders_.size(); ++g) placeBand(&groupHeaders_[g]);
}

void Engine::closeGroups(int from)
{
    // Footers are placed innermost first; a group without a footer places nothing, because
    // placeBand ignores null.
    for (int g = groupHeaders_.size() - 1; g >= from; --g) placeBand(footerOfGroup_[g]);
}

void Engine::walkTop()
{
    LinkWalk walk(topLink_);
    lines_[TopLevel] = 0;
    placeBand(topHeader_);
    inTop_ = true;
    QVector<QVariant> keys;
    bool started = false;
    for (bool more = walk.first(); more; more = walk.next()) {
        ++lines_[TopLevel];
        renderingLevel_ = TopLevel;
        QVector<QVariant> now;
        // The group keys are evaluated on every top row, before the row is printed.
        for (const CompiledBand &g : groupHeaders_) now << evaluateExpression(*g.condition, *this);
        if (!started) {
            // The first row opens all groups, so each one prints its header.
            openGroups(0);
            started = true;
        } else {
            int level = -1;
            for (int g = 0; g < now.size() && level < 0; ++g)
                if (!sameValue(keys[g], now[g], true)) level = g;
            if (level >= 0) {
                // With keys A, A, B, the third row steps back to row 2, so group 0's footer prints
                // row 2's values and LINE# 2; then it steps forward again to reopen at row 3.
                walk.stepBack();
                --lines_[TopLevel];
                closeGroups(level);
                walk.stepForward();
                ++lines_[TopLevel];
                openGroups(level);
            }
        }
        keys = now;
        // Room is made before the row is added, so a page break, which resets the Page sums,
        // leaves this row counted on the new page.
        ensureRoom(top_);
        accumulate(TopLevel);
        renderBand(top_);
        if (sub_ && subParent_ == top_) walkSub();
        if (inner_) walkInner();
    }
    // Groups close only if a row opened them; with no rows, no group footer prints.
    if (started) closeGroups(0);
    inTop_ = false;
    placeBand(topFooter_);
}

void Engine::walkInner()
{
    LinkWalk walk(innerLink_);
    // InnerLoop sums start again under each top row.
    resetScope(Scope::InnerLoop);
    lines_[InnerLevel] = 0;
    placeBand(innerHeader_);
    inInner_ = true;
    for (bool more = walk.first(); more; more = walk.next()) {
        ++lines_[InnerLevel];
        ensureRoom(inner_);
        accumulate(InnerLevel);
        renderBand(inner_);
        if (sub_ && subParent_ == inner_) walkSub();
    }
    inInner_ = false;
    placeBand(innerFooter_);
}

// The rows that hang on the detail row just printed, with their own numbering and sums.
void Engine::walkSub()
{
    LinkWalk walk(subLink_);
    // SubLoop sums start again under each parent row.
    resetScope(Scope::SubLoop);
    lines_[SubLevel] = 0;
    placeBand(subHeader_);
    inSub_ = true;
    for (bool more = walk.first(); more; more = walk.next()) {
        ++lines_[SubLevel];
        ensureRoom(sub_);
        accumulate(SubLevel);
        renderBand(sub_);
    }
    inSub_ = false;
    placeBand(subFooter_);
}

PreparedPages Engine::run(int totalPages)
{
    out_.clear();
    pageNo_ = 0;
    fillTotalAfter_ = totalPages < 0;
    pending_.clear();
    // In a first pass run with 0, TOTALPAGES reads 0; the pages it makes serve only to count them.
    totalPages_ = qMax(0, totalPages);
    inTop_ = inInner_ = inSub_ = false;
    for (int &n : lines_) n = 0;
    for (Accumulator &a : accs_) a.reset();
    // The first page always starts, so a run yields at least one page even with no rows.
    startPage();
    if (top_) walkTop();
    placeBand(summary_);
    finishPage();
    if (fillTotalAfter_) fillInTotal();
    return out_;
}

} // namespace

// ---------------------------------------------------------------- ReportDataLink

ReportDataLink::ReportDataLink(const QString &name, DataSet *dataSet, QObject *parent)
    : QObject(parent), name_(name), dataSet_(dataSet)
{
    // The Qt object name follows the link's name.
    setObjectName(name);
}

// ---------------------------------------------------------------- Report

Report::Report(QObject *parent) : QObject(parent)
{
    // a new report object holds an empty, valid layout, as a report placed on a window does
    loadFromText(QStringLiteral("report version=1\n"));
}

Report::~Report() = default;

// The text is kept even when it does not parse; the layout then stays empty and layoutError_ says
// why.
bool Report::loadFromText(const QString &text)
{
    text_ = text;
    pages_.clear();
    layout_ = ReportLayout::parse(text, &layoutError_);
    if (layout_) layoutError_.clear();
    return layout_.has_value();
}

bool Report::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // as with a text that does not parse, the report is left without a layout
        text_.clear();
        layout_.reset();
        pages_.clear();
        layoutError_ = QStringLiteral("无法读取报表格式文件“%1”：%2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    // The file is read whole and decoded as UTF-8.
    return loadFromText(QString::fromUtf8(f.readAll()));
}

bool Report::loadFromBlob(const QByteArray &data) { return loadFromText(QString::fromUtf8(data)); }

bool Report::saveToFile(const QString &path) const
{
    // QSaveFile replaces the file only when commit() succeeds, and it writes the text last loaded,
    // not a rebuilt layout.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text_.toUtf8());
    return f.commit();
}

const ReportLayout &Report::layout() const
{
    // Without a layout, callers get a shared empty one instead of a null.
    static const ReportLayout empty;
    return layout_ ? *layout_ : empty;
}

void Report::setLayout(const ReportLayout &layout)
{
    // The layout goes through its text, so text_ stays the one source that saving and the designer
    // read.
    loadFromText(layout.toText());
}

void Report::addDataLink(ReportDataLink *link)
{
    // Null links and duplicates are not added.
    if (link && !links_.contains(link)) links_ << link;
}

void Report::removeDataLink(ReportDataLink *link) { links_.removeAll(link); }

ReportDataLink *Report::dataLink(const QString &name) const
{
    for (const auto &l : links_)
        if (l && l->name().compare(name, Qt::CaseInsensitive) == 0) return l;
    return nullptr;
}

QList<ReportDataLink *> Report::dataLinks() const
{
    QList<ReportDataLink *> out;
    for (const auto &l : links_)
        if (l) out << l;
    return out;
}

bool Report::prepare()
{
    pages_.clear();
    error_.clear();
    dataFailure_ = nullptr;
    if (!layout_) {
        error_ = layoutError_;
        return false;
    }
    QHash<QString, ReportDataLink *> links;
    // Keys are lower-cased, so if two links differ only in case, the later one in the list is
    // used.
    for (ReportDataLink *l : dataLinks()) links.insert(l->name().toLower(), l);
    try {
        // Each prepare compiles a new engine, so any changes to links or layout since the last
        // call are seen.
        Engine engine(*layout_, links);
        engine.compile();
        // The clock is read once before any run, so when the count needs a first pass to measure
        // the pages, both passes print the same DATE and TIME.
        engine.setClock(Env::now());
        // Band heights alone decide where pages break, so one pass is enough unless a
        // text reads the page count alongside the rows' values.
        if (!engine.printsTotal()) pages_ = engine.run(0);
        else if (engine.totalFilledAfter()) pages_ = engine.run(-1);
        else pages_ = engine.run(engine.run(0).count());
        return true;
    } catch (const ReportError &e) {
        error_ = e.text();
    } catch (const DbError &e) {
        error_ = e.text();
        // Besides its text, the database error is kept as the exception itself.
        dataFailure_ = std::current_exception();
    } catch (const SilentAbort &) {
        error_ = QStringLiteral("报表准备已中止");
    } catch (const std::exception &e) {
        error_ = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error_ = QStringLiteral("无法准备报表");
    }
    // A failed prepare leaves no pages, so a later print prepares again.
    pages_.clear();
    return false;
}

void Report::setPreview(ReportPreview *preview) { preview_ = preview; }

void Report::showPreparedReport()
{
    // With a preview set, the pages go to it and no dialog is shown.
    if (preview_) {
        preview_->setDocumentTitle(layout().title);
        preview_->setPages(pages_);
        return;
    }
    QDialog dlg;
    dlg.setWindowTitle(layout().title.isEmpty() ? QStringLiteral("报表预览") : layout().title);
    auto *box = new QVBoxLayout(&dlg);
    box->setContentsMargins(0, 0, 0, 0);
    auto *pv = new ReportPreview(&dlg);
    box->addWidget(pv);
    pv->setDocumentTitle(layout().title);
    pv->setPages(pages_);
    dlg.resize(900, 700);
    ShowModal(&dlg);
}

// Prepares only when there are no pages; loading a layout clears them, and a successful run always
// leaves at least one page.
bool Report::ensurePrepared() { return !pages_.isEmpty() || prepare(); }

bool Report::print(QPrinter *printer)
{
    if (!ensurePrepared()) return false;
    // The layout's title names the document only when the printer has no name already.
    if (!layout().title.isEmpty() && printer->docName().isEmpty()) printer->setDocName(layout().title);
    if (!pages_.print(printer)) {
        error_ = pages_.errorText();
        return false;
    }
    return true;
}

bool Report::printToPdf(const QString &path)
{
    if (!ensurePrepared()) return false;
    if (!pages_.printToPdf(path, layout().title)) {
        error_ = pages_.errorText();
        return false;
    }
    return true;
}

bool Report::showPrintDialog(QWidget *parent)
{
    if (!ensurePrepared()) return false;
    // preparePrinter has to run before the dialog is built, because the dialog takes its file from
    // the printer.
    QPrinter printer(QPrinter::HighResolution);
    Printing::preparePrinter(&printer, layout().title);
    QPrintDialog dlg(&printer, parent);
    // The pages offered are limited to the prepared count.
    dlg.setMinMax(1, pages_.count());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (!Printing::execPrintDialog(dlg)) return false;
    return print(&printer);
}

bool Report::design(QWidget *parent)
{
    ReportDesigner dlg(text_, dataLinks(), parent);
    // Cancelling leaves the report and its pages unchanged.
    if (ShowModal(&dlg) != mrOk) return false;
    // The designer's text replaces the layout and clears the pages, so the next print prepares
    // again.
    loadFromText(dlg.layoutText());
    return true;
}
