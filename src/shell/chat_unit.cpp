#include "chat_unit.h"
#include "datamodules.h"
#include "gbk_text.h"
#include "pub_unit.h"

#include <db/datasource.h>
#include <sys/env.h>
#include <ui/dbcontrols.h>
#include <ui/form.h>
#include <ui/messages.h>

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMovie>
#include <QNetworkDatagram>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

namespace {

const QString Everybody = QStringLiteral("大家");
const QString Online = QStringLiteral("上线");
const QString Offline = QStringLiteral("下线");

// A received line is one line of the message box: no control character may break
// it up or move the cursor.
QString oneLine(const QString &text)
{
    QString s = text;
    for (QChar &c : s) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029) c = QLatin1Char(' ');
    }
    return s;
}

} // namespace

// ------------------------------------------------------------------ notice animation

NoticeMovie::NoticeMovie(QWidget *parent) : QWidget(parent), timer_(new QTimer(this))
{
    timer_->setInterval(120);
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % 16;
        update();
    });
}

bool NoticeMovie::load(const QString &file)
{
    delete movie_;
    movie_ = nullptr;
    auto *m = new QMovie(file, QByteArray(), this);
    if (!m->isValid()) {
        delete m;
        return false;
    }
    movie_ = m;
    movie_->setCacheMode(QMovie::CacheAll);
    connect(movie_, &QMovie::frameChanged, this, [this] { update(); });
    return true;
}

void NoticeMovie::play()
{
    if (movie_) movie_->start();
    else timer_->start();
}

void NoticeMovie::stop()
{
    if (movie_) movie_->stop();
    timer_->stop();
}

bool NoticeMovie::playing() const { return movie_ ? movie_->state() == QMovie::Running : timer_->isActive(); }

void NoticeMovie::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (movie_) {
        const QPixmap px = movie_->currentPixmap();
        p.drawPixmap((width() - px.width()) / 2, (height() - px.height()) / 2, px);
        return;
    }
    // an envelope that rocks, and its caption blinking
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(255, 250, 220));
    const double swing = (frame_ < 8 ? frame_ : 16 - frame_) - 4;
    p.save();
    p.translate(22, height() / 2.0);
    p.rotate(swing * 3);
    const QRectF env(-14, -9, 28, 18);
    p.setPen(QPen(QColor(160, 60, 0), 1.5));
    p.setBrush(QColor(255, 200, 80));
    p.drawRect(env);
    p.drawPolyline(QPolygonF({env.topLeft(), QPointF(0, 2), env.topRight()}));
    p.restore();
    p.setPen(frame_ % 8 < 5 ? QColor(200, 0, 0) : QColor(120, 0, 0));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(44, 0, width() - 46, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("您有新消息!"));
}

// ------------------------------------------------------------------ the chat panel

