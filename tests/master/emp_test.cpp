// Employees: defaults, the rates derived from the monthly wage, dates and address
// that fill empty ones, paid leave, the wage panel, required boxes, the
// department check, pictures and approval.

#include "master_fixture.h"

#include <emp_unit.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

// Fixture for the employee window: each test starts with the clerk holding rights to function 212
// and one department, D01, on file, so a valid department code can be typed.
class EmpTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        // The same function code 212 is what a later test revokes in PAS_D, to check rights that
        // change while the window is open.
        rights(QStringLiteral("212"));
        // Without this row, typing D01 would be refused like D99, and the required-box test could
        // not get past the department check.
        exec(QStringLiteral("INSERT INTO DEP (dep_id, dep_name) VALUES ('D01', '生产部')"));
    }
    Field *f(Temp *w, const char *name) { return w->emp->fieldByName(QLatin1String(name)); }
    // Clicking Add puts the window in mode "a" with an empty record, which is the state the
    // default and fill-in checks depend on.
    Temp *addEmployee()
    {
        auto *w = open<Temp>();
        w->Add->click();
        return w;
    }
};

TEST_F(EmpTest, ANewEmployeeStartsWithItsDefaults)
{
    Temp *w = addEmployee();
    EXPECT_EQ(w->mode, QStringLiteral("a"));
    EXPECT_EQ(w->caption(), QStringLiteral("员工资料"));
    EXPECT_EQ(f(w, "sex")->asString(), QStringLiteral("男"));
    EXPECT_EQ(f(w, "blood")->asString(), QStringLiteral("O"));
    EXPECT_EQ(f(w, "price")->asString(), QStringLiteral("A"));
    EXPECT_EQ(f(w, "rest")->asInteger(), 0);
    EXPECT_FALSE(f(w, "rest")->isNull());
    EXPECT_TRUE(f(w, "style")->isNull());
    EXPECT_EQ(w->sex->currentText(), QStringLiteral("男"));
}

TEST_F(EmpTest, TheMonthlyWageFillsTheEmptyRates)
{
    Temp *w = addEmployee();
    type(w->month_in, QStringLiteral("9000"));
    // The month is divided by 30 for the daily wage (9000 / 30 = 300), and the day by 8 for every
    // hourly rate (300 / 8 = 37.5).
    EXPECT_DOUBLE_EQ(f(w, "day_in")->asFloat(), 300);
    for (const char *h : {"hour_in", "hour_p", "hour_m"}) EXPECT_DOUBLE_EQ(f(w, h)->asFloat(), 37.5) << h;
    // rates already there stay; only the empty ones are filled from the daily wage
    Temp *v = w;
    // Setting hour_p to 50 and clearing the other three rates means only hour_p is non-empty when
    // day_in and month are typed.
    type(v->hour_p, QStringLiteral("50"));
    for (const char *h : {"day_in", "hour_in", "hour_m"}) f(v, h)->clear();
    type(v->day_in, QStringLiteral("200"));
    // day_in already holds 200, so the new month wage leaves it alone; the empty hour_in and
    // hour_m take 200 / 8 = 25, and hour_p keeps 50.
    type(v->month_in, QStringLiteral("12000"));
    EXPECT_DOUBLE_EQ(f(v, "day_in")->asFloat(), 200);
    EXPECT_DOUBLE_EQ(f(v, "hour_in")->asFloat(), 25);
    EXPECT_DOUBLE_EQ(f(v, "hour_m")->asFloat(), 25);
    EXPECT_DOUBLE_EQ(f(v, "hour_p")->asFloat(), 50);
    // unrounded: 1000 a month is 33.333... a day
    for (const char *h : {"day_in", "hour_in", "hour_p", "hour_m"}) f(v, h)->clear();
    type(v->month_in, QStringLiteral("1000"));
    // The exact quotients are compared, so no rounding may be applied: 1000 / 30 for the day and
    // 1000 / 30 / 8 for the hour.
    EXPECT_DOUBLE_EQ(f(v, "day_in")->asFloat(), 1000.0 / 30);
    EXPECT_DOUBLE_EQ(f(v, "hour_in")->asFloat(), 1000.0 / 30 / 8);
}

