#include "office_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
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
    const QString office = wordProcessorProgram();
    if (office.isEmpty()) {
        if (why) *why = wordProcessorMissingNotice();
        return {};
    }
    // a profile of its own, so runs side by side never meet in one
    static std::unique_ptr<QTemporaryDir> profile = std::make_unique<QTemporaryDir>();
    const QString pdf = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + format);
    QFile::remove(pdf);
    QString err;
    run(office,
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile->path()).toString(),
         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
         QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, file},
        &err);
    if (!err.isEmpty() || !QFileInfo::exists(pdf)) {
        if (why) *why = err.isEmpty() ? QStringLiteral("the word processor wrote no %1 for ").arg(format) + file : err;
        return {};
    }
    return pdf;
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

} // namespace testing_support
