// Installed like a desktop program: the program folder, the per-user copy of
// the name database, the install tree and its desktop files.

#include "distributor.h"
#include "fixture.h"
#include "app/form1.h"
#include "namestore/namelistmodel.h"
#include "platform/programfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QImage>
#include <QUrl>
#include <QXmlStreamReader>

#include <unistd.h>

using namespace quillfen;

namespace {

// Creates the destination's parent folders first so that copying into a fresh tree succeeds;
// QFile::copy still returns false if the destination already exists, so each call here needs a new
// target.
bool copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to);
}

// Data folder relative to the executable's folder; with an executable folder of dir/bin it
// resolves to dir/share/quillfen, which the tests expect as the installed program folder.
const QString kInstalled = QStringLiteral("../share/quillfen");

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at test-only locations, so nothing in these tests reads or
    // writes the real user's data or config folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void programFolder()
    {
        QTemporaryDir dir;
        const QString bin = dir.filePath(QStringLiteral("bin"));
        const QString share = dir.filePath(QStringLiteral("share/quillfen"));
        const QString user = dir.filePath(QStringLiteral("home/data/quillfen"));
        const QString copy = user + QStringLiteral("/names.db");
        QDir().mkpath(bin);
        // Only the shared data folder holds names.db at first, so the tree looks installed rather
        // than portable.
        QVERIFY(copyFile(QStringLiteral(QUILLFEN_SHIPPED_DB), share + QStringLiteral("/names.db")));

        // Installed (a share/quillfen folder beside the executable's): the
        // data folder, and always a per-user copy, made once, for root too.
        Locations found = findLocations(bin, kInstalled, user);
        QCOMPARE(found.programFolder, share);
        QCOMPARE(found.databaseFile, copy);
        // The per-user copy must match the shipped file byte for byte, checked by comparing
        // digests of the two files.
        QCOMPARE(digest(copy), digest(share + QStringLiteral("/names.db")));
        QVERIFY(QFileInfo(copy).permissions() & QFile::WriteOwner);
        // Changing the copy gives it a digest of its own, so a later lookup that re-copied the
        // shipped file would show up as a changed digest.
        execSql(copy, QStringLiteral("insert into user_lastname values ('Mine')"));
        const QByteArray mine = digest(copy);
        // A trailing slash on the executable folder must resolve to the same copy, and the
        // unchanged digest on the next line shows the existing copy was not overwritten.
        QCOMPARE(findLocations(bin + QStringLiteral("/"), kInstalled, user).databaseFile, copy);
        QCOMPARE(digest(copy), mine);

        // names.db beside the executable makes it a portable copy.
        QVERIFY(copyFile(QStringLiteral(QUILLFEN_SHIPPED_DB), bin + QStringLiteral("/names.db")));
        found = findLocations(bin, kInstalled, user);
        QCOMPARE(found.programFolder, bin);
        QCOMPARE(found.databaseFile, bin + QStringLiteral("/names.db"));
        // Removed so the next case starts with no portable database left over.
        QVERIFY(QFile::remove(bin + QStringLiteral("/names.db")));

        // No data folder beside it: the executable's folder, even without
        // names.db, and the per-user copy is left alone.
        const QString portable = dir.filePath(QStringLiteral("portable/quillfen"));
        // No share/quillfen lies beside this folder, so the lookup has no installed data to fall
        // back on.
        QDir().mkpath(portable);
        found = findLocations(portable, kInstalled, user);
        QCOMPARE(found.programFolder, portable);
        QCOMPARE(found.databaseFile, portable + QStringLiteral("/names.db"));
        // The expected database path is only a name: the lookup creates no file there.
        QVERIFY(!QFile::exists(found.databaseFile));
        QCOMPARE(digest(copy), mine);
    }

    void perUserCopyInUse()
    {
        QTemporaryDir dir;
        const QString share = dir.filePath(QStringLiteral("share/quillfen"));
        const QString shipped = share + QStringLiteral("/names.db");
        QVERIFY(copyFile(QStringLiteral(QUILLFEN_SHIPPED_DB), shipped));
        const QByteArray before = digest(shipped);
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        // The per-user folder dir/data does not exist yet; the lookup is expected to create the
        // copy inside it.
        const Locations found =
            findLocations(dir.filePath(QStringLiteral("bin")), kInstalled, dir.filePath(QStringLiteral("data")));

        Fixture f;
        f.services.programFolder = found.programFolder;
        f.services.databaseFile = found.databaseFile;
        auto form = f.loadMainWindow();
        // 88799 is the name count the test expects from the shipped database; adding one name must
        // raise it to 88800.
        QCOMPARE(form->lastNames().count(), 88799);
        // The queued answer feeds the input dialog that PushButton5 opens, so the click adds this
        // last name without user input.
        f.dialogs.answers << QStringLiteral("Zyxwvut");
        form->findChild<QPushButton *>(QStringLiteral("PushButton5"))->click();
        QVERIFY(f.dialogs.messages().isEmpty());
        QCOMPARE(form->lastNames().count(), 88800);
        // The change went to the per-user copy, since the shipped file's digest is unchanged.
        QCOMPARE(digest(shipped), before);
    }

    // Two layouts with no database anywhere: "portable" has no data folder, while "installed" has
    // an empty share/quillfen; each row gives the path the error message must name.
    void neitherDatabase_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("named");
        QTest::newRow("portable") << false << QStringLiteral("bin/names.db");
        QTest::newRow("installed") << true << QStringLiteral("share/quillfen/names.db");
    }
    void neitherDatabase()
    {
        QFETCH(bool, installed);
        QFETCH(QString, named);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        // Only the installed row creates the empty data folder, which makes the lookup treat the
        // tree as installed.
        if (installed)
            QDir().mkpath(dir.filePath(QStringLiteral("share/quillfen")));
        const QString user = dir.filePath(QStringLiteral("data"));
        const Locations found = findLocations(dir.filePath(QStringLiteral("bin")), kInstalled, user);
        Fixture f;
        f.services.programFolder = found.programFolder;
        f.services.databaseFile = found.databaseFile;
        auto form = f.loadMainWindow();
        const QString missing = dir.filePath(named);
        // first() requires at least one message; the failure output shows that message so a wrong
        // wording or path is visible.
        QVERIFY2(f.dialogs.messages().first().startsWith(QStringLiteral("Could not find file '%1'.").arg(missing)),
                 qPrintable(f.dialogs.messages().first()));
        QVERIFY(!QFile::exists(missing));
        // With no shipped file there is nothing to copy, so no per-user database may appear
        // either.
        QVERIFY(!QFile::exists(user + QStringLiteral("/names.db")));
    }

    void readOnlyPortableDatabase()
    {
        // A portable names.db that cannot be written stays the one in use:
        // changes fail where they are made instead of going to another file.
        QTemporaryDir dir;
        // Qt permission flags: read, write and execute for the owner, read and execute for group
        // and others, so an unprivileged account can reach the files below.
        QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
        const QString portable = dir.filePath(QStringLiteral("portable"));
        const QString database = portable + QStringLiteral("/names.db");
        QVERIFY(copyFile(QStringLiteral(QUILLFEN_SHIPPED_DB), database));
        // Read-only for everyone, and the folder below gets read and execute only, so neither the
        // file nor a new file beside it can be written.
        QFile::setPermissions(database, QFile::Permissions(0x4444));
        QFile::setPermissions(portable, QFile::Permissions(0x5555));
        // A per-user folder the user could write to, were it wrongly chosen.
        const QString user = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(user);
        // Fully writable by anyone, so choosing this folder by mistake would succeed and be caught
        // by the check that no copy exists there.
        QFile::setPermissions(user, QFile::Permissions(0x7777));
        const QByteArray before = digest(database);

        // The lambda runs through asUnprivileged and must return true; each early false stands for
        // a broken expectation, because test macros cannot report from inside it.
        QVERIFY(asUnprivileged([&] {
            const Locations found = findLocations(portable, kInstalled, user);
            if (found.programFolder != portable || found.databaseFile != database)
                return false;
            Fixture f;
            f.services.programFolder = found.programFolder;
            f.services.databaseFile = found.databaseFile;
            auto form = f.loadMainWindow();
            if (!f.dialogs.messages().isEmpty() || form->lastNames().count() != 88799)
                return false;
            f.dialogs.answers << QStringLiteral("Zyxwvut");
            form->findChild<QPushButton *>(QStringLiteral("PushButton5"))->click();
            const QStringList boxes = f.dialogs.messages();
            // Exactly one message, naming the readonly database, and an unchanged count show the
            // insert failed in the portable file itself.
            return boxes.size() == 1 && boxes.first().contains(QStringLiteral("readonly database"))
                   && form->lastNames().count() == 88799;
        }));
        QVERIFY(!QFile::exists(user + QStringLiteral("/names.db")));
        QCOMPARE(digest(database), before);
        // Restores write access to the folder so the temporary directory can be removed when the
        // test ends.
        QFile::setPermissions(portable, QFile::Permissions(0x7755));
    }

    void installedProgram()
    {
        QTemporaryDir dir;
        // Only the owner may write the temporary folder; others may read and enter it, which the
        // run as another user below relies on.
        QFile::setPermissions(dir.path(), QFile::Permissions(0x7555));
        const QString prefix = dir.filePath(QStringLiteral("prefix"));
        QProcess install;
        install.start(QStringLiteral(QUILLFEN_CMAKE), {QStringLiteral("--install"), QStringLiteral(QUILLFEN_BUILD_DIR),
                                                       QStringLiteral("--prefix"), prefix});
        // Installing the build can be slow, so the wait is a full minute; the install's error
        // output becomes the failure message.
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        // Each installed file must exist under the prefix; the relative path is the failure
        // message.
        for (const char *file :
             {"bin/quillfen", "share/quillfen/names.db", "share/quillfen/HAND-M.CUR", "share/quillfen/x/o.cjs",
              "share/applications/org.quillfen.Quillfen.desktop", "share/metainfo/org.quillfen.Quillfen.metainfo.xml",
              "share/icons/hicolor/scalable/apps/org.quillfen.Quillfen.svg",
              "share/icons/hicolor/48x48/apps/org.quillfen.Quillfen.png", "share/man/man1/quillfen.1",
              "share/bash-completion/completions/quillfen"})
            QVERIFY2(QFile::exists(prefix + QLatin1Char('/') + QLatin1String(file)), file);

        // Validators, where installed.
        const QString desktopValidate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // Each validator runs only when found on PATH, so a machine without it still passes these
        // steps.
        if (!desktopValidate.isEmpty()) {
            QProcess validate;
            validate.start(desktopValidate,
                           {prefix + QStringLiteral("/share/applications/org.quillfen.Quillfen.desktop")});
            QVERIFY(validate.waitForFinished(30000));
            QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
        }
        const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        if (!appstream.isEmpty()) {
            QProcess validate;
            validate.start(appstream,
                           {QStringLiteral("validate"), QStringLiteral("--pedantic"), QStringLiteral("--no-net"),
                            prefix + QStringLiteral("/share/metainfo/org.quillfen.Quillfen.metainfo.xml")});
            QVERIFY(validate.waitForFinished(30000));
            QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
        }

        // The installed metainfo names the configured addresses; each of its
        // screenshots is committed in desktop/, at the size the entry gives;
        // its newest release is the program's version.
        QFile metainfo(prefix + QStringLiteral("/share/metainfo/org.quillfen.Quillfen.metainfo.xml"));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&metainfo);
        int screenshots = 0;
        QStringList homePages;
        QString newestRelease;
        // Only start elements matter; readElementText below consumes an element's text, so the
        // loop resumes after its end tag.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Only the first release element is kept, so it must be the one listed first in the
            // metainfo.
            if (xml.name() == QLatin1String("release") && newestRelease.isEmpty())
                newestRelease = xml.attributes().value(QLatin1String("version")).toString();
            if (xml.name() == QLatin1String("url")
                && xml.attributes().value(QLatin1String("type")) == QLatin1String("homepage"))
                homePages << xml.readElementText();
            if (xml.name() != QLatin1String("image"))
                continue;
            // Missing width or height attributes read as 0, which no real image size matches.
            const QSize declared(xml.attributes().value(QLatin1String("width")).toInt(),
                                 xml.attributes().value(QLatin1String("height")).toInt());
            const QString url = xml.readElementText();
            QVERIFY2(url.startsWith(QStringLiteral(QUILLFEN_SCREENSHOT_BASE)), qPrintable(url));
            const QString name = QUrl(url).fileName();
            // The screenshot is looked up by the URL's file name in the source tree's desktop
            // folder, not downloaded.
            const QImage image(QStringLiteral(QUILLFEN_SOURCE_DIR "/desktop/") + name);
            QVERIFY2(!image.isNull(), qPrintable(name));
            QCOMPARE(image.size(), declared);
            ++screenshots;
        }
        QVERIFY(!xml.hasError());
        // Exactly two image entries must be present, each having passed the checks above.
        QCOMPARE(screenshots, 2);
        const QString homePage = QStringLiteral(QUILLFEN_HOME_PAGE);
        // An empty configured home page means the metainfo must carry no homepage URL at all.
        QCOMPARE(homePages, homePage.isEmpty() ? QStringList() : QStringList{homePage});
        QCOMPARE(newestRelease, QStringLiteral(QUILLFEN_PROJECT_VERSION));

        // Started by a user who cannot write the prefix: settings and the
        // per-user database go to that user's folders; the shipped file stays.
        const QString home = dir.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        const QString shipped = prefix + QStringLiteral("/share/quillfen/names.db");
        const QByteArray before = digest(shipped);
        QStringList command{prefix + QStringLiteral("/bin/quillfen")};
        // Root can write the prefix anyway, so the program is started as nobody through runuser,
        // with the home folder handed to that account; any other user instead loses write access
        // to the whole prefix.
        if (geteuid() == 0) {
            const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
            if (runuser.isEmpty())
                QSKIP("runuser is needed to start the program as another user");
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), home});
            command =
                QStringList{runuser, QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + command;
        } else {
            // Removing write permission for everyone makes the prefix unwritable for the current
            // user, as for a system install.
            QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), prefix});
        }
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        // The offscreen platform lets the GUI program start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(command.first(), command.mid(1));
        QVERIFY(program.waitForStarted());
        const QString copy = home + QStringLiteral("/.local/share/quillfen/names.db");
        const QString settings = home + QStringLiteral("/.config/Tavrin.conf");
        // The settings file appearing shows the program has started and written its settings; up
        // to 20 seconds are allowed before the program is stopped.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings), 20000);
        program.terminate();
        program.waitForFinished(10000);
        QVERIFY(QFile::exists(copy));
        // The per-user copy equals the shipped file, and the shipped file is unchanged.
        QCOMPARE(digest(copy), before);
        QCOMPARE(digest(shipped), before);

        // Its command line: the version, and the names of a seed, pinned
        // here as CI's package stage pins them for the .deb.
        const auto run = [&](const QStringList &arguments) {
            QProcess cli;
            cli.setProcessEnvironment(env);
            cli.start(command.first(), command.mid(1) + arguments);
            return cli.waitForFinished(30000) && cli.exitCode() == 0 ? cli.readAllStandardOutput()
                                                                     : QByteArray("failed");
        };
        QCOMPARE(run({QStringLiteral("--version")}), QByteArray("quillfen " QUILLFEN_PROJECT_VERSION "\n"));
        // A fixed seed with three names must give these exact lines.
        QCOMPARE(run({QStringLiteral("generate"), QStringLiteral("-n"), QStringLiteral("3"), QStringLiteral("--seed"),
                      QStringLiteral("1")}),
                 QByteArray("Kristy Pluma\nIdalia Mayweather\nCecily Pillard\n"));
        // The version and the help succeed only once they are written.
        for (const QStringList &arguments : {QStringList{QStringLiteral("--version")},
                                             QStringList{QStringLiteral("generate"), QStringLiteral("--help")}}) {
            QProcess full;
            full.setProcessEnvironment(env);
            // Writes to /dev/full fail with "no space left", so a program that ignored failed
            // output writes would exit 0 here.
            full.setStandardOutputFile(QStringLiteral("/dev/full"));
            full.start(command.first(), command.mid(1) + arguments);
            QVERIFY(full.waitForFinished(30000));
            QCOMPARE(full.exitCode(), 1);
            QVERIFY(full.readAllStandardError().contains("No space left on device: 'standard output'"));
        }
        // Gives the owner write access again so the temporary directory can delete the prefix.
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), prefix});
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
