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

} // namespace quillfen
