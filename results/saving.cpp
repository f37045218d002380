#include "saving.h"

#include "failure.h"
#include "nameresults.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringEncoder>

namespace quillfen {

void writeResults(const NameResults &rows, QIODevice &device)
{
    // Written in blocks: memory stays small whatever the number of rows.
    constexpr qsizetype kBlock = 1 << 20;
    std::string block;
    block.reserve(kBlock + 4096);
    auto flush = [&] {
        // A disk that fills up takes part of a block; the next write then
        // fails and says why.
        const char *data = block.data();
        qint64 left = qint64(block.size());
        while (left > 0) {
            const qint64 written = device.write(data, left);
            if (written <= 0)
                throw Failure(device.errorString());
            data += written;
            left -= written;
        }
        block.clear();
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Straight from the pools' UTF-8: no text object a row.
        rows.appendUtf8(i, block);
        block.append("\r\n", 2);
        if (qsizetype(block.size()) >= kBlock)
            flush();
    }
    flush();
}

void SaveTextFile(const NameResults &rows, const QString &path)
{
    auto failure = [&](const QString &reason) { return Failure(QStringLiteral("%1: '%2'").arg(reason, path)); };
    QSaveFile file(path);
    // A folder that takes no new files may still hold a results.txt the user
    // may write: that file is then overwritten in place.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that every write reports its own failure: a failed
    // flush inside commit() would pass for success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failure(file.errorString());
    try {
        writeResults(rows, file);
    } catch (const Failure &error) {
        throw failure(error.description());
    }
    if (!file.commit())
        throw failure(file.errorString());
}

std::pair<QStringView, QStringView> twoCellPieces(QStringView text)
{
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0)
        return {text, {}};
    const QStringView rest = text.mid(space + 1);
    const qsizetype next = rest.indexOf(QLatin1Char(' '));
    return {text.left(space), next < 0 ? rest : rest.left(next)};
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
