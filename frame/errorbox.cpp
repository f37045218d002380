/*
 * Builds the "Application Error" box text from a description, a tag of prefix, module and handler,
 * a step number and the support address, and shows it through the dialogs service.
 */
#include "frame/errorbox.h"

#include "platform/dialogs.h"
#include "frame/services.h"

namespace quillfen {

QString errorTag(const QString &module, const QString &handler)
{
    return kTagPrefix + module + QLatin1Char('.') + handler;
}

QString errorBoxText(const QString &description, const QString &tag, int line, const QString &supportAddress)
{
    return description + QStringLiteral("\r\nin ") + tag + QStringLiteral(" at line ") + QString::number(line)
           + QStringLiteral("\r\rPlease email screenshot of this message to ") + supportAddress;
}

void reportError(Services &services, QWidget *owner, const QString &tag, int line, const QString &description)
{
    services.dialogs->messageBox(owner, errorBoxText(description, tag, line, services.supportAddress),
                                 MessageIcon::Warning, QStringLiteral("Application Error"));
}

// Runs inside step()'s catch, while m_line still holds the failing step's number and before a
// nested step hands the outer number back.
void Operation::report(const QString &description)
{
    reportError(m_services, m_owner, m_tag, m_line, description);
}

} // namespace quillfen
