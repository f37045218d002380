#include "namestore.h"

#include "database.h"
#include "namelistmodel.h"
#include "propercase.h"
#include "sortedlist.h"
#include "statements.h"

#include <QSet>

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
