#include "dispatch_gen.h"

#include <datamodules.h>
#include <gbk_text.h>
#include <pub_unit.h>
#include <db/bulkinsert.h>
#include <db/errors.h>
#include <sys/env.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>

namespace {

// A code as the server compares it: without letter case and trailing blanks.
QString keyOf(const QString &code)
{
    qsizetype end = code.size();
    while (end > 0 && code.at(end - 1) == QLatin1Char(' ')) --end;
    return code.left(end).toCaseFolded();
}

QString pairKey(const QString &parent, const QString &component)
{
    return keyOf(parent) + QChar(0x1f) + keyOf(component);
}

// The rows of a statement, one call per row with the set on it.
template <class Each>
void eachRow(const QString &sql, Each each)
{
    DataSet q(nullptr, cache->conn);
    q.setLockType(LockType::Optimistic);
    q.setSql(sql);
    q.open();
    for (q.first(); !q.eof(); q.next()) each(q);
}

struct BillRow {
    QString component;   // as the bill names it
    double qty = 0;
    QVariant uni, name;
    bool made = false;   // the component's product is made ("制")
};

// One routing step of a component within its parent.
struct Step {
    QVariant sort, process, processName, dep, memo, price;
    int number = 0;      // the step's position as a whole number, 0 when empty
    QString text;        // what the dispatch line's instruction says (made once)
    bool textMade = false;
};

struct Routing {
    std::deque<Step> steps;  // stable addresses: work rows point at their step
    QHash<QString, QVector<Step *>> byPair;
    const QVector<Step *> *of(const QString &parent, const QString &component) const
    {
        auto it = byPair.constFind(pairKey(parent, component));
        return it == byPair.constEnd() ? nullptr : &*it;
    }
};

// One routing step to dispatch for one ordered product.
struct Work {
    QString product;          // the ordered product, as the line names it
    QString component;
    QVariant componentName, uni, due, productName, includeQty;
    double qty = 0;
    Step *step = nullptr;
    QString memo;             // the step text as the work table stores it
};

// What differs between an order's generation and a merge's.
struct Source {
    bool merge = false;
    QString key;              // the order or merge number the dispatches carry
    QString ordered;          // the subselect of the products its lines order
    QString dateField;        // the lines' due date
    QVariant emp, cur;
};

Routing readRouting(const QString &sql)
{
    Routing r;
    eachRow(sql, [&r](DataSet &q) {
        Step s;
        s.sort = q.fieldByName(QStringLiteral("sort"))->value();
        s.number = s.sort.isNull() ? 0 : q.fieldByName(QStringLiteral("sort"))->asInteger();
        s.process = q.fieldByName(QStringLiteral("process_id"))->value();
        s.processName = q.fieldByName(QStringLiteral("process_name"))->value();
        s.dep = q.fieldByName(QStringLiteral("dep_id"))->value();
        s.memo = q.fieldByName(QStringLiteral("memo"))->value();
        s.price = q.fieldByName(QStringLiteral("price"))->value();
        r.steps.push_back(s);
        r.byPair[pairKey(q.fieldByName(QStringLiteral("pds_id"))->asString(), q.fieldByName(QStringLiteral("bom_id"))->asString())]
            .append(&r.steps.back());
    });
    return r;
}

QHash<QString, QVector<BillRow>> readBills(const QString &sql)
{
    QHash<QString, QVector<BillRow>> bills;
    eachRow(sql, [&bills](DataSet &q) {
        BillRow b;
        b.component = q.fieldByName(QStringLiteral("pds_id"))->asString();
        b.qty = q.fieldByName(QStringLiteral("qty"))->asFloat();
        b.uni = q.fieldByName(QStringLiteral("uni_id"))->value();
        b.name = q.fieldByName(QStringLiteral("pds_name"))->value();
        b.made = q.fieldByName(QStringLiteral("pur_mak"))->asString() == QStringLiteral("制");
        bills[keyOf(q.fieldByName(QStringLiteral("bom_id"))->asString())].append(b);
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

// The routing steps of the document's products (and of an order's made components).
Routing readRouting(const Source &src)
{
    if (src.merge) return readRouting(Format(sel_BOM_D_of(src.ordered), {src.key}));
    return readRouting(Format(sel_BOM_D_of(src.ordered + QStringLiteral(" union ") + made_components_of(src.ordered)), {src.key, src.key}));
}

QVector<Work> workOf(const Source &src, DataSet *lines, Routing &routing)
{
    const auto bills = readBills(Format(sel_BOM_of(src.ordered), {src.key}));
    const auto subBills = src.merge ? QHash<QString, QVector<BillRow>>() : readBills(Format(sel_BOM_of(made_components_of(src.ordered)), {src.key}));
    QHash<QString, QVariant> names;
    eachRow(Format(sel_PDS_names_of(src.ordered), {src.key}), [&names](DataSet &q) {
        names.insert(keyOf(q.fieldByName(QStringLiteral("pds_id"))->asString()), q.fieldByName(QStringLiteral("pds_name"))->value());
    });

    QVector<Work> work;
    // an order's include row counts the order line of its product and delivery date
    QHash<QString, QVariant> orderedQty;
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
    for (lines->first(); !lines->eof(); lines->next()) {
        const QString dueKey = fd->isNull() ? QString() : Connection::dateText(fd->asDateTime());
        const QString lineKey = keyOf(fp->asString()) + QChar(0x1f) + dueKey;
        if (!orderedQty.contains(lineKey)) orderedQty.insert(lineKey, fq->value());
    }
    for (lines->first(); !lines->eof(); lines->next()) {
        const QString product = fp->asString();
        const double q = fq->asFloat();
        const QVariant due = fd->isNull() ? QVariant() : QVariant(fd->asDateTime());
        const QString dueKey = fd->isNull() ? QString() : Connection::dateText(fd->asDateTime());
        const QVariant productName = names.value(keyOf(product));
        const QVariant lineQty = orderedQty.value(keyOf(product) + QChar(0x1f) + dueKey);
        auto add = [&](const QString &parent, const BillRow &b, double qty) {
            const QVector<Step *> *steps = routing.of(parent, b.component);
            if (!steps) return;
            for (Step *s : *steps) {
                Work w;
                w.product = product;
                w.component = b.component;
                w.componentName = b.name;
                w.uni = b.uni;
                w.due = due;
                w.productName = productName;
                w.qty = qty;
                w.step = s;
                w.includeQty = src.merge ? QVariant(qty) : lineQty;
                w.memo = src.merge ? stored(s->memo.toString()) : stepText(*steps, s);
                work.append(w);
            }
        };
        const auto bill = bills.constFind(keyOf(product));
        if (bill == bills.constEnd()) continue;
        for (const BillRow &c : *bill) {
            if (!src.merge && c.made) {
                const auto sub = subBills.constFind(keyOf(c.component));
                if (sub != subBills.constEnd())
                    for (const BillRow &s : *sub) add(c.component, s, q * c.qty * s.qty);
            }
            add(product, c, q * c.qty);
        }
    }
    return work;
}

// This workstation's rows of the work table, instead of its earlier run's. A set of
// books made before runs were told apart has no run key: the whole table is its.
void writeWorkTable(const Source &src, const QVector<Work> &work)
{
    Connection *c = cache->conn;
    const TableInfo *t = c->tableInfo(QStringLiteral("PAIGONG_TEMP"));
    const bool keyed = t && t->column(QStringLiteral("run_key"));
    QStringList columns{QStringLiteral("ord_m_id"), QStringLiteral("pds_id"), QStringLiteral("bom_id"), QStringLiteral("uni_id"),
                        QStringLiteral("pur_d_time"), QStringLiteral("pro_id"), QStringLiteral("sort"), QStringLiteral("price"),
                        QStringLiteral("dep_id"), QStringLiteral("qty"), QStringLiteral("pro_memo")};
    if (keyed) columns << QStringLiteral("run_key");
    const QString run = DispatchRunKey();
    c->beginTrans();
    try {
        c->execute(keyed ? Format(del_PAIGONG_TEMP_of_run, {run}) : del_PAIGONG_TEMP);
        BulkInsert rows(c, QStringLiteral("PAIGONG_TEMP"), columns);
        for (const Work &w : work) {
            QVariantList v{src.key, w.product, w.component, w.uni, w.due, w.step->process, w.step->sort,
                           src.merge ? QVariant() : w.step->price, w.step->dep, w.qty, w.memo};
            if (keyed) v << run;
            rows.add(v);
        }
        rows.flush();
        c->commitTrans();
    } catch (...) {
        if (c->inTransaction()) c->rollbackTrans();
        throw;
    }
}

// ---- phase B: one dispatch per department

struct Line {
    int group = 0;
    const Work *first = nullptr;  // the work row that opened the line
    double qty = 0;
};
struct Include {
    int group = 0;
    const Work *work = nullptr;
};
struct Group {
    QVariant dep;                 // as the department's first work row has it
    QVector<int> lines, includes;
};

QString lineKey(const Source &src, const Work &w)
{
    QString k = keyOf(w.component) + QChar(0x1f) + (w.due.isNull() ? QString() : Connection::dateText(w.due.toDateTime())) +
                QChar(0x1f) + keyOf(w.step->process.toString());
    if (!src.merge) k += QChar(0x1f) + (w.step->sort.isNull() ? QStringLiteral("-") : QString::number(w.step->number));
    return k;
}

void writeDispatches(const Source &src, const QVector<Work> &work, const QSet<QString> &numberedByProduct)
{
    // departments in code order (blanks at the ends and letter case aside), the work
    // rows of one department in the order they were made
    QVector<int> order(work.size());
    QVector<QString> depKey(work.size());
    for (int i = 0; i < work.size(); ++i) {
        order[i] = i;
        depKey[i] = work[i].step->dep.toString().trimmed().toCaseFolded();
    }
    std::stable_sort(order.begin(), order.end(), [&depKey](int a, int b) { return depKey[a] < depKey[b]; });

    QVector<Group> groups;
    QVector<Line> lines;
    QVector<Include> includes;
    QHash<QString, int> lineOf;  // every line of the run, of every department
    for (int i = 0; i < order.size(); ++i) {
        const Work &w = work[order[i]];
        if (i == 0 || depKey[order[i]] != depKey[order[i - 1]]) groups.append(Group{w.step->dep, {}, {}});
        const int g = int(groups.size()) - 1;
        const QString k = lineKey(src, w);
        auto found = lineOf.constFind(k);
        if (found != lineOf.constEnd()) {
            lines[*found].qty += w.qty;
        } else {
            lineOf.insert(k, int(lines.size()));
            groups[g].lines.append(int(lines.size()));
            lines.append(Line{g, &w, w.qty});
        }
        if (numberedByProduct.contains(pairKey(w.component, w.product))) continue;
        groups[g].includes.append(int(includes.size()));
        includes.append(Include{g, &w});
    }

    Connection *c = cache->conn;
    const QDateTime today(Env::today(), QTime(0, 0));
    QVector<QString> numbers;
    for (const Group &grp : groups) {
        // each dispatch is stored before the next draws its number, so one run's follow each other
        const QString number = NextDocumentNumber(like_PAIGONG_M, Env::today());
        numbers.append(number);
        c->beginTrans();
        try {
            if (src.merge) {
                BulkInsert h(c, QStringLiteral("PAIGONG_M"),
                             {QStringLiteral("pur_m_id"), QStringLiteral("pur_m_time"), QStringLiteral("ord_m_id"),
                              QStringLiteral("emp_id"), QStringLiteral("dep_id")});
                h.add({number, today, src.key, src.emp, grp.dep});
                h.flush();
            } else {
                BulkInsert h(c, QStringLiteral("PAIGONG_M"),
                             {QStringLiteral("pur_m_id"), QStringLiteral("key_man"), QStringLiteral("key_date"),
                              QStringLiteral("pur_m_time"), QStringLiteral("ord_m_id"), QStringLiteral("emp_id"),
                              QStringLiteral("dep_id"), QStringLiteral("cur_id")});
                h.add({number, AppMsg.UserId, Env::now(), today, src.key, src.emp, grp.dep, src.cur});
                h.flush();
            }
            BulkInsert d(c, QStringLiteral("PAIGONG_D"),
                         {QStringLiteral("pur_m_id"), QStringLiteral("ord_m_id"), QStringLiteral("pds_id"), QStringLiteral("pds_name"),
                          QStringLiteral("uni_id"), QStringLiteral("pur_d_time"), QStringLiteral("qty"), QStringLiteral("pro_id"),
                          QStringLiteral("sort"), QStringLiteral("price"), QStringLiteral("dep_id"), QStringLiteral("i_i_p_qty"),
                          QStringLiteral("shengyu_qty"), QStringLiteral("remark")});
            for (int li : grp.lines) {
                const Line &ln = lines[li];
                const Work &w = *ln.first;
                // a merge's line: no price and no inspected or remaining quantity
                d.add({number, src.key, w.component, w.componentName, w.uni, w.due, ln.qty, w.step->process, w.step->sort,
                       src.merge ? QVariant() : w.step->price, w.step->dep, src.merge ? QVariant() : QVariant(0),
                       src.merge ? QVariant() : QVariant(ln.qty), w.memo});
            }
            d.flush();
            BulkInsert inc(c, QStringLiteral("PAIGONG_INCLUDE"),
                           {QStringLiteral("pur_m_id"), QStringLiteral("bom_id"), QStringLiteral("pds_id"), QStringLiteral("qty"),
                            QStringLiteral("pro_id"), QStringLiteral("sort"), QStringLiteral("pds_name")});
            for (int ii : grp.includes) {
                const Work &w = *includes[ii].work;
                inc.add({number, w.component, w.product, w.includeQty, w.step->process, w.step->sort, w.productName});
            }
            inc.flush();
            c->commitTrans();
        } catch (...) {
            if (c->inTransaction()) c->rollbackTrans();
            throw;
        }
    }
}

QVector<DataSet *> generate(const Source &src, DataSet *lines)
{
    Routing routing = readRouting(src);
    const QVector<Work> work = workOf(src, lines, routing);
    writeWorkTable(src, work);
    QSet<QString> numberedByProduct;
    eachRow(Format(sel_PAIGONG_INCLUDE_numbered_by_product(src.ordered), {src.key}), [&numberedByProduct](DataSet &q) {
        numberedByProduct.insert(pairKey(q.fieldByName(QStringLiteral("bom_id"))->asString(), q.fieldByName(QStringLiteral("pds_id"))->asString()));
    });
    writeDispatches(src, work, numberedByProduct);
    return {};
}

} // namespace

QString DispatchRunKey()
{
    return (Env::computerName() + QLatin1Char('/') + AppMsg.UserId).left(100);
}

QVector<DataSet *> ConvertOrderToDispatch(DataSet *ord_m, DataSet *ord_d)
{
    Source src;
    src.key = ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
    src.ordered = ordered_of_ORD_D;
    src.dateField = QStringLiteral("ord_d_time");
    src.emp = ord_m->fieldByName(QStringLiteral("emp_id"))->value();
    src.cur = ord_m->fieldByName(QStringLiteral("cur_id"))->value();
    return generate(src, ord_d);
}

QVector<DataSet *> ConvertMergeToDispatch(DataSet *plus_m, DataSet *plus_d)
{
    Source src;
    src.merge = true;
    src.key = plus_m->fieldByName(QStringLiteral("plus_m_id"))->asString();
    src.ordered = ordered_of_PLUS_D;
    src.dateField = QStringLiteral("plus_d_time");
    src.emp = plus_m->fieldByName(QStringLiteral("emp_id"))->value();
    return generate(src, plus_d);
}
