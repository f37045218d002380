#include "export/output.h"

#include "platform/failure.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillfen {

namespace {

// Temporary files of outputs not yet committed. A signal that ends the
// process removes them first; only what is async-signal-safe is used there,
// so the paths sit in fixed buffers.
constexpr int kTemporarySlots = 16;
struct TemporarySlot {
    std::atomic<bool> used{false};
    char path[PATH_MAX]{};
};
TemporarySlot g_temporaries[kTemporarySlots];

extern "C" void removeTemporariesAndDie(int signal)
{
    const int saved = errno;
    for (TemporarySlot &slot : g_temporaries) {
        if (slot.used.load())
            ::unlink(slot.path);
    }
    errno = saved;
    // The handler was reset on entry: the signal now ends the process as it
    // would have without us.
    ::raise(signal);
}

void installSignalCleanup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
            struct sigaction old {
            };
            if (::sigaction(signal, nullptr, &old) != 0)
                continue;
            // A signal the program was started to ignore (nohup, trap '' PIPE)
            // stays ignored; one somebody else handles stays theirs.
            if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
                continue;
            struct sigaction action {
            };
            action.sa_handler = removeTemporariesAndDie;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

int registerTemporary(const QByteArray &path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    installSignalCleanup();
    for (int i = 0; i < kTemporarySlots; ++i) {
        TemporarySlot &slot = g_temporaries[i];
        if (slot.used.load())
            continue;
        std::memcpy(slot.path, path.constData(), size_t(path.size()) + 1);
        slot.used.store(true);
        return i;
    }
    return -1;
}

void unregisterTemporary(int slot)
{
    if (slot >= 0)
        g_temporaries[slot].used.store(false);
}

std::atomic<bool> g_standardOutputClosed{false};

mode_t processUmask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray baseOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Where a path's symlinks lead, following them one by one, so that a link to
// a file not yet made still names where the file goes. Empty with errno set
// when they loop.
QByteArray followLinks(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        if (n < 0)
            return errno == EINVAL || errno == ENOENT ? path : QByteArray();
        const QByteArray next(target, n);
        path = next.startsWith('/') ? next : folderOf(path) + '/' + next;
    }
    errno = ELOOP;
    return {};
}

// A file of this process's temporary folder, gone from the folder at once.
int openSpool()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    QByteArray name = folder + "/quillfen.XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.constData());
    return fd;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The spool's bytes, from its start, to fd where it stands.
bool copySpool(int spool, int fd)
{
    if (::lseek(spool, 0, SEEK_SET) != 0)
        return false;
    std::unique_ptr<char[]> block(new char[1 << 20]);
    for (;;) {
        const ssize_t n = ::read(spool, block.get(), 1 << 20);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(fd, block.get(), size_t(n)))
            return false;
    }
}

bool closeChecked(int &fd)
{
    const int was = fd;
    fd = -1;
    // Linux frees the descriptor even when close reports an error: never retry.
    return was < 0 || ::close(was) == 0 || errno == EINTR;
}

} // namespace

struct Output::State {
    enum class Mode { Replace, InPlace, Special, StandardOutput, Create };
    Mode mode = Mode::Replace;
    // Where write() puts the bytes.
    int fd = -1;
    // InPlace: the file to overwrite; Special with a spool: the device.
    int targetFd = -1;
    bool spooled = false;
    bool regular = false;
    QByteArray target;
    QByteArray temporary;
    int slot = -1;
    mode_t mode_bits = 0;
    QString folder, stem, extension;
    qint64 written = 0;
    bool committed = false;

    ~State()
    {
        if (fd >= 0 && mode != Mode::StandardOutput)
            ::close(fd);
        if (targetFd >= 0 && targetFd != STDOUT_FILENO)
            ::close(targetFd);
    }
};

Output::Output(std::unique_ptr<State> state, QString shown) : m_state(std::move(state)), m_shown(std::move(shown))
{ }

Output::~Output()
{
    discard();
}

void Output::discard() noexcept
{
    if (!m_state || m_state->committed)
        return;
    if (!m_state->temporary.isEmpty()) {
        ::unlink(m_state->temporary.constData());
        unregisterTemporary(m_state->slot);
        m_state->temporary.clear();
    }
}

void Output::fail(int error) const
{
    throw OutputFailure(QString::fromLocal8Bit(std::strerror(error)), m_shown);
}

namespace {

// A new temporary file beside target that no one else can have opened or
// planted: its name is unpredictable and it is made with O_EXCL, which also
// refuses a symlink of that name.
int makeTemporary(const QByteArray &folder, const QByteArray &base, QByteArray &name)
{
    name = folder + "/." + base + ".XXXXXX";
    return ::mkostemp(name.data(), O_CLOEXEC);
}

} // namespace

