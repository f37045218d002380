/*
 * Test doubles: dialogs answered from a queue that record every box, a random source that replays
 * a list, and a skin engine that records each call as text.
 */
#include "platform/testdoubles.h"

#include "platform/failure.h"

namespace quillfen {

void ScriptedDialogs::messageBox(QWidget *, const QString &text, MessageIcon icon, const QString &title)
{
    // The record is stored first and then handed to onMessage, so the hook sees the box already
    // listed in shown.
    shown.append({QStringLiteral("message"), text, title, icon, {}, {}});
    if (onMessage)
        onMessage(shown.last());
}

QString ScriptedDialogs::inputBox(QWidget *, const QString &prompt, const QString &title)
{
    shown.append({QStringLiteral("input"), prompt, title, MessageIcon::None, {}, {}});
    return answers.isEmpty() ? QString() : answers.dequeue();
}

QString ScriptedDialogs::openFiles(QWidget *, const QString &title, const QString &filter, const QString &startFolder)
{
    // For the file picker the title fills both text and title, and the filter goes into extra.
    shown.append({QStringLiteral("open"), title, title, MessageIcon::None, filter, startFolder});
    return answers.isEmpty() ? QString() : answers.dequeue();
}

QString ScriptedDialogs::browseFolder(QWidget *, const QString &title, const QString &startFolder)
{
    shown.append({QStringLiteral("folder"), title, title, MessageIcon::None, startFolder, startFolder});
    return answers.isEmpty() ? QString() : answers.dequeue();
}

QStringList ScriptedDialogs::messages() const
{
    QStringList texts;
    for (const Shown &box : shown)
        if (box.kind == QLatin1String("message"))
            texts << box.text;
    return texts;
}

double ScriptedRandom::next()
{
    // Past the end, the index stays on the last value: values {0.2, 0.7} give 0.2, 0.7, 0.7 and so
    // on.
    const double value = values.isEmpty() ? 0.0 : values.at(std::min(draws, values.size() - 1));
    ++draws;
    return value;
}

void RecordingSkin::loadSkin(const QString &path, const QString &iniName)
{
    // The call is recorded before the rejection, so a rejected load still shows in calls.
    calls << QStringLiteral("load %1 '%2'").arg(path, iniName);
    if (reject)
        throw Failure(QStringLiteral("The skin file was rejected."));
}

qint32 RecordingSkin::options() const
{
    // calls is mutable so that this const method can record itself.
    calls << QStringLiteral("options");
    return flags;
}

void RecordingSkin::setOptions(qint32 value)
{
    calls << QStringLiteral("setOptions %1").arg(value);
    flags = value;
}

void RecordingSkin::setEnabled(bool on)
{
    calls << QStringLiteral("setEnabled %1").arg(on);
}

void RecordingSkin::setApplyToNewWindows(bool on)
{
    calls << QStringLiteral("setApplyToNewWindows %1").arg(on);
}

void RecordingSkin::applyWindow(QWidget *window)
{
    calls << QStringLiteral("applyWindow");
    appliedTo = window;
}

} // namespace quillfen
