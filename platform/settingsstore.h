#pragma once

#include <QString>

namespace quillfen {

// Per-user text values addressed by application, section and key.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    // The stored text, or defaultValue when the key is absent. A key holding
    // the empty text gives the empty text.
    virtual QString read(const QString &application, const QString &section, const QString &key,
                         const QString &defaultValue) = 0;
    virtual void write(const QString &application, const QString &section, const QString &key,
                       const QString &value) = 0;
};

// INI files named after the application ("Tavrin.conf") in the user's
// configuration folder, one group per section. Every write is synced at once,
// since the process may end at any moment.
class IniSettingsStore final : public SettingsStore
{
public:
    // An empty folder means the user's configuration folder.
    explicit IniSettingsStore(QString folder = {});

    QString read(const QString &application, const QString &section, const QString &key,
                 const QString &defaultValue) override;
    void write(const QString &application, const QString &section, const QString &key, const QString &value) override;

    QString filePath(const QString &application) const;

private:
    QString m_folder;
};

} // namespace quillfen
