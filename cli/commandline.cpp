#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <limits>

namespace quillfen {

namespace {

const QString kProgram = QStringLiteral("quillfen");

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// "--first a.txt b.txt" names several files: every argument after the option
// up to the next one that starts with "-" becomes "--first=FILE".
QStringList expandFileLists(const QStringList &arguments, QString &error)
{
    QStringList expanded;
    QString list;
    bool listHasFile = false;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && (argument == QLatin1String("--first") || argument == QLatin1String("--last"))) {
            if (!list.isEmpty() && !listHasFile)
                error = QStringLiteral("Missing value after '%1'.").arg(list);
            list = argument;
            listHasFile = false;
            continue;
        }
        if (argument == QLatin1String("--") && !optionsEnded) {
            optionsEnded = true;
            if (!list.isEmpty())
                continue;
        }
        if (!list.isEmpty() && (optionsEnded || !argument.startsWith(QLatin1Char('-')))) {
            expanded << list + QLatin1Char('=') + argument;
            listHasFile = true;
            continue;
        }
        if (!list.isEmpty() && !listHasFile)
            error = QStringLiteral("Missing value after '%1'.").arg(list);
        list.clear();
        expanded << argument;
    }
    if (!list.isEmpty() && !listHasFile)
        error = QStringLiteral("Missing value after '%1'.").arg(list);
    return expanded;
}

template <typename T>
bool choose(const QString &option, const QString &value, std::initializer_list<std::pair<const char *, T>> choices,
            T &out, QString &error)
{
    QStringList names;
    for (const auto &[name, choice] : choices) {
        if (value == QLatin1String(name)) {
            out = choice;
            return true;
        }
        names << QLatin1String(name);
    }
    error = QStringLiteral("--%1 must be %2, not '%3'.").arg(option, names.join(QLatin1Char('|')), value);
    return false;
}

bool readSourceAndGender(const QCommandLineParser &parser, NameSource &source, Gender &gender, QString &error)
{
    if (parser.isSet(s("source"))
        && !choose<NameSource>(s("source"), parser.value(s("source")),
                               {{"builtin", NameSource::BuiltIn}, {"user", NameSource::User}}, source, error))
        return false;
    if (parser.isSet(s("gender"))) {
        if (!choose<Gender>(s("gender"), parser.value(s("gender")),
                            {{"both", Gender::Both}, {"male", Gender::Male}, {"female", Gender::Female}}, gender, error))
            return false;
        if (source == NameSource::User) {
            error = s("--gender applies to the built-in list only; the user list has no genders.");
            return false;
        }
    }
    return true;
}

// Parses the options of one command. False when the caller is done: the
// options were wrong (result.error says how) or help was asked for.
enum class FileLists { Plain, Expanded };
bool parseCommand(QCommandLineParser &parser, const QStringList &arguments, ParsedCommandLine &result,
                  FileLists files)
{
    QString &error = result.error;
    const QStringList expanded = files == FileLists::Expanded ? expandFileLists(arguments, error) : arguments;
    if (!error.isEmpty())
        return false;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOption(QCommandLineOption(QStringList{s("h"), s("help")}));
    if (!parser.parse(expanded)) {
        error = parser.errorText();
        return false;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        error = QStringLiteral("Unexpected argument '%1'.").arg(positional.at(1));
        return false;
    }
    if (parser.isSet(s("help"))) {
        result.action = ParsedCommandLine::Action::Help;
        return false;
    }
    return true;
}

