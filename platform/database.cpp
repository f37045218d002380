#include "database.h"

#include <QFile>

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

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

bool DatabaseFailure::locked() const noexcept
{
    return (m_code & 0xff) == SQLITE_BUSY || (m_code & 0xff) == SQLITE_LOCKED;
}

namespace {

// The root collation at secondary strength: case is ignored, accents are
// not (Zoe and Zoë are two names, ZOE and zoe one); É sorts with E, and ß
// right after ss without being equal to it. Canonically equivalent spellings
// (a precomposed ë and e with a combining diaeresis) are equal.
struct Collator {
    UCollator *collator = nullptr;
    UErrorCode status = U_ZERO_ERROR;

    Collator()
    {
        collator = ucol_open("", &status);
        ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    }
    ~Collator() { ucol_close(collator); }
};

const Collator &rootCollator()
{
    static const Collator instance;
    return instance;
}

constexpr bool asciiLetterOrDigit(unsigned char c)
{
    return unsigned((c | 0x20) - 'a') < 26u || unsigned(c - '0') < 10u;
}

} // namespace

int compareNoCase(const char *a, int aBytes, const char *b, int bBytes)
{
    // Decide here what needs no library: past a common beginning (the same
    // bytes, or ASCII letters that differ only in case) that ends in an ASCII
    // character, the first ASCII letter or digit that differs orders the two
    // (digits before letters, letters alphabetically), and a letter or digit
    // more makes a text come later. No collation element of the root order
    // reaches across an ASCII character there. Anything else (accents,
    // punctuation, other scripts, where they differ) goes to the library whole.
    const auto *x = reinterpret_cast<const unsigned char *>(a);
    const auto *y = reinterpret_cast<const unsigned char *>(b);
    const int common = std::min(aBytes, bBytes);
    int i = 0;
    for (; i < common; ++i) {
        const unsigned char cx = x[i];
        const unsigned char cy = y[i];
        if (cx == cy)
            continue;
        if (!asciiLetterOrDigit(cx) || !asciiLetterOrDigit(cy) || (i > 0 && x[i - 1] >= 0x80))
            break;
        if ((cx | 0x20) != (cy | 0x20))
            return (cx | 0x20) < (cy | 0x20) ? -1 : 1;
    }
    if (i == common) {
        if (aBytes == bBytes)
            return 0;
        const unsigned char next = aBytes > bBytes ? x[i] : y[i];
        if (asciiLetterOrDigit(next) && (i == 0 || x[i - 1] < 0x80))
            return aBytes > bBytes ? 1 : -1;
    }
    const Collator &root = rootCollator();
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollUTF8(root.collator, a, aBytes, b, bBytes, &status);
    if (U_FAILURE(status)) {
        // Only valid text is stored; should anything else get in, its bytes order it.
        const int bytes = std::memcmp(a, b, size_t(common));
        return bytes != 0 ? (bytes < 0 ? -1 : 1) : (aBytes == bBytes ? 0 : aBytes < bBytes ? -1 : 1);
    }
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

namespace {

void appendKey(const UCollator *collator, std::string &keys, QStringView text)
{
    const auto *units = text.isEmpty() ? u"" : reinterpret_cast<const UChar *>(text.utf16());
    const size_t start = keys.size();
    size_t room = size_t(text.size()) * 3 + 16;
    for (;;) {
        keys.resize(start + room);
        const int32_t needed = ucol_getSortKey(collator, units, int32_t(text.size()),
                                               reinterpret_cast<uint8_t *>(keys.data() + start), int32_t(room));
        if (needed > 0 && size_t(needed) <= room) {
            keys.resize(start + size_t(needed) - 1);
            return;
        }
        if (needed <= 0)
            throw DatabaseFailure(QStringLiteral("The collation library could not order a name."), SQLITE_ERROR);
        room = size_t(needed);
    }
}

[[noreturn]] void failToLoad(UErrorCode status)
{
    throw DatabaseFailure(
        QStringLiteral("The collation library could not be loaded: %1").arg(QString::fromLatin1(u_errorName(status))),
        SQLITE_ERROR);
}

// The sort keys of names made only of ASCII letters, digits and spaces, the
// most common names, built here from the collation's own keys: in the root
// order each of those characters has a one-byte primary weight of its own
// and the common secondary weight, so a name's key is its characters'
// weights, the level separator and the secondary weights that depend only on
// the name's length. All is learned from the library at first use and
// checked against it on every pair of characters and on longer names; if
// anything differs (another library version may order otherwise), every key
// comes from the library.
class AsciiSortKeys
{
public:
    static const AsciiSortKeys &instance()
    {
        static const AsciiSortKeys keys(rootCollator().collator);
        return keys;
    }

    // Appends the key of the text and returns true when the text is made
    // only of the covered characters and not too long.
    bool append(std::string &keys, QStringView text) const
    {
        const qsizetype n = text.size();
        if (!m_usable || n == 0 || n >= kLongest)
            return false;
        const size_t start = keys.size();
        keys.resize(start + size_t(n) + m_tails[n].size());
        char *out = keys.data() + start;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            const unsigned char weight = c < 0x80 ? m_primary[c] : 0;
            if (!weight) {
                keys.resize(start);
                return false;
            }
            *out++ = char(weight);
        }
        std::memcpy(out, m_tails[n].data(), m_tails[n].size());
        return true;
    }

private:
    static constexpr qsizetype kLongest = 64;

    explicit AsciiSortKeys(const UCollator *collator)
    {
        if (!collator)
            return;
        std::string key;
        auto icuKey = [&](const std::u16string &text) {
            key.clear();
            appendKey(collator, key, text);
            return key;
        };
        std::u16string covered;
        for (char16_t c = 0; c < 0x80; ++c) {
            const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
            if (!letter && !(c >= u'0' && c <= u'9') && c != u' ')
                continue;
            const std::string single = icuKey(std::u16string(1, c));
            if (single.size() != 3 || single[1] != '\x01' || single[0] == '\0')
                return;
            m_primary[c] = static_cast<unsigned char>(single[0]);
            covered.push_back(c);
        }
        // The tail of a run of n characters, from a run of a's.
        for (qsizetype n = 1; n < kLongest; ++n) {
            const std::string run = icuKey(std::u16string(size_t(n), u'a'));
            if (run.size() < size_t(n) || run.find_first_not_of(char(m_primary[u'a'])) != size_t(n))
                return;
            m_tails[n] = run.substr(size_t(n));
        }
        m_usable = true;
        // Every pair, then longer names.
        std::string made;
        auto same = [&](const std::u16string &text) {
            made.clear();
            return append(made, text) && made == icuKey(text);
        };
        for (char16_t a : covered) {
            for (char16_t b : covered) {
                if (!same(std::u16string{a, b})) {
                    m_usable = false;
                    return;
                }
            }
        }
        quint32 state = 1;
        for (int i = 0; i < 2000 && m_usable; ++i) {
            std::u16string text;
            state = state * 1103515245u + 12345u;
            const size_t length = 1 + (state >> 8) % size_t(kLongest - 1);
            for (size_t k = 0; k < length; ++k) {
                state = state * 1103515245u + 12345u;
                text.push_back(covered[(state >> 8) % covered.size()]);
            }
            m_usable = same(text);
        }
    }

    bool m_usable = false;
    unsigned char m_primary[128] = {};
    std::string m_tails[kLongest];
};

} // namespace

