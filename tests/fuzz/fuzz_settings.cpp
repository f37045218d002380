// Stored option values: the text-to-truth conversion on any text, in the C
// locale and in one with a decimal comma, and its round trip.

#include "failure.h"
#include "settings.h"

#include <QLocale>
#include <QString>

using namespace quillfen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        try {
            (void)parseTruth(text);
        } catch (const Failure &) {
        }
        for (bool value : {false, true}) {
            if (parseTruth(truthText(value)) != value)
                __builtin_trap();
        }
    }
    return 0;
}
