#pragma once

#include <QString>
#include <QStringView>

#include <functional>

class QIODevice;

namespace quillfen {

// Where a name stood in its line: the line numbers of an import depend on it.
enum class PieceEnd {
    BeforeLineFeed, // ended by a lone LF inside a line
    RestAfterLineFeed, // the rest of a line that held a LF
    WholeLine, // a line without a LF
};

// Reads a name file as a stream: CR, LF and CR LF in any mix separate names,
// empty pieces are skipped, nothing is trimmed. NUL characters are dropped, and
// a piece of nothing but apostrophes is no name. A byte-order mark, or without
// one the zero bytes of a UTF-16 text, picks UTF-16 LE or BE; the mark is never
// part of a name. Any other file is read name by name: a name that is valid
// UTF-8 is UTF-8, any other is Windows-1252, so one stray byte costs one name.
class NameFileReader
{
public:
    explicit NameFileReader(QIODevice &device) : m_device(device) { }

    // Calls sink for every name in file order; stops early when sink returns
    // false. A read error throws a Failure.
    void read(const std::function<bool(QStringView name, PieceEnd end)> &sink);

    // What the last read skipped and found, for a report. A blank line is an
    // empty piece before a line end (the end of the file after the last line
    // end is none).
    qint64 blankLines() const { return m_blankLines; }
    qint64 apostropheLines() const { return m_apostropheLines; }
    // "UTF-16LE", "UTF-16BE", "UTF-8", "Windows-1252", or for a file read
    // name by name that held both, "UTF-8, Windows-1252 in 3 names".
    QString encodingFound() const;

    // What the read has counted so far. A caller that takes names ahead of
    // the one where it stops puts back what had been counted at that one.
    struct Counts {
        qint64 blankLines = 0;
        qint64 apostropheLines = 0;
        qint64 utf8Names = 0;
        qint64 windows1252Names = 0;
    };
    Counts counts() const { return {m_blankLines, m_apostropheLines, m_utf8Names, m_windows1252Names}; }
    void restoreCounts(const Counts &counts)
    {
        m_blankLines = counts.blankLines;
        m_apostropheLines = counts.apostropheLines;
        m_utf8Names = counts.utf8Names;
        m_windows1252Names = counts.windows1252Names;
    }

private:
    enum class Encoding { Bytes, Utf16LE, Utf16BE };
    Encoding detectEncoding();

    QIODevice &m_device;
    Encoding m_encoding = Encoding::Bytes;
    qint64 m_blankLines = 0;
    qint64 m_apostropheLines = 0;
    qint64 m_utf8Names = 0;
    qint64 m_windows1252Names = 0;
};

} // namespace quillfen
