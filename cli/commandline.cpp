/*
 * Converts raw argument bytes into a ParsedCommandLine. The bytes become text for
 * QCommandLineParser, a top-level parser picks the command and catches --help and --version, and
 * the command's own parser reads its options into the request, checking each value and the
 * combinations between options. File names go back to their original bytes through a surrogate
 * round trip, so names that are not valid UTF-8 survive. Any refusal is left in result.error, and
 * only a parse that passes every check sets the action to Run.
 */
#include "cli/commandline.h"

#include "platform/filesystem.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <limits>

namespace quillfen {

namespace {

// Stands in as the program name when the argument list is empty, because the parser treats the
// first element as the program and skips it.
const QString kProgram = QStringLiteral("quillfen");

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// The arguments go through the parser as text and come back as the bytes
// they were: valid UTF-8 is decoded, and each byte of an invalid sequence
// becomes a lone surrogate U+DC80 to U+DCFF, which no valid UTF-8 gives.
QString argumentText(QByteArrayView bytes)
{
    // Valid input takes the fast path. Otherwise each sequence is tried on its own, so only the
    // bytes that break the decoding are escaped.
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString text;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        // The expected length comes from the lead byte alone: 0xE2 expects three bytes, 0xC3 two.
        // A stray continuation byte from 0x80 to 0xBF counts as one byte and then fails
        // validation.
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The slice is clipped at the end of the input, so a sequence cut short at the tail fails
        // the size check instead of reading past the end.
        const QByteArrayView sequence = bytes.sliced(i, std::min(length, bytes.size() - i));
        if (sequence.size() == length && sequence.isValidUtf8()) {
            text += QString::fromUtf8(sequence);
            i += length;
        } else {
            // Only the lead byte is escaped and decoding retries from the next byte. Example: 0xFF
            // becomes U+DCFF. ASCII never lands here, since a single byte below 0x80 is valid, so
            // escapes stay within U+DC80 to U+DCFF.
            text += QChar(char16_t(0xDC00 + lead));
            ++i;
        }
    }
    return text;
}

// Inverts argumentText. Text between escapes is copied as UTF-8 in runs, and each lone U+DC80 to
// U+DCFF becomes the single byte it stood for, so U+DC9F turns back into 0x9F.
QByteArray argumentBytes(QStringView text)
{
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A low surrogate right after a high surrogate is half of a real character beyond the
        // basic plane, not an escaped byte, so it stays in the run.
        if (c < 0xDC80 || c > 0xDCFF || (i > 0 && text[i - 1].isHighSurrogate()))
            continue;
        bytes += text.sliced(run, i - run).toUtf8();
        bytes += char(c - 0xDC00);
        run = i + 1;
    }
    // The text after the last escape, or all of it when there was none.
    return bytes + text.sliced(run).toUtf8();
}

// Converts each text of a list, keeping order and duplicates, so repeated --first values stay in
// the order given.
QList<QByteArray> argumentBytes(const QStringList &texts)
{
    QList<QByteArray> list;
    for (const QString &text : texts)
        list << argumentBytes(text);
    return list;
}

// What was typed, quoted for a message; a long value is cut, not echoed whole.
QString quoted(const QString &value)
{
    // Cut at 40 UTF-16 units. If the 40th is a high surrogate, the cut moves back to 39 so that a
    // pair is never split into an invalid half.
    constexpr qsizetype kMostShown = 40;
    if (value.size() <= kMostShown)
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    const qsizetype cut = value.at(kMostShown - 1).isHighSurrogate() ? kMostShown - 1 : kMostShown;
    return QLatin1Char('\'') + value.left(cut) + QStringLiteral("...'");
}

