#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillfen {

namespace {

const QString kDatabase = QStringLiteral("names.db");

QString withoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

bool writable(const QString &folder, const QString &database)
{
    const QFileInfo dir(folder);
    if (!dir.isDir() || !dir.isWritable())
        return false;
    // SQLite writes its journal beside the file, so the folder must be
    // writable as well as the file.
    const QFileInfo file(database);
    return !file.exists() || file.isWritable();
}

} // namespace

Locations findLocations(const QString &executableFolder, const QString &installedFolder,
                        const QString &userDataFolder)
{
    return findLocations(executableFolder, installedFolder, userDataFolder, [](const QString &folder) {
        return writable(folder, QDir(folder).filePath(kDatabase));
    });
}

Locations findLocations(const QString &executableFolder, const QString &installedFolder,
                        const QString &userDataFolder, const std::function<bool(const QString &folder)> &canWrite)
{
    Locations found;
    const QString beside = withoutTrailingSeparator(executableFolder);
    found.programFolder = QFileInfo::exists(QDir(beside).filePath(kDatabase))
                              ? beside
                              : withoutTrailingSeparator(QDir::cleanPath(installedFolder));
    const QString shipped = QDir(found.programFolder).filePath(kDatabase);
    if (canWrite(found.programFolder) || userDataFolder.isEmpty()) {
        found.databaseFile = shipped;
        return found;
    }
    const QString copy = QDir(userDataFolder).filePath(kDatabase);
    found.databaseFile = copy;
    if (!QFileInfo::exists(copy) && QFileInfo::exists(shipped) && QDir().mkpath(userDataFolder)) {
        const QString partial = copy + QStringLiteral(".part");
        QFile::remove(partial);
        if (QFile::copy(shipped, partial)) {
            QFile::setPermissions(partial, QFile::permissions(partial) | QFile::ReadOwner | QFile::WriteOwner);
            if (!QFile::rename(partial, copy))
                QFile::remove(partial);
        }
    }
    return found;
}

} // namespace quillfen
