#pragma once

#include "platform/failure.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// The locale collections of the shipped names.db (tables locale,
// locale_name, locale_pattern). Their names keep the collection's spelling:
// nothing here proper-cases or trims them.

enum class LocalePart { First, Middle, Last, Prefix, Suffix };
enum class LocaleSex { Generic, Female, Male };
inline constexpr int kLocaleParts = 5;
inline constexpr int kLocaleSexes = 3;

// One list of a collection, packed: the entries in position order.
class PackedNames
{
public:
    void add(std::string_view name)
    {
        m_text.append(name);
        m_ends.push_back(std::uint32_t(m_text.size()));
    }
    // Zero bytes after the last entry, added once the list is whole: a reader
    // may then copy any entry in whole blocks of kSlack bytes.
    static constexpr size_t kSlack = 16;
    void pad() { m_text.append(kSlack, '\0'); }

    std::int32_t size() const { return std::int32_t(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    std::string_view at(std::int32_t i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : m_ends[size_t(i) - 1];
        return std::string_view(m_text).substr(begin, m_ends[size_t(i)] - begin);
    }

private:
    std::string m_text;
    std::vector<std::uint32_t> m_ends;
};

struct LocalePattern {
    std::uint32_t weight = 0;
    std::string pattern;
};

// Everything one locale code draws from.
struct LocaleCollection {
    QString code;
    QString collection;
    QString title;
    // lists[part][sex]
    std::array<std::array<PackedNames, kLocaleSexes>, kLocaleParts> lists;
    // Full-name patterns ('name', sex generic) and surname patterns by sex.
    std::vector<LocalePattern> namePatterns;
    std::array<std::vector<LocalePattern>, kLocaleSexes> lastPatterns;

    const PackedNames &list(LocalePart part, LocaleSex sex) const { return lists[size_t(part)][size_t(sex)]; }
};

// What `quillfen locales` shows of one code.
struct LocaleSummary {
    QString code;
    QString collection;
    QString title;
    QString language;
    QString country;
    QString variant;
    qint64 firstNames = 0;
    qint64 lastNames = 0;
    qint64 middleNames = 0;
    bool genderedSurnames = false;
};

// A code that names no collection; the message says so.
class UnknownLocale : public Failure
{
public:
    using Failure::Failure;
};

// The codes in code order. A database without the locale tables (made by an
// older version) throws a Failure that says what is missing.
std::vector<LocaleSummary> readLocaleSummaries(const QString &databaseFile);

// The collection of a code: an exact code first, then the same code with
// '-' for '_' and in any case (en-us is en_US). Each list is read with one
// select, in position order. Throws a Failure naming the code when it is
// unknown.
LocaleCollection readLocaleCollection(const QString &databaseFile, const QString &code);

} // namespace quillfen
