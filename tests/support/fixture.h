#pragma once

#include "services.h"
#include "settingsstore.h"
#include "testdoubles.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace quillfen {

class Form1;

// A temporary program folder with a name database, settings in a temporary
// folder, and test doubles for everything that would block.
class Fixture
{
public:
    Fixture();
    ~Fixture();

    QString folder() const { return m_dir.path(); }
    QString databaseFile() const { return m_dir.filePath(QStringLiteral("names.db")); }
    QString configFolder() const { return m_dir.filePath(QStringLiteral("config")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // An empty database with the program's schema.
    void makeDatabase();
    // The shipped database with the built-in lists.
    void copyShippedDatabase();
    void insert(const QString &table, const QStringList &names);
    // The values of a table's one column, in stored order.
    QStringList rows(const QString &table) const;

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

private:
    QTemporaryDir m_dir;
};

// Runs SQL on a database file with the program's collation registered.
void execSql(const QString &databaseFile, const QString &sql);

// Runs check as the user "nobody" in a child process when the test runs as
// root (who may write to read-only files and folders), directly otherwise.
// True when check returned true.
bool asUnprivileged(const std::function<bool()> &check);

} // namespace quillfen
