#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillfen {

// Sorts [first, last) by a 64-bit prefix of each entry's key (its first
// eight bytes as a big-endian number), then each run of equal prefixes by
// before, which must order the whole keys. Most names differ in their first
// eight bytes, so few comparisons are left. Ranges of 4,096 entries and more
// go by a radix sort, sixteen bits a pass, a pass skipped where every entry
// has the same digit; smaller ones are not worth its counts.
template <typename Entry, typename Prefix, typename Before>
void sortByPrefix(Entry *first, Entry *last, Prefix prefix, Before before)
{
    const std::size_t n = std::size_t(last - first);
    if (n < 4096) {
        std::sort(first, last, [&](const Entry &a, const Entry &b) {
            const std::uint64_t x = prefix(a);
            const std::uint64_t y = prefix(b);
            return x != y ? x < y : before(a, b);
        });
        return;
    }
    constexpr int kDigits = 4;
    std::vector<std::uint32_t> counts(std::size_t(kDigits) << 16);
    for (const Entry *e = first; e != last; ++e) {
        const std::uint64_t p = prefix(*e);
        for (int d = 0; d < kDigits; ++d)
            ++counts[(std::size_t(d) << 16) | ((p >> (16 * d)) & 0xFFFF)];
    }
    std::vector<Entry> spare(n);
    Entry *from = first;
    Entry *to = spare.data();
    for (int d = 0; d < kDigits; ++d) {
        std::uint32_t *const count = counts.data() + (std::size_t(d) << 16);
        if (count[(prefix(*first) >> (16 * d)) & 0xFFFF] == std::uint32_t(n))
            continue;
        std::uint32_t next = 0;
        for (std::size_t digit = 0; digit < 0x10000; ++digit)
            next += std::exchange(count[digit], next);
        for (const Entry *e = from; e != from + n; ++e)
            to[count[(prefix(*e) >> (16 * d)) & 0xFFFF]++] = *e;
        std::swap(from, to);
    }
    if (from != first)
        std::copy(from, from + n, first);
    for (Entry *run = first; run != last;) {
        const std::uint64_t p = prefix(*run);
        Entry *end = run + 1;
        while (end != last && prefix(*end) == p)
            ++end;
        if (end - run > 1)
            std::sort(run, end, before);
        run = end;
    }
}

} // namespace quillfen
