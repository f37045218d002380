#pragma once

#include "platform/spreadsheet.h"

#include <memory>

namespace quillfen {

class Shell;
class Workbook;

// The window's spreadsheet: a new workbook each time, named
// "results <date time>.xlsx" in the folder asked for (a later save in the
// same second takes "(2)", "(3)", ...), written through the one workbook
// writer and opened with the desktop's spreadsheet program. The name is
// claimed only when the workbook is whole, so an interrupted save never
// leaves a broken workbook under it.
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
    Workbook &open() const;

    Shell &m_shell;
    QString m_file;
    std::unique_ptr<Workbook> m_workbook;
};

} // namespace quillfen
