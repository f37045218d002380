#pragma once

#include "generator/aliastable.h"
#include "generator/drawpool.h"
#include "generator/generator.h"
#include "generator/seededrandom.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillfen {

enum class MiddleName { None, Initial, Name };

// One list as a draw sees it: the window's uniform draw over its entries
// (duplicates weigh twice), or, given an alias table over its distinct
// entries, a weighted one. Both take one 64-bit output a draw, also from an
// empty list, and give the distinct number of the entry (-1: the list is empty).
class PartDraw
{
public:
    PartDraw(const DrawPool &pool, const AliasTable *weights = nullptr);

    std::int32_t draw(SeededRandom &random) const
    {
        std::string_view text;
        return draw(random, text);
    }
    // The same draw, with the entry's text.
    [[gnu::always_inline]] std::int32_t draw(SeededRandom &random, std::string_view &text) const
    {
        if (!m_slots.empty()) {
            // The alias table's draw, with each column's two texts beside it:
            // one look-up in memory a draw besides the text itself. The
            // alias's number is read only by callers that use it.
            const unsigned __int128 product = (unsigned __int128)random.next64() * m_slots.size();
            const auto column = std::int32_t(product >> 64);
            const Slot &slot = m_slots[size_t(column)];
            const bool keep = std::uint32_t(std::uint64_t(product) >> 32) < slot.keep;
            const std::uint32_t where = keep ? slot.own : slot.other;
            text = std::string_view(m_pool.distinctText().data() + (where >> 8), where & 0xFF);
            return keep ? column : m_aliases[size_t(column)];
        }
        std::int32_t id;
        if (m_weights) {
            if (m_weights->size() == 0) {
                random.next64();
                id = -1;
            } else {
                id = m_weights->draw(random);
            }
        } else {
            const std::int32_t k = random.randomIndex(m_pool.size());
            id = m_pool.isEmpty() ? -1 : m_pool.distinctOf(k - 1);
        }
        text = this->text(id);
        return id;
    }
    std::string_view text(std::int32_t id) const { return id < 0 ? std::string_view() : m_pool.distinctAt(id); }
    const DrawPool &pool() const { return m_pool; }

private:
    // A column of the alias table with where its two texts are: offset into
    // the pool's distinct text times 256 plus length.
    struct Slot {
        std::uint32_t keep;
        std::uint32_t own;
        std::uint32_t other;
    };

    const DrawPool &m_pool;
    const AliasTable *m_weights;
    std::vector<Slot> m_slots;
    std::vector<std::int32_t> m_aliases;
};

// The first character of a name and a full stop: "M." for Mary.
std::string_view middleInitial(std::string_view name, std::string &buffer);

// How many different names the lists can make with a middle part: no two
// names of one line alike, an initial counting as its letter. Saturates at
// 2^64 - 1.
std::uint64_t possibleNamesWithMiddle(const DrawPool &first, const DrawPool &last, NamePart part, MiddleName middle);

// Numbers the names of a run for counting and for --unique: exact while the
// lists' product fits 64 bits, a 64-bit mix of the parts beyond.
class NameKeys
{
public:
    NameKeys(const DrawPool &first, const DrawPool &last, NamePart part, MiddleName middle);
    std::uint64_t key(std::int32_t firstId, std::int32_t middleKey, std::int32_t lastId) const;
    // The size of the exact numbering; 0 when the keys are mixed.
    std::uint64_t space() const { return m_space; }

private:
    NamePart m_part;
    std::uint64_t m_middles;
    std::uint64_t m_lasts;
    std::uint64_t m_space = 0;
};

// The key of a middle part: its distinct number, or the initial's code point.
std::int32_t middleKeyOf(std::string_view middleText, std::int32_t middleId, MiddleName middle);

// The names a unique run has made, by their keys. For long runs, one bit a
// possible name of the exact numbering: each test takes constant time and
// the memory is bounded by the lists, not by the count. Mixed keys, and runs
// too short to fill a set as large as the bitmap, go in a hash set.
class SeenKeys
{
public:
    // What a hash set takes a key, at the least (node, heap and bucket):
    // the bitmap is taken when it is no larger than the set could grow.
    static constexpr std::uint64_t kSetBytesPerKey = 32;

    SeenKeys(std::uint64_t space, std::uint64_t count);
    bool usesBitmap() const { return bool(m_bits); }

