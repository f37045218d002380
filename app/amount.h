#pragma once

#include <QLocale>
#include <QString>

namespace quillfen {

// The check of the amount typed in "How many", and the count of names it
// makes.
struct Amount {
    enum class Verdict { NotANumber, TooLarge, Accepted };
    Verdict verdict = Verdict::NotANumber;
    double value = 0;
};

// Numeric in the user's locale (sign, separators, exponent, spaces around),
// or else in the C locale when the text holds no group separator of the
// user's locale; and below 1000001. An exponent too small for a double gives
// zero, one too large a value that is too large.
Amount checkAmount(const QString &text, const QLocale &locale = QLocale());

// The amount rounded half to even; an amount outside the signed 32-bit range
// below makes no names.
qint32 nameCount(double amount);

} // namespace quillfen
