#pragma once

#include "generator/drawpool.h"
#include "namestore/namestore.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// The Census figures of one built-in list, keyed by the text a name is drawn
// as. Percentages are whole thousandths of a percent. The names rounded to
// 0.000 (the tail) share equally what the last cumulative figure leaves above
// the sum of the listed percentages; so that their share stays a whole
// number, every weight is scaled by the number of tail names.
class CensusFigures
{
public:
    // One row of the figures; a percent of 0 counts the name into the tail.
    void add(std::string_view drawn, std::int64_t percent, std::int64_t cumulative);
    // count names of the tail at once, without their names: a name that is
    // not listed with a percentage weighs the tail's share anyway.
    void addTail(std::int64_t count, std::int64_t cumulative);

    bool isEmpty() const { return m_entries.empty() && m_tailCount == 0; }
    // Every weight of this list is a share of scale() times the list's total.
    std::uint64_t scale() const { return m_tailCount > 0 ? std::uint64_t(m_tailCount) : 1; }
    // The name's weight in units of 1/scale() thousandths: the tail's share
    // for a name without a percentage; 0 for one in a list without a tail.
    std::uint64_t weight(std::string_view drawn) const;
    // weight() of each distinct entry of the pool, in its order: one walk
    // along both lists, each in byte order.
    std::vector<std::uint64_t> weights(const DrawPool &pool) const;
    std::int64_t tailCount() const { return m_tailCount; }
    // The thousandths shared by the tail; at least 1 so no name weighs nothing.
    std::uint64_t tailMass() const;

private:
    struct Entry {
        std::uint64_t prefix; // the first eight bytes, for a quick sort
        std::uint32_t begin;
        std::uint32_t size;
        std::int64_t percent;
    };
    std::string_view name(const Entry &entry) const { return std::string_view(m_text).substr(entry.begin, entry.size); }
    // Sorts the listed names by their bytes, adding up the shares of equal ones.
    void sort() const;
    std::uint64_t weightOf(std::int64_t percent) const;

    mutable std::string m_text;
    mutable std::vector<Entry> m_entries;
    mutable bool m_sorted = true;
    std::int64_t m_tailCount = 0;
    std::int64_t m_listed = 0;
    std::int64_t m_cumulative = 0;
};

struct CensusLists {
    CensusFigures male;
    CensusFigures female;
    CensusFigures last;
};

// The figures of the three lists from names.db, the tail's names left out. A
// database made before the figures existed (a per-user copy) has no table
// for them: then the one in fallbackFile is read. Throws a Failure when
// neither has them, and the engine's failure, naming the file, when one
// cannot be read (locked, corrupt).
CensusLists readCensusFigures(const QString &databaseFile, const QString &fallbackFile);

// One weight a distinct entry of the pool, in its order. First names under
// Gender::Both weigh the mean of their male and female shares (a name in one
// list only: half its share). A name without a figure in a list without a
// tail (a first name added by hand) weighs as the lightest entry that has one.
std::vector<std::uint64_t> censusWeights(const DrawPool &pool, const CensusFigures &a,
                                         const CensusFigures *b = nullptr);

} // namespace quillfen
