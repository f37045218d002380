// "Save Results": the text file, the workbooks, and the folder chooser.

#include "controls.h"
#include "fixture.h"
#include "form1.h"
#include "form2.h"
#include "namelistmodel.h"
#include "spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

#include <QtGui/private/qzipreader_p.h>

#include <csignal>
#include <sys/resource.h>

using namespace quillfen;

namespace {

// Returns the file's bytes, or the marker text "<missing>" when the file cannot be opened, so a
// failed QCOMPARE shows a readable value instead of empty data.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Cell reference -> text of the first sheet of a workbook.
QMap<QString, QString> cells(const QString &xlsx)
{
    // Reads only sheet1.xml. Each c start element sets the current reference from its r attribute,
    // and the next t element's text is stored under that reference. A cell whose value is not held
    // in a t element, such as a v value or an empty cell, leaves no entry.
    QZipReader zip(xlsx);
    QXmlStreamReader xml(zip.fileData(QStringLiteral("xl/worksheets/sheet1.xml")));
    QMap<QString, QString> found;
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

// Holds a fixture with a loaded main window and its Form2, with the result list filled with the
// given rows.
struct Results {
    Fixture f;
    std::unique_ptr<Form1> form;
    Form2 *window = nullptr;

    explicit Results(const QStringList &rows)
    {
        // The database has to exist before the main window loads. Dialogs are cleared last, so
        // boxes shown during start-up are not counted by the tests' message checks.
        f.makeDatabase();
        form = f.loadMainWindow();
        window = &form->form2();
        for (const QString &row : rows)
            window->results().append(row);
        f.dialogs.clear();
    }
    // These helpers reach controls by their object names: Text2 is the folder box, the option
    // radio buttons pick a format, and PushButton2 saves.
    void setFolder(const QString &folder) { control<QLineEdit>(window, "Text2")->setText(folder); }
    void choose(const char *option) { control<QRadioButton>(window, option)->click(); }
    void save() { control<QPushButton>(window, "PushButton2")->click(); }
};

} // namespace

class TestSaving : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at test locations, so settings and files written here stay
    // out of the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void textFile()
    {
        // The rows include a trailing space, an empty row and non-ASCII text. Each row must be
        // written exactly as it is, in UTF-8, with CR LF after every row including the last.
        Results r({QStringLiteral("Zoë Doe"), QStringLiteral("Ann "), QString(), QStringLiteral("Иван Roe")});
        const QString folder = r.f.path(QStringLiteral("out"));
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/results.txt");
        // The folder is typed with and without a trailing slash. Both must produce the same
        // single-slash path in the file and in the message, so a separator is added only when it
        // is needed.
        for (const QString &typed : {folder, folder + QStringLiteral("/")}) {
            // Resetting the dialogs and the file on each pass makes each iteration check only its
            // own save.
            r.f.dialogs.clear();
            QFile::remove(file);
            r.setFolder(typed);
            r.save();
            QCOMPARE(readAll(file), QStringLiteral("Zoë Doe\r\nAnn \r\n\r\nИван Roe\r\n").toUtf8());
            QCOMPARE(r.f.dialogs.messages(),
                     QStringList{QStringLiteral("Done.\r\r") + file + QStringLiteral("\r\n\r\nwas created.")});
            QCOMPARE(r.f.dialogs.shown.first().title, QStringLiteral("Quillfen"));
        }
        // A second save replaces the first without a question; an empty list
        // gives an empty file.
        r.window->results().clear();
        // Two messages in all: the Done box from the loop's last pass and the one from this save,
        // with no overwrite question between them.
        r.save();
        QCOMPARE(QFileInfo(file).size(), 0);
        QCOMPARE(r.f.dialogs.messages().size(), 2);
    }

