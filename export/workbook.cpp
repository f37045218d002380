#include "export/workbook.h"

#include "platform/failure.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>

namespace quillfen {

namespace {

// The text's length as a QString counts it: one rule for every workbook.
qsizetype utf16Length(std::string_view utf8)
{
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // A lead byte starts a character; four-byte ones take two units.
        units += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    }
    return units;
}

} // namespace

Workbook::Workbook(std::unique_ptr<Output> output, const QString &name) : m_output(std::move(output)), m_name(name)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    const QByteArray path = m_output->libraryPath();
    m_workbook = workbook_new_opt(path.constData(), &options);
    if (m_workbook)
        m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    if (!m_sheet) {
        if (m_workbook)
            workbook_close(m_workbook);
        m_workbook = nullptr;
        throw Failure(QStringLiteral("The workbook '%1' could not be made.").arg(m_name));
    }
}

Workbook::~Workbook()
{
    // The library writes its file when closed; the output that was never
    // committed then removes it.
    if (m_workbook)
        workbook_close(m_workbook);
}

void Workbook::failed(int error) const
{
    throw Failure(QStringLiteral("The workbook '%1' could not be written: %2")
                      .arg(m_name, QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void Workbook::setCell(quint32 row, quint16 column, std::string_view utf8)
{
    if (!m_sheet)
        throw Failure(QStringLiteral("No workbook is open."));
    if (utf8.empty())
        return;
    m_cell.assign(utf8);
    const lxw_error error = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), m_cell.c_str(), nullptr);
    if (error != LXW_NO_ERROR)
        failed(error);
    if (column >= m_widths.size())
        m_widths.resize(size_t(column) + 1, 0);
    m_widths[column] = std::max(m_widths[column], double(utf16Length(utf8)));
}

void Workbook::fitColumns()
{
    if (!m_sheet)
        throw Failure(QStringLiteral("No workbook is open."));
    // The library version at hand has no autofit: a little room beside the
    // longest text for the default font.
    for (size_t c = 0; c < m_widths.size(); ++c) {
        if (m_widths[c] > 0)
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), std::min(255.0, m_widths[c] * 1.1 + 1), nullptr);
    }
}

void Workbook::close()
{
    if (!m_workbook)
        throw Failure(QStringLiteral("No workbook is open."));
    const lxw_error error = workbook_close(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
    if (error != LXW_NO_ERROR)
        failed(error);
    m_output->commit();
}

} // namespace quillfen
