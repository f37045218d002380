// The amount check on any text, typed or stored, in the C locale and in
// locales whose separators differ, and the count it leads to.

#include "app/amount.h"

#include <QLocale>
#include <QString>

#include <cmath>

using namespace quillfen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::French, QLocale::France),
                                      QLocale(QLocale::Hindi, QLocale::India)};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QLocale &locale : locales) {
        const Amount amount = checkAmount(text, locale);
        switch (amount.verdict) {
        case Amount::Verdict::NotANumber:
            break;
        case Amount::Verdict::TooLarge:
            if (!(amount.value >= 1000001.0))
                __builtin_trap();
            break;
        case Amount::Verdict::Accepted:
            // A negative overflow ("-1e400") is accepted as minus infinity: no names.
            if (std::isnan(amount.value) || amount.value >= 1000001.0 || nameCount(amount.value) > 1000001)
                __builtin_trap();
            break;
        }
    }
    return 0;
}
