#pragma once

#include "nameresults.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <functional>

namespace quillfen {

class RandomSource;

// floor(u * n) + 1 for one new draw u.
qint32 RandomIndex(RandomSource &random, qint32 n);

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

// Appends n names to out, two draws a name, the last name first, drawn from
// the pools out was started with. A pool with no entries keeps the current
// name of its part. progress(percent) is called whenever the whole
// percentage changes and once at 100.
void generateNames(RandomSource &random, qint32 n, NameResults &out, const DrawPool &firsts, const DrawPool &lasts,
                   const std::function<void(int percent)> &progress);

} // namespace quillfen
