#include "propercase.h"

#include <QVarLengthArray>

#include <unicode/uchar.h>

namespace quillfen {

namespace {

constexpr bool separatesWords(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\0';
}

// One ASCII character; wordStart tells whether a word begins at it and is
// updated for the next.
inline char16_t asciiProperCase(char16_t c, bool &wordStart)
{
    if (separatesWords(c)) {
        wordStart = true;
        return c;
    }
    const bool first = wordStart;
    wordStart = false;
    if (first && c >= u'a' && c <= u'z')
        return c - 32;
    if (!first && c >= u'A' && c <= u'Z')
        return c + 32;
    return c;
}

} // namespace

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

} // namespace quillfen
