#pragma once
// The workstation chat at the right edge of the main window: who is online (table
// CHAT), the messages that came in, and a typed line sent as one UDP datagram on
// port 8888 to one workstation, to this one, or to every workstation online. The
// lines travel in the Simplified Chinese code page. A small animation and a beep
// announce a message that came in. A workstation is known by its computer name.

#include <QElapsedTimer>
#include <QFrame>
#include <QHash>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSet>
#include <QPointer>
#include <QStringList>

class DataSet;
class DataSource;
class DbGrid;
class QLabel;
class QLineEdit;
class QMovie;
class QPlainTextEdit;
class QPushButton;
class QThreadPool;
class QTimer;
class QUdpSocket;

// The notice's animation: the movie file when it can be read, otherwise an
// envelope drawn frame by frame.
class NoticeMovie : public QWidget {
public:
    explicit NoticeMovie(QWidget *parent = nullptr);
    // False when the file is no movie; the drawn animation plays then.
    bool load(const QString &file);
    bool hasMovie() const { return movie_ != nullptr; }
    void play();
    void stop();
    bool playing() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QMovie *movie_ = nullptr;
    QTimer *timer_;
    int frame_ = 0;
};

class Tchat : public QFrame {
    Q_OBJECT
public:
    static constexpr quint16 Port = 8888;
    static constexpr int PanelWidth = 182;
    static constexpr int MaxDatagram = 4096;   // bytes; a longer datagram is dropped unread
    static constexpr int MaxTyped = 1000;      // characters of one typed text: a line never exceeds a datagram
    static constexpr int MaxLines = 2000;      // lines the message box keeps
    static constexpr int MaxWaiting = 256;     // datagrams held while their sender is looked up
    static constexpr int AddressLifeMs = 60000; // a resolved workstation address is asked again after this

    // The panel and its notice are placed on `host`; the socket listens from here on.
    explicit Tchat(QWidget *host);
    ~Tchat() override;

    QLabel *Label1;          // heading
    QLabel *StaticText1;     // " x ": hides the panel
    QLabel *Label2;
    DbGrid *DBGrid1;
    DataSource *DataSource1;
    DataSet *chat;           // table CHAT
    QPlainTextEdit *Memo1;
    QLabel *Label3;
    QLineEdit *Edit1;
    QPushButton *BitBtn1;    // 发 送
    QPushButton *BitBtn2;    // 清 空
    QTimer *Timer1;          // 1000 ms; the main window starts it
    QUdpSocket *NMUDP1;
    QFrame *Panel5;          // the notice, on the host
    NoticeMovie *swf;

    QString ComputerName;    // this workstation, read once
    QString OwnName;         // its display name in CHAT
    QString Prefix;          // what the next line starts with
    QString ChosenComputer;  // the row chosen last (its key), found again after each re-query
    QString ChosenName;
    bool ChatAvailable = false;
    bool OwnChange = false;  // this workstation is about to change the message box itself
    int Quiet = 5;           // ticks since the message box last changed
    int Refresh = 0;         // ticks toward the next re-query

    void ChatLogin();
    void ChatSend();
    void ChatLogout();
    void BitBtn1Click();
    void BitBtn2Click();
    void Edit1KeyPress(QChar &key);
    void DBGrid1CellClick();
    void StaticText1Click();
    void Timer1Timer();
    void Memo1Change();
    void NMUDP1DataReceived();
    // The mouse moved over the main window's background or desktop at x of a host
    // `hostWidth` wide: near its right edge the panel shows, elsewhere it hides.
    void PointerMoved(int x, int hostWidth);
    // The pointer rests at x (at `global` on the screen) over anything of the main
    // window, a child window or a scroll bar too: at the right edge the hidden panel
    // shows, unless the pointer has stayed where it was when the panel went (on the
    // close button); elsewhere nothing changes.
    void PointerRests(int x, int hostWidth, const QPoint &global);
    // The key that shows the panel, or hides it again, wherever the focus is in the
    // main window: F12.
    static constexpr int ToggleKey = Qt::Key_F12;
    void Toggle();
    // The notice sits left of the panel, `top` pixels down the host.
    void PlaceNotice(int hostWidth, int top);

    bool listening() const;
    QStringList lines() const;   // the message box, line by line

signals:
    // Every datagram that came in, in the order it came, once it is shown (heard) or
    // dropped; a datagram waits while the computer names of the list are looked up.
    void DatagramSettled(const QByteArray &data, bool heard);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void hidePanel();            // hidden, the pointer's place kept
    QPoint hiddenAt_{-1, -1};
    bool Reload();               // re-query CHAT; false when the chosen row is gone
    void Send(bool fromButton);
    bool SendTo(const QString &computer, const QByteArray &bytes);
    enum class Verdict { Heard, Dropped, Waiting };
    Verdict Judge(const QHostAddress &from);
    bool SenderListed(const QHostAddress &from);
    // Starts a lookup, off this thread, of every name listed online whose address is
    // not known or too old; true while any lookup is under way.
    bool LookUpListed();
    void AddressFound(const QString &key, const QHostAddress &address);
    void SettleWaiting();

    QPointer<QFrame> notice_;
    bool chosenFound_ = true;
    bool sentToSelf_ = false;
    struct Known { QHostAddress address; QElapsedTimer age; };
    QHash<QString, Known> addresses_;          // workstation addresses resolved for the sender check
    QSet<QString> lookingUp_;                  // names being resolved now
    QList<QNetworkDatagram> waiting_;          // datagrams in order of arrival, not yet settled
    QThreadPool *lookups_;                     // name resolution never runs on the window's thread
    QElapsedTimer lastSenderReload_;
    bool beepedThisTick_ = false;              // a burst of messages beeps once
};
