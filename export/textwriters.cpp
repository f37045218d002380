/*
 * Turns generated names into bytes for a ByteSink, as plain lines, CSV or JSON Lines, and writes a
 * whole result list from several threads. Each writer derives from BufferedWriter, which gathers
 * text into a one-megabyte block with slack past it and hands full blocks to the sink; finish()
 * must come last or the final partial block never leaves. write, writeWithMiddle and writeName
 * fall back on one another through NameWriter's defaults: writeName splits on hasMiddle, and
 * writeWithMiddle joins the middle to the first name. writeResults builds row blocks on a helper
 * thread and the calling thread and writes them in order; saveResults puts that behind an Output
 * that is committed at the end.
 */
#include "platform/failure.h"
#include "platform/filesystem.h"
#include "export/namewriter.h"
#include "generator/nameresults.h"

#include <QFile>
#include <QIODevice>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

namespace quillfen {

namespace {

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F in
// UTF-8) would drive a terminal instead of showing.
bool needsEscape(std::string_view text)
{
    // Byte by byte: a lead byte C2 followed by any byte below A0 counts, not only a well-formed C1
    // pair.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F)
            return true;
        // The i + 1 bound keeps a trailing C2 from reading past the end; C2 85 (U+0085) is caught
        // here.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

void appendEscaped(std::string &out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            // High nibble, then low: 0x1B gives hex[1] and hex[11], "\x1b".
            out.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // The pre-increment consumes the second byte, so it is not copied again on the next
            // pass.
            const auto code = static_cast<unsigned char>(text[++i]);
            out.append("\\u00").append(1, hex[code >> 4]).append(1, hex[code & 15]);
        } else {
            out.push_back(char(byte));
        }
    }
}

// Bytes gathered into one large block a write: a million names are one
// system call per megabyte, not one per name.
class BufferedWriter : public NameWriter
{
public:
    // Whether to escape is decided once, from the sink at construction; the buffer holds a block
    // plus its slack.
    BufferedWriter(ByteSink &sink, NamePart part)
        : m_sink(sink), m_part(part), m_escape(sink.isTerminal()), m_buffer(new char[kBlock + kSlack])
    { }
    // m_sink is bound to *owned before the pointer is moved into m_owned; the pointee keeps its
    // address, so the reference stays good as long as this writer lives.
    BufferedWriter(std::unique_ptr<ByteSink> owned, NamePart part) : BufferedWriter(*owned, part)
    {
        m_owned = std::move(owned);
    }

    // Sends whatever is left in the buffer; without it the last partial block is lost.
    void finish() override { flush(); }

protected:
    // A flush is asked for once a block's worth (1,048,576 bytes) has gathered; the slack lets the
    // record that crossed that mark end inside the same buffer.
    static constexpr size_t kBlock = size_t(1) << 20;
    // Room past the block for one whole line: a name is at most a few hundred bytes.
    static constexpr size_t kSlack = size_t(1) << 16;

    // A name's text: escaped when a terminal would act on it.
    void appendName(std::string_view text)
    {
        // m_escaped is reused for every name, so escaping allocates only when a longer name comes
        // along.
        if (m_escape && needsEscape(text)) {
            m_escaped.clear();
            appendEscaped(m_escaped, text);
            text = m_escaped;
        }
        append(text);
    }

    void append(std::string_view text)
    {
        // An empty part may have no storage at all: memcpy wants a real pointer.
        if (text.empty())
            return;
        // The limit is 1,114,112 bytes: with 1,100,000 used, a 20,000-byte text flushes first and
        // is then copied at offset 0. After the flush only a text longer than a whole block is too
        // big, and it goes straight to the sink unbuffered.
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
    // A single character flushes only when the buffer is completely full.
    void append(char c)
    {
        if (m_used == kBlock + kSlack)
            flush();
        m_buffer[m_used++] = c;
    }

    // Called after each whole record, so blocks mostly end on record boundaries and a record is
    // not cut by a flush.
    void flushIfFull()
    {
        if (m_used >= kBlock)
            flush();
    }

    // Flushing an empty buffer makes no sink call, because writeOut skips size 0.
    void flush()
    {
        writeOut(m_buffer.get(), m_used);
        m_used = 0;
    }

    ByteSink &m_sink;
    NamePart m_part;

private:
    void writeOut(const char *data, size_t size)
    {
        if (size != 0)
            m_sink.write(data, size);
    }

    // Set only by the constructor that takes ownership, as the QIODevice factories do; otherwise
    // the caller keeps the sink alive.
    std::unique_ptr<ByteSink> m_owned;

protected:
    const bool m_escape;

private:
    std::string m_escaped;
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
};

// One name a line, its parts separated by single spaces, ending in "\n" or "\r\n".
class TextWriter final : public BufferedWriter
{
public:
    // Sink is either a ByteSink reference, which is borrowed, or a unique_ptr to one, which is
    // owned; forwarding picks the matching base constructor.
    template <typename Sink>
    TextWriter(Sink &&sink, NamePart part, bool crlf)
        : BufferedWriter(std::forward<Sink>(sink), part), m_lineEnd(crlf ? "\r\n" : "\n")
    { }

