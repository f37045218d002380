#pragma once

#include <QString>

namespace quillfen {

// Cuts words from the end of the product name, at least once, until it is at
// most 40 characters long. A name without a blank is cut to 40 characters.
QString ApplicationTitle(const QString &productName);

} // namespace quillfen
