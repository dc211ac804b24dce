// Customers and suppliers: the defaults of a new partner, pick lists stored by
// their code, the code that never changes, clause, employee and footer checks,
// required boxes, approval and the supplier's copy.

#include "master_fixture.h"

#include <cus_unit.h>
#include <mak_unit.h>

namespace {

// Grants two rights codes and seeds one employee, one clause and one footer row; these are the
// only codes on file for the lookup checks below.
class PartnerTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        rights(QStringLiteral("231"));
        rights(QStringLiteral("214"));
        exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E001', '王小明')"));
        exec(QStringLiteral("INSERT INTO SEN (sen_id, name1) VALUES ('S1', '月结30天付款')"));
        exec(QStringLiteral("INSERT INTO SGN (sgn_id, sgn_name) VALUES ('F1', '一般表尾')"));
    }
    // Reads a field of the form's main query by its name.
    Field *f(TmasterForm *w, const char *name) { return w->query->fieldByName(QLatin1String(name)); }
    // A choice from a pick list, as a user makes it.
    static void choose(DbComboBox *box, const QString &entry)
    {
        // A missing entry fails the test; since ASSERT returns only from this helper, the calling
        // test carries on after the failure.
        const int i = box->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        box->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, so it is emitted by hand to run the
        // handlers a user's pick would run.
        emit box->activated(i);
    }
};

TEST_F(PartnerTest, ANewPartnerStartsWithItsDefaults)
{
    // An expected value that holds a string is compared as text, any other as a double, so 31 and
    // 10000000.0 sit in one table.
    struct Expect { const char *field; QVariant value; };
    // The customer and the supplier window share these payment defaults; the same list is checked
    // against both.
    const QVector<Expect> payment{{"credit", 10000000.0}, {"grade", QStringLiteral("A")}, {"prc_grade", QStringLiteral("A")},
                                  {"cash_date", 31}, {"price", QStringLiteral("FOB")}, {"pay_day", QStringLiteral("1")},
                                  {"pay_close", QStringLiteral("1")}, {"how_pay", QStringLiteral("1")}, {"close_day", 31},
                                  {"pay_long", 30}, {"cur_id", QStringLiteral("NTD")}};
    auto *c = open<Tcus>();
    c->Add->click();
    EXPECT_EQ(c->caption(), QStringLiteral("客户资料"));
    auto same = [this](TmasterForm *w, const Expect &e) {
        if (e.value.metaType().id() == QMetaType::QString) EXPECT_EQ(f(w, e.field)->asString(), e.value.toString()) << e.field;
        else EXPECT_DOUBLE_EQ(f(w, e.field)->asFloat(), e.value.toDouble()) << e.field;
    };
    for (const Expect &e : payment) same(c, e);
    EXPECT_EQ(f(c, "style")->asString(), QStringLiteral("外销"));
    EXPECT_EQ(f(c, "style_1")->asString(), QStringLiteral("成品"));
    // The combo shows the full entry for the stored code 1.
    EXPECT_EQ(c->how_pay->currentText(), QStringLiteral("1.现金"));
    EXPECT_EQ(c->pay_day->currentText(), QStringLiteral("1.出货前"));
    delete c;

    auto *m = open<Tmak>();
    m->Add->click();
    EXPECT_EQ(m->caption(), QStringLiteral("厂商资料"));
    for (const Expect &e : payment) same(m, e);
    EXPECT_EQ(f(m, "style")->asString(), QStringLiteral("内购"));
    EXPECT_EQ(f(m, "pur_mak")->asString(), QStringLiteral("购"));
    EXPECT_EQ(m->how_pay->currentText(), QStringLiteral("1.支票"));
    EXPECT_EQ(m->pay_close->currentText(), QStringLiteral("1.次月结"));
}

