#include "shell.h"

#include "failure.h"

#include <QDesktopServices>

namespace quillfen {

void DesktopShell::openUrl(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        throw Failure(QStringLiteral("The desktop could not open %1.").arg(url.toDisplayString()));
}

} // namespace quillfen
