/*
 * Makes temporary folders marked with an owner file and removes them on every exit path it can
 * hook, and removes folders left by processes that are gone. Each OwnedFolder puts its path in a
 * process-wide Registry, which keeps a mutex-guarded list and a fixed array of atomic slots that
 * the signal handler reads without locking. On first use the Registry installs the atexit,
 * quick-exit, terminate and SIGTERM/SIGINT/SIGHUP hooks that empty the list. removeAbandoned walks
 * a parent folder and removes only this user's folders whose owning process is judged gone by boot
 * id, process number and start time.
 */
#include "ownedfolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/syscall.h>
#endif

namespace {

// readOwner rejects any owner file whose first line differs from this.
const char OwnerHeader[] = "owner of a temporary folder";
const char OwnerFile[] = "owner";

// ---------------------------------------------------------------- who we are

// Files and folders are read and removed without Qt here: the program's end runs
// this after Qt's own state may be gone.
std::string readSmallFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads at most 4096 bytes; a file that cannot be opened gives gcount 0 and so an empty
    // string.
    std::string out(4096, '\0');
    in.read(out.data(), std::streamsize(out.size()));
    out.resize(size_t(in.gcount()));
    return out;
}

std::string trimmed(std::string s)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// The boot of the machine: a process of another boot is gone whatever its number.
std::string bootId() { return trimmed(readSmallFile("/proc/sys/kernel/random/boot_id")); }

// When a process started, in clock ticks since the boot; empty when it cannot be read.
// With the process number it names one process: a number used again belongs to a
// process that started later.
std::string processStart(long long pid)
{
    const std::string stat = readSmallFile("/proc/" + std::to_string(pid) + "/stat");
    // The program's name sits in parentheses and may itself contain ')', so the last one marks its
    // end.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return {};
    // the fields after the program's name, which may hold blanks, start with the
    // state (the third); the start time is the twenty-second
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // Counting from the state as i == 0 (field 3), i == 19 is field 22.
    for (int i = 0; i < 20 && (fields >> field); ++i) {
        if (i == 19) return field;
    }
    return {};
}

qint64 userId()
{
#if defined(Q_OS_UNIX)
    return qint64(::getuid());
#else
    // Without a user id the owner file records -1, and a later start compares it with its own -1.
    return -1;
#endif
}

qint64 processId() { return QCoreApplication::applicationPid(); }

QString programPath()
{
    // Once the application object is gone, as at the program's end, the program is written as "?".
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    return path.isEmpty() ? QStringLiteral("?") : path;
}

struct Owner {
    // These defaults matter only when readOwner fails, since it requires both a user and a process
    // line.
    long long user = -2;
    long long pid = 0;
    std::string program, boot, started;
};

QByteArray ownerText()
{
    // The result looks like the header, then lines "user 1000", "program /path", "process 4321",
    // "boot <id>" and "started <ticks>", each ending in a newline.
    QByteArray t = OwnerHeader;
    t += "\nuser " + QByteArray::number(userId());
    t += "\nprogram " + programPath().toUtf8();
    t += "\nprocess " + QByteArray::number(processId());
    t += "\nboot " + QByteArray::fromStdString(bootId());
    t += "\nstarted " + QByteArray::fromStdString(processStart(processId()));
    t += '\n';
    return t;
}

bool readOwner(const std::filesystem::path &folder, Owner *o)
{
    std::istringstream in(readSmallFile((folder / OwnerFile).string()));
    std::string line;
    if (!std::getline(in, line) || line != OwnerHeader) return false;
    bool userOk = false, pidOk = false;
    while (std::getline(in, line)) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const std::string key = line.substr(0, blank), value = line.substr(blank + 1);
        char *end = nullptr;
        if (key == "user") {
            o->user = std::strtoll(value.c_str(), &end, 10);
            // strtoll on an empty string leaves end at its terminator, so emptiness is checked
            // separately; a value such as "12x" fails the *end check.
            userOk = !value.empty() && *end == 0;
        } else if (key == "process") {
            o->pid = std::strtoll(value.c_str(), &end, 10);
            pidOk = !value.empty() && *end == 0;
        } else if (key == "program") {
            o->program = value;
        } else if (key == "boot") {
            o->boot = value;
        } else if (key == "started") {
            o->started = value;
        }
    }
    // A zero or negative number would make kill address a process group rather than one process.
    return userOk && pidOk && o->pid > 0;
}