void appendSortKey(std::string &keys, QStringView text)
{
    appendKey(rootCollator().collator, keys, text);
}

SortKeyMaker::SortKeyMaker()
{
    const Collator &root = rootCollator();
    if (U_FAILURE(root.status))
        failToLoad(root.status);
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_clone(root.collator, &status);
    if (U_FAILURE(status)) {
        ucol_close(m_collator);
        failToLoad(status);
    }
}

SortKeyMaker::~SortKeyMaker()
{
    ucol_close(m_collator);
}

void SortKeyMaker::append(std::string &keys, QStringView text) const
{
    if (!AsciiSortKeys::instance().append(keys, text))
        appendKey(m_collator, keys, text);
}

namespace {

int collate(void *, int aBytes, const void *a, int bBytes, const void *b)
{
    return compareNoCase(static_cast<const char *>(a), aBytes, static_cast<const char *>(b), bBytes);
}

} // namespace

void registerCollation(sqlite3 *db)
{
    const Collator &root = rootCollator();
    if (U_FAILURE(root.status))
        failToLoad(root.status);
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
    // Never create: a missing file is a failure that names it. A path that
    // cannot be looked up for another reason (a symlink loop, a folder
    // without search permission) says why.
    struct stat info;
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || file.isEmpty())
            throw DatabaseFailure(QStringLiteral("Could not find file '%1'.").arg(file), SQLITE_CANTOPEN);
        throw DatabaseFailure(QStringLiteral("%1: '%2'").arg(QString::fromLocal8Bit(std::strerror(error)), file),
                              SQLITE_CANTOPEN);
    }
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
    // The engine's messages name the file, as the program's other file
    // messages do: "no such table" alone does not say which database. A
    // refused name is the name's failure, not the file's.
    if (!m_file.isEmpty() && (code & 0xff) != SQLITE_CONSTRAINT)
        message += QStringLiteral(": '%1'").arg(m_file);
    throw DatabaseFailure(message, code);
}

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
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    m_statements.emplace(sql, statement);
    return statement;
}

