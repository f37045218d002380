// The command line, run as the real program in a temporary program folder,
// with no display in its environment.

#include "cliprogram.h"
#include "platform/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace quillfen;

namespace {

// Small lists: two built-in first names a gender, two last names stored twice
// in differing case, and a user list.
void smallLists(DatabaseFolder &f)
{
    // The last-name list holds "Doe" and "DOE", which differ only in case. Later tests count them
    // as one name but list them twice.
    f.makeDatabase();
    f.insert(QStringLiteral("system_mfirstname"), {QStringLiteral("bob"), QStringLiteral("Al")});
    f.insert(QStringLiteral("system_ffirstname"), {QStringLiteral("cy"), QStringLiteral("ANN")});
    f.insert(QStringLiteral("system_lastname"), {QStringLiteral("Doe"), QStringLiteral("roe"), QStringLiteral("DOE")});
    // The user list gets first names only, so its last-name table stays empty; emptyLists and
    // list_data rely on that.
    f.insert(QStringLiteral("user_firstname"), {QStringLiteral("mary ann"), QStringLiteral("o'NEIL")});
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode redirects QStandardPaths for this test process.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // status is the expected exit code. out is a prefix that standard output must start with
        // when status is 0.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // the first line of standard error
        QTest::newRow("help") << s({"--help"}) << 0 << "Usage: quillfen" << QString();
        // The output is only checked as a prefix, so "quillfen 1." accepts any version that starts
        // with 1.
        QTest::newRow("version") << s({"--version"}) << 0 << "quillfen 1." << QString();
        QTest::newRow("generate help") << s({"generate", "--help"}) << 0 << "Usage: quillfen generate" << QString();
        // Options are named with their dashes, as typed.
        QTest::newRow("unknown option") << s({"--bogus"}) << 2 << QString() << "quillfen: Unknown option '--bogus'.";
        // "--bogus=4" is reported without its value: only the option's name is quoted.
        QTest::newRow("unknown generate option")
            << s({"generate", "-n", "3", "--bogus=4"}) << 2 << QString() << "quillfen: Unknown option '--bogus'.";
        // A short option is reported with its single dash.
        QTest::newRow("unknown short option")
            << s({"generate", "-x"}) << 2 << QString() << "quillfen: Unknown option '-x'.";
        // What was typed is quoted on one line, control characters escaped.
        QTest::newRow("line end in an option") << QStringList{QStringLiteral("--v\nrsion")} << 2 << QString()
                                               << "quillfen: Unknown option '--v\\x0arsion'.";
        // A long value is cut, not echoed whole.
        QTest::newRow("long value") << QStringList{QStringLiteral("generate"), QStringLiteral("--part"),
                                                   QString(100000, QLatin1Char('p'))}
                                    << 2 << QString()
                                    << QStringLiteral("quillfen: --part must be full|first|last, not '%1...'.")
                                           .arg(QString(40, QLatin1Char('p')));
        QTest::newRow("long command")
            << QStringList{QString(100000, QLatin1Char('c'))} << 2 << QString()
            << QStringLiteral("quillfen: Unknown command '%1...'.").arg(QString(40, QLatin1Char('c')));
        // One rule for every number: digits alone.
        for (const char *option : {"--count", "--seed"}) {
            for (const char *value : {" 5", "5 ", "+5", "0x5", "", "\u0665"}) {
                const QString text = QString::fromUtf8(value);
                // The ranges are the largest signed 32-bit value for --count and the largest
                // unsigned 64-bit value for --seed.
                const QString range = QString::fromLatin1(option) == QLatin1String("--count")
                                          ? QStringLiteral("2147483647")
                                          : QStringLiteral("18446744073709551615");
                // Each row is named after the option and the raw value, for example "--count
                // '+5'".
                QTest::addRow("%s '%s'", option, value)
                    << QStringList{QStringLiteral("generate"), QString::fromLatin1(option), text} << 2 << QString()
                    << QStringLiteral("quillfen: %1 must be a whole number from 0 to %2, not '%3'.")
                           .arg(QString::fromLatin1(option), range, text);
            }
        }
        // One past the largest 64-bit value is refused rather than wrapped to 0.
        QTest::newRow("seed past 64 bits")
            << s({"generate", "--seed", "18446744073709551616"}) << 2 << QString()
            << "quillfen: --seed must be a whole number from 0 to 18446744073709551615, not '18446744073709551616'.";
        // An empty -o is refused; the message points to "-o -" as the way to write to standard
        // output.
        QTest::newRow("empty output") << s({"generate", "-o", ""}) << 2 << QString()
                                      << "quillfen: -o needs a file name, not an empty one (-o - is standard output).";
        // An explicit --format that disagrees with the output file's extension is refused.
        QTest::newRow("format against extension")
            << s({"generate", "--format", "csv", "-o", "names.xlsx"}) << 2 << QString()
            << "quillfen: --format csv does not match the output file's extension '.xlsx'.";
        // The extension is compared without regard to case: "names.CSV" is reported as '.csv'.
        QTest::newRow("text against extension")
            << s({"generate", "--format", "txt", "-o", "names.CSV"}) << 2 << QString()
            << "quillfen: --format txt does not match the output file's extension '.csv'.";
        // --crlf is refused even when csv comes only from the extension, with no --format given.
        QTest::newRow("crlf into csv by extension")
            << s({"generate", "--crlf", "-o", "names.csv"}) << 2 << QString()
            << "quillfen: --crlf applies to --format txt only (csv always ends its lines "
               "with CR LF).";
        // --gender is refused when the first names come from files.
        QTest::newRow("gender of name files")
            << s({"generate", "--first", "a.txt", "--gender", "male"}) << 2 << QString()
            << "quillfen: --gender applies to the built-in list only; --first reads its "
               "names from files, which have no genders.";
        // Both commands refuse "-" for both lists, since standard input can be read only once.
        for (const char *command : {"generate", "import"})
            QTest::addRow("%s: standard input twice", command)
                << s({command, "--first", "-", "--last", "-"}) << 2 << QString()
                << "quillfen: Standard input ('-') can be read once only, by one of --first and --last.";
        // "--first=" with an empty value gets its own message, distinct from a missing value.
        QTest::newRow("empty file name") << s({"generate", "--first="}) << 2 << QString()
                                         << "quillfen: --first and --last need file names, not empty ones.";
        // An unknown command is quoted whole when it is short.
        QTest::newRow("unknown command") << s({"frobnicate"}) << 2 << QString()
                                         << "quillfen: Unknown command 'frobnicate'.";
        // "-1" after -n is taken as the value and refused as a number, not reported as an unknown
        // option.
        QTest::newRow("negative count") << s({"generate", "-n", "-1"}) << 2 << QString()
                                        << "quillfen: --count must be a whole number from 0 to 2147483647, not '-1'.";
        // One past the largest signed 32-bit value is refused.
        QTest::newRow("count past 32 bits")
            << s({"generate", "--count", "2147483648"}) << 2 << QString()
            << "quillfen: --count must be a whole number from 0 to 2147483647, not '2147483648'.";
        // A decimal point makes the value not a whole number.
        QTest::newRow("count not whole") << s({"generate", "-n", "2.5"}) << 2 << QString()
                                         << "quillfen: --count must be a whole number from 0 to 2147483647, not '2.5'.";
        QTest::newRow("part") << s({"generate", "--part", "middle"}) << 2 << QString()
                              << "quillfen: --part must be full|first|last, not 'middle'.";
        QTest::newRow("seed") << s({"generate", "--seed", "-4"}) << 2 << QString()
                              << "quillfen: --seed must be a whole number from 0 to 18446744073709551615, not '-4'.";
        // Without -o the names go to standard output, which a workbook cannot use.
        QTest::newRow("xlsx to standard output") << s({"generate", "--format", "xlsx"}) << 2 << QString()
                                                 << "quillfen: --format xlsx needs an output file: -o FILE.";
        // --gender is refused for the user list.
        QTest::newRow("gender of the user list")
            << s({"generate", "--source", "user", "--gender", "male"}) << 2 << QString()
            << "quillfen: --gender applies to the built-in list only; "
               "the user list has no genders.";
        // "-n" after --first is not taken as a file name: --first is left without a value.
        QTest::newRow("file list without a file")
            << s({"generate", "--first", "-n", "3"}) << 2 << QString() << "quillfen: Missing value after '--first'.";
        QTest::newRow("stray argument") << s({"generate", "extra"}) << 2 << QString()
                                        << "quillfen: Unexpected argument 'extra'.";
        // --weighted is refused for the user list.
        QTest::newRow("weighted user list")
            << s({"generate", "--weighted", "--source", "user"}) << 2 << QString()
            << "quillfen: --weighted weighs the built-in lists by the Census; user lists and name files are drawn as "
               "they are (a name listed twice already counts twice).";
        // --weighted is refused for name files.
        QTest::newRow("weighted name file")
            << s({"generate", "--last", "a.txt", "--weighted"}) << 2 << QString()
            << "quillfen: --weighted weighs the built-in lists by the Census; user lists and name files are drawn as "
               "they are (a name listed twice already counts twice).";
        QTest::newRow("middle") << s({"generate", "--middle", "full"}) << 2 << QString()
                                << "quillfen: --middle must be none|initial|name, not 'full'.";
        // import with no file options is refused, even though a database exists.
        QTest::newRow("import needs files")
            << s({"import"}) << 2 << QString() << "quillfen: import needs files: --first FILE... or --last FILE...";
        // list with neither --first nor --last is refused.
        QTest::newRow("list needs a list")
            << s({"list"}) << 2 << QString() << "quillfen: list needs one of --first and --last.";
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        ProgramFolder f;
        // Every row runs with a valid database, so a failure can only come from the arguments.
        smallLists(f);
        // Only the command's exit status, standard output and standard error are checked.
        const Run run = f.run(arguments);
        QCOMPARE(run.status, status);
        if (status == 0) {
            // On success, standard output starts with the expected text and standard error stays
            // empty.
            QVERIFY2(run.out.startsWith(out.toUtf8()), run.out.constData());
            QVERIFY(run.err.isEmpty());
        } else {
            // One line naming the fault, then the usage; nothing on standard output.
            QVERIFY(run.out.isEmpty());
            // Only the first line of standard error is compared exactly; the second must begin the
            // usage text.
            const QList<QByteArray> lines = run.err.split('\n');
            QCOMPARE(QString::fromUtf8(lines.first()), err);
            QVERIFY(lines.size() > 1 && lines.at(1).startsWith("Usage: quillfen"));
        }
    }

