#pragma once

#include "generator/drawpool.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <string>
#include <vector>

namespace quillfen {

class NameRows;

enum class NamePart { None, FirstAndLast, FirstOnly, LastOnly };

// One list as the draws see it: every entry with its spaces removed and in
// proper case, packed as UTF-8, in the list's own order.
std::shared_ptr<const DrawPool> preparedPool(const NameRows &panel);

// Generated names kept as the two drawn positions of each row in prepared
// pools: eight bytes a row, the text made only for the rows that are shown,
// saved or copied.
class NameResults
{
public:
    // No entry: the part stays empty.
    static constexpr std::int32_t kNone = -1;

    // Empties the rows and draws further rows from these pools.
    void start(std::shared_ptr<const DrawPool> firsts, std::shared_ptr<const DrawPool> lasts, NamePart part);
    void reserve(qsizetype rows) { m_rows.reserve(size_t(rows)); }
    void appendDrawn(std::int32_t first, std::int32_t last) { m_rows.push_back({first, last}); }
    void clear();

    NamePart part() const { return m_part; }
    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    QString text(qsizetype row) const;
    // Appends the row's UTF-8 text.
    void appendUtf8(qsizetype row, std::string &out) const;
    // Appends the UTF-8 text of rows [from, to), each followed by lineEnd:
    // the bulk form for saving, with one copy a piece.
    void appendUtf8Lines(qsizetype from, qsizetype to, std::string_view lineEnd, std::string &out) const;

private:
    struct Row {
        std::int32_t first;
        std::int32_t last;
    };
    std::string_view piece(const std::shared_ptr<const DrawPool> &pool, std::int32_t index) const
    {
        return index >= 0 ? pool->at(index) : std::string_view();
    }

    std::shared_ptr<const DrawPool> m_firsts;
    std::shared_ptr<const DrawPool> m_lasts;
    NamePart m_part = NamePart::FirstAndLast;
    std::vector<Row> m_rows;
};

} // namespace quillfen
