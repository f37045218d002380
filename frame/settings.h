#pragma once

#include <QString>

namespace quillfen {

class SettingsStore;

// The text-to-truth conversion of stored option values: True or False in any
// letter case, or a number (zero is false). Anything else fails.
bool parseTruth(const QString &text);
QString truthText(bool value);

// The program's keys in the section "Quillfen" of the application "Tavrin".
class Settings
{
public:
    explicit Settings(SettingsStore &store) : m_store(store) { }

    QString text(const QString &key, const QString &defaultValue) const;
    // A missing key gives the numeric default, 1 or 0.
    bool truth(const QString &key, bool defaultValue) const;
    void setText(const QString &key, const QString &value);
    void setTruth(const QString &key, bool value);

private:
    SettingsStore &m_store;
};

} // namespace quillfen
