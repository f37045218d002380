#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

namespace quillfen {

// First letter of every word upper case, every other letter lower case.
// Words begin only after space, tab, CR, LF, VT, FF and NUL: mary-ann gives
// Mary-ann, o'neil gives O'neil.
QString ProperCase(QStringView text);
void appendProperCase(QString &out, QStringView text);

// The same written at out, which has room for twice the text's length (a
// character may become one outside the BMP); returns the end. No more is
// written than the text's length in UTF-8.
char16_t *writeProperCase(char16_t *out, QStringView text);
// The same for ASCII text, a character for each byte.
char16_t *writeAsciiProperCase(char16_t *out, std::string_view ascii);

} // namespace quillfen
