#include "spreadsheet.h"

#include "failure.h"
#include "shell.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <xlsxwriter.h>

namespace quillfen {

namespace {

Failure workbookFailure(lxw_error error, const QString &file)
{
    return Failure(QStringLiteral("The workbook '%1' could not be written: %2")
                       .arg(file, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

XlsxSpreadsheet::XlsxSpreadsheet(Shell &shell, QString folder) : m_shell(shell), m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/quillfen");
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

void XlsxSpreadsheet::newWorkbook()
{
    discard();
    if (!QDir().mkpath(m_folder))
        throw Failure(QStringLiteral("The folder '%1' could not be made.").arg(m_folder));
    // Never overwrite an earlier workbook: the user may still have it open.
    const QString stem = QStringLiteral("Quillfen results %1")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")));
    QString file = QDir(m_folder).filePath(stem + QStringLiteral(".xlsx"));
    for (int n = 2; QFile::exists(file); ++n)
        file = QDir(m_folder).filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n));
    m_file = file;

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    m_workbook = workbook_new_opt(QFile::encodeName(m_file).constData(), &options);
    if (!m_workbook)
        throw Failure(QStringLiteral("The workbook '%1' could not be made.").arg(m_file));
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    if (!m_sheet) {
        discard();
        throw Failure(QStringLiteral("The workbook '%1' could not be made.").arg(m_file));
    }
    m_widths.clear();
}

void XlsxSpreadsheet::setCell(int row, int column, const QString &text)
{
    if (!m_sheet)
        throw Failure(QStringLiteral("No workbook is open."));
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    const lxw_error error =
        worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), utf8.constData(), nullptr);
    if (error != LXW_NO_ERROR)
        throw workbookFailure(error, m_file);
    if (size_t(column) > m_widths.size())
        m_widths.resize(size_t(column), 0);
    double &width = m_widths[size_t(column - 1)];
    width = std::max(width, double(text.size()));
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