namespace {

struct TextFunction {
    QString (*call)(QStringView);
};

void callTextFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *function = static_cast<const TextFunction *>(sqlite3_user_data(context));
    try {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
        const QByteArray result = function->call(QString::fromUtf8(text, sqlite3_value_bytes(values[0]))).toUtf8();
        sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

void DbConnection::defineFunction(const char *name, QString (*function)(QStringView))
{
    if (!m_db)
        throw DatabaseFailure(QStringLiteral("Operation is not allowed when the object is closed."), SQLITE_MISUSE);
    const int rc = sqlite3_create_function_v2(
        m_db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new TextFunction{function}, callTextFunction, nullptr,
        nullptr, [](void *data) { delete static_cast<TextFunction *>(data); });
    if (rc != SQLITE_OK)
        fail(rc);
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

void DbConnection::executeUtf8(const char *sql, std::string_view value)
{
    executeUtf8(sql, std::span<const std::string_view>(&value, 1));
}

void DbConnection::executeUtf8(const char *sql, std::span<const std::string_view> values)
{
    sqlite3_stmt *statement = prepared(sql);
    int parameter = 0;
    for (const std::string_view value : values)
        sqlite3_bind_text(statement, ++parameter, value.data(), int(value.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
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

void DbConnection::rollback()
{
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
    start(connection.prepared(sql), connection);
}

void DbRecordSet::open(const char *sql, DbConnection &connection, const QString &value)
{
    close();
    sqlite3_stmt *statement = connection.prepared(sql);
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    start(statement, connection);
}

void DbRecordSet::start(sqlite3_stmt *statement, DbConnection &connection)
{
    m_connection = &connection;
    m_statement = statement;
    m_lastColumn.clear();
    m_lastIndex = -1;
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

QString DbRecordSet::field(const char *column, bool *isNull) const
{
    if (!m_statement || m_eof)
        throw DatabaseFailure(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                              SQLITE_MISUSE);
    if (m_lastIndex < 0 || m_lastColumn != column) {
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
    const bool null = sqlite3_column_type(m_statement, m_lastIndex) == SQLITE_NULL;
    if (isNull)
        *isNull = null;
    if (null)
        return QString();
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
