// A document window made only of settings and hooks on TdocForm, driven through
// its buttons: orders with lines, numbered at the save, approved with a posting to
// the products' ordered quantities, converted into a shipment, deleted, cancelled,
// searched and printed.

#include "books_fixture.h"
#include "find_support.h"

#include <datamodules.h>
#include <doc_form.h>
#include <find_unit.h>
#include <number_unit.h>
#include <prnp_unit.h>
#include <pub_unit.h>
#include <db/errors.h>
#include <report/preview.h>
#include <report/report.h>
#include <sys/env.h>
#include <ui/messages.h>

#include <QComboBox>
#include <QLineEdit>

namespace {

// The order's postings, as one statement each for the whole document.
const QString add_PDS_ord_qty = QStringLiteral(
    "update PDS set ord_qty = coalesce(ord_qty, 0) + (select sum(qty) from ORD_D where ORD_D.ord_m_id = '%s' and ORD_D.pds_id = PDS.pds_id) "
    "where pds_id in (select pds_id from ORD_D where ord_m_id = '%s')");
const QString sub_PDS_ord_qty = QStringLiteral(
    "update PDS set ord_qty = coalesce(ord_qty, 0) - (select sum(qty) from ORD_D where ORD_D.ord_m_id = '%s' and ORD_D.pds_id = PDS.pds_id) "
    "where pds_id in (select pds_id from ORD_D where ord_m_id = '%s')");
const QString OpenShipmentText = QStringLiteral("此订单尚有未核准的出货单!!");

// Order window for function "303": header ORD_M, lines ORD_D. It overrides only the hooks the
// tests need: NewRecord, CheckApproval, Postings and PrintPrepare. Everything else comes from the
// doc settings filled in here.
class Tord_probe : public TdocForm {
public:
    explicit Tord_probe(QWidget *owner) : TdocForm(owner)
    {
        // Both datasets use batch-optimistic locking, so edits stay pending until a save, approval
        // or conversion writes them. Several tests use updatesPending() on these datasets to prove
        // that a refused or failed action left nothing behind.
        ord_m = new DataSet(this, cache->conn);
        ord_m->setObjectName(QStringLiteral("ord_m"));
        ord_m->setSql(QStringLiteral("select * from ORD_M"));
        ord_m->setLockType(LockType::BatchOptimistic);
        ord_d = new DataSet(this, cache->conn);
        ord_d->setObjectName(QStringLiteral("ord_d"));
        ord_d->setSql(QStringLiteral("select * from ORD_D"));
        ord_d->setLockType(LockType::BatchOptimistic);
        DS->setDataSet(ord_m);
        DS1->setDataSet(ord_d);
        // Declares the columns of each dataset by name, so that fieldByName reaches them for the
        // hooks, the doc settings and the tests.
        for (const char *f : {"ord_m_id", "ord_m_time", "cus_id", "emp_id", "remark"}) ord_m->declareField(QLatin1String(f));
        for (const char *f : {"ord_m_id", "pds_id", "pds_name", "uni_id", "qty", "price", "amount"}) ord_d->declareField(QLatin1String(f));

        // Only the three header boxes are placed on the main page. emp_id is also the box that the
        // BoxText requirement reads.
        QGridLayout *g = PageGrid(pan_main_1);
        ord_m_id = Edit(pan_main_1, QStringLiteral("ord_m_id"));
        cus_id = Edit(pan_main_1, QStringLiteral("cus_id"));
        emp_id = Edit(pan_main_1, QStringLiteral("emp_id"));
        Place(g, 0, 0, QStringLiteral("订单编号"), ord_m_id);
        Place(g, 1, 0, QStringLiteral("客户编号"), cus_id);
        Place(g, 2, 0, QStringLiteral("受理员工"), emp_id);

        // The doc settings must all be filled in before SetUpDocument at the end of the
        // constructor.
        doc.header = ord_m;
        doc.lines = ord_d;
        doc.funCode = QStringLiteral("303");
        doc.keyField = QStringLiteral("ord_m_id");
        doc.dateField = QStringLiteral("ord_m_time");
        doc.headerTemplate = sel_ORD_M;
        doc.linesTemplate = sel_ORD_D;
        doc.numberTemplate = like_ORD_M;
        doc.keyBox = ord_m_id;
        // Requirements are tested in this order, and the first one missing refuses the save with
        // its text. Entries marked true are tested on the current line only. The first test fills
        // them one at a time: customer, then the emp_id box, then product, then quantity.
        doc.required = {{QStringLiteral("cus_id"), QStringLiteral("客户代号一定要输入!!")},
                        {QStringLiteral("emp_id"), QStringLiteral("受理员工一定要输入!!"), RequiredTest::BoxText, false, emp_id},
                        {QStringLiteral("pds_id"), QStringLiteral("产品编号一定要输入!!"), RequiredTest::EmptyText, true},
                        {QStringLiteral("qty"), QStringLiteral("数量一定要输入!!"), RequiredTest::NullNumber, true}};
        // A check marked true refuses a code that already exists; one marked false refuses a code
        // that is missing. The trailing true puts the product check on the line dataset. A refused
        // value throws SilentAbort and leaves the field at its old value.
        doc.checks = {{QStringLiteral("ord_m_id"), key_ORD_M, true, QStringLiteral("订单编号已经存在!!")},
                      {QStringLiteral("cus_id"), key_CUS, false, QStringLiteral("客户代号不存在!!")},
                      {QStringLiteral("pds_id"), key_PDS, false, QStringLiteral("产品代号不存在!!"), true}};
        // Each save copies these header columns into every line. For example, changing cus_id from
        // C1 to C2 in modify reaches the order's line in ORD_D.
        doc.repeated = {QStringLiteral("ord_m_time"), QStringLiteral("cus_id")};
        // The product column opens a search on pds when its edit button is clicked, but only in an
        // editing mode. While browsing, the click opens nothing.
        doc.gridLookups = {{QStringLiteral("pds_id"), QStringLiteral("pds"), QStringLiteral("pds_id")}};
        // Copy mode brings over the header fields in this index range and the lines in the range
        // below. The key at index 0 is left empty, so the copy gets a new number when it is saved.
        doc.copyHeaderFirst = 1;
        doc.copyHeaderLast = 5;  // ord_m_time .. emp_id in the table's order
        doc.copyLinesFirst = 1;
        doc.copyLinesLast = 6;
        // With linesPost set, approving and withdrawing also set each ORD_D row's post to '1' or
        // '0'.
        doc.linesPost = true;

        // a conversion that asks before it is repeated; its target is left out here
        Conversion &need = doc.conversions[1];
        // Conversion slot 1 drives button b2, which shows this caption. Each success adds one to
        // ORD_M.pln. askRepeated asks before converting again once pln is set. autoNumber shows
        // the generated-number text in the number dialog.
        need.caption = QStringLiteral("需求");
        need.counterField = QStringLiteral("pln");
        need.askRepeated = true;
        need.autoNumber = true;
        need.failureText = QStringLiteral("主机转需求失败 !!");
        // Builds no datasets, so a success writes only the raised counter.
        need.build = [] { return QVector<DataSet *>(); };

        // Slot 3 drives button b4. Its counter is ORD_M.i_o, going 1, then 2 with each shipment
        // written.
        Conversion &ship = doc.conversions[3];
        ship.caption = QStringLiteral("出货");
        ship.counterField = QStringLiteral("i_o");
        ship.waitWindow = true;
        ship.failureText = QStringLiteral("主机转出货失败 !!");
        // A non-empty return refuses the conversion with that text as a warning, before the number
        // dialog opens. Here the refusal comes when this order still has an I_O_M row that
        // open_I_O_M_by_ord_m_id finds.
        ship.prechecks = [this] {
            return ExistsSQL(Format(open_I_O_M_by_ord_m_id, {ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString()}))
                       ? OpenShipmentText
                       : QString();
        };
        ship.build = [this] { return buildShipment(); };

        // The window owns the report, and the destructor deletes it. The link exposes ord_m to the
        // report under the name "ord_m".
        report = new Report;
        link = new ReportDataLink(QStringLiteral("ord_m"), ord_m, report);
        report->addDataLink(link);
        doc.print.report = report;
        doc.print.link = link;
        SetUpDocument();
    }
    ~Tord_probe() override { delete report; }

