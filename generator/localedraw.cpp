/*
 * Builds, from one locale collection and one request (part, gender, middle name, titles), the
 * lists and weighted patterns a draw needs, then draws names from a SeededRandom. The constructor
 * fixes one PackedNames list per part and sex in m_resolved, parses the surname and full-name
 * patterns into tokens, and throws LocaleRefusal when the request cannot be served. next() draws
 * the sex, the pattern, the surname, the first names, the middle name, the prefix and the suffix
 * in that fixed order, then writes the name in the pattern's order into BlockText buffers that the
 * next call reuses. possibleAtMost and listSize count from the same resolved lists and patterns,
 * with saturating arithmetic.
 */
#include "generator/localedraw.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace quillfen {

namespace {

enum class Slot { Text, Prefix, First, Middle, Last, Suffix };

// Saturating multiply: an overflow gives 2^64 - 1 instead of wrapping, so counts stop at the top.
// For example, times(2^32, 2^32) gives 2^64 - 1.
std::uint64_t times(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t out;
    return __builtin_mul_overflow(a, b, &out) ? ~std::uint64_t(0) : out;
}

// Saturating add, as in times(): once a total reaches 2^64 - 1 it stays there.
std::uint64_t plus(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t out;
    return __builtin_add_overflow(a, b, &out) ? ~std::uint64_t(0) : out;
}

const char *sexWord(LocaleSex sex)
{
    // Any value but Female reads "male". It is only used in the refusal message, after m_sex has
    // been set to Female or Male.
    return sex == LocaleSex::Female ? "female" : "male";
}

} // namespace

// A piece of a pattern: a placeholder, or text kept with
// PackedNames::kSlack zero bytes after it.
struct LocaleDraw::Token {
    Slot slot;
    std::string text;
    // Leaves out the kSlack zero bytes that parse() appends, while keeping them readable behind
    // the view for BlockText::append's block copies.
    std::string_view view() const { return std::string_view(text.data(), text.size() - PackedNames::kSlack); }
};

struct LocaleDraw::Pattern {
    std::uint32_t weight = 0;
    std::vector<Token> tokens;
    // What a draw needs, noted once.
    bool last = false;
    bool middle = false;
    bool prefix = false;
    bool suffix = false;
    int firsts = 0;
    // Just {{lastName}}: the surname is one entry as it stands.
    bool single = false;

    // The flags must match the final tokens. add() calls this, which is why the constructor
    // inserts a middle name before it adds the pattern.
    void note()
    {
        last = has(Slot::Last);
        middle = has(Slot::Middle);
        prefix = has(Slot::Prefix);
        suffix = has(Slot::Suffix);
        firsts = countOf(Slot::First);
        // Lets drawSurname return a list entry directly, with no copy into m_surname.
        single = tokens.size() == 1 && tokens[0].slot == Slot::Last;
    }
    bool has(Slot slot) const
    {
        return std::any_of(tokens.begin(), tokens.end(), [&](const Token &t) { return t.slot == slot; });
    }
    int countOf(Slot slot) const
    {
        return int(std::count_if(tokens.begin(), tokens.end(), [&](const Token &t) { return t.slot == slot; }));
    }
};

struct LocaleDraw::Patterns {
    std::vector<Pattern> list;
    std::uint64_t total = 0;

    void add(Pattern pattern)
    {
        pattern.note();
        // A pattern of weight 0 adds nothing to total and is never matched in draw()'s loop.
        total += pattern.weight;
        list.push_back(std::move(pattern));
    }
    // below(total), then the first pattern whose running sum exceeds it; a
    // single pattern is taken without a draw.
    const Pattern &draw(SeededRandom &random) const
    {
        if (list.size() == 1)
            return list.front();
        // Example: weights 3 and 1 give a total of 4. A draw of 0, 1 or 2 picks the first pattern;
        // a draw of 3 becomes 0 after subtracting 3, which is below 1, so it picks the second.
        std::uint64_t at = random.below(total);
        for (const Pattern &pattern : list) {
            if (at < pattern.weight)
                return pattern;
            at -= pattern.weight;
        }
        return list.back();
    }
};

