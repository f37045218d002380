/*
 * Writes names to a Workbook, one row each: in FirstAndLast output with two cells the first and
 * last names fill columns 0 and 1, otherwise column 0 holds the name as written or the one part.
 * m_row counts the rows and stops at kWorkbookRows. finish() fits the columns and closes the
 * workbook, which commits its output; dropped before that, the workbook leaves nothing.
 */
#include "platform/failure.h"
#include "export/namewriter.h"
#include "export/workbook.h"

namespace quillfen {

namespace {

class WorkbookWriter final : public NameWriter
{
public:
    // m_name is declared before m_workbook, so it is read from the output before the output is
    // moved into the workbook.
    WorkbookWriter(std::unique_ptr<Output> output, NamePart part, int cells)
        : m_part(part), m_cells(cells), m_name(output->fileName()), m_workbook(std::move(output), m_name)
    { }

    void write(std::string_view first, std::string_view last) override
    {
        if (m_part == NamePart::None)
            return;
        // Checked before writing: row 1,048,575 is the last one written, and the next call throws.
        if (m_row >= kWorkbookRows)
            throw Failure(QStringLiteral("A workbook holds at most %1 rows.").arg(kWorkbookRows));
        if (m_part == NamePart::FirstAndLast && m_cells == 2) {
            m_workbook.setCell(m_row, 0, first);
            m_workbook.setCell(m_row, 1, last);
        } else if (m_part == NamePart::FirstAndLast) {
            // One cell: "first last", with a single space.
            m_text.assign(first).append(1, ' ').append(last);
            m_workbook.setCell(m_row, 0, m_text);
        } else {
            m_workbook.setCell(m_row, 0, m_part == NamePart::FirstOnly ? first : last);
        }
        ++m_row;
    }

    // One cell holds the name as written; two cells hold its parts.
    void writeName(const WrittenName &name) override
    {
        // Two cells or a single part use the default split; only a one-cell full name keeps its
        // written text.
        if (m_part != NamePart::FirstAndLast || m_cells == 2) {
            NameWriter::writeName(name);
            return;
        }
        if (m_row >= kWorkbookRows)
            throw Failure(QStringLiteral("A workbook holds at most %1 rows.").arg(kWorkbookRows));
        m_workbook.setCell(m_row, 0, name.name);
        ++m_row;
    }

    void finish() override
    {
        m_workbook.fitColumns();
        m_workbook.close();
    }

private:
    NamePart m_part;
    int m_cells;
    QString m_name;
    Workbook m_workbook;
    quint32 m_row = 0;
    std::string m_text;
};

} // namespace

std::unique_ptr<NameWriter> makeWorkbookWriter(std::unique_ptr<Output> output, NamePart part, int cells)
{
    return std::make_unique<WorkbookWriter>(std::move(output), part, cells);
}

} // namespace quillfen
