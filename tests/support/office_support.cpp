#include "office_support.h"

#include <report/pages.h>
#include <report/wpdocument.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <memory>

namespace testing_support {

namespace {

// Runs a program to its end; its standard output, or empty with the reason.
QByteArray run(const QString &program, const QStringList &args, QString *why, int seconds = 180)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.start();
    if (!p.waitForStarted(30000)) {
        if (why) *why = program + QStringLiteral(" does not start: ") + p.errorString();
        return {};
    }
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished();
        if (why) *why = program + QStringLiteral(" did not finish within %1 s").arg(seconds);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (why)
            *why = program + QStringLiteral(" failed (%1): ").arg(p.exitCode()) +
                   QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    if (why) why->clear();
    return p.readAllStandardOutput();
}

QString popplerTool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    return path.isEmpty() ? name : path;
}

} // namespace

QString wordProcessorProgram()
{
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return {};
}

QString wordProcessorMissingNotice()
{
    return QStringLiteral("LibreOffice is not installed: the exported documents are not opened in a word processor "
                          "(scripts/test.sh installs it)");
}

QString convertToPdf(const QString &file, const QString &outDir, QString *why)
{
    return convertTo(file, outDir, QStringLiteral("pdf"), why);
}

QString convertTo(const QString &file, const QString &outDir, const QString &format, QString *why)
{
    const QStringList out = convertAll({file}, outDir, format, why);
    return out.isEmpty() ? QString() : out.first();
}

QStringList convertAllToPdf(const QStringList &files, const QString &outDir, QString *why)
{
    return convertAll(files, outDir, QStringLiteral("pdf"), why);
}

QStringList convertAll(const QStringList &files, const QString &outDir, const QString &format, QString *why)
{
    const QString office = wordProcessorProgram();
    if (office.isEmpty()) {
        if (why) *why = wordProcessorMissingNotice();
        return {};
    }
    // a profile of its own, so runs side by side never meet in one
    static std::unique_ptr<QTemporaryDir> profile = std::make_unique<QTemporaryDir>();
    QStringList out;
    for (const QString &file : files) {
        out << QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + format);
        QFile::remove(out.last());
    }
    QString err;
    run(office,
        QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile->path()).toString(),
                    QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                    QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir} +
            files,
        &err);
    for (int i = 0; i < files.size() && err.isEmpty(); ++i)
        if (!QFileInfo::exists(out.at(i))) err = QStringLiteral("the word processor wrote no %1 for ").arg(format) + files.at(i);
    if (!err.isEmpty()) {
        if (why) *why = err;
        return {};
    }
    if (why) why->clear();
    return out;
}

PdfPages readPdf(const QString &path)
{
    PdfPages out;
    QString why;
    const QString info = QString::fromUtf8(run(popplerTool(QStringLiteral("pdfinfo")),
                                               {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                QStringLiteral("100000"), path},
                                               &why));
    if (!why.isEmpty()) {
        out.error = why;
        return out;
    }
    static const QRegularExpression size(QStringLiteral("^Page\\s+(\\d+) size:\\s+([0-9.]+) x ([0-9.]+) pts"),
                                         QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        out.sizes << QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble());
    }
    const QString text = QString::fromUtf8(
        run(popplerTool(QStringLiteral("pdftotext")), {QStringLiteral("-layout"), path, QStringLiteral("-")}, &why));
    if (!why.isEmpty()) {
        out.error = why;
        return out;
    }
    // pages end with a form feed
    out.texts = text.split(QLatin1Char('\f'));
    while (out.texts.size() > out.sizes.size()) out.texts.removeLast();
    return out;
}

QVector<QVector<PdfWord>> readPdfWords(const QString &path, QString *why)
{
    QString err;
    const QString html = QString::fromUtf8(
        run(popplerTool(QStringLiteral("pdftotext")), {QStringLiteral("-bbox"), path, QStringLiteral("-")}, &err));
    if (!err.isEmpty()) {
        if (why) *why = err;
        return {};
    }
    auto unescape = [](QString t) {
        return t.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
    };
    static const QRegularExpression item(
        QStringLiteral("<page\\b|<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QVector<QVector<PdfWord>> pages;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.append(QVector<PdfWord>());
            continue;
        }
        if (pages.isEmpty()) continue;
        const qreal x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        pages.last().append({unescape(m.captured(5)), QRectF(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0)});
    }
    if (why) why->clear();
    return pages;
}

