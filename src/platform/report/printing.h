#pragma once
// What every print of the program goes through: the print dialog, which always
// offers printing to a PDF file and chooses it where the machine knows no printer,
// and the sentences that tell a clerk why a print or a file could not be made.

#include <QString>
#include <QStringList>
#include <functional>

class QPrintDialog;
class QPrinter;

namespace Printing {

// The printers this machine knows, by name.
QStringList printerNames();
// Tests set their own list (nullptr: the system's).
void setPrinterLister(std::function<QStringList()> lister);

// The folder a PDF file is proposed in: the user's documents folder, else the home
// folder. Tests set their own (empty: the default).
QString pdfFolder();
void setPdfFolder(const QString &folder);

// A file of the PDF folder named after the document ("订单.pdf"), one that does not
// exist yet ("订单 (2).pdf"), so an earlier print is never overwritten unasked.
QString proposedPdfFile(const QString &title);

// Readies a printer before its print dialog is made (the dialog takes the file it
// shows from the printer when it is made): the document's name, and on a machine
// without a printer the choice of a PDF file, proposed in the PDF folder, so OK in
// the dialog alone prints to it.
void preparePrinter(QPrinter *printer, const QString &title);
// Shows the dialog, made on a prepared printer, through the modal service, with
// printing to a PDF file always offered. True when the clerk pressed OK.
bool execPrintDialog(QPrintDialog &dlg);

// Whether a printer writes a file (the clerk chose one, or a PDF) rather than
// sending its pages to a printer.
bool printsToFile(const QPrinter *printer);

// Why painting could not begin on the printer (or its output file), in a sentence
// that names the printer or the file and the cause.
QString openFailureText(QPrinter *printer);
// Why a file could not be written: its folder is missing, it is a folder, it may not
// be written, or what the system said.
QString fileFailureText(const QString &path, const QString &systemReason = QString());

} // namespace Printing
