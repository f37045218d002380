#pragma once

#include "namestore.h"

#include <QString>

class QWidget;

namespace quillfen {

struct Services;

// Collapses doubled "/" separators, scanning left to right without overlap;
// a leading run of separators becomes one.
QString CleanPath(const QString &path);

// Imports one name file into the first-name or last-name table of the source.
// Reports its own failures with the tag "...Main.FileToListview"; does not
// touch the list panels.
void FileToListview(Services &services, QWidget *owner, const QString &path, ImportKind kind, NameSource source);

} // namespace quillfen
