#include "dispatch_gen.h"

#include <doc_frame.h>

#include <datamodules.h>
#include <gbk_text.h>
#include <pub_unit.h>
#include <db/bulkinsert.h>
#include <db/errors.h>
#include <db/format.h>
#include <sys/env.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>

// A run reads the bills, routings and names it needs in a few statements, makes its
// work rows in memory and writes them, and each department's dispatch, many rows to
// a statement, all in one transaction. The values every row repeats (a step's process and department, a
// line's product and date) are turned into the text the statements carry once.

namespace {

// A code as the server compares it: without letter case and trailing blanks.
QString keyOf(const QString &code)
{
    qsizetype end = code.size();
    while (end > 0 && code.at(end - 1) == QLatin1Char(' ')) --end;
    return code.left(end).toCaseFolded();
}

// A component within its parent, from their keys: the routing's key.
QString pairOfKeys(const QString &parentKey, const QString &componentKey) { return parentKey + QChar(0x1f) + componentKey; }

QString pairKey(const QString &parent, const QString &component) { return pairOfKeys(keyOf(parent), keyOf(component)); }

QString stringText(const QVariant &v) { return BulkInsert::textOf(FieldType::String, v); }

// The rows of a statement, one call per row with the set on it.
template <class Each>
void eachRow(const QString &sql, Each each)
{
    DataSet q(nullptr, cache->conn);
    q.setLockType(LockType::Optimistic);
    q.setSql(sql);
    q.open();
    for (q.first(); !q.eof(); q.next()) each(q);
    // read for this run only: closed, its rows' room is not given back to the system
    // after the conversion (the next statement takes it again at once)
    q.close();
}

struct BillRow {
    QString component;   // as the bill names it
    QString key;         // the component as codes compare
    QString pair;        // parent and component as codes compare: its routing's key
    double qty = 0;
    QString uni, name;   // as the rows carry them
    bool made = false;   // the component's product is made ("制")
};

// One routing step of a component within its parent.
struct Step {
    QVariant sort, processName, memo;
    int number = 0;      // the step's position as a whole number, 0 when empty
    QString sortText, process, price, dep;  // as the rows carry them
    QString lineKey;     // process and step number as a dispatch line is found by them
    QString processKey;  // the process as codes compare
    QString depKey;      // the department without blanks at its ends and letter case
    QString text;        // an order's line instruction (made once)
    bool textMade = false;
};

// A line of the document as the run reads it.
struct OrderLine {
    QString product, productKey;
    QString due;         // the due date as the rows carry it (null: none)
    QString name;        // the product's name
    QString ordered;     // an order's include quantity: the first line of the product and date
};

// One routing step to dispatch for one ordered product.
struct Work {
    const OrderLine *line = nullptr;
    const BillRow *bill = nullptr;
    Step *step = nullptr;
    double qty = 0;
    QString qtyText;
    QString memo;        // the step text as the work table stores it
};

// What differs between an order's generation and a merge's.
struct Source {
    bool merge = false;
    QString key;              // the order or merge number the dispatches carry
    QString ordered;          // the subselect of the products its lines order
    QString dateField;        // the lines' due date
    QVariant emp, cur;
};

// Everything a run holds: what it read and the work rows pointing into it.
struct Run {
    std::deque<Step> steps;   // stable addresses: work rows point at their step
    QHash<QString, QVector<Step *>> routing;
    QHash<QString, QVector<BillRow>> bills, subBills;
    std::deque<OrderLine> lines;
    QVector<Work> work;
};

void readRouting(Run &run, const QString &sql)
{
    // the fields found by name once, on the first row: a routing has thousands of rows
    Field *fSort = nullptr, *fName = nullptr, *fMemo = nullptr, *fProcess = nullptr, *fPrice = nullptr, *fDep = nullptr,
          *fParent = nullptr, *fComponent = nullptr;
    // a routing's steps were entered one after the other: the step before names the
    // same parent and component more often than not, and its key is not made again
    QString parent, component;
    QVector<Step *> *pairSteps = nullptr;
    eachRow(sql, [&](DataSet &q) {
        if (!fSort) {
            auto f = [&q](const char *name) { return q.fieldByName(QLatin1String(name)); };
            fSort = f("sort");
            fName = f("process_name");
            fMemo = f("memo");
            fProcess = f("process_id");
            fPrice = f("price");
            fDep = f("dep_id");
            fParent = f("pds_id");
            fComponent = f("bom_id");
        }
        Step s;
        s.sort = fSort->value();
        s.number = s.sort.isNull() ? 0 : fSort->asInteger();
        s.processName = fName->value();
        s.memo = fMemo->value();
        s.sortText = BulkInsert::textOf(FieldType::Integer, s.sort);
        s.process = stringText(fProcess->value());
        s.price = BulkInsert::textOf(FieldType::Decimal, fPrice->value());
        s.dep = stringText(fDep->value());
        s.processKey = keyOf(s.process);
        s.lineKey = s.processKey + QChar(0x1f) + (s.sort.isNull() ? QStringLiteral("-") : QString::number(s.number));
        s.depKey = s.dep.trimmed().toCaseFolded();
        run.steps.push_back(s);
        const QString rowParent = fParent->asString(), rowComponent = fComponent->asString();
        if (!pairSteps || rowParent != parent || rowComponent != component) {
            parent = rowParent;
            component = rowComponent;
            pairSteps = &run.routing[pairKey(parent, component)];
        }
        pairSteps->append(&run.steps.back());
    });
}

// `parents`: each parent with bill rows once, as its first row spells it.
QHash<QString, QVector<BillRow>> readBills(const QString &sql, QVariantList *parents = nullptr)
{
    QHash<QString, QVector<BillRow>> bills;
    // the fields found by name once, on the first row
    Field *fComponent = nullptr, *fParent = nullptr, *fQty = nullptr, *fUni = nullptr, *fName = nullptr, *fMake = nullptr;
    // a parent's bill rows come one after the other (in the order entered): its key is
    // made once for the rows of one parent in a row
    QString parent, parentKey;
    QVector<BillRow> *rows = nullptr;
    const QString made = QStringLiteral("制");
    eachRow(sql, [&](DataSet &q) {
        if (!fComponent) {
            auto f = [&q](const char *name) { return q.fieldByName(QLatin1String(name)); };
            fComponent = f("pds_id");
            fParent = f("bom_id");
            fQty = f("qty");
            fUni = f("uni_id");
            fName = f("pds_name");
            fMake = f("pur_mak");
        }
        BillRow b;
        b.component = fComponent->asString();
        b.key = keyOf(b.component);
        const QString rowParent = fParent->asString();
        if (!rows || rowParent != parent) {
            parent = rowParent;
            parentKey = keyOf(parent);
            rows = &bills[parentKey];
            if (rows->isEmpty() && parents) parents->append(parent);
        }
        b.pair = pairOfKeys(parentKey, b.key);
        b.qty = fQty->asFloat();
        b.uni = stringText(fUni->value());
        b.name = stringText(fName->value());
        b.made = fMake->asString() == made;
        rows->append(b);
    });
    return bills;
}

// A step's instruction on the dispatch line: its own instruction and, from the
// second step on, the names of the steps to finish first; as much of it as the
// work table's 50 bytes hold, without trailing blanks.
QString stored(const QString &text)
{
    QString s = Gbk::leftBytes(text, 50);
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' ')) --end;
    s.truncate(end);
    return s;
}