enum class OwnerState { Running, Gone, Unknown };

OwnerState stateOf(const Owner &o)
{
#if defined(Q_OS_UNIX)
    const std::string boot = bootId();
    // The boots are compared only when both ids are known, so a system without /proc skips this
    // test.
    if (!o.boot.empty() && !boot.empty() && o.boot != boot) return OwnerState::Gone;
    // Signal 0 only tests for the process; EPERM means it exists but belongs to another user.
    if (::kill(pid_t(o.pid), 0) == 0 || errno == EPERM) {
        // the number may belong to a later process by now
        const std::string started = processStart(o.pid);
        if (!o.started.empty() && !started.empty() && started != o.started) return OwnerState::Gone;
        return OwnerState::Running;
    }
    // Errors other than ESRCH give Unknown, which leaves the folder in place.
    return errno == ESRCH ? OwnerState::Gone : OwnerState::Unknown;
#else
    Q_UNUSED(o);
    return OwnerState::Unknown;
#endif
}

void removeTree(const std::string &path)
{
    std::error_code ec;
    // Errors are ignored, so a folder that is only partly removed stays.
    std::filesystem::remove_all(path, ec);
}

// ---------------------------------------------------------------- folders held

// What a signal handler may read: the held folders' paths in fixed slots.
struct Slot {
    std::atomic<int> state{0};   // 0 free, 1 being written, 2 held
    // Holds the path with its terminator; paths of 1024 bytes or more get no slot and so are not
    // removed by the signal handler.
    char path[1024];
};
// A folder held while all 64 slots are taken is kept in the list only.
constexpr int SlotCount = 64;
Slot heldSlots[SlotCount];

#if defined(Q_OS_UNIX)
// Removes a folder of files with system calls only, as a signal handler may.
void removeFolderFromHandler(const char *path)
{
#if defined(Q_OS_LINUX)
    // unlinkat without AT_REMOVEDIR removes only files; rmdir then succeeds once the folder is
    // empty, and when it fails, for example because a file appeared meanwhile, the pass is
    // repeated up to three times.
    for (int pass = 0; pass < 3; ++pass) {
        const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        alignas(8) char buf[4096];
        for (;;) {
            // getdents64 returns the number of bytes filled, 0 at the end and a negative value on
            // error.
            const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
            if (n <= 0) break;
            for (long off = 0; off < n;) {
                // a directory entry: inode (8), offset (8), record length (2), type (1), name
                unsigned short reclen;
                // The record length is copied rather than read in place because it may not be
                // aligned.
                std::memcpy(&reclen, buf + off + 16, sizeof reclen);
                const char *name = buf + off + 19;
                // The offset moves before the dot entries are skipped, so that skip cannot loop on
                // one record.
                off += reclen;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                ::unlinkat(fd, name, 0);
            }
        }
        ::close(fd);
        if (::rmdir(path) == 0) return;
    }
#else
    ::rmdir(path);
#endif
}

const int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Indexed as HandledSignals; only the signals given our handler get an entry here.
struct sigaction previousActions[3];

