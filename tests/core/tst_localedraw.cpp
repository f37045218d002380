// The locale draw over the shipped collections: seeds that keep their names,
// the draw as the README describes it, order and separators, surnames that
// agree with the sex, titles and middle names; and the JSON Lines writer.

#include "export/namewriter.h"
#include "generator/localedraw.h"
#include "namestore/localestore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace quillfen;

namespace {

// Path of the shipped name database, taken from a compile-time definition.
const QString kShipped = QStringLiteral(QUILLFEN_SHIPPED_DB);

QString text(std::string_view utf8)
{
    // The length is passed explicitly, so the view need not end in a null byte.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QSet<QString> entries(const PackedNames &list)
{
    // Duplicate entries collapse into one and order is lost; the callers test only membership.
    QSet<QString> out;
    for (std::int32_t i = 0; i < list.size(); ++i)
        out.insert(text(list.at(i)));
    return out;
}

// A sink that keeps what the writers write.
class Collected final : public ByteSink
{
public:
    using ByteSink::write;
    // The using-declaration keeps ByteSink's other write overloads visible beside this override.
    // Each call appends its bytes in order.
    void write(const char *data, size_t size) override { bytes.append(data, qsizetype(size)); }
    QByteArray bytes;
};

} // namespace

// These declarations let the enums serve as QTest data columns.
Q_DECLARE_METATYPE(NamePart)
Q_DECLARE_METATYPE(Gender)
Q_DECLARE_METATYPE(MiddleName)
Q_DECLARE_METATYPE(LocalePart)

class TestLocaleDraw : public QObject
{
    Q_OBJECT

    QStringList draw(const QString &code, NamePart part, Gender gender, MiddleName middle, bool titles,
                     std::uint64_t seed, int n)
    {
        // Each call reads the collection again and seeds a fresh generator, so the same arguments
        // give the same names whatever ran before.
        const LocaleCollection locale = readLocaleCollection(kShipped, code);
        LocaleDraw draw(locale, part, gender, middle, titles);
        SeededRandom random(seed);
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << text(draw.next(random).written);
        return names;
    }

private Q_SLOTS:
    // A seed gives these names on every machine and in every later version.
    void golden_data()
    {
        // Four names per row are joined with '|'. Any change in how many random numbers the draw
        // takes, or in their order, changes these strings.
        QTest::addColumn<QString>("code");
        QTest::addColumn<Gender>("gender");
        QTest::addColumn<MiddleName>("middle");
        QTest::addColumn<bool>("titles");
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<QString>("names");
        QTest::newRow("ja") << "ja" << Gender::Both << MiddleName::None << false << quint64(1)
                            << "村田 歩夢|田代 京子|岡村 莉子|長岡 颯";
        QTest::newRow("ru, female, middle name")
            << "ru" << Gender::Female << MiddleName::Name << false << quint64(2)
            << "Валерия Рубеновна Рогова|Денисова Милица Васильевна|Рябова Октябрина Дмитриевна|Шашкова Юлия Архиповна";
        QTest::newRow("cs_CZ, male") << "cs_CZ" << Gender::Male << MiddleName::None << false << quint64(3)
                                     << "Otokar Skala|Martin Horník|Jiří Kukla|Reginald Holec";
        QTest::newRow("zh_CN") << "zh_CN" << Gender::Both << MiddleName::None << false << quint64(4)
                               << "韦伟祺|孟擎苍|蔡乙萍|乔靖琪";
        QTest::newRow("hu, titles") << "hu" << Gender::Both << MiddleName::None << true << quint64(5)
                                    << "Orbán Szofi|Lukács Sándor|Vörös Emma|Márton Tamara";
        QTest::newRow("en_US alias, middle initial")
            << "en_US" << Gender::Both << MiddleName::Initial << false << quint64(6)
            << "Clark F. Thiel|Mossie S. Schroeder|Prudence T. Sawayn|Brianne Q. Brekke-Mitchell";
    }
    void golden()
    {
        QFETCH(QString, code);
        QFETCH(Gender, gender);
        QFETCH(MiddleName, middle);
        QFETCH(bool, titles);
        QFETCH(quint64, seed);
        QFETCH(QString, names);
        QCOMPARE(draw(code, NamePart::FirstAndLast, gender, middle, titles, seed, 4).join(QLatin1Char('|')), names);
    }

