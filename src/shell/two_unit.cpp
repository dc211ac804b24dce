#include "two_unit.h"
#include "datamodules.h"
#include "find_unit.h"
#include "number_unit.h"
#include "pub_unit.h"
#include "windows.h"

#include <db/errors.h>
#include <sys/env.h>
#include <ui/application.h>
#include <ui/messages.h>
#include <QApplication>
#include <QTabBar>
#include <QStatusBar>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

QPointer<Tnumber> number;

Ttwo::Ttwo(QWidget *owner) : Tone(owner)
{
    setCaption(QStringLiteral("多笔资料"));
    DS1 = new DataSource(this);
    DS1->setObjectName(QStringLiteral("DS1"));

    // upper edit pages inside the edit area, and the right-hand buttons
    pan_main = new QWidget(Panel);
    pan_main->setObjectName(QStringLiteral("pan_main"));
    pgc_main = new QTabWidget(pan_main);
    pgc_main->setObjectName(QStringLiteral("pgc_main"));
    tbl_main_1 = new QWidget;
    tbl_main_1->setObjectName(QStringLiteral("tbl_main_1"));
    pgc_main->addTab(tbl_main_1, QStringLiteral("基本资料"));
    pgc_main->tabBar()->setFocusPolicy(Qt::ClickFocus);
    pan_main_1 = new QWidget(tbl_main_1);
    pan_main_1->setObjectName(QStringLiteral("pan_main_1"));
    auto *tl = new QVBoxLayout(tbl_main_1);
    tl->setContentsMargins(2, 2, 2, 2);
    tl->addWidget(pan_main_1);
    auto *ml = new QVBoxLayout(pan_main);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(pgc_main);

    Panel3 = new QWidget(Panel);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(56);
    pan_post = new QWidget(Panel3);
    pan_post->setObjectName(QStringLiteral("pan_post"));
    pan_tran = new QWidget(Panel3);
    pan_tran->setObjectName(QStringLiteral("pan_tran"));
    auto button = [](QWidget *parent, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setFixedWidth(50);
        return b;
    };
    post_b = button(pan_post, "post_b", QStringLiteral("核准"));
    post_o = button(pan_post, "post_o", QStringLiteral("取消"));
    post_o->setEnabled(false);
    auto *pl = new QVBoxLayout(pan_post);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(post_b);
    pl->addWidget(post_o);
    b1 = button(pan_tran, "b1", QString());
    b2 = button(pan_tran, "b2", QString());
    b3 = button(pan_tran, "b3", QString());
    b4 = button(pan_tran, "b4", QString());
    auto *trl = new QVBoxLayout(pan_tran);
    trl->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {b1, b2, b3, b4}) {
        b->setEnabled(false);
        b->setFocusPolicy(Qt::NoFocus);
        trl->addWidget(b);
    }
    auto *p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(2, 2, 2, 2);
    p3->addWidget(pan_post);
    p3->addStretch(1);
    p3->addWidget(pan_tran);
    auto *pal = new QHBoxLayout(Panel);
    pal->setContentsMargins(0, 0, 0, 0);
    pal->addWidget(pan_main, 1);
    pal->addWidget(Panel3);

    connect(post_b, &QPushButton::clicked, this, [this] { Guarded([this] { post_bClick(); }); });
    connect(post_o, &QPushButton::clicked, this, [this] { Guarded([this] { post_oClick(); }); });
    connect(b1, &QPushButton::clicked, this, [this] { Guarded([this] { b1Click(); }); });
    connect(b2, &QPushButton::clicked, this, [this] { Guarded([this] { b2Click(); }); });
    connect(b3, &QPushButton::clicked, this, [this] { Guarded([this] { b3Click(); }); });
    connect(b4, &QPushButton::clicked, this, [this] { Guarded([this] { b4Click(); }); });

    // lower pages with the grid
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl->addTab(TabSheet1, QStringLiteral("明细资料"));
    // from the last box of the header Enter and Tab go straight on to the lines
    PageControl->tabBar()->setFocusPolicy(Qt::ClickFocus);
    DBGridExt = new DbGrid(TabSheet1);
    DBGridExt->setObjectName(QStringLiteral("DBGridExt"));
    DBGridExt->setDataSource(DS1);
    auto *gl = new QVBoxLayout(TabSheet1);
    gl->setContentsMargins(1, 1, 1, 1);
    gl->addWidget(DBGridExt);
    auto *p1l = new QVBoxLayout(Panel1);
    p1l->setContentsMargins(0, 0, 0, 0);
    p1l->addWidget(PageControl);
    connect(DBGridExt, &DbGrid::titleClicked, this, [this](Field *f) { DBGridExtTitleClick(f); });

    // the search button drops down its detail search
    PopupMenu = new QMenu(this);
    search_d = PopupMenu->addAction(QStringLiteral("明细查询"));
    search_d->setObjectName(QStringLiteral("search_d"));
    connect(search_d, &QAction::triggered, this, [this] { Guarded([this] { search_dClick(); }); });
    Search->setText(QStringLiteral("查询"));
    Search->setMenu(PopupMenu);
    Search->setPopupMode(QToolButton::MenuButtonPopup);
    bindKey(search_d, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), Search);
    bindKey(post_b, QKeySequence(Qt::Key_F9));
    bindKey(post_o, QKeySequence(Qt::SHIFT | Qt::Key_F9));

    // the audit line
    Panel6 = new QWidget(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto *al = new QHBoxLayout(Panel6);
    al->setContentsMargins(4, 2, 4, 2);
    auto audit = [this, al](const char *lname, const QString &caption, const char *field, QLabel *&label, DbEdit *&edit) {
        label = new QLabel(caption, Panel6);
        label->setObjectName(QLatin1String(lname));
        edit = new DbEdit(Panel6);
        edit->setObjectName(QLatin1String(field));
        edit->setReadOnlyField(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->bind(DS, QLatin1String(field));
        al->addWidget(label);
        al->addWidget(edit, 1);
    };
    audit("lkey_man", QStringLiteral("输入者名"), "key_man", lkey_man, key_man);
    audit("lkey_date", QStringLiteral("输入时间"), "key_date", lkey_date, key_date);
    audit("lpost_man", QStringLiteral("核准者名"), "post_man", lpost_man, post_man);
    audit("lpost_date", QStringLiteral("核准时间"), "post_date", lpost_date, post_date);

    // the status bar's seventh panel: the record position
    Panels[5]->setMinimumWidth(184);
    auto *pos = new QLabel(StatusBar);
    pos->setMinimumWidth(60);
    pos->setAlignment(Qt::AlignCenter);
    pos->setFrameShape(QFrame::Panel);
    pos->setFrameShadow(QFrame::Sunken);
    StatusBar->addWidget(pos);
    Panels.append(pos);
    connect(DS, &DataSource::dataChanged, this, [this] { DSDataChange(); });

    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->setStretchFactor(Panel, 0);
    layout->insertWidget(2, Panel1, 1);
    layout->insertWidget(3, Panel6);
    resize(689, 425);
}

void Ttwo::FormCreate()
{
    // the user's rights for this function; only an exact "Y" grants
    if (LocateAgain(cache->pas_d, QStringLiteral("pas_m_id;fun_id"), QVariantList{AppMsg.UserId, FunCode})) {
        auto yes = [](const char *col) { return cache->pas_d->fieldByName(QLatin1String(col))->asString() == QLatin1String("Y"); };
        right_a = yes("a");
        right_m = yes("m");
        right_d = yes("d");
        right_p = yes("p");
        right_f = yes("f");
        right_agree = yes("agree");
        right_cost = yes("cost");
        right_prc = yes("prc");
        right_other = yes("other");
        right_cancel = yes("cancel");
        right_share = yes("share");
    }
    Add->setEnabled(right_a);
    copy->setEnabled(false);
    Modify->setEnabled(false);
    Search->setEnabled(right_f);
    search_d->setVisible(right_f);
    for (QToolButton *b : {Delete, Print, first, prior, next, last}) b->setEnabled(false);
    Tone::FormCreate();
    post_b->setEnabled(false);
    post_o->setEnabled(false);
    conversionButtons(false);
    pgc_main->setCurrentWidget(tbl_main_1);
    PageControl->setCurrentWidget(TabSheet1);
    for (QPushButton *b : {b1, b2, b3, b4})
        if (b->text().isEmpty()) b->hide();
    // a stale copy can neither approve, withdraw nor change an approved record unseen
    for (DataSet *d : {doc.header, doc.lines})
        if (d) d->setRowGuard(QStringLiteral("post"), QStringLiteral("1"));
}

bool Ttwo::RightNow(const QString &column) const
{
    DataSet q(nullptr, cache->conn);
    q.setLockType(LockType::Optimistic);
    q.setSql(Format(sel_PAS_D_now, {AppMsg.UserId, FunCode}));
    q.open();
    // only an exact "Y" grants, as when the window opened
    return !q.isEmpty() && q.fieldByName(column)->asString() == QLatin1String("Y");
}

void Ttwo::CheckRightNow(const QString &column, const QString &failure)
{
    if (RightNow(column)) return;
    const QString what = column == QLatin1String("a")       ? QStringLiteral("新增")
                         : column == QLatin1String("m")     ? QStringLiteral("修改")
                         : column == QLatin1String("d")     ? QStringLiteral("删除")
                         : column == QLatin1String("agree") ? QStringLiteral("核准")
                                                            : QStringLiteral("取消");
    MessageDlg(failure + QStringLiteral("\n您已经没有这项功能的“") + what + QStringLiteral("”权限（权限已被收回，或使用者已被删除）"),
               MsgType::Error, mbOK);
    Abort();
}

void Ttwo::OperationStep(const QString &failure, const std::function<void()> &step, bool readAgain)
{
    // a read that failed may have closed the document: it is read again by its number
    DataSet *h = doc.header;
    const QString key = h && h->active() && !h->isEmpty() ? h->fieldByName(doc.keyField)->asString() : QString();
    try {
        step();
    } catch (const DbError &) {
        ShowFailure(failure);
        if (readAgain) ReadAgain({}, key);
        Abort();
    }
}

void Ttwo::ReadAfter(const std::function<void()> &step)
{
    try {
        step();
    } catch (const DbError &) {
        ShowFailure(QStringLiteral("主机读取失败 !!"));
    }
}

bool Ttwo::editAllowed(const DataSet *) const
{
    return OtherMsg.InternalEdit || entering();
}

void Ttwo::conversionButtons(bool enabled)
{
    for (QPushButton *b : {b1, b2, b3, b4}) b->setEnabled(enabled);
}

void Ttwo::UpdateButtons()
{
    refreshLockPanels();
    DataSet *q = DS->dataSet();
    if (!q || !q->active()) return;
    if (q->recordCount() == 0) {
        Add->setEnabled(right_a);
        copy->setEnabled(false);
        for (QToolButton *b : {Modify, Delete, Print, first, prior, next, last, Cancel, Post}) b->setEnabled(false);
        Search->setEnabled(right_f);
        search_d->setVisible(right_f);
        Exit->setEnabled(true);
        post_b->setEnabled(false);
        post_o->setEnabled(false);
        conversionButtons(false);
        pgc_main->setCurrentWidget(tbl_main_1);
        PageControl->setCurrentWidget(TabSheet1);
        return;
    }
    Add->setEnabled(right_a);
    copy->setEnabled(right_a);
    Search->setEnabled(right_f);
    search_d->setVisible(right_f);
    for (QToolButton *b : {first, prior, next, last}) b->setEnabled(right_f);
    Field *post = q->findField(QStringLiteral("post"));
    if (!post) {
        Modify->setEnabled(right_m);
        Delete->setEnabled(right_d);
        Print->setEnabled(right_p);
        return;
    }
    if (post->asString() == QLatin1String("1")) {
        Modify->setEnabled(false);
        Delete->setEnabled(false);
        Print->setEnabled(right_p);
        post_b->setEnabled(false);
        post_o->setEnabled(right_cancel);
        conversionButtons(true);
    } else {
        Modify->setEnabled(right_m);
        Delete->setEnabled(right_d);
        Print->setEnabled(false);
        post_b->setEnabled(right_agree);
        post_o->setEnabled(false);
        conversionButtons(false);
    }
}

void Ttwo::AddClick()
{
    Tone::AddClick();
    post_b->setEnabled(false);
    post_o->setEnabled(false);
    conversionButtons(false);
    PageControl->setCurrentWidget(TabSheet1);
    pgc_main->setCurrentWidget(tbl_main_1);
}

void Ttwo::copyClick()
{
    Tone::copyClick();
    post_b->setEnabled(false);
    post_o->setEnabled(false);
    conversionButtons(false);
    PageControl->setCurrentWidget(TabSheet1);
}

void Ttwo::ModifyClick()
{
    Tone::ModifyClick();
    post_b->setEnabled(false);
    post_o->setEnabled(false);
    conversionButtons(false);
}

void Ttwo::search_dClick()
{
    setMode(QStringLiteral("n"));
    post_b->setEnabled(false);
    post_o->setEnabled(false);
    conversionButtons(false);
    PageControl->setCurrentWidget(TabSheet1);
}

void Ttwo::CancelClick()
{
    Tone::CancelClick();
    UpdateButtons();
    setStatus(6, QString());
}

void Ttwo::PostClick()
{
    readAgainOnCancel_ = false;
    Tone::PostClick();
    setStatus(6, QString());
}

void Ttwo::SaveRefused()
{
    // another workstation may have changed or removed the stored record meanwhile (the
    // refusal says so, or a lock or a lost server hid it): the figures the window read
    // are not to be shown again as stored
    if (mode == QLatin1String("m")) readAgainOnCancel_ = true;
}

void Ttwo::SearchClick()
{
    Tone::SearchClick();
    UpdateButtons();
}

void ShowNumberDialog()
{
    number = new Tnumber(nullptr);
    number->create();
    number->showModal();
    delete number.data();
}

void Ttwo::b1Click()
{
    DataSet *q = DS->dataSet();
    // the master key is the header's first field
    OtherMsg.DocKey = q && q->active() && q->fieldCount() > 0 ? q->field(0)->asString() : QString();
    ShowNumberDialog();
}
void Ttwo::b2Click() { Ttwo::b1Click(); }
void Ttwo::b3Click() { Ttwo::b1Click(); }
void Ttwo::b4Click() { Ttwo::b1Click(); }

void Ttwo::FormKeyDown(int &key, Qt::KeyboardModifiers mods)
{
    // inside a grid Enter and the arrows stay with the grid, also while a cell is
    // being typed (its editor sits on the grid's viewport)
    QObject *target = keyTarget() ? keyTarget() : QApplication::focusWidget();
    for (QObject *o = target; o && o != this; o = o->parent())
        if (qobject_cast<QAbstractItemView *>(o)) return;
    Tone::FormKeyDown(key, mods);
}

void Ttwo::DBGridExtTitleClick(Field *field)
{
    SortByTitle(DS1->dataSet(), field);
}

void Ttwo::DSDataChange()
{
    DataSet *ds = DS->dataSet();
    if (ds && ds->active()) setStatus(6, QString::number(ds->recNo()) + QStringLiteral("/") + QString::number(ds->recordCount()));
}

// ------------------------------------------------------------------ document frames

void Ttwo::HeaderScrolled()
{
    if (!doc.header || !doc.lines) return;
    ReloadLines();
    UpdateButtons();
}

void Ttwo::ReloadLines()
{
    if (!doc.header || !doc.lines) return;
    const QString key = doc.header->active() && !doc.header->isEmpty() ? doc.header->fieldByName(doc.keyField)->asString() : QString();
    OtherMsg.SqlText = Format(doc.linesTemplate, {key});
    OpenSQL(doc.lines, OtherMsg.SqlText);
}

void Ttwo::WithoutScroll(const std::function<void()> &step)
{
    DataSet::Event saved = doc.header->afterScroll;
    doc.header->afterScroll = nullptr;
    try {
        step();
    } catch (...) {
        doc.header->afterScroll = saved;
        throw;
    }
    doc.header->afterScroll = saved;
}

void Ttwo::DocAdd()
{
    if (doc.lines) doc.lines->close();
    doc.header->close();
    OtherMsg.SqlText = Format(doc.headerTemplate, {NoKey});
    OpenSQL(doc.header, OtherMsg.SqlText);
    doc.header->insert();
    Ttwo::AddClick();
}

void Ttwo::DocModify()
{
    EditNoRights(doc.header);
    Ttwo::ModifyClick();
    if (doc.lines && doc.lines->active() && !doc.lines->isEmpty()) EditNoRights(doc.lines);
}

bool Ttwo::DocDelete()
{
    if (MessageDlg(doc.deleteQuestion, MsgType::Confirmation, mbYes | mbNo) != mrYes) return false;
    OperationStep(doc.deleteFailure, [this] { CheckRightNow(QStringLiteral("d"), doc.deleteFailure); });
    bool ok = true;
    const QString deletedKey = doc.header->fieldByName(doc.keyField)->asString();
    const auto failed = [&] {
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        if (doc.deleteFailureCancelsLines && doc.lines) doc.lines->cancelBatch();
        doc.header->cancelBatch();
        ShowFailure(doc.deleteFailure);
        ok = false;
    };
    WithoutScroll([&] {
        try {
            // its before-delete takes the loaded lines along, and may write (a failure there
            // is the delete's failure too)
            doc.header->deleteRecord();
            cache->conn->beginTrans();
            if (!doc.deleteLinesFirst) doc.header->updateBatch();
            if (doc.lines && doc.lines->active()) doc.lines->updateBatch();
            for (DataSet *d : doc.moreLines)
                if (d->active()) d->updateBatch();
            if (!doc.deleteStatement.isEmpty()) cache->conn->execute(Format(doc.deleteStatement, {deletedKey}));
            if (doc.deleteLinesFirst) doc.header->updateBatch();
            cache->conn->commitTrans();
            UpdateButtons();
            Tone::DeleteClick();
        } catch (const SilentAbort &) {
            if (cache->conn->inTransaction()) {
                failed();
            } else {
                // refused before anything was written: the lines it took along come back
                for (DataSet *d : doc.moreLines) d->cancelBatch();
                if (doc.lines) doc.lines->cancelBatch();
                doc.header->cancelBatch();
                throw;
            }
        } catch (...) {
            failed();
        }
    });
    if (!ok && !BooksReachable()) {
        // the link went with the failure: the lines the delete took along come back as read
        for (DataSet *d : doc.moreLines)
            if (d->active()) d->cancelBatch();
        if (doc.lines && doc.lines->active()) doc.lines->cancelBatch();
        UpdateButtons();
        return ok;
    }
    // the lines of the header now current are read again
    if (doc.header->afterScroll) ReadAfter([this] { doc.header->afterScroll(doc.header); });
    return ok;
}

void Ttwo::DocSearch()
{
    const bool readByScroll = scrollReadsLines && doc.header->afterScroll;
    WithoutScroll([&] {
        ShowFind(doc.header, doc.keyField, right_other, true);
        if (doc.header->active()) {
            if (!readByScroll) HeaderScrolled();
            UpdateButtons();
            Ttwo::SearchClick();
        }
    });
    if (doc.header->afterScroll) doc.header->afterScroll(doc.header);
}

void Ttwo::DocCancel()
{
    QVector<DataSet *> order;
    if (doc.headerFirstOnCancel) order = {doc.header, doc.lines};
    else order = {doc.lines, doc.header};
    for (DataSet *d : doc.moreLines) order.prepend(d);
    for (DataSet *d : order)
        if (d && d->active()) d->cancelBatch();
    // after a refused save the copy as read may no longer be what the books hold
    if (std::exchange(readAgainOnCancel_, false)) ReadAgain();
    Ttwo::CancelClick();
}

QString Ttwo::NewNumber() const
{
    QDate date = doc.header->fieldByName(doc.dateField)->asDateTime().date();
    if (!date.isValid()) date = Env::today();
    return NextDocumentNumber(doc.numberTemplate, date);
}

bool Ttwo::DocSave(const std::function<void()> &checks)
{
    Field *key = doc.header->fieldByName(doc.keyField);
    bool drawn = false;
    OperationStep(doc.saveFailure, [&] {
        if (doc.lines && doc.lines->isEditing()) doc.lines->updateRecord();
        if (checks) checks();  // a failed check has shown its box and stops here
        CheckRightNow(mode == QLatin1String("m") ? QStringLiteral("m") : QStringLiteral("a"), doc.saveFailure);
        // the typed text reaches its fields now, so a refused code stops here with its own box
        if (doc.header->isEditing()) doc.header->updateRecord();
        EditNoRights(doc.header);
        doc.header->fieldByName(QStringLiteral("key_man"))->setAsString(AppMsg.UserId);
        doc.header->fieldByName(QStringLiteral("key_date"))->setAsDateTime(Env::now());
        drawn = key->asString().isEmpty();
        if (drawn) key->setAsString(NewNumber());
        LinesTakeTheKey();
    });
    try {
        cache->conn->beginTrans();
        doc.header->updateBatch();
        // a set a failed read closed holds nothing to write
        if (doc.lines && doc.lines->active()) doc.lines->updateBatch();
        for (DataSet *d : doc.moreLines)
            if (d->active()) d->updateBatch();
        if (doc.saveAlso) doc.saveAlso();
        cache->conn->commitTrans();
    } catch (...) {
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        const std::exception_ptr failure = std::current_exception();
        if (drawn && failureOf(failure) == DbFailure::Duplicate) {
            // another workstation stored a document under the number this save drew:
            // the clerk's input stays, and the number is drawn again by the next save
            const QString taken = key->asString();
            EditNoRights(doc.header);
            key->clear();
            MessageDlg(doc.saveFailure + QStringLiteral("\n单号 ") + taken +
                           QStringLiteral(" 刚被其他工作站使用，请再按一次存档，将改用下一个单号。"),
                       MsgType::Error, mbOK);
            return false;
        }
        SaveRefused();
        ShowFailure(doc.saveFailure);
        return false;
    }
    UpdateButtons();
    Ttwo::PostClick();
    return true;
}

void Ttwo::LinesTakeTheKey()
{
    // a line entered after a typed number without the product that carries the number
    // along (a quantity or a price only) would be saved belonging to no document
    DataSet *l = doc.lines;
    Field *lineKey = l && l->active() ? l->findField(doc.keyField) : nullptr;
    if (!lineKey || l->isEmpty()) return;
    l->checkBrowseMode();
    // read without moving the cursor: a move re-reads what hangs on a line
    QVector<int> without;
    for (int r = 0; r < l->displayRowCount(); ++r) {
        const QVariant v = l->displayValue(r, lineKey);
        if (!v.isValid() || v.isNull() || v.toString().isEmpty()) without.append(r);
    }
    if (without.isEmpty()) return;
    const QVariant number = doc.header->fieldByName(doc.keyField)->value();
    const int at = l->displayCurrentRow();
    l->disableControls();
    try {
        for (int r : std::as_const(without)) {
            l->gotoDisplayRow(r);
            EditNoRights(l);
            lineKey->setValue(number);
            l->post();
        }
        if (at >= 0) l->gotoDisplayRow(at);
    } catch (...) {
        l->enableControls();
        throw;
    }
    l->enableControls();
}

bool Ttwo::DocApprove(bool approve, const std::function<void()> &postings)
{
    const QString failure = approve ? doc.approveFailure : doc.withdrawFailure;
    OperationStep(failure, [&] { CheckRightNow(approve ? QStringLiteral("agree") : QStringLiteral("cancel"), failure); });
    EditNoRights(doc.header);
    doc.header->fieldByName(QStringLiteral("post"))->setAsString(approve ? QStringLiteral("1") : QStringLiteral("0"));
    doc.header->fieldByName(QStringLiteral("post_man"))->setAsString(AppMsg.UserId);
    doc.header->fieldByName(QStringLiteral("post_date"))->setAsDateTime(Env::now());
    try {
        cache->conn->beginTrans();
        if (postings) postings();
        doc.header->updateBatch();
        cache->conn->commitTrans();
    } catch (...) {
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        ShowFailure(failure);
        // what the rollback undid must not stay pending for a later save to write
        ReadAgain();
        return false;
    }
    UpdateButtons();
    return true;
}

QString Ttwo::TargetNumber(const QString &numberTemplate) const
{
    if (!OtherMsg.TypedNumber.isEmpty()) return OtherMsg.TypedNumber;
    return NextDocumentNumber(numberTemplate, Env::today());
}

void Ttwo::RaiseCounter(Field *counter, int width)
{
    const QString now = counter->asString().trimmed();
    const QString raised = now.isEmpty() ? QStringLiteral("1") : QString::number(now.toInt() + 1);
    // A text counter keeps the first characters its column (or a narrower width the
    // document gives) holds: "9" + 1 in one character is the "1" of "10". Cut before it
    // is assigned: the column refuses a text wider than itself, and a conversion would
    // fail for good once the count outgrew it.
    int keep = width;
    const bool text = counter->dataType() == FieldType::String || counter->dataType() == FieldType::FixedString;
    if (text && counter->size() > 0 && (keep <= 0 || keep > counter->size())) keep = counter->size();
    counter->setAsString(keep > 0 ? raised.left(keep) : raised);
}

bool Ttwo::ConvertCommit(const QVector<DataSet *> &writes, const QString &failureText,
                         const std::function<void()> &writeAlso, bool sayDone, bool numberDrawn)
{
    try {
        cache->conn->beginTrans();
        for (DataSet *d : writes) d->updateBatch();
        if (writeAlso) writeAlso();
        cache->conn->commitTrans();
    } catch (...) {
        if (cache->conn->inTransaction()) cache->conn->rollbackTrans();
        // a number drawn here and stored meanwhile by another workstation: the next run draws the next
        if (numberDrawn && failureOf(std::current_exception()) == DbFailure::Duplicate)
            MessageDlg(failureText + QStringLiteral("\n单号刚被其他工作站使用，请再转一次，将改用下一个单号。"), MsgType::Error, mbOK);
        else
            ShowFailure(failureText);
        return false;
    }
    if (sayDone) MessageDlg(QStringLiteral("转 单 成 功 !!"), MsgType::Information, mbOK);
    return true;
}

void Ttwo::ReadAgain(const QVector<DataSet *> &also, const QString &key)
{
    for (DataSet *d : also)
        if (d && d != doc.header && d->active()) d->cancelBatch();
    for (DataSet *d : doc.moreLines)
        if (d->active()) d->cancelBatch();
    if (doc.lines && doc.lines->active()) doc.lines->cancelBatch();
    DataSet *h = doc.header;
    if (!h->active() && key.isEmpty()) return;
    if (h->active()) h->cancelBatch();
    // a failure that took the link to the server with it leaves nothing to read: the
    // document stays as it was read, which is what the books hold after the rollback
    if (!BooksReachable()) {
        if (!h->active()) {
            // a read that failed closed the document: nothing is left to act on until it is found again
            for (QToolButton *b : {Modify, Delete, Print, Post, Cancel}) b->setEnabled(false);
            post_b->setEnabled(false);
            post_o->setEnabled(false);
            conversionButtons(false);
        }
        UpdateButtons();
        return;
    }
    const QString current = h->active() && !h->isEmpty() ? h->fieldByName(doc.keyField)->asString() : key;
    WithoutScroll([&] {
        // the same selection again; a document it does not hold (a new one, or one a failed
        // read closed) is read by its key
        if (h->active()) h->requery();
        if (!current.isEmpty() && (!h->active() || !h->locate(doc.keyField, current)))
            OpenSQL(h, Format(doc.headerTemplate, {current}));
    });
    if (h->afterScroll) h->afterScroll(h);
    else UpdateButtons();
}