// Every number option takes the same form: digits only, no sign, no spaces.
std::optional<quint64> wholeNumber(const QString &text, quint64 most)
{
    // Empty text is refused, and leading zeros are accepted, so "007" reads as 7.
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const quint64 digit = quint64(c.unicode() - u'0');
        // The overflow check runs before the multiply: value * 10 + digit stays within most
        // exactly when value <= (most - digit) / 10. With most 2147483647 and value 214748364,
        // digit 7 passes to give 2147483647, and digit 8 gives (2147483639) / 10 = 214748363, so
        // it is refused.
        if (value > (most - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Qt names an unknown option without its dashes; the message gives it as typed.
QString parseError(const QCommandLineParser &parser, const QStringList &arguments)
{
    // Only "--name" and "--name=value" are searched for. Any other form, such as a letter inside a
    // compacted "-abc", is reported with one dash, so "--colour" shows as '--colour' and an
    // unknown "-x" as '-x'.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return parser.errorText();
    const QString name = unknown.first();
    const QString dashed = QStringLiteral("--") + name;
    const bool typedLong = std::any_of(arguments.begin(), arguments.end(), [&](const QString &argument) {
        return argument == dashed || argument.startsWith(dashed + QLatin1Char('='));
    });
    return QStringLiteral("Unknown option %1.").arg(quoted(typedLong ? dashed : QLatin1Char('-') + name));
}

// A name file list may read standard input once.
bool readsStandardInputOnce(const QList<QByteArray> &first, const QList<QByteArray> &last, QString &error)
{
    // Counts "-" across both lists together, so "--first - --last -" counts 2 and is refused, and
    // so is "--first - -".
    if (first.count("-") + last.count("-") <= 1)
        return true;
    error = s("Standard input ('-') can be read once only, by one of --first and --last.");
    return false;
}

// "--first a.txt b.txt" names several files: every argument after the option
// up to the next one that starts with "-" becomes "--first=FILE".
QStringList expandFileLists(const QStringList &arguments, QString &error)
{
    // The open list option is kept in list; listHasFile tells whether that list has taken a file
    // yet.
    QStringList expanded;
    QString list;
    bool listHasFile = false;
    // Once "--" is seen, later arguments that start with "-" can still be files of an open list.
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && (argument == QLatin1String("--first") || argument == QLatin1String("--last"))) {
            // A list option right after an empty one records the missing-value error but scanning
            // goes on, and a later error replaces this message.
            if (!list.isEmpty() && !listHasFile)
                error = QStringLiteral("Missing value after '%1'.").arg(list);
            list = argument;
            listHasFile = false;
            continue;
        }
        // "--" is dropped when a list is open, so "--first -- -x.txt" gives "--first=-x.txt". With
        // no list open it is passed to Qt, whose parser then also stops reading options.
        if (argument == QLatin1String("--") && !optionsEnded) {
            optionsEnded = true;
            if (!list.isEmpty())
                continue;
        }
        // "-" alone is standard input, a file of the list.
        if (!list.isEmpty()
            && (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))) {
            // Example: "--first a.txt b.txt -n 5" becomes "--first=a.txt", "--first=b.txt", "-n",
            // "5", because "-n" closes the list.
            expanded << list + QLatin1Char('=') + argument;
            listHasFile = true;
            continue;
        }
        if (!list.isEmpty() && !listHasFile)
            error = QStringLiteral("Missing value after '%1'.").arg(list);
        // Any other argument closes the list and passes through unchanged.
        list.clear();
        expanded << argument;
    }
    // Catches a list option left open at the end with no file, as in "generate --last".
    if (!list.isEmpty() && !listHasFile)
        error = QStringLiteral("Missing value after '%1'.").arg(list);
    return expanded;
}

// Matches value against the choices by exact, case-sensitive comparison and stores the first
// match. On failure the message lists every accepted name in the given order, for example "--part
// must be full|first|last, not 'x'."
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
    error = QStringLiteral("--%1 must be %2, not %3.").arg(option, names.join(QLatin1Char('|')), quoted(value));
    return false;
}

