/*
 * Builds the window title from the product name and names the process, its version and its desktop
 * entry to Qt.
 */
#include "frame/apptitle.h"

#include <QGuiApplication>

namespace quillfen {

QString ApplicationTitle(const QString &productName)
{
    constexpr qsizetype kLimit = 40;
    QString title = productName;
    // Example: "Quillfen Name Tool" loses "Tool" though already short, while a single word comes
    // back whole when at most 40 characters.
    do {
        const qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
        if (blank < 0)
            return title.left(kLimit);
        title.truncate(blank);
    } while (title.size() > kLimit);
    return title;
}

void identifyApplication(const QString &version, const QString &desktopEntry)
{
    QCoreApplication::setApplicationName(QStringLiteral("quillfen"));
    QCoreApplication::setApplicationVersion(version);
    QGuiApplication::setDesktopFileName(desktopEntry);
}

} // namespace quillfen
