#include "platform/settingsstore.h"

#include "platform/failure.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillfen {

namespace {

// The file's text; nothing for a file that is not there. A file that is
// there but cannot be read fails: writing without it would lose the other
// programs' sections.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

// The file that a write replaces: a symlinked settings file stays a
// symlink, and the file it points to is replaced.
QString writtenFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
}

bool writeAll(int fd, const QByteArray &text)
{
    const char *at = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// Replaces the file at once: the text goes to a new file beside it, reaches
// the disk, and takes the old file's name; a reader sees the old text or the
// new one, never a part. The old file's permissions stay.
bool replaceFile(const QString &path, const QByteArray &text)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray temporary = name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    struct stat old;
    mode_t mode;
    if (::stat(name.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), name.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    ok = ::fsync(folder) == 0;
    return ::close(folder) == 0 && ok;
}

} // namespace

IniSettingsStore::IniSettingsStore(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString IniSettingsStore::filePath(const QString &application) const
{
    return QDir(m_folder).filePath(application + QStringLiteral(".conf"));
}

QString IniSettingsStore::read(const QString &application, const QString &section, const QString &key,
                               const QString &defaultValue)
{
    const std::optional<QByteArray> text = readFile(filePath(application));
    if (!text)
        return defaultValue;
    return ini::value(*text, section, key).value_or(defaultValue);
}

void IniSettingsStore::write(const QString &application, const QString &section, const QString &key,
                             const QString &value)
{
    const QString path = filePath(application);
    const auto fail = [&] { throw Failure(QStringLiteral("Could not write the settings file %1.").arg(path)); };
    if (!QDir().mkpath(m_folder))
        fail();
    // The file is shared by every program of the vendor: take the lock that
    // QSettings takes, so that no other program's write falls between the
    // read and the write here. Without it (a folder that takes no lock
    // file) the write still goes ahead.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.tryLock(2000);
    const std::optional<QByteArray> text = readFile(path);
    if (!text)
        fail();
    // A value that the file holds already is not written again: every write
    // replaces the file and waits for the disk, and start-up writes back
    // every option it has just read.
    if (ini::value(*text, section, key) == value)
        return;
    const QByteArray changed = ini::withValue(*text, section, key, value);
    // A file that ends inside an open quote would take the new line into
    // that value: such a file is left alone.
    if (ini::value(changed, section, key) != value || !replaceFile(writtenFile(path), changed))
        fail();
}

} // namespace quillfen
