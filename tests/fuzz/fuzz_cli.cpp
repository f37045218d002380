// The command line's option parsing on any list of arguments: NUL bytes
// separate the arguments, as they arrive from the system.

#include "cli/commandline.h"

#include <QByteArray>
#include <QList>

using namespace quillfen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QByteArray> arguments{QByteArrayLiteral("quillfen")};
    arguments += QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    // Every refusal is one line; help exists for every command.
    if (parsed.action == ParsedCommandLine::Action::Fail
        && (parsed.error.isEmpty() || parsed.error.contains(QLatin1Char('\n'))))
        __builtin_trap();
    if (usageText(parsed.command).isEmpty())
        __builtin_trap();
    if (parsed.action != ParsedCommandLine::Action::Run)
        return 0;
    switch (parsed.command) {
    case Command::Generate: {
        const GenerateRequest &g = parsed.generate;
        if (g.count < 0 || (g.cells != 1 && g.cells != 2) || g.part == NamePart::None
            || (g.format == OutputFormat::Workbook && g.output.isEmpty()) || (g.crlf && g.format != OutputFormat::Text)
            || g.source == NameSource::None || g.firstFiles.contains(QByteArray())
            || g.lastFiles.contains(QByteArray()))
            __builtin_trap();
        break;
    }
    case Command::Import: {
        // Files, or a locale's collection instead of them.
        const ImportRequest &i = parsed.import;
        const bool files = !i.firstFiles.isEmpty() || !i.lastFiles.isEmpty();
        if (files == !i.locale.isEmpty() || i.firstFiles.contains(QByteArray()) || i.lastFiles.contains(QByteArray()))
            __builtin_trap();
        break;
    }
    case Command::List:
        if (parsed.list.source == NameSource::None)
            __builtin_trap();
        break;
    case Command::Locales:
        break;
    case Command::None:
        __builtin_trap();
    }
    return 0;
}
