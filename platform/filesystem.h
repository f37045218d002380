#pragma once

#include <QString>

namespace quillfen {

// True when the path's modification time can be read: an existing file or
// folder. False for the empty path.
bool FileExists(const QString &path);

// True when the path names an existing folder. Never fails.
bool IsFolder(const QString &path);

// Collapses doubled "/" separators, scanning left to right without overlap;
// a leading run of separators becomes one.
QString CleanPath(const QString &path);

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
