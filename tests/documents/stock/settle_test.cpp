// Receipt and payment settlement: one window on either side. The lines' open
// amounts, the partial rows written at once by their own buttons, the give-back of
// a deleted one, the corrections, the delete of the whole settlement, approval.

#include "stock_fixture.h"

#include <settle_unit.h>
#include <stock_windows.h>
#include <windows.h>

#include <QPushButton>
#include <report/preview.h>
#include <report/report.h>

namespace {

struct Side {
    const char *cls, *code, *key, *header, *lines, *partial, *source, *sourceNo, *party, *partyCode;
    const char *sourceMissing, *partyMissing, *caption;
    bool payment;
};
const Side sides[] = {
    {"Tar", "363", "ar_m_id", "AR_M", "AR_D", "AR_D1", "i_o_m_id", "S1", "cus_id", "C1", "出货单号一定要输入!!",
     "客户代号一定要输入!!", "收款冲帐", false},
    {"Tap", "364", "ap_m_id", "AP_M", "AP_D", "AP_D1", "i_i_m_id", "R1", "mak_id", "M1", "验收单号一定要输入!!",
     "厂商代号一定要输入!!", "付款冲帐", true},
};

class SettleTest : public StockDocTest, public ::testing::WithParamInterface<Side> {
protected:
    void SetUp() override
    {
        StockDocTest::SetUp();
        rights(QStringLiteral("363"));
        rights(QStringLiteral("364"));
        exec(QStringLiteral("UPDATE CUS SET emp_id = 'E1'"));
        exec(QStringLiteral("UPDATE MAK SET emp_id = 'E1'"));
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E2', '李四')"));
        exec(QStringLiteral("INSERT INTO ORD_M (ord_m_id) VALUES ('O1')"));
        exec(QStringLiteral("INSERT INTO PUR_M (pur_m_id) VALUES ('PO1')"));
        exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, ord_m_id, cus_id) VALUES ('S1', 'O1', 'C1')"));
        exec(QStringLiteral("INSERT INTO I_O_M (i_o_m_id, cus_id) VALUES ('S2', 'C1')"));
        exec(QStringLiteral("INSERT INTO I_I_M (i_i_m_id, pur_m_id, ord_m_id, mak_id) VALUES ('R1', 'PO1', 'O1', 'M1')"));
        exec(QStringLiteral("INSERT INTO I_I_M (i_i_m_id, mak_id) VALUES ('R2', 'M1')"));
        open();
    }
    void TearDown() override
    {
        delete w;
        StockDocTest::TearDown();
    }
    void open()
    {
        delete w;
        if (GetParam().payment) w = new Tap(nullptr);
        else w = new Tar(nullptr);
        w->create();
    }
    Field *h(const QString &n) { return w->header->fieldByName(n); }
    Field *l(const QString &n) { return w->lines->fieldByName(n); }
    Field *p(const QString &n) { return w->partial->fieldByName(n); }
    QString key() { return QLatin1String(GetParam().key); }
    QString pre() { return key().left(2); }
    QString source() { return QLatin1String(GetParam().source); }
    QString table(const char *t) { return QLatin1String(t); }
    double open(const QString &where)
    {
        return num(QStringLiteral("SELECT shengyu_pay FROM %1 WHERE %2").arg(QLatin1String(GetParam().lines), where));
    }
    // A settlement of one line (amount 1000, 200 in advance), saved.
    void settlement()
    {
        w->Add->click();
        h(QLatin1String(GetParam().party))->setAsString(QLatin1String(GetParam().partyCode));
        h(QStringLiteral("cur_id"))->setAsString(QStringLiteral("RMB"));
        w->lines->append();
        l(source())->setAsString(QLatin1String(GetParam().sourceNo));
        l(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("O1"));
        l(QStringLiteral("amount"))->setAsFloat(1000);
        l(QStringLiteral("pre_pay"))->setAsFloat(200);
        w->Post->click();
    }
    // A partial row entered by its buttons: the date, then the amount when given.
    void partialRow(double amount)
    {
        w->append->click();
        p(pre() + QStringLiteral("_d1_time"))->setAsDateTime(QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
        if (amount >= 0) p(pre() + QStringLiteral("_d1_pay"))->setAsFloat(amount);
    }
    Tsettle *w = nullptr;
};

TEST_P(SettleTest, PartialRowsSettleTheLineAndADeletedOneGivesBack)
{
    const Side &s = GetParam();
    const QString where = source() + QStringLiteral(" = '") + QLatin1String(s.sourceNo) + QStringLiteral("'");
    settlement();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(h(key())->asString(), QStringLiteral("202403150001"));
    // the party's employee came with the party
    EXPECT_EQ(str(QStringLiteral("SELECT emp_id FROM %1").arg(table(s.header))), QStringLiteral("E1"));
    EXPECT_EQ(open(where), 800);

    w->Modify->click();
    EXPECT_TRUE(w->append->isEnabled());
    EXPECT_FALSE(w->save->isEnabled());
    // a new partial row settles the whole open amount by default
    partialRow(-1);
    EXPECT_FALSE(w->append->isEnabled());
    EXPECT_TRUE(w->save->isEnabled());
    EXPECT_TRUE(w->can->isEnabled());
    EXPECT_EQ(p(pre() + QStringLiteral("_d1_pay"))->asFloat(), 800);
    EXPECT_EQ(p(QStringLiteral("no_pay"))->asFloat(), 0);
    p(pre() + QStringLiteral("_d1_pay"))->setAsFloat(300);
    EXPECT_EQ(p(QStringLiteral("no_pay"))->asFloat(), 500);
    w->save->click();
    // written at once, in the middle of the modify
    EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 = '202403150001' AND %2 AND no_pay = 500").arg(key(), where)), 1);
    EXPECT_EQ(open(where), 500);
    EXPECT_TRUE(w->append->isEnabled());
    EXPECT_FALSE(w->save->isEnabled());

    partialRow(200);
    EXPECT_EQ(p(QStringLiteral("no_pay"))->asFloat(), 300);
    w->save->click();
    EXPECT_EQ(open(where), 300);
    // correcting the stored 200 to 250 takes off the difference only
    w->partial->edit();
    p(pre() + QStringLiteral("_d1_pay"))->setAsFloat(250);
    EXPECT_EQ(p(QStringLiteral("no_pay"))->asFloat(), 250);
    boxes.clear();
    w->save->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(l(QStringLiteral("shengyu_pay"))->asFloat(), 250);
    EXPECT_EQ(w->lines->pendingCount(), 0);
    EXPECT_EQ(count(table(s.partial), QStringLiteral("no_pay = 250")), 1);
    EXPECT_EQ(open(where), 250);
    EXPECT_EQ(count(table(s.partial)), 2);

    // deleting the first (300) gives it back; the other keeps its own open amount
    ASSERT_TRUE(w->partial->locate(pre() + QStringLiteral("_d1_pay"), 300));
    boxes.clear();
    boxes.answerNext(mrNo);
    w->del->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("是否确定要删除这笔资料？"));
    EXPECT_EQ(count(table(s.partial)), 2);
    boxes.answerNext(mrYes);
    w->del->click();
    EXPECT_EQ(count(table(s.partial)), 1);
    EXPECT_EQ(open(where), 550);
    EXPECT_EQ(count(table(s.partial), QStringLiteral("no_pay = 250")), 1);

