// A workstation killed at each statement of an approval that posts stock (the
// shipment, the material issue, the goods receipt): the books stay as before (the
// embedded file whole, the server's transaction rolled back), and a fresh start
// approves the document as if nothing had happened.
//
// The workstation is this test program run again with QX_FAULT_KILL naming the
// window, the document, the statement to die at (0: none) and the books; it opens
// the window, finds the document, approves it and dies by SIGKILL at that statement.

#include "fault_fixture.h"

#include <i_i_unit.h>
#include <i_o_unit.h>
#include <pre_unit.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

namespace {

const char *const anOrder =
    "INSERT INTO ORD_M (ord_m_id, cus_id, emp_id, cur_id, post) VALUES ('O1', 'C1', 'E1', 'RMB', '1');"
    "INSERT INTO ORD_D (ord_m_id, pds_id, pds_name, uni_id, qty, price, cus_id, ord_d_time, shengyu_qty, i_o_qty, post) "
    "VALUES ('O1', 'P1', '螺丝', 'PCS', 5, 3, 'C1', '2024-04-01 00:00:00', 5, 0, '1')";

struct Approval {
    const char *cls;
    std::function<TdocForm *()> make;
    DocLife life;
};

const QVector<Approval> &approvals()
{
    static const QVector<Approval> list = {
        {"Ti_o", [] { return new Ti_o(nullptr); },
         {"Ti_o", opens<Ti_o>(anOrder), {{"cus_id", "C1"}, {"emp_id", "E1"}, {"style", "转发"}},
          {{"ord_m_id", "O1"}, {"pds_id", "P1"}, {"ord_d_time", "2024-04-01"}, {"stk_id", "L1"}, {"show_qty", "5"}, {"qty", "2"}}, {}}},
        {"Tpre", [] { return new Tpre(nullptr); },
         {"Tpre", opens<Tpre>(), {{"emp_id", "E1"}}, {{"pds_id", "P1"}, {"uni_id", "PCS"}, {"qty_st", "1"}, {"qty", "2"}}, {}}},
        {"Ti_i", [] { return new Ti_i(nullptr); },
         {"Ti_i", opens<Ti_i>(), {{"mak_id", "M1"}, {"emp_id", "E1"}}, {{"pds_id", "P1"}, {"stk_id", "L1"}, {"show_qty", "5"}, {"qty", "2"}}, {}}},
    };
    return list;
}
void PrintTo(const Approval &a, std::ostream *os) { *os << a.cls; }

// The workstation that dies: only when this program is run as one.
TEST(KilledWorkstation, ApprovesAndDiesAtItsStatement)
{
    const QStringList args = qEnvironmentVariable("QX_FAULT_KILL").split(QLatin1Char('|'));
    if (args.size() != 5) GTEST_SKIP() << "run by the killed-workstation tests only";
    const QString cls = args[0], key = args[1];
    const int dieAt = args[2].toInt();
    CreateDataModules(QCoreApplication::instance());
    ConnectionSettings s = testing_support::serverSettings();
    s.database = args[3];
    s.dataFolder = args[4];
    cache->conn->setSettings(s);
    AppMsg.UserId = QStringLiteral("CLERK");
    Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    OpenSQL(cache->pas_d, QStringLiteral("select * from PAS_D "));
    ScriptedMessages boxes;
    ScriptedModals modals;
    std::unique_ptr<TdocForm> w;
    for (const Approval &a : approvals())
        if (cls == QLatin1String(a.cls)) w.reset(a.make());
    ASSERT_TRUE(w);
    w->create();
    OpenSQL(w->doc.header, Format(w->doc.headerTemplate, {key}));
    w->doc.header->afterScroll(w->doc.header);
    ASSERT_FALSE(w->doc.header->isEmpty());
    int at = 0;
    cache->conn->beforeStatement = [&at, dieAt](const QString &) {
        if (++at == dieAt) ::raise(SIGKILL);
    };
    w->post_b->click();
    cache->conn->beforeStatement = nullptr;
    for (const ShownMessage &m : boxes.shown()) EXPECT_NE(m.type, MsgType::Error) << m.text.toStdString();
    EXPECT_EQ(w->doc.header->fieldByName(QStringLiteral("post"))->asString(), QStringLiteral("1"));
    w.reset();
    DestroyDataModules();
}

class KilledTest : public FaultTest, public ::testing::WithParamInterface<Approval> {
protected:
    // The workstation run to its end or to its death; true when it died.
    bool workstation(const QString &key, int dieAt)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QX_FAULT_KILL"), QStringList{QLatin1String(GetParam().cls), key, QString::number(dieAt),
                                                                conn()->settings().database, conn()->settings().dataFolder}
                                                        .join(QLatin1Char('|')));
        env.insert(QStringLiteral("QX_TEST_DATA_FOLDER"), testing_support::dataFolder());
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KilledWorkstation.*")});
        EXPECT_TRUE(p.waitForFinished(120000));
        if (p.exitStatus() == QProcess::CrashExit) return true;
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
        return false;
    }
    void arrange(const Approval &a)
    {
        w.reset();
        emptyBooks();
        baseRows();
        a.life.open(*this);
        newDocument(a.life.header, a.life.line);
        saveUnbroken();
    }
    void checkWhole()
    {
        if (conn()->driver() != Driver::SQLite) return;
        QSqlQuery q(conn()->database());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
    }
};

TEST_P(KilledTest, AtEachStatementOfTheApprovalTheBooksStayAndAFreshStartApproves)
{
    const Approval &a = GetParam();
    arrange(a);
    if (HasFatalFailure()) return;
    const QString key = w->doc.header->fieldByName(w->doc.keyField)->asString();
    const faults::Dump before = faults::dumpBooks(conn());
    // the approval unbroken, on a workstation of its own: its statements counted here
    int n = 0;
    {
        conn()->beforeStatement = [&n](const QString &) { ++n; };
        w->post_b->click();
        conn()->beforeStatement = nullptr;
        ASSERT_EQ(w->doc.header->fieldByName(QStringLiteral("post"))->asString(), QStringLiteral("1")) << boxes.lastText().toStdString();
    }
    const faults::Dump after = faults::dumpBooks(conn());
    ASSERT_FALSE(before == after);
    arrange(a);
    w.reset();
    EXPECT_FALSE(workstation(key, 0));
    const faults::Dump first = faults::dumpBooks(conn());
    EXPECT_TRUE(first == after) << "the workstation approves otherwise" << faults::describe(after, first);
    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE("killed at statement " + std::to_string(k) + " of " + std::to_string(n));
        arrange(a);
        w.reset();
        ASSERT_TRUE(workstation(key, k)) << "the workstation did not die";
        checkWhole();
        const faults::Dump now = faults::dumpBooks(conn());
        EXPECT_TRUE(now == before) << faults::describe(before, now);
        // the next start
        EXPECT_FALSE(workstation(key, 0));
        checkWhole();
        const faults::Dump again = faults::dumpBooks(conn());
        EXPECT_TRUE(again == after) << faults::describe(after, again);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(StockPostings, KilledTest, ::testing::ValuesIn(approvals()),
                         [](const ::testing::TestParamInfo<Approval> &i) { return std::string(i.param.cls); });

} // namespace
