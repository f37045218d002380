#include "fixture.h"

#include "database.h"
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
    services.supportAddress = QStringLiteral("support@example.org");
    services.endProcess = [this] { ++endRequests; };
}

Fixture::~Fixture() = default;

void execSql(const QString &databaseFile, const QString &sql)
{
    sqlite3 *db = nullptr;
    QVERIFY2(sqlite3_open(QFile::encodeName(databaseFile).constData(), &db) == SQLITE_OK, "open");
    registerCollation(db);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QByteArray message = error ? QByteArray(error) : QByteArray();
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, message.constData());
}

void Fixture::makeDatabase()
{
    QFile::remove(databaseFile());
    QFile schema(QStringLiteral(QUILLFEN_SCHEMA));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    execSql(databaseFile(), QString::fromUtf8(schema.readAll()));
}

void Fixture::copyShippedDatabase()
{
    QFile::remove(databaseFile());
    QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_SHIPPED_DB), databaseFile()));
    QFile::setPermissions(databaseFile(), QFile::ReadOwner | QFile::WriteOwner);
}

static QString columnOf(const QString &table)
{
    static const QMap<QString, QString> columns{{QStringLiteral("system_mfirstname"), QStringLiteral("Mfirst")},
                                                {QStringLiteral("system_ffirstname"), QStringLiteral("Ffirst")},
                                                {QStringLiteral("system_lastname"), QStringLiteral("Last")},
                                                {QStringLiteral("user_firstname"), QStringLiteral("firstname")},
                                                {QStringLiteral("user_lastname"), QStringLiteral("lastname")}};
    return columns.value(table);
}

void Fixture::insert(const QString &table, const QStringList &names)
{
    DbConnection db;
    db.setMode(3);
    db.open(databaseFile());
    const QByteArray sql =
        QStringLiteral("insert into %1 (\"%2\") values (?)").arg(table, columnOf(table)).toUtf8();
    for (const QString &name : names)
        db.execute(sql.constData(), name);
}

QStringList Fixture::rows(const QString &table) const
{
    DbConnection db;
    db.setMode(3);
    db.open(databaseFile());
    const QByteArray sql = QStringLiteral("select \"%1\" as v from %2 order by rowid").arg(columnOf(table), table).toUtf8();
    DbRecordSet records;
    records.open(sql.constData(), db);
    QStringList values;
    for (; !records.eof(); records.moveNext())
        values << records.field("v");
    return values;
}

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
