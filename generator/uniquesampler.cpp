#include "generator/uniquesampler.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace quillfen {

namespace {

// A strong 64-bit mixer (the splitmix64 finaliser) as the round function.
inline std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

UniqueSampler::UniqueSampler(std::uint64_t space, SeededRandom &random) : m_space(space), m_random(&random)
{
    if (space <= kShuffleLimit) {
        // Slots start as "holds its own index"; values are stored plus one.
        m_slots.assign(std::size_t(space), 0);
        return;
    }
    const int bits = std::bit_width(space - 1);
    m_lowBits = bits / 2;
    m_highBits = bits - m_lowBits;
    for (std::uint64_t &key : m_keys)
        key = random.next64();
}

std::uint64_t UniqueSampler::permute(std::uint64_t x) const
{
    const std::uint64_t lowMask = (std::uint64_t(1) << m_lowBits) - 1;
    const std::uint64_t highMask = (std::uint64_t(1) << m_highBits) - 1;
    std::uint64_t low = x & lowMask;
    std::uint64_t high = x >> m_lowBits;
    // Each round changes one half by a keyed function of the other: a
    // bijection whatever the function, unbalanced halves included.
    for (int round = 0; round < 8; round += 2) {
        low ^= mix(high ^ m_keys[round]) & lowMask;
        high ^= mix(low ^ m_keys[round + 1]) & highMask;
    }
    return (high << m_lowBits) | low;
}

void UniqueSampler::fillBlock()
{
    const std::uint64_t first = m_drawn;
    const int n = int(std::min<std::uint64_t>(kBlock, m_space - std::min(m_space, first)));
    const std::uint64_t lowMask = (std::uint64_t(1) << m_lowBits) - 1;
    const std::uint64_t highMask = (std::uint64_t(1) << m_highBits) - 1;
    std::uint64_t low[kBlock];
    std::uint64_t high[kBlock];
    for (int k = 0; k < n; ++k) {
        low[k] = (first + std::uint64_t(k)) & lowMask;
        high[k] = (first + std::uint64_t(k)) >> m_lowBits;
    }
    for (int round = 0; round < 8; round += 2) {
        for (int k = 0; k < n; ++k) {
            low[k] ^= mix(high[k] ^ m_keys[round]) & lowMask;
            high[k] ^= mix(low[k] ^ m_keys[round + 1]) & highMask;
        }
    }
    for (int k = 0; k < n; ++k) {
        std::uint64_t x = (high[k] << m_lowBits) | low[k];
        // Walk the cycle until it lands inside the space.
        while (x >= m_space)
            x = permute(x);
        m_block[k] = x;
    }
    m_blockSize = n;
    m_blockNext = 0;
}

std::uint64_t UniqueSampler::next()
{
    if (m_slots.empty()) {
        if (m_blockNext == m_blockSize)
            fillBlock();
        ++m_drawn;
        return m_block[m_blockNext++];
    }
    // Swap slot i with a random slot at or after it and hand out its value.
    const std::uint64_t i = m_drawn++;
    const std::uint64_t j = i + m_random->below(m_space - i);
    auto value = [this](std::uint64_t slot) {
        const std::uint32_t stored = m_slots[std::size_t(slot)];
        return stored == 0 ? slot : std::uint64_t(stored - 1);
    };
    const std::uint64_t chosen = value(j);
    m_slots[std::size_t(j)] = std::uint32_t(value(i) + 1);
    return chosen;
}

} // namespace quillfen
