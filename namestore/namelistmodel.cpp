#include "namelistmodel.h"

namespace quillfen {

int NameListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int NameListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QModelIndex NameListModel::index(int row, int column, const QModelIndex &parent) const
{
    // The rows exist before their column does; keep them addressable.
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column > qMax(0, m_columns.size() - 1))
        return {};
    return createIndex(row, column);
}

QVariant NameListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return m_rows.at(index.row()).toString();
    return {};
}

QVariant NameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section);
    return QAbstractListModel::headerData(section, orientation, role);
}

void NameListModel::addColumn(const QString &title)
{
    const int column = int(m_columns.size());
    beginInsertColumns({}, column, column);
    m_columns.append(title);
    endInsertColumns();
}

QStringList NameListModel::texts() const
{
    QStringList result;
    result.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        result << m_rows.at(i).toString();
    return result;
}

void NameListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void NameListModel::append(QStringView text)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(text);
    endInsertRows();
}

void NameListModel::removeAt(qsizetype position)
{
    const int row = int(position - 1);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void NameListModel::assign(NameRows &&rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

} // namespace quillfen
