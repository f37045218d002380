/*
 * Reads the locale collections of names.db without writing to it: readLocaleSummaries gives one
 * row per code with counts of its distinct first, last and middle names, and readLocaleCollection
 * loads one code's name lists and patterns. Each opens its own connection, runs fixed selects
 * through DbRowReader and passes any DatabaseFailure through rethrow, which turns a missing table
 * into a Failure naming the file. A code is looked up exactly first, then by comparing normalised
 * forms against every stored code.
 */
#include "namestore/localestore.h"

#include "platform/database.h"
#include "platform/failure.h"

#include <QByteArray>

namespace quillfen {

namespace {

constexpr const char *kFindCode = "select code, collection, title from locale where code = ?";
constexpr const char *kAllCodes = "select code from locale order by code";
// The last column is 1 when any last name of the collection has a sex other than generic, read as
// gendered surnames.
constexpr const char *kSummaries =
    "select l.code, l.collection, l.title, l.language, l.country, l.variant,"
    " (select count(distinct name) from locale_name n where n.collection = l.collection and n.part = 'first'),"
    " (select count(distinct name) from locale_name n where n.collection = l.collection and n.part = 'last'),"
    " (select count(distinct name) from locale_name n where n.collection = l.collection and n.part = 'middle'),"
    " exists (select 1 from locale_name n where n.collection = l.collection and n.part = 'last'"
    " and n.sex <> 'generic')"
    " from locale l order by l.code";
// One select a list, by position: an index drawn from a seed means the same
// name on every machine.
constexpr const char *kList =
    "select name from locale_name where collection = ? and part = ? and sex = ? order by position";
// Ordered by kind and sex first, so each pattern vector receives its rows in position order.
constexpr const char *kPatterns =
    "select kind, sex, weight, pattern from locale_pattern where collection = ? order by kind, sex, position";

// Indexed in LocalePart and LocaleSex order, so lists[part][sex] filled here is what
// LocaleCollection::list reads.
constexpr const char *kPartNames[kLocaleParts] = {"first", "middle", "last", "prefix", "suffix"};
constexpr const char *kSexNames[kLocaleSexes] = {"generic", "female", "male"};

QString text(const DbRowReader &rows, int column)
{
    const std::string_view utf8 = rows.text(column);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The shipped database is only read: an installed one is not ours to write.
void openLocales(DbConnection &connection, const QString &databaseFile)
{
    connection.open(databaseFile, DbAccess::ReadOnly);
}

// A names.db made before the locale collections has no tables for them.
[[noreturn]] void rethrow(const DatabaseFailure &failure, const QString &databaseFile)
{
    // Only a missing object is reworded; every other database failure goes on unchanged.
    if (failure.missingObject())
        throw Failure(QStringLiteral("'%1' holds no locale collections; it was made by an older version of Quillfen.")
                          .arg(databaseFile));
    throw failure;
}

QString normalised(QString code)
{
    // Both "en-US" and "en_us" become "en_us", so codes that differ only in separator or case
    // compare equal.
    return code.replace(QLatin1Char('-'), QLatin1Char('_')).toCaseFolded();
}

} // namespace

std::vector<LocaleSummary> readLocaleSummaries(const QString &databaseFile)
{
    std::vector<LocaleSummary> out;
    DbConnection connection;
    openLocales(connection, databaseFile);
    try {
        DbRowReader rows(connection, kSummaries);
        while (rows.next()) {
            LocaleSummary row;
            row.code = text(rows, 0);
            row.collection = text(rows, 1);
            row.title = text(rows, 2);
            row.language = text(rows, 3);
            row.country = text(rows, 4);
            row.variant = text(rows, 5);
            row.firstNames = rows.integer(6);
            row.lastNames = rows.integer(7);
            row.middleNames = rows.integer(8);
            row.genderedSurnames = rows.integer(9) != 0;
            out.push_back(std::move(row));
        }
    } catch (const DatabaseFailure &failure) {
        rethrow(failure, databaseFile);
    }
    connection.close();
    return out;
}

LocaleCollection readLocaleCollection(const QString &databaseFile, const QString &code)
{
    LocaleCollection locale;
    DbConnection connection;
    openLocales(connection, databaseFile);
    try {
        // On a hit the row's code, collection and title are stored, so the stored spelling of the
        // code replaces the one asked for.
        auto find = [&](const QString &wanted) {
            const QByteArray utf8 = wanted.toUtf8();
            DbRowReader rows(connection, kFindCode);
            rows.bind(1, std::string_view(utf8.constData(), size_t(utf8.size())));
            if (!rows.next())
                return false;
            locale.code = text(rows, 0);
            locale.collection = text(rows, 1);
            locale.title = text(rows, 2);
            return true;
        };
        // After an exact miss every code is scanned in code order and the first whose normalised
        // form matches wins: "en-us" finds "en_US", which find then loads.
        if (!find(code)) {
            QString match;
            {
                DbRowReader rows(connection, kAllCodes);
                while (rows.next() && match.isEmpty()) {
                    const QString candidate = text(rows, 0);
                    if (normalised(candidate) == normalised(code))
                        match = candidate;
                }
            }
            // An empty match means no stored code normalises to the asked one.
            if (match.isEmpty() || !find(match))
                throw UnknownLocale(
                    QStringLiteral("Unknown locale '%1'; 'quillfen locales' lists the codes.").arg(code));
        }
        // The bytes stay in this array for the rest of the function because collectionText only
        // views them and is bound to every later select.
        const QByteArray collection = locale.collection.toUtf8();
        const std::string_view collectionText(collection.constData(), size_t(collection.size()));
        // Five parts times three sexes gives fifteen selects; each list is padded once whole, an
        // empty list too.
        for (int part = 0; part < kLocaleParts; ++part) {
            for (int sex = 0; sex < kLocaleSexes; ++sex) {
                DbRowReader rows(connection, kList);
                rows.bind(1, collectionText);
                rows.bind(2, kPartNames[part]);
                rows.bind(3, kSexNames[sex]);
                PackedNames &list = locale.lists[size_t(part)][size_t(sex)];
                while (rows.next())
                    list.add(rows.text(0));
                list.pad();
            }
        }
        DbRowReader rows(connection, kPatterns);
        rows.bind(1, collectionText);
        while (rows.next()) {
            const std::string_view sex = rows.text(1);
            // The weight column is taken as an unsigned 32-bit value; the pattern text is copied
            // out of the row.
            LocalePattern pattern{std::uint32_t(rows.integer(2)), std::string(rows.text(3))};
            if (rows.text(0) == "name") {
                locale.namePatterns.push_back(std::move(pattern));
            } else {
                // Any kind other than "name" goes to the surname patterns; any sex other than
                // female or male, generic included, lands in slot 0.
                const size_t s = sex == "female" ? 1 : sex == "male" ? 2 : 0;
                locale.lastPatterns[s].push_back(std::move(pattern));
            }
        }
    } catch (const DatabaseFailure &failure) {
        rethrow(failure, databaseFile);
    }
    connection.close();
    return locale;
}

} // namespace quillfen
