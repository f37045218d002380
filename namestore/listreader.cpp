/*
 * Reads the name lists of the database back out, either as the text a panel shows (proper case) or
 * as raw UTF-8 handed to a sink. The database readers each open their own connection with
 * openNameDatabase and close it before returning. Built-in first names are the one list read once
 * per spelling: readShownList leaves that to the database's sorted selects, while
 * readBuiltInFirstNames folds ASCII case itself and answers false when a name is not plain
 * letters, so the caller falls back to readShownList. readShownNameFiles opens no database and
 * runs the import's file reader instead.
 */
#include "namestore/listreader.h"

#include "platform/database.h"
#include "platform/failure.h"
#include "namestore/namefile.h"
#include "namestore/nametext.h"
#include "namestore/statements.h"

#include <QFile>

#include <algorithm>
#include <string>
#include <unordered_set>

namespace quillfen {

namespace {

// The selects of the lists that keep their duplicates, without their order:
// the caller orders the entries itself.
constexpr const char *kBuiltInLast = "select Last from system_lastname";
constexpr const char *kUserFirst = "select firstname from user_firstname";
constexpr const char *kUserLast = "select lastname from user_lastname";

// Appends the proper-cased text of column for every non-null row, keeping duplicates and the
// select's row order; one buffer is reused for all rows.
void readColumn(DbConnection &connection, const char *select, const char *column, std::vector<QString> &out)
{
    DbRecordSet records;
    records.open(select, connection);
    QString shown;
    bool null = false;
    while (!records.eof()) {
        shown.clear();
        appendProperCase(shown, records.field(column, &null));
        // A null row holds no name.
        if (!null)
            out.push_back(shown);
        records.moveNext();
    }
    records.close();
}

} // namespace

void readStoredNames(const QString &databaseFile, NameSource source, ImportKind kind,
                     const std::function<void(std::string_view utf8)> &sink)
{
    const bool first = kind == ImportKind::FirstNames;
    // Only built-in first names have no select here: BuiltIn with FirstNames gives nullptr and
    // throws.
    const char *select = source == NameSource::User ? (first ? kUserFirst : kUserLast) : first ? nullptr : kBuiltInLast;
    if (!select)
        throw Failure(QStringLiteral("Built-in first names are listed once each: read them with readShownList."));
    DbConnection connection;
    openNameDatabase(connection, databaseFile);
    {
        // The row reader lives in its own block so it is gone before the connection is closed.
        DbRowReader rows(connection, select);
        while (rows.next()) {
            // A null row holds no name.
            if (!rows.isNull(0))
                sink(rows.text(0));
        }
    }
    connection.close();
}

std::vector<QString> readShownList(const QString &databaseFile, NameSource source, Gender gender, ImportKind kind)
{
    using namespace statements;
    std::vector<QString> shown;
    DbConnection connection;
    openNameDatabase(connection, databaseFile);
    const bool first = kind == ImportKind::FirstNames;
    // Any source other than User or BuiltIn leaves the list empty.
    if (source == NameSource::User) {
        readColumn(connection, first ? kUserFirst : kUserLast, first ? "firstname" : "lastname", shown);
    } else if (source == NameSource::BuiltIn && !first) {
        readColumn(connection, kBuiltInLast, "Last", shown);
    } else if (source == NameSource::BuiltIn) {
        // The window's own selects: which spellings count as one name is the
        // database's to say (its collation), as in the panel.
        switch (gender) {
        case Gender::Both:
            readColumn(connection, selectBuiltInFirstNamesSorted, "firstname", shown);
            break;
        case Gender::Male:
            readColumn(connection, selectBuiltInMaleFirstNamesSorted, "mfirst", shown);
            break;
        case Gender::Female:
            readColumn(connection, selectBuiltInFemaleFirstNamesSorted, "ffirst", shown);
            break;
        // No gender reads nothing, so the list comes back empty.
        case Gender::None:
            break;
        }
    }
    connection.close();
    return shown;
}

bool readBuiltInFirstNames(const QString &databaseFile, Gender gender,
                           const std::function<void(std::string_view utf8)> &sink)
{
    std::vector<const char *> selects;
    if (gender == Gender::Both || gender == Gender::Male)
        selects.push_back("select Mfirst, typeof(Mfirst) = 'text' from system_mfirstname");
    if (gender == Gender::Both || gender == Gender::Female)
        selects.push_back("select Ffirst, typeof(Ffirst) = 'text' from system_ffirstname");
    // One row of each spelling that differs in more than case; the first
    // met stands for the others, which give the same drawn text.
    std::vector<std::string> kept;
    std::unordered_set<std::string> folded;
    // Stays true while every name seen is non-null text of ASCII letters only; the first other
    // name ends both loops and the function returns false.
    bool plain = true;
    {
        DbConnection connection;
        openNameDatabase(connection, databaseFile);
        for (const char *select : selects) {
            DbRowReader rows(connection, select);
            while (plain && rows.next()) {
                // A null row holds no name.
                if (rows.isNull(0))
                    continue;
                const std::string_view name = rows.text(0);
                std::string key(name);
                // Column 1 is typeof(...) = 'text', so a stored number or blob, or an empty name,
                // stops the fast path.
                plain = rows.integer(1) != 0 && !key.empty();
                for (char &c : key) {
                    // OR with 0x20 lowercases A to Z and leaves a to z; every other byte,
                    // including any byte of a multi-byte UTF-8 character, ends outside a to z and
                    // clears plain.
                    const char lower = char(c | 0x20);
                    plain = plain && lower >= 'a' && lower <= 'z';
                    c = lower;
                }
                // The insert succeeds only the first time a folded key is seen: "Anna" then "ANNA"
                // both fold to "anna", and only "Anna" is kept, in its stored spelling.
                if (plain && folded.insert(std::move(key)).second)
                    kept.emplace_back(name);
            }
            if (!plain)
                break;
        }
        connection.close();
    }
    if (!plain)
        return false;
    // The sink runs only after all rows are read and the connection closed, so a false answer has
    // given it nothing.
    for (const std::string &name : kept)
        sink(name);
    return true;
}

// Files are read in the given order and their names appended as one list; duplicates stay.
std::vector<QString> readShownNameFiles(const QList<InputPath> &inputs)
{
    std::vector<QString> shown;
    for (const InputPath &input : inputs) {
        QFile file;
        QString error;
        if (!openInput(file, input, error))
            throw Failure(QStringLiteral("%1: '%2'").arg(error, input.shown()));
        NameFileReader reader(file);
        reader.read([&](QStringView name, PieceEnd) {
            // Cut to the import's length first, then proper-cased, as a stored name would be
            // shown.
            shown.push_back(ProperCase(cutName(name.toString())));
            return true;
        });
    }
    return shown;
}

} // namespace quillfen
