#include "namestore.h"

#include "database.h"
#include "namelistmodel.h"
#include "propercase.h"
#include "statements.h"

#include <QSet>
#include <QStringDecoder>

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
    // The names in proper case, in table order, one after another.
    QString shown;
    std::string keys;
    // The first sixteen bytes of each key, so that most comparisons need
    // nothing else, and where the name and its whole key are.
    struct Entry {
        quint64 head[2];
        quint32 keyBegin;
        quint32 keyEnd;
        quint32 textBegin;
        quint32 textEnd;
    };
    std::vector<Entry> entries;
    // A refill mostly reads about as many names as the list shows.
    entries.reserve(size_t(list.count()));
    // Each name decoded into the same buffer, as QString::fromUtf8 would.
    QStringDecoder toUtf16(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded;
    try {
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // Nulls sort first: the select opens on one and fails to read it.
            if (sqlite3_column_type(statement, 0) == SQLITE_NULL) {
                list.assign({});
                throw DatabaseFailure(QStringLiteral("Invalid use of Null"), SQLITE_MISMATCH);
            }
            const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            const int bytes = sqlite3_column_bytes(statement, 0);
            if (!utf8 && bytes > 0)
                throw std::bad_alloc();
            decoded.resize(toUtf16.requiredSpace(bytes));
            const QChar *end = toUtf16.appendToBuffer(decoded.data(), QByteArrayView(utf8, bytes));
            const QStringView name(decoded.constData(), end - decoded.constData());
            Entry entry{};
            entry.keyBegin = quint32(keys.size());
            appendSortKey(keys, name);
            entry.keyEnd = quint32(keys.size());
            for (size_t i = 0; i < 16; ++i) {
                const size_t at = entry.keyBegin + i;
                entry.head[i / 8] = entry.head[i / 8] << 8 | (at < entry.keyEnd ? quint8(keys[at]) : 0);
            }
            entry.textBegin = quint32(shown.size());
            appendProperCase(shown, name);
            entry.textEnd = quint32(shown.size());
            entries.push_back(entry);
        }
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            connection.fail(rc);
    } catch (...) {
        // A select that fails in its sorter never opens: the list stays.
        sqlite3_reset(statement);
        throw;
    }
    // Equal keys keep table order: the text positions grow with it (an
    // empty name shares its position with the next, and ends first).
    const char *key = keys.data();
    std::sort(entries.begin(), entries.end(), [key](const Entry &a, const Entry &b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        const std::string_view x(key + a.keyBegin, a.keyEnd - a.keyBegin);
        const std::string_view y(key + b.keyBegin, b.keyEnd - b.keyBegin);
        if (const int order = x.compare(y))
            return order < 0;
        return a.textBegin != b.textBegin ? a.textBegin < b.textBegin : a.textEnd < b.textEnd;
    });
    keys = {};
    NameRows rows;
    rows.reserve(qsizetype(entries.size()), shown.size());
    const QStringView all(shown);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + 64 < entries.size())
            __builtin_prefetch(all.data() + entries[i + 64].textBegin);
        rows.append(all.mid(entries[i].textBegin, entries[i].textEnd - entries[i].textBegin));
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
