/*
 * Records who produced how much of which product, for the dispatch currently shown in a Tpaigong
 * window and one chosen day, and turns the day's new records into a process inspection. Each read
 * of the FACT set goes through date1Change, which keys it by the dispatch number and the date box.
 * When an employee or product is entered, the record's other fields are filled from that window's
 * current header and line, and the quantity is held within the line's shengyu_qty less what the
 * day already holds for the product. The buttons switch between browsing and entry through
 * buttons(), and Button5Click writes the inspection, the dispatch header and the marked records in
 * one WriteSets call.
 */
#include "paigong_fact_unit.h"

#include "paigong_unit.h"

#include <datamodules.h>
#include <find_unit.h>
#include <number_unit.h>
#include <pub_unit.h>
#include <two_unit.h>
#include <db/errors.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/messages.h>

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by Tpaigong::b1Click to the window it opened last; as a QPointer it turns null once that
// window is destroyed.
QPointer<Tpaigong_fact> paigong_fact;

namespace {

// A limit as the range message shows it: the shortest text that reads back the same.
QString numberText(double v) { return QString::number(v, 'g', 15); }

} // namespace

// Builds the FACT set and its lookup fields, the upper grid on the dispatch's lines and the lower
// grid on the records, then routes each button and the date box through Guarded. Code fields get
// existence checks, and emp_id, pds_id and qty get handlers that fill and bound the record.
Tpaigong_fact::Tpaigong_fact(Tpaigong *d, QWidget *owner) : Form(owner), dispatch(d)
{
    setObjectName(QStringLiteral("paigong_fact"));
    setCaption(QStringLiteral("生产管理"));
    // The statement here only gives the set its shape; date1Change later reads the rows of one
    // dispatch and one day.
    fact = new DataSet(this, cache->conn);
    fact->setObjectName(QStringLiteral("fact"));
    fact->setSql(QStringLiteral("select * from FACT"));
    const QList<QPair<const char *, const char *>> labels{
        {"pai_m_id", "派工单号"}, {"ord_m_id", "订单单号"}, {"pai_d_time", "完成日期"}, {"emp_id", "员工代号"},
        {"pds_id", "料品编号"}, {"uni_id", "单位代号"}, {"pro_id", "工序代号"}, {"dep_id", "部门代号"}, {"sort", "顺序"},
        {"qty", "数量"}, {"remark", "备注"}, {"fact_date", "生产时间"}, {"fact_time", "生产时间1"}, {"price", "单价"},
        {"amount", "工资合计"}, {"p_i", "p_i"}};
    for (const auto &l : labels) fact->declareField(QLatin1String(l.first), QString::fromUtf8(l.second));
    for (const char *f : {"qty", "price", "amount"}) fact->declareField(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,##0.00"));
    fact->addLookupField(QStringLiteral("emp_name"), QStringLiteral("emp_id"), cache->emp, QStringLiteral("emp_id"),
                         QStringLiteral("name_ch"))->setDisplayLabel(QStringLiteral("员工姓名"));
    fact->addLookupField(QStringLiteral("pds_name"), QStringLiteral("pds_id"), cache->pds, QStringLiteral("pds_id"),
                         QStringLiteral("pds_name"))->setDisplayLabel(QStringLiteral("料品名称"));
    fact->addLookupField(QStringLiteral("uni_name"), QStringLiteral("uni_id"), cache->uni, QStringLiteral("uni_id"),
                         QStringLiteral("name1"))->setDisplayLabel(QStringLiteral("单位"));
    // The step lookup matches the record's pro_id against the process cache's process_id column,
    // not a column named pro_id.
    fact->addLookupField(QStringLiteral("pro_name"), QStringLiteral("pro_id"), cache->pro, QStringLiteral("process_id"),
                         QStringLiteral("process_name"))->setDisplayLabel(QStringLiteral("工序"));
    fact->addLookupField(QStringLiteral("dep_name"), QStringLiteral("dep_id"), cache->dep, QStringLiteral("dep_id"),
                         QStringLiteral("dep_name"))->setDisplayLabel(QStringLiteral("部门"));

    DataSource1 = new DataSource(this);
    // The grid is bound to the dispatch window's own paigong_d set, so selecting a row here moves
    // that window's current line, and the handlers below read from that line.
    DataSource1->setDataSet(d->paigong_d);
    DataSource2 = new DataSource(this);
    DataSource2->setDataSet(fact);

    // ---- "生产明细资料表": the dispatch's own lines, live
    PageControl1 = new QTabWidget(this);
    auto *page = new QWidget;
    PageControl1->addTab(page, QStringLiteral("生产明细资料表"));
    DBGrid1 = new DbGrid(page);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    // The lines are only shown here, as the dispatch window is where they are changed.
    DBGrid1->setGridReadOnly(true);
    // The inspected and remaining quantities, with magenta titles; shengyu_qty is also the ceiling
    // the quantity check works from.
    DataSetModel::Column passed{QStringLiteral("i_i_p_qty"), QString(), 90};
    passed.titleColor = QColor(Qt::magenta);
    DataSetModel::Column remaining{QStringLiteral("shengyu_qty"), QString(), 90};
    remaining.titleColor = QColor(Qt::magenta);
    DBGrid1->setColumns({{QStringLiteral("pds_id"), QString(), 90}, {QStringLiteral("pds_name"), QString(), 120},
                         {QStringLiteral("uni_name"), QString(), 50}, {QStringLiteral("pur_d_time"), QString(), 80},
                         {QStringLiteral("qty"), QString(), 90}, passed, remaining, {QStringLiteral("pro_name"), QString(), 70},
                         {QStringLiteral("sort"), QString(), 40}, {QStringLiteral("price"), QString(), 60},
                         {QStringLiteral("remark"), QString(), 160}});
    auto *pl = new QVBoxLayout(page);
    pl->setContentsMargins(1, 1, 1, 1);
    pl->addWidget(DBGrid1);

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("日期选择："), this));
    date1 = new QDateEdit(this);
    date1->setObjectName(QStringLiteral("date1"));
    date1->setCalendarPopup(true);
    date1->setMinimumDate(QDate(1950, 1, 1));
    date1->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    dateRow->addWidget(date1);
    dateRow->addStretch(1);

    DBGrid2 = new DbGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(DataSource2);
    DBGrid2->setColumns({{QStringLiteral("emp_id"), QString(), 70, false, true}, {QStringLiteral("emp_name"), QString(), 70, true},
                         {QStringLiteral("pds_id"), QString(), 90, false, true}, {QStringLiteral("pds_name"), QString(), 110, true},
                         {QStringLiteral("uni_name"), QString(), 50, true, true}, {QStringLiteral("pro_name"), QString(), 70, true, true},
                         {QStringLiteral("dep_name"), QString(), 80, true, true}, {QStringLiteral("sort"), QString(), 40},
                         {QStringLiteral("qty"), QString(), 80}, {QStringLiteral("remark"), QString(), 160}});
    // Lets eventFilter catch the Down arrow in the records grid before the grid moves.
    DBGrid2->installEventFilter(this);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    append = button("append", QStringLiteral("&A 新增"));
    modify = button("modify", QStringLiteral("&M 修改"));
    del = button("del", QStringLiteral("&D 删除"));
    save = button("save", QStringLiteral("&S 保存"));
    cancel = button("cancel", QStringLiteral("&C 取消"));
    Button5 = button("Button5", QStringLiteral("检验"));
    quit = button("quit", QStringLiteral("&X 退出"));
    // The window starts in browse state; buttons() swaps these two with append, modify and del.
    save->setEnabled(false);
    cancel->setEnabled(false);
    auto *buttonsColumn = new QVBoxLayout;
    for (QPushButton *b : {append, modify, del, save, cancel, Button5, quit}) buttonsColumn->addWidget(b);
    buttonsColumn->addStretch(1);
    auto *lower = new QHBoxLayout;
    lower->addWidget(DBGrid2, 1);
    lower->addLayout(buttonsColumn);
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl1, 1);
    main->addLayout(dateRow);
    main->addLayout(lower, 1);

    // Each handler runs inside Guarded; a date change rereads the records of the new day.
    connect(date1, &QDateEdit::dateChanged, this, [this] { Guarded([this] { date1Change(); }); });
    connect(append, &QPushButton::clicked, this, [this] { Guarded([this] { appendClick(); }); });
    connect(modify, &QPushButton::clicked, this, [this] { Guarded([this] { modifyClick(); }); });
    connect(del, &QPushButton::clicked, this, [this] { Guarded([this] { delClick(); }); });
    connect(save, &QPushButton::clicked, this, [this] { Guarded([this] { saveClick(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { Guarded([this] { cancelClick(); }); });
    connect(Button5, &QPushButton::clicked, this, [this] { Guarded([this] { Button5Click(); }); });
    connect(quit, &QPushButton::clicked, this, [this] { Guarded([this] { quitClick(); }); });
    connect(DBGrid2, &DbGrid::editButtonClicked, this, [this](Field *c) { Guarded([this, c] { DBGrid2EditButtonClick(c); }); });

    // the codes as they are entered
    const struct { const char *field; const QString &tmpl; const char *message; } codes[] = {
        {"emp_id", key_EMP, "员工代号不存在!"}, {"pds_id", key_PDS, "料品编号不存在!"}, {"uni_id", key_UNI, "单位代号不存在!"},
        {"pro_id", key_PROCESS, "工序代号不存在!"}, {"dep_id", key_DEP, "部门代号不存在!"}};
    for (const auto &c : codes) {
        // The table is local to the constructor and the validator outlives it, so the template and
        // message are copied into the lambda by value.
        const QString tmpl = c.tmpl, message = QString::fromUtf8(c.message);
        fact->declareField(QLatin1String(c.field))->onValidate = [this, tmpl, message](Field *f) { codeValidate(f, tmpl, message); };
    }
    // An employee stamps the record with the dispatch's data, a product fills in its unit, step
    // and price, and a quantity is checked against what remains.
    fact->declareField(QStringLiteral("emp_id"))->onChange = [this](Field *) { factemp_idChange(); };
    fact->declareField(QStringLiteral("pds_id"))->onChange = [this](Field *f) { factpds_idChange(f); };
    fact->declareField(QStringLiteral("qty"))->onValidate = [this](Field *f) { factqtyValidate(f); };

    // the records belong to the dispatch window's current dispatch: they go when it goes
    connect(d, &QObject::destroyed, this, [this] { close(); });
    resize(950, 620);
}

// The header's pur_m_id, or NoKey when the dispatch window is gone, its header set is closed, or
// it has no rows.
QString Tpaigong_fact::dispatchNumber() const
{
    if (!dispatch || !dispatch->paigong_m->active() || dispatch->paigong_m->isEmpty()) return NoKey;
    return dispatch->paigong_m->fieldByName(QStringLiteral("pur_m_id"))->asString();
}

// The date box as the connection writes dates, used with dispatchNumber to key the day's records.
QString Tpaigong_fact::dayText() const { return Connection::dateText(date1->date()); }

// entering is true while a record is being appended or edited. eventFilter checks
// save->isEnabled() after a save, so a save that fails must leave this state unchanged.
void Tpaigong_fact::buttons(bool entering)
{
    for (QPushButton *b : {append, modify, del}) b->setEnabled(!entering);
    for (QPushButton *b : {save, cancel}) b->setEnabled(entering);
}

void Tpaigong_fact::FormActivate()
{
    // every activation starts again on today's records; an entry in progress is dropped
    Guarded([this] {
        {
            // The blocker stops setDate from emitting dateChanged, so the records are read once,
            // by the call below. That call also covers the case where the date was already today
            // and no signal would be sent.
            const QSignalBlocker quiet(date1);
            date1->setDate(Env::today());
        }
        date1Change();
        buttons(false);
    });
}

void Tpaigong_fact::FormClose(CloseAction &action)
{
    // The window is freed when it closes; b1Click builds a new one for every click.
    action = caFree;
}

void Tpaigong_fact::date1Change()
{
    // Every date change, activation, and first use by append, modify or Button5 reads through
    // here.
    OpenSQL(fact, Format(sel_FACT, {dispatchNumber(), dayText()}));
}

// ------------------------------------------------------------------ a record's values

void Tpaigong_fact::codeValidate(Field *f, const QString &keyTemplate, const QString &message)
{
    // Returns quietly when the template's query finds the code; otherwise it shows the field's
    // message and calls Abort.
    if (ExistsSQL(Format(keyTemplate, {f->asString()}))) return;
    MessageDlg(message, MsgType::Warning, mbOK);
    Abort();
}

// Runs when an employee is entered. It sets the dispatch and order numbers, the chosen day at
// midnight, the current time, and the completion date of the dispatch's current line, or null when
// the dispatch has no lines. It does nothing once the dispatch window is gone.
void Tpaigong_fact::factemp_idChange()
{
    if (!dispatch) return;
    auto f = [this](const char *name) { return fact->fieldByName(QLatin1String(name)); };
    DataSet *h = dispatch->paigong_m, *l = dispatch->paigong_d;
    f("pai_m_id")->setAsString(dispatchNumber());
    f("ord_m_id")->setValue(h->fieldByName(QStringLiteral("ord_m_id"))->value());
    f("fact_date")->setAsDateTime(QDateTime(date1->date(), QTime(0, 0)));
    f("fact_time")->setAsDateTime(Env::now());
    f("pai_d_time")->setValue(l->active() && !l->isEmpty() ? l->fieldByName(QStringLiteral("pur_d_time"))->value() : QVariant());
}

// Takes the unit from the product master, the department from the dispatch header, and the step,
// order, price and remark from the dispatch's current line. It then proposes the quantity still
// open. For example, with shengyu_qty 100 and 30 already recorded today for this product, qty
// becomes 70.
void Tpaigong_fact::factpds_idChange(Field *pds)
{
    if (!dispatch) return;
    auto f = [this](const char *name) { return fact->fieldByName(QLatin1String(name)); };
    DataSet *h = dispatch->paigong_m, *l = dispatch->paigong_d;
    auto line = [l](const char *name) { return l->fieldByName(QLatin1String(name)); };
    OpenSQL(m0->pds, Format(sel_PDS, {pds->asString()}));
    f("uni_id")->setValue(m0->pds->fieldByName(QStringLiteral("uni_id"))->value());
    f("pro_id")->setValue(line("pro_id")->value());
    f("dep_id")->setValue(h->fieldByName(QStringLiteral("dep_id"))->value());
    f("sort")->setValue(line("sort")->value());
    f("price")->setValue(line("price")->value());
    // The day's recorded total for this product on this dispatch; an empty result counts as 0.
    OpenSQL(m0->fact, Format(sum_FACT_qty, {dispatchNumber(), dayText(), pds->asString()}));
    // Kept in recorded_ because factqtyValidate measures every later quantity against the same
    // total.
    recorded_ = m0->fact->isEmpty() ? 0 : m0->fact->fieldByName(QStringLiteral("qty"))->asFloat();
    f("qty")->setAsFloat(line("shengyu_qty")->asFloat() - recorded_);
    f("remark")->setValue(line("remark")->value());
}

// The accepted range is 0 to the current line's shengyu_qty less recorded_. A refused quantity
// shows the range and aborts; an accepted one sets amount to qty times price, rounded to 4 places.
void Tpaigong_fact::factqtyValidate(Field *qty)
{
    // what the line has left, less what the day has recorded of the product last entered
    const double left = dispatch && dispatch->paigong_d->active() && !dispatch->paigong_d->isEmpty()
                            ? dispatch->paigong_d->fieldByName(QStringLiteral("shengyu_qty"))->asFloat()
                            : 0;
    // With no dispatch line to read, left is 0 and the limit falls to minus the recorded total.
    const double limit = left - recorded_;
    const double q = qty->asFloat();
    // The tolerance scales with the limit: at a limit of 70 it is 7e-8, so 70.00000005 passes and
    // 70.0001 is refused.
    const double slack = 1e-9 * std::max(1.0, std::abs(limit));
    if (q < 0 || q > limit + slack) {
        ShowMessage(QStringLiteral("您输入的数量超出限定值！！其数量应在 0-") + numberText(limit) + QStringLiteral(" 之间"));
        Abort();
    }
    // Reached only after the range check. For example, qty 70 at price 1.25 gives an amount of
    // 87.5.
    fact->fieldByName(QStringLiteral("amount"))
        ->setAsDecimal((qty->asDecimal() * fact->fieldByName(QStringLiteral("price"))->asDecimal()).rounded(4));
}

// ------------------------------------------------------------------ the buttons

void Tpaigong_fact::appendClick()
{
    // Makes sure the day's records are open before a record is added to them.
    if (!fact->active()) date1Change();
    fact->append();
    buttons(true);
}

void Tpaigong_fact::modifyClick()
{
    if (!fact->active()) date1Change();
    fact->edit();
    buttons(true);
}

void Tpaigong_fact::cancelClick()
{
    // only the record in hand; what it posted before stays pending
    fact->cancel();
    // Back to browse state whatever the cancel left behind.
    buttons(false);
}

void Tpaigong_fact::saveClick()
{
    // With no set open there is nothing to save, and the buttons stay as they are.
    if (!fact->active()) return;
    // Moves the values being typed into the record before the required-field checks read them.
    fact->updateRecord();
    auto f = [this](const char *name) { return fact->fieldByName(QLatin1String(name)); };
    const struct { const char *field; const char *message; } required[] = {
        {"emp_id", "员工代号不能为空！！"}, {"pds_id", "料品编号不能为空！！"}, {"uni_id", "单位不能为空！！"},
        {"pro_id", "工序不能为空！！"}, {"dep_id", "部门不能为空！！"}, {"sort", "顺序不能为空！！"}};
    // The first empty field shows its message and aborts, so save and cancel stay enabled and the
    // entry goes on.
    for (const auto &r : required)
        if (f(r.field)->asString().isEmpty()) {
            ShowMessage(QString::fromUtf8(r.message));
            Abort();
        }
    // Only an exact zero is refused here; negative values are already stopped by factqtyValidate.
    if (f("qty")->asFloat() == 0) {
        ShowMessage(QStringLiteral("数量不能为空！！"));
        Abort();
    }
    // Browse state returns only when the write succeeds; a failed write leaves the record in
    // entry.
    if (WriteSets({fact}, QStringLiteral("主机存档失败 !!"))) buttons(false);
}

void Tpaigong_fact::delClick()
{
    // The confirmation is asked before checking that there is a record to delete.
    if (MessageDlg(QStringLiteral("是否确定要删除这笔资料？"), MsgType::Confirmation, mbYes | mbNo) != mrYes) return;
    if (!fact->active() || fact->isEmpty()) return;
    fact->deleteRecord();
    // After a failed write, cancelBatch is called so the deletion does not stay pending for a
    // later write.
    if (!WriteSets({fact}, QStringLiteral("主机删除失败 !!"))) fact->cancelBatch();
}

void Tpaigong_fact::quitClick() { close(); }

bool Tpaigong_fact::eventFilter(QObject *watched, QEvent *e)
{
    // Only a plain Down arrow in the records grid; every other event goes to Form::eventFilter.
    if (watched == DBGrid2 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Down &&
        static_cast<QKeyEvent *>(e)->modifiers() == Qt::NoModifier) {
        // the Down arrow saves the record in hand and goes on editing; a refused save keeps the cursor
        bool saved = false;
        // saved stays false when saveClick aborts or when its write fails.
        Guarded([this, &saved] {
            saveClick();
            if (save->isEnabled()) return;  // the save failed: its box has been shown
            // After a good save the current record goes back into edit, so entry continues.
            modifyClick();
            saved = true;
        });
        // A refused save consumes the key so the grid stays on the record; a good one lets the
        // grid move down.
        return !saved;
    }
    return Form::eventFilter(watched, e);
}

void Tpaigong_fact::DBGrid2EditButtonClick(Field *column)
{
    // The lookup buttons act only while a record is being entered.
    if (!column || !fact->isEditing()) return;
    // Compared in lower case so the column's field name matches whatever its case.
    const QString name = column->fieldName().toLower();
    if (name == QLatin1String("emp_id")) {
        OpenWindow(QStringLiteral("emp"), fact->fieldByName(QStringLiteral("emp_id")));
    } else if (name == QLatin1String("pds_id")) {
        if (!dispatch) return;
        // The product is chosen from the dispatch's own lines, not the whole product list. After
        // the find, the dispatch's current line supplies pds_id, which runs factpds_idChange on
        // that line.
        ShowFind(dispatch->paigong_d, QStringLiteral("pds_id"), dispatch->right_other, true);
        if (dispatch->paigong_d->active() && !dispatch->paigong_d->isEmpty())
            fact->fieldByName(QStringLiteral("pds_id"))->setValue(dispatch->paigong_d->fieldByName(QStringLiteral("pds_id"))->value());
    } else if (name == QLatin1String("uni_name")) {
        OpenWindow(QStringLiteral("uni"), fact->fieldByName(QStringLiteral("uni_id")));
    } else if (name == QLatin1String("pro_name")) {
        OpenWindow(QStringLiteral("pro"), fact->fieldByName(QStringLiteral("pro_id")));
    } else if (name == QLatin1String("dep_name")) {
        OpenWindow(QStringLiteral("dep"), fact->fieldByName(QStringLiteral("dep_id")));
    }
}

// ------------------------------------------------------------------ to a process inspection

void Tpaigong_fact::Button5Click()
{
    // A conversion needs the dispatch window, since the inspection takes that window's header and
    // lines.
    if (!dispatch) return;
    if (!fact->active()) date1Change();
    fact->checkBrowseMode();
    bool anyNew = false;
    // A record whose p_i is empty counts as new; ConvertToInspection sets p_i to "1" on the ones
    // it takes.
    for (fact->first(); !fact->eof(); fact->next())
        if (fact->fieldByName(QStringLiteral("p_i"))->asString().isEmpty()) anyNew = true;
    // When every record is already marked, there is nothing to inspect and the method stops.
    if (!fact->isEmpty() && !anyNew) {
        MessageDlg(QStringLiteral("表中没有新增数据，没有生产需要转检验！！"), MsgType::Information, mbYes);
        return;
    }
    // With no records at all, the inspection can still be built from the dispatch lines, after the
    // user confirms.
    if (fact->isEmpty() &&
        MessageDlg(QStringLiteral("表中没有数据，请确定此工序不按件计算工资！！确定吗？"), MsgType::Information, mbYes | mbNo) != mrYes)
        return;
    DataSet *h = dispatch->paigong_m;
    // The dispatch header's p_i, the count of inspections made from it, is shown to the number
    // dialog.
    OtherMsg.TransferCount = h->fieldByName(QStringLiteral("p_i"))->asString();
    // nothing to propose: an empty number makes the inspection its own
    OtherMsg.DocKey.clear();
    OtherMsg.AutoNumber = false;
    ShowNumberDialog();
    // Any answer but 'y' leaves everything unwritten.
    if (OtherMsg.NumberConfirmed != QLatin1Char('y')) return;
    const QString failure = QStringLiteral("主机转检验失败 !!");
    QVector<DataSet *> writes;
    bool built = false;
    try {
        // Only a DbError from the building is caught here; anything else ConvertToInspection
        // raises passes on.
        writes = ConvertToInspection();
        built = true;
    } catch (const DbError &) {
        // a read of the building failed: the conversion's own failure, with its reason
        ShowFailure(failure);
    }
    if (built) {
        // The header's p_i count is raised and written in the same WriteSets call as the
        // inspection and the records marked with p_i "1".
        EditNoRights(h);
        Ttwo::RaiseCounter(h->fieldByName(QStringLiteral("p_i")));
        writes << h << fact;
    }
    if (!built || !WriteSets(writes, failure)) {
        // nothing of the failed conversion stays to be written by a later save
        for (DataSet *d : {m1->p_i_m, m1->p_i_d})
            if (d->active()) d->cancelBatch();
        // the day's records as the books hold them; a link that dropped leaves them as read
        if (BooksReachable()) date1Change();
        else if (fact->active()) fact->cancelBatch();
        // The dispatch window rereads its dispatch too, after the header edit.
        dispatch->ReadAgain();
        return;
    }
    MessageDlg(QStringLiteral("转 单 成 功 !!"), MsgType::Information, mbOK);
}

// Appends one inspection header numbered from the dialog, or with the next number for today,
// carrying the dispatch's currency, department, employee and remark. It then builds the lines
// either from the day's unmarked records or, with no records, from the dispatch lines. It returns
// the head and lines for Button5Click to write.
QVector<DataSet *> Tpaigong_fact::ConvertToInspection()
{
    DataSet *head = m1->p_i_m, *lines = m1->p_i_d;
    DataSet *dh = dispatch->paigong_m, *dl = dispatch->paigong_d;
    // Both sets are opened with NoKey so that only the rows appended here are pending in them.
    OpenSQL(head, Format(sel_P_I_M, {NoKey}));
    OpenSQL(lines, Format(sel_P_I_D, {NoKey}));
    // A number typed in the dialog is used as it is; an empty one takes the next number for today.
    const QString number = OtherMsg.TypedNumber.isEmpty() ? NextDocumentNumber(like_P_I_M, Env::today()) : OtherMsg.TypedNumber;
    const QString dispatchKey = dispatchNumber();
    auto h = [head](const char *name) { return head->fieldByName(QLatin1String(name)); };
    head->append();
    h("p_i_m_id")->setAsString(number);
    h("key_man")->setAsString(AppMsg.UserId);
    h("key_date")->setAsDateTime(Env::now());
    h("p_i_m_time")->setAsDateTime(QDateTime(Env::today(), QTime(0, 0)));
    h("glo")->setAsString(QStringLiteral("工序检验"));
    h("pai_m_id")->setAsString(dispatchKey);
    for (const char *name : {"cur_id", "dep_id", "emp_id", "remark"}) h(name)->setValue(dh->fieldByName(QLatin1String(name))->value());
    head->post();

    // the products' locations in one read
    QHash<QString, QVariant> locations;
    // With records, the locations are read for the products in the day's records; without any, for
    // those on the dispatch lines.
    OpenSQL(m0->pds, fact->isEmpty() ? Format(sel_PDS_stk_of_PAIGONG_D, {dispatchKey})
                                     : Format(sel_PDS_stk_of_FACT, {dispatchKey, dayText()}));
    for (m0->pds->first(); !m0->pds->eof(); m0->pds->next())
        locations.insert(m0->pds->fieldByName(QStringLiteral("pds_id"))->asString().toCaseFolded(),
                         m0->pds->fieldByName(QStringLiteral("stk_id"))->value());
    auto stockOf = [&locations](const QString &pds) { return locations.value(pds.trimmed().toCaseFolded()); };
    auto l = [lines](const char *name) { return lines->fieldByName(QLatin1String(name)); };

    // For example, new records A 10, B 5 and A 3 give two lines, A 13 and B 5. A takes the step,
    // order and remark of the 10 record, and records already marked "1" are skipped.
    if (!fact->isEmpty()) {
        // one line per product (codes matched exactly), with the step, order and
        // remark of its first record and the quantities of all its new ones
        struct Inspected { QVariant pds, name, uni, pro, sort, remark; Decimal qty; };
        QVector<Inspected> byProduct;
        QHash<QString, int> index;
        auto r = [this](const char *name) { return fact->fieldByName(QLatin1String(name)); };
        fact->disableControls();
        for (fact->first(); !fact->eof(); fact->next()) {
            if (r("p_i")->asString() == QLatin1String("1")) continue;
            // Each record taken is marked "1" in the set right away; the marks reach the books
            // only through Button5Click's write.
            fact->edit();
            r("p_i")->setAsString(QStringLiteral("1"));
            fact->post();
            const QString product = r("pds_id")->asString();
            // The index matches codes exactly, so "a" and "A" make separate lines even though
            // their stock lookup is the same.
            auto found = index.constFind(product);
            if (found != index.constEnd()) {
                byProduct[*found].qty = byProduct[*found].qty + r("qty")->asDecimal();
                continue;
            }
            index.insert(product, int(byProduct.size()));
            byProduct.append({r("pds_id")->value(), r("pds_name")->value(), r("uni_id")->value(), r("pro_id")->value(),
                              r("sort")->value(), r("remark")->value(), r("qty")->asDecimal()});
        }
        fact->enableControls();
        for (const Inspected &i : byProduct) {
            lines->append();
            l("p_i_m_id")->setAsString(number);
            l("pds_id")->setValue(i.pds);
            l("pds_name")->setValue(i.name);
            l("uni_id")->setValue(i.uni);
            l("pro_id")->setValue(i.pro);
            l("sort")->setValue(i.sort);
            l("remark")->setValue(i.remark);
            l("qty")->setAsDecimal(i.qty);
            // A new inspection starts with the whole quantity to inspect and still remaining, and
            // none done.
            l("p_i_qty")->setAsDecimal(i.qty);
            l("already_qty")->setAsInteger(0);
            l("shengyu_qty")->setAsDecimal(i.qty);
            l("stk_id")->setValue(stockOf(i.pds.toString()));
            lines->post();
        }
        return {head, lines};
    }

    // no records: every dispatch line with something left, at its whole quantity
    auto d = [dl](const char *name) { return dl->fieldByName(QLatin1String(name)); };
    // The bookmark puts the dispatch window back on the line it showed; if the bookmark is no
    // longer valid, the cursor is left where the loop ended.
    const Bookmark at = dl->bookmark();
    dl->disableControls();
    for (dl->first(); !dl->eof(); dl->next()) {
        if (d("shengyu_qty")->asFloat() == 0) continue;
        lines->append();
        l("p_i_m_id")->setAsString(number);
        // Only this path carries the order number onto the lines.
        l("ord_m_id")->setValue(dh->fieldByName(QStringLiteral("ord_m_id"))->value());
        for (const char *name : {"pds_id", "pds_name", "uni_id", "pro_id", "sort", "remark"}) l(name)->setValue(d(name)->value());
        l("qty")->setAsFloat(d("qty")->asFloat());
        l("p_i_qty")->setAsFloat(d("qty")->asFloat());
        l("already_qty")->setAsInteger(0);
        l("shengyu_qty")->setAsFloat(d("qty")->asFloat());
        l("stk_id")->setValue(stockOf(d("pds_id")->asString()));
        lines->post();
    }
    if (dl->bookmarkValid(at)) dl->gotoBookmark(at);
    dl->enableControls();
    return {head, lines};
}
