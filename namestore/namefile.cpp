#include "namestore/namefile.h"

#include "platform/failure.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <type_traits>

namespace quillfen {

namespace {

constexpr qint64 kChunk = 1 << 16;

// Of a piece longer than this only its start is kept: far more than the 50
// characters a name is cut to in any encoding, and what a line costs in
// memory stays small however long it is.
constexpr qsizetype kMostKept = 4096;

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void decodeCp1252(QByteArrayView bytes, QString &out)
{
    out.resize(bytes.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
    }
}

QByteArray readChunk(QIODevice &device)
{
    QByteArray chunk = device.read(kChunk);
    if (chunk.isEmpty() && !device.atEnd())
        throw Failure(QStringLiteral("Input past end of file: %1").arg(device.errorString()));
    return chunk;
}

// How much of bytes ends on a whole UTF-8 sequence: an incomplete one at the
// end is left over.
qsizetype wholeSequences(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const unsigned char c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return back < length ? size - back : size;
    }
    return size;
}

// Whether bytes fed in any number of parts are valid UTF-8 together.
class Utf8Check
{
public:
    void feed(QByteArrayView bytes)
    {
        if (!m_valid || bytes.isEmpty())
            return;
        const QByteArray joined = m_rest + bytes.toByteArray();
        const qsizetype whole = wholeSequences(joined);
        m_valid = QByteArrayView(joined).first(whole).isValidUtf8();
        m_rest = joined.sliced(whole);
    }
    bool valid() const { return m_valid && m_rest.isEmpty(); }

private:
    QByteArray m_rest;
    bool m_valid = true;
};

enum class Decoded { Ascii, Utf8, Windows1252 };

// One name's bytes: UTF-8 when they are valid UTF-8, Windows-1252 otherwise.
Decoded decodeName(QByteArrayView bytes, QString &out)
{
    // Most names are ASCII, the same in both.
    out.resize(bytes.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    qsizetype i = 0;
    for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i)
        dst[i] = char16_t(bytes[i]);
    if (i == bytes.size())
        return Decoded::Ascii;
    if (bytes.isValidUtf8()) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out.resize(utf8.requiredSpace(bytes.size()));
        const QChar *end = utf8.appendToBuffer(out.data(), bytes);
        out.truncate(end - out.constData());
        return Decoded::Utf8;
    }
    decodeCp1252(bytes, out);
    return Decoded::Windows1252;
}

bool onlyApostrophes(QStringView name)
{
    for (const QChar c : name) {
        if (c != QLatin1Char('\''))
            return false;
    }
    return true;
}

constexpr char16_t unitValue(char c)
{
    return static_cast<unsigned char>(c);
}

constexpr char16_t unitValue(QChar c)
{
    return c.unicode();
}

// What a piece too long to keep whole left out.
struct Dropped {
    bool any = false;
    // Something other than apostrophes: the piece is a name.
    bool moreThanApostrophes = false;
    // The whole piece, kept and dropped, is valid UTF-8 (bytes only).
    bool validUtf8 = true;
};

// Splits a stream of code units (bytes or UTF-16) into pieces at CR, LF and
// CR LF, dropping NUL; remembers where each piece ended. A piece that lies
// whole in one block goes out as a view of the block; only one that spans
// blocks or a NUL is gathered in a buffer, and of that only its first
// kMostKept units: what it drops is summed up in a Dropped.
template <typename Unit> class Splitter
{
public:
    static constexpr bool kBytes = std::is_same_v<Unit, char>;
    using View = std::conditional_t<kBytes, QByteArrayView, QStringView>;

    // Calls finish(piece, end, dropped) for each piece; false from it stops the split.
    template <typename Finish> bool feed(const Unit *units, qsizetype count, Finish &&finish)
    {
        qsizetype runStart = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t c = unitValue(units[i]);
            if (c != u'\r' && c != u'\n' && c != u'\0')
                continue;
            // Nothing between a CR and this unit: CR LF is one line end.
            const bool afterCarriageReturn = m_afterCarriageReturn && i == runStart;
            m_afterCarriageReturn = false;
            if (c == u'\0') {
                gather(units + runStart, i - runStart);
                runStart = i + 1;
                continue;
            }
            const View piece = pieceUpTo(units + runStart, i - runStart);
            runStart = i + 1;
            if (c == u'\r') {
                if (!finishPiece(piece, m_lineHadLineFeed ? PieceEnd::RestAfterLineFeed : PieceEnd::WholeLine, finish))
                    return false;
                m_lineHadLineFeed = false;
                m_afterCarriageReturn = true;
            } else if (!afterCarriageReturn) { // a LF right after a CR ends nothing
                if (!finishPiece(piece, PieceEnd::BeforeLineFeed, finish))
                    return false;
                m_lineHadLineFeed = true;
            }
        }
        if (runStart < count) {
            gather(units + runStart, count - runStart);
            m_afterCarriageReturn = false;
        }
        return true;
    }

    void end(const auto &finish)
    {
        finishPiece(View(m_piece), m_lineHadLineFeed ? PieceEnd::RestAfterLineFeed : PieceEnd::WholeLine, finish);
    }