namespace {

// "{{lastName}} {{firstName}}" as its placeholders and the text between them;
// a placeholder this program does not know stays as text.
template <typename TokenT> std::vector<TokenT> parse(std::string_view pattern)
{
    static const std::pair<std::string_view, Slot> kPlaceholders[] = {
        {"{{prefix}}", Slot::Prefix}, {"{{firstName}}", Slot::First}, {"{{middleName}}", Slot::Middle},
        {"{{lastName}}", Slot::Last}, {"{{suffix}}", Slot::Suffix},
    };
    std::vector<TokenT> tokens;
    std::string text;
    size_t i = 0;
    while (i < pattern.size()) {
        bool matched = false;
        for (const auto &[placeholder, slot] : kPlaceholders) {
            // At the end of the pattern, substr is shorter than the placeholder and simply fails
            // to match. An unknown "{{nick}}" is therefore kept as text one character at a time.
            if (pattern.substr(i, placeholder.size()) == placeholder) {
                if (!text.empty())
                    tokens.push_back({Slot::Text, std::exchange(text, {}).append(PackedNames::kSlack, '\0')});
                // Placeholder tokens carry no text; their contents come from the draw.
                tokens.push_back({slot, {}});
                i += placeholder.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            text.push_back(pattern[i++]);
    }
    if (!text.empty())
        tokens.push_back({Slot::Text, text.append(PackedNames::kSlack, '\0')});
    return tokens;
}

} // namespace

LocaleDraw::LocaleDraw(const LocaleCollection &locale, NamePart part, Gender gender, MiddleName middle, bool titles)
    : m_locale(locale), m_part(part), m_middle(part == NamePart::FirstAndLast ? middle : MiddleName::None)
{
    const QString code = locale.code;
    const bool needFirst = part == NamePart::FirstAndLast || part == NamePart::FirstOnly;
    // A sex is drawn only when both sexed first-name lists have entries.
    const bool sexedFirst = !locale.list(LocalePart::First, LocaleSex::Female).isEmpty()
                            && !locale.list(LocalePart::First, LocaleSex::Male).isEmpty();
    if (gender == Gender::Female || gender == Gender::Male) {
        m_sex = gender == Gender::Female ? LocaleSex::Female : LocaleSex::Male;
        // This checks the collection's own sexed list, before any generic names are merged in.
        if (needFirst && locale.list(LocalePart::First, m_sex).isEmpty())
            throw LocaleRefusal(QStringLiteral("The %1 locale has no %2 first names; its first names have no sex "
                                               "(leave out --gender).")
                                    .arg(code, QLatin1String(sexWord(m_sex))));
    } else {
        // With no sex asked for, m_drawSex stays false when either sexed first list is empty, and
        // m_sex stays Generic.
        m_drawSex = sexedFirst;
    }
    // The lists a draw without a sex takes where the collection has only
    // sexed ones: the female list, then the male one.
    for (int p = 0; p < kLocaleParts; ++p) {
        const auto &lists = locale.lists[size_t(p)];
        // Merging is only needed where the generic list is empty: resolve() returns m_merged only
        // for Generic when the generic list has no entries.
        if (!lists[0].isEmpty())
            continue;
        for (const PackedNames *sexed : {&lists[1], &lists[2]})
            for (std::int32_t i = 0; i < sexed->size(); ++i)
                m_merged[p].add(sexed->at(i));
        m_merged[p].pad();
    }
    // A sex's list where the collection also has names for both sexes
    // (unisex first names, surnames that do not change, titles such as
    // Dr.): the sex's own names, then the others not among them.
    for (int p = 0; p < kLocaleParts; ++p) {
        const auto &lists = locale.lists[size_t(p)];
        for (int s = 1; s < kLocaleSexes; ++s) {
            if (lists[0].isEmpty() || lists[size_t(s)].isEmpty())
                continue;
            PackedNames &both = m_withGeneric[p][s];
            // Only names in the sex's own list are skipped, so repeats within the generic list
            // stay. Example: female {Ann, Kim} and generic {Kim, Lee} give {Ann, Kim, Lee}.
            std::unordered_set<std::string_view> own;
            for (std::int32_t i = 0; i < lists[size_t(s)].size(); ++i) {
                both.add(lists[size_t(s)].at(i));
                own.insert(lists[size_t(s)].at(i));
            }
            for (std::int32_t i = 0; i < lists[0].size(); ++i) {
                if (!own.contains(lists[0].at(i)))
                    both.add(lists[0].at(i));
            }
            both.pad();
        }
    }
    // This runs after both loops above because resolve() returns references into m_withGeneric and
    // m_merged. Afterwards list() is a single pointer lookup per draw.
    for (int p = 0; p < kLocaleParts; ++p)
        for (int s = 0; s < kLocaleSexes; ++s)
            m_resolved[p][s] = &resolve(LocalePart(p), LocaleSex(s));
    for (int s = 0; s < kLocaleSexes; ++s) {
        m_surnames[s] = std::make_unique<Patterns>();
        for (const LocalePattern &pattern : locale.lastPatterns[size_t(s)])
            m_surnames[s]->add({pattern.weight, parse<Token>(pattern.pattern)});
    }
    // The generic slot always ends up with at least one pattern, so surnamePatterns() always has a
    // fallback.
    if (m_surnames[0]->list.empty())
        m_surnames[0]->add({1, parse<Token>("{{lastName}}")});

    // A middle list of any sex counts, so the refusal only comes when every sex's middle list is
    // empty.
    const bool anyMiddle =
        std::any_of(locale.lists[size_t(LocalePart::Middle)].begin(), locale.lists[size_t(LocalePart::Middle)].end(),
                    [](const PackedNames &list) { return !list.isEmpty(); });
    if (m_middle != MiddleName::None && !anyMiddle)
        throw LocaleRefusal(QStringLiteral("The %1 locale has no middle names: leave out --middle.").arg(code));
    for (const LocalePart needed : {LocalePart::First, LocalePart::Last}) {
        // Last names are needed for every part except FirstOnly. When a sex is drawn, the female
        // resolved list is the one checked.
        if ((needed == LocalePart::First ? needFirst : part != NamePart::FirstOnly)
            && list(needed, m_drawSex ? LocaleSex::Female : m_sex).isEmpty())
            throw LocaleRefusal(
                QStringLiteral("The %1 locale has no %2 names.")
                    .arg(code, needed == LocalePart::First ? QStringLiteral("first") : QStringLiteral("last")));
    }

    m_names = std::make_unique<Patterns>();
    // Single-part requests leave m_names empty; next() returns before using it.
    if (part != NamePart::FirstAndLast)
        return;
    // Titles only with --titles, then as the patterns weigh them; middle
    // names in every name with --middle, none without.
    std::vector<Pattern> usable;
    for (const LocalePattern &source : locale.namePatterns) {
        Pattern pattern{source.weight, parse<Token>(source.pattern)};
        if (!titles && (pattern.has(Slot::Prefix) || pattern.has(Slot::Suffix)))
            continue;
        usable.push_back(std::move(pattern));
    }
    // This is decided after the title filter, so a middle name only counts if it appears in a
    // pattern that can actually be used.
    const bool patternsHaveMiddle =
        std::any_of(usable.begin(), usable.end(), [](const Pattern &p) { return p.has(Slot::Middle); });
    for (Pattern &pattern : usable) {
        if (m_middle == MiddleName::None && pattern.has(Slot::Middle))
            continue;
        if (m_middle != MiddleName::None && patternsHaveMiddle && !pattern.has(Slot::Middle))
            continue;
        // Example: First, Text " ", Last becomes First, Text " ", Middle, Text " ", Last. Patterns
        // without a first name are dropped.
        if (m_middle != MiddleName::None && !patternsHaveMiddle) {
            // The locale never writes one: it goes after the first name.
            const auto first = std::find_if(pattern.tokens.begin(), pattern.tokens.end(),
                                            [](const Token &t) { return t.slot == Slot::First; });
            if (first == pattern.tokens.end())
                continue;
            pattern.tokens.insert(first + 1, {Token{Slot::Text, std::string(" ").append(PackedNames::kSlack, '\0')},
                                              Token{Slot::Middle, {}}});
        }
        m_names->add(std::move(pattern));
    }
    // This refusal comes when titles or middle-name filtering removed every full-name pattern.
    if (m_names->list.empty())
        throw LocaleRefusal(
            QStringLiteral("The %1 locale writes no full name %2.")
                .arg(code, titles ? QStringLiteral("this way") : QStringLiteral("without titles (try --titles)")));
}

LocaleDraw::~LocaleDraw() = default;

// Copies exactly piece.size() bytes and never reads past the piece, unlike append's kSlack blocks.
void BlockText::appendExact(std::string_view piece)
{
    if (m_size + piece.size() > m_capacity)
        grow(m_size + piece.size());
    if (!piece.empty())
        std::memcpy(m_data.get() + m_size, piece.data(), piece.size());
    m_size += piece.size();
}

void BlockText::grow(size_t needed)
{
    // At least 256, and twice the need: needing 300 gives a capacity of 600.
    const size_t capacity = std::max<size_t>(256, 2 * needed);
    // The extra kSlack bytes hold append's last block, which can run up to kSlack - 1 bytes past
    // m_size.
    std::unique_ptr<char[]> data(new char[capacity + kSlack]);
    if (m_size)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

const PackedNames &LocaleDraw::resolve(LocalePart part, LocaleSex sex) const
{
    // The order is: the sex's list followed by generic names, then the sex's own list, then the
    // generic list, then the merged list.
    const PackedNames &withGeneric = m_withGeneric[size_t(part)][size_t(sex)];
    if (!withGeneric.isEmpty())
        return withGeneric;
    const PackedNames &own = m_locale.list(part, sex);
    if (!own.isEmpty())
        return own;
    const PackedNames &generic = m_locale.list(part, LocaleSex::Generic);
    // A sexed request gets the generic list even when it is empty. Only a Generic request with no
    // generic names falls through to m_merged.
    if (!generic.isEmpty() || sex != LocaleSex::Generic)
        return generic;
    return m_merged[size_t(part)];
}

const LocaleDraw::Patterns &LocaleDraw::surnamePatterns(LocaleSex sex) const
{
    // A sex with no surname patterns uses the generic ones, which the constructor made non-empty.
    return m_surnames[size_t(sex)]->list.empty() ? *m_surnames[0] : *m_surnames[size_t(sex)];
}

std::string_view LocaleDraw::drawSurname(SeededRandom &random, LocaleSex sex)
{
    const Pattern &pattern = surnamePatterns(sex).draw(random);
    const PackedNames &names = list(LocalePart::Last, sex);
    if (pattern.single)
        return names.at(std::int32_t(random.below(std::uint64_t(names.size()))));
    // m_surname is reused, so a built surname stays valid only until the next drawSurname.
    m_surname.clear();
    for (const Token &token : pattern.tokens) {
        if (token.slot == Slot::Last)
            m_surname.append(names.at(std::int32_t(random.below(std::uint64_t(names.size())))));
        else
            m_surname.append(token.view());
    }
    return m_surname.view();
}

const LocaleName &LocaleDraw::next(SeededRandom &random)
{
    // No random value is used when the sex is fixed, so seeded sequences differ between fixed-sex
    // and drawn-sex requests.
    const LocaleSex sex = m_drawSex ? (random.below(2) == 0 ? LocaleSex::Female : LocaleSex::Male) : m_sex;
    m_name = LocaleName();
    m_name.sex = sex;
    auto pick = [&](LocalePart part) {
        const PackedNames &names = list(part, sex);
        // An empty list gives an empty part and uses no draw, which keeps the later draws in step.
        return names.isEmpty() ? std::string_view()
                               : names.at(std::int32_t(random.below(std::uint64_t(names.size()))));
    };
    if (m_part == NamePart::FirstOnly) {
        m_name.first = m_name.written = pick(LocalePart::First);
        return m_name;
    }
    if (m_part == NamePart::LastOnly) {
        m_name.last = m_name.written = drawSurname(random, sex);
        return m_name;
    }
    const Pattern &pattern = m_names->draw(random);
    // Drawn by kind, in a fixed order; written in the pattern's.
    std::string_view firsts[4];
    int firstCount = 0;
    std::string_view prefix;
    std::string_view suffix;
    // The surname is always drawn before the first names, whatever order the pattern writes them
    // in.
    if (pattern.last)
        m_name.last = drawSurname(random, sex);
    while (firstCount < std::min(pattern.firsts, 4))
        firsts[firstCount++] = pick(LocalePart::First);
    if (pattern.middle) {
        m_name.middle = pick(LocalePart::Middle);
        if (m_middle == MiddleName::Initial) {
            m_middleText.clear();
            // The initial goes through appendExact because its string is not known to have slack
            // bytes after it.
            m_middleText.appendExact(middleInitial(m_name.middle, m_initial));
            m_name.middle = m_middleText.view();
        }
    }
    if (pattern.prefix)
        prefix = pick(LocalePart::Prefix);
    if (pattern.suffix)
        suffix = pick(LocalePart::Suffix);
    if (firstCount <= 1) {
        // With no first names, this is the empty default view.
        m_name.first = firsts[0];
    } else {
        m_first.clear();
        m_first.append(firsts[0]);
        for (int i = 1; i < firstCount; ++i) {
            m_first.appendExact(" ");
            m_first.append(firsts[i]);
        }
        // m_name.first joins all first names with spaces, while written places each one where its
        // token stands.
        m_name.first = m_first.view();
    }
    m_written.clear();
    int firstAt = 0;
    for (const Token &token : pattern.tokens) {
        switch (token.slot) {
        case Slot::Text:
            m_written.append(token.view());
            break;
        case Slot::Prefix:
            m_written.append(prefix);
            break;
        case Slot::First:
            m_written.append(firsts[std::min(firstAt++, 3)]);
            break;
        case Slot::Middle:
            m_written.append(m_name.middle);
            break;
        case Slot::Last:
            m_written.append(m_name.last);
            break;
        case Slot::Suffix:
            m_written.append(suffix);
            break;
        }
    }
    m_name.written = m_written.view();
    return m_name;
}

std::vector<LocaleSex> LocaleDraw::sexesDrawn() const
{
    if (m_drawSex)
        return {LocaleSex::Female, LocaleSex::Male};
    return {m_sex};
}

std::uint64_t LocaleDraw::surnameCount(LocaleSex sex) const
{
    const std::uint64_t names = std::uint64_t(list(LocalePart::Last, sex).size());
    std::uint64_t total = 0;
    for (const Pattern &pattern : surnamePatterns(sex).list) {
        std::uint64_t made = 1;
        for (int i = 0; i < pattern.countOf(Slot::Last); ++i)
            made = times(made, names);
        total = plus(total, made);
    }
    return total;
}

std::uint64_t LocaleDraw::count(const Pattern &pattern, LocaleSex sex) const
{
    std::uint64_t made = 1;
    for (const Token &token : pattern.tokens) {
        switch (token.slot) {
        case Slot::Text:
            break;
        case Slot::Last:
            made = times(made, surnameCount(sex));
            break;
        case Slot::First:
            made = times(made, std::uint64_t(list(LocalePart::First, sex).size()));
            break;
        case Slot::Middle:
            made = times(made, std::uint64_t(list(LocalePart::Middle, sex).size()));
            break;
        case Slot::Prefix:
            // An empty prefix list still gives one name, the one with an empty prefix, so the
            // product is not zeroed.
            made = times(made, std::uint64_t(std::max(1, list(LocalePart::Prefix, sex).size())));
            break;
        case Slot::Suffix:
            made = times(made, std::uint64_t(std::max(1, list(LocalePart::Suffix, sex).size())));
            break;
        }
    }
    return made;
}

std::uint64_t LocaleDraw::possibleAtMost() const
{
    // Surnames that do not change with the sex are the same names for both.
    if (m_part == NamePart::LastOnly && m_drawSex
        && &list(LocalePart::Last, LocaleSex::Female) == &list(LocalePart::Last, LocaleSex::Male)
        && &surnamePatterns(LocaleSex::Female) == &surnamePatterns(LocaleSex::Male))
        return surnameCount(LocaleSex::Female);
    std::uint64_t total = 0;
    for (const LocaleSex sex : sexesDrawn()) {
        if (m_part == NamePart::FirstOnly)
            total = plus(total, std::uint64_t(list(LocalePart::First, sex).size()));
        else if (m_part == NamePart::LastOnly)
            total = plus(total, surnameCount(sex));
        else
            for (const Pattern &pattern : m_names->list)
                total = plus(total, count(pattern, sex));
    }
    return total;
}

std::int64_t LocaleDraw::listSize(LocalePart part) const
{
    std::int64_t total = 0;
    for (const LocaleSex sex : sexesDrawn())
        total += list(part, sex).size();
    return total;
}

} // namespace quillfen