QImage pdfPageImage(const QString &path, int page, int dpi)
{
    QTemporaryDir dir;
    QString why;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(popplerTool(QStringLiteral("pdftoppm")),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-r"),
         QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"), path, prefix},
        &why);
    if (!why.isEmpty()) return {};
    return QImage(prefix + QStringLiteral(".png"));
}

QVector<QImage> pdfPageImages(const QString &path, int dpi)
{
    QTemporaryDir dir;
    QString why;
    run(popplerTool(QStringLiteral("pdftoppm")),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), path, dir.filePath(QStringLiteral("page"))}, &why);
    if (!why.isEmpty()) return {};
    // page-1.png, or page-01.png and on where there are ten pages or more
    QMap<int, QString> numbered;
    static const QRegularExpression name(QStringLiteral("^page-(\\d+)\\.png$"));
    for (const QString &f : QDir(dir.path()).entryList(QDir::Files)) {
        const auto m = name.match(f);
        if (m.hasMatch()) numbered.insert(m.captured(1).toInt(), dir.filePath(f));
    }
    QVector<QImage> out;
    for (auto it = numbered.cbegin(); it != numbered.cend(); ++it) {
        if (it.key() != out.size() + 1) return {};
        out << QImage(it.value());
    }
    return out;
}

namespace {

// Pages are compared at a resolution where every stroke of a small text is two
// pixels or more.
constexpr int ComparedDpi = 150;

// A text's box widened on the side(s) its alignment leaves free, by far more than
// any text outruns its box: the word processor sets the text where it set it
// before, with nothing to cut it short or break it. The frame the document gives
// the box stays on the paper (the word processor moves a frame that reaches past
// the paper's edge, and the text with it).
QRectF roomFor(const PageItem &it, const QSizeF &paper)
{
    QRectF r = it.rect;
    // the page itself breaks such a text into lines of its box's width
    if (it.flags & Qt::TextWordWrap) return r;
    const qreal spare = 40, edge = frameAllowance(it.font()) + 1;
    const qreal left = qMin(spare, r.left() - edge), right = qMin(spare, paper.width() - edge - r.right());
    const int h = it.flags & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight) {
        if (left > 0) r.setLeft(r.left() - left);
    } else if (h & Qt::AlignHCenter) {
        const qreal d = qMin(left, right);
        if (d > 0) r.adjust(-d, 0, d, 0);
    } else if (right > 0) {
        r.setRight(r.right() + right);
    }
    return r;
}

QRect pixels(const QRectF &mm)
{
    const qreal k = ComparedDpi / 25.4;
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k).toAlignedRect();
}

// A page of the items alone: a few texts whose roomy boxes lie 2 mm apart or more,
// so that no text's frame reaches another's, or the drawing of a page (its lines,
// shapes, pictures, and the fills and frame sides of its texts) with no text over
// it. The same pages give the same pages alone.
struct Alone {
    int index;     // of the item on its page
    QRectF room;
};
struct AlonePage {
    int page;
    QVector<Alone> texts;   // none: the drawing
};
QVector<AlonePage> itemsAlone(const PreparedPages &pages)
{
    QVector<AlonePage> out;
    for (int p = 0; p < pages.count(); ++p) {
        const PreparedPage &page = pages.page(p);
        // the drawing first: with drawing on later pages only, the word processor
        // sets a first page's texts centred in their boxes a point lower
        if (std::any_of(page.items.begin(), page.items.end(),
                        [](const PageItem &it) { return it.kind != PageItem::Text || it.fill.isValid() || it.frame; }))
            out.append(AlonePage{p, {}});
        const qsizetype first = out.size();
        for (int i = 0; i < page.items.size(); ++i) {
            const PageItem &it = page.items.at(i);
            if (it.kind != PageItem::Text || it.text.trimmed().isEmpty()) continue;
            const Alone a{i, roomFor(it, page.paperSize)};
            auto apart = [&a](const AlonePage &g) {
                return std::none_of(g.texts.begin(), g.texts.end(), [&a](const Alone &o) {
                    return a.room.adjusted(-1, -1, 1, 1).intersects(o.room.adjusted(-1, -1, 1, 1));
                });
            };
            auto g = std::find_if(out.begin() + first, out.end(), apart);
            if (g == out.end()) out.append(AlonePage{p, {a}});
            else g->texts.append(a);
        }
    }
    return out;
}

} // namespace