    // the line cannot be re-pointed while partial rows hang on its number
    boxes.clear();
    const char *other = s.payment ? "R2" : "S2";
    EXPECT_THROW(l(source())->setAsString(QLatin1String(other)), SilentAbort);
    EXPECT_EQ(boxes.lastText(), s.payment ? QStringLiteral("该笔验收已有冲帐明细，不能更改验收单号！！")
                                          : QStringLiteral("该笔出货已有冲帐明细，不能更改出货单号！！"));
    EXPECT_EQ(l(source())->asString(), QLatin1String(s.sourceNo));
    w->Post->click();
    EXPECT_EQ(count(table(s.lines), where), 1);

    // approval marks the header only; withdrawal the same
    w->post_b->click();
    EXPECT_EQ(count(table(s.header), QStringLiteral("post = '1' AND post_man = 'CLERK'")), 1);
    EXPECT_FALSE(w->Modify->isEnabled());
    EXPECT_FALSE(w->Delete->isEnabled());
    w->post_o->click();
    EXPECT_EQ(count(table(s.header), QStringLiteral("post = '0'")), 1);
    EXPECT_EQ(open(where), 550);

    // the whole settlement goes with every partial row of its number, loaded or not
    exec(QStringLiteral("INSERT INTO %1 (%2, %3, no_pay) VALUES ('202403150001', 'X9', 1)").arg(table(s.partial), key(), source()));
    exec(QStringLiteral("INSERT INTO %1 (%2, %3, no_pay) VALUES ('OTHER', 'X9', 1)").arg(table(s.partial), key(), source()));
    boxes.clear();
    boxes.answerNext(mrYes);
    w->Delete->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("确定要删除吗?"));
    EXPECT_EQ(count(table(s.header)), 0);
    EXPECT_EQ(count(table(s.lines)), 0);
    EXPECT_EQ(count(table(s.partial)), 1);
}

