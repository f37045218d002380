#include "cli.h"

#include "commandline.h"
#include "generatecommand.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillfen {

namespace {

// The help and the version count as shown only once they reached the output.
int printToStandardOutput(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "quillfen: could not write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int runCommandLine(const QStringList &arguments, const Locations &locations)
{
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
        return printToStandardOutput(usageText(parsed.command));
    case ParsedCommandLine::Action::Version:
        return printToStandardOutput(QStringLiteral("quillfen %1\n").arg(QCoreApplication::applicationVersion()));
    case ParsedCommandLine::Action::Fail:
        std::fprintf(stderr, "quillfen: %s\n%s", parsed.error.toLocal8Bit().constData(),
                     usageText(parsed.command).toLocal8Bit().constData());
        return 2;
    case ParsedCommandLine::Action::Run:
        break;
    }
    switch (parsed.command) {
    case Command::Generate:
        return runGenerate(parsed.generate, locations.databaseFile,
                           QDir(locations.programFolder).filePath(QStringLiteral("names.db")));
    case Command::List:
        return runList(parsed.list, locations.databaseFile);
    case Command::Import:
        return runImport(parsed.import, locations.databaseFile);
    case Command::None:
        break;
    }
    return 2;
}

} // namespace quillfen
