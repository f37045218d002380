#pragma once

#include "generator/seededrandom.h"

#include <cstdint>
#include <vector>

namespace quillfen {

// Draws the numbers 0 .. space-1 in random order, each at most once, in
// constant time a number. Small spaces get an exact shuffle (Fisher-Yates,
// made lazily as numbers are drawn); large ones a keyed permutation: a
// Feistel network over the smallest power of two that holds the space, with
// cycle walking back into it, so memory stays bounded for any count.
class UniqueSampler
{
public:
    // Spaces up to this size are shuffled exactly (4 MiB of indices).
    static constexpr std::uint64_t kShuffleLimit = std::uint64_t(1) << 20;

    UniqueSampler(std::uint64_t space, SeededRandom &random);

    // The next number; call at most space times.
    std::uint64_t next();

private:
    std::uint64_t permute(std::uint64_t x) const;
    void fillBlock();

    std::uint64_t m_space;
    std::uint64_t m_drawn = 0;
    SeededRandom *m_random = nullptr;
    // Shuffle: the number in each slot plus one, or 0 while it holds its own.
    std::vector<std::uint32_t> m_slots;
    // Permutation: the two halves' widths and one key a round.
    int m_lowBits = 0;
    int m_highBits = 0;
    std::uint64_t m_keys[8] = {};
    // The permutation works on a block of numbers at once: the rounds of
    // different numbers do not wait for each other.
    static constexpr int kBlock = 64;
    std::uint64_t m_block[kBlock] = {};
    int m_blockSize = 0;
    int m_blockNext = 0;
};

} // namespace quillfen
