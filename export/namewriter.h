#pragma once

#include "generator/generator.h"
#include "export/output.h"
#include "export/workbook.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>

class QIODevice;

namespace quillfen {
class NameResults;
}

namespace quillfen {

// A name with its parts and the text it is written as (a locale's order,
// separators and titles).
struct WrittenName {
    std::string_view first;
    std::string_view middle;
    std::string_view last;
    std::string_view name;
    // "female", "male", or empty when not known.
    std::string_view gender;
    bool hasMiddle = false;
};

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
    // A name whose written text is its own: one-text outputs write that
    // text; outputs by part write the parts (the middle going with the first
    // name, as above).
    virtual void writeName(const WrittenName &name);
    // Writes what is still buffered. Failures throw a Failure with the
    // system's description.
    virtual void finish() = 0;

private:
    std::string m_joined;
};

// A device as a sink: for writing into memory or a device Qt opened.
class DeviceSink final : public ByteSink
{
public:
    explicit DeviceSink(QIODevice &device) : m_device(device) { }
    using ByteSink::write;
    void write(const char *data, size_t size) override;

private:
    QIODevice &m_device;
};

// One name a line, UTF-8; LF, or CR LF as results.txt has them. To a
// terminal, control characters in names are shown escaped (\x1b).
std::unique_ptr<NameWriter> makeTextWriter(ByteSink &sink, NamePart part, bool crlf);
std::unique_ptr<NameWriter> makeTextWriter(QIODevice &device, NamePart part, bool crlf);

// RFC 4180: a header line, CR LF line ends, fields quoted when they hold a
// comma, a quote or a line end. Full names get two columns, first and last,
// or three with a middle column. A name a spreadsheet would take for a
// formula is written as text (see appendCsvField).
std::unique_ptr<NameWriter> makeCsvWriter(ByteSink &sink, NamePart part, bool middleColumn = false);
std::unique_ptr<NameWriter> makeCsvWriter(QIODevice &device, NamePart part, bool middleColumn = false);
// The same with a last column "name", the name as written, for names whose
// written text is more than their parts in order.
std::unique_ptr<NameWriter> makeCsvWriterWithName(ByteSink &sink, NamePart part, bool middleColumn);

// JSON Lines: one object a name, {"first", "middle" (when drawn), "last",
// "name" (as written), "gender" (when known)}, the parts the part option
// writes, UTF-8, LF line ends. gender is the gender of every name written
// through write() and writeWithMiddle(), empty when not known.
std::unique_ptr<NameWriter> makeJsonlWriter(ByteSink &sink, NamePart part, std::string_view gender = {});

// A JSON string as RFC 8259 wants it, quotes included, appended to out: the
// quote, the backslash and every control character escaped (C1 controls and
// DEL too, which a terminal would act on), and bytes that are not UTF-8
// replaced by U+FFFD, so every line is valid UTF-8.
void appendJsonString(std::string &out, std::string_view utf8);

// One CSV field as RFC 4180 wants it, appended to out. A field that begins
// with =, +, -, @, a tab or a carriage return gets a leading apostrophe and
// quotes, so that spreadsheet programs show it as text instead of running it.
void appendCsvField(std::string &out, std::string_view field);

// Every row of the results followed by CR LF, UTF-8 without a byte-order
// mark, as results.txt holds them.
void writeResults(const NameResults &rows, ByteSink &sink);
void writeResults(const NameResults &rows, QIODevice &device);

// Replaces the file at nativePath with the results as writeResults writes
// them; a failure leaves any earlier file as it was and names shown.
void saveResults(const NameResults &rows, const QByteArray &nativePath, const QString &shown);

// A workbook in the window's two forms: the whole name in column A (cells
// 1), or a full name split over columns A and B (cells 2); one name a row
// from row 1. It reaches the output only once it is complete.
std::unique_ptr<NameWriter> makeWorkbookWriter(std::unique_ptr<Output> output, NamePart part, int cells);

} // namespace quillfen
