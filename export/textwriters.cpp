#include "failure.h"
#include "namewriter.h"

#include <QIODevice>

namespace quillfen {

namespace {

// Bytes gathered into one large block a write: a million names are one
// system call per megabyte, not one per name.
class BufferedWriter : public NameWriter
{
public:
    BufferedWriter(QIODevice &device, NamePart part) : m_device(device), m_part(part)
    {
        m_buffer.reserve(kBlock + 4096);
    }

    void finish() override { flush(); }

protected:
    static constexpr size_t kBlock = size_t(1) << 20;

    void flushIfFull()
    {
        if (m_buffer.size() >= kBlock)
            flush();
    }

    void flush()
    {
        if (m_buffer.empty())
            return;
        const qint64 written = m_device.write(m_buffer.data(), qint64(m_buffer.size()));
        if (written != qint64(m_buffer.size()))
            throw Failure(m_device.errorString().isEmpty() ? QStringLiteral("The output could not be written.")
                                                           : m_device.errorString());
        m_buffer.clear();
    }

    QIODevice &m_device;
    NamePart m_part;
    std::string m_buffer;
};

class TextWriter final : public BufferedWriter
{
public:
    TextWriter(QIODevice &device, NamePart part, bool crlf)
        : BufferedWriter(device, part), m_lineEnd(crlf ? "\r\n" : "\n")
    {
    }

    void write(std::string_view first, std::string_view last) override
    {
        switch (m_part) {
        case NamePart::FirstAndLast:
            m_buffer.append(first).append(1, ' ').append(last);
            break;
        case NamePart::FirstOnly:
            m_buffer.append(first);
            break;
        case NamePart::LastOnly:
            m_buffer.append(last);
            break;
        case NamePart::None:
            return;
        }
        m_buffer.append(m_lineEnd);
        flushIfFull();
    }

private:
    std::string_view m_lineEnd;
};

class CsvWriter final : public BufferedWriter
{
public:
    CsvWriter(QIODevice &device, NamePart part) : BufferedWriter(device, part)
    {
        switch (part) {
        case NamePart::FirstAndLast:
            m_buffer.append("first,last\r\n");
            break;
        case NamePart::FirstOnly:
            m_buffer.append("first\r\n");
            break;
        case NamePart::LastOnly:
            m_buffer.append("last\r\n");
            break;
        case NamePart::None:
            break;
        }
    }

    void write(std::string_view first, std::string_view last) override
    {
        switch (m_part) {
        case NamePart::FirstAndLast:
            appendCsvField(m_buffer, first);
            m_buffer.push_back(',');
            appendCsvField(m_buffer, last);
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
        m_buffer.append("\r\n");
        flushIfFull();
    }

private:
    // A lone empty field is quoted: an empty line reads as no record at all.
    void appendOnlyField(std::string_view field)
    {
        if (field.empty())
            m_buffer.append("\"\"");
        else
            appendCsvField(m_buffer, field);
    }
};

} // namespace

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

std::unique_ptr<NameWriter> makeCsvWriter(QIODevice &device, NamePart part)
{
    return std::make_unique<CsvWriter>(device, part);
}

} // namespace quillfen
