/*
 * Loads a skin file as a Qt style sheet and applies it to windows. loadSkin first reads the file,
 * then requires it to decode as UTF-8, then requires Qt to polish a probe widget with it without a
 * "Could not parse" warning. Only after all three checks does it store the sheet and mark it
 * loaded, so a rejected file leaves any earlier sheet in place. applyWindow throws when nothing is
 * loaded. applyNewWindow does nothing unless the sheet is loaded, enabled and set to reach new
 * windows.
 */
#include "platform/skin.h"

#include "platform/failure.h"

#include <QFile>
#include <QStringDecoder>
#include <QWidget>

namespace quillfen {

namespace {

// Non-null only while styleSheetParses runs, so warnings are collected only during a probe.
QStringList *g_parseWarnings = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// Every other message, and every message outside a probe, goes on to the handler that was
// installed before.
void collectParseWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_parseWarnings && message.contains(QStringLiteral("Could not parse")))
        g_parseWarnings->append(message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Qt has no public style-sheet parser; it only warns while polishing. Polish
// a probe widget with the sheet and listen for that warning.
bool styleSheetParses(const QString &sheet)
{
    QStringList warnings;
    g_parseWarnings = &warnings;
    g_previousHandler = qInstallMessageHandler(collectParseWarnings);
    {
        QWidget probe;
        probe.setStyleSheet(sheet);
        probe.ensurePolished();
    }
    // The braces destroy the probe before the old handler returns, so a warning raised while it is
    // torn down is still caught.
    qInstallMessageHandler(g_previousHandler);
    g_parseWarnings = nullptr;
    return warnings.isEmpty();
}

} // namespace

void StyleSheetSkin::loadSkin(const QString &path, const QString &)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("The skin file '%1' could not be read: %2").arg(path, file.errorString()));
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString sheet = decode(file.readAll());
    if (decode.hasError())
        throw Failure(QStringLiteral("The skin file '%1' is not UTF-8 text.").arg(path));
    if (!styleSheetParses(sheet))
        throw Failure(QStringLiteral("The skin file '%1' is not a valid style sheet.").arg(path));
    m_styleSheet = sheet;
    m_loaded = true;
}

void StyleSheetSkin::applyWindow(QWidget *window)
{
    if (!m_loaded)
        throw Failure(QStringLiteral("No skin is loaded."));
    if (m_enabled)
        window->setStyleSheet(m_styleSheet);
}

void StyleSheetSkin::applyNewWindow(QWidget *window)
{
    if (m_loaded && m_enabled && m_newWindows)
        window->setStyleSheet(m_styleSheet);
}

} // namespace quillfen
