#pragma once

#include <QString>

namespace quillfen {

struct Locations {
    // The folder with the files the program reads beside itself.
    QString programFolder;
    // The name database in use.
    QString databaseFile;
};

// Installed, the executable's folder lies beside the installed data folder
// (installedFolder, given relative to the executable's folder or absolute)
// and holds no names.db of its own: the data folder is the program folder,
// and the names in use are always a per-user copy in userDataFolder, made
// from the shipped database the first time, so that nobody (root included)
// writes into the installed files; when neither file is there, the missing
// shipped one is named. Anywhere else (the build tree, a portable
// copy) the executable's folder is the program folder and its names.db is
// the one in use, whether it is there or not, so that a missing or read-only
// file is reported as it is.
Locations findLocations(const QString &executableFolder, const QString &installedFolder, const QString &userDataFolder);

} // namespace quillfen
