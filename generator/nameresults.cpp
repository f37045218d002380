#include "nameresults.h"

#include "namerows.h"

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
    clear();
    m_firsts = std::move(firsts);
    m_lasts = std::move(lasts);
    m_part = part;
}

void NameResults::append(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    m_ownText.append(utf8.constData(), size_t(utf8.size()));
    m_ownBegin.push_back(std::uint32_t(m_ownText.size()));
    m_rows.push_back({kOwnText, std::int32_t(m_ownBegin.size() - 2)});
}

void NameResults::clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_ownText.clear();
    m_ownBegin.assign(1, 0);
}

void NameResults::appendUtf8(qsizetype row, std::string &out) const
{
    const Row r = m_rows[size_t(row)];
    if (r.first == kOwnText) {
        out.append(m_ownText, m_ownBegin[size_t(r.last)], m_ownBegin[size_t(r.last) + 1] - m_ownBegin[size_t(r.last)]);
        return;
    }
    switch (m_part) {
    case NamePart::FirstAndLast:
        out.append(piece(m_firsts, r.first));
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

QString NameResults::text(qsizetype row) const
{
    std::string utf8;
    appendUtf8(row, utf8);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace quillfen
