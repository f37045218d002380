#include "cli/commandline.h"
#include "cli/generatecommand.h"
#include "namestore/nameimport.h"
#include "export/output.h"

#include <cstdio>

namespace quillfen {

namespace {

QString counted(qint64 n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

int runImport(const ImportRequest &request, const QString &databaseFile)
{
    bool allWell = true;
    auto importAll = [&](const QList<QByteArray> &files, ImportKind kind) {
        for (const QByteArray &file : files) {
            const InputPath input = InputPath::fromArgument(file);
            const QString path = input.shown();
            bool failed = false;
            const ImportReport report =
                importNameFile(databaseFile, input, kind, NameSource::User, [&](int, const QString &description) {
                    failed = true;
                    print(stderr, QStringLiteral("quillfen: %1: %2").arg(path, description));
                });
            if (!report.found) {
                print(stderr, QStringLiteral("quillfen: %1: File not found").arg(path));
                allWell = false;
                continue;
            }
            allWell = allWell && !failed;
            const bool first = kind == ImportKind::FirstNames;
            QStringList parts{first ? counted(report.stored, "first name stored", "first names stored")
                                    : counted(report.stored, "last name stored", "last names stored")};
            if (report.stopped)
                parts.last() += QStringLiteral(" before the failure");
            if (report.refused)
                parts << counted(report.refused, "name refused", "names refused");
            if (report.read) {
                parts << counted(report.blankLines, "blank line skipped", "blank lines skipped")
                      << counted(report.apostropheLines, "apostrophe-only line skipped",
                                 "apostrophe-only lines skipped")
                      << counted(report.cut, "name cut to 50 characters", "names cut to 50 characters")
                      << QStringLiteral("encoding %1").arg(report.encoding);
            }
            try {
                writeStandardOutput(
                    QStringLiteral("%1: %2\n").arg(path, parts.join(QStringLiteral(", "))).toUtf8().toStdString());
            } catch (const Failure &failure) {
                // The names are stored; only the report was lost.
                print(stderr, QStringLiteral("quillfen: %1").arg(failure.description()));
                allWell = false;
            }
        }
    };
    importAll(request.firstFiles, ImportKind::FirstNames);
    importAll(request.lastFiles, ImportKind::LastNames);
    return allWell ? 0 : 1;
}

} // namespace quillfen