    // These are public so that the fixture can drive and inspect the window directly.
    DataSet *ord_m, *ord_d;
    DbEdit *ord_m_id, *cus_id, *emp_id;
    Report *report;
    ReportDataLink *link;
    // Counts NewRecord calls. One Add click gives 1.
    int newRecords = 0;
    // When set, Postings throws, so approval and withdrawal fail with "posting refused" as the
    // message's second line.
    bool failPostings = false;
    // Set by PrintPrepare to the cus_id it found, or left empty if no customer row matched.
    QString printedCustomer;
    QString refuseApproval;  // a check before the approval that refuses with this text

protected:
    // Called once per Add.
    void NewRecord() override { ++newRecords; }
    // Refuse stops the approval with a warning. Nothing is posted, and the header stays
    // unapproved.
    void CheckApproval(bool) override
    {
        if (!refuseApproval.isEmpty()) Refuse(refuseApproval);
    }
    // Posts the quantities for the whole document in one statement, so the key goes in twice.
    // Worked example: P1 starts at 5 and has lines of 2 and 1. Approval adds 3 to give 8;
    // withdrawal subtracts 3 to give 5. P2 starts null, so coalesce treats it as 0: 0+3=3, then
    // 3-3=0.
    void Postings(bool approve, QVector<DataSet *> &) override
    {
        // DbError is the kind of failure whose own text is appended after the failure line.
        if (failPostings) throw DbError(QStringLiteral("posting refused"));
        const QString key = ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString();
        cache->conn->execute(Format(approve ? add_PDS_ord_qty : sub_PDS_ord_qty, {key, key}));
    }
    // Runs before the print dialog. It loads the order's customer into m0->cus for the report.
    void PrintPrepare() override
    {
        OpenSQL(m0->cus, Format(sel_CUS, {ord_m->fieldByName(QStringLiteral("cus_id"))->asString()}));
        printedCustomer = m0->cus->isEmpty() ? QString() : m0->cus->fieldByName(QStringLiteral("cus_id"))->asString();
    }

private:
    // Opens empty shipment datasets with NoKey and takes the number from the dialog, or a
    // generated one from like_I_O_M. It then appends one header, dated today at midnight and
    // carrying the order key and customer. Finally it appends one I_O_D row per order line with
    // pds_id and qty. The caller writes the returned datasets.
    QVector<DataSet *> buildShipment()
    {
        OpenSQL(m1->i_o_m, Format(sel_I_O_M, {NoKey}));
        OpenSQL(m1->i_o_d, Format(sel_I_O_D, {NoKey}));
        const QString number = TargetNumber(like_I_O_M);
        m1->i_o_m->append();
        m1->i_o_m->fieldByName(QStringLiteral("i_o_m_id"))->setAsString(number);
        m1->i_o_m->fieldByName(QStringLiteral("i_o_m_time"))->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
        m1->i_o_m->fieldByName(QStringLiteral("ord_m_id"))->setAsString(ord_m->fieldByName(QStringLiteral("ord_m_id"))->asString());
        m1->i_o_m->fieldByName(QStringLiteral("cus_id"))->setAsString(ord_m->fieldByName(QStringLiteral("cus_id"))->asString());
        for (ord_d->first(); !ord_d->eof(); ord_d->next()) {
            m1->i_o_d->append();
            m1->i_o_d->fieldByName(QStringLiteral("i_o_m_id"))->setAsString(number);
            m1->i_o_d->fieldByName(QStringLiteral("pds_id"))->setAsString(ord_d->fieldByName(QStringLiteral("pds_id"))->asString());
            m1->i_o_d->fieldByName(QStringLiteral("qty"))->setValue(ord_d->fieldByName(QStringLiteral("qty"))->value());
        }
        return {m1->i_o_m, m1->i_o_d};
    }
};

// Gives each test a fresh window for clerk CLERK with every right on function 303. The clock is
// fixed, so generated numbers start at 202403150001.
class DocFormTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        AppMsg.UserId = QStringLiteral("CLERK");
        // Fixes "now" at 2024-03-15 10:00. New headers are dated 2024-03-15 at midnight; key_date
        // keeps the 10:00 time.
        Env::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        exec(QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, enable, a, m, d, p, f, agree, cancel, other) VALUES "
                            "('CLERK', '303', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"));
        // Reads the rights again so that the window sees the row just inserted.
        OpenSQL(cache->pas_d, QStringLiteral("select * from PAS_D "));
        exec(QStringLiteral("INSERT INTO CUS (cus_id, cus_name) VALUES ('C1', '甲')"));
        // P1 starts at an ordered quantity of 5 and P2 at null. Every posting check counts from
        // these values.
        exec(QStringLiteral("INSERT INTO PDS (pds_id, ord_qty) VALUES ('P1', 5)"));
        exec(QStringLiteral("INSERT INTO PDS (pds_id) VALUES ('P2')"));
        // Built only after the rights and master rows exist.
        w = new Tord_probe(nullptr);
        w->create();
    }
    void TearDown() override
    {
        // The window is deleted before the clock is reset and the fixture torn down.
        delete w;
        Env::setClock(nullptr);
        BooksTest::TearDown();
    }
    Field *h(const char *name) { return w->ord_m->fieldByName(QLatin1String(name)); }
    Field *l(const char *name) { return w->ord_d->fieldByName(QLatin1String(name)); }
    // Appends one line and posts it to the dataset only; the books change only when the document
    // is saved.
    void line(const char *pds, double qty)
    {
        w->ord_d->append();
        l("pds_id")->setAsString(QLatin1String(pds));
        l("qty")->setAsFloat(qty);
        w->ord_d->post();
    }
    // A complete order, saved through the buttons.
    void saveOrder(std::initializer_list<std::pair<const char *, double>> lines)
    {
        w->Add->click();
        h("cus_id")->setAsString(QStringLiteral("C1"));
        h("emp_id")->setAsString(QStringLiteral("E1"));
        for (const auto &ln : lines) line(ln.first, ln.second);
        w->Post->click();
    }
    int count(const QString &table, const QString &where = QString())
    {
        // With an empty condition this counts every row of the table.
        return scalar(QStringLiteral("SELECT count(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)).toInt();
    }
    double ordered(const char *pds) { return scalar(QStringLiteral("SELECT ord_qty FROM PDS WHERE pds_id = '%1'").arg(QLatin1String(pds))).toDouble(); }
    // Add Modify Delete Print Search Cancel Post approve withdraw b4
    QString buttons()
    {
        QString s;
        for (QWidget *b : std::initializer_list<QWidget *>{w->Add, w->Modify, w->Delete, w->Print, w->Search, w->Cancel, w->Post,
                                                           w->post_b, w->post_o, w->b4})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // Search with an empty condition: every order.
    void searchAll() { searchEverything(modals, w); }
    // The number dialog answered with OK and the given number (empty: generate).
    void confirmNumber(const QString &typed)
    {
        modals.onNext([typed](QWidget *d) {
            auto *n = static_cast<Tnumber *>(d);
            n->num->setText(typed);
            n->okClick();
            return int(mrOk);
        });
    }

    Tord_probe *w = nullptr;
    // Record the message boxes and answer the queued ones. Modal dialogs are answered by the
    // handlers queued on modals.
    ScriptedMessages boxes;
    ScriptedModals modals;
};

TEST_F(DocFormTest, RequiredValuesRefuseInTheirOrderOnHeaderAndCurrentLine)
{
    w->Add->click();
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(w->newRecords, 1);
    // Add dates the new header at the fixed day, with no time.
    EXPECT_EQ(h("ord_m_time")->asDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // Each step fills what the previous step's refusal asked for, so each click meets the next
    // requirement in order.
    struct Step { std::function<void()> fill; const char *text; } steps[] = {
        {[] {}, "客户代号一定要输入!!"},
        {[this] { h("cus_id")->setAsString(QStringLiteral("C1")); }, "受理员工一定要输入!!"},
        {[this] { w->emp_id->setText(QStringLiteral("E1")); }, "产品编号一定要输入!!"},  // no line at all
        {[this] { w->ord_d->append(); l("pds_id")->setAsString(QStringLiteral("P1")); }, "数量一定要输入!!"},
    };
    for (const Step &s : steps) {
        s.fill();
        boxes.clear();
        // Each refusal is one warning: the mode stays "a" and nothing reaches ORD_M.
        w->Post->click();
        ASSERT_EQ(boxes.shown().size(), 1) << s.text;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(s.text));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
        EXPECT_EQ(w->mode, QStringLiteral("a"));
        EXPECT_EQ(count(QStringLiteral("ORD_M")), 0);
    }
    // only the current line is tested: an incomplete line elsewhere is saved
    l("qty")->setAsFloat(3);
    w->ord_d->append();
    w->ord_d->post();
    w->ord_d->first();
    line("P2", 1);
    w->Post->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // 202403150001 is the fixed date followed by the first sequence number for that date.
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150001'")), 3);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150001' AND pds_id IS NULL")), 1);
}

TEST_F(DocFormTest, CodeChecksRefuseAndKeepTheOldValue)
{
    w->Add->click();
    h("cus_id")->setAsString(QStringLiteral("C1"));
    // The refused value throws SilentAbort after the warning, and the field keeps C1.
    EXPECT_THROW(h("cus_id")->setAsString(QStringLiteral("NOPE")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("客户代号不存在!!"));
    EXPECT_EQ(h("cus_id")->asString(), QStringLiteral("C1"));
    w->ord_d->append();
    EXPECT_THROW(l("pds_id")->setAsString(QStringLiteral("X9")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("产品代号不存在!!"));
    exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('K1')"));
    // The number check refuses a key that already exists in ORD_M.
    EXPECT_THROW(h("ord_m_id")->setAsString(QStringLiteral("K1")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("订单编号已经存在!!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
}

TEST_F(DocFormTest, GridLookupFillsTheLineOnlyWhileEntering)
{
    // The product lookup's search is opened on m0->pds.
    OpenSQL(m0->pds, QStringLiteral("select * from PDS"));
    saveOrder({{"P1", 2}});
    Field *column = l("pds_id");
    // browsing: nothing opens
    emit w->DBGridExt->editButtonClicked(column);
    EXPECT_TRUE(modals.shownClasses().isEmpty());
    w->Modify->click();
    // The handler selects P2 and double-clicks to choose it. The lookup takes the choice even
    // though the dialog returns mrCancel.
    modals.onNext([](QWidget *d) {
        auto *f = static_cast<Tfind *>(d);
        f->DBGrid->dataSource()->dataSet()->locate(QStringLiteral("pds_id"), QStringLiteral("P2"));
        f->DBGridDblClick();
        return int(mrCancel);
    });
    emit w->DBGridExt->editButtonClicked(column);
    EXPECT_EQ(modals.shownClasses().size(), 1);
    EXPECT_EQ(l("pds_id")->asString(), QStringLiteral("P2"));
    // the product change brought the header's columns into the line
    EXPECT_EQ(l("ord_m_id")->asString(), QStringLiteral("202403150001"));
}

TEST_F(DocFormTest, SaveNumbersByDateAndRepeatsHeaderColumnsInLines)
{
    saveOrder({{"P1", 2}, {"P2", 3}});
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    // The save stamps key_man with the user and key_date with the full clock time.
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '202403150001' AND key_man = 'CLERK' AND key_date = '%1' AND cus_id = 'C1'").arg(Connection::dateText(QDateTime(QDate(2024, 3, 15), QTime(10, 0))))), 1);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150001' AND cus_id = 'C1' AND ord_m_time = '%1'").arg(Connection::dateText(QDate(2024, 3, 15)))), 2);
    saveOrder({{"P1", 1}});
    // The second order of the same day takes sequence 0002.
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("202403150002"));
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150002'")), 1);
    // a document dated in the past takes that date's next number
    w->Add->click();
    // A date in the past starts its own sequence: 20231231 followed by 0001.
    h("ord_m_time")->setAsDateTime(QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    h("cus_id")->setAsString(QStringLiteral("C1"));
    h("emp_id")->setAsString(QStringLiteral("E1"));
    line("P1", 1);
    w->Post->click();
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202312310001' AND ord_m_time = '%1'").arg(Connection::dateText(QDate(2023, 12, 31)))), 1);
    // the header's customer changed in modify reaches every line
    exec(QStringLiteral("INSERT INTO CUS (cus_id) VALUES ('C2')"));
    w->Modify->click();
    h("cus_id")->setAsString(QStringLiteral("C2"));
    w->Post->click();
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202312310001' AND cus_id = 'C2'")), 1);
}

TEST_F(DocFormTest, ApproveAndWithdrawPostTheOrderedQuantityAndTheLines)
{
    saveOrder({{"P1", 2}, {"P2", 3}, {"P1", 1}});
    // Saved but not approved: approve is enabled, while withdraw, Print and b4 are not.
    EXPECT_EQ(buttons(), QStringLiteral("1110100100"));
    w->post_b->click();
    // Worked through Postings: 5+2+1 = 8 for P1, and 0+3 = 3 for P2.
    EXPECT_EQ(ordered("P1"), 8);
    EXPECT_EQ(ordered("P2"), 3);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("post = '1'")), 3);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    // Once approved, Modify, Delete and approve are disabled; Print, withdraw and b4 are enabled.
    EXPECT_EQ(buttons(), QStringLiteral("1001100011"));
    w->post_o->click();
    EXPECT_EQ(ordered("P1"), 5);
    EXPECT_EQ(ordered("P2"), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("post = '0'")), 3);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '0'")), 1);
    EXPECT_EQ(buttons(), QStringLiteral("1110100100"));
}

TEST_F(DocFormTest, ACheckBeforeTheApprovalRefusesWithNothingChanged)
{
    saveOrder({{"P1", 2}});
    // Makes CheckApproval refuse on the next approval.
    w->refuseApproval = QStringLiteral("不能核准!!");
    boxes.clear();
    w->post_b->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("不能核准!!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    EXPECT_EQ(ordered("P1"), 5);
    // The refused approval left post and post_man unset in the books and nothing pending in the
    // window.
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post IS NULL AND post_man IS NULL")), 1);
    EXPECT_FALSE(w->ord_m->updatesPending());
    EXPECT_TRUE(h("post")->asString().isEmpty());
    EXPECT_EQ(buttons(), QStringLiteral("1110100100"));
    // once the check passes the approval goes through
    w->refuseApproval.clear();
    w->post_b->click();
    // The check now passes: 5+2 = 7.
    EXPECT_EQ(ordered("P1"), 7);
}

TEST_F(DocFormTest, FailedApprovalLeavesNothingPendingForALaterSave)
{
    saveOrder({{"P1", 2}});
    // another workstation changes the header meanwhile: the approval's header write fails
    auto other = secondConnection();
    other->execute(QStringLiteral("UPDATE ORD_M SET post_man = 'OTHER' WHERE ord_m_id = '202403150001'"));
    w->post_b->click();
    // The failure text comes first, followed by the stale-record reason on a second line, shown as
    // an error.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机核准失败 !!\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(ordered("P1"), 5);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("post = '1'")), 0);
    // A failed approval drops its pending changes and reads the document again, so a later save
    // cannot write post='1'.
    EXPECT_FALSE(w->ord_m->updatesPending());
    EXPECT_FALSE(w->ord_d->updatesPending());
    // the document is read again: the other change shows, the approval does not
    EXPECT_EQ(h("post_man")->asString(), QStringLiteral("OTHER"));
    EXPECT_TRUE(h("post")->asString().isEmpty());
    EXPECT_EQ(buttons(), QStringLiteral("1110100100"));
    // a later save writes no approval
    w->Modify->click();
    w->Post->click();
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '1'")), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("post = '1'")), 0);
    // and a new try succeeds
    w->post_b->click();
    EXPECT_EQ(ordered("P1"), 7);
}

TEST_F(DocFormTest, AStaleCopyNeitherApprovesWithdrawsNorChangesAnApprovedOrder)
{
    const QString changed = QStringLiteral("\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。");
    struct Case {
        const char *name;
        bool approvedFirst;   // this workstation approved the order before the other acted
        const char *other;    // what the other workstation writes meanwhile (%1: the order)
        const char *failure;
        const char *post;     // the order's post in the books afterwards
        double ordered;       // P1's ordered quantity afterwards
    } cases[] = {
        // approving content this workstation never saw
        {"approve", false, "UPDATE ORD_M SET remark = 'OTHER' WHERE ord_m_id = '%1'", "主机核准失败 !!", "", 5},
        {"approve after another save", false, "UPDATE ORD_M SET remark = 'OTHER', key_date = '2024-03-15 11:00:00' WHERE ord_m_id = '%1'",
         "主机核准失败 !!", "", 5},
        // withdrawing an approval whose record changed meanwhile
        {"withdraw", true, "UPDATE ORD_M SET remark = 'OTHER' WHERE ord_m_id = '%1'", "主机取消失败 !!", "1", 7},
        // changing a record another workstation has just approved
        {"modify", false, "UPDATE ORD_M SET post = '1', post_man = 'OTHER' WHERE ord_m_id = '%1'", "主机存档失败 !!", "1", 5},
    };
    auto other = secondConnection();
    // Each case starts P1 at 5 and saves a new order. In the withdraw case the order is approved
    // first, so P1 is 7 and the failed withdrawal keeps it at 7.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE PDS SET ord_qty = 5 WHERE pds_id = 'P1'"));
        saveOrder({{"P1", 2}});
        const QString key = h("ord_m_id")->asString();
        if (c.approvedFirst) w->post_b->click();
        // The other workstation's write, with %1 filled with this order's key.
        other->execute(QString::fromUtf8(c.other).arg(key));
        boxes.clear();
        const QString name = QString::fromUtf8(c.name);
        // The modify case changes the remark; the other cases press approve or withdraw.
        if (name == QLatin1String("modify")) {
            w->Modify->click();
            h("remark")->setAsString(QStringLiteral("MINE"));
            w->Post->click();
        } else if (c.approvedFirst) {
            w->post_o->click();
        } else {
            w->post_b->click();
        }
        ASSERT_EQ(boxes.shown().size(), 1);
        // Every case gives one error: its failure text, followed by the stale-record reason.
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.failure) + changed);
        EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
        // the other workstation's row stands as it wrote it
        EXPECT_EQ(scalar(QStringLiteral("SELECT coalesce(post, '') FROM ORD_M WHERE ord_m_id = '%1'").arg(key)).toString(),
                  QString::fromUtf8(c.post));
        EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '%1' AND remark = 'MINE'").arg(key)), 0);
        EXPECT_EQ(ordered("P1"), c.ordered);
        if (name == QLatin1String("modify")) {
            // a failed save keeps what was typed, for the clerk to cancel
            EXPECT_EQ(w->mode, QStringLiteral("m"));
            // Cancel clears the kept edit so that the next case starts in browse mode.
            w->Cancel->click();
        } else {
            // nothing of the refused approval stays pending; the other change shows
            EXPECT_FALSE(w->ord_m->updatesPending());
            EXPECT_FALSE(w->ord_d->updatesPending());
            EXPECT_EQ(h("remark")->asString(), QStringLiteral("OTHER"));
        }
    }
}

