#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QStringView>

#include <utility>

namespace quillfen {

// A one-column list over a store of rows (size, text, append, clear). The
// column exists only once it has been added, as the load steps do.
template <class Rows> class OneColumnModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        // The rows exist before their column does; keep them addressable.
        if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column > qMax(0, m_columns.size() - 1))
            return {};
        return createIndex(row, column);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return m_rows.text(index.row());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
            return m_columns.at(section);
        return QAbstractListModel::headerData(section, orientation, role);
    }

    void addColumn(const QString &title)
    {
        const int column = int(m_columns.size());
        beginInsertColumns({}, column, column);
        m_columns.append(title);
        endInsertColumns();
    }

    qsizetype count() const { return m_rows.size(); }
    // Positions are 1-based, as the list operations number them.
    QString text(qsizetype position) const { return m_rows.text(position - 1); }
    const Rows &rows() const { return m_rows; }
    QStringList texts() const
    {
        QStringList result;
        result.reserve(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            result << m_rows.text(i);
        return result;
    }

    void clear()
    {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }
    void append(QStringView text)
    {
        const int row = int(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.append(text);
        endInsertRows();
    }
    // Replaces every row at once (one reset for the views).
    void assign(Rows &&rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

protected:
    Rows m_rows;
    QStringList m_columns;
};

} // namespace quillfen