TEST_P(SettleTest, SaveChecksInOrderAndLineAmounts)
{
    const Side &s = GetParam();
    w->Add->click();
    EXPECT_FALSE(h(pre() + QStringLiteral("_m_time"))->isNull());
    h(pre() + QStringLiteral("_m_time"))->clear();
    struct Step { std::function<void()> fill; QString text; };
    const QVector<Step> steps = {
        {[] {}, QStringLiteral("币别代号一定要输入!!")},
        {[&] { h(QStringLiteral("cur_id"))->setAsString(QStringLiteral("RMB")); }, QStringLiteral("负责业务一定要输入!!")},
        {[&] { h(QStringLiteral("emp_id"))->setAsString(QStringLiteral("E2")); }, QString::fromUtf8(s.partyMissing)},
        {[&] { h(QLatin1String(s.party))->setAsString(QLatin1String(s.partyCode)); }, QStringLiteral("收款时间一定要输入!!")},
        // no line at all: the amount is missing
        {[&] { h(pre() + QStringLiteral("_m_time"))->setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0))); },
         QStringLiteral("金额一定要输入!!")},
        {[&] { w->lines->append(); l(QStringLiteral("amount"))->setAsFloat(1000); }, QStringLiteral("订单编号一定要输入!!")},
        {[&] { l(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("O1")); }, QString::fromUtf8(s.sourceMissing)},
    };
    for (const Step &st : steps) {
        st.fill();
        boxes.clear();
        w->Post->click();
        EXPECT_EQ(boxes.lastText(), st.text);
        EXPECT_EQ(count(table(s.header)), 0);
    }
    // the party replaced the typed employee
    EXPECT_EQ(h(QStringLiteral("emp_id"))->asString(), QStringLiteral("E1"));
    // open amount: amount less the advance, whichever is entered
    l(QStringLiteral("pre_pay"))->setAsFloat(250);
    EXPECT_EQ(l(QStringLiteral("shengyu_pay"))->asFloat(), 750);
    l(QStringLiteral("amount"))->setAsFloat(900);
    EXPECT_EQ(l(QStringLiteral("shengyu_pay"))->asFloat(), 650);
    // typing the source number fills no order; the ellipsis does, left without a choice too
    w->lines->append();
    l(QStringLiteral("amount"))->setAsFloat(10);
    l(source())->setAsString(QLatin1String(s.sourceNo));
    EXPECT_EQ(l(QStringLiteral("ord_m_id"))->asString(), QString());
    modals.onNext([](QWidget *) { return int(mrCancel); });
    emit w->DBGridExt->editButtonClicked(l(source()));
    EXPECT_EQ(l(QStringLiteral("ord_m_id"))->asString(), QStringLiteral("O1"));
    if (s.payment) EXPECT_EQ(l(QStringLiteral("pur_m_id"))->asString(), QStringLiteral("PO1"));
    // a source without an order: refused, the line keeps its order
    l(source())->setAsString(QLatin1String(s.payment ? "R2" : "S2"));
    boxes.clear();
    modals.onNext([](QWidget *) { return int(mrCancel); });
    emit w->DBGridExt->editButtonClicked(l(source()));
    EXPECT_EQ(boxes.lastText(), s.payment ? QStringLiteral("采购单号不存在!") : QStringLiteral("订单单号不存在!"));
    EXPECT_EQ(l(QStringLiteral("ord_m_id"))->asString(), QStringLiteral("O1"));
    l(source())->setAsString(QLatin1String(s.sourceNo));
    boxes.clear();
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(count(table(s.lines), QStringLiteral("%1 = '202403010001' AND shengyu_pay = 650").arg(key())), 1);
    EXPECT_EQ(count(table(s.lines), QStringLiteral("%1 = '202403010001' AND ord_m_id = 'O1' AND %2 = '%3'").arg(key(), source(), QLatin1String(s.sourceNo))), 1);
}