TEST_F(PartnerTest, APaymentTermChosenFromTheListIsStoredAsItsCode)
{
    auto *c = open<Tcus>();
    c->Add->click();
    // The code is typed lower case; the query below finds C01, so the box stores it upper-cased.
    type(c->cus_id, QStringLiteral("c01"));
    type(c->cus_name, QStringLiteral("大华"));
    type(c->emp_id, QStringLiteral("E001"));
    // List entries read "code.text"; only the code before the dot is kept in the field, 5 for this
    // entry.
    choose(c->how_pay, QStringLiteral("5.月结90天"));
    EXPECT_EQ(f(c, "how_pay")->asString(), QStringLiteral("5"));
    choose(c->pay_day, QStringLiteral("8.月结帐"));
    choose(c->glo, QStringLiteral("C"));
    c->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // The three stored codes joined: 5, 8 and C give 58C.
    EXPECT_EQ(column(QStringLiteral("SELECT how_pay || pay_day || glo FROM CUS WHERE cus_id = 'C01'")), QStringLiteral("58C"));
    // read again, the list shows the entry of the stored code
    delete c;
    c = open<Tcus>();
    // The window is reopened and searched, so the list entries and the employee name are rebuilt
    // from the saved row.
    search(c);
    EXPECT_EQ(c->how_pay->currentText(), QStringLiteral("5.月结90天"));
    EXPECT_EQ(c->pay_day->currentText(), QStringLiteral("8.月结帐"));
    EXPECT_EQ(c->emp_name->text(), QStringLiteral("王小明"));
}

TEST_F(PartnerTest, TheCodeOfASavedPartnerNeverChanges)
{
    exec(QStringLiteral("INSERT INTO CUS (cus_id, cus_name, emp_id) VALUES ('C01', '大华', 'E001')"));
    exec(QStringLiteral("INSERT INTO CUS (cus_id, cus_name, emp_id) VALUES ('C02', '小华', 'E001')"));
    exec(QStringLiteral("INSERT INTO MAK (mak_id, mak_name, emp_id) VALUES ('M01', '五金行', 'E001')"));
    // Each case gives the window, its key field, a code no row holds, a code another row holds,
    // and the message refusing a change of the key.
    struct Case { std::function<TmasterForm *(PartnerTest *)> make; const char *key, *free, *taken, *text; } cases[] = {
        {[](PartnerTest *t) { return t->open<Tcus>(); }, "cus_id", "C99", "C02", "客户代号不可修改 !!!"},
        {[](PartnerTest *t) { return t->open<Tmak>(); }, "mak_id", "M99", "M01", "厂商代号不可修改 !!!"},
    };
    for (const Case &c : cases) {
        TmasterForm *w = c.make(this);
        search(w);
        // Kept so the end of each case can show both refusals left the key as it was.
        const QString code = f(w, c.key)->asString();
        w->Modify->click();
        // The key's edit box carries the field name as its object name.
        auto *box = w->findChild<DbEdit *>(QLatin1String(c.key));
        boxes.clear();
        // In modify mode even a free code is refused, with exactly one message of the Custom type.
        type(box, QLatin1String(c.free));
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.text)}) << c.key;
        EXPECT_EQ(boxes.shown().last().type, MsgType::Custom);
        boxes.clear();
        // A code another row holds shows only the duplicate message, not the one refusing any
        // change.
        type(box, QLatin1String(c.taken));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("本代号重复 !!!")}) << c.key;
        EXPECT_EQ(f(w, c.key)->asString(), code);
        delete w;
    }
    // while adding, a taken code is refused and a free one accepted
    auto *c = open<Tcus>();
    c->Add->click();
    boxes.clear();
    // c01 upper-cases to the taken C01 and is refused; c03 is accepted and stored as C03.
    type(c->cus_id, QStringLiteral("c01"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("本代号重复 !!!")});
    type(c->cus_id, QStringLiteral("c03"));
    EXPECT_EQ(f(c, "cus_id")->asString(), QStringLiteral("C03"));
}