    // Without a display; the same seed gives the same file, another seed another.
    void seeds()
    {
        ProgramFolder f;
        // The shipped database gives the real lists, so this exercises the full-size pools.
        f.copyShippedDatabase();
        // With -o, a successful run writes nothing to either stream.
        auto generate = [&](const char *seed, const char *file) {
            const Run run = f.run(s({"generate", "-n", "200000", "--seed", seed, "-o", file}));
            QCOMPARE(run.status, 0);
            QVERIFY(run.out.isEmpty() && run.err.isEmpty());
        };
        generate("7", "a.txt");
        generate("7", "b.txt");
        generate("8", "c.txt");
        const QByteArray a = readFile(f.path(QStringLiteral("a.txt")));
        // 200,000 lines each end in '\n', so the file holds exactly 200,000 newlines.
        QCOMPARE(a.count('\n'), 200000);
        QCOMPARE(readFile(f.path(QStringLiteral("b.txt"))), a);
        QVERIFY(readFile(f.path(QStringLiteral("c.txt"))) != a);
        // Standard output gets the same bytes.
        QCOMPARE(f.run(s({"generate", "-n", "200000", "--seed", "7"})).out, a);
        // Without a seed, two runs differ.
        QVERIFY(f.run(s({"generate", "-n", "50"})).out != f.run(s({"generate", "-n", "50"})).out);
    }

