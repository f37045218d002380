/*
 * Shortens a product name into a title by dropping trailing words, at least one, until at most 40
 * characters remain.
 */
#include "apptitle.h"

namespace quillfen {

QString ApplicationTitle(const QString &productName)
{
    constexpr qsizetype kLimit = 40;
    QString title = productName;
    do {
        const qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
        if (blank < 0)
            return title.left(kLimit);
        title.truncate(blank);
    } while (title.size() > kLimit);
    return title;
}

} // namespace quillfen
