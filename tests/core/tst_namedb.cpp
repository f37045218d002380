// The name database: statements, case-insensitive comparison, the 50-character
// cut, bound values, a missing file; and the proper-case shape of names.

#include "platform/collation.h"
#include "platform/database.h"
#include "namedatabase.h"
#include "namestore/listreader.h"
#include "namestore/namelistmodel.h"
#include "namestore/namestore.h"
#include "namestore/nametext.h"
#include "namestore/statements.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

using namespace quillfen;
using namespace quillfen::statements;

// Tests the name store against a scratch database that each test builds through DatabaseFolder.
// Covered are refillNameLists loading the first and last list models by source and gender, insert
// and delete statements with bound values and the 50-character cut, errors thrown as
// DatabaseFailure, and the command-line readers. The collation tests check compareNoCase,
// appendSortKey, SortKeyMaker and caseKeepsSortKey against each other. The order tests check that
// lists the program sorts itself match the database's sorted selects, read through selectedTexts
// and reordered by shown text in inShownOrder. Most tests start from fill(), whose tables hold
// case and accent variants of a few names.
class TestNameDb : public QObject
{
    Q_OBJECT

    struct Lists {
        NameListModel first;
        NameListModel last;
    };

    // A single call loads both list models from the folder's database file, first names and then
    // last names.
    static void refill(const DatabaseFolder &f, NameSource source, Gender gender, Lists &lists)
    {
        refillNameLists(f.databaseFile(), source, gender, lists.first, lists.last);
    }

    // A select's rows in proper case, as the database orders them.
    static QStringList selectedTexts(const DatabaseFolder &f, const char *select, const char *column)
    {
        DbConnection connection;
        openNameDatabase(connection, f.databaseFile());
        DbRecordSet records;
        QStringList texts;
        // Each field is put into proper case, so the texts can be compared with what the lists
        // show while the order stays the select's.
        for (records.open(select, connection); !records.eof(); records.moveNext())
            texts << ProperCase(records.field(column));
        return texts;
    }

    // Texts in the collation's order of the texts themselves, ties as they came.
    static QStringList inShownOrder(QStringList texts)
    {
        // The collation key is built once per text, and then indexes are sorted by key bytes
        // rather than by the texts themselves.
        std::vector<std::string> keys;
        for (const QString &text : texts) {
            keys.emplace_back();
            appendSortKey(keys.back(), text);
        }
        std::vector<qsizetype> order(size_t(texts.size()));
        std::iota(order.begin(), order.end(), 0);
        // stable_sort keeps texts whose keys are equal in the order the select gave them.
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
        QStringList sorted;
        for (qsizetype i : order)
            sorted << texts[i];
        return sorted;
    }

    // Fills four tables with case and accent variants. For example, the female table holds john,
    // John, Émile and émile, which list once each regardless of case, while the built-in surnames
    // smith and Smith both stay.
    static void fill(DatabaseFolder &f)
    {
        f.makeDatabase();
        f.insert(QStringLiteral("system_mfirstname"),
                 {QStringLiteral("JOHN"), QStringLiteral("Kim"), QStringLiteral("adam")});
        f.insert(QStringLiteral("system_ffirstname"),
                 {QStringLiteral("john"), QStringLiteral("Kim"), QStringLiteral("John"), QStringLiteral("Émile"),
                  QStringLiteral("émile"), QStringLiteral("zoe")});
        f.insert(QStringLiteral("system_lastname"), {QStringLiteral("smith"), QStringLiteral("ANNE-MARIE"),
                                                     QStringLiteral("o'neil"), QStringLiteral("Smith")});
        f.insert(QStringLiteral("user_firstname"),
                 {QStringLiteral("bob"), QStringLiteral("Anna"), QStringLiteral("anna")});
    }

private Q_SLOTS:
    void selects()
    {
        DatabaseFolder f;
        fill(f);
        Lists lists;
        // With both genders, JOHN, john and John list once, Kim appears in both tables, and Émile
        // and émile list once, giving five names.
        refill(f, NameSource::BuiltIn, Gender::Both, lists);
        // Distinct without regard to case, for every letter; sorted the same way.
        QCOMPARE(lists.first.texts(),
                 (QStringList{QStringLiteral("Adam"), QStringLiteral("Émile"), QStringLiteral("John"),
                              QStringLiteral("Kim"), QStringLiteral("Zoe")}));
        // selectBuiltInLastNamesSorted keeps duplicates; names show in proper case.
        QCOMPARE(lists.last.texts(), (QStringList{QStringLiteral("Anne-marie"), QStringLiteral("O'neil"),
                                                  QStringLiteral("Smith"), QStringLiteral("Smith")}));
        // Male reads only system_mfirstname: JOHN, Kim and adam.
        refill(f, NameSource::BuiltIn, Gender::Male, lists);
        QCOMPARE(lists.first.texts(),
                 (QStringList{QStringLiteral("Adam"), QStringLiteral("John"), QStringLiteral("Kim")}));
        refill(f, NameSource::BuiltIn, Gender::Female, lists);
        QCOMPARE(lists.first.texts(), (QStringList{QStringLiteral("Émile"), QStringLiteral("John"),
                                                   QStringLiteral("Kim"), QStringLiteral("Zoe")}));
        // No gender selected: the first names stay as they were.
        refill(f, NameSource::BuiltIn, Gender::None, lists);
        // The 4 names are the female list left over from the refill before.
        QCOMPARE(lists.first.count(), 4);
        // User first names keep duplicates, so both Anna and anna show as Anna. No user surnames
        // are stored, so the last list is empty.
        refill(f, NameSource::User, Gender::Both, lists);
        QCOMPARE(lists.first.texts(),
                 (QStringList{QStringLiteral("Anna"), QStringLiteral("Anna"), QStringLiteral("Bob")}));
        QCOMPARE(lists.last.count(), 0);
        // Neither source: both lists as they were.
        refill(f, NameSource::None, Gender::Both, lists);
        // The 3 names are the user list left over from the refill before.
        QCOMPARE(lists.first.count(), 3);
    }

