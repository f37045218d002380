#pragma once

#include "generator/seededrandom.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillfen {

// Draws index i with probability weight[i] / sum in O(1): Vose's alias
// method in whole numbers, so the table (and with it a seed's names) is the
// same on every machine. Built in the order of the weights given; the
// weights must sum to less than 2^64.
class AliasTable
{
public:
    AliasTable() = default;
    explicit AliasTable(const std::vector<std::uint64_t> &weights);

    std::int32_t size() const { return std::int32_t(m_columns.size()); }

    // One 64-bit output: its product with the size picks a column (the high
    // word) and, by the top 32 bits of the low word, the column's own entry
    // or its alias.
    std::int32_t draw(SeededRandom &random) const
    {
        const unsigned __int128 product = (unsigned __int128)random.next64() * m_columns.size();
        const auto index = std::int32_t(product >> 64);
        const Column &column = m_columns[size_t(index)];
        // Which of the two is an even chance for many columns: a select, not a branch.
        const std::int32_t alias = column.alias;
        const bool keep = std::uint32_t(std::uint64_t(product) >> 32) < column.keep;
        return alias ^ ((alias ^ index) & -std::int32_t(keep));
    }

    // The chance of index i as the table gives it, for checks.
    double probability(std::int32_t index) const;

    // Eight bytes a column: the table of 88,799 last names stays in the
    // processor's second-level cache.
    struct Column {
        // The column keeps its own entry while the top half of the low word
        // is below this; a full column has its own index as alias.
        std::uint32_t keep;
        std::int32_t alias;
    };
    const std::vector<Column> &columns() const { return m_columns; }

private:
    template <typename Word> void build(const std::vector<std::uint64_t> &weights, std::uint64_t sum);

    std::vector<Column> m_columns;
};

} // namespace quillfen
