/*
 * Keeps one language code as the source for the whole interface. At start-up it comes from the
 * stored preference or the system, later from setLocale(), and both paths replace the global
 * catalogue before emitting changed(), so listeners already read the new texts. Locales are
 * reduced to their language code before they are compared or kept.
 */
#include "kt01/services/localization/localization_service.h"

#include <algorithm>
#include <map>

#include "kt01/services/localization/app_strings.h"
#include "kt01/services/localization/message_lookup.h"
#include "kt01/services/storage/preference_store.h"

namespace kt {
namespace {

QLocale primarySystemLocale()
{
    // The interface languages are asked first, since they can differ from the locale used for
    // formats.
    const QStringList preferred = QLocale::system().uiLanguages();
    return preferred.isEmpty() ? QLocale::system() : QLocale(preferred.first());
}

}  // namespace

LocalizationService::LocalizationService(PreferenceStore& store, SystemLocaleProvider systemLocale, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_systemLocale(systemLocale ? std::move(systemLocale) : primarySystemLocale)
{
}

const QList<QLocale>& LocalizationService::supportedLocales()
{
    static const QList<QLocale> locales = [] {
        QList<QLocale> list;
        for (const char* code : {"en", "es", "ca", "fr", "de", "it", "et", "pt"})
            list.append(QLocale(QString::fromLatin1(code)));
        return list;
    }();
    return locales;
}

QString LocalizationService::nativeName(const QString& code)
{
    static const std::map<QString, QString> names = {{QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("es"), QStringLiteral("Español")}, {QStringLiteral("ca"), QStringLiteral("Català")},
        {QStringLiteral("fr"), QStringLiteral("Français")}, {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("it"), QStringLiteral("Italiano")}, {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("et"), QStringLiteral("Eesti")}};
    const auto found = names.find(code);
    // An unknown code comes back unchanged, so a caller always has something to show.
    return found == names.end() ? code : found->second;
}

void LocalizationService::initialize()
{
    if (m_initialized)
        return;
    const std::optional<QString> stored = m_store.getString(kPreferenceKey);
    // A stored value must equal an offered code exactly: "pt_BR" is not accepted as "pt" and the
    // system's language is used instead.
    m_languageCode = stored && isSupportedCode(*stored) ? *stored : languageCodeOf(bestSystemLocale());
    // Set only after the store has been read, so a call that failed there can be repeated.
    m_initialized = true;
    updateAppStrings(currentLocale());
    Q_EMIT changed();
}

void LocalizationService::setLocale(const QLocale& locale)
{
    if (!isSupported(locale))
        return;
    const QString code = languageCodeOf(locale);
    // Compares codes, not locales: with "de" current, a switch to de_AT ends here without a
    // signal.
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    updateAppStrings(currentLocale());
    m_store.setString(kPreferenceKey, code);
    Q_EMIT changed();
}

QLocale LocalizationService::bestSystemLocale() const
{
    const QLocale system = m_systemLocale();
    // A system locale of de_AT gives "de"; a language not offered gives "en".
    return isSupported(system) ? QLocale(languageCodeOf(system)) : QLocale(QStringLiteral("en"));
}

bool LocalizationService::isSupported(const QLocale& locale)
{
    return isSupportedCode(languageCodeOf(locale));
}

bool LocalizationService::isSupportedCode(const QString& code)
{
    const QList<QLocale>& locales = supportedLocales();
    return std::any_of(
        locales.begin(), locales.end(), [&code](const QLocale& locale) { return languageCodeOf(locale) == code; });
}

}  // namespace kt
