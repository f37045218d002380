#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// The rules for the text of a name, from the file to the list and from the
// list to a draw. Every caller uses these; the ASCII fast paths here give
// the same text as the general ones.

namespace quillfen {

inline constexpr qsizetype kNameLength = 50;

// The first 50 characters of a name; a character outside the BMP is never cut
// in half.
QString cutName(const QString &name);
QStringView cutName(QStringView name);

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

// Deletes every U+0020; tabs and other white space stay.
QString RemoveSpaces(QStringView text);

// A name as it is drawn, in UTF-8: from the text a list panel shows, the
// proper case of it without its spaces.
QByteArray drawnText(QStringView shown);
// The same from a name as the database holds it (UTF-8), shown first as the
// panel shows it; appended to out. ASCII needs no detour through UTF-16.
void appendDrawnText(std::string &out, std::string_view stored);

} // namespace quillfen