std::unique_ptr<Output> Output::open(const QByteArray &nativePath, const QString &shown)
{
    if (nativePath == "-")
        return standardOutput();
    auto state = std::make_unique<State>();
    std::unique_ptr<Output> output(new Output(std::move(state), shown));
    State &s = *output->m_state;
    if (nativePath.isEmpty())
        output->fail(ENOENT);

    struct stat status {
    };
    const bool exists = ::stat(nativePath.constData(), &status) == 0;
    if (!exists && errno != ENOENT)
        output->fail(errno);
    // Devices, FIFOs and the process's own descriptors under /dev and /proc
    // are written where they are, as cp and sort -o do.
    const bool viaProc =
        nativePath.startsWith("/dev/fd/") || nativePath.startsWith("/dev/std") || nativePath.startsWith("/proc/");
    if (exists && S_ISDIR(status.st_mode))
        output->fail(EISDIR);
    if (exists && (!S_ISREG(status.st_mode) || viaProc)) {
        s.mode = State::Mode::Special;
        s.fd =
            ::open(nativePath.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (S_ISREG(status.st_mode) ? O_APPEND : 0));
        if (s.fd < 0)
            output->fail(errno);
        return output;
    }

    s.target = followLinks(nativePath);
    if (s.target.isEmpty())
        output->fail(errno);
    s.regular = true;
    const QByteArray folder = folderOf(s.target);
    const int fd = makeTemporary(folder, baseOf(s.target), s.temporary);
    if (fd >= 0) {
        s.fd = fd;
        s.slot = registerTemporary(s.temporary);
        s.mode_bits = exists ? (status.st_mode & 07777) : (0666 & ~processUmask());
        if (::fchmod(fd, s.mode_bits) != 0)
            output->fail(errno);
        // Root saving a user's file leaves it theirs.
        if (exists && (status.st_uid != ::geteuid() || status.st_gid != ::getegid())) [[maybe_unused]]
            const int ignored = ::fchown(fd, status.st_uid, status.st_gid);
        return output;
    }
    const int cause = errno;
    s.temporary.clear();
    // A folder that takes no new file may hold a file the user may write.
    if (exists && (cause == EACCES || cause == EPERM)) {
        s.mode = State::Mode::InPlace;
        s.targetFd = ::open(s.target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (s.targetFd < 0)
            output->fail(errno);
        s.fd = openSpool();
        if (s.fd < 0)
            output->fail(errno);
        s.spooled = true;
        return output;
    }
    output->fail(cause);
}

std::unique_ptr<Output> Output::standardOutput()
{
    auto state = std::make_unique<State>();
    state->mode = State::Mode::StandardOutput;
    state->fd = STDOUT_FILENO;
    std::unique_ptr<Output> output(new Output(std::move(state), QStringLiteral("standard output")));
    // A closed standard output is found before any work is done.
    if (g_standardOutputClosed.load())
        output->fail(EBADF);
    if (::fcntl(STDOUT_FILENO, F_GETFL) < 0)
        output->fail(errno);
    return output;
}

std::unique_ptr<Output> Output::create(const QString &folder, const QString &stem, const QString &extension)
{
    auto state = std::make_unique<State>();
    state->mode = State::Mode::Create;
    state->folder = folder;
    state->stem = stem;
    state->extension = extension;
    std::unique_ptr<Output> output(new Output(std::move(state), QDir(folder).filePath(stem + extension)));
    State &s = *output->m_state;
    const int fd = makeTemporary(QFile::encodeName(folder), QFile::encodeName(stem + extension), s.temporary);
    if (fd < 0) {
        s.temporary.clear();
        output->fail(errno);
    }
    s.fd = fd;
    s.regular = true;
    s.slot = registerTemporary(s.temporary);
    if (::fchmod(fd, 0666 & ~processUmask()) != 0)
        output->fail(errno);
    return output;
}

void Output::write(const char *data, size_t size)
{
    State &s = *m_state;
    if (!writeAll(s.fd, data, size))
        fail(errno);
    // The file starts going to disk block by block, so the closing sync has
    // little left to wait for.
    if (s.regular && size >= (size_t(1) << 18))
        startWriteback(s.fd, s.written, qint64(size));
    s.written += qint64(size);
}

bool Output::isTerminal() const
{
    const State &s = *m_state;
    return (s.mode == State::Mode::StandardOutput || s.mode == State::Mode::Special) && ::isatty(s.fd) == 1;
}

QByteArray Output::libraryPath() const
{
    State &s = *m_state;
    if (s.mode == State::Mode::Special || s.mode == State::Mode::StandardOutput) {
        // A library may seek in its file: it writes into a spool that
        // commit() copies out.
        if (!s.spooled) {
            s.targetFd = s.fd;
            s.fd = openSpool();
            if (s.fd < 0) {
                s.fd = s.targetFd;
                s.targetFd = -1;
                fail(errno);
            }
            s.spooled = true;
        }
    }
    const QByteArray viaProc = "/proc/self/fd/" + QByteArray::number(s.fd);
    if (::access(viaProc.constData(), W_OK) == 0)
        return viaProc;
    if (!s.temporary.isEmpty())
        return s.temporary;
    fail(ENOENT);
}

void Output::commit()
{
    State &s = *m_state;
    if (s.committed)
        return;
    switch (s.mode) {
    case State::Mode::Replace:
    case State::Mode::Create:
        commitNewFile();
        break;
    case State::Mode::InPlace:
        commitInPlace();
        break;
    case State::Mode::Special:
        commitSpecial();
        break;
    case State::Mode::StandardOutput:
        commitStandardOutput();
        break;
    }
    s.committed = true;
}

// The temporary file, synced, takes the target's name (Replace) or the first
// free one (Create).
void Output::commitNewFile()
{
    State &s = *m_state;
    if (::fdatasync(s.fd) != 0 || !closeChecked(s.fd))
        fail(errno);
    if (s.mode == State::Mode::Replace) {
        if (::rename(s.temporary.constData(), s.target.constData()) != 0)
            fail(errno);
    } else {
        // The name is claimed only now, and only if nobody has it: two
        // saves in the same second never share one.
        const QDir dir(s.folder);
        for (int n = 1;; ++n) {
            const QString name =
                n == 1 ? s.stem + s.extension : QStringLiteral("%1 (%2)%3").arg(s.stem).arg(n).arg(s.extension);
            const QString path = dir.filePath(name);
            const QByteArray native = QFile::encodeName(path);
            int result = ::renameat2(AT_FDCWD, s.temporary.constData(), AT_FDCWD, native.constData(), RENAME_NOREPLACE);
            if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
                // A file system without that rename: a hard link is just as exclusive.
                result = ::link(s.temporary.constData(), native.constData());
                if (result == 0)
                    ::unlink(s.temporary.constData());
            }
            if (result == 0) {
                m_shown = path;
                break;
            }
            if (errno != EEXIST || n >= 9999)
                fail(errno);
        }
    }
    unregisterTemporary(s.slot);
    s.temporary.clear();
}

