/*
 * Converts the UTF-8 text to a QString and passes it to setCell.
 */
#include "platform/spreadsheet.h"

namespace quillfen {

void Spreadsheet::setCellUtf8(int row, int column, std::string_view text)
{
    setCell(row, column, QString::fromUtf8(text.data(), qsizetype(text.size())));
}

} // namespace quillfen
