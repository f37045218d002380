#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quillfen {

// A temporary program folder for a name database.
class DatabaseFolder
{
public:
    QString folder() const { return m_dir.path(); }
    QString databaseFile() const { return m_dir.filePath(QStringLiteral("names.db")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // An empty database with the program's schema.
    void makeDatabase();
    // The shipped database with the built-in lists.
    void copyShippedDatabase();
    void insert(const QString &table, const QStringList &names);
    // The values of a table's one column, in stored order.
    QStringList rows(const QString &table) const;

private:
    QTemporaryDir m_dir;
};

// Runs SQL on a database file with the program's collation registered.
void execSql(const QString &databaseFile, const QString &sql);

// The SHA-256 of a file's bytes, empty when it cannot be read: to tell that
// a file was left as it was.
QByteArray digest(const QString &file);

} // namespace quillfen
