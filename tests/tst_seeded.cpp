// Seeded drawing, the unique sampler, the draw pools and the writers.

#include "drawpool.h"
#include "failure.h"
#include "namewriter.h"
#include "seededgenerator.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QTest>

#include <vector>

using namespace quillfen;

namespace {

DrawPool pool(const QStringList &shown)
{
    return DrawPool::fromShown(shown);
}

// Decodes each pool entry's bytes as UTF-8, in pool order.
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
    // For example, counts {10, 20, 30} give a total of 60, an expected count of 20, and a sum of
    // 100/20 + 0 + 100/20 = 10.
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
        // These are fixed outputs for seeds 0 and 7. A change to the generator, or to how reals
        // and indices are derived from it, breaks them.
        SeededRandom zero(0);
        QCOMPARE(zero.next64(), Q_UINT64_C(11091344671253066420));
        QCOMPARE(zero.next64(), Q_UINT64_C(13793997310169335082));
        SeededRandom seven(7);
        QVERIFY(seven.nextUniform() == 0.7005764821796896); // exact, not fuzzy
        // This is seed 7's second draw, because nextUniform took the first. Indices are 1-based,
        // as the k - 1 in drawOrder shows.
        QCOMPARE(seven.randomIndex(88799), 24753);
        // RandomIndex of an empty list is 1 and still takes its draw.
        SeededRandom a(9);
        SeededRandom b(9);
        // Both a and b consume exactly one raw value here: a through randomIndex(0) and b
        // directly. Their next values must therefore match.
        QCOMPARE(a.randomIndex(0), 1);
        b.next64();
        QCOMPARE(a.next64(), b.next64());
    }

    void poolsAreOrderedByBytes()
    {
        // Entries are ordered by UTF-8 bytes. "Zoe" comes before "Zoë" because 'e' is below the
        // two-byte ë, and "Élodie" starts with a byte above every ASCII letter, so it sorts last.
        const DrawPool p = pool({QStringLiteral("Zoë"), QStringLiteral("Mary Ann"), QStringLiteral("Élodie"),
                                 QStringLiteral("Zoe"), QStringLiteral("Maryann"), QStringLiteral("Abe")});
        // Proper case after the spaces go: Mary Ann and Maryann are one text.
        QCOMPARE(texts(p), (QStringList{QStringLiteral("Abe"), QStringLiteral("Maryann"), QStringLiteral("Maryann"),
                                        QStringLiteral("Zoe"), QStringLiteral("Zoë"), QStringLiteral("Élodie")}));
        // Duplicates stay as separate entries (six in all) but count once as distinct texts.
        // distinctOf maps an entry to its distinct index: entry 2, the second Maryann, shares
        // index 1, and entry 5 is distinct 4.
        QCOMPARE(p.distinctCount(), 5);
        QCOMPARE(p.distinctOf(2), 1);
        QCOMPARE(p.distinctOf(5), 4);
        // The fingerprint is the first 12 hex digits of the SHA-256 of the entries joined by
        // newlines, with no trailing newline.
        QCOMPARE(p.fingerprint(),
                 QString::fromLatin1(QCryptographicHash::hash(QStringLiteral("Abe\nMaryann\nMaryann\nZoe\nZoë\nÉlodie").toUtf8(),
                                                              QCryptographicHash::Sha256)
                                         .toHex()
                                         .left(12)));
        QCOMPARE(pool({}).fingerprint(), QStringLiteral("e3b0c44298fc"));
    }

    // Draws without replacement: each number once, whichever way is taken.
    void samplerDrawsEachOnce_data()
    {
        QTest::addColumn<quint64>("space");
        QTest::addColumn<quint64>("draws");
        QTest::newRow("one") << quint64(1) << quint64(1);
        QTest::newRow("seven, all") << quint64(7) << quint64(7);
        // The rows cover the smallest space, a small full draw, both sides of kShuffleLimit and a
        // large odd-sized space drawn in full.
        QTest::newRow("shuffle limit, all") << quint64(UniqueSampler::kShuffleLimit) << quint64(UniqueSampler::kShuffleLimit);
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
            // A draws value of zero marks the huge row: 200000 draws from 2^61 + 12345.
            space = (quint64(1) << 61) + 12345;
            draws = 200000;
        }
        SeededRandom random(1);
        UniqueSampler sampler(space, random);
        // Spaces up to 100 million are tracked with a seen-flag per value. Larger spaces are too
        // big for that, so the drawn values are sorted and checked for equal neighbours instead.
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
            // Each pair (a, b) is counted in the slot a * 6 + b.
            ++pairs[size_t(a * 6 + b)];
        }
        std::vector<int> ordered;
        for (size_t i = 0; i < 36; ++i) {
            // Diagonal slots (a == b) cannot occur, which leaves 30 ordered pairs, each expected
            // 36000 / 30 = 1200 times.
            if (i / 6 != i % 6)
                ordered.push_back(pairs[i]);
        }
        QVERIFY2(chiSquare(ordered) < 63.7, "30 ordered pairs, p = 0.0001"); // 29 degrees of freedom

        // This space is past kShuffleLimit, so it exercises the other sampling path. Two draws per
        // seed fall into 20 equal-width buckets, giving 40000 draws with 2000 expected in each
        // bucket.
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
            // The check generator replays the same seed. Each name takes the last-name index first
            // and then the first-name index, and both are 1-based, hence the k - 1 and j - 1.
            const std::int32_t k = check.randomIndex(2);
            const std::int32_t j = check.randomIndex(3);
            QCOMPARE(l, last.at(k - 1));
            QCOMPARE(f, first.at(j - 1));
            ++names;
        });
        QCOMPARE(names, 100);
        // random continues from where the first run ended. With an empty last pool, every drawn
        // name has an empty last part.
        drawNames(random, first, DrawPool(), 10, [&](std::string_view f, std::string_view l, std::int32_t, std::int32_t) {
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
        // The text writer joins the parts with a space and leaves commas and quotes alone. An
        // empty first part leaves the line " Roe", and first-only output gives an empty third
        // line.
        QTest::newRow("text") << "txt" << full << QByteArray("Ann Doe\nAl,bo \"q\"\n Roe\n");
        QTest::newRow("text, CR LF") << "crlf" << full << QByteArray("Ann Doe\r\nAl,bo \"q\"\r\n Roe\r\n");
        QTest::newRow("text, first") << "txt" << first << QByteArray("Ann\nAl,bo\n\n");
        // The CSV writer writes a header row and CR LF line ends, and it quotes any field with a
        // comma or quote, doubling the quotes. An empty field stays bare in two-column rows but is
        // written as "" when it is the only column.
        QTest::newRow("csv") << "csv" << full << QByteArray("first,last\r\nAnn,Doe\r\n\"Al,bo\",\"\"\"q\"\"\"\r\n,Roe\r\n");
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
        // csv picks the CSV writer, and any other format picks the text writer, with CR LF only
        // for "crlf".
        auto writer = format == QLatin1String("csv") ? makeCsvWriter(buffer, NamePart(part))
                                                     : makeTextWriter(buffer, NamePart(part), format == QLatin1String("crlf"));
        writer->write("Ann", "Doe");
        writer->write("Al,bo", "\"q\"");
        writer->write(std::string_view(), "Roe"); // an empty part with no storage
        writer->finish();
        QCOMPARE(buffer.data(), expected);
    }

    // A device that stops taking bytes fails the run with its reason.
    void writeFailure()
    {
        QBuffer buffer;
        // The buffer is opened read-only, so it refuses every write. The failure has to surface as
        // a Failure thrown by finish.
        buffer.open(QIODevice::ReadOnly);
        auto writer = makeTextWriter(buffer, NamePart::FirstAndLast, false);
        writer->write("Ann", "Doe");
        QVERIFY_THROWS_EXCEPTION(Failure, writer->finish());
    }
};

// QTEST_GUILESS_MAIN is enough here, because these tests use no widgets.
QTEST_GUILESS_MAIN(TestSeeded)
#include "tst_seeded.moc"
