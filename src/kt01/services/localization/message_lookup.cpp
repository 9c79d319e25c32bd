/*
 * Turns a locale into a new catalogue object through a fixed table of language codes and factory
 * functions. SDelegate::isSupported and lookupS search that table with the same code from
 * languageCodeOf, so a locale reported as supported is one that load can serve. The delegate holds
 * no state, which lets one shared instance serve all callers.
 */
#include "kt01/services/localization/message_lookup.h"

#include <algorithm>
#include <functional>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/supported_languages.h"

namespace kt {
namespace {

struct Language {
    QStringView code;
    std::unique_ptr<S> (*create)();
};

// Gives the catalogue classes factories of one signature, so that the table can hold plain
// function pointers and be constexpr.
template <typename Catalogue>
std::unique_ptr<S> create()
{
    return std::make_unique<Catalogue>();
}

// In the order of kSupportedLanguageCodes.
constexpr Language kLanguages[] = {
    {u"ca", create<SCa>},
    {u"de", create<SDe>},
    {u"en", create<SEn>},
    {u"es", create<SEs>},
    {u"et", create<SEt>},
    {u"fr", create<SFr>},
    {u"it", create<SIt>},
    {u"pt", create<SPt>},
};

// Catches a language added to only one of the two lists; it compares the lengths, not the codes or
// their order.
static_assert(std::size(kLanguages) == kSupportedLanguageCodes.size());

const Language* findLanguage(const QString& code)
{
    // The match is exact and case-sensitive, and the result points into the static table, so it
    // stays valid.
    const auto it = std::find_if(std::begin(kLanguages), std::end(kLanguages),
        [&code](const Language& language) { return language.code == code; });
    return it == std::end(kLanguages) ? nullptr : it;
}

QString localeText(const QLocale& locale)
{
    // Qt names the C locale "en" in BCP 47; say what it is.
    return locale.language() == QLocale::C ? QStringLiteral("C") : locale.bcp47Name();
}

}  // namespace

QString languageCodeOf(const QLocale& locale)
{
    return QLocale::languageToCode(locale.language());
}

std::unique_ptr<S> lookupS(const QLocale& locale)
{
    if (const Language* language = findLanguage(languageCodeOf(locale)))
        return language->create();
    throw ArgumentError(QStringLiteral("S.delegate failed to load unsupported locale \"%1\". This is likely an issue "
                                       "with the message catalogue: no message file under assets/i18n answers "
                                       "this language.")
                            .arg(localeText(locale)));
}

bool SDelegate::isSupported(const QLocale& locale) const
{
    return findLanguage(languageCodeOf(locale)) != nullptr;
}

std::unique_ptr<S> SDelegate::load(const QLocale& locale) const
{
    return lookupS(locale);
}

bool SDelegate::shouldReload(const SDelegate&) const
{
    return false;
}

const SDelegate& S::delegate()
{
    static const SDelegate instance;
    return instance;
}

QList<QLocale> S::supportedLocales()
{
    QList<QLocale> locales;
    // QLocale adds a default territory to a bare language code; languageCodeOf drops it again, so
    // these locales pass isSupported.
    for (QStringView code : kSupportedLanguageCodes)
        locales.append(QLocale(code));
    return locales;
}

}  // namespace kt