// Leaves source and gender at the caller's values when the options are absent. The gender check
// uses the source as parsed so far, so "--source user --gender both" is refused too.
bool readSourceAndGender(const QCommandLineParser &parser, NameSource &source, Gender &gender, QString &error)
{
    if (parser.isSet(s("source"))
        && !choose<NameSource>(s("source"), parser.value(s("source")),
                               {{"builtin", NameSource::BuiltIn}, {"user", NameSource::User}}, source, error))
        return false;
    if (parser.isSet(s("gender"))) {
        if (!choose<Gender>(s("gender"), parser.value(s("gender")),
                            {{"both", Gender::Both}, {"male", Gender::Male}, {"female", Gender::Female}}, gender,
                            error))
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
// The error from expanding file lists is checked before Qt parses, because the expanded list would
// otherwise hide a missing value.
bool parseCommand(QCommandLineParser &parser, const QStringList &arguments, ParsedCommandLine &result, FileLists files)
{
    QString &error = result.error;
    // Only generate and import expand file lists. For list, --first and --last are plain flags and
    // take no files.
    const QStringList expanded = files == FileLists::Expanded ? expandFileLists(arguments, error) : arguments;
    if (!error.isEmpty())
        return false;
    // A single-dash word reads as compacted short options, so "-h" works on its own and "-hx"
    // reads as -h -x.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Each command's parser gets its own -h/--help, so "quillfen generate --help" gives the
    // generate help.
    parser.addOption(QCommandLineOption(QStringList{s("h"), s("help")}));
    if (!parser.parse(expanded)) {
        error = parseError(parser, expanded);
        return false;
    }
    const QStringList positional = parser.positionalArguments();
    // The first positional argument is the command name that parseArguments puts back, so a second
    // one is unexpected.
    if (positional.size() > 1) {
        error = QStringLiteral("Unexpected argument %1.").arg(quoted(positional.at(1)));
        return false;
    }
    // Help is checked after the parse and positional checks, so "--help" with an unknown option
    // still reports the option, and the option readers never run.
    if (parser.isSet(s("help"))) {
        result.action = ParsedCommandLine::Action::Help;
        return false;
    }
    return true;
}

// --count and --part; false, with the error, when one is wrong.
bool readCountAndPart(const QCommandLineParser &parser, GenerateRequest &request, QString &error)
{
    // Without --count or --part the request keeps its own values.
    if (parser.isSet(s("count"))) {
        const QString text = parser.value(s("count"));
        // The cap is qint32's maximum, so the cast below cannot overflow. A value one higher,
        // 2147483648, is refused by wholeNumber.
        const std::optional<quint64> count = wholeNumber(text, quint64(std::numeric_limits<qint32>::max()));
        if (!count) {
            error = QStringLiteral("--count must be a whole number from 0 to 2147483647, not %1.").arg(quoted(text));
            return false;
        }
        request.count = qint32(*count);
    }
    if (parser.isSet(s("part"))
        && !choose<NamePart>(
            s("part"), parser.value(s("part")),
            {{"full", NamePart::FirstAndLast}, {"first", NamePart::FirstOnly}, {"last", NamePart::LastOnly}},
            request.part, error))
        return false;
    return true;
}

// Where the names come from: --source, --gender, --first, --last, --locale.
bool readGenerateLists(const QCommandLineParser &parser, GenerateRequest &request, QString &error)
{
    // --locale excludes --source, --first and --last. An empty code from "--locale=" is refused
    // first.
    if (parser.isSet(s("locale"))) {
        request.locale = parser.value(s("locale"));
        if (request.locale.isEmpty()) {
            error = s("--locale needs a code ('quillfen locales' lists them).");
            return false;
        }
        if (parser.isSet(s("source")) || parser.isSet(s("first")) || parser.isSet(s("last"))) {
            error = s("--locale draws from the locale's own lists; it takes no --source, --first or --last.");
            return false;
        }
    }
    // --titles needs a locale, so this runs after request.locale is set above.
    request.titles = parser.isSet(s("titles"));
    if (request.titles && request.locale.isEmpty()) {
        error = s("--titles applies to --locale only; the built-in and user lists have no titles.");
        return false;
    }
    if (!readSourceAndGender(parser, request.source, request.gender, error))
        return false;
    // File names return to their original bytes, so a name that is not valid UTF-8 reaches the
    // file system as typed.
    request.firstFiles = argumentBytes(parser.values(s("first")));
    request.lastFiles = argumentBytes(parser.values(s("last")));
    // An empty entry comes from "--first=" or from an empty argument after --first, which
    // expandFileLists turns into "--first=".
    if (request.firstFiles.contains(QByteArray()) || request.lastFiles.contains(QByteArray())) {
        error = s("--first and --last need file names, not empty ones.");
        return false;
    }
    if (!readsStandardInputOnce(request.firstFiles, request.lastFiles, error))
        return false;
    // The gender picks among the built-in first names; name files have none.
    if (parser.isSet(s("gender")) && !request.firstFiles.isEmpty()) {
        error = s("--gender applies to the built-in list only; --first reads its names from files, which have no "
                  "genders.");
        return false;
    }
    return true;
}

// How the names are drawn: --seed, --unique, --weighted, --middle.
bool readDraw(const QCommandLineParser &parser, GenerateRequest &request, QString &error)
{
    // The seed takes the full unsigned 64-bit range, with most set to its maximum so wholeNumber's
    // check never wraps.
    if (parser.isSet(s("seed"))) {
        const QString text = parser.value(s("seed"));
        const std::optional<quint64> seed = wholeNumber(text, std::numeric_limits<quint64>::max());
        if (!seed) {
            error = QStringLiteral("--seed must be a whole number from 0 to 18446744073709551615, not %1.")
                        .arg(quoted(text));
            return false;
        }
        request.seed = *seed;
    }
    request.unique = parser.isSet(s("unique"));
    request.weighted = parser.isSet(s("weighted"));
    // This check reads the source and file lists that readGenerateLists set, so readDraw must run
    // after it.
    if (request.weighted
        && (request.source == NameSource::User || !request.firstFiles.isEmpty() || !request.lastFiles.isEmpty())) {
        error = s("--weighted weighs the built-in lists by the Census; user lists and name files are drawn as they are "
                  "(a name listed twice already counts twice).");
        return false;
    }
    if (parser.isSet(s("middle"))
        && !choose<MiddleName>(
            s("middle"), parser.value(s("middle")),
            {{"none", MiddleName::None}, {"initial", MiddleName::Initial}, {"name", MiddleName::Name}}, request.middle,
            error))
        return false;
    return true;
}

// Where and how the names are written: -o, --format, --crlf, --cells.
bool readOutput(const QCommandLineParser &parser, GenerateRequest &request, QString &error)
{
    // "-o -" means standard output, kept as an empty output. An empty name from "-o=" or
    // "--output=" is refused before that mapping.
    if (parser.isSet(s("output"))) {
        request.output = argumentBytes(parser.value(s("output")));
        if (request.output.isEmpty()) {
            error = s("-o needs a file name, not an empty one (-o - is standard output).");
            return false;
        }
        if (request.output == "-")
            request.output.clear();
    }
    const std::initializer_list<std::pair<const char *, OutputFormat>> formats{{"txt", OutputFormat::Text},
                                                                               {"csv", OutputFormat::Csv},
                                                                               {"xlsx", OutputFormat::Workbook},
                                                                               {"jsonl", OutputFormat::Jsonl}};
    // The output file's extension, when it names a format, is the format.
    const QByteArray fileName = request.output.mid(request.output.lastIndexOf('/') + 1);
    const qsizetype dot = fileName.lastIndexOf('.');
    // dot > 0 means a name like ".txt" has no extension. The empty extension matches no format, so
    // fromExtension then stays at end.
    const QString extension = dot > 0 ? QString::fromLatin1(fileName.mid(dot + 1)).toLower() : QString();
    const auto fromExtension = std::find_if(
        formats.begin(), formats.end(), [&](const auto &format) { return extension == QLatin1String(format.first); });
    if (parser.isSet(s("format"))) {
        if (!choose<OutputFormat>(s("format"), parser.value(s("format")), formats, request.format, error))
            return false;
        // An explicit --format that contradicts a known extension is refused. One that matches, or
        // any format with an unknown extension, passes.
        if (fromExtension != formats.end() && fromExtension->second != request.format) {
            error = QStringLiteral("--format %1 does not match the output file's extension '.%2'.")
                        .arg(parser.value(s("format")), extension);
            return false;
        }
    } else if (fromExtension != formats.end()) {
        request.format = fromExtension->second;
    }
    // --crlf is checked against the final format, including one taken from the extension, so "-o
    // a.csv --crlf" is refused.
    request.crlf = parser.isSet(s("crlf"));
    if (request.crlf && request.format != OutputFormat::Text) {
        error = s("--crlf applies to --format txt only (csv always ends its lines with CR LF).");
        return false;
    }
    if (parser.isSet(s("cells"))) {
        if (!choose<int>(s("cells"), parser.value(s("cells")), {{"1", 1}, {"2", 2}}, request.cells, error))
            return false;
        // --cells is checked the same way, after the format is settled, so "-o a.xlsx --cells 2"
        // passes without --format.
        if (request.format != OutputFormat::Workbook) {
            error = s("--cells applies to --format xlsx only.");
            return false;
        }
    }
    // A workbook cannot go to standard output, which an empty output stands for.
    if (request.format == OutputFormat::Workbook && request.output.isEmpty()) {
        error = s("--format xlsx needs an output file: -o FILE.");
        return false;
    }
    return true;
}

// The readers run in this order because readDraw depends on readGenerateLists. Any refusal returns
// with the error set, and --stats and Run are set only when every reader passes.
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
        QCommandLineOption(s("locale"), QString(), s("CODE")),
        QCommandLineOption(s("titles")),
    });
    if (!parseCommand(parser, arguments, result, FileLists::Expanded))
        return;
    QString &error = result.error;
    GenerateRequest &request = result.generate;
    if (!readCountAndPart(parser, request, error) || !readGenerateLists(parser, request, error)
        || !readDraw(parser, request, error) || !readOutput(parser, request, error))
        return;
    request.stats = parser.isSet(s("stats"));
    result.action = ParsedCommandLine::Action::Run;
}

