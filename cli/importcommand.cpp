/*
 * Imports user name lists into the database, either from the first-name and last-name files named
 * on the command line or from a locale collection's lists, and reports each import. runImport
 * takes the locale path whenever a locale is given. On that path, importLocale reads the
 * collection, flattens each wanted part into one name a line in a memory buffer, and feeds that
 * buffer to importNames as if it were a file. Each import ends in one report line on standard
 * output, while problems found during it go to standard error as they arrive. The exit code is 0
 * only when every import and its report went well, 2 for an unknown locale, and 1 otherwise.
 */
#include "cli/commandline.h"
#include "cli/generatecommand.h"
#include "namestore/localestore.h"
#include "namestore/nameimport.h"
#include "export/output.h"

#include <QBuffer>

#include <cstdio>
#include <set>
#include <string_view>

namespace quillfen {

namespace {

// Pairs the number with the word form that agrees with it: counted(1, "name refused", "names
// refused") gives "1 name refused", and counted(3, ...) gives "3 names refused". Zero takes the
// plural form.
QString counted(qint64 n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// Writes the text in the local 8-bit encoding, adds a newline and flushes at once, so a message on
// standard error is not held back behind later output.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// The report line of one import on standard output; false when it could not
// be written.
bool report(const QString &path, const ImportReport &report, ImportKind kind)
{
    // The parts are joined with commas after the path, for example "first.txt: 120 first names
    // stored, 2 names refused, 0 blank lines skipped, ...". The stored count always comes first.
    const bool first = kind == ImportKind::FirstNames;
    QStringList parts{first ? counted(report.stored, "first name stored", "first names stored")
                            : counted(report.stored, "last name stored", "last names stored")};
    // A stopped import stored only part of its input, so its count is marked as what came before
    // the failure.
    if (report.stopped)
        parts.last() += QStringLiteral(" before the failure");
    // Refusals appear only when there were some; the reading counts below appear only when
    // report.read is set.
    if (report.refused)
        parts << counted(report.refused, "name refused", "names refused");
    if (report.read) {
        parts << counted(report.blankLines, "blank line skipped", "blank lines skipped")
              << counted(report.apostropheLines, "apostrophe-only line skipped", "apostrophe-only lines skipped")
              << counted(report.cut, "name cut to 50 characters", "names cut to 50 characters")
              << QStringLiteral("encoding %1").arg(report.encoding);
    }
    try {
        writeStandardOutput(
            QStringLiteral("%1: %2\n").arg(path, parts.join(QStringLiteral(", "))).toUtf8().toStdString());
    } catch (const Failure &failure) {
        // The names are stored; only the report was lost.
        print(stderr, QStringLiteral("quillfen: %1").arg(failure.description()));
        // Returning false here makes the exit code 1 even though the names themselves were stored.
        return false;
    }
    return true;
}

// A locale's first or last names, every sex's list, each name once, one a
// line: the user list has no sexes, and a name listed for both would weigh
// twice.
QByteArray localeNames(const LocaleCollection &locale, LocalePart part)
{
    QByteArray lines;
    // The set holds views into the collection's lists, which stay valid for as long as locale
    // does. Output follows the order in which names are first met across the sexes' lists.
    std::set<std::string_view> seen;
    for (const PackedNames &list : locale.lists[size_t(part)]) {
        for (std::int32_t i = 0; i < list.size(); ++i) {
            const std::string_view name = list.at(i);
            // insert's second member is true only the first time a name is seen, so repeats in
            // later lists are dropped without changing the order.
            if (seen.insert(name).second)
                lines.append(name.data(), qsizetype(name.size())).append('\n');
        }
    }
    return lines;
}

// The collection is read from localeDatabase, but the names are stored into databaseFile.
int importLocale(const ImportRequest &request, const QString &databaseFile, const QString &localeDatabase)
{
    LocaleCollection locale;
    try {
        locale = readLocaleCollection(localeDatabase, request.locale);
    } catch (const UnknownLocale &unknown) {
        print(stderr, QStringLiteral("quillfen: %1").arg(unknown.description()));
        return 2;
    } catch (const Failure &failure) {
        print(stderr, QStringLiteral("quillfen: %1").arg(failure.description()));
        return 1;
    }
    bool allWell = true;
    for (const ImportKind kind : {ImportKind::FirstNames, ImportKind::LastNames}) {
        const bool first = kind == ImportKind::FirstNames;
        // LastOnly imports only last names and FirstOnly only first names; any other part imports
        // both kinds.
        if (request.part == (first ? NamePart::LastOnly : NamePart::FirstOnly))
            continue;
        QByteArray names = localeNames(locale, first ? LocalePart::First : LocalePart::Last);
        // QBuffer reads the names array in place, so names must outlive the buffer. Both live
        // until the end of this iteration.
        QBuffer buffer(&names);
        buffer.open(QIODevice::ReadOnly);
        // This text stands in for a file name in every message, for example "locale <code>: ...".
        const QString path = QStringLiteral("locale %1").arg(locale.code);
        bool failed = false;
        const ImportReport stored =
            importNames(databaseFile, buffer, kind, NameSource::User, [&](int, const QString &description) {
                failed = true;
                print(stderr, QStringLiteral("quillfen: %1: %2").arg(path, description));
            });
        // report comes first in the expression, so its line is written even when an earlier import
        // already failed; placed later, && would skip it.
        allWell = report(path, stored, kind) && allWell && !failed;
    }
    return allWell ? 0 : 1;
}

} // namespace

// A locale request imports only from the collection, and any files named with it are not read. An
// empty localeDatabase means the collection is read from the names database itself.
int runImport(const ImportRequest &request, const QString &databaseFile, const QString &localeDatabase)
{
    if (!request.locale.isEmpty())
        return importLocale(request, databaseFile, localeDatabase.isEmpty() ? databaseFile : localeDatabase);
    bool allWell = true;
    // Files are imported one at a time in the order given, first names before last names. A
    // failure in one file does not stop the rest.
    auto importAll = [&](const QList<QByteArray> &files, ImportKind kind) {
        for (const QByteArray &file : files) {
            const InputPath input = InputPath::fromArgument(file);
            const QString path = input.shown();
            bool failed = false;
            const ImportReport stored =
                importNameFile(databaseFile, input, kind, NameSource::User, [&](int, const QString &description) {
                    failed = true;
                    print(stderr, QStringLiteral("quillfen: %1: %2").arg(path, description));
                });
            // A missing file gets the message but no report line, and it makes the exit code 1.
            if (!stored.found) {
                print(stderr, QStringLiteral("quillfen: %1: File not found").arg(path));
                allWell = false;
                continue;
            }
            allWell = report(path, stored, kind) && allWell && !failed;
        }
    };
    importAll(request.firstFiles, ImportKind::FirstNames);
    importAll(request.lastFiles, ImportKind::LastNames);
    return allWell ? 0 : 1;
}

} // namespace quillfen