TEST_P(SettleTest, CodeChecksAndPartialRowRefusals)
{
    const Side &s = GetParam();
    settlement();
    w->Add->click();
    struct Case { QString field, value, text; bool line; };
    const QVector<Case> cases = {
        {key(), QStringLiteral("202403150001"), QStringLiteral("收款单号已经存在!"), false},
        {QLatin1String(s.party), QStringLiteral("X"), s.payment ? QStringLiteral("厂商代号不存在!") : QStringLiteral("客户代号不存在!"), false},
        {QStringLiteral("emp_id"), QStringLiteral("X"), QStringLiteral("员工代号不存在!"), false},
        {QStringLiteral("cur_id"), QStringLiteral("X"), QStringLiteral("币别代号不存在!"), false},
    };
    for (const Case &c : cases) {
        EXPECT_THROW(h(c.field)->setAsString(c.value), SilentAbort) << c.field.toStdString();
        EXPECT_EQ(boxes.lastText(), c.text);
    }
    // a partial row before any line
    w->append->click();
    boxes.clear();
    EXPECT_THROW(p(pre() + QStringLiteral("_d1_time"))->setAsDateTime(QDateTime(QDate(2024, 3, 20), QTime(0, 0))), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请先输入明细表资料！！"));
    EXPECT_EQ(boxes.shown().last().buttons, MsgButtons(mbYes));
    w->can->click();
    w->lines->append();
    EXPECT_THROW(l(source())->setAsString(QStringLiteral("X")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), s.payment ? QStringLiteral("验收单号不存在!") : QStringLiteral("出货单号不存在!"));
    EXPECT_THROW(l(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("X")), SilentAbort);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("订单单号不存在!"));
    l(QStringLiteral("amount"))->setAsFloat(100);
    l(QStringLiteral("pre_pay"))->setAsFloat(100);
    // fully settled: the date ellipsis only says so
    w->append->click();
    boxes.clear();
    emit w->DBGrid1->editButtonClicked(p(pre() + QStringLiteral("_d1_time")));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("该笔资料已冲帐完毕！！"));
    EXPECT_TRUE(p(pre() + QStringLiteral("_d1_time"))->isNull());
    boxes.clear();
    w->save->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("冲款时间不能为空！！"));
    p(pre() + QStringLiteral("_d1_time"))->setAsDateTime(QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
    EXPECT_EQ(p(pre() + QStringLiteral("_d1_pay"))->asFloat(), 0);
    p(pre() + QStringLiteral("_d1_pay"))->clear();
    w->save->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("冲款金额不能为空！！"));
    EXPECT_EQ(count(table(s.partial)), 0);
    // outside add and modify the buttons do nothing
    w->Cancel->click();
    w->append->click();
    EXPECT_FALSE(w->partial->isEditing());
}

