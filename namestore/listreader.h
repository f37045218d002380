#pragma once

#include "platform/filesystem.h"
#include "namestore/namestore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>
#include <vector>

namespace quillfen {

// The entries of one list of the name database as its panel shows them
// (proper case), in no particular order: the user lists and the built-in
// last names with their duplicates, built-in first names once each as the
// database's collation decides. For callers that order the entries themselves.
std::vector<QString> readShownList(const QString &databaseFile, NameSource source, Gender gender, ImportKind kind);

// The names of a list that keeps its duplicates (the user lists, the built-in
// last names) as the database holds them, UTF-8, in no particular order: for
// callers that make the shown text themselves and care for speed. Built-in
// first names go through readShownList.
void readStoredNames(const QString &databaseFile, NameSource source, ImportKind kind,
                     const std::function<void(std::string_view utf8)> &sink);

// The built-in first names of the gender once each, as readShownList has
// them, but as the database holds them (UTF-8) and in no particular order.
// Names of plain ASCII letters are told apart here without the database's
// collation (for them it only ignores case), which spares its sort. False,
// with nothing given to the sink, when a name needs the collation: then
// readShownList reads the list.
bool readBuiltInFirstNames(const QString &databaseFile, Gender gender,
                           const std::function<void(std::string_view utf8)> &sink);

// What a panel would show after importing the files into an empty list: the
// import's reader and rules (the 50-character cut), proper case. Nothing is
// stored. A file that cannot be read throws a Failure naming it.
std::vector<QString> readShownNameFiles(const QList<InputPath> &inputs);

} // namespace quillfen
