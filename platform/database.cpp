#include "database.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>

namespace quillfen {

bool DatabaseFailure::repeats() const noexcept
{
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

namespace {

// The next code point of valid UTF-8 (SQLite hands over what was stored, and
// the program stores only valid text); a stray byte stands for itself.
inline char32_t nextCodePoint(const unsigned char *s, int n, int &i)
{
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > n) {
        ++i;
        return c;
    }
    char32_t value = c & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k)
        value = (value << 6) | (s[i + k] & 0x3F);
    i += length;
    return value;
}

} // namespace

int compareNoCase(const char *a, int aBytes, const char *b, int bBytes)
{
    // Code point by code point, each case-folded (Qt's Unicode tables), so
    // every letter compares without regard to case and nothing is allocated.
    const auto *x = reinterpret_cast<const unsigned char *>(a);
    const auto *y = reinterpret_cast<const unsigned char *>(b);
    int i = 0;
    int j = 0;
    while (i < aBytes && j < bBytes) {
        char32_t ca;
        char32_t cb;
        if ((x[i] | y[j]) < 0x80) {
            ca = x[i++];
            cb = y[j++];
            if (ca == cb)
                continue;
            if (ca >= 'A' && ca <= 'Z')
                ca += 32;
            if (cb >= 'A' && cb <= 'Z')
                cb += 32;
        } else {
            ca = nextCodePoint(x, aBytes, i);
            cb = nextCodePoint(y, bBytes, j);
            if (ca == cb)
                continue;
            ca = QChar::toCaseFolded(ca);
            cb = QChar::toCaseFolded(cb);
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    const bool aLeft = i < aBytes;
    const bool bLeft = j < bBytes;
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

namespace {

int collate(void *, int aBytes, const void *a, int bBytes, const void *b)
{
    return compareNoCase(static_cast<const char *>(a), aBytes, static_cast<const char *>(b), bBytes);
}

} // namespace

void registerCollation(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, "UNOCASE", SQLITE_UTF8, nullptr, collate, nullptr);
}

DbConnection::DbConnection() = default;

DbConnection::~DbConnection()
{
    close();
}

void DbConnection::open(const QString &file)
{
    close();
    m_file = file;
    // Never create: a missing file is a failure that names it.
    if (!QFileInfo::exists(file))
        throw DatabaseFailure(QStringLiteral("Could not find file '%1'.").arg(file), SQLITE_CANTOPEN);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw DatabaseFailure(QStringLiteral("%1: '%2'").arg(message, file), rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the program may be writing: wait a little for it.
    sqlite3_busy_timeout(db, 3000);
    registerCollation(db);
    m_db = db;
}

void DbConnection::close()
{
    for (auto &[sql, statement] : m_statements)
        sqlite3_finalize(statement);
    m_statements.clear();
    if (m_db) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void DbConnection::fail(int code) const
{
    QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    if (code == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_READONLY)
        message += QStringLiteral(": '%1'").arg(m_file);
    throw DatabaseFailure(message, code);
}

sqlite3_stmt *DbConnection::prepared(const char *sql)
{
    if (!m_db)
        throw DatabaseFailure(QStringLiteral("Operation is not allowed when the object is closed."), SQLITE_MISUSE);
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        sqlite3_reset(found->second);
        sqlite3_clear_bindings(found->second);
        return found->second;
    }
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    m_statements.emplace(sql, statement);
    return statement;
}

void DbConnection::execute(const char *sql)
{
    sqlite3_stmt *statement = prepared(sql);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(rc);
}

void DbConnection::execute(const char *sql, const QString &value)
{
    sqlite3_stmt *statement = prepared(sql);
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(rc);
}

void DbConnection::begin()
{
    execute("BEGIN");
}

void DbConnection::commit()
{
    if (inTransaction())
        execute("COMMIT");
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
    sqlite3_stmt *statement = connection.prepared(sql);
    m_connection = &connection;
    m_statement = statement;
    m_lastColumn = nullptr;
    try {
        step();
    } catch (...) {
        m_statement = nullptr;
        throw;
    }
}

void DbRecordSet::open(const char *sql, DbConnection &connection, const QString &value)
{
    close();
    sqlite3_stmt *statement = connection.prepared(sql);
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    m_connection = &connection;
    m_statement = statement;
    m_lastColumn = nullptr;
    try {
        step();
    } catch (...) {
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
        m_eof = true;
        sqlite3_reset(m_statement);
        m_connection->fail(rc);
    }
}

QString DbRecordSet::field(const char *column) const
{
    if (!m_statement || m_eof)
        throw DatabaseFailure(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                              SQLITE_MISUSE);
    if (column != m_lastColumn) {
        m_lastIndex = -1;
        const int count = sqlite3_column_count(m_statement);
        for (int i = 0; i < count; ++i) {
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
    if (sqlite3_column_type(m_statement, m_lastIndex) == SQLITE_NULL)
        throw DatabaseFailure(QStringLiteral("Invalid use of Null"), SQLITE_MISMATCH);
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

void DbRecordSet::close()
{
    if (m_statement)
        sqlite3_reset(m_statement);
    m_statement = nullptr;
    m_connection = nullptr;
    m_eof = true;
}

} // namespace quillfen