bool writeItemsAlone(const PreparedPages &pages, const QString &path, QString *why)
{
    PreparedPages alone;
    for (const AlonePage &a : itemsAlone(pages)) {
        const PreparedPage &page = pages.page(a.page);
        PreparedPage items;
        items.paperSize = page.paperSize;
        items.margins = page.margins;
        if (a.texts.isEmpty()) {
            for (PageItem it : page.items) {
                if (it.kind == PageItem::Text) it.text.clear();
                items.items.append(it);
            }
        }
        for (const Alone &t : a.texts) {
            // the text only: no fill, no frame sides
            PageItem it = page.items.at(t.index);
            it.rect = t.room;
            it.cell = QRectF();
            it.fill = QColor();
            it.frame = 0;
            items.items.append(it);
        }
        alone.append(items);
    }
    if (alone.isEmpty()) {
        if (why) *why = QStringLiteral("the pages are empty");
        return false;
    }
    return writeWordProcessorDocument(alone, path, QStringLiteral("items alone"), why);
}

QVector<NotWhole> itemsNotWhole(const PreparedPages &pages, const QString &pdf, const QString &alonePdf, QString *why)
{
    auto failed = [why](const QString &text) {
        if (why) *why = text;
        return QVector<NotWhole>();
    };
    const QVector<AlonePage> alone = itemsAlone(pages);
    const QVector<QImage> shownPages = pdfPageImages(pdf, ComparedDpi), alonePages = pdfPageImages(alonePdf, ComparedDpi);
    if (shownPages.size() != pages.count()) return failed(QStringLiteral("%1 draws no %2 pages").arg(pdf).arg(pages.count()));
    if (alonePages.size() != alone.size()) return failed(QStringLiteral("%1 draws no %2 pages").arg(alonePdf).arg(alone.size()));

    QVector<NotWhole> out;
    for (int a = 0; a < alone.size(); ++a) {
        const int p = alone.at(a).page;
        const QImage shown = shownPages.at(p).convertToFormat(QImage::Format_RGB32);
        const QImage items = alonePages.at(a).convertToFormat(QImage::Format_RGB32);
        if (items.size() != shown.size())
            return failed(QStringLiteral("page %1 of the items alone is not the size of page %2").arg(a + 1).arg(p + 1));
        const QVector<Alone> &texts = alone.at(a).texts;
        // each text's box; the drawing's the whole page
        QVector<QRect> boxes;
        for (const Alone &t : texts) boxes << pixels(t.room);
        if (boxes.isEmpty()) boxes << items.rect();
        QVector<int> ink(boxes.size()), lost(boxes.size());
        for (int y = 0; y < items.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(items.constScanLine(y));
            for (int x = 0; x < items.width(); ++x) {
                if (qGray(line[x]) >= 128) continue;
                // the ink is the text's whose box is nearest
                int nearest = 0;
                qreal best = std::numeric_limits<qreal>::max();
                for (int k = 0; k < boxes.size(); ++k) {
                    const QRect &b = boxes.at(k);
                    const qreal dx = qMax(0, qMax(b.left() - x, x - b.right()));
                    const qreal dy = qMax(0, qMax(b.top() - y, y - b.bottom()));
                    if (dx * dx + dy * dy < best) {
                        best = dx * dx + dy * dy;
                        nearest = k;
                    }
                }
                ++ink[nearest];
                // the word processor sets a text a hair apart from one frame to
                // another: ink a pixel away is the same ink
                bool shownNear = false;
                for (int ny = qMax(0, y - 1); ny <= qMin(shown.height() - 1, y + 1) && !shownNear; ++ny) {
                    const QRgb *n = reinterpret_cast<const QRgb *>(shown.constScanLine(ny));
                    for (int nx = qMax(0, x - 1); nx <= qMin(shown.width() - 1, x + 1) && !shownNear; ++nx)
                        shownNear = qGray(n[nx]) <= 192;
                }
                if (!shownNear) ++lost[nearest];
            }
        }
        for (int k = 0; k < boxes.size(); ++k) {
            // a pixel or two of a glyph's edge may fall either side of the threshold
            if (lost[k] <= 2) continue;
            QString what = QStringLiteral("the lines, shapes and pictures");
            if (!texts.isEmpty()) {
                const PageItem &it = pages.page(p).items.at(texts.at(k).index);
                what = QLatin1Char('"') + it.text + QLatin1Char('"');
                if (!it.tag.isEmpty()) what += QStringLiteral(" (") + it.tag + QLatin1Char(')');
            }
            out.append({p + 1, what, ink[k], lost[k]});
        }
    }
    if (why) why->clear();
    return out;
}

} // namespace testing_support
