/*
 * Chooses where the program's prints go and words the messages shown when a print or a file cannot
 * be made. The printer list and the PDF folder come from two function-local statics that the
 * setters replace; printerNames and pdfFolder read these first and fall back to the system.
 * preparePrinter must run on a printer before its QPrintDialog is built, and it switches to a
 * proposed PDF file only when no printer is known. execPrintDialog then shows that dialog, and
 * openFailureText and fileFailureText explain a print that could not start.
 */
#include "printing.h"

#include <ui/messages.h>

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace Printing {
namespace {
// The hook is a function-local static, so it exists before its first use; while it holds no
// function, printerNames asks QPrinterInfo.
std::function<QStringList()> &lister()
{
    static std::function<QStringList()> l;
    return l;
}
// An empty string here means no folder was set, and pdfFolder then falls back to its default.
QString &folderSet()
{
    static QString f;
    return f;
}
QString native(const QString &path) { return QDir::toNativeSeparators(path); }
} // namespace

QStringList printerNames() { return lister() ? lister()() : QPrinterInfo::availablePrinterNames(); }

void setPrinterLister(std::function<QStringList()> l) { lister() = std::move(l); }

QString pdfFolder()
{
    // A folder set through setPdfFolder is returned as it is, even if it does not exist; only the
    // documents folder is checked to be a directory.
    if (!folderSet().isEmpty()) return folderSet();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && QFileInfo(docs).isDir()) return docs;
    return QDir::homePath();
}

void setPdfFolder(const QString &folder) { folderSet() = folder; }

QString proposedPdfFile(const QString &title)
{
    // a title may hold what no file name can
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString base = title;
    base.replace(unfit, QStringLiteral("_"));
    base = base.trimmed();
    // Only an empty or all-blank title gets here, because the unfit characters have already become
    // underscores; the file then gets a fixed default name.
    if (base.isEmpty()) base = QStringLiteral("列印");
    const QDir dir(pdfFolder());
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    // Numbering starts at 2, so when "a.pdf" and "a (2).pdf" both exist the loop returns "a
    // (3).pdf".
    for (int n = 2; QFileInfo::exists(path); ++n) path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return path;
}

void preparePrinter(QPrinter *printer, const QString &title)
{
    if (!title.isEmpty()) printer->setDocName(title);
    // As soon as any printer is known, the printer's format and output file are left untouched.
    if (!printerNames().isEmpty()) return;
    // nothing to print on but a file: the dialog opens on it, its name in view and
    // free to change; a file an earlier print made is never proposed again
    const QString chosen = printer->outputFileName();
    // A PDF file already chosen is kept only if it does not exist yet; a printer left on "x.pdf"
    // after an earlier print is moved to a new name such as "x (2).pdf".
    if (printer->outputFormat() != QPrinter::PdfFormat || chosen.isEmpty() || QFileInfo::exists(chosen)) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(proposedPdfFile(printer->docName()));
    }
}

bool execPrintDialog(QPrintDialog &dlg)
{
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    return ShowModal(&dlg) == mrOk;
}

QString fileFailureText(const QString &path, const QString &systemReason)
{
    // The checks run from folder to file to permission, so the message names the first cause
    // found; the system's reason is used only when none of these applies.
    if (path.isEmpty()) return QStringLiteral("无法列印：没有指定输出文件。");
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString head = QStringLiteral("无法写入文件“%1”：").arg(native(file.absoluteFilePath()));
    if (!folder.exists()) return head + QStringLiteral("文件夹“%1”不存在。").arg(native(folder.absoluteFilePath()));
    if (!folder.isDir()) return head + QStringLiteral("“%1”不是文件夹。").arg(native(folder.absoluteFilePath()));
    if (file.isDir()) return head + QStringLiteral("这是一个文件夹。");
    if (file.exists() && !file.isWritable()) return head + QStringLiteral("文件是只读的。");
    if (!file.exists() && !folder.isWritable())
        return head + QStringLiteral("没有在文件夹“%1”中写入的权限。").arg(native(folder.absoluteFilePath()));
    if (!systemReason.isEmpty()) return head + QStringLiteral("系统报告：") + systemReason;
    return head + QStringLiteral("文件被其他程序占用，或磁盘已满。");
}

bool printsToFile(const QPrinter *printer)
{
    // A null printer never counts as printing to a file.
    return printer && (printer->outputFormat() == QPrinter::PdfFormat || !printer->outputFileName().isEmpty());
}

QString openFailureText(QPrinter *printer)
{
    if (!printer) return QStringLiteral("无法列印：没有打印机。");
    if (printsToFile(printer))
        return fileFailureText(printer->outputFileName());
    const QString name = printer->printerName();
    // printerNames is asked again on each call, so a test lister or a newly installed printer is
    // seen at once.
    if (name.isEmpty() || printerNames().isEmpty())
        return QStringLiteral("无法列印：本机没有安装打印机。请在列印对话框中选择打印到 PDF 文件。");
    if (!printerNames().contains(name))
        return QStringLiteral("无法列印：打印机“%1”不存在或已被删除。请选择另一台打印机，或打印到 PDF 文件。").arg(name);
    return QStringLiteral("无法列印：打印机“%1”无法打开。请检查打印机是否开启并连接正常。").arg(name);
}

} // namespace Printing
