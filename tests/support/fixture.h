#pragma once

#include "namedatabase.h"
#include "services.h"
#include "settingsstore.h"
#include "testdoubles.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

namespace quillfen {

class Form1;

// A temporary program folder with a name database, settings in a temporary
// folder, and test doubles for everything that would block.
class Fixture : public DatabaseFolder
{
public:
    Fixture();
    ~Fixture();

    QString configFolder() const { return path(QStringLiteral("config")); }

    // The settings of the section "Quillfen".
    QString setting(const QString &key) const;
    void setSetting(const QString &key, const QString &value);
    bool hasSetting(const QString &key) const;

    // A main window over this fixture, with its load step run.
    std::unique_ptr<Form1> loadMainWindow();

    IniSettingsStore settings;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    ScriptedRandom random;
    RecordingSkin skin;
    Services services;
    int endRequests = 0;
};

// Runs check as the user "nobody" in a child process when the test runs as
// root (who may write to read-only files and folders), directly otherwise.
// True when check returned true.
bool asUnprivileged(const std::function<bool()> &check);

} // namespace quillfen