// Import takes either --locale, with an optional --part that allows first or last but not full, or
// name files through --first and --last.
void parseImport(const QStringList &arguments, ParsedCommandLine &result)
{
    QCommandLineParser parser;
    parser.addOptions({
        QCommandLineOption(s("first"), QString(), s("FILE")),
        QCommandLineOption(s("last"), QString(), s("FILE")),
        QCommandLineOption(s("locale"), QString(), s("CODE")),
        QCommandLineOption(s("part"), QString(), s("PART")),
    });
    if (!parseCommand(parser, arguments, result, FileLists::Expanded))
        return;
    QString &error = result.error;
    // Files are read before the locale branch so that a locale given together with files can be
    // refused.
    result.import.firstFiles = argumentBytes(parser.values(s("first")));
    result.import.lastFiles = argumentBytes(parser.values(s("last")));
    if (parser.isSet(s("locale"))) {
        result.import.locale = parser.value(s("locale"));
        if (result.import.locale.isEmpty()) {
            error = s("--locale needs a code ('quillfen locales' lists them).");
            return;
        }
        if (!result.import.firstFiles.isEmpty() || !result.import.lastFiles.isEmpty()) {
            error = s("import takes files or --locale, not both.");
            return;
        }
        if (parser.isSet(s("part"))
            && !choose<NamePart>(s("part"), parser.value(s("part")),
                                 {{"first", NamePart::FirstOnly}, {"last", NamePart::LastOnly}}, result.import.part,
                                 error))
            return;
        result.action = ParsedCommandLine::Action::Run;
        return;
    }
    // Without --locale, --part is refused, and at least one file list must be given.
    if (parser.isSet(s("part"))) {
        error = s("--part applies to --locale only; files go where --first and --last put them.");
        return;
    }
    if (result.import.firstFiles.isEmpty() && result.import.lastFiles.isEmpty()) {
        error = s("import needs files: --first FILE... or --last FILE...");
        return;
    }
    if (result.import.firstFiles.contains(QByteArray()) || result.import.lastFiles.contains(QByteArray())) {
        error = s("--first and --last need file names, not empty ones.");
        return;
    }
    if (!readsStandardInputOnce(result.import.firstFiles, result.import.lastFiles, error))
        return;
    result.action = ParsedCommandLine::Action::Run;
}

