#include "spreadsheet.h"

#include "failure.h"
#include "shell.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace quillfen {

namespace {

Failure workbookFailure(lxw_error error, const QString &file)
{
    return Failure(QStringLiteral("The workbook '%1' could not be written: %2")
                       .arg(file, QString::fromUtf8(lxw_strerror(error))));
}

// The text's length as a QString counts it, so that columns come out as
// wide whichever way their text arrives.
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

void Spreadsheet::setCellUtf8(int row, int column, std::string_view text)
{
    setCell(row, column, QString::fromUtf8(text.data(), qsizetype(text.size())));
}

XlsxSpreadsheet::XlsxSpreadsheet(Shell &shell) : m_shell(shell)
{
}

XlsxSpreadsheet::~XlsxSpreadsheet()
{
    discard();
}

void XlsxSpreadsheet::discard()
{
    if (m_workbook) {
        // Closing writes the file; an abandoned workbook should not appear.
        workbook_close(m_workbook);
        m_workbook = nullptr;
        m_sheet = nullptr;
        QFile::remove(m_file);
    }
}

void XlsxSpreadsheet::newWorkbook(const QString &folder)
{
    discard();
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw Failure(QStringLiteral("The folder '%1' does not exist.").arg(folder));
    // Never overwrite an earlier workbook: the user may still have it open.
    // The name is taken at once with an empty file, which the library
    // replaces when it writes the workbook; a folder that takes no new file
    // fails here, before any row is written.
    const QString stem = QStringLiteral("results %1")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")));
    QString file;
    for (int n = 1;; ++n) {
        file = dir.filePath(n == 1 ? stem + QStringLiteral(".xlsx") : QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n));
        QFile reserved(file);
        if (reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!QFileInfo::exists(file))
            throw Failure(QStringLiteral("The workbook '%1' could not be made: %2").arg(file, reserved.errorString()));
    }
    m_file = file;

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    m_workbook = workbook_new_opt(QFile::encodeName(m_file).constData(), &options);
    if (!m_workbook) {
        QFile::remove(m_file);
        throw Failure(QStringLiteral("The workbook '%1' could not be made.").arg(m_file));
    }
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    if (!m_sheet) {
        discard();
        throw Failure(QStringLiteral("The workbook '%1' could not be made.").arg(m_file));
    }
    m_widths.clear();
}

void XlsxSpreadsheet::setCell(int row, int column, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    setCellUtf8(row, column, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void XlsxSpreadsheet::setCellUtf8(int row, int column, std::string_view text)
{
    if (!m_sheet)
        throw Failure(QStringLiteral("No workbook is open."));
    if (text.empty())
        return;
    m_cell.assign(text);
    const lxw_error error =
        worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), m_cell.c_str(), nullptr);
    if (error != LXW_NO_ERROR)
        throw workbookFailure(error, m_file);
    if (size_t(column) > m_widths.size())
        m_widths.resize(size_t(column), 0);
    double &width = m_widths[size_t(column - 1)];
    width = std::max(width, double(utf16Length(text)));
}

void XlsxSpreadsheet::autoFitColumns()
{
    if (!m_sheet)
        throw Failure(QStringLiteral("No workbook is open."));
    // The library version at hand has no autofit: size each column to its
    // longest text, with a little room for the bold-free default font.
    for (size_t c = 0; c < m_widths.size(); ++c) {
        if (m_widths[c] > 0)
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), std::min(255.0, m_widths[c] * 1.1 + 1), nullptr);
    }
}

void XlsxSpreadsheet::makeVisible(const std::function<void(const QString &description)> &failedLater)
{
    if (!m_workbook)
        throw Failure(QStringLiteral("No workbook is open."));
    const lxw_error error = workbook_close(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_file);
        throw workbookFailure(error, m_file);
    }
    m_shell.openFile(m_file, [failedLater, file = m_file](const QString &reason) {
        failedLater(
            QStringLiteral("The workbook '%1' was written, but the desktop could not open it: %2").arg(file, reason));
    });
}

} // namespace quillfen
