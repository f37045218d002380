/*
 * Wraps the SQLite C library: DbConnection opens an existing file, registers the UNOCASE collation
 * on it, and keeps every statement it prepares for its own life, keyed by the SQL text.
 * DbRecordSet and DbRowReader borrow those kept statements to walk the rows of a select. The
 * record set copies each field into a QString, while the reader hands out views into the engine's
 * own buffers. Every engine failure is thrown as a DatabaseFailure carrying the extended result
 * code, and its predicates test the low byte of that code. Because statements are shared, asking
 * prepared for the same SQL again resets any pass still running over it.
 */
#include "platform/database.h"

#include "platform/collation.h"

#include <QFile>
#include <QScopeGuard>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace quillfen {

bool DatabaseFailure::repeats() const noexcept
{
    // Extended result codes are switched on in open, so the primary code is the low byte. For
    // example, SQLITE_IOERR_READ is 266, and 266 & 0xff gives 10, which is SQLITE_IOERR.
    switch (m_code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_MISUSE:
    case SQLITE_ERROR: // no such table or collation: the file is not ours
        return true;
    default:
        return false;
    }
}

bool DatabaseFailure::locked() const noexcept
{
    // BUSY means another connection still held its lock after the busy timeout set in open ran
    // out.
    return (m_code & 0xff) == SQLITE_BUSY || (m_code & 0xff) == SQLITE_LOCKED;
}

bool DatabaseFailure::full() const noexcept
{
    return (m_code & 0xff) == SQLITE_FULL;
}

bool DatabaseFailure::missingObject() const noexcept
{
    // The plain code only: its extended codes (a missing collation, a
    // retry) are failures of another kind.
    return m_code == SQLITE_ERROR;
}

DbConnection::DbConnection() = default;

DbConnection::~DbConnection()
{
    close();
}

