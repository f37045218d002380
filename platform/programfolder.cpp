#include "platform/programfolder.h"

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

// Copies the shipped database to the per-user place unless a copy is there;
// a copy is made whole or not at all.
void makeUserCopy(const QString &shipped, const QString &copy)
{
    if (QFileInfo::exists(copy) || !QFileInfo::exists(shipped) || !QDir().mkpath(QFileInfo(copy).path()))
        return;
    const QString partial = copy + QStringLiteral(".part");
    QFile::remove(partial);
    if (QFile::copy(shipped, partial)) {
        QFile::setPermissions(partial, QFile::permissions(partial) | QFile::ReadOwner | QFile::WriteOwner);
        if (!QFile::rename(partial, copy))
            QFile::remove(partial);
    }
}

} // namespace

Locations findLocations(const QString &executableFolder, const QString &installedFolder, const QString &userDataFolder)
{
    const QString beside = withoutTrailingSeparator(executableFolder);
    const QString installed = withoutTrailingSeparator(QDir::cleanPath(QDir(beside).absoluteFilePath(installedFolder)));
    const bool isInstalled = QFileInfo(installed).isDir() && !QFileInfo::exists(QDir(beside).filePath(kDatabase));

    Locations found;
    if (!isInstalled) {
        found.programFolder = beside;
        found.databaseFile = QDir(beside).filePath(kDatabase);
        return found;
    }
    found.programFolder = installed;
    const QString shipped = QDir(installed).filePath(kDatabase);
    if (userDataFolder.isEmpty()) {
        found.databaseFile = shipped;
        return found;
    }
    const QString copy = QDir(userDataFolder).filePath(kDatabase);
    makeUserCopy(shipped, copy);
    // With neither file there, the missing shipped file is the one to name.
    found.databaseFile = QFileInfo::exists(copy) || QFileInfo::exists(shipped) ? copy : shipped;
    return found;
}

} // namespace quillfen