TEST_F(EmpTest, DatesAndAddressFillOnlyEmptyOnes)
{
    Temp *w = addEmployee();
    type(w->come, QStringLiteral("2024/03/01"));
    EXPECT_EQ(f(w, "come_in")->asDateTime().date(), QDate(2024, 3, 1));
    // come_in already holds March 1 from the first entry, so typing a second date must not
    // overwrite it.
    type(w->come, QStringLiteral("2024/04/01"));
    EXPECT_EQ(f(w, "come_in")->asDateTime().date(), QDate(2024, 3, 1));
    type(w->out, QStringLiteral("2024/12/31"));
    EXPECT_EQ(f(w, "out_in")->asDateTime().date(), QDate(2024, 12, 31));
    type(w->address, QStringLiteral("上海市某路1号"));
    EXPECT_EQ(f(w, "household")->asString(), QStringLiteral("上海市某路1号"));
    type(w->address, QStringLiteral("北京市"));
    EXPECT_EQ(f(w, "household")->asString(), QStringLiteral("上海市某路1号"));
    // the date buttons
    chooseDate(QDate(1990, 7, 8));
    w->birth_b->click();
    EXPECT_EQ(f(w, "birth")->asDateTime().date(), QDate(1990, 7, 8));
    // out_in already holds 2024-12-31 from typing out, so it is emptied first; that way 2025-01-02
    // can only come from the date button.
    f(w, "out_in")->clear();
    chooseDate(QDate(2025, 1, 2));
    w->out_b->click();
    EXPECT_EQ(f(w, "out_in")->asDateTime().date(), QDate(2025, 1, 2));
}

TEST_F(EmpTest, PaidLeaveNeverGoesBelowZero)
{
    Temp *w = addEmployee();
    // rest starts at 0, so this first click checks the lower bound before any increase.
    w->rest_down->click();
    EXPECT_EQ(f(w, "rest")->asInteger(), 0);
    w->rest_up->click();
    w->rest_up->click();
    EXPECT_EQ(f(w, "rest")->asInteger(), 2);
    w->rest_down->click();
    EXPECT_EQ(f(w, "rest")->asInteger(), 1);
}

TEST_F(EmpTest, PieceRateHidesTheWagePanel)
{
    Temp *w = addEmployee();
    w->style->setCurrentIndex(1);
    // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand to run the
    // same handler a user's choice runs.
    emit w->style->activated(1);
    EXPECT_EQ(f(w, "style")->asString(), QStringLiteral("计件"));
    EXPECT_TRUE(w->pan_wage->isHidden());
    w->style->setCurrentIndex(0);
    emit w->style->activated(0);
    EXPECT_EQ(f(w, "style")->asString(), QStringLiteral("计时"));
    EXPECT_FALSE(w->pan_wage->isHidden());
}

TEST_F(EmpTest, RequiredBoxesInOrderThenTheSaveStampsTheEntry)
{
    Temp *w = addEmployee();
    // The steps follow the order in which saving checks the required boxes: each Post warns only
    // about the first empty box, and only after that is the box filled.
    struct Step { std::function<void()> fill; const char *message; } steps[] = {
        {[w] { type(w->emp_id, QStringLiteral("e01")); }, "员工代号一定要输入!!"},
        {[w] { type(w->name_ch, QStringLiteral("李四")); }, "员工名称一定要输入!!"},
        {[w] { type(w->dep_id, QStringLiteral("D01")); }, "部门代号一定要输入!!"},
        {[w] { w->style->setCurrentIndex(0); emit w->style->activated(0); }, "计薪方式一定要输入!!"},
    };
    for (const Step &s : steps) {
        boxes.clear();
        w->Post->click();
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(s.message)});
        // A refused save keeps the window in add mode, so the next click can try again.
        EXPECT_EQ(w->mode, QStringLiteral("a"));
        s.fill();
    }
    // Four refused saves wrote nothing.
    EXPECT_EQ(count(QStringLiteral("EMP")), 0);
    boxes.clear();
    w->Post->click();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.lastText().toStdString();
    // emp_id was typed as "e01" but is looked up as 'E01', so the stored code is upper case;
    // key_man is the clerk id set by the fixture.
    EXPECT_EQ(column(QStringLiteral("SELECT name_ch || dep_id || style || key_man FROM EMP WHERE emp_id = 'E01'")),
              QStringLiteral("李四D01计时CLERK"));
    EXPECT_EQ(w->dep_name->text(), QStringLiteral("生产部"));
}

