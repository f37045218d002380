#pragma once

#include "generator.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>

class QIODevice;

namespace quillfen {

// Writes generated names as they come, in constant memory. Each name arrives
// as its two parts; the part option decides what is written.
class NameWriter
{
public:
    virtual ~NameWriter() = default;
    virtual void write(std::string_view first, std::string_view last) = 0;
    // A name with a middle part: "First Middle Last", the middle going with
    // the first name where the format has no place of its own for it. Only
    // full names have one; the part option still decides what is written.
    virtual void writeWithMiddle(std::string_view first, std::string_view middle, std::string_view last);
    // Writes what is still buffered. Failures throw a Failure with the
    // system's description.
    virtual void finish() = 0;

private:
    std::string m_joined;
};

// One name a line, UTF-8; LF, or CR LF as results.txt has them.
std::unique_ptr<NameWriter> makeTextWriter(QIODevice &device, NamePart part, bool crlf);

// RFC 4180: a header line, CR LF line ends, fields quoted when they hold a
// comma, a quote or a line end. Full names get two columns, first and last,
// or three with a middle column.
std::unique_ptr<NameWriter> makeCsvWriter(QIODevice &device, NamePart part, bool middleColumn = false);

// One CSV field as RFC 4180 wants it, appended to out.
void appendCsvField(std::string &out, std::string_view field);

// A workbook holds at most this many rows.
inline constexpr quint64 kWorkbookRows = 1048576;

// A new .xlsx workbook in the window's two forms: the whole name in column A
// (cells 1), or a full name split over columns A and B (cells 2); one name a
// row from row 1. Written in libxlsxwriter's constant-memory mode; the file
// appears at path only once it is complete.
std::unique_ptr<NameWriter> makeWorkbookWriter(const QString &path, NamePart part, int cells);

} // namespace quillfen