const QString &stepText(const QVector<Step *> &pairSteps, Step *step)
{
    if (step->textMade) return step->text;
    QString text = step->memo.toString();
    if (step->number >= 2) {
        text += QStringLiteral(" 请先完成如下工序：");
        for (int i = 1; i < step->number; ++i) {
            QString name;
            for (const Step *s : pairSteps)
                if (!s->sort.isNull() && s->number == i) {
                    name = s->processName.toString();
                    break;
                }
            text += QLatin1Char(' ') + name;
        }
    }
    step->text = stored(text);
    step->textMade = true;
    return step->text;
}

// ---- phase A: the routing steps of the document's lines

// The bills of the products `codes` names (a subselect, or when `listed` a list filled
// in by Format), each component with its product.
QString billsOf(const QString &codes, bool listed)
{
    const Dialect &d = cache->conn->dialect();
    return sel_BOM_of(d.rowsOfCodes(QStringLiteral("BOM"), QStringLiteral("bom_id"), codes, listed,
                                    QStringLiteral("left join PDS on ") + d.codeFound(QStringLiteral("PDS.pds_id"), QStringLiteral("BOM.pds_id"))));
}

QString routingsOf(const QString &codes, bool listed)
{
    return sel_BOM_D_of(cache->conn->dialect().rowsOfCodes(QStringLiteral("BOM_D"), QStringLiteral("pds_id"), codes, listed));
}