Tchat::Tchat(QWidget *host) : QFrame(host)
{
    setObjectName(QStringLiteral("Panel1"));
    setFixedWidth(PanelWidth);
    setFrameShape(QFrame::StyledPanel);

    Label1 = new QLabel(QStringLiteral("QuorvexERP即时通讯"), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    StaticText1 = new QLabel(QStringLiteral(" x "), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setFrameShape(QFrame::Box);
    StaticText1->setCursor(Qt::PointingHandCursor);
    StaticText1->setToolTip(QStringLiteral("关闭"));
    StaticText1->installEventFilter(this);
    Label2 = new QLabel(QStringLiteral("人员在线状态表："), this);

    chat = new DataSet(this, cache->conn);
    chat->setObjectName(QStringLiteral("chat"));
    chat->setLockType(LockType::Optimistic);
    DataSource1 = new DataSource(this, chat);
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setColumns({{QStringLiteral("username"), QStringLiteral("名称"), 64, true},
                         {QStringLiteral("computer"), QStringLiteral("计算机名"), 64, true},
                         {QStringLiteral("login"), QStringLiteral("状态"), 36, true}});
    DBGrid1->setGridReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    // The grid rebuilds its rows whenever the list moves, which swallows its own
    // click signal; a release over a row is the click, handled once the grid is done.
    DBGrid1->viewport()->installEventFilter(this);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMaximumBlockCount(MaxLines);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });

    Label3 = new QLabel(QStringLiteral("请输入信息，按回车键发送："), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(MaxTyped);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        QChar key(13);
        Edit1KeyPress(key);
    });
    BitBtn1 = new QPushButton(QStringLiteral("发 送"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    BitBtn2 = new QPushButton(QStringLiteral("清 空"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(3);
    auto *head = new QHBoxLayout;
    head->setSpacing(2);
    head->addWidget(Label1, 1);
    head->addWidget(StaticText1);
    l->addLayout(head);
    l->addWidget(Label2);
    l->addWidget(DBGrid1, 2);
    l->addWidget(Memo1, 3);
    l->addWidget(Label3);
    l->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    l->addLayout(buttons);

    Panel5 = new QFrame(host);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::Box);
    Panel5->resize(150, 35);
    swf = new NoticeMovie(Panel5);
    swf->setGeometry(1, 1, 148, 33);
    Panel5->hide();
    notice_ = Panel5;

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    lookups_ = new QThreadPool(this);
    lookups_->setMaxThreadCount(4);

    NMUDP1 = new QUdpSocket(this);
    NMUDP1->setObjectName(QStringLiteral("NMUDP1"));
    // shared, so a workstation's program and a second one on the same computer (a
    // terminal server, a test run) can each listen on their own address
    if (!NMUDP1->bind(Env::chatBindAddress(), Port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        qWarning("chat: cannot listen on port %d: %s", Port, qPrintable(NMUDP1->errorString()));
    connect(NMUDP1, &QUdpSocket::readyRead, this, [this] { NMUDP1DataReceived(); });
}

Tchat::~Tchat()
{
    // the panel's controls may still signal as they go, with the notice and lookups gone
    DisconnectChildren(this);
    // lookups still running report to this panel: they finish before it goes
    lookups_->clear();
    lookups_->waitForDone();
    // the notice lives on the host, which may outlive the panel
    delete notice_.data();
}

bool Tchat::listening() const { return NMUDP1->state() == QAbstractSocket::BoundState; }

QStringList Tchat::lines() const
{
    const QString all = Memo1->toPlainText();
    return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
}

bool Tchat::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        if (watched == StaticText1) {
            StaticText1Click();
            return true;
        }
        if (watched == DBGrid1->viewport() && DBGrid1->indexAt(static_cast<QMouseEvent *>(e)->position().toPoint()).isValid())
            QMetaObject::invokeMethod(this, [this] { DBGrid1CellClick(); }, Qt::QueuedConnection);
    }
    return QFrame::eventFilter(watched, e);
}

void Tchat::ChatLogin()
{
    ComputerName = Env::computerName().left(128);
    const QString mine = Format(sel_CHAT_of_computer, {ComputerName});
    OpenSQL(chat, mine);
    if (chat->isEmpty())
        cache->conn->execute(Format(ins_CHAT_online,
                                    {ComputerName, ComputerName}));
    else
        cache->conn->execute(Format(upd_CHAT_online, {ComputerName}));
    OpenSQL(chat, mine);
    OwnName = chat->fieldByName(QStringLiteral("username"))->asString().trimmed();
    Prefix = QStringLiteral("[") + OwnName + QStringLiteral("] ") + QStringLiteral("对 [大家] 说:");
    ChatAvailable = true;
    Refresh = 0;
    chat->setSort(QStringLiteral("login ASC"));
    OpenSQL(chat, sel_CHAT_list);
    chat->first();
}

void Tchat::ChatLogout()
{
    // nothing more is re-queried once this workstation has gone
    Timer1->stop();
    ChatAvailable = false;
    cache->conn->execute(Format(upd_CHAT_offline, {ComputerName}));
    chat->close();
}

bool Tchat::Reload()
{
    OpenSQL(chat, sel_CHAT);
    // the chosen row is found by its key, so a re-query never moves the choice to
    // another workstation that shares a name or a state with it
    chosenFound_ = ChosenComputer.isEmpty() || chat->locate(QStringLiteral("computer"), ChosenComputer);
    return chosenFound_;
}

void Tchat::DBGrid1CellClick()
{
    if (!chat->active() || chat->isEmpty()) return;
    ChosenComputer = chat->fieldByName(QStringLiteral("computer"))->asString();
    ChosenName = chat->fieldByName(QStringLiteral("username"))->asString().trimmed();
    if (!Reload()) return;
    const QString computer = chat->fieldByName(QStringLiteral("computer"))->asString().trimmed();
    if (computer.compare(ComputerName, Qt::CaseInsensitive) == 0)
        Prefix = QStringLiteral("[") + OwnName + QStringLiteral("] ") + QStringLiteral("自言自语道:");
    else
        Prefix = QStringLiteral("[") + OwnName + QStringLiteral("] ") + QStringLiteral("对 [") +
                 chat->fieldByName(QStringLiteral("username"))->asString().trimmed() + QStringLiteral("] 说:");
}

void Tchat::Edit1KeyPress(QChar &key)
{
    if (key.unicode() == 13 && !Edit1->text().isEmpty()) Send(false);
}

void Tchat::BitBtn1Click() { Send(true); }

void Tchat::Send(bool fromButton)
{
    OwnChange = true;
    sentToSelf_ = false;
    Reload();
    try {
        if (!fromButton || !Edit1->text().isEmpty()) ChatSend();
    } catch (...) {
        MessageDlg(fromButton ? QStringLiteral("你选择的对象有暂时不在线，发送信息不成功! ：(")
                              : QStringLiteral("你选择的对象暂时不在线，发送信息不成功! ：("),
                   MsgType::Error, mbOK);
    }
    // Only a line sent to this workstation itself comes back to change the box; any
    // other way the flag would wrongly silence the next message that comes in.
    if (!sentToSelf_) OwnChange = false;
}

bool Tchat::SendTo(const QString &computer, const QByteArray &bytes)
{
    const QHostAddress to = Env::workstationAddress(computer);
    if (to.isNull()) return false;
    if (NMUDP1->writeDatagram(bytes, to, Port) != bytes.size()) return false;
    if (computer.compare(ComputerName, Qt::CaseInsensitive) == 0) sentToSelf_ = true;
    return true;
}

void Tchat::ChatSend()
{
    const QString line = Prefix + Edit1->text();
    Edit1->clear();
    const QByteArray bytes = Gbk::encode(line);
    Field *username = chat->fieldByName(QStringLiteral("username"));
    Field *login = chat->fieldByName(QStringLiteral("login"));
    Field *computer = chat->fieldByName(QStringLiteral("computer"));
    bool failed = false;
    if (!chosenFound_) {
        // the chosen workstation has left the list since it was chosen
        MessageDlg(ChosenName + QStringLiteral("现在不在线,不能成功发送信息!"), MsgType::Error, mbOK);
    } else if (bytes.size() > MaxDatagram) {
        failed = true;
    } else if (username->asString().trimmed() == Everybody) {
        // every workstation online, each once, this one included
        QStringList done;
        for (chat->first(); !chat->eof(); chat->next()) {
            const QString to = computer->asString().trimmed();
            if (login->asString().trimmed() != Online || username->asString().trimmed() == Everybody || to.isEmpty()) continue;
            if (done.contains(to, Qt::CaseInsensitive)) continue;
            done << to;
            if (!SendTo(to, bytes)) failed = true;
        }
        chat->first();
    } else if (login->asString().trimmed() != Offline) {
        const QString to = computer->asString().trimmed();
        if (!SendTo(to, bytes)) failed = true;
        else if (to.compare(ComputerName, Qt::CaseInsensitive) != 0) Memo1->appendPlainText(line);
    } else {
        MessageDlg(username->asString().trimmed() + QStringLiteral("现在不在线,不能成功发送信息!"), MsgType::Error, mbOK);
    }
    if (failed) MessageDlg(QStringLiteral("你选择的对象暂时不在线，发送信息不成功! ：("), MsgType::Error, mbOK);
    Edit1->clear();
    Edit1->setFocus();
}

void Tchat::BitBtn2Click()
{
    OwnChange = true;
    Memo1->clear();
    OwnChange = false;
}

void Tchat::StaticText1Click() { hidePanel(); }

void Tchat::Timer1Timer()
{
    if (++Refresh >= 3) {
        Refresh = 0;
        // the list is only refreshed; a database that does not answer now leaves it
        // empty until it answers again, rather than raising a box every three seconds
        // (the clerk's own next action that needs the server tells him)
        if (ChatAvailable) try {
                Reload();
            } catch (...) {
            }
    }
    if (++Quiet > 5 && !isHidden()) Panel5->hide();
    beepedThisTick_ = false;
}

void Tchat::Memo1Change()
{
    Quiet = 0;
    if (!OwnChange) {
        // a flood of lines beeps once a tick, not once a line
        if (!beepedThisTick_) Env::beep();
        beepedThisTick_ = true;
        Panel5->show();
        Panel5->raise();
        swf->play();
    }
    OwnChange = false;
}

bool Tchat::SenderListed(const QHostAddress &from)
{
    if (!chat->active()) return false;
    Field *login = chat->findField(QStringLiteral("login"));
    Field *computer = chat->findField(QStringLiteral("computer"));
    if (!login || !computer) return false;
    for (int row = 0; row < chat->displayRowCount(); ++row) {
        if (chat->displayValue(row, login).toString().trimmed() != Online) continue;
        const QString name = chat->displayValue(row, computer).toString().trimmed();
        if (name.isEmpty()) continue;
        auto it = addresses_.constFind(name.toLower());
        if (it != addresses_.constEnd() && !it->address.isNull() && it->address.isEqual(from, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    }
    return false;
}

bool Tchat::LookUpListed()
{
    if (chat->active()) {
        Field *login = chat->findField(QStringLiteral("login"));
        Field *computer = chat->findField(QStringLiteral("computer"));
        for (int row = 0; login && computer && row < chat->displayRowCount(); ++row) {
            if (chat->displayValue(row, login).toString().trimmed() != Online) continue;
            const QString name = chat->displayValue(row, computer).toString().trimmed();
            const QString key = name.toLower();
            if (name.isEmpty() || lookingUp_.contains(key)) continue;
            auto it = addresses_.constFind(key);
            if (it != addresses_.constEnd() && it->age.elapsed() < AddressLifeMs) continue;
            lookingUp_.insert(key);
            // a slow or dead name server holds up only its own worker, never the window
            lookups_->start([this, name, key] {
                const QHostAddress found = Env::workstationAddress(name);
                QMetaObject::invokeMethod(this, [this, key, found] { AddressFound(key, found); }, Qt::QueuedConnection);
            });
        }
    }
    return !lookingUp_.isEmpty();
}

void Tchat::AddressFound(const QString &key, const QHostAddress &address)
{
    Known &k = addresses_[key];
    k.address = address;
    k.age.start();
    lookingUp_.remove(key);
    SettleWaiting();
}

Tchat::Verdict Tchat::Judge(const QHostAddress &from)
{
    // without the list (no presence row, or gone offline) no sender can be known
    if (!ChatAvailable) return Verdict::Dropped;
    if (SenderListed(from)) return Verdict::Heard;
    if (LookUpListed()) return Verdict::Waiting;
    // a workstation may have come online since the last refresh: look again, but
    // not more than once a second
    if (lastSenderReload_.isValid() && lastSenderReload_.elapsed() < 1000) return Verdict::Dropped;
    lastSenderReload_.start();
    try {
        Reload();
    } catch (...) {
        return Verdict::Dropped;
    }
    if (SenderListed(from)) return Verdict::Heard;
    return LookUpListed() ? Verdict::Waiting : Verdict::Dropped;
}

void Tchat::SettleWaiting()
{
    // in order of arrival: a line never overtakes one that came before it
    while (!waiting_.isEmpty()) {
        const QNetworkDatagram &d = waiting_.first();
        QString line;
        Verdict v = Verdict::Dropped;
        if (!d.data().isEmpty()) {
            line = oneLine(Gbk::decode(d.data()));
            // only workstations listed online in CHAT speak here; a blank line says nothing
            if (!line.trimmed().isEmpty()) v = Judge(d.senderAddress());
        }
        if (v == Verdict::Waiting) return;
        const QByteArray data = waiting_.takeFirst().data();
        if (v == Verdict::Heard) Memo1->appendPlainText(line);
        emit DatagramSettled(data, v == Verdict::Heard);
    }
}

void Tchat::NMUDP1DataReceived()
{
    while (NMUDP1->hasPendingDatagrams()) {
        if (NMUDP1->pendingDatagramSize() > MaxDatagram) {
            NMUDP1->readDatagram(nullptr, 0);
            continue;
        }
        QNetworkDatagram d = NMUDP1->receiveDatagram();
        if (waiting_.size() >= MaxWaiting) {
            // a flood while names are looked up: what does not fit is dropped
            emit DatagramSettled(d.data(), false);
            continue;
        }
        waiting_ << d;
    }
    SettleWaiting();
}

void Tchat::PointerMoved(int x, int hostWidth)
{
    if (!ChatAvailable) return;
    if (x > hostWidth - 20) show();
    else hidePanel();
}

void Tchat::hidePanel()
{
    if (isHidden()) return;
    hiddenAt_ = QCursor::pos();
    hide();
}

void Tchat::PointerRests(int x, int hostWidth, const QPoint &global)
{
    if (!ChatAvailable || !isHidden() || global == hiddenAt_) return;
    if (x > hostWidth - 20 && x < hostWidth) show();
}

void Tchat::Toggle()
{
    // by the keyboard as by the close button and the right edge: hidden or shown
    if (isHidden()) {
        show();
        Edit1->setFocus();
    } else {
        hidePanel();
    }
}

void Tchat::PlaceNotice(int hostWidth, int top)
{
    // left of the panel, clear of it
    Panel5->move(qMax(0, hostWidth - PanelWidth - Panel5->width() - 10), top);
}
