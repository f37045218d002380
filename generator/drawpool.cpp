#include "generator/drawpool.h"

#include "platform/failure.h"
#include "platform/prefixsort.h"
#include "namestore/nametext.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>
#include <limits>

namespace quillfen {

void DrawPool::addShown(QStringView shown)
{
    const QByteArray drawn = drawnText(shown);
    addDrawn(std::string_view(drawn.constData(), size_t(drawn.size())));
}

void DrawPool::addDrawn(std::string_view drawn)
{
    checkRoom(drawn.size());
    m_text.append(drawn);
    m_begin.push_back(std::uint32_t(m_text.size()));
}

void DrawPool::addStored(std::string_view utf8)
{
    const size_t start = m_text.size();
    appendDrawnText(m_text, utf8);
    // Checked after the append, as only then is the drawn length known; a
    // refusal leaves the pool as it was.
    try {
        checkRoom(0);
    } catch (...) {
        m_text.resize(start);
        throw;
    }
    m_begin.push_back(std::uint32_t(m_text.size()));
}

void DrawPool::checkRoom(size_t bytes) const
{
    if (m_begin.size() >= size_t(std::numeric_limits<std::int32_t>::max())
        || m_text.size() + bytes >= size_t(std::numeric_limits<std::uint32_t>::max()))
        throw Failure(QStringLiteral("The list is too long to draw from."));
}

void DrawPool::finish()
{
    const std::int32_t n = size();
    // Sorted on the first eight bytes first, as big-endian numbers (most
    // entries differ there), then whole. Equal entries are alike, so the
    // pool does not depend on how the sort orders them.
    struct Key {
        std::uint64_t prefix;
        std::int32_t index;
    };
    std::vector<Key> keys(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::string_view entry = at(i);
        unsigned char bytes[8] = {};
        std::memcpy(bytes, entry.data(), std::min<size_t>(8, entry.size()));
        std::uint64_t prefix = 0;
        for (const unsigned char byte : bytes)
            prefix = (prefix << 8) | byte;
        keys[size_t(i)] = {prefix, i};
    }
    // std::string_view compares as unsigned bytes: the UTF-8 byte order.
    const auto before = [this](const Key &a, const Key &b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : at(a.index) < at(b.index);
    };
    sortByPrefix(keys.data(), keys.data() + keys.size(), [](const Key &key) { return key.prefix; }, before);

    std::string text;
    text.reserve(m_text.size());
    std::vector<std::uint32_t> begin{0};
    begin.reserve(size_t(n) + 1);
    for (const Key &key : keys) {
        text.append(at(key.index));
        begin.push_back(std::uint32_t(text.size()));
    }
    m_text = std::move(text);
    m_begin = std::move(begin);

    m_distinctOf.assign(size_t(n), 0);
    m_distinctText.clear();
    m_distinctBegin.assign(1, 0);
    for (std::int32_t i = 0; i < n; ++i) {
        if (i == 0 || at(i) != at(i - 1)) {
            m_distinctText.append(at(i));
            m_distinctBegin.push_back(std::uint32_t(m_distinctText.size()));
        }
        m_distinctOf[size_t(i)] = distinctCount() - 1;
    }
}

QString DrawPool::fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (std::int32_t i = 0; i < size(); ++i) {
        if (i > 0)
            hash.addData(QByteArrayView("\n", 1));
        const std::string_view entry = at(i);
        hash.addData(QByteArrayView(entry.data(), qsizetype(entry.size())));
    }
    return QString::fromLatin1(hash.result().toHex().left(12));
}

} // namespace quillfen
