#pragma once

#include "generator/nameresults.h"

#include <QStringList>

#include <memory>

namespace quillfen {

// Results that show exactly these rows, spaces and letter case as given:
// each row is an entry of one pool, taken as drawn and shown as a first name
// alone, so "", " " and "a b c" stay what they are.
inline NameResults resultsShowing(const QStringList &rows)
{
    auto firsts = std::make_shared<DrawPool>();
    for (const QString &row : rows) {
        const QByteArray utf8 = row.toUtf8();
        firsts->addDrawn(std::string_view(utf8.constData(), size_t(utf8.size())));
    }
    NameResults results;
    results.start(std::move(firsts), std::make_shared<DrawPool>(), NamePart::FirstOnly);
    results.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        results.appendDrawn(std::int32_t(i), NameResults::kNone);
    return results;
}

} // namespace quillfen
