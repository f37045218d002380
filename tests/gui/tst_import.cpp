// Importing name files, and adding, deleting and clearing names.

#include "controls.h"
#include "platform/database.h"
#include "fixture.h"
#include "app/form1.h"
#include "platform/filesystem.h"
#include "app/importer.h"
#include "namestore/namefile.h"
#include "namestore/namelistmodel.h"
#include "namestore/nameimport.h"
#include "namestore/nametext.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace quillfen;

namespace {

// Kim is stored in both first-name tables in different case, which the delete test relies on.
// There is one built-in last name, two user last names, and no user first names.
void fill(Fixture &f)
{
    f.makeDatabase();
    f.insert(QStringLiteral("system_mfirstname"), {QStringLiteral("Kim"), QStringLiteral("Adam")});
    f.insert(QStringLiteral("system_ffirstname"), {QStringLiteral("KIM"), QStringLiteral("Zoe")});
    f.insert(QStringLiteral("system_lastname"), {QStringLiteral("Smith")});
    f.insert(QStringLiteral("user_lastname"), {QStringLiteral("Ulm"), QStringLiteral("Ury")});
}

// Writes into the fixture's folder and returns the full path, which tests hand to the open dialog
// as its answer. If the file cannot be opened, qFatal ends the whole run. The file is closed when
// it goes out of scope on return, before any caller reads it.
QString writeFile(Fixture &f, const QString &name, const QByteArray &bytes)
{
    QFile file(f.path(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the fixture file");
    file.write(bytes);
    return file.fileName();
}

// ClearAndSelect with Rows replaces any earlier selection with the whole given row, a 0-based
// model row. That way the delete buttons act on exactly one shown name.
void select(QWidget *window, const char *list, int row)
{
    auto *view = control<QTreeView>(window, list);
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Settings applied to every SQLite connection this process opens while it
// lives: a page limit (a full database), no writes (a read-only one as root,
// who may write any file), and the rows written by the time of each commit.
struct EveryConnection {
    // Registering apply as an auto extension makes SQLite run it for each connection opened
    // afterwards in this process, including those the application opens itself.
    EveryConnection() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&apply)); }
    // Unregisters apply and resets the limits, so a later test's connections are not throttled.
    // commits is left as it is and is cleared by the test that reads it.
    ~EveryConnection()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&apply));
        maxPages = 0;
        queryOnly = false;
    }

    // Runs once per new connection. It applies whichever limits are set, hooks the connection's
    // commits, and defines disk_error for triggers.
    static int apply(sqlite3 *db, const char **, const void *)
    {
        // A maxPages of 0 means no page limit.
        if (maxPages > 0)
            sqlite3_exec(db, QByteArray("PRAGMA max_page_count=" + QByteArray::number(maxPages)).constData(), nullptr,
                         nullptr, nullptr);
        if (queryOnly)
            sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
        // sqlite3_total_changes64 counts the rows this connection has changed since it opened, so
        // the recorded values are running totals, not per-commit counts. Returning 0 lets each
        // commit go ahead.
        sqlite3_commit_hook(
            db,
            [](void *connection) {
                commits.append(sqlite3_total_changes64(static_cast<sqlite3 *>(connection)));
                return 0;
            },
            db);
        // For a trigger that makes one insert fail as a failing disk would.
        sqlite3_create_function(
            db, "disk_error", 0, SQLITE_UTF8, nullptr,
            [](sqlite3_context *context, int, sqlite3_value **) {
                // The error code is set after the message, because sqlite3_result_error alone
                // reports a generic SQLITE_ERROR.
                sqlite3_result_error(context, "disk I/O error", -1);
                sqlite3_result_error_code(context, SQLITE_IOERR);
            },
            nullptr, nullptr);
        // Returning SQLITE_OK lets the connection open normally.
        return SQLITE_OK;
    }

    // The fields are static, so the one set of limits reaches every connection through apply.
    // inline lets them be defined inside the struct.
    static inline int maxPages = 0;
    static inline bool queryOnly = false;
    static inline QList<qint64> commits;
};

// Zero-padded to six digits, every name has the same length, so text order matches number order.
// Index 1234 gives exactly "Name001234", which a trigger below refuses.
QStringList numberedNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Name%1").arg(i, 6, 10, QLatin1Char('0'));
    return names;
}

// An import without the window: its report and every failing step.
struct Imported {
    ImportReport report;
    // Each failure reported during the import, as a line number with its description, in the order
    // they came.
    QList<std::pair<int, QString>> failures;
};

// Imports straight into the user's last names without the window, collecting every failure the
// callback reports.
Imported importLastNames(const Fixture &f, const QString &path)
{
    Imported imported;
    imported.report = importNameFile(f.databaseFile(), path, ImportKind::LastNames, NameSource::User,
                                     [&](int line, const QString &description) {
                                         imported.failures.append({line, description});
                                     });
    return imported;
}

// The names of a file with where each stood, as the reader finds them.
QList<std::pair<QString, PieceEnd>> readPieces(QByteArray bytes)
{
    // bytes is taken by value because QBuffer needs a writable array that lives while the reader
    // runs. The callback returns true to keep reading.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<std::pair<QString, PieceEnd>> pieces;
    NameFileReader(buffer).read([&](QStringView name, PieceEnd end) {
        pieces.append({name.toString(), end});
        return true;
    });
    return pieces;
}

// The line of an insert into the user's last names, by where the name stood.
int userLastNameLine(PieceEnd end)
{
    // Turns each PieceEnd into the line number the import reports for a failed insert into the
    // user's last names. The last return covers values outside the three cases.
    switch (end) {
    case PieceEnd::BeforeLineFeed:
        return 144;
    case PieceEnd::RestAfterLineFeed:
        return 168;
    case PieceEnd::WholeLine:
        return 190;
    }
    return 0;
}