    // Names for both sexes are drawn for either sex too, beside the sex's
    // own: unisex first names, surnames that do not change, shared titles.
    void namesForBothSexes_data()
    {
        // part is the list whose Generic entries are looked for, and drawn is what the draw
        // produces. The titles row draws whole names with titles on and looks at their first word.
        QTest::addColumn<QString>("code");
        QTest::addColumn<LocalePart>("part");
        QTest::addColumn<NamePart>("drawn");
        QTest::addColumn<bool>("titles");
        QTest::newRow("en first names") << "en" << LocalePart::First << NamePart::FirstOnly << false;
        QTest::newRow("uk surnames") << "uk" << LocalePart::Last << NamePart::LastOnly << false;
        QTest::newRow("cs_CZ surnames") << "cs_CZ" << LocalePart::Last << NamePart::LastOnly << false;
        QTest::newRow("en titles") << "en" << LocalePart::Prefix << NamePart::FirstAndLast << true;
    }
    void namesForBothSexes()
    {
        QFETCH(QString, code);
        QFETCH(LocalePart, part);
        QFETCH(NamePart, drawn);
        QFETCH(bool, titles);
        const LocaleCollection locale = readLocaleCollection(kShipped, code);
        // The Generic list holds entries shared by both sexes. A Female list must exist too, so
        // that the two sexes really draw from different lists.
        const QSet<QString> shared = entries(locale.list(part, LocaleSex::Generic));
        QVERIFY(!shared.isEmpty());
        QVERIFY(!locale.list(part, LocaleSex::Female).isEmpty());
        QSet<LocaleSex> sexesWithShared;
        for (const Gender gender : {Gender::Female, Gender::Male}) {
            LocaleDraw draw(locale, drawn, gender, MiddleName::None, titles);
            // The same seed for each gender, so the two runs differ only by the gender.
            SeededRandom random(5);
            for (int i = 0; i < 5000; ++i) {
                const LocaleName &name = draw.next(random);
                const QString written = text(name.written);
                // With whole names and titles on, the first space-separated word is where a title
                // stands; otherwise the written text is the single part drawn.
                const QString piece = drawn == NamePart::FirstAndLast ? written.section(QLatin1Char(' '), 0, 0)
                                                                      : written;
                if (shared.contains(piece))
                    sexesWithShared.insert(name.sex);
            }
        }
        // Shared entries must turn up under both Female and Male names, which shows the Generic
        // list is mixed into each sex.
        QCOMPARE(sexesWithShared.size(), 2);
    }

    // The README's account of a seed, followed step by step by hand: ru,
    // --gender both, --middle name. Its two patterns with a middle name weigh
    // 1 each, in the order the collection lists them.
    void byTheReadme()
    {
        const LocaleCollection ru = readLocaleCollection(kShipped, QStringLiteral("ru"));
        LocaleDraw draw(ru, NamePart::FirstAndLast, Gender::Both, MiddleName::Name, false);
        // Two generators with the same seed: one feeds LocaleDraw, and the other is consumed here
        // by hand. Any extra, missing or reordered call to the generator makes them diverge at
        // once.
        SeededRandom drawn(42);
        SeededRandom byHand(42);
        for (int i = 0; i < 500; ++i) {
            // below(2) yields 0 or 1, and 0 picks Female. The pattern is then chosen the same way,
            // since both patterns weigh 1.
            const LocaleSex sex = byHand.below(2) == 0 ? LocaleSex::Female : LocaleSex::Male;
            const std::uint64_t pattern = byHand.below(2);
            // The sex has one surname pattern: taken without a draw.
            const PackedNames &lasts = ru.list(LocalePart::Last, sex);
            const PackedNames &firsts = ru.list(LocalePart::First, sex);
            const PackedNames &middles = ru.list(LocalePart::Middle, sex);
            // Surname, first name and middle name are drawn in this order, each as an index below
            // its list's size.
            const QString last = text(lasts.at(std::int32_t(byHand.below(std::uint64_t(lasts.size())))));
            const QString first = text(firsts.at(std::int32_t(byHand.below(std::uint64_t(firsts.size())))));
            const QString middle = text(middles.at(std::int32_t(byHand.below(std::uint64_t(middles.size())))));
            // Pattern 0 writes first, middle, last; pattern 1 puts the surname first and the
            // middle name last.
            const QString expected =
                pattern == 0 ? first + u' ' + middle + u' ' + last : last + u' ' + first + u' ' + middle;
            QCOMPARE(text(draw.next(drawn).written), expected);
        }
    }

