#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace quillfen {

// Counts the distinct names of a run by their number in the space of
// possible names: a bitmap while the space is small enough, otherwise a hash
// set that stops counting at kMostTracked names.
class DistinctCounter
{
public:
    static constexpr std::uint64_t kBitmapLimit = std::uint64_t(1) << 32;
    static constexpr size_t kMostTracked = size_t(1) << 24;

    explicit DistinctCounter(std::uint64_t space);

    void add(std::uint64_t name)
    {
        if (m_bits) {
            std::uint64_t &word = m_bits.get()[name >> 6];
            const std::uint64_t bit = std::uint64_t(1) << (name & 63);
            m_distinct += (word & bit) == 0;
            word |= bit;
        } else if (!m_overflow) {
            m_set.insert(name);
            m_distinct = m_set.size();
            m_overflow = m_set.size() >= kMostTracked;
        }
    }

    std::uint64_t distinct() const { return m_distinct; }
    // True when the hash set stopped: distinct() is then a lower bound.
    bool overflowed() const { return m_overflow; }

private:
    struct Free {
        void operator()(std::uint64_t *p) const { std::free(p); }
    };
    std::unique_ptr<std::uint64_t, Free> m_bits;
    std::unordered_set<std::uint64_t> m_set;
    std::uint64_t m_distinct = 0;
    bool m_overflow = false;
};

// A progress line on standard error when it is a terminal (and standard
// output is not the same one) and the run has taken more than a second;
// redrawn at most ten times a second, cleared before anything else is written.
class ProgressLine
{
public:
    explicit ProgressLine(std::uint64_t total);
    ~ProgressLine();

    void update(std::uint64_t done)
    {
        if (m_enabled && (done & 0xFFFF) == 0)
            show(done);
    }
    void clear();

private:
    void show(std::uint64_t done);

    std::uint64_t m_total;
    bool m_enabled;
    bool m_shown = false;
    qint64 m_lastDrawn = 0;
    QElapsedTimer m_timer;
};

} // namespace quillfen
