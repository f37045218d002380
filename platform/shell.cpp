#include "platform/shell.h"

#include "platform/failure.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace quillfen {

namespace {

// The exit statuses xdg-open documents.
QString openerStatusText(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("error in command line syntax");
    case 2:
        return QStringLiteral("one of the files passed on the command line did not exist");
    case 3:
        return QStringLiteral("a required tool could not be found");
    case 4:
        return QStringLiteral("the action failed");
    default:
        return QString();
    }
}

} // namespace

void DesktopShell::openUrl(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        throw Failure(QStringLiteral("The desktop could not open %1.").arg(url.toDisplayString()));
}

void DesktopShell::openFile(const QString &given, const std::function<void(const QString &reason)> &failed)
{
    // Absolute, so that no file name (a folder named "-x") can pass for one
    // of the opener's options.
    const QString file = QFileInfo(given).absoluteFilePath();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        openUrl(QUrl::fromLocalFile(file));
        return;
    }
    // Without a desktop environment xdg-open waits for the program it starts,
    // so it is watched, not waited for. It lives until it ends; the program it
    // starts inherits no pipe of ours that could break when we quit.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({file});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus how) {
        process->deleteLater();
        if (how != QProcess::NormalExit) {
            failed(QStringLiteral("xdg-open stopped unexpectedly."));
        } else if (code != 0) {
            const QString meaning = openerStatusText(code);
            failed(QStringLiteral("xdg-open ended with exit status %1%2.")
                       .arg(code)
                       .arg(meaning.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(meaning)));
        }
    });
    process->start();
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        delete process;
        throw Failure(QStringLiteral("The desktop could not open '%1': %2").arg(file, reason));
    }
}

} // namespace quillfen