    // Each locale's order and separator; surnames and first names from the
    // lists of the name's sex, spelled as the collection spells them.
    void orderAndAgreement_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Gender>("gender");
        // In form, L stands for the surname and F for the first name, with the separator between
        // them. An empty form skips the order check and keeps only the list checks.
        QTest::addColumn<QString>("form");
        QTest::newRow("ja: surname first, a space") << "ja" << Gender::Both << "L F";
        QTest::newRow("zh_CN: surname first, no space") << "zh_CN" << Gender::Both << "LF";
        QTest::newRow("ko") << "ko" << Gender::Both << "LF";
        QTest::newRow("hu: surname first") << "hu" << Gender::Both << "L F";
        QTest::newRow("vi: family name first") << "vi" << Gender::Both << "L F";
        QTest::newRow("de") << "de" << Gender::Both << "F L";
        QTest::newRow("cs_CZ male") << "cs_CZ" << Gender::Male << "F L";
        QTest::newRow("pl both") << "pl" << Gender::Both << "F L";
        QTest::newRow("ru female") << "ru" << Gender::Female << "";
        QTest::newRow("lv both") << "lv" << Gender::Both << "";
    }
    void orderAndAgreement()
    {
        QFETCH(QString, code);
        QFETCH(Gender, gender);
        QFETCH(QString, form);
        const LocaleCollection locale = readLocaleCollection(kShipped, code);
        // When female surnames exist, surnames are checked against the name's own sex; otherwise
        // every surname is checked against the Generic list.
        const bool gendered = !locale.list(LocalePart::Last, LocaleSex::Female).isEmpty();
        QSet<QString> firstsOf[kLocaleSexes];
        QSet<QString> lastsOf[kLocaleSexes];
        // A sex draws from its own names and those for both sexes.
        for (const LocaleSex sex : {LocaleSex::Generic, LocaleSex::Female, LocaleSex::Male}) {
            // For Generic this adds the Generic list to itself, which changes nothing.
            firstsOf[int(sex)] = entries(locale.list(LocalePart::First, sex))
                                 + entries(locale.list(LocalePart::First, LocaleSex::Generic));
            lastsOf[int(sex)] = entries(locale.list(LocalePart::Last, sex))
                                + entries(locale.list(LocalePart::Last, LocaleSex::Generic));
        }
        LocaleDraw draw(locale, NamePart::FirstAndLast, gender, MiddleName::None, false);
        SeededRandom random(9);
        QSet<LocaleSex> sexes;
        for (int i = 0; i < 3000; ++i) {
            const LocaleName &name = draw.next(random);
            const QString first = text(name.first);
            const QString last = text(name.last);
            sexes.insert(name.sex);
            // A drawn name always carries a concrete sex, even when its entries come from the
            // shared list.
            QVERIFY2(name.sex != LocaleSex::Generic, qPrintable(first));
            if (gender != Gender::Both)
                QCOMPARE(name.sex, gender == Gender::Female ? LocaleSex::Female : LocaleSex::Male);
            QVERIFY2(firstsOf[int(name.sex)].contains(first), qPrintable(first));
            const QSet<QString> &surnames = lastsOf[int(gendered ? name.sex : LocaleSex::Generic)];
            // A double-barrelled surname is two entries of the list.
            const QStringList pieces = last.split(QLatin1Char('-'));
            // For example, "A-B" passes if the list holds "A-B" whole, or both "A" and "B".
            QVERIFY2(surnames.contains(last)
                         || std::all_of(pieces.begin(), pieces.end(),
                                        [&](const QString &p) { return surnames.contains(p); }),
                     qPrintable(last));
            if (!form.isEmpty()) {
                QString expected = form;
                // The surname goes through a placeholder so neither name is rewritten by the
                // other's letter. For example, with form "L F", last "Fitz" and first "Ann",
                // replacing directly would give "Fitz F" and then turn the F of Fitz into Ann as
                // well. The placeholder gives "\x01 Ann" and then "Fitz Ann".
                expected.replace(QLatin1Char('L'), QStringLiteral("\x01")).replace(QLatin1Char('F'), first);
                expected.replace(QStringLiteral("\x01"), last);
                QCOMPARE(text(name.written), expected);
            }
        }
        // When both genders are requested, 3000 draws must produce both sexes.
        if (gender == Gender::Both)
            QCOMPARE(sexes.size(), 2);
    }

