#include "namestore/namestore.h"

#include "platform/collation.h"
#include "platform/database.h"
#include "namestore/namelistmodel.h"
#include "namestore/nametext.h"
#include "namestore/sortedlist.h"
#include "namestore/statements.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

void openNameDatabase(DbConnection &connection, const QString &databaseFile)
{
    connection.open(databaseFile);
}

namespace {

enum class Rows { All, Distinct };

// The select orders the stored spellings; the list shows them proper-cased,
// and the shown text decides the order (ılgaz is shown as Ilgaz and sorts
// among the I's, not after Izzard). Names equal in the shown order keep the
// select's order. Lists of ASCII names need none of this: the collation
// ignores case.
void orderAsShown(NameRows &rows)
{
    const qsizetype n = rows.size();
    const SortKeyMaker maker;
    std::string keys;
    std::vector<size_t> ends(static_cast<size_t>(n));
    for (qsizetype row = 0; row < n; ++row) {
        maker.append(keys, rows.at(row));
        ends[size_t(row)] = keys.size();
    }
    const auto key = [&](size_t row) {
        const size_t begin = row == 0 ? 0 : ends[row - 1];
        return std::string_view(keys).substr(begin, ends[row] - begin);
    };
    std::vector<size_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    NameRows sorted;
    sorted.reserve(n, rows.textSize());
    for (const size_t row : order)
        sorted.append(rows.at(qsizetype(row)));
    rows = std::move(sorted);
}

void fillList(DbRecordSet &records, DbConnection &connection, const char *select, const char *column,
              NameListModel &list, Rows kind = Rows::All)
{
    records.open(select, connection);
    NameRows rows;
    QString cased;
    // A distinct list shows each text once, also where the collation keeps
    // two spellings apart that proper case makes one (ılgaz and ILGAZ are
    // both Ilgaz; deleting it removes both).
    QSet<QString> shown;
    bool null = false;
    bool asciiOnly = true;
    try {
        while (!records.eof()) {
            cased.clear();
            const QString stored = records.field(column, &null);
            asciiOnly =
                asciiOnly && std::all_of(stored.begin(), stored.end(), [](QChar c) { return c.unicode() < 0x80; });
            appendProperCase(cased, stored);
            // A null row holds no name.
            if (!null && (kind == Rows::All || !std::as_const(shown).contains(cased))) {
                rows.append(cased);
                if (kind == Rows::Distinct)
                    shown.insert(cased);
            }
            records.moveNext();
        }
    } catch (...) {
        list.assign(std::move(rows));
        records.close();
        throw;
    }
    if (!asciiOnly)
        orderAsShown(rows);
    list.assign(std::move(rows));
    if (records.state() != ObjectState::Closed)
        records.close();
}

} // namespace

void refillNameLists(const QString &databaseFile, NameSource source, Gender gender, NameListModel &firstNames,
                     NameListModel &lastNames)
{
    using namespace statements;
    DbConnection connection;
    openNameDatabase(connection, databaseFile);
    DbRecordSet records;
    if (source == NameSource::User) {
        fillSortedList(connection, selectUserFirstNames, firstNames);
        fillSortedList(connection, selectUserLastNames, lastNames);
    } else if (source == NameSource::BuiltIn) {
        fillSortedList(connection, selectBuiltInLastNames, lastNames);
        switch (gender) {
        case Gender::Both:
            fillList(records, connection, selectBuiltInFirstNamesSorted, "firstname", firstNames, Rows::Distinct);
            break;
        case Gender::Male:
            fillList(records, connection, selectBuiltInMaleFirstNamesSorted, "mfirst", firstNames, Rows::Distinct);
            break;
        case Gender::Female:
            fillList(records, connection, selectBuiltInFemaleFirstNamesSorted, "ffirst", firstNames, Rows::Distinct);
            break;
        case Gender::None:
            break;
        }
    }
    if (connection.state() != ObjectState::Closed)
        connection.close();
}

void deleteListedName(DbConnection &connection, const char *statement, const QString &listed)
{
    // The list shows names through ProperCase: the delete matches on it too.
    connection.defineFunction("propercase", ProperCase);
    connection.execute(statement, listed);
}

const char *insertStatement(NameSource source, ImportKind kind)
{
    using namespace statements;
    const bool first = kind == ImportKind::FirstNames;
    switch (source) {
    case NameSource::BuiltIn:
        return first ? insertBuiltInFemaleFirstName : insertBuiltInLastName;
    case NameSource::User:
        return first ? insertUserFirstName : insertUserLastName;
    case NameSource::None:
        break;
    }
    return nullptr;
}

} // namespace quillfen
