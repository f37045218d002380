#pragma once

#include "platform/databasefailure.h"
#include "platform/failure.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace quillfen {

enum class ObjectState { Closed = 0, Open = 1 };
enum class DbAccess { ReadWrite, ReadOnly };

// A value for a statement's parameter: UTF-8 text or a whole number.
using DbValue = std::variant<std::string_view, std::int64_t>;

// One connection to the name database, opened read-write (read-only for a
// reader that only reads) and never created.
// Every operation makes its own and closes it before it ends.
class DbConnection
{
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    void open(const QString &file, DbAccess access = DbAccess::ReadWrite);
    ObjectState state() const { return m_db ? ObjectState::Open : ObjectState::Closed; }
    void close();

    // Runs a statement that changes data; the values are bound to its "?"s.
    void execute(const char *sql);
    void execute(const char *sql, const QString &value);
    // The same with the value as UTF-8, bound without a copy: it must stay
    // unchanged until the call returns.
    void executeUtf8(const char *sql, std::string_view value);
    // The same with one value for each "?" of the statement, in order.
    void executeUtf8(const char *sql, std::span<const std::string_view> values);
    void execute(const char *sql, std::initializer_list<DbValue> values);

    // A new database file made by a script of statements,
    // with the names' collation known to it.
    static void create(const QString &file, const QByteArray &script);

    // A transaction around a batch of statements. Each statement still
    // succeeds or fails on its own inside it.
    void begin();
    void commit();
    // Ends an open transaction without keeping its changes; never fails.
    void rollback();
    bool inTransaction() const;

    // Makes a function of one text available to this connection's
    // statements under the name; a null value gives null.
    void defineFunction(const char *name, QString (*function)(QStringView));

    sqlite3 *handle() const { return m_db; }
    sqlite3_stmt *prepared(const char *sql);
    [[noreturn]] void fail(int code) const;

private:
    void stepOnce(sqlite3_stmt *statement);

    sqlite3 *m_db = nullptr;
    QString m_file;
    // Statements are kept for the life of the connection; imports run the
    // same insert a million times. Keyed by the text, not its address: a text
    // built at run time may reuse the address of another.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, sqlite3_stmt *, TextHash, std::equal_to<>> m_statements;
};

// A forward-only, read-only record set over one select.
class DbRecordSet
{
public:
    DbRecordSet() = default;
    ~DbRecordSet();
    DbRecordSet(const DbRecordSet &) = delete;
    DbRecordSet &operator=(const DbRecordSet &) = delete;

    void open(const char *sql, DbConnection &connection);
    // The same, with the value bound to the select's first parameter.
    void open(const char *sql, DbConnection &connection, const QString &value);
    ObjectState state() const { return m_statement ? ObjectState::Open : ObjectState::Closed; }
    bool eof() const { return m_eof; }
    // The current row's value of the named column. A null value gives the
    // empty text and sets isNull, for readers that skip it.
    QString field(const char *column, bool *isNull = nullptr) const;
    void moveNext();
    void close();

private:
    void start(sqlite3_stmt *statement, DbConnection &connection);
    void step();

    DbConnection *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    bool m_eof = true;
    mutable std::string m_lastColumn;
    mutable int m_lastIndex = -1;
};

// A pass over the rows of one select that reads each value where the engine
// keeps it, without a copy into a QString: for readers of many rows. A text
// read stays valid until the next step. The statement is the connection's
// kept one: one pass per select at a time, and the connection outlives it.
class DbRowReader
{
public:
    DbRowReader(DbConnection &connection, const char *sql);
    ~DbRowReader();
    DbRowReader(const DbRowReader &) = delete;
    DbRowReader &operator=(const DbRowReader &) = delete;

    // Binds UTF-8 text to a parameter of the select, counted from 1, without
    // a copy: it must stay unchanged until the pass ends.
    void bind(int parameter, std::string_view utf8);
    // Moves to the next row; false past the last one. A failure of the
    // engine is a DatabaseFailure naming the file.
    bool next();
    // Columns of the current row, counted from 0. A null value gives the
    // empty text and 0.
    bool isNull(int column) const;
    std::string_view text(int column) const;
    std::int64_t integer(int column) const;

private:
    DbConnection &m_connection;
    sqlite3_stmt *m_statement;
    bool m_done = false;
};

} // namespace quillfen
