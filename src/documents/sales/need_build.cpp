/*
 * Reads bills of materials into lists per parent, stops an explosion with an error box, and
 * gathers requirement lines before appending them to the work sets. ReadBills supplies the rows
 * that a conversion passes to RequirementLines::add. Then write opens both sets empty, posts the
 * header and posts one line per gathered need.
 */
#include "need_build.h"

#include <datamodules.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <ui/messages.h>

Bills ReadBills(DataSet *scratch, const QString &sql)
{
    OpenSQL(scratch, sql);
    Bills bills;
    auto f = [scratch](const char *name) { return scratch->fieldByName(QLatin1String(name)); };
    for (scratch->first(); !scratch->eof(); scratch->next()) {
        BillRow c;
        c.pds = f("pds_id")->asString();
        c.onFile = f("pds_on_file")->asString();
        c.purMak = f("pur_mak")->asString();
        c.qty = f("qty")->asFloat();
        c.lost = f("lost")->asFloat();
        c.ontime = f("ontime")->asInteger();
        // a component not on file has neither unit nor supplier
        if (!c.onFile.isEmpty()) {
            c.uni = f("uni_id")->value();
            c.mak = f("mak_id")->value();
        }
        // The parent key is case-folded because callers look it up with folded codes. Each
        // parent's rows stay in the order the statement returned them.
        bills[f("bom_id")->asString().toCaseFolded()].append(c);
    }
    return bills;
}

void StopExplosion(const QString &code, bool noBill)
{
    MessageDlg(QStringLiteral("错误：编号为 ") + code +
                   (noBill ? QStringLiteral(" 的产品还没建物料结构，请查证！！！") : QStringLiteral(" 的物料资料已丢失，请查证！！！")),
               MsgType::Error, mbYes);
    Abort();
}

void RequirementLines::add(const BillRow &c, const QDateTime &delivery, double qtySt, double qty, const QVariant &remark)
{
    // An invalid delivery stays invalid, so every dateless need for a material lands on one line.
    // Example: a delivery on the 10th at 09:00 with ontime 3 is due on the 7th at 09:00.
    const QDateTime due = delivery.isValid() ? delivery.addDays(-c.ontime) : delivery;
    const auto key = qMakePair(c.pds.toCaseFolded(), due);
    auto found = byMaterialAndDate_.constFind(key);
    if (found != byMaterialAndDate_.constEnd()) {
        needs_[*found].qtySt += qtySt;
        needs_[*found].qty += qty;
        return;
    }
    // The hash holds an index into needs_, so needs_ keeps the order in which materials were first
    // seen, and write posts the lines in that order.
    byMaterialAndDate_.insert(key, int(needs_.size()));
    needs_.append({c.pds, due, c.uni, c.mak, remark, qtySt, qty});
}

QVector<DataSet *> RequirementLines::write(const QString &number, const QVector<QPair<QString, QVariant>> &header) const
{
    DataSet *head = m1->ned_m, *lines = m1->ned_d;
    // Opening with NoKey leaves both sets empty, so only the rows appended below are posted.
    OpenSQL(head, Format(sel_NED_M, {NoKey}));
    OpenSQL(lines, Format(sel_NED_D, {NoKey}));
    head->append();
    head->fieldByName(QStringLiteral("ned_m_id"))->setAsString(number);
    for (const auto &column : header) head->fieldByName(column.first)->setValue(column.second);
    head->post();
    auto l = [lines](const char *name) { return lines->fieldByName(QLatin1String(name)); };
    lines->disableControls();
    // The guard re-enables the lines' controls even when a field write throws partway through the
    // loop.
    struct Enable { DataSet *d; ~Enable() { d->enableControls(); } } enable{lines};
    for (const Need &n : needs_) {
        lines->append();
        l("ned_m_id")->setAsString(number);
        l("pds_id")->setAsString(n.pds);
        l("ned_d_time")->setAsDateTime(n.due);
        l("uni_id")->setValue(n.uni);
        l("remark")->setValue(n.remark);
        l("mak_id")->setValue(n.mak);
        l("qty_st")->setAsFloat(n.qtySt);
        l("qty")->setAsFloat(n.qty);
        l("iou_qty")->setAsFloat(0);
        l("shengyu_qty")->setAsFloat(n.qty);
        lines->post();
    }
    return {head, lines};
}
