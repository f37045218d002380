/*
 * Keeps generated names as index pairs into two shared prepared pools and builds their UTF-8 or
 * QString text only on demand. preparedPool fills a pool from a panel's rows; start() replaces the
 * pools and the part and empties the rows; appendDrawn adds pairs; the text methods look up each
 * piece, and a negative index gives an empty part. The shared pointers keep the pools alive for as
 * long as the rows refer to them.
 */
#include "generator/nameresults.h"

#include "namestore/namerows.h"

#include <algorithm>
#include <cstring>

namespace quillfen {

std::shared_ptr<const DrawPool> preparedPool(const NameRows &panel)
{
    auto pool = std::make_shared<DrawPool>();
    for (qsizetype i = 0; i < panel.size(); ++i)
        pool->addShown(panel.at(i));
    return pool;
}

void NameResults::start(std::shared_ptr<const DrawPool> firsts, std::shared_ptr<const DrawPool> lasts, NamePart part)
{
    // Rows are emptied first, so old indices are never read against the new pools.
    clear();
    m_firsts = std::move(firsts);
    m_lasts = std::move(lasts);
    m_part = part;
}

void NameResults::clear()
{
    m_rows.clear();
    // shrink_to_fit frees the storage as well, not just the count.
    m_rows.shrink_to_fit();
}

void NameResults::appendUtf8(qsizetype row, std::string &out) const
{
    const Row r = m_rows[size_t(row)];
    switch (m_part) {
    case NamePart::FirstAndLast:
        out.append(piece(m_firsts, r.first));
        // The space is written even when a part is empty. An empty first name gives " Smith".
        out.push_back(' ');
        out.append(piece(m_lasts, r.last));
        break;
    case NamePart::FirstOnly:
        out.append(piece(m_firsts, r.first));
        break;
    case NamePart::LastOnly:
        out.append(piece(m_lasts, r.last));
        break;
    case NamePart::None:
        break;
    }
}

void NameResults::appendUtf8Lines(qsizetype from, qsizetype to, std::string_view lineEnd, std::string &out) const
{
    // used counts the bytes actually written. out runs ahead of it through room() and is cut back
    // at the end.
    size_t used = out.size();
    auto room = [&](size_t bytes) {
        if (out.size() - used < bytes)
            out.resize(std::max(out.size() * 2, used + bytes + 4096));
        return out.data() + used;
    };
    auto put = [](char *at, std::string_view text) {
        // An empty piece may have no storage: memcpy wants a real pointer.
        if (!text.empty())
            std::memcpy(at, text.data(), text.size());
        return at + text.size();
    };
    // About twenty bytes a name: most blocks never grow.
    room(size_t(to - from) * 20);
    const bool both = m_part == NamePart::FirstAndLast;
    for (qsizetype i = from; i < to; ++i) {
        const Row r = m_rows[size_t(i)];
        std::string_view a;
        std::string_view b;
        bool space = false;
        if (both) {
            a = piece(m_firsts, r.first);
            b = piece(m_lasts, r.last);
            space = true;
        } else if (m_part == NamePart::FirstOnly) {
            a = piece(m_firsts, r.first);
        } else if (m_part == NamePart::LastOnly) {
            a = piece(m_lasts, r.last);
        }
        // room() may reallocate, so each row takes its write pointer fresh and used is recomputed
        // from out.data().
        char *at = room(a.size() + b.size() + 1 + lineEnd.size());
        at = put(at, a);
        if (space)
            *at++ = ' ';
        at = put(at, b);
        at = put(at, lineEnd);
        used = size_t(at - out.data());
    }
    // Trims the unused room left by the last growth.
    out.resize(used);
}

QString NameResults::text(qsizetype row) const
{
    std::string utf8;
    appendUtf8(row, utf8);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace quillfen