    void writeWithMiddle(std::string_view first, std::string_view middle, std::string_view last) override
    {
        // With only one part written the middle is dropped: the first or last name alone goes out
        // through write.
        if (m_part != NamePart::FirstAndLast) {
            write(first, last);
            return;
        }
        appendName(first);
        append(' ');
        appendName(middle);
        append(' ');
        appendName(last);
        append(m_lineEnd);
        flushIfFull();
    }

    void writeName(const WrittenName &name) override
    {
        // A full name is written as the WrittenName's own text; otherwise only the chosen part is.
        if (m_part != NamePart::FirstAndLast) {
            write(name.first, name.last);
            return;
        }
        appendName(name.name);
        append(m_lineEnd);
        flushIfFull();
    }

    void write(std::string_view first, std::string_view last) override
    {
        switch (m_part) {
        case NamePart::FirstAndLast:
            appendName(first);
            append(' ');
            appendName(last);
            break;
        case NamePart::FirstOnly:
            appendName(first);
            break;
        case NamePart::LastOnly:
            appendName(last);
            break;
        // None writes nothing, not even a line end, so no empty lines appear.
        case NamePart::None:
            return;
        }
        append(m_lineEnd);
        flushIfFull();
    }

private:
    // Points at a string literal, which lives for the whole program.
    std::string_view m_lineEnd;
};

// Header row first, then one CRLF-ended record per name; the middle and name columns exist only
// when both parts are written.
class CsvWriter final : public BufferedWriter
{
public:
    // The two columns are forced off for a single-part output: FirstOnly with middleColumn true
    // still gets the header "first".
    template <typename Sink>
    CsvWriter(Sink &&sink, NamePart part, bool middleColumn, bool nameColumn = false)
        : BufferedWriter(std::forward<Sink>(sink), part),
          m_middleColumn(middleColumn && part == NamePart::FirstAndLast),
          m_nameColumn(nameColumn && part == NamePart::FirstAndLast)
    {
        // The header goes into the buffer and reaches the sink with the first flush.
        switch (part) {
        case NamePart::FirstAndLast:
            append(m_middleColumn ? "first,middle,last" : "first,last");
            append(m_nameColumn ? ",name\r\n" : "\r\n");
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

    void writeName(const WrittenName &name) override
    {
        // Without a name column the NameWriter default splits the name into writeWithMiddle or
        // write.
        if (!m_nameColumn) {
            NameWriter::writeName(name);
            return;
        }
        // With a middle column the middle has its own field, empty when the name has none.
        if (m_middleColumn) {
            appendField(name.first);
            append(',');
            appendField(name.middle);
        } else if (name.hasMiddle) {
            // No column of its own: the middle goes with the first name.
            m_joined.assign(name.first).append(1, ' ').append(name.middle);
            // m_joined is reused for every record, as are the other string members.
            appendField(m_joined);
        } else {
            appendField(name.first);
        }
        append(',');
        appendField(name.last);
        append(',');
        appendField(name.name);
        append("\r\n");
        flushIfFull();
    }

    void writeWithMiddle(std::string_view first, std::string_view middle, std::string_view last) override
    {
        // The written name is built here as "first middle last" and routed through writeName, so a
        // name column is filled the same way whichever call came in.
        if (m_nameColumn) {
            m_written.assign(first).append(1, ' ').append(middle).append(1, ' ').append(last);
            writeName({first, middle, last, m_written, {}, true});
            return;
        }
        // With no middle column the default joins the middle to the first name: Ann, Marie, Lee
        // gives the record Ann Marie,Lee.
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
        // The written name here is "first last", with an empty middle and hasMiddle false.
        if (m_nameColumn) {
            m_written.assign(first).append(1, ' ').append(last);
            writeName({first, {}, last, m_written, {}, false});
            return;
        }
        switch (m_part) {
        case NamePart::FirstAndLast:
            appendField(first);
            append(',');
            // The empty middle field keeps the columns aligned: Ann,,Lee.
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
        // Written as two quote characters, which a CSV reader takes as one empty field.
        if (field.empty())
            append("\"\"");
        else
            appendField(field);
    }

    // Terminal escaping happens before CSV quoting, so any quotes wrap the already escaped text.
    void appendField(std::string_view field)
    {
        m_field.clear();
        if (m_escape && needsEscape(field)) {
            m_plain.clear();
            appendEscaped(m_plain, field);
            field = m_plain;
        }
        // appendCsvField appends, so m_field is cleared above before each use.
        appendCsvField(m_field, field);
        append(m_field);
    }

    bool m_middleColumn;
    bool m_nameColumn;
    std::string m_field;
    std::string m_plain;
    std::string m_joined;
    std::string m_written;
};

// One JSON object a line. Control characters are escaped by JSON itself,
// so a terminal shows them as text too.
class JsonlWriter final : public BufferedWriter
{
public:
    // Copies gender into m_gender; each object carries a "gender" key only when it is not empty.
    // This writer takes only a borrowed ByteSink.
    JsonlWriter(ByteSink &sink, NamePart part, std::string_view gender) : BufferedWriter(sink, part), m_gender(gender)
    { }

    void write(std::string_view first, std::string_view last) override
    {
        // m_written is set only for full names; a single-part output takes "name" from the part
        // itself, so a stale value is never read.
        if (m_part == NamePart::FirstAndLast)
            m_written.assign(first).append(1, ' ').append(last);
        writeName({first, {}, last, m_written, m_gender, false});
    }

    void writeWithMiddle(std::string_view first, std::string_view middle, std::string_view last) override
    {
        if (m_part == NamePart::FirstAndLast)
            m_written.assign(first).append(1, ' ').append(middle).append(1, ' ').append(last);
        writeName({first, middle, last, m_written, m_gender, true});
    }

    void writeName(const WrittenName &name) override
    {
        if (m_part == NamePart::None)
            return;
        // The "name" key is always written: the full written name, or else the one part, so
        // LastOnly gives {"last":"Lee","name":"Lee"}.
        const bool full = m_part == NamePart::FirstAndLast;
        m_line.clear();
        m_line.push_back('{');
        if (full || m_part == NamePart::FirstOnly)
            field("first", name.first);
        if (full && name.hasMiddle)
            field("middle", name.middle);
        if (full || m_part == NamePart::LastOnly)
            field("last", name.last);
        field("name", full ? name.name : m_part == NamePart::FirstOnly ? name.first : name.last);
        if (!name.gender.empty())
            field("gender", name.gender);
        m_line.append("}\n");
        append(m_line);
        flushIfFull();
    }

private:
    // More than the opening brace in m_line means a key came before, so a comma separates them.
    void field(const char *key, std::string_view value)
    {
        if (m_line.size() > 1)
            m_line.push_back(',');
        m_line.append(1, '"').append(key).append("\":");
        appendJsonString(m_line, value);
    }

    std::string m_gender;
    std::string m_written;
    std::string m_line;
};

} // namespace

// The middle joins the first name with a space: Ann, Marie, Lee becomes write("Ann Marie", "Lee").
void NameWriter::writeWithMiddle(std::string_view first, std::string_view middle, std::string_view last)
{
    m_joined.assign(first).append(1, ' ').append(middle);
    write(m_joined, last);
}

// Chooses between the two writing calls by hasMiddle; writers override either end of this chain.
void NameWriter::writeName(const WrittenName &name)
{
    if (name.hasMiddle)
        writeWithMiddle(name.first, name.middle, name.last);
    else
        write(name.first, name.last);
}

// Writes a quoted JSON string: runs of plain ASCII are copied in one append, then one escaped unit
// follows. Bytes that do not start valid UTF-8 become U+FFFD (EF BF BD), one replacement for each
// such byte.
void appendJsonString(std::string &out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    auto escaped = [&](std::uint32_t code) {
        out.append("\\u00").append(1, hex[(code >> 4) & 15]).append(1, hex[code & 15]);
    };
    out.push_back('"');
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        size_t plain = i;
        while (plain < n) {
            const auto byte = static_cast<unsigned char>(text[plain]);
            // Stopping at 0x7F or above sends DEL and every non-ASCII byte through the checks
            // below.
            if (byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x7F)
                break;
            ++plain;
        }
        out.append(text.substr(i, plain - i));
        i = plain;
        if (i == n)
            break;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                escaped(byte);
            }
            ++i;
            continue;
        }
        // A sequence of UTF-8, checked whole: no overlong forms, surrogates
        // or code points past U+10FFFF.
        size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t least = 0;
        // Lead bytes C0 and C1 could only start overlong forms, and F5 to FF only code points past
        // U+10FFFF; they keep length 0 and are invalid, as is a lone continuation byte.
        if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
            code = byte & 0x1F;
            least = 0x80;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            code = byte & 0x0F;
            least = 0x800;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            code = byte & 0x07;
            least = 0x10000;
        }
        // A sequence cut short by the end of the text is invalid.
        bool valid = length != 0 && i + length <= n;
        // Stops at the first byte that is not a continuation (10xxxxxx).
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // least rejects overlong forms (E0 80 80 decodes to 0, below 0x800); ED A0 80 decodes to
        // the surrogate D800 and F4 90 80 80 to 0x110000, and both are rejected.
        valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            // Only the lead byte is replaced; the bytes after it are examined on their own, so
            // each stray continuation byte gets its own replacement.
            out.append("\xEF\xBF\xBD");
            ++i;
            continue;
        }
        if (code <= 0x9F)
            escaped(code);
        else if (code == 0x2028 || code == 0x2029)
            out.append(code == 0x2028 ? "\\u2028" : "\\u2029");
        else
            out.append(text.substr(i, length));
        i += length;
    }
    out.push_back('"');
}

