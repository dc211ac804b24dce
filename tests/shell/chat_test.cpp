// The workstation chat: presence in CHAT, lines sent as GBK datagrams on port 8888
// between workstations on loopback addresses, the notice and its timer, the list's
// refresh, and the main window going online and offline.

#include "books_fixture.h"

#include <chat_unit.h>
#include <datamodules.h>
#include <gbk_text.h>
#include <mdi_unit.h>
#include <pub_unit.h>
#include <db/dataset.h>
#include <sys/env.h>
#include <ui/dbcontrols.h>
#include <ui/form.h>
#include <ui/messages.h>

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMovie>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>

namespace {

// "[WS1] 对 [老王] 说:你好" in code page 936, written out by hand
const QByteArray HelloBytes = QByteArray::fromHex("5b5753315d20b6d4205bc0cfcdf55d20cbb53ac4e3bac3");

// Polls `done` until it returns true or more than `ms` milliseconds pass. Each pass runs pending
// events for up to 20 ms, so sockets, queued signals and lookup results can change the state the
// predicate reads, then sleeps 2 ms so the loop does not spin. The predicate is checked before the
// clock on every pass, so one that turns true at the deadline still counts.
bool waitUntil(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// What `wire` received before a marker that `from` sends after everything else:
// one socket to one address on loopback keeps its order, so once the marker is in,
// nothing sent earlier can still be on its way.
QList<QNetworkDatagram> receivedBefore(QUdpSocket *wire, QUdpSocket *from)
{
    // The marker has to differ from every payload the tests send, or it would end the collection
    // early and its copy would be taken for test traffic.
    static const QByteArray marker("--end of test traffic--");
    // The marker goes to the socket's own bound address and port, the same path the chat's
    // datagrams take. Comparing the written size with the marker's size confirms the whole
    // datagram left in one piece.
    EXPECT_EQ(from->writeDatagram(marker, wire->localAddress(), wire->localPort()), marker.size());
    QList<QNetworkDatagram> got;
    bool seen = false;
    // Each poll drains everything pending. Datagrams read after the marker are thrown away because
    // `seen` is already set. The 10 s limit allows for the lookup and send hops in front of the
    // marker.
    EXPECT_TRUE(waitUntil([&] {
        while (wire->hasPendingDatagrams()) {
            const QNetworkDatagram d = wire->receiveDatagram();
            if (d.data() == marker) seen = true;
            else if (!seen) got << d;
        }
        return seen;
    }, 10000)) << "the marker never came";
    return got;
}

// Waits until `to` has settled (shown or dropped) everything `from` sent it so far:
// a blank line sent last is dropped by the chat, behind all the others.
void flush(Tchat *to, QUdpSocket *from)
{
    // A single space, not an empty datagram, so it is a real line that the chat receives and then
    // drops.
    const QByteArray blank(" ");
    // The spy is made before the write so the settle signal cannot fire before anyone is listening
    // for it.
    QSignalSpy settled(to, &Tchat::DatagramSettled);
    EXPECT_EQ(from->writeDatagram(blank, to->NMUDP1->localAddress(), Tchat::Port), blank.size());
    EXPECT_TRUE(waitUntil([&] {
        // The signal's first argument carries the datagram's raw bytes. Matching on the blank
        // ignores settle signals for lines sent earlier.
        for (const QList<QVariant> &args : settled)
            if (args.at(0).toByteArray() == blank) return true;
        return false;
    }, 10000)) << "the blank line never settled";
}

// Each test gets its own loopback /24 and a name table that stands in for name resolution. Beeps
// are counted rather than sounded, and a host widget parents every station. TearDown clears each
// global Env hook so the next test starts without them.
class ChatTest : public BooksTest {
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        // a loopback network of our own, so runs side by side do not hear each other
        auto *rnd = QRandomGenerator::global();
        net = (127u << 24) | (rnd->bounded(16u, 250u) << 16) | (rnd->bounded(1u, 250u) << 8);
        // Paths point into the temporary directory, which is removed when the fixture goes.
        AppMsg.AppPath = dir.path() + QStringLiteral("/");
        AppMsg.BmpPath = AppMsg.AppPath + QStringLiteral("bmp/");
        // called from the chat's lookup threads: the table is guarded
        Env::setWorkstationResolver([this](const QString &c) {
            // Counts lookups made on the GUI thread. The slow-name test expects none.
            if (QThread::currentThread() == qApp->thread()) ++resolvedOnWindowThread;
            // Names are trimmed and upper-cased here and upper-cased in setAddress, so lookups
            // ignore case and surrounding spaces.
            const QString name = c.trimmed().toUpper();
            // Blocks until slowGate is released or 5 s pass. The result is ignored, so the lookup
            // goes on either way.
            if (slowNames.contains(name)) slowGate.tryAcquire(1, 5000);   // a name server that hangs
            QMutexLocker lock(&addressesLock);
            // QHash::value gives a default-constructed, null QHostAddress for a name that is not
            // in the table. This is how a workstation "cannot be found".
            return addresses.value(name);
        });
        Env::setBeeper([this] { ++beeps; });
        // Stations are built as children of this widget. The 1000×700 size gives them a sized
        // parent.
        host = new QWidget;
        host->resize(1000, 700);
    }
    void TearDown() override
    {
        // Releasing many permits wakes any lookup thread still waiting on a slow name at once,
        // instead of after its 5 s timeout, before the resolver is cleared below.
        slowGate.release(100);
        // The window goes first, then the stations, then the host. Deleting the stations before
        // their parent removes them from its children, so the host does not delete them a second
        // time. This is also why tests that delete a station themselves take it out of `stations`
        // first.
        delete window;
        qDeleteAll(stations);
        delete host;
        // Every Env hook set during a test is reset here, so none leaks into the next test.
        Env::setWorkstationResolver(nullptr);
        Env::setBeeper(nullptr);
        Env::setComputerName(QString());
        Env::setChatBindAddress(QHostAddress());
        Env::setQuitter(nullptr);
        BooksTest::TearDown();
    }
    // ORs n into the network's zero low octet, so n must be in 1..255. For example address(60) is
    // 127.a.b.60.
    QHostAddress address(int n) const { return QHostAddress(net | quint32(n)); }
    // Uses the same lock as the resolver, because the resolver reads the table from the chat's
    // lookup threads.
    void setAddress(const QString &name, const QHostAddress &a)
    {
        QMutexLocker lock(&addressesLock);
        addresses.insert(name.toUpper(), a);
    }
    // A workstation running the program: its name resolves to 127.x.y.n, where it listens.
    Tchat *station(const QString &name, int n)
    {
        // The name, Env computer name and bind address are all set before the Tchat is built, so
        // the new chat takes this workstation's name and listens on its address.
        setAddress(name, address(n));
        Env::setComputerName(name);
        Env::setChatBindAddress(address(n));
        auto *c = new Tchat(host);
        EXPECT_TRUE(c->listening()) << qPrintable(name);
        // ChatLogin is what writes or updates the presence row and sets the station online. The
        // first test checks its effects.
        c->ChatLogin();
        // Registered so TearDown deletes it.
        stations << c;
        return c;
    }
    // A bare socket in the place of a workstation, to see the bytes on the wire.
    std::unique_ptr<QUdpSocket> listener(const QString &name, int n)
    {
        setAddress(name, address(n));
        // The socket is bound to Tchat::Port on the workstation's own loopback address, so a chat
        // sending to that name's resolved address at its port lands here. The share and reuse
        // flags allow rebinding when a loop makes a fresh listener on the same address.
        auto s = std::make_unique<QUdpSocket>();
        EXPECT_TRUE(s->bind(address(n), Tchat::Port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
            << qPrintable(s->errorString());
        return s;
    }
    void row(const QString &computer, const QString &name, const QString &login)
    {
        // The values are pasted into the SQL text by Format, so only the fixed strings of these
        // tests are passed in.
        exec(Format(QStringLiteral("INSERT INTO CHAT (computer, username, login) VALUES ('%s', '%s', '%s')"), {computer, name, login}));
    }
    QString loginOf(const QString &computer)
    {
        // Yields an empty string when the computer has no row.
        return scalar(Format(QStringLiteral("SELECT login FROM CHAT WHERE computer = '%s'"), {computer})).toString();
    }
    void choose(Tchat *c, const QString &username)
    {
        // locate moves the dataset's cursor to the row with this username. An ASSERT inside a
        // helper returns only from the helper, so the calling test keeps running after a failure
        // here.
        ASSERT_TRUE(c->chat->locate(QStringLiteral("username"), username)) << qPrintable(username);
        // The handler is called as if the grid had been clicked. The tests expect it to set Prefix
        // from the current row.
        c->DBGrid1CellClick();
    }
    void typeLine(Tchat *c, const QString &text, bool button = false)
    {
        // The text is set, then sent either with the button or with Return, delivered through
        // TypeKey with "\r" as the key's text.
        c->Edit1->setText(text);
        if (button) c->BitBtn1->click();
        else TypeKey(c->Edit1, Qt::Key_Return, QStringLiteral("\r"));
    }

    quint32 net = 0;
    // The directory and everything under AppPath are deleted when the fixture is destroyed.
    QTemporaryDir dir;
    QHash<QString, QHostAddress> addresses;
    QMutex addressesLock;
    QSet<QString> slowNames;        // set before the chat runs
    // Starts with no permits, so a lookup of a slow name blocks until the test releases one.
    QSemaphore slowGate;
    // Atomic because the resolver increments it from lookup threads.
    std::atomic<int> resolvedOnWindowThread{0};
    QWidget *host = nullptr;
    QList<Tchat *> stations;
    Tmdi *window = nullptr;
    int beeps = 0;
    // Records the message boxes the code shows, with their text and type. answerNext sets the
    // reply the next box returns.
    ScriptedMessages boxes;
};

TEST_F(ChatTest, GoingOnlineWritesThePresenceRowAndKeepsAStoredName)
{
    // Three cases: no row, where the name falls back to the computer name; a stored name, which is
    // kept; and a stored name with spaces around it, which is trimmed.
    struct Case {
        const char *stored;      // username of an existing row, nullptr: no row
        const char *login;
        const char *ownName;
    } cases[] = {
        {nullptr, nullptr, "WS1"},
        {"老张", "下线", "老张"},
        {"  老李  ", "上线", "老李"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ownName);
        // The table is cleared each case so a WS1 row from the previous case cannot carry over.
        exec(QStringLiteral("DELETE FROM CHAT"));
        row(QStringLiteral("WS9"), QStringLiteral("别人"), QStringLiteral("下线"));
        if (c.stored) row(QStringLiteral("WS1"), QString::fromUtf8(c.stored), QString::fromUtf8(c.login));
        Tchat *ws1 = station(QStringLiteral("WS1"), 1);
        EXPECT_EQ(loginOf(QStringLiteral("WS1")), QStringLiteral("上线"));
        EXPECT_EQ(loginOf(QStringLiteral("WS9")), QStringLiteral("下线"));  // nobody else is touched
        // Two rows means the existing WS1 row was updated rather than a second one added. In the
        // first case ChatLogin inserted it.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CHAT")).toInt(), 2);
        EXPECT_EQ(ws1->OwnName, QString::fromUtf8(c.ownName));
        // The prefix addresses everybody until a row is chosen, whatever the stored name.
        EXPECT_EQ(ws1->Prefix, QStringLiteral("[") + QString::fromUtf8(c.ownName) + QStringLiteral("] 对 [大家] 说:"));
        EXPECT_TRUE(ws1->ChatAvailable);
        // the whole list, online first, on its first row
        ASSERT_TRUE(ws1->chat->active());
        EXPECT_EQ(ws1->chat->recordCount(), 2);
        // WS1 is the first row because it is the only one online.
        EXPECT_EQ(ws1->chat->recNo(), 1);
        EXPECT_EQ(ws1->chat->fieldByName(QStringLiteral("computer"))->asString(), QStringLiteral("WS1"));
        // Taken out of `stations` before the delete so TearDown does not delete it again.
        stations.removeAll(ws1);
        delete ws1;
    }
}

TEST_F(ChatTest, TheChosenWorkstationGetsTheLineAsGbkBytes)
{
    row(QStringLiteral("WS2"), QStringLiteral("老王"), QStringLiteral("上线"));
    // The listener is made before the station, so WS2's address is already in the table when the
    // chat runs.
    auto wire = listener(QStringLiteral("WS2"), 2);
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    choose(ws1, QStringLiteral("老王"));
    EXPECT_EQ(ws1->Prefix, QStringLiteral("[WS1] 对 [老王] 说:"));
    typeLine(ws1, QStringLiteral("你好"));
    // The marker goes from ws1's own socket, so it travels behind the chat line on the same path
    // and arrives after it.
    const auto got = receivedBefore(wire.get(), ws1->NMUDP1);
    ASSERT_EQ(got.size(), 1);
    // Compared with the hand-written bytes rather than with Gbk::encode, so the encoder is not
    // checked against itself.
    EXPECT_EQ(got[0].data(), HelloBytes);
    EXPECT_EQ(got[0].senderAddress(), address(1));
    // The line leaves from the chat's listening port, not from an ephemeral one.
    EXPECT_EQ(got[0].senderPort(), int(Tchat::Port));
    // the sender sees its own line once, without the notice
    EXPECT_EQ(ws1->lines(), QStringList{QStringLiteral("[WS1] 对 [老王] 说:你好")});
    EXPECT_TRUE(ws1->Edit1->text().isEmpty());
    // The sender neither beeps nor shows the notice for its own line.
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(ws1->Panel5->isHidden());
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.lastText());
}

TEST_F(ChatTest, TwoWorkstationsTalk)
{
    row(QStringLiteral("WS2"), QStringLiteral("老王"), QStringLiteral("下线"));
    // WS2 is made with an offline row for 老王. Logging in sets it online and adopts the stored
    // name.
    Tchat *ws2 = station(QStringLiteral("WS2"), 2);
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    EXPECT_EQ(ws2->OwnName, QStringLiteral("老王"));
    choose(ws1, QStringLiteral("老王"));
    typeLine(ws1, QStringLiteral("你好"));
    ASSERT_TRUE(waitUntil([&] { return !ws2->lines().isEmpty(); }));
    EXPECT_EQ(ws2->lines(), QStringList{QStringLiteral("[WS1] 对 [老王] 说:你好")});
    // `beeps` is shared by every station in the process, so it counts the total.
    EXPECT_EQ(beeps, 1);                       // the receiver's beep only
    EXPECT_FALSE(ws2->Panel5->isHidden());
    EXPECT_TRUE(ws1->Panel5->isHidden());
    // Quiet is expected back at 0 right after a received line.
    EXPECT_EQ(ws2->Quiet, 0);

    // and back, by the button
    choose(ws2, QStringLiteral("WS1"));
    EXPECT_EQ(ws2->Prefix, QStringLiteral("[老王] 对 [WS1] 说:"));
    typeLine(ws2, QStringLiteral("收到"), true);
    ASSERT_TRUE(waitUntil([&] { return ws1->lines().size() == 2; }));
    EXPECT_EQ(ws1->lines().last(), QStringLiteral("[老王] 对 [WS1] 说:收到"));
    EXPECT_EQ(ws2->lines().last(), QStringLiteral("[老王] 对 [WS1] 说:收到"));
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(ws1->Panel5->isHidden());
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.lastText());
}

TEST_F(ChatTest, ClickingARowOfTheListChoosesIt)
{
    row(QStringLiteral("WS2"), QStringLiteral("老王"), QStringLiteral("上线"));
    row(QStringLiteral("WS3"), QStringLiteral("老李"), QStringLiteral("下线"));
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    // The host is shown so the grid has real geometry for visualRect.
    host->show();
    QCoreApplication::processEvents();
    auto clickRow = [&](int row, int column) {
        QWidget *vp = ws1->DBGrid1->viewport();
        const QPoint at = ws1->DBGrid1->visualRect(ws1->DBGrid1->model()->index(row, column)).center();
        // Press and release are sent straight to the viewport and handled at once, then pending
        // events run.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &release);
        QCoreApplication::processEvents();
    };
    struct Case { const char *name; int column; const char *prefix; } cases[] = {
        {"老王", 2, "[WS1] 对 [老王] 说:"},    // whichever column is clicked
        {"WS1", 0, "[WS1] 自言自语道:"},
        {"老李", 1, "[WS1] 对 [老李] 说:"},
    };
    for (const Case &c : cases) {
        int row = -1;
        // The row is found by scanning display rows, because online rows are listed first, not in
        // insertion order.
        for (int r = 0; r < ws1->chat->displayRowCount(); ++r)
            if (ws1->chat->displayText(r, ws1->chat->fieldByName(QStringLiteral("username"))) == QString::fromUtf8(c.name)) row = r;
        ASSERT_GE(row, 0) << c.name;
        clickRow(row, c.column);
        EXPECT_EQ(ws1->Prefix, QString::fromUtf8(c.prefix));
        EXPECT_EQ(ws1->chat->fieldByName(QStringLiteral("username"))->asString(), QString::fromUtf8(c.name));
        // and it stays chosen through the next reloads
        for (int i = 0; i < 3; ++i) ws1->Timer1Timer();
        EXPECT_EQ(ws1->chat->fieldByName(QStringLiteral("username"))->asString(), QString::fromUtf8(c.name));
        // After the reloads the grid's current row must still match the dataset's display row.
        EXPECT_EQ(ws1->DBGrid1->currentIndex().row(), ws1->chat->displayCurrentRow());
    }
}

TEST_F(ChatTest, AnOfflineTargetGetsNothingAndTheUserIsTold)
{
    // Both ways of sending are checked. Each pass clears the table and the recorded boxes.
    for (bool button : {false, true}) {
        SCOPED_TRACE(button ? "button" : "Enter");
        exec(QStringLiteral("DELETE FROM CHAT"));
        boxes.clear();
        // PC9 has an address through the listener, so the refusal can only come from its offline
        // login.
        row(QStringLiteral("PC9"), QStringLiteral("老王"), QStringLiteral("下线"));
        auto wire = listener(QStringLiteral("PC9"), 9);
        Tchat *ws1 = station(QStringLiteral("WS1"), 1);
        choose(ws1, QStringLiteral("老王"));
        typeLine(ws1, QStringLiteral("你好"), button);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("老王现在不在线,不能成功发送信息!"));
        EXPECT_EQ(boxes.shown().last().type, MsgType::Error);
        EXPECT_TRUE(receivedBefore(wire.get(), ws1->NMUDP1).isEmpty());
        EXPECT_TRUE(ws1->lines().isEmpty());
        // The typed text is discarded even though the send was refused.
        EXPECT_TRUE(ws1->Edit1->text().isEmpty());  // the typed text is gone
        stations.removeAll(ws1);
        delete ws1;
    }
}

