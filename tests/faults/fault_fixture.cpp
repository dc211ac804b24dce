/*
 * Breaks one document-window operation at each of its statements in turn and checks what the break
 * leaves in the books, what the clerk is told, and that a later try succeeds. `fresh` resets the
 * windows, dialogs and books and runs a case's `arrange`. `runCase` first runs `act` unbroken
 * while the connection's `beforeStatement` hook records every statement and `dumpBooks` takes the
 * books before and after. It then reruns the case once per recorded statement and failure kind,
 * breaking it there, and compares the new dump with the unbroken ones. `lifeCases` turns a
 * `DocLife` into the save, modify, approve, withdraw, delete and conversion cases this check runs.
 */
#include "fault_fixture.h"

#include "find_support.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <iostream>
#include <sstream>

namespace faults {

namespace {

// The tables of the books and their identity columns, read once per program.
struct Tables {
    // Upper-cased table names, in the order the support helper lists them.
    QStringList names;
    // Identity column per upper-cased table; tables without one are absent and lookups give an
    // empty string.
    QHash<QString, QString> identity;
    QString nonEmpty;  // one statement naming the tables that hold a row
};
// The result is cached in a function-local static on the first call, so later calls return it
// whatever `conn` they pass. Only an empty name list makes it read again.
const Tables &tablesOf(Connection *conn)
{
    static Tables t;
    if (!t.names.isEmpty()) return t;
    QStringList probes;
    for (const QString &name : testing_support::tableNames(conn)) {
        const QString up = name.toUpper();
        t.names << up;
        const TableInfo *info = conn->tableInfo(up);
        if (info && !info->identityColumn.isEmpty()) t.identity.insert(up, info->identityColumn);
        // Each probe yields its table's name only if the table holds a row. For example, with
        // tables A and B where only B holds a row, the union returns the single row 'B'.
        probes << QStringLiteral("SELECT '%1' WHERE EXISTS (SELECT 1 FROM %1)").arg(up);
    }
    t.nonEmpty = probes.join(QStringLiteral(" UNION ALL "));
    return t;
}

} // namespace

QStringList tablesWithRows(Connection *conn)
{
    QSqlQuery q(conn->database());
    q.setForwardOnly(true);
    // A failing probe throws instead of returning an empty list, so an empty result always means
    // no table holds a row.
    if (!q.exec(tablesOf(conn).nonEmpty)) throw DbError(q.lastError().text());
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

Dump dumpBooks(Connection *conn)
{
    QSqlDatabase db = conn->database();
    const Tables &tables = tablesOf(conn);
    Dump out;
    // Tables without rows never become keys, so an emptied table and one never written compare
    // equal between dumps.
    for (const QString &t : tablesWithRows(conn)) {
        const QString identity = tables.identity.value(t);
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("SELECT * FROM ") + t)) throw DbError(rows.lastError().text());
        QStringList list;
        while (rows.next()) {
            QStringList cells;
            const QSqlRecord r = rows.record();
            for (int i = 0; i < r.count(); ++i) {
                // The identity column is matched case-insensitively and skipped, because its
                // values differ from one run to the next.
                if (!identity.isEmpty() && r.fieldName(i).compare(identity, Qt::CaseInsensitive) == 0) continue;
                // Writes a null as `<null>` so it does not compare equal to an empty string.
                cells << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
            }
            list << cells.join(QLatin1Char('|'));
        }
        // Sorting makes the comparison ignore the order in which the server returns rows.
        list.sort();
        out.insert(t, list);
    }
    return out;
}

std::string describe(const Dump &expected, const Dump &actual)
{
    std::ostringstream os;
    // Takes the union of both key sets, so a table present on only one side is still reported.
    QStringList tables = expected.keys() + actual.keys();
    tables.removeDuplicates();
    for (const QString &t : tables) {
        const QStringList e = expected.value(t), a = actual.value(t);
        if (e == a) continue;
        QStringList missing = e, extra;
        for (const QString &row : a)
            if (!missing.removeOne(row)) extra << row;
        os << "\n  " << t.toStdString() << ":";
        for (const QString &row : missing) os << "\n    - " << row.toStdString();
        for (const QString &row : extra) os << "\n    + " << row.toStdString();
    }
    return os.str();
}

} // namespace faults

