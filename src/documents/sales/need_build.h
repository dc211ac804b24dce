#pragma once
// What an order's and a merge's conversion into a material requirement share: the
// bills of materials read in a few statements, the explosion's error boxes, and the
// requirement's lines, one per material and due date, written into the work sets
// m1->ned_m and m1->ned_d for the conversion's transaction.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class DataSet;

// One bill-of-materials row with what an explosion needs of its component's product.
struct BillRow {
    QString pds;          // the component as the bill names it
    QString onFile;       // the product's own code; empty: not on file
    QString purMak;       // "制" made, "购" bought
    double qty = 0;       // per unit of the parent
    double lost = 0;      // loss in percent
    int ontime = 0;       // lead time in whole days
    QVariant uni, mak;    // the product's unit and standard supplier
};

// The bills a statement reads (columns bom_id, pds_id, qty, lost, pds_on_file,
// pur_mak, ontime, uni_id, mak_id), by parent with letter case folded, in the order read.
using Bills = QHash<QString, QVector<BillRow>>;
Bills ReadBills(DataSet *scratch, const QString &sql);

// The explosion's error box for a product without a bill of materials (noBill) or a
// component not on file, then the silent abort of the whole conversion.
[[noreturn]] void StopExplosion(const QString &code, bool noBill);

class RequirementLines {
public:
    // The component is needed by the delivery less its lead time in whole days, at
    // the delivery's time of day. A material needed again on the same day (its code
    // compared without letter case) adds to its line, which keeps what the first gave it.
    void add(const BillRow &component, const QDateTime &delivery, double qtySt, double qty, const QVariant &remark);
    int count() const { return int(needs_.size()); }

    // The requirement in the work sets, opened empty: its header with the number and
    // the given columns, and its lines with nothing issued and everything remaining.
    // Returns the sets to write, header first; writes nothing itself.
    QVector<DataSet *> write(const QString &number, const QVector<QPair<QString, QVariant>> &header) const;

private:
    struct Need {
        QString pds;
        QDateTime due;
        QVariant uni, mak, remark;
        double qtySt = 0, qty = 0;
    };
    QVector<Need> needs_;
    QHash<QPair<QString, QDateTime>, int> byMaterialAndDate_;
};