TEST_F(ChatTest, AWorkstationThatLeftTheListIsNotReplacedByAnother)
{
    row(QStringLiteral("WS2"), QStringLiteral("老王"), QStringLiteral("上线"));
    row(QStringLiteral("WS3"), QStringLiteral("老李"), QStringLiteral("上线"));
    auto wire2 = listener(QStringLiteral("WS2"), 2);
    auto wire3 = listener(QStringLiteral("WS3"), 3);
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    choose(ws1, QStringLiteral("老王"));
    // The row is deleted after it was chosen. The send must be refused rather than go to WS3, the
    // row that would now be current.
    exec(QStringLiteral("DELETE FROM CHAT WHERE computer = 'WS2'"));
    typeLine(ws1, QStringLiteral("你好"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("老王现在不在线,不能成功发送信息!"));
    EXPECT_TRUE(receivedBefore(wire2.get(), ws1->NMUDP1).isEmpty());
    EXPECT_TRUE(receivedBefore(wire3.get(), ws1->NMUDP1).isEmpty());
    EXPECT_TRUE(ws1->lines().isEmpty());
}

TEST_F(ChatTest, AWorkstationThatCannotBeFoundFailsTheSend)
{
    // WS5 is online but resolves to a null address. The box text differs from the one for an
    // offline target, and exactly one box appears.
    row(QStringLiteral("WS5"), QStringLiteral("孙七"), QStringLiteral("上线"));  // no address for WS5
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    choose(ws1, QStringLiteral("孙七"));
    typeLine(ws1, QStringLiteral("在吗"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("你选择的对象暂时不在线，发送信息不成功! ：(")});
    EXPECT_TRUE(ws1->lines().isEmpty());
}

TEST_F(ChatTest, TalkingToOneselfShowsTheLineOnceWithoutTheNotice)
{
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    choose(ws1, QStringLiteral("WS1"));
    EXPECT_EQ(ws1->Prefix, QStringLiteral("[WS1] 自言自语道:"));
    typeLine(ws1, QStringLiteral("备忘"));
    // The line travels out to the station's own address and back before it shows.
    ASSERT_TRUE(waitUntil([&] { return !ws1->lines().isEmpty(); }));
    // After the flush, any second copy of the line would already have been shown or dropped, so a
    // count of one is final.
    flush(ws1, ws1->NMUDP1);
    EXPECT_EQ(ws1->lines(), QStringList{QStringLiteral("[WS1] 自言自语道:备忘")});
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(ws1->Panel5->isHidden());
    EXPECT_FALSE(ws1->OwnChange);
}

TEST_F(ChatTest, EverybodyOnlineGetsTheLineOnce)
{
    // The ALL row, named 大家, stands for everyone online. WS3 is offline and must get nothing.
    row(QStringLiteral("ALL"), QStringLiteral("大家"), QStringLiteral("上线"));
    row(QStringLiteral("WS2"), QStringLiteral("老王"), QStringLiteral("上线"));
    row(QStringLiteral("WS3"), QStringLiteral("王五"), QStringLiteral("下线"));
    row(QStringLiteral("WS4"), QStringLiteral("赵六"), QStringLiteral("上线"));
    auto wire2 = listener(QStringLiteral("WS2"), 2);
    auto wire3 = listener(QStringLiteral("WS3"), 3);
    auto wire4 = listener(QStringLiteral("WS4"), 4);
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    choose(ws1, QStringLiteral("大家"));
    EXPECT_EQ(ws1->Prefix, QStringLiteral("[WS1] 对 [大家] 说:"));
    typeLine(ws1, QStringLiteral("开会"));
    // The expected bytes come from the encoder here; the encoder itself is checked against fixed
    // bytes in the GBK test.
    const QByteArray line = Gbk::encode(QStringLiteral("[WS1] 对 [大家] 说:开会"));
    const auto to2 = receivedBefore(wire2.get(), ws1->NMUDP1), to3 = receivedBefore(wire3.get(), ws1->NMUDP1),
               to4 = receivedBefore(wire4.get(), ws1->NMUDP1);
    ASSERT_EQ(to2.size(), 1);
    ASSERT_EQ(to4.size(), 1);
    EXPECT_EQ(to2[0].data(), line);
    EXPECT_EQ(to4[0].data(), line);
    EXPECT_TRUE(to3.isEmpty());
    // this workstation is one of everybody: its line comes back once, no echo besides
    ASSERT_TRUE(waitUntil([&] { return !ws1->lines().isEmpty(); }));
    flush(ws1, ws1->NMUDP1);
    EXPECT_EQ(ws1->lines(), QStringList{QStringLiteral("[WS1] 对 [大家] 说:开会")});
    EXPECT_EQ(beeps, 0);
    // Broadcasting leaves the cursor on the first row.
    EXPECT_EQ(ws1->chat->recNo(), 1);
    EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.lastText());
}