    void insertsAndDeletes()
    {
        DatabaseFolder f;
        fill(f);
        DbConnection db;
        openNameDatabase(db, f.databaseFile());
        // The cut is at 50 characters; an astral character is never halved.
        const QString sixty = QString(60, QLatin1Char('x'));
        // cutName keeps the first 50 characters, so sixty x become fifty.
        db.execute(insertUserLastName, cutName(sixty));
        // Forty-nine a and two emoji make 51 characters in 53 UTF-16 units. The cut keeps the 49 a
        // and one whole emoji, 50 characters in all.
        const QString astral = QString(49, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600\U0001F600");
        QCOMPARE(cutName(astral), QString(49, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600"));
        // The database refuses what was not cut.
        try {
            db.execute(insertUserLastName, sixty);
            QFAIL("a 60-character value was stored");
        } catch (const DatabaseFailure &failure) {
            // This failure reports repeats() as false, whereas the missing-file open in
            // missingDatabaseIsNeverCreated reports true.
            QVERIFY(!failure.repeats());
        }
        // Bound values: an apostrophe is stored, listed and deleted like any letter.
        db.execute(insertBuiltInLastName, QStringLiteral("O'Brien"));
        // deleteListedName matches regardless of case and removes every match within its own
        // table. O'neil removes o'neil, Smith removes both smith and Smith, John removes only the
        // male table's JOHN, and ÉMILE removes both Émile and émile.
        deleteListedName(db, deleteBuiltInLastName, QStringLiteral("O'neil"));
        deleteListedName(db, deleteBuiltInLastName, QStringLiteral("Smith"));
        deleteListedName(db, deleteBuiltInMaleFirstName, QStringLiteral("John"));
        deleteListedName(db, deleteBuiltInFemaleFirstName, QStringLiteral("ÉMILE"));
        db.execute(deleteUserFirstNames);
        db.execute(deleteUserFirstNames); // on an empty table: no error
        db.close();
        // Only the cut 50-character name is in user_lastname; the 60-character value was never
        // stored.
        QCOMPARE(f.rows(QStringLiteral("user_lastname")), QStringList{QString(50, QLatin1Char('x'))});
        QCOMPARE(f.rows(QStringLiteral("system_lastname")),
                 (QStringList{QStringLiteral("ANNE-MARIE"), QStringLiteral("O'Brien")}));
        QCOMPARE(f.rows(QStringLiteral("system_mfirstname")),
                 (QStringList{QStringLiteral("Kim"), QStringLiteral("adam")}));
        QCOMPARE(f.rows(QStringLiteral("system_ffirstname")),
                 (QStringList{QStringLiteral("john"), QStringLiteral("Kim"), QStringLiteral("John"),
                              QStringLiteral("zoe")}));
        QCOMPARE(f.rows(QStringLiteral("user_firstname")), QStringList());
    }

    // Statements and columns are found by their text: a text built at run
    // time in the buffer of another is another statement.
    void statementsByText()
    {
        DatabaseFolder f;
        fill(f);
        DbConnection db;
        openNameDatabase(db, f.databaseFile());
        // One buffer holds both insert texts in turn, so the pointer stays the same while the text
        // changes, yet the second insert must still reach user_firstname.
        char sql[96] = {};
        const auto write = [&sql](const char *text) { std::snprintf(sql, sizeof sql, "%s", text); };
        write("insert into user_lastname (lastname) values (?)");
        db.execute(sql, QStringLiteral("Ulm"));
        write("insert into user_firstname (firstname) values (?)");
        db.execute(sql, QStringLiteral("Uma"));
        char column[16] = {};
        DbRecordSet records;
        records.open("select 'a' as one, 'b' as two", db);
        // A column name written into one reused buffer works the same way: "one" and then "two"
        // must each read their own field.
        std::snprintf(column, sizeof column, "one");
        QCOMPARE(records.field(column), QStringLiteral("a"));
        std::snprintf(column, sizeof column, "two");
        QCOMPARE(records.field(column), QStringLiteral("b"));
        records.close();
        db.close();
        // Ulm must be only in user_lastname, and Uma must follow fill's three user first names.
        QCOMPARE(f.rows(QStringLiteral("user_lastname")), QStringList{QStringLiteral("Ulm")});
        QCOMPARE(f.rows(QStringLiteral("user_firstname")),
                 (QStringList{QStringLiteral("bob"), QStringLiteral("Anna"), QStringLiteral("anna"),
                              QStringLiteral("Uma")}));
    }

    void missingDatabaseIsNeverCreated()
    {
        DatabaseFolder f;
        DbConnection db;
        try {
            // Opening a file that does not exist must throw, name the file in its description,
            // report repeats() as true, and leave no file behind.
            db.open(f.databaseFile());
            QFAIL("opened a missing database");
        } catch (const DatabaseFailure &failure) {
            QVERIFY(failure.description().contains(f.databaseFile()));
            QVERIFY(failure.repeats());
        }
        QVERIFY(!QFile::exists(f.databaseFile()));
    }

    void failedReadsKeepWhatTheyHad()
    {
        DatabaseFolder f;
        fill(f);
        Lists lists;
        refill(f, NameSource::BuiltIn, Gender::Both, lists);
        // A statement that cannot open leaves its list alone.
        execSql(f.databaseFile(), QStringLiteral("drop table system_ffirstname"));
        // Dropping the female table makes the Both refill throw, and the first list keeps the 5
        // names from the refill before.
        QVERIFY_THROWS_EXCEPTION(DatabaseFailure, refill(f, NameSource::BuiltIn, Gender::Both, lists));
        QCOMPARE(lists.first.count(), 5);
    }

    // A null row holds no name: every reader leaves it out, none fails on it.
    void nullRowsHoldNoName()
    {
        DatabaseFolder f;
        fill(f);
        Lists before[4];
        refill(f, NameSource::User, Gender::Both, before[0]);
        refill(f, NameSource::BuiltIn, Gender::Both, before[1]);
        refill(f, NameSource::BuiltIn, Gender::Male, before[2]);
        refill(f, NameSource::BuiltIn, Gender::Female, before[3]);
        // One null row goes into each table, after the four pairs of lists have been recorded.
        for (const char *table :
             {"user_firstname", "user_lastname", "system_mfirstname", "system_ffirstname", "system_lastname"})
            execSql(f.databaseFile(), QStringLiteral("insert into %1 values (null)").arg(QLatin1String(table)));
        Lists after[4];
        refill(f, NameSource::User, Gender::Both, after[0]);
        refill(f, NameSource::BuiltIn, Gender::Both, after[1]);
        refill(f, NameSource::BuiltIn, Gender::Male, after[2]);
        refill(f, NameSource::BuiltIn, Gender::Female, after[3]);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(after[i].first.texts(), before[i].first.texts());
            QCOMPARE(after[i].last.texts(), before[i].last.texts());
        }
        // The readers of the command line.
        QCOMPARE(readShownList(f.databaseFile(), NameSource::User, Gender::Both, ImportKind::FirstNames).size(), 3u);
        QCOMPARE(readShownList(f.databaseFile(), NameSource::BuiltIn, Gender::Both, ImportKind::LastNames).size(), 4u);
        QCOMPARE(readShownList(f.databaseFile(), NameSource::BuiltIn, Gender::Male, ImportKind::FirstNames).size(), 3u);
        int stored = 0;
        // The callback runs once per stored non-null name, so 3 of the 4 user first-name rows.
        readStoredNames(f.databaseFile(), NameSource::User, ImportKind::FirstNames,
                        [&](std::string_view) { ++stored; });
        QCOMPARE(stored, 3);
    }

    // The command line's read of the built-in first names without the
    // collation: the same names once each as the collated selects, each
    // gender; a name that is not plain ASCII letters, or not text, is left
    // to the selects.
    void builtInFirstNamesAsTheSelects_data()
    {
        QTest::addColumn<QStringList>("male");
        QTest::addColumn<QStringList>("female");
        QTest::addColumn<QString>("extraSql");
        // The table that holds a name for the selects, if any.
        QTest::addColumn<QString>("odd");
        // Regardless of case, the male list has three names and the female list four (john, kim,
        // zoe, adam). Both genders together still give four.
        const QStringList male{QStringLiteral("JOHN"), QStringLiteral("Kim"), QStringLiteral("adam"),
                               QStringLiteral("kim")};
        const QStringList female{QStringLiteral("john"), QStringLiteral("KIM"),  QStringLiteral("John"),
                                 QStringLiteral("zoe"),  QStringLiteral("ADAM"), QStringLiteral("Zoe")};
        // clang-format off
        QTest::newRow("case variants, nulls") << male << female << QStringLiteral("insert into system_ffirstname values (null)") << QString();
        // The other rows each add one name that the plain-ASCII reader leaves to the selects, in
        // the table named by odd: an accented Zoë, a space, a blob, or the empty string. The first
        // row adds only a null, which the reader must skip.
        QTest::newRow("an accent") << male << (female + QStringList{QStringLiteral("Zoë"), QStringLiteral("ZOË")}) << QString() << QStringLiteral("female");
        QTest::newRow("a space") << (male + QStringList{QStringLiteral("Mary Ann")}) << female << QString() << QStringLiteral("male");
        QTest::newRow("a blob") << male << female << QStringLiteral("insert into system_mfirstname values (x'4A4F484E')") << QStringLiteral("male");
        QTest::newRow("the empty name") << male << female << QStringLiteral("insert into system_ffirstname values ('')") << QStringLiteral("female");
        // clang-format on
    }
    void builtInFirstNamesAsTheSelects()
    {
        QFETCH(QStringList, male);
        QFETCH(QStringList, female);
        QFETCH(QString, extraSql);
        QFETCH(QString, odd);
        DatabaseFolder f;
        f.makeDatabase();
        f.insert(QStringLiteral("system_mfirstname"), male);
        f.insert(QStringLiteral("system_ffirstname"), female);
        if (!extraSql.isEmpty())
            execSql(f.databaseFile(), extraSql);
        for (const Gender gender : {Gender::Both, Gender::Male, Gender::Female}) {
            std::vector<std::string> read;
            // When a table it reads holds a name it leaves to the selects, readBuiltInFirstNames
            // returns false and hands over nothing.
            const bool done = readBuiltInFirstNames(f.databaseFile(), gender, [&](std::string_view utf8) {
                read.emplace_back();
                appendDrawnText(read.back(), utf8);
            });
            const QString table = gender == Gender::Male ? QStringLiteral("male") : QStringLiteral("female");
            // The read is done unless a table it reads holds the odd name. Both reads both tables,
            // Male and Female read one each. For example, with odd "female", Male is done while
            // Both and Female are not.
            QCOMPARE(done, odd.isEmpty() || (gender != Gender::Both && odd != table));
            if (!done) {
                QVERIFY(read.empty());
                continue;
            }
            std::vector<std::string> selected;
            // The collated selects' names, turned into drawn text the same way, must form the same
            // sorted set.
            for (const QString &shown :
                 readShownList(f.databaseFile(), NameSource::BuiltIn, gender, ImportKind::FirstNames))
                selected.push_back(drawnText(shown).toStdString());
            std::sort(read.begin(), read.end());
            std::sort(selected.begin(), selected.end());
            QCOMPARE(read, selected);
            // John, Kim and Adam of both lists, and Zoe of the female one.
            QCOMPARE(read.size(), gender == Gender::Male ? 3u : 4u);
        }
    }

    // Failures of the engine name the database file, as the open does.
    void engineMessagesNameTheFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such table") << QStringLiteral("drop") << QStringLiteral("no such table: user_firstname");
        QTest::newRow("malformed") << QStringLiteral("corrupt") << QStringLiteral("database disk image is malformed");
        QTest::newRow("symlink loop") << QStringLiteral("loop") << QStringLiteral("Too many levels of symbolic links");
    }
    void engineMessagesNameTheFile()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        DatabaseFolder f;
        f.makeDatabase();
        QStringList names;
        // 3000 rows make the file larger than 16 × 4096 bytes, as checked below.
        for (int i = 0; i < 3000; ++i)
            names << QStringLiteral("Somebody%1").arg(i);
        f.insert(QStringLiteral("user_firstname"), names);
        if (damage == QLatin1String("drop")) {
            execSql(f.databaseFile(), QStringLiteral("drop table user_firstname"));
        } else if (damage == QLatin1String("corrupt")) {
            // The pages after the first two hold the rows; the header stays whole.
            QFile file(f.databaseFile());
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            QVERIFY(size > 16 * 4096);
            // Everything from byte 16384 to the end of the file is overwritten; the bytes before
            // that offset stay whole.
            QVERIFY(file.seek(4 * 4096));
            QCOMPARE(file.write(QByteArray(int(size - 4 * 4096), '\xa5')), size - 4 * 4096);
            file.close();
        } else {
            // The file is replaced by a symbolic link that points to itself.
            QVERIFY(QFile::remove(f.databaseFile()));
            QVERIFY(QFile::link(f.databaseFile(), f.databaseFile()));
        }
        Lists lists;
        try {
            refill(f, NameSource::User, Gender::Both, lists);
            QFAIL("read a damaged database");
        } catch (const DatabaseFailure &failure) {
            // Each kind of damage reads as the engine's message followed by the file path in
            // single quotes, for example "no such table: user_firstname: '<path>'".
            QCOMPARE(failure.description(), QStringLiteral("%1: '%2'").arg(message, f.databaseFile()));
        }
    }

