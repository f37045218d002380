#include "generator.h"

#include "namerows.h"
#include "propercase.h"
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

QString RemoveSpaces(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char(' '))
            result.append(c);
    }
    return result;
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

namespace {

// What every entry of a panel becomes once drawn: spaces out, proper case.
// Done once a panel rather than once a draw; the functions are pure.
std::vector<QString> preparedPanel(const NameRows &panel, double &averageLength)
{
    std::vector<QString> prepared;
    prepared.reserve(size_t(panel.size()));
    qsizetype characters = 0;
    for (qsizetype i = 0; i < panel.size(); ++i) {
        prepared.push_back(ProperCase(RemoveSpaces(panel.at(i))));
        characters += prepared.back().size();
    }
    averageLength = panel.isEmpty() ? 0 : double(characters) / double(panel.size());
    return prepared;
}

} // namespace

void generateNames(RandomSource &random, const NameRows &firstPanel, const NameRows &lastPanel, qint32 n,
                   NamePart part, NameRows &out, const std::function<void(int percent)> &progress)
{
    if (n <= 0)
        return;
    double firstLength = 0;
    double lastLength = 0;
    const std::vector<QString> firsts = preparedPanel(firstPanel, firstLength);
    const std::vector<QString> lasts = preparedPanel(lastPanel, lastLength);
    const qint32 firstCount = qint32(firsts.size());
    const qint32 lastCount = qint32(lasts.size());
    QStringView first;
    QStringView last;
    // Room for the expected text at once: growing a buffer of tens of
    // megabytes by copying is what a million names would otherwise cost.
    const double perRow = part == NamePart::FirstAndLast ? firstLength + lastLength + 1
                        : part == NamePart::FirstOnly  ? firstLength
                                                       : lastLength;
    out.reserve(out.size() + n, qsizetype(double(n) * perRow * 1.05) + 64);
    int shown = -1;
    for (qint32 i = 1; i <= n; ++i) {
        const qint32 k = RandomIndex(random, lastCount);
        if (lastCount > 0)
            last = lasts[size_t(k - 1)];
        const qint32 j = RandomIndex(random, firstCount);
        if (firstCount > 0)
            first = firsts[size_t(j - 1)];
        switch (part) {
        case NamePart::FirstAndLast:
            out.appendJoined(first, last);
            break;
        case NamePart::FirstOnly:
            out.append(first);
            break;
        case NamePart::LastOnly:
            out.append(last);
            break;
        case NamePart::None:
            break;
        }
        const int percent = int(qint64(i) * 100 / n);
        if (percent != shown) {
            shown = percent;
            progress(percent);
        }
    }
}

} // namespace quillfen