void readSource(Run &run, const Source &src)
{
    QVariantList parents;
    run.bills = readBills(Format(billsOf(src.ordered, false), {src.key}), &parents);
    if (src.merge) {
        readRouting(run, Format(routingsOf(src.ordered, false), {src.key}));
        return;
    }
    // the made components are known from the bills just read, with their make-or-buy
    // flag: their bills and the routings are sought by their codes, not by joining the
    // bills with the products again. Only a step of a component within a parent that
    // has bill rows is ever dispatched, so only those parents' routings are read.
    QVariantList made;
    QSet<QString> seen;
    for (const QVector<BillRow> &rows : std::as_const(run.bills))
        for (const BillRow &c : rows)
            if (c.made && !seen.contains(c.key)) {
                seen.insert(c.key);
                made.append(c.component);
            }
    if (!made.isEmpty()) run.subBills = readBills(Format(billsOf(codes_list(made.size()), true), made), &parents);
    if (!parents.isEmpty()) readRouting(run, Format(routingsOf(codes_list(parents.size()), true), parents));
}

void makeWork(Run &run, const Source &src, DataSet *lines)
{
    QHash<QString, QString> names;
    eachRow(Format(sel_PDS_names_of(src.ordered), {src.key}), [&names](DataSet &q) {
        names.insert(keyOf(q.fieldByName(QStringLiteral("pds_id"))->asString()), stringText(q.fieldByName(QStringLiteral("pds_name"))->value()));
    });
    lines->disableControls();
    struct Restore {
        DataSet *d;
        Bookmark at;
        ~Restore()
        {
            if (d->bookmarkValid(at)) d->gotoBookmark(at);
            d->enableControls();
        }
    } restore{lines, lines->bookmark()};
    Field *fp = lines->fieldByName(QStringLiteral("pds_id"));
    Field *fq = lines->fieldByName(QStringLiteral("qty"));
    Field *fd = lines->fieldByName(src.dateField);
    // an order's include row counts the order line of its product and delivery date
    QHash<QString, QString> firstOrdered;
    QHash<QString, QString> dueTexts;
    for (lines->first(); !lines->eof(); lines->next()) {
        OrderLine l;
        l.product = fp->asString();
        l.productKey = keyOf(l.product);
        if (!fd->isNull()) {
            const QDateTime due = fd->asDateTime();
            const QString k = QString::number(due.toMSecsSinceEpoch());
            auto found = dueTexts.constFind(k);
            l.due = found != dueTexts.constEnd() ? *found : *dueTexts.insert(k, BulkInsert::textOf(FieldType::DateTime, due));
        }
        l.name = names.value(l.productKey);
        const QString lineKey = l.productKey + QChar(0x1f) + l.due;
        if (!firstOrdered.contains(lineKey)) firstOrdered.insert(lineKey, BulkInsert::textOf(FieldType::Decimal, fq->value()));
        l.ordered = firstOrdered.value(lineKey);
        run.lines.push_back(l);
        const OrderLine *line = &run.lines.back();
        const double q = fq->asFloat();
        auto add = [&](const BillRow &b, double qty) {
            auto steps = run.routing.find(b.pair);
            if (steps == run.routing.end()) return;
            const QString qtyText = BulkInsert::textOf(FieldType::Float, qty);
            for (Step *s : *steps)
                run.work.append({line, &b, s, qty, qtyText, src.merge ? stored(s->memo.toString()) : stepText(*steps, s)});
        };
        const auto bill = run.bills.constFind(line->productKey);
        if (bill == run.bills.constEnd()) continue;
        for (const BillRow &c : *bill) {
            if (!src.merge && c.made) {
                const auto sub = run.subBills.constFind(c.key);
                if (sub != run.subBills.constEnd())
                    for (const BillRow &s : *sub) add(s, q * c.qty * s.qty);
            }
            add(c, q * c.qty);
        }
    }
}

// This workstation's rows of the work table, instead of its earlier run's. A set of
// books made before runs were told apart has no run key: the whole table is its.
void writeWorkTable(const Run &run, const Source &src)
{
    Connection *c = cache->conn;
    const TableInfo *t = c->tableInfo(QStringLiteral("PAIGONG_TEMP"));
    const bool keyed = t && t->column(QStringLiteral("run_key"));
    QStringList columns{QStringLiteral("ord_m_id"), QStringLiteral("pds_id"), QStringLiteral("bom_id"), QStringLiteral("uni_id"),
                        QStringLiteral("pur_d_time"), QStringLiteral("pro_id"), QStringLiteral("sort"), QStringLiteral("price"),
                        QStringLiteral("dep_id"), QStringLiteral("qty"), QStringLiteral("pro_memo")};
    if (keyed) columns << QStringLiteral("run_key");
    const QString runKey = DispatchRunKey();
    c->execute(keyed ? Format(del_PAIGONG_TEMP_of_run, {runKey}) : del_PAIGONG_TEMP);
    BulkInsert rows(c, QStringLiteral("PAIGONG_TEMP"), columns);
    for (const Work &w : run.work) {
        // a merge's work rows carry no price
        QStringList v{src.key, w.line->product, w.bill->component, w.bill->uni, w.line->due, w.step->process, w.step->sortText,
                      src.merge ? QString() : w.step->price, w.step->dep, w.qtyText, w.memo};
        if (keyed) v << runKey;
        rows.addTexts(v);
    }
    rows.flush();
}