TEST_F(EmpTest, UnknownDepartmentAndTakenCodeAreRefused)
{
    exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch) VALUES ('E01', '张三')"));
    Temp *w = addEmployee();
    type(w->emp_id, QStringLiteral("E01"));
    // The duplicate code is refused as soon as the box is left, and the field is left empty, not
    // holding E01.
    EXPECT_EQ(boxes.lastText(), QStringLiteral("本代号重复 !!!"));
    EXPECT_TRUE(f(w, "emp_id")->isNull());
    type(w->dep_id, QStringLiteral("D01"));
    boxes.clear();
    // A valid D01 is entered first, so this check shows that an unknown code keeps the previous
    // value and does not blank it.
    type(w->dep_id, QStringLiteral("D99"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("该代号不存在於部门主档!"));
    EXPECT_EQ(boxes.shown()[0].type, MsgType::Custom);
    EXPECT_EQ(f(w, "dep_id")->asString(), QStringLiteral("D01"));
}

TEST_F(EmpTest, CaptionFollowsTheEmployeeAndApprovalLeavesItsButtons)
{
    // E01 is piece rate and E02 is time rate, so moving between them must hide and then show the
    // wage panel.
    exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch, dep_id, style) VALUES ('E01', '张三', 'D01', '计件')"));
    exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch, dep_id, style) VALUES ('E02', '李四', 'D01', '计时')"));
    auto *w = open<Temp>();
    search(w);
    EXPECT_EQ(w->caption(), QStringLiteral("E01/张三"));
    EXPECT_TRUE(w->pan_wage->isHidden());
    w->next->click();
    EXPECT_EQ(w->caption(), QStringLiteral("E02/李四"));
    EXPECT_FALSE(w->pan_wage->isHidden());
    w->post_b->click();
    EXPECT_EQ(column(QStringLiteral("SELECT post FROM EMP WHERE emp_id = 'E02'")), QStringLiteral("1"));
    // Flags are Modify, Delete, Print, approve, withdraw: an approved record can only be printed
    // or withdrawn.
    EXPECT_EQ(approvalButtons(w), QStringLiteral("00101"));
    w->post_o->click();
    // Withdrawing writes post 0 and stamps post_man with the clerk.
    EXPECT_EQ(column(QStringLiteral("SELECT post || post_man FROM EMP WHERE emp_id = 'E02'")), QStringLiteral("0CLERK"));
    EXPECT_EQ(approvalButtons(w), QStringLiteral("11010"));
    // the delete shows the next employee's caption
    w->first->click();
    w->Delete->click();
    // First was clicked, so the delete removes E01 and leaves only E02.
    EXPECT_EQ(count(QStringLiteral("EMP")), 1);
    EXPECT_EQ(w->caption(), QStringLiteral("E02/李四"));
}

