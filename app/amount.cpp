#include "app/amount.h"

#include <cmath>
#include <limits>
#include <optional>

namespace quillfen {

namespace {

// A number in the given locale: sign, digits, separators, exponent. An
// exponent beyond the range of a double still makes a number (zero, or an
// infinity that is too large); "inf" and "nan" are words, not numbers.
std::optional<double> readNumber(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (ok)
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    if (std::isinf(value))
        return value; // overflow
    // Underflow is refused like a typing error; read the two parts apart.
    const qsizetype e = text.indexOf(locale.exponential(), 0, Qt::CaseInsensitive);
    if (e <= 0)
        return std::nullopt;
    const QString mantissa = text.left(e);
    const QString exponent = text.mid(e + locale.exponential().size());
    if (mantissa.trimmed() != mantissa || exponent.trimmed() != exponent || exponent.isEmpty())
        return std::nullopt;
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool mantissaOk = false;
    bool exponentOk = false;
    const double m = locale.toDouble(mantissa, &mantissaOk);
    const qlonglong x = strict.toLongLong(exponent, &exponentOk);
    if (!mantissaOk || !exponentOk || !std::isfinite(m) || x >= 0)
        return std::nullopt;
    return std::copysign(0.0, m);
}

} // namespace

Amount checkAmount(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    // The user's locale decides; the C locale only reads what the user's
    // locale refuses and what holds none of its group separators, so "5.5"
    // is not taken for 5.5 where "." groups thousands.
    std::optional<double> value = readNumber(trimmed, locale);
    const QString group = locale.groupSeparator();
    if (!value && (group.isEmpty() || !trimmed.contains(group)))
        value = readNumber(trimmed, QLocale::c());
    if (!value)
        return {};
    if (*value >= 1000001.0)
        return {Amount::Verdict::TooLarge, *value};
    return {Amount::Verdict::Accepted, *value};
}

qint32 nameCount(double amount)
{
    const double rounded = std::nearbyint(amount); // half to even in the default mode
    if (rounded < double(std::numeric_limits<qint32>::min()))
        return 0;
    return qint32(rounded);
}

} // namespace quillfen
