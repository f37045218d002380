#include "namestore.h"

#include "database.h"
#include "namelistmodel.h"
#include "propercase.h"
#include "statements.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

QStringView cutName(QStringView name)
{
    if (name.size() <= kNameLength)
        return name;
    qsizetype units = 0;
    for (qsizetype characters = 0; units < name.size() && characters < kNameLength; ++characters) {
        const bool pair = name.at(units).isHighSurrogate() && units + 1 < name.size()
                       && name.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return name.left(units);
}

QString cutName(const QString &name)
{
    return name.left(cutName(QStringView(name)).size());
}

void openNameDatabase(DbConnection &connection, const QString &databaseFile)
{
    connection.setMode(3);
    connection.open(databaseFile);
}

namespace {

enum class Rows { All, Distinct };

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
    try {
        while (!records.eof()) {
            cased.clear();
            appendProperCase(cased, records.field(column));
            if (kind == Rows::All || !std::as_const(shown).contains(cased)) {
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
    list.assign(std::move(rows));
    if (records.state() != ObjectState::Closed)
        records.close();
}

// The list of one of S1 to S3, read in table order and sorted here: SQLite's
// sorter would call the collation some twenty times per name, where a sort
// key costs one call. The order, ties included, is the select's.
void fillSortedList(DbConnection &connection, const char *rowsInTableOrder, NameListModel &list)
{
    sqlite3_stmt *statement = connection.prepared(rowsInTableOrder);
    QString stored;
    std::vector<quint32> ends;
    std::string keys;
    // The first eight bytes of each key, so that most comparisons are one.
    struct Entry {
        quint64 head;
        quint32 keyBegin;
        quint32 keyEnd;
        quint32 row;
    };
    std::vector<Entry> entries;
    try {
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // Nulls sort first: the select opens on one and fails to read it.
            if (sqlite3_column_type(statement, 0) == SQLITE_NULL) {
                list.assign({});
                throw DatabaseFailure(QStringLiteral("Invalid use of Null"), SQLITE_MISMATCH);
            }
            const auto *text = static_cast<const QChar *>(sqlite3_column_text16(statement, 0));
            const qsizetype units = sqlite3_column_bytes16(statement, 0) / 2;
            if (!text && units > 0)
                throw std::bad_alloc();
            const QStringView name(text, units);
            const size_t keyBegin = keys.size();
            appendSortKey(keys, name);
            quint64 head = 0;
            for (size_t i = 0; i < 8; ++i)
                head = head << 8 | (keyBegin + i < keys.size() ? quint8(keys[keyBegin + i]) : 0);
            entries.push_back({head, quint32(keyBegin), quint32(keys.size()), quint32(entries.size())});
            stored.append(name);
            ends.push_back(quint32(stored.size()));
        }
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            connection.fail(rc);
    } catch (...) {
        // A select that fails in its sorter never opens: the list stays.
        sqlite3_reset(statement);
        throw;
    }
    const char *key = keys.data();
    std::sort(entries.begin(), entries.end(), [key](const Entry &a, const Entry &b) {
        if (a.head != b.head)
            return a.head < b.head;
        const std::string_view x(key + a.keyBegin, a.keyEnd - a.keyBegin);
        const std::string_view y(key + b.keyBegin, b.keyEnd - b.keyBegin);
        const int order = x.compare(y);
        return order != 0 ? order < 0 : a.row < b.row;
    });
    keys = {};
    NameRows rows;
    rows.reserve(qsizetype(entries.size()), stored.size());
    QString cased;
    for (const Entry &entry : entries) {
        const quint32 begin = entry.row == 0 ? 0 : ends[entry.row - 1];
        cased.clear();
        appendProperCase(cased, QStringView(stored).mid(begin, ends[entry.row] - begin));
        rows.append(cased);
    }
    list.assign(std::move(rows));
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
        fillSortedList(connection, S1Rows, firstNames);
        fillSortedList(connection, S2Rows, lastNames);
    } else if (source == NameSource::BuiltIn) {
        fillSortedList(connection, S3Rows, lastNames);
        switch (gender) {
        case Gender::Both:
            fillList(records, connection, S4, "firstname", firstNames, Rows::Distinct);
            break;
        case Gender::Male:
            fillList(records, connection, S5, "mfirst", firstNames, Rows::Distinct);
            break;
        case Gender::Female:
            fillList(records, connection, S6, "ffirst", firstNames, Rows::Distinct);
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
        return first ? I1 : I3;
    case NameSource::User:
        return first ? I2 : I4;
    case NameSource::None:
        break;
    }
    return nullptr;
}

} // namespace quillfen
