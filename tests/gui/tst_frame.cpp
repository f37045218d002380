// The application title, stored truth values, the settings store and the
// error box with its step runner.

#include "frame/apptitle.h"
#include "frame/errorbox.h"
#include "platform/failure.h"
#include "fixture.h"
#include "platform/inifile.h"
#include "frame/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quillfen;

class TestFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows show the shortening rule. A title with several words always loses its last word,
    // and then loses more words while it is longer than 40 characters. A single word longer than
    // 40 is cut to 40 characters. With 45 'a' followed by " b", dropping "b" still leaves 45
    // characters, so the result is cut to 40.
    void applicationTitle_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("title");
        QTest::newRow("one word") << QStringLiteral("Quillfen") << QStringLiteral("Quillfen");
        QTest::newRow("one long word") << QString(45, QLatin1Char('q')) << QString(40, QLatin1Char('q'));
        QTest::newRow("short, several words loses the last")
            << QStringLiteral("Quick Name Generator Deluxe") << QStringLiteral("Quick Name Generator");
        QTest::newRow("30 characters, three words")
            << QStringLiteral("Abcdefghijk Lmnopqrstu Vwxyzab") << QStringLiteral("Abcdefghijk Lmnopqrstu");
        QTest::newRow("long loses words until it fits")
            << QStringLiteral("Quillfen Random Personal Name Generator For Every Desktop")
            << QStringLiteral("Quillfen Random Personal Name Generator");
        QTest::newRow("long first word after cuts")
            << (QString(45, QLatin1Char('a')) + QStringLiteral(" b")) << QString(40, QLatin1Char('a'));
    }
    void applicationTitle()
    {
        QFETCH(QString, product);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(product), title);
    }

    // Words are matched without regard to case. Otherwise any finite number counts, nonzero as
    // true ("-1", "2.5") and zero as false ("0.0"). NaN, infinities, a number too large for a
    // double ("1e400"), other words and the empty text make parseTruth throw Failure.
    void truthValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected"); // -1: not a truth value
        QTest::newRow("True") << QStringLiteral("True") << 1;
        QTest::newRow("false lower") << QStringLiteral("false") << 0;
        QTest::newRow("TRUE upper") << QStringLiteral("TRUE") << 1;
        QTest::newRow("1") << QStringLiteral("1") << 1;
        QTest::newRow("0") << QStringLiteral("0") << 0;
        QTest::newRow("-1") << QStringLiteral("-1") << 1;
        QTest::newRow("0.0") << QStringLiteral("0.0") << 0;
        QTest::newRow("2.5") << QStringLiteral("2.5") << 1;
        QTest::newRow("yes") << QStringLiteral("yes") << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("nan") << QStringLiteral("nan") << -1;
        QTest::newRow("inf") << QStringLiteral("inf") << -1;
        QTest::newRow("-inf") << QStringLiteral("-inf") << -1;
        QTest::newRow("1e400") << QStringLiteral("1e400") << -1;
    }
    void truthValues()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        if (expected < 0) {
            QVERIFY_THROWS_EXCEPTION(Failure, parseTruth(stored));
        } else {
            QCOMPARE(parseTruth(stored), expected == 1);
        }
    }

    // Absent keys give the defaults passed in. Setting an empty text then makes reads return the
    // empty text rather than the default, so a stored empty value differs from an absent one.
    void settingsStore()
    {
        Fixture f;
        Settings settings(f.settings);
        QCOMPARE(settings.text(QStringLiteral("Text1"), QStringLiteral("100")), QStringLiteral("100"));
        QVERIFY(settings.truth(QStringLiteral("Option9"), true));
        QVERIFY(!settings.truth(QStringLiteral("Option8"), false));

        settings.setText(QStringLiteral("Text1"), QString());
        QCOMPARE(settings.text(QStringLiteral("Text1"), QStringLiteral("100")), QString());
        settings.setText(QStringLiteral("Text2"), QStringLiteral("/home/a, b/"));
        QCOMPARE(settings.text(QStringLiteral("Text2"), {}), QStringLiteral("/home/a, b/"));
        settings.setTruth(QStringLiteral("Option8"), true);

        // On disk at once, in Tavrin.conf, section [Quillfen].
        QFile file(f.configFolder() + QStringLiteral("/Tavrin.conf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ini = file.readAll();
        // The section comes first because the file did not exist before these writes.
        QVERIFY(ini.startsWith("[Quillfen]"));
        QVERIFY(ini.contains("Option8=True"));
    }

    // A value that the file holds already leaves the file alone (every
    // rewrite waits for the disk); any other text is written, a hand-edited
    // "1" for True included.
    void settingsWrittenOnlyWhenChanged_data()
    {
        // Each row stores one text, writes another, and says whether the file has to be replaced.
        // The comparison is on exact text, so "1" or "true" differ from "True" even though they
        // parse to the same truth value.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("same truth") << QStringLiteral("True") << QStringLiteral("True") << false;
        QTest::newRow("same empty text") << QString() << QString() << false;
        QTest::newRow("other truth") << QStringLiteral("False") << QStringLiteral("True") << true;
        QTest::newRow("number for a truth") << QStringLiteral("1") << QStringLiteral("True") << true;
        QTest::newRow("other case") << QStringLiteral("true") << QStringLiteral("True") << true;
    }
    void settingsWrittenOnlyWhenChanged()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        QFETCH(bool, rewritten);
        Fixture f;
        Settings settings(f.settings);
        settings.setText(QStringLiteral("Option9"), stored);
        const QString path = f.configFolder() + QStringLiteral("/Tavrin.conf");
        // Every rewrite puts a new file in the old one's place.
        const auto inode = [&] {
            struct stat info {
            };
            ::stat(QFile::encodeName(path).constData(), &info);
            return info.st_ino;
        };
        // Taken after the first write so that the file exists when it is measured.
        const ino_t before = inode();
        settings.setText(QStringLiteral("Option9"), written);
        QCOMPARE(inode() != before, rewritten);
        // The default "x" is never returned, since the key holds the written text in every row.
        QCOMPARE(settings.text(QStringLiteral("Option9"), QStringLiteral("x")), written);
    }

    // The settings file is shared with the vendor's other programs: a write
    // changes the program's own key and leaves every other byte as it was.
    void settingsFileEdits_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // The other section holds semicolons, raw high bytes, a quoted list with commas and keys
        // out of order. Any parse and rewrite of the whole file would be likely to alter these
        // bytes, so it checks that edits are made line by line.
        const QByteArray other = "[Other]\nsemi=a;b\npath=/home/j\xf6rg/caf\xe9\nlist=\"a, b\", c\nzeta=1\nalpha=2\n";
        QTest::newRow("no file") << QByteArray() << QStringLiteral("Option1") << QStringLiteral("True")
                                 << QByteArray("[Quillfen]\nOption1=True\n");
        QTest::newRow("other program's section")
            << other << QStringLiteral("Option1") << QStringLiteral("True") << other + "\n[Quillfen]\nOption1=True\n";
        QTest::newRow("own key in place")
            << "; kept\n[Quillfen]\nOption2=False\nOption1=False\n\n" + other << QStringLiteral("Option1")
            << QStringLiteral("True") << "; kept\n[Quillfen]\nOption2=False\nOption1=True\n\n" + other;
        QTest::newRow("new key at the end of the section")
            << "[Quillfen]\nOption1=True\n\n" + other << QStringLiteral("Text1") << QStringLiteral("250")
            << "[Quillfen]\nOption1=True\nText1=250\n\n" + other;
        QTest::newRow("malformed line kept")
            << QByteArray("[Quillfen]\nnot a key line\nText1=1\n[Other]\n=\n") << QStringLiteral("Text1")
            << QStringLiteral("2") << QByteArray("[Quillfen]\nnot a key line\nText1=2\n[Other]\n=\n");
        QTest::newRow("no line end at the end")
            << QByteArray("[Quillfen]\nText1=1") << QStringLiteral("Text2") << QStringLiteral("/tmp/")
            << QByteArray("[Quillfen]\nText1=1\nText2=/tmp/");
        QTest::newRow("CR LF lines") << QByteArray("[Other]\r\nx=1\r\n") << QStringLiteral("Option9")
                                     << QStringLiteral("False")
                                     << QByteArray("[Other]\r\nx=1\r\n\r\n[Quillfen]\r\nOption9=False\r\n");
        QTest::newRow("comment after the value")
            << QByteArray("[Quillfen]\nText1=5 ; five\n") << QStringLiteral("Text1") << QStringLiteral("6")
            << QByteArray("[Quillfen]\nText1=6; five\n");
        QTest::newRow("last of two sections")
            << QByteArray("[Quillfen]\nText1=1\n[Other]\nText1=x\n[Quillfen]\nText1=2\n") << QStringLiteral("Text1")
            << QStringLiteral("3") << QByteArray("[Quillfen]\nText1=1\n[Other]\nText1=x\n[Quillfen]\nText1=3\n");
        QTest::newRow("text that needs quotes")
            << QByteArray("[Quillfen]\nText2=/a\n") << QStringLiteral("Text2") << QStringLiteral(" /a, b;c/ ")
            << QByteArray("[Quillfen]\nText2=\" /a, b;c/ \"\n");
        // Written values are escaped: a leading "@" is doubled, quotes and backslashes get a
        // backslash, a tab becomes "\t", and characters outside ASCII are written as UTF-8 bytes.
        QTest::newRow("escapes and UTF-8")
            << QByteArray() << QStringLiteral("Text2") << QStringLiteral("@J\u00f6rg \"x\"\\\t\U0001F600")
            << QByteArray("[Quillfen]\nText2=@@J\xc3\xb6rg \\\"x\\\"\\\\\\t\xf0\x9f\x98\x80\n");
    }
    void settingsFileEdits()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        Fixture f;
        const QString path = f.configFolder() + QStringLiteral("/Tavrin.conf");
        // An empty "before" means no file is created, which is the "no file" row.
        if (!before.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        Settings settings(f.settings);
        settings.setText(key, value);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), after);
        // Reading the key back gives the exact value, so the writer's quoting and escaping
        // round-trip through the reader.
        QCOMPARE(settings.text(key, {}), value);
        // Nothing left beside it.
        QCOMPARE(QDir(f.configFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Tavrin.conf")});
    }

    // Values read and written as QSettings reads and writes them, so that the
    // files of earlier versions read the same.
    void settingsReadAsBefore_data()
    {
        // Each line is read both by QSettings and by ini::value. The lines cover quoting, commas,
        // inline comments, "@" forms, backslash escapes, UTF-8, keys with spaces, and values left
        // open at the end of the line.
        QTest::addColumn<QByteArray>("line");
        for (const char *line : {"v=plain",
                                 "v=",
                                 "v=  spaced  ",
                                 "v=\"quoted, with comma\"",
                                 "v=a, b ,c",
                                 "v=a;comment",
                                 "v=\"a;b\"",
                                 "v=@@at",
                                 "v=@Invalid()",
                                 "v=@ByteArray(bytes)",
                                 "v=tab\\there\\n",
                                 "v=\\x41\\x3b1",
                                 "v=\\101\\0",
                                 "v=caf\xc3\xa9",
                                 "v=\"a\" b",
                                 "v = spaced key",
                                 "v=\"x\", \"y\"",
                                 "v=\"\"",
                                 "v=end\\",
                                 "v=\\x",
                                 "v=\"open quote\nnext line\"",
                                 "v=back\\\nslash",
                                 "v=@Rect(1 2 3 4)",
                                 "v=@@a, b",
                                 "v=@x, b"})
            QTest::newRow(line) << QByteArray(line);
    }
    void settingsReadAsBefore()
    {
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("read.conf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The "after" line that follows also checks where the tested line is taken to end, for
        // example when a quote or a trailing backslash runs on into the next line.
        const QByteArray text = "[Quillfen]\n" + line + "\nafter=1\n";
        file.write(text);
        file.close();
        QSettings reference(path, QSettings::IniFormat);
        const QVariant expected = reference.value(QStringLiteral("Quillfen/v"));
        // QSettings turns a comma list into a QStringList. It is joined with bare commas, so
        // ini::value must return that single flattened text.
        const QString expectedText = expected.userType() == QMetaType::QStringList
                                         ? expected.toStringList().join(QLatin1Char(','))
                                         : expected.toString();
        QCOMPARE(ini::value(text, QStringLiteral("Quillfen"), QStringLiteral("v")).value_or(QStringLiteral("absent")),
                 expectedText);
        // Where the line ends, as QSettings finds it.
        QCOMPARE(ini::value(text, QStringLiteral("Quillfen"), QStringLiteral("after")).has_value(),
                 reference.contains(QStringLiteral("Quillfen/after")));
    }
    void settingsWrittenAsBefore_data()
    {
        QTest::addColumn<QString>("value");
        // The row names are the values themselves in UTF-8. They cover the characters QSettings
        // quotes or escapes: commas, "=", ";", spaces at the ends, a leading "@", quotes,
        // backslashes, control characters and text outside ASCII.
        for (const char16_t *value :
             {u"", u"100", u"/home/user/Desktop/", u"/a, b/", u"a=b", u"x;y", u" lead", u"trail ", u"@home", u"@@two",
              u"quote\"s", u"back\\slash", u"tab\there", u"line\nbreak", u"\x01\x02x",
              u"nul\0"
              "1",
              u"caf\u00e9 \u0130stanbul \U0001F600", u"\u007f del", u"@ByteArray(x)"})
            QTest::newRow(QString::fromUtf16(value).toUtf8().constData()) << QString::fromUtf16(value);
    }
    void settingsWrittenAsBefore()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("written.conf"));
        {
            // Kept in its own scope so that QSettings writes the file when it is destroyed, before
            // the file is read.
            QSettings reference(path, QSettings::IniFormat);
            reference.setValue(QStringLiteral("Quillfen/v"), value);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An empty QByteArray stands for no existing file. withValue must produce the same bytes
        // that QSettings wrote.
        QCOMPARE(ini::withValue(QByteArray(), QStringLiteral("Quillfen"), QStringLiteral("v"), value), file.readAll());
        // The escaped form placed after a section header and "v=" must read back as the original
        // value.
        QCOMPARE(
            ini::value(ini::escaped(value).prepend("[Quillfen]\nv="), QStringLiteral("Quillfen"), QStringLiteral("v")),
            value);
    }

    // Written at once: a symlinked file stays a symlink and its target is
    // replaced; a write that cannot happen fails, and only then.
    void settingsFileReplaced()
    {
        Fixture f;
        Settings settings(f.settings);
        const QString path = f.configFolder() + QStringLiteral("/Tavrin.conf");
        const QString target = f.path(QStringLiteral("dotfiles/Tavrin.conf"));
        QVERIFY(QDir().mkpath(f.path(QStringLiteral("dotfiles"))));
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Other]\nk=v\n");
        }
        // Owner-only permissions are set so that the check after the write can see them carried
        // over to the replaced file.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(target, path));
        // The write goes through the symlink at the settings path to the file in the dotfiles
        // folder.
        settings.setTruth(QStringLiteral("Option4"), true);
        QVERIFY(QFileInfo(path).isSymLink());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Other]\nk=v\n\n[Quillfen]\nOption4=True\n"));
        // QFile reports ReadUser and WriteUser for the current user, who owns the file here. The
        // mode is therefore still owner read and write only.
        QCOMPARE(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // The dotfiles folder holds only the target afterwards, so no helper file is left next to
        // it.
        QCOMPARE(QDir(f.path(QStringLiteral("dotfiles"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Tavrin.conf")});

        // A settings file that cannot be read is not replaced by one without
        // the other programs' sections.
        Fixture g;
        const QString folderInstead = g.configFolder() + QStringLiteral("/Tavrin.conf");
        // A folder at the settings path cannot be read as a file, so the write must fail rather
        // than create a file holding only this program's section.
        QVERIFY(QDir().mkpath(folderInstead));
        try {
            // Called on the fixture's lower-level store with the file name, section, key and
            // value, rather than through Settings.
            g.settings.write(QStringLiteral("Tavrin"), QStringLiteral("Quillfen"), QStringLiteral("Text1"),
                             QStringLiteral("5"));
            QFAIL("wrote over a folder");
        } catch (const Failure &failure) {
            QCOMPARE(failure.description(), QStringLiteral("Could not write the settings file %1.").arg(folderInstead));
        }
        // The folder is untouched after the failure.
        QVERIFY(QFileInfo(folderInstead).isDir());

        // A file that ends inside an open quote would take the new line into
        // that value: it is left as it was.
        const QByteArray open = "[Other]\nk=\"no end\n";
        {
            // Removes the symlink made above, not its target, then puts an ordinary file in its
            // place.
            QFile file(path);
            QVERIFY(file.remove());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(open);
        }
        // The file ends inside an open quote, so an appended line would be read as part of that
        // value. The write throws instead.
        QVERIFY_THROWS_EXCEPTION(Failure, settings.setText(QStringLiteral("Text1"), QStringLiteral("5")));
        QFile unchanged(path);
        QVERIFY(unchanged.open(QIODevice::ReadOnly));
        QCOMPARE(unchanged.readAll(), open);
    }

    void errorBoxText()
    {
        // The box text is the message, CR LF, "in <tag> at line <n>", then two bare CRs and a line
        // asking for a screenshot sent to the given address.
        QCOMPARE(quillfen::errorBoxText(QStringLiteral("Disk full"),
                                        QStringLiteral("Pelmora2021/08/31.Form2.PushButton2_Click"), 118,
                                        QStringLiteral("help@example.org")),
                 QStringLiteral("Disk full\r\nin Pelmora2021/08/31.Form2.PushButton2_Click at line 118\r\r"
                                "Please email screenshot of this message to help@example.org"));
        // errorTag joins a fixed prefix, the form name and the procedure name with dots.
        QCOMPARE(errorTag(QStringLiteral("Form1"), QStringLiteral("Form_Load")),
                 QStringLiteral("Pelmora2021/08/31.Form1.Form_Load"));
    }

    // Each step runs its callable. A Failure or a std::exception is caught and shown as a warning
    // box titled "Application Error" that names the step's line, and the step returns false. Later
    // steps still run. The fixture's dialogs record the boxes instead of showing them.
    void operationGoesOnAfterAFailedStep()
    {
        Fixture f;
        Operation op(f.services, nullptr, errorTag(QStringLiteral("Main"), QStringLiteral("Test")));
        QStringList ran;
        QVERIFY(!op.step(100, [&] { throw Failure(QStringLiteral("first")); }));
        QVERIFY(op.step(102, [&] { ran << QStringLiteral("102"); }));
        // Work done before the throw counts: "104" is recorded even though the step fails.
        QVERIFY(!op.step(104, [&] {
            ran << QStringLiteral("104");
            throw std::runtime_error("second");
        }));
        QCOMPARE(ran, (QStringList{QStringLiteral("102"), QStringLiteral("104")}));
        QCOMPARE(f.dialogs.shown.size(), 2);
        const auto &box = f.dialogs.shown.first();
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, MessageIcon::Warning);
        QVERIFY(box.text.startsWith(QStringLiteral("first\r\nin Pelmora2021/08/31.Main.Test at line 100\r\r")));
        QVERIFY(f.dialogs.shown.at(1).text.contains(QStringLiteral("at line 104")));
    }

    // An inner step reports its own line, and the outer step reports its line for its own throw.
    // The boxes appear in the order the failures happen, so the inner one comes first.
    void nestedStepsReportTheirOwnLine()
    {
        Fixture f;
        Operation op(f.services, nullptr, errorTag(QStringLiteral("Main"), QStringLiteral("FileToListview")));
        QVERIFY(!op.step(110, [&] {
            // An inner step that succeeds does not end the outer one, which goes on to the failing
            // inner step and then to its own throw.
            QVERIFY(op.step(134, [] {}));
            QVERIFY(!op.step(134, [] { throw Failure(QStringLiteral("insert refused")); }));
            throw Failure(QStringLiteral("read failed"));
        }));
        // The operation keeps running steps after the outer step has failed.
        QVERIFY(!op.step(192, [] { throw Failure(QStringLiteral("close failed")); }));
        const QStringList boxes = f.dialogs.messages();
        QCOMPARE(boxes.size(), 3);
        QVERIFY(boxes.at(0).startsWith(
            QStringLiteral("insert refused\r\nin Pelmora2021/08/31.Main.FileToListview at line 134\r")));
        QVERIFY(boxes.at(1).startsWith(
            QStringLiteral("read failed\r\nin Pelmora2021/08/31.Main.FileToListview at line 110\r")));
        QVERIFY(boxes.at(2).contains(QStringLiteral(" at line 192\r")));
    }
};

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
