/*
 * Lists the locales in the locale database as a text table on standard output. Each row gives the
 * code, the language and country in English, the size of each name list, and whether surnames
 * follow the sex. All rows are built first, including the header. Column widths are then measured
 * over every row, and each line is padded to them.
 */
#include "cli/generatecommand.h"
#include "cli/generaterun.h"
#include "export/output.h"
#include "namestore/localestore.h"
#include "platform/failure.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace quillfen {

namespace {

// English names from Qt's locale data; the collection's own title where Qt
// does not know the language (Esperanto, Maldivian).
QString languageName(const LocaleSummary &row)
{
    // Qt's English name is used where Qt knows the code. Otherwise the title up to its first " ("
    // is used, so a title "X (Y)" gives "X".
    const QLocale::Language language = QLocale::codeToLanguage(row.language);
    QString name = language == QLocale::AnyLanguage || language == QLocale::C
                       ? row.title.section(QStringLiteral(" ("), 0, 0)
                       : QLocale::languageToString(language);
    // The variant goes in parentheses after the language.
    if (!row.variant.isEmpty())
        name += QStringLiteral(" (%1)").arg(row.variant);
    return name;
}

QString countryName(const LocaleSummary &row)
{
    // A dash marks a locale without a country, and a code Qt does not know is shown as it stands.
    if (row.country.isEmpty())
        return QStringLiteral("-");
    const QLocale::Territory territory = QLocale::codeToTerritory(row.country);
    return territory == QLocale::AnyTerritory ? row.country : QLocale::territoryToString(territory);
}

} // namespace

int runLocales(const QString &localeDatabase)
{
    std::vector<LocaleSummary> rows;
    try {
        rows = readLocaleSummaries(localeDatabase);
    } catch (const Failure &failure) {
        printError(failure.description());
        return 1;
    }
    QList<QStringList> table{{QStringLiteral("code"), QStringLiteral("language"), QStringLiteral("country"),
                              QStringLiteral("first"), QStringLiteral("last"), QStringLiteral("middle"),
                              QStringLiteral("gendered surnames")}};
    for (const LocaleSummary &row : rows)
        table.append({row.code, languageName(row), countryName(row), QString::number(row.firstNames),
                      QString::number(row.lastNames), QString::number(row.middleNames),
                      row.genderedSurnames ? QStringLiteral("yes") : QStringLiteral("no")});
    // Texts left, counts right; the last column is not padded.
    const qsizetype columns = table.first().size();
    std::vector<qsizetype> widths(size_t(columns), 0);
    for (const QStringList &line : table)
        for (qsizetype c = 0; c < columns; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], line[c].size());
    QString out;
    for (const QStringList &line : table) {
        for (qsizetype c = 0; c < columns; ++c) {
            // Columns 3 to 5 hold the first, last and middle counts.
            const bool count = c >= 3 && c <= 5;
            if (c > 0)
                out += QStringLiteral("  ");
            // Leaving the last column unpadded means lines end without trailing spaces.
            if (c == columns - 1)
                out += line[c];
            else
                out += count ? line[c].rightJustified(widths[size_t(c)]) : line[c].leftJustified(widths[size_t(c)]);
        }
        out += QLatin1Char('\n');
    }
    try {
        // The whole table is written in one piece as UTF-8.
        writeStandardOutput(out.toUtf8().toStdString());
    } catch (const Failure &failure) {
        printError(failure.description());
        return 1;
    }
    return 0;
}

} // namespace quillfen
