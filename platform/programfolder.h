#pragma once

#include <QString>

#include <functional>

namespace quillfen {

struct Locations {
    // The folder with the files the program reads beside itself.
    QString programFolder;
    // The name database in use.
    QString databaseFile;
};

// The folder of the executable when it holds names.db (the build tree, a
// portable copy), otherwise the installed data folder. When the program
// folder cannot be written, the database in use is a per-user copy in
// userDataFolder, made from the shipped one the first time it is needed; a
// missing shipped file is never replaced by an empty one.
Locations findLocations(const QString &executableFolder, const QString &installedFolder,
                        const QString &userDataFolder);

// The same, with the test for a writable program folder given (a test run as
// root can write everywhere).
Locations findLocations(const QString &executableFolder, const QString &installedFolder,
                        const QString &userDataFolder, const std::function<bool(const QString &folder)> &canWrite);

} // namespace quillfen
