#pragma once

#include <QString>

#include <functional>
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
    virtual void newWorkbook() = 0;
    // Rows and columns count from 1; rows arrive in increasing order. An
    // empty text leaves the cell empty.
    virtual void setCell(int row, int column, const QString &text) = 0;
    virtual void autoFitColumns() = 0;
    // Shows the workbook. A failure of the program that shows it, known only
    // after this returns, goes to failedLater.
    virtual void makeVisible(const std::function<void(const QString &description)> &failedLater) = 0;
};

// Writes a real .xlsx file, a new one each time under a name of its own in
// the given folder, in libxlsxwriter's constant-memory mode, and opens it
// with the desktop's spreadsheet program.
class XlsxSpreadsheet final : public Spreadsheet
{
public:
    // An empty folder means the user's cache folder.
    XlsxSpreadsheet(Shell &shell, QString folder = {});
    ~XlsxSpreadsheet() override;

    void newWorkbook() override;
    void setCell(int row, int column, const QString &text) override;
    void autoFitColumns() override;
    void makeVisible(const std::function<void(const QString &description)> &failedLater) override;

    // The file of the last workbook made.
    QString lastFile() const { return m_file; }

private:
    void discard();

    Shell &m_shell;
    QString m_folder;
    QString m_file;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    std::vector<double> m_widths;
};

} // namespace quillfen