void onSignal(int sig)
{
    // Only slots in state 2 are read; a slot still being written is skipped.
    for (Slot &s : heldSlots)
        if (s.state.load(std::memory_order_acquire) == 2) removeFolderFromHandler(s.path);
    // then as the signal would have been without us
    for (int i = 0; i < 3; ++i) {
        if (HandledSignals[i] != sig) continue;
        ::sigaction(sig, &previousActions[i], nullptr);
        // With the previous action restored, a plain previous handler is called directly;
        // otherwise, for the default, an SA_SIGINFO handler or any other case, the signal is
        // raised again so that action runs.
        if (!(previousActions[i].sa_flags & SA_SIGINFO) && previousActions[i].sa_handler != SIG_DFL &&
            previousActions[i].sa_handler != SIG_IGN) {
            previousActions[i].sa_handler(sig);
            return;
        }
    }
    ::raise(sig);
}
#endif

class Registry {
public:
    static Registry &instance()
    {
        // never destroyed: the program's end still needs it
        static Registry *r = new Registry;
        return *r;
    }
    void hold(const std::string &path)
    {
        std::lock_guard<std::mutex> lock(m_);
        held_.push_back(path);
        if (path.size() >= sizeof(Slot::path)) return;
        for (Slot &s : heldSlots) {
            int expected = 0;
            // Setting 1 claims a free slot so the handler never reads a half-copied path; storing
            // 2 with release then publishes it.
            if (!s.state.compare_exchange_strong(expected, 1)) continue;
            std::memcpy(s.path, path.c_str(), path.size() + 1);
            s.state.store(2, std::memory_order_release);
            return;
        }
    }
    void release(const std::string &path)
    {
        std::lock_guard<std::mutex> lock(m_);
        // Only one entry goes, so a path held twice is still held once.
        const auto it = std::find(held_.begin(), held_.end(), path);
        if (it != held_.end()) held_.erase(it);
        for (Slot &s : heldSlots)
            if (s.state.load(std::memory_order_acquire) == 2 && path == s.path) {
                s.state.store(0, std::memory_order_release);
                return;
            }
    }
    bool holds(const std::string &path)
    {
        std::lock_guard<std::mutex> lock(m_);
        return std::find(held_.begin(), held_.end(), path) != held_.end();
    }
    // Every folder still held goes: at the program's end, or on its way out.
    void removeAll()
    {
        // The list is copied under the lock and worked on without it, because release takes the
        // same mutex, which is not recursive.
        std::vector<std::string> paths;
        {
            std::lock_guard<std::mutex> lock(m_);
            paths = held_;
        }
        for (const std::string &p : paths) {
            removeTree(p);
            release(p);
        }
    }
    void startCleaner(std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(m_);
        if (cleaner_.joinable()) return;   // one a program is enough
        cleaner_ = std::thread(std::move(work));
    }
    // removeAbandonedIn checks this between entries, so the exit hook's join waits for at most one
    // entry.
    std::atomic<bool> stopping{false};

private:
    Registry()
    {
        std::atexit([] {
            Registry &r = instance();
            r.stopping = true;
            std::thread t;
            {
                std::lock_guard<std::mutex> lock(r.m_);
                t = std::move(r.cleaner_);
            }
            // The thread is joined outside the lock, because the cleaner calls holds(), which
            // takes the same mutex.
            if (t.joinable()) t.join();
            r.removeAll();
        });
        // quick_exit runs no atexit hooks, so this hook removes the folders without waiting for
        // the cleaner.
        std::at_quick_exit([] { instance().removeAll(); });
        // Static so that the captureless handler can still reach the handler that was there
        // before.
        static std::terminate_handler previous = std::set_terminate([] {
            instance().removeAll();
            if (previous) previous();
            std::abort();
        });
#if defined(Q_OS_UNIX)
        for (int i = 0; i < 3; ++i) {
            struct sigaction now {};
            // Passing a null new action only reads the current one.
            if (::sigaction(HandledSignals[i], nullptr, &now) != 0) continue;
            // a signal the program was told to ignore stays ignored
            if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) continue;
            previousActions[i] = now;
            struct sigaction ours {};
            ours.sa_handler = onSignal;
            sigemptyset(&ours.sa_mask);
            ::sigaction(HandledSignals[i], &ours, nullptr);
        }
#endif
    }

    std::mutex m_;
    std::vector<std::string> held_;
    std::thread cleaner_;
};

} // namespace

