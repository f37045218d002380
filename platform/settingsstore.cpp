#include "settingsstore.h"

#include "failure.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace quillfen {

IniSettingsStore::IniSettingsStore(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString IniSettingsStore::filePath(const QString &application) const
{
    return QDir(m_folder).filePath(application + QStringLiteral(".conf"));
}

QString IniSettingsStore::read(const QString &application, const QString &section, const QString &key,
                               const QString &defaultValue)
{
    QSettings settings(filePath(application), QSettings::IniFormat);
    settings.beginGroup(section);
    if (!settings.contains(key))
        return defaultValue;
    const QVariant value = settings.value(key);
    // A hand-edited value with unquoted commas reads back as a list.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void IniSettingsStore::write(const QString &application, const QString &section, const QString &key,
                             const QString &value)
{
    QDir().mkpath(m_folder);
    QSettings settings(filePath(application), QSettings::IniFormat);
    settings.beginGroup(section);
    // A value that the file holds already is not written again: every write
    // replaces the file and waits for the disk, and start-up writes back
    // every option it has just read.
    if (settings.status() == QSettings::NoError && settings.contains(key)) {
        const QVariant stored = settings.value(key);
        if (stored.userType() == QMetaType::QString && stored.toString() == value)
            return;
    }
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Failure(QStringLiteral("Could not write the settings file %1.").arg(filePath(application)));
}

} // namespace quillfen