    // The first names of a few seeds on the built-in lists. These are a
    // promise to users: a change here breaks everyone's reproducible runs.
    void golden_data()
    {
        // Each row's options are added to "generate -n 4"; the four output lines are joined with
        // '|' for comparison.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("names");
        QTest::newRow("seed 0") << s({"--seed", "0"})
                                << QStringLiteral("Patrina Meza|Jamie Brandner|Zulema Readnour|Larry Illies");
        QTest::newRow("seed 7") << s(
            {"--seed", "7"}) << QStringLiteral("Elke Pizzitola|Winford Somerville|Sondra Zamarripa|Breanne Beiriger");
        // The largest seed, combined with the female list and first names only.
        QTest::newRow("seed 2^64-1, female first names")
            << s({"--seed", "18446744073709551615", "--gender", "female", "--part", "first"})
            << QStringLiteral("Randee|Paula|Ofelia|Randi");
        QTest::newRow("seed 42, unique") << s({"--seed", "42", "--unique"})
                                         << QStringLiteral("Arlena Vessell|Jenni Rigsbee|Shon Kushi|Raye Obeirne");
        // Seed 0 again, weighted: the same seed that gave the uniform row now draws by the Census
        // figures.
        QTest::newRow("seed 0, weighted") << s({"--seed", "0", "--weighted"})
                                          << QStringLiteral("Patricia Meyers|Jamie Brandner|Zachary Reed|Larry Howard");
        QTest::newRow("seed 7, weighted, female")
            << s({"--seed", "7", "--weighted", "--gender", "female"})
            << QStringLiteral("Edna Pfeifer|Victoria Somerville|Sophia Zamarripa|Betty Bender");
        // A middle initial takes draws too, so after the first name this row's names part from the
        // plain seed-7 row.
        QTest::newRow("seed 7, middle initial")
            << s({"--seed", "7", "--middle", "initial"})
            << QStringLiteral("Elke S. Pizzitola|Youlanda S. Wride|Breanne I. Beiriger|Latoyia O. Chagnon");
        // Weighted and unique together: the seed must still give the same four names in the same
        // order.
        QTest::newRow("seed 42, weighted, unique")
            << s({"--seed", "42", "--weighted", "--unique"})
            << QStringLiteral("Jacqueline Boyd|Terry Parker|Randi Wright|Roy Pruett");
        // All three options at once: weighted, a middle name and unique.
        QTest::newRow("seed 42, weighted, middle name, unique")
            << s({"--seed", "42", "--weighted", "--middle", "name", "--unique"})
            << QStringLiteral("Jacqueline Max Boyd|William Randi Wall|Roy Pauline Pruett|Melissa Ernest Mcglone");
    }
    void golden()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, names);
        ProgramFolder f;
        f.copyShippedDatabase();
        // The row's options come after "generate -n 4", so four lines are always asked for.
        const Run run = f.run(s({"generate", "-n", "4"}) + arguments);
        QCOMPARE(run.status, 0);
        // Joining the lines gives one string, so a failure shows all four names at once.
        QCOMPARE(run.lines().join(QLatin1Char('|')), names);
    }

    // Weighted draws give the Census's shares: Smith about 1.11 % of last
    // names (1.006 of 90.483), the most common names in rank order.
    void weightedShares()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        // Counts each output line and drops the empty piece after the final newline. Each
        // remaining name becomes a percentage, and the list is sorted from the largest share down.
        // For example, about 22,236 lines out of 2,000,000 give about 1.112 %.
        auto shares = [&](const QStringList &arguments, qint64 n) {
            const Run run = f.run(s({"generate", "-n"}) + QStringList{QString::number(n)} + arguments);
            QHash<QByteArray, qint64> counts;
            for (const QByteArray &line : run.out.split('\n'))
                ++counts[line];
            counts.remove(QByteArray());
            std::vector<std::pair<double, QByteArray>> ranked;
            for (auto i = counts.cbegin(); i != counts.cend(); ++i)
                ranked.emplace_back(100.0 * double(i.value()) / double(n), i.key());
            // Pairs are compared by share first and then by name, both descending.
            std::sort(ranked.begin(), ranked.end(), std::greater<>());
            return ranked;
        };
        const auto last = shares(s({"--weighted", "--part", "last", "--seed", "1"}), 2000000);
        QCOMPARE(last.at(0).second, QByteArray("Smith"));
        // The expected share is 100 × 1.006 / 90.483 ≈ 1.112 %; the draw may miss by up to 0.03
        // percentage points.
        QVERIFY2(std::abs(last.at(0).first - 100.0 * 1.006 / 90.483) < 0.03,
                 qPrintable(QString::number(last.at(0).first)));
        QCOMPARE(last.at(1).second, QByteArray("Johnson"));
        QCOMPARE(last.at(2).second, QByteArray("Williams"));
        // Jones and Brown share 0.621 %.
        QCOMPARE((QSet<QByteArray>{last.at(3).second, last.at(4).second}), (QSet<QByteArray>{"Jones", "Brown"}));
        // The expected share is 100 × 0.621 / 90.483 ≈ 0.686 %.
        QVERIFY(std::abs(last.at(3).first - 100.0 * 0.621 / 90.483) < 0.03);
        // The tail is drawn too: a run of this size meets thousands of its names.
        QVERIFY(last.size() > 40000);
        // Uniform draws make Smith one name in 88,799.
        const auto uniform = shares(s({"--part", "last", "--seed", "1"}), 2000000);
        // One name in 88,799 is about 0.0011 %, far below the 0.005 % bound that a weighted share
        // would pass.
        for (const auto &[share, name] : uniform)
            QVERIFY(name != "Smith" || share < 0.005);

        // Male first names: James 3.318 of the listed 90.052 %. Both lists:
        // Mary weighs the mean of 0.009 (male) and 2.629 % (female), of the
        // mean of the two lists' 90.052 and 89.940 %.
        const auto male = shares(s({"--weighted", "--part", "first", "--gender", "male", "--seed", "2"}), 1000000);
        QCOMPARE(male.at(0).second, QByteArray("James"));
        // The expected share is 100 × 3.318 / 90.052 ≈ 3.685 %, with a tolerance of 0.06 points.
        QVERIFY(std::abs(male.at(0).first - 100.0 * 3.318 / 90.052) < 0.06);
        const auto both = shares(s({"--weighted", "--part", "first", "--seed", "3"}), 1000000);
        for (const auto &[share, name] : both) {
            // The two means reduce to (0.009 + 2.629) / (90.052 + 89.940), which is about 1.466 %
            // once multiplied by 100.
            if (name == "Mary")
                QVERIFY2(std::abs(share - 100.0 * (0.009 + 2.629) / (90.052 + 89.940)) < 0.05,
                         qPrintable(QString::number(share)));
        }
    }

    // Middle names: "First M. Last" or three names, never the first name
    // twice, a csv column of their own, ignored for one part.
    void middleNames()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        // A capitalised word, one capital with a period, then a capitalised word, using the
        // letters a to z only.
        const QRegularExpression initial(QStringLiteral("^[A-Z][a-z]+ [A-Z]\\. [A-Z][a-z]+$"));
        // Weighted draws with an initial: all 2,000 lines must match the pattern.
        Run run = f.run(s({"generate", "-n", "2000", "--seed", "5", "--middle", "initial", "--weighted"}));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.lines().size(), 2000);
        for (const QString &line : run.lines())
            QVERIFY2(initial.match(line).hasMatch(), qPrintable(line));
        // With a middle name, every line has three words and the first two differ.
        run = f.run(s({"generate", "-n", "2000", "--seed", "5", "--middle", "name"}));
        for (const QString &line : run.lines()) {
            const QStringList words = line.split(QLatin1Char(' '));
            QCOMPARE(words.size(), 3);
            QVERIFY(words.at(0) != words.at(1));
        }
        // A header of three fields plus three rows makes four lines of two commas each, so there
        // are 8 commas in all.
        run = f.run(s({"generate", "-n", "3", "--seed", "5", "--middle", "name", "--format", "csv"}));
        QVERIFY(run.out.startsWith("first,middle,last\r\n"));
        QCOMPARE(run.out.count(','), 8);
        // With --part first, --middle changes nothing: the same seed gives the same bytes as the
        // run without it.
        QCOMPARE(f.run(s({"generate", "-n", "50", "--seed", "5", "--middle", "initial", "--part", "first"})).out,
                 f.run(s({"generate", "-n", "50", "--seed", "5", "--part", "first"})).out);

        // One first name cannot have a different middle name.
        writeFile(f.path(QStringLiteral("one.txt")), "ann\nANN\n");
        run = f.run(s({"generate", "--first", "one.txt", "--middle", "initial", "-o", "out.txt"}));
        // Status 2, as for a usage error, and the output file is never created.
        QCOMPARE(run.status, 2);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("quillfen: --middle needs two different first names at least; the list has 1.\n"));
        QVERIFY(!QFile::exists(f.path(QStringLiteral("out.txt"))));
    }

    // Weighted --unique skips repeats; when the rare names keep it repeating,
    // it stops and says how many it made, keeping them.
    void weightedUnique()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        // 1,219 unique weighted male first names from seed 3: the run ends early with status 1.
        const Run run = f.run(s({"generate", "--part", "first", "--gender", "male", "--unique", "--weighted", "-n",
                                 "1219", "--seed", "3", "-o", "out.txt"}));
        QCOMPARE(run.status, 1);
        // The message must match exactly, apart from the number made, which is captured.
        const QRegularExpressionMatch made =
            QRegularExpression(
                QStringLiteral("^quillfen: Only ([0-9]+) different names were made of the 1219 asked for: "
                               "100 draws in a row gave names made before.\n$"))
                .match(QString::fromUtf8(run.err));
        QVERIFY2(made.hasMatch(), run.err.constData());
        const QStringList lines =
            QString::fromUtf8(readFile(f.path(QStringLiteral("out.txt")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The file keeps the names made before the stop: as many lines as the message reports, all
        // different.
        QCOMPARE(lines.size(), made.captured(1).toInt());
        QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
        QVERIFY(lines.size() > 500);
        // Where the seed stops is part of its promise too: every repeat counts.
        QCOMPARE(lines.size(), 757);

        // Stats give the expected share of repeats of a weighted run.
        const Run stats = f.run(s({"generate", "-n", "100000", "--weighted", "--seed", "1", "--stats", "-o", "s.txt"}));
        QCOMPARE(stats.status, 0);
        const QRegularExpressionMatch expected =
            QRegularExpression(QStringLiteral("expected repeats: ([0-9.]+) % of the names\n"))
                .match(QString::fromUtf8(stats.err));
        const QRegularExpressionMatch duplicates =
            QRegularExpression(QStringLiteral("duplicates: +([0-9]+)\n")).match(QString::fromUtf8(stats.err));
        QVERIFY2(expected.hasMatch() && duplicates.hasMatch(), stats.err.constData());
        // Duplicates among 100,000 names divided by 1,000 give their percentage: 5,000 duplicates
        // make 5.0 %. That must lie within 0.3 points of the expected share.
        QVERIFY(std::abs(expected.captured(1).toDouble() - duplicates.captured(1).toDouble() / 1000.0) < 0.3);
    }

    // The pools are ordered by their own bytes: the order and case in which
    // the database holds its names change nothing.
    void independentOfDatabaseOrder()
    {
        ProgramFolder one;
        ProgramFolder two;
        one.makeDatabase();
        two.makeDatabase();
        // The two folders hold the same first names once case is ignored, spread differently over
        // the two gender tables. They also hold the same last names in another order and case,
        // with letters beyond ASCII as well.
        one.insert(QStringLiteral("system_mfirstname"), {QStringLiteral("bob"), QStringLiteral("Al")});
        one.insert(QStringLiteral("system_ffirstname"), {QStringLiteral("cy"), QStringLiteral("Élodie")});
        one.insert(QStringLiteral("system_lastname"),
                   {QStringLiteral("Doe"), QStringLiteral("roe"), QStringLiteral("Zoë")});
        two.insert(QStringLiteral("system_mfirstname"), {QStringLiteral("AL"), QStringLiteral("Cy")});
        two.insert(QStringLiteral("system_ffirstname"),
                   {QStringLiteral("élodie"), QStringLiteral("BOB"), QStringLiteral("al")});
        two.insert(QStringLiteral("system_lastname"),
                   {QStringLiteral("ZOË"), QStringLiteral("ROE"), QStringLiteral("doe")});
        // Run both as plain draws and with --unique; each run must give the same bytes from both
        // folders.
        for (const QStringList &options : {s({}), s({"--unique"})}) {
            const QStringList arguments = s({"generate", "-n", "9", "--seed", "11"}) + options;
            const Run a = one.run(arguments);
            QCOMPARE(a.status, 0);
            QCOMPARE(a.lines().size(), 9);
            QCOMPARE(two.run(arguments).out, a.out);
        }
    }

    // The window's rules: spaces removed, proper case, a missing part kept empty.
    void nameRules_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // allowed is the whole set of names a row may produce; seen must equal it exactly, so
        // every allowed name must appear in 300 draws.
        QTest::addColumn<QStringList>("allowed");
        // "mary ann" gives "Maryann" and "o'NEIL" gives "O'neil": the space is removed, then the
        // first letter is upper case and the rest lower case.
        QTest::newRow("first only") << s({"--source", "user", "--part", "first"}) << s({"Maryann", "O'neil"});
        // "Doe" and "DOE" both give "Doe".
        QTest::newRow("last only") << s({"--part", "last"}) << s({"Doe", "Roe"});
        QTest::newRow("male") << s({"--gender", "male", "--part", "first"}) << s({"Al", "Bob"});
        // Two last-name files are pooled: lasts1.txt gives "ab" behind a lone CR, and lasts2.txt
        // gives "cD" behind leading bytes that must not reach the name.
        QTest::newRow("files") << s({"--first", "firsts.txt", "--last", "lasts1.txt", "lasts2.txt"})
                               << s({"Jeanluc Ab", "Jeanluc Cd", "Ümit Ab", "Ümit Cd"});
    }
    void nameRules()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, allowed);
        ProgramFolder f;
        smallLists(f);
        // The empty line between the CR LF lines is skipped, not drawn as an empty name.
        writeFile(f.path(QStringLiteral("firsts.txt")), "jean LUC\r\n\r\n\xC3\x9Cmit\n");
        writeFile(f.path(QStringLiteral("lasts1.txt")), "ab\r");
        writeFile(f.path(QStringLiteral("lasts2.txt")), "\xEF\xBB\xBF"
                                                        "cD\n");
        // The database file's digest before and after shows that generating from files stores
        // nothing.
        const QByteArray before = digest(f.databaseFile());
        const Run run = f.run(s({"generate", "-n", "300", "--seed", "1"}) + arguments);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count('\n'), 300);
        QSet<QString> seen;
        for (const QString &line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
            if (!line.isEmpty() || seen.isEmpty())
                seen.insert(line);
        }
        // The empty piece after the final newline is removed, so only names are compared.
        seen.remove(QString());
        QCOMPARE(QSet<QString>(allowed.begin(), allowed.end()), seen);
        QCOMPARE(digest(f.databaseFile()), before); // nothing stored
    }

    void unique()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        // One million unique names from the shipped lists, with stats on standard error.
        const Run run = f.run(s({"generate", "-n", "1000000", "--unique", "--seed", "3", "--stats"}));
        QCOMPARE(run.status, 0);
        const QList<QByteArray> lines = run.out.split('\n');
        // Splitting at '\n' leaves one empty piece after the last name, so there are 1,000,001
        // pieces. A set of the same size proves every name differs and none is empty.
        QCOMPARE(lines.size(), 1000001);
        QCOMPARE(QSet<QByteArray>(lines.begin(), lines.end()).size(), 1000001);
        QVERIFY2(run.err.contains("duplicates:      0\n"), run.err.constData());
    }

    // Every possible name once, and a count above them refused before
    // anything is written.
    void uniqueLimits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("possible");
        // Doe and DOE are one name.
        QTest::newRow("full") << s({}) << 8;
        QTest::newRow("last") << s({"--part", "last"}) << 2;
        // The female list holds "cy" and "ANN", which are two names.
        QTest::newRow("first, female") << s({"--part", "first", "--gender", "female"}) << 2;
    }
    void uniqueLimits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, possible);
        ProgramFolder f;
        smallLists(f);
        const QStringList common = s({"generate", "--unique", "--seed", "5"}) + arguments;
        // Asking for exactly the number possible succeeds with that many different names.
        const Run all = f.run(common + QStringList{QStringLiteral("-n"), QString::number(possible)});
        QCOMPARE(all.status, 0);
        const QStringList lines = QString::fromUtf8(all.out).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), possible + 1);
        QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), possible + 1);

        // One more is refused with status 2 before out.txt exists.
        const Run refused = f.run(common + s({"-o", "out.txt", "-n"}) + QStringList{QString::number(possible + 1)});
        QCOMPARE(refused.status, 2);
        QCOMPARE(QString::fromUtf8(refused.err.trimmed()),
                 QStringLiteral("quillfen: Only %1 different names can be made from these lists; %2 were asked for.")
                     .arg(possible)
                     .arg(possible + 1));
        QVERIFY(!QFile::exists(f.path(QStringLiteral("out.txt"))));
    }

    // CSV and workbooks hold the same names as the text, read back by
    // Python's own readers.
    void formats_data()
    {
        QTest::addColumn<QStringList>("part");
        QTest::addColumn<QStringList>("format");
        // header is the first row that Python prints for csv. It is empty for workbooks, which
        // also selects the file name and the reader.
        QTest::addColumn<QString>("header");
        const QString full = QStringLiteral("['first', 'last']\n");
        QTest::newRow("csv full") << QStringList() << s({"--format", "csv"}) << full;
        QTest::newRow("csv first") << s({"--part", "first"}) << s({"--format", "csv"}) << QStringLiteral("['first']\n");
        QTest::newRow("csv last") << s({"--part", "last"}) << s({"--format", "csv"}) << QStringLiteral("['last']\n");
        QTest::newRow("xlsx one cell") << QStringList() << s({"--format", "xlsx"}) << QString();
        // Two cells a row: the reader joins the cells with a space, so a full name reads back as
        // the text line.
        QTest::newRow("xlsx two cells") << QStringList() << s({"--format", "xlsx", "--cells", "2"}) << QString();
        QTest::newRow("xlsx first, two cells")
            << s({"--part", "first"}) << s({"--format", "xlsx", "--cells", "2"}) << QString();
    }
    void formats()
    {
        QFETCH(QStringList, part);
        QFETCH(QStringList, format);
        QFETCH(QString, header);
        // Prints the first row with repr, then each later row's fields joined with spaces, so a
        // "first,last" row reads back as "First Last".
        const QString csv = QStringLiteral("import csv,sys\n"
                                           "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                                           "print(repr(rows[0]))\n"
                                           "for r in rows[1:]: print(' '.join(r))\n");
        // Prints each row's cells joined with spaces, with an empty cell as ''.
        const QString xlsx = QStringLiteral("import openpyxl,sys\n"
                                            "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                            "for r in ws.iter_rows(values_only=True):\n"
                                            "  print(' '.join('' if v is None else v for v in r))\n");
        ProgramFolder f;
        smallLists(f);
        // Commas and quotes in names test the quoting.
        writeFile(f.path(QStringLiteral("firsts.txt")), "Al,Bo\n\"Q\"\n");
        // The same seed and options give the plain text that both readers must reproduce.
        const QStringList common = s({"generate", "-n", "500", "--seed", "9", "--first", "firsts.txt"}) + part;
        const Run text = f.run(common);
        QCOMPARE(text.status, 0);
        const QString out = header.isEmpty() ? QStringLiteral("names.xlsx") : QStringLiteral("names.csv");
        const Run run = f.run(common + format + QStringList{QStringLiteral("-o"), out});
        QCOMPARE(run.status, 0);
        const Run read = python(header.isEmpty() ? xlsx : csv, {f.path(out)});
        QVERIFY2(read.status == 0, read.err.constData());
        // The reader's output must equal the header followed by the text run's bytes.
        QCOMPARE(QString::fromUtf8(read.out), header + QString::fromUtf8(text.out));
    }

    void lineEnds()
    {
        ProgramFolder f;
        smallLists(f);
        const Run lf = f.run(s({"generate", "-n", "20", "--seed", "2"}));
        const Run crlf = f.run(s({"generate", "-n", "20", "--seed", "2", "--crlf"}));
        // --crlf changes nothing but turning each "\n" into "\r\n".
        QCOMPARE(crlf.out, QByteArray(lf.out).replace("\n", "\r\n"));
        // -n 0 writes nothing at all, not even a line end.
        QCOMPARE(f.run(s({"generate", "-n", "0"})).out, QByteArray());
    }

    void stats()
    {
        ProgramFolder f;
        smallLists(f);
        // 1,000 last names from "Doe", "DOE" and "Roe": 2 distinct names, so 998 duplicates.
        const Run run = f.run(s({"generate", "-n", "1000", "--seed", "4", "--stats", "--part", "last"}));
        QCOMPARE(run.status, 0);
        const QString err = QString::fromUtf8(run.err);
        // The first 12 hex digits of the SHA-256 of the list as listed, joined by newlines with
        // none at the end.
        const QByteArray lastFingerprint =
            QCryptographicHash::hash("Doe\nDoe\nRoe", QCryptographicHash::Sha256).toHex().left(12);
        for (const QString &expected :
             {QStringLiteral("names written:   1000\n"), QStringLiteral("distinct names:  2\n"),
              QStringLiteral("duplicates:      998\n"), QStringLiteral("seed:            4\n"),
              QStringLiteral("first names:     not used\n"),
              QStringLiteral("last names:      3 (2 distinct) from built-in list, fingerprint %1\n")
                  .arg(QString::fromLatin1(lastFingerprint))})
            QVERIFY2(err.contains(expected), qPrintable(err));
        // The time line may show any decimal number of seconds.
        QVERIFY(QRegularExpression(QStringLiteral("time: +[0-9.]+ s\n")).match(err).hasMatch());
        // Without a seed the one used is shown, and gives the same names again.
        const Run unseeded = f.run(s({"generate", "-n", "30", "--stats"}));
        // A run without a seed still reports the one it used; running again with that seed gives
        // the same names.
        const QRegularExpressionMatch seed =
            QRegularExpression(QStringLiteral("seed: +([0-9]+)\n")).match(QString::fromUtf8(unseeded.err));
        QVERIFY(seed.hasMatch());
        QCOMPARE(f.run(s({"generate", "-n", "30", "--seed"}) + QStringList{seed.captured(1)}).out, unseeded.out);
    }

    void list_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("names");
        // Both gender lists in proper case and sorted: "Al", "Ann", "Bob", "Cy".
        QTest::newRow("built-in first names") << s({"--first"}) << QStringLiteral("Al\nAnn\nBob\nCy\n");
        QTest::newRow("female") << s({"--first", "--gender", "female"}) << QStringLiteral("Ann\nCy\n");
        // Both case forms of Doe appear, as "Doe" twice: list shows every stored entry.
        QTest::newRow("built-in last names") << s({"--last"}) << QStringLiteral("Doe\nDoe\nRoe\n");
        QTest::newRow("user first names") << s({"--first", "--source", "user"}) << QStringLiteral("Mary Ann\nO'neil\n");
        // The user list has no last names: status 0 and empty output.
        QTest::newRow("user last names") << s({"--last", "--source", "user"}) << QString();
    }
    void list()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, names);
        ProgramFolder f;
        smallLists(f);
        const Run run = f.run(QStringList{QStringLiteral("list")} + arguments);
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out), names);
    }

    // The import stores into the user lists and reports on every file.
    void import()
    {
        ProgramFolder f;
        smallLists(f);
        // The file holds "zed", a blank line, "  spaced", "Ann", another blank line, 60 x's,
        // "'''", a name with one byte outside UTF-8, and a UTF-8 name. Six names are stored.
        writeFile(f.path(QStringLiteral("a.txt")),
                  "zed\r\n\r\n  spaced\nAnn\n\n" + QByteArray(60, 'x') + "\n'''\r\nCaf\xE9\r\nZo\xC3\xAB\n");
        // Ten bytes that the report calls UTF-16LE, holding the single name "Roe".
        writeFile(f.path(QStringLiteral("b.txt")), QByteArray("\xFF\xFER\0o\0e\0\n\0", 10));
        // The missing file sits between the others; status 1, yet the other files are still
        // imported.
        const Run run = f.run(s({"import", "--first", "a.txt", "missing.txt", "--last", "b.txt"}));
        QCOMPARE(run.status, 1); // the missing file
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("a.txt: 6 first names stored, 2 blank lines skipped, 1 apostrophe-only line skipped, "
                                "1 name cut to 50 characters, encoding UTF-8, Windows-1252 in 1 name\n"
                                "b.txt: 1 last name stored, 0 blank lines skipped, 0 apostrophe-only lines skipped, "
                                "0 names cut to 50 characters, encoding UTF-16LE\n"));
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("quillfen: missing.txt: File not found\n"));
        // The names are stored as read, after smallLists' two: leading spaces and case are kept,
        // and the long name is cut to 50 characters.
        QCOMPARE(f.rows(QStringLiteral("user_firstname")),
                 (QStringList{QStringLiteral("mary ann"), QStringLiteral("o'NEIL"), QStringLiteral("zed"),
                              QStringLiteral("  spaced"), QStringLiteral("Ann"), QString(50, QLatin1Char('x')),
                              QStringLiteral("Café"), QStringLiteral("Zoë")}));
        QCOMPARE(f.rows(QStringLiteral("user_lastname")), QStringList{QStringLiteral("Roe")});
        // Importing the same file a second time succeeds with status 0.
        QCOMPARE(f.run(s({"import", "--last", "b.txt"})).status, 0);
    }

    // A database failure: its own message, a non-zero status, and how many
    // names of the file were stored before it.
    void importFailures()
    {
        ProgramFolder f;
        smallLists(f);
        writeFile(f.path(QStringLiteral("a.txt")), "Ann\nBoom\nCy\n");
        // One name refused: the others are still stored.
        execSql(f.databaseFile(),
                QStringLiteral("create trigger no_boom before insert on user_firstname "
                               "when new.firstname = 'Boom' begin select raise(abort, 'no Boom'); end"));
        Run run = f.run(s({"import", "--first", "a.txt"}));
        QCOMPARE(run.status, 1);
        // The error names the file and gives the database's own message.
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("quillfen: a.txt: no Boom\n"));
        // "Ann" and "Cy" are stored; "Boom" is counted as refused.
        QVERIFY2(run.out.startsWith("a.txt: 2 first names stored, 1 name refused, "), run.out.constData());
        // The table gone: the file's import ends at the first name.
        execSql(f.databaseFile(), QStringLiteral("drop table user_lastname"));
        run = f.run(s({"import", "--last", "a.txt"}));
        QCOMPARE(run.status, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("quillfen: a.txt: no such table: user_lastname: '%1'\n").arg(f.databaseFile()));
        // The report says how many names were stored before the failure: none.
        QVERIFY2(run.out.startsWith("a.txt: 0 last names stored before the failure, "), run.out.constData());
        // No database at all.
        QFile::remove(f.databaseFile());
        run = f.run(s({"import", "--last", "a.txt"}));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith("quillfen: a.txt: Could not find file"), run.err.constData());
        QCOMPARE(run.out, QByteArray("a.txt: 0 last names stored before the failure\n"));
    }

    // Killed at any moment, an import leaves a sound database that holds
    // the file's names in whole batches of 100,000.
    void killedImport()
    {
        ProgramFolder f;
        QByteArray bytes;
        // Three million lines, "Name0" to "Name2999999", in file order.
        for (int i = 0; i < 3000000; ++i)
            bytes += "Name" + QByteArray::number(i) + '\n';
        writeFile(f.path(QStringLiteral("names.txt")), bytes);
        bool stored = false;
        // Each round starts with a new database and kills the import at a different delay after
        // the file first grows.
        for (const int delay : {0, 20, 70, 150}) {
            f.makeDatabase();
            const qint64 before = QFileInfo(f.databaseFile()).size();
            QProcess process;
            f.start(process, s({"import", "--last", "names.txt"}));
            // The first commit has begun: a batch reaches the file only then.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(f.databaseFile()).size() > before, 60000);
            QTest::qWait(delay);
            process.kill();
            // kill cannot be caught, so nothing of the program's own runs after it.
            QVERIFY(process.waitForFinished(20000));

            DbConnection db;
            db.open(f.databaseFile());
            DbRecordSet check;
            // SQLite's integrity check returns the single row "ok" for a sound database.
            check.open("pragma integrity_check", db);
            QCOMPARE(check.field("integrity_check"), QStringLiteral("ok"));
            check.close();
            DbRecordSet rows;
            rows.open("select lastname from user_lastname order by rowid", db);
            qint64 count = 0;
            for (; !rows.eof(); rows.moveNext(), ++count)
                QCOMPARE(rows.field("lastname"), QStringLiteral("Name%1").arg(count)); // in file order
            // The count must be a whole multiple of 100,000, including 0.
            QVERIFY2(count % 100000 == 0, qPrintable(QString::number(count)));
            stored = stored || count > 0;
        }
        // At least one round must have stored names, so the check covered a kill after a commit.
        QVERIFY(stored); // not only kills before the first commit ended
    }

    // Stopped half way, a run leaves no half file behind and an earlier
    // file as it was.
    void interrupted()
    {
        ProgramFolder f;
        f.copyShippedDatabase();
        // An earlier output file that the interrupted run must leave untouched.
        writeFile(f.path(QStringLiteral("out.txt")), "old\n");
        const QDir folder(f.folder());
        // Two runs: two billion text lines over out.txt, and a workbook of 1,048,576 rows to
        // out.xlsx.
        for (const QStringList &arguments : {s({"generate", "-n", "2000000000", "-o", "out.txt"}),
                                             s({"generate", "-n", "1048576", "--format", "xlsx", "-o", "out.xlsx"})}) {
            QProcess process;
            process.setWorkingDirectory(f.folder());
            process.start(f.program, arguments);
            QVERIFY(process.waitForStarted());
            // The workbook run is signalled only once its hidden temporary file appears, so the
            // signal comes mid-write; the text run gets one second.
            if (arguments.contains(QStringLiteral("xlsx")))
                QTRY_VERIFY_WITH_TIMEOUT(
                    !folder.entryList({QStringLiteral(".out.xlsx.*")}, QDir::Files | QDir::Hidden).isEmpty(), 20000);
            else
                QTest::qWait(1000);
            // terminate sends SIGTERM; CrashExit means the signal ended the program rather than a
            // normal exit.
            process.terminate();
            QVERIFY(process.waitForFinished(20000));
            QCOMPARE(process.exitStatus(), QProcess::CrashExit); // ended by the signal
        }
        // Afterwards only out.txt matches "*out*": no temporary files and no out.xlsx remain.
        QCOMPARE(folder.entryList({QStringLiteral("*out*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("out.txt")});
        QCOMPARE(readFile(f.path(QStringLiteral("out.txt"))), QByteArray("old\n"));
    }

    void failures()
    {
        ProgramFolder f;
        // No names.db: the database's own message, status 1.
        Run run = f.run(s({"generate", "-n", "3"}));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith("quillfen: ") && run.err.contains("names.db"), run.err.constData());
        // Name files stand in for both lists: no database is needed.
        writeFile(f.path(QStringLiteral("a.txt")), "ann\n");
        writeFile(f.path(QStringLiteral("b.txt")), "roe\n");
        // Files for both lists need no database: "ann" and "roe" give "Ann Roe" twice.
        run = f.run(s({"generate", "-n", "2", "--first", "a.txt", "--last", "b.txt"}));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("Ann Roe\nAnn Roe\n"));
        run = f.run(s({"generate", "--first", "missing.txt", "--last", "b.txt"}));
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains("missing.txt"));
        // A database without the Census figures cannot weigh its names.
        smallLists(f);
        // smallLists stores no Census figures, so a weighted draw fails with status 1, not a usage
        // error.
        run = f.run(s({"generate", "--weighted"}));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith("quillfen: names.db holds no Census figures for weighted draws"),
                 run.err.constData());
        // A folder that does not exist.
        run = f.run(s({"generate", "--first", "a.txt", "--last", "b.txt", "-o", "no/such/out.txt"}));
        QCOMPARE(run.status, 1);
        run =
            f.run(s({"generate", "--first", "a.txt", "--last", "b.txt", "--format", "xlsx", "-o", "no/such/out.xlsx"}));
        QCOMPARE(run.status, 1);
        // More rows than a workbook holds: refused before anything is drawn.
        run = f.run(s(
            {"generate", "--first", "a.txt", "--last", "b.txt", "-n", "1048577", "--format", "xlsx", "-o", "x.xlsx"}));
        QCOMPARE(run.status, 2);
        QVERIFY(!QFile::exists(f.path(QStringLiteral("x.xlsx"))));
        QCOMPARE(QDir(f.folder()).entryList({QStringLiteral(".x.xlsx.*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // The format follows the output file's extension when --format is not given.
    void formatFromExtension_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QByteArray>("start");
        // The spaces are replaced with commas, giving "first,last\r\nAnn,Roe\r\n".
        QTest::newRow("csv") << QStringLiteral("names.csv")
                             << QByteArray("first,last\r\nAnn Roe\r\n").replace(' ', ',');
        // A workbook is a zip archive, so it starts with "PK"; the upper-case extension still
        // selects it.
        QTest::newRow("xlsx, upper case") << QStringLiteral("names.XLSX") << QByteArray("PK");
        QTest::newRow("txt") << QStringLiteral("names.txt") << QByteArray("Ann Roe\n");
        // An unknown extension falls back to text.
        QTest::newRow("other extension") << QStringLiteral("names.list") << QByteArray("Ann Roe\n");
        // ".csv" alone is a dot file with no extension, so the output is text.
        QTest::newRow("dot file") << QStringLiteral(".csv") << QByteArray("Ann Roe\n");
    }
    void formatFromExtension()
    {
        QFETCH(QString, output);
        QFETCH(QByteArray, start);
        ProgramFolder f;
        writeFile(f.path(QStringLiteral("a.txt")), "ann\n");
        writeFile(f.path(QStringLiteral("b.txt")), "roe\n");
        const Run run =
            f.run(s({"generate", "-n", "1", "--first", "a.txt", "--last", "b.txt", "-o"}) + QStringList{output});
        QCOMPARE(run.status, 0);
        QVERIFY2(readFile(f.path(output)).startsWith(start), readFile(f.path(output)).left(40).constData());
    }

    // "-" reads standard input for a name file, and writes standard output for -o.
    void standardStreams()
    {
        ProgramFolder f;
        smallLists(f);
        writeFile(f.path(QStringLiteral("b.txt")), "roe\n");
        QProcess process;
        // "-" reads the first names from standard input and writes the names to standard output.
        f.start(process, s({"generate", "-n", "3", "--first", "-", "--last", "b.txt", "-o", "-"}));
        // "zed" with a CR LF becomes "Zed".
        process.write("zed\r\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("Zed Roe\nZed Roe\nZed Roe\n"));
        // No file named "-" is created.
        QVERIFY(!QFile::exists(f.path(QStringLiteral("-"))));

        QProcess import;
        // An import from standard input is reported as "standard input"; the last line, which has
        // no newline, is still stored.
        f.start(import, s({"import", "--last", "-"}));
        import.write("Poe\n\nLee");
        import.closeWriteChannel();
        QVERIFY(import.waitForFinished(60000));
        QCOMPARE(import.exitCode(), 0);
        QCOMPARE(import.readAllStandardOutput(),
                 QByteArray("standard input: 2 last names stored, 1 blank line skipped, 0 apostrophe-only lines "
                            "skipped, 0 names cut to 50 characters, encoding UTF-8\n"));
        QCOMPARE(f.rows(QStringLiteral("user_lastname")), s({"Poe", "Lee"}));
    }

    // A list with no names cannot make names: refused, nothing written.
    void emptyLists_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        // The user list has no last names, so a full-name run is refused.
        QTest::newRow("user list without last names")
            << s({"--source", "user"})
            << "quillfen: The last-name list (user list) has no names; nothing was written.\n";
        // With --unique, the empty list is still reported as an empty list.
        QTest::newRow("unique, user list")
            << s({"--source", "user", "--unique"})
            << "quillfen: The last-name list (user list) has no names; nothing was written.\n";
        // An empty file is named in the message in place of "user list".
        QTest::newRow("empty file") << s({"--first", "empty.txt"})
                                    << "quillfen: The first-name list (empty.txt) has no names; nothing was written.\n";
        // blank.txt holds only line ends and an apostrophe-only line, so no names remain.
        QTest::newRow("blank lines and apostrophes")
            << s({"--last", "blank.txt", "--part", "last"})
            << "quillfen: The last-name list (blank.txt) has no names; nothing "
               "was written.\n";
        // With a middle initial, the empty last-name list is still the error reported.
        QTest::newRow("middle initial") << s(
            {"--source", "user", "--middle",
             "initial"}) << "quillfen: The last-name list (user list) has no names; nothing was written.\n";
    }
    void emptyLists()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        ProgramFolder f;
        smallLists(f);
        writeFile(f.path(QStringLiteral("empty.txt")), QByteArray());
        writeFile(f.path(QStringLiteral("blank.txt")), "\r\n\n''\n");
        // The old output file must survive the refusal.
        writeFile(f.path(QStringLiteral("out.txt")), "old\n");
        Run run = f.run(s({"generate", "-n", "5", "-o", "out.txt"}) + arguments);
        QCOMPARE(run.status, 1);
        QCOMPARE(QString::fromUtf8(run.err), err);
        QCOMPARE(readFile(f.path(QStringLiteral("out.txt"))), QByteArray("old\n"));
        // Without -o, the refusal writes nothing to standard output.
        run = f.run(s({"generate", "-n", "5"}) + arguments);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
    }

    // File names are bytes: one that is not UTF-8 is read, and shown escaped.
    void namesNotUtf8()
    {
        ProgramFolder f;
        smallLists(f);
        QDir(f.folder()).mkdir(QStringLiteral("files"));
        // The name is built from bytes that are not UTF-8 and created with POSIX open, so no text
        // conversion touches it.
        const QByteArray name = QFile::encodeName(f.path(QStringLiteral("files"))) + "/\xFF\xFE.txt";
        const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(descriptor >= 0);
        QCOMPARE(::write(descriptor, "xy\n", 3), ssize_t(3));
        ::close(descriptor);
        writeFile(f.path(QStringLiteral("b.txt")), "roe\n");

        // printf in the shell turns the octal escapes into raw bytes, so the argument reaches the
        // program as bytes.
        Run run = f.shell(
            QStringLiteral("exec \"$0\" generate -n 1 --first \"$(printf 'files/\\377\\376.txt')\" --last b.txt"));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("Xy Roe\n"));
        run = f.shell(
            QStringLiteral("exec \"$0\" generate --first \"$(printf 'files/\\377\\375\\033.txt')\" --last b.txt"));
        QCOMPARE(run.status, 1);
        // Each byte outside UTF-8, and the escape control character, is shown as \xNN.
        QCOMPARE(run.err, QByteArray("quillfen: No such file or directory: 'files/\\xff\\xfd\\x1b.txt'\n"));
        run = f.shell(QStringLiteral("exec \"$0\" import --last \"$(printf 'files/\\377\\376.txt')\""));
        QCOMPARE(run.status, 0);
        // The report shows the file name escaped; the name inside is stored as read, "xy".
        QVERIFY2(run.out.startsWith("files/\\xff\\xfe.txt: 1 last name stored, "), run.out.constData());
        QCOMPARE(f.rows(QStringLiteral("user_lastname")), s({"xy"}));
        // A name that does not exist gives "File not found" and status 1.
        run = f.shell(QStringLiteral("exec \"$0\" import --last \"$(printf 'files/\\377.txt')\""));
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QByteArray("quillfen: files/\\xff.txt: File not found\n"));
    }

    // A line of any length is cut as a short one is, in little memory.
    void hugeLine()
    {
#if defined(__SANITIZE_ADDRESS__)
        // Skipped under the address sanitizer, which needs more address space than the limit below
        // allows.
        QSKIP("The address sanitizer reserves more memory than the limit allows");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("The address sanitizer reserves more memory than the limit allows");
#endif
#endif
        ProgramFolder f;
        smallLists(f);
        // A line of 20 << 20 = 20,971,520 x's, then "After".
        writeFile(f.path(QStringLiteral("big.txt")), QByteArray(20 << 20, 'x') + "\nAfter\n");
        writeFile(f.path(QStringLiteral("b.txt")), "roe\n");
        // ulimit -v limits the program's address space to 200,000 KiB, about a tenth of what a few
        // copies of the line would need.
        Run run =
            f.shell(QStringLiteral("ulimit -v 200000 && exec \"$0\" generate -n 40 --part first --first big.txt"));
        QCOMPARE(run.status, 0);
        QSet<QByteArray> names;
        for (const QByteArray &line : run.out.split('\n'))
            names.insert(line);
        // The long line cut to 50 characters and proper-cased, "After", and the empty piece after
        // the last newline.
        QCOMPARE(names, (QSet<QByteArray>{"X" + QByteArray(49, 'x'), "After", QByteArray()}));
        run = f.shell(QStringLiteral("ulimit -v 200000 && exec \"$0\" import --first big.txt"));
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains("2 first names stored, 0 blank lines skipped, 0 apostrophe-only lines skipped, "
                                  "1 name cut to 50 characters"),
                 run.out.constData());
        // mid(2) skips smallLists' two user first names.
        QCOMPARE(f.rows(QStringLiteral("user_firstname")).mid(2),
                 (QStringList{QString(50, QLatin1Char('x')), QStringLiteral("After")}));
    }

    // Without a display and without arguments: one line that says so, not a crash.
    void noDisplay()
    {
        ProgramFolder f;
        smallLists(f);
        // No arguments at all: the program would show its window, but there is no display.
        const Run run = f.run({});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
        // Exactly one line on standard error, and nothing on standard output.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.startsWith("quillfen: no display found") && run.err.contains("quillfen --help"),
                 run.err.constData());
    }

    // The progress line on a terminal never gets into the names: it is not
    // drawn when they go to the same terminal, and cleared at the end when
    // they go elsewhere.
    void progressLine()
    {
        ProgramFolder f;
        writeFile(f.path(QStringLiteral("a.txt")), "ann\n");
        writeFile(f.path(QStringLiteral("b.txt")), "roe\n");
        // The names are read slowly, so that the run takes over a second.
        const QString script = QStringLiteral("import os,pty,subprocess,sys,time\n"
                                              "m,s=pty.openpty()\n"
                                              "shared=sys.argv[1]=='shared'\n"
                                              "p=subprocess.Popen(sys.argv[2:],stdout=s if shared else "
                                              "subprocess.PIPE,stderr=s,stdin=subprocess.DEVNULL)\n"
                                              "os.close(s)\n"
                                              "names=[]\n"
                                              "def read(f):\n"
                                              "  try: return os.read(f,4096)\n"
                                              "  except OSError: return b''\n"
                                              "while True:\n"
                                              "  d=read(m if shared else p.stdout.fileno())\n"
                                              "  if not d: break\n"
                                              "  names.append(d); time.sleep(0.003)\n"
                                              "p.wait()\n"
                                              "terminal=[]\n"
                                              "while not shared:\n"
                                              "  d=read(m)\n"
                                              "  if not d: break\n"
                                              "  terminal.append(d)\n"
                                              "sys.stdout.buffer.write(b''.join(names if shared else terminal))\n"
                                              "sys.exit(p.returncode)\n");
        const QStringList command =
            QStringList{f.program} + s({"generate", "-n", "300000", "--first"})
            + QStringList{f.path(QStringLiteral("a.txt")), QStringLiteral("--last"), f.path(QStringLiteral("b.txt"))};
        const Run shared = python(script, QStringList{QStringLiteral("shared")} + command);
        QVERIFY2(shared.status == 0, shared.err.constData());
        // The terminal turns each "\n" into "\r\n"; the output must be exactly the names, so no
        // progress text appeared.
        QVERIFY(shared.out == QByteArray("Ann Roe\r\n").repeated(300000));
        const Run apart = python(script, QStringList{QStringLiteral("apart")} + command);
        QCOMPARE(apart.status, 0);
        // On its own terminal the progress line starts with a carriage return and ends with "\r"
        // and ESC [K, which erases the line.
        QVERIFY2(apart.out.startsWith("\rquillfen: ") && apart.out.endsWith("\r\x1b[K"), apart.out.constData());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