// ---- phase B: one dispatch per department

struct Line {
    const Work *first = nullptr;  // the work row that opened the line
    double qty = 0;
};
struct Group {
    QString dep;                  // as the department's first work row has it
    QVector<int> lines;
    QVector<const Work *> includes;
};

// Lines of the run are one line per component, date, process and (an order's) step:
// the three texts a work row already holds, compared where they are.
struct LineId {
    const QString *component, *due, *step;
    bool operator==(const LineId &o) const { return *component == *o.component && *due == *o.due && *step == *o.step; }
};
size_t qHash(const LineId &k, size_t seed = 0) { return qHashMulti(seed, *k.component, *k.due, *k.step); }

LineId lineKey(const Source &src, const Work &w)
{
    return {&w.bill->key, &w.line->due, src.merge ? &w.step->processKey : &w.step->lineKey};
}

void writeDispatches(const Run &run, const Source &src, const QSet<QString> &numberedByProduct)
{
    const QVector<Work> &work = run.work;
    // departments in code order (blanks at the ends and letter case aside), the work
    // rows of one department in the order they were made. A run has tens of thousands
    // of work rows and a few departments: the departments are put in order, and each
    // row placed after the rows of the departments before its own.
    QHash<QString, int> rankOf;
    for (const Work &w : work) rankOf.insert(w.step->depKey, 0);
    QStringList departments = rankOf.keys();
    std::sort(departments.begin(), departments.end());
    QVector<int> start(departments.size() + 1, 0);
    for (int d = 0; d < departments.size(); ++d) rankOf[departments[d]] = d;
    QVector<int> rank(work.size());
    for (int i = 0; i < work.size(); ++i) ++start[(rank[i] = rankOf.value(work[i].step->depKey)) + 1];
    for (int d = 0; d < departments.size(); ++d) start[d + 1] += start[d];
    QVector<int> order(work.size());
    for (int i = 0; i < work.size(); ++i) order[start[rank[i]]++] = i;

    QVector<Group> groups;
    QVector<Line> lines;
    QHash<LineId, int> lineOf;   // every line of the run, of every department
    lineOf.reserve(work.size());
    for (int i = 0; i < order.size(); ++i) {
        const Work &w = work[order[i]];
        if (i == 0 || w.step->depKey != work[order[i - 1]].step->depKey) groups.append(Group{w.step->dep, {}, {}});
        Group &g = groups.last();
        const LineId k = lineKey(src, w);
        auto found = lineOf.constFind(k);
        if (found != lineOf.constEnd()) {
            lines[*found].qty += w.qty;
        } else {
            lineOf.insert(k, int(lines.size()));
            g.lines.append(int(lines.size()));
            lines.append(Line{&w, w.qty});
        }
        if (!numberedByProduct.isEmpty() && numberedByProduct.contains(w.bill->key + QChar(0x1f) + w.line->productKey)) continue;
        g.includes.append(&w);
    }

    Connection *c = cache->conn;
    const QDateTime today(Env::today(), QTime(0, 0));
    BulkInsert heads(c, QStringLiteral("PAIGONG_M"),
                     src.merge ? QStringList{QStringLiteral("pur_m_id"), QStringLiteral("pur_m_time"), QStringLiteral("ord_m_id"),
                                             QStringLiteral("emp_id"), QStringLiteral("dep_id")}
                               : QStringList{QStringLiteral("pur_m_id"), QStringLiteral("key_man"), QStringLiteral("key_date"),
                                             QStringLiteral("pur_m_time"), QStringLiteral("ord_m_id"), QStringLiteral("emp_id"),
                                             QStringLiteral("dep_id"), QStringLiteral("cur_id")});
    BulkInsert details(c, QStringLiteral("PAIGONG_D"),
                       {QStringLiteral("pur_m_id"), QStringLiteral("ord_m_id"), QStringLiteral("pds_id"), QStringLiteral("pds_name"),
                        QStringLiteral("uni_id"), QStringLiteral("pur_d_time"), QStringLiteral("qty"), QStringLiteral("pro_id"),
                        QStringLiteral("sort"), QStringLiteral("price"), QStringLiteral("dep_id"), QStringLiteral("i_i_p_qty"),
                        QStringLiteral("shengyu_qty"), QStringLiteral("remark")});
    BulkInsert includes(c, QStringLiteral("PAIGONG_INCLUDE"),
                        {QStringLiteral("pur_m_id"), QStringLiteral("bom_id"), QStringLiteral("pds_id"), QStringLiteral("qty"),
                         QStringLiteral("pro_id"), QStringLiteral("sort"), QStringLiteral("pds_name")});
    const QString zero = QStringLiteral("0");
    QString number;
    for (const Group &grp : groups) {
        // today's numbers read once, inside the transaction that writes them: each
        // dispatch takes the one after the one before, as if it had read them again
        number = number.isEmpty() ? NextDocumentNumber(like_PAIGONG_M, Env::today()) : floatText(number.toDouble() + 1);
        if (src.merge) heads.add({number, today, src.key, src.emp, grp.dep});
        else heads.add({number, AppMsg.UserId, Env::now(), today, src.key, src.emp, grp.dep, src.cur});
        for (int li : grp.lines) {
            const Line &ln = lines[li];
            const Work &w = *ln.first;
            const QString qty = ln.qty == w.qty ? w.qtyText : BulkInsert::textOf(FieldType::Float, ln.qty);
            // a merge's line: no price and no inspected or remaining quantity
            details.addTexts({number, src.key, w.bill->component, w.bill->name, w.bill->uni, w.line->due, qty, w.step->process,
                              w.step->sortText, src.merge ? QString() : w.step->price, w.step->dep, src.merge ? QString() : zero,
                              src.merge ? QString() : qty, w.memo});
        }
        for (const Work *w : grp.includes)
            includes.addTexts({number, w->bill->component, w->line->product, src.merge ? w->qtyText : w->line->ordered,
                               w->step->process, w->step->sortText, w->line->name});
    }
    heads.flush();
    details.flush();
    includes.flush();
}

} // namespace