TEST_P(SettleTest, PartialRowsOfANewSettlementGetItsNumberAtItsFirstSave)
{
    const Side &s = GetParam();
    const char *second = s.payment ? "R2" : "S2";
    w->Add->click();
    h(QLatin1String(s.party))->setAsString(QLatin1String(s.partyCode));
    h(QStringLiteral("cur_id"))->setAsString(QStringLiteral("RMB"));
    w->lines->append();
    l(source())->setAsString(QLatin1String(s.sourceNo));
    l(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("O1"));
    l(QStringLiteral("amount"))->setAsFloat(1000);
    l(QStringLiteral("pre_pay"))->setAsFloat(200);
    // a partial row on the first line, written at once while the settlement has no number
    partialRow(300);
    w->save->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(count(table(s.partial)), 1);
    // the second line and its own partial row
    w->lines->append();
    l(source())->setAsString(QLatin1String(second));
    l(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("O1"));
    l(QStringLiteral("amount"))->setAsFloat(500);
    partialRow(100);
    w->save->click();
    EXPECT_EQ(count(table(s.partial)), 2);

    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    // both lines' partial rows carry the number, also the first line's, which the
    // window no longer held
    EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 = '202403150001'").arg(key())), 2);
    EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 IS NULL OR %1 = ''").arg(key())), 0);
    EXPECT_EQ(open(QStringLiteral("%1 = '%2'").arg(source(), QLatin1String(s.sourceNo))), 500);
    // and the window shows them on their lines
    open();
    find(w, QStringLiteral("202403150001"));
    ASSERT_TRUE(w->lines->locate(source(), QLatin1String(s.sourceNo)));
    ASSERT_EQ(w->partial->recordCount(), 1);
    EXPECT_EQ(p(pre() + QStringLiteral("_d1_pay"))->asFloat(), 300);
    ASSERT_TRUE(w->lines->locate(source(), QLatin1String(second)));
    ASSERT_EQ(w->partial->recordCount(), 1);
    EXPECT_EQ(p(pre() + QStringLiteral("_d1_pay"))->asFloat(), 100);
    // another settlement's save leaves numbered rows alone
    settlement();
    EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 = '202403150001'").arg(key())), 2);
}