TEST_F(DocFormTest, RightsTakenAwayMeanwhileRefuseTheAction)
{
    // %1 is filled with the name of the right that was taken away.
    const QString reason = QStringLiteral("\n您已经没有这项功能的“%1”权限（权限已被收回，或使用者已被删除）");
    enum Act { AddNew, Change, Remove, Approve, Withdraw };
    struct Case {
        const char *name;
        Act act;
        // Each revoke is a different change to CLERK's PAS_D row: 'N', a lowercase 'y', NULL, or
        // the row deleted. Every one of them is expected to refuse the action.
        const char *revoke;   // run once the window is open
        const char *failure;
        const char *right;
    } cases[] = {
        {"add", AddNew, "UPDATE PAS_D SET a = 'N' WHERE pas_m_id = 'CLERK'", "主机存档失败 !!", "新增"},
        {"modify", Change, "UPDATE PAS_D SET m = 'y' WHERE pas_m_id = 'CLERK'", "主机存档失败 !!", "修改"},
        {"delete", Remove, "UPDATE PAS_D SET d = 'N' WHERE pas_m_id = 'CLERK'", "主机删除失败 !!", "删除"},
        {"approve", Approve, "UPDATE PAS_D SET agree = 'N' WHERE pas_m_id = 'CLERK'", "主机核准失败 !!", "核准"},
        {"withdraw", Withdraw, "UPDATE PAS_D SET cancel = NULL WHERE pas_m_id = 'CLERK'", "主机取消失败 !!", "取消"},
        {"user removed", Approve, "DELETE FROM PAS_D WHERE pas_m_id = 'CLERK'", "主机核准失败 !!", "核准"},
    };
    const QString grant = QStringLiteral("INSERT INTO PAS_D (pas_m_id, fun_id, enable, a, m, d, p, f, agree, cancel, other) VALUES "
                                         "('CLERK', '303', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores full rights before each case and saves a new order.
        exec(QStringLiteral("DELETE FROM PAS_D"));
        exec(grant);
        saveOrder({{"P1", 2}});
        const QString key = h("ord_m_id")->asString();
        // A withdrawal needs an approved order, so P1 goes to 7 before the right is taken away.
        if (c.act == Withdraw) w->post_b->click();
        // Taken before the action, so an added order that got through would show in the count.
        const int orders = count(QStringLiteral("ORD_M"));
        exec(QString::fromUtf8(c.revoke));
        boxes.clear();
        switch (c.act) {
        case AddNew:
            w->Add->click();
            h("cus_id")->setAsString(QStringLiteral("C1"));
            h("emp_id")->setAsString(QStringLiteral("E1"));
            line("P2", 1);
            w->Post->click();
            break;
        case Change:
            w->Modify->click();
            h("remark")->setAsString(QStringLiteral("MINE"));
            w->Post->click();
            break;
        case Remove:
            // Answers Yes to the delete question, so the refusal comes from the missing right.
            boxes.answerNext(mrYes);
            w->Delete->click();
            break;
        case Approve: w->post_b->click(); break;
        case Withdraw: w->post_o->click(); break;
        }
        // At least one box, since delete also shows its question. The last box is the refusal,
        // shown as an error.
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.failure) + reason.arg(QString::fromUtf8(c.right)));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
        // nothing reached the books
        EXPECT_EQ(count(QStringLiteral("ORD_M")), orders);
        EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("remark = 'MINE'")), 0);
        EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '%1' AND post = '1'").arg(key)), c.act == Withdraw ? 1 : 0);
        EXPECT_EQ(ordered("P1"), c.act == Withdraw ? 7 : 5);
        if (c.act == AddNew || c.act == Change) {
            // A refused save keeps the edit in its mode; Cancel clears it for the next case.
            EXPECT_EQ(w->mode, c.act == AddNew ? QStringLiteral("a") : QStringLiteral("m"));
            w->Cancel->click();
        } else {
            EXPECT_FALSE(w->ord_m->updatesPending());
            EXPECT_FALSE(w->ord_d->updatesPending());
        }
        // Empties the orders and resets P1, so each case starts from the same books.
        exec(QStringLiteral("DELETE FROM ORD_D"));
        exec(QStringLiteral("DELETE FROM ORD_M"));
        exec(QStringLiteral("UPDATE PDS SET ord_qty = 5 WHERE pds_id = 'P1'"));
    }
}