void parseGenerate(const QStringList &arguments, ParsedCommandLine &result)
{
    QCommandLineParser parser;
    parser.addOptions({
        QCommandLineOption({s("n"), s("count")}, QString(), s("N")),
        QCommandLineOption(s("part"), QString(), s("PART")),
        QCommandLineOption(s("gender"), QString(), s("GENDER")),
        QCommandLineOption(s("source"), QString(), s("SOURCE")),
        QCommandLineOption(s("first"), QString(), s("FILE")),
        QCommandLineOption(s("last"), QString(), s("FILE")),
        QCommandLineOption(s("seed"), QString(), s("N")),
        QCommandLineOption(s("unique")),
        QCommandLineOption(s("weighted")),
        QCommandLineOption(s("middle"), QString(), s("MIDDLE")),
        QCommandLineOption(s("format"), QString(), s("FORMAT")),
        QCommandLineOption(s("crlf")),
        QCommandLineOption(s("cells"), QString(), s("CELLS")),
        QCommandLineOption({s("o"), s("output")}, QString(), s("FILE")),
        QCommandLineOption(s("stats")),
    });
    if (!parseCommand(parser, arguments, result, FileLists::Expanded))
        return;
    QString &error = result.error;
    GenerateRequest &request = result.generate;
    if (parser.isSet(s("count"))) {
        const QString text = parser.value(s("count"));
        bool ok = !text.isEmpty() && !text.startsWith(QLatin1Char('+'));
        const qlonglong count = ok ? text.toLongLong(&ok, 10) : 0;
        if (!ok || count < 0 || count > std::numeric_limits<qint32>::max()) {
            error = QStringLiteral("--count must be a whole number from 0 to 2147483647, not '%1'.").arg(text);
            return;
        }
        request.count = qint32(count);
    }
    if (parser.isSet(s("part"))
        && !choose<NamePart>(s("part"), parser.value(s("part")),
                             {{"full", NamePart::FirstAndLast}, {"first", NamePart::FirstOnly}, {"last", NamePart::LastOnly}},
                             request.part, error))
        return;
    if (!readSourceAndGender(parser, request.source, request.gender, error))
        return;
    request.firstFiles = parser.values(s("first"));
    request.lastFiles = parser.values(s("last"));
    if (request.firstFiles.contains(QString()) || request.lastFiles.contains(QString())) {
        error = s("--first and --last need file names, not empty ones.");
        return;
    }
    if (parser.isSet(s("seed"))) {
        const QString text = parser.value(s("seed"));
        bool ok = !text.isEmpty() && text.at(0).isDigit();
        const qulonglong seed = ok ? text.toULongLong(&ok, 10) : 0;
        if (!ok) {
            error = QStringLiteral("--seed must be a whole number from 0 to 18446744073709551615, not '%1'.").arg(text);
            return;
        }
        request.seed = seed;
    }
    request.unique = parser.isSet(s("unique"));
    request.weighted = parser.isSet(s("weighted"));
    if (request.weighted
        && (request.source == NameSource::User || !request.firstFiles.isEmpty() || !request.lastFiles.isEmpty())) {
        error = s("--weighted weighs the built-in lists by the Census; user lists and name files are drawn as they are "
                  "(a name listed twice already counts twice).");
        return;
    }
    if (parser.isSet(s("middle"))
        && !choose<MiddleName>(s("middle"), parser.value(s("middle")),
                               {{"none", MiddleName::None}, {"initial", MiddleName::Initial}, {"name", MiddleName::Name}},
                               request.middle, error))
        return;
    if (parser.isSet(s("format"))
        && !choose<OutputFormat>(s("format"), parser.value(s("format")),
                                 {{"txt", OutputFormat::Text}, {"csv", OutputFormat::Csv}, {"xlsx", OutputFormat::Workbook}},
                                 request.format, error))
        return;
    request.crlf = parser.isSet(s("crlf"));
    if (request.crlf && request.format != OutputFormat::Text) {
        error = s("--crlf applies to --format txt only (csv always ends its lines with CR LF).");
        return;
    }
    if (parser.isSet(s("cells"))) {
        if (!choose<int>(s("cells"), parser.value(s("cells")), {{"1", 1}, {"2", 2}}, request.cells, error))
            return;
        if (request.format != OutputFormat::Workbook) {
            error = s("--cells applies to --format xlsx only.");
            return;
        }
    }
    request.output = parser.value(s("output"));
    if (request.output == QLatin1String("-"))
        request.output.clear();
    if (request.format == OutputFormat::Workbook && request.output.isEmpty()) {
        error = s("--format xlsx needs an output file: -o FILE.");
        return;
    }
    request.stats = parser.isSet(s("stats"));
    result.action = ParsedCommandLine::Action::Run;
}

void parseImport(const QStringList &arguments, ParsedCommandLine &result)
{
    QCommandLineParser parser;
    parser.addOptions({
        QCommandLineOption(s("first"), QString(), s("FILE")),
        QCommandLineOption(s("last"), QString(), s("FILE")),
    });
    if (!parseCommand(parser, arguments, result, FileLists::Expanded))
        return;
    QString &error = result.error;
    result.import.firstFiles = parser.values(s("first"));
    result.import.lastFiles = parser.values(s("last"));
    if (result.import.firstFiles.isEmpty() && result.import.lastFiles.isEmpty()) {
        error = s("import needs files: --first FILE... or --last FILE...");
        return;
    }
    if (result.import.firstFiles.contains(QString()) || result.import.lastFiles.contains(QString())) {
        error = s("--first and --last need file names, not empty ones.");
        return;
    }
    result.action = ParsedCommandLine::Action::Run;
}

void parseList(const QStringList &arguments, ParsedCommandLine &result)
{
    QCommandLineParser parser;
    parser.addOptions({
        QCommandLineOption(s("first")),
        QCommandLineOption(s("last")),
        QCommandLineOption(s("gender"), QString(), s("GENDER")),
        QCommandLineOption(s("source"), QString(), s("SOURCE")),
    });
    if (!parseCommand(parser, arguments, result, FileLists::Plain))
        return;
    QString &error = result.error;
    if (parser.isSet(s("first")) == parser.isSet(s("last"))) {
        error = s("list needs one of --first and --last.");
        return;
    }
    result.list.kind = parser.isSet(s("first")) ? ImportKind::FirstNames : ImportKind::LastNames;
    if (!readSourceAndGender(parser, result.list.source, result.list.gender, error))
        return;
    result.action = ParsedCommandLine::Action::Run;
}

