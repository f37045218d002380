#pragma once

// The real program in a temporary program folder, run as a user would run
// it from a shell: no display in its environment, a home of its own.

#include "namedatabase.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace quillfen {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
    QStringList lines() const;
};

class ProgramFolder : public DatabaseFolder
{
public:
    ProgramFolder();

    QProcessEnvironment environment() const;
    void start(QProcess &process, const QStringList &arguments) const;
    Run run(const QStringList &arguments, int timeout = 120000) const;
    // A bash command line with "$Q" (and "$0") standing for the program, for
    // what only a shell does: closed streams, ignored signals, pipes, names
    // that are not UTF-8.
    Run shell(const QString &command, int timeout = 120000) const;

    QString program;
};

void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
QStringList s(std::initializer_list<const char *> texts);
// A Python script run with python3 -c, and its arguments.
Run python(const QString &script, const QStringList &arguments);

} // namespace quillfen
