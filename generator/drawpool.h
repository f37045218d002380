#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// One list ready for seeded drawing: every entry as it is drawn (spaces
// removed, proper case), in UTF-8, ordered by its bytes. The order makes a
// seed's names independent of the database's row order and collation.
class DrawPool
{
public:
    DrawPool() = default;

    // From the entries as a list panel shows them.
    template <typename Range> static DrawPool fromShown(const Range &shown)
    {
        DrawPool pool;
        for (const auto &entry : shown)
            pool.addShown(QStringView(entry));
        pool.finish();
        return pool;
    }

    void addShown(QStringView shown);
    // An entry already in its drawn form (UTF-8), taken as it is.
    void addDrawn(std::string_view drawn);
    // From a name as the database holds it (UTF-8); the same drawn text as
    // through the panel, without the detour through UTF-16 for plain ASCII.
    void addStored(std::string_view utf8);
    // Sorts the entries and numbers the distinct ones; call once after adding.
    // A pool never finished keeps its entries in the order they were added.
    void finish();

    std::int32_t size() const { return std::int32_t(m_begin.size()) - 1; }
    bool isEmpty() const { return size() == 0; }
    std::string_view at(std::int32_t index) const
    {
        return std::string_view(m_text).substr(m_begin[size_t(index)],
                                               m_begin[size_t(index) + 1] - m_begin[size_t(index)]);
    }

    // Distinct entries: equal texts count once.
    std::int32_t distinctCount() const { return std::int32_t(m_distinctBegin.size()) - 1; }
    std::int32_t distinctOf(std::int32_t index) const { return m_distinctOf[size_t(index)]; }
    std::string_view distinctAt(std::int32_t distinct) const
    {
        return std::string_view(m_distinctText)
            .substr(m_distinctBegin[size_t(distinct)],
                    m_distinctBegin[size_t(distinct) + 1] - m_distinctBegin[size_t(distinct)]);
    }

    // The distinct entries one after the other, as distinctAt cuts them.
    const std::string &distinctText() const { return m_distinctText; }

    // The first 12 hex digits of the SHA-256 of the entries joined by LF.
    QString fingerprint() const;

private:
    void checkRoom(size_t bytes) const;

    std::string m_text;
    std::vector<std::uint32_t> m_begin{0};
    std::vector<std::int32_t> m_distinctOf;
    // The distinct entries packed on their own: the unique draw looks them up
    // a million times.
    std::string m_distinctText;
    std::vector<std::uint32_t> m_distinctBegin{0};
};

} // namespace quillfen