TEST_F(DocFormTest, FailedApprovalAndWithdrawalShowTheirTexts)
{
    saveOrder({{"P1", 2}});
    // a posting that fails for a reason of no known kind: the text, then the failure's own words
    w->failPostings = true;
    // The posting throws, so nothing is approved and P1 stays at 5.
    w->post_b->click();
    ASSERT_EQ(boxes.lastText(), QStringLiteral("主机核准失败 !!\nposting refused"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '1'")), 0);
    EXPECT_EQ(ordered("P1"), 5);
    w->failPostings = false;
    w->post_b->click();
    ASSERT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '1'")), 1);
    w->failPostings = true;
    // The order is approved with P1 at 7. The failing withdrawal keeps both the approval and the
    // 7.
    w->post_o->click();
    ASSERT_EQ(boxes.lastText(), QStringLiteral("主机取消失败 !!\nposting refused"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '1'")), 1);
    EXPECT_EQ(ordered("P1"), 7);
    // another workstation changed the record: the reason on a second line
    w->failPostings = false;
    // The other workstation withdraws first, so this withdrawal's write finds the row changed and
    // fails with the second-line reason.
    secondConnection()->execute(QStringLiteral("UPDATE ORD_M SET post = '0', post_man = 'OTHER' WHERE ord_m_id = '202403150001'"));
    w->post_o->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机取消失败 !!\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。"));
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("post = '0' AND post_man = 'OTHER'")), 1);
    EXPECT_EQ(ordered("P1"), 7);
}

// Another workstation holds the record longer than the lock timeout: the save stops
// there and says so, and goes through once the record is free.
TEST_F(DocFormTest, ASaveWaitingForAnotherWorkstationSaysSo)
{
    saveOrder({{"P1", 2}});
    // Makes a blocked write give up after 200 instead of waiting for the holder.
    conn()->setLockTimeout(200);
    auto holder = secondConnection();
    // The holder's open transaction keeps the row's write blocked until rollbackTrans.
    holder->beginTrans();
    holder->execute(QStringLiteral("UPDATE ORD_M SET remark = 'THEIRS' WHERE ord_m_id = '202403150001'"));
    w->Modify->click();
    h("remark")->setAsString(QStringLiteral("MINE"));
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机存档失败 !!\n另一台工作站正在使用这笔资料，请稍后再试。"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(w->mode, QStringLiteral("m"));
    // The failed save leaves no transaction open on the window's connection, so a later save can
    // start a new one.
    EXPECT_FALSE(conn()->inTransaction());
    holder->rollbackTrans();
    boxes.clear();
    w->Post->click();
    // The same edit, still in mode "m", saves with no message once the row is free.
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("remark = 'MINE'")), 1);
}