// Here --first and --last are flags choosing which list to print.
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
    // Equal flags mean both or neither was given, and each case is refused.
    if (parser.isSet(s("first")) == parser.isSet(s("last"))) {
        error = s("list needs one of --first and --last.");
        return;
    }
    result.list.kind = parser.isSet(s("first")) ? ImportKind::FirstNames : ImportKind::LastNames;
    if (!readSourceAndGender(parser, result.list.source, result.list.gender, error))
        return;
    result.action = ParsedCommandLine::Action::Run;
}

// Locales has no options beyond help. A stray argument after the command is refused by
// parseCommand.
void parseLocales(const QStringList &arguments, ParsedCommandLine &result)
{
    QCommandLineParser parser;
    if (!parseCommand(parser, arguments, result, FileLists::Plain))
        return;
    result.action = ParsedCommandLine::Action::Run;
}

// The top parser sees only what comes before the command. Positional mode stops option parsing at
// the command name, leaving the command's options for the command's own parser.
ParsedCommandLine parseArguments(const QStringList &arguments)
{
    ParsedCommandLine result;
    QCommandLineParser top;
    top.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{s("h"), s("help")});
    const QCommandLineOption version(s("version"));
    top.addOptions({help, version});
    // An empty list gets a program name, which then parses as no command and shows the general
    // help.
    const QStringList program = arguments.isEmpty() ? QStringList{kProgram} : arguments;
    if (!top.parse(program)) {
        result.error = parseError(top, program);
        return result;
    }
    const QStringList positional = top.positionalArguments();
    if (positional.isEmpty()) {
        // With no command, --version alone gives Version. --help, both options, or neither gives
        // Help.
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
    else if (name == QLatin1String("locales"))
        result.command = Command::Locales;
    else if (name == QLatin1String("help")) {
        // The help command leaves command at None, so the general usage is shown.
        result.action = ParsedCommandLine::Action::Help;
        return result;
    } else {
        result.error = QStringLiteral("Unknown command %1.").arg(quoted(name));
        return result;
    }
    // "--help generate" shows the generate help, since the command is already set.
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
    // Example: "quillfen --help generate -n 5" would give rest "quillfen generate -n 5": the
    // options before the command are dropped and the program name is put back in front.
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
    case Command::Locales:
        parseLocales(rest, result);
        break;
    case Command::None:
        break;
    }
    return result;
}

} // namespace