void Output::commitInPlace()
{
    State &s = *m_state;
    // Nothing of the earlier file is touched until the new content is
    // whole and its room on the disk is reserved.
    // A library writes the spool through a descriptor of its own: its
    // size is the content's, whoever wrote it.
    struct stat before {
    };
    struct stat content {
    };
    if (::fstat(s.targetFd, &before) != 0 || ::fstat(s.fd, &content) != 0)
        fail(errno);
    if (content.st_size > 0) {
        const int error = ::posix_fallocate(s.targetFd, 0, content.st_size);
        if (error != 0) {
            [[maybe_unused]] const int ignored = ::ftruncate(s.targetFd, before.st_size);
            fail(error);
        }
    }
    if (!copySpool(s.fd, s.targetFd) || ::ftruncate(s.targetFd, content.st_size) != 0 || ::fdatasync(s.targetFd) != 0
        || !closeChecked(s.targetFd))
        fail(errno);
    closeChecked(s.fd);
}

void Output::commitSpecial()
{
    State &s = *m_state;
    if (s.spooled && !copySpool(s.fd, s.targetFd))
        fail(errno);
    if (s.spooled) {
        closeChecked(s.fd);
        s.fd = s.targetFd;
        s.targetFd = -1;
    }
    if (!closeChecked(s.fd))
        fail(errno);
}

void Output::commitStandardOutput()
{
    State &s = *m_state;
    if (s.spooled) {
        if (!copySpool(s.fd, STDOUT_FILENO))
            fail(errno);
        closeChecked(s.fd);
        s.fd = STDOUT_FILENO;
        s.targetFd = -1;
    }
    // Closing a copy of the descriptor reports what a file system keeps
    // until the close (NFS), while the real one stays open.
    int copy = ::dup(STDOUT_FILENO);
    if (copy < 0 || !closeChecked(copy))
        fail(errno);
}

void holdStandardStreams()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        if (fd == STDOUT_FILENO)
            g_standardOutputClosed.store(true);
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

void writeStandardOutput(std::string_view text)
{
    // The same checks as any output's; committing a standard output only
    // checks it, never closes it.
    const std::unique_ptr<Output> output = Output::standardOutput();
    output->write(text);
    output->commit();
}

} // namespace quillfen
