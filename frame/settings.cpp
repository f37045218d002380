/*
 * Keeps the program's options as text in the settings store under one fixed application and
 * section; truth values are written as words and read back from words or numbers.
 */
#include "frame/settings.h"

#include "platform/failure.h"
#include "frame/services.h"
#include "platform/settingsstore.h"

#include <QLocale>

#include <cmath>

namespace quillfen {

bool parseTruth(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // The C locale goes first so "0.5" reads alike everywhere; the user's locale then takes forms
    // such as a decimal comma. Example: " -2 " trims to "-2", nonzero, so true.
    double number = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        number = QLocale().toDouble(trimmed, &ok);
    // QLocale reads "nan" and "inf" as numbers; they are no truth values.
    if (!ok || !std::isfinite(number))
        throw Failure(QStringLiteral("Type mismatch"));
    return number != 0.0;
}

QString truthText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString Settings::text(const QString &key, const QString &defaultValue) const
{
    return m_store.read(kSettingsApplication, kProductName, key, defaultValue);
}

bool Settings::truth(const QString &key, bool defaultValue) const
{
    // The default passes through the same parsing as a stored value, so a missing key yields "1"
    // or "0" and cannot fail.
    return parseTruth(text(key, defaultValue ? QStringLiteral("1") : QStringLiteral("0")));
}

void Settings::setText(const QString &key, const QString &value)
{
    m_store.write(kSettingsApplication, kProductName, key, value);
}

void Settings::setTruth(const QString &key, bool value)
{
    // Always stores the words, which parseTruth reads back in any letter case.
    setText(key, truthText(value));
}

} // namespace quillfen