TEST_F(ChatTest, TheFirstLineGoesToTheCurrentRowWithTheEverybodyPrefix)
{
    row(QStringLiteral("WS2"), QStringLiteral("老王"), QStringLiteral("上线"));
    auto wire = listener(QStringLiteral("WS2"), 2);
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    const QString expected = QStringLiteral("[WS1] 对 [大家] 说:早");
    // Nothing clicked: the line goes to the list's first row, online first. Each case
    // leaves one workstation online, so the first row is that one.
    exec(QStringLiteral("UPDATE CHAT SET login = '下线' WHERE computer = 'WS1'"));
    typeLine(ws1, QStringLiteral("早"));
    const auto got = receivedBefore(wire.get(), ws1->NMUDP1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(Gbk::decode(got[0].data()), expected);
    // The sender's echo of a line sent to someone else appears at once.
    EXPECT_EQ(ws1->lines(), QStringList{expected});  // the echo
    exec(QStringLiteral("UPDATE CHAT SET login = '上线' WHERE computer = 'WS1'"));
    exec(QStringLiteral("UPDATE CHAT SET login = '下线' WHERE computer = 'WS2'"));
    // Now only WS1 is online, so the first row is WS1 itself. The line goes out and comes back
    // once, still with the everybody prefix.
    typeLine(ws1, QStringLiteral("早"));
    ASSERT_TRUE(waitUntil([&] { return ws1->lines().size() == 2; }));
    flush(ws1, ws1->NMUDP1);
    EXPECT_EQ(ws1->lines(), (QStringList{expected, expected}));
    EXPECT_TRUE(receivedBefore(wire.get(), ws1->NMUDP1).isEmpty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(ChatTest, TheNoticeHidesOnTheSixthQuietTickWhileThePanelShows)
{
    Tchat *ws2 = station(QStringLiteral("WS2"), 2);
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    choose(ws1, QStringLiteral("WS2"));
    auto receive = [&](const QString &text) {
        const int before = ws2->lines().size();
        typeLine(ws1, text);
        ASSERT_TRUE(waitUntil([&] { return ws2->lines().size() == before + 1; }));
    };
    // shown panel: visible for five ticks, gone on the sixth
    receive(QStringLiteral("一"));
    ASSERT_FALSE(ws2->Panel5->isHidden());
    // With the panel shown, the notice is visible for five ticks and hidden on the sixth.
    for (int tick = 1; tick <= 6; ++tick) {
        ws2->Timer1Timer();
        EXPECT_EQ(ws2->Panel5->isHidden(), tick == 6) << "tick " << tick;
    }
    // hidden panel: the notice waits for it
    receive(QStringLiteral("二"));
    // StaticText1Click hides the chat panel. Ten ticks pass while the notice stays up.
    ws2->StaticText1Click();
    EXPECT_TRUE(ws2->isHidden());
    for (int tick = 1; tick <= 10; ++tick) ws2->Timer1Timer();
    EXPECT_FALSE(ws2->Panel5->isHidden());
    // With width 1000, x = 995 lies inside the right-edge band (981 and up, per the edge test), so
    // the panel comes back. One tick then hides the notice.
    ws2->PointerMoved(995, 1000);
    EXPECT_FALSE(ws2->isHidden());
    ws2->Timer1Timer();
    EXPECT_TRUE(ws2->Panel5->isHidden());
    // clearing the box is this workstation's own change: no beep, no notice
    const int beepsBefore = beeps;
    // Clearing the box is the station's own change: no beep, no notice, Quiet at 0 and OwnChange
    // left false.
    ws2->BitBtn2Click();
    EXPECT_TRUE(ws2->lines().isEmpty());
    EXPECT_EQ(beeps, beepsBefore);
    EXPECT_TRUE(ws2->Panel5->isHidden());
    EXPECT_EQ(ws2->Quiet, 0);
    EXPECT_FALSE(ws2->OwnChange);
}

TEST_F(ChatTest, AFailedSendLeavesTheNextMessageAudible)
{
    row(QStringLiteral("PC9"), QStringLiteral("老王"), QStringLiteral("下线"));
    Tchat *ws2 = station(QStringLiteral("WS2"), 2);
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    choose(ws2, QStringLiteral("老王"));
    typeLine(ws2, QStringLiteral("你好"));  // refused: offline
    // OwnChange must be false after the refusal. The line that arrives next is expected to beep
    // and show the notice.
    EXPECT_FALSE(ws2->OwnChange);
    choose(ws1, QStringLiteral("WS2"));
    typeLine(ws1, QStringLiteral("在吗"));
    ASSERT_TRUE(waitUntil([&] { return !ws2->lines().isEmpty(); }));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(ws2->Panel5->isHidden());
}

TEST_F(ChatTest, TheListIsReloadedEveryThirdTickKeepingTheChosenRow)
{
    row(QStringLiteral("WS2"), QStringLiteral("老王"), QStringLiteral("上线"));
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    choose(ws1, QStringLiteral("老王"));
    ASSERT_EQ(ws1->chat->recordCount(), 2);
    row(QStringLiteral("WS3"), QStringLiteral("老李"), QStringLiteral("上线"));
    row(QStringLiteral("WS4"), QStringLiteral("阿四"), QStringLiteral("下线"));
    // The first two ticks keep the old two rows. The third reloads to four and sets Refresh back
    // to 0.
    ws1->Timer1Timer();
    ws1->Timer1Timer();
    EXPECT_EQ(ws1->chat->recordCount(), 2);
    ws1->Timer1Timer();
    EXPECT_EQ(ws1->chat->recordCount(), 4);
    EXPECT_EQ(ws1->Refresh, 0);
    // The chosen WS2 stays current across the reload.
    EXPECT_EQ(ws1->chat->fieldByName(QStringLiteral("computer"))->asString(), QStringLiteral("WS2"));
    // online first
    EXPECT_EQ(ws1->chat->displayText(3, ws1->chat->fieldByName(QStringLiteral("login"))), QStringLiteral("下线"));
    EXPECT_EQ(ws1->DBGrid1->model()->rowCount(), 4);
    // The grid's model reflects the reload, with username in column 0.
    EXPECT_EQ(ws1->DBGrid1->model()->data(ws1->DBGrid1->model()->index(3, 0)).toString(), QStringLiteral("阿四"));
}

TEST_F(ChatTest, OnlyWorkstationsOnlineInTheListAreHeard)
{
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    setAddress(QStringLiteral("WS50"), address(50));
    QUdpSocket stranger;
    // Bound to an ephemeral port, not Tchat::Port, so being heard depends on the sender's address
    // and list state, not its port.
    ASSERT_TRUE(stranger.bind(address(50), 0));
    auto sendFromStranger = [&](const QByteArray &b) {
        stranger.writeDatagram(b, address(1), Tchat::Port);
        flush(ws1, &stranger);
        ws1->Timer1Timer();   // one line a tick: each may beep
    };
    sendFromStranger(Gbk::encode(QStringLiteral("[外人] 说:你好")));
    EXPECT_TRUE(ws1->lines().isEmpty());                         // not in the list at all
    row(QStringLiteral("WS50"), QStringLiteral("外人"), QStringLiteral("下线"));
    // Three ticks reload the list so the new row is known.
    for (int i = 0; i < 3; ++i) ws1->Timer1Timer();
    sendFromStranger(Gbk::encode(QStringLiteral("[外人] 说:你好")));
    EXPECT_TRUE(ws1->lines().isEmpty());                         // listed, but offline
    EXPECT_EQ(beeps, 0);
    exec(QStringLiteral("UPDATE CHAT SET login = '上线' WHERE computer = 'WS50'"));
    for (int i = 0; i < 3; ++i) ws1->Timer1Timer();

    // Cases: a plain line is heard. CR, LF, BEL and TAB each become one space, so "a\r\nb\x07c\t"
    // shows as "a  b c ". One byte over MaxDatagram is dropped, while exactly MaxDatagram is
    // shown.
    struct Case { QByteArray bytes; QStringList after; } cases[] = {
        {Gbk::encode(QStringLiteral("[外人] 说:你好")), {QStringLiteral("[外人] 说:你好")}},
        {QByteArray("a\r\nb\x07" "c\t"), {QStringLiteral("[外人] 说:你好"), QStringLiteral("a  b c ")}},  // one line, always
        {QByteArray(Tchat::MaxDatagram + 1, 'x'), {QStringLiteral("[外人] 说:你好"), QStringLiteral("a  b c ")}},  // too long: dropped
        {QByteArray(Tchat::MaxDatagram, 'y'), {QStringLiteral("[外人] 说:你好"), QStringLiteral("a  b c "), QString(Tchat::MaxDatagram, QLatin1Char('y'))}},
    };
    for (const Case &c : cases) {
        sendFromStranger(c.bytes);
        EXPECT_EQ(ws1->lines(), c.after);
    }
    // Four sends, three heard, each in its own tick, so three beeps. The dropped line does not
    // beep.
    EXPECT_EQ(beeps, 3);
}

TEST_F(ChatTest, ASlowNameIsLookedUpOffTheWindowsThreadAndTheLineWaitsForIt)
{
    slowNames << QStringLiteral("SLOW");
    row(QStringLiteral("SLOW"), QStringLiteral("慢机"), QStringLiteral("上线"));
    row(QStringLiteral("WS2"), QStringLiteral("老王"), QStringLiteral("上线"));
    setAddress(QStringLiteral("SLOW"), address(60));
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    // Counting restarts once the station is up, so only lookups for the incoming line count.
    resolvedOnWindowThread = 0;
    QUdpSocket slow;
    ASSERT_TRUE(slow.bind(address(60), 0));
    QSignalSpy settled(ws1, &Tchat::DatagramSettled);
    const QByteArray line = Gbk::encode(QStringLiteral("[慢机] 说:在吗"));
    slow.writeDatagram(line, address(1), Tchat::Port);
    // the window keeps running while the name server hangs on "SLOW"
    bool ran = false;
    // A zero-delay timer can only run if the window's event loop is not blocked by the hanging
    // lookup.
    QTimer::singleShot(0, ws1, [&ran] { ran = true; });
    ASSERT_TRUE(waitUntil([&] { return ran; }));
    EXPECT_EQ(resolvedOnWindowThread.load(), 0);
    EXPECT_TRUE(ws1->lines().isEmpty());
    EXPECT_EQ(settled.count(), 0);   // waiting for the name, neither shown nor dropped
    // One permit lets the blocked lookup return. The line then settles once, with the second
    // argument true and the line shown.
    slowGate.release();
    ASSERT_TRUE(waitUntil([&] { return settled.count() == 1; }));
    EXPECT_EQ(settled.at(0).at(0).toByteArray(), line);
    EXPECT_TRUE(settled.at(0).at(1).toBool());
    EXPECT_EQ(ws1->lines(), QStringList{QStringLiteral("[慢机] 说:在吗")});
    // known now: the next line is heard without asking again
    slow.writeDatagram(line, address(1), Tchat::Port);
    flush(ws1, &slow);
    EXPECT_EQ(ws1->lines().size(), 2);
    EXPECT_EQ(resolvedOnWindowThread.load(), 0);
}

TEST_F(ChatTest, AFloodOfLinesBeepsOnceATick)
{
    Tchat *ws2 = station(QStringLiteral("WS2"), 2);
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    ws1->Timer1Timer();   // WS2 came online after WS1 read the list: three ticks bring it in
    ws1->Timer1Timer();
    ws1->Timer1Timer();
    // Fifty lines arrive before any tick. The first beeps and the rest stay silent until the next
    // tick.
    for (int i = 0; i < 50; ++i)
        ws2->NMUDP1->writeDatagram(Gbk::encode(QStringLiteral("[WS2] 说:%1").arg(i)), address(1), Tchat::Port);
    flush(ws1, ws2->NMUDP1);
    ASSERT_EQ(ws1->lines().size(), 50);
    EXPECT_EQ(ws1->lines().last(), QStringLiteral("[WS2] 说:49"));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(ws1->Panel5->isHidden());
    // After a tick, the next line is allowed to beep again.
    ws1->Timer1Timer();
    ws2->NMUDP1->writeDatagram(Gbk::encode(QStringLiteral("[WS2] 说:再来")), address(1), Tchat::Port);
    flush(ws1, ws2->NMUDP1);
    EXPECT_EQ(ws1->lines().size(), 51);
    EXPECT_EQ(beeps, 2);
}

TEST_F(ChatTest, ThePanelFollowsThePointerAtTheRightEdge)
{
    Tchat *ws1 = station(QStringLiteral("WS1"), 1);
    // With width 1000, x from 981 to 999 shows the panel and x of 980 or less hides it. That
    // covers both sides of the boundary and both ends.
    struct Case { int x; bool visible; } cases[] = {{995, true}, {980, false}, {981, true}, {10, false}, {999, true}};
    for (const Case &c : cases) {
        ws1->PointerMoved(c.x, 1000);
        EXPECT_EQ(!ws1->isHidden(), c.visible) << c.x;
    }
    // without the presence row the panel cannot be brought up
    Env::setComputerName(QStringLiteral("WS7"));
    Env::setChatBindAddress(address(7));
    // Built without ChatLogin, so there is no presence row and the pointer at the edge must leave
    // it hidden.
    Tchat offline(host);
    offline.hide();
    offline.PointerMoved(995, 1000);
    EXPECT_TRUE(offline.isHidden());
}

TEST_F(ChatTest, GbkBytesOfBothConverters)
{
    struct Case { const char *text; const char *hex; const char *back; } cases[] = {
        {"[WS1] 对 [老王] 说:你好", "5b5753315d20b6d4205bc0cfcdf55d20cbb53ac4e3bac3", nullptr},
        {"自言自语道:", "d7d4d1d4d7d4d3efb5c03a", nullptr},
        {"大家", "b4f3bcd2", nullptr},
        {"上线下线", "c9cfcfdfcfc2cfdf", nullptr},
        {"€", "80", nullptr},
        {"a😀b", "613f62", "a?b"},
        {"", "", nullptr},
    };
    // Only backends available in this build are checked individually, and at least one must be.
    QList<Gbk::Backend> backends;
    for (Gbk::Backend b : {Gbk::Backend::Qt, Gbk::Backend::Iconv})
        if (Gbk::available(b)) backends << b;
    ASSERT_FALSE(backends.isEmpty());
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        EXPECT_EQ(Gbk::encode(text), bytes) << c.text;
        // `back` overrides the expected decode where the round trip loses characters. Text outside
        // GBK comes back as '?'.
        EXPECT_EQ(Gbk::decode(bytes), QString::fromUtf8(c.back ? c.back : c.text)) << c.text;
        for (Gbk::Backend b : backends) {
            EXPECT_EQ(Gbk::encode(text, b), bytes) << c.text << " backend " << int(b);
            EXPECT_EQ(Gbk::decode(bytes, b), QString::fromUtf8(c.back ? c.back : c.text)) << c.text << " backend " << int(b);
        }
    }
    // a broken byte costs only itself
    for (Gbk::Backend b : backends)
        EXPECT_EQ(Gbk::decode(QByteArray::fromHex("41ffc4e342"), b), QStringLiteral("A你B")) << int(b);
}

TEST(NoticeMovieTest, TheShippedMoviePlaysAndAMissingOneIsDrawn)
{
    // The shipped movie must load and play. The missing file fails to load but still reports
    // playing, which is the drawn fallback.
    NoticeMovie shipped;
    ASSERT_TRUE(shipped.load(QStringLiteral(QX_ASSETS_DIR "/bmp/chat.gif")));
    EXPECT_TRUE(shipped.hasMovie());
    shipped.play();
    EXPECT_TRUE(shipped.playing());
    QMovie check(QStringLiteral(QX_ASSETS_DIR "/bmp/chat.gif"));
    EXPECT_GT(check.frameCount(), 1);
    ASSERT_TRUE(check.jumpToFrame(0));
    // The first frame must match the notice's 150×35 size.
    EXPECT_EQ(check.currentImage().size(), QSize(150, 35));   // the notice's size

    NoticeMovie drawn;
    EXPECT_FALSE(drawn.load(QStringLiteral(QX_ASSETS_DIR "/bmp/no-such.gif")));
    EXPECT_FALSE(drawn.hasMovie());
    drawn.play();
    EXPECT_TRUE(drawn.playing());
    drawn.stop();
    EXPECT_FALSE(drawn.playing());
}

TEST_F(ChatTest, TheMainWindowGoesOnlineAndOfflineWithItsClose)
{
    int quits = 0;
    // Quitting is counted instead of ending the process.
    Env::setQuitter([&quits] { ++quits; });
    setAddress(QStringLiteral("WS1"), address(1));
    Env::setComputerName(QStringLiteral("WS1"));
    Env::setChatBindAddress(address(1));
    AppMsg.UserId = QStringLiteral("CLERK");
    LoadCache();
    window = new Tmdi(nullptr);
    window->create();
    window->resize(1000, 700);
    window->show();
    EXPECT_EQ(loginOf(QStringLiteral("WS1")), QStringLiteral("上线"));
    EXPECT_TRUE(window->Panel1->ChatAvailable);
    EXPECT_TRUE(window->Panel1->listening());
    EXPECT_TRUE(window->Panel1->Timer1->isActive());
    // Quiet starts at 5 when the window comes up.
    EXPECT_EQ(window->Panel1->Quiet, 5);
    // the panel along the right edge, the notice clear of it
    QCoreApplication::processEvents();
    const QRect panel = window->Panel1->geometry();
    EXPECT_EQ(panel.width(), Tchat::PanelWidth);
    EXPECT_EQ(panel.right(), window->rect().right());
    EXPECT_LT(window->Panel1->Panel5->geometry().right(), panel.left());
    // The panel is flush with the right edge at PanelWidth, with the notice to its left and the
    // MDI client area clear of it.
    EXPECT_FALSE(window->mdiArea->geometry().intersects(panel));

    // Cancel comes first so the window survives the first close and stays online. Ok then marks it
    // offline and quits once.
    struct Step { int answer; const char *login; int quits; } steps[] = {{mrCancel, "上线", 0}, {mrOk, "下线", 1}};
    for (const Step &s : steps) {
        boxes.answerNext(s.answer);
        window->close();
        EXPECT_EQ(boxes.lastText(), QStringLiteral("你确定结束吗?"));
        EXPECT_EQ(loginOf(QStringLiteral("WS1")), QString::fromUtf8(s.login));
        EXPECT_EQ(quits, s.quits);
    }
    // After the confirmed close, the chat's timer is stopped and its dataset is closed.
    EXPECT_FALSE(window->Panel1->Timer1->isActive());
    EXPECT_FALSE(window->Panel1->chat->active());
}

// The panel hides as the pointer crosses the client area (and by its close button);
// a clerk without a mouse brings it back with F12, from the main window or from a
// child window inside it, and hides it the same way.
TEST_F(ChatTest, F12BringsThePanelBackAndHidesItAgain)
{
    setAddress(QStringLiteral("WS1"), address(1));
    Env::setComputerName(QStringLiteral("WS1"));
    Env::setChatBindAddress(address(1));
    AppMsg.UserId = QStringLiteral("CLERK");
    LoadCache();
    window = new Tmdi(nullptr);
    window->create();
    window->resize(1000, 700);
    window->show();
    // Activated and waited on so key clicks reach the focus widget.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Tchat *panel = window->Panel1;
    ASSERT_FALSE(panel->isHidden());
    // A pointer at x = 10 is far from the edge, which hides the panel.
    panel->PointerMoved(10, window->width());
    ASSERT_TRUE(panel->isHidden());
    // The key goes to whatever has focus, or to the window if nothing does.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_F12);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), panel->Edit1);  // ready to type a line
    // The second F12 comes from the panel's own edit box and hides the panel again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_TRUE(panel->isHidden());
    // from a child window of the main window
    auto *child = new QLineEdit;
    window->mdiArea->addSubWindow(child)->show();
    child->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), child);
    QTest::keyClick(child, Qt::Key_F12);
    EXPECT_FALSE(panel->isHidden());
}

