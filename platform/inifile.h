#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillfen {

// The text of an INI file shared with other programs, read and changed one
// key at a time. Values are read as QSettings reads them (quotes, escapes,
// an unquoted comma list joined with commas) and written as QSettings writes
// a text, so files written before read the same. A change touches only the
// key's own line, or adds one: every other byte (other sections, comments,
// lines this reader does not understand, other encodings) stays as it was.
namespace ini {

// The value of the key in the section, or nothing when it is absent. The
// last of several lines for the key counts, as for QSettings.
std::optional<QString> value(const QByteArray &file, const QString &section, const QString &key);

// The file with the key set to the value: its line replaced in place, or
// added at the end of the section, or the section added at the end.
QByteArray withValue(const QByteArray &file, const QString &section, const QString &key, const QString &value);

// How a text value stands after "key=" in the file.
QByteArray escaped(const QString &value);
// A value as it stands after "key=", read back as text.
QString unescaped(QByteArrayView raw);

} // namespace ini

} // namespace quillfen
