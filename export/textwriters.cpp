#include "failure.h"
#include "namewriter.h"

#include <QIODevice>

#include <cstring>

namespace quillfen {

namespace {

// Bytes gathered into one large block a write: a million names are one
// system call per megabyte, not one per name.
class BufferedWriter : public NameWriter
{
public:
    BufferedWriter(QIODevice &device, NamePart part)
        : m_device(device), m_part(part), m_buffer(new char[kBlock + kSlack])
    {
    }

    void finish() override { flush(); }

protected:
    static constexpr size_t kBlock = size_t(1) << 20;
    // Room past the block for one whole line: a name is at most a few hundred bytes.
    static constexpr size_t kSlack = size_t(1) << 16;

    void append(std::string_view text)
    {
        // An empty part may have no storage at all: memcpy wants a real pointer.
        if (text.empty())
            return;
        if (m_used + text.size() > kBlock + kSlack) {
            flush();
            if (text.size() > kBlock) {
                writeOut(text.data(), text.size());
                return;
            }
        }
        std::memcpy(m_buffer.get() + m_used, text.data(), text.size());
        m_used += text.size();
    }
    void append(char c)
    {
        if (m_used == kBlock + kSlack)
            flush();
        m_buffer[m_used++] = c;
    }

    void flushIfFull()
    {
        if (m_used >= kBlock)
            flush();
    }

    void flush()
    {
        writeOut(m_buffer.get(), m_used);
        m_used = 0;
    }

    QIODevice &m_device;
    NamePart m_part;

private:
    void writeOut(const char *data, size_t size)
    {
        if (size == 0)
            return;
        const qint64 written = m_device.write(data, qint64(size));
        if (written != qint64(size))
            throw Failure(m_device.errorString().isEmpty() ? QStringLiteral("The output could not be written.")
                                                           : m_device.errorString());
    }

    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
};

class TextWriter final : public BufferedWriter
{
public:
    TextWriter(QIODevice &device, NamePart part, bool crlf)
        : BufferedWriter(device, part), m_lineEnd(crlf ? "\r\n" : "\n")
    {
    }

    void writeWithMiddle(std::string_view first, std::string_view middle, std::string_view last) override
    {
        if (m_part != NamePart::FirstAndLast) {
            write(first, last);
            return;
        }
        append(first);
        append(' ');
        append(middle);
        append(' ');
        append(last);
        append(m_lineEnd);
        flushIfFull();
    }

    void write(std::string_view first, std::string_view last) override
    {
        switch (m_part) {
        case NamePart::FirstAndLast:
            append(first);
            append(' ');
            append(last);
            break;
        case NamePart::FirstOnly:
            append(first);
            break;
        case NamePart::LastOnly:
            append(last);
            break;
        case NamePart::None:
            return;
        }
        append(m_lineEnd);
        flushIfFull();
    }

private:
    std::string_view m_lineEnd;
};

class CsvWriter final : public BufferedWriter
{
public:
    CsvWriter(QIODevice &device, NamePart part, bool middleColumn)
        : BufferedWriter(device, part), m_middleColumn(middleColumn && part == NamePart::FirstAndLast)
    {
        switch (part) {
        case NamePart::FirstAndLast:
            append(m_middleColumn ? "first,middle,last\r\n" : "first,last\r\n");
            break;
        case NamePart::FirstOnly:
            append("first\r\n");
            break;
        case NamePart::LastOnly:
            append("last\r\n");
            break;
        case NamePart::None:
            break;
        }
    }

    void writeWithMiddle(std::string_view first, std::string_view middle, std::string_view last) override
    {
        if (!m_middleColumn) {
            NameWriter::writeWithMiddle(first, middle, last);
            return;
        }
        appendField(first);
        append(',');
        appendField(middle);
        append(',');
        appendField(last);
        append("\r\n");
        flushIfFull();
    }

    void write(std::string_view first, std::string_view last) override
    {
        switch (m_part) {
        case NamePart::FirstAndLast:
            appendField(first);
            append(',');
            if (m_middleColumn)
                append(',');
            appendField(last);
            break;
        case NamePart::FirstOnly:
            appendOnlyField(first);
            break;
        case NamePart::LastOnly:
            appendOnlyField(last);
            break;
        case NamePart::None:
            return;
        }
        append("\r\n");
        flushIfFull();
    }

private:
    // A lone empty field is quoted: an empty line reads as no record at all.
    void appendOnlyField(std::string_view field)
    {
        if (field.empty())
            append("\"\"");
        else
            appendField(field);
    }

    void appendField(std::string_view field)
    {
        m_field.clear();
        appendCsvField(m_field, field);
        append(m_field);
    }

    bool m_middleColumn;
    std::string m_field;
};

} // namespace

void NameWriter::writeWithMiddle(std::string_view first, std::string_view middle, std::string_view last)
{
    m_joined.assign(first).append(1, ' ').append(middle);
    write(m_joined, last);
}

void appendCsvField(std::string &out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::unique_ptr<NameWriter> makeTextWriter(QIODevice &device, NamePart part, bool crlf)
{
    return std::make_unique<TextWriter>(device, part, crlf);
}

std::unique_ptr<NameWriter> makeCsvWriter(QIODevice &device, NamePart part, bool middleColumn)
{
    return std::make_unique<CsvWriter>(device, part, middleColumn);
}

} // namespace quillfen