TEST_P(SettleTest, ThePrintListsEachLinesPartialRowsUnderIt)
{
    const Side &s = GetParam();
    settlement();
    w->Modify->click();
    partialRow(300);
    p(QStringLiteral("remark"))->setAsString(QStringLiteral("现金"));
    w->save->click();
    partialRow(200);
    w->save->click();
    w->lines->append();
    l(source())->setAsString(QLatin1String(s.payment ? "R2" : "S2"));
    l(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("O1"));
    l(QStringLiteral("amount"))->setAsFloat(40);
    l(QStringLiteral("pre_pay"))->setAsFloat(0);
    w->Post->click();
    w->post_b->click();
    ASSERT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    ASSERT_TRUE(w->Print->isEnabled());
    modals.onNext([](QWidget *) { return int(mrCancel); });
    w->Print->click();
    w->headerLink->setRange(ReportDataLink::CurrentRecord);
    ASSERT_TRUE(w->report->prepare()) << w->report->errorText().toStdString();
    QStringList texts;
    for (const PreparedPage &pg : w->report->preparedPages().pages())
        for (const PageItem &it : pg.items)
            if (it.kind == PageItem::Text) texts << it.text;
    const QString all = texts.join(QLatin1Char('|'));
    // the line, its partial rows under it (date, amount, what was left, remark), the next line
    const QStringList expected{QLatin1String(s.sourceNo), QStringLiteral("1,000.00"), QStringLiteral("200.00"),
                               QStringLiteral("2024/03/20"), QStringLiteral("300.00"), QStringLiteral("500.00"), QStringLiteral("现金"),
                               QStringLiteral("2024/03/20"), QStringLiteral("200.00"), QStringLiteral("300.00"),
                               QLatin1String(s.payment ? "R2" : "S2"), QStringLiteral("40.00"), QStringLiteral("0.00")};
    const qsizetype at = texts.indexOf(QLatin1String(s.sourceNo));
    ASSERT_GE(at, 0) << all.toStdString();
    EXPECT_EQ(texts.mid(at, expected.size()), expected) << all.toStdString();
    EXPECT_EQ(at + expected.size(), texts.indexOf(QStringLiteral("审核:"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(s.payment ? QStringLiteral("付款帐目单") : QStringLiteral("收款帐目单")));
    EXPECT_TRUE(texts.contains(s.payment ? QStringLiteral("供应商：乙工厂") : QStringLiteral("客户：甲公司"))) << all.toStdString();
    for (const char *caption : {"总金额", "冲帐时间", "冲帐金额", "剩余金额", "备注"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(caption))) << caption;
}

TEST_P(SettleTest, RightsAndTheMenu)
{
    const Side &s = GetParam();
    settlement();
    rights(QLatin1String(s.code), QStringLiteral("YYYYYNYY"));
    open();
    find(w, QStringLiteral("202403150001"));
    EXPECT_FALSE(w->post_b->isEnabled());
    EXPECT_TRUE(w->Modify->isEnabled());
    EXPECT_TRUE(w->copy->isHidden());
    EXPECT_EQ(w->partial->recordCount(), 0);
    RegisterStockWindows();
    WindowOpener opener = WindowFor(QLatin1String(s.cls));
    ASSERT_TRUE(opener);
    opener(nullptr);
    Form *f = FindOpenForm(s.cls);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8(s.caption));
    EXPECT_EQ(static_cast<TstockDoc *>(f)->FunCode, QLatin1String(s.code));
    f->close();
}


// A partial row saved by its own button on a settlement not saved yet is written
// without a number; the settlement's first save gives it the number, so it belongs
// to the settlement and shows with its line. Another settlement's rows keep theirs.
TEST_P(SettleTest, APartialRowSavedBeforeTheFirstSaveTakesTheNumber)
{
    const Side &s = GetParam();
    exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4_d1_pay) VALUES ('OTHER', '%5', 7)")
             .arg(table(s.partial), key(), source(), pre(), QLatin1String(s.sourceNo)));
    w->Add->click();
    h(QLatin1String(s.party))->setAsString(QLatin1String(s.partyCode));
    h(QStringLiteral("cur_id"))->setAsString(QStringLiteral("RMB"));
    w->lines->append();
    l(source())->setAsString(QLatin1String(s.sourceNo));
    l(QStringLiteral("ord_m_id"))->setAsString(QStringLiteral("O1"));
    l(QStringLiteral("amount"))->setAsFloat(1000);
    partialRow(300);
    w->save->click();
    EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 IS NULL").arg(key())), 1);
    boxes.clear();
    w->Post->click();
    ASSERT_EQ(w->mode, QStringLiteral("n")) << boxes.lastText().toStdString();
    EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 IS NULL").arg(key())), 0);
    EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 = '202403150001' AND %2_d1_pay = 300").arg(key(), pre())), 1);
    EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 = 'OTHER'").arg(key())), 1);
    EXPECT_EQ(w->partial->recordCount(), 1);
    EXPECT_EQ(p(pre() + QStringLiteral("_d1_pay"))->asFloat(), 300);
    // and goes with the settlement
    boxes.answerNext(mrYes);
    w->Delete->click();
    EXPECT_EQ(count(table(s.partial)), 1);
}

// A stored partial row's deletion and the give-back to its line are one write: when
// either statement fails, the line keeps its open amount, the row stays, the window
// shows what the books hold, and the next try gives back once.
TEST_P(SettleTest, ADeleteThatFailsHalfwayChangesNothing)
{
    const Side &s = GetParam();
    const QString where = source() + QStringLiteral(" = '") + QLatin1String(s.sourceNo) + QStringLiteral("'");
    settlement();
    w->Modify->click();
    partialRow(300);
    w->save->click();
    ASSERT_EQ(open(where), 500);
    // the line's update, then the row's deletion, each refused once
    for (const char *failing : {"update", "delete"}) {
        const QString verb = QLatin1String(failing);
        cache->conn->beforeStatement = [verb, &s](const QString &sql) {
            const QString t = sql.trimmed().toLower();
            const QString table = QString::fromLatin1(verb == QLatin1String("update") ? s.lines : s.partial).toLower();
            if (t.startsWith(verb) && t.contains(table)) throw DbError(QStringLiteral("refused"));
        };
        boxes.clear();
        boxes.answerNext(mrYes);
        w->del->click();
        cache->conn->beforeStatement = nullptr;
        ASSERT_EQ(boxes.shown().size(), 2) << failing;
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("主机删除失败 !!"))) << boxes.lastText().toStdString();
        EXPECT_EQ(open(where), 500) << failing;
        EXPECT_EQ(count(table(s.partial)), 1) << failing;
        EXPECT_EQ(l(QStringLiteral("shengyu_pay"))->asFloat(), 500) << failing;
        EXPECT_EQ(w->partial->recordCount(), 1) << failing;
    }
    boxes.clear();
    boxes.answerNext(mrYes);
    w->del->click();
    EXPECT_EQ(boxes.shown().size(), 1) << boxes.lastText().toStdString();
    EXPECT_EQ(count(table(s.partial)), 0);
    EXPECT_EQ(open(where), 800);
    // the settlement saves as the books hold it
    w->Post->click();
    EXPECT_EQ(open(where), 800);
}

