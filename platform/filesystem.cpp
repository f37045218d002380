#include "filesystem.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace quillfen {

bool FileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).lastModified().isValid();
}

bool IsFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString CleanPath(const QString &path)
{
    const QString pair = QStringLiteral("//");
    if (!path.startsWith(QLatin1Char('/'))) {
        QString cleaned = path;
        return cleaned.replace(pair, QStringLiteral("/"));
    }
    qsizetype first = 0;
    while (first < path.size() && path.at(first) == QLatin1Char('/'))
        ++first;
    QString rest = path.mid(first);
    rest.replace(pair, QStringLiteral("/"));
    // There are no network paths to keep here: a leading run of separators
    // is the root.
    return QLatin1Char('/') + rest;
}

void startWriteback(int descriptor, qint64 offset, qint64 bytes)
{
    if (descriptor >= 0 && bytes > 0)
        ::sync_file_range(descriptor, offset, bytes, SYNC_FILE_RANGE_WRITE);
}

ReplacedFile::ReplacedFile(const QString &path)
{
    m_descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    // Small files go at once; so does anything that is not a plain file.
    constexpr off_t kLarge = 1 << 20;
    if (m_descriptor >= 0 && (::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < kLarge)) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

ReplacedFile::~ReplacedFile()
{
    if (m_descriptor < 0)
        return;
    try {
        std::thread([descriptor = m_descriptor] { ::close(descriptor); }).detach();
    } catch (...) {
        // No thread to be had: the wait is this one's.
        ::close(m_descriptor);
    }
}

} // namespace quillfen