    // Titles only with --titles, then about as often as the patterns weigh
    // them (en: 15 of 64); a middle name where the locale writes none goes
    // after the first name.
    void titlesAndMiddle()
    {
        const LocaleCollection en = readLocaleCollection(kShipped, QStringLiteral("en"));
        const QSet<QString> prefixes = entries(en.list(LocalePart::Prefix, LocaleSex::Generic))
                                       + entries(en.list(LocalePart::Prefix, LocaleSex::Female))
                                       + entries(en.list(LocalePart::Prefix, LocaleSex::Male));
        for (const bool titles : {false, true}) {
            LocaleDraw draw(en, NamePart::FirstAndLast, Gender::Both, MiddleName::None, titles);
            SeededRandom random(3);
            int titled = 0;
            for (int i = 0; i < 6400; ++i) {
                const LocaleName &name = draw.next(random);
                const QString written = text(name.written);
                // A first word counts as a title only when the name does not start with its own
                // first name, since a first name may also be among the prefixes.
                const bool prefixed = prefixes.contains(written.section(QLatin1Char(' '), 0, 0))
                                      && !written.startsWith(text(name.first) + u' ');
                // Text after the surname also counts, so a title written after the name is counted
                // too.
                titled += prefixed || !written.endsWith(text(name.last));
            }
            // 15 of 64 over 6400 draws gives an expected 1500; the window from 1200 to 1800 allows
            // for chance.
            if (titles)
                QVERIFY2(titled > 1200 && titled < 1800, qPrintable(QString::number(titled)));
            else
                QCOMPARE(titled, 0);
        }
        // en writes no middle name, so the middle name requested here must go between the first
        // name and the surname.
        LocaleDraw draw(en, NamePart::FirstAndLast, Gender::Female, MiddleName::Name, false);
        SeededRandom random(4);
        for (int i = 0; i < 200; ++i) {
            const LocaleName &name = draw.next(random);
            QVERIFY(!name.middle.empty());
            QCOMPARE(text(name.written), text(name.first) + u' ' + text(name.middle) + u' ' + text(name.last));
        }
    }

    void refusals_data()
    {
        // Each row asks for something the locale cannot supply. The constructor must throw
        // LocaleRefusal with exactly this text.
        QTest::addColumn<QString>("code");
        QTest::addColumn<Gender>("gender");
        QTest::addColumn<MiddleName>("middle");
        QTest::addColumn<QString>("message");
        QTest::newRow("no middle names") << "de" << Gender::Both << MiddleName::Name
                                         << "The de locale has no middle names: leave out --middle.";
        QTest::newRow("first names without a sex")
            << "ka_GE" << Gender::Female << MiddleName::None
            << "The ka_GE locale has no female first names; its first names have no sex (leave out --gender).";
    }
    void refusals()
    {
        QFETCH(QString, code);
        QFETCH(Gender, gender);
        QFETCH(MiddleName, middle);
        QFETCH(QString, message);
        const LocaleCollection locale = readLocaleCollection(kShipped, code);
        try {
            // The refusal comes from the constructor, before any draw; reaching QFAIL means the
            // request was accepted.
            LocaleDraw draw(locale, NamePart::FirstAndLast, gender, middle, false);
            QFAIL("not refused");
        } catch (const LocaleRefusal &refusal) {
            QCOMPARE(refusal.description(), message);
        }
    }

    void codes()
    {
        // A lower-case code with a hyphen resolves to the en collection.
        QCOMPARE(readLocaleCollection(kShipped, QStringLiteral("en-us")).collection, QStringLiteral("en"));
        // en_CA keeps its own code, whichever collection it maps to.
        QCOMPARE(readLocaleCollection(kShipped, QStringLiteral("en_CA")).code, QStringLiteral("en_CA"));
        // An unknown code throws UnknownLocale rather than falling back to some other locale.
        QVERIFY_THROWS_EXCEPTION(UnknownLocale, readLocaleCollection(kShipped, QStringLiteral("tlh")));
        QVERIFY(readLocaleSummaries(kShipped).size() >= 60);
    }

