#include "generator/aliastable.h"

#include "platform/failure.h"

#include <QString>

#include <algorithm>

namespace quillfen {

namespace {

// floor(a * 2^32 / b) for a < b: one division of the processor where it has
// one that takes 128 bits (the same whole number either way).
std::uint32_t keepOf(unsigned __int128 a, unsigned __int128 b)
{
#if defined(__x86_64__)
    const std::uint64_t high = std::uint64_t(a >> 32);
    const std::uint64_t low = std::uint64_t(a) << 32;
    std::uint64_t quotient;
    std::uint64_t remainder;
    __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(std::uint64_t(b)));
    return std::uint32_t(quotient);
#else
    return std::uint32_t((a << 32) / b);
#endif
}

} // namespace

// Each weight times n is compared with the sum: a column holds exactly the
// sum. "small" and "large" are stacks filled in index order; each step pairs
// the top of small with the top of large. With exact arithmetic nothing is
// left in small once large is empty, and what is left in large fills its
// column alone. Word is 64 bits when every weight times n fits, else 128:
// the same numbers either way.
template <typename Word> void AliasTable::build(const std::vector<std::uint64_t> &weights, std::uint64_t sum)
{
    const size_t n = weights.size();
    std::vector<Word> scaled(n);
    std::vector<std::int32_t> small;
    std::vector<std::int32_t> large;
    small.reserve(n);
    large.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        scaled[i] = Word(weights[i]) * n;
        (scaled[i] < sum ? small : large).push_back(std::int32_t(i));
    }
    m_columns.resize(n);
    for (size_t i = 0; i < n; ++i)
        m_columns[i] = Column{~std::uint32_t(0), std::int32_t(i)};
    while (!small.empty() && !large.empty()) {
        const std::int32_t s = small.back();
        small.pop_back();
        const std::int32_t l = large.back();
        m_columns[size_t(s)].keep = keepOf(scaled[size_t(s)], sum);
        m_columns[size_t(s)].alias = l;
        scaled[size_t(l)] -= sum - scaled[size_t(s)];
        if (scaled[size_t(l)] < sum) {
            large.pop_back();
            small.push_back(l);
        }
    }
}

AliasTable::AliasTable(const std::vector<std::uint64_t> &weights)
{
    using u128 = unsigned __int128;
    const size_t n = weights.size();
    u128 sum = 0;
    std::uint64_t heaviest = 0;
    for (std::uint64_t w : weights) {
        sum += w;
        heaviest = std::max(heaviest, w);
    }
    if (n == 0)
        return;
    if (sum == 0 || sum >> 64)
        throw Failure(QStringLiteral("The weights of the list cannot be drawn from."));
    std::uint64_t product;
    if (__builtin_mul_overflow(heaviest, std::uint64_t(n), &product))
        build<u128>(weights, std::uint64_t(sum));
    else
        build<std::uint64_t>(weights, std::uint64_t(sum));
}

double AliasTable::probability(std::int32_t index) const
{
    const double n = double(m_columns.size());
    double p = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const bool full = m_columns[c].alias == std::int32_t(c);
        const double keep = full ? 1.0 : double(m_columns[c].keep) * 0x1.0p-32;
        if (std::int32_t(c) == index)
            p += keep / n;
        if (m_columns[c].alias == index && !full)
            p += (1.0 - keep) / n;
    }
    return p;
}

} // namespace quillfen