// Closing first releases the statements kept for any previous file. m_file is set before any
// check, so fail names the last file asked for even when opening it failed.
void DbConnection::open(const QString &file, DbAccess access)
{
    close();
    m_file = file;
    // Never create: a missing file is a failure that names it. A path that
    // cannot be looked up for another reason (a symlink loop, a folder
    // without search permission) says why.
    struct stat info;
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) {
        const int error = errno;
        // A path through a plain file, such as "notes.txt/names.db", gives ENOTDIR and is reported
        // as not found, the same as a missing file.
        if (error == ENOENT || error == ENOTDIR || file.isEmpty())
            throw DatabaseFailure(QStringLiteral("Could not find file '%1'.").arg(file), SQLITE_CANTOPEN);
        throw DatabaseFailure(QStringLiteral("%1: '%2'").arg(QString::fromLocal8Bit(std::strerror(error)), file),
                              SQLITE_CANTOPEN);
    }
    // NOMUTEX leaves out the engine's per-connection lock, so the caller must keep each connection
    // to one thread at a time.
    const int flags =
        (access == DbAccess::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The engine leaves db null only when it could not allocate the handle. Otherwise the
        // handle holds the message, and it must still be closed.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw DatabaseFailure(QStringLiteral("%1: '%2'").arg(message, file), rc);
    }
    // With extended codes, failures carry values such as SQLITE_BUSY_SNAPSHOT, which
    // DatabaseFailure reduces to the primary code by masking.
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the program may be writing: wait a little for it.
    sqlite3_busy_timeout(db, 3000);
    // registerCollation can throw. The half-opened handle is closed before the rethrow, so m_db
    // stays null and state() reports Closed.
    try {
        registerCollation(db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    m_db = db;
}

void DbConnection::close()
{
    // Every kept statement is finalized first, so sqlite3_close_v2 can free the handle at once
    // instead of keeping it until they go.
    for (auto &[sql, statement] : m_statements)
        sqlite3_finalize(statement);
    m_statements.clear();
    if (m_db) {
        // With autocommit off, a transaction begun without a commit is still open. Rolling it back
        // here drops its changes.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void DbConnection::fail(int code) const
{
    // The connection's last error message is used while it is open; without a handle, only the
    // code's generic text is available.
    QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    // The engine's messages name the file, as the program's other file
    // messages do: "no such table" alone does not say which database. A
    // refused name is the name's failure, not the file's.
    if (!m_file.isEmpty() && (code & 0xff) != SQLITE_CONSTRAINT)
        message += QStringLiteral(": '%1'").arg(m_file);
    throw DatabaseFailure(message, code);
}

// The lookup uses the transparent hash, so no std::string is built for it. A hit is reset and
// unbound, so the caller steps from the first row with every parameter null. A miss is prepared
// and stored, and a failed prepare stores nothing.
sqlite3_stmt *DbConnection::prepared(const char *sql)
{
    if (!m_db)
        throw DatabaseFailure(QStringLiteral("Operation is not allowed when the object is closed."), SQLITE_MISUSE);
    auto found = m_statements.find(std::string_view(sql));
    if (found != m_statements.end()) {
        sqlite3_reset(found->second);
        sqlite3_clear_bindings(found->second);
        return found->second;
    }
    sqlite3_stmt *statement = nullptr;
    // A length of -1 reads the SQL up to its NUL. PERSISTENT tells the engine that the statement
    // will be kept and reused.
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    // The key copies the text, so the caller's buffer need not outlive this call.
    m_statements.emplace(sql, statement);
    return statement;
}

namespace {

// Holds the function pointer as the engine's user data. One is allocated for each definition and
// deleted by the destructor callback when the engine drops the function.
struct TextFunction {
    QString (*call)(QStringView);
};

void callTextFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    // A null argument never reaches the function: the result is null.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *function = static_cast<const TextFunction *>(sqlite3_user_data(context));
    try {
        // Text is read before its byte count, which is the engine's order for the count to
        // describe the converted text.
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
        const QByteArray result = function->call(QString::fromUtf8(text, sqlite3_value_bytes(values[0]))).toUtf8();
        // TRANSIENT makes the engine copy the result, because result is destroyed when this
        // function returns.
        sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc &) {
        // An allocation failure in the conversion or the call becomes the engine's out-of-memory
        // error for the statement instead of an exception crossing the C library.
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

void DbConnection::defineFunction(const char *name, QString (*function)(QStringView))
{
    if (!m_db)
        throw DatabaseFailure(QStringLiteral("Operation is not allowed when the object is closed."), SQLITE_MISUSE);
    // The function takes exactly one argument. DETERMINISTIC lets the engine treat calls with
    // equal arguments as equal, which also allows the function's use in indexes.
    const int rc = sqlite3_create_function_v2(m_db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                              new TextFunction{function}, callTextFunction, nullptr, nullptr,
                                              [](void *data) { delete static_cast<TextFunction *>(data); });
    if (rc != SQLITE_OK)
        fail(rc);
}

// Runs a statement once and lets go of its parameters; a row it gives is
// not read.
void DbConnection::stepOnce(sqlite3_stmt *statement)
{
    // The reset and the unbinding come right after the step, whatever it gave. The statement then
    // holds no lock, and the views bound with SQLITE_STATIC are no longer referenced once the call
    // returns.
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(rc);
}

void DbConnection::execute(const char *sql)
{
    sqlite3_stmt *statement = prepared(sql);
    stepOnce(statement);
}

void DbConnection::execute(const char *sql, const QString &value)
{
    sqlite3_stmt *statement = prepared(sql);
    // utf8 is local, so it is bound TRANSIENT for the engine to take its own copy.
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    stepOnce(statement);
}

void DbConnection::executeUtf8(const char *sql, std::string_view value)
{
    // A single value is passed on as a span of one.
    executeUtf8(sql, std::span<const std::string_view>(&value, 1));
}

void DbConnection::executeUtf8(const char *sql, std::span<const std::string_view> values)
{
    sqlite3_stmt *statement = prepared(sql);
    int parameter = 0;
    // Parameters are numbered from 1. SQLITE_STATIC avoids a copy, so each view must outlive
    // stepOnce.
    for (const std::string_view value : values)
        sqlite3_bind_text(statement, ++parameter, value.data(), int(value.size()), SQLITE_STATIC);
    stepOnce(statement);
}

void DbConnection::execute(const char *sql, std::initializer_list<DbValue> values)
{
    sqlite3_stmt *statement = prepared(sql);
    int parameter = 0;
    for (const DbValue &value : values) {
        ++parameter;
        // For example, {std::string_view("Ann"), std::int64_t(3)} binds "Ann" to ?1 and 3 to ?2.
        if (const auto *text = std::get_if<std::string_view>(&value))
            sqlite3_bind_text(statement, parameter, text->data(), int(text->size()), SQLITE_STATIC);
        else
            sqlite3_bind_int64(statement, parameter, std::get<std::int64_t>(value));
    }
    stepOnce(statement);
}

void DbConnection::create(const QString &file, const QByteArray &script)
{
    sqlite3 *db = nullptr;
    // Unlike open, this may create the file.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        // Whatever the engine returned, the failure is reported as CANTOPEN.
        throw DatabaseFailure(QStringLiteral("%1: '%2'").arg(message, file), SQLITE_CANTOPEN);
    }
    // The guard closes the handle on every way out, including a throw from registerCollation or
    // the failure below.
    const auto closed = qScopeGuard([db] { sqlite3_close(db); });
    // The collation is registered before the script runs, so the script's tables can declare
    // COLLATE UNOCASE.
    registerCollation(db);
    char *error = nullptr;
    // sqlite3_exec runs the script's statements in turn and stops at the first error. The engine
    // allocates the error text, and sqlite3_free releases it.
    const int rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseFailure(QStringLiteral("%1: '%2'").arg(message, file), rc);
    }
}

void DbConnection::begin()
{
    // Going through execute keeps BEGIN as a prepared statement, like any other.
    execute("BEGIN");
}

void DbConnection::commit()
{
    // Without an open transaction, commit does nothing rather than raising the engine's error.
    if (inTransaction())
        execute("COMMIT");
}

void DbConnection::rollback()
{
    // The result is ignored, so this never throws. With no connection, inTransaction is false and
    // nothing runs.
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool DbConnection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

DbRecordSet::~DbRecordSet()
{
    close();
}

void DbRecordSet::open(const char *sql, DbConnection &connection)
{
    close();
    // The statement comes back from prepared already reset and unbound.
    start(connection.prepared(sql), connection);
}

void DbRecordSet::open(const char *sql, DbConnection &connection, const QString &value)
{
    close();
    sqlite3_stmt *statement = connection.prepared(sql);
    const QByteArray utf8 = value.toUtf8();
    // utf8 dies at return, so it is bound TRANSIENT.
    sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    start(statement, connection);
}

void DbRecordSet::start(sqlite3_stmt *statement, DbConnection &connection)
{
    m_connection = &connection;
    m_statement = statement;
    // The column cache is cleared because the new statement may have other columns at other
    // positions.
    m_lastColumn.clear();
    m_lastIndex = -1;
    try {
        // The first step places the set on its first row, or sets eof when the select gives none.
        step();
    } catch (...) {
        // On failure, state() reports Closed.
        m_statement = nullptr;
        throw;
    }
}

void DbRecordSet::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        m_eof = false;
    } else if (rc == SQLITE_DONE) {
        m_eof = true;
    } else {
        // On an error, eof is set and the statement is reset before fail throws with the
        // connection's message.
        m_eof = true;
        sqlite3_reset(m_statement);
        m_connection->fail(rc);
    }
}

QString DbRecordSet::field(const char *column, bool *isNull) const
{
    if (!m_statement || m_eof)
        throw DatabaseFailure(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                              SQLITE_MISUSE);
    // The index of the last column asked for is cached, so reading the same name on every row
    // skips the search. The cache key is compared with case, so "Name" and then "name" search
    // again.
    if (m_lastIndex < 0 || m_lastColumn != column) {
        m_lastIndex = -1;
        const int count = sqlite3_column_count(m_statement);
        for (int i = 0; i < count; ++i) {
            // The match ignores ASCII case, and the first matching column wins.
            if (sqlite3_stricmp(sqlite3_column_name(m_statement, i), column) == 0) {
                m_lastIndex = i;
                break;
            }
        }
        m_lastColumn = column;
    }
    if (m_lastIndex < 0)
        throw DatabaseFailure(
            QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: %1")
                .arg(QString::fromUtf8(column)),
            SQLITE_ERROR);
    const bool null = sqlite3_column_type(m_statement, m_lastIndex) == SQLITE_NULL;
    if (isNull)
        *isNull = null;
    if (null)
        return QString();
    // The text is read before its length, the engine's order.
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, m_lastIndex));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, m_lastIndex));
}