TEST_F(DocFormTest, ConversionWritesTheShipmentAndRaisesTheCounter)
{
    saveOrder({{"P1", 2}, {"P2", 3}});
    w->post_b->click();
    // exit in the number dialog: nothing happens
    modals.onNext([](QWidget *d) { static_cast<Tnumber *>(d)->exitClick(); return int(mrCancel); });
    w->b4->click();
    EXPECT_EQ(count(QStringLiteral("I_O_M")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT i_o FROM ORD_M")).isNull());
    // OK with the number cleared: today's next number
    confirmNumber(QString());
    w->b4->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Information);
    // Shipments are numbered by like_I_O_M in their own sequence, so the first one is also
    // 202403150001.
    EXPECT_EQ(count(QStringLiteral("I_O_M"), QStringLiteral("i_o_m_id = '202403150001' AND ord_m_id = '202403150001' AND cus_id = 'C1'")), 1);
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("i_o_m_id = '202403150001'")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT i_o FROM ORD_M")).toString(), QStringLiteral("1"));
    // the precheck: an unapproved shipment of this order stops the next one before the dialog
    boxes.clear();
    // The new shipment is still unapproved, so the precheck refuses before any dialog opens.
    w->b4->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), OpenShipmentText);
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    // Approving the shipment lets the precheck pass.
    exec(QStringLiteral("UPDATE I_O_M SET post = '1'"));
    // a typed number already taken: the conversion fails whole, nothing stays pending
    confirmNumber(QStringLiteral("202403150001"));
    // The typed number is taken, so the whole conversion fails. No shipment rows are added, the
    // counter stays at 1, and no dataset keeps pending changes.
    w->b4->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机转出货失败 !!\n该代号已经存在，请换一个代号。"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
    EXPECT_EQ(count(QStringLiteral("I_O_D")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT i_o FROM ORD_M")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(w->ord_m->updatesPending());
    EXPECT_FALSE(m1->i_o_m->updatesPending());
    EXPECT_FALSE(m1->i_o_d->updatesPending());
    EXPECT_EQ(h("i_o")->asString(), QStringLiteral("1"));
    // a second shipment under a free number raises the counter to 2
    confirmNumber(QStringLiteral("S-2"));
    w->b4->click();
    EXPECT_EQ(count(QStringLiteral("I_O_D"), QStringLiteral("i_o_m_id = 'S-2'")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT i_o FROM ORD_M")).toString(), QStringLiteral("2"));
}

TEST_F(DocFormTest, ARepeatedConversionAsksFirst)
{
    saveOrder({{"P1", 2}});
    w->post_b->click();
    EXPECT_TRUE(w->b2->isEnabled());
    EXPECT_EQ(w->b2->text(), QStringLiteral("需求"));
    // the first time: no question, the automatic number, the counter from empty to 1
    modals.onNext([](QWidget *d) {
        auto *n = static_cast<Tnumber *>(d);
        // The first conversion shows the generated-number text and is accepted as it is.
        EXPECT_EQ(n->num->text(), QStringLiteral("单号自动生成!!"));
        n->okClick();
        return int(mrOk);
    });
    boxes.clear();
    w->b2->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT pln FROM ORD_M")).toString(), QStringLiteral("1"));
    // again: the question; No stops before the number dialog
    boxes.answerNext(mrNo);
    w->b2->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("此单据已有过转单操作，不能再次转单！！您是否要强制转单?"));
    EXPECT_EQ(boxes.shown().last().type, MsgType::Warning);
    EXPECT_EQ(modals.shownClasses().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT pln FROM ORD_M")).toString(), QStringLiteral("1"));
    // Yes goes on
    boxes.answerNext(mrYes);
    confirmNumber(QString());
    w->b2->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("转 单 成 功 !!"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT pln FROM ORD_M")).toString(), QStringLiteral("2"));
}

// A search reads the lines of the document it lands on once, and they are that
// document's lines.
TEST_F(DocFormTest, ASearchReadsTheLinesOfTheFoundDocumentOnce)
{
    saveOrder({{"P1", 2}, {"P2", 3}});
    saveOrder({{"P1", 1}});
    int linesRead = 0, headersRead = 0;
    // Counts only select statements: those naming ORD_D count as line reads, and other selects
    // naming ORD_M count as header reads.
    cache->conn->beforeStatement = [&](const QString &sql) {
        if (!sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) return;
        if (sql.contains(QLatin1String("ORD_D"), Qt::CaseInsensitive)) ++linesRead;
        else if (sql.contains(QLatin1String("ORD_M"), Qt::CaseInsensitive)) ++headersRead;
    };
    // Chooses the first field and the first operator, searches for the first order's key, then
    // closes the search.
    modals.onNext([](QWidget *d) {
        auto *f = static_cast<Tfind *>(d);
        f->ComboBox->setCurrentIndex(0);
        f->ComboBox1->setCurrentIndex(0);
        f->Edit->setText(QStringLiteral("202403150001"));
        f->goClick();
        return int(mrCancel);
    });
    w->Search->click();
    cache->conn->beforeStatement = nullptr;
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_GE(headersRead, 1);
    // One line read after landing on the found header, not one per header read.
    EXPECT_EQ(linesRead, 1);
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    ASSERT_EQ(w->ord_m->recordCount(), 1);
    EXPECT_EQ(h("ord_m_id")->asString(), QStringLiteral("202403150001"));
    ASSERT_EQ(w->ord_d->recordCount(), 2);
    QStringList products;
    for (w->ord_d->first(); !w->ord_d->eof(); w->ord_d->next()) products << l("pds_id")->asString();
    products.sort();
    EXPECT_EQ(products, (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    // the buttons of a found, unapproved document: no print, approve only
    EXPECT_EQ(buttons(), QStringLiteral("1110100100"));
}

TEST_F(DocFormTest, DeleteCancelSearchCopyAndPrint)
{
    saveOrder({{"P1", 2}, {"P2", 3}});
    saveOrder({{"P1", 1}});
    // cancel drops a modification of header and lines
    w->Modify->click();
    h("remark")->setAsString(QStringLiteral("changed"));
    l("qty")->setAsFloat(99);
    w->Cancel->click();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_FALSE(w->ord_m->updatesPending());
    EXPECT_FALSE(w->ord_d->updatesPending());
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("qty = 99")), 0);
    // search: every order; the lines follow the current header
    searchAll();
    EXPECT_EQ(w->mode, QStringLiteral("n"));
    EXPECT_EQ(w->ord_m->recordCount(), 2);
    EXPECT_TRUE(w->ord_m->locate(QStringLiteral("ord_m_id"), QStringLiteral("202403150001")));
    EXPECT_EQ(w->ord_d->recordCount(), 2);
    // copy: header fields 1 to 4 and the lines, unnumbered until the save
    w->copy->click();
    EXPECT_EQ(w->mode, QStringLiteral("c"));
    EXPECT_TRUE(h("ord_m_id")->asString().isEmpty());
    EXPECT_EQ(h("cus_id")->asString(), QStringLiteral("C1"));
    w->Post->click();
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150003'")), 2);
    // delete: No keeps the document, Yes removes header and lines together
    boxes.answerNext(mrNo);
    w->Delete->click();
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '202403150003'")), 1);
    boxes.answerNext(mrYes);
    w->Delete->click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("是否确定要删除这笔资料？"));
    EXPECT_EQ(w->mode, QStringLiteral("d"));
    EXPECT_EQ(count(QStringLiteral("ORD_M"), QStringLiteral("ord_m_id = '202403150003'")), 0);
    EXPECT_EQ(count(QStringLiteral("ORD_D"), QStringLiteral("ord_m_id = '202403150003'")), 0);
    // The three lines left are the first order's two and the second order's one.
    EXPECT_EQ(count(QStringLiteral("ORD_D")), 3);
    // the only document of the set deleted: Add and Search remain
    EXPECT_EQ(buttons(), QStringLiteral("1000100000"));
    // print an approved one: mode "p", the customer loaded, the print dialog shown
    searchAll();
    w->ord_m->locate(QStringLiteral("ord_m_id"), QStringLiteral("202403150001"));
    // Print is enabled only once the order is approved, as the next button string shows.
    w->post_b->click();
    EXPECT_EQ(buttons(), QStringLiteral("1001100011"));
    bool dialog = false;
    // Records whether the shown modal is the print dialog, then closes it.
    modals.onNext([&dialog](QWidget *d) {
        dialog = qobject_cast<Tprnp *>(d) != nullptr;
        return int(mrCancel);
    });
    w->Print->click();
    EXPECT_TRUE(dialog);
    // Printing sets mode "p", and PrintPrepare loaded C1 from the order's cus_id.
    EXPECT_EQ(w->mode, QStringLiteral("p"));
    EXPECT_EQ(w->printedCustomer, QStringLiteral("C1"));
    // Discards any modal answers still queued, so they cannot carry over past this test.
    modals.clearPending();
}

} // namespace
