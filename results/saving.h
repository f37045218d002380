#pragma once

#include <QString>

#include <string_view>
#include <utility>

namespace quillfen {

class NameResults;

// Replaces the file at path as a whole with every row followed by CR LF,
// UTF-8 without a byte-order mark: a save that fails leaves any earlier file
// as it was. Failures carry the system's description.
void SaveTextFile(const NameResults &rows, const QString &path);

// A name split at single spaces for the two-cell layout: piece 1 and piece 2
// (empty when there are fewer pieces); further pieces are dropped.
// UTF-8 in and out: a space is one byte there.
std::pair<std::string_view, std::string_view> twoCellPieces(std::string_view text);

// Where a folder chosen in the folder browser goes in the save-folder box.
QString folderBoxText(const QString &chosen);

// The desktop folder with a trailing "/", or the home folder when there is
// no desktop folder.
QString DefaultSaveFolder();

} // namespace quillfen