using namespace faults;

void FaultTest::SetUp()
{
    BooksTest::SetUp();
    AppMsg.UserId = QStringLiteral("CLERK");
    OtherMsg.TypedNumber.clear();
    // A fixed clock makes the times the windows stamp identical in every run, so dumps of separate
    // runs can be compared.
    Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
}

void FaultTest::TearDown()
{
    // Clears the statement hook and the link flag so the next test's statements are not broken or
    // counted.
    conn()->beforeStatement = nullptr;
    conn()->dropLink = false;
    // Destroys the window the document window opened before the document window itself.
    other.reset();
    w.reset();
    modals.clearPending();
    Env::setClock(nullptr);
    BooksTest::TearDown();
}

void FaultTest::emptyBooks()
{
    // only the tables that hold rows, in one transaction: a cut costs little more than its operation
    conn()->beginTrans();
    // FUN is kept because `baseRows` copies the clerk's rights from its rows.
    for (const QString &t : tablesWithRows(conn()))
        if (t != QLatin1String("FUN")) exec(QStringLiteral("DELETE FROM ") + t);
    conn()->commitTrans();
}

void FaultTest::baseRows()
{
    const char *rows[] = {
        "INSERT INTO PAS_D (pas_m_id, fun_id, enable, a, m, d, p, f, agree, cancel, other) "
        "SELECT 'CLERK', fun_id, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y' FROM FUN",
        "INSERT INTO COM (com_id, name_ch) VALUES ('01', '甲乙制造有限公司')",
        "INSERT INTO EMP (emp_id, name_ch, dep_id, style, month_in) VALUES ('E1', '张三', 'D1', '计时', 3000)",
        "INSERT INTO EMP (emp_id, name_ch, dep_id) VALUES ('CLERK', '王五', 'D1')",
        "INSERT INTO DEP (dep_id, dep_name) VALUES ('D1', '生产部')",
        "INSERT INTO CUS (cus_id, cus_name, emp_id) VALUES ('C1', '甲公司', 'E1')",
        "INSERT INTO MAK (mak_id, mak_name, emp_id) VALUES ('M1', '乙工厂', 'E1')",
        "INSERT INTO CUR (cur_id, cur_name) VALUES ('RMB', '人民币')",
        "INSERT INTO UNI (uni_id, name1) VALUES ('PCS', '个')",
        "INSERT INTO STK (stk_id, stk_name) VALUES ('L1', '成品仓')",
        "INSERT INTO GLO (glo_id, name1) VALUES ('G1', '五金')",
        "INSERT INTO PROCESS (process_id, process_name) VALUES ('PR1', '冲压')",
        "INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, glo_id, mak_id, pur_mak, post) VALUES ('P1', '螺丝', 'PCS', 'L1', 'G1', 'M1', '购', '1')",
        "INSERT INTO PDS (pds_id, pds_name, uni_id, stk_id, glo_id, mak_id, pur_mak, post) VALUES ('P2', '螺母', 'PCS', 'L1', 'G1', 'M1', '制', '1')",
        "INSERT INTO STOCK (pds_id, stk_id, yy, stk_name, first_qty) VALUES ('P1', 'L1', '2024', '成品仓', 1000)",
        "INSERT INTO STOCK (pds_id, stk_id, yy, stk_name, first_qty) VALUES ('P2', 'L1', '2024', '成品仓', 1000)",
    };
    conn()->beginTrans();
    for (const char *r : rows) exec(QString::fromUtf8(r));
    conn()->commitTrans();
    // Reloads the cached rights after the inserts, so windows created afterwards see the clerk's
    // full rights.
    OpenSQL(cache->pas_d, QStringLiteral("select * from PAS_D "));
}

void FaultTest::newDocument(const QVector<QPair<const char *, const char *>> &header, const QVector<QPair<const char *, const char *>> &line)
{
    // Add must be clicked first, since the field writes go to the new header. With an empty
    // `line`, no line is appended.
    w->Add->click();
    for (const auto &[field, value] : header) setHeader(field, value);
    if (line.isEmpty()) return;
    w->doc.lines->append();
    for (const auto &[field, value] : line) setLine(field, value);
}

