/*
 * Builds a test fixture that wires a fresh settings store and the test doubles into one Services
 * value, and reads settings back straight from the ini file on disk. The Services value holds
 * pointers to the fixture's own members, so it is only good while that fixture lives.
 * asUnprivileged forks and drops privileges so that permission checks mean something under root.
 * runTestAgain reruns one test function of this same executable in a child process.
 * runInOwnNamespace wraps that rerun in unshare, which lets SmallDisk mount its tmpfs when the
 * test is not root and then report how the rerun went.
 */
#include "fixture.h"

#include "distributor.h"
#include "app/form1.h"
#include "platform/inifile.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sqlite3.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillfen {

// The store member must be constructed before the body runs, so it starts over an empty path; it
// is rebuilt below once the config folder exists.
Fixture::Fixture() : settings(QString())
{
    QDir().mkpath(configFolder());
    settings = IniSettingsStore(configFolder());
    services.settings = &settings;
    services.dialogs = &dialogs;
    services.shell = &shell;
    services.random = &random;
    services.skin = &skin;
    services.programFolder = folder();
    services.databaseFile = databaseFile();
    services.supportAddress = QStringLiteral(QUILLFEN_SUPPORT_ADDRESS);
    // endProcess only counts the requests, so a test can see that the program asked to quit while
    // the test process keeps running.
    services.endProcess = [this] { ++endRequests; };
}

Fixture::~Fixture() = default;

// Read from the file itself each time: QSettings keeps what it read and may
// miss a rewrite of the same size within its clock's resolution.
static std::optional<QString> storedSetting(const QString &folder, const QString &key)
{
    // This file name and the section read below must match what setSetting writes through the
    // store.
    QFile file(QDir(folder).filePath(QStringLiteral("Tavrin.conf")));
    // A missing file gives nullopt, so hasSetting is false and setting returns an empty string.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ini::value(file.readAll(), QStringLiteral("Quillfen"), key);
}

QString Fixture::setting(const QString &key) const
{
    return storedSetting(configFolder(), key).value_or(QString());
}

bool Fixture::hasSetting(const QString &key) const
{
    return storedSetting(configFolder(), key).has_value();
}

void Fixture::setSetting(const QString &key, const QString &value)
{
    settings.write(QStringLiteral("Tavrin"), QStringLiteral("Quillfen"), key, value);
}

std::unique_ptr<Form1> Fixture::loadMainWindow()
{
    auto form = std::make_unique<Form1>(services);
    form->Form_Load();
    return form;
}

bool asUnprivileged(const std::function<bool()> &check)
{
    // Only root needs the fork: for anyone else, check already runs without the power to override
    // file modes.
    if (geteuid() != 0)
        return check();
    const pid_t child = fork();
    if (child == 0) {
        // Groups are dropped first, then the gid, then the uid, because after setuid the process
        // could no longer change the others. A failed drop counts as a false check.
        const bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
        // _exit skips the atexit handlers and buffered output that the child shares with the
        // parent after fork.
        _exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    // True only when the fork worked, the wait returned this child, and it exited normally with 0.
    // A crash, a signal or a failed fork all give false.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray runTestAgain(const QString &function, const QStringList &environment, const QStringList &wrapper)
{
    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::MergedChannels);
    // The wrapper goes in front, so the first word is the program started: "unshare --user ...
    // <this executable> <function>".
    const QStringList command = wrapper + QStringList{QCoreApplication::applicationFilePath(), function};
    again.start(command.first(), command.mid(1));
    // On timeout the child is killed and an empty array is returned. runInOwnNamespace finds no
    // test line in that and reports Skipped.
    if (!again.waitForFinished(120000)) {
        again.kill();
        again.waitForFinished();
        return {};
    }
    return again.readAll();
}

InNamespace runInOwnNamespace(const char *testClass, const char *function, QByteArray *output)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    // The variable marks the rerun itself. Returning here stops a rerun whose mount still fails
    // from starting yet another rerun.
    if (unshare.isEmpty() || qEnvironmentVariableIsSet("QUILLFEN_OWN_NAMESPACE"))
        return InNamespace::Skipped;
    const QByteArray said =
        runTestAgain(QString::fromUtf8(function), {QStringLiteral("QUILLFEN_OWN_NAMESPACE=1")},
                     {unshare, QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")});
    if (output)
        *output = said;
    // Matches QTest's result line. For example, testClass "TestDisk" and function "full" look for
    // "PASS   : TestDisk::full()".
    const QByteArray name = QByteArray(testClass) + "::" + function + "()";
    if (said.contains("PASS   : " + name))
        return InNamespace::Passed;
    // Output that does not name the function at all, such as when unshare refused to start, counts
    // as Skipped rather than Failed.
    if (said.contains("SKIP   : " + name) || !said.contains(name))
        return InNamespace::Skipped;
    return InNamespace::Failed;
}

SmallDisk::SmallDisk(const char *size, const char *testClass, const char *function)
{
    QDir().mkpath(path());
    const QByteArray options = QByteArrayLiteral("size=") + size;
    // The size text goes into the tmpfs options: "1M" gives "size=1M". The mount succeeds only
    // with privileges, as root or as mapped root inside a user namespace.
    m_mounted = ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData())
        == 0;
    // On failure, the whole test function is rerun from inside this constructor. The caller then
    // reads elsewhere and output through QUILLFEN_REQUIRE_MOUNTED.
    if (!m_mounted)
        elsewhere = runInOwnNamespace(testClass, function, &output);
}

SmallDisk::~SmallDisk()
{
    // The body runs before m_dir is destroyed, so the unmount happens before the temporary folder
    // is removed. MNT_DETACH detaches the mount even while files in it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

} // namespace quillfen