void appendCsvField(std::string &out, std::string_view field)
{
    // A field starting with =, +, -, @, tab or CR is treated as a formula and always quoted.
    const bool formula = !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
    // Any other field is written bare unless it holds a comma, quote, CR or LF.
    if (!formula && field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    // The apostrophe inside the quotes makes a spreadsheet read the field as text: =1+2 becomes
    // "'=1+2".
    if (formula)
        out.push_back('\'');
    for (char c : field) {
        // Quotes are doubled: a"b becomes "a""b".
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void DeviceSink::write(const char *data, size_t size)
{
    // A device may take part of it and then say why it takes no more.
    while (size > 0) {
        // A partial write moves on by what was taken; a result of 0 or less throws, with the
        // device's error text or a general message when it has none.
        const qint64 done = m_device.write(data, qint64(size));
        if (done <= 0)
            throw Failure(m_device.errorString().isEmpty() ? QStringLiteral("The output could not be written.")
                                                           : m_device.errorString());
        data += done;
        size -= size_t(done);
    }
}

// The sink is borrowed and must outlive the writer.
std::unique_ptr<NameWriter> makeTextWriter(ByteSink &sink, NamePart part, bool crlf)
{
    return std::make_unique<TextWriter>(sink, part, crlf);
}

// The device is wrapped in a DeviceSink that the writer owns; the device itself must outlive the
// writer.
std::unique_ptr<NameWriter> makeTextWriter(QIODevice &device, NamePart part, bool crlf)
{
    return std::make_unique<TextWriter>(std::make_unique<DeviceSink>(device), part, crlf);
}

std::unique_ptr<NameWriter> makeCsvWriter(ByteSink &sink, NamePart part, bool middleColumn)
{
    return std::make_unique<CsvWriter>(sink, part, middleColumn);
}

std::unique_ptr<NameWriter> makeCsvWriter(QIODevice &device, NamePart part, bool middleColumn)
{
    return std::make_unique<CsvWriter>(std::make_unique<DeviceSink>(device), part, middleColumn);
}

// As makeCsvWriter, with a "name" column holding each name as written when both parts are written.
std::unique_ptr<NameWriter> makeCsvWriterWithName(ByteSink &sink, NamePart part, bool middleColumn)
{
    return std::make_unique<CsvWriter>(sink, part, middleColumn, true);
}

std::unique_ptr<NameWriter> makeJsonlWriter(ByteSink &sink, NamePart part, std::string_view gender)
{
    return std::make_unique<JsonlWriter>(sink, part, gender);
}

// One piece: the helper thread, the writing loop and the hand-over between
// them share every block's state, and read best side by side.
// Long as one piece: the helper thread and the writer share the blocks,
// their counters and the failure; split, the handshake would be spread out.
void writeResults(const NameResults &rows, ByteSink &sink)
{
    // Blocks of rows are made into text on two threads while this one writes
    // the finished blocks in order. The helper stays at most a few blocks
    // ahead of the writing: a slow disk never brings the whole list into
    // memory as text.
    constexpr qsizetype kRowsABlock = 1 << 16;
    constexpr qsizetype kAhead = 4;
    // Rounded up: 150,000 rows make (150000 + 65535) / 65536 = 3 blocks; no rows make 0 blocks and
    // nothing is written.
    const qsizetype blocks = (rows.size() + kRowsABlock - 1) / kRowsABlock;
    struct Block {
        std::string text;
        std::atomic<bool> ready{false};
    };
    // A plain array, since a Block holds an atomic and cannot be moved as a vector's elements are.
    std::unique_ptr<Block[]> made(new Block[size_t(blocks)]);
    // fetch_add on next hands each block to exactly one builder, the helper or this thread.
    std::atomic<qsizetype> next{0};
    // How many blocks have gone to the sink; the helper waits on it to stay within kAhead.
    std::atomic<qsizetype> written{0};
    std::atomic<bool> helperFailed{false};
    std::exception_ptr helperFailure;
    auto finish = [&](qsizetype b) {
        made[b].ready.store(true, std::memory_order_release);
        made[b].ready.notify_one();
    };
    // Claims the next block and makes it; false when none is left.
    auto buildNext = [&](bool keepWithin) {
        const qsizetype b = next.fetch_add(1);
        if (b >= blocks)
            return false;
        // Only the helper waits: with 2 blocks written it may build blocks up to 5 and waits
        // before block 6. This thread passes false and never waits on itself.
        for (qsizetype w = written.load(); keepWithin && b >= w + kAhead; w = written.load())
            written.wait(w);
        // Block b covers rows from b * 65536 up to the lesser of the row count and (b + 1) *
        // 65536, with CRLF line ends.
        rows.appendUtf8Lines(b * kRowsABlock, std::min(rows.size(), (b + 1) * kRowsABlock), "\r\n", made[b].text);
        // The release store pairs with the writer's acquire load, so the block's text is complete
        // when it is seen as ready.
        finish(b);
        return true;
    };
    std::jthread helper;
    // With one block or none, this thread builds everything and no helper is started.
    if (blocks > 1) {
        try {
            // A jthread joins when destroyed; stopHelper is declared after it and so runs first on
            // leaving, waking a waiting helper before the join.
            helper = std::jthread([&] {
                try {
                    while (buildNext(true)) {
                    }
                } catch (...) {
                    // Out of memory: the writer learns of it at the block it waits for.
                    helperFailure = std::current_exception();
                    // The flag is stored before the blocks are marked ready, so the writer sees it
                    // once it sees its block ready.
                    helperFailed.store(true, std::memory_order_release);
                    // No block is left to claim, and every block is marked ready, so a writer
                    // asleep on any of them wakes and rethrows.
                    next.store(blocks);
                    for (qsizetype b = 0; b < blocks; ++b)
                        finish(b);
                }
            });
        } catch (const std::system_error &) {
            // No thread to be had: this one makes every block.
        }
    }
    // A failed write ends the helper after its current block.
    const auto stopHelper = qScopeGuard([&] {
        // Runs on success and on a throw alike: no block is left to claim, and the ahead limit is
        // lifted so a helper asleep on written wakes, finishes its block and exits.
        next.store(blocks);
        written.store(blocks);
        written.notify_one();
    });

    // Blocks are written strictly in order; while block b is not ready this thread builds
    // unclaimed blocks itself and sleeps only when none is left to claim.
    for (qsizetype b = 0; b < blocks; ++b) {
        while (!made[b].ready.load(std::memory_order_acquire)) {
            if (!buildNext(false))
                made[b].ready.wait(false, std::memory_order_acquire);
        }
        // Checked for every block, so a helper failure is rethrown even when this thread built the
        // block it waited for.
        if (helperFailed.load(std::memory_order_acquire))
            std::rethrow_exception(helperFailure);
        sink.write(made[b].text);
        // Swapping with an empty string frees the block's memory, which clear() would keep.
        std::string().swap(made[b].text);
        // Moving written on lets the helper claim blocks further ahead.
        written.store(b + 1);
        written.notify_one();
    }
}

void writeResults(const NameResults &rows, QIODevice &device)
{
    // The DeviceSink lives on this stack and only for this call.
    DeviceSink sink(device);
    writeResults(rows, sink);
}

void saveResults(const NameResults &rows, const QByteArray &nativePath, const QString &shown)
{
    // Last to go: the earlier file's blocks are freed after the save returns.
    const ReplacedFile earlier(QFile::decodeName(nativePath));
    // If writing throws, the output is dropped uncommitted: its temporary file goes and the
    // earlier file is kept.
    const std::unique_ptr<Output> output = Output::open(nativePath, shown);
    writeResults(rows, *output);
    // Commit comes only after every block is written, so a save that fails midway never replaces
    // the earlier file.
    output->commit();
}

} // namespace quillfen