void FaultTest::setHeader(const char *field, const char *value)
{
    w->doc.header->fieldByName(QLatin1String(field))->setAsString(QString::fromUtf8(value));
}

void FaultTest::setLine(const char *field, const char *value)
{
    w->doc.lines->fieldByName(QLatin1String(field))->setAsString(QString::fromUtf8(value));
}

void FaultTest::saveUnbroken()
{
    boxes.clear();
    w->Post->click();
    // A failed ASSERT returns only from this method; callers check `HasFatalFailure`. The cleared
    // boxes make `lastText` the box of this Post.
    ASSERT_EQ(w->mode, QStringLiteral("n")) << "not saved: " << boxes.lastText().toStdString();
}

void FaultTest::find(const QString &key)
{
    // Searches with an empty condition before locating, so the header holds every document to
    // choose from.
    searchEverything(modals, w.get());
    ASSERT_TRUE(w->doc.header->locate(w->doc.keyField, key)) << key.toStdString();
}

void FaultTest::confirmNumber(const QString &typed)
{
    modals.onNext([typed](QWidget *d) {
        // The handler assumes the next modal is the number dialog. An empty `typed` keeps the
        // number it proposes.
        auto *n = static_cast<Tnumber *>(d);
        if (!typed.isEmpty()) n->num->setText(typed);
        n->okClick();
        return int(mrOk);
    });
}

void FaultTest::fresh(const FaultCase &c)
{
    // Windows are destroyed before the books are emptied, and pending dialog answers and typed
    // numbers are dropped so none carries over into the next run.
    other.reset();
    w.reset();
    modals.clearPending();
    OtherMsg.TypedNumber.clear();
    boxes.clear();
    emptyBooks();
    baseRows();
    c.arrange(*this);
    // Cleared again after `arrange`, so only the boxes of `act` are checked.
    boxes.clear();
}

void FaultTest::reconnect()
{
    // Used after a dropped link, so the dumps and the next try run on a live connection.
    conn()->close();
    conn()->open();
}

namespace {

const QString SuccessBox = QStringLiteral("转 单 成 功 !!");

QStringList shownTexts(const ScriptedMessages &boxes, MsgType type)
{
    QStringList out;
    for (const ShownMessage &m : boxes.shown())
        if (m.type == type) out << m.text;
    return out;
}

} // namespace

