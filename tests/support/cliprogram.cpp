/*
 * Runs the built program as a child process in a scratch folder and collects its output into a
 * Run. ProgramFolder places the program there. start, run and shell launch it with the same
 * environment and working directory, and run and shell hand the process to finished, which waits
 * and fills in stdout, stderr and the exit code. writeFile, readFile, s and python are separate
 * helpers for preparing input and checking results.
 */
#include "cliprogram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace quillfen {

QStringList Run::lines() const
{
    // Skipping empty parts drops blank lines and the piece after a trailing newline; for example,
    // a\n\nb\n gives a and b.
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The program itself is hard-linked into the folder, so that it finds the
// folder's names.db beside itself.
ProgramFolder::ProgramFolder()
{
    const QString built = QStringLiteral(QUILLFEN_BIN_DIR "/quillfen");
    program = path(QStringLiteral("quillfen"));
    // When the hard link cannot be made, the program is copied instead.
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(program).constData()) != 0)
        QFile::copy(built, program);
    QDir().mkpath(path(QStringLiteral("home")));
}

QProcessEnvironment ProgramFolder::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these removed, the child gets no display settings from the test's environment.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(QLatin1String(name));
    // HOME and the XDG data and config folders point inside this folder, so runs do not touch the
    // user's own.
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("home/data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/config")));
    // Q carries the program's path for commands run through shell.
    env.insert(QStringLiteral("Q"), program);
    return env;
}

void ProgramFolder::start(QProcess &process, const QStringList &arguments) const
{
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(folder());
    process.start(program, arguments);
}

namespace {

Run finished(QProcess &process, int timeout)
{
    Run result;
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished();
        // On a timeout the process is killed and an empty Run is returned, without its output.
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // A crash leaves status as Run defaults it; only a normal exit sets the code.
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    return result;
}

} // namespace

Run ProgramFolder::run(const QStringList &arguments, int timeout) const
{
    QProcess process;
    start(process, arguments);
    return finished(process, timeout);
}

Run ProgramFolder::shell(const QString &command, int timeout) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(folder());
    // With bash -c, the argument after the command becomes $0, so the script sees the program path
    // there.
    process.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), command, program});
    return finished(process, timeout);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList s(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

Run python(const QString &script, const QStringList &arguments)
{
    // Debian's own Python: the one with the packages that the set-up installs.
    const QString debian = QStringLiteral("/usr/bin/python3");
    QProcess process;
    process.start(QFile::exists(debian) ? debian : QStringLiteral("python3"),
                  QStringList{QStringLiteral("-c"), script} + arguments);
    Run result;
    // Output is read even if the 60 s wait runs out, but status is set only for a normal exit
    // within it.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace quillfen
