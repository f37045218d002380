/*
 * Removes one list row, announcing the removal to attached views.
 */
#include "namestore/namelistmodel.h"

namespace quillfen {

void NameListModel::removeAt(qsizetype position)
{
    // Positions are 1-based and rows 0-based.
    const int row = int(position - 1);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

} // namespace quillfen
