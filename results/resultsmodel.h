#pragma once

#include "nameresults.h"

#include <QAbstractListModel>
#include <QStringList>

namespace quillfen {

// The results window's one-column list. The column exists only once it has
// been added, as the load steps do.
class ResultsModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;

    void addColumn(const QString &title);

    qsizetype count() const { return m_rows.size(); }
    // Positions are 1-based, as the list operations number them.
    QString text(qsizetype position) const { return m_rows.text(position - 1); }
    const NameResults &rows() const { return m_rows; }
    QStringList texts() const;

    void clear();
    void append(QStringView text);
    // Replaces every row at once (one reset for the views).
    void assign(NameResults &&rows);

private:
    NameResults m_rows;
    QStringList m_columns;
};

} // namespace quillfen
