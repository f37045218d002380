#include "propercase.h"

#include <unicode/uchar.h>

namespace quillfen {

namespace {

constexpr bool separatesWords(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\0';
}

} // namespace

void appendProperCase(QString &out, QStringView text)
{
    bool wordStart = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            if (separatesWords(c)) {
                out.append(QChar(c));
                wordStart = true;
                continue;
            }
            char16_t mapped = c;
            if (wordStart && c >= u'a' && c <= u'z')
                mapped = c - 32;
            else if (!wordStart && c >= u'A' && c <= u'Z')
                mapped = c + 32;
            out.append(QChar(mapped));
            wordStart = false;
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
            out.append(QChar(QChar::highSurrogate(mapped)));
            out.append(QChar(QChar::lowSurrogate(mapped)));
        } else {
            out.append(QChar(char16_t(mapped)));
        }
        i += units - 1;
        wordStart = false;
    }
}

QString ProperCase(QStringView text)
{
    QString out;
    out.reserve(text.size());
    appendProperCase(out, text);
    return out;
}

} // namespace quillfen
