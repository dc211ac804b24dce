#pragma once
// Every message box of the program goes through one service, so tests can answer
// the boxes and read back every text that was shown.

#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QWidget;

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

enum MsgButton { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64, mbAll = 128 };
using MsgButtons = int;

// Answers, numbered as the platform's modal results and box answers.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8 };

// The flags of the system message box the windows call with a caption.
enum MbFlags {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
};
enum { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct ShownMessage {
    MsgType type;
    QString text;
    QString caption;
    MsgButtons buttons;
    int answer;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int show(MsgType type, const QString &text, MsgButtons buttons, const QString &caption) = 0;
};

// The service in use; the default shows real boxes.
MessageService *messageService();
// Replaces the service (nullptr restores the default). The caller keeps ownership.
void setMessageService(MessageService *svc);

int MessageDlg(const QString &text, MsgType type, MsgButtons buttons);
void ShowMessage(const QString &text);
int MessageBox(const QString &text, const QString &caption, int flags);

// The window of the program that is on top of all its others now, besides `besides`
// (nullptr when none is shown): a modal window that stays on top of the others or is
// put above one that does; else a window that stays on top (the active one first);
// else the modal window being shown; else the active window.
QWidget *TopWindow(const QWidget *besides = nullptr);
// Puts a window that is about to be shown (a box, a modal window) above every other
// window of the program, a window that stays on top included: the window manager keeps
// it over the one on top now. Its owner stays as it is.
void PlaceOnTop(QWidget *window);

// A service for tests: records every box, answers from a queue, and otherwise with
// the box's first of OK, Yes.
class ScriptedMessages : public MessageService {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    int show(MsgType type, const QString &text, MsgButtons buttons, const QString &caption) override;
    void answerNext(int answer) { answers_.append(answer); }
    const QVector<ShownMessage> &shown() const { return shown_; }
    QStringList texts() const;
    QString lastText() const { return shown_.isEmpty() ? QString() : shown_.last().text; }
    void clear() { shown_.clear(); answers_.clear(); }

private:
    MessageService *previous_;
    QVector<ShownMessage> shown_;
    QVector<int> answers_;
};

// Modal windows are shown through one service too: tests act on the window
// instead of waiting for a user.
class ModalService {
public:
    virtual ~ModalService() = default;
    virtual int showModal(QWidget *form) = 0;
};
ModalService *modalService();
void setModalService(ModalService *svc);
int ShowModal(QWidget *form);

class ScriptedModals : public ModalService {
public:
    using Handler = std::function<int(QWidget *)>;
    ScriptedModals();
    ~ScriptedModals() override;
    int showModal(QWidget *form) override;
    void onNext(Handler h) { handlers_.append(std::move(h)); }
    void onEvery(Handler h) { every_ = std::move(h); }
    // Drops the answers no window took.
    void clearPending() { handlers_.clear(); }
    const QStringList &shownClasses() const { return shown_; }

private:
    ModalService *previous_;
    QVector<Handler> handlers_;
    Handler every_;
    QStringList shown_;
};
