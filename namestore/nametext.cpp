#include "namestore/nametext.h"

#include <QVarLengthArray>

#include <algorithm>

#include <unicode/uchar.h>

namespace quillfen {

namespace {

constexpr bool separatesWords(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\0';
}

// One ASCII character, as a byte or as UTF-16; wordStart tells whether a
// word begins at it and is updated for the next. The one ASCII loop body:
// every fast path goes through it.
template <typename Char> inline Char asciiProperCase(Char c, bool &wordStart)
{
    if (separatesWords(char16_t(c))) {
        wordStart = true;
        return c;
    }
    const bool first = wordStart;
    wordStart = false;
    if (first && c >= 'a' && c <= 'z')
        return Char(c - 32);
    if (!first && c >= 'A' && c <= 'Z')
        return Char(c + 32);
    return c;
}

bool isAscii(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

QStringView cutName(QStringView name)
{
    if (name.size() <= kNameLength)
        return name;
    qsizetype units = 0;
    for (qsizetype characters = 0; units < name.size() && characters < kNameLength; ++characters) {
        const bool pair =
            name.at(units).isHighSurrogate() && units + 1 < name.size() && name.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return name.left(units);
}

QString cutName(const QString &name)
{
    return name.left(cutName(QStringView(name)).size());
}

char16_t *writeProperCase(char16_t *out, QStringView text)
{
    bool wordStart = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            *out++ = asciiProperCase(c, wordStart);
            continue;
        }
        // Outside ASCII: the simple Unicode case mapping, by code point. Qt's
        // own leaves İ as it is (its full lower case is two characters);
        // the simple mapping gives i, so ŞİMŞEK becomes Şimşek.
        char32_t ucs4 = c;
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            units = 2;
        }
        const char32_t mapped = char32_t(wordStart ? u_toupper(UChar32(ucs4)) : u_tolower(UChar32(ucs4)));
        if (QChar::requiresSurrogates(mapped)) {
            *out++ = QChar::highSurrogate(mapped);
            *out++ = QChar::lowSurrogate(mapped);
        } else {
            *out++ = char16_t(mapped);
        }
        i += units - 1;
        wordStart = false;
    }
    return out;
}

char16_t *writeAsciiProperCase(char16_t *out, std::string_view ascii)
{
    bool wordStart = true;
    for (const char c : ascii)
        *out++ = asciiProperCase(char16_t(c), wordStart);
    return out;
}

void appendProperCase(QString &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + 2 * text.size());
    auto *begin = reinterpret_cast<char16_t *>(out.data());
    out.resize(writeProperCase(begin + start, text) - begin);
}

QString ProperCase(QStringView text)
{
    QVarLengthArray<char16_t, 256> cased(2 * text.size());
    const char16_t *end = writeProperCase(cased.data(), text);
    return QString(reinterpret_cast<const QChar *>(cased.data()), end - cased.data());
}

QString RemoveSpaces(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char(' '))
            result.append(c);
    }
    return result;
}

QByteArray drawnText(QStringView shown)
{
    return ProperCase(RemoveSpaces(shown)).toUtf8();
}

void appendDrawnText(std::string &out, std::string_view stored)
{
    const size_t start = out.size();
    // One word of ASCII letters, as nearly every stored name is: its first
    // letter upper case, the others lower.
    bool letters = !stored.empty();
    for (const char c : stored)
        letters &= unsigned((c | 0x20) - 'a') < 26u;
    if (letters) {
        out.append(stored);
        char *const word = out.data() + start;
        word[0] = char(word[0] & ~0x20);
        for (size_t i = 1; i < stored.size(); ++i)
            word[i] = char(word[i] | 0x20);
        return;
    }
    if (!isAscii(stored)) {
        const QByteArray drawn = drawnText(ProperCase(QString::fromUtf8(stored.data(), qsizetype(stored.size()))));
        out.append(drawn.constData(), size_t(drawn.size()));
        return;
    }
    // ASCII: proper case and space removal in one pass. A removed space
    // starts no word, as proper case after the removal sees none; the other
    // separators stay and still start words.
    out.resize(start + stored.size());
    char *const begin = out.data() + start;
    char *end = begin;
    bool wordStart = true;
    for (const char c : stored) {
        if (c != ' ')
            *end++ = asciiProperCase(c, wordStart);
    }
    out.resize(start + size_t(end - begin));
}

} // namespace quillfen