    // Marks the key; false when it was marked before.
    bool insert(std::uint64_t key)
    {
        if (m_bits) {
            std::uint64_t &word = m_bits[size_t(key >> 6)];
            const std::uint64_t bit = std::uint64_t(1) << (key & 63);
            const bool fresh = !(word & bit);
            word |= bit;
            return fresh;
        }
        return m_set.insert(key).second;
    }
    // Starts loading the key's word, for an insert soon after.
    void prefetch(std::uint64_t key) const
    {
        if (m_bits)
            __builtin_prefetch(&m_bits[size_t(key >> 6)], 1);
    }

private:
    struct Free {
        void operator()(std::uint64_t *bits) const { std::free(bits); }
    };
    // Zeroed by calloc: the pages no key touches are never made.
    std::unique_ptr<std::uint64_t[], Free> m_bits;
    std::unordered_set<std::uint64_t> m_set;
};

// How many draws in a row may repeat earlier names before a unique run stops.
inline constexpr int kMostRepeatsInARow = 100;

// The draw of the command line's weighted and middle-name runs. Each name
// draws its last name, then its first name (as the window does, also when
// only one part is written), then, for full names with a middle part, middle
// names until one differs from the first name. With unique, a name made
// before is drawn again; after kMostRepeatsInARow repeats in a row the run
// stops. Returns how many names were made.
//   sink(std::string_view first, std::string_view middle, std::string_view last, uint64 key)
// Without needKeys (and unique) the key is 0.
template <typename Sink>
std::uint64_t drawNamesWithMiddle(SeededRandom &random, const PartDraw &first, const PartDraw &last, NamePart part,
                                  MiddleName middle, std::uint64_t n, bool unique, Sink &&sink, bool needKeys = true)
{
    const NameKeys keys(first.pool(), last.pool(), part, middle);
    const bool withMiddle = part == NamePart::FirstAndLast && middle != MiddleName::None;
    // One name's draws; the key of an initial is its letter's, as the
    // initial's own would be.
    auto drawName = [&](std::string_view &firstText, std::string_view &middleText, std::string_view &lastText) {
        const std::int32_t lastId = last.draw(random, lastText);
        const std::int32_t firstId = first.draw(random, firstText);
        std::int32_t middleId = -1;
        if (withMiddle) {
            do
                middleId = first.draw(random, middleText);
            while (middleId == firstId);
        }
        return needKeys || unique
                   ? keys.key(firstId, withMiddle ? middleKeyOf(middleText, middleId, middle) : 0, lastId)
                   : 0;
    };
    std::string initial;
    std::uint64_t made = 0;
    if (!unique) {
        for (; made < n; ++made) {
            std::string_view firstText;
            std::string_view middleText;
            std::string_view lastText;
            const std::uint64_t key = drawName(firstText, middleText, lastText);
            if (middle == MiddleName::Initial)
                middleText = middleInitial(middleText, initial);
            sink(firstText, middleText, lastText, key);
        }
        return made;
    }

    // Unique runs draw a block of names before testing them, so that the
    // look-ups of their keys overlap: the same draws in the same order, a
    // block at most ahead of where the run stops.
    SeenKeys seen(keys.space(), n);
    struct Drawn {
        std::string_view first;
        std::string_view middle;
        std::string_view last;
        std::uint64_t key;
    };
    constexpr int kAhead = 16;
    Drawn block[kAhead];
    int repeats = 0;
    while (made < n) {
        const int ahead = int(std::min<std::uint64_t>(kAhead, n - made));
        for (int k = 0; k < ahead; ++k) {
            block[k].key = drawName(block[k].first, block[k].middle, block[k].last);
            seen.prefetch(block[k].key);
        }
        for (int k = 0; k < ahead; ++k) {
            Drawn &name = block[k];
            if (!seen.insert(name.key)) {
                if (++repeats >= kMostRepeatsInARow)
                    return made;
                continue;
            }
            repeats = 0;
            if (middle == MiddleName::Initial)
                name.middle = middleInitial(name.middle, initial);
            sink(name.first, name.middle, name.last, name.key);
            ++made;
        }
    }
    return made;
}

// The share of the names of a run of n that are expected to repeat an
// earlier one, for weighted draws of first and last names (each weight list
// over the distinct entries; an empty list draws its one empty part).
double expectedRepeatShare(const std::vector<std::uint64_t> &firstWeights,
                           const std::vector<std::uint64_t> &lastWeights, NamePart part, std::uint64_t n);

} // namespace quillfen
