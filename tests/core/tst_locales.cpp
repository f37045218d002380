// The locale collections in the shipped names.db: codes, name order and
// separators, surnames that agree with the sex, clean names; and the build
// tool that refuses a faulty collection and keeps the earlier database.

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

// Checks the shipped name database and the tool that builds it, over one read-only connection
// opened in initTestCase and closed in cleanupTestCase. Every query goes through rows(), which
// returns each result row as tab-joined text. names() narrows that to one locale's name list in
// position order. The data checks cover codes and aliases, pattern order and tokens, sex-specific
// surnames, repaired spellings, and the byte-level shape of each name and committed file. The last
// test runs the build tool twice in a scratch directory, first on a valid collection and then on a
// broken one, and compares the output file's hash across the two runs.
class TestLocales : public QObject
{
    Q_OBJECT

    sqlite3 *m_db = nullptr;

    // The rows of a select, each row's columns joined by a tab.
    QStringList rows(const char *sql, const QString &value = QString()) const
    {
        // If a statement fails to prepare, the whole run ends, not just the current test, and the
        // message gives both the SQL and SQLite's error text.
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
        // The UTF-8 copy lives in a local until return, which is after sqlite3_finalize. This
        // matters because SQLITE_STATIC tells SQLite to use the buffer in place without copying
        // it.
        const QByteArray utf8 = value.toUtf8();
        // Only a null QString skips the bind. An empty but non-null string is still bound as
        // parameter 1, while an unbound ? reads as NULL in SQLite.
        if (!value.isNull())
            sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        QStringList out;
        // Stepping stops at the first result other than SQLITE_ROW, so both SQLITE_DONE and a step
        // error simply end the list.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
            out << columns.join(QLatin1Char('\t'));
        }
        sqlite3_finalize(statement);
        return out;
    }

    // Part and sex are pasted into the SQL text as quoted literals, while the locale code is
    // bound. The join through locale.collection lets an alias code such as en_US read the lists of
    // the collection it shares.
    QStringList names(const QString &code, const char *part, const char *sex) const
    {
        const QString sql =
            QStringLiteral("select n.name from locale l join locale_name n on n.collection = l.collection "
                           "where l.code = ? and n.part = '%1' and n.sex = '%2' order by n.position")
                .arg(QLatin1String(part), QLatin1String(sex));
        return rows(sql.toUtf8().constData(), code);
    }

    // Returns true for a character that may not begin or end a name: any Qt whitespace, U+200B to
    // U+200F, U+2060 or U+FEFF, all of which print as nothing.
    static bool invisibleEdge(QChar c)
    {
        const char16_t u = c.unicode();
        return c.isSpace() || (u >= 0x200B && u <= 0x200F) || u == 0x2060 || u == 0xFEFF;
    }

    // Returns the build tool's exit code, or -1 if the tool runs past 120000 ms (two minutes) or
    // ends by crashing. Standard error is captured only when the tool finishes, so on a timeout
    // the errors buffer is left as it was.
    static int runTool(const QStringList &arguments, QByteArray *errors = nullptr)
    {
        QProcess tool;
        tool.start(QStringLiteral(QUILLFEN_MAKENAMESDB), arguments);
        if (!tool.waitForFinished(120000))
            return -1;
        if (errors)
            *errors = tool.readAllStandardError();
        // exitCode() only means something after a normal exit, so a crash is mapped to -1 instead.
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    // Replaces any existing file with exactly these bytes; a short write or failed flush fails the
    // running test.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        QVERIFY(file.flush());
    }

    // Hashes the whole file with SHA-256. An empty result means the file could not be opened,
    // which is why the tool test checks the first hash before comparing against it.
    static QByteArray digest(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The database is opened read-only, so nothing in these tests can alter the shipped file.
        QVERIFY(sqlite3_open_v2(QUILLFEN_SHIPPED_DB, &m_db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
    }

    void cleanupTestCase() { sqlite3_close(m_db); }

    void everyCodeHasNamesAndPatterns()
    {
        const QStringList codes = rows("select code from locale order by code");
        // At least 60 codes must exist, and on failure the actual count is printed.
        QVERIFY2(codes.size() >= 60, qPrintable(QString::number(codes.size())));
        // These sample codes must all be present; the sample mixes bare language codes with
        // language_COUNTRY forms across several scripts.
        for (const char *code : {"en_US", "de", "ja", "zh_CN", "ko", "hu", "ru", "cs_CZ", "pl", "vi"})
            QVERIFY2(codes.contains(QLatin1String(code)), code);
        // Every code reaches first names, last names and a full-name pattern.
        const QStringList lacking = rows(
            "select code from locale l where not exists (select 1 from locale_name n where n.collection = l.collection "
            "and n.part = 'first') or not exists (select 1 from locale_name n where n.collection = l.collection and "
            "n.part = 'last') or not exists (select 1 from locale_pattern p where p.collection = l.collection and "
            "p.kind = 'name')");
        // The three NOT EXISTS tests are joined by OR, so any code that lacks even one of the
        // three is listed in the failure.
        QCOMPARE(lacking, QStringList());
        // Aliases share the collection rather than a copy of it.
        QCOMPARE(rows("select collection from locale where code = ?", QStringLiteral("en_US")),
                 QStringList{QStringLiteral("en")});
        // The title is a column of the locale row and is read by its own code, not taken from the
        // shared collection.
        QCOMPARE(rows("select title from locale where code = ?", QStringLiteral("de_AT")),
                 QStringList{QStringLiteral("German (Austria)")});
        // Positions run 0, 1, ... down each list, so indexes mean the same names everywhere.
        QCOMPARE(rows("select collection, part, sex from locale_name group by collection, part, sex "
                      "having min(position) <> 0 or max(position) <> count(*) - 1"),
                 QStringList());
    }

    // Each row gives a code and its full-name patterns in position order. For example, zh_CN and
    // ko join surname and given name with no space, ja and vi separate them with a space, and hu
    // and de list a prefixed pattern before the plain one.
    void nameOrderAndSeparator_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("patterns");
        QTest::newRow("ja") << QStringLiteral("ja") << QStringList{QStringLiteral("{{lastName}} {{firstName}}")};
        QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << QStringList{QStringLiteral("{{lastName}}{{firstName}}")};
        QTest::newRow("ko") << QStringLiteral("ko") << QStringList{QStringLiteral("{{lastName}}{{firstName}}")};
        QTest::newRow("hu") << QStringLiteral("hu")
                            << QStringList{QStringLiteral("{{prefix}} {{lastName}} {{firstName}}"),
                                           QStringLiteral("{{lastName}} {{firstName}}")};
        QTest::newRow("vi family name first")
            << QStringLiteral("vi") << QStringList{QStringLiteral("{{lastName}} {{firstName}}")};
        QTest::newRow("de") << QStringLiteral("de")
                            << QStringList{QStringLiteral("{{prefix}} {{firstName}} {{lastName}}"),
                                           QStringLiteral("{{firstName}} {{lastName}}")};
    }

    void nameOrderAndSeparator()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, patterns);
        // Only patterns of kind 'name' are compared, and the whole ordered list must match, so an
        // extra or reordered pattern also fails.
        QCOMPARE(rows("select p.pattern from locale l join locale_pattern p on p.collection = l.collection "
                      "where l.code = ? and p.kind = 'name' order by p.position",
                      code),
                 patterns);
    }

    void everyPatternCanBeFilled()
    {
        // A token needs a list of its part: no English titles on names that have none.
        const QStringList patterns = rows("select l.code, p.pattern from locale l join locale_pattern p "
                                          "on p.collection = l.collection where p.kind = 'name'");
        // Only these three optional tokens are checked here; everyCodeHasNamesAndPatterns already
        // requires first-name and last-name lists for every code.
        const QList<std::pair<QString, QString>> tokens = {{QStringLiteral("{{prefix}}"), QStringLiteral("prefix")},
                                                           {QStringLiteral("{{middleName}}"), QStringLiteral("middle")},
                                                           {QStringLiteral("{{suffix}}"), QStringLiteral("suffix")}};
        for (const QString &row : patterns) {
            // Each row reads "code\tpattern", so section 0 is the code. For example,
            // "de\t{{prefix}} {{firstName}} {{lastName}}" yields de, which is then checked for any
            // 'prefix' name in its collection.
            const QString code = row.section(QLatin1Char('\t'), 0, 0);
            for (const auto &[token, part] : tokens) {
                if (row.contains(token)) {
                    // The part is pasted into the query text and the code is bound. With limit 1
                    // the query stops at the first matching name, of any sex.
                    const QStringList found = rows(QStringLiteral("select 1 from locale l join locale_name n on "
                                                                  "n.collection = l.collection where l.code = ? and "
                                                                  "n.part = '%1' limit 1")
                                                       .arg(part)
                                                       .toUtf8()
                                                       .constData(),
                                                   code);
                    QVERIFY2(!found.isEmpty(), qPrintable(row));
                }
            }
        }
    }

    // Each row gives a female and a male surname, each of which must sit in its own list, plus an
    // ending that every female surname shares. An empty sample or ending skips that check, so lv
    // is held only to having both lists and both surname patterns.
    void surnamesAgreeWithTheSex_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("female");
        QTest::addColumn<QString>("male");
        QTest::addColumn<QString>("femaleEnding"); // every female surname ends so
        QTest::newRow("cs_CZ") << QStringLiteral("cs_CZ") << QStringLiteral("Adamová") << QStringLiteral("Adam")
                               << QStringLiteral("á");
        QTest::newRow("ru") << QStringLiteral("ru") << QStringLiteral("Абрамова") << QStringLiteral("Абрамов")
                            << QStringLiteral("а");
        QTest::newRow("pl") << QStringLiteral("pl") << QStringLiteral("Kowalska") << QStringLiteral("Kowalski")
                            << QString();
        QTest::newRow("lv") << QStringLiteral("lv") << QString() << QString() << QString();
    }

    void surnamesAgreeWithTheSex()
    {
        QFETCH(QString, code);
        QFETCH(QString, female);
        QFETCH(QString, male);
        QFETCH(QString, femaleEnding);
        const QStringList women = names(code, "last", "female");
        const QStringList men = names(code, "last", "male");
        QVERIFY(!women.isEmpty());
        QVERIFY(!men.isEmpty());
        // Grouping the 'last' patterns by sex must give exactly female and male. A 'generic'
        // surname pattern fails this, and so does a missing sex.
        QCOMPARE(rows("select p.sex from locale l join locale_pattern p on p.collection = l.collection "
                      "where l.code = ? and p.kind = 'last' group by p.sex order by p.sex",
                      code),
                 (QStringList{QStringLiteral("female"), QStringLiteral("male")}));
        // When samples are given, the female form must be only in the female list. For example,
        // for ru, Абрамова is in the female list and not the male one, while Абрамов is in the
        // male list.
        if (!female.isEmpty()) {
            QVERIFY2(women.contains(female), qPrintable(female));
            QVERIFY2(!men.contains(female), qPrintable(female));
            QVERIFY2(men.contains(male), qPrintable(male));
        }
        // cs_CZ requires every female surname to end in á, and ru in а. pl has no single ending,
        // since Nowak is the same in both lists.
        if (!femaleEnding.isEmpty()) {
            for (const QString &name : women)
                QVERIFY2(name.endsWith(femaleEnding), qPrintable(name));
        }
    }

    void polishSurnamesSplitBySex()
    {
        const QStringList women = names(QStringLiteral("pl"), "last", "female");
        const QStringList men = names(QStringLiteral("pl"), "last", "male");
        // Same length and order: the female list is the male one in its female forms.
        QCOMPARE(women.size(), men.size());
        // The two lists are index-aligned. If Cichy is at index k of the male list, index k of the
        // female list must hold Cicha, and Nowak must map to itself.
        for (const auto &[m, f] : {std::pair{"Nowak", "Nowak"}, {"Cichy", "Cicha"}, {"Konieczny", "Konieczna"}}) {
            const qsizetype at = men.indexOf(QString::fromUtf8(m));
            QVERIFY2(at >= 0, m);
            QCOMPARE(women.at(at), QString::fromUtf8(f));
        }
        // Konieczna may appear only as a female form, never in the male list.
        QVERIFY(!men.contains(QStringLiteral("Konieczna")));
        // No generic surname list may exist for pl, so it holds only the two sexed surname lists.
        QVERIFY(
            rows("select 1 from locale_name where collection = 'pl' and part = 'last' and sex = 'generic'").isEmpty());
    }

    void russianMiddleNames()
    {
        const QStringList women = names(QStringLiteral("ru"), "middle", "female");
        const QStringList men = names(QStringLiteral("ru"), "middle", "male");
        // Each list must have more than ten names, and then every name is checked for its ending:
        // female ones end in на, male ones in ич.
        QVERIFY(women.size() > 10);
        QVERIFY(men.size() > 10);
        for (const QString &name : women)
            QVERIFY2(name.endsWith(QStringLiteral("на")), qPrintable(name));
        for (const QString &name : men)
            QVERIFY2(name.endsWith(QStringLiteral("ич")), qPrintable(name));
        // Locales that only had English middle names by fallback have none.
        QVERIFY(names(QStringLiteral("ja"), "middle", "generic").isEmpty());
    }

    // Faults of the source that the committed files mend.
    void mendedFaultsStayMended_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("list"); // part.sex
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("absent");
        // Each row gives a locale, one of its lists, a spelling that must be present, and the
        // flawed spelling that must not be. For example, the el female first names hold Άννα with
        // its accent, not Αννα.
        QTest::newRow("Greek accents") << QStringLiteral("el") << QByteArray("first.female") << QStringLiteral("Άννα")
                                       << QStringLiteral("Αννα");
        QTest::newRow("mojibake") << QStringLiteral("nl") << QByteArray("first.male") << QStringLiteral("Ömer")
                                  << QStringLiteral("Ã\u0096mer");
        QTest::newRow("run-together") << QStringLiteral("hr") << QByteArray("last.generic")
                                      << QStringLiteral("Balog Šandor") << QStringLiteral("BalogŠandor");
        QTest::newRow("lower-case word") << QStringLiteral("fr_CA") << QByteArray("last.generic")
                                         << QStringLiteral("Le Gall") << QStringLiteral("Le gall");
        QTest::newRow("Sorani vowel") << QStringLiteral("ku_ckb") << QByteArray("first.male") << QStringLiteral("کاوە")
                                      << QStringLiteral("كاوه\u200c");
        QTest::newRow("stray digits") << QStringLiteral("en_AU_ocker") << QByteArray("first.female")
                                      << QStringLiteral("Mia") << QStringLiteral("Mia+3");
    }

    void mendedFaultsStayMended()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, list);
        QFETCH(QString, present);
        QFETCH(QString, absent);
        // split('.') turns "first.female" into the part "first" and the sex "female" that names()
        // expects.
        const QList<QByteArray> pieces = list.split('.');
        const QStringList found = names(code, pieces.at(0).constData(), pieces.at(1).constData());
        QVERIFY2(found.contains(present), qPrintable(present));
        QVERIFY2(!found.contains(absent), qPrintable(absent));
        // No name of the locale still has the fault's characters.
        const QString all = found.join(QLatin1Char('\n'));
        // Beyond the one absent spelling, ku_ckb's whole list must be free of U+200C and U+0643.
        // hr's whole list must have no lower-case letter followed directly by an upper-case one,
        // such as the gŠ in BalogŠandor.
        if (code == QLatin1String("ku_ckb"))
            QVERIFY(!all.contains(QChar(0x200C)) && !all.contains(QChar(0x0643)));
        if (code == QLatin1String("hr"))
            QVERIFY(!all.contains(QRegularExpression(QStringLiteral("\\p{Ll}\\p{Lu}"))));
    }

    void namesAreClean()
    {
        sqlite3_stmt *statement = nullptr;
        QCOMPARE(
            sqlite3_prepare_v2(m_db, "select collection, part, sex, name from locale_name", -1, &statement, nullptr),
            SQLITE_OK);
        qsizetype count = 0;
        QSet<QString> seen;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The name is read as a blob, so its stored bytes reach the decoder exactly as they
            // are and invalid UTF-8 shows up as a decode error.
            const QByteArray bytes(reinterpret_cast<const char *>(sqlite3_column_blob(statement, 3)),
                                   sqlite3_column_bytes(statement, 3));
            // A new decoder is made for each row, so hasError() reports only this name's bytes and
            // an error never carries over to the next row.
            auto decode = QStringDecoder(QStringDecoder::Utf8);
            const QString name = decode(bytes);
            // The label reads collection/part.sex, for example "pl/last.female", and it starts
            // every failure message for that name.
            const QString list = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)))
                                 + QLatin1Char('/')
                                 + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)))
                                 + QLatin1Char('.')
                                 + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 2)));
            const QByteArray where = (list + QStringLiteral(": ") + name).toUtf8();
            QVERIFY2(!decode.hasError(), where.constData());
            // This fails on the empty name and on any name whose first or last character is
            // whitespace or an invisible mark, such as "Anna" followed by U+200C.
            QVERIFY2(!name.isEmpty() && !invisibleEdge(name.front()) && !invisibleEdge(name.back()), where.constData());
            QVERIFY2(!name.contains(QStringLiteral("  ")), where.constData());
            // The name must already be in Normalization Form C. For example, "Rene" followed by a
            // combining acute differs from its composed form and fails.
            QVERIFY2(name.normalized(QString::NormalizationForm_C) == name, where.constData());
            // Uniqueness is checked per list: the key joins the list label and the name with a
            // tab, so the same name may appear in two different lists.
            QVERIFY2(!seen.contains(list + QLatin1Char('\t') + name), where.constData());
            seen.insert(list + QLatin1Char('\t') + name);
            ++count;
        }
        sqlite3_finalize(statement);
        // More than 50000 names must be read in all, so an empty or cut-short table also fails.
        QVERIFY(count > 50000);
    }

    void committedFilesArePlainUtf8()
    {
        // Walks every .txt and .tsv file under data/locales in the source tree, including
        // subfolders.
        QDirIterator it(QStringLiteral(QUILLFEN_SOURCE_DIR "/data/locales"),
                        {QStringLiteral("*.txt"), QStringLiteral("*.tsv")}, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // A new decoder is made for each file, so one file's decode error does not carry over
            // to the next.
            auto decode = QStringDecoder(QStringDecoder::Utf8);
            const QString text = decode(bytes);
            QVERIFY2(!decode.hasError(), qPrintable(path));
            // Each file must have no leading UTF-8 byte-order mark, no CR anywhere, and a final
            // LF. An empty file fails because it does not end in LF.
            QVERIFY2(!bytes.startsWith("\xEF\xBB\xBF") && !bytes.contains('\r') && bytes.endsWith('\n'),
                     qPrintable(path));
            // Two LFs in a row would mean a blank line, which is not allowed anywhere.
            QVERIFY2(!bytes.contains("\n\n"), qPrintable(path));
            ++files;
        }
        // More than 200 files must be found, so a wrong folder that yields nothing fails.
        QVERIFY(files > 200);
    }

    // The build tool: a faulty collection stops the build with a message and
    // leaves the earlier names.db as it was.
    void toolRefusesFaultyCollections_data()
    {
        // Each row names a file under the scratch locales folder, the bytes written to it, and
        // text that the tool's standard error must contain. For example, "padded" starts a line
        // with a space and expects "edge".
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("padded") << QStringLiteral("xx/first.female.txt") << QByteArray("Anna\n Berta\n")
                                << QByteArray("edge");
        QTest::newRow("empty line") << QStringLiteral("xx/first.female.txt") << QByteArray("Anna\n\nBerta\n")
                                    << QByteArray("edge");
        QTest::newRow("zero-width edge") << QStringLiteral("xx/first.female.txt") << QByteArray("Anna\xE2\x80\x8C\n")
                                         << QByteArray("edge");
        QTest::newRow("duplicate") << QStringLiteral("xx/first.female.txt") << QByteArray("Anna\nAnna\n")
                                   << QByteArray("again");
        QTest::newRow("not UTF-8") << QStringLiteral("xx/first.female.txt") << QByteArray("Ren\xE9\n")
                                   << QByteArray("UTF-8");
        QTest::newRow("CR LF") << QStringLiteral("xx/first.female.txt") << QByteArray("Anna\r\n") << QByteArray("LF");
        QTest::newRow("decomposed") << QStringLiteral("xx/first.female.txt") << QByteArray("Rene\xCC\x81\n")
                                    << QByteArray("normal form");
        // The part in the file name is misspelled as frist, and the message must name the PART.SEX
        // form.
        QTest::newRow("unknown list") << QStringLiteral("xx/frist.female.txt") << QByteArray("Anna\n")
                                      << QByteArray("PART.SEX");
        // Pattern rows replace the whole patterns.tsv: a header of kind, sex, weight and pattern,
        // followed by tab-separated rows. Each differs from the valid file in a single point, such
        // as {{first}} in place of {{firstName}}.
        QTest::newRow("unknown token") << QStringLiteral("xx/patterns.tsv")
                                       << QByteArray(
                                              "kind\tsex\tweight\tpattern\nname\tgeneric\t1\t{{first}} {{lastName}}\n"
                                              "last\tgeneric\t1\t{{lastName}}\n")
                                       << QByteArray("{{first}}");
        // {{prefix}} is a known token, but collection xx has no prefix list to fill it.
        QTest::newRow("token without list")
            << QStringLiteral("xx/patterns.tsv")
            << QByteArray("kind\tsex\tweight\tpattern\nname\tgeneric\t1\t{{prefix}} "
                          "{{firstName}} {{lastName}}\nlast\tgeneric\t1\t{{lastName}}\n")
            << QByteArray("without a list");
        QTest::newRow("zero weight") << QStringLiteral("xx/patterns.tsv")
                                     << QByteArray(
                                            "kind\tsex\tweight\tpattern\nname\tgeneric\t0\t{{firstName}} {{lastName}}\n"
                                            "last\tgeneric\t1\t{{lastName}}\n")
                                     << QByteArray("weight");
        // The file has only a full-name pattern and no pattern of kind 'last'.
        QTest::newRow("no surname pattern") << QStringLiteral("xx/patterns.tsv")
                                            << QByteArray("kind\tsex\tweight\tpattern\nname\tgeneric\t1\t{{firstName}} "
                                                          "{{lastName}}\n")
                                            << QByteArray("surname pattern");
        // locales.tsv itself is replaced by one whose code xx points to collection yy, which has
        // no folder.
        QTest::newRow("missing collection")
            << QStringLiteral("locales.tsv")
            << QByteArray("code\tcollection\ttitle\tendonym\tlanguage\tcountry\tvariant\t"
                          "script\tdirection\nxx\tyy\tX\tX\txx\t\t\tLatn\tltr\n")
            << QByteArray("yy");
    }

    void toolRefusesFaultyCollections()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Builds a valid scratch tree. locales.tsv defines codes xx and xx_YY, both sharing
        // collection xx. The xx folder holds one female first-name list, one generic surname list,
        // and patterns for full names and surnames.
        const QString root = dir.filePath(QStringLiteral("locales"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/xx")));
        write(root + QStringLiteral("/locales.tsv"),
              "code\tcollection\ttitle\tendonym\tlanguage\tcountry\tvariant\tscript\tdirection\n"
              "xx\txx\tX\tX\txx\t\t\tLatn\tltr\nxx_YY\txx\tX (Y)\tX (Y)\txx\tYY\t\tLatn\tltr\n");
        write(root + QStringLiteral("/xx/first.female.txt"), "Anna\nBerta\n");
        write(root + QStringLiteral("/xx/last.generic.txt"), "Smith\n");
        write(root + QStringLiteral("/xx/patterns.tsv"), "kind\tsex\tweight\tpattern\nname\tgeneric\t1\t{{firstName}} "
                                                         "{{lastName}}\nlast\tgeneric\t1\t{{lastName}}\n");
        // A one-name Census fixture keeps each run of the tool short.
        const QByteArray figures = "name\tpercent\tcumulative_percent\trank\n";
        // Each of the three lists gets a one-name file and a frequency table holding the header
        // and a single row at 1.000.
        for (const auto &[list, name] : {std::pair{"male", "JOHN"}, {"female", "MARY"}, {"last", "SMITH"}}) {
            write(dir.filePath(QLatin1String(list) + QStringLiteral(".txt")), QByteArray(name) + '\n');
            write(dir.filePath(QLatin1String(list) + QStringLiteral(".freq.tsv")),
                  figures + name + "\t1.000\t1.000\t1\n");
        }
        const QString data = QStringLiteral(QUILLFEN_SOURCE_DIR "/data/");
        const QString output = dir.filePath(QStringLiteral("names.db"));
        // The arguments run in this order: the schema, the output file, the three name lists, the
        // frequency SQL with its three tables, the locale SQL, and the locale folder.
        const QStringList arguments = {data + QStringLiteral("schema.sql"),
                                       output,
                                       dir.filePath(QStringLiteral("male.txt")),
                                       dir.filePath(QStringLiteral("female.txt")),
                                       dir.filePath(QStringLiteral("last.txt")),
                                       data + QStringLiteral("frequency.sql"),
                                       dir.filePath(QStringLiteral("male.freq.tsv")),
                                       dir.filePath(QStringLiteral("female.freq.tsv")),
                                       dir.filePath(QStringLiteral("last.freq.tsv")),
                                       data + QStringLiteral("locales.sql"),
                                       root};
        QByteArray errors;
        // The valid tree must build first, so that a later failure can come only from the one
        // changed file.
        QCOMPARE(runTool(arguments, &errors), 0);
        const QByteArray before = digest(output);
        QVERIFY(!before.isEmpty());

        // Only the unknown-list row writes a .txt other than first.female.txt. The valid
        // first.female.txt is removed so that the misspelled file is the collection's only
        // first-name file.
        if (file.endsWith(QLatin1String(".txt")) && file != QLatin1String("xx/first.female.txt"))
            QVERIFY(QFile::remove(root + QStringLiteral("/xx/first.female.txt")));
        write(root + QLatin1Char('/') + file, bytes);
        // The tool must exit with code 1, not succeed and not crash (-1). Its standard error must
        // start with the tool's name prefix and contain the row's message.
        QCOMPARE(runTool(arguments, &errors), 1);
        QVERIFY2(errors.startsWith("makenamesdb: ") && errors.contains(message), errors.constData());
        // The earlier names.db must be unchanged, checked byte for byte by hash, and no
        // names.db.part file may be left behind.
        QCOMPARE(digest(output), before);
        QVERIFY(!QFile::exists(output + QStringLiteral(".part")));
    }
};

QTEST_GUILESS_MAIN(TestLocales)
#include "tst_locales.moc"
