#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;

namespace quillfen {

class Shell;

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

// Writes a real .xlsx file, a new one each time named "results <date time>"
// in the folder asked for, in libxlsxwriter's constant-memory mode, and
// opens it with the desktop's spreadsheet program.
class XlsxSpreadsheet final : public Spreadsheet
{
public:
    explicit XlsxSpreadsheet(Shell &shell);
    ~XlsxSpreadsheet() override;

    void newWorkbook(const QString &folder) override;
    void setCell(int row, int column, const QString &text) override;
    void setCellUtf8(int row, int column, std::string_view text) override;
    void autoFitColumns() override;
    void makeVisible(const std::function<void(const QString &description)> &failedLater) override;

    // The file of the last workbook made.
    QString lastFile() const { return m_file; }

private:
    void discard();

    Shell &m_shell;
    QString m_file;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    std::vector<double> m_widths;
    // The library wants its text NUL-terminated: one buffer for every cell.
    std::string m_cell;
};

} // namespace quillfen
