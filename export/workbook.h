#pragma once

#include "export/output.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;

namespace quillfen {

// A workbook holds at most this many rows.
inline constexpr quint64 kWorkbookRows = 1048576;

// The one way a workbook is written, for the windows and the command line:
// libxlsxwriter in its constant-memory mode, one sheet, text cells, each
// column as wide as its longest text. The workbook reaches its output only
// when close() has written it whole; dropped before that, nothing of it is
// left.
class Workbook
{
public:
    // name is what messages call the workbook.
    Workbook(std::unique_ptr<Output> output, const QString &name);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Rows and columns count from 0; rows go forward. An empty text leaves
    // the cell empty. What the library refuses throws, the cell unwritten.
    void setCell(quint32 row, quint16 column, std::string_view utf8);
    // Each column as wide as its longest text.
    void fitColumns();
    // Writes the workbook and commits its output.
    void close();

    // Where the workbook went, once closed.
    QString fileName() const { return m_output->fileName(); }

private:
    [[noreturn]] void failed(int error) const;

    std::unique_ptr<Output> m_output;
    QString m_name;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    std::vector<double> m_widths;
    // The library wants its text NUL-terminated: one buffer for every cell.
    std::string m_cell;
};

} // namespace quillfen
