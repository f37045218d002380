/*
 * Turns the process arguments into one headless command run and its exit status. The arguments are
 * parsed once. Help and version text go to standard output, and a usage error goes to standard
 * error with the usage text. Otherwise the parsed request goes to the command's runner, along with
 * the database file and the names.db path in the program folder taken from the locations.
 */
#include "cli/cli.h"

#include "cli/commandline.h"
#include "cli/generatecommand.h"
#include "export/output.h"
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace quillfen {

int runCommandLine(const QList<QByteArray> &arguments, const Locations &locations)
{
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
    case ParsedCommandLine::Action::Version:
        // A failed write of the help or version text is reported on standard error and gives
        // status 1 rather than escaping.
        try {
            writeStandardOutput((parsed.action == ParsedCommandLine::Action::Help
                                     ? usageText(parsed.command)
                                     : QStringLiteral("quillfen %1\n").arg(QCoreApplication::applicationVersion()))
                                    .toUtf8()
                                    .toStdString());
        } catch (const Failure &failure) {
            std::fprintf(stderr, "quillfen: %s\n", failure.what());
            return 1;
        }
        return 0;
    case ParsedCommandLine::Action::Fail:
        // The error comes first on its own line, then the usage text of the command named, or the
        // general usage when no command was recognized.
        std::fprintf(stderr, "quillfen: %s\n%s", parsed.error.toLocal8Bit().constData(),
                     usageText(parsed.command).toLocal8Bit().constData());
        return 2;
    case ParsedCommandLine::Action::Run:
        break;
    }
    switch (parsed.command) {
    case Command::Generate:
        // Generate and import get both the user database file and names.db in the program folder,
        // locales gets only names.db, and list gets only the database file.
        return runGenerate(parsed.generate, locations.databaseFile,
                           QDir(locations.programFolder).filePath(QStringLiteral("names.db")));
    case Command::List:
        return runList(parsed.list, locations.databaseFile);
    case Command::Import:
        return runImport(parsed.import, locations.databaseFile,
                         QDir(locations.programFolder).filePath(QStringLiteral("names.db")));
    case Command::Locales:
        return runLocales(QDir(locations.programFolder).filePath(QStringLiteral("names.db")));
    case Command::None:
        break;
    }
    // A Run action with Command::None falls through to status 2, wrong use.
    return 2;
}

} // namespace quillfen
