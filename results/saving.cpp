#include "results/saving.h"

#include "export/namewriter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace quillfen {

void SaveTextFile(const NameResults &rows, const QString &path)
{
    saveResults(rows, QFile::encodeName(path), path);
}

std::pair<std::string_view, std::string_view> twoCellPieces(std::string_view text)
{
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return {text, {}};
    const std::string_view rest = text.substr(space + 1);
    return {text.substr(0, space), rest.substr(0, rest.find(' '))};
}

QString folderBoxText(const QString &chosen)
{
    return chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
}

QString DefaultSaveFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString home = QDir::homePath();
    // Some desktops point the desktop folder at home, or at a folder that was
    // never made; a first save must not fail on it.
    if (!desktop.isEmpty() && QDir(desktop).exists())
        return folderBoxText(desktop);
    return folderBoxText(home);
}

} // namespace quillfen
