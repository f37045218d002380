/*
 * Provides helpers for paths and files. They cover existence and folder tests, separator cleanup,
 * a readable form of raw native path bytes, and input read from a path or from "-" as standard
 * input. Input paths stay as native bytes from the argument until a message needs them through
 * shownPath. ReplacedFile keeps a descriptor open on a large regular file, and its destructor
 * hands the final close to a detached thread so the caller does not wait for it.
 */
#include "platform/filesystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace quillfen {

bool FileExists(const QString &path)
{
    // A valid last-modified time means the path can be looked up, so folders count too. An empty
    // path is never found.
    return !path.isEmpty() && QFileInfo(path).lastModified().isValid();
}

bool IsFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString CleanPath(const QString &path)
{
    const QString pair = QStringLiteral("//");
    // In a relative path, runs are replaced left to right without rescanning, so "a//b" becomes
    // "a/b" and a run of three becomes two.
    if (!path.startsWith(QLatin1Char('/'))) {
        QString cleaned = path;
        return cleaned.replace(pair, QStringLiteral("/"));
    }
    qsizetype first = 0;
    while (first < path.size() && path.at(first) == QLatin1Char('/'))
        ++first;
    // Every leading separator is dropped, and one is put back: "///usr//lib" gives "/usr/lib".
    QString rest = path.mid(first);
    rest.replace(pair, QStringLiteral("/"));
    // There are no network paths to keep here: a leading run of separators
    // is the root.
    return QLatin1Char('/') + rest;
}

// ASCII control bytes, DEL and C1 characters are shown as lowercase \xNN. Valid multi-byte UTF-8
// is kept. Any other byte is escaped alone, and the scan resumes at the next byte. For example,
// bytes 66 FF 0A give "f\xff\x0a".
QString shownPath(const QByteArray &nativePath)
{
    QString shown;
    shown.reserve(nativePath.size());
    const auto escape = [&](unsigned char byte) {
        shown += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    };
    const qsizetype size = nativePath.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = static_cast<unsigned char>(nativePath[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F)
                escape(lead);
            else
                shown += QLatin1Char(char(lead));
            ++i;
            continue;
        }
        // The longest valid sequence that starts here, if any.
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const QByteArrayView sequence = QByteArrayView(nativePath).sliced(i, std::min(length, size - i));
        if (length > 1 && sequence.size() == length && sequence.isValidUtf8()) {
            const QString character = QString::fromUtf8(sequence);
            const char32_t code = character.toUcs4().value(0);
            // C1 controls are as unreadable as C0 ones.
            if (code >= 0x80 && code < 0xA0)
                for (const char byte : sequence)
                    escape(static_cast<unsigned char>(byte));
            else
                shown += character;
            i += length;
        } else {
            escape(lead);
            ++i;
        }
    }
    return shown;
}

InputPath InputPath::fromArgument(const QByteArray &argument)
{
    InputPath input;
    // Other arguments are kept as bytes, with no conversion to text.
    if (argument == "-")
        input.standardInput = true;
    else
        input.nativePath = argument;
    return input;
}

QString InputPath::shown() const
{
    return standardInput ? QStringLiteral("standard input") : shownPath(nativePath);
}

bool inputExists(const InputPath &input)
{
    struct stat status {
    };
    // Only existence is tested: a file that cannot be read still counts.
    return input.standardInput || (!input.nativePath.isEmpty() && ::stat(input.nativePath.constData(), &status) == 0);
}

bool openInput(QFile &file, const InputPath &input, QString &error)
{
    if (input.standardInput) {
        // Through the stream, not the descriptor: Qt then asks the stream
        // for the end of a pipe instead of taking "nothing buffered" for it.
        if (file.open(stdin, QIODevice::ReadOnly))
            return true;
        error = file.errorString();
        return false;
    }
    // The native bytes are opened directly, without going back and forth through QString. CLOEXEC
    // keeps the descriptor out of child processes.
    const int descriptor = ::open(input.nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // AutoCloseHandle makes QFile close the descriptor. When QFile refuses it, the descriptor is
    // closed here instead.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(descriptor);
        return false;
    }
    return true;
}

void startWriteback(int descriptor, qint64 offset, qint64 bytes)
{
    // Writeback of the range starts without waiting for it. A closed descriptor or an empty range
    // does nothing.
    if (descriptor >= 0 && bytes > 0)
        ::sync_file_range(descriptor, offset, bytes, SYNC_FILE_RANGE_WRITE);
}

ReplacedFile::ReplacedFile(const QString &path)
{
    // NONBLOCK keeps the open from hanging on a FIFO or device. Those are closed at once below,
    // because they are not regular files.
    m_descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {
    };
    // Small files go at once; so does anything that is not a plain file.
    constexpr off_t kLarge = 1 << 20;
    if (m_descriptor >= 0
        && (::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < kLarge)) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

ReplacedFile::~ReplacedFile()
{
    if (m_descriptor < 0)
        return;
    try {
        // The descriptor is captured by value, because the object is gone by the time the thread
        // runs. If std::thread cannot start, it throws and the close happens here.
        std::thread([descriptor = m_descriptor] { ::close(descriptor); }).detach();
    } catch (...) {
        // No thread to be had: the wait is this one's.
        ::close(m_descriptor);
    }
}

} // namespace quillfen