    void folderMustExist_data()
    {
        // Each row is a folder that save must refuse: a path that does not exist, the fixture's
        // own names.db, which is a file, and an empty box.
        QTest::addColumn<QString>("folder");
        QTest::newRow("missing") << QStringLiteral("no/such/folder");
        QTest::newRow("a file") << QStringLiteral("names.db");
        QTest::newRow("empty") << QString();
    }
    void folderMustExist()
    {
        QFETCH(QString, folder);
        Results r({QStringLiteral("Ann Doe")});
        // The empty case is kept as it is, so the box stays blank rather than naming the fixture
        // folder.
        r.setFolder(folder.isEmpty() ? folder : r.f.path(folder));
        r.save();
        QCOMPARE(r.f.dialogs.messages(), QStringList{QStringLiteral("Folder does not exist. Please select another folder.")});
        QCOMPARE(r.f.dialogs.shown.first().icon, MessageIcon::None);
        QVERIFY(!QFile::exists(r.f.path(QStringLiteral("results.txt"))));
    }

    void failedSaveKeepsTheOldFile()
    {
        Results r({});
        // 2000 rows of an 18-character name plus CR LF come to about 40000 bytes, far past the
        // 4096-byte limit set below, so the write has to fail partway.
        for (int i = 0; i < 2000; ++i)
            r.window->results().append(u"Somebody Somewhere");
        r.setFolder(r.f.folder());
        const QString file = r.f.path(QStringLiteral("results.txt"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier results\r\n");
        old.close();
        // A file-size limit makes the write fail even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        r.save();
        // The limit is restored right after the save, so the checks that follow, and the later
        // tests, are not held to 4096 bytes.
        setrlimit(RLIMIT_FSIZE, &saved);
        // The earlier content must survive, so the save cannot truncate the old file before the
        // new content has been fully written.
        QCOMPARE(readAll(file), QByteArray("earlier results\r\n"));
        const QStringList boxes = r.f.dialogs.messages();
        QCOMPARE(boxes.size(), 1);
        // The single box is the error report naming the click handler, not the success message.
        QVERIFY(boxes.first().contains(QStringLiteral("in Pelmora2021/08/31.Form2.PushButton2_Click at line 122\r")));
        QVERIFY(!boxes.first().startsWith(QStringLiteral("Done.")));
        // No stray temporary files are left behind.
        QCOMPARE(QDir(r.f.folder()).entryList({QStringLiteral("results.txt*")}, QDir::Files),
                 QStringList{QStringLiteral("results.txt")});
    }

    void workbooks()
    {
        // Rows include a single space, an empty row and a three-word row. The spreadsheet writer
        // is put into the fixture's services, so save uses it together with the fixture shell.
        Results r({QStringLiteral("Ann Doe"), QStringLiteral("Cy"), QStringLiteral(" "), QString(),
                   QStringLiteral("a b c"), QStringLiteral("Zoë Ødegaard")});
        XlsxSpreadsheet sheet(r.f.shell, r.f.path(QStringLiteral("sheets")));
        r.f.services.spreadsheet = &sheet;

        // With Option5, each row is split at spaces into cells A and B. "a b c" fills only A5 and
        // B5, "Cy" only A2, and the one-space row 3 and the empty row 4 leave no text cells.
        r.choose("Option5");
        r.save();
        // A successful workbook save shows no dialog. It opens the file through the shell exactly
        // once instead, and that file is the one the writer reports as its last.
        QVERIFY(r.f.dialogs.shown.isEmpty());
        QCOMPARE(r.f.shell.opened.size(), 1);
        const QString two = r.f.shell.opened.last().toLocalFile();
        QCOMPARE(two, sheet.lastFile());
        const QMap<QString, QString> expectedTwo{{QStringLiteral("A1"), QStringLiteral("Ann")},
                                                 {QStringLiteral("B1"), QStringLiteral("Doe")},
                                                 {QStringLiteral("A2"), QStringLiteral("Cy")},
                                                 {QStringLiteral("A5"), QStringLiteral("a")},
                                                 {QStringLiteral("B5"), QStringLiteral("b")},
                                                 {QStringLiteral("A6"), QStringLiteral("Zoë")},
                                                 {QStringLiteral("B6"), QStringLiteral("Ødegaard")}};
        QCOMPARE(cells(two), expectedTwo);
        // Columns are fitted to their contents.
        QZipReader zip(two);
        // The presence of a cols element in the sheet XML is taken as proof that the column widths
        // were set.
        QVERIFY(zip.fileData(QStringLiteral("xl/worksheets/sheet1.xml")).contains("<cols>"));

        // Option6 writes each whole row into column A, so row 3 keeps its single space while the
        // empty row 4 still has no cell. The second save gets a new file name and leaves the first
        // workbook in place.
        r.choose("Option6");
        r.save();
        QCOMPARE(r.f.shell.opened.size(), 2);
        const QString one = r.f.shell.opened.last().toLocalFile();
        QVERIFY(one != two);
        QVERIFY(QFile::exists(two)); // never overwritten
        const QMap<QString, QString> expectedOne{{QStringLiteral("A1"), QStringLiteral("Ann Doe")},
                                                 {QStringLiteral("A2"), QStringLiteral("Cy")},
                                                 {QStringLiteral("A3"), QStringLiteral(" ")},
                                                 {QStringLiteral("A5"), QStringLiteral("a b c")},
                                                 {QStringLiteral("A6"), QStringLiteral("Zoë Ødegaard")}};
        QCOMPARE(cells(one), expectedOne);
    }

    void workbookThatCannotBeMade()
    {
        Results r({QStringLiteral("Ann Doe"), QStringLiteral("Bo Roe")});
        // The workbook folder would have to be made inside a file.
        XlsxSpreadsheet sheet(r.f.shell, r.f.path(QStringLiteral("names.db/sheets")));
        r.f.services.spreadsheet = &sheet;
        r.choose("Option5");
        r.save();
        const QStringList boxes = r.f.dialogs.messages();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().contains(QStringLiteral("PushButton2_Click at line 132\r")));
        QVERIFY(r.f.shell.opened.isEmpty());
    }

    void folderChooser_data()
    {
        // chosen is the folder the dialog returns, and box is the text expected in Text2. Root
        // stays "/" without a doubled slash, a plain folder gains a trailing "/", an existing
        // separator is not doubled, and cancelling leaves "/before/".
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("box");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("folder") << QStringLiteral("/srv/names") << QStringLiteral("/srv/names/");
        QTest::newRow("trailing separator") << QStringLiteral("/srv/names/") << QStringLiteral("/srv/names/");
        QTest::newRow("cancel") << QString() << QStringLiteral("/before/");
    }
    void folderChooser()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, box);
        Results r({});
        r.setFolder(QStringLiteral("/before/"));
        // The answer is queued before the click, so the folder dialog returns it.
        r.f.dialogs.answers << chosen;
        control<QPushButton>(r.window, "PushButton1")->click();
        const auto &dialog = r.f.dialogs.shown.first();
        QCOMPARE(dialog.kind, QStringLiteral("folder"));
        QCOMPARE(dialog.text, QStringLiteral("Save To This Folder"));
        QCOMPARE(dialog.extra, QString());
        QCOMPARE(control<QLineEdit>(r.window, "Text2")->text(), box);
        // The box value is also saved under the Text2 setting. LastFolderDot is saved only when a
        // folder was chosen, and it holds the raw choice, for example "/srv/names" without the
        // added separator.
        QCOMPARE(r.f.setting(QStringLiteral("Text2")), box);
        QCOMPARE(r.f.hasSetting(QStringLiteral("LastFolderDot")), !chosen.isEmpty());
        if (!chosen.isEmpty())
            QCOMPARE(r.f.setting(QStringLiteral("LastFolderDot")), chosen);
    }
};

// QTEST_MAIN is used because the tests drive widgets, which need a full application object.
QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