void DbRecordSet::moveNext()
{
    if (!m_statement || m_eof)
        throw DatabaseFailure(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                              SQLITE_MISUSE);
    step();
}

// Only a reset is done. The statement belongs to the connection's cache, and the reset releases
// its read lock.
void DbRecordSet::close()
{
    if (m_statement)
        sqlite3_reset(m_statement);
    m_statement = nullptr;
    m_connection = nullptr;
    m_eof = true;
}

DbRowReader::DbRowReader(DbConnection &connection, const char *sql)
    : m_connection(connection), m_statement(connection.prepared(sql))
{ }

DbRowReader::~DbRowReader()
{
    // Resetting and unbinding leaves the kept statement free of locks and of the caller's bound
    // views for the next user.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void DbRowReader::bind(int parameter, std::string_view utf8)
{
    // A null pointer would bind null, not the empty text.
    const int rc =
        sqlite3_bind_text(m_statement, parameter, utf8.data() ? utf8.data() : "", int(utf8.size()), SQLITE_STATIC);
    // Failures such as an out-of-range parameter number are reported as a DatabaseFailure naming
    // the file.
    if (rc != SQLITE_OK)
        m_connection.fail(rc);
}

bool DbRowReader::next()
{
    // m_done is needed because stepping a reset statement would start the rows again from the
    // first one.
    if (m_done)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // Reset at once: a reset statement holds no read lock.
    m_done = true;
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        m_connection.fail(rc);
    return false;
}

bool DbRowReader::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::string_view DbRowReader::text(int column) const
{
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int bytes = sqlite3_column_bytes(m_statement, column);
    if (!utf8) {
        // Null and the empty blob have no text; any other value lacked the
        // memory for its conversion.
        if (bytes > 0 || sqlite3_errcode(sqlite3_db_handle(m_statement)) == SQLITE_NOMEM)
            throw std::bad_alloc();
        // An empty view with a null data pointer.
        return {};
    }
    return std::string_view(utf8, size_t(bytes));
}

std::int64_t DbRowReader::integer(int column) const
{
    // The engine converts values to integers: null gives 0.
    return sqlite3_column_int64(m_statement, column);
}

} // namespace quillfen