    void collation_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // order is the sign compareNoCase must give for a against b, and the reverse comparison
        // must give its negation.
        QTest::addColumn<int>("order");
        QTest::newRow("ascii case") << QStringLiteral("JOHN") << QStringLiteral("john") << 0;
        QTest::newRow("accent case") << QStringLiteral("ÉMILE") << QStringLiteral("émile") << 0;
        QTest::newRow("mixed tail") << QStringLiteral("abÇ") << QStringLiteral("ABç") << 0;
        QTest::newRow("cyrillic case") << QStringLiteral("ИВАН") << QStringLiteral("иван") << 0;
        // Case never decides, and neither does composed versus decomposed form: Zoë written either
        // way compares equal.
        QTest::newRow("composed or not") << QStringLiteral("Zoë") << QStringLiteral("Zoe\u0308") << 0;
        QTest::newRow("prefix") << QStringLiteral("ann") << QStringLiteral("ANNA") << -1;
        QTest::newRow("letters") << QStringLiteral("apple") << QStringLiteral("Banana") << -1;
        // Digits and the hyphen sort before letters: Ann2 comes before anna, and Anne-Marie before
        // annemarie.
        QTest::newRow("digits first") << QStringLiteral("Ann2") << QStringLiteral("anna") << -1;
        QTest::newRow("hyphen first") << QStringLiteral("Anne-Marie") << QStringLiteral("annemarie") << -1;
        // Accents only break ties. Zoe comes before ZOË, but Élodie comes before emma because l
        // before m decides first.
        QTest::newRow("accents count") << QStringLiteral("Zoe") << QStringLiteral("ZOË") << -1;
        QTest::newRow("E-acute with E") << QStringLiteral("Élodie") << QStringLiteral("emma") << -1;
        QTest::newRow("E before E-acute") << QStringLiteral("ELODIE") << QStringLiteral("élodie") << -1;
        QTest::newRow("z after e-acute") << QStringLiteral("Émile") << QStringLiteral("zoe") << -1;
        // ß compares as ss and then sorts after it, so STRASSE comes before straße and straße
        // before strast.
        QTest::newRow("sharp s after ss") << QStringLiteral("STRASSE") << QStringLiteral("straße") << -1;
        QTest::newRow("sharp s before st") << QStringLiteral("Straße") << QStringLiteral("strast") << -1;
        // Digits are compared one at a time, and 1 is before 9, so Müller10 comes before MÜLLER9.
        QTest::newRow("after the same accent") << QStringLiteral("Müller10") << QStringLiteral("MÜLLER9") << -1;
        QTest::newRow("after the same hyphen") << QStringLiteral("Anne-Marie") << QStringLiteral("anne-mary") << -1;
        QTest::newRow("after an apostrophe") << QStringLiteral("O'Brien") << QStringLiteral("o'neil") << -1;
        // ı is a letter in its own right and sorts after i.
        QTest::newRow("dotless i is a letter") << QStringLiteral("ilgaz") << QStringLiteral("ılgaz") << -1;
    }
    void collation()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const QByteArray x = a.toUtf8();
        const QByteArray y = b.toUtf8();
        QCOMPARE(compareNoCase(x.constData(), int(x.size()), y.constData(), int(y.size())), order);
        QCOMPARE(compareNoCase(y.constData(), int(y.size()), x.constData(), int(x.size())), -order);
    }

    // The sort keys that the refill builds itself for plain ASCII names are
    // the collation library's own, byte for byte; all other names get the
    // library's.
    void sortKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << QStringLiteral("Smith");
        QTest::newRow("case") << QStringLiteral("McDONALD");
        QTest::newRow("digits and spaces") << QStringLiteral("Mary Ann 2 09");
        QTest::newRow("hyphen") << QStringLiteral("Anne-Marie");
        QTest::newRow("apostrophe") << QStringLiteral("o'neil");
        QTest::newRow("tab") << QStringLiteral("x\ty");
        QTest::newRow("accent") << QStringLiteral("Zoë");
        QTest::newRow("combining accent") << QStringLiteral("Zoe\u0308");
        QTest::newRow("empty") << QString();
        QTest::newRow("one space") << QStringLiteral(" ");
        QTest::newRow("63 letters") << QString(63, QLatin1Char('q'));
        QTest::newRow("64 letters") << QString(64, QLatin1Char('Q'));
        // Ab1 repeated 67 times is 201 characters, cut to 200.
        QTest::newRow("200 letters and digits") << QStringLiteral("Ab1").repeated(67).left(200);
    }
    void sortKeys()
    {
        QFETCH(QString, text);
        std::string library;
        appendSortKey(library, text);
        std::string made = "before";
        SortKeyMaker().append(made, text);
        // SortKeyMaker's key is appended after "before", so the prefix must survive and the rest
        // must equal the library's key exactly.
        QCOMPARE(QByteArray::fromStdString(made), QByteArray("before") + QByteArray::fromStdString(library));
    }

    // A name whose case the collation ignores keeps its key in proper case,
    // so the refill may key it as stored; one with a letter whose other case
    // sorts elsewhere (ı, İ, ſ) may not.
    void caseKeepsSortKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("accents") << QStringLiteral("gARCÍA-Ødegaard") << true;
        QTest::newRow("sharp s") << QStringLiteral("straße") << true;
        QTest::newRow("Latin Extended-B") << QStringLiteral("ǆemal Ǝbo") << true;
        QTest::newRow("dotless i") << QStringLiteral("ılgaz") << false;
        QTest::newRow("dotted capital I") << QStringLiteral("İLGAZ") << false;
        QTest::newRow("long s") << QStringLiteral("ſmith") << false;
        QTest::newRow("combining accent") << QStringLiteral("Zoe\u0308") << false;
        QTest::newRow("Cyrillic") << QStringLiteral("иван") << false;
    }
    void caseKeepsSortKey()
    {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        QCOMPARE(quillfen::caseKeepsSortKey(text), kept);
        if (kept) {
            std::string stored;
            std::string shown;
            appendSortKey(stored, text);
            appendSortKey(shown, ProperCase(text));
            // For a kept name, the key of the stored text and the key of its proper-case form must
            // be byte for byte equal.
            QCOMPARE(QByteArray::fromStdString(stored), QByteArray::fromStdString(shown));
        }
    }

    // The lists ordered in the program equal what their selects give through
    // SQLite's sorter, on spellings the collation finds equal but the eye does
    // not (composed or not, ignorable characters), case, accents, ß and ss,
    // dotless i, ties in every table order.
    void sortedAsTheSelects()
    {
        static const char16_t *const stems[] = {u"Zoë",    u"Zoe\u0308", u"ZOË",          u"zoe",      u"An\u00ADna",
                                                u"Anna",   u"ANNA",      u"anna",         u"straße",   u"STRASSE",
                                                u"Strase", u"ılgaz",     u"ILGAZ",        u"ilgaz",    u"İlgaz",
                                                u"Élodie", u"ELODIE",    u"e\u0301lodie", u"Øyvind",   u"Oz",
                                                u"o'neil", u"O'NEIL",    u"mary-ann",     u"Mary Ann", u"",
                                                u" ",      u"1st",       u"Ärne",         u"arne",     u"Çelik",
                                                u"celik",  u"иван"};
        const int stemCount = int(std::size(stems));
        DatabaseFolder f;
        f.makeDatabase();
        quint32 state = 7;
        // A fixed seed makes every run insert the same names, drawn from the upper 24 bits of the
        // state.
        auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
        for (const QString &table :
             {QStringLiteral("user_firstname"), QStringLiteral("user_lastname"), QStringLiteral("system_lastname")}) {
            QStringList names;
            for (int i = 0; i < 3000; ++i) {
                // Each name is one stem, and one in three gets a number from 0 to 19 appended (for
                // example "Zoë7"), which makes ties and near-ties common.
                QString name = QString::fromUtf16(stems[next() % stemCount]);
                if (next() % 3 == 0)
                    name += QString::number(next() % 20);
                names << name;
            }
            f.insert(table, names);
        }
        Lists lists;
        // The selects order the stored spellings; the lists order what they
        // show (ılgaz is shown as Ilgaz, among the I's).
        auto selected = [&f](const char *select, const char *column) {
            return inShownOrder(selectedTexts(f, select, column));
        };
        refill(f, NameSource::User, Gender::Both, lists);
        // Each list must equal its select reordered by shown text. Ties keep the select's order.
        QCOMPARE(lists.first.texts(), selected(selectUserFirstNamesSorted, "firstname"));
        QCOMPARE(lists.last.texts(), selected(selectUserLastNamesSorted, "lastname"));
        refill(f, NameSource::BuiltIn, Gender::Both, lists);
        QCOMPARE(lists.last.texts(), selected(selectBuiltInLastNamesSorted, "Last"));
    }

    // Big lists are sorted in two halves on two threads and merged; the
    // halves meet anywhere in a run of equal names, and the shown text is
    // made from the stored bytes (ASCII straight, the rest decoded).
    void sortedInHalves_data()
    {
        QTest::addColumn<QStringList>("stems");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("rawRows");
        const QStringList mixed{QStringLiteral("Smith"),        QStringLiteral("garcía"), QStringLiteral("NGUYEN"),
                                QStringLiteral("Ødegaard"),     QStringLiteral("zoe"),    QStringLiteral("Zoë"),
                                QStringLiteral("ZOE"),          QStringLiteral("straße"), QStringLiteral("STRASSE"),
                                QStringLiteral("e\u0301lodie"), QStringLiteral("Élodie"), QStringLiteral("mary ann"),
                                QStringLiteral("o'NEIL"),       QStringLiteral("x\ty"),   QStringLiteral("ılgaz")};
        const QStringList ties{QStringLiteral("anna"), QStringLiteral("ANNA"), QStringLiteral("Anna"),
                               QStringLiteral("An\u00ADna"), QStringLiteral("aNNa")};
        const QStringList longNames{QStringLiteral("Abcdefghijklmnopqrstuvwxyzabcdefghijklmno"),
                                    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNÖ"),
                                    QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefghijklmnö"),
                                    QStringLiteral("Abcdefghijklmnopqrstuvwxyzabcdefghijklmn-o")};
        // The rows insert 1000 names; 9000 names; 8193 unnumbered ties; 9001 numbered ties; and
        // 6000 long names. Numbered rows append a number from 0 to 49 to each name.
        QTest::newRow("one thread") << mixed << 1000 << true << QString();
        QTest::newRow("mixed ASCII and accents") << mixed << 9000 << true << QString();
        QTest::newRow("one run of ties") << ties << 8193 << false << QString();
        QTest::newRow("ties in every run") << ties << 9001 << true << QString();
        QTest::newRow("keys longer than their heads") << longNames << 6000 << true << QString();
        // Bytes that are no UTF-8 read as U+FFFD, a byte-order mark is dropped.
        QTest::newRow("bytes that are no UTF-8") << mixed << 5000 << true
                                                 << QStringLiteral("X'EFBBBF7A6F65', X'7A6FFF65', X'C3', X'41C3A9FF', "
                                                                   "X'EFBBBF', X'', X'F09F9880616E6E61'");
    }
    void sortedInHalves()
    {
        QFETCH(QStringList, stems);
        QFETCH(int, count);
        QFETCH(bool, numbered);
        QFETCH(QString, rawRows);
        DatabaseFolder f;
        f.makeDatabase();
        quint32 state = 11;
        auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
        QStringList names;
        for (int i = 0; i < count; ++i) {
            QString name = stems.at(int(next() % quint32(stems.size())));
            if (numbered)
                name += QString::number(next() % 50);
            names << name;
        }
        f.insert(QStringLiteral("user_firstname"), names);
        // Each raw hex literal is cast to text, so its bytes are stored as a text value rather
        // than a blob.
        for (const QString &raw : rawRows.split(QStringLiteral(", "), Qt::SkipEmptyParts))
            execSql(f.databaseFile(), QStringLiteral("insert into user_firstname values (cast(%1 as text))").arg(raw));
        Lists lists;
        refill(f, NameSource::User, Gender::Both, lists);
        // Every raw row must be listed, so the count is the generated names plus the raw rows.
        QCOMPARE(lists.first.count(),
                 qsizetype(count + rawRows.split(QStringLiteral(", "), Qt::SkipEmptyParts).size()));
        // Unlike sortedAsTheSelects, this takes the select's own order with no reordering by shown
        // text.
        QCOMPARE(lists.first.texts(), selectedTexts(f, selectUserFirstNamesSorted, "firstname"));
    }

    // The lists come back in the order a reader expects, accents among their
    // letters; DISTINCT keeps accented spellings apart.
    void readingOrder()
    {
        DatabaseFolder f;
        f.makeDatabase();
        f.insert(QStringLiteral("user_firstname"),
                 {QStringLiteral("Zoë"), QStringLiteral("ßandra"), QStringLiteral("Ärne"), QStringLiteral("Élodie"),
                  QStringLiteral("zoe"), QStringLiteral("Sandra"), QStringLiteral("Arne"), QStringLiteral("Elodie"),
                  QStringLiteral("Ssandra"), QStringLiteral("Øyvind"), QStringLiteral("Oz"),
                  QStringLiteral("Zachary")});
        f.insert(QStringLiteral("system_mfirstname"),
                 {QStringLiteral("Zoë"), QStringLiteral("ZOE"), QStringLiteral("Émile"), QStringLiteral("ılgaz")});
        f.insert(QStringLiteral("system_ffirstname"),
                 {QStringLiteral("zoe"), QStringLiteral("EMILE"), QStringLiteral("zoë"), QStringLiteral("ILGAZ")});
        Lists lists;
        refill(f, NameSource::User, Gender::Both, lists);
        // Each accented letter follows its plain letter, as in Arne then Ärne. ß follows Ss
        // (Sandra, Ssandra, ßandra), and Øyvind sits among the O's before Oz.
        QCOMPARE(lists.first.texts(),
                 (QStringList{QStringLiteral("Arne"), QStringLiteral("Ärne"), QStringLiteral("Elodie"),
                              QStringLiteral("Élodie"), QStringLiteral("Øyvind"), QStringLiteral("Oz"),
                              QStringLiteral("Sandra"), QStringLiteral("Ssandra"), QStringLiteral("ßandra"),
                              QStringLiteral("Zachary"), QStringLiteral("Zoe"), QStringLiteral("Zoë")}));
        refill(f, NameSource::BuiltIn, Gender::Both, lists);
        // ılgaz and ILGAZ are two names to the collation but one to the eye.
        QCOMPARE(lists.first.texts(),
                 (QStringList{QStringLiteral("Emile"), QStringLiteral("Émile"), QStringLiteral("Ilgaz"),
                              QStringLiteral("Zoe"), QStringLiteral("Zoë")}));
        refill(f, NameSource::BuiltIn, Gender::Male, lists);
        // Male reads only its own table, which has Émile, ılgaz shown as Ilgaz, ZOE and Zoë.
        QCOMPARE(lists.first.texts(), (QStringList{QStringLiteral("Émile"), QStringLiteral("Ilgaz"),
                                                   QStringLiteral("Zoe"), QStringLiteral("Zoë")}));
    }

    // The shown text decides the order: a stored ılgaz is shown as Ilgaz and
    // stands among the I's, in every list.
    void sortedAsShown()
    {
        DatabaseFolder f;
        f.makeDatabase();
        // In storage, Izzard comes first and ılgaz second. Every list of all five tables must show
        // the same order, Hugo, Ilgaz, Ivy, Izzard, for each source and gender.
        const QStringList stored{QStringLiteral("Izzard"), QStringLiteral("ılgaz"), QStringLiteral("Ivy"),
                                 QStringLiteral("Hugo")};
        const QStringList shown{QStringLiteral("Hugo"), QStringLiteral("Ilgaz"), QStringLiteral("Ivy"),
                                QStringLiteral("Izzard")};
        for (const char *table :
             {"user_firstname", "user_lastname", "system_mfirstname", "system_ffirstname", "system_lastname"})
            f.insert(QLatin1String(table), stored);
        Lists lists;
        refill(f, NameSource::User, Gender::Both, lists);
        QCOMPARE(lists.first.texts(), shown);
        QCOMPARE(lists.last.texts(), shown);
        for (Gender gender : {Gender::Both, Gender::Male, Gender::Female}) {
            refill(f, NameSource::BuiltIn, gender, lists);
            QCOMPARE(lists.first.texts(), shown);
            QCOMPARE(lists.last.texts(), shown);
        }
    }
};

QTEST_GUILESS_MAIN(TestNameDb)
#include "tst_namedb.moc"
