#pragma once

#include "namestore/namestore.h"

#include <QString>

class QWidget;

namespace quillfen {

struct Services;

// Imports one name file into the first-name or last-name table of the source
// through the name store's import, and shows what the user must see: "File
// not found", and the error box with the tag "...Main.FileToListview" and the
// step's number for every failing step. Does not touch the list panels.
void FileToListview(Services &services, QWidget *owner, const QString &path, ImportKind kind, NameSource source);

} // namespace quillfen
