#include "filesystem.h"

#include <QFileInfo>

namespace quillfen {

bool FileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).lastModified().isValid();
}

bool IsFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString CleanPath(const QString &path)
{
    const QString pair = QStringLiteral("//");
    if (!path.startsWith(QLatin1Char('/'))) {
        QString cleaned = path;
        return cleaned.replace(pair, QStringLiteral("/"));
    }
    qsizetype first = 0;
    while (first < path.size() && path.at(first) == QLatin1Char('/'))
        ++first;
    QString rest = path.mid(first);
    rest.replace(pair, QStringLiteral("/"));
    // There are no network paths to keep here: a leading run of separators
    // is the root.
    return QLatin1Char('/') + rest;
}

} // namespace quillfen
