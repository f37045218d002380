#pragma once

#include <QTemporaryDir>

#include "namedatabase.h"
#include "frame/services.h"
#include "platform/settingsstore.h"
#include "platform/testdoubles.h"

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

// Runs one test function of this test executable again in a process of its
// own, with more environment (NAME=value) and, when given, under a wrapper
// command (unshare ...); its whole output, or empty when it did not end.
QByteArray runTestAgain(const QString &function, const QStringList &environment, const QStringList &wrapper = {});

// Runs a test function that needs to mount a small file system again in a
// user and mount namespace of its own, when the test is not root. Passed,
// Skipped (no namespace to be had, or already in one) or Failed, with the
// output.
enum class InNamespace { Passed, Skipped, Failed };
InNamespace runInOwnNamespace(const char *testClass, const char *function, QByteArray *output = nullptr);

// A small file system of its own for a full-disk test, in a temporary
// folder, unmounted when this goes. Mounting needs root; otherwise the test
// function has been run again in a user and mount namespace of its own, and
// elsewhere says how that went (output holds what it printed).
class SmallDisk
{
public:
    SmallDisk(const char *size, const char *testClass, const char *function);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    // The mounted folder, and the temporary folder that holds it.
    QString path() const { return m_dir.filePath(QStringLiteral("disk")); }
    QString parent() const { return m_dir.path(); }

    InNamespace elsewhere = InNamespace::Skipped;
    QByteArray output;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Ends the test function where the small disk could not be mounted, as its
// run in a namespace of its own went.
#define QUILLFEN_REQUIRE_MOUNTED(small)                                                                              \
    do {                                                                                                             \
        if (!(small).mounted()) {                                                                                    \
            if ((small).elsewhere == quillfen::InNamespace::Passed)                                                  \
                return;                                                                                              \
            if ((small).elsewhere == quillfen::InNamespace::Skipped)                                                 \
                QSKIP("mounting a small file system needs root or a user namespace");                                \
            QFAIL((small).output.constData());                                                                       \
        }                                                                                                            \
    } while (false)

} // namespace quillfen