ParsedCommandLine parseArguments(const QStringList &arguments)
{
    ParsedCommandLine result;
    QCommandLineParser top;
    top.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{s("h"), s("help")});
    const QCommandLineOption version(s("version"));
    top.addOptions({help, version});
    const QStringList program = arguments.isEmpty() ? QStringList{kProgram} : arguments;
    if (!top.parse(program)) {
        result.error = top.errorText();
        return result;
    }
    const QStringList positional = top.positionalArguments();
    if (positional.isEmpty()) {
        result.action = top.isSet(version) && !top.isSet(help) ? ParsedCommandLine::Action::Version
                                                                : ParsedCommandLine::Action::Help;
        return result;
    }
    const QString name = positional.first();
    if (name == QLatin1String("generate"))
        result.command = Command::Generate;
    else if (name == QLatin1String("list"))
        result.command = Command::List;
    else if (name == QLatin1String("import"))
        result.command = Command::Import;
    else if (name == QLatin1String("help")) {
        result.action = ParsedCommandLine::Action::Help;
        return result;
    } else {
        result.error = QStringLiteral("Unknown command '%1'.").arg(name);
        return result;
    }
    if (top.isSet(help)) {
        result.action = ParsedCommandLine::Action::Help;
        return result;
    }
    if (top.isSet(version)) {
        result.error = s("--version takes no command.");
        return result;
    }
    // The command's own parser sees the command as its one positional argument.
    const qsizetype at = program.indexOf(name, 1);
    const QStringList rest = QStringList{program.first()} + program.mid(at);
    switch (result.command) {
    case Command::Generate:
        parseGenerate(rest, result);
        break;
    case Command::List:
        parseList(rest, result);
        break;
    case Command::Import:
        parseImport(rest, result);
        break;
    case Command::None:
        break;
    }
    return result;
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    ParsedCommandLine result = parseArguments(arguments);
    // The refusal quotes what was typed; control characters in it would break
    // the one line (or the terminal), so they are shown escaped.
    QString line;
    for (const QChar c : std::as_const(result.error)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            line += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            line += c;
    }
    result.error = line;
    return result;
}

QString usageText(Command command)
{
    switch (command) {
    case Command::Generate:
        return s("Usage: quillfen generate [options]\n"
                 "Writes random names, drawn as the window draws them.\n"
                 "\n"
                 "  -n, --count N          how many names, 0 to 2147483647 (default 100)\n"
                 "  --part full|first|last first and last name, or one part (default full)\n"
                 "  --source builtin|user  the built-in list or your user list (default builtin)\n"
                 "  --gender both|male|female  first names of the built-in list (default both)\n"
                 "  --first FILE...        draw first names from name files instead (nothing is stored)\n"
                 "  --last FILE...         draw last names from name files instead\n"
                 "  --seed N               the same seed, lists and options give the same names\n"
                 "  --unique               no name twice; refused when the lists cannot make enough\n"
                 "  --weighted             built-in names as common as the Census found them\n"
                 "  --middle none|initial|name  a middle name from the first names, or its initial (default none)\n"
                 "  --format txt|csv|xlsx  one name a line, CSV with a header, or a workbook (default txt)\n"
                 "  --crlf                 txt lines end in CR LF, as in results.txt\n"
                 "  --cells 1|2            xlsx: the whole name in column A, or first and last in A and B\n"
                 "  -o, --output FILE      where to write (default standard output; xlsx needs a file)\n"
                 "  --stats                counts, seed, list sizes and fingerprints on standard error\n"
                 "  -h, --help             this help\n");
    case Command::List:
        return s("Usage: quillfen list --first|--last [--source builtin|user] [--gender both|male|female]\n"
                 "Prints a list of names.db as the window's panel shows it.\n");
    case Command::Import:
        return s("Usage: quillfen import [--first FILE...] [--last FILE...]\n"
                 "Stores the names of name files in the user list of names.db, as \"Load First Names From File\"\n"
                 "and \"Load Last Names From File\" do, and reports on each file.\n");
    case Command::None:
        break;
    }
    return s("Usage: quillfen                     open the window\n"
             "       quillfen generate [options]  write random names (quillfen generate --help)\n"
             "       quillfen import [--first FILE...] [--last FILE...]  store names in the user list\n"
             "       quillfen list --first|--last [--source builtin|user] [--gender both|male|female]\n"
             "       quillfen --help | --version\n");
}

} // namespace quillfen
