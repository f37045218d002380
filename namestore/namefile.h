#pragma once

#include <QString>
#include <QStringView>

#include <functional>

class QIODevice;

namespace quillfen {

// Where a name stood in its line: the line numbers of an import depend on it.
enum class PieceEnd {
    BeforeLineFeed,    // ended by a lone LF inside a line
    RestAfterLineFeed, // the rest of a line that held a LF
    WholeLine,         // a line without a LF
};

enum class FileEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// Reads a name file as a stream: CR, LF and CR LF in any mix separate names,
// empty pieces are skipped, nothing is trimmed. A byte-order mark picks UTF-8
// or UTF-16 and is never part of a name; a file without one is UTF-8 when it
// is valid UTF-8 and Windows-1252 otherwise.
class NameFileReader
{
public:
    explicit NameFileReader(QIODevice &device) : m_device(device) {}

    // Calls sink for every name in file order; stops early when sink returns
    // false. A read error throws a Failure.
    void read(const std::function<bool(QStringView name, PieceEnd end)> &sink);

    // What the last read found: the encoding, and how many blank lines it
    // skipped (an empty piece before a line end; the end of the file after a
    // last line end is none).
    FileEncoding encoding() const { return m_encoding; }
    qint64 blankLines() const { return m_blankLines; }

private:
    FileEncoding detectEncoding();

    QIODevice &m_device;
    FileEncoding m_encoding = FileEncoding::Utf8;
    qint64 m_blankLines = 0;
};

} // namespace quillfen
