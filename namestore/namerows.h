#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace quillfen {

// The texts of a list, packed into one buffer with an end offset per row, so
// a million rows cost their characters and four bytes each, not an object
// each.
class NameRows
{
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    // Characters of all rows together.
    qsizetype textSize() const { return m_text.size(); }
    QString text(qsizetype row) const { return at(row).toString(); }
    QStringView at(qsizetype row) const
    {
        const qsizetype begin = row == 0 ? 0 : m_ends[size_t(row - 1)];
        return QStringView(m_text).mid(begin, m_ends[size_t(row)] - begin);
    }
    void append(QStringView text)
    {
        m_text.append(text);
        m_ends.push_back(quint32(m_text.size()));
    }
    // One row made of two parts with a space between.
    void appendJoined(QStringView first, QStringView second)
    {
        m_text.append(first).append(QLatin1Char(' ')).append(second);
        m_ends.push_back(quint32(m_text.size()));
    }
    void reserve(qsizetype rows, qsizetype characters)
    {
        m_ends.reserve(size_t(rows));
        m_text.reserve(m_text.size() + characters);
    }
    // Takes over texts already packed one after another, with the end of each.
    void assign(QString &&text, std::vector<quint32> &&ends)
    {
        m_text = std::move(text);
        m_ends = std::move(ends);
    }
    void removeAt(qsizetype row);
    void clear()
    {
        m_text.clear();
        m_ends.clear();
    }

private:
    QString m_text;
    std::vector<quint32> m_ends;
};

} // namespace quillfen
