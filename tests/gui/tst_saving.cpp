// "Save Results": the text file, the workbooks, and the folder chooser.

#include "controls.h"
#include "platform/failure.h"
#include "platform/filesystem.h"
#include "fixture.h"
#include "app/form1.h"
#include "results/form2.h"
#include "results/resultsmodel.h"
#include "results/saving.h"
#include "namestore/namelistmodel.h"
#include "platform/shell.h"
#include "shownrows.h"
#include "platform/spreadsheet.h"
#include "export/xlsxspreadsheet.h"
#include "export/namewriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>

#include <QtGui/private/qzipreader_p.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>

using namespace quillfen;

namespace {

// Returns the file's bytes, or the marker "<missing>" when it cannot be opened. A missing file
// therefore fails a comparison with a readable value and never passes as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Cell reference -> text of the first sheet of a workbook.
QMap<QString, QString> cells(const QString &xlsx)
{
    // Reads sheet1's XML straight out of the .xlsx zip. If that entry is absent, the reader gets
    // empty data, the loop ends at once and the map comes back empty.
    QZipReader zip(xlsx);
    QXmlStreamReader xml(zip.fileData(QStringLiteral("xl/worksheets/sheet1.xml")));
    QMap<QString, QString> found;
    // Holds the r attribute of the most recent c element. Each later t element is filed under it,
    // so <c r="B5"><is><t>b</t></is></c> gives B5 -> "b". Values held outside a t element, such as
    // in a v element, never reach the map.
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c"))
            ref = xml.attributes().value(QLatin1String("r")).toString();
        else if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            found[ref] = xml.readElementText();
    }
    return found;
}

// One loaded main window whose results list shows the given rows, with helpers that drive Form2's
// controls by object name. window borrows from form and is valid only while form lives.
struct Results {
    Fixture f;
    std::unique_ptr<Form1> form;
    Form2 *window = nullptr;

    explicit Results(const QStringList &rows)
    {
        // Order matters: the database exists before the main window loads, and the results are
        // assigned only once the window exists.
        f.makeDatabase();
        form = f.loadMainWindow();
        window = &form->form2();
        window->results().assign(resultsShowing(rows));
        // Forgets dialogs recorded while loading, so each test's message checks see only the boxes
        // its own actions caused.
        f.dialogs.clear();
    }
    // Text2 is the box the save takes its folder from; the text goes in exactly as typed, slashes
    // included.
    void setFolder(const QString &folder) { control<QLineEdit>(window, "Text2")->setText(folder); }
    // In these tests Option5 writes a workbook with two cells per row and Option6 one cell per
    // row. Without a choice the save writes results.txt.
    void choose(const char *option) { control<QRadioButton>(window, option)->click(); }
    // The tests inspect files and boxes right after the click, so everything except the desktop
    // opener's late box is expected to be done when click returns.
    void save() { control<QPushButton>(window, "PushButton2")->click(); }
};

} // namespace

