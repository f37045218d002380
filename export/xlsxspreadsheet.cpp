/*
 * Makes xlsx workbooks for a Shell one at a time, in a folder given to newWorkbook: cells are
 * filled with 1-based rows and columns, autoFitColumns sizes the columns, and makeVisible writes
 * the file and asks the shell to open it. open() throws "No workbook is open." before any workbook
 * is made and after makeVisible, which always leaves none open. Output::create names the file at
 * commit and never replaces an existing one.
 */
#include "export/xlsxspreadsheet.h"

#include "platform/failure.h"
#include "export/output.h"
#include "platform/shell.h"
#include "export/workbook.h"

#include <QDateTime>
#include <QDir>

namespace quillfen {

XlsxSpreadsheet::XlsxSpreadsheet(Shell &shell) : m_shell(shell)
{ }

XlsxSpreadsheet::~XlsxSpreadsheet() = default;

Workbook &XlsxSpreadsheet::open() const
{
    if (!m_workbook)
        throw Failure(QStringLiteral("No workbook is open."));
    return *m_workbook;
}

void XlsxSpreadsheet::newWorkbook(const QString &folder)
{
    // Any earlier workbook is dropped first, so its uncommitted output goes with it.
    m_workbook.reset();
    // Absolute, so that messages and the desktop's opener get a full path.
    const QDir dir(QDir(folder).absolutePath());
    if (folder.isEmpty() || !dir.exists())
        throw Failure(QStringLiteral("The folder '%1' does not exist.").arg(folder));
    // The stem comes from local time, with dots in place of colons, which some file systems refuse
    // in names.
    const QString stem =
        QStringLiteral("results %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")));
    // The first-choice name, used in messages until makeVisible learns the name actually taken.
    m_file = dir.filePath(stem + QStringLiteral(".xlsx"));
    // A folder that takes no new file fails here, before any row is written.
    std::unique_ptr<Output> output;
    try {
        output = Output::create(dir.path(), stem, QStringLiteral(".xlsx"));
    } catch (const OutputFailure &failure) {
        throw Failure(QStringLiteral("The workbook '%1' could not be made: %2").arg(m_file, failure.cause()));
    }
    m_workbook = std::make_unique<Workbook>(std::move(output), m_file);
}

void XlsxSpreadsheet::setCell(int row, int column, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    setCellUtf8(row, column, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void XlsxSpreadsheet::setCellUtf8(int row, int column, std::string_view text)
{
    // Rows and columns count from 1 here and from 0 in Workbook; a column up to 0xFFFF leaves
    // column - 1 within quint16. Rows are limited only by Workbook and the library.
    if (row < 1 || column < 1 || column > 0xFFFF)
        throw Failure(
            QStringLiteral("The workbook '%1' could not be written: row or column out of range.").arg(m_file));
    open().setCell(quint32(row - 1), quint16(column - 1), text);
}

void XlsxSpreadsheet::autoFitColumns()
{
    open().fitColumns();
}

void XlsxSpreadsheet::makeVisible(const std::function<void(const QString &description)> &failedLater)
{
    Workbook &workbook = open();
    // Ownership moves out first, so no workbook stays open even if close throws; the reference
    // stays good until closing is destroyed at the end of this call.
    const std::unique_ptr<Workbook> closing = std::move(m_workbook);
    try {
        workbook.close();
    } catch (const OutputFailure &failure) {
        throw Failure(QStringLiteral("The workbook '%1' could not be written: %2").arg(m_file, failure.cause()));
    }
    m_file = workbook.fileName();
    // The name is captured by value, because the shell's failure may be reported after this call
    // has returned.
    m_shell.openFile(m_file, [failedLater, file = m_file](const QString &reason) {
        failedLater(
            QStringLiteral("The workbook '%1' was written, but the desktop could not open it: %2").arg(file, reason));
    });
}

} // namespace quillfen