// What a run read and made, kept from the build step to the conversion's transaction.
struct DispatchGeneration::Plan {
    Source src;
    Run run;
    QSet<QString> numberedByProduct;
};

DispatchGeneration::DispatchGeneration() = default;
DispatchGeneration::~DispatchGeneration() = default;

void DispatchGeneration::plan(bool merge, DataSet *head, DataSet *lines)
{
    plan_ = std::make_unique<Plan>();
    Source &src = plan_->src;
    src.merge = merge;
    src.key = head->fieldByName(merge ? QStringLiteral("plus_m_id") : QStringLiteral("ord_m_id"))->asString();
    src.ordered = merge ? ordered_of_PLUS_D : ordered_of_ORD_D;
    src.dateField = merge ? QStringLiteral("plus_d_time") : QStringLiteral("ord_d_time");
    src.emp = head->fieldByName(QStringLiteral("emp_id"))->value();
    if (!merge) src.cur = head->fieldByName(QStringLiteral("cur_id"))->value();
    readSource(plan_->run, src);
    makeWork(plan_->run, src, lines);
    QSet<QString> &numbered = plan_->numberedByProduct;
    eachRow(Format(sel_PAIGONG_INCLUDE_numbered_by_product(src.ordered), {src.key}), [&numbered](DataSet &q) {
        numbered.insert(keyOf(q.fieldByName(QStringLiteral("bom_id"))->asString()) + QChar(0x1f) +
                        keyOf(q.fieldByName(QStringLiteral("pds_id"))->asString()));
    });
}

void DispatchGeneration::write()
{
    if (!plan_) return;
    writeWorkTable(plan_->run, plan_->src);
    writeDispatches(plan_->run, plan_->src, plan_->numberedByProduct);
    plan_.reset();
}

void DispatchGeneration::wire(Conversion &c, bool merge, DataSet *head, DataSet *lines)
{
    auto run = std::make_shared<DispatchGeneration>();
    c.build = [run, merge, head, lines] {
        run->plan(merge, head, lines);
        return QVector<DataSet *>();
    };
    c.writeAlso = [run] { run->write(); };
}


QString DispatchRunKey()
{
    return (Env::computerName() + QLatin1Char('/') + AppMsg.UserId).left(100);
}