    // Every text becomes one valid JSON string that reads back as the text
    // (bytes that are not UTF-8 as U+FFFD), with nothing a terminal acts on.
    void jsonString_data()
    {
        // utf8 is the input, readBack is what a JSON parser must return, and written is the exact
        // expected output.
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << QByteArray("Ann") << "Ann" << QByteArray("\"Ann\"");
        QTest::newRow("quote and backslash")
            << QByteArray("O\"Ne\\il") << "O\"Ne\\il" << QByteArray("\"O\\\"Ne\\\\il\"");
        QTest::newRow("controls") << QByteArray("a\tb\nc\x01\x1b") << "a\tb\nc\x01\x1b"
                                  << QByteArray("\"a\\tb\\nc\\u0001\\u001b\"");
        // DEL and the C1 character are escaped as well, although JSON allows both unescaped.
        QTest::newRow("DEL and C1") << QByteArray("x\x7f\xc2\x9b") << QString::fromUtf8("x\x7f\xc2\x9b")
                                    << QByteArray("\"x\\u007f\\u009b\"");
        QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8") << QString::fromUtf8("a\xe2\x80\xa8")
                                        << QByteArray("\"a\\u2028\"");
        QTest::newRow("CJK and emoji") << QByteArray("上官😀") << QString::fromUtf8("上官😀") << QByteArray("\"上官😀\"");
        // Each of the six bytes that cannot start or continue a valid sequence becomes its own
        // U+FFFD, written as three bytes.
        QTest::newRow("not UTF-8")
            << QByteArray("a\xff\xc0\xaf\xed\xa0\x80z") << QString::fromUtf8("a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz")
            << QByteArray("\"a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz\"");
        // A three-byte sequence cut short after two bytes gives two U+FFFD, one per byte.
        QTest::newRow("cut sequence") << QByteArray("b\xe4\xb8") << QString::fromUtf8("b\uFFFD\uFFFD")
                                      << QByteArray("\"b\xef\xbf\xbd\xef\xbf\xbd\"");
    }
    void jsonString()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(QString, readBack);
        QFETCH(QByteArray, written);
        std::string out;
        appendJsonString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
        const QByteArray bytes = QByteArray::fromStdString(out);
        QCOMPARE(bytes, written);
        QVERIFY(bytes.isValidUtf8());
        QJsonParseError error;
        // The string is wrapped in brackets because QJsonDocument parses only an array or an
        // object at top level.
        const QJsonDocument document = QJsonDocument::fromJson("[" + bytes + "]", &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(document.array().at(0).toString(), readBack);
    }

    // The keys each part writes; the gender only where it is known.
    void jsonLines()
    {
        // Both writers append to one sink. The braces end their lifetimes before the bytes are
        // read.
        Collected sink;
        {
            auto full = makeJsonlWriter(sink, NamePart::FirstAndLast);
            // The first five fields become first, middle, last, name and gender, as the first
            // expected line shows.
            full->writeName({"Ольга", "Ивановна", "Петрова", "Петрова Ольга Ивановна", "female", true});
            // Given two parts, the writer joins them with a space for "name" and writes no middle
            // or gender key.
            full->write("Ann", "Lee");
            full->finish();
            // A FirstOnly writer given "male" drops the surname and adds the gender to its line.
            auto first = makeJsonlWriter(sink, NamePart::FirstOnly, "male");
            first->write("Al", "Doe");
            first->finish();
        }
        const QList<QByteArray> lines = sink.bytes.split('\n');
        // Three records, each ending in a newline, split into four pieces, the last of them empty.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(
            lines.at(0),
            QByteArray(
                R"({"first":"Ольга","middle":"Ивановна","last":"Петрова","name":"Петрова Ольга Ивановна","gender":"female"})"));
        QCOMPARE(lines.at(1), QByteArray(R"({"first":"Ann","last":"Lee","name":"Ann Lee"})"));
        QCOMPARE(lines.at(2), QByteArray(R"({"first":"Al","name":"Al","gender":"male"})"));
        QCOMPARE(lines.at(3), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestLocaleDraw)
#include "tst_localedraw.moc"
