#pragma once

#include "generator/generator.h"
#include "generator/seededrandom.h"
#include "generator/weighteddraw.h"
#include "namestore/localestore.h"
#include "namestore/namestore.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// A request the locale cannot serve (--middle where it has no middle names,
// --gender female where it has no female first names): a wrong use, not a
// failure of the run.
class LocaleRefusal : public Failure
{
public:
    using Failure::Failure;
};

// One name of a locale draw. The views stay valid until the next draw.
struct LocaleName {
    std::string_view first;
    // Empty unless the name has a middle part.
    std::string_view middle;
    std::string_view last;
    // The name as the locale writes it: its pattern's order, separators and
    // titles; for one part alone that part.
    std::string_view written;
    LocaleSex sex = LocaleSex::Generic;
};

// Draws names of one locale collection from a seeded source, each the same
// on every machine. Per name, in this order, each a call of below():
//   1. the sex, below(2) (0 female, 1 male), when --gender is both and the
//      collection has female and male first names; otherwise the sex asked
//      for, or none when the collection's first names have no sex;
//   2. for full names, the pattern, below(sum of the weights of the patterns
//      this request may use), the first whose running sum exceeds it (no
//      draw when one pattern is left);
//   3. the surname (when written): its surname pattern by weight as in 2,
//      then an index into the surname list for each {{lastName}} in it;
//      then one index into the first-name list for each {{firstName}}, the
//      middle name, the prefix and the suffix, as the pattern has them.
// A list "of the sex" is that sex's list followed by the generic names not
// in it, else the generic one; without a sex, the generic one, else the
// female list followed by the male one.
// Text made of pieces that each have PackedNames::kSlack readable bytes
// after them, copied in whole blocks: a name of a few short pieces costs no
// library call a piece. Holds kSlack spare bytes itself, so its own text may
// be such a piece.
class BlockText
{
public:
    static constexpr size_t kSlack = PackedNames::kSlack;

    void clear() { m_size = 0; }
    [[gnu::always_inline]] void append(std::string_view piece)
    {
        if (m_size + piece.size() > m_capacity)
            grow(m_size + piece.size());
        char *out = m_data.get() + m_size;
        for (size_t i = 0; i < piece.size(); i += kSlack)
            __builtin_memcpy(out + i, piece.data() + i, kSlack);
        m_size += piece.size();
    }
    // For a piece without readable bytes after it.
    void appendExact(std::string_view piece);
    std::string_view view() const { return std::string_view(m_data.get(), m_size); }

private:
    void grow(size_t needed);

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

class LocaleDraw
{
public:
    // Throws LocaleRefusal when the locale cannot serve the request.
    LocaleDraw(const LocaleCollection &locale, NamePart part, Gender gender, MiddleName middle, bool titles);
    ~LocaleDraw();
    LocaleDraw(const LocaleDraw &) = delete;
    LocaleDraw &operator=(const LocaleDraw &) = delete;

    const LocaleName &next(SeededRandom &random);

    // How many different names the request can make at most (saturates at
    // 2^64 - 1): every combination counted once, also when two give the
    // same text.
    std::uint64_t possibleAtMost() const;

    // The names a part is drawn from, summed over the sexes drawn: for --stats.
    std::int64_t listSize(LocalePart part) const;

private:
    struct Token;
    struct Pattern;
    struct Patterns;

    const PackedNames &list(LocalePart part, LocaleSex sex) const { return *m_resolved[int(part)][int(sex)]; }
    const PackedNames &resolve(LocalePart part, LocaleSex sex) const;
    const Patterns &surnamePatterns(LocaleSex sex) const;
    std::string_view drawSurname(SeededRandom &random, LocaleSex sex);
    std::uint64_t surnameCount(LocaleSex sex) const;
    std::uint64_t count(const Pattern &pattern, LocaleSex sex) const;
    std::vector<LocaleSex> sexesDrawn() const;

    const LocaleCollection &m_locale;
    const NamePart m_part;
    const MiddleName m_middle;
    bool m_drawSex = false;
    LocaleSex m_sex = LocaleSex::Generic;
    // Lists merged for a draw without a sex, where only sexed ones exist.
    PackedNames m_merged[kLocaleParts];
    PackedNames m_withGeneric[kLocaleParts][kLocaleSexes];
    // Each part's list for each sex, as list() resolves it.
    const PackedNames *m_resolved[kLocaleParts][kLocaleSexes] = {};
    std::unique_ptr<Patterns> m_names;
    std::unique_ptr<Patterns> m_surnames[kLocaleSexes];

    LocaleName m_name;
    BlockText m_written;
    BlockText m_first;
    BlockText m_middleText;
    std::string m_initial;
    BlockText m_surname;
};

} // namespace quillfen
