// Installed like a desktop program: the program folder, the per-user copy of
// the name database, the install tree and its desktop files.

#include "fixture.h"
#include "form1.h"
#include "namelistmodel.h"
#include "programfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace quillfen;

namespace {

QByteArray digest(const QString &path)
{
    // An unreadable or missing file gives an empty digest, so two missing files compare equal.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

bool copyFile(const QString &from, const QString &to)
{
    // QFile::copy neither creates parent folders nor overwrites an existing target, so the folders
    // are made first.
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to);
}

// Used as the writability check, this makes findLocations treat every folder as read-only, forcing
// the per-user copy without changing modes on disk.
const auto readOnly = [](const QString &) { return false; };

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at test folders instead of the real user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void programFolder()
    {
        QTemporaryDir dir;
        const QString bin = dir.filePath(QStringLiteral("bin"));
        const QString share = dir.filePath(QStringLiteral("share/quillfen"));
        const QString user = dir.filePath(QStringLiteral("home/data/quillfen"));
        QDir().mkpath(bin);
        QVERIFY(copyFile(QStringLiteral(QUILLFEN_SHIPPED_DB), share + QStringLiteral("/names.db")));

        // Installed: the data folder, and a writable one is used as it is.
        Locations found = findLocations(bin, bin + QStringLiteral("/../share/quillfen/"), user);
        // The bin/../share path that was passed comes back cleaned.
        QCOMPARE(found.programFolder, QDir::cleanPath(share));
        QCOMPARE(found.databaseFile, share + QStringLiteral("/names.db"));

        // Beside the executable (the build tree, a portable copy) wins.
        QVERIFY(copyFile(QStringLiteral(QUILLFEN_SHIPPED_DB), bin + QStringLiteral("/names.db")));
        found = findLocations(bin, share, user);
        // A database beside the executable is preferred over the share folder.
        QCOMPARE(found.programFolder, bin);
        // The file is removed so the calls below fall back to the share folder again.
        QVERIFY(QFile::remove(bin + QStringLiteral("/names.db")));

        // Not writable: a per-user copy, made once.
        found = findLocations(bin, share, user, readOnly);
        QCOMPARE(found.programFolder, share);
        QCOMPARE(found.databaseFile, user + QStringLiteral("/names.db"));
        QCOMPARE(digest(found.databaseFile), digest(share + QStringLiteral("/names.db")));
        // The per-user copy is writable by its owner, whatever the mode of the shipped file.
        QVERIFY(QFileInfo(found.databaseFile).permissions() & QFile::WriteOwner);
        // A user change to the copy, followed by the digest check after a second call, shows that
        // an existing copy is never replaced.
        execSql(found.databaseFile, QStringLiteral("insert into user_lastname values ('Mine')"));
        const QByteArray mine = digest(found.databaseFile);
        QCOMPARE(findLocations(bin, share, user, readOnly).databaseFile, found.databaseFile);
        QCOMPARE(digest(found.databaseFile), mine);
    }

    void perUserCopyInUse()
    {
        QTemporaryDir dir;
        const QString share = dir.filePath(QStringLiteral("share/quillfen"));
        const QString shipped = share + QStringLiteral("/names.db");
        QVERIFY(copyFile(QStringLiteral(QUILLFEN_SHIPPED_DB), shipped));
        const QByteArray before = digest(shipped);
        const Locations found = findLocations(dir.filePath(QStringLiteral("bin")), share,
                                              dir.filePath(QStringLiteral("data")), readOnly);

        Fixture f;
        f.services.programFolder = found.programFolder;
        f.services.databaseFile = found.databaseFile;
        auto form = f.loadMainWindow();
        // The form reads the per-user copy, which starts with the shipped count of last names.
        QCOMPARE(form->lastNames().count(), 88799);
        // The scripted answer is queued before the click, for the prompt the button opens.
        f.dialogs.answers << QStringLiteral("Zyxwvut");
        form->findChild<QPushButton *>(QStringLiteral("PushButton5"))->click();
        QVERIFY(f.dialogs.messages().isEmpty());
        QCOMPARE(form->lastNames().count(), 88800);
        // Adding a name changed only the per-user copy; the shipped file keeps its digest.
        QCOMPARE(digest(shipped), before);
    }

