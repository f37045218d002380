#include "failure.h"
#include "namewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <vector>

namespace quillfen {

namespace {

Failure workbookFailure(lxw_error error, const QString &file)
{
    return Failure(QStringLiteral("The workbook '%1' could not be written: %2")
                       .arg(file, QString::fromUtf8(lxw_strerror(error))));
}

// Characters, not bytes, for the column widths.
double characters(std::string_view utf8)
{
    return double(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

class WorkbookWriter final : public NameWriter
{
public:
    WorkbookWriter(const QString &path, NamePart part, int cells) : m_path(path), m_part(part), m_cells(cells)
    {
        // The workbook is written beside its final place and moved there
        // whole, so a failed run never leaves half a file under the name.
        const QFileInfo target(path);
        m_partial = target.absoluteDir().filePath(
            QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
        // The library makes its file only when the workbook closes: find out
        // now, before any name is drawn, whether the folder takes one.
        QFile probe(m_partial);
        if (!probe.open(QIODevice::WriteOnly))
            throw Failure(QStringLiteral("%1: '%2'").arg(probe.errorString(), path));
        probe.close();

        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
        options.tmpdir = const_cast<char *>(tmpdir.constData());
        m_workbook = workbook_new_opt(QFile::encodeName(m_partial).constData(), &options);
        if (m_workbook)
            m_sheet = workbook_add_worksheet(m_workbook, nullptr);
        if (!m_sheet) {
            discard();
            QFile::remove(m_partial);
            throw Failure(QStringLiteral("The workbook '%1' could not be made.").arg(path));
        }
    }

    ~WorkbookWriter() override { discard(); }

    void write(std::string_view first, std::string_view last) override
    {
        if (m_part == NamePart::None)
            return;
        if (m_row >= kWorkbookRows)
            throw Failure(QStringLiteral("A workbook holds at most %1 rows.").arg(kWorkbookRows));
        if (m_part == NamePart::FirstAndLast && m_cells == 2) {
            cell(0, first);
            cell(1, last);
        } else if (m_part == NamePart::FirstAndLast) {
            m_text.assign(first).append(1, ' ').append(last);
            cell(0, m_text);
        } else {
            cell(0, m_part == NamePart::FirstOnly ? first : last);
        }
        ++m_row;
    }

    void finish() override
    {
        // The library at hand has no autofit: each column as wide as its
        // longest text, as the window's workbooks are.
        for (size_t c = 0; c < 2; ++c) {
            if (m_widths[c] > 0)
                worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), std::min(255.0, m_widths[c] * 1.1 + 1), nullptr);
        }
        const lxw_error error = workbook_close(m_workbook);
        m_workbook = nullptr;
        m_sheet = nullptr;
        if (error != LXW_NO_ERROR) {
            QFile::remove(m_partial);
            throw workbookFailure(error, m_path);
        }
        if (std::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_path).constData()) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(m_partial);
            throw Failure(QStringLiteral("%1: '%2'").arg(reason, m_path));
        }
        m_partial.clear();
    }

private:
    void cell(int column, std::string_view text)
    {
        // An empty part leaves its cell empty, as in the window's workbooks.
        if (text.empty())
            return;
        m_cellText.assign(text);
        const lxw_error error =
            worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(column), m_cellText.c_str(), nullptr);
        if (error != LXW_NO_ERROR)
            throw workbookFailure(error, m_path);
        m_widths[size_t(column)] = std::max(m_widths[size_t(column)], characters(text));
    }

    void discard()
    {
        if (m_workbook) {
            workbook_close(m_workbook);
            m_workbook = nullptr;
            m_sheet = nullptr;
        }
        if (!m_partial.isEmpty())
            QFile::remove(m_partial);
    }

    QString m_path;
    QString m_partial;
    NamePart m_part;
    int m_cells;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    quint64 m_row = 0;
    double m_widths[2] = {0, 0};
    std::string m_text;
    std::string m_cellText;
};

} // namespace

std::unique_ptr<NameWriter> makeWorkbookWriter(const QString &path, NamePart part, int cells)
{
    return std::make_unique<WorkbookWriter>(path, part, cells);
}

} // namespace quillfen
