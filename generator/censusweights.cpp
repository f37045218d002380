#include "censusweights.h"

#include "database.h"
#include "failure.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace quillfen {

void CensusFigures::add(std::string_view drawn, std::int64_t percent, std::int64_t cumulative)
{
    // Two spellings with one drawn text are one name: their shares add up.
    m_percent[std::string(drawn)] += percent;
    m_listed += percent;
    if (percent == 0)
        ++m_tailCount;
    m_cumulative = std::max(m_cumulative, cumulative);
}

std::uint64_t CensusFigures::tailMass() const
{
    return std::uint64_t(std::max<std::int64_t>(m_cumulative - m_listed, 1));
}

std::uint64_t CensusFigures::weight(std::string_view drawn) const
{
    const auto found = m_percent.find(std::string(drawn));
    if (found == m_percent.end())
        return 0;
    return found->second > 0 ? std::uint64_t(found->second) * scale() : tailMass();
}

namespace {

bool readFrom(const QString &file, const char *list, CensusFigures &figures)
{
    if (file.isEmpty() || !QFile::exists(file))
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // The table has no collated columns: no collation needs registering.
    sqlite3_stmt *select = nullptr;
    if (sqlite3_prepare_v2(db, "select name, percent, cumulative from system_namefrequency where list = ?", -1, &select,
                           nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_bind_text(select, 1, list, -1, SQLITE_STATIC);
    // Drawn texts made as the pools make theirs: the same proper case.
    DrawPool drawn;
    std::vector<std::pair<std::int64_t, std::int64_t>> values;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(select, 0));
        drawn.addStored(std::string_view(text ? text : "", size_t(sqlite3_column_bytes(select, 0))));
        values.emplace_back(sqlite3_column_int64(select, 1), sqlite3_column_int64(select, 2));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    if (rc != SQLITE_DONE)
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        figures.add(drawn.at(std::int32_t(i)), values[i].first, values[i].second);
    return !figures.isEmpty();
}

} // namespace

CensusFigures readCensusFigures(const QString &databaseFile, const QString &fallbackFile, const char *list)
{
    CensusFigures figures;
    if (readFrom(databaseFile, list, figures))
        return figures;
    figures = CensusFigures();
    if (fallbackFile != databaseFile && readFrom(fallbackFile, list, figures))
        return figures;
    throw Failure(QStringLiteral("names.db holds no Census figures for weighted draws: '%1'").arg(databaseFile));
}

std::vector<std::uint64_t> censusWeights(const DrawPool &pool, const CensusFigures &a, const CensusFigures *b)
{
    std::vector<std::uint64_t> weights(size_t(pool.distinctCount()));
    std::uint64_t lightest = 0;
    for (std::int32_t i = 0; i < pool.distinctCount(); ++i) {
        const std::string_view name = pool.distinctAt(i);
        // The mean of two shares a/sa and b/sb, times 2 sa sb.
        std::uint64_t w = b ? a.weight(name) * b->scale() + b->weight(name) * a.scale() : a.weight(name);
        weights[size_t(i)] = w;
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
