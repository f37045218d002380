/*
 * Helpers for the weighted and middle-name draws. PartDraw's constructor packs each alias-table
 * column with the offset and length of its two texts so a draw needs no second look-up.
 * possibleNamesWithMiddle and expectedRepeatShare estimate how many distinct names a run can or
 * will make. NameKeys numbers names exactly while the mixed-radix product fits 64 bits, and
 * SeenKeys uses that size to choose between a bitmap and a hash set.
 */
#include "generator/weighteddraw.h"

#include <cmath>
#include <map>
#include <new>
#include <set>

namespace quillfen {

namespace {

size_t firstCharacterBytes(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte alone sets the length, so a stray continuation byte counts as one byte. The
    // result is clipped to the text, so a cut sequence never reads past the end.
    const size_t bytes = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(bytes, text.size());
}

std::int32_t codePoint(std::string_view text)
{
    const size_t bytes = firstCharacterBytes(text);
    if (bytes == 0)
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    // For example, "É" is 0xC3 0x89: (0x03 << 6) | 0x09 gives 0xC9.
    std::int32_t c = bytes == 1 ? lead : bytes == 2 ? (lead & 0x1F) : bytes == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t i = 1; i < bytes; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return c;
}

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t out;
    return __builtin_mul_overflow(a, b, &out) ? ~std::uint64_t(0) : out;
}

std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint64_t kCodePoints = 0x110000;

} // namespace

PartDraw::PartDraw(const DrawPool &pool, const AliasTable *weights) : m_pool(pool), m_weights(weights)
{
    // Without matching weights the plain draw is kept. Offsets are stored shifted left by 8 in 32
    // bits, so the distinct text must stay under 2^24 bytes.
    if (!weights || weights->size() == 0 || weights->size() != pool.distinctCount()
        || pool.distinctText().size() >= (size_t(1) << 24))
        return;
    auto where = [&](std::int32_t id, std::uint32_t &out) {
        const std::string_view text = pool.distinctAt(id);
        // The offset times 256 plus the length: a text of 5 bytes at offset 1000 packs as 256005.
        // This only works for lengths under 256, which the return value checks.
        out = std::uint32_t(text.data() - pool.distinctText().data()) << 8 | std::uint32_t(text.size());
        return text.size() < 256;
    };
    const auto &columns = weights->columns();
    m_slots.resize(columns.size());
    m_aliases.resize(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        Slot &slot = m_slots[c];
        slot.keep = columns[c].keep;
        m_aliases[c] = columns[c].alias;
        if (!where(std::int32_t(c), slot.own) || !where(columns[c].alias, slot.other)) {
            // A name too long to note beside its column: the plain table's draw.
            m_slots.clear();
            m_aliases.clear();
            return;
        }
    }
}

std::string_view middleInitial(std::string_view name, std::string &buffer)
{
    buffer.assign(name.substr(0, firstCharacterBytes(name)));
    if (!buffer.empty())
        buffer.push_back('.');
    return buffer;
}

std::int32_t middleKeyOf(std::string_view middleText, std::int32_t middleId, MiddleName middle)
{
    return middle == MiddleName::Initial ? codePoint(middleText) : middleId;
}

std::uint64_t possibleNamesWithMiddle(const DrawPool &first, const DrawPool &last, NamePart part, MiddleName middle)
{
    const std::uint64_t firsts = first.isEmpty() ? 1 : std::uint64_t(first.distinctCount());
    const std::uint64_t lasts = last.isEmpty() ? 1 : std::uint64_t(last.distinctCount());
    if (part != NamePart::FirstAndLast || middle == MiddleName::None)
        return part == NamePart::FirstOnly  ? firsts
               : part == NamePart::LastOnly ? lasts
                                            : saturatingProduct(firsts, lasts);
    // The middle name must differ from the first by number, so one distinct first name leaves no
    // pair.
    if (first.distinctCount() < 2)
        return 0;
    if (middle == MiddleName::Name)
        return saturatingProduct(saturatingProduct(firsts, firsts - 1), lasts);
    // Each first name goes with every initial of the other names.
    std::map<std::int32_t, std::uint64_t> namesOfInitial;
    for (std::int32_t i = 0; i < first.distinctCount(); ++i)
        ++namesOfInitial[codePoint(first.distinctAt(i))];
    std::uint64_t pairs = 0;
    for (std::int32_t i = 0; i < first.distinctCount(); ++i)
        pairs += namesOfInitial.size() - (namesOfInitial[codePoint(first.distinctAt(i))] == 1 ? 1 : 0);
    return saturatingProduct(pairs, lasts);
}

