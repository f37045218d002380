#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace quillfen {

// A new workbook filled cell by cell and then shown to the user.
class Spreadsheet
{
public:
    virtual ~Spreadsheet() = default;
    // A new workbook that will be saved in the given folder.
    virtual void newWorkbook(const QString &folder) = 0;
    // Rows and columns count from 1; rows arrive in increasing order. An
    // empty text leaves the cell empty.
    virtual void setCell(int row, int column, const QString &text) = 0;
    // The same from UTF-8 text, for callers that hold their text that way:
    // a million rows then cost no text object a cell.
    virtual void setCellUtf8(int row, int column, std::string_view text);
    virtual void autoFitColumns() = 0;
    // Shows the workbook. A failure of the program that shows it, known only
    // after this returns, goes to failedLater.
    virtual void makeVisible(const std::function<void(const QString &description)> &failedLater) = 0;
};

} // namespace quillfen
