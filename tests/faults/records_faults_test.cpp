// The operations that are not a document frame's, broken at each statement: a
// settlement's partial receipt or payment saved and deleted, and a dispatch's
// production records saved, deleted and turned into a process inspection.

#include "fault_fixture.h"

#include <paigong_fact_unit.h>
#include <paigong_unit.h>
#include <settle_unit.h>

#include <QCoreApplication>

namespace {

// The rows every case is opened on: an approved order O1, shipment S1 and receipt R1, which the
// settlement lines below name.
const char *const settled =
    "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, cur_id, post) VALUES ('O1', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO I_O_M (i_o_m_id, cus_id, emp_id, cur_id, post) VALUES ('S1', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO I_I_M (i_i_m_id, mak_id, emp_id, post) VALUES ('R1', 'M1', 'E1', '1')";

// One settlement window: its case-name prefix, its partial field prefix, how it is opened, and the
// header and line values of a document its save takes.
struct Side {
    const char *name, *prefix;
    std::function<void(FaultTest &)> open;
    QVector<QPair<const char *, const char *>> header, line;
};

// The window under test cast to a settlement; only meaningful once an opener of Tar or Tap has
// filled f.w.
Tsettle *settle(FaultTest &f) { return static_cast<Tsettle *>(f.w.get()); }

// A partial row typed into the settlement's partial page.
void partialRow(FaultTest &f, const QString &prefix, const char *pay)
{
    // appendClick adds the partial row first, so the two fields set next belong to that new row;
    // prefix "ar" makes them ar_d1_time and ar_d1_pay.
    settle(f)->appendClick();
    settle(f)->partial->fieldByName(prefix + QStringLiteral("_d1_time"))->setAsString(QStringLiteral("2024-03-15"));
    settle(f)->partial->fieldByName(prefix + QStringLiteral("_d1_pay"))->setAsString(QLatin1String(pay));
}

QVector<FaultCase> settlementCases(const Side &s)
{
    const QString prefix = QLatin1String(s.prefix);
    const std::string n = s.name;
    // FaultCase keeps a bare char pointer, so each built name is stored in a static list that
    // outlives this call: "Tar" with "PartialSave" gives "Tar_PartialSave", and the Tap side adds
    // to the same list.
    auto name = [n](const char *op) {
        static QList<QByteArray> kept;
        kept << QByteArray::fromStdString(n + "_" + op);
        return kept.last().constData();
    };
    // Shared setup of the first two cases: a settlement saved with no fault, so only the step
    // under test can meet the broken statement.
    auto saved = [s](FaultTest &f) {
        s.open(f);
        f.newDocument(s.header, s.line);
        f.saveUnbroken();
    };
    return {
        // a partial row of a saved settlement, saved by its own button
        {name("PartialSave"),
         [saved, prefix](FaultTest &f) {
             saved(f);
             // Modify puts the saved settlement back into editing so a partial row can be added to
             // it.
             f.w->Modify->click();
             partialRow(f, prefix, "2");
         },
         [](FaultTest &f) { settle(f)->save->click(); }, text("主机存档失败 !!")},
        // and deleted again, giving its amount back to the line
        {name("PartialDelete"),
         [saved, prefix](FaultTest &f) {
             saved(f);
             f.w->Modify->click();
             partialRow(f, prefix, "2");
             settle(f)->save->click();
             // The partial row must save without any box, or the delete would run on a settlement
             // that does not hold it.
             ASSERT_TRUE(f.boxes.shown().isEmpty()) << f.boxes.lastText().toStdString();
         },
         [](FaultTest &f) { settle(f)->del->click(); }, text("主机删除失败 !!")},
        // a new settlement whose partial row was saved before the settlement's first save:
        // the save gives both the number
        {name("SaveNewWithPartial"),
         [s, prefix](FaultTest &f) {
             // Nothing is saved before the partial row here, so its own save runs while the
             // settlement has no stored header yet.
             s.open(f);
             f.newDocument(s.header, s.line);
             partialRow(f, prefix, "2");
             settle(f)->save->click();
             ASSERT_TRUE(f.boxes.shown().isEmpty()) << f.boxes.lastText().toStdString();
         },
         [](FaultTest &f) { f.w->Post->click(); }, text("主机存档失败 !!")},
    };
}

// A dispatch W1 of 20 P1 in its first step, approved, with its production records window open.
void recordsOpen(FaultTest &f)
{
    const char *rows[] = {
        "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, cur_id, post) VALUES ('O1', 'C1', 'E1', 'RMB', '1')",
        "INSERT INTO PAIGONG_M (pur_m_id, ord_m_id, pur_m_time, dep_id, emp_id, cur_id, post) VALUES "
        "('W1', 'O1', '2024-03-14 00:00:00', 'D1', 'E1', 'RMB', '1')",
        "INSERT INTO PAIGONG_D (pur_m_id, ord_m_id, pds_id, pds_name, uni_id, pur_d_time, qty, pro_id, sort, price, dep_id, i_i_p_qty, "
        "shengyu_qty) VALUES ('W1', 'O1', 'P1', '螺丝', 'PCS', '2024-04-01 00:00:00', 20, 'PR1', 1, 1.5, 'D1', 0, 20)",
    };
    for (const char *r : rows) f.runInDb(QString::fromUtf8(r));
    auto *p = f.open<Tpaigong>();
    // W1 is loaded by its own query and afterScroll is called by hand, so the window reacts to W1
    // as if scrolled to before b1 opens the records window.
    OpenSQL(p->paigong_m, Format(sel_PAIGONG_M, {QStringLiteral("W1")}));
    p->paigong_m->afterScroll(p->paigong_m);
    p->b1->click();
    // b1 leaves the records window in paigong_fact; f.other takes it over, and the activate event
    // makes it act as the window switched to.
    f.other.reset(paigong_fact.data());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(paigong_fact, &activate);
}
Tpaigong_fact *records(FaultTest &f) { return static_cast<Tpaigong_fact *>(f.other.get()); }
void record(FaultTest &f, const char *qty)
{
    records(f)->append->click();
    records(f)->fact->fieldByName(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E1"));
    records(f)->fact->fieldByName(QStringLiteral("pds_id"))->setAsString(QStringLiteral("P1"));
    records(f)->fact->fieldByName(QStringLiteral("qty"))->setAsString(QLatin1String(qty));
}
void recordSaved(FaultTest &f)
{
    // Setup of the delete and inspection cases: one record of 5 saved without a box, so the broken
    // step acts on a stored record.
    recordsOpen(f);
    record(f, "5");
    records(f)->save->click();
    ASSERT_TRUE(f.boxes.shown().isEmpty()) << f.boxes.lastText().toStdString();
}

QVector<FaultCase> cases()
{
    QVector<FaultCase> out;
    // Each side adds three cases, six in all; the prefix picks the ar_ or ap_ partial fields.
    out += settlementCases({"Tar", "ar", opens<Tar>(settled), {{"cus_id", "C1"}, {"cur_id", "RMB"}, {"emp_id", "E1"}},
                            {{"i_o_m_id", "S1"}, {"ord_m_id", "O1"}, {"amount", "5"}}});
    out += settlementCases({"Tap", "ap", opens<Tap>(settled), {{"mak_id", "M1"}, {"cur_id", "RMB"}, {"emp_id", "E1"}},
                            {{"i_i_m_id", "R1"}, {"ord_m_id", "O1"}, {"amount", "5"}}});
    // The record is typed in setup, so only its save is the step under test.
    out.append({"Records_Save",
                [](FaultTest &f) {
                    recordsOpen(f);
                    record(f, "5");
                },
                [](FaultTest &f) { records(f)->save->click(); }, text("主机存档失败 !!")});
    out.append({"Records_Delete", recordSaved, [](FaultTest &f) { records(f)->del->click(); }, text("主机删除失败 !!")});
    out.append({"Records_ToInspection", recordSaved,
                [](FaultTest &f) {
                    // confirmNumber is called before Button5, so what it prepares is in place
                    // while the conversion runs.
                    f.confirmNumber();
                    records(f)->Button5->click();
                },
                text("主机转检验失败 !!")});
    return out;
}

QX_FAULT_CASES(Records, cases());

} // namespace
