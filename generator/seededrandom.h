#pragma once

#include <cstdint>

namespace quillfen {

// splitmix64: turns one 64-bit seed into the generator's state words.
inline std::uint64_t splitmix64(std::uint64_t &state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// xoshiro256** seeded through splitmix64. The command line's seeds promise
// the same names on every machine and every later version, so this sequence
// and the way values are taken from it must never change.
class SeededRandom
{
public:
    explicit SeededRandom(std::uint64_t seed)
    {
        std::uint64_t x = seed;
        for (std::uint64_t &word : m_s)
            word = splitmix64(x);
    }

    std::uint64_t next64()
    {
        const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // A real in [0, 1) from the top 53 bits: every value is an exact double.
    double nextUniform() { return double(next64() >> 11) * 0x1.0p-53; }

    // RandomIndex as the window draws it: floor(u * n) + 1, one draw a call.
    std::int32_t randomIndex(std::int32_t n) { return std::int32_t(nextUniform() * double(n)) + 1; }

    // A whole number in [0, bound) without bias (bound > 0), for the unique
    // sampler's shuffle and the locale draws: multiply-shift with rejection
    // of the short zone. The zone lies below bound, so its division is
    // needed only when the low word falls there.
    [[gnu::always_inline]] std::uint64_t below(std::uint64_t bound)
    {
        unsigned __int128 product = (unsigned __int128)next64() * bound;
        if (std::uint64_t(product) < bound) {
            const std::uint64_t threshold = (0 - bound) % bound;
            while (std::uint64_t(product) < threshold)
                product = (unsigned __int128)next64() * bound;
        }
        return std::uint64_t(product >> 64);
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t m_s[4];
};

} // namespace quillfen