class TestSaving : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sends QStandardPaths locations to test-only folders, so settings the window writes never
    // touch the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void textFile()
    {
        // The rows cover non-ASCII letters, a trailing space and an empty row. The expected file
        // keeps each exactly: "Ann " becomes "Ann \r\n" and the empty row becomes a bare "\r\n".
        Results r({QStringLiteral("Zoë Doe"), QStringLiteral("Ann "), QString(), QStringLiteral("Иван Roe")});
        const QString folder = r.f.path(QStringLiteral("out"));
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/results.txt");
        // A leading run of separators is the root, shown as one.
        for (const QString &typed : {folder, folder + QStringLiteral("/"), QStringLiteral("//") + folder}) {
            // Each round starts with no boxes and no file, so every spelling of the folder must
            // produce the file and its one box by itself.
            r.f.dialogs.clear();
            QFile::remove(file);
            r.setFolder(typed);
            r.save();
            QCOMPARE(readAll(file), QStringLiteral("Zoë Doe\r\nAnn \r\n\r\nИван Roe\r\n").toUtf8());
            // The box always names the cleaned path. "folder/" and "//folder" therefore report the
            // same file as plain "folder".
            QCOMPARE(r.f.dialogs.messages(),
                     QStringList{QStringLiteral("Done.\r\r") + file + QStringLiteral("\r\n\r\nwas created.")});
            QCOMPARE(r.f.dialogs.shown.first().title, QStringLiteral("Quillfen"));
        }
        // A second save replaces the first without a question; an empty list
        // gives an empty file.
        r.window->results().clear();
        // Dialogs were last cleared at the start of the third round. That round's box plus this
        // save's box makes 2, so no overwrite question appeared in between.
        r.save();
        QCOMPARE(QFileInfo(file).size(), 0);
        QCOMPARE(r.f.dialogs.messages().size(), 2);
    }

    void folderMustExist_data()
    {
        QTest::addColumn<QString>("folder");
        // A name that does not exist under the fixture folder.
        QTest::newRow("missing") << QStringLiteral("missing");
        // A path that names a file rather than a folder.
        QTest::newRow("a file") << QStringLiteral("names.db");
        // An empty box.
        QTest::newRow("empty") << QString();
    }
    void folderMustExist()
    {
        QFETCH(QString, folder);
        Results r({QStringLiteral("Ann Doe")});
        // The empty case stays empty instead of being joined to the fixture folder, so the save
        // sees a blank box.
        const QString typed = folder.isEmpty() ? folder : r.f.path(folder);
        // Where the file would land were the folder not tested.
        const QString target = CleanPath(typed + QStringLiteral("/results.txt"));
        // Snapshots the target and the fixture folder's listing, so the test can show the refused
        // save created, touched and left nothing.
        const QFileInfo before(target);
        const QStringList entries = QDir(r.f.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        r.setFolder(typed);
        r.save();
        QCOMPARE(r.f.dialogs.messages(),
                 QStringList{QStringLiteral("Folder does not exist. Please select another folder.")});
        // The refusal is a plain box with no icon.
        QCOMPARE(r.f.dialogs.shown.first().icon, MessageIcon::None);
        const QFileInfo after(target);
        QCOMPARE(after.exists(), before.exists());
        QCOMPARE(after.lastModified(), before.lastModified());
        // No stray entry, such as a temporary file, appeared beside names.db either.
        QCOMPARE(QDir(r.f.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
    }

    void failedSaveKeepsTheOldFile()
    {
        // Each row is 18 letters plus CR LF, 20 bytes, so 2000 rows make 40000 bytes. That is far
        // past the 4096-byte limit set below, so the write must fail partway.
        Results r(QStringList(2000, QStringLiteral("Somebody Somewhere")));
        r.setFolder(r.f.folder());
        const QString file = r.f.path(QStringLiteral("results.txt"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier results\r\n");
        old.close();
        // A file-size limit makes the write fail even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        // The old limit is kept so it can be put back straight after the save, before any
        // assertion writes output.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 4096;
        // Only the soft limit is lowered, which needs no privilege.
        setrlimit(RLIMIT_FSIZE, &small);
        r.save();
        setrlimit(RLIMIT_FSIZE, &saved);
        // The old contents are intact, so the failed save did not write into results.txt itself.
        QCOMPARE(readAll(file), QByteArray("earlier results\r\n"));
        const QStringList boxes = r.f.dialogs.messages();
        QCOMPARE(boxes.size(), 1);
        // The box carries the save handler's own location marker after the error text, and it is
        // not the success box.
        QVERIFY(boxes.first().contains(QStringLiteral("in Pelmora2021/08/31.Form2.PushButton2_Click at line 122\r")));
        QVERIFY(!boxes.first().startsWith(QStringLiteral("Done.")));
        // No stray temporary files are left behind.
        QCOMPARE(QDir(r.f.folder()).entryList({QStringLiteral("results.txt*")}, QDir::Files),
                 QStringList{QStringLiteral("results.txt")});
    }

    void fullDisk()
    {
        // A small file system of its own; mounting one needs root.
        SmallDisk small("64k", "TestSaving", "fullDisk");
        QUILLFEN_REQUIRE_MOUNTED(small);
        const QString disk = small.path();
        const QString file = disk + QStringLiteral("/results.txt");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier results\r\n");
        old.close();
        // Shared assertions for each full-disk case: exactly one box, opening with the system's
        // no-space text and the target path. The old file must be untouched and no results.txt*
        // file left over.
        auto check = [&](Results &r) {
            r.setFolder(disk);
            r.save();
            const QStringList boxes = r.f.dialogs.messages();
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().startsWith(QStringLiteral("No space left on device: '%1'").arg(file)),
                     qPrintable(boxes.first()));
            QVERIFY(boxes.first().contains(QStringLiteral("PushButton2_Click at line 122\r")));
            QCOMPARE(readAll(file), QByteArray("earlier results\r\n"));
            QCOMPARE(QDir(disk).entryList({QStringLiteral("results.txt*")}, QDir::Files),
                     QStringList{QStringLiteral("results.txt")});
        };
        {
            // More than the disk holds, over several blocks.
            Results r(QStringList(70000, QStringLiteral("Somebody Somewhere")));
            check(r);
            // A failure here ends the test, so the later cases never run on a disk in an unknown
            // state.
            if (QTest::currentTestFailed())
                return;
        }
        // The locked-folder case runs only as root and only when QUILLFEN_OWN_NAMESPACE is unset.
        if (geteuid() == 0 && !qEnvironmentVariableIsSet("QUILLFEN_OWN_NAMESPACE")) {
            // A folder that takes no new file, holding a results.txt the user
            // may write: the old file stays whole when the new one does not
            // fit, since the space is reserved before a byte of it changes.
            QFile::setPermissions(small.parent(), QFile::Permissions(0x7755));
            const QString locked = disk + QStringLiteral("/locked");
            const QString inPlace = locked + QStringLiteral("/results.txt");
            QVERIFY(QDir().mkpath(locked));
            // 1000 copies of a 17-byte line make 17000 bytes of old contents that must survive
            // whole.
            const QByteArray earlier = QByteArray("earlier results\r\n").repeated(1000);
            QFile old(inPlace);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(earlier);
            old.close();
            // 0x6666 lets everyone read and write the file. The next line's 0x5555 leaves the
            // folder readable and searchable but not writable, so no new file can be created in
            // it.
            QFile::setPermissions(inPlace, QFile::Permissions(0x6666));
            QFile::setPermissions(locked, QFile::Permissions(0x5555));
            // Puts write access back even if an assertion returns early, so the folder can be
            // removed.
            const auto unlock = qScopeGuard([&] { QFile::setPermissions(locked, QFile::Permissions(0x7755)); });
            Results r(QStringList(70000, QStringLiteral("Somebody Somewhere")));
            // Root bypasses permission bits, so the missing write bit only bites when the save
            // runs unprivileged. The lambda's checks come back as one boolean.
            QVERIFY(asUnprivileged([&] {
                r.setFolder(locked);
                r.save();
                const QStringList boxes = r.f.dialogs.messages();
                return boxes.size() == 1
                       && boxes.first().startsWith(QStringLiteral("No space left on device: '%1'").arg(inPlace))
                       && boxes.first().contains(QStringLiteral("PushButton2_Click at line 122\r"));
            }));
            QCOMPARE(readAll(inPlace), earlier);
            // Hidden entries are listed too, so a dot-named temporary file would also be caught.
            QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("results.txt")});
            // Write access returns and the folder goes, so the last case starts with the disk's
            // space back.
            QFile::setPermissions(locked, QFile::Permissions(0x7755));
            QVERIFY(QDir(locked).removeRecursively());
        }
        {
            // A disk already full and a list small enough to sit in a buffer.
            QFile filler(disk + QStringLiteral("/filler"));
            // Unbuffered writes of 4096 bytes go straight to the disk. The loop stops at the first
            // write that takes nothing or fails, leaving the disk full.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray chunk(4096, 'x');
            while (filler.write(chunk) > 0) {
            }
            filler.close();
            // One 9-byte row fits in a buffer, so no write of the row fails before the data leaves
            // the buffer. check still expects the same single no-space box.
            Results r({QStringLiteral("Ann Doe")});
            check(r);
        }
    }

    void manyBlocks_data()
    {
        QTest::addColumn<int>("part");
        // The part goes through as int and is cast back to NamePart in the test.
        QTest::newRow("first and last") << int(NamePart::FirstAndLast);
        QTest::newRow("first only") << int(NamePart::FirstOnly);
        QTest::newRow("last only") << int(NamePart::LastOnly);
    }
    void manyBlocks()
    {
        // Rows enough for several blocks made on two threads: the file holds
        // every row once, in order, as each row reads on its own.
        QFETCH(int, part);
        // Builds a shared pool whose shown entries keep the order given, the empty entry included.
        auto pool = [](std::initializer_list<const char16_t *> shown) {
            auto made = std::make_shared<DrawPool>();
            for (const char16_t *entry : shown)
                made->addShown(QStringView(entry));
            return made;
        };
        NameResults rows;
        // Five first entries and three second entries. The loop's values run 0 to 4 and 0 to 2,
        // matching those counts.
        rows.start(pool({u"Ann", u"Zoë", u"", u"Иван", u"Mary-Jo"}), pool({u"Doe", u"O'Brien", u"Ng"}), NamePart(part));
        // 200003 rows. The first value is kNone on rows 0, 11, 22 and so on, and the second on
        // rows 0, 13, 26 and so on, so row 0 has neither.
        for (int i = 0; i < 200003; ++i)
            rows.appendDrawn(i % 11 == 0 ? NameResults::kNone : i % 5, i % 13 == 0 ? NameResults::kNone : i % 3);
        // The expected bytes come from each row's own text, so the threaded writer is checked
        // against rows read one at a time.
        QByteArray expected;
        for (qsizetype i = 0; i < rows.size(); ++i)
            expected += rows.text(i).toUtf8() + "\r\n";
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        writeResults(rows, buffer);
        // Sizes are compared first for a readable failure. The full check uses QVERIFY on == so a
        // mismatch never prints megabytes of text.
        QCOMPARE(buffer.size(), expected.size());
        QVERIFY(buffer.data() == expected);
    }

    void slowDevice()
    {
        // A disk slower than the text is made: the other thread waits for
        // the writing instead of running ahead, and every row still comes
        // once, in order.
        class Slow : public QBuffer
        {
        protected:
            qint64 writeData(const char *data, qint64 size) override
            {
                // Every write waits 3 ms, so making the text outruns writing it.
                QThread::msleep(3);
                return QBuffer::writeData(data, size);
            }
        };
        QStringList shown;
        QByteArray expected;
        // 700000 distinct rows, so a row lost, doubled or out of order breaks the byte comparison.
        for (int i = 0; i < 700000; ++i) {
            shown << QStringLiteral("Row %1").arg(i);
            expected += shown.last().toUtf8() + "\r\n";
        }
        const NameResults rows = resultsShowing(shown);
        Slow device;
        // Unbuffered, so each write from writeResults reaches Slow's writeData directly and pays
        // the delay.
        QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        writeResults(rows, device);
        QVERIFY(device.data() == expected);
    }

    void failingDeviceMidway()
    {
        // A device that fails after two megabytes, while the other thread
        // may still be making blocks: the failure comes out with its reason.
        class Failing : public QIODevice
        {
        protected:
            // Only writing is used; any read reports failure.
            qint64 readData(char *, qint64) override { return -1; }
            qint64 writeData(const char *, qint64 size) override
            {
                // Accepts writes while the running total stays within 2 << 20, which is 2,097,152
                // bytes. The write that would pass it sets the reason and fails.
                if (taken + size > (2 << 20)) {
                    setErrorString(QStringLiteral("The disk went away"));
                    return -1;
                }
                taken += size;
                return size;
            }

        private:
            qint64 taken = 0;
        };
        // 300000 rows of 20 bytes make 6,000,000 bytes, about three times what the device takes.
        const NameResults rows = resultsShowing(QStringList(300000, QStringLiteral("Somebody Somewhere")));
        Failing device;
        QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // writeResults must throw a Failure carrying the device's error string rather than return.
        // Returning at all fails the test.
        try {
            writeResults(rows, device);
            QFAIL("the save went on past the failure");
        } catch (const Failure &failure) {
            QCOMPARE(failure.description(), QStringLiteral("The disk went away"));
        }
    }

    void readOnlyFolderWithWritableFile()
    {
        Results r({QStringLiteral("Ann Doe")});
        // 0x7755 on the fixture folder lets the unprivileged user search into it.
        QFile::setPermissions(r.f.folder(), QFile::Permissions(0x7755));
        const QString folder = r.f.path(QStringLiteral("locked"));
        const QString file = folder + QStringLiteral("/results.txt");
        QVERIFY(QDir().mkpath(folder));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier results\r\n");
        old.close();
        QFile::setPermissions(file, QFile::Permissions(0x6666));
        QFile::setPermissions(folder, QFile::Permissions(0x5555));
        const auto unlock = qScopeGuard([&] { QFile::setPermissions(folder, QFile::Permissions(0x7755)); });

        // The folder takes no new file, so the one there is overwritten.
        QVERIFY(asUnprivileged([&] {
            r.f.dialogs.clear();
            r.setFolder(folder);
            r.save();
            return r.f.dialogs.messages()
                   == QStringList{QStringLiteral("Done.\r\r") + file + QStringLiteral("\r\n\r\nwas created.")};
        }));
        // The 9-byte "Ann Doe\r\n" replaced the 17-byte old line exactly, so the file was
        // truncated as well as overwritten.
        QCOMPARE(readAll(file), QByteArray("Ann Doe\r\n"));
        // No temporary file stayed behind in the locked folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("results.txt")});

        // A folder that takes new files gets a whole new file instead.
        QFile::setPermissions(folder, QFile::Permissions(0x7755));
        // The file's inode is recorded before a save into the now writable folder.
        struct stat before {
        };
        QCOMPARE(stat(QFile::encodeName(file).constData(), &before), 0);
        r.window->results().assign(resultsShowing({QStringLiteral("Ann Doe"), QStringLiteral("Bo Roe")}));
        r.f.dialogs.clear();
        r.setFolder(folder);
        r.save();
        QCOMPARE(readAll(file), QByteArray("Ann Doe\r\nBo Roe\r\n"));
        struct stat after {
        };
        QCOMPARE(stat(QFile::encodeName(file).constData(), &after), 0);
        // A different inode means a new file took the name rather than the old one being
        // rewritten.
        QVERIFY(after.st_ino != before.st_ino);
    }

    void workbooks()
    {
        Results r({QStringLiteral("Ann Doe"), QStringLiteral("Cy"), QStringLiteral(" "), QString(),
                   QStringLiteral("a b c"), QStringLiteral("Zoë Ødegaard")});
        // The real workbook adapter, opening through the fixture shell, whose opened list records
        // each file handed over.
        XlsxSpreadsheet sheet(r.f.shell);
        r.f.services.spreadsheet = &sheet;
        const QString folder = r.f.path(QStringLiteral("sheets"));
        QVERIFY(QDir().mkpath(folder));
        // The save folder box as the folder chooser leaves it.
        r.setFolder(folder + QStringLiteral("/"));

        r.choose("Option5");
        r.save();
        // A successful workbook save shows no box; the workbook is handed to the shell instead.
        QVERIFY(r.f.dialogs.shown.isEmpty());
        QCOMPARE(r.f.shell.opened.size(), 1);
        const QString two = r.f.shell.opened.last().toLocalFile();
        QCOMPARE(two, sheet.lastFile());
        // "results", then the date and a dotted time, then an optional " (n)" counter, then
        // ".xlsx".
        const QRegularExpression named(QStringLiteral(R"(results \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d( \(\d+\))?\.xlsx)"));
        QCOMPARE(QFileInfo(two).absolutePath(), folder);
        QVERIFY2(named.match(QFileInfo(two).fileName()).hasMatch(), qPrintable(two));
        // Split at single spaces: "Ann Doe" gives A1 Ann and B1 Doe, and "Cy" gives A2 only. " "
        // splits into two empty pieces, so row 3 has no cell, and the empty row 4 has none either.
        // "a b c" gives A5 a and B5 b, and c is dropped.
        const QMap<QString, QString> expectedTwo{
            {QStringLiteral("A1"), QStringLiteral("Ann")},     {QStringLiteral("B1"), QStringLiteral("Doe")},
            {QStringLiteral("A2"), QStringLiteral("Cy")},      {QStringLiteral("A5"), QStringLiteral("a")},
            {QStringLiteral("B5"), QStringLiteral("b")},       {QStringLiteral("A6"), QStringLiteral("Zoë")},
            {QStringLiteral("B6"), QStringLiteral("Ødegaard")}};
        QCOMPARE(cells(two), expectedTwo);
        // Columns are fitted to their contents.
        QZipReader zip(two);
        // Fitting leaves a cols element in the sheet.
        QVERIFY(zip.fileData(QStringLiteral("xl/worksheets/sheet1.xml")).contains("<cols>"));

        // One cell per row: the whole text goes in column A, so " " is kept as A3 while the empty
        // row 4 still has no cell.
        r.choose("Option6");
        r.save();
        QCOMPARE(r.f.shell.opened.size(), 2);
        const QString one = r.f.shell.opened.last().toLocalFile();
        QVERIFY(one != two);
        QVERIFY(QFile::exists(two)); // never overwritten
        QVERIFY(named.match(QFileInfo(one).fileName()).hasMatch());
        const QMap<QString, QString> expectedOne{{QStringLiteral("A1"), QStringLiteral("Ann Doe")},
                                                 {QStringLiteral("A2"), QStringLiteral("Cy")},
                                                 {QStringLiteral("A3"), QStringLiteral(" ")},
                                                 {QStringLiteral("A5"), QStringLiteral("a b c")},
                                                 {QStringLiteral("A6"), QStringLiteral("Zoë Ødegaard")}};
        QCOMPARE(cells(one), expectedOne);

        // Saves within one second each get a file of their own; nothing
        // else is left in the folder.
        for (int i = 0; i < 3; ++i)
            r.save();
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 5);
        QCOMPARE(QSet<QUrl>(r.f.shell.opened.begin(), r.f.shell.opened.end()).size(), 5);
    }

    // A save killed half way never leaves a broken workbook under its final
    // name: the workbook is written under a hidden temporary name and takes
    // its name only when whole.
    void workbookKilled()
    {
        // Used here only for the fixture and its paths; the adapter is driven directly, not
        // through the window.
        Results r({QStringLiteral("Ann Doe"), QStringLiteral("Bo Roe")});
        XlsxSpreadsheet sheet(r.f.shell);
        const QString folder = r.f.path(QStringLiteral("sheets"));
        QVERIFY(QDir().mkpath(folder));
        // The child writes a 20000-row workbook and kills itself before makeVisible, so none of
        // its cleanup runs.
        const pid_t child = fork();
        if (child == 0) {
            sheet.newWorkbook(folder);
            for (int row = 1; row <= 20000; ++row)
                sheet.setCellUtf8(row, 1, "Somebody Somewhere");
            sheet.autoFitColumns();
            raise(SIGKILL);
            // The child must never return into the test runner, even if the signal were not
            // delivered.
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // The parent confirms the child really died by SIGKILL and not some other way.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.xlsx")}, QDir::Files), QStringList());
        // At most the one hidden temporary file, and the next save is whole.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() <= 1);
        sheet.newWorkbook(folder);
        sheet.setCellUtf8(1, 1, "Ann Doe");
        sheet.autoFitColumns();
        // A no-op failure handler, since the fixture shell records the opening.
        sheet.makeVisible([](const QString &) {});
        // The new workbook holds only its own cell, so nothing from the killed save leaked into
        // it.
        QCOMPARE(cells(sheet.lastFile()), (QMap<QString, QString>{{QStringLiteral("A1"), QStringLiteral("Ann Doe")}}));
    }

    void workbookFolderMissing()
    {
        Results r({QStringLiteral("Ann Doe")});
        XlsxSpreadsheet sheet(r.f.shell);
        r.f.services.spreadsheet = &sheet;
        for (const char *option : {"Option5", "Option6"}) {
            r.f.dialogs.clear();
            // The folder "gone" is never created. Both options must refuse with the same box and
            // title and open nothing.
            r.setFolder(r.f.path(QStringLiteral("gone/")));
            r.choose(option);
            r.save();
            QCOMPARE(r.f.dialogs.messages(),
                     QStringList{QStringLiteral("Folder does not exist. Please select another folder.")});
            QCOMPARE(r.f.dialogs.shown.first().title, r.f.services.applicationTitle);
        }
        QVERIFY(r.f.shell.opened.isEmpty());
    }

    // The hourglass shows while the workbook is written and goes after.
    void workbookBusyPointer()
    {
        // Forwards every call to the real adapter, sampling the override cursor first in
        // newWorkbook, each setCell and makeVisible. -1 is recorded when no override cursor is
        // set.
        struct Watching final : Spreadsheet {
            Spreadsheet &real;
            QList<int> shapes;
            explicit Watching(Spreadsheet &real) : real(real) { }
            void sample()
            {
                const QCursor *shown = QGuiApplication::overrideCursor();
                shapes << (shown ? int(shown->shape()) : -1);
            }
            // The comma operator makes the sample come before the forwarded call.
            void newWorkbook(const QString &folder) override { sample(), real.newWorkbook(folder); }
            void setCell(int row, int column, const QString &text) override
            {
                sample(), real.setCell(row, column, text);
            }
            // Not sampled, so the expected count below leaves it out.
            void autoFitColumns() override { real.autoFitColumns(); }
            void makeVisible(const std::function<void(const QString &)> &failed) override
            {
                sample(), real.makeVisible(failed);
            }
        };
        Results r({QStringLiteral("Ann Doe"), QStringLiteral("Bo Roe")});
        XlsxSpreadsheet sheet(r.f.shell);
        Watching watching(sheet);
        r.f.services.spreadsheet = &watching;
        r.setFolder(r.f.folder());
        r.choose("Option6");
        r.save();
        // One cell per row for two rows: newWorkbook, two setCell calls and makeVisible make 4
        // samples, each the wait cursor.
        QCOMPARE(watching.shapes, QList<int>(4, int(Qt::WaitCursor)));
        // The cursor override is gone once the save ends.
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(r.f.shell.opened.size(), 1);
    }

    // The window hands the adapter UTF-8 a block of rows at a time; the
    // workbook must come out as the adapter makes it from the rows' texts
    // split at single spaces: the same cells, empty cells and column widths.
    void workbookSameAsFromTexts()
    {
        // "a  b" splits into a, an empty piece and b, so B is empty. " x y" gives an empty A and x
        // in B. "trailing " gives an empty B.
        QStringList rows{QStringLiteral("Ann Doe"), QStringLiteral("a  b"), QStringLiteral(" x y"),
                         QStringLiteral("trailing "), QString(), QStringLiteral("Zoë Ødegaard"),
                         // The widest second piece, by UTF-16 units: beyond the basic plane a
                         // letter takes two.
                         QStringLiteral("Lo \U0001D49C\U0001D4B7\U0001D4B8\U0001D4B9\U0001D4BB")};
        // Enough rows to cross the window's blocks, and a longest text near the end.
        for (int i = rows.size(); i < 9000; ++i)
            rows << QStringLiteral("First%1 Last%1").arg(i);
        rows << QStringLiteral("Maximiliana-Wolfsschlegelstein Q");
        Results r(rows);
        XlsxSpreadsheet sheet(r.f.shell);
        r.f.services.spreadsheet = &sheet;
        const QString folder = r.f.path(QStringLiteral("sheets"));
        QVERIFY(QDir().mkpath(folder));
        r.setFolder(folder);
        auto sheetXml = [](const QString &xlsx) {
            return QZipReader(xlsx).fileData(QStringLiteral("xl/worksheets/sheet1.xml"));
        };
        // The cols element from its start up to its closing tag, or empty when the sheet has none.
        auto columns = [](const QByteArray &xml) {
            const qsizetype from = xml.indexOf("<cols>");
            return from < 0 ? QByteArray() : xml.mid(from, xml.indexOf("</cols>") - from);
        };
        // Builds a reference workbook in the fixture folder from the given fill, fits and finishes
        // it, and returns its sheet XML.
        auto workbookOf = [&](const std::function<void(Spreadsheet &)> &fill) {
            XlsxSpreadsheet reference(r.f.shell);
            reference.newWorkbook(r.f.folder());
            fill(reference);
            reference.autoFitColumns();
            reference.makeVisible([](const QString &) {});
            return sheetXml(reference.lastFile());
        };
        for (const bool twoCells : {true, false}) {
            // Two cells first, then one cell per row; each pass saves a new workbook.
            r.choose(twoCells ? "Option5" : "Option6");
            r.save();
            QVERIFY(r.f.dialogs.shown.isEmpty());
            const QByteArray saved = sheetXml(sheet.lastFile());
            // The reference is filled through setCell with QString texts, empty pieces included.
            // The window's UTF-8 block path must give the very same bytes.
            const QByteArray expected = workbookOf([&](Spreadsheet &reference) {
                for (int i = 0; i < rows.size(); ++i) {
                    if (twoCells) {
                        // Pieces at single spaces; further pieces are dropped.
                        const QStringList pieces = rows[i].split(QLatin1Char(' '));
                        reference.setCell(i + 1, 1, pieces.value(0));
                        reference.setCell(i + 1, 2, pieces.value(1));
                    } else {
                        reference.setCell(i + 1, 1, rows[i]);
                    }
                }
            });
            QVERIFY(saved == expected);
            // The widths as the longest texts of plain letters give them.
            const QByteArray widths = workbookOf([&](Spreadsheet &reference) {
                reference.setCell(1, 1,
                                  twoCells ? QStringLiteral("Maximiliana-Wolfsschlegelstein")
                                           : QStringLiteral("Maximiliana-Wolfsschlegelstein Q"));
                // The widest second piece is five letters beyond the basic plane, at two UTF-16
                // units each, so 10 units. "abcdefghij" matches it, and both beat "Last8999" at 8.
                if (twoCells)
                    reference.setCell(1, 2, QStringLiteral("abcdefghij"));
            });
            // An empty cols slice would make the width comparison meaningless.
            QVERIFY(!columns(widths).isEmpty());
            QCOMPARE(columns(saved), columns(widths));
        }
        // After the one-cell pass, 9001 rows minus the single empty row leave 9000 cells.
        QCOMPARE(cells(sheet.lastFile()).size(), 9000);
    }

    // A cell that cannot be written gives one box with its own step and
    // ends the save: nothing more is written and nothing is opened.
    void workbookCellFails_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("line");
        // Expected step number for a failure in the first of two cells.
        QTest::newRow("two cells, first") << QStringLiteral("Option5") << 1 << 138;
        // Expected step number for a failure in the second of two cells.
        QTest::newRow("two cells, second") << QStringLiteral("Option5") << 2 << 140;
        // Expected step number for a failure in the single cell.
        QTest::newRow("one cell") << QStringLiteral("Option6") << 1 << 156;
    }
    void workbookCellFails()
    {
        QFETCH(QString, option);
        QFETCH(int, column);
        QFETCH(int, line);
        // Fails at row 5000, in the window's second block of rows.
        struct Failing final : Spreadsheet {
            // The column whose cell on row 5000 throws.
            int failColumn = 0;
            // Counts setCell calls made after the failure.
            int cellsAfter = 0;
            bool failed = false;
            bool shown = false;
            void newWorkbook(const QString &) override { }
            void setCell(int row, int column, const QString &) override
            {
                // Counted before the check, so the failing call itself adds nothing.
                cellsAfter += failed;
                if (row == 5000 && column == failColumn) {
                    failed = true;
                    throw Failure(QStringLiteral("The workbook 'x.xlsx' could not be written: disk full."));
                }
            }
            void autoFitColumns() override { }
            void makeVisible(const std::function<void(const QString &)> &) override { shown = true; }
        };
        QStringList rows;
        // 6000 rows, so rows are still left to write when the failure comes at row 5000.
        for (int i = 0; i < 6000; ++i)
            rows << QStringLiteral("Ann Doe");
        Results r(rows);
        Failing sheet;
        sheet.failColumn = column;
        r.f.services.spreadsheet = &sheet;
        r.setFolder(r.f.folder());
        // choose takes a C string, so the option name is passed as Latin-1 bytes.
        r.choose(option.toLatin1().constData());
        r.save();
        const QStringList boxes = r.f.dialogs.messages();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("The workbook 'x.xlsx' could not be written: disk full.")),
                 qPrintable(boxes.first()));
        QVERIFY(boxes.first().contains(QStringLiteral("PushButton2_Click at line %1\r").arg(line)));
        QVERIFY(sheet.failed);
        // No cell after the failure: the save stopped at once.
        QCOMPARE(sheet.cellsAfter, 0);
        QVERIFY(!sheet.shown);
        // The busy cursor is gone even though the save failed.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Each workbook numbers its steps on its own: a step that fails gives
    // one box with that number, and the workbook is not shown.
    void workbookStepFails_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("line");
        // Per option, a missing spreadsheet program is expected at step first + 2 and a workbook
        // that cannot be made at first + 4. Two cells give 130 and 132, one cell 150 and 152.
        for (const auto &[option, name, first] :
             {std::tuple{"Option5", "two cells", 128}, std::tuple{"Option6", "one cell", 148}}) {
            const QString output = QString::fromLatin1(option);
            const QString row = QString::fromLatin1(name) + QStringLiteral(", ");
            QTest::newRow(qPrintable(row + QStringLiteral("no spreadsheet program")))
                << output << QStringLiteral("program") << first + 2;
            QTest::newRow(qPrintable(row + QStringLiteral("workbook not made")))
                << output << QStringLiteral("workbook") << first + 4;
        }
        QTest::newRow("two cells, columns not fitted") << QStringLiteral("Option5") << QStringLiteral("fit") << 144;
        QTest::newRow("one cell, columns not fitted") << QStringLiteral("Option6") << QStringLiteral("fit") << 160;
    }
    void workbookStepFails()
    {
        QFETCH(QString, option);
        QFETCH(QString, failing);
        QFETCH(int, line);
        struct Failing final : Spreadsheet {
            QString failing;
            bool shown = false;
            void newWorkbook(const QString &) override
            {
                if (failing == QLatin1String("workbook"))
                    throw Failure(QStringLiteral("The workbook could not be made."));
            }
            void setCell(int, int, const QString &) override { }
            void autoFitColumns() override
            {
                if (failing == QLatin1String("fit"))
                    throw Failure(QStringLiteral("The columns could not be fitted."));
            }
            void makeVisible(const std::function<void(const QString &)> &) override { shown = true; }
        };
        Results r({QStringLiteral("Ann Doe")});
        Failing sheet;
        sheet.failing = failing;
        // A null spreadsheet service stands for no spreadsheet program, so sheet is never called.
        r.f.services.spreadsheet = failing == QLatin1String("program") ? nullptr : &sheet;
        r.setFolder(r.f.folder());
        r.choose(option.toLatin1().constData());
        r.save();
        const QStringList boxes = r.f.dialogs.messages();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("PushButton2_Click at line %1\r").arg(line)),
                 qPrintable(boxes.first()));
        QVERIFY(!sheet.shown);
    }

    void workbookOpener()
    {
        // The real desktop adapter, with an opener of the test's own on PATH
        // that records the file and exits as told.
        QTemporaryDir bin;
        const QString opened = bin.filePath(QStringLiteral("opened"));
        // Writes an xdg-open script that saves its first argument to the opened file and exits
        // with the given status.
        auto setOpener = [&](int status) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
            script.write(
                QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(opened).arg(status).toUtf8());
            script.close();
            // 0x7555 makes the script executable by everyone.
            script.setPermissions(QFile::Permissions(0x7555));
        };
        const QByteArray savedPath = qgetenv("PATH");
        // The test's folder goes first on PATH, so its xdg-open is found before any installed one.
        // The guard restores PATH when the test ends.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + savedPath);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });

        Results r({QStringLiteral("Ann Doe")});
        DesktopShell shell;
        XlsxSpreadsheet sheet(shell);
        r.f.services.spreadsheet = &sheet;
        r.setFolder(r.f.folder());
        // No program for .xlsx: the box of the opening step names the file.
        setOpener(3);
        for (const auto &[option, line] : {std::pair{"Option5", 146}, std::pair{"Option6", 162}}) {
            r.f.dialogs.clear();
            QFile::remove(opened);
            r.choose(option);
            r.save();
            // The opener's exit status may arrive after the save returns, so the box is awaited
            // with the event loop running.
            QTRY_COMPARE(r.f.dialogs.messages().size(), 1);
            const QString box = r.f.dialogs.messages().first();
            QVERIFY2(box.startsWith(QStringLiteral("The workbook '%1' was written, but the desktop could not open it: "
                                                   "xdg-open ended with exit status 3")
                                        .arg(sheet.lastFile())),
                     qPrintable(box));
            QVERIFY(
                box.contains(QStringLiteral("in Pelmora2021/08/31.Form2.PushButton2_Click at line %1\r").arg(line)));
            // The opener received the workbook's own path as its argument.
            QCOMPARE(readAll(opened), QFile::encodeName(sheet.lastFile()));
            // The workbook stays in place even though it could not be opened.
            QVERIFY(QFile::exists(sheet.lastFile()));
        }
        // An opener that succeeds: no box.
        setOpener(0);
        r.f.dialogs.clear();
        QFile::remove(opened);
        r.save();
        QTRY_COMPARE(readAll(opened), QFile::encodeName(sheet.lastFile()));
        // A short extra wait, so a late box would have time to appear before the test asserts
        // there is none.
        QTest::qWait(300);
        QVERIFY(r.f.dialogs.shown.isEmpty());
    }

    // What the library refuses is refused at the cell's own call, with the
    // library's reason, and the cells around it are written: a cell's limit
    // counts characters, and in constant-memory mode rows go forward only.
    void workbookCellsRefused()
    {
        Fixture f;
        XlsxSpreadsheet sheet(f.shell);
        // The adapter is driven alone, with no window, so each refusal can be tied to the one call
        // that made it.
        sheet.newWorkbook(f.folder());
        const QString refused = QStringLiteral("The workbook '%1' could not be written: ").arg(sheet.lastFile());
        // True only when setCellUtf8 throws a Failure with the workbook's own prefix. A call that
        // succeeds returns false.
        auto refuses = [&](int row, int column, const std::string &text) {
            try {
                sheet.setCellUtf8(row, column, text);
            } catch (const Failure &failure) {
                return failure.description().startsWith(refused);
            }
            return false;
        };
        const std::string longest(32767, 'a');
        // Characters, not bytes: 32,767 two-byte letters still fit.
        std::string longestAccented;
        // Each letter is two UTF-8 bytes, so 65534 bytes for 32767 letters.
        for (int i = 0; i < 32767; ++i)
            longestAccented += "\xc3\xab";
        sheet.setCellUtf8(1, 1, longest);
        sheet.setCellUtf8(2, 2, longestAccented);
        // 32768 characters is one past the limit, whether each is one byte or two.
        QVERIFY(refuses(3, 1, longest + "a"));
        QVERIFY(refuses(3, 1, longestAccented + "a"));
        // One row past the last row, which is written below, and then one column past the last.
        QVERIFY(refuses(1048577, 1, "Ann"));
        QVERIFY(refuses(3, 16385, "Ann"));
        sheet.setCellUtf8(5, 1, "Bo");
        // Rows go forward only.
        QVERIFY(refuses(4, 1, "Cy"));
        sheet.setCellUtf8(5, 2, "Roe");
        sheet.setCellUtf8(1048576, 1, "Last");
        sheet.autoFitColumns();
        sheet.makeVisible([](const QString &) {});
        const QMap<QString, QString> written = cells(sheet.lastFile());
        // Keys sort as strings, so A1048576 comes before A5.
        QCOMPARE(written.keys(), (QStringList{QStringLiteral("A1"), QStringLiteral("A1048576"), QStringLiteral("A5"),
                                              QStringLiteral("B2"), QStringLiteral("B5")}));
        QCOMPARE(written.value(QStringLiteral("A1")).size(), 32767);
        QCOMPARE(written.value(QStringLiteral("B2")), QString(32767, QChar(0xEB)));
        QCOMPARE(written.value(QStringLiteral("B5")), QStringLiteral("Roe"));
    }

    void workbookThatCannotBeMade()
    {
        Results r({QStringLiteral("Ann Doe"), QStringLiteral("Bo Roe")});
        // A save folder that takes no new files.
        QFile::setPermissions(r.f.folder(), QFile::Permissions(0x7755));
        const QString folder = r.f.path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::Permissions(0x5555));
        const auto unlock = qScopeGuard([&] { QFile::setPermissions(folder, QFile::Permissions(0x7755)); });
        XlsxSpreadsheet sheet(r.f.shell);
        r.f.services.spreadsheet = &sheet;
        r.setFolder(folder);
        r.choose("Option5");
        // Run unprivileged so the missing write bit takes effect: one box at the workbook step,
        // nothing opened, and the cursor restored.
        QVERIFY(asUnprivileged([&] {
            r.save();
            const QStringList boxes = r.f.dialogs.messages();
            return boxes.size() == 1 && boxes.first().contains(QStringLiteral("PushButton2_Click at line 132\r"))
                   && r.f.shell.opened.isEmpty() && !QGuiApplication::overrideCursor();
        }));
        // No temporary file or partial workbook was left in the folder.
        QVERIFY(QDir(folder).isEmpty());
    }

    void folderChooser_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("box");
        // The root stays "/"; any other folder gains one trailing slash.
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("folder") << QStringLiteral("/srv/names") << QStringLiteral("/srv/names/");
        QTest::newRow("trailing separator") << QStringLiteral("/srv/names/") << QStringLiteral("/srv/names/");
        // Cancelling is an empty answer and leaves the box as it was.
        QTest::newRow("cancel") << QString() << QStringLiteral("/before/");
    }
    void folderChooser()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, box);
        Results r({});
        r.setFolder(QStringLiteral("/before/"));
        // Queues the answer the next folder dialog returns.
        r.f.dialogs.answers << chosen;
        // PushButton1 opens the folder chooser, which starts from the box's current text.
        control<QPushButton>(r.window, "PushButton1")->click();
        const auto &dialog = r.f.dialogs.shown.first();
        QCOMPARE(dialog.kind, QStringLiteral("folder"));
        QCOMPARE(dialog.text, QStringLiteral("Save To This Folder"));
        QCOMPARE(dialog.startFolder, QStringLiteral("/before/"));
        QCOMPARE(control<QLineEdit>(r.window, "Text2")->text(), box);
        QCOMPARE(r.f.setting(QStringLiteral("Text2")), box);
        // LastFolderDot is stored only when a folder is chosen, and as returned: "/srv/names" is
        // kept while the box shows "/srv/names/".
        QCOMPARE(r.f.hasSetting(QStringLiteral("LastFolderDot")), !chosen.isEmpty());
        if (!chosen.isEmpty())
            QCOMPARE(r.f.setting(QStringLiteral("LastFolderDot")), chosen);
    }
};

// Builds the application object the widgets need and runs each test slot in turn. The moc include
// is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
