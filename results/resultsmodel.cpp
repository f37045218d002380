/*
 * Serves the results as a flat table model: rows come from m_rows and column titles from
 * m_columns. Every change is wrapped in the begin and end calls that keep attached views in step.
 */
#include "resultsmodel.h"

namespace quillfen {

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QModelIndex ResultsModel::index(int row, int column, const QModelIndex &parent) const
{
    // The column bound is max(0, count - 1), so column 0 is valid even before any column is added.
    // With no columns, (row, 0) still gets an index.
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column > qMax(0, m_columns.size() - 1))
        return {};
    return createIndex(row, column);
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // The column is not looked at, so every column shows the row's text. The same text serves as
    // display text, accessible text and tooltip.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return m_rows.text(index.row());
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section);
    return QAbstractListModel::headerData(section, orientation, role);
}

void ResultsModel::addColumn(const QString &title)
{
    const int column = int(m_columns.size());
    // A column insert, not a reset, so attached views keep their rows and selection.
    beginInsertColumns({}, column, column);
    m_columns.append(title);
    endInsertColumns();
}

QStringList ResultsModel::texts() const
{
    QStringList result;
    result.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        result << m_rows.text(i);
    return result;
}

void ResultsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ResultsModel::append(QStringView text)
{
    const int row = int(m_rows.size());
    // The row goes at the end, so the insert range is the single index equal to the old count.
    beginInsertRows({}, row, row);
    m_rows.append(text);
    endInsertRows();
}

void ResultsModel::assign(NameResults &&rows)
{
    beginResetModel();
    // A reset rather than row inserts, because the whole list is replaced at once.
    m_rows = std::move(rows);
    endResetModel();
}

} // namespace quillfen
