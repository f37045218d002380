#pragma once

#include <QString>
#include <QStringView>

namespace quillfen {

// First letter of every word upper case, every other letter lower case.
// Words begin only after space, tab, CR, LF, VT, FF and NUL: mary-ann gives
// Mary-ann, o'neil gives O'neil.
QString ProperCase(QStringView text);
void appendProperCase(QString &out, QStringView text);

} // namespace quillfen