TEST_F(EmpTest, AStaleCopyIsNeitherApprovedNorSavedAndRightsCountAsTheyStandNow)
{
    exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch, dep_id, style) VALUES ('E01', '张三', 'D01', '计时')"));
    auto *w = open<Temp>();
    search(w);
    auto other = secondConnection();
    // The row is changed through another connection, so the window's copy no longer matches the
    // stored one.
    other->execute(QStringLiteral("UPDATE EMP SET name_ch = '王五' WHERE emp_id = 'E01'"));
    boxes.clear();
    w->post_b->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主机核准失败 !!\n另一台工作站已经修改或删除了这笔资料，请重新查询后再做。")});
    EXPECT_EQ(column(QStringLiteral("SELECT coalesce(post, '-') FROM EMP WHERE emp_id = 'E01'")), QStringLiteral("-"));
    // nothing of the approval stays pending: the record is read again
    EXPECT_FALSE(w->emp->updatesPending());
    EXPECT_EQ(f(w, "name_ch")->asString(), QStringLiteral("王五"));
    EXPECT_TRUE(f(w, "post")->isNull());
    EXPECT_EQ(approvalButtons(w), QStringLiteral("11010"));
    // so a later save writes no approval
    w->Modify->click();
    w->Post->click();
    // Mode "n" means the save went through, yet post stays NULL, because the refused approval was
    // discarded.
    EXPECT_EQ(w->mode, QStringLiteral("n")) << boxes.lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT coalesce(post, '-') FROM EMP WHERE emp_id = 'E01'")), QStringLiteral("-"));

    // rights taken away after the window opened
    exec(QStringLiteral("UPDATE PAS_D SET agree = 'N', m = 'N' WHERE fun_id = '212'"));
    boxes.clear();
    w->post_b->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机核准失败 !!\n您已经没有这项功能的“核准”权限（权限已被收回，或使用者已被删除）"));
    EXPECT_FALSE(w->emp->updatesPending());
    w->Modify->click();
    type(w->name_ch, QStringLiteral("赵六"));
    w->Post->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("主机存档失败 !!\n您已经没有这项功能的“修改”权限（权限已被收回，或使用者已被删除）"));
    // A refused save stays in mode "m" so the edit is not lost, and the row keeps its earlier
    // values.
    EXPECT_EQ(w->mode, QStringLiteral("m"));
    EXPECT_EQ(column(QStringLiteral("SELECT name_ch || coalesce(post, '-') FROM EMP WHERE emp_id = 'E01'")), QStringLiteral("王五-"));
}

TEST_F(EmpTest, PhotoAndSignatureLoadAndClearOnlyWhileEntering)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/me.bmp");
    const QByteArray bytes = writePicture(path, QSize(4, 4), Qt::blue);
    // Empty bytes mean the picture could not be written, and every later comparison would be
    // meaningless.
    ASSERT_FALSE(bytes.isEmpty());
    exec(QStringLiteral("INSERT INTO EMP (emp_id, name_ch, dep_id, style) VALUES ('E01', '张三', 'D01', '计时')"));
    auto *w = open<Temp>();
    search(w);
    // Counts the modal dialogs shown so far, so a double click in browse mode can be shown to open
    // none.
    const int before = modals.shownClasses().size();
    dblClick(w->image);  // browse: no dialog
    EXPECT_EQ(modals.shownClasses().size(), before);
    w->Modify->click();
    // Each double click consumes one queued file answer, so one answer is queued before each of
    // the two clicks.
    choosePicture(path);
    dblClick(w->image);
    choosePicture(path);
    dblClick(w->image_sgn);
    EXPECT_EQ(f(w, "image")->asBytes(), bytes);
    EXPECT_EQ(f(w, "image_sgn")->asBytes(), bytes);
    w->clear_sgn->click();
    EXPECT_TRUE(f(w, "image_sgn")->isNull());
    w->Post->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT image FROM EMP")).toByteArray(), bytes);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT image_sgn FROM EMP")).isNull());
    // The window is back in browse mode after Post, so the clear button must leave the stored
    // photo.
    w->clear_image->click();  // browse: nothing
    EXPECT_FALSE(f(w, "image")->isNull());
}

} // namespace