private:
    // The piece that ends before units + length: the gathered start, if any, and the run.
    View pieceUpTo(const Unit *run, qsizetype length)
    {
        if (m_piece.isEmpty())
            return View(run, length);
        gather(run, length);
        return View(m_piece);
    }

    void gather(const Unit *units, qsizetype count)
    {
        if (!m_dropped.any) {
            const qsizetype room = kMostKept - m_piece.size();
            if (count <= room) {
                m_piece.append(units, count);
                return;
            }
            m_piece.append(units, room);
            units += room;
            count -= room;
            m_dropped.any = true;
            if constexpr (kBytes)
                m_check.feed(m_piece);
        }
        if constexpr (kBytes)
            m_check.feed(QByteArrayView(units, count));
        if (!m_dropped.moreThanApostrophes)
            m_dropped.moreThanApostrophes =
                std::any_of(units, units + count, [](Unit u) { return unitValue(u) != u'\''; });
    }

    template <typename Finish> bool finishPiece(View piece, PieceEnd end, Finish &&finish)
    {
        if constexpr (kBytes)
            m_dropped.validUtf8 = !m_dropped.any || m_check.valid();
        const bool more = finish(piece, end, std::as_const(m_dropped));
        // resize, not clear: clear would free the buffer, grown again for the next piece.
        m_piece.resize(0);
        if (m_dropped.any) {
            m_dropped = Dropped();
            m_check = Utf8Check();
        }
        return more;
    }

    std::conditional_t<kBytes, QByteArray, QString> m_piece;
    Dropped m_dropped;
    Utf8Check m_check;
    bool m_lineHadLineFeed = false;
    bool m_afterCarriageReturn = false;
};

} // namespace

NameFileReader::Encoding NameFileReader::detectEncoding()
{
    const QByteArray head = m_device.peek(kChunk);
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_device.read(3);
        return Encoding::Bytes;
    }
    if (head.startsWith("\xFF\xFE")) {
        m_device.read(2);
        return Encoding::Utf16LE;
    }
    if (head.startsWith("\xFE\xFF")) {
        m_device.read(2);
        return Encoding::Utf16BE;
    }
    // No mark. Text in 8 bits has no zero bytes (a stray NUL aside); UTF-16
    // has them in every ASCII character and line end, all on the same side of
    // each pair. Names are short, so even a file of Chinese names has a zero
    // byte in a quarter of its pairs or more.
    const qsizetype pairs = head.size() / 2;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    qsizetype littleLineEnds = 0;
    qsizetype bigLineEnds = 0;
    for (qsizetype i = 0; i + 1 < head.size(); i += 2) {
        const char first = head[i];
        const char second = head[i + 1];
        evenZeros += first == 0;
        oddZeros += second == 0;
        littleLineEnds += second == 0 && (first == '\r' || first == '\n');
        bigLineEnds += first == 0 && (second == '\r' || second == '\n');
    }
    const auto looksLike = [pairs](qsizetype zeros, qsizetype otherZeros, qsizetype lineEnds) {
        return zeros > 8 * otherZeros && (2 * zeros >= pairs || (lineEnds > 0 && 4 * zeros >= pairs));
    };
    if (looksLike(oddZeros, evenZeros, littleLineEnds))
        return Encoding::Utf16LE;
    if (looksLike(evenZeros, oddZeros, bigLineEnds))
        return Encoding::Utf16BE;
    return Encoding::Bytes;
}

void NameFileReader::read(const std::function<bool(QStringView name, PieceEnd end)> &sink)
{
    const Encoding encoding = detectEncoding();
    m_encoding = encoding;
    m_blankLines = m_apostropheLines = m_utf8Names = m_windows1252Names = 0;
    bool atEnd = false;
    const auto deliver = [&](QStringView text, PieceEnd end, const Dropped &dropped) {
        if (text.isEmpty())
            m_blankLines += !atEnd;
        else if (onlyApostrophes(text) && !dropped.moreThanApostrophes)
            ++m_apostropheLines;
        else
            return sink(text, end);
        return true;
    };

    if (encoding == Encoding::Bytes) {
        Splitter<char> splitter;
        QString name;
        const auto finish = [&](QByteArrayView bytes, PieceEnd end, const Dropped &dropped) {
            if (bytes.isEmpty()) {
                m_blankLines += !atEnd;
                return true;
            }
            // Of a piece kept in part, the part is decoded as the whole would be.
            Decoded decoded;
            if (!dropped.any) {
                decoded = decodeName(bytes, name);
            } else if (dropped.validUtf8) {
                decoded = decodeName(bytes.first(wholeSequences(bytes)), name);
            } else {
                decodeCp1252(bytes, name);
                decoded = Decoded::Windows1252;
            }
            switch (decoded) {
            case Decoded::Ascii:
                break;
            case Decoded::Utf8:
                ++m_utf8Names;
                break;
            case Decoded::Windows1252:
                ++m_windows1252Names;
                break;
            }
            return deliver(name, end, dropped);
        };
        while (!m_device.atEnd()) {
            const QByteArray chunk = readChunk(m_device);
            if (!splitter.feed(chunk.constData(), chunk.size(), finish))
                return;
        }
        atEnd = true;
        splitter.end(finish);
        return;
    }

    QStringDecoder streaming(encoding == Encoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    Splitter<QChar> splitter;
    QString text;
    while (!m_device.atEnd()) {
        text = streaming(readChunk(m_device));
        if (!splitter.feed(text.constData(), text.size(), deliver))
            return;
    }
    atEnd = true;
    splitter.end(deliver);
}

QString NameFileReader::encodingFound() const
{
    switch (m_encoding) {
    case Encoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case Encoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case Encoding::Bytes:
        break;
    }
    if (m_windows1252Names == 0)
        return QStringLiteral("UTF-8");
    if (m_utf8Names == 0)
        return QStringLiteral("Windows-1252");
    return QStringLiteral("UTF-8, Windows-1252 in %1 %2")
        .arg(m_windows1252Names)
        .arg(m_windows1252Names == 1 ? QStringLiteral("name") : QStringLiteral("names"));
}

} // namespace quillfen