ParsedCommandLine parseCommandLine(const QList<QByteArray> &arguments)
{
    QStringList texts;
    for (const QByteArray &argument : arguments)
        texts << argumentText(argument);
    ParsedCommandLine result = parseArguments(texts);
    // The refusal quotes what was typed; control characters in it would break
    // the one line (or the terminal), and bytes that are not UTF-8 cannot be
    // shown, so both are shown escaped.
    result.error = shownPath(argumentBytes(result.error));
    return result;
}

// Returns the usage of one command. None falls through to the general usage, which also serves the
// help command and unknown commands.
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
                 "  --first FILE...        draw first names from name files instead (nothing is stored; - is standard "
                 "input)\n"
                 "  --last FILE...         draw last names from name files instead\n"
                 "  --seed N               the same seed, lists and options give the same names\n"
                 "  --unique               no name twice; refused when the lists cannot make enough\n"
                 "  --weighted             built-in names as common as the Census found them\n"
                 "  --middle none|initial|name  a middle name from the first names, or its initial (default none)\n"
                 "  --locale CODE          names of a locale, written as its language writes them (quillfen locales "
                 "lists the codes)\n"
                 "  --titles               with --locale: prefixes and suffixes as the locale's patterns weigh them\n"
                 "  --format txt|csv|xlsx|jsonl  one name a line, CSV with a header, a workbook, or one JSON object a "
                 "line\n"
                 "                         (default: -o's extension, or txt)\n"
                 "  --crlf                 txt lines end in CR LF, as in results.txt\n"
                 "  --cells 1|2            xlsx: the whole name in column A, or first and last in A and B\n"
                 "  -o, --output FILE      where to write (default or -: standard output; xlsx needs a file)\n"
                 "  --stats                counts, seed, list sizes and fingerprints on standard error\n"
                 "  -h, --help             this help\n");
    case Command::List:
        return s("Usage: quillfen list --first|--last [--source builtin|user] [--gender both|male|female]\n"
                 "Prints a list of names.db as the window's panel shows it.\n");
    case Command::Import:
        return s("Usage: quillfen import [--first FILE...] [--last FILE...]\n"
                 "       quillfen import --locale CODE [--part first|last]\n"
                 "Stores the names of name files in the user list of names.db, as \"Load First Names From File\"\n"
                 "and \"Load Last Names From File\" do, and reports on each file. With --locale, stores a locale's\n"
                 "first and last names (or one --part of them) the same way.\n");
    case Command::Locales:
        return s("Usage: quillfen locales\n"
                 "Lists the locales that names are drawn from or imported from: each code, its language and\n"
                 "country, how many first, last and middle names it has, and whether its surnames follow the sex.\n"
                 "\n"
                 "  -h, --help             this help\n");
    case Command::None:
        break;
    }
    return s("Usage: quillfen                     open the window\n"
             "       quillfen generate [options]  write random names (quillfen generate --help)\n"
             "       quillfen import [--first FILE...] [--last FILE...]  store names in the user list\n"
             "       quillfen import --locale CODE [--part first|last]  store a locale's names in the user list\n"
             "       quillfen locales             list the locales of generate --locale\n"
             "       quillfen list --first|--last [--source builtin|user] [--gender both|male|female]\n"
             "       quillfen --help | --version\n");
}

} // namespace quillfen