TEST_F(PartnerTest, ClauseAndEmployeeMayBeClearedTheFooterMayNot)
{
    // 0 opens the customer window and 1 the supplier window; both run the same checks through
    // TmasterForm.
    for (int which = 0; which < 2; ++which) {
        TmasterForm *w = which == 0 ? static_cast<TmasterForm *>(open<Tcus>()) : static_cast<TmasterForm *>(open<Tmak>());
        w->Add->click();
        auto *sen = w->findChild<DbEdit *>(QStringLiteral("sen_id"));
        auto *emp = w->findChild<DbEdit *>(QStringLiteral("emp_id"));
        // For the clause and the employee: a code on file, one not on file, and the message the
        // unknown one raises.
        struct Case { DbEdit *box; const char *field, *good, *bad, *text; } cases[] = {
            {sen, "sen_id", "S1", "S9", "该代号不存在於条文主档!"},
            {emp, "emp_id", "E001", "E999", "该代号不存在於员工主档!"},
        };
        for (const Case &k : cases) {
            type(k.box, QLatin1String(k.good));
            boxes.clear();
            // The unknown code is refused with one Custom message and the field keeps the code set
            // just before.
            type(k.box, QLatin1String(k.bad));
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(k.text)}) << k.field;
            EXPECT_EQ(boxes.shown().last().type, MsgType::Custom);
            EXPECT_EQ(f(w, k.field)->asString(), QLatin1String(k.good));
            boxes.clear();
            // Emptying the box stores null and shows nothing, unlike the footer below.
            clear(k.box);
            EXPECT_TRUE(boxes.shown().isEmpty()) << k.field;
            EXPECT_TRUE(f(w, k.field)->isNull()) << k.field;
        }
        // the footer code must always be on file, also when emptied
        Field *sgn = f(w, "sgn_id");
        // The footer is set on the field itself; an unknown code and a clear both throw
        // SilentAbort after the message, and the field keeps F1.
        sgn->setAsString(QStringLiteral("F1"));
        boxes.clear();
        EXPECT_THROW(sgn->setAsString(QStringLiteral("F9")), SilentAbort);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("该代号不存在於表尾主档!"));
        EXPECT_THROW(sgn->clear(), SilentAbort);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("该代号不存在於表尾主档!"));
        EXPECT_EQ(sgn->asString(), QStringLiteral("F1"));
        delete w;
    }
}

TEST_F(PartnerTest, CustomerRequiredBoxesInOrder)
{
    auto *c = open<Tcus>();
    c->Add->click();
    struct Step { DbEdit *box; const char *value, *message; } steps[] = {
        {c->cus_id, "C01", "客户代号一定要输入!!"},
        {c->cus_name, "大华", "客户简称一定要输入!!"},
        {c->emp_id, "E001", "负责业务一定要输入!!"},
    };
    // Each Post reports only the first empty required box; the loop then fills it, so the messages
    // come in order: code, name, employee.
    for (const Step &s : steps) {
        boxes.clear();
        c->Post->click();
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(s.message)});
        type(s.box, QString::fromUtf8(s.value));
    }
    // No row is written while any required box is empty.
    EXPECT_EQ(count(QStringLiteral("CUS")), 0);
    c->Post->click();
    // The saved row gets key_man CLERK with cur_id and style from the defaults, and the window
    // returns to mode n.
    EXPECT_EQ(column(QStringLiteral("SELECT key_man || cur_id || style FROM CUS")), QStringLiteral("CLERKNTD外销"));
    EXPECT_EQ(c->mode, QStringLiteral("n"));
}

