#include "drawpool.h"

#include "generator.h"
#include "propercase.h"

#include <QCryptographicHash>

#include <algorithm>
#include <numeric>

namespace quillfen {

void DrawPool::addShown(QStringView shown)
{
    const QByteArray drawn = ProperCase(RemoveSpaces(shown)).toUtf8();
    m_text.append(drawn.constData(), size_t(drawn.size()));
    m_begin.push_back(std::uint32_t(m_text.size()));
}

void DrawPool::finish()
{
    const std::int32_t n = size();
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // std::string_view compares as unsigned bytes: the UTF-8 byte order.
    std::stable_sort(order.begin(), order.end(), [this](std::int32_t a, std::int32_t b) { return at(a) < at(b); });

    std::string text;
    text.reserve(m_text.size());
    std::vector<std::uint32_t> begin{0};
    begin.reserve(size_t(n) + 1);
    for (std::int32_t index : order) {
        text.append(at(index));
        begin.push_back(std::uint32_t(text.size()));
    }
    m_text = std::move(text);
    m_begin = std::move(begin);

    m_distinctOf.assign(size_t(n), 0);
    m_distinctFirst.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        if (i == 0 || at(i) != at(i - 1))
            m_distinctFirst.push_back(i);
        m_distinctOf[size_t(i)] = std::int32_t(m_distinctFirst.size()) - 1;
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
