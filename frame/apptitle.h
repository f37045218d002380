#pragma once

#include <QString>

namespace quillfen {

// Cuts words from the end of the product name, at least once, until it is at
// most 40 characters long. A name without a blank is cut to 40 characters.
QString ApplicationTitle(const QString &productName);

// Names the process to the desktop: program name, version and desktop entry.
// It sets no display name on purpose: Qt would append one to every window
// title that does not end with it, and each box must show exactly its own.
void identifyApplication(const QString &version, const QString &desktopEntry);

} // namespace quillfen
