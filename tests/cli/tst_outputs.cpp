// What the command line's outputs do when the disk fills, the target is a
// device, standard output fails or the run is killed: tried from outside,
// with the real program.

#include "cliprogram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace quillfen;

namespace {

// The names files that stand in for both lists: no database is needed.
void nameFiles(const ProgramFolder &f)
{
    // a.txt holds four first names and b.txt three surnames, one per line; kLists passes them to
    // each run as its --first and --last lists.
    writeFile(f.path(QStringLiteral("a.txt")), "ann\nbo\ncy\ndee\n");
    writeFile(f.path(QStringLiteral("b.txt")), "roe\ndoe\nng\n");
}

// Added to most argument lists below, so that the program draws from the two files written by
// nameFiles.
const QStringList kLists = s({"--first", "a.txt", "--last", "b.txt"});

QStringList entries(const QString &folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file whose name starts
    // with a dot is caught. Sorting by name lets the result be compared with a fixed QStringList.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString fileType(const QString &path)
{
    struct stat status {
    };
    // lstat is used rather than stat, so a symbolic link reports as "link" whatever it points to,
    // even when the link is dangling. Any lstat failure, not only a missing path, gives "missing".
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("link");
    if (S_ISCHR(status.st_mode))
        return QStringLiteral("device");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("fifo");
    return S_ISREG(status.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

} // namespace

class TestOutputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // On a full disk nothing is reported as done, the earlier file stays and
    // nothing is left beside it, however little of the output failed.
    void fullDisk()
    {
        ProgramFolder f;
        nameFiles(f);
        const QString disk = f.path(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        // A 64 KiB file system holds keep.txt but not 10000 names. Mounting it needs root, hence
        // the skip.
        if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            QSKIP("mounting a small file system needs root");
        // MNT_DETACH lets the unmount go through even if something still holds the mount. The
        // guard runs on every exit from the test, including a failed QCOMPARE.
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });
        writeFile(disk + QStringLiteral("/keep.txt"), "earlier content\n");

        // Each refused run must exit with 1 and print exactly one message naming the path as
        // typed. It must leave keep.txt's bytes untouched and leave no partial or temporary file
        // beside it.
        auto refused = [&](const QStringList &arguments, const char *shown) {
            const Run run = f.run(arguments + kLists);
            QCOMPARE(run.status, 1);
            QCOMPARE(run.err, QByteArray("quillfen: No space left on device: '") + shown + "'\n");
            QCOMPARE(readFile(disk + QStringLiteral("/keep.txt")), QByteArray("earlier content\n"));
            QCOMPARE(entries(disk), QStringList{QStringLiteral("keep.txt")});
        };
        // Both overwriting an existing file and creating a new one are checked; in the second case
        // disk/new.csv must not exist afterwards.
        refused(s({"generate", "-n", "10000", "-o", "disk/keep.txt"}), "disk/keep.txt");
        refused(s({"generate", "-n", "10000", "--format", "csv", "-o", "disk/new.csv"}), "disk/new.csv");

        // Only the last few bytes fail: they sit in the writer's buffer
        // until the end.
        QFile filler(disk + QStringLiteral("/.filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Unbuffered 4096-byte writes go on until the file system refuses one, so the disk ends up
        // full.
        while (filler.write(QByteArray(4096, 'x')) > 0) {
        }
        // Shrinking by one write's worth frees about 4096 bytes. That is enough for the 600-name
        // run to write its early output without error, so it fails only when the last buffered
        // bytes are flushed at the end.
        filler.resize(filler.size() - 4096);
        filler.close();
        const Run small = f.run(s({"generate", "-n", "600", "-o", "disk/keep.txt"}) + kLists);
        QCOMPARE(small.status, 1);
        QCOMPARE(readFile(disk + QStringLiteral("/keep.txt")), QByteArray("earlier content\n"));
        // Removing the filler gives back the free space, so the workbook case fails on its own
        // size rather than on a disk that is already full.
        QFile::remove(filler.fileName());

        const Run workbook = f.run(s({"generate", "-n", "30000", "--format", "xlsx", "-o", "disk/keep.xlsx"}) + kLists);
        QCOMPARE(workbook.status, 1);
        // The workbook error is checked by containment only, so further text may follow the quoted
        // path.
        QVERIFY2(workbook.err.contains("quillfen: The workbook 'disk/keep.xlsx' could not be written"), workbook.err);
        QCOMPARE(entries(disk), QStringList{QStringLiteral("keep.txt")});

        // Standard output on the full disk.
        const Run redirected =
            f.shell(QStringLiteral("\"$Q\" generate -n 10000 --first a.txt --last b.txt > disk/out.txt"));
        QCOMPARE(redirected.status, 1);
        QCOMPARE(redirected.err, QByteArray("quillfen: No space left on device: 'standard output'\n"));
    }

    // What is not a regular file is written where it is, as cp and sort -o
    // do; a link to a file has its file replaced and stays a link.
    void specialTargets()
    {
        ProgramFolder f;
        nameFiles(f);
        // Reference output for seed 1, later compared with what reaches the fifo, /dev/stdout and
        // the files behind the links.
        const QByteArray three = f.run(s({"generate", "-n", "3", "--seed", "1"}) + kLists).out;
        QCOMPARE(three.count('\n'), 3);

        // Creating a character device with mknod needs root, so this case runs only then.
        if (::geteuid() == 0) {
            const QString device = f.path(QStringLiteral("mynull"));
            QCOMPARE(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
            QCOMPARE(f.run(s({"generate", "-n", "3", "-o", "mynull"}) + kLists).status, 0);
            // The device node must still be a device after the run, not replaced by a regular
            // file.
            QCOMPARE(fileType(device), QStringLiteral("device"));
        }
        // The link points at a device: the run writes through it, and the link itself must remain.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), f.path(QStringLiteral("tonull"))));
        QCOMPARE(f.run(s({"generate", "-n", "3", "-o", "tonull"}) + kLists).status, 0);
        QCOMPARE(fileType(f.path(QStringLiteral("tonull"))), QStringLiteral("link"));

        QCOMPARE(::mkfifo(QFile::encodeName(f.path(QStringLiteral("fifo"))).constData(), 0600), 0);
        // cat runs in the background as the fifo's reader, so the program's open of the fifo can
        // complete. s keeps the program's status, wait lets cat finish copying into fifo.out, and
        // the shell exits with the program's status rather than cat's.
        Run run = f.shell(QStringLiteral("cat fifo > fifo.out & \"$Q\" generate -n 3 --seed 1 --first a.txt --last "
                                         "b.txt -o fifo; s=$?; wait; exit $s"));
        QCOMPARE(run.status, 0);
        QCOMPARE(fileType(f.path(QStringLiteral("fifo"))), QStringLiteral("fifo"));
        QCOMPARE(readFile(f.path(QStringLiteral("fifo.out"))), three);

        run = f.run(s({"generate", "-n", "3", "--seed", "1", "-o", "/dev/stdout"}) + kLists);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, three);

        // /dev/full refuses every write for lack of space, so the failure is reported under the
        // name as given.
        run = f.run(s({"generate", "-n", "3", "-o", "/dev/full"}) + kLists);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QByteArray("quillfen: No space left on device: '/dev/full'\n"));

        writeFile(f.path(QStringLiteral("real.txt")), "old\n");
        QVERIFY(QFile::link(QStringLiteral("real.txt"), f.path(QStringLiteral("link.txt"))));
        // dangling.txt points at made.txt, which does not exist yet. The run must create made.txt
        // through the link rather than replace the link.
        QVERIFY(QFile::link(QStringLiteral("made.txt"), f.path(QStringLiteral("dangling.txt"))));
        for (const char *link : {"link.txt", "dangling.txt"}) {
            QCOMPARE(f.run(s({"generate", "-n", "3", "--seed", "1", "-o", link}) + kLists).status, 0);
            QCOMPARE(fileType(f.path(QString::fromUtf8(link))), QStringLiteral("link"));
        }
        QCOMPARE(readFile(f.path(QStringLiteral("real.txt"))), three);
        QCOMPARE(readFile(f.path(QStringLiteral("made.txt"))), three);

        // A directory as target is refused with the system's message and the name as typed.
        run = f.run(s({"generate", "-n", "3", "-o", "home"}) + kLists);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QByteArray("quillfen: Is a directory: 'home'\n"));
    }

    // A folder that takes no new file, holding files the user may write:
    // they are overwritten in place, whoever writes the content (the
    // workbook's library writes through a descriptor of its own).
    void lockedFolder()
    {
        if (::geteuid() != 0)
            QSKIP("running as another user needs root");
        ProgramFolder f;
        nameFiles(f);
        // Each hex digit of Qt's permission flags is one class of user. With 0x7755 the owner has
        // read, write and execute, and everyone else has read and execute, so nobody can reach the
        // files below.
        QVERIFY(QFile::setPermissions(f.folder(), QFile::Permissions(0x7755)));
        const QString locked = f.path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        for (const char *name : {"out.txt", "out.xlsx"}) {
            writeFile(locked + QLatin1Char('/') + QString::fromUtf8(name), "old");
            QVERIFY(
                QFile::setPermissions(locked + QLatin1Char('/') + QString::fromUtf8(name), QFile::Permissions(0x6666)));
        }
        // 0x5555 leaves only read and execute, so nobody cannot create any new file in locked and
        // must write into out.txt and out.xlsx where they are.
        QVERIFY(QFile::setPermissions(locked, QFile::Permissions(0x5555)));
        // Declared after f, so it is destroyed first and locked is writable again before f is
        // destroyed.
        const auto unlock = qScopeGuard([&] { QFile::setPermissions(locked, QFile::Permissions(0x7755)); });
        const Run text = f.shell(QStringLiteral(
            "runuser -u nobody -- \"$Q\" generate -n 3 --seed 1 --first a.txt --last b.txt -o locked/out.txt"));
        QCOMPARE(text.status, 0);
        // What nobody wrote must equal an ordinary run with the same seed.
        QCOMPARE(readFile(locked + QStringLiteral("/out.txt")),
                 f.run(s({"generate", "-n", "3", "--seed", "1"}) + kLists).out);
        const Run book = f.shell(
            QStringLiteral("runuser -u nobody -- \"$Q\" generate -n 3 --first a.txt --last b.txt -o locked/out.xlsx"));
        QCOMPARE(book.status, 0);
        const QByteArray written = readFile(locked + QStringLiteral("/out.xlsx"));
        // A workbook is a zip archive and starts with "PK". The size bound rejects a truncated or
        // almost empty file, and the first 40 bytes are shown on failure.
        QVERIFY2(written.startsWith("PK") && written.size() > 1000, written.left(40));
        // Only the two original names remain, so nothing new was created in locked.
        QCOMPARE(entries(locked), (QStringList{QStringLiteral("out.txt"), QStringLiteral("out.xlsx")}));
    }

    void standardOutputFails_data()
    {
        // Each row's shell command sends standard output to /dev/full, to a closed descriptor or
        // into a pipe that closes early. cause is the system's text for the expected error.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("cause");
        QTest::newRow("generate, full") << QStringLiteral("\"$Q\" generate --first a.txt --last b.txt > /dev/full")
                                        << QByteArray("No space left on device");
        QTest::newRow("list, full") << QStringLiteral("\"$Q\" list --first > /dev/full")
                                    << QByteArray("No space left on device");
        QTest::newRow("help, full") << QStringLiteral("\"$Q\" --help > /dev/full")
                                    << QByteArray("No space left on device");
        // ">&-" closes descriptor 1 before the program starts, so its first write fails with a bad
        // descriptor.
        QTest::newRow("generate, closed") << QStringLiteral("\"$Q\" generate -n 5 --first a.txt --last b.txt >&-")
                                          << QByteArray("Bad file descriptor");
        QTest::newRow("list, closed") << QStringLiteral("\"$Q\" list --last >&-") << QByteArray("Bad file descriptor");
        QTest::newRow("import, closed") << QStringLiteral("\"$Q\" import --first a.txt >&-")
                                        << QByteArray("Bad file descriptor");
        // With SIGPIPE ignored the run ends at the first failed write, not
        // after drawing every name.
        QTest::newRow("pipe closed, SIGPIPE ignored") << QStringLiteral(
            "trap '' PIPE; \"$Q\" generate -n 2000000000 --first a.txt --last b.txt | head -1 > /dev/null; "
            "exit ${PIPESTATUS[0]}") << QByteArray("Broken pipe");
    }
    void standardOutputFails()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, cause);
        ProgramFolder f;
        // Copied for every row, since the list rows name no list file of their own.
        f.copyShippedDatabase();
        nameFiles(f);
        // The 60000 ms limit matters mainly for the pipe row, which passes only if the run stops
        // at its first failed write.
        const Run run = f.shell(command, 60000);
        QCOMPARE(run.status, 1);
        // Every row expects status 1 and one line naming standard output, prefixed with the
        // program's name.
        QCOMPARE(run.err, "quillfen: " + cause + ": 'standard output'\n");
    }

    // Names that a spreadsheet program would run as formulas come out of a
    // CSV as text; the text output keeps them byte for byte.
    void csvFormulas()
    {
        ProgramFolder f;
        // Eight lines: six start with one of = + - @, and two are ordinary names, one with a
        // hyphen inside.
        const QByteArray hostile = "=HYPERLINK(\"http://example.com/?leak\",\"click\")\n=1+2\n+3+4\n-5+6\n@sum(1,2)\n"
                                   "=cmd|'/ccalc'!a0\nMary-Jo\nAnn\n";
        writeFile(f.path(QStringLiteral("hostile.txt")), hostile);
        // With --unique and -n 8, each of the eight lines is drawn exactly once, in an order fixed
        // by seed 4.
        const QStringList common =
            s({"generate", "-n", "8", "--unique", "--seed", "4", "--part", "first", "--first", "hostile.txt"});
        const Run text = f.run(common);
        const Run csv = f.run(common + s({"--format", "csv"}));
        QCOMPARE(text.status, 0);
        QCOMPARE(csv.status, 0);
        const QList<QByteArray> names = text.out.split('\n');
        const QList<QByteArray> cells = csv.out.split('\n');
        // The CSV has one header line more than the text output. Both end with a newline, so each
        // split ends with an empty element, which the i + 1 bound skips.
        QCOMPARE(cells.size(), names.size() + 1);
        // CSV rows end in CRLF, so the header and every cell carry a trailing carriage return,
        // removed by chopped(1).
        QCOMPARE(cells.first(), QByteArray("first\r"));
        int guarded = 0;
        for (qsizetype i = 0; i + 1 < names.size(); ++i) {
            QByteArray name = names.at(i);
            const QByteArray cell = cells.at(i + 1).chopped(1);
            // Only the first character counts, so "Mary-Jo", whose hyphen is inside, stays plain.
            if (QByteArray("=+-@").contains(name.at(0))) {
                ++guarded;
                // A guarded cell is wrapped in quotes, has an apostrophe right after the opening
                // quote, and doubles any inner quote. Undoing all three must give the text
                // output's name byte for byte.
                QVERIFY2(cell.startsWith("\"'") && cell.endsWith('"'), cell);
                QCOMPARE(cell.mid(2).chopped(1).replace("\"\"", "\""), name);
            } else {
                QCOMPARE(cell, name);
            }
        }
        // All eight lines are drawn, and six of them start with a guarded character.
        QCOMPARE(guarded, 6);
    }

    // A run ended by a signal that can be caught removes its temporary
    // file; one ended by SIGKILL leaves at most that one, which the next
    // run does not trip over. The earlier file stays either way.
    void killed_data()
    {
        QTest::addColumn<int>("signal");
        // One row per signal, named by its abbreviation from glibc's sigabbrev_np.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGKILL})
            QTest::newRow(sigabbrev_np(signal)) << signal;
    }
    void killed()
    {
        QFETCH(int, signal);
        ProgramFolder f;
        nameFiles(f);
        writeFile(f.path(QStringLiteral("out.xlsx")), "old");
        QProcess process;
        // With 1048576 names the workbook takes long enough that the signal arrives while its
        // temporary file exists.
        f.start(process, s({"generate", "-n", "1048576", "--format", "xlsx", "-o", "out.xlsx"}) + kLists);
        QVERIFY(process.waitForStarted());
        const QString pattern = QStringLiteral(".out.xlsx.*");
        // The temporary file sits hidden beside the target and is named after it. The test waits
        // up to 20 s for it to appear.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(f.folder()).entryList({pattern}, QDir::Files | QDir::Hidden).isEmpty(), 20000);
        // The short pause lets the signal land while content is being written, not at the moment
        // the file is created.
        QTest::qWait(200);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(20000));
        // CrashExit is expected for every signal, caught ones included: after removing its file,
        // the process must still end by that signal.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        const QStringList left = QDir(f.folder()).entryList({pattern}, QDir::Files | QDir::Hidden);
        // SIGKILL cannot be caught, so exactly one temporary file stays behind; every other signal
        // must leave none.
        QCOMPARE(left.size(), signal == SIGKILL ? 1 : 0);
        QCOMPARE(readFile(f.path(QStringLiteral("out.xlsx"))), QByteArray("old"));

        const Run again = f.run(s({"generate", "-n", "3", "--format", "xlsx", "-o", "out.xlsx"}) + kLists);
        QCOMPARE(again.status, 0);
        QVERIFY(readFile(f.path(QStringLiteral("out.xlsx"))).startsWith("PK"));
        // The new run succeeds beside the leftover, and it neither removes it nor adds another, so
        // the list of matching files is unchanged.
        QCOMPARE(QDir(f.folder()).entryList({pattern}, QDir::Files | QDir::Hidden), left);
    }

    // Names are printed raw into files and pipes, and escaped on a terminal
    // that would act on their control characters.
    void controlCharacters()
    {
        ProgramFolder f;
        // Each line holds control bytes inside a name. The literal is split in two so that the hex
        // escape ends before the following "2".
        writeFile(f.path(QStringLiteral("odd.txt")), "a\x1b]0;title\x07x\nb\xc2\x9b"
                                                     "2Jy\n");
        // --unique with -n 2 draws both lines, so both kinds of control byte are written.
        const QStringList arguments =
            s({"generate", "-n", "2", "--unique", "--seed", "1", "--part", "first", "--first", "odd.txt"});
        const Run piped = f.run(arguments);
        QCOMPARE(piped.status, 0);
        // Written to a pipe, the sequence passes through byte for byte.
        QVERIFY(piped.out.contains("\x1b]0;title\x07"));
        const Run terminal =
            f.shell(QStringLiteral("script -qec '\"$Q\" %1' /dev/null").arg(arguments.join(QLatin1Char(' '))));
        QCOMPARE(terminal.status, 0);
        // On a terminal the control bytes appear as backslash escapes. The expected text also
        // shows the letter case the terminal output has.
        QVERIFY2(terminal.out.contains("A\\x1b]0;title\\x07x") && terminal.out.contains("B\\u009b2jy"), terminal.out);
        // No raw ESC byte, and no C1 character encoded in UTF-8, may reach the terminal.
        QVERIFY(!terminal.out.contains('\x1b') && !terminal.out.contains("\xc2\x9b"));
    }
};

QTEST_GUILESS_MAIN(TestOutputs)
#include "tst_outputs.moc"