void FaultTest::runCase(const FaultCase &c)
{
    // once to warm up: what the data modules read on their first use is not read again
    fresh(c);
    // `arrange` or `act` may fail fatally inside a helper; this and the later checks stop the case
    // there.
    if (HasFatalFailure()) return;
    c.act(*this);
    // the operation unbroken: what it writes, and how many statements it sends
    fresh(c);
    if (HasFatalFailure()) return;
    const Dump before = dumpBooks(conn());
    // Yields an empty string when there is no window or its header is closed or empty. A retry
    // then cannot find the document again.
    const auto documentKey = [this] {
        DataSet *h = w ? w->doc.header : nullptr;
        return h && h->active() && !h->isEmpty() ? h->fieldByName(w->doc.keyField)->asString() : QString();
    };
    const QString key = documentKey();
    QStringList sent;
    conn()->beforeStatement = [&sent](const QString &s) { sent << s; };
    modals.clearPending();
    c.act(*this);
    // The hook is cleared before the dump, so the dump's own statements are not counted in `sent`.
    conn()->beforeStatement = nullptr;
    if (HasFatalFailure()) return;
    const Dump after = dumpBooks(conn());
    // The failure text is read now, while the window of the unbroken run still exists.
    const QString failureText = c.failure(*this);
    ASSERT_TRUE(shownTexts(boxes, MsgType::Error).isEmpty()) << "the unbroken operation failed: " << boxes.lastText().toStdString();
    ASSERT_FALSE(before == after) << "the unbroken operation wrote nothing; boxes: " << boxes.texts().join(QLatin1Char('|')).toStdString();
    const QStringList unbrokenWarnings = shownTexts(boxes, MsgType::Warning);
    int lastCommit = 0;
    for (int i = 0; i < sent.size(); ++i)
        if (sent[i].compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0) lastCommit = i + 1;
    ASSERT_GT(lastCommit, 0) << "no transaction";
    const int n = int(sent.size());
    if (qEnvironmentVariableIsSet("QX_FAULT_TRACE"))
        for (int i = 0; i < n; ++i) std::cout << "  " << (i + 1) << ": " << sent[i].left(140).toStdString() << std::endl;

    // Each statement is broken twice: first by a lock-timeout error thrown before it, then by
    // dropping the link there.
    for (const bool drop : {false, true}) {
        const DbFailure kind = drop ? DbFailure::Unreachable : DbFailure::Locked;
        const QString expectedBox = failureText + QLatin1Char('\n') + failureReason(kind);
        // Unset or 0 runs every statement; any other value runs only that 1-based statement.
        const int only = qEnvironmentVariableIntValue("QX_FAULT_ONLY");
        for (int k = 1; k <= n; ++k) {
            if (only && k != only) continue;
            SCOPED_TRACE(std::string(drop ? "link dropped" : "statement failed") + " at statement " + std::to_string(k) + " of " +
                         std::to_string(n) + ": " + sent[k - 1].left(160).toStdString());
            fresh(c);
            if (HasFatalFailure()) return;
            int at = 0;
            // `at` keeps counting past `k`, so later statements run normally. A throw here
            // replaces the statement at `k`.
            conn()->beforeStatement = [&at, k, drop, this](const QString &) {
                if (++at != k) return;
                if (drop) conn()->dropLink = true;
                else throw DbError(QStringLiteral("canceling statement due to lock timeout"), DbFailure::Locked);
            };
            modals.clearPending();
            c.act(*this);
            conn()->beforeStatement = nullptr;
            conn()->dropLink = false;
            if (drop) {
                // `at < k` means the operation stopped before reaching the break, so no drop is
                // expected; the check at 288 reports that case instead.
                EXPECT_TRUE(conn()->linkDown() || at < k) << "the link did not drop";
                reconnect();
            }
            if (HasFatalFailure()) return;
            EXPECT_GE(at, k) << "the operation stopped before the break";
            const Dump now = dumpBooks(conn());
            // A break after the last COMMIT can fail only a read, so the books must hold
            // everything the unbroken run wrote.
            if (k > lastCommit) {
                // committed: what a read after it fails to show is still written
                EXPECT_TRUE(now == after) << describe(after, now);
            } else {
                Dump expected = before, seen = now;
                for (const QString &t : c.writtenBefore) {
                    const QString table = t.toUpper();
                    QStringList rest = after.value(table);
                    for (const QString &row : seen.value(table)) {
                        // A row in a `writtenBefore` table passes if it existed before or matches
                        // one not yet used row of the unbroken result. Those tables are then left
                        // out of the exact comparison.
                        const bool beforeOrAfter = before.value(table).contains(row) || rest.removeOne(row);
                        EXPECT_TRUE(beforeOrAfter) << table.toStdString() << " got a row the operation never writes: " << row.toStdString();
                    }
                    expected.remove(table);
                    seen.remove(table);
                }
                EXPECT_TRUE(seen == expected) << describe(expected, seen);
                EXPECT_FALSE(shownTexts(boxes, MsgType::Information).contains(SuccessBox)) << "success reported";
            }
            // one box with the failure and its reason; a warning of the unbroken run may come before it
            const QStringList errors = shownTexts(boxes, MsgType::Error);
            if (k <= lastCommit) {
                EXPECT_EQ(errors, QStringList{expectedBox});
            } else {
                // After the commit, the expected box is the read failure text with the reason, not
                // the operation's own failure text.
                EXPECT_EQ(errors, QStringList{QStringLiteral("主机读取失败 !!\n") + failureReason(kind)});
            }
            for (const QString &warning : shownTexts(boxes, MsgType::Warning))
                EXPECT_TRUE(unbrokenWarnings.contains(warning)) << "unexpected warning: " << warning.toStdString();
            // The next try is checked only when the break fell before the commit, since otherwise
            // the operation is already done.
            if (k > lastCommit) continue;

            // the clerk tries again, after finding the document again when a failed read closed it
            boxes.clear();
            modals.clearPending();
            // A failed read may leave the header closed; the document is found again by the key
            // taken before the unbroken run.
            if (w && !w->doc.header->active() && !key.isEmpty()) find(key);
            c.act(*this);
            if (HasFatalFailure()) return;
            EXPECT_TRUE(shownTexts(boxes, MsgType::Error).isEmpty()) << "the next try failed: " << boxes.texts().join(QLatin1Char('|')).toStdString();
            const Dump again = dumpBooks(conn());
            EXPECT_TRUE(again == after) << "the next try wrote otherwise:" << describe(after, again)
                                        << "\n  boxes: " << boxes.texts().join(QLatin1Char('|')).toStdString();
            if (HasFailure()) return;  // one broken statement tells enough
        }
    }
}