// A child window or a scroll bar over the client area's right edge: the pointer
// resting at the edge still brings the hidden panel back, but not the pointer that
// stays on the close button it has just pressed.
TEST_F(ChatTest, ThePointerAtTheRightEdgeBringsThePanelBackOverAChildWindowToo)
{
    setAddress(QStringLiteral("WS1"), address(1));
    Env::setComputerName(QStringLiteral("WS1"));
    Env::setChatBindAddress(address(1));
    AppMsg.UserId = QStringLiteral("CLERK");
    LoadCache();
    window = new Tmdi(nullptr);
    window->create();
    window->resize(1000, 700);
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Tchat *panel = window->Panel1;
    // the close button pressed: the panel stays hidden while the pointer stays on it
    QCursor::setPos(panel->StaticText1->mapToGlobal(panel->StaticText1->rect().center()));
    panel->StaticText1Click();
    ASSERT_TRUE(panel->isHidden());
    // The main window's timer checks the pointer. While it rests on the close button, the panel
    // stays hidden.
    window->TimerTimer();
    EXPECT_TRUE(panel->isHidden());
    // a maximised child window covers the client area; the pointer comes to its right edge
    auto *child = new QWidget;
    // A maximised child covers the whole client area, so the edge is under the child, not the bare
    // client area.
    window->mdiArea->addSubWindow(child)->showMaximized();
    QCoreApplication::processEvents();
    QCursor::setPos(window->mapToGlobal(QPoint(window->width() - 5, window->height() / 2)));
    // Confirms the pointer really landed 5 px inside the right edge, since the next expectation
    // rests on it.
    ASSERT_EQ(window->mapFromGlobal(QCursor::pos()).x(), window->width() - 5);
    window->TimerTimer();
    EXPECT_FALSE(panel->isHidden());
    // away from the edge nothing changes
    panel->hide();
    QCursor::setPos(window->mapToGlobal(QPoint(window->width() / 2, window->height() / 2)));
    window->TimerTimer();
    EXPECT_TRUE(panel->isHidden());
}

} // namespace
