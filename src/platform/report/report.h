#pragma once
// The report object the print service works with: a layout (layout.h), the data
// links its bands read, preparation into pages (pages.h), and the ways out —
// preview, printer, PDF, page files — plus the designer.
//
//   Report rpt;
//   rpt.loadFromText(standardLayout);
//   ReportDataLink head(QStringLiteral("ord_m"), ord_m), lines(QStringLiteral("ord_d"), ord_d);
//   head.setRange(ReportDataLink::CurrentRecord);
//   lines.onRefresh = [&](ReportDataLink *) { /* re-open ord_d for ord_m's current row */ };
//   rpt.addDataLink(&head);
//   rpt.addDataLink(&lines);
//   if (rpt.prepare()) rpt.showPreparedReport();
//
// prepare() never shows a message: a layout or data error makes it return false
// with no pages, and errorText() tells what went wrong.

#include "layout.h"
#include "pages.h"

#include <db/dataset.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <exception>

class QPrinter;
class QWidget;
class ReportPreview;

class ReportDataLink : public QObject {
    Q_OBJECT
public:
    enum Range { AllRecords, CurrentRecord };
    using Refresh = std::function<void(ReportDataLink *)>;

    explicit ReportDataLink(const QString &name = QString(), DataSet *dataSet = nullptr, QObject *parent = nullptr);

    // The name layouts use: "[ord_m.ord_m_id]" reads field ord_m_id of the link "ord_m".
    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    DataSet *dataSet() const { return dataSet_; }
    void setDataSet(DataSet *ds) { dataSet_ = ds; }
    // The rows a data band walks: first to last, or the current row only.
    Range range() const { return range_; }
    void setRange(Range r) { range_ = r; }

    // Runs each time a band is about to walk the link: once per pass for the master
    // link, once per master row for a detail link, so a window re-issues the SQL that
    // brings the detail rows of the master's current row.
    Refresh onRefresh;

private:
    QString name_;
    QPointer<DataSet> dataSet_;
    Range range_ = AllRecords;
};

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // Layout. Loading replaces the whole layout; a layout that does not parse is kept
    // as text and a file that cannot be read leaves none; prepare() then fails with
    // layoutError().
    bool loadFromText(const QString &text);
    bool loadFromFile(const QString &path);
    bool loadFromBlob(const QByteArray &data);   // a layout stored in a binary column, UTF-8
    bool saveToFile(const QString &path) const;
    QString layoutText() const { return text_; }
    bool layoutValid() const { return layout_.has_value(); }
    QString layoutError() const { return layoutError_; }
    // The parsed layout (an empty one while the text does not parse).
    const ReportLayout &layout() const;
    void setLayout(const ReportLayout &layout);

    // Data links; the report does not own them.
    void addDataLink(ReportDataLink *link);
    void removeDataLink(ReportDataLink *link);
    void clearDataLinks() { links_.clear(); }
    ReportDataLink *dataLink(const QString &name) const;
    QList<ReportDataLink *> dataLinks() const;

    // Builds the pages, in one pass, or in two when a text prints the page count
    // together with values of the rows (the second knows the count); false on any
    // layout or data error, with no pages and errorText() set. Data sets are left on
    // the rows they stood on.
    bool prepare();
    QString errorText() const { return error_; }
    // The failure of the last prepare() that failed on its data (null otherwise): a
    // caller tells a server that cannot be reached by it.
    std::exception_ptr dataFailure() const { return dataFailure_; }
    const PreparedPages &preparedPages() const { return pages_; }
    PreparedPages &preparedPages() { return pages_; }

    // Where showPreparedReport() puts the pages; without one it opens its own window.
    void setPreview(ReportPreview *preview);
    ReportPreview *preview() const { return preview_; }
    void showPreparedReport();

    // The prepared pages (prepared first when there are none).
    bool print(QPrinter *printer);
    bool printToPdf(const QString &path);
    // The print dialog, shown through the modal service; false when left or failed.
    bool showPrintDialog(QWidget *parent = nullptr);
    // Opens the designer modally on the current layout; on OK the designed layout
    // replaces it. Returns whether it was replaced.
    bool design(QWidget *parent = nullptr);

private:
    bool ensurePrepared();

    QString text_;
    std::optional<ReportLayout> layout_;
    QString layoutError_;
    QList<QPointer<ReportDataLink>> links_;
    PreparedPages pages_;
    QString error_;
    std::exception_ptr dataFailure_;
    QPointer<ReportPreview> preview_;
};