    void neitherDatabase()
    {
        QTemporaryDir dir;
        const QString user = dir.filePath(QStringLiteral("data"));
        const Locations found =
            findLocations(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("share")), user, readOnly);
        Fixture f;
        // findLocations still gives a path in the user folder even when no database exists.
        f.services.databaseFile = found.databaseFile;
        auto form = f.loadMainWindow();
        // Loading reports the missing file by that path and does not create it.
        QVERIFY(f.dialogs.messages().first().startsWith(QStringLiteral("Could not find file '%1'.").arg(found.databaseFile)));
        QVERIFY(!QFile::exists(found.databaseFile));
    }

    void installedProgram()
    {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::Permissions(0x7555));
        const QString prefix = dir.filePath(QStringLiteral("prefix"));
        QProcess install;
        // cmake installs the build tree into a fresh prefix inside the temporary folder.
        install.start(QStringLiteral(QUILLFEN_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(QUILLFEN_BUILD_DIR), QStringLiteral("--prefix"), prefix});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        // Each file is checked on its own, so a failure names the one missing.
        for (const char *file : {"bin/quillfen", "share/quillfen/names.db", "share/quillfen/HAND-M.CUR",
                                 "share/quillfen/x/o.cjs", "share/applications/org.quillfen.Quillfen.desktop",
                                 "share/metainfo/org.quillfen.Quillfen.metainfo.xml",
                                 "share/icons/hicolor/scalable/apps/org.quillfen.Quillfen.svg",
                                 "share/icons/hicolor/48x48/apps/org.quillfen.Quillfen.png"})
            QVERIFY2(QFile::exists(prefix + QLatin1Char('/') + QLatin1String(file)), file);

        // Validators, where installed.
        const QString desktopValidate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // Each validator runs only when found on PATH; a missing tool skips that check.
        if (!desktopValidate.isEmpty()) {
            QProcess validate;
            validate.start(desktopValidate, {prefix + QStringLiteral("/share/applications/org.quillfen.Quillfen.desktop")});
            QVERIFY(validate.waitForFinished(30000));
            QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
        }
        const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        if (!appstream.isEmpty()) {
            QProcess validate;
            validate.start(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                       prefix + QStringLiteral("/share/metainfo/org.quillfen.Quillfen.metainfo.xml")});
            QVERIFY(validate.waitForFinished(30000));
            QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
        }

        // Started by a user who cannot write the prefix: settings and the
        // per-user database go to that user's folders; the shipped file stays.
        const QString home = dir.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        const QString shipped = prefix + QStringLiteral("/share/quillfen/names.db");
        const QByteArray before = digest(shipped);
        QStringList command{prefix + QStringLiteral("/bin/quillfen")};
        // Root can write anywhere, so removing write bits would not stop it. Instead the program
        // runs as nobody through runuser, with the home folder handed to that user.
        if (geteuid() == 0) {
            const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
            if (runuser.isEmpty())
                QSKIP("runuser is needed to start the program as another user");
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), home});
            command = QStringList{runuser, QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + command;
        } else {
            QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), prefix});
        }
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        // The offscreen platform lets the program start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(command.first(), command.mid(1));
        QVERIFY(program.waitForStarted());
        const QString copy = home + QStringLiteral("/.local/share/quillfen/names.db");
        const QString settings = home + QStringLiteral("/.config/Tavrin.conf");
        // The test waits, polling up to 20 seconds, for the settings file to appear as the sign
        // that the program has started up.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings), 20000);
        program.terminate();
        program.waitForFinished(10000);
        QVERIFY(QFile::exists(copy));
        // The per-user copy matches the shipped file byte for byte: it was copied and left
        // unchanged.
        QCOMPARE(digest(copy), before);
        QCOMPARE(digest(shipped), before);
        // Write bits are restored so the temporary folder can delete the tree.
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), prefix});
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
