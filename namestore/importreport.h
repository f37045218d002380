#pragma once

#include <QString>

#include <functional>

namespace quillfen {

// What the import of one name file did.
struct ImportReport {
    // False when the path names no existing file ("File not found").
    bool found = false;
    // Names that reached the database.
    qint64 stored = 0;
    // Names the database refused one by one.
    qint64 refused = 0;
    qint64 blankLines = 0;
    // Lines of nothing but apostrophes: no names.
    qint64 apostropheLines = 0;
    // Names longer than 50 characters, stored cut.
    qint64 cut = 0;
    // As the reader found it ("UTF-8", "UTF-16LE", ...).
    QString encoding;
    // The file could be opened and read to its end (or to the failure that
    // ended it).
    bool read = false;
    // A failure of the database itself ended the import of this file.
    bool stopped = false;
};

// A failing step: the line number that the window's error box shows for it
// and the failing component's own description.
using ImportFailure = std::function<void(int line, const QString &description)>;

} // namespace quillfen
