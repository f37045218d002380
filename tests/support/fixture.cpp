#include "fixture.h"

#include "distributor.h"
#include "form1.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <sqlite3.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillfen {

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
    services.endProcess = [this] { ++endRequests; };
}

Fixture::~Fixture() = default;

QString Fixture::setting(const QString &key) const
{
    QSettings ini(QDir(configFolder()).filePath(QStringLiteral("Tavrin.conf")), QSettings::IniFormat);
    return ini.value(QStringLiteral("Quillfen/") + key).toString();
}

bool Fixture::hasSetting(const QString &key) const
{
    QSettings ini(QDir(configFolder()).filePath(QStringLiteral("Tavrin.conf")), QSettings::IniFormat);
    return ini.contains(QStringLiteral("Quillfen/") + key);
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
    if (geteuid() != 0)
        return check();
    const pid_t child = fork();
    if (child == 0) {
        const bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
        _exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace quillfen
