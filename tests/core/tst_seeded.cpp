// Seeded drawing, the unique sampler, the draw pools and the writers.

#include "generator/censusweights.h"
#include "generator/drawpool.h"
#include "platform/failure.h"
#include "namestore/listreader.h"
#include "export/namewriter.h"
#include "generator/seededgenerator.h"
#include "generator/weighteddraw.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <numeric>
#include <unordered_set>
#include <vector>

using namespace quillfen;

namespace {

DrawPool pool(const QStringList &shown)
{
    return DrawPool::fromShown(shown);
}

QStringList texts(const DrawPool &p)
{
    QStringList out;
    for (std::int32_t i = 0; i < p.size(); ++i)
        out << QString::fromUtf8(p.at(i).data(), qsizetype(p.at(i).size()));
    return out;
}

// Pearson's statistic of observed counts against a uniform expectation.
double chiSquare(const std::vector<int> &counts)
{
    double total = 0;
    for (int c : counts)
        total += c;
    const double expected = total / double(counts.size());
    double sum = 0;
    for (int c : counts)
        sum += (c - expected) * (c - expected) / expected;
    return sum;
}

} // namespace

class TestSeeded : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The raw sequence and the reals taken from it are part of the seed
    // promise: these values never change.
    void sequenceNeverDrifts()
    {
        SeededRandom zero(0);
        QCOMPARE(zero.next64(), Q_UINT64_C(11091344671253066420));
        QCOMPARE(zero.next64(), Q_UINT64_C(13793997310169335082));
        SeededRandom seven(7);
        QVERIFY(seven.nextUniform() == 0.7005764821796896); // exact, not fuzzy
        QCOMPARE(seven.randomIndex(88799), 24753);
        // RandomIndex of an empty list is 1 and still takes its draw.
        SeededRandom a(9);
        SeededRandom b(9);
        QCOMPARE(a.randomIndex(0), 1);
        b.next64();
        QCOMPARE(a.next64(), b.next64());
    }

    void poolsAreOrderedByBytes()
    {
        const DrawPool p = pool({QStringLiteral("Zoë"), QStringLiteral("Mary Ann"), QStringLiteral("Élodie"),
                                 QStringLiteral("Zoe"), QStringLiteral("Maryann"), QStringLiteral("Abe")});
        // Proper case after the spaces go: Mary Ann and Maryann are one text.
        QCOMPARE(texts(p), (QStringList{QStringLiteral("Abe"), QStringLiteral("Maryann"), QStringLiteral("Maryann"),
                                        QStringLiteral("Zoe"), QStringLiteral("Zoë"), QStringLiteral("Élodie")}));
        QCOMPARE(p.distinctCount(), 5);
        QCOMPARE(p.distinctOf(2), 1);
        QCOMPARE(p.distinctOf(5), 4);
        QCOMPARE(p.fingerprint(),
                 QString::fromLatin1(
                     QCryptographicHash::hash(QStringLiteral("Abe\nMaryann\nMaryann\nZoe\nZoë\nÉlodie").toUtf8(),
                                              QCryptographicHash::Sha256)
                         .toHex()
                         .left(12)));
        QCOMPARE(pool({}).fingerprint(), QStringLiteral("e3b0c44298fc"));
    }

    // Draws without replacement: each number once, whichever way is taken.
    // A large pool (sorted by radix on its first bytes) is ordered as the
    // plain byte order has it: entries alike in their first eight bytes or
    // more, shorter ones, the empty entry, NULs, bytes above 0x7F.
    void largePoolsAreOrderedByBytes()
    {
        const std::string pieces[] = {
            "", "a", "ab", std::string("a\0", 2), "Abernathy", "Abernathie", "\xC3\xA9", "\xFF", "zz", "Abernath"};
        SeededRandom random(11);
        std::vector<std::string> entries;
        DrawPool p;
        for (int i = 0; i < 20000; ++i) {
            std::string entry;
            for (int k = random.randomIndex(4); k > 0; --k)
                entry += pieces[size_t(random.randomIndex(10) - 1)];
            entries.push_back(entry);
            p.addDrawn(entry);
        }
        p.finish();
        std::sort(entries.begin(), entries.end());
        QCOMPARE(p.size(), 20000);
        for (std::int32_t i = 0; i < p.size(); ++i)
            QVERIFY2(p.at(i) == entries[size_t(i)], qPrintable(QString::number(i)));
        const std::int32_t distinct = std::int32_t(std::unique(entries.begin(), entries.end()) - entries.begin());
        QCOMPARE(p.distinctCount(), distinct);
        for (std::int32_t i = 0; i < distinct; ++i)
            QVERIFY(p.distinctAt(i) == entries[size_t(i)]);
    }

    void samplerDrawsEachOnce_data()
    {
        QTest::addColumn<quint64>("space");
        QTest::addColumn<quint64>("draws");
        QTest::newRow("one") << quint64(1) << quint64(1);
        QTest::newRow("seven, all") << quint64(7) << quint64(7);
        QTest::newRow("shuffle limit, all")
            << quint64(UniqueSampler::kShuffleLimit) << quint64(UniqueSampler::kShuffleLimit);
        QTest::newRow("just past the limit, all")
            << quint64(UniqueSampler::kShuffleLimit + 1) << quint64(UniqueSampler::kShuffleLimit + 1);
        QTest::newRow("odd width, all") << quint64(5000011) << quint64(5000011);
        QTest::newRow("huge, some") << quint64(1) << quint64(0); // replaced below
    }
    void samplerDrawsEachOnce()
    {
        QFETCH(quint64, space);
        QFETCH(quint64, draws);
        if (draws == 0) {
            space = (quint64(1) << 61) + 12345;
            draws = 200000;
        }
        SeededRandom random(1);
        UniqueSampler sampler(space, random);
        if (space <= 100000000) {
            std::vector<bool> seen(size_t(space), false);
            for (quint64 i = 0; i < draws; ++i) {
                const quint64 x = sampler.next();
                QVERIFY(x < space);
                QVERIFY(!seen[size_t(x)]);
                seen[size_t(x)] = true;
            }
        } else {
            std::vector<quint64> drawn;
            for (quint64 i = 0; i < draws; ++i) {
                drawn.push_back(sampler.next());
                QVERIFY(drawn.back() < space);
            }
            std::sort(drawn.begin(), drawn.end());
            QVERIFY(std::adjacent_find(drawn.begin(), drawn.end()) == drawn.end());
        }
    }

    // Every name equally likely: the first two of six over many seeds, and
    // the first of a space past the shuffle limit, in buckets.
    void samplerIsUniform()
    {
        std::vector<int> pairs(36, 0);
        for (quint64 seed = 0; seed < 36000; ++seed) {
            SeededRandom random(seed);
            UniqueSampler sampler(6, random);
            const quint64 a = sampler.next();
            const quint64 b = sampler.next();
            QVERIFY(a != b);
            ++pairs[size_t(a * 6 + b)];
        }
        std::vector<int> ordered;
        for (size_t i = 0; i < 36; ++i) {
            if (i / 6 != i % 6)
                ordered.push_back(pairs[i]);
        }
        QVERIFY2(chiSquare(ordered) < 63.7, "30 ordered pairs, p = 0.0001"); // 29 degrees of freedom

        const quint64 space = UniqueSampler::kShuffleLimit * 3 + 7;
        std::vector<int> buckets(20, 0);
        for (quint64 seed = 0; seed < 20000; ++seed) {
            SeededRandom random(seed);
            UniqueSampler sampler(space, random);
            ++buckets[size_t(sampler.next() * 20 / space)];
            ++buckets[size_t(sampler.next() * 20 / space)];
        }
        QVERIFY2(chiSquare(buckets) < 43.8, "20 buckets, p = 0.0001");
    }

    // The seeded draw is the window's: last name first, two draws a name, an
    // empty list keeping its part empty.
    void drawOrder()
    {
        const DrawPool first = pool({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")});
        const DrawPool last = pool({QStringLiteral("Doe"), QStringLiteral("Roe")});
        SeededRandom random(5);
        SeededRandom check(5);
        int names = 0;
        drawNames(random, first, last, 100, [&](std::string_view f, std::string_view l, std::int32_t, std::int32_t) {
            const std::int32_t k = check.randomIndex(2);
            const std::int32_t j = check.randomIndex(3);
            QCOMPARE(l, last.at(k - 1));
            QCOMPARE(f, first.at(j - 1));
            ++names;
        });
        QCOMPARE(names, 100);
        drawNames(random, first, DrawPool(), 10,
                  [&](std::string_view f, std::string_view l, std::int32_t, std::int32_t) {
                      QVERIFY(!f.empty());
                      QVERIFY(l.empty());
                  });
    }

    void writers_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("part");
        QTest::addColumn<QByteArray>("expected");
        const auto full = int(NamePart::FirstAndLast);
        const auto first = int(NamePart::FirstOnly);
        const auto last = int(NamePart::LastOnly);
        QTest::newRow("text") << "txt" << full << QByteArray("Ann Doe\nAl,bo \"q\"\n Roe\n");
        QTest::newRow("text, CR LF") << "crlf" << full << QByteArray("Ann Doe\r\nAl,bo \"q\"\r\n Roe\r\n");
        QTest::newRow("text, first") << "txt" << first << QByteArray("Ann\nAl,bo\n\n");
        QTest::newRow("csv") << "csv" << full
                             << QByteArray("first,last\r\nAnn,Doe\r\n\"Al,bo\",\"\"\"q\"\"\"\r\n,Roe\r\n");
        QTest::newRow("csv, first") << "csv" << first << QByteArray("first\r\nAnn\r\n\"Al,bo\"\r\n\"\"\r\n");
        QTest::newRow("csv, last") << "csv" << last << QByteArray("last\r\nDoe\r\n\"\"\"q\"\"\"\r\nRoe\r\n");
    }
    void writers()
    {
        QFETCH(QString, format);
        QFETCH(int, part);
        QFETCH(QByteArray, expected);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        auto writer = format == QLatin1String("csv")
                          ? makeCsvWriter(buffer, NamePart(part))
                          : makeTextWriter(buffer, NamePart(part), format == QLatin1String("crlf"));
        writer->write("Ann", "Doe");
        writer->write("Al,bo", "\"q\"");
        writer->write(std::string_view(), "Roe"); // an empty part with no storage
        writer->finish();
        QCOMPARE(buffer.data(), expected);
    }

    // The alias table gives each index its share (each column's split is
    // rounded down to 2^-32), whatever the mix of light, heavy and zero
    // weights, and draws them so.
    void aliasTable()
    {
        const std::vector<std::uint64_t> weights{5, 0, 1, 1000, 3, 3, 70, 1};
        const AliasTable table(weights);
        double sum = 0;
        for (std::uint64_t w : weights)
            sum += double(w);
        for (std::int32_t i = 0; i < table.size(); ++i)
            QVERIFY2(std::abs(table.probability(i) - double(weights[size_t(i)]) / sum) < 1e-9,
                     qPrintable(QString::number(i)));
        SeededRandom random(3);
        std::vector<int> counts(weights.size(), 0);
        for (int i = 0; i < 1083000; ++i)
            ++counts[size_t(table.draw(random))];
        QCOMPARE(counts[1], 0);
        // Pearson against the weights, zero left out: 6 degrees of freedom.
        double chi = 0;
        for (size_t i = 0; i < weights.size(); ++i) {
            if (weights[i] == 0)
                continue;
            const double expected = 1083000.0 * double(weights[i]) / sum;
            chi += (counts[i] - expected) * (counts[i] - expected) / expected;
        }
        QVERIFY2(chi < 27.9, "p = 0.0001");
        // Part of the seed promise: the table and its draws never change.
        const AliasTable even({1, 2, 3, 4, 5, 6, 7, 8});
        SeededRandom pinned(7);
        QStringList drawn;
        for (int i = 0; i < 12; ++i)
            drawn << QString::number(even.draw(pinned));
        QCOMPARE(drawn.join(QLatin1Char(',')), QStringLiteral("5,2,5,6,6,5,6,6,3,1,4,5"));
        QCOMPARE(AliasTable(std::vector<std::uint64_t>()).size(), 0);
        QVERIFY_THROWS_EXCEPTION(Failure, AliasTable(std::vector<std::uint64_t>{0, 0}));
    }

    // Listed names weigh their percentage, the 0.000 tail shares what the
    // cumulative figure leaves, "both" weighs the mean of the two lists, and
    // a name without a figure weighs as the lightest one.
    void censusWeightRules()
    {
        CensusFigures last;
        last.add("Smith", 1006, 1006);
        last.add("Aab", 0, 1050);
        last.add("Aac", 0, 1100);
        QCOMPARE(last.tailCount(), 2);
        QCOMPARE(last.tailMass(), 94u);
        // Aab, Aac, Smith (1006 x 2 tail names); Zed, added by hand, as the tail.
        QCOMPARE(censusWeights(pool({QStringLiteral("Smith"), QStringLiteral("Aab"), QStringLiteral("aac"),
                                     QStringLiteral("Zed")}),
                               last),
                 (std::vector<std::uint64_t>{94, 94, 2012, 94}));
        CensusFigures male;
        male.add("Al", 300, 300);
        male.add("Cy", 100, 400);
        CensusFigures female;
        female.add("Ann", 500, 500);
        female.add("Cy", 200, 700);
        const DrawPool both =
            pool({QStringLiteral("Al"), QStringLiteral("Ann"), QStringLiteral("Cy"), QStringLiteral("Zed")});
        QCOMPARE(censusWeights(both, male, &female), (std::vector<std::uint64_t>{300, 500, 300, 300}));
        QCOMPARE(censusWeights(both, female), (std::vector<std::uint64_t>{200, 500, 200, 200}));
        QVERIFY_THROWS_EXCEPTION(Failure, censusWeights(pool({QStringLiteral("Zed")}), male));
    }

    // The shipped figures: every built-in name has one, matched by its
    // drawn text, and every weight is positive, the tail's included.
    void shippedFigures()
    {
        const QString db = QStringLiteral(QUILLFEN_SHIPPED_DB);
        const CensusLists lists = readCensusFigures(db, QString());
        const CensusFigures &last = lists.last;
        QCOMPARE(last.tailCount(), 69960);
        QCOMPARE(last.tailMass(), 10893u); // 90.483 - 79.590
        QCOMPARE(last.weight("Smith"), 1006u * 69960u);
        QCOMPARE(last.weight("Aalderink"), 10893u);
        // A name added by hand weighs as one of the tail.
        QCOMPARE(last.weight("Nosuchname"), 10893u);
        const CensusFigures &male = lists.male;
        const CensusFigures &female = lists.female;
        QCOMPARE(male.weight("Nosuchname"), 0u);
        QCOMPARE(male.weight("James"), 3318u);
        QVERIFY(female.weight("James") > 0);
        // Names of both lists: the mean of the two shares.
        const DrawPool first = pool({QStringLiteral("James"), QStringLiteral("Mary"), QStringLiteral("Linda")});
        const std::vector<std::uint64_t> w = censusWeights(first, male, &female);
        QCOMPARE(w[0], male.weight("James") + female.weight("James"));
        QCOMPARE(w[2], male.weight("Mary") + 2629u);

        // The shipped lists themselves: every name matched to its figure (the
        // weights add up to the Census totals), the tail's names all drawable.
        DrawPool lastNames;
        readStoredNames(db, NameSource::BuiltIn, ImportKind::LastNames,
                        [&](std::string_view name) { lastNames.addStored(name); });
        lastNames.finish();
        const std::vector<std::uint64_t> lastWeights = censusWeights(lastNames, last);
        QCOMPARE(lastWeights.size(), size_t(88799));
        QCOMPARE(std::accumulate(lastWeights.begin(), lastWeights.end(), std::uint64_t(0)),
                 std::uint64_t(90483) * 69960);
        QCOMPARE(std::count(lastWeights.begin(), lastWeights.end(), std::uint64_t(10893)), 69960);
        const AliasTable lastTable(lastWeights);
        std::int32_t smith = 0;
        while (lastNames.distinctAt(smith) != "Smith")
            ++smith;
        QVERIFY(std::abs(lastTable.probability(smith) - 1.006 / 90.483) < 1e-9);
        const DrawPool firstNames =
            DrawPool::fromShown(readShownList(db, NameSource::BuiltIn, Gender::Both, ImportKind::FirstNames));
        const std::vector<std::uint64_t> firstWeights = censusWeights(firstNames, male, &female);
        // The listed percentages of both lists (90.052 and 89.940 %).
        QCOMPARE(std::accumulate(firstWeights.begin(), firstWeights.end(), std::uint64_t(0)),
                 std::uint64_t(90052 + 89940));

        // A database without figures (a per-user copy made before them) reads
        // them from the fallback; without either, a message.
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.db"));
        sqlite3 *raw = nullptr;
        sqlite3_open(QFile::encodeName(old).constData(), &raw);
        sqlite3_exec(raw, "create table t (x)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        QCOMPARE(readCensusFigures(old, db).last.tailCount(), 69960);
        QVERIFY_THROWS_EXCEPTION(Failure, readCensusFigures(old, QString()));
    }

    // A names.db that holds the figures but cannot be read says why, as the
    // engine says it and naming the file, instead of passing for one without
    // figures (and quietly reading the fallback's).
    void unreadableFigures_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("message");
        QTest::newRow("locked by another connection") << true << QStringLiteral("database is locked");
        QTest::newRow("not a database") << false << QStringLiteral("file is not a database");
    }

    void unreadableFigures()
    {
        QFETCH(bool, locked);
        QFETCH(QString, message);
        const QString shipped = QStringLiteral(QUILLFEN_SHIPPED_DB);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("names.db"));
        sqlite3 *other = nullptr;
        if (locked) {
            QVERIFY(QFile::copy(shipped, file));
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            QCOMPARE(damaged.write(QByteArray(8192, 'x')), qint64(8192));
            QVERIFY(damaged.flush());
        }
        QString thrown;
        try {
            readCensusFigures(file, shipped);
        } catch (const Failure &failure) {
            thrown = failure.description();
        }
        if (other) {
            sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            // Unlocked, the same file reads.
            QCOMPARE(readCensusFigures(file, QString()).last.tailCount(), 69960);
        }
        QCOMPARE(thrown, QStringLiteral("%1: '%2'").arg(message, file));
    }

    // Middle names: never the first name; initials; what --unique can make;
    // a unique run that stalls stops.
    void middleNames()
    {
        std::string buffer;
        QCOMPARE(middleInitial("\xC3\x9Cmit", buffer), std::string_view("\xC3\x9C."));
        QCOMPARE(middleInitial("Mary", buffer), std::string_view("M."));
        const DrawPool first = pool({QStringLiteral("Ann"), QStringLiteral("Al"), QStringLiteral("Bob")});
        const DrawPool last = pool({QStringLiteral("Doe"), QStringLiteral("Roe")});
        QCOMPARE(possibleNamesWithMiddle(first, last, NamePart::FirstAndLast, MiddleName::Name), 12u);
        // Al and Ann have A and B from the others, Bob only A.
        QCOMPARE(possibleNamesWithMiddle(first, last, NamePart::FirstAndLast, MiddleName::Initial), 10u);
        QCOMPARE(possibleNamesWithMiddle(first, last, NamePart::FirstOnly, MiddleName::Name), 3u);

        for (const MiddleName middle : {MiddleName::Name, MiddleName::Initial}) {
            SeededRandom random(4);
            QSet<QString> seen;
            const std::uint64_t made = drawNamesWithMiddle(
                random, PartDraw(first), PartDraw(last), NamePart::FirstAndLast, middle, 50, true,
                [&](std::string_view f, std::string_view m, std::string_view l, std::uint64_t) {
                    if (middle == MiddleName::Name)
                        QVERIFY(f != m);
                    else
                        QCOMPARE(m.size(), 2u);
                    seen.insert(QString::fromUtf8(f.data(), qsizetype(f.size())) + QLatin1Char(' ')
                                + QString::fromUtf8(m.data(), qsizetype(m.size())) + QLatin1Char(' ')
                                + QString::fromUtf8(l.data(), qsizetype(l.size())));
                });
            // Asked for more than there are: every one of them, then a stop.
            QCOMPARE(made, middle == MiddleName::Name ? 12u : 10u);
            QCOMPARE(std::uint64_t(seen.size()), made);
        }

        // Written: "First M. Last"; csv gives the middle a column of its own.
        QBuffer text;
        QBuffer csv;
        text.open(QIODevice::WriteOnly);
        csv.open(QIODevice::WriteOnly);
        auto textWriter = makeTextWriter(text, NamePart::FirstAndLast, false);
        auto csvWriter = makeCsvWriter(csv, NamePart::FirstAndLast, true);
        for (NameWriter *writer : {textWriter.get(), csvWriter.get()}) {
            writer->writeWithMiddle("Ann", "B.", "Doe");
            writer->writeWithMiddle("Al,x", "Bob", "Roe");
            writer->finish();
        }
        QCOMPARE(text.data(), QByteArray("Ann B. Doe\nAl,x Bob Roe\n"));
        QCOMPARE(csv.data(), QByteArray("first,middle,last\r\nAnn,B.,Doe\r\n\"Al,x\",Bob,Roe\r\n"));
    }

    // A unique run makes the names, and stops where, the plain loop over a
    // hash set of the keys did, whichever way it now keeps them: the same
    // seed gives the same names.
    void uniqueRepeatsAsBefore_data()
    {
        QTest::addColumn<int>("lists");
        QTest::addColumn<bool>("weighted");
        QTest::addColumn<NamePart>("part");
        QTest::addColumn<MiddleName>("middle");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("bitmap");
        // lists: 5 x 3 names, or 100 x 100 with many initials.
        // clang-format off
        QTest::newRow("first and last, weighted, some") << 5 << true << NamePart::FirstAndLast << MiddleName::None << 9 << true;
        QTest::newRow("first and last, weighted, all and a stall") << 5 << true << NamePart::FirstAndLast << MiddleName::None << 40 << true;
        QTest::newRow("first only, weighted, a stall") << 5 << true << NamePart::FirstOnly << MiddleName::None << 7 << true;
        QTest::newRow("last only, weighted") << 5 << true << NamePart::LastOnly << MiddleName::None << 3 << true;
        QTest::newRow("middle name, weighted") << 5 << true << NamePart::FirstAndLast << MiddleName::Name << 70 << true;
        QTest::newRow("middle name, uniform") << 5 << false << NamePart::FirstAndLast << MiddleName::Name << 70 << true;
        QTest::newRow("middle initial, small lists: a hash set") << 5 << true << NamePart::FirstAndLast << MiddleName::Initial << 70 << false;
        QTest::newRow("large lists, weighted") << 100 << true << NamePart::FirstAndLast << MiddleName::None << 12000 << true;
        QTest::newRow("large lists, middle initial: a hash set") << 100 << true << NamePart::FirstAndLast << MiddleName::Initial << 30000 << false;
        // clang-format on
    }
    void uniqueRepeatsAsBefore()
    {
        QFETCH(int, lists);
        QFETCH(bool, weighted);
        QFETCH(NamePart, part);
        QFETCH(MiddleName, middle);
        QFETCH(int, count);
        QFETCH(bool, bitmap);
        QStringList firstNames;
        QStringList lastNames;
        for (int i = 0; i < lists; ++i) {
            firstNames << QStringLiteral("%1f%2").arg(QChar(u'A' + i % 26)).arg(i);
            lastNames << QStringLiteral("L%1").arg(i);
        }
        const DrawPool first =
            pool(lists == 5 ? QStringList{QStringLiteral("Ann"), QStringLiteral("Al"), QStringLiteral("Bob"),
                                          QStringLiteral("Cy"), QStringLiteral("Dee")}
                            : firstNames);
        const DrawPool last = pool(
            lists == 5 ? QStringList{QStringLiteral("Doe"), QStringLiteral("Roe"), QStringLiteral("Poe")} : lastNames);
        // Steep weights, so that repeats come early and often.
        auto steep = [](std::int32_t size) {
            std::vector<std::uint64_t> weights;
            for (std::int32_t i = 0; i < size; ++i)
                weights.push_back(std::uint64_t(1000 / (i + 1) + 1));
            return AliasTable(weights);
        };
        const AliasTable firstTable = steep(first.distinctCount());
        const AliasTable lastTable = steep(last.distinctCount());
        const PartDraw firstDraw(first, weighted ? &firstTable : nullptr);
        const PartDraw lastDraw(last, weighted ? &lastTable : nullptr);
        const NameKeys keys(first, last, part, middle);
        QCOMPARE(SeenKeys(keys.space(), std::uint64_t(count)).usesBitmap(), bitmap);

        auto text = [](std::string_view f, std::string_view m, std::string_view l, std::uint64_t key) {
            return QString::fromUtf8(f.data(), qsizetype(f.size())) + QLatin1Char('|')
                   + QString::fromUtf8(m.data(), qsizetype(m.size())) + QLatin1Char('|')
                   + QString::fromUtf8(l.data(), qsizetype(l.size())) + QLatin1Char('|') + QString::number(key);
        };
        for (const std::uint64_t seed : {1u, 2u, 3u}) {
            SeededRandom random(seed);
            QStringList made;
            const std::uint64_t n =
                drawNamesWithMiddle(random, firstDraw, lastDraw, part, middle, std::uint64_t(count), true,
                                    [&](std::string_view f, std::string_view m, std::string_view l, std::uint64_t key) {
                                        made << text(f, m, l, key);
                                    });
            QCOMPARE(std::uint64_t(made.size()), n);

            // The loop as it was: one name at a time, its key into a hash set.
            SeededRandom again(seed);
            QStringList before;
            std::unordered_set<std::uint64_t> seen;
            const bool withMiddle = part == NamePart::FirstAndLast && middle != MiddleName::None;
            std::string initial;
            int repeats = 0;
            while (before.size() < count) {
                std::string_view l;
                std::string_view f;
                std::string_view m;
                const std::int32_t lastId = lastDraw.draw(again, l);
                const std::int32_t firstId = firstDraw.draw(again, f);
                std::int32_t middleId = -1;
                if (withMiddle) {
                    do
                        middleId = firstDraw.draw(again, m);
                    while (middleId == firstId);
                }
                if (middle == MiddleName::Initial)
                    m = middleInitial(m, initial);
                const std::uint64_t key = keys.key(firstId, withMiddle ? middleKeyOf(m, middleId, middle) : 0, lastId);
                if (!seen.insert(key).second) {
                    if (++repeats >= kMostRepeatsInARow)
                        break;
                    continue;
                }
                repeats = 0;
                before << text(f, m, l, key);
            }
            QCOMPARE(made, before);
        }
    }

    // The bitmap's words: keys at their edges, the last of the space.
    void seenKeys()
    {
        SeenKeys seen(130, 10);
        QVERIFY(seen.usesBitmap());
        for (const std::uint64_t key : {0u, 63u, 64u, 127u, 128u, 129u})
            QVERIFY(seen.insert(key));
        for (const std::uint64_t key : {0u, 63u, 64u, 127u, 128u, 129u})
            QVERIFY(!seen.insert(key));
        for (const std::uint64_t key : {1u, 62u, 65u, 126u})
            QVERIFY(seen.insert(key));
        // Mixed keys, and bitmaps larger than a hash set of the count: 128 GiB
        // of bits are worth it only from 4 G names on.
        QVERIFY(!SeenKeys(0, 10).usesBitmap());
        QVERIFY(!SeenKeys(std::uint64_t(1) << 40, 1000).usesBitmap());
        QVERIFY(!SeenKeys(std::uint64_t(1) << 40, (std::uint64_t(1) << 32) - 1).usesBitmap());
        // The built-in first and last names: 61 MB of bits from about 1.9 M names on.
        QVERIFY(!SeenKeys(5494ull * 88799, 1000000).usesBitmap());
        QVERIFY(SeenKeys(5494ull * 88799, 2000000).usesBitmap());
    }

    // A device that stops taking bytes fails the run with its reason.
    void writeFailure()
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadOnly);
        auto writer = makeTextWriter(buffer, NamePart::FirstAndLast, false);
        writer->write("Ann", "Doe");
        QVERIFY_THROWS_EXCEPTION(Failure, writer->finish());
    }
};

QTEST_GUILESS_MAIN(TestSeeded)
#include "tst_seeded.moc"