// Reads the database's current page count through the application's own database classes, so the
// full-disk case can set a limit a fixed number of pages above it.
int pageCount(const QString &databaseFile)
{
    DbConnection db;
    db.open(databaseFile);
    DbRecordSet records;
    records.open("pragma page_count", db);
    return records.field("page_count").toInt();
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row gives raw file bytes and the names the reader should hand out, in order. Blank
    // lines, lines of only apostrophes and NUL bytes vanish, while whitespace-only lines and
    // duplicates stay.
    void nameFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        const QStringList annBob{QStringLiteral("Ann"), QStringLiteral("Bob")};
        QTest::newRow("CR LF") << QByteArray("Ann\r\nBob\r\n") << annBob;
        QTest::newRow("LF, no final end") << QByteArray("Ann\nBob") << annBob;
        QTest::newRow("CR") << QByteArray("Ann\rBob\r") << annBob;
        QTest::newRow("mixed") << QByteArray("Ann\r\nBob\nCy\rDee")
                               << QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy"),
                                              QStringLiteral("Dee")};
        QTest::newRow("blank lines") << QByteArray("\r\n\r\nAnn\n\n\r\rBob\r\n\r\n") << annBob;
        QTest::newRow("spaces and tabs kept")
            << QByteArray("  Ann \n   \nA\tB")
            << QStringList{QStringLiteral("  Ann "), QStringLiteral("   "), QStringLiteral("A\tB")};
        QTest::newRow("apostrophes kept, none alone")
            << QByteArray("O'Brien\n'''\n'\r\n''") << QStringList{QStringLiteral("O'Brien")};
        // The length is given because the literal holds NULs, which would otherwise end the array
        // at the first one.
        QTest::newRow("NUL dropped") << QByteArray("An\0n\n\0\0\n\0\r\nB\0ob", 15) << annBob;
        // Dropping the NUL joins both halves into one name, "AnnBob".
        QTest::newRow("8 bits with a NUL") << QByteArray("Ann\0Bob\n", 8) << QStringList{QStringLiteral("AnnBob")};
        QTest::newRow("duplicates kept") << QByteArray("Ann\nAnn\n")
                                         << QStringList{QStringLiteral("Ann"), QStringLiteral("Ann")};
        QTest::newRow("empty file") << QByteArray() << QStringList();
        const QStringList accented{QStringLiteral("Zoë"), QStringLiteral("Émile")};
        QTest::newRow("UTF-8") << QStringLiteral("Zoë\r\nÉmile").toUtf8() << accented;
        // A UTF-8 byte order mark is stripped and does not become part of the first name.
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Zoë\r\nÉmile").toUtf8()
                                         << accented;
        // The UTF-16 files are built by hand, splitting each character into its low and high bytes
        // in each order behind the matching mark.
        QByteArray le("\xFF\xFE");
        QByteArray be("\xFE\xFF");
        for (QChar c : QStringLiteral("Zoë\r\nÉmile\r\n")) {
            le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        }
        QTest::newRow("UTF-16 LE") << le << accented;
        QTest::newRow("UTF-16 BE") << be << accented;
        // mid(2) drops the mark, so these rows check that UTF-16 is still recognised without one.
        QTest::newRow("UTF-16 LE, no mark") << le.mid(2) << accented;
        QTest::newRow("UTF-16 BE, no mark") << be.mid(2) << accented;
        QByteArray chinese;
        // These characters have non-zero high bytes, unlike the Latin text above, so detection
        // without a mark must not depend on zero bytes alone.
        for (QChar c : QStringLiteral("王伟\r\n李娜\r\n张"))
            chinese.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        QTest::newRow("UTF-16 LE, no mark, Chinese")
            << chinese << QStringList{QStringLiteral("王伟"), QStringLiteral("李娜"), QStringLiteral("张")};
        // One byte invalid as UTF-8 moves only its own line to Windows-1252, while the lines
        // around it stay UTF-8.
        QTest::newRow("one bad byte costs one name")
            << QByteArray("Zo\xC3\xAB\r\nCaf\xE9\r\n\xC3\x89mile\r\n\x8A\x65rif")
            << QStringList{QStringLiteral("Zoë"), QStringLiteral("Café"), QStringLiteral("Émile"),
                           QStringLiteral("Šerif")};
        // With no valid multi-byte UTF-8 at all, every line reads as Windows-1252.
        QTest::newRow("Windows-1252") << QByteArray("Zo\xEB\n\xC9mile\n\x8A\x65rif")
                                      << QStringList{QStringLiteral("Zoë"), QStringLiteral("Émile"),
                                                     QStringLiteral("Šerif")};
    }
    void nameFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QStringList read;
        NameFileReader(buffer).read([&](QStringView name, PieceEnd) {
            read << name.toString();
            return true;
        });
        QCOMPARE(read, names);
    }

    void pieceEnds()
    {
        // The LF of a CR LF ends nothing: g's line holds no LF of its own.
        QByteArray bytes("a\nb\rc\r\nd\ne\nf\r\ng\r");
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QList<PieceEnd> ends;
        NameFileReader(buffer).read([&](QStringView, PieceEnd end) {
            ends << end;
            return true;
        });
        // For a\nb\rc\r\nd\ne\nf\r\ng\r: a, d and e end at a LF and give BeforeLineFeed. b and f
        // end at a CR just after a lone LF and give RestAfterLineFeed. c and g begin after a CR
        // and give WholeLine.
        QCOMPARE(ends, (QList<PieceEnd>{PieceEnd::BeforeLineFeed, PieceEnd::RestAfterLineFeed, PieceEnd::WholeLine,
                                        PieceEnd::BeforeLineFeed, PieceEnd::BeforeLineFeed, PieceEnd::RestAfterLineFeed,
                                        PieceEnd::WholeLine}));
    }

    // The reader takes a file in blocks of 64 KiB: a name, a CR LF, a NUL or
    // a UTF-8 character split between two blocks reads as in one block.
    void piecesAcrossBlocks()
    {
        // The length is given because of the NULs. The 26 bytes hold five names: Zoë, Ann, B, Café
        // and Dee, with the blank line dropped.
        const QByteArray tail("Zo\xC3\xAB\r\nA\0nn\rB\nCaf\xE9\r\n\r\nD\0\0ee", 26);
        const auto expected = readPieces(tail);
        QCOMPARE(expected.size(), 5);
        // The filler line plus its CR LF fill exactly 65536 - shift bytes, so the tail starts
        // shift bytes before the block edge. For example, shift 3 ends the first block with
        // "Zo\xC3" and starts the second with "\xAB". Shift 0 puts the whole tail in the second
        // block.
        for (qsizetype shift = 0; shift <= tail.size(); ++shift) {
            const qsizetype filler = 65536 - shift;
            const auto pieces = readPieces(QByteArray(filler - 2, 'f') + "\r\n" + tail);
            // The filler line is one extra piece, and it comes back at full length.
            QCOMPARE(pieces.size(), expected.size() + 1);
            QCOMPARE(pieces.first().first.size(), filler - 2);
            // The pieces are compared with their PieceEnd, so a CR LF split across the edge must
            // still end its name the same way.
            QCOMPARE(pieces.mid(1), expected);
        }
    }

    // A line of any length costs the reader a few blocks of memory: it keeps
    // what the 50-character cut needs and reads on; what it left out still
    // decides the encoding and whether the line is a name.
    void longLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("start"); // the name's first 50 characters, or empty for no name
        // One MiB, many times the reader's block size.
        const qsizetype mb = 1 << 20;
        QTest::newRow("ASCII") << QByteArray(mb, 'a') << QString(50, QLatin1Char('a'));
        QTest::newRow("UTF-8") << QByteArray("\xC3\xA9").repeated(mb / 2) << QString(50, QChar(0xE9));
        // The bad byte lies far past the kept 50 characters, yet it still turns the whole line
        // into Windows-1252. Each é's two bytes then show as "Ã©", 25 pairs filling the 50.
        QTest::newRow("UTF-8, a bad byte at the end")
            << QByteArray("\xC3\xA9").repeated(mb / 2) + "\xFF" << QStringLiteral("Ã©").repeated(25);
        QTest::newRow("UTF-8, cut at the end")
            << QByteArray("\xC3\xA9").repeated(mb / 2) + "\xC3" << QStringLiteral("Ã©").repeated(25);
        // Only the 'b' at the end keeps this line from counting as apostrophes only.
        QTest::newRow("apostrophes, then a letter") << QByteArray(mb, '\'') + "b" << QString(50, QLatin1Char('\''));
        QTest::newRow("apostrophes only") << QByteArray(mb, '\'') << QString();
        QByteArray nuls(mb, 'a');
        // One NUL falls inside the first 50 characters and one in a later block, and both are
        // dropped.
        nuls[10] = nuls[70000] = '\0';
        QTest::newRow("NULs") << nuls << QString(50, QLatin1Char('a'));
        QByteArray utf16("\xFF\xFE");
        utf16 += QByteArray("\xE9\0", 2).repeated(mb);
        QTest::newRow("UTF-16") << utf16 << QString(50, QChar(0xE9));
    }
    void longLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, start);
        const bool utf16 = line.startsWith("\xFF\xFE");
        // The following "After" line is written in the line's own encoding, so for UTF-16 it is
        // spelled out as little-endian bytes with an explicit length. It must come through whole
        // after the long line.
        QByteArray bytes = line + (utf16 ? QByteArray("\n\0A\0f\0t\0e\0r\0", 12) : QByteArray("\nAfter"));
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        NameFileReader reader(buffer);
        QStringList names;
        qsizetype longest = 0;
        reader.read([&](QStringView name, PieceEnd) {
            names << cutName(name).toString();
            longest = std::max(longest, name.size());
            return true;
        });
        const QStringList expected =
            start.isEmpty() ? QStringList{QStringLiteral("After")} : QStringList{start, QStringLiteral("After")};
        QCOMPARE(names, expected);
        // Longer than the cut, so that it counts as cut; held in far less than the line.
        if (!start.isEmpty())
            QVERIFY2(longest > 50 && longest <= 65536, qPrintable(QString::number(longest)));
        // apostropheLines counts lines made only of apostrophes, so it is 1 for that row alone.
        QCOMPARE(reader.apostropheLines(), start.isEmpty() ? 1 : 0);
    }

    void cleanPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cleaned");
        // The rows fix the results: a doubled slash anywhere becomes one, a leading run of three
        // becomes one, but a run of four inside the path becomes two.
        QTest::newRow("root folder join") << QStringLiteral("//a.txt") << QStringLiteral("/a.txt");
        QTest::newRow("single root") << QStringLiteral("/home/u//a.txt") << QStringLiteral("/home/u/a.txt");
        QTest::newRow("four in a row") << QStringLiteral("/a////b") << QStringLiteral("/a//b");
        QTest::newRow("leading run of three") << QStringLiteral("///srv/x") << QStringLiteral("/srv/x");
        QTest::newRow("root alone") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("relative") << QStringLiteral("a//b") << QStringLiteral("a/b");
        QTest::newRow("empty") << QString() << QString();
    }
    void cleanPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, cleaned);
        QCOMPARE(CleanPath(path), cleaned);
    }

    // A path in a message: UTF-8 as it is, anything else one \xHH a byte.
    void shownPath_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTF-8") << QByteArray("n/Zo\xC3\xAB \xF0\x9F\x98\x80.txt") << QStringLiteral("n/Zoë 😀.txt");
        // Bytes that are not valid UTF-8 show as lower-case \xHH escapes, one per byte.
        QTest::newRow("Latin-1 bytes") << QByteArray("\xE9t\xE9.txt") << QStringLiteral("\\xe9t\\xe9.txt");
        QTest::newRow("mark of UTF-16") << QByteArray("\xFF\xFE.txt") << QStringLiteral("\\xff\\xfe.txt");
        QTest::newRow("sequence cut short") << QByteArray("a\xE2\x82") << QStringLiteral("a\\xe2\\x82");
        // Overlong and surrogate encodings count as invalid, so every byte of them is escaped.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QStringLiteral("\\xc0\\xaf");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("\\xed\\xa0\\x80");
        // Control characters are escaped even when valid: LF, ESC and DEL, and a C1 control
        // escaped as its two UTF-8 bytes. The printable text around them stays.
        QTest::newRow("controls") << QByteArray("a\nb\x1B[31m\x7F") << QStringLiteral("a\\x0ab\\x1b[31m\\x7f");
        QTest::newRow("C1 control") << QByteArray("a\xC2\x9B"
                                                  "1")
                                    << QStringLiteral("a\\xc2\\x9b1");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void shownPath()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, shown);
        // Qualified with the namespace because this slot has the same name and would hide the free
        // function.
        QCOMPARE(quillfen::shownPath(path), shown);
    }

    void importSeveralFiles()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        writeFile(f, QStringLiteral("a.txt"), "Quinn\r\n" + QByteArray(60, 'x') + "\r\n");
        writeFile(f, QStringLiteral("b.txt"), "Rhea\nQuinn");
        // Built-in list, "Male Only": first names still go to the female table.
        control<QRadioButton>(form.get(), "Option2")->click();
        // The answer holds the folder, then each file name after a NUL, in the order picked.
        // missing.txt sits between two real files.
        f.dialogs.answers << (f.folder() + QStringLiteral("/") + QChar(u'\0') + QStringLiteral("a.txt") + QChar(u'\0')
                              + QStringLiteral("missing.txt") + QChar(u'\0') + QStringLiteral("b.txt"));
        control<QPushButton>(form.get(), "PushButton6")->click();

        // The open dialog is recorded with its title and a pipe-separated filter list.
        const auto &open = f.dialogs.shown.first();
        QCOMPARE(open.kind, QStringLiteral("open"));
        QCOMPARE(open.text, QStringLiteral("Load List(s) - Hold Ctrl to select multiple list files"));
        QCOMPARE(open.extra, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"));
        // The missing file costs one "File not found" box, and the files after it are still
        // imported.
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("File not found")});
        // Rows follow the answer's order and each file's order. The duplicate Quinn is stored
        // twice, and the 60 x's are cut to 50.
        QCOMPARE(f.rows(QStringLiteral("system_ffirstname")),
                 (QStringList{QStringLiteral("KIM"), QStringLiteral("Zoe"), QStringLiteral("Quinn"),
                              QString(50, QLatin1Char('x')), QStringLiteral("Rhea"), QStringLiteral("Quinn")}));
        QVERIFY(f.rows(QStringLiteral("system_mfirstname")).size() == 2);
        QVERIFY(!form->isBusy());
        // One refill after all files: "Female Only" would show them; "Male Only" does not.
        QCOMPARE(form->firstNames().count(), 2);
        control<QRadioButton>(form.get(), "Option3")->click();
        QVERIFY(form->firstNames().texts().contains(QStringLiteral("Rhea")));

        // A single file into the user's last names, path used as returned.
        control<QRadioButton>(form.get(), "Option8")->click();
        f.dialogs.clear();
        // The returned full path is the whole answer here, with no NUL-separated list.
        f.dialogs.answers << writeFile(f, QStringLiteral("c.txt"), "O'Brien\n");
        control<QPushButton>(form.get(), "PushButton7")->click();
        QCOMPARE(f.rows(QStringLiteral("user_lastname")),
                 (QStringList{QStringLiteral("Ulm"), QStringLiteral("Ury"), QStringLiteral("O'Brien")}));
        // The panel shows names sorted and case-folded, so the stored "O'Brien" appears as
        // "O'brien".
        QCOMPARE(form->lastNames().texts(),
                 (QStringList{QStringLiteral("O'brien"), QStringLiteral("Ulm"), QStringLiteral("Ury")}));
    }

    void cancelTouchesNothing()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        form->lastNames().removeAt(1); // a refill would bring it back
        // No answer is queued, so the open dialog returns nothing. Only that dialog is shown, the
        // panel is not refilled and the pointer is back to default.
        control<QPushButton>(form.get(), "PushButton7")->click();
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(form->lastNames().count(), 0);
        QCOMPARE(form->pointer().state(), WindowPointer::State::Default);
    }

    void missingDatabaseOneBoxPerFile()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        QVERIFY(QFile::remove(f.databaseFile()));
        writeFile(f, QStringLiteral("a.txt"), "Ann\nBob\nCy\n");
        writeFile(f, QStringLiteral("b.txt"), "Dee\n");
        // Here the folder has no trailing "/", unlike the earlier test, and the file names still
        // join to it.
        f.dialogs.answers << (f.folder() + QChar(u'\0') + QStringLiteral("a.txt") + QChar(u'\0')
                              + QStringLiteral("b.txt"));
        control<QPushButton>(form.get(), "PushButton6")->click();
        const QStringList boxes = f.dialogs.messages();
        // One box per file, not one per name, then one from the button's handler. The import must
        // not create the missing database file, and the panel keeps its one name.
        QCOMPARE(boxes.size(), 3);
        QVERIFY(boxes.at(0).contains(QStringLiteral("in Pelmora2021/08/31.Main.FileToListview at line 106\r")));
        QVERIFY(boxes.at(1).contains(QStringLiteral("in Pelmora2021/08/31.Main.FileToListview at line 106\r")));
        QVERIFY(boxes.at(2).contains(QStringLiteral("in Pelmora2021/08/31.Form1.PushButton6_Click at line 140\r")));
        QVERIFY(!QFile::exists(f.databaseFile()));
        QCOMPARE(form->lastNames().count(), 1);
    }

    // A database that fails under the import: one box for the file, whose
    // reading then ends, and what had been read before stays stored.
    void brokenDatabase_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("locked") << QStringLiteral("locked") << QStringLiteral("database is locked");
        QTest::newRow("read-only") << QStringLiteral("read-only")
                                   << QStringLiteral("attempt to write a readonly database");
        QTest::newRow("corrupt") << QStringLiteral("corrupt") << QStringLiteral("file is not a database");
        QTest::newRow("full") << QStringLiteral("full") << QStringLiteral("database or disk is full");
    }
    void brokenDatabase()
    {
        QFETCH(QString, state);
        QFETCH(QString, message);
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        control<QRadioButton>(form.get(), "Option8")->click();
        // More names than go to the database in one statement.
        const QStringList names = numberedNames(state == QStringLiteral("full") ? 150000 : 1000);
        f.dialogs.answers << writeFile(f, QStringLiteral("names.txt"), names.join(QLatin1Char('\n')).toUtf8());

        // Lives to the end of the test, so every connection the import opens gets the settings
        // chosen below.
        EveryConnection every;
        sqlite3 *holder = nullptr;
        QByteArray before;
        if (state == QStringLiteral("locked")) {
            // A second connection takes the write lock with BEGIN IMMEDIATE and holds it, so the
            // import's writes find the database locked.
            QCOMPARE(sqlite3_open(QFile::encodeName(f.databaseFile()).constData(), &holder), SQLITE_OK);
            QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else if (state == QStringLiteral("read-only")) {
            QVERIFY(QFile::setPermissions(f.databaseFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            // Root can write the file despite its permissions, so query_only supplies the refusal
            // in that case alone.
            EveryConnection::queryOnly = geteuid() == 0;
        } else if (state == QStringLiteral("corrupt")) {
            QFile file(f.databaseFile());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Overwrites the first 100 bytes, SQLite's header, and keeps a copy to prove later
            // that the import wrote nothing.
            file.write(QByteArray(100, 'x'));
            file.close();
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
        } else {
            // Room for about 130,000 names: more than one batch of 100,000.
            EveryConnection::maxPages = pageCount(f.databaseFile()) + 570;
        }

        control<QPushButton>(form.get(), "PushButton6")->click();
        const QStringList boxes = f.dialogs.messages();
        QVERIFY2(!boxes.isEmpty(), qPrintable(state));
        // The box begins with SQLite's message for the state and names the step that failed.
        QVERIFY2(boxes.first().startsWith(message), qPrintable(boxes.first()));
        QVERIFY(boxes.first().contains(QStringLiteral("in Pelmora2021/08/31.Main.FileToListview at line 134\r")));
        // The file ended at the failure: no second box from the import.
        QCOMPARE(boxes.filter(QStringLiteral("FileToListview")).size(), 1);
        QVERIFY(!form->isBusy());

        // The lock is released only after the import has run, by rolling back and then closing.
        if (holder) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        // The limits are lifted before the rows are read back, so the checks below are not
        // refused.
        EveryConnection::queryOnly = false;
        EveryConnection::maxPages = 0;
        if (state == QStringLiteral("corrupt")) {
            QFile file(f.databaseFile());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before); // never written
            // Corrupt gives two boxes, one from the import and one from the refill that could not
            // read it.
            QCOMPARE(boxes.size(), 2); // and the refill could not read it
            return;
        }
        QCOMPARE(boxes.size(), 1);
        const QStringList kept = f.rows(QStringLiteral("user_firstname"));
        if (state == QStringLiteral("full")) {
            // Every name read before the disk filled, the open batch included.
            QVERIFY2(kept.size() > 100000 && kept.size() < names.size(), qPrintable(QString::number(kept.size())));
            // What was kept is an unbroken prefix of the file's names, in file order, and the
            // panel was refilled with all of it.
            QCOMPARE(kept, names.mid(0, kept.size()));
            QCOMPARE(form->firstNames().count(), kept.size());
        } else {
            // When locked or read-only, no name reaches the table.
            QCOMPARE(kept, QStringList());
        }
    }

    // A disk with room for part of a batch: the names that fit are kept, in
    // the file's order, the report counts them, and the failure is reported.
    void fullDiskKeepsWhatFits()
    {
        SmallDisk small("1m", "TestImport", "fullDiskKeepsWhatFits");
        QUILLFEN_REQUIRE_MOUNTED(small);
        const QString disk = small.path();
        Fixture f;
        f.makeDatabase();
        // The empty database made by the fixture is copied onto the small disk, so only the disk's
        // size limits the import.
        const QString database = disk + QStringLiteral("/names.db");
        QVERIFY(QFile::copy(f.databaseFile(), database));
        // More than the disk holds, less than a batch.
        const QStringList names = numberedNames(90000);
        const QString path = writeFile(f, QStringLiteral("names.txt"), names.join(QLatin1Char('\n')).toUtf8());
        QList<std::pair<int, QString>> failures;
        const ImportReport report = importNameFile(database, path, ImportKind::LastNames, NameSource::User,
                                                   [&](int line, const QString &description) {
                                                       failures.append({line, description});
                                                   });
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().first, 194);
        // The one failure names the database path in quotes.
        QCOMPARE(failures.first().second, QStringLiteral("database or disk is full: '%1'").arg(database));
        QVERIFY(report.stopped || report.read);
        // Most of the disk's megabyte holds names.
        QVERIFY2(report.stored > 20000 && report.stored < names.size(), qPrintable(QString::number(report.stored)));
        DbConnection db;
        db.open(database);
        DbRecordSet records;
        QStringList kept;
        // Ordering by rowid gives insertion order, which must match the file's order.
        for (records.open("select lastname from user_lastname order by rowid", db); !records.eof(); records.moveNext())
            kept << records.field("lastname");
        QCOMPARE(kept.size(), report.stored);
        QCOMPARE(kept, names.mid(0, kept.size()));
    }

    // Imports commit every 100,000 names stored, and once at the end; a
    // refused name is not one of them.
    void commitsInBatches()
    {
        Fixture f;
        fill(f);
        // RAISE(ABORT) fails only the insert of Name001234, and the import goes on after it.
        execSql(f.databaseFile(),
                QStringLiteral("create trigger refuse before insert on user_lastname "
                               "when new.lastname = 'Name001234' begin select raise(abort, 'refused'); end"));
        QStringList names = numberedNames(205001);
        const QString path = writeFile(f, QStringLiteral("names.txt"), names.join(QLatin1String("\r\n")).toUtf8());
        // The refused name is taken out of the expected list, so names matches what should be
        // stored.
        names.removeAt(1234);
        EveryConnection every;
        EveryConnection::commits.clear();
        // Called without a window, so the commits counted come from the import alone.
        FileToListview(f.services, nullptr, path, ImportKind::LastNames, NameSource::User);
        // Running totals: 100000 and 200000 after each full batch, and 205000 at the end. That is
        // 205001 names less the one refused, whose failed insert changes no row.
        QCOMPARE(EveryConnection::commits, (QList<qint64>{100000, 200000, 205000}));
        QCOMPARE(f.dialogs.messages().size(), 1);
        QCOMPARE(f.rows(QStringLiteral("user_lastname")),
                 (QStringList{QStringLiteral("Ulm"), QStringLiteral("Ury")} + names));
    }

    // Refused names are left out one by one, each with its own step at the
    // line of where it stood, wherever it falls in the file: first, last,
    // several in a row, any line end.
    void refusedNames()
    {
        Fixture f;
        fill(f);
        execSql(f.databaseFile(),
                QStringLiteral("create trigger refuse before insert on user_lastname "
                               "when new.lastname like 'No%' begin select raise(abort, 'refused'); end"));
        QByteArray bytes;
        QStringList kept{QStringLiteral("Ulm"), QStringLiteral("Ury")};
        // Seven line ends cycle through the file, so refused names fall on every kind of ending.
        const char *const lineEnds[] = {"\r\n", "\n", "\r", "\n", "\n", "\r\n", "\r"};
        for (int i = 0; i < 1300; ++i) {
            // Multiples of 97 up to 1261 give 14 refusals, 500 to 502 add 3, and 1299 adds 1, for
            // the 18 checked below.
            const bool refused = i % 97 == 0 || (i >= 500 && i < 503) || i == 1299;
            const QString name =
                QStringLiteral("%1%2").arg(refused ? QStringLiteral("No") : QStringLiteral("Name")).arg(i);
            if (!refused)
                kept << name;
            bytes += name.toUtf8() + lineEnds[i % 7];
        }
        QList<std::pair<int, QString>> expected;
        // Each refused name's expected line comes from how the reader ended its piece.
        for (const auto &[name, end] : readPieces(bytes)) {
            if (name.startsWith(QLatin1String("No")))
                expected.append({userLastNameLine(end), QStringLiteral("refused")});
        }
        QCOMPARE(expected.size(), 18);
        const Imported imported = importLastNames(f, writeFile(f, QStringLiteral("names.txt"), bytes));
        QCOMPARE(imported.failures, expected);
        QCOMPARE(imported.report.refused, 18);
        QCOMPARE(imported.report.stored, 1300 - 18);
        QVERIFY(!imported.report.stopped);
        QCOMPARE(f.rows(QStringLiteral("user_lastname")), kept);
    }

    // A failure of the database itself at one name ends the import there, as
    // if the file had ended after it: the names before it are stored, and
    // nothing after it is stored or counted, however far the import had read.
    void failureAtOneName()
    {
        Fixture f;
        fill(f);
        // The trigger calls disk_error, which EveryConnection defines for the import's connection,
        // so inserting "Stop" fails as an I/O error.
        execSql(f.databaseFile(), QStringLiteral("create trigger fail before insert on user_lastname "
                                                 "when new.lastname = 'Stop' begin select disk_error(); end"));
        QByteArray bytes;
        QStringList kept{QStringLiteral("Ulm"), QStringLiteral("Ury")};
        for (int i = 0; i < 700; ++i) {
            // Blank lines come at i = 0, 60, 120, 180, 240, 300 and 360 before the failing name at
            // 400.
            if (i % 60 == 0)
                bytes += "\n"; // blank lines: 7 before the failure
            QByteArray name = i == 400 ? QByteArray("Stop") : "Name" + QByteArray::number(i);
            if (i % 100 == 10)
                name += "\xC3\xAB"; // UTF-8
            if (i % 100 == 50)
                name += '\xE9'; // Windows-1252: 4 before the failure
            // For these bytes Latin-1 decoding gives the same text as Windows-1252, so it builds
            // the expected kept names.
            if (i < 400)
                kept << (i % 100 == 10 ? QString::fromUtf8(name) : QString::fromLatin1(name));
            bytes += name + '\n';
        }
        EveryConnection every;
        const Imported imported = importLastNames(f, writeFile(f, QStringLiteral("names.txt"), bytes));
        QCOMPARE(imported.failures,
                 (QList<std::pair<int, QString>>{{144, QStringLiteral("disk I/O error: '%1'").arg(f.databaseFile())}}));
        QVERIFY(imported.report.stopped);
        QVERIFY(imported.report.read);
        QCOMPARE(imported.report.stored, 400);
        // The counts cover only what came before "Stop", though the file holds more blank lines
        // and Windows-1252 names after it.
        QCOMPARE(imported.report.blankLines, 7);
        QCOMPARE(imported.report.encoding, QStringLiteral("UTF-8, Windows-1252 in 4 names"));
        QCOMPARE(f.rows(QStringLiteral("user_lastname")), kept);
    }

    void addNames()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        // "Male Only": a built-in first name lands in the female table.
        control<QRadioButton>(form.get(), "Option2")->click();
        f.dialogs.answers << QStringLiteral("Zoltan");
        control<QPushButton>(form.get(), "PushButton2")->click();
        QCOMPARE(f.dialogs.shown.first().text, QStringLiteral("Input first name: "));
        QCOMPARE(f.dialogs.shown.first().title, QStringLiteral("Quillfen"));
        QVERIFY(f.rows(QStringLiteral("system_ffirstname")).contains(QStringLiteral("Zoltan")));
        // The name went to the female table, so the "Male Only" panel does not show it until
        // Option1 is chosen.
        QVERIFY(!form->firstNames().texts().contains(QStringLiteral("Zoltan")));
        control<QRadioButton>(form.get(), "Option1")->click();
        QVERIFY(form->firstNames().texts().contains(QStringLiteral("Zoltan")));

        // The user list: spaces kept, 50 characters, apostrophes, twice is twice.
        control<QRadioButton>(form.get(), "Option8")->click();
        // Six answers for six clicks: spaces are kept, 70 characters are cut to 50, and o'neil is
        // stored twice. The whitespace-only and empty answers store nothing, unlike a
        // whitespace-only line in an imported file.
        f.dialogs.answers << QStringLiteral("  Ann  ") << QString(70, QLatin1Char('y')) << QStringLiteral("o'neil")
                          << QStringLiteral("o'neil") << QStringLiteral("   ") << QString();
        for (int i = 0; i < 6; ++i)
            control<QPushButton>(form.get(), "PushButton2")->click();
        QCOMPARE(f.rows(QStringLiteral("user_firstname")),
                 (QStringList{QStringLiteral("  Ann  "), QString(50, QLatin1Char('y')), QStringLiteral("o'neil"),
                              QStringLiteral("o'neil")}));
        // The panel sorts the names and capitalises the first letter. "  Ann  " starts with a
        // space, so it is unchanged and sorts first.
        QCOMPARE(form->firstNames().texts(),
                 (QStringList{QStringLiteral("  Ann  "), QStringLiteral("O'neil"), QStringLiteral("O'neil"),
                              QStringLiteral("Y") + QString(49, QLatin1Char('y'))}));
        f.dialogs.answers << QStringLiteral("Lee");
        control<QPushButton>(form.get(), "PushButton5")->click();
        QVERIFY(f.rows(QStringLiteral("user_lastname")).contains(QStringLiteral("Lee")));
        // No box was shown anywhere in this sequence of adds.
        QCOMPARE(f.dialogs.messages(), QStringList());
    }

    void addWithoutDatabase()
    {
        Fixture f;
        fill(f);
        auto form = f.loadMainWindow();
        QVERIFY(QFile::remove(f.databaseFile()));
        f.dialogs.answers << QStringLiteral("Ann");
        control<QPushButton>(form.get(), "PushButton5")->click();
        const QStringList boxes = f.dialogs.messages();
        // Three boxes come from three steps of the handler. The input dialog is still the second
        // dialog shown, after the first box, and the panel keeps its name.
        QCOMPARE(boxes.size(), 3);
        QVERIFY(boxes.at(0).contains(QStringLiteral("PushButton5_Click at line 106\r")));
        QVERIFY(boxes.at(1).contains(QStringLiteral("PushButton5_Click at line 114\r")));
        QVERIFY(boxes.at(2).contains(QStringLiteral("PushButton5_Click at line 122\r")));
        QCOMPARE(f.dialogs.shown.at(1).kind, QStringLiteral("input")); // still asked
        QCOMPARE(form->lastNames().count(), 1);
    }

    void deleteAndClear()
    {
        Fixture f;
        fill(f);
        f.insert(QStringLiteral("system_lastname"), {QStringLiteral("O'Hara"), QStringLiteral("o'hara")});
        auto form = f.loadMainWindow();
        // Nothing selected: the box, and nothing deleted.
        control<QPushButton>(form.get(), "PushButton4")->click();
        // With nothing selected, two boxes appear and both male first names remain.
        QCOMPARE(f.dialogs.messages().size(), 2);
        QVERIFY(f.dialogs.messages().first().startsWith(QStringLiteral(
            "No name is selected in the list.\r\nin Pelmora2021/08/31.Form1.PushButton4_Click at line 112\r")));
        QCOMPARE(f.rows(QStringLiteral("system_mfirstname")).size(), 2);
        f.dialogs.clear();

        // "Both": Kim goes from both tables, in any case.
        QCOMPARE(form->firstNames().texts(),
                 (QStringList{QStringLiteral("Adam"), QStringLiteral("Kim"), QStringLiteral("Zoe")}));
        // Row 1 of Adam, Kim, Zoe. Deleting it removes Kim and KIM from both tables.
        select(form.get(), "ListView1", 1);
        control<QPushButton>(form.get(), "PushButton4")->click();
        QCOMPARE(f.rows(QStringLiteral("system_mfirstname")), QStringList{QStringLiteral("Adam")});
        QCOMPARE(f.rows(QStringLiteral("system_ffirstname")), QStringList{QStringLiteral("Zoe")});
        // An apostrophe name, every spelling of it.
        select(form.get(), "ListView2", 0);
        // O'Hara and o'hara show as one name in row 0, and deleting it removes both stored
        // spellings with no box.
        control<QPushButton>(form.get(), "PushButton3")->click();
        QCOMPARE(f.rows(QStringLiteral("system_lastname")), QStringList{QStringLiteral("Smith")});
        QVERIFY(f.dialogs.shown.isEmpty());

        // The user list: "Clear" empties the table behind the panel.
        control<QRadioButton>(form.get(), "Option8")->click();
        select(form.get(), "ListView2", 0);
        control<QPushButton>(form.get(), "PushButton3")->click();
        QCOMPARE(f.rows(QStringLiteral("user_lastname")), QStringList());
        QCOMPARE(form->lastNames().count(), 0);

        // An empty list: the button does nothing, though the table has rows.
        f.insert(QStringLiteral("user_lastname"), {QStringLiteral("Ulm")});
        // The button only acts when the panel has names, so the table's row stays.
        control<QPushButton>(form.get(), "PushButton3")->click();
        QCOMPARE(f.rows(QStringLiteral("user_lastname")), QStringList{QStringLiteral("Ulm")});
        QCOMPARE(form->lastNames().count(), 0); // no refill either
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // Delete takes the text the list shows and removes every stored spelling
    // shown as that text, whatever the collation says about its letters;
    // other names that merely sort alike stay.
    void deleteWhatTheListShows()
    {
        Fixture f;
        f.makeDatabase();
        f.insert(QStringLiteral("system_mfirstname"),
                 {QStringLiteral("ılgaz"), QStringLiteral("Zoe"), QStringLiteral("ILGAZ")});
        f.insert(QStringLiteral("system_ffirstname"), {QStringLiteral("Zoë"), QStringLiteral("ılgaz")});
        f.insert(QStringLiteral("system_lastname"),
                 {QStringLiteral("ŞİMŞEK"), QStringLiteral("Strauß"), QStringLiteral("şimşek"),
                  QStringLiteral("Simsek"), QStringLiteral("STRAUSS")});
        auto form = f.loadMainWindow();
        // ŞİMŞEK and şimşek both show as Şimşek, and STRAUSS shows as Strauss, while Strauß and
        // Simsek keep their own text.
        QCOMPARE(form->lastNames().texts(),
                 (QStringList{QStringLiteral("Simsek"), QStringLiteral("Şimşek"), QStringLiteral("Şimşek"),
                              QStringLiteral("Strauss"), QStringLiteral("Strauß")}));
        // Row 1 is the first Şimşek. Both of its spellings go, while Simsek, which may sort alike,
        // stays.
        select(form.get(), "ListView2", 1);
        control<QPushButton>(form.get(), "PushButton3")->click();
        QCOMPARE(f.rows(QStringLiteral("system_lastname")),
                 (QStringList{QStringLiteral("Strauß"), QStringLiteral("Simsek"), QStringLiteral("STRAUSS")}));
        select(form.get(), "ListView2", 1); // Strauss
        control<QPushButton>(form.get(), "PushButton3")->click();
        // Only STRAUSS, shown as Strauss, goes. Strauß is left.
        QCOMPARE(f.rows(QStringLiteral("system_lastname")),
                 (QStringList{QStringLiteral("Strauß"), QStringLiteral("Simsek")}));

        // ılgaz and ILGAZ both show as "Ilgaz", so the row is found by its text, not by a fixed
        // position.
        const int ilgaz = int(form->firstNames().texts().indexOf(QStringLiteral("Ilgaz")));
        QVERIFY(ilgaz >= 0);
        select(form.get(), "ListView1", ilgaz);
        control<QPushButton>(form.get(), "PushButton4")->click(); // "Both": both tables
        QCOMPARE(f.rows(QStringLiteral("system_mfirstname")), QStringList{QStringLiteral("Zoe")});
        QCOMPARE(f.rows(QStringLiteral("system_ffirstname")), QStringList{QStringLiteral("Zoë")});
        QCOMPARE(form->firstNames().texts(), (QStringList{QStringLiteral("Zoe"), QStringLiteral("Zoë")}));
        // Row 0 is Zoe. Deleting it leaves Zoë, which differs only by its accent.
        select(form.get(), "ListView1", 0);
        control<QPushButton>(form.get(), "PushButton4")->click();
        QCOMPARE(form->firstNames().texts(), QStringList{QStringLiteral("Zoë")});
        QCOMPARE(f.dialogs.messages(), QStringList());
    }
};

// QTEST_MAIN builds the application and runs each private slot with its matching _data rows.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