OwnedFolder::OwnedFolder(const QString &prefix, const QString &parent)
{
    Registry &registry = Registry::instance();
    // QTemporaryDir replaces the trailing XXXXXX with characters that make the name unique.
    QTemporaryDir dir(parent + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    if (!dir.isValid()) {
        error_ = dir.errorString();
        return;
    }
    // Removal belongs to this object and the Registry, not to the QTemporaryDir going out of
    // scope.
    dir.setAutoRemove(false);
    const QString path = QFileInfo(dir.path()).absoluteFilePath();
    // Converted to the local file-name encoding, so std::filesystem and the signal handler use the
    // same bytes that Qt would.
    const std::string native = QFile::encodeName(path).toStdString();
    // held before it is marked, so no way out leaves it unmarked and unremoved
    registry.hold(native);
    // QSaveFile writes to a temporary file and renames it on commit, so a later start finds either
    // a whole owner file or none, and with none the folder is left alone.
    QSaveFile owner(path + QLatin1Char('/') + ownerFileName());
    const QByteArray text = ownerText();
    if (!owner.open(QIODevice::WriteOnly) || owner.write(text) != text.size() || !owner.commit()) {
        error_ = owner.errorString();
        // path_ stays empty, so isValid() is false and the destructor does nothing.
        removeTree(native);
        registry.release(native);
        return;
    }
    path_ = path;
}

OwnedFolder::~OwnedFolder()
{
    if (path_.isEmpty()) return;
    const std::string native = QFile::encodeName(path_).toStdString();
    removeTree(native);
    Registry::instance().release(native);
}

QString OwnedFolder::ownerFileName() { return QString::fromLatin1(OwnerFile); }

namespace {
int removeAbandonedIn(const std::string &prefix, const std::string &parent)
{
    namespace fs = std::filesystem;
    Registry &registry = Registry::instance();
    const long long me = userId();
    int removed = 0;
    std::error_code ec;
    // An error while iterating ends the walk with whatever has been removed so far.
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        if (registry.stopping) break;
        const std::string name = it->path().filename().string();
        // Example: with prefix "rep", the name "repA1b2c3" matches and "xrep" does not.
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code sec;
        // symlink_status does not follow links, so a link to a folder is skipped.
        const fs::file_status st = fs::symlink_status(it->path(), sec);
        if (sec || st.type() != fs::file_type::directory) continue;
#if defined(Q_OS_UNIX)
        struct stat info {};
        // A folder not owned by this user is skipped before its owner file is read.
        if (::lstat(it->path().c_str(), &info) != 0 || (long long)info.st_uid != me) continue;
#endif
        const std::string folder = fs::absolute(it->path(), sec).string();
        // This process's own folders are skipped, even though their owner is running.
        if (registry.holds(folder)) continue;
        Owner o;
        if (!readOwner(folder, &o) || o.user != me) continue;
        // Running and Unknown both keep the folder; off Unix stateOf only gives Unknown, so
        // nothing is removed there.
        if (stateOf(o) != OwnerState::Gone) continue;
        fs::remove_all(folder, sec);
        // A folder counts only if it is gone afterwards.
        if (!sec && !fs::exists(folder, sec)) ++removed;
    }
    return removed;
}
} // namespace

int OwnedFolder::removeAbandoned(const QString &prefix, const QString &parent)
{
    return removeAbandonedIn(QFile::encodeName(prefix).toStdString(), QFile::encodeName(parent).toStdString());
}

void OwnedFolder::removeAbandonedInBackground(const QString &prefix, const QString &parent)
{
    const std::string p = QFile::encodeName(prefix).toStdString(), where = QFile::encodeName(parent).toStdString();
    // The strings are captured by value because the thread runs on after this call returns.
    Registry::instance().startCleaner([p, where] { removeAbandonedIn(p, where); });
}
