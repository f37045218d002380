/*
 * Deletes one row from the packed rows.
 */
#include "namestore/namerows.h"

namespace quillfen {

void NameRows::removeAt(qsizetype row)
{
    const qsizetype begin = row == 0 ? 0 : m_ends[size_t(row - 1)];
    const qsizetype length = m_ends[size_t(row)] - begin;
    m_text.remove(begin, length);
    m_ends.erase(m_ends.begin() + row);
    // Later ends drop by the removed length: ends 3,7,12 without row 1 become 3,8.
    for (size_t i = size_t(row); i < m_ends.size(); ++i)
        m_ends[i] -= quint32(length);
}

} // namespace quillfen