NameKeys::NameKeys(const DrawPool &first, const DrawPool &last, NamePart part, MiddleName middle) : m_part(part)
{
    const std::uint64_t firsts = first.isEmpty() ? 1 : std::uint64_t(first.distinctCount());
    m_lasts = last.isEmpty() ? 1 : std::uint64_t(last.distinctCount());
    m_middles = part != NamePart::FirstAndLast || middle == MiddleName::None ? 1
                : middle == MiddleName::Name                                 ? firsts
                                                                             : kCodePoints;
    std::uint64_t space = 0;
    std::uint64_t pairs = 0;
    switch (part) {
    case NamePart::FirstOnly:
        m_space = firsts;
        break;
    case NamePart::LastOnly:
        m_space = m_lasts;
        break;
    default:
        // On overflow m_space stays 0, and key() then mixes instead of numbering.
        if (!__builtin_mul_overflow(firsts, m_middles, &pairs) && !__builtin_mul_overflow(pairs, m_lasts, &space))
            m_space = space;
        break;
    }
}

SeenKeys::SeenKeys(std::uint64_t space, std::uint64_t count)
{
    // One bit a key, rounded up to whole words. A space of 1,000,000 takes 15625 words, or 125000
    // bytes.
    const std::uint64_t bytes = (space / 64 + (space % 64 != 0)) * 8;
    // That bitmap wins once count reaches 125000 / 32 = 3906. A space of 0 (mixed keys) always
    // takes the set.
    if (space && bytes / kSetBytesPerKey <= count) {
        m_bits.reset(static_cast<std::uint64_t *>(std::calloc(size_t(bytes / 8), 8)));
        if (!m_bits)
            throw std::bad_alloc();
        return;
    }
    // The reserve is capped, so a huge count does not allocate up front.
    m_set.reserve(size_t(std::min<std::uint64_t>(count, std::uint64_t(1) << 24)));
}

std::uint64_t NameKeys::key(std::int32_t firstId, std::int32_t middleKey, std::int32_t lastId) const
{
    // An empty list's -1 becomes 0, the only number such a part has.
    const std::uint64_t f = std::uint64_t(std::max(firstId, 0));
    const std::uint64_t m = std::uint64_t(std::max(middleKey, 0));
    const std::uint64_t l = std::uint64_t(std::max(lastId, 0));
    switch (m_part) {
    case NamePart::FirstOnly:
        return f;
    case NamePart::LastOnly:
        return l;
    default:
        break;
    }
    if (m_space)
        return (f * m_middles + m) * m_lasts + l;
    return mix(mix(mix(f) ^ m) ^ l);
}

double expectedRepeatShare(const std::vector<std::uint64_t> &firstWeights,
                           const std::vector<std::uint64_t> &lastWeights, NamePart part, std::uint64_t n)
{
    if (n == 0)
        return 0;
    // Names of equal weight are counted together: a few hundred weights a list.
    auto groups = [](const std::vector<std::uint64_t> &weights) {
        std::map<std::uint64_t, double> counts;
        double total = 0;
        for (std::uint64_t w : weights) {
            counts[w] += 1;
            total += double(w);
        }
        std::vector<std::pair<double, double>> out; // probability, names
        if (weights.empty())
            out.emplace_back(1.0, 1.0);
        for (const auto &[w, count] : counts)
            out.emplace_back(double(w) / total, count);
        return out;
    };
    const auto first =
        part == NamePart::LastOnly ? std::vector<std::pair<double, double>>{{1.0, 1.0}} : groups(firstWeights);
    const auto last =
        part == NamePart::FirstOnly ? std::vector<std::pair<double, double>>{{1.0, 1.0}} : groups(lastWeights);
    const double draws = double(n);
    double distinct = 0;
    for (const auto &[pf, cf] : first) {
        for (const auto &[pl, cl] : last) {
            const double p = pf * pl;
            // 1 - (1 - p)^n: the chance that the name turns up at all.
            const double seen = p >= 1 ? 1.0 : -std::expm1(draws * std::log1p(-p));
            distinct += cf * cl * seen;
        }
    }
    // The expected distinct names are subtracted from the draws. The clamp absorbs rounding that
    // would push the share below zero.
    return std::max(0.0, 1.0 - distinct / draws);
}

} // namespace quillfen