// A partial row corrected (or entered) and written by either save brings its line to
// the open amount it leaves, in the same write; so the next correction starts from
// what the books hold: the open amount before a stored row is the line's plus that
// row's own stored amount, never a stale line.
TEST_P(SettleTest, EitherSaveOfAPartialRowBringsItsLineToTheSameFigure)
{
    const Side &s = GetParam();
    const QString where = source() + QStringLiteral(" = '") + QLatin1String(s.sourceNo) + QStringLiteral("'");
    const QString pay = pre() + QStringLiteral("_d1_pay");
    settlement();
    w->Modify->click();
    partialRow(300);
    w->save->click();
    ASSERT_EQ(open(where), 500);
    // the tool bar's save (存档) or the page's own (保存), one correction after another
    struct Step { bool toolBar; double amount, left; } steps[] = {
        {true, 250, 550}, {true, 200, 600}, {false, 300, 500}, {true, 280, 520}, {false, 150, 650},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE((st.toolBar ? "tool-bar save of " : "page save of ") + std::to_string(st.amount));
        if (w->mode == QStringLiteral("n")) w->Modify->click();
        ASSERT_EQ(w->partial->recordCount(), 1);
        w->partial->edit();
        p(pay)->setAsFloat(st.amount);
        EXPECT_EQ(p(QStringLiteral("no_pay"))->asFloat(), st.left);
        boxes.clear();
        if (st.toolBar) w->Post->click();
        else w->save->click();
        EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
        EXPECT_EQ(open(where), st.left);
        EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 = %2 AND no_pay = %3").arg(pay).arg(st.amount).arg(st.left)), 1);
        EXPECT_EQ(l(QStringLiteral("shengyu_pay"))->asFloat(), st.left);
    }
    // a new partial row written by the tool bar's save
    w->Modify->click();
    partialRow(100);
    EXPECT_EQ(p(QStringLiteral("no_pay"))->asFloat(), 550);
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(open(where), 550);
    EXPECT_EQ(count(table(s.partial)), 2);
    // a row corrected and left for another in the grid: its figure still reaches the line
    w->Modify->click();
    ASSERT_TRUE(w->partial->locate(pay, 150));
    w->partial->edit();
    p(pay)->setAsFloat(50);
    EXPECT_EQ(p(QStringLiteral("no_pay"))->asFloat(), 650);
    ASSERT_TRUE(w->partial->locate(pay, 100));
    w->Post->click();
    EXPECT_EQ(boxes.shown().size(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(open(where), 650);
    // browsing the stored rows (to one whose own figure is older) and saving again
    // changes nothing
    w->Modify->click();
    ASSERT_TRUE(w->partial->locate(pay, 100));
    w->Post->click();
    EXPECT_EQ(open(where), 650);
    EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 = 50 AND no_pay = 650").arg(pay)), 1);
    EXPECT_EQ(count(table(s.partial), QStringLiteral("%1 = 100 AND no_pay = 550").arg(pay)), 1);
}

INSTANTIATE_TEST_SUITE_P(BothSides, SettleTest, ::testing::ValuesIn(sides),
                         [](const ::testing::TestParamInfo<Side> &i) { return std::string(i.param.cls); });

} // namespace
