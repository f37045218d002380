#pragma once

#include "drawpool.h"
#include "namestore.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
    void add(std::string_view drawn, std::int64_t percent, std::int64_t cumulative);

    bool isEmpty() const { return m_percent.empty(); }
    // Every weight of this list is a share of scale() times the list's total.
    std::uint64_t scale() const { return m_tailCount > 0 ? std::uint64_t(m_tailCount) : 1; }
    // The name's weight in units of 1/scale() thousandths; 0 without a figure.
    std::uint64_t weight(std::string_view drawn) const;
    std::int64_t tailCount() const { return m_tailCount; }
    // The thousandths shared by the tail; at least 1 so no name weighs nothing.
    std::uint64_t tailMass() const;

private:
    std::unordered_map<std::string, std::int64_t> m_percent;
    std::int64_t m_tailCount = 0;
    std::int64_t m_listed = 0;
    std::int64_t m_cumulative = 0;
};

// The figures of 'male', 'female' or 'last' from names.db. A database made
// before the figures existed (a per-user copy) has no table for them: then
// the one in fallbackFile is read. Throws a Failure when neither has them.
CensusFigures readCensusFigures(const QString &databaseFile, const QString &fallbackFile, const char *list);

// One weight a distinct entry of the pool, in its order. First names under
// Gender::Both weigh the mean of their male and female shares (a name in one
// list only: half its share). An entry without a figure (added to the
// built-in list by hand) weighs as the lightest entry that has one.
std::vector<std::uint64_t> censusWeights(const DrawPool &pool, const CensusFigures &a, const CensusFigures *b = nullptr);

} // namespace quillfen