TEST_F(PartnerTest, SupplierRequiredBoxesInOrderKindBeforeMakeOrBuy)
{
    auto *m = open<Tmak>();
    m->Add->click();
    type(m->mak_id, QStringLiteral("M01"));
    type(m->mak_name, QStringLiteral("五金行"));
    // Both lists are emptied through their edit text so the kind check is reached; kind is asked
    // before make-or-buy and both before the employee.
    m->style->setEditText(QString());
    m->pur_mak->setEditText(QString());
    m->Post->click();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("内外区分一定要输入!!")});
    choose(m->style, QStringLiteral("外购"));
    boxes.clear();
    m->Post->click();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("购制区分一定要输入!!")});
    choose(m->pur_mak, QStringLiteral("制"));
    boxes.clear();
    m->Post->click();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("负责采购一定要输入!!")});
    type(m->emp_id, QStringLiteral("E001"));
    boxes.clear();
    m->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT style || pur_mak || emp_id FROM MAK")), QStringLiteral("外购制E001"));
    // the mak_id box: the code required first
    m->Add->click();
    boxes.clear();
    m->Post->click();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("厂商代号一定要输入!!")});
    type(m->mak_id, QStringLiteral("M02"));
    boxes.clear();
    m->Post->click();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("厂商简称一定要输入!!")});
}

TEST_F(PartnerTest, ApprovedPartnersCannotBeChangedUntilWithdrawn)
{
    exec(QStringLiteral("INSERT INTO CUS (cus_id, cus_name, emp_id) VALUES ('C01', '大华', 'E001')"));
    exec(QStringLiteral("INSERT INTO MAK (mak_id, mak_name, emp_id) VALUES ('M01', '五金行', 'E001')"));
    for (int which = 0; which < 2; ++which) {
        TmasterForm *w = which == 0 ? static_cast<TmasterForm *>(open<Tcus>()) : static_cast<TmasterForm *>(open<Tmak>());
        const QString table = which == 0 ? QStringLiteral("CUS") : QStringLiteral("MAK");
        search(w);
        // The approval buttons as a string of flags: 11010 before approval, 00101 after it and
        // 11010 again after withdrawal.
        EXPECT_EQ(approvalButtons(w), QStringLiteral("11010"));
        w->post_b->click();
        // Approval writes post 1 and post_man CLERK; withdrawal writes post 0.
        EXPECT_EQ(column(QStringLiteral("SELECT post || post_man FROM ") + table), QStringLiteral("1CLERK"));
        EXPECT_EQ(approvalButtons(w), QStringLiteral("00101"));
        w->post_o->click();
        EXPECT_EQ(column(QStringLiteral("SELECT post FROM ") + table), QStringLiteral("0"));
        EXPECT_EQ(approvalButtons(w), QStringLiteral("11010"));
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
        delete w;
    }
}

TEST_F(PartnerTest, ASupplierCopyCarriesItsColumnsByName)
{
    exec(QStringLiteral("INSERT INTO MAK (mak_id, mak_name, style, pur_mak, emp_id, boss, contact_2, ship_to1, sen_id, post, key_man) "
                        "VALUES ('M01', '五金行', '外购', '制', 'E001', '陈老板', '林小姐', '深圳', 'S1', '1', 'OLD')"));
    auto *m = open<Tmak>();
    search(m);
    // copyClick is called directly and puts the window in mode c.
    m->copyClick();  // the tool bar never shows this button
    EXPECT_EQ(m->mode, QStringLiteral("c"));
    // The copy takes its columns by name from a list of 64.
    EXPECT_EQ(Tmak::CopiedColumns().size(), 64);
    // The key is not copied, so a new code must be typed before the save.
    EXPECT_TRUE(f(m, "mak_id")->isNull());
    for (const char *col : {"mak_name", "style", "pur_mak", "emp_id", "boss", "contact_2", "ship_to1", "sen_id"})
        EXPECT_FALSE(f(m, col)->isNull()) << col;
    EXPECT_EQ(f(m, "contact_2")->asString(), QStringLiteral("林小姐"));
    // neither the approval nor the entry comes along
    EXPECT_TRUE(f(m, "post")->isNull());
    EXPECT_TRUE(f(m, "key_man")->isNull());
    type(m->mak_id, QStringLiteral("M02"));
    m->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // Two rows now share the boss copied from M01, and the copy's post is still null.
    EXPECT_EQ(count(QStringLiteral("MAK"), QStringLiteral("boss = '陈老板'")), 2);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT post FROM MAK WHERE mak_id = 'M02'")).isNull());
}

} // namespace
