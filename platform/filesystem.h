#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace quillfen {

// True when the path's modification time can be read: an existing file or
// folder. False for the empty path.
bool FileExists(const QString &path);

// True when the path names an existing folder. Never fails.
bool IsFolder(const QString &path);

// Collapses doubled "/" separators, scanning left to right without overlap;
// a leading run of separators becomes one.
QString CleanPath(const QString &path);

// A path as the file system holds it (any bytes, not only UTF-8), for a
// message: valid UTF-8 is shown as it is, each byte of an invalid sequence and
// each control character as \xHH, so the message stays one readable line and
// still says which bytes the name holds.
QString shownPath(const QByteArray &nativePath);

// A file to read, named as the file system names it, or standard input.
struct InputPath {
    QByteArray nativePath;
    bool standardInput = false;

    // The command line's way: "-" is standard input (a file named "-" is "./-").
    static InputPath fromArgument(const QByteArray &argument);
    // For messages: "standard input" or the path shown escaped.
    QString shown() const;
};

// True when the input exists: standard input, or a path that can be stat'ed.
bool inputExists(const InputPath &input);

// Opens the input for reading; on failure error holds the system's reason.
bool openInput(QFile &file, const InputPath &input, QString &error);

// Asks the system to start writing a range of an open file to disk and
// returns at once: the sync that ends a save then has less left to wait for.
// Does nothing where the system cannot.
void startWriteback(int descriptor, qint64 offset, qint64 bytes);

// Holds the file at a path that is about to be replaced and, when this goes
// out of scope, lets its old contents go on another thread: freeing a large
// file's blocks takes milliseconds that nobody need wait for.
class ReplacedFile
{
public:
    explicit ReplacedFile(const QString &path);
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile &) = delete;
    ReplacedFile &operator=(const ReplacedFile &) = delete;

private:
    int m_descriptor = -1;
};

} // namespace quillfen