std::function<QString(FaultTest &)> frameText(QString DocumentFrame::*which)
{
    // Reads the member from whichever window `w` holds when the case's failure text is asked for,
    // so `w` must exist then.
    return [which](FaultTest &f) { return f.w->doc.*which; };
}

QVector<FaultCase> lifeCases(const DocLife &d)
{
    const std::string cls = d.cls;
    auto fill = [d](FaultTest &f) {
        d.open(f);
        f.newDocument(d.header, d.line);
        if (d.more) d.more(f);
    };
    auto saved = [fill](FaultTest &f) {
        fill(f);
        f.saveUnbroken();
    };
    auto post = [](FaultTest &f) { f.w->Post->click(); };
    // Each name is kept in a static list, so the returned pointer remains valid after the call for
    // the `FaultCase` to hold.
    auto names = [cls](const char *op) {
        static QList<QByteArray> kept;
        kept << QByteArray::fromStdString(cls + "_" + op);
        return kept.last().constData();
    };
    QVector<FaultCase> out;
    // The new document is filled unbroken; only the Post click is broken.
    out.append({names("SaveNew"), fill, post, frameText(&DocumentFrame::saveFailure)});
    out.append({names("SaveModified"),
                [saved, d](FaultTest &f) {
                    saved(f);
                    f.w->Modify->click();
                    f.setLine(d.modified.first, d.modified.second);
                },
                post, frameText(&DocumentFrame::saveFailure)});
    // Approve and Withdraw exist only for windows with approval.
    if (d.approval) {
        out.append({names("Approve"), saved, [](FaultTest &f) { f.w->post_b->click(); }, frameText(&DocumentFrame::approveFailure)});
        out.append({names("Withdraw"),
                    [saved](FaultTest &f) {
                        saved(f);
                        f.w->post_b->click();
                        // Withdraw needs an approved document, so the arrange step fails the case
                        // if approval did not take.
                        ASSERT_EQ(f.w->doc.header->fieldByName(QStringLiteral("post"))->asString(), QStringLiteral("1"))
                            << "not approved: " << f.boxes.lastText().toStdString();
                    },
                    [](FaultTest &f) { f.w->post_o->click(); }, frameText(&DocumentFrame::withdrawFailure)});
    }
    out.append({names("Delete"), saved, [](FaultTest &f) { f.w->Delete->click(); }, frameText(&DocumentFrame::deleteFailure)});
    for (const DocConversion &c : d.conversions)
        out.append({names(c.name),
                    [saved, c](FaultTest &f) {
                        saved(f);
                        f.w->post_b->click();
                        ASSERT_EQ(f.w->doc.header->fieldByName(QStringLiteral("post"))->asString(), QStringLiteral("1"))
                            << "not approved: " << f.boxes.lastText().toStdString();
                        if (c.prepare) c.prepare(f);
                    },
                    [c](FaultTest &f) {
                        f.confirmNumber();
                        // `c.button` runs 1 to 4 and selects b1 to b4. The number dialog's answer
                        // is queued before the click that opens it.
                        QPushButton *buttons[] = {f.w->b1, f.w->b2, f.w->b3, f.w->b4};
                        buttons[c.button - 1]->click();
                    },
                    text(c.failure)});
    return out;
}
