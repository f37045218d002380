#pragma once

#include "generator/generator.h"
#include "namestore/namestore.h"
#include "generator/weighteddraw.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace quillfen {

enum class Command { None, Generate, Import, List, Locales };
enum class OutputFormat { Text, Csv, Workbook, Jsonl };

struct GenerateRequest {
    qint32 count = 100;
    NamePart part = NamePart::FirstAndLast;
    NameSource source = NameSource::BuiltIn;
    Gender gender = Gender::Both;
    // Name files that stand in for the database's list of that part, as the
    // file system names them (any bytes); "-" is standard input.
    QList<QByteArray> firstFiles;
    QList<QByteArray> lastFiles;
    std::optional<std::uint64_t> seed;
    bool unique = false;
    // Built-in names drawn by their Census figures.
    bool weighted = false;
    MiddleName middle = MiddleName::None;
    OutputFormat format = OutputFormat::Text;
    bool crlf = false;
    int cells = 1;
    // As the file system names it; empty for standard output ("-o -").
    QByteArray output;
    bool stats = false;
    // A locale code: the names come from its collection. Empty: no locale.
    QString locale;
    // Locale names with the prefixes and suffixes its patterns weigh in.
    bool titles = false;
};

struct ImportRequest {
    // As the file system names them; "-" is standard input.
    QList<QByteArray> firstFiles;
    QList<QByteArray> lastFiles;
    // A locale whose collection is stored instead of files; part first or
    // last alone, or both.
    QString locale;
    NamePart part = NamePart::FirstAndLast;
};

struct ListRequest {
    ImportKind kind = ImportKind::FirstNames;
    NameSource source = NameSource::BuiltIn;
    Gender gender = Gender::Both;
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, Fail };
    Action action = Action::Fail;
    Command command = Command::None;
    // For Fail: one line that names what is wrong.
    QString error;
    GenerateRequest generate;
    ImportRequest import;
    ListRequest list;
};

// Reads the arguments as the system passed them (the program's name first).
// Does no input or output, so any list of arguments can be tried on it.
ParsedCommandLine parseCommandLine(const QList<QByteArray> &arguments);

// The usage of one command, or of the program for Command::None.
QString usageText(Command command);

} // namespace quillfen
