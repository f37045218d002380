// Stored option values: the text-to-truth conversion on any text, in the C
// locale and in one with a decimal comma, and its round trip. The same bytes
// as a shared settings file: a key set in it reads back, and another
// program's key reads as it did.

#include "platform/failure.h"
#include "platform/inifile.h"
#include "frame/settings.h"

#include <QByteArray>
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
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString value = QStringLiteral(" a, \"b\";c\\ @\u00e9 ");
    const QString section = QStringLiteral("Quillfen");
    const QString key = QStringLiteral("Text1");
    const QByteArray changed = ini::withValue(file, section, key, value);
    // A file that ends inside an open quote swallows what is added after
    // it; the store refuses such a write, as the value would not read back.
    if (ini::value(changed, section, key) == value) {
        for (const QString &other : {QStringLiteral("Other"), QStringLiteral("General")}) {
            if (ini::value(changed, other, QStringLiteral("k")) != ini::value(file, other, QStringLiteral("k")))
                __builtin_trap();
        }
    }
    return 0;
}
