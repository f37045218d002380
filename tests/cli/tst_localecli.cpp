// The locales on the command line, run as the real program in a temporary
// program folder: the list, generate --locale in every format, the
// refusals, import --locale, and a names.db made before the collections.

#include "cliprogram.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace quillfen;

namespace {

// Returns the text before the first newline of the UTF-8 bytes, the whole text when there is none,
// and an empty string for empty bytes; the refusal and write tests use it to compare just the
// leading error line.
QString firstLine(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).section(QLatin1Char('\n'), 0, 0);
}

} // namespace

// Each slot builds a ProgramFolder of its own and runs the program as a separate process in it, so
// no test depends on the database or files another test left behind.
class TestLocaleCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode makes QStandardPaths hand out test locations instead of the user's real folders;
    // it is switched on once, before any test slot runs.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // One aligned row a code, with English names and the counts.
    void locales()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        const Run run = f.run(s({"locales"}));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
        const QStringList lines = run.lines();
        // More than 60 lines means the header row plus at least 60 locale rows.
        QVERIFY(lines.size() > 60);
        QVERIFY(lines.first().startsWith(QStringLiteral("code ")));
        // Column offsets come from the header, so the alignment check below holds however wide the
        // padding of the code column turns out.
        const qsizetype language = lines.first().indexOf(QStringLiteral("language"));
        const qsizetype gendered = lines.first().indexOf(QStringLiteral("gendered surnames"));
        QSet<QString> codes;
        for (const QString &line : lines.mid(1)) {
            // The code is the text before the first space of each row.
            codes.insert(line.section(QLatin1Char(' '), 0, 0));
            // The character just before the language column must be a space and the one at it must
            // not be, so every row's language starts exactly under its header.
            QVERIFY2(line.at(language - 1) == QLatin1Char(' ') && line.at(language) != QLatin1Char(' '),
                     qPrintable(line));
            // The text from the gendered-surnames offset to the end must be exactly yes or no, so
            // that value starts under its header and nothing trails it.
            QVERIFY2(QStringList({QStringLiteral("yes"), QStringLiteral("no")}).contains(line.mid(gendered)),
                     qPrintable(line));
        }
        QVERIFY(codes.contains(QStringLiteral("en_US")) && codes.contains(QStringLiteral("zh_CN")));
        // Matching the code plus a space keeps de from matching de_AT; simplified() folds the
        // alignment padding to single spaces, so the expected rows need not know column widths; no
        // match gives an empty string, which fails the comparison.
        const auto row = [&](const char *code) {
            for (const QString &line : lines)
                if (line.startsWith(QLatin1String(code) + u' '))
                    return line.simplified();
            return QString();
        };
        // The first two counts for ru, 401 and 500, are the same numbers that import --locale ru
        // stores further down.
        QCOMPARE(row("ru"), QStringLiteral("ru Russian - 401 500 211 yes"));
        QCOMPARE(row("de_AT"), QStringLiteral("de_AT German Austria 1145 1688 0 no"));
        QCOMPARE(row("ja"), QStringLiteral("ja Japanese - 279 500 0 no"));
    }

    // A names.db made by an older version has no collections: said plainly,
    // and the plain draw still works.
    void olderDatabase()
    {
        ProgramFolder f;
        // The database gets only a one-name system last-name list and a one-name male first-name
        // list, with no locale collection.
        f.makeDatabase();
        f.insert(QStringLiteral("system_lastname"), {QStringLiteral("Doe")});
        f.insert(QStringLiteral("system_mfirstname"), {QStringLiteral("Al")});
        const QString message =
            QStringLiteral("quillfen: '%1' holds no locale collections; it was made by an older version of Quillfen.\n")
                .arg(f.databaseFile());
        // All three commands that need a collection fail alike: status 1, the fixed message naming
        // the database file, and nothing on standard output.
        for (const QStringList &arguments :
             {s({"locales"}), s({"generate", "--locale", "de"}), s({"import", "--locale", "de"})}) {
            const Run run = f.run(arguments);
            QCOMPARE(run.status, 1);
            QCOMPARE(QString::fromUtf8(run.err), message);
            QCOMPARE(run.out, QByteArray());
        }
        // The plain draw needs no collection; with a single last name and a single male first
        // name, both of the 2 draws are "Al Doe".
        const Run plain = f.run(s({"generate", "-n", "2"}));
        QCOMPARE(plain.status, 0);
        QCOMPARE(plain.out, QByteArray("Al Doe\nAl Doe\n"));
    }

    // A seed gives these names in every later version, as a user types it.
    void golden_data()
    {
        // Each row's expected names are joined with '|' in output order, so any change to the
        // lists or to how a seed drives the draw breaks a row.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("names");
        QTest::newRow("ja") << s({"--locale", "ja", "--seed", "1"}) << "村田 歩夢|田代 京子|岡村 莉子|長岡 颯";
        QTest::newRow("ru, female, middle name")
            << s({"--locale", "ru", "--gender", "female", "--middle", "name", "--seed", "2"})
            << "Валерия Рубеновна Рогова|Денисова Милица Васильевна|Рябова Октябрина Дмитриевна|Шашкова Юлия Архиповна";
        QTest::newRow("cs_CZ, male") << s({"--locale", "cs_CZ", "--gender", "male", "--seed", "3"})
                                     << "Otokar Skala|Martin Horník|Jiří Kukla|Reginald Holec";
        // The code is typed in lower case with a hyphen, and the run must still succeed; the last
        // name is split across two adjacent literals, which the compiler joins into one string.
        QTest::newRow("en-us, middle initial") << s({"--locale", "en-us", "--middle", "initial", "--seed", "6"})
                                               << "Clark F. Thiel|Mossie S. Schroeder|Prudence T. Sawayn|"
                                                  "Brianne Q. Brekke-Mitchell";
        QTest::newRow("zh_CN, last names")
            << s({"--locale", "zh_CN", "--part", "last", "--seed", "4"}) << "韦|黎|章|蔡";
    }
    void golden()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, names);
        ProgramFolder f;
        f.copyShippedDatabase();
        // The row's arguments follow "generate -n 4", so each row yields four names.
        const Run run = f.run(s({"generate", "-n", "4"}) + arguments);
        // The error output is compared before the status, so a failing run shows the program's own
        // message in the test log rather than only a status number.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.lines().join(QLatin1Char('|')), names);
    }

    // Every row expects status 2 and no output, unlike the status 1 of the older-database and
    // failed-write cases.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown code") << s({"generate", "--locale", "xx_YY"}) << 2
                                      << "quillfen: Unknown locale 'xx_YY'; 'quillfen locales' lists the codes.";
        QTest::newRow("weighted") << s({"generate", "--locale", "en_US", "--weighted"}) << 2
                                  << "quillfen: The en_US locale has no name frequencies; its names are drawn evenly. "
                                     "Leave out --weighted.";
        QTest::newRow("no middle names") << s({"generate", "--locale", "ja", "--middle", "name"}) << 2
                                         << "quillfen: The ja locale has no middle names: leave out --middle.";
        QTest::newRow("first names without sex")
            << s({"generate", "--locale", "ka_GE", "--gender", "male"}) << 2
            << "quillfen: The ka_GE locale has no male first names; its first names have no sex (leave out --gender).";
        // The hu last-name list holds 100 names; asking for 101 unique ones is refused, while
        // unique() below asks for exactly 100.
        QTest::newRow("unique past the lists")
            << s({"generate", "--locale", "hu", "--part", "last", "--unique", "-n", "101"}) << 2
            << "quillfen: At most 100 different names can be made from the hu "
               "locale; 101 were asked for.";
        QTest::newRow("titles without a locale")
            << s({"generate", "--titles"}) << 2
            << "quillfen: --titles applies to --locale only; the built-in and user "
               "lists have no titles.";
        QTest::newRow("locale and source") << s({"generate", "--locale", "de", "--source", "user"}) << 2
                                           << "quillfen: --locale draws from the locale's own lists; it takes no "
                                              "--source, --first or --last.";
        // The code is passed as a separate empty argument.
        QTest::newRow("empty code") << s({"generate", "--locale", ""}) << 2
                                    << "quillfen: --locale needs a code ('quillfen locales' lists them).";
        QTest::newRow("import: unknown code") << s({"import", "--locale", "xx"}) << 2
                                              << "quillfen: Unknown locale 'xx'; 'quillfen locales' lists the codes.";
        QTest::newRow("import: part without locale") << s({"import", "--part", "first"}) << 2
                                                     << "quillfen: --part applies to --locale only; files go where "
                                                        "--first and --last put them.";
        QTest::newRow("import: locale and files") << s({"import", "--locale", "de", "--first", "a.txt"}) << 2
                                                  << "quillfen: import takes files or --locale, not both.";
        // --part accepts only first or last.
        QTest::newRow("import: part full") << s({"import", "--locale", "de", "--part", "full"}) << 2
                                           << "quillfen: --part must be first|last, not 'full'.";
        // locales takes no positional arguments.
        QTest::newRow("locales takes nothing") << s({"locales", "de"}) << 2 << "quillfen: Unexpected argument 'de'.";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        ProgramFolder f;
        f.copyShippedDatabase();
        // Taking the digest before and after the run means no refusal may alter the database file.
        const QByteArray before = digest(f.databaseFile());
        const Run run = f.run(arguments);
        QCOMPARE(run.status, status);
        // Only the first line is compared, so the program may print more after the message without
        // breaking the row.
        QCOMPARE(firstLine(run.err), message);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(digest(f.databaseFile()), before);
    }

    // Exact: every one of a list's names once, the lists' spelling kept.
    void unique()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        // 100 distinct lines from a 100-name list means each hu last name appears exactly once.
        const Run run = f.run(s({"generate", "--locale", "hu", "--part", "last", "--unique", "-n", "100"}));
        QCOMPARE(run.status, 0);
        const QStringList lines = run.lines();
        QCOMPARE(lines.size(), 100);
        QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), 100);
        // 3000 non-unique draws with seed 1 from the en last names; the spelling McDermott must
        // come out as the list has it, never re-cased to Mcdermott.
        const Run mc = f.run(s({"generate", "--locale", "en", "--part", "last", "-n", "3000", "--seed", "1"}));
        QCOMPARE(mc.status, 0);
        QVERIFY(mc.lines().contains(QStringLiteral("McDermott")));
        QVERIFY(!mc.lines().contains(QStringLiteral("Mcdermott")));
        // 162 unique zh_CN surnames must include this two-character surname, so multi-character
        // entries survive the draw intact.
        const Run zh = f.run(s({"generate", "--locale", "zh_CN", "--part", "last", "--unique", "-n", "162"}));
        QVERIFY(zh.lines().contains(QStringLiteral("上官")));
    }

    // One seed, one set of names, whatever the format: txt, the CSV's name
    // column, JSON Lines (also picked by the .jsonl extension) and both
    // workbook forms.
    void formats()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        // Each format run appends only format or output options to these arguments, so the same
        // seed must give the same 300 names as the plain text run.
        const QStringList common = s({"generate", "--locale", "ru", "--middle", "name", "-n", "300", "--seed", "11"});
        const Run text = f.run(common);
        QCOMPARE(text.status, 0);
        const QStringList names = text.lines();
        QCOMPARE(names.size(), 300);

        const Run csv = f.run(common + s({"--format", "csv"}));
        QCOMPARE(csv.status, 0);
        // CSV rows end in CRLF; SkipEmptyParts drops the empty piece after the last CRLF, leaving
        // the header plus 300 rows.
        const QStringList rows = QString::fromUtf8(csv.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.first(), QStringLiteral("first,middle,last,name"));
        for (int i = 0; i < 300; ++i) {
            // Splitting on commas works only because none of these fields contains a comma or
            // quoting.
            const QStringList fields = rows.at(i + 1).split(QLatin1Char(','));
            QCOMPARE(fields.size(), 4);
            QCOMPARE(fields.at(3), names.at(i));
            // Each name has three space-separated words: first, middle and last.
            QVERIFY(names.at(i).split(QLatin1Char(' ')).size() == 3);
        }

        // No --format is given, so the .jsonl extension alone has to pick JSON Lines.
        QCOMPARE(f.run(common + s({"-o", "names.jsonl"})).status, 0);
        const QList<QByteArray> lines = readFile(f.path(QStringLiteral("names.jsonl"))).split('\n');
        // 301 pieces, because the newline after the 300th object leaves an empty final piece.
        QCOMPARE(lines.size(), 301);
        for (int i = 0; i < 300; ++i) {
            QJsonParseError error;
            const QJsonObject name = QJsonDocument::fromJson(lines.at(i), &error).object();
            QCOMPARE(error.error, QJsonParseError::NoError);
            QCOMPARE(name.value(QStringLiteral("name")).toString(), names.at(i));
            const QString gender = name.value(QStringLiteral("gender")).toString();
            QVERIFY(gender == QStringLiteral("female") || gender == QStringLiteral("male"));
            // Russian patronymics and surnames agree with the sex.
            const QString middle = name.value(QStringLiteral("middle")).toString();
            QCOMPARE(middle.endsWith(QStringLiteral("на")), gender == QStringLiteral("female"));
            // Containment is checked rather than a fixed word order, since the golden ru rows show
            // the surname first in some names.
            QVERIFY(names.at(i).contains(name.value(QStringLiteral("first")).toString()));
            QVERIFY(names.at(i).contains(name.value(QStringLiteral("last")).toString()));
        }

        // The script prints each worksheet row with its cells joined by '|', printing an empty
        // string for an empty cell; the workbook path arrives as its first argument.
        const QString xlsx = QStringLiteral("import openpyxl,sys\n"
                                            "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                            "for r in ws.iter_rows(values_only=True):\n"
                                            "  print('|'.join('' if v is None else v for v in r))\n");
        // With the default layout each row holds one cell equal to the text line.
        QCOMPARE(f.run(common + s({"-o", "one.xlsx"})).status, 0);
        const Run one = python(xlsx, {f.path(QStringLiteral("one.xlsx"))});
        QCOMPARE(one.status, 0);
        QCOMPARE(one.lines(), names);
        // With --cells 2 the first cell holds first and middle names and the second the last name;
        // the expected values are built from the JSON Lines file, which shares the same seed and
        // order.
        QCOMPARE(f.run(common + s({"-o", "two.xlsx", "--cells", "2"})).status, 0);
        const Run two = python(xlsx, {f.path(QStringLiteral("two.xlsx"))});
        for (int i = 0; i < 300; ++i) {
            const QJsonObject name = QJsonDocument::fromJson(lines.at(i)).object();
            QCOMPARE(two.lines().at(i), name.value(QStringLiteral("first")).toString() + u' '
                                            + name.value(QStringLiteral("middle")).toString() + u'|'
                                            + name.value(QStringLiteral("last")).toString());
        }
    }

    // JSON Lines of the plain draw: the same names as txt, a gender only
    // when the list drawn has one.
    void plainJsonLines()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        // The key is checked both ways: "both" must write no gender key and "female" must write
        // one.
        for (const char *gender : {"both", "female"}) {
            const QStringList common = s({"generate", "-n", "50", "--seed", "7", "--gender", gender});
            const QStringList names = f.run(common).lines();
            const Run jsonl = f.run(common + s({"--format", "jsonl"}));
            QCOMPARE(jsonl.status, 0);
            const QList<QByteArray> lines = jsonl.out.split('\n');
            // 51 pieces for 50 lines, because of the trailing newline.
            QCOMPARE(lines.size(), 51);
            for (int i = 0; i < 50; ++i) {
                const QJsonObject name = QJsonDocument::fromJson(lines.at(i)).object();
                QCOMPARE(name.value(QStringLiteral("name")).toString(), names.at(i));
                QCOMPARE(name.keys().contains(QStringLiteral("gender")), qstrcmp(gender, "female") == 0);
            }
        }
    }

    // A write that fails is reported, as for any output, and no file is left.
    void failedWrite()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        // Writes to /dev/full fail with "no space left", which the program must report with the
        // path and exit status 1.
        const Run full = f.run(s({"generate", "--locale", "de", "-n", "200000", "-o", "/dev/full"}));
        QCOMPARE(full.status, 1);
        QCOMPARE(firstLine(full.err), QStringLiteral("quillfen: No space left on device: '/dev/full'"));
        // The shell closes standard output with >&-, so writing the JSON Lines has to fail, and
        // the program must exit with status 1.
        const Run closed = f.shell(QStringLiteral("\"$Q\" generate --locale ja -n 10 --format jsonl >&-"));
        QCOMPARE(closed.status, 1);
    }

    // The collection goes into the user lists with the checks of a file's
    // import, and the window's user list draws from it.
    void import()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        // Only the first names of de are imported, so the last-name user list stays empty.
        const Run first = f.run(s({"import", "--locale", "de", "--part", "first"}));
        QCOMPARE(first.err, QByteArray());
        QCOMPARE(first.status, 0);
        QCOMPARE(first.out, QByteArray("locale de: 1145 first names stored, 0 blank lines skipped, 0 apostrophe-only "
                                       "lines skipped, 0 names cut to 50 characters, encoding UTF-8\n"));
        QCOMPARE(f.rows(QStringLiteral("user_firstname")).size(), 1145);
        QCOMPARE(f.rows(QStringLiteral("user_lastname")).size(), 0);
        // Without --part both lists are imported, one summary line each, the last-name line
        // second.
        const Run both = f.run(s({"import", "--locale", "ru"}));
        QCOMPARE(both.status, 0);
        QCOMPARE(both.lines().size(), 2);
        QVERIFY(both.lines().at(1).startsWith(QStringLiteral("locale ru: 500 last names stored")));
        // The ru first names are added to the 1145 already stored from de, so import appends
        // rather than replacing.
        QCOMPARE(f.rows(QStringLiteral("user_firstname")).size(), 1145 + 401);
        QVERIFY(f.rows(QStringLiteral("user_lastname")).contains(QStringLiteral("Абрамова")));
        // The plain draw from the user source must work from the imported rows alone and give 20
        // names.
        const Run drawn = f.run(s({"generate", "--source", "user", "-n", "20"}));
        QCOMPARE(drawn.status, 0);
        QCOMPARE(drawn.lines().size(), 20);
    }
};

// The test needs no display: it runs with a core application and drives the program only through
// processes.
QTEST_GUILESS_MAIN(TestLocaleCli)
#include "tst_localecli.moc"
