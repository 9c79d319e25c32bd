// Switches the catalogue and the default locale to a language for the life of a test scope, and
// back to English when it ends, so that a widget built inside speaks that language; or, with
// ScopedDefaultLocale, only the default locale (the interface's language as widgets read it),
// the catalogue staying as it is.
#pragma once

#include <QLocale>
#include <QString>

#include "kt01/services/localization/app_strings.h"

namespace kt::test {

class ScopedAppLanguage {
public:
    explicit ScopedAppLanguage(const QString& code) { use(code); }
    ~ScopedAppLanguage() { use(QStringLiteral("en")); }
    ScopedAppLanguage(const ScopedAppLanguage&) = delete;
    ScopedAppLanguage& operator=(const ScopedAppLanguage&) = delete;

private:
    static void use(const QString& code)
    {
        updateAppStrings(QLocale(code));
        QLocale::setDefault(QLocale(code));
    }
};

class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_previous); }
    ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
    ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

private:
    QLocale m_previous;
};

}  // namespace kt::test
