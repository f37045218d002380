#include "generator/censusweights.h"

#include "platform/database.h"
#include "platform/failure.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace quillfen {

namespace {

// The first eight bytes as a big-endian number, zero-padded: compares as
// the bytes do.
std::uint64_t prefixOf(std::string_view text)
{
    unsigned char bytes[8] = {};
    std::memcpy(bytes, text.data(), std::min<size_t>(text.size(), 8));
    std::uint64_t prefix = 0;
    for (unsigned char b : bytes)
        prefix = (prefix << 8) | b;
    return prefix;
}

} // namespace

void CensusFigures::add(std::string_view drawn, std::int64_t percent, std::int64_t cumulative)
{
    m_cumulative = std::max(m_cumulative, cumulative);
    if (percent <= 0) {
        ++m_tailCount;
        return;
    }
    m_entries.push_back({prefixOf(drawn), std::uint32_t(m_text.size()), std::uint32_t(drawn.size()), percent});
    m_text.append(drawn);
    m_sorted = false;
    m_listed += percent;
}

void CensusFigures::addTail(std::int64_t count, std::int64_t cumulative)
{
    m_tailCount += count;
    m_cumulative = std::max(m_cumulative, cumulative);
}

std::uint64_t CensusFigures::tailMass() const
{
    return std::uint64_t(std::max<std::int64_t>(m_cumulative - m_listed, 1));
}

void CensusFigures::sort() const
{
    if (m_sorted)
        return;
    std::sort(m_entries.begin(), m_entries.end(), [this](const Entry &a, const Entry &b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : name(a) < name(b);
    });
    // Two spellings with one drawn text are one name: their shares add up.
    size_t kept = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (kept > 0 && name(m_entries[kept - 1]) == name(m_entries[i]))
            m_entries[kept - 1].percent += m_entries[i].percent;
        else
            m_entries[kept++] = m_entries[i];
    }
    m_entries.resize(kept);
    m_sorted = true;
}

std::uint64_t CensusFigures::weightOf(std::int64_t percent) const
{
    if (percent > 0)
        return std::uint64_t(percent) * scale();
    return m_tailCount > 0 ? tailMass() : 0;
}

std::uint64_t CensusFigures::weight(std::string_view drawn) const
{
    sort();
    const auto found =
        std::lower_bound(m_entries.begin(), m_entries.end(), drawn,
                         [this](const Entry &entry, std::string_view text) { return name(entry) < text; });
    return weightOf(found != m_entries.end() && name(*found) == drawn ? found->percent : 0);
}

std::vector<std::uint64_t> CensusFigures::weights(const DrawPool &pool) const
{
    sort();
    std::vector<std::uint64_t> out(size_t(pool.distinctCount()));
    size_t j = 0;
    for (std::int32_t i = 0; i < pool.distinctCount(); ++i) {
        const std::string_view entry = pool.distinctAt(i);
        const std::uint64_t prefix = prefixOf(entry);
        // Most steps are decided by the first eight bytes.
        auto before = [&](const Entry &e) { return e.prefix != prefix ? e.prefix < prefix : name(e) < entry; };
        while (j < m_entries.size() && before(m_entries[j]))
            ++j;
        const bool found = j < m_entries.size() && m_entries[j].prefix == prefix && name(m_entries[j]) == entry;
        out[size_t(i)] = weightOf(found ? m_entries[j].percent : 0);
    }
    return out;
}

namespace {

CensusFigures *listOf(CensusLists &lists, std::string_view list)
{
    return list == "male" ? &lists.male : list == "female" ? &lists.female : list == "last" ? &lists.last : nullptr;
}

// The names with a percentage, then the last row of each list: ranks run
// 1, 2, ... down a list, so the tail's size is the last rank less the
// listed names, and its names are never read.
bool readFrom(const QString &file, CensusLists &lists)
{
    if (file.isEmpty() || !QFile::exists(file))
        return false;
    DrawPool drawn;
    struct Row {
        CensusFigures *figures;
        std::int64_t percent;
        std::int64_t cumulative;
    };
    std::vector<Row> rows;
    try {
        DbConnection connection;
        connection.open(file, DbAccess::ReadOnly);
        for (const char *list : {"male", "female", "last"}) {
            CensusFigures *figures = listOf(lists, list);
            std::int64_t listed = 0;
            DbRowReader named(
                connection,
                "select percent, cumulative, name from system_namefrequency where list = ? and percent > 0");
            named.bind(1, list);
            while (named.next()) {
                // Drawn texts made as the pools make theirs: the same proper case.
                drawn.addStored(named.text(2));
                rows.push_back({figures, named.integer(0), named.integer(1)});
                ++listed;
            }
            DbRowReader tail(
                connection,
                "select rank, cumulative from system_namefrequency where list = ? order by rank desc limit 1");
            tail.bind(1, list);
            if (tail.next())
                figures->addTail(std::max<std::int64_t>(tail.integer(0) - listed, 0), tail.integer(1));
        }
    } catch (const DatabaseFailure &failure) {
        // A copy made before the figures lacks their table. Any other
        // failure (locked, corrupt, unreadable) is the file's own: its cause
        // is told, not hidden behind the fallback.
        if (!failure.missingObject())
            throw;
        return false;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].figures->add(drawn.at(std::int32_t(i)), rows[i].percent, rows[i].cumulative);
    return !lists.male.isEmpty() && !lists.female.isEmpty() && !lists.last.isEmpty();
}

} // namespace

CensusLists readCensusFigures(const QString &databaseFile, const QString &fallbackFile)
{
    CensusLists figures;
    if (readFrom(databaseFile, figures))
        return figures;
    figures = CensusLists();
    if (fallbackFile != databaseFile && readFrom(fallbackFile, figures))
        return figures;
    throw Failure(QStringLiteral("names.db holds no Census figures for weighted draws: '%1'").arg(databaseFile));
}

std::vector<std::uint64_t> censusWeights(const DrawPool &pool, const CensusFigures &a, const CensusFigures *b)
{
    std::vector<std::uint64_t> weights = a.weights(pool);
    if (b) {
        // The mean of two shares a/sa and b/sb, times 2 sa sb.
        const std::vector<std::uint64_t> other = b->weights(pool);
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i] = weights[i] * b->scale() + other[i] * a.scale();
    }
    std::uint64_t lightest = 0;
    for (std::uint64_t w : weights) {
        if (w > 0 && (lightest == 0 || w < lightest))
            lightest = w;
    }
    if (lightest == 0 && !weights.empty())
        throw Failure(QStringLiteral("None of the names of the list has a Census figure to weigh it by."));
    for (std::uint64_t &w : weights) {
        if (w == 0)
            w = lightest;
    }
    return weights;
}

} // namespace quillfen
