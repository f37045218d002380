#include "platform/collation.h"

#include "platform/databasefailure.h"

#include <QString>
#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cstring>

namespace quillfen {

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

// The characters below U+0250 whose simple upper and lower case have the
// character's own sort key (case is a tertiary difference there), learned
// from the library at first use: alone and after an 'a'. Not ı, İ or ſ,
// whose other case sorts elsewhere.
class CaseBlindCharacters
{
public:
    static constexpr char16_t kEnd = 0x250;

    static const CaseBlindCharacters &instance()
    {
        static const CaseBlindCharacters table(rootCollator().collator);
        return table;
    }

    bool covers(char16_t c) const { return c < kEnd && m_blind[c]; }

private:
    explicit CaseBlindCharacters(const UCollator *collator)
    {
        if (!collator)
            return;
        auto key = [&](std::u16string text) {
            std::string made;
            appendKey(collator, made, text);
            return made;
        };
        for (char16_t c = 0; c < kEnd; ++c) {
            const UChar32 upper = u_toupper(c);
            const UChar32 lower = u_tolower(c);
            if (upper > 0xFFFF || lower > 0xFFFF || QChar::isSurrogate(c))
                continue;
            bool blind = true;
            for (const std::u16string &before : {std::u16string(), std::u16string(1, u'a')}) {
                const std::string own = key(before + c);
                blind = blind && key(before + char16_t(upper)) == own && key(before + char16_t(lower)) == own;
            }
            m_blind[c] = blind;
        }
    }

    bool m_blind[kEnd] = {};
};

} // namespace

bool caseKeepsSortKey(QStringView text)
{
    const CaseBlindCharacters &table = CaseBlindCharacters::instance();
    for (const QChar c : text) {
        if (!table.covers(c.unicode()))
            return false;
    }
    return true;
}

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

} // namespace quillfen
