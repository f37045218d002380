#include "generator.h"

#include "namerows.h"
#include "randomsource.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace quillfen {

qint32 RandomIndex(RandomSource &random, qint32 n)
{
    return qint32(std::floor(random.next() * double(n))) + 1;
}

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

void generateNames(RandomSource &random, qint32 n, NameResults &out, const DrawPool &firsts, const DrawPool &lasts,
                   const std::function<void(int percent)> &progress)
{
    if (n <= 0)
        return;
    const qint32 firstCount = firsts.size();
    const qint32 lastCount = lasts.size();
    std::int32_t first = NameResults::kNone;
    std::int32_t last = NameResults::kNone;
    // Without a part the draws are made but give no rows.
    const bool keepsRows = out.part() != NamePart::None;
    if (keepsRows)
        out.reserve(out.size() + n);
    int shown = -1;
    // The row at which the whole percentage next changes: no division a row.
    qint32 nextChange = 1;
    for (qint32 i = 1; i <= n; ++i) {
        const qint32 k = RandomIndex(random, lastCount);
        if (lastCount > 0)
            last = k - 1;
        const qint32 j = RandomIndex(random, firstCount);
        if (firstCount > 0)
            first = j - 1;
        if (keepsRows)
            out.appendDrawn(first, last);
        if (i >= nextChange) {
            shown = int(qint64(i) * 100 / n);
            progress(shown);
            nextChange = qint32((qint64(shown + 1) * n + 99) / 100);
        }
    }
}

} // namespace quillfen
