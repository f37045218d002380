#include "namefile.h"

#include "failure.h"

#include <QIODevice>
#include <QStringDecoder>

namespace quillfen {

namespace {

constexpr qint64 kChunk = 1 << 16;

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void decodeCp1252(const QByteArray &bytes, QString &out)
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

} // namespace

FileEncoding NameFileReader::detectEncoding()
{
    const QByteArray head = m_device.peek(3);
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_device.read(3);
        return FileEncoding::Utf8;
    }
    if (head.startsWith("\xFF\xFE")) {
        m_device.read(2);
        return FileEncoding::Utf16LE;
    }
    if (head.startsWith("\xFE\xFF")) {
        m_device.read(2);
        return FileEncoding::Utf16BE;
    }
    // No mark: one pass to see whether the whole file is valid UTF-8.
    const qint64 start = m_device.pos();
    QStringDecoder check(QStringDecoder::Utf8);
    bool valid = true;
    while (!m_device.atEnd()) {
        const QByteArray chunk = readChunk(m_device);
        (void)QString(check(chunk));
        if (check.hasError()) {
            valid = false;
            break;
        }
    }
    if (!m_device.seek(start))
        throw Failure(QStringLiteral("The file could not be read again: %1").arg(m_device.errorString()));
    return valid ? FileEncoding::Utf8 : FileEncoding::Windows1252;
}

void NameFileReader::read(const std::function<bool(QStringView name, PieceEnd end)> &sink)
{
    m_encoding = detectEncoding();
    QStringDecoder streaming(m_encoding == FileEncoding::Utf16LE   ? QStringDecoder::Utf16LE
                             : m_encoding == FileEncoding::Utf16BE ? QStringDecoder::Utf16BE
                                                                   : QStringDecoder::Utf8);

    QString piece;
    QString text;
    bool lineHadLineFeed = false;
    bool afterCarriageReturn = false;
    m_blankLines = 0;
    auto finish = [&](PieceEnd end) {
        bool more = true;
        if (!piece.isEmpty())
            more = sink(piece, end);
        else
            ++m_blankLines;
        piece.clear();
        return more;
    };

    while (!m_device.atEnd()) {
        const QByteArray chunk = readChunk(m_device);
        if (m_encoding == FileEncoding::Windows1252)
            decodeCp1252(chunk, text);
        else
            text = streaming(chunk);
        for (const QChar c : std::as_const(text)) {
            if (afterCarriageReturn) {
                afterCarriageReturn = false;
                if (c == QLatin1Char('\n'))
                    continue; // CR LF is one line end
            }
            if (c == QLatin1Char('\r')) {
                if (!finish(lineHadLineFeed ? PieceEnd::RestAfterLineFeed : PieceEnd::WholeLine))
                    return;
                lineHadLineFeed = false;
                afterCarriageReturn = true;
            } else if (c == QLatin1Char('\n')) {
                if (!finish(PieceEnd::BeforeLineFeed))
                    return;
                lineHadLineFeed = true;
            } else {
                piece.append(c);
            }
        }
    }
    if (!piece.isEmpty())
        finish(lineHadLineFeed ? PieceEnd::RestAfterLineFeed : PieceEnd::WholeLine);
}

} // namespace quillfen
