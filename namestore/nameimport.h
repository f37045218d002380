#pragma once

#include "platform/filesystem.h"
#include "namestore/importreport.h"
#include "namestore/namefile.h"
#include "namestore/namestore.h"

#include <QString>

class QIODevice;

#include <functional>

namespace quillfen {

// Imports one name file into the first-name or last-name table of the source,
// in the window's numbered steps, and shows nothing: each failing step goes to
// failed, and the import goes on with its next step as the window's does.
ImportReport importNameFile(const QString &databaseFile, const QString &path, ImportKind kind, NameSource source,
                            const ImportFailure &failed);
// The same for a file named as the file system names it, or standard input.
ImportReport importNameFile(const QString &databaseFile, const InputPath &input, ImportKind kind, NameSource source,
                            const ImportFailure &failed);

// The same for names already in memory (a locale's collection): the same
// checks and steps as a file's, read from the device.
ImportReport importNames(const QString &databaseFile, QIODevice &names, ImportKind kind, NameSource source,
                         const ImportFailure &failed);

} // namespace quillfen
