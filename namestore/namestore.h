#pragma once

#include <QString>
#include <QStringView>

namespace quillfen {

class DbConnection;
class NameListModel;

enum class NameSource { None, BuiltIn, User };
enum class Gender { None, Both, Male, Female };
enum class ImportKind : qint16 { FirstNames = 1, LastNames = 2 };

// Opens a read-write connection to the name database, as every operation does.
void openNameDatabase(DbConnection &connection, const QString &databaseFile);

// Refills both lists for the source and gender. A list is cleared only once
// its statement has opened; a read that fails leaves the rows read so far.
// Failures pass to the caller.
void refillNameLists(const QString &databaseFile, NameSource source, Gender gender, NameListModel &firstNames,
                     NameListModel &lastNames);

// Runs one of the deletes of a built-in name with the text of a list entry as shown.
void deleteListedName(DbConnection &connection, const char *statement, const QString &listed);

// The insert for a source and kind, or nullptr when no source is selected.
const char *insertStatement(NameSource source, ImportKind kind);

} // namespace quillfen
